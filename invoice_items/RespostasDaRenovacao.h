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

// The answers linhaDeReferencia would give a statement for each of many sets of values, read
// before they are asked, a few dozen sets to a statement (one round trip each on a server
// instead of one per item). Sets already answered are left, and so is a set whose statement
// gives more than one row (which is its first depends on the statement alone); a statement
// that fails answers nothing (each set is then read when asked, and fails there). Nothing
// outside a refresh.
void antecipaLinhasDeReferencia(const QString& sql, const std::vector<std::vector<QVariant>>& valores);
