/*
 * Produces the bank payment slips (boletos) of receivable titles. For each selected title,
 * GerarBoleto reuses the stored PDF or takes a bank number, fills gbBoleto, checks the approved
 * settings, stores the new file and sends the notice; at the end it prints the collected files
 * merged. B_ImpressaoLaserClick prints title by title without storing, and titles flagged for
 * CobreBemX go to that component instead. The steps share the open title query and members such as
 * Seq_Titulo, Codigo_Banco and NumeroBoletoTitulo, which must match the current row before filling
 * starts.
 */
#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/U_EdocImpressaoBoleto_p.h"

#include "boletos/FaixaNossoNumero.h"
#include "boletos/HomologacaoBoleto.h"
#include "boletos/InstrucoesBoleto.h"
#include "connectors/U_Notify.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/files/PartialFile.h"
#include "platform/report/Render.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/instalacao/Instalacao.h"
#include "shell/U_KORVA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Readers of a column of the current row as text and as a number.
auto textoDoTituloBoleto(platform::db::Query& q)
{
    // The reader holds a reference to the query, so a call returns the value of the row the query
    // is on at that time. The query must outlive the reader.
    return [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asString(); };
}
auto numeroDoTituloBoleto(platform::db::Query& q)
{
    return [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asFloat(); };
}
} // namespace

namespace boleto {

namespace {
// A plain pointer that is not owned here and is null until defineGerenciador is called, so users
// of gerenciador() test it first.
GerenciadorDocumentos* g_gerenciador = nullptr;
}

GerenciadorDocumentos* gerenciador() { return g_gerenciador; }
// Nothing here notices when the manager is destroyed, so whoever registers it must pass nullptr
// before it goes away.
void defineGerenciador(GerenciadorDocumentos* g) { g_gerenciador = g; }

// Gives a writable reference to one shared pair of actions, so replacing abre or imprime changes
// how this form shows and prints its files. Both answer with a bool: ImprimeBoletosGerados treats
// false as not shown or not printed.
AcoesArquivo& acoesArquivo()
{
    static AcoesArquivo acoes{[](const QString& f) { return AbreArquivo(f); }, [](const QString& f) { return ImprimeArquivo(f); }};
    return acoes;
}

// Builds the title query in one of two forms and fills in the $ marks below. Callers must bind
// :DATA_BASE and :OPCAO_VALOR: 0 gives the title's value, 1 the open value, 2 the value updated to
// :DATA_BASE, which then also becomes the due date. Titles with a data_baixa are left out.
// vencimento_juliano is the day of the year plus the last digit of the year, so day 45 of a year
// ending in 6 gives 0456. valor_desconto turns a percentage into money: 200 at 5 gives 10.
QString SqlTitulosBoleto(bool avulso)
{
    // Account columns come from the title's account, else from the bank's default account;
    // the guarantor's from the correspondent account when there is one.
    QString s = QStringLiteral(
        "SELECT * FROM (SELECT t.sequencial_titulo_receber, t.data_emissao,"
        "   CASE WHEN b.numero_documento_boleto = 'P' AND p.numero_pedido IS NOT NULL THEN TO_CHAR(p.numero_pedido)"
        "        WHEN b.numero_documento_boleto = 'N' AND ns.nota_saida IS NOT NULL THEN TO_CHAR(ns.nota_saida)"
        "        ELSE t.numero_titulo END numero_titulo,"
        "   CASE WHEN b.numero_documento_boleto = 'P' AND p.numero_pedido IS NOT NULL THEN TO_CHAR(p.numero_pedido)"
        "        WHEN b.numero_documento_boleto = 'N' AND ns.nota_saida IS NOT NULL THEN TO_CHAR(ns.nota_saida)"
        "        ELSE t.numero_titulo END numero_documento,"
        "   t.numero_titulo_banco,"
        "   CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE WHEN e.impressao_vencimento_fat = 'O'"
        "        THEN NVL(t.data_vencimento_original, t.data_vencimento) ELSE t.data_vencimento END data_vencimento,"
        "   NVL(CASE :OPCAO_VALOR WHEN 0 THEN t.valor"
        "            WHEN 1 THEN korva_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber,"
        "                        CASE WHEN NVL(t.codigo_indice, 1) = 1 THEN SYSDATE ELSE :DATA_BASE END)"
        "            ELSE korva_fin.pkg_titulo_receber.valor_atualizado(t.sequencial_titulo_receber, :DATA_BASE) END, 0) valor,"
        "   CASE WHEN ca.dias_protesto > 0 THEN TO_CHAR(t.data_vencimento + ca.dias_protesto, 'DD/MM/RRRR') END data_protesto,"
        "   ROUND(t.valor * NVL(t.desconto, 0) / 100, 2) valor_desconto,"
        "   TO_CHAR(t.data_vencimento, 'DDD') || SUBSTR(TO_CHAR(t.data_vencimento, 'YYYY'), 4, 1) vencimento_juliano,"
        "   korva_fin.pkg_remessa.formata_codigo_cedente(b.codigo_banco, CASE WHEN NVL(b.tipo_numeracao_boleto, 'B') = 'B'"
        "        THEN b.codigo_empresa_banco || b.digito_empresa_banco ELSE cc.codigo_cedente || cc.digito_cedente END)"
        "        codigo_cedente_formatado,"
        "   t.mora_diaria, t.desconto, t.data_desconto, e.multa, ROUND(t.valor * NVL(t.multa, 0) / 100, 2) valor_multa,"
        "   t.percentual_mora_diaria, t.codigo_empresa empresa_local, t.codigo_empresa, emp.cgc cnpj, emp.razao_social nome_empresa,"
        "   emp.email_financeiro, cl.razao_social, cl.razao_social nome_cliente,"
        "   $CNPJ_CLIENTE cnpj_cliente, NVL(cl.tipo_pessoa, 'J') tipo_inscricao,"
        "   CASE WHEN $SEM_COBRANCA THEN cl.endereco ELSE cl.endereco_cobranca END endereco,"
        "   CASE WHEN $SEM_COBRANCA THEN cl.bairro ELSE cl.bairro_cobranca END bairro,"
        "   REPLACE(REPLACE(CASE WHEN $SEM_COBRANCA THEN cl.cep ELSE cl.cep_cobranca END, '-', ''), '.', '') cep,"
        "   CASE WHEN $SEM_COBRANCA THEN cl.cidade ELSE cl.cidade_cobranca END cidade,"
        "   CASE WHEN $SEM_COBRANCA THEN cl.uf ELSE cl.uf_cobranca END uf,"
        "   t.codigo_cliente || '/' || $REPRESENTANTE codigo_cliente_representante,"
        "   t.codigo_banco, NVL(bc.local_pagamento, b.local_pagamento) local_pagamento, ca.carteira, ca.carteira_impressao,"
        "   e.especie_boleto, NVL(ca.tipo_cobranca_carteira, 0) tipo_cobranca_carteira, ca.dias_protesto,"
        "   b.numero_documento_boleto, e.impressao_vencimento_fat,"
        "   cc.nome_cedente, cc.imprime_endereco_cedente, NVL(cc.endereco_cedente, $ENDERECO_EMPRESA) endereco_cedente,"
        "   cc.complemento_cedente,"
        "   CASE WHEN cc2.sequencial_conta_corrente IS NOT NULL THEN cc2.imprime_sacador_avalista ELSE cc.imprime_sacador_avalista END"
        "        imprime_sacador_avalista,"
        "   CASE WHEN cc2.sequencial_conta_corrente IS NOT NULL THEN cc2.sacador_avalista ELSE cc.sacador_avalista END sacador_avalista,"
        "   NVL(CASE WHEN cc2.sequencial_conta_corrente IS NOT NULL THEN cc2.sacador_avalista_cnpj ELSE cc.sacador_avalista_cnpj END,"
        "       emp.cgc) sacador_avalista_cnpj,"
        "   cc.nome_beneficiario,"
        "   CASE WHEN NVL(b.tipo_numeracao_boleto, 'B') = 'B' THEN b.codigo_empresa_banco ELSE cc.codigo_cedente END codigo_cedente,"
        "   CASE WHEN NVL(b.tipo_numeracao_boleto, 'B') = 'B' THEN b.digito_empresa_banco ELSE cc.digito_cedente END digito_cedente,"
        "   cc.codigo_empresa_banco, cc.identificacao_empresa_cobranca, cc.sequencial_conta_corrente seq_conta_corrente_default,"
        "   cc.numero_conta conta_corrente_default, cc.digito digito_conta_corrente_default, cc.tipo_conta, cc.uso_banco_cobranca,"
        "   cc.imprime_digito_verificador, cc.nosso_numero_regra_padrao, cc.aceite_cobranca, NVL(cc.cip, '000') cip,"
        "   NVL(cc.boleto_responsabilidade, 'B') boleto_responsabilidade, cc.codigo_convenio_pagamento,"
        "   cc.linha_digitavel_recib_pagador, NVL(cc.utiliza_cobrebemx, 0) utiliza_cobrebemx, cc.nosso_numero_ini,"
        "   cc.nosso_numero_fim, cc.prefixo_boleto, cc.quantidade_resta_msg, cc.flag_mensagem,"
        "   $DAYCOVAL.operacao_daycoval, $DAYCOVAL.codigo_cedente_daycoval, $DAYCOVAL.digito_cedente_daycoval,"
        "   cc.seq_conta_correspondente, bc.codigo_banco banco_correspondente,"
        "   (SELECT NVL(SUM(CASE WHEN ic.tipo_modificacao = 'S' THEN -1 ELSE 1 END * TO_NUMBER(REPLACE(it.complemento, ',', '.'))), 0)"
        "      FROM korva_fin.instrucao_titulo it"
        "      JOIN korva_fin.instrucao_cobranca ic ON ic.codigo_instrucao = it.codigo_instrucao"
        "     WHERE it.sequencial_titulo_receber = t.sequencial_titulo_receber"
        "       AND ic.campo_modificacao = 'A' AND ic.tipo_complemento = 'N' $NAO_ENVIAR) desconto_abatimento,"
        "   NVL(e.tipo_identificador_boleto, 4) tipo_identificador_boleto, NVL(e.cobranca_registrada, 1) cobranca_registrada,"
        "   NVL(e.nao_emite_boleto_faturamento, 0) nao_emite_boleto_faturamento, e.id_especie_cobranca,"
        "   $PARCELA parcela, ns.nota_saida, ns.sequencial_nota_saida, t.supplier_codigo_autorizacao,"
        "   NVL(ns.situacao_aprovacao, 'A') situacao_aprovacao $TIPO_IMPRESSAO"
        "  FROM korva_fin.titulo_receber t"
        "  JOIN korva_fin.especie_cobranca e ON e.id_especie_cobranca = t.id_especie_cobranca AND e.tipo = 'CO'"
        "  JOIN korva_fin.cliente cl ON cl.codigo_cliente = t.codigo_cliente"
        "  JOIN korva_fis.empresa emp ON emp.codigo_empresa = t.codigo_empresa"
        "  $JUNCAO_BANCO korva_fin.banco b ON b.codigo_banco = t.codigo_banco"
        "  LEFT JOIN korva_fin.conta_corrente cc ON cc.sequencial_conta_corrente = NVL(t.sequencial_conta_corrente, b.sequencial_conta_corrente)"
        "  LEFT JOIN korva_fin.conta_corrente cc2 ON cc2.sequencial_conta_corrente = cc.seq_conta_correspondente"
        "  LEFT JOIN korva_fin.agencia ag2 ON ag2.sequencial_agencia = cc2.sequencial_agencia"
        "  LEFT JOIN korva_fin.banco bc ON bc.codigo_banco = ag2.codigo_banco"
        "  LEFT JOIN korva_fin.carteira ca ON ca.codigo_carteira = e.codigo_carteira"
        "  $JUNCAO_NOTA (SELECT r.sequencial_titulo_receber, MAX(r.sequencial_nota_saida) sequencial_nota_saida,"
        "                      MAX(r.sequencial_pedido) sequencial_pedido"
        "               FROM korva_fin.relacionamento_titulo_receber r GROUP BY r.sequencial_titulo_receber) rel"
        "         ON rel.sequencial_titulo_receber = t.sequencial_titulo_receber"
        "  LEFT JOIN korva_mat.nota_saida ns ON ns.sequencial_nota_saida = rel.sequencial_nota_saida"
        "  LEFT JOIN korva_ven.pedido p ON p.sequencial_pedido = NVL(rel.sequencial_pedido, ns.sequencial_pedido)"
        "  LEFT JOIN korva_fis.empresa empcc ON empcc.codigo_empresa = cc.codigo_empresa"
        "  LEFT JOIN korva_fin.parametros_cobranca pcb ON pcb.sequencial_conta_corrente = cc.sequencial_conta_corrente"
        " WHERE t.data_baixa IS NULL) t"
        " WHERE 1 = 1"
        " /*CRITERIO-00(I)*/ AND t.sequencial_titulo_receber IN (SELECT numero FROM korva.clausula_in WHERE chave = 10) /*CRITERIO-00(F)*/"
        " /*CRITERIO-01(I)*/ AND t.sequencial_nota_saida IN (SELECT numero FROM korva.clausula_in WHERE chave = 9) /*CRITERIO-01(F)*/");
    // The laser text strips dots, slashes and hyphens from the payer's document; the other text
    // keeps it as stored.
    s.replace(QStringLiteral("$CNPJ_CLIENTE"),
              avulso ? QStringLiteral("cl.cgc") : QStringLiteral("REPLACE(REPLACE(REPLACE(cl.cgc, '.', ''), '/', ''), '-', '')"));
    // Decides whether the main address replaces the billing address. On the laser text a billing
    // address made only of spaces also counts as missing. The same test picks street, district,
    // postal code, city and state, so the parts of two addresses are not mixed.
    s.replace(QStringLiteral("$SEM_COBRANCA"),
              avulso ? QStringLiteral("cl.endereco_cobranca IS NULL") : QStringLiteral("TRIM(cl.endereco_cobranca) IS NULL"));
    // Part of the desconto_abatimento sum, which adds the numeric complements and subtracts those
    // of kind 'S': 30 and an 'S' of 10 give 20. The laser text leaves out instructions marked
    // nao_enviar for the title's bank.
    s.replace(QStringLiteral("$NAO_ENVIAR"),
              avulso ? QString()
                     : QStringLiteral("AND NOT EXISTS (SELECT 1 FROM korva_fin.instrucao_banco ib WHERE ib.codigo_banco = t.codigo_banco"
                                      " AND ib.codigo_instrucao = it.codigo_instrucao AND ib.nao_enviar = 1)"));
    // On the laser text bank 756 gets the fixed instalment '001', whatever the title holds.
    s.replace(QStringLiteral("$PARCELA"),
              avulso ? QStringLiteral("t.parcela") : QStringLiteral("CASE WHEN t.codigo_banco = 756 THEN '001' ELSE t.parcela END"));
    // This extra column exists only on the laser text. SqlParametrosPlugBoleto reads it, so it can
    // wrap only that form.
    s.replace(QStringLiteral("$TIPO_IMPRESSAO"), avulso ? QString() : QStringLiteral(", NULL tipo_impressao_plugboleto"));
    // The inner join drops a title without a bank. The left join keeps it, so that
    // verificaPrimeiraLinha can tell the user about it.
    s.replace(QStringLiteral("$JUNCAO_BANCO"), avulso ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    // With the inner join a title needs a row in relacionamento_titulo_receber; with the left join
    // a title without invoice or order still comes out, with those columns null.
    s.replace(QStringLiteral("$JUNCAO_NOTA"), avulso ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    // The order's representative on the laser text, the title's on the other; the beneficiary's
    // address, when the account has none, from the account's company on the laser text; bank
    // 707's data from the account, or from the account's collection parameters.
    s.replace(QStringLiteral("$REPRESENTANTE"), avulso ? QStringLiteral("t.codigo_representante") : QStringLiteral("p.codigo_representante"));
    s.replace(QStringLiteral("$ENDERECO_EMPRESA"), avulso ? QStringLiteral("emp.endereco") : QStringLiteral("NVL(empcc.endereco, emp.endereco)"));
    s.replace(QStringLiteral("$DAYCOVAL"), avulso ? QStringLiteral("pcb") : QStringLiteral("cc"));
    return s;
}

// Wraps the laser text as a subselect, so the outer T. columns must exist there under the same
// names. The binds and the two criteria marks of the inner text remain and still have to be set by
// the caller. MORA is a fraction, not a percentage: 2 becomes 0.02. The customer, species and
// parameter joins are left joins, so a title is not lost when one of them has no row.
QString SqlParametrosPlugBoleto()
{
    // Over the title query of the laser road, which keeps the account rules (own account, else
    // the bank's default; the guarantor from the correspondent account), the payer's billing
    // address, the rebates and the document number; the daily interest is the customer's own
    // percentage when it charges its own, else its collection kind's.
    return QStringLiteral(
               "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_EMISSAO, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.DATA_VENCIMENTO,"
               "       TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYY') DATA_VENCIMENTO_HSBC, T.VALOR, T.DESCONTO, T.DATA_DESCONTO, T.MORA_DIARIA,"
               "       T.EMPRESA_LOCAL, T.RAZAO_SOCIAL, T.CNPJ_CLIENTE, T.ENDERECO || ' - ' || T.BAIRRO ENDERECO_BAIRRO_CLIENTE,"
               "       T.CEP || ' - ' || T.CIDADE || ' - ' || T.UF CEP_CIDADE_CLIENTE, T.COMPLEMENTO_CEDENTE, T.ENDERECO, T.BAIRRO, T.CEP,"
               "       T.TIPO_INSCRICAO, T.NOME_CLIENTE, T.CODIGO_CLIENTE_REPRESENTANTE, T.UF, T.CODIGO_EMPRESA, T.CNPJ, T.NOME_EMPRESA,"
               "       TR.CODIGO_REPRESENTANTE, TR.CODIGO_CLIENTE, T.CIDADE, VP.VALOR_MINIMO_BOLETO, T.NAO_EMITE_BOLETO_FATURAMENTO,"
               "       VP.TAXA_ADICIONAL, ' ' INSTRUCAO, ' ' OBSERVACAO_ESPECIE,"
               "       CASE WHEN NVL(CL.UTILIZA_MORA_DIARIA, 0) = 1 THEN NVL(CL.PERCENTUAL_MORA_DIARIA, 0)"
               "            ELSE NVL(EC.PERCENTUAL_MORA_DIARIA, 0) END / 100 MORA,"
               "       T.CODIGO_BANCO, T.LOCAL_PAGAMENTO, T.CARTEIRA, T.CARTEIRA_IMPRESSAO, T.ESPECIE_BOLETO, T.NOME_CEDENTE,"
               "       T.IMPRIME_ENDERECO_CEDENTE, T.ENDERECO_CEDENTE, T.IMPRIME_SACADOR_AVALISTA, T.SACADOR_AVALISTA,"
               "       T.USO_BANCO_COBRANCA, T.IMPRIME_DIGITO_VERIFICADOR, T.NOSSO_NUMERO_REGRA_PADRAO, T.ACEITE_COBRANCA,"
               "       T.CODIGO_CEDENTE, T.DIGITO_CEDENTE, T.CODIGO_EMPRESA_BANCO, T.IDENTIFICACAO_EMPRESA_COBRANCA,"
               "       T.SEQ_CONTA_CORRENTE_DEFAULT, T.CONTA_CORRENTE_DEFAULT, T.DIGITO_CONTA_CORRENTE_DEFAULT, T.TIPO_CONTA,"
               "       NVL(T.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO, T.MULTA, T.NOTA_SAIDA, T.SEQUENCIAL_NOTA_SAIDA,"
               "       T.SEQ_CONTA_CORRESPONDENTE, T.BANCO_CORRESPONDENTE, NULL COMPLEMENTO, 'Brasil' SacadoEnderecoPais,"
               "       TR.ID_INTEGRACAO_PLUGBOLETO, T.DESCONTO_ABATIMENTO, T.TIPO_IDENTIFICADOR_BOLETO, T.COBRANCA_REGISTRADA, T.PARCELA,"
               "       T.TIPO_COBRANCA_CARTEIRA, T.UTILIZA_COBREBEMX, T.ID_ESPECIE_COBRANCA, T.EMAIL_FINANCEIRO, T.CIP,"
               "       T.NUMERO_DOCUMENTO, T.VALOR_MULTA, T.BOLETO_RESPONSABILIDADE, T.DIAS_PROTESTO, T.CODIGO_CONVENIO_PAGAMENTO,"
               "       T.LINHA_DIGITAVEL_RECIB_PAGADOR, T.VALOR_DESCONTO, T.VENCIMENTO_JULIANO, T.CODIGO_CEDENTE_FORMATADO,"
               "       CL.NUMERO ENDERECO_NUMERO_PLUGBOLETO"
               "  FROM (")
        + SqlTitulosBoleto(false)
        + QStringLiteral(") T"
                         "  JOIN korva_fin.titulo_receber TR ON TR.sequencial_titulo_receber = T.sequencial_titulo_receber"
                         "  LEFT JOIN korva_fin.cliente CL ON CL.codigo_cliente = TR.codigo_cliente"
                         "  LEFT JOIN korva_fin.especie_cobranca EC ON EC.id_especie_cobranca = T.id_especie_cobranca"
                         "  LEFT JOIN korva_ven.parametros VP ON VP.codigo_empresa = T.codigo_empresa");
}

} // namespace boleto

using boleto::acoesArquivo;
using boleto::gerenciador;
using platform::db::Query;

namespace {

// A variant counts as null both when it was never set and when it holds a database null.
bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Shows the message and then leaves by exception, so callers need no return after it. Abort
// carries no text because the user has already been told.
[[noreturn]] void erroEAborta(const QString& texto)
{
    platform::ui::dialogs().error(texto);
    throw platform::db::Abort();
}

} // namespace


// Prepares the form's queries without opening them: the texts are set once here, and the
// parameters are bound per company or per title by abreParametros and abreAgencia.
TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(QWidget* owner)
    : TFilter(owner, QStringLiteral("F_eDocImpressaoBoleto")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhe Nota Faturada"));
    d->B_ImpressaoLaser = new platform::ui::SpeedButton(Cliente(), QStringLiteral("B_ImpressaoLaser"), QStringLiteral("&Impressão"));
    d->B_ImpressaoLaser->setVisible(false);
    d->Q_Parametros.sql().add(QStringLiteral("SELECT valor_minimo_boleto, taxa_adicional, desconto_abatimento_boleto"
                                          "  FROM korva_ven.parametros WHERE codigo_empresa = :codigo_empresa"));
    d->Q_ParametrosFinanceiro.sql().add(QStringLiteral("SELECT imprime_comprovante_entrega, caminho_imagens_cobrebemx"
                                                    "  FROM korva_fin.parametros WHERE codigo_empresa = :CODIGO_EMPRESA"));
    d->Q_DadosCedente.sql().add(QStringLiteral("SELECT razao_social cedente, cgc, endereco, cep, bairro, cidade, uf"
                                            "  FROM korva_fis.empresa WHERE codigo_empresa = :EMPRESA"));
    // Joins the data of two accounts into one row. Each half of the union leaves the other half's
    // columns null, and MAX ignores nulls, so both sets survive side by side. posto_agencia comes
    // from both halves, so the greater text wins: '05' and '12' give '12'. An aggregate without
    // GROUP BY returns one row even when neither account exists, which is why preencheAgencia
    // reads it without testing for empty.
    d->Q_AgenciaBoleto.sql().add(QStringLiteral(
        "SELECT MAX(codigo_agencia_default) codigo_agencia_default, MAX(digito_agencia_default) digito_agencia_default,"
        "       MAX(numero_conta_default) numero_conta_default, MAX(digito_conta_default) digito_conta_default,"
        "       MAX(prefixo_boleto_default) prefixo_boleto_default, MAX(codigo_agencia_correspondente) codigo_agencia_correspondente,"
        "       MAX(digito_agencia_correspondente) digito_agencia_correspondente,"
        "       MAX(numero_conta_correspondente) numero_conta_correspondente,"
        "       MAX(digito_conta_correspondente) digito_conta_correspondente,"
        "       MAX(prefixo_boleto_correspondente) prefixo_boleto_correspondente, MAX(posto_agencia) posto_agencia"
        "  FROM (SELECT ag.codigo_agencia codigo_agencia_default, ag.digito digito_agencia_default,"
        "               cc.numero_conta numero_conta_default, cc.digito digito_conta_default, cc.prefixo_boleto prefixo_boleto_default,"
        "               NULL codigo_agencia_correspondente, NULL digito_agencia_correspondente, NULL numero_conta_correspondente,"
        "               NULL digito_conta_correspondente, NULL prefixo_boleto_correspondente, cc.posto_agencia"
        "          FROM korva_fin.conta_corrente cc JOIN korva_fin.agencia ag ON ag.sequencial_agencia = cc.sequencial_agencia"
        "         WHERE cc.sequencial_conta_corrente = :SEQUENCIAL_CONTA_CORRENTE"
        "        UNION ALL"
        "        SELECT NULL, NULL, NULL, NULL, NULL, ag.codigo_agencia, ag.digito, cc.numero_conta, cc.digito, cc.prefixo_boleto,"
        "               cc.posto_agencia"
        "          FROM korva_fin.conta_corrente cc JOIN korva_fin.agencia ag ON ag.sequencial_agencia = cc.sequencial_agencia"
        "         WHERE cc.sequencial_conta_corrente = :SEQ_CONTA_CORRESPONDENTE) x"));
    montaDuplicata();
    // Both forms of the title query are built once and kept; the runs copy one of them into the
    // query and switch its criteria there.
    d->sql_boleto_laser = boleto::SqlTitulosBoleto(false);
    d->sql_boleto_avulso = boleto::SqlTitulosBoleto(true);
    OnCreate = [this] { FormCreate(); };
    finishCreate();
}

// Defined here, where Private is a complete type, because unique_ptr needs that to delete it.
TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

// Path of the merged PDF that the last ImprimeBoletosGerados could not show or print. It is empty
// after a success, and also when the failure came before the merge was finished.
QString TF_eDocImpressaoBoleto::PdfNaoImpresso() const { return d->PdfNaoImpresso; }
// Text of the exception that stopped the last printing. It stays empty when the viewer or the
// printer merely answered false.
QString TF_eDocImpressaoBoleto::FalhaImpressao() const { return d->FalhaImpressao; }
double TF_eDocImpressaoBoleto::Empresa() const { return d->Empresa; }
void TF_eDocImpressaoBoleto::setEmpresa(double empresa) { d->Empresa = empresa; }
// 0 shows the slips in the viewer, other values print them. FormCreate sets it to 1.
int TF_eDocImpressaoBoleto::Imprimir() const { return d->Imprimir; }
// A nonzero value keeps GerarBoleto from printing at its end; the slips are still generated,
// stored and mailed.
void TF_eDocImpressaoBoleto::setFaturamento(int faturamento) { d->Faturamento = faturamento; }
// True when the settings check refused a title and its slip was not generated. GerarBoleto clears
// it at its start.
bool TF_eDocImpressaoBoleto::VDivergenciaHomologacao() const { return d->VDivergenciaHomologacao; }
const gb::TgbTitulo& TF_eDocImpressaoBoleto::gbBoleto() const { return d->gbBoleto; }
platform::db::Query& TF_eDocImpressaoBoleto::Q_Duplicata() { return d->Q_Duplicata; }
platform::report::Report& TF_eDocImpressaoBoleto::ppRpDuplicata() { return d->ppRpDuplicata; }

// Puts the form in its starting state and reads the calculation methods that the filling steps
// compare against.
void TF_eDocImpressaoBoleto::FormCreate()
{
    AvisoEmailExibido = false;
    d->Empresa = 0;
    // Zero means the slips belong to ordinary titles; GravaBoletoGerado writes to another table
    // when an item id is set.
    d->ID_SERASA_PEFIN_ITEM = 0;
    d->Imprimir = 1;
    d->Faturamento = 0;
    const QVariant metodo = LeConfiguracao(QStringLiteral("calculo_faturamento"));
    // A missing setting becomes an empty text, which matches none of the METODO_ names tested
    // later.
    Metodo_Faturamento = nulo(metodo) ? QString() : metodo.toString();
    Calculo_Mora = LeConfiguracao(QStringLiteral("calculo_mora")).toString();
    Calculo_Multa = LeConfiguracao(QStringLiteral("calculo_multa")).toString();
    RamoAtividade = RamoAtividadeEmpresa(d->Empresa != 0 ? d->Empresa : EmpresaAtual().toDouble());
}

// Translates the manager's request into the origin and operation codes of GerarBoleto. Origin "A"
// selects titles by invoice, other origins by title. Operation "N" also mails a slip that is
// already stored, while "I" only reuses it.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel)
{
    QString origem = QStringLiteral("A"), op;
    boleto::GerenciadorDocumentos* g = gerenciador();
    // Viewing from the visible NFSe tab is the one case that selects by title instead of by
    // invoice.
    if (g && g->Showing() && g->TabSheetNFSeVisible() && Operacao == TOperacaoBoleto::opVisualizar) {
        origem = QStringLiteral("M");
        op = QStringLiteral("I");
    } else {
        op = Operacao == TOperacaoBoleto::opVisualizar ? QStringLiteral("I") : QStringLiteral("N");
    }
    // Showing the boletos (the manager's "Documentos") opens their PDF in the viewer, which
    // prints it or saves it, instead of sending it to the printer unseen.
    struct RestauraImprimir {
        // Restores the print mode in its destructor, so the change below lasts for this call only,
        // even when GerarBoleto leaves by an exception.
        int& valor;
        int antes;
        ~RestauraImprimir() { valor = antes; }
    } restaura{d->Imprimir, d->Imprimir};
    if (Operacao == TOperacaoBoleto::opVisualizar)
        d->Imprimir = 0;
    // Uses the title's own value (option 0), today as the base date, no justification, and does
    // not force a new slip when one is stored.
    return GerarBoleto(origem, op, 0, QDate::currentDate(), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// Builds "Tit", the title number and the 14 digits of the current date and time, with the
// separators removed. Title 123 at 14:07:09 gives a name that starts with Tit123 and ends with
// 140709.pdf. Two calls for the same title within one second give the same name.
QString TF_eDocImpressaoBoleto::NomeArquivoBoleto(double SequencialTitulo) const
{
    QString digitos;
    for (QChar c : QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
        if (c.isDigit()) digitos += c;
    return QStringLiteral("Tit") + QString::number(qint64(SequencialTitulo)) + digitos + QStringLiteral(".pdf");
}

// Writes the newest stored slip of a title to a private file and returns its path. An empty result
// means either that nothing is stored or that the file could not be written; GerarBoleto generates
// a new slip in both cases.
QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo)
{
    Query q;
    // The newest row comes first, with the id as tie-breaker for rows created in the same second;
    // only that first row is read.
    q.sql().add(QStringLiteral("SELECT boleto_impresso, nome_arquivo FROM korva_fin.titulo_receber_boleto"
                               " WHERE sequencial_titulo_receber = :titulo ORDER BY data_criacao DESC, id_titulo_receber_boleto DESC"));
    q.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
    q.open();
    if (q.isEmpty())
        return {};
    // The stored name comes from the database: only its file-name part, made safe, inside
    // the user's temporary folder.
    QString nome = QFileInfo(q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed()).fileName();
    nome = NomeArquivoValido(nome);
    // An empty name, "." or ".." cannot serve as a file, so a fresh name is generated instead.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = NomeArquivoBoleto(SequencialTitulo);
    // Declared outside the try so that the handler can remove the file.
    QString caminho;
    try {
        caminho = ArquivoPrivado(nome);
        // The bytes go to the partial file's own path, and commit() is reached only after a
        // complete write.
        platform::files::PartialFile arquivo(caminho);
        QFile f(arquivo.path());
        if (!f.open(QIODevice::WriteOnly))
            return {};
        const QByteArray pdf = q.fieldByName(QStringLiteral("BOLETO_IMPRESSO")).value().toByteArray();
        // A short write, as on a full disk, counts as a failure, because a cut PDF must not be
        // printed or mailed.
        if (f.write(pdf) != pdf.size())
            return {};
        // Closing flushes the buffered bytes and releases the file before it is committed.
        f.close();
        arquivo.commit();
        ProtegeArquivoPrivado(caminho);
    } catch (const std::exception&) {
        if (!caminho.isEmpty())
            QFile::remove(caminho);
        // Exceptions end here as an empty path, so callers have a single failure case to test.
        return {};
    }
    return caminho;
}

// Tells whether a slip has been stored for the title, without loading it. It does not show that
// the PDF can be written out; carregarBoleto finds that out.
bool TF_eDocImpressaoBoleto::BoletoExiste(double SequencialTitulo)
{
    Query q;
    q.sql().add(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = :titulo"));
    q.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Lets the database package assign the bank's number to the title in Seq_Titulo, which must be set
// first, and returns that number. The work is committed before the slip is filled, so a later
// failure in filling does not give the number back.
QString TF_eDocImpressaoBoleto::GeraNossoNumero()
{
    platform::db::Database& db = *platform::db::Database::byAlias(QStringLiteral("Data_Base"));
    platform::db::TransactionIfNone tx(db);
    Query q;
    q.sql().add(QStringLiteral("BEGIN korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber); END;"));
    q.paramByName(QStringLiteral("p_sequencial_titulo_receber")).setAsFloat(Seq_Titulo);
    q.execSQL();
    tx.commit();
    // The procedure returns nothing, so the number is read back from the title's row.
    return BuscaValor(QStringLiteral("korva_fin.titulo_receber"), QStringLiteral("numero_titulo_banco"),
                      QStringLiteral("sequencial_titulo_receber"), QString(), Seq_Titulo).toString();
}

// Opens the financial parameters, the sales parameters and the beneficiary's company data. The
// filling steps read these queries, so this must run before PreencheBoleto.
void TF_eDocImpressaoBoleto::abreParametros(double empresa, double empresaLocal)
{
    // Each query is closed before its parameter changes, so that opening it again fetches the rows
    // of the new company.
    d->Q_ParametrosFinanceiro.close();
    d->Q_ParametrosFinanceiro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    d->Q_ParametrosFinanceiro.open();
    d->Q_Parametros.close();
    d->Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    d->Q_Parametros.open();
    // Under the billing method E the beneficiary of companies 1 and 2 is their twin company.
    double cedente = empresaLocal;
    if (Metodo_Faturamento == QLatin1String("METODO_E")) {
        // The else matters: 1 becomes 3 and 2 becomes 4, one step at most, and other companies
        // stay as they are.
        if (cedente == 1) cedente = 3;
        else if (cedente == 2) cedente = 4;
    }
    d->Q_DadosCedente.close();
    d->Q_DadosCedente.paramByName(QStringLiteral("EMPRESA")).setAsFloat(cedente);
    d->Q_DadosCedente.open();
}

// Loads the agency data of the current title's account and of its correspondent account. The title
// query must be on a row.
void TF_eDocImpressaoBoleto::abreAgencia()
{
    d->Q_AgenciaBoleto.close();
    d->Q_AgenciaBoleto.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
        .setValue(d->Q_Impressao_Boleto_Laser.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
    // Passed as a variant so that a missing correspondent account stays null. That half of the
    // union then matches no row and its columns come out null.
    d->Q_AgenciaBoleto.paramByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))
        .setValue(d->Q_Impressao_Boleto_Laser.fieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).value());
    d->Q_AgenciaBoleto.open();
}

// Checks that the current row has a bank and an account, and aborts with a message when one is
// missing. GerarBoleto passes true, so a title with a supplier authorisation code skips both
// checks; the laser batch passes false.
void TF_eDocImpressaoBoleto::verificaPrimeiraLinha(bool isentaAutorizacao)
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    if (isentaAutorizacao && !t.fieldByName(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).asString().trimmed().isEmpty())
        return;
    if (t.fieldByName(QStringLiteral("CODIGO_BANCO")).isNull())
        erroEAborta(QStringLiteral("O título referente a nota ") + t.fieldByName(QStringLiteral("NOTA_SAIDA")).asString()
                    + QStringLiteral(" não esta relacionado a nenhum banco!"));
    // The account is null when neither the title nor its bank names one, because the query joins
    // it with a left join.
    if (t.fieldByName(QStringLiteral("CONTA_CORRENTE_DEFAULT")).isNull())
        erroEAborta(QStringLiteral("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
}

// Adds the configured observation and then the fixed instructions to the slip. BancoCorrespondente
// must already be set in gbBoleto, since it decides whose observation is used. The two observation
// flags set here are read later, so a title's flags must not survive into the next one.
void TF_eDocImpressaoBoleto::AdicionaInstrucoes(int OpcaoValor, bool loteLaser)
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    d->ObservacaoSubstituida.clear();
    d->V_ObservacaoBoleto.clear();
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;
    const QString correspondente = d->gbBoleto.Cedente.ContaBancaria.BancoCorrespondente;
    // The account's observation is used when the account asks for it, else the bank's. The left
    // join keeps the bank row when there is no account. The standard-text flag can only be 1 when
    // the account's own observation is in use.
    Query Q_Observacao_Banco;
    Q_Observacao_Banco.sql().add(QStringLiteral(
        "SELECT CASE WHEN NVL(cc.utiliza_observacao_boleto, 0) = 1 THEN cc.observacao_boleto ELSE b.observacao_boleto END observacao_boleto,"
        "       CASE WHEN NVL(cc.utiliza_observacao_boleto, 0) = 1 THEN NVL(cc.gerar_obs_padrao_variaveis, 0) ELSE 0 END"
        "       gerar_obs_padrao_variaveis"
        "  FROM korva_fin.banco b LEFT JOIN korva_fin.conta_corrente cc ON cc.sequencial_conta_corrente = :SEQUENCIAL_CONTA_CORRENTE"
        " WHERE b.codigo_banco = :BANCO"));
    Q_Observacao_Banco.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(t.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
    // With a correspondent bank the observation is that bank's, not the one of the title's bank.
    Q_Observacao_Banco.paramByName(QStringLiteral("BANCO")).setValue(correspondente.isEmpty() ? t.fieldByName(QStringLiteral("CODIGO_BANCO")).value()
                                                                              : QVariant(correspondente));
    Q_Observacao_Banco.open();
    bool adicionada = false;
    // A bank without an observation adds no line here, and adicionada stays false for the fixed
    // instructions.
    if (!Q_Observacao_Banco.isEmpty() && !Q_Observacao_Banco.field(0).isNull()) {
        d->V_ObservacaoBoleto = Q_Observacao_Banco.field(0).asString();
        // A line of two spaces separates the observation from what stands above it; correspondent
        // bank 320 goes without it.
        if (correspondente != QLatin1String("320"))
            d->gbBoleto.Instrucoes << QStringLiteral("  ");
        // Kept in the slip as well as passed to the replacement below, which takes only the value
        // 1 as yes.
        d->gbBoleto.GeraObsevacaoPadraoVariaveis = int(Q_Observacao_Banco.field(1).asInteger());
        // The values that can replace the variables in the observation, read from the current
        // title.
        boleto::ValoresTitulo v;
        v.SequencialTitulo = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value();
        v.DescontoAbatimento = t.fieldByName(QStringLiteral("DESCONTO_ABATIMENTO")).asFloat();
        v.ValorMulta = t.fieldByName(QStringLiteral("VALOR_MULTA")).asFloat();
        v.Multa = t.fieldByName(QStringLiteral("MULTA")).asFloat();
        v.MoraDiaria = t.fieldByName(QStringLiteral("MORA_DIARIA")).asFloat();
        v.PercentualMoraDiaria = t.fieldByName(QStringLiteral("PERCENTUAL_MORA_DIARIA")).asFloat();
        v.ValorDesconto = t.fieldByName(QStringLiteral("VALOR_DESCONTO")).asFloat();
        v.Desconto = t.fieldByName(QStringLiteral("DESCONTO")).asFloat();
        v.DiasProtesto = t.fieldByName(QStringLiteral("DIAS_PROTESTO")).asFloat();
        v.DataDesconto = t.fieldByName(QStringLiteral("DATA_DESCONTO")).asDateTime().date();
        // The query returns this date as text in day/month/year order. A null column gives an
        // invalid QDate, which is how a title without protest days arrives here.
        v.DataProtesto = QDate::fromString(t.fieldByName(QStringLiteral("DATA_PROTESTO")).asString(), QStringLiteral("dd/MM/yyyy"));
        // The laser batch replaces the variables as for option 0, whatever option was asked for.
        const boleto::Observacao o = boleto::SubstituiVariaveis(d->V_ObservacaoBoleto, v, d->gbBoleto.GeraObsevacaoPadraoVariaveis == 1,
                                                                loteLaser ? 0 : OpcaoValor);
        // Remembers that the text already states the rebate. preencheSacado then leaves
        // DescontoAbatimento at 0, so that the rebate does not appear twice.
        ObservacaoValorAbatimento = o.tinhaAbatimento ? 1 : 0;
        if (o.tinhaDiasProtesto) ObservacaoDiasProtesto = 1;
        // Kept apart from the instruction list because the stored lines and the CobreBemX document
        // need this text by itself.
        d->ObservacaoSubstituida = o.texto;
        d->gbBoleto.Instrucoes << o.texto;
        adicionada = true;
    }
    // Species of the document before the fixed instructions, which may make it an invoice.
    const QString especie = t.fieldByName(QStringLiteral("ESPECIE_BOLETO")).asString().trimmed();
    // Other codes leave the species as it was.
    if (especie == QLatin1String("DM"))
        d->gbBoleto.EspecieDocumento = gb::TEspecieDocumento::edDuplicataMercantil;
    else if (especie == QLatin1String("DMI"))
        d->gbBoleto.EspecieDocumento = gb::TEspecieDocumento::edDuplicataMercantialIndicacao;

    boleto::ContextoInstrucoes c;
    // Gathers what the fixed instructions depend on, so that their rules work from plain values
    // and not from the queries.
    c.metodo = Metodo_Faturamento;
    c.empresaLocal = int(t.fieldByName(QStringLiteral("EMPRESA_LOCAL")).asInteger());
    c.banco = int(Codigo_Banco);
    c.bancoCorrespondente = correspondente;
    c.valor = t.fieldByName(QStringLiteral("VALOR")).asFloat();
    c.multa = t.fieldByName(QStringLiteral("MULTA")).asFloat();
    // The beneficiary query may be closed or have no row; the document number is then passed as
    // empty text.
    c.cgcCedente = d->Q_DadosCedente.active() && !d->Q_DadosCedente.isEmpty() ? d->Q_DadosCedente.fieldByName(QStringLiteral("CGC")).asString()
                                                                         : QString();
    c.codigoClienteRepresentante = t.fieldByName(QStringLiteral("CODIGO_CLIENTE_REPRESENTANTE")).asString();
    c.notaSaida = t.fieldByName(QStringLiteral("NOTA_SAIDA")).asString();
    c.observacaoAdicionada = adicionada;
    c.observacaoDiasProtesto = ObservacaoDiasProtesto == 1;
    c.opcaoValor = OpcaoValor;
    c.loteLaser = loteLaser;
    // The instruction list and the species go in as the slip's own fields, because the call may
    // change them.
    boleto::AdicionaInstrucoesFixas(c, d->gbBoleto.Instrucoes, d->gbBoleto.EspecieDocumento);
}

// Fills gbBoleto for the current title; the order of the steps matters. The first step clears the
// component, so it must come before the others. The beneficiary step sets the correspondent bank
// that AdicionaInstrucoes reads, and the payer step comes last because it needs the rebate flag
// that AdicionaInstrucoes sets. Codigo_Banco, NumeroBoletoTitulo and Banco_Correspondente must
// already belong to this title, and abreParametros must have run.
void TF_eDocImpressaoBoleto::PreencheBoleto(int OpcaoValor, bool loteLaser)
{
    preencheVencimentoEBanco();
    preencheCedente(loteLaser);
    preencheAgencia();
    preencheDocumento(OpcaoValor);
    d->gbBoleto.GeraObsevacaoPadraoVariaveis = 0;
    // The instruction list must be empty here because AdicionaInstrucoes appends to it.
    d->gbBoleto.Instrucoes.clear();
    AdicionaInstrucoes(OpcaoValor, loteLaser);
    preencheSacado();
}

void TF_eDocImpressaoBoleto::preencheVencimentoEBanco()
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    const auto s = textoDoTituloBoleto(t);
    const auto n = numeroDoTituloBoleto(t);
    // Every title starts from the component's defaults: nothing of an earlier title stays.
    d->gbBoleto.Limpa();
    const int banco = int(Codigo_Banco);
    gb::TCedente& ced = d->gbBoleto.Cedente;

    // Bank 1 carries the agreement code at the start of the bank number: 7 characters when the
    // number has 17, else 6. A number 12345670000000001 gives 1234567.
    if (banco == 1)
        ced.CodigoConvenio = NumeroBoletoTitulo.size() == 17 ? NumeroBoletoTitulo.left(7) : NumeroBoletoTitulo.left(6);
    // Without a configured place of payment, bank 341 gets its fixed sentence and the others the
    // payer's city.
    if (!t.fieldByName(QStringLiteral("LOCAL_PAGAMENTO")).isNull())
        d->gbBoleto.LocalPagamento = s("LOCAL_PAGAMENTO");
    else
        d->gbBoleto.LocalPagamento = banco == 341 ? QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ") : s("CIDADE");
    ced.LinhaDigitavelRecibPagador = n("LINHA_DIGITAVEL_RECIB_PAGADOR") == 1;
    d->gbBoleto.DataVencimento = t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime().date();
    d->gbBoleto.DataJuliana = s("VENCIMENTO_JULIANO");
    d->gbBoleto.Parcela = s("PARCELA");
    d->gbBoleto.TipoIdentificadorBoleto = int(n("TIPO_IDENTIFICADOR_BOLETO"));
    d->gbBoleto.CobrancaRegistrada = int(n("COBRANCA_REGISTRADA"));
    // Banks 107 and 741 issue their slips under the code 237; Codigo_Banco keeps the original
    // number for the other rules.
    ced.ContaBancaria.Banco.Codigo = (banco == 107 || banco == 741) ? QStringLiteral("237") : s("CODIGO_BANCO");
}

// Fills the beneficiary and its account. Several banks need other columns or widths, so the common
// values are set first and the exceptions for single banks follow and overwrite them.
void TF_eDocImpressaoBoleto::preencheCedente(bool loteLaser)
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    const auto s = textoDoTituloBoleto(t);
    const auto n = numeroDoTituloBoleto(t);
    const int banco = int(Codigo_Banco);
    gb::TCedente& ced = d->gbBoleto.Cedente;
    gb::TContaBancaria& conta = ced.ContaBancaria;
    // The account's beneficiary name wins; without it the company name opened by abreParametros is
    // used.
    ced.Nome = !s("NOME_CEDENTE").isEmpty() ? s("NOME_CEDENTE")
                                            : (d->Q_DadosCedente.isEmpty() ? QString() : d->Q_DadosCedente.fieldByName(QStringLiteral("CEDENTE")).asString());
    if (banco == 604 && !loteLaser)
        ced.Nome = s("NOME_BENEFICIARIO");
    if (n("IMPRIME_ENDERECO_CEDENTE") == 1)
        ced.EnderecoCedente = s("ENDERECO_CEDENTE");
    ced.IdentificacaoEmpresa = s("IDENTIFICACAO_EMPRESA_COBRANCA");
    ced.CodigoEmpresaBanco = s("CODIGO_EMPRESA_BANCO");
    // Keeps the digits and pads them with zeros on the left: "12-345" at width 9 gives 000012345.
    // Text without digits gives an empty result, not a row of zeros, and longer numbers are not
    // cut.
    const auto zeros = [](const QString& v, int tamanho) {
        return SomenteNumeros(v).isEmpty() ? QString() : SomenteNumeros(v).rightJustified(tamanho, QLatin1Char('0'));
    };
    // The laser batch uses one rule for the banks, before the special cases are looked at. It also
    // replaces the agreement code that preencheVencimentoEBanco took from the number for bank 1.
    if (loteLaser) {
        ced.CodigoCedente = zeros(s("CODIGO_CEDENTE"), 9);
        ced.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        ced.CodigoConvenio = s("CODIGO_EMPRESA_BANCO");
    } else if (banco == 707) {
        ced.CodigoCedente = zeros(s("CODIGO_CEDENTE_DAYCOVAL"), 9);
        ced.DigitoCodigoCedente = s("DIGITO_CEDENTE_DAYCOVAL");
        ced.CodigoConvenio = s("OPERACAO_DAYCOVAL");
    } else if (banco == 224) {
        // Bank 224 shares the operation column with bank 707 but keeps the ordinary beneficiary
        // code and digit.
        ced.CodigoCedente = zeros(s("CODIGO_CEDENTE"), 9);
        ced.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        // Bank 33 pads to 7 digits when the stored code has fewer than 8 characters: 12345 gives
        // 0012345. Longer codes fall through to the 9-digit rule.
        ced.CodigoConvenio = s("OPERACAO_DAYCOVAL");
    } else if (banco == 33 && s("CODIGO_CEDENTE").size() < 8) {
        ced.CodigoCedente = zeros(s("CODIGO_CEDENTE"), 7);
        ced.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        ced.CodigoConvenio = s("CODIGO_EMPRESA_BANCO");
    } else {
        ced.CodigoCedente = zeros(s("CODIGO_CEDENTE"), 9);
        ced.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        // Bank 1 is left alone because its agreement code was already taken from the bank number.
        if (banco != 1)
            ced.CodigoConvenio = s("CODIGO_EMPRESA_BANCO");
    }
    // Marks the 7-character codes of bank 104; the raw column is measured, since the padded code
    // above has 9 digits.
    ced.Cedente7posicoes = !loteLaser && banco == 104 && s("CODIGO_CEDENTE").size() == 7;

    conta.NumeroConta = s("CONTA_CORRENTE_DEFAULT");
    conta.DigitoConta = s("DIGITO_CONTA_CORRENTE_DEFAULT");
    conta.TipoConta = s("TIPO_CONTA");
    // An empty text stands for no correspondent bank, and the later tests compare this text. Going
    // through an integer keeps decimals out of the number.
    conta.BancoCorrespondente = nulo(d->Banco_Correspondente) ? QString() : QString::number(d->Banco_Correspondente.toLongLong());
    conta.UsoBanco = s("USO_BANCO_COBRANCA");
    conta.ImprimirDigitoBoleto = n("IMPRIME_DIGITO_VERIFICADOR") == 1;
    conta.CIP = s("CIP");
    conta.NossoNumeroRegraPadrao = n("NOSSO_NUMERO_REGRA_PADRAO") == 1;
    // An empty value counts as "B", the same default the title query uses.
    conta.BoletoResponsabilidade = s("BOLETO_RESPONSABILIDADE").isEmpty() ? QStringLiteral("B") : s("BOLETO_RESPONSABILIDADE");
    d->gbBoleto.AceiteDocumento = s("ACEITE_COBRANCA") == QLatin1String("S") ? gb::TAceiteDocumento::adSim : gb::TAceiteDocumento::adNao;
    // Comes after the general rules on purpose: for these two banks the payment agreement replaces
    // the code set above, in the laser batch too.
    if (banco == 246 || banco == 643)
        ced.CodigoConvenio = s("CODIGO_CONVENIO_PAGAMENTO");
    if (banco == 453) {
        // The contract data is cut from fixed places of one text, counted from 0: type at 4-5,
        // number at 6-12, digit at 13. 00001212345678 gives type 12, number 1234567 and digit 8. A
        // shorter text gives empty parts.
        const QString id = s("IDENTIFICACAO_EMPRESA_COBRANCA");
        conta.TipoContrato = id.mid(4, 2);
        conta.NumeroContrato = id.mid(6, 7);
        conta.DigitoContrato = id.mid(13, 1);
    }
    // Correspondent bank 320 also needs the full identity and address of the beneficiary's
    // company.
    if (conta.BancoCorrespondente == QLatin1String("320") && !d->Q_DadosCedente.isEmpty()) {
        const auto c = textoDoTituloBoleto(d->Q_DadosCedente);
        ced.RazaoSocial = c("CEDENTE");
        ced.NumeroCPFCGC = FormataQuinzeDigitos(c("CGC"));
        ced.Endereco.Rua = c("ENDERECO");
        ced.Endereco.CEP = c("CEP").left(8);
        ced.Endereco.Bairro = c("BAIRRO");
        ced.Endereco.Cidade = c("CIDADE");
        ced.Endereco.Estado = c("UF").left(2);
    }
    // Unregistered collection at bank 399 takes the address from the title query. The test uses
    // the bank code that preencheVencimentoEBanco put into the slip.
    if (conta.Banco.Numero() == QLatin1String("399") && n("COBRANCA_REGISTRADA") == 0) {
        ced.Endereco.Rua = s("ENDERECO_CEDENTE");
        ced.Endereco.Complemento = s("COMPLEMENTO_CEDENTE");
    }
}

// Copies the agency and account data of both accounts into the slip. Missing correspondent data
// arrives as empty text.
void TF_eDocImpressaoBoleto::preencheAgencia()
{
    gb::TContaBancaria& conta = d->gbBoleto.Cedente.ContaBancaria;
    abreAgencia();
    const auto a = textoDoTituloBoleto(d->Q_AgenciaBoleto);
    conta.CodigoAgencia = a("CODIGO_AGENCIA_DEFAULT");
    conta.DigitoAgencia = a("DIGITO_AGENCIA_DEFAULT");
    conta.CodigoAgenciaCorrespondente = a("CODIGO_AGENCIA_CORRESPONDENTE");
    conta.DigitoAgenciaCorrespondente = a("DIGITO_AGENCIA_CORRESPONDENTE");
    conta.NumeroContaCorrespondente = a("NUMERO_CONTA_CORRESPONDENTE");
    conta.DigitoContaCorrespondente = a("DIGITO_CONTA_CORRESPONDENTE");
    conta.PostoAgencia = a("POSTO_AGENCIA");
    // Kept outside the slip as well, because the settings check receives it from GerarBoleto.
    d->V_PostoAgencia = a("POSTO_AGENCIA");
    // The six values are joined in a fixed order for the settings check. Empty ones keep their
    // place: agency 1234, digit 5 and nothing else gives 1234|5||||.
    d->V_DadosAgenciaBoleto = QStringList{conta.CodigoAgencia, conta.DigitoAgencia, conta.CodigoAgenciaCorrespondente,
                                       conta.DigitoAgenciaCorrespondente, conta.NumeroContaCorrespondente, conta.DigitoContaCorrespondente}
                               .join(QLatin1Char('|'));
    // The values are copied, so the query can be closed until the next title.
    d->Q_AgenciaBoleto.close();
}

// Fills the document's numbers, dates, wallet and amounts. Bank and billing method decide which
// wallet text and which discount fields are used.
void TF_eDocImpressaoBoleto::preencheDocumento(int OpcaoValor)
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    const auto s = textoDoTituloBoleto(t);
    const auto n = numeroDoTituloBoleto(t);
    const int banco = int(Codigo_Banco);
    d->gbBoleto.DataDocumento = t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date();
    // The title number is passed through the file-name filter, so characters that a file name
    // cannot hold do not reach the slip.
    d->gbBoleto.NumeroDocumento = NomeArquivoValido(s("NUMERO_TITULO"));
    d->gbBoleto.DataProcessamento = QDateTime::currentDateTime();
    d->gbBoleto.NossoNumero = NumeroBoletoTitulo;

    const bool registrada = n("COBRANCA_REGISTRADA") == 1;
    const bool tipoZero = n("TIPO_COBRANCA_CARTEIRA") == 0;
    // With a print wallet on file, bank 741 still gets 19, and bank 399 with wallet kind 0 gets
    // CSB when registered and CNR when not. The remaining cases print the stored text.
    if (!t.fieldByName(QStringLiteral("CARTEIRA_IMPRESSAO")).isNull()) {
        if (banco == 741) d->gbBoleto.Carteira = QStringLiteral("19");
        else if (banco == 399 && registrada && tipoZero) d->gbBoleto.Carteira = QStringLiteral("CSB");
        else if (banco == 399 && !registrada && tipoZero) d->gbBoleto.Carteira = QStringLiteral("CNR");
        else d->gbBoleto.Carteira = s("CARTEIRA_IMPRESSAO");
    } else {
        // Without a print wallet, some banks get fixed texts. Bank 399 chooses by registration
        // alone here, without looking at the wallet kind; the last case prints the plain wallet
        // code.
        if (banco == 453) d->gbBoleto.Carteira = QStringLiteral("CS-46");
        else if (banco == 422 && Metodo_Faturamento == QLatin1String("METODO_H")) d->gbBoleto.Carteira = QStringLiteral("02");
        else if (banco == 399) d->gbBoleto.Carteira = registrada ? QStringLiteral("CSB") : QStringLiteral("CNR");
        else if (banco == 741) d->gbBoleto.Carteira = QStringLiteral("19");
        else d->gbBoleto.Carteira = s("CARTEIRA");
    }
    d->gbBoleto.ValorDocumento = n("VALOR");
    // Under these three billing methods the title's discount is shown as a rebate and not as a
    // discount with a date.
    const bool metodoCHE = Metodo_Faturamento == QLatin1String("METODO_C") || Metodo_Faturamento == QLatin1String("METODO_H")
        || Metodo_Faturamento == QLatin1String("METODO_E");
    // Option 2 has already brought the value up to the base date, so discount, rebate and daily
    // interest keep the values Limpa() gave them.
    if (OpcaoValor != 2) {
        const QDate dataDesconto = t.fieldByName(QStringLiteral("DATA_DESCONTO")).asDateTime().date();
        if (!metodoCHE) {
            d->gbBoleto.DataDesconto = dataDesconto;
            d->gbBoleto.ValorDesconto = n("VALOR_DESCONTO");
        } else {
            d->gbBoleto.ValorAbatimento = n("VALOR_DESCONTO");
            // Of the three methods, only this one also gives the rebate a date.
            if (Metodo_Faturamento == QLatin1String("METODO_E"))
                d->gbBoleto.DataAbatimento = dataDesconto;
        }
        // Under METODO_C the stored interest is a percentage of the value: 500 at 0.2 gives 1.00 a
        // day. Otherwise it is already an amount.
        d->gbBoleto.ValorMoraJuros = Calculo_Mora == QLatin1String("METODO_C") ? n("VALOR") * n("MORA_DIARIA") / 100.0 : n("MORA_DIARIA");
    }
}

// The guarantor's CNPJ or CPF as the layout takes it: its digits read as a number, at least 14
// digits zero-filled; 15 zeros when the text holds no digit.
QString FormataCpfCnpjAvalista(const QString& documento)
{
    const QString digitos = SomenteNumeros(documento);
    // An 11-digit CPF gets three zeros in front, so 12345678901 becomes 00012345678901. A 14-digit
    // number keeps its length, because leading zeros lost in the conversion are put back by the
    // padding.
    return digitos.isEmpty() ? QStringLiteral("000000000000000")
                             : QString::number(digitos.toLongLong()).rightJustified(14, QLatin1Char('0'));
}

// Fills the payer, the rebate, the guarantor and the delivery receipt option. It runs after
// AdicionaInstrucoes because it depends on the rebate flag set there.
void TF_eDocImpressaoBoleto::preencheSacado()
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    const auto s = textoDoTituloBoleto(t);
    const auto n = numeroDoTituloBoleto(t);
    d->gbBoleto.Sacado.Nome = s("NOME_CLIENTE");
    // Anything but "F" counts as a company, whose number goes through the 15-digit formatter; a
    // person's CPF is passed as the query gives it.
    if (s("TIPO_INSCRICAO") != QLatin1String("F")) {
        d->gbBoleto.Sacado.TipoInscricao = gb::TTipoInscricao::tiPessoaJuridica;
        d->gbBoleto.Sacado.NumeroCPFCGC = FormataQuinzeDigitos(s("CNPJ_CLIENTE"));
    } else {
        d->gbBoleto.Sacado.TipoInscricao = gb::TTipoInscricao::tiPessoaFisica;
        d->gbBoleto.Sacado.NumeroCPFCGC = s("CNPJ_CLIENTE");
    }
    d->gbBoleto.Sacado.Endereco.Rua = s("ENDERECO");
    // The title query has already removed dots and hyphens, so 12345-678 arrives as 12345678 and
    // fits the 8 places.
    d->gbBoleto.Sacado.Endereco.CEP = s("CEP").left(8);
    d->gbBoleto.Sacado.Endereco.Bairro = s("BAIRRO");
    d->gbBoleto.Sacado.Endereco.Cidade = s("CIDADE");
    d->gbBoleto.Sacado.Endereco.Estado = s("UF").left(2);

    const bool descontaAbatimento = !d->Q_Parametros.isEmpty()
        && d->Q_Parametros.fieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")).asInteger() == 1;
    // The rebate is printed in its own field only when the company's parameters ask for it and the
    // observation does not already mention it.
    d->gbBoleto.DescontoAbatimento = (!descontaAbatimento || ObservacaoValorAbatimento == 1) ? 0 : n("DESCONTO_ABATIMENTO");

    // A correspondent bank brings in the guarantor even when the account does not ask for one.
    if (!nulo(d->Banco_Correspondente) || n("IMPRIME_SACADOR_AVALISTA") == 1) {
        d->gbBoleto.SacadoAvalista.Nome = s("SACADOR_AVALISTA");
        d->gbBoleto.SacadoAvalista.NumeroCPFCGC = FormataCpfCnpjAvalista(s("SACADOR_AVALISTA_CNPJ"));
    }
    // Without a parameters row the option keeps the value it had after Limpa().
    if (d->Q_ParametrosFinanceiro.active() && !d->Q_ParametrosFinanceiro.isEmpty())
        d->gbBoleto.ImprimeComprovanteEntrega = d->Q_ParametrosFinanceiro.fieldByName(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")).asInteger() == 1
            ? gb::TSimNao::aSim : gb::TSimNao::aNao;
}

// Chooses the title query by what the manager is showing. The avulso text needs a visible manager
// on its NFe tab, or on the NFSe tab when nfse is true; otherwise, and without a manager, the
// laser text is used.
QString TF_eDocImpressaoBoleto::sqlDoGerenciador(bool nfse) const
{
    boleto::GerenciadorDocumentos* g = gerenciador();
    const bool avulso = g && g->Showing() && (g->TabSheetNFeVisible() || (nfse && g->TabSheetNFSeVisible()));
    return avulso ? d->sql_boleto_avulso : d->sql_boleto_laser;
}

// Stores the finished PDF with its instruction lines. With ID_SERASA_PEFIN_ITEM set it updates
// that item; otherwise it inserts a new row for the title, so earlier slips stay and
// carregarBoleto picks the newest. Failures are reported by exceptions, and the return value is
// true whenever the end is reached.
bool TF_eDocImpressaoBoleto::GravaBoletoGerado(const QString& Caminho, const QString& Origem, const QString& Mensagem,
                                               const QString& LocalPagamento, const QStringList& Linhas, const QString& LinhaDigitavel,
                                               const QString& Justificativa, double Valor, double SequencialTitulo)
{
    QFile f(Caminho);
    // An unreadable file stops the saving here, before a row without its PDF could be written.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o boleto gerado %1.").arg(Caminho).toStdString());
    const QByteArray pdf = f.readAll();
    const QString nome = QFileInfo(Caminho).fileName();
    Query q;
    if (d->ID_SERASA_PEFIN_ITEM != 0) {
        q.sql().add(QStringLiteral(
            "UPDATE korva_fin.serasa_pefin_item SET boleto_impresso = :pdf, nome_arquivo = :nome, linha_digitavel = :linha,"
            " linha_instrucao_1 = :l1, linha_instrucao_2 = :l2, linha_instrucao_3 = :l3, linha_instrucao_4 = :l4,"
            " linha_instrucao_5 = :l5, linha_instrucao_6 = :l6, linha_instrucao_7 = :l7, linha_instrucao_8 = :l8,"
            " local_pagamento = :local WHERE id_serasa_pefin_item = :id"));
        q.paramByName(QStringLiteral("id")).setAsFloat(d->ID_SERASA_PEFIN_ITEM);
    } else {
        q.sql().add(QStringLiteral(
            "INSERT INTO korva_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,"
            " boleto_impresso, usuario_criacao, data_criacao, origem, valor_boleto, linha_instrucao_1, linha_instrucao_2,"
            " linha_instrucao_3, linha_instrucao_4, linha_instrucao_5, linha_instrucao_6, linha_instrucao_7, linha_instrucao_8,"
            " mensagem_completa, justificativa)"
            " VALUES (korva_fin.sq_titulo_receber_boleto.NEXTVAL, :titulo, :nome, :pdf, USER, SYSDATE, :origem, :valor,"
            " :l1, :l2, :l3, :l4, :l5, :l6, :l7, :l8, :mensagem, :justificativa)"));
        q.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
        q.paramByName(QStringLiteral("origem")).setAsString(Origem);
        q.paramByName(QStringLiteral("valor")).setAsFloat(Valor);
        // Cut to 4000 characters, so a long instruction text is shortened in this column.
        q.paramByName(QStringLiteral("mensagem")).setAsString(Mensagem.left(4000));
        q.paramByName(QStringLiteral("justificativa")).setAsString(Justificativa);
    }
    q.paramByName(QStringLiteral("pdf")).setAsBlob(pdf);
    q.paramByName(QStringLiteral("nome")).setAsString(nome);
    // These two parameters exist only in the UPDATE text, so they must not be looked up on the
    // INSERT path.
    if (d->ID_SERASA_PEFIN_ITEM != 0) {
        q.paramByName(QStringLiteral("linha")).setAsString(LinhaDigitavel);
        q.paramByName(QStringLiteral("local")).setAsString(LocalPagamento);
    }
    // The eight placeholders are all bound; with 3 lines, l4 to l8 receive empty text.
    for (int i = 0; i < 8; ++i)
        q.paramByName(QStringLiteral("l%1").arg(i + 1)).setAsString(i < Linhas.size() ? Linhas[i] : QString());
    q.execSQL();
    // The digitable line of an ordinary slip is kept on the title itself, since the INSERT has no
    // column for it. The item path has already saved it in its own row.
    if (d->ID_SERASA_PEFIN_ITEM == 0) {
        Query u;
        u.sql().add(QStringLiteral("UPDATE korva_fin.titulo_receber SET linha_digitavel_boleto = :linha"
                                   " WHERE sequencial_titulo_receber = :titulo"));
        u.paramByName(QStringLiteral("linha")).setAsString(LinhaDigitavel);
        u.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
        u.execSQL();
    }
    return true;
}

// Runs over the selected titles, reusing or generating a slip for each, and prints the collected
// files at the end. Origem "A" selects by invoice and other values by title; the chosen numbers
// must already be in korva.clausula_in, under key 9 for invoices and key 10 for titles. regerar
// forces a new slip, Enviar allows mailing, and SomenteLinhaDigitavel lets titles of unapproved
// invoices through. Refusals leave by Abort after a message.
bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                                         const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel)
{
    bool Result = true;
    QStringList impressao;
    Query& t = d->Q_Impressao_Boleto_Laser;
    t.close();
    t.sql().clear();
    d->VDivergenciaHomologacao = false;

    t.sql().setText(sqlDoGerenciador(true));
    // Both filters are switched off first, so that just the one matching the origin is active
    // afterwards.
    AlternaTrechoSQL(t, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    if (Origem != QLatin1String("A")) {
        AlternaTrechoSQL(t, {QStringLiteral("CRITERIO-00")}, true);
        t.sql().add(QStringLiteral(" ORDER BY t.sequencial_titulo_receber "));
    } else {
        AlternaTrechoSQL(t, {QStringLiteral("CRITERIO-01")}, true);
        t.sql().add(QStringLiteral(" ORDER BY t.nota_saida, t.sequencial_titulo_receber "));
    }
    // The base date is taken at midnight, so the time of day does not enter the calculation.
    t.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime(DataBase, QTime(0, 0)));
    t.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(OpcaoValor);
    t.open();
    t.first();
    if (t.isEmpty())
        erroEAborta(QStringLiteral("Não há boletos a serem impressos!"));
    // Runs on the first row, before any bank number is taken.
    verificaPrimeiraLinha(true);
    abreParametros(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), t.fieldByName(QStringLiteral("EMPRESA_LOCAL")).asFloat());

    bool imprimeFinal = true;
    for (; !t.eof(); t.next()) {
        // A title without an invoice counts as approved, because the query turns the null into
        // 'A'. The abort ends the whole run; slips of earlier titles are already stored by then.
        if (t.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString() != QLatin1String("A") && !SomenteLinhaDigitavel)
            erroEAborta(QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
        const double titulo = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat();
        bool coleta = true, envia = Enviar;
        // The species says that billing does not hand out a slip. It is still loaded or generated
        // and stored, but neither mailed nor added to the files to print.
        if (Origem == QLatin1String("A") && Enviar && t.fieldByName(QStringLiteral("NAO_EMITE_BOLETO_FATURAMENTO")).asInteger() == 1) {
            envia = false;
            coleta = false;
        } else if (FEnviaBoletoApenasSeNaoExistir == 1) {
            // Asked before anything is generated, since the new slip would itself make the answer
            // true.
            coleta = imprimeFinal = !BoletoExiste(titulo);
        } else {
            coleta = imprimeFinal = true;
        }
        // Cleared for each title, so that the settings check does not see agency data or an
        // observation of the title before.
        d->V_DadosAgenciaBoleto.clear();
        d->V_PostoAgencia.clear();
        d->V_ObservacaoBoleto.clear();
        bool gerarNovo = regerar;
        // A title with a supplier authorisation keeps its stored slip even when a new one was
        // asked for. One is generated only if none can be loaded.
        if (!t.fieldByName(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).asString().trimmed().isEmpty())
            gerarNovo = false;

        QString caminho;
        bool achou = false;
        if (!gerarNovo) {
            caminho = carregarBoleto(titulo);
            // Only operation "N" mails a slip that was loaded. When that notice fails, the call
            // returns false and this title clears the final printing.
            if (Operacao != QLatin1String("N")) {
                achou = !caminho.isEmpty();
            } else if (!caminho.isEmpty()) {
                achou = true;
                if (!GerarNotificacaoEnvioBoleto(titulo, envia)) {
                    imprimeFinal = false;
                    Result = false;
                }
            }
        }
        if (gerarNovo || !achou) {
            // From here the members describe this title. GeraNossoNumero, PreencheBoleto and the
            // CobreBemX path read them instead of taking arguments.
            Seq_Titulo = titulo;
            Codigo_Banco = t.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat();
            d->Banco_Correspondente = t.fieldByName(QStringLiteral("BANCO_CORRESPONDENTE")).value();
            d->conta_correspondente = t.fieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).value();
            // With a correspondent bank, the number range to check belongs to that bank and its
            // account, not to the title's own bank.
            if (!nulo(d->Banco_Correspondente)) {
                d->banco_NN = d->Banco_Correspondente.toDouble();
                d->sequencial_conta = d->conta_correspondente.toDouble();
            } else {
                d->banco_NN = Codigo_Banco;
                d->sequencial_conta = t.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asFloat();
            }
            NumeroBoletoTitulo = GeraNossoNumero();
            // The range check warns the user; its answer does not stop the run (the number
            // has been taken already).
            VerificaFaixaNossoNumero(d->banco_NN, d->sequencial_conta);
            // CobreBemX prints by itself, so no PDF is stored here. The Abort then ends the run
            // without a further message.
            if (t.fieldByName(QStringLiteral("UTILIZA_COBREBEMX")).asInteger() == 1) {
                // Bank 104 numbers go to this component without their first character: 24001
                // becomes 4001.
                if (Codigo_Banco == 104)
                    NumeroBoletoTitulo.remove(0, 1);
                ImprimeBoletoCobreBemX();
                throw platform::db::Abort();
            }
            try {
                PreencheBoleto(OpcaoValor, false);
                // Read only after PreencheBoleto, because the line depends on the bank, value, due
                // date and number set there.
                const QString linha = d->gbBoleto.LinhaDigitavel();
                // The stored copy of the place of payment is limited to 70 characters; the printed
                // slip keeps the full text.
                const QString local = d->gbBoleto.LocalPagamento.left(70);
                const QStringList linhas = boleto::LinhasGravadas(d->ObservacaoSubstituida, d->gbBoleto.Instrucoes);

                d->VDivergenciaHomologacao = false;
                // Hands the check the open queries and the raw observation and agency data that
                // PreencheBoleto has just collected, so the check has to come after the filling.
                FonteHomologacao fonte{&t, &d->Q_ParametrosFinanceiro, &d->Q_Parametros, d->V_ObservacaoBoleto, d->V_PostoAgencia, d->V_DadosAgenciaBoleto};
                VerificaHomologacaoBoleto(fonte);
                if (ExisteDivergenciaHomologacao()) {
                    F_Rel_DivergenciaHomologacao = new TF_Rel_DivergenciaHomologacao(this);
                    // Deletes the report and resets its global pointer when the block ends, also
                    // when printing the report throws.
                    struct Libera {
                        ~Libera() { delete F_Rel_DivergenciaHomologacao; F_Rel_DivergenciaHomologacao = nullptr; }
                    } libera;
                    platform::ui::dialogs().error(
                        QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"));
                    F_Rel_DivergenciaHomologacao->Pr_ImprimeDivergenciaHomologacao();
                    // Keeps the refused title out of the files to print. Its bank number has
                    // already been taken.
                    d->VDivergenciaHomologacao = true;
                } else {
                    // The file is written under a private path, stored in the database, and then
                    // used again for the mail and the printing, so it must not be removed in
                    // between.
                    caminho = ArquivoPrivado(NomeArquivoBoleto(titulo));
                    d->gbBoleto.GravaPdf(caminho);
                    ProtegeArquivoPrivado(caminho);
                    GravaBoletoGerado(caminho, Origem, d->gbBoleto.Instrucoes.join(QLatin1Char('\n')), local, linhas, linha, Justificativa,
                                      d->gbBoleto.ValorDocumento, titulo);
                    Result = true;
                    // For an origin other than "A" the answer of the notice is ignored, and the
                    // new file is passed along to be attached. For "A" a failed notice makes the
                    // call return false and skips the final printing for this title.
                    if (Origem != QLatin1String("A")) {
                        GerarNotificacaoEnvioBoleto(titulo, caminho, envia);
                    } else if (!GerarNotificacaoEnvioBoleto(titulo, envia)) {
                        imprimeFinal = false;
                        Result = false;
                    }
                }
            } catch (...) {
                Result = false;
                throw;
            }
        }
        // Titles skipped above or refused by the settings check add no file; the others print in
        // the order of the query.
        if (coleta && !caminho.isEmpty() && !d->VDivergenciaHomologacao)
            impressao << caminho;
    }
    // During billing (Faturamento nonzero) the files are not printed here.
    if (imprimeFinal && d->Faturamento == 0)
        Result = ImprimeBoletosGerados(impressao);
    return Result;
}

// Merges the files into one PDF and shows or prints it. The slips are stored before this runs, so
// failures are kept in PdfNaoImpresso and FalhaImpressao and returned as false, not thrown.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos)
{
    d->PdfNaoImpresso.clear();
    d->FalhaImpressao.clear();
    // Nothing collected (every title refused or skipped): there is nothing to print.
    if (Boletos.isEmpty())
        return true;
    // Declared outside the try so that the handlers can report the merged file. It is still empty
    // when the merge itself failed.
    QString caminho;
    try {
        Query q;
        // Reads the current database user's preference; "V" means view. A user without an employee
        // row gets printing, unless Imprimir is 0.
        q.sql().add(QStringLiteral("SELECT modo_emissao_documento_edoc FROM korva_rh.funcionario WHERE TRIM(username) = TRIM(USER)"));
        q.open();
        const QString modo = q.isEmpty() ? QString() : q.field(0).asString();
        caminho = MesclaPDF(Boletos, QStringLiteral("Merge.pdf"));
        if (modo == QLatin1String("V") || d->Imprimir == 0) {
            // If the viewer does not open, the path is kept so that the caller can still offer the
            // file.
            if (!acoesArquivo().abre(caminho)) {
                d->PdfNaoImpresso = caminho;
                return false;
            }
        } else if (!acoesArquivo().imprime(caminho)) {
            // The printer refused the job (the user was told why): not printed; the PDF is
            // shown in the viewer, which prints it elsewhere or saves it.
            d->PdfNaoImpresso = caminho;
            acoesArquivo().abre(caminho);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        d->PdfNaoImpresso = caminho;
        d->FalhaImpressao = QString::fromUtf8(e.what());
        return false;
    } catch (...) {
        d->PdfNaoImpresso = caminho;
        d->FalhaImpressao = QStringLiteral("A impressão dos boletos foi interrompida.");
        return false;
    }
}

// Shows or prints a slip that is already stored, without generating one. False means that it could
// not be loaded or that an exception came up; the answer of the viewer or printer is not passed
// on.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    try {
        const QString caminho = carregarBoleto(SequencialTitulo);
        if (caminho.isEmpty())
            return false;
        if (Visualizar)
            acoesArquivo().abre(caminho);
        else
            acoesArquivo().imprime(caminho);
        return true;
    } catch (...) {
        return false;
    }
}

// The laser batch: selects titles by invoice and prints one slip after another. It takes bank
// numbers like GerarBoleto, but does not look for stored slips, does not save the PDF in the
// database and sends no mail.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick()
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    t.close();
    t.sql().clear();
    boleto::GerenciadorDocumentos* g = gerenciador();
    t.sql().setText(g && g->TabSheetNFeVisible() ? d->sql_boleto_avulso : d->sql_boleto_laser);
    AlternaTrechoSQL(t, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    // Selects by the invoice numbers waiting in korva.clausula_in under key 9, as origin "A" does.
    AlternaTrechoSQL(t, {QStringLiteral("CRITERIO-01")}, true);
    t.sql().add(QStringLiteral(" ORDER BY t.nota_saida "));
    t.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(DataHoraServidor());
    t.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
    t.open();
    t.first();
    if (t.isEmpty())
        erroEAborta(QStringLiteral("Não há boletos a serem impressos!"));
    // Passes false, so a supplier authorisation does not excuse a missing bank or account here.
    verificaPrimeiraLinha(false);
    abreParametros(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), t.fieldByName(QStringLiteral("EMPRESA_LOCAL")).asFloat());

    for (; !t.eof(); t.next()) {
        Seq_Titulo = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat();
        Codigo_Banco = t.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat();
        d->Banco_Correspondente = t.fieldByName(QStringLiteral("BANCO_CORRESPONDENTE")).value();
        d->conta_correspondente = t.fieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).value();
        // The correspondent bank and its account are used when there is one, else the title's own,
        // as in GerarBoleto.
        d->banco_NN = nulo(d->Banco_Correspondente) ? Codigo_Banco : d->Banco_Correspondente.toDouble();
        d->sequencial_conta = nulo(d->Banco_Correspondente) ? t.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asFloat()
                                                      : d->conta_correspondente.toDouble();
        NumeroBoletoTitulo = GeraNossoNumero();
        VerificaFaixaNossoNumero(d->banco_NN, d->sequencial_conta);   // warns only
        if (t.fieldByName(QStringLiteral("UTILIZA_COBREBEMX")).asInteger() == 1) {
            ImprimeBoletoCobreBemX();
            throw platform::db::Abort();
        }
        // Opened again for each row because titles of one batch may belong to different companies.
        d->Q_ParametrosFinanceiro.close();
        d->Q_ParametrosFinanceiro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
        d->Q_ParametrosFinanceiro.open();
        // Option 0 prints the title's own value, and true selects the laser rules for the
        // beneficiary code and the instructions.
        PreencheBoleto(0, true);
        // Each boleto is printed (or shown) as soon as it is filled: a failure on a later
        // title leaves the earlier ones printed, their own numbers already taken.
        platform::report::Document doc = d->gbBoleto.Documento();
        doc.title = QStringLiteral("Boleto");
        // The name has no time in it, so printing the same title again uses the same file name.
        const QString caminho =
            ArquivoPrivado(QStringLiteral("BoletoLaser%1.pdf").arg(qint64(Seq_Titulo)));
        {
            // The inner block ends the partial file's life before the finished file is protected
            // and opened.
            platform::files::PartialFile arquivo(caminho);
            platform::report::writePdf(doc, arquivo.path());
            arquivo.commit();
        }
        ProtegeArquivoPrivado(caminho);
        if (d->Imprimir != 0)
            acoesArquivo().imprime(caminho);
        else
            acoesArquivo().abre(caminho);
    }
}

// Mails the slip to the customer's financial addresses. True also covers the cases with nothing to
// send: mailing not wanted, or not used by the company. False comes from a failed sending or from
// the first missing address reported to the manager.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar)
{
    if (!Enviar)
        return true;
    {
        // Asked separately, so that a company with mailing turned off leaves quietly and does not
        // get the warning about missing parameters below.
        Query envia;
        envia.sql().add(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber t JOIN korva_fin.parametros p"
                                       " ON p.codigo_empresa = t.codigo_empresa WHERE t.sequencial_titulo_receber = :titulo"
                                       " AND p.enviar_email_boleto = 1"));
        envia.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
        envia.open();
        if (envia.field(0).asInteger() == 0)
            return true;   // the company does not mail its boletos
    }
    Query qryDadosEmail;
    qryDadosEmail.sql().add(QStringLiteral(
        "SELECT p.enviar_email_boleto, p.id_auto_texto, atxt.assunto, atxt.mensagem, pn.remetente_default, cl.id_entidade,"
        "       cl.razao_social, cl.cgc cliente_cnpj, atxt.id_processo_notificacao, tr.codigo_empresa, tr.sequencial_titulo_receber,"
        "       e.cgc empresa_cnpj, e.razao_social empresa_razao_social, e.endereco empresa_endereco, e.cep empresa_cep,"
        "       e.uf empresa_uf, e.cidade empresa_cidade, ns.nota_saida, tr.data_vencimento"
        "  FROM korva_fin.titulo_receber tr"
        "  JOIN korva_fin.cliente cl ON cl.codigo_cliente = tr.codigo_cliente"
        "  JOIN korva_fin.parametros p ON p.codigo_empresa = tr.codigo_empresa AND p.enviar_email_boleto = 1"
        "  LEFT JOIN korva.auto_texto atxt ON atxt.id_auto_texto = p.id_auto_texto"
        "  LEFT JOIN korva.processo_notificacao pn ON pn.id_processo_notificacao = atxt.id_processo_notificacao"
        "  LEFT JOIN korva_fin.relacionamento_titulo_receber r ON r.sequencial_titulo_receber = tr.sequencial_titulo_receber"
        "  LEFT JOIN korva_mat.nota_saida ns ON ns.sequencial_nota_saida = r.sequencial_nota_saida"
        "  JOIN korva_fis.empresa e ON e.codigo_empresa = tr.codigo_empresa"
        " WHERE tr.sequencial_titulo_receber = :SEQUENCIAL_TITULO_RECEBER"));
    qryDadosEmail.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(SequencialTitulo);
    qryDadosEmail.open();
    boleto::GerenciadorDocumentos* g = gerenciador();
    // The manager's log receives the message when there is a manager, else a dialog shows it. A
    // missing configuration does not count as a failure of the slip.
    if (qryDadosEmail.isEmpty()) {
        if (g)
            g->exibirLog(QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados."), Qt::red);
        else
            platform::ui::dialogs().warning(QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."));
        return true;
    }
    // From here on, d is this column reader and hides the member d, so the form's Private data
    // cannot be reached by that name in the rest of the method.
    auto d = [&qryDadosEmail](const char* c) { return qryDadosEmail.fieldByName(QString::fromLatin1(c)).asString(); };
    QStringList enderecos;
    {
        Query qryEntidade;
        // Only addresses of kind 'FI' are used, in the order of their ids; they are joined with
        // semicolons into one recipient text.
        qryEntidade.sql().add(QStringLiteral("SELECT en.codigo_entidade, en.nome, em.email, em.tipo_mail"
                                          "  FROM korva_ven.entidade en JOIN korva_ven.entidade_email em ON em.id_entidade = en.id_entidade"
                                          " WHERE en.id_entidade = :id_entidade AND em.tipo_mail = 'FI' ORDER BY em.id_entidade_email"));
        qryEntidade.paramByName(QStringLiteral("id_entidade")).setValue(qryDadosEmail.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
        qryEntidade.open();
        for (qryEntidade.first(); !qryEntidade.eof(); qryEntidade.next())
            enderecos << qryEntidade.fieldByName(QStringLiteral("EMAIL")).asString();
    }
    // Held by shared_ptr because the notification list takes it too.
    auto n = std::make_shared<TNotificacoes>();
    n->chave = SequencialTitulo;
    n->tabela = QStringLiteral("KORVA_FIN.TITULO_RECEBER");
    n->remetente = d("REMETENTE_DEFAULT");
    n->destinatario = enderecos.join(QLatin1Char(';'));
    n->assunto = d("ASSUNTO");
    n->mensagem = d("MENSAGEM");
    n->nome = d("RAZAO_SOCIAL");
    n->codigoEmpresa = qryDadosEmail.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    n->idProcesso = qryDadosEmail.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).value();
    n->Entidade->idEntidade = qryDadosEmail.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    // A slip just generated is attached from the given path. Without a path the stored one is
    // written out again.
    const QString caminho = Caminho.isEmpty() ? carregarBoleto(SequencialTitulo) : Caminho;
    const char* const tags[][2] = {{"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"}, {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
                                   {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"},
                                   {"<EMPRESA_UF>", "EMPRESA_UF"}, {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
                                   {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"}, {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"}};
    // Each pair holds the mark used in the message text and the query column that supplies its
    // value.
    for (const auto& t : tags)
        n->Entidade->adicionarTag(QString::fromLatin1(t[0]), d(t[1]));
    // These marks have no data in this notice, so they are registered with an empty value.
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>", "<CLIENTE_TOTAL_VENCER>",
                              "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>", "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        n->Entidade->adicionarTag(QString::fromLatin1(vazia), QString());
    n->Entidade->adicionarTag(QStringLiteral("<TITULO_DATA_VENCIMENTO>"), d("DATA_VENCIMENTO"));
    n->Entidade->adicionarTag(QStringLiteral("<TITULO_NUMERO_NOTA>"), d("NOTA_SAIDA"));
    // Without a file the notice is still prepared, but it has no attachment and no attachment
    // mark.
    if (!caminho.isEmpty()) {
        auto anexo = std::make_shared<TAnexo>();
        anexo->nomeArquivo = QFileInfo(caminho).fileName();
        anexo->caminhoArquivo = caminho;
        anexo->tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
        n->ListaAnexos.adiciona(anexo->nomeArquivo.toString(), anexo);
        n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), anexo->nomeArquivo);
    }
    // Sender and recipient must both be present; the sending result is then the result of the
    // whole method.
    if (!n->destinatario.toString().trimmed().isEmpty() && !n->remetente.toString().trimmed().isEmpty()) {
        TListaNotificacoes lista;
        lista.adiciona(QString::number(qint64(SequencialTitulo)), n);
        TF_Notify notify(this);
        return notify.notificar(lista);
    }
    // A missing address is reported once: the flag stays set after the first report, and later
    // titles return true without a message. Without a manager there is no log to write to, and the
    // result is true as well.
    if (!AvisoEmailExibido && g) {
        // The report names the title's authorised NF-e (an issued invoice's document).
        QString nota, serie;
        {
            Query nfe;
            // ROWNUM keeps one document when the title is linked to several. If none is found, the
            // message is written with an empty number and series.
            nfe.sql().add(QStringLiteral(
                "SELECT nf.numero_documento, nf.serie FROM korva_fin.relacionamento_titulo_receber r"
                "  JOIN korva_mat.nota_saida ns ON ns.sequencial_nota_saida = r.sequencial_nota_saida AND ns.situacao = 'I'"
                "  JOIN korva_nfe.nota_fiscal nf ON nf.id_nota_fiscal = ns.id_nota_fiscal AND nf.situacao = 'A'"
                " WHERE r.sequencial_titulo_receber = :titulo AND ROWNUM = 1"));
            nfe.paramByName(QStringLiteral("titulo")).setAsFloat(SequencialTitulo);
            nfe.open();
            if (!nfe.isEmpty()) {
                nota = nfe.field(0).asString();
                serie = nfe.field(1).asString();
            }
        }
        // Sender and recipient are tested one after the other, so both messages appear when both
        // are missing.
        if (n->remetente.toString().trimmed().isEmpty())
            g->exibirLog(QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe ") + nota
                             + QStringLiteral(" série ") + serie,
                         Qt::red);
        if (n->destinatario.toString().trimmed().isEmpty())
            g->exibirLog(QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe ")
                             + nota + QStringLiteral(" série ") + serie,
                         Qt::red);
        AvisoEmailExibido = true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- CobreBemX road

void TF_eDocImpressaoBoleto::ImprimeBoletoCobreBemX()
{
    d->CobreBemX = boleto::criaCobreBemX(d->Q_Impressao_Boleto_Laser.fieldByName(QStringLiteral("CODIGO_BANCO")).asString());
    ConfiguraContaCobreBemX();
    PreencheDocumentoCobreBemX();
    d->CobreBemX->ImprimeBoletosSemPreview();
}

// Sets the account, mail and print settings of the component for the current title. It needs the
// financial parameters to be open with an image folder, and aborts with a message otherwise.
void TF_eDocImpressaoBoleto::ConfiguraContaCobreBemX()
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    const bool semCaminho = !d->Q_ParametrosFinanceiro.active() || d->Q_ParametrosFinanceiro.isEmpty()
        || d->Q_ParametrosFinanceiro.fieldByName(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX")).isNull();
    if (semCaminho)
        erroEAborta(QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros Financeiro! "));
    // Opens the same query as preencheAgencia, but leaves it open, because the reader below is
    // used several times.
    abreAgencia();
    auto a = [this](const char* c) { return d->Q_AgenciaBoleto.fieldByName(QString::fromLatin1(c)).asString(); };
    boleto::ContaCorrenteCobreBemX& c = *d->CobreBemX;
    QString agencia = a("CODIGO_AGENCIA_DEFAULT");
    c.define(QStringLiteral("CodigoAgencia"), agencia);
    // The digit is added only when there is one: 1234 and 5 give 1234-5, while an agency without a
    // digit stays 1234.
    if (!a("DIGITO_AGENCIA_DEFAULT").trimmed().isEmpty())
        agencia += QLatin1Char('-') + a("DIGITO_AGENCIA_DEFAULT");
    c.define(QStringLiteral("CodigoAgencia"), agencia);
    const QString conta = t.fieldByName(QStringLiteral("CONTA_CORRENTE_DEFAULT")).asString() + QLatin1Char('-')
        + t.fieldByName(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT")).asString();
    c.define(QStringLiteral("NumeroContaCorrente"), conta);
    c.define(QStringLiteral("NumeroContaCorrente"), conta);
    c.define(QStringLiteral("CodigoCedente"), t.fieldByName(QStringLiteral("CODIGO_CEDENTE_FORMATADO")).asString().trimmed());
    c.define(QStringLiteral("Carteira"), t.fieldByName(QStringLiteral("CARTEIRA")).asString());
    c.define(QStringLiteral("InicioNossoNumero"), QStringLiteral("1"));
    c.define(QStringLiteral("FimNossoNumero"), QStringLiteral("4"));
    c.define(QStringLiteral("ProximoNossoNumero"), QStringLiteral("2"));
    // The component is told not to send mail; its server settings come from the installation.
    const QString email = QStringLiteral("PadroesBoleto.PadroesBoletoEmail.");
    c.define(email + QStringLiteral("SMTP.Servidor"), QStringLiteral("localhost"));
    c.define(email + QStringLiteral("SMTP.Porta"), 25);
    c.define(email + QStringLiteral("SMTP.Usuario"), ConfiguracaoInstalacao(QStringLiteral("COBREBEMX_SMTP_USUARIO")));
    c.define(email + QStringLiteral("SMTP.Senha"), ConfiguracaoInstalacao(QStringLiteral("COBREBEMX_SMTP_SENHA")));
    c.define(email + QStringLiteral("URLImagensCodigoBarras"), ConfiguracaoInstalacao(QStringLiteral("COBREBEMX_URL_IMAGENS_CODIGO_BARRAS")));
    c.define(email + QStringLiteral("URLLogotipo"), ConfiguracaoInstalacao(QStringLiteral("COBREBEMX_URL_LOGOTIPO")));
    c.define(email + QStringLiteral("PadroesEmail.Assunto"), QStringLiteral("Boleto de Cobrança"));
    c.define(email + QStringLiteral("PadroesEmail.EmailFrom.Endereco"), t.fieldByName(QStringLiteral("EMAIL_FINANCEIRO")).asString());
    c.define(email + QStringLiteral("PadroesEmail.EmailFrom.Nome"), t.fieldByName(QStringLiteral("NOME_EMPRESA")).asString());
    c.define(email + QStringLiteral("PadroesEmail.FormaEnvio"), 0);
    d->CaminhoExe = d->Q_ParametrosFinanceiro.fieldByName(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX")).asString();
    if (!d->CaminhoExe.endsWith(QLatin1Char('\\')))
        d->CaminhoExe += QLatin1Char('\\');
    const QString impresso = QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.");
    c.define(impresso + QStringLiteral("CaminhoImagensCodigoBarras"), d->CaminhoExe);
    c.define(impresso + QStringLiteral("ArquivoLogotipo"), d->CaminhoExe + QStringLiteral("BannerCBX.gif"));
    c.define(impresso + QStringLiteral("MargemSuperior"), 3);
}

// Adds the current title to the component as its single document. The number is checked at the
// end, and an unusable one aborts before ImprimeBoletoCobreBemX reaches the printing.
void TF_eDocImpressaoBoleto::PreencheDocumentoCobreBemX()
{
    Query& t = d->Q_Impressao_Boleto_Laser;
    auto s = [&t](const char* c) { return t.fieldByName(QString::fromLatin1(c)).asString(); };
    auto n = [&t](const char* c) { return t.fieldByName(QString::fromLatin1(c)).asFloat(); };
    boleto::ContaCorrenteCobreBemX& c = *d->CobreBemX;
    // Documents left in the component would be printed too, so the list is emptied first.
    c.limpaDocumentos();
    // A bank may keep its own receipt in HTML. The extra condition skips rows without one, and an
    // empty answer selects the standard layout below.
    const QString HtmlReciboCobreBemX = BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("html_boleto_cobrebemx"),
                                    QStringLiteral("codigo_banco"), QStringLiteral("html_boleto_cobrebemx IS NOT NULL"),
                                    t.fieldByName(QStringLiteral("CODIGO_BANCO")).value()).toString();
    const QString impresso = QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.");
    if (!HtmlReciboCobreBemX.isEmpty()) {
        c.define(impresso + QStringLiteral("LayoutBoleto"), QStringLiteral("PadraoReciboPersonalizado"));
        c.define(impresso + QStringLiteral("HTMLReciboPersonalizado"), HtmlReciboCobreBemX);
    } else {
        c.define(impresso + QStringLiteral("LayoutBoleto"), QStringLiteral("CarnetReciboTopo"));
    }
    boleto::DocumentoCobrancaCbx& doc = c.adicionaDocumento();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    doc.define(QStringLiteral("NumeroDocumento"), NomeArquivoValido(s("NUMERO_DOCUMENTO")));
    doc.define(QStringLiteral("NomeSacado"), s("NOME_CLIENTE"));
    // The kind of payer decides the property name, so a CPF and a CNPJ are not set together.
    doc.define(s("TIPO_INSCRICAO") == QLatin1String("F") ? QStringLiteral("CPFSacado") : QStringLiteral("CNPJSacado"), s("CNPJ_CLIENTE"));
    doc.define(QStringLiteral("EnderecoSacado"), s("ENDERECO"));
    doc.define(QStringLiteral("BairroSacado"), s("BAIRRO"));
    doc.define(QStringLiteral("CidadeSacado"), s("CIDADE"));
    doc.define(QStringLiteral("EstadoSacado"), s("UF"));
    doc.define(QStringLiteral("CepSacado"), s("CEP"));
    doc.define(QStringLiteral("DataDocumento"), hoje);
    // A title without a due date leaves the property unset instead of passing an empty date.
    if (!t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).isNull())
        doc.define(QStringLiteral("DataVencimento"), t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    doc.define(QStringLiteral("DataProcessamento"), hoje);
    doc.define(QStringLiteral("ValorDocumento"), n("VALOR"));
    doc.define(Calculo_Mora != QLatin1String("METODO_C") ? QStringLiteral("ValorJurosDiaAtraso") : QStringLiteral("PercentualJurosDiaAtraso"),
             n("MORA_DIARIA"));
    // The same column is a percentage under METODO_A and an amount otherwise, so the method
    // chooses which property receives it.
    doc.define(Calculo_Multa != QLatin1String("METODO_A") ? QStringLiteral("valorMultaAtraso") : QStringLiteral("PercentualMultaAtraso"),
             n("MULTA"));
    const bool descontaAbatimento = d->Q_Parametros.active() && !d->Q_Parametros.isEmpty()
        && d->Q_Parametros.fieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")).asInteger() == 1;
    doc.define(QStringLiteral("ValorDesconto"), (!descontaAbatimento || ObservacaoValorAbatimento == 1) ? 0.0 : n("DESCONTO_ABATIMENTO"));
    doc.define(QStringLiteral("PercentualJurosDiaAtraso"), 0.0);
    doc.define(QStringLiteral("ValorOutrosAcrescimos"), 0);
    doc.define(QStringLiteral("PadroesBoleto.Demonstrativo"), QString());
    // The observation as the layout gets it, with OpcaoValor 0.
    d->gbBoleto.Limpa();
    // Limpa() has just emptied the slip, and AdicionaInstrucoes reads the correspondent bank from
    // it, so it is set again before the call.
    d->gbBoleto.Cedente.ContaBancaria.BancoCorrespondente =
        nulo(d->Banco_Correspondente) ? QString() : QString::number(d->Banco_Correspondente.toLongLong());
    AdicionaInstrucoes(0, false);
    // Only the observation with its variables replaced is passed on. The fixed instructions end up
    // in gbBoleto.Instrucoes, which this document does not use.
    doc.define(QStringLiteral("PadroesBoleto.InstrucoesCaixa"), d->ObservacaoSubstituida);
    doc.emailsSacado.push_back({s("NOME_CLIENTE"), QString()});
    doc.define(QStringLiteral("ControleProcessamentoDocumento.Imprime"), 0);
    doc.define(QStringLiteral("ControleProcessamentoDocumento.EnviaEmail"), 0);
    doc.define(QStringLiteral("ControleProcessamentoDocumento.GravaRemessa"), 0);
    const QString nosso = NumeroBoletoTitulo;
    doc.define(QStringLiteral("NossoNumero"), nosso);
    // A number no longer than the mask has no check digit yet, so the component is told to work it
    // out. With a mask of 10, a 10-character number gets one and an 11-character number is taken
    // as complete.
    if (!nosso.isEmpty() && nosso.size() < c.MascaraNossoNumero() + 1)
        doc.define(QStringLiteral("CalculaDacNossoNumero"), true);
    bool ok = false;
    const double valor = nosso.toDouble(&ok);
    // Refuses an empty number and one that reads as zero. Text that is not numeric passes, because
    // ok is then false.
    if (nosso.isEmpty() || (ok && valor == 0))
        erroEAborta(QStringLiteral("Nosso Número em branco ou Inválido (") + nosso + QStringLiteral(")"));
}
