#include "boletos/U_Banco_Detalhe.h"

#include "boletos/U_Banco.h"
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
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;

namespace {
db::Connection& conexao() { return db::Database::byAlias(QStringLiteral("Data_Base"))->connection(); }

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
    finishCreate();
}

TF_Banco_Detalhe::~TF_Banco_Detalhe()
{
    runDestroy();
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
    abreProdutos();
    db::Query& b = m_lista.Q_Banco;
    LiberaCamposBanco(b.state() == db::DatasetState::Insert || !BancoPossuiHomologacao(b.fieldByName(QStringLiteral("CODIGO_BANCO")).value()));
}

bool TF_Banco_Detalhe::BancoPossuiHomologacao(const QVariant& CodigoBanco)
{
    return conexao().scalar(QStringLiteral(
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
    if (b.isEditing()) {
        Grava();
        if (!b.isEditing()) b.edit();
    }
    if (!F_PesquisaGlobal5) return;
    // The search dialog takes no parameters: the bank goes in as its number.
    const QVariant produto = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT P.ID_PRODUTO_FINANCEIRO \"Código\", P.DESCRICAO \"Descrição\" FROM korva_fin.produto_financeiro P"
                       " WHERE NOT EXISTS (SELECT 1 FROM korva_fin.banco_produto_financeiro BP WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO"
                       " AND BP.CODIGO_BANCO = %1)").arg(qint64(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat())),
        1, 2, 3, pgStyle::pgWordSearch);
    if (!produto.isValid() || db::isNull(produto)) return;
    conexao().execute(QStringLiteral("INSERT INTO korva_fin.banco_produto_financeiro (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)"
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
    conexao().execute(QStringLiteral("DELETE FROM korva_fin.banco_produto_financeiro WHERE ID_BANCO_PRODUTO_FINANCEIRO = :1"),
                      {Q_ProdutoFinanceiro.fieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO")).value()});
    abreProdutos();
}
