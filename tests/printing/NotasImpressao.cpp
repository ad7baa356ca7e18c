/*
 * Builds one goods-received invoice in the test database, row by row, from the options of a
 * request, and prepares what the print tests compare. The partner rows come first because the
 * header names the customer, then the header, and then the items, services and titles that carry
 * its number. The total is worked out before the header is written, with the same formulas the
 * item rows use later, so the two must change together. No commit is issued here: a caller who
 * wants another connection to see the invoice must see to that.
 */
#include "tests/printing/NotasImpressao.h"

#include "platform/db/Connection.h"

#include <cmath>

namespace korva::test::impressao {

double criaNota(platform::db::Connection& c, const NotaPedida& p)
{
    // One above the highest number; NVL turns the NULL of an empty table into 0, so the first
    // invoice is 1.
    const double seq = c.scalar(QStringLiteral("SELECT NVL(MAX(sequencial_nota_entrada), 0) + 1 FROM korva_mat.nota_entrada")).toDouble();
    QVariant cliente = 290;
    // Either option needs a partner of its own. With both set, the id and document are the
    // person's and the name is the long one. The ids are fixed, so a second call with the same
    // option writes the same id again.
    if (p.cpf || p.textosLongos) {
        const int entidade = p.cpf ? 9001 : 9002;
        const QString nome = p.textosLongos ? QStringLiteral("COOPERATIVA AGROINDUSTRIAL DOS PRODUTORES RURAIS DO VALE DO RIO PARDO E REGIAO")
                                            : QStringLiteral("JOAO CARLOS DA SILVA");
        // Placeholders are matched by number, not by position: :4 fills both type columns, so six
        // values serve seven places.
        c.execute(QStringLiteral("INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, tipo_entidade, cpf_cnpj,"
                                 " uf, cidade, endereco, numero, bairro, cep, fone, rg_inscricao, ativa)"
                                 " VALUES (:1, :2, :3, :4, :4, :5, 'MS', 'DOURADOS', 'RUA BAHIA', '77', 'CENTRO', '79800000',"
                                 " '(67) 3421-1000', :6, 1)"),
                  {entidade, entidade, nome, p.cpf ? QStringLiteral("F") : QStringLiteral("J"),
                   p.cpf ? QStringLiteral("123.456.789-09") : QStringLiteral("04.252.011/0001-10"),
                   p.cpf ? QStringLiteral("ISENTO") : QStringLiteral("283000111")});
        cliente = entidade;
        // cgc stays NULL, so the CPF or CNPJ is found on the entity row that id_entidade points
        // to. The long name has 78 characters and passes the cut at 100 whole.
        c.execute(QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final)"
                                 " VALUES (:1, :2, NULL, 'MS', :1, 0)"),
                  {entidade, nome.left(100)});
    }
    // Comes after the block above and replaces its customer, so with both options the foreign one
    // is on the invoice.
    if (p.remetenteExterior) {
        c.execute(QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final,"
                                 " endereco, numero, bairro, cidade, cep, fone, inscricao_estadual)"
                                 " VALUES (9003, 'ESTANCIA LA PAZ S.A.', '30712345678', 'EX', 3, 0, 'RUTA 5', '1200', 'CENTRO',"
                                 " 'ASUNCION', '99999999', '(595) 21 555', '999')"));
        cliente = 9003;
    }
    // 0 is a value that can be asked for, which is why -1 means leaving the parameter alone.
    if (p.imprimeTipoNota >= 0)
        c.execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_tipo_nota = :1 WHERE codigo_empresa = :2"),
                  {p.imprimeTipoNota, p.empresa});
    // With two items and one service: 50 + 100.5 + 200.5 = 351. With zeroNoPrimeiroItem the first
    // item adds nothing and the sum is 250.5.
    double total = 0;
    for (int i = 0; i < p.servicos; ++i)
        total += 50.0 * (i + 1);
    for (int i = 0; i < p.itens; ++i)
        total += (p.zeroNoPrimeiroItem && i == 0) ? 0 : 100.0 * (i + 1) + 0.5;
    QString obs = p.observacoes;
    // Observations given by the case win over the long sample text.
    if (p.textosLongos && obs.isEmpty())
        obs = QStringLiteral("Carga recebida em duas etapas conforme romaneio 8812; volumes conferidos pela portaria e pelo almoxarifado.\n"
                             "Divergencia de peso registrada no laudo 44/2026, a ser compensada na proxima nota do mesmo pedido de compra.\n"
                             "Transporte por conta do fornecedor.");
    // The company is :8, bound last although it stands second in the list. The invoice number is
    // 7000 plus the last three digits of the key, so key 1234 gives 7234. A carrier and a vehicle
    // plate exclude each other: one is bound and the other is NULL.
    c.execute(QStringLiteral(
                  "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, codigo_cliente,"
                  " nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos, descontos, frete,"
                  " despesas_acessorias, valor_ipi, senha, origem, situacao, sequencial_categoria_entrada, codigo_indice,"
                  " observacoes, sequencial_transportadora, placa_veiculo, especie_volumes, peso_bruto, peso_liquido)"
                  " VALUES (:1, :8, 101, :2, :3, '1', 'NFE', DATE '2026-12-10', DATE '2026-12-14', :4, :4, 0, 35.5, 0, 0,"
                  " korva_mat.sq_senha_nota.NEXTVAL, 'M', 'A', 1, 1, :5, :6, :7, 'CAIXAS', 1250.75, 1200)"),
              {seq, cliente, 7000 + int(seq) % 1000, total, obs.isEmpty() ? QVariant() : QVariant(obs),
               p.transportadora ? QVariant(9) : QVariant(), p.transportadora ? QVariant() : QVariant(QStringLiteral("ABC1D23")),
               p.empresa});
    // Replaces just the invoice total. total_produtos keeps the items' sum, and the titles below
    // are still split from that sum.
    if (p.valorTotal > 0)
        c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET valor_total = :1 WHERE sequencial_nota_entrada = :2"),
                  {p.valorTotal, seq});
    if (!p.usoInterno.isEmpty())
        c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET uso_interno = :1 WHERE sequencial_nota_entrada = :2"),
                  {p.usoInterno, seq});
    // The second item, i = 1, has quantity 2 and value 200.5, so its unit value is 100.25.
    for (int i = 0; i < p.itens; ++i) {
        const bool zero = p.zeroNoPrimeiroItem && i == 0;
        const double valor = zero ? 0 : 100.0 * (i + 1) + 0.5;
        const QString detalhe = p.textosLongos
            ? QStringLiteral("ITEM %1 - DESCRICAO COMPLEMENTAR MUITO LONGA QUE PASSA DOS QUARENTA CARACTERES").arg(i + 1, 2, 10, QLatin1Char('0'))
            : QStringLiteral("ITEM %1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Keys are the invoice key times 1000 plus the index: invoice 12 has items 12000, 12001
        // and so on. Services start at 12700, so products must stay below 700 and services below
        // 300 to keep the keys apart. The stored unit cost is 88% of the unit value at two
        // decimals: 100.25 gives 88.22.
        c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                                 " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und,"
                                 " quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total, detalhes, icms,"
                                 " base_calculo_icms, codigo_natureza_operacao, quantidade_conferida, valor_unitario)"
                                 " VALUES (:1, :2, 1901, 1, 1, 'KG', 'KG', :3, :3, :4, :5, :5, :6, :7, :5, 1403, :3, :8)"),
                  {seq * 1000 + i, seq, zero ? 0.0 : double(i + 1), zero ? 0.0 : valor / (i + 1), valor, detalhe, zero ? 0.0 : 12.0,
                   // the unit cost the closing stores (net of the ICMS credit), apart from the invoiced unit value
                   zero ? 0.0 : std::round(valor / (i + 1) * 88) / 100});
        // The item's key also serves as lot and stock-account key, so each item gets a lot of its
        // own.
        if (p.estoque) {
            c.execute(QStringLiteral("UPDATE korva_mat.item_entrada SET sequencial_material = :1 WHERE sequencial_item_entrada = :1"),
                      {seq * 1000 + i});
            c.execute(QStringLiteral("INSERT INTO korva_mat.conta_corrente_estoque (sequencial_estoque, codigo_material,"
                                     " codigo_almoxarifado, sequencial_material) VALUES (:1, 1901, 1, :1)"),
                      {seq * 1000 + i});
        }
    }
    // Same formula as in the total: 50 for the first service, 100 for the second. The description
    // is not set.
    for (int i = 0; i < p.servicos; ++i)
        c.execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                                 " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_und,"
                                 " quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total, icms,"
                                 " base_calculo_icms, codigo_natureza_operacao, quantidade_conferida)"
                                 " VALUES (:1, :2, 1011, 1, 1, 'UN', 'UN', 1, 1, :3, :3, :3, 0, 0, 1403, 1)"),
                  {seq * 1000 + 700 + i, seq, 50.0 * (i + 1)});
    // Due dates are 30 days apart, counted from 14 December: 13 January, 12 February. With no
    // titles the loop doesn't run, so the division by their number never meets a zero.
    for (int t = 0; t < p.titulos; ++t)
        c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                                 " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo)"
                                 " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, :2, DATE '2026-12-14', DATE '2026-12-14' + :3, :4, 9)"),
                  {seq, QStringLiteral("TIT-%1").arg(t + 1), 30 * (t + 1), p.valorTitulo > 0 ? p.valorTitulo : total / p.titulos});
    return seq;
}

::impressao::ContextoImpressao contextoFixo(const ::impressao::Leiaute& l, double sequencial)
{
    ::impressao::ContextoImpressao ctx = ::impressao::LeContexto(l, sequencial);
    // Replaces values in the context in memory; the invoice row keeps its own. The printed number
    // is replaced just where the layout reads one, so a layout without it gets no extra field.
    ctx.cabecalho.insert(QStringLiteral("HORA_ENTRADA"), QStringLiteral("10:15:00"));
    ctx.cabecalho.insert(QStringLiteral("NOTA_ENTRADA"), 7001);
    if (ctx.cabecalho.contains(QStringLiteral("NUMERO_IMPRESSO")))
        ctx.cabecalho.insert(QStringLiteral("NUMERO_IMPRESSO"), ctx.numeroNovo > 0 ? 7002 : 7001);
    return ctx;
}

QString marcaGravada(platform::db::Connection& outra, double sequencial)
{
    // The dash stands for NULL, so an invoice not yet marked can be told from a marked one in a
    // plain text comparison.
    return outra.scalar(QStringLiteral("SELECT NVL(USO_INTERNO, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                         {sequencial}).toString();
}

} // namespace korva::test::impressao
