// The print options, the materials receipt and the one-invoice report with its dialog, on
// the demo database's invoice 4148 and on invoices made for the cases.
#include "tests/printing/NotasImpressao.h"

#include "printing/ImpressaoNotaEntrada.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"

#include <QLabel>
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/report/Document.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace korva::test::impressao;
namespace db = platform::db;
namespace ui = platform::ui;
using ui::ModalResult;
using ui::MsgKind;

namespace {

// Looks the key up by company and invoice number, so no test repeats the demo row's key. It comes
// back as a double because LinhaDaLista and the reports' Prepara are given the key in that form.
double nota4148(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                   " WHERE codigo_empresa = 1 AND nota_entrada = 4148")).toDouble();
}

// The invoice row as the list's query holds it: its own columns and the joined client and
// supplier columns, with cached updates written by an update object.
struct LinhaDaLista {
    // The query and its update object live in one struct because the constructor hands q the
    // address of upd.
    db::Query q;
    db::UpdateSql upd;
    // Opens the query on the single invoice seq. The update object, the cached updates and the
    // parameter are all set before open(), so the row is editable by the time a dialog receives
    // it.
    explicit LinhaDaLista(double seq)
    {
        // LEFT JOINs keep the invoice row when its client or supplier code matches nothing. The
        // test that sets codigo_cliente to 0 depends on this, since an inner join could leave the
        // dialog without a row.
        q.setSql(QStringLiteral(
            "SELECT N.*, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, F.CGC CGC_FORNECEDOR"
            "  FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
            "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ"));
        // These three columns are the ones a dialog's save writes back, so an edit to another
        // field of the row would not reach the table through this statement. The WHERE clause
        // takes the key from the :OLD_ parameter, the value the row had before editing.
        upd.modifySQL().add(QStringLiteral(
            "UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = :CODIGO_CLIENTE, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,"
            " ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        q.paramByName(QStringLiteral("SEQ")).setAsFloat(seq);
        q.open();
    }
};

// Adds nothing to the base fixture. It gives the tests their suite name, while conn(), db() and
// bizdb come from BizDbTest.
class JanelasImpressao : public korva::test::BizDbTest {};

} // namespace

// Runs the same edit and OK twice, first with no transaction open and then inside one the test
// started. A second connection tells a committed save from a pending one.
TEST_F(JanelasImpressao, OpcoesGravamTransportadoraEPropriedadeSemConfirmarATransacaoDoChamador)
{
    // The invoice starts without a carrier, so a carrier of 1 read back later can only come from
    // the dialog's save.
    const double seq = criaNota(conn(), {.itens = 1, .transportadora = false});
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'"));
    LinhaDaLista linha(seq);
    for (bool transacaoDoChamador : {false, true}) {
        if (transacaoDoChamador)
            db().startTransaction();
        TF_Nota_Entrada_Impressao opcoes(linha.q);
        opcoes.FormShow();
        EXPECT_FALSE(opcoes.component<platform::ui::DBEdit>(QStringLiteral("DBEdit1"))->isVisibleTo(&opcoes)) << "METODO_C hides the client";
        // The test writes the field and then calls the exit handler itself, as leaving the edit
        // would. The handler is what puts the carrier's name in the label.
        linha.q.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(1);
        opcoes.DBEdit2Exit();
        EXPECT_EQ(opcoes.component<platform::ui::Label>(QStringLiteral("Lb_Transportadora"))->text(), QStringLiteral("TRANSPORTES RIO PARDO LTDA"));
        opcoes.component<platform::ui::Edit>(QStringLiteral("Edit_Propriedade"))->setText(QStringLiteral("10"));
        opcoes.Edit_PropriedadeExit();
        opcoes.B_OKClick();
        EXPECT_EQ(opcoes.modalResult(), ModalResult::Ok);
        EXPECT_EQ(opcoes.PropriedadeRural(), 10);
        // The property chosen is also readable through a free function, outside the dialog that
        // asked for it. Both must give the same 10.
        EXPECT_EQ(impressao::PropriedadeRuralImpressao(), 10);
        // Another connection sees committed data only. On conn() the new carrier would show in
        // both passes and the two cases could not be told apart.
        auto outra = bizdb.openAnother();
        const QVariant gravado = outra->scalar(QStringLiteral("SELECT sequencial_transportadora FROM korva_mat.nota_entrada"
                                                              " WHERE sequencial_nota_entrada = :1"), {seq});
        if (transacaoDoChamador) {
            EXPECT_TRUE(db().inTransaction()) << "the save joined the caller's transaction";
            EXPECT_TRUE(gravado.isNull()) << "and committed nothing of it";
            // The transaction belongs to the test, which started it, so the test also ends it
            // before resetting the row.
            db().commit();
        } else {
            EXPECT_EQ(gravado.toInt(), 1);
        }
        // Puts the carrier back to null for the next pass, whose isNull() check would otherwise
        // find the 1 committed by the first. The query is then reopened because it still holds the
        // row it fetched earlier.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_transportadora = NULL WHERE sequencial_nota_entrada = :1"), {seq});
        linha.q.close();
        linha.q.open();
    }
}

// The first dialog changes two fields and cancels; the second opens on the same row, clears the
// property and confirms. The second part relies on the first having restored the row.
TEST_F(JanelasImpressao, CancelaDesfazALinhaEPropriedadeVaziaEhNenhuma)
{
    const double seq = criaNota(conn(), {.itens = 1});
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_propriedade_rural = 10 WHERE sequencial_nota_entrada = :1"), {seq});
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'"));
    LinhaDaLista linha(seq);
    {
        TF_Nota_Entrada_Impressao opcoes(linha.q);
        opcoes.FormShow();
        EXPECT_EQ(opcoes.component<platform::ui::Edit>(QStringLiteral("Edit_Propriedade"))->text(), QStringLiteral("10"));
        // Emptying the carrier gives Cancel something to undo: the value has to come back as 9
        // below, the carrier this invoice was created with.
        linha.q.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(QVariant());
        opcoes.component<platform::ui::Edit>(QStringLiteral("Edit_Propriedade"))->setText(QStringLiteral("abc"));
        EXPECT_THROW(opcoes.Edit_PropriedadeExit(), db::Error) << "a code that is no number is refused";
        // After the refused "abc" the same edit is cleared and left again. Empty text is accepted
        // and makes the field null, which is different from a bad code.
        opcoes.component<platform::ui::Edit>(QStringLiteral("Edit_Propriedade"))->clear();
        opcoes.Edit_PropriedadeExit();
        EXPECT_TRUE(linha.q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).isNull());
        opcoes.B_CancelaClick();
        EXPECT_EQ(opcoes.modalResult(), ModalResult::Cancel);
        // Cancel reports property 0, meaning none chosen, although the row itself goes back to
        // property 10.
        EXPECT_EQ(opcoes.PropriedadeRural(), 0);
        // Browse state shows that no edit is left pending on the caller's query, which the next
        // dialog will reuse.
        EXPECT_EQ(linha.q.state(), db::DatasetState::Browse);
        EXPECT_EQ(linha.q.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).asInteger(), 9) << "the row is as it was";
        EXPECT_EQ(linha.q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).asInteger(), 10);
    }
    {
        TF_Nota_Entrada_Impressao opcoes(linha.q);
        opcoes.FormShow();
        // The exit handler is not called here, so B_OKClick must itself take the cleared text into
        // the row before saving.
        opcoes.component<platform::ui::Edit>(QStringLiteral("Edit_Propriedade"))->clear();
        opcoes.B_OKClick();
        EXPECT_EQ(opcoes.PropriedadeRural(), 0);
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT id_propriedade_rural FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                  {seq}).isNull()) << "an empty property is stored as none";
    }
}

TEST_F(JanelasImpressao, OpcoesMetodoAMarcamOTipoDoClienteERecusamClienteInexistenteEmMetodoC)
{
    const double seq = criaNota(conn(), {.itens = 1});
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_A'"));
    LinhaDaLista linha(seq);
    {
        TF_Nota_Entrada_Impressao opcoes(linha.q);
        opcoes.FormShow();
        EXPECT_EQ(opcoes.TipoCliente(), u'I');
        opcoes.B_CancelaClick();
    }
    // The change goes straight to the table, behind the open query, so the query is closed and
    // reopened before the next dialog reads the client code.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = 0 WHERE sequencial_nota_entrada = :1"), {seq});
    linha.q.close();
    linha.q.open();
    {
        TF_Nota_Entrada_Impressao opcoes(linha.q);
        opcoes.FormShow();
        EXPECT_EQ(opcoes.TipoCliente(), u'G');
        opcoes.B_CancelaClick();
    }
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'"));
    TF_Nota_Entrada_Impressao opcoes(linha.q);
    opcoes.FormShow();
    // The expected message is registered before the click because the dialog is answered while
    // B_OKClick runs. The Abort then stops the handler before the result becomes Ok.
    korva::test::ui::dialogs().expect(MsgKind::Error, QStringLiteral("Cliente não cadastrado !"));
    EXPECT_THROW(opcoes.B_OKClick(), db::Abort);
    EXPECT_NE(opcoes.modalResult(), ModalResult::Ok);
}

TEST_F(JanelasImpressao, ReciboDa4148TrazOrdensAutorizanteExecutorEReceptor)
{
    // The order 501/2026 of the demo (approval level 1, typed by OPERADOR) delivered with the invoice.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                                  " numero_ordem_compra, ano_ordem_compra) VALUES (94148, :1, 501, 2026)"), {nota4148(conn())});
    // Prepara comes before the report is run: it takes the invoice key and the user who is printed
    // as receiver.
    TF_Relatorio_Recibo_Nota recibo;
    recibo.Prepara(nota4148(conn()), QStringLiteral("KORVA"));
    const platform::report::Document doc = recibo.Relatorio().run();
    ASSERT_FALSE(doc.pages.empty());
    const QStringList textos = doc.pages[0].texts();
    // contains() on a string list compares whole texts, so "501/2026; " must match together with
    // its trailing separator. "KORVA; " is the authorizer's list and plain "KORVA" the receiver,
    // two separate expectations.
    for (const char* esperado : {"Recibo Materiais", "Nota:", "4148", "Fornecedor:", "AGROPECUARIA BOA ESPERANCA LTDA", "O.C.:",
                                 "501/2026; ", "Autorizante Compra:", "KORVA; ", "Executor Compra:", "OPERADOR; ",
                                 "Receptor Compra:", "KORVA", "Qtd. Conferida", "TEMPERO PARA LINGUICA TOSCANA", "100,00"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textos.join(u'|').toStdString();
}

// With no delivered order, neither the order list nor the authorizer list has an entry, while the
// receiver still prints because it comes from Prepara's argument and not from the orders.
TEST_F(JanelasImpressao, ReciboSemOrdensEntreguesDeixaOsTextosVazios)
{
    const double seq = criaNota(conn(), {.itens = 1});
    TF_Relatorio_Recibo_Nota recibo;
    recibo.Prepara(seq, QStringLiteral("OPERADOR"));
    const QStringList textos = recibo.Relatorio().run().pages.at(0).texts();
    EXPECT_FALSE(textos.contains(QStringLiteral("501/2026; ")));
    EXPECT_FALSE(textos.contains(QStringLiteral("KORVA; ")));
    EXPECT_TRUE(textos.contains(QStringLiteral("OPERADOR")));
}

TEST_F(JanelasImpressao, RelatorioDaNotaMostraAsCaixasEOsItensComAlmoxarifado)
{
    const double seq = nota4148(conn());
    // Material 1008 loses its stock room, code 0 standing for none. Its description is the text
    // that must be absent at the end, while the other items still print.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_almoxarifado = 0 WHERE sequencial_nota_entrada = :1"
                                  " AND codigo_material = 1008"), {seq});
    LinhaDaLista linha(seq);
    TF_Relatorio_Nota_Entrada_Unica relatorio(linha.q);
    relatorio.SetEmpresaDestino(QStringLiteral("2"));
    const QStringList textos = relatorio.Relatorio().run().pages.at(0).texts();
    // Amounts are expected as printed, with a point for thousands and a comma for decimals, as in
    // 6.100,00. The lone "2" is the destination company set above.
    for (const char* esperado : {"Nota de Entrada", "Número", "4148", "Empresa Origem", "Empresa Destino", "2", "Total dos Itens",
                                 "Total da Nota", "6.100,00", "M A T E R I A I S", "C.Médio (R$)", "01005", "001",
                                 "TEMPERO PARA LINGUICA TOSCANA", "CARCACA BOVINA"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << textos.join(u'|').toStdString();
    EXPECT_FALSE(textos.contains(QStringLiteral("LUVA NITRILICA CAIXA 100 UN"))) << "an item without stock room is left out";
}

// Takes one dialog through an empty, a non-numeric, an unknown, a valid and finally a cleared
// destination. The order matters, since the preview counter and the last report carry over from
// step to step.
TEST_F(JanelasImpressao, DialogoDaNotaPedeADestinoValidoAntesDoRelatorio)
{
    LinhaDaLista linha(nota4148(conn()));
    TF_Rel_Nota_Entrada_Unica dialogo(linha.q);
    dialogo.FormShow();
    // A caption's "&" underlines its letter: a label without the control it names shows the
    // "&" itself ("&Origem").
    for (QLabel* l : dialogo.findChildren<QLabel*>())
        if (l->text().contains(u'&'))
            EXPECT_NE(l->buddy(), nullptr) << l->objectName().toStdString() << " shows " << l->text().toStdString();
    EXPECT_EQ(dialogo.component<platform::ui::Edit>(QStringLiteral("NotaEntradaID"))->text(), QStringLiteral("4148"));
    EXPECT_EQ(dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaOrigemRazaoSocial"))->text(), QStringLiteral("FRIGORIFICO VALE VERDE LTDA"));
    int previews = 0;
    QString impressoEm;
    // Both outputs are replaced by hooks, so the test counts previews and records the printer name
    // without opening a window or sending a job.
    dialogo.mostraPreview = [&](TF_Relatorio_Nota_Entrada_Unica&) { ++previews; };
    dialogo.imprime = [&](TF_Relatorio_Nota_Entrada_Unica&, const QString& impressora) { impressoEm = impressora; };
    auto& dialogos = korva::test::ui::dialogs();

    dialogos.expect(MsgKind::Error, QStringLiteral("A empresa destino deve ser informada!"));
    EXPECT_THROW(dialogo.B_VisualizaClick(dialogo.B_Visualiza()), db::Abort);
    dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaDestinoID"))->setText(QStringLiteral("abc"));
    EXPECT_THROW(dialogo.EmpresaDestinoIDExit(), db::Error);
    EXPECT_FALSE(dialogo.EmpresaDestinoOK());
    // A well-formed but unknown code passes the exit handler without throwing. The warning is
    // expected only after that call, because it is the button click that raises it.
    dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaDestinoID"))->setText(QStringLiteral("99"));
    dialogo.EmpresaDestinoIDExit();
    dialogos.expect(MsgKind::Warning, QStringLiteral("A empresa 99 não existe."));
    EXPECT_THROW(dialogo.B_VisualizaClick(dialogo.B_Visualiza()), db::Abort);
    EXPECT_EQ(previews, 0);

    dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaDestinoID"))->setText(QStringLiteral("2"));
    dialogo.EmpresaDestinoIDExit();
    EXPECT_TRUE(dialogo.EmpresaDestinoOK());
    EXPECT_EQ(dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaDestinoRazaoSocial"))->text(), QStringLiteral("VALE VERDE CARNES E DERIVADOS S/A"));
    // One handler serves both buttons and decides by the button it is given: B_Visualiza leads to
    // the preview hook, B_Imprime to the printer dialog and the print hook.
    dialogo.B_VisualizaClick(dialogo.B_Visualiza());
    EXPECT_EQ(previews, 1);
    // Stops the test here if no report was kept, since the next line dereferences the pointer.
    ASSERT_NE(dialogo.UltimoRelatorio(), nullptr);
    EXPECT_EQ(dialogo.UltimoRelatorio()->EmpresaDestino(), QStringLiteral("2"));
    dialogos.expect(ui::DialogKind::Printer).answerText(QStringLiteral("Laser"));
    dialogo.B_VisualizaClick(dialogo.B_Imprime());
    EXPECT_EQ(impressoEm, QStringLiteral("Laser"));
    dialogos.expect(ui::DialogKind::Printer).cancel();
    // Clears the "Laser" left by the previous print. Otherwise the check after the cancelled
    // dialog would fail on the old value.
    impressoEm.clear();
    dialogo.B_VisualizaClick(dialogo.B_Imprime());
    EXPECT_TRUE(impressoEm.isEmpty()) << "a cancelled print dialog prints nothing";

    dialogo.component<platform::ui::Edit>(QStringLiteral("EmpresaDestinoID"))->clear();
    dialogo.EmpresaDestinoIDExit();
    EXPECT_FALSE(dialogo.EmpresaDestinoOK()) << "a cleared destination is no destination";
}
