/*
 * Takes over the editor's save, new, close, settle, reopen and analysis buttons and runs their
 * work on the header dataset and one database transaction. Conferir is the centre: it goes through
 * the refusals, FechaOuReabre does the writes, Verifica_Divergencia turns the database's
 * divergence rows into a status, and Grava stores the header and commits. The header dataset does
 * not follow a rollback by itself, so a path that undoes the transaction after the status was
 * written also has to give the header its old values. Tipo_Operacao and EnviaWebHooks, set on the
 * editor along the way, decide whether the OnCommit hook posts the webhook. Settlement goes either
 * straight to status F or through workflow rows, which lock the window until they are decided.
 */
#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/fechamento/NotaEntradaDivergencias.h"
#include "incoming_invoice/NotaEntradaValores.h"

#include "connectors/Webhooks_API_Reclassificacao.h"
#include "shell/CamposRegistro.h"
#include "shell/U_KORVA.h"
#include "shell/U_Login_Confirmacao.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QRegularExpression>

namespace db = platform::db;
namespace ui = platform::ui;
using namespace Qt::StringLiterals;
using registro::campo;
using registro::valor;
using registro::texto;
using registro::numero;
using registro::define;

namespace nota_entrada {

// Compares whole upper-case words and accepts the first AUTORIZADA that does not directly follow
// NÃO or NAO. "Autorizada o uso" gives true, "Não autorizada" gives false, and so does an empty
// answer.
bool SituacaoAutorizada(const QString& retorno)
{
    // \p{L} matches accented letters too, so NÃO stays one word; with plain A-Z it would split at
    // the Ã and the negation would be missed.
    static const QRegularExpression palavra(u"[\\p{L}]+"_s);
    QString anterior;
    for (auto it = palavra.globalMatch(retorno.toUpper()); it.hasNext();) {
        const QString p = it.next().captured();
        if (p == u"AUTORIZADA"_s && anterior != u"NÃO"_s && anterior != u"NAO"_s) return true;
        anterior = p;
    }
    return false;
}

// Obligatory rows outrank warnings: (2, true) gives D, (0, true) gives V and (0, false) gives F.
// The description always travels with its status letter, so callers write both to the header
// together.
Classificacao ClassificaNota(int obrigatorias, bool advertencia)
{
    if (obrigatorias > 0) return {u"D"_s, u"DIVERGÊNCIAS"_s};
    if (advertencia) return {u"V"_s, u"ADVERTÊNCIAS"_s};
    return {u"F"_s, u"FECHADA"_s};
}

} // namespace nota_entrada

namespace {

// The & marks the button's keyboard mnemonic; the menu item gets the same words without it in
// b_EnviarAnaliseClick.
const QString kFechar = u"&Fechar Nota"_s;

// The alias must be registered before this code runs, because the pointer is dereferenced at once.
// Transactions are opened and undone here while the statements go through db::mainConnection(), so
// a rollback covers them as long as both are the same connection.
db::Database& banco() { return *db::Database::byAlias(u"Data_Base"_s); }
bool editando(db::Dataset* d) { return d && (d->state() == db::DatasetState::Edit || d->state() == db::DatasetState::Insert); }
// Does nothing on null or on a dataset already in Edit or Insert, so it can be called before any
// group of writes and a new invoice stays in Insert.
void edita(db::Dataset* d)
{
    if (d && !editando(d)) d->edit();
}

// A missing or blank setting counts as 0, so the "== 1" and "== 2" tests on it read as switched
// off.
int configuracao(const char* coluna)
{
    const QVariant v = LeConfiguracao(QString::fromLatin1(coluna));
    return db::isBlank(v) ? 0 : v.toInt();
}

// MAX gives one row even for a company without parameters; its null then becomes 0. The column
// name goes into the SQL text, since a column cannot be a bind variable, so pass a literal of the
// code here and nothing typed by a user.
int parametroNotaEntrada(const char* coluna, double empresa)
{
    const QVariant v = db::mainConnection().scalar(u"SELECT MAX("_s + QString::fromLatin1(coluna)
                                            + u") FROM korva_mat.nota_entrada_parametros WHERE codigo_empresa = :1"_s,
                                        {empresa});
    return db::isBlank(v) ? 0 : v.toInt();
}

// Runs on the main connection, so it also counts rows the open transaction has written but not
// committed; the checks after validar_nota depend on that.
qint64 contagem(const QString& sql, const std::vector<QVariant>& valores)
{
    return db::mainConnection().scalar(sql, valores).toLongLong();
}

// The return lots of the invoice's occurrence bulletins go into key 80 of the key table.
bool PreencheLotesDevolucao(double nota)
{
    auto& c = db::mainConnection();
    // The key's old rows go first: the UPDATEs read whatever is under key 80, and lots left from
    // another invoice would be changed with this one's.
    c.execute(u"DELETE FROM korva.clausula_in WHERE chave = 80"_s);
    const qint64 n = c.execute(
        u"INSERT INTO korva.clausula_in (chave, numero)"
        " SELECT 80, l.id_lote_devolucao FROM korva_ven.boletim_ocorrencia_dev b"
        "   JOIN korva_mat.nota_saida s ON s.sequencial_pedido = b.sequencial_pedido"
        "   JOIN korva_ven.lote_devolucao l ON l.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev"
        "  WHERE b.sequencial_nota_entrada = :1"_s,
        {nota});
    // False means the invoice has no return lots, and the callers then skip their UPDATE.
    return n > 0;
}

// Replaces the clicks of a button (and so of its menu twin, which clicks it) by a handler.
template <class F>
void substituiClique(QAbstractButton* b, QObject* contexto, F f)
{
    // Drops the receivers already connected to the click; otherwise one click would run the old
    // handler and the new one.
    QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
    // The editor as context ends the connection when it is destroyed. Handlers here rethrow after
    // their clean-up, and a Qt signal is not meant to carry exceptions, so the call goes through
    // ui::firewall.
    QObject::connect(b, &QAbstractButton::clicked, contexto, [f] { ui::firewall([&] { f(); }); });
}

} // namespace

// Both tabs are registered here, but the close looks AbaConferencia up again at each use and skips
// those steps when the lookup gives null.
void FechamentoNotaEntrada::Registra()
{
    RegistraAbaUmaVez<AbaConferencia>();
    RegistraAbaUmaVez<FechamentoNotaEntrada>();
}

// Looks the tab up in the per-editor register that the constructor enters and the destructor
// leaves.
FechamentoNotaEntrada* FechamentoNotaEntrada::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<FechamentoNotaEntrada>::Do(e); }

// The handlers connected here capture this object while their connections belong to the editor, so
// it has to live as long as the editor's buttons can be clicked.
FechamentoNotaEntrada::FechamentoNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    AbasPorEditor<FechamentoNotaEntrada>::Entra(e, this);
    substituiClique(e.B_Grava(), &e, [this] { B_GravaClick(); });
    substituiClique(e.B_Novo(), &e, [this] { B_NovoClick(); });
    substituiClique(e.component<platform::ui::SpeedButton>("b_conferir_nota"), &e, [this] { b_conferir_notaClick(); });
    substituiClique(e.component<platform::ui::SpeedButton>("b_baixar"), &e, [this] { b_baixarClick(); });
    substituiClique(e.component<platform::ui::SpeedButton>("b_reabrir"), &e, [this] { b_reabrirClick(); });
    substituiClique(e.component<platform::ui::SpeedButton>("b_EnviarAnalise"), &e, [this] { b_EnviarAnaliseClick(); });
    // Each menu item clicks its button instead of calling the handler, so both share one path;
    // click() does nothing on a disabled button, so disabling the button also stops its menu item.
    // The cast gives the three pairs one type, which the braced list needs.
    for (auto [item, botao] : {std::pair{e.component<platform::ui::MenuItem>("FecharNota1"), static_cast<QAbstractButton*>(e.component<platform::ui::SpeedButton>("b_conferir_nota"))},
                               std::pair{e.component<platform::ui::MenuItem>("BaixarDivergencias1"), static_cast<QAbstractButton*>(e.component<platform::ui::SpeedButton>("b_baixar"))},
                               std::pair{e.component<platform::ui::MenuItem>("ReabrirDivergencias1"), static_cast<QAbstractButton*>(e.component<platform::ui::SpeedButton>("b_reabrir"))}}) {
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        QObject::connect(item, &QAction::triggered, &e, [botao] { botao->click(); });
    }
    // The editor's save calls back through this hook, which is how the webhook is tied to a save
    // without the button handlers posting it themselves.
    e.OnCommit = [this](bool Deleting) { PostReclassificacaoWebhook(Deleting); };
}

FechamentoNotaEntrada::~FechamentoNotaEntrada()
{
    AbasPorEditor<FechamentoNotaEntrada>::Sai(m_e);
}

void FechamentoNotaEntrada::FormShow()
{
    // Assigned again although the constructor did it, so a hook replaced in between does not last
    // beyond the next show.
    m_e.OnCommit = [this](bool Deleting) { PostReclassificacaoWebhook(Deleting); };
    // A divergence list left pending by the invoice shown before must not open over this one.
    MostrarDivergencias = false;
    verificaWorkflow();
}

// The invoice's key for the refusals and the writes of Conferir. In automatic import it comes from
// the editor's import sequence and not from the header; Verifica_Divergencia reads the header's
// key in both modes.
double FechamentoNotaEntrada::Chave() const
{
    return nota_entrada::ModoImportacaoAutomatica() ? m_e.SequenceNotaEntradaImportacao() : numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA");
}

// ---------------------------------------------------------------- save

namespace {

// The header's status and settlement, kept before an operation that may have to give them back.
struct SituacaoGuardada {
    // Parallel to colunas: the value at index i belongs to the column name at index i, so a column
    // added to one needs a place in the other and in both loops.
    QVariant valores[5];
    static constexpr const char* colunas[5] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA",
                                               "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"};
    // Copies the values at once, so it has to be built before the first define() of the operation;
    // built later it would keep the new status.
    explicit SituacaoGuardada(db::Dataset* h)
    {
        for (int i = 0; i < 5; ++i) valores[i] = valor(h, colunas[i]);
    }
    // Touches only the dataset and leaves it in edit state; the rollback of the database is the
    // caller's own step.
    void restaura(db::Dataset* h) const
    {
        edita(h);
        for (int i = 0; i < 5; ++i) define(h, colunas[i], valores[i]);
    }
};

// Joins a transaction that is already open instead of starting a second one. Nothing here commits:
// that is left to Grava, and a path that does not reach it has to call desfaz().
void iniciaTransacaoAteAGravacao()
{
    if (!banco().inTransaction()) banco().startTransaction();
}

// Without an open transaction this does nothing, so it can also be called on paths where the save
// has already committed, as b_baixarClick does.
void desfaz()
{
    if (banco().inTransaction()) banco().rollback();
}

// A refusal of the close or reopen: the operation's writes undone, the message shown.
bool recusaConferencia(const QString& mensagem, ui::MsgKind tipo = ui::MsgKind::Error)
{
    // The rollback comes before the message, so that no row stays locked while the user reads it.
    desfaz();
    ui::dialogs().message(tipo, mensagem, ui::Buttons::Ok);
    return false;
}

} // namespace

// Writes the audit row for a changed invoice number, such as 1200 to 1250. B_GravaClick calls it
// after the save, so a save that failed leaves no row about a number that was not stored.
void FechamentoNotaEntrada::GravaLogNumeroAlterado()
{
    db::Dataset* h = m_e.Cabecalho();
    const double novo = numero(h, "NOTA_ENTRADA");
    // Only a number the window showed in edit state can have changed: a new invoice or a
    // window never shown in edit state has no old number to report.
    if (m_e.numero_antigo() == 0 || novo == m_e.numero_antigo()) return;
    m_e.setUsuario(db::mainConnection().scalar(u"SELECT USER FROM DUAL"_s).toString());
    const QDateTime agora = db::mainConnection().scalar(u"SELECT SYSDATE FROM DUAL"_s).toDateTime();
    // Format 'f' with 0 decimals writes the double as plain digits; the default format would turn
    // 12345678 into 1.23457e+07.
    m_e.setLog_Korva(u"(Alteração) Numero Antigo da Nota: "_s + QString::number(m_e.numero_antigo(), 'f', 0)
                    + u" - Numero Novo da Nota: "_s + QString::number(novo, 'f', 0) + u" - Usuário: "_s + m_e.Usuario()
                    + u" - Data: "_s + agora.toString(u"dd/MM/yyyy"_s));
    GravaLogAuditoria(m_e.Log_Korva(), u"update"_s, u"F_Nota_Entrada_Detalhe"_s);
    // The new number becomes the old one, so saving again does not log the same change twice.
    m_e.setNumero_antigo(novo);
}

// Saves and closes the window. An invoice already in the database is first classified in a
// transaction; if the result is not final that trial is undone and Conferir does the real close,
// and then Grava stores what is left. An exception leaves the window open, as closeForm() is
// reached only after the save.
void FechamentoNotaEntrada::B_GravaClick()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    // Runs before the state and the status are read, so whatever it writes to the header is
    // already there for the checks below.
    m_e.ExecutaOnExit();
    // Kept in a variable of its own because the classification and the save below work on the
    // dataset's state.
    const bool inclusao = h->state() == db::DatasetState::Insert;
    // A new invoice is not in the database yet: there is nothing to classify, so its save is
    // the header's checks and the save protocol; it is classified when it is closed.
    if (inclusao) {
        Grava();
        m_e.closeForm();
        return;
    }
    const SituacaoGuardada antes(h);
    // Read before the classification overwrites the status. An invoice going from A to F still has
    // to pass the close, while one that was F and stays F is simply saved.
    const bool estavaFechada = texto(h, "SITUACAO") == u"F"_s;
    // The classification and the save are one unit: what the validation wrote is committed
    // with the header or undone with it.
    // A step of it that commits on its own is held until the save, as in the close.
    iniciaTransacaoAteAGravacao();
    // The exception is carried out of the block so that the unit of work has ended before desfaz()
    // rolls the transaction back.
    std::exception_ptr falha;
    {
        db::UnitOfWork passos(banco());
        try {
            // the items' shares a header exit left pending, as the save will write them
            nota_entrada::GravaRecalculoItens(m_e);
            Verifica_Divergencia();
            passos.commit();   // the transaction it joined stays open for the save
        } catch (...) {
            falha = std::current_exception();
        }
    }
    if (falha) {
        desfaz();
        antes.restaura(h);
        // The list was filled during the classification and is shown only now, after the rollback,
        // so the modal window does not hold the transaction open.
        MostraDivergenciasPendentes();
        std::rethrow_exception(falha);
    }
    const QString situacao = texto(h, "SITUACAO");
    // Status C, status R, or an F that was F before, needs no close. Any other result goes through
    // the requester check and, where allowed, Conferir.
    const bool final = situacao == u"C"_s || situacao == u"R"_s || (situacao == u"F"_s && estavaFechada);
    if (!final) {
        // The requester is demanded only when all of it holds: both boxes are visible, no purchase
        // order delivery is linked to the invoice, and no employee is filled in. The query comes
        // after the visibility tests, so it is not run for windows that do not show the field.
        if (ui::visibleFlag(m_e.component<platform::ui::GroupBox>("GroupBox1")) && ui::visibleFlag(m_e.component<platform::ui::Panel>("panel_Solicitante"))
            && contagem(u"SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :1"_s,
                        {numero(h, "SEQUENCIAL_NOTA_ENTRADA")}) == 0
            && db::isBlank(valor(h, "CODIGO_FUNCIONARIO"))) {
            desfaz();
            antes.restaura(h);
            // The list would show divergences of a classification that was just undone, so it is
            // dropped here.
            MostrarDivergencias = false;
            // The field is on the first page, which has to be the active one before the field can
            // take the focus.
            m_e.component<platform::ui::PageControl>("PageControl1")->setActivePage(m_e.component<platform::ui::PageControl>("PageControl1")->page(0));
            ui::focusControl(m_e.component<platform::ui::DBEdit>("DBEdit11"));
            ui::dialogs().error(u"Informe o solicitante da ordem de compra!"_s);
            return;
        }
        if (m_e.component<platform::ui::DBEdit>("DBEdit1")->isEnabled()) ui::focusControl(m_e.component<platform::ui::DBEdit>("DBEdit1"));
        // An invoice the classification found closed goes through the close with all its
        // refusals, as one it found divergent does. The close validates again in its own
        // transaction: the classification's rows and status are given back first. A refused
        // close leaves the old status; the save below stores the other changes.
        if ((db::isBlank(valor(h, "DATA_BAIXA_DIVERGENCIA")) || situacao == u"F"_s) && m_e.component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled()) {
            // Reached when the invoice has no settlement date or was just classified F. A warning
            // settled earlier, V with a date, therefore skips the close and is only saved.
            desfaz();
            antes.restaura(h);
            MostraDivergenciasPendentes();
            try {
                Conferir();
            } catch (...) {
                MostraDivergenciasPendentes();
                throw;
            }
        }
    }
    // The save protocol (commits what is open), then the audit row of a new number.
    try {
        // Grava commits the classification as well when the close was skipped, since its
        // transaction is still open at this point.
        Grava();
    } catch (...) {
        desfaz();
        MostraDivergenciasPendentes();
        throw;
    }
    GravaLogNumeroAlterado();
    MostraDivergenciasPendentes();
    m_e.closeForm();
}

// Saves the invoice on screen, closing it first where it can be closed, and then starts a new one.
// It stops on the present invoice when the close finds obligatory divergences.
void FechamentoNotaEntrada::B_NovoClick()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    if (m_e.NO_Insert()) {
        ui::dialogs().warning(u"Usuário sem permissão para incluir!"_s);
        return;
    }
    m_e.ExecutaOnExit();
    const QString situacao = texto(h, "SITUACAO");
    if (situacao != u"F"_s && situacao != u"C"_s && situacao != u"R"_s) {
        // Enabled before the focus call, because a disabled control cannot take the focus.
        m_e.component<platform::ui::DBEdit>("DBEdit1")->setEnabled(true);
        m_e.component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->setEnabled(true);
        ui::focusControl(m_e.component<platform::ui::DBEdit>("DBEdtCNPJPessoa"));
        m_e.component<platform::ui::ComboBox>("Edit1")->setCurrentText(QString());
        if (db::isBlank(valor(h, "DATA_BAIXA_DIVERGENCIA")) && m_e.component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled()) {
            Conferir();
            MostraDivergenciasPendentes();
            // Only D keeps the user on this invoice. With V the code goes on to the save and the
            // new invoice, so warnings do not block it.
            if (texto(h, "SITUACAO") == u"D"_s) {
                edita(h);
                return;
            }
        }
    }
    // The close may just have locked the screen for this invoice; it is opened again before the
    // next one is started.
    m_e.ativaDesativaTela(true);
    Grava();
    m_e.Novo();
    if (m_e.OnShow) m_e.OnShow();
    ui::setBackground(m_e.component<platform::ui::DBEdit>("DBEdit5"), Qt::white);
    m_e.RegistroMostradoAgora();
}

// ---------------------------------------------------------------- classification

void FechamentoNotaEntrada::Verifica_Divergencia()
{
    db::Dataset* h = m_e.Cabecalho();
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    auto& c = db::mainConnection();
    // Has to run before the counts, which read the divergence table as the validation leaves it.
    c.execute(u"BEGIN korva_mat.pkg_nota_entrada.validar_nota(:1); END;"_s, {nota});
    c.execute(u"BEGIN korva.pkg_rpl.enable_replication_mode; korva_fin.pkg_titulo_pagar.concatena_itens_obs_titulo(:1);"
              " korva.pkg_rpl.disable_replication_mode; END;"_s,
              {nota});
    // NVL counts a row with no situacao as 'P'. Without it NULL <> 'R' would not be true in SQL
    // and an undecided row would drop out of the count; only rows marked R are left out.
    const int obrigatorias = int(contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"
                                          " AND tipo = 'O' AND NVL(situacao, 'P') <> 'R'"_s,
                                          {nota}));
    const int advertencias = int(contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"
                                          " AND tipo = 'A' AND NVL(situacao, 'P') <> 'R'"_s,
                                          {nota}));
    // Not const, because the average cost step below can raise a warning that has no row in the
    // table.
    bool advertencia = advertencias > 0;
    // An imported invoice updates its items' average cost; a failure there is a warning.
    if (numero(h, "IMPORTADA") == 1 && AtualizaDadosCustoMedioUnitario) {
        try {
            AtualizaDadosCustoMedioUnitario(m_e);
        } catch (const db::ConnectionLost&) {
            // Not a warning: the close's transaction is gone with its connection.
            throw;
        } catch (const std::exception&) {
            // This alone is enough to change the result: with no obligatory row and no warning
            // row, the invoice becomes V instead of F.
            advertencia = true;
        }
    }
    edita(h);
    const nota_entrada::Classificacao cl = nota_entrada::ClassificaNota(obrigatorias, advertencia);
    define(h, "SITUACAO", cl.situacao);
    define(h, "DESCRICAO_SITUACAO", cl.descricao);
    // Set only for F. With D or V the flag keeps the N that Conferir gave it, so a close that
    // found divergences posts nothing.
    if (cl.situacao == u"F"_s) m_e.setEnviaWebHooks(u"S"_s);
    if (obrigatorias > 0 || advertencia) {
        if (nota_entrada::ModoImportacaoAutomatica()) {
            m_e.setEncontrouDivergencia(true);
        } else {
            // The list is only marked here, because a modal window at this point would keep the
            // transaction open while the user reads. The callers show it with
            // MostraDivergenciasPendentes once their own work is done or undone.
            MostrarDivergencias = true;
            if (!m_divergencias) m_divergencias = std::make_unique<TF_Consulta_Divergencia_Detalhe_Novo>(&m_e);
            // Opened now, while the validation's rows are there to be read; a caller may roll them
            // back before the list is shown.
            m_divergencias->Abre(nota);
        }
    }
    if (auto* aba = AbaConferencia::DoEditor(m_e)) aba->Reabre();
    // Settling is offered for V while the reopen button is off. After a complete close
    // AtualizaTelaConferida sets this button again and then allows D too.
    m_e.component<platform::ui::SpeedButton>("b_baixar")->setEnabled(cl.situacao == u"V"_s && !m_e.component<platform::ui::SpeedButton>("b_reabrir")->isEnabled());
    m_e.component<platform::ui::MenuItem>("BaixarDivergencias1")->setEnabled(cl.situacao == u"V"_s);
    m_e.component<platform::ui::MenuItem>("ReabrirDivergencias1")->setEnabled(false);
}

// Shows the list once for each time it was marked, so callers may call it on both the normal and
// the failure path.
void FechamentoNotaEntrada::MostraDivergenciasPendentes()
{
    if (!MostrarDivergencias) return;
    // Cleared before the modal window opens, so a call made while it is up does not open it a
    // second time.
    MostrarDivergencias = false;
    // Verifica_Divergencia builds the list when it sets the flag; this covers a flag set elsewhere
    // without one.
    if (!m_divergencias) {
        m_divergencias = std::make_unique<TF_Consulta_Divergencia_Detalhe_Novo>(&m_e);
        m_divergencias->Abre(numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
    }
    m_divergencias->showModal();
}

// ---------------------------------------------------------------- close and reopen

void FechamentoNotaEntrada::b_conferir_notaClick()
{
    // The list is shown on both paths, and on failure before the rethrow, so the user sees the
    // divergences before the error.
    try {
        Conferir();
    } catch (...) {
        MostraDivergenciasPendentes();
        throw;
    }
    MostraDivergenciasPendentes();
}

// Closes or reopens the invoice, whichever ConferirFecha() says. Returns false when a check
// refused, with the message already shown, and throws on a failure. The order matters: refusals,
// saving of pending edits, transactional writes, save, screen.
bool FechamentoNotaEntrada::Conferir()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return false;
    const bool automatico = nota_entrada::ModoImportacaoAutomatica();
    // With N in both fields the webhook stays silent, so the save of pending changes further down
    // posts nothing; FechaOuReabre sets the real values later.
    m_e.setTipo_Operacao(u"N"_s);
    m_e.setEnviaWebHooks(u"N"_s);
    const double chave = Chave();
    // Read once at the start: the steps below change the status, and the whole run has to keep to
    // one direction.
    const bool fechar = m_e.ConferirFecha();
    if (fechar && numero(h, "IMPORTADA") == 1 && configuracao("valida_situacao_ne_fechamento") == 1
        && !ConfereSituacaoSefaz(*h, automatico))
        return false;
    if (fechar && ui::visibleFlag(m_e.component<platform::ui::GroupBox>("GroupBox6")) && !ConfereRecepcaoDevolucao(*h, chave, automatico))
        return false;
    if (!db::isBlank(valor(h, "IMPORTACAO_BRIVANTO_API")))
        return recusaConferencia(u"Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro"
                                 " de Manutenção Nota Entrada! "_s);
    if (!ConfereRegraFinanceira(*h)) return false;
    if (db::isBlank(valor(h, "DATA_EMISSAO"))) return recusaConferencia(u"Data de Emissão deve ser preenchida! "_s);
    // Pending changes are saved first
    if (editando(h)) {
        // This save is a commit of its own, so a later refusal or rollback undoes the close but
        // not what the user typed.
        Grava();
        edita(h);
    }
    // An imported invoice rebuilds its automatic tax rows
    if (numero(h, "IMPORTADA") == 1) {
        nota_entrada::GeraTributacaoEditor(m_e);
    }
    if (texto(h, "ORIGEM") == u"A"_s)
        return recusaConferencia(u"Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique."_s,
                                 ui::MsgKind::Warning);
    if (!ConfereNotaDevolucao(*h, chave)) return false;
    // From here on the operation writes: one transaction up to the commit of the save. Any
    // failure on the way undoes it and gives the header its status back. The steps that
    // commit on their own (a block's COMMIT rebuilding the tax rows of a refreshed item) are
    // held by a unit of work, so that nothing after them goes on outside the transaction (on a
    // server, a lost connection is then the close's failure, never resumed in autocommit);
    // the save below commits it.
    iniciaTransacaoAteAGravacao();
    // Taken after the pending changes were saved and before FechaOuReabre writes, so it holds the
    // status the invoice had when the operation began.
    const SituacaoGuardada guardada(h);
    {
        db::UnitOfWork passos(banco());
        try {
            // False needs no restore, because the refusals inside come before the header is
            // written and have already rolled back. A refusal added after those writes would have
            // to restore the status here.
            if (!FechaOuReabre(*h, chave, fechar)) return false;
        } catch (...) {
            desfaz();
            guardada.restaura(h);
            throw;
        }
        try {
            passos.commit();   // the transaction it joined stays open for the save
        } catch (...) {
            guardada.restaura(h);
            throw;
        }
    }
    // Outside the block on purpose: the unit of work has ended, and the save can commit the
    // transaction it had joined.
    GravaConferencia(*h);
    AtualizaTelaConferida(*h);
    return true;
}

// The SEFAZ situation of an imported document must be "AUTORIZADA"; the confirmation event
// is sent when the document has none.
bool FechamentoNotaEntrada::ConfereSituacaoSefaz(db::Dataset& cabecalho, bool automatico)
{
    db::Dataset* h = &cabecalho;
    auto& c = db::mainConnection();
    const double empresa = numero(h, "CODIGO_EMPRESA");
    const QString especie = texto(h, "ESPECIE").toUpper();
    const QString chaveAcesso = texto(h, "CHAVE_ACESSO_NFE");
    // The database package gives the situation as text, which SituacaoAutorizada reads word by
    // word; the same text goes into the refusal message.
    const QString situacao = c.scalar(u"SELECT korva_fis.pkg_mde.fn_situacao_chave(:1, :2, :3) vv_retorno FROM dual"_s,
                                      {QString::number(empresa, 'f', 0), especie, chaveAcesso})
                                 .toString();
    if (!nota_entrada::SituacaoAutorizada(situacao)) {
        const QString m = u"Nota de Entrada "_s + texto(h, "NOTA_ENTRADA") + u", Chave de Acesso "_s + chaveAcesso
                          + u" não pode ser fechada, pois encontra-se com a situação na sefaz de: "_s + situacao + u"!"_s;
        // An automatic import has nobody to answer a message box, so the refusal becomes an
        // exception there and a message in the editor.
        if (automatico) {
            desfaz();
            throw db::Error(m);
        }
        return recusaConferencia(m);
    }
    // Species CTE never sends this event, and a document with a row of type 1 in its history does
    // not get it again.
    if (especie != u"CTE"_s
        && contagem(u"SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1 AND tipo_evento = '1'"_s,
                    {chaveAcesso}) == 0) {
        // In the editor the block commits by itself, so the event stays recorded even when a later
        // check refuses the close. In automatic import there is no COMMIT, and the event stays
        // part of the transaction that is running.
        const QString bloco = automatico
            ? u"BEGIN korva_fis.pkg_mde.manifesto_mde_individual('1', :1, :2, :3, :4); END;"_s
            : u"BEGIN korva_fis.pkg_mde.manifesto_mde_individual('1', :1, :2, :3, :4); COMMIT; END;"_s;
        c.execute(bloco, {especie, chaveAcesso, QString::number(empresa, 'f', 0), QVariant()});
    }
    return true;
}

// The physical reception of a return: a weight difference left on its bulletin's reception.
bool FechamentoNotaEntrada::ConfereRecepcaoDevolucao(db::Dataset& cabecalho, double chave, bool automatico)
{
    db::Dataset* h = &cabecalho;
    auto& c = db::mainConnection();
    const double empresa = numero(h, "CODIGO_EMPRESA");
    // The LEFT JOIN keeps a bulletin whose reason is missing; its quebra_peso is then null and
    // counts as 0 below.
    auto st = c.prepare(u"SELECT b.gera_recepcao_fisica, m.quebra_peso FROM korva_ven.boletim_ocorrencia_dev b"
                        "  LEFT JOIN korva_ven.motivo_devolucao_venda m ON m.id_motivo_devolucao_venda = b.id_motivo_devolucao_venda"
                        " WHERE b.sequencial_nota_entrada = :1"_s);
    st->bind(0, numero(h, "SEQUENCIAL_NOTA_ENTRADA"));
    st->execute();
    const bool temBoletim = st->next();
    // The defaults are chosen so that the check does not apply: without a bulletin, or with blank
    // columns, gera is 1 and quebra is 0, and the test below needs them the other way round.
    const int gera = temBoletim && !db::isBlank(st->value(0)) ? int(st->asInt64(0)) : 1;
    const int quebra = temBoletim && !db::isBlank(st->value(1)) ? int(st->asInt64(1)) : 0;
    st.reset();
    // A company without a limit gets 0, which switches the check off.
    const double limite = c.scalar(u"SELECT NVL(MAX(limite_quebra_peso), 0) FROM korva_ven.parametros WHERE codigo_empresa = :1"_s,
                                   {empresa})
                              .toDouble();
    // The cheap conditions come first, so the package function runs only when they hold. With gera
    // 0, quebra 1 and a limit of 2.5, a row with a difference of 1 is found, while one of 0.99 is
    // not; the limit only switches the check on and is not compared with the difference.
    if (temBoletim && gera == 0 && quebra == 1 && limite > 0
        && contagem(u"SELECT COUNT(*) FROM TABLE(korva_mat.pkg_nota_entrada.ppl_divergencia_nota(:1))"
                    " WHERE diferenca_ajuste_manual >= 1"_s,
                    {chave}) > 0) {
        // In automatic import the divergence is only marked and the close goes on with true; in
        // the editor it is a refusal.
        if (automatico)
            m_e.setEncontrouDivergencia(true);
        else
            return recusaConferencia(u"Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!"_s);
    }
    return true;
}

// ValidaRegraFinanceira: a return with a bulletin needs its financial rule.
bool FechamentoNotaEntrada::ConfereRegraFinanceira(db::Dataset& cabecalho)
{
    db::Dataset* h = &cabecalho;
    // The rule is asked for only when its box is visible and the invoice has an occurrence
    // bulletin; any other invoice passes.
    if (ui::visibleFlag(m_e.component<platform::ui::GroupBox>("GRB_RegraFinanceira"))
        && contagem(u"SELECT COUNT(*) FROM korva_ven.boletim_ocorrencia_dev WHERE sequencial_nota_entrada = :1"_s,
                    {numero(h, "SEQUENCIAL_NOTA_ENTRADA")}) > 0) {
        // "Reembolso" (R) or "Compensação" (C); anything else is no rule chosen
        const QString regra = texto(h, "REGRA_FINANCEIRA_DEVOLUCAO");
        if (regra != u"R"_s && regra != u"C"_s)
            return recusaConferencia(u"Atenção! Para continuar escolha a Regra Financeira na aba Dados!"_s, ui::MsgKind::Warning);
    }
    return true;
}

// A return invoice whose return NF-e stands cannot be reopened; one whose NF-e was cancelled
// is no longer counted as imported.
bool FechamentoNotaEntrada::ConfereNotaDevolucao(db::Dataset& cabecalho, double chave)
{
    db::Dataset* h = &cabecalho;
    auto& c = db::mainConnection();
    // MAX reduces several linked NF-es to the one whose situation sorts last, and gives null when
    // none is linked, in which case the check passes.
    const QVariant situacao = c.scalar(
        u"SELECT MAX(nf.situacao) FROM korva_mat.entrada_nota_devolucao e"
        "  JOIN korva_mat.nota_devolucao d ON d.id_nota_devolucao = e.id_nota_devolucao"
        "  JOIN korva_mat.nota_saida s ON s.sequencial_nota_saida = d.sequencial_nota_saida"
        "  JOIN korva_nfe.nota_fiscal nf ON nf.sequencial_nota = s.sequencial_nota_saida"
        " WHERE e.sequencial_nota_entrada = :1"_s,
        {chave});
    if (!db::isBlank(situacao)) {
        // Status F at this point means the operation is a reopen, and that is what the linked
        // return forbids.
        if (situacao.toString() != u"C"_s && texto(h, "SITUACAO") == u"F"_s)
            return recusaConferencia(u"Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\n"
                          "Por favor, verifique!"_s);
        if (situacao.toString() == u"C"_s) {
            edita(h);
            // Written before Verifica_Divergencia runs, so a close in the same operation no longer
            // updates the average cost. SituacaoGuardada does not cover this column.
            define(h, "IMPORTADA", 0);
        }
    }
    return true;
}

// The writes of the close or the reopen inside the operation's transaction; false when a
// refusal undid it.
bool FechamentoNotaEntrada::FechaOuReabre(db::Dataset& cabecalho, double chave, bool fechar)
{
    db::Dataset* h = &cabecalho;
    auto& c = db::mainConnection();
    // Return lots finished with the invoice
    if (PreencheLotesDevolucao(chave))
        c.execute(u"UPDATE korva_ven.lote_devolucao SET data_fim_processo = SYSDATE, usuario_fim_processo = USER"
                  " WHERE id_lote_devolucao IN (SELECT numero FROM korva.clausula_in WHERE chave = 80)"_s);
    if (fechar) {
        // Asked before the classification, so a refusal finds the header untouched and has only
        // the database to undo.
        if (VerificaInventarioFinalizado(u"Fechar"_s)) {
            desfaz();
            return false;
        }
        Verifica_Divergencia();
        // Marks the operation as a close for the webhook. Whether it is sent depends on the flag,
        // which Verifica_Divergencia sets only for F.
        m_e.setTipo_Operacao(u"I"_s);
    } else {
        // The second check runs only if the first passes, so the user gets one refusal message and
        // not two.
        if (VerificaInventarioFinalizado(u"Reabrir"_s) || VerificaApuracaoFechada(chave)) {
            desfaz();
            return false;
        }
        c.execute(u"BEGIN korva.pkg_rpl.enable_replication_mode; korva_fin.pkg_titulo_pagar.apagar_itens_obs_titulo(:1);"
                  " korva.pkg_rpl.disable_replication_mode; END;"_s,
                  {chave});
        // The statement before this branch stamped the lots as finished on both paths; the reopen
        // clears the stamp for the same lots.
        if (PreencheLotesDevolucao(chave))
            c.execute(u"UPDATE korva_ven.lote_devolucao SET data_fim_processo = NULL, usuario_fim_processo = NULL"
                      " WHERE id_lote_devolucao IN (SELECT numero FROM korva.clausula_in WHERE chave = 80)"_s);
        c.execute(u"BEGIN UPDATE korva_ven.recepcao_produto SET data_fim_processo = NULL, usuario_fim_processo = NULL"
                  " WHERE numero_nota_entrada = :1 AND serie = :2; korva.pkg_rpl.disable_replication_mode; END;"_s,
                  {valor(h, "NOTA_ENTRADA"), valor(h, "SERIE")});
        // Approval is only looked at with the setting on and for origins M, D and R; the other
        // origins reopen without this check.
        if (configuracao("aprovacao_pagamento") == 1) {
            const QString origem = texto(h, "ORIGEM");
            if ((origem == u"M"_s || origem == u"D"_s || origem == u"R"_s) && TitulosAprovados(chave)) {
                // Undoes the changes made above to lots, receptions and title notes before the
                // message opens.
                desfaz();
                ui::dialogs().error(u"Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o"
                                    " cancelamento da aprovação para depois reabrir a nota!"_s);
                return false;
            }
        }
        // The header is written only after the last refusal, which is what lets Conferir skip the
        // restore when this method returns false.
        edita(h);
        define(h, "SITUACAO", u"A"_s);
        define(h, "DESCRICAO_SITUACAO", u"Aberta"_s);
        // The settlement is cleared with the status. If its date stayed, B_GravaClick and
        // B_NovoClick would take the divergences as settled and could skip the close.
        define(h, "USUARIO_BAIXA_DIVERGENCIA", QVariant());
        define(h, "DATA_BAIXA_DIVERGENCIA", QVariant());
        define(h, "JUSTIFICATIVA_BAIXA_DIVERGEN", QVariant());
        // A reopen marks itself for the webhook without any condition, unlike a close, which does
        // so only when it ends in F.
        m_e.setTipo_Operacao(u"D"_s);
        m_e.setEnviaWebHooks(u"S"_s);
    }
    return true;
}

// The save; a failure gives the invoice its previous status back, saved.
void FechamentoNotaEntrada::GravaConferencia(db::Dataset& cabecalho)
{
    db::Dataset* h = &cabecalho;
    try {
        Grava();
        // The save ends the edit state, and the editor goes on with the header open for changes.
        edita(h);
    } catch (...) {
        // The rollback gave the database the invoice as it was before the operation, with
        // its previous status (pending changes were saved before the operation in a commit of their
        // own): the header row goes back to those stored values rather than being written
        // again, so that a failed close leaves nothing changed.
        const std::exception_ptr primeiro = std::current_exception();
        desfaz();
        // The open edit is dropped first and then the cached changes; together they bring back the
        // stored row, the status included.
        if (editando(h)) h->cancel();
        if (h->cachedUpdates()) h->cancelUpdates();
        // Otherwise the flag set for the failed operation would let a later, unrelated save post
        // the webhook.
        m_e.setEnviaWebHooks(u"N"_s);
        edita(h);
        std::rethrow_exception(primeiro);
    }
}

// The tabs and buttons after the operation.
void FechamentoNotaEntrada::AtualizaTelaConferida(db::Dataset& cabecalho)
{
    db::Dataset* h = &cabecalho;
    if (auto* aba = AbaConferencia::DoEditor(m_e)) aba->Reabre();
    const QString situacao = texto(h, "SITUACAO");
    // F, C, R and O lock the screen; any other status, D and V among them, leaves it open for
    // correction.
    if (situacao != u"F"_s && situacao != u"C"_s && situacao != u"R"_s && situacao != u"O"_s)
        m_e.ativaDesativaTela(true);
    else
        m_e.ativaDesativaTela(false);
    for (const auto& a : m_e.Abas())
        a->NotaConferida();
    // Allows D as well as V and so replaces what Verifica_Divergencia set during the close.
    m_e.component<platform::ui::SpeedButton>("b_baixar")->setEnabled(situacao == u"D"_s || situacao == u"V"_s);
    m_e.AtualizaPainelConsultaSefaz();
    m_e.AplicaRegrasTransporteModelo();
}

// ---------------------------------------------------------------- refusals

bool FechamentoNotaEntrada::VerificaInventarioFinalizado(const QString& operacao)
{
    // The argument picks the date test and is also the verb of the message: "Fechar" selects the
    // close, and any other text is treated as a reopen. Returns true when a finished inventory
    // blocks the operation.
    db::Dataset* h = m_e.Cabecalho();
    const bool fechar = operacao == u"Fechar"_s;
    // The close compares with the start of the inventory day, the reopen with its exact time. For
    // an inventory based on 10 March at 08:00, an invoice entered on 10 March can be closed, since
    // 10 March is not before 10 March, but not reopened, since midnight is before 08:00. Without
    // the base date, the reopen also blocks an invoice created on its entry day before the count
    // ended.
    const QString data = fechar
        ? u"((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA < TRUNC(I.DATA_BASE_ESTOQUE))"
          "  OR (NVL(P.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)))"_s
        : u"((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA <= I.DATA_BASE_ESTOQUE)"
          "  OR (NVL(P.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND (N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)"
          "      OR (N.DATA_ENTRADA = TRUNC(N.DATA_CRIACAO) AND N.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM))))"_s;
    // Looks only at categories with ATUALIZA_ESTOQUE_ENTRADA 'N'; a null counts as 'S' and is left
    // out. MIN picks one inventory to name in the message and gives null when there is none.
    const QVariant inventario = db::mainConnection().scalar(
        u"SELECT MIN(I.ID_INVENTARIO) FROM KORVA_MAT.NOTA_ENTRADA N"
        "  JOIN KORVA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
        "  JOIN KORVA_VEN.PRODUTO PR ON PR.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
        "  JOIN KORVA_PCP.INVENTARIO_PRODUTO IP ON IP.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"
        "  JOIN KORVA_PCP.INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO AND I.SITUACAO = 2"
        "  JOIN KORVA_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        "  JOIN KORVA_MAT.ALMOXARIFADO AL ON AL.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND AL.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"
        "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 AND NVL(C.ATUALIZA_ESTOQUE_ENTRADA, 'S') = 'N' AND "_s
            + data,
        {numero(h, "SEQUENCIAL_NOTA_ENTRADA")});
    if (db::isBlank(inventario)) return false;
    ui::dialogs().error(u"Atenção! Não é possível "_s + operacao + u" a Nota pois existe o Inventário "_s
                        + QString::number(inventario.toLongLong()) + u" finalizado com data posterior a data de Entrada da Nota."_s);
    return true;
}

bool FechamentoNotaEntrada::VerificaApuracaoFechada(double nota)
{
    // The view and table names become part of the SQL text, so they have to stay literals; the
    // invoice key is bound.
    auto conta = [nota](const char* visao, const char* apuracao) {
        return contagem(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(visao) + u" V JOIN "_s + QString::fromLatin1(apuracao)
                            + u" A ON A.CODIGO_EMPRESA = V.CODIGO_EMPRESA AND V.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL"
                              " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :1 AND A.DATA_FECHAMENTO IS NOT NULL"_s,
                        {nota});
    };
    // Both periods are asked before any message, so that when both are closed one text names them
    // together.
    const bool icms = conta("KORVA_FIS.V_NOTA_ENTRADA_ICMS", "KORVA_FIS.APURACAO_ICMS") > 0;
    const bool pis = conta("KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS", "KORVA_FIS.APURACAO_PIS_COFINS") > 0;
    if (icms && pis)
        ui::dialogs().error(u"Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas."
                            " Por favor, reabra as apurações para prosseguir com a reabertura da Nota!"_s);
    else if (icms)
        ui::dialogs().error(u"Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor,"
                            " reabra a apuração para prosseguir com a reabertura da Nota!"_s);
    else if (pis)
        ui::dialogs().error(u"Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor,"
                            " reabra a apuração para prosseguir com a reabertura da Nota!"_s);
    return icms || pis;
}

// Tells whether the invoice's payable titles went through an approval that blocks the reopen. The
// titles are collected under key 10 of the key table, and the queries after that read them from
// there.
bool FechamentoNotaEntrada::TitulosAprovados(double nota)
{
    auto& c = db::mainConnection();
    db::Dataset* h = m_e.Cabecalho();
    // Titles left from an earlier call would otherwise be judged together with this invoice's.
    c.execute(u"DELETE FROM korva.clausula_in WHERE chave = 10"_s);
    // Takes the titles of the invoice's instalments and falls back to titles carrying the
    // invoice's key only when it has no instalments. Titles with approval C and those of origin A
    // or T are left out.
    const qint64 titulos = c.execute(
        u"INSERT INTO korva.clausula_in (chave, numero)"
        " SELECT 10, t.sequencial_titulo_pagar FROM korva_fin.titulo_pagar t"
        "  WHERE (t.sequencial_titulo_pagar IN (SELECT v.sequencial_titulo_pagar FROM korva_mat.vencimentos_nota v"
        "                                        WHERE v.sequencial_nota_entrada = :1)"
        "         OR (t.sequencial_nota_entrada = :2 AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota v"
        "                                                            WHERE v.sequencial_nota_entrada = :3)))"
        "    AND NVL(t.situacao_aprovacao, 'N') <> 'C' AND NVL(t.origem, ' ') NOT IN ('A', 'T')"_s,
        {nota, nota, nota});
    // Without titles there is no approval to protect, so the reopen is free.
    if (titulos == 0) return false;
    const bool precisaAprovacao = contagem(
        u"SELECT COUNT(*) FROM korva.clausula_in k JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = k.numero"
        "  LEFT JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
        " WHERE k.chave = 10 AND NVL(e.necessita_aprovacao, 0) = 1"_s, {}) > 0;
    const bool aprovado = contagem(
        u"SELECT COUNT(*) FROM korva.clausula_in k JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = k.numero"
        " WHERE k.chave = 10 AND t.situacao_aprovacao IN ('V', 'A')"_s, {}) > 0;
    // A company without a parameter row gets 0 for both values.
    auto st = c.prepare(u"SELECT NVL(aprova_titulo_fechamento_nota, 0), NVL(permite_aprovacao_criador, 0)"
                        "  FROM korva_fin.parametros WHERE codigo_empresa = :1"_s);
    st->bind(0, numero(h, "CODIGO_EMPRESA"));
    st->execute();
    const bool temParametros = st->next();
    const int aprovaFechamento = temParametros ? int(st->asInt64(0)) : 0;
    const int criador = temParametros ? int(st->asInt64(1)) : 0;
    st.reset();
    // An approved title of a species that needs no approval blocks the reopen when neither
    // parameter is set.
    if (aprovaFechamento == 0 && criador == 0 && !precisaAprovacao && aprovado) return true;
    // Here the species needs approval and the creator may approve: the reopen is blocked only for
    // a user who has no V or A place in the approval hierarchy of those species. With one such
    // place alcada is 1 and the reopen goes on.
    if (aprovaFechamento == 0 && criador == 1 && precisaAprovacao && aprovado) {
        const qint64 alcada = contagem(
            u"SELECT COUNT(*) FROM korva_ger.alcada_hierarquia ah"
            "  JOIN korva_ger.alcada a ON a.id_alcada = ah.id_alcada"
            "  JOIN korva_ger.tipo_alcada ta ON ta.id_tipo_alcada = a.id_tipo_alcada"
            "  JOIN korva_rh.funcionario f ON f.codigo_funcionario = ah.codigo_funcionario"
            " WHERE ah.tipo IN ('V', 'A') AND UPPER(f.username) = USER"
            "   AND ta.id_tipo_alcada IN (SELECT e.id_tipo_alcada FROM korva.clausula_in k"
            "        JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = k.numero"
            "        JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
            "       WHERE k.chave = 10)"_s,
            {});
        return alcada == 0;
    }
    return false;
}

// ---------------------------------------------------------------- webhook

bool FechamentoNotaEntrada::ExisteItemEntradaComposto(double nota)
{
    // ROWNUM = 1 stops at the first match, so the count is 0 or 1. The inner joins also ask for a
    // stock movement, an item type and products on both sides, so a composition row lacking one of
    // them does not count.
    return contagem(u"SELECT COUNT(*) FROM korva_mat.item_entrada_composto c"
                    "  JOIN korva_mat.item_entrada i ON i.sequencial_item_entrada = c.sequencial_item_entrada"
                    "  JOIN korva_mat.material mc ON mc.codigo_material = c.codigo_material"
                    "  JOIN korva_mat.material mi ON mi.codigo_material = i.codigo_material"
                    "  JOIN korva_mat.conta_corrente_estoque ce ON ce.sequencial_estoque = c.sequencial_material"
                    "  JOIN korva_fis.tipo_item_efd t ON t.codigo_tipo_item_efd = mc.codigo_tipo_item_efd"
                    "  JOIN korva_ven.produto pc ON pc.codigo_material = mc.codigo_material"
                    "  JOIN korva_ven.produto pi ON pi.codigo_material = mi.codigo_material"
                    " WHERE c.sequencial_nota_entrada = :1 AND ROWNUM = 1"_s,
                    {nota})
        > 0;
}

void FechamentoNotaEntrada::PostReclassificacaoWebhook(bool Deleting)
{
    using Webhooks_API_Reclassificacao::TReclassificacao;
    if (Deleting) return;
    if (!RecursoIntegracaoExiste(QString::fromLatin1(Webhooks_API_Reclassificacao::NomeApiWebhooks),
                                 QString::fromLatin1(Webhooks_API_Reclassificacao::NomeRecursoReclassificacao)))
        return;
    if (m_e.Tipo_Operacao() != u"I"_s && m_e.Tipo_Operacao() != u"D"_s) return;
    if (m_e.EnviaWebHooks() != u"S"_s) return;
    const double nota = numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA");
    if (!ExisteItemEntradaComposto(nota)) return;
    try {
        TReclassificacao reclassificacao;
        const QString resultado = reclassificacao.Post_Reclassificacao(QString::number(nota, 'f', 0), m_e.Tipo_Operacao(),
                                                                       u"NF"_s, u"N"_s);
        // Any answer other than OK counts as a failure; the handler below catches it as well and
        // adds the common prefix.
        if (resultado != u"OK"_s) throw db::Error(resultado);
        // Tells Grava what the receiver has accepted, so that it can post the opposite if the save
        // still fails.
        m_webhookEnviado = m_e.Tipo_Operacao();
        // Consumed by the post: a later save of the same window does not send the document again.
        m_e.setEnviaWebHooks(u"N"_s);
    } catch (const std::exception& e) {
        throw db::Error(u"Erro ao comunicar com o WebHooks "_s + QString::fromUtf8(e.what()));
    }
}

// The saves made here go through this wrapper and not straight to the editor's Grava, because only
// the wrapper takes back a webhook whose save failed.
void FechamentoNotaEntrada::Grava()
{
    // Clears what an earlier save may have left, so that a failure now is not answered with an
    // opposite post for it.
    m_webhookEnviado.clear();
    try {
        m_e.Grava();
    } catch (...) {
        const QString enviado = m_webhookEnviado;
        m_webhookEnviado.clear();
        if (!enviado.isEmpty()) {
            // The webhook took the document but the save did not commit: post the opposite
            // operation (logged as any call); its own failure does not hide the save's error.
            try {
                Webhooks_API_Reclassificacao::TReclassificacao r;
                r.Post_Reclassificacao(QString::number(numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"), 'f', 0),
                                       enviado == u"I"_s ? u"D"_s : u"I"_s, u"NF"_s, u"N"_s);
            } catch (const std::exception&) {
            }
        }
        // The inner handler has ended by now, so this rethrows the save's own error and not the
        // one of the opposite post.
        throw;
    }
    m_webhookEnviado.clear();
}

// ---------------------------------------------------------------- settlement

bool FechamentoNotaEntrada::verificaAdvertenciaObrigatoria()
{
    // Check for the direct settlement. It validates again first, so rows the user has corrected in
    // the meantime no longer count, and it leaves the rollback to b_baixarClick.
    const double nota = numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA");
    db::mainConnection().execute(u"BEGIN korva_mat.pkg_nota_entrada.validar_nota(:1); END;"_s, {nota});
    if (contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1 AND tipo = 'O'"_s,
                 {nota}) > 0) {
        ui::dialogs().information(u"É necessário resolver todas as divergências do tipo \"Obrigatório!\""_s);
        return false;
    }
    return true;
}

// Check and start of the workflow settlement. Returns true when the workflow row was saved or when
// there is no warning to settle; on a refusal or a cancelled dialog it rolls back by itself and
// returns false.
bool FechamentoNotaEntrada::verificaAdvertencia()
{
    db::Dataset* h = m_e.Cabecalho();
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    auto& c = db::mainConnection();
    c.execute(u"BEGIN korva_mat.pkg_nota_entrada.validar_nota(:1); END;"_s, {nota});
    if (contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1 AND tipo = 'O'"_s,
                 {nota}) > 0) {
        desfaz();
        ui::dialogs().information(
            u"Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\""_s);
        return false;
    }
    if (contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1 AND tipo = 'A'"_s,
                 {nota}) == 0)
        return true;
    TF_Consulta_Divergencia_Baixar dialogo(&m_e);
    if (dialogo.showModal() != ui::ModalResult::Ok) {
        desfaz();
        return false;
    }
    edita(h);
    define(h, "JUSTIFICATIVA_BAIXA_DIVERGEN", dialogo.Justificativa());
    // Inserted as 'P', the state in which verificaWorkflow locks the window. It is in the same
    // transaction as the justification in the header, and the save below commits both together.
    c.execute(u"INSERT INTO korva_mat.aprovacao_divergencia_workflow (id_aprovacao_diverg_workflow, sequencial_nota_entrada,"
              " data, usuario, situacao, justificativa) VALUES (korva_mat.sq_aprovacao_diverg_workflow.NEXTVAL, :1, SYSDATE, USER,"
              " 'P', :2)"_s,
              {nota, dialogo.Justificativa()});
    if (editando(h)) {
        Grava();
        edita(h);
    }
    return true;
}

// Settles the divergences. After the reception check and, where configured, a login, the parameter
// forma_baixar_divergencia chooses the route: 0 closes the invoice directly with a justification,
// any other value hands it to the workflow.
void FechamentoNotaEntrada::b_baixarClick()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    const double empresa = numero(h, "CODIGO_EMPRESA");
    auto& c = db::mainConnection();
    // The workflow route saves without a status change and must not post; the direct route sets S
    // again before its save.
    m_e.setEnviaWebHooks(u"N"_s);
    if (contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"
                 " AND tipo_divergencia = 'RF'"_s,
                 {nota}) > 0
        && configuracao("versao_controle_estoque") == 2) {
        ui::dialogs().warning(u"Não é possível baixar divergências do tipo Recepção Física."_s);
        return;
    }
    // A confirmed login of a user allowed to settle
    if (c.scalar(u"SELECT NVL(MAX(permite_baixar_divergencia_ne), 0) FROM korva_mat.parametro_materiais WHERE codigo_empresa = :1"_s,
                 {empresa})
            .toInt()
        == 1) {
        // A cancelled login, a user missing from the permission table or an exception in this
        // block ends the settlement before any transaction is opened.
        try {
            TF_Login_Confirmacao login(&m_e);
            login.showModal();
            if (!login.conectou()) return;
            // Names are compared trimmed and in upper case, so " maria" typed in the login matches
            // MARIA in the table.
            if (contagem(u"SELECT COUNT(*) FROM korva_mat.parametro_materiais_usuario_cp WHERE codigo_empresa = :1"
                         " AND UPPER(usuario) = :2"_s,
                         {empresa, login.current_user().trimmed().toUpper()}) == 0) {
                ui::dialogs().warning(u"ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de"
                                      " Materiais, aba Compras, sub-aba Usuários!"_s);
                return;
            }
        } catch (const std::exception&) {
            return;
        }
    }
    // Validation, workflow row and header are one unit up to the save.
    iniciaTransacaoAteAGravacao();
    try {
        if (parametroNotaEntrada("forma_baixar_divergencia", empresa) != 0) {
            // Through the workflow
            if (verificaAdvertencia()) verificaWorkflow();
            // After a workflow save has committed there is nothing left to undo; when there was no
            // warning to settle, this drops the rows the validation wrote.
            desfaz();
            return;
        }
        // Directly, with a justification
        if (!verificaAdvertenciaObrigatoria()) {
            desfaz();
            return;
        }
        TF_Consulta_Divergencia_Baixar dialogo(&m_e);
        if (dialogo.showModal() == ui::ModalResult::Ok) {
            // User and time come from the database, so the record does not depend on the
            // workstation's clock.
            const QString usuario = c.scalar(u"SELECT USER FROM DUAL"_s).toString();
            const QVariant agora = c.scalar(u"SELECT SYSDATE FROM DUAL"_s);
            edita(h);
            define(h, "USUARIO_BAIXA_DIVERGENCIA", usuario);
            define(h, "DATA_BAIXA_DIVERGENCIA", agora);
            define(h, "JUSTIFICATIVA_BAIXA_DIVERGEN", dialogo.Justificativa());
            // The status goes to F without Verifica_Divergencia, which would count the accepted
            // warnings again and give V.
            define(h, "DESCRICAO_SITUACAO", u"FECHADA"_s);
            define(h, "SITUACAO", u"F"_s);
            m_e.setEnviaWebHooks(u"S"_s);
            m_e.setTipo_Operacao(u"I"_s);
            if (editando(h)) {
                Grava();
                edita(h);
            }
        }
        // For a cancelled dialog this undoes the validation; after OK the save has already
        // committed.
        desfaz();
    } catch (...) {
        desfaz();
        throw;
    }
    // Read again after the dialog: a settled invoice is now F and locks the screen, while a
    // cancelled one keeps its status and stays editable.
    const QString situacao = texto(h, "SITUACAO");
    if (situacao != u"F"_s && situacao != u"C"_s && situacao != u"R"_s) m_e.ativaDesativaTela(true);
    else m_e.ativaDesativaTela(false);
    if (auto* aba = AbaConferencia::DoEditor(m_e)) aba->Reabre();
}

// Validates the invoice again and lets the workflow state decide the buttons; the header's status
// is not written here.
void FechamentoNotaEntrada::b_reabrirClick()
{
    db::mainConnection().execute(u"BEGIN korva_mat.pkg_nota_entrada.validar_nota(:1); END;"_s,
                      {numero(m_e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA")});
    verificaWorkflow();
    if (auto* aba = AbaConferencia::DoEditor(m_e)) aba->Reabre();
}

// Sets buttons and edits from the invoice's latest workflow row. R, V and pending lock the window,
// A leaves it as it is, and no row unlocks what an earlier call locked. It runs at each show and
// after settling or reopening, so it has to give the same result when repeated.
void FechamentoNotaEntrada::verificaWorkflow()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    AbaConferencia* aba = AbaConferencia::DoEditor(m_e);
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    // The company settles directly, so the workflow rows and the reopen button are hidden and the
    // locking below is skipped.
    if (parametroNotaEntrada("forma_baixar_divergencia", numero(h, "CODIGO_EMPRESA")) == 0) {
        m_e.component<platform::ui::SpeedButton>("b_reabrir")->setEnabled(false);
        m_e.component<platform::ui::SpeedButton>("b_reabrir")->setVisible(false);
        m_e.component<platform::ui::MenuItem>("ReabrirDivergencias1")->setEnabled(false);
        if (aba) aba->MostraWorkflow(false);
        return;
    }
    m_e.component<platform::ui::SpeedButton>("b_reabrir")->setVisible(true);
    if (aba) {
        aba->MostraWorkflow(true);
        aba->Reabre();
    }
    if (!m_e.ConferirFecha()) {
        m_e.component<platform::ui::SpeedButton>("b_reabrir")->setEnabled(false);
        return;
    }
    // The ids come from a sequence, so the highest is the latest row. A letter other than R, A or
    // V reads as Pendente, while an invoice without rows gives an empty text that matches none of
    // the tests below.
    const QString ultima = db::mainConnection()
                               .scalar(u"SELECT DECODE(situacao, 'R', 'Reprovado', 'A', 'Aprovado', 'V', 'Vistado', 'Pendente')"
                                       "  FROM korva_mat.aprovacao_divergencia_workflow WHERE id_aprovacao_diverg_workflow ="
                                       " (SELECT MAX(id_aprovacao_diverg_workflow) FROM korva_mat.aprovacao_divergencia_workflow"
                                       "   WHERE sequencial_nota_entrada = :1)"_s,
                                       {nota})
                               .toString()
                               .trimmed();
    if (ultima == u"Reprovado"_s || ultima == u"Pendente"_s || ultima == u"Vistado"_s) {
        // Locked while the workflow decides: new, save, exit and reopening the divergences stay.
        m_e.component<platform::ui::MenuItem>("FecharNota1")->setEnabled(false);
        m_e.component<platform::ui::MenuItem>("BaixarDivergencias1")->setEnabled(false);
        m_e.component<platform::ui::MenuItem>("ReabrirDivergencias1")->setEnabled(true);
        m_e.ativaDesativaTela(false);
        for (ui::SpeedButton* b : m_e.findChildren<ui::SpeedButton*>()) {
            const bool fica = b == m_e.B_Novo() || b == m_e.B_Grava() || b == m_e.B_Sair() || b == m_e.component<platform::ui::SpeedButton>("b_reabrir");
            // Remembers only buttons that were enabled, so those already off for another reason
            // stay off after the unlock. On a repeated call the locked ones are already disabled
            // and are not added twice.
            if (!fica && b->isEnabled()) m_botoesTravados.emplace_back(b);
            b->setEnabled(fica);
        }
        m_travadaPeloWorkflow = true;
        return;
    }
    if (ultima == u"Aprovado"_s) return;
    // No workflow row: a window the workflow locked is unlocked (its buttons back, the edits
    // as the status has them), then the access-key panel follows the key edit.
    const bool destrava = m_travadaPeloWorkflow;
    if (destrava) {
        m_travadaPeloWorkflow = false;
        // QPointer turns null when its button is destroyed, so a button that went away while the
        // window was locked is skipped.
        for (const QPointer<QWidget>& b : m_botoesTravados)
            if (b) b->setEnabled(true);
        m_botoesTravados.clear();
        const QString agora = texto(h, "SITUACAO");
        // The edits go back to what the present status allows, not to how they were before the
        // lock; status O keeps them closed even where TravaDaSituacao would open them.
        m_e.ativaDesativaTela(nota_entrada::TravaDaSituacao(agora).ativa && agora != u"O"_s);
    }
    m_e.component<platform::ui::MenuItem>("FecharNota1")->setEnabled(true);
    m_e.component<platform::ui::MenuItem>("BaixarDivergencias1")->setEnabled(true);
    m_e.component<platform::ui::MenuItem>("ReabrirDivergencias1")->setEnabled(false);
    m_e.component<platform::ui::SpeedButton>("b_reabrir")->setEnabled(false);
    const QString situacao = texto(h, "SITUACAO");
    // D and V can be settled, except a V on an invoice still being inserted, which has no stored
    // row yet.
    m_e.component<platform::ui::SpeedButton>("b_baixar")->setEnabled((situacao == u"D"_s || situacao == u"V"_s)
                             && !(h->state() == db::DatasetState::Insert && situacao == u"V"_s));
    if (destrava) m_e.AtualizaPainelConsultaSefaz();
}

// ---------------------------------------------------------------- analysis

void FechamentoNotaEntrada::AtualizaNotaCorrente()
{
    db::Dataset* h = m_e.Cabecalho();
    // The key is read before the dataset closes, as it is needed to find the same row again after
    // reopening.
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    // Bound controls stay still while the dataset closes and sits on its first row; the matching
    // enableControls() has to follow, or they would stop showing changes.
    h->disableControls();
    h->close();
    h->open();
    h->locate(u"SEQUENCIAL_NOTA_ENTRADA"_s, nota);
    h->enableControls();
}

// Sends the invoice's divergences to analysis with status O, or takes them back, each after a
// confirmation. The status is changed straight in the table and the header is then read again.
void FechamentoNotaEntrada::b_EnviarAnaliseClick()
{
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    auto& c = db::mainConnection();
    // The caption is the only record here of which direction comes next, so a changed text has to
    // be changed in the comparison and in both setText calls.
    if (m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->text() != u"Desfazer Envio"_s) {
        if (ui::dialogs().confirm(u"Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?"_s)
            != ui::ModalResult::Yes)
            return;
        // An UPDATE reads the old values on its right side, so a D is kept in situacao_anterior
        // while situacao becomes O.
        c.execute(u"UPDATE korva_mat.nota_entrada SET situacao_anterior = situacao, situacao = 'O'"
                  " WHERE sequencial_nota_entrada = :1"_s,
                  {nota});
        m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->setText(u"Desfazer Envio"_s);
        // The UPDATE went past the dataset, which would otherwise still hold the old status.
        AtualizaNotaCorrente();
        m_e.HabilitaTelaAnalise(false);
        m_e.ativaDesativaTela(false);
    } else {
        if (ui::dialogs().confirm(u"Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?"_s)
            != ui::ModalResult::Yes)
            return;
        // A row counts as resolved when its situacao is filled with something other than P. Each
        // has to be undone in the console first, or the invoice would get its old status back
        // while its divergences stay decided.
        if (contagem(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"
                     " AND NVL(situacao, 'P') <> 'P'"_s,
                     {nota}) > 0) {
            ui::dialogs().error(u"É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos antes de"
                                " Desfazer o Envio!"_s);
            return;
        }
        // The reverse of sending: situacao takes back the D kept in situacao_anterior, which is
        // emptied in the same statement.
        c.execute(u"UPDATE korva_mat.nota_entrada SET situacao = situacao_anterior, situacao_anterior = NULL"
                  " WHERE sequencial_nota_entrada = :1"_s,
                  {nota});
        m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->setText(u"Enviar para Análise"_s);
        AtualizaNotaCorrente();
        m_e.HabilitaTelaAnalise(true);
        m_e.ativaDesativaTela(true);
    }
    // Applies to both directions: the close button and its menu item show the closing text
    // whichever way the invoice went.
    m_e.component<platform::ui::SpeedButton>("b_conferir_nota")->setText(kFechar);
    m_e.component<platform::ui::MenuItem>("FecharNota1")->setText(u"Fechar Nota"_s);
}
