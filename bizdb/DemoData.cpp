// The demo database of a first run: two companies of a meat-packing group, the schema owner
// and one office user, settings and parameters. Each subsystem's demo rows are called from here (bizdb/demo/).
#include "bizdb/BizDb.h"
#include "bizdb/demo/Demo.h"
#include "platform/db/Server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <future>

namespace bizdb {

using platform::db::Connection;
using platform::db::Error;

namespace {

// Writes the rows that the later demo functions build on, such as entities 3 and 4, which
// demoCadastrosDasNotas turns into suppliers 101 and 104. The keys are fixed numbers, not sequence
// values, so those functions can name them directly in their own SQL. Changing a key here means
// changing every statement that quotes it.
void demoRows(Connection& c)
{
    // Rows that others refer to come first: countries before the companies with codigo_pais 1058,
    // entities 1 and 2 before the employees that carry those ids. Keep that order when adding a
    // row. The single config_korva row must also exist before demoCadastrosDasNotas runs, since
    // that function completes it with an UPDATE, which would change nothing on an empty table.
    const char* const rows[] = {
        "INSERT INTO korva_fis.pais (codigo_pais, nome, sigla) VALUES (1058, 'BRASIL', 'BR')",
        "INSERT INTO korva_fis.pais (codigo_pais, nome, sigla) VALUES (5860, 'PARAGUAI', 'PY')",
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (1, 'FRIGORIFICO VALE VERDE LTDA', 'VALE VERDE', '12.345.678/0001-95',"
        " '123456789', 'MS', 'CAMPO GRANDE', 1058, 'ABATE DE BOVINOS')",
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, uf, cidade,"
        " codigo_pais, ramo_atividade) VALUES (2, 'VALE VERDE CARNES E DERIVADOS S/A', 'VV CARNES', '98.765.432/0001-98',"
        " '987654321', 'MT', 'CUIABA', 1058, 'COMERCIO DE CARNES')",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('000', 'TRIBUTADA INTEGRALMENTE', 0)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('020', 'COM REDUÇÃO DE BASE DE CÁLCULO', 0)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('051', 'DIFERIMENTO', 1)",
        "INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento) VALUES ('090', 'OUTRAS', 0)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (1, 'ADMINISTRADOR DO SISTEMA', 'F', '52998224725', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (2, 'MARIA APARECIDA DOS SANTOS', 'F', '11144477735', 'MS', 'CAMPO GRANDE', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (3, 'AGROPECUARIA BOA ESPERANCA LTDA', 'J', '11222333000181', 'MS', 'DOURADOS', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (4, 'TRANSPORTES RIO PARDO LTDA', 'J', '45723174000110', 'MS', 'RIO BRILHANTE', 1)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, id_entidade, codigo_empresa, ativo,"
        " cte_permitir_faturar, permite_cliente_dev_romaneio, permite_excluir_distrib_fin, alterar_distribuicao)"
        " VALUES (1, 'ADMINISTRADOR DO SISTEMA', 'KORVA', 1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO korva_rh.funcionario (codigo_funcionario, nome, username, id_entidade, codigo_empresa, ativo,"
        " cte_permitir_faturar, permite_cliente_dev_romaneio, permite_excluir_distrib_fin, alterar_distribuicao)"
        " VALUES (2, 'MARIA APARECIDA DOS SANTOS', 'OPERADOR', 2, 1, 1, NULL, 0, 0, 1)",
        "INSERT INTO korva.usuario_empresa (username, codigo_empresa) VALUES ('OPERADOR', 1)",
        "INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete) VALUES"
        " ('OPERADOR', 'TF_Nota_Entrada_Novo', 0, 0, 1)",
        "INSERT INTO korva.config_korva (ativa_log_auditoria, inicio_imposto_entrada_auto, ativa_nota_entrada_unificada,"
        " plano_contas_unificado, utiliza_fechamento_fin_frete) VALUES (0, TO_DATE('01/01/2024','DD/MM/YYYY'), 1, 1, 0)",
        "INSERT INTO korva.parameters (name, value) VALUES ('Vale Verde Demonstração', NULL)",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (1, 'UNIQUE constraint failed', 'Registro já cadastrado.')",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (2, 'FOREIGN KEY constraint failed', 'O registro está sendo usado em outro cadastro.')",
        "INSERT INTO korva.mensagem_erro (id_mensagem, texto_original, mensagem) VALUES"
        " (3, 'ORA-01722', 'Valor numérico inválido.')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop,"
        " operacao_st_dief, operacao_st_dief_sem) VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO', 1, '1101', '101', '100')",
        "INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, descricao, tipo_natureza, cfop,"
        " operacao_st_dief, operacao_st_dief_sem) VALUES (1403, 'COMPRA PARA COMERCIALIZACAO COM ST', 2, '1403', '141', '140')",
        "INSERT INTO korva_fin.homologacao_boleto (id_especie_cobranca, sequencial_conta_corrente, versao_patch, homologado,"
        " chave_boleto) VALUES (1, 1, '2.4.0', 1, 'VV-001')",
    };
    // The literals hold accented text, such as 'COM REDUÇÃO DE BASE DE CÁLCULO', so they are
    // converted explicitly from UTF-8. The source file must stay in that encoding.
    for (const char* r : rows) c.execute(QString::fromUtf8(r));
}

// The parties, document models, entry categories and companies' settings of the invoices.
void demoCadastrosDasNotas(Connection& c)
{
    // Each supplier, client and carrier points to an entity through id_entidade, so the entity has
    // to be written before it: 5, 6, 7 and 108 are added here, 3 and 4 come from demoRows. The
    // codes are used again further down: suppliers 101 to 103, client 201 and categories 1 to 4 by
    // the invoice loop, which also repeats in C++ that category 3 has document model 2 while the
    // others it uses have model 1.
    demo::executaLinhas(c, {
        "UPDATE korva.config_korva SET codigo_pais_empresa = 1058, calculo_faturamento = 'N'",
        "INSERT INTO korva_mat.estado (uf, nome, codigo_orgao_sefaz) VALUES ('MS', 'MATO GROSSO DO SUL', 50)",
        "INSERT INTO korva_mat.estado (uf, nome, codigo_orgao_sefaz) VALUES ('MT', 'MATO GROSSO', 51)",
        "INSERT INTO korva_mat.estado (uf, nome, codigo_orgao_sefaz) VALUES ('SP', 'SAO PAULO', 35)",
        "INSERT INTO korva_mat.estado (uf, nome, codigo_orgao_sefaz) VALUES ('GO', 'GOIAS', 52)",
        "INSERT INTO korva_fin.indice (codigo_indice, descricao) VALUES (1, 'REAL')",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa, optante_simples) VALUES"
        " (5, 'EMBALAGENS PANTANAL LTDA', 'J', '33444555000172', 'MS', 'CAMPO GRANDE', 1, 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (6, 'SAL MINERAL CERRADO S/A', 'J', '60701190000104', 'GO', 'RIO VERDE', 1)",
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (7, 'FRIOS E CONGELADOS PAULISTA LTDA', 'J', '07526557000100', 'SP', 'SAO PAULO', 1)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (101, 'AGROPECUARIA BOA ESPERANCA LTDA', '11.222.333/0001-81', 'MS', 3, 'A')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (102, 'EMBALAGENS PANTANAL LTDA', '33.444.555/0001-72', 'MS', 5, 'A')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (103, 'SAL MINERAL CERRADO S/A', '60.701.190/0001-04', 'GO', 6, 'A')",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (104, 'TRANSPORTES RIO PARDO LTDA', '45.723.174/0001-10', 'MS', 4, 'A')",
        // A supplier no longer bought from, whose entity was deactivated as well.
        "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj, uf, cidade, ativa) VALUES"
        " (108, 'MADEIREIRA SERRA DE MARACAJU LTDA', 'J', '61839572000153', 'MS', 'MARACAJU', 0)",
        "INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao) VALUES"
        " (108, 'MADEIREIRA SERRA DE MARACAJU LTDA', '61.839.572/0001-53', 'MS', 108, 'I')",
        "INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, cgc, uf, id_entidade, consumidor_final) VALUES"
        " (201, 'FRIOS E CONGELADOS PAULISTA LTDA', '', 'SP', 7, 0)",
        "INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) VALUES"
        " (1, 'TRANSPORTES RIO PARDO LTDA', 4)",
        "INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento, descricao, eletronico)"
        " VALUES (1, '55', 'NOTA FISCAL ELETRONICA', 1)",
        "INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento, descricao, eletronico)"
        " VALUES (2, '57', 'CONHECIMENTO DE TRANSPORTE ELETRONICO', 1)",
        "INSERT INTO korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo_modelo_documento, descricao, eletronico)"
        " VALUES (3, '01', 'NOTA FISCAL MODELO 1/1A', 0)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd) VALUES (1, 'COMPRA DE GADO PARA ABATE', 1, 0, 0, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd) VALUES (2, 'COMPRA DE MATERIAL DE EMBALAGEM', 1, 0, 0, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, eh_frete, id_modelo_documento_efd) VALUES (3, 'FRETE SOBRE COMPRAS', 1, 0, 0, 1, 2)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, imprime_nota_devolucao, id_modelo_documento_efd) VALUES (4, 'DEVOLUCAO DE VENDA', 1, 1, 0, 0, 1)",
        "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, ativa, devolucao,"
        " nota_complemento, id_modelo_documento_efd) VALUES (5, 'COMPLEMENTO DE PRECO', 1, 0, 1, 1)",
        "INSERT INTO korva_mat.nota_entrada_parametros (codigo_empresa, mascara_numero_documento, permite_varias_ordens_compra,"
        " utiliza_console_divergencia) VALUES (1, NULL, 0, 1)",
        "INSERT INTO korva_mat.nota_entrada_parametros (codigo_empresa, mascara_numero_documento, permite_varias_ordens_compra,"
        " utiliza_console_divergencia) VALUES (2, NULL, 0, 0)",
        "INSERT INTO korva_ven.parametros (codigo_empresa, fluxo_entrada, utiliza_nfe, identificacao_ambiente_nfe, tipo_emissor,"
        " ativar_integracao_multi_cte) VALUES (1, 'EN', 1, 2, 0, 1)",
        "INSERT INTO korva_ven.parametros (codigo_empresa, fluxo_entrada, utiliza_nfe, identificacao_ambiente_nfe, tipo_emissor,"
        " ativar_integracao_multi_cte) VALUES (2, NULL, 0, 2, 0, 0)",
    });
}

// 48 invoices: six for each status, spread over the last 60 days; every seventh closed
// one has its divergences written off.
void demoNotasEmTodasAsSituacoes(Connection& c)
{
    // One letter for each status, picked by i % 8, so 48 invoices give six of each. With another
    // number of letters, both the modulus and the loop's limit have to change.
    const char* const situacoes = "ADVFOLCR";
    // Runs in parallel with cnpjs below: both are indexed by i % 4, and each position must name
    // the same supplier, for example 102 and 33444555000172. Supplier 101 stands twice and so gets
    // two of every four turns. Return invoices ignore both lists.
    const int fornecedores[] = {101, 102, 103, 101};
    // The values are all calculated from i, with no random numbers, so each run gives the same
    // invoices apart from their dates. Other demo rows depend on this: with a sequence that starts
    // at 1, i = 8 becomes invoice 9, with status A, company 1, supplier 101 and number 4124, which
    // is what demoReferenciasDaNota9 expects.
    for (int i = 0; i < 48; ++i) {
        const QChar situacao = QLatin1Char(situacoes[i % 8]);
        // Every fifth invoice goes to company 2: i = 4, 9, 14 and so on to 44. As 5 and 8 have no
        // common factor, these nine invoices still meet all eight statuses, with O twice.
        const int empresa = i % 5 == 4 ? 2 : 1;
        // True for i = 10, 21, 32 and 43. These four come from client 201 instead of a supplier,
        // and demoDevolucaoComNFe needs at least one of them.
        const bool devolucao = i % 11 == 10;
        // The return test comes first, then freight, and the rest alternate between categories 1
        // and 2: i = 10 gives 4, i = 5 gives 3, i = 8 gives 1 and i = 7 gives 2. A return and a
        // freight invoice would first fall on the same i at 65, beyond the loop.
        const int categoria = devolucao ? 4 : (i % 6 == 5 ? 3 : 1 + i % 2);
        // Age of the entry date in days, from 0 to 59. Because 37 and 60 have no common factor, no
        // two of the 48 invoices share a value, and neighbours lie far apart: i = 0, 1, 2 give 0,
        // 37 and 14.
        const int dias = (i * 37) % 60;
        // Spreads the totals between 1250 and just under 99251. For i = 13, 102947 % 98000 is
        // 4947, and 1250 + 4947 + 0.25 makes 6197.25. Steps of a quarter have an exact binary
        // form, so the double carries no rounding error into the database.
        const double valor = 1250.0 + (i * 7919) % 98000 + (i % 4) * 0.25;
        // Access key: state, year and month of issue, issuer's CNPJ, model, series, number,
        // issue type, code and the modulo-11 check digit.
        static const char* const cnpjs[] = {"11222333000181", "33444555000172", "60701190000104", "11222333000181"};
        // Has to be the same day as data_emissao in the INSERT, TRUNC(SYSDATE) - :d - 2, because
        // the key contains the year and month of issue. Change the two together.
        const QDate emissao = QDate::currentDate().addDays(-dias - 2);
        // The pieces add up to 43 digits (2 + 4 + 14 + 2 + 3 + 9 + 1 + 8), and the check digit
        // brings the key to 44. The number and the code are therefore padded to a fixed width: for
        // i = 8 they are 000004124 and 10063016. The number must equal the one bound to :num, and
        // the model must agree with the category, 57 for freight and 55 otherwise.
        const QString chave = demo::completaChaveAcesso(
            QString::number(devolucao ? 35 : 50) + emissao.toString(QStringLiteral("yyMM"))
            + QString::fromLatin1(devolucao ? "07526557000100" : cnpjs[i % 4]) + QString::number(categoria == 3 ? 57 : 55)
            + QStringLiteral("001") + QStringLiteral("%1").arg(4100 + i * 3, 9, 10, QLatin1Char('0')) + u'1'
            + QStringLiteral("%1").arg(10000000 + i * 7877, 8, 10, QLatin1Char('0')));
        // The values follow the order in which each name first appears in the statement; :d and
        // :valor occur twice but are given once, so there are 13 values. An empty QVariant stores
        // NULL: an invoice has either a supplier or a client, never both, and
        // data_baixa_divergencia is filled just for i = 17 and 33, which both have status D.
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                      " codigo_cliente, nota_entrada, serie, especie, data_emissao, data_entrada, valor_total, total_produtos,"
                      " descontos, frete, despesas_acessorias, valor_ipi, substituicao_icms, valor_servico, senha, origem,"
                      " conferida, situacao, sequencial_categoria_entrada, codigo_indice, id_modelo_documento_efd,"
                      " chave_acesso_nfe, importada, tipo_frete, tipo_documentos_relacionados, rateio_manual, voucher,"
                      " voucher_utilizado, data_baixa_divergencia)"
                      " VALUES (korva_mat.sq_nota_entrada.NEXTVAL, :emp, :forn, :cli, :num, '1', 'NFE', TRUNC(SYSDATE) - :d - 2,"
                      " TRUNC(SYSDATE) - :d, :valor, :valor, 0, 0, 0, 0, 0, 0, korva_mat.sq_senha_nota.NEXTVAL, :origem,"
                      " 'N', :sit, :cat, 1, :modelo, :chave, :imp, 'C', 'NE', 0, 0, 0, :baixa)"),
                  {empresa, devolucao ? QVariant() : QVariant(fornecedores[i % 4]), devolucao ? QVariant(201) : QVariant(),
                   4100 + i * 3, dias, valor, devolucao ? QStringLiteral("D") : QStringLiteral("M"), QString(situacao),
                   categoria, categoria == 3 ? 2 : 1, chave, i % 3 == 0 ? 1 : 0,
                   i == 17 || i == 33 ? QVariant(QDateTime::currentDateTime()) : QVariant()});
        // Runs for the same 16 invoices that were stored with importada = 1, since both tests are
        // i % 3 == 0. The event is tied to the invoice by its access key alone, so the same chave
        // is bound. Even i gives CO and odd i gives CC, eight of each.
        if (i % 3 == 0)
            c.execute(QStringLiteral("INSERT INTO korva_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, tipo_evento,"
                                     " data_evento, usuario) VALUES (korva_nfe.sq_historico_manifesto.NEXTVAL, :chave, :ev,"
                                     " SYSDATE, 'KORVA')"),
                      {chave, i % 2 == 0 ? QStringLiteral("CO") : QStringLiteral("CC")});
        // Gives each of the eight freight invoices (i = 5, 11, up to 47) a row with its own
        // company, key and number, so the two can be matched. The id is i + 1, not a sequence
        // value, and so runs from 6 to 48 with gaps.
        if (categoria == 3)
            c.execute(QStringLiteral("INSERT INTO korva_ven.item_multicte (id_item_multicte, codigo_empresa, cte_chave_acesso,"
                                     " numero_documento, data_emissao) VALUES (:id, :emp, :chave, :num, TRUNC(SYSDATE) - :d)"),
                      {i + 1, empresa, chave, 4100 + i * 3, dias});
    }
}

// Documents addressed to company 1 today, as the manifestation query lists them.
void demoDocumentosDestinados(Connection& c)
{
    // Odd rows come from supplier 102 and even ones from 101, so the three tests on i % 2 (in the
    // key, the CNPJ and the name) must stay in step. The key is put together at its full 44
    // digits: 2 + 4 + 14 + 10 + 4 + 6 + 3 + 1. The ids 1 to 6 are taken here;
    // demoReferenciasDaNota9 continues with 7. The totals go from 980 to 7857.5 in steps of
    // 1375.5.
    for (int i = 0; i < 6; ++i)
        c.execute(QStringLiteral("INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf,"
                                 " serie, cnpj_emitente, nome_emitente, data_emissao, valor_total, situacao)"
                                 " VALUES (:1, 1, :2, :3, '1', :4, :5, TRUNC(SYSDATE), :6, 'A')"),
                  {i + 1,
                   QStringLiteral("50") + QDate::currentDate().toString(QStringLiteral("yyMM"))
                       + (i % 2 ? QStringLiteral("33444555000172") : QStringLiteral("11222333000181"))
                       + QStringLiteral("5500100000") + QString::number(5200 + i) + QStringLiteral("110000")
                       + QString::number(100 + i) + QString::number(i % 10),
                   5200 + i, i % 2 ? QStringLiteral("33444555000172") : QStringLiteral("11222333000181"),
                   i % 2 ? QStringLiteral("EMBALAGENS PANTANAL LTDA") : QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"),
                   980.0 + i * 1375.5});
}

// A return invoice the company issued itself, with its NF-e.
void demoDevolucaoComNFe(Connection& c)
{
    // Copies company and number from one existing invoice of category 4, so it adds no row unless
    // the invoice loop has already run. ROWNUM = 1 without an ORDER BY takes whichever of the four
    // returns the database delivers first; nothing may rely on a particular one.
    c.execute(QStringLiteral(
        "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao, emitente,"
        " usuario_criacao, data_criacao) SELECT korva_nfe.sq_nota_fiscal.NEXTVAL, codigo_empresa, sequencial_nota_entrada, 'P', 1, 0,"
        " 'KORVA', SYSDATE FROM korva_mat.nota_entrada WHERE sequencial_categoria_entrada = 4 AND ROWNUM = 1"));
    // Sets the link back from the invoice to its NF-e. The two MAX subqueries are independent of
    // each other and describe the same row because the table holds just the one inserted above. If
    // other NF-e rows were written before this point, the highest id and the highest invoice
    // number could belong to different rows.
    c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_nota_fiscal = (SELECT MAX(id_nota_fiscal)"
                             " FROM korva_nfe.nota_fiscal) WHERE sequencial_nota_entrada = (SELECT MAX(sequencial_nota)"
                             " FROM korva_nfe.nota_fiscal)"));
}

// Invoice 9 (open, company 1) carries the header's references: cost object and
// commitment, a rural property whose postal code lies in Mato Grosso, road transport,
// an expense-contract instalment, connection type and voltage group, the freight
// cities and its row in the manifestation list.
void demoReferenciasDaNota9(Connection& c)
{
    // The order matters at the end of the list. The UPDATE reads the instalment's key with
    // CURRVAL, so it must follow the titulo_pagar INSERT in the same session, with no other
    // NEXTVAL of that sequence in between. The contract and instalment name supplier 101 and
    // company 1, as invoice 9 does. The property's uf stays NULL: its state can be found just
    // through postal code 78005000, which leads to city 5103403 in MT. The last row copies key,
    // number and total from the invoice, so it agrees with it.
    demo::executaLinhas(c, {
        "INSERT INTO korva_fin.cidade (codigo_cidade, nome, uf, codigo_ibge) VALUES (5002704, 'CAMPO GRANDE', 'MS', 5002704)",
        "INSERT INTO korva_fin.cidade (codigo_cidade, nome, uf, codigo_ibge) VALUES (5003207, 'CORUMBA', 'MS', 5003207)",
        "INSERT INTO korva_fin.cidade (codigo_cidade, nome, uf, codigo_ibge) VALUES (5103403, 'CUIABA', 'MT', 5103403)",
        "INSERT INTO korva_fin.cep (cep, codigo_cidade, logradouro) VALUES ('79002000', 5002704, 'RUA 14 DE JULHO')",
        "INSERT INTO korva_fin.cep (cep, codigo_cidade, logradouro) VALUES ('78005000', 5103403, 'ESTRADA DA GUIA')",
        "INSERT INTO korva_pec.propriedade_rural (id_propriedade_rural, nome, cnpj, cidade, uf, cep) VALUES"
        " (10, 'FAZENDA SANTA RITA', NULL, 'CUIABA', NULL, '78005000')",
        "INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (10, 'ABATE E DESOSSA', 1)",
        "INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES"
        " ('3101', 'COMPRA DE BOVINOS', 1, 1)",
        "INSERT INTO korva_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte, descricao,"
        " utiliza_placa) VALUES (1, '01', 'RODOVIARIO', 1)",
        "INSERT INTO korva_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte, descricao,"
        " utiliza_placa) VALUES (2, '02', 'FERROVIARIO', 0)",
        "INSERT INTO korva_fin.contrato (id_contrato, codigo_empresa, codigo_fornecedor, descricao, tipo_contrato) VALUES"
        " (1, 1, 101, 'FORNECIMENTO ANUAL DE BOVINOS', 1)",
        "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,"
        " id_contrato, numero_titulo, data_emissao, data_vencimento, valor) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101,"
        " NULL, 1, '2026/03', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 1250)",
        "INSERT INTO korva_fis.tipo_ligacao (codigo_tipo_ligacao, descricao) VALUES (1, 'MONOFASICO')",
        "INSERT INTO korva_fis.tipo_ligacao (codigo_tipo_ligacao, descricao) VALUES (3, 'TRIFASICO')",
        "INSERT INTO korva_fis.grupo_tensao (codigo_grupo_tensao, descricao) VALUES (1, 'A4 - 2,3 A 25 KV')",
        "INSERT INTO korva_fis.grupo_tensao (codigo_grupo_tensao, descricao) VALUES (2, 'B3 - DEMAIS CLASSES')",
        "UPDATE korva_mat.nota_entrada SET codigo_objeto_custo = 10, codigo_empenho = '3101', id_propriedade_rural = 10,"
        " id_modalidade_transporte = 1, id_contrato = 1, sequencial_titulo_pagar = korva_fin.sq_titulo_pagar.CURRVAL,"
        " vencimento_parcela = TRUNC(SYSDATE) + 30, codigo_tipo_ligacao = 3, codigo_grupo_tensao = 1,"
        " origem_frete = 5003207, destino_frete = 5002704"
        " WHERE sequencial_nota_entrada = 9",
        "INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf, serie, cnpj_emitente,"
        " nome_emitente, data_emissao, valor_total, situacao) SELECT 7, 1, chave_acesso_nfe, nota_entrada, serie,"
        " '11222333000181', 'AGROPECUARIA BOA ESPERANCA LTDA', data_emissao, valor_total, 'A' FROM korva_mat.nota_entrada"
        " WHERE sequencial_nota_entrada = 9",
    });
}

// Incoming invoices: suppliers and a client, entry categories, document models, the
// companies' settings, and invoices of both companies in every status over the last 60
// days, some with an emitted NF-e, manifestation events or a Multi-CTe row.
void demoInvoiceRows(Connection& c)
{
    // The first two calls must stay first and in this order: the invoices use the suppliers,
    // client and categories, and the last two functions look up invoices that the loop has stored.
    // demoDocumentosDestinados depends on neither, but shares its table and id range with the last
    // call.
    demoCadastrosDasNotas(c);
    demoNotasEmTodasAsSituacoes(c);
    demoDocumentosDestinados(c);
    demoDevolucaoComNFe(c);
    demoReferenciasDaNota9(c);
}

} // namespace

// Builds the whole demo database at path, which is a file or a server address, and throws Error if
// a password is missing, the file exists or progress asks to stop. The checks come before any
// thread or connection is started. Everything written to the database up to the commit is undone
// on an exception, which is then passed on to the caller. The XML documents are written after the
// commit and are not part of the transaction.
void createDemoDatabase(const QString& path, const DemoLogins& logins, const BuildProgress& progress)
{
    // An empty password is accepted only if its login is explicitly marked unknown; otherwise it
    // counts as not configured. One missing entry out of the four is enough to refuse the whole
    // build.
    const auto missing = [](const QString& password, bool unknown) { return !unknown && password.isEmpty(); };
    if (missing(logins.korvaPassword, logins.korvaUnknown) || missing(logins.operadorPassword, logins.operadorUnknown)
        || missing(logins.supervisorPassword, logins.supervisorUnknown) || missing(logins.rolePassword, logins.roleUnknown))
        throw Error(QStringLiteral("As senhas do banco de demonstração não foram configuradas"));
    // The file test applies to local paths alone, as a server address names no file. It keeps an
    // existing database from being opened and filled with demo rows.
    if (!platform::db::isServerAddress(path) && QFile::exists(path))
        throw Error(QStringLiteral("O banco de dados %1 já existe").arg(path));
    // Each digest (some 0.1 s of one core) is derived on a thread of its own while the schema
    // and the demo rows are written.
    const auto digestOf = [](const QString& password, bool unknown) {
        // Deferred means no thread is started: the function runs inside get(), on the calling
        // thread. Both branches return the same future type, so the code below need not know which
        // kind it holds.
        if (unknown)
            return std::async(std::launch::deferred, [] { return platform::db::unknownPasswordDigest(); });
        // The async policy forces a separate thread; with the default policy the library could put
        // the work off until get(). The password is captured by value, so the task has its own
        // string and does not depend on the reference passed in.
        return std::async(std::launch::async, [password] { return platform::db::digestPassword(password); });
    };
    // The four futures are declared before the connection and outlive the try block. A future from
    // std::async waits in its destructor for a running task, so if the build fails early, leaving
    // this function still takes until the digests are finished.
    auto korvaDigest = digestOf(logins.korvaPassword, logins.korvaUnknown);
    auto operadorDigest = digestOf(logins.operadorPassword, logins.operadorUnknown);
    auto supervisorDigest = digestOf(logins.supervisorPassword, logins.supervisorUnknown);
    auto roleDigest = digestOf(logins.rolePassword, logins.roleUnknown);
    // Schema, demo rows and users in one connection and one transaction: the file is
    // written once, at the commit.
    auto conn = Connection::open(path);
    registerRoutines(*conn);
    // Stands outside the try block: if opening the transaction fails, there is nothing to roll
    // back and the exception goes straight to the caller.
    conn->startTransaction();
    try {
        // Counts the two steps reported at the end of this function, before and after the commit.
        // createSchema gets the same number along with the same callback, and total below includes
        // it, so a change in the number of step calls has to be made here.
        constexpr int demoSteps = 2;
        createSchema(*conn, progress, demoSteps);
        const int total = int(schemaFiles().size()) + 1 + demoSteps;
        // An empty progress is allowed and simply reports nothing. A callback that returns false
        // is turned into an exception, so cancelling takes the same way out as a database error.
        // With 10 schema files total is 13, and the calls below report 12 and 13.
        auto step = [&](int done) {
            if (progress && !progress(done, total)) throw Error(QStringLiteral("Criação do banco de dados cancelada"));
        };
        // These two calls come before all other demo rows. Invoice 9 is found by its sequence
        // number, so a function that drew from sq_nota_entrada earlier would shift the numbers and
        // the references would land on a different invoice. New demo functions belong after them,
        // and before the two corrective UPDATE statements below if they write items or entities.
        demoRows(*conn);
        demoInvoiceRows(*conn);
        demo::impostosEntrada(*conn);
        demo::pagamentos(*conn);
        demo::notaEntradaEditor(*conn);
        demo::titulosPagar(*conn);
        demo::itemEntradaEditor(*conn);
        demo::bemLoteItemEntrada(*conn);
        demo::distribuicaoItemEntrada(*conn);
        demo::titulosNota(*conn);
        demo::titulosPagarAbas(*conn);
        demo::titulosPagarCabecalho(*conn);
        demo::titulosPagarHistorico(*conn);
        demo::titulosPagarTransacoes(*conn);
        demo::conectores(*conn);
        demo::tributacaoItem(*conn);
        demo::boletos(*conn);
        demo::bancoPaginas(*conn);
        demo::integracao(*conn);
        demo::manifestacao(*conn);
        demo::documentosNotaEntrada(*conn);
        demo::tributacaoEntrada(*conn);
        demo::checkoutCartao(*conn);
        demo::fechamento(*conn);
        demo::custosOrdensNotaEntrada(*conn);
        demo::importacaoXml(*conn);
        demo::importacaoXmlPrimeira(*conn);
        demo::documentosRelacionados(*conn);
        demo::frotasManutencao(*conn);
        demo::itensNotas(*conn);
        demo::documentosModelo(*conn);
        demo::impressaoNotaEntrada(*conn);
        demo::edocNFe(*conn);
        demo::edocExportacao(*conn);
        demo::edocCTe(*conn);
        demo::edocMDFe(*conn);
        demo::boletosNFe(*conn);
        demo::edocDocumentos(*conn);
        demo::edocRomaneio(*conn);
        demo::edocFormulario(*conn);
        demo::edocNFSe(*conn);
        demo::pdv(*conn);
        demo::impressaoNotaEntradaLeiautes(*conn);
        demo::edocFaturamento(*conn);
        demo::edocEnvioRomaneio(*conn);
        demo::edocCancelamentoLeitor(*conn);
        demo::refaturamentoFechamento(*conn);
        demo::conhecimentoAnteriorRioPardo(*conn);
        // The demo items as the item editor and the import store them: taxation not changed
        // by hand (the header's discount and expenses reach only items that carry the flag).
        conn->execute(QStringLiteral("UPDATE korva_mat.item_entrada SET tributacao_alterada_manual = 0"
                                     " WHERE tributacao_alterada_manual IS NULL"));
        // The user names and the numbers 1 and 2 match the employees KORVA and OPERADOR from
        // demoRows. get() waits if the digest is not ready yet, rethrows an exception from its
        // thread, and may be called once per future. Being inside the try block, a failed digest
        // rolls back the schema and the rows as well.
        createUser(*conn, QStringLiteral("KORVA"), 1, korvaDigest.get());
        createUser(*conn, QStringLiteral("OPERADOR"), 2, operadorDigest.get());
        demo::supervisor(*conn, supervisorDigest.get());
        // The demo entities written with their person type only take it as their kind.
        conn->execute(QStringLiteral("UPDATE korva_ven.entidade SET tipo_entidade = tipo_pessoa WHERE tipo_entidade IS NULL"));
        // The role's digest is set on the same connection before the commit, so it is stored
        // together with the users or not at all.
        conn->setRoleDigest(QStringLiteral("KORVA_USER"), roleDigest.get());
        // Last chance to cancel with nothing kept: a false from the callback throws here, before
        // the commit, and the handler below discards schema, rows and users.
        step(total - 1);
        conn->commit();
        step(total);
    } catch (...) {
        // Catches everything, not just Error, because the digests, the callback and the library
        // can throw other types. The bare throw passes on the original exception unchanged, so the
        // caller still sees its type and message.
        conn->rollback();
        throw;
    }
    // Beside the file; a server's demo has no folder of its own: the current one. (The
    // address read as a path made a folder "postgresql:/user@host:port/" there.)
    demo::escreveDocumentosXmlDemo(platform::db::isServerAddress(path) ? QDir::current().filePath(QStringLiteral("servidor"))
                                                                     : path);
}

} // namespace bizdb
