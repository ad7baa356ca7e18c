// The invoice-form layouts: the list and its editor (descriptions unique, the template kept
// as JSON, saved in a transaction of its own only when saved), the preview of a template,
// and the custom paper form for the job or the user.
#include "printing/ConsultasFormularioNota.h"
#include "printing/FormularioPapel.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_LayoutNotaFiscalDetalhe.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace db = platform::db;
namespace ui = platform::ui;
using ui::ModalResult;
using ui::MsgKind;

namespace {

// A small valid template with one fixed label in the title and one item field in the detail.
// "onEmpty" is set so that a page with its bands comes out even with no items, which the preview
// without an invoice relies on. The label text appears once, and a test replaces it to get a
// second, different template.
const QByteArray kModelo = R"({"format": "korva-report", "version": 1, "name": "Teste",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "onEmpty": "pageWithBands",
 "bands": {"title": {"name": "Titulo", "height": 10, "elements": [
   {"type": "label", "name": "Rotulo", "left": 0, "top": 0, "width": 80, "height": 5, "text": "NOTA FISCAL FORMULARIO"}]}},
 "data": {"pipeline": "RBpp_ItemNota", "detail": {"name": "Itens", "height": 5, "elements": [
   {"type": "text", "name": "Descricao", "field": "DESCRICAO", "left": 0, "top": 0, "width": 90, "height": 4}]}}})";

// Gives each test an open query on the layouts table and a data source over it, the pair the
// editor is linked to through LigaLista. The editor works on the query's current row, so moving
// the query changes the layout being edited.
class LayoutNotaFiscal : public korva::test::BizDbTest {
protected:
    // The list's query on the demo's form layout, as the editor receives it.
    db::Query lista;
    // Declared after lista because it takes its address: members are built in this order and
    // destroyed in reverse, so the data source does not outlive the query.
    db::DataSource ds{&lista};
    void SetUp() override
    {
        // Ordering by id makes the starting row predictable. The tests expect it to be the demo's
        // FORMULARIO PADRAO 180MM.
        lista.setSql(QStringLiteral("SELECT * FROM KORVA_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL"));
        lista.open();
    }
};

} // namespace

// Saves one template outside a transaction, one inside the caller's and one that cannot be read.
// After each, the editor's view and a second connection's view show what was kept.
TEST_F(LayoutNotaFiscal, ModeloGravadoVoltaIgualENaoConfirmaATransacaoDoChamador)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    EXPECT_TRUE(platform::report::loadTemplate(editor.LoadReport()).name == QStringLiteral("FORMULARIO PADRAO 180MM"));
    editor.SalvaModelo(kModelo);
    // The comparison is byte for byte: the template must come back as it was given, not parsed and
    // written out again with other spacing or key order.
    EXPECT_EQ(editor.LoadReport(), kModelo);
    auto outra = bizdb.openAnother();
    // A lambda, so that each call queries again through the second connection. The same check then
    // serves before and during the caller's transaction, and it sees committed data only.
    auto gravado = [&] {
        return outra->scalar(QStringLiteral("SELECT LAYOUT FROM korva_fis.layout_nota_fiscal WHERE descricao = 'FORMULARIO PADRAO 180MM'"))
            .toByteArray();
    };
    EXPECT_EQ(gravado(), kModelo) << "committed by its own transaction";

    db().startTransaction();
    // A changed copy is needed: saving kModelo again would leave the table the same whether or not
    // the save had been committed.
    QByteArray outroModelo = kModelo;
    outroModelo.replace("NOTA FISCAL FORMULARIO", "SEGUNDA VERSAO");
    editor.SalvaModelo(outroModelo);
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(gravado(), kModelo) << "inside the caller's transaction nothing is committed";
    // The rollback drops the second version, and the editor must then give the first one again. An
    // editor that answered from a copy of its last save would fail here.
    db().rollback();
    EXPECT_EQ(editor.LoadReport(), kModelo);

    // A try block instead of EXPECT_THROW because the message is checked too: it has to name
    // "type", the key whose value "circulo" the template reader does not know. ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        editor.SalvaModelo(QByteArray(R"({"format": "korva-report", "version": 1, "data": {"detail": {"elements": [{"type": "circulo"}]}}})"));
        ADD_FAILURE() << "an unreadable template was saved";
    } catch (const platform::report::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("type"))) << e.what();
    }
    // The refused template must leave the stored one untouched, so it has to be checked before
    // anything is written.
    EXPECT_EQ(editor.LoadReport(), kModelo);
}

// DesignerClose returns whether the designer may close. The cases run from no change to Cancel, No
// and Yes, with the saving answer last so that the stored template stays the original until then.
TEST_F(LayoutNotaFiscal, FecharPerguntaSoQuandoMudouECancelarMantemOEditor)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    const QByteArray antes = editor.LoadReport();
    auto& dialogos = korva::test::ui::dialogs();
    // The template passed differs from the stored one, yet the false flag alone is enough to close
    // without a question. The caller's flag decides, not a comparison of contents.
    EXPECT_TRUE(editor.DesignerClose(kModelo, false)) << "no change, no question";
    // Cancel is the one answer that gives false, which keeps the designer open with the user's
    // changes.
    dialogos.expect(MsgKind::Confirmation, QStringLiteral("Deseja salvar as alterações?")).answer(ModalResult::Cancel);
    EXPECT_FALSE(editor.DesignerClose(kModelo, true));
    dialogos.expect(MsgKind::Confirmation).answer(ModalResult::No);
    EXPECT_TRUE(editor.DesignerClose(kModelo, true));
    EXPECT_EQ(editor.LoadReport(), antes) << "No discards";
    dialogos.expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    EXPECT_TRUE(editor.DesignerClose(kModelo, true));
    EXPECT_EQ(editor.LoadReport(), kModelo);
}

// Invoice 0 stands for no invoice, so the item pipeline has no rows. The page with its title still
// has to come out, as kModelo's "onEmpty" setting asks.
TEST_F(LayoutNotaFiscal, VisualizacaoSemNotaMostraAsPartesFixas)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    auto relatorio = editor.PreparaVisualizacao(kModelo, 0);
    const platform::report::Document doc = relatorio->run();
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("NOTA FISCAL FORMULARIO")));
}

// Adds a layout through the list window, first with a description already in use and then with a
// free one, and finally tries the same duplicate directly on the table.
TEST_F(LayoutNotaFiscal, ListaDaOIdNaInclusaoERecusaDescricaoRepetida)
{
    TF_LayoutNotaFiscal janela;
    janela.FormCreate();
    janela.FormShow();
    // Reading NEXTVAL uses up one number, so the window's insertion is expected to get the one
    // after it: if this query returns 12, the new row must have 13.
    const qint64 proximo = conn().scalar(QStringLiteral("SELECT korva_fis.sq_layout_nota_fiscal.NEXTVAL FROM DUAL")).toLongLong() + 1;
    qint64 idNaInclusao = 0;
    // The handler is registered before B_NovoClick because that call opens the editor as a modal
    // window and returns when it ends. The lambda acts in the user's place meanwhile.
    korva::test::ui::modal().when(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](ui::Form& f) {
        // The cast relies on the form name given to when(), which selects the editor and no other
        // window.
        auto& editor = static_cast<TF_LayoutNotaFiscalDetalhe&>(f);
        // Read before anything is saved, which shows that the id is already in the row at
        // insertion.
        idNaInclusao = janela.MainTable()->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asInteger();
        janela.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("FORMULARIO PADRAO 180MM"));
        EXPECT_THROW(editor.GravaLayout(), db::Error) << "the description another layout has";
        // After the refused save the row is still being edited, so a new description and a second
        // GravaLayout are enough, with no need to insert again.
        janela.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("FORMULARIO CONTINUO"));
        editor.GravaLayout();
        return ModalResult::Ok;
    });
    janela.B_NovoClick();
    EXPECT_EQ(idNaInclusao, proximo) << "the id comes from the sequence when the row is inserted";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT descricao FROM korva_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = :1"),
                            {idNaInclusao}).toString(), QStringLiteral("FORMULARIO CONTINUO"));
    // This insert goes around the window and its own check, with another id and the description
    // just saved, so it is the table that has to refuse it.
    EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao)"
                                               " VALUES (999, 'FORMULARIO CONTINUO')")), db::Error) << "the table keeps them unique too";
}

// Opens the designer for a layout with a description, then tries the same for one without. The
// hook's counter shows whether the designer was reached.
TEST_F(LayoutNotaFiscal, AbrirArquivoPedeADescricao)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    int aberturas = 0;
    QByteArray recebido;
    // The hook takes the place of the designer window and keeps the template it was handed, to be
    // compared with the stored one.
    editor.abreGerador = [&](TF_LayoutNotaFiscalDetalhe&, const QByteArray& m) { ++aberturas; recebido = m; };
    editor.B_AbrirArquivoClick();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(recebido, editor.LoadReport());
    // A description of a single space is accepted by the table but counts as not filled in for the
    // editor.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao) VALUES (50, ' ')"));
    // The query does not know the row just inserted until it is reopened. locate() then makes it
    // the current row, the one the editor checks; without it the editor would still be on the
    // first layout.
    lista.close();
    lista.open();
    ASSERT_TRUE(lista.locate(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"), 50));
    korva::test::ui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
    EXPECT_THROW(editor.B_AbrirArquivoClick(), db::Abort);
    // Still 1: the Abort came before the hook, so the designer did not open a second time.
    EXPECT_EQ(aberturas, 1);
}

// Needs no database, hence a plain TEST. The job's form is held outside any object, so the test
// clears it at the start and at the end to be independent of what ran before and to leave nothing
// behind.
TEST(FormularioPapel, TrabalhoTemOFormularioDe180mmESemImpressorasNada)
{
    impressao::LimpaFormularioDoTrabalho();
    // With an empty printer list the definition returns nothing and must also store nothing, which
    // the next line checks.
    EXPECT_FALSE(impressao::DefineFormularioDoTrabalho(QStringLiteral("Custom"), 18, 18, QStringList{}).has_value());
    EXPECT_FALSE(impressao::FormularioDoTrabalho().has_value());
    // The size is given in centimetres and comes out in millimetres: 18 x 10 = 180, hence the
    // media name Custom.180x180mm.
    const auto f = impressao::DefineFormularioDoTrabalho(QStringLiteral("Custom"), 18, 18, QStringList{QStringLiteral("Matricial")});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->midiaCups(), QStringLiteral("Custom.180x180mm"));
    // Page sizes are floating-point values, so they are compared with a tolerance of 0.01 mm and
    // not for equality.
    EXPECT_NEAR(f->tamanho().size(QPageSize::Millimeter).width(), 180, 0.01);
    EXPECT_NEAR(f->tamanho().size(QPageSize::Millimeter).height(), 180, 0.01);
    EXPECT_EQ(impressao::FormularioDoTrabalho()->nome, QStringLiteral("Custom"));
    impressao::LimpaFormularioDoTrabalho();
}

// Works on a real lpoptions file in a temporary home directory. One printer already has options,
// one is new to the file and one, the default, must stay as it is.
TEST(FormularioPapel, PadraoDoUsuarioVaiParaOArquivoDeleSemMexerNasOutrasImpressoras)
{
    korva::test::TempDir casa;
    // HOME belongs to the whole process, so the old value is kept here and put back on the last
    // line. Without that, later tests would look for the user's files in the temporary directory.
    const QByteArray casaAntiga = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    QDir().mkpath(casa.file(".cups"));
    {
        // The inner block closes the file, which flushes its text to disk before the functions
        // below read it.
        QFile f(casa.file(".cups/lpoptions"));
        f.open(QIODevice::WriteOnly);
        f.write("Default Laser sides=two-sided-long-edge\nDest Matricial media=A4 cpi=17\n");
    }
    // Matricial already has media=A4. The old media option goes, the new one is added at the end
    // of the line and cpi=17 stays, giving "cpi=17 media=Custom.180x180mm".
    impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom.180x180mm"), QStringLiteral("Matricial"));
    // Nova has no line yet, so it gets a Dest line of its own after the existing ones.
    impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom.180x180mm"), QStringLiteral("Nova"));
    QFile f(casa.file(".cups/lpoptions"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("Default Laser sides=two-sided-long-edge\nDest Matricial cpi=17 media=Custom.180x180mm\n"
                                      "Dest Nova media=Custom.180x180mm\n"));
    // In lpoptions a space separates the printer's name from its options, so a name containing one
    // could not be read back and is refused.
    EXPECT_THROW(impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom"), QStringLiteral("com espaco")), db::Error);
    qputenv("HOME", casaAntiga);
}

namespace {

// A layout whose title shows fields of the invoice pipeline and whose detail lists the items.
const QByteArray kModeloComNota = R"({"format": "korva-report", "version": 1, "name": "Nota",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "bands": {"title": {"name": "Titulo", "height": 20, "elements": [
   {"type": "text", "name": "Categoria", "pipeline": "RBpp_NotaFiscal", "field": "DESC_CATEGORIA", "left": 0, "top": 0, "width": 80, "height": 5},
   {"type": "text", "name": "Rodape", "pipeline": "RBpp_NotaFiscal", "field": "RODAPE", "left": 0, "top": 6, "width": 120, "height": 5}]}},
 "data": {"pipeline": "RBpp_ItemNota", "detail": {"name": "Itens", "height": 5, "elements": [
   {"type": "text", "name": "Descricao", "field": "DESCRICAO", "left": 0, "top": 0, "width": 90, "height": 4}]}}})";

// The expected answer of the invoice query for one branch. The texts are plain pointers, so
// whatever they point to must outlive the table of cases.
struct RamoFormulario {
    const char* caso;
    // 1 for the outgoing NF-e and 0 for the incoming one. The loop uses it to pick both the
    // invoice id and the expected layout.
    int tipoDocumento;
    const char* descCategoria;
    const char* tipo;
    const char* entrada;
    const char* saida;
    const char* condicao;
    // Days to the last instalment: 60 for the 30/60 condition, 0 for payment at sight.
    int prazo;
};

} // namespace

// The invoice query of the form layouts answers one row for an outgoing NF-e and for an
// incoming one, each with the layout of its order's category (the outgoing invoice's order;
// the order of the return's occurrence bulletin), and the preview lays a template out on it.
TEST_F(LayoutNotaFiscal, ConsultaDaNotaTemOsDoisRamosComOLayoutDaCategoriaDoPedido)
{
    const qint64 layout = conn().scalar(QStringLiteral("SELECT id_layout_nota_fiscal FROM korva_fis.layout_nota_fiscal"
                                                       " WHERE descricao = 'FORMULARIO PADRAO 180MM'")).toLongLong();
    // A lookup that finds nothing converts to 0, and the category inserted below would then point
    // to no layout. The assertion stops the test before that.
    ASSERT_GT(layout, 0);
    // A second layout gives the two branches different ids, so an answer with the wrong category's
    // layout cannot pass by chance.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao) VALUES (9102, 'DEVOLUCAO')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao) VALUES (9101, 'A VISTA')"));
    // One instalment at 0 days makes condition 9101 a cash sale, expected as CONTADO with a term
    // of 0.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (9101, 1, 0)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao) VALUES (9102, '30/60')"));
    // Condition 9102 has instalments at 30 and 60 days, expected as CREDITO with a term of 60.
    // Having two also tests that a join on the instalments does not double the invoice's row.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (9102, 1, 30)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (9102, 2, 60)"));
    // Category 9101 takes the demo's layout and category 9102 the new one. Each order below refers
    // to the category and the payment condition with its own number.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)"
                                  " VALUES (9101, 'VENDA EM FORMULARIO', :1)"), {layout});
    conn().execute(QStringLiteral("INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)"
                                  " VALUES (9102, 'VENDA DEVOLVIDA', 9102)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, sequencial_categoria_pedido,"
                                  " id_condicao_pagamento) VALUES (9101, 771, 1, 9101, 9101)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, sequencial_categoria_pedido,"
                                  " id_condicao_pagamento) VALUES (9102, 772, 1, 9102, 9102)"));
    // The outgoing NF-e 7650 of the demo, loaded for order 771 on romaneio 9155 (its carrier and
    // driver), with items at 5 % and 10 %.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.motorista (codigo_motorista, nome) VALUES (9155, 'JOAO CARRETEIRO')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, cgc)"
                                  " VALUES (9155, 'TRANSPORTES DO ROMANEIO LTDA', '11444777000161')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio,"
                                  " sequencial_transportadora, codigo_motorista) VALUES (9155, 1, DATE '2026-12-10', 9155, 9155)"));
    // Links the demo's outgoing invoice to the order and the romaneio. The category, the payment
    // condition, the carrier and the driver expected below are all reached through these two
    // columns.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET sequencial_pedido = 9101, sequencial_romaneio = 9155"
                                  " WHERE sequencial_nota_saida = 7650"));
    // 200 at 5 % gives a tax of 10, which the query must report in VALOR_IVA_5.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                  " unidade, quantidade, valor_unitario, valor_total, aliquota_icms, valor_icms)"
                                  " VALUES (99101, 7650, 1, '7651', 'TRASEIRO BOVINO', 'KG', 10, 20, 200, 5, 10)"));
    // 100 at 10 % also gives 10, for VALOR_IVA_10. The two together make the VALOR_IVA of 20
    // checked below.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                  " unidade, quantidade, valor_unitario, valor_total, aliquota_icms, valor_icms)"
                                  " VALUES (99102, 7650, 2, '7652', 'SEBO BOVINO', 'KG', 5, 20, 100, 10, 10)"));
    // An incoming NF-e of the demo, its invoice the return of order 772.
    const qint64 entrada = conn().scalar(QStringLiteral("SELECT MIN(nf.id_nota_fiscal) FROM korva_nfe.nota_fiscal nf"
                                                        " JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = nf.sequencial_nota"
                                                        " WHERE nf.tipo_documento = 0")).toLongLong();
    ASSERT_GT(entrada, 0);
    // The bulletin ties the incoming invoice to order 772, and this is how a return finds the
    // category that holds its layout. The invoice's key is selected from the NF-e so that it need
    // not be known here.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, sequencial_pedido)"
                                  " SELECT 9101, sequencial_nota, 9102 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {entrada});
    // The incoming branch prints the name of the invoice's own entry category, not the order's
    // VENDA DEVOLVIDA, although its layout still comes from the order. The name is read from the
    // demo instead of being written out here.
    const QString categoriaEntrada = conn().scalar(QStringLiteral(
        "SELECT c.nome_categoria FROM korva_nfe.nota_fiscal nf JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = nf.sequencial_nota"
        " JOIN korva_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = ne.sequencial_categoria_entrada"
        " WHERE nf.id_nota_fiscal = :1"), {entrada}).toString();
    // Kept in a named variable because the table of cases stores a pointer into it. The buffer of
    // a temporary would be gone by the time the loop reads it.
    const QByteArray categoriaEntradaUtf8 = categoriaEntrada.toUtf8();

    const RamoFormulario ramos[] = {
        {"saida", 1, "VENDA EM FORMULARIO", "Saída", "", "X", "CONTADO", 0},
        {"entrada", 0, categoriaEntradaUtf8.constData(), "Entrada", "X", "", "CREDITO", 60},
    };
    // Both branches go through the same query text with just the id changed, so each must fill the
    // same columns. SCOPED_TRACE adds the case's name to any failure.
    for (const RamoFormulario& r : ramos) {
        SCOPED_TRACE(r.caso);
        const qint64 id = r.tipoDocumento == 1 ? 7650 : entrada;
        db::Query q;
        q.setSql(impressao::SqlNotaFiscalFormulario());
        q.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(double(id));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger(), id);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asInteger(), r.tipoDocumento == 1 ? layout : 9102);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESC_CATEGORIA")).asString(), QString::fromUtf8(r.descCategoria));
        EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO")).asString(), QString::fromUtf8(r.tipo));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ENTRADA")).asString(), QString::fromUtf8(r.entrada));
        EXPECT_EQ(q.fieldByName(QStringLiteral("SAIDA")).asString(), QString::fromUtf8(r.saida));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CONDICAO_VENDA")).asString(), QString::fromUtf8(r.condicao));
        EXPECT_EQ(q.fieldByName(QStringLiteral("PRAZO")).asInteger(), r.prazo);
        // Instalments, items and bulletins are all reached from the invoice, and a plain join on
        // one of them could repeat its row. The second fetch must therefore find the end.
        q.next();
        EXPECT_TRUE(q.eof()) << "one row per NF-e";
    }

    // Opens the outgoing invoice again for the columns that have no counterpart in the table of
    // cases: the footer, the tax by rate, the load's carrier and driver, and the total in words.
    db::Query saida;
    saida.setSql(impressao::SqlNotaFiscalFormulario());
    saida.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(7650);
    saida.open();
    // The footer puts together the romaneio 9155, the order's number 771, not its key 9101, and
    // the invoice's number 1650, not its id 7650.
    EXPECT_EQ(saida.fieldByName(QStringLiteral("RODAPE")).asString(), QStringLiteral("EMBARQUE No.: 9155 Pedido: 771 NF: 1650"));
    EXPECT_EQ(saida.fieldByName(QStringLiteral("VALOR_IVA_5")).asFloat(), 10);
    EXPECT_EQ(saida.fieldByName(QStringLiteral("VALOR_IVA_10")).asFloat(), 10);
    EXPECT_EQ(saida.fieldByName(QStringLiteral("VALOR_IVA")).asFloat(), 20);
    EXPECT_EQ(saida.fieldByName(QStringLiteral("RAZAO_SOCIAL_TRANSP")).asString(), QStringLiteral("TRANSPORTES DO ROMANEIO LTDA"));
    EXPECT_EQ(saida.fieldByName(QStringLiteral("NOME_MOTORISTA")).asString(), QStringLiteral("JOAO CARRETEIRO"));
    EXPECT_EQ(saida.fieldByName(QStringLiteral("DATA_SAIDA_ROMANEIO")).asDateTime().date(), QDate(2026, 12, 10));
    // The invoice's total of 18450 in both languages, so the query calls each of the two routines
    // tested further down.
    EXPECT_EQ(saida.fieldByName(QStringLiteral("VALOR_TOTAL_EXTENSO")).asString(), QStringLiteral("dieciocho mil cuatrocientos cincuenta"));
    EXPECT_EQ(saida.fieldByName(QStringLiteral("VALOR_TOTAL_EXTENSO_INGLES")).asString(),
              QStringLiteral("eighteen thousand four hundred fifty"));

    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    const platform::report::Document doc = editor.PreparaVisualizacao(kModeloComNota, 7650)->run();
    ASSERT_FALSE(doc.pages.empty());
    // The texts are joined into one string, so contains() looks for a part of it here and not for
    // a whole element. The first two expected texts come from the title's invoice fields, the
    // others from the item rows.
    const QString textos = doc.pages[0].texts().join(QLatin1Char('|'));
    for (const char* esperado : {"VENDA EM FORMULARIO", "EMBARQUE No.: 9155 Pedido: 771 NF: 1650", "TRASEIRO BOVINO", "SEBO BOVINO"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << " in " << textos.toStdString();
}

// An export's invoice: its situation and emission mode in words, its nature's code and name, the
// NF-e's own carrier as the NF-e view gives it, the
// driver's document and address, the load's vehicle brand and its
// departure and arrival points, the export order's data and the
// net value (the total less the order's advance); items by the kilo give their units and
// weight from the outgoing item rows, the other items the NF-e's quantity and the row's weight.
TEST_F(LayoutNotaFiscal, ConsultaDaNotaDeExportacaoComMotoristaEPesos)
{
    conn().execute(QStringLiteral("INSERT INTO korva_ven.motorista (codigo_motorista, nome, rg, endereco)"
                                  " VALUES (9156, 'PEDRO ESTRADEIRO', '12.345.678-9', 'RUA DAS CARRETAS, 10')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.marca_veiculo (id_marca_veiculo, descricao) VALUES (9156, 'CAVALOS DO SUL')"));
    // This load has a driver, a vehicle brand and its two points but no carrier, so the carrier
    // columns have to be filled from the NF-e's own carrier, set further down.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_motorista, id_marca_veiculo,"
                                  " ponto_partida, ponto_chegada) VALUES (9156, 1, 9156, 9156, 'CHAPECO - SC', 'PORTO DE ITAJAI - SC')"));
    // Holds the columns checked as the export's data. The advance of 450 is what the net value
    // takes off the invoice's total.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.ordem_venda (id_ordem_venda, descricao, numero_referencia_frigorifico,"
                                  " valor_adiantamento, nome_navio, codigo_incoterms, desc_incoterms, numero_container)"
                                  " VALUES (9156, 'OV 2026/15 HONG KONG', 'FRG-0915', 450, 'MSC AURORA', 'CFR', 'COST AND FREIGHT', 'MSCU1234565')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (9156, 'INV-2026-0915', 9156)"));
    // The order refers to the sales order, and the commercial invoice above refers to the same
    // one, so INV-2026-0915 is reached through the sales order and not directly from the order.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_ordem_venda)"
                                  " VALUES (9156, 773, 1, 9156)"));
    // The three values differ on purpose: the printed code must be the cfop without its point,
    // 7101, and not the key 9156, and the printed description must be nome and not descricao.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, nome, tipo_natureza, cfop)"
                                  " VALUES (9156, 'EXPORTACAO', 'EXPORTACAO DE MERCADORIA', 'S', '7.101')"));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET sequencial_pedido = 9156, sequencial_romaneio = 9156,"
                                  " codigo_natureza_operacao = 9156 WHERE sequencial_nota_saida = 7650"));
    // The NF-e names its own carrier, which the form prints.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual,"
                                  " endereco, cidade, uf) VALUES (9157, 'RODOVIARIO DO PORTO LTDA', '11.444.777/0001-61', '255123456',"
                                  " 'AV. PORTUARIA, 900', 'ITAJAI', 'SC')"));
    // Situation A must come out as "Autorizada" and emission mode 9 as "Contingência off-line".
    // The carrier 9157 has its CNPJ stored with punctuation, while the query is expected to give
    // the digits alone.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', forma_emissao = 9, sequencial_transportadora = 9157"
                                  " WHERE id_nota_fiscal = 7650"));
    // Three units weighing 10.25 in all. The NF-e item by the kilo below has 10.25 as its
    // quantity, so a quantity of 3 in the result can only come from this row.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                                  " quantidade, peso) VALUES (99156, 7650, 7651, 3, 10.25)"));
    // Five units weighing 12.5. With the row above, the load weighs 10.25 + 12.5 = 22.75.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                                  " quantidade, peso) VALUES (99157, 7650, 7652, 5, 12.5)"));
    // An item in KG: the NF-e's quantity is a weight, so the form takes its units from the
    // outgoing row that id_item_saida_produto points to.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                  " unidade, quantidade, valor_unitario, valor_total, id_item_saida_produto)"
                                  " VALUES (99156, 7650, 1, '7651', 'TRASEIRO BOVINO', 'KG', 10.25, 20, 205, 99156)"));
    // An item in boxes: the quantity of 5 is the NF-e's own, and the linked outgoing row supplies
    // just the weight.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                  " unidade, quantidade, valor_unitario, valor_total, id_item_saida_produto)"
                                  " VALUES (99157, 7650, 2, '7652', 'CAIXA DE MIUDOS', 'CX', 5, 20, 100, 99157)"));
    // Read from the invoice and not written as a number, so the net value expected below follows
    // the demo's total: a total of 1000 would give 550,00.
    const double total = conn().scalar(QStringLiteral("SELECT valor_total FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 7650")).toDouble();

    db::Query nota;
    nota.setSql(impressao::SqlNotaFiscalFormulario());
    nota.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(7650);
    nota.open();
    ASSERT_FALSE(nota.eof());
    // Pairs of column and expected text, all read as strings. The column's name is printed on a
    // failure, since the loop's line is the same for each pair.
    const struct {
        const char* coluna;
        QString valor;
    } colunas[] = {
        {"NOME_MOTORISTA", QStringLiteral("PEDRO ESTRADEIRO")},
        {"DESC_MARCA_VEICULO", QStringLiteral("CAVALOS DO SUL")},
        {"SITUACAO_NOTA", QStringLiteral("Autorizada")},
        {"MODO", QStringLiteral("Contingência off-line")},
        {"CODIGO_NATUREZA_OPERACAO", QStringLiteral("7101")},
        {"DESC_NATUREZA_OPERACAO", QStringLiteral("EXPORTACAO DE MERCADORIA")},
        {"XENDER_TRANS", QStringLiteral("AV. PORTUARIA, 900")},
        {"XMUN_TRANS", QStringLiteral("ITAJAI")},
        {"UF_TRANS", QStringLiteral("SC")},
        {"IE_TRANS", QStringLiteral("255123456")},
        {"CPF_CNPJ_TRANS", QStringLiteral("11444777000161")},
        {"PONTO_PARTIDA", QStringLiteral("CHAPECO - SC")},
        {"PONTO_CHEGADA", QStringLiteral("PORTO DE ITAJAI - SC")},
        {"RG_MOTORISTA", QStringLiteral("12.345.678-9")},
        {"ENDERECO_MOTORISTA", QStringLiteral("RUA DAS CARRETAS, 10")},
        {"NUMERO_REFERENCIA_FRIGORIFICO", QStringLiteral("FRG-0915")},
        {"DESC_ORDEM_VENDA", QStringLiteral("OV 2026/15 HONG KONG")},
        {"NOME_NAVIO", QStringLiteral("MSC AURORA")},
        {"CODIGO_INCOTERMS", QStringLiteral("CFR")},
        {"DESC_INCOTERMS", QStringLiteral("COST AND FREIGHT")},
        {"NUMERO_CONTAINER", QStringLiteral("MSCU1234565")},
        {"NUMERO_INVOICE", QStringLiteral("INV-2026-0915")},
    };
    for (const auto& c : colunas)
        EXPECT_EQ(nota.fieldByName(QString::fromLatin1(c.coluna)).asString(), c.valor) << c.coluna;
    EXPECT_EQ(nota.fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat(), 450);
    // The net value is a text, and its decimal mark is turned into a comma on both sides. The
    // comparison then covers the digits and the two decimals, whichever mark the query used.
    EXPECT_EQ(nota.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asString().replace(u'.', u','),
              QString::number(total - 450, 'f', 2).replace(u'.', u','));

    db::Query itens;
    itens.setSql(impressao::SqlItemNotaFormulario());
    itens.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(7650);
    itens.open();
    QStringList linhas;
    // Each item becomes one text with code, quantity, weight, total weight and description, so a
    // single list comparison also checks the number of rows and their order.
    for (itens.first(); !itens.eof(); itens.next())
        linhas << itens.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() + u' '
                      + QString::number(itens.fieldByName(QStringLiteral("QUANTIDADE")).asFloat()) + u' '
                      + QString::number(itens.fieldByName(QStringLiteral("PESO")).asFloat()) + u' '
                      + QString::number(itens.fieldByName(QStringLiteral("PESO_TOTAL")).asFloat()) + u'|'
                      + itens.fieldByName(QStringLiteral("DESC_ITEM")).asString();
    // The total weight, 22.75, repeats on each row. The description takes the units, the NF-e's
    // text and the weight with a decimal comma, and it says UNID. for the boxed item too.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("7651 3 10.25 22.75|3 UNID. TRASEIRO BOVINO 10,25 KG."),
                                   QStringLiteral("7652 5 12.5 22.75|5 UNID. CAIXA DE MIUDOS 12,5 KG.")}));
}

// The amounts in words that the layouts print (the invoice's total, the withheld total of a
// VAT-withholding receipt). Spanish: "un" before "mil" and "millón", "cien" alone, the long
// scale. English: hyphenated tens, the short scale. Both: the cents as a fraction.
TEST_F(LayoutNotaFiscal, ExtensoEmEspanholEIngles)
{
    // The values sit where the wording changes: 21 is "veintiuno" but 21000 "veintiún mil", and
    // 100 is "cien" but 101 "ciento uno". For -0.05 the sign is dropped and the cents keep two
    // digits. A thousand million is "mil millones" in Spanish, while English says "three billion"
    // for 3000000020.
    const struct {
        const char* rotina;
        double valor;
        const char* texto;
    } casos[] = {
        {"korva.extenso_espanhol", 0, "cero"},
        {"korva.extenso_espanhol", 1, "uno"},
        {"korva.extenso_espanhol", 16, "dieciséis"},
        {"korva.extenso_espanhol", 21, "veintiuno"},
        {"korva.extenso_espanhol", 31, "treinta y uno"},
        {"korva.extenso_espanhol", 100, "cien"},
        {"korva.extenso_espanhol", 101, "ciento uno"},
        {"korva.extenso_espanhol", 1000, "mil"},
        {"korva.extenso_espanhol", 1001, "mil uno"},
        {"korva.extenso_espanhol", 21000, "veintiún mil"},
        {"korva.extenso_espanhol", 31000, "treinta y un mil"},
        {"korva.extenso_espanhol", 100000, "cien mil"},
        {"korva.extenso_espanhol", 101000, "ciento un mil"},
        {"korva.extenso_espanhol", 1000000, "un millón"},
        {"korva.extenso_espanhol", 21000000, "veintiún millones"},
        {"korva.extenso_espanhol", 2500300, "dos millones quinientos mil trescientos"},
        {"korva.extenso_espanhol", 1000000000, "mil millones"},
        {"korva.extenso_espanhol", 1234567.89, "un millón doscientos treinta y cuatro mil quinientos sesenta y siete con 89/100"},
        {"korva.extenso_espanhol", -0.05, "cero con 05/100"},
        {"korva.extenso_ingles", 0, "zero"},
        {"korva.extenso_ingles", 15, "fifteen"},
        {"korva.extenso_ingles", 42, "forty-two"},
        {"korva.extenso_ingles", 105, "one hundred five"},
        {"korva.extenso_ingles", 1000, "one thousand"},
        {"korva.extenso_ingles", 1234567.89, "one million two hundred thirty-four thousand five hundred sixty-seven and 89/100"},
        {"korva.extenso_ingles", 3000000020, "three billion twenty"},
        {"korva.extenso_ingles", 0.5, "zero and 50/100"},
    };
    // A routine's name cannot be a bound parameter, so it goes into the text through %1, while the
    // value is bound as :1.
    for (const auto& k : casos)
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT %1(:1) FROM dual").arg(QLatin1String(k.rotina)), {k.valor}).toString(),
                  QString::fromUtf8(k.texto)) << k.rotina << " " << k.valor;
    // A null amount gives null and not the word for zero, so a layout without the amount prints no
    // misleading "cero".
    for (const char* rotina : {"korva.extenso_espanhol", "korva.extenso_ingles"})
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT %1(NULL) FROM dual").arg(QLatin1String(rotina))).isNull()) << rotina;
}

// The VAT-withholding receipt a layout prints through its third pipeline: the supplier, the
// titles it covers, the withheld total in words and the company's receipt parameters.
TEST_F(LayoutNotaFiscal, ComprovanteDeRetencaoComTitulosEParametrosDaEmpresa)
{
    // Checks the demo's receipt first, then one for a company with no parameters and no titles,
    // and last prints the first through a template.
    db::Query q;
    q.setSql(impressao::SqlComprovanteRetencaoFormulario());
    q.paramByName(QStringLiteral("ID_RELACIONAMENTO_RETENCAO_IVA")).setAsFloat(1);
    q.open();
    ASSERT_FALSE(q.eof()) << "the demo's receipt";
    // The two titles of the receipt come as one text on one row, joined by a comma and a space.
    EXPECT_EQ(q.fieldByName(QStringLiteral("TITULOS")).asString(), QStringLiteral("4148/1, 4148/2"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_TOTAL_RETIDO")).asFloat(), 300);
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_TOTAL_EXTENSO")).asString(), QStringLiteral("trescientos"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_TIMBRADO")).asString(), QStringLiteral("12558745"));
    EXPECT_FALSE(q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString().isEmpty());

    // Receipt 2 withholds 12.5 at one rate and 0 at the other, so its total is 12.5, in words
    // "doce con 50/100". Company 2 has no receipt parameters and no title is inserted for the
    // receipt.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.comprovante_retencao_iva (id_relacionamento_retencao_iva, codigo_empresa,"
                                  " codigo_fornecedor, valor_retido_5, valor_retido_10) VALUES (2, 2, 101, 12.5, 0)"));
    // The query is closed before its parameter changes and opened again to run with receipt 2.
    q.close();
    q.paramByName(QStringLiteral("ID_RELACIONAMENTO_RETENCAO_IVA")).setAsFloat(2);
    q.open();
    ASSERT_FALSE(q.eof()) << "a company without receipt parameters still prints";
    EXPECT_TRUE(q.fieldByName(QStringLiteral("TITULOS")).isNull()) << "no titles";
    EXPECT_TRUE(q.fieldByName(QStringLiteral("NUMERO_TIMBRADO")).isNull());
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_TOTAL_EXTENSO")).asString(), QStringLiteral("doce con 50/100"));

    // This template has no title band and takes its rows from the receipt pipeline, so any text on
    // the page comes from the receipt query.
    const QByteArray modelo = R"({"format": "korva-report", "version": 1, "name": "Retencao",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "data": {"pipeline": "RBpp_Imprime_Comprovante_Retencao", "detail": {"name": "Comprovante", "height": 12, "elements": [
   {"type": "text", "name": "Titulos", "field": "TITULOS", "left": 0, "top": 0, "width": 90, "height": 5},
   {"type": "text", "name": "Extenso", "field": "VALOR_TOTAL_EXTENSO", "left": 0, "top": 6, "width": 120, "height": 5}]}}})";
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    // The invoice id is 0 and the third argument is the receipt's id. The preview must fill the
    // receipt pipeline without needing an invoice.
    const platform::report::Document doc = editor.PreparaVisualizacao(modelo, 0, 1)->run();
    ASSERT_FALSE(doc.pages.empty());
    const QStringList textos = doc.pages[0].texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("4148/1, 4148/2"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("trescientos")));
}

// The three sources of the form layouts answer the same on the server database as on the file
// (the union of the NF-e branches, the amounts in words, the receipt's titles).
TEST(ConsultasFormularioServidor, AsTresFontesDosLayoutsDaoOMesmoNosDoisBancos)
{
    // The comparison needs a running database server. Where there is none the test is skipped with
    // the reason, not failed.
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::BizDb arquivo;
    korva::test::ServerDb servidor;
    auto pg = servidor.open();
    // The incoming invoice is chosen once, on the file database, and the same id is used on both
    // sides. This relies on the two holding the same demo data.
    const qint64 entrada = arquivo.connection().scalar(QStringLiteral(
        "SELECT MIN(nf.id_nota_fiscal) FROM korva_nfe.nota_fiscal nf"
        " JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = nf.sequencial_nota WHERE nf.tipo_documento = 0")).toLongLong();
    // Puts the id into the SQL text in place of the parameter. The replacement is case-sensitive,
    // so each call passes the name as its query writes it: lower case for the invoice and items,
    // upper case for the receipt. The SQL is taken by value because replace() changes it.
    const auto comId = [](QString sql, const QString& parametro, qint64 id) { return sql.replace(parametro, QString::number(id)); };
    // Folds the whole result into one text, so that a single scalar per database compares the row
    // count and the main columns. NVL shows a missing layout as '-'.
    const QString nota = QStringLiteral(
        "SELECT COUNT(*) || ';' || MAX(TIPO) || ';' || MAX(DESC_CATEGORIA) || ';' || MAX(NVL(TO_CHAR(ID_LAYOUT_NOTA_FISCAL), '-'))"
        " || ';' || MAX(CONDICAO_VENDA) || ';' || MAX(RODAPE) || ';' || MAX(VALOR_TOTAL_EXTENSO) || ';' || MAX(VALOR_TOTAL_EXTENSO_INGLES)"
        " || ';' || MAX(TOTAL_PRODUTOS) || ';' || MAX(BASE_CALCULO_ICMS) || ';' || MAX(CNPJ_CPF_DEST) || ';' || MAX(ENTRADA)"
        " || ';' || MAX(SAIDA) || ';' || MAX(VALOR_IVA) FROM (%1) X");
    // An invoice can have several items, so the aggregates also make the result independent of the
    // order in which each database returns the rows.
    const QString itens = QStringLiteral(
        "SELECT COUNT(*) || ';' || MAX(TOTAL_IVA_ISENTAS) || ';' || MAX(TOTAL_IVA_10) || ';' || MAX(QUANTIDADE_TOTAL)"
        " || ';' || MIN(SITUACAO_TRIBUTARIA) || ';' || MIN(TOTAL_ITEM) FROM (%1) X");
    const QString comprovante = QStringLiteral(
        "SELECT MAX(TITULOS) || ';' || MAX(VALOR_TOTAL_RETIDO) || ';' || MAX(VALOR_TOTAL_EXTENSO) || ';' || MAX(NUMERO_TIMBRADO)"
        " || ';' || MAX(RAZAO_SOCIAL_FORNECEDOR) FROM (%1) X");
    const QString casos[] = {
        nota.arg(comId(impressao::SqlNotaFiscalFormulario(), QStringLiteral(":id_nota_fiscal"), 7650)),
        nota.arg(comId(impressao::SqlNotaFiscalFormulario(), QStringLiteral(":id_nota_fiscal"), entrada)),
        itens.arg(comId(impressao::SqlItemNotaFormulario(), QStringLiteral(":id_nota_fiscal"), entrada)),
        comprovante.arg(comId(impressao::SqlComprovanteRetencaoFormulario(), QStringLiteral(":ID_RELACIONAMENTO_RETENCAO_IVA"), 1)),
    };
    for (const QString& sql : casos) {
        const QString noArquivo = arquivo.connection().scalar(sql).toString();
        // Two empty answers would compare as equal and prove nothing, so the file's answer must
        // first have some content.
        EXPECT_FALSE(noArquivo.isEmpty()) << sql.toStdString();
        // Both sides are turned into standard strings so that a failure prints the two texts
        // readably, followed by the query that differs.
        EXPECT_EQ(pg->scalar(sql).toString().toStdString(), noArquivo.toStdString()) << sql.toStdString();
    }
}
