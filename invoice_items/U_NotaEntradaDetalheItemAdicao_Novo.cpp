/*
 * Edits one addition of an import declaration through controls bound to the item editor's addition
 * dataset. The supplier code is the only lookup key: leaving its field, or picking a supplier in
 * the search, ends in DBEdtCodFabricanteExit, which fills the manufacturer's name and entity from
 * the database. The form holds only a reference to the ImportacaoItem, whose dataset carries all
 * the edited state, so that object has to outlive the form.
 */
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include "invoice_items/ImportacaoItem.h"

#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"

#include <QGridLayout>

using namespace platform;

// Active suppliers, as the exporter's search lists them.
extern const char* const SqlFornecedoresAtivos;

struct TF_NotaEntradaDetalheItemAdicao_Novo::Private {
    explicit Private(ImportacaoItem& importacao) : importacao(importacao) {}
    ImportacaoItem& importacao;
    ui::DBEdit* DBEdit1 = nullptr;
    ui::DBEdit* DBEdtCodFabricante = nullptr;
    ui::SpeedButton* B_CodFabricante = nullptr;
    ui::DBText* DBTextFabricante = nullptr;
    ui::DBEdit* DBEdit3 = nullptr;
};

TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* owner, ImportacaoItem& importacao)
    : TF_DetailGrid5(owner, QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo")), d(std::make_unique<Private>(importacao))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Adição"));
    resize(520, 180);
    db::DataSource* ds = importacao.DS_Adicao();
    auto* g = new QGridLayout;
    // The cast needs the client panel's layout to be a box layout; another kind would make
    // addLayout undefined.
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(g);
    const auto edit = [&](const char* nome, const char* campo) {
        auto* e = new DBEdit(Cliente(), QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Número Adição")), 0, 0);
    d->DBEdit1 = edit("DBEdit1", "NUMERO_ADICAO");
    d->DBEdit1->setMaxLength(3);
    g->addWidget(d->DBEdit1, 0, 1);
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Fabricante")), 1, 0);
    d->DBEdtCodFabricante = edit("DBEdtCodFabricante", "CODIGO_FORNECEDOR");
    d->B_CodFabricante = new SpeedButton(Cliente(), QStringLiteral("B_CodFabricante"), QStringLiteral("..."));
    d->DBTextFabricante = new DBText(Cliente(), QStringLiteral("DBTextFabricante"));
    d->DBTextFabricante->setDataSource(ds);
    d->DBTextFabricante->setDataField(QStringLiteral("RAZAO_SOCIAL_FABRICANTE"));
    g->addWidget(d->DBEdtCodFabricante, 1, 1);
    g->addWidget(d->B_CodFabricante, 1, 2);
    g->addWidget(d->DBTextFabricante, 1, 3);
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Desconto")), 2, 0);
    d->DBEdit3 = edit("DBEdit3", "DESCONTO");
    g->addWidget(d->DBEdit3, 2, 1);
    d->DBEdtCodFabricante->setSearchButton(d->B_CodFabricante);
    // Only the code is typed; the name beside it is display text that this handler refreshes.
    d->DBEdtCodFabricante->OnExit = [this] { DBEdtCodFabricanteExit(); };
    // The click runs inside ui::firewall because an exception must not escape from a Qt slot.
    QObject::connect(d->B_CodFabricante, &QAbstractButton::clicked, this,
                     [this] { ui::firewall([&] { B_CodFabricanteClick(); }); });
    setFirstTabField(d->DBEdit1);
    finishCreate();
}

// Runs in the destructor body, while d and its widget pointers still exist.
TF_NotaEntradaDetalheItemAdicao_Novo::~TF_NotaEntradaDetalheItemAdicao_Novo() { runDestroy(); }

// Outside edit or insert it returns at once, since the fields could not be written. The typed code
// itself is kept even when no active supplier has it.
void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit()
{
    db::Query& q = d->importacao.Q_Adicao();
    if (!q.isEditing())
        return;
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT RAZAO_SOCIAL, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A' AND CODIGO_FORNECEDOR = :1"));
    st->bind(0, codigo);
    st->execute();
    // The empty-code test comes first, so a blank field counts as not found whatever the statement
    // returned.
    const bool achou = !codigo.isEmpty() && st->next();
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FABRICANTE")).setValue(achou ? st->value(0) : QVariant());
    // The entity id, not the typed supplier code, is what identifies the manufacturer in the
    // addition.
    q.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).setValue(achou ? st->value(1) : QVariant());
}

void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick()
{
    // A null answer means nothing was chosen, and the addition is left as it was, without entering
    // edit mode.
    const QVariant codigo = F_PesquisaGlobal2->Open(QString::fromLatin1(SqlFornecedoresAtivos), 1, 2, 0, pgStyle::pgWordSearch);
    if (db::isNull(codigo))
        return;
    db::Query& q = d->importacao.Q_Adicao();
    // Edit mode is needed both for the assignment below and for DBEdtCodFabricanteExit, which does
    // nothing without it.
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
    // Called directly because setting the field from code does not move the focus out of the edit.
    DBEdtCodFabricanteExit();
}
