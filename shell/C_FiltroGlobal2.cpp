/*
 * Turns the rows of a criteria grid into a parameterised WHERE part and reopens the caller's
 * browse query with it. Filtro shows the dialog, cuts the former WHERE and order parts from the
 * statement, lets montaCondicao append the new lines, has TestaCriterio try them on a second query
 * and then installs them. The button handlers report through m_aceito, which Filtro reads when the
 * modal run ends. The criteria rows live as long as the form, so a later Filtro shows them again
 * and its result replaces the earlier WHERE part.
 */
#include "shell/C_FiltroGlobal2.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLayout>

namespace ui = platform::ui;
using platform::db::FieldKind;

namespace {
// A type of its own lets Filtro catch a refused row and show its message, apart from other
// failures. It is thrown while the new text is being built, before the browse query is touched.
struct CriterioForaDaLista : std::runtime_error {
    explicit CriterioForaDaLista(const QString& m) : std::runtime_error(m.toStdString()) {}
};
} // namespace

// Leaves the table closed, so the caller has to open it before use. The widths fit the fixed
// words: CONECTOR holds "OU" in 2, OPERADOR holds "MAIOR IGUAL" (11 characters) in 15.
void DefineTabelaCriterios(platform::db::MemTable& tabela)
{
    tabela.close();
    tabela.clearFieldDefs();
    tabela.addFieldDef(QStringLiteral("CONECTOR"), FieldKind::Text, 2);
    tabela.addFieldDef(QStringLiteral("CAMPO"), FieldKind::Text, 30);
    tabela.addFieldDef(QStringLiteral("OPERADOR"), FieldKind::Text, 15);
    tabela.addFieldDef(QStringLiteral("VALOR1"), FieldKind::Text, 40);
    tabela.addFieldDef(QStringLiteral("VALOR2"), FieldKind::Text, 40);
}

void CopiaCriterios(platform::db::MemTable& origem, platform::db::MemTable& destino)
{
    destino.close();
    destino.open();
    // With a closed origem, destino stays open and nothing is copied.
    if (!origem.active())
        return;
    for (origem.first(); !origem.eof(); origem.next()) {
        destino.append();
        // Fields are paired by position, up to the shorter layout. OPERADOR (2) comes before
        // VALOR1 (3) and VALOR2 (4), so a change handler that clears the values acts before they
        // are copied, not after.
        for (int i = 0; i < origem.fieldCount() && i < destino.fieldCount(); ++i)
            destino.field(i).setValue(origem.field(i).value());
        destino.post();
    }
}

struct TF_FiltroGlobal2::Private {
    platform::ui::Grid* DBCtrlGrid1 = nullptr;
    platform::ui::Panel* DBNavigator1 = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;

    // Refilled by Filtro from the query at hand; the validation of the CAMPO column reads it at
    // the moment of typing.
    QStringList CamposDisponiveis;
    // Differs from m_aceito: that one says the user confirmed, this one that the browse query was
    // reopened with the criteria.
    bool OK = false;

    std::unique_ptr<platform::db::MemTable> Q_Criterio;
    std::unique_ptr<platform::db::Query> QryTeste;
    // Declared after Q_Criterio so that it is destroyed first, as it points to that table.
    std::unique_ptr<platform::db::DataSource> m_ds;
};

const QStringList& TF_FiltroGlobal2::Operadores()
{
    // These words are also the keys of the operadores map in montaCondicao. A word added here
    // alone could be chosen in the grid but would be refused on OK.
    static const QStringList l = {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"), QStringLiteral("DIFERENTE"),
                                  QStringLiteral("ENTRE"), QStringLiteral("FINALIZADO"), QStringLiteral("IGUAL"),
                                  QStringLiteral("INICIADO"), QStringLiteral("MAIOR"), QStringLiteral("MAIOR IGUAL"),
                                  QStringLiteral("MENOR"), QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
    return l;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : Form(owner, QStringLiteral("F_FiltroGlobal2")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Filtro"));
    setKeyPreview(true);
    const BarraJanela barra = MontaBarra(this);
    d->B_OK = BotaoBarra(barra, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    d->B_Cancela = BotaoBarra(barra, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());

    d->Q_Criterio = std::make_unique<platform::db::MemTable>();
    DefineTabelaCriterios(*d->Q_Criterio);
    d->Q_Criterio->open();
    // A new row starts as a complete comparison except for its value. CampoDefault is read when
    // the row is created, so it follows the query of the current Filtro call.
    d->Q_Criterio->onNewRecord = [this](platform::db::Dataset& t) {
        t.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
        t.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
        if (t.fieldByName(QStringLiteral("CAMPO")).isNull())
            t.fieldByName(QStringLiteral("CAMPO")).setAsString(CampoDefault);
    };
    // Keeps the values in step with the operator. Going from ENTRE to IGUAL drops the upper bound;
    // NULO passes both tests and so drops both values.
    d->Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).onChange = [this](platform::db::Field& f) {
        const QString op = f.asString();
        if (op == QLatin1String("NULO"))
            d->Q_Criterio->fieldByName(QStringLiteral("VALOR1")).clear();
        if (op != QLatin1String("ENTRE"))
            d->Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
    };
    d->m_ds = std::make_unique<platform::db::DataSource>(d->Q_Criterio.get());
    d->DBCtrlGrid1 = new ui::Grid(barra.Cliente, QStringLiteral("DBCtrlGrid1"));
    ui::setClassIdentity(d->DBCtrlGrid1, "TDBCtrlGrid");
    d->DBCtrlGrid1->setDataSource(d->m_ds.get());
    // The connector, the field and the operator are chosen from their lists: a typed text
    // is taken when it names an entry (in any letter case) and refused otherwise. VALOR1
    // takes nothing under "NULO", VALOR2 only under "ENTRE".
    auto escolha = [](const QStringList& lista, QVariant& v, const QString& recusa) {
        const QString t = v.toString().trimmed();
        for (const QString& item : lista)
            if (item.compare(t, Qt::CaseInsensitive) == 0) {
                // The list's own spelling is stored, so "ou" becomes "OU". Later code compares
                // connectors and operators with exact case and depends on this.
                v = item;
                return;
            }
        throw std::runtime_error(recusa.arg(t).toStdString());
    };
    d->DBCtrlGrid1->addColumn(QStringLiteral("CONECTOR"), QStringLiteral("Critério de Seleção"))->onValidate =
        [escolha](ui::GridColumn&, QVariant& v) {
            escolha({QStringLiteral("E"), QStringLiteral("OU")}, v, QStringLiteral("O conector \"%1\" não é válido."));
        };
    d->DBCtrlGrid1->addColumn(QStringLiteral("CAMPO"), QStringLiteral("Campo"))->onValidate =
        [this, escolha](ui::GridColumn&, QVariant& v) {
            escolha(d->CamposDisponiveis, v, QStringLiteral("O campo \"%1\" não pertence à consulta."));
        };
    d->DBCtrlGrid1->addColumn(QStringLiteral("OPERADOR"), QStringLiteral("Operador"))->onValidate =
        [escolha](ui::GridColumn&, QVariant& v) {
            escolha(Operadores(), v, QStringLiteral("O operador \"%1\" não é válido."));
        };
    d->DBCtrlGrid1->addColumn(QStringLiteral("VALOR1"), QStringLiteral("Valor"))->onValidate =
        [this](ui::GridColumn&, QVariant&) {
            // The refusal is a silent abort, unlike the list columns, which give a message.
            if (d->Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString() == QLatin1String("NULO"))
                platform::db::abort();
        };
    d->DBCtrlGrid1->addColumn(QStringLiteral("VALOR2"), QString())->onValidate = [this](ui::GridColumn&, QVariant&) {
        if (d->Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString() != QLatin1String("ENTRE"))
            platform::db::abort();
    };
    barra.Cliente->layout()->addWidget(d->DBCtrlGrid1);
    // The navigator: insert and delete (without confirmation).
    d->DBNavigator1 = new ui::Panel(barra.Cliente, QStringLiteral("DBNavigator1"));
    auto* ln = new QHBoxLayout(d->DBNavigator1);
    auto* insere = new ui::SpeedButton(d->DBNavigator1, QStringLiteral("NavInsere"), QStringLiteral("+"));
    auto* exclui = new ui::SpeedButton(d->DBNavigator1, QStringLiteral("NavExclui"), QStringLiteral("-"));
    ln->addWidget(insere);
    ln->addWidget(exclui);
    ln->addStretch();
    barra.Cliente->layout()->addWidget(d->DBNavigator1);
    AoClicar(insere, this, [this] { d->Q_Criterio->insert(); });
    AoClicar(exclui, this, [this] {
        // The second test lets a newly inserted row that was not yet posted be discarded even when
        // the table counts as empty.
        if (!d->Q_Criterio->isEmpty() || d->Q_Criterio->isEditing())
            d->Q_Criterio->remove();
    });
    // The proof has a query of its own, so a refused statement leaves the browse query open on its
    // rows.
    d->QryTeste = std::make_unique<platform::db::Query>();

    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Cancela, this, [this] { B_CancelaClick(); });
    EscCancela(this, [this] { B_CancelaClick(); });
    finishCreate();
}

TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    // The members in d are destroyed before the base part of the form. Detaching here keeps the
    // grid from pointing to a data source that is already gone.
    d->DBCtrlGrid1->setDataSource(nullptr);
}

void TF_FiltroGlobal2::setCamposDisponiveis(const QStringList& campos) { d->CamposDisponiveis = campos; }
bool TF_FiltroGlobal2::OK() const { return d->OK; }
platform::db::MemTable& TF_FiltroGlobal2::Q_Criterio() { return *d->Q_Criterio; }

void TF_FiltroGlobal2::B_OKClick()
{
    // Posts the row still being edited, so that the value typed last takes part in the filter.
    if (d->Q_Criterio->isEditing())
        d->Q_Criterio->post();
    m_aceito = true;
    // Outside a modal run there is no result to set, and m_aceito alone carries the choice.
    if (runningModal())
        setModalResult(ui::ModalResult::Ok);
}

void TF_FiltroGlobal2::B_CancelaClick()
{
    // Rows already posted in the grid are not undone; cancelling just keeps them from being
    // applied.
    m_aceito = false;
    if (runningModal())
        setModalResult(ui::ModalResult::Cancel);
}

// Appends one line per row to condicao and one entry per value to parametros, and returns false
// when there is no row. The rows are joined without parentheses, so SQL precedence applies: A, OU
// B, E C is read as A OR (B AND C). On a refusal condicao and parametros may be partly filled and
// must be dropped.
bool TF_FiltroGlobal2::montaCondicao(platform::db::Query& tabela, QStringList& condicao,
                                     std::vector<Parametro>& parametros)
{
    static const QHash<QString, QString> operadores = {
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")}, {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")}, {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
        {QStringLiteral("IGUAL"), QStringLiteral("=")}, {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")}, {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")}, {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL")}, {QStringLiteral("DENTRO"), QStringLiteral("IN")}};
    bool primeira = true;
    for (d->Q_Criterio->first(); !d->Q_Criterio->eof(); d->Q_Criterio->next()) {
        const QString escrito = d->Q_Criterio->fieldByName(QStringLiteral("CAMPO")).asString().trimmed();
        const QString op = d->Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString();
        // The field and the operator are those of the dialog's lists: a row naming a
        // column the browse query does not show, or an operator of no list, is refused.
        QString campo;
        // The statement receives the query's spelling of the name, not the one in the row. Rows
        // kept from an earlier call are checked against the present query here, which the grid's
        // validation cannot do for them.
        for (const QString& nome : tabela.fieldNames())
            if (nome.compare(escrito, Qt::CaseInsensitive) == 0)
                campo = nome;
        if (campo.isEmpty())
            throw CriterioForaDaLista(QStringLiteral("O campo \"%1\" não pertence à consulta.").arg(escrito));
        if (!operadores.contains(op))
            throw CriterioForaDaLista(QStringLiteral("O operador \"%1\" não é válido.").arg(op));
        const QString valor1 = d->Q_Criterio->fieldByName(QStringLiteral("VALOR1")).asString().trimmed();
        const QString valor2 = d->Q_Criterio->fieldByName(QStringLiteral("VALOR2")).asString().trimmed();
        platform::db::Field* f = tabela.findField(campo);
        // A column without a field object is treated as text.
        const bool data = f && (f->kind() == FieldKind::Date || f->kind() == FieldKind::DateTime);
        auto liga = [&](const QString& v) {
            Parametro p;
            // The number comes from the values collected so far, not from the row, because DENTRO
            // and ENTRE take several. After two values the next name is CRITERIO_3.
            p.nome = QStringLiteral("CRITERIO_") + QString::number(parametros.size() + 1);
            p.data = data;
            if (data) {
                // The day must exist and the text must match in full: 31/02/2024 and an empty text
                // are both refused. The browse query is still unchanged when the abort leaves this
                // method.
                const QDate d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
                if (!d.isValid()) {
                    ui::dialogs().error(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
                    platform::db::abort();
                }
                // Dates are bound with time zero: 05/03/2024 becomes 5 March 2024, 00:00.
                p.valor = QDateTime(d, QTime(0, 0));
            } else {
                p.valor = v.isEmpty() ? QVariant() : QVariant(v);
            }
            parametros.push_back(p);
            // The caller gets just the placeholder; the typed value never enters the SQL text.
            return QLatin1Char(':') + p.nome;
        };
        QString valor;
        if (op == QLatin1String("NULO")) {
        } else if (op == QLatin1String("DENTRO")) {
            // "10, 20,30" gives "( :CRITERIO_1, :CRITERIO_2, :CRITERIO_3 )" when these are the
            // first values. An empty VALOR1 still yields one item, since splitting an empty text
            // returns one entry.
            QStringList itens;
            for (const QString& e : valor1.split(QLatin1Char(',')))
                itens << liga(e.trimmed());
            valor = QStringLiteral("( ") + itens.join(QStringLiteral(", ")) + QStringLiteral(" )");
        } else if (op == QLatin1String("INICIADO")) {
            // The wildcard belongs to the bound value: "AN" travels as "AN%" and the statement
            // shows a plain placeholder.
            valor = liga(valor1 + QLatin1Char('%'));
        } else if (op == QLatin1String("FINALIZADO")) {
            valor = liga(QLatin1Char('%') + valor1);
        } else if (op == QLatin1String("CONTENDO")) {
            valor = liga(QLatin1Char('%') + valor1 + QLatin1Char('%'));
        } else if (op == QLatin1String("ENTRE")) {
            // Bound in two statements so that the lower limit surely takes the lower number.
            valor = liga(valor1);
            valor += QStringLiteral(" AND ") + liga(valor2);
        } else {
            valor = liga(valor1);
        }
        QString conector;
        // The first row's connector is ignored, as nothing precedes it. The marker line is what a
        // later Filtro looks for to cut this part off again.
        if (primeira) {
            condicao << MarcadorWhere << QStringLiteral("WHERE ");
        } else {
            conector = d->Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).asString() == QLatin1String("OU")
                           ? QStringLiteral("OR")
                           : QStringLiteral("AND");
        }
        primeira = false;
        // A second row OU, CODIGO, ENTRE, 1, 5 after one single-value row becomes OR, the quoted
        // name, then "BETWEEN :CRITERIO_2 AND :CRITERIO_3". For NULO valor is empty and the line
        // ends after IS NULL.
        condicao << conector + QStringLiteral("  ") + NomeEntreAspas(campo) + QLatin1Char(' ') +
                        operadores.value(op, QStringLiteral("=")) + QLatin1Char(' ') + valor;
    }
    return !primeira;
}

bool TF_FiltroGlobal2::TestaCriterio(const QStringList& condicao, bool comCriterios,
                                     const std::function<void(platform::db::Query&)>& liga)
{
    try {
        d->QryTeste->close();
        // The test line goes at the very end, so condicao must come without its order part.
        // Without criteria it opens the WHERE itself, which requires a base statement that can
        // still take one there.
        d->QryTeste->sql().setLines(condicao + QStringList{comCriterios ? QStringLiteral("AND 1 = 0")
                                                                     : QStringLiteral("WHERE 1 = 0")});
        // Binding follows the new text, because the parameters are looked up by the names that
        // text contains.
        liga(*d->QryTeste);
        d->QryTeste->open();
        d->QryTeste->close();
        return true;
    } catch (const std::exception&) {
        d->QryTeste->close();
        return false;
    }
}

void TF_FiltroGlobal2::Filtro(platform::db::Query& MTable)
{
    d->CamposDisponiveis = MTable.fieldNames();
    CampoDefault = d->CamposDisponiveis.value(0);
    ParametersValues.clear();
    for (const platform::db::Param& p : MTable.params())
        ParametersValues.push_back(p.value());
    // Copies, because the statement of MTable is replaced further down and these values must
    // outlast its parameter list.
    std::vector<platform::db::Param> guardados(MTable.params().begin(), MTable.params().end());
    QStringList condicao = MTable.sql().lines();
    QStringList ordem;

    d->Q_Criterio->first();
    d->OK = false;
    m_aceito = false;
    const ui::ModalResult r = showModal();
    if (!(m_aceito || r == ui::ModalResult::Ok)) {
        ParametersValues.clear();
        return;
    }
    if (d->Q_Criterio->isEditing())
        d->Q_Criterio->post();
    d->Q_Criterio->first();
    const int ultimaOrdem = UltimaLinhaCom(condicao, MarcadorOrderBy);
    if (ultimaOrdem >= 0) {
        ordem = condicao.mid(ultimaOrdem);
        condicao = condicao.mid(0, ultimaOrdem);
    }
    const int ultimaWhere = UltimaLinhaCom(condicao, MarcadorWhere);
    if (ultimaWhere >= 0)
        condicao = condicao.mid(0, ultimaWhere);

    std::vector<Parametro> parametros;
    bool comCriterios = false;
    try {
        comCriterios = montaCondicao(MTable, condicao, parametros);
    } catch (const CriterioForaDaLista& e) {
        ParametersValues.clear();
        ui::dialogs().error(QStringLiteral("Erro no Critério de Seleção!\r") + QString::fromStdString(e.what()));
        return;
    }
    auto ligaTudo = [&](platform::db::Query& q) {
        // The saved values go first. They may include CRITERIO_n from an earlier filter, which the
        // new criteria then overwrite; a saved name that the new text lacks is skipped.
        for (const platform::db::Param& p : guardados)
            if (platform::db::Param* alvo = q.params().findParam(p.name()))
                alvo->assign(p);
        for (const Parametro& p : parametros) {
            platform::db::Param& alvo = q.paramByName(p.nome);
            if (p.data)
                alvo.setAsDateTime(p.valor.toDateTime());
            else
                alvo.setAsString(p.valor.toString());
        }
    };
    bool provado = TestaCriterio(condicao, comCriterios, ligaTudo);
    if (provado) {
        // The proof returns no row; a criterion can still fail on the rows themselves (a
        // text compared with a number column). Then the browse query goes back to its
        // statement and its rows, as for a refusal.
        const QStringList anteriores = MTable.sql().lines();
        // Remembered so that a failed attempt reopens the query only if the caller had it open.
        const bool aberta = MTable.active();
        MTable.close();
        MTable.sql().setLines(condicao + ordem);
        ligaTudo(MTable);
        try {
            MTable.open();
            d->OK = true;
        } catch (const std::exception&) {
            MTable.close();
            // The old text returns before the values, as its parameter names have to exist again
            // to receive them. An error in the reopening that follows goes to the caller.
            MTable.sql().setLines(anteriores);
            for (const platform::db::Param& p : guardados)
                if (platform::db::Param* alvo = MTable.params().findParam(p.name()))
                    alvo->assign(p);
            if (aberta)
                MTable.open();
            provado = false;
        }
    }
    if (!provado) {
        ui::dialogs().error(QStringLiteral("Erro no Critério de Seleção!"));
    }
    ParametersValues.clear();
}
