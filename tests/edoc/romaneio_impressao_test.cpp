// The load page's prints on the demo database: the commitment term of the ticked loads (the
// model of the sales parameters, the loads one a line, nothing without a model or a tick)
// and the load list written as a spreadsheet (nothing for an empty list).
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the load page without a real printer: SetUp puts a recorder in the place of the form's
// print hook, and `abre` shows the page on chosen loads, ticks rows and hands the form to the
// test's action. What the page would have printed is then read from `termo`.
class ImpressaoRomaneio : public korva::test::GerenciadorTest {
protected:
    // Keeps the arguments of the last print only; `chamadas` tells whether there was one at all,
    // or more than one.
    struct Termo {
        double modelo = 0;
        QString romaneios;
        int chamadas = 0;
    };
    Termo termo;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // The hook is a static member and the lambda holds this fixture's `this`, so it must not
        // outlive the test; TearDown clears it before the base class takes the rest down.
        TF_eDoc::imprimeTermoCompromisso = [this](double modelo, const QString& romaneios) {
            termo.modelo = modelo;
            termo.romaneios = romaneios;
            ++termo.chamadas;
        };
    }
    void TearDown() override
    {
        TF_eDoc::imprimeTermoCompromisso = nullptr;
        GerenciadorTest::TearDown();
    }
    // Load 9571 with one authorised NF-e of its own, beside the demo's load 5001.
    void segundoRomaneio()
    {
        // The three rows form a chain: nota_saida 957100 joins load 9571 to NF-e 95710. The load
        // and the NF-e go in first because the last row refers to both.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (9571, 1)"));
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, forma_emissao, emitente,"
                                      " tipo_documento, data_emissao, serie, numero_documento, especie, valor_total)"
                                      " VALUES (95710, 1, 'A', 1, 0, 1, SYSDATE, 1, 95710, 'NFE', 10)"));
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                      " sequencial_romaneio) VALUES (957100, 1, 95710, 9571)"));
    }
    // The manager on the loads given, the rows of `marcados` (loads) ticked; `acao` runs
    // while it is shown.
    void abre(const QList<int>& romaneios, const QList<int>& marcados, const std::function<void(TF_eDoc&)>& acao)
    {
        // Key 14 is where the page finds its loads. The rows stay after the call, so a test that
        // opens the page twice must delete them in between or the loads add up.
        for (int r : romaneios)
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, :1)"), {r});
        // The form is not freed here: a caller that opens the page again has to delete it first,
        // since this line overwrites the pointer.
        F_eDoc = new TF_eDoc(nullptr);
        // The handler must be registered before gerenciarRomaneio, which shows the form and so
        // runs it. It stands in for the user, and returning Cancel closes the page.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.Q_Romaneio();
            // SEL is written on every row, "0" as well as "1", so the outcome does not depend on
            // how the page ticks rows when it opens. A load ticks all the rows that carry its
            // number.
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL"))
                    .setAsString(marcados.contains(int(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger())) ? QStringLiteral("1")
                                                                                                                          : QStringLiteral("0"));
                q.post();
            }
            acao(j);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
    }
    void modeloTermo(const QVariant& id)
    {
        // A null QVariant binds as NULL, which is how a test takes the model away.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET id_documento_termo_compromisso = :1 WHERE codigo_empresa = 1"), {id});
    }
};

TEST_F(ImpressaoRomaneio, TermoDeCompromissoDosRomaneiosMarcados)
{
    segundoRomaneio();
    modeloTermo(5801);
    struct Caso {
        const char* nome;
        QList<int> marcados;
        const char* romaneios;   // nullptr: nothing printed
    };
    // The loads are joined by CR LF with none after the last. Load 5001 has several invoices,
    // hence several ticked rows, and must still appear once.
    const QList<Caso> casos{
        {"dois romaneios, um por linha", {5001, 9571}, "5001\r\n9571"},
        {"um romaneio de várias notas, uma vez", {5001}, "5001"},
        {"nenhuma nota marcada", {}, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the count too; otherwise the second case would see two calls and the unticked one
        // would not see zero.
        termo = {};
        abre({5001, 9571}, c.marcados, [&](TF_eDoc& j) {
            // isVisibleTo asks whether the button would show if the form did, so it does not
            // depend on a window being really on screen.
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnTermoCompromisso"))->isVisibleTo(&j)) << "shown with the load page";
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnTermoCompromisso"))->click();
        });
        // The form goes before the next case creates its own, and the key 14 rows go with it so
        // that each case starts from the two loads it inserts.
        delete F_eDoc;
        F_eDoc = nullptr;
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
        if (!c.romaneios) {
            EXPECT_EQ(termo.chamadas, 0);
            continue;
        }
        EXPECT_EQ(termo.chamadas, 1);
        EXPECT_EQ(termo.modelo, 5801);
        EXPECT_EQ(termo.romaneios, QString::fromLatin1(c.romaneios));
    }
}

TEST_F(ImpressaoRomaneio, TermoSemModeloParametrizadoAvisaENaoImprime)
{
    modeloTermo(QVariant());
    abre({5001}, {5001}, [&](TF_eDoc& j) {
        // The warning is announced before the call that raises it. The handler is called as a
        // method, not through click(), so the Abort comes straight to EXPECT_THROW.
        tui::dialogs().expect(MsgKind::Warning, "É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                                                "Comerciais aba Faturamento. Verifique!");
        EXPECT_THROW(j.btnTermoCompromissoClick(), platform::db::Abort);
    });
    EXPECT_EQ(termo.chamadas, 0);
}

TEST_F(ImpressaoRomaneio, ListaDoRomaneioParaPlanilha)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("romaneio.xlsx"));
    // No row is ticked: the export takes the list as it stands, not the ticked loads.
    abre({5001}, {}, [&](TF_eDoc& j) {
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnExportaRomaneioExcel"))->isVisibleTo(&j));
        // Two dialogs are expected: the file question, answered with the path in the temporary
        // folder, and then the notice that the export ended.
        tui::dialogs().expect(DialogKind::SaveFile).answerText(arquivo);
        tui::dialogs().expect(MsgKind::Information, "Exportação do grid concluída.");
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnExportaRomaneioExcel"))->click();
    });
    // QFileInfo gives size 0 for a missing file as well, so this one check covers both no file and
    // an empty one.
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
    // An empty load list (or one never opened) asks for no file.
    conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
    // The handler is called on a form that was never shown, first with the query unopened and then
    // with it open and without rows. The assertion between the calls makes sure that the second
    // one really meets an empty list.
    TF_eDoc vazio;
    vazio.btnExportaRomaneioExcelClick();
    vazio.Q_Romaneio().open();
    ASSERT_TRUE(vazio.Q_Romaneio().isEmpty());
    vazio.btnExportaRomaneioExcelClick();
}

} // namespace
