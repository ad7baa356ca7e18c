// Reading the manager's replies: consult lines into verdicts, contingency registrations,
// the status reply and the expired-certificate notice.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/ManagerAPIWeb.h"
#include "edoc/RetornoManager.h"

#include <gtest/gtest.h>

using namespace edoc;

namespace {

// The key is 44 digits cut by position: 50, 2612, the 14 of the issuer, model 55, series 001,
// number 000041234, form 1, 48213570 and the check digit 6. The tests below expect values read
// from these positions.
const QString kChave = QStringLiteral("50261212345678000195550010000412341482135706");   // model 55, form 1
// Differs from kChave only in the 35th digit, the form of issue. The last digit stays 6 in both,
// so the pair does not exercise the check digit arithmetic.
const QString kChaveEpec = QStringLiteral("50261212345678000195550010000412344482135706"); // form 4

// Builds a consult line whose field order is what the reader is tested on. The tenth field is the
// number and `resto` begins the thirteenth; left empty, the line ends on a separator. `resto` may
// hold separators of its own and so add further fields. All the markers are filled in one arg()
// call, so a percent sign inside a value is not replaced again.
QString linha(const QString& chave, const char* cstat, const char* motivo, const char* situacao, const QString& resto = {})
{
    return QStringLiteral("150260000400001|%1|%2|%3|%4|N|||17/12/2026 10:11:12|41234|1||%5")
        .arg(chave, QLatin1String(cstat), QString::fromUtf8(motivo), QLatin1String(situacao), resto);
}

struct CasoVeredito {
    const char* nome;
    QString chave;
    const char* cstat;
    const char* motivo;
    const char* situacao;
    // The expected situacao: usually one letter, but the whole word where the reader has no letter
    // for it.
    const char* letra;
};

class VereditoDaLinha : public korva::test::BizDbTest, public ::testing::WithParamInterface<CasoVeredito> {};

TEST_P(VereditoDaLinha, PalavraEMotivoDaoALetraDaSituacao)
{
    const CasoVeredito& c = GetParam();
    TRetornoManager r;
    // The 7 is the caller's document id, which must come back untouched in the result; the model
    // is expected from the key, and both keys carry 55.
    lerRetornoConsulta(linha(c.chave, c.cstat, c.motivo, c.situacao), QStringLiteral("|"), 7, AbaRetorno::NFe, r);
    EXPECT_EQ(r.situacao, QString::fromLatin1(c.letra)) << c.nome;
    EXPECT_EQ(r.id_documento, 7);
    EXPECT_EQ(r.modeloDocumento, "55");
}

// The situation word alone does not settle the letter. REJEITADA gives D for a schema failure, yet
// P when the reason tells of a duplicate or of an earlier authorisation, and a batch still in
// processing turns AUTORIZADA into P. Words without a letter pass through whole. The cases are
// named by index because gtest accepts no spaces in a parameter name; `nome` appears in the
// failure message instead.
INSTANTIATE_TEST_SUITE_P(
    Casos, VereditoDaLinha,
    ::testing::Values(CasoVeredito{"autorizada", kChave, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "A"},
                      CasoVeredito{"denegada", kChave, "302", "Uso Denegado", "DENEGADA", "G"},
                      CasoVeredito{"cancelada", kChave, "101", "Cancelamento homologado", "CANCELADA", "C"},
                      CasoVeredito{"rejeitada", kChave, "225", "Falha no Schema XML", "REJEITADA", "D"},
                      CasoVeredito{"rejeitada por duplicidade", kChave, "539", "Rejeicao: Duplicidade de NF-e", "REJEITADA", "P"},
                      CasoVeredito{"rejeitada de autorizada", kChave, "204", "NF-e ja AUTORIZADO anteriormente", "REJEITADA", "P"},
                      CasoVeredito{"lote em processamento", kChave, "105", "Lote em processamento", "AUTORIZADA", "P"},
                      CasoVeredito{"inutilizada EPEC fica como veio", kChaveEpec, "102", "Inutilizacao", "INUTILIZADA", "INUTILIZADA"},
                      CasoVeredito{"recebida fica como veio", kChave, "103", "Lote recebido", "RECEBIDA", "RECEBIDA"}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

class LinhaDeConsulta : public korva::test::BizDbTest {};

TEST_F(LinhaDeConsulta, CamposDaChaveEXmlCortadoDepoisDoNfeProc)
{
    TRetornoManager r;
    // The XML sits in the thirteenth field. The CDATA opening before it and everything after the
    // closing nfeProc tag, here "]]>lixo", must be dropped.
    lerRetornoConsulta(linha(kChaveEpec, "124", "EPEC recebido", "REGISTRADA",
                             QStringLiteral("<![CDATA[<nfeProc><NFe/></nfeProc>]]>lixo")),
                       QStringLiteral("|"), 1, AbaRetorno::NFe, r);
    EXPECT_EQ(r.digitoChaveAcesso, "6");
    EXPECT_EQ(r.formaEmissao, "4");
    // The key has form 4 and the reason also says EPEC, so this check does not tell which of the
    // two sets the flag.
    EXPECT_TRUE(r.EPEC);
    EXPECT_EQ(r.protocolo, "150260000400001");
    EXPECT_EQ(r.numero_documento, "41234");
    EXPECT_EQ(r.xmlDestinatario, "<nfeProc><NFe/></nfeProc>");

    // A fresh result, so the XML read above cannot be mistaken for this line's.
    TRetornoManager semXml;
    lerRetornoConsulta(linha(kChave, "100", "Autorizado", "AUTORIZADA"), QStringLiteral("|"), 1, AbaRetorno::NFe, semXml);
    EXPECT_TRUE(semXml.xmlDestinatario.isEmpty()) << "twelve fields: the XML is fetched by key";
}

TEST_F(LinhaDeConsulta, EncerramentoDoManifestoSemOLoteQueOEnvioPedeDepois)
{
    // The same layout as kChave with model 58 in place of 55.
    const QString chaveMDFe = QStringLiteral("50261212345678000195580010000412341482135706");
    struct Caso {
        const char* resto;
        const char* data;
        // Differs from the 150260000400001 that opens the line, so taking the authorisation's
        // protocol for the closing one would fail here.
        const char* protocolo;
    } casos[] = {
        {"18/12/2026 08:00:00|950260000000001", "18/12/2026 08:00:00", "950260000000001"},
        {"18/12/2026 08:00:00|950260000000001|77", "18/12/2026 08:00:00", "950260000000001"},
        {"", "", ""},
    };
    // The closing date and protocol are the thirteenth and fourteenth fields, and a fifteenth, the
    // 77, changes neither. With `resto` empty the situation is still E and both values stay blank.
    for (const Caso& c : casos) {
        TRetornoManager r;
        lerRetornoConsulta(linha(chaveMDFe, "132", "Encerramento homologado", "ENCERRADA", QString::fromLatin1(c.resto)),
                           QStringLiteral("|"), 1, AbaRetorno::MDFe, r);
        EXPECT_EQ(r.situacao, "E") << c.resto;
        EXPECT_EQ(r.dataEncerramento, QLatin1String(c.data)) << c.resto;
        EXPECT_EQ(r.protocoloEncerramento, QLatin1String(c.protocolo)) << c.resto;
    }
}

TEST_F(LinhaDeConsulta, LinhaIlegivelLevantaOMotivoSemMudarOQueVeio)
{
    // Four ways to be unreadable: a line of three fields, a key of 25 digits, a key of the right
    // 44 characters ending in a letter, and a date written 2026-12-17 instead of 17/12/2026
    // 10:11:12.
    const struct {
        QString linha;
        const char* motivo;
    } casos[] = {
        {QStringLiteral("150260000400001|") + kChave + QStringLiteral("|100"), "campo(s)"},
        {linha(QStringLiteral("5026121234567800019555001"), "100", "Autorizado", "AUTORIZADA"), "Chave de acesso inválida"},
        {linha(QStringLiteral("5026121234567800019555001000041234148213570X"), "100", "Autorizado", "AUTORIZADA"), "Chave"},
        {QStringLiteral("1|%1|100|Autorizado|AUTORIZADA|N|||2026-12-17|41234|1||").arg(kChave), "Data de autorização ilegível"},
    };
    for (const auto& c : casos) {
        TRetornoManager r;
        // A try block rather than EXPECT_THROW, because the message has to be inspected: the fixed
        // opening first, then the particular reason anywhere in the text.
        try {
            lerRetornoConsulta(c.linha, QStringLiteral("|"), 1, AbaRetorno::NFe, r);
            ADD_FAILURE() << "accepted: " << c.linha.toStdString();
        } catch (const ErroManager& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento!")));
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.motivo))) << e.mensagem().toStdString();
        }
    }
}

TEST(RegistroContingencia, CadaModoReconheceSuasPalavras)
{
    // FS-DA needs both REGISTRADA and 999; EPEC needs 124 beside its own word, in either case of
    // letters; CONTINGENCIA is content with the word alone. The DPEC reply has no separators, so
    // the words are looked for in the whole text, not in fields. Normal never registers, even with
    // all of them present.
    const struct {
        const char* modo;
        const char* resposta;
        bool registra;
    } casos[] = {
        {"FS-DA", "x|REGISTRADA|999|FS-DA", true}, {"FS-DA", "x|REGISTRADA|100", false},
        {"EPEC", "x|124|EPEC recebido", true},     {"EPEC", "x|124|epec enviado", true},
        {"EPEC", "x|100|EPEC recebido", false},    {"CONTINGENCIA", "registrada", true},
        {"DPEC", "dpec 124 recebido", true},       {"Normal", "REGISTRADA 999 EPEC 124 RECEBIDO", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(registroContingencia(QLatin1String(c.modo), QLatin1String(c.resposta)), c.registra) << c.modo << " " << c.resposta;

    TRetornoManager r;
    r.EPEC = true;
    r.codigoRetorno = QStringLiteral("468");
    r.descricaoRetorno = QStringLiteral("Rejeicao");
    // With false the registration was not accepted, and the EPEC result gets the advice to wait
    // and send again at the end of its description.
    aplicaRegistroContingencia(r, QStringLiteral("EPEC"), false);
    EXPECT_TRUE(r.descricaoRetorno.endsWith(QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional "
                                                           "e Realize a Trasmissão da NFe Novamente.")));
    TRetornoManager f;
    // The result starts blank, so all four values checked below come from this call.
    aplicaRegistroContingencia(f, QStringLiteral("FS-DA"), true);
    EXPECT_EQ(f.situacao, "P");
    EXPECT_EQ(f.codigoRetorno, "999");
    EXPECT_EQ(f.descricaoRetorno, "NFe emitida em Contingência FS-DA");
    EXPECT_EQ(f.descricaoFormaEmissao, "FS-DA");
}

TEST(StatusManagerTexto, MarcadoresDaoOsQuatroTextosEOModo)
{
    // The values end at different marks: AMBIENTE at the bar, MODOATUAL at the semicolon. For SCAN
    // and NORMAL the code before the bar (107, 108) is dropped and only the text is kept.
    const StatusManager s = lerStatusManager(QStringLiteral(
        "AMBIENTE=Homologação|\r\nMODOATUAL=SVCAN;SCAN=107|Serviço SCAN em Operação;NORMAL=108|Serviço Paralisado;[Estatística]x=1"));
    EXPECT_EQ(s.ambiente, "Homologação");
    EXPECT_EQ(s.modo, "SVCAN");
    EXPECT_EQ(s.scan, "Serviço SCAN em Operação");
    EXPECT_EQ(s.normal, "Serviço Paralisado");
    // modoDoStatus turns the server's word into the mode's name and gives an empty string where
    // there is none, as for SCAN; palavraServidor goes the other way and leaves Normal as it is.
    EXPECT_EQ(modoDoStatus(QStringLiteral("FS")), "FS-DA");
    EXPECT_EQ(modoDoStatus(QStringLiteral("SVCRS")), "SVC-RS");
    EXPECT_TRUE(modoDoStatus(QStringLiteral("SCAN")).isEmpty());
    EXPECT_EQ(palavraServidor(QStringLiteral("SVC-RS")), "SVCRS");
    EXPECT_EQ(palavraServidor(QStringLiteral("Normal")), "Normal");

    // Each string lacks exactly one of the four markers, in the order AMBIENTE, MODOATUAL, SCAN,
    // NORMAL, so no marker is optional.
    for (const char* sem : {"MODOATUAL=Normal;SCAN=107|a;NORMAL=107|b", "AMBIENTE=P;SCAN=107|a;NORMAL=107|b",
                            "AMBIENTE=P;MODOATUAL=Normal;NORMAL=107|b", "AMBIENTE=P;MODOATUAL=Normal;SCAN=107|a"})
        EXPECT_THROW(lerStatusManager(QString::fromLatin1(sem)), ErroManager) << sem;
}

TEST(CertificadoVencido, AvisoTraz43CaracteresDaFraseNaCaixaDaResposta)
{
    // The 43 characters count from "Certificado" and include the space after the time: 23 up to
    // the date, 10 for it, a space, 8 for the time and the last space.
    EXPECT_EQ(avisoCertificadoVencido(QStringLiteral("EXCEPTION|X|Certificado Vencido em 01/12/2026 23:59:59 - renove")),
              QStringLiteral("Atenção! Certificado Vencido em 01/12/2026 23:59:59 "));
    // A reply without the phrase gives an empty string, not an exception.
    EXPECT_TRUE(avisoCertificadoVencido(QStringLiteral("AMBIENTE=P")).isEmpty());
    // With true the cut follows the cteProc tags. It is a cut of plain text, not a parse: this
    // sample is not well-formed XML and still comes back.
    EXPECT_EQ(cortarXMLProcessado(QStringLiteral("<![CDATA[<cteProc/></cteProc>]]>"), true), "<cteProc/></cteProc>");
}

} // namespace
