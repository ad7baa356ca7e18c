#pragma once
// The user's "Cancelar" on the HTTP layer's progress window: while the object lives, a timer
// of the interface thread looks for the window ("F_ComunicacaoHttp") and clicks its button
// ("B_Cancelar") once it shows. `cancelou` tells whether it did; a call that never showed the
// window (made off the interface thread, or by a layer that blocks) was not cancelled.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace korva::test {

class CancelamentoHttp {
public:
    CancelamentoHttp()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QStringLiteral("F_ComunicacaoHttp") || !w->isVisible())
                    continue;
                if (auto* b = w->findChild<QPushButton*>(QStringLiteral("B_Cancelar"))) {
                    b->click();
                    cancelou = true;
                    m_timer.stop();
                    return;
                }
            }
        });
        m_timer.start();
    }

    bool cancelou = false;

private:
    QTimer m_timer;
};

} // namespace korva::test
