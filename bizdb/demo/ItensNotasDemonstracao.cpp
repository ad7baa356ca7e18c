// Demo rows of the invoices' items: every demo invoice carries items whose goods add up to
// its products value, and the return of goods kept in storage finds its remittance.
//
// Roads: any demo invoice opens with its items on the "Itens" tab; an invoice typed in with
// category 62 ("RETORNO DE REMESSA PARA ARMAZENAGEM") from Embalagens Pantanal (102) takes the
// boxes 1002 with the storage remittance 880 ("Nota Remessa", F3 lists it).
#include "bizdb/demo/Demo.h"

#include <QVariant>

#include <cmath>
#include <vector>

namespace bizdb::demo {

namespace {

// The material an invoice of the category buys, and the warehouse of company 1 that takes it.
struct MaterialDaCategoria {
    int material;
    const char* unidade;
    int almoxarifado;
};

MaterialDaCategoria materialDaCategoria(int categoria)
{
    switch (categoria) {
    case 1: case 10: return {1001, "KG", 4};     // cattle
    case 2: return {1031, "UN", 3};              // packaging tape
    case 3: case 42: return {1010, "UN", 1};     // freight
    case 4: case 6: return {1901, "KG", 1};      // returned carcasses
    case 8: case 61: return {1011, "UN", 1};     // services
    case 31: case 32: case 33: return {1007, "UN", 1};
    case 60: return {1021, "LT", 1};
    default: return {1003, "KG", 1};
    }
}

void remessaParaArmazenagem(platform::db::Connection& c)
{
    static const char* const rows[] = {
        // The packaging bought on the demo invoices of packaging, kept apart from the boxes
        // whose costs the item roads show.
        "INSERT INTO korva_mat.material (codigo_material, descricao, nome, codigo_unidade_medida, codigo_almoxarifado,"
        " tipo_material, id_classificacao_fiscal, situacao) VALUES (1031, 'FITA ADESIVA PARA CAIXAS',"
        " 'FITA ADESIVA PARA CAIXAS', 'UN', 3, 'M', 2, 'D')",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo, quantidade) VALUES (1031, 2, 1, 0)",
        "INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo, quantidade) VALUES (1031, 3, 1, 0)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, importacao, estoque, realizar_apontamento_ret_rem, credita_icms, credita_ipi,"
        " objeto_custo_item_nota_entrada) VALUES (62, 'RETORNO DE REMESSA PARA ARMAZENAGEM', 1, 0, 0, 0, 1, 1, 0, 0, 0)",
        // The return of stored goods is not taxed: ICMS 090, IPI 003, PIS/COFINS 70, no credit.
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 62, 'MS', 'MS',"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1102, '090', 0, 0, 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota, credita_ipi, debita_ipi, usuario_criacao, data_criacao)"
        " VALUES (korva_fis.sq_parametro_imp_ent_ipi.NEXTVAL, 62, TO_DATE('01/01/2024', 'DD/MM/YYYY'), '003', 0, 0, 0,"
        " 'KORVA', SYSDATE)",
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " data_inicial, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido, credita_pis,"
        " credita_cofins, usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 62,"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), '70', 0, 0, 0, 0, 0, 'KORVA', SYSDATE)",
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, remessa_armazenagem)"
        " VALUES (1, 'REMESSA PARA ARMAZENAGEM', 1)",
        "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, remessa_armazenagem)"
        " VALUES (2, 'VENDA', 0)",
        // Embalagens Pantanal keeps the company's boxes in storage: it is also a customer.
        "INSERT INTO korva_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES (213, 5, 'EMBALAGENS PANTANAL LTDA')",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, codigo_unidade_medida, descricao,"
        " descricao_faturamento) VALUES (5010, 1002, 'UN', 'CAIXA DE PAPELAO 20 KG', 'CAIXA DE PAPELAO ONDULADO 20 KG')",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao,"
        " data_saida, data_emissao, codigo_cliente, sequencial_categoria_pedido, valor_total) VALUES"
        " (9501, 1, 880, '1', 'NFE', 'I', TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 20, 213, 1, 2500)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
        " codigo_unidade_medida, quantidade, valor_unitario) VALUES (95011, 9501, 5010, 'UN', 1000, 2.5)",
        // A sale to the same customer is no remittance.
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao,"
        " data_saida, data_emissao, codigo_cliente, sequencial_categoria_pedido, valor_total) VALUES"
        " (9502, 1, 881, '1', 'NFE', 'I', TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 213, 2, 500)",
        "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
        " codigo_unidade_medida, quantidade, valor_unitario) VALUES (95021, 9502, 5010, 'UN', 200, 2.5)",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));
}

// One item for each invoice that has none, worth the invoice's products value: ten units of
// the category's material, without taxes (the demo invoices carry no tax rows). The total of
// an invoice whose items were added elsewhere follows its products value.
void itensDasNotasSemItens(platform::db::Connection& c)
{
    auto notas = c.prepare(QStringLiteral(
        "SELECT n.sequencial_nota_entrada, n.sequencial_categoria_entrada, n.codigo_empresa, n.total_produtos,"
        "       CASE WHEN NVL(f.uf, NVL(cl.uf, e.uf)) = e.uf THEN 1101 ELSE 2101 END cfop"
        "  FROM korva_mat.nota_entrada n"
        "  JOIN korva_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
        "  LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"
        "  LEFT JOIN korva_fin.cliente cl ON cl.codigo_cliente = n.codigo_cliente"
        " WHERE NOT EXISTS (SELECT 1 FROM korva_mat.item_entrada i"
        "                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"
        "   AND NVL(n.total_produtos, 0) > 0"
        " ORDER BY n.sequencial_nota_entrada"));
    notas->execute();
    struct Nota {
        double sequencial, categoria, empresa, total, cfop;
    };
    std::vector<Nota> lista;
    while (notas->next())
        lista.push_back({notas->asDouble(0), notas->asDouble(1), notas->asDouble(2), notas->asDouble(3), notas->asDouble(4)});
    notas.reset();
    for (const Nota& n : lista) {
        const MaterialDaCategoria m = materialDaCategoria(int(n.categoria));
        const int almoxarifado = n.empresa == 2 ? 2 : m.almoxarifado;
        const QVariant item = c.scalar(QStringLiteral("SELECT korva_mat.sq_item_entrada.NEXTVAL FROM DUAL"));
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                      " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade,"
                      " quantidade_und, quantidade_conversao, valor_unitario_item, valor_unitario, valor_mercadoria,"
                      " valor_total, valor_ipi, codigo_natureza_operacao, codigo_situacao_tributaria,"
                      " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, ipi,"
                      " credita_icms, credita_ipi, credita_pis, credita_cofins, aplicacao_direta, utilizacao)"
                      " VALUES (:1, :2, :3, :4, :5, :6, :6, 10, 10, 10, :7, :7, :8, :8, 0, :9, '090', '003', '70', '70',"
                      " 0, 0, 0, 0, 0, 0, 0, 'C')"),
                  {item, n.sequencial, m.material, almoxarifado, n.empresa, QString::fromLatin1(m.unidade),
                   n.total / 10, n.total, n.cfop});
    }
    // Invoices whose items were made elsewhere: a header with payable titles keeps its value
    // and gets an item of mineral salt for the rest; any other header takes its items' sum.
    auto diferentes = c.prepare(QStringLiteral(
        "SELECT n.sequencial_nota_entrada, n.codigo_empresa, NVL(n.total_produtos, 0),"
        "       (SELECT SUM(i.valor_mercadoria) FROM korva_mat.item_entrada i"
        "         WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada) itens,"
        "       (SELECT COUNT(*) FROM korva_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada)"
        "  FROM korva_mat.nota_entrada n"
        " WHERE EXISTS (SELECT 1 FROM korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"
        " ORDER BY n.sequencial_nota_entrada"));
    diferentes->execute();
    struct Diferenca {
        double sequencial, empresa, produtos, itens, titulos;
    };
    std::vector<Diferenca> difs;
    while (diferentes->next())
        difs.push_back({diferentes->asDouble(0), diferentes->asDouble(1), diferentes->asDouble(2), diferentes->asDouble(3),
                        diferentes->asDouble(4)});
    diferentes.reset();
    for (const Diferenca& d : difs) {
        const double resto = std::round((d.produtos - d.itens) * 100) / 100;
        if (resto == 0)
            continue;
        if (d.titulos > 0 && resto > 0) {
            const QVariant item = c.scalar(QStringLiteral("SELECT korva_mat.sq_item_entrada.NEXTVAL FROM DUAL"));
            c.execute(QStringLiteral(
                          "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                          " codigo_material, codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada,"
                          " quantidade, quantidade_und, quantidade_conversao, valor_unitario_item, valor_unitario,"
                          " valor_mercadoria, valor_total, valor_ipi, codigo_natureza_operacao, codigo_situacao_tributaria,"
                          " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, ipi,"
                          " credita_icms, credita_ipi, credita_pis, credita_cofins, aplicacao_direta, utilizacao)"
                          " VALUES (:1, :2, 1003, :3, :4, 'KG', 'KG', 1, 1, 1, :5, :5, :5, :5, 0, 1101, '090', '003', '70',"
                          " '70', 0, 0, 0, 0, 0, 0, 0, 'C')"),
                      {item, d.sequencial, d.empresa == 2 ? 2 : 1, d.empresa, resto});
        } else {
            c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = :1 WHERE sequencial_nota_entrada = :2"),
                      {d.itens, d.sequencial});
        }
    }
    // A header whose products are its items' sum keeps a total that matches them.
    c.execute(QStringLiteral(
        "UPDATE korva_mat.nota_entrada n SET valor_total = NVL(total_produtos, 0) + NVL(valor_servico, 0)"
        "       + NVL(valor_ipi, 0) + NVL(frete, 0) + NVL(despesas_acessorias, 0) - NVL(descontos, 0)"
        " WHERE NVL(valor_total, 0) <> NVL(total_produtos, 0) + NVL(valor_servico, 0) + NVL(valor_ipi, 0) + NVL(frete, 0)"
        "       + NVL(despesas_acessorias, 0) - NVL(descontos, 0)"
        "   AND NVL(n.total_produtos, 0) = (SELECT NVL(SUM(i.valor_mercadoria), 0) FROM korva_mat.item_entrada i"
        "                                   WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"));
}

} // namespace

void itensNotas(platform::db::Connection& c)
{
    remessaParaArmazenagem(c);
    itensDasNotasSemItens(c);
}

} // namespace bizdb::demo
