#pragma once
// The list window's query narrowed to one invoice, and the list's editor put on that row as
// the "&Altera" button hands it over: where the tests of the invoice editor start.
//
//   platform::db::Query& q = lista->Q_Nota_Entrada();
//   ASSERT_EQ(korva::test::abreSoANota(q, sequencial), 1);
//   TF_Nota_Entrada_Detalhe_Novo& e = korva::test::editaNotaDaLista(q);
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/Query.h"

namespace korva::test {

// Opens the list's query on that invoice alone, whatever its company, date and situation;
// gives the rows it holds (1 when the invoice exists).
inline int abreSoANota(platform::db::Query& q, double sequencial)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
    for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, true))
        q.paramByName(nome).setAsString(valor);
    q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(1);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencial);
    q.open();
    return q.recordCount();
}

// The list's editor on the query's current invoice: its client or supplier side, the header
// in edit, the invoice prepared. The tabs' show steps are the caller's.
inline TF_Nota_Entrada_Detalhe_Novo& editaNotaDaLista(platform::db::Query& q)
{
    TF_Nota_Entrada_Detalhe_Novo& e = *F_Nota_Entrada_Detalhe_Novo;
    e.HabilitaFornecedorOuCliente(int(q.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger()));
    e.setMainTable(&q);
    q.edit();
    e.PreparaNota();
    return e;
}

} // namespace korva::test
