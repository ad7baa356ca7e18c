// Demo rows of the document models and of the transport documents and certificates: a
// report model (two dates, a supplier with its search, a list of categories) and an ODT
// declaration model in a folder of KORVA and OPERADOR, a model in a folder nobody may use,
// the CT-e contract and carrier declaration models, three CT-e on two trips (one
// subcontracted to an outside carrier, one to the company itself) and an outgoing invoice
// with products for transit guides and sanitary certificates.
#include "bizdb/demo/Demo.h"

#include <QFile>

namespace bizdb::demo {

namespace {

// Fills the database with demo document models and with the transport documents and certified
// invoice they are printed from. documentosModelo runs each step on one connection. A model's
// content comes out of the program's embedded resources through arquivoModeloDemo and is stored by
// insereModeloDemo; its queries follow through insereConsultaDemo, and its parameters from a table
// of ParametroDemo. The rows find each other only by ids written by hand in several functions, so
// an id has to change everywhere at once. Folders come before models, models before queries, and
// queries before the parameters that name them.
QByteArray arquivoModeloDemo(const QString& nome)
{
    // A path starting with ":/" is a Qt resource, not a file on disk, so each name passed in must
    // be registered under bizdb/modelos in the program's resources.
    QFile f(QStringLiteral(":/bizdb/modelos/") + nome);
    // A missing resource stops the demo here with its name in the message. The model's own INSERT
    // has not run yet, because the bytes are read while its values are being gathered; rows of
    // earlier steps are not undone here.
    if (!f.open(QIODevice::ReadOnly))
        throw platform::db::Error(QStringLiteral("Modelo de demonstração %1 não encontrado").arg(nome));
    // The bytes go on unchanged, with no text conversion, since an ODT is a zip archive that
    // decoding would damage. The file closes when f leaves scope.
    return f.readAll();
}

// arquivo is the file name kept in the row, while recurso names the embedded resource whose bytes
// are stored. In the calls below, type R goes with a JSON resource and no file name, and type W
// with an ODT whose two names are equal.
void insereModeloDemo(platform::db::Connection& c, int id, const QString& descricao, const QString& tipo,
            const QString& arquivo, const QString& recurso, int pasta)
{
    // Values are matched to the placeholders by position, so the list must keep the column order.
    // An empty arquivo is bound as NULL, which is how the report models come to have no file name.
    c.execute(QStringLiteral("INSERT INTO korva.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo,"
                             " modelo, id_grupo_documento_pasta) VALUES (:1, :2, :3, :4, :5, :6)"),
              {id, descricao, tipo, arquivo.isEmpty() ? QVariant() : QVariant(arquivo), arquivoModeloDemo(recurso), pasta});
}

// pesquisa is 1 for a search query that a parameter points at, such as 102 and 103, and 0 for a
// query that feeds the model itself. A master of 0 means none and is stored as NULL, as happens
// for every query inserted here.
void insereConsultaDemo(platform::db::Connection& c, int id, int modelo, const QString& nome, const QString& sql,
              int pesquisa = 0, int master = 0)
{
    // The query text is bound as a value, not joined into the INSERT, so its own quotes, line
    // breaks and names such as :DATA_INICIAL are stored as they are and are not taken for binds of
    // this statement.
    c.execute(QStringLiteral("INSERT INTO korva.modelo_documento_query (id_modelo_documento_query, id_modelo_documento,"
                             " nome, comando_sql, pesquisa, id_query_master) VALUES (:1, :2, :3, :4, :5, :6)"),
              {id, modelo, nome, sql, pesquisa, master == 0 ? QVariant() : QVariant(master)});
}

// One row of modelo_documento_parametro, kept as a plain aggregate so that the table in
// documentosParametros can be written with brace lists. Those lists fill the fields by position:
// swapping two int fields here would still compile and would put the values in the wrong columns.
struct ParametroDemo {
    // consulta is the id of the search query that offers the values, or 0 when the parameter has
    // none.
    int id, modelo, consulta;
    const char* nome;
    const char* label;
    const char* tipo;
    const char* valorDefault;
    int tamanho, ordem, pesquisaDescricao, interno;
};

// The office's folder of KORVA and OPERADOR, and the board's folder nobody may use.
void documentosPastas(platform::db::Connection& c)
{
    // Access runs from folder to group to user. Folder 1 belongs to group 1, which has two users;
    // folder 2 belongs to group 2, which gets no user row. Adding a user to group 2 would end the
    // case of the closed folder.
    executaLinhas(c, {
        "INSERT INTO korva.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento, descricao)"
        " VALUES (1, 1, 'DOCUMENTOS DO ESCRITORIO')",
        "INSERT INTO korva.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento, descricao)"
        " VALUES (2, 2, 'DOCUMENTOS DA DIRETORIA')",
        "INSERT INTO korva.grupo_documento_usuario (id_grupo_documento, usuario) VALUES (1, 'KORVA')",
        "INSERT INTO korva.grupo_documento_usuario (id_grupo_documento, usuario) VALUES (1, 'OPERADOR')",
    });
}

// A report model and the ODT declaration of the office's folder, the CT-e contract and the
// carrier's declaration, and a report of the board's folder.
void documentosArquivosModelo(platform::db::Connection& c)
{
    // Id 1 is repeated by queries 101 to 103 and by parameters 1 to 4.
    insereModeloDemo(c, 1, QStringLiteral("NOTAS DE ENTRADA POR FORNECEDOR"), QStringLiteral("R"), {},
           QStringLiteral("relacao_notas.json"), 1);
    insereModeloDemo(c, 2, QStringLiteral("DECLARAÇÃO DE FORNECIMENTO"), QStringLiteral("W"),
           QStringLiteral("declaracao_fornecedor.odt"), QStringLiteral("declaracao_fornecedor.odt"), 1);
    // Id 3 is written again in documentosViagensSubcontratadas as the contract model of company 1.
    insereModeloDemo(c, 3, QStringLiteral("CONTRATO DE PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"), QStringLiteral("W"),
           QStringLiteral("contrato_transporte.odt"), QStringLiteral("contrato_transporte.odt"), 1);
    // Id 4 is the model that documentosViagensSubcontratadas ties to entity 7603 in
    // documentos_transportadora.
    insereModeloDemo(c, 4, QStringLiteral("DECLARAÇÃO DO TRANSPORTADOR"), QStringLiteral("W"),
           QStringLiteral("declaracao_transportadora.odt"), QStringLiteral("declaracao_transportadora.odt"), 1);
    // Uses the same layout resource as model 1; what differs is folder 2, so this row is there to
    // show access and not content.
    insereModeloDemo(c, 5, QStringLiteral("RELAÇÃO RESERVADA DA DIRETORIA"), QStringLiteral("R"), {},
           QStringLiteral("relacao_notas.json"), 2);
}

// The models' queries: the report's invoices with its supplier and category searches, the
// declaration's supplier, the CT-e of the contract and of the declaration. A word-processor
// model takes each value as the query gives its text, so the amounts come formatted as the
// system shows money ("1.850,00").
void documentosConsultas(platform::db::Connection& c)
{
    // Adding 0.99999 of a day takes the final date to 23:59:59, so an invoice entered at 15:00 on
    // the last day is still listed. A null supplier means all suppliers. The categories are not a
    // bind: they are read from clausula_in under key 4, and when that key has no rows the NOT
    // EXISTS lets every category through. TRIM and TO_CHAR make the stored text comparable with
    // the numeric category.
    insereConsultaDemo(c, 101, 1, QStringLiteral("NOTAS"),
             QStringLiteral("SELECT N.NOTA_ENTRADA, N.DATA_ENTRADA, F.RAZAO_SOCIAL, N.SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " N.VALOR_TOTAL\n"
                            "FROM korva_mat.nota_entrada N\n"
                            "JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                            "WHERE N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999\n"
                            "  AND (:CODIGO_FORNECEDOR IS NULL OR N.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)\n"
                            "  AND (NOT EXISTS (SELECT 1 FROM korva.clausula_in K WHERE K.CHAVE = 4)\n"
                            "       OR TO_CHAR(N.SEQUENCIAL_CATEGORIA_ENTRADA) IN\n"
                            "          (SELECT TRIM(K.CARACTER) FROM korva.clausula_in K WHERE K.CHAVE = 4))\n"
                            "ORDER BY N.DATA_ENTRADA, N.NOTA_ENTRADA"));
    // Gives the code first and the name second. Parameter 3, CODIGO_FORNECEDOR, refers to it by id
    // 102.
    insereConsultaDemo(c, 102, 1, QStringLiteral("PESQUISA_FORNECEDOR"),
             QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM korva_mat.fornecedor ORDER BY RAZAO_SOCIAL"), 1);
    insereConsultaDemo(c, 103, 1, QStringLiteral("PESQUISA_CATEGORIA"),
             QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA, NOME_CATEGORIA FROM korva_mat.categoria_nota_entrada"
                            " ORDER BY NOME_CATEGORIA"), 1);
    // Gives one row per supplier with invoices in the period. In the number mask FM removes the
    // padding and the last 0 keeps a digit before the decimals, so half a unit reads 0,50. G and D
    // take their signs from the session's NLS settings, so "1.850,00" needs a session with point
    // for thousands and comma for decimals.
    insereConsultaDemo(c, 201, 2, QStringLiteral("FORNECEDOR"),
             QStringLiteral("SELECT F.RAZAO_SOCIAL, F.CGC, F.UF, TO_CHAR(SUM(N.VALOR_TOTAL), 'FM999G999G990D00') VALOR_TOTAL, COUNT(*) NOTAS,\n"
                            "       TO_CHAR(SYSDATE, 'DD/MM/YYYY') DATA_HOJE\n"
                            "FROM korva_mat.nota_entrada N\n"
                            "JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                            "WHERE N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999\n"
                            "GROUP BY F.RAZAO_SOCIAL, F.CGC, F.UF\n"
                            "ORDER BY F.RAZAO_SOCIAL"));
    // The chosen CT-e are the numbers in clausula_in under key 17. The joins are inner, so a CT-e
    // without a trip, or on a trip without a subcontracted entity, gives no row. CT-e 7601, for
    // example, leads to trip 7601 and entity 7601, and yields number 5101, value 3.200,00 and
    // TRANSPORTES SERRA AZUL LTDA.
    insereConsultaDemo(c, 301, 3, QStringLiteral("CONTRATO"),
             QStringLiteral("SELECT C.NUMERO_DOCUMENTO, C.SERIE, TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,\n"
                            "       TO_CHAR(C.VALOR_PRESTACAO_SERVICO_TOTAL, 'FM999G999G990D00') VALOR_PRESTACAO, E.NOME NOME_SUBCONTRATADO,\n"
                            "       E.CPF_CNPJ CPF_CNPJ_SUBCONTRATADO\n"
                            "FROM korva_fis.cte C\n"
                            "JOIN korva_fis.cte_viagem_pedido VP ON VP.ID_CTE = C.ID_CTE\n"
                            "JOIN korva_fis.cte_viagem V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
                            "JOIN korva_ven.entidade E ON E.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE\n"
                            "WHERE C.ID_CTE IN (SELECT K.NUMERO FROM korva.clausula_in K WHERE K.CHAVE = 17)"));
    // Reads the same key 17 as the contract's query, so one list of chosen CT-e serves both
    // models. The name comes through the sender's entity, without going through the trip.
    insereConsultaDemo(c, 401, 4, QStringLiteral("DECLARACAO"),
             QStringLiteral("SELECT C.NUMERO_DOCUMENTO, E.NOME NOME_TOMADOR\n"
                            "FROM korva_fis.cte C\n"
                            "JOIN korva_ven.entidade E ON E.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE\n"
                            "WHERE C.ID_CTE IN (SELECT K.NUMERO FROM korva.clausula_in K WHERE K.CHAVE = 17)"));
    // Has no binds, in keeping with documentosParametros, which gives model 5 no parameters.
    insereConsultaDemo(c, 501, 5, QStringLiteral("NOTAS"), QStringLiteral("SELECT NOTA_ENTRADA FROM korva_mat.nota_entrada"));
}

// The commitment term of the document manager's load page (company 1's sales parameters):
// one page per load of the list SEQUENCIAL_ROMANEIO.
void documentosTermoCompromisso(platform::db::Connection& c)
{
    // Id 58 comes back in the query, in parameter 5801 and in the UPDATE below. The model goes
    // into folder 1, so documentosPastas must have run.
    insereModeloDemo(c, 58, QStringLiteral("TERMO DE COMPROMISSO DO TRANSPORTADOR"), QStringLiteral("R"), {},
           QStringLiteral("termo_compromisso.json"), 1);
    // The left joins keep a load that has no carrier or company row, with those names null. The
    // loads are read as text under key 1, and unlike the categories of query 101 an empty list
    // gives no rows instead of all.
    insereConsultaDemo(c, 5801, 58, QStringLiteral("ROMANEIOS"),
             QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO, R.PLACA_VEICULO, T.RAZAO_SOCIAL TRANSPORTADORA, E.RAZAO_SOCIAL EMPRESA\n"
                            "FROM korva_ven.romaneio R\n"
                            "LEFT JOIN korva_ven.transportadora T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
                            "LEFT JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
                            "WHERE TO_CHAR(R.SEQUENCIAL_ROMANEIO) IN (SELECT TRIM(K.CARACTER) FROM korva.clausula_in K WHERE K.CHAVE = 1)\n"
                            "ORDER BY R.SEQUENCIAL_ROMANEIO"));
    // This changes an existing row of company 1; if there were none, it would update nothing and
    // raise no error.
    c.execute(QStringLiteral("UPDATE korva_ven.parametros SET id_documento_termo_compromisso = 58 WHERE codigo_empresa = 1"));
}

// The parameters the models ask for: the report's dates, supplier and categories, the
// declaration's dates and the commitment term's loads.
void documentosParametros(platform::db::Connection& c)
{
    // ordem starts again at 1 for each model. The date and supplier names must be spelled as the
    // binds in queries 101 and 201. Only parameters 3 and 4 have a search query, 102 and 103, and
    // only they set pesquisaDescricao.
    const ParametroDemo parametros[] = {
        {1, 1, 0, "DATA_INICIAL", "Data Inicial", "Data", nullptr, 110, 1, 0, 0},
        {2, 1, 0, "DATA_FINAL", "Data Final", "Data", nullptr, 110, 2, 0, 0},
        {3, 1, 102, "CODIGO_FORNECEDOR", "Fornecedor", "Numérico", nullptr, 80, 3, 1, 0},
        {4, 1, 103, "CATEGORIAS", "Categorias", "Lista de Valores", nullptr, 160, 4, 1, 0},
        {5, 2, 0, "DATA_INICIAL", "Data Inicial", "Data", nullptr, 110, 1, 0, 0},
        {6, 2, 0, "DATA_FINAL", "Data Final", "Data", nullptr, 110, 2, 0, 0},
        {5801, 58, 0, "SEQUENCIAL_ROMANEIO", "Romaneios", "Lista de Valores", nullptr, 160, 1, 0, 0},
    };
    // A consulta of 0 and a null valorDefault are both stored as NULL. The texts are UTF-8
    // literals, so fromUtf8 is what keeps the accent in "Numérico".
    for (const ParametroDemo& p : parametros)
        c.execute(QStringLiteral("INSERT INTO korva.modelo_documento_parametro (id_modelo_documento_parametro,"
                                 " id_modelo_documento, id_modelo_documento_query, nome, label, tipo, valor_default,"
                                 " tamanho, ordem, pesquisa_descricao, parametro_interno)"
                                 " VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11)"),
                  {p.id, p.modelo, p.consulta == 0 ? QVariant() : QVariant(p.consulta), QString::fromUtf8(p.nome),
                   QString::fromUtf8(p.label), QString::fromUtf8(p.tipo),
                   p.valorDefault ? QVariant(QString::fromUtf8(p.valorDefault)) : QVariant(), p.tamanho, p.ordem,
                   p.pesquisaDescricao, p.interno});
}

// The outside carrier of the first trip, the company itself as the carrier of the second, and
// the sender who asks for the carrier's declaration; the three CT-e of the two trips with
// their freight letters, and the fuelling station of the first trip (a supplier of no
// incoming invoice).
void documentosViagensSubcontratadas(platform::db::Connection& c)
{
    // Trip 7601 carries CT-e 7601 and 7602, worth 3200 + 2750 = 5950 and subcontracted for 2400 +
    // 2100 = 4500; trip 7602 carries CT-e 7603, worth 1900 against 1500. The same number is used
    // as key in several tables, so 7601 is an entity, a carrier, a trip, a CT-e and a supplier at
    // once. Dates count back from today, and each CT-e has the date of its trip. Models 3 and 4
    // are named here and must already be inserted.
    executaLinhas(c, {
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (7601, 'TRANSPORTES SERRA AZUL LTDA', 'J', '27.865.757/0001-02', 'MS', 'DOURADOS', 1)",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade)"
        " VALUES (7601, 'TRANSPORTES SERRA AZUL LTDA', 7601)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (7602, 'FRIGORIFICO VALE VERDE LTDA', 'J', '12.345.678/0001-95', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade)"
        " VALUES (7602, 'FRIGORIFICO VALE VERDE LTDA', 7602)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (7603, 'DISTRIBUIDORA DE CARNES PANTANEIRA LTDA', 'J', '08.912.345/0001-60', 'MS', 'CORUMBA', 1)",
        "INSERT INTO korva_ven.documentos_transportadora (id_documentos_transportadora, codigo_empresa, id_entidade,"
        " id_modelo_documento) VALUES (1, 1, 7603, 4)",
        "UPDATE korva_ven.parametros SET id_modelo_documento_contrato = 3 WHERE codigo_empresa = 1",
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, subcontratado_id_entidade)"
        " VALUES (7601, TRUNC(SYSDATE) - 2, 1, 7601)",
        "INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, subcontratado_id_entidade)"
        " VALUES (7602, TRUNC(SYSDATE) - 1, 1, 7602)",
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, chave_acesso,"
        " valor_prestacao_servico_total, situacao, id_entidade_remetente, id_entidade_tomador, tipo_cte, forma_emissao,"
        " tomador_papel) VALUES (7601, 1, 1, 5101, TRUNC(SYSDATE) - 2, NULL, 3200, 'A', 7603, 7603, 0, 1, 0)",
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, chave_acesso,"
        " valor_prestacao_servico_total, situacao, id_entidade_remetente, id_entidade_tomador, tipo_cte, forma_emissao,"
        " tomador_papel) VALUES (7602, 1, 1, 5102, TRUNC(SYSDATE) - 2, NULL, 2750, 'A', 7603, 7603, 0, 1, 0)",
        "INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, data_emissao, chave_acesso,"
        " valor_prestacao_servico_total, situacao, id_entidade_remetente, id_entidade_tomador, tipo_cte, forma_emissao,"
        " tomador_papel) VALUES (7603, 1, 1, 5103, TRUNC(SYSDATE) - 1, NULL, 1900, 'A', 7603, 7603, 0, 1, 0)",
        "INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (7601, 7601, 7601)",
        "INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (7602, 7601, 7602)",
        "INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (7603, 7602, 7603)",
        "INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao) VALUES (7601, 7601, 2400)",
        "INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao) VALUES (7602, 7602, 2100)",
        "INSERT INTO korva_fis.cte_carta_frete (sequencial_carta_frete, id_cte, valor_subcontratacao) VALUES (7603, 7603, 1500)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, situacao) VALUES"
        " (7601, 'AUTO POSTO SERRA AZUL LTDA', '41.262.383/0001-38', 'MS', 'A')",
        "INSERT INTO korva_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, codigo_ordem_abastecimento,"
        " id_cte_viagem, codigo_fornecedor) VALUES (7601, 7601, 7601, 7601)",
    });
}

// An outgoing invoice with three items of two certified products and one item without product,
// printed (situation I), for the transit guide and the certificate, and its authorised NF-e:
// the document manager offers "Certificados" on it.
void documentosNotaComCertificados(platform::db::Connection& c)
{
    // Product 7651 appears in two items, 1000 + 512.5 = 1512.5 in weight, so a document that
    // groups by product has something to add up. Product 7652 is marked not edible and has no
    // certificate description, and the pallets have no product at all. The NF-e row points to the
    // invoice through sequencial_nota 7650 and repeats its total of 18450. Client 211 is used but
    // not inserted here, and the update of config_korva has no WHERE, so it reaches every row of
    // that table.
    executaLinhas(c, {
        "UPDATE korva_fis.empresa SET estabelecimento_origem = 'FRIGORIFICO VALE VERDE - UNIDADE CAMPO GRANDE'"
        " WHERE codigo_empresa = 1",
        "UPDATE korva_ven.parametros SET serie_certificado = '1', graus_certificado = '-18', vias_certificado = 3,"
        " informar_numero_sif = 1, imprime_dados_certificado = 0 WHERE codigo_empresa = 1",
        "UPDATE korva.config_korva SET imprime_guia_transito = 'ex_impressao_guia_transito_quintaro',"
        " imprime_certificado_inspecao = 'ex_impressao_certificado_sanitario_quintaro'",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_unidade_medida, codigo_produto, descricao,"
        " descricao_certificado, especie_volume, comestivel) VALUES (7651, 'KG', 7651, 'TRASEIRO BOVINO CONGELADO',"
        " 'CARNE BOVINA CONGELADA - TRASEIRO', 'CAIXAS', 1)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_unidade_medida, codigo_produto, descricao,"
        " descricao_certificado, especie_volume, comestivel) VALUES (7652, 'KG', 7652, 'SEBO BOVINO INDUSTRIAL',"
        " NULL, 'TAMBORES', 0)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, situacao,"
        " data_saida, data_emissao, codigo_cliente, valor_total, marca) VALUES"
        " (7650, 1, 1650, '1', 'NFE', 'I', TRUNC(SYSDATE), TRUNC(SYSDATE), 211, 18450, 'VALE VERDE')",
        "INSERT INTO korva_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, codigo_produto,"
        " descricao, unidade, quantidade, peso) VALUES (7651, 7650, 7651, 'TRASEIRO BOVINO CONGELADO', 'KG', 40, 1000)",
        "INSERT INTO korva_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, codigo_produto,"
        " descricao, unidade, quantidade, peso) VALUES (7652, 7650, 7651, 'TRASEIRO BOVINO CONGELADO', 'KG', 20, 512.5)",
        "INSERT INTO korva_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, codigo_produto,"
        " descricao, unidade, quantidade, peso) VALUES (7653, 7650, 7652, 'SEBO BOVINO INDUSTRIAL', 'KG', 4, 720)",
        "INSERT INTO korva_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, codigo_produto,"
        " descricao, unidade, quantidade, peso) VALUES (7654, 7650, NULL, 'PALETES DE MADEIRA', 'UN', 2, 30)",
        "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso, situacao,"
        " forma_emissao, emitente, usuario_criacao, data_criacao, tipo_documento, data_emissao, serie, numero_documento,"
        " especie, origem, id_entidade_dest, nome_dest, natureza_operacao, valor_produtos, valor_total,"
        " numero_protocolo, data_autorizacao) VALUES (7650, 1, 7650, '50000012345678000195550010000016501076500009',"
        " 'A', 1, 0, 'KORVA', TRUNC(SYSDATE), 1, TRUNC(SYSDATE), '1', 1650, 'NFE', 'A', 211,"
        " 'MERCADO CENTRAL DE CARNES LTDA', 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 18450, 18450, '150000007650001',"
        " TRUNC(SYSDATE))",
    });
}

} // namespace

// Run it once per database, after the rows of company 1 that its UPDATEs change, since those rows
// are not created here. The keys are fixed, so a second run would insert the same ids again. An
// error in one step leaves the later steps undone.
void documentosModelo(platform::db::Connection& c)
{
    // First, because each model names folder 1 or 2.
    documentosPastas(c);
    documentosArquivosModelo(c);
    documentosConsultas(c);
    // Adds its own model and query but leaves its parameter to the next step, so it has to come
    // before documentosParametros.
    documentosTermoCompromisso(c);
    documentosParametros(c);
    // Comes after documentosArquivosModelo, whose models 3 and 4 it assigns to company 1 and to
    // the sender.
    documentosViagensSubcontratadas(c);
    // Needs none of the models; it updates the same parametros row as two earlier steps, but other
    // columns, so nothing they set is overwritten.
    documentosNotaComCertificados(c);
}

} // namespace bizdb::demo
