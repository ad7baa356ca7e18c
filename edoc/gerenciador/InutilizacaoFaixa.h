#pragma once
// What the NF-e and CT-e voiding dialogs share: the four fields of a range (series, first and
// last number, reason) with their checks, the confirmation, the list of voided ranges and the
// end of a voiding (the fields emptied, the list read again, a failure named).
//
//     edoc::CamposInutilizacao campos = edoc::CamposInutilizacao::cria(pai, formulario);
//     if (!edoc::confirmaInutilizacao()) return;
//     const edoc::FaixaInutilizacao f = edoc::leFaixaInutilizacao(campos);
//     edoc::executaInutilizacao([&] { ... post, store ... }, campos, [&] { ... list again ... });
#include <QString>
#include <QStringList>

#include <functional>

class QFormLayout;
class QTableWidget;
class QWidget;

namespace platform::db { class Query; }
namespace platform::ui { class Edit; }

namespace edoc {

struct CamposInutilizacao {
    platform::ui::Edit* edtSerie = nullptr;
    platform::ui::Edit* edtNumeroInicial = nullptr;
    platform::ui::Edit* edtNumeroFinal = nullptr;
    platform::ui::Edit* edtMotivo = nullptr;   // at most 255 characters

    // "Série", "Faixa Inicial", "Faixa Final" and "Motivo" added to the form.
    static CamposInutilizacao cria(QWidget* pai, QFormLayout* formulario);
};

struct FaixaInutilizacao {
    QString serie, motivo;
    qint64 inicial = 0, final_ = 0;
};

// The range typed: first and last number and series filled (`depoisDaSerie` checks what the
// dialog adds after them), whole positive numbers, not backwards, a reason of 15 characters or
// more; an error box (a warning for a backwards range) and a silent abort otherwise.
FaixaInutilizacao leFaixaInutilizacao(const CamposInutilizacao& campos, const std::function<void()>& depoisDaSerie = {});

// "Deseja realmente Inutilizar essa faixa de numeração?": true for Yes.
bool confirmaInutilizacao();

// The grid of voided ranges: "Série", "Faixa Inicial", "Faixa Final", "Motivo", "Data",
// "Protocolo", "Usuário" and the dialog's own columns after them; read-only.
QTableWidget* criaGradeInutilizacao(QWidget* pai, const QStringList& colunasProprias = {});
// One row per row of the query (SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, DATA_CRIACAO,
// NUMERO_PROTOCOLO, USUARIO_CRIACAO), then the texts `proprias` gives for the row.
void preencheGradeInutilizacao(QTableWidget* grade, platform::db::Query& q,
                               const std::function<QStringList(platform::db::Query&)>& proprias = {});

// Runs the voiding (request and record): afterwards the fields are emptied and `relista`
// lists the ranges again; a failure is the error "Problemas ao inutilizar faixa de
// numeração!" with its message, the fields kept.
void executaInutilizacao(const std::function<void()>& inutiliza, const CamposInutilizacao& campos,
                         const std::function<void()>& relista);

} // namespace edoc
