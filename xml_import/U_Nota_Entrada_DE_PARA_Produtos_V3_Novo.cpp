#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include "incoming_invoice/ModosImportacao.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QBoxLayout>
#include <QGridLayout>

using namespace platform;
using db::FieldKind;

QString& EspecieDocumento()
{
    static QString especie;
    return especie;
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"))
{
    setCaption(QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"));
    setWindowState(Qt::WindowMaximized);
    criaTabelas();
    criaControles();
    ligaEventos();
    finishCreate();
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() { runDestroy(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaTabelas()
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

    DS_RxMemoryData.setDataset(&RxMemoryData);
    DS_RxMTitulos.setDataset(&RxMTitulos);
    DS_RxMemoryDocRelacionados.setDataset(&RxMemoryDocRelacionados);
    DS_RxMDistribuicaoCusto.setDataset(&RxMDistribuicaoCusto);
    DS_FormatoST.setDataset(&Q_FormatoST);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaControles()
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

    cxGrid1DBBandedTableView1 = new Grid(c, QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGrid1DBBandedTableView1->setDataSource(&DS_RxMemoryData);
    raiz->addWidget(cxGrid1DBBandedTableView1, 1);
    btnVisualizaRegrasImpostos = new SpeedButton(c, QStringLiteral("btnVisualizaRegrasImpostos"), QStringLiteral("..."));
    btnVisualizaRegrasImpostos->setToolTip(QStringLiteral("Visualizar Regras de Impostos"));
    btnVisualizaRegrasImpostos->setVisible(false);
    raiz->addWidget(btnVisualizaRegrasImpostos);

    pnlVencimentos = new Panel(c, QStringLiteral("pnlVencimentos"));
    auto* inferior = new QHBoxLayout(pnlVencimentos);
    raiz->addWidget(pnlVencimentos);
    grpTituloPagar = new GroupBox(pnlVencimentos, QStringLiteral("grpTituloPagar"), QStringLiteral("Títulos a Pagar"));
    auto* lt = new QVBoxLayout(grpTituloPagar);
    cxGridTitulos = new Grid(grpTituloPagar, QStringLiteral("cxGridTitulos"));
    cxGridTitulos->setDataSource(&DS_RxMTitulos);
    lt->addWidget(cxGridTitulos);
    pTituloPagar = new Panel(grpTituloPagar, QStringLiteral("pTituloPagar"));
    auto* lb = new QHBoxLayout(pTituloPagar);
    sbInserirTitulo = new SpeedButton(pTituloPagar, QStringLiteral("sbInserirTitulo"), QStringLiteral("+"));
    sbExcluirTitulo = new SpeedButton(pTituloPagar, QStringLiteral("sbExcluirTitulo"), QStringLiteral("-"));
    lb->addWidget(sbInserirTitulo);
    lb->addWidget(sbExcluirTitulo);
    lt->addWidget(pTituloPagar);
    inferior->addWidget(grpTituloPagar);

    GBDistribuicao = new GroupBox(pnlVencimentos, QStringLiteral("GBDistribuicao"), QStringLiteral("Distribuição Financeira"));
    auto* ld = new QVBoxLayout(GBDistribuicao);
    cxGridDistribuicao = new Grid(GBDistribuicao, QStringLiteral("cxGridDistribuicao"));
    cxGridDistribuicao->setDataSource(&DS_RxMDistribuicaoCusto);
    ld->addWidget(cxGridDistribuicao);
    auto* bd = new QHBoxLayout;
    BIncluirDistribuicao = new SpeedButton(GBDistribuicao, QStringLiteral("BIncluirDistribuicao"), QStringLiteral("+"));
    BExcluirDistribuicao = new SpeedButton(GBDistribuicao, QStringLiteral("BExcluirDistribuicao"), QStringLiteral("-"));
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
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventos()
{
    // The base window's save writes a main table; this window has none: its own save and
    // its divergence report take the buttons.
    QObject::disconnect(B_Grava, nullptr, this, nullptr);
    AoClicar(B_Grava, this, [this] { B_GravaClick(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    Confere = false;
    ExisteRegraCTE = false;
    ExisteRegraNFE = false;
    nota_entrada::EncerraMultiCTeEmLote();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow()
{
    TF_DetailGrid5::FormShow();
    HabilitaDesabilitaImpostoEntradaAutomatico();
    CarregaDadosNotaFiscal();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormClose(ui::CloseAction& Action)
{
    Action = ui::CloseAction::Free;
    TF_DetailGrid5::FormClose(Action);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaXML(const QByteArray& utf8)
{
    DocXML = nullptr;
    DocXMLCTe = nullptr;
    XMLDocument1.reset();
    XMLRecebido = utf8;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QString& sEspecie)
{
    XMLDocument1 = std::make_unique<fiscal::TXMLDocument>(XMLRecebido.toStdString());
    XMLDocument1->SetActive(true);
    auto texto = [](const std::string& s) { return QString::fromStdString(s); };
    if (sEspecie != QStringLiteral("NFE")) {
        DocXMLCTe = procCTe_v200::GetcteProc(*XMLDocument1);
        auto* inf = DocXMLCTe->Get_CTe()->Get_infCte();
        CNPJDestinatario = texto(inf->Get_dest()->Get_CNPJ());
        if (CNPJDestinatario.isEmpty())
            CNPJDestinatario = texto(inf->Get_dest()->Get_CPF());
        FCNPJEmitente = texto(inf->Get_emit()->Get_CNPJ());
    } else {
        DocXML = procNFe_v400::GetnfeProc(*XMLDocument1);
        auto* inf = DocXML->Get_NFe()->Get_infNFe();
        CNPJDestinatario = texto(inf->Get_dest()->Get_CNPJ());
        if (CNPJDestinatario.isEmpty())
            CNPJDestinatario = texto(inf->Get_dest()->Get_CPF());
        FCNPJEmitente = texto(inf->Get_emit()->Get_CNPJ());
        if (FCNPJEmitente.isEmpty())
            FCNPJEmitente = texto(inf->Get_emit()->Get_CPF());
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal() {}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::DefineDatas(const QDate& emissao)
{
    edt_DataEmi->setDate(emissao);
    edt_Data->setDate(emissao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::DefineCategoria(const QString& categoria)
{
    edt_CategoriaEntrada->setText(categoria);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick() {}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::MostraModal()
{
    showModal();
}
