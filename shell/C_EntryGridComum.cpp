/*
 * Builds the tool bar and pop-up menu of a browse window and reads the user's rights on it. The
 * buttons are created first and the menu entries afterwards, each entry forwarding to its button,
 * so the window attaches a handler in one place. The variant passed in decides on separators, the
 * exit hint, the initial state of the print button and extra buttons.
 */
#include "shell/C_EntryGridComum.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QMenu>

void TF_EntryGridBotoes::montaBotoes(platform::ui::Form* janela, const VarianteNavegacao& v)
{
    m_barra = MontaBarra(janela);
    B_Novo = BotaoBarra(m_barra, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = BotaoBarra(m_barra, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                          QStringLiteral("Altera o registro corrente"));
    B_Exclui = BotaoBarra(m_barra, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                          QStringLiteral("Exclui o registro corrente"));
    // Called at this point because the bar is filled in order of creation: a button made in the
    // callback lands between Exclui and Filtro.
    if (v.aposExclui)
        v.aposExclui();
    if (v.separadores)
        SeparadorBarra(m_barra, QStringLiteral("ToolButton5"));
    B_Filtro = BotaoBarra(m_barra, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = BotaoBarra(m_barra, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                         QStringLiteral("Imprime relatório de conferência"));
    if (v.imprimeIniciaDesabilitado)
        B_Print->setEnabled(false);
    if (v.separadores)
        SeparadorBarra(m_barra, QStringLiteral("ToolButton6"));
    B_Sair = BotaoBarra(m_barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), v.dicaSair);
    PopupMenu1 = MenuJanela(janela, QStringLiteral("PopupMenu1"));
    Novo1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                       QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                       QKeySequence(Qt::CTRL | Qt::Key_Delete));
    if (v.separadores)
        PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Filtro1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                       QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    if (v.separadores)
        PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Sair1 = ItemMenu(janela, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    // The entry looks up its button when chosen, not now, so handlers the window attaches after
    // montaBotoes returns are run too.
    AoClicar(Novo1, janela, [this] { B_Novo->click(); });
    AoClicar(Altera1, janela, [this] { B_Altera->click(); });
    AoClicar(Exclui1, janela, [this] { B_Exclui->click(); });
    AoClicar(Filtro1, janela, [this] { B_Filtro->click(); });
    AoClicar(Imprime1, janela, [this] { B_Print->click(); });
    AoClicar(Sair1, janela, [this] { B_Sair->click(); });
}

// LeDireitosJanela takes no argument and reads the rights of the window set just before, so the
// two calls must keep this order. The window set here stays the current one after the return.
DireitosJanela DireitosNavegacao(const QString& janela)
{
    DefineJanelaDireitos(janela);
    return LeDireitosJanela();
}
