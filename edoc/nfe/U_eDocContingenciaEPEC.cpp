// The list of the NF-e emitted in EPEC contingency and not yet authorised: the marks, the
// counters that follow the resolve as it walks the list, the regeneration of a document from
// its origin, and the transmission through the document manager.
#include "edoc/nfe/U_eDocContingenciaEPEC.h"


#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ResultPanel.h"
#include "shell/U_KORVA.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;
using ui::ResultColor;

namespace {

// A row enters in one of two ways: emission form 4 with status P or R, or its id stored under key
// 2 of CLAUSULA_IN. The second way keeps documents already sent in the list after their status
// changes, and it is how a status D or A row can appear. SEL starts at 1 for P, D and R. The three
// QTD columns are window totals repeated on every row: three rows in P and two in A give QTD_ERROS
// 3, QTD_AUTORIZADOS 2 and QTD_TOTAL 5. The left joins keep a document whose model or recipient is
// not found.
const QString kSqlContingenciaEPEC = QStringLiteral(
    "SELECT /*9105*/ CASE WHEN N.SITUACAO IN ('P', 'D', 'R') THEN 1 ELSE 0 END SEL,"
    "       NVL(M.CODIGO_MODELO_DOCUMENTO, '55') MODELO, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(N.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    "       N.ID_ENTIDADE_DEST, N.NOME_DEST, N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,"
    "       N.USUARIO_CRIACAO || ' ' || TO_CHAR(N.DATA_CRIACAO, 'DD/MM/YYYY') CRIACAO,"
    "       N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,"
    "       (SELECT MIN(CP.DESCRICAO) FROM KORVA_MAT.NOTA_SAIDA NS JOIN KORVA_VEN.CATEGORIA_PEDIDO CP"
    "          ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO WHERE NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) CATEGORIA,"
    "       (SELECT SUM(NS.PESO_BRUTO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) PESO_BRUTO,"
    "       ENT.NOME NOME_ENTIDADE,"
    "       SUM(CASE WHEN N.SITUACAO IN ('R', 'P') THEN 1 ELSE 0 END) OVER () QTD_ERROS,"
    "       SUM(CASE WHEN N.SITUACAO = 'A' THEN 1 ELSE 0 END) OVER () QTD_AUTORIZADOS, COUNT(*) OVER () QTD_TOTAL"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = N.ID_ENTIDADE_DEST"
    " WHERE N.CODIGO_EMPRESA = :codigo_empresa"
    "   AND ((N.FORMA_EMISSAO = 4 AND N.SITUACAO IN ('P', 'R'))"
    "        OR N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2))"
    " ORDER BY N.NUMERO_DOCUMENTO");

// The items of the document's origin that are regenerated with it.
const QString kItensPorOrigemEPEC = QStringLiteral(
    "SELECT I.ID_ITEM_SAIDA_PRODUTO ITEM FROM KORVA_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial AND :origem = 'F'"
    " UNION ALL SELECT S.SEQUENCIAL_ITEM_NOTA_SERVICO FROM KORVA_MAT.ITEM_NOTA_SERVICO S"
    "  WHERE S.SEQUENCIAL_NOTA_SAIDA = :sequencial AND :origem = 'A'"
    " UNION ALL SELECT E.SEQUENCIAL_ITEM_ENTRADA FROM KORVA_MAT.ITEM_ENTRADA E"
    "  WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial AND :origem = 'ES'"
    " UNION ALL SELECT IE.ID_ITEM_ESPECIE_NOTA FROM KORVA_PEC.ITEM_ESPECIE_NOTA IE"
    "  WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :sequencial AND :origem IN ('FEA', 'FE')"
    " UNION ALL SELECT ID.ID_ITEM_DESCRICAO_NOTA FROM KORVA_PEC.ITEM_DESCRICAO_NOTA ID"
    "  WHERE ID.SEQUENCIAL_NOTA_ENTRADA = :sequencial AND :origem IN ('FEM', 'FE')"
    " UNION ALL SELECT DI.ID_DEVOLUCAO_CLIENTE_ITEM FROM KORVA_VEN.DEVOLUCAO_CLIENTE_ITEM DI"
    "  JOIN KORVA_VEN.DEVOLUCAO_CLIENTE DC ON DC.ID_DEVOLUCAO_CLIENTE = DI.ID_DEVOLUCAO_CLIENTE"
    "  WHERE DC.SEQUENCIAL_NOTA_ENTRADA = :sequencial AND :origem = 'DS'"
    " UNION ALL SELECT IV.ID_ITEM_NOTA_DEVOLUCAO FROM KORVA_PEC.ITEM_NOTA_DEVOLUCAO IV"
    "  JOIN KORVA_PEC.NOTA_DEVOLUCAO NV ON NV.ID_NOTA_DEVOLUCAO = IV.ID_NOTA_DEVOLUCAO"
    "  WHERE NV.SEQUENCIAL_NOTA_SAIDA = :sequencial AND :origem = 'DE'");

} // namespace

// State behind the form: the manager's callbacks, the list query with its data source, and the
// widgets that the handlers update. The label pointers must be set before the query first opens,
// because Q_NotaAfterOpen writes to them.
struct TF_eDocContingenciaEPEC::Private {
    GerenciadorContingenciaEPEC gerenciador;
    db::Query Q_Nota;
    db::DataSource DS_Nota;
    ui::Grid* cxGridNFe = nullptr;
    ui::ResultPanel* RichProgresso = nullptr;
    ui::Label *lblTransmQTD = nullptr, *lblAutorizadosQTD = nullptr, *lblErrosQTD = nullptr;
    ui::SpeedButton *SpeedButton1 = nullptr, *b_Resolver = nullptr, *b_localiza = nullptr, *SpeedButton2 = nullptr;
    ui::Button *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr;
    ui::Button* btnExportaRomaneioExcel = nullptr;
    // True just while processar runs; it separates the scrolls of a transmission from those of a
    // user browsing the list.
    bool vEnviandoSefaz = false;
    // qtdEnvio advances with the scrolls, while the other three are read from the query whenever
    // it opens.
    int qtdEnvio = 0, qtdTotal = 0, qtdAutorizados = 0, qtdErros = 0;

    // The company of the documents the manager shows.
    int empresa() const
    {
        // Without a codigoEmpresa callback the company is 0, and that value goes to the query as
        // its filter.
        return gerenciador.codigoEmpresa ? gerenciador.codigoEmpresa() : 0;
    }
    void escreveEnviados() { lblTransmQTD->setText(QStringLiteral("%1 / %2").arg(qtdEnvio).arg(qtdTotal)); }

    // The list's totals, the same on every row.
    void Q_NotaAfterOpen(db::Dataset& q)
    {
        // Zeroed first, because an empty result has no row to carry the totals and the labels must
        // then show 0.
        qtdTotal = qtdAutorizados = qtdErros = 0;
        if (q.recordCount() > 0) {
            auto total = [&](const char* campo) { return q.valueAt(0, q.fieldByName(QString::fromLatin1(campo)).index()).toInt(); };
            qtdTotal = total("QTD_TOTAL");
            qtdAutorizados = total("QTD_AUTORIZADOS");
            qtdErros = total("QTD_ERROS");
        }
        escreveEnviados();
        lblAutorizadosQTD->setText(QString::number(qtdAutorizados));
        lblErrosQTD->setText(QString::number(qtdErros));
    }
    void Q_NotaAfterScroll()
    {
        if (!vEnviandoSefaz)
            return;
        // Capped at the total, since more scrolls than rows can arrive: with 3 documents a fourth
        // scroll still shows "3 / 3".
        qtdEnvio = std::min(qtdEnvio + 1, qtdTotal);
        escreveEnviados();
    }
    void reabre()
    {
        Q_Nota.close();
        // The company is asked for at each opening, so the list follows the manager's current one.
        // Closing first makes the query run again and drops the marks made on screen.
        Q_Nota.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(empresa());
        Q_Nota.open();
    }
    void habilitarControles(bool habilitar, ui::SpeedButton* transmitir)
    {
        // The transmit button comes in as a parameter because it belongs to the base form, not to
        // Private.
        transmitir->setEnabled(habilitar);
        SpeedButton1->setEnabled(habilitar);
        b_Resolver->setEnabled(habilitar);
    }
    // Any colour other than black is also written in bold.
    void exibirProgresso(const QString& texto, ResultColor cor) { RichProgresso->appendLine(texto, cor, cor != ResultColor::Black); }
    void copiarLogGerenciador()
    {
        // Clearing comes first, so the manager's log replaces the waiting message instead of
        // following it. With no progress callback, or one that returns null, the panel is left
        // empty.
        RichProgresso->clearLines();
        if (ui::ResultPanel* log = gerenciador.progresso ? gerenciador.progresso() : nullptr)
            for (const ui::ResultPanel::Line& l : log->lines())
                RichProgresso->appendLine(l.text, l.color, l.bold);
        RichProgresso->setFocus();
    }
    // 0 unmark, 1 mark, 2 invert; the list is reopened first, so the marks start again from
    // the query's defaults.
    void marcarSelecao(int modo)
    {
        // A list that is closed is not opened here; the check below then returns without marking
        // anything.
        if (Q_Nota.active())
            reabre();
        if (!Q_Nota.active())
            return;
        Q_Nota.first();
        QList<QVariant> chaves;
        const int coluna = Q_Nota.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).index();
        // The rows are those the grid shows, translated to dataset rows; a negative result has no
        // dataset row and is skipped. The ids are gathered before any edit, so the marking below
        // does not depend on row positions while it changes the data. Rows the grid does not show
        // keep the query's default mark.
        for (int i = 0; i < cxGridNFe->shownRowCount(); ++i) {
            const int linha = cxGridNFe->datasetRow(i);
            if (linha >= 0)
                chaves << Q_Nota.valueAt(linha, coluna);
        }
        for (const QVariant& k : chaves) {
            if (!Q_Nota.locate(QStringLiteral("ID_NOTA_FISCAL"), k))
                continue;
            Q_Nota.edit();
            db::Field& sel = Q_Nota.fieldByName(QStringLiteral("SEL"));
            // Mode 2 turns 1 into 0 and any other value into 1; modes 0 and 1 are themselves the
            // value written.
            sel.setAsInteger(modo == 2 ? (sel.asInteger() == 1 ? 0 : 1) : modo);
            Q_Nota.post();
        }
    }
};

TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(GerenciadorContingenciaEPEC gerenciador)
    : TF_DetailGrid5(gerenciador.janela, QStringLiteral("F_eDocContingenciaEPEC")), d(std::make_unique<Private>())
{
    Private& p = *d;
    // The base initializer has already read gerenciador.janela, so the parameter can be moved from
    // here on; later code must use p.gerenciador.
    p.gerenciador = std::move(gerenciador);
    setCaption(QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    resize(1000, 600);
    p.Q_Nota.setSql(kSqlContingenciaEPEC);
    // SEL is a computed column, so the marks are edits held in the dataset; the code here reads
    // them back from it and does not write them to a table.
    p.Q_Nota.setCachedUpdates(true);
    p.DS_Nota.setDataset(&p.Q_Nota);
    // Both events are attached before the first opening, which FormShow does, so the counters are
    // filled from the start.
    p.Q_Nota.afterOpen = [this](db::Dataset& q) { d->Q_NotaAfterOpen(q); };
    p.Q_Nota.afterScroll = [this](db::Dataset&) { d->Q_NotaAfterScroll(); };

    B_Novo()->setVisible(false);
    B_Grava()->setText(QStringLiteral("&Transmitir"));
    B_Grava()->setToolTip(QStringLiteral("Transmitir NFe"));
    // Drops the clicked connections that have this form as receiver, so an inherited handler does
    // not run besides the new one. This must stay ahead of the AoClicar calls, which attach the
    // handlers used here.
    QObject::disconnect(B_Grava(), &QToolButton::clicked, this, nullptr);
    QObject::disconnect(B_Sair(), &QToolButton::clicked, this, nullptr);
    B_Sair()->setVisible(false);
    AoClicar(B_Grava(), this, [this] { B_GravaClick(); });
    p.SpeedButton1 = BotaoBarra(barra(), QStringLiteral("SpeedButton1"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"));
    p.b_Resolver = BotaoBarra(barra(), QStringLiteral("b_Resolver"), QStringLiteral("&Resolver"), QStringLiteral("Resolver NFe"));
    p.b_localiza = BotaoBarra(barra(), QStringLiteral("b_localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localizar NFe"));
    p.SpeedButton2 = BotaoBarra(barra(), QStringLiteral("SpeedButton2"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    AoClicar(p.SpeedButton1, this, [this] { B_GravaClick(); });
    AoClicar(p.b_Resolver, this, [this] { b_ResolverClick(); });
    AoClicar(p.b_localiza, this, [this] { b_localizaClick(); });
    AoClicar(p.SpeedButton2, this, [this] { closeForm(); });

    // The cast is unchecked: the client area's layout has to be a QBoxLayout, as the stretch
    // factors and addLayout calls below need.
    auto* corpo = static_cast<QBoxLayout*>(Cliente()->layout());
    auto* contadores = new QHBoxLayout;
    // Adds a title and a value label starting at "0", and returns the value label so that Private
    // can update it. Titles are read as UTF-8 because they may hold accents.
    auto contador = [&](const char* nome, const char* titulo) {
        contadores->addWidget(new ui::Label(Cliente(), QString(), QString::fromUtf8(titulo)));
        auto* l = new ui::Label(Cliente(), QString::fromLatin1(nome), QStringLiteral("0"));
        contadores->addWidget(l);
        return l;
    };
    p.lblTransmQTD = contador("lblTransmQTD", "Documentos Enviados:");
    p.lblAutorizadosQTD = contador("lblAutorizadosQTD", "Autorizados:");
    p.lblErrosQTD = contador("lblErrosQTD", "Com Erro:");
    contadores->addStretch(1);
    corpo->addLayout(contadores);

    p.cxGridNFe = new ui::Grid(Cliente(), QStringLiteral("cxGridNFeTB"));
    p.cxGridNFe->setDataSource(&p.DS_Nota);
    // The marks are the one editable column; the loop below sets the others read-only. The check
    // box maps to the 1 and 0 that the query returns and processar compares.
    auto* sel = p.cxGridNFe->addColumn(QStringLiteral("SEL"), QString(), ui::GridColumn::CheckBox);
    sel->valueChecked = QStringLiteral("1");
    sel->valueUnchecked = QStringLiteral("0");
    const std::pair<const char*, const char*> colunas[] = {
        {"MODELO", "Mod."}, {"ESPECIE", "Esp."}, {"SERIE", "Serie "}, {"NUMERO_DOCUMENTO", "Documento"},
        {"ID_NOTA_FISCAL", "Chave"}, {"MODO", "Modo "}, {"SITUACAO_NOTA", "Situação"}, {"ID_ENTIDADE_DEST", "Destinatário"},
        {"NOME_DEST", "Razão Social"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_SAIDA_ENTRADA", "Saída/Entrada"},
        {"VALOR_TOTAL", "Valor Total"}, {"CATEGORIA", "Categoria "}, {"CRIACAO", "Usuário Criação"}, {"CHAVE_ACESSO", "Chave de Acesso"}};
    for (const auto& [campo, titulo] : colunas) {
        ui::GridColumn* c = p.cxGridNFe->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        if (QLatin1String(campo) != QLatin1String("SEL"))
            c->readOnly = true;
    }
    p.cxGridNFe->column(QStringLiteral("VALOR_TOTAL"))->displayFormat = QStringLiteral("#,0.00");
    corpo->addWidget(p.cxGridNFe, 3);

    auto* botoes = new QHBoxLayout;
    p.b_SelecionarTodos = new ui::Button(Cliente(), QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"));
    p.b_DesmarcarTodos = new ui::Button(Cliente(), QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    p.b_InverterSelecao = new ui::Button(Cliente(), QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"));
    p.btnExportaRomaneioExcel = new ui::Button(Cliente(), QStringLiteral("btnExportaRomaneioExcel"), QStringLiteral("Exportar para Excel"));
    p.btnExportaRomaneioExcel->setVisible(false);
    for (ui::Button* b : {p.b_SelecionarTodos, p.b_DesmarcarTodos, p.b_InverterSelecao, p.btnExportaRomaneioExcel})
        botoes->addWidget(b);
    botoes->addStretch(1);
    corpo->addLayout(botoes);
    // Connects a button to a member function and runs it inside ui::firewall, because Qt does not
    // support exceptions that leave a slot.
    auto clique = [this](QAbstractButton* b, void (TF_eDocContingenciaEPEC::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(p.b_SelecionarTodos, &TF_eDocContingenciaEPEC::b_SelecionarTodosClick);
    clique(p.b_DesmarcarTodos, &TF_eDocContingenciaEPEC::b_DesmarcarTodosClick);
    clique(p.b_InverterSelecao, &TF_eDocContingenciaEPEC::b_InverterSelecaoClick);
    clique(p.btnExportaRomaneioExcel, &TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick);

    auto* grupo = new QGroupBox(QStringLiteral("Progresso"), Cliente());
    auto* lg = new QVBoxLayout(grupo);
    p.RichProgresso = new ui::ResultPanel(grupo, QStringLiteral("RichProgresso"));
    lg->addWidget(p.RichProgresso);
    corpo->addWidget(grupo, 2);

    p.vEnviandoSefaz = false;
    p.qtdEnvio = 0;
    // Key 2 starts empty, so the list does not take in ids left there by earlier use. After this
    // processar just adds to it, which keeps the documents sent from this window listed on
    // reopening.
    LimpaClausulaIn(2);
    OnShow = [this] { FormShow(); };
    finishCreate();
}

// Defaulted here, where Private is a complete type, as its owning pointer needs to delete it.
TF_eDocContingenciaEPEC::~TF_eDocContingenciaEPEC() = default;

db::Query& TF_eDocContingenciaEPEC::Q_Nota() { return d->Q_Nota; }
ui::ResultPanel* TF_eDocContingenciaEPEC::RichProgresso() const { return d->RichProgresso; }
QString TF_eDocContingenciaEPEC::textoEnviados() const { return d->lblTransmQTD->text(); }
QString TF_eDocContingenciaEPEC::textoAutorizados() const { return d->lblAutorizadosQTD->text(); }
QString TF_eDocContingenciaEPEC::textoErros() const { return d->lblErrosQTD->text(); }

void TF_eDocContingenciaEPEC::FormShow() { d->reabre(); }
// Runs the query again, so status changes made since the last opening show up and the marks return
// to their defaults.
void TF_eDocContingenciaEPEC::b_localizaClick() { d->reabre(); }
void TF_eDocContingenciaEPEC::b_SelecionarTodosClick() { d->marcarSelecao(1); }
void TF_eDocContingenciaEPEC::b_DesmarcarTodosClick() { d->marcarSelecao(0); }
void TF_eDocContingenciaEPEC::b_InverterSelecaoClick() { d->marcarSelecao(2); }

void TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick()
{
    // The export is skipped when the list is closed or has no rows.
    if (d->Q_Nota.active() && !d->Q_Nota.isEmpty())
        ExportaGridExcel(d->cxGridNFe);
}

// Rebuilds one NF-e from its origin: the header first, then the items, with replication mode
// enabled around the work. The document must exist, and a db::Error goes on to the caller after
// the mode is disabled, which lets processar stop before transmitting.
void TF_eDocContingenciaEPEC::regerarNFe(int id_nota_fiscal)
{
    db::Connection& c = db::mainConnection();
    // A failure to disable the mode is swallowed, so it neither hides the error being rethrown nor
    // turns a finished regeneration into a failure.
    auto desliga = [&] {
        try {
            c.execute(QStringLiteral("BEGIN korva.pkg_rpl.disable_replication_mode; END;"));
        } catch (const db::Error&) {
        }
    };
    try {
        // Inside the try, so that an error from this call also passes through the handler that
        // disables the mode.
        c.execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode; END;"));
        db::TransactionIfNone tx(c);
        db::Query nota(QStringLiteral("SELECT SEQUENCIAL_NOTA, ORIGEM FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
        nota.paramByName(QStringLiteral("id")).setValue(id_nota_fiscal);
        nota.open();
        // Thrown as db::Error so that a missing document takes the same way out as a database
        // failure.
        if (nota.isEmpty())
            throw db::Error(QStringLiteral("NF-e %1 não encontrada.").arg(id_nota_fiscal));
        const QVariant sequencial = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).value();
        // Trimmed because the item query compares it with exact codes such as 'F' or 'ES', which a
        // padded value could miss.
        const QString origem = nota.fieldByName(QStringLiteral("ORIGEM")).asString().trimmed();
        c.execute(QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.gerar_nfe(:1, :2, 1); END;"), {sequencial, origem});
        // The origin selects the branches of the union. 'F' reads one item table, while 'FE'
        // matches two branches and so regenerates both the ESPECIE and the DESCRICAO items. An
        // origin that no branch names gives no rows, and just the header is regenerated.
        db::Query itens(kItensPorOrigemEPEC);
        itens.paramByName(QStringLiteral("sequencial")).setValue(sequencial);
        itens.paramByName(QStringLiteral("origem")).setValue(origem);
        itens.open();
        for (; !itens.eof(); itens.next())
            c.execute(QStringLiteral("BEGIN korva_nfe.pkg_item_nota.gerar_item_nfe(:1, :2, 1); END;"),
                      {itens.fieldByName(QStringLiteral("ITEM")).value(), origem});
        // Reached after the last item, so a failure in the header or any item leaves without
        // committing. The transaction object is destroyed at the end of the try block, before
        // desliga runs on either path.
        tx.commit();
    } catch (const db::Error&) {
        desliga();
        throw;
    }
    desliga();
}

// Transmits the marked rows through the manager's resolve (the manager's selection check
// decides whether anything is resolved); with `regerar` each marked NF-e is regenerated first,
// and an error there ends the run before any request.
void TF_eDocContingenciaEPEC::processar(bool regerar)
{
    Private& p = *d;
    // The destructor restores the buttons, the scroll flag and the focus on every way out,
    // including an error thrown by regerarNFe or the resolve. It is declared before the buttons
    // are disabled so that nothing in between can leave them off.
    struct Controles {
        TF_eDocContingenciaEPEC& janela;
        ~Controles()
        {
            janela.d->habilitarControles(true, janela.B_Grava());
            janela.d->vEnviandoSefaz = false;
            janela.d->RichProgresso->setFocus();
        }
    } controles{*this};
    p.habilitarControles(false, B_Grava());
    p.vEnviandoSefaz = true;
    // An open list is not reopened, because that would discard the marks about to be read.
    if (!p.Q_Nota.active())
        p.reabre();
    // Keys 1 and 10 are emptied so that ids from an earlier run do not join this one; the loop
    // then fills key 1 with the marked documents.
    LimpaClausulaIn(1);
    LimpaClausulaIn(10);
    const int coluna = p.Q_Nota.fieldByName(QStringLiteral("SEL")).index();
    const int colunaId = p.Q_Nota.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).index();
    // Goes over the whole dataset by row number, so a marked row counts even if the grid does not
    // show it.
    for (int i = 0; i < p.Q_Nota.recordCount(); ++i) {
        if (p.Q_Nota.valueAt(i, coluna).toInt() != 1)
            continue;
        const int id = p.Q_Nota.valueAt(i, colunaId).toInt();
        // Regeneration comes before the id is stored. With 10, 20 and 30 marked and an error on
        // 20, just 10 has been stored and the resolve is not reached.
        if (regerar)
            regerarNFe(id);
        InsereClausulaIn(1, id);
        // Key 2 feeds the list's own query, so the document stays visible after it leaves status P
        // or R.
        InsereClausulaIn(2, id);
    }
    // Reset after the possible reopening above, whose scrolls may already have been counted.
    p.qtdEnvio = 0;
    p.RichProgresso->clearLines();
    p.exibirProgresso(QStringLiteral("Aguarde o processamento em vermelho"), ResultColor::Red);
    p.RichProgresso->setFocus();
    db::Query& selecao = p.gerenciador.selecao();
    // Closed and opened again so that the manager's selection is read after key 1 has been filled.
    selecao.close();
    selecao.open();
    // The resolve gets the list from its first row; vEnviandoSefaz is already set, so the scrolls
    // it causes move the sent counter.
    p.Q_Nota.first();
    p.gerenciador.resolver(p.Q_Nota);
    // Has to come before the closing message, since copying the log clears the panel.
    p.copiarLogGerenciador();
    p.exibirProgresso(QStringLiteral("Processo Concluído"), ResultColor::Black);
}

void TF_eDocContingenciaEPEC::B_GravaClick()
{
    // Sends the documents as they are stored, without rebuilding them.
    processar(false);
}

void TF_eDocContingenciaEPEC::b_ResolverClick()
{
    // Rebuilds each marked document from its origin first, so corrections made there reach the
    // NF-e that is sent.
    processar(true);
}
