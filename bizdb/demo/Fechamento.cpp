// The open invoice 4148 of company 1 to walk the close: three more items (materials 1901 to
// 1903, carcass and quarters) with a products total that agrees with its items, a composite row (1901 holding
// 1902) that the reclassification webhook posts once the integration "BrivantoWebhooks" is
// switched on, and its gate reception, where material 1903 weighs less than invoiced (also
// after a stock exit adjustment of its reception): the
// close gives V (a physical-reception warning) to settle, which closes it F. The open
// invoice 4124 has no items and closes D ("Nota sem itens").
//
// The purchasing divergence console (company 1 uses it: utiliza_console_divergencia 1):
// invoice 4136, sent for analysis (status O, previously V), has a warning not sent to the
// console (tab "Divergências Nota"), a weight divergence on a pending occurrence ("Divergências
// Compra") and a price divergence on a resolved occurrence, approved with its justification
// ("Divergências Resolvidas"). The console resolved one of its divergences, so "Desfazer
// Envio" is refused until that resolution is undone.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

namespace {

void consoleDivergencias(platform::db::Connection& c)
{
    const QVariant nota = c.scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4136 AND situacao = 'O'"));
    if (!nota.isValid() || nota.isNull()) return;
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET situacao_anterior = 'V' WHERE sequencial_nota_entrada = :1"), {nota});
    const char* const ocorrencias[] = {
        "INSERT INTO korva_mat.ocorrencias_compras (id_ocorrencias_compras, descricao, necessita_justificativa,"
        " necessita_aprovacao, operacao) VALUES (9301, 'DIVERGENCIA DE PRECO COM A ORDEM DE COMPRA', 1, 1, 'NO')",
        "INSERT INTO korva_mat.ocorrencias_compras (id_ocorrencias_compras, descricao, necessita_justificativa,"
        " necessita_aprovacao, operacao) VALUES (9302, 'DIVERGENCIA DE PESO NA RECEPCAO', 1, 0, 'NF')",
    };
    for (const char* r : ocorrencias) c.execute(QString::fromUtf8(r));
    // One divergence row of the invoice; answers its key.
    auto divergencia = [&](const char* tipo, const char* situacao, const char* regra, const char* descricao, const char* a,
                           const char* b) {
        const QVariant id = c.scalar(QStringLiteral("SELECT korva_mat.sq_nota_entrada_divergencia.NEXTVAL FROM DUAL"));
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_divergencia (id_nota_entrada_divergencia,"
                                 " sequencial_nota_entrada, tipo, situacao, tipo_divergencia, descricao, valor_a, valor_b)"
                                 " VALUES (:1, :2, :3, :4, :5, :6, :7, :8)"),
                  {id, nota, QString::fromLatin1(tipo), QString::fromLatin1(situacao), QString::fromLatin1(regra),
                   QString::fromUtf8(descricao), QString::fromUtf8(a), QString::fromUtf8(b)});
        return id;
    };
    divergencia("A", "P", "DE", "Entrada mais de 30 dias depois da emissão", "", "");
    const QVariant peso = divergencia("A", "P", "RF", "Peso recebido do material 1001 difere da nota", "1.000,00", "962,50");
    const QVariant preco = divergencia("O", "R", "VL", "Preço do item difere da ordem de compra", "12,50", "13,10");
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_ocorrencia (id_nota_entrada_ocorrencia, sequencial_nota_entrada,"
                             " id_ocorrencias_compras, situacao) VALUES (9301, :1, 9302, 'P')"),
              {nota});
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_ocorrencia (id_nota_entrada_ocorrencia, sequencial_nota_entrada,"
                             " id_ocorrencias_compras, situacao) VALUES (9302, :1, 9301, 'R')"),
              {nota});
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_ocorr_item (id_nota_entrada_ocorr_item, id_nota_entrada_ocorrencia,"
                             " id_nota_entrada_divergencia, tipo_divergencia, situacao, justificativa, usuario_justificativa,"
                             " data_justificativa) VALUES (9301, 9301, :1, 'NF', 'N', 'Quebra de peso no transporte', 'KORVA',"
                             " TRUNC(SYSDATE) - 1)"),
              {peso});
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_ocorr_item (id_nota_entrada_ocorr_item, id_nota_entrada_ocorrencia,"
                             " id_nota_entrada_divergencia, tipo_divergencia, situacao, justificativa, usuario_justificativa,"
                             " data_justificativa, usuario_aprovacao, data_aprovacao, justificativa_aprovacao)"
                             " VALUES (9302, 9302, :1, 'NO', 'A', 'Reajuste do fornecedor aceito pelo comprador', 'KORVA',"
                             " TRUNC(SYSDATE) - 2, 'SUPERVISOR', TRUNC(SYSDATE) - 1, 'Reajuste previsto em contrato')"),
              {preco});
}

} // namespace

void fechamento(platform::db::Connection& c)
{
    consoleDivergencias(c);
    const QVariant nota = c.scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4148"));
    if (!nota.isValid() || nota.isNull()) return;
    for (int i = 0; i < 3; ++i)
        // In warehouse 1 with the invoice's other items: the item grid lists only items
        // that have a warehouse.
        c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                 " codigo_material, codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada,"
                                 " quantidade_und, quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total)"
                                 " VALUES (:1, :2, :3, 1, 1, 'KG', 'KG', 100, 100, 12.5, 1250, 1250)"),
                  {90000 + 4148 * 10 + i, nota, 1901 + i});
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = (SELECT SUM(i.valor_mercadoria)"
                             " FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = :1) WHERE sequencial_nota_entrada = :2"),
              {nota, nota});
    const char* const rows[] = {
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1901, 'CARCACA BOVINA', 'CARCACA BOVINA', 'KG', 'KG', 2, 'M', 'D', 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1902, 'QUARTO TRASEIRO BOVINO', 'QUARTO TRASEIRO BOVINO', 'KG', 'KG', 2, 'M', 'D', 1)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, unidade_compra,"
        " id_classificacao_fiscal, tipo_material, situacao, codigo_almoxarifado)"
        " VALUES (1903, 'QUARTO DIANTEIRO BOVINO', 'QUARTO DIANTEIRO BOVINO', 'KG', 'KG', 2, 'M', 'D', 1)",
        "INSERT INTO korva_fis.tipo_item_efd (codigo_tipo_item_efd, descricao) VALUES ('04', 'PRODUTO ACABADO')",
        "UPDATE korva_mat.material SET codigo_tipo_item_efd = '04' WHERE codigo_material IN (1901, 1902)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material) VALUES (9901, 1901)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, apuracao_quantidade_expedida) VALUES (9902, 1902, 1)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material) VALUES (9903, 1903)",
        "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade)"
        " VALUES (9901, 9901, 9902, 1)",
        "INSERT INTO korva_mat.conta_corrente_estoque (sequencial_estoque, codigo_material) VALUES (9901, 1902)",
        "INSERT INTO korva_mat.item_entrada_composto (id_item_entrada_composto, sequencial_item_entrada, sequencial_nota_entrada,"
        " codigo_material, sequencial_material) SELECT 9901, i.sequencial_item_entrada, i.sequencial_nota_entrada, 1902, 9901"
        " FROM korva_mat.item_entrada i WHERE i.sequencial_item_entrada = 90000 + 4148 * 10",
        "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade)"
        " SELECT 9901, 1, n.nota_entrada, n.serie, f.id_entidade FROM korva_mat.nota_entrada n"
        " JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"
        " WHERE n.codigo_empresa = 1 AND n.nota_entrada = 4148",
        // each material with its weight (the parent 1901 as itself); 1903 short by 10
        "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
        " codigo_almoxarifado, quantidade, peso) SELECT p.sequencial_produto, 9901, p.sequencial_produto, NULL, 1,"
        " DECODE(p.sequencial_produto, 9903, 90, 100)"
        " FROM korva_ven.produto p WHERE p.sequencial_produto IN (9901, 9902, 9903)"
        " AND EXISTS (SELECT 1 FROM korva_ven.recepcao_produto WHERE id_recepcao_produto = 9901)",
        // a stock exit adjustment of the reception of 1903 (4 kg found at the gate's second
        // weighing): the comparison shows it, the material still short
        "INSERT INTO korva_mat.conta_corrente_estoque_ajuste (id_conta_corrente_estoque_ajuste, sequencial_nota_entrada,"
        " codigo_material, tipo_ajuste, peso, quantidade) SELECT 9901, i.sequencial_nota_entrada, 1903, 'S', 4, 0"
        " FROM korva_mat.item_entrada i WHERE i.sequencial_item_entrada = 90000 + 4148 * 10 + 2",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

// Invoice 4158 of 4148's supplier, closed, re-invoices 5 kg of material 1903 of 4148: its
// reception comparison counts them (1903 then 11 kg short). Made after every other demo
// invoice, so that their keys stay as they are.
void refaturamentoFechamento(platform::db::Connection& c)
{
    const char* const rows[] = {
        "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, especie,"
        " codigo_fornecedor, sequencial_categoria_entrada, data_emissao, data_entrada, situacao, origem, importada,"
        " total_produtos, valor_total) SELECT korva_mat.sq_nota_entrada.NEXTVAL, codigo_empresa, 4158, serie, especie,"
        " codigo_fornecedor, sequencial_categoria_entrada, data_emissao, data_entrada, 'F', 'M', 0, 62.5, 62.5"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und, quantidade_conversao,"
        " quantidade, valor_unitario_item, valor_mercadoria, valor_total, tributacao_alterada_manual)"
        " SELECT korva_mat.sq_item_entrada.NEXTVAL, sequencial_nota_entrada, 1903, 1, 1, 'KG', 'KG', 5, 5, 5, 12.5, 62.5, 62.5, 0"
        " FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4158",
        "INSERT INTO korva_mat.nota_entrada_refaturamento (id_nota_entrada_refaturamento, sequencial_nota_entrada,"
        " sequencial_nota_refaturamento) SELECT 9901, n.sequencial_nota_entrada, r.sequencial_nota_entrada"
        " FROM korva_mat.nota_entrada n JOIN korva_mat.nota_entrada r ON r.codigo_empresa = n.codigo_empresa"
        " AND r.nota_entrada = 4158 WHERE n.codigo_empresa = 1 AND n.nota_entrada = 4148",
    };
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

} // namespace bizdb::demo
