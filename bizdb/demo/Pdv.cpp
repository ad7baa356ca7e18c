// Demo rows of the point of sale (korva_pdv): company 1's settings on the demo manager
// (korva-manager-demo, 127.0.0.1:8090; the SAT stand-in on 8092), point of sale 1 (NFC-e,
// PDF printed here) and point of sale 2 (CF-e SAT), customers, products, payment forms and
// card operators, and the coupons a new user walks:
//   6001 in typing: three items, a card receipt through the terminal and a cash receipt
//        with change (korva-host --cupom 6001 → Enviar NFC-e → authorised → Cancelar);
//   6002 in typing for the CPF of eleven zeros (no recipient);
//   6003 authorised, with its key and protocol;
//   6004 in typing on the SAT point of sale (Enviar CF-e).
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace bizdb::demo {

namespace {

// The key of an NFC-e of company 1 in Mato Grosso do Sul: state 50, year and month, CNPJ,
// model 65, series, number, emission form 1 and code.
QString chaveNFCeDemo(const QDate& emissao, int serie, qint64 numero, int codigo)
{
    // The pieces give 2+4+14+2+3+9+1+8 = 43 digits, one short of the 44 of an access key, and
    // completaChaveAcesso takes it from there. The zero padding holds the widths: series 1 becomes
    // 001, number 101 becomes 000000101, code 6001 becomes 00006001. arg() pads but doesn't cut,
    // so a series above 999 would lengthen the key and shift what follows. The CNPJ must stay that
    // of company 1 in the rows of pdv(), without punctuation.
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QStringLiteral("12345678000195")
                               + QStringLiteral("65") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                               + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1")
                               + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

// Works out an item's amounts from quantity, price and cst, so a call gives no tax figures.
// Nothing is added up on the coupon row: whoever changes a quantity or price here must also adjust
// the receipts and the change given in pdv() by hand.
void itemPdv(platform::db::Connection& c, qint64 cupom, int seq, int produto, double qtd, double unitario, const char* cst,
             double desconto = 0)
{
    // Rounds to whole cents before the taxes are taken, so they start from the amount that is
    // stored: 1.235 × 69.90 = 86.3265 gives 8633 cents, then 86.33. The divisor is 100.0 because
    // an integer division would drop the cents.
    const double bruto = qRound64(qtd * unitario * 100) / 100.0;
    // Compares the whole text: "000" turns on the ICMS base, rate and value together, and another
    // code, such as the "060" of product 3, writes zeros in the three columns.
    const bool tributado = QLatin1String(cst) == QLatin1String("000");
    // The numbers let one value serve several columns: :6 is the gross value and also the PIS and
    // COFINS base, :14 fills both tax totals. A new column must keep the list below in step.
    // Multiplying by the percentage gives cents directly: for 86.33, ICMS is 1467.61, so 14.68;
    // PIS 1.42; COFINS 6.56; approximate taxes 27.15. No discount is stored as NULL and not as 0,
    // and a given one stands beside valor_bruto without being subtracted from it.
    c.execute(QStringLiteral("INSERT INTO korva_pdv.cupom_item (id_cupom_item, id_cupom, sequencial_ins, id_produto, codigo_barra,"
                             " codigo_natureza_operacao, quantidade, valor_unitario, valor_bruto, valor_desconto, origem, icms_cst,"
                             " icms_base_calculo, icms_aliquota, icms_valor, pis_cst, pis_base_calculo, pis_aliquota, pis_valor,"
                             " cofins_cst, cofins_base_calculo, cofins_aliquota, cofins_valor, valor_aproximado_tributos,"
                             " valor_total_tributos)"
                             " VALUES (korva_pdv.sq_cupom_item.NEXTVAL, :1, :2, :3, NULL, '5102', :4, :5, :6, :7, 0, :8, :9, :10, :11,"
                             " '01', :6, 1.65, :12, '01', :6, 7.6, :13, :14, :14)"),
              {cupom, seq, produto, qtd, unitario, bruto, desconto > 0 ? QVariant(desconto) : QVariant(), QString::fromLatin1(cst),
               tributado ? bruto : 0.0, tributado ? 17.0 : 0.0, tributado ? qRound64(bruto * 17) / 100.0 : 0.0,
               qRound64(bruto * 1.65) / 100.0, qRound64(bruto * 7.6) / 100.0, qRound64(bruto * 31.45) / 100.0});
}

// The caller chooses the id, unlike in itemPdv, which draws it from a sequence, because the
// terminal operation of coupon 6001 has to name its receipt. Operator and protocol left out become
// empty variants and are stored as NULL.
void recebimentoPdv(platform::db::Connection& c, qint64 id, qint64 cupom, int forma, double valor, const char* origem,
                    const QVariant& operadora = {}, const QVariant& protocolo = {})
{
    // valor is the part of the sale this receipt covers and not the money handed over; the change
    // is kept on the coupon row.
    c.execute(QStringLiteral("INSERT INTO korva_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, id_forma_pagamento, valor,"
                             " origem, id_operadora_cartao, protocolo_autorizacao) VALUES (:1, :2, :3, :4, :5, :6, :7)"),
              {id, cupom, forma, valor, QString::fromLatin1(origem), operadora, protocolo});
}

} // namespace

// Inserts the registers first and then the coupons, which refer to them by fixed numbers: points
// of sale 1 and 2, customers 1 and 2, products 1 to 3, payment forms 1 to 3. Because the ids are
// fixed, a second run on the same database would insert the same ids again. The dates follow the
// clock, so the coupons look recent whenever the demo is built.
void pdv(platform::db::Connection& c)
{
    // The order matters where a row names another: cities come before postal codes, fiscal
    // classifications before products, and entity 6901 before operator 4, which has no CNPJ of its
    // own and points to that entity. A statement may run over several literals, which the compiler
    // joins; only the comma ends it, so a forgotten comma would glue two statements into one.
    const char* const linhas[] = {
        "INSERT INTO korva_pdv.cidade (codigo_ibge, nome, uf) VALUES (5002704, 'CAMPO GRANDE', 'MS')",
        "INSERT INTO korva_pdv.cidade (codigo_ibge, nome, uf) VALUES (5003207, 'CORUMBA', 'MS')",
        "INSERT INTO korva_pdv.cep (cep, codigo_ibge) VALUES ('79002-000', 5002704)",
        "INSERT INTO korva_pdv.cep (cep, codigo_ibge) VALUES ('79010-100', 5002704)",
        "INSERT INTO korva_pdv.cep (cep, codigo_ibge) VALUES ('79300-000', 5003207)",
        "INSERT INTO korva_pdv.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, numero,"
        " bairro, cidade, uf, cep, fone, regime_tributario) VALUES (1, 'FRIGORIFICO VALE VERDE LTDA', 'VALE VERDE',"
        " '12.345.678/0001-95', '123456789', 'AVENIDA DAS BANDEIRAS', '1200', 'CENTRO', 'CAMPO GRANDE', 'MS', '79002-000',"
        " '(67) 3321-4455', 3)",
        "INSERT INTO korva_pdv.parametros (codigo_empresa, edoc_usuario, edoc_host, edoc_porta, edoc_grupo, edoc_senha,"
        " edoc_serie_scan, edoc_motivos_contingencia, edoc_delimitador, versao_xml_nfce, versao_xml, impressoras_edoc,"
        " identificacao_ambiente_nfce, sat_delimitador, cnpj_software_house, cnpj_resp_tecnico, nome_resp_tecnico,"
        " email_resp_tecnico, fone_resp_tecnico) VALUES (1, 'valeverde', '127.0.0.1', '8090', 'VALEVERDE', 'EDOC_SENHA', '900',"
        " 'Falha de comunicação com a SEFAZ;Queda de energia;', '|', '4.00', '4.00', 'CAIXA01', 2, '|', '33444555000166',"
        " '33444555000166', 'KORVA SISTEMAS', 'suporte@korva.com.br', '6733001122')",
        "INSERT INTO korva_pdv.parametro_empresa (codigo_empresa, sat_id_modelo_documento) VALUES (1, 59)",
        "INSERT INTO korva_pdv.parametros_venda (codigo_empresa, serie) VALUES (1, '2')",
        "INSERT INTO korva_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES (65, '65', 'NFC-e')",
        "INSERT INTO korva_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES (59, '59', 'CF-e SAT')",
        "INSERT INTO korva_pdv.pdv (sequencial_pdv, codigo_empresa, descricao, ativo, modo_integracao, tipo_emissao,"
        " nfce_impressora, forma_impressao, serie_nota) VALUES (1, 1, 'CAIXA 01 - AÇOUGUE', 1, 'ONLINE', 1, 'CAIXA01', 'L', '1')",
        "INSERT INTO korva_pdv.pdv (sequencial_pdv, codigo_empresa, descricao, ativo, modo_integracao, tipo_emissao,"
        " nfce_impressora, forma_impressao, serie_nota, sat_porta, sat_ip, sat_serie, sat_versao, sat_sign_ac, sat_cnpj, sat_grupo,"
        " sat_usuario, sat_senha) VALUES (2, 1, 'CAIXA 02 - SAT', 1, 'ONLINE', 1, 'CAIXA02', 'E', '1', '8092', '127.0.0.1',"
        " '900004019', '0.08', 'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT', '12345678000195', 'VALEVERDE', 'valeverde',"
        " 'EDOC_SENHA')",
        "INSERT INTO korva_pdv.cliente (id_cliente, razao_social, cpf_cnpj, tipo_pessoa, endereco, numero, bairro, cep, fone)"
        " VALUES (1, 'MARIA APARECIDA DOS SANTOS', '52998224725', 'F', 'RUA 14 DE JULHO ', '250', 'CENTRO', '79010-100',"
        " '(67) 99123-4567')",
        "INSERT INTO korva_pdv.cliente (id_cliente, razao_social, cpf_cnpj, tipo_pessoa) VALUES (2, 'CONSUMIDOR FINAL',"
        " '00000000000', 'F')",
        "INSERT INTO korva_pdv.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, codigo_cest) VALUES (1, '0201.30.00',"
        " '17.084.00')",
        "INSERT INTO korva_pdv.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, codigo_cest) VALUES (2, '1601.00.00',"
        " '17.077.00')",
        "INSERT INTO korva_pdv.produto (id_produto, codigo_produto, descricao, codigo_unidade_medida, id_classificacao_fiscal)"
        " VALUES (1, '1001', 'PICANHA BOVINA RESFRIADA', 'KG', 1)",
        "INSERT INTO korva_pdv.produto (id_produto, codigo_produto, descricao, codigo_unidade_medida, id_classificacao_fiscal)"
        " VALUES (2, '1002', 'CONTRA FILE BOVINO', 'KG', 1)",
        "INSERT INTO korva_pdv.produto (id_produto, codigo_produto, descricao, codigo_unidade_medida, id_classificacao_fiscal)"
        " VALUES (3, '2001', 'LINGUIÇA TOSCANA AÇOUGUE', 'KG', 2)",
        "INSERT INTO korva_pdv.natureza_operacao (codigo_natureza_operacao, descricao) VALUES ('5102', 'VENDA DE MERCADORIA')",
        "INSERT INTO korva_pdv.forma_pagamento (id_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo) VALUES (1,"
        " 'DINHEIRO', '01', 1)",
        "INSERT INTO korva_pdv.forma_pagamento (id_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo) VALUES (2,"
        " 'CARTÃO DE CRÉDITO', '03', 1)",
        "INSERT INTO korva_pdv.forma_pagamento (id_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo) VALUES (3,"
        " 'CARTÃO DE DÉBITO', '04', 1)",
        "INSERT INTO korva_pdv.forma_pagamento (id_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo) VALUES (4,"
        " 'VALE ALIMENTAÇÃO', '10', 1)",
        "INSERT INTO korva_pdv.forma_pagamento (id_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo) VALUES (5,"
        " 'PIX', '17', 1)",
        "INSERT INTO korva_pdv.operadora_cartao (id_operadora_cartao, descricao, rede_cartao, cnpj) VALUES (1, 'VISA CREDITO',"
        " 'REDE', '01425787000104')",
        "INSERT INTO korva_pdv.operadora_cartao (id_operadora_cartao, descricao, rede_cartao, cnpj) VALUES (2, 'ELO DEBITO',"
        " 'CIELO', '01027058000191')",
        "INSERT INTO korva_pdv.operadora_cartao (id_operadora_cartao, descricao, rede_cartao, cnpj) VALUES (3, 'ALELO',"
        " 'ALELO', '04740876000125')",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES (6901,"
        " 'REDECARD INSTITUICAO DE PAGAMENTO', 'J', '10.440.482/0001-54', 'SP', 'SAO PAULO', 1)",
        "INSERT INTO korva_pdv.operadora_cartao (id_operadora_cartao, descricao, rede_cartao, cnpj, id_entidade) VALUES (4,"
        " 'MASTERCARD CREDITO', 'REDE', NULL, 6901)",
        "INSERT INTO korva_pdv.categoria_pedido (sequencial_categoria_pedido, descricao, utiliza_intermediador) VALUES (1,"
        " 'VENDA BALCÃO', 0)",
    };
    // The literals hold accented text such as AÇOUGUE, so they are read as UTF-8; Latin-1 would
    // turn an accented letter into two characters.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    // The clock is read once and shared, so the coupons keep their distances from one another:
    // 6001 is ten minutes old, 6002 five and 6004 two.
    const QDateTime agora = QDateTime::currentDateTime();
    // The full date and time matter here, since the key of 6003 takes its year and month from this
    // value. On 1 March the key of 6003 carries month 02, while those of 6001 and 6002 carry 03.
    const QDateTime ontem = agora.addDays(-1);
    // Writes the coupon's head only. Items and receipts follow in separate calls with the same id,
    // and the access key comes later through an UPDATE. Situation D stands for in typing and A for
    // authorised.
    auto cupom = [&](qint64 id, int pdv, qint64 numero, const QString& situacao, const QVariant& cpf, const QVariant& cliente,
                     const QDateTime& criacao, double troco) {
        // The point of sale decides the document model, written once as a number and once as text:
        // 2 gives 59 and "59", another gives 65 and "65". A further SAT point of sale would need
        // this test widened. :7 sets both the issue date and the creation date. The tax totals
        // stay 0 on the head, although the items carry their own.
        c.execute(QStringLiteral("INSERT INTO korva_pdv.cupom (id_cupom, codigo_empresa, sequencial_pdv, numero_cupom, serie,"
                                 " serie_nfe, situacao, tipo_nota, tipo_emissao_nfce, id_modelo_documento_efd,"
                                 " codigo_modelo_documento, data_emissao, criacao_user, criacao_data, cpf, id_cliente,"
                                 " sequencial_categoria_pedido, valor_troco, valor_aproximado_tributos, valor_total_tributos)"
                                 " VALUES (:1, 1, :2, :3, '1', '2', :4, 'NFCE', 1, :5, :6, :7, 'KORVA', :7, :8, :9, 1, :10, 0, 0)"),
                  {id, pdv, numero, situacao, pdv == 2 ? 59 : 65, pdv == 2 ? QStringLiteral("59") : QStringLiteral("65"), criacao, cpf,
                   cliente, troco});
    };
    // 6001: three items (146.45 after a discount of 1.50); 100.00 on a credit card through
    // the terminal and 46.45 in cash, for which the customer hands 50.00 (change 3.55).
    cupom(6001, 1, 101, QStringLiteral("D"), QStringLiteral("52998224725"), 1, agora.addSecs(-600), 3.55);
    // 1.235 × 69.90 gives 86.33 gross and 14.68 of ICMS.
    itemPdv(c, 6001, 1, 1, 1.235, 69.90, "000");
    // 0.850 × 54.90 = 46.665 is rounded up to 46.67; less the discount of 1.50 it adds 45.17 to
    // the sale.
    itemPdv(c, 6001, 2, 2, 0.850, 54.90, "000", 1.50);
    // 0.500 × 29.90 gives 14.95, with zero ICMS because of "060". The sale is then 86.33 + 45.17 +
    // 14.95 = 146.45, which the two receipts below must add up to.
    itemPdv(c, 6001, 3, 3, 0.500, 29.90, "060");
    // Origin T marks the receipt taken through the terminal, the only one here with an operator
    // and an authorisation protocol.
    recebimentoPdv(c, 6101, 6001, 2, 100.00, "T", 1, QStringLiteral("AUT123456"));
    // The two values 6101 are different things, the operation's own id and the receipt it belongs
    // to. The second must equal the id given to the receipt just above, so this comes after it.
    c.execute(QStringLiteral("INSERT INTO korva_pdv.tef_operacao (id_tef_operacao, id_cupom_recebimento, tipo) VALUES (6101, 6101, 'CRT')"));
    // The row holds 46.45 and not the 50.00 handed over: 50.00 is this value plus the 3.55 of
    // change on the coupon.
    recebimentoPdv(c, 6102, 6001, 1, 46.45, "M");
    // 6002: the consumer who gives no document.
    cupom(6002, 1, 102, QStringLiteral("D"), QStringLiteral("00000000000"), 2, agora.addSecs(-300), 0);
    // One whole unit of product 3 makes 29.90, which the cash receipt covers exactly, so the
    // coupon was created with no change.
    itemPdv(c, 6002, 1, 3, 1.000, 29.90, "060");
    recebimentoPdv(c, 6103, 6002, 1, 29.90, "M");
    // 6003: authorised yesterday.
    cupom(6003, 1, 100, QStringLiteral("A"), QStringLiteral("52998224725"), 1, ontem, 0);
    // 2.000 × 69.90 gives 139.80 gross, with 23.77 of ICMS, 2.31 of PIS and 10.62 of COFINS.
    itemPdv(c, 6003, 1, 1, 2.000, 69.90, "000");
    // A debit card receipt entered by hand: with origin M and no further arguments, operator and
    // protocol stay NULL, even though the payment form is a card.
    recebimentoPdv(c, 6104, 6003, 3, 139.80, "M");
    // Series 1 and number 100 repeat what the coupon row holds, and the date is that of its issue,
    // so that key and coupon agree. The authorisation falls five seconds after the issue.
    c.execute(QStringLiteral("UPDATE korva_pdv.cupom SET chave_acesso = :1, numero_protocolo = '150260000700001',"
                             " data_autorizacao = :2 WHERE id_cupom = 6003"),
              {chaveNFCeDemo(ontem.date(), 1, 100, 6003), ontem.addSecs(5)});
    // 6004: a SAT coupon in typing.
    cupom(6004, 2, 201, QStringLiteral("D"), QStringLiteral("52998224725"), 1, agora.addSecs(-120), 0);
    // 1.000 × 54.90 is both the item's gross value and the amount of the receipt below, so there
    // is no change. Unlike the other coupons, 6004 is given no access key here.
    itemPdv(c, 6004, 1, 2, 1.000, 54.90, "000");
    recebimentoPdv(c, 6105, 6004, 3, 54.90, "M");
    // The keys the coupons in typing will carry once numbered.
    c.execute(QStringLiteral("UPDATE korva_pdv.cupom SET chave_acesso = :1, senha_chave_acesso = '00006001' WHERE id_cupom = 6001"),
              {chaveNFCeDemo(agora.date(), 1, 101, 6001)});
    // senha_chave_acesso repeats the key's eight-digit code: 6002 is padded to 00006002 inside
    // chaveNFCeDemo and written out here. Change one and the other must follow; the same holds for
    // 6001 above and for the coupon numbers 101 and 102.
    c.execute(QStringLiteral("UPDATE korva_pdv.cupom SET chave_acesso = :1, senha_chave_acesso = '00006002' WHERE id_cupom = 6002"),
              {chaveNFCeDemo(agora.date(), 1, 102, 6002)});
}

} // namespace bizdb::demo
