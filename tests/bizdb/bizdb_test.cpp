// The embedded business database: its schema, stored routines, users, demo data, and the
// statements the shell runs against it, as the shell writes them.
#include "bizdb/BizDb.h"
#include "bizdb/SchemaStatements.h"
#include "bizdb/routines/Routines.h"
#include "platform/db/Database.h"
#include "platform/db/PasswordDigest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace platform::db;
using korva::test::BizDbTest;

namespace {

// A null result becomes the text <null>, so an expectation can tell it from an empty string, which
// toString() alone would make look the same.
QString str(const QVariant& v) { return isNull(v) ? QStringLiteral("<null>") : v.toString(); }

// One expectation of the schema: a table and a comma-separated column list that goes into a SELECT
// as it stands. Both pointers refer to string literals, so a case owns nothing and can be copied
// freely.
struct TableCase {
    const char* table;
    const char* columns;     // columns every caller reads
};

// Joins the database fixture to a TableCase parameter. GoogleTest builds a new fixture object for
// each case, so one failing table does not stop the others from being checked.
class SchemaTables : public BizDbTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(SchemaTables, HoldTheColumnsTheScreensRead)
{
    // The condition 1 = 0 keeps the result empty, so the test depends on the names being resolved
    // and not on the demo rows. Table and column names cannot be bound as parameters, hence the
    // text substitution: the korva.dual case runs SELECT dummy FROM korva.dual WHERE 1 = 0.
    const TableCase& c = GetParam();
    auto st = conn().prepare(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(QString::fromLatin1(c.columns), QString::fromLatin1(c.table)));
    EXPECT_NO_THROW(st->execute()) << c.table;
}

// A table may appear in several rows, each with the columns one group of callers needs:
// korva.config_korva has three, korva_ven.entidade two. The rows are independent, so a new need
// can be added as a row of its own. A column dropped or renamed in the schema fails the rows that
// name it.
const TableCase kTables[] = {
    {"korva.korva_session", "name, c_value, n_value"},
    {"korva.config_korva", "ativa_log_auditoria, inicio_imposto_entrada_auto, ativa_nota_entrada_unificada, plano_contas_unificado"},
    {"korva.parameters", "name"},
    {"korva.clausula_in", "chave, numero, data, caracter"},
    {"korva.log_korva", "usuario, data, form, action, observacao"},
    {"korva.dual", "dummy"},
    {"korva.empresas_permitidas", "codigo_empresa"},
    {"korva_fis.empresa", "codigo_empresa, razao_social, logotipo, ramo_atividade, cgc, uf, codigo_pais"},
    {"korva_fis.situacao_tributaria", "codigo_situacao_tributaria, diferimento"},
    {"korva_fis.inconsistencia_contabilizacao", "codigo_empresa, data, chave, especie, documento, descricao_erro"},
    {"korva_ven.entidade", "id_entidade, ativa, cpf_cnpj"},
    {"korva_mat.natureza_operacao", "tipo_natureza, codigo_natureza_operacao, operacao_st_dief, operacao_st_dief_sem"},
    {"korva_mat.integracao_api", "id_integracao_api, nome, url"},
    {"korva_mat.integracao_recurso", "id_integracao_api, nome_recurso, stored_procedure"},
    // The plants, the received boxes' origin and the cities, as the traceability and the trip
    // monitoring of a shipped load read them.
    {"korva.unidade", "codigo_empresa, dblink"},
    {"korva_ven.consistencia_item_recepcao", "codigo_empresa_origem, id_item_recepcao_produto"},
    {"korva_fin.cidade", "codigo, codigo_municipio_ibge, descricao, uf, latitude, longitude"},
    {"korva_fin.homologacao_boleto", "id_especie_cobranca, sequencial_conta_corrente, versao_patch, homologado, chave_boleto"},
    {"korva_rh.funcionario", "codigo_funcionario, username, cte_permitir_faturar, permite_cliente_dev_romaneio, "
                             "permite_excluir_distrib_fin, alterar_distribuicao"},
    // Entry taxation of invoice items.
    {"korva_fis.parametro_imp_ent_icms", "id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino, "
                                         "natureza_estabelecimento, enquadramento_estabelecimento, id_classificacao_fiscal, "
                                         "data_inicial, data_final, difal_forma_calculo, aliquota_icms_interno"},
    {"korva_fis.parametro_imp_ent_ipi", "id_parametro_imp_ent_ipi, id_entidade, id_classificacao_fiscal, credita_ipi, debita_ipi"},
    {"korva_fis.parametro_imp_ent_piscofins", "id_parametro_imp_ent_piscofins, enquadramento_estabelecimento, id_entidade, "
                                              "codigo_base_credito, codigo_tipo_credito, credita_pis, credita_cofins"},
    {"korva_fis.situacao_tributaria_ipi", "codigo_situacao_ipi, operacao, codigo_tipo_tributacao, tributado_aliquota_zero"},
    {"korva_fis.situacao_tributaria_pis_cofins", "codigo_situacao_pis_cofins, operacao, codigo_tipo_tributacao, "
                                                 "tributado_aliquota_zero, permite_pessoa_fisica"},
    {"korva_fis.tipo_credito_cfop", "codigo_tipo_credito, codigo_natureza_operacao"},
    {"korva_fis.base_credito_cfop", "codigo_base_credito, codigo_natureza_operacao"},
    {"korva_fis.classificacao_fiscal", "id_classificacao_fiscal, forma_calculo_difal, possui_excecao_regra_difal"},
    {"korva_mat.material", "codigo_material, id_classificacao_fiscal, codigo_unidade_medida, unidade_compra"},
    {"korva_mat.item_entrada", "sequencial_item_entrada, sequencial_nota_entrada, codigo_material, quantidade_und, "
                               "valor_mercadoria, valor_total, desconto_nota, despesas_acessorias, valor_unitario"},
    // the invoice editor
    {"korva_mat.categoria_nota_entrada", "nfe_estorno, conta_debito, incluir_esc_pis_cofins, solicitar_boletim_ocorrencia, "
                                         "credito_icms_ativo_permanente, contrato_despesa, relacionar_documentos, "
                                         "permitir_digitacao_manual, tipo_frete, id_modalidade_transporte, nfe_produtor_rural"},
    {"korva_fis.modelo_documento_efd", "codigo_modelo_documento, especie_padrao, serie_padrao, formato_serie"},
    {"korva_mat.natureza_operacao", "nome, operacao, tipo_natureza"},
    {"korva_ven.entidade", "codigo_pais, tipo_entidade"},
    {"korva_ven.parametros", "serie_materia_prima, especie_materia_prima, controla_numeracao_nota, serie_devolucao_saida, "
                             "especie_devolucao_saida, serie_nfe_ent_produtor_rural, especie_nfe_ent_produtor_rural"},
    {"korva.config_korva", "gerar_item_entrada, visualiza_numero_complemento, documento_nota_entrada, "
                           "utiliza_objeto_custo_entrada, data_sistema_custo_ne, inicio_nova_dev_financeira"},
    {"korva_mat.nota_saida", "codigo_empresa, nota_saida, serie, especie"},
    {"korva_mat.parametro_materiais", "codigo_empresa, codigo_tipo_ligacao, codigo_grupo_tensao"},
    {"korva_ger.grupo_workflow", "id_tabela_base, ativo"},
    {"korva_fis.conta_contabil", "codigo_empresa, conta, possui_centro_custo"},
    {"korva_fis.conta_contabil_objeto_custo", "codigo_empresa, conta, codigo_objeto_custo"},
    {"korva_fis.filial", "codigo_empresa, codigo_empresa_filial"},
    {"korva.modelo_documento", "id_modelo_documento, descricao, tipo, nome_arquivo, modelo, id_grupo_documento_pasta"},
    {"korva.grupo_documento_pasta", "id_grupo_documento_pasta, id_grupo_documento"},
    {"korva.grupo_documento_usuario", "id_grupo_documento, usuario"},
    {"korva.modelo_documento_query", "id_modelo_documento_query, id_modelo_documento, nome, comando_sql, pesquisa, id_query_master"},
    {"korva.modelo_documento_parametro", "id_modelo_documento, id_modelo_documento_query, nome, label, tipo, valor_default, "
                                         "tamanho, ordem, pesquisa_descricao, parametro_interno"},
    {"korva_ven.documentos_transportadora", "codigo_empresa, id_entidade, id_modelo_documento"},
    {"korva_fis.cte", "id_cte, tipo_cte, forma_emissao, tomador_papel, id_entidade_recebedor, id_cte_substituido, situacao, id_cte_viagem"},
    {"korva_fis.cte_viagem", "id_cte_viagem, subcontratacao, subcontratado_id_entidade, id_emitente"},
    {"korva_fis.cte_viagem_pedido", "id_cte_viagem, id_cte"},
    {"korva_mat.item_nota_servico", "sequencial_nota_saida, codigo_produto, descricao, unidade, quantidade, peso"},
    {"korva_ven.produto", "codigo_produto, descricao_certificado, especie_volume, comestivel"},
    {"korva_ven.parametros", "id_modelo_documento_contrato, imprime_dados_certificado, serie_certificado, graus_certificado, "
                             "vias_certificado, informar_numero_sif"},
    {"korva.config_korva", "imprime_guia_transito, imprime_certificado_inspecao, calculo_faturamento"},
};

// Each array row becomes a test of its own, named by its position: the korva.korva_session row is
// number 0. A row inserted in the middle therefore shifts the numbers of those after it; the table
// name printed on failure is the steadier guide.
INSTANTIATE_TEST_SUITE_P(Bizdb, SchemaTables, ::testing::ValuesIn(kTables));

// A column added by ALTER TABLE makes SQLite reparse the whole schema (a new database took
// tens of seconds so), and a table described in two places is read in one: each table is
// created once, in its schema's file, with every column.
TEST(BizDbSchema, EveryTableIsCreatedOnceWithAllItsColumns)
{
    // Matches a line comment up to the end of its line, or a block comment up to the nearest
    // closing mark. The dot has to match line breaks too, or a block comment spread over several
    // lines would stay in the statement.
    static const QRegularExpression comment(QStringLiteral("--[^\n]*|/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList files = bizdb::schemaFiles();
    // This file is read in addition to those of schemaFiles(). If the list also held it, every
    // table it creates would be reported as created again.
    files << QStringLiteral("autonomous.sql");
    QSet<QString> created;
    for (const QString& file : files)
        for (QString st : bizdb::schemaStatements(bizdb::schemaSql(file))) {
            // Comments have to go before simplified() runs. That call turns line breaks into
            // blanks, after which a line comment would reach to the end of the statement and take
            // the columns with it. Upper case lets the prefix tests and the set of names ignore
            // how the file is written.
            st = st.remove(comment).simplified().toUpper();
            EXPECT_FALSE(st.startsWith(QLatin1String("ALTER TABLE"))) << file.toStdString() << ": " << st.left(120).toStdString();
            if (!st.startsWith(QLatin1String("CREATE TABLE "))) continue;
            // Takes the third word and cuts it at the first parenthesis, so CREATE TABLE T1(ID
            // INTEGER) gives T1(ID and then T1. This relies on the name coming directly after
            // CREATE TABLE.
            const QString table = st.section(u' ', 2, 2).section(u'(', 0, 0);
            EXPECT_FALSE(created.contains(table)) << file.toStdString() << ": " << table.toStdString() << " created again";
            created.insert(table);
        }
    // Guards the loop against passing on nothing: if the files came back empty or were not split
    // into statements, no expectation above would fail.
    EXPECT_GT(created.size(), 100);
}

// A routine's numeric argument: a number as it is (an integer beyond 2^53 rounded as its
// text would be), a text with a comma or blanks read as a number, anything else 0.
TEST(RoutineArguments, ANumberIsReadAsItsTextWouldBe)
{
    // Several cases mark a border. 0.1 + 0.2 differs from 0.3 in its last bits, so a detour
    // through a shortened text would change it. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, and it rounds to the even neighbour 9007199254740992. A bool counts as no
    // number, so true gives 0 and not 1.
    const struct {
        const char* nome;
        QVariant valor;
        double esperado;
    } casos[] = {
        {"double", QVariant(2.5), 2.5},
        {"double without a short decimal", QVariant(0.1 + 0.2), 0.1 + 0.2},
        {"negative zero", QVariant(-0.0), -0.0},
        {"int", QVariant(-7), -7.0},
        {"long long beyond 2^53", QVariant(qlonglong(9007199254740993LL)), 9007199254740992.0},
        {"text with a comma and blanks", QVariant(QStringLiteral(" 1,5 ")), 1.5},
        {"text that is no number", QVariant(QStringLiteral("abc")), 0.0},
        {"blank text", QVariant(QStringLiteral("  ")), 0.0},
        {"bool", QVariant(true), 0.0},
        {"invalid", QVariant(), 0.0},
        {"typed null double", QVariant(QMetaType::fromType<double>()), 0.0},
    };
    for (const auto& c : casos) {
        const double d = bizdb::routines::numero(c.valor);
        EXPECT_EQ(d, c.esperado) << c.nome;
        // Negative and positive zero compare equal, so the comparison above cannot tell them
        // apart; the sign bit can.
        EXPECT_EQ(std::signbit(d), std::signbit(c.esperado)) << c.nome;
    }
}

TEST_F(BizDbTest, DeclaredTypesGiveTheColumnKinds)
{
    // The column kinds are asked for after execute() and before any next(), so they describe the
    // result itself and not the value of a row. The indexes follow the order of the SELECT list,
    // starting at 0.
    auto st = conn().prepare(QStringLiteral("SELECT codigo_empresa, razao_social, logotipo FROM korva_fis.empresa"));
    st->execute();
    EXPECT_EQ(st->columnKind(0), FieldKind::Integer);
    EXPECT_EQ(st->columnKind(1), FieldKind::Text);
    // The size belongs to razao_social, the second column selected. A narrower or wider
    // declaration in the schema shows up here.
    EXPECT_EQ(st->columnSize(1), 100);
    EXPECT_EQ(st->columnKind(2), FieldKind::Blob);
    // The schema and table are written in upper case here and in lower case above; both spellings
    // have to reach their table. The value must come back as a date at midnight, not just as a
    // text that resembles one.
    auto cfg = conn().prepare(QStringLiteral("SELECT inicio_imposto_entrada_auto FROM KORVA.CONFIG_KORVA"));
    cfg->execute();
    ASSERT_TRUE(cfg->next());
    EXPECT_EQ(cfg->value(0).toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
}

// The CT-e view and its table are in one schema file: the view is made after the table, so
// its TO_CHAR of the issue date formats a date, as the same TO_CHAR on the table does.
TEST_F(BizDbTest, ViewOfATableOfItsOwnFileFormatsItsDates)
{
    auto view = conn().prepare(QStringLiteral("SELECT data_emissao_formatada FROM korva_fis.v_cte WHERE id_cte = 1"));
    view->execute();
    ASSERT_TRUE(view->next());
    // Builds the same text from the base table, with the T joined between the date part and the
    // time part, to compare with the column the view computes.
    auto table = conn().prepare(QStringLiteral("SELECT TO_CHAR(data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(data_emissao, 'HH24:MI:SS')"
                                               " FROM korva_fis.cte WHERE id_cte = 1"));
    table->execute();
    ASSERT_TRUE(table->next());
    // The shape is checked apart from the equality below, because two nulls or two equally
    // unformatted values would also be equal. A text like 2024-01-31T08:05:00 passes; a bare
    // number or an empty result does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"))
                    .match(view->value(0).toString()).hasMatch())
        << view->value(0).toString().toStdString();
    EXPECT_EQ(view->value(0).toString(), table->value(0).toString());
}

TEST_F(BizDbTest, SessionCompanyIsSetThroughTheBlockAndReadInStatements)
{
    // The parameter is bound by its name without the colon, and as a double although the company
    // code is a whole number. The getter must still give 2.
    auto st = conn().prepare(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    st->bind(QStringLiteral("empresa"), 2.0);
    st->execute();
    EXPECT_EQ(conn().scalar(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")).toLongLong(), 2);
    // The getter stands in the WHERE clause without parentheses, as Oracle allows for a function
    // with no arguments. It has to yield the company set by the block above, so the row found is
    // that of company 2.
    EXPECT_EQ(str(conn().scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"))),
              QStringLiteral("VALE VERDE CARNES E DERIVADOS S/A"));
}

TEST_F(BizDbTest, WindowRightsComeFromTheUserAndTheCurrentWindow)
{
    // NVL turns a right that has no value into 0, so a missing entry reads as no restriction.
    const QString rights = QStringLiteral(
        "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    // Returns three digits in the order insert, update, delete, where 1 means the action is
    // barred: 001 bars deleting alone. The statement is prepared anew on each call, so every
    // reading sees the session's current user and window.
    auto read = [&] {
        auto st = conn().prepare(rights);
        st->execute();
        EXPECT_TRUE(st->next());
        return QStringLiteral("%1%2%3").arg(st->asInt64(0)).arg(st->asInt64(1)).arg(st->asInt64(2));
    };
    // The user is changed directly in the session, without a login, since the routines look at the
    // session when they run. The four readings change one thing at a time: OPERADOR has no
    // restriction before a window is set, loses deleting in the invoice window, and KORVA has no
    // restriction in that same window.
    conn().session().user = QStringLiteral("OPERADOR");
    EXPECT_EQ(read(), QStringLiteral("000"));
    conn().execute(QStringLiteral("BEGIN korva.pkg_korva.set_janela('TF_Nota_Entrada_Novo'); END;"));
    EXPECT_EQ(read(), QStringLiteral("001"));
    conn().session().user = QStringLiteral("KORVA");
    EXPECT_EQ(read(), QStringLiteral("000"));
}

TEST_F(BizDbTest, ErrorWordingComesFromThePackageOrTheMessageTable)
{
    struct Case {
        const char* function;
        const char* message;
        const char* expected;
    };
    // The two functions differ when they do not recognise a text: mensagem_erro hands it back
    // unchanged, while MENSAGEM_PKG gives null. For an application error the code in front is cut
    // off, and so is the call stack that starts at ORA-06512, leaving just "Nota já fechada".
    const Case cases[] = {
        {"mensagem_erro", "UNIQUE constraint failed: korva_fis.empresa.CODIGO_EMPRESA", "Registro já cadastrado."},
        {"mensagem_erro", "ORA-20001: Nota já fechada ORA-06512: em \"KORVA_MAT.PKG_NOTA_ENTRADA\", line 10", "Nota já fechada"},
        {"mensagem_erro", "erro sem tradução", "erro sem tradução"},
        {"MENSAGEM_PKG", "ORA-20010: Título liquidado", "Título liquidado"},
        {"MENSAGEM_PKG", "erro sem tradução", "<null>"},
    };
    for (const Case& c : cases) {
        // The function name has to be put into the text, but the message is bound, so the quotes
        // inside the ORA-06512 case need no escaping. Both texts are read as UTF-8 because they
        // carry accents.
        const QString sql = QStringLiteral("select korva.pkg_erro.%1(:mensagem) mensagem from dual").arg(QString::fromLatin1(c.function));
        EXPECT_EQ(str(conn().scalar(sql, {QString::fromUtf8(c.message)})), QString::fromUtf8(c.expected)) << c.message;
    }
}

TEST_F(BizDbTest, ReplicationModeBracketsTheBlock)
{
    const QString mode = QStringLiteral("SELECT korva.pkg_rpl.replication_mode FROM dual");
    // The first block leaves the mode switched on, and the next statement still sees it: the mode
    // belongs to the session and does not end with the block. The second block switches it off
    // itself, so the reading after it is 0.
    conn().execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode; END;"));
    EXPECT_EQ(conn().scalar(mode).toLongLong(), 1);
    conn().execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode; NULL; korva.pkg_rpl.disable_replication_mode; END;"));
    EXPECT_EQ(conn().scalar(mode).toLongLong(), 0);
}

TEST_F(BizDbTest, CompanyPermissionFollowsTheUser)
{
    // The permission can be asked for in two ways, row by row through the function or as a list
    // through the view. Both counts are taken for the same user because callers use either one,
    // and they have to agree.
    const QString permitted = QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.PERMISSAO_EMPRESA(codigo_empresa) = 1");
    const QString view = QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa WHERE codigo_empresa IN (SELECT codigo_empresa FROM korva.EMPRESAS_PERMITIDAS)");
    EXPECT_EQ(conn().scalar(permitted).toLongLong(), 5);
    EXPECT_EQ(conn().scalar(view).toLongLong(), 5);
    conn().session().user = QStringLiteral("OPERADOR");
    EXPECT_EQ(conn().scalar(permitted).toLongLong(), 1);
    EXPECT_EQ(conn().scalar(view).toLongLong(), 1);
    // A name that is no known user gets an empty list, not the full one. The cleared name below
    // checks the same for the function: with no user, no company is permitted.
    conn().session().user = QStringLiteral("NINGUEM");
    EXPECT_EQ(conn().scalar(view).toLongLong(), 0);
    conn().session().user.clear();
    EXPECT_EQ(conn().scalar(permitted).toLongLong(), 0);
}

TEST_F(BizDbTest, DigitsAndCnpjFormatting)
{
    // What cannot be formatted comes back unchanged, and null stays null. formata_cnpj goes by
    // length once punctuation is dropped: 12.abc.345/01de-35 leaves 14 characters and gets the
    // CNPJ mask in upper case, 11 digits get the CPF mask, and 123 stays as it is.
    // formata_rg_inscricao also needs person type J and a state whose mask fits: 283456789 is
    // formatted for MS with J but not with F, and sp is accepted in lower case.
    const char* const cases[][2] = {
        {"SELECT korva.so_numero('12.345.678/0001-95') FROM dual", "12345678000195"},
        {"SELECT korva.so_numero('sem número') FROM dual", "<null>"},
        {"SELECT korva.formata_cnpj('12345678000195') FROM dual", "12.345.678/0001-95"},
        {"SELECT korva.formata_cnpj('12.abc.345/01de-35') FROM dual", "12.ABC.345/01DE-35"},
        {"SELECT korva.formata_cnpj('11144477735') FROM dual", "111.444.777-35"},
        {"SELECT korva.formata_cnpj('123') FROM dual", "123"},
        {"SELECT korva.formata_cpf('12345678909') FROM dual", "123.456.789-09"},
        {"SELECT korva.formata_cpf('123.456.789-09') FROM dual", "123.456.789-09"},
        {"SELECT korva.formata_cpf('11222333000181') FROM dual", "11222333000181"},
        {"SELECT korva.formata_cpf('1234567890') FROM dual", "1234567890"},
        {"SELECT korva.formata_cpf('ISENTO') FROM dual", "ISENTO"},
        {"SELECT korva.formata_cpf('12A45678909B') FROM dual", "12A45678909B"},
        {"SELECT korva.formata_cpf(NULL) FROM dual", "<null>"},
        {"SELECT korva.formata_rg_inscricao('283456789', 'J', 'MS') FROM dual", "28.345.678-9"},
        {"SELECT korva.formata_rg_inscricao('110.042.490.114', 'J', 'sp') FROM dual", "110.042.490.114"},
        {"SELECT korva.formata_rg_inscricao('0013000001 9', 'J', 'MT') FROM dual", "0013000001-9"},
        {"SELECT korva.formata_rg_inscricao('283456789', 'F', 'MS') FROM dual", "283456789"},
        {"SELECT korva.formata_rg_inscricao('ISENTO', 'J', 'MS') FROM dual", "ISENTO"},
        {"SELECT korva.formata_rg_inscricao('2834567', 'J', 'MS') FROM dual", "2834567"},
        {"SELECT korva.formata_rg_inscricao('240000048', 'J', 'AL') FROM dual", "240000048"},
        {"SELECT korva.formata_rg_inscricao(NULL, 'J', 'MS') FROM dual", "<null>"},
        {"SELECT KORVA.SO_NUMERO(cpf_cnpj) FROM korva_ven.entidade WHERE id_entidade = 3", "11222333000181"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(conn().scalar(QString::fromUtf8(c[0]))), QString::fromUtf8(c[1])) << c[0];
}

TEST_F(BizDbTest, AccountingInconsistenciesAreWrittenAndCleared)
{
    // Registering an inconsistency and storing it are separate steps: grava_inconsistencia writes
    // what was registered before it to the table.
    conn().execute(QStringLiteral("BEGIN korva_fis.pkg_inconsistencia_contabil.registra_inconsistencia(1, 'NF 10', 'NFE', '10', "
                                  "'Conta contábil não informada'); END;"));
    conn().execute(QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    // The values below are read by position, and i.* follows the order of the table's columns:
    // index 1 is the date, 2 the key and 6 the user, who is taken from the session and not from
    // the call. Reordering the table's columns breaks these readings.
    auto st = conn().prepare(QStringLiteral("SELECT i.*, SUBSTR(descricao_erro, 1, 250) descricao FROM korva_fis.inconsistencia_contabilizacao i ORDER BY data, especie"));
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(2).toString(), QStringLiteral("NF 10"));
    EXPECT_EQ(st->value(6).toString(), QStringLiteral("KORVA"));
    EXPECT_EQ(st->columnKind(1), FieldKind::DateTime);
    // Both the registered entries and the stored rows have to go. Emptying just the table would
    // let the next grava_inconsistencia write the old entry again, which is what the second count
    // of 0 rules out.
    conn().execute(QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao")).toLongLong(), 0);
    conn().execute(QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao")).toLongLong(), 0);
}

// The shared routines' statements, as written in the shell.
TEST_F(BizDbTest, RoutineLibraryStatementsRunUnchanged)
{
    auto& c = conn();
    // The company code is bound as text against a numeric column. Text 1 must find company 1, and
    // 999, which has no row, must give null and not an error.
    EXPECT_EQ(str(c.scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE Codigo_Empresa = :1"), {QStringLiteral("999")})),
              QStringLiteral("<null>"));
    EXPECT_EQ(str(c.scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE Codigo_Empresa = :1"), {QStringLiteral("1")})),
              QStringLiteral("FRIGORIFICO VALE VERDE LTDA"));
    EXPECT_EQ(str(c.scalar(QStringLiteral("SELECT ativa_log_auditoria FROM KORVA.CONFIG_KORVA"))), QStringLiteral("0"));
    EXPECT_EQ(str(c.scalar(QStringLiteral("select UPPER(min(name)) NAME from KORVA.parameters"))), QStringLiteral("VALE VERDE DEMONSTRAÇÃO"));
    EXPECT_EQ(str(c.scalar(QStringLiteral(" select ativa    from korva_ven.entidade   where id_entidade = :id_entidade "), {4.0})), QStringLiteral("1"));
    // DECODE picks the column by the tax value: with 0 it takes operacao_st_dief_sem, which is 140
    // for nature 1403, and with any other value, such as 12.5, it takes operacao_st_dief, which is
    // 141. The values are passed in the order in which the names appear in the text.
    const QString dief = QStringLiteral(
        " SELECT decode(:p_valorImposto, 0, o.operacao_st_dief_sem, o.operacao_st_dief) operacao_st_dief FROM korva_mat.natureza_operacao o "
        "WHERE o.tipo_natureza in (1, 2) AND o.codigo_natureza_operacao = :p_codigo_natureza");
    EXPECT_EQ(str(c.scalar(dief, {0.0, 1403})), QStringLiteral("140"));
    EXPECT_EQ(str(c.scalar(dief, {12.5, 1403})), QStringLiteral("141"));
    // The resource name must match in full, whatever its case, while the API name may be just a
    // part of the stored one. An API without a URL is not counted.
    const QString recurso = QStringLiteral(
        "SELECT COUNT(*) FROM korva_mat.integracao_recurso r JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api "
        "WHERE UPPER(r.nome_recurso) = UPPER(:NomeRecurso) AND UPPER(a.nome) LIKE '%' || UPPER(:nomeApi) || '%' AND a.url IS NOT NULL");
    EXPECT_EQ(c.scalar(recurso, {QStringLiteral("importar_xml"), QStringLiteral("dfe")}).toLongLong(), 1);
    EXPECT_EQ(c.scalar(recurso, {QStringLiteral("importar_xml"), QStringLiteral("outra")}).toLongLong(), 0);
    // USER and UID are answered from the session, not from a table. Their aliases are quoted
    // because the shell reads the columns by those names.
    EXPECT_EQ(str(c.scalar(QStringLiteral("select user \"USER\" from dual"))), QStringLiteral("KORVA"));
    EXPECT_EQ(c.scalar(QStringLiteral("select uid \"CODIGO_USER\" from dual")).toLongLong(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL")).toString(), QStringLiteral("X"));
}

TEST_F(BizDbTest, KeyTableTakesNumbersDatesAndTextsAsText)
{
    auto& c = conn();
    // DELETE without FROM is Oracle's short form, which the shell uses. Clearing the key first
    // keeps rows left under it from mixing with the new ones.
    c.execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"), {10});
    const char* columns[] = {"NUMERO", "DATA", "CARACTER"};
    // All three values are handed over as text, even the number and the date. The date is in
    // day/month/year form and has to be stored as a date, which reads back as
    // 2023-12-31T00:00:00.000.
    const QVariant values[] = {QStringLiteral("15"), QStringLiteral("31/12/2023"), QStringLiteral("A1")};
    // Each pass inserts a row that fills one of the three value columns and leaves the other two
    // null, so key 10 ends with three rows.
    for (int i = 0; i < 3; ++i)
        c.execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , %1 ) VALUES ( :CHAVE , :DADOS )").arg(QString::fromLatin1(columns[i])),
                  {10, values[i]});
    // The row with 15 is expected first although the other two have no number, so nulls have to
    // sort last, as in Oracle.
    auto st = c.prepare(QStringLiteral("SELECT numero, data, caracter FROM korva.clausula_in WHERE chave = 10 ORDER BY numero"));
    st->execute();
    QStringList seen;
    while (st->next())
        for (int i = 0; i < 3; ++i)
            if (!st->isNull(i)) seen << st->value(i).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("15"), QStringLiteral("2023-12-31T00:00:00.000"), QStringLiteral("A1")}));
    // The count is 1 and not 3: the two rows without a number do not match, because a null is
    // equal to nothing, not even to another null in the list.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10 AND NUMERO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)")).toLongLong(), 1);
    // A key handed over as Brazilian text, the way the value lookups bind it, finds its row
    // by a fractional number or a date as Oracle would.
    c.execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"), {11, QStringLiteral("12,5")});
    const struct {
        const char* column;
        QVariant key;
    } lookups[] = {{"NUMERO", QStringLiteral("12,5")}, {"DATA", QStringLiteral("31/12/2023")}, {"CARACTER", QStringLiteral("A1")}};
    // The number 12,5 was stored under key 11, while the date and the text are found under key 10.
    // The different keys show that the lookup by number reached its own row.
    for (const auto& l : lookups)
        EXPECT_EQ(str(c.scalar(QStringLiteral("SELECT CHAVE FROM KORVA.CLAUSULA_IN WHERE %1 = :1\nAND (CHAVE >= 10)").arg(QString::fromLatin1(l.column)),
                               {l.key})),
                  QString::fromLatin1(l.column == QLatin1String("NUMERO") ? "11" : "10"))
            << l.column;
}

TEST_F(BizDbTest, SessionHandOverRowsAreReadInOrderAndDeleted)
{
    auto& c = conn();
    // The rows go in opposite to their n_value order, so a reading in insertion order would fail.
    c.execute(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'OPERADOR', 2)"));
    c.execute(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*PASSWORD', 'x', 1)"));
    // The asterisks are ordinary characters in LIKE; just the percent sign is a wildcard, so the
    // pattern takes names that start with *BDE*.
    auto st = c.prepare(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    st->execute();
    QStringList names;
    while (st->next()) names << st->value(0).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("*BDE*PASSWORD"), QStringLiteral("*BDE*USER NAME")}));
    // execute() returns the number of rows affected, which confirms that both rows were removed.
    EXPECT_EQ(c.execute(QStringLiteral("delete korva.korva_session where name like '*BDE*%'")), 2);
}

TEST_F(BizDbTest, AuditBlockCommitsAndSwallowsItsOwnError)
{
    auto& c = conn();
    // The change to the company is left uncommitted on purpose. The COMMIT inside the block below
    // ends this outer transaction, so the audit entry and the pending change become permanent
    // together.
    c.startTransaction();
    c.execute(QStringLiteral("UPDATE korva_fis.empresa SET nome_fantasia = 'MUDOU' WHERE codigo_empresa = 1"));
    const QString block = QStringLiteral(
        "BEGIN INSERT INTO KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) VALUES (USER, sysdate, :form, :action, :log); "
        "COMMIT; EXCEPTION WHEN OTHERS THEN NULL; END;");
    auto st = c.prepare(block);
    st->bind(QStringLiteral("form"), QStringLiteral("TF_Nota_Entrada_Novo"));
    st->bind(QStringLiteral("action"), QStringLiteral("update"));
    st->bind(QStringLiteral("log"), QStringLiteral("(Alteração) Numero Antigo da Nota: 10"));
    st->execute();
    EXPECT_FALSE(c.inTransaction());
    // A second connection sees committed data alone, so finding the new name and the log entry
    // there proves the commit, which a reading on the same connection could not.
    auto other = bizdb.openAnother();
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT nome_fantasia FROM korva_fis.empresa WHERE codigo_empresa = 1")).toString(), QStringLiteral("MUDOU"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT usuario FROM korva.log_korva")).toString(), QStringLiteral("KORVA"));
    // An error inside the block is swallowed.
    EXPECT_NO_THROW(c.execute(QStringLiteral("BEGIN INSERT INTO KORVA.LOG_KORVA (USUARIO) VALUES (TO_NUMBER('x')); COMMIT; EXCEPTION WHEN OTHERS THEN NULL; END;")));
    // The count stays at 1, the entry written earlier: the failing insert left no row behind.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva.log_korva")).toLongLong(), 1);
}

TEST_F(BizDbTest, LoginAndRoleAreProvedAgainstTheDatabase)
{
    const auto logins = korva::test::BizDb::logins();
    // The user name is given in lower case and still matches OPERADOR. The next line offers a
    // password that is valid, but for another user, so a check that accepts any known password
    // would fail.
    EXPECT_TRUE(conn().proveLogin(QStringLiteral("operador"), logins.operadorPassword));
    EXPECT_FALSE(conn().proveLogin(QStringLiteral("OPERADOR"), logins.korvaPassword));
    // SET ROLE carries the password in the statement text, not as a parameter, so it is appended
    // here.
    EXPECT_NO_THROW(conn().execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + logins.rolePassword));
    EXPECT_THROW(conn().execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY NAOEESSA")), Error);
}

// The data module's own connection: login, then role, language settings and company.
TEST_F(BizDbTest, OwnConnectionRunsTheAfterConnectSteps)
{
    const auto logins = korva::test::BizDb::logins();
    Database own(QStringLiteral("Database_Senha"));
    own.setParams({QStringLiteral("SERVER NAME=") + bizdb.file(), QStringLiteral("USER NAME=OPERADOR"),
                   QStringLiteral("PASSWORD=") + logins.operadorPassword, QStringLiteral("DEFAULT COMPANY=7")});
    // The hook has to be set before open(), which runs it. Inside, the order matters: the routines
    // are registered first because SQLite keeps functions per connection, and the blocks that
    // follow call them.
    own.afterConnect = [&](Database& d) {
        Connection& c = d.connection();
        bizdb::registerRoutines(c);
        c.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + logins.rolePassword);
        c.execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        c.execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"), {d.param(QStringLiteral("DEFAULT COMPANY")).toDouble()});
    };
    own.open();
    Connection& c = own.connection();
    EXPECT_EQ(c.session().user, QStringLiteral("OPERADOR"));
    // The company comes from the DEFAULT COMPANY parameter, a text that the hook turned into a
    // number. The last expectation shows the language settings at work, as 1.5 is written with a
    // decimal comma.
    EXPECT_EQ(c.scalar(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")).toLongLong(), 7);
    EXPECT_EQ(c.scalar(QStringLiteral("select uid from dual")).toLongLong(), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("select to_char(1.5) from dual")).toString(), QStringLiteral("1,5"));
}

TEST_F(BizDbTest, DatabaseWithUsersRefusesAConnectionWithoutLogin)
{
    Database other(QStringLiteral("Outra"));
    // Just the file is named, with no user or password. The refusal must come as an exception from
    // open() and must not leave the object connected.
    other.setParams({QStringLiteral("SERVER NAME=") + bizdb.file()});
    EXPECT_THROW(other.open(), Error);
    EXPECT_FALSE(other.connected());
}

TEST(BizDbDemo, RefusesMissingPasswordsAndAnExistingFile)
{
    korva::test::TempDir dir;
    // Default logins hold no passwords and do not mark any as unknown, so creation is refused. The
    // next two lines use a second file name: the first creation succeeds, and repeating it must
    // throw, not overwrite the existing data.
    EXPECT_THROW(bizdb::createDemoDatabase(dir.file(QStringLiteral("a.db")), bizdb::DemoLogins{}), Error);
    bizdb::createDemoDatabase(dir.file(QStringLiteral("b.db")), korva::test::BizDb::logins());
    EXPECT_THROW(bizdb::createDemoDatabase(dir.file(QStringLiteral("b.db")), korva::test::BizDb::logins()), Error);
    // open() expects an existing file and does not create one, although SQLite itself can do so by
    // default.
    EXPECT_THROW(bizdb::open(dir.file(QStringLiteral("nao_existe.db"))), Error);
}

// A first run whose settings name a password only for some logins: those prove it, the
// others prove nothing (no password, not even an empty one), and the role of an unknown
// password cannot be enabled.
TEST(BizDbDemo, LoginsOfUnknownPasswordProveNothingAndTheOthersStillProve)
{
    korva::test::TempDir dir;
    bizdb::DemoLogins logins;
    logins.operadorPassword = QStringLiteral("s3nha-do-operador");
    // With its flag set, a login may lack a usable password and creation still goes ahead; without
    // the flags the missing passwords would be refused, as the test above shows.
    logins.korvaUnknown = logins.supervisorUnknown = logins.roleUnknown = true;
    logins.korvaPassword = logins.rolePassword = QStringLiteral("naoelida");   // an unknown login's password is not read
    const QString file = dir.file(QStringLiteral("demo.db"));
    bizdb::createDemoDatabase(file, logins);
    auto c = bizdb::open(file);
    struct Caso {
        const char* usuario;
        QString senha;
        bool prova;
    };
    // An empty password fails for OPERADOR, whose password is known, as well as for the unknown
    // logins. KORVA is tried with the very text given at creation, which shows that it was not
    // stored, and SUPERVISOR with another user's password.
    const Caso casos[] = {
        {"OPERADOR", QStringLiteral("s3nha-do-operador"), true},
        {"OPERADOR", QString(), false},
        {"KORVA", QStringLiteral("naoelida"), false},
        {"KORVA", QString(), false},
        {"SUPERVISOR", QString(), false},
        {"SUPERVISOR", QStringLiteral("s3nha-do-operador"), false},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(c->proveLogin(QString::fromLatin1(k.usuario), k.senha), k.prova) << k.usuario << " " << k.senha.toStdString();
    // The stored hash starts with the name of the derivation and a dollar sign even where no
    // password can match, so checking such a login takes the same path as checking a known one.
    for (const char* usuario : {"KORVA", "SUPERVISOR"})
        EXPECT_TRUE(c->scalar(QStringLiteral("SELECT hash FROM ora_user WHERE name = :1"), {QString::fromLatin1(usuario)})
                        .toByteArray()
                        .startsWith(QByteArray(platform::db::kPasswordDerivation) + '$'))
            << usuario << ": a login refused after the same derivation as any other";
    EXPECT_THROW(c->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY naoelida")), Error);
    EXPECT_GT(c->scalar(QStringLiteral("SELECT COUNT(*) FROM korva.usuario_empresa WHERE username = 'SUPERVISOR'")).toInt(), 0)
        << "the unknown login keeps its demo rows";
}

} // namespace

TEST_F(BizDbTest, NumeroDaNFePropriaAvancaPorEmpresaETipoEContasFilhas)
{
    // Own numbers start after the company's own incoming invoices and never repeat.
    const qlonglong proprias =
        conn().scalar(QStringLiteral("SELECT NVL(MAX(nota_entrada), 0) FROM korva_mat.nota_entrada"
                                     " WHERE codigo_empresa = 1 AND origem = 'D'")).toLongLong();
    // Each call has an effect: it hands out a number and moves the counter on, so the order of the
    // expectations below matters.
    auto numero = [&](int empresa, const char* tipo) {
        return conn().scalar(QStringLiteral("SELECT korva_mat.gerar_numero_nfe(:1, :2) FROM dual"),
                             {empresa, QString::fromLatin1(tipo)});
    };
    // Counters are kept per company and type. With a highest own number of n in company 1, NE
    // gives n + 1 and then n + 2, while DS, asked for the first time, starts again at n + 1.
    // Company 2 starts from its own highest number.
    EXPECT_EQ(numero(1, "NE").toLongLong(), proprias + 1);
    EXPECT_EQ(numero(1, "NE").toLongLong(), proprias + 2);
    EXPECT_EQ(numero(1, "DS").toLongLong(), proprias + 1);
    EXPECT_EQ(numero(2, "NE").toLongLong(),
              conn().scalar(QStringLiteral("SELECT NVL(MAX(nota_entrada), 0) + 1 FROM korva_mat.nota_entrada"
                                           " WHERE codigo_empresa = 2 AND origem = 'D'")).toLongLong());
    EXPECT_TRUE(isNull(numero(1, "")));
    auto filhos = [&](const char* conta) {
        return conn().scalar(QStringLiteral("SELECT korva_fis.pkg_conta_contabil.possui_filhos(1, :1) FROM dual"),
                             {QString::fromLatin1(conta)}).toInt();
    };
    // Account 3102 has accounts below it and 3101 has none. The third case, 310, is the beginning
    // of both numbers, so a plain comparison of prefixes would wrongly report children.
    EXPECT_EQ(filhos("3102"), 1);
    EXPECT_EQ(filhos("3101"), 0);
    EXPECT_EQ(filhos("310"), 0) << "a number that only starts the same is no parent";
}

// A new user walks the demo through its windows: every item of a demo invoice must be one the
// invoice's item grid lists (a known material in a warehouse).
TEST_F(BizDbTest, EveryDemoItemIsOneTheItemGridLists)
{
    // LISTAGG over no rows gives null, which toString() turns into an empty text, so the good case
    // is an empty list. On failure the text names the items that the grid would leave out.
    const QString semLista = conn().scalar(QStringLiteral(
        "SELECT LISTAGG(i.sequencial_item_entrada, ', ') WITHIN GROUP (ORDER BY i.sequencial_item_entrada)"
        "  FROM korva_mat.item_entrada i"
        " WHERE NOT EXISTS (SELECT 1 FROM korva_mat.material m, korva_mat.almoxarifado a"
        "                    WHERE m.codigo_material = i.codigo_material AND a.codigo_almoxarifado = i.codigo_almoxarifado"
        "                      AND i.codigo_almoxarifado > 0)")).toString();
    EXPECT_TRUE(semLista.isEmpty()) << semLista.toStdString();
    // With no items at all the query above would find nothing wrong, so the demo data must contain
    // at least one.
    EXPECT_GT(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada")).toInt(), 0);
}
