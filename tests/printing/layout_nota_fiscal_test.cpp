// The invoice-form layouts: the list and its editor (descriptions unique, the template kept
// as JSON, saved in a transaction of its own only when saved), the preview of a template,
// and the custom paper form for the job or the user.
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
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace db = platform::db;
namespace ui = platform::ui;
using ui::ModalResult;
using ui::MsgKind;

namespace {

const QByteArray kModelo = R"({"format": "korva-report", "version": 1, "name": "Teste",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "onEmpty": "pageWithBands",
 "bands": {"title": {"name": "Titulo", "height": 10, "elements": [
   {"type": "label", "name": "Rotulo", "left": 0, "top": 0, "width": 80, "height": 5, "text": "NOTA FISCAL FORMULARIO"}]}},
 "data": {"pipeline": "RBpp_ItemNota", "detail": {"name": "Itens", "height": 5, "elements": [
   {"type": "text", "name": "Descricao", "field": "DESCRICAO", "left": 0, "top": 0, "width": 90, "height": 4}]}}})";

class LayoutNotaFiscal : public korva::test::BizDbTest {
protected:
    // The list's query on the demo's form layout, as the editor receives it.
    db::Query lista;
    db::DataSource ds{&lista};
    void SetUp() override
    {
        lista.setSql(QStringLiteral("SELECT * FROM KORVA_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL"));
        lista.open();
    }
};

} // namespace

TEST_F(LayoutNotaFiscal, ModeloGravadoVoltaIgualENaoConfirmaATransacaoDoChamador)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    EXPECT_TRUE(platform::report::loadTemplate(editor.LoadReport()).name == QStringLiteral("FORMULARIO PADRAO 180MM"));
    editor.SalvaModelo(kModelo);
    EXPECT_EQ(editor.LoadReport(), kModelo);
    auto outra = bizdb.openAnother();
    auto gravado = [&] {
        return outra->scalar(QStringLiteral("SELECT LAYOUT FROM korva_fis.layout_nota_fiscal WHERE descricao = 'FORMULARIO PADRAO 180MM'"))
            .toByteArray();
    };
    EXPECT_EQ(gravado(), kModelo) << "committed by its own transaction";

    db().startTransaction();
    QByteArray outroModelo = kModelo;
    outroModelo.replace("NOTA FISCAL FORMULARIO", "SEGUNDA VERSAO");
    editor.SalvaModelo(outroModelo);
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(gravado(), kModelo) << "inside the caller's transaction nothing is committed";
    db().rollback();
    EXPECT_EQ(editor.LoadReport(), kModelo);

    try {
        editor.SalvaModelo(QByteArray(R"({"format": "korva-report", "version": 1, "data": {"detail": {"elements": [{"type": "circulo"}]}}})"));
        ADD_FAILURE() << "an unreadable template was saved";
    } catch (const platform::report::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("type"))) << e.what();
    }
    EXPECT_EQ(editor.LoadReport(), kModelo);
}

TEST_F(LayoutNotaFiscal, FecharPerguntaSoQuandoMudouECancelarMantemOEditor)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    const QByteArray antes = editor.LoadReport();
    auto& dialogos = korva::test::ui::dialogs();
    EXPECT_TRUE(editor.DesignerClose(kModelo, false)) << "no change, no question";
    dialogos.expect(MsgKind::Confirmation, QStringLiteral("Deseja salvar as alterações?")).answer(ModalResult::Cancel);
    EXPECT_FALSE(editor.DesignerClose(kModelo, true));
    dialogos.expect(MsgKind::Confirmation).answer(ModalResult::No);
    EXPECT_TRUE(editor.DesignerClose(kModelo, true));
    EXPECT_EQ(editor.LoadReport(), antes) << "No discards";
    dialogos.expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    EXPECT_TRUE(editor.DesignerClose(kModelo, true));
    EXPECT_EQ(editor.LoadReport(), kModelo);
}

TEST_F(LayoutNotaFiscal, VisualizacaoSemNotaMostraAsPartesFixas)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    auto relatorio = editor.PreparaVisualizacao(kModelo, 0);
    const platform::report::Document doc = relatorio->run();
    ASSERT_FALSE(doc.pages.empty());
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("NOTA FISCAL FORMULARIO")));
}

TEST_F(LayoutNotaFiscal, ListaDaOIdNaInclusaoERecusaDescricaoRepetida)
{
    TF_LayoutNotaFiscal janela;
    janela.FormCreate();
    janela.FormShow();
    const qint64 proximo = conn().scalar(QStringLiteral("SELECT korva_fis.sq_layout_nota_fiscal.NEXTVAL FROM DUAL")).toLongLong() + 1;
    qint64 idNaInclusao = 0;
    korva::test::ui::modal().when(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](ui::Form& f) {
        auto& editor = static_cast<TF_LayoutNotaFiscalDetalhe&>(f);
        idNaInclusao = janela.MainTable->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asInteger();
        janela.MainTable->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("FORMULARIO PADRAO 180MM"));
        EXPECT_THROW(editor.GravaLayout(), db::Error) << "the description another layout has";
        janela.MainTable->fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("FORMULARIO CONTINUO"));
        editor.GravaLayout();
        return ModalResult::Ok;
    });
    janela.B_NovoClick();
    EXPECT_EQ(idNaInclusao, proximo) << "the id comes from the sequence when the row is inserted";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT descricao FROM korva_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = :1"),
                            {idNaInclusao}).toString(), QStringLiteral("FORMULARIO CONTINUO"));
    EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao)"
                                               " VALUES (999, 'FORMULARIO CONTINUO')")), db::Error) << "the table keeps them unique too";
}

TEST_F(LayoutNotaFiscal, AbrirArquivoPedeADescricao)
{
    TF_LayoutNotaFiscalDetalhe editor;
    editor.LigaLista(&ds);
    int aberturas = 0;
    QByteArray recebido;
    editor.abreGerador = [&](TF_LayoutNotaFiscalDetalhe&, const QByteArray& m) { ++aberturas; recebido = m; };
    editor.B_AbrirArquivoClick();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(recebido, editor.LoadReport());
    conn().execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao) VALUES (50, ' ')"));
    lista.close();
    lista.open();
    ASSERT_TRUE(lista.locate(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"), 50));
    korva::test::ui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
    EXPECT_THROW(editor.B_AbrirArquivoClick(), db::Abort);
    EXPECT_EQ(aberturas, 1);
}

TEST(FormularioPapel, TrabalhoTemOFormularioDe180mmESemImpressorasNada)
{
    impressao::LimpaFormularioDoTrabalho();
    EXPECT_FALSE(impressao::DefineFormularioDoTrabalho(QStringLiteral("Custom"), 18, 18, QStringList{}).has_value());
    EXPECT_FALSE(impressao::FormularioDoTrabalho().has_value());
    const auto f = impressao::DefineFormularioDoTrabalho(QStringLiteral("Custom"), 18, 18, QStringList{QStringLiteral("Matricial")});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->midiaCups(), QStringLiteral("Custom.180x180mm"));
    EXPECT_NEAR(f->tamanho().size(QPageSize::Millimeter).width(), 180, 0.01);
    EXPECT_NEAR(f->tamanho().size(QPageSize::Millimeter).height(), 180, 0.01);
    EXPECT_EQ(impressao::FormularioDoTrabalho()->nome, QStringLiteral("Custom"));
    impressao::LimpaFormularioDoTrabalho();
}

TEST(FormularioPapel, PadraoDoUsuarioVaiParaOArquivoDeleSemMexerNasOutrasImpressoras)
{
    korva::test::TempDir casa;
    const QByteArray casaAntiga = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    QDir().mkpath(casa.file(".cups"));
    {
        QFile f(casa.file(".cups/lpoptions"));
        f.open(QIODevice::WriteOnly);
        f.write("Default Laser sides=two-sided-long-edge\nDest Matricial media=A4 cpi=17\n");
    }
    impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom.180x180mm"), QStringLiteral("Matricial"));
    impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom.180x180mm"), QStringLiteral("Nova"));
    QFile f(casa.file(".cups/lpoptions"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("Default Laser sides=two-sided-long-edge\nDest Matricial cpi=17 media=Custom.180x180mm\n"
                                      "Dest Nova media=Custom.180x180mm\n"));
    EXPECT_THROW(impressao::DefineFormularioPadraoDoUsuario(QStringLiteral("Custom"), QStringLiteral("com espaco")), db::Error);
    qputenv("HOME", casaAntiga);
}
