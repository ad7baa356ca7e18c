/*
 * Reads, checks and carries out the voiding of a range of document numbers, and lists the ranges
 * already voided. The fields are created once on a form, then read back as a trimmed, validated
 * range. A value that fails a check shows a box and ends the operation by exception, so callers
 * get either a usable range or no return at all. The request itself comes in as a callback, and
 * its failures become an error box here. The grid's headings and its row filling are separate
 * functions that must agree on column order.
 */
#include "edoc/gerenciador/InutilizacaoFaixa.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace edoc {

namespace ui = platform::ui;
namespace db = platform::db;

namespace {

// Since db::abort() leaves by exception, the checks below need no return after calling this.
[[noreturn]] void recusaFaixaInutilizacao(const QString& mensagem)
{
    ui::dialogs().error(mensagem);
    db::abort();
}

} // namespace

CamposInutilizacao CamposInutilizacao::cria(QWidget* pai, QFormLayout* formulario)
{
    // Labels are decoded as UTF-8 because "Série" has an accent; object names are plain ASCII.
    auto edit = [&](const char* nome, const char* rotulo) {
        auto* e = new ui::Edit(pai, QString::fromLatin1(nome));
        formulario->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    CamposInutilizacao c;
    c.edtSerie = edit("edtSerie", "Série");
    c.edtNumeroInicial = edit("edtNumeroInicial", "Faixa Inicial");
    c.edtNumeroFinal = edit("edtNumeroFinal", "Faixa Final");
    c.edtMotivo = edit("edtMotivo", "Motivo");
    c.edtMotivo->setMaxLength(255);
    return c;
}

// Checks run in a fixed order and the first failure ends the reading, so the user sees one message
// at a time.
FaixaInutilizacao leFaixaInutilizacao(const CamposInutilizacao& campos, const std::function<void()>& depoisDaSerie)
{
    FaixaInutilizacao f;
    f.serie = campos.edtSerie->text().trimmed();
    f.motivo = campos.edtMotivo->text().trimmed();
    const QString inicial = campos.edtNumeroInicial->text().trimmed(), final_ = campos.edtNumeroFinal->text().trimmed();
    if (inicial.isEmpty())
        recusaFaixaInutilizacao(QStringLiteral("O Campo faixa inicial deve ser preenchido!"));
    if (final_.isEmpty())
        recusaFaixaInutilizacao(QStringLiteral("O Campo faixa final deve ser preenchido!"));
    if (f.serie.isEmpty())
        recusaFaixaInutilizacao(QStringLiteral("O Campo Série deve ser preenchido!"));
    // Runs before the numbers are converted; an exception thrown here ends the reading too.
    if (depoisDaSerie)
        depoisDaSerie();
    // Text such as "12a", or a number too large for 64 bits, clears the flag; "0" converts but
    // fails the positive test.
    bool okIni = false, okFim = false;
    f.inicial = inicial.toLongLong(&okIni);
    f.final_ = final_.toLongLong(&okFim);
    if (!okIni || !okFim || f.inicial <= 0 || f.final_ <= 0)
        recusaFaixaInutilizacao(QStringLiteral("As faixas inicial e final devem ser números inteiros positivos!"));
    // Equal ends pass: 7 to 7 is a range of one number, while 10 to 9 is refused.
    if (f.final_ < f.inicial) {
        ui::dialogs().warning(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"));
        db::abort();
    }
    // Counted after trimming, so padding with spaces does not help: 14 characters are refused, 15
    // pass.
    if (f.motivo.size() < 15)
        recusaFaixaInutilizacao(QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"));
    return f;
}

bool confirmaInutilizacao()
{
    return ui::dialogs().confirm(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::Buttons::YesNo)
           == ui::ModalResult::Yes;
}

QTableWidget* criaGradeInutilizacao(QWidget* pai, const QStringList& colunasProprias)
{
    auto* grade = new QTableWidget(pai);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    // preencheGradeInutilizacao writes cells by position, so this order must match its values, and
    // colunasProprias must match what `proprias` returns.
    const QStringList titulos = QStringList{QStringLiteral("Série"), QStringLiteral("Faixa Inicial"), QStringLiteral("Faixa Final"),
                                            QStringLiteral("Motivo"), QStringLiteral("Data"), QStringLiteral("Protocolo"),
                                            QStringLiteral("Usuário")}
                                + colunasProprias;
    // The columns must exist first, as Qt labels only those already there.
    grade->setColumnCount(int(titulos.size()));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    return grade;
}

void preencheGradeInutilizacao(QTableWidget* grade, db::Query& q, const std::function<QStringList(db::Query&)>& proprias)
{
    // Drops the rows of the previous listing but keeps the headings.
    grade->setRowCount(0);
    for (q.first(); !q.eof(); q.next()) {
        const int l = grade->rowCount();
        grade->insertRow(l);
        QStringList valores{q.fieldByName(QStringLiteral("SERIE")).asString(),
                            q.fieldByName(QStringLiteral("NUMERO_INICIAL")).asString(),
                            q.fieldByName(QStringLiteral("NUMERO_FINAL")).asString(),
                            q.fieldByName(QStringLiteral("MOTIVO")).asString(),
                            q.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                            q.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).asString(),
                            q.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString()};
        if (proprias)
            valores += proprias(q);
        // The grid takes ownership of each item.
        for (int c = 0; c < valores.size(); ++c)
            grade->setItem(l, c, new QTableWidgetItem(valores.at(c)));
    }
}

void executaInutilizacao(const std::function<void()>& inutiliza, const CamposInutilizacao& campos, const std::function<void()>& relista)
{
    try {
        inutiliza();
        // Reached only when inutiliza() did not throw, so a refused request leaves the typed
        // values for another try.
        for (ui::Edit* e : {campos.edtSerie, campos.edtNumeroInicial, campos.edtNumeroFinal, campos.edtMotivo})
            e->clear();
        relista();
    } catch (const db::Abort&) {
        // Passed on before the general handler, so an abort shows no second box.
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + QString::fromUtf8(e.what()));
    }
}

} // namespace edoc
