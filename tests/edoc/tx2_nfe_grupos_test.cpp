// The NF-e builder's optional groups on the demo database: an outgoing NF-e of load 5001
// with every group (authorised parties, export of an item, card payment with intermediary)
// against its fixture, then the payment groups by collection kind and note dates, the
// code check that puts the NF-e back in typing, the item export without indirect export,
// the brand codes and the natural-person series.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/TX2NFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace edoc;

namespace {

// The lines between "INCLUIRPARTE=<grupo>" and its "SALVARPARTE", each group joined by "|".
QStringList grupos(const QStringList& linhas, const QString& grupo)
{
    // The marker lines themselves are left out, and lines outside the named group are skipped. For
    // INCLUIRPARTE=YA, TPAG_YA02=15, VPAG_YA03=285000.55, SALVARPARTE=YA, the result is the single
    // entry "TPAG_YA02=15|VPAG_YA03=285000.55". A group opened but not closed gives no entry, and
    // markers of another group met inside this one are kept as ordinary lines.
    QStringList r, atual;
    bool dentro = false;
    for (const QString& l : linhas) {
        if (l == QStringLiteral("INCLUIRPARTE=") + grupo) {
            dentro = true;
            // Closing a group leaves its lines in atual, so they are dropped when the next one
            // opens. Without this, the second AUTXML entry would begin with the CNPJ line of the
            // first.
            atual.clear();
        } else if (l == QStringLiteral("SALVARPARTE=") + grupo) {
            dentro = false;
            // A group that closes with no lines still adds an empty string, so an empty result
            // means that no group of this name was completed, not that one was written without
            // fields.
            r << atual.join(u'|');
        } else if (dentro) {
            atual << l;
        }
    }
    return r;
}

// The tests share one invoice: SetUp gives it a known state, each test changes rows through conn()
// and then calls gera() to read the outcome from the generated lines. Row ids are fixed literals,
// and the same number in different tables (92201 is an entity, a collection kind and a card
// transaction) implies no link between them. A new row needs an id that its table does not use
// here yet.
class GruposTX2NFe : public korva::test::BizDbTest {
protected:
    // The SQL texts repeat 58001 as a literal, so changing this constant alone would generate one
    // invoice while the statements prepare another.
    static constexpr int kNFe = 58001;   // load 5001's invoice 8001, order 7001

    void SetUp() override
    {
        // The amounts agree with each other: 10000 KG x 28.500055 = 285000.55, the same as
        // valor_produtos and the figure expected later in VPAG_YA03. The intermediary's CNPJ is
        // stored with punctuation on purpose for the checks, which expect bare digits. Technical
        // note 2020.006 gets three versions with equal dates; the tests move or delete version
        // 1.00 and leave 1.10 and 1.20 as they are.
        const char* const linhas[] = {
            "UPDATE korva_nfe.nota_fiscal SET situacao = 'D', origem = 'A', finalidade = 1, versao_layout = '4.00',"
            " data_emissao = TO_DATE('20/11/2026', 'DD/MM/YYYY'), data_saida_entrada = TO_DATE('20/11/2026', 'DD/MM/YYYY'),"
            " chave_acesso = '50261112345678000195550010000150011000580013', natureza_operacao = 'VENDA',"
            " cnpj_dest = '07526557000100', valor_produtos = 285000.55 WHERE id_nota_fiscal = 58001",
            "INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, ncm, cfop,"
            " unidade, quantidade, valor_unitario, valor_total, cst_icms, cst_pis, cst_cofins) VALUES (958001, 58001, 1, '1101',"
            " 'CONTRA FILE BOVINO RESFRIADO', '02013000', '7501', 'KG', 10000, 28.500055, 285000.55, '041', '08', '08')",
            "INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, utiliza_intermediador,"
            " cnpj_intermediador, identificacao_perfil, sub_operacao, venda_exportacao_indireta) VALUES (9220,"
            " 'VENDA EXPORTACAO INDIRETA', 1, '33.444.555/0001-66', 'LOJA-VALEVERDE', 'EXP', 1)",
            "UPDATE korva_mat.nota_saida SET sequencial_categoria_pedido = 9220 WHERE sequencial_nota_saida = 8001",
            "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
            " VALUES ('2020.006', '1.00', '55', TO_DATE('05/04/2021', 'DD/MM/YYYY'), TO_DATE('05/04/2021', 'DD/MM/YYYY'))",
            "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
            " VALUES ('2020.006', '1.10', '55', TO_DATE('05/04/2021', 'DD/MM/YYYY'), TO_DATE('05/04/2021', 'DD/MM/YYYY'))",
            "INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
            " VALUES ('2020.006', '1.20', '55', TO_DATE('05/04/2021', 'DD/MM/YYYY'), TO_DATE('05/04/2021', 'DD/MM/YYYY'))",
            "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, cnpj_credenciadora) VALUES"
            " (92201, 'CARTAO DE CREDITO', 'CT', '01.027.058/0001-91')",
            "INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (92202, 'BOLETO', 'CO')",
        };
        // Statements run in array order, so category 9220 exists before the outgoing invoice 8001
        // is pointed at it.
        for (const char* l : linhas)
            conn().execute(QString::fromUtf8(l));
    }

    // Every group of the document: two authorised parties, the item's container export and
    // an indirect export with its drawback, a card payment of the latest transaction.
    void comTodosOsGrupos()
    {
        // The two authorised parties take different routes: the first carries its document in the
        // row, the second has only an entity id and its CPF comes from entidade. The two card
        // transactions share order and amount but differ in operation, status, brand and
        // authorisation code, so the generated payment shows which row was used.
        const char* const linhas[] = {
            "INSERT INTO korva_nfe.nota_fiscal_autoriza_xml (id_nota_fiscal_autoriza_xml, id_nota_fiscal, documento) VALUES"
            " (1, 58001, '11.222.333/0001-81')",
            "INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj) VALUES (92201, 'CONTADOR', 'F',"
            " '123.456.789-09')",
            "INSERT INTO korva_nfe.nota_fiscal_autoriza_xml (id_nota_fiscal_autoriza_xml, id_nota_fiscal, id_entidade) VALUES"
            " (2, 58001, 92201)",
            "UPDATE korva_nfe.item_nota SET numero_drawback = '20260000123', drawback_embalagem = '20260000999',"
            " registro_exportacao_embalagem = '261122334455' WHERE id_item_nota = 958001",
            "INSERT INTO korva_nfe.item_nota_exportacao (id_item_nota_exportacao, id_item_nota, registro_exportacao, chave_acesso,"
            " quantidade) VALUES (1, 958001, '2611223344556677', '35261107526557000100550010000051231000012342', 500.5)",
            "UPDATE korva_ven.pedido SET id_especie_cobranca = 92201 WHERE sequencial_pedido = 7001",
            "INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, valor,"
            " status, bandeira, codigo_autorizacao) VALUES (92201, 7001, 'A', 285000.55, 7, 'VISA', 'AUT-ANTIGA')",
            "INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, valor,"
            " status, bandeira, codigo_autorizacao) VALUES (92202, 7001, 'F', 285000.55, 2, 'American Express', 'AUT-778899')",
        };
        for (const char* l : linhas)
            conn().execute(QString::fromUtf8(l));
    }

    // Builds a new generator on every call, so nothing held by the generator passes from one call
    // to the next; what persists is the database and alertas. An exception from the generator goes
    // through to the test, with the alerts raised before it already recorded.
    TX2NFe gera(ParametrosTX2NFe p = {})
    {
        GeradorTX2NFe g;
        g.alerta = [this](const QString& t) { alertas << t; };
        return g.gera(kNFe, p);
    }

    // Alerts pile up over all gera() calls of a test. A test that expects an exact list after
    // several calls has to clear it in between.
    QStringList alertas;
};

TEST_F(GruposTX2NFe, DocumentoDeSaidaComTodosOsGruposConfereComOFixture)
{
    comTodosOsGrupos();
    const TX2NFe nfe = gera();
    // KORVA_EDOC_FIXTURES is joined to the file name by literal concatenation, so the build must
    // define it as a quoted string.
    QFile f(QStringLiteral(KORVA_EDOC_FIXTURES "/nfe_saida_grupos.tx2"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // trimmed() removes the final line break, which would otherwise make split() add an empty last
    // line that the generator's list does not have. The comparison that follows is exact in
    // content, order and number of lines.
    const QStringList esperado = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    EXPECT_EQ(nfe.linhas, esperado) << nfe.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(alertas.isEmpty());
}

// The header's groups go in their order: the document's fields, its references, the billing,
// the export fields, the taxpayer's observations, then the parties authorised to the XML.
TEST_F(GruposTX2NFe, AutorizadosDoXmlVemDepoisDaCobrancaEDasObservacoes)
{
    comTodosOsGrupos();
    // Adds one row for each header group that comTodosOsGrupos() leaves out: a billing instalment,
    // the shipment place and a taxpayer observation. Their values, such as SP and 4471, are what
    // the searches below look for.
    const char* const linhas[] = {
        "INSERT INTO korva_nfe.duplicata (id_duplicata, id_nota_fiscal, numero, data_vencimento, valor) VALUES"
        " (958001, 58001, 1, TO_DATE('20/12/2026', 'DD/MM/YYYY'), 285000.55)",
        "UPDATE korva_nfe.nota_fiscal SET uf_embarque = 'SP', local_embarque = 'SANTOS' WHERE id_nota_fiscal = 58001",
        "INSERT INTO korva_nfe.obs_contribuinte (id_nota_fiscal, ordem, campo, texto) VALUES (58001, 1, 'MAPA', '4471')",
    };
    for (const char* l : linhas)
        conn().execute(QString::fromUtf8(l));
    const QStringList t = gera().linhas;
    const qsizetype item = t.indexOf(QStringLiteral("INCLUIRITEM"));
    // The last SALVARCOBRANCA marks the end of the whole billing part, while the first AUTXML
    // marks the start of the authorised parties, so the order holds for the complete blocks even
    // when a group repeats.
    const qsizetype cobranca = t.lastIndexOf(QStringLiteral("SALVARCOBRANCA"));
    const qsizetype exportacao = t.indexOf(QStringLiteral("UFSAIDAPAIS_ZA02=SP"));
    const qsizetype obs = t.indexOf(QStringLiteral("XTEXTO_Z06=4471"));
    const qsizetype autorizados = t.indexOf(QStringLiteral("INCLUIRPARTE=AUTXML"));
    // indexOf gives -1 for a missing line, and -1 would pass as "before" the next position. These
    // three are therefore required to exist first. The other two need no such check: a missing
    // AUTXML or INCLUIRITEM is on the right side of a comparison and makes it fail.
    ASSERT_GE(cobranca, 0) << t.join(u'\n').toStdString();
    ASSERT_GE(exportacao, 0) << t.join(u'\n').toStdString();
    ASSERT_GE(obs, 0) << t.join(u'\n').toStdString();
    EXPECT_LT(cobranca, exportacao);
    EXPECT_LT(exportacao, obs);
    EXPECT_LT(obs, autorizados) << t.join(u'\n').toStdString();
    EXPECT_LT(autorizados, item);
    // Documents lose their punctuation and the kind of document picks the field:
    // 11.222.333/0001-81 goes to CNPJ_GA02, and the entity's 123.456.789-09 to CPF_GA03. Each
    // party gets a group of its own.
    EXPECT_EQ(grupos(t, QStringLiteral("AUTXML")), (QStringList{QStringLiteral("CNPJ_GA02=11222333000181"),
                                                                QStringLiteral("CPF_GA03=12345678909")}));
}

TEST_F(GruposTX2NFe, PagamentoSemCartaoPelaEspecieFinalidadeEFormaDaNota)
{
    // The form set on the invoice wins over the collection kind: kind CO alone gives 15, but with
    // form 04 it gives 04. The purpose acts on the amount separately, so purpose 4 with form 01
    // keeps 01 and still pays 0.00. An unknown kind and no kind both end in 99. The CNPJ in YA05
    // is the intermediary's, since kind 92203 is inserted without an accrediting company.
    struct Caso {
        const char* especie;   // collection kind type of the order (NULL: no kind)
        const char* forma;     // the NF-e's SEFAZ form
        int finalidade;
        const char* esperado;
    } casos[] = {
        {"AV", nullptr, 1, "TPAG_YA02=01|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"CH", nullptr, 1, "TPAG_YA02=02|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"CA", nullptr, 1, "TPAG_YA02=05|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"CO", nullptr, 1, "TPAG_YA02=15|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"XX", nullptr, 1, "TPAG_YA02=99|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {nullptr, nullptr, 1, "TPAG_YA02=99|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"CO", "04", 1, "TPAG_YA02=04|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        // a complement or a return is not paid: form 90 and nothing paid, unless the form is set
        {"CO", nullptr, 2, "TPAG_YA02=90|VPAG_YA03=0.00|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
        {"CO", "01", 4, "TPAG_YA02=01|VPAG_YA03=0.00|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.especie ? c.especie : "(none)") + " " + (c.forma ? c.forma : "-") + " "
                     + std::to_string(c.finalidade));
        // Kind 92203 is recreated under the same id on each pass, so the type changes from case to
        // case and the row does not survive into the case without a kind.
        conn().execute(QStringLiteral("DELETE FROM korva_fin.especie_cobranca WHERE id_especie_cobranca = 92203"));
        if (c.especie)
            conn().execute(QStringLiteral("INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo)"
                                          " VALUES (92203, 'ESPECIE', :1)"),
                           {QString::fromLatin1(c.especie)});
        // An empty QVariant binds as NULL, which leaves the order without a collection kind.
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET id_especie_cobranca = :1 WHERE sequencial_pedido = 7001"),
                       {c.especie ? QVariant(92203) : QVariant()});
        // Both columns are written on every pass, NULL included. Otherwise form 04 of one case
        // would stay on the invoice and hide the 90 expected in the next.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_pagamento_sefaz = :1, finalidade = :2"
                                      " WHERE id_nota_fiscal = 58001"),
                       {c.forma ? QVariant(QString::fromLatin1(c.forma)) : QVariant(), c.finalidade});
        const TX2NFe nfe = gera();
        // Comparing with a one-element list also proves that exactly one YA group was written.
        EXPECT_EQ(grupos(nfe.linhas, QStringLiteral("YA")), QStringList{QString::fromLatin1(c.esperado)});
        // The intermediary's note is in force: the indicator stays and the intermediary goes in YB.
        EXPECT_TRUE(nfe.linhas.contains(QStringLiteral("INDINTERMED_B25C=1")));
        // The profile comes from the order category's identificacao_perfil, and the CNPJ from its
        // cnpj_intermediador without punctuation.
        EXPECT_EQ(grupos(nfe.linhas, QStringLiteral("YB")), QStringList{"CNPJ_YB02=33444555000166|IDCADINTTRAN_YB03=LOJA-VALEVERDE"});
    }
}

TEST_F(GruposTX2NFe, IntermediadorSoComANotaEmVigorDepoisDe2021)
{
    // The limit is strict: a note dated 01/01/2021 itself does not keep the intermediary, just as
    // an older one or an unregistered one does not.
    struct Caso {
        const char* data;   // of the note's version 1.00; NULL: the note is not registered
        bool mantem;
    } casos[] = {
        {"05/04/2021", true},
        {"01/01/2021", false},   // not after 01/01/2021
        {"01/06/2020", false},
        {nullptr, false},
    };
    // Kind 92202 is of type CO, so the form is 15 in all four cases and only the intermediary's
    // part of the payment changes.
    conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET id_especie_cobranca = 92202 WHERE sequencial_pedido = 7001"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data ? c.data : "(none)");
        // Only version 1.00 is replaced. Versions 1.10 and 1.20 keep 05/04/2021 from SetUp, so the
        // cases expecting no intermediary also show that these do not stand in for 1.00.
        conn().execute(QStringLiteral("DELETE FROM korva_pdv.nota_tecnica_vigencia WHERE nota_tecnica = '2020.006' AND versao = '1.00'"));
        if (c.data)
            conn().execute(QStringLiteral("INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao,"
                                          " data_homologacao) VALUES ('2020.006', '1.00', '55', TO_DATE(:1, 'DD/MM/YYYY'),"
                                          " TO_DATE(:1, 'DD/MM/YYYY'))"),
                           {QString::fromLatin1(c.data)});
        const TX2NFe nfe = gera();
        EXPECT_EQ(nfe.linhas.contains(QStringLiteral("INDINTERMED_B25C=1")), c.mantem);
        EXPECT_EQ(grupos(nfe.linhas, QStringLiteral("YB")).size(), c.mantem ? 1 : 0);
        // Without the indicator the form is no longer integrated through the intermediary.
        EXPECT_EQ(grupos(nfe.linhas, QStringLiteral("YA")),
                  QStringList{c.mantem ? "TPAG_YA02=15|VPAG_YA03=285000.55|TPINTEGRA_YA04A=1|CNPJ_YA05=33444555000166"
                                       : "TPAG_YA02=15|VPAG_YA03=285000.55"});
    }
}

TEST_F(GruposTX2NFe, CodigoDePagamentoAntesDaNotaVoltaADigitacaoSemTexto)
{
    // Ten days ahead of the database's own date keeps the codes not yet valid whenever the test
    // runs.
    conn().execute(QStringLiteral("UPDATE korva_pdv.nota_tecnica_vigencia SET data_producao = TRUNC(SYSDATE) + 10"
                                  " WHERE nota_tecnica = '2020.006' AND versao = '1.00'"));
    // The expected date is calculated by the database with the same expression as the update, so
    // the test does not depend on the clock or time zone of the machine running it.
    const QString data = conn().scalar(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE) + 10, 'DD/MM/YYYY') FROM dual")).toString();
    for (const char* codigo : {"16", "17", "18", "19"}) {
        SCOPED_TRACE(codigo);
        // The alert is compared as a complete list, so the one from the previous code must go
        // first.
        alertas.clear();
        // Each pass ends with the invoice in 'D', so 'P' is set again here; without it the final
        // check would succeed from the second code on even if the generator changed nothing.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P', forma_pagamento_sefaz = :1"
                                      " WHERE id_nota_fiscal = 58001"),
                       {QString::fromLatin1(codigo)});
        EXPECT_THROW(gera(), platform::db::Abort);
        // The trailing P is the production environment, used here because gera() gets default
        // parameters.
        EXPECT_EQ(alertas, QStringList{QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                                                      "válidos a partir do dia ")
                                       + data + QStringLiteral(" para o ambiente de P.")});
        // The return to 'D' has to be visible after the Abort, so the exception must not take that
        // update with it.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 58001")).toString(),
                  "D");
    }
    // The same code on a card payment, and a code in force, pass.
    conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET id_especie_cobranca = 92201 WHERE sequencial_pedido = 7001"));
    // The brand ELO is what the last part of this test looks for, as code 06 in TBAND_YA06.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                                  " operacao, bandeira) VALUES (92203, 7001, 'F', 'ELO')"));
    // The invoice still has form 19 from the loop's last pass, so this shows that a card kind on
    // the order does not lift the date check. Generation goes through once the form becomes 03,
    // which is not one of the four codes.
    EXPECT_THROW(gera(), platform::db::Abort);
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_pagamento_sefaz = '03' WHERE id_nota_fiscal = 58001"));
    const TX2NFe nfe = gera();
    // The group is indexed right after this, so the test must stop here if there is none.
    ASSERT_EQ(grupos(nfe.linhas, QStringLiteral("YA")).size(), 1);
    EXPECT_TRUE(grupos(nfe.linhas, QStringLiteral("YA"))[0].contains(QStringLiteral("TBAND_YA06=06")));
    // Before the note, no YB goes with a card payment.
    EXPECT_TRUE(grupos(nfe.linhas, QStringLiteral("YB")).isEmpty());
}

TEST_F(GruposTX2NFe, AmbienteDoPagamentoPeloStatusDaNFCeQuandoAJanelaNaoMostra)
{
    // The codes are in force in production, not yet in homologation.
    conn().execute(QStringLiteral("UPDATE korva_pdv.nota_tecnica_vigencia SET data_homologacao = TRUNC(SYSDATE) + 10"
                                  " WHERE nota_tecnica = '2020.006' AND versao = '1.00'"));
    // 17 is one of the four codes bound to the note's dates, so the outcome depends on which of
    // the two dates, production or homologation, is consulted.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_pagamento_sefaz = '17' WHERE id_nota_fiscal = 58001"));
    // Without a status callback the production date, 05/04/2021 from SetUp, applies and the code
    // is accepted.
    ParametrosTX2NFe producao;
    EXPECT_NO_THROW(gera(producao));
    ParametrosTX2NFe semRotulo;
    // The status text selects the homologation date, which is ten days ahead, so the same invoice
    // that just passed is now refused.
    semRotulo.ambienteStatusNFCe = [] { return QStringLiteral("Homologação"); };
    EXPECT_THROW(gera(semRotulo), platform::db::Abort);
    // The list was not cleared after the production run, so a size of 1 also proves that run
    // raised no alert.
    ASSERT_EQ(alertas.size(), 1);
    // The environment letter is what matters here, so the date in the middle of the message is not
    // compared.
    EXPECT_TRUE(alertas[0].endsWith(QStringLiteral(" para o ambiente de H."))) << alertas[0].toStdString();
    // A status without environment: production.
    alertas.clear();
    semRotulo.ambienteStatusNFCe = [] { return QString(); };
    EXPECT_NO_THROW(gera(semRotulo));
    EXPECT_TRUE(alertas.isEmpty());
}

TEST_F(GruposTX2NFe, DrawbackSemExportacaoIndiretaSoNoDetExport)
{
    // The item has a drawback number and no export row yet, so the group is expected with that
    // single field.
    conn().execute(QStringLiteral("UPDATE korva_nfe.item_nota SET numero_drawback = '20260000123' WHERE id_item_nota = 958001"));
    EXPECT_EQ(grupos(gera().linhas, QStringLiteral("detExport")), QStringList{"nDraw_I51=20260000123"});

    // An indirect-export row of a category that is not an export writes nothing of it.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota_exportacao (id_item_nota_exportacao, id_item_nota,"
                                  " registro_exportacao, chave_acesso, quantidade) VALUES (1, 958001, '261122334455', NULL, 1)"));
    // The category leaves 'EXP' while the export row and the category's indirect-export flag stay,
    // so the sub-operation alone is what suppresses the row's fields. The drawback, which belongs
    // to the item, is still written.
    conn().execute(QStringLiteral("UPDATE korva_ven.categoria_pedido SET sub_operacao = 'VEN' WHERE sequencial_categoria_pedido = 9220"));
    EXPECT_EQ(grupos(gera().linhas, QStringLiteral("detExport")), QStringList{"nDraw_I51=20260000123"});

    // Neither drawback nor export: no group, no field.
    conn().execute(QStringLiteral("UPDATE korva_nfe.item_nota SET numero_drawback = NULL WHERE id_item_nota = 958001"));
    const TX2NFe nfe = gera();
    EXPECT_TRUE(grupos(nfe.linhas, QStringLiteral("detExport")).isEmpty());
    // Searches every line for the _I5 field suffix, so a field such as nDraw_I51 written outside
    // any detExport group would be caught too. The export row inserted above is still there at
    // this point.
    EXPECT_TRUE(nfe.linhas.filter(QStringLiteral("_I5")).isEmpty());
}

TEST(BandeiraCartaoNFe, CodigosDaTabelaPeloNomeInteiro)
{
    // Case and outer spaces are ignored, but the whole name must match: HIPER is 17 and HIPERCARD
    // 07, ALELO is not taken for ELO, and VISA ELECTRON falls to 99 instead of VISA's 01. A
    // misspelt or empty name also gives 99.
    const struct {
        const char* nome;
        const char* codigo;
    } casos[] = {
        {"VISA", "01"},          {"MasterCard", "02"},   {"AMERICAN EXPRESS", "03"}, {" american express ", "03"},
        {"AMEREICAN EXPRESS", "99"}, {"DINERS CLUB", "05"}, {"ELO", "06"},            {"ALELO", "10"},
        {"BANES CARD", "11"},    {"HIPER", "17"},        {"HIPERCARD", "07"},        {"VR", "26"},
        {"TICKET", "27"},        {"VISA ELECTRON", "99"}, {"", "99"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codigoBandeiraCartaoNFe(QString::fromUtf8(c.nome)), QString::fromLatin1(c.codigo)) << c.nome;
}

TEST(SerieEmitentePessoaFisica, SoDe920A969)
{
    // Both ends of the range are accepted for a natural person: 920 and 969 pass, 919 and 970
    // fail. For other issuers the range is no requirement, as series 1 and 970 show.
    const struct {
        int serie;
        bool pessoaFisica, aceita;
    } casos[] = {
        {920, true, true}, {969, true, true}, {919, true, false}, {970, true, false}, {1, true, false}, {1, false, true}, {970, false, true},
    };
    for (const auto& c : casos) {
        if (c.aceita) {
            EXPECT_NO_THROW(validarSeriePessoaFisica(c.serie, c.pessoaFisica)) << c.serie;
            continue;
        }
        // A try block is used instead of EXPECT_THROW because the message is checked as well.
        // ADD_FAILURE is reached only when nothing was thrown, so a series accepted by mistake
        // does not pass silently.
        try {
            validarSeriePessoaFisica(c.serie, c.pessoaFisica);
            ADD_FAILURE() << c.serie << " accepted";
        } catch (const platform::db::Error& e) {
            // The message must name the refused series itself, so 919 yields "Série 919 não
            // permitida", with the limits 920 and 969 fixed in the text.
            EXPECT_EQ(e.message(), QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de "
                                                  "emitente utilize série entre 920 e 969")
                                       .arg(c.serie));
        }
    }
}

} // namespace
