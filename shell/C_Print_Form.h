#pragma once
// TF_Print_Form: the base of the print dialogs (the guarded buttons are TPrintFormComum's);
// "&Visualiza" and "&Imprime" are enabled by the print permission when the window shows,
// and a pop-up menu offers "&Visualiza", "&Imprime" and "&Sair".
#include "shell/C_Print_FormComum.h"

#include <memory>

class QMenu;

class TF_Print_Form : public TPrintFormComum {
public:
    explicit TF_Print_Form(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form"));
    ~TF_Print_Form() override;

    void FormShow();
    bool BotaoClicado() const { return guarda().BotaoClicado; }

private:
    struct Private;
    std::unique_ptr<Private> d;
};
