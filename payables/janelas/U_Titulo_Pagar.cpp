/*
 * Lists the payable titles and carries each one through insertion, change and deletion. One SELECT
 * holds every search criterion as a marked block; each opening of Q_TituloPagar goes through
 * Q_TituloPagarBeforeOpen, which switches the blocks by the parameters and the search controls.
 * The editor window works on the same dataset, so the handlers set here supply a new title's
 * defaults, refresh a title being edited, and refuse a post or a deletion. The column list that
 * builds the SELECT also builds the INSERT and UPDATE. Cheque requests print the selected titles
 * and mark them afterwards.
 */
#include "payables/janelas/U_Titulo_Pagar_p.h"
#include "payables/ApoioJanelas.h"

#include "payables/titulos/RegrasTituloPagar.h"
#include "payables/janelas/U_Titulo_Pagar_DataPagamento.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "shell/U_KORVA.h"

#include <QHBoxLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;
using platform::db::Field;

// Cleared by the destructor only when it points at the window being destroyed, so closing another
// instance leaves it valid.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

using payables::apoio::conexao;

using payables::apoio::vazio;

// The stored columns of a title as the list reads and writes them.
const QStringList& ColunasTitulo()
{
    // A name added here is read by the SELECT and, unless ColunaGravada excludes it, also written.
    // The list is split at single spaces, so each literal but the last has to end in one: without
    // it two names would run together, and a double space would yield an empty column name.
    static const QStringList c = QStringLiteral(
        "SEQUENCIAL_TITULO_PAGAR CODIGO_OBJETO_CUSTO CODIGO_EMPENHO CODIGO_FORNECEDOR DATA_EMISSAO "
        "DATA_VENCIMENTO_ORIGINAL DATA_VENCIMENTO VALOR NUMERO_TITULO MULTA MORA_DIARIA DESCONTO DATA_DESCONTO "
        "DATA_BAIXA VALOR_PAGO SEQUENCIAL_ESPECIE_TITULO ORIGEM JUSTIFICATIVA USUARIO_BAIXA ABATIMENTO DESPESAS "
        "CODIGO_EMPRESA CODIGO_INDICE NUMERO_TITULO_BANCO CODIGO_TIPO_BAIXA NUMERO_RECNO_DATAFLEX CODIGO_USUARIO "
        "CODIGO_BANCO DESCONTO_DIARIO SEQUENCIAL_NOTA_ENTRADA JUROS_MULTA JUROS_MORA FINALIDADE_CHEQUE OBSERVACAO "
        "FINALIDADE_TITULO CODIGO_REPRESENTANTE CODIGO_CLIENTE PEDIDO_CHEQUE CODIGO_BANCO_FORNECEDOR "
        "CODIGO_AGENCIA_FORNECEDOR DIGITO_AGENCIA_FORNECEDOR CONTA_CORRENTE_FORNECEDOR DIGITO_CONTA_FORNECEDOR "
        "NOSSO_NUMERO ANO_NOSSO_NUMERO STATUS_PAGFOR DATA_BAIXA_PAGFOR CARTEIRA VALOR_DOCUMENTO FATOR_VENCIMENTO "
        "MODALIDADE_PAGAMENTO CAMPO_LIVRE FINALIDADE_DOC DIGITO_CODIGO_BARRA TIPO_DOCUMENTO USUARIO_APROVACAO_PAGTO "
        "DATA_APROVACAO_PAGTO INSTRUCAO ID_CONTRATO VALOR_JUROS SITUACAO_APROVACAO DOCUMENTO USUARIO_CRIACAO "
        "CODIGO_EMPRESA_LOCAL TIPO_CONTA USUARIO_REDIRECIONAMENTO DATA_INTEGRACAO DATA_ENVIO DATA_CRIACAO "
        "RAZAO_SOCIAL_FAVORECIDO TIPO_PESSOA_FAVORECIDO CNPJ_CPF_FAVORECIDO VALOR_CARTEIRA EXCLUIR_FLUXO_CAIXA "
        "DATA_REDIRECIONAMENTO TAXA_BOLETO TIPO_DESCONTO DATA_FECHAMENTO_CAMBIO VALOR_FECHAMENTO_CAMBIO "
        "COMPRA_GADO_APROVADA ID_INTEGRACAO_CONTABIL ID_BOLETIM_OCORRENCIA_DEV ID_BOLETIM_OCORRENCIA_GNRE "
        "SEQUENCIAL_TRIBUTACAO_ENTRADA CODIGO_FAVORECIDO ID_CTE_VIAGEM TITULO_ICMS_FRETE ID_ADIANTAMENTO_FORNECEDOR "
        "PAGAMENTO_ANTECIPADO_LIBERADO SEQUENCIAL_ROMANEIO OBSERVACAO_PAGFOR ID_CONTA_CORRENTE_ENTIDADE")
                                   .split(u' ');
    return c;
}

// The columns the list writes (66 of the 92 it reads): the title's own data. The approval,
// settlement, PagFor return, boleto return, cheque request, integration, redirection and
// transport columns belong to the routines that maintain them, and a new title takes their
// table defaults (SITUACAO_APROVACAO 'N', PEDIDO_CHEQUE and EXCLUIR_FLUXO_CAIXA 0).
bool ColunaGravada(const QString& coluna)
{
    // This is a list of exclusions: a column that isn't named here is written by default. An
    // excluded one stays out of both the INSERT and the UPDATE, so setting its field in the record
    // changes the screen and not the table.
    static const QStringList deOutrasRotinas = {
        "DATA_BAIXA", "USUARIO_BAIXA", "CODIGO_TIPO_BAIXA", "NUMERO_RECNO_DATAFLEX", "PEDIDO_CHEQUE", "NOSSO_NUMERO",
        "ANO_NOSSO_NUMERO", "STATUS_PAGFOR", "DATA_BAIXA_PAGFOR", "USUARIO_APROVACAO_PAGTO", "DATA_APROVACAO_PAGTO",
        "SITUACAO_APROVACAO", "USUARIO_REDIRECIONAMENTO", "DATA_INTEGRACAO", "DATA_ENVIO", "DATA_CRIACAO",
        "EXCLUIR_FLUXO_CAIXA", "DATA_REDIRECIONAMENTO", "COMPRA_GADO_APROVADA", "ID_INTEGRACAO_CONTABIL",
        "ID_BOLETIM_OCORRENCIA_DEV", "ID_BOLETIM_OCORRENCIA_GNRE", "ID_CTE_VIAGEM", "TITULO_ICMS_FRETE",
        "PAGAMENTO_ANTECIPADO_LIBERADO", "FATOR_VENCIMENTO"};
    return !deOutrasRotinas.contains(coluna);
}

// The value a column is written with: dates cut to the day, charges 0 when empty.
QString valorGravado(const QString& coluna, bool insercao)
{
    // An emission of 10/05 at 14:30 is stored as 10/05 at midnight, which keeps the due date's
    // comparison with :HOJE, also a midnight, a comparison of days.
    static const QStringList dias = {"DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "DATA_DESCONTO"};
    static const QStringList zeros = {"MULTA", "MORA_DIARIA", "ABATIMENTO", "DESPESAS", "DESCONTO_DIARIO",
                                      "JUROS_MULTA", "JUROS_MORA", "VALOR_JUROS"};
    // The parameter has the column's name, which lets each value be matched with its field.
    const QString p = QLatin1Char(':') + coluna;
    if (dias.contains(coluna)) return QStringLiteral("TRUNC(%1)").arg(p);
    if (zeros.contains(coluna)) return QStringLiteral("NVL(%1, 0)").arg(p);
    // Oracle treats an empty string as null, so both an empty and an unset bank number are stored
    // as a dot.
    if (coluna == QLatin1String("NUMERO_TITULO_BANCO")) return QStringLiteral("NVL(%1, '.')").arg(p);
    // The two forms differ on purpose by operation: an empty VALOR_DOCUMENTO becomes 0 only in the
    // INSERT, and an empty VALOR_FECHAMENTO_CAMBIO only in the UPDATE.
    if (insercao && coluna == QLatin1String("VALOR_DOCUMENTO")) return QStringLiteral("NVL(%1, 0)").arg(p);
    if (!insercao && coluna == QLatin1String("VALOR_FECHAMENTO_CAMBIO")) return QStringLiteral("NVL(%1, 0)").arg(p);
    return p;
}

// Where the title's payments were made: bank, agency, account and document of their bank
// movements; "DIVERSOS"/"DIVERSAS" when the payments differ.
QStringList pagamentosDoTitulo()
{
    // Correlated by the alias T, so these subqueries work only inside a statement whose title
    // table is called T.
    static const QString origem = QStringLiteral(
        " FROM korva_fin.pagamento_titulo PG"
        " JOIN korva_fin.movimento_bancario MB ON MB.SEQUENCIAL_MOVIMENTO = PG.SEQUENCIAL_MOVIMENTO"
        " JOIN korva_fin.conta_corrente CT ON CT.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE"
        " JOIN korva_fin.agencia AG ON AG.SEQUENCIAL_AGENCIA = CT.SEQUENCIAL_AGENCIA"
        " WHERE PG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR");
    // Bank codes pass through TO_CHAR because the CASE also returns a text, and both branches need
    // the same type. The third item is the column's name, which the grid's columns use.
    const std::tuple<const char*, const char*, const char*> colunas[] = {
        {"TO_CHAR(AG.CODIGO_BANCO)", "DIVERSOS", "CODIGO_BANCO_PAGAMENTO"},
        {"AG.CODIGO_AGENCIA", "DIVERSAS", "CODIGO_AGENCIA_PAGAMENTO"},
        {"CT.NUMERO_CONTA", "DIVERSAS", "NUMERO_CONTA_PAGAMENTO"},
        {"'(' || TO_CHAR(MB.CODIGO_ESPECIE_MOVIMENTO) || ') ' || MB.DOCUMENTO", "DIVERSOS", "DOCUMENTO_PAGAMENTO"}};
    QStringList l;
    // Two payments at banks 237 and 341 count two distinct values and give "DIVERSOS"; two at 237
    // give "237"; a title without payments gives null, since MAX over no rows is null.
    for (const auto& [valor, varios, nome] : colunas)
        l << QStringLiteral("  (SELECT CASE WHEN COUNT(DISTINCT %1) > 1 THEN '%2' ELSE MAX(%1) END%3) %4,")
                 .arg(QLatin1String(valor), QLatin1String(varios), origem, QLatin1String(nome));
    return l;
}

// Builds the full statement with each criterion block switched on. It isn't meant to run as it
// stands: Q_TituloPagarBeforeOpen first turns all the blocks off and then enables those the search
// needs. The SELECT's column names are those the handlers use in fieldByName, so renaming one here
// means renaming it there too.
QString textoSql()
{
    QStringList l;
    l << QStringLiteral("SELECT /*PRG #4043*/");
    // The remark is cut to its first 255 characters on reading; the UPDATE built in the
    // constructor compares with the same cut, so both lengths have to stay equal.
    for (const QString& c : ColunasTitulo())
        l << (c == QLatin1String("OBSERVACAO") ? QStringLiteral("  SUBSTR(T.OBSERVACAO, 1, 255) OBSERVACAO,")
                                               : QStringLiteral("  T.%1,").arg(c));
    // These fragments are pasted into several columns below. This one is true when the title's
    // index is the national currency of the configuration, and it decides whether a value needs
    // converting.
    const QString nacional = QStringLiteral("(T.CODIGO_INDICE = (SELECT MAX(K.MOEDA_NACIONAL) FROM korva.config_korva K))");
    // The rate of the title's own index on the day in :HOJE, which the opening fills from the
    // server's date.
    const QString indiceHoje = QStringLiteral("korva_fin.valor_indice(T.CODIGO_INDICE, :HOJE)");
    const QString atualizado = QStringLiteral("korva_fin.pkg_titulo_pagar.valor_atualizado(T.SEQUENCIAL_TITULO_PAGAR, :HOJE)");
    // The part already settled, in the title's own currency and rounded to two decimals, so that
    // it can be taken off T.VALOR before any conversion.
    const QString liquidado =
        QStringLiteral("ROUND(korva_fin.pkg_titulo_pagar.valor_liquidado(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)");
    // A national title keeps its value; another is multiplied by the rate, and a title of origin
    // 'T' prefers the rate of its exchange contract. A rate that can't be found counts as 0.
    // Further down, VALOR_ATUALIZADO of a foreign title is what remains times the rate: 1000 less
    // 400 settled, at 5, gives 3000, while VALOR_ATUALIZADO_DOLAR gives 600. For a national title
    // the division uses NULLIF, so a rate of 0 gives null instead of an error. Customer data
    // replace the supplier's when the title has a customer.
    l << QStringLiteral("  CASE WHEN %1 THEN T.VALOR ELSE T.VALOR * NVL(CASE WHEN T.ORIGEM = 'T' THEN NVL(CC.VALOR_CAMBIO, %2) ELSE %2 END, 0) END VALOR_TITULO,")
             .arg(nacional, indiceHoje)
      << QStringLiteral("  E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,")
      << QStringLiteral("  F.RAZAO_SOCIAL FAVORECIDO, F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR, FAVORECIDO.RAZAO_SOCIAL RAZAO_FAVORECIDO,")
      // The favoured party's account the title names (CCE), each value falling back to the
      // supplier row of the favoured party (FAVORECIDO) when the title names no account.
      << QStringLiteral("  FAVORECIDO.CGC CGC_FAVORECIDO, NVL(CCE.TIPO_PESSOA_FAVORECIDO, FAVORECIDO.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE,")
      << QStringLiteral("  CASE WHEN NVL(CCE.CODIGO_BANCO, FAVORECIDO.CODIGO_BANCO) IS NOT NULL AND NVL(BCCE.NOME, BFAV.NOME) IS NOT NULL"
                        " THEN NVL(CCE.CODIGO_BANCO, FAVORECIDO.CODIGO_BANCO) || '-' || NVL(BCCE.NOME, BFAV.NOME) END BANCO_FAV,")
      << QStringLiteral("  CASE WHEN NVL(CCE.CODIGO_AGENCIA, FAVORECIDO.CODIGO_AGENCIA) IS NOT NULL AND NVL(CCE.DIGITO_AGENCIA, FAVORECIDO.DIGITO_AGENCIA) IS NOT NULL"
                        " THEN NVL(CCE.CODIGO_AGENCIA, FAVORECIDO.CODIGO_AGENCIA) || '-' || NVL(CCE.DIGITO_AGENCIA, FAVORECIDO.DIGITO_AGENCIA) END CODIGO_AGENCIA_FAV,")
      << QStringLiteral("  CASE WHEN NVL(CCE.CONTA_CORRENTE, FAVORECIDO.CONTA_CORRENTE_FORNECEDOR) IS NOT NULL"
                        " AND NVL(CCE.DIGITO_CONTA, FAVORECIDO.DIGITO_CONTA_CORRENTE) IS NOT NULL"
                        " THEN NVL(CCE.CONTA_CORRENTE, FAVORECIDO.CONTA_CORRENTE_FORNECEDOR) || '-' || NVL(CCE.DIGITO_CONTA, FAVORECIDO.DIGITO_CONTA_CORRENTE)"
                        " END CONTA_CORRENTE_FAV,")
      << QStringLiteral("  NVL(CCE.CODIGO_BANCO, FAVORECIDO.CODIGO_BANCO) CODIGO_BANCO_FAVORECIDO_CCE,"
                        " NVL(CCE.CONTA_CORRENTE, FAVORECIDO.CONTA_CORRENTE_FORNECEDOR) CONTA_FAVORECIDO_CCE,"
                        " NVL(CCE.DIGITO_CONTA, FAVORECIDO.DIGITO_CONTA_CORRENTE) DIGITO_CONTA_FAVORECIDO_CCE,")
      << QStringLiteral("  NVL(CCE.CODIGO_AGENCIA, FAVORECIDO.CODIGO_AGENCIA) AGENCIA_FAVORECIDO_CCE,"
                        " NVL(CCE.DIGITO_AGENCIA, FAVORECIDO.DIGITO_AGENCIA) DIGITO_AGENCIA_CCE,")
      << QStringLiteral("  I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE,")
      << QStringLiteral("  TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%1, 'FM9990D000') COTACAO_DIA,").arg(indiceHoje)
      << QStringLiteral("  %1 VALOR_LIQUIDO,").arg(atualizado)
      << QStringLiteral("  CASE WHEN %1 THEN %2 ELSE (T.VALOR - %3) * %4 END VALOR_ATUALIZADO,").arg(nacional, atualizado, liquidado, indiceHoje)
      << QStringLiteral("  CASE WHEN %1 THEN %2 / NULLIF(%4, 0) ELSE T.VALOR - %3 END VALOR_ATUALIZADO_DOLAR,").arg(nacional, atualizado, liquidado, indiceHoje)
      << QStringLiteral("  %1 VALOR_LIQUIDO_DOLAR,").arg(liquidado)
      << QStringLiteral("  korva_fin.pkg_titulo_pagar.valor_aberto(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_ABERTO,")
      << QStringLiteral("  CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.CGC ELSE F.CGC END CGC_FORNECEDOR,")
      << QStringLiteral("  CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,")
      << QStringLiteral("  CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.TIPO_PESSOA ELSE F.TIPO_PESSOA END TIPO_PESSOA_FORNECEDOR,")
      << QStringLiteral("  CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN T.CODIGO_CLIENTE ELSE T.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,");
    // Runs once for the 'V' rows and once for the 'A' rows, adding the user of the latest record,
    // its date as text and the number of records. B_AlteraClick reads the two counts, EXISTE_VISTO
    // and EXISTE_APROVACAO, to decide whether the title may be changed.
    for (const auto& [tipo, usuario, data] : {std::tuple{"V", "USUARIO_VISTO", "DATA_VISTO"}, std::tuple{"A", "USUARIO_APROVACAO", "DATA_APROVACAO"}}) {
        l << QStringLiteral("  (SELECT MAX(AP.USUARIO) FROM korva_fin.titulo_pagar_aprovacao AP WHERE AP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                            " AND AP.TIPO = '%1' AND AP.DATA = (SELECT MAX(A2.DATA) FROM korva_fin.titulo_pagar_aprovacao A2"
                            " WHERE A2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND A2.TIPO = '%1')) %2,")
                 .arg(QLatin1String(tipo), QLatin1String(usuario))
          << QStringLiteral("  (SELECT TO_CHAR(MAX(AP.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM korva_fin.titulo_pagar_aprovacao AP"
                            " WHERE AP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AP.TIPO = '%1') %2,")
                 .arg(QLatin1String(tipo), QLatin1String(data))
          << QStringLiteral("  (SELECT COUNT(*) FROM korva_fin.titulo_pagar_aprovacao AP WHERE AP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                            " AND AP.TIPO = '%1') %2,")
                 .arg(QLatin1String(tipo), QLatin1String(*tipo == 'A' ? "EXISTE_APROVACAO" : "EXISTE_VISTO"));
    }
    // Index, species and both companies are inner joins, so a title without one of them isn't
    // listed; supplier, customer, bank and account are outer joins. The exchange contract is
    // joined through the smallest ID, which keeps a title with several contracts on one row. Each
    // criterion block stays whole on its own line, because aplicaOperadorPesquisa finds a
    // criterion by line and swaps the " = " it holds.
    l << QStringLiteral("  F.CODIGO_BANCO CODIGO_BANCO_F, F.CODIGO_AGENCIA CODIGO_AGENCIA_F, F.DIGITO_AGENCIA DIGITO_AGENCIA_F,")
      << QStringLiteral("  F.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE_F, F.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_F,")
      << QStringLiteral("  P.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, LC.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL, B.NOME NOME_BANCO,")
      << QStringLiteral("  CASE T.SITUACAO_APROVACAO WHEN 'N' THEN 'Pendente' WHEN 'V' THEN 'Vistado' WHEN 'A' THEN 'Aprovado'"
                        " WHEN 'R' THEN 'Não Aprovado' END SITUACAO,")
      << QStringLiteral("  CASE WHEN T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM korva_fin.item_pagamento_eletronico IPE"
                        " JOIN korva_fin.titulo_pagar_modalidade TM ON TM.ID_TITULO_PAGAR_MODALIDADE = IPE.ID_TITULO_PAGAR_MODALIDADE"
                        " WHERE TM.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IPE.RETORNO IS NULL) THEN 1 ELSE 0 END RETORNO,")
      << QStringLiteral("  TO_CHAR(T.DATA_REDIRECIONAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_HORA_REDIRECIONAMENTO,")
      << QStringLiteral("  CASE T.TIPO_DESCONTO WHEN 'P' THEN '%' WHEN 'V' THEN '$' END DESC_TIPO_DESCONTO,")
      << QStringLiteral("  (SELECT CASE WHEN COUNT(DISTINCT TM.DESCRICAO_MODALIDADE) > 1 THEN 'DIVERSAS' ELSE MAX(TM.DESCRICAO_MODALIDADE) END"
                        " FROM korva_fin.titulo_pagar_modalidade TM WHERE TM.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) DESCRICAO_MODALIDADE_PAGAMENTO,")
      << pagamentosDoTitulo()
      << QStringLiteral("  (SELECT COUNT(*) FROM korva_fin.contrato_cambio X WHERE X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) CONTRATO_CAMBIO,")
      << QStringLiteral("  CASE WHEN T.ORIGEM = 'T' THEN NVL(CC.VALOR_CAMBIO, %1) ELSE %1 END VALOR_CAMBIO,").arg(indiceHoje)
      << QStringLiteral("  %1 COTACAO_HOJE, T.VALOR VALOR_TOTAL,").arg(indiceHoje)
      // The parameters echoed back (they stay in the statement whatever block is off).
      << QStringLiteral("  :ABERTO P_ABERTO, :LIQUIDADO P_LIQUIDADO, :VENCIDO P_VENCIDO, :CHAVE P_CHAVE, :EMPRESA P_EMPRESA,")
      << QStringLiteral("  :VALOR P_VALOR, :RETORNO_PAGFOR P_RETORNO_PAGFOR, :USUARIO USUARIO")
      << QStringLiteral(" FROM korva_fin.titulo_pagar T")
      << QStringLiteral(" JOIN korva_fin.indice I ON I.CODIGO_INDICE = T.CODIGO_INDICE")
      << QStringLiteral(" JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO")
      << QStringLiteral(" JOIN korva_fis.empresa P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA")
      << QStringLiteral(" JOIN korva_fis.empresa LC ON LC.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL")
      << QStringLiteral(" LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR")
      << QStringLiteral(" LEFT JOIN korva_fin.cliente L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE")
      << QStringLiteral(" LEFT JOIN korva_fin.banco B ON B.CODIGO_BANCO = T.CODIGO_BANCO")
      << QStringLiteral(" LEFT JOIN korva_mat.fornecedor FAVORECIDO ON FAVORECIDO.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO")
      << QStringLiteral(" LEFT JOIN korva_fin.banco BFAV ON BFAV.CODIGO_BANCO = FAVORECIDO.CODIGO_BANCO")
      << QStringLiteral(" LEFT JOIN korva_fin.conta_corrente_entidade CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = T.ID_CONTA_CORRENTE_ENTIDADE")
      << QStringLiteral(" LEFT JOIN korva_fin.banco BCCE ON BCCE.CODIGO_BANCO = CCE.CODIGO_BANCO")
      << QStringLiteral(" LEFT JOIN korva_fin.contrato_cambio CC ON CC.ID_CONTRATO_CAMBIO = (SELECT MIN(X.ID_CONTRATO_CAMBIO)"
                        " FROM korva_fin.contrato_cambio X WHERE X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)")
      << QStringLiteral(" WHERE T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM korva.empresas_permitidas EP)")
      << QStringLiteral("   AND T.CODIGO_EMPRESA_LOCAL IN (SELECT EP.CODIGO_EMPRESA FROM korva.empresas_permitidas EP)")
      << QStringLiteral("/*CRITERIO-A(I)*/ AND T.DATA_BAIXA IS NULL /*CRITERIO-A(F)*/")
      << QStringLiteral("/*CRITERIO-B(I)*/ AND T.DATA_VENCIMENTO >= :HOJE /*CRITERIO-B(F)*/")
      << QStringLiteral("/*CRITERIO-C(I)*/ AND T.DATA_VENCIMENTO < :HOJE /*CRITERIO-C(F)*/")
      << QStringLiteral("/*CRITERIO-D(I)*/ AND T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY') /*CRITERIO-D(F)*/")
      << QStringLiteral("/*CRITERIO-F(I)*/ AND (T.DATA_VENCIMENTO >= :HOJE OR T.DATA_BAIXA IS NOT NULL) /*CRITERIO-F(F)*/")
      << QStringLiteral("/*CRITERIO-U(I)*/ AND T.USUARIO_CRIACAO = :USUARIO /*CRITERIO-U(F)*/")
      << QStringLiteral("/*CRITERIO-U2(I)*/ AND EXISTS (SELECT 1 FROM korva_fin.especie_titulo_usuario EU"
                        " WHERE EU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO) /*CRITERIO-U2(F)*/")
      << QStringLiteral("/*CRITERIO-E(I)*/ AND T.CODIGO_EMPRESA = :EMPRESA /*CRITERIO-E(F)*/")
      << QStringLiteral("/*CRITERIO-R(I)*/ AND T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM korva_fin.item_pagamento_eletronico IPE"
                        " JOIN korva_fin.titulo_pagar_modalidade TM ON TM.ID_TITULO_PAGAR_MODALIDADE = IPE.ID_TITULO_PAGAR_MODALIDADE"
                        " WHERE TM.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IPE.RETORNO IS NULL) /*CRITERIO-R(F)*/")
      // One comparison a line: the search operator replaces its "=".
      << QStringLiteral("/*CRITERIO-00(I)*/ AND T.NUMERO_TITULO = :NUMERO_TITULO /*CRITERIO-00(F)*/")
      << QStringLiteral("/*CRITERIO-01(I)*/ AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE /*CRITERIO-01(F)*/")
      << QStringLiteral("/*CRITERIO-02(I)*/ AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE /*CRITERIO-02(F)*/")
      << QStringLiteral("/*CRITERIO-03(I)*/ AND T.NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO /*CRITERIO-03(F)*/")
      << QStringLiteral("/*CRITERIO-04(I)*/ AND F.RAZAO_SOCIAL = :FAVORECIDO /*CRITERIO-04(F)*/")
      << QStringLiteral("/*CRITERIO-05(I)*/ AND F.NOME_FANTASIA = :NOME_FANTASIA /*CRITERIO-05(F)*/")
      << QStringLiteral("/*CRITERIO-06(I)*/ AND TRUNC(T.DATA_EMISSAO) = :DATA_EMISSAO /*CRITERIO-06(F)*/")
      << QStringLiteral("/*CRITERIO-07(I)*/ AND TRUNC(T.DATA_VENCIMENTO) = :DATA_VENCIMENTO /*CRITERIO-07(F)*/")
      << QStringLiteral("/*CRITERIO-08(I)*/ AND TRUNC(T.DATA_BAIXA) = :DATA_BAIXA /*CRITERIO-08(F)*/")
      << QStringLiteral("/*CRITERIO-09(I)*/ AND T.VALOR = :VALOR /*CRITERIO-09(F)*/")
      << QStringLiteral("/*CRITERIO-10(I)*/ AND TO_CHAR(T.CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR /*CRITERIO-10(F)*/")
      << MarcadorOrderBy
      << QStringLiteral(" ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
    // The line breaks are needed later: on a single line, the search operator would replace the "
    // = " of the entire statement.
    return l.join(QLatin1Char('\n'));
}

// The position of a caption is its meaning: position 7 selects block CRITERIO-07 and the eighth
// parameter name in Q_TituloPagarBeforeOpen, and campoDeValor tests positions too. A new field
// goes at the end, with its block, its name in Trechos and its parameter.
const QStringList& CamposPesquisa()
{
    static const QStringList c = {"Numero_Titulo", "Sequencial_Titulo_Pagar", "Codigo_Especie", "Numero_Titulo_Banco",
                                  "Favorecido", "Nome_Fantasia_Fornecedor", "Data_Emissao", "Data_Vencimento",
                                  "Data_Baixa", "Valor", QStringLiteral("Código Fornecedor")};
    return c;
}
// The operators offered for text fields, which also serve as the whole list of accepted ones:
// aplicaOperadorPesquisa checks against it, so an operator added just to kOperadoresValor would be
// refused.
const QStringList kOperadoresTexto = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
const QStringList kOperadoresValor = {"=", "<", "<=", ">", ">=", "<>"};

// Position 1 is the title's key, 6 to 8 are the dates and 9 is the value. These take no partial
// match. The supplier code at position 10 isn't among them: its block compares TO_CHAR of the
// code, so the text operators work on it.
bool campoDeValor(int i) { return i == 1 || (i >= 6 && i <= 9); }

} // namespace

// Prepares the statements, builds the search bar and the grid, and connects the dataset's handlers
// before finishCreate. The editor isn't made here but in OnCreate, so a handler that may run
// without it tests the pointer first.
TF_Titulo_Pagar::TF_Titulo_Pagar(QWidget* owner)
    : TF_EntryGrid2(owner, QStringLiteral("F_Titulo_Pagar")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Título a Pagar"));
    d->Q_TituloPagar.setSql(textoSql());
    // With cached updates, posted changes are written through UpdateSQL1's three statements
    // instead of directly through the joined SELECT.
    d->Q_TituloPagar.setCachedUpdates(true);
    {
        QStringList cols, vals, sets;
        // Written when the title is created and left alone afterwards. VALOR_PAGO shows the
        // difference: ColunaGravada lets it through, so a new title stores its 0, but a later
        // change of the title doesn't overwrite what the payment routines put there.
        static const QStringList fixasNaAlteracao = {"SEQUENCIAL_TITULO_PAGAR", "CODIGO_USUARIO", "SEQUENCIAL_NOTA_ENTRADA",
                                                     "ID_ADIANTAMENTO_FORNECEDOR", "SEQUENCIAL_ROMANEIO",
                                                     // settlement columns belong to the payment routines
                                                     "DATA_BAIXA", "VALOR_PAGO", "USUARIO_BAIXA", "CODIGO_TIPO_BAIXA"};
        // One pass fills the three lists, which keeps the INSERT's columns and values in the same
        // order.
        for (const QString& c : ColunasTitulo()) {
            if (!ColunaGravada(c)) continue;
            cols << c;
            vals << valorGravado(c, true);
            // Skipped after the INSERT lists were filled, so the column still takes part in the
            // insertion.
            if (fixasNaAlteracao.contains(c)) continue;
            // The list reads the first 255 characters of the remark: a longer one stored is
            // kept while the text read comes back unchanged.
            if (c == QLatin1String("OBSERVACAO"))
                sets << QStringLiteral("OBSERVACAO = CASE WHEN :OBSERVACAO = SUBSTR(OBSERVACAO, 1, 255) THEN OBSERVACAO ELSE :OBSERVACAO END");
            else
                sets << QStringLiteral("%1 = %2").arg(c, valorGravado(c, false));
        }
        d->UpdateSQL1.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.titulo_pagar /*PRG #4043*/ (%1) VALUES (%2)")
                                           .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
        // The OLD_ parameter stands for the key as it was read, so the row is found by its stored
        // key.
        d->UpdateSQL1.modifySQL().setText(QStringLiteral("UPDATE korva_fin.titulo_pagar /*PRG #4043*/ SET %1"
                                                      " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR")
                                           .arg(sets.join(QStringLiteral(", "))));
        d->UpdateSQL1.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.titulo_pagar /*PRG #4043*/"
                                                      " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
        d->Q_TituloPagar.setUpdateObject(&d->UpdateSQL1);
    }
    // Code 0 stands for all companies and comes from dual. The rows are ordered by the shown text,
    // so "<Todas>" has no guaranteed position; it is selected by its code. Company 7 is shown as
    // "(07) " followed by its name, and only companies the user has permission for appear.
    d->Q_Empresa.setSql(QStringLiteral(
        "SELECT 0 CODIGO_EMPRESA, '<Todas>' DESCRICAO, '<Todas>' RAZAO_SOCIAL FROM dual"
        " UNION ALL SELECT E.CODIGO_EMPRESA, '(' || LPAD(TO_CHAR(E.CODIGO_EMPRESA), 2, '0') || ') ' || E.RAZAO_SOCIAL, E.RAZAO_SOCIAL"
        " FROM korva_fis.empresa E WHERE korva.permissao_empresa(E.CODIGO_EMPRESA) = 1 ORDER BY 2"));
    // Opened in OnCreate for the user's current company. B_AlteraClick makes its own query
    // instead, since the title selected may belong to another company.
    d->Q_BloqueiaAlteracaoTitulo.setSql(
        QStringLiteral("SELECT ALTERA_TITULO_PAGAR FROM korva_fin.parametros WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    auto* barraPesquisa = new QHBoxLayout;
    d->Combo_Empresa = new ui::ComboBox(Cliente(), QStringLiteral("Combo_Empresa"));
    d->Combo_Empresa->setMinimumWidth(260);
    d->ComboBox1 = new ui::ComboBox(Cliente(), QStringLiteral("ComboBox1"));
    d->ComboBox1->addItems(CamposPesquisa());
    d->ComboBox2 = new ui::ComboBox(Cliente(), QStringLiteral("ComboBox2"));
    d->ComboBox2->addItems(kOperadoresTexto);
    d->Word_Search = new ui::Edit(Cliente(), QStringLiteral("Word_Search"));
    d->RadioMaiuscula = new ui::RadioButton(Cliente(), QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    d->RadioMinuscula = new ui::RadioButton(Cliente(), QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    d->RadioIdentico = new ui::RadioButton(Cliente(), QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    // Upper case is the starting choice; it changes the text typed by the user and not the column
    // it is compared with.
    d->RadioMaiuscula->setChecked(true);
    d->CheckBox1 = new ui::CheckBox(Cliente(), QStringLiteral("CheckBox1"), QStringLiteral("Abertos"));
    d->CheckBox2 = new ui::CheckBox(Cliente(), QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"));
    d->CheckBox3 = new ui::CheckBox(Cliente(), QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"));
    d->CheckBox4 = new ui::CheckBox(Cliente(), QStringLiteral("CheckBox4"), QStringLiteral("PagFor"));
    // With only "Abertos" ticked, the first opening lists the unsettled titles due today or later.
    d->CheckBox1->setChecked(true);
    d->B_Pesquisa = new ui::SpeedButton(Cliente(), QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"));
    for (QWidget* w : std::initializer_list<QWidget*>{d->Combo_Empresa, d->ComboBox1, d->ComboBox2, d->Word_Search, d->RadioMaiuscula,
                                                      d->RadioMinuscula, d->RadioIdentico, d->CheckBox1, d->CheckBox2, d->CheckBox3,
                                                      d->CheckBox4, d->B_Pesquisa})
        barraPesquisa->addWidget(w);
    Cliente()->layout()->addItem(barraPesquisa);

    d->B_Recibo = BotaoBarra(barra(), QStringLiteral("B_Recibo"), QStringLiteral("&Recibo"), QStringLiteral("Imprime o recibo de pagamento"));
    d->b_solicitacao = BotaoBarra(barra(), QStringLiteral("b_solicitacao"), QStringLiteral("Solicitação de C&heque"), QString());
    // The button starts hidden but is connected below like the others, so making it visible is
    // enough to use it.
    d->b_solicitacao->setVisible(false);

    d->DBGrid1 = new ui::Grid(Cliente(), QStringLiteral("DBGrid1"));
    ui::setClassIdentity(d->DBGrid1, "TDBGrid");
    d->DBGrid1->setDataSource(&d->DS_TituloPagar);
    d->DBGrid1->setReadOnly(true);
    // Several rows can be selected because b_solicitacaoClick makes one request out of all the
    // selected titles.
    d->DBGrid1->setMultiSelect(true);
    // Pairs of field and caption. The captions hold accents and are decoded as UTF-8; the field
    // names are plain ASCII and have to match the column names of textoSql.
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Espécie"},
        {"NUMERO_TITULO", "Número"}, {"FAVORECIDO", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido"},
        {"DATA_VENCIMENTO", "Vencimento"}, {"CIFRA", "Moeda"}, {"VALOR", "Valor"}, {"SITUACAO", "Situação"},
        {"RETORNO", "PagFor"}, {"VALOR_ATUALIZADO", "Valor Atualizado"}, {"VALOR_PAGO", "Valor Pago"},
        {"NUMERO_TITULO_BANCO", "Nº Título Banco"}, {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original"},
        {"DATA_BAIXA", "Liquidação"}, {"CODIGO_TIPO_BAIXA", "Tipo Baixa"},
        {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento"}, {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento"},
        {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento"}, {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento"},
        {"DOCUMENTO_PAGAMENTO", "Documento Pagamento"}};
    for (const auto& [campo, titulo] : colunas)
        d->DBGrid1->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    payables::apoio::alinhaValores(d->DBGrid1);
    // Overdue open titles in red, other open ones in blue; settled ones as drawn.
    d->DBGrid1->onCustomDrawCell = [](const ui::GridRow& r, const ui::GridColumn&, ui::CellStyle& s) {
        // Selected rows keep the style's own colours, so the text stays readable on the selection.
        if (s.selected) return;
        if (!r.text(QStringLiteral("DATA_BAIXA")).trimmed().isEmpty()) return;
        const QDate venc = r.value(QStringLiteral("DATA_VENCIMENTO")).toDate();
        // A title due today is still blue; red starts the day after. An empty or unreadable due
        // date counts as not overdue.
        s.text = venc.isValid() && venc < QDate::currentDate() ? QColor(Qt::red) : QColor(Qt::blue);
    };
    d->DBGrid1->onDblClick = [this] { B_AlteraClick(); };
    d->DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OnCliqueTitulo(c); };
    Cliente()->layout()->addWidget(d->DBGrid1);
    montaIconesPagFor();
    // Hands the grid to the base window, which works on whatever grid this reference holds.
    Grid() = d->DBGrid1;
    B_Print->setEnabled(true);

    // From here on each opening, whoever starts it, passes through the same handlers. That is why
    // the callers only set parameters and call open.
    d->Q_TituloPagar.beforeOpen = [this](Dataset&) { Q_TituloPagarBeforeOpen(); };
    d->Q_TituloPagar.afterOpen = [this](Dataset&) { Q_TituloPagarAfterOpen(); };
    d->Q_TituloPagar.afterInsert = [this](Dataset&) { Q_TituloPagarAfterInsert(); };
    d->Q_TituloPagar.afterEdit = [this](Dataset&) { Q_TituloPagarAfterEdit(); };
    // A refusal in this handler ends in db::abort, which stops the post; the deletion handler
    // below works the same way.
    d->Q_TituloPagar.beforePost = [this](Dataset&) { Q_TituloPagarBeforePost(); };
    d->Q_TituloPagar.afterPost = [this](Dataset&) { Q_TituloPagarAfterPost(); };
    d->Q_TituloPagar.beforeDelete = [this](Dataset&) { Q_TituloPagarBeforeDelete(); };

    AoClicar(d->B_Pesquisa, this, [this] { B_PesquisaClick(); });
    AoClicar(d->b_solicitacao, this, [this] { b_solicitacaoClick(); });
    AoClicar(d->B_Recibo, this, [this] { B_ReciboClick(); });
    // Qt emits activated only for a choice made by the user. Setting the index in code, as
    // SelecionaEmpresa does, doesn't reopen the list, and PesquisaNumeroTitulo therefore calls
    // ComboBox1Change itself.
    connect(d->Combo_Empresa, qOverload<int>(&QComboBox::activated), this, [this](int) { ui::firewall([&] { Combo_EmpresaCloseUp(); }); });
    connect(d->ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int) { ui::firewall([&] { ComboBox1Change(); }); });
    // Only a click by the user counts. CheckBox4Click and PesquisaNumeroTitulo change this box in
    // code, and reacting to that would clear the PagFor box as a side effect.
    d->CheckBox2->OnClick = [this] { if (d->CheckBox2->isUserClick()) CheckBox2Click(); };
    d->CheckBox4->OnClick = [this] { CheckBox4Click(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F9) {
            // Zero marks the key as handled, so F9 goes no further than the search.
            key = 0;
            B_PesquisaClick();
        }
    };
    setKeyPreview(true);
    // Enter walks to the next control, and inside the grid to the next column, wrapping to
    // the first: the browse base's Enter rule, kept on for this window.
    setEnterRule(ui::EnterRule::NextControl);

    // FormCreate: the editor, the list as its MainTable, the company lock parameter.
    const auto criacao = OnCreate;
    // The base creation runs first, then the table and the editor are linked. The same dataset
    // becomes the MainTable of both windows, so a change of record here is the record the editor
    // shows.
    OnCreate = [this, criacao] {
        if (criacao) criacao();
        setMainTable(&d->Q_TituloPagar);
        d->F_Titulo_Pagar_Detalhe = new TF_Titulo_Pagar_Detalhe(this, *this);
        d->F_Titulo_Pagar_Detalhe->setMainTable(&d->Q_TituloPagar);
        d->F_Titulo_Pagar_DataPagamento = new TF_Titulo_Pagar_DataPagamento(this);
        // This value holds until the list is shown, when FormShowLista sets "T". A window created
        // just to be used from code keeps "O", and Q_TituloPagarBeforeDelete passes that
        // difference on to the deletion rule.
        d->v_origem = QStringLiteral("O");
        d->vCapitalGiro = false;
        // A copy of the statement before any search has touched it. B_PesquisaClick starts from
        // this copy because aplicaOperadorPesquisa replaces the " = " in the text itself, and a
        // second search with another operator would no longer find it.
        d->sql_titulo_pagar = d->Q_TituloPagar.sql().text();
        d->Q_BloqueiaAlteracaoTitulo.close();
        d->Q_BloqueiaAlteracaoTitulo.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(EmpresaAtual());
        d->Q_BloqueiaAlteracaoTitulo.open();
    };
    // Replaces the handler rather than wrapping it; FormShowLista calls the base FormShow itself
    // at its end.
    OnShow = [this] { FormShowLista(); };
    finishCreate();
}

TF_Titulo_Pagar_Detalhe* TF_Titulo_Pagar::F_Titulo_Pagar_Detalhe() const
{
    return d->F_Titulo_Pagar_Detalhe;
}

// The editor is deleted while the dataset it uses as MainTable still exists. The pointer is then
// set to null because the dataset's handlers test it, and they can still be reached until the
// private struct goes.
TF_Titulo_Pagar::~TF_Titulo_Pagar()
{
    runDestroy();
    delete d->F_Titulo_Pagar_Detalhe;
    d->F_Titulo_Pagar_Detalhe = nullptr;
    if (F_Titulo_Pagar == this) F_Titulo_Pagar = nullptr;
}

// The plain accessors from here on carry the state that other windows share with the list.
// FormShowLista resets several of these values, so a caller that shows the list has to set them
// afterwards.
bool TF_Titulo_Pagar::titulo() const { return d->titulo; }
void TF_Titulo_Pagar::setTitulo(bool v) { d->titulo = v; }
bool TF_Titulo_Pagar::v_CadastroContrato() const { return d->v_CadastroContrato; }
void TF_Titulo_Pagar::setV_CadastroContrato(bool v) { d->v_CadastroContrato = v; }
bool TF_Titulo_Pagar::vCapitalGiro() const { return d->vCapitalGiro; }
void TF_Titulo_Pagar::setVCapitalGiro(bool v) { d->vCapitalGiro = v; }
void TF_Titulo_Pagar::setV_origem(const QString& v) { d->v_origem = v; }
int TF_Titulo_Pagar::utiliza_devolucao() const { return d->utiliza_devolucao; }
void TF_Titulo_Pagar::setUtiliza_devolucao(int v) { d->utiliza_devolucao = v; }
double TF_Titulo_Pagar::v_EmpresaDevolucao() const { return d->v_EmpresaDevolucao; }
void TF_Titulo_Pagar::setV_EmpresaDevolucao(double v) { d->v_EmpresaDevolucao = v; }
double TF_Titulo_Pagar::v_ClienteDevolucao() const { return d->v_ClienteDevolucao; }
void TF_Titulo_Pagar::setV_ClienteDevolucao(double v) { d->v_ClienteDevolucao = v; }
double TF_Titulo_Pagar::v_ValorDevolucao() const { return d->v_ValorDevolucao; }
void TF_Titulo_Pagar::setV_ValorDevolucao(double v) { d->v_ValorDevolucao = v; }
// The contract's total, which the instalment window divides by the title's value to get its count.
double TF_Titulo_Pagar::v_ValorContrato() const { return d->v_ValorContrato; }
void TF_Titulo_Pagar::setV_ValorContrato(double v) { d->v_ValorContrato = v; }
const std::optional<NotaEntradaDoTitulo>& TF_Titulo_Pagar::NotaEntrada() const { return d->NotaEntrada; }
// While a value is set, each new title is filled from that invoice in Q_TituloPagarAfterInsert; an
// empty optional gives a standalone title again.
void TF_Titulo_Pagar::setNotaEntrada(const std::optional<NotaEntradaDoTitulo>& v) { d->NotaEntrada = v; }
db::Query& TF_Titulo_Pagar::Q_TituloPagar() { return d->Q_TituloPagar; }
db::DataSource& TF_Titulo_Pagar::DS_TituloPagar() { return d->DS_TituloPagar; }
db::Query& TF_Titulo_Pagar::Q_BloqueiaAlteracaoTitulo() { return d->Q_BloqueiaAlteracaoTitulo; }
// With an output file set, the cheque request goes on even when no printer is chosen.
void TF_Titulo_Pagar::setSaidaSolicitacaoCheque(const QString& v) { d->SaidaSolicitacaoCheque = v; }

// The complete list of blocks to switch off before an opening. A block added to textoSql has to be
// named here too: in the text it stands switched on, so it would filter every search.
const QStringList& TF_Titulo_Pagar::Trechos()
{
    static const QStringList t = {"CRITERIO-00", "CRITERIO-01", "CRITERIO-02", "CRITERIO-03", "CRITERIO-04",
                                  "CRITERIO-05", "CRITERIO-06", "CRITERIO-07", "CRITERIO-08", "CRITERIO-09",
                                  "CRITERIO-10", "CRITERIO-A",  "CRITERIO-B",  "CRITERIO-C",  "CRITERIO-D",
                                  "CRITERIO-E",  "CRITERIO-U",  "CRITERIO-U2", "CRITERIO-R",  "CRITERIO-F"};
    return t;
}

// Reads the companies into m_empresas and the combo in the same order, so that the combo's index
// is also the index in m_empresas. Sorting or filtering only one of them would pick the wrong
// company.
void TF_Titulo_Pagar::AbreEmpresas()
{
    d->Q_Empresa.close();
    d->Q_Empresa.open();
    d->m_empresas.clear();
    QStringList itens;
    for (d->Q_Empresa.first(); !d->Q_Empresa.eof(); d->Q_Empresa.next()) {
        d->m_empresas.append({d->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                           d->Q_Empresa.fieldByName(QStringLiteral("DESCRICAO")).asString()});
        itens << d->m_empresas.last().second;
    }
    d->Combo_Empresa->clear();
    d->Combo_Empresa->addItems(itens);
    SelecionaEmpresa(0);
}

// With nothing selected the index is -1, and the result is 0, the same code as "<Todas>": no
// company filter.
double TF_Titulo_Pagar::EmpresaCombo() const
{
    const int i = d->Combo_Empresa->currentIndex();
    return i >= 0 && i < d->m_empresas.size() ? d->m_empresas.at(i).first : 0;
}

// A code that isn't in the list leaves the selection as it was.
void TF_Titulo_Pagar::SelecionaEmpresa(double empresa)
{
    for (int i = 0; i < d->m_empresas.size(); ++i)
        if (d->m_empresas.at(i).first == empresa) d->Combo_Empresa->setCurrentIndex(i);
}

// Opens the list on a single title. The key parameter makes Q_TituloPagarBeforeOpen enable
// CRITERIO-01 and pass over the status boxes and the search text, whatever they hold.
void TF_Titulo_Pagar::AbrePorChave(double chave)
{
    setSQL_INICIAL_Filtro(d->Q_TituloPagar.sql().text());
    // The window may not have been shown yet. Without the companies, the combo would have nothing
    // to select from when a title is inserted later.
    if (d->m_empresas.isEmpty()) AbreEmpresas();
    d->Q_TituloPagar.close();
    d->Q_TituloPagar.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave);
    // Company 0 leaves CRITERIO-E off, so the title is found in any permitted company. The user
    // and species restrictions still apply, and a title outside them gives an empty list.
    d->Q_TituloPagar.paramByName(QStringLiteral("EMPRESA")).setAsFloat(0);
    d->Q_TituloPagar.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        d->Q_TituloPagar.paramByName(QString::fromLatin1(p)).setAsString(QStringLiteral("S"));
    d->Q_TituloPagar.paramByName(QStringLiteral("RETORNO_PAGFOR")).setAsFloat(0);
    d->Q_TituloPagar.open();
}

// Puts the window into its starting state at each showing. The search field is set before the
// search runs, because the opening reads the controls, and the base FormShow comes last, with the
// data already open.
void TF_Titulo_Pagar::FormShowLista()
{
    AbreEmpresas();
    d->ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    // The receipt button shows only when the configuration holds exactly 1.
    d->B_Recibo->setVisible(LeConfiguracao(QStringLiteral("RECIBO_TITULO_PAGAR")).toInt() == 1);
    d->titulo = false;
    d->utiliza_devolucao = 0;
    d->v_CadastroContrato = false;
    d->v_origem = QStringLiteral("T");
    B_PesquisaClick();
    TF_EntryGrid2::FormShow();
}

// Starts from the untouched statement, turns the controls into parameters and opens; the choice of
// blocks is made in Q_TituloPagarBeforeOpen from these parameters.
void TF_Titulo_Pagar::B_PesquisaClick()
{
    CursorEspera espera;
    d->Q_TituloPagar.close();
    d->Q_TituloPagar.setSql(d->sql_titulo_pagar);
    d->Q_TituloPagar.paramByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaCombo());
    d->Q_TituloPagar.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    // Zero means a search by status and text. It has to be set again each time, because
    // AbrePorChave and a search by Sequencial_Titulo_Pagar both leave a key in this parameter.
    d->Q_TituloPagar.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
    d->Q_TituloPagar.paramByName(QStringLiteral("ABERTO")).setAsString(d->CheckBox1->isChecked() ? "S" : "N");
    d->Q_TituloPagar.paramByName(QStringLiteral("LIQUIDADO")).setAsString(d->CheckBox2->isChecked() ? "S" : "N");
    d->Q_TituloPagar.paramByName(QStringLiteral("VENCIDO")).setAsString(d->CheckBox3->isChecked() ? "S" : "N");
    d->Q_TituloPagar.paramByName(QStringLiteral("RETORNO_PAGFOR")).setAsFloat(d->CheckBox4->isChecked() ? 1 : 0);
    d->Q_TituloPagar.open();
}

// Searches for a title number as if the user had typed it: all companies, "Abertos" only, first
// search field. ComboBox1Change puts the operator on "Contendo", so "123" also finds "A1234".
void TF_Titulo_Pagar::PesquisaNumeroTitulo(const QString& numero)
{
    d->Q_TituloPagar.close();
    d->Q_TituloPagar.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
    SelecionaEmpresa(0);
    d->CheckBox1->setChecked(true);
    d->CheckBox2->setChecked(false);
    d->CheckBox3->setChecked(false);
    d->ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    d->Word_Search->setText(numero);
    B_PesquisaClick();
}

// Choosing a company reruns the list at once. The key goes back to 0, so a list opened on one
// title by AbrePorChave returns to the status filter for that company.
void TF_Titulo_Pagar::Combo_EmpresaCloseUp()
{
    d->Q_TituloPagar.close();
    d->Q_TituloPagar.paramByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaCombo());
    d->Q_TituloPagar.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    d->Q_TituloPagar.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
    d->Q_TituloPagar.paramByName(QStringLiteral("ABERTO")).setAsString(d->CheckBox1->isChecked() ? "S" : "N");
    d->Q_TituloPagar.paramByName(QStringLiteral("LIQUIDADO")).setAsString(d->CheckBox2->isChecked() ? "S" : "N");
    d->Q_TituloPagar.paramByName(QStringLiteral("VENCIDO")).setAsString(d->CheckBox3->isChecked() ? "S" : "N");
    d->Q_TituloPagar.open();
}

// Reloads the operators for the chosen field and always selects the first: "Contendo" for text and
// "=" for keys, dates and values. An operator left from a text field can't remain on a numeric
// one.
void TF_Titulo_Pagar::ComboBox1Change()
{
    d->ComboBox2->clear();
    d->ComboBox2->addItems(campoDeValor(d->ComboBox1->currentIndex()) ? kOperadoresValor : kOperadoresTexto);
    d->ComboBox2->setCurrentIndex(0);
}

// The PagFor block asks for titles without a settlement date, so it can't be combined with the
// settled ones.
void TF_Titulo_Pagar::CheckBox2Click()
{
    d->CheckBox4->setChecked(false);
}

// Ticking PagFor sets the open and overdue boxes together, a pair that gives every unsettled title
// regardless of its due date. Unticking it changes nothing else.
void TF_Titulo_Pagar::CheckBox4Click()
{
    if (!d->CheckBox4->isChecked()) return;
    d->CheckBox1->setChecked(true);
    d->CheckBox3->setChecked(true);
    d->CheckBox2->setChecked(false);
}

// The list's parameters that are not in the SQL any more (their block is off) are skipped.
namespace {
db::Param* parametro(db::Query& q, const char* nome) { return q.params().findParam(QString::fromLatin1(nome)); }
} // namespace

// Only an explicit 0 in the employee's record limits the user to the titles they created. No
// employee row, or a null column, means no limit.
bool TF_Titulo_Pagar::restringeTitulosDoUsuario()
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT VISUALIZAR_TITULO_PAGAR FROM korva_rh.funcionario WHERE USERNAME = :USUARIO"));
    q.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual().trimmed());
    q.open();
    return !q.isEmpty() && !q.field(0).isNull() && q.field(0).asFloat() == 0;
}

// Swaps the comparison of the chosen criterion inside the statement. With ">=" on the value field,
// "T.VALOR = :VALOR" becomes "T.VALOR >= :VALOR"; the three text operators become LIKE, and their
// percent signs go into the parameter's value later.
void TF_Titulo_Pagar::aplicaOperadorPesquisa(const QString& criterio)
{
    const QString op = d->ComboBox2->currentText();
    // The operator is pasted into the SQL text, where no parameter can stand, so only an entry of
    // the fixed list is accepted.
    if (!kOperadoresTexto.contains(op)) throw db::Error(QStringLiteral("Operador de pesquisa inválido!"));
    const bool like = op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado");
    QStringList linhas = d->Q_TituloPagar.sql().text().split(QLatin1Char('\n'));
    // Only the line that holds the criterion's marker changes; the joins and the other blocks keep
    // their equals signs.
    for (QString& l : linhas)
        if (l.contains(criterio)) l.replace(QStringLiteral(" = "), like ? QStringLiteral(" LIKE ") : QStringLiteral(" %1 ").arg(op));
    d->Q_TituloPagar.setSql(linhas.join(QLatin1Char('\n')));
}

// Decides what the opening will read. It saves the parameter values, turns all blocks off, enables
// those needed, applies the search operator and finally restores the values and converts the typed
// text. The conversion has to come last: restoring afterwards would overwrite it. Text that is no
// valid number or date aborts the opening.
void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen()
{
    db::Query& q = d->Q_TituloPagar;
    // The parameter values survive the block switches.
    QHash<QString, QVariant> valores;
    for (const db::Param& p : q.params()) valores.insert(p.name(), p.value());
    AlternaTrechoSQL(q, Trechos(), false);
    // The server's day decides what is overdue, so a workstation with a wrong clock gets the same
    // list as the others.
    const QDate hoje = DataHoraServidor().date();
    QStringList ligados;
    if (restringeTitulosDoUsuario()) ligados << QStringLiteral("CRITERIO-U");
    // Switched on for every opening, also by key: a title appears only if the user is linked to
    // its species.
    ligados << QStringLiteral("CRITERIO-U2");
    if (valores.value(QStringLiteral("EMPRESA")).toDouble() != 0) ligados << QStringLiteral("CRITERIO-E");
    if (valores.value(QStringLiteral("RETORNO_PAGFOR")).toDouble() == 1) ligados << QStringLiteral("CRITERIO-R");
    const double chave = valores.value(QStringLiteral("CHAVE")).toDouble();
    // A key replaces the whole status choice, so a settled title is found as well as an open one.
    if (chave != 0) {
        ligados << QStringLiteral("CRITERIO-01");
    } else {
        const bool a = valores.value(QStringLiteral("ABERTO")).toString() == QLatin1String("S");
        const bool l = valores.value(QStringLiteral("LIQUIDADO")).toString() == QLatin1String("S");
        const bool v = valores.value(QStringLiteral("VENCIDO")).toString() == QLatin1String("S");
        // Open alone is unsettled and due from today on; open with settled adds everything
        // settled, whatever its due date; open with overdue is everything unsettled; settled alone
        // asks for a real settlement date; settled with overdue is everything due before today,
        // paid or not; overdue alone is unsettled and due before today. All three boxes, or none,
        // match no branch, and no status filter applies.
        if (a && !l && !v) ligados << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-B");
        else if (a && l && !v) ligados << QStringLiteral("CRITERIO-F");
        else if (a && !l && v) ligados << QStringLiteral("CRITERIO-A");
        else if (!a && l && !v) ligados << QStringLiteral("CRITERIO-D");
        else if (!a && l && v) ligados << QStringLiteral("CRITERIO-C");
        else if (!a && !l && v) ligados << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-C");
    }
    const QString texto = d->Word_Search->text();
    const int campo = d->ComboBox1->currentIndex();
    const bool pesquisa = chave == 0 && !texto.trimmed().isEmpty() && campo >= 0;
    // The index is padded to two digits to match the marker: 7 gives CRITERIO-07 and 10 gives
    // CRITERIO-10.
    const QString criterio = QStringLiteral("CRITERIO-%1").arg(campo, 2, 10, QLatin1Char('0'));
    if (pesquisa) ligados << criterio;
    // The blocks are enabled before the operator is applied, so that the replacement works on the
    // statement that will be opened.
    AlternaTrechoSQL(q, ligados, true);
    if (pesquisa) aplicaOperadorPesquisa(criterio);
    // Values back: those the SQL still names.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (db::Param* p = q.params().findParam(it.key())) p->setValue(it.value());
    // Midnight of the server's day. Due dates are stored without a time, so a title due today
    // still meets ">= :HOJE".
    if (db::Param* p = parametro(q, "HOJE")) p->setAsDateTime(hoje.startOfDay());
    if (db::Param* p = parametro(q, "USUARIO")) p->setAsString(UsuarioAtual().trimmed());
    if (!pesquisa) return;
    QString valor = texto.trimmed();
    // With "Idêntico" neither branch applies and the text is compared as typed.
    if (d->RadioMaiuscula->isChecked()) valor = valor.toUpper();
    else if (d->RadioMinuscula->isChecked()) valor = valor.toLower();
    const QString op = d->ComboBox2->currentText();
    // For the text "abc" under upper case, "Contendo" sends %ABC%, "Iniciado" ABC% and
    // "Finalizado" %ABC.
    if (op == QLatin1String("Contendo")) valor = QLatin1Char('%') + valor + QLatin1Char('%');
    else if (op == QLatin1String("Iniciado")) valor += QLatin1Char('%');
    else if (op == QLatin1String("Finalizado")) valor.prepend(QLatin1Char('%'));
    // In the order of CamposPesquisa. Searching by the title's key reuses CHAVE, whose value was 0
    // when the blocks were chosen, so the status filter stays in force together with CRITERIO-01.
    static const char* const nomes[] = {"NUMERO_TITULO", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO_BANCO", "FAVORECIDO",
                                        "NOME_FANTASIA", "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_BAIXA", "VALOR",
                                        "CODIGO_FORNECEDOR"};
    db::Param* p = parametro(q, nomes[campo]);
    if (!p) return;
    // Points are thousands separators and the comma is the decimal one: "1.234,56" becomes
    // 1234.56, and "1.5" is read as 15. Text that is still no number is refused before the query
    // runs.
    if (campo == 1 || campo == 9) {
        bool ok = false;
        const double n = QString(valor).replace(QLatin1Char('.'), QString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            ui::dialogs().error(QStringLiteral("'%1' não é um número válido").arg(texto.trimmed()));
            db::abort();
        }
        p->setAsFloat(n);
    } else if (campo >= 6 && campo <= 8) {
        // Only the full form is accepted: 05/03/2024 is valid, 5/3/2024 is not. The blocks compare
        // with TRUNC of the column, so midnight stands for the whole day.
        const QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid()) {
            ui::dialogs().error(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
            db::abort();
        }
        p->setAsDateTime(data.startOfDay());
    } else {
        p->setAsString(valor);
    }
}

// The fields take their formats at each opening. Amounts show two decimals and exchange rates
// four; a column that isn't in the result is passed over.
void TF_Titulo_Pagar::Q_TituloPagarAfterOpen()
{
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO",
                          "MULTA", "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS",
                          "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL",
                          "VALOR_LIQUIDO_DOLAR"})
        if (Field* f = d->Q_TituloPagar.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral(",0.00");
    for (const char* c : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (Field* f = d->Q_TituloPagar.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral(",0.0000");
}

// Fills a new title's record before the user sees it. The general defaults come first and the
// invoice's data last, so that an invoice overrides company, origin, value and species. Names and
// descriptions are filled beside their codes only for display, since a new record has no joined
// row to take them from.
void TF_Titulo_Pagar::Q_TituloPagarAfterInsert()
{
    db::Query& q = d->Q_TituloPagar;
    auto campo = [&q](const char* nome) -> Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    db::Connection& c = conexao();
    // The key is taken from the sequence at insertion and not at the post, so the title has its
    // number from the start. A cancelled insertion leaves a gap in the numbering.
    campo("SEQUENCIAL_TITULO_PAGAR").setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_TITULO_PAGAR")));
    // With "<Todas>" selected the combo gives 0, and the user's current company is used.
    const double empresa = EmpresaCombo() != 0 ? EmpresaCombo() : EmpresaAtual().toDouble();
    campo("CODIGO_EMPRESA").setAsFloat(empresa);
    campo("RAZAO_SOCIAL_EMPRESA").setValue(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                      QStringLiteral("Codigo_Empresa"), QString(), empresa));
    // The default place comes from the parameters of the user's current company, even when another
    // one is selected in the combo. If none is set, the current company itself is the place.
    QVariant local = c.scalar(QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM korva_fin.parametros WHERE CODIGO_EMPRESA = :1"),
                              {EmpresaAtual()});
    if (vazio(local)) local = EmpresaAtual();
    campo("CODIGO_EMPRESA_LOCAL").setValue(local);
    campo("RAZAO_SOCIAL_LOCAL").setValue(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                    QStringLiteral("Codigo_Empresa"), QString(), local));
    campo("CODIGO_USUARIO").setAsFloat(CodigoUsuarioAtual());
    // Origin "D" marks a title typed here; habilitarDataEmissao tests this letter to let the
    // emission date be changed.
    campo("ORIGEM").setAsString(QStringLiteral("D"));
    campo("USUARIO_CRIACAO").setAsString(UsuarioAtual());
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("00"));
    // Amounts start at 0 rather than null, so that sums over them don't turn null.
    for (const char* z : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA",
                          "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                          "VALOR_FECHAMENTO_CAMBIO"})
        campo(z).setAsFloat(0);
    // The code and its sign go together: "P" shows "%" as the CASE in textoSql does for a stored
    // title.
    campo("TIPO_DESCONTO").setAsString(QStringLiteral("P"));
    campo("DESC_TIPO_DESCONTO").setAsString(QStringLiteral("%"));

    // The species the user may use: DUP first, then TIT, then any other.
    {
        // Only species linked to the user are candidates, and the first row wins. A user with no
        // species gets key 0 and an empty code and description.
        db::Query e;
        e.setSql(QStringLiteral("SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM korva_fin.especie_titulo E"
                                " JOIN korva_fin.especie_titulo_usuario U ON U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO"
                                " WHERE U.USUARIO = :USUARIO"
                                " ORDER BY CASE E.CODIGO_ESPECIE WHEN 'DUP' THEN 0 WHEN 'TIT' THEN 1 ELSE 2 END, E.SEQUENCIAL_ESPECIE_TITULO"));
        e.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual().trimmed().toUpper());
        e.open();
        campo("SEQUENCIAL_ESPECIE_TITULO").setAsFloat(e.isEmpty() ? 0 : e.field(0).asFloat());
        campo("CODIGO_ESPECIE").setValue(e.isEmpty() ? QVariant() : e.field(1).value());
        campo("DESCRICAO_ESPECIE_TITULO").setValue(e.isEmpty() ? QVariant() : e.field(2).value());
    }
    // The company's currency.
    {
        // The currency belongs to the title's company, chosen above, not to the user's. Without a
        // row for the company the currency fields stay empty.
        db::Query i;
        i.setSql(QStringLiteral("SELECT E.CODIGO_INDICE, I.DESCRICAO, I.CIFRA, I.MASCARA FROM korva_fis.empresa E"
                                " LEFT JOIN korva_fin.indice I ON I.CODIGO_INDICE = E.CODIGO_INDICE WHERE E.CODIGO_EMPRESA = :EMPRESA"));
        i.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
        i.open();
        if (!i.isEmpty()) {
            campo("CODIGO_INDICE").setValue(i.field(0).value());
            campo("DESCRICAO_INDICE").setValue(i.field(1).value());
            campo("CIFRA").setValue(i.field(2).value());
            campo("MASCARA").setValue(i.field(3).value());
        }
        for (const char* f : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            campo(f).displayFormat = campo("VALOR").displayFormat;
    }
    // A title of the invoice being edited.
    if (d->NotaEntrada) {
        // The invoice's own company replaces the one taken from the combo. The currency was
        // already set above and is not looked up again.
        const NotaEntradaDoTitulo& n = *d->NotaEntrada;
        campo("SEQUENCIAL_NOTA_ENTRADA").setValue(n.sequencial);
        campo("CODIGO_EMPRESA").setValue(n.empresa);
        // The supplier comes first; the customer is used only when the invoice has no supplier, so
        // just one of the two codes is filled.
        if (vazio(n.fornecedor)) campo("CODIGO_CLIENTE").setValue(n.cliente);
        else campo("CODIGO_FORNECEDOR").setValue(n.fornecedor);
        campo("ORIGEM").setAsString(QStringLiteral("M"));
        campo("VALOR").setValue(n.valorTotal);
        campo("NUMERO_TITULO").setValue(n.numero);
        // The conversion to a number drops leading zeros: "000123" becomes "123". A number with
        // letters doesn't convert and gives "0".
        campo("NUMERO_TITULO_BANCO").setAsString(QString::number(n.numero.toString().trimmed().toLongLong()));
        db::Query e;
        // Three sources in order of preference: the species of the invoice's category, the default
        // species of the company's materials parameters, and the species whose code the invoice
        // names. The rank in the first column sorts them, and only the first row is used.
        e.setSql(QStringLiteral(
            "SELECT 1 ORDEM, E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM korva_mat.categoria_nota_entrada C"
            " JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO"
            " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"
            " UNION ALL SELECT 2, E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM korva_mat.parametro_materiais M"
            " JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = M.SEQUENCIAL_ESPECIE_DEFAULT"
            " WHERE M.CODIGO_EMPRESA = :EMPRESA"
            " UNION ALL SELECT 3, E.SEQUENCIAL_ESPECIE_TITULO, NULL, NULL FROM korva_fin.especie_titulo E"
            " WHERE E.CODIGO_ESPECIE = :ESPECIE ORDER BY 1"));
        e.paramByName(QStringLiteral("CATEGORIA")).setValue(n.categoria);
        e.paramByName(QStringLiteral("EMPRESA")).setValue(n.empresa);
        e.paramByName(QStringLiteral("ESPECIE")).setAsString(n.especie.toString());
        e.open();
        if (!e.isEmpty()) {
            campo("SEQUENCIAL_ESPECIE_TITULO").setValue(e.field(1).value());
            // Rank 3 selects no code or description, so from that source only the key is taken.
            if (e.field(0).asFloat() < 3) {
                campo("CODIGO_ESPECIE").setValue(e.field(2).value());
                campo("DESCRICAO_ESPECIE_TITULO").setValue(e.field(3).value());
            }
        }
        campo("RAZAO_SOCIAL_FORNECEDOR").setValue(BuscaValor(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                                             QStringLiteral("Codigo_Fornecedor"), QString(),
                                                             campo("CODIGO_FORNECEDOR").value()));
    }
    campo("DATA_EMISSAO").setAsDateTime(QDate::currentDate().startOfDay());
}

// Runs when a title enters the edit state. The list may have been open for a while, so the
// approval status and the due date are read again from the table before the user works on them.
void TF_Titulo_Pagar::Q_TituloPagarAfterEdit()
{
    db::Query& q = d->Q_TituloPagar;
    if (Field* f = q.findField(QStringLiteral("VALOR_LIQUIDO"))) f->displayFormat = QStringLiteral("##,###,##0.00");
    // Kept as it was read, so that the checks before the post can compare it with the favoured
    // party then in the record.
    d->m_favorecidoLido = q.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).value();
    if (d->F_Titulo_Pagar_Detalhe) ajustaOrigensDoEditor();
    db::Query s;
    s.setSql(QStringLiteral("SELECT SITUACAO_APROVACAO, DATA_VENCIMENTO FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"));
    s.paramByName(QStringLiteral("CHAVE")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    s.open();
    // The row is gone from the table: the record keeps what the list had read.
    if (s.isEmpty()) return;
    // The same texts as the CASE in textoSql; a status code outside these four shows nothing in
    // both places.
    static const QHash<QString, QString> textos = {{"N", "Pendente"}, {"V", "Vistado"}, {"A", "Aprovado"}, {"R", "Não Aprovado"}};
    const QString sit = s.field(0).asString();
    q.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).setValue(s.field(0).value());
    q.fieldByName(QStringLiteral("SITUACAO")).setValue(textos.contains(sit) ? QVariant(textos.value(sit)) : QVariant());
    Field& venc = q.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    // Written only when it differs, which leaves an unchanged due date untouched in the record.
    if (venc.value() != s.field(1).value()) venc.setValue(s.field(1).value());
}

// The emission date may be chosen only on a new title of origin "D" and only when the parameter
// gives a number of days. The parameter is read last, so the query is made only if the first two
// conditions hold.
bool TF_Titulo_Pagar::habilitarDataEmissao(Dataset& DataSet) const
{
    return DataSet.state() == db::DatasetState::Insert
        && DataSet.fieldByName(QStringLiteral("ORIGEM")).asString().startsWith(QLatin1Char('D'))
        && diasEmissaoTituloAvulso() > 0;
}

// A parameter that isn't there converts to 0, which turns the free choice of date off.
int TF_Titulo_Pagar::diasEmissaoTituloAvulso()
{
    return conexao().scalar(QStringLiteral("SELECT VALOR_N FROM korva_fis.parametro_contabil WHERE NOME = 'p$dias_emissao_titulo_avulso'"))
        .toInt();
}

// Accepts a date within the last n days, both ends included: with n = 5 on 20/03, from 15/03 to
// 20/03. A title the rule doesn't apply to passes without a look at its date, and a future or
// empty date is refused.
bool TF_Titulo_Pagar::validaDataEmissao(Dataset& DataSet, const QDate& hoje)
{
    if (!habilitarDataEmissao(DataSet)) return true;
    const int n = diasEmissaoTituloAvulso();
    const QDate emissao = DataSet.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date();
    if (emissao.isValid() && emissao >= hoje.addDays(-n) && emissao <= hoje) {
        // Once the date is accepted, the editor's field is locked and greyed, so the date that was
        // checked is the one that is stored.
        if (d->F_Titulo_Pagar_Detalhe) {
            d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBDateEdit>("DBDateEdit1")->setEnabled(false);
            ui::setBackground(d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBDateEdit>("DBDateEdit1"), QColor(0xF0, 0xF0, 0xF0));
        }
        return true;
    }
    ui::dialogs().warning(QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre %1 e %2")
                              .arg(hoje.addDays(-n).toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(QStringLiteral("dd/MM/yyyy"))),
                          QStringLiteral("Atenção"));
    return false;
}

// Checks a title in three steps, each of which can stop the post: the general rules, the emission
// date and the favoured party. The rules work on a copy of the record; the columns they complete
// are copied back by name, and a column left out of those lists would lose what a rule put into
// it.
void TF_Titulo_Pagar::Q_TituloPagarBeforePost()
{
    db::Query& q = d->Q_TituloPagar;
    QVariantMap t;
    // Names go in as upper case, the form in which the copy is read back below.
    for (const QString& n : q.fieldNames()) t.insert(n.toUpper(), q.fieldByName(n).value());
    payables::ContextoGravacao ctx;
    ctx.usuario = UsuarioAtual();
    // True only with the editor's cost rows open and not empty; a closed cost query counts as no
    // costs.
    ctx.temCustos = d->F_Titulo_Pagar_Detalhe && d->F_Titulo_Pagar_Detalhe->Q_Custo_Titulo_Pagar().active()
                 && !d->F_Titulo_Pagar_Detalhe->Q_Custo_Titulo_Pagar().isEmpty();
    ctx.alterando = q.state() == db::DatasetState::Edit;
    ctx.favorecidoLido = d->m_favorecidoLido;
    QString erro = payables::verificaAntesDeGravar(conexao(), t, ctx);
    // The completed columns go back into the record, also before a refusal.
    const auto devolve = [&](std::initializer_list<const char*> colunas) {
        for (const char* c : colunas) {
            // Only values that changed are written, so the check alone doesn't alter the other
            // fields.
            Field& f = q.fieldByName(QString::fromLatin1(c));
            const QVariant v = t.value(QString::fromLatin1(c));
            if (f.value() != v) f.setValue(v);
        }
    };
    devolve({"MODALIDADE_PAGAMENTO", "RAZAO_SOCIAL_FORNECEDOR", "SEQUENCIAL_ESPECIE_TITULO", "FAVORECIDO", "ABATIMENTO", "TIPO_DESCONTO"});
    if (!erro.isEmpty()) {
        // The start of the message chooses the dialog, and below it the field that gets the focus.
        // The texts come from the rules, so rewording one there has to be followed here, or it
        // falls back to a plain error with no focus.
        if (erro.startsWith(QLatin1String("Data vencimento maior que"))) ui::dialogs().information(erro);
        else if (erro.startsWith(QStringLiteral("É necessário informar o contrato")) || erro.startsWith(QLatin1String("Este contrato")))
            ui::dialogs().warning(erro);
        else ui::dialogs().error(erro);
        if (d->F_Titulo_Pagar_Detalhe) {
            if (erro.startsWith(QLatin1String("Foi informado Desconto"))) ui::focusControl(d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBDateEdit>("DBDateEdit4"));
            else if (erro.startsWith(QStringLiteral("Espécie de título não permitida"))) ui::focusControl(d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBEdit>("DBEdit15"));
        }
        // Ends the post after the message; the record stays open with the completed columns for
        // the user to correct.
        db::abort();
    }
    if (!validaDataEmissao(q, QDate::currentDate())) db::abort();
    // Works on the same copy, so it sees what the first check completed. The account it finds is
    // given back before its message is looked at, as with the first check.
    erro = payables::verificaFavorecido(conexao(), t, ctx);
    devolve({"ID_CONTA_CORRENTE_ENTIDADE"});
    if (!erro.isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
}

// The costs are generated after the post, when the title's own data have been accepted. A list
// without an editor has nothing to do here.
void TF_Titulo_Pagar::Q_TituloPagarAfterPost()
{
    if (!d->F_Titulo_Pagar_Detalhe) return;
    d->F_Titulo_Pagar_Detalhe->GeraCustoTituloPagar();
    // Where data replication is in use, a posted title's company is locked in the editor, both the
    // field and its search button.
    if (LeConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1
        && !d->Q_TituloPagar.fieldByName(QStringLiteral("CODIGO_EMPRESA")).isNull()) {
        ui::setReadOnly(d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBEdit>("DBEdit20"), true);
        d->F_Titulo_Pagar_Detalhe->component<platform::ui::SpeedButton>("b_Empresa")->setEnabled(false);
    }
    ajustaOrigensDoEditor();
}

// Sets which origins the editor offers for the current title. Origin "O" freezes the whole group;
// for any other title, "O" and "L" can't be chosen by hand. It uses the editor without a test, so
// its callers check the pointer first.
void TF_Titulo_Pagar::ajustaOrigensDoEditor()
{
    ui::DBRadioGroup* g = d->F_Titulo_Pagar_Detalhe->component<platform::ui::DBRadioGroup>("RG_Origem");
    if (d->Q_TituloPagar.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("O")) {
        g->setEnabled(false);
    } else {
        // PosicaoOrigem is tested for a negative position, so a letter the group doesn't offer is
        // passed over.
        for (QChar letra : {QLatin1Char('O'), QLatin1Char('L')})
            if (int i = d->F_Titulo_Pagar_Detalhe->PosicaoOrigem(letra); i >= 0) g->setItemEnabled(i, false);
    }
    // "A" is decided on each call in both directions, so it becomes available again for a title
    // that is an advance.
    if (int i = d->F_Titulo_Pagar_Detalhe->PosicaoOrigem(QLatin1Char('A')); i >= 0)
        g->setItemEnabled(i, d->F_Titulo_Pagar_Detalhe->AdiantamentoFornecedorDetalhe());
    d->F_Titulo_Pagar_Detalhe->desabilita_origem_avulso();
}

// The last argument tells the rule whether the list still has origin "O", the state before it is
// shown. A refusal shows its message and aborts, which keeps the title.
void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete()
{
    db::Query& q = d->Q_TituloPagar;
    const QString erro = payables::verificaExclusao(conexao(), qint64(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()),
                                                    q.fieldByName(QStringLiteral("ORIGEM")).asString(),
                                                    d->v_origem == QLatin1String("O"));
    if (erro.isEmpty()) return;
    ui::dialogs().information(erro);
    db::abort();
}

// Instalments can be generated from the editor for a new title only; B_AlteraClick turns the same
// button off. AtivaOuDesativa set to true is also what lets the instalment window save the title
// first.
void TF_Titulo_Pagar::B_NovoClick()
{
    d->F_Titulo_Pagar_Detalhe->setAtivaOuDesativa(true);
    d->F_Titulo_Pagar_Detalhe->component<platform::ui::SpeedButton>("b_parcela")->setEnabled(true);
    d->F_Titulo_Pagar_Detalhe->NovoRegistro(d->Q_TituloPagar);
}

// Opens the title for change or only for viewing. A title with neither visa nor approval can be
// changed; one that has either needs a nonzero ALTERA_TITULO_PAGAR in the parameters of the
// title's own company. A parameter with no value counts as no permission.
void TF_Titulo_Pagar::B_AlteraClick()
{
    if (!d->Q_TituloPagar.active() || d->Q_TituloPagar.isEmpty()) return;
    const bool semAprovacao = d->Q_TituloPagar.fieldByName(QStringLiteral("EXISTE_APROVACAO")).asFloat() <= 0
                           && d->Q_TituloPagar.fieldByName(QStringLiteral("EXISTE_VISTO")).asFloat() <= 0;
    const QVariant altera = conexao().scalar(QStringLiteral("SELECT ALTERA_TITULO_PAGAR FROM korva_fin.parametros WHERE CODIGO_EMPRESA = :1"),
                                             {d->Q_TituloPagar.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()});
    if (semAprovacao || (!vazio(altera) && altera.toDouble() != 0)) {
        d->F_Titulo_Pagar_Detalhe->setAtivaOuDesativa(true);
        d->F_Titulo_Pagar_Detalhe->component<platform::ui::SpeedButton>("b_parcela")->setEnabled(false);
        d->F_Titulo_Pagar_Detalhe->AlteraRegistro(d->Q_TituloPagar);
    } else {
        // The view-only path shows the same editor on the same record without entering the edit
        // state.
        d->F_Titulo_Pagar_Detalhe->setAtivaOuDesativa(false);
        d->F_Titulo_Pagar_Detalhe->setMainTable(&d->Q_TituloPagar);
        d->F_Titulo_Pagar_Detalhe->showModal();
    }
    // The advance's totals of the title just shown.
    d->F_Titulo_Pagar_Detalhe->Q_Total().close();
    // The parameter is set between the close and the open, so the totals are read for the current
    // title and not for the one shown before.
    if (db::Param* p = d->F_Titulo_Pagar_Detalhe->Q_Total().params().findParam(QStringLiteral("CHAVE")))
        p->setValue(d->Q_TituloPagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    d->F_Titulo_Pagar_Detalhe->Q_Total().open();
}

// The rules that can refuse the deletion run in Q_TituloPagarBeforeDelete, when the editor deletes
// the record.
void TF_Titulo_Pagar::B_ExcluiClick()
{
    d->F_Titulo_Pagar_Detalhe->setAtivaOuDesativa(true);
    d->F_Titulo_Pagar_Detalhe->ExcluiRegistro(d->Q_TituloPagar);
}

// Prints one request for all the selected titles and then marks them. An empty printer name counts
// as a cancelled dialog, unless an output file was set.
void TF_Titulo_Pagar::b_solicitacaoClick()
{
    if (!d->Q_TituloPagar.active() || d->Q_TituloPagar.isEmpty()) return;
    const QString impressora = ui::dialogs().printer(QStringLiteral("Solicitação de Cheque"));
    if (impressora.isEmpty() && d->SaidaSolicitacaoCheque.isEmpty()) return;
    QStringList chaves;
    d->DBGrid1->forEachSelectedRow([&] {
        // Converted to an integer first: QString::number of a double would write 1234567 as
        // 1.23457e+06, which is no key. Being plain integers, the keys can go into the IN lists as
        // text.
        chaves << QString::number(qint64(d->Q_TituloPagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()));
    });
    // An empty list would produce "IN ()", which isn't valid SQL, both in the report and in the
    // update.
    if (chaves.isEmpty()) return;

    using namespace platform::report;
    const Document doc = SolicitacaoCheque(chaves);
    PrintOptions opcoes;
    opcoes.printerName = impressora;
    opcoes.outputFile = d->SaidaSolicitacaoCheque;
    opcoes.jobName = QStringLiteral("Solicitação de Cheque");
    // A request that did not print marks nothing: the error reaches the user and the
    // titles can be requested again.
    print(doc, opcoes);
    conexao().execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR IN (%1)")
                          .arg(chaves.join(QLatin1Char(','))));
}

// Builds the report from the keys, which are joined into an IN list, so at least one is needed.
// One detail line is printed per title, in key order.
platform::report::Document TF_Titulo_Pagar::SolicitacaoCheque(const QStringList& chaves)
{
    // Q_Relatorio: every column of the titles' view, their late fee and discount; the payee
    // and the cheque's purpose for the printed line.
    db::Query q;
    // The late fee is the daily amount times the days overdue, and never below zero: 2.50 a day
    // and 4 days give 10.00, while a title not yet due gives 0. The payee is the supplier's name,
    // or the customer's when there is no supplier.
    q.setSql(QStringLiteral("SELECT V.*, GREATEST(0, V.MORA_DIARIA * (TRUNC(SYSDATE) - TRUNC(V.DATA_VENCIMENTO))) VALOR_MORA,"
                            " V.VALOR * V.DESCONTO / 100 VALOR_DESCONTO, NVL(F.RAZAO_SOCIAL, L.RAZAO_SOCIAL) FAVORECIDO, T.FINALIDADE_CHEQUE"
                            " FROM korva_fin.v_titulo_pagar V JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
                            " LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                            " LEFT JOIN korva_fin.cliente L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
                            " WHERE V.SEQUENCIAL_TITULO_PAGAR IN (%1) ORDER BY V.SEQUENCIAL_TITULO_PAGAR")
                 .arg(chaves.join(QLatin1Char(','))));
    q.open();
    using namespace platform::report;
    // The pipeline reads from the local query and the report holds a pointer to the pipeline, so
    // the report has to be run before this method returns.
    DatasetPipeline pipeline(q);
    platform::report::Report r;
    r.name = QStringLiteral("Solicitação de Cheque");
    r.page = PageSetup::a4();
    r.setPipeline(QStringLiteral("Q_Relatorio"), &pipeline);
    r.data.pipeline = QStringLiteral("Q_Relatorio");
    r.title.height = 12;
    r.title.add(Element::label(QStringLiteral("Titulo"), QStringLiteral("Solicitação de Cheque"), {0, 2, 120, 6})).font.bold = true;
    Band& linha = r.data.detail;
    linha.height = 6;
    // The fields are laid out left to right, each starting one unit after the end of the one
    // before: 0 to 16, then from 17. Widening one means moving all those after it; the last ends
    // at 192.
    linha.add(Element::dataText(QStringLiteral("Chave"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {0, 0, 16, 5}));
    linha.add(Element::dataText(QStringLiteral("Numero"), QStringLiteral("NUMERO_TITULO"), {17, 0, 24, 5}));
    linha.add(Element::dataText(QStringLiteral("Favorecido"), QStringLiteral("FAVORECIDO"), {42, 0, 62, 5}));
    linha.add(Element::dataText(QStringLiteral("Vencimento"), QStringLiteral("DATA_VENCIMENTO"), {105, 0, 20, 5}, QStringLiteral("dd/mm/yyyy")));
    linha.add(Element::dataText(QStringLiteral("Valor"), QStringLiteral("VALOR"), {126, 0, 24, 5}, QStringLiteral("###,###,##0.00"))).align =
        Align::Right;
    linha.add(Element::dataText(QStringLiteral("Mora"), QStringLiteral("VALOR_MORA"), {151, 0, 20, 5}, QStringLiteral("###,###,##0.00"))).align =
        Align::Right;
    linha.add(Element::dataText(QStringLiteral("Desconto"), QStringLiteral("VALOR_DESCONTO"), {172, 0, 20, 5}, QStringLiteral("###,###,##0.00")))
        .align = Align::Right;
    // Returns the finished document, which the caller can print after the query and the pipeline
    // are gone.
    return r.run();
}
