/*
 * Ties return bulletins to the incoming invoice open in the editor and carries each bulletin's
 * value into the invoice header. The link is a column of the bulletin's own row, which vincula
 * updates directly by SQL, while totals, client and refund rule are fields of the editor's header
 * dataset. Adding runs from the search form through PreencherDados, a header save for the first
 * bulletin, vincula and AbreBoletins; removing unlinks first and then subtracts. Q_BO is the
 * shared state: whether it has rows decides if a bulletin counts as the first, so it must be
 * reopened only after the header has been filled.
 */
#include "incoming_invoice/documentos/NotaEntradaBoletimOcorrencia.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/NotaEntradaValores.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QMenu>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {


// The invoice's bulletins with their sales invoice: the one of the bulletin's order, or,
// for a bulletin of a return by the invoice itself ('C', 'N'), its own.
const char* const SqlBoletins =
    "/*PRG #1754*/"
    "SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,"
    "       CAST(DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') AS VARCHAR2(3)) DESC_RECEPCAO_FISICA, S.NOTA_SAIDA NF,"
    "       CAST(DECODE(B.OPERACAO, 'I', 'Integral', 'P', 'Parcial') AS VARCHAR2(8)) TIPO_DEVOLUCAO"
    "  FROM korva_ven.boletim_ocorrencia_dev B JOIN korva_mat.nota_saida S ON S.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
    " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(B.OPERACAO, ' ') <> 'R'"
    " UNION"
    " SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO, DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não'), S.NOTA_SAIDA,"
    "       DECODE(B.OPERACAO, 'I', 'Integral', 'P', 'Parcial')"
    "  FROM korva_ven.boletim_ocorrencia_dev B JOIN korva_mat.nota_saida S ON S.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA"
    " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(B.OPERACAO, ' ') <> 'R' AND B.OPCAO_DEVOLUCAO IN ('C', 'N')"
    " ORDER BY 1";

// The text of a failure for the user (the silent abort has none).
QString mensagem(const std::exception& erro)
{
    // A db::Error supplies its own message. An abort gives an empty text, so the click handlers
    // then show only their own prefix.
    if (const auto* e = dynamic_cast<const db::Error*>(&erro)) return e->message();
    if (dynamic_cast<const db::Abort*>(&erro)) return QString();
    return QString::fromUtf8(erro.what());
}

} // namespace

namespace nota_entrada {

// One card order is enough: with three bulletins of which one belongs to an order of type 'CT',
// the count is 1 and the result true. The inner joins drop a bulletin that has no order or whose
// order has no collection type, so such a bulletin never makes the invoice a card return. The
// answer comes from the stored links, so it changes only once vincula has run.
bool DevolucaoPedidoCartao(double sequencial_nota_entrada)
{
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.boletim_ocorrencia_dev B"
                                      "  JOIN korva_ven.pedido P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
                                      "  JOIN korva_fin.especie_cobranca E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
                                      " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :1 AND E.TIPO = 'CT'"),
                       {sequencial_nota_entrada})
               .toInt()
           > 0;
}

double ValorBoletim(double id_boletim)
{
    // Each group's value is rounded half away from zero to cents, as the database rounds.
    const QVariant v = db::mainConnection().scalar(
        QStringLiteral("SELECT NVL(SUM(T.VALOR), 0) FROM ("
                       " SELECT ROUND(SUM(CASE WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN NVL(I.PESO, 0)"
                       "                  ELSE NVL(I.QUANTIDADE, 0) END * NVL(I.VALOR_UNITARIO, 0)), 2) VALOR"
                       "   FROM korva_ven.boletim_ocorrencia_dev_item I"
                       "   LEFT JOIN korva_ven.produto P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                       "  WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :1"
                       "  GROUP BY I.SEQUENCIAL_PRODUTO, I.VALOR_UNITARIO, NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG'), P.CODIGO_UNIDADE_MEDIDA) T"),
        {id_boletim});
    return v.toDouble();
}

} // namespace nota_entrada

void AbaBoletimOcorrencia::Registra() { RegistraAbaUmaVez<AbaBoletimOcorrencia>(); }

// Finds the tab through the entry that the constructor makes with Entra and the destructor removes
// with Sai.
AbaBoletimOcorrencia* AbaBoletimOcorrencia::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaBoletimOcorrencia>::Do(e); }

// The no-screen state is taken while the tab is being built and kept, because FormShow needs it
// later to decide whether to read anything.
AbaBoletimOcorrencia::AbaBoletimOcorrencia(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    AbasPorEditor<AbaBoletimOcorrencia>::Entra(e, this);
    // The SQL holds accented text ('Não') as plain bytes, so it has to be decoded as UTF-8.
    Q_BO.setSql(QString::fromUtf8(SqlBoletins));
    e.component<platform::ui::SpeedButton>("SpeedButton8")->setToolTip(QStringLiteral("Adiciona registro "));
    e.component<platform::ui::SpeedButton>("SpeedButton9")->setToolTip(QStringLiteral("Exclui registro "));
    view_BO = new ui::Grid(e.component<platform::ui::GroupBox>("GroupBox6"), QStringLiteral("view_BO"));
    view_BO->setDataSource(&DS_BO);
    view_BO->addColumn(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), QStringLiteral("B.O."));
    view_BO->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"));
    view_BO->addColumn(QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido"));
    view_BO->addColumn(QStringLiteral("DESC_RECEPCAO_FISICA"), QString())->visible = false;
    view_BO->addColumn(QStringLiteral("NF"), QStringLiteral("N.F."));
    view_BO->addColumn(QStringLiteral("TIPO_DEVOLUCAO"), QStringLiteral("Tipo Devolução"));
    // Rows change only by linking and unlinking, so no cell accepts typing.
    for (int i = 0; i < view_BO->columnCount(); ++i) view_BO->column(i)->readOnly = true;
    e.component<platform::ui::GroupBox>("GroupBox6")->layout()->addWidget(view_BO);

    cxDB_RegraFinanceira = new ui::DBRadioGroup(e.component<platform::ui::GroupBox>("GRB_RegraFinanceira"), QStringLiteral("cxDB_RegraFinanceira"));
    // Items and values pair up by position: index 0 is 'R' and index 1 is 'C'.
    // aplicaRegraFinanceira selects the refund by index 0, so a new order here must be carried
    // over there.
    cxDB_RegraFinanceira->setItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")});
    cxDB_RegraFinanceira->setValues({QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->setDataSource(e.DS_Nota_Entrada());
    cxDB_RegraFinanceira->setDataField(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO"));
    e.component<platform::ui::GroupBox>("GRB_RegraFinanceira")->layout()->addWidget(cxDB_RegraFinanceira);

    // The grid's menu: its keys act on the bulletin grid alone (the items', titles' and orders'
    // grids take the same keys). "Adiciona" links whatever the button says (a new invoice
    // links its first bulletin so); the grid is locked with the header.
    QMenu* menu = MenuJanela(&e, QStringLiteral("PopupBoletim"));
    // The action is taken off the editor and put on the grid, with a context limited to the grid
    // and its children. Left on the editor, its key would also fire while another grid has the
    // focus.
    const auto daGrade = [&](const char* nome, const char* titulo, const QKeySequence& atalho) {
        ui::MenuItem* m = ItemMenu(&e, menu, QString::fromLatin1(nome), QString::fromLatin1(titulo), atalho);
        e.removeAction(m);
        view_BO->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return m;
    };
    AoClicar(daGrade("AdicionaBO1", "Adiciona", QKeySequence(Qt::Key_Insert)), view_BO, [this] { SpeedButton8Click(); });
    // Kept hidden and without a handler: a link can be added or removed, not edited.
    daGrade("ModificaBO1", "Modifica", QKeySequence())->setVisible(false);
    AoClicar(daGrade("ExcluiBO1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)), view_BO, [this] { SpeedButton9Click(); });
    view_BO->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's point is in the grid's own coordinates, so the menu opens at the cursor's
    // screen position instead.
    QObject::connect(view_BO, &QWidget::customContextMenuRequested, e.component<platform::ui::GroupBox>("GroupBox6"), [menu](const QPoint&) { menu->popup(QCursor::pos()); });
    // Buttons and menu items share the same two methods, so any check that must hold for both
    // belongs inside those methods.
    AoClicar(e.component<platform::ui::SpeedButton>("SpeedButton8"), e.component<platform::ui::GroupBox>("GroupBox6"), [this] { SpeedButton8Click(); });
    AoClicar(e.component<platform::ui::SpeedButton>("SpeedButton9"), e.component<platform::ui::GroupBox>("GroupBox6"), [this] { SpeedButton9Click(); });
}

// Without this, DoEditor could still find the entry of a destroyed tab.
AbaBoletimOcorrencia::~AbaBoletimOcorrencia() { AbasPorEditor<AbaBoletimOcorrencia>::Sai(m_e); }

// Callers can use the result without a null check, since a missing header raises an error with a
// text for the user.
Dataset& AbaBoletimOcorrencia::cabecalho() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h) throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

double AbaBoletimOcorrencia::nota() const { return cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(); }

// Closes first so that the new key takes effect on opening. Without a header the key is 0, which
// avoids the error nota() would raise.
void AbaBoletimOcorrencia::AbreBoletins()
{
    Q_BO.close();
    Q_BO.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(m_e.Cabecalho() ? nota() : 0);
    Q_BO.open();
}

void AbaBoletimOcorrencia::FormShow()
{
    if (nota_entrada::SemTela(m_e, m_semTela)) return;
    AbreBoletins();
    // A return of a card-paid order keeps the refund its bulletin fixed.
    if (ui::visibleFlag(m_e.component<platform::ui::GroupBox>("GRB_RegraFinanceira")))
        cxDB_RegraFinanceira->setEnabled(!nota_entrada::DevolucaoPedidoCartao(nota()));
}

// Sets or clears the link of one bulletin; a row whose OPERACAO is 'R' is left alone. The
// NOTA_ENTRADA flag follows the link (1 or 0) only when v_atualiza_boletim() is true, otherwise
// the CASE writes back the value it had. The handlers also call it with the opposite direction to
// undo a step that failed.
void AbaBoletimOcorrencia::vincula(double BO, bool liga)
{
    db::Query q(liga ? QStringLiteral("UPDATE korva_ven.boletim_ocorrencia_dev SET SEQUENCIAL_NOTA_ENTRADA = :NOTA,"
                                      " NOTA_ENTRADA = CASE WHEN :ATUALIZA = 1 THEN 1 ELSE NOTA_ENTRADA END"
                                      " WHERE ID_BOLETIM_OCORRENCIA_DEV = :BO AND NVL(OPERACAO, ' ') <> 'R'")
                     : QStringLiteral("UPDATE korva_ven.boletim_ocorrencia_dev SET SEQUENCIAL_NOTA_ENTRADA = NULL,"
                                      " NOTA_ENTRADA = CASE WHEN :ATUALIZA = 1 THEN 0 ELSE NOTA_ENTRADA END"
                                      " WHERE ID_BOLETIM_OCORRENCIA_DEV = :BO AND NVL(OPERACAO, ' ') <> 'R'"));
    // The unlinking statement has no :NOTA parameter, so it is filled only when linking.
    if (liga) q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.paramByName(QStringLiteral("ATUALIZA")).setAsInteger(m_e.v_atualiza_boletim() ? 1 : 0);
    q.paramByName(QStringLiteral("BO")).setAsFloat(BO);
    q.execSQL();
}

// Brings the header in line with a bulletin being added or removed. It only edits the dataset and
// saves nothing itself. For an addition it must run before AbreBoletins, because the rows in Q_BO
// tell whether this is the first bulletin.
void AbaBoletimOcorrencia::PreencherDados(bool Adiciona, double BO)
{
    Dataset& h = cabecalho();
    // An imported invoice keeps its own client, date and totals.
    if (h.fieldByName(QStringLiteral("IMPORTADA")).asInteger() != 0) return;
    const double v = nota_entrada::ValorBoletim(BO);
    if (!h.isEditing()) h.edit();
    db::Field& produtos = h.fieldByName(QStringLiteral("TOTAL_PRODUTOS"));
    db::Field& total = h.fieldByName(QStringLiteral("VALOR_TOTAL"));
    // The invoice total is set to the new product total, not reduced by itself: products of 100
    // less a bulletin of 30 leave both fields at 70.
    if (!Adiciona) {
        produtos.setAsFloat(produtos.asFloat() - v);
        total.setAsFloat(produtos.asFloat());
        return;
    }
    // The list still shows the state before this link, so a row here means an earlier bulletin has
    // already set client and date, and only the value is added.
    if (Q_BO.active() && !Q_BO.isEmpty()) {
        produtos.setAsFloat(produtos.asFloat() + v);
        total.setAsFloat(produtos.asFloat());
        return;
    }
    // The first bulletin makes the invoice its client's.
    h.fieldByName(QStringLiteral("CODIGO_CLIENTE"))
        .setValue(db::mainConnection().scalar(QStringLiteral("SELECT CODIGO_CLIENTE FROM korva_ven.boletim_ocorrencia_dev WHERE ID_BOLETIM_OCORRENCIA_DEV = :1"),
                                   {BO}));
    // Called by hand, as setting a field from code does not make any control lose the focus.
    m_e.DBEdit1Exit();
    // A date already typed stays. The empty QTime makes the value midnight of the server's date.
    if (h.fieldByName(QStringLiteral("DATA_EMISSAO")).isNull())
        h.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(QDateTime(DataHoraServidor().date(), QTime()));
    // The first bulletin replaces the totals instead of adding to them: a typed 50 and a bulletin
    // of 80 give 80.
    produtos.setAsFloat(v);
    total.setAsFloat(v);
}

// Run after the link has changed, since the card check reads the stored links. With gravaReembolso
// the refund is written to the header and the choice disabled; without it this method assigns no
// header field and leaves the choice read-only.
void AbaBoletimOcorrencia::aplicaRegraFinanceira(bool gravaReembolso)
{
    if (!ui::visibleFlag(m_e.component<platform::ui::GroupBox>("GRB_RegraFinanceira"))) return;
    // Unlocks first, so that the choice becomes free again once the last card order has been
    // unlinked.
    cxDB_RegraFinanceira->setEnabled(true);
    ui::setReadOnly(cxDB_RegraFinanceira, false);
    if (!nota_entrada::DevolucaoPedidoCartao(nota())) return;
    // A return of an order paid by card is refunded.
    Dataset& h = cabecalho();
    // The header enters edit mode only if the rule really differs, so an unchanged invoice is not
    // marked as being edited.
    if (gravaReembolso && h.fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).asString() != QLatin1String("R")) {
        if (!h.isEditing()) h.edit();
        h.fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).setAsString(QStringLiteral("R"));
    }
    cxDB_RegraFinanceira->setItemIndex(0);
    if (gravaReembolso)
        cxDB_RegraFinanceira->setEnabled(false);
    else
        ui::setReadOnly(cxDB_RegraFinanceira, true);
}

// Lets the user pick a bulletin and links it. Cancelling the search skips the link, but the
// totals, the items and the refund rule are still refreshed at the end.
void AbaBoletimOcorrencia::SpeedButton8Click()
{
    if (!F_PesquisaGlobal) return;
    Dataset& h = cabecalho();
    // Bulletins of the invoice's company and client (or of a branch whose head office is the
    // client), not yet tied to an invoice; one linked to another invoice that is still
    // valid is not offered, so that its value is never counted twice.
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.SEQUENCIAL_PEDIDO \"Pedido\","
        "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') \"Efetuar Devolução Física\", C.CODIGO_CLIENTE \"Código\","
        "       C.RAZAO_SOCIAL \"Cliente\""
        "  FROM korva_ven.boletim_ocorrencia_dev B JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE"
        " WHERE NVL(B.NOTA_ENTRADA, 0) = 0 AND NVL(B.OPERACAO, ' ') <> 'R' AND B.CODIGO_EMPRESA = :EMPRESA"
        "   AND (B.CODIGO_CLIENTE = :CLIENTE OR C.CGC_MATRIZ = :CGC)"
        "   AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada N WHERE N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA"
        "                   AND NVL(N.SITUACAO, 'A') NOT IN ('C', 'R'))"
        "   AND UPPER(C.RAZAO_SOCIAL) LIKE :WordSearch"
        " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("EMPRESA")).setAsFloat(h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("CLIENTE")).setAsFloat(h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat());
    // A blank or absent CGC is passed as null; in SQL a comparison with null is never true, so
    // only the client's code can then match.
    const db::Field* cgc = h.findField(QStringLiteral("CGC_CLIENTE"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("CGC"))
        .setValue(cgc && !cgc->asString().trimmed().isEmpty() ? QVariant(cgc->asString()) : QVariant());
    // The value Open returns is used below as the bulletin's key, so this index and the order of
    // the SELECT columns must change together.
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant escolhido = F_PesquisaGlobal->Open();
    if (escolhido.isValid() && !db::isNull(escolhido)) {
        const double bo = escolhido.toDouble();
        if (m_e.component<platform::ui::DBEdit>("DBEdit7") && m_e.component<platform::ui::DBEdit>("DBEdit7")->hasFocus() && m_e.component<platform::ui::DBEdit>("DBEdit29")) ui::focusControl(m_e.component<platform::ui::DBEdit>("DBEdit29"));
        const int itens = db::mainConnection()
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.boletim_ocorrencia_dev_item I"
                                                     "  JOIN korva_ven.boletim_ocorrencia_dev B ON B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV"
                                                     " WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :1 AND NVL(B.OPERACAO, ' ') <> 'R'"),
                                      {bo})
                              .toInt();
        // Aborting before the try block means nothing has been linked or added yet, so there is
        // nothing to undo.
        if (itens == 0) {
            ui::dialogs().warning(QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
            db::abort();
        }
        // Copies taken as variants, so that a total that was null goes back to null if the
        // addition fails.
        const QVariant produtos = h.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).value();
        const QVariant total = h.fieldByName(QStringLiteral("VALOR_TOTAL")).value();
        try {
            // Must be read before AbreBoletins, after which the list already holds the new
            // bulletin.
            const bool primeiro = !Q_BO.active() || Q_BO.isEmpty();
            PreencherDados(true, bo);
            if (primeiro) {
                // The invoice must exist before the bulletin points to it.
                SalvaCabecalho(m_e, h);
            }
            vincula(bo, true);
            AbreBoletins();
        } catch (const std::exception& erro) {
            // Undoes the link and then puts the saved totals back, rather than subtracting the
            // bulletin, because the failure may have come before its value was added.
            vincula(bo, false);
            if (!h.isEditing()) h.edit();
            h.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setValue(produtos);
            h.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(total);
            ui::dialogs().error(QStringLiteral("Problemas ao adicionar o B.O.! ") + mensagem(erro));
        }
    }
    // The header's totals and weights follow the items and the values typed.
    nota_entrada::AtualizaValorNota(m_e);
    nota_entrada::Valor_Total(m_e);
    nota_entrada::PesoNota(m_e);
    m_e.ReabreItens();
    // Follows the link, so a card order brought in by the new bulletin is already counted.
    aplicaRegraFinanceira(true);
}

// Stops the caller with an abort when the bulletin already belongs to a valid invoice, naming that
// invoice. An invoice with no SITUACAO counts as 'A' and so as valid; one in 'C' or 'R' does not
// block the bulletin.
void AbaBoletimOcorrencia::PesquisaBO(double BO)
{
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT N.NOTA_ENTRADA FROM korva_ven.boletim_ocorrencia_dev B"
        "  JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA"
        " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :1 AND NVL(B.OPERACAO, ' ') <> 'R' AND NVL(N.SITUACAO, 'A') NOT IN ('C', 'R')"));
    st->bind(0, BO);
    st->execute();
    if (!st->next())
        return;
    ui::dialogs().warning(QStringLiteral("Este B.O. já está cadastrado para a Nota Fiscal de Nº ") + st->value(0).toString()
                          + QStringLiteral(". Verifique esta Nota Fiscal ou selecione um novo B.O. !"));
    db::abort();
}

void AbaBoletimOcorrencia::SpeedButton9Click()
{
    // The menu item and Ctrl+Delete also come here, so the button's disabled state has to be
    // checked for them too.
    if (!m_e.component<platform::ui::SpeedButton>("SpeedButton9")->isEnabled()) return;
    const bool temLinha = Q_BO.active() && !Q_BO.isEmpty();
    const double bo = temLinha ? Q_BO.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).asFloat() : 0;
    try {
        // Without a selected row no question is asked and the key stays 0, unused.
        if (temLinha && ui::dialogs().confirm(QStringLiteral("Deseja excluir o registro selecionado?")) == ui::ModalResult::Yes) {
            vincula(bo, false);
            PreencherDados(false, bo);
        }
    } catch (const std::exception& erro) {
        // Links the bulletin again if either the unlinking or the header change failed.
        vincula(bo, true);
        ui::dialogs().error(QStringLiteral("Problemas ao excluir o B.O.! ") + mensagem(erro));
    }
    // Runs after a refusal or a failure as well, so the grid shows the links as stored.
    AbreBoletins();
    aplicaRegraFinanceira(false);
}
