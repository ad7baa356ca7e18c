/*
 * Builds an editable query over the payment instructions of one payable title and opens it for a
 * given title. One list of column names feeds the SELECT, INSERT and UPDATE, so the three agree on
 * columns and bind names. Payee columns are read through fallbacks to the supplier's data, while
 * totals, bank names and line blocks are extras that the write statements leave out. The
 * constructor only prepares statements and defaults; abre then loads the rows and sets the title
 * number that inserted rows take.
 */
#include "payables/ConsultaTituloModalidade.h"

#include "shell/U_KORVA.h"

using namespace platform::db;

// The split keeps empty parts, so names need exactly one space between them: a doubled space would
// put an empty name into the generated SQL, and a literal without its trailing space would fuse
// two names. A name added here must be a real column of titulo_pagar_modalidade, since it is both
// read and written.
const QStringList& ConsultaTituloModalidade::ColunasGravadas()
{
    static const QStringList colunas = QStringLiteral(
        "ID_TITULO_PAGAR_MODALIDADE SEQUENCIAL_TITULO_PAGAR VALOR MODALIDADE_PAGAMENTO "
        "RAZAO_SOCIAL_FAVORECIDO TIPO_PESSOA_FAVORECIDO CNPJ_CPF_FAVORECIDO CODIGO_BANCO_FORNECEDOR "
        "CODIGO_AGENCIA_FORNECEDOR DIGITO_AGENCIA_FORNECEDOR CONTA_CORRENTE_FORNECEDOR "
        "DIGITO_CONTA_FORNECEDOR TIPO_DOCUMENTO CAMPO_LIVRE FINALIDADE_DOC TIPO_CONTA INSTRUCAO CARTEIRA "
        "VALOR_DOCUMENTO FATOR_VENCIMENTO CODIGO_BANCO CODIGO_EMPRESA_LOCAL DIGITO_CODIGO_BARRA NOSSO_NUMERO "
        "HORA_CONSULTA_SALDO CODIGO_BANCO_MODALIDADE CODIGO_COMPENSACAO ID_PARAMETRO_PAGAMENTO_INSS "
        "DESCRICAO_MODALIDADE TIPO_CONTRIBUINTE ID_CONTRIBUINTE NOME_CONTRIBUINTE CODIGO_RECEITA_TRIBUTO "
        "NUMERO_REFERENCIA_TRIBUTO CODIGO_DIVIDA_ATIVA INSCRICAO_ESTADUAL NUMERO_PARCELA_NOTIFICACAO "
        "EXERCICIO RENAVAM UNIDADE_FEDERATIVA CODIGO_MUNICIPIO PLACA VALOR_RECEITA_BRUTA_ACUMULADA "
        "PAGAMENTO_FGTS ID_FGTS NUMERO_LACRE_CONECT_SOCIAL DIGITO_LACRE_CONECT_SOCIAL CODIGO_FILIAL "
        "LINHA_DIGITAVEL_BOLETO VALOR_HONORARIO CODIGO_INDICE CODIGO_BARRA_BOLETO VALOR_OUTRAS_ENTIDADES "
        "ID_TIPO_CODBAR NOVO_RENAVAM CODIGO_RASTREAMENTO RECONHECIMENTO_DIVIDA CODIGO_MOTIVO_ALEGACAO MOEDA "
        "DATA_VENCIMENTO_BOLETO DATA_PAGAMENTO_BOLETO RAZAO_SOCIAL_PAGADOR TIPO_PESSOA_PAGADOR "
        "CNPJ_CPF_PAGADOR RAZAO_SOCIAL_SACADOR TIPO_PESSOA_SACADOR CNPJ_CPF_SACADOR TIPO_CHAVE CHAVE_PIX "
        "PIX_QRCODE INDICATIVO_FORMA_PAGAMENTO COMP_TIPO_SERVICO FINALIDADE_TED")
                                         .split(u' ');
    return colunas;
}

// The map padrao holds the SELECT expression of each column that has a fallback, and its keys
// later serve as the list of defaulted fields, so a fallback added there reaches both uses. An
// instruction with no bank code whose register says 5 is read as 5.
ConsultaTituloModalidade::ConsultaTituloModalidade()
{
    // The payee account: the instruction's, else the supplier register's, else the first
    // active account of the supplier's entity. Person type and PIX key likewise.
    const QHash<QString, QString> padrao = {
        {"CODIGO_BANCO_FORNECEDOR", "NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CC.CODIGO_BANCO))"},
        {"CODIGO_AGENCIA_FORNECEDOR", "NVL(M.CODIGO_AGENCIA_FORNECEDOR, NVL(F.CODIGO_AGENCIA, CC.CODIGO_AGENCIA))"},
        {"DIGITO_AGENCIA_FORNECEDOR", "NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CC.DIGITO_AGENCIA))"},
        {"CONTA_CORRENTE_FORNECEDOR",
         "NVL(M.CONTA_CORRENTE_FORNECEDOR, NVL(F.CONTA_CORRENTE_FORNECEDOR, CC.CONTA_CORRENTE))"},
        {"DIGITO_CONTA_FORNECEDOR", "NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CC.DIGITO_CONTA))"},
        {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)"},
        {"TIPO_CHAVE", "NVL(M.TIPO_CHAVE, F.TIPO_CHAVE)"},
        {"CHAVE_PIX", "NVL(M.CHAVE_PIX, F.CHAVE_PIX)"},
    };
    Q_Titulo_Modalidade.sql().add(QStringLiteral("SELECT /*PRG #4044*/"));
    // Each expression is aliased back to its column name, so a fallback value arrives in the field
    // of the stored column. Every line ends in a comma, which is valid only because the fixed
    // columns below follow.
    for (const QString& c : ColunasGravadas())
        Q_Titulo_Modalidade.sql().add(QStringLiteral("  %1 %2,").arg(padrao.value(c, QStringLiteral("M.") + c), c));
    // The three totals cover the whole title, so they repeat on each of its rows; NVL turns the
    // null sum of no matching rows into 0. They are computed from the tables, so cached edits do
    // not show in them. The LEFT JOINs keep an instruction without supplier, bank or INSS
    // parameter, and MIN picks a single account. BC repeats the bank fallback so that the name
    // belongs to the code shown. The blocks start at 1, 13, 25 and 37, covering 48 characters.
    Q_Titulo_Modalidade.sql().add(QStringLiteral(
        "  BC.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,"
        "  P.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(P.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,"
        "  NVL((SELECT SUM(X.VALOR) FROM korva_fin.titulo_pagar_modalidade X JOIN korva_fin.item_pagamento_eletronico I"
        "       ON I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE"
        "       WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND I.RETORNO = 'O'), 0) VALOR_TOTAL_LIQUIDADO,"
        "  NVL((SELECT SUM(X.VALOR) FROM korva_fin.titulo_pagar_modalidade X JOIN korva_fin.item_pagamento_eletronico I"
        "       ON I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE"
        "       WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND I.RETORNO = 'R'), 0) VALOR_TOTAL_REJEITADO,"
        "  NVL((SELECT SUM(X.VALOR) FROM korva_fin.titulo_pagar_modalidade X"
        "       WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR), 0) VALOR_TOTAL_LANCADO,"
        "  SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1,"
        "  SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,"
        "  SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3,"
        "  SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4"
        " FROM korva_fin.titulo_pagar_modalidade M"
        " LEFT JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR"
        " LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        " LEFT JOIN korva_fin.conta_corrente_entidade CC ON CC.ID_CONTA_CORRENTE_ENTIDADE ="
        "   (SELECT MIN(E.ID_CONTA_CORRENTE_ENTIDADE) FROM korva_fin.conta_corrente_entidade E"
        "     WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.ATIVA = 1)"
        " LEFT JOIN korva_fin.banco BC ON BC.CODIGO_BANCO = NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CC.CODIGO_BANCO))"
        " LEFT JOIN korva_fin.banco BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE"
        " LEFT JOIN korva_rh.parametro_pagamento_inss P ON P.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS"
        " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE"));

    QStringList sets, params;
    for (const QString& c : ColunasGravadas()) {
        // The key stays out of SET because an update finds its row by the key's OLD_ value and
        // must not change it. One arg call fills both %1 markers, giving VALOR = :VALOR.
        if (c != QLatin1String("ID_TITULO_PAGAR_MODALIDADE")) sets << QStringLiteral("%1 = :%1").arg(c);
        params << QLatin1Char(':') + c;
    }
    // INSERT pairs names and values by position, so both lists must keep the order of
    // ColunasGravadas.
    Upd_Titulo_Modalidade.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.titulo_pagar_modalidade (%1) VALUES (%2)")
                                                  .arg(ColunasGravadas().join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    Upd_Titulo_Modalidade.modifySQL().setText(
        QStringLiteral("UPDATE korva_fin.titulo_pagar_modalidade SET %1 WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE")
            .arg(sets.join(QStringLiteral(", "))));
    Upd_Titulo_Modalidade.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.titulo_pagar_modalidade WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
    // A payee column the instruction leaves empty is read as the register's: its stored null is
    // what was read, not another workstation's change.
    Upd_Titulo_Modalidade.setDefaultedFields(padrao.keys());
    Q_Titulo_Modalidade.setUpdateObject(&Upd_Titulo_Modalidade);
    Q_Titulo_Modalidade.setCachedUpdates(true);

    // Defaults of every new instruction.
    Q_Titulo_Modalidade.afterInsert = [this](Dataset& q) {
        q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).setAsFloat(ProximoSequencial(QStringLiteral("korva_fin.sq_titulo_pagar_modalidade")));
        // m_sequencial is read at the moment of the insert, so the row joins the title abre last
        // received; before the first abre that is 0. The callback holds this, so the object must
        // stay at its address.
        q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(m_sequencial);
        q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("01"));
        q.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(QStringLiteral("Crédito Conta Corrente"));
        for (const char* zero : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
            q.fieldByName(QString::fromLatin1(zero)).setAsFloat(0);
        q.fieldByName(QStringLiteral("CODIGO_INDICE")).setAsFloat(1);
    };
}

// Can be called again to move to another title. Closing first makes the query run afresh with the
// new parameter instead of keeping the former title's rows.
void ConsultaTituloModalidade::abre(double sequencialTitulo)
{
    m_sequencial = sequencialTitulo;
    Q_Titulo_Modalidade.close();
    Q_Titulo_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(sequencialTitulo);
    Q_Titulo_Modalidade.open();
}
