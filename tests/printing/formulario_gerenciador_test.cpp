// The document manager's print panel for a company that emits no NF-e (demo company 2):
// the selection checks, the confirmation of the first form's number, the form of the
// category's layout, the printed mark and its failure, and the cancellation of a printed
// invoice.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "printing/FormularioGerenciador.h"

#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/gerenciador/U_eDocCancelamento.h"
#include "edoc/gerenciador/U_eDocValidaNumeroNota.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/db/Query.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

const QString kJustificativaFormulario = QStringLiteral("Formulário rasgado na impressora");

// The text of every element of a laid-out form.
QString textoDoFormulario(platform::report::Report& r)
{
    QStringList textos;
    const platform::report::Document doc = r.run();
    for (const auto& pagina : doc.pages)
        textos << pagina.texts();
    return textos.join(u'|');
}

class FormularioGerenciador : public korva::test::BizDbTest {
protected:
    QStringList formularios;   // the text of each form printed
    QStringList impressoras;

    void SetUp() override { impressao::RegistraFormularioGerenciador(); }
    void TearDown() override
    {
        delete F_eDoc;
        TF_eDoc::formularioNotaFiscal = {};
    }

    TF_eDoc& novaJanela()
    {
        F_eDoc = new TF_eDoc(nullptr);
        F_eDoc->imprimeFormularioNotaFiscal = [this](platform::report::Report& r, const QString& impressora) {
            formularios << textoDoFormulario(r);
            impressoras << impressora;
        };
        return *F_eDoc;
    }
    // A trigger (which the database layer does not translate) in each engine's own SQL: on
    // the file itself, on the server as its script (`servidor`); other statements through the
    // layer.
    void executaNoBanco(const char* sql, const char* servidor)
    {
        if (!QByteArray(sql).contains("TRIGGER")) {
            conn().execute(QString::fromUtf8(sql));
            return;
        }
        if (korva::test::BizDb::onServer()) {
            ASSERT_NE(servidor, nullptr);
            platform::db::runServerScript(conn(), QString::fromUtf8(servidor));
            return;
        }
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(conn().handle(), sql, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    QString situacao(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString();
    }
    // `n` outgoing invoices of company 2 in typing, of order 9851 (category with layout 9851),
    // on load 9852, numbered from 9001; their NF-e ids from 98600.
    QList<qint64> notasDoRomaneio(int n)
    {
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio)"
                                      " VALUES (9852, 2, TRUNC(SYSDATE))"));
        QList<qint64> ids;
        for (int i = 0; i < n; ++i) {
            const qint64 id = 98600 + i;
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie,"
                                          " sequencial_pedido, sequencial_romaneio, situacao, codigo_cliente, data_emissao, id_nota_fiscal)"
                                          " VALUES (:1, 2, :2, '1', 9851, 9852, 'F', 201, TRUNC(SYSDATE), :3)"),
                           {id, 9001 + i, id});
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao,"
                                          " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                          " numero_documento, especie, origem, nome_dest, valor_total)"
                                          " VALUES (:1, 2, :1, 'D', 1, 0, 'KORVA', SYSDATE, 1, TRUNC(SYSDATE), '1', :2, 'NF', 'F',"
                                          " 'FRIOS E CONGELADOS PAULISTA LTDA', 100)"),
                           {id, 9001 + i});
            ids << id;
        }
        return ids;
    }
    void abreRomaneio(const std::function<void(TF_eDoc&)>& acao)
    {
        TF_eDoc& janela = novaJanela();
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9852)"));
        janela.gerenciarRomaneio();
    }
    void abreNota(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        TF_eDoc& janela = novaJanela();
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        janela.gerenciarNFe(int(id));
    }
    // The confirmation dialog answered with `numero` typed.
    static void confirmaNumero(const QString& numero)
    {
        tui::modal().when(QStringLiteral("F_eDocValidaNumeroNota"), [numero](platform::ui::Form& f) {
            auto& dialogo = static_cast<TF_eDocValidaNumeroNota&>(f);
            dialogo.component<platform::ui::Edit>(QStringLiteral("Edit1"))->setText(numero);
            dialogo.SpeedButton2Click();
            return dialogo.modalResult();
        });
    }
};

// The print road of demo invoice 8851: the panel in place of the manager's toolbar, the
// number confirmed, the form of its category's layout printed and the invoice "Impressa";
// then "Integral" cancels it.
TEST_F(FormularioGerenciador, NotaDaEmpresaSemNFeImpressaNoFormularioECancelada)
{
    abreNota(9851, [&](TF_eDoc& j) {
        auto* painel = j.component<platform::ui::Panel>(QStringLiteral("Pnl_Impressao"));
        ASSERT_TRUE(painel && !painel->isHidden());
        EXPECT_TRUE(j.component<platform::ui::Panel>(QStringLiteral("Panel1"))->isHidden());
        EXPECT_FALSE(j.component<platform::ui::SpeedButton>(QStringLiteral("BtnCancelaFormulario"))->isEnabled());

        confirmaNumero(QStringLiteral("8851"));
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnImprimeNota"))->click();
        ASSERT_EQ(formularios.size(), 1);
        for (const char* texto : {"8851", "FRIOS E CONGELADOS PAULISTA LTDA", "DEVOLUCAO DE VENDA", "CARNE BOVINA RESFRIADA",
                                  "EMBALAGEM DE PAPELAO"})
            EXPECT_TRUE(formularios[0].contains(QString::fromUtf8(texto))) << texto << " / " << formularios[0].toStdString();
        EXPECT_EQ(impressoras, QStringList{QString()});   // no preference: the system's printer
        EXPECT_EQ(situacao(9851), "A");
        EXPECT_EQ(j.Q_NFe().fieldByName(QStringLiteral("SITUACAO_NOTA")).asString(), "Autorizada");

        // Printed once: the same invoice is not printed again.
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnImprimeNota"))->click();
        EXPECT_EQ(formularios.size(), 1);

        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?")).answer(ModalResult::Yes);
        tui::modal().when(QStringLiteral("F_eDocCancelamento"), [](platform::ui::Form& f) {
            auto& dialogo = static_cast<TF_eDocCancelamento&>(f);
            EXPECT_EQ(dialogo.imprime(), 0);
            f.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativaFormulario);
            dialogo.SpeedButton3Click();
            return ModalResult::Ok;
        });
        j.component<platform::ui::SpeedButton>(QStringLiteral("BtnCancelaIntegral"))->click();
        EXPECT_EQ(situacao(9851), "C");
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT justificativa FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9851")).toString(),
                  kJustificativaFormulario);
        EXPECT_TRUE(j.component<platform::ui::SpeedButton>(QStringLiteral("BtnCancelaIntegral"))->isEnabled());
        // The cancellation group, 50 high, in place of the protocol's line.
        auto* grupo = j.component<QWidget>(QStringLiteral("GroupCancelamento"));
        EXPECT_FALSE(grupo->isHidden());
        EXPECT_EQ(grupo->minimumHeight(), 50);
        EXPECT_EQ(grupo->maximumHeight(), 50);
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("PnlProtocolo"))->isHidden());
    });
    EXPECT_TRUE(tui::takeErrors().isEmpty());
}

// The checks before the first form and the stops of the loop, over the ticked invoices of a
// load: how many forms print and what each invoice's situation is afterwards.
TEST_F(FormularioGerenciador, SelecaoLayoutEMarcaDeImpressa)
{
    struct Caso {
        const char* nome;
        int notas;
        const char* preparo;     // SQL run before the window opens
        const char* desfaz;      // and after the case
        bool confirmacao;        // the number dialog is shown
        const char* digitado;    // nullptr: the confirmation is cancelled
        MsgKind tipo;
        const char* mensagem;    // nullptr: no message
        int impressos;
        int marcadas;            // invoices left in A
        const char* preparoServidor = nullptr;   // a trigger's preparo and desfaz on the server
        const char* desfazServidor = nullptr;
    };
    const char* const semLayout = "UPDATE korva_ven.categoria_pedido SET id_layout_nota_fiscal = NULL WHERE sequencial_categoria_pedido = 9851";
    const char* const comLayout = "UPDATE korva_ven.categoria_pedido SET id_layout_nota_fiscal = 9851 WHERE sequencial_categoria_pedido = 9851";
    const Caso casos[] = {
        {"50 notas", 50, nullptr, nullptr, true, "9001", MsgKind::Warning, nullptr, 50, 50},
        {"51 notas", 51, nullptr, nullptr, false, nullptr, MsgKind::Warning, "Atenção! Envio não permitido, selecione no máximo 50 Notas", 0, 0},
        {"categoria sem layout", 3, semLayout, comLayout, true, "9001", MsgKind::Error,
         "Layout não cadastrado na Categoria VENDA COM FORMULARIO! Por favor, verifique!", 0, 0},
        {"layout 0", 2, "UPDATE korva_ven.categoria_pedido SET id_layout_nota_fiscal = 0 WHERE sequencial_categoria_pedido = 9851", comLayout,
         true, "9001", MsgKind::Error, "Layout não cadastrado na Categoria VENDA COM FORMULARIO! Por favor, verifique!", 0, 0},
        {"marca falha", 3,
         "CREATE TRIGGER marca_formulario_falha BEFORE UPDATE OF situacao ON \"korva_nfe.nota_fiscal\" WHEN NEW.situacao = 'A'"
         " BEGIN SELECT RAISE(ABORT, 'nota bloqueada por outra estação'); END",
         "DROP TRIGGER marca_formulario_falha", true, "9001", MsgKind::Error,
         "Problemas ao setar a situação da Nota para Impressa! \rnota bloqueada por outra estação", 1, 0,
         "CREATE FUNCTION marca_formulario_falha() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
         " IF NEW.situacao = 'A' THEN RAISE EXCEPTION 'nota bloqueada por outra estação'; END IF; RETURN NEW; END $$;"
         " CREATE TRIGGER marca_formulario_falha BEFORE UPDATE OF situacao ON korva_nfe.nota_fiscal FOR EACH ROW"
         " EXECUTE FUNCTION marca_formulario_falha();",
         "DROP TRIGGER marca_formulario_falha ON korva_nfe.nota_fiscal; DROP FUNCTION marca_formulario_falha();"},
        {"confirmação cancelada", 2, nullptr, nullptr, true, nullptr, MsgKind::Warning, nullptr, 0, 0},
        {"uma já impressa", 3, "UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 98601", nullptr, false, nullptr,
         MsgKind::Warning, "Atenção! Somente é permitido imprimir Notas em Digitação!", 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        formularios.clear();
        const QList<qint64> ids = notasDoRomaneio(c.notas);
        if (c.preparo)
            executaNoBanco(c.preparo, c.preparoServidor);
        abreRomaneio([&](TF_eDoc& j) {
            // Every invoice of the load ticked, a printed one too.
            platform::db::Query& lista = j.Q_Romaneio();
            for (lista.first(); !lista.eof(); lista.next()) {
                lista.edit();
                lista.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
                lista.post();
            }
            if (c.confirmacao) {
                if (c.digitado)
                    confirmaNumero(QString::fromLatin1(c.digitado));
                else
                    tui::modal().when(QStringLiteral("F_eDocValidaNumeroNota"), ModalResult::Cancel);
            }
            if (c.mensagem)
                tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnImprimeNota"))->click();
        });
        EXPECT_EQ(formularios.size(), c.impressos);
        int marcadas = 0;
        for (qint64 id : ids)
            marcadas += situacao(id) == QLatin1String("A");
        EXPECT_EQ(marcadas, c.marcadas);
        EXPECT_TRUE(tui::modal().allAnswered());
        EXPECT_TRUE(tui::takeErrors().isEmpty());
        delete F_eDoc;
        if (c.desfaz)
            executaNoBanco(c.desfaz, c.desfazServidor);
        conn().execute(QStringLiteral("DELETE FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 98600 AND 98699"));
        conn().execute(QStringLiteral("DELETE FROM korva_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 98600 AND 98699"));
        conn().execute(QStringLiteral("DELETE FROM korva_ven.romaneio WHERE sequencial_romaneio = 9852"));
    }
}

// A printed invoice's cancellation refuses an invoice still in typing and changes nothing.
TEST_F(FormularioGerenciador, CancelamentoRecusaNotaNaoImpressa)
{
    abreNota(9851, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("somente é permitido o cancelamento de notas fiscais Autorizadas"));
        EXPECT_THROW(j.BtnCancelaIntegralClick(), platform::db::Abort);
        EXPECT_TRUE(j.component<platform::ui::SpeedButton>(QStringLiteral("BtnCancelaIntegral"))->isEnabled());
    });
    EXPECT_EQ(situacao(9851), "D");
}

} // namespace
