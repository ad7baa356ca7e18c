#pragma once
// A row of widgets that wraps onto further lines when the room is narrower than the row, as
// words in a paragraph: its minimum width is that of its widest widget, so a window holding a
// long tool row still fits a small screen and shows every button. Hidden widgets take no room.
//
//     auto* l = new platform::ui::FlowLayout(painel);
//     l->addWidget(btnEnvia);
//     l->insertWidget(0, rotulo);
#include <QLayout>
#include <QList>

namespace platform::ui {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void insertWidget(int index, QWidget* w);   // index as in itemAt; out of range: at the end

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;   // the height the items take in rect
    int gap() const;
    QList<QLayoutItem*> m_items;
};

} // namespace platform::ui
