// The business database on a PostgreSQL server beside the embedded file: the same demo
// rows, the routines called inside SQL giving the same values on both, two workstations on
// one invoice, a connection lost in a save, and korva-sql creating a company's database.
// The server's cases need KORVA_PG_URL (scripts/pg-test-server.sh) and are skipped without it.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/bizdb/TestLogins.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>

using korva::test::ServerDb;
using platform::db::Connection;
using platform::db::Error;

namespace {

#define SKIP_WITHOUT_SERVER() \
    if (!ServerDb::available()) GTEST_SKIP() << ServerDb::skipReason()

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(sem erro)");
}

// An invoice of company 1 with an access key, as an import writes its header.
void insertInvoice(Connection& c, qint64 sequencial, const QString& chave)
{
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                             " nota_entrada, serie, data_emissao, data_entrada, valor_total, situacao, chave_acesso_nfe)"
                             " VALUES (:1, 1, 102, 990001, '1', TRUNC(SYSDATE), TRUNC(SYSDATE), 10, 'A', :2)"),
              {sequencial, chave});
}

const QString kChave = QStringLiteral("50261233444555000172550010009900011400099001");

} // namespace

TEST(ServerDatabase, DemoRowsAreTheFilesAndTheRoutinesInsideSqlAgree)
{
    SKIP_WITHOUT_SERVER();
    korva::test::BizDb file;
    ServerDb server;
    auto pg = server.open();

    // The demo database of a new user, table by table.
    for (const char* table : {"korva_fis.empresa", "korva_mat.nota_entrada", "korva_mat.item_entrada", "korva_fin.titulo_pagar",
                              "korva_ven.entidade", "korva_mat.material", "korva.usuario_empresa", "korva.permissao_janela",
                              "korva_mat.categoria_nota_entrada", "korva_nfe.historico_manifesto", "korva_fis.mde_consultaretorno",
                              "all_users"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
        EXPECT_EQ(pg->scalar(sql).toLongLong(), file.connection().scalar(sql).toLongLong()) << table;
    }
    EXPECT_TRUE(pg->proveLogin(QStringLiteral("OPERADOR"), korva::test::testLogins().operadorPassword));
    EXPECT_FALSE(pg->proveLogin(QStringLiteral("OPERADOR"), QStringLiteral("outra")));

    // The routines called inside SQL, in the session of a user, a company and a window.
    struct Case {
        const char* user;
        const char* window;
        int company;
        const char* sql;
    };
    const Case cases[] = {
        {"KORVA", "", 1, "SELECT korva.so_numero('11.222.333/0001-81') FROM dual"},
        {"KORVA", "", 1, "SELECT NVL(korva.so_numero('sem dígitos'), 'nulo') FROM dual"},
        {"KORVA", "", 1, "SELECT korva.formata_cnpj('11222333000181') || ' ' || korva.formata_cnpj('12345678909') FROM dual"},
        {"KORVA", "", 1, "SELECT korva.formata_cnpj('12ABC34501DE35') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva.formata_cpf('12345678909') || ' ' || korva.formata_cpf('123.456.789-09') || ' ' || korva.formata_cpf('11222333000181')"
         " || ' ' || korva.formata_cpf('12A45678909B') || NVL(korva.formata_cpf(NULL), '/nulo') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva.formata_rg_inscricao('283456789', 'J', 'MS') || ' ' || korva.formata_rg_inscricao('0013000001 9', 'J', 'MT')"
         " || ' ' || korva.formata_rg_inscricao('283456789', 'F', 'MS') || ' ' || korva.formata_rg_inscricao('ISENTO', 'J', 'SP')"
         " || NVL(korva.formata_rg_inscricao(NULL, 'J', 'MS'), '/nulo') FROM dual"},
        {"KORVA", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"OPERADOR", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"KORVA", "", 2, "SELECT korva.pkg_korva.get_empresa FROM dual"},
        {"OPERADOR", "TF_Nota_Entrada_Novo", 1,
         "SELECT korva.pkg_korva.get_no_delete || korva.pkg_korva.get_no_insert || korva.pkg_korva.get_no_update FROM dual"},
        {"OPERADOR", "", 1, "SELECT korva.pkg_korva.get_no_delete FROM dual"},
        {"KORVA", "", 1, "SELECT korva.pkg_rpl.replication_mode FROM dual"},
        {"KORVA", "", 1,
         "SELECT LISTAGG(korva_nfe.descricao_situacao(situacao, 'NE'), ',') WITHIN GROUP (ORDER BY situacao)"
         " FROM (SELECT DISTINCT situacao FROM korva_mat.nota_entrada)"},
        {"KORVA", "", 1, "SELECT korva_nfe.descricao_situacao('A') || '/' || korva_nfe.descricao_forma_emissao(9) FROM dual"},
        {"KORVA", "", 1, "SELECT korva_nfe.descricao_forma_emissao('3', 'NE') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('D', 1000, 6, 12, 18, 0, 0) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('U', 1000, 6, 12, 18, 0, 0) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('D', 1000, 6, 12, 18, 1, 777) FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('D', 1000, 1073.17, 6, 18, 12) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('U', 1000, 1000, 6, 18, 12) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('D', 1000, 10, 6, 18, 12) FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.f_fator_conversao_compra(i.codigo_material, i.codigo_unidade_medida))"
         " || ';' || MIN(korva_mat.f_unidade_compra(i.sequencial_nota_entrada, i.codigo_material))"
         " || ';' || NVL(korva_mat.f_unidade_compra(0, -1), 'nula') FROM korva_mat.item_entrada i"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_fis.pkg_conta_contabil.possui_filhos(codigo_empresa, conta))"
         " || ';' || korva_fis.pkg_conta_contabil.possui_filhos(1, '') FROM korva_fis.conta_contabil"},
        {"KORVA", "", 1,
         "SELECT korva_fin.valor_indice(NULL, SYSDATE) || ';' || COUNT(*) || ';'"
         " || SUM(korva_fin.valor_indice(codigo_indice, TRUNC(SYSDATE))) || ';' || NVL(TO_CHAR(korva_fin.valor_indice(-7, SYSDATE)), 'nulo')"
         " FROM korva_fin.indice_valor"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_fin.pkg_titulo_pagar.valor_aberto(sequencial_titulo_pagar, TRUNC(SYSDATE)))"
         " || ';' || SUM(korva_fin.pkg_titulo_pagar.valor_atualizado(sequencial_titulo_pagar, TRUNC(SYSDATE) + 40))"
         " || ';' || SUM(korva_fin.pkg_titulo_pagar.valor_atualizado(sequencial_titulo_pagar, TRUNC(SYSDATE) - 40))"
         " || ';' || SUM(korva_fin.pkg_titulo_pagar.valor_pago(sequencial_titulo_pagar))"
         " || ';' || SUM(korva_fin.pkg_titulo_pagar.valor_liquidado(sequencial_titulo_pagar, TRUNC(SYSDATE)))"
         " || ';' || NVL(TO_CHAR(korva_fin.pkg_titulo_pagar.valor_aberto(-1, SYSDATE)), 'nulo')"
         " FROM korva_fin.titulo_pagar"},
        {"KORVA", "", 1,
         "SELECT MIN(korva_fin.descricao_titulo(sequencial_titulo_pagar)) || '|' || MAX(korva_fin.descricao_titulo(sequencial_titulo_pagar))"
         " FROM korva_fin.titulo_pagar"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.f_natureza_operacao(sequencial_nota_entrada)) || ';'"
         " || SUM(korva_mat.natureza_devolucao(sequencial_nota_entrada)) || ';' || SUM(korva_mat.f_base_icms(sequencial_nota_entrada))"
         " || ';' || SUM(korva_mat.f_valor_icms(sequencial_nota_entrada)) || ';' || SUM(korva_mat.f_aliquota_icms(sequencial_nota_entrada))"
         " || ';' || SUM(korva_mat.f_valor_ipi(sequencial_nota_entrada)) FROM korva_mat.nota_entrada"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || LISTAGG(korva_mat.tipo_alcada(ano_ordem_compra, numero_ordem_compra), '')"
         " WITHIN GROUP (ORDER BY ano_ordem_compra, numero_ordem_compra) || ';'"
         " || NVL(TO_CHAR(SUM(korva_mat.sequencial_alcada(ano_ordem_compra, numero_ordem_compra))), 'nulo') || ';'"
         " || NVL(korva_mat.tipo_alcada(1900, 1), 'nulo') FROM korva_mat.ordem_compra"},
        {"KORVA", "", 1,
         "SELECT LISTAGG(korva_fis.pkg_mde.fn_situacao_chave(TO_CHAR(codigo_empresa), 'NFE', chave), ',')"
         " WITHIN GROUP (ORDER BY id_mde_consultaretorno) || ';' || korva_fis.pkg_mde.fn_situacao_chave('1', 'NFE', 'x')"
         " FROM korva_fis.mde_consultaretorno"},
        {"OPERADOR", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar))"
         " FROM korva_fin.ocorrencia_pagar"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.custo_medio(codigo_material, TRUNC(SYSDATE), 1)) || ';'"
         " || SUM(korva_mat.custo_medio(codigo_material, TRUNC(SYSDATE) - 30, 2)) FROM korva_mat.material"},
        {"KORVA", "", 1,
         "SELECT korva_fin.pkg_titulo_receber.tamanho_nosso_numero(1) || ';' || korva_fin.pkg_titulo_receber.tamanho_nosso_numero(341)"
         " || ';' || korva_fin.pkg_titulo_receber.tamanho_nosso_numero(999) || ';'"
         " || korva_fin.pkg_remessa.formata_codigo_cedente(1, '12345678') || ';' || korva_fin.pkg_remessa.formata_codigo_cedente(1, '7')"
         " FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_fin.pkg_titulo_receber.valor_aberto(sequencial_titulo_receber, SYSDATE)) || ';'"
         " || SUM(korva_fin.pkg_titulo_receber.valor_atualizado(sequencial_titulo_receber, TRUNC(SYSDATE) + 90)) || ';'"
         " || SUM(korva_fin.pkg_titulo_receber.valor_atualizado(sequencial_titulo_receber, TRUNC(SYSDATE) - 90))"
         " FROM korva_fin.titulo_receber"},
        {"KORVA", "", 1,
         "SELECT korva.codigo_uf_ibge('ms') || ';' || NVL(TO_CHAR(korva.codigo_uf_ibge('XX')), 'nulo') || ';'"
         " || korva.completar_ie('') || ';' || korva.completar_ie('28.345.678-9', 'MS', 'J') || ';'"
         " || korva.completar_ie('pr-12.3/4', 'MS', 'P') || ';' || korva.completar_ie('Isento') FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || MAX(korva_ven.concatena_cfop_saida(sequencial_nota_saida)) || ';'"
         " || MIN(korva_ven.codigo_natureza(sequencial_nota_saida)) || ';' || MAX(korva_ven.codigo_natureza(sequencial_nota_saida)) || ';'"
         " || SUM(korva_fis.base_icms(sequencial_nota_saida)) || ';' || SUM(korva_fis.valor_icms(sequencial_nota_saida)) || ';'"
         " || SUM(korva_fis.base_icms_substituicao(sequencial_nota_saida) + korva_fis.valor_icms_substituicao(sequencial_nota_saida))"
         " FROM korva_mat.nota_saida"},
        {"KORVA", "", 1,
         "SELECT MAX(korva_mat.concatena_cfop_entrada(sequencial_nota_entrada)) || ';'"
         " || SUM(korva_fis.valor_icms_substituicao_entr(sequencial_nota_entrada)) || ';'"
         " || SUM(korva_fis.base_icms_substituicao_entr(sequencial_nota_entrada)) FROM korva_mat.nota_entrada"},
        {"KORVA", "", 1, "SELECT korva_mat.gerar_numero_nfe(1, 'ne') || ';' || korva_mat.gerar_numero_nfe(1, 'NE') FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.pkg_nota_entrada.verificanotareferenciada(sequencial_nota_entrada))"
         " FROM korva_mat.nota_entrada"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || MAX(korva_mat.pkg_ordem_compra.concatena_forma_pagamento(numero_ordem_compra, ano_ordem_compra))"
         " || ';' || NVL(korva_mat.pkg_ordem_compra.concatena_forma_pagamento(-1, NULL), 'nula') FROM korva_mat.ordem_compra"},
        {"KORVA", "", 1,
         "SELECT korva.pkg_erro.mensagem_pkg('ORA-20001: Nota sem itens ORA-06512: at line 1') || '|'"
         " || NVL(korva.pkg_erro.mensagem_pkg('texto qualquer'), 'nulo') || '|' || korva.pkg_erro.mensagem_erro('texto qualquer')"
         " || '|' || korva.pkg_erro.mensagem_erro('ORA-20002: Bloqueada') FROM dual"},
        {"KORVA", "", 1,
         "SELECT MAX(korva.pkg_erro.mensagem_erro('erro: ' || texto_original || ' no fim')) FROM korva.mensagem_erro"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(id_adiantamento_fornecedor))"
         " FROM korva_fin.adiantamento_fornecedor"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || MAX(korva_fin.procura_conta_empenho(codigo_empenho, 1, NULL)) || ';'"
         " || SUM(korva_fin.pkg_titulo_pagar.valorcompensacaoadiantamento(1)) FROM korva_ger.empenho"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || MAX(korva_mat.pkg_ordem_compra_entregue.concatena_ordem_compra(sequencial_nota_entrada)) || ';'"
         " || NVL(MAX(korva_nfe.pkg_nota_fiscal.linha_digitavel_nota(sequencial_nota_entrada)), 'nula') FROM korva_mat.nota_entrada"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_ven.pkg_conta_corrente_produto.quantidade_convertida(sequencial_produto, 3))"
         " FROM korva_ven.produto"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || NVL(TO_CHAR(SUM(korva_ven.pkg_pedido.busca_valor_pre_autorizacao(sequencial_pedido))), 'nulo')"
         " FROM korva_ven.pedido"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || NVL(TO_CHAR(MAX(korva_pdv.datavigencianotatecnica(nota_tecnica, NULL, modelo, versao, 'P')),"
         " 'DD/MM/YYYY'), 'nula') FROM korva_pdv.nota_tecnica_vigencia"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || NVL(TO_CHAR(MAX(korva_pdv.datavigencianotatecnica(v.nota_tecnica, e.codigo_empresa, v.modelo,"
         " v.versao, 'H')), 'DD/MM/YYYY'), 'nula') FROM korva_pdv.nota_tecnica_vigencia v, korva_fis.empresa e"},
        {"KORVA", "", 1,
         "SELECT korva_pdv.format_valor_nfce(1234.565, 2) || ';' || korva_pdv.format_valor_nfce(-1234.565, 2) || ';'"
         " || korva_pdv.format_valor_nfce('2,5', 3) || ';' || korva_pdv.format_valor_nfce(7, NULL) || ';'"
         " || korva_pdv.format_valor_nfce(0.123456, 4) || ';' || korva_pdv.format_valor_nfce(19.9, 0) || ';'"
         " || NVL(korva_pdv.format_valor_nfce(NULL, 2), 'nulo') || ';' || NVL(korva_pdv.format_valor_nfce(' ', 2), 'nulo') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva_pdv.format_date_nfce(TO_DATE('17/12/2026 10:15:07', 'DD/MM/YYYY HH24:MI:SS')) || ';'"
         " || korva_pdv.format_date_nfce('17/12/2026 23:59:58') || ';' || korva_pdv.format_date_nfce('2026-01-02') || ';'"
         " || NVL(korva_pdv.format_date_nfce(NULL), 'nulo') || ';'"
         " || TO_CHAR(korva_pdv.format_date_pdv('05/03/2026 08:09:10'), 'DD/MM/YYYY HH24:MI:SS') || ';'"
         " || TO_CHAR(korva_pdv.format_date_pdv('2026-03-05 08:09:10'), 'DD/MM/YYYY HH24:MI:SS') || ';'"
         " || NVL(TO_CHAR(korva_pdv.format_date_pdv(''), 'DD/MM/YYYY'), 'nulo') FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || MIN(korva_pdv.format_date_nfce(TRUNC(data_emissao))) || ';' || MAX(korva_pdv.format_date_nfce(TRUNC(data_emissao)))"
         " || ';' || LISTAGG(korva_pdv.descricao_situacao(situacao), ',') WITHIN GROUP (ORDER BY id_cupom)"
         " || ';' || LISTAGG(korva_pdv.retorna_forma_pgto_nfce(id_cupom), '') WITHIN GROUP (ORDER BY id_cupom)"
         " || ';' || LISTAGG(NVL(korva_pdv.so_numero(chave_acesso), 'nula'), ',') WITHIN GROUP (ORDER BY id_cupom)"
         " FROM korva_pdv.cupom"},
        {"KORVA", "", 1,
         "SELECT korva_pdv.so_numero('CPF 123.456.789-09') || ';' || NVL(korva_pdv.so_numero('sem dígitos'), 'nulo') || ';'"
         " || korva_pdv.so_numero(-45.5) || ';' || korva_pdv.descricao_situacao(' r ') || ';'"
         " || NVL(korva_pdv.descricao_situacao('X'), 'nula') || ';' || korva_pdv.retorna_forma_pgto_nfce(-1) FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.calcula_valor_unitario(i.sequencial_nota_entrada, i.codigo_material, 10, 1000))"
         " || ';' || SUM(korva_mat.calcula_valor_unitario(i.sequencial_nota_entrada, i.codigo_material, 0, 0))"
         " || ';' || SUM(korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(i.codigo_material, 2, i.codigo_unidade_medida))"
         " || ';' || SUM(korva_mat.composicao_virtual(i.codigo_material)) FROM korva_mat.item_entrada i"},
        {"KORVA", "", 1,
         "SELECT MIN(korva_mat.chave_acesso_nfe(sequencial_nota_entrada, 'E')) || ';' || MAX(korva_mat.chave_acesso_nfe(sequencial_nota_entrada, 'E'))"
         " || ';' || COUNT(DISTINCT korva_mat.chave_acesso_nfe(sequencial_nota_entrada, 'E')) FROM korva_mat.nota_entrada"},
        {"KORVA", "", 1,
         "SELECT MIN(korva_mat.chave_acesso_nfe(sequencial_nota_saida, 'S')) || ';' || COUNT(*) FROM korva_mat.nota_saida"},
        {"KORVA", "", 1,
         "SELECT korva.extenso(1234.78) || '|' || korva.extenso(1100) || '|' || korva.extenso(2000000) || '|' || korva.extenso(1.01)"
         " || '|' || korva.extenso(0) || '|' || korva.extenso(0.5) || '|' || korva.extenso(1002050) || '|' || korva.extenso(3201999999.99)"
         " || '|' || NVL(korva.extenso(NULL), 'nulo') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva.extenso_espanhol(21031001.05) || '|' || korva.extenso_espanhol(100) || '|' || korva.extenso_espanhol(1000000000)"
         " || '|' || korva.extenso_espanhol(0) || '|' || korva.extenso_espanhol(161) || '|' || NVL(korva.extenso_espanhol(NULL), 'nulo')"
         " || '|' || korva.extenso_ingles(1234567.89) || '|' || korva.extenso_ingles(2000000000105) || '|' || korva.extenso_ingles(0)"
         " || '|' || korva.extenso_ingles(40.5) || '|' || NVL(korva.extenso_ingles(NULL), 'nulo')"
         " || '|' || korva_fis.pkg_comprovante_retencao_iva.retorna_titulos_comprovante(1)"
         " || '|' || NVL(korva_fis.pkg_comprovante_retencao_iva.retorna_titulos_comprovante(99), 'nulo') FROM dual"},
        // The MDF-e page's list: its wordings over the manifests of the view it reads.
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || LISTAGG(V.ID_MDFE || ' ' || V.NUMERO_MDFE || ' ' || V.SITUACAO_MDFE || ' '"
         " || SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(V.SITUACAO_MDFE), 1, 100) || '/'"
         " || SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(NVL(V.FORMA_EMISSAO, 1)), 1, 100) || '/'"
         " || SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(V.TIPO_EMITENTE), 1, 100) || ' ' || V.EMITENTE_CNPJ || ' '"
         " || V.EMITENTE_NOME || ' ' || V.VEICULO1_PLACA || ' ' || TO_CHAR(V.TOTAL_VALOR_MERCADORIA_TRANSP) || ' '"
         " || (NVL(V.TOTAL_QUANTIDADE_CTE, 0) + NVL(V.TOTAL_QUANTIDADE_CT, 0) + NVL(V.TOTAL_QUANTIDADE_NFE, 0)"
         " + NVL(V.TOTAL_QUANTIDADE_NF, 0)) || ' ' || V.SITUACAO_FECHAMENTO, ',') WITHIN GROUP (ORDER BY V.ID_MDFE)"
         " FROM KORVA_FIS.V_MDFE V"},
        {"KORVA", "", 1,
         "SELECT korva_fis.pkg_mdfe.descricao_situacao('D') || ',' || korva_fis.pkg_mdfe.descricao_situacao('P') || ','"
         " || korva_fis.pkg_mdfe.descricao_situacao('A') || ',' || korva_fis.pkg_mdfe.descricao_situacao('G') || ','"
         " || korva_fis.pkg_mdfe.descricao_situacao('C') || ',' || korva_fis.pkg_mdfe.descricao_situacao(' e ') || ','"
         " || NVL(korva_fis.pkg_mdfe.descricao_situacao('I'), 'nula') || ',' || NVL(korva_fis.pkg_mdfe.descricao_situacao(NULL), 'nula')"
         " || ';' || korva_fis.pkg_mdfe.descricao_forma_emissao(1) || ',' || korva_fis.pkg_mdfe.descricao_forma_emissao('2') || ','"
         " || NVL(korva_fis.pkg_mdfe.descricao_forma_emissao(3), 'nula') || ',' || NVL(korva_fis.pkg_mdfe.descricao_forma_emissao(NULL), 'nula')"
         " || ',' || NVL(korva_fis.pkg_mdfe.descricao_forma_emissao('x'), 'nula')"
         " || ';' || korva_fis.pkg_mdfe.descricao_tipo_emitente(1) || ',' || korva_fis.pkg_mdfe.descricao_tipo_emitente(2) || ','"
         " || korva_fis.pkg_mdfe.descricao_tipo_emitente('3') || ',' || NVL(korva_fis.pkg_mdfe.descricao_tipo_emitente(0), 'nula') || ','"
         " || NVL(korva_fis.pkg_mdfe.descricao_tipo_emitente(NULL), 'nula') FROM dual"},
    };
    for (const Case& k : cases) {
        for (Connection* c : {pg.get(), &file.connection()}) {
            c->session().user = QString::fromUtf8(k.user);
            c->session().window = QString::fromUtf8(k.window);
            bizdb::setSessionCompany(*c, k.company);
        }
        const QString sql = QString::fromUtf8(k.sql);
        const QString onFile = file.connection().scalar(sql).toString();
        EXPECT_FALSE(onFile.isEmpty()) << k.sql;
        EXPECT_EQ(pg->scalar(sql).toString().toStdString(), onFile.toStdString()) << k.sql << " (" << k.user << ")";
    }
    // A package variable a block sets is what the server's function reads in the next statement.
    for (Connection* c : {pg.get(), &file.connection()}) {
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT korva_mat.pkg_nota_entrada.get_nota_suprimento FROM dual")).toInt(), 0);
        c->execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada.set_nota_suprimento(1); END;"));
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT korva_mat.pkg_nota_entrada.get_nota_suprimento FROM dual")).toInt(), 1);
        c->execute(QStringLiteral("BEGIN korva.pkg_korva.set_empresa(2); END;"));
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT korva.pkg_korva.get_empresa FROM dual")).toInt(), 2);
    }
}

TEST(ServerDatabase, AFreightLettersIncomingInvoiceIsWrittenOnceOnEitherEngine)
{
    SKIP_WITHOUT_SERVER();
    korva::test::BizDb file;
    ServerDb server;
    auto pg = server.open();
    const QString notas = QStringLiteral(
        "SELECT COUNT(*) || ';' || MIN(n.nota_entrada) || ';' || MIN(n.situacao) || ';' || TO_CHAR(SUM(n.valor_total))"
        " || ';' || MIN(n.codigo_empresa) || ';' || SUM(CASE WHEN n.data_entrada = TRUNC(SYSDATE) THEN 1 ELSE 0 END)"
        "  FROM korva_mat.nota_entrada n JOIN korva_fis.cte_carta_frete f ON f.sequencial_carta_frete = n.sequencial_carta_frete"
        " WHERE f.id_cte = 7601");
    QString noArquivo;
    for (Connection* c : {&file.connection(), pg.get()}) {
        const int antes = c->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
        // A second call finds the letter's invoice and adds nothing.
        for (int vez = 0; vez < 2; ++vez)
            c->execute(QStringLiteral("BEGIN korva_fis.pkg_cte.gerar_nota_entrada_carta_frete(7601); END;"));
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), antes + 1);
        const QString escrita = c->scalar(notas).toString();
        if (c == &file.connection())
            noArquivo = escrita;
        else
            EXPECT_EQ(escrita.toStdString(), noArquivo.toStdString());
        const QString erro = errorOf([&] { c->execute(QStringLiteral("BEGIN korva_fis.pkg_cte.gerar_nota_entrada_carta_frete(-5); END;")); });
        EXPECT_TRUE(erro.contains(QStringLiteral("CT-e -5 não encontrado"))) << erro.toStdString();
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), antes + 1);
    }
    EXPECT_TRUE(noArquivo.startsWith(QLatin1String("1;7601;D;2400;"))) << noArquivo.toStdString();
}

// The physical-reception comparison (rows of a routine, run on the workstation) gives the
// same rows on either engine: demo invoice 4148 with its gate reception, the reception's
// stock adjustment and its re-invoicing, and a complement, another re-invoicing and a return
// of it written here.
TEST(ServerDatabase, ThePhysicalReceptionComparisonIsTheSameOnEitherEngine)
{
    SKIP_WITHOUT_SERVER();
    korva::test::BizDb file;
    ServerDb server;
    auto pg = server.open();
    QString noArquivo;
    for (Connection* c : {&file.connection(), pg.get()}) {
        const QVariant nota =
            c->scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                     " AND nota_entrada = 4148"));
        for (const char* sql : {
                 "INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, nota_complemento)"
                 " VALUES (97100, 'COMPLEMENTO DE PESO', 1)",
                 "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, codigo_fornecedor,"
                 " sequencial_categoria_entrada, situacao, nota_complemento, serie_complemento) SELECT 97101, 1, 97101, serie,"
                 " codigo_fornecedor, 97100, 'A', nota_entrada, serie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                 "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, codigo_fornecedor,"
                 " sequencial_categoria_entrada, situacao) SELECT 97102, 1, 97102, serie, codigo_fornecedor,"
                 " sequencial_categoria_entrada, 'A' FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                 "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_empresa,"
                 " quantidade_und, quantidade_conversao) VALUES (97101, 97101, 1903, 1, 2.5, 1)",
                 "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_empresa,"
                 " quantidade_und, quantidade_conversao) VALUES (97102, 97102, 1902, 1, 1.25, 1)",
                 "INSERT INTO korva_mat.nota_entrada_refaturamento (id_nota_entrada_refaturamento, sequencial_nota_entrada,"
                 " sequencial_nota_refaturamento) VALUES (1, :1, 97102)",
                 "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida) VALUES (97103, 1, 97103)",
                 "INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto,"
                 " quantidade, peso) VALUES (97103, 97103, 9901, 1, 0.75)",
                 "INSERT INTO korva_mat.nota_saida_referencia (sequencial_nota_saida, tipo, sequencial_nota_entrada)"
                 " VALUES (97103, 'D', :1)"}) {
            const QString comando = QString::fromLatin1(sql);
            if (comando.contains(QLatin1String(":1")))
                c->execute(comando, {nota});
            else
                c->execute(comando);
        }
        QStringList linhas;
        for (const char* rotina : {"ppl_divergencia_nota", "ppl_divergencia_nota_produto"}) {
            auto st = c->prepare(QStringLiteral("SELECT * FROM TABLE(korva_mat.pkg_nota_entrada.%1(:1))").arg(QLatin1String(rotina)));
            st->bind(0, nota);
            st->execute();
            while (st->next()) {
                QStringList l;
                for (int i = 0; i < st->columnCount(); ++i)
                    l << (st->isNull(i) ? QStringLiteral("-") : st->value(i).toString());
                linhas << l.join(QLatin1Char(';'));
            }
        }
        const QString todas = linhas.join(QLatin1Char('\n'));
        if (c == &file.connection())
            noArquivo = todas;
        else
            EXPECT_EQ(todas.toStdString(), noArquivo.toStdString());
    }
    // 1903: 100 invoiced, 5 re-invoiced (invoice 4158) and 2.5 complemented; 90 received and
    // 4 of exit adjustment
    EXPECT_TRUE(noArquivo.contains(QLatin1String("1903;QUARTO DIANTEIRO BOVINO;100;90;5;0;2.5;0;4;-13.5;")))
        << noArquivo.toStdString();
}

TEST(ServerDatabase, TwoWorkstationsOnOneInvoice)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto b = server.open();

    // Two imports of one key: the second waits for the first and is refused; one invoice.
    a->startTransaction();
    insertInvoice(*a, 990001, kChave);
    QString second;
    std::thread other([&] { second = errorOf([&] { insertInvoice(*b, 990002, kChave); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a->commit();
    other.join();
    EXPECT_TRUE(second.startsWith(QLatin1String("ORA-00001"))) << second.toStdString();
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1"), {kChave}).toInt(), 1);

    // A row one workstation holds for its save: the other, asking without waiting, is told.
    a->startTransaction();
    a->execute(QStringLiteral("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001 FOR UPDATE"));
    const QString locked = errorOf([&] {
        b->execute(QStringLiteral("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001 FOR UPDATE NOWAIT"));
    });
    EXPECT_TRUE(locked.startsWith(QLatin1String("ORA-00054"))) << locked.toStdString();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'primeira' WHERE sequencial_nota_entrada = 990001"));
    a->commit();
    // Different invoices never wait on each other.
    a->startTransaction();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'a' WHERE sequencial_nota_entrada = 990001"));
    b->startTransaction();
    insertInvoice(*b, 990003, QString());
    b->commit();
    a->commit();
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT observacoes FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001")).toString(),
              QStringLiteral("a"));
}

// The workstations' login takes the table locks of the invoice save's own numbering and of the
// print's sequence (LOCK TABLE ... IN EXCLUSIVE MODE needs UPDATE or DELETE on the table) with
// the rights the creation and the upgrade give it, and not without them.
TEST(ServerDatabase, TheWorkstationsLoginTakesTheNumberingsTableLocks)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto owner = server.open();
    const QString login = QStringLiteral("korva_estacao_%1").arg(QCoreApplication::applicationPid());
    platform::db::runServerScript(
        *owner, QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD 'estacao-teste'").arg(login));
    bizdb::grantWorkstationRights(*owner, login);
    QString address = server.address();
    const qsizetype from = address.indexOf(QLatin1String("://")) + 3;
    address.replace(from, address.indexOf(u'@') - from, login);
    {
        auto estacao = bizdb::openServer(address, QStringLiteral("estacao-teste"));
        estacao->startTransaction();
        for (const char* tabela : {"KORVA_MAT.NOTA_SAIDA", "KORVA_MAT.NOTA_ENTRADA", "KORVA_MAT.NOTA_SAIDA_SEQUENCIA"}) {
            SCOPED_TRACE(tabela);
            EXPECT_EQ(errorOf([&] { estacao->execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(QLatin1String(tabela))); }),
                      QStringLiteral("(sem erro)"));
        }
        estacao->rollback();
        platform::db::runServerScript(*owner, QStringLiteral("REVOKE UPDATE, DELETE ON korva_mat.nota_entrada FROM %1").arg(login));
        estacao->startTransaction();
        const QString recusa =
            errorOf([&] { estacao->execute(QStringLiteral("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE")); });
        EXPECT_TRUE(recusa.contains(QLatin1String("permission denied"))) << recusa.toStdString();
        estacao->rollback();
    }
    platform::db::runServerScript(*owner, QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(login));
}

TEST(ServerDatabase, ALostConnectionInASaveUndoesItAndSaysSo)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto admin = server.open();
    const qint64 pid = a->scalar(QStringLiteral("SELECT pg_backend_pid() FROM dual")).toLongLong();
    const QString before =
        a->scalar(QStringLiteral("SELECT NVL(observacoes, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9")).toString();

    a->startTransaction();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'perdida' WHERE sequencial_nota_entrada = 9"));
    platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    const QString lost = errorOf([&] {
        a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET valor_total = 1 WHERE sequencial_nota_entrada = 9"));
    });
    EXPECT_TRUE(lost.contains(QStringLiteral("conexão com o servidor de banco de dados foi perdida"))) << lost.toStdString();
    EXPECT_TRUE(lost.contains(QLatin1String("nada foi gravado"))) << lost.toStdString();
    a->rollback();
    // The next statement reconnects; nothing of the save is there.
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT NVL(observacoes, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9"))
                  .toString(),
              before);
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva.pkg_korva.get_empresa FROM dual")).toInt(), 1);
}

TEST(ServerDatabase, KorvaSqlCreatesACompanyDatabaseOnce)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto run = [&](const QStringList& args, const QProcessEnvironment& env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(korva::test::binaryDir() + QStringLiteral("/bizdb/tools/korva-sql"), args);
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!ServerDb::password().isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), ServerDb::password());
    const QStringList create{QStringLiteral("--database"), server.address(), QStringLiteral("--create")};
    // Without the logins' passwords nothing is made.
    env.remove(QStringLiteral("KORVA_OWNER_PASSWORD"));
    auto [code, err] = run(create, env);
    EXPECT_EQ(code, 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("KORVA_OWNER_PASSWORD")));
    // A database that has the system's tables already is left as it was.
    env.insert(QStringLiteral("KORVA_OWNER_PASSWORD"), QStringLiteral("dono-teste"));
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QStringLiteral("papel-teste"));
    std::tie(code, err) = run(create, env);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("já tem as tabelas do sistema"))) << err.toStdString();
    EXPECT_GT(server.open()->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), 0);
    // An address that carries a password is refused before anything connects.
    std::tie(code, err) = run({QStringLiteral("--database"), QStringLiteral("postgresql://korva:segredo@127.0.0.1/x"), QStringLiteral("-c"),
                               QStringLiteral("SELECT 1 FROM dual")},
                              env);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(err.contains(QLatin1String("segredo"))) << err.toStdString();
}

// The administrator's command for a database link: over the link's schemas it makes the
// functions the screens call inside SQL there; a name that is no link's is refused.
TEST(ServerDatabase, KorvaSqlMakesTheFunctionsOfADatabaseLink)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto admin = server.open();
    platform::db::runServerScript(*admin, QStringLiteral("CREATE SCHEMA \"korva_mat$planta2\";"
                                                         "CREATE TABLE \"korva_mat$planta2\".material AS SELECT * FROM korva_mat.material"));
    auto run = [&](const QString& link) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!ServerDb::password().isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), ServerDb::password());
        p.setProcessEnvironment(env);
        p.start(korva::test::binaryDir() + QStringLiteral("/bizdb/tools/korva-sql"),
                {QStringLiteral("--database"), server.address(), QStringLiteral("--database-link"), link});
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    auto [code, err] = run(QStringLiteral("PLANTA2"));
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname = 'korva_mat$planta2__composicao_virtual'")).toInt(), 1);
    std::tie(code, err) = run(QStringLiteral("planta2; DROP SCHEMA korva_mat"));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains(QLatin1String("ORA-02019"))) << err.toStdString();
}

// A window's save over cached updates: the invoice's header as the editor holds it, with an
// update object that names the value it read.
struct HeaderEditor {
    platform::db::Query q;
    platform::db::UpdateSql up;
    HeaderEditor(const QString& alias, qint64 sequencial)
    {
        q.setDatabaseName(alias);
        q.setSql(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, OBSERVACOES FROM korva_mat.nota_entrada"
                                " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ"));
        up.modifySQL().setText(QStringLiteral("UPDATE korva_mat.nota_entrada SET OBSERVACOES = :OBSERVACOES"
                                              " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"
                                              " AND NVL(OBSERVACOES, '-') = NVL(:OLD_OBSERVACOES, '-')"));
        q.setUpdateObject(&up);
        q.setCachedUpdates(true);
        q.paramByName(QStringLiteral("SEQ")).setAsInteger(sequencial);
        q.open();
    }
    void type(const QString& text)
    {
        q.edit();
        q.fieldByName(QStringLiteral("OBSERVACOES")).setAsString(text);
        q.post();
    }
    // The save: the pending changes in one transaction; on failure everything stays pending.
    void save(platform::db::Database& db)
    {
        db.startTransaction();
        try {
            q.applyUpdates();
            db.commit();
        } catch (...) {
            if (db.inTransaction()) db.rollback();
            throw;
        }
        q.commitUpdates();
    }
};

TEST(ServerDatabase, ASaveThatLostItsConnectionKeepsTheChangesToRetry)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto admin = server.open();
    platform::db::Database db(QStringLiteral("Servidor_A"));
    db.adopt(a.get());
    HeaderEditor editor(db.alias(), 9);
    editor.type(QStringLiteral("conferida na portaria"));

    const qint64 pid = a->scalar(QStringLiteral("SELECT pg_backend_pid() FROM dual")).toLongLong();
    platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    const QString lost = errorOf([&] { editor.save(db); });
    EXPECT_TRUE(lost.contains(QStringLiteral("foi perdida"))) << lost.toStdString();
    EXPECT_EQ(editor.q.updateStatus(), platform::db::UpdateStatus::Modified);
    EXPECT_EQ(editor.q.fieldByName(QStringLiteral("OBSERVACOES")).asString(), QStringLiteral("conferida na portaria"));

    // The retry reconnects and writes what was typed.
    editor.save(db);
    EXPECT_EQ(admin->scalar(QStringLiteral("SELECT observacoes FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9")).toString(),
              QStringLiteral("conferida na portaria"));
    db.close();
}

TEST(ServerDatabase, TheSecondOfTwoSavesOfOneRowIsToldItChanged)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto b = server.open();
    platform::db::Database dbA(QStringLiteral("Servidor_A")), dbB(QStringLiteral("Servidor_B"));
    dbA.adopt(a.get());
    dbB.adopt(b.get());
    HeaderEditor first(dbA.alias(), 9), second(dbB.alias(), 9);
    first.type(QStringLiteral("da estação A"));
    second.type(QStringLiteral("da estação B"));
    first.save(dbA);
    const QString changed = errorOf([&] { second.save(dbB); });
    EXPECT_TRUE(changed.contains(QStringLiteral("alterado ou excluído por outro usuário"))) << changed.toStdString();
    EXPECT_EQ(second.q.updateStatus(), platform::db::UpdateStatus::Modified);
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT observacoes FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9")).toString(),
              QStringLiteral("da estação A"));
    dbA.close();
    dbB.close();
}

TEST(ServerDatabase, TheCreationScriptLeavesNothingWhenItFails)
{
    SKIP_WITHOUT_SERVER();
    if (QStandardPaths::findExecutable(QStringLiteral("createdb")).isEmpty())
        GTEST_SKIP() << "createdb não encontrado (pacote postgresql-client)";
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    const QString name = QStringLiteral("korva_script_%1").arg(QCoreApplication::applicationPid());
    const QString address = url.left(url.lastIndexOf(u'/') + 1) + name;
    auto run = [&](const QStringList& args, const QString& korvaSql) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_OWNER_PASSWORD"), QStringLiteral("dono-teste"));
        env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QStringLiteral("papel-teste"));
        env.insert(QStringLiteral("KORVA_SQL"), korvaSql);
        if (!ServerDb::password().isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), ServerDb::password());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The workstations' login must exist: the test server's own login stands for it.
        const QString login = url.section(QStringLiteral("://"), 1).section(u'@', 0, 0);
        p.start(QStringLiteral("bash"), QStringList{korva::test::sourceDir() + QStringLiteral("/scripts/create-server-db.sh"),
                                                    QStringLiteral("--estacao"), login}
                                            + args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
    };
    auto admin = platform::db::openServer(url, ServerDb::password());
    auto exists = [&] {
        return admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :1"), {name}).toInt() > 0;
    };
    // A password in the address is refused before anything is made.
    QString withPassword = address;
    withPassword.insert(withPassword.indexOf(u'@'), QStringLiteral(":segredo"));
    auto [code, out] = run({withPassword}, QStringLiteral("/bin/true"));
    EXPECT_EQ(code, 2) << out.toStdString();
    EXPECT_FALSE(exists());
    // The schema's creation fails: the database it made is dropped again.
    std::tie(code, out) = run({address}, QStringLiteral("/bin/false"));
    EXPECT_EQ(code, 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("foi removido"))) << out.toStdString();
    EXPECT_FALSE(exists());
}

namespace {

// The unit conversions written as the table they stand for: a new purchase unit with its
// factor, a changed factor, the stock unit's factor left at 1.
void conversoesGravadasComoTabela(Connection& c)
{
    const auto fator = [&](const char* unidade) {
        return c.scalar(QStringLiteral("SELECT MAX(fator_conversao) FROM korva_mat.conversao_unidade"
                                       " WHERE codigo_material = 1002 AND unidade_medida_conversao = :1"),
                        {QString::fromLatin1(unidade)});
    };
    const QString estoque = c.scalar(QStringLiteral("SELECT codigo_unidade_medida FROM korva_mat.material WHERE codigo_material = 1002")).toString();
    ASSERT_FALSE(estoque.isEmpty());
    ASSERT_TRUE(fator("FD").isNull());
    c.execute(QStringLiteral("INSERT INTO korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao,"
                             " unidade_default) VALUES (:1, :2, :3, 0)"),
              {QStringLiteral("1002"), QStringLiteral("FD"), 25});
    EXPECT_DOUBLE_EQ(fator("FD").toDouble(), 25);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra WHERE codigo_material = 1002"
                                      " AND codigo_unidade_medida = 'FD' AND unidade_default = 0")).toInt(), 1);
    c.execute(QStringLiteral("UPDATE korva_mat.conversao_unidade SET fator_conversao = :1"
                             " WHERE codigo_material = :2 AND unidade_medida_conversao = :3"),
              {30, QStringLiteral("1002"), QStringLiteral("FD")});
    EXPECT_DOUBLE_EQ(fator("FD").toDouble(), 30);
    c.execute(QStringLiteral("UPDATE korva_mat.conversao_unidade SET fator_conversao = 7 WHERE codigo_material = 1002"
                             " AND unidade_medida_conversao = :1"), {estoque});
    EXPECT_DOUBLE_EQ(fator(estoque.toLatin1().constData()).toDouble(), 1);
}

// A delivered order inserted by invoice, order year and number gets a key of its own, the
// next of the sequence.
void ordemEntregueSemChavePropria(Connection& c)
{
    const double antes = c.scalar(QStringLiteral("SELECT korva_mat.sq_ordem_compra_entregue.NEXTVAL FROM dual")).toDouble();
    const QVariant nota = c.scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"));
    for (int numero : {7701, 7702})
        c.execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra,"
                                 " numero_ordem_compra) VALUES (:1, 2026, :2)"), {nota, numero});
    const QVariant a = c.scalar(QStringLiteral("SELECT id_ordem_compra_entregue FROM korva_mat.ordem_compra_entregue WHERE numero_ordem_compra = 7701"));
    const QVariant b = c.scalar(QStringLiteral("SELECT id_ordem_compra_entregue FROM korva_mat.ordem_compra_entregue WHERE numero_ordem_compra = 7702"));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_DOUBLE_EQ(a.toDouble(), antes + 1);
    EXPECT_DOUBLE_EQ(b.toDouble(), antes + 2);
    // A key given is kept.
    c.execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada,"
                             " ano_ordem_compra, numero_ordem_compra) VALUES (990001, :1, 2026, 7703)"), {nota});
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT id_ordem_compra_entregue FROM korva_mat.ordem_compra_entregue WHERE numero_ordem_compra = 7703")).toInt(),
              990001);
}

} // namespace

TEST(WriteTriggers, TheBusinessStatementsRunOnTheFile)
{
    korva::test::BizDb demo;
    {
        SCOPED_TRACE("conversoes");
        conversoesGravadasComoTabela(demo.connection());
    }
    {
        SCOPED_TRACE("ordens entregues");
        ordemEntregueSemChavePropria(demo.connection());
    }
}

TEST(WriteTriggers, TheBusinessStatementsRunOnTheServer)
{
    if (!ServerDb::available()) GTEST_SKIP() << ServerDb::skipReason();
    ServerDb server;
    auto c = server.open();
    {
        SCOPED_TRACE("conversoes");
        conversoesGravadasComoTabela(*c);
    }
    {
        SCOPED_TRACE("ordens entregues");
        ordemEntregueSemChavePropria(*c);
    }
}
