#include "invoice_items/ItensNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/RespostasDaRenovacao.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TableWrites.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QRegularExpression>
#include <QSet>

#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

using namespace platform;

namespace {


// The item query: every stored column of the item with the descriptions and invoice values
// the item editor reads. The LIBERADO_*1 aliases are the release flags with null as 0.
// The PIS/COFINS base-exception flags are those of the item's PIS/COFINS situation (0 without
// one), ahead of the item's own columns so that they carry the names (the stored copies come
// as NAME_1): an item written without them (an import) still follows its situation.
const char* const sqlItensInicio =
    "SELECT /*PRG #1754*/ NVL(SPC.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,"
    " NVL(SPC.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, NVL(SPC.DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_BASE_COFINS,"
    " NVL(SPC.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(SPC.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS,"
    " I.*, 0 SELECIONADO,"
    " NVL(I.LIBERADO_VALOR_ICMS_NFE, 0) LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE, 0) LIBERADO_VALOR_IPI_NFE1,"
    " NVL(I.LIBERADO_VALOR_PIS_NFE, 0) LIBERADO_VALOR_PIS_NFE1, NVL(I.LIBERADO_VALOR_COFINS_NFE, 0) LIBERADO_VALOR_COFINS_NFE1,"
    " NVL(I.LIBERADO_VALOR_ISS, 0) LIBERADO_VALOR_ISS1, NVL(I.LIBERA_VALOR_DESONERACAO, 0) LIBERA_VALOR_DESONERACAO1,"
    // a product of the material on the invoice's return bulletin names the item: its export
    // description when the bulletin's order loaded it in a container, else its billing one
    " NVL((SELECT MIN(CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.CONTAINER_PRODUTO CP"
    "                                    WHERE CP.NUMERO_PEDIDO = B.NUMERO_PEDIDO"
    "                                      AND CP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)"
    "                       THEN P.DESCRICAO_EXPORTACAO ELSE P.DESCRICAO_FATURAMENTO END)"
    "        FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B"
    "        JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
    "        JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
    "       WHERE B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL),"
    "     M.NOME) NOME_MATERIAL,";
// The material's average cost, which only the items grid shows; the date read once for the
// statement, as Oracle reads SYSDATE, not once per row.
const char* const sqlItensCustoMedio =
    " KORVA_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL, (SELECT SYSDATE FROM DUAL), N.CODIGO_EMPRESA) CUSTO_MEDIO,";
const char* const sqlItensDescricoes =
    " CASE WHEN BOL.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL THEN 'Pedido: ' || BOL.NUMERO_PEDIDO || ' - '"
    "   || CASE WHEN BOL.OPERACAO = 'I' THEN 'Integral' ELSE 'Parcial' END END DESC_BOLETIM,"
    // the account of the invoice's first cost row, in the invoice's company: of the invoice
    // the statement reads, so read once for it rather than once per item
    " (SELECT MIN(CC.CONTA) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO NC"
    "    JOIN KORVA_MAT.NOTA_ENTRADA NC_N ON NC_N.SEQUENCIAL_NOTA_ENTRADA = NC.SEQUENCIAL_NOTA_ENTRADA"
    "    JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = NC.CODIGO_CONTA_CONTABIL AND CC.CODIGO_EMPRESA = NC_N.CODIGO_EMPRESA"
    "   WHERE NC.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
    "     AND NC.ID_NOTA_ENTRADA_CUSTO = (SELECT MIN(NC2.ID_NOTA_ENTRADA_CUSTO) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO NC2"
    "                                      WHERE NC2.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada))"
    "   CODIGO_CONTA_CONTABIL,"
    " SUBSTR(LPAD(I.CODIGO_MATERIAL, 6, '0') || ' - ' || M.NOME, 1, 200) MATERIAL,"
    " SUBSTR(LPAD(I.CODIGO_ALMOXARIFADO, 4, '0') || ' - ' || A.NOME, 1, 50) ALMOXARIFADO,"
    " M.CODIGO_UNIDADE_MEDIDA UNIDADE_ESTOQUE, NVL(M.UTILIZA_LOTE_VALIDADE, 'N') UTILIZA_LOTE_VALIDADE,"
    " A.NOME NOME_ALMOXARIFADO, U.DESCRICAO DESC_UNIDADE_ENTRADA, NO.DESCRICAO DESCRICAO_NATUREZA_OPERACAO,"
    " (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
    "   WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR)"
    "   CODIGO_MATERIAL_FORNECEDOR,"
    " N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,"
    " N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA, N.CODIGO_FORNECEDOR,"
    " CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.COMPOSICAO CO"
    "   ON CO.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL)"
    "   THEN 1 ELSE 0 END POSSUI_COMPOSICAO,";
// The codes and descriptions of the item editor's asset, import and tax tabs.
const char* const sqlItensAbas =
    // descriptions of the asset and import tabs
    " CAT.DESCRICAO DESC_CATEGORIA, MB.CODIGO_MARCA_BEM, MB.DESCRICAO DESC_MARCA_BEM,"
    " MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM, OC.DESCRICAO DESC_OBJETO_CUSTO, LB.DESCRICAO DESC_LOCAL,"
    " BA.DESCRICAO DESC_AGREGADO, UFD.NOME UF_DESEMBARACO_DESCRICAO, FE.RAZAO_SOCIAL RAZAO_FORNECEDOR_EXPORTADOR,"
    " EI.NOME NOME_INTERMEDIADOR,"
    " CASE WHEN I.DIFERENCIAL_ALIQUOTA > 0 AND I.ALIQUOTA_ESTADO_ORIGEM IS NULL AND I.ALIQUOTA_ICMS_INTERNO > 0"
    "   THEN I.ALIQUOTA_ICMS_INTERNO - I.DIFERENCIAL_ALIQUOTA END ALIQUOTAESTADOORIGEM,";
const char* const sqlItensAbasImpostos =
    // the descriptions and totals the tax tabs show
    " SIT.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, OBS.DESCRICAO DESC_CST_OBS_ICMS, SIPI.DESCRICAO DESCRICAO_SITUACAO_IPI,"
    " SPC.DESCRICAO DESCRICAO_SITUACAO_PIS_COFINS, BC.DESCRICAO DESCRICAO_BASE_CREDITO, TC.DESCRICAO DESCRICAO_TIPO_CREDITO,"
    " TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO,"
    // null without a tax type, as it was read when it came from a subquery
    " CASE WHEN TI.CODIGO_TIPO_IMPOSTO IS NOT NULL THEN NVL(TI.PERMITIR_ALIQUOTAS_DIVERSAS, 0) END PERMITIR_ALIQUOTAS_DIVERSAS,"
    " SRV.DESCRICAO DESCRICAO_TIPO_SERVICO,";
// The same columns for an editor nobody sees: null for the descriptions only the tabs show
// (the checks write some of them, nothing reads them), the codes and the tax type's flag the
// item editor's steps read as the tabs have them.
const char* const sqlItensAbasSemTela =
    " NULL DESC_CATEGORIA, MB.CODIGO_MARCA_BEM, NULL DESC_MARCA_BEM,"
    " MO.CODIGO_MODELO_BEM, NULL DESC_MODELO_BEM, NULL DESC_OBJETO_CUSTO, NULL DESC_LOCAL,"
    " NULL DESC_AGREGADO, NULL UF_DESEMBARACO_DESCRICAO, NULL RAZAO_FORNECEDOR_EXPORTADOR,"
    " NULL NOME_INTERMEDIADOR,"
    " CASE WHEN I.DIFERENCIAL_ALIQUOTA > 0 AND I.ALIQUOTA_ESTADO_ORIGEM IS NULL AND I.ALIQUOTA_ICMS_INTERNO > 0"
    "   THEN I.ALIQUOTA_ICMS_INTERNO - I.DIFERENCIAL_ALIQUOTA END ALIQUOTAESTADOORIGEM,"
    " NULL DESCRICAO_SITUACAO_TRIBUTARIA, NULL DESC_CST_OBS_ICMS, NULL DESCRICAO_SITUACAO_IPI,"
    " NULL DESCRICAO_SITUACAO_PIS_COFINS, NULL DESCRICAO_BASE_CREDITO, NULL DESCRICAO_TIPO_CREDITO,"
    " TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO,"
    " CASE WHEN TI.CODIGO_TIPO_IMPOSTO IS NOT NULL THEN NVL(TI.PERMITIR_ALIQUOTAS_DIVERSAS, 0) END PERMITIR_ALIQUOTAS_DIVERSAS,"
    " NULL DESCRICAO_TIPO_SERVICO,";
const char* const sqlItensPrevidencia =
    " (SELECT NVL(SUM(P.VALOR), 0) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO P"
    "   WHERE P.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND P.TIPO = 'P') PREV_VALOR_PROCESSO_PRINCIPAL,"
    " (SELECT NVL(SUM(P.VALOR), 0) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO P"
    "   WHERE P.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND P.TIPO = 'A') PREV_VALOR_PROCESSO_ADICIONAL,";
// The item's book values in the tax books, 0 without a row: only the item editor's tax tabs show them.
const char* const sqlItensLivros =
    " NVL(VI.VALOR_ICMS_ISENTAS, 0) VALOR_ICMS_ISENTAS, NVL(VI.VALOR_ICMS_OUTRAS, 0) VALOR_ICMS_OUTRAS,"
    " NVL(VI.VALOR_IPI_ISENTAS, 0) VALOR_IPI_ISENTAS, NVL(VI.VALOR_IPI_OUTRAS, 0) VALOR_IPI_OUTRAS,"
    " NVL(VP.BASE_PIS_MI, 0) BASE_PIS_MI, NVL(VP.VALOR_PIS_MI, 0) VALOR_PIS_MI,"
    " NVL(VP.BASE_PIS_NT, 0) BASE_PIS_NT, NVL(VP.VALOR_PIS_NT, 0) VALOR_PIS_NT,"
    " NVL(VP.BASE_PIS_EX, 0) BASE_PIS_EX, NVL(VP.VALOR_PIS_EX, 0) VALOR_PIS_EX,"
    " NVL(VP.BASE_COFINS_MI, 0) BASE_COFINS_MI, NVL(VP.VALOR_COFINS_MI, 0) VALOR_COFINS_MI,"
    " NVL(VP.BASE_COFINS_NT, 0) BASE_COFINS_NT, NVL(VP.VALOR_COFINS_NT, 0) VALOR_COFINS_NT,"
    " NVL(VP.BASE_COFINS_EX, 0) BASE_COFINS_EX, NVL(VP.VALOR_COFINS_EX, 0) VALOR_COFINS_EX,"
    " NVL(VP.BASE_CREDITO_PIS, 0) BASE_CREDITO_PIS, NVL(VP.VALOR_CREDITO_PIS, 0) VALOR_CREDITO_PIS,"
    " NVL(VP.BASE_CREDITO_COFINS, 0) BASE_CREDITO_COFINS, NVL(VP.VALOR_CREDITO_COFINS, 0) VALOR_CREDITO_COFINS,";
const char* const sqlItensDe =
    " 0 PREV_TOTAL_PRINCIPAL, 0 PREV_TOTAL_ADICIONAL, 0 PREV_TOTAL_GERAL"
    " FROM KORVA_MAT.ITEM_ENTRADA I"
    " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
    " JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"
    " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
    " LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = I.UNIDADE_ENTRADA"
    " LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO";
// every item of an invoice has its row in the books' views (an inner join reads only its own)
const char* const sqlItensLivrosDe =
    " JOIN KORVA_FIS.V_NOTA_ENTRADA_ICMS VI ON VI.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA"
    " JOIN KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS VP ON VP.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA";
const char* const sqlItensFim =
    // the descriptions of the item's codes, each by its table's key (null without a row): joined
    // once for the whole read instead of one subquery per row
    " LEFT JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV BOL ON BOL.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV";
const char* const sqlItensAbasDe =
    " LEFT JOIN KORVA_FIS.CATEGORIA CAT ON CAT.ID_CATEGORIA = I.ID_CATEGORIA_BEM"
    " LEFT JOIN KORVA_FIS.MARCA_BEM MB ON MB.ID_MARCA_BEM = I.ID_MARCA_BEM"
    " LEFT JOIN KORVA_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = I.ID_MODELO_BEM"
    " LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO_BEM"
    " LEFT JOIN KORVA_FIS.LOCAL LB ON LB.ID_LOCAL = I.ID_LOCAL_BEM"
    " LEFT JOIN KORVA_FIS.BEM BA ON BA.ID_BEM = I.ID_AGREGADO"
    " LEFT JOIN KORVA_MAT.ESTADO UFD ON UFD.UF = I.UF_DESEMBARACO AND UFD.UF <> 'EX'"
    " LEFT JOIN KORVA_MAT.FORNECEDOR FE ON FE.CODIGO_FORNECEDOR = I.CODIGO_FORNECEDOR_EXPORTADOR"
    " LEFT JOIN KORVA_VEN.ENTIDADE EI ON EI.ID_ENTIDADE = I.IMPORT_ID_ENTIDADE_INTER"
    " LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA SIT ON SIT.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA"
    " LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA OBS ON OBS.CODIGO_SITUACAO_TRIBUTARIA = I.IMPRIME_OBS_CST_ICMS_NOTA"
    " LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_IPI SIPI ON SIPI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI"
    " LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPC"
    "   ON SPC.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS AND SPC.OPERACAO = 'E'"
    " LEFT JOIN KORVA_FIS.BASE_CREDITO_PIS_COFINS BC ON BC.CODIGO_CREDITO = I.CODIGO_BASE_CREDITO"
    " LEFT JOIN KORVA_FIS.TIPO_CREDITO_PIS_COFINS TC ON TC.CODIGO_CREDITO = I.CODIGO_TIPO_CREDITO"
    " LEFT JOIN KORVA_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO"
    " LEFT JOIN KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS SRV ON SRV.CODIGO = I.CODIGO_TIPO_SERVICO";
const char* const sqlItensAbasSemTelaDe =
    " LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPC"
    "   ON SPC.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS AND SPC.OPERACAO = 'E'"
    " LEFT JOIN KORVA_FIS.MARCA_BEM MB ON MB.ID_MARCA_BEM = I.ID_MARCA_BEM"
    " LEFT JOIN KORVA_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = I.ID_MODELO_BEM"
    " LEFT JOIN KORVA_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO";
const char* const sqlItensOnde =
    " WHERE I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0 AND I.SEQUENCIAL_NOTA_ENTRADA > 0"
    "   AND I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
    " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";

// The item query, with what only the items grid and the item editor's tabs show (the average
// cost, the book values and their views, the tabs' descriptions) or, for an editor nobody
// sees, without it.
const QString& sqlItens(bool mostrados = true)
{
    const auto junta = [](std::initializer_list<const char*> partes) {
        QString t;
        for (const char* p : partes)
            t += QString::fromLatin1(p);
        return t;
    };
    static const QString com = junta({sqlItensInicio, sqlItensCustoMedio, sqlItensDescricoes, sqlItensAbas,
                                      sqlItensAbasImpostos, sqlItensPrevidencia, sqlItensLivros, sqlItensDe,
                                      sqlItensLivrosDe, sqlItensFim, sqlItensAbasDe, sqlItensOnde});
    static const QString sem = junta({sqlItensInicio, sqlItensDescricoes, sqlItensAbasSemTela, sqlItensPrevidencia,
                                      sqlItensDe, sqlItensFim, sqlItensAbasSemTelaDe, sqlItensOnde});
    return mostrados ? com : sem;
}

// The tables the item query's rows come from: those it names, the ones under the views it
// names and the ones korva_mat.custo_medio reads (the items and their invoices). Empty when it
// names a view or a routine not known here: its rows are then always read again.
const QStringList& tabelasDosItens()
{
    static const QStringList tabelas = [] {
        const QHash<QString, QStringList> lidasPor = {
            {QStringLiteral("KORVA_FIS.V_NOTA_ENTRADA_ICMS"),
             {QStringLiteral("KORVA_MAT.ITEM_ENTRADA"), QStringLiteral("KORVA_MAT.NOTA_ENTRADA"),
              QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI")}},
            {QStringLiteral("KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS"),
             {QStringLiteral("KORVA_MAT.ITEM_ENTRADA"), QStringLiteral("KORVA_MAT.NOTA_ENTRADA")}},
            {QStringLiteral("KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS"), {QStringLiteral("KORVA_FIS.REINF_CLASSIFICACAO_SERVICO")}},
            {QStringLiteral("KORVA_MAT.CUSTO_MEDIO"), {QStringLiteral("KORVA_MAT.ITEM_ENTRADA"), QStringLiteral("KORVA_MAT.NOTA_ENTRADA")}},
        };
        static const QRegularExpression nome(QStringLiteral("(KORVA_[A-Z]+)\\.([A-Z_0-9$#]+)\\s*(\\()?"));
        QStringList t;
        for (auto m = nome.globalMatch(sqlItens()); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            const QString n = r.captured(1) + QLatin1Char('.') + r.captured(2);
            if (const auto it = lidasPor.constFind(n); it != lidasPor.constEnd())
                t << *it;
            else if (r.captured(2).startsWith(QLatin1String("V_")) || !r.captured(3).isEmpty())
                return QStringList();
            else
                t << n;
        }
        t.removeDuplicates();
        return t;
    }();
    return tabelas;
}

// Columns the update object writes as 0 when null.
const QSet<QString> nuloComoZero = {
    "VALOR_TOTAL", "ICMS", "IPI", "QUANTIDADE", "QUANTIDADE_CONFERIDA", "VALOR_UNITARIO", "PERCENTUAL_DESCONTO",
    "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO", "REDUCAO_ICMS", "CREDITA_ICMS", "CREDITA_IPI",
    "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA", "VALOR_IPI", "QUANTIDADE_UND", "ALIQUOTA_DESONERACAO",
    "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO"};
// Release flags written from the query's aliases.
const QSet<QString> liberacoes = {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE",
                                  "LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_ISS", "LIBERA_VALOR_DESONERACAO"};

// The value columns a new item starts with at 0.
constexpr const char* zerados[] = {
    "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "VALOR_MERCADORIA", "APLICACAO_DIRETA",
    "VALOR_BASE_DEPRECIACAO_BEM", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
    "VALOR_BASE_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "GERAR_CIAP_BEM", "CREDITA_ICMS_ST", "BASE_CALCULO_ICMS_ST",
    "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "DESPESAS_ACESSORIAS",
    "TRIBUTACAO_ALTERADA_MANUAL", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
    "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS",
    "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS", "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO",
    "DESPESAS_ADUANEIRAS", "IOF", "DESTACA_IPI_BASE_CALCULO_ICMS", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO",
    "IMPRIME_OBS_LIVROS", "IMPORT_VALOR_ADICIONAL_RENOV", "NAO_CONSIDERA_DESCONTO", "LIBERADO_VALOR_ICMS_NFE1",
    "LIBERADO_VALOR_IPI_NFE1", "LIBERADO_VALOR_PIS_NFE1", "LIBERADO_VALOR_COFINS_NFE1", "LIBERADO_VALOR_ISS1",
    "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL", "BASE_DIFERENCIAL_ALIQUOTA", "LIBERA_BASE_DIF_ALIQUOTA",
    "ICMS_DIFERIDO", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO1",
    "VALOR_ICMS_DESTACADO_NFE", "ALIQUOTA_ESTADO_ORIGEM", "VALOR_DIFERENCIAL_ALIQUOTA", "PREV_POSSUI_CONTRIBUICAO"};

// The item query writes the deletion of an item together with the rows that hang on it
// (import additions, series and plates, locations by cost object, CIAP instalments,
// its own batches and the batch transfers to it), in the transaction that deletes the item: they go
// only once the deletion has been confirmed and are back when it fails.
//
// A modify writes only the columns whose value may differ from the stored one (an item
// row has some 185 columns and an edit, the unit-cost refresh's above all, changes a few):
// a column written from its own field is left out when the field holds the value it was
// read or last written with; a column written from another field (`liberacoes` from their
// aliases, the document's rates from the item's) is written too, except in a run over rows
// known to be as stored when it starts (the unit-cost refresh, `linhasComoGuardadas`): there
// it is left out while the row was not written since it was read and that field holds the
// column's value as read (same type, not null). A column written as 0 for null
// (`nuloComoZero` with a null field) is always written.
class ConsultaItens : public db::Query {
public:
    // One assignment of the modify statement: "COLUMN = expression", and whether it is
    // written from the column's own field as it is.
    struct Atribuicao {
        QString coluna, texto;
        bool doProprioCampo = false, nuloComoZero = false;
        QString fonte;   // the field a column not written from its own field takes its value from
    };
    std::vector<Atribuicao> atribuicoes;
    db::UpdateSql* escrita = nullptr;
    // While it says so, the rows read are the rows stored (nothing else wrote them since):
    // the unit-cost refresh, which reads them or checks them as stored before it starts.
    const bool* linhasComoGuardadas = nullptr;

protected:
    void applyRecord(db::UpdateKind kind) override
    {
        if (kind == db::UpdateKind::Delete)
            ExcluiDependentesItem(fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).oldValue());
        if (kind != db::UpdateKind::Modify || !escrita || atribuicoes.empty()) {
            db::Query::applyRecord(kind);
            if (kind == db::UpdateKind::Insert)
                escritasDesdeALeitura.insert(chaveDaLinha());
            return;
        }
        const double chave = chaveDaLinha();
        const bool comoLida = linhasComoGuardadas && *linhasComoGuardadas && !escritasDesdeALeitura.contains(chave);
        campos.resize(atribuicoes.size(), nullptr);
        escritas.assign(atribuicoes.size(), false);
        bool alguma = false;
        fontes.resize(atribuicoes.size(), nullptr);
        for (size_t i = 0; i < atribuicoes.size(); ++i)
            alguma |= escritas[i] = podeDiferir(i, comoLida);
        // The row is still written (and found: none written means another user deleted it).
        if (!alguma)
            escritas.front() = true;
        // The rows of one run (the unit-cost refresh) mostly write the same columns: the
        // statement of the previous row is used again.
        if (escritas != escritasDoComando) {
            QStringList partes;
            for (size_t i = 0; i < atribuicoes.size(); ++i)
                if (escritas[i])
                    partes << atribuicoes[i].texto;
            comando = QStringLiteral("UPDATE KORVA_MAT.ITEM_ENTRADA SET %1"
                                     " WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA")
                          .arg(partes.join(QStringLiteral(", ")));
            escritasDoComando = escritas;
        }
        const QStringList completa = escrita->modifySQL().lines();
        escrita->modifySQL().setLines({comando});
        struct Restaura {
            db::UpdateSql& u;
            const QStringList& linhas;
            ~Restaura() { u.modifySQL().setLines(linhas); }
        } restaura{*escrita, completa};
        db::Query::applyRecord(kind);
        escritasDesdeALeitura.insert(chave);
    }
    void doOpen() override
    {
        escritasDesdeALeitura.clear();
        db::Query::doOpen();
    }

private:
    // The field of each assignment, found once: a dataset's fields outlive a close and
    // reopen (one whose column is not read now has no index).
    std::vector<db::Field*> campos, fontes;
    std::vector<bool> escritas, escritasDoComando;
    QString comando;
    // The rows written (modified or inserted) since the items were read, by key: the stored
    // values of their fields no longer say what a column written from another field holds.
    QSet<double> escritasDesdeALeitura;
    db::Field* chaveItem = nullptr;

    double chaveDaLinha()
    {
        if (!chaveItem || chaveItem->index() < 0)
            chaveItem = findField(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"));
        if (!chaveItem)
            return 0;
        const QVariant v = chaveItem->oldValue();
        return db::isNull(v) ? chaveItem->value().toDouble() : v.toDouble();
    }

    bool podeDiferir(size_t i, bool comoLida)
    {
        const Atribuicao& a = atribuicoes[i];
        db::Field*& f = campos[i];
        if (!f || f->index() < 0)
            f = findField(a.coluna);
        if (!a.doProprioCampo) {
            if (!comoLida || !f || a.fonte.isEmpty())
                return true;
            db::Field*& fonte = fontes[i];
            if (!fonte || fonte->index() < 0)
                fonte = findField(a.fonte);
            if (!fonte)
                return true;
            const QVariant& escrito = currentValue(fonte->index());
            const QVariant guardado = storedValue(f->index());
            return db::isNull(escrito) || db::isNull(guardado) || escrito.typeId() != guardado.typeId()
                   || escrito != guardado;
        }
        if (!f)
            return true;
        // The row's value where the dataset holds it (each row written compares every column).
        const QVariant& atual = currentValue(f->index());
        const QVariant guardado = storedValue(f->index());
        const bool atualNulo = db::isNull(atual), guardadoNulo = db::isNull(guardado);
        if (atualNulo || guardadoNulo)
            return !(atualNulo && guardadoNulo) || a.nuloComoZero;
        return atual.typeId() != guardado.typeId() || atual != guardado;
    }
};

} // namespace

void ExcluiDependentesItem(const QVariant& sequencial_item_entrada)
{
    static const char* const tabelas[] = {"KORVA_MAT.ITEM_ENTRADA_ADICAO", "KORVA_MAT.ITEM_ENTRADA_BEM",
                                          "KORVA_FIS.LOCALIZACAO_BEM", "KORVA_MAT.ITEM_ENTRADA_BEM_CIAP",
                                          "KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA"};
    for (const char* t : tabelas)
        db::mainConnection().execute(QStringLiteral("DELETE FROM %1 WHERE SEQUENCIAL_ITEM_ENTRADA = :1").arg(QString::fromLatin1(t)),
                          {sequencial_item_entrada});
    // A batch already moved to another item stays: that item still holds it.
    db::mainConnection().execute(QStringLiteral("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :1"
                                     " AND ID_LOTE_VALIDADE NOT IN (SELECT T.ID_LOTE_VALIDADE"
                                     " FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T WHERE T.SEQUENCIAL_ITEM_ENTRADA <> :1)"),
                      {sequencial_item_entrada});
}

struct ItensNotaEntrada::Private {
    ConsultaItens Q_Item_Entrada;
    db::UpdateSql Upd_Item_Entrada;
    db::DataSource DS_Item_Entrada{&Q_Item_Entrada};
    db::Query Q_Ordem_Compra_Entregue, Q_BO, Q_ItemPedidoBO, Q_Total_Custo;
    // Built the first time it is used (ItemEditor()).
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Novo> editor;
    bool construindo = false;
    // What the tab set on the item editor's controls while it was not built, given to it
    // when it is: the supplier's code of the material the current item shows, and whether
    // that code and the material search are open (the purchase by grid).
    std::optional<QString> codigoFornecedor;
    std::optional<bool> compraGrade;
    // The item whose series and plates it lists, the unit cost it computed last (before and
    // after) and that the item rows were its main table.
    std::optional<QVariant> serieDoItem;
    std::optional<CustoMedioUnitario> custoMedio;
    bool tabelaItens = false;
    struct EditFora {
        std::unique_ptr<ui::DBEdit> edit;
        std::function<ui::DBEdit*(TF_Nota_Entrada_Detalhe_Item_Novo&)> doEditor;
    };
    std::map<QString, EditFora> editsFora;
    // The last read of the items: the writes heard until then, the invoice and the database's
    // day it was read for (the average cost is of the day).
    db::WriteMark lidos;
    double notaLida = 0;
    QDate diaLido;
    // Built for an editor nobody sees (EditorSemTela.h): its show leaves the items to whoever
    // reads them first (itensPendentes).
    const bool semTela = nota_entrada::ConstruindoSemTela();
    bool itensPendentes = false;
};

ItensNotaEntrada::ItensNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor) : Editor(editor), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    db::Query& q = d->Q_Item_Entrada;
    q.sql().add(sqlItens());
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->Upd_Item_Entrada);
    // The statements name every stored column of the item, read from the table itself (the
    // statement's columns: no dataset of 264 fields is built for a row that never comes).
    QStringList colunas;
    {
        auto t = db::mainConnection().prepare(QStringLiteral("SELECT * FROM KORVA_MAT.ITEM_ENTRADA WHERE 1 = 0"));
        t->execute();
        for (int i = 0; i < t->columnCount(); ++i)
            colunas << t->columnName(i);
    }
    QStringList nomes, valores, atribuicoes;
    for (const QString& c0 : colunas) {
        const QString c = c0.toUpper();
        QString fonte = c + (liberacoes.contains(c) ? QStringLiteral("1") : QString());
        // the rates of the document follow the item's ICMS and IPI rates
        if (c == QLatin1String("ALIQUOTA_ICMS_NFE"))
            fonte = QStringLiteral("ICMS");
        else if (c == QLatin1String("ALIQUOTA_IPI_NFE"))
            fonte = QStringLiteral("IPI");
        QString valor = QStringLiteral(":") + fonte;
        if (nuloComoZero.contains(c))
            valor = QStringLiteral("NVL(%1, 0)").arg(valor);
        nomes << c;
        valores << valor;
        if (c != QLatin1String("SEQUENCIAL_ITEM_ENTRADA")) {
            atribuicoes << c + QStringLiteral(" = ") + valor;
            const bool doProprioCampo = fonte == c;
            d->Q_Item_Entrada.atribuicoes.push_back(
                {c, atribuicoes.back(), doProprioCampo, nuloComoZero.contains(c), doProprioCampo ? QString() : fonte});
        }
    }
    d->Q_Item_Entrada.escrita = &d->Upd_Item_Entrada;
    d->Q_Item_Entrada.linhasComoGuardadas = &m_emRenovacao;
    d->Upd_Item_Entrada.insertSQL().add(QStringLiteral("INSERT INTO KORVA_MAT.ITEM_ENTRADA (%1) VALUES (%2)")
                                            .arg(nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    d->Upd_Item_Entrada.modifySQL().add(QStringLiteral("UPDATE KORVA_MAT.ITEM_ENTRADA SET %1"
                                                       " WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA")
                                            .arg(atribuicoes.join(QStringLiteral(", "))));
    d->Upd_Item_Entrada.deleteSQL().add(
        QStringLiteral("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"));
    q.afterInsert = [this](db::Dataset&) { Q_Item_EntradaAfterInsert(); };
    // The item editor's manufacturer code shows the current item's supplier code (after the
    // unit-cost refresh, the item it ends on).
    q.afterScroll = [this](db::Dataset& ds) {
        if (Editor.vSelecao())
            return;
        if (m_emRenovacao) {
            if (!m_codigoFornecedorAoFim) {
                m_codigoFornecedorAoFim = true;
                AoFimDaRenovacao([this, &ds] {
                    m_codigoFornecedorAoFim = false;
                    if (!Editor.vSelecao())
                        MostraCodigoFornecedor(ds);
                });
            }
            return;
        }
        MostraCodigoFornecedor(ds);
    };
    q.afterOpen = q.afterScroll;

    d->Q_Ordem_Compra_Entregue.sql().add(QStringLiteral(
        "SELECT * FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    d->Q_BO.sql().add(QStringLiteral(
        "SELECT N.ID_BOLETIM_OCORRENCIA_DEV, B.NUMERO_PEDIDO FROM KORVA_MAT.NOTA_ENTRADA N"
        " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    // Bulletin items whose order items ship in mode "L": none are kept by this database, so the
    // stock quantity of a category that lets it be typed is always typed.
    d->Q_ItemPedidoBO.sql().add(QStringLiteral(
        "SELECT N.ID_BOLETIM_OCORRENCIA_DEV FROM KORVA_MAT.NOTA_ENTRADA N"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND 1 = 0"));
    d->Q_Total_Custo.sql().add(QStringLiteral(
        "SELECT NVL(SUM(O.VALOR), 0) VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
        " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"));

    TabSheet* aba = editor.component<platform::ui::TabSheet>("TabSheetItens");
    auto* barra = new QHBoxLayout;
    b_add_item = new SpeedButton(aba, QStringLiteral("b_add_item"), QStringLiteral("Adiciona registro "));
    b_modifica_item = new SpeedButton(aba, QStringLiteral("b_modifica_item"), QStringLiteral("Modifica registro "));
    barra->addWidget(b_add_item);
    barra->addWidget(b_modifica_item);
    barra->addStretch();
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    view_ItensEntrada = new Grid(aba, QStringLiteral("view_ItensEntrada"));
    view_ItensEntrada->setDataSource(&d->DS_Item_Entrada);
    // Only the selection mark is typed in the grid.
    GridColumn* selecao = view_ItensEntrada->addColumn(QStringLiteral("SELECIONADO"), QString(), GridColumn::CheckBox);
    selecao->onValidate = [this](GridColumn&, QVariant&) { Editor.setVSelecao(true); };
    // The mark is not ticked while the item itself is being edited or inserted.
    d->DS_Item_Entrada.onStateChange = [this, selecao](db::DataSource&) {
        selecao->readOnly = d->Q_Item_Entrada.isEditing();
    };
    struct Coluna {
        const char* campo;
        const char* titulo;
        const char* formato;
    };
    constexpr Coluna colunasGrade[] = {
        {"CODIGO_MATERIAL", "Código", ""}, {"NOME_MATERIAL", "Descrição", ""}, {"ALMOXARIFADO", "Almoxarifado", ""},
        {"QUANTIDADE_CONVERSAO", "Quantidade Compra", "###,###,##0.0000"}, {"CODIGO_UNIDADE_MEDIDA", "Unidade", ""},
        {"QUANTIDADE_UND", "Quantidade Estoque", ",0.0000"}, {"VALOR_UNITARIO_ITEM", "Valor Unitário", ",0.0000000"},
        {"VALOR_DESCONTO_ITEM", "Desconto", ",0.00"}, {"VALOR_MERCADORIA", "Valor Total", "###,###,##0.00"},
        {"VALOR_IPI", "Valor IPI", "###,###,##0.00"}, {"CODIGO_NATUREZA_OPERACAO", "CFOP", ""},
        {"VALOR_UNITARIO", "Custo Médio Unitário", "###,##0.0000000"}};
    for (const Coluna& c : colunasGrade) {
        GridColumn* col = view_ItensEntrada->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        col->displayFormat = QString::fromLatin1(c.formato);
        col->readOnly = true;
        // the names read whole
        if (qstrcmp(c.campo, "NOME_MATERIAL") == 0)
            col->width = 260;
        else if (qstrcmp(c.campo, "ALMOXARIFADO") == 0)
            col->width = 180;
    }
    // The remittance each item returns, shown once the tab is entered for a category that
    // records it (REALIZAR_APONTAMENTO_RET_REM 1).
    GridColumn* remessa = view_ItensEntrada->addColumn(QStringLiteral("NOTA_REMESSA"), QStringLiteral("Nota Remessa"));
    remessa->name = QStringLiteral("view_ItensEntradaNOTA_REMESSA");
    remessa->readOnly = true;
    remessa->visible = false;
    selecao->caption = QString();   // the mark needs no title
    AlinhaValoresDaGrade(*view_ItensEntrada);
    view_ItensEntrada->onDblClick = [this] { b_modifica_itemClick(); };
    aba->layout()->addWidget(view_ItensEntrada);
    QObject::connect(b_add_item, &QToolButton::clicked, aba, [this] { ui::firewall([&] { b_add_itemClick(); }); });
    QObject::connect(b_modifica_item, &QToolButton::clicked, aba, [this] { ui::firewall([&] { b_modifica_itemClick(); }); });

    MontaOperacoesGrade();
}

void ItensNotaEntrada::MostraCodigoFornecedor(db::Dataset& itens)
{
    db::Field* f = itens.findField(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR"));
    QString codigo = f ? f->asString() : QString();
    if (d->editor)
        d->editor->component<platform::ui::Edit>("Edit1")->setText(codigo);
    else
        d->codigoFornecedor = std::move(codigo);
}

void ItensNotaEntrada::MostraCompraGrade(bool grade)
{
    if (!d->editor) {
        d->compraGrade = grade;
        return;
    }
    d->editor->component<platform::ui::Edit>("Edit1")->setReadOnly(!grade);
    d->editor->component<platform::ui::SpeedButton>("b_fornecedor")->setEnabled(grade);
}

TF_Nota_Entrada_Detalhe_Item_Novo& ItensNotaEntrada::ItemEditor() const
{
    if (!d->editor) {
        // Something the item editor's own construction runs may not ask for it again.
        Q_ASSERT(!d->construindo);
        d->construindo = true;
        struct Fim {
            bool& construindo;
            ~Fim() { construindo = false; }
        } fim{d->construindo};
        d->editor = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>(nullptr, const_cast<ItensNotaEntrada&>(*this));
        F_Nota_Entrada_Detalhe_Item_Novo = d->editor.get();
        // The item editor's own saves (quiet save, saves before a sub-tab's rows) run this check.
        d->editor->BeforePostItemEntrada = [this] { const_cast<ItensNotaEntrada*>(this)->BeforePostItemEntrada(); };
        if (const std::optional<QString> codigo = std::exchange(d->codigoFornecedor, std::nullopt))
            d->editor->component<platform::ui::Edit>("Edit1")->setText(*codigo);
        if (const std::optional<bool> grade = std::exchange(d->compraGrade, std::nullopt))
            const_cast<ItensNotaEntrada*>(this)->MostraCompraGrade(*grade);
        if (const std::optional<QVariant> item = std::exchange(d->serieDoItem, std::nullopt))
            const_cast<ItensNotaEntrada*>(this)->AbreSeriePlaca(*item);
        if (const std::optional<CustoMedioUnitario> custo = std::exchange(d->custoMedio, std::nullopt)) {
            d->editor->setCusto_medio_unit_old(custo->anterior);
            d->editor->setCusto_medio_unit_new(custo->atual);
        }
        if (std::exchange(d->tabelaItens, false))
            d->editor->setMainTable(&d->Q_Item_Entrada);
        for (const auto& [nome, fora] : std::exchange(d->editsFora, {})) {
            // Opened or closed by a check: the palette set is the colour it was given.
            if (!fora.edit->testAttribute(Qt::WA_SetPalette))
                continue;
            if (ui::DBEdit* e = fora.doEditor(*d->editor)) {
                e->setEnabled(fora.edit->isEnabled());
                ui::setBackground(e, fora.edit->palette().color(QPalette::Base));
            }
        }
    }
    return *d->editor;
}

ui::DBEdit* ItensNotaEntrada::EditForaDoEditor(const QString& nome, const QString& campo,
                                               std::function<ui::DBEdit*(TF_Nota_Entrada_Detalhe_Item_Novo&)> doEditor)
{
    Private::EditFora& fora = d->editsFora[nome];
    if (!fora.edit) {
        fora.edit = std::make_unique<ui::DBEdit>(nullptr, nome);
        fora.edit->setDataSource(&d->DS_Item_Entrada);
        fora.edit->setDataField(campo);
        fora.doEditor = std::move(doEditor);
    }
    return fora.edit.get();
}

void ItensNotaEntrada::AbreSeriePlaca(const QVariant& sequencial_item_entrada)
{
    if (!d->editor) {
        d->serieDoItem = sequencial_item_entrada;
        return;
    }
    db::Query& serie = d->editor->Q_SeriePlaca();
    serie.close();
    if (serie.params().count() > 0)
        serie.params()[0].setValue(sequencial_item_entrada);
    serie.open();
}

void ItensNotaEntrada::Valor_Unitario()
{
    if (d->editor) {
        d->editor->setMainTable(&d->Q_Item_Entrada);
        d->editor->Valor_Unitario();
        return;
    }
    // Without the item editor no asset of the item was shown: its depreciation base has
    // nothing to follow.
    d->tabelaItens = true;
    if (const auto custo = ::Valor_Unitario(&d->Q_Item_Entrada, *Editor.Cabecalho(), {}))
        d->custoMedio = *custo;
}

ItensNotaEntrada::~ItensNotaEntrada()
{
    d->editor.reset();
}

ItensNotaEntrada* ItensNotaEntrada::De(const TF_Nota_Entrada_Detalhe_Novo& editor)
{
    for (const auto& a : editor.Abas())
        if (auto* i = dynamic_cast<ItensNotaEntrada*>(a.get()))
            return i;
    return nullptr;
}

db::Query& ItensNotaEntrada::Q_Item_Entrada()
{
    if (d->itensPendentes)
        AbreItens();
    return d->Q_Item_Entrada;
}
db::UpdateSql& ItensNotaEntrada::Upd_Item_Entrada() { return d->Upd_Item_Entrada; }
db::DataSource* ItensNotaEntrada::DS_Item_Entrada() { return &d->DS_Item_Entrada; }
db::Query& ItensNotaEntrada::Q_Ordem_Compra_Entregue() { return d->Q_Ordem_Compra_Entregue; }
db::Query& ItensNotaEntrada::Q_BO() { return d->Q_BO; }
db::Query& ItensNotaEntrada::Q_ItemPedidoBO() { return d->Q_ItemPedidoBO; }
db::Query& ItensNotaEntrada::Q_Total_Custo() { return d->Q_Total_Custo; }
TF_Nota_Entrada_Detalhe_Item_Novo* ItensNotaEntrada::ItemEditorConstruido() const { return d->editor.get(); }

namespace {
double chaveNota(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    db::Field* f = h && h->active() ? h->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")) : nullptr;
    return f ? f->asFloat() : 0;
}
} // namespace

void ItensNotaEntrada::AbreItens()
{
    d->itensPendentes = false;
    db::Query& q = d->Q_Item_Entrada;
    const QVariant atual = q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value()
                                                      : QVariant();
    q.close();
    d->lidos = {};
    const double nota = chaveNota(Editor);
    // The average cost, the book values and the descriptions only the items grid and the item
    // editor's tabs show: an editor nobody sees reads the items without them (its show reads
    // them again, with them).
    const QString& sql = sqlItens(!nota_entrada::SemTela(Editor, d->semTela));
    if (q.sql().text() != sql)
        q.setSql(sql);
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota);
    db::Connection& c = db::mainConnection();
    const db::WriteMark antes = db::writeMark(c);
    const QDate dia = c.now().date();
    q.open();
    d->lidos = antes;
    d->notaLida = nota;
    d->diaLido = dia;
    if (atual.isValid() && !atual.isNull())
        q.locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), atual);
}

bool ItensNotaEntrada::ItensComoLidos()
{
    db::Query& q = d->Q_Item_Entrada;
    // The rows as read, on their first row, with nothing of their own pending, and no event a
    // close or an open runs that is not run below.
    if (d->itensPendentes || !q.active() || q.state() != db::DatasetState::Browse || q.isEmpty() || q.recNo() != 1
        || q.updatesPending() || q.filtered() || q.beforeClose || q.afterClose || q.beforeOpen || d->notaLida != chaveNota(Editor)
        || q.paramByName(QStringLiteral("sequencial_nota_entrada")).value().toDouble() != d->notaLida)
        return false;
    db::Connection& c = db::mainConnection();
    const QStringList& tabelas = tabelasDosItens();
    if (tabelas.isEmpty() || c.now().date() != d->diaLido || db::mayHaveWritten(c, d->lidos, tabelas))
        return false;
    // What reading them again would run: the opening's events on the first row, then the
    // return to the current item (the same first row).
    if (q.afterOpen)
        q.afterOpen(q);
    if (q.afterScroll)
        q.afterScroll(q);
    if (q.beforeScroll)
        q.beforeScroll(q);
    if (q.afterScroll)
        q.afterScroll(q);
    return true;
}

void ItensNotaEntrada::AbreConsultasNota()
{
    const double nota = chaveNota(Editor);
    for (db::Query* q : {&d->Q_Ordem_Compra_Entregue, &d->Q_BO, &d->Q_Total_Custo}) {
        q->close();
        q->params()[0].setAsFloat(nota);
        q->open();
    }
}

const QString& ItensNotaEntrada::SqlValidaAlmoxarifado()
{
    static const QString sql = QStringLiteral(
        "SELECT /*PRG# 1707*/ A.NOME, A.CODIGO_ALMOXARIFADO, E.ATIVO FROM KORVA_MAT.V_ALMOXARIFADO A"
        " JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = :1"
        " WHERE A.CODIGO_ALMOXARIFADO = :2 AND (A.CODIGO_EMPRESA = :3 OR A.CODIGO_EMPRESA IS NULL)");
    return sql;
}

QString ItensNotaEntrada::ValidaAlmoxarifado(double codigo_material, double codigo_empresa, double codigo_almoxarifado)
{
    // Once per material and warehouse in a refresh of the items (read before its first item).
    const auto linha = linhaDeReferencia(SqlValidaAlmoxarifado(), {codigo_material, codigo_almoxarifado, codigo_empresa});
    const QString almoxarifado = QString::number(qlonglong(codigo_almoxarifado));
    const QString material = QString::number(qlonglong(codigo_material));
    if (!linha) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO: O almoxarifado %1 não pertence a empresa %2, ou não pertence ao"
                                           " material %3! Por favor, verifique! ")
                                .arg(almoxarifado, QString::number(qlonglong(codigo_empresa)), material));
        return {};
    }
    if ((*linha)[2].toString() == u"0") {
        ui::dialogs().error(QStringLiteral("Operação não permitida! Almoxarifado %1 desativado para o Material %2!"
                                           " Verifique o cadastro de Materiais!")
                                .arg(almoxarifado, material));
        return {};
    }
    return (*linha)[0].toString();
}

bool ItensNotaEntrada::configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                               const QString& gravar_valor)
{
    db::Dataset& nota = *Editor.Cabecalho();
    db::Field* chave = nota.findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    const double soma = db::mainConnection()
                            .scalar(QStringLiteral("SELECT /*PRG #1757*/ NVL(SUM(NVL(VALOR_DESCONTO_ITEM, 0)), 0)"
                                                   " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
                                                   "   AND (:2 = 0 OR SEQUENCIAL_ITEM_ENTRADA <> :2)"),
                                    {chave ? chave->value() : QVariant(), sequencial_item_entrada})
                            .toDouble();
    const double total = soma + desconto_item;
    ui::DBEdit* desconto = Editor.component<platform::ui::DBEdit>("DBEdit8");
    const bool aberto = total == 0;
    desconto->setEnabled(aberto);
    ui::setBackground(desconto, aberto ? QColor(Qt::white) : QColor(240, 240, 240));
    if (gravar_valor == u"S") {
        if (!nota.isEditing())
            nota.edit();
        nota.fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(total);
    }
    return true;
}

void ItensNotaEntrada::b_add_itemClick()
{
    if (!b_add_item->isEnabled())
        return;
    db::Dataset* h = Editor.Cabecalho();
    if (!h)
        return;
    SalvaCabecalho(Editor, *h);
    ItemEditor().NovoRegistro(d->Q_Item_Entrada);
    Editor.habilitaDesabilitaCampos();
    AbreItens();
}

void ItensNotaEntrada::b_modifica_itemClick()
{
    if (!b_modifica_item->isEnabled())
        return;
    db::Query& q = d->Q_Item_Entrada;
    if (!q.active() || q.isEmpty())
        return;
    TF_Nota_Entrada_Detalhe_Item_Novo& e = ItemEditor();
    e.component<platform::ui::DBEdit>("DBEdit11")->setEnabled(true);
    e.component<platform::ui::SpeedButton>("b_almoxarifado")->setEnabled(true);
    q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).readOnly = true;
    e.component<platform::ui::SpeedButton>("b_fornecedor")->setEnabled(false);
    nota_entrada::EncerraImportacaoAutomatica();
    e.AlteraRegistro(q);
    AbreItens();
}

void ItensNotaEntrada::Q_Item_EntradaAfterInsert()
{
    db::Query& q = d->Q_Item_Entrada;
    TF_Nota_Entrada_Detalhe_Item_Novo& e = ItemEditor();
    db::Dataset& nota = *Editor.Cabecalho();
    const auto campo = [&](const char* nome) -> db::Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    const auto cabecalho = [&](const char* nome) {
        db::Field* f = nota.findField(QString::fromLatin1(nome));
        return f ? f->value() : QVariant();
    };
    const double sequencial = chaveNota(Editor);
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencial);
    campo("CODIGO_MATERIAL").readOnly = false;
    e.component<platform::ui::SpeedButton>("b_fornecedor")->setEnabled(true);
    e.component<platform::ui::DBEdit>("DBEdit11")->setEnabled(true);
    e.component<platform::ui::SpeedButton>("b_almoxarifado")->setEnabled(true);
    // The credit flags of the category (ICMS credited, IPI not, without a category row)
    auto cat = db::mainConnection().prepare(QStringLiteral(
        "SELECT CREDITA_IPI, CREDITA_ICMS, CREDITA_DIFERENCIAL_ALIQUOTA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"));
    cat->bind(0, cabecalho("SEQUENCIAL_CATEGORIA_ENTRADA"));
    cat->execute();
    const bool temCategoria = cat->next();
    campo("CREDITA_IPI").setValue(temCategoria ? cat->value(0) : QVariant(0));
    campo("CREDITA_ICMS").setValue(temCategoria ? cat->value(1) : QVariant(1));
    campo("CREDITA_PIS").setAsFloat(0);
    campo("CREDITA_COFINS").setAsFloat(0);
    campo("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencial);
    campo("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_item_entrada")));
    campo("CODIGO_EMPRESA").setValue(cabecalho("CODIGO_EMPRESA"));
    for (const char* nome : zerados)
        campo(nome).setAsFloat(0);
    campo("CALCULAR_DEPRECIACAO").setAsFloat(1);
    campo("TPVIA_TRANSPORTE_INTERMEDIARIO").setAsFloat(1);
    campo("IMPORT_TIPO_INTERMEDIADOR").setAsFloat(1);
    campo("CREDITA_DIFERENCIAL_ALIQUOTA").setValue(temCategoria ? cat->value(2) : QVariant());
    cat.reset();
    // An import invoice starts with the first kind of import document
    if (cabecalho("IMPORTACAO").toInt() == 1) {
        campo("TIPO_DI").setAsFloat(0);
        e.component<platform::ui::DBRadioGroup>("cxDBRadioGroup2")->setItemIndex(0);
    }
    // The CFOP and ICMS situation of the invoice's latest item
    auto ultimo = db::mainConnection().prepare(QStringLiteral(
        "SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA FROM KORVA_MAT.ITEM_ENTRADA"
        " WHERE SEQUENCIAL_ITEM_ENTRADA = (SELECT MAX(SEQUENCIAL_ITEM_ENTRADA) FROM KORVA_MAT.ITEM_ENTRADA"
        "                                   WHERE SEQUENCIAL_NOTA_ENTRADA = :1)"));
    ultimo->bind(0, sequencial);
    ultimo->execute();
    if (ultimo->next()) {
        const QVariant cfop = ultimo->value(0), cst = ultimo->value(1);
        ultimo.reset();
        if (!db::isNull(cfop)) {
            campo("CODIGO_NATUREZA_OPERACAO").setValue(cfop);
            e.DBEdit18Exit();
        }
        if (!db::isNull(cst))
            campo("CODIGO_SITUACAO_TRIBUTARIA").setValue(cst);
    }
    campo("SITUACAO_TRIBUTARIA_PIS").setAsString(QStringLiteral("70"));
    campo("SITUACAO_TRIBUTARIA_COFINS").setAsString(QStringLiteral("70"));
    if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        campo("SITUACAO_TRIBUTARIA_IPI").setAsString(QStringLiteral("003"));
    // The supplier's code of the material can be typed; the intermediary shows only for an
    // import through another party (its type starts as the first, "Por conta própria").
    e.component<platform::ui::Edit>("Edit1")->setReadOnly(false);
    e.component<platform::ui::Edit>("Edit1")->setEnabled(true);
    ui::setBackground(e.component<platform::ui::Edit>("Edit1"), Qt::white);
    e.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItemIndex(int(campo("IMPORT_TIPO_INTERMEDIADOR").asInteger()) - 1);
    e.Importacao().MostraIntermediador();
}

void ItensNotaEntrada::FormShow()
{
    // Nobody sees the items grid: the items are read by the first step that asks for them
    // (the close's unit-cost refresh reads them itself), the invoice's orders and bulletins,
    // which the item checks read, now.
    if (nota_entrada::SemTela(Editor, d->semTela))
        d->itensPendentes = true;
    else
        AbreItens();
    AbreConsultasNota();
    configurarCampoDesconto(0, 0, QStringLiteral("N"));
}

void ItensNotaEntrada::ativaDesativaTela(bool Ativa)
{
    // The item buttons, the search and the grid follow the invoice's lock; a locked invoice
    // still opens its current item, read only, through "Modifica registro ".
    for (QWidget* w : std::initializer_list<QWidget*>{b_add_item, b_exclui_item, b_MarcarTodos, b_DesmarcarTodos,
                                                      cbCampoPesq, view_ItensEntrada})
        w->setEnabled(Ativa);
    ui::setReadOnly(edtPesq, !Ativa);
    b_modifica_item->setEnabled(true);
}

namespace {
double lida(const db::Query& q)
{
    const db::Param* p = q.params().findParam(QStringLiteral("sequencial_nota_entrada"));
    return p ? p->value().toDouble() : 0;
}
} // namespace

bool ItensNotaEntrada::FixaIdentidade() const
{
    // Only the rows read for the invoice now shown count: the rows of the invoice shown
    // before stay in the query until this one's show reads its own.
    const db::Query& q = d->Q_Item_Entrada;
    return q.active() && !q.isEmpty() && chaveNota(Editor) != 0
           && lida(q) == chaveNota(Editor);
}

void ItensNotaEntrada::FormClose()
{
    d->Q_Item_Entrada.close();
}

void RegistraItensNotaEntrada() { RegistraAbaUmaVez<ItensNotaEntrada>(); }
