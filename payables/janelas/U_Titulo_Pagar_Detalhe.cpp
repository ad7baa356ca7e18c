#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/ApoioJanelas.h"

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
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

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
    : TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe")), Lista(lista)
{
    setCaption(QStringLiteral("Título Pagar Detalhe"));
    b_parcela = BotaoBarra(barra(), QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"),
                           QStringLiteral("Gera as parcelas do Título"));
    montaCabecalho();
    // The tabs scroll inside the window, below the header: the window fits a small screen.
    auto* sbAbas = new QScrollArea(Cliente());
    sbAbas->setObjectName(QStringLiteral("sbAbas"));
    sbAbas->setWidgetResizable(true);
    sbAbas->setFrameShape(QFrame::NoFrame);
    sbAbas->setMinimumSize(760, 380);
    PageControl1 = new ui::PageControl(sbAbas, QStringLiteral("PageControl1"));
    sbAbas->setWidget(PageControl1);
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
    RG_Origem->setItems(itens);
    RG_Origem->setValues(m_letras);
    RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('A')), AdiantamentoFornecedorDetalhe);

    F_Titulo_Pagar_Detalhe_Modalidade =
        new TF_Titulo_Pagar_Detalhe_Modalidade(this, Modalidades.DS_Titulo_Modalidade, &Lista.DS_TituloPagar);
    F_Titulo_Pagar_Detalhe_Modalidade->v_nota_entrada_fechado = [this] { return v_nota_entrada_fechado; };
    F_GerarParcelasContasPagar = new TF_GerarParcelasContasPagar(this, *this);
    F_Titulo_Pagar_Detalhe_Custo = new TF_Titulo_Pagar_Detalhe_Custo(this, *this);
    F_Titulo_Pagar_Detalhe_Ocorrencia = new TF_Titulo_Pagar_Detalhe_Ocorrencia(this, *this);
    F_Titulo_Pagar_Detalhe_Anexos = new TF_Titulo_Pagar_Detalhe_Anexos(this, *this);
    F_Titulo_Pagar_Detalhe_Anexos->OnCommit = [this](bool) { GravaArquivoAnexado(); };

    AoClicar(b_parcela, this, [this] { b_parcelaClick(); });
    AoClicar(SpeedButton1, this, [this] { SpeedButton1Click(); });
    AoClicar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    AoClicar(SpeedButton3, this, [this] { SpeedButton3Click(); });
    AoClicar(b_adiciona, this, [this] { b_adicionaClick(); });
    AoClicar(b_modifica, this, [this] { b_modificaClick(); });
    AoClicar(b_exclui, this, [this] { b_excluiClick(); });
    DBGrid2->onDblClick = [this] { b_modificaClick(); };
    // The grids' pop-up menus: the items of each tab's buttons.
    payables::apoio::menuDaGrade(this, DBGrid2, QStringLiteral("PopupMenu2"),
                                 {{"Adiciona1", b_adiciona->text(), QKeySequence(), b_adiciona},
                                  {"Modifica1", b_modifica->text(), QKeySequence(), b_modifica},
                                  {"Exclui1", b_exclui->text(), QKeySequence(), b_exclui}});
    payables::apoio::menuDaGrade(this, DBGrid3, QStringLiteral("PopupMenu1"),
                                 {{"MenuItem1", QStringLiteral("Ad&iciona"), QKeySequence(Qt::Key_Insert), SpeedButton1},
                                  {"MenuItem2", QStringLiteral("&Modifica"), QKeySequence(Qt::Key_Return), SpeedButton2},
                                  {"MenuItem3", QStringLiteral("Excl&ui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton3}});
    DBGrid3->onDblClick = [this] { if (SpeedButton2->isEnabled()) SpeedButton2Click(); };
    PageControl1->OnChange = [this] { PageControl1Change(); };

    DBEdit20->OnExit = [this] { DBEdit20Exit(); };
    DBEdit13->OnExit = [this] { DBEdit13Exit(); };
    DBEdit15->OnExit = [this] { DBEdit15Exit(); };
    DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    DBEdit10->OnExit = [this] { DBEdit10Exit(); };
    DBDateEdit2->OnExit = [this] { DBDateEdit2Exit(); };
    DBDateEdit3->OnExit = [this] { DBDateEdit3Exit(); };
    for (ui::DBEdit* e : {DBEdit8, DBEdit9, DBEdit14, dbEdtTaxaBoleto})
        e->OnExit = [this] { CalculaValorLiquido(); };
    for (ui::DBEdit* e : {DBEdit7, DBEdit3})
        e->OnExit = [this] { DBEdit7Exit(); };
    dbMultaPerc->OnExit = [this] { dbMultaPercExit(); };
    dbMoraPerc->OnExit = [this] { dbMoraPercExit(); };
    DBEdit12->OnExit = [this] { DBEdit12Exit(); };
    AdrockDBCalcEdit4->OnExit = [this] { AdrockDBCalcEdit4Exit(); };
    DBComboBox1->OnExit = [this] { DBComboBox1Exit(); };
    DBEdit16->OnExit = [this] { DBEdit16Exit(); };
    DBDateEdit4->OnExit = [this] { DBDateEdit4Exit(); };

    montaPesquisasCabecalho();

    OnShow = [this] { FormShowTitulo(); };
    OnClose = [this](ui::CloseAction& a) { FormCloseTitulo(a); };
    disconnect(B_Grava, nullptr, this, nullptr);
    AoClicar(B_Grava, this, [this] { B_GravaClickTitulo(); });
    disconnect(B_Novo, nullptr, this, nullptr);
    AoClicar(B_Novo, this, [this] { B_NovoClickTitulo(); });
    finishCreate();
    resize(1000, 680);
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe()
{
    runDestroy();
}

// ------------------------------------------------------------------ layout

void TF_Titulo_Pagar_Detalhe::montaCabecalho()
{
    db::DataSource* ds = &Lista.DS_TituloPagar;
    Panel1 = new ui::Panel(Cliente(), QStringLiteral("Panel1"));
    auto* g = new QGridLayout(Panel1);
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo) {
        e = new ui::DBEdit(Panel1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
    };
    auto texto = [&](ui::DBText*& t, const char* nome, const char* campo) {
        t = new ui::DBText(Panel1, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
    };
    auto botao = [&](ui::SpeedButton*& b, const char* nome) {
        b = new ui::SpeedButton(Panel1, QString::fromLatin1(nome), QStringLiteral("..."));
    };
    texto(DBText1, "DBText1", "SEQUENCIAL_TITULO_PAGAR");
    edit(DBEdit20, "DBEdit20", "CODIGO_EMPRESA");
    botao(b_Empresa, "b_Empresa");
    texto(DBTextEmpresa, "DBTextEmpresa", "RAZAO_SOCIAL_EMPRESA");
    edit(DBEdit13, "DBEdit13", "CODIGO_EMPRESA_LOCAL");
    botao(B_Local, "B_Local");
    texto(DBTextLocal, "DBTextLocal", "RAZAO_SOCIAL_LOCAL");
    edit(DBEdit15, "DBEdit15", "CODIGO_ESPECIE");
    botao(B_Especie, "B_Especie");
    texto(DBTextEspecie, "DBTextEspecie", "DESCRICAO_ESPECIE_TITULO");
    edit(DBEdit1, "DBEdit1", "NUMERO_TITULO");
    edit(DBEdit2, "DBEdit2", "CODIGO_FORNECEDOR");
    botao(b_Fornecedor, "b_Fornecedor");
    texto(DBTextFornecedor, "DBTextFornecedor", "RAZAO_SOCIAL_FORNECEDOR");
    texto(DBTextCnpj, "DBTextCnpj", "CGC_FORNECEDOR");
    RG_Origem = new ui::DBRadioGroup(Panel1, QStringLiteral("RG_Origem"), QStringLiteral("Origem"));
    RG_Origem->setDataSource(ds);
    RG_Origem->setDataField(QStringLiteral("ORIGEM"));
    int r = 0;
    auto linha = [&](const char* rotulo, std::initializer_list<QWidget*> ws) {
        g->addWidget(new ui::Label(Panel1, QString(), QString::fromUtf8(rotulo)), r, 0);
        int c = 1;
        for (QWidget* w : ws) g->addWidget(w, r, c++);
        ++r;
    };
    linha("Chave", {DBText1});
    linha("Empresa", {DBEdit20, b_Empresa, DBTextEmpresa});
    linha("Local", {DBEdit13, B_Local, DBTextLocal});
    linha("Espécie", {DBEdit15, B_Especie, DBTextEspecie});
    linha("Número", {DBEdit1});
    linha("Fornecedor", {DBEdit2, b_Fornecedor, DBTextFornecedor});
    linha("CNPJ", {DBTextCnpj});
    g->addWidget(RG_Origem, 0, 4, r, 1);
    Cliente()->layout()->addWidget(Panel1);
    FirstTabField = RG_Origem;
}

void TF_Titulo_Pagar_Detalhe::montaDocumento()
{
    db::DataSource* ds = &Lista.DS_TituloPagar;
    TabSheet1 = PageControl1->addPage(QStringLiteral("TabSheet1"), QStringLiteral("Documento"));
    auto* f = new QFormLayout;
    layoutDe(TabSheet1)->addLayout(f);
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo, const char* rotulo) {
        e = new ui::DBEdit(TabSheet1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    auto data = [&](ui::DBDateEdit*& e, const char* nome, const char* campo, const char* rotulo) {
        e = new ui::DBDateEdit(TabSheet1, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
    };
    auto texto = [&](ui::DBText*& t, const char* nome, const char* campo, const char* rotulo) {
        t = new ui::DBText(TabSheet1, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), t);
    };
    data(DBDateEdit1, "DBDateEdit1", "DATA_EMISSAO", "Emissão");
    data(DBDateEdit2, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original");
    data(DBDateEdit3, "DBDateEdit3", "DATA_VENCIMENTO", "Vencimento");
    edit(DBEdit7, "DBEdit7", "VALOR", "Valor");
    edit(DBEdit4, "DBEdit4", "CODIGO_INDICE", "Moeda");
    texto(DBTextIndice, "DBTextIndice", "DESCRICAO_INDICE", "");
    edit(AdrockDBCalcEdit4, "AdrockDBCalcEdit4", "DESCONTO", "Desconto");
    DBComboBox1 = new ui::DBComboBox(TabSheet1, QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("%"), QStringLiteral("$")});
    DBComboBox1->setDataSource(ds);
    DBComboBox1->setDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    f->addRow(QString(), DBComboBox1);
    data(DBDateEdit4, "DBDateEdit4", "DATA_DESCONTO", "Até");
    {
        // The daily discount holds until the due date, as its second label says.
        auto* linha = new QWidget(TabSheet1);
        auto* l = new QHBoxLayout(linha);
        l->setContentsMargins(0, 0, 0, 0);
        DBEdit16 = new ui::DBEdit(linha, QStringLiteral("DBEdit16"));
        DBEdit16->setDataSource(ds);
        DBEdit16->setDataField(QStringLiteral("DESCONTO_DIARIO"));
        l->addWidget(DBEdit16);
        l->addWidget(new ui::Label(linha, QStringLiteral("lblDescontoDiarioAteVencimento"), QStringLiteral("Até Vencimento")));
        l->addStretch();
        f->addRow(QStringLiteral("Desconto Diário"), linha);
    }
    edit(dbMultaPerc, "dbMultaPerc", "JUROS_MULTA", "% Multa");
    edit(DBEdit8, "DBEdit8", "MULTA", "Multa");
    edit(dbMoraPerc, "dbMoraPerc", "JUROS_MORA", "% Mora");
    edit(DBEdit9, "DBEdit9", "MORA_DIARIA", "Mora Diária");
    edit(DBEdit12, "DBEdit12", "VALOR_JUROS", "Valor Juros");
    edit(DBEdit14, "DBEdit14", "DESPESAS", "Despesas");
    texto(DBText26, "DBText26", "ABATIMENTO", "Abatimento");
    edit(dbEdtTaxaBoleto, "dbEdtTaxaBoleto", "TAXA_BOLETO", "Taxa de Boleto");
    edit(DBEdit11, "DBEdit11", "NUMERO_TITULO_BANCO", "Nº Título Banco");
    edit(DBEdit10, "DBEdit10", "CODIGO_BANCO", "Banco Portador");
    texto(DBTextBanco, "DBTextBanco", "NOME_BANCO", "");
    texto(DBTextValorLiquido, "DBTextValorLiquido", "VALOR_LIQUIDO", "Valor Líquido");
    // The remarks: the title's own and the text sent with its electronic payment.
    pgObservacao = new ui::PageControl(TabSheet1, QStringLiteral("pgObservacao"));
    ui::TabSheet* tbObservacao = pgObservacao->addPage(QStringLiteral("tbObservacao"), QStringLiteral("Observação"));
    ui::TabSheet* tbPagEletronico =
        pgObservacao->addPage(QStringLiteral("tbObservacaoPagEletronico"), QStringLiteral("Observação Pagamento Eletrônico"));
    edmObservacao = new ui::DBMemo(tbObservacao, QStringLiteral("edmObservacao"));
    edmObservacao->setDataSource(ds);
    edmObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    edmObservacao->setMaxLength(1024);
    layoutDe(tbObservacao)->addWidget(edmObservacao);
    edmObservacaoPagEletronico = new ui::DBMemo(tbPagEletronico, QStringLiteral("edmObservacaoPagEletronico"));
    edmObservacaoPagEletronico->setDataSource(ds);
    edmObservacaoPagEletronico->setDataField(QStringLiteral("OBSERVACAO_PAGFOR"));
    edmObservacaoPagEletronico->setMaxLength(40);
    layoutDe(tbPagEletronico)->addWidget(edmObservacaoPagEletronico);
    pgObservacao->setMaximumHeight(140);
    f->addRow(pgObservacao);
}

void TF_Titulo_Pagar_Detalhe::montaDistribuicao()
{
    TabSheet2 = PageControl1->addPage(QStringLiteral("TabSheet2"), QStringLiteral("Distribuição Financeira"));
    Q_Custo_Titulo_Pagar.setSql(QStringLiteral(
        "SELECT /*PRG #4044*/ C.ID_CUSTO_TITULO_PAGAR, C.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.CODIGO_EMPENHO,"
        " C.VALOR, C.ORIGEM, C.ID_HISTORICO, C.OBSERVACAO, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO,"
        " CASE WHEN C.CODIGO_OBJETO_CUSTO IS NOT NULL THEN '(' || TRIM(TO_CHAR(C.CODIGO_OBJETO_CUSTO)) || ') ' || TRIM(O.DESCRICAO) END"
        "  DESCRICAO_OBJETO_CUSTO,"
        " '(' || TRIM(C.CODIGO_EMPENHO) || ') ' || TRIM(E.DESCRICAO) DESCRICAO_EMPENHO"
        " FROM korva_fin.custo_titulo_pagar C LEFT JOIN korva_ger.objeto_custo O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
        " LEFT JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO"
        " LEFT JOIN korva_fis.historico H ON H.ID_HISTORICO = C.ID_HISTORICO"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY C.ID_CUSTO_TITULO_PAGAR"));
    Upd_Custo_Titulo_Pagar.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.custo_titulo_pagar (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,"
        " VALOR, OBSERVACAO, ID_HISTORICO, ORIGEM) VALUES (:ID_CUSTO_TITULO_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO,"
        " :CODIGO_EMPENHO, NVL(:VALOR, 0), :OBSERVACAO, :ID_HISTORICO, :ORIGEM)"));
    Upd_Custo_Titulo_Pagar.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.custo_titulo_pagar SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,"
        " VALOR = :VALOR, OBSERVACAO = :OBSERVACAO, ID_HISTORICO = :ID_HISTORICO WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    Upd_Custo_Titulo_Pagar.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
    Q_Custo_Titulo_Pagar.setUpdateObject(&Upd_Custo_Titulo_Pagar);
    Q_Custo_Titulo_Pagar.setCachedUpdates(true);
    Q_Custo_Titulo_Pagar.afterInsert = [this](Dataset&) { Q_Custo_Titulo_PagarAfterInsert(); };
    Q_Custo_Titulo_Pagar.beforePost = [this](Dataset&) { Q_Custo_Titulo_PagarBeforePost(); };
    Q_Custo_Titulo_Pagar.afterPost = [this](Dataset&) { GeraCustoTituloPagar(); };
    Q_Custo_Titulo_Pagar.beforeDelete = [this](Dataset&) { Q_Custo_Titulo_PagarBeforeDelete(); };
    Q_Total_Custo.setSql(QStringLiteral(
        "SELECT SUM(C.VALOR) VALOR_DISTRIBUIDO, MAX(T.VALOR) - SUM(C.VALOR) A_DISTRIBUIR FROM korva_fin.custo_titulo_pagar C"
        " JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR"
        " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR HAVING COUNT(*) > 0"));
    auto* barraLinhas = new QHBoxLayout;
    b_adiciona = new ui::SpeedButton(TabSheet2, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"));
    b_modifica = new ui::SpeedButton(TabSheet2, QStringLiteral("b_modifica"), QStringLiteral("M&odifica"));
    b_exclui = new ui::SpeedButton(TabSheet2, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"));
    for (QWidget* w : {static_cast<QWidget*>(b_adiciona), static_cast<QWidget*>(b_modifica), static_cast<QWidget*>(b_exclui)})
        barraLinhas->addWidget(w);
    barraLinhas->addStretch();
    layoutDe(TabSheet2)->addLayout(barraLinhas);
    DBGrid2 = new ui::Grid(TabSheet2, QStringLiteral("DBGrid2"));
    ui::setClassIdentity(DBGrid2, "TDBGrid");
    DBGrid2->setDataSource(&DS_Custo_Titulo_Pagar);
    DBGrid2->setReadOnly(true);
    DBGrid2->addColumn(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"));
    DBGrid2->addColumn(QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Descrição"));
    DBGrid2->addColumn(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho"));
    DBGrid2->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))->displayFormat = QStringLiteral(",0.00");
    payables::apoio::alinhaValores(DBGrid2);
    layoutDe(TabSheet2)->addWidget(DBGrid2);
    DBText12 = new ui::DBText(TabSheet2, QStringLiteral("DBText12"));
    DBText12->setDataSource(&DS_Total_Custo);
    DBText12->setDataField(QStringLiteral("A_DISTRIBUIR"));
    auto* total = new QHBoxLayout;
    total->addWidget(new ui::Label(TabSheet2, QString(), QStringLiteral("A Distribuir")));
    total->addWidget(DBText12);
    total->addStretch();
    layoutDe(TabSheet2)->addLayout(total);
}

void TF_Titulo_Pagar_Detalhe::montaModalidade()
{
    TabSheet4 = PageControl1->addPage(QStringLiteral("TabSheet4"), QStringLiteral("Modalidade Pagamento"));
    auto* barraModalidade = new QHBoxLayout;
    SpeedButton1 = new ui::SpeedButton(TabSheet4, QStringLiteral("SpeedButton1"), QStringLiteral("Ad&iciona"));
    SpeedButton2 = new ui::SpeedButton(TabSheet4, QStringLiteral("SpeedButton2"), QStringLiteral("&Modifica"));
    SpeedButton3 = new ui::SpeedButton(TabSheet4, QStringLiteral("SpeedButton3"), QStringLiteral("Excl&ui"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(SpeedButton3)})
        barraModalidade->addWidget(w);
    barraModalidade->addStretch();
    layoutDe(TabSheet4)->addLayout(barraModalidade);
    DBGrid3 = new ui::Grid(TabSheet4, QStringLiteral("DBGrid3"));
    ui::setClassIdentity(DBGrid3, "TDBGrid");
    DBGrid3->setDataSource(&Modalidades.DS_Titulo_Modalidade);
    DBGrid3->setReadOnly(true);
    DBGrid3->addColumn(QStringLiteral("BANCO_MODALIDADE"), QStringLiteral("Banco"));
    DBGrid3->addColumn(QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("Modalidade"));
    DBGrid3->addColumn(QStringLiteral("DESCRICAO_MODALIDADE"), QStringLiteral("Descrição"));
    DBGrid3->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))->displayFormat = QStringLiteral(",0.00");
    payables::apoio::alinhaValores(DBGrid3);
    layoutDe(TabSheet4)->addWidget(DBGrid3);
}

// ------------------------------------------------------------------ state helpers

double TF_Titulo_Pagar_Detalhe::chave() const
{
    return MainTable && MainTable->active() ? MainTable->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

bool TF_Titulo_Pagar_Detalhe::emAlteracao() const
{
    return MainTable && MainTable->isEditing();
}

int TF_Titulo_Pagar_Detalhe::PosicaoOrigem(QChar letra) const
{
    return int(m_letras.indexOf(QString(letra)));
}

void TF_Titulo_Pagar_Detalhe::AbreCustos()
{
    const double k = chave();
    Q_Custo_Titulo_Pagar.close();
    Q_Custo_Titulo_Pagar.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    Q_Custo_Titulo_Pagar.open();
    Q_Total_Custo.close();
    Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    Q_Total_Custo.open();
}

// ------------------------------------------------------------------ show

void TF_Titulo_Pagar_Detalhe::FormShowTitulo()
{
    if (!MainTable) MainTable = &Lista.Q_TituloPagar;
    db::Query& t = *MainTable;
    const bool insercao = t.state() == DatasetState::Insert;
    const bool edicao = t.state() == DatasetState::Edit;
    const bool semNota = !Lista.NotaEntrada.has_value();
    pgObservacao->setActivePageIndex(0);   // the remarks open on "Observação"
    auto campo = [&t](const char* n) -> Field& { return t.fieldByName(QString::fromLatin1(n)); };
    const QString origem = campo("ORIGEM").asString();
    RG_OrigemChange();

    FirstTabField = RG_Origem->isEnabled() ? static_cast<QWidget*>(RG_Origem)
                  : DBEdit13->isEnabled()  ? static_cast<QWidget*>(DBEdit13)
                  : DBEdit20->isEnabled()  ? static_cast<QWidget*>(DBEdit20)
                                           : static_cast<QWidget*>(DBEdit15);
    TF_DetailGrid2::FormShow();
    plano_contas_unificado = LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    PageControl1->setActivePage(TabSheet1);
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
        campo(c).displayFormat = campo("VALOR").displayFormat;

    // The lists of the title.
    const double k = chave();
    AbreCustos();
    Modalidades.abre(k);
    Q_HistoricoOcorrencia.close();
    Q_HistoricoOcorrencia.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
    Q_HistoricoOcorrencia.open();
    AbreAnexos();
    AbreAbasDoTitulo();
    const bool origemComNotas = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    TabSheet6->setTabVisible(true);
    if (t.isEditing() && origem.isEmpty()) campo("ORIGEM").setAsString(QStringLiteral("M"));
    if (conexao().scalar(QStringLiteral("SELECT PEDIDO_CHEQUE FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {k}).toInt() == 1)
        ui::dialogs().information(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"));

    if (insercao) {
        if (semNota) RG_Origem->setEnabled(!(campo("ORIGEM").asString() == QLatin1String("P") && Lista.v_CadastroContrato));
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3,
                                                          DBEdit4, DBEdit7, DBEdit2, b_Fornecedor})
            w->setEnabled(true);
        TabSheet6->setTabVisible(origemComNotas);
    }
    if (edicao && LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1) {
        const QString sit = campo("SITUACAO_APROVACAO").asString();
        const bool travado = sit == QLatin1String("A") || sit == QLatin1String("V");
        if (travado && origem != QLatin1String("P")) {
            for (QWidget* w : std::initializer_list<QWidget*>{DBEdit13, B_Local, DBEdit15, B_Especie, DBDateEdit1, DBDateEdit2,
                                                              DBDateEdit3, DBEdit4, DBEdit7, DBEdit2, b_Fornecedor,
                                                              AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4})
                w->setEnabled(false);
            if (semNota) RG_Origem->setEnabled(false);
            DBEdit1->setEnabled(true);
            TabSheet6->setTabVisible(true);
        } else {
            TabSheet6->setTabVisible(origem != QLatin1String("P") && origemComNotas);
            for (QWidget* w : std::initializer_list<QWidget*>{DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4,
                                                              DBEdit7, DBEdit2, b_Fornecedor, AdrockDBCalcEdit4, DBComboBox1,
                                                              DBDateEdit4})
                w->setEnabled(true);
            if (semNota) RG_Origem->setEnabled(true);
        }
    }
    gerou_parcela = 0;
    // A title the invoice editor adds: the user types its due date unless a payment
    // condition proposed one.
    if (Lista.NotaEntrada && t.isEditing()) {
        const QString flag = Lista.NotaEntrada->flag;
        if (flag == QLatin1String("Adiciona") && !Lista.NotaEntrada->insereDataVencimentoTitulo) {
            campo("DATA_VENCIMENTO_ORIGINAL").clear();
            campo("DATA_VENCIMENTO").clear();
        }
        if (flag == QLatin1String("Adiciona") || flag == QLatin1String("AdicionaImpostoRetido")) {
            DBEdit13Exit();
            DBEdit20Exit();
            ui::focusControl(DBDateEdit2);
        }
    }
    AtivaDesativaControle();
    aplicaMetodoC();
    if (insercao) habilita(DBEdit20, true), b_Empresa->setEnabled(true);
    ajustaLocalCobranca();
    ajustaPlanoUnificado();

    // Origin positions: conversion and payroll are never chosen by hand.
    RG_Origem->setEnabled(RG_Origem->isEnabled() && origem != QLatin1String("O"));
    RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('O')), false);
    if (t.isEditing()) RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('L')), false);
    RG_Origem->setItemEnabled(PosicaoOrigem(QLatin1Char('A')), AdiantamentoFornecedorDetalhe);
    travaFolhaPagamento();
    ajustaMoedaNaAbertura();
    if (origem == QLatin1String("A")) {
        for (QWidget* w : std::initializer_list<QWidget*>{RG_Origem, DBEdit2, b_Fornecedor, b_parcela}) w->setEnabled(false);
    }
    desabilita_origem_avulso();
    if (edicao && Lista.isVisible()) {
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBEdit2, b_Fornecedor,
                                                          DBDateEdit2, DBDateEdit3, DBEdit4, DBEdit7, DBEdit11, RG_Origem,
                                                          AdrockDBCalcEdit4, DBDateEdit4})
            w->setEnabled(false);
    }
    // A closed invoice's title, or one of an entry-tax rule: everything locked but the
    // two "Modifica" buttons.
    if (v_nota_entrada_fechado || !campo("SEQUENCIAL_TRIBUTACAO_ENTRADA").isNull()) {
        HabilitaControles(Panel1, false);
        HabilitaControles(PageControl1, false);
        b_modifica->setEnabled(true);
        SpeedButton2->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{b_adiciona, b_parcela, SpeedButton3, b_exclui}) w->setEnabled(false);
        if (!v_nota_entrada_fechado) {
            // An entry-tax title: its remarks and occurrences stay open.
            edmObservacao->setEnabled(true);
            edmObservacaoPagEletronico->setEnabled(true);
            SpeedButton3->setEnabled(true);
            HabilitaControles(TabSheet5, true);
            b_add_ocorrencia->setEnabled(true);
            b_del_ocorrencia->setEnabled(true);
        }
    }
    habilita_origem_previsao();
    if (origem == QLatin1String("M")) {
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit20, b_Empresa, DBEdit2, b_Fornecedor}) w->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit20, DBEdit15, DBEdit1, DBEdit7, DBEdit2, DBEdit4, DBDateEdit1,
                                                      DBDateEdit2, DBDateEdit3})
        ui::setBackground(w, w->isEnabled() ? kBranco : kCinza);
    travaCapitalGiro();
    habilitaDataEmissao();
    if (t.isEditing()) CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle()
{
    const bool semNota = !Lista.NotaEntrada.has_value();
    const bool replicacao = LeConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
    auto empresaPorReplicacao = [&] {
        DBEdit20->setEnabled(!replicacao);
        b_Empresa->setEnabled(!replicacao);
        ui::setReadOnly(DBEdit20, replicacao);
    };
    const std::initializer_list<QWidget*> encargos = {DBEdit4, DBEdit8, DBEdit9, DBEdit12, DBEdit16, DBEdit10, DBEdit11, DBEdit14,
                                                      dbEdtTaxaBoleto};
    if (AtivaOuDesativa) {
        empresaPorReplicacao();
        DBEdit13->setEnabled(true);
        B_Local->setEnabled(true);
        if (semNota) {
            ui::setReadOnly(RG_Origem, false);
            B_Novo->setVisible(true);
            Novo1->setEnabled(true);
        }
        for (QWidget* w : encargos) w->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{b_parcela, b_adiciona, b_modifica, b_exclui, DBEdit1, b_Matricula}) w->setEnabled(true);
        ui::setReadOnly(edmObservacao, false);
        ui::setReadOnly(edmObservacaoPagEletronico, false);
        return;
    }
    DBEdit13->setEnabled(false);
    B_Local->setEnabled(false);
    if (semNota) ui::setReadOnly(RG_Origem, true);
    b_parcela->setEnabled(true);
    if (!altera_distribuicao)
        for (QWidget* w : std::initializer_list<QWidget*>{b_adiciona, b_modifica, b_exclui}) w->setEnabled(false);
    Novo1->setEnabled(false);
    B_Novo->setEnabled(false);
    for (QWidget* w : encargos) w->setEnabled(false);
    const bool altera = Lista.Q_BloqueiaAlteracaoTitulo.active() && !Lista.Q_BloqueiaAlteracaoTitulo.isEmpty()
                     && Lista.Q_BloqueiaAlteracaoTitulo.field(0).asFloat() != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit15, B_Especie, DBEdit2, b_Fornecedor, DBDateEdit2, DBDateEdit3, DBEdit7,
                                                      AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4, DBEdit1, b_Matricula})
        w->setEnabled(altera);
    if (!altera) DBDateEdit1->setEnabled(false);
    ui::setReadOnly(edmObservacao, !altera);
    // The electronic-payment text is read-only in a read-only opening.
    ui::setReadOnly(edmObservacaoPagEletronico, true);
    empresaPorReplicacao();
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso()
{
    if (!Lista.isVisible() || !MainTable || !MainTable->active()) return;
    const QString origem = MainTable->fieldByName(QStringLiteral("ORIGEM")).asString();
    if (origem != QLatin1String("D") && origem != QLatin1String("P")) return;
    for (int i : {0, 1, 2, 4, 5, 6})
        if (i < RG_Origem->count()) RG_Origem->setItemEnabled(i, false);
    RG_Origem->setItemEnabled(3, true);
}

void TF_Titulo_Pagar_Detalhe::habilitaDataEmissao()
{
    const bool on = MainTable && Lista.habilitarDataEmissao(*MainTable);
    DBDateEdit1->setEnabled(on);
    ui::setBackground(DBDateEdit1, on ? kBranco : kCinza);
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
    db::Query& t = *MainTable;
    if (t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"));
        db::abort();
    }
    if (t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
        db::abort();
    }
    if (!t.isEditing()) t.edit();
    if (Lista.utiliza_devolucao == 1) {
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
    if (!MainTable->isEditing()) MainTable->edit();
    B_NovoClick();
    b_parcela->setEnabled(true);
    if (B_Novo->isEnabled()) ui::focusControl(RG_Origem);
    habilita(DBEdit20, true, true);
    ui::setReadOnly(DBEdit20, false);
    b_Empresa->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{AdrockDBCalcEdit4, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico})
        w->setEnabled(true);
}

void TF_Titulo_Pagar_Detalhe::FormCloseTitulo(ui::CloseAction& Action)
{
    db::Query* t = MainTable;
    bool descartou = false;   // the title was dropped: there is no distribution to check
    const auto alterado = [t] { return t && t->active() && t->cachedUpdates() && (t->updatesPending() || RegistroAlterado(t)); };
    if (alterado()) {
        if (Lista.utiliza_devolucao != 0) {
            if (ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::Buttons::YesNo) == ui::ModalResult::Yes) {
                t->post();
                t->applyUpdates();
            }
        } else if (!NO_Update) {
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
                nao_gravou = true;
                descartou = true;
                break;
            default:
                Action = ui::CloseAction::None;
                return;
            }
        }
    }
    if (AtivaOuDesativa) {
        if (!Lista.NotaEntrada && !descartou) {
            try {
                Verifica_Rateio();
            } catch (...) {
                Action = ui::CloseAction::None;
                throw;
            }
        }
        if (gerou_parcela == 1) {
            Lista.Q_TituloPagar.close();
            Lista.Q_TituloPagar.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
            Lista.SelecionaEmpresa(0);
            Lista.CheckBox1->setChecked(true);
            Lista.CheckBox2->setChecked(false);
            Lista.CheckBox3->setChecked(false);
            Lista.ComboBox1->setCurrentIndex(0);
            Lista.ComboBox1Change();
            Lista.Word_Search->setText(numero);
            Lista.B_PesquisaClick();
        }
        if (!aprovacao && alterado() && !VerificaPrazoMinimo()) {
            Action = ui::CloseAction::None;
            return;
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit20, DBEdit4, DBEdit7, dbMultaPerc,
                                                      dbMoraPerc, DBEdit12, DBEdit8, DBEdit9, DBEdit14, DBEdit11, DBEdit16, DBEdit10,
                                                      dbEdtTaxaBoleto, b_Empresa, B_Local, B_Especie, b_Fornecedor, DBDateEdit2,
                                                      DBDateEdit3, DBDateEdit4, edmObservacao, DBComboBox1, AdrockDBCalcEdit4, RG_Origem,
                                                      DBEdit18, B_Contrato, b_indice, b_Banco, dbdtDocumento, b_Matricula})
        w->setEnabled(true);
    LbNacional->setText(QStringLiteral("Liquidado"));
    LbEstrangeira1->setText(QStringLiteral("Liquidado"));
    lbMoedaNacional->setText(QStringLiteral("Moeda Nacional"));
    if (MainTable && MainTable->isEditing()) MainTable->cancel();
}

// ------------------------------------------------------------------ instalments

void TF_Titulo_Pagar_Detalhe::b_parcelaClick()
{
    db::Query& t = *MainTable;
    if (DBEdit7->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Valor deve ser digitado !"));
        ui::focusControl(DBEdit4);
        return;
    }
    GeraCustoTituloPagar();
    if (AtivaOuDesativa && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t.isEditing()) {
        if (Lista.utiliza_devolucao != 0) Gravar(t);
        else {
            Grava();
            if (!t.isEditing()) t.edit();
        }
    }
    if (Lista.v_CadastroContrato) {
        F_GerarParcelasContasPagar->Prepara(true);
        F_GerarParcelasContasPagar->showModal();
        B_SairClick();
        return;
    }
    F_GerarParcelasContasPagar->Prepara(false);
    F_GerarParcelasContasPagar->showModal();
    double k = F_GerarParcelasContasPagar->v_new_sequencial;
    if (k == 0) k = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    if (t.isEditing()) t.cancel();
    t.close();
    if (!Lista.GetSQLPrincipal().isEmpty()) t.setSql(Lista.GetSQLPrincipal());
    t.paramByName(QStringLiteral("EMPRESA")).setAsFloat(0);
    t.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    t.paramByName(QStringLiteral("CHAVE")).setAsFloat(k);
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"}) t.paramByName(QString::fromLatin1(p)).setAsString(QStringLiteral("S"));
    t.open();
    if (!t.isEmpty()) t.edit();
    AbreCustos();
    PageControl1->setActivePage(TabSheet1);
    if (DBDateEdit2->isEnabled()) ui::focusControl(DBDateEdit2);
    gerou_parcela = 1;
}

// ------------------------------------------------------------------ payment instructions

void TF_Titulo_Pagar_Detalhe::SpeedButton1Click()
{
    db::Query& t = *MainTable;
    if (SpeedButton1->isEnabled() && t.isEditing()) {
        if (Lista.utiliza_devolucao != 0) {
            Gravar(t);
            Modalidades.abre(chave());
            Modalidades.Q_Titulo_Modalidade.insert();
            F_Titulo_Pagar_Detalhe_Modalidade->MainTable = &Modalidades.Q_Titulo_Modalidade;
            F_Titulo_Pagar_Detalhe_Modalidade->showModal();
        } else {
            Grava();
            if (!t.isEditing()) t.edit();
            Modalidades.abre(chave());
            F_Titulo_Pagar_Detalhe_Modalidade->NovoRegistro(Modalidades.Q_Titulo_Modalidade);
        }
        if (!v_nota_entrada_fechado && !t.isEditing()) t.edit();
    }
    Modalidades.abre(chave());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click()
{
    db::Query& t = *MainTable;
    if (Modalidades.Q_Titulo_Modalidade.isEmpty()) return;
    if (t.state() == DatasetState::Insert) {
        if (Lista.utiliza_devolucao != 0) Gravar(t);
        else {
            Grava();
            if (!t.isEditing()) t.edit();
        }
        Modalidades.abre(chave());
    }
    if (Lista.utiliza_devolucao != 0) {
        Modalidades.Q_Titulo_Modalidade.edit();
        F_Titulo_Pagar_Detalhe_Modalidade->MainTable = &Modalidades.Q_Titulo_Modalidade;
        F_Titulo_Pagar_Detalhe_Modalidade->showModal();
    } else {
        F_Titulo_Pagar_Detalhe_Modalidade->AlteraRegistro(Modalidades.Q_Titulo_Modalidade);
    }
    Modalidades.abre(chave());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click()
{
    if (!SpeedButton3->isEnabled() || Modalidades.Q_Titulo_Modalidade.isEmpty()) return;
    if (Lista.utiliza_devolucao != 0) Modalidades.Q_Titulo_Modalidade.remove();
    else {
        F_Titulo_Pagar_Detalhe_Modalidade->ExcluiRegistro(Modalidades.Q_Titulo_Modalidade);
        Modalidades.abre(chave());
    }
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
    const QString sit = MainTable->fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    if ((sit != QLatin1String("A") && sit != QLatin1String("V")) || MainTable->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("P"))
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
    db::Query& t = *MainTable;
    Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    const bool mudou = t.state() == DatasetState::Insert || t.state() == DatasetState::Edit || valor.value() != valor.oldValue();
    if (mudou) {
        Gravar(t);
        AbreCustos();
        if (Lista.utiliza_devolucao == 0) {
            if (!t.isEditing()) t.edit();
            F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(Q_Custo_Titulo_Pagar);
        } else {
            Q_Custo_Titulo_Pagar.insert();
            F_Titulo_Pagar_Detalhe_Custo->MainTable = &Q_Custo_Titulo_Pagar;
            F_Titulo_Pagar_Detalhe_Custo->showModal();
        }
    }
    if (!t.isEditing()) t.edit();
    AbreCustos();
    desabilita_origem_avulso();
}

void TF_Titulo_Pagar_Detalhe::b_modificaClick()
{
    if (!b_modifica->isEnabled() || Q_Custo_Titulo_Pagar.isEmpty()) return;
    verificaPermissaoDistribuicao(1);
    db::Query& t = *MainTable;
    Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    if (t.state() == DatasetState::Insert || valor.value() != valor.oldValue()) {
        const QVariant linha = Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).value();
        Gravar(t);
        AbreCustos();
        Q_Custo_Titulo_Pagar.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), linha);
    }
    if (Lista.utiliza_devolucao == 0) {
        F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(Q_Custo_Titulo_Pagar);
    } else {
        Q_Custo_Titulo_Pagar.edit();
        F_Titulo_Pagar_Detalhe_Custo->MainTable = &Q_Custo_Titulo_Pagar;
        F_Titulo_Pagar_Detalhe_Custo->showModal();
    }
    AbreCustos();
}

void TF_Titulo_Pagar_Detalhe::b_excluiClick()
{
    if (Q_Custo_Titulo_Pagar.isEmpty()) return;
    verificaPermissaoDistribuicao(2);
    if (Lista.utiliza_devolucao != 0) Q_Custo_Titulo_Pagar.remove();
    else F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(Q_Custo_Titulo_Pagar);
    Q_Total_Custo.close();
    Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    Q_Total_Custo.open();
    if (aprovacao && !altera_distribuicao) return;
    const double falta = Q_Total_Custo.isEmpty() ? MainTable->fieldByName(QStringLiteral("VALOR")).asFloat()
                                                 : Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat();
    if (falta > 0)
        ui::dialogs().warning(QStringLiteral("Atenção! Faltam %1 a serem distribuídos na apuração dos custos!!!").arg(falta));
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert()
{
    db::Query& l = Q_Custo_Titulo_Pagar;
    l.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_CUSTO_TITULO_PAGAR")));
    l.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    Q_Total_Custo.close();
    Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    Q_Total_Custo.open();
    l.fieldByName(QStringLiteral("VALOR")).setAsFloat(Q_Total_Custo.isEmpty() ? MainTable->fieldByName(QStringLiteral("VALOR")).asFloat()
                                                                              : Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat());
}

void TF_Titulo_Pagar_Detalhe::verificaRegraNota(bool exclusao)
{
    db::Query& t = *MainTable;
    db::Query& l = Q_Custo_Titulo_Pagar;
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
    db::Query& l = Q_Custo_Titulo_Pagar;
    db::Connection& c = conexao();
    const QVariant empresa = MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    const QVariant empenho = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    const QVariant objeto = l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    const bool unificado = plano_contas_unificado != 0;
    auto recusa = [](const QString& texto) {
        ui::dialogs().warning(texto);
        db::abort();
    };
    const bool porUsuario = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() != QLatin1String("METODO_C");
    if (porUsuario && unificado) verificaLinhaUnificada(1);
    if (porUsuario && !unificado) {
        const QString objetos = QStringLiteral(
            "SELECT OC.CODIGO_OBJETO_CUSTO FROM korva_ger.objeto_custo OC JOIN korva_ger.objeto_custo_funcionario OF1"
            " ON OF1.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO JOIN korva_rh.funcionario FU ON FU.CODIGO_FUNCIONARIO = OF1.CODIGO_FUNCIONARIO"
            " WHERE OC.ATIVO = 1 AND FU.USERNAME = USER");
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
    if (PageControl1->activePage() == TabSheet4) Modalidades.abre(chave());
    if (PageControl1->activePage() == TabSheet2) GeraCustoTituloPagar();
    desabilita_origem_avulso();
    if (PageControl1->activePage() == tbFavorecido) ajustaRotuloFavorecido();
    if (PageControl1->activePage() == TabSheet3 && MainTable && MainTable->active()) ajustaPaineisDaMoedaDoTitulo();
    if (PageControl1->activePage() == TabSheet3 && MainTable && MainTable->isEditing()
        && MainTable->fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat() == 0)
        MainTable->fieldByName(QStringLiteral("COTACAO_HOJE")).setAsFloat(0);
}

// ------------------------------------------------------------------ cost distribution

void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    if (!AtivaOuDesativa || !MainTable || !MainTable->active()) return;
    if (MainTable->fieldByName(QStringLiteral("VALOR")).asFloat() == 0) return;
    if (aprovacao && !altera_distribuicao) return;
    const QString erro = payables::verificaRateio(conexao(), qint64(chave()));
    if (erro.isEmpty()) return;
    F_GerarParcelasContasPagar->v_new_sequencial = 0;
    if (!MainTable->isEditing()) MainTable->edit();
    ui::dialogs().error(erro);
    db::abort();
}

void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    if (!MainTable || !MainTable->active() || (MainTable->isEmpty() && !MainTable->isEditing())) return;
    if (activeControl() == DBEdit7) ExecutaOnExit();
    db::Query& t = *MainTable;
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
    if (t.state() == DatasetState::Insert) return;   // the lines follow once the title is stored
    if (t.state() == DatasetState::Edit) {
        conexao().execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2"),
                          {valor.value(), chave()});
        Gravar(t);
    }
    conexao().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(:1, :2, :3); COMMIT; END;"),
                      {nota, chave(), t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).value()});
    AbreCustos();
}

void TF_Titulo_Pagar_Detalhe::recarregaTitulo()
{
    db::Query& t = *MainTable;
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
            AbreCustos();
            throw;
        }
    }
    AbreCustos();
    if (!Lista.NotaEntrada) {
        for (QWidget* w : std::initializer_list<QWidget*>{RG_Origem, DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2,
                                                          DBDateEdit3, DBEdit4, DBEdit7, DBEdit2, b_Fornecedor})
            w->setEnabled(false);
    }
}

// ------------------------------------------------------------------ field exits

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit()
{
    db::Query& t = *MainTable;
    Field& f = t.fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    if (!t.isEditing() || f.isNull()) return;
    if (conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE CODIGO_EMPRESA = :1"), {f.value()}).toInt() == 0) {
        ui::focusControl(DBEdit20);
        throw db::Error(QStringLiteral("Empresa não permitida!"));
    }
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit()
{
    db::Query& t = *MainTable;
    Field& f = t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"));
    if (!t.isEditing() || f.isNull()) return;
    if (conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE CODIGO_EMPRESA = :1"), {f.value()}).toInt() == 0) {
        ui::focusControl(DBEdit13);
        throw db::Error(QStringLiteral("Empresa não permitida!"));
    }
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit()
{
    db::Query& t = *MainTable;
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
    db::Query& t = *MainTable;
    Field& f = t.fieldByName(QStringLiteral("NUMERO_TITULO"));
    const QString limpo = LimpaNumero(f.asString());
    if (limpo != f.asString() && t.isEditing()) f.setAsString(limpo);
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit()
{
    db::Query& t = *MainTable;
    Field& f = t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (!t.isEditing() || f.isNull()) return;
    db::Query s;
    s.setSql(QStringLiteral("SELECT RAZAO_SOCIAL, CGC, ID_ENTIDADE, SITUACAO FROM korva_mat.fornecedor"
                            " WHERE CODIGO_FORNECEDOR = :CODIGO AND SITUACAO = 'A'"));
    s.paramByName(QStringLiteral("CODIGO")).setValue(f.value());
    s.open();
    if (s.isEmpty()) {
        t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).clear();
        return;
    }
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(s.field(0).value());
    t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).setValue(s.field(1).value());
    t.fieldByName(QStringLiteral("TIPO_PESSOA_FORNECEDOR")).setAsString(s.field(1).asString().size() > 11 ? "J" : "F");
    if (const QString erro = payables::verificaEntidadeDoFornecedor(conexao(), s.field(2).value()); !erro.isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::DBEdit10Exit()
{
    db::Query& t = *MainTable;
    Field& f = t.fieldByName(QStringLiteral("CODIGO_BANCO"));
    if (!t.isEditing() || f.isNull()) return;
    t.fieldByName(QStringLiteral("NOME_BANCO"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_FIN.Banco"), QStringLiteral("Nome"), QStringLiteral("Codigo_Banco"), QString(),
                                f.value())
                         .toString());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit()
{
    db::Query& t = *MainTable;
    if (!t.isEditing()) return;
    if (aprovacao && t.state() != DatasetState::Insert) return;
    Field& venc = t.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    const Field& orig = t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
    if (venc.isNull() && !orig.isNull() && DBDateEdit3->isEnabled()) venc.setValue(orig.value());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit()
{
    db::Query& t = *MainTable;
    if (!t.isEditing()) return;
    const Field& venc = t.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    if (venc.isNull()) {
        ui::dialogs().information(QStringLiteral("Atenção! Informe a data de vencimento! "));
        db::abort();
    }
    Field& limite = t.fieldByName(QStringLiteral("DATA_DESCONTO"));
    if (!limite.isNull() && venc.asDateTime().date() < limite.asDateTime().date()) {
        ui::dialogs().information(
            QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"));
        limite.clear();
        ui::focusControl(DBDateEdit4);
    }
}

void TF_Titulo_Pagar_Detalhe::CalculaValorLiquido()
{
    db::Query& t = *MainTable;
    if (!t.isEditing()) return;
    atualizaValorAtualizado();
    const double liquido = apuraValorLiquido();
    Field& f = t.fieldByName(QStringLiteral("VALOR_LIQUIDO"));
    if (f.asFloat() != liquido) f.setAsFloat(liquido);
}

double TF_Titulo_Pagar_Detalhe::apuraValorLiquido() const
{
    const db::Query& t = *MainTable;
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
