/*
 * Builds the record editor of a bank: the bank's own fields on top, and tabs for electronic
 * payment, cheque layout, barcode types, statement history and financial products. The bank fields
 * edit the current row of the list's query directly, while the last three tabs have their own
 * queries, filtered by the bank's code and reopened when the window shows. Actions on those child
 * lists generally save a bank under edit and put it back into edit mode. Barcode types and
 * statement rows then go through their own editors, whereas product links are written by direct
 * SQL followed by a reload.
 */
#include "boletos/U_Banco_Detalhe.h"

#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe_Extrato_Bancario.h"
#include "boletos/U_Copia_Config_Boleto.h"
#include "boletos/U_Detalhe_Banco_Cheque.h"
#include "boletos/U_TipoCodBar.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;

namespace {

// Returns the widget's vertical layout, creating it on first use, so a tab can be filled in
// several steps. The widget must have either no layout or a vertical one, because Qt does not
// replace a layout that is already set.
QVBoxLayout* layoutDe(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(w->layout())) return l;
    return new QVBoxLayout(w);
}
} // namespace

// Each data source is built from the address of the query above it, so that order of declaration
// has to stay. The controls are plain pointers to widgets created with a parent on this window;
// the two child editors are deleted explicitly in the destructor.
struct TF_Banco_Detalhe::Private {
    ui::DBEdit* DBEdit1 = nullptr;          // CODIGO_BANCO
    ui::DBEdit* DBEdit2 = nullptr;          // NOME
    ui::DBEdit* DBEdit3 = nullptr;          // HOME_PAGE
    ui::DBCheckBox* DBCheckBox1 = nullptr;  // BANCO_CORRESPONDENTE
    ui::PageControl* PageControl1 = nullptr;
    ui::TabSheet* tsPagamentoEletronico = nullptr;
    ui::DBEdit* edtRemessa = nullptr;
    ui::DBEdit* edtRetorno = nullptr;
    ui::DBComboBox* cbLeiaute = nullptr;
    ui::DBEdit* edtCodigoIspb = nullptr;
    ui::DBEdit* edtVersaoLeiaute = nullptr;
    ui::DBEdit* edtDensidade = nullptr;
    ui::DBEdit* edtNumeroInicial = nullptr;
    // "Cheque": the form with one button per field, and the form's settings.
    ui::TabSheet* tsCheque = nullptr;
    ui::SpeedButton* btnChequeValor = nullptr;
    ui::SpeedButton* btnChequeExtenso = nullptr;
    ui::SpeedButton* btnChequeExtenso2 = nullptr;
    ui::SpeedButton* btnChequeNominal = nullptr;
    ui::SpeedButton* btnChequeData = nullptr;
    ui::SpeedButton* btnChequeAno = nullptr;
    ui::SpeedButton* btnChequeVencimento = nullptr;
    ui::DBEdit* edtQuantidadeLinhas = nullptr;
    ui::DBEdit* edtLargura = nullptr;
    ui::DBEdit* edtDigitoImpressora = nullptr;
    ui::DBEdit* edtQuantidadeCheques = nullptr;
    // "Tipos de Códigos de Barra".
    ui::TabSheet* tsTipoCodBar = nullptr;
    db::Query Q_TipoCodBar;
    db::UpdateSql Upd_TipoCodBar;
    db::DataSource DS_TipoCodBar{&Q_TipoCodBar};
    ui::Grid* DBGridTipoCodBar = nullptr;
    ui::SpeedButton* b_AdicionaTpCodBar = nullptr;
    ui::SpeedButton* b_ModificaTpCodBar = nullptr;
    ui::SpeedButton* b_ExcluiTpCodBar = nullptr;
    ui::SpeedButton* b_copiaTpCodBar = nullptr;
    // Null until OnCreate has run, like the statement editor below.
    TF_TipoCodBar* F_TipoCodBar = nullptr;   // owned by the window
    // "Extrato Bancário".
    ui::TabSheet* tsExtratoBancario = nullptr;
    db::Query Q_Extrato;
    db::UpdateSql Upd_Extrato;
    db::DataSource DS_Extrato{&Q_Extrato};
    ui::Grid* DBGridExtrato = nullptr;
    ui::SpeedButton* b_AdicionaExtrato = nullptr;
    ui::SpeedButton* b_ModificaExtrato = nullptr;
    ui::SpeedButton* b_ExcluiExtrato = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;   // owned by the window
    // "Produtos Financeiros".
    ui::TabSheet* tsProdutosFinanceiros = nullptr;
    // Has no UpdateSql beside it: the product buttons insert and delete links with their own
    // statements, and this query just reads them back.
    db::Query Q_ProdutoFinanceiro;
    db::DataSource DS_ProdutoFinanceiro{&Q_ProdutoFinanceiro};
    ui::Grid* DBGridProdutos = nullptr;
    ui::SpeedButton* btnAdicionaProduto = nullptr;
    ui::SpeedButton* btnExcluiProduto = nullptr;
};

// Keeps a reference to the list, which must outlive this window. The list's query and data source
// have to exist already, since the controls are bound to them here.
TF_Banco_Detalhe::TF_Banco_Detalhe(QWidget* owner, TF_Banco& lista)
    : TF_DetailGrid2(owner, QStringLiteral("F_Banco_Detalhe")), d(std::make_unique<Private>()), m_lista(lista)
{
    setCaption(QStringLiteral("Detalhes do Banco"));
    // The list's own data source, so what is typed here changes the list's current row and no copy
    // has to be carried back.
    db::DataSource* ds = &lista.DS_Banco();
    // Fills the member passed by reference and also returns it, so one call can both create the
    // control and hand it to addRow.
    auto edit = [&](ui::DBEdit*& e, QWidget* pai, const char* nome, const char* campo) {
        e = new ui::DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    auto* topo = new QFormLayout;
    Cliente()->layout()->addItem(topo);
    topo->addRow(QStringLiteral("Banco"), edit(d->DBEdit1, Cliente(), "DBEdit1", "CODIGO_BANCO"));
    topo->addRow(QStringLiteral("Nome"), edit(d->DBEdit2, Cliente(), "DBEdit2", "NOME"));
    topo->addRow(QStringLiteral("Página Web"), edit(d->DBEdit3, Cliente(), "DBEdit3", "HOME_PAGE"));
    d->DBCheckBox1 = new ui::DBCheckBox(Cliente(), QStringLiteral("DBCheckBox1"), QStringLiteral("Banco Correspondente"));
    // These texts stand for the stored 1 and 0; a new bank starts at 0 through the list's
    // after-insert defaults, so the box starts unchecked.
    d->DBCheckBox1->valueChecked = QStringLiteral("1");
    d->DBCheckBox1->valueUnchecked = QStringLiteral("0");
    d->DBCheckBox1->setDataSource(ds);
    d->DBCheckBox1->setDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
    topo->addRow(d->DBCheckBox1);

    d->PageControl1 = new ui::PageControl(Cliente(), QStringLiteral("PageControl1"));
    Cliente()->layout()->addWidget(d->PageControl1);
    d->tsPagamentoEletronico = d->PageControl1->addPage(QStringLiteral("tsPagamentoEletronico"), QStringLiteral("Pagamento Eletrônico"));
    auto* f = new QFormLayout;
    layoutDe(d->tsPagamentoEletronico)->addLayout(f);
    f->addRow(QStringLiteral("Gera Remessa"), edit(d->edtRemessa, d->tsPagamentoEletronico, "edtRemessa", "REMESSA_PAGAMENTO_ELETRONICO"));
    f->addRow(QStringLiteral("Processa Retorno"), edit(d->edtRetorno, d->tsPagamentoEletronico, "edtRetorno", "RETORNO_PAGAMENTO_ELETRONICO"));
    d->cbLeiaute = new ui::DBComboBox(d->tsPagamentoEletronico, QStringLiteral("cbLeiaute"));
    // CNAB 240 is also the default the list writes into a new bank, so the two spellings have to
    // stay equal.
    d->cbLeiaute->addItems({QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")});
    d->cbLeiaute->setDataSource(ds);
    d->cbLeiaute->setDataField(QStringLiteral("LEIAUTE_PAGFOR"));
    f->addRow(QStringLiteral("Leiaute"), d->cbLeiaute);
    f->addRow(QStringLiteral("Codigo ISPB"), edit(d->edtCodigoIspb, d->tsPagamentoEletronico, "edtCodigoIspb", "CODIGO_ISPB"));
    f->addRow(QStringLiteral("Versão Layout Arquivo"), edit(d->edtVersaoLeiaute, d->tsPagamentoEletronico, "edtVersaoLeiaute", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR"));
    f->addRow(QStringLiteral("Densidade Gravação Remessa"), edit(d->edtDensidade, d->tsPagamentoEletronico, "edtDensidade", "DENSIDADE_GRAVACAO_PAGFOR"));
    f->addRow(QStringLiteral("Número Inícial Remessa"), edit(d->edtNumeroInicial, d->tsPagamentoEletronico, "edtNumeroInicial", "NUMERO_INICIAL_REMESSA_PAGFOR"));
    // Lower case of the file settings: kept by the register's before-post rule.
    d->edtVersaoLeiaute->setMaxLength(3);
    d->edtDensidade->setMaxLength(5);
    d->edtNumeroInicial->setMaxLength(5);
    // Digits (and backspace) only, at most 8 once it holds text.
    d->edtCodigoIspb->OnKeyPress = [this](QChar& k) {
        // Character 8 is backspace; it has to pass before the digit test, which would otherwise
        // drop it.
        if (k == QChar(8)) return;
        // Setting the key to character 0 discards it. With 12345678 in the field a further 9 is
        // dropped, but if part of the text is selected the 9 passes, as it replaces the selection.
        // With 7 characters the eighth digit still goes in.
        if (!k.isDigit() || (!d->edtCodigoIspb->text().isEmpty() && d->edtCodigoIspb->text().size() >= 8 && !d->edtCodigoIspb->hasSelectedText()))
            k = QChar(0);
    };

    // The tabs appear in the order of these calls, and each call needs PageControl1 to exist
    // already.
    montaCheque();
    montaTiposCodBar();
    montaExtrato();

    d->tsProdutosFinanceiros = d->PageControl1->addPage(QStringLiteral("tsProdutosFinanceiros"), QStringLiteral("Produtos Financeiros"));
    // The inner join supplies the description shown in the grid, so a link without a matching
    // product is not listed. The link's own key is selected as well, though no column shows it,
    // because the delete button needs it.
    d->Q_ProdutoFinanceiro.setSql(QStringLiteral(
        "SELECT BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO"
        " FROM korva_fin.banco_produto_financeiro BP JOIN korva_fin.produto_financeiro P ON P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO"
        " WHERE BP.CODIGO_BANCO = :CODIGO_BANCO ORDER BY BP.ID_BANCO_PRODUTO_FINANCEIRO"));
    auto* barra = new QHBoxLayout;
    d->btnAdicionaProduto = new ui::SpeedButton(d->tsProdutosFinanceiros, QStringLiteral("btnAdicionaProduto"), QStringLiteral("Adiciona"));
    d->btnExcluiProduto = new ui::SpeedButton(d->tsProdutosFinanceiros, QStringLiteral("btnExcluiProduto"), QStringLiteral("Exclui"));
    barra->addWidget(d->btnAdicionaProduto);
    barra->addWidget(d->btnExcluiProduto);
    barra->addStretch();
    layoutDe(d->tsProdutosFinanceiros)->addLayout(barra);
    d->DBGridProdutos = new ui::Grid(d->tsProdutosFinanceiros, QStringLiteral("DBGridProdutos"));
    d->DBGridProdutos->setDataSource(&d->DS_ProdutoFinanceiro);
    d->DBGridProdutos->setReadOnly(true);
    d->DBGridProdutos->addColumn(QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"));
    d->DBGridProdutos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    layoutDe(d->tsProdutosFinanceiros)->addWidget(d->DBGridProdutos);

    setFirstTabField(d->DBEdit1);
    // Leaving the code field triggers the lookup of the name and home page stored for that code.
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    AoClicar(d->btnAdicionaProduto, this, [this] { btnAdicionaProdutoClick(); });
    AoClicar(d->btnExcluiProduto, this, [this] { btnExcluiProdutoClick(); });
    // Takes the place of the usual show handler, so FormShowBanco calls FormShow itself.
    OnShow = [this] { FormShowBanco(); };
    // The earlier handler is captured by value, since the next statement overwrites the member it
    // came from.
    const auto criacao = OnCreate;
    OnCreate = [this, criacao] {
        if (criacao) criacao();
        // The child editors receive this window and are published through globals as well. They
        // are built after the earlier OnCreate handler, by which time the queries and grids of the
        // tabs are ready.
        d->F_TipoCodBar = new TF_TipoCodBar(this, *this);
        ::F_TipoCodBar = d->F_TipoCodBar;
        d->F_Banco_Detalhe_Extrato_Bancario = new TF_Banco_Detalhe_Extrato_Bancario(this, *this);
        ::F_Banco_Detalhe_Extrato_Bancario = d->F_Banco_Detalhe_Extrato_Bancario;
    };
    finishCreate();
}

TF_Banco_Detalhe::~TF_Banco_Detalhe()
{
    // The child editors were given a reference to this window, so they are deleted while d and its
    // queries still exist. Left to the base class, their deletion would come after d was released.
    runDestroy();
    delete d->F_TipoCodBar;
    delete d->F_Banco_Detalhe_Extrato_Bancario;
}

// This is the list's query, not one of this window's own; moving its cursor changes the bank being
// edited.
db::Query& TF_Banco_Detalhe::Banco() const { return m_lista.Q_Banco(); }
db::Query& TF_Banco_Detalhe::Q_TipoCodBar() const { return d->Q_TipoCodBar; }
db::DataSource& TF_Banco_Detalhe::DS_TipoCodBar() const { return d->DS_TipoCodBar; }
db::Query& TF_Banco_Detalhe::Q_Extrato() const { return d->Q_Extrato; }
db::DataSource& TF_Banco_Detalhe::DS_Extrato() const { return d->DS_Extrato; }
db::Query& TF_Banco_Detalhe::Q_ProdutoFinanceiro() const { return d->Q_ProdutoFinanceiro; }
// This and the next accessor dereference pointers that OnCreate sets, so they must not be called
// earlier.
TF_TipoCodBar& TF_Banco_Detalhe::TipoCodBar() const { return *d->F_TipoCodBar; }
TF_Banco_Detalhe_Extrato_Bancario& TF_Banco_Detalhe::ExtratoBancario() const { return *d->F_Banco_Detalhe_Extrato_Bancario; }

// Saves a bank under edit and returns it to edit mode, so the user can go on changing it after
// working on a child list. A bank that is not being edited is left alone: no save and no new edit.
// The second test avoids calling edit() again when Grava() leaves the row in edit mode.
void TF_Banco_Detalhe::gravaBancoEEdita()
{
    db::Query& b = m_lista.Q_Banco();
    if (b.isEditing()) {
        Grava();
        if (!b.isEditing()) b.edit();
    }
}

// Lays out the Cheque tab as a drawing on the left and the form's settings on the right. The
// buttons open dialogs for the print positions, while the settings are bound straight to the
// bank's row.
void TF_Banco_Detalhe::montaCheque()
{
    db::DataSource* ds = &m_lista.DS_Banco();
    d->tsCheque = d->PageControl1->addPage(QStringLiteral("tsCheque"), QStringLiteral("Cheque"));
    // The drawing of a cheque: each field's button stands where the field prints.
    auto* desenho = new QFrame(d->tsCheque);
    desenho->setObjectName(QStringLiteral("pnDesenhoCheque"));
    desenho->setFrameShape(QFrame::Box);
    auto* g = new QGridLayout(desenho);
    // The cells follow a grid of 4 columns: the value sits in the last one, the first line of the
    // amount in words spans columns 1 to 3, and the second line spans 0 to 3.
    auto botao = [&](ui::SpeedButton*& b, const char* nome, const QString& texto, int linha, int coluna, int colunas = 1) {
        b = new ui::SpeedButton(desenho, QString::fromLatin1(nome), texto);
        g->addWidget(b, linha, coluna, 1, colunas);
        // The pointer is captured by value after it has been assigned, so the handler still knows
        // its button when this lambda's reference is gone.
        AoClicar(b, this, [this, b] { btnChequeClick(b); });
    };
    // The & marks a shortcut letter. The seven buttons use R, H, O, M, I, A and V, so a new one
    // needs a letter outside these.
    botao(d->btnChequeValor, "btnChequeValor", QStringLiteral("&R$ 1.234,78"), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Pague por este cheque"), desenho), 1, 0);
    botao(d->btnChequeExtenso, "btnChequeExtenso", QStringLiteral("(&Hum mil, Duzentos e trinta e quatro reais e Setenta e "), 1, 1, 3);
    botao(d->btnChequeExtenso2, "btnChequeExtenso2", QStringLiteral("&Oito Centavos)") + QString(40, QLatin1Char('*')), 2, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Nominal a"), desenho), 3, 0);
    botao(d->btnChequeNominal, "btnChequeNominal", QStringLiteral("No&me da Empresa"), 3, 1, 3);
    botao(d->btnChequeData, "btnChequeData", QStringLiteral("C&idade, Dia de Mês "), 4, 2);
    botao(d->btnChequeAno, "btnChequeAno", QStringLiteral("&Ano"), 4, 3);
    botao(d->btnChequeVencimento, "btnChequeVencimento", QStringLiteral("&Vencimento"), 5, 0);
    g->addWidget(new QLabel(QStringLiteral("________________________\nAssinatura"), desenho), 6, 3);
    auto* lado = new QFormLayout;
    // Unlike the constructor's helper, this one adds the row itself and takes the Cheque tab as
    // the parent.
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo, const QString& rotulo) {
        e = new ui::DBEdit(d->tsCheque, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        lado->addRow(rotulo, e);
    };
    edit(d->edtQuantidadeLinhas, "edtQuantidadeLinhas", "QUANTIDADE_LINHAS", QStringLiteral("Quantidade Linhas"));
    edit(d->edtLargura, "edtLargura", "LARGURA", QStringLiteral("Largura"));
    edit(d->edtDigitoImpressora, "edtDigitoImpressora", "DIGITO_IMPRESSORA_CHEQUE", QStringLiteral("Digito Impressora"));
    edit(d->edtQuantidadeCheques, "edtQuantidadeCheques", "QUANTIDADE_CHEQUES", QStringLiteral("Quantidade Cheques"));
    auto* h = new QHBoxLayout;
    // The stretch of 1 gives the spare width to the drawing, and the settings keep their natural
    // width.
    h->addWidget(desenho, 1);
    h->addLayout(lado);
    layoutDe(d->tsCheque)->addLayout(h);
}

// Picks the dialog class by comparing the clicked button with the seven members. A further button
// on the drawing needs its own branch here, or its click does nothing.
void TF_Banco_Detalhe::btnChequeClick(ui::SpeedButton* botao)
{
    // Made owned by this window and released when closed.
    std::unique_ptr<TF_Detalhe_Banco_Cheque> dialogo;
    if (botao == d->btnChequeValor) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Valores>(this);
    else if (botao == d->btnChequeExtenso) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso>(this);
    else if (botao == d->btnChequeExtenso2) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso2>(this);
    else if (botao == d->btnChequeNominal) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Nominal>(this);
    else if (botao == d->btnChequeData) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Data>(this);
    else if (botao == d->btnChequeAno) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Ano>(this);
    else if (botao == d->btnChequeVencimento) dialogo = std::make_unique<TF_Detalhe_Banco_Cheque_Vencimento>(this);
    // The pointer stays empty when no branch matched.
    if (dialogo) dialogo->showModal();
}

// Builds the barcode types tab: the query with its write statements, the buttons, the grid and a
// context menu that repeats the buttons. It opens no data; abreTiposCodBar does that once a bank
// is known.
void TF_Banco_Detalhe::montaTiposCodBar()
{
    d->tsTipoCodBar = d->PageControl1->addPage(QStringLiteral("tsTipoCodBar"), QStringLiteral("Tipos de Códigos de Barra"));
    // The line break after the -- comment is needed: it ends the comment, and without it the FROM
    // and WHERE would be commented out. The statements below depend on it in the same way.
    d->Q_TipoCodBar.setSql(QStringLiteral("SELECT t.* --PRG# 3467\n FROM korva_fin.tipo_codbar t WHERE t.codigo_banco = :codigo_banco"
                                       " ORDER BY ID_TIPO_CODBAR"));
    d->Upd_TipoCodBar.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.tipo_codbar --PRG# 3467\n (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)"
        " VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)"));
    // The key is among the columns written, so the WHERE uses the :OLD_ value to find the row even
    // if the key has changed.
    d->Upd_TipoCodBar.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.tipo_codbar --PRG# 3467\n SET ID_TIPO_CODBAR = :ID_TIPO_CODBAR, CODIGO_BANCO = :CODIGO_BANCO,"
        " DESCRICAO = :DESCRICAO, CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    d->Upd_TipoCodBar.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.tipo_codbar --PRG# 3467\n WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    d->Q_TipoCodBar.setUpdateObject(&d->Upd_TipoCodBar);
    d->Q_TipoCodBar.setCachedUpdates(true);

    auto* barra = new QHBoxLayout;
    d->b_AdicionaTpCodBar = new ui::SpeedButton(d->tsTipoCodBar, QStringLiteral("b_AdicionaTpCodBar"), QStringLiteral("Adiciona"));
    d->b_ModificaTpCodBar = new ui::SpeedButton(d->tsTipoCodBar, QStringLiteral("b_ModificaTpCodBar"), QStringLiteral("Modifica"));
    d->b_ExcluiTpCodBar = new ui::SpeedButton(d->tsTipoCodBar, QStringLiteral("b_ExcluiTpCodBar"), QStringLiteral("Exclui"));
    d->b_copiaTpCodBar = new ui::SpeedButton(d->tsTipoCodBar, QStringLiteral("b_copiaTpCodBar"), QStringLiteral("&Copia"));
    for (ui::SpeedButton* b : {d->b_AdicionaTpCodBar, d->b_ModificaTpCodBar, d->b_ExcluiTpCodBar, d->b_copiaTpCodBar}) barra->addWidget(b);
    barra->addStretch();
    // The colour of the standard type, explained.
    auto* legenda = new QLabel(QStringLiteral("Código de Barra Padrão"), d->tsTipoCodBar);
    legenda->setObjectName(QStringLiteral("shpPadrao"));
    legenda->setStyleSheet(QStringLiteral("QLabel { background: blue; color: white; padding: 2px; }"));
    barra->addWidget(legenda);
    layoutDe(d->tsTipoCodBar)->addLayout(barra);
    d->DBGridTipoCodBar = new ui::Grid(d->tsTipoCodBar, QStringLiteral("DBGridTipoCodBar"));
    d->DBGridTipoCodBar->setDataSource(&d->DS_TipoCodBar);
    d->DBGridTipoCodBar->setReadOnly(true);
    d->DBGridTipoCodBar->addColumn(QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"));
    d->DBGridTipoCodBar->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    // A selected row gets white text whatever its type. Otherwise the standard type is blue,
    // matching the legend, and the others are black; a null flag converts to 0 and so counts as
    // not standard. The flag has no column in the grid but is in the row, as the query selects
    // t.*.
    d->DBGridTipoCodBar->onCustomDrawCell = [](const ui::GridRow& r, const ui::GridColumn&, ui::CellStyle& s) {
        if (s.selected) s.text = Qt::white;
        else s.text = r.value(QStringLiteral("CODIGO_BARRA_PADRAO")).toInt() == 1 ? QColor(Qt::blue) : QColor(Qt::black);
    };
    d->DBGridTipoCodBar->onDblClick = [this] { b_ModificaTpCodBarClick(); };
    d->DBGridTipoCodBar->onTitleClick = [this](ui::GridColumn& c) { CliqueTituloGrid(*d->DBGridTipoCodBar, c); };
    layoutDe(d->tsTipoCodBar)->addWidget(d->DBGridTipoCodBar);
    // With this policy Qt builds the context menu from the grid's own actions, which is why each
    // item is added with addAction.
    d->DBGridTipoCodBar->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Ties a menu item to a button, so both run the same handler and a disabled button blocks its
    // menu item and shortcut too.
    auto item = [&](const QString& texto, const QKeySequence& tecla, ui::SpeedButton* b) {
        auto* a = new ui::MenuItem(d->DBGridTipoCodBar, QString(), texto);
        // The shortcut works while the focus is in this grid or a child of it. The statement grid
        // uses the same three key combinations, and this scope keeps the two apart.
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        d->DBGridTipoCodBar->addAction(a);
        AoClicar(a, this, [b] { if (b->isEnabled()) b->click(); });
    };
    item(QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), d->b_AdicionaTpCodBar);
    item(QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), d->b_ModificaTpCodBar);
    item(QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), d->b_ExcluiTpCodBar);
    // An empty key sequence leaves the copy item without a shortcut.
    item(QStringLiteral("Cópia"), QKeySequence(), d->b_copiaTpCodBar);
    AoClicar(d->b_AdicionaTpCodBar, this, [this] { b_AdicionaTpCodBarClick(); });
    AoClicar(d->b_ModificaTpCodBar, this, [this] { b_ModificaTpCodBarClick(); });
    AoClicar(d->b_ExcluiTpCodBar, this, [this] { b_ExcluiTpCodBarClick(); });
    AoClicar(d->b_copiaTpCodBar, this, [this] { b_copiaTpCodBarClick(); });
}

// Loads the barcode types of the list's current bank. The query is closed first so that it runs
// again with the new parameter. When the bank has no code yet, the comparison with null matches
// nothing and the grid stays empty.
void TF_Banco_Detalhe::abreTiposCodBar()
{
    d->Q_TipoCodBar.close();
    d->Q_TipoCodBar.paramByName(QStringLiteral("codigo_banco")).setValue(m_lista.Q_Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    d->Q_TipoCodBar.open();
}

// Tells whether the bank has a standard type other than the given one. If type 5 is the bank's
// standard, asking with 6 gives true and asking with 5 gives false. It counts rows in the
// database, not in the grid. IdTipoCodBar must not be null: <> against null matches no row, so the
// answer would be false.
bool TF_Banco_Detalhe::ExisteOutroTipoPadrao(const QVariant& CodigoBanco, const QVariant& IdTipoCodBar)
{
    return db::mainConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE codigo_banco = :1 AND codigo_barra_padrao = 1"
                                           " AND id_tipo_codbar <> :2"),
                            {CodigoBanco, IdTipoCodBar}).toInt() > 0;
}

// Saves a bank under edit, then puts it into edit mode and opens the type editor on a new row.
// Unlike gravaBancoEEdita, it also starts an edit when the bank was merely being browsed.
void TF_Banco_Detalhe::b_AdicionaTpCodBarClick()
{
    db::Query& b = m_lista.Q_Banco();
    if (b.isEditing()) Grava();
    if (b.state() == db::DatasetState::Browse) b.edit();
    if (d->b_AdicionaTpCodBar->isEnabled() && ui::visibleFlag(d->b_AdicionaTpCodBar)) d->F_TipoCodBar->NovoRegistro(d->Q_TipoCodBar);
}

// Also runs on a double click in the grid, hence the test for a closed or empty list. The bank's
// save and return to edit mode come before that test, so they happen even when there is no type to
// change.
void TF_Banco_Detalhe::b_ModificaTpCodBarClick()
{
    db::Query& b = m_lista.Q_Banco();
    if (b.isEditing()) Grava();
    if (b.state() == db::DatasetState::Browse) b.edit();
    if (!d->Q_TipoCodBar.active() || d->Q_TipoCodBar.isEmpty()) return;
    if (d->b_ModificaTpCodBar->isEnabled() && ui::visibleFlag(d->b_ModificaTpCodBar)) d->F_TipoCodBar->AlteraRegistro(d->Q_TipoCodBar);
}

// Deletes the current type in two stages: first the CONFIG_BOLETO rows that refer to it, if the
// user agrees, then the type itself through its editor. This handler does not save the bank first.
void TF_Banco_Detalhe::b_ExcluiTpCodBarClick()
{
    if (!d->b_ExcluiTpCodBar->isEnabled() || !ui::visibleFlag(d->b_ExcluiTpCodBar)) return;
    if (!d->Q_TipoCodBar.active() || d->Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"));
        return;
    }
    // Read up front, because both the count and the delete of the dependent rows need the key of
    // the type.
    const QVariant tipo = d->Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    const int campos = BuscaValor(QStringLiteral("KORVA_FIN.CONFIG_BOLETO"), QStringLiteral("COUNT(1)"), QStringLiteral("ID_TIPO_CODBAR"),
                                  QString(), tipo).toInt();
    if (campos > 0) {
        // Asked only when at least one dependent row exists. Any answer but Yes stops here with
        // the rows and the type untouched.
        if (ui::dialogs().confirm(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?"))
            != ui::ModalResult::Yes)
            return;
        // Deleted at once, before the type's own question.
        db::mainConnection().execute(QStringLiteral(" DELETE KORVA_FIN.CONFIG_BOLETO  WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"), {tipo});
    }
    d->F_TipoCodBar->ExcluiRegistro(d->Q_TipoCodBar);
    db::Query& b = m_lista.Q_Banco();
    // Limited to the browse state, so a bank already being edited or inserted keeps its pending
    // changes.
    if (b.state() == db::DatasetState::Browse) b.edit();
}

// Opens the copy dialog with the current bank and type as its source, then reloads the types and
// returns to the one that was selected.
void TF_Banco_Detalhe::b_copiaTpCodBarClick()
{
    if (!d->Q_TipoCodBar.active() || d->Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"));
        return;
    }
    // Kept in a variable because the reload below closes the query and loses the current row.
    const QVariant lembrado = d->Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    db::Query& b = m_lista.Q_Banco();
    {
        // The inner block ends the dialog's life before the list is reloaded.
        TF_Copia_Config_Boleto copia(this);
        F_Copia_Config_Boleto = &copia;
        copia.setCodigoBancoOrigem(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat());
        copia.setIdTipoCodBarOrigem(lembrado.toDouble());
        // Builds two labels of code and name, so bank 12 called Norte shows as "12 - Norte"; the
        // type's label is made the same way from its key and description.
        copia.MostraOrigem(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asString() + QStringLiteral(" - ") +
                               b.fieldByName(QStringLiteral("NOME")).asString(),
                           d->Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asString() + QStringLiteral(" - ") +
                               d->Q_TipoCodBar.fieldByName(QStringLiteral("DESCRICAO")).asString());
        copia.showModal();
    }
    // Run after the dialog whatever its result, so types it may have added to this bank appear.
    abreTiposCodBar();
    d->Q_TipoCodBar.locate(QStringLiteral("ID_TIPO_CODBAR"), lembrado);
}

// Builds the statement tab on the same plan as the barcode types, but with no copy button. It
// opens no data either; abreExtrato does.
void TF_Banco_Detalhe::montaExtrato()
{
    d->tsExtratoBancario = d->PageControl1->addPage(QStringLiteral("tsExtratoBancario"), QStringLiteral("Extrato Bancário"));
    // The history table is joined twice, once for the credit code and once for the debit code.
    // Both are left joins, so a row with just one of the two codes is still listed, with an empty
    // description for the other.
    d->Q_Extrato.setSql(QStringLiteral(
        "SELECT /*PRG# 3467*/ E.ID_HISTOR_CONCILIACAO_EXTRATO, E.CODIGO_BANCO, E.HISTORICO_CORRESPONDENTE, E.CODIGO_HISTORICO_BANCARIO,"
        " HC.DESCRICAO DESC_HIST_CRE, E.CODIGO_HISTORICO_BANCARIO_DEB, HD.DESCRICAO DESC_HIST_DEB, E.ATUALIZA_EXTRATO,"
        " E.FORMA_BUSCA_HIST_BANCARIO FROM korva_fin.historico_conciliacao_extrato E"
        " LEFT JOIN korva_fin.historico_bancario HC ON HC.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO"
        " LEFT JOIN korva_fin.historico_bancario HD ON HD.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO_DEB"
        " WHERE E.CODIGO_BANCO = :CODIGO_BANCO ORDER BY E.ID_HISTOR_CONCILIACAO_EXTRATO"));
    // Holds just the table's own columns. DESC_HIST_CRE and DESC_HIST_DEB come from the joins and
    // must stay out, or the INSERT and UPDATE would name columns taken from another table.
    const QStringList colunas = {"ID_HISTOR_CONCILIACAO_EXTRATO", "CODIGO_BANCO", "HISTORICO_CORRESPONDENTE", "CODIGO_HISTORICO_BANCARIO",
                                 "CODIGO_HISTORICO_BANCARIO_DEB", "ATUALIZA_EXTRATO", "FORMA_BUSCA_HIST_BANCARIO"};
    QStringList valores, sets;
    for (const QString& c : colunas) {
        valores << QLatin1Char(':') + c;
        // A single arg() call fills both places of %1, giving for example CODIGO_BANCO =
        // :CODIGO_BANCO.
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    d->Upd_Extrato.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.historico_conciliacao_extrato /*PRG# 3467*/ (%1) VALUES (%2)")
                                        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // As SET includes the key, the WHERE relies on its :OLD_ value.
    d->Upd_Extrato.modifySQL().setText(QStringLiteral("UPDATE korva_fin.historico_conciliacao_extrato /*PRG# 3467*/ SET %1"
                                                   " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO")
                                        .arg(sets.join(QStringLiteral(", "))));
    d->Upd_Extrato.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.historico_conciliacao_extrato /*PRG# 3467*/"
                                                   " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    d->Q_Extrato.setUpdateObject(&d->Upd_Extrato);
    d->Q_Extrato.setCachedUpdates(true);

    auto* barra = new QHBoxLayout;
    d->b_AdicionaExtrato = new ui::SpeedButton(d->tsExtratoBancario, QStringLiteral("b_AdicionaExtrato"), QStringLiteral("&Adiciona"));
    d->b_ModificaExtrato = new ui::SpeedButton(d->tsExtratoBancario, QStringLiteral("b_ModificaExtrato"), QStringLiteral("&Modifica"));
    d->b_ExcluiExtrato = new ui::SpeedButton(d->tsExtratoBancario, QStringLiteral("b_ExcluiExtrato"), QStringLiteral("&Exclui"));
    for (ui::SpeedButton* b : {d->b_AdicionaExtrato, d->b_ModificaExtrato, d->b_ExcluiExtrato}) barra->addWidget(b);
    barra->addStretch();
    layoutDe(d->tsExtratoBancario)->addLayout(barra);
    d->DBGridExtrato = new ui::Grid(d->tsExtratoBancario, QStringLiteral("DBGridExtrato"));
    d->DBGridExtrato->setDataSource(&d->DS_Extrato);
    d->DBGridExtrato->setReadOnly(true);
    d->DBGridExtrato->addColumn(QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("Descrição Extrato"));
    d->DBGridExtrato->addColumn(QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QStringLiteral("Histórico Crédito"));
    // Two columns carry the title Descrição: this one belongs to the credit code before it, the
    // later one to the debit code.
    d->DBGridExtrato->addColumn(QStringLiteral("DESC_HIST_CRE"), QStringLiteral("Descrição"));
    d->DBGridExtrato->addColumn(QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("Histórico Débito"));
    d->DBGridExtrato->addColumn(QStringLiteral("DESC_HIST_DEB"), QStringLiteral("Descrição"));
    d->DBGridExtrato->onDblClick = [this] { b_ModificaExtratoClick(); };
    d->DBGridExtrato->onTitleClick = [this](ui::GridColumn& c) { CliqueTituloGrid(*d->DBGridExtrato, c); };
    layoutDe(d->tsExtratoBancario)->addWidget(d->DBGridExtrato);
    d->DBGridExtrato->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Works as the helper of the barcode tab does, but adds its actions to this grid, so the keys
    // act on the list that has the focus.
    auto item = [&](const QString& texto, const QKeySequence& tecla, ui::SpeedButton* b) {
        auto* a = new ui::MenuItem(d->DBGridExtrato, QString(), texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        d->DBGridExtrato->addAction(a);
        AoClicar(a, this, [b] { if (b->isEnabled()) b->click(); });
    };
    item(QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), d->b_AdicionaExtrato);
    item(QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), d->b_ModificaExtrato);
    item(QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), d->b_ExcluiExtrato);
    AoClicar(d->b_AdicionaExtrato, this, [this] { b_AdicionaExtratoClick(); });
    AoClicar(d->b_ModificaExtrato, this, [this] { b_ModificaExtratoClick(); });
    AoClicar(d->b_ExcluiExtrato, this, [this] { b_ExcluiExtratoClick(); });
}

// Loads the statement rows of the list's current bank; the close before the open makes the query
// run with the new code.
void TF_Banco_Detalhe::abreExtrato()
{
    d->Q_Extrato.close();
    d->Q_Extrato.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(m_lista.Q_Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    d->Q_Extrato.open();
}

// Needs no current row, so it goes straight to the editor after the bank is saved.
void TF_Banco_Detalhe::b_AdicionaExtratoClick()
{
    gravaBancoEEdita();
    d->F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(d->Q_Extrato);
}

// Serves the button and the grid's double click. The bank is saved before the test for an empty
// list, so a pending bank edit is stored even if there is nothing to modify.
void TF_Banco_Detalhe::b_ModificaExtratoClick()
{
    gravaBancoEEdita();
    if (!d->Q_Extrato.active() || d->Q_Extrato.isEmpty()) return;
    d->F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(d->Q_Extrato);
}

// Leaves the question and the deletion to the statement editor; a closed or empty list ends here,
// after the bank's save.
void TF_Banco_Detalhe::b_ExcluiExtratoClick()
{
    gravaBancoEEdita();
    if (!d->Q_Extrato.active() || d->Q_Extrato.isEmpty()) return;
    d->F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(d->Q_Extrato);
}

// Loads the bank's products. It is also called after each direct insert or delete, since this
// query does not notice rows changed by other statements.
void TF_Banco_Detalhe::abreProdutos()
{
    d->Q_ProdutoFinanceiro.close();
    d->Q_ProdutoFinanceiro.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(m_lista.Q_Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    d->Q_ProdutoFinanceiro.open();
}

// Prepares the window each time it shows: first tab in front, child lists loaded for the current
// bank, and the identifying fields locked or freed. One editor serves the list's various banks, so
// nothing may be left over from the previous showing.
void TF_Banco_Detalhe::FormShowBanco()
{
    FormShow();
    d->PageControl1->setActivePage(d->tsPagamentoEletronico);
    abreTiposCodBar();
    abreProdutos();
    abreExtrato();
    db::Query& b = m_lista.Q_Banco();
    // A bank being inserted is always free, and the || then skips the database check. An existing
    // bank is free just while no homologation refers to it.
    LiberaCamposBanco(b.state() == db::DatasetState::Insert || !BancoPossuiHomologacao(b.fieldByName(QStringLiteral("CODIGO_BANCO")).value()));
}

// Tells whether a row of homologacao_boleto leads to this bank. The first half goes through the
// agency of the account itself, the second through the agency of its correspondent account. If an
// account at bank 1 has a correspondent account at bank 2, its homologation counts for both banks.
// An account without a correspondent drops out of the second half.
bool TF_Banco_Detalhe::BancoPossuiHomologacao(const QVariant& CodigoBanco)
{
    return db::mainConnection().scalar(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT H.SEQUENCIAL_CONTA_CORRENTE FROM korva_fin.homologacao_boleto H"
        " JOIN korva_fin.conta_corrente C ON C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE"
        " JOIN korva_fin.agencia A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA WHERE A.CODIGO_BANCO = :1"
        " UNION SELECT H.SEQUENCIAL_CONTA_CORRENTE FROM korva_fin.homologacao_boleto H"
        " JOIN korva_fin.conta_corrente C ON C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE"
        " JOIN korva_fin.conta_corrente CR ON CR.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE"
        " JOIN korva_fin.agencia A ON A.SEQUENCIAL_AGENCIA = CR.SEQUENCIAL_AGENCIA WHERE A.CODIGO_BANCO = :1) X"),
        {CodigoBanco}).toInt() > 0;
}

// Locks or frees the code, the name and the correspondent box together. The home page and the tabs
// are not affected and stay editable. The background colour is just the visible sign; the
// read-only flag does the locking.
void TF_Banco_Detalhe::LiberaCamposBanco(bool Liberar)
{
    for (ui::DBEdit* e : {d->DBEdit1, d->DBEdit2}) {
        ui::setReadOnly(e, !Liberar);
        ui::setBackground(e, Liberar ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    }
    d->DBCheckBox1->setEnabled(Liberar);
}

// Looks up the code just left and puts the stored name and home page into the row under edit. When
// no bank has that code, both fields become null. Nothing happens if the row is not being edited,
// so walking through a browsed bank changes nothing.
void TF_Banco_Detalhe::DBEdit1Exit()
{
    db::Query& b = m_lista.Q_Banco();
    if (!b.isEditing()) return;
    const QVariant codigo = b.fieldByName(QStringLiteral("CODIGO_BANCO")).value();
    // A separate query is used so that the lookup does not move the list's cursor or disturb its
    // pending edit.
    db::Query r;
    r.setSql(QStringLiteral("SELECT NOME, HOME_PAGE FROM korva_fin.banco WHERE CODIGO_BANCO = :CODIGO"));
    r.paramByName(QStringLiteral("CODIGO")).setValue(codigo);
    r.open();
    // field(0) and field(1) follow the order of the SELECT, NOME and then HOME_PAGE, so the two
    // must change together.
    b.fieldByName(QStringLiteral("NOME")).setValue(r.isEmpty() ? QVariant() : r.field(0).value());
    b.fieldByName(QStringLiteral("HOME_PAGE")).setValue(r.isEmpty() ? QVariant() : r.field(1).value());
}

// Links a product picked in the global search to the bank. The bank is saved first, as the new
// link carries its code, and the link is then inserted at once, independently of any later save in
// this window.
void TF_Banco_Detalhe::btnAdicionaProdutoClick()
{
    db::Query& b = m_lista.Q_Banco();
    gravaBancoEEdita();
    if (!F_PesquisaGlobal5) return;
    // The search dialog takes no parameters: the bank goes in as its number.
    const QVariant produto = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT P.ID_PRODUTO_FINANCEIRO \"Código\", P.DESCRICAO \"Descrição\" FROM korva_fin.produto_financeiro P"
                       " WHERE NOT EXISTS (SELECT 1 FROM korva_fin.banco_produto_financeiro BP WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO"
                       " AND BP.CODIGO_BANCO = %1)").arg(qint64(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat())),
        1, 2, 3, pgStyle::pgWordSearch);
    // Closing the search without a choice ends here, with no link added.
    if (!produto.isValid() || db::isNull(produto)) return;
    // The values are given in the order of :1, :2 and :3: a new key from the sequence, the chosen
    // product and the bank's code.
    db::mainConnection().execute(QStringLiteral("INSERT INTO korva_fin.banco_produto_financeiro (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)"
                                     " VALUES (:1, :2, :3)"),
                      {ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")), produto,
                       b.fieldByName(QStringLiteral("CODIGO_BANCO")).value()});
    abreProdutos();
}

// Removes the selected link after a question. The bank enters edit mode before the question, so it
// stays there even if the user declines.
void TF_Banco_Detalhe::btnExcluiProdutoClick()
{
    if (!d->Q_ProdutoFinanceiro.active() || d->Q_ProdutoFinanceiro.isEmpty()) return;
    db::Query& b = m_lista.Q_Banco();
    if (!b.isEditing()) b.edit();
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir o registro ?")) != ui::ModalResult::Yes) return;
    // Deletes by the link's own key, so the product itself and its links to other banks remain.
    db::mainConnection().execute(QStringLiteral("DELETE FROM korva_fin.banco_produto_financeiro WHERE ID_BANCO_PRODUTO_FINANCEIRO = :1"),
                      {d->Q_ProdutoFinanceiro.fieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO")).value()});
    abreProdutos();
}
