// The whole road of a supplier NF-e on the demo database, as a user walks it: the list's
// "Importação XML" tab (manifestation, download, "Gerar Nota Entrada"), the third mapping
// window (entry date, category, "&Importar"), the invoice editor's close of the new invoice
// with its tax rows, status and divergences, and the editor opened on it.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "xml_import/mde/ImportacaoXMLLista.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultPanel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::ModalResult;
using platform::ui::ResultColor;

class CaminhoImportacao : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        qputenv("KORVA_EDOC_SENHA", "senha-do-manager");
        nota_entrada::ReiniciaModos();
        OperacoesImportacaoXML::Registra();
        xml_import::RegistraJanelasMapeamento();
        xml_import::RegistraFechamentoNota();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        F_Nota_Entrada_Novo = lista.get();
        lista->showForm();
        QCoreApplication::processEvents();
        ops = OperacoesImportacaoXML::DaLista(*lista);
        ASSERT_NE(ops, nullptr);
        QObject::connect(lista->component<ui::ResultPanel>("redtResultado"), &QTextEdit::textChanged, lista.get(), [this] {
            const auto& l = lista->component<ui::ResultPanel>("redtResultado")->lines();
            if (l.size() < visto)
                visto = 0;
            for (size_t i = visto; i < l.size(); ++i)
                escritas.push_back(l[i]);
            visto = l.size();
        });
        lista->component<ui::DateEdit>("cxDataInicial")->setDate(QDate::currentDate().addDays(-30));
        lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsImportacaoXML"));
        lista->btnLocalizaClick();
    }
    void TearDown() override
    {
        lista.reset();
        F_Nota_Entrada_Novo = nullptr;
        if (F_PesquisaGlobal5 == m_pesquisa.get())
            F_PesquisaGlobal5 = nullptr;
        qunsetenv("KORVA_EDOC_SENHA");
        nota_entrada::ReiniciaModos();
    }
    platform::db::Query& docs() { return lista->Q_ImportaXML(); }
    void marca(int id)
    {
        lista->btnLocalizaClick();
        ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), id)) << id;
        docs().edit();
        docs().fieldByName(QStringLiteral("CHECK_XML")).setAsInteger(1);
        docs().post();
    }
    QString chave(int id)
    {
        return conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = :1", {id}).toString();
    }
    bool temLinha(const QString& parte, ResultColor cor) const
    {
        for (const auto& l : escritas)
            if (l.text.contains(parte) && l.color == cor)
                return true;
        return false;
    }
    QString todas() const
    {
        QStringList r;
        for (const auto& l : escritas)
            r << l.text;
        return r.join(QStringLiteral(" / "));
    }
    // The mapping window as the user fills it: today's entry date, the category, "&Importar".
    void importaNaJanela(int categoria)
    {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [categoria](platform::ui::Form& f) {
            auto& w = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(f);
            w.DefineDataEntrada(QDate::currentDate());
            w.DefineCategoria(QString::number(categoria));
            w.B_Grava()->click();
            return ModalResult::Ok;
        });
    }
    double notaDaChave(const QString& k)
    {
        return conn().scalar("SELECT MAX(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1", {k}).toDouble();
    }
    int conta(const char* sql, double nota) { return conn().scalar(QString::fromUtf8(sql), {nota}).toInt(); }

    std::vector<platform::ui::ResultPanel::Line> escritas;
    size_t visto = 0;
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    OperacoesImportacaoXML* ops = nullptr;
    // The global search dialog the shell makes at start-up.
    void pesquisaGlobal()
    {
        if (!F_PesquisaGlobal5) {
            m_pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
            F_PesquisaGlobal5 = m_pesquisa.get();
        }
    }
    std::unique_ptr<TF_PesquisaGlobal5> m_pesquisa;
};

} // namespace

TEST_F(CaminhoImportacao, NFeDaManifestacaoAteONotaFechadaNoEditor)
{
    // Manifestation and download of the pending document 7302.
    marca(102);
    tui::modal().when(QStringLiteral("F_Notas_Destinadas_Mde"), ModalResult::Ok);
    ops->b_mdeClick();
    marca(102);
    ops->b_downloadClick();
    ASSERT_TRUE(temLinha(QStringLiteral("XML exportado com sucesso!"), ResultColor::Green)) << todas().toStdString();

    marca(102);
    importaNaJanela(2);
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), ModalResult::Cancel);
    tui::dialogs().setAutoAnswerOk(true);
    ops->b_importa_notaClick();

    const double nota = notaDaChave(chave(102));
    ASSERT_GT(nota, 0) << todas().toStdString();
    EXPECT_TRUE(tui::dialogs().messages().contains(QStringLiteral("Documento 7302 - Dados Importados com sucesso.")))
        << tui::dialogs().messages().join(u'\n').toStdString();
    EXPECT_TRUE(tui::modal().shown().contains(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"))) << "the editor opens on the new invoice";
    const QString situacao = conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {nota}).toString();
    EXPECT_TRUE(situacao == QStringLiteral("F") || situacao == QStringLiteral("V") || situacao == QStringLiteral("D")) << situacao.toStdString();
    EXPECT_GT(conta("SELECT COUNT(*) FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1", nota), 0);
    // The document charges no IPI: its IPI rows credit none, whatever rate the rule gave the item.
    EXPECT_EQ(conn().scalar("SELECT NVL(SUM(imposto_creditado), 0) FROM korva_mat.tributacao_entrada"
                            " WHERE sequencial_nota_entrada = :1 AND codigo_tipo_imposto = 2", {nota}).toDouble(),
              conn().scalar("SELECT NVL(SUM(valor_ipi), 0) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {nota})
                  .toDouble());
    if (situacao != QStringLiteral("F"))
        EXPECT_GT(conta("SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1", nota), 0);
    // The unit cost leaves out the PIS and COFINS the company credits.
    auto& c = conn();
    auto st = c.prepare(QStringLiteral("SELECT valor_unitario, valor_mercadoria, valor_pis_nfe, valor_cofins_nfe, credita_pis,"
                                       " credita_cofins, quantidade_und FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"));
    st->bind(0, nota);
    st->execute();
    ASSERT_TRUE(st->next());
    const double pis = st->asInt64(4) == 1 ? st->asDouble(2) : 0, cofins = st->asInt64(5) == 1 ? st->asDouble(3) : 0;
    EXPECT_GT(pis + cofins, 0);
    EXPECT_LE(st->asDouble(0) * st->asDouble(6), st->asDouble(1) - pis - cofins + 0.02);
}

// The unseen import (korva-host --import-xml) of the same stored document runs the same road.
TEST_F(CaminhoImportacao, ImportacaoSemJanelaFechaComImpostosECustoSemCreditos)
{
    lista.reset();
    F_Nota_Entrada_Novo = nullptr;
    const QString texto = xml_import::TextoDoDocumento(chave(102));
    const auto r = xml_import::ImportaDocumento(texto, 1, 2);
    ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(r.situacao == QStringLiteral("F") || r.situacao == QStringLiteral("V") || r.situacao == QStringLiteral("D"))
        << r.situacao.toStdString();
    EXPECT_GT(conta("SELECT COUNT(*) FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1", r.sequencial), 0);
    if (r.situacao != QStringLiteral("F"))
        EXPECT_GT(conta("SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1", r.sequencial), 0);
    const double custo = conn().scalar("SELECT SUM(valor_unitario * quantidade_und) - SUM(valor_mercadoria - valor_pis_nfe * credita_pis"
                                       " - valor_cofins_nfe * credita_cofins) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1",
                                       {r.sequencial})
                             .toDouble();
    EXPECT_LE(std::abs(custo), 0.02) << "the unit cost leaves the credited PIS and COFINS out, and credits no IPI the"
                                        " document did not charge";
}

// A refusal of "Gerar Nota Entrada" stays in the result panel in red; the list is not searched
// again, so the user reads why nothing was generated.
TEST_F(CaminhoImportacao, RecusaDaGeracaoFicaNoPainel)
{
    const struct {
        int documento;
        const char* linha;
    } casos[] = {
        {103, "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: "},
        {107, "O documento armazenado não é um arquivo XML! Chave de Acesso: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        marca(c.documento);
        ops->b_importa_nota->click();
        const QString esperada = QString::fromUtf8(c.linha) + chave(c.documento);
        bool mostrada = false;
        for (const auto& l : lista->component<ui::ResultPanel>("redtResultado")->lines())
            mostrada = mostrada || (l.text == esperada && l.color == ResultColor::Red);
        EXPECT_TRUE(mostrada) << todas().toStdString();
        EXPECT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), c.documento));
        EXPECT_EQ(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger(), 1) << "the list was not searched again";
    }
}

// The cattle document 7301 (25 head, "CB") imports through the window; in its grid F3 on the
// material's unit lists the units registered for the material and the chosen one records
// the item with its conversion factor.
TEST_F(CaminhoImportacao, NFeDeGadoComAUnidadeEscolhidaNaGrade)
{
    pesquisaGlobal();
    marca(101);
    QStringList unidades;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](platform::ui::Form& f) {
        auto& w = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(f);
        w.DefineDataEntrada(QDate::currentDate());
        w.DefineCategoria(QStringLiteral("1"));
        w.RxMemoryData().first();
        EXPECT_EQ(w.RxMemoryData().fieldByName(QStringLiteral("UnidadeMedida")).asString(), QStringLiteral("CB"));
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                unidades << s.Query().field(0).asString();
            EXPECT_TRUE(s.Query().locate(QStringLiteral("Código"), QStringLiteral("CB")));
            return ModalResult::Ok;
        });
        platform::ui::Grid* g = w.component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"));
        g->setFocusedColumn(g->column(QStringLiteral("UnidadeMaterial")));
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QCoreApplication::sendEvent(g->view(), &f3);
        EXPECT_EQ(w.RxMemoryData().fieldByName(QStringLiteral("UnidadeMaterial")).asString(), QStringLiteral("CB"));
        EXPECT_DOUBLE_EQ(w.RxMemoryData().fieldByName(QStringLiteral("FatorConversao")).asFloat(), 540);
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), ModalResult::Cancel);
        w.B_Grava()->click();
        return ModalResult::Ok;
    });
    tui::dialogs().setAutoAnswerOk(true);
    ops->b_importa_nota->click();
    EXPECT_EQ(unidades, (QStringList{QStringLiteral("CB"), QStringLiteral("KG")}));
    EXPECT_TRUE(tui::dialogs().messages().contains(QStringLiteral("Documento 7301 - Dados Importados com sucesso.")))
        << tui::dialogs().messages().join(u'\n').toStdString() << tui::takeErrors().join(u'\n').toStdString();
    const double nota = notaDaChave(chave(101));
    ASSERT_GT(nota, 0);
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT SUM(quantidade_und) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {nota})
                         .toDouble(),
                     25 * 540.0);
}

// The Multi-CTe tab's CT-e 4.00 goes to the second mapping window, which saves it unseen:
// the invoice stays open, nothing is shown, nothing logged for the row.
TEST_F(CaminhoImportacao, MultiCTe400PelaSegundaJanelaSemMostrar)
{
    lista->component<ui::DateEdit>("cxDataInicialMultiCTE")->setDate(QDate::currentDate().addDays(-30));
    lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsMultiCte"));
    lista->btnLocalizaClick();
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 202));
    const QString chave = lista->Q_MultiCTE().fieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).asString();
    ops->btnImportarMultiCTEClick();
    EXPECT_EQ(conn().scalar("SELECT NVL(cte_log_erros, '') FROM korva_ven.item_multicte WHERE id_item_multicte = 202").toString(),
              QString());
    EXPECT_EQ(conn().scalar("SELECT situacao || '/' || especie FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1", {chave})
                  .toString(),
              QStringLiteral("A/CTe"));
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());
}

// The Multi-CTe demo's CT-e 3.00 (8201) and its complementary 8211 are imported through the third
// window and closed; the editor then opens on the new invoice, as after any import of the list.
TEST_F(CaminhoImportacao, MultiCTe300EComplementarDaDemonstracaoImportamEFecham)
{
    lista->component<ui::DateEdit>("cxDataInicialMultiCTE")->setDate(QDate::currentDate().addDays(-30));
    lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsMultiCte"));
    lista->btnLocalizaClick();
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 201));
    const QString chave = lista->Q_MultiCTE().fieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).asString();
    bool editor = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](ui::Form&) {
        editor = true;
        return ModalResult::Cancel;
    });
    ops->btnImportarMultiCTEClick();
    const QString log = conn().scalar("SELECT NVL(cte_log_erros, '') FROM korva_ven.item_multicte WHERE id_item_multicte = 201").toString();
    EXPECT_FALSE(log.contains(QStringLiteral("inconsistências"))) << log.toStdString();
    EXPECT_EQ(conn().scalar("SELECT situacao || '/' || especie || '/' || codigo_fornecedor FROM korva_mat.nota_entrada"
                            " WHERE chave_acesso_nfe = :1", {chave}).toString(),
              QStringLiteral("F/CTe/104"))
        << log.toStdString();
    EXPECT_TRUE(editor);
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(u'\n').toStdString();
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());

    // Its complementary CT-e 8211, under the complementary category.
    lista->btnLocalizaClick();
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 211));
    const QString complementar = lista->Q_MultiCTE().fieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).asString();
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), ModalResult::Cancel);
    ops->btnImportarMultiCTEClick();
    const QString logComplementar =
        conn().scalar("SELECT NVL(cte_log_erros, '') FROM korva_ven.multicte_complementar WHERE id_multicte_complementar = 211").toString();
    EXPECT_EQ(conn().scalar("SELECT situacao || '/' || codigo_fornecedor FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1",
                            {complementar}).toString(),
              QStringLiteral("F/104"))
        << logComplementar.toStdString();
}

// The demo CT-e 3.00 and 4.00 (8101, 8102) become freight invoices through "&Gerar Nota
// Entrada" and the third mapping window: the tax rules are looked up for the company's state
// (the MS to MS rule) and the carrier is taken.
TEST_F(CaminhoImportacao, CTeDaListaPelaTerceiraJanela)
{
    for (int id : {104, 105}) {
        SCOPED_TRACE(id);
        escritas.clear();
        marca(id);
        importaNaJanela(3);
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), ModalResult::Cancel);
        tui::dialogs().setAutoAnswerOk(true);
        ops->b_importa_notaClick();
        const double nota = notaDaChave(chave(id));
        EXPECT_GT(nota, 0) << todas().toStdString() << tui::dialogs().messages().join(u'\n').toStdString()
                           << tui::takeErrors().join(u'\n').toStdString();
        EXPECT_EQ(conn().scalar("SELECT especie || '/' || codigo_fornecedor FROM korva_mat.nota_entrada"
                                " WHERE sequencial_nota_entrada = :1", {nota}).toString(),
                  QStringLiteral("CTe/104"));
    }
}


// Each tab of the list keeps its own search: the second mapping window, opened over the
// "Importação XML" tab where the user looked for document 7303, puts the list on the invoices
// tab, which is searched with its own (empty) text, not 7303; back on the XML tab, 7303 is there.
TEST_F(CaminhoImportacao, CadaAbaDaListaGuardaSuaPesquisaAoSairDaJanela)
{
    lista->component<ui::ComboBox>("ComboCampo")->setCurrentText(QStringLiteral("Documento"));
    lista->component<ui::Edit>("Word_Search")->setText(QStringLiteral("7303"));
    lista->btnLocalizaClick();
    ASSERT_EQ(docs().recordCount(), 1);
    const QString k = docs().fieldByName(QStringLiteral("CHAVE")).asString();
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo w(lista.get());
    w.CodigoEmpresa = 1;
    w.UfEmpresa = QStringLiteral("MS");
    w.nEspecie = QStringLiteral("NFE");
    w.nChaveAcesso = k;
    w.CarregaXML(xml_import::TextoDoDocumento(k).toUtf8());
    w.ExecutaWS(QStringLiteral("NFE"));
    w.FormShow();
    w.DefineDataEntrada(QDate::currentDate());
    w.DefineCategoria(QStringLiteral("2"));
    // The user gives the PIS/COFINS the category does not map.
    for (w.RxMemoryData().first(); !w.RxMemoryData().eof(); w.RxMemoryData().next())
        if (w.RxMemoryData()[QStringLiteral("CofinsPara")].asString().isEmpty()) {
            w.RxMemoryData().edit();
            w.RxMemoryData()[QStringLiteral("CofinsPara")].setAsString(QStringLiteral("50"));
            w.RxMemoryData().post();
        }
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), ModalResult::Cancel);
    tui::dialogs().setAutoAnswerOk(true);
    w.B_GravaClick();
    ASSERT_GT(notaDaChave(k), 0) << tui::dialogs().messages().join(u'\n').toStdString();
    EXPECT_EQ(lista->AbaAtiva(), nota_entrada::Aba::NotasEntrada);
    EXPECT_EQ(lista->PesquisaAtual().texto, QString());
    lista->btnLocalizaClick();
    EXPECT_GT(lista->Q_Nota_Entrada().recordCount(), 1) << "the invoices are not searched for number 7303";
    lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsImportacaoXML"));
    EXPECT_EQ(lista->PesquisaAtual().campo, QStringLiteral("Documento"));
    EXPECT_EQ(lista->PesquisaAtual().texto, QStringLiteral("7303"));
}

// The "Multi CTe" tab imports the selected row, as its button's hint says; a row's error is
// read whole through the button its "Erro" cell shows on every row.
TEST_F(CaminhoImportacao, MultiCTeDizQueImportaALinhaEMostraOErroInteiro)
{
    auto* importa = lista->findChild<ui::Button*>(QStringLiteral("btnImportarMultiCTE"));
    ASSERT_NE(importa, nullptr);
    EXPECT_TRUE(importa->toolTip().contains(QStringLiteral("linha selecionada"))) << importa->toolTip().toStdString();
    lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsMultiCte"));
    lista->btnLocalizaClick();
    // The CT-e 8203 whose XML has not arrived: its error names the key, longer than the cell.
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 203));
    const QString chave = lista->Q_MultiCTE().fieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).asString();
    ops->btnImportarMultiCTEClick();
    const QString erro = QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + chave + QStringLiteral(" não encontrada!");
    EXPECT_EQ(conn().scalar("SELECT cte_log_erros FROM korva_ven.item_multicte WHERE id_item_multicte = 203").toString(), erro);
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 203));
    ui::Grid& g = lista->GradeAba(nota_entrada::Aba::MultiCte);
    ui::GridColumn* coluna = g.column(QStringLiteral("CTE_LOG_ERROS"));
    ASSERT_NE(coluna, nullptr);
    EXPECT_EQ(coluna->kind, ui::GridColumn::ButtonEdit);
    EXPECT_FALSE(coluna->showButton) << "the button shows on every row";
    g.setFocusedColumn(coluna);
    tui::dialogs().expect(platform::ui::MsgKind::Information, erro);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(g.view(), &f3);
    EXPECT_TRUE(tui::dialogs().messages().contains(erro)) << tui::dialogs().messages().join(u'\n').toStdString();
}

// Nothing is shown while a Multi-CTe row imports: what the invoice editor's close would say in
// a box (its item checks) is written into the row's log after the import's own line. Here the
// close refuses the carrier, made inactive after its CT-e arrived.
TEST_F(CaminhoImportacao, MultiCTeEscreveNoLogOQueOFechamentoDiria)
{
    conn().execute("UPDATE korva_mat.fornecedor SET situacao = 'I' WHERE codigo_fornecedor = 104");
    lista->component<ui::DateEdit>("cxDataInicialMultiCTE")->setDate(QDate::currentDate().addDays(-30));
    lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsMultiCte"));
    lista->btnLocalizaClick();
    ASSERT_TRUE(lista->Q_MultiCTE().locate(QStringLiteral("ID_ITEM_MULTICTE"), 201));
    ops->btnImportarMultiCTEClick();
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(u'\n').toStdString();
    const QString log = conn().scalar("SELECT NVL(cte_log_erros, '') FROM korva_ven.item_multicte WHERE id_item_multicte = 201").toString();
    EXPECT_TRUE(log.contains(QStringLiteral("Multi CTe importado com inconsistências"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("O valor de ICMS deve ser maior que zero"))) << log.toStdString();
    EXPECT_EQ(lista->component<ui::DateEdit>("cxDataInicialMultiCTE")->date(), QDate::currentDate().addDays(-30));
}
