// The CT-e TX2 builder on the demo database: the three layout generations of the header,
// the document groups (two NF-e and a paper invoice), a complement with its components,
// five vehicles of which four travel (tractor first), plates and drivers as observations,
// the technical responsible's hash, the batch header and the pre-send checks.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/TX2CTe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace edoc;

namespace {

// Tests change rows of the demo database through conn(), build the text with gerador and read it
// back as lines, with blocos for the order of the groups and valor for a single field. No test
// puts back the rows it changes, so the tests count on finding the demo data unchanged when they
// start.
class TX2CTeTest : public korva::test::BizDbTest {
protected:
    // Google Test makes a new fixture object for each test, so no settings or log lines pass from
    // one test to the next through these two members.
    GeradorTX2CTe gerador;
    QStringList log;
    void SetUp() override
    {
        // The colour becomes a prefix, "R:" for Vermelho and "P:" for any other, so one string
        // comparison checks both the wording and how serious the message is. An empty red line is
        // logged as a bare "R:".
        gerador.log = [this](const QString& t, GeradorTX2CTe::Cor cor) {
            log << (cor == GeradorTX2CTe::Cor::Vermelho ? QStringLiteral("R:") : QStringLiteral("P:")) + t;
        };
    }
    // This changes CT-e 7701 alone. Tests on another CT-e, such as 7705, set versao_modal with
    // their own statement.
    void versao(const char* v) { conn().execute(QStringLiteral("UPDATE korva_fis.cte SET versao_modal = :1 WHERE id_cte = 7701"), {QString::fromLatin1(v)}); }
    // Returns just the lines. A test that also needs the access key in the result calls montarCTe
    // itself. The default null hash stands for a send without the technical responsible's hash.
    QStringList gera(double id = 7701, const QString& hash = {}) { return gerador.montarCTe(id, hash).linhas; }
    // Gives the names of the groups in the order they are opened: "incluirCTe" loses its first 7
    // characters and becomes "CTe". Lines that close a group are not collected, so the result
    // shows order but not nesting.
    static QStringList blocos(const QStringList& l)
    {
        QStringList r;
        for (const QString& x : l)
            if (x.startsWith(QLatin1String("incluir")))
                r << x.mid(7);
        return r;
    }
    // Returns the value of the first line with this key, ignoring case, so for a repeated key
    // later values need contains or count on the whole line. Only the first "=" separates:
    // "hashCSRT_476=abc=" gives "abc=", which keeps Base64 padding. The marker returned for a
    // missing key tells a field that was not written from one written with an empty value.
    static QString valor(const QStringList& l, const QString& chave)
    {
        for (const QString& x : l)
            if (x.section(u'=', 0, 0).compare(chave, Qt::CaseInsensitive) == 0)
                return x.section(u'=', 1);
        return QStringLiteral("<ausente>");
    }
    // Inserts plates PLC1 to PLC5 with ids 90001 to 90005. PLC5 alone has wheel type 00, and PLC2
    // alone has ownership type T. The owner's columns are filled in all five rows, so an owner in
    // the text can come only from the ownership type and not from the data being there.
    void cincoVeiculos()
    {
        // The demo CT-e already has a vehicle, whose plate HSK1A23 other tests expect. Left in
        // place it would compete for one of the four positions and upset the counts.
        conn().execute(QStringLiteral("DELETE FROM korva_fis.cte_veiculo WHERE id_cte = 7701"));
        // Four trailers first in the table, the tractor last: the tractor must travel.
        for (int i = 1; i <= 5; ++i)
            conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, placa, tipo_rodado, uf,"
                                          " tipo_propriedade_veiculo, proprietario_tipo_pessoa, proprietario_cpf_cnpj, proprietario_uf)"
                                          " VALUES (:1, 7701, :2, :3, 'MS', :4, 'F', '529.982.247-25', 'SP')"),
                           {90000 + i, QStringLiteral("PLC%1").arg(i), i == 5 ? QStringLiteral("00") : QStringLiteral("03"),
                            i == 2 ? QStringLiteral("T") : QStringLiteral("P")});
    }
};

// The same CT-e is built four times and only versao_modal changes between the rounds, so a
// difference in the text comes from the layout alone.
TEST_F(TX2CTeTest, CadaGeracaoDoLeiauteEscreveSeuCabecalhoEGrupos)
{
    struct Caso {
        const char* versao;
        const char* versao2;
        bool seguroEVeiculoCompleto;   // the old layout writes seg and veic/moto blocks
        const char* homologacao;
    };
    // Only 4.00 spells the test-environment name "CTE" without a hyphen; the other rows expect
    // "CT-E". The text therefore cannot be one constant shared by the layouts.
    const Caso casos[] = {
        {"4.00", "4.00", false, "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"3.00", "3.00", false, "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"2.00", "2.00", true, "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"", "2.00", true, "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
    };
    // Read from the row and not typed in, so the checks on the key and on id_3 still hold if the
    // demo key changes.
    const QString chave = conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7701")).toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.versao);
        versao(c.versao);
        // Called directly because the key returned beside the lines is checked too.
        const TX2CTe r = gerador.montarCTe(7701, {});
        const QStringList& l = r.linhas;
        EXPECT_EQ(r.chaveAcesso, chave);
        EXPECT_EQ(l.first(), "incluirCTe");
        EXPECT_EQ(valor(l, "versao_2"), c.versao2);
        EXPECT_EQ(valor(l, "id_3"), "CTe" + chave);
        EXPECT_EQ(valor(l, "xNome_97"), c.homologacao) << "tipo_ambiente 2 names the parties as the test environment";
        EXPECT_EQ(valor(l, "vTPrest_228"), "1850.00");
        EXPECT_EQ(valor(l, "cst_609"), "00");
        EXPECT_EQ(valor(l, "idCSRT_475"), "<ausente>");
        EXPECT_EQ(valor(l, "id_cte"), "<ausente>") << "the last column is never written";
        // 3.00 and 4.00 agree on the emission time carrying a zone offset, but not on everything:
        // CRT_1573 below is written for 4.00 alone.
        const bool nova = QLatin1String(c.versao) == QLatin1String("4.00") || QLatin1String(c.versao) == QLatin1String("3.00");
        EXPECT_EQ(valor(l, "dhEmi_13").endsWith(QLatin1String("-04:00")), nova);
        EXPECT_EQ(valor(l, "CRT_1573"), QLatin1String(c.versao) == QLatin1String("4.00") ? "3" : "<ausente>");
        // Expected to be absent in all the rounds, the older layout included.
        EXPECT_EQ(valor(l, "forpag_9"), "<ausente>");
        // Trade names, address complements and the recipient's SUFRAMA number of the parties.
        EXPECT_EQ(valor(l, "xCpl_102"), "BLOCO ADMINISTRATIVO");
        EXPECT_EQ(valor(l, "xFant_116"), "VV DOURADOS");
        EXPECT_EQ(valor(l, "xCpl_121"), "GALPAO 2");
        EXPECT_EQ(valor(l, "isuf_204"), "200401234");
        EXPECT_EQ(valor(l, "xCpl_208"), "SALA 3");
        // The common part is two NF-e, one paper invoice, two value components and one quantity.
        // After it the older layout opens insurance, vehicle and driver groups, while the newer
        // ones open two ObsCont groups, one for the plate and one for the driver.
        const QStringList esperado = c.seguroEVeiculoCompleto
                                         ? QStringList{"CTe", "InfNFe", "InfNFe", "InfNF", "Comp", "Comp", "infQ", "seg", "veic", "moto"}
                                         : QStringList{"CTe", "InfNFe", "InfNFe", "InfNF", "Comp", "Comp", "infQ", "ObsCont", "ObsCont"};
        EXPECT_EQ(blocos(l), esperado);
        // The text has two InfNFe groups, and valor reads the first, so this also fixes which of
        // the two invoices is written first.
        EXPECT_EQ(valor(l, "chave_156"), "50261212345678000276550010000912341000091234");
        EXPECT_EQ(valor(l, "mod_605"), "01");
        // last() checks the place as well as the value: nothing may be appended after the payer's
        // e-mail.
        EXPECT_EQ(l.last(), "emaildestinatario=faturamento.dourados@valeverde.com.br") << "the payer (the sender) is billed";
        // An observation is a pair, with the label in XCAMPO_89 and the content in XTEXTO_90. Both
        // keys are repeated for plate and driver, so whole lines are searched; valor would see
        // only the first pair.
        if (!c.seguroEVeiculoCompleto) {
            EXPECT_TRUE(l.contains("XCAMPO_89=PLACA"));
            EXPECT_TRUE(l.contains("XTEXTO_90=HSK1A23"));
            EXPECT_TRUE(l.contains("XCAMPO_89=MOTORISTA"));
        } else {
            EXPECT_EQ(valor(l, "renavam_333"), "123456789");
            EXPECT_EQ(valor(l, "CPF_355"), "52998224725");
            EXPECT_EQ(valor(l, "nApol_301"), "AP-2026-0771");
        }
    }
    // No call here saves anything explicitly, so building the text is what stores it in
    // arquivo_tx2. The row holds the text of the last round, and only its first line is compared.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT arquivo_tx2 FROM korva_fis.cte WHERE id_cte = 7701")).toString().split(u'\n').first(),
              "incluirCTe") << "the text is kept on the CT-e";
}

// The taker's indicator follows the party the taker role names: 9 for a non-contributor,
// 2 for a contributor exempt from registration, 1 for a contributor; an entity never told
// (its flag empty) is read by its state registration. The older layout writes none.
TEST_F(TX2CTeTest, IndicadorDoTomadorPeloContribuinteDoPapel)
{
    struct Caso {
        const char* versao;
        int papel;                // 0 the sender (entity 7701), 3 the recipient (7702)
        const char* flag;         // naocontribuinte_icms of the taker's entity ("" empty)
        const char* ie;           // its state registration ("" empty)
        const char* esperado;
    };
    // The rows pair flag and registration so that each rule shows by contrast. With flag "0" an
    // empty registration still gives 1, but with no flag and no registration the result is 9.
    // "isento " shows that neither lower case nor a trailing space hides an exemption. The 2.00
    // row repeats the data of the first one and expects no field.
    const Caso casos[] = {
        {"4.00", 0, "1", "283123456", "9"},
        {"4.00", 0, "0", "ISENTO", "2"},
        {"4.00", 0, "0", "283123456", "1"},
        {"4.00", 0, "0", "", "1"},
        {"4.00", 0, "", "", "9"},
        {"4.00", 0, "", "isento ", "2"},
        {"4.00", 0, "", "283123456", "1"},
        {"3.00", 3, "1", "283123456", "9"},
        {"3.00", 3, "0", "ISENTO", "2"},
        {"2.00", 0, "1", "283123456", "<ausente>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.versao) + " papel " + std::to_string(c.papel) + " flag '" + c.flag + "' ie '" + c.ie + "'");
        versao(c.versao);
        // The role is set for each case, since the previous one may have left the other party as
        // the taker.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET tomador_papel = :1 WHERE id_cte = 7701"), {c.papel});
        // The other party is a contributor with a registration: only the taker's own flag counts.
        conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET naocontribuinte_icms = 0, inscricao_estadual = '111' WHERE id_entidade IN"
                                      " (SELECT id_entidade_remetente FROM korva_fis.cte WHERE id_cte = 7701 UNION"
                                      "  SELECT id_entidade_destinatario FROM korva_fis.cte WHERE id_cte = 7701)"));
        // This must run after the update above, which resets both parties; in the opposite order
        // the taker would lose the values under test. Role 0 picks the sender and any other number
        // the recipient, which suffices for the 0 and 3 used here. An empty string in the table is
        // bound as a null, not as text or as 0.
        conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET naocontribuinte_icms = :1, inscricao_estadual = :2 WHERE id_entidade ="
                                      " (SELECT CASE WHEN :3 = 0 THEN id_entidade_remetente ELSE id_entidade_destinatario END"
                                      "    FROM korva_fis.cte WHERE id_cte = 7701)"),
                       {*c.flag ? QVariant(QString::fromLatin1(c.flag).toInt()) : QVariant(), *c.ie ? QVariant(QString::fromLatin1(c.ie)) : QVariant(),
                        c.papel});
        EXPECT_EQ(valor(gera(), QStringLiteral("indIEToma_1406")), QString::fromLatin1(c.esperado));
    }
}

// Covers the choice of vehicles in both forms: as veic groups in 2.00 and as plate observations in
// 4.00.
TEST_F(TX2CTeTest, CincoVeiculosViajamQuatroComOTratorEOProprietarioTerceiro)
{
    versao("2.00");
    cincoVeiculos();
    const QStringList l = gera();
    // PLC5 goes first as the tractor, and PLC1, PLC2 and PLC3 fill the other three places. PLC4 is
    // the one left out, as the two plate checks below confirm.
    EXPECT_EQ(blocos(l).count("veic"), 4);
    EXPECT_TRUE(l.contains("PLACA_334=PLC5")) << "the tractor is ordered first, then four are taken";
    EXPECT_TRUE(l.contains("PLACA_334=PLC2"));
    EXPECT_FALSE(l.contains("PLACA_334=PLC4"));
    EXPECT_EQ(valor(l, "CPF_344"), "52998224725") << "only the vehicle of another owner carries its owner";
    // valor above proves only that an owner's CPF is present. This count proves that just one of
    // the four vehicles, PLC2, is marked as belonging to someone else.
    EXPECT_EQ(l.count("TPPROP_350=2"), 1);
    versao("4.00");
    // The limit of four does not depend on the layout: the same five rows give four plates here as
    // well.
    EXPECT_EQ(gera().count("XCAMPO_89=PLACA"), 4);
}

// The exact list of groups is what proves that documents, quantity and vehicles stay out of a
// complement, so a new group in this kind of CT-e has to be added to it.
TEST_F(TX2CTeTest, ComplementoLevaSeusComponentesENadaDeCargaOuDocumentos)
{
    // The key of CT-e 7702 serves as the complemented one, so the reference is a key that exists
    // in the demo data.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET tipo_cte = 1, chave_acesso_complemento = :1 WHERE id_cte = 7701"),
                   {conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7702"))});
    for (int i : {1, 2})
        conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_complemento (id_cte_complemento, id_cte, chave_acesso) VALUES (:1, 7701, :2)"),
                       {i, QStringLiteral("K%1").arg(i)});
    // The columns are the component's id, its complement, the material code and the value.
    // Complement 1 receives 10 and 5, complement 2 receives 7.
    const int componentes[][4] = {{1, 1, 7701, 10}, {2, 1, 7702, 5}, {3, 2, 7701, 7}};
    for (const auto& k : componentes)
        conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_complemento_componente (id_cte_complemento_componente,"
                                      " id_cte_complemento, codigo_material, valor) VALUES (:1, :2, :3, :4)"),
                       {k[0], k[1], k[2], k[3]});
    const QStringList l = gera();
    // Components follow their own complement: two compComp after the first infCTeComp and one
    // after the second. Writing all complements first and the components afterwards would fail
    // here.
    EXPECT_EQ(blocos(l), (QStringList{"CTe", "infCTeComp", "compComp", "compComp", "infCTeComp", "compComp"}));
    EXPECT_TRUE(l.contains("CHAVE_467=K2"));
    EXPECT_TRUE(l.contains("VCOMP_472=5.00"));
    // The marker for a missing field begins with "<", so this checks that the field is written
    // without fixing its value.
    EXPECT_FALSE(valor(l, "chCTE_1414").startsWith(u'<'));
}

// The hash reaches the text only when two things meet: the caller passes it and the company's
// setting is on.
TEST_F(TX2CTeTest, HashDoResponsavelTecnicoSoComAConfiguracaoLigada)
{
    const QString chave = conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7701")).toString();
    const QString hash = hashCSRTCTe(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), chave);
    // Computes the expected value independently: the token followed by the access key, in that
    // order, then SHA-1 over the UTF-8 bytes and Base64 of the raw digest.
    EXPECT_EQ(hash, QString::fromLatin1(QCryptographicHash::hash(("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + chave).toUtf8(),
                                                                 QCryptographicHash::Sha1).toBase64()));
    // 20 bytes make 7 groups of 3, the last one padded, and so 7 × 4 = 28 characters. The 40
    // characters of a hex digest would give 56.
    EXPECT_EQ(hash.size(), 28) << "Base64 of the 20 bytes, not of the hex digest";
    // The hash is passed here too, so its absence is the builder's decision and not a lack of
    // data.
    EXPECT_EQ(valor(gera(7701, hash), "hashCSRT_476"), "<ausente>") << "setting off";
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 1 WHERE codigo_empresa = 1"));
    const QStringList l = gera(7701, hash);
    EXPECT_EQ(valor(l, "hashCSRT_476"), hash);
    // The number comes from id_csrt_resp_tecnico in the company's parameters; the caller passes
    // only the hash.
    EXPECT_EQ(valor(l, "idCSRT_475"), "1");
}

// CT-e 7705 brings together a substitute CT-e, a taker who is none of the usual parties, a
// separate pick-up place and the sharing of ICMS between states. It is built in an older and a
// newer layout, and then again with these options turned off.
TEST_F(TX2CTeTest, SubstitutoLevaDocumentosDoTomadorRetiradaEPartilhaDoICMS)
{
    const QString chave7702 = conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_fis.cte WHERE id_cte = 7702")).toString();
    // The dates are asked of the database, so they follow its clock and not that of the machine
    // running the test.
    const QString ontem2 = conn().scalar(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE) - 2, 'YYYY-MM-DD') FROM dual")).toString();
    const QString amanha = conn().scalar(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE) + 1, 'YYYY-MM-DD') FROM dual")).toString();
    struct Linha {
        const char* chave;
        QString antiga, nova;   // older layout; "3.00" and "4.00"
    };
    const QString x = QStringLiteral("<ausente>");
    const QString homolog = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // Each row gives a field and its value in the older and in the newer layouts. The absent
    // marker in the last column alone means that the newer layouts drop the field; in both columns
    // it means that this CT-e has no data for it, as with the receiver.
    const Linha linhas[] = {
        {"RefCTE_21", chave7702, x},
        {"toma_38", "4", "4"},
        {"cnpj_39", "44555666000181", "44555666000181"},
        {"xFant_43", "CERRADO ALIMENTOS", "CERRADO ALIMENTOS"},
        {"xcpl_48", "LOJA 1", "LOJA 1"},
        {"xCpl_173", "PATIO DE CARGA", "PATIO DE CARGA"},
        {"xCpl_190", x, x},
        {"fone_44", "6733214455", "6733214455"},
        {"xlgr_46", "RUA DOM AQUINO", "RUA DOM AQUINO"},
        {"cep_52", "79002180", "79002180"},
        {"cPais_54", "1058", "1058"},
        {"xPais_55", "BRASIL", "BRASIL"},
        {"Email_601", "fiscal@cerradoalimentos.com.br", "fiscal@cerradoalimentos.com.br"},
        {"xLgr_100", "RUA DO FRIGORIFICO", "RUA DO FRIGORIFICO"},
        {"cnpj_165", "44555666000262", "44555666000262"},
        {"ie_167", "284112241", "284112241"},
        {"nro_172", "4100", "4100"},
        {"CEP_177", "79830000", "79830000"},
        {"cpais_179", "1058", "1058"},
        {"cnpj_182", x, x},
        {"cpais_196", x, x},   // no receiver: none of its data
        {"cPais_214", "1058", "1058"},
        {"cnpj_217", "44555666000262", x},
        {"xMun_225", "DOURADOS", x},
        {"cnpj_145", "44555666000262", x},   // the paper invoice's pick-up place
        {"chcte_452", chave7702, chave7702},
        {"refNFe_454", "50261244555666000181550010000033211000033210", "50261244555666000181550010000033211000033210"},
        {"refCTe_463", x, x},
        {"cnpj_456", "44555666000181", "44555666000181"},
        {"mod_457", "01", "01"},
        {"nro_460", "3321", "3321"},
        {"valor_461", "4350.00", "4350.00"},
        {"dEmi_462", ontem2, ontem2},
        {"refCTeAnu_465", x, x},
        {"dPrev_306", amanha, x},
        {"lota_307", "1", x},
        {"CIOT_1001", "123456789012", x},
        {"xNome_354", "JOAO CARLOS PEREIRA", "JOAO CARLOS PEREIRA"},
        {"cpf_355", "52998224725", "52998224725"},
        {"vBCUFFim_676", "1850.00", "1850.00"},
        {"pICMSUFFim_677", "17.00", "17.00"},
        {"vICMSUFFim_680", "92.50", "92.50"},
        {"vICMSUFIni_681", "0.00", "0.00"},
        {"vFCPUFFim_683", "37.00", "37.00"},
    };
    for (const char* v : {"2.00", "4.00"}) {
        SCOPED_TRACE(v);
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET versao_modal = :1 WHERE id_cte = 7705"), {QString::fromLatin1(v)});
        const QStringList l = gera(7705);
        const bool nova = QLatin1String(v) == QLatin1String("4.00");
        for (const Linha& c : linhas)
            EXPECT_EQ(valor(l, QString::fromLatin1(c.chave)), nova ? c.nova : c.antiga) << c.chave;
        // This name stays out of the table because the table's last column stands for 3.00 as
        // well, while only 4.00 drops the hyphen.
        EXPECT_EQ(valor(l, "xNome_168"), nova ? QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") : homolog);
        // Only the first two groups are fixed here; the rest of the order is left to the tests on
        // CT-e 7701.
        EXPECT_EQ(blocos(l).mid(0, 2), (QStringList{"CTe", "InfNF"}));
    }
    // A payer that is no contributor: the annulment key instead of its documents; a rate of
    // zero leaves the share out.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET versao_modal = '2.00', ctesub_tomador_icms = 0,"
                                  " ctesub_ch_acesso_anulacao = :1, difa_aliquota_uf_destino = '0.00', retirada_diferente = 0"
                                  " WHERE id_cte = 7705"),
                   {chave7702});
    // The update also puts the CT-e back on 2.00, because the loop left it on 4.00. In 4.00 the
    // fields cnpj_217 and cnpj_145 are absent anyway, and checking them would prove nothing about
    // the pick-up switch.
    const QStringList l = gera(7705);
    EXPECT_EQ(valor(l, "refCTeAnu_465"), chave7702);
    // Three switches are checked together: the taker's documents go because it is no contributor,
    // the two share fields because the rate is zero, and the two pick-up CNPJs because
    // retirada_diferente is 0.
    for (const char* k : {"refNFe_454", "cnpj_456", "dEmi_462", "vBCUFFim_676", "pICMSUFFim_677", "cnpj_217", "cnpj_145"})
        EXPECT_EQ(valor(l, QString::fromLatin1(k)), x) << k;
}

// The same rows serve all the cases. What varies is the issuer's role, the link to a trip order
// and the type of service, which decide where the keys come from and who is named as their issuer.
TEST_F(TX2CTeTest, DocumentosAnterioresDoCTeOuDoPedidoDaViagemComSeuEmissor)
{
    // A key issued by entity 7705 (CNPJ in characters 7 to 20) and one by the sender.
    const QString k7705 = QStringLiteral("50261244555666000181570010000099991000099990");
    // Characters 7 to 20 read 12345678000276, the CNPJ expected when the sender is the issuer.
    const QString kRemetente = QStringLiteral("50261212345678000276570010000088881000088880");
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_docanterior (id_cte_docanterior, id_cte, chave_acesso) VALUES (1, 7701, :1)"), {k7705});
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_docanterior (id_cte_docanterior, id_cte, chave_acesso) VALUES (2, 7701, ' ')"));
    // The trip order has its own issuer role, 0 for the sender. The fourth case gives the CT-e
    // role 3, so it shows that the order's role wins once the CT-e is linked to it.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, emissor_doc_anterior_papel)"
                                  " VALUES (7790, 7711, 7701, 0)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.viagem_pedido_docanterior (id_viagem_pedido_docanterior, id_cte_viagem_pedido, chave_acesso)"
                                  " VALUES (1, 7790, :1)"), {kRemetente});
    conn().execute(QStringLiteral("INSERT INTO korva_fis.viagem_pedido_docanterior (id_viagem_pedido_docanterior, id_cte_viagem_pedido, chave_acesso)"
                                  " VALUES (2, 7790, :1)"), {k7705});
    struct Caso {
        const char* nome;
        QVariant papel, pedido;
        int tipoServico;
        QStringList blocos;        // after the groups of the documents and the values
        const char* cnpj;
        const char* ie;
        QStringList chaves;
    };
    const QString x = QStringLiteral("<ausente>");
    // In the second case the key carries the CNPJ of entity 7705 but role 0 names the sender, so a
    // valid role wins over the key. Role 7 falls back to the key's CNPJ but writes no
    // registration, unlike the case without a role. The trip order has keys of two CNPJs and still
    // opens a single issuer group.
    const Caso casos[] = {
        {"no role: the key's CNPJ and its entity", QVariant(), QVariant(), 0, {"emiDocAnt", "idDocAntEle"}, "44555666000181", "284112233", {k7705}},
        {"the sender issued them", 0, QVariant(), 0, {"emiDocAnt", "idDocAntEle"}, "12345678000276", "283456789", {k7705}},
        {"a role outside 0-4: the key's CNPJ", 7, QVariant(), 0, {"emiDocAnt", "idDocAntEle"}, "44555666000181", nullptr, {k7705}},
        {"made from a trip order: its keys and its issuer", 3, 7790, 0, {"emiDocAnt", "idDocAntEle", "idDocAntEle"}, "12345678000276",
         "283456789", {kRemetente, k7705}},
        {"multimodal: keys only", 0, QVariant(), 4, {"infCTeMultimodal"}, nullptr, nullptr, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All three columns are written in every round, so no case inherits a role, order or
        // service type from the one before.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET emissor_doc_anterior_papel = :1, id_cte_viagem_pedido = :2, tipo_servico = :3"
                                      " WHERE id_cte = 7701"),
                       {c.papel, c.pedido, c.tipoServico});
        const QStringList l = gera();
        // Narrows the list to the groups under test, so a change in the cargo or value groups does
        // not break these cases.
        QStringList b = blocos(l).filter(QRegularExpression(QStringLiteral("DocAnt|Multimodal")));
        EXPECT_EQ(b, c.blocos);
        // A null pointer in the table means that the field must be absent, not empty.
        EXPECT_EQ(valor(l, "CNPJ_284"), c.cnpj ? QString::fromLatin1(c.cnpj) : x);
        EXPECT_EQ(valor(l, "IE_286"), c.ie ? QString::fromLatin1(c.ie) : x);
        QStringList chaves;
        // The key repeats once per document, so valor would return only the first. The 11
        // characters cut off are "CHCTE_1410=".
        for (const QString& linha : l)
            if (linha.startsWith(QLatin1String("CHCTE_1410=")))
                chaves << linha.mid(11);
        EXPECT_EQ(chaves, c.chaves) << "the empty key is left out";
        // In multimodal service the list above is empty because the key is written under another
        // field name.
        if (c.tipoServico == 4)
            EXPECT_EQ(valor(l, "ChCTeMultimodal_1415"), k7705);
    }
}

// The 4.00 call still uses up a number of the sequence, so the next lot is n + 1 and not n.
TEST_F(TX2CTeTest, LoteSoTemCabecalhoForaDoLeiaute400)
{
    QStringList a, b;
    const double n = montarLoteCTe(a, QStringLiteral("4.00"));
    EXPECT_TRUE(a.isEmpty());
    const double m = montarLoteCTe(b, QStringLiteral("3.00"));
    EXPECT_EQ(m, n + 1) << "a number is drawn for 4.00 too";
    // The number is a double, and formatting it directly could switch to exponent notation from
    // seven digits on. Going through qint64 keeps plain digits.
    EXPECT_EQ(b, (QStringList{"incluirenviCTe", QStringLiteral("idLote=%1").arg(qint64(m)), "versao=3.00", "salvarenviCTe"}));
}

TEST_F(TX2CTeTest, SemChaveNaoHaTexto)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET chave_acesso = NULL WHERE id_cte = 7701"));
    // FAIL leaves the test when no error is raised. An exception of another type is not caught
    // here and fails the test as well.
    try {
        gera();
        FAIL();
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
}

// These are free functions that need no database, hence TEST without the fixture.
TEST(PecasCTe, UFServicoParalisadoEEvento)
{
    // An empty state passes, so a required state has to be checked elsewhere. Lower case is
    // accepted too.
    for (const char* uf : {"", "SP", "sp", "FN", "RO"})
        EXPECT_TRUE(validaUF(QString::fromLatin1(uf))) << uf;
    // "S" and "SPM" guard against a comparison by part of the text, and "XX" and "PM" against a
    // check of the length alone.
    for (const char* uf : {"XX", "PM", "S", "SPM"})
        EXPECT_FALSE(validaUF(QString::fromLatin1(uf))) << uf;
    QStringList log;
    auto l = [&](const QString& t) { log << t; };
    EXPECT_TRUE(verificaServicoParalisado(QStringLiteral("108|Servico Paralisado Momentaneamente"), l));
    EXPECT_TRUE(verificaServicoParalisado(QStringLiteral("109|Servico paralisado sem previsao"), l));
    // The code is not enough: 108 with a text that speaks of no stoppage returns false and logs
    // nothing, which is why the list below has two entries for three calls.
    EXPECT_FALSE(verificaServicoParalisado(QStringLiteral("108|Em operação"), l));
    EXPECT_EQ(log, (QStringList{"SEFAZ: Serviço paralizado Momentaneamente", "SEFAZ: Serviço paralizado sem Previsão"}));
    // Only the CDATA wrapping goes; the procEventoCTe element keeps its own tags.
    EXPECT_EQ(extrairProcEventoCTe(QStringLiteral("<![CDATA[<procEventoCTe><x/></procEventoCTe>]]>")), "<procEventoCTe><x/></procEventoCTe>");
}

// Each step corrects the rows of the one before, so the order of the updates matters: a leftover
// error would add lines to the next expected log.
TEST_F(TX2CTeTest, VerificacoesAntesDoEnvio)
{
    EXPECT_TRUE(gerador.validarTagsCTe(QStringLiteral("7701"), 7701));
    EXPECT_TRUE(log.isEmpty());
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_veiculo SET capacidade_kg = '1234567', uf = 'XX' WHERE id_cte = 7701"));
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET icms_base_calculo = NULL, icms_valor = NULL WHERE id_cte = 7701"));
    EXPECT_FALSE(gerador.validarTagsCTe(QStringLiteral("7701"), 7701));
    // The check does not stop at the first problem. It writes one empty red line and then a line
    // per error, the vehicle's before those of the ICMS.
    EXPECT_EQ(log, (QStringList{"R:", "R:ERRO TAG CTe 7701.O campo Capacidade (KG) do Veículo HSK1A23 ultrapassou 6 caracteres.",
                                "R:ERRO TAG CTe 7701.O campo UF Placa do Veículo HSK1A23 está incorreto.",
                                "R:ERRO TAG CTe 7701.O campo Base de Cálculo ICMS deverá ser preenchido.",
                                "R:ERRO TAG CTe 7701.O campo Valor Imposto ICMS deverá ser preenchido."}));
    log.clear();
    // Six characters are the limit and still pass; the seven of '1234567' above did not.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_veiculo SET capacidade_kg = '123456', uf = 'MS' WHERE id_cte = 7701"));
    // With CST 20 the reduction rate is required, and a rate of 0 counts as not filled in.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET icms_cst = '20', icms_base_calculo = 10, icms_valor = 1,"
                                  " icms_aliquota_reducao = 0 WHERE id_cte = 7701"));
    EXPECT_FALSE(gerador.validarTagsCTe(QStringLiteral("7701"), 7701));
    EXPECT_EQ(log, (QStringList{"R:", "R:ERRO TAG CTe 7701.O campo Alíquota Redução ICMS deverá ser preenchido."}));
    log.clear();
    conn().execute(QStringLiteral("DELETE FROM korva_fis.cte_veiculo WHERE id_cte = 7701"));
    // The rate has to be valid by now, otherwise the previous error would return and hide that a
    // missing vehicle alone does not stop the send.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET icms_aliquota_reducao = 5 WHERE id_cte = 7701"));
    EXPECT_TRUE(gerador.validarTagsCTe(QStringLiteral("7701"), 7701));
    // A missing vehicle is only a warning: it is not red, has no empty red line before it and
    // leaves the result true.
    EXPECT_EQ(log, QStringList{"P:ERRO CTE: 7701. É necessário informar um veículo."});
}

} // namespace
