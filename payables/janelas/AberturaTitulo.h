#pragma once
// What a payable title's state says about its opening in the title editor, with no window
// inside: which tab and buttons a title of each origin has, what the payment approval locks,
// what a closed invoice or an entry-tax rule leaves open, which origins may be chosen, and
// what the opening writes into the title (the default origin, an invoice's new title, a
// return title the caller prepared). The editor gathers the state, asks, and enables, shows
// and writes by the answers.
//
//   payables::EstadoAberturaTitulo e;                 // read from the title and the list
//   e.edicao = true; e.origem = "D"; e.aprovacaoPagamento = true; e.situacaoAprovacao = "A";
//   payables::AberturaTitulo a(e);
//   a.aprovacao();                                    // Aprovacao::Travado: the header locked
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::db {
class Dataset;
} // namespace platform::db

namespace payables {

struct EstadoAberturaTitulo {
    bool insercao = false;             // a new title
    bool edicao = false;               // a stored title opened for change
    bool editando = false;             // the title in insert or edit
    bool daNota = false;               // the invoice editor works through the list
    QString origem;                    // ORIGEM as read, before the default
    QString situacaoAprovacao;         // SITUACAO_APROVACAO
    bool aprovacaoPagamento = false;   // the setting APROVACAO_PAGAMENTO is 1
    bool cadastroContrato = false;     // the list works for the contract register
    bool integrado = false;            // DATA_INTEGRACAO set and NUMERO_RECNO_DATAFLEX not 0
    bool notaFechada = false;          // the title's invoice is closed (or an automatic freight title)
    bool tributacaoEntrada = false;    // SEQUENCIAL_TRIBUTACAO_ENTRADA set
};

class AberturaTitulo {
public:
    explicit AberturaTitulo(EstadoAberturaTitulo estado);

    // The payment approval of a stored title opened for change: none without the setting;
    // an approved or visaed title locked (a forecast, origin P, keeping its dates, value and
    // number open); any other situation open.
    enum class Aprovacao { SemRegra, Travado, PrevisaoAprovada, Livre };
    Aprovacao aprovacao() const;

    // The "Nota Entrada" tab (and the contract label) of a title of an invoice, a contract or
    // an advance (origins M, T, A).
    bool abaNotaEntrada() const;
    // The origin group on a new title and on an opened forecast: open, except for a forecast
    // of the contract register.
    bool origemLivre() const;
    // A title that came from the integration may have its origin chosen again (not for an
    // invoice's title).
    bool origemEscolhidaDeNovo() const;
    // The origin group never takes a conversion (O); an opened title never takes payroll (L).
    bool origemTravada() const { return m_e.origem == QLatin1String("O"); }
    bool folhaNaoEscolhida() const { return m_e.editando; }
    // An advance (A): its origin, supplier and instalments locked.
    bool adiantamento() const { return m_e.origem == QLatin1String("A"); }
    // Contract titles are made by the contract: no new title from the editor.
    bool semNovoTitulo() const;
    // An invoice's title (M): its company and supplier come from the invoice.
    bool travaEmpresaEFornecedor() const { return m_e.origem == QLatin1String("M"); }

    // A closed invoice's title, or one of an entry-tax rule: everything locked but the two
    // "Modifica" buttons; an entry-tax title keeps its remarks and occurrences open.
    enum class TravaNota { Nenhuma, NotaFechada, TributoEntrada };
    TravaNota travaNota() const;

    // The origin an opened title without one takes ("M"); none when it has one.
    std::optional<QString> origemPadrao() const;

private:
    EstadoAberturaTitulo m_e;
};

// The invoice editor's new title (flag "Adiciona", "AdicionaImpostoRetido" or "Modifica"):
// the user types its due dates unless a payment condition proposed them (they are cleared);
// true when the collecting place's and the company's exits run, the focus going to the due date.
bool preparaTituloDaNota(platform::db::Dataset& titulo, const QString& flag, bool vencimentoProposto);

// A return title the caller prepared: its company, client (as supplier, with the name of
// korva_mat.fornecedor), value, and `agora` as its emission.
struct TituloDevolucao {
    double empresa = 0, cliente = 0, valor = 0;
};
void preencheTituloDevolucao(platform::db::Dataset& titulo, const TituloDevolucao& devolucao, const QDateTime& agora);

// Whether a cheque was already requested for the stored title (korva_fin.titulo_pagar.PEDIDO_CHEQUE 1).
bool chequeJaPedido(double chave);
// The user's right to change the cost distribution (korva_rh.funcionario.ALTERAR_DISTRIBUICAO);
// none without an employee row.
std::optional<bool> permiteAlterarDistribuicao();

} // namespace payables
