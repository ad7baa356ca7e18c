#pragma once
// The payment history of a payable title, with no window inside: its rows (direct payments,
// statement payments, those waiting for approval, reversed payments and their reversals),
// the totals paid by currency, the currencies the history shows, what the payments not tied
// to an instruction paid and the value still open. The title editor's "Histórico Pagamento"
// tab binds its grid and panels to the two datasets and shows what this class works out.
//
//   payables::HistoricoPagamento h(Q_Baixa, Q_Resumo);
//   h.prepara();                                        // statements and formats, once
//   h.abreBaixas(chave, hoje);                          // the rows, ordered by date
//   h.abreResumo(chave, h.moedas(chave));               // VALOR_LIQUIDADO_N, _1_E, _2_E
//   const double pago = h.valorBaixado(chave, hoje);    // HIST-0031: 530.00
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::db {
class Field;
class Query;
} // namespace platform::db

namespace payables {

// The installation's currencies and the title's foreign payment currencies: the installation's
// `conta_moeda_internacional`, and the first and second currency other than the national one
// that the title's direct payments were made in (in order of payment).
struct MoedasHistorico {
    QString cifraNacional, cifraEstrangeira1;    // of MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1
    int contaMoedaInternacional = 0;
    QVariant moedaInternacional1, moedaInternacional2;
    QString cifraInternacional1, cifraInternacional2;
    bool lida = false;                           // the configuration row exists
};

// The currency lines of the history's panels. A hidden line keeps the label it had.
struct LinhasMoedaHistorico {
    struct Linha {
        bool visivel = false;
        QString rotulo;                          // "Liquidado (EUR) " when visible
    };
    QString moedaNacional;                       // "Moeda Nacional (R$) "; empty: left as it is
    QString sufixoMoedaEstrangeira;              // " (EUR) " after the title's currency once paid in a foreign one
    Linha estrangeira1, estrangeira2;
};

class HistoricoPagamento {
public:
    // `baixas`: the history rows (SEQUENCIAL, HOJE); `resumo`: the totals by currency
    // (SEQUENCIAL, MI1, MI2). Both stay the caller's.
    HistoricoPagamento(platform::db::Query& baixas, platform::db::Query& resumo);

    // The statements of both datasets and the display formats of their money columns.
    void prepara();
    // The history statement as prepared; a filter changes the dataset's text, this stays.
    static QString sqlBaixas();
    static QString sqlResumo();

    // The history of title `chave` on `hoje` (its day's start), `filtro` put at the
    // statement's "/*FILTRO*/" mark (a condition on the direct payments, alias P).
    void abreBaixas(double chave, const QDateTime& hoje, const QString& filtro = {});
    // What the title's direct payments not tied to an instruction paid, gross, a reversal
    // subtracting its payment again. Leaves the history open with that filter.
    double valorBaixado(double chave, const QDateTime& hoje);

    // The installation's currencies (unread without a configuration row) and the title's
    // foreign payment currencies.
    MoedasHistorico moedas(double chave) const;
    // The totals paid by currency for title `chave`, the foreign ones by `m`.
    void abreResumo(double chave, const MoedasHistorico& m);

    // "Em Aberto": the open value of the history's current row, or the title's updated value
    // (`valorAtualizado`, as displayed) when it has no payment.
    QString emAberto(const platform::db::Field& valorAtualizado) const;

    // Which foreign lines the panels show and with which symbols: none without the
    // configuration row; else the national symbol, and by what the installation counts
    // (`conta_moeda_internacional`, MOEDA_ESTRANGEIRA1) and what the title was paid in.
    static LinhasMoedaHistorico linhasMoeda(const MoedasHistorico& m);

private:
    platform::db::Query& m_baixas;
    platform::db::Query& m_resumo;
};

} // namespace payables
