// What the manager shows when it opens: the buttons each page offers, the access key's
// copy menu, and the mode combo drawn with its FS-DA item unavailable when the company's
// commercial parameters forbid that contingency.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace edoc::janela;

namespace {

// A button offers its road only once something answers its click.
struct ReceptoresExibicao : QObject {
    static bool temRoteiro(const QAbstractButton* b)
    {
        return (b->*(&ReceptoresExibicao::receivers))(SIGNAL(clicked(bool))) > 0;
    }
};

// The mode combo's items when FS-DA is not allowed: the FS-DA item (1) in grey, never
// painted as selected; the others white on the highlight when selected, black otherwise.
class DesenhoModoFsda : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selecionado = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const bool fsda = index.row() == 1;
        painter->save();
        QColor fundo = selecionado ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base);
        if (fsda && selecionado)
            fundo = Qt::white;
        painter->fillRect(option.rect, fundo);
        QColor texto = Qt::black;
        if (fsda)
            texto = QColor(128, 128, 128);
        else if (selecionado)
            texto = Qt::white;
        painter->setPen(texto);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// The click on the access key opens its menu.
class CliqueChaveAcesso : public QObject {
public:
    CliqueChaveAcesso(TF_eDoc& janela, QObject* pai) : QObject(pai), m_janela(janela) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_janela.DBText4Click();
        return QObject::eventFilter(o, e);
    }

private:
    TF_eDoc& m_janela;
};

} // namespace

void TF_eDoc::criaMenuChaveAcesso()
{
    Private& p = *d;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ppChaveAcesso"));
    auto* copiar = new ui::MenuItem(this, QStringLiteral("CopiarChaveAcesso1"), QStringLiteral("Copiar Chave Acesso"));
    menu->addAction(copiar);
    connect(copiar, &QAction::triggered, this, [this] { CopiarChaveAcesso1Click(); });
    p.ppChaveAcesso = menu;
    p.DBText4->setCursor(Qt::PointingHandCursor);
    p.DBText4->installEventFilter(new CliqueChaveAcesso(*this, p.DBText4));
}

void TF_eDoc::DBText4Click()
{
    d->ppChaveAcesso->popup(QCursor::pos());
}

void TF_eDoc::aplicaEstiloComboModo()
{
    Private& p = *d;
    QAbstractItemView* lista = p.comboModo->view();
    const bool desenhado = lista->itemDelegate() && lista->itemDelegate()->objectName() == QLatin1String("comboModoDrawItem");
    if (!d->vPermiteContigenciaFSDA && !desenhado) {
        auto* desenho = new DesenhoModoFsda(p.comboModo);
        desenho->setObjectName(QStringLiteral("comboModoDrawItem"));
        lista->setItemDelegate(desenho);
    } else if (d->vPermiteContigenciaFSDA && desenhado) {
        auto* simples = new QStyledItemDelegate(p.comboModo);
        lista->setItemDelegate(simples);
    }
}

void TF_eDoc::aplicaBotoesExibicao()
{
    Private& p = *d;
    ui::TabSheet* a = p.PageControl1->activePage();
    exibeBotaoCertificados();
    // "Documentos" of the CT-e and trip pages is their road's (shown with its window).
    if (!paginaCorrenteDoTipo(QStringLiteral("cte"), QStringLiteral("cte")) && !paginaCorrenteDoTipo(QStringLiteral("cte"), QStringLiteral("viagem")))
        p.btnDocumentos->setVisible((a == p.TabSheetNFe || a == p.TabSheetRomaneio || paginaCorrenteDoTipo(QStringLiteral("nfse")))
                                    && ReceptoresExibicao::temRoteiro(p.btnDocumentos));
    p.btnTermoCompromisso->setVisible(a == p.TabSheetRomaneio && ReceptoresExibicao::temRoteiro(p.btnTermoCompromisso));
    p.BtnMonitoramento->setVisible(d->utilizaSistemaMonitoramento && ReceptoresExibicao::temRoteiro(p.BtnMonitoramento));
}
