// Demo rows of the fiscal-document manager: NF-e company 1 issued itself behind invoices of
// its list.
//
// Roads: the list's invoice whose NF-e is in typing → eDoc → "Envia" sends it to the demo
// manager (korva-manager-demo, 127.0.0.1:8090, password from the setting EDOC_SENHA) and it
// comes back "Autorizada" with its protocol; the return of sale in processing → "Resolve";
// the mode combo switches to EPEC and back; an authorised and a cancelled NF-e open with
// their protocols.
#include "bizdb/demo/Demo.h"

#include <QDate>
#include <QVariant>

#include <cmath>

namespace bizdb::demo {

namespace {

// Builds NF-e rows behind invoices that are already in the database, plus two documents written
// out directly: one for a card order and one in EPEC contingency. For the cattle purchases, an
// invoice without NF-e is picked by status, then a shared helper writes header, link, items and
// instalments and returns the new id, which the caller uses to add protocol or cancellation data.
// The return of sale takes another path, completing a header that already exists. The documents
// get their access keys from one key builder, so number, date and emission form in the key match
// the row.
const char* const kCnpjEmpresa1 = "12345678000195";

// The access key of an NF-e company 1 issues in Mato Grosso do Sul: state 50, year and month,
// CNPJ, model 55, series, number, emission form and code, check digit.
QString chaveEmpresa1(const QDate& emissao, int serie, qint64 numero, int forma, int codigo)
{
    // The pieces add up to 43 digits before the check digit: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8.
    // Padding keeps the positions fixed, so series 1 becomes 001 and number 71010 becomes
    // 000071010. It does not cut longer values: a series above 999 or a code of more than eight
    // digits would shift what follows. The date must be valid, because an invalid QDate formats as
    // an empty string and drops four digits.
    return completaChaveAcesso(QStringLiteral("50") + emissao.toString(QStringLiteral("yyMM")) + QLatin1String(kCnpjEmpresa1)
                               + QStringLiteral("55") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                               + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QString::number(forma)
                               + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

// The processed XML the manager returns for an authorised key.
QString xmlAutorizado(const QString& chave, qint64 numero, const QString& protocolo, double valor)
{
    // Each arg call replaces the lowest-numbered marker still left, wherever it stands, so the
    // calls follow the numbers and not the positions: %4 appears in the text before %3. The first
    // call fills both places of the key, the Id attribute and chNFe. The value is printed with a
    // point and two decimals, 61600 as 61600.00.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                          "<NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><mod>55</mod><nNF>%2</nNF></ide>"
                          "<total><ICMSTot><vNF>%4</vNF></ICMSTot></total></infNFe></NFe>"
                          "<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><nProt>%3</nProt><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(chave)
        .arg(numero)
        .arg(protocolo)
        .arg(valor, 0, 'f', 2);
}

// One line of a demo NF-e. The pointers are not owned; the callers pass string literals, which
// outlive the call.
struct ItemDemo {
    const char* codigo;
    const char* descricao;
    const char* unidade;
    // The line total is not stored: it is derived from these two, rounded to cents, both for the
    // header sum and for the item row.
    double quantidade, unitario;
};

// One NF-e behind the invoice `sequencial`: header from the invoice, items that add up to
// its products value, instalments that add up to its total. Returns the NF-e id.
qint64 nfeDaNota(platform::db::Connection& c, qint64 sequencial, const QString& situacao, int codigo,
                 const std::vector<ItemDemo>& itens, int parcelas)
{
    // The id is drawn before any insert because header, invoice link, items and instalments all
    // carry it.
    const qint64 id = c.scalar(QStringLiteral("SELECT korva_nfe.sq_nota_fiscal.NEXTVAL FROM dual")).toLongLong();
    // The invoice must exist. The header below is an INSERT ... SELECT on this same row, so an
    // unknown sequencial would add no header while the item inserts would still run.
    const qint64 numero = c.scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                   {sequencial}).toLongLong();
    // This date supplies the year and month of the key and the base of the due dates. The header
    // copies the same column, so the three agree.
    const QDate emissao = c.scalar(QStringLiteral("SELECT data_emissao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                   {sequencial}).toDate();
    double produtos = 0;
    // Each line is rounded to cents before it is added, with the same expression the item insert
    // uses. Rounding just the final sum could leave the header a cent away from its items.
    for (const ItemDemo& i : itens)
        produtos += qRound64(i.quantidade * i.unitario * 100) / 100.0;
    // Series 1 and emission form 1 are repeated as literals in the header insert below; change
    // them in both places.
    const QString chave = chaveEmpresa1(emissao, 1, numero, 1, codigo);
    // The list holds one value per distinct name, in order of first appearance, so produtos is
    // passed once although it fills both the products value and the total. The LEFT JOIN keeps the
    // header when the supplier row is missing, with an empty recipient name. The recipient's tax
    // number, city and e-mail are fixed text, whatever supplier the invoice has.
    c.execute(QStringLiteral(
                  "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso, situacao,"
                  " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento,"
                  " especie, origem, id_entidade_dest, nome_dest, cnpj_dest, ie_dest, uf_dest, cidade_dest, codigo_ibge_dest,"
                  " email_dest, natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, base_icms,"
                  " valor_icms, valor_total, modalidade_frete, informacoes_complementares)"
                  " SELECT :id, n.codigo_empresa, n.sequencial_nota_entrada, :chave, :sit, 1, 0, 'KORVA', n.data_emissao, 0,"
                  " n.data_emissao, '1', :numero, 'NFE', 'ES', n.codigo_fornecedor, f.razao_social, '11222333000181',"
                  " '283456789', 'MS', 'CAMPO GRANDE', 5002704, 'fiscal@boaesperanca.com.br', 'COMPRA DE GADO PARA ABATE',"
                  " n.data_emissao, 1, :produtos, 0, 0, :produtos, 9, 'ICMS diferido conforme regulamento estadual.'"
                  "   FROM korva_mat.nota_entrada n LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"
                  "  WHERE n.sequencial_nota_entrada = :seq"),
              {id, chave, situacao, numero, produtos, sequencial});
    // Besides linking the two rows, this takes the invoice out of notaSemNFe's choice, which
    // requires id_nota_fiscal to be null.
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_nota_fiscal = :1 WHERE sequencial_nota_entrada = :2"),
              {id, sequencial});
    // Item numbers start at 1, as the counter is raised before it is bound.
    int n = 0;
    for (const ItemDemo& i : itens)
        c.execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, ean,"
                                 " descricao, ncm, cfop, unidade, quantidade, valor_unitario, valor_total, unidade_tributavel,"
                                 " quantidade_tributavel, origem_mercadoria, cst_icms, cst_pis, cst_cofins)"
                                 " VALUES (korva_nfe.sq_item_nota.NEXTVAL, :1, :2, :3, NULL, :4, '01022990', '1101', :5, :6, :7, :8,"
                                 " :5, :6, 0, '051', '70', '70')"),
                  {id, ++n, QString::fromLatin1(i.codigo), QString::fromUtf8(i.descricao), QString::fromLatin1(i.unidade),
                   i.quantidade, i.unitario, qRound64(i.quantidade * i.unitario * 100) / 100.0});
    // Instalments of the total, the cents of the division on the last one.
    const double parcela = parcelas > 0 ? std::floor(produtos / parcelas * 100) / 100.0 : 0;
    // Rounding down keeps the first instalments from exceeding the total, and the last takes the
    // rest. For 70477.75 in two, the half is 35238.875, so the first is 35238.87 and the last
    // 35238.88, due 30 and 60 days after issue. With one instalment the last is also the first and
    // takes it all; with zero the loop does not run and the division above is skipped.
    for (int p = 1; p <= parcelas; ++p)
        c.execute(QStringLiteral("INSERT INTO korva_nfe.duplicata (id_duplicata, id_nota_fiscal, numero, data_vencimento, valor)"
                                 " VALUES (korva_nfe.sq_duplicata.NEXTVAL, :1, :2, :3, :4)"),
                  {id, p, emissao.addDays(30 * p),
                   p < parcelas ? parcela : qRound64((produtos - parcela * (parcelas - 1)) * 100) / 100.0});
    return id;
}

// The first invoice of company 1 without NF-e in the status, of the cattle category.
qint64 notaSemNFe(platform::db::Connection& c, const char* situacao)
{
    // MIN makes the pick repeatable and yields a row even when nothing matches; its NULL then
    // becomes 0 here, which stands for no invoice found.
    return c.scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                   " AND id_nota_fiscal IS NULL AND sequencial_categoria_entrada = 1 AND situacao = :1"),
                    {QString::fromLatin1(situacao)})
        .toLongLong();
}

} // namespace

// Expects company 1 to have parameter rows already, and entry invoices of category 1 in statuses
// A, O and C without an NF-e. Each pick comes just before the nfeDaNota call that uses it. The
// return of sale is optional and skipped when absent.
void edocNFe(platform::db::Connection& c)
{
    // The updates change existing parameter rows and would do nothing without them. The billing
    // days are relative to the database's date, so yesterday, today and tomorrow are those of the
    // day the demo is created.
    const char* const linhas[] = {
        "UPDATE korva_nfe.parametros SET qtd_dias_notificacao = 50, ativa_controle_epec = 0, controle_epec_intervalo = 5"
        " WHERE codigo_empresa = 1",
        "UPDATE korva_ven.parametros SET permite_contigencia_fsda = 1 WHERE codigo_empresa = 1",
        // "Imprime" of the cancelled NF-e prints its conference copy with the cancelled stamp.
        "UPDATE korva_ven.parametros SET nfe_tarja_cancelada = 1 WHERE codigo_empresa = 1",
        "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
        " VALUES ('2020.005', '1.20', '55', TO_DATE('03/06/2020', 'DD/MM/YYYY'), TO_DATE('03/06/2020', 'DD/MM/YYYY'))",
        "INSERT INTO korva.usuario_preferencias (usuario, utiliza_impressao_edoc, impressora) VALUES ('KORVA', 0, NULL)",
        // Company 1's billing days: yesterday closed, today open, tomorrow not opened yet.
        "INSERT INTO korva_fis.controle_data_faturamento (data_faturamento, codigo_empresa, situacao)"
        " VALUES (TRUNC(SYSDATE) - 1, 1, 'F')",
        "INSERT INTO korva_fis.controle_data_faturamento (data_faturamento, codigo_empresa, situacao)"
        " VALUES (TRUNC(SYSDATE), 1, 'A')",
        "INSERT INTO korva_fis.controle_data_faturamento (data_faturamento, codigo_empresa, situacao)"
        " VALUES (TRUNC(SYSDATE) + 1, 1, 'P')",
    };
    // Run before the NF-e are built; none of these statements takes a bound value.
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));

    // In typing: three kinds of cattle, two instalments.
    const qint64 digitacao = notaSemNFe(c, "A");
    // The lines come to 37800.00, 21124.00 and 11553.75, so the header gets 70477.75. The odd cent
    // shows how the two instalments differ.
    nfeDaNota(c, digitacao, QStringLiteral("D"), 48213570,
              {{"1001", "BOI GORDO PARA ABATE", "CB", 12, 3150.00},
               {"1002", "VACA GORDA PARA ABATE", "CB", 8, 2640.50},
               {"1003", "NOVILHA PARA ABATE", "CB", 5, 2310.75}},
              2);

    // Authorised, with its processed XML and protocol.
    const qint64 autorizada = notaSemNFe(c, "O");
    // The invoice is in status O while its NF-e gets A: the two tables keep separate codes. The
    // single line is 20 x 3080.00 = 61600.00, the amount written again as a literal in the XML
    // below.
    const qint64 idA = nfeDaNota(c, autorizada, QStringLiteral("A"), 51820034, {{"1001", "BOI GORDO PARA ABATE", "CB", 20, 3080.00}}, 1);
    // nfeDaNota returns just the id, so the key is read back for the XML to quote exactly what the
    // header holds.
    const QString chaveA = c.scalar(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {idA}).toString();
    // The number also comes from the stored header, which took it from the invoice.
    const qint64 numeroA = c.scalar(QStringLiteral("SELECT numero_documento FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {idA}).toLongLong();
    // The protocol stands twice, in the column and inside the XML, and both must change together.
    // Adding 0.4 of a day puts the authorisation 9 hours 36 minutes after data_emissao.
    c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET numero_protocolo = '150260000123456', data_autorizacao = data_emissao + 0.4,"
                             " usuario_transmissao = 'KORVA', arquivo_nfe = :1 WHERE id_nota_fiscal = :2"),
              {xmlAutorizado(chaveA, numeroA, QStringLiteral("150260000123456"), 61600.00), idA});
    // Two billing addresses of its recipient: "Reenvia Email" mails the NF-e to both.
    c.execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)"
                             " SELECT 5601, id_entidade_dest, 'FA', 'faturamento@boaesperanca.com.br' FROM korva_nfe.nota_fiscal"
                             " WHERE id_nota_fiscal = :1"),
              {idA});
    // This address equals the email_dest that nfeDaNota wrote in the header. The entity comes from
    // the header's id_entidade_dest, so both addresses belong to whichever supplier the chosen
    // invoice had.
    c.execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)"
                             " SELECT 5602, id_entidade_dest, 'FA', 'fiscal@boaesperanca.com.br' FROM korva_nfe.nota_fiscal"
                             " WHERE id_nota_fiscal = :1"),
              {idA});

    // Cancelled after its authorisation.
    const qint64 cancelada = notaSemNFe(c, "C");
    // One line of 10 x 2600.00, so one instalment of 26000.00.
    const qint64 idC = nfeDaNota(c, cancelada, QStringLiteral("C"), 52917745, {{"1002", "VACA GORDA PARA ABATE", "CB", 10, 2600.00}}, 1);
    // The authorisation data stays beside the cancellation data, under a protocol of its own. The
    // offsets keep the events in order: authorised 0.3 of a day after data_emissao, cancelled a
    // full day after it.
    c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET numero_protocolo = '150260000123111', data_autorizacao = data_emissao + 0.3,"
                             " usuario_transmissao = 'KORVA', data_cancelamento = data_emissao + 1, protocolo_cancelamento = '150260000124999',"
                             " usuario_cancelamento = 'KORVA', justificativa = 'Quantidade de animais informada errada na emissao'"
                             " WHERE id_nota_fiscal = :1"),
              {idC});

    // The NF-e in typing of card order 7101 (the checkout's demo order, R$ 3,080.00
    // pre-authorised) on load list 7101: the load list's send checks the pre-authorisation
    // (valid for 30 days from the demo's creation) and captures it once authorised.
    {
        // nfeDaNota reads entry invoices, and this sale is a row of nota_saida, so its header is
        // written out here. The id is drawn first because both the NF-e and the invoice below need
        // it.
        const qint64 idCartao = c.scalar(QStringLiteral("SELECT korva_nfe.sq_nota_fiscal.NEXTVAL FROM dual")).toLongLong();
        const QDate hoje = QDate::currentDate();
        // Number 71010 is also the sequencial_nota that ties this header to the nota_saida row
        // inserted below, and the number inside the key. The same date goes to the key, the issue
        // date and the exit date.
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total,"
                                 " modalidade_frete) VALUES (:1, 1, 71010, :2, 'D', 1, 0, 'KORVA', SYSDATE, 1, :3, '1', 71010, 'NFE', 'F',"
                                 " 201, 'MERCADO CENTRAL DE CARNES LTDA', '07526557000100', 'SP', 'SAO PAULO', 'VENDA DE PRODUCAO',"
                                 " :3, 1, 2800, 2800, 9)"),
                  {idCartao, chaveEmpresa1(hoje, 1, 71010, 1, 71017101), hoje});
        // The load list is created before the invoice that refers to it as sequencial_romaneio
        // 7101.
        c.execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio) VALUES (7101, 1, :1)"),
                  {hoje});
        // This row joins the chain: order 7101, load list 7101 and the NF-e just created. Its
        // total of 2800 repeats the header's and has to follow it.
        c.execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                 " sequencial_pedido, sequencial_romaneio, situacao, data_saida, valor_total, codigo_cliente, data_emissao,"
                                 " id_nota_fiscal) VALUES (71010, 1, 71010, '1', 'NFE', 7101, 7101, 'A', :1, 2800, 201, :1, :2)"),
                  {hoje, idCartao});
        // The pre-authorised 3080 is above the invoice's 2800, so the sale fits within it. The
        // dates come from the database clock, unlike the invoice's, which come from the program's.
        c.execute(QStringLiteral("INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                                 " operacao, data, data_evento, vigencia_autorizacao, valor, status, bandeira, codigo_autorizacao) VALUES"
                                 " (korva_ven.sq_historico_transacao_cartao.NEXTVAL, 7101, 'F', SYSDATE, SYSDATE, SYSDATE + 30, 3080, 7,"
                                 " 'Visa', '004217')"));
    }

    // The return of sale in processing: its number, series, key and one item.
    const QVariant devolucao = c.scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'P'"
                                                       " AND codigo_empresa = 1 AND chave_acesso IS NULL"));
    // MIN returns NULL when no document of company 1 is in processing without a key, and the whole
    // completion is then left out.
    if (!devolucao.isNull()) {
        // The existing header knows its entry invoice through sequencial_nota; number, total and
        // date are read from there.
        const qint64 seq = c.scalar(QStringLiteral("SELECT sequencial_nota FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                                    {devolucao}).toLongLong();
        const qint64 numero = c.scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                       {seq}).toLongLong();
        // A missing total counts as 0, so header and item still get a number.
        const double valor = c.scalar(QStringLiteral("SELECT NVL(valor_total, 0) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                      {seq}).toDouble();
        const QDate emissao = c.scalar(QStringLiteral("SELECT data_emissao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                       {seq}).toDate();
        // The row exists already, so it is completed in place; its status P is left alone. Once
        // the key is set, the query above no longer finds this document. Values 2 and 4 each fill
        // two columns.
        c.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = :1, tipo_documento = 0, data_emissao = :2, serie = '1',"
                                 " numero_documento = :3, especie = 'NFE', origem = 'ES', id_entidade_dest = 201,"
                                 " nome_dest = 'MERCADO CENTRAL DE CARNES LTDA', cnpj_dest = '07526557000100', uf_dest = 'SP',"
                                 " cidade_dest = 'SAO PAULO', codigo_ibge_dest = 3550308, natureza_operacao = 'DEVOLUCAO DE VENDA',"
                                 " data_saida_entrada = :2, id_modelo_documento_efd = 1, valor_produtos = :4, valor_total = :4,"
                                 " usuario_transmissao = 'KORVA' WHERE id_nota_fiscal = :5"),
                  {chaveEmpresa1(emissao, 1, numero, 1, 30418862), emissao, numero, valor, devolucao});
        // With quantity 1 and the invoice total as unit price, the single item matches the header
        // whatever that total is.
        c.execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto,"
                                 " descricao, ncm, cfop, unidade, quantidade, valor_unitario, valor_total, unidade_tributavel,"
                                 " quantidade_tributavel, origem_mercadoria, cst_icms, cst_pis, cst_cofins)"
                                 " VALUES (korva_nfe.sq_item_nota.NEXTVAL, :1, 1, '1901', 'CARCACA BOVINA RESFRIADA', '02012010',"
                                 " '1202', 'KG', 1, :2, :2, 'KG', 1, 0, '000', '01', '01')"),
                  {devolucao, valor});
    }

    // An NF-e issued in EPEC contingency and still in processing: the pending-EPEC list of the
    // manager ("Normal" mode) lists it, marked, and "Transmitir" resolves it at the manager.
    {
        // The block keeps its own id and date, apart from those of the card order's block.
        const qint64 idEpec = c.scalar(QStringLiteral("SELECT korva_nfe.sq_nota_fiscal.NEXTVAL FROM dual")).toLongLong();
        const QDate hoje = QDate::currentDate();
        // Emission form 4 is the EPEC code of the NF-e standard, and it stands both in
        // forma_emissao and in the key, where the other keys carry 1. The row shares status P with
        // the return of sale, but it has a key from the start, so the search for a document
        // without key would pass over it.
        c.execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                                 " situacao, forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie,"
                                 " numero_documento, especie, origem, id_entidade_dest, nome_dest, cnpj_dest, uf_dest, cidade_dest,"
                                 " natureza_operacao, data_saida_entrada, id_modelo_documento_efd, valor_produtos, valor_total,"
                                 " modalidade_frete, justificativa_contingencia, data_contingencia)"
                                 " VALUES (:1, 1, 71050, :2, 'P', 4, 0, 'KORVA', SYSDATE, 1, :3, '1', 71050, 'NFE', 'F',"
                                 " 201, 'MERCADO CENTRAL DE CARNES LTDA', '07526557000100', 'SP', 'SAO PAULO', 'VENDA DE PRODUCAO',"
                                 " :3, 1, 1450, 1450, 9, 'Falha de comunicacao com a SEFAZ autorizadora', SYSDATE)"),
                  {idEpec, chaveEmpresa1(hoje, 1, 71050, 4, 71057105), hoje});
    }
}

} // namespace bizdb::demo
