// The report of today's XML import divergences of the company, the rule-not-found window of
// a mapped item and the average-cost refresh of an imported invoice's items.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"

#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "shell/C_DetailGrid2.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/DbControls.h"

#include <vector>

using namespace platform;
namespace rpt = platform::report;

// ---------------------------------------------------------------- divergence report

void NucleoDePara::B_NovoClick()
{
    // The query object is kept between clicks and is also the one the report's pipeline reads, so
    // the former result is closed before the new values are bound and the statement runs again.
    db::Query& q = Q_Divergencia();
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    // Bound as today at midnight, because the statement compares it with TRUNC(DATA_IMPORTACAO):
    // an import of 14:35 is cut to 00:00 and matches, while a bound value with a time of day would
    // match no row.
    q.paramByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(QDateTime(QDate::currentDate(), QTime()));
    q.open();
    // The preview is released whatever happens while it shows.
    auto preview = std::make_unique<TF_Preview>(this);
    preview->Execute(ppRDivergencia());
}

// Created on first use and then kept by the window. The click binds and opens this same object and
// the report's pipeline is built on it, so the report needs no data passed to it.
db::Query& NucleoDePara::Q_Divergencia()
{
    // The left joins keep a divergence whose return code has no description or whose company row
    // is absent; those columns just come empty. The order is by position: import date, then NFe
    // key.
    if (!m_qDivergencia)
        m_qDivergencia = std::make_unique<db::Query>(QStringLiteral(
            "SELECT D.DATA_IMPORTACAO, D.USUARIO_IMPORTACAO, D.CHAVE_NFE, D.CODIGO_EMPRESA, D.CODIGO_RETORNO_SEFAZ,"
            " S.DESCRICAO_SEFAZ, E.RAZAO_SOCIAL"
            " FROM KORVA_MAT.DIVERGENCIA_XML D"
            " LEFT JOIN KORVA_MAT.DIVERGENCIAS_SEFAZ S ON S.CODIGO_RETORNO_SEFAZ = D.CODIGO_RETORNO_SEFAZ"
            " LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = D.CODIGO_EMPRESA"
            " WHERE D.CODIGO_EMPRESA = :CODIGO_EMPRESA AND TRUNC(D.DATA_IMPORTACAO) = :DATA_IMPORTACAO"
            " ORDER BY 1, 3"));
    return *m_qDivergencia;
}

// Builds the layout on the first call and hands back the same report afterwards, so a later change
// of Geracao.usuarioAposData does not move the user column. The data still changes from print to
// print, since the pipeline reads the query as it was last opened.
rpt::Report& NucleoDePara::ppRDivergencia()
{
    if (m_ppRDivergencia)
        return *m_ppRDivergencia;
    // Held by the window because the report receives only a raw pointer to it; it has to live as
    // long as the report does.
    m_ppDBPDivergencia = std::make_unique<rpt::DatasetPipeline>(Q_Divergencia());
    m_ppRDivergencia = std::make_unique<rpt::Report>();
    rpt::Report& r = *m_ppRDivergencia;
    r.name = QStringLiteral("Divergências da Importação do XML");
    r.page = rpt::PageSetup::a4();
    // An A4 page is 210 mm wide, so two margins of 6.35 leave 197.3 mm; the lines and the row of
    // columns below are laid out to 197.
    r.page.setMargins(6.35);
    r.onEmpty = rpt::OnEmpty::PageWithBands;
    r.setPipeline(QStringLiteral("ppDBPDivergencia"), m_ppDBPDivergencia.get());
    r.data.pipeline = QStringLiteral("ppDBPDivergencia");

    rpt::Band& h = r.pageHeader;
    h.height = 32;
    // Added without a picture; the before-print handler finds the element by this name and fills
    // it, so the two names must stay the same.
    h.add(rpt::Element::picture(QStringLiteral("ppImage1"), {0, 0, 40, 16}, rpt::ImageFit::Stretch));
    rpt::Element& titulo = h.add(rpt::Element::label(
        QStringLiteral("ppLabel1"), QStringLiteral("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA"),
        {45, 2, 152, 6}));
    titulo.align = rpt::Align::Right;
    titulo.font.bold = true;
    h.add(rpt::Element::label(QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), {45, 10, 18, 5}));
    h.add(rpt::Element::dataText(QStringLiteral("ppDBTextEmpresa"), QStringLiteral("RAZAO_SOCIAL"), {64, 10, 133, 5}));
    h.add(rpt::Element::line(QStringLiteral("ppLine1"), {0, 20, 197, 0}));
    // The columns from the left, a millimetre apart: the importing user last, or right after
    // the date where the window's generation shows it there.
    struct Coluna {
        // Name of the heading element in the page header; texto is the name of its counterpart in
        // the detail band.
        const char* rotulo;
        // The only member with accented letters, hence read as UTF-8 below while the others are
        // read as Latin-1.
        const char* titulo;
        const char* texto;
        // Must match a column name of the Q_Divergencia statement.
        const char* campo;
        double largura;
        // Empty for the columns printed as they come; only the date sets one.
        const char* formato = "";
    };
    const Coluna usuario{"ppLabelUsuario", "Usuário", "ppDBText5", "USUARIO_IMPORTACAO", 25};
    std::vector<Coluna> colunas{{"ppLabelData", "Data Importação", "ppDBText1", "DATA_IMPORTACAO", 28, "dd/mm/yyyy"},
                                {"ppLabelCodigo", "Cód. Divergencia", "ppDBText2", "CODIGO_RETORNO_SEFAZ", 25},
                                {"ppLabelDescricao", "Descrição Divergencia", "ppDBText3", "DESCRICAO_SEFAZ", 55},
                                {"ppLabelChave", "Chave NFe", "ppDBText4", "CHAVE_NFE", 60}};
    // The insertion point is the second place or the end. The widths add up to 193 and the four
    // gaps to 4, so either order ends at 197; a new or wider column has to take its room from
    // another.
    colunas.insert(Geracao.usuarioAposData ? colunas.begin() + 1 : colunas.end(), usuario);
    rpt::Band& d = r.data.detail;
    d.height = 5;
    double esquerda = 0;
    for (const Coluna& c : colunas) {
        // Heading and value are placed in the same turn with the same left edge and width, which
        // keeps them aligned whatever the order of the columns. With the user last, the left edges
        // are 0, 29, 55, 111 and 172.
        h.add(rpt::Element::label(QString::fromLatin1(c.rotulo), QString::fromUtf8(c.titulo), {esquerda, 22, c.largura, 5}))
            .font.bold = true;
        d.add(rpt::Element::dataText(QString::fromLatin1(c.texto), QString::fromLatin1(c.campo), {esquerda, 0, c.largura, 4.5},
                                     QString::fromLatin1(c.formato)));
        esquerda += c.largura + 1;
    }
    h.add(rpt::Element::line(QStringLiteral("ppLine2"), {0, 28, 197, 0}));

    rpt::Band& f = r.pageFooter;
    f.height = 10;
    f.add(rpt::Element::line(QStringLiteral("ppLine3"), {0, 1, 197, 0}));
    // "Usuário:" and beside it ppLabel2, which every print fills with the user.
    f.add(rpt::Element::label(QStringLiteral("ppLabelUsuarioRodape"), QStringLiteral("Usuário:"), {0, 3, 14, 4}));
    f.add(rpt::Element::label(QStringLiteral("ppLabel2"), QString(), {15, 3, 46, 4}));
    f.add(rpt::Element::label(QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), {62, 3, 14, 4}));
    f.add(rpt::Element::systemValue(QStringLiteral("ppSystemVariable1"), rpt::SystemValue::PrintDateTime, {77, 3, 35, 4}));
    f.add(rpt::Element::systemValue(QStringLiteral("ppSystemVariable2"), rpt::SystemValue::PageNumberOfCount, {113, 3, 25, 4}));
    rpt::Element& sistema =
        f.add(rpt::Element::label(QStringLiteral("ppLabelSistema"), QStringLiteral("Sistemas Corporativos - KORVA"), {139, 3, 58, 4}));
    sistema.align = rpt::Align::Right;

    // Attached once, together with the layout; it fills in what is not known while building, the
    // logo and the current user.
    r.beforePrint = [this](rpt::Report&) { ppRDivergenciaBeforePrint(); };
    return r;
}

// Works on the report already built: the handler is attached at the end of the build, so the call
// below returns the kept object and does not build again.
void NucleoDePara::ppRDivergenciaBeforePrint()
{
    rpt::Report& r = ppRDivergencia();
    // The logo is read once in the window's life; a logo that cannot be read leaves the
    // image empty.
    if (rpt::Element* logo = r.findElement(QStringLiteral("ppImage1")); logo && logo->visible && m_ppImage1Tag == 0) {
        // Marked before the reading, so a logo that fails is not tried again at the next print.
        m_ppImage1Tag = 1;
        try {
            logo->image = LogotipoEmpresa();
        } catch (const std::exception&) {
            logo->image = QImage();
        }
    }
    // Unlike the logo, the user is written again at each print.
    if (rpt::Element* usuario = r.findElement(QStringLiteral("ppLabel2")))
        usuario->text = UsuarioAtual();
}

// ---------------------------------------------------------------- rule-not-found window

void NucleoDePara::mostraRegraNaoLocalizada(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS)
{
    // Only a window the user sees shows it; the unseen imports, and a window never shown,
    // report the message alone.
    if (Unseen() || !isVisible() || !Geracao.janelaRegraNaoLocalizada)
        return;
    // The data the lookups used, as the window reads them from an invoice and an item row.
    db::MemTable nota, item;
    // Defines the fields, opens the table and leaves it on a new row still being inserted; the
    // caller fills that row and must post it. Text fields get a size of 100, the other kinds none.
    const auto campos = [](db::MemTable& t, std::initializer_list<std::pair<const char*, db::FieldKind>> cs) {
        for (const auto& [nome, tipo] : cs)
            t.addFieldDef(QString::fromLatin1(nome), tipo, tipo == db::FieldKind::Text ? 100 : 0);
        t.open();
        t.append();
    };
    campos(nota, {{"DATA_ENTRADA", db::FieldKind::DateTime},
                  {"SEQUENCIAL_CATEGORIA_ENTRADA", db::FieldKind::Float},
                  {"NOME_CATEGORIA", db::FieldKind::Text},
                  {"UF_CLIENTE_FORNECEDOR", db::FieldKind::Text},
                  {"UF_EMPRESA", db::FieldKind::Text},
                  {"CODIGO_FORNECEDOR", db::FieldKind::Float},
                  {"RAZAO_SOCIAL_FORNECEDOR", db::FieldKind::Text},
                  {"NATUREZA_ESTABELECIMENTO", db::FieldKind::Float},
                  {"ENQUADRAMENTO", db::FieldKind::Float}});
    const double categoria = SeqCategoriaEntrada().toDouble();
    db::Query cat(QStringLiteral("SELECT NOME_CATEGORIA, NVL(DEVOLUCAO, 0) DEVOLUCAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                 " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"));
    cat.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(categoria);
    cat.open();
    // A category that is not found, or one with a null DEVOLUCAO, counts as no return.
    const bool devolucao = !cat.isEmpty() && cat.field(1).asInteger() == 1;
    nota[QStringLiteral("DATA_ENTRADA")].setAsDateTime(QDateTime(ctl->edt_Data->date(), QTime()));
    nota[QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")].setAsFloat(categoria);
    nota[QStringLiteral("NOME_CATEGORIA")].setAsString(cat.isEmpty() ? QString() : cat.field(0).asString());
    nota[QStringLiteral("UF_CLIENTE_FORNECEDOR")].setAsString(m_UF);
    nota[QStringLiteral("UF_EMPRESA")].setAsString(UfEmpresa);
    nota[QStringLiteral("CODIGO_FORNECEDOR")].setAsFloat(m_codFornec);
    nota[QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")].setAsString(m_NomeRemetente);
    nota[QStringLiteral("NATUREZA_ESTABELECIMENTO")].setAsFloat(m_NaturezaEstabelecimento);
    // For a return category the customer's classification is shown, otherwise the supplier's.
    nota[QStringLiteral("ENQUADRAMENTO")].setAsFloat(devolucao ? m_EnquadramentoCliente : m_EnquadramentoFornecedor);
    nota.post();

    campos(item, {{"CODIGO_MATERIAL", db::FieldKind::Text}, {"NOME_MATERIAL", db::FieldKind::Text},
                  {"CODIGO_NCM", db::FieldKind::Text}});
    // Taken from the row the mapping table stands on, so the caller must have it on the refused
    // item.
    const QString material = m_RxMemoryData[QStringLiteral("ProdutoPara")].asString();
    item[QStringLiteral("CODIGO_MATERIAL")].setAsString(material);
    // The left join keeps a material without a fiscal classification; its name is shown and the
    // NCM stays empty.
    db::Query m(QStringLiteral("SELECT M.NOME, F.CODIGO_NCM FROM KORVA_MAT.MATERIAL M"
                               " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL F ON F.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
                               " WHERE M.CODIGO_MATERIAL = :MATERIAL"));
    m.paramByName(QStringLiteral("MATERIAL")).setAsFloat(material.toDouble());
    m.open();
    // For an unknown material the window still shows the code, with name and NCM left blank.
    if (!m.isEmpty()) {
        item[QStringLiteral("NOME_MATERIAL")].setAsString(m.field(0).asString());
        item[QStringLiteral("CODIGO_NCM")].setAsString(m.field(1).asString());
    }
    item.post();

    // The window reads through these local sources and tables. They are declared before it, so
    // they are destroyed after it.
    db::DataSource dsNota, dsItem;
    dsNota.setDataset(&nota);
    dsItem.setDataset(&item);
    // Clears the global pointer on any way out, an exception from ChamaTela included. Being
    // declared before the window, it acts right after the window is destroyed, so no dangling
    // pointer is left behind.
    struct Libera {
        ~Libera() { F_MsgRegraNaoLocalizada = nullptr; }
    } libera;
    auto janela = std::make_unique<TF_MsgRegraNaoLocalizada>(this, &dsNota, &dsItem);
    F_MsgRegraNaoLocalizada = janela.get();
    janela->ChamaTela(FaltaICMS, FaltaIPI, FaltaPISCOFINS);
}

// ---------------------------------------------------------------- average cost

void NucleoDePara::atualizaDadosCustoMedioUnitario(double SQ_NotaEntrada)
{
    // Nothing is recalculated when the average cost is not in use.
    if (!m_geraCustoMedio)
        return;
    // This variant works through the invoice editor and its items; without either of them it
    // leaves the costs as they are. The variant by key below needs no editor.
    TF_Nota_Entrada_Detalhe_Novo* editor = editorNotas();
    ItensNotaEntrada* itens = editor ? ItensNotaEntrada::De(*editor) : nullptr;
    if (!itens)
        return;
    db::Query& q = itens->Q_Item_Entrada();
    q.close();
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(SQ_NotaEntrada);
    q.open();
    nota_entrada::DispensaBoletimOcorrencia(*editor);
    const MemoriaCadeiaComplementos cadeia;
    for (q.first(); !q.eof(); q.next()) {
        // Done before the row is calculated; without an import destination the editor keeps the
        // main table it has.
        if (DestinoNotaImportada* lista = nota_entrada::DestinoDaImportacao())
            nota_entrada::JanelaDoEditor(editor)->setMainTable(&lista->Q_Nota_Entrada());
        // Valor_Unitario takes no argument and its result is not used here: it acts on the items
        // object while the current row is in edit, and the post stores what it changed in that
        // row.
        q.edit();
        itens->Valor_Unitario();
        q.post();
    }
}

// Works in two passes: it first computes the costs from the rows read, then writes them by item
// key. It touches the database only, so rows already loaded in an editor do not show the new
// values until read again.
void NucleoDePara::atualizaCustoMedioPorChave(double SQ_NotaEntrada)
{
    if (!m_geraCustoMedio)
        return;
    // The invoice's own items, read by its key with the header's totals each row's cost
    // shares: every unit cost is the item's cost (its value, the taxes it does not credit,
    // its shares of the invoice's expenses and discount) over its stock quantity.
    db::Query itens(QStringLiteral(
        "SELECT i.*, ne.total_produtos total_produtos_nota, ne.descontos descontos_nota,"
        "       ne.despesas_acessorias despesas_acessorias_nota, ne.frete frete_nota"
        "  FROM korva_mat.item_entrada i"
        "  JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = i.sequencial_nota_entrada"
        " WHERE i.sequencial_nota_entrada = :sequencial_nota_entrada ORDER BY i.sequencial_item_entrada"));
    itens.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(SQ_NotaEntrada);
    itens.open();
    std::vector<std::pair<double, double>> custos;   // item, unit cost
    for (itens.first(); !itens.eof(); itens.next()) {
        // Computed from the row the query stands on, which is why the statement carries the
        // header's totals in every row.
        const CustoItem c = CustoItemNotaMedio(itens);
        // A cost of 150 over a stock quantity of 12 gives 12.5. With a quantity of zero or less
        // the whole cost is kept as the unit cost, which avoids a division by zero.
        custos.emplace_back(itens.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asFloat(),
                            c.quantidade > 0 ? c.custo / c.quantidade : c.custo);
    }
    // Reading ends before the first update, so the table is not changed under an open cursor.
    itens.close();
    // One statement serves the whole list; only its two values are bound anew for each item. An
    // invoice without items leaves the list empty and nothing is executed.
    db::Query grava(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = :valor WHERE sequencial_item_entrada = :item"));
    for (const auto& [item, custo] : custos) {
        grava.paramByName(QStringLiteral("valor")).setAsFloat(custo);
        grava.paramByName(QStringLiteral("item")).setAsFloat(item);
        grava.execSQL();
    }
}
