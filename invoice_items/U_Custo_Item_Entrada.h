#pragma once
// Goods value, unit price and unit cost of an incoming-invoice item, and the average cost
// of the items of an imported invoice. Plain routines on the caller's datasets: the item row
// being edited (the invoice editor's Q_Item_Entrada) and the invoice row (the list's
// Q_Nota_Entrada). Nothing is written to the database; the item row is posted by its owner.
//
// Roundings: R2 is two decimals with halves away from zero (the "0.00" format read back);
// Redonda is the database's ROUND; TruncaCentavos cuts to the cent.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform::db { class Dataset; }

// The database's ROUND(valor, casas): halves away from zero on the decimal value.
double Redonda(double Valor, int CasasDecimais);
// Two decimals, halves away from zero, as formatting with "0.00" and reading back gives.
double R2(double Valor);
// Cuts x to the cent toward zero, with 0.0001 of a cent of tolerance: whole part plus
// Trunc(fraction x 100 + 0.0001) / 100.
double TruncaCentavos(double Valor);

// VALOR_MERCADORIA := Redonda(QUANTIDADE_CONVERSAO x VALOR_UNITARIO_ITEM, 2) less the item
// discount (the percentage when not 0, else VALOR_DESCONTO_ITEM). DescontoDigitado is the
// discount value being entered; above the gross value it is refused with a warning,
// VALOR_DESCONTO_ITEM is cleared and the focus goes to EdtDesconto (when given).
void Valor_Total_Item(platform::db::Dataset& Item, double DescontoDigitado, QWidget* EdtDesconto);

// A missing unit price (0 or less) from a goods value above 0: the gross value divided by
// QUANTIDADE_CONVERSAO, not rounded. Without a purchase quantity no price is derived.
void Valor_Unitario_Item(platform::db::Dataset& Item);

// One row's cost: its goods value plus the taxes not credited, its freight, its share of the
// invoice's expenses, ST and interstate difference, less its share of the invoice discount
// and the credited taxes (rounded by R2); and its stock quantity QUANTIDADE_UND. The row
// has the item columns and TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA, DESPESAS_ACESSORIAS_NOTA.
struct CustoItem {
    double custo = 0;
    double quantidade = 0;
};
// CalculaDiferencialAliquota, when given, recomputes the edited item's interstate difference
// before the difference is read.
CustoItem CustoItemNota(platform::db::Dataset& Linha, const std::function<void()>& CalculaDiferencialAliquota = {});

// The unit cost before and after the computation (the item editor's Custo_medio_unit_old
// and Custo_medio_unit_new).
struct CustoMedioUnitario {
    double anterior = 0;
    double atual = 0;
};

// What the item editor hands to Valor_Unitario besides its rows.
struct GanchosCustoItem {
    std::function<void()> CalculaDiferencialAliquota;   // the edited item's interstate difference
    std::function<void()> Base_Depreciacao_Bem;         // run after a unit cost above 0
};

// While one lives, the complement chain of an invoice is read once and the unit costs walk
// the links read: the refresh of the unit costs of an invoice's items walks the same chain
// for every item, and nothing it writes moves a link. One made inside another adds nothing.
class MemoriaCadeiaComplementos {
public:
    MemoriaCadeiaComplementos();
    ~MemoriaCadeiaComplementos();
    MemoriaCadeiaComplementos(const MemoriaCadeiaComplementos&) = delete;
    MemoriaCadeiaComplementos& operator=(const MemoriaCadeiaComplementos&) = delete;

private:
    bool m_dona = false;
};

// VALOR_UNITARIO of the item row being edited or inserted: the costs of its material in
// every invoice of the complement chain of the invoice (each invoice visited once), divided
// by the stock quantity of the row costed last (the invoice nearest the first of the chain
// in which the material occurs; 1 when that quantity is 0). Before its build-up the item row
// receives the invoice's CODIGO_EMPRESA, TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA,
// DESPESAS_ACESSORIAS_NOTA and FRETE_NOTA. Nothing happens (and nothing is answered) when
// the item dataset is missing, closed or not being edited.
std::optional<CustoMedioUnitario> Valor_Unitario(platform::db::Dataset* Item, platform::db::Dataset& Nota,
                                                 const GanchosCustoItem& Ganchos = {});

// ---------------------------------------------------------------- average cost of an import

// The asset state of the item editor the depreciation base depends on.
struct EstadoBemCustoMedio {
    int controlePatrimonial = 0;   // 1 when assets are controlled
    double valorUnitarioOld = 0, valorUnitarioNew = 0;
    double quantidadeOld = 0, quantidadeNew = 0;
    double valorBaseCiapOld = 0, valorBaseCiapNew = 0;
};

// What the average cost is handed explicitly: the invoice row, the item row, the release
// state of the difference base and the invoice editor's occurrence-bulletin flag.
struct EntradaCustoMedio {
    platform::db::Dataset& nota;
    platform::db::Dataset& item;
    bool liberaBaseDiferencial = false;
    int solicitaBoletimOcorrencia = 0;
    EstadoBemCustoMedio bem;
};

// The build-up of the average cost: CustoItemNota on the goods value before the item
// discount (VALOR_MERCADORIA + VALOR_DESCONTO_ITEM), with the share cut by TruncaCentavos.
CustoItem CustoItemNotaMedio(platform::db::Dataset& Linha, const std::function<void()>& CalculaDiferencial = {});
// The interstate difference of the item row: base and value from the package with the
// calculation form; the form is written into the item only when the invoice row's
// FORMA_CALCULO_DIFAL is not blank. Answers the form used.
QString CalculaDiferencialAliquotaMedio(const EntradaCustoMedio& Entrada);
// VALOR_BASE_DEPRECIACAO_BEM := VALOR_UNITARIO - VALOR_BASE_CIAP_BEM under asset control,
// unless a base exists and none of the remembered pairs changed.
void AtualizaBaseDepreciacaoCustoMedio(const EntradaCustoMedio& Entrada, const CustoMedioUnitario& Custo);
// Valor_Unitario for the average cost of one item row in edit.
std::optional<CustoMedioUnitario> AtualizaCustoMedioItens(const EntradaCustoMedio& Entrada);
