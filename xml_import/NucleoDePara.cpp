// The mapping windows' common furniture: memory tables, controls, their handlers and the
// window's life cycle.
#include "xml_import/NucleoDePara.h"
#include "xml_import/DeParaV3Comum.h"

#include "fiscal_documents/binding/Binding.h"

#include "incoming_invoice/ModosImportacao.h"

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

QString& EspecieDocumento()
{
    static QString especie;
    return especie;
}

NucleoDePara::NucleoDePara(QWidget* owner, const QString& nome) : TF_DetailGrid5(owner, nome)
{
    setWindowState(Qt::WindowMaximized);
    criaTabelas();
    criaControles();
    ligaEventos();
    ligaEventosMapeamento();
}

NucleoDePara::~NucleoDePara() = default;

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
    for (db::MemTable* t : {&RxMemoryData, &RxMemoryDataAux}) {
        const bool aux = t == &RxMemoryDataAux;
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
        for (const char* n : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS",
                              "FORMATO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                              "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
            real(*t, n);
    }

    real(RxMTitulos, "Fornecedor");
    texto(RxMTitulos, "RazaoSocial", 100);
    texto(RxMTitulos, "NumeroDuplicata", 7);
    real(RxMTitulos, "Valor");
    inteiro(RxMTitulos, "Sequencial");
    RxMTitulos.addFieldDef(QStringLiteral("DataVencimento"), FieldKind::Date);
    inteiro(RxMTitulos, "Aprovado");

    real(RxMemoryDocRelacionados, "Nota");
    texto(RxMemoryDocRelacionados, "DataEmissao", 100);
    texto(RxMemoryDocRelacionados, "especie", 7);
    texto(RxMemoryDocRelacionados, "serie", 19);
    texto(RxMemoryDocRelacionados, "chaveacesso", 44);
    texto(RxMemoryDocRelacionados, "Mod");
    texto(RxMemoryDocRelacionados, "Valor");

    for (db::MemTable* t : {&RxMDistribuicaoCusto, &RxMDistribuicaoCustoAux}) {
        real(*t, "CodigoContaContabil");
        texto(*t, "ContaContabil", 100);
        texto(*t, "CodigoObjetoCusto", 7);
        texto(*t, "ObjetoCusto", 19);
        real(*t, "Valor");
        texto(*t, "ProdutoPara");
        real(*t, "CodigoAlmoxarifado");
        inteiro(*t, "id_item");
    }

    texto(RxMemoryOrdemCompra, "NUMERO_ORDEM_COMPRA", 15);

    Q_FormatoST.addFieldDef(QStringLiteral("ID"), FieldKind::Float);
    texto(Q_FormatoST, "DESCRICAO", 60);
    inteiro(Q_FormatoST, "ORDEM");

    // Opened at once: the fields (and the handlers hung on them) live from here on.
    for (db::MemTable* t : {&RxMemoryData, &RxMemoryDataAux, &RxMTitulos, &RxMemoryDocRelacionados, &RxMDistribuicaoCusto,
                            &RxMDistribuicaoCustoAux, &RxMemoryOrdemCompra, &Q_FormatoST})
        t->open();
    DS_RxMemoryData.setDataset(&RxMemoryData);
    DS_RxMTitulos.setDataset(&RxMTitulos);
    DS_RxMemoryDocRelacionados.setDataset(&RxMemoryDocRelacionados);
    DS_RxMDistribuicaoCusto.setDataset(&RxMDistribuicaoCusto);
    DS_FormatoST.setDataset(&Q_FormatoST);
}

void NucleoDePara::criaControles()
{
    using namespace platform::ui;
    QWidget* c = Cliente();
    auto* raiz = static_cast<QBoxLayout*>(c->layout());

    Panel_Dados = new Panel(c, QStringLiteral("Panel_Dados"));
    auto* g = new QGridLayout(Panel_Dados);
    raiz->addWidget(Panel_Dados);
    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Nota Entrada")), 0, 0);
    L_Documento = new Label(Panel_Dados, QStringLiteral("L_Documento"));
    g->addWidget(L_Documento, 0, 1);
    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Remetente")), 0, 2);
    L_Remetente = new Label(Panel_Dados, QStringLiteral("L_Remetente"));
    g->addWidget(L_Remetente, 0, 3);
    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Valor")), 0, 4);
    L_Valor = new Label(Panel_Dados, QStringLiteral("L_Valor"));
    g->addWidget(L_Valor, 0, 5);

    Label2 = new Label(Panel_Dados, QStringLiteral("Label2"), QStringLiteral("Ordem Compra"));
    g->addWidget(Label2, 1, 0);
    Memo_OrdemCompra = new Memo(Panel_Dados, QStringLiteral("Memo_OrdemCompra"));
    Memo_OrdemCompra->setEnabled(false);   // only the buttons change it
    Memo_OrdemCompra->setMaximumHeight(60);
    g->addWidget(Memo_OrdemCompra, 1, 1);
    B_OrdemCompra = new SpeedButton(Panel_Dados, QStringLiteral("B_OrdemCompra"), QStringLiteral("..."));
    g->addWidget(B_OrdemCompra, 1, 2);
    B_LimpaOC = new SpeedButton(Panel_Dados, QStringLiteral("B_LimpaOC"), QStringLiteral("X"));
    B_LimpaOC->setToolTip(QStringLiteral("Limpar"));
    g->addWidget(B_LimpaOC, 1, 3);

    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Data Entrada")), 2, 0);
    edt_Data = new DateEdit(Panel_Dados, QStringLiteral("edt_Data"));
    g->addWidget(edt_Data, 2, 1);
    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Categoria de Entrada")), 2, 2);
    edt_CategoriaEntrada = new TNumEdit(Panel_Dados, QStringLiteral("edt_CategoriaEntrada"));
    edt_CategoriaEntrada->setDecimals(0);
    edt_CategoriaEntrada->setShowSeparator(true);
    g->addWidget(edt_CategoriaEntrada, 2, 3);
    b_Pesquisa = new SpeedButton(Panel_Dados, QStringLiteral("b_Pesquisa"), QStringLiteral("..."));
    g->addWidget(b_Pesquisa, 2, 4);
    lblCategoria = new Label(Panel_Dados, QStringLiteral("lblCategoria"));
    g->addWidget(lblCategoria, 2, 5);
    g->addWidget(new Label(Panel_Dados, QString(), QStringLiteral("Data Emissão")), 3, 0);
    edt_DataEmi = new DateEdit(Panel_Dados, QStringLiteral("edt_DataEmi"));
    g->addWidget(edt_DataEmi, 3, 1);
    g->addWidget(new Label(Panel_Dados, QString(),
                           QStringLiteral("*Agrupar Qtde: Não somar a quantidade ao fazer a importação")),
                 3, 2, 1, 2);
    lbPreenchimento = new Label(Panel_Dados, QStringLiteral("lbPreenchimento"),
                                QStringLiteral("* Preencher a Data de Entrada e Categoria para os ítens serem exibidos"));
    lbPreenchimento->setVisible(false);
    g->addWidget(lbPreenchimento, 4, 0, 1, 4);
    btnPreview = new SpeedButton(Panel_Dados, QStringLiteral("btnPreview"), QStringLiteral("&DANFE"));
    g->addWidget(btnPreview, 4, 5);

    // The document's items and, beside them, the items of the purchase orders listed.
    pgcItens = new PageControl(c, QStringLiteral("pgcItens"));
    tabItensNota = pgcItens->addPage(QStringLiteral("tabItensNota"), QStringLiteral("Itens Nota"));
    tabItensCompra = pgcItens->addPage(QStringLiteral("tabItensCompra"), QStringLiteral("Itens Compra"));
    auto* ln = new QVBoxLayout(tabItensNota);
    ln->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBBandedTableView1 = new Grid(tabItensNota, QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGrid1DBBandedTableView1->setDataSource(&DS_RxMemoryData);
    montaGradeItens();
    ln->addWidget(cxGrid1DBBandedTableView1);
    auto* lc = new QVBoxLayout(tabItensCompra);
    lc->setContentsMargins(0, 0, 0, 0);
    grdItensCompra = new Grid(tabItensCompra, QStringLiteral("grdItensCompra"));
    DS_ItensCompra.setDataset(&qryItensCompra);
    grdItensCompra->setDataSource(&DS_ItensCompra);
    for (const auto& [campo, titulo, formato] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"ORDEM_COMPRA", "Ordem Compra", ""}, {"CODIGO_MATERIAL", "Código Material", ""},
             {"DESCRICAO_MATERIAL", "Descrição", ""}, {"QUANTIDADE", "Qtde Compra", ",0.00"},
             {"CODIGO_UNIDADE_MEDIDA", "Unidade", ""}, {"VALOR_UNITARIO", "Valor Unitário", "###,###,##0.00"},
             {"VALOR_TOTAL", "Valor Total", "###,###,##0.00"}}) {
        GridColumn* col = grdItensCompra->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        col->readOnly = true;
        col->displayFormat = QString::fromLatin1(formato);
    }
    grdItensCompra->columnsChanged();
    lc->addWidget(grdItensCompra);
    pgcItens->setActivePage(tabItensNota);
    raiz->addWidget(pgcItens, 1);
    btnVisualizaRegrasImpostos = new SpeedButton(c, QStringLiteral("btnVisualizaRegrasImpostos"), QStringLiteral("..."));
    btnVisualizaRegrasImpostos->setToolTip(QStringLiteral("Visualizar Regras de Impostos"));
    btnVisualizaRegrasImpostos->setVisible(false);
    raiz->addWidget(btnVisualizaRegrasImpostos);

    pnlVencimentos = new Panel(c, QStringLiteral("pnlVencimentos"));
    auto* inferior = new QHBoxLayout(pnlVencimentos);
    raiz->addWidget(pnlVencimentos);
    grpTituloPagar = new GroupBox(pnlVencimentos, QStringLiteral("grpTituloPagar"), QStringLiteral("Títulos a Pagar"));
    auto* lt = new QVBoxLayout(grpTituloPagar);
    cxGridTitulos = new Grid(grpTituloPagar, QStringLiteral("cxGrid2DBTableView1"));
    cxGridTitulos->setDataSource(&DS_RxMTitulos);
    {
        auto* f = cxGridTitulos->addColumn(QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"), GridColumn::ButtonEdit);
        f->width = 70;
        cxGridTitulos->addColumn(QStringLiteral("RazaoSocial"), QStringLiteral("Razão Social"))->readOnly = true;
        auto* v = cxGridTitulos->addColumn(QStringLiteral("DataVencimento"), QStringLiteral("Data Vencimento"), GridColumn::Date);
        v->displayFormat = QStringLiteral("dd/mm/yyyy");
        auto* valor = cxGridTitulos->addColumn(QStringLiteral("Valor"), QStringLiteral("Valor"));
        valor->displayFormat = QStringLiteral("###,###,###,##0.00");
        valor->footer = {GridSummary::Sum, QStringLiteral("###,###,###,##0.00")};
        cxGridTitulos->addColumn(QStringLiteral("Aprovado"), QStringLiteral("Aprovado"))->visible = false;
        cxGridTitulos->setFooterVisible(true);
        cxGridTitulos->columnsChanged();
    }
    lt->addWidget(cxGridTitulos);
    pTituloPagar = new Panel(grpTituloPagar, QStringLiteral("pTituloPagar"));
    auto* lb = new QHBoxLayout(pTituloPagar);
    sbInserirTitulo = new SpeedButton(pTituloPagar, QStringLiteral("sbInserirTitulo"), QStringLiteral("Inclui Titulo"));
    sbExcluirTitulo = new SpeedButton(pTituloPagar, QStringLiteral("sbExcluirTitulo"), QStringLiteral("Exclui Titulo"));
    lb->addWidget(sbInserirTitulo);
    lb->addWidget(sbExcluirTitulo);
    lt->addWidget(pTituloPagar);
    inferior->addWidget(grpTituloPagar);

    GBDistribuicao = new GroupBox(pnlVencimentos, QStringLiteral("GBDistribuicao"), QStringLiteral("Distribuição Financeira"));
    auto* ld = new QVBoxLayout(GBDistribuicao);
    cxGridDistribuicao = new Grid(GBDistribuicao, QStringLiteral("cxGridDistribuicao"));
    cxGridDistribuicao->setDataSource(&DS_RxMDistribuicaoCusto);
    {
        cxGridDistribuicao->addColumn(QStringLiteral("CodigoContaContabil"), QStringLiteral("Código"), GridColumn::ButtonEdit);
        cxGridDistribuicao->addColumn(QStringLiteral("ContaContabil"), QStringLiteral("Conta Contábil"))->readOnly = true;
        cxGridDistribuicao->addColumn(QStringLiteral("CodigoObjetoCusto"), QStringLiteral("Código"), GridColumn::ButtonEdit);
        cxGridDistribuicao->addColumn(QStringLiteral("ObjetoCusto"), QStringLiteral("Objeto Custo"))->readOnly = true;
        auto* valor = cxGridDistribuicao->addColumn(QStringLiteral("Valor"), QStringLiteral("Valor"));
        valor->displayFormat = QStringLiteral(",0.00");
        valor->footer = {GridSummary::Sum, QStringLiteral(",0.00")};
        cxGridDistribuicao->setFooterVisible(true);
        cxGridDistribuicao->columnsChanged();
    }
    ld->addWidget(cxGridDistribuicao);
    auto* bd = new QHBoxLayout;
    BIncluirDistribuicao = new SpeedButton(GBDistribuicao, QStringLiteral("BIncluirDistribuicao"),
                                           QStringLiteral("Inclui Distribuição Financeira"));
    BExcluirDistribuicao = new SpeedButton(GBDistribuicao, QStringLiteral("BExcluirDistribuicao"),
                                           QStringLiteral("Exclui Distribuição Financeira"));
    bd->addWidget(BIncluirDistribuicao);
    bd->addWidget(BExcluirDistribuicao);
    ld->addLayout(bd);
    GBDistribuicao->setVisible(false);
    inferior->addWidget(GBDistribuicao);

    grpDocReferenciados = new GroupBox(pnlVencimentos, QStringLiteral("grpDocReferenciados"),
                                       QStringLiteral("Documentos Referenciados"));
    auto* lr = new QVBoxLayout(grpDocReferenciados);
    cxGridDocReferenciados = new Grid(grpDocReferenciados, QStringLiteral("cxGridDocReferenciados"));
    cxGridDocReferenciados->setDataSource(&DS_RxMemoryDocRelacionados);
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Mod", "Modelo"}, {"Nota", "Nota"}, {"DataEmissao", "Data Emissão"}, {"especie", "Espécie"},
             {"serie", "Série"}, {"chaveacesso", "Chave Acesso"}})
        cxGridDocReferenciados->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo))->readOnly = true;
    cxGridDocReferenciados->columnsChanged();
    setReadOnly(cxGridDocReferenciados, true);
    lr->addWidget(cxGridDocReferenciados);
    inferior->addWidget(grpDocReferenciados);

    pnlGerandoNota = new Panel(c, QStringLiteral("pnlGerandoNota"));
    auto* lg = new QVBoxLayout(pnlGerandoNota);
    lg->addWidget(new Label(pnlGerandoNota, QString(), QStringLiteral("Aguarde, criando nota!")));
    pnlGerandoNota->setVisible(false);
    raiz->addWidget(pnlGerandoNota);

    B_Grava->setText(QStringLiteral("&Importar"));
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
}

void NucleoDePara::montaGradeItens()
{
    using namespace platform::ui;
    Grid* g = cxGrid1DBBandedTableView1;
    struct Coluna {
        const char* banda;
        const char* titulo;
        const char* campo;
        GridColumn::Kind tipo;
        bool somenteLeitura;
    };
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
        if (!bandas.contains(banda))
            bandas.insert(banda, g->addBand(banda));
        GridColumn* c = g->addColumn(QString::fromLatin1(k.campo), QString::fromUtf8(k.titulo), k.tipo);
        c->readOnly = k.somenteLeitura;
        g->moveColumnToBand(c, bandas.value(banda));
    }
    g->column(QStringLiteral("AgruparMaterial"))->valueChecked = QStringLiteral("1");
    g->column(QStringLiteral("AgruparMaterial"))->valueUnchecked = QStringLiteral("0");
    GridColumn* formato = g->column(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
    formato->lookupSource = &DS_FormatoST;
    formato->lookupKeyField = QStringLiteral("ID");
    formato->lookupListField = QStringLiteral("DESCRICAO");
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
    RxMemoryData.open();
    for (const auto& [campo, formato] : formatos)
        RxMemoryData[QString::fromLatin1(campo)].displayFormat = QString::fromLatin1(formato);
    RxMTitulos.open();
    RxMTitulos[QStringLiteral("Valor")].displayFormat = QStringLiteral("###,###,###,##0.00");
}

void NucleoDePara::ligaEventos()
{
    // The base window's save writes a main table; this window has none: its own save and
    // its divergence report take the buttons.
    QObject::disconnect(B_Grava, nullptr, this, nullptr);
    AoClicar(B_Grava, this, [this] { B_GravaClick(); });
    QObject::disconnect(B_Novo, nullptr, this, nullptr);
    AoClicar(B_Novo, this, [this] { B_NovoClick(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (activeControl() == edt_CategoriaEntrada)
            edt_CategoriaEntradaKeyDown(key);
    };
    edt_CategoriaEntrada->OnExit = [this] { edt_CategoriaEntradaExit(); };
    // Typing in the category field applies the hint rule at once (edt_CategoriaEntradaChange).
    QObject::connect(edt_CategoriaEntrada, &QLineEdit::textChanged, this, [this] { AtualizaDicaPreenchimento(); });
    edt_Data->OnChange = [this] { edt_DataPropertiesEditValueChanged(); };
    AoClicar(b_Pesquisa, this, [this] { b_PesquisaClick(); });
    AoClicar(btnVisualizaRegrasImpostos, this, [this] { btnVisualizaRegrasImpostosClick(); });
    AoClicar(B_LimpaOC, this, [this] { B_LimpaOCClick(); });
    AoClicar(B_OrdemCompra, this, [this] { B_OrdemCompraClick(); });
    RxMemoryData.onNewRecord = [this](db::Dataset&) { RxMemoryDataNewRecord(); };
    ligaChecagens();
}

void NucleoDePara::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    Confere = false;
    ExisteRegraCTE = false;
    ExisteRegraNFE = false;
    nota_entrada::EncerraMultiCTeEmLote();
}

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
    TF_DetailGrid5::FormClose(Action);
}

void NucleoDePara::CarregaXML(const QByteArray& utf8)
{
    XMLDocument1.reset();
    XMLRecebido = utf8;
}

void NucleoDePara::AtualizaDicaPreenchimento()
{
    bool inteiro = false;
    const qlonglong categoria = edt_CategoriaEntrada->text().remove(u'.').toLongLong(&inteiro);
    lbPreenchimento->setVisible(edt_Data->isEmpty() || !inteiro || categoria == 0);
}

void NucleoDePara::DefineDatas(const QDate& emissao)
{
    edt_DataEmi->setDate(emissao);
    edt_Data->setDate(emissao);
}

void NucleoDePara::DefineDataEntrada(const QDate& entrada)
{
    edt_Data->setDate(entrada);
    edt_DataPropertiesEditValueChanged();
}

void NucleoDePara::DefineCategoria(const QString& categoria)
{
    edt_CategoriaEntrada->setText(categoria);
    edt_CategoriaEntradaExit();
}

void NucleoDePara::MostraModal()
{
    showModal();
}

namespace {

const char* const NaturezasEstabelecimento[] = {"Nulo", "Distribuidor", "Fabricante", "Operador Logístico", "Importador"};
const char* const EnquadramentosEntidade[] = {"Nulo", "Consumidor", "Simples Nacional"};

QString descricaoDaTabela(const char* const* tabela, int n, int codigo)
{
    return codigo >= 0 && codigo < n ? QString::fromUtf8(tabela[codigo]) : QString();
}

QString textoDoFilho(fiscal::TXMLNode* n, const char* nome)
{
    fiscal::TXMLNode* c = n ? n->ChildNodes().FindNode(nome) : nullptr;
    return c ? QString::fromStdString(c->Text()) : QString();
}

} // namespace

void NucleoDePara::carregaEmitente()
{
    db::Query q;
    q.setSql(QStringLiteral(
        "SELECT E.ID_ENTIDADE, E.NOME, E.UF, E.CODIGO_ENTIDADE, F.CODIGO_FORNECEDOR,"
        " NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,"
        " CASE WHEN NVL(E.OPTANTE_SIMPLES, 0) = 1 THEN 2 WHEN NVL(C.CONSUMIDOR_FINAL, 0) = 1 THEN 1 ELSE 0 END ENQUADRAMENTO_CLIENTE,"
        " CASE WHEN NVL(E.OPTANTE_SIMPLES, 0) = 1 THEN 2 ELSE 0 END ENQUADRAMENTO_FORNECEDOR"
        " FROM KORVA_VEN.ENTIDADE E"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
        " LEFT JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
        " WHERE (:CODIGO_FORNECEDOR <> 0 AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"
        "    OR (:CODIGO_FORNECEDOR = 0 AND E.CPF_CNPJ = :CNPJ)"
        " ORDER BY F.CODIGO_FORNECEDOR"));
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(codigo_fornecedor);
    q.paramByName(QStringLiteral("CNPJ")).setAsString(FCNPJEmitente);
    q.open();
    if (q.isEmpty())
        throw db::Error(QStringLiteral("Entidade não cadastrada"));
    codFornec = q[QStringLiteral("CODIGO_FORNECEDOR")].asFloat();
    IdEntidade = q[QStringLiteral("ID_ENTIDADE")].asFloat();
    codigo_fornecedor = codFornec;
    UF = q[QStringLiteral("UF")].asString();
    NomeRemetente = q[QStringLiteral("NOME")].asString();
    L_Remetente->setText(NomeRemetente);
    NaturezaEstabelecimento = int(q[QStringLiteral("NATUREZA_ESTABELECIMENTO")].asInteger());
    NaturezaEstabelecimentoDescricao = descricaoDaTabela(NaturezasEstabelecimento, 5, NaturezaEstabelecimento);
    EnquadramentoCliente = int(q[QStringLiteral("ENQUADRAMENTO_CLIENTE")].asInteger());
    EnquadramentoClienteDescricao = descricaoDaTabela(EnquadramentosEntidade, 3, EnquadramentoCliente);
    EnquadramentoFornecedor = int(q[QStringLiteral("ENQUADRAMENTO_FORNECEDOR")].asInteger());
    EnquadramentoFornecedorDescricao = descricaoDaTabela(EnquadramentosEntidade, 3, EnquadramentoFornecedor);
    db::Query empresa(QStringLiteral("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    empresa.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    empresa.open();
    UfDestinatario = empresa.isEmpty() ? QString() : empresa[QStringLiteral("UF")].asString();
}

void NucleoDePara::carregaTitulosNFe(fiscal::TXMLNode* cobr)
{
    // Each instalment is a dup of the billing group, taken by its name: the walk passes over
    // whatever else follows it (text, comments, other elements).
    for (fiscal::TXMLNode* dup = cobr ? cobr->ChildNodes().FindNode("dup") : nullptr; dup; dup = dup->NextSibling()) {
        if (dup->GetNodeType() != fiscal::NodeType::Element || dup->LocalName() != "dup")
            continue;
        const QString vDup = textoDoFilho(dup, "vDup");
        const QString dVenc = textoDoFilho(dup, "dVenc");
        RxMTitulos.append();
        if (!vDup.isEmpty())
            RxMTitulos[QStringLiteral("Valor")].setAsFloat(xml_import::valorDoDocumento(vDup, "vDup"));
        RxMTitulos[QStringLiteral("NumeroDuplicata")].setAsString(textoDoFilho(dup, "nDup"));
        RxMTitulos[QStringLiteral("DataVencimento")].setAsDateTime(
            QDateTime(xml_import::dataValida(xml_import::dataDoDocumento(dVenc), "dVenc"), QTime()));
        RxMTitulos[QStringLiteral("Fornecedor")].setAsFloat(codFornec);
        RxMTitulos[QStringLiteral("RazaoSocial")].setAsString(NomeRemetente);
        RxMTitulos[QStringLiteral("Sequencial")].setAsInteger(ContadorTitulos);
        RxMTitulos[QStringLiteral("Aprovado")].setAsInteger(0);
        RxMTitulos.post();
        ++ContadorTitulos;
    }
}

void NucleoDePara::carregaDocumentosReferenciados(fiscal::TXMLNode* paiNF, fiscal::TXMLNode* paiNFe)
{
    RxMemoryDocRelacionados.close();
    RxMemoryDocRelacionados.open();
    auto filho = textoDoFilho;
    for (fiscal::TXMLNode* n = paiNF ? paiNF->ChildNodes().FindNode("infNF") : nullptr; n; n = n->NextSibling()) {
        if (n->GetNodeType() != fiscal::NodeType::Element || n->LocalName() != "infNF")
            continue;
        const QString mod = filho(n, "mod");
        RxMemoryDocRelacionados.append();
        RxMemoryDocRelacionados[QStringLiteral("DataEmissao")].setAsString(xml_import::dataDoDocumento(filho(n, "dEmi")));
        RxMemoryDocRelacionados[QStringLiteral("serie")].setAsString(filho(n, "serie"));
        const QString nDoc = filho(n, "nDoc");
        if (!nDoc.isEmpty())
            RxMemoryDocRelacionados[QStringLiteral("Nota")].setAsFloat(xml_import::valorDoDocumento(nDoc, "nDoc"));
        RxMemoryDocRelacionados[QStringLiteral("Mod")].setAsString(mod);
        RxMemoryDocRelacionados[QStringLiteral("Valor")].setAsString(filho(n, "vNF"));
        if (mod == QStringLiteral("01") || mod == QStringLiteral("1"))
            RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NF"));
        else if (mod == QStringLiteral("04") || mod == QStringLiteral("4"))
            RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NFP"));
        RxMemoryDocRelacionados.post();
    }
    db::Query nf(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, SERIE, NUMERO_DOCUMENTO"
                                " FROM KORVA_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = :CHAVE AND CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    for (fiscal::TXMLNode* n = paiNFe ? paiNFe->ChildNodes().FindNode("infNFe") : nullptr; n; n = n->NextSibling()) {
        if (n->GetNodeType() != fiscal::NodeType::Element || n->LocalName() != "infNFe")
            continue;
        const QString chave = filho(n, "chave");
        RxMemoryDocRelacionados.append();
        RxMemoryDocRelacionados[QStringLiteral("chaveacesso")].setAsString(chave);
        nf.close();
        nf.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
        nf.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
        nf.open();
        if (!nf.isEmpty()) {
            RxMemoryDocRelacionados[QStringLiteral("DataEmissao")].setAsString(nf[QStringLiteral("DATA_EMISSAO")].asString());
            RxMemoryDocRelacionados[QStringLiteral("serie")].setAsString(nf[QStringLiteral("SERIE")].asString());
            RxMemoryDocRelacionados[QStringLiteral("Nota")].setValue(nf[QStringLiteral("NUMERO_DOCUMENTO")].value());
        }
        RxMemoryDocRelacionados[QStringLiteral("especie")].setAsString(QStringLiteral("NFe"));
        RxMemoryDocRelacionados[QStringLiteral("Mod")].setAsString(QStringLiteral("NFe"));
        RxMemoryDocRelacionados.post();
    }
}
