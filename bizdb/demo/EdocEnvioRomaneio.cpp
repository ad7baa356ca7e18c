// Demo rows of the road a new user walks when sending a load's NF-e: load 5960 of company 1,
// carried by carrier 1 (whose trips go to the monitoring service), with two invoices issued
// today whose NF-e are in typing, ready to send.
//
// - Invoice 8960 (NF-e 59060, number 15960, SUPERMERCADO BOM PRECO LTDA, customer 5960):
//   600 kg of CONTRA FILE BOVINO RESFRIADO in boxes of production table 301 (the traceability
//   record of load 5001's boxes), two open titles on Bradesco's account 12 (remittance SM, the
//   local boleto road) adding up to the invoice. The customer's credit runs through Supplier
//   Pay (analysis type 5901) and its order 5960 has the scheme's transaction, and the customer
//   takes part in the traceability.
// - Invoice 8961 (NF-e 59061, number 15961, MERCADO CENTRAL DE CARNES LTDA, customer 211):
//   200 kg, one open title, left for "Desfazer Faturamento".
//
// `korva-host --edoc romaneio:5960` (scripts/run.sh starts the demo manager) → tick 59060 →
// "Envia" → the Supplier Pay pre-authorisation, "Autorizada" with its protocol, the scheme's
// billing and boletos, "Geração dos Boletos Concluída..." with the boletos' PDF (the account is
// under homologation: one warning per boleto), the trip's monitoring line and the traceability
// (pending, its e-mail queued, without the installation's library); then tick 59061 →
// "Desfazer Faturamento" → Yes → "Processamento Concluído!": invoice 8961 and its NF-e and title
// are gone and order 5961 is open again.
// Title and NF-e item keys come from their sequences.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QVariant>

#include <cmath>

namespace bizdb::demo {

namespace {

QString chaveEnvioRomaneioDemo(const QDate& emissao, qint64 numero, int codigo)
{
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                               + QStringLiteral("1") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

} // namespace

void edocEnvioRomaneio(platform::db::Connection& c)
{
    const char* const linhas[] = {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, codigo_entidade) VALUES"
        " (5960, 'SUPERMERCADO BOM PRECO LTDA', 'J', '34567890000130', 'MS', 'CAMPO GRANDE', 1, 5960)",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final, tipo_pessoa, endereco,"
        " numero, bairro, cep, cidade, latitude, longitude, id_tipo_analise_credito, ativo_safe_trace) VALUES (5960,"
        " 'SUPERMERCADO BOM PRECO LTDA', '34.567.890/0001-30', 'MS', 5960, 0, 'J', 'AV. AFONSO PENA', '3500', 'CENTRO',"
        " '79002-070', 'CAMPO GRANDE', -20.4628, -54.6160, 5901, 1)",
        "INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
        " (5960, 5960, 'FI', 'financeiro@bompreco.com.br')",
    };
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    const QDate hoje = QDate::currentDate();
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_regiao_venda,"
                             " sequencial_transportadora, codigo_motorista, placa_veiculo, possui_romaneio_transbordo)"
                             " VALUES (5960, 1, :1, 3, 1, 2, 'HTK2B45', 0)"),
              {hoje});
    const struct {
        int nfe, saida, pedido, cliente, ordem, parcelas;
        qint64 numero;
        const char *nome, *cnpj, *transacao;
        double quilos, unitario;
    } notas[] = {{59060, 8960, 5960, 5960, 1, 2, 15960, "SUPERMERCADO BOM PRECO LTDA", "34567890000130", "SP-5960", 600, 28.5},
                 {59061, 8961, 5961, 211, 2, 1, 15961, "MERCADO CENTRAL DE CARNES LTDA", "45678901000175", nullptr, 200, 28}};
    for (const auto& n : notas) {
        const double valor = qRound64(n.quilos * n.unitario * 100) / 100.0;
        const QVariant entidade = c.scalar(QStringLiteral("SELECT id_entidade FROM korva_fin.cliente WHERE codigo_cliente = :1"), {n.cliente});
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                 " codigo_representante, sequencial_romaneio, ordem_carregamento, data_emissao, data_entrega, situacao,"
                                 " supplier_codigo_transacao) VALUES (:1, :1, 1, :2, 11, 5960, :3, :4, :5, 'F', :6)"),
                  {n.pedido, n.cliente, n.ordem, hoje, hoje.addDays(2),
                   n.transacao ? QVariant(QString::fromLatin1(n.transacao)) : QVariant()});
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " codigo_ibge_dest, natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos,"
                                 " base_icms, valor_icms, valor_total, modalidade_frete, sequencial_transportadora) VALUES (:1, 1, :2, :3, 'D', 1, 0, 'KORVA',"
                                 " SYSDATE, 1, :4, '1', :5, 'NFE', 'F', :6, :7, :8, 'MS', 'CAMPO GRANDE', 5002704, 'VENDA DE PRODUCAO',"
                                 " :4, 1, :9, 0, 0, :9, 0, 1)"),
                  {n.nfe, n.saida, chaveEnvioRomaneioDemo(hoje, n.numero, n.nfe * 10 + 1), hoje, n.numero, entidade,
                   QString::fromLatin1(n.nome), QString::fromLatin1(n.cnpj), valor});
        c.execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, ean,"
                                 " descricao, ncm, cfop, unidade, quantidade, valor_unitario, valor_total, unidade_tributavel,"
                                 " quantidade_tributavel, origem_mercadoria, cst_icms, cst_pis, cst_cofins)"
                                 " VALUES (korva_nfe.sq_item_nota.NEXTVAL, :1, 1, '1101', '7891234567895', 'CONTRA FILE BOVINO RESFRIADO',"
                                 " '02013000', '5101', 'KG', :2, :3, :4, 'KG', :2, 0, '041', '01', '01')"),
                  {n.nfe, n.quilos, n.unitario, valor});
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, sequencial_romaneio, situacao, data_saida, peso_bruto, peso_liquido, valor_total,"
                                 " codigo_cliente, data_emissao, id_nota_fiscal, observacoes_corpo)"
                                 " VALUES (:1, 1, :2, '1', 'NFE', :3, 5960, 'I', :4, :5, :6, :7, :8, :4, :9, 'PRODUTO RESFRIADO')"),
                  {n.saida, n.numero, n.pedido, hoje, n.quilos * 1.025, n.quilos, valor, n.cliente, n.nfe});
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                                 " codigo_unidade_medida, quantidade, peso, valor_unitario) VALUES (:1, :1, 9101, 'KG', :2, :2, :3)"),
                  {n.saida, n.quilos, n.unitario});
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
                                 " quantidade_peso, quantidade_peso_bruto, quantidade_faturar, modo_embarque)"
                                 " VALUES (:1, :1, 9101, :2, :2, :3, :2, 'C')"),
                  {n.pedido, n.quilos, n.quilos * 1.025});
        const QVariant lote = c.scalar(QStringLiteral("SELECT korva_ven.sq_item_pedido_lote.NEXTVAL FROM dual"));
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso) VALUES (:1, :2, :3)"),
                  {lote, n.pedido, n.quilos});
        // The boxes of the order, from production table 301.
        c.execute(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_pedido_lote, sequencial_produto,"
                                 " numero_caixa, data_producao, data_validade, data_abate, codigo_sif, id_pallet_expedicao, tara_total,"
                                 " quantidade) VALUES (:1, 301, :2, 9101, :3, :4, :5, DATE '2024-03-01', '1234', 'PL-96', :6, :7)"),
                  {n.saida, lote, QStringLiteral("00032%1").arg(n.saida, 7, 10, QLatin1Char('0')), hoje.addDays(-1), hoje.addDays(30),
                   n.quilos * 0.025, qRound(n.quilos / 25)});

        // The open titles: the invoice in equal instalments, the cents of the division on the last.
        const double parcela = std::floor(valor / n.parcelas * 100) / 100.0;
        for (int p = 1; p <= n.parcelas; ++p) {
            const QVariant titulo = c.scalar(QStringLiteral("SELECT korva_fin.sq_titulo_receber.NEXTVAL FROM dual"));
            c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                     " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria,"
                                     " percentual_mora_diaria, codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice)"
                                     " VALUES (:1, 1, :2, :3, :4, :5, :6, :7, 0, 2, 0.5, 0.033, 237, 12, 5913, 1)"),
                      {titulo, n.cliente, QStringLiteral("%1-%2").arg(n.numero).arg(p), QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')),
                       hoje, hoje.addDays(28 * p),
                       p < n.parcelas ? parcela : qRound64((valor - parcela * (n.parcelas - 1)) * 100) / 100.0});
            c.execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                     " VALUES (:1, :2)"),
                      {titulo, n.saida});
        }
    }
}

} // namespace bizdb::demo
