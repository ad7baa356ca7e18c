#pragma once
// The entry-tax rules of one invoice item, without a window. The keys are read once, when the
// object is made: from the invoice row the category, the entry date, the party's states and
// the party itself (its classification, ClassificacaoParteNota, and its entity: the
// supplier's, or the customer's when the invoice has no supplier); from the item row its fiscal
// classification. Each lookup then asks for its tax's rule (U_Regras_Imposto_Entrada.h): an
// answer of exactly [0] means no rule; a database error is raised.
//
//     RegrasImpostoItem regras(nota, item);
//     const TRetornaRegra icms = regras.ICMS();
//     if (RegraEncontrada(icms)) ...   // the window writes the values through its edits
//
// Columns absent from the invoice row read as null (0, an empty state, no date); the item row
// must have ID_CLASSIFICACAO_FISCAL.
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include <QDateTime>
#include <QString>

namespace platform::db { class Dataset; }

class RegrasImpostoItem {
public:
    RegrasImpostoItem(const platform::db::Dataset& nota, const platform::db::Dataset& item);

    TRetornaRegra ICMS() const;
    TRetornaRegra IPI() const;
    TRetornaRegra PISCOFINS() const;

    // What the lookups use of the party: its nature and enquadramento, its entity (0 for none).
    const ClassificacaoParte& Parte() const { return m_parte; }
    int Entidade() const { return m_entidade; }

    // The party's entity of an invoice row: the supplier's when CODIGO_FORNECEDOR is not 0,
    // else the customer's of CODIGO_CLIENTE; 0 when there is none.
    static double EntidadeDaNota(const platform::db::Dataset& nota);

private:
    int m_categoria = 0;
    QDateTime m_entrada;
    QString m_ufParte, m_ufEmpresa;
    int m_classificacao = 0;
    ClassificacaoParte m_parte;
    int m_entidade = 0;
};
