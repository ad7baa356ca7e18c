/*
 * Builds the form for sending one event on a set of access keys and leaves the sending to its
 * caller. The constructor fills in the defaults, and the accessors hand out the boxes themselves,
 * so the caller can change them before the dialog is shown and read them after it ends. The event
 * date has no accessor and does not leave the dialog.
 */
#include "xml_import/mde/U_Notas_Destinadas_Mde.h"

#include "platform/ui/Controls.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QVBoxLayout>

struct TF_Notas_Destinadas_Mde::Private {
    platform::ui::Memo* Memo1 = nullptr;          // "Chaves", one a line (read-only)
    QDateTimeEdit* cxDataEvento = nullptr;        // "Data Evento", the local time at creation
    platform::ui::ComboBox* ComboBox1 = nullptr;  // "Evento"
    platform::ui::Memo* Memo2 = nullptr;          // "Justificativa"
    platform::ui::Edit* edFuso = nullptr;         // "Fuso"
};

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(QWidget* owner) : TFilter5(owner, QStringLiteral("F_Notas_Destinadas_Mde")), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Manifestação do Destinatário"));
    // Only the caption of the base's button changes here; its click keeps the behaviour of
    // TFilter5.
    SpeedButton2()->setText(QStringLiteral("Envia"));
    auto* f = new QFormLayout;
    d->Memo1 = new Memo(Cliente(), QStringLiteral("Memo1"));
    d->Memo1->setReadOnly(true);
    d->Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->cxDataEvento = new QDateTimeEdit(QDateTime::currentDateTime(), Cliente());
    d->cxDataEvento->setObjectName(QStringLiteral("cxDataEvento"));
    d->cxDataEvento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    d->ComboBox1 = new ComboBox(Cliente(), QStringLiteral("ComboBox1"));
    d->ComboBox1->addItems(EventosManifestacao);
    // Index 0 is "Conhecimento da Operação", the choice that stands unless the caller or the user
    // picks another.
    d->ComboBox1->setCurrentIndex(0);
    d->Memo2 = new Memo(Cliente(), QStringLiteral("Memo2"));
    d->edFuso = new Edit(Cliente(), QStringLiteral("edFuso"));
    // A starting value only: the caller can replace it through edFuso().
    d->edFuso->setText(QStringLiteral("-03:00"));
    f->addRow(QStringLiteral("Chaves"), d->Memo1);
    f->addRow(QStringLiteral("Data Evento"), d->cxDataEvento);
    f->addRow(QStringLiteral("Evento"), d->ComboBox1);
    f->addRow(QStringLiteral("Justificativa"), d->Memo2);
    f->addRow(QStringLiteral("Fuso"), d->edFuso);
    // An existing vertical layout takes the form as a nested one, since a second layout cannot be
    // set on the same widget; otherwise the form becomes the layout.
    if (auto* l = qobject_cast<QVBoxLayout*>(Cliente()->layout()))
        l->addLayout(f);
    else
        Cliente()->setLayout(f);
    resize(560, 420);
    d->ComboBox1->setFocus();
}

TF_Notas_Destinadas_Mde::~TF_Notas_Destinadas_Mde() = default;
platform::ui::Memo* TF_Notas_Destinadas_Mde::Memo1() const { return d->Memo1; }
platform::ui::ComboBox* TF_Notas_Destinadas_Mde::ComboBox1() const { return d->ComboBox1; }
platform::ui::Memo* TF_Notas_Destinadas_Mde::Memo2() const { return d->Memo2; }
platform::ui::Edit* TF_Notas_Destinadas_Mde::edFuso() const { return d->edFuso; }
