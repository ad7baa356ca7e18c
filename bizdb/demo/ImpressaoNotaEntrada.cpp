// The prints of an incoming invoice: the supplier of the open invoice 4148 of company 1 gets a
// customer record (290: the entity the Velmora forms print, chosen as the invoice's client in
// the print options, "Imprimir nota"); the invoice gets a carrier of its own with
// address, plate and inscription, two payable titles of the species TIT that add up to its
// total, observations, volumes and weights and its counted quantities; the purchase order
// 501/2026 has its approval level with approver and executor (what the materials receipt
// names once an order is delivered); the setting imprime_nota_entrada names the Velmora main
// layout; one invoice-form layout.
//
// The print layouts' own roads: companies 4 and 5 (the Velmora units of Ibiuna and Itajai,
// which the Velmora forms hand to their own forms) with invoices 5301 and 5302; invoices of
// 1, 20, 26 and 33 items (5303 to 5306) with and without carrier, titles and observations,
// ready to print on any layout (their client is the supplier's customer record 290); the
// species and series of company 1's sales parameters, which the Tarunel CP form numbers by.
//
// The numbering forms' and company 3's roads: company 3 with invoice 5307 (products, a
// service with its ISS, two titles), the outgoing-invoice sequences, the customer 291 with a
// cooperative rural property and its unprinted invoice 5308 with stock rows, the fiscal post.
#include "bizdb/demo/Demo.h"

namespace bizdb::demo {

namespace {

struct NotaImpressao {
    int numero;
    int empresa;
    int itens;
    int titulos;
    bool transportadora;
    const char* observacoes;
};

// Invoice `numero`: 4148's header (supplier, category, carrier), its own items of 10.50 a unit
// more per line, the totals that add up to them, the titles of species TIT splitting its total.
void notaParaImpressao(platform::db::Connection& c, const NotaImpressao& n)
{
    const double seq = c.scalar(QStringLiteral("SELECT korva_mat.sq_nota_entrada.NEXTVAL FROM dual")).toDouble();
    auto st = c.prepare(QStringLiteral("SELECT * FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148"));
    st->execute();
    QStringList colunas, valores;
    for (int i = 0; i < st->columnCount(); ++i) {
        const QString nome = st->columnName(i).toLower();
        colunas << nome;
        if (nome == QLatin1String("sequencial_nota_entrada"))
            valores << QString::number(qlonglong(seq));
        else if (nome == QLatin1String("nota_entrada"))
            valores << QString::number(n.numero);
        else if (nome == QLatin1String("senha") || nome == QLatin1String("chave_acesso_nfe"))
            valores << QStringLiteral("NULL");
        else
            valores << nome;
    }
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (%1) SELECT %2 FROM korva_mat.nota_entrada"
                             " WHERE codigo_empresa = 1 AND nota_entrada = 4148")
                  .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    double produtos = 0;
    for (int i = 0; i < n.itens; ++i) {
        const double quantidade = 10 + i;
        const double unitario = 12.5 + 10.5 * i;
        const double valor = quantidade * unitario;
        produtos += valor;
        c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                                 " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und,"
                                 " quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total, detalhes, icms,"
                                 " base_calculo_icms, codigo_natureza_operacao, quantidade_conferida)"
                                 " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1901, 1, :2, 'KG', 'KG', :3, :3, :4, :5, :5, :6, 12,"
                                 " :5, 1403, :3)"),
                  {seq, n.empresa, quantidade, unitario, valor,
                   QStringLiteral("CARCACA BOVINA RESFRIADA LOTE %1").arg(i + 1, 2, 10, QLatin1Char('0'))});
    }
    const double frete = n.transportadora ? 150.0 : 0.0;
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_empresa = :1, codigo_cliente = 290, total_produtos = :2,"
                             " valor_total = :3, frete = :4, sequencial_transportadora = :5, placa_veiculo = :6, observacoes = :7,"
                             " uso_interno = NULL, situacao = 'A' WHERE sequencial_nota_entrada = :8"),
              {n.empresa, produtos, produtos + frete, frete, n.transportadora ? QVariant(9) : QVariant(),
               n.transportadora ? QVariant() : QVariant(QStringLiteral("QAZ2E34")),
               n.observacoes ? QVariant(QString::fromUtf8(n.observacoes)) : QVariant(), seq});
    double restante = produtos + frete;
    for (int t = 0; t < n.titulos; ++t) {
        const double valor = t + 1 == n.titulos ? restante : qRound64((produtos + frete) / n.titulos * 100) / 100.0;
        restante -= valor;
        c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                                 " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo,"
                                 " origem) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, :1, 101, :2, :3, TRUNC(SYSDATE),"
                                 " TRUNC(SYSDATE) + :4, :5, 9, 'N')"),
                  {n.empresa, seq, QStringLiteral("%1/%2").arg(n.numero).arg(t + 1), 30 * (t + 1), valor});
    }
}

} // namespace

void impressaoNotaEntrada(platform::db::Connection& c)
{
    const char* const rows[] = {
        "UPDATE korva.config_korva SET imprime_nota_entrada = 'ex_imprime_nota_entrada_velmora'",
        "INSERT INTO korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, adiantamento)"
        " VALUES (9, 'TIT', 'TITULO', 0)",
        "UPDATE korva_ven.entidade SET endereco = 'RODOVIA BR 163', numero = 'KM 12', bairro = 'ZONA RURAL', cep = '79100000',"
        " rg_inscricao = '283456789', fone = '(67) 3321-4455', codigo_entidade = NVL(codigo_entidade, id_entidade)"
        " WHERE id_entidade = 3",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final) VALUES"
        " (290, 'AGROPECUARIA BOA ESPERANCA LTDA', '11.222.333/0001-81', 'MS', 3, 0)",
        "INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, tipo_entidade, cpf_cnpj, uf, cidade,"
        " endereco, numero, bairro, cep, ativa) VALUES (40, 40, 'TRANSPORTADORA SERRA AZUL LTDA', 'J', 'J', '08741562000170', 'MS',"
        " 'CAMPO GRANDE', 'AV. DUQUE DE CAXIAS', '1500', 'VILA ALBA', '79010000', 1)",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, placa_veiculo, uf_placa, cgc,"
        " inscricao_estadual, endereco, numero, bairro, cidade, uf) VALUES (9, 'TRANSPORTADORA SERRA AZUL LTDA', 40, 'HRT4B21', 'MS',"
        " '08741562000170', '284112233', 'AV. DUQUE DE CAXIAS', '1500', 'VILA ALBA', 'CAMPO GRANDE', 'MS')",
        "UPDATE korva_mat.nota_entrada SET sequencial_transportadora = 9, especie_volumes = 'CAIXAS',"
        " peso_bruto = 2150.5, peso_liquido = 2098, observacoes = 'Mercadoria conferida na portaria em duas cargas.'"
        " || CHR(10) || 'Pagamento em duas parcelas conforme pedido 501/2026; entregar no almoxarifado central.'"
        " WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "UPDATE korva_mat.item_entrada SET quantidade_conferida = quantidade_und WHERE sequencial_nota_entrada ="
        " (SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148)",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,"
        " numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo, origem)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, sequencial_nota_entrada, '4148/1', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30,"
        " ROUND(valor_total / 2, 2), 9, 'N' FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,"
        " numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo, origem)"
        " SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, sequencial_nota_entrada, '4148/2', TRUNC(SYSDATE), TRUNC(SYSDATE) + 60,"
        " valor_total - ROUND(valor_total / 2, 2), 9, 'N' FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = 4148",
        "UPDATE korva_mat.ordem_compra SET id_alcada = 1, alcada_especial = 0 WHERE ano_ordem_compra = 2026 AND numero_ordem_compra = 501",
        "UPDATE korva_mat.item_compra SET usuario = 'OPERADOR' WHERE ano_ordem_compra = 2026 AND numero_ordem_compra = 501",
        "INSERT INTO korva_mat.usuario_alcada (id_alcada, usuario) VALUES (1, 'KORVA')",
        "INSERT INTO korva_mat.usuario_alcada_especial (id_alcada, usuario) VALUES (1, 'SUPERVISOR')",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));

    // One invoice-form layout: the number, the recipient and the items of an NF-e.
    c.execute(QStringLiteral("INSERT INTO korva_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout)"
                             " VALUES (korva_fis.sq_layout_nota_fiscal.NEXTVAL, 'FORMULARIO PADRAO 180MM', :1)"),
              {QByteArray(R"({"format": "korva-report", "version": 1, "name": "FORMULARIO PADRAO 180MM",
 "page": {"width": 180, "height": 180, "orientation": "portrait", "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
 "onEmpty": "noPages",
 "bands": {"title": {"name": "Cabecalho", "height": 30, "elements": [
   {"type": "text", "name": "Numero", "pipeline": "RBpp_NotaFiscal", "field": "NUMERO_DOCUMENTO", "left": 130, "top": 2, "width": 35, "height": 6},
   {"type": "text", "name": "Destinatario", "pipeline": "RBpp_NotaFiscal", "field": "NOME_DESTINATARIO", "left": 0, "top": 12, "width": 120, "height": 5},
   {"type": "text", "name": "Documento", "pipeline": "RBpp_NotaFiscal", "field": "CNPJ_CPF_DEST", "left": 125, "top": 12, "width": 45, "height": 5}]}},
 "data": {"pipeline": "RBpp_ItemNota", "detail": {"name": "Itens", "height": 5, "elements": [
   {"type": "text", "name": "Produto", "field": "CODIGO_PRODUTO", "left": 0, "top": 0, "width": 20, "height": 4},
   {"type": "text", "name": "Descricao", "field": "DESCRICAO", "left": 22, "top": 0, "width": 90, "height": 4},
   {"type": "text", "name": "Total", "field": "TOTAL_ITEM", "left": 140, "top": 0, "width": 30, "height": 4, "align": "right"}]}}})")});
    c.execute(QStringLiteral("UPDATE korva_ven.categoria_pedido SET id_layout_nota_fiscal ="
                             " (SELECT MIN(id_layout_nota_fiscal) FROM korva_fis.layout_nota_fiscal)"));

    // A VAT-withholding receipt of supplier 101 over the two titles of invoice 4148, with the
    // company's receipt parameters: the layouts' third source ("RBpp_Imprime_Comprovante_Retencao").
    const char* const retencao[] = {
        "INSERT INTO korva_fis.parametro_comprovante_retencao (codigo_empresa, numero_timbrado, inicio_vigencia, fim_vigencia,"
        " estabelecimento, ponto_expedicao) VALUES (1, '12558745', TRUNC(SYSDATE, 'YYYY'), ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), 12) - 1,"
        " '001', '002')",
        "INSERT INTO korva_fis.comprovante_retencao_iva (id_relacionamento_retencao_iva, codigo_empresa, codigo_fornecedor,"
        " numero_comprovante, data_emissao, valor_total, valor_iva_5, valor_iva_10, percentual_retencao, valor_retido_5,"
        " valor_retido_10) VALUES (1, 1, 101, '001-002-0000001', TRUNC(SYSDATE), 11000, 0, 1000, 30, 0, 300)",
        "INSERT INTO korva_fis.comprovante_retencao_iva_tit (id_relacionamento_retencao_iva, sequencial_titulo_pagar)"
        " SELECT 1, sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo IN ('4148/1', '4148/2')",
    };
    for (const char* r : retencao)
        c.execute(QString::fromUtf8(r));

    // The Velmora units whose invoices print on their own forms, and the numbering series of
    // company 1's sales parameters.
    const char* const empresas[] = {
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (4, 'VALE VERDE ALIMENTOS IBIUNA LTDA', 'VV IBIUNA', '12.345.678/0004-38',"
        " '110042551', 'SP', 'IBIUNA', 1058, 'ABATE DE BOVINOS')",
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (5, 'VALE VERDE ALIMENTOS ITAJAI LTDA', 'VV ITAJAI', '12.345.678/0005-19',"
        " '255418890', 'SC', 'ITAJAI', 1058, 'ABATE DE BOVINOS')",
        "UPDATE korva_ven.parametros SET especie = 'NFE', serie = '1' WHERE codigo_empresa = 1",
    };
    for (const char* r : empresas)
        c.execute(QString::fromUtf8(r));
}

void impressaoNotaEntradaLeiautes(platform::db::Connection& c)
{
    const NotaImpressao notas[] = {
        {5301, 4, 3, 5, true, "Entrega da unidade de Ibiuna."},
        {5302, 5, 2, 2, true, nullptr},
        {5303, 1, 1, 0, false, nullptr},
        {5304, 1, 20, 4, true, nullptr},
        {5305, 1, 26, 2, true, "Carga de 26 lotes recebida na portaria; romaneio 8812 conferido pelo almoxarifado."},
        {5306, 1, 33, 0, false, "Frete por conta do fornecedor."},
    };
    for (const NotaImpressao& n : notas)
        notaParaImpressao(c, n);
    impressaoNotaEntradaNumeracao(c);
}

void impressaoNotaEntradaNumeracao(platform::db::Connection& c)
{
    // Company 3, whose invoices the Branquedo and Olsperi forms hand to its own form; its sales
    // parameters cross the Trevisco entry box; the outgoing-invoice sequences of companies 1
    // and 3 (two series) that the Sorvelha and Fennaldo forms number from; the customer 291
    // (a producer with a cooperative rural property) that sends the goods of invoice 5308.
    const char* const rows[] = {
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (3, 'VALE VERDE ALIMENTOS DOURADOS LTDA', 'VV DOURADOS', '12.345.678/0003-57',"
        " '283300114', 'MS', 'DOURADOS', 1058, 'ABATE DE BOVINOS')",
        "INSERT INTO korva_ven.parametros (codigo_empresa, utiliza_nfe, imprime_tipo_nota) VALUES (3, 0, 2)",
        "INSERT INTO korva_mat.nota_saida_sequencia (codigo_empresa, serie, sequencia_nota) VALUES (1, '1', 1500)",
        "INSERT INTO korva_mat.nota_saida_sequencia (codigo_empresa, serie, sequencia_nota) VALUES (3, '1', 2200)",
        "INSERT INTO korva_mat.nota_saida_sequencia (codigo_empresa, serie, sequencia_nota) VALUES (3, '2', 2150)",
        "UPDATE korva.config_korva SET codigo_posto_fiscal = '123-4'",
        "UPDATE korva_fis.classificacao_fiscal SET codigo_classificacao = 'C' || id_classificacao_fiscal"
        " WHERE codigo_classificacao IS NULL AND id_classificacao_fiscal < 100",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final, endereco, numero,"
        " bairro, cidade, cep, fone, inscricao_estadual) VALUES (291, 'JOSE APARECIDO MORAES', '52998224725', 'MS', 3, 0,"
        " 'RUA MATO GROSSO', '415', 'CENTRO', 'MARACAJU', '79150000', '(67) 3454-1200', '283771009')",
        "INSERT INTO korva_coop.propriedade_rural (id_propriedade_rural, id_entidade, endereco, bairro, cidade, uf, cep, cnpj,"
        " inscricao_estadual, inscricao_produtor) VALUES (1, 3, 'FAZENDA SANTA LUZIA, RODOVIA MS-162 KM 40', 'ZONA RURAL',"
        " 'MARACAJU', 'MS', '79150000', NULL, NULL, '2834500017')",
    };
    for (const char* r : rows)
        c.execute(QString::fromUtf8(r));

    // Invoice 5307 of company 3: products and a service (with its ISS credited), two titles.
    notaParaImpressao(c, {5307, 3, 4, 2, true, "Servico de manutencao da camara fria incluido na nota."});
    const double seq5307 = c.scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                                   " WHERE codigo_empresa = 3 AND nota_entrada = 5307")).toDouble();
    c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                             " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und,"
                             " quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total, icms, base_calculo_icms,"
                             " codigo_natureza_operacao, quantidade_conferida)"
                             " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1011, 1, 3, 'UN', 'UN', 1, 1, 850, 850, 850, 0, 0, 1403, 1)"),
              {seq5307});
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = total_produtos + 850, valor_total = valor_total + 850"
                             " WHERE sequencial_nota_entrada = :1"), {seq5307});
    c.execute(QStringLiteral("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                             " codigo_tipo_imposto, imposto_creditado) VALUES (korva_mat.sq_tributacao_entrada.NEXTVAL, :1, 11, 42.5)"),
              {seq5307});

    // Invoice 5308 of company 1, never printed, sent by the customer 291: its first Sorvelha
    // or Fennaldo print gives it the number 1501 and writes it on its items' stock rows.
    notaParaImpressao(c, {5308, 1, 3, 0, true, "Gado entregue na portaria."});
    const double seq5308 = c.scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                                   " WHERE codigo_empresa = 1 AND nota_entrada = 5308")).toDouble();
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = 291 WHERE sequencial_nota_entrada = :1"), {seq5308});
    c.execute(QStringLiteral("UPDATE korva_mat.item_entrada SET sequencial_material = 88000 + sequencial_item_entrada"
                             " WHERE sequencial_nota_entrada = :1"), {seq5308});
    c.execute(QStringLiteral("INSERT INTO korva_mat.conta_corrente_estoque (sequencial_estoque, codigo_material, codigo_almoxarifado,"
                             " sequencial_material) SELECT 88000 + sequencial_item_entrada, codigo_material, 1,"
                             " 88000 + sequencial_item_entrada FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
              {seq5308});
}

} // namespace bizdb::demo
