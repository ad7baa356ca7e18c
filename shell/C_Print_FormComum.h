#pragma once
// TPrintFormComum: what the print bases TF_Print_Form and TF_Print_Form5 share. "&Visualiza"
// and "&Imprime" run through a guard that takes the focus away from the current control
// (its exit runs) and runs one button action at a time: a second click while the first
// action runs is ignored. A derived window puts its handlers in EventoVisualizaFilho and
// EventoImprimeFilho (they receive the clicked button as sender). VariantePrint names the
// texts in which the two bases differ.
#include "platform/ui/Form.h"

#include <functional>

#include <memory>

class QObject;
struct BarraJanela;
namespace platform::ui {
class MenuItem;
class SpeedButton;
} // namespace platform::ui

// The guard shared by both print bases.
class GuardaBotao {
public:
    // Runs f(sender) unless an action is already running; the flag is cleared also on failure.
    void executa(QWidget* janela, QObject* sender, const std::function<void(QObject*)>& f);
    bool BotaoClicado = false;
};

struct VariantePrint {
    QString dicaVisualiza;
    QString dicaImprime;
    QString dicaSair;
    // Buttons the base puts on the bar after "&Imprime" (before "&Sair").
    std::function<void(const BarraJanela&)> aposImprime;
};

class TPrintFormComum : public platform::ui::Form {
public:
    ~TPrintFormComum() override;

    void FormCreate();
    void B_SairClick();
    virtual void B_VisualizaClick(QObject*) {}
    virtual void B_ImprimeClick(QObject*) {}
    void B_ConfiguraClick();
    void ExecutaVisualiza();
    void ExecutaImprime();
    QWidget* Cliente() const { return m_cliente; }

    std::function<void(QObject* Sender)> EventoVisualizaFilho;
    std::function<void(QObject* Sender)> EventoImprimeFilho;
    // The bar's buttons, as the Sender a caller hands to the handlers above.
    platform::ui::SpeedButton* B_Visualiza() const;
    platform::ui::SpeedButton* B_Imprime() const;

protected:
    TPrintFormComum(QWidget* owner, const QString& name, platform::ui::EnterRule regraEnter);
    // Builds the bar and wires the buttons; called from the derived constructor.
    void montaBotoes(const VariantePrint& variante);
    const GuardaBotao& guarda() const { return m_guarda; }
    platform::ui::SpeedButton* B_Sair() const;

private:
    QWidget* m_cliente = nullptr;
    GuardaBotao m_guarda;
    struct Private;
    std::unique_ptr<Private> d;
};
