/*
 * Builds the parts that the search dialogs share and turns the search bar into SQL. The dialogs
 * pass in their actions as callbacks and get back plain pointers to the widgets, while the query
 * and the choice stay with them. For a search by column, CondicaoPorColuna rewrites the
 * statement's lines between two markers with the comparison from Predicado, and the typed value
 * comes back separately for binding.
 */
#include "shell/C_PesquisaComum.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace ui = platform::ui;

BotoesPesquisa MontaBotoesPesquisa(ui::Form* janela, const std::function<void(const BarraJanela&)>& aposCancela)
{
    BotoesPesquisa b;
    b.barra = MontaBarra(janela);
    b.B_OK = BotaoBarra(b.barra, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    b.B_Cancela = BotaoBarra(b.barra, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    // Calling an empty std::function throws, and the default argument is empty. Running it here
    // creates the dialog's own buttons before "&Tabela".
    if (aposCancela)
        aposCancela(b.barra);
    b.B_Tabela = BotaoBarra(b.barra, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString());
    b.B_Tabela->setVisible(false);
    return b;
}

ui::Grid* MontaGradePesquisa(QWidget* cliente, platform::db::DataSource* fonte, const std::function<void()>& escolhe)
{
    auto* grade = new ui::Grid(cliente, QStringLiteral("DBGrid1"));
    ui::setClassIdentity(grade, "TDBGrid");
    grade->setReadOnly(true);
    grade->setDataSource(fonte);
    cliente->layout()->addWidget(grade);
    grade->onDblClick = escolhe;
    // escolhe is captured by value because this handler outlives the call. Clearing key makes the
    // code that invoked the handler see 0 instead of Enter.
    grade->onKeyDown = [escolhe](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            escolhe();
        }
    };
    return grade;
}

MenuPesquisa MontaMenuPesquisa(ui::Form* janela, std::function<void()> pesquisa, std::function<void()> cancela)
{
    MenuPesquisa m;
    m.PopupMenu1 = MenuJanela(janela, QStringLiteral("PopupMenu1"));
    m.Pesquisar1 = ItemMenu(janela, m.PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                            QKeySequence(Qt::Key_F3));
    m.Cancela1 = ItemMenu(janela, m.PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("&Cancela"),
                          QKeySequence(Qt::Key_Escape));
    AoClicar(m.Pesquisar1, janela, std::move(pesquisa));
    AoClicar(m.Cancela1, janela, std::move(cancela));
    return m;
}

// Counts only visible columns, so a hidden one adds no width. Columns of 300 and 200 ask for 580;
// with 1920 available the limit is 1880, so a window 400 wide grows to 580, and one already that
// wide is left alone.
void AjustaColunasPesquisa(ui::Form& janela, ui::Grid& grade)
{
    grade.bestFitColumns();
    int soma = 0;
    for (int i = 0; i < grade.columnCount(); ++i)
        if (grade.column(i)->visible)
            soma += grade.column(i)->width;
    // the row header, the frame and a vertical scroll bar beside the columns
    const int desejada = soma + 80;
    const QScreen* tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen();
    const int limite = tela ? tela->availableGeometry().width() - 40 : desejada;
    if (janela.width() < desejada)
        janela.resize(std::min(desejada, limite), janela.height());
}

void EscolhePesquisa(ui::Form& janela, bool& escolhido, bool aceito)
{
    // Stored even outside a modal run, where no modal result is set.
    escolhido = aceito;
    if (janela.runningModal())
        janela.setModalResult(aceito ? ui::ModalResult::Ok : ui::ModalResult::Cancel);
}

// ComboBox1 stays empty here, since the field names are known only once a statement is open. The
// order of operadores becomes the index order of ComboBox2.
PainelPorColuna MontaPainelPorColuna(QWidget* cliente, const QStringList& operadores)
{
    PainelPorColuna p;
    p.Panel1 = new ui::Panel(cliente, QStringLiteral("Panel1"));
    auto* lb = new QHBoxLayout(p.Panel1);
    p.ComboBox1 = new ui::ComboBox(p.Panel1, QStringLiteral("ComboBox1"));
    p.ComboBox2 = new ui::ComboBox(p.Panel1, QStringLiteral("ComboBox2"));
    p.ComboBox2->addItems(operadores);
    p.Word_Search = new ui::Edit(p.Panel1, QStringLiteral("Word_Search"));
    p.RadioMaiuscula = new ui::RadioButton(p.Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    p.RadioMinuscula = new ui::RadioButton(p.Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    p.RadioIdentico = new ui::RadioButton(p.Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    p.RadioMaiuscula->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{p.ComboBox1, p.ComboBox2, p.Word_Search, p.RadioMaiuscula,
                                                      p.RadioMinuscula, p.RadioIdentico})
        lb->addWidget(w);
    return p;
}

// Puts the wildcards into the bound value, not into the SQL: "Contendo" with " ana " returns "LIKE
// :VALOR_PESQUISA" and sets *ligado to "%ana%". Every path writes *ligado, so it must not be null.
QString Predicado(const QString& operador, const QString& valor, QString* ligado)
{
    const QString v = valor.trimmed();
    const QString p = QStringLiteral(":VALOR_PESQUISA");
    if (operador == QLatin1String("Contendo")) {
        *ligado = QLatin1Char('%') + v + QLatin1Char('%');
        return QStringLiteral("LIKE ") + p;
    }
    if (operador == QLatin1String("Iniciado")) {
        *ligado = v + QLatin1Char('%');
        return QStringLiteral("LIKE ") + p;
    }
    if (operador == QLatin1String("Finalizado")) {
        *ligado = QLatin1Char('%') + v;
        return QStringLiteral("LIKE ") + p;
    }
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    *ligado = v;
    // An operator outside the list becomes "=", so no other text from the combo box gets into the
    // statement.
    return (comparacoes.contains(operador) ? operador : QStringLiteral("=")) + QLatin1Char(' ') + p;
}

// With NOME, "Iniciado", "an" and upper case chosen, the line inserted compares Upper( ) of the
// quoted NOME with LIKE :VALOR_PESQUISA, and "AN%" is returned.
QString CondicaoPorColuna(QStringList& linhas, const PainelPorColuna& painel)
{
    int onde = PrimeiraLinhaCom(linhas, MarcadorWhere);
    if (onde < 0) {
        onde = PrimeiraLinhaCom(linhas, MarcadorOrderBy);
        if (onde < 0)
            onde = int(linhas.size());
    } else {
        // Removes the old condition up to the ORDER BY marker, so a new search replaces the last
        // one and a sort already chosen survives.
        int fim = onde;
        while (fim < int(linhas.size()) && !linhas[fim].contains(MarcadorOrderBy))
            ++fim;
        linhas.erase(linhas.begin() + onde, linhas.begin() + fim);
    }
    QString coluna = NomeEntreAspas(painel.ComboBox1->currentText());
    QString valor = painel.Word_Search->text();
    if (painel.RadioMaiuscula->isChecked()) {
        // Column and value are brought to the same case, so the comparison ignores case; with
        // neither button checked both stay as they are.
        coluna = QStringLiteral("Upper( ") + coluna + QStringLiteral(" )");
        valor = valor.toUpper();
    } else if (painel.RadioMinuscula->isChecked()) {
        coluna = QStringLiteral("Lower( ") + coluna + QStringLiteral(" )");
        valor = valor.toLower();
    }
    QString ligado;
    const QString predicado = Predicado(painel.ComboBox2->currentText(), valor, &ligado);
    linhas.insert(onde, MarcadorWhere);
    linhas.insert(onde + 1, QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + predicado);
    return ligado;
}
