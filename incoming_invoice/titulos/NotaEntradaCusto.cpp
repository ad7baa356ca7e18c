/*
 * Keeps the financial distribution of one invoice: the lines that split its total over
 * commitments, cost objects and accounts, and the balance still to be split. Two queries carry it,
 * one for the lines and one for the totals, both keyed by the header row's SEQUENCIAL_NOTA_ENTRADA
 * and closed and reopened to refresh. Adding, changing and deleting go through a line editor
 * created on demand, and its posts come back here to be validated. Each opening of the totals also
 * decides whether the invoice's instalments may be edited. The widgets are built apart from the
 * queries, so code that touches them first checks that they exist.
 */
#include "incoming_invoice/titulos/NotaEntradaCusto.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/titulos/AbaTitulosPagar.h"
#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Custo_Novo.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QHash>
#include <QIntValidator>
#include <QMenu>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

// Cents as the machine holds the value, halves to the even neighbour.
double centavos(double v) { return text::roundHalfEvenBinary(v, 2); }

// The outer joins keep a line that has no commitment or no cost object. The account description is
// a MIN subselect and not a join because an account number can occur in more than one row of
// CONTA_CONTABIL, and a join would then repeat the line and inflate the grid's sum. The account is
// selected twice: CONTA is the copy that is shown and checked, CODIGO_CONTA_CONTABIL the one that
// is written.
const char* const sqlDistribuicao =
    "SELECT /*PRG #1754*/ C.ID_NOTA_ENTRADA_CUSTO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO,"
    " C.CODIGO_CONTA_CONTABIL, C.VALOR, C.ORIGEM, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,"
    " (SELECT MIN(CC.DESCRICAO) FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = C.CODIGO_CONTA_CONTABIL)"
    " DESCRICAO_CONTA_CONTABIL, C.CODIGO_CONTA_CONTABIL CONTA"
    " FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C"
    " LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO"
    " LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
    " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY C.ID_NOTA_ENTRADA_CUSTO";

// Reads stored rows only, so header changes must be saved before it is opened. The outer join and
// the NVLs give an invoice without lines a row with 0 distributed. With a total of 1000.00 and
// lines of 300.00 and 200.00, VALOR_DISTRIBUIDO is 500.00 and A_DISTRIBUIR 500.00; lines above the
// total make A_DISTRIBUIR negative.
const char* const sqlTotal =
    "SELECT /*PRG #1754*/ NVL(N.VALOR_TOTAL, 0) VALOR_TOTAL, NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO,"
    " NVL(N.VALOR_TOTAL, 0) - NVL(SUM(C.VALOR), 0) A_DISTRIBUIR"
    " FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_MAT.NOTA_ENTRADA_CUSTO C"
    "   ON C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA GROUP BY N.VALOR_TOTAL";

} // namespace

void AbaCustoNota::Registra() { RegistraAbaUmaVez<AbaCustoNota>(); }

// Looks the group up by its editor, in the registry that the constructor enters and the destructor
// leaves.
AbaCustoNota* AbaCustoNota::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaCustoNota>::Do(e); }

// The SQL and the dataset events are set up even for an editor without a screen, so lines can be
// read and validated before any widget of the group exists. No query is opened here: both need the
// key of a header row, which the opening methods fetch when they run.
AbaCustoNota::AbaCustoNota(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    AbasPorEditor<AbaCustoNota>::Entra(e, this);
    Q_DistribuicaoCusto.sql().add(QString::fromLatin1(sqlDistribuicao));
    Q_DistribuicaoCusto.setCachedUpdates(true);
    // The dataset's rows come from joins, so the write statements are given by hand and touch
    // NOTA_ENTRADA_CUSTO alone; the description columns are never written.
    Upd_DistribuicaoCusto.insertSQL().add(QStringLiteral(
        "INSERT /*PRG #1754*/ INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM) VALUES (:ID_NOTA_ENTRADA_CUSTO,"
        " :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :CODIGO_CONTA_CONTABIL, :VALOR, :ORIGEM)"));
    // ORIGEM and SEQUENCIAL_NOTA_ENTRADA are left out on purpose of the SET list's reach: a
    // changed line keeps its origin and stays with its invoice. The row is found by the key's old
    // value.
    Upd_DistribuicaoCusto.modifySQL().add(QStringLiteral(
        "UPDATE /*PRG #1754*/ KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"
        " CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR"
        " WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"));
    Upd_DistribuicaoCusto.deleteSQL().add(QStringLiteral(
        "DELETE /*PRG #1754*/ FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"));
    Q_DistribuicaoCusto.setUpdateObject(&Upd_DistribuicaoCusto);
    Q_DistribuicaoCusto.afterOpen = [](Dataset& ds) {
        if (db::Field* f = ds.findField(QStringLiteral("VALOR")))
            f->displayFormat = QStringLiteral(",0.00");
    };
    // Fills in what the user does not type: the key from the sequence, the invoice, and ORIGEM
    // 'M'. The origin matters later, since lines with 'A' can be neither changed nor deleted from
    // this group.
    Q_DistribuicaoCusto.afterInsert = [this](Dataset& ds) {
        ds.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_CUSTO"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.SQ_NOTA_ENTRADA_CUSTO")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            .setValue(Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
        ds.fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("M"));
        // The totals are read again so that the proposed value is the balance of this moment. If
        // 500.00 of 1000.00 is already stored, the new line starts with 500.00.
        AbreTotal();
        ds.fieldByName(QStringLiteral("VALOR")).setAsFloat(Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat());
    };
    Q_DistribuicaoCusto.beforePost = [this](Dataset&) { Q_DistribuicaoCustoBeforePost(); };
    Q_DistribuicaoCusto.afterScroll = [this](Dataset&) { Q_DistribuicaoCustoAfterScroll(); };
    Q_Total_Custo.sql().add(QString::fromLatin1(sqlTotal));
    Q_Total_Custo.afterOpen = [this](Dataset& ds) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
            ds.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral(",0.00");
        // Tied to the opening itself, so that every refresh of the totals, whoever asks for it,
        // also brings the instalment buttons into line with the balance.
        Q_Total_CustoAfterOpen();
    };
    // These two search buttons already belong to the editor's form, so they are wired here and not
    // in Monta, and also for an editor without a screen.
    QObject* grupoCusto = e.component<platform::ui::GroupBox>("GrCusto");
    AoClicar(e.component<platform::ui::SpeedButton>("b_empenho"), grupoCusto, [this] { b_empenhoClick(); });
    AoClicar(e.component<platform::ui::SpeedButton>("b_objeto_custo"), grupoCusto, [this] { b_objeto_custoClick(); });
    // An editor nobody sees gets the group's buttons, grid and menu at its first show.
    if (!m_semTela)
        Monta();
}

// Builds the group's own widgets once, from the constructor or from the first FormShow of an
// editor created without a screen. b_AdicionaCusto doubles as the mark that this has happened: a
// second call returns at once, and the other methods test it, or Edit2, before they touch a
// widget.
void AbaCustoNota::Monta()
{
    if (b_AdicionaCusto)
        return;
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    ui::GroupBox* grupo = e.component<platform::ui::GroupBox>("GrCusto");
    auto* barra = new QHBoxLayout;
    b_AdicionaCusto = new ui::SpeedButton(grupo, QStringLiteral("b_AdicionaCusto"), QStringLiteral("Adiciona"));
    b_ModificaCusto = new ui::SpeedButton(grupo, QStringLiteral("b_ModificaCusto"), QStringLiteral("Modifica"));
    b_ExcluiCusto = new ui::SpeedButton(grupo, QStringLiteral("b_ExcluiCusto"), QStringLiteral("Exclui"));
    for (QWidget* w : std::initializer_list<QWidget*>{b_AdicionaCusto, b_ModificaCusto, b_ExcluiCusto})
        barra->addWidget(w);
    barra->addSpacing(20);
    const auto total = [&](const char* titulo, const char* nome, const char* campo) {
        barra->addWidget(new ui::Label(grupo, QString(), QString::fromUtf8(titulo)));
        auto* t = new ui::DBText(grupo, QString::fromLatin1(nome));
        t->setDataSource(&DS_Total_Custo);
        t->setDataField(QString::fromLatin1(campo));
        barra->addWidget(t);
        return t;
    };
    DBTextValorNota = total("Valor Nota", "DBTextValorNota", "VALOR_TOTAL");
    DBTextDistribuido = total("Distribuído", "DBTextDistribuido", "VALOR_DISTRIBUIDO");
    DBTextADistribuir = total("A Distribuir", "DBTextADistribuir", "A_DISTRIBUIR");
    barra->addStretch();
    // The group box must already have a box layout: the cast is unchecked, and addLayout is a
    // member of QBoxLayout, not of the QLayout that layout() returns.
    static_cast<QBoxLayout*>(grupo->layout())->addLayout(barra);
    auto* tabela = new QHBoxLayout;
    tabela->addWidget(new ui::Label(grupo, QStringLiteral("lbTabelaRateio"), QStringLiteral("Tabela Rateio")));
    Edit2 = new ui::Edit(grupo, QStringLiteral("Edit2"));
    Edit2->setFixedWidth(70);
    // Limits the entry to digits, at most nine of them, so the text converts cleanly to the number
    // that Edit2Exit and SpeedButton3Click bind.
    Edit2->setValidator(new QIntValidator(0, 999999999, Edit2));
    SpeedButton2 = new ui::SpeedButton(grupo, QStringLiteral("SpeedButton2"), QStringLiteral("..."));
    lbDescricaoTabelaRateio = new ui::Label(grupo, QStringLiteral("lbDescricaoTabelaRateio"));
    SpeedButton3 = new ui::SpeedButton(grupo, QStringLiteral("SpeedButton3"), QStringLiteral("Incluir"));
    SpeedButton3->setToolTip(QStringLiteral("Inclui a distribuição financeira com base na tabela de rateio"));
    tabela->addWidget(Edit2);
    tabela->addWidget(SpeedButton2);
    tabela->addWidget(lbDescricaoTabelaRateio, 1);
    tabela->addWidget(SpeedButton3);
    static_cast<QBoxLayout*>(grupo->layout())->addLayout(tabela);
    ui::connectSearchKey(Edit2, SpeedButton2);
    QObject::connect(Edit2, &QLineEdit::editingFinished, grupo, [this] { ui::firewall([&] { Edit2Exit(); }); });
    AoClicar(SpeedButton2, grupo, [this] { SpeedButton2Click(); });
    AoClicar(SpeedButton3, grupo, [this] { SpeedButton3Click(); });
    view_DistribuicaoCusto = new ui::Grid(grupo, QStringLiteral("view_DistribuicaoCusto"));
    view_DistribuicaoCusto->setDataSource(&DS_DistribuicaoCusto);
    view_DistribuicaoCusto->setReadOnly(true);
    // The field names are also the keys by which FormShow finds the columns it renames or hides,
    // so a change here must be repeated there. VALOR alone gets the money format and a summed
    // footer.
    struct Coluna {
        const char* campo;
        const char* titulo;
    };
    constexpr Coluna colunas[] = {{"CODIGO_EMPENHO", "Cód."},           {"DESCRICAO_EMPENHO", "Emprenho"},
                                  {"CODIGO_OBJETO_CUSTO", "Cód."},      {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo"},
                                  {"CONTA", "Cód."},                    {"DESCRICAO_CONTA_CONTABIL", "Conta Contábil"},
                                  {"VALOR", "Valor"}};
    for (const Coluna& c : colunas) {
        ui::GridColumn* col = view_DistribuicaoCusto->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        if (QLatin1String(c.campo) == QLatin1String("VALOR")) {
            col->displayFormat = QStringLiteral(",0.00");
            col->footer = {ui::GridSummary::Sum, QStringLiteral(",0.00")};
        }
    }
    view_DistribuicaoCusto->setFooterVisible(true);
    view_DistribuicaoCusto->columnsChanged();
    grupo->layout()->addWidget(view_DistribuicaoCusto);
    // A double click reaches the handler without passing through the button, which is why the
    // handler itself tests whether b_ModificaCusto is enabled.
    view_DistribuicaoCusto->onDblClick = [this] { ui::firewall([&] { b_ModificaCustoClick(); }); };

    const std::vector<ui::MenuItem*> itensCusto =
        MenuDaGrade(e, view_DistribuicaoCusto, "PopupDistribuicaoCusto",
                    {{"MenuItem2", "Adiciona", QKeySequence(Qt::Key_Insert), b_AdicionaCusto},
                     {"MenuItem4", "Modifica", QKeySequence(Qt::Key_Return), b_ModificaCusto},
                     {"MenuItem5", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_ExcluiCusto}});
    // The items are taken by position, so these indexes must follow the order of the list above.
    // They are kept apart because ativaDesativaTela switches each one together with its button.
    MenuItem2 = itensCusto[0];
    MenuItem4 = itensCusto[1];
    MenuItem5 = itensCusto[2];
    AoClicar(b_AdicionaCusto, grupo, [this] { b_AdicionaCustoClick(); });
    AoClicar(b_ModificaCusto, grupo, [this] { b_ModificaCustoClick(); });
    AoClicar(b_ExcluiCusto, grupo, [this] { b_ExcluiCustoClick(); });
}

// Creates the line editor at its first use and keeps it for the life of this object. The
// validation before a post also comes through here, so a post creates the editor even if no one
// has opened it. The const_cast is needed because the method is const while the editor takes a
// modifiable reference to its owner.
TF_Nota_Entrada_Detalhe_Custo_Novo& AbaCustoNota::Detalhe() const
{
    if (!m_detalhe)
        m_detalhe = std::make_unique<TF_Nota_Entrada_Detalhe_Custo_Novo>(nullptr, const_cast<AbaCustoNota&>(*this));
    return *m_detalhe;
}

AbaCustoNota::~AbaCustoNota() { AbasPorEditor<AbaCustoNota>::Sai(m_e); }

// Gives the header row or throws, so callers can use the result without a test. Code that may run
// with no invoice open, such as FormShow or the scroll event, asks m_e.Cabecalho() first and
// leaves quietly.
Dataset& AbaCustoNota::Cabecalho() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h)
        throw db::Error(QStringLiteral("Nenhuma nota de entrada aberta!"));
    return *h;
}

// Reloads the lines of the current invoice; the query is closed first so that it runs again with
// the new key. It throws when no invoice is open, through Cabecalho().
void AbaCustoNota::AbreDistribuicao()
{
    Q_DistribuicaoCusto.close();
    Q_DistribuicaoCusto.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setValue(Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    Q_DistribuicaoCusto.open();
    // Called by hand so that the balance and the delete button are brought up to date whether or
    // not the opening itself raised a scroll event, for instance when the invoice has no lines.
    Q_DistribuicaoCustoAfterScroll();
}

// Closing and reopening is the refresh. It is called after every action that may change the stored
// lines, because the totals are summed by the database and do not follow the grid by themselves.
void AbaCustoNota::AbreTotal()
{
    Q_Total_Custo.close();
    Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setValue(Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    Q_Total_Custo.open();
}

void AbaCustoNota::FormShow()
{
    // Without a header there is no key to load by, and without a screen there is nothing to show.
    // Past this point Monta guarantees the grid, which the column changes below use without a
    // test.
    if (!m_e.Cabecalho() || nota_entrada::SemTela(m_e, m_semTela))
        return;
    Monta();
    // Under the unified chart the commitment is the account: its column says so and the
    // account's own columns hide.
    const bool unificado = m_e.plano_contas_unificado() == 1;
    view_DistribuicaoCusto->column(QStringLiteral("DESCRICAO_EMPENHO"))->caption =
        unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
    for (const char* campo : {"CONTA", "DESCRICAO_CONTA_CONTABIL"})
        view_DistribuicaoCusto->column(QString::fromLatin1(campo))->visible = !unificado;
    view_DistribuicaoCusto->columnsChanged();
    AbreDistribuicao();
    AbreTotal();
}

// Entering "Fin&anceiro" shows the distribution as the header's save and the freight
// invoice's generation left it.
void AbaCustoNota::PageControl1Change()
{
    if (!m_e.Cabecalho() || m_e.component<platform::ui::PageControl>("PageControl1")->activePage() != m_e.component<platform::ui::TabSheet>("TabSheetCusto"))
        return;
    AbreDistribuicao();
    AbreTotal();
}

void AbaCustoNota::ativaDesativaTela(bool Ativa)
{
    if (!b_AdicionaCusto)
        return;
    // b_AdicionaCusto must be set before the scroll handler runs at the end, because that handler
    // reads its enabled state as the sign that the invoice is open to changes.
    b_AdicionaCusto->setEnabled(Ativa);
    // A locked invoice still opens its current line, read only (the line editor locks it).
    b_ModificaCusto->setEnabled(true);
    b_ExcluiCusto->setEnabled(Ativa);
    MenuItem2->setEnabled(Ativa);
    MenuItem4->setEnabled(true);
    MenuItem5->setEnabled(Ativa);
    // The lines above enable deletion for the whole invoice; this call then narrows it to the
    // current line. On an unlocked invoice standing on a line with ORIGEM 'A', Exclui is enabled
    // above and disabled again here.
    if (Ativa && Q_DistribuicaoCusto.active())
        Q_DistribuicaoCustoAfterScroll();
}

void AbaCustoNota::salvaCabecalho() { SalvaCabecalho(m_e, Cabecalho()); }

// Reads one right of the logged-on database user. The column name and the trailing SQL comment are
// pasted into the text, since an identifier cannot be bound, so callers must pass fixed literals.
// A null column comes back as 0, while an empty QVariant means that the user has no row in
// FUNCIONARIO; callers treat the two differently.
QVariant AbaCustoNota::direito(const char* coluna, const char* tela) const
{
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT NVL(%1, 0) FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER %2")
                                    .arg(QString::fromLatin1(coluna), QString::fromLatin1(tela)));
    st->execute();
    return st->next() ? st->value(0) : QVariant();
}

// True when at least one title of the invoice has approval status 'A' or 'V', leaving out titles
// with ORIGEM 'P'. The NVL keeps titles without an origin in the count: in SQL, NULL <> 'P' is not
// true, and they would drop out.
bool AbaCustoNota::temTituloAprovado() const
{
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
                                      " AND SITUACAO_APROVACAO IN ('A', 'V') AND NVL(ORIGEM, ' ') <> 'P'"),
                       {Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value()})
               .toInt()
           > 0;
}

void AbaCustoNota::b_AdicionaCustoClick()
{
    if (!b_AdicionaCusto || !b_AdicionaCusto->isEnabled())
        return;
    Dataset& h = Cabecalho();
    const QVariant inicioCusto = LeConfiguracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    const QVariant entrada = h.fieldByName(QStringLiteral("DATA_ENTRADA")).value();
    // A blank date on either side skips the check. With a start date of 1 March an invoice entered
    // on 20 February is refused, and one entered on 1 March passes, because only a strictly later
    // start refuses.
    if (!platform::db::isBlank(inicioCusto) && !platform::db::isBlank(entrada) && inicioCusto.toDateTime() > entrada.toDateTime()) {
        ui::dialogs().warning(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
        throw db::Abort();
    }
    // The totals query reads the stored invoice, so a total just typed in the header counts only
    // after this save. It also makes sure that the invoice row is stored before a line refers to
    // it.
    if (h.isEditing())
        salvaCabecalho();
    AbreTotal();
    // Both conditions are needed. An invoice with total 0 and no lines also has a balance of 0,
    // but nothing distributed, and it may still receive a line; one of 1000.00 with 1000.00
    // distributed is refused.
    if (Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat() == 0
        && Q_Total_Custo.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat() > 0) {
        ui::dialogs().warning(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
        throw db::Abort();
    }
    // The line editor works on this dataset, so it must be open before a record is started in it.
    if (!Q_DistribuicaoCusto.active())
        AbreDistribuicao();
    Detalhe().NovoRegistro(Q_DistribuicaoCusto);
    AbreTotal();
}

void AbaCustoNota::SpeedButton2Click()
{
    if (!Edit2)
        return;
    ui::focusControl(Edit2);
    if (!F_PesquisaGlobal)
        return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM KORVA_GER.TABELA_RATEIO"
        " WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY ID_TABELA_RATEIO"));
    // The search returns the first column of the select, the table's number, which is what Edit2
    // holds.
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant tabela = F_PesquisaGlobal->Open();
    if (!tabela.isValid() || db::isNull(tabela))
        return;
    Edit2->setText(tabela.toString());
    // QLineEdit does not emit editingFinished for a text set by code, so the description is looked
    // up by a direct call.
    Edit2Exit();
}

// Shows the description of the typed table. An empty field skips the query, and a number that
// matches no table leaves the label blank, with no message.
void AbaCustoNota::Edit2Exit()
{
    if (!Edit2)
        return;
    const QString numero = Edit2->text().trimmed();
    const QVariant descricao =
        numero.isEmpty() ? QVariant()
                         : db::mainConnection().scalar(
                               QStringLiteral("SELECT DESCRICAO FROM KORVA_GER.TABELA_RATEIO WHERE ID_TABELA_RATEIO = :1"),
                               {numero.toLongLong()});
    lbDescricaoTabelaRateio->setText(db::isNull(descricao) || !descricao.isValid() ? QString() : descricao.toString());
}

// Distributes the invoice by the chosen rateio table, after the same date check as for a line
// added by hand. Without a table number it ends without a message, but by then a header in edit
// has already been saved.
void AbaCustoNota::SpeedButton3Click()
{
    Dataset& h = Cabecalho();
    const QVariant inicioCusto = LeConfiguracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    const QVariant entrada = h.fieldByName(QStringLiteral("DATA_ENTRADA")).value();
    if (!platform::db::isBlank(inicioCusto) && !platform::db::isBlank(entrada) && inicioCusto.toDateTime() > entrada.toDateTime()) {
        ui::dialogs().warning(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
        throw db::Abort();
    }
    if (h.isEditing())
        salvaCabecalho();
    const QString numero = Edit2 ? Edit2->text().trimmed() : QString();
    if (numero.isEmpty())
        return;
    // The question below quotes the label, so the label is read again for the number now in the
    // field.
    Edit2Exit();
    if (ui::dialogs().confirm(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ")
                                  + lbDescricaoTabelaRateio->text() + u'?')
        != ui::ModalResult::Yes)
        return;
    // The block runs on the server and commits by itself. The commit ends the whole transaction of
    // this connection, so nothing pending there can be rolled back afterwards. The header was
    // saved above because the procedure receives only the invoice's key.
    db::mainConnection().execute(
        QStringLiteral("BEGIN korva_ger.pkg_tabela_rateio_item.incluir_nota_entrada_custo(:1, :2); COMMIT; END;"),
        {numero.toLongLong(), h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value()});
    // The procedure works behind the datasets' back, so the lines and the totals are both read
    // again.
    AbreDistribuicao();
    AbreTotal();
}

// Opens the current line for change after a chain of refusals: lines that come from the items
// first, then the user's rights. Each refusal shows its reason and throws db::Abort, so nothing
// after it runs.
void AbaCustoNota::b_ModificaCustoClick()
{
    db::Query& q = Q_DistribuicaoCusto;
    if (!q.active() || q.isEmpty())
        return;
    const QVariant nota = Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    // An item distribution of the same invoice and commitment owns this line, so the change has to
    // be made on the item. The test goes by commitment and thus holds whatever the line's ORIGEM
    // is.
    if (db::mainConnection()
            .scalar(QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = :1 AND CODIGO_EMPENHO = :2"),
                    {nota, q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value()})
            .toInt()
        > 0) {
        ui::dialogs().information(QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da"
                                                 " distribuição do item. Por favor, altere a distribuição pelo item !"));
        throw db::Abort();
    }
    if (q.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")) {
        ui::dialogs().information(QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da"
                                                 " distribuição do item.\rCaso deseje alterá-lo, verifique as configurações de"
                                                 " Conta Contábil e Objeto de Custo do Material!"));
        throw db::Abort();
    }
    if (!b_ModificaCusto || !b_ModificaCusto->isEnabled())
        return;
    nota_entrada::EncerraImportacaoAutomatica();
    // The user's right over the distribution (PERMITE_EXCLUIR_DISTRIB_FIN) allows a change
    // as it allows a deletion; approved or checked titles ask ALTERAR_DISTRIBUICAO as well.
    const QVariant alterar = direito("PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    if (db::isNull(alterar) || alterar.toInt() == 0) {
        ui::dialogs().information(QStringLiteral("Usuário não possui permissão para alterar a Distribuição Financeira !"));
        throw db::Abort();
    }
    // The configuration is read first, so the titles are not queried at all where payment approval
    // is off.
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1 && temTituloAprovado()) {
        const QVariant aprovados = direito("ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
        // Only an explicit 0 refuses here. A user without a FUNCIONARIO row gives a null, but the
        // check of the first right has already turned that user away.
        if (!db::isNull(aprovados) && aprovados.toInt() == 0) {
            ui::dialogs().information(QStringLiteral(
                "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
            throw db::Abort();
        }
    }
    Dataset& h = Cabecalho();
    // A header in edit is saved first, unless its SITUACAO is 'F'. An Abort is passed on and ends
    // the action. Another failure is shown as a warning, the unsaved header changes are dropped,
    // the header goes back into edit, and the line is opened all the same.
    try {
        if (h.isEditing() && h.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("F"))
            salvaCabecalho();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& erro) {
        QString texto = QString::fromUtf8(erro.what());
        if (const auto* e = dynamic_cast<const db::Error*>(&erro))
            texto = e->message();
        ui::dialogs().warning(texto, QStringLiteral("Atenção"));
        if (h.isEditing())
            h.cancel();
        h.edit();
    }
    Detalhe().setVchecaFormShow(false);
    Detalhe().AlteraRegistro(q);
    AbreTotal();
}

// Has no ORIGEM test of its own: automatic lines are kept out by the enabled state of
// b_ExcluiCusto, which the scroll handler sets for each current line. A change to that handler
// therefore changes what can be deleted.
void AbaCustoNota::b_ExcluiCustoClick()
{
    db::Query& q = Q_DistribuicaoCusto;
    if (!b_ExcluiCusto || !b_ExcluiCusto->isEnabled() || !q.active() || q.isEmpty())
        return;
    const QVariant excluir = direito("PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    if (db::isNull(excluir) || excluir.toInt() == 0) {
        ui::dialogs().information(QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira !"));
        throw db::Abort();
    }
    // Every approved or checked title of the invoice counts, not only the one the titles
    // grid happens to show.
    if (LeConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1 && temTituloAprovado()) {
        const QVariant aprovados = direito("ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
        if (!db::isNull(aprovados) && aprovados.toInt() == 0) {
            ui::dialogs().information(QStringLiteral(
                "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
            throw db::Abort();
        }
    }
    Detalhe().ExcluiRegistro(q);
    AbreTotal();
}

// Runs when the current line changes, and by direct call after a reload or when the invoice is
// unlocked. With no header, or with SITUACAO 'F', it leaves the buttons as ativaDesativaTela set
// them.
void AbaCustoNota::Q_DistribuicaoCustoAfterScroll()
{
    if (!m_e.Cabecalho() || Cabecalho().fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("F"))
        return;
    // The totals are refreshed only while the lines are being browsed. During an insert or an edit
    // they stay as they are, and a new line reads them itself in afterInsert.
    if (Q_DistribuicaoCusto.state() == db::DatasetState::Browse)
        AbreTotal();
    const bool automatica = Q_DistribuicaoCusto.active() && !Q_DistribuicaoCusto.isEmpty()
                            && Q_DistribuicaoCusto.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A");
    if (!b_AdicionaCusto)
        return;
    // Adiciona depends only on the invoice and not on the line, so its state tells whether the
    // invoice is unlocked. Deleting needs that and a line whose ORIGEM is not 'A'.
    const bool livre = m_e.Cabecalho() && b_AdicionaCusto->isEnabled();
    b_ExcluiCusto->setEnabled(livre && !automatica);
    MenuItem5->setEnabled(livre && !automatica);
}

// Holds the instalment buttons of the titles group back until the whole invoice is distributed. It
// does nothing when a date is blank, when the invoice entered before the cost system's start date,
// or when the editor has no titles group.
void AbaCustoNota::Q_Total_CustoAfterOpen()
{
    const QVariant inicioCusto = LeConfiguracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    const QVariant entrada = Cabecalho().fieldByName(QStringLiteral("DATA_ENTRADA")).value();
    if (platform::db::isBlank(inicioCusto) || platform::db::isBlank(entrada) || inicioCusto.toDateTime() > entrada.toDateTime())
        return;
    AbaTitulosPagar* titulos = AbaTitulosPagar::DoEditor(m_e);
    if (!titulos)
        return;
    // Compared in cents, so a remainder too small to be money does not block the titles: 0.004
    // rounds to 0.00 and counts as distributed, while 0.01 does not. A negative balance counts as
    // undistributed too.
    const bool tudo = centavos(Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat()) == 0;
    if (!tudo) {
        for (QWidget* b : std::initializer_list<QWidget*>{titulos->b_add_vencimento, titulos->b_modifica_vencimento,
                                                          titulos->b_exclui_vencimento})
            b->setEnabled(false);
        return;
    }
    // A balance of zero does not by itself enable the buttons. In these two cases they keep the
    // state that other code gave them; otherwise they are enabled unless
    // v_credito_icms_ativo_permanente is non-zero.
    if (Cabecalho().fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("F") || m_e.vObrigatorioTituloPagar() == 2)
        return;
    const bool credito = m_e.v_credito_icms_ativo_permanente() != 0;
    titulos->b_add_vencimento->setEnabled(!credito);
    titulos->b_exclui_vencimento->setEnabled(!credito);
    titulos->b_modifica_vencimento->setEnabled(!credito);
}

// Validates a line before it is posted, whichever path the post comes from. The checks run from
// the cost object through the commitment to the account, and the first failure ends the post with
// a message and db::Abort. Under the unified chart CODIGO_EMPENHO holds an account number, and
// further checks follow at the end.
void AbaCustoNota::Q_DistribuicaoCustoBeforePost()
{
    db::Query& q = Q_DistribuicaoCusto;
    TF_Nota_Entrada_Detalhe_Custo_Novo& dlg = Detalhe();
    const auto campo = [&](const char* c) -> db::Field& { return q.fieldByName(QString::fromLatin1(c)); };
    // Puts the focus on the field at fault when it can take it, and throws in every case. No code
    // after a call to it runs, so the callers need no return.
    const auto para = [](QWidget* w) {
        if (ui::canFocus(w))
            w->setFocus();
        throw db::Abort();
    };
    Dataset& h = Cabecalho();
    const QVariant empresa = h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    const QString empenho = campo("CODIGO_EMPENHO").asString().trimmed();
    const bool unificado = dlg.plano_contas_unificado() == 1;
    // The cost object open to the user for the commitment
    if (!empenho.isEmpty() && !platform::db::isBlank(campo("CODIGO_OBJETO_CUSTO").value())) {
        // In both charts the logged-on user must be linked to the cost object. The unified chart
        // also wants an active object and a last-level account within the company scope; the other
        // chart wants the object and the commitment paired for the company in EMPENHO_CONTA.
        QString sql = QStringLiteral(
            "SELECT COUNT(*) FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :objeto AND O.CODIGO_OBJETO_CUSTO IN"
            " (SELECT F.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO F JOIN KORVA_RH.FUNCIONARIO U"
            "  ON U.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO WHERE U.USERNAME = USER)");
        if (unificado)
            sql += QStringLiteral(" AND O.ATIVO = 1 AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :empenho AND ")
                   + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CC"))
                   + QStringLiteral(" AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0")
                   + nota_entrada::RestricaoContas(m_e.referenciada(), QStringLiteral("CC.CONTA")) + QStringLiteral(")");
        else
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                                  " AND EC.CODIGO_EMPENHO = :empenho AND EC.CODIGO_EMPRESA = :empresa)");
        auto st = db::mainConnection().prepare(sql);
        st->bind(QStringLiteral("OBJETO"), campo("CODIGO_OBJETO_CUSTO").value());
        st->bind(QStringLiteral("EMPENHO"), empenho);
        st->bind(QStringLiteral("EMPRESA"), empresa);
        nota_entrada::LigaRestricaoContas(*st, campo("SEQUENCIAL_NOTA_ENTRADA").value());
        st->execute();
        const bool permitido = st->next() && st->asInt64(0) > 0;
        // The statement is released before any message, so it does not stay open while the dialog
        // waits for the user.
        st.reset();
        if (!permitido) {
            // This branch always ends in a throw, so the next test is reached only under the
            // unified chart. There a possui_objeto_custo of 0 or 1 lets the line go on to the
            // account checks below.
            if (!unificado) {
                ui::dialogs().warning(QStringLiteral("Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"));
                para(dlg.CampoObjetoCusto());
            }
            // The header commitment's account, as the editor's own account check last read it.
            if (m_e.Q_ContaContabil().possui_objeto_custo > 1) {
                ui::dialogs().warning(QStringLiteral("Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!"));
                para(dlg.CampoObjetoCusto());
            }
        }
    }
    // An expense or non-operating commitment
    if (!empenho.isEmpty()
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.GRUPO_EMPENHO G"
                                          " ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
                                          " WHERE E.CODIGO_EMPENHO = :1 AND G.TIPO IN ('D', 'I')"),
                           {empenho})
                   .toInt()
               == 0) {
        ui::dialogs().error(
            QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"));
        throw db::Abort();
    }
    // The account of the company scope, at the last level
    const QString numeroConta = campo("CONTA").asString().trimmed();
    if (!numeroConta.isEmpty()) {
        auto st = db::mainConnection().prepare(QStringLiteral("SELECT KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA)"
                                                   " FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :conta AND ")
                                    + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CC")));
        st->bind(QStringLiteral("CONTA"), numeroConta);
        st->bind(QStringLiteral("EMPRESA"), empresa);
        st->execute();
        // One query tells two errors apart: no row means that the account does not exist in the
        // company's scope, and a row with a non-zero result means that it has accounts below it
        // and cannot take values.
        const bool existe = st->next();
        const bool filhos = existe && st->asInt64(0) != 0;
        st.reset();
        if (!existe) {
            ui::dialogs().error(QStringLiteral("Conta Contábil inválida !"));
            para(dlg.CampoConta());
        }
        if (filhos) {
            ui::dialogs().error(QStringLiteral("Conta Contábil não é do último nível !"));
            para(dlg.CampoConta());
        }
        // CONTA is only an alias in the select. The insert and update statements write
        // CODIGO_CONTA_CONTABIL, so without this copy the checked account would not be stored.
        campo("CODIGO_CONTA_CONTABIL").setValue(numeroConta);
    }
    // The unified chart: the account decides the cost object
    if (!unificado)
        return;
    // Must come before the reads of ObjetosDaConta and CentroDeCusto, so that the two answers
    // concern this line's account and not one examined earlier.
    dlg.verifica_conta_contabil(empenho);
    const QVariant objeto = campo("CODIGO_OBJETO_CUSTO").value();
    if (dlg.ObjetosDaConta() >= 1 && !nota_entrada::ObjetoCustoPermitido(empenho, objeto, empresa.toDouble())) {
        ui::dialogs().error(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
        throw db::Abort();
    }
    // The opposite case to the check above: when CentroDeCusto is 0 the account takes no cost
    // object, so one that is filled in is refused, while an empty one passes.
    if (dlg.CentroDeCusto() == 0 && !platform::db::isBlank(objeto)) {
        ui::dialogs().error(QStringLiteral("Objeto de Custo não Permitido! A Conta Contábil ") + empenho
                            + QStringLiteral(" não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !"));
        throw db::Abort();
    }
    if (!empenho.isEmpty()
        && (!nota_entrada::EmpenhoValidoParaEmpresa(empenho, empresa.toDouble())
            || !nota_entrada::ContaAberta(m_e.referenciada(), empenho, campo("SEQUENCIAL_NOTA_ENTRADA").value()))) {
        ui::dialogs().error(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo"
                                           " Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
        throw db::Abort();
    }
}

// ------------------------------------------------------------ header commitment and cost object

void AbaCustoNota::b_empenhoClick()
{
    if (ui::canFocus(m_e.component<platform::ui::DBEdit>("DBEdit23")))
        m_e.component<platform::ui::DBEdit>("DBEdit23")->setFocus();
    if (!F_PesquisaGlobal)
        return;
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO P"
                                 " WHERE P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1");
    // Under the unified chart the search offers only commitments that are also last-level accounts
    // in the company's scope, the same conditions that the line validation applies.
    if (m_e.plano_contas_unificado() == 1)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = P.CODIGO_EMPENHO AND ")
               + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CC"))
               + QStringLiteral(" AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0")
               + nota_entrada::RestricaoContas(m_e.referenciada(), QStringLiteral("CC.CONTA")) + QStringLiteral(")");
    db::Query& q = F_PesquisaGlobal->Query();
    q.close();
    q.sql().clear();
    q.sql().add(sql);
    // The empresa parameter exists only when the condition above was added to the text, so it is
    // set under the same test.
    if (m_e.plano_contas_unificado() == 1)
        q.paramByName(QStringLiteral("empresa")).setValue(Cabecalho().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    // The parameters are worked out from the finished SQL text, so this step has to stay after the
    // last addition to it.
    for (const auto& [nome, valor] :
         nota_entrada::ParametrosRestricao(sql, Cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value()))
        q.paramByName(nome).setValue(valor);
    // The code is the second column here, after the description, unlike the rateio search, which
    // returns its first column.
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant v = F_PesquisaGlobal->Open();
    if (db::isNull(v))
        return;
    Dataset& h = Cabecalho();
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(v);
    // The value was set by code and not typed, so the field's exit handling is run by hand, as if
    // the user had just left it.
    m_e.DBEdit23Exit();
}

// Searches for the header's cost object. All active objects are offered, unless the unified chart
// is in use and the header's account has a possui_objeto_custo above 1; then only the objects
// linked to that account in the company's scope appear.
void AbaCustoNota::b_objeto_custoClick()
{
    if (ui::canFocus(m_e.component<platform::ui::DBEdit>("DBEdit24")))
        m_e.component<platform::ui::DBEdit>("DBEdit24")->setFocus();
    if (!F_PesquisaGlobal)
        return;
    Dataset& h = Cabecalho();
    const QVariant empenho = h.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    const QVariant empresa = h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\""
                                 " FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1");
    bool porConta = false;
    if (m_e.plano_contas_unificado() == 1) {
        m_e.verifica_conta_contabil(empenho);
        porConta = nota_entrada::LeContaContabil(empenho, empresa.toDouble()).possui_objeto_custo > 1;
        if (porConta)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA = :empenho"
                                  " AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND ")
                   + TF_Nota_Entrada_Detalhe_Custo_Novo::EscopoEmpresa(QStringLiteral("CO")) + QStringLiteral(")");
    }
    db::Query& q = F_PesquisaGlobal->Query();
    q.close();
    q.sql().clear();
    q.sql().add(sql);
    // porConta records whether the account condition went into the SQL, and so whether these two
    // parameters exist to be set.
    if (porConta) {
        q.paramByName(QStringLiteral("empenho")).setValue(empenho.toString().trimmed());
        q.paramByName(QStringLiteral("empresa")).setValue(empresa);
    }
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant v = F_PesquisaGlobal->Open();
    if (db::isNull(v))
        return;
    // The header goes into edit only once something has been chosen, so a cancelled search leaves
    // it untouched.
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(v);
    m_e.DBEdit24Exit();
}
