// Demo rows of the road a new user walks to cancel, for a new billing, an NF-e whose boxes
// were shipped through the box reader: load 5970 of company 1, shipped, with order 5970
// (billed) read box by box into invoice 8970 and its authorised NF-e (number 15970, MERCADO
// CENTRAL DE CARNES LTDA, customer 211): two boxes of CONTRA FILE BOVINO RESFRIADO, 50 kg at
// R$ 28.50, R$ 1,425.00; and the replacement, order 5971 of the same customer, approved on
// load 5971 (not shipped), holding the same product and no box yet.
//
// `korva-host --edoc romaneio:5970` (scripts/run.sh starts the demo manager) → tick NF-e 15970
// → "Cancela" → Yes → a justification of 15 characters or more → "Novo Faturamento" →
// "Pedido Destino" 5971 → "Transferir Expedição" (the two boxes move to order 5971 as the
// transfer window shows) → OK → the NF-e is "Cancelada" with the manager's protocol, and the
// boxes stay on order 5971 for its billing.
// The NF-e, its item and the boxes take their keys from their sequences.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <tuple>
#include <utility>

namespace bizdb::demo {

void edocCancelamentoLeitor(platform::db::Connection& c)
{
    const QDate hoje = QDate::currentDate();
    const QDate emissao = hoje.addDays(-1);
    const double quilos = 50, unitario = 28.5, valor = 1425;
    const qint64 numero = 15970;

    for (const auto& [romaneio, expedido] : {std::pair{5970, 1}, std::pair{5971, 0}})
        c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_regiao_venda,"
                                 " sequencial_transportadora, codigo_motorista, placa_veiculo, possui_romaneio_transbordo, expedido)"
                                 " VALUES (:1, 1, :2, 3, 1, 2, 'HTK2B45', 0, :3)"),
                  {romaneio, expedido ? emissao : hoje, expedido});
    // The billed order, read with the box reader, and its replacement, approved and empty.
    for (const auto& [pedido, situacao, expedido] : {std::tuple{5970, "F", 1}, std::tuple{5971, "A", 0}}) {
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                 " codigo_representante, sequencial_romaneio, ordem_carregamento, data_emissao, data_entrega, situacao)"
                                 " VALUES (:1, :1, 1, 211, 11, :1, 1, :2, :3, :4)"),
                  {pedido, emissao, hoje.addDays(2), QString::fromLatin1(situacao)});
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
                                 " quantidade_peso, quantidade_peso_bruto, quantidade_faturar, modo_embarque, expedido, valor_unitario)"
                                 " VALUES (:1, :1, 9101, 2, :2, :3, :2, 'L', :4, :5)"),
                  {pedido, quilos, quilos * 1.025, expedido, unitario});
    }
    int caixa = 0;
    for (const double peso : {25.4, 24.6}) {
        const QVariant lote = c.scalar(QStringLiteral("SELECT korva_ven.sq_item_pedido_lote.NEXTVAL FROM dual"));
        c.execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, peso, numero_caixa,"
                                 " sequencial_produto, data_producao, data_movimentacao, quantidade, liberado) VALUES (:1, 5970, :2, :3, 9101, :4, :5, 1, 1)"),
                  {lote, peso, QStringLiteral("00097000%1").arg(++caixa), emissao.addDays(-1), emissao});
    }

    const qint64 nfe = c.scalar(QStringLiteral("SELECT korva_nfe.sq_nota_fiscal.NEXTVAL FROM dual")).toLongLong();
    const QString chave = completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                                              + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                                              + QStringLiteral("1") + QStringLiteral("%1").arg(8970, 8, 10, QLatin1Char('0')));
    const QVariant entidade = c.scalar(QStringLiteral("SELECT id_entidade FROM korva_fin.cliente WHERE codigo_cliente = 211"));
    c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso, situacao,"
                             " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento,"
                             " especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest, codigo_ibge_dest,"
                             " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, base_icms, valor_icms,"
                             " valor_total, modalidade_frete, sequencial_transportadora, numero_protocolo, data_autorizacao,"
                             " usuario_transmissao) VALUES (:1, 1, 8970, :2, 'A', 1, 0, 'KORVA', :3, 1, :3, '1', :4, 'NFE', 'F', :5,"
                             " 'MERCADO CENTRAL DE CARNES LTDA', '45678901000175', 'MS', 'CAMPO GRANDE', 5002704, 'VENDA DE PRODUCAO',"
                             " :3, 1, :6, 0, 0, :6, 0, 1, '150260000597001', :7, 'KORVA')"),
              {nfe, chave, emissao, numero, entidade, valor, QDateTime(emissao, QTime(9, 40))});
    c.execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, ean, descricao,"
                             " ncm, cfop, unidade, quantidade, valor_unitario, valor_total, unidade_tributavel, quantidade_tributavel,"
                             " origem_mercadoria, cst_icms, cst_pis, cst_cofins) VALUES (korva_nfe.sq_item_nota.NEXTVAL, :1, 1, '1101',"
                             " '7891234567895', 'CONTRA FILE BOVINO RESFRIADO', '02013000', '5101', 'KG', :2, :3, :4, 'KG', :2, 0, '041',"
                             " '01', '01')"),
              {nfe, quilos, unitario, valor});
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                             " sequencial_pedido, sequencial_pedido_faturado, sequencial_romaneio, situacao, data_saida, peso_bruto,"
                             " peso_liquido, valor_total, total_produtos, codigo_cliente, data_emissao, id_nota_fiscal, observacoes_corpo)"
                             " VALUES (8970, 1, :1, '1', 'NFE', 5970, 5970, 5970, 'I', :2, :3, :4, :5, :5, 211, :2, :6, 'PRODUTO RESFRIADO')"),
              {numero, emissao, quilos * 1.025, quilos, valor, nfe});
    c.execute(QStringLiteral("INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                             " codigo_unidade_medida, quantidade, peso, valor_unitario, valor_total) VALUES (8970, 8970, 9101, 'KG', :1, :1, :2, :3)"),
              {quilos, unitario, valor});
}

} // namespace bizdb::demo
