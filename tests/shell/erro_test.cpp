// The error dialog: the user's text from the database, the support text on the clipboard,
// and the accounting branch with its list of inconsistencies.
#include "module/Library.h"
#include "tests/shell/datamodule_fixture.h"

#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

using platform::ui::ModalResult;

namespace {

// Feeds database errors to F_Erro->Translate and follows the two ways a message can take. An
// ordinary message is looked up in the database and shown in F_Erro; one containing CTB_ONLINE has
// its inconsistencies recorded, listed in their own window and then emptied. BancoShell plays the
// database: the tests fill its texts and rows beforehand and read its call counts afterwards. The
// scripted modal runner answers the windows, so an answer must be registered before the call that
// opens one.
class DialogoErro : public ::testing::Test {
protected:
    void SetUp() override
    {
        korva::modulo::Inicializa();
        korva::modulo::DBSync(&banco.conexao());
    }
    void TearDown() override { korva::modulo::LibExit(); }

    // Builds the exception without throwing it. The call returns only when the scripted window has
    // been answered, so a test can look at F_Erro on the next line.
    void traduz(const QString& mensagem)
    {
        F_Erro->Translate(nullptr, std::make_exception_ptr(platform::db::Error(mensagem)));
    }
    int inconsistenciasGravadas()
    {
        // Counts in the table itself. banco.inconsistencias is only the list a test prepares, and
        // its size says nothing about what was recorded or emptied.
        return banco.conexao().scalar(QStringLiteral("select count(*) from korva_fis.inconsistencia_contabilizacao")).toInt();
    }

    BancoShell banco;
    platform::ui::ScriptedDialogs dialogos;
    platform::ui::ScriptedModalRunner modais;
};

TEST_F(DialogoErro, MostraOTextoDoBancoEGuardaAMensagemTecnica)
{
    // The key must equal the exception's message exactly, since this is what the lookup is made
    // with.
    banco.mensagens["ORA-20010: nota fechada"] = QStringLiteral("A nota já está fechada.");
    // The handler runs in place of the user while the dialog is up, and the value it returns
    // closes the dialog.
    modais.when("F_Erro", [](platform::ui::Form& f) {
        EXPECT_EQ(f.caption(), "Mensagem");
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::FramelessWindowHint)) << "a dialog with its title bar";
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowTitleHint) || f.windowFlags().testFlag(Qt::Dialog));
        return ModalResult::Ok;
    });
    traduz("ORA-20010: nota fechada");
    // F_Erro outlives its modal run, unlike the inconsistency window, so its memo and technical
    // message can still be read here.
    EXPECT_EQ(F_Erro->Memo1()->toPlainText(), "A nota já está fechada.");
    EXPECT_EQ(F_Erro->sMensagemTecnica(), "ORA-20010: nota fechada");
    EXPECT_EQ(banco.chamadas["korva.pkg_erro.mensagem_erro"], 1);
    EXPECT_TRUE(modais.allAnswered());
}

TEST_F(DialogoErro, SemTextoDoBancoMostraAMensagemDaExcecao)
{
    struct Caso { bool falha; const char* texto; };
    // The three cases are no text for the message, a text of blanks only, and a lookup that itself
    // fails. Each must fall back to the exception's own message; in the last one the second
    // failure must not replace the error being reported.
    const Caso casos[] = {{false, nullptr}, {false, "   "}, {true, nullptr}};
    for (const Caso& c : casos) {
        banco.mensagemErroFalha = c.falha;
        // Removes the blank text of the second case, so that the third depends on the failing
        // lookup alone.
        banco.mensagens.clear();
        if (c.texto)
            banco.mensagens["Falha de gravação"] = QString::fromUtf8(c.texto);
        modais.when("F_Erro", ModalResult::Ok);
        EXPECT_NO_THROW(traduz("Falha de gravação"));
        EXPECT_EQ(F_Erro->Memo1()->toPlainText(), "Falha de gravação") << c.falha;
    }
    EXPECT_TRUE(modais.allAnswered());
}

TEST_F(DialogoErro, CopiaAsInformacoesTecnicasParaAAreaDeTransferencia)
{
    banco.mensagens["ORA-00001: restrição exclusiva violada"] = QStringLiteral("Registro já cadastrado.");
    modais.when("F_Erro", ModalResult::Ok);
    traduz("ORA-00001: restrição exclusiva violada");
    // Calls the menu item's handler directly, after the dialog has closed: the text is put
    // together from what the last Translate left in the form.
    F_Erro->Copiarinformaestcnicas1Click();
    // The whole text is compared, so the order of the two sections, the blank line between them
    // and the final line break are all part of the expected format.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\n"
              "Registro já cadastrado.\n"
              "\n"
              "****** Mensagem Técnica ******\n"
              "ORA-00001: restrição exclusiva violada\n");
    EXPECT_NE(F_Erro->findComponent<QAction>("Copiarinformaestcnicas1"), nullptr);
    EXPECT_EQ(F_Erro->component<QAction>("Copiarinformaestcnicas1")->text(), "Copiar informações técnicas");
}

TEST_F(DialogoErro, ErroDaContabilizacaoOnlineListaAsInconsistenciasEEsvaziaALista)
{
    struct Caso { int linhas; };
    // With no rows the recording and the emptying still run once each but no window opens. With
    // two rows the window opens and its footer reads "Total:2".
    for (const Caso c : {Caso{0}, Caso{2}}) {
        // The counts add up across calls; without this the second pass would find 2 where 1 is
        // expected.
        banco.chamadas.clear();
        banco.inconsistencias.clear();
        for (int i = 1; i <= c.linhas; ++i)
            banco.inconsistencias.push_back({1, "NFE", QString::number(100 + i), QStringLiteral("Conta contábil não encontrada")});
        // -1 means that the window never opened, which a count of 0 could not tell apart from a
        // window opened on an empty list.
        int linhasNaJanela = -1;
        if (c.linhas > 0)
            modais.when("F_ProcessarContabilizacaoInconsistencia", [&](platform::ui::Form& f) {
                // The cast relies on the runner calling this handler only for the form registered
                // under that name.
                auto& janela = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
                linhasNaJanela = janela.Q_Inconsistencia().recordCount();
                EXPECT_EQ(janela.cxGrid1()->footerText(janela.cxGrid1()->column("CODIGO_EMPRESA")),
                          QStringLiteral("Total:%1").arg(c.linhas));
                EXPECT_EQ(f.caption(), "Inconsistências Contábeis");
                return ModalResult::Ok;
            });

        // The marker stands in the middle of the message, so the branch is chosen by containment
        // and not by how the text begins.
        traduz("ORA-20999: erro CTB_ONLINE ao contabilizar o documento");

        EXPECT_EQ(banco.chamadas["korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia"], 1) << c.linhas;
        EXPECT_EQ(banco.chamadas["korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia"], 1) << c.linhas;
        EXPECT_EQ(banco.chamadas["korva.pkg_erro.mensagem_erro"], 0) << "nothing of the message is shown";
        EXPECT_EQ(linhasNaJanela, c.linhas > 0 ? c.linhas : -1);
        EXPECT_EQ(inconsistenciasGravadas(), 0) << "emptied for the next time";
        // The global is null again, so each error builds its own window and nobody may keep the
        // pointer after Translate.
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    }
    EXPECT_TRUE(modais.allAnswered());
    EXPECT_TRUE(modais.failures().isEmpty()) << modais.failures().join('\n').toStdString();
}

TEST_F(DialogoErro, FalhasDoRamoContabilChegamAoChamadorEALimpezaSoRodaDepoisDoRegistro)
{
    // Written in lower case because the same strings serve as keys into banco.chamadas.
    const QString grava = QStringLiteral("korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia");
    const QString zera = QStringLiteral("korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia");

    // Recording fails: the error goes on, before any window and without the clean-up.
    banco.conexao().registerRoutine({grava, {}, false, false}, [](platform::db::RoutineCall&) -> QVariant {
        // Takes the place of the fixture's recording routine, so the branch breaks at its very
        // first step.
        throw platform::db::Error(QStringLiteral("ORA-06550: pacote inválido"));
    });
    EXPECT_THROW(traduz("CTB_ONLINE: documento sem conta"), platform::db::Error);
    // The emptying belongs to a recording that succeeded; when the recording fails, the list is
    // left untouched.
    EXPECT_EQ(banco.chamadas[zera], 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);

    // The window fails while it shows the rows: it is released, the list is still emptied,
    // and the failure goes on.
    banco.registraRotinas(banco.conexao());
    // The fixture's own routines are registered again just above, otherwise the recording would
    // still fail and the window would never be reached. The counts start afresh for this second
    // half.
    banco.chamadas.clear();
    banco.inconsistencias.push_back({1, "NFE", "77", QStringLiteral("Histórico ausente")});
    modais.when("F_ProcessarContabilizacaoInconsistencia", [](platform::ui::Form&) -> ModalResult {
        // A type other than platform::db::Error, so the check below proves that the window's own
        // failure reached the caller and not one from the database.
        throw std::runtime_error("falha na janela");
    });
    EXPECT_THROW(traduz("CTB_ONLINE: documento sem conta"), std::runtime_error);
    // One call even though the window threw: the emptying must not depend on the window ending
    // normally, or these rows would show up again with the next error.
    EXPECT_EQ(banco.chamadas[zera], 1);
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(DialogoErro, ContabilizacaoEmMinusculasNaoEhOErroDaContabilizacao)
{
    // The marker is compared with its case. In lower case the message is an ordinary one, goes
    // through the text lookup and ends in F_Erro.
    modais.when("F_Erro", ModalResult::Ok);
    traduz("erro ctb_online ao contabilizar");
    EXPECT_EQ(banco.chamadas["korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia"], 0);
    EXPECT_EQ(banco.chamadas["korva.pkg_erro.mensagem_erro"], 1);
    EXPECT_TRUE(modais.allAnswered());
}

TEST_F(DialogoErro, RelatorioDasInconsistenciasTrazEmpresaPeriodoELinhas)
{
    banco.inconsistencias.push_back({1, "NFE", "4321", QStringLiteral("Histórico padrão ausente")});
    // Moves the prepared row into the table through the recording routine, the step that Translate
    // would otherwise perform before the window exists.
    banco.conexao().execute(QStringLiteral("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    TF_ProcessarContabilizacaoInconsistencia janela;
    EXPECT_EQ(janela.sEmpresaContabil(), "FRIGORÍFICO DEMONSTRAÇÃO LTDA");
    // Only the shape is checked, for example "01/02/2026 a 28/02/2026"; the anchors reject any
    // text before or after the two dates.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$").match(janela.sPeriodoContabil()).hasMatch())
        << janela.sPeriodoContabil().toStdString();
    // The window is built here without Translate, so the test opens the query itself. Company and
    // period are already filled by then, as the checks above show.
    janela.Q_Inconsistencia().open();
    ASSERT_EQ(janela.Q_Inconsistencia().recordCount(), 1);

    // run() lays the report out into pages of items, so its content can be examined without a
    // printer or a preview.
    const platform::report::Document doc = janela.Relatorio().run();
    QStringList textos;
    for (const auto& pagina : doc.pages)
        for (const auto& item : pagina.items)
            textos << item.text;
    // contains() on a QStringList compares whole items: each expected text must stand alone in an
    // item of the report, not as part of a longer one.
    for (const QString& esperado : {QStringLiteral("Relação Inconsistências Contabilização"), janela.sEmpresaContabil(),
                                    janela.sPeriodoContabil(), QStringLiteral("4321"), QStringLiteral("Histórico padrão ausente")})
        EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString();
}

} // namespace
