#pragma once
// TF_Print_Form: the base of the print dialogs. "&Visualiza" and "&Imprime" run through a
// guard that takes the focus away from the current control (its exit runs) and runs one
// button action at a time: a second click while the first action runs is ignored. A
// derived window puts its handlers in EventoVisualizaFilho and EventoImprimeFilho (they
// receive the clicked button as sender); the buttons are enabled by the print permission.
#include "platform/ui/Form.h"

#include <functional>

class QMenu;
class QObject;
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

class TF_Print_Form : public platform::ui::Form {
public:
    explicit TF_Print_Form(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form"));
    ~TF_Print_Form() override;

    void FormCreate();
    void FormShow();
    void B_SairClick();
    virtual void B_VisualizaClick(QObject*) {}
    virtual void B_ImprimeClick(QObject*) {}
    void B_ConfiguraClick();
    void ExecutaVisualiza();
    void ExecutaImprime();
    QWidget* Cliente() const { return m_cliente; }
    bool BotaoClicado() const { return m_guarda.BotaoClicado; }

    std::function<void(QObject* Sender)> EventoVisualizaFilho;
    std::function<void(QObject* Sender)> EventoImprimeFilho;

    platform::ui::SpeedButton* B_Visualiza = nullptr;
    platform::ui::SpeedButton* B_Imprime = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;

private:
    QWidget* m_cliente = nullptr;
    GuardaBotao m_guarda;
};
