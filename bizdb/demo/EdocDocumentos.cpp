// Demo rows of the document manager's "Documentos": load 5903 of company 1 with two authorised
// NF-e of customer 211 (MERCADO CENTRAL DE CARNES LTDA), and a return of that customer.
//
// - Invoice 8903 (NF-e 59003): one title of the wallet species 5916 "DUPLICATA CARTEIRA" (type
//   'CA'): a duplicata, printed by the boleto window's report (korva.config_korva.imprime_duplicata
//   'PADRAO').
// - Invoice 8904 (NF-e 59004): one open title on Bradesco's account 12 (remittance SM): its
//   boleto is shown.
// - Invoice 8905 (NF-e 59005, load 5904, 45 days old) whose delivery stub never came back:
//   company 1 lists stubs out for more than 30 days (korva_ven.parametros.dias_retorno_canhoto).
// - The return invoice 8906 (its own NF-e 59006, authorised) of occurrence bulletin 5903, settled
//   by credit (OPCAO_DEVOLUCAO 'C') with its voucher not used yet: its return voucher.
//
// `korva-host --edoc romaneio:5903` → tick both NF-e → "Documentos": the duplicata of 8903, the
// boleto of 8904, then the stub list naming 8905; `--edoc nfe:59006` → "Documentos": the voucher.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QVariant>

namespace bizdb::demo {

namespace {

// Builds 43 digits and hands them to completaChaveAcesso, one short of the 44 an NF-e access key
// has. The fixed parts and the yyMM of the issue date are followed by the number padded to 9
// digits and the code padded to 8: 59003 gives 000059003, and code 590033 gives 00590033.
QString chaveDocumentosNFe(const QDate& emissao, qint64 numero, int codigo)
{
    // The padding only widens. A number above 9 digits or a code above 8 would go in whole and
    // make the key too long, so both must stay within those widths.
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
                               + QStringLiteral("1") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

} // namespace

// Writes the settings first, then the two loads, the three sales with their titles, and last the
// return with its bulletin and NF-e. Customer 211, account 12 and species 5913 are used but not
// inserted here, so they have to be in the database beforehand. Most keys are fixed numbers that
// tie the rows together, so changing one means changing it wherever it is repeated.
void edocDocumentos(platform::db::Connection& c)
{
    // Order matters: species 5916 comes before the row that pairs it with account 12, the account
    // the titles below use. The first UPDATE has no WHERE and changes every row of config_korva,
    // while the second touches company 1 alone. An UPDATE that matches no row changes nothing, so
    // those rows must already exist.
    const char* const linhas[] = {
        "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (5916, 'DUPLICATA CARTEIRA', 'CA')",
        "INSERT INTO korva_fin.homologacao_boleto (id_homologacao_boleto, id_especie_cobranca, sequencial_conta_corrente, homologado)"
        " VALUES (5903, 5916, 12, 1)",
        "UPDATE korva.config_korva SET imprime_duplicata = 'PADRAO'",
        "UPDATE korva_ven.parametros SET dias_retorno_canhoto = 30 WHERE codigo_empresa = 1",
    };
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    // Read once, so that the dates derived from it agree even if the run crosses midnight. Only
    // data_criacao differs, taking SYSDATE from the database clock.
    const QDate hoje = QDate::currentDate();
    // 45 days is 15 past the limit of 30 set above, so the invoice stays overdue for its stub
    // whatever day the demo is loaded.
    const QDate antiga = hoje.addDays(-45);
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora,"
                             " placa_veiculo, possui_romaneio_transbordo) VALUES (5903, 1, :1, 1, 'HTK2B45', 0)"),
              {hoje});
    // The old invoice gets a load of its own, with the same date, which keeps it out of load 5903.
    c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora,"
                             " placa_veiculo, possui_romaneio_transbordo) VALUES (5904, 1, :1, 1, 'HTK2B45', 0)"),
              {antiga});
    // One entry feeds the five inserts of the loop: order, NF-e, invoice, title and the link
    // between the last two.
    const struct {
        // The species is what separates the duplicata (5916) from the boletos (5913), since bank
        // and account are the same for all three titles.
        int nfe, saida, pedido, romaneio, especie;
        // Used for the NF-e, the invoice and the title alike, so the three totals agree.
        double valor;
        QDate emissao;
    } notas[] = {{59003, 8903, 5903, 5903, 5916, 1200, hoje},
                 {59004, 8904, 5904, 5903, 5913, 800, hoje},
                 {59005, 8905, 5905, 5904, 5913, 950, antiga}};
    for (const auto& n : notas) {
        // A placeholder number used twice takes the same value: :1 fills both the order's key and
        // its number, so four values serve five places.
        c.execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                 " sequencial_romaneio, data_emissao, situacao, id_especie_cobranca)"
                                 " VALUES (:1, :1, 1, 211, :2, :3, 'F', :4)"),
                  {n.pedido, n.romaneio, n.emissao, n.especie});
        // sequencial_nota already names the invoice that the next insert creates, and that invoice
        // points back through id_nota_fiscal. The code passed for the key is the number times ten
        // plus 3, as in 59004 giving 590043, which keeps the keys distinct.
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total,"
                                 " modalidade_frete) VALUES (:1, 1, :2, :3, 'A', 1, 0, 'KORVA', SYSDATE, 1, :4, '1', :1, 'NFE', 'F',"
                                 " 211, 'MERCADO CENTRAL DE CARNES LTDA', '45678901000175', 'MS', 'CAMPO GRANDE', 'VENDA DE PRODUCAO',"
                                 " :4, 1, :5, :5, 9)"),
                  {n.nfe, n.saida, chaveDocumentosNFe(n.emissao, n.nfe, n.nfe * 10 + 3), n.emissao, n.valor});
        // :2 is both the printed number and id_nota_fiscal, which works because the NF-e above
        // uses one value for its id and its number.
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, sequencial_romaneio, situacao, data_saida, valor_total, codigo_cliente, data_emissao,"
                                 " id_nota_fiscal) VALUES (:1, 1, :2, '1', 'NFE', :3, :4, 'A', :5, :6, 211, :5, :2)"),
                  {n.saida, n.nfe, n.pedido, n.romaneio, n.emissao, n.valor});
        // The key is shifted from the invoice's: 8903, 8904 and 8905 give titles 5904, 5905 and
        // 5906. Each falls due 30 days after issue, so the title of 8905 is already 15 days past
        // due.
        c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                 " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria,"
                                 " percentual_mora_diaria, codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice)"
                                 " VALUES (:1, 1, 211, :2, '001', :3, :4, :5, 0, 2, 0.5, 0.033, 237, 12, :6, 1)"),
                  {n.saida - 8903 + 5904, QStringLiteral("%1-1").arg(n.saida), n.emissao, n.emissao.addDays(30), n.valor, n.especie});
        // Repeats the key formula of the title insert; the two must change together or the link
        // would name another title.
        c.execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                 " VALUES (:1, :2)"),
                  {n.saida - 8903 + 5904, n.saida});
    }

    // The customer's return of part of 8903, settled by a credit voucher.
    c.execute(QStringLiteral(
                  "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_cliente, nota_entrada, serie, especie,"
                  " data_emissao, data_entrada, valor_total, total_produtos, descontos, frete, despesas_acessorias, valor_ipi,"
                  " substituicao_icms, valor_servico, senha, origem, conferida, situacao, sequencial_categoria_entrada, codigo_indice,"
                  " id_modelo_documento_efd, importada, tipo_frete, tipo_documentos_relacionados, rateio_manual, voucher, voucher_utilizado,"
                  " id_boletim_ocorrencia_dev, id_nota_fiscal)"
                  " VALUES (korva_mat.sq_nota_entrada.NEXTVAL, 1, 211, 8906, '1', 'NFE', :1, :1, 240, 240, 0, 0, 0, 0, 0, 0, korva_mat.sq_senha_nota.NEXTVAL, 'D', 'N',"
                  " 'A', 4, 1, 1, 0, 'C', 'NE', 0, 1, 0, 5903, 59006)"),
              {hoje});
    // The returned carcasses: 24 kg at 10.00, the invoice's products value.
    c.execute(QStringLiteral(
        "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade,"
        " quantidade_und, quantidade_conversao, valor_unitario_item, valor_unitario, valor_mercadoria,"
        " valor_total, valor_ipi, codigo_natureza_operacao, codigo_situacao_tributaria,"
        " situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, icms, ipi,"
        " credita_icms, credita_ipi, credita_pis, credita_cofins, aplicacao_direta, utilizacao)"
        " VALUES (korva_mat.sq_item_entrada.NEXTVAL, korva_mat.sq_nota_entrada.CURRVAL, 1901, 1, 1, 'KG', 'KG', 24, 24, 24,"
        " 10, 10, 240, 240, 0, 1101, '090', '003', '70', '70', 0, 0, 0, 0, 0, 0, 0, 'C')"));
    // CURRVAL gives the key drawn by the entry invoice above, and Oracle allows it only after a
    // NEXTVAL in the same session, so this must follow that insert on the same connection. The
    // entry already carries bulletin 5903 and NF-e 59006, so the ids here and below have to match
    // it.
    c.execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, codigo_empresa,"
                             " codigo_cliente, data, sequencial_pedido, operacao, sequencial_nota_entrada, sequencial_nota_saida,"
                             " opcao_devolucao) VALUES (5903, 5903, 1, 211, :1, 5903, 'P', korva_mat.sq_nota_entrada.CURRVAL, 8903, 'C')"),
              {hoje});
    // Must also run before another entry invoice draws from the sequence, or sequencial_nota would
    // point to the wrong one. Unlike the sales, tipo_documento is 0 and the origin is 'DE'. The
    // 240 matches the returned item, 24 kg at 10.00.
    c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso, situacao,"
                             " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento,"
                             " especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest, natureza_operacao,"
                             " data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total, modalidade_frete)"
                             " VALUES (59006, 1, korva_mat.sq_nota_entrada.CURRVAL, :1, 'A', 1, 0, 'KORVA', SYSDATE, 0, :2, '1', 59006, 'NFE', 'DE', 211,"
                             " 'MERCADO CENTRAL DE CARNES LTDA', '45678901000175', 'MS', 'CAMPO GRANDE', 'DEVOLUCAO DE VENDA', :2, 1,"
                             " 240, 240, 9)"),
              {chaveDocumentosNFe(hoje, 59006, 590063), hoje});
}

} // namespace bizdb::demo
