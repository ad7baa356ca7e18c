#include "boletos/U_Banco_Detalhe.h"

#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe_Extrato_Bancario.h"
#include "boletos/U_Copia_Config_Boleto.h"
#include "boletos/U_Detalhe_Banco_Cheque.h"
#include "boletos/U_TipoCodBar.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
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

QVBoxLayout* layoutDe(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(w->layout())) return l;
    return new QVBoxLayout(w);
}
} // namespace

TF_Banco_Detalhe::TF_Banco_Detalhe(QWidget* owner, TF_Banco& lista)
    : TF_DetailGrid2(owner, QStringLiteral("F_Banco_Detalhe")), m_lista(lista)
{
    setCaption(QStringLiteral("Detalhes do Banco"));
    db::DataSource* ds = &lista.DS_Banco;
    auto edit = [&](ui::DBEdit*& e, QWidget* pai, const char* nome, const char* campo) {
        e = new ui::DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    auto* topo = new QFormLayout;
    Cliente()->layout()->addItem(topo);
    topo->addRow(QStringLiteral("Banco"), edit(DBEdit1, Cliente(), "DBEdit1", "CODIGO_BANCO"));
    topo->addRow(QStringLiteral("Nome"), edit(DBEdit2, Cliente(), "DBEdit2", "NOME"));
    topo->addRow(QStringLiteral("Página Web"), edit(DBEdit3, Cliente(), "DBEdit3", "HOME_PAGE"));
    DBCheckBox1 = new ui::DBCheckBox(Cliente(), QStringLiteral("DBCheckBox1"), QStringLiteral("Banco Correspondente"));
    DBCheckBox1->valueChecked = QStringLiteral("1");
    DBCheckBox1->valueUnchecked = QStringLiteral("0");
    DBCheckBox1->setDataSource(ds);
    DBCheckBox1->setDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
    topo->addRow(DBCheckBox1);

    PageControl1 = new ui::PageControl(Cliente(), QStringLiteral("PageControl1"));
    Cliente()->layout()->addWidget(PageControl1);
    tsPagamentoEletronico = PageControl1->addPage(QStringLiteral("tsPagamentoEletronico"), QStringLiteral("Pagamento Eletrônico"));
    auto* f = new QFormLayout;
    layoutDe(tsPagamentoEletronico)->addLayout(f);
    f->addRow(QStringLiteral("Gera Remessa"), edit(edtRemessa, tsPagamentoEletronico, "edtRemessa", "REMESSA_PAGAMENTO_ELETRONICO"));
    f->addRow(QStringLiteral("Processa Retorno"), edit(edtRetorno, tsPagamentoEletronico, "edtRetorno", "RETORNO_PAGAMENTO_ELETRONICO"));
    cbLeiaute = new ui::DBComboBox(tsPagamentoEletronico, QStringLiteral("cbLeiaute"));
    cbLeiaute->addItems({QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")});
    cbLeiaute->setDataSource(ds);
    cbLeiaute->setDataField(QStringLiteral("LEIAUTE_PAGFOR"));
    f->addRow(QStringLiteral("Leiaute"), cbLeiaute);
    f->addRow(QStringLiteral("Codigo ISPB"), edit(edtCodigoIspb, tsPagamentoEletronico, "edtCodigoIspb", "CODIGO_ISPB"));
    f->addRow(QStringLiteral("Versão Layout Arquivo"), edit(edtVersaoLeiaute, tsPagamentoEletronico, "edtVersaoLeiaute", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR"));
    f->addRow(QStringLiteral("Densidade Gravação Remessa"), edit(edtDensidade, tsPagamentoEletronico, "edtDensidade", "DENSIDADE_GRAVACAO_PAGFOR"));
    f->addRow(QStringLiteral("Número Inícial Remessa"), edit(edtNumeroInicial, tsPagamentoEletronico, "edtNumeroInicial", "NUMERO_INICIAL_REMESSA_PAGFOR"));
    // Lower case of the file settings: kept by the register's before-post rule.
    edtVersaoLeiaute->setMaxLength(3);
    edtDensidade->setMaxLength(5);
    edtNumeroInicial->setMaxLength(5);
    // Digits (and backspace) only, at most 8 once it holds text.
    edtCodigoIspb->OnKeyPress = [this](QChar& k) {
        if (k == QChar(8)) return;
        if (!k.isDigit() || (!edtCodigoIspb->text().isEmpty() && edtCodigoIspb->text().size() >= 8 && !edtCodigoIspb->hasSelectedText()))
            k = QChar(0);
    };

    montaCheque();
    montaTiposCodBar();
    montaExtrato();

    tsProdutosFinanceiros = PageControl1->addPage(QStringLiteral("tsProdutosFinanceiros"), QStringLiteral("Produtos Financeiros"));
    Q_ProdutoFinanceiro.setSql(QStringLiteral(
        "SELECT BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO"
        " FROM korva_fin.banco_produto_financeiro BP JOIN korva_fin.produto_financeiro P ON P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO"
        " WHERE BP.CODIGO_BANCO = :CODIGO_BANCO ORDER BY BP.ID_BANCO_PRODUTO_FINANCEIRO"));
    auto* barra = new QHBoxLayout;
    btnAdicionaProduto = new ui::SpeedButton(tsProdutosFinanceiros, QStringLiteral("btnAdicionaProduto"), QStringLiteral("Adiciona"));
    btnExcluiProduto = new ui::SpeedButton(tsProdutosFinanceiros, QStringLiteral("btnExcluiProduto"), QStringLiteral("Exclui"));
    barra->addWidget(btnAdicionaProduto);
    barra->addWidget(btnExcluiProduto);
    barra->addStretch();
    layoutDe(tsProdutosFinanceiros)->addLayout(barra);
    DBGridProdutos = new ui::Grid(tsProdutosFinanceiros, QStringLiteral("DBGridProdutos"));
    DBGridProdutos->setDataSource(&DS_ProdutoFinanceiro);
    DBGridProdutos->setReadOnly(true);
    DBGridProdutos->addColumn(QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"));
    DBGridProdutos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    layoutDe(tsProdutosFinanceiros)->addWidget(DBGridProdutos);

    FirstTabField = DBEdit1;
    DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    AoClicar(btnAdicionaProduto, this, [this] { btnAdicionaProdutoClick(); });
    AoClicar(btnExcluiProduto, this, [this] { btnExcluiProdutoClick(); });
    OnShow = [this] { FormShowBanco(); };
    const auto criacao = OnCreate;
    OnCreate = [this, criacao] {
        if (criacao) criacao();
        F_TipoCodBar = new TF_TipoCodBar(this, *this);
        ::F_TipoCodBar = F_TipoCodBar;
        F_Banco_Detalhe_Extrato_Bancario = new TF_Banco_Detalhe_Extrato_Bancario(this, *this);
        ::F_Banco_Detalhe_Extrato_Bancario = F_Banco_Detalhe_Extrato_Bancario;
    };
    finishCreate();
}

TF_Banco_Detalhe::~TF_Banco_Detalhe()
{
    runDestroy();
    delete F_TipoCodBar;
    delete F_Banco_Detalhe_Extrato_Bancario;
}

db::Query& TF_Banco_Detalhe::Banco() const { return m_lista.Q_Banco; }

void TF_Banco_Detalhe::gravaBancoEEdita()
{
    db::Query& b = m_lista.Q_Banco;
    if (b.isEditing()) {
        Grava();
        if (!b.isEditing()) b.edit();
    }
}

void TF_Banco_Detalhe::montaCheque()
{
    db::DataSource* ds = &m_lista.DS_Banco;
    tsCheque = PageControl1->addPage(QStringLiteral("tsCheque"), QStringLiteral("Cheque"));
    // The drawing of a cheque: each field's button stands where the field prints.
    auto* desenho = new QFrame(tsCheque);
    desenho->setObjectName(QStringLiteral("pnDesenhoCheque"));
    desenho->setFrameShape(QFrame::Box);
    auto* g = new QGridLayout(desenho);
    auto botao = [&](ui::SpeedButton*& b, const char* nome, const QString& texto, int linha, int coluna, int colunas = 1) {
        b = new ui::SpeedButton(desenho, QString::fromLatin1(nome), texto);
        g->addWidget(b, linha, coluna, 1, colunas);
        AoClicar(b, this, [this, b] { btnChequeClick(b); });
    };
    botao(btnChequeValor, "btnChequeValor", QStringLiteral("&R$ 1.234,78"), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Pague por este cheque"), desenho), 1, 0);
    botao(btnChequeExtenso, "btnChequeExtenso", QStringLiteral("(&Hum mil, Duzentos e trinta e quatro reais e Setenta e "), 1, 1, 3);
    botao(btnChequeExtenso2, "btnChequeExtenso2", QStringLiteral("&Oito Centavos)") + QString(40, QLatin1Char('*')), 2, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Nominal a"), desenho), 3, 0);
    botao(btnChequeNominal, "btnChequeNominal", QStringLiteral("No&me da Empresa"), 3, 1, 3);
    botao(btnChequeData, "btnChequeData", QStringLiteral("C&idade, Dia de Mês "), 4, 2);
    botao(btnChequeAno, "btnChequeAno", QStringLiteral("&Ano"), 4, 3);
    botao(btnChequeVencimento, "btnChequeVencimento", QStringLiteral("&Vencimento"), 5, 0);
    g->addWidget(new QLabel(QStringLiteral("________________________\nAssinatura"), desenho), 6, 3);
    auto* lado = new QFormLayout;
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo, const QString& rotulo) {
        e = new ui::DBEdit(tsCheque, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        lado->addRow(rotulo, e);
    };
    edit(edtQuantidadeLinhas, "edtQuantidadeLinhas", "QUANTIDADE_LINHAS", QStringLiteral("Quantidade Linhas"));
    edit(edtLargura, "edtLargura", "LARGURA", QStringLiteral("Largura"));
    edit(edtDigitoImpressora, "edtDigitoImpressora", "DIGITO_IMPRESSORA_CHEQUE", QStringLiteral("Digito Impressora"));
    edit(edtQuantidadeCheques, "edtQuantidadeCheques", "QUANTIDADE_CHEQUES", QStringLiteral("Quantidade Cheques"));
    auto* h = new QHBoxLayout;
    h->addWidget(desenho, 1);
    h->addLayout(lado);
    layoutDe(tsCheque)->addLayout(h);
}

void TF_Banco_Detalhe::btnChequeClick(ui::SpeedButton* botao)
{
    // Made owned by this window and released when closed.
    std::unique_ptr<TF_Detalhe_Banco_Cheque> d;
    if (botao == btnChequeValor) d = std::make_unique<TF_Detalhe_Banco_Cheque_Valores>(this);
    else if (botao == btnChequeExtenso) d = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso>(this);
    else if (botao == btnChequeExtenso2) d = std::make_unique<TF_Detalhe_Banco_Cheque_Extenso2>(this);
    else if (botao == btnChequeNominal) d = std::make_unique<TF_Detalhe_Banco_Cheque_Nominal>(this);
    else if (botao == btnChequeData) d = std::make_unique<TF_Detalhe_Banco_Cheque_Data>(this);
    else if (botao == btnChequeAno) d = std::make_unique<TF_Detalhe_Banco_Cheque_Ano>(this);
    else if (botao == btnChequeVencimento) d = std::make_unique<TF_Detalhe_Banco_Cheque_Vencimento>(this);
    if (d) d->showModal();
}

void TF_Banco_Detalhe::montaTiposCodBar()
{
    tsTipoCodBar = PageControl1->addPage(QStringLiteral("tsTipoCodBar"), QStringLiteral("Tipos de Códigos de Barra"));
    Q_TipoCodBar.setSql(QStringLiteral("SELECT t.* --PRG# 3467\n FROM korva_fin.tipo_codbar t WHERE t.codigo_banco = :codigo_banco"
                                       " ORDER BY ID_TIPO_CODBAR"));
    Upd_TipoCodBar.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.tipo_codbar --PRG# 3467\n (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)"
        " VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)"));
    Upd_TipoCodBar.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.tipo_codbar --PRG# 3467\n SET ID_TIPO_CODBAR = :ID_TIPO_CODBAR, CODIGO_BANCO = :CODIGO_BANCO,"
        " DESCRICAO = :DESCRICAO, CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    Upd_TipoCodBar.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.tipo_codbar --PRG# 3467\n WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    Q_TipoCodBar.setUpdateObject(&Upd_TipoCodBar);
    Q_TipoCodBar.setCachedUpdates(true);

    auto* barra = new QHBoxLayout;
    b_AdicionaTpCodBar = new ui::SpeedButton(tsTipoCodBar, QStringLiteral("b_AdicionaTpCodBar"), QStringLiteral("Adiciona"));
    b_ModificaTpCodBar = new ui::SpeedButton(tsTipoCodBar, QStringLiteral("b_ModificaTpCodBar"), QStringLiteral("Modifica"));
    b_ExcluiTpCodBar = new ui::SpeedButton(tsTipoCodBar, QStringLiteral("b_ExcluiTpCodBar"), QStringLiteral("Exclui"));
    b_copiaTpCodBar = new ui::SpeedButton(tsTipoCodBar, QStringLiteral("b_copiaTpCodBar"), QStringLiteral("&Copia"));
    for (ui::SpeedButton* b : {b_AdicionaTpCodBar, b_ModificaTpCodBar, b_ExcluiTpCodBar, b_copiaTpCodBar}) barra->addWidget(b);
    barra->addStretch();
    // The colour of the standard type, explained.
    auto* legenda = new QLabel(QStringLiteral("Código de Barra Padrão"), tsTipoCodBar);
    legenda->setObjectName(QStringLiteral("shpPadrao"));
    legenda->setStyleSheet(QStringLiteral("QLabel { background: blue; color: white; padding: 2px; }"));
    barra->addWidget(legenda);
    layoutDe(tsTipoCodBar)->addLayout(barra);
    DBGridTipoCodBar = new ui::Grid(tsTipoCodBar, QStringLiteral("DBGridTipoCodBar"));
    DBGridTipoCodBar->setDataSource(&DS_TipoCodBar);
    DBGridTipoCodBar->setReadOnly(true);
    DBGridTipoCodBar->addColumn(QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"));
    DBGridTipoCodBar->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    DBGridTipoCodBar->onCustomDrawCell = [](const ui::GridRow& r, const ui::GridColumn&, ui::CellStyle& s) {
        if (s.selected) s.text = Qt::white;
        else s.text = r.value(QStringLiteral("CODIGO_BARRA_PADRAO")).toInt() == 1 ? QColor(Qt::blue) : QColor(Qt::black);
    };
    DBGridTipoCodBar->onDblClick = [this] { b_ModificaTpCodBarClick(); };
    DBGridTipoCodBar->onTitleClick = [this](ui::GridColumn& c) { CliqueTituloGrid(*DBGridTipoCodBar, c); };
    layoutDe(tsTipoCodBar)->addWidget(DBGridTipoCodBar);
    DBGridTipoCodBar->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [&](const QString& texto, const QKeySequence& tecla, ui::SpeedButton* b) {
        auto* a = new ui::MenuItem(DBGridTipoCodBar, QString(), texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGridTipoCodBar->addAction(a);
        AoClicar(a, this, [b] { if (b->isEnabled()) b->click(); });
    };
    item(QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_AdicionaTpCodBar);
    item(QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), b_ModificaTpCodBar);
    item(QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_ExcluiTpCodBar);
    item(QStringLiteral("Cópia"), QKeySequence(), b_copiaTpCodBar);
    AoClicar(b_AdicionaTpCodBar, this, [this] { b_AdicionaTpCodBarClick(); });
    AoClicar(b_ModificaTpCodBar, this, [this] { b_ModificaTpCodBarClick(); });
    AoClicar(b_ExcluiTpCodBar, this, [this] { b_ExcluiTpCodBarClick(); });
    AoClicar(b_copiaTpCodBar, this, [this] { b_copiaTpCodBarClick(); });
}

void TF_Banco_Detalhe::abreTiposCodBar()
{
    Q_TipoCodBar.close();
    Q_TipoCodBar.paramByName(QStringLiteral("codigo_banco")).setValue(m_lista.Q_Banco.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    Q_TipoCodBar.open();
}

bool TF_Banco_Detalhe::ExisteOutroTipoPadrao(const QVariant& CodigoBanco, const QVariant& IdTipoCodBar)
{
    return db::mainConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE codigo_banco = :1 AND codigo_barra_padrao = 1"
                                           " AND id_tipo_codbar <> :2"),
                            {CodigoBanco, IdTipoCodBar}).toInt() > 0;
}

void TF_Banco_Detalhe::b_AdicionaTpCodBarClick()
{
    db::Query& b = m_lista.Q_Banco;
    if (b.isEditing()) Grava();
    if (b.state() == db::DatasetState::Browse) b.edit();
    if (b_AdicionaTpCodBar->isEnabled() && ui::visibleFlag(b_AdicionaTpCodBar)) F_TipoCodBar->NovoRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::b_ModificaTpCodBarClick()
{
    db::Query& b = m_lista.Q_Banco;
    if (b.isEditing()) Grava();
    if (b.state() == db::DatasetState::Browse) b.edit();
    if (!Q_TipoCodBar.active() || Q_TipoCodBar.isEmpty()) return;
    if (b_ModificaTpCodBar->isEnabled() && ui::visibleFlag(b_ModificaTpCodBar)) F_TipoCodBar->AlteraRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::b_ExcluiTpCodBarClick()
{
    if (!b_ExcluiTpCodBar->isEnabled() || !ui::visibleFlag(b_ExcluiTpCodBar)) return;
    if (!Q_TipoCodBar.active() || Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"));
        return;
    }
    const QVariant tipo = Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    const int campos = BuscaValor(QStringLiteral("KORVA_FIN.CONFIG_BOLETO"), QStringLiteral("COUNT(1)"), QStringLiteral("ID_TIPO_CODBAR"),
                                  QString(), tipo).toInt();
    if (campos > 0) {
        if (ui::dialogs().confirm(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?"))
            != ui::ModalResult::Yes)
            return;
        // Deleted at once, before the type's own question.
        db::mainConnection().execute(QStringLiteral(" DELETE KORVA_FIN.CONFIG_BOLETO  WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"), {tipo});
    }
    F_TipoCodBar->ExcluiRegistro(Q_TipoCodBar);
    db::Query& b = m_lista.Q_Banco;
    if (b.state() == db::DatasetState::Browse) b.edit();
}

void TF_Banco_Detalhe::b_copiaTpCodBarClick()
{
    if (!Q_TipoCodBar.active() || Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"));
        return;
    }
    const QVariant lembrado = Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    db::Query& b = m_lista.Q_Banco;
    {
        TF_Copia_Config_Boleto copia(this);
        F_Copia_Config_Boleto = &copia;
        copia.codigoBancoOrigem = b.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat();
        copia.idTipoCodBarOrigem = lembrado.toDouble();
        copia.L_BancoOrigem->setText(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asString() + QStringLiteral(" - ") +
                                     b.fieldByName(QStringLiteral("NOME")).asString());
        copia.L_TipoCodBarOrigem->setText(Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asString() + QStringLiteral(" - ") +
                                          Q_TipoCodBar.fieldByName(QStringLiteral("DESCRICAO")).asString());
        copia.showModal();
    }
    abreTiposCodBar();
    Q_TipoCodBar.locate(QStringLiteral("ID_TIPO_CODBAR"), lembrado);
}

void TF_Banco_Detalhe::montaExtrato()
{
    tsExtratoBancario = PageControl1->addPage(QStringLiteral("tsExtratoBancario"), QStringLiteral("Extrato Bancário"));
    Q_Extrato.setSql(QStringLiteral(
        "SELECT /*PRG# 3467*/ E.ID_HISTOR_CONCILIACAO_EXTRATO, E.CODIGO_BANCO, E.HISTORICO_CORRESPONDENTE, E.CODIGO_HISTORICO_BANCARIO,"
        " HC.DESCRICAO DESC_HIST_CRE, E.CODIGO_HISTORICO_BANCARIO_DEB, HD.DESCRICAO DESC_HIST_DEB, E.ATUALIZA_EXTRATO,"
        " E.FORMA_BUSCA_HIST_BANCARIO FROM korva_fin.historico_conciliacao_extrato E"
        " LEFT JOIN korva_fin.historico_bancario HC ON HC.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO"
        " LEFT JOIN korva_fin.historico_bancario HD ON HD.CODIGO_HISTORICO_BANCARIO = E.CODIGO_HISTORICO_BANCARIO_DEB"
        " WHERE E.CODIGO_BANCO = :CODIGO_BANCO ORDER BY E.ID_HISTOR_CONCILIACAO_EXTRATO"));
    const QStringList colunas = {"ID_HISTOR_CONCILIACAO_EXTRATO", "CODIGO_BANCO", "HISTORICO_CORRESPONDENTE", "CODIGO_HISTORICO_BANCARIO",
                                 "CODIGO_HISTORICO_BANCARIO_DEB", "ATUALIZA_EXTRATO", "FORMA_BUSCA_HIST_BANCARIO"};
    QStringList valores, sets;
    for (const QString& c : colunas) {
        valores << QLatin1Char(':') + c;
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    Upd_Extrato.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.historico_conciliacao_extrato /*PRG# 3467*/ (%1) VALUES (%2)")
                                        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    Upd_Extrato.modifySQL().setText(QStringLiteral("UPDATE korva_fin.historico_conciliacao_extrato /*PRG# 3467*/ SET %1"
                                                   " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO")
                                        .arg(sets.join(QStringLiteral(", "))));
    Upd_Extrato.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.historico_conciliacao_extrato /*PRG# 3467*/"
                                                   " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    Q_Extrato.setUpdateObject(&Upd_Extrato);
    Q_Extrato.setCachedUpdates(true);

    auto* barra = new QHBoxLayout;
    b_AdicionaExtrato = new ui::SpeedButton(tsExtratoBancario, QStringLiteral("b_AdicionaExtrato"), QStringLiteral("&Adiciona"));
    b_ModificaExtrato = new ui::SpeedButton(tsExtratoBancario, QStringLiteral("b_ModificaExtrato"), QStringLiteral("&Modifica"));
    b_ExcluiExtrato = new ui::SpeedButton(tsExtratoBancario, QStringLiteral("b_ExcluiExtrato"), QStringLiteral("&Exclui"));
    for (ui::SpeedButton* b : {b_AdicionaExtrato, b_ModificaExtrato, b_ExcluiExtrato}) barra->addWidget(b);
    barra->addStretch();
    layoutDe(tsExtratoBancario)->addLayout(barra);
    DBGridExtrato = new ui::Grid(tsExtratoBancario, QStringLiteral("DBGridExtrato"));
    DBGridExtrato->setDataSource(&DS_Extrato);
    DBGridExtrato->setReadOnly(true);
    DBGridExtrato->addColumn(QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("Descrição Extrato"));
    DBGridExtrato->addColumn(QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QStringLiteral("Histórico Crédito"));
    DBGridExtrato->addColumn(QStringLiteral("DESC_HIST_CRE"), QStringLiteral("Descrição"));
    DBGridExtrato->addColumn(QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("Histórico Débito"));
    DBGridExtrato->addColumn(QStringLiteral("DESC_HIST_DEB"), QStringLiteral("Descrição"));
    DBGridExtrato->onDblClick = [this] { b_ModificaExtratoClick(); };
    DBGridExtrato->onTitleClick = [this](ui::GridColumn& c) { CliqueTituloGrid(*DBGridExtrato, c); };
    layoutDe(tsExtratoBancario)->addWidget(DBGridExtrato);
    DBGridExtrato->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [&](const QString& texto, const QKeySequence& tecla, ui::SpeedButton* b) {
        auto* a = new ui::MenuItem(DBGridExtrato, QString(), texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGridExtrato->addAction(a);
        AoClicar(a, this, [b] { if (b->isEnabled()) b->click(); });
    };
    item(QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_AdicionaExtrato);
    item(QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), b_ModificaExtrato);
    item(QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_ExcluiExtrato);
    AoClicar(b_AdicionaExtrato, this, [this] { b_AdicionaExtratoClick(); });
    AoClicar(b_ModificaExtrato, this, [this] { b_ModificaExtratoClick(); });
    AoClicar(b_ExcluiExtrato, this, [this] { b_ExcluiExtratoClick(); });
}

void TF_Banco_Detalhe::abreExtrato()
{
    Q_Extrato.close();
    Q_Extrato.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(m_lista.Q_Banco.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    Q_Extrato.open();
}

void TF_Banco_Detalhe::b_AdicionaExtratoClick()
{
    gravaBancoEEdita();
    F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(Q_Extrato);
}

void TF_Banco_Detalhe::b_ModificaExtratoClick()
{
    gravaBancoEEdita();
    if (!Q_Extrato.active() || Q_Extrato.isEmpty()) return;
    F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(Q_Extrato);
}

void TF_Banco_Detalhe::b_ExcluiExtratoClick()
{
    gravaBancoEEdita();
    if (!Q_Extrato.active() || Q_Extrato.isEmpty()) return;
    F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(Q_Extrato);
}

void TF_Banco_Detalhe::abreProdutos()
{
    Q_ProdutoFinanceiro.close();
    Q_ProdutoFinanceiro.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(m_lista.Q_Banco.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    Q_ProdutoFinanceiro.open();
}

void TF_Banco_Detalhe::FormShowBanco()
{
    FormShow();
    PageControl1->setActivePage(tsPagamentoEletronico);
    abreTiposCodBar();
    abreProdutos();
    abreExtrato();
    db::Query& b = m_lista.Q_Banco;
    LiberaCamposBanco(b.state() == db::DatasetState::Insert || !BancoPossuiHomologacao(b.fieldByName(QStringLiteral("CODIGO_BANCO")).value()));
}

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

void TF_Banco_Detalhe::LiberaCamposBanco(bool Liberar)
{
    for (ui::DBEdit* e : {DBEdit1, DBEdit2}) {
        ui::setReadOnly(e, !Liberar);
        ui::setBackground(e, Liberar ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    }
    DBCheckBox1->setEnabled(Liberar);
}

void TF_Banco_Detalhe::DBEdit1Exit()
{
    db::Query& b = m_lista.Q_Banco;
    if (!b.isEditing()) return;
    const QVariant codigo = b.fieldByName(QStringLiteral("CODIGO_BANCO")).value();
    db::Query r;
    r.setSql(QStringLiteral("SELECT NOME, HOME_PAGE FROM korva_fin.banco WHERE CODIGO_BANCO = :CODIGO"));
    r.paramByName(QStringLiteral("CODIGO")).setValue(codigo);
    r.open();
    b.fieldByName(QStringLiteral("NOME")).setValue(r.isEmpty() ? QVariant() : r.field(0).value());
    b.fieldByName(QStringLiteral("HOME_PAGE")).setValue(r.isEmpty() ? QVariant() : r.field(1).value());
}

void TF_Banco_Detalhe::btnAdicionaProdutoClick()
{
    db::Query& b = m_lista.Q_Banco;
    gravaBancoEEdita();
    if (!F_PesquisaGlobal5) return;
    // The search dialog takes no parameters: the bank goes in as its number.
    const QVariant produto = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT P.ID_PRODUTO_FINANCEIRO \"Código\", P.DESCRICAO \"Descrição\" FROM korva_fin.produto_financeiro P"
                       " WHERE NOT EXISTS (SELECT 1 FROM korva_fin.banco_produto_financeiro BP WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO"
                       " AND BP.CODIGO_BANCO = %1)").arg(qint64(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat())),
        1, 2, 3, pgStyle::pgWordSearch);
    if (!produto.isValid() || db::isNull(produto)) return;
    db::mainConnection().execute(QStringLiteral("INSERT INTO korva_fin.banco_produto_financeiro (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)"
                                     " VALUES (:1, :2, :3)"),
                      {ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")), produto,
                       b.fieldByName(QStringLiteral("CODIGO_BANCO")).value()});
    abreProdutos();
}

void TF_Banco_Detalhe::btnExcluiProdutoClick()
{
    if (!Q_ProdutoFinanceiro.active() || Q_ProdutoFinanceiro.isEmpty()) return;
    db::Query& b = m_lista.Q_Banco;
    if (!b.isEditing()) b.edit();
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir o registro ?")) != ui::ModalResult::Yes) return;
    db::mainConnection().execute(QStringLiteral("DELETE FROM korva_fin.banco_produto_financeiro WHERE ID_BANCO_PRODUTO_FINANCEIRO = :1"),
                      {Q_ProdutoFinanceiro.fieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO")).value()});
    abreProdutos();
}
