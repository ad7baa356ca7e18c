#include "xml_import/mde/U_Notas_Destinadas_Mde.h"

#include "platform/ui/Controls.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QVBoxLayout>

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(QWidget* owner) : TFilter5(owner, QStringLiteral("F_Notas_Destinadas_Mde"))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Manifestação do Destinatário"));
    SpeedButton2->setText(QStringLiteral("Envia"));
    auto* f = new QFormLayout;
    Memo1 = new Memo(Cliente(), QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxDataEvento = new QDateTimeEdit(QDateTime::currentDateTime(), Cliente());
    cxDataEvento->setObjectName(QStringLiteral("cxDataEvento"));
    cxDataEvento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ComboBox1 = new ComboBox(Cliente(), QStringLiteral("ComboBox1"));
    ComboBox1->addItems(EventosManifestacao);
    ComboBox1->setCurrentIndex(0);
    Memo2 = new Memo(Cliente(), QStringLiteral("Memo2"));
    edFuso = new Edit(Cliente(), QStringLiteral("edFuso"));
    edFuso->setText(QStringLiteral("-03:00"));
    f->addRow(QStringLiteral("Chaves"), Memo1);
    f->addRow(QStringLiteral("Data Evento"), cxDataEvento);
    f->addRow(QStringLiteral("Evento"), ComboBox1);
    f->addRow(QStringLiteral("Justificativa"), Memo2);
    f->addRow(QStringLiteral("Fuso"), edFuso);
    if (auto* l = qobject_cast<QVBoxLayout*>(Cliente()->layout()))
        l->addLayout(f);
    else
        Cliente()->setLayout(f);
    resize(560, 420);
    ComboBox1->setFocus();
}

TF_Notas_Destinadas_Mde::~TF_Notas_Destinadas_Mde() = default;
