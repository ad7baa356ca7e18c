/*
 * Tests the traceability export in three stages: writing XML from hand-made objects, gathering a
 * load's orders, boxes and slaughter data from the database, and sending the result through a
 * library loaded at run time. The database tests alter rows around load 5001 and its orders 7001
 * and 7002, then run the code on them. In the sender tests an environment variable chooses the
 * library, which logs its calls to a text file, so what was sent is checked apart from what was
 * stored. A failed send shows up as an exception, state P and a queued e-mail.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "connectors/U_IntegracaoSafeTrace.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace U_IntegracaoSafeTrace;
using namespace WSIntegracaoSafeTrace;

namespace {

using korva::test::Variavel;

// Expected values are converted from local time here, so the tests do not depend on the machine's
// time zone. A date alone can shift: midnight of 1 March 2024 at UTC+2 is 22:00 of 29 February, so
// the text has the earlier day.
QString utc(const QDateTime& local, const char* formato)
{
    return local.toUTC().toString(QString::fromLatin1(formato)) + u" UTC"_s;
}

// ---------------------------------------------------------------- XML writer

TEST(XmlSafeTrace, CargaSemPedidosDaPedidosVazio)
{
    romaneio r;
    EXPECT_EQ(GeraXMLRomaneio(r), u"<?xml version=\"1.0\"?>\n<pedidos/>\n"_s);
}

TEST(XmlSafeTrace, PedidoSemCaixasTemListasVaziasETextosVaziosPresentes)
{
    // An order passed alone becomes the root element. Text fields without a value still appear as
    // empty elements, and so do the two unset lists; the ampersand in the address is escaped.
    pedido p;
    p.numeroPedido = u"7002"_s;
    p.siglaWebService = u"SAFETRACE"_s;
    p.emailRetorno = u"a&b@x.com"_s;
    EXPECT_EQ(GeraXMLRomaneio(p), u"<?xml version=\"1.0\"?>\n<pedido><tipoProteina/><numeroPedido>7002</numeroPedido>"
                                  "<emailRetorno>a&amp;b@x.com</emailRetorno><sifFrigorifico/>"
                                  "<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/></pedido>\n"_s);
}

TEST(XmlSafeTrace, CaixaEEntradaNaOrdemDoServico)
{
    auto p = std::make_unique<pedido>();
    auto c = std::make_unique<caixa>();
    c->codigoArquivo = 2;
    c->codigoProduto = 7899876543210;
    c->cnpjDestino = u"07526557000100"_s;
    c->loteDesossa = std::make_unique<loteDesossa>();
    c->loteDesossa->inter = u"2024-03-01 UTC"_s;
    auto e = std::make_unique<entrada>();
    e->razaosocialFrigorifico = u"VALE"_s;
    // The list is first set to an empty array, and assign() then gives access to it for adding.
    // The array takes ownership of the box, so c must not be used after the move.
    p->caixas = ArrayOfCaixa{};
    p->caixas.assign().push_back(std::move(c));
    p->entradas = ArrayOfEntrada{};
    p->entradas.assign().push_back(std::move(e));
    romaneio r;
    r.pedidos = ArrayOfPedido{};
    r.pedidos.assign().push_back(std::move(p));
    const QString xml = GeraXMLRomaneio(r);
    // One unbroken fragment, so a reordered, renamed or missing child fails the test, and members
    // without a value must appear empty in their place.
    EXPECT_TRUE(xml.contains(u"<caixa><codigoArquivo>2</codigoArquivo><numeroPedido/><codigoProduto>7899876543210"
                             "</codigoProduto><nomeProduto/><pesoLiquidoProduto/><idCaixa/><dataDesossa/><loteDesossa>"
                             "<inter>2024-03-01 UTC</inter></loteDesossa><sifFrigorifico/><numeroNota/><palete/>"
                             "<cnpjDestino>07526557000100</cnpjDestino></caixa>"_s))
        << xml.toStdString();
    // A number that was not set is written as 0, unlike text, which gives an empty element.
    EXPECT_TRUE(xml.contains(u"<qtdeDentes>0</qtdeDentes>"_s));
    EXPECT_TRUE(xml.contains(u"<sifFrigorifico/><razaosocialFrigorifico>VALE</razaosocialFrigorifico><cnpjFrigorifico/>"_s));
    EXPECT_TRUE(xml.contains(u"<nomePropriedade/><razaoSocialPropriedade/><cnpjPropriedade/>"_s));
    EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\"?>\n<pedidos><pedido>"_s));
    EXPECT_TRUE(xml.endsWith(u"</caixas></pedido></pedidos>\n"_s));
}

TEST(XmlSafeTrace, GravaArquivoSoQuandoAPastaExiste)
{
    QTemporaryDir pasta;
    romaneio r;
    // Given a folder, the writer uses a fixed file name inside it. The file wraps the load in
    // Envelope, Body and romaneio, which the returned text does not have.
    GeraXMLRomaneio(r, pasta.path());
    QFile f(QDir(pasta.path()).filePath(u"XMLEnvioSafeTrace.xml"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<?xml version=\"1.0\"?>\n<Envelope><Body><romaneio><pedidos/></romaneio></Body></Envelope>\n"));
    GeraXMLRomaneio(r, pasta.filePath(u"falta/x.xml"_s));
    EXPECT_FALSE(QFile::exists(pasta.filePath(u"falta/x.xml"_s)));
}

// ---------------------------------------------------------------- data gathering

class DadosSafeTrace : public korva::test::BizDbTest {};

TEST_F(DadosSafeTrace, PedidosDoGrupoComCaixasEAbates)
{
    const auto r = CriaRomaneioSafeTrace(5001, 0);
    ASSERT_EQ(r->pedidos->size(), 2u);   // 7001 joins through its group (client 202 takes part)
    const pedido& p1 = *r->pedidos.value()[0];
    EXPECT_EQ(p1.numeroPedido, u"7001"_s);
    EXPECT_EQ(p1.sifFrigorifico, u"1234"_s);
    EXPECT_EQ(p1.emailRetorno, u"qualidade@valeverde.com.br"_s);
    EXPECT_EQ(p1.tipoProteina, u"BOVINO"_s);
    ASSERT_EQ(p1.caixas->size(), 1u);
    const caixa& c = *p1.caixas.value()[0];
    EXPECT_EQ(c.codigoProduto, 7899876543210);
    EXPECT_EQ(c.nomeProduto, u"CONTRA FILE BOVINO RESFRI"_s);
    EXPECT_EQ(c.pesoLiquidoProduto, u"10,000.000"_s);          // 10,000 kg or more still a number
    EXPECT_EQ(c.cnpjDestino, u"07526557000100"_s);             // the leading zero kept
    EXPECT_EQ(c.dataDesossa, utc(QDateTime(QDate(2024, 3, 2), QTime(14, 30)), "yyyy-MM-dd HH:mm:ss"));
    // Built from local midnight, while dataAbate below keeps 06:10. In a zone at UTC+2 the two
    // would fall on different days once converted.
    EXPECT_EQ(c.loteDesossa->inter, utc(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "yyyy-MM-dd"));
    EXPECT_EQ(c.numeroNota, u"15001"_s);
    EXPECT_EQ(c.palete, u"PL-77"_s);

    ASSERT_EQ(p1.entradas->size(), 1u);
    const entrada& e = *p1.entradas.value()[0];
    EXPECT_EQ(e.numeroPedido, u"301"_s);
    EXPECT_EQ(e.dataAbate, utc(QDateTime(QDate(2024, 3, 1), QTime(6, 10)), "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(e.loteAbate, u"12"_s);
    EXPECT_EQ(e.sequencialAbateLote, u"3"_s);
    EXPECT_EQ(e.idBanda, u"1"_s);
    EXPECT_EQ(e.qtdeDentes, 4);
    EXPECT_EQ(e.pesoCarcacaQuente, u"142.350"_s);
    EXPECT_EQ(e.loteDesossa, u"331"_s);
    EXPECT_EQ(e.nomeQuarto, u"TRASEIRO"_s);
    EXPECT_EQ(e.cnpjFrigorifico, u"12345678000195"_s);
    EXPECT_EQ(e.razaoSocialPropriedade, u"AGROPECUARIA BOA ESPERANCA LTDA"_s);
    EXPECT_EQ(e.cnpjPropriedade, u"11222333000181"_s);
    EXPECT_EQ(e.ufPropriedade, u"MT"_s);
    EXPECT_EQ(e.municipioPropriedade, u"CUIABA"_s);
    EXPECT_EQ(e.nfPropriedade, u"4521"_s);
    EXPECT_EQ(e.GTA, u"MS-889911"_s);
    EXPECT_EQ(e.sifDesossa, u"1234"_s);

    // Below a thousand there is no comma: 400.000 is four hundred with three decimals, against
    // 10,000.000 for the first order.
    const pedido& p2 = *r->pedidos.value()[1];
    EXPECT_EQ(p2.caixas.value()[0]->pesoLiquidoProduto, u"400.000"_s);
}

TEST_F(DadosSafeTrace, GrupoSemClienteAtivoOuEmpresaDesligadaNaoEntra)
{
    // Two switches are tested one at a time. The client flag goes back to 1 before the company is
    // switched off, so the second empty result comes from the company alone; there even an order
    // asked for by number is left out.
    conn().execute(u"UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 0"_s);
    EXPECT_TRUE(CriaRomaneioSafeTrace(5001, 0)->pedidos->empty());
    conn().execute(u"UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1"_s);
    conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0"_s);
    EXPECT_TRUE(CriaRomaneioSafeTrace(5001, 7002)->pedidos->empty());
}

TEST_F(DadosSafeTrace, SemRegistroDeAbateADataVemDaOrdemDeProducao)
{
    // The slaughter record and the batch date are both removed, which leaves the production order
    // as the source. Its SIF is changed to 777 as well, to tell it apart from the usual 1234.
    conn().execute(u"DELETE FROM KORVA_PEC.REGISTRO_ABATE"_s);
    conn().execute(u"UPDATE KORVA_PCP.LOTE_ENTRADA SET DATA_ABATE = NULL WHERE ID_LOTE_ENTRADA = 322"_s);
    conn().execute(u"UPDATE KORVA_PCP.ORDEM_PRODUCAO SET DATA_ABATE = DATE '2024-02-28', SIF = '777'"_s);
    const auto r = CriaRomaneioSafeTrace(5001, 7002);
    const caixa& c = *r->pedidos.value()[0]->caixas.value()[0];
    EXPECT_EQ(c.loteDesossa->inter, utc(QDateTime(QDate(2024, 2, 28), QTime(0, 0)), "yyyy-MM-dd"));
    EXPECT_EQ(c.sifFrigorifico, u"777"_s);
    EXPECT_TRUE(r->pedidos.value()[0]->entradas->empty());   // no slaughter record behind it
}

// A plant without slaughter records that debones a quarter bought from another plant: the
// box's slaughter date and SIF come from the gate reception of that quarter, unless the batch
// carries its own slaughter date; a reception row that is gone leaves both empty.
struct CasoLoteRecebido {
    const char* nome;
    const char* dataAbateLote;        // korva_pcp.lote_entrada.data_abate, nullptr: none
    bool recepcaoExiste;
    QDate inter;                      // null: empty text expected
    const char* sif;
};

class LoteRecebido : public korva::test::BizDbTest, public ::testing::WithParamInterface<CasoLoteRecebido> {};

TEST_P(LoteRecebido, AbateESifDaCaixaVemDaRecepcao)
{
    const CasoLoteRecebido& k = GetParam();
    conn().execute(u"DELETE FROM KORVA_PEC.REGISTRO_ABATE"_s);
    conn().execute(u"INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE,"
                   " ID_ENTIDADE) VALUES (99001, 1, 4455, '1', 3)"_s);
    if (k.recepcaoExiste)
        conn().execute(u"INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                       " SEQUENCIAL_PRODUTO, PESO, DATA_ABATE, SIF) VALUES (99011, 99001, 9101, 61.5, DATE '2024-02-20', '4321')"_s);
    // The batch points to item 99011 even when that item was not inserted; this is how the deleted
    // reception is set up. The date goes into the SQL as a DATE literal or as NULL.
    conn().execute(u"UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 99011, DATA_ABATE = "_s
                       + (k.dataAbateLote ? u"DATE '"_s + QString::fromLatin1(k.dataAbateLote) + u"'"_s : u"NULL"_s)
                       + u" WHERE ID_LOTE_ENTRADA = 322"_s);

    const auto r = CriaRomaneioSafeTrace(5001, 7002);
    const caixa& c = *r->pedidos.value()[0]->caixas.value()[0];
    // A null date must give empty text, so it does not pass through utc, which would still add the
    // " UTC" suffix.
    EXPECT_EQ(c.loteDesossa->inter, k.inter.isNull() ? QString() : utc(k.inter.startOfDay(), "yyyy-MM-dd"));
    EXPECT_EQ(c.sifFrigorifico, QString::fromLatin1(k.sif));   // never the production order's 1234
}

// Which date wins: the reception's 20 February when the batch has none, the batch's own 22
// February when it has one, while the SIF stays 4321 in both. Without the reception row nothing
// takes its place and both are empty. The lambda names the cases after nome.
INSTANTIATE_TEST_SUITE_P(SafeTrace, LoteRecebido, ::testing::Values(
    CasoLoteRecebido{"DataDaRecepcao", nullptr, true, QDate(2024, 2, 20), "4321"},
    CasoLoteRecebido{"DataDoProprioLote", "2024-02-22", true, QDate(2024, 2, 22), "4321"},
    CasoLoteRecebido{"RecepcaoApagada", nullptr, false, QDate(), ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// The quarters the box's table deboned were received from company 2, another plant, whose
// unit names its database link: the slaughter side of those quarters is read there as well as
// here. The other plant's database is a copy of this one whose slaughter record says another
// animal: a file of its own on the file engine, the schemas "<schema>$planta2" on the server.
class DadosSafeTraceComLink : public DadosSafeTrace {
protected:
    void SetUp() override
    {
        // Batch 401 and the consistency row both point to item 99021, and that row names company 2
        // as the origin, which ties the quarters to the other plant. This is done before the copy
        // below, so a copied file holds the same rows.
        conn().execute(u"UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 99021 WHERE ID_LOTE_ENTRADA = 401"_s);
        conn().execute(u"INSERT INTO KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA,"
                       " CODIGO_EMPRESA_ORIGEM, ID_ITEM_RECEPCAO_PRODUTO) VALUES (99021, '000401', 2, 99021)"_s);
        // This record is the one difference between the two databases: F with sequence 9 there, M
        // with sequence 3 here. The tests tell the sources apart by it.
        const char* const remota = "UPDATE KORVA_PEC.REGISTRO_ABATE SET SEXO = 'F', SEQUENCIA_ABATE = 9 WHERE ID_REGISTRO_ABATE = 501";
        if (korva::test::BizDb::onServer()) {
            // Tables copied to the linked schemas. A table newly read through the link has to be
            // added here, or the server run will not find it.
            const char* const tabelas[] = {
                "korva_pec.registro_abate", "korva_pec.carcaca_pesagem", "korva_pec.qualidade_carcaca",
                "korva_pec.lote_abate", "korva_pec.ordem_compra_gado", "korva_pec.propriedade_rural",
                "korva_pec.nota_fiscal_produtor", "korva_pec.recebimento_gado", "korva_pec.gta",
                "korva_pec.item_recebimento_gado", "korva_pec.especie_gado", "korva_pec.grupo_especie",
                "korva_ven.entidade", "korva_fin.cep", "korva_fin.cidade", "korva_fis.empresa"};
            QString sql;
            for (const char* esquema : {"korva_pec", "korva_ven", "korva_fin", "korva_fis"})
                sql += u"CREATE SCHEMA \"%1$planta2\";"_s.arg(QString::fromLatin1(esquema));
            for (const char* t : tabelas) {
                // Splits the name at the dot: korva_pec.gta gives korva_pec and gta, so the copy
                // is created as gta in the schema korva_pec$planta2.
                const QString tabela = QString::fromLatin1(t);
                const qsizetype ponto = tabela.indexOf(u'.');
                sql += u"CREATE TABLE \"%1$planta2\".%2 AS SELECT * FROM %3;"_s.arg(tabela.left(ponto), tabela.mid(ponto + 1), tabela);
            }
            // The same change as remota, but written for the copy's schema; remota itself names
            // the local one and would alter this plant's record.
            sql += u"UPDATE \"korva_pec$planta2\".registro_abate SET sexo = 'F', sequencia_abate = 9 WHERE id_registro_abate = 501;"_s;
            platform::db::runServerScript(conn(), sql);
        } else {
            // a copy made by SQLite itself (the open file is never copied as a plain file)
            const QString arquivo = pasta.filePath(u"planta2.db"_s);
            char* erro = nullptr;
            // VACUUM INTO writes a consistent copy of the open database. It needs a target that
            // does not exist yet, which the fresh temporary folder provides, and no open
            // transaction on the connection.
            ASSERT_EQ(sqlite3_exec(conn().handle(), ("VACUUM INTO '" + arquivo.toStdString() + "'").c_str(), nullptr, nullptr, &erro),
                      SQLITE_OK) << (erro ? erro : "");
            bizdb::open(arquivo)->execute(QString::fromLatin1(remota));
            // Ties the link to the copied file. It is kept as a member because a local object
            // would be destroyed when SetUp returns, before the test runs.
            endereco = std::make_unique<Variavel>("KORVA_DBLINK_PLANTA2", arquivo);
        }
    }

    QTemporaryDir pasta;
    std::unique_ptr<Variavel> endereco;
};

TEST_F(DadosSafeTraceComLink, AbatesRecebidosDeOutraPlantaVemDoBancoDoLinkEDaqui)
{
    // Reduces the entries to sex plus sequence, such as "M3", and sorts them, so the comparison
    // does not depend on which database was read first.
    const auto sexos = [](const pedido& p) {
        QStringList s;
        for (const auto& e : p.entradas.value()) s << e->sexo + e->sequencialAbateLote;
        s.sort();
        return s;
    };
    const auto r = CriaRomaneioSafeTrace(5001, 0);
    ASSERT_EQ(r->pedidos->size(), 2u);
    // both orders' boxes were deboned from those quarters: the local record and the linked
    // plant's, for the first order and for the one read after it
    EXPECT_EQ(sexos(*r->pedidos.value()[0]), (QStringList{u"F9"_s, u"M3"_s}));
    EXPECT_EQ(sexos(*r->pedidos.value()[1]), (QStringList{u"F9"_s, u"M3"_s}));
    // The checks hold whichever of the two entries comes first: the fields read below are equal in
    // both, since the copy changed only sex and sequence.
    const entrada& remota = *r->pedidos.value()[0]->entradas.value()[0];
    EXPECT_EQ(remota.razaoSocialPropriedade, u"AGROPECUARIA BOA ESPERANCA LTDA"_s);
    EXPECT_EQ(remota.municipioPropriedade, u"CUIABA"_s);
    EXPECT_EQ(remota.dataAbate, utc(QDateTime(QDate(2024, 3, 1), QTime(6, 10)), "yyyy-MM-dd HH:mm:ss"));

    // a unit without a link: the slaughter data are this plant's alone
    conn().execute(u"UPDATE KORVA.UNIDADE SET DBLINK = NULL WHERE CODIGO_EMPRESA = 2"_s);
    EXPECT_EQ(sexos(*CriaRomaneioSafeTrace(5001, 7001)->pedidos.value()[0]), (QStringList{u"M3"_s}));
}

TEST_F(DadosSafeTrace, LinkSemBancoConfiguradoParaAGeracao)
{
    KORVA_FILE_ONLY("no servidor os esquemas do link são do próprio servidor, sem endereço a configurar");
    Variavel semEndereco("KORVA_DBLINK_PLANTA2", QString());
    conn().execute(u"UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 99021 WHERE ID_LOTE_ENTRADA = 401"_s);
    conn().execute(u"INSERT INTO KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, CODIGO_EMPRESA_ORIGEM,"
                   " ID_ITEM_RECEPCAO_PRODUTO) VALUES (99021, 2, 99021)"_s);
    try {
        CriaRomaneioSafeTrace(5001, 7001);
        FAIL() << "sem erro";
    } catch (const platform::db::Error& e) {
        // The database's code for an unknown link follows the general prefix. A link that cannot
        // be resolved stops the generation instead of giving a load with local entries only.
        EXPECT_TRUE(e.message().startsWith(u"Erro na geração dos dados de Integração Safe Trace: ORA-02019"_s))
            << e.message().toStdString();
    }
}

TEST_F(DadosSafeTrace, CodigoDeProdutoQueNaoEhNumeroParaTudo)
{
    // The EAN table is emptied and the bar code made non-numeric, so no value is left that fits
    // the numeric codigoProduto. The whole generation stops; the box is not just skipped.
    conn().execute(u"DELETE FROM KORVA_VEN.PRODUTO_EAN"_s);
    conn().execute(u"UPDATE KORVA_VEN.PRODUTO SET CODIGO_BARRA = 'SEM-EAN'"_s);
    try {
        CriaRomaneioSafeTrace(5001, 7002);
        FAIL() << "sem erro";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(u"Erro na geração dos dados de Integração Safe Trace: "_s)) << e.message().toStdString();
    }
}

// ---------------------------------------------------------------- sender

class EnvioSafeTrace : public korva::test::BizDbTest {
protected:
    void SetUp() override { bizdb.allowOwnSessions(); }

    // The library creates the log on its first call, so a missing file reads as empty text, and
    // the failure tests take that as proof that nothing was sent.
    QString registro() const
    {
        QFile f(m_registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QVariant valor(const QString& sql) { return conn().scalar(sql); }

    // The order of declaration matters: m_registro is built from m_pasta, and m_arquivo from
    // m_registro. The two variables point the sender to the test library and the library to its
    // log.
    QTemporaryDir m_pasta;
    QString m_registro = m_pasta.filePath(u"chamadas.txt"_s);
    Variavel m_biblioteca{"KORVA_SAFETRACE_BIBLIOTECA", QString::fromUtf8(SAFETRACE_PLUGIN)};
    Variavel m_arquivo{"SAFETRACE_TESTE_REGISTRO", m_registro};
    QString resposta;
};

TEST_F(EnvioSafeTrace, CargaEnviadaGravaOsXmlEFicaEnviada)
{
    EnviaRomaneioSafeTrace(resposta, true, 1, 5001);
    EXPECT_EQ(valor(u"SELECT SITUACAO FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 5001"_s).toString(), u"E"_s);
    EXPECT_EQ(valor(u"SELECT USUARIO_ENVIO FROM KORVA_VEN.SAFETRACE"_s).toString(), u"KORVA"_s);
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE_PEDIDO"_s).toInt(), 2);
    // The load's row holds the last order's text; each order row its own.
    const QString xmlPedido = valor(u"SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 7002"_s).toString();
    EXPECT_TRUE(xmlPedido.startsWith(u"<?xml version=\"1.0\"?>\n<pedido><tipoProteina>BOVINO</tipoProteina>"
                                     "<numeroPedido>7002</numeroPedido>"_s));
    EXPECT_TRUE(valor(u"SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE"_s).toString().contains(u"<numeroPedido>7002"_s));
    // Only the order whose own client takes part is sent, with the company's settings.
    const QString chamadas = registro();
    // The library ends each logged call with "=====", so the number of these marks is the number
    // of calls. Both orders were stored above, but one is sent.
    EXPECT_EQ(chamadas.count(u"====="_s), 1);
    EXPECT_TRUE(chamadas.startsWith(u"https://rastreio.exemplo.com.br/leitor|VALEVERDE|demonstracao\n<?xml"_s));
    EXPECT_TRUE(chamadas.contains(u"<numeroPedido>7002</numeroPedido>"_s));
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 0);
}

// The stored XML is read and sent through a session of its own (the shared connection's
// parameters, the user's role): a session that cannot open stops the load like any failure.
TEST_F(EnvioSafeTrace, SemSessaoPropriaNadaEhEnviadoEACargaFicaPendente)
{
    // The shared connection is already open and keeps working, so the checks below can still
    // query; the wrong password only meets a session opened from now on. ORA-01017 is the code for
    // a refused login.
    db().setParam(u"PASSWORD"_s, u"nao-e-esta"_s);
    try {
        EnviaRomaneioSafeTrace(resposta, true, 1, 5001);
        FAIL() << "sem erro";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(u"Falha no envio do XML. Erro: ORA-01017"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(registro().isEmpty());
    // The row is there with state P, so storing came before the session that failed, and the
    // e-mail is queued all the same.
    EXPECT_EQ(valor(u"SELECT SITUACAO FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 5001"_s).toString(), u"P"_s);
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 1);
}

TEST_F(EnvioSafeTrace, PedidoRecusadoDeixaPendenteEEnfileiraOEmail)
{
    // The library answers with its failure text for this order. The exception puts the prefix and
    // the order number around that answer, while the e-mail below carries the answer with the load
    // number instead.
    Variavel falha("SAFETRACE_TESTE_FALHA_PEDIDO", u"7002"_s);
    try {
        EnviaRomaneioSafeTrace(resposta, true, 1, 5001);
        FAIL() << "sem erro";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), u"Falha no envio do XML. Erro: falha na estrutura do pedido Pedido: 7002"_s);
    }
    EXPECT_EQ(valor(u"SELECT SITUACAO FROM KORVA_VEN.SAFETRACE"_s).toString(), u"P"_s);
    // The subquery brings along the load's generated key, so CHAVE can be compared with it without
    // a fixed number in the test.
    platform::db::Query q(u"SELECT N.*, (SELECT ID_SAFETRACE FROM KORVA_VEN.SAFETRACE) ID_ST FROM KORVA.NOTIFICACAO N"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(u"DESTINATARIO"_s).asString(), u"qualidade@valeverde.com.br"_s);
    EXPECT_EQ(q.fieldByName(u"ASSUNTO"_s).asString(), u"Falha Safe Trace"_s);
    EXPECT_EQ(q.fieldByName(u"MENSAGEM"_s).asString(),
              u"O romaneio 5001 não foi aceito pela rastreabilidade. Resposta: falha na estrutura do pedido"_s);
    EXPECT_EQ(q.fieldByName(u"REMETENTE"_s).asString(), u"financeiro@valeverde.com.br"_s);
    EXPECT_EQ(q.fieldByName(u"TABELA"_s).asString(), u"KORVA_VEN.SAFETRACE"_s);
    EXPECT_EQ(q.fieldByName(u"CHAVE"_s).asString(), q.fieldByName(u"ID_ST"_s).asString());
    EXPECT_EQ(q.fieldByName(u"ENVIADO"_s).asInteger(), 0);
}

TEST_F(EnvioSafeTrace, TextoAutomaticoVazioUsaOPadraoComONumeroDaCarga)
{
    // Both fields of the configured text are emptied, so the e-mail falls back to a built-in
    // subject and message. The message ends with the load number, a full stop and the library's
    // answer.
    conn().execute(u"UPDATE KORVA.AUTO_TEXTO SET MENSAGEM = NULL, ASSUNTO = NULL WHERE ID_AUTO_TEXTO = 3"_s);
    Variavel falha("SAFETRACE_TESTE_FALHA_PEDIDO", u"7002"_s);
    EXPECT_THROW(EnviaRomaneioSafeTrace(resposta, true, 1, 5001), platform::db::Error);
    EXPECT_EQ(valor(u"SELECT MENSAGEM FROM KORVA.NOTIFICACAO"_s).toString(),
              u"Falha ao enviar o XML de Integração Safe Trace para o romanenio 5001.falha na estrutura do pedido"_s);
    EXPECT_EQ(valor(u"SELECT ASSUNTO FROM KORVA.NOTIFICACAO"_s).toString(), u"Falha envio/estrutura Integração Safe Trace"_s);
}

struct CasoBiblioteca {
    const char* nome;
    bool naPastaDoPrograma;   // the plug-in copied beside the test program
    bool semConfiguracao;
    const char* erro;
};

class BibliotecaDoEnvio : public EnvioSafeTrace, public ::testing::WithParamInterface<CasoBiblioteca> {};

TEST_P(BibliotecaDoEnvio, FalhaDeixaPendenteComEmail)
{
    QString caminho;
    if (GetParam().naPastaDoPrograma) {
        // Named by the process: both engines' runs of the case copy it beside the program at once.
        caminho = QDir(QCoreApplication::applicationDirPath())
                      .filePath(u"libsafetrace_copia_%1.so"_s.arg(QCoreApplication::applicationPid()));
        QFile::remove(caminho);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(SAFETRACE_PLUGIN), caminho));
    }
    // Replaces the fixture's setting with one of three values: empty, a path in the temporary
    // folder where no file exists, or the copy beside the program.
    Variavel biblioteca("KORVA_SAFETRACE_BIBLIOTECA", GetParam().semConfiguracao ? QString() : caminho.isEmpty()
                                                                                              ? m_pasta.filePath(u"nao.so"_s)
                                                                                              : caminho);
    try {
        EnviaRomaneioSafeTrace(resposta, true, 1, 5001);
        // ADD_FAILURE does not leave the test as FAIL would, so the copy is still removed further
        // down when no exception comes.
        ADD_FAILURE() << "sem erro";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), u"Falha no envio do XML. Erro: "_s + QString::fromUtf8(GetParam().erro));
    }
    if (!caminho.isEmpty())
        QFile::remove(caminho);
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_EQ(valor(u"SELECT SITUACAO FROM KORVA_VEN.SAFETRACE"_s).toString(), u"P"_s);
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 1);
}

// An unset path and a missing file give the same message. The third case names a library that does
// exist and is refused for its place alone; the empty log shows that it was not called.
INSTANTIATE_TEST_SUITE_P(SafeTrace, BibliotecaDoEnvio, ::testing::ValuesIn(std::vector<CasoBiblioteca>{
    {"ausente", false, false, "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."},
    {"naoConfigurada", false, true, "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."},
    {"naPastaDoPrograma", true, false,
     "O caminho da biblioteca Safe Trace (SAFETRACE_BIBLIOTECA) deve ser absoluto e fora da pasta do programa e da"
     " pasta de trabalho."},
}), [](const auto& info) { return std::string(info.param.nome); });

struct CasoConfiguracao {
    const char* ajuste;
    const char* erro;     // empty: nothing happens at all
};

class ConfiguracaoDoEnvio : public EnvioSafeTrace, public ::testing::WithParamInterface<CasoConfiguracao> {};

TEST_P(ConfiguracaoDoEnvio, NadaGravadoNemEnviado)
{
    conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET "_s + QString::fromUtf8(GetParam().ajuste) + u" WHERE CODIGO_EMPRESA = 1"_s);
    // Stays empty when nothing is thrown, so one comparison covers both the silent cases and those
    // with a message.
    QString erro;
    try {
        EnviaRomaneioSafeTrace(resposta, true, 1, 5001);
    } catch (const platform::db::Error& e) {
        erro = e.message();
    }
    EXPECT_EQ(erro, QString::fromUtf8(GetParam().erro));
    // The settings are checked before anything is stored. Unlike a failed send, a missing setting
    // therefore leaves neither a pending row nor an e-mail.
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE"_s).toInt(), 0);
    EXPECT_EQ(valor(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 0);
    EXPECT_TRUE(registro().isEmpty());
}

// Switched off and not set both mean that the company takes no part, and the call returns without
// an error. Once it takes part, a single missing setting is enough to stop, with a message that
// names it.
INSTANTIATE_TEST_SUITE_P(SafeTrace, ConfiguracaoDoEnvio, ::testing::ValuesIn(std::vector<CasoConfiguracao>{
    {"INTEGRA_SAFE_TRACE = 0", ""},
    {"INTEGRA_SAFE_TRACE = NULL", ""},
    {"URL_SAFE_TRACE = NULL", "URL do webservice não está parametrizado!"},
    {"USUARIO_SAFE_TRACE = NULL", "O Usuário do webservice não está parametrizado!"},
    {"SENHA_SAFE_TRACE = NULL", "A Senha do webservice não está parametrizado!"},
    {"DESTINATARIO_SAFE_TRACE = NULL",
     "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
}));

} // namespace
