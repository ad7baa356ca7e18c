#pragma once
// What a material gives an invoice item when its code is typed, read from the database with no
// window: the register's data, the warehouse of a new item and the automatic cost discount.
// The item editor's material exit (EntradaMaterial) writes them and shows what is missing.
#include <QVariant>

#include <optional>

namespace platform::db {
class Dataset;
} // namespace platform::db

// The material's data into the item row: NOME_MATERIAL (with a return bulletin on the invoice
// the product's export description, for a product loaded in a container of the bulletin's
// order, else its billing description, else the material's name), UNIDADE_ENTRADA and its
// description, DESTACA_IPI_BASE_CALCULO_ICMS, ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, NCM (digits
// only), POSSUI_COMPOSICAO and the box quantity's format (decimals for a composed product).
// Nothing is written when the register has no such material.
void CompletaDadosMaterial(platform::db::Dataset& item, const QVariant& material, bool boletimNaNota);

// The warehouse a new item of the material takes in the company: the material's own when it is
// of the company (or of no company); otherwise the first warehouse of an active stock of the
// material in the company, else the material's own.
struct AlmoxarifadoItem {
    QVariant codigo;       // null: the item keeps its warehouse
    bool falta = false;    // no warehouse at all ("Este material não possui almoxarifado !")
};
AlmoxarifadoItem AlmoxarifadoDoItem(const QVariant& material, const QVariant& empresa);

// The item's PERCENTUAL_DESCONTO when the company's material parameters give an automatic
// cost discount to a material sold as a product in the material's own unit: 0 for a product
// with PIS/COFINS substitution, else the company's percentage. None when the company gives no
// automatic discount or the material has no such product.
std::optional<QVariant> DescontoAutomaticoCusto(const QVariant& material, const QVariant& empresa);
