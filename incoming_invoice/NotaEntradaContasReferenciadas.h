#pragma once
// Which accounts an invoice's financial distribution may use when the invoice relates other
// documents (korva_mat.pkg_nota_entrada.verificanotareferenciada, read by the invoice editor
// when it shows an invoice, `TF_Nota_Entrada_Detalhe_Novo::referenciada`):
//   1  only the accounts of the distribution rows of the incoming invoices it relates;
//   2  only the stock-expense accounts (korva_mat.grupo_conta_contabil) of the material
//      groups of its items (of one item's material, for that item's distribution);
//   other values: no restriction.
// The restriction is an SQL condition on an account-number expression with bound
// parameters, added to the statements that list or check accounts:
//
//   QString sql = "... WHERE CC.CONTA = :conta" + nota_entrada::RestricaoContas(ref, "CC.CONTA");
//   auto st = conexao().prepare(sql);
//   nota_entrada::LigaRestricaoContas(*st, nota);
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace platform::db {
class Statement;
}

namespace nota_entrada {

// The routine's answer for the invoice; 0 for an unknown or empty key.
int VerificaNotaReferenciada(const QVariant& sequencialNota);

// " AND <conta> IN (...)" for 1 and 2, empty otherwise. It binds :NOTA_REF (the invoice)
// and, with porMaterial (2 only), :MATERIAL_REF (the item's material).
QString RestricaoContas(int referenciada, const QString& conta, bool porMaterial = false);

// The account number is open to the invoice (or, with a material, to its item) under the
// restriction; always true for values other than 1 and 2.
bool ContaAberta(int referenciada, const QString& conta, const QVariant& nota, const QVariant& material = {});

// Binds the restriction's parameters that the statement holds.
void LigaRestricaoContas(platform::db::Statement& st, const QVariant& nota, const QVariant& material = {});
// The same as name/value pairs for a search dialog, only those the text holds.
std::vector<std::pair<QString, QVariant>> ParametrosRestricao(const QString& sql, const QVariant& nota,
                                                              const QVariant& material = {});

} // namespace nota_entrada
