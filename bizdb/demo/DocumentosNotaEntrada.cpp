/*
 * Adds demo rows around incoming invoices that are already in the database, working only through
 * the connection it is given. A fixed list of statements runs first, then two attachments are
 * stored with their contents as bound bytes, and finally the access keys of the manual invoices
 * are read back and turned into stored XML. The order matters: the title attachment looks up a
 * title that the fixed list creates, and the XML step covers just the invoices present when it
 * runs. The titles are built by selecting from invoice 12, so without that invoice they are
 * silently not created. Nothing is committed here.
 */
#include "bizdb/demo/Demo.h"

#include <QStringList>

namespace bizdb::demo {

// What the editor's document tabs show: an attachment of open invoice 9 and one of a title
// of closed invoice 12; four titles of invoice 12 for the payment protocol (two pages, the
// last one to a payee without bank or salesperson); the suppliers' postal codes, districts,
// states and salesperson; the stored
// XML of every manual invoice of company 1 with its export folder; the NF-e freight
// modalities; freight invoice 18 carrying the goods of invoice 9.
void documentosNotaEntrada(platform::db::Connection& c)
{
    // The rows run from top to bottom, so the three goods come before the cost objects and the
    // history row that name them. The four titles copy supplier, number and dates from invoice 12:
    // they are numbered '/1' to '/4', fall due 30, 60, 90 and 120 days after the entry date and
    // add up to 3 x 1000 + 250.5 = 3250.5. On invoice 9 material 1 is split between two goods, 300
    // to 501 and 80 to 502; with the 150 of material 2, good 501 carries 450, and 503 gets no
    // cost.
    const char* const rows[] = {
        "UPDATE korva_mat.fornecedor SET cep = '79002000', bairro = 'ZONA RURAL', estado = 'MS', nome_vendedor = 'JOAO PEREIRA'"
        " WHERE codigo_fornecedor = 101",
        "UPDATE korva_mat.fornecedor SET cep = '78005000', bairro = 'CENTRO', estado = 'MT', nome_vendedor = NULL WHERE codigo_fornecedor = 102",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " codigo_favorecido, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo,"
        " origem, codigo_indice, observacao, numero_titulo_banco) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, n.codigo_fornecedor,"
        " NULL, n.sequencial_nota_entrada, n.nota_entrada || '/1', n.data_emissao, n.data_entrada + 30, 1000, 1, 'T', 1,"
        " 'Primeira parcela do pedido', '00190001' FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = 12",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " codigo_favorecido, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo,"
        " origem, codigo_indice) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, n.codigo_fornecedor, NULL,"
        " n.sequencial_nota_entrada, n.nota_entrada || '/2', n.data_emissao, n.data_entrada + 60, 1000, 1, 'T', 1"
        " FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = 12",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " codigo_favorecido, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo,"
        " origem, codigo_indice) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, n.codigo_fornecedor, NULL,"
        " n.sequencial_nota_entrada, n.nota_entrada || '/3', n.data_emissao, n.data_entrada + 90, 1000, 1, 'T', 1"
        " FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = 12",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,"
        " codigo_favorecido, sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor, sequencial_especie_titulo,"
        " origem, codigo_indice) SELECT korva_fin.sq_titulo_pagar.NEXTVAL, 1, 1, n.codigo_fornecedor, 102,"
        " n.sequencial_nota_entrada, n.nota_entrada || '/4', n.data_emissao, n.data_entrada + 120, 250.5, 1, 'T', 1"
        " FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = 12",
        "INSERT INTO korva_fis.parametro_livros (codigo_empresa, caminho_base) VALUES (1, '/tmp/korva/xml')",
        "INSERT INTO korva_fis.parametro_livros (codigo_empresa, caminho_base) VALUES (2, NULL)",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (0, 'Contratação do Frete por conta do Remetente (CIF)')",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (1, 'Contratação do Frete por conta do Destinatário (FOB)')",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (2, 'Contratação do Frete por conta de Terceiros')",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (3, 'Transporte Próprio por conta do Remetente')",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (4, 'Transporte Próprio por conta do Destinatário')",
        "INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (9, 'Sem Ocorrência de Transporte')",
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao) VALUES (501, 'TR-01', 'TRATOR DE PATIO 01')",
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao) VALUES (502, 'CB-07', 'CAMINHAO BAU REFRIGERADO 07')",
        "INSERT INTO korva_fis.bem (id_bem, codigo_bem, descricao) VALUES (503, 'EMP-02', 'EMPILHADEIRA 02')",
        "INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, valor, id_bem) VALUES (korva_mat.sq_objeto_custo_item_entrada.NEXTVAL, 9, 1, 1, 300, 501)",
        "INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, valor, id_bem) VALUES (korva_mat.sq_objeto_custo_item_entrada.NEXTVAL, 9, 2, 1, 150, 501)",
        "INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material,"
        " codigo_almoxarifado, valor, id_bem) VALUES (korva_mat.sq_objeto_custo_item_entrada.NEXTVAL, 9, 1, 1, 80, 502)",
        "INSERT INTO korva_mat.historico_nota_equipamento (id_historico_nota_equipamento, id_bem, sequencial_nota_entrada, observacoes)"
        " VALUES (korva_mat.sq_historico_nota_equipamento.NEXTVAL, 501, 9, 'Troca dos pneus traseiros e revisao do sistema hidraulico')",
        "UPDATE korva_ven.transportadora SET placa_veiculo = 'HQW3F21', uf_placa = 'MS' WHERE sequencial_transportadora = 1",
        "INSERT INTO korva_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete, sequencial_nota_entrada)"
        " VALUES (korva_mat.sq_frete_nota_entrada.NEXTVAL, 18, 9)",
    };
    // The freight descriptions contain accented letters, so each literal is decoded as UTF-8;
    // decoding it as Latin-1 would store two wrong characters for every accented one. This source
    // must therefore stay UTF-8 too.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));

    // The file content travels as a QByteArray through the bind instead of inside the SQL text, so
    // its line break and any other byte need no quoting. The row belongs to invoice 9 by its
    // literal number.
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao,"
                             " nome_arquivo, arquivo) VALUES (korva_mat.sq_nota_entrada_anexos.NEXTVAL, 9, 'Pedido de compra assinado',"
                             " 'pedido-compra.txt', :1)"),
              {QByteArray("Pedido de compra 4124 - 120 cabecas\n")});
    // The title's number comes from a sequence and is not known here, so the lowest one of invoice
    // 12 is taken. That is the '/1' title as long as the invoice had no titles before the list
    // above ran, which is why the text repeats its bank number 00190001. MIN without GROUP BY
    // gives one row even when nothing matches, and the title number would then be NULL.
    c.execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao,"
                             " nome_arquivo, arquivo) SELECT korva_fin.sq_titulo_pagar_anexos.NEXTVAL, MIN(sequencial_titulo_pagar),"
                             " 'Boleto da primeira parcela', 'boleto.txt', :1 FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = 12"),
              {QByteArray("Boleto 00190001\n")});
    // Only invoices with an access key qualify, because the key becomes both the lookup column and
    // the Id inside the XML. The ordering makes the rows' sequence numbers follow the order of the
    // invoices.
    auto chaves = c.prepare(QStringLiteral("SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                           " AND origem = 'M' AND chave_acesso_nfe IS NOT NULL ORDER BY sequencial_nota_entrada"));
    chaves->execute();
    // All keys are copied into memory first, so that no result set is still being read while the
    // loop below inserts on the same connection. With no matching invoice the list stays empty and
    // no XML row is written.
    QStringList lista;
    while (chaves->next()) lista << chaves->asString(0);
    // Releases the prepared query before the inserts start; chaves must not be used after this
    // point.
    chaves.reset();
    // The key is used twice per row: as bind :1 for the column, and after the prefix NFe in the Id
    // attribute, so the two agree. The XML is a bare shell without items or totals, and a key
    // shared by two invoices would give two rows.
    for (const QString& chave : lista)
        c.execute(QStringLiteral("INSERT INTO korva_fis.mde_xmlnfe (id_mde_xmlnfe, codigo_empresa, chave, arquivo_xml, data_recebimento)"
                                 " VALUES (korva_fis.sq_mde_xmlnfe.NEXTVAL, 1, :1, :2, SYSDATE)"),
                  {chave, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\""
                                         " versao=\"4.00\"/></NFe></nfeProc>").arg(chave)});
}

} // namespace bizdb::demo
