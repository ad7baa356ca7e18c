// Purchase orders of the third mapping window (the header memo, the orders the items
// carry, the direct-order flag, the cost split of a direct-application material over its
// orders), the search lists of the grids and the DANFE preview.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"

#include "edoc/ManagerAPIWeb.h"
#include "platform/net/HttpClient.h"
#include "shell/C_PesquisaGlobal.h"
#include "platform/ui/Form.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace platform;

using xml_import::cents;
using xml_import::num;
using xml_import::txt;

// Turns the order lines of the window into database lookups, and the searches of the grids into a
// chosen code. Lists of values travel through KORVA.CLAUSULA_IN: a method takes a key from
// chaveClausula, clears it, inserts a row per value and runs SQL that reads those rows. Methods
// share the key numbers (0 for flag and cost split, 2 for order merge and item list, 3 and 4 for
// the searches), so none may call another on the same number while it still needs its rows. The
// current row of m_RxMemoryData supplies the material to the searches and the cost split, so it
// must be positioned first.
QString NucleoDePara::retornaNumeroOrdem(const QString& ordem)
{
    // The text is cut by position: "2023/145" gives the year 2023 from the first four characters
    // and the number 145 from the sixth on. The character between them is skipped without being
    // looked at, so a year of another length would shift both parts.
    const double ano = TextoParaValor(ordem.left(4), 0);
    const double numero = TextoParaValor(ordem.mid(5), 0);
    db::Query q(QStringLiteral("SELECT NUMERO_ORDEM FROM KORVA_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = :ANO"
                               " AND NUMERO_ORDEM_COMPRA = :NUMERO"));
    q.paramByName(QStringLiteral("ANO")).setAsFloat(ano);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numero);
    q.open();
    // An empty string tells the caller that no order has this year and number;
    // atualizaOrdensCompra then leaves the item's order out of the memo.
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Sets m_ordemCompraDireta to 1 or 0 from the orders listed in the window. The first row returned
// decides: DIRETA equal to 1 gives 1, while another value or no matching order gives 0.
void NucleoDePara::verificaOrdemCompraDireta()
{
    // Reset before the early return, so that a window without orders ends with 0 and not with the
    // answer of an earlier check.
    m_ordemCompraDireta = 0;
    const QStringList linhas = linhasOrdemCompra();
    if (linhas.isEmpty())
        return;
    const int chave = chaveClausula(0);
    // Cleared before filling as well as after the query: rows left by a run that stopped halfway
    // would otherwise count as orders of this one.
    LimpaClausulaIn(chave);
    for (const QString& l : linhas)
        InsereClausulaIn(chave, l);
    // Orders are compared as text, year, slash and number joined, so an inserted line has to have
    // exactly that form, such as 2023/145, to find its order.
    db::Query q(QStringLiteral("SELECT DIRETA FROM KORVA_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA IN"
                               " (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"));
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.open();
    m_ordemCompraDireta = !q.isEmpty() && q.field(0).asInteger() == 1 ? 1 : 0;
    LimpaClausulaIn(chave);
}

// Rebuilds the memo as the union of the orders already listed and those the items carry, then
// refreshes the materials' data from the result. Without item orders it returns at once and leaves
// the memo as it is.
void NucleoDePara::atualizaOrdensCompra()
{
    if (m_RxMemoryOrdemCompra.isEmpty())
        return;
    // The window's own two keys: another user's window never reads or clears them.
    const int digitadas = chaveClausula(1), dosItens = chaveClausula(2);
    m_RxMemoryOrdemCompra.first();
    LimpaClausulaIn(dosItens);
    LimpaClausulaIn(digitadas);
    // The listed orders are stored in the key table before the memo is cleared below. Swapping the
    // two steps would lose what the user had entered.
    for (const QString& l : linhasOrdemCompra())
        InsereClausulaIn(digitadas, l);
    ctl->Memo_OrdemCompra->clear();
    for (m_RxMemoryOrdemCompra.first(); !m_RxMemoryOrdemCompra.eof(); m_RxMemoryOrdemCompra.next()) {
        const QString numero = retornaNumeroOrdem(txt(m_RxMemoryOrdemCompra, "NUMERO_ORDEM_COMPRA"));
        // An order the database does not know comes back empty and is skipped, so it adds no blank
        // line to the memo.
        if (!numero.isEmpty())
            InsereClausulaIn(dosItens, numero);
    }
    // GROUP BY merges the two lists: with A and B listed and B and C on the items, the memo gets
    // A, B and C once each. The query sets no sort order, so the lines may come back in another
    // sequence than they were entered.
    db::Query q(QStringLiteral("SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (:DIGITADAS, :ITENS) GROUP BY CARACTER"));
    q.paramByName(QStringLiteral("DIGITADAS")).setAsInteger(digitadas);
    q.paramByName(QStringLiteral("ITENS")).setAsInteger(dosItens);
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next())
        linhas << q.field(0).asString();
    ctl->Memo_OrdemCompra->setPlainText(linhas.join(u'\n'));
    LimpaClausulaIn(dosItens);
    LimpaClausulaIn(digitadas);
    // Called last, once the memo holds the merged list, because the materials' data depends on the
    // orders listed there.
    atualizaDadosMateriais();
}

void NucleoDePara::geraRateioOrdemCompraMaterial(double material)
{
    carregaDistribuicaoOrdem(material);
}

// Fills m_RxMDistribuicaoCusto with one row per account and cost object found on the orders for
// this material. The query uses the parameter but the filter uses ProdutoPara of the current item,
// so the caller must pass the current item's material; otherwise the new rows would be hidden by
// the filter.
void NucleoDePara::carregaDistribuicaoOrdem(double material)
{
    // The distribution of the current item's material: kept once it has rows.
    const double atual = TextoParaValor(txt(m_RxMemoryData, "ProdutoPara"), 0);
    // The material code is captured by value because the filter stays installed after this method
    // returns. Codes are compared as whole numbers, which avoids comparing them as floating point
    // values.
    m_RxMDistribuicaoCusto.setFilter([atual](db::Dataset& d) { return qint64(num(d, "ProdutoPara")) == qint64(atual); });
    // Switched off and on again so that the rows are judged by the new condition and not by the
    // one left from another item. The filter stays on, so later readers of the dataset see just
    // this material's rows.
    m_RxMDistribuicaoCusto.setFiltered(false);
    m_RxMDistribuicaoCusto.setFiltered(true);
    if (!m_RxMDistribuicaoCusto.isEmpty())
        return;
    // Without orders there is nothing to divide the cost by, and the distribution stays empty.
    const QStringList linhas = linhasOrdemCompra();
    if (linhas.isEmpty())
        return;
    const int chave = chaveClausula(0);
    LimpaClausulaIn(chave);
    for (const QString& l : linhas)
        InsereClausulaIn(chave, l);
    // The inner SUM totals each group and the outer one, over the whole result, totals the groups:
    // 300.00 and 100.00 give 400.00 and shares of 0.75 and 0.25. NULLIF turns a zero total into
    // null, which avoids a division by zero. The left joins keep purchase items that have no
    // request, account or cost object, so their value still counts in the total.
    db::Query q(QStringLiteral(
        "SELECT IC.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO DESC_EMPENHO, S.CODIGO_OBJETO_CUSTO,"
        " OC.DESCRICAO DESC_OBJETO_CUSTO, SUM(IC.VALOR_TOTAL) VALOR_TOTAL,"
        " SUM(IC.VALOR_TOTAL) / NULLIF(SUM(SUM(IC.VALOR_TOTAL)) OVER (), 0) RATEIO"
        " FROM KORVA_MAT.ITEM_COMPRA IC"
        " LEFT JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = IC.ID_ITEM_COMPRA"
        " LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = S.CODIGO_EMPENHO"
        " LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO"
        " WHERE IC.CODIGO_MATERIAL = :CODIGO_MATERIAL"
        " AND IC.ANO_ORDEM_COMPRA || '/' || IC.NUMERO_ORDEM_COMPRA IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"
        " GROUP BY IC.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, OC.DESCRICAO"));
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(material);
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.open();
    // RATEIO: each group's share of the material's total over the orders; the shares add up
    // to 1, and a total of 0 gives none.
    if (!q.isEmpty() && q[QStringLiteral("RATEIO")].isNull()) {
        // The total is the same divisor for every group, so a zero total already shows in the
        // first row, before a row has been appended. The key is cleared here because the exception
        // skips the clearing at the end of the method.
        LimpaClausulaIn(chave);
        throw db::Error(QStringLiteral("Os itens do material %1 nas ordens de compra somam zero: o custo não pode ser rateado.")
                            .arg(qlonglong(material)));
    }
    for (q.first(); !q.eof(); q.next()) {
        const double rateio = q[QStringLiteral("RATEIO")].asFloat();
        m_RxMDistribuicaoCusto.append();
        // The item id and the warehouse come from the window's current item, while the account and
        // the cost object come from the purchase request. The current item must therefore not
        // change while this loop runs.
        m_RxMDistribuicaoCusto[QStringLiteral("id_item")].setValue(m_RxMemoryData[QStringLiteral("id_item")].value());
        m_RxMDistribuicaoCusto[QStringLiteral("ProdutoPara")].setAsString(q[QStringLiteral("CODIGO_MATERIAL")].asString());
        m_RxMDistribuicaoCusto[QStringLiteral("CodigoAlmoxarifado")].setValue(m_RxMemoryData[QStringLiteral("CodigoAlmoxarifado")].value());
        m_RxMDistribuicaoCusto[QStringLiteral("CodigoContaContabil")].setAsFloat(TextoParaValor(q[QStringLiteral("CODIGO_EMPENHO")].asString(), 0));
        m_RxMDistribuicaoCusto[QStringLiteral("ContaContabil")].setAsString(q[QStringLiteral("DESC_EMPENHO")].asString());
        // The cost object is written just for a positive code; otherwise the field stays unset in
        // the new row.
        const double objeto = q[QStringLiteral("CODIGO_OBJETO_CUSTO")].asFloat();
        if (objeto > 0)
            m_RxMDistribuicaoCusto[QStringLiteral("CodigoObjetoCusto")].setAsString(QString::number(qlonglong(objeto)));
        m_RxMDistribuicaoCusto[QStringLiteral("ObjetoCusto")].setAsString(q[QStringLiteral("DESC_OBJETO_CUSTO")].asString());
        // Takes this group's share of one amount of the item and rounds it to cents. Each amount
        // is rounded before the sum below, so the result can differ by a cent from rounding the
        // net value once.
        const auto parte = [&](const char* coluna) { return cents(rateio * num(m_RxMemoryData, coluna)); };
        // With a share of 0.75, a product value of 100.00, a discount of 10.00, no extra expenses
        // and freight of 5.00, the row gets 75.00 - 7.50 + 0.00 + 3.75 = 71.25.
        double valor = parte("ProdutoValor") - parte("DescontoItem") + parte("DespesasAcessorias") + parte("ValorFrete");
        // Where the item's net value leaves the IPI out (NF-e 3.10), so does its cost split.
        if (Geracao.ipiEStNoRateio)
            valor += parte("ValorIPI") + parte("VALOR_ICMS_ST_RETIDO");
        m_RxMDistribuicaoCusto[QStringLiteral("Valor")].setAsFloat(valor);
        m_RxMDistribuicaoCusto.post();
    }
    LimpaClausulaIn(chave);
}

QString NucleoDePara::pesquisaCodigo(int Indice)
{
    return retornaPesquisa(Indice);
}

// Builds the SQL of the list that Tipo asks for, lets the user pick a row and returns the code as
// text, empty when the search gives back no value. The kinds 0 to 7 are built here and the rest go
// to pesquisaOutros.
QString NucleoDePara::retornaPesquisa(int Tipo)
{
    // Values of the window go through the window's own key of the key table; the lists
    // paste no value into their text.
    const int chave = chaveClausula(3);
    LimpaClausulaIn(chave);
    const auto valor = [&](const QVariant& v) { InsereClausulaIn(chave, v); };
    // abrePesquisa receives plain SQL text without parameters, so the key itself is written into
    // the statement as digits. Text values are read back through the column CARACTER and numbers
    // through NUMERO.
    const QString k = QString::number(chave);
    const QString em = QStringLiteral(" (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = ") + k + QStringLiteral(")");
    const QString numeroEm = QStringLiteral(" (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = ") + k + QStringLiteral(")");
    QString sql;
    const QString material = txt(m_RxMemoryData, "ProdutoPara");
    switch (Tipo) {
    case 0: {
        const QStringList linhas = linhasOrdemCompra();
        if (linhas.isEmpty()) {
            sql = QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM KORVA_MAT.V_MATERIAL"
                                 " WHERE SITUACAO = 'D' ORDER BY CODIGO_MATERIAL");
        } else {
            for (const QString& l : linhas)
                valor(l);
            // The first half lists the materials on the orders and the second half every material
            // with SITUACAO 'D', without an order. Oracle sorts nulls last in ascending order, so
            // ORDER BY 2, 1 puts the order materials on top. UNION ALL keeps both rows of a
            // material that is on an order.
            sql = QStringLiteral(
                      "SELECT * FROM (SELECT M.CODIGO_MATERIAL \"Código\", SUBSTR(IC.ANO_ORDEM_COMPRA || '/' || IC.NUMERO_ORDEM_COMPRA, 1, 15)"
                      " \"Ordem Compra\", M.NOME \"Descrição\" FROM KORVA_MAT.ITEM_COMPRA IC"
                      " JOIN KORVA_MAT.V_MATERIAL M ON M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL"
                      " WHERE M.SITUACAO = 'D' AND IC.ANO_ORDEM_COMPRA || '/' || IC.NUMERO_ORDEM_COMPRA IN")
                  + em
                  + QStringLiteral(" UNION ALL SELECT M.CODIGO_MATERIAL, NULL, M.NOME FROM KORVA_MAT.V_MATERIAL M"
                                   " WHERE M.SITUACAO = 'D') ORDER BY 2, 1");
        }
        break;
    }
    case 1: {
        // The supplier of the issuer's entity, or (the first window) the first supplier whose
        // CNPJ is the issuer's, as the window's CFOP check reads it.
        db::Query f(Geracao.fornecedorDaCfopPeloCgc
                        ? QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.UF FROM KORVA_MAT.FORNECEDOR F"
                                         " WHERE KORVA.SO_NUMERO(F.CGC) = KORVA.SO_NUMERO(:CNPJ) ORDER BY F.CODIGO_FORNECEDOR")
                        : QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.UF FROM KORVA_MAT.FORNECEDOR F"
                                         " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE E.CPF_CNPJ = :CNPJ"));
        f.paramByName(QStringLiteral("CNPJ")).setAsString(m_FCNPJEmitente);
        f.open();
        // Must run before m_ExisteRegraNFE and m_SQLRegraCFOPNFE are read below. Where a rule
        // exists its SQL is used as it stands, and the supplier's state plays no part.
        defineRegraCfop();
        if (m_ExisteRegraNFE) {
            sql = m_SQLRegraCFOPNFE;
        } else {
            db::Query e(QStringLiteral("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E"));
            e.paramByName(QStringLiteral("E")).setAsFloat(CodigoEmpresa);
            e.open();
            // True just when both the supplier and the company are found and their UF is the same.
            // Supplier SP with company SP lists the DE operations; supplier MG with company SP, or
            // a supplier that is not found, lists the FE ones.
            const bool dentro = !f.isEmpty() && !e.isEmpty() && f.field(1).asString() == e.field(0).asString();
            valor(dentro ? QStringLiteral("DE") : QStringLiteral("FE"));
            sql = QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_MAT.NATUREZA_OPERACAO"
                                 " WHERE OPERACAO = 'E' AND TIPO_NATUREZA IN")
                  + em + QStringLiteral(" ORDER BY 1");
        }
        break;
    }
    case 2:
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_TRIBUTARIA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                             " ORDER BY 1");
        break;
    case 3:
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                             " WHERE OPERACAO = 'E' ORDER BY 1");
        break;
    case 4:
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\""
                             " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'E' ORDER BY 1");
        break;
    case 5: {
        // The company's active warehouses that stock the row's material (company and
        // material each under a key of its own).
        valor(CodigoEmpresa);
        // Company and material are both numbers and would land in the same column. Under one key,
        // company 3 and material 120 would also match company 120 and material 3.
        const int chaveMaterial = chaveClausula(4);
        LimpaClausulaIn(chaveMaterial);
        InsereClausulaIn(chaveMaterial, TextoParaValor(material, 0));
        sql = QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" FROM KORVA_MAT.V_ALMOXARIFADO A"
                             " WHERE A.CODIGO_EMPRESA IN") + numeroEm
              + QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_MAT.ESTOQUE S WHERE S.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
                               " AND S.CODIGO_MATERIAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = ")
              + QString::number(chaveMaterial) + QStringLiteral(")) ORDER BY 1");
        // This case opens the search itself because it has two keys to clear afterwards; the
        // common ending below clears just one.
        const QString codigo = abrePesquisa(sql).toString();
        LimpaClausulaIn(chave);
        LimpaClausulaIn(chaveMaterial);
        return codigo;
    }
    case 6:
        sql = QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_MAT.FORNECEDOR ORDER BY 1");
        break;
    case 7:
        // The list holds the units into which this material has a registered conversion, so a
        // material without conversions gets an empty list.
        valor(TextoParaValor(material, 0));
        sql = QStringLiteral("SELECT U.CODIGO_UNIDADE_MEDIDA \"Código\", U.DESCRICAO \"Descrição\" FROM KORVA_MAT.UNIDADE_MEDIDA U"
                             " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE C WHERE C.UNIDADE_MEDIDA_CONVERSAO ="
                             " U.CODIGO_UNIDADE_MEDIDA AND C.CODIGO_MATERIAL IN")
              + numeroEm + QStringLiteral(") ORDER BY 1");
        break;
    default:
        // The accounts, cost objects and remittance invoices are listed by their own
        // routines; any other kind lists nothing.
        return pesquisaOutros(Tipo);
    }
    // The rows must stay under the key until the search has closed, since the list reads them
    // while it is open. They are cleared just after the user's choice is back.
    const QString codigo = abrePesquisa(sql).toString();
    LimpaClausulaIn(chave);
    return codigo;
}

// Handles the kinds that depend on settings in Geracao: 8 and 9 need listasDeRateio and 10 needs
// listaDeRemessa. With the setting off, or for another kind, it returns an empty string without
// opening a search.
QString NucleoDePara::pesquisaOutros(int Tipo)
{
    if (Tipo == 8 || Tipo == 9)
        return Geracao.listasDeRateio ? pesquisaDistribuicao(Tipo) : QString();
    if (Tipo != 10 || !Geracao.listaDeRemessa)
        return {};
    // The supplier and the material each under a key of its own.
    const int chave = chaveClausula(3), chaveMaterial = chaveClausula(4);
    LimpaClausulaIn(chave);
    LimpaClausulaIn(chaveMaterial);
    InsereClausulaIn(chave, codigo_fornecedor);
    const QString material = txt(m_RxMemoryData, "ProdutoPara");
    InsereClausulaIn(chaveMaterial, TextoParaValor(material, 0));
    const QString k = QString::number(chave);
    // Outgoing invoices name a customer, so the supplier is matched to that customer through the
    // ID_ENTIDADE they share. The join with the items gives one row per item, and DISTINCT reduces
    // them to one row per invoice. ORDER BY 2 lists the oldest date first.
    const QString sql = QStringLiteral(
                            "SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\" FROM KORVA_MAT.NOTA_SAIDA NS"
                            " JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
                            " AND CP.REMESSA_ARMAZENAGEM = 1"
                            " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
                            " JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = C.ID_ENTIDADE"
                            " JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
                            " JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                            " WHERE NS.SITUACAO = 'I' AND F.CODIGO_FORNECEDOR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = ")
                        + k + QStringLiteral(") AND P.CODIGO_MATERIAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = ")
                        + QString::number(chaveMaterial) + QStringLiteral(") ORDER BY 2");
    const QString codigo = abrePesquisa(sql).toString();
    LimpaClausulaIn(chave);
    LimpaClausulaIn(chaveMaterial);
    return codigo;
}

// Builds the account list for kind 8 and the cost object list otherwise. It reuses the key number
// of retornaPesquisa, which works because that method has inserted nothing by the time it hands
// over.
QString NucleoDePara::pesquisaDistribuicao(int Tipo)
{
    const int chave = chaveClausula(3);
    LimpaClausulaIn(chave);
    const QString k = QString::number(chave);
    const QString numeroEm = QStringLiteral(" (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = ") + k + QStringLiteral(")");
    const QString textoEm = QStringLiteral(" (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = ") + k + QStringLiteral(")");
    QString sql;
    if (Tipo == 8) {
        // The active accounts of the material's group: its own account, else those linked to
        // the group, or every account when the group takes all consumption accounts; always
        // of an expense or non-operating account group.
        InsereClausulaIn(chave, TextoParaValor(txt(m_RxMemoryData, "ProdutoPara"), 0));
        const QString base = QStringLiteral("SELECT P.CODIGO_EMPENHO \"Conta Contábil\", P.DESCRICAO \"Descrição\""
                                            " FROM KORVA_GER.EMPENHO P"
                                            " JOIN KORVA_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
                                            " AND GE.TIPO IN ('D', 'I')");
        // This join refers to the alias G, so it can be appended just after a piece of SQL that
        // has already introduced KORVA_MAT.GRUPO under that name.
        const QString doMaterial = QStringLiteral(" JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA"
                                                  " AND M.CODIGO_GRUPO = G.CODIGO_GRUPO AND M.CODIGO_MATERIAL IN")
                                   + numeroEm;
        // The three parts of the UNION exclude each other for a given group. A group with account
        // 10 and no flag lists account 10 even if others are linked to it; the links count when
        // its own account is null; a flag of 1 skips both and lists every active account. NVL
        // makes a null flag count as 0.
        sql = QStringLiteral("SELECT DISTINCT X.\"Conta Contábil\", X.\"Descrição\" FROM (") + base
              + QStringLiteral(" JOIN KORVA_MAT.GRUPO G ON G.CODIGO_EMPENHO = P.CODIGO_EMPENHO") + doMaterial
              + QStringLiteral(" WHERE NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND P.ATIVO = 1 UNION ") + base
              + QStringLiteral(" JOIN KORVA_MAT.GRUPO_OBJETO_EMPENHO GO ON GO.CODIGO_EMPENHO = P.CODIGO_EMPENHO"
                               " JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = GO.CODIGO_FAMILIA AND G.CODIGO_GRUPO = GO.CODIGO_GRUPO")
              + doMaterial
              + QStringLiteral(" WHERE G.CODIGO_EMPENHO IS NULL AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND P.ATIVO = 1"
                               " UNION ")
              + base + QStringLiteral(" WHERE P.ATIVO = 1 AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO G") + doMaterial
              + QStringLiteral(" WHERE G.PERMITE_TODAS_CONTAS_CONSUMO = 1)) X ORDER BY 1");
    } else {
        // The user's active cost objects; only the account's own when it names more than one.
        const QString conta = m_RxMDistribuicaoCusto[QStringLiteral("CodigoContaContabil")].isNull()
            ? QString()
            : QString::number(m_RxMDistribuicaoCusto[QStringLiteral("CodigoContaContabil")].asFloat(), 'f', 0);
        // Counts the cost objects linked to the account in this company. Without an account the
        // count stays 0 and no query is run, so the list is not narrowed below.
        const int daConta = conta.isEmpty()
            ? 0
            : xml_import::conexao()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO"
                                         " WHERE CONTA = :1 AND CODIGO_EMPRESA = :2"),
                          {conta, CodigoEmpresa})
                  .toInt();
        // USER is the Oracle session user, so the list depends on the database login: it shows the
        // active cost objects assigned to the employee with that USERNAME.
        sql = QStringLiteral("SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O"
                             " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (SELECT F.CODIGO_OBJETO_CUSTO"
                             " FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO F JOIN KORVA_RH.FUNCIONARIO U"
                             " ON U.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO WHERE U.USERNAME = USER)");
        if (daConta > 1) {
            // Account and company can share one key here because the account is inserted as text
            // and the company as a number, and each condition reads its own column.
            InsereClausulaIn(chave, conta);
            InsereClausulaIn(chave, CodigoEmpresa);
            sql += QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO"
                                  " FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CONTA IN")
                   + textoEm + QStringLiteral(" AND CO.CODIGO_EMPRESA IN") + numeroEm + QStringLiteral(")");
        }
        // The sort is added last because the narrowing condition above, when it applies, has to
        // come before it in the statement.
        sql += QStringLiteral(" ORDER BY 1");
    }
    const QString codigo = abrePesquisa(sql).toString();
    LimpaClausulaIn(chave);
    return codigo;
}

// Accepts an address when it is a valid http or https URL, carries no user information and names
// the same host as the configured server, whatever the letter case. An empty reply or a bare path
// such as /nota.pdf has no host and is refused.
bool NucleoDePara::EnderecoDanfeAceito(const QString& endereco, const QString& servidor)
{
    const QUrl url(endereco.trimmed()), base(servidor.contains(QStringLiteral("://")) ? servidor : QStringLiteral("http://") + servidor);
    const QString esquema = url.scheme().toLower();
    return url.isValid() && (esquema == QStringLiteral("http") || esquema == QStringLiteral("https")) && !url.host().isEmpty()
           && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && url.userInfo().isEmpty();
}

// Looks at the first five bytes of the content. An error page delivered with status 200 is refused
// here, and so is an empty body.
bool NucleoDePara::ConteudoEhPdf(const QByteArray& conteudo) { return conteudo.startsWith("%PDF-"); }

// Works in steps that each stop with an exception on failure: ask for the address, check it,
// download, check the content, write, open. Nothing is written to disk before the content has
// passed the check.
void NucleoDePara::btnPreviewClick()
{
    // The DANFE of the document (its own access key), asked of the fiscal-document manager
    // server as the list window asks it (basic authentication of the company's settings).
    // The reply names where the PDF is: it is fetched only from that same server and opened
    // only when it is a PDF.
    const QString chave = SomenteNumeros(ChaveDoDocumento()).isEmpty() ? nChaveAcesso : SomenteNumeros(ChaveDoDocumento());
    // The file is named after the access key in the temporary folder, so previewing the same
    // document again overwrites the earlier copy.
    const QString arquivo = QDir(QDir::tempPath()).filePath(chave + QStringLiteral(".pdf"));
    edoc::ClienteManager cliente;
    cliente.configura(edoc::LeParametrosManager(CodigoEmpresa), edoc::Autenticacao::Basica);
    const QString endereco =
        cliente.get(QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + QString::fromUtf8(edoc::CodificaValor(chave))
                    + QStringLiteral("&Url=1"))
            .trimmed();
    // This check has to stay ahead of the download, because the address comes from the reply and
    // not from the company's settings. The message shows at most 200 characters of it.
    if (!EnderecoDanfeAceito(endereco, cliente.ServerURL()))
        throw db::Error(QStringLiteral("O gerenciador de documentos fiscais indicou o DANFE em um endereço fora do seu servidor (%1): "
                                       "o arquivo não foi baixado.")
                            .arg(endereco.left(200)));
    // The download is a separate request with nothing but the URL set; the authentication
    // configured on cliente is not passed on to it.
    net::HttpRequest pedido;
    pedido.url = endereco;
    const net::HttpReply r = net::send(pedido);
    if (r.status != 200 || !ConteudoEhPdf(r.body))
        throw db::Error(QStringLiteral("O DANFE da chave %1 não veio como um arquivo PDF do gerenciador de documentos fiscais.").arg(chave));
    QFile f(arquivo);
    // The number of bytes written is compared with the size of the body, so a file cut short, for
    // example by a full disk, raises the error and is not opened.
    if (!f.open(QIODevice::WriteOnly) || f.write(r.body) != r.body.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o DANFE em %1.").arg(arquivo));
    // Closing flushes the buffered bytes, so the program that opens the file finds it complete.
    f.close();
    AbreArquivo(arquivo);
}

// Lets the user pick an open purchase order of the document's issuer, adds it to the memo and then
// refreshes the data that depends on the memo.
void NucleoDePara::B_OrdemCompraClick()
{
    // The global search dialog when the library has one, else one of this window's own.
    std::unique_ptr<TF_PesquisaGlobal> propria;
    // p just points to the dialog in use. A dialog created here belongs to propria, which is
    // declared outside the block so that it lives until the method ends; the global dialog is left
    // alone.
    TF_PesquisaGlobal* p = F_PesquisaGlobal;
    if (!p) {
        propria = std::make_unique<TF_PesquisaGlobal>(this);
        p = propria.get();
    }
    db::Query& q = p->Query();
    q.close();
    // Every window shows the amounts as text of the mask, with thousands groups and two
    // decimals; the first window reads the process from its own table, the others from the
    // order. All list an order whatever its index (none, or one not registered) and its
    // materials' group (none).
    const bool processoDoCadastro = Geracao.processoCompraDoCadastro;
    // Gives the index value on the issue date, or 1 when it is null or zero, so an order without
    // an index keeps its amounts: 500.00 at an index of 5.2 becomes 2600.00, and without one stays
    // 500.00.
    const QString fator = QStringLiteral("NVL(NULLIF(korva_fin.valor_indice(o.codigo_indice, :data_emissao), 0), 1)");
    // The amount still to be received: 10 units ordered, 4 received and a price of 2.50 give 15.00
    // before the index is applied. The factor stands outside the SUM, so o.codigo_indice has to
    // remain in the GROUP BY of the query.
    const QString pendente = QStringLiteral("SUM((i.quantidade - NVL(i.quantidade_recebida, 0)) * i.valor_unitario) * ") + fator;
    const QString valor = QStringLiteral("o.valor_total * ") + fator;
    // In an Oracle mask G and D stand for the group and decimal separators, so the characters
    // shown follow the settings of the session.
    auto montante = [](const QString& expressao) { return QStringLiteral("TO_CHAR(%1, '999G999G999G999D99')").arg(expressao); };
    // The alias p exists just when the join with processo_compra is put in at the end of the
    // statement, so this choice and that join must change together.
    const QString processo = processoDoCadastro ? QStringLiteral("p") : QStringLiteral("o");
    // One row per order with at least one approved item not fully received. An order qualifies
    // when its supplier has the issuer's CNPJ, has the issuer as head office, shares the issuer's
    // head office, or is that head office. Every column shown outside the SUM has to be in the
    // GROUP BY as well. The column "Valor Índice" shows the order total before the index is
    // applied.
    q.setSql(QStringLiteral(
        "SELECT SUBSTR(o.ano_ordem_compra || '/' || o.numero_ordem_compra, 1, 12) \"Ordem Compra\", o.numero_ordem \"Documento\","
        "       o.data_emissao \"Data\","
        "       SUBSTR(CASE WHEN %1.numero_processo IS NOT NULL THEN %1.ano_processo || '/' || %1.numero_processo END, 1, 12)"
        "         \"Processo Compra\","
        "       o.previsao_entrega \"Previsão Entrega\", TRUNC(SYSDATE) - TRUNC(o.previsao_entrega) \"Atraso\","
        "       %2 \"Valor\", %3 \"Vr.Pendente\", x.descricao \"Índice\", %4 \"Valor Índice\""
        "  FROM korva_mat.ordem_compra o"
        "  JOIN korva_mat.item_compra i ON i.ano_ordem_compra = o.ano_ordem_compra AND i.numero_ordem_compra = o.numero_ordem_compra"
        "  JOIN korva_mat.material m ON m.codigo_material = i.codigo_material"
        "  %5"
        " WHERE NVL(i.quantidade_recebida, 0) < i.quantidade AND o.enviada = 1 AND NVL(i.aprovado, 0) = 1"
        "   AND o.data_baixa IS NULL AND o.aprovado = 'S' AND o.codigo_empresa = :codigo_empresa"
        "   AND o.codigo_fornecedor IN ("
        "       SELECT f.codigo_fornecedor FROM korva_mat.fornecedor f"
        "        WHERE korva.so_numero(f.cgc) = korva.so_numero(:fornecedor)"
        "           OR korva.so_numero(f.cgc_matriz) = korva.so_numero(:fornecedor)"
        "           OR korva.so_numero(f.cgc_matriz) IN (SELECT korva.so_numero(e.cgc_matriz) FROM korva_mat.fornecedor e"
        "                                                  WHERE korva.so_numero(e.cgc) = korva.so_numero(:fornecedor))"
        "           OR korva.so_numero(f.cgc) IN (SELECT korva.so_numero(e.cgc_matriz) FROM korva_mat.fornecedor e"
        "                                           WHERE korva.so_numero(e.cgc) = korva.so_numero(:fornecedor)))"
        "   /* Filter */"
        " GROUP BY o.ano_ordem_compra, o.numero_ordem_compra, o.numero_ordem, o.data_emissao, %1.ano_processo, %1.numero_processo,"
        "          o.previsao_entrega, o.valor_total, o.codigo_indice, x.descricao"
        " ORDER BY 1")
                 .arg(processo, montante(valor), montante(pendente), montante(QStringLiteral("o.valor_total")),
                      processoDoCadastro ? QStringLiteral(
                                      "LEFT JOIN korva_fin.indice x ON x.codigo_indice = o.codigo_indice"
                                      "  LEFT JOIN korva_mat.processo_compra p"
                                      "    ON p.ano_processo = o.ano_processo AND p.numero_processo = o.numero_processo")
                                : QStringLiteral("LEFT JOIN korva_fin.indice x ON x.codigo_indice = o.codigo_indice")));
    q.paramByName(QStringLiteral("fornecedor")).setAsString(CNPJEmitente());
    // The index is valued on the date entered in the window and not on today's date. A QDateTime
    // built with an empty time starts at midnight.
    q.paramByName(QStringLiteral("data_emissao")).setAsDateTime(QDateTime(ctl->edt_Data->date(), QTime()));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(CodigoEmpresa);
    p->setResultField(2);
    p->setWordSearch(false);
    p->resize(750, p->height());
    // A null or blank result means that no order was chosen, and the method ends before the memo
    // or the item data is touched.
    const QVariant escolhida = p->Open();
    if (xml_import::nulo(escolhida) || escolhida.toString().trimmed().isEmpty())
        return;
    const QString atual = ctl->Memo_OrdemCompra->toPlainText();
    // The order goes on a line of its own below those already there. An empty memo takes it
    // directly, without a blank first line.
    ctl->Memo_OrdemCompra->setPlainText(atual.isEmpty() ? escolhida.toString() : atual + u'\n' + escolhida.toString());
    // The items' material data again under the orders now listed: every item's (nothing
    // when the current item has no material), or the current item's alone in the window
    // that asks for it.
    if (!materialSoDaLinhaAtual())
        atualizaDadosMateriais();
    else if (m_RxMemoryData.active() && !m_RxMemoryData.isEmpty() && !m_RxMemoryData[QStringLiteral("ProdutoPara")].asString().isEmpty())
        rxmDataProdutoChange();
    // Reads the item list again after the memo has changed, so that it includes the order just
    // added.
    atualizaItensCompra();
}

// Empties the memo first and then reloads the list: with no orders left the key receives no rows,
// so the list of order items becomes empty too.
void NucleoDePara::B_LimpaOCClick()
{
    ctl->Memo_OrdemCompra->clear();
    atualizaItensCompra();
}

// Reloads the items of the listed orders into m_qryItensCompra. Its rows stay in the key table
// afterwards; the next call clears them, and so does atualizaOrdensCompra, which uses the same key
// number.
void NucleoDePara::atualizaItensCompra()
{
    const int chave = chaveClausula(2);
    LimpaClausulaIn(chave);
    for (const QString& l : linhasOrdemCompra())
        InsereClausulaIn(chave, l);
    // The query is closed before its key rows are read again, because opening it anew is what
    // makes it see the changed list.
    m_qryItensCompra.close();
    // The statement is set on the first call and kept after that; later calls change just the
    // parameter and the rows under the key.
    if (m_qryItensCompra.sql().isEmpty())
        m_qryItensCompra.setSql(QStringLiteral(
            "SELECT o.ano_ordem_compra || '/' || o.numero_ordem_compra ORDEM_COMPRA, i.codigo_material CODIGO_MATERIAL,"
            "       m.nome DESCRICAO_MATERIAL, i.quantidade QUANTIDADE, m.codigo_unidade_medida CODIGO_UNIDADE_MEDIDA,"
            "       i.valor_unitario VALOR_UNITARIO, i.valor_total VALOR_TOTAL"
            "  FROM korva_mat.ordem_compra o"
            "  JOIN korva_mat.item_compra i ON i.ano_ordem_compra = o.ano_ordem_compra AND i.numero_ordem_compra = o.numero_ordem_compra"
            "  JOIN korva_mat.v_material m ON m.codigo_material = i.codigo_material"
            " WHERE o.ano_ordem_compra || '/' || o.numero_ordem_compra IN (SELECT caracter FROM korva.clausula_in WHERE chave = :chave)"
            " ORDER BY 1, 2"));
    m_qryItensCompra.paramByName(QStringLiteral("chave")).setAsInteger(chave);
    m_qryItensCompra.open();
}
