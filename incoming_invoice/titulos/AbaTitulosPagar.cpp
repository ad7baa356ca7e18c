/*
 * Adds the group of payable titles to the cost tab of an invoice editor and handles reading,
 * adding, changing and deleting them, plus the check of their total against the invoice. The grid
 * is read-only: changes go through the title list and its editor, or straight to the database, and
 * the titles are then read again. Each reload runs the scroll handler, which sets the buttons for
 * the current row, and the rules of the category or contract are laid over that afterwards, so
 * this order matters. The invoice number comes from the editor's header, which must be open for
 * anything that writes. While a title is being added or changed, the flag tells the title list
 * which operation is running.
 */
#include "incoming_invoice/titulos/AbaTitulosPagar.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/fechamento/NotaEntradaRateio.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/titulos/NotaEntradaTitulos.h"
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;
using platform::db::Field;

namespace {

} // namespace

void AbaTitulosPagar::Registra() { RegistraAbaUmaVez<AbaTitulosPagar>(); }

// Compares the titles with the invoice total and aborts the calling operation when they differ. An
// invoice of total 0, or one whose titles are not obligatory (setting other than 1), passes
// without a query.
void AbaTitulosPagar::Verifica_Vencimento()
{
    Dataset& h = cabecalho();
    const double total = h.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    if (total == 0 || m_e.vObrigatorioTituloPagar() != 1)
        return;
    // PROPRIOS counts the titles that carry the invoice number and have no row in
    // vencimentos_nota; the linked amounts come from that table instead. Each NVL turns a sum over
    // no rows into 0, so the result is always one row of numbers.
    db::Query q(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM korva_fin.v_titulo_pagar T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
        "   AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)) PROPRIOS,"
        " (SELECT NVL(SUM(T.VALOR), 0) FROM korva_fin.v_titulo_pagar T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
        "   AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)) VALOR_PROPRIOS,"
        " (SELECT NVL(SUM(T.VALOR), 0) FROM korva_mat.vencimentos_nota VN JOIN korva_fin.v_titulo_pagar T"
        "   ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA) VALOR_VINCULADOS,"
        " (SELECT NVL(SUM(VN.VALOR_PAGO), 0) FROM korva_mat.vencimentos_nota VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA) VALOR_COMPENSADO"
        " FROM DUAL"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.open();
    // Without titles of its own the invoice is covered by linked ones, and neither their value nor
    // the amount offset may count beyond the other: linked titles of 1000 with 600 offset cover
    // 600.
    const double titulos = q.fieldByName(QStringLiteral("PROPRIOS")).asInteger() > 0
                               ? q.fieldByName(QStringLiteral("VALOR_PROPRIOS")).asFloat()
                               : std::min(q.fieldByName(QStringLiteral("VALOR_VINCULADOS")).asFloat(),
                                          q.fieldByName(QStringLiteral("VALOR_COMPENSADO")).asFloat());
    const QString formato = QStringLiteral("##,###,###,##0.00");
    const QString textoTitulos = text::FormatFloat(formato, titulos);
    const QString textoTotal = text::FormatFloat(formato, total);
    // The formatted texts are compared, not the doubles, so a difference that two decimals do not
    // show is no divergence.
    if (textoTitulos == textoTotal)
        return;
    ui::dialogs().error(QStringLiteral("O total dos vencimentos ( ") + textoTitulos + QStringLiteral(" ) não confere com o ")
                        + QLatin1Char('\n') + QStringLiteral("valor total da nota ( ") + textoTotal + QStringLiteral(" ) !"));
    // The header goes back to edit state before the abort, so that the user can go on correcting
    // the invoice.
    h.edit();
    db::abort();
}

AbaTitulosPagar* AbaTitulosPagar::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaTitulosPagar>::Do(e); }

// Builds the query, the group box, the grid and its menu inside the editor's cost tab. Whether the
// editor is being built without a window is noted now, because FormShow needs the answer later.
AbaTitulosPagar::AbaTitulosPagar(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    // Entra makes this object the one DoEditor finds for the editor; the destructor's Sai is its
    // counterpart, and the two must stay paired.
    AbasPorEditor<AbaTitulosPagar>::Entra(e, this);
    Q_Titulo_Pagar.setSql(nota_entrada::SqlTitulosDaNota());
    // Changes to this query wait in its cache until they are applied; the update object supplies
    // the statement for a deleted row.
    Q_Titulo_Pagar.setCachedUpdates(true);
    Upd_Titulo_Pagar.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
    Q_Titulo_Pagar.setUpdateObject(&Upd_Titulo_Pagar);
    // The formats are set after each open, when the fields exist. The test on findField passes
    // over a name the query does not select.
    Q_Titulo_Pagar.afterOpen = [this](Dataset&) {
        for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA"})
            if (Field* f = Q_Titulo_Pagar.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral(",0.00");
    };
    Q_Titulo_Pagar.afterScroll = [this](Dataset&) { Q_Titulo_PagarAfterScroll(); };

    gbTitulos = new ui::GroupBox(e.component<platform::ui::TabSheet>("TabSheetCusto"), QStringLiteral("gbTitulos"), QStringLiteral(" Títulos a Pagar "));
    auto* l = new QVBoxLayout(gbTitulos);
    auto* barra = new QHBoxLayout;
    b_add_vencimento = new ui::SpeedButton(gbTitulos, QStringLiteral("b_add_vencimento"), QStringLiteral("Adiciona"));
    b_add_vencimento->setToolTip(QStringLiteral("Adiciona um novo registro"));
    b_modifica_vencimento = new ui::SpeedButton(gbTitulos, QStringLiteral("b_modifica_vencimento"), QStringLiteral("Modifica"));
    b_modifica_vencimento->setToolTip(QStringLiteral("Edita o registro corrente"));
    b_exclui_vencimento = new ui::SpeedButton(gbTitulos, QStringLiteral("b_exclui_vencimento"), QStringLiteral("Exclui"));
    b_exclui_vencimento->setToolTip(QStringLiteral("Exclui o registro corrente"));
    for (QWidget* w : std::initializer_list<QWidget*>{b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento}) barra->addWidget(w);
    barra->addStretch();
    l->addLayout(barra);
    view_Titulo_Pagar = new ui::Grid(gbTitulos, QStringLiteral("view_Titulo_Pagar"));
    view_Titulo_Pagar->setDataSource(&DS_Titulo_Pagar);
    view_Titulo_Pagar->setReadOnly(true);
    view_Titulo_Pagar->addColumn(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"));
    view_Titulo_Pagar->addColumn(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"));
    view_Titulo_Pagar->addColumn(QStringLiteral("CIFRA"), QStringLiteral("Moeda"));
    view_Titulo_Pagar->addColumn(QStringLiteral("MORA_DIARIA"), QStringLiteral("Mora Diária"));
    view_Titulo_Pagar->addColumn(QStringLiteral("MULTA"), QStringLiteral("Multa"));
    auto* valor = view_Titulo_Pagar->addColumn(QStringLiteral("VALOR_TITULO"), QStringLiteral("Valor"));
    valor->footer = {ui::GridSummary::Sum, QStringLiteral(",0.00")};
    view_Titulo_Pagar->setFooterVisible(true);
    // A double click does not go through the button, so its enabled state is tested here.
    view_Titulo_Pagar->onDblClick = [this] { if (b_modifica_vencimento->isEnabled()) b_modifica_vencimentoClick(); };
    l->addWidget(view_Titulo_Pagar);
    e.component<platform::ui::TabSheet>("TabSheetCusto")->layout()->addWidget(gbTitulos);

    // The grid's menu and its keys act on the title grid alone: the items' grid takes the
    // same keys.
    MenuDaGrade(e, view_Titulo_Pagar, "PopupTitulos",
                {{"Adiciona2", "Adiciona", QKeySequence(Qt::Key_Insert), b_add_vencimento},
                 {"Modifica2", "Modifica", QKeySequence(Qt::Key_Return), b_modifica_vencimento},
                 {"Exclui2", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_exclui_vencimento}});

    AoClicar(b_add_vencimento, gbTitulos, [this] { b_add_vencimentoClick(); });
    AoClicar(b_modifica_vencimento, gbTitulos, [this] { b_modifica_vencimentoClick(); });
    AoClicar(b_exclui_vencimento, gbTitulos, [this] { b_exclui_vencimentoClick(); });
}

AbaTitulosPagar::~AbaTitulosPagar()
{
    AbasPorEditor<AbaTitulosPagar>::Sai(m_e);
}

// Throws when no invoice is open, so callers can use the reference without a test. Code that may
// run before a header exists asks m_e.Cabecalho() first.
Dataset& AbaTitulosPagar::cabecalho() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h) throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

double AbaTitulosPagar::nota() const
{
    return cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
}

// Reads the titles of the invoice now in the header, and binds 0 instead of throwing when there is
// none. The parameter is set while the query is closed, so the open uses the new invoice.
void AbaTitulosPagar::AbreTitulos()
{
    Q_Titulo_Pagar.close();
    Q_Titulo_Pagar.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(m_e.Cabecalho() ? nota() : 0);
    Q_Titulo_Pagar.open();
    // Sets the buttons for the row the reload left current, an empty result included.
    Q_Titulo_PagarAfterScroll();
}

void AbaTitulosPagar::FormShow()
{
    // An editor running without its window reads no titles here and leaves the buttons alone.
    if (nota_entrada::SemTela(m_e, m_semTela)) return;
    AbreTitulos();
    // Runs after the reload because the scroll handler inside it may enable buttons that the
    // category or contract rules have to disable again.
    controlaBotoesTitulosPagar();
}

// Reads the titles again each time the cost tab becomes the active one, which picks up changes
// made elsewhere in the meantime.
void AbaTitulosPagar::PageControl1Change()
{
    if (m_e.component<platform::ui::PageControl>("PageControl1") && m_e.component<platform::ui::PageControl>("PageControl1")->activePage() == m_e.component<platform::ui::TabSheet>("TabSheetCusto")) {
        AbreTitulos();
        controlaBotoesTitulosPagar();
    }
}

// Unlocking leaves the change and delete buttons to the scroll handler, since they depend on the
// current title; locking turns off adding and deleting.
void AbaTitulosPagar::ativaDesativaTela(bool Ativa)
{
    b_add_vencimento->setEnabled(Ativa);
    if (!Ativa) {
        // A locked invoice still opens its title, which the title editor shows locked.
        b_modifica_vencimento->setEnabled(m_e.v_credito_icms_ativo_permanente() == 0);
        b_exclui_vencimento->setEnabled(false);
    } else {
        Q_Titulo_PagarAfterScroll();
    }
    // Comes last in both cases, so that the category and contract rules win over what was just
    // set.
    controlaBotoesTitulosPagar();
}

bool AbaTitulosPagar::FixaIdentidade() const
{
    // Only the titles read for the invoice now shown count: the titles of the invoice shown
    // before stay in the query until this one's show reads its own.
    const double k = m_e.Cabecalho() ? nota() : 0;
    const db::Param* lida = Q_Titulo_Pagar.params().findParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // With titles read for invoice 120 and invoice 121 now in the header, the parameter still
    // holds 120 and the answer is false. It is also false with no header, where the key is 0.
    return Q_Titulo_Pagar.active() && !Q_Titulo_Pagar.isEmpty() && k != 0
           && lida && lida->value().toDouble() == k;
}

// Sets the change and delete buttons for the current title and never touches the add button.
void AbaTitulosPagar::Q_Titulo_PagarAfterScroll()
{
    // On an invoice in situation F the buttons keep the state ativaDesativaTela gave them;
    // otherwise moving through the grid would unlock deletion.
    if (!m_e.Cabecalho() || cabecalho().fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("F")) return;
    const bool credito = m_e.v_credito_icms_ativo_permanente() != 0;
    if (Q_Titulo_Pagar.active() && !Q_Titulo_Pagar.isEmpty()) {
        // A title that came from an entry tax can be changed but not deleted by itself.
        const bool imposto = !Q_Titulo_Pagar.fieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")).isNull();
        b_exclui_vencimento->setEnabled(!imposto && !credito);
        b_modifica_vencimento->setEnabled(!credito);
    } else {
        b_modifica_vencimento->setEnabled(false);
        b_exclui_vencimento->setEnabled(false);
    }
}

// Lays two rules over the button states: setting 2 of the obligatory titles turns off all three
// buttons, and an expense contract leaves at most the change button. In the other cases the states
// stay as they are.
void AbaTitulosPagar::controlaBotoesTitulosPagar()
{
    if (m_e.vObrigatorioTituloPagar() == 2) {
        for (QWidget* b : std::initializer_list<QWidget*>{b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento}) b->setEnabled(false);
    } else if (m_e.contrato_despesa() == 1) {
        const bool titulos = Q_Titulo_Pagar.active() && !Q_Titulo_Pagar.isEmpty();
        b_add_vencimento->setEnabled(false);
        b_exclui_vencimento->setEnabled(false);
        b_modifica_vencimento->setEnabled(titulos && m_e.v_credito_icms_ativo_permanente() == 0);
    }
}

void AbaTitulosPagar::salvaCabecalho() { SalvaCabecalho(m_e, cabecalho()); }

// ------------------------------------------------------------------ adding

void AbaTitulosPagar::b_add_vencimentoClick()
{
    // Adding runs in a fixed order: the refusals, the offsetting of advances, the balance still to
    // be covered, and then the titles for that balance. The cost distribution comes first because
    // nothing has been written yet when it refuses.
    if (!nota_entrada::verificaDivergenciaRateioItem(nota())) return;
    // A direct call of the handler does not pass through the button, so a disabled button has to
    // refuse here too.
    if (!b_add_vencimento->isEnabled()) return;
    // Withheld taxes that generate titles need their title parameters for the company.
    if (ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(m_e); impostos && !impostos->Valida_GeracaoTitPagar_ImpostosRetidos(nota()))
        return;
    // Passed on to the title list by adicionaPelaLista. The refusals below clear it before they
    // leave, so that it does not outlast the operation.
    flag = QStringLiteral("Adiciona");
    salvaCabecalho();
    db::Connection& c = db::mainConnection();
    Dataset& h = cabecalho();
    const qint64 k = qint64(nota());

    // Advances of the supplier still to be offset.
    const double compensado = c.scalar(QStringLiteral("SELECT NVL(SUM(VALOR_PAGO), 0) FROM korva_mat.vencimentos_nota"
                                                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {k}).toDouble();
    // Advances are offered only while part of the invoice is uncovered: with a total of 1000 and
    // 1000 already offset, the window is not even created.
    if (h.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat() > compensado) {
        TF_Nota_Entrada_Detalhe_Titulo_Adiantamento adiantamentos(nullptr, double(k));
        // Each link made in the window refreshes the grid behind it.
        adiantamentos.AposVincular = [this] { AbreTitulos(); };
        adiantamentos.Abre(h.fieldByName(QStringLiteral("CGC_FORNECEDOR")).asString(), h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
        // The window opens only if the search by supplier and company found an advance.
        if (!adiantamentos.Q_Titulo_Adiantamento().isEmpty()) adiantamentos.showModal();
    }

    // The balance has to be read after the advances window, because a link made there lowers what
    // the new titles must cover.
    const nota_entrada::SaldoTitulos saldo = nota_entrada::SaldoParaTitulos(c, k);
    if (!saldo.aviso.isEmpty()) {
        ui::dialogs().warning(saldo.aviso);
        flag.clear();
        return;
    }
    // With nothing left to cover, for instance after advances that took the whole value, no title
    // is created, but the grid and the fields are still refreshed below.
    if (saldo.valorTitulos() > 0) {
        QString erro;
        const QVariant fornecedor = nota_entrada::FornecedorDosTitulos(c, h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value(),
                                                                       h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value(), &erro);
        if (!erro.isEmpty()) {
            ui::dialogs().warning(erro);
            flag.clear();
            db::abort();
        }
        const QVariant local = nota_entrada::LocalCobrancaTitulos(c, EmpresaAtual(), h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value(),
                                                                  UsuarioAtual());
        // The freight rule decides between two ways: titles generated here without an editor, or a
        // single proposed title that the user completes.
        const nota_entrada::RegraFrete regra = nota_entrada::LeRegraFrete(c, k);
        if (regra.geraAutomatico) {
            nota_entrada::PedidoFrete p;
            p.nota = k;
            p.fornecedor = fornecedor;
            p.empresaLocal = local;
            p.usuario = UsuarioAtual();
            // The automatic way receives the remaining and the withheld amounts separately, while
            // the manual way below takes the one amount valorTitulos gives.
            p.restante = saldo.restante;
            p.retido = saldo.retido;
            nota_entrada::GeraTitulosFrete(c, p, &erro);
            if (!erro.isEmpty()) {
                ui::dialogs().warning(erro);
                flag.clear();
                db::abort();
            }
            AbreTitulos();
            // Leaves the grid on the last title after the generation.
            Q_Titulo_Pagar.last();
        } else {
            adicionaPelaLista(saldo.valorTitulos());
        }
    }
    flag.clear();
    AbreTitulos();
    m_e.setNao_gravou_detalhe(false);
    m_e.habilitaDesabilitaCampos();
}

// Proposes one title of the given value, filled from the invoice and its parameters, and opens the
// title editor on it. Depending on the configuration the title is stored before the editor shows
// or stays a pending insert for the editor to save.
void AbaTitulosPagar::adicionaPelaLista(double valor)
{
    db::Connection& c = db::mainConnection();
    Dataset& h = cabecalho();
    const qint64 k = qint64(nota());
    const QVariant empresa = h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    // The species: the category's, else the company's default, granted to the user.
    const QString usuario = UsuarioAtual().trimmed().toUpper();
    QVariant especie = c.scalar(QStringLiteral("SELECT SEQUENCIAL_ESPECIE_TITULO FROM korva_mat.categoria_nota_entrada"
                                               " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"),
                                {h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value()});
    if (platform::db::isBlank(especie) || especie.toDouble() == 0)
        especie = c.scalar(QStringLiteral("SELECT SEQUENCIAL_ESPECIE_DEFAULT FROM korva_mat.parametro_materiais WHERE CODIGO_EMPRESA = :1"),
                           {empresa});
    // The grant is looked up with the user name trimmed and in capitals, so " user1 " is searched
    // as "USER1". A species still null after the fallback matches no row in SQL and is refused as
    // well.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.especie_titulo_usuario WHERE ID_ESPECIE_TITULO = :1 AND USUARIO = :2"),
                 {especie, usuario}).toInt() == 0) {
        ui::dialogs().error(QStringLiteral("Espécie de Título não permitida para o usuário! Verifique!"));
        db::abort();
    }
    // The due date a payment condition proposes: the bulletin's sales orders, else the
    // purchase orders the invoice delivered.
    LimpaClausulaIn(70);
    QDate condicao;
    // Sales orders win: purchase orders are considered only when the bulletin has none. With
    // neither, the date stays invalid and no condition is applied. List 70 was emptied above, so
    // it holds only this invoice's orders.
    if (const QList<qint64> pedidos = nota_entrada::PedidosDoBoletim(c, k); !pedidos.isEmpty()) {
        for (qint64 p : pedidos) InsereClausulaIn(70, double(p));
        condicao = nota_entrada::VencimentoCondicaoPagamento(c, k, false);
    } else if (nota_entrada::TemOrdemCompraEntregue(c, k)) {
        condicao = nota_entrada::VencimentoCondicaoPagamento(c, k, true);
    }
    InsereDataVencimentoTitulo = condicao.isValid();

    QString erro;
    const QVariant fornecedor = nota_entrada::FornecedorDosTitulos(c, h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value(),
                                                                   h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value(), &erro);
    const QVariant local = nota_entrada::LocalCobrancaTitulos(c, EmpresaAtual(), empresa, UsuarioAtual());
    const QDate entrada = h.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date();
    const int dias = c.scalar(QStringLiteral("SELECT NVL(DIAS_MINIMO_VENCIMENTO, 0) FROM korva_fin.parametros WHERE CODIGO_EMPRESA = :1"),
                              {empresa}).toInt();
    // The due date is the later of the entry date plus the minimum days and the condition's date.
    // With 15 minimum days, a condition 10 days after entry leaves 15, and one 30 days after gives
    // 30.
    QDate vencimento = dias > 0 ? entrada.addDays(dias) : entrada;
    if (condicao.isValid() && condicao > vencimento) vencimento = condicao;
    // The contractual discount of the bulletin's orders, as a percent up to the due date.
    const double descontoContratual = nota_entrada::DescontoContratual(c, k);
    // The discount amount only decides whether the title gets a discount; the title itself stores
    // the percent. A discount of 2.5 on a total of 1000 gives 25.00, while 0.5 on 0.50 rounds to 0
    // and is left out.
    const double valorDesconto = ArredondaCasas(2, h.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat() * descontoContratual / 100);

    TF_Titulo_Pagar lista(nullptr);
    NotaEntradaDoTitulo n;
    n.sequencial = double(k);
    n.empresa = empresa;
    n.fornecedor = h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    n.cliente = h.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
    n.valorTotal = h.fieldByName(QStringLiteral("VALOR_TOTAL")).value();
    n.numero = h.fieldByName(QStringLiteral("NOTA_ENTRADA")).value();
    n.categoria = h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value();
    n.especie = h.findField(QStringLiteral("ESPECIE")) ? h.fieldByName(QStringLiteral("ESPECIE")).value() : QVariant();
    n.flag = flag;
    n.insereDataVencimentoTitulo = InsereDataVencimentoTitulo;
    lista.setNotaEntrada(n);
    // The query must be open before a row can be inserted into it.
    lista.AbrePorChave(1);
    lista.setTitulo(true);
    db::Query& t = lista.Q_TituloPagar();
    t.insert();
    auto campo = [&t](const char* nome) -> Field& { return t.fieldByName(QString::fromLatin1(nome)); };
    // Relies on the insert having filled the key, which later serves to write the cost rows, to
    // reopen the title and to remove it again.
    const double chave = campo("SEQUENCIAL_TITULO_PAGAR").asFloat();
    campo("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(double(k));
    campo("CODIGO_EMPRESA").setValue(empresa);
    campo("CODIGO_EMPRESA_LOCAL").setValue(local);
    campo("CODIGO_FORNECEDOR").setValue(fornecedor);
    campo("DATA_EMISSAO").setAsDateTime(entrada.startOfDay());
    campo("DATA_VENCIMENTO_ORIGINAL").setAsDateTime(vencimento.startOfDay());
    campo("DATA_VENCIMENTO").setAsDateTime(vencimento.startOfDay());
    // Origins A and T are only unlinked when the user deletes a title; one created here with M is
    // deleted for good.
    campo("ORIGEM").setAsString(QStringLiteral("M"));
    campo("VALOR").setAsFloat(valor);
    campo("NUMERO_TITULO_BANCO").setAsString(QStringLiteral("."));
    campo("CODIGO_EMPENHO").setValue(c.scalar(QStringLiteral("SELECT CODIGO_EMPENHO FROM korva_mat.fornecedor WHERE CODIGO_FORNECEDOR = :1"),
                                              {fornecedor}));
    // An invoice without an index leaves the index fields of the new row as the insert set them.
    if (!h.fieldByName(QStringLiteral("CODIGO_INDICE")).isNull()) {
        campo("CODIGO_INDICE").setValue(h.fieldByName(QStringLiteral("CODIGO_INDICE")).value());
        campo("DESCRICAO_INDICE").setValue(c.scalar(QStringLiteral("SELECT DESCRICAO FROM korva_fin.indice WHERE CODIGO_INDICE = :1"),
                                                    {h.fieldByName(QStringLiteral("CODIGO_INDICE")).value()}));
    }
    if (valorDesconto > 0) {
        campo("DESCONTO").setAsFloat(descontoContratual);
        // The discount stays valid until the due date, or until the server's current date when the
        // due date has already passed.
        campo("DATA_DESCONTO").setAsDateTime(std::max(vencimento, DataHoraServidor().date()).startOfDay());
        campo("DESC_TIPO_DESCONTO").setAsString(QStringLiteral("%"));
        campo("TIPO_DESCONTO").setAsString(QStringLiteral("P"));
    }
    {
        // The title number is made by the database procedure from the invoice, the company's
        // complement setting and the header's complement, and comes back in the output parameter.
        // A header query without NUMERO_COMPLEMENTO sends null.
        db::StoredProc sp;
        sp.setStoredProcName(QStringLiteral("KORVA_FIN.COMPLEMENTO_TITULO"));
        sp.params().add(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), db::FieldKind::Float).setAsFloat(double(k));
        sp.params().add(QStringLiteral("P_COMPLEMENTO_TITULO"), db::FieldKind::Float)
            .setValue(c.scalar(QStringLiteral("SELECT COMPLEMENTO_TITULO FROM korva_mat.parametro_materiais WHERE CODIGO_EMPRESA = :1"), {empresa}));
        sp.params().add(QStringLiteral("P_NUMERO_COMPLEMENTO"), db::FieldKind::Text)
            .setValue(h.findField(QStringLiteral("NUMERO_COMPLEMENTO")) ? h.fieldByName(QStringLiteral("NUMERO_COMPLEMENTO")).value() : QVariant());
        sp.params().add(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO"), db::FieldKind::Text, db::ParamDirection::Out);
        sp.execProc();
        campo("NUMERO_TITULO").setAsString(sp.paramByName(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO")).asString());
    }
    campo("RAZAO_SOCIAL_FORNECEDOR").setValue(BuscaValor(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                                         QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor));

    // Saved at once when the setting asks for it; a title of no value is not saved.
    bool automatico = false;
    if (LeConfiguracao(QStringLiteral("insere_titulo_automatico_nf")).toInt() == 1) {
        if (campo("VALOR").asFloat() <= 0) {
            // Drops the pending row and leaves without showing the editor; the caller still
            // refreshes the grid.
            t.cancel();
            return;
        }
        // The order is fixed: post puts the row in the cache, applyUpdates writes it to the
        // database, and commitUpdates clears the cache of what was written.
        t.post();
        t.applyUpdates();
        t.commitUpdates();
        // The cost rows refer to the title, so they are written once the title is in the database.
        nota_entrada::GravaCustoTituloDaNota(c, k, qint64(chave));
        // Reads the stored title back by its key, so that the editor works on the row as saved; an
        // empty result is not put into edit state.
        lista.AbrePorChave(chave);
        if (!t.isEmpty()) t.edit();
        automatico = true;
    }

    TF_Titulo_Pagar_Detalhe& editor = *lista.F_Titulo_Pagar_Detalhe();
    editor.setAtivaOuDesativa(true);
    // The editor serves this one title, so creating another is blocked everywhere: button, menu
    // item and also the shortcut, which hiding alone might leave active.
    editor.B_Novo()->setVisible(false);
    editor.Novo1()->setVisible(false);
    editor.Novo1()->setEnabled(false);
    editor.Novo1()->setShortcut(QKeySequence());
    ui::setReadOnly(editor.component<platform::ui::DBRadioGroup>("RG_Origem"), true);
    editor.component<platform::ui::DBRadioGroup>("RG_Origem")->setEnabled(false);
    // The editor works on the very query that holds the new row, so lista must outlive the modal
    // call.
    editor.setMainTable(&t);
    // An optional hook that sees the prepared list just before the editor opens.
    if (AntesDoEditor) AntesDoEditor(lista);
    editor.showModal();
    // A title saved before the editor showed and then refused on closing goes away again.
    if (automatico && editor.nao_gravou()) {
        db::TransactionIfNone tx(c);
        // The cost rows go before the title they belong to, and both deletions share one
        // transaction, so that neither remains without the other.
        c.execute(QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {chave});
        c.execute(QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {chave});
        tx.commit();
    }
}

// ------------------------------------------------------------------ changing and deleting

void AbaTitulosPagar::b_modifica_vencimentoClick()
{
    // Double click, menu and direct calls can all arrive here, so the button state and the
    // presence of a current title are both checked.
    if (!b_modifica_vencimento->isEnabled() || !Q_Titulo_Pagar.active() || Q_Titulo_Pagar.isEmpty()) return;
    flag = QStringLiteral("Modifica");
    nota_entrada::EncerraImportacaoAutomatica();
    // The grid's title is opened again by key in a separate list, so the editor does not work on
    // the grid's own query.
    const double chave = Q_Titulo_Pagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    {
        TF_Titulo_Pagar lista(nullptr);
        NotaEntradaDoTitulo n;
        n.sequencial = nota();
        n.flag = flag;
        lista.setNotaEntrada(n);
        lista.AbrePorChave(chave);
        // The list coming back empty for an existing key is taken as the user having no right to
        // the title, as the message below says.
        if (!lista.Q_TituloPagar().isEmpty()) {
            TF_Titulo_Pagar_Detalhe& editor = *lista.F_Titulo_Pagar_Detalhe();
            editor.B_Novo()->setVisible(false);
            editor.Novo1()->setVisible(false);
            editor.Novo1()->setEnabled(false);
            editor.Novo1()->setShortcut(QKeySequence());
            ui::setReadOnly(editor.component<platform::ui::DBRadioGroup>("RG_Origem"), true);
            editor.component<platform::ui::DBRadioGroup>("RG_Origem")->setEnabled(false);
            const QString situacao = cabecalho().fieldByName(QStringLiteral("SITUACAO")).asString();
            // The editor opens under the closed-invoice lock for situations C, F and R, and in any
            // situation when the freight rule generates the titles.
            editor.setV_nota_entrada_fechado(situacao == QLatin1String("C") || situacao == QLatin1String("F") || situacao == QLatin1String("R")
                                         || nota_entrada::LeRegraFrete(db::mainConnection(), qint64(nota())).geraAutomatico);
            if (AntesDoEditor) AntesDoEditor(lista);
            // The lock and the hook must be in place before this call, which starts the change on
            // the prepared list.
            lista.B_AlteraClick();
        } else {
            ui::dialogs().information(QStringLiteral("Usuário não possui direitos para alterar este vencimento !"));
        }
    }
    flag.clear();
    AbreTitulos();
}

void AbaTitulosPagar::b_exclui_vencimentoClick()
{
    if (!b_exclui_vencimento->isEnabled() || !Q_Titulo_Pagar.active() || Q_Titulo_Pagar.isEmpty()) return;
    // Disabled while the deletion runs, so a second trigger stops at the test above.
    b_exclui_vencimento->setEnabled(false);
    db::Connection& c = db::mainConnection();
    const qint64 k = qint64(nota());
    // Origin and key are copied now because the reloads below replace the current row.
    const QString origem = Q_Titulo_Pagar.fieldByName(QStringLiteral("ORIGEM")).asString();
    const double chave = Q_Titulo_Pagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    // Unlinking keeps the title itself: it loses its invoice number and its row in
    // vencimentos_nota, and so can be linked to another invoice.
    auto desvincula = [&c, k](double titulo) {
        c.execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {titulo});
        c.execute(QStringLiteral("DELETE FROM korva_mat.vencimentos_nota WHERE SEQUENCIAL_NOTA_ENTRADA = :1 AND SEQUENCIAL_TITULO_PAGAR = :2"),
                  {k, titulo});
    };
    // Runs the statements as one unit: an exception in f leaves before the commit.
    auto transacao = [&c](const std::function<void()>& f) {
        db::TransactionIfNone tx(c);
        f();
        tx.commit();
    };
    // Under automatic freight the selected row does not matter: the deletion covers all titles of
    // the grid together.
    if (nota_entrada::LeRegraFrete(c, k).geraAutomatico) {
        // Every title of the automatic freight: advances and contracts only unlinked.
        transacao([&] {
            // The loop can walk the open query while deleting, because the statements go straight
            // to the database and leave the rows already read in place.
            for (Q_Titulo_Pagar.first(); !Q_Titulo_Pagar.eof(); Q_Titulo_Pagar.next()) {
                const double t = Q_Titulo_Pagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
                const QString o = Q_Titulo_Pagar.fieldByName(QStringLiteral("ORIGEM")).asString();
                if (o == QLatin1String("A") || o == QLatin1String("T")) desvincula(t);
                else {
                    c.execute(QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {t});
                    c.execute(QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {t});
                }
            }
        });
        AbreTitulos();
    } else if (origem == QLatin1String("A") || origem == QLatin1String("T")) {
        transacao([&] { desvincula(chave); });
        AbreTitulos();
    } else {
        // The remaining origins are deleted through the title editor's own routine. The tax and
        // the company are kept outside the block, because the update after it still needs them
        // once the title is gone.
        QVariant tributo = 0, empresa;
        {
            TF_Titulo_Pagar lista(nullptr);
            lista.AbrePorChave(chave);
            if (!lista.Q_TituloPagar().isEmpty()) {
                // Read before ExcluiRegistro, while the row is still there; a title without a tax
                // passes 0 to the update.
                const Field& tr = lista.Q_TituloPagar().fieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"));
                tributo = tr.isNull() ? QVariant(0) : tr.value();
                empresa = lista.Q_TituloPagar().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
                lista.setV_origem(QStringLiteral("O"));
                lista.F_Titulo_Pagar_Detalhe()->ExcluiRegistro(lista.Q_TituloPagar());
            } else {
                ui::dialogs().information(QStringLiteral("Usuário não possui direitos para excluir este vencimento !"));
            }
        }
        // The COMMIT inside the block ends whatever transaction the session has open, so a caller
        // cannot roll this branch back afterwards. It runs before the reload, which then shows the
        // tax titles as updated.
        c.execute(QStringLiteral("BEGIN korva_fin.pkg_titulo_pagar.atualizaimpostotitulodatapgto(:1, :2, :3); COMMIT; END;"),
                  {k, tributo, empresa});
        AbreTitulos();
        m_e.habilitaDesabilitaCampos();
    }
    if (Q_Titulo_Pagar.active() && !Q_Titulo_Pagar.isEmpty())
        b_exclui_vencimento->setEnabled(m_e.v_credito_icms_ativo_permanente() == 0);
}
