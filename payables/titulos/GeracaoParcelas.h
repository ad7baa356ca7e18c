#pragma once
// Instalments of a payable title: copies of the title, each with its own number, due date
// and value, with the title's cost distribution spread to each of them. The whole series
// is written in one transaction: a refusal or a database error leaves no instalment.
//
//   payables::PedidoParcelas p;
//   p.titulo = chave; p.quantidade = QStringLiteral("3"); p.modo = payables::ModoPrazo::ProjecaoDias;
//   p.inicio = vencimentoOriginal; p.passoDias = 30;
//   const auto r = payables::geraParcelas(conn, p);
//   if (!r.erro.isEmpty()) dialogs().error(r.erro);
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace payables {

// How the due dates follow each other.
enum class ModoPrazo {
    DataFixa = 0,      // every instalment on the start date
    DiaFixo = 1,       // the start date's day, one month further each time
    ProjecaoDias = 2,  // the previous due date plus the day step
};

// A title number split into prefix, instalment part and suffix: "1234-1/3", "1234/1".
struct NumeroParcela {
    QString prefixo;
    QString parcela;
    QString sufixo;
};

// "/" counts as "-"; the prefix stands before the first separator, the instalment part
// up to the second one, the suffix after it. A number without separator is all prefix,
// with an empty instalment part.
NumeroParcela separaNumero(const QString& numero);

// The counter of the first new instalment: the instalment part + 1, an empty part
// counting as 1; for a part that is not a whole number 2 for a contract, else 1.
int contadorInicial(const NumeroParcela& numero, bool contrato);

// prefix + "-" + counter, and "/" + suffix when there is one.
QString montaNumero(const NumeroParcela& numero, int contador);

// Months added the database way: the same day of the month, or the month's last day when
// the month is shorter or when the date is the last day of its own month.
QDate somaMeses(const QDate& data, int meses);

// Due date of instalment i (from 1) in the mode; `anterior` is the previous instalment's
// due date (unused for i = 1).
QDate vencimentoParcela(ModoPrazo modo, const QDate& inicio, const QDate& anterior, int passoDias, int i);

struct PedidoParcelas {
    qint64 titulo = 0;            // the current title (SEQUENCIAL_TITULO_PAGAR)
    QString quantidade;           // as typed: number of instalments
    ModoPrazo modo = ModoPrazo::ProjecaoDias;
    QDate inicio;                 // start date (the title's original due date)
    int passoDias = 30;
    bool previsao = false;        // new titles as forecasts (origin "P")
    QVariant empresaLocal;        // collecting place of the forecasts
    QDate emissao;                // emission date of the forecasts
    bool contrato = false;        // the current title is the first instalment of a contract
    double valorContrato = 0;
    QString usuario;              // creator of the new titles
    qint64 codigoUsuario = 0;
    bool conferirRateio = true;   // false: the caller has checked the title's distribution itself
};

struct ResultadoParcelas {
    QString erro;                 // the refusal shown to the user; empty when the series was made
    QList<qint64> chaves;         // the keys of the new titles, in order
    qint64 ultimaChave() const { return chaves.isEmpty() ? 0 : chaves.last(); }
};

// Makes the series. Refusals come back in `erro` with nothing written; a database error
// is thrown after the whole series was rolled back.
ResultadoParcelas geraParcelas(platform::db::Connection& conn, const PedidoParcelas& pedido);

// The check that the title's cost lines add up to its value when its species demands a
// distribution (both formatted with two decimals); the refusal text, empty when it passes.
QString verificaRateio(platform::db::Connection& conn, qint64 titulo);

// Copies the cost lines of `origem` to the title `destino` (only when it has none yet),
// the last line absorbing the difference so that they add up to `valor`.
void copiaCustosParcela(platform::db::Connection& conn, double valor, qint64 destino, qint64 origem);

} // namespace payables
