#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/ApoioJanelas.h"
#include "payables/janelas/AberturaTitulo.h"

#include "payables/titulos/GeracaoParcelas.h"
#include "payables/titulos/RegrasTituloPagar.h"
#include "payables/janelas/U_GerarParcelasContasPagar.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/titulos/ValorLiquido.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

#include <QPalette>
#include <QScrollArea>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;
using platform::db::DatasetState;
using platform::db::Field;

namespace {

using payables::apoio::conexao;

using payables::apoio::vazio;

using payables::apoio::kBranco;
using payables::apoio::kCinza;

using payables::apoio::layoutDe;

void habilita(QWidget* w, bool on, bool pinta = false)
{
    if (!w) return;
    w->setEnabled(on);
    if (pinta) ui::setBackground(w, on ? kBranco : kCinza);
}

} // namespace

TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(QWidget* owner, TF_Titulo_Pagar& lista)
    : TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe")), d(std::make_unique<Private>(lista))
{
    setCaption(QStringLiteral("Título Pagar Detalhe"));
    d->b_parcela = BotaoBarra(barra(), QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"),
                           QStringLiteral("Gera as parcelas do Título"));
    montaCabecalho();
    // The tabs scroll inside the window, below the header: the window fits a small screen.
    auto* sbAbas = new QScrollArea(Cliente());
    sbAbas->setObjectName(QStringLiteral("sbAbas"));
    sbAbas->setWidgetResizable(true);
    sbAbas->setFrameShape(QFrame::NoFrame);
    sbAbas->setMinimumSize(760, 380);
    d->PageControl1 = new ui::PageControl(sbAbas, QStringLiteral("PageControl1"));
    sbAbas->setWidget(d->PageControl1);
    Cliente()->layout()->addWidget(sbAbas);
    montaDocumento();
    montaDistribuicao();
    montaTabelaRateio();
    montaFavorecido();
    montaModalidade();
    montaHistoricoPagamento();
    montaOcorrencias();
    montaNotaEntrada();
    montaHistoricos();
    montaMoeda();
    montaModalidadeTitulo();

    // The origin group by the setting utiliza_academico.
    m_letras = LeConfiguracao(QStringLiteral("utiliza_academico")).toInt() == 1
                   ? QStringList{"M", "T", "A", "D", "P", "C", "O", "L"}
                   : QStringList{"M", "T", "A", "D", "P", "O", "L"};
    static const QHash<QString, QString> titulos = {
        {"M", "Notas de Entradas"}, {"T", "Contratos"}, {"A", "Adiantamento"}, {"D", "Outras Despesas"},
        {"P", "Previsões"}, {"C", "Acadêmico"}, {"O", "Conversão"}, {"L", "Folha Pagamento"}};
    QStringList itens;
    for (const QString& l : m_letras) itens << titulos.value(l);
    d->RG_Origem->setItems(itens);
    d->RG_Origem->setValues(m_letras);
    d->RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('A')), d->AdiantamentoFornecedorDetalhe);

    d->F_Titulo_Pagar_Detalhe_Modalidade =
        new TF_Titulo_Pagar_Detalhe_Modalidade(this, d->Modalidades.DS_Titulo_Modalidade, &d->Lista.DS_TituloPagar());
    d->F_Titulo_Pagar_Detalhe_Modalidade->v_nota_entrada_fechado = [this] { return d->v_nota_entrada_fechado; };
    d->F_GerarParcelasContasPagar = new TF_GerarParcelasContasPagar(this, *this);
    d->F_Titulo_Pagar_Detalhe_Custo = new TF_Titulo_Pagar_Detalhe_Custo(this, *this);
    d->F_Titulo_Pagar_Detalhe_Ocorrencia = new TF_Titulo_Pagar_Detalhe_Ocorrencia(this, *this);
    d->F_Titulo_Pagar_Detalhe_Anexos = new TF_Titulo_Pagar_Detalhe_Anexos(this, *this);
    d->F_Titulo_Pagar_Detalhe_Anexos->OnCommit = [this](bool) { GravaArquivoAnexado(); };

    AoClicar(d->b_parcela, this, [this] { b_parcelaClick(); });
    AoClicar(d->SpeedButton1, this, [this] { SpeedButton1Click(); });
    AoClicar(d->SpeedButton2, this, [this] { SpeedButton2Click(); });
    AoClicar(d->SpeedButton3, this, [this] { SpeedButton3Click(); });
    AoClicar(d->b_adiciona, this, [this] { b_adicionaClick(); });
    AoClicar(d->b_modifica, this, [this] { b_modificaClick(); });
    AoClicar(d->b_exclui, this, [this] { b_excluiClick(); });
    d->DBGrid2->onDblClick = [this] { b_modificaClick(); };
    // The grids' pop-up menus: the items of each tab's buttons.
    payables::apoio::menuDaGrade(this, d->DBGrid2, QStringLiteral("PopupMenu2"),
                                 {{"Adiciona1", d->b_adiciona->text(), QKeySequence(), d->b_adiciona},
                                  {"Modifica1", d->b_modifica->text(), QKeySequence(), d->b_modifica},
                                  {"Exclui1", d->b_exclui->text(), QKeySequence(), d->b_exclui}});
    payables::apoio::menuDaGrade(this, d->DBGrid3, QStringLiteral("PopupMenu1"),
                                 {{"MenuItem1", QStringLiteral("Ad&iciona"), QKeySequence(Qt::Key_Insert), d->SpeedButton1},
                                  {"MenuItem2", QStringLiteral("&Modifica"), QKeySequence(Qt::Key_Return), d->SpeedButton2},
                                  {"MenuItem3", QStringLiteral("Excl&ui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), d->SpeedButton3}});
    d->DBGrid3->onDblClick = [this] { if (d->SpeedButton2->isEnabled()) SpeedButton2Click(); };
    d->PageControl1->OnChange = [this] { PageControl1Change(); };

    d->DBEdit20->OnExit = [this] { DBEdit20Exit(); };
    d->DBEdit13->OnExit = [this] { DBEdit13Exit(); };
    d->DBEdit15->OnExit = [this] { DBEdit15Exit(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    d->DBEdit10->OnExit = [this] { DBEdit10Exit(); };
    d->DBDateEdit2->OnExit = [this] { DBDateEdit2Exit(); };
    d->DBDateEdit3->OnExit = [this] { DBDateEdit3Exit(); };
    // The fine's exit checks the discount limit date as the limit date's own exit does.
    d->DBEdit8->OnExit = [this] { DBDateEdit4Exit(); };
    for (ui::DBEdit* e : {d->DBEdit9, d->DBEdit14, d->dbEdtTaxaBoleto})
        e->OnExit = [this] { CalculaValorLiquido(); };
    for (ui::DBEdit* e : {d->DBEdit7, d->DBEdit3})
        e->OnExit = [this] { DBEdit7Exit(); };
    d->dbMultaPerc->OnExit = [this] { dbMultaPercExit(); };
    d->dbMoraPerc->OnExit = [this] { dbMoraPercExit(); };
    d->DBEdit12->OnExit = [this] { DBEdit12Exit(); };
    d->AdrockDBCalcEdit4->OnExit = [this] { AdrockDBCalcEdit4Exit(); };
    d->DBComboBox1->OnExit = [this] { DBComboBox1Exit(); };
    d->DBEdit16->OnExit = [this] { DBEdit16Exit(); };
    d->DBDateEdit4->OnExit = [this] { DBDateEdit4Exit(); };

    montaPesquisasCabecalho();

    OnShow = [this] { FormShowTitulo(); };
    OnClose = [this](ui::CloseAction& a) { FormCloseTitulo(a); };
    disconnect(B_Grava(), nullptr, this, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClickTitulo(); });
    disconnect(B_Novo(), nullptr, this, nullptr);
    AoClicar(B_Novo(), this, [this] { B_NovoClickTitulo(); });
    finishCreate();
    resize(1000, 680);
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe()
{
    // The origin group's focus watch reads this window's parts, gone before QDialog's
    // destructor hides the window and moves the focus.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    runDestroy();
}

TF_Titulo_Pagar& TF_Titulo_Pagar_Detalhe::Lista() const { return d->Lista; }
void TF_Titulo_Pagar_Detalhe::setAprovacao(bool v) { d->aprovacao = v; }
bool TF_Titulo_Pagar_Detalhe::v_nota_entrada_fechado() const { return d->v_nota_entrada_fechado; }
void TF_Titulo_Pagar_Detalhe::setV_nota_entrada_fechado(bool v) { d->v_nota_entrada_fechado = v; }
bool TF_Titulo_Pagar_Detalhe::altera_distribuicao() const { return d->altera_distribuicao; }
void TF_Titulo_Pagar_Detalhe::setAltera_distribuicao(bool v) { d->altera_distribuicao = v; }
void TF_Titulo_Pagar_Detalhe::setPlano_contas_unificado(int v) { d->plano_contas_unificado = v; }
bool TF_Titulo_Pagar_Detalhe::nao_gravou() const { return d->nao_gravou; }
bool TF_Titulo_Pagar_Detalhe::AtivaOuDesativa() const { return d->AtivaOuDesativa; }
void TF_Titulo_Pagar_Detalhe::setAtivaOuDesativa(bool v) { d->AtivaOuDesativa = v; }
bool TF_Titulo_Pagar_Detalhe::AdiantamentoFornecedorDetalhe() const { return d->AdiantamentoFornecedorDetalhe; }
void TF_Titulo_Pagar_Detalhe::setAdiantamentoFornecedorDetalhe(bool v) { d->AdiantamentoFornecedorDetalhe = v; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_Pagar() { return d->Q_Custo_Titulo_Pagar; }
db::DataSource& TF_Titulo_Pagar_Detalhe::DS_Custo_Titulo_Pagar() { return d->DS_Custo_Titulo_Pagar; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Total_Custo() { return d->Q_Total_Custo; }
db::DataSource& TF_Titulo_Pagar_Detalhe::DS_Total_Custo() { return d->DS_Total_Custo; }
ConsultaTituloModalidade& TF_Titulo_Pagar_Detalhe::Modalidades() { return d->Modalidades; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrencia() { return d->Q_HistoricoOcorrencia; }
db::DataSource& TF_Titulo_Pagar_Detalhe::DS_HistoricoOcorrencia() { return d->DS_HistoricoOcorrencia; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexos() { return d->Q_TituloPagarAnexos; }
db::DataSource& TF_Titulo_Pagar_Detalhe::DS_TituloPagarAnexos() { return d->DS_TituloPagarAnexos; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Baixa() { return d->Q_Baixa; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Resumo() { return d->Q_Resumo; }
platform::report::Report& TF_Titulo_Pagar_Detalhe::RB_Relatorio() { return d->RB_Relatorio; }
const QString& TF_Titulo_Pagar_Detalhe::sql_baixa() const { return d->sql_baixa; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_NotaEntrada() { return d->Q_NotaEntrada; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_TipoBaixa() { return d->Q_TipoBaixa; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Total() { return d->Q_Total; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_HistoricoCancelamentoPagFor() { return d->Q_HistoricoCancelamentoPagFor; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_ConversaoOrigem() { return d->Q_ConversaoOrigem; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_ConversaoDestino() { return d->Q_ConversaoDestino; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_TitulosAdiantamento() { return d->Q_TitulosAdiantamento; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_HistoricoCancelamento() { return d->Q_HistoricoCancelamento; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Cotacao() { return d->Q_Cotacao; }
db::Query& TF_Titulo_Pagar_Detalhe::Q_Total_Modalidade() { return d->Q_Total_Modalidade; }

// ------------------------------------------------------------------ layout

void TF_Titulo_Pagar_Detalhe::montaCabecalho()
{
    db::DataSource* ds = &d->Lista.DS_TituloPagar();
    d->Panel1 = new ui::Panel(Cliente(), QStringLiteral("Panel1"));
    auto* g = new QGridLayout(d->Panel1);
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo) {
        e = new ui::DBEdit(d->Panel1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
    };
    auto texto = [&](ui::DBText*& t, const char* nome, const char* campo) {
        t = new ui::DBText(d->Panel1, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
    };
    auto botao = [&](ui::SpeedButton*& b, const char* nome) {
        b = new ui::SpeedButton(d->Panel1, QString::fromLatin1(nome), QStringLiteral("..."));
    };
    texto(d->DBText1, "DBText1", "SEQUENCIAL_TITULO_PAGAR");
    edit(d->DBEdit20, "DBEdit20", "CODIGO_EMPRESA");
    botao(d->b_Empresa, "b_Empresa");
    texto(d->DBTextEmpresa, "DBTextEmpresa", "RAZAO_SOCIAL_EMPRESA");
    edit(d->DBEdit13, "DBEdit13", "CODIGO_EMPRESA_LOCAL");
    botao(d->B_Local, "B_Local");
    texto(d->DBTextLocal, "DBTextLocal", "RAZAO_SOCIAL_LOCAL");
    edit(d->DBEdit15, "DBEdit15", "CODIGO_ESPECIE");
    botao(d->B_Especie, "B_Especie");
    texto(d->DBTextEspecie, "DBTextEspecie", "DESCRICAO_ESPECIE_TITULO");
    edit(d->DBEdit1, "DBEdit1", "NUMERO_TITULO");
    edit(d->DBEdit2, "DBEdit2", "CODIGO_FORNECEDOR");
    botao(d->b_Fornecedor, "b_Fornecedor");
    texto(d->DBTextFornecedor, "DBTextFornecedor", "RAZAO_SOCIAL_FORNECEDOR");
    texto(d->DBTextCnpj, "DBTextCnpj", "CGC_FORNECEDOR");
    d->RG_Origem = new ui::DBRadioGroup(d->Panel1, QStringLiteral("RG_Origem"), QStringLiteral("Origem"));
    d->RG_Origem->setDataSource(ds);
    d->RG_Origem->setDataField(QStringLiteral("ORIGEM"));
    int r = 0;
    auto linha = [&](const char* rotulo, std::initializer_list<QWidget*> ws) {
        g->addWidget(new ui::Label(d->Panel1, QString(), QString::fromUtf8(rotulo)), r, 0);
        int c = 1;
        for (QWidget* w : ws) g->addWidget(w, r, c++);
        ++r;
    };
    linha("Chave", {d->DBText1});
    linha("Empresa", {d->DBEdit20, d->b_Empresa, d->DBTextEmpresa});
    linha("Local", {d->DBEdit13, d->B_Local, d->DBTextLocal});
    linha("Espécie", {d->DBEdit15, d->B_Especie, d->DBTextEspecie});
    linha("Número", {d->DBEdit1});
    linha("Fornecedor", {d->DBEdit2, d->b_Fornecedor, d->DBTextFornecedor});
    linha("CNPJ", {d->DBTextCnpj});
    g->addWidget(d->RG_Origem, 0, 4, r, 1);
    Cliente()->layout()->addWidget(d->Panel1);
    setFirstTabField(d->RG_Origem);
}

void TF_Titulo_Pagar_Detalhe::montaDocumento()
{
    db::DataSource* ds = &d->Lista.DS_TituloPagar();
    d->TabSheet1 = d->PageControl1->addPage(QStringLiteral("TabSheet1"), QStringLiteral("Documento"));
    auto* f = new QFormLayout;
    layoutDe(d->TabSheet1)->addLayout(f);
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo, const char* rotulo) {
        e = new ui::DBEdit(d->TabSheet1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    auto data = [&](ui::DBDateEdit*& e, const char* nome, const char* campo, const char* rotulo) {
        e = new ui::DBDateEdit(d->TabSheet1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    auto texto = [&](ui::DBText*& t, const char* nome, const char* campo, const char* rotulo) {
        t = new ui::DBText(d->TabSheet1, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), t);
    };
    data(d->DBDateEdit1, "DBDateEdit1", "DATA_EMISSAO", "Emissão");
    data(d->DBDateEdit2, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original");
    data(d->DBDateEdit3, "DBDateEdit3", "DATA_VENCIMENTO", "Vencimento");
    edit(d->DBEdit7, "DBEdit7", "VALOR", "Valor");
    edit(d->DBEdit4, "DBEdit4", "CODIGO_INDICE", "Moeda");
    texto(d->DBTextIndice, "DBTextIndice", "DESCRICAO_INDICE", "");
    edit(d->AdrockDBCalcEdit4, "AdrockDBCalcEdit4", "DESCONTO", "Desconto");
    d->DBComboBox1 = new ui::DBComboBox(d->TabSheet1, QStringLiteral("DBComboBox1"));
    d->DBComboBox1->addItems({QStringLiteral("%"), QStringLiteral("$")});
    d->DBComboBox1->setDataSource(ds);
    d->DBComboBox1->setDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    f->addRow(QString(), d->DBComboBox1);
    data(d->DBDateEdit4, "DBDateEdit4", "DATA_DESCONTO", "Até");
    {
        // The daily discount holds until the due date, as its second label says.
        auto* linha = new QWidget(d->TabSheet1);
        auto* l = new QHBoxLayout(linha);
        l->setContentsMargins(0, 0, 0, 0);
        d->DBEdit16 = new ui::DBEdit(linha, QStringLiteral("DBEdit16"));
        d->DBEdit16->setDataSource(ds);
        d->DBEdit16->setDataField(QStringLiteral("DESCONTO_DIARIO"));
        l->addWidget(d->DBEdit16);
        l->addWidget(new ui::Label(linha, QStringLiteral("lblDescontoDiarioAteVencimento"), QStringLiteral("Até Vencimento")));
        l->addStretch();
        f->addRow(QStringLiteral("Desconto Diário"), linha);
    }
    edit(d->dbMultaPerc, "dbMultaPerc", "JUROS_MULTA", "% Multa");
    edit(d->DBEdit8, "DBEdit8", "MULTA", "Multa");
    edit(d->dbMoraPerc, "dbMoraPerc", "JUROS_MORA", "% Mora");
    edit(d->DBEdit9, "DBEdit9", "MORA_DIARIA", "Mora Diária");
    edit(d->DBEdit12, "DBEdit12", "VALOR_JUROS", "Valor Juros");
    edit(d->DBEdit14, "DBEdit14", "DESPESAS", "Despesas");
    texto(d->DBText26, "DBText26", "ABATIMENTO", "Abatimento");
    edit(d->dbEdtTaxaBoleto, "dbEdtTaxaBoleto", "TAXA_BOLETO", "Taxa de Boleto");
    edit(d->DBEdit11, "DBEdit11", "NUMERO_TITULO_BANCO", "Nº Título Banco");
    edit(d->DBEdit10, "DBEdit10", "CODIGO_BANCO", "Banco Portador");
    texto(d->DBTextBanco, "DBTextBanco", "NOME_BANCO", "");
    texto(d->DBTextValorLiquido, "DBTextValorLiquido", "VALOR_LIQUIDO", "Valor Líquido");
    // The remarks: the title's own and the text sent with its electronic payment.
    d->pgObservacao = new ui::PageControl(d->TabSheet1, QStringLiteral("pgObservacao"));
    ui::TabSheet* tbObservacao = d->pgObservacao->addPage(QStringLiteral("tbObservacao"), QStringLiteral("Observação"));
    ui::TabSheet* tbPagEletronico =
        d->pgObservacao->addPage(QStringLiteral("tbObservacaoPagEletronico"), QStringLiteral("Observação Pagamento Eletrônico"));
    d->edmObservacao = new ui::DBMemo(tbObservacao, QStringLiteral("edmObservacao"));
    d->edmObservacao->setDataSource(ds);
    d->edmObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    d->edmObservacao->setMaxLength(1024);
    layoutDe(tbObservacao)->addWidget(d->edmObservacao);
    d->edmObservacaoPagEletronico = new ui::DBMemo(tbPagEletronico, QStringLiteral("edmObservacaoPagEletronico"));
    d->edmObservacaoPagEletronico->setDataSource(ds);
    d->edmObservacaoPagEletronico->setDataField(QStringLiteral("OBSERVACAO_PAGFOR"));
    d->edmObservacaoPagEletronico->setMaxLength(40);
    layoutDe(tbPagEletronico)->addWidget(d->edmObservacaoPagEletronico);
    d->pgObservacao->setMaximumHeight(140);
    f->addRow(d->pgObservacao);
}

void TF_Titulo_Pagar_Detalhe::montaDistribuicao()
{
    d->TabSheet2 = d->PageControl1->addPage(QStringLiteral("TabSheet2"), QStringLiteral("Distribuição Financeira"));
    d->Q_Custo_Titulo_Pagar.setSql(QStringLiteral(
        "SELECT /*PRG #4044*/ C.ID_CUSTO_TITULO_PAGAR, C.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.CODIGO_EMPENHO,"
        " C.VALOR, C.ORIGEM, C.ID_HISTORICO, C.OBSERVACAO, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO,"
        " CASE WHEN C.CODIGO_OBJETO_CUSTO IS NOT NULL THEN '(' || TRIM(TO_CHAR(C.CODIGO_OBJETO_CUSTO)) || ') ' || TRIM(O.DESCRICAO) END"
        "  DESCRICAO_OBJETO_CUSTO,"
        " '(' || TRIM(C.CODIGO_EMPENHO) || ') ' || TRIM(E.DESCRICAO) DESCRICAO_EMPENHO"
        " FROM korva_fin.custo_titulo_pagar C LEFT JOIN korva_ger.objeto_custo O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
        " JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO"
        " LEFT JOIN korva_fis.historico H ON H.ID_HISTORICO = C.ID_HISTORICO"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY C.CODIGO_OBJETO_CUSTO, C.ID_CUSTO_TITULO_PAGAR"));
    d->Upd_Custo_Titulo_Pagar.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.custo_titulo_pagar (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,"
        " VALOR, OBSERVACAO, ID_HISTORICO) VALUES (:ID_CUSTO_TITULO_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO,"
        " :CODIGO_EMPENHO, NVL(:VALOR, 0), :OBSERVACAO, :ID_HISTORICO)"));
    d->Upd_Custo_Titulo_Pagar.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.custo_titulo_pagar SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"
        " CODIGO_EMPENHO = :CODIGO_EMPENHO,"
        " VALOR = :VALOR, OBSERVACAO = :OBSERVACAO, ID_HISTORICO = :ID_HISTORICO WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    d->Upd_Custo_Titulo_Pagar.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    d->Q_Custo_Titulo_Pagar.setUpdateObject(&d->Upd_Custo_Titulo_Pagar);
    d->Q_Custo_Titulo_Pagar.setCachedUpdates(true);
    d->Q_Custo_Titulo_Pagar.afterOpen = [](Dataset& l) {
        if (Field* f = l.findField(QStringLiteral("VALOR"))) f->displayFormat = QStringLiteral("##,###,##0.00");
    };
    d->Q_Custo_Titulo_Pagar.afterInsert = [this](Dataset&) { Q_Custo_Titulo_PagarAfterInsert(); };
    d->Q_Custo_Titulo_Pagar.beforePost = [this](Dataset&) { Q_Custo_Titulo_PagarBeforePost(); };
    d->Q_Custo_Titulo_Pagar.afterPost = [this](Dataset&) { GeraCustoTituloPagar(); };
    d->Q_Custo_Titulo_Pagar.beforeDelete = [this](Dataset&) { Q_Custo_Titulo_PagarBeforeDelete(); };
    d->Q_Custo_Titulo_Pagar.afterScroll = [this](Dataset&) { Q_Custo_Titulo_PagarAfterScroll(); };
    d->Q_Total_Custo.afterOpen = [this](Dataset&) { Q_Total_CustoAfterOpen(); };
    d->Q_Total_Custo.setSql(QStringLiteral(
        "SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, MAX(T.VALOR) - SUM(C.VALOR) A_DISTRIBUIR FROM korva_fin.custo_titulo_pagar C"
        " JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR HAVING COUNT(*) > 0"));
    auto* barraLinhas = new QHBoxLayout;
    d->b_adiciona = new ui::SpeedButton(d->TabSheet2, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"));
    d->b_modifica = new ui::SpeedButton(d->TabSheet2, QStringLiteral("b_modifica"), QStringLiteral("M&odifica"));
    d->b_exclui = new ui::SpeedButton(d->TabSheet2, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"));
    for (QWidget* w : {static_cast<QWidget*>(d->b_adiciona), static_cast<QWidget*>(d->b_modifica), static_cast<QWidget*>(d->b_exclui)})
        barraLinhas->addWidget(w);
    barraLinhas->addStretch();
    layoutDe(d->TabSheet2)->addLayout(barraLinhas);
    d->DBGrid2 = new ui::Grid(d->TabSheet2, QStringLiteral("DBGrid2"));
    ui::setClassIdentity(d->DBGrid2, "TDBGrid");
    d->DBGrid2->setDataSource(&d->DS_Custo_Titulo_Pagar);
    d->DBGrid2->setReadOnly(true);
    d->DBGrid2->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))->displayFormat = QStringLiteral(",0.00");
    d->DBGrid2->addColumn(QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"));
    d->DBGrid2->addColumn(QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Empenho"));
    payables::apoio::alinhaValores(d->DBGrid2);
    layoutDe(d->TabSheet2)->addWidget(d->DBGrid2);
    // The totals: the title's value, what is distributed and what is still to distribute.
    d->DBTextValorTitulo = new ui::DBText(d->TabSheet2, QStringLiteral("DBTextValorTitulo"));
    d->DBTextValorTitulo->setDataSource(&d->Lista.DS_TituloPagar());
    d->DBTextValorTitulo->setDataField(QStringLiteral("VALOR"));
    d->DBTextDistribuido = new ui::DBText(d->TabSheet2, QStringLiteral("DBTextDistribuido"));
    d->DBTextDistribuido->setDataSource(&d->DS_Total_Custo);
    d->DBTextDistribuido->setDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    d->DBText12 = new ui::DBText(d->TabSheet2, QStringLiteral("DBText12"));
    d->DBText12->setDataSource(&d->DS_Total_Custo);
    d->DBText12->setDataField(QStringLiteral("A_DISTRIBUIR"));
    auto* total = new QHBoxLayout;
    for (const auto& [rotulo, texto] : {std::pair<const char*, ui::DBText*>{"Valor Título", d->DBTextValorTitulo},
                                        {"Distribuído", d->DBTextDistribuido}, {"A Distribuir", d->DBText12}}) {
        auto* r = new ui::Label(d->TabSheet2, QString(), QString::fromUtf8(rotulo));
        for (QWidget* w : {static_cast<QWidget*>(r), static_cast<QWidget*>(texto)}) {
            QFont fonte = w->font();
            fonte.setBold(true);
            w->setFont(fonte);
            QPalette cores = w->palette();
            cores.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
            w->setPalette(cores);
        }
        total->addWidget(r);
        total->addWidget(texto);
    }
    total->addStretch();
    layoutDe(d->TabSheet2)->addLayout(total);
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterScroll()
{
    if (!MainTable() || !MainTable()->active()) return;
    d->Q_Total_Custo.close();
    d->Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Custo.open();
}

void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen()
{
    const Field* m = MainTable() && MainTable()->active() ? MainTable()->findField(QStringLiteral("MASCARA")) : nullptr;
    const QString mascara = m ? m->asString() : QString();
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (Field* f = d->Q_Total_Custo.findField(QString::fromLatin1(c))) f->displayFormat = mascara;
    const bool comLinhas = !d->Q_Total_Custo.isEmpty();
    ui::DBText* textos[] = {d->DBText12, d->F_Titulo_Pagar_Detalhe_Custo ? d->F_Titulo_Pagar_Detalhe_Custo->component<ui::DBText>("DBText12") : nullptr};
    for (ui::DBText* t : textos) {
        if (!t) continue;
        t->setDataSource(comLinhas ? &d->DS_Total_Custo : &d->Lista.DS_TituloPagar());
        t->setDataField(comLinhas ? QStringLiteral("A_DISTRIBUIR") : QStringLiteral("VALOR"));
    }
}

void TF_Titulo_Pagar_Detalhe::montaModalidade()
{
    d->TabSheet4 = d->PageControl1->addPage(QStringLiteral("TabSheet4"), QStringLiteral("Modalidade Pagamento"));
    auto* barraModalidade = new QHBoxLayout;
    d->SpeedButton1 = new ui::SpeedButton(d->TabSheet4, QStringLiteral("SpeedButton1"), QStringLiteral("Ad&iciona"));
    d->SpeedButton2 = new ui::SpeedButton(d->TabSheet4, QStringLiteral("SpeedButton2"), QStringLiteral("&Modifica"));
    d->SpeedButton3 = new ui::SpeedButton(d->TabSheet4, QStringLiteral("SpeedButton3"), QStringLiteral("Excl&ui"));
    for (QWidget* w : {static_cast<QWidget*>(d->SpeedButton1), static_cast<QWidget*>(d->SpeedButton2), static_cast<QWidget*>(d->SpeedButton3)})
        barraModalidade->addWidget(w);
    barraModalidade->addStretch();
    layoutDe(d->TabSheet4)->addLayout(barraModalidade);
    d->DBGrid3 = new ui::Grid(d->TabSheet4, QStringLiteral("DBGrid3"));
    ui::setClassIdentity(d->DBGrid3, "TDBGrid");
    d->DBGrid3->setDataSource(&d->Modalidades.DS_Titulo_Modalidade);
    d->DBGrid3->setReadOnly(true);
    d->DBGrid3->addColumn(QStringLiteral("BANCO_MODALIDADE"), QStringLiteral("Banco"));
    d->DBGrid3->addColumn(QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("Modalidade"));
    d->DBGrid3->addColumn(QStringLiteral("DESCRICAO_MODALIDADE"), QStringLiteral("Descrição"));
    d->DBGrid3->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))->displayFormat = QStringLiteral(",0.00");
    payables::apoio::alinhaValores(d->DBGrid3);
    layoutDe(d->TabSheet4)->addWidget(d->DBGrid3);
}

// ------------------------------------------------------------------ state helpers

double TF_Titulo_Pagar_Detalhe::chave() const
{
    return MainTable() && MainTable()->active() ? MainTable()->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

bool TF_Titulo_Pagar_Detalhe::emAlteracao() const
{
    return MainTable() && MainTable()->isEditing();
}

int TF_Titulo_Pagar_Detalhe::PosicaoOrigem(QChar letra) const
{
    return int(m_letras.indexOf(QString(letra)));
}

void TF_Titulo_Pagar_Detalhe::AbreCustos()
{
    const double k = chave();
    d->Q_Custo_Titulo_Pagar.close();
    d->Q_Custo_Titulo_Pagar.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    d->Q_Custo_Titulo_Pagar.open();
    d->Q_Total_Custo.close();
    d->Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    d->Q_Total_Custo.open();
}

// ------------------------------------------------------------------ show

void TF_Titulo_Pagar_Detalhe::FormShowTitulo()
{
    if (!MainTable()) setMainTable(&d->Lista.Q_TituloPagar());
    db::Query& t = *MainTable();
    const bool insercao = t.state() == DatasetState::Insert;
    const bool edicao = t.state() == DatasetState::Edit;
    d->pgObservacao->setActivePageIndex(0);   // the remarks open on "Observação"
    const QString origem = t.fieldByName(QStringLiteral("ORIGEM")).asString();
    RG_OrigemChange();
    preparaAbertura();
    abreListasDoTitulo();

    const payables::AberturaTitulo abertura(estadoNaAbertura(insercao, edicao, origem));
    d->TabSheet6->setTabVisible(true);
    if (const auto padrao = abertura.origemPadrao()) t.fieldByName(QStringLiteral("ORIGEM")).setAsString(*padrao);
    if (payables::chequeJaPedido(chave()))
        ui::dialogs().information(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"));
    if (insercao) abreInsercao(abertura);
    aplicaAprovacao(abertura);
    if (abertura.origemEscolhidaDeNovo()) d->RG_Origem->setEnabled(true);
    d->gerou_parcela = 0;
    preparaTituloDaNotaNaAbertura();
    AtivaDesativaControle();
    aplicaMetodoC();
    preparaTituloDevolucaoNaAbertura();
    if (insercao) habilita(d->DBEdit20, true), d->b_Empresa->setEnabled(true);
    ajustaLocalCobranca();
    ajustaPlanoUnificado();
    aplicaOrigensNaAbertura(abertura, edicao);
    aplicaTravasNaAbertura(abertura);
    travaCapitalGiro();
    habilitaDataEmissao();
    if (t.isEditing()) CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::preparaAbertura()
{
    setFirstTabField(d->RG_Origem->isEnabled() ? static_cast<QWidget*>(d->RG_Origem)
                  : d->DBEdit13->isEnabled()  ? static_cast<QWidget*>(d->DBEdit13)
                  : d->DBEdit20->isEnabled()  ? static_cast<QWidget*>(d->DBEdit20)
                                           : static_cast<QWidget*>(d->DBEdit15));
    TF_DetailGrid2::FormShow();
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    d->PageControl1->setActivePage(d->TabSheet1);
    db::Query& t = *MainTable();
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
        t.fieldByName(QString::fromLatin1(c)).displayFormat = t.fieldByName(QStringLiteral("VALOR")).displayFormat;
}

void TF_Titulo_Pagar_Detalhe::abreListasDoTitulo()
{
    const double k = chave();
    AbreCustos();
    d->Modalidades.abre(k);
    d->Q_HistoricoOcorrencia.close();
    d->Q_HistoricoOcorrencia.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    d->Q_HistoricoOcorrencia.open();
    AbreAnexos();
    AbreAbasDoTitulo();
}

payables::EstadoAberturaTitulo TF_Titulo_Pagar_Detalhe::estadoNaAbertura(bool insercao, bool edicao, const QString& origem) const
{
    db::Query& t = *MainTable();
    const auto campo = [&t](const char* n) -> Field* { return t.findField(QString::fromLatin1(n)); };
    payables::EstadoAberturaTitulo e;
    e.insercao = insercao;
    e.edicao = edicao;
    e.editando = t.isEditing();
    e.daNota = d->Lista.NotaEntrada().has_value();
    e.origem = origem;
    e.aprovacaoPagamento = edicao && LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1;
    if (e.aprovacaoPagamento) e.situacaoAprovacao = t.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    e.cadastroContrato = d->Lista.v_CadastroContrato();
    const Field* integracao = campo("DATA_INTEGRACAO");
    const Field* recno = campo("NUMERO_RECNO_DATAFLEX");
    e.integrado = integracao && !integracao->isNull() && recno && recno->asFloat() != 0;
    e.notaFechada = d->v_nota_entrada_fechado;
    const Field* tributacao = campo("SEQUENCIAL_TRIBUTACAO_ENTRADA");
    e.tributacaoEntrada = tributacao && !tributacao->isNull();
    return e;
}

void TF_Titulo_Pagar_Detalhe::abreInsercao(const payables::AberturaTitulo& abertura)
{
    if (!d->Lista.NotaEntrada()) d->RG_Origem->setEnabled(abertura.origemLivre());
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit20, d->b_Empresa, d->DBEdit15, d->B_Especie, d->DBEdit1, d->DBDateEdit2, d->DBDateEdit3,
                                                      d->DBEdit4, d->DBEdit7, d->DBEdit2, d->b_Fornecedor})
        w->setEnabled(true);
    d->TabSheet6->setTabVisible(abertura.abaNotaEntrada());
    d->Label32->setVisible(abertura.abaNotaEntrada());
}

void TF_Titulo_Pagar_Detalhe::aplicaAprovacao(const payables::AberturaTitulo& abertura)
{
    using Aprovacao = payables::AberturaTitulo::Aprovacao;
    const bool semNota = !d->Lista.NotaEntrada().has_value();
    switch (abertura.aprovacao()) {
    case Aprovacao::SemRegra:
        return;
    case Aprovacao::Travado:
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit13, d->B_Local, d->DBEdit15, d->B_Especie, d->DBDateEdit1, d->DBDateEdit2,
                                                          d->DBDateEdit3, d->DBEdit4, d->b_indice, d->DBEdit7, d->DBEdit2, d->b_Fornecedor,
                                                          d->AdrockDBCalcEdit4, d->DBComboBox1, d->DBDateEdit4})
            w->setEnabled(false);
        if (semNota) d->RG_Origem->setEnabled(false);
        d->DBEdit1->setEnabled(true);
        d->TabSheet6->setTabVisible(true);
        ui::setReadOnly(d->edmObservacao, false);
        ui::setReadOnly(d->edmObservacaoPagEletronico, false);
        break;
    case Aprovacao::PrevisaoAprovada:
        // An approved or visaed forecast: its dates, value and number stay open.
        d->TabSheet6->setTabVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit15, d->B_Especie, d->DBEdit1, d->DBDateEdit2, d->DBDateEdit3, d->DBEdit4,
                                                          d->b_indice, d->DBEdit7})
            w->setEnabled(true);
        if (semNota) d->RG_Origem->setEnabled(abertura.origemLivre());
        break;
    case Aprovacao::Livre:
        d->TabSheet6->setTabVisible(abertura.abaNotaEntrada());
        d->Label32->setVisible(abertura.abaNotaEntrada());
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit15, d->B_Especie, d->DBEdit1, d->DBDateEdit2, d->DBDateEdit3, d->DBEdit4,
                                                          d->b_indice, d->DBEdit7, d->DBEdit2, d->b_Fornecedor, d->AdrockDBCalcEdit4,
                                                          d->DBComboBox1, d->DBDateEdit4})
            w->setEnabled(true);
        ui::setBackground(d->DBComboBox1, kBranco);
        if (semNota) d->RG_Origem->setEnabled(true);
        break;
    }
    // The user's right over the cost distribution; no employee row changes nothing.
    if (const std::optional<bool> altera = payables::permiteAlterarDistribuicao()) {
        d->altera_distribuicao = *altera;
        for (QWidget* w : std::initializer_list<QWidget*>{d->b_adiciona, d->b_modifica, d->b_exclui}) w->setEnabled(d->altera_distribuicao);
    }
}

void TF_Titulo_Pagar_Detalhe::preparaTituloDaNotaNaAbertura()
{
    // A title the invoice editor adds: the user types its due date unless a payment
    // condition proposed one.
    if (!d->Lista.NotaEntrada() || !MainTable()->isEditing()) return;
    if (payables::preparaTituloDaNota(*MainTable(), d->Lista.NotaEntrada()->flag, d->Lista.NotaEntrada()->insereDataVencimentoTitulo)) {
        DBEdit13Exit();
        DBEdit20Exit();
        ui::focusControl(d->DBDateEdit2);
    }
}

void TF_Titulo_Pagar_Detalhe::preparaTituloDevolucaoNaAbertura()
{
    // A return title the caller prepared: its company, client, value and today's emission.
    if (d->Lista.utiliza_devolucao() != 1 || !MainTable()->isEditing()) return;
    payables::preencheTituloDevolucao(*MainTable(), {d->Lista.v_EmpresaDevolucao(), d->Lista.v_ClienteDevolucao(), d->Lista.v_ValorDevolucao()},
                                      DataHoraServidor());
    B_Novo()->setEnabled(false);
    Novo1()->setEnabled(false);
    ui::focusControl(d->DBEdit1);
}

void TF_Titulo_Pagar_Detalhe::aplicaOrigensNaAbertura(const payables::AberturaTitulo& abertura, bool edicao)
{
    // Origin positions: conversion and payroll are never chosen by hand.
    d->RG_Origem->setEnabled(d->RG_Origem->isEnabled() && !abertura.origemTravada());
    d->RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('O')), false);
    if (MainTable()->isEditing()) d->RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('L')), false);
    d->RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('A')), d->AdiantamentoFornecedorDetalhe);
    travaFolhaPagamento();
    ajustaMoedaNaAbertura();
    if (abertura.adiantamento()) {
        for (QWidget* w : std::initializer_list<QWidget*>{d->RG_Origem, d->DBEdit2, d->b_Fornecedor, d->b_parcela}) w->setEnabled(false);
    }
    desabilita_origem_avulso();
    if (edicao && d->Lista.isVisible()) {
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit20, d->b_Empresa, d->DBEdit15, d->B_Especie, d->DBEdit1, d->DBEdit2, d->b_Fornecedor,
                                                          d->DBDateEdit2, d->DBDateEdit3, d->DBEdit4, d->DBEdit7, d->DBEdit11, d->RG_Origem,
                                                          d->AdrockDBCalcEdit4, d->DBDateEdit4})
            w->setEnabled(false);
    }
}

void TF_Titulo_Pagar_Detalhe::aplicaTravasNaAbertura(const payables::AberturaTitulo& abertura)
{
    using TravaNota = payables::AberturaTitulo::TravaNota;
    if (const TravaNota trava = abertura.travaNota(); trava != TravaNota::Nenhuma) {
        HabilitaControles(d->Panel1, false);
        HabilitaControles(d->PageControl1, false);
        d->b_modifica->setEnabled(true);
        d->SpeedButton2->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{d->b_adiciona, d->b_parcela, d->SpeedButton3, d->b_exclui}) w->setEnabled(false);
        if (trava == TravaNota::TributoEntrada) {
            d->edmObservacao->setEnabled(true);
            d->edmObservacaoPagEletronico->setEnabled(true);
            d->SpeedButton3->setEnabled(true);
            HabilitaControles(d->TabSheet5, true);
            d->b_add_ocorrencia->setEnabled(true);
            d->b_del_ocorrencia->setEnabled(true);
        }
    }
    habilita_origem_previsao();
    if (abertura.semNovoTitulo()) {
        B_Novo()->setVisible(false);
        B_Novo()->setEnabled(false);
        Novo1()->setVisible(false);
        Novo1()->setEnabled(false);
        Novo1()->setShortcut(QKeySequence());
    }
    if (abertura.travaEmpresaEFornecedor()) {
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit20, d->b_Empresa, d->DBEdit2, d->b_Fornecedor}) w->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit20, d->DBEdit15, d->DBEdit1, d->DBEdit7, d->DBEdit2, d->DBEdit4, d->DBDateEdit1,
                                                      d->DBDateEdit2, d->DBDateEdit3})
        ui::setBackground(w, w->isEnabled() ? kBranco : kCinza);
}

void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle()
{
    const bool semNota = !d->Lista.NotaEntrada().has_value();
    const bool replicacao = LeConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
    auto empresaPorReplicacao = [&] {
        d->DBEdit20->setEnabled(!replicacao);
        d->b_Empresa->setEnabled(!replicacao);
        ui::setReadOnly(d->DBEdit20, replicacao);
    };
    const std::initializer_list<QWidget*> encargos = {d->DBEdit4, d->DBEdit8, d->DBEdit9, d->DBEdit12, d->DBEdit16, d->DBEdit10, d->DBEdit11, d->DBEdit14,
                                                      d->dbEdtTaxaBoleto};
    if (d->AtivaOuDesativa) {
        empresaPorReplicacao();
        d->DBEdit13->setEnabled(true);
        d->B_Local->setEnabled(true);
        if (semNota) {
            ui::setReadOnly(d->RG_Origem, false);
            B_Novo()->setVisible(true);
            Novo1()->setEnabled(true);
        }
        for (QWidget* w : encargos) w->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{d->b_parcela, d->b_adiciona, d->b_modifica, d->b_exclui, d->DBEdit1, d->b_Matricula,
                                                          d->b_add_ocorrencia, d->b_del_ocorrencia, d->DBGridAnexos})
            w->setEnabled(true);
        ui::setReadOnly(d->edmObservacao, false);
        ui::setReadOnly(d->edmObservacaoPagEletronico, false);
        return;
    }
    d->DBEdit13->setEnabled(false);
    d->B_Local->setEnabled(false);
    if (semNota) ui::setReadOnly(d->RG_Origem, true);
    d->b_parcela->setEnabled(true);
    if (!d->altera_distribuicao)
        for (QWidget* w : std::initializer_list<QWidget*>{d->b_adiciona, d->b_modifica, d->b_exclui}) w->setEnabled(false);
    Novo1()->setEnabled(false);
    B_Novo()->setEnabled(false);
    for (QWidget* w : encargos) w->setEnabled(false);
    const bool altera = d->Lista.Q_BloqueiaAlteracaoTitulo().active() && !d->Lista.Q_BloqueiaAlteracaoTitulo().isEmpty()
                     && d->Lista.Q_BloqueiaAlteracaoTitulo().field(0).asFloat() != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit15, d->B_Especie, d->DBEdit2, d->b_Fornecedor, d->DBDateEdit2, d->DBDateEdit3, d->DBEdit7,
                                                      d->AdrockDBCalcEdit4, d->DBComboBox1, d->DBDateEdit4, d->DBEdit1, d->b_Matricula})
        w->setEnabled(altera);
    if (!altera) d->DBDateEdit1->setEnabled(false);
    ui::setReadOnly(d->edmObservacao, !altera);
    // The electronic-payment text is read-only in a read-only opening.
    ui::setReadOnly(d->edmObservacaoPagEletronico, true);
    empresaPorReplicacao();
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso()
{
    if (!d->Lista.isVisible() || !MainTable() || !MainTable()->active()) return;
    const QString origem = MainTable()->fieldByName(QStringLiteral("ORIGEM")).asString();
    if (origem != QLatin1String("D") && origem != QLatin1String("P")) return;
    for (int i : {0, 1, 2, 4, 5, 6})
        if (i < d->RG_Origem->count()) d->RG_Origem->setItemEnabled(i, false);
    d->RG_Origem->setItemEnabled(3, true);
}

void TF_Titulo_Pagar_Detalhe::habilitaDataEmissao()
{
    const bool on = MainTable() && d->Lista.habilitarDataEmissao(*MainTable());
    d->DBDateEdit1->setEnabled(on);
    ui::setBackground(d->DBDateEdit1, on ? kBranco : kCinza);
}

// ------------------------------------------------------------------ save and close

void TF_Titulo_Pagar_Detalhe::Gravar(db::Query& Tabela)
{
    try {
        Tabela.post();
        Tabela.applyUpdates();
        Tabela.commitUpdates();
        Tabela.edit();
    } catch (...) {
        if (Tabela.active() && !Tabela.isEditing()) Tabela.edit();
        throw;
    }
}

void TF_Titulo_Pagar_Detalhe::B_GravaClickTitulo()
{
    ExecutaOnExit();
    db::Query& t = *MainTable();
    if (t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"));
        db::abort();
    }
    if (t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
        db::abort();
    }
    if (!t.isEditing()) t.edit();
    if (d->Lista.utiliza_devolucao() == 1) {
        Gravar(t);
        closeForm();
        return;
    }
    B_GravaClick();
}

void TF_Titulo_Pagar_Detalhe::B_NovoClickTitulo()
{
    GeraCustoTituloPagar();
    Verifica_Rateio();
    if (!MainTable()->isEditing()) MainTable()->edit();
    B_NovoClick();
    d->b_parcela->setEnabled(true);
    if (B_Novo()->isEnabled()) ui::focusControl(d->RG_Origem);
    habilita(d->DBEdit20, true, true);
    ui::setReadOnly(d->DBEdit20, false);
    d->b_Empresa->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{d->AdrockDBCalcEdit4, d->DBDateEdit4, d->edmObservacao, d->edmObservacaoPagEletronico})
        w->setEnabled(true);
}

void TF_Titulo_Pagar_Detalhe::FormCloseTitulo(ui::CloseAction& Action)
{
    db::Query* t = MainTable();
    bool descartou = false;   // the title was dropped: there is no distribution to check
    const auto alterado = [t] { return t && t->active() && t->cachedUpdates() && (t->updatesPending() || RegistroAlterado(t)); };
    if (alterado()) {
        if (d->Lista.utiliza_devolucao() != 0) {
            if (ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::Buttons::YesNo) == ui::ModalResult::Yes) {
                t->post();
                t->applyUpdates();
            }
        } else if (!NO_Update()) {
            switch (ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::Buttons::YesNoCancel)) {
            case ui::ModalResult::Yes:
                try {
                    Grava();
                } catch (...) {
                    Action = ui::CloseAction::None;
                    throw;
                }
                break;
            case ui::ModalResult::No:
                Cancela();
                d->nao_gravou = true;
                descartou = true;
                break;
            default:
                Action = ui::CloseAction::None;
                return;
            }
        }
    }
    if (d->AtivaOuDesativa) {
        if (!d->Lista.NotaEntrada() && !descartou) {
            try {
                Verifica_Rateio();
            } catch (...) {
                Action = ui::CloseAction::None;
                throw;
            }
        }
        if (d->gerou_parcela == 1) {
            d->Lista.PesquisaNumeroTitulo(d->numero);
        }
        if (!d->aprovacao && alterado() && !VerificaPrazoMinimo()) {
            Action = ui::CloseAction::None;
            return;
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, d->DBEdit2, d->DBEdit13, d->DBEdit15, d->DBEdit20, d->DBEdit4, d->DBEdit7, d->dbMultaPerc,
                                                      d->dbMoraPerc, d->DBEdit12, d->DBEdit8, d->DBEdit9, d->DBEdit14, d->DBEdit11, d->DBEdit16, d->DBEdit10,
                                                      d->dbEdtTaxaBoleto, d->b_Empresa, d->B_Local, d->B_Especie, d->b_Fornecedor, d->DBDateEdit2,
                                                      d->DBDateEdit3, d->DBDateEdit4, d->edmObservacao, d->DBComboBox1, d->AdrockDBCalcEdit4, d->RG_Origem,
                                                      d->DBEdit18, d->B_Contrato, d->b_indice, d->b_Banco, d->dbdtDocumento, d->b_Matricula})
        w->setEnabled(true);
    d->LbNacional->setText(QStringLiteral("Liquidado"));
    d->LbEstrangeira1->setText(QStringLiteral("Liquidado"));
    d->lbMoedaNacional->setText(QStringLiteral("Moeda Nacional"));
    if (MainTable() && MainTable()->isEditing()) MainTable()->cancel();
}

// ------------------------------------------------------------------ instalments

void TF_Titulo_Pagar_Detalhe::b_parcelaClick()
{
    db::Query& t = *MainTable();
    if (d->DBEdit7->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Valor deve ser digitado !"));
        ui::focusControl(d->DBEdit4);
        return;
    }
    GeraCustoTituloPagar();
    if (d->AtivaOuDesativa && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t.isEditing()) {
        if (d->Lista.utiliza_devolucao() != 0) Gravar(t);
        else {
            Grava();
            if (!t.isEditing()) t.edit();
        }
    }
    if (d->Lista.v_CadastroContrato()) {
        d->F_GerarParcelasContasPagar->Prepara(true);
        d->F_GerarParcelasContasPagar->showModal();
        B_SairClick();
        return;
    }
    d->F_GerarParcelasContasPagar->Prepara(false);
    d->F_GerarParcelasContasPagar->showModal();
    double k = d->F_GerarParcelasContasPagar->v_new_sequencial();
    if (k == 0) k = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    if (t.isEditing()) t.cancel();
    t.close();
    if (!d->Lista.GetSQLPrincipal().isEmpty()) t.setSql(d->Lista.GetSQLPrincipal());
    t.paramByName(QStringLiteral("EMPRESA")).setAsFloat(0);
    t.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    t.paramByName(QStringLiteral("CHAVE")).setAsFloat(k);
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"}) t.paramByName(QString::fromLatin1(p)).setAsString(QStringLiteral("S"));
    t.open();
    if (!t.isEmpty()) t.edit();
    AbreCustos();
    d->PageControl1->setActivePage(d->TabSheet1);
    if (d->DBDateEdit2->isEnabled()) ui::focusControl(d->DBDateEdit2);
    d->gerou_parcela = 1;
}

// ------------------------------------------------------------------ payment instructions

void TF_Titulo_Pagar_Detalhe::SpeedButton1Click()
{
    db::Query& t = *MainTable();
    if (d->SpeedButton1->isEnabled() && t.isEditing()) {
        if (d->Lista.utiliza_devolucao() != 0) {
            Gravar(t);
            d->Modalidades.abre(chave());
            d->Modalidades.Q_Titulo_Modalidade.insert();
            d->F_Titulo_Pagar_Detalhe_Modalidade->setMainTable(&d->Modalidades.Q_Titulo_Modalidade);
            d->F_Titulo_Pagar_Detalhe_Modalidade->showModal();
        } else {
            Grava();
            if (!t.isEditing()) t.edit();
            d->Modalidades.abre(chave());
            d->F_Titulo_Pagar_Detalhe_Modalidade->NovoRegistro(d->Modalidades.Q_Titulo_Modalidade);
        }
        if (!d->v_nota_entrada_fechado && !t.isEditing()) t.edit();
    }
    d->Modalidades.abre(chave());
    reabreTotalModalidade();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click()
{
    db::Query& t = *MainTable();
    if (d->Modalidades.Q_Titulo_Modalidade.isEmpty()) return;
    if (t.state() == DatasetState::Insert) {
        if (d->Lista.utiliza_devolucao() != 0) Gravar(t);
        else {
            Grava();
            if (!t.isEditing()) t.edit();
        }
        d->Modalidades.abre(chave());
    }
    if (d->Lista.utiliza_devolucao() != 0) {
        d->Modalidades.Q_Titulo_Modalidade.edit();
        d->F_Titulo_Pagar_Detalhe_Modalidade->setMainTable(&d->Modalidades.Q_Titulo_Modalidade);
        d->F_Titulo_Pagar_Detalhe_Modalidade->showModal();
    } else {
        d->F_Titulo_Pagar_Detalhe_Modalidade->AlteraRegistro(d->Modalidades.Q_Titulo_Modalidade);
    }
    d->Modalidades.abre(chave());
    reabreTotalModalidade();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click()
{
    if (!d->SpeedButton3->isEnabled() || d->Modalidades.Q_Titulo_Modalidade.isEmpty()) return;
    // A return title keeps its instructions in the cache until it is saved: the row leaves the
    // cache only; otherwise the editor deletes it from the database and the list is read again.
    if (d->Lista.utiliza_devolucao() != 0) d->Modalidades.Q_Titulo_Modalidade.remove();
    else {
        d->F_Titulo_Pagar_Detalhe_Modalidade->ExcluiRegistro(d->Modalidades.Q_Titulo_Modalidade);
        d->Modalidades.abre(chave());
    }
    reabreTotalModalidade();
}

void TF_Titulo_Pagar_Detalhe::reabreTotalModalidade()
{
    d->Q_Total_Modalidade.close();
    d->Q_Total_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Modalidade.open();
}

void TF_Titulo_Pagar_Detalhe::verificaPermissaoDistribuicao(int acao)
{
    static const char* const acoes[] = {"adicionar", "alterar", "excluir"};
    const QString nome = QString::fromLatin1(acoes[acao]);
    db::Query u;
    u.setSql(QStringLiteral("SELECT /*PRG #4050*/ PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO FROM korva_rh.funcionario WHERE USERNAME = USER"));
    u.open();
    if (u.isEmpty() || u.field(0).asFloat() == 0) {
        ui::dialogs().information(QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !").arg(nome));
        db::abort();
    }
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() != 1) return;
    const QString sit = MainTable()->fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    if ((sit != QLatin1String("A") && sit != QLatin1String("V")) || MainTable()->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("P"))
        return;
    if (u.field(1).asFloat() == 0) {
        ui::dialogs().information(
            QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira de Títulos Aprovados ou Vistados !").arg(nome));
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::b_adicionaClick()
{
    verificaPermissaoDistribuicao(0);
    db::Query& t = *MainTable();
    Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    const bool mudou = t.state() == DatasetState::Insert || t.state() == DatasetState::Edit || valor.value() != valor.oldValue();
    if (mudou) {
        Gravar(t);
        AbreCustos();
        if (d->Lista.utiliza_devolucao() == 0) {
            if (!t.isEditing()) t.edit();
            d->F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(d->Q_Custo_Titulo_Pagar);
        } else {
            d->Q_Custo_Titulo_Pagar.insert();
            d->F_Titulo_Pagar_Detalhe_Custo->setMainTable(&d->Q_Custo_Titulo_Pagar);
            d->F_Titulo_Pagar_Detalhe_Custo->showModal();
        }
    }
    if (!t.isEditing()) t.edit();
    AbreCustos();
    desabilita_origem_avulso();
}

void TF_Titulo_Pagar_Detalhe::b_modificaClick()
{
    if (!d->b_modifica->isEnabled() || d->Q_Custo_Titulo_Pagar.isEmpty()) return;
    verificaPermissaoDistribuicao(1);
    db::Query& t = *MainTable();
    Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    if (t.state() == DatasetState::Insert || valor.value() != valor.oldValue()) {
        const QVariant linha = d->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).value();
        Gravar(t);
        AbreCustos();
        d->Q_Custo_Titulo_Pagar.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), linha);
    }
    if (d->Lista.utiliza_devolucao() == 0) {
        d->F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(d->Q_Custo_Titulo_Pagar);
    } else {
        d->Q_Custo_Titulo_Pagar.edit();
        d->F_Titulo_Pagar_Detalhe_Custo->setMainTable(&d->Q_Custo_Titulo_Pagar);
        d->F_Titulo_Pagar_Detalhe_Custo->showModal();
    }
    AbreCustos();
}

void TF_Titulo_Pagar_Detalhe::b_excluiClick()
{
    if (d->Q_Custo_Titulo_Pagar.isEmpty()) return;
    verificaPermissaoDistribuicao(2);
    if (d->Lista.utiliza_devolucao() != 0) d->Q_Custo_Titulo_Pagar.remove();
    else d->F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(d->Q_Custo_Titulo_Pagar);
    d->Q_Total_Custo.close();
    d->Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Custo.open();
    if (d->aprovacao && !d->altera_distribuicao) return;
    const double falta = d->Q_Total_Custo.isEmpty() ? MainTable()->fieldByName(QStringLiteral("VALOR")).asFloat()
                                                 : d->Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat();
    if (d->Q_Total_Custo.isEmpty() || falta > 0)
        ui::dialogs().warning(QStringLiteral("Atenção! Faltam %1 a serem distribuídos na apuração dos custos!!!")
                                  .arg(platform::text::FloatToStr(falta)));
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert()
{
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    l.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_CUSTO_TITULO_PAGAR")));
    l.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Custo.close();
    d->Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Custo.open();
    l.fieldByName(QStringLiteral("VALOR")).setAsFloat(d->Q_Total_Custo.isEmpty() ? MainTable()->fieldByName(QStringLiteral("VALOR")).asFloat()
                                                                              : d->Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat());
}

void TF_Titulo_Pagar_Detalhe::verificaRegraNota(bool exclusao)
{
    db::Query& t = *MainTable();
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    if (t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull() || t.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("M"))
        return;
    const QVariant sistema = LeConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    if (vazio(sistema)) return;
    db::Query n;
    n.setSql(QStringLiteral("SELECT ORIGEM, DATA_ENTRADA FROM korva_mat.nota_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"));
    n.paramByName(QStringLiteral("NOTA")).setValue(t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    n.open();
    if (n.isEmpty() || n.field(0).asString() != QLatin1String("M") || n.field(1).isNull()) return;
    if (sistema.toDateTime().date() > n.field(1).asDateTime().date()) return;
    const auto mudou = [&l](const char* c) {
        const Field& f = l.fieldByName(QString::fromLatin1(c));
        return f.value() != f.oldValue();
    };
    if (exclusao || l.state() == DatasetState::Insert || mudou("CODIGO_EMPENHO") || mudou("CODIGO_OBJETO_CUSTO"))
        throw db::Error(QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de"
                                       " Entrada, é necessário ajustar a Distribuição Financeira da Nota!"));
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost()
{
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    db::Connection& c = conexao();
    const QVariant empresa = MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    const QVariant empenho = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    const QVariant objeto = l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    const bool unificado = d->plano_contas_unificado != 0;
    auto recusa = [](const QString& texto) {
        ui::dialogs().warning(texto);
        db::abort();
    };
    const bool porUsuario = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() != QLatin1String("METODO_C");
    if (porUsuario && unificado) verificaLinhaUnificada(1);
    if (porUsuario && !unificado) {
        const QString objetos = QStringLiteral(
            "SELECT OF1.CODIGO_OBJETO_CUSTO FROM korva_ger.objeto_custo_funcionario OF1"
            " JOIN korva_rh.funcionario FU ON FU.CODIGO_FUNCIONARIO = OF1.CODIGO_FUNCIONARIO WHERE FU.USERNAME = USER");
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ger.empenho_conta EC JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                                    " WHERE EC.CODIGO_EMPENHO = :1 AND EC.CODIGO_EMPRESA = :2 AND EC.CODIGO_OBJETO_CUSTO IN (%1)").arg(objetos),
                     {empenho, empresa}).toInt() == 0)
            recusa(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"));
        if (!vazio(objeto)
            && c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ger.empenho_conta EC WHERE EC.CODIGO_EMPENHO = :1 AND EC.CODIGO_EMPRESA = :2"
                                       " AND EC.CODIGO_OBJETO_CUSTO = :3 AND EC.CODIGO_OBJETO_CUSTO IN (%1)").arg(objetos),
                        {empenho, empresa, objeto}).toInt() == 0)
            recusa(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"));
    }
    if (!unificado
        && c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ger.empenho_conta EC JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                                   " WHERE EC.CODIGO_EMPENHO = :1 AND EC.CODIGO_EMPRESA = :2 AND EC.CODIGO_OBJETO_CUSTO = NVL(:3, 0)"
                                   " AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                    {empenho, empresa, objeto}).toInt() == 0)
        recusa(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"));
    if (unificado) verificaLinhaUnificada(2);
    verificaObjetoDoUsuarioNaConta();
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ger.empenho E JOIN korva_ger.grupo_empenho G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
                                " WHERE E.CODIGO_EMPENHO = :1 AND G.TIPO IN ('D', 'I')"), {empenho}).toInt() == 0) {
        ui::dialogs().error(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"));
        db::abort();
    }
    verificaPrazoMinimoDaLinha();
    verificaContaDaLinha();
    verificaRegraNota(false);
    const QVariant codigoHistorico = l.fieldByName(QStringLiteral("CODIGO_HISTORICO")).value();
    l.fieldByName(QStringLiteral("ID_HISTORICO"))
        .setValue(vazio(codigoHistorico) ? QVariant()
                                         : BuscaValor(QStringLiteral("KORVA_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                                      QStringLiteral("Codigo_Historico"), QString(), codigoHistorico));
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforeDelete()
{
    verificaRegraNota(true);
}

void TF_Titulo_Pagar_Detalhe::PageControl1Change()
{
    if (d->PageControl1->activePage() == d->TabSheet4) d->Modalidades.abre(chave());
    if (d->PageControl1->activePage() == d->TabSheet2) GeraCustoTituloPagar();
    desabilita_origem_avulso();
    if (d->PageControl1->activePage() == d->tbFavorecido) ajustaRotuloFavorecido();
    if (d->PageControl1->activePage() == d->TabSheet3 && MainTable() && MainTable()->active()) ajustaPaineisDaMoedaDoTitulo();
    if (d->PageControl1->activePage() == d->TabSheet3 && MainTable() && MainTable()->isEditing()
        && MainTable()->fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat() == 0)
        MainTable()->fieldByName(QStringLiteral("COTACAO_HOJE")).setAsFloat(0);
}

// ------------------------------------------------------------------ cost distribution

void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    if (!d->AtivaOuDesativa || !MainTable() || !MainTable()->active()) return;
    if (MainTable()->fieldByName(QStringLiteral("VALOR")).asFloat() == 0) return;
    if (d->aprovacao && !d->altera_distribuicao) return;
    const QString erro = payables::verificaRateio(conexao(), qint64(chave()));
    if (erro.isEmpty()) return;
    d->F_GerarParcelasContasPagar->setV_new_sequencial(0);
    if (!MainTable()->isEditing()) MainTable()->edit();
    ui::dialogs().error(erro);
    db::abort();
}

void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    if (!MainTable() || !MainTable()->active() || (MainTable()->isEmpty() && !MainTable()->isEditing())) return;
    // Leaving the value field runs its exit before the lines are looked at.
    if (activeControl() == d->DBEdit7) ui::focusControl(d->dbMultaPerc);
    db::Query& t = *MainTable();
    const QVariant nota = t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    if (vazio(nota)) return;
    Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    const bool semLinhas = conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                                            {chave()}).toInt() == 0;
    const bool valorMudou = valor.value() != valor.oldValue();
    if (!semLinhas && !valorMudou) return;
    const QVariant sistema = LeConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    const QDate emissao = t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date();
    if (vazio(sistema) || !emissao.isValid() || sistema.toDateTime().date() > emissao) return;
    if (t.state() == DatasetState::Edit) {
        // Saved first: the save refuses a title another workstation changed since it was
        // read; the value written after it is then the one just saved.
        const QVariant novo = valor.value();
        Gravar(t);
        conexao().execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2"),
                          {novo, chave()});
    } else if (t.state() == DatasetState::Insert) {
        // The procedure commits the lines of the title: a title being inserted is stored
        // first, or lines of a title the user may still cancel would stay behind.
        Gravar(t);
    }
    conexao().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(:1, :2, :3); COMMIT; END;"),
                      {nota, chave(), t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).value()});
    AbreCustos();
}

void TF_Titulo_Pagar_Detalhe::recarregaTitulo()
{
    db::Query& t = *MainTable();
    db::Query s;
    s.setSql(QStringLiteral("SELECT T.*, E.CODIGO_ESPECIE,"
                            " korva_fin.pkg_titulo_pagar.valor_atualizado(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_LIQUIDO,"
                            " korva_fin.pkg_titulo_pagar.valor_atualizado(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_ATUALIZADO"
                            " FROM korva_fin.titulo_pagar T LEFT JOIN korva_fin.especie_titulo E"
                            " ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
                            " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE /*PRG #4043*/"));
    s.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave());
    s.open();
    if (!s.isEmpty()) {
        // The stored values become the row's stored state: copied in, then taken as stored
        // without any statement (nothing is written, not even elsewhere).
        if (!t.isEditing()) t.edit();
        for (const QString& n : s.fieldNames())
            if (Field* f = t.findField(n); f && f->value() != s.fieldByName(n).value()) f->setValue(s.fieldByName(n).value());
        // The stored values become the row's stored state without any statement.
        try {
            t.post();
            t.commitUpdates();
        } catch (...) {
            travaCabecalhoRecarregado();
            throw;
        }
    }
    travaCabecalhoRecarregado();
}

// The end of recarregaTitulo, also after an error: the lines again, and the header of a title
// shown without the invoice editor locked, its invoices tab hidden.
void TF_Titulo_Pagar_Detalhe::travaCabecalhoRecarregado()
{
    AbreCustos();
    if (d->Lista.NotaEntrada()) return;
    for (QWidget* w : std::initializer_list<QWidget*>{d->RG_Origem, d->DBEdit20, d->b_Empresa, d->DBEdit15, d->B_Especie, d->DBEdit1,
                                                      d->DBDateEdit2, d->DBDateEdit3, d->DBEdit4, d->b_indice, d->DBEdit7, d->DBEdit2,
                                                      d->b_Fornecedor})
        w->setEnabled(false);
    d->Label32->setVisible(false);
    d->TabSheet6->setTabVisible(false);
}

// ------------------------------------------------------------------ field exits

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit()
{
    db::Query& t = *MainTable();
    Field& f = t.fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    if (!t.isEditing() || f.isNull()) return;
    if (conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE CODIGO_EMPRESA = :1"), {f.value()}).toInt() == 0) {
        ui::focusControl(d->DBEdit20);
        throw db::Error(QStringLiteral("Empresa não permitida!"));
    }
    // An invoice title takes the user's collecting place of the company just typed.
    ajustaLocalCobranca();
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit()
{
    db::Query& t = *MainTable();
    Field& f = t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"));
    if (!t.isEditing() || f.isNull()) return;
    if (conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE CODIGO_EMPRESA = :1"), {f.value()}).toInt() == 0) {
        ui::focusControl(d->DBEdit13);
        throw db::Error(QStringLiteral("Empresa não permitida!"));
    }
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit()
{
    db::Query& t = *MainTable();
    if (!t.isEditing()) return;
    const QString codigo = t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString().trimmed();
    QVariant descricao;
    if (!codigo.isEmpty())
        descricao = conexao().scalar(QStringLiteral("SELECT E.DESCRICAO FROM korva_fin.especie_titulo E WHERE E.CODIGO_ESPECIE = :1"
                                                    " AND EXISTS (SELECT 1 FROM korva_fin.especie_titulo_usuario U"
                                                    " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :2)"),
                                     {codigo, UsuarioAtual().trimmed().toUpper()});
    if (vazio(descricao)) {
        ui::dialogs().information(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
        t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).clear();
        t.fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).clear();
        db::abort();
    }
    t.fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).setValue(descricao);
}

QString TF_Titulo_Pagar_Detalhe::LimpaNumero(const QString& numero)
{
    static const QList<QPair<QString, QChar>> trocas = {
        {QStringLiteral("$@^`~ª´º"), QLatin1Char('.')}, {QStringLiteral("ÀÁÂÃÄ"), QLatin1Char('A')},
        {QStringLiteral("ÈÉÊË"), QLatin1Char('E')},     {QStringLiteral("ÌÍÎÏ"), QLatin1Char('I')},
        {QStringLiteral("ÒÓÔÕÖ"), QLatin1Char('O')},    {QStringLiteral("ÙÚÛÜ"), QLatin1Char('U')},
        {QStringLiteral("àáâãä"), QLatin1Char('a')},    {QStringLiteral("èéêë"), QLatin1Char('e')},
        {QStringLiteral("ìíîï"), QLatin1Char('i')},     {QStringLiteral("òóôõö"), QLatin1Char('o')},
        {QStringLiteral("ùúûü"), QLatin1Char('u')}};
    QString r = numero;
    for (QChar& c : r)
        for (const auto& [de, para] : trocas)
            if (de.contains(c)) c = para;
    return r;
}

void TF_Titulo_Pagar_Detalhe::DBEdit1Exit()
{
    db::Query& t = *MainTable();
    Field& f = t.fieldByName(QStringLiteral("NUMERO_TITULO"));
    const QString limpo = LimpaNumero(f.asString());
    if (limpo != f.asString() && t.isEditing()) f.setAsString(limpo);
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit()
{
    db::Query& t = *MainTable();
    Field& f = t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (!t.isEditing() || f.isNull()) return;
    db::Query s;
    s.setSql(QStringLiteral("SELECT RAZAO_SOCIAL, CGC, ID_ENTIDADE, korva_mat.situacao_fornecedor(CODIGO_FORNECEDOR) SITUACAO,"
                            " TIPO_PESSOA FROM korva_mat.fornecedor WHERE CODIGO_FORNECEDOR = :CODIGO AND SITUACAO = 'A'"));
    s.paramByName(QStringLiteral("CODIGO")).setValue(f.value());
    s.open();
    if (s.isEmpty()) {
        t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).clear();
        return;
    }
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(s.field(0).value());
    t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).setValue(s.field(1).value());
    t.fieldByName(QStringLiteral("TIPO_PESSOA_FORNECEDOR")).setValue(s.field(4).value());
    if (const QString erro = payables::verificaEntidadeDoFornecedor(conexao(), s.field(2).value()); !erro.isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
    if (s.field(3).asString() == QLatin1String("B")) {
        ui::dialogs().warning(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                              QStringLiteral("Fornecedor bloqueado"));
        ui::focusControl(d->DBEdit2);
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::DBEdit10Exit()
{
    db::Query& t = *MainTable();
    Field& f = t.fieldByName(QStringLiteral("CODIGO_BANCO"));
    if (!t.isEditing() || f.isNull()) return;
    t.fieldByName(QStringLiteral("NOME_BANCO"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIN.Banco"), QStringLiteral("Nome"), QStringLiteral("Codigo_Banco"), QString(),
                                f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit()
{
    db::Query& t = *MainTable();
    if (!t.isEditing()) return;
    if (d->aprovacao && t.state() != DatasetState::Insert) return;
    Field& venc = t.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    const Field& orig = t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
    if (venc.isNull() && !orig.isNull() && d->DBDateEdit3->isEnabled()) venc.setValue(orig.value());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit()
{
    db::Query& t = *MainTable();
    if (!t.active()) return;
    const Field& venc = t.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    if (venc.isNull()) {
        ui::dialogs().information(QStringLiteral("Atenção! Informe a data de vencimento! "));
        db::abort();
    }
    if (!t.isEditing()) return;
    Field& limite = t.fieldByName(QStringLiteral("DATA_DESCONTO"));
    if (!limite.isNull() && venc.asDateTime().date() < limite.asDateTime().date()) {
        ui::dialogs().information(
            QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"));
        limite.clear();
        ui::focusControl(d->DBDateEdit4);
    }
}

void TF_Titulo_Pagar_Detalhe::CalculaValorLiquido()
{
    db::Query& t = *MainTable();
    if (!t.isEditing()) return;
    atualizaValorAtualizado();
    const double liquido = apuraValorLiquido();
    Field& f = t.fieldByName(QStringLiteral("VALOR_LIQUIDO"));
    if (f.asFloat() != liquido) f.setAsFloat(liquido);
}

double TF_Titulo_Pagar_Detalhe::apuraValorLiquido() const
{
    const db::Query& t = *MainTable();
    auto n = [&t](const char* c) { return t.fieldByName(QString::fromLatin1(c)).asFloat(); };
    auto d = [&t](const char* c) { return t.fieldByName(QString::fromLatin1(c)).asDateTime().date(); };
    payables::ValoresTitulo v;
    v.valor = n("VALOR");
    v.abatimento = n("ABATIMENTO");
    v.multa = n("MULTA");
    v.moraDiaria = n("MORA_DIARIA");
    v.valorJuros = n("VALOR_JUROS");
    v.desconto = n("DESCONTO");
    v.tipoDesconto = t.fieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).asString();
    v.dataDesconto = d("DATA_DESCONTO");
    v.descontoDiario = n("DESCONTO_DIARIO");
    v.taxaBoleto = n("TAXA_BOLETO");
    v.vencimentoOriginal = d("DATA_VENCIMENTO_ORIGINAL");
    v.dataBaixa = d("DATA_BAIXA");
    return payables::apuraValorLiquido(v, QDate::currentDate());
}
