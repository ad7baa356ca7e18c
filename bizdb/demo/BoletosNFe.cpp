// Demo rows of the boletos that follow an NF-e send and of the Supplier Pay steps: loads 5901 and
// 5902 of company 1, one outgoing invoice each, whose NF-e are in typing (a load's titles take the
// road of its first title's account, so each road has its own load).
//
// - Invoice 8901 (NF-e 59001, MERCADO CENTRAL DE CARNES LTDA, customer 211): two open titles on
//   Bradesco's account 12, whose remittance type is SM (the local road), of the species
//   5913 "BOLETO BRADESCO FATURAMENTO" under homologation. `korva-host --edoc romaneio:5901` → tick
//   8901's NF-e → "Envia" → "Autorizada", "Geração dos Boletos Concluída..." and the boletos'
//   PDF (the customer's two finance addresses get them by e-mail).
// - Invoice 8902 (NF-e 59002, ACOUGUE BOA CARNE LTDA, customer 5902): one open title on
//   Bradesco's account 13, remittance type PA (the registration platform's road, which needs
//   the PLUGBOLETO_* settings): `korva-host --edoc romaneio:5902`. Its customer's credit runs through Supplier Pay (analysis type
//   5901, form 2) and its order 5902 has the scheme's transaction, so its send logs the scheme's
//   pre-authorisation, billing and boleto steps.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QVariant>

namespace bizdb::demo {

namespace {

QString chaveBoletosNFe(const QDate& emissao, qint64 numero, int codigo)
{
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                               + QStringLiteral("1") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

} // namespace

void boletosNFe(platform::db::Connection& c)
{
    const char* const linhas[] = {
        // the platform's account (remittance PA) and the two species of the load's titles
        "INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, codigo_empresa, numero_conta, digito,"
        " nome, tipo_conta, codigo_cedente, digito_cedente, codigo_empresa_banco, nosso_numero_ini, nosso_numero_fim,"
        " quantidade_resta_msg, flag_mensagem, aceite_cobranca, tipo_remessa) VALUES"
        " (13, 12, 1, '0077001', '3', 'BRADESCO PLUGBOLETO', 'CC', '0077001', '3', '4466', 1, 99999, 20, 1, 'N', 'PA')",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_carteira, impressao_vencimento_fat,"
        " multa, especie_boleto, tipo_identificador_boleto, cobranca_registrada, nao_emite_boleto_faturamento) VALUES"
        " (5913, 'BOLETO BRADESCO FATURAMENTO', 'CO', 2, 'V', 2, 'DM', 4, 1, 0)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_carteira, impressao_vencimento_fat,"
        " multa, especie_boleto, tipo_identificador_boleto, cobranca_registrada, nao_emite_boleto_faturamento) VALUES"
        " (5914, 'BOLETO PLUGBOLETO', 'CO', 2, 'V', 2, 'DM', 4, 1, 0)",
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (5915, 'CARTAO DE CREDITO FATURAMENTO', 'CA')",
        // The boleto kinds charge 2 % a day of interest (a customer may charge its own).
        "UPDATE korva_fin.especie_cobranca SET percentual_mora_diaria = 2 WHERE id_especie_cobranca IN (5913, 5914)",
        "INSERT INTO korva_fin.homologacao_boleto (id_homologacao_boleto, id_especie_cobranca, sequencial_conta_corrente, homologado)"
        " VALUES (5901, 5913, 12, 0)",
        "INSERT INTO korva_fin.homologacao_boleto (id_homologacao_boleto, id_especie_cobranca, sequencial_conta_corrente, homologado)"
        " VALUES (5902, 5914, 13, 0)",

        // Supplier Pay: the analysis type and the financed customer
        "INSERT INTO korva_fin.tipo_analise_credito (id_tipo_analise_credito, descricao, forma_analise_credito, supplier_envio_nfe_fsda)"
        " VALUES (5901, 'SUPPLIER PAY', 2, 0)",
        "INSERT INTO korva_fin.tipo_analise_credito (id_tipo_analise_credito, descricao, forma_analise_credito, supplier_envio_nfe_fsda)"
        " VALUES (5902, 'ANALISE INTERNA', 1, 0)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_entidade) VALUES"
        " (5902, 'ACOUGUE BOA CARNE LTDA', 'J', '23456789000145', 'MS', 'DOURADOS', 1, 5902)",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final, tipo_pessoa, endereco,"
        " numero, bairro, cep, cidade, id_tipo_analise_credito) VALUES (5902, 'ACOUGUE BOA CARNE LTDA', '23.456.789/0001-45', 'MS',"
        " 5902, 0, 'J', 'RUA MARCELINO PIRES', '1200', 'CENTRO', '79800-001', 'DOURADOS', 5901)",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (5902, 5902, 'FI', 'financeiro@boacarne.com.br')",
        "UPDATE korva_fin.cliente SET id_tipo_analise_credito = 5902 WHERE codigo_cliente = 211",
    };
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    const QDate hoje = QDate::currentDate();
    for (int romaneio : {5901, 5902})
        c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora,"
                                 " placa_veiculo, possui_romaneio_transbordo) VALUES (:1, 1, :2, 1, 'HTK2B45', 0)"),
                  {romaneio, hoje});
    const struct {
        int nfe, saida, pedido, cliente, entidade, romaneio;
        const char *nome, *cnpj, *transacao;
        double valor;
    } notas[] = {{59001, 8901, 5901, 211, 211, 5901, "MERCADO CENTRAL DE CARNES LTDA", "45678901000175", nullptr, 3000},
                 {59002, 8902, 5902, 5902, 5902, 5902, "ACOUGUE BOA CARNE LTDA", "23456789000145", "SP-5902", 1850}};
    for (const auto& n : notas) {
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                 " sequencial_romaneio, data_emissao, situacao, supplier_codigo_transacao)"
                                 " VALUES (:1, :1, 1, :2, :5, :3, 'F', :4)"),
                  {n.pedido, n.cliente, hoje, n.transacao ? QVariant(QString::fromLatin1(n.transacao)) : QVariant(), n.romaneio});
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total,"
                                 " modalidade_frete) VALUES (:1, 1, :2, :3, 'D', 1, 0, 'KORVA', SYSDATE, 1, :4, '1', :1, 'NFE', 'F',"
                                 " :5, :6, :7, 'MS', 'CAMPO GRANDE', 'VENDA DE PRODUCAO', :4, 1, :8, :8, 9)"),
                  {n.nfe, n.saida, chaveBoletosNFe(hoje, n.nfe, n.nfe * 10 + 7), hoje, n.entidade, QString::fromLatin1(n.nome),
                   QString::fromLatin1(n.cnpj), n.valor});
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, sequencial_romaneio, situacao, data_saida, valor_total, codigo_cliente, data_emissao,"
                                 " id_nota_fiscal) VALUES (:1, 1, :2, '1', 'NFE', :3, :7, 'A', :4, :5, :6, :4, :2)"),
                  {n.saida, n.nfe, n.pedido, hoje, n.valor, n.cliente, n.romaneio});
    }

    // The open titles: two instalments of 8901 on the SM account, one of 8902 on the PA account.
    const struct {
        int titulo, cliente, saida, banco, conta, especie, dias;
        const char* parcela;
        double valor;
    } titulos[] = {{5901, 211, 8901, 237, 12, 5913, 30, "001", 1500},
                   {5902, 211, 8901, 237, 12, 5913, 60, "002", 1500},
                   {5903, 5902, 8902, 237, 13, 5914, 28, "001", 1850}};
    for (const auto& t : titulos) {
        c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                 " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria,"
                                 " percentual_mora_diaria, codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice)"
                                 " VALUES (:1, 1, :2, :3, :4, :5, :6, :7, 0, 2, 0.5, 0.033, :8, :9, :10, 1)"),
                  {t.titulo, t.cliente, QStringLiteral("%1-%2").arg(t.saida).arg(QString::fromLatin1(t.parcela).toInt()),
                   QString::fromLatin1(t.parcela), hoje, hoje.addDays(t.dias), t.valor, t.banco, t.conta, t.especie});
        c.execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                 " VALUES (:1, :2)"),
                  {t.titulo, t.saida});
    }
}

} // namespace bizdb::demo
