#pragma once
// The windows of one name built while a JanelasConstruidas lives: a window counts once, when
// its first control is put in it (its name is given before its controls are made).
//
//     korva::test::ui::JanelasConstruidas editores(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
//     ImportaDocumento(texto, 1, 2);
//     EXPECT_EQ(editores.quantas(), 0);
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace korva::test::ui {

class JanelasConstruidas : public QObject {
public:
    explicit JanelasConstruidas(QString nome) : m_nome(std::move(nome)) { qApp->installEventFilter(this); }
    ~JanelasConstruidas() override { qApp->removeEventFilter(this); }
    int quantas() const { return m_quantas; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()
            && o->objectName() == m_nome
            && std::none_of(m_janelas.begin(), m_janelas.end(), [o](const QPointer<QObject>& j) { return j == o; })) {
            m_janelas.emplace_back(o);
            ++m_quantas;
        }
        return false;
    }

private:
    QString m_nome;
    std::vector<QPointer<QObject>> m_janelas;   // a window gone is not taken for a new one
    int m_quantas = 0;
};

} // namespace korva::test::ui
