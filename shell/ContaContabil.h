#pragma once
// The accounting account of a cost commitment (unified chart of accounts: the commitment's
// number is the account's) and the cost object a cost line takes from it, with no window.
// The invoice header, the invoice's and the item's cost lines and the payable title's cost
// lines all read the account and decide the line's object here.
#include <QString>
#include <QVariant>

namespace platform::db {
class Dataset;
}

namespace contabil {

struct ContaContabil {
    bool existe = false;
    QVariant codigo_empresa;           // the company the account belongs to
    int possui_centro_custo = 0;       // null counts as 0
    int possui_objeto_custo = 0;       // cost objects linked to the account
    QVariant codigo_objeto_custo;      // the only one, when there is exactly one
    QString descricao_objeto_custo;
};

// The account of the commitment `codigoEmpenho` for `empresa`: the company's own account
// of that number, else the one of the company whose branch `empresa` is. A blank code, or
// one without a commitment or an account, reads as an account that does not exist.
ContaContabil LeContaContabil(const QVariant& codigoEmpenho, double empresa);

// What a cost line's object is after its account.
enum class ObjetoDaConta {
    Unico,       // a cost centre with exactly one object: the line takes it and may not change it
    Escolhido,   // a cost centre with none or several objects: the user chooses
    Nenhum,      // no cost centre (or no account): the line has no object
};
ObjetoDaConta ObjetoCustoDaConta(const ContaContabil& conta);

// Writes the line's CODIGO_OBJETO_CUSTO and DESCRICAO_OBJETO_CUSTO after the account (the
// only object, or empty without a cost centre; a chosen object stays) and answers the
// decision. The dataset must be in edit or insert; a field it lacks is left out.
ObjetoDaConta AplicaObjetoCusto(platform::db::Dataset& linha, const ContaContabil& conta);

} // namespace contabil
