// The mapping windows' common furniture: memory tables, controls, their handlers and the
// window's life cycle.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"

#include "fiscal_documents/binding/Binding.h"

#include "incoming_invoice/ModosImportacao.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/text/Format.h"

#include <QBoxLayout>
#include <QGridLayout>

using namespace platform;
using db::FieldKind;

// Builds a maximized window that maps an incoming fiscal document's items, taxes, titles and cost
// split to the company's own codes. The constructor creates the memory tables, then the controls,
// then the handlers, and the grids reach the tables through the DS_ data sources. The caller hands
// over the XML bytes, dates and category and then shows the window modally; FormShow starts the
// loading of the document. Helpers find the sender in the database, turn the billing group into
// payable titles and list the referenced documents. The sender's code and name found by
// localizaEmitente are shared state: the titles copy them, so the sender has to be found first.
QString& EspecieDocumento()
{
    // One string serves the whole process: it is created empty on the first call, and the
    // reference lets callers assign it. Whatever one window stores is therefore seen by the next
    // one until it is overwritten.
    static QString especie;
    return especie;
}

NucleoDePara::NucleoDePara(QWidget* owner, const QString& nome)
    : TF_DetailGrid5(owner, nome), ctl(std::make_unique<Controles>())
{
    setWindowState(Qt::WindowMaximized);
    // The order matters. The grids take data sources that are given their tables here, and
    // montaGradeItens sets display formats on table fields; the handlers then hang on controls,
    // which have to exist by that time.
    criaTabelas();
    criaControles();
    ligaEventos();
    ligaEventosMapeamento();
}

// Destroying the unique_ptr to Controles needs the complete type, and the header that defines it
// is included here. Keep the destructor's definition in a place where that type is known.
NucleoDePara::~NucleoDePara() = default;

// Defines the fields of each memory table and opens them all at the end. Field names are the
// contract with the rest of the window: grids, loaders and handlers look fields up by these texts,
// so a renamed field has to be renamed in the column lists and the loaders too.
void NucleoDePara::criaTabelas()
{
    // Text fields without a size hold 20 characters.
    auto texto = [](db::MemTable& t, const char* nome, int tamanho = 0) {
        t.addFieldDef(QString::fromLatin1(nome), FieldKind::Text, tamanho);
    };
    auto real = [](db::MemTable& t, const char* nome) { t.addFieldDef(QString::fromLatin1(nome), FieldKind::Float); };
    auto inteiro = [](db::MemTable& t, const char* nome) {
        t.addFieldDef(QString::fromLatin1(nome), FieldKind::Integer);
    };

    // The items, and the save's working copy (no AgruparMaterial and NotaRemessa there, and
    // the material's description of 40 characters).
    for (db::MemTable* t : {&m_RxMemoryData, &m_RxMemoryDataAux}) {
        // Both tables come from the same loop, so a field added here reaches the items and the
        // working copy together. A field meant for the items alone needs the aux test, and code
        // that copies rows between the two must then leave that field out.
        const bool aux = t == &m_RxMemoryDataAux;
        texto(*t, "ProdutoDe");
        texto(*t, "ProdutoPara");
        texto(*t, "ProdutoDescricao", 40);
        real(*t, "ProdutoQtde");
        real(*t, "ProdutoUnitario");
        real(*t, "ProdutoValor");
        texto(*t, "CfopDe");
        if (!aux)
            texto(*t, "AgruparMaterial");
        texto(*t, "CfopPara");
        texto(*t, "IcmsDe");
        texto(*t, "IcmsPara");
        texto(*t, "IpiDe");
        texto(*t, "IpiPara");
        texto(*t, "CofinsDe");
        texto(*t, "CofinsPara");
        // PIS keeps its own situation code beside COFINS's.
        texto(*t, "PisDe");
        texto(*t, "PisPara");
        for (const char* n : {"AliquotaIPI", "AliquotaIcms", "ReducaoIcms", "AliquotaPis", "AliquotaCofins",
                              "BaseCalculoIcms", "BaseCalculoIcmsST", "AliquotaIcmsST", "ValorIcmsST", "BaseCalculoIPI",
                              "ValorIPI", "BaseCalculoPIS", "BaseCalculoCofins", "ValorPIS", "ValorCofins", "DescontoItem",
                              "ValorFrete", "DespesasAcessorias", "ValorIcms"})
            real(*t, n);
        texto(*t, "UnidadeMedida");
        // The target description holds 60 characters among the items and 40 in the working copy,
        // so a text of 50 characters fits the first and not the second.
        texto(*t, "DescricaoProdutoPara", aux ? 40 : 60);
        texto(*t, "UnidadeMaterial");
        real(*t, "FatorConversao");
        real(*t, "QuantidadeConvertida");
        real(*t, "CodigoAlmoxarifado");
        inteiro(*t, "AplicacaoDireta");
        inteiro(*t, "id_item");
        real(*t, "ProdutoValorLiquido");
        real(*t, "QuantidadeCompra");
        texto(*t, "UnidadeEstoque");
        if (!aux)
            inteiro(*t, "NotaRemessa");
        inteiro(*t, "SequencialNotaSaida");
        inteiro(*t, "QtdeCxPc");
        inteiro(*t, "PctReducaoAliq");
        // FORMATO_ICMS_ST_RETIDO holds the key of a row of m_Q_FormatoST, not a text. It is a
        // float like that table's ID, because the grid's lookup column matches one against the
        // other.
        for (const char* n : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS",
                              "FORMATO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                              "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
            real(*t, n);
    }

    real(m_RxMTitulos, "Fornecedor");
    texto(m_RxMTitulos, "RazaoSocial", 100);
    texto(m_RxMTitulos, "NumeroDuplicata", 7);
    real(m_RxMTitulos, "Valor");
    inteiro(m_RxMTitulos, "Sequencial");
    // The due date is a real date field, unlike DataEmissao of the referenced documents, which is
    // text. The title grid edits it in a date column, and the loader has to deliver a valid date
    // rather than the document's text.
    m_RxMTitulos.addFieldDef(QStringLiteral("DataVencimento"), FieldKind::Date);
    inteiro(m_RxMTitulos, "Aprovado");

    real(m_RxMemoryDocRelacionados, "Nota");
    // The issue date is kept as text because both of its sources deliver text: the document's own
    // date passed through dataDoDocumento, and a TO_CHAR in the database query.
    texto(m_RxMemoryDocRelacionados, "DataEmissao", 100);
    texto(m_RxMemoryDocRelacionados, "especie", 7);
    texto(m_RxMemoryDocRelacionados, "serie", 19);
    // 44 characters is the exact length of an NF-e access key.
    texto(m_RxMemoryDocRelacionados, "chaveacesso", 44);
    texto(m_RxMemoryDocRelacionados, "Mod");
    texto(m_RxMemoryDocRelacionados, "Valor");

    // The cost split and its auxiliary table have identical fields, so a row can be copied from
    // one to the other field by field. ProdutoPara and id_item repeat fields of the item table,
    // which lets a cost row be matched to its item.
    for (db::MemTable* t : {&m_RxMDistribuicaoCusto, &m_RxMDistribuicaoCustoAux}) {
        real(*t, "CodigoContaContabil");
        texto(*t, "CodigoEmpenho", 30);   // a purchase order's commitment, where the split keeps it as it is
        texto(*t, "ContaContabil", 100);
        texto(*t, "CodigoObjetoCusto", 7);
        texto(*t, "ObjetoCusto", 19);
        real(*t, "Valor");
        texto(*t, "ProdutoPara");
        real(*t, "CodigoAlmoxarifado");
        inteiro(*t, "id_item");
    }

    texto(m_RxMemoryOrdemCompra, "NUMERO_ORDEM_COMPRA", 15);

    m_Q_FormatoST.addFieldDef(QStringLiteral("ID"), FieldKind::Float);
    texto(m_Q_FormatoST, "DESCRICAO", 60);
    inteiro(m_Q_FormatoST, "ORDEM");

    // Opened at once: the fields (and the handlers hung on them) live from here on.
    for (db::MemTable* t : {&m_RxMemoryData, &m_RxMemoryDataAux, &m_RxMTitulos, &m_RxMemoryDocRelacionados, &m_RxMDistribuicaoCusto,
                            &m_RxMDistribuicaoCustoAux, &m_RxMemoryOrdemCompra, &m_Q_FormatoST})
        t->open();
    // The grids are bound to these data sources and not to the tables themselves.
    // m_RxMemoryDataAux, m_RxMDistribuicaoCustoAux and m_RxMemoryOrdemCompra get none here, as no
    // grid built below shows them.
    DS_RxMemoryData.setDataset(&m_RxMemoryData);
    DS_RxMTitulos.setDataset(&m_RxMTitulos);
    DS_RxMemoryDocRelacionados.setDataset(&m_RxMemoryDocRelacionados);
    DS_RxMDistribuicaoCusto.setDataset(&m_RxMDistribuicaoCusto);
    DS_FormatoST.setDataset(&m_Q_FormatoST);
}

// Builds the window from top to bottom. The order of the addWidget calls on the client layout is
// the order on the screen: document data, item tabs, the lower panel with titles, cost split and
// referenced documents, and last the waiting message.
void NucleoDePara::criaControles()
{
    QWidget* c = Cliente();
    // The cast is not checked at run time: it relies on the base window giving its client area a
    // QBoxLayout. Another kind of layout there would make every use of raiz below undefined
    // behaviour.
    auto* raiz = static_cast<QBoxLayout*>(c->layout());
    criaPainelDados(c, raiz);
    criaAbasItens(c, raiz);

    using namespace platform::ui;
    // This panel has to exist before the three grid builders run, since each of them creates its
    // group box as a child of ctl->pnlVencimentos and adds it to the horizontal layout, from left
    // to right.
    ctl->pnlVencimentos = new Panel(c, QStringLiteral("pnlVencimentos"));
    auto* inferior = new QHBoxLayout(ctl->pnlVencimentos);
    raiz->addWidget(ctl->pnlVencimentos);
    criaGradeTitulos(inferior);
    criaGradeDistribuicao(inferior);
    criaGradeReferenciados(inferior);

    ctl->pnlGerandoNota = new Panel(c, QStringLiteral("pnlGerandoNota"));
    auto* lg = new QVBoxLayout(ctl->pnlGerandoNota);
    lg->addWidget(new Label(ctl->pnlGerandoNota, QString(), QStringLiteral("Aguarde, criando nota!")));
    ctl->pnlGerandoNota->setVisible(false);
    raiz->addWidget(ctl->pnlGerandoNota);

    // The base window's save and new buttons are kept and given other captions; ligaEventos then
    // replaces what they do. The report button starts hidden although its handler is connected, so
    // making it visible is enough to put it to use.
    B_Grava()->setText(QStringLiteral("&Importar"));
    B_Novo()->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo()->setVisible(false);
    Novo1()->setVisible(false);
}

// The document's number, sender and value, the purchase orders, the entry date and
// category, the issue date and the DANFE button.
void NucleoDePara::criaPainelDados(QWidget* c, QBoxLayout* raiz)
{
    using namespace platform::ui;
    ctl->Panel_Dados = new Panel(c, QStringLiteral("Panel_Dados"));
    auto* g = new QGridLayout(ctl->Panel_Dados);
    raiz->addWidget(ctl->Panel_Dados);
    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Nota Entrada")), 0, 0);
    ctl->L_Documento = new Label(ctl->Panel_Dados, QStringLiteral("L_Documento"));
    g->addWidget(ctl->L_Documento, 0, 1);
    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Remetente")), 0, 2);
    ctl->L_Remetente = new Label(ctl->Panel_Dados, QStringLiteral("L_Remetente"));
    g->addWidget(ctl->L_Remetente, 0, 3);
    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Valor")), 0, 4);
    ctl->L_Valor = new Label(ctl->Panel_Dados, QStringLiteral("L_Valor"));
    g->addWidget(ctl->L_Valor, 0, 5);

    ctl->Label2 = new Label(ctl->Panel_Dados, QStringLiteral("Label2"), QStringLiteral("Ordem Compra"));
    g->addWidget(ctl->Label2, 1, 0);
    ctl->Memo_OrdemCompra = new Memo(ctl->Panel_Dados, QStringLiteral("Memo_OrdemCompra"));
    ctl->Memo_OrdemCompra->setEnabled(false);   // only the buttons change it
    ctl->Memo_OrdemCompra->setMaximumHeight(60);
    g->addWidget(ctl->Memo_OrdemCompra, 1, 1);
    ctl->B_OrdemCompra = new SpeedButton(ctl->Panel_Dados, QStringLiteral("B_OrdemCompra"), QStringLiteral("..."));
    g->addWidget(ctl->B_OrdemCompra, 1, 2);
    ctl->B_LimpaOC = new SpeedButton(ctl->Panel_Dados, QStringLiteral("B_LimpaOC"), QStringLiteral("X"));
    ctl->B_LimpaOC->setToolTip(QStringLiteral("Limpar"));
    g->addWidget(ctl->B_LimpaOC, 1, 3);

    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Data Entrada")), 2, 0);
    ctl->edt_Data = new DateEdit(ctl->Panel_Dados, QStringLiteral("edt_Data"));
    g->addWidget(ctl->edt_Data, 2, 1);
    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Categoria de Entrada")), 2, 2);
    ctl->edt_CategoriaEntrada = new TNumEdit(ctl->Panel_Dados, QStringLiteral("edt_CategoriaEntrada"));
    // The category is a whole number, but it is displayed with a thousands separator. Code that
    // reads the edit's text has to take the dots out before converting it, as
    // AtualizaDicaPreenchimento does.
    ctl->edt_CategoriaEntrada->setDecimals(0);
    ctl->edt_CategoriaEntrada->setShowSeparator(true);
    g->addWidget(ctl->edt_CategoriaEntrada, 2, 3);
    ctl->b_Pesquisa = new SpeedButton(ctl->Panel_Dados, QStringLiteral("b_Pesquisa"), QStringLiteral("..."));
    g->addWidget(ctl->b_Pesquisa, 2, 4);
    ctl->lblCategoria = new Label(ctl->Panel_Dados, QStringLiteral("lblCategoria"));
    g->addWidget(ctl->lblCategoria, 2, 5);
    g->addWidget(new Label(ctl->Panel_Dados, QString(), QStringLiteral("Data Emissão")), 3, 0);
    ctl->edt_DataEmi = new DateEdit(ctl->Panel_Dados, QStringLiteral("edt_DataEmi"));
    g->addWidget(ctl->edt_DataEmi, 3, 1);
    g->addWidget(new Label(ctl->Panel_Dados, QStringLiteral("lbAgruparQtde"),
                           QStringLiteral("*Agrupar Qtde: Não somar a quantidade ao fazer a importação")),
                 3, 2, 1, 2);
    ctl->lbPreenchimento = new Label(ctl->Panel_Dados, QStringLiteral("lbPreenchimento"),
                                QStringLiteral("* Preencher a Data de Entrada e Categoria para os ítens serem exibidos"));
    // The hint starts hidden; AtualizaDicaPreenchimento decides from the date and the category
    // whether it shows.
    ctl->lbPreenchimento->setVisible(false);
    g->addWidget(ctl->lbPreenchimento, 4, 0, 1, 4);
    ctl->btnPreview = new SpeedButton(ctl->Panel_Dados, QStringLiteral("btnPreview"), QStringLiteral("&DANFE"));
    g->addWidget(ctl->btnPreview, 4, 5);
}

void NucleoDePara::criaAbasItens(QWidget* c, QBoxLayout* raiz)
{
    using namespace platform::ui;
    // The document's items and, beside them, the items of the purchase orders listed.
    ctl->pgcItens = new PageControl(c, QStringLiteral("pgcItens"));
    ctl->tabItensNota = ctl->pgcItens->addPage(QStringLiteral("tabItensNota"), QStringLiteral("Itens Nota"));
    ctl->tabItensCompra = ctl->pgcItens->addPage(QStringLiteral("tabItensCompra"), QStringLiteral("Itens Compra"));
    auto* ln = new QVBoxLayout(ctl->tabItensNota);
    ln->setContentsMargins(0, 0, 0, 0);
    ctl->cxGrid1DBBandedTableView1 = new Grid(ctl->tabItensNota, QStringLiteral("cxGrid1DBBandedTableView1"));
    // The source is attached before montaGradeItens adds the columns, and that method also reads
    // ctl->cxGrid1DBBandedTableView1, so the grid has to be created and stored in ctl first.
    ctl->cxGrid1DBBandedTableView1->setDataSource(&DS_RxMemoryData);
    montaGradeItens();
    ln->addWidget(ctl->cxGrid1DBBandedTableView1);
    auto* lc = new QVBoxLayout(ctl->tabItensCompra);
    lc->setContentsMargins(0, 0, 0, 0);
    ctl->grdItensCompra = new Grid(ctl->tabItensCompra, QStringLiteral("grdItensCompra"));
    // Only the link is made here; the query is not opened, so the purchase tab has no rows until
    // other code runs it. The grid follows the query through DS_ItensCompra and needs no further
    // call when that happens.
    DS_ItensCompra.setDataset(&m_qryItensCompra);
    ctl->grdItensCompra->setDataSource(&DS_ItensCompra);
    // Field names are plain ASCII and are read as Latin-1, while the titles carry accents and have
    // to be read as UTF-8. Reading a title such as \"Código Material\" as Latin-1 would garble the
    // accented letter.
    for (const auto& [campo, titulo, formato] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"ORDEM_COMPRA", "Ordem Compra", ""}, {"CODIGO_MATERIAL", "Código Material", ""},
             {"DESCRICAO_MATERIAL", "Descrição", ""}, {"QUANTIDADE", "Qtde Compra", ",0.00"},
             {"CODIGO_UNIDADE_MEDIDA", "Unidade", ""}, {"VALOR_UNITARIO", "Valor Unitário", "###,###,##0.00"},
             {"VALOR_TOTAL", "Valor Total", "###,###,##0.00"}}) {
        GridColumn* col = ctl->grdItensCompra->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        col->readOnly = true;
        col->displayFormat = QString::fromLatin1(formato);
    }
    // The column properties are plain members assigned directly, so the grid is told once, after
    // the last of them is set. A column changed after this point needs the call again.
    ctl->grdItensCompra->columnsChanged();
    lc->addWidget(ctl->grdItensCompra);
    ctl->pgcItens->setActivePage(ctl->tabItensNota);
    // The stretch factor of 1 gives the spare height of the window to the item tabs; the panels
    // above and below are added without one.
    raiz->addWidget(ctl->pgcItens, 1);
    ctl->btnVisualizaRegrasImpostos = new SpeedButton(c, QStringLiteral("btnVisualizaRegrasImpostos"), QStringLiteral("..."));
    ctl->btnVisualizaRegrasImpostos->setToolTip(QStringLiteral("Visualizar Regras de Impostos"));
    ctl->btnVisualizaRegrasImpostos->setVisible(false);
    raiz->addWidget(ctl->btnVisualizaRegrasImpostos);
}

// The payable titles of a CT-e with their buttons.
void NucleoDePara::criaGradeTitulos(QHBoxLayout* inferior)
{
    using namespace platform::ui;
    ctl->grpTituloPagar = new GroupBox(ctl->pnlVencimentos, QStringLiteral("grpTituloPagar"), QStringLiteral("Títulos a Pagar"));
    auto* lt = new QVBoxLayout(ctl->grpTituloPagar);
    // The object name differs from the member's name: a search by object name finds this grid as
    // cxGrid2DBTableView1, not as cxGridTitulos.
    ctl->cxGridTitulos = new Grid(ctl->grpTituloPagar, QStringLiteral("cxGrid2DBTableView1"));
    ctl->cxGridTitulos->setDataSource(&DS_RxMTitulos);
    {
        auto* f = ctl->cxGridTitulos->addColumn(QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"), GridColumn::ButtonEdit);
        f->width = 70;
        ctl->cxGridTitulos->addColumn(QStringLiteral("RazaoSocial"), QStringLiteral("Razão Social"))->readOnly = true;
        auto* v = ctl->cxGridTitulos->addColumn(QStringLiteral("DataVencimento"), QStringLiteral("Data Vencimento"), GridColumn::Date);
        v->displayFormat = QStringLiteral("dd/mm/yyyy");
        auto* valor = ctl->cxGridTitulos->addColumn(QStringLiteral("Valor"), QStringLiteral("Valor"));
        valor->displayFormat = QStringLiteral("###,###,###,##0.00");
        valor->footer = {GridSummary::Sum, QStringLiteral("###,###,###,##0.00")};
        // The column exists but stays hidden, so the grid still offers the approval mark of a
        // title to code that looks it up by column. Titles loaded from the document start with 0
        // in it.
        ctl->cxGridTitulos->addColumn(QStringLiteral("Aprovado"), QStringLiteral("Aprovado"))->visible = false;
        ctl->cxGridTitulos->setFooterVisible(true);
        ctl->cxGridTitulos->columnsChanged();
    }
    lt->addWidget(ctl->cxGridTitulos);
    ctl->pTituloPagar = new Panel(ctl->grpTituloPagar, QStringLiteral("pTituloPagar"));
    auto* lb = new QHBoxLayout(ctl->pTituloPagar);
    ctl->sbInserirTitulo = new SpeedButton(ctl->pTituloPagar, QStringLiteral("sbInserirTitulo"), QStringLiteral("Inclui Titulo"));
    ctl->sbExcluirTitulo = new SpeedButton(ctl->pTituloPagar, QStringLiteral("sbExcluirTitulo"), QStringLiteral("Exclui Titulo"));
    lb->addWidget(ctl->sbInserirTitulo);
    lb->addWidget(ctl->sbExcluirTitulo);
    lt->addWidget(ctl->pTituloPagar);
    inferior->addWidget(ctl->grpTituloPagar);
}

// The cost distribution of the direct-application items, hidden until an item needs it.
void NucleoDePara::criaGradeDistribuicao(QHBoxLayout* inferior)
{
    using namespace platform::ui;
    ctl->GBDistribuicao = new GroupBox(ctl->pnlVencimentos, QStringLiteral("GBDistribuicao"), QStringLiteral("Distribuição Financeira"));
    auto* ld = new QVBoxLayout(ctl->GBDistribuicao);
    ctl->cxGridDistribuicao = new Grid(ctl->GBDistribuicao, QStringLiteral("cxGridDistribuicao"));
    ctl->cxGridDistribuicao->setDataSource(&DS_RxMDistribuicaoCusto);
    {
        // Two columns bear the title \"Código\", one for the ledger account and one for the cost
        // object. Code has to tell them apart by field name, never by title. Each code is typed or
        // picked, and the description beside it is read only.
        ctl->cxGridDistribuicao->addColumn(QStringLiteral("CodigoContaContabil"), QStringLiteral("Código"), GridColumn::ButtonEdit);
        ctl->cxGridDistribuicao->addColumn(QStringLiteral("ContaContabil"), QStringLiteral("Conta Contábil"))->readOnly = true;
        ctl->cxGridDistribuicao->addColumn(QStringLiteral("CodigoObjetoCusto"), QStringLiteral("Código"), GridColumn::ButtonEdit);
        ctl->cxGridDistribuicao->addColumn(QStringLiteral("ObjetoCusto"), QStringLiteral("Objeto Custo"))->readOnly = true;
        auto* valor = ctl->cxGridDistribuicao->addColumn(QStringLiteral("Valor"), QStringLiteral("Valor"));
        valor->displayFormat = QStringLiteral(",0.00");
        valor->footer = {GridSummary::Sum, QStringLiteral(",0.00")};
        ctl->cxGridDistribuicao->setFooterVisible(true);
        ctl->cxGridDistribuicao->columnsChanged();
    }
    ld->addWidget(ctl->cxGridDistribuicao);
    auto* bd = new QHBoxLayout;
    ctl->BIncluirDistribuicao = new SpeedButton(ctl->GBDistribuicao, QStringLiteral("BIncluirDistribuicao"),
                                           QStringLiteral("Inclui Distribuição Financeira"));
    ctl->BExcluirDistribuicao = new SpeedButton(ctl->GBDistribuicao, QStringLiteral("BExcluirDistribuicao"),
                                           QStringLiteral("Exclui Distribuição Financeira"));
    bd->addWidget(ctl->BIncluirDistribuicao);
    bd->addWidget(ctl->BExcluirDistribuicao);
    ld->addLayout(bd);
    ctl->GBDistribuicao->setVisible(false);
    inferior->addWidget(ctl->GBDistribuicao);
}

// The documents a CT-e refers to, read only.
void NucleoDePara::criaGradeReferenciados(QHBoxLayout* inferior)
{
    using namespace platform::ui;
    ctl->grpDocReferenciados = new GroupBox(ctl->pnlVencimentos, QStringLiteral("grpDocReferenciados"),
                                       QStringLiteral("Documentos Referenciados"));
    auto* lr = new QVBoxLayout(ctl->grpDocReferenciados);
    ctl->cxGridDocReferenciados = new Grid(ctl->grpDocReferenciados, QStringLiteral("cxGridDocReferenciados"));
    ctl->cxGridDocReferenciados->setDataSource(&DS_RxMemoryDocRelacionados);
    // The table also has a Valor field, filled for paper invoices, that gets no column here: the
    // amount is carried in the row without being shown.
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Mod", "Modelo"}, {"Nota", "Nota"}, {"DataEmissao", "Data Emissão"}, {"especie", "Espécie"},
             {"serie", "Série"}, {"chaveacesso", "Chave Acesso"}})
        ctl->cxGridDocReferenciados->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo))->readOnly = true;
    ctl->cxGridDocReferenciados->columnsChanged();
    setReadOnly(ctl->cxGridDocReferenciados, true);
    lr->addWidget(ctl->cxGridDocReferenciados);
    inferior->addWidget(ctl->grpDocReferenciados);
}

// Builds the item grid from one list of columns, then adjusts the few that need more than the list
// can say: the check box values, the lookup, the hidden columns and the footer. A new column needs
// a line in the list and a field of the same name in criaTabelas.
void NucleoDePara::montaGradeItens()
{
    using namespace platform::ui;
    Grid* g = ctl->cxGrid1DBBandedTableView1;
    struct Coluna {
        const char* banda;
        const char* titulo;
        const char* campo;
        GridColumn::Kind tipo;
        bool somenteLeitura;
    };
    // The order of the lines is the order of the columns on the screen, and a band's place follows
    // from the first line that names it. The last value marks a column read only: what the
    // document itself states is mostly locked, while the mapped values are open to editing.
    static const Coluna colunas[] = {
        {"Itens", "Código", "ProdutoDe", GridColumn::Text, true},
        {"Itens", "Descrição", "ProdutoDescricao", GridColumn::Memo, true},
        {"Itens", "Qtde", "ProdutoQtde", GridColumn::Text, true},
        {"Itens", "Und", "UnidadeMedida", GridColumn::Text, false},
        {"Itens", "Unitário", "ProdutoUnitario", GridColumn::Text, true},
        {"Itens", "Valor Bruto", "ProdutoValor", GridColumn::Text, true},
        {"Itens", "Valor Líquido", "ProdutoValorLiquido", GridColumn::Text, true},
        {"Material", "Código", "ProdutoPara", GridColumn::ButtonEdit, false},
        {"Material", "Descrição", "DescricaoProdutoPara", GridColumn::Text, true},
        {"Material", "Nota Remessa", "NotaRemessa", GridColumn::ButtonEdit, false},
        {"Material", "Und", "UnidadeMaterial", GridColumn::ButtonEdit, false},
        {"Material", "Qtde Cx/Pç", "QtdeCxPc", GridColumn::Text, false},
        {"Material", "Qtde Compra", "QuantidadeCompra", GridColumn::Text, true},
        {"Material", "Fator", "FatorConversao", GridColumn::Text, false},
        {"Material", "Und Estoque", "UnidadeEstoque", GridColumn::Text, true},
        {"Material", "Qtde Estoque", "QuantidadeConvertida", GridColumn::Text, true},
        {"Material", "Ap.D", "AplicacaoDireta", GridColumn::Text, true},
        {"Material", "Almox", "CodigoAlmoxarifado", GridColumn::ButtonEdit, false},
        {"Material", "Agrupar Qtde*", "AgruparMaterial", GridColumn::CheckBox, false},
        {"CFOP", "DE", "CfopDe", GridColumn::Text, true},
        {"CFOP", "PARA", "CfopPara", GridColumn::ButtonEdit, false},
        {"ICMS", "DE", "IcmsDe", GridColumn::Text, true},
        {"ICMS", "PARA", "IcmsPara", GridColumn::ButtonEdit, false},
        {"ICMS", "Alíq.", "AliquotaIcms", GridColumn::Text, false},
        {"ICMS", "% Redução", "ReducaoIcms", GridColumn::Text, false},
        {"ICMS ST", "Formato", "FORMATO_ICMS_ST_RETIDO", GridColumn::Lookup, false},
        {"ICMS ST", "Base Cálculo", "BASE_CALCULO_ICMS_ST_RETIDO", GridColumn::Text, false},
        {"ICMS ST", "Alíq.", "ALIQUOTA_ICMS_ST_RETIDO", GridColumn::Text, false},
        {"ICMS ST", "Alíq Red.", "ALIQUOTA_RED_ICMS_ST_RETIDO", GridColumn::Text, false},
        {"ICMS ST", "Valor", "VALOR_ICMS_ST_RETIDO", GridColumn::Text, false},
        {"IPI", "DE", "IpiDe", GridColumn::Text, true},
        {"IPI", "PARA", "IpiPara", GridColumn::ButtonEdit, false},
        {"IPI", "Alíq.", "AliquotaIPI", GridColumn::Text, false},
        {"PIS/COFINS", "DE", "CofinsDe", GridColumn::Text, true},
        {"PIS/COFINS", "PARA", "CofinsPara", GridColumn::ButtonEdit, false},
        {"PIS/COFINS", "DE PIS", "PisDe", GridColumn::Text, true},
        {"PIS/COFINS", "PARA PIS", "PisPara", GridColumn::ButtonEdit, false},
        {"PIS/COFINS", "Alíq.PIS", "AliquotaPis", GridColumn::Text, false},
        {"PIS/COFINS", "Alíq.COF", "AliquotaCofins", GridColumn::Text, false},
    };
    QHash<QString, int> bandas;
    for (const Coluna& k : colunas) {
        const QString banda = QString::fromUtf8(k.banda);
        // A band is created when its name first turns up, and its index is kept for the lines that
        // follow. The first \"Itens\" line adds the band and the other six reuse its index;
        // \"ICMS\" and \"ICMS ST\" are different texts and so become two bands.
        if (!bandas.contains(banda))
            bandas.insert(banda, g->addBand(banda));
        GridColumn* c = g->addColumn(QString::fromLatin1(k.campo), QString::fromUtf8(k.titulo), k.tipo);
        c->readOnly = k.somenteLeitura;
        g->moveColumnToBand(c, bandas.value(banda));
    }
    // AgruparMaterial is a text field, so the check box has to store the texts \"1\" and \"0\".
    // Code that tests the mark should compare with these texts.
    g->column(QStringLiteral("AgruparMaterial"))->valueChecked = QStringLiteral("1");
    g->column(QStringLiteral("AgruparMaterial"))->valueUnchecked = QStringLiteral("0");
    // The cell stores the ID of the chosen format while the user sees its DESCRICAO. Until
    // m_Q_FormatoST has rows the list has nothing to offer, though a value stored in the item
    // stays as it is.
    GridColumn* formato = g->column(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
    formato->lookupSource = &DS_FormatoST;
    formato->lookupKeyField = QStringLiteral("ID");
    formato->lookupListField = QStringLiteral("DESCRICAO");
    // These two columns are made with the others and then hidden, so that they keep their place
    // within the Material band if they are made visible later.
    g->column(QStringLiteral("NotaRemessa"))->visible = false;
    g->column(QStringLiteral("QtdeCxPc"))->visible = false;
    GridColumn* liquido = g->column(QStringLiteral("ProdutoValorLiquido"));
    liquido->footer = {GridSummary::Sum, QStringLiteral("###,###,###,##0.00")};
    g->setFooterVisible(true);
    g->columnsChanged();

    // Display formats of the item table.
    const std::pair<const char*, const char*> formatos[] = {
        {"ProdutoQtde", "#,###,##0.00"},       {"ProdutoUnitario", "###,###,###,##0.00"},
        {"ProdutoValor", "###,###,###,##0.00"}, {"ProdutoValorLiquido", "###,###,###,##0.00"},
        {"QuantidadeConvertida", "#,0.000"},   {"QuantidadeCompra", "#,0.000"},
        {"AliquotaIcms", ",00.00"},            {"AliquotaIPI", ",00.00"},
        {"AliquotaPis", ",00.00"},             {"AliquotaCofins", ",00.00"}};
    // Formats are set on the table's fields, which exist once the table is open. criaTabelas has
    // already opened both tables; the calls here spell out that need. The table's rows keep their
    // full precision, as a format concerns the display.
    m_RxMemoryData.open();
    for (const auto& [campo, formato] : formatos)
        m_RxMemoryData[QString::fromLatin1(campo)].displayFormat = QString::fromLatin1(formato);
    m_RxMTitulos.open();
    m_RxMTitulos[QStringLiteral("Valor")].displayFormat = QStringLiteral("###,###,###,##0.00");
}

// Connects controls, window hooks and table events to the methods of this class. It runs once,
// from the constructor: a second run would connect the category's textChanged signal again, and
// its handler would run twice for each change.
void NucleoDePara::ligaEventos()
{
    // The base window's save writes a main table; this window has none: its own save and
    // its divergence report take the buttons.
    QObject::disconnect(B_Grava(), nullptr, this, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClick(); });
    // The disconnect has to stay ahead of AoClicar: it removes all connections from this button to
    // this window, and in the other order it would take the new handler away as well.
    QObject::disconnect(B_Novo(), nullptr, this, nullptr);
    AoClicar(B_Novo(), this, [this] { B_NovoClick(); });
    // The assignments replace whatever these hooks held before. FormCreate, FormShow and FormClose
    // therefore call the base window's version themselves.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (activeControl() == ctl->edt_CategoriaEntrada)
            edt_CategoriaEntradaKeyDown(key);
    };
    ctl->edt_CategoriaEntrada->OnExit = [this] { edt_CategoriaEntradaExit(); };
    // Qt raises textChanged for typed text and for setText from code alike, so DefineCategoria
    // reaches this handler too. The call goes through ui::firewall because an exception thrown by
    // a handler must not travel through Qt's signal dispatch.
    QObject::connect(ctl->edt_CategoriaEntrada, &QLineEdit::textChanged, this,
                     [this] { ui::firewall([&] { edt_CategoriaEntradaChange(); }); });
    // Two events come out of one. edt_DataPropertiesChange runs at every change of the text,
    // whereas edt_DataPropertiesEditValueChanged runs when the date itself has become another one.
    ctl->edt_Data->OnChange = [this] {
        edt_DataPropertiesChange();
        // The edit's value changes only with a text that reads as a date, or an empty one: a
        // date half typed changes the text, not the value the entry taxation is decided on.
        QDate valor;
        try {
            valor = ctl->edt_Data->date();
        } catch (const std::exception&) {
            // A text that is not yet a date ends the handler without touching m_valorDataEntrada,
            // so the last complete date remains the one to compare with.
            return;
        }
        // Going from the 10th to the 11th and pausing at a half-typed day gives one value change,
        // not several; typing the 10th again over the 10th gives none. The first readable value
        // always counts as a change, since the optional is still empty then.
        if (m_valorDataEntrada && *m_valorDataEntrada == valor)
            return;
        // The new value is stored before the handler is called. If the handler sets the same date
        // in the edit again, the comparison above ends that second round instead of starting an
        // endless one.
        m_valorDataEntrada = valor;
        edt_DataPropertiesEditValueChanged();
    };
    AoClicar(ctl->b_Pesquisa, this, [this] { b_PesquisaClick(); });
    AoClicar(ctl->btnVisualizaRegrasImpostos, this, [this] { btnVisualizaRegrasImpostosClick(); });
    AoClicar(ctl->B_LimpaOC, this, [this] { B_LimpaOCClick(); });
    AoClicar(ctl->B_OrdemCompra, this, [this] { B_OrdemCompraClick(); });
    m_RxMemoryData.onNewRecord = [this](db::Dataset&) { RxMemoryDataNewRecord(); };
    ligaChecagens();
}

// The base window's creation runs first, and then the state of this window is reset: nothing
// checked, and no tax rule known for either CT-e or NF-e.
void NucleoDePara::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    ligaMenuTitulos();
    m_Confere = false;
    m_ExisteRegraCTE = false;
    m_ExisteRegraNFE = false;
    nota_entrada::EncerraMultiCTeEmLote();
}

// The document is loaded when the window shows, not when it is built, which leaves the caller time
// between the two to hand over the XML. The automatic tax setting is settled before the load; keep
// that order.
void NucleoDePara::FormShow()
{
    TF_DetailGrid5::FormShow();
    HabilitaDesabilitaImpostoEntradaAutomatico();
    CarregaDadosNotaFiscal();
}

void NucleoDePara::FormClose(ui::CloseAction& Action)
{
    // The creator holds the window and releases it when the modal show returns.
    Action = ui::CloseAction::Hide;
    // Runs after the action is set to hide, so the base window's closing already finds that
    // choice. Having the window free itself here would leave its creator with a dangling pointer.
    TF_DetailGrid5::FormClose(Action);
}

// Keeps the bytes and drops the document parsed before, so that the old tree is never used with
// the new text. Nothing is parsed here, and a malformed XML therefore does not fail in this call.
void NucleoDePara::CarregaXML(const QByteArray& utf8)
{
    m_XMLDocument1.reset();
    m_XMLRecebido = utf8;
}

void NucleoDePara::AtualizaDicaPreenchimento()
{
    bool inteiro = false;
    // The dots are the thousands separators the edit displays: \"1.234\" becomes 1234. An empty or
    // non-numeric text leaves inteiro false, which the next line treats like a category of 0: the
    // hint shows.
    const qlonglong categoria = ctl->edt_CategoriaEntrada->text().remove(u'.').toLongLong(&inteiro);
    ctl->lbPreenchimento->setVisible(ctl->edt_Data->isEmpty() || !inteiro || categoria == 0);
}

// Proposes the issue date as the entry date as well. To set an entry date of its own, call
// DefineDataEntrada afterwards, since this method overwrites both edits.
void NucleoDePara::DefineDatas(const QDate& emissao)
{
    ctl->edt_DataEmi->setDate(emissao);
    ctl->edt_Data->setDate(emissao);
}

void NucleoDePara::DefineDataEntrada(const QDate& entrada)
{
    ctl->edt_Data->setDate(entrada);
    // Called by hand because the edit's own change handler skips a date equal to the last one, and
    // the caller expects the entry date to be processed even then. With a new date the handler may
    // thus run twice, so it has to bear being repeated.
    edt_DataPropertiesEditValueChanged();
}

void NucleoDePara::DefineCategoria(const QString& categoria)
{
    ctl->edt_CategoriaEntrada->setText(categoria);
    // Setting the text from code does not move the focus, so the exit handler has to be called
    // explicitly for the category to be processed as if the user had typed it and left the field.
    edt_CategoriaEntradaExit();
}

// Blocks until the window closes. As FormClose merely hides it, the object and what it holds can
// still be read by the caller after this returns.
void NucleoDePara::MostraModal()
{
    showModal();
}

namespace {

// The position in the list is the code stored in NATUREZA_ESTABELECIMENTO: 2 gives \"Fabricante\".
// Entries may be added at the end, but not reordered, and the count passed to descricaoDaTabela
// has to grow with them.
const char* const NaturezasEstabelecimento[] = {"Nulo", "Distribuidor", "Fabricante", "Operador Logístico", "Importador"};
// The positions match the numbers the CASE expressions in localizaEmitente return: 0 for neither,
// 1 for a final consumer, 2 for Simples Nacional. Change both together.
const char* const EnquadramentosEntidade[] = {"Nulo", "Consumidor", "Simples Nacional"};

// A code outside the table gives an empty text instead of reading past its end: with n = 5, codes
// 0 to 4 have a description, while -1 and 5 give none. The pointer does not know the table's
// length, so n has to be the real count.
QString descricaoDaTabela(const char* const* tabela, int n, int codigo)
{
    return codigo >= 0 && codigo < n ? QString::fromUtf8(tabela[codigo]) : QString();
}

// Reads the text of a direct child. A null parent, an absent child and an empty element all give
// an empty text, so callers need no null checks but cannot tell these cases apart.
QString textoDoFilho(fiscal::TXMLNode* n, const char* nome)
{
    fiscal::TXMLNode* c = n ? n->ChildNodes().FindNode(nome) : nullptr;
    return c ? QString::fromStdString(c->Text()) : QString();
}

} // namespace

// Finds the sender and fills the supplier, state, name and classification members from it. It
// returns false when no entity matches, and then none of those members has been changed.
bool NucleoDePara::localizaEmitente()
{
    db::Query q;
    // A supplier code other than 0 decides alone and the CNPJ is ignored; with 0 the CNPJ is
    // searched. The left joins keep an entity that is no supplier or customer. Several rows may
    // match and only the first is read: Oracle sorts nulls last, so the lowest supplier code wins
    // over a row without one. Simples Nacional takes precedence over final consumer in the
    // customer's classification.
    q.setSql(QStringLiteral(
        "SELECT E.ID_ENTIDADE, E.NOME, E.UF, E.CODIGO_ENTIDADE, F.CODIGO_FORNECEDOR,"
        " NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,"
        " CASE WHEN NVL(E.SIMPLES_NACIONAL, 0) = 1 THEN 2 WHEN NVL(C.CONSUMIDOR_FINAL, 0) = 1 THEN 1 ELSE 0 END ENQUADRAMENTO_CLIENTE,"
        " CASE WHEN NVL(E.SIMPLES_NACIONAL, 0) = 1 THEN 2 ELSE 0 END ENQUADRAMENTO_FORNECEDOR"
        " FROM KORVA_VEN.ENTIDADE E"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
        " LEFT JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
        " WHERE (:CODIGO_FORNECEDOR <> 0 AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"
        "    OR (:CODIGO_FORNECEDOR = 0 AND E.CPF_CNPJ = :CNPJ)"
        " ORDER BY F.CODIGO_FORNECEDOR"));
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(codigo_fornecedor);
    q.paramByName(QStringLiteral("CNPJ")).setAsString(m_FCNPJEmitente);
    q.open();
    if (q.isEmpty())
        return false;
    m_codFornec = q[QStringLiteral("CODIGO_FORNECEDOR")].asFloat();
    m_IdEntidade = q[QStringLiteral("ID_ENTIDADE")].asFloat();
    // The code found goes back into the search key, so a later call looks the sender up by
    // supplier code instead of by CNPJ.
    codigo_fornecedor = m_codFornec;
    m_UF = q[QStringLiteral("UF")].asString();
    m_NomeRemetente = q[QStringLiteral("NOME")].asString();
    ctl->L_Remetente->setText(m_NomeRemetente);
    m_NaturezaEstabelecimento = int(q[QStringLiteral("NATUREZA_ESTABELECIMENTO")].asInteger());
    NaturezaEstabelecimentoDescricao = descricaoDaTabela(NaturezasEstabelecimento, 5, m_NaturezaEstabelecimento);
    m_EnquadramentoCliente = int(q[QStringLiteral("ENQUADRAMENTO_CLIENTE")].asInteger());
    m_EnquadramentoClienteDescricao = descricaoDaTabela(EnquadramentosEntidade, 3, m_EnquadramentoCliente);
    m_EnquadramentoFornecedor = int(q[QStringLiteral("ENQUADRAMENTO_FORNECEDOR")].asInteger());
    m_EnquadramentoFornecedorDescricao = descricaoDaTabela(EnquadramentosEntidade, 3, m_EnquadramentoFornecedor);
    db::Query empresa(QStringLiteral("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    empresa.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    empresa.open();
    // A company missing from the table leaves the recipient's state empty and does not make the
    // search fail: the result still says that the sender was found.
    m_UfDestinatario = empresa.isEmpty() ? QString() : empresa[QStringLiteral("UF")].asString();
    return true;
}

// Appends one title for each instalment of the billing group; a null group adds none. Existing
// titles are not cleared, so a second call adds to them. The supplier's code and name come from
// localizaEmitente, which has to have run before.
void NucleoDePara::carregaTitulosNFe(fiscal::TXMLNode* cobr)
{
    // Each instalment is a dup of the billing group, taken by its name: the walk passes over
    // whatever else follows it (text, comments, other elements).
    for (fiscal::TXMLNode* dup = cobr ? cobr->ChildNodes().FindNode("dup") : nullptr; dup; dup = dup->NextSibling()) {
        if (dup->GetNodeType() != fiscal::NodeType::Element || dup->LocalName() != "dup")
            continue;
        // Both texts are read, and the value converted, before the record is appended, so a value
        // that is refused leaves no half-filled title behind. \"150.00\" becomes the number 150;
        // an empty text becomes a null that keeps Valor unset, not 0, unless Geracao asks for such
        // a title to be refused.
        const QString vDup = textoDoFilho(dup, "vDup");
        const QString dVenc = textoDoFilho(dup, "dVenc");
        // An instalment without value is no number where the window refuses it.
        const QVariant valor = vDup.isEmpty() && !Geracao.valorVazioDoTituloRecusado
            ? QVariant()
            : QVariant(xml_import::valorDoDocumento(vDup, "vDup"));
        m_RxMTitulos.append();
        if (!valor.isNull())
            m_RxMTitulos[QStringLiteral("Valor")].setAsFloat(valor.toDouble());
        m_RxMTitulos[QStringLiteral("NumeroDuplicata")].setAsString(textoDoFilho(dup, "nDup"));
        // The document's date goes through dataDoDocumento and is then checked by dataValida,
        // which gets the tag's name along with it. With the null QTime, Qt takes the start of the
        // day, so the due date carries no time of day.
        m_RxMTitulos[QStringLiteral("DataVencimento")].setAsDateTime(
            QDateTime(xml_import::dataValida(xml_import::dataDoDocumento(dVenc), "dVenc"), QTime()));
        m_RxMTitulos[QStringLiteral("Fornecedor")].setAsFloat(m_codFornec);
        m_RxMTitulos[QStringLiteral("RazaoSocial")].setAsString(m_NomeRemetente);
        m_RxMTitulos[QStringLiteral("Sequencial")].setAsInteger(m_ContadorTitulos);
        m_RxMTitulos[QStringLiteral("Aprovado")].setAsInteger(0);
        m_RxMTitulos.post();
        // Raised after the post, so a title that fails on the way uses up no number. The counter
        // is a member and keeps counting from one call to the next.
        ++m_ContadorTitulos;
    }
}

// Lists the documents referred to from two groups, either of which may be null. Paper invoices
// (infNF) bring their data in the XML; electronic ones (infNFe) bring just the access key, and the
// rest is looked up in the company's own records.
void NucleoDePara::carregaDocumentosReferenciados(fiscal::TXMLNode* paiNF, fiscal::TXMLNode* paiNFe)
{
    // Starts the list afresh, so that loading again does not put the same documents in twice; the
    // titles, in contrast, accumulate.
    m_RxMemoryDocRelacionados.close();
    m_RxMemoryDocRelacionados.open();
    auto filho = textoDoFilho;
    for (fiscal::TXMLNode* n = paiNF ? paiNF->ChildNodes().FindNode("infNF") : nullptr; n; n = n->NextSibling()) {
        if (n->GetNodeType() != fiscal::NodeType::Element || n->LocalName() != "infNF")
            continue;
        const QString mod = filho(n, "mod");
        m_RxMemoryDocRelacionados.append();
        m_RxMemoryDocRelacionados[QStringLiteral("DataEmissao")].setAsString(xml_import::dataDoDocumento(filho(n, "dEmi")));
        m_RxMemoryDocRelacionados[QStringLiteral("serie")].setAsString(filho(n, "serie"));
        const QString nDoc = filho(n, "nDoc");
        // Without a number in the document, Nota stays unset instead of passing an empty text to
        // the numeric conversion.
        if (!nDoc.isEmpty())
            m_RxMemoryDocRelacionados[QStringLiteral("Nota")].setAsFloat(xml_import::valorDoDocumento(nDoc, "nDoc"));
        m_RxMemoryDocRelacionados[QStringLiteral("Mod")].setAsString(mod);
        m_RxMemoryDocRelacionados[QStringLiteral("Valor")].setAsString(filho(n, "vNF"));
        // The model may be written with or without the leading zero: \"01\" and \"1\" both give
        // NF, \"04\" and \"4\" both give NFP. With another model especie stays empty, and the row
        // still shows the model itself in Mod.
        if (mod == QStringLiteral("01") || mod == QStringLiteral("1"))
            m_RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NF"));
        else if (mod == QStringLiteral("04") || mod == QStringLiteral("4"))
            m_RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NFP"));
        m_RxMemoryDocRelacionados.post();
    }
    // One query object serves all the keys of the loop; just its parameters change. The company is
    // part of the condition, so a note with the same key recorded under another company does not
    // count as found.
    db::Query nf(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, SERIE, NUMERO_DOCUMENTO"
                                " FROM KORVA_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = :CHAVE AND CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    for (fiscal::TXMLNode* n = paiNFe ? paiNFe->ChildNodes().FindNode("infNFe") : nullptr; n; n = n->NextSibling()) {
        if (n->GetNodeType() != fiscal::NodeType::Element || n->LocalName() != "infNFe")
            continue;
        const QString chave = filho(n, "chave");
        m_RxMemoryDocRelacionados.append();
        m_RxMemoryDocRelacionados[QStringLiteral("chaveacesso")].setAsString(chave);
        // The previous result is closed before the parameters change, so that the open below runs
        // the statement for the current key and does not leave the preceding document's row in
        // place.
        nf.close();
        nf.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
        nf.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
        nf.open();
        // A key that is not in the records still gets its row, with the key, kind and model but
        // without date, series and number. The user thus sees every electronic document the CT-e
        // refers to, known or not.
        if (!nf.isEmpty()) {
            m_RxMemoryDocRelacionados[QStringLiteral("DataEmissao")].setAsString(nf[QStringLiteral("DATA_EMISSAO")].asString());
            m_RxMemoryDocRelacionados[QStringLiteral("serie")].setAsString(nf[QStringLiteral("SERIE")].asString());
            m_RxMemoryDocRelacionados[QStringLiteral("Nota")].setValue(nf[QStringLiteral("NUMERO_DOCUMENTO")].value());
        }
        m_RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NFe"));
        m_RxMemoryDocRelacionados[QStringLiteral("Mod")].setAsString(QStringLiteral("NFe"));
        m_RxMemoryDocRelacionados.post();
    }
}
