/*
 * Runs a modal dialog over the current row of a query the caller owns; OK posts the row and Cancel
 * puts it back. Executa calls FormShow, which takes a snapshot of the row, picks the visible
 * fields by billing method and opens the row for editing. A search button stores the value picked
 * and then calls the exit handler of its field, so typing and searching end in the same name
 * lookup. The handlers share the state of the query, and the state FormShow found decides how
 * Cancel undoes the changes. The confirmed property also goes to the print module.
 */
#include "printing/U_Nota_Entrada_Impressao.h"

#include "printing/ImpressaoNotaEntrada.h"

#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <array>

namespace db = platform::db;
namespace ui = platform::ui;

namespace {

// The columns of the invoice row the dialog may change; Cancel puts them back.
constexpr std::array kColunasOpcoes = {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CGC_CLIENTE",
                                       "SEQUENCIAL_TRANSPORTADORA", "ID_PROPRIEDADE_RURAL"};

const QColor kAzulMarinho(0, 0, 128);

// Works on copies of the label's font and palette and sets them back, so that other attributes
// stay as they were; WindowText is the role a QLabel draws its text with.
void realca(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kAzulMarinho);
    l->setPalette(p);
}

} // namespace

// Holds the widgets and what the handlers share between FormShow and the closing of the dialog.
// The query is held by reference, so it must outlive the dialog.
struct TF_Nota_Entrada_Impressao::Private {
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;
    ui::DBText* DBText1 = nullptr;
    ui::Edit* Edit_Propriedade = nullptr;
    ui::SpeedButton* b_Cliente = nullptr;
    ui::SpeedButton* b_transportadora = nullptr;
    ui::SpeedButton* b_propriedade = nullptr;
    ui::Label* Lb_Transportadora = nullptr;
    ui::Label* Lb_Propriedade = nullptr;
    explicit Private(db::Query& q) : nota(q), DS_Nota_Entrada(&q) {}
    db::Query& nota;
    db::DataSource DS_Nota_Entrada;
    // Read again at each FormShow. A value other than METODO_A or METODO_C, the empty one
    // included, offers the client and carrier fields without the property.
    QString calculoFaturamento;
    bool editouAqui = false;                 // the dialog put the row into Edit
    std::vector<QVariant> valoresAntes;      // kColunasOpcoes as they were shown
    // Stays 0 until B_OKClick reads a property code from the edit field; FormShow and Cancel set
    // it back to 0.
    double PropriedadeRural = 0;
    // Set by FormShow under METODO_A; until then it is the null QChar, neither 'G' nor 'I'.
    QChar TipoCliente;
};

TF_Nota_Entrada_Impressao::TF_Nota_Entrada_Impressao(db::Query& nota, QWidget* owner)
    : TFilter(owner, QStringLiteral("F_Nota_Entrada_Impressao")), d(std::make_unique<Private>(nota))
{
    setCaption(QStringLiteral("Impressão"));
    auto* grade = new QGridLayout;
    // The cast is not checked at run time: the layout TFilter gives Cliente() must be a
    // QBoxLayout.
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(grade);

    d->Label2 = new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Cliente"));
    d->DBEdit1 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit1"));
    // Client code and carrier code are bound to the row through the data source. The property is a
    // plain edit, so FormShow has to load it and the handlers have to write it back.
    d->DBEdit1->setDataSource(&d->DS_Nota_Entrada);
    d->DBEdit1->setDataField(QStringLiteral("CODIGO_CLIENTE"));
    d->b_Cliente = new ui::SpeedButton(Cliente(), QStringLiteral("b_Cliente"), QStringLiteral("..."));
    d->DBText1 = new ui::DBText(Cliente(), QStringLiteral("DBText1"));
    d->DBText1->setDataSource(&d->DS_Nota_Entrada);
    d->DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL_CLIENTE"));
    realca(d->DBText1);

    d->Label3 = new ui::Label(Cliente(), QStringLiteral("Label3"), QStringLiteral("Transportadora"));
    d->DBEdit2 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit2"));
    d->DBEdit2->setDataSource(&d->DS_Nota_Entrada);
    d->DBEdit2->setDataField(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    d->b_transportadora = new ui::SpeedButton(Cliente(), QStringLiteral("b_transportadora"), QStringLiteral("..."));
    d->Lb_Transportadora = new ui::Label(Cliente(), QStringLiteral("Lb_Transportadora"), QStringLiteral("-"));
    realca(d->Lb_Transportadora);

    d->Label1 = new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Propriedade"));
    d->Edit_Propriedade = new ui::Edit(Cliente(), QStringLiteral("Edit_Propriedade"));
    d->b_propriedade = new ui::SpeedButton(Cliente(), QStringLiteral("b_propriedade"), QStringLiteral("..."));
    d->Lb_Propriedade = new ui::Label(Cliente(), QStringLiteral("Lb_Propriedade"), QStringLiteral("-"));
    realca(d->Lb_Propriedade);

    int linha = 0;
    // Each tuple is one grid row: caption, field, search button, name. The first one spells out
    // its type so that the braces of the others can be deduced.
    for (auto [rotulo, edit, botao, nome] : {std::tuple<QWidget*, QWidget*, QWidget*, QWidget*>{d->Label2, d->DBEdit1, d->b_Cliente, d->DBText1},
                                             {d->Label3, d->DBEdit2, d->b_transportadora, d->Lb_Transportadora},
                                             {d->Label1, d->Edit_Propriedade, d->b_propriedade, d->Lb_Propriedade}}) {
        grade->addWidget(rotulo, linha, 0);
        grade->addWidget(edit, linha, 1);
        grade->addWidget(botao, linha, 2);
        grade->addWidget(nome, linha, 3);
        ++linha;
    }
    grade->setColumnStretch(3, 1);

    // Takes a pointer to the member handler and runs it inside ui::firewall, because an exception
    // such as the db::Error of Edit_PropriedadeExit must not escape into Qt's signal dispatch.
    auto clique = [this](ui::SpeedButton* b, void (TF_Nota_Entrada_Impressao::*h)()) {
        connect(b, &QToolButton::clicked, this, [this, h] { ui::firewall([&] { (this->*h)(); }); });
    };
    clique(d->b_Cliente, &TF_Nota_Entrada_Impressao::b_ClienteClick);
    clique(d->b_transportadora, &TF_Nota_Entrada_Impressao::b_transportadoraClick);
    clique(d->b_propriedade, &TF_Nota_Entrada_Impressao::b_propriedadeClick);
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->DBEdit1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { DBEdit1KeyDown(key); };
    d->DBEdit2->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { DBEdit2KeyDown(key); };
    // editingFinished fires on Enter and on loss of focus, but not when setText changes the field;
    // code that fills the field calls Edit_PropriedadeExit itself.
    connect(d->Edit_Propriedade, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { Edit_PropriedadeExit(); }); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), d->Edit_Propriedade);
    // With WidgetShortcut, F3 acts while Edit_Propriedade itself has the focus, so it does not
    // compete with the F3 handling of the two DBEdits.
    f3->setContext(Qt::WidgetShortcut);
    connect(f3, &QShortcut::activated, this, [this] {
        int key = Qt::Key_F3;
        ui::firewall([&] { Edit_PropriedadeKeyDown(key); });
    });
    resize(560, 150);
}

// Defaulted here and not in the header, since unique_ptr needs the complete Private to delete it.
TF_Nota_Entrada_Impressao::~TF_Nota_Entrada_Impressao() = default;

double TF_Nota_Entrada_Impressao::PropriedadeRural() const { return d->PropriedadeRural; }
QChar TF_Nota_Entrada_Impressao::TipoCliente() const { return d->TipoCliente; }

ui::ModalResult TF_Nota_Entrada_Impressao::Executa()
{
    // Must run before the dialog shows: Cancel depends on the snapshot and on editouAqui, both set
    // there.
    FormShow();
    return showModal();
}

// Prepares the dialog from the current row. The order matters: the snapshot is taken first, the
// state of the query is read after the lookups, and the row goes into Edit after that.
void TF_Nota_Entrada_Impressao::FormShow()
{
    db::Query& q = d->nota;
    d->calculoFaturamento = LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString().trimmed();
    // Cleared first, so that a second showing does not append to the old snapshot; B_CancelaClick
    // pairs values with kColunasOpcoes by index.
    d->valoresAntes.clear();
    for (const char* c : kColunasOpcoes)
        d->valoresAntes.push_back(q.fieldByName(QLatin1String(c)).value());
    // Fills the carrier's name, which is not a bound column. It only reads the row, so the query's
    // state is still intact for the test further down. The client's name needs no lookup, as
    // DBText1 shows it from the row.
    DBEdit2Exit();
    const bool metodoA = d->calculoFaturamento == QLatin1String("METODO_A");
    const bool metodoC = d->calculoFaturamento == QLatin1String("METODO_C");
    for (QWidget* w : std::initializer_list<QWidget*>{d->Label1, d->Edit_Propriedade, d->b_propriedade, d->Lb_Propriedade})
        w->setVisible(metodoA || metodoC);
    for (QWidget* w : std::initializer_list<QWidget*>{d->Label2, d->DBEdit1, d->b_Cliente, d->DBText1})
        w->setVisible(!metodoC);
    const db::Field& propriedade = q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    if (metodoA) {
        d->Edit_Propriedade->clear();
        d->Lb_Propriedade->setText(QStringLiteral("-"));
        d->Edit_Propriedade->setText(propriedade.isNull() ? QString() : platform::text::FloatToStr(propriedade.asFloat()));
        // setText does not fire editingFinished, so the name lookup is called by hand. Under
        // METODO_A the handler returns before it touches the query, which keeps the state test
        // below valid.
        Edit_PropriedadeExit();
        // A client code of 0 counts as no client, the same as null; b_propriedadeClick applies the
        // same test. Code 152 gives 'I', 0 or null gives 'G'.
        const db::Field& cliente = q.fieldByName(QStringLiteral("CODIGO_CLIENTE"));
        d->TipoCliente = cliente.isNull() || cliente.asFloat() == 0 ? u'G' : u'I';
    } else if (metodoC) {
        // Edit_PropriedadeExit is not called here: under this method it would put the row into
        // Edit before editouAqui is worked out.
        d->Edit_Propriedade->setText(propriedade.isNull() ? QString() : platform::text::FloatToStr(propriedade.asFloat()));
    } else {
        d->Edit_Propriedade->clear();
    }
    // Has to be read before q.edit() below, after which the state no longer tells who began the
    // edit. Browse here means the dialog did; Edit or Insert means the caller had changes pending.
    d->editouAqui = q.state() == db::DatasetState::Browse;
    q.edit();
    d->PropriedadeRural = 0;
}

// Searches for a client and, when one is picked, stores its code in the row and has DBEdit1Exit
// bring the name. A search closed without a choice leaves the row as it was.
void TF_Nota_Entrada_Impressao::b_ClienteClick()
{
    d->DBEdit1->setFocus();
    const QVariant v = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", cgc \"CGC\", nome_fantazia \"Fantasia\""
                       " FROM korva_fin.cliente"),
        2, 1, 1, pgStyle::pgWordSearch);
    if (v.isNull() || !v.isValid())
        return;
    d->nota.edit();
    d->nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(v);
    DBEdit1Exit();
}

// Looks up the name by the code held in the row, not by the text of the control, so the code must
// have reached the field by then. The name is written to the row as well, where DBText1 and the
// printed form can read it.
void TF_Nota_Entrada_Impressao::DBEdit1Exit()
{
    db::Query& q = d->nota;
    const QVariant nome = BuscaValor(QStringLiteral("korva_fin.cliente"), QStringLiteral("Razao_Social"),
                                     QStringLiteral("codigo_cliente"), QString(), q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value());
    // A field can be set only in an editing state; the test leaves an Edit or Insert already under
    // way alone.
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).setValue(nome);
}

void TF_Nota_Entrada_Impressao::DBEdit1KeyDown(int& key)
{
    // F3 goes through click(), so it takes the same guarded path as the mouse.
    if (key == Qt::Key_F3 && d->b_Cliente->isEnabled())
        d->b_Cliente->click();
}

void TF_Nota_Entrada_Impressao::b_transportadoraClick()
{
    d->DBEdit2->setFocus();
    const QVariant v = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT razao_social \"Razão Social\", sequencial_transportadora \"Código\" FROM korva_ven.transportadora"),
        2, 1, 1, pgStyle::pgWordSearch);
    if (v.isNull() || !v.isValid())
        return;
    // Opens the row for editing before the code is stored, then DBEdit2Exit reads that code back
    // from the row to find the name.
    d->nota.edit();
    d->nota.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(v);
    DBEdit2Exit();
}

// Shows the carrier's name for the code in the row. Unlike the client's name it goes to a label
// alone and leaves the row unchanged, which is why FormShow can call it before it tests the
// query's state.
void TF_Nota_Entrada_Impressao::DBEdit2Exit()
{
    const QVariant nome = BuscaValor(QStringLiteral("korva_ven.transportadora"), QStringLiteral("Razao_Social"),
                                     QStringLiteral("sequencial_transportadora"), QString(),
                                     d->nota.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).value());
    d->Lb_Transportadora->setText(nome.toString());
}

void TF_Nota_Entrada_Impressao::DBEdit2KeyDown(int& key)
{
    if (key == Qt::Key_F3)
        d->b_transportadora->click();
}

// Searches the table that fits the billing method: the cooperative's properties for METODO_A,
// those of korva_pec for the rest. The value picked goes to the edit field as text and then
// through Edit_PropriedadeExit, like a typed one.
void TF_Nota_Entrada_Impressao::b_propriedadeClick()
{
    d->Edit_Propriedade->setFocus();
    QString sql;
    if (d->calculoFaturamento == QLatin1String("METODO_A")) {
        sql = QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural \"Código\" FROM korva_coop.propriedade_rural p");
        // With a client on the row the list is narrowed to the properties of the client's entity,
        // joined by id_entidade; code 152 adds "WHERE c.codigo_cliente = 152". Null or 0 lists the
        // properties of all entities. The cast to an integer matters, as arg() on a double would
        // write 1234567 as 1.23457e+06.
        const db::Field& cliente = d->nota.fieldByName(QStringLiteral("CODIGO_CLIENTE"));
        // The client's code is a number the row holds: written into the text as one.
        if (!cliente.isNull() && cliente.asFloat() != 0)
            sql += QStringLiteral(" JOIN korva_fin.cliente c ON c.id_entidade = p.id_entidade WHERE c.codigo_cliente = %1")
                       .arg(qlonglong(cliente.asFloat()));
    } else {
        sql = QStringLiteral("SELECT DESCRICAO \"Descrição\", id_propriedade_rural \"Código\" FROM korva_pec.propriedade_rural");
    }
    const QVariant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgStyle::pgWordSearch);
    if (v.isNull() || !v.isValid())
        return;
    d->Edit_Propriedade->setText(platform::text::FloatToStr(v.toDouble()));
    Edit_PropriedadeExit();
}

// Checks the typed code, shows the property's name and, except under METODO_A, stores the code in
// the row. "12" passes, while "12a" or "1.5" raises the error and puts the focus back.
void TF_Nota_Entrada_Impressao::Edit_PropriedadeExit()
{
    const QString texto = d->Edit_Propriedade->text().trimmed();
    bool ok = true;
    const qlonglong id = texto.toLongLong(&ok);
    // toLongLong also fails on an empty text, so emptiness is tested apart: an empty field is
    // allowed and means no property.
    if (!texto.isEmpty() && !ok) {
        d->Edit_Propriedade->setFocus();
        throw db::Error(QStringLiteral("O código da propriedade \"%1\" não é um número.").arg(texto));
    }
    // METODO_A stops after the label; its code reaches the row in B_OKClick, which reads the edit
    // field again.
    if (d->calculoFaturamento == QLatin1String("METODO_A")) {
        d->Lb_Propriedade->setText(texto.isEmpty() ? QStringLiteral("-")
                                                : BuscaValor(QStringLiteral("korva_coop.propriedade_rural"), QStringLiteral("endereco"),
                                                             QStringLiteral("id_propriedade_rural"), QString(), id)
                                                      .toString());
        return;
    }
    d->Lb_Propriedade->setText(texto.isEmpty() ? QStringLiteral("-")
                                            : BuscaValor(QStringLiteral("korva_pec.propriedade_rural"), QStringLiteral("descricao"),
                                                         QStringLiteral("id_propriedade_rural"), QString(), id)
                                                  .toString());
    db::Query& q = d->nota;
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    // An empty field means no property.
    q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(texto.isEmpty() ? QVariant() : QVariant(double(id)));
}

void TF_Nota_Entrada_Impressao::Edit_PropriedadeKeyDown(int& key)
{
    if (key == Qt::Key_F3 && d->b_propriedade->isEnabled())
        d->b_propriedade->click();
}

// Checks, completes and saves the row, then closes. Any exception on the way skips setModalResult,
// so the dialog stays open with the fields as typed.
void TF_Nota_Entrada_Impressao::B_OKClick()
{
    ui::runPendingExit(*this, true);
    // If the focus is still in the property field, no loss of focus has fired editingFinished, so
    // its check and lookup are run here.
    if (focusWidget() == d->Edit_Propriedade)
        Edit_PropriedadeExit();
    db::Query& q = d->nota;
    // The client fields are hidden under METODO_C, so the user has not seen the code on the row;
    // it is checked against the client table before anything is saved.
    if (d->calculoFaturamento == QLatin1String("METODO_C")) {
        const QVariant existe = BuscaValor(QStringLiteral("korva_fin.cliente"), QStringLiteral("codigo_cliente"),
                                           QStringLiteral("codigo_cliente"), QString(),
                                           q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value());
        if (existe.isNull() || !existe.isValid()) {
            ui::dialogs().error(QStringLiteral("Cliente não cadastrado !"));
            db::abort();
        }
    }
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    // A blank CGC is filled from the supplier's. The lookup both searches and returns the cgc
    // column, so the number is taken over if a client is registered with it.
    if (q.fieldByName(QStringLiteral("CGC_CLIENTE")).asString().trimmed().isEmpty())
        q.fieldByName(QStringLiteral("CGC_CLIENTE"))
            .setValue(BuscaValor(QStringLiteral("korva_fin.cliente"), QStringLiteral("cgc"), QStringLiteral("cgc"), QString(),
                                 q.fieldByName(QStringLiteral("CGC_FORNECEDOR")).asString()));
    const QString texto = d->Edit_Propriedade->text().trimmed();
    bool ok = true;
    const qlonglong id = texto.toLongLong(&ok);
    if (!texto.isEmpty() && !ok) {
        d->Edit_Propriedade->setFocus();
        throw db::Error(QStringLiteral("O código da propriedade \"%1\" não é um número.").arg(texto));
    }
    // Writes the code for all methods, including METODO_A, whose exit handler leaves the row
    // alone. An empty field stores null and not 0.
    if (!texto.isEmpty()) {
        d->PropriedadeRural = double(id);
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(double(id));
    } else {
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(QVariant());
    }
    if (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert) {
        // Post, applied updates and commit form one unit. If one of them fails, cancelUpdates
        // drops the cached change before the error goes on to the caller.
        db::TransactionIfNone tx(q.resolveDatabase());
        try {
            q.post();
            q.applyUpdates();
            tx.commit();
        } catch (...) {
            q.cancelUpdates();
            throw;
        }
        // Called after the commit: it clears the cached change, which must remain available until
        // the database has accepted it.
        q.commitUpdates();
    }
    impressao::DefinePropriedadeRuralImpressao(d->PropriedadeRural);
    setModalResult(ui::ModalResult::Ok);
}

// Undoes the dialog's changes in one of two ways, depending on who began the edit, and tells the
// print module that there is no property.
void TF_Nota_Entrada_Impressao::B_CancelaClick()
{
    d->PropriedadeRural = 0;
    impressao::DefinePropriedadeRuralImpressao(0);
    db::Query& q = d->nota;
    if (d->editouAqui) {
        // The dialog began this edit, so the whole of it can be dropped.
        q.cancel();
    } else if (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert) {
        // The caller was already editing, and cancel() would throw away its changes too. So just
        // the listed columns get their snapshot back and the row stays in its editing state. The
        // second bound covers a snapshot that was not taken.
        for (size_t i = 0; i < kColunasOpcoes.size() && i < d->valoresAntes.size(); ++i)
            q.fieldByName(QLatin1String(kColunasOpcoes[i])).setValue(d->valoresAntes[i]);
    }
    setModalResult(ui::ModalResult::Cancel);
}
