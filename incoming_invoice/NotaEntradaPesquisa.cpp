/*
 * Translates what is typed in the search bar into a SQL condition plus the value bound to it, and
 * holds the invoice query such a condition goes into. MontaCondicaoPesquisa asks ColunaPesquisa
 * for the column of the tab and field, checks or cleans the text, and returns fragment and value
 * apart, so the typed text does not become part of the SQL. ParametrosSituacao supplies the status
 * flags that SQLNotaEntrada compares by name. No state is kept between calls. Captions, table
 * aliases and bind names are matched as plain text, so changing one means changing its counterpart
 * too.
 */
#include "incoming_invoice/NotaEntradaPesquisa.h"

#include "platform/text/Format.h"
#include "shell/Rotinas.h"

namespace nota_entrada {

namespace {

// These captions are also the keys: CampoNumerico, ColunaPesquisa and MontaCondicaoPesquisa
// compare the chosen field with them exactly, accents and letter case included. A caption spelled
// differently by a caller finds no column and so produces no filter.
const QString Documento = QStringLiteral("Documento");
const QString ChaveAcesso = QStringLiteral("Chave de Acesso");
const QString CodigoEmitente = QStringLiteral("Código Emitente");
const QString CnpjEmitente = QStringLiteral("CPF/CNPJ Emitente");
const QString NomeEmitente = QStringLiteral("Nome Emitente");

// Decides whether the typed text must parse as a number. The access key and the CPF/CNPJ are left
// out although they consist of digits, because they are compared as text, where leading zeros
// count.
bool CampoNumerico(const QString& campo)
{
    return campo == Documento || campo == CodigoEmitente;
}

} // namespace

// A field added here also needs a column in ColunaPesquisa for each tab; without one, searching by
// it returns the list unfiltered.
QStringList CamposPesquisa()
{
    return {Documento, ChaveAcesso, CodigoEmitente, CnpjEmitente, NomeEmitente};
}

// The first three entries become LIKE patterns in MontaCondicaoPesquisa and the other six are
// copied into the SQL as they stand. A new comparison must also enter the list "comparacoes"
// there, or it is treated as "=".
QStringList OperadoresPesquisa()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QString ColunaPesquisa(Aba aba, const QString& campo)
{
    // DECODE takes two NULLs as equal, so the client's code is chosen both when no supplier was
    // joined and when the supplier has no CGC. The expression is the one SQLNotaEntrada shows as
    // CODIGO_CLIENTE_FORNECEDOR, which keeps the search in step with the displayed code.
    const QString codigoNota = QStringLiteral("DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)");
    const QString nomeNota = QStringLiteral("DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL)");
    switch (aba) {
    case Aba::NotasEntrada:
        if (campo == Documento) return QStringLiteral("N.NOTA_ENTRADA");
        if (campo == ChaveAcesso) return QStringLiteral("N.CHAVE_ACESSO_NFE");
        if (campo == CodigoEmitente) return codigoNota;
        if (campo == CnpjEmitente) return QStringLiteral("C.CGC");
        if (campo == NomeEmitente) return nomeNota;
        break;
    case Aba::ImportacaoXML:
        if (campo == Documento) return QStringLiteral("MDE.NNF");
        if (campo == ChaveAcesso) return QStringLiteral("MDE.CHAVE");
        // The supplier's code wins when the issuer is both supplier and client; the client's code
        // is used only if the first is NULL.
        if (campo == CodigoEmitente) return QStringLiteral("NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE)");
        if (campo == CnpjEmitente) return QStringLiteral("MDE.CNPJ_EMITENTE");
        if (campo == NomeEmitente) return QStringLiteral("MDE.NOME_EMITENTE");
        break;
    case Aba::MultiCte:
        if (campo == Documento) return QStringLiteral("N.NUMERO_DOCUMENTO");
        if (campo == ChaveAcesso) return QStringLiteral("I.CTE_CHAVE_ACESSO");
        if (campo == CodigoEmitente) return codigoNota;
        if (campo == CnpjEmitente) return QStringLiteral("C.CGC");
        if (campo == NomeEmitente) return nomeNota;
        break;
    }
    // Reached when a case breaks without recognising the field. The empty text tells
    // MontaCondicaoPesquisa to add no condition.
    return {};
}

// Works in a fixed order: clean the text, find the column, check or reduce the value, then build a
// LIKE or a comparison. The caller must look at "valida" first, because an invalid result also has
// an empty "sql" and would otherwise read as "no filter".
CondicaoPesquisa MontaCondicaoPesquisa(Aba aba, const QString& campo, const QString& operador, const QString& texto)
{
    CondicaoPesquisa r;
    // Only the typed side is upper-cased. The column is compared as stored, so a match depends on
    // the stored text being upper case as well.
    QString valor = texto.trimmed().toUpper();
    // Text made only of spaces ends here too: the result is valid, has no SQL and leaves
    // pesquisaChave false, so the normal status and date filters remain in force.
    if (valor.isEmpty())
        return r;
    const QString coluna = ColunaPesquisa(aba, campo);
    if (coluna.isEmpty())
        return r;
    const bool numerico = CampoNumerico(campo);
    double numero = 0;
    if (numerico) {
        // The parse runs for LIKE operators too, although the pattern uses the text and not the
        // number. So "12A" in Documento is refused whatever the operator.
        try {
            numero = platform::text::StrToFloat(valor);
        } catch (const std::exception&) {
            // Bad input is reported through the result and not thrown further, which leaves it to
            // the caller to show the message and keep the list as it is.
            r.valida = false;
            r.mensagem = QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"%1\".").arg(campo);
            return r;
        }
    } else if (campo == ChaveAcesso || campo == CnpjEmitente) {
        // Punctuation is removed so that a CPF/CNPJ typed as 12.345.678/0001-95 is searched as
        // 12345678000195.
        valor = SomenteNumeros(valor);
    }
    // Set only after the empty-text return above, so choosing the key field without typing
    // anything does not lift the other filters.
    r.pesquisaChave = campo == ChaveAcesso;

    // The name comes from the shared constant, so the fragment and the bind made by the caller
    // cannot drift apart.
    const QString parametro = u':' + ParametroPesquisa;
    if (operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
        || operador == QLatin1String("Finalizado")) {
        // A number is matched on its digits as Oracle prints it.
        const QString alvo = numerico ? QStringLiteral("TO_CHAR(%1)").arg(coluna) : coluna;
        // For Documento with "Contendo" and "12" on the invoice tab, this gives " AND
        // TO_CHAR(N.NOTA_ENTRADA) LIKE :PESQUISA" with the value "%12%", which finds 512 and 1205.
        // The leading " AND" means the marker must stand after an existing condition.
        r.sql = QStringLiteral(" AND %1 LIKE %2").arg(alvo, parametro);
        // The wildcards go into the bound value and not into the SQL, so the same fragment serves
        // the three operators: "%12%" contains, "12%" begins with, "%12" ends with.
        if (operador == QLatin1String("Contendo")) r.valor = u'%' + valor + u'%';
        else if (operador == QLatin1String("Iniciado")) r.valor = valor + u'%';
        else r.valor = u'%' + valor;
        return r;
    }
    static const QStringList comparacoes = {QStringLiteral("="),  QStringLiteral("<"), QStringLiteral("<="),
                                            QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    // The operator becomes part of the SQL text, unlike the value, so only the listed six pass
    // through and anything else falls back to equality.
    const QString op = comparacoes.contains(operador) ? operador : QStringLiteral("=");
    r.sql = QStringLiteral(" AND %1 %2 %3").arg(coluna, op, parametro);
    // A numeric field is bound as a number so that the database compares by size: 90 is less than
    // 100, while as text "90" would sort after "100".
    r.valor = numerico ? QVariant(numero) : QVariant(valor);
    return r;
}

// Each name must equal a bind of SQLNotaEntrada without its colon. A status missing here would
// leave that bind without a value.
std::vector<std::pair<QString, QString>> ParametrosSituacao(const SituacoesMarcadas& s, bool todas)
{
    // The condition groups as (todas || marcada), so "todas" turns every flag to "S" without
    // looking at the check boxes.
    auto sn = [todas](bool marcada) { return todas || marcada ? QStringLiteral("S") : QStringLiteral("N"); };
    return {{QStringLiteral("ABERTA"), sn(s.abertas)},         {QStringLiteral("ADVERTENCIA"), sn(s.advertencia)},
            {QStringLiteral("DIVERGENTE"), sn(s.divergentes)}, {QStringLiteral("CANCELADA"), sn(s.canceladas)},
            {QStringLiteral("DENEGADA"), sn(s.denegadas)},     {QStringLiteral("FECHADA"), sn(s.fechadas)},
            {QStringLiteral("AG_ANALISE"), sn(s.agAnalise)},   {QStringLiteral("ANALISADO"), sn(s.analisado)}};
}

// The manifestation row is the latest one of the invoice's key: a key the tax authority listed
// twice must not list the invoice twice.
QString SQLNotaEntrada()
{
    // The markers FILTRO, CHAVE(I)/(F) and DATA(I)/(F) are found as text and must keep their
    // spelling. Zero in :CODIGO_EMPRESA or :CHAVE, or null in :SEQUENCIAL_NOTA_ENTRADA, switches
    // that condition off. With :ELIMINAR_FILTRO_DATA = 1 the range runs from year 1 to 9999 and
    // rows without an entry date are let in, which BETWEEN alone would drop. An invoice with
    // DATA_BAIXA_DIVERGENCIA counts as closed whatever its SITUACAO, so one in status D answers to
    // both the DIVERGENTE and the FECHADA flag.
    return QStringLiteral(R"(SELECT N.*,
       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA, E.CODIGO_PAIS, P.NOME NOME_PAIS,
       T.NOME_CATEGORIA, T.ATIVA CATEGORIA_ATIVA, T.OBRIGATORIO_TITULO_PAGAR, T.EH_FRETE,
       T.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA, T.LIVRO_FISCAL, T.CONTABILIZAR, T.IMPORTACAO,
       T.EXIGE_ORDEM_COMPRA_ANIMAIS, T.DEVOLUCAO, T.NOTA_COMPLEMENTO CATEGORIA_NOTA_COMPLEMENTO,
       T.ATUALIZA_ESTOQUE_ENTRADA, T.SOLICITA_NUMERO_RECEPCAO, T.POSSUI_RECEPCAO_FISICA,
       IND.DESCRICAO DESCRICAO_INDICE,
       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR, F.ID_ENTIDADE ID_ENTIDADE_FORNECEDOR,
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, C.ID_ENTIDADE ID_ENTIDADE_CLIENTE,
       TR.RAZAO_SOCIAL, TR.ID_ENTIDADE ID_ENTIDADE_TRANSPORTADORA,
       FU.NOME, FU.ID_ENTIDADE ID_ENTIDADE_FUNCIONARIO,
       M.CODIGO_MODELO_DOCUMENTO, M.DESCRICAO DESCRICAO_MODELO_DOCUMENTO, M.ELETRONICO,
       MC.CODIGO_MODELO_DOCUMENTO CODIGO_MODELO_CATEGORIA,
       CT.NUMERO_TIMBRADO, CT.DATA_VALIDADE,
       OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, EMP.DESCRICAO DESCRICAO_EMPENHO,
       PR.DESCRICAO DESC_PROPRIEDADE_RURAL,
       MT.CODIGO_MODALIDADE_TRANSPORTE, MT.DESCRICAO DESCRICAO_MODALIDADE_TRANSP, MT.UTILIZA_PLACA,
       TP.NUMERO_TITULO, TP.VALOR VALOR_TITULO, CTR.DESCRICAO DESCRICAO_CONTRATO,
       TL.DESCRICAO DESCRICAO_TIPO_LIGACAO, GT.DESCRICAO DESCRICAO_GRUPO_TENSAO,
       CFO.NOME CIDADE_ORIGEM_FRETE, CFO.UF UF_ORIGEM_FRETE, CFD.NOME CIDADE_DESTINO_FRETE, CFD.UF UF_DESTINO_FRETE,
       MDR.ID_MDE_CONSULTARETORNO, MDR.SITUACAO SITUACAO_MDE,
       CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA'
            ELSE DECODE(N.SITUACAO, 'A', 'ABERTA', 'C', 'CANCELADA', 'R', 'DENEGADA', 'D', 'DIVERGÊNCIAS',
                        'V', 'ADVERTÊNCIAS', 'O', 'AG. ANÁLISE', 'L', 'ANALISADO', 'FECHADA') END DESCRICAO_SITUACAO,
       N.SITUACAO SITUACAO_NOTA,
       DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,
       DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR,
       NVL(CPR.UF, DECODE(F.CGC, NULL, C.UF, F.UF)) UF_CLIENTE_FORNECEDOR,
       CASE WHEN NFE.EMITENTE = 0 THEN KORVA_NFE.DESCRICAO_SITUACAO(NFE.SITUACAO, 'NF')
            ELSE KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NE') END DESC_SITUACAO,
       CASE WHEN NFE.EMITENTE = 0 THEN KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NFE.FORMA_EMISSAO, 'NF')
            ELSE KORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.SITUACAO, 'NE') END DESC_FORMA_EMISSAO,
       NFE.EMITENTE,
       CASE WHEN NFE.ID_NOTA_FISCAL IS NOT NULL
            THEN NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') END CRIACAO,
       DECODE(N.IMPORTADA, 1, 'Sim', 'Não') IMPORTADA_D,
       CASE WHEN HM.TIPO_EVENTO IN ('CO', '1') THEN 'Sim/Confirmado'
            WHEN HM.TIPO_EVENTO IS NOT NULL THEN 'Sim' END MDE,
       DECODE(HM.TIPO_EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',
              '2', 'Ciência da Operação', 'CC', 'Ciência da Operação', '3', 'Desconhecimento',
              'DO', 'Desconhecimento', '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',
              'X', 'Desacordo') ULTIMO_EVENTO,
       CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)
            THEN 'Sim' ELSE 'Não' END MULTICTE,
       (SELECT COUNT(*) FROM KORVA_MAT.ENTRADA_TRANSFERENCIA ET
         WHERE ET.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) TRANSFERENCIA,
       CASE WHEN T.DEVOLUCAO = 1 THEN CASE WHEN EC.OPTANTE_SIMPLES = 1 THEN 2 WHEN C.CONSUMIDOR_FINAL = 1 THEN 1 ELSE 0 END
            ELSE CASE WHEN EF.OPTANTE_SIMPLES = 1 THEN 2 ELSE 0 END END ENQUADRAMENTO,
       NVL(EF.TIPO_ENTIDADE, EC.TIPO_ENTIDADE) TIPO_ENTIDADE,
       CASE WHEN BO.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL
            THEN 'Pedido: ' || BO.NUMERO_PEDIDO || ' - ' || DECODE(BO.INTEGRAL, 1, 'Integral', 'Parcial') END DESC_BOLETIM
  FROM KORVA_MAT.NOTA_ENTRADA N
  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  JOIN KORVA_FIS.PAIS P ON P.CODIGO_PAIS = E.CODIGO_PAIS
  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA T ON T.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = N.CODIGO_INDICE
  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN KORVA_VEN.ENTIDADE EF ON EF.ID_ENTIDADE = F.ID_ENTIDADE
  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN KORVA_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE
  LEFT JOIN KORVA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN KORVA_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = N.CODIGO_FUNCIONARIO
  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = N.CODIGO_OBJETO_CUSTO
  LEFT JOIN KORVA_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = N.CODIGO_EMPENHO
  LEFT JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  LEFT JOIN KORVA_FIN.CEP CEPPR ON CEPPR.CEP = PR.CEP
  LEFT JOIN KORVA_FIN.CIDADE CPR ON CPR.CODIGO_CIDADE = CEPPR.CODIGO_CIDADE
  LEFT JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV
  LEFT JOIN KORVA_MAT.MODALIDADE_TRANSPORTE MT ON MT.ID_MODALIDADE_TRANSPORTE = N.ID_MODALIDADE_TRANSPORTE
  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = T.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN KORVA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO
  LEFT JOIN KORVA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN KORVA_FIN.CONTRATO CTR ON CTR.ID_CONTRATO = N.ID_CONTRATO
  LEFT JOIN KORVA_FIS.V_TIPO_LIGACAO TL ON TL.CODIGO = N.CODIGO_TIPO_LIGACAO
  LEFT JOIN KORVA_FIS.V_GRUPO_TENSAO GT ON GT.CODIGO = N.CODIGO_GRUPO_TENSAO
  LEFT JOIN KORVA_FIN.CIDADE CFO ON CFO.CODIGO_CIDADE = N.ORIGEM_FRETE
  LEFT JOIN KORVA_FIN.CIDADE CFD ON CFD.CODIGO_CIDADE = N.DESTINO_FRETE
  LEFT JOIN KORVA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN KORVA_FIS.MDE_CONSULTARETORNO MDR ON MDR.ID_MDE_CONSULTARETORNO =
       (SELECT MAX(M2.ID_MDE_CONSULTARETORNO) FROM KORVA_FIS.MDE_CONSULTARETORNO M2
         WHERE M2.CHAVE = N.CHAVE_ACESSO_NFE)
  LEFT JOIN KORVA_NFE.HISTORICO_MANIFESTO HM ON HM.ID_HISTORICO_MANIFESTO =
       (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO H2
         WHERE H2.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)
 WHERE N.SEQUENCIAL_NOTA_ENTRADA > 0
   AND N.ORIGEM IN ('M', 'D', 'R', 'A')
   AND N.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)
   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.DEVOLUCAO_CLIENTE DC WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
   AND (T.UTILIZA_PERMISSAO_USUARIO = 0
        OR (T.UTILIZA_PERMISSAO_USUARIO = 1
            AND EXISTS (SELECT 1 FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO CU
                         WHERE CU.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA
                           AND CU.USERNAME = USER)))
   AND ((:ABERTA = 'S' AND N.SITUACAO = 'A') OR (:ADVERTENCIA = 'S' AND N.SITUACAO = 'V')
     OR (:DIVERGENTE = 'S' AND N.SITUACAO = 'D') OR (:CANCELADA = 'S' AND N.SITUACAO = 'C')
     OR (:DENEGADA = 'S' AND N.SITUACAO = 'R') OR (:AG_ANALISE = 'S' AND N.SITUACAO = 'O')
     OR (:ANALISADO = 'S' AND N.SITUACAO = 'L')
     OR (:FECHADA = 'S' AND (N.SITUACAO = 'F' OR N.DATA_BAIXA_DIVERGENCIA IS NOT NULL)))
   AND (N.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)
   AND (:SEQUENCIAL_NOTA_ENTRADA IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
   /*FILTRO*/
   /*CHAVE(I)*/ AND (N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE OR :CHAVE = 0) /*CHAVE(F)*/
   /*DATA(I)*/ AND (N.DATA_ENTRADA BETWEEN DECODE(:ELIMINAR_FILTRO_DATA, 1, TO_DATE('01/01/0001', 'DD/MM/YYYY'), :DATA_INICIAL)
                                   AND DECODE(:ELIMINAR_FILTRO_DATA, 1, TO_DATE('31/12/9999', 'DD/MM/YYYY'), :DATA_FINAL)
                 OR (:ELIMINAR_FILTRO_DATA = 1 AND N.DATA_ENTRADA IS NULL)) /*DATA(F)*/
 ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC)");
}

} // namespace nota_entrada
