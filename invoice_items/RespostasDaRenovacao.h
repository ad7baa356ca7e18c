#pragma once
// What the unit-cost refresh of an invoice's items (ItensNotaEntrada::atualizaDadosCustoMedioUnitario)
// reads again for every item: the reference rows its checks read (the entry category, the
// CFOP, the tax situations, the credit rules of a CFOP, the supplier's kind of person, the
// unit conversion of a material). While a RenovacaoDeItens lives they are answered once per
// distinct statement and values: nothing the refresh writes changes them, and each item read
// each of them again, several of them twice.
//
//     const RenovacaoDeItens renovacao;                       // for the whole refresh
//     const auto linha = linhaDeReferencia(sql, {cst});      // once per distinct cst
//
// Outside a refresh every call runs its statement.
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class RenovacaoDeItens {
public:
    RenovacaoDeItens();
    ~RenovacaoDeItens();
    RenovacaoDeItens(const RenovacaoDeItens&) = delete;
    RenovacaoDeItens& operator=(const RenovacaoDeItens&) = delete;

private:
    bool m_dona = false;   // the outermost scope owns the answers
};

// The first row of a statement on the main connection (each column's value, null as an
// invalid QVariant), nullopt without rows; once per distinct set of values while a refresh
// runs. The values bind in the order of the statement's parameters.
std::optional<std::vector<QVariant>> linhaDeReferencia(const QString& sql, const std::vector<QVariant>& valores);
