/*
 * Lets the user compose a where criterion and an order by for a query and returns the resulting
 * SELECT. Filtro loads the query's parameters and field names into the dialog; the operator
 * buttons append pieces of text to MemoWhere, and the second page moves fields between two lists.
 * B_OKClick then has the criterion analysed, wraps the base SELECT with it and tries the statement
 * on Query1 before accepting. The statement and ParametersValues belong together: values found in
 * the criterion are handed over as parameters.
 */
#include "shell/C_FiltroGlobal.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/U_FiltroCriterio.h"

#include <algorithm>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

using platform::db::FieldKind;
namespace ui = platform::ui;

namespace {

// Selects the branch in BotaoCriterio: the first four kinds yield text to append to the criterion,
// while Limpar and Restaurar replace the whole memo.
enum class Acao { Comparacao, Texto, Like, Periodo, Limpar, Restaurar };

// One row describes one button, and its nome is both the object name and the key BotaoCriterio
// searches by, so it must be unique. Row B_Menor, for example, asks for a value under the caption
// "Menor que" and writes the operator "<".
struct BotaoCriterioDef {
    const char* nome;
    const char* titulo;
    const char* dica;
    Acao acao;
    const char* arg1;   // comparison: the input caption; text: what is appended
    const char* arg2;   // comparison: the operator
    int opcao;          // like: 1 starts with, 2 contains, 3 ends with
};

// The criterion buttons of the group "Operadores".
constexpr BotaoCriterioDef BotoesCriterio[] = {
    {"B_Igual", "=", "Igual", Acao::Comparacao, "Valor igual a", "=", 0},
    {"B_Diferente", "<>", "Diferente", Acao::Comparacao, "Diferente de", "<>", 0},
    {"B_Menor", "<", "Menor", Acao::Comparacao, "Menor que", "<", 0},
    {"B_Maior", ">", "Maior", Acao::Comparacao, "Maior que", ">", 0},
    {"B_MenorIgual", "<=", "Menor ou Igual", Acao::Comparacao, "Menor ou igual a", "<=", 0},
    {"B_MaiorIgual", ">=", "Maior ou Igual", Acao::Comparacao, "Maior ou igual a", ">=", 0},
    {"B_E", "E", "", Acao::Texto, " AND ", "", 0},
    {"B_OU", "OU", "", Acao::Texto, " OR ", "", 0},
    {"B_AbreParenteses", "(", "Abre Parênteses", Acao::Texto, " ( ", "", 0},
    {"B_FechaParenteses", ")", "Fecha Parênteses", Acao::Texto, " ) ", "", 0},
    {"B_Iniciado", "Iniciado por", "", Acao::Like, "", "", 1},
    {"B_Contendo", "Contendo", "", Acao::Like, "", "", 2},
    {"B_Finalizado", "Finalizado por", "", Acao::Like, "", "", 3},
    {"B_Periodo", "Período", "", Acao::Periodo, "", "", 0},
    {"B_Limpar", "&Limpar", "", Acao::Limpar, "", "", 0},
    {"B_Restaurar", "&Restaurar", "", Acao::Restaurar, "", "", 0},
};

// Makes an SQL text literal, doubling inner apostrophes so that they don't end it: D'Avila becomes
// 'D''Avila'.
QString aspasSimples(const QString& v)
{
    QString t = v;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QListWidget* lista(QWidget* pai, const char* nome, bool ordenada)
{
    auto* l = new QListWidget(pai);
    l->setObjectName(QString::fromLatin1(nome));
    ui::setClassIdentity(l, "TListBox");
    l->setSortingEnabled(ordenada);
    return l;
}

} // namespace

// Joins items into one comma text that LeTextoVirgulas can split again. An item with a space,
// comma, quote or control character is put in double quotes: the items NOME and DATA desc give
// NOME,"DATA desc". AjustaOrdenacao relies on that quoting.
QString TextoVirgulas(const QStringList& itens)
{
    QStringList partes;
    for (const QString& i : itens) {
        // An empty item is written as "", otherwise a list with one empty item would look the same
        // as an empty list.
        bool aspas = i.isEmpty();
        for (QChar c : i)
            if (c == u' ' || c == u',' || c == u'"' || c.unicode() < 32)
                aspas = true;
        if (aspas) {
            QString t = i;
            t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            partes << QLatin1Char('"') + t + QLatin1Char('"');
        } else {
            partes << i;
        }
    }
    return partes.join(QLatin1Char(','));
}

// Splits a comma text into items. NOME,"DATA desc", gives the two items NOME and DATA desc: a
// final comma adds no empty item, whereas A,,B does have an empty one in the middle. Quoted or
// not, an item loses its outer spaces.
QStringList LeTextoVirgulas(const QString& texto)
{
    QStringList itens;
    int i = 0;
    const int n = int(texto.size());
    while (i < n) {
        while (i < n && texto[i] == u' ')
            ++i;
        if (i >= n)
            break;
        QString item;
        if (texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    // Two quotes in a row stand for one inside the item: "a""b" is read as a"b. A
                    // single quote ends the quoted part.
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
            // Text between the closing quote and the next comma still belongs to the item, so "A"x
            // gives Ax.
            while (i < n && texto[i] != u',')
                item += texto[i++];
        } else {
            while (i < n && texto[i] != u',')
                item += texto[i++];
        }
        itens << item.trimmed();
        if (i < n && texto[i] == u',')
            ++i;
    }
    return itens;
}

struct TF_FiltroGlobal::Private {
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::Memo* MemoWhere = nullptr;
    QListWidget* ListFieldWhere = nullptr;
    QListWidget* ListFieldOrder = nullptr;
    QListWidget* ListFieldOrderSelect = nullptr;
    platform::ui::CheckBox* ckDesc = nullptr;
    platform::ui::Button* B_OK = nullptr;
    platform::ui::Button* B_Cancela = nullptr;
    platform::ui::Button* B_adiciona = nullptr;
    platform::ui::Button* B_Remove = nullptr;

    // The SELECT to be filtered. It must be set before Filtro, since B_OKClick uses it as a
    // subquery and doesn't take the text from MainTable.
    QString SQL_MAINTABLE;
    // Fixed condition joined by AND to what the user types; the user doesn't see it in the memo.
    QString CONDICAO_EXTRA;
    // Values for the parameters in CONDICAO_EXTRA. Filtro copies them, so a later change has no
    // effect until Filtro runs again.
    std::vector<TParametroFiltro> ParametrosCondicao;
    // The last statement built by B_OKClick. It is assigned before the trial run, so it counts
    // only when m_aceito is true.
    QString ResultCommand;
    int ParametersCount = 0;
    // During the dialog it holds the values of the query and the extra condition; after an
    // accepted OK, those of the criterion follow them.
    std::vector<TParametroFiltro> ParametersValues;
    QString SQLCommand;
    QString Valor;

    // Used for the trial run, so that testing a criterion doesn't disturb the caller's query.
    std::unique_ptr<platform::db::Query> Query1;
};

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* owner) : Form(owner, QStringLiteral("F_FiltroGlobal")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Filtro"));
    setKeyPreview(true);
    auto* raiz = new QVBoxLayout(this);
    d->PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    raiz->addWidget(d->PageControl1, 1);

    ui::TabSheet* criterio = d->PageControl1->addPage(QStringLiteral("TabCriterio"), QStringLiteral("Critério de Seleção"));
    auto* lc = new QHBoxLayout(criterio);
    d->ListFieldWhere = lista(criterio, "ListFieldWhere", true);
    lc->addWidget(d->ListFieldWhere);
    auto* direita = new QVBoxLayout;
    d->MemoWhere = new ui::Memo(criterio, QStringLiteral("MemoWhere"));
    direita->addWidget(d->MemoWhere, 1);
    auto* grupo = new ui::GroupBox(criterio, QStringLiteral("GroupBox1"), QStringLiteral("Operadores"));
    auto* lg = new QGridLayout(grupo);
    int k = 0;
    // The buttons come from the table, so a new row there adds a button here. The lambda copies
    // the name because the local variable ends with each turn of the loop.
    for (const BotaoCriterioDef& b : BotoesCriterio) {
        const QString nome = QString::fromLatin1(b.nome);
        auto* botao = new ui::Button(grupo, nome, QString::fromUtf8(b.titulo));
        botao->setToolTip(QString::fromUtf8(b.dica));
        // Four buttons to a row: k = 6 lands in row 1, column 2, both counted from zero.
        lg->addWidget(botao, k / 4, k % 4);
        ++k;
        connect(botao, &QPushButton::clicked, this, [this, nome] { ui::firewall([&] { BotaoCriterio(nome); }); });
    }
    direita->addWidget(grupo);
    lc->addLayout(direita, 1);

    ui::TabSheet* ordem = d->PageControl1->addPage(QStringLiteral("TabClassificacao"), QStringLiteral("Classificação"));
    auto* lo = new QHBoxLayout(ordem);
    auto* disp = new QVBoxLayout;
    disp->addWidget(new ui::Label(ordem, QStringLiteral("Label1"), QStringLiteral("Campos disponíveis")));
    d->ListFieldOrder = lista(ordem, "ListFieldOrder", true);
    disp->addWidget(d->ListFieldOrder);
    lo->addLayout(disp);
    auto* meio = new QVBoxLayout;
    d->B_adiciona = new ui::Button(ordem, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"));
    d->B_Remove = new ui::Button(ordem, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"));
    d->ckDesc = new ui::CheckBox(ordem, QStringLiteral("ckDesc"), QStringLiteral("Decrescente"));
    meio->addWidget(d->B_adiciona);
    meio->addWidget(d->B_Remove);
    meio->addWidget(d->ckDesc);
    meio->addStretch();
    lo->addLayout(meio);
    auto* escolhidos = new QVBoxLayout;
    escolhidos->addWidget(new ui::Label(ordem, QStringLiteral("Label2"), QStringLiteral("Classificar por")));
    // Not sorted, unlike the list of available fields: the order of its items is the order of the
    // columns in the order by.
    d->ListFieldOrderSelect = lista(ordem, "ListFieldOrderSelect", false);
    escolhidos->addWidget(d->ListFieldOrderSelect);
    lo->addLayout(escolhidos);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    d->B_OK = new ui::Button(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    d->B_Cancela = new ui::Button(this, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    botoes->addWidget(d->B_OK);
    botoes->addWidget(d->B_Cancela);
    raiz->addLayout(botoes);

    d->Query1 = std::make_unique<platform::db::Query>();
    connect(d->B_OK, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_OKClick(); }); });
    connect(d->B_Cancela, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_CancelaClick(); }); });
    EscCancela(this, [this] { B_CancelaClick(); });
    connect(d->B_adiciona, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_adicionaClick(); }); });
    connect(d->B_Remove, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_RemoveClick(); }); });
    connect(d->ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { ui::firewall([&] { B_adicionaClick(); }); });
    connect(d->ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
            [this] { ui::firewall([&] { B_RemoveClick(); }); });
    finishCreate();
}

TF_FiltroGlobal::~TF_FiltroGlobal() = default;

QString TF_FiltroGlobal::SQL_MAINTABLE() const { return d->SQL_MAINTABLE; }
void TF_FiltroGlobal::setSQL_MAINTABLE(const QString& sql) { d->SQL_MAINTABLE = sql; }
QString TF_FiltroGlobal::CONDICAO_EXTRA() const { return d->CONDICAO_EXTRA; }
void TF_FiltroGlobal::setCONDICAO_EXTRA(const QString& condicao) { d->CONDICAO_EXTRA = condicao; }
void TF_FiltroGlobal::setParametrosCondicao(const std::vector<TParametroFiltro>& parametros) { d->ParametrosCondicao = parametros; }
const std::vector<TParametroFiltro>& TF_FiltroGlobal::ParametersValues() const { return d->ParametersValues; }
platform::db::Query& TF_FiltroGlobal::Query1() { return *d->Query1; }

QString TF_FiltroGlobal::Criterio() const
{
    return d->MemoWhere->toPlainText();
}

void TF_FiltroGlobal::DefineCriterio(const QString& texto)
{
    d->MemoWhere->setPlainText(texto);
}

// The chosen fields as comma text, such as NOME,"DATA desc"; DefineOrdemEscolhida reads the same
// form back.
QString TF_FiltroGlobal::OrdemEscolhida() const
{
    QStringList itens;
    for (int i = 0; i < d->ListFieldOrderSelect->count(); ++i)
        itens << d->ListFieldOrderSelect->item(i)->text();
    return TextoVirgulas(itens);
}

// Replaces the current choice. Call it before Filtro, which leaves the chosen fields out of the
// available list; empty items are skipped.
void TF_FiltroGlobal::DefineOrdemEscolhida(const QString& listaVirgulas)
{
    d->ListFieldOrderSelect->clear();
    for (const QString& i : LeTextoVirgulas(listaVirgulas))
        if (!i.isEmpty())
            d->ListFieldOrderSelect->addItem(i);
}

// Prepares the dialog for MainTable and returns the SQL to use. With Oculto the criterion and
// order already set are applied without showing the window; otherwise the user decides, and on
// cancel the query's present SQL comes back. MainTable itself is not changed here, so the caller
// applies the result together with ParametersValues. The table is kept by pointer and must outlive
// the dialog's use of it.
QString TF_FiltroGlobal::Filtro(platform::db::Query& MainTable, bool Oculto)
{
    m_tabela = &MainTable;
    m_aceito = false;
    d->ParametersValues.clear();
    // A parameter named in ParametrosCondicao is left out here, ignoring case, and added below
    // with the value set for the condition, so that no name shared by the two appears twice.
    for (const platform::db::Param& p : MainTable.params()) {
        const bool daCondicao = std::any_of(d->ParametrosCondicao.begin(), d->ParametrosCondicao.end(), [&](const TParametroFiltro& c) {
            return c.Nome.compare(p.name(), Qt::CaseInsensitive) == 0;
        });
        if (!daCondicao)
            d->ParametersValues.push_back({p.value(), p.name(), p.kind()});
    }
    for (const TParametroFiltro& c : d->ParametrosCondicao)
        d->ParametersValues.push_back(c);
    d->ParametersCount = int(d->ParametersValues.size());
    // Marks where the starting parameters end. B_OKClick keeps just this many before adding those
    // of the criterion, so a second run doesn't pile up values from the first.
    m_nParametrosConsulta = d->ParametersCount;

    QStringList escolhidos;
    for (int i = 0; i < d->ListFieldOrderSelect->count(); ++i)
        escolhidos << d->ListFieldOrderSelect->item(i)->text().toUpper();
    d->ListFieldWhere->clear();
    d->ListFieldOrder->clear();
    for (const QString& nome : MainTable.fieldNames()) {
        d->ListFieldWhere->addItem(nome);
        const QString n = nome.toUpper();
        // A field chosen in either direction is no longer offered: the item "DATA desc" is
        // compared as "DATA DESC" and keeps DATA out of the list.
        if (!escolhidos.contains(n) && !escolhidos.contains(n + QStringLiteral(" DESC")))
            d->ListFieldOrder->addItem(nome);
    }
    // The text that the Restaurar button brings back, hence the criterion as it stood when Filtro
    // was called.
    m_strWhere = d->MemoWhere->toPlainText();

    if (Oculto) {
        B_OKClick();
        return d->ResultCommand;
    }
    showModal();
    return m_aceito ? d->ResultCommand : MainTable.sql().text();
}

// The current item of a list may be unselected, so both are tested; an empty result tells the
// callers that there is no field.
QString TF_FiltroGlobal::campoSelecionado() const
{
    QListWidgetItem* i = d->ListFieldWhere->currentItem();
    return i && i->isSelected() ? i->text() : QString();
}

// Turns typed text into an SQL literal according to the kind of the selected field. If the field
// isn't found, its kind is Unknown and the number test at the end decides.
QString TF_FiltroGlobal::FormataValorFiltro(const QString& valor)
{
    const QString campo = campoSelecionado();
    platform::db::Field* f = m_tabela ? m_tabela->findField(campo) : nullptr;
    const FieldKind tipo = f ? f->kind() : FieldKind::Unknown;
    if (tipo == FieldKind::Text)
        return aspasSimples(valor);
    if (tipo == FieldKind::Date || tipo == FieldKind::DateTime) {
        // Parsing rejects dates that don't exist, such as 31/02/2024, and wants two-digit day and
        // month. The literal is then written from the parsed date, not from the typed text.
        // abort() has to leave the method here, as the next line needs a valid date.
        const QDate d = QDate::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) {
            ui::dialogs().error(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
            platform::db::abort();
        }
        return QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
    }
    // A number goes as typed; any other text is one quoted value, so that what the user
    // typed as the value ("1 OR 1 = 1") cannot become more of the criterion.
    static const QRegularExpression numero(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    // Accepts 12, -12.5, 12. and .5 as numbers. With a decimal comma, 1,5 doesn't match and
    // becomes the text '1,5'.
    if (numero.match(valor.trimmed()).hasMatch())
        return valor.trimmed();
    return aspasSimples(valor);
}

// Builds one comparison, with a leading space so that it can be appended to the memo as it is. An
// empty result means nothing is to be added: no field selected, input cancelled or no value typed.
QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const std::optional<QString> valor = ui::dialogs().input(titulo, QString(), QString());
    if (campoSelecionado().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Selecione um campo disponível!"));
        return {};
    }
    if (!valor || valor->isEmpty())
        return {};
    return QLatin1Char(' ') + NomeEntreAspas(campoSelecionado()) + QLatin1Char(' ') + operador.trimmed() +
           QLatin1Char(' ') + FormataValorFiltro(*valor);
}

// Builds a like comparison. A missing field raises an exception here, where Expressao shows a
// message; a cancelled or empty input gives an empty text.
QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    if (campoSelecionado().isEmpty())
        throw std::runtime_error("Nenhum campo foi selecionado !");
    static const QStringList titulos = {QStringLiteral("Iniciado por"), QStringLiteral("Contendo"),
                                        QStringLiteral("Finalizado por")};
    const std::optional<QString> valor = ui::dialogs().input(titulos.value(opcao - 1), QString(), QString());
    if (!valor || valor->isEmpty())
        return {};
    const QString v = valor->trimmed();
    // For the value ana: opcao 1 gives ana%, 2 gives %ana% and any other gives %ana. The percent
    // signs are added before quoting so that they fall inside the literal.
    const QString padrao = opcao == 1 ? v + QLatin1Char('%')
                         : opcao == 2 ? QLatin1Char('%') + v + QLatin1Char('%')
                                      : QLatin1Char('%') + v;
    return QLatin1Char(' ') + NomeEntreAspas(campoSelecionado()) + QStringLiteral(" like ") + aspasSimples(padrao);
}

// Finds the table row for the clicked button and carries it out. Text is added at the end of the
// memo, not at the cursor, so the user builds the criterion from left to right: a comparison, E,
// then the next comparison.
void TF_FiltroGlobal::BotaoCriterio(const QString& nome)
{
    for (const BotaoCriterioDef& b : BotoesCriterio) {
        if (nome != QLatin1String(b.nome))
            continue;
        QString texto;
        switch (b.acao) {
        case Acao::Comparacao:
            texto = Expressao(QString::fromUtf8(b.arg1), QString::fromUtf8(b.arg2));
            break;
        case Acao::Texto:
            texto = QString::fromUtf8(b.arg1);
            break;
        case Acao::Like:
            texto = ExpressaoLike(b.opcao);
            break;
        case Acao::Periodo: {
            if (campoSelecionado().isEmpty()) {
                ui::dialogs().error(QStringLiteral("Selecione um campo disponível!"));
                return;
            }
            // Both limits go through FormataValorFiltro, so in a date field each one is checked as
            // a date, and a bad one ends the action before the memo changes.
            const QString inicio = FormataValorFiltro(ui::dialogs().input(QStringLiteral("Valor Inicial"), {}, {}).value_or(QString()));
            const QString fim = FormataValorFiltro(ui::dialogs().input(QStringLiteral("Valor Final"), {}, {}).value_or(QString()));
            texto = QLatin1Char(' ') + NomeEntreAspas(campoSelecionado()) + QStringLiteral(" BETWEEN ") + inicio +
                    QStringLiteral(" AND ") + fim;
            break;
        }
        case Acao::Limpar:
            d->MemoWhere->setPlainText(QString());
            return;
        // Returns directly, as Limpar does, because the memo already has its final text and
        // nothing may be appended.
        case Acao::Restaurar:
            d->MemoWhere->setPlainText(m_strWhere);
            return;
        }
        // An empty text comes from a cancelled input or a missing field and leaves the memo
        // untouched.
        if (!texto.isEmpty())
            d->MemoWhere->setPlainText(d->MemoWhere->toPlainText() + texto);
        return;
    }
}

void TF_FiltroGlobal::B_adicionaClick()
{
    QListWidgetItem* i = d->ListFieldOrder->currentItem();
    if (!i || !i->isSelected())
        return;
    const QString nome = i->text();
    // takeItem hands the item over to the caller, so it must be deleted here; the name was copied
    // beforehand because the item is gone afterwards.
    delete d->ListFieldOrder->takeItem(d->ListFieldOrder->row(i));
    d->ListFieldOrderSelect->addItem(d->ckDesc->isChecked() ? nome + QStringLiteral(" desc") : nome);
}

// Sends the field back to the available list without its direction, where sorting puts it in
// alphabetical place.
void TF_FiltroGlobal::B_RemoveClick()
{
    QListWidgetItem* i = d->ListFieldOrderSelect->currentItem();
    if (!i || !i->isSelected())
        return;
    QString nome = i->text();
    // Cuts the five characters of " desc", so "DATA desc" returns as DATA and matches the name it
    // had before.
    if (nome.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive))
        nome.chop(5);
    delete d->ListFieldOrderSelect->takeItem(d->ListFieldOrderSelect->row(i));
    d->ListFieldOrder->addItem(nome);
}

// Turns the comma text into an order by list. TextoVirgulas puts the quotes around name and
// direction together, so the closing quote is moved before the direction: NOME,"DATA desc" becomes
// NOME,"DATA" desc. A field name with a space but no direction keeps its quotes as they are.
QString TF_FiltroGlobal::AjustaOrdenacao() const
{
    QString s = OrdemEscolhida().trimmed();
    static const QRegularExpression desc(QStringLiteral("( desc)\""), QRegularExpression::CaseInsensitiveOption);
    s.replace(desc, QStringLiteral("\"\\1"));
    return s;
}

// Checks the criterion, builds ResultCommand and tries it before accepting. The acceptance flag is
// cleared first and set after the trial succeeds, so a failed attempt leaves the dialog unaccepted
// and ParametersValues as they were. Filtro must have run before, since it supplies the table and
// the starting parameters.
void TF_FiltroGlobal::B_OKClick()
{
    m_aceito = false;
    const QString textoCriterio = d->MemoWhere->toPlainText().trimmed();
    const QString extra = d->CONDICAO_EXTRA.trimmed();
    CriterioSeguro seguro;
    try {
        // From here on the statement uses the Sql and Parametros that the analysis returns, not
        // the memo text. The field names let it check against the table in use.
        seguro = AnalisaCriterio(textoCriterio, m_tabela ? m_tabela->fieldNames() : QStringList());
    } catch (const ErroCriterio& e) {
        ui::dialogs().error(QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") +
                            e.mensagem());
        platform::db::abort();
    }
    QString condicao;
    // The parentheses keep an OR inside its own part: A = 1 OR B = 2 with the extra condition C =
    // 3 gives (A = 1 OR B = 2) AND (C = 3). Without them, rows with A = 1 would get past the extra
    // condition.
    if (!seguro.Sql.isEmpty() && !extra.isEmpty())
        condicao = QLatin1Char('(') + seguro.Sql + QStringLiteral(") AND (") + extra + QLatin1Char(')');
    else if (!seguro.Sql.isEmpty())
        condicao = QLatin1Char('(') + seguro.Sql + QLatin1Char(')');
    else if (!extra.isEmpty())
        condicao = QLatin1Char('(') + extra + QLatin1Char(')');
    const QString ordem = AjustaOrdenacao();
    // As a subquery, the base SELECT may have its own where or joins, and the criterion refers to
    // its result columns.
    const QString base = QStringLiteral("SELECT * FROM ( ") + d->SQL_MAINTABLE + QStringLiteral(") X");
    const QString ordemSql = ordem.isEmpty() ? QString() : MarcadorOrderBy + QStringLiteral(" order by ") + ordem;
    d->ResultCommand = base + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) + ordemSql;
    // Same statement with a condition that is always false: the database checks syntax, names and
    // the order by, but no rows come back.
    const QString teste = base + (condicao.isEmpty() ? QStringLiteral(" where 1 = 0")
                                                     : QStringLiteral(" where ") + condicao + QStringLiteral(" and 1 = 0")) +
                          ordemSql;

    // Starts from a copy cut to the starting parameters; the min guards against a count larger
    // than the list.
    std::vector<TParametroFiltro> todos(d->ParametersValues.begin(),
                                       d->ParametersValues.begin() + std::min<size_t>(m_nParametrosConsulta, d->ParametersValues.size()));
    for (const ParametroFiltro& p : seguro.Parametros)
        todos.push_back({p.Valor, p.Nome, p.Tipo});
    try {
        d->Query1->close();
        d->Query1->sql().setText(teste);
        // Parameters that the statement doesn't contain are skipped. The kind is set after the
        // value, so the declared kind is the one that stands.
        for (const TParametroFiltro& p : todos)
            if (platform::db::Param* alvo = d->Query1->params().findParam(p.Nome)) {
                alvo->setValue(p.Valor);
                alvo->setKind(p.Tipo);
            }
        d->Query1->open();
        d->Query1->close();
    } catch (const platform::db::Error& e) {
        d->Query1->close();
        ui::dialogs().error(QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") +
                            e.message());
        platform::db::abort();
    }
    // Published only now that the trial has passed, so that ParametersValues matches the accepted
    // ResultCommand.
    d->ParametersValues = std::move(todos);
    d->ParametersCount = int(d->ParametersValues.size());
    m_aceito = true;
    // In a hidden run no modal loop is active, so there is nothing to end and Filtro simply takes
    // ResultCommand.
    if (runningModal())
        setModalResult(ui::ModalResult::Ok);
}

// With the flag cleared, Filtro returns the SQL that MainTable already has, even if a
// ResultCommand was built during the dialog.
void TF_FiltroGlobal::B_CancelaClick()
{
    m_aceito = false;
    closeForm();
}
