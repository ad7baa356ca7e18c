#pragma once
// TF_Notas_Destinadas_Mde ("Manifestação do Destinatário"): the event the user sends for one
// to fifty access keys. The list fills the keys and the time zone, prepares the event box
// and, when the dialog ends with OK ("Envia"), reads the chosen event and the justification.
#include "shell/C_Filter5.h"

#include <memory>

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

    // The boxes the list fills and reads; "Data Evento" (the local time at creation) stays inside.
    platform::ui::Memo* Memo1() const;          // "Chaves", one a line (read-only)
    platform::ui::ComboBox* ComboBox1() const;  // "Evento"
    platform::ui::Memo* Memo2() const;          // "Justificativa"
    platform::ui::Edit* edFuso() const;         // "Fuso"

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The events of the box, in its order.
inline const QStringList EventosManifestacao = {
    QStringLiteral("Conhecimento da Operação"), QStringLiteral("Confirmação da Operação"),
    QStringLiteral("Desconhecimento da Operação"), QStringLiteral("Operação não realizada"), QStringLiteral("Desacordo")};
