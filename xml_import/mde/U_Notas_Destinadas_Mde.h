#pragma once
// TF_Notas_Destinadas_Mde ("Manifestação do Destinatário"): the event the user sends for one
// to fifty access keys. The list fills the keys and the time zone, prepares the event box
// and, when the dialog ends with OK ("Envia"), reads the chosen event and the justification.
#include "shell/C_Filter5.h"

class QDateTimeEdit;
namespace platform::ui {
class ComboBox;
class Edit;
class Memo;
} // namespace platform::ui

class TF_Notas_Destinadas_Mde : public TFilter5 {
public:
    explicit TF_Notas_Destinadas_Mde(QWidget* owner = nullptr);
    ~TF_Notas_Destinadas_Mde() override;

    platform::ui::Memo* Memo1 = nullptr;          // "Chaves", one a line (read-only)
    QDateTimeEdit* cxDataEvento = nullptr;        // "Data Evento", the local time at creation
    platform::ui::ComboBox* ComboBox1 = nullptr;  // "Evento"
    platform::ui::Memo* Memo2 = nullptr;          // "Justificativa"
    platform::ui::Edit* edFuso = nullptr;         // "Fuso"
};

// The events of the box, in its order.
inline const QStringList EventosManifestacao = {
    QStringLiteral("Conhecimento da Operação"), QStringLiteral("Confirmação da Operação"),
    QStringLiteral("Desconhecimento da Operação"), QStringLiteral("Operação não realizada"), QStringLiteral("Desacordo")};
