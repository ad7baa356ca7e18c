// The point-of-sale operations against the loopback manager and the SAT stand-in: the TX2
// of a coupon, the verdicts of a send, the resend, resolve and cancellation, the set-up,
// the void, modes, prints, and the CF-e SAT client.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/pdv/PontoDeVenda.h"
#include "edoc/pdv/U_SAT.h"
#include "edoc/pdv/U_CupomPDV.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using korva::test::FakeManager;
using korva::test::VereditoManager;
using platform::ui::ResultColor;

namespace {

// QStrings compared as UTF-8 text, so that a failure prints them.
inline std::string textoTeste(const QString& v)
{
    return v.toStdString();
}
// The plain overload wins for a QString because a non-template is preferred on an equal match.
// Numbers, booleans and the rest come here and go through unchanged, so one macro serves both
// kinds of value.
template <class T>
T textoTeste(T v)
{
    return v;
}
// Both sides pass through textoTeste, so a QString has to be compared with another QString. A bare
// string literal on one side would be compared as a pointer type and not convert as a QString
// would.
#define EXPECT_TX(a, b) EXPECT_EQ(textoTeste(a), textoTeste(b))
#define ASSERT_TX(a, b) ASSERT_EQ(textoTeste(a), textoTeste(b))

const QString kSenhaPdv = QStringLiteral("senha-de-teste");

// Base of the point-of-sale tests: a seeded database, two loopback managers, the operations under
// test and a record of what they say and print. Coupons 6001 and 6002 start in typing ("D"), 6003
// is one that a send refuses, and 6004 is the one sent as CF-e through the SAT. Tests change these
// rows with SQL before they call the operations.
class PontoDeVenda : public korva::test::BizDbTest {
protected:
    FakeManager manager, sat;
    edoc::OperacoesPDV pdv;
    // The tape keeps adding lines over several calls. A test that makes more than one send clears
    // it in between when it must know which send wrote a line.
    FitaCupom fita;
    // Filled by the callbacks of SetUp in order of arrival, so tests read them by position:
    // avisos.value(1) is the second warning of the whole test, not of the last call.
    QStringList avisos, erros, informacoes, impressos;
    QTemporaryDir pasta;

    // The order matters: the password and the ports have to be in place before
    // setarParametrosEDocNFCe, which takes the configuration from them. A test that later changes
    // the password or the layout version calls that method again.
    void SetUp() override
    {
        qputenv("KORVA_EDOC_SENHA", kSenhaPdv.toUtf8());
        const korva::test::CredencialManager c{QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
                                               kSenhaPdv};
        manager.aceita(c);
        sat.aceita(c);
        conn().execute(QStringLiteral("UPDATE korva_pdv.parametros SET edoc_porta = :1"), {manager.porta()});
        // The SAT is configured per point of sale, not per company: its port goes to the row of
        // point of sale 2, and the SAT tests that send configure the operations again with 2.
        conn().execute(QStringLiteral("UPDATE korva_pdv.pdv SET sat_porta = :1 WHERE sequencial_pdv = 2"), {sat.porta()});
        pdv.aviso = [this](const QString& t) { avisos << t; };
        pdv.erro = [this](const QString& t) { erros << t; };
        pdv.informacao = [this](const QString& t) { informacoes << t; };
        // Each question is answered no, so a path that needs a yes has to replace this callback.
        pdv.pergunta = [](const QString&) { return false; };
        // True means the printer took the file. Tests of a failing printer replace this with a
        // callback that returns false.
        pdv.imprimirArquivo = [this](const QString& a) { impressos << a; return true; };
        pdv.abrirArquivo = [](const QString&) { return true; };
        // The downloaded PDFs land here, and QTemporaryDir removes the directory with the fixture.
        // Paths kept in the lists are therefore good only while the test runs.
        pdv.pastaTemporaria = pasta.path();
        pdv.ambienteRotulo = QStringLiteral("Homologação");
        pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
    }
    // The variable belongs to the process, so it is removed for the suites that run after this
    // one. The dumps below print the documents, requests and tape lines of the test when
    // KORVA_MOSTRA_TX2 is set, and do not affect the result.
    void TearDown() override
    {
        qunsetenv("KORVA_EDOC_SENHA");
        if (qEnvironmentVariableIsSet("KORVA_MOSTRA_TX2"))
            for (const auto& doc : manager.documentos())
                fprintf(stderr, "doc: %s %s\n", qPrintable(doc.chave), qPrintable(doc.situacao));
        if (qEnvironmentVariableIsSet("KORVA_MOSTRA_TX2"))
            for (const auto& r : manager.requisicoes())
                fprintf(stderr, "req: %s %s %s\n", qPrintable(r.metodo), qPrintable(r.caminho), qPrintable(r.consulta.left(150)));
        if (qEnvironmentVariableIsSet("KORVA_MOSTRA_TX2"))
            for (const auto& l : fita.lines())
                fprintf(stderr, "fita: %s\n", qPrintable(l.text));
    }

    // Reads the stored row and not what an operation returned, so the tests check what another
    // window or process would find.
    QString situacao(qint64 id) { return conn().scalar(QStringLiteral("SELECT situacao FROM korva_pdv.cupom WHERE id_cupom = :1"), {id}).toString(); }
    QString chave(qint64 id) { return conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_pdv.cupom WHERE id_cupom = :1"), {id}).toString(); }
    // Builds the TX2 of a coupon without sending it. What gerarNFCe throws comes out to the
    // caller, unlike in a send, where EnviarNFCe turns a refusal into false.
    QStringList tx2(qint64 id, TTipoEnvioNFCe tipo = TTipoEnvioNFCe::teNFCE)
    {
        TNFCe n;
        n.id_NFCe = double(id);
        n.TipoEnvio = tipo;
        pdv.gerarNFCe(n, &fita);
        if (qEnvironmentVariableIsSet("KORVA_MOSTRA_TX2"))
            fprintf(stderr, "%s\n", qPrintable(n.NFCe.join(u'\n')));
        return n.NFCe;
    }
    // The text and the colour must be on the same line. The text may be any part of it, as tape
    // lines carry indentation and details around the message.
    bool temLinha(const QString& texto, ResultColor cor) const
    {
        for (const auto& l : fita.lines())
            if (l.text.contains(texto) && l.color == cor)
                return true;
        return false;
    }
    // Counts by prefix, so the '=' belongs in the argument when one field's name begins another's;
    // "VFCP_W04H=" cannot match a longer name.
    static qsizetype conta(const QStringList& l, const QString& prefixo)
    {
        return std::count_if(l.begin(), l.end(), [&](const QString& x) { return x.startsWith(prefixo); });
    }
    // Gives the first line of that name, so a field repeated per item or payment is read from the
    // first one; pass a slice that starts at the wanted group to read a later one. An absent line
    // gives "<ausente>", which keeps it apart from a line present with an empty value, such as
    // "CEAN_I03=".
    static QString valor(const QStringList& l, const QString& nome)
    {
        for (const QString& x : l)
            if (x.startsWith(nome + u'='))
                return x.mid(nome.size() + 1);
        return QStringLiteral("<ausente>");
    }
    // A default emission form is the normal mode; contingency tests fill in the code, the
    // description and the reason.
    TFormaEmissao normal() const { return {}; }
};

// ---- the TX2

TEST_F(PontoDeVenda, TX2DeNFCe400DoCupomEmDigitacao)
{
    // The seeded coupon has an identified consumer, three items, a card payment of 100.00 and a
    // cash payment with change, so one TX2 covers these groups.
    const QStringList l = tx2(6001);
    ASSERT_FALSE(l.isEmpty());
    // In layout 4.00 the document is framed by INCLUIR and SALVAR with nothing after; layout 3.10
    // has a line after SALVAR.
    ASSERT_TX(l.first(), QStringLiteral("INCLUIR"));
    EXPECT_TX(l.last(), QStringLiteral("SALVAR"));
    EXPECT_TX(valor(l, QStringLiteral("ID_A03")), QStringLiteral("NFCE") + chave(6001));
    EXPECT_TX(valor(l, QStringLiteral("VERSAO_A02")), QStringLiteral("4.00"));
    EXPECT_TX(valor(l, QStringLiteral("CUF_B02")), QStringLiteral("50"));
    EXPECT_TX(valor(l, QStringLiteral("NATOP_B04")), QStringLiteral("5102 VENDA DE MERCADORIA"));
    EXPECT_TX(valor(l, QStringLiteral("TPIMP_B21")), QStringLiteral("4"));
    EXPECT_TX(valor(l, QStringLiteral("CPF_E03")), QStringLiteral("52998224725"));
    // In homologation the consumer's name is replaced by this fixed text, while the CPF and the
    // address below stay the coupon's own.
    EXPECT_TX(valor(l, QStringLiteral("XNOME_E04")), QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_TX(valor(l, QStringLiteral("XMUN_E11")), QStringLiteral("Campo Grande"));
    EXPECT_TX(valor(l, QStringLiteral("CEP_E13")), QStringLiteral("79010100"));
    // Homologation text on the first item only.
    const qsizetype primeiro = l.indexOf(QStringLiteral("INCLUIRITEM"));
    ASSERT_GE(primeiro, 0);
    EXPECT_TX(l.value(primeiro + 3), QStringLiteral("XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    // One count for the replaced text and one for another item's real name show that the
    // replacement stops after the first of the three items.
    EXPECT_TX(conta(l, QStringLiteral("XPROD_I04=NOTA FISCAL")), 1);
    EXPECT_TX(conta(l, QStringLiteral("XPROD_I04=CONTRA FILE BOVINO")), 1);
    EXPECT_TX(conta(l, QStringLiteral("INCLUIRITEM")), 3);
    EXPECT_TX(valor(l, QStringLiteral("NCM_I05")), QStringLiteral("02013000"));
    EXPECT_TX(valor(l, QStringLiteral("QCOM_I10")), QStringLiteral("1.2350"));
    // Import tax zero, and the fields of two queries written once.
    EXPECT_TX(valor(l, QStringLiteral("VII_W11")), QStringLiteral("0.00"));
    EXPECT_TX(conta(l, QStringLiteral("VICMSDESON_W04A=")), 1);
    EXPECT_TX(conta(l, QStringLiteral("VFCP_W04H=")), 1);
    // Card through the terminal first, then cash with the change in its value.
    EXPECT_TX(conta(l, QStringLiteral("INCLUIRPARTE=YA")), 2);
    EXPECT_TX(valor(l, QStringLiteral("TPAG_YA02")), QStringLiteral("03"));
    EXPECT_TX(valor(l, QStringLiteral("TBAND_YA06")), QStringLiteral("01"));
    EXPECT_TX(valor(l, QStringLiteral("TPINTEGRA_YA04A")), QStringLiteral("1"));
    EXPECT_TRUE(l.contains(QStringLiteral("VPAG_YA03=100.00")));
    // The cash line includes the change: 46.45 due in cash plus 3.55 of change gives 50.00.
    // VTROCO_YA09 then states the 3.55, so the receiver can take it off again.
    EXPECT_TRUE(l.contains(QStringLiteral("VPAG_YA03=50.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("VTROCO_YA09=3.55")));
    // Without the technical note in force the intermediary field must not be written at all; the
    // test of the note checks the opposite.
    EXPECT_TX(valor(l, QStringLiteral("INDINTERMED_B25C")), QStringLiteral("<ausente>"));
}

TEST_F(PontoDeVenda, TX2DoCpfDeOnzeZerosNaoTemDestinatario)
{
    const QStringList l = tx2(6002);
    // Eleven zeros stand for a consumer who gave no document. Neither the document, the name nor
    // any of these address lines may be written, because together they would form a recipient.
    for (const char* campo : {"CPF_E03", "CNPJ_E02", "XNOME_E04", "XLGR_E06", "NRO_E07", "XMUN_E11", "CPAIS_E14"})
        EXPECT_TX(valor(l, QString::fromLatin1(campo)), QStringLiteral("<ausente>")) << campo;
    EXPECT_TX(valor(l, QStringLiteral("VPAG_YA03")), QStringLiteral("29.90"));
}

TEST_F(PontoDeVenda, BandeiraPeloNomeExatoAntesDosPadroes)
{
    // ALELO contains ELO, and HIPERCARD begins with HIPER, so a pattern tried before the exact
    // name would give the wrong code. The list also covers words after the brand, lower case, a
    // doubled blank inside the name and a name with no known brand, which gives 99.
    const std::pair<const char*, const char*> casos[] = {{"ALELO", "10"},        {"ELO", "06"},    {"ELO DEBITO", "06"},
                                                         {"ALELO REFEICAO", "10"}, {"visa", "01"}, {"AMERICAN  EXPRESS", "03"},
                                                         {"HIPERCARD", "07"},    {"HIPER", "17"},  {"BANRICOMPRAS", "99"}};
    for (const auto& [nome, codigo] : casos)
        EXPECT_TX(edoc::bandeiraCartao(QString::fromLatin1(nome)), QString::fromLatin1(codigo)) << nome;
    // In the TX2: an ALELO card through the terminal.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_recebimento SET id_operadora_cartao = 3 WHERE id_cupom_recebimento = 6101"));
    EXPECT_TX(valor(tx2(6001), QStringLiteral("TBAND_YA06")), QStringLiteral("10"));
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_recebimento SET id_operadora_cartao = 2 WHERE id_cupom_recebimento = 6101"));
    EXPECT_TX(valor(tx2(6001), QStringLiteral("TBAND_YA06")), QStringLiteral("06"));
}

// The payment, intermediary and technical-responsible fields once note 2020.006 is in force.
TEST_F(PontoDeVenda, PagamentosComANotaDoIntermediadorEmVigor)
{
    // Three versions of the note are put in force for model 65 with a past date in both
    // environments, so the result does not depend on which environment is configured.
    for (const char* versao : {"1.00", "1.10", "1.20"})
        conn().execute(QStringLiteral("INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
                                      " VALUES ('2020.006', :1, '65', DATE '2021-04-05', DATE '2021-04-05')"),
                       {QString::fromLatin1(versao)});
    // The card is described by its own form; this gives the cash form a description as well, so
    // that the check on XPAG_YA02A has a value to find.
    conn().execute(QStringLiteral("UPDATE korva_pdv.forma_pagamento SET desc_meio_pagamento_sefaz = 'DINHEIRO' WHERE id_forma_pagamento = 1"));
    conn().execute(QStringLiteral("UPDATE korva_pdv.parametros SET cnpj_resp_tecnico = '33.444.555/0001-66', fone_resp_tecnico = '(67) 3300-1122'"));
    {
        const QStringList l = tx2(6001);
        EXPECT_TX(valor(l, QStringLiteral("VERPROC_B27")), QStringLiteral("0"));
        // The technical responsible's CNPJ and telephone go out with the punctuation they are
        // stored with, unlike the card operator's CNPJ below, which is digits only.
        EXPECT_TX(valor(l, QStringLiteral("CNPJ_ZD02")), QStringLiteral("33.444.555/0001-66"));
        EXPECT_TX(valor(l, QStringLiteral("FONE_ZD06")), QStringLiteral("(67) 3300-1122"));
        // The cash payment carries its form's description too.
        const qsizetype dinheiro = l.indexOf(QStringLiteral("TPAG_YA02=01"));
        ASSERT_GE(dinheiro, 0);
        // The slice starts at the cash payment, so a description written for the card before it
        // cannot satisfy the check.
        EXPECT_TX(valor(l.mid(dinheiro), QStringLiteral("XPAG_YA02A")), QStringLiteral("DINHEIRO"));
        // The order category has no intermediary yet, so the note being in force is not enough to
        // create the YB group.
        EXPECT_TX(conta(l, QStringLiteral("INCLUIRPARTE=YB")), 0);
    }
    // The card operator's CPF/CNPJ: its own, its entity's, or found through the card's network.
    struct Caso {
        const char* nome;
        QVariant operadora;
        const char* rede;
        const char* administradora;
        const char* cnpj;
    };
    // The cases follow the order of the search: the operator's own number, the number of its
    // entity, the entity of the card's network matched by name, then the largest operator of that
    // network. With neither operator nor network the line is left out.
    const Caso casos[] = {
        {"operadora com CNPJ proprio", 1, nullptr, nullptr, "01425787000104"},
        {"operadora pela entidade", 4, nullptr, nullptr, "10440482000154"},
        {"sem operadora: entidade da rede pelo nome", QVariant(), "REDE", "MASTERCARD", "10440482000154"},
        {"sem operadora: maior operadora da rede", QVariant(), "CIELO", "SEM NOME", "01027058000191"},
        {"sem operadora e sem rede", QVariant(), nullptr, "VISA", "<ausente>"},
    };
    for (const Caso& c : casos) {
        // All three columns are written in each case, with an empty QVariant for NULL, so nothing
        // of the previous case stays in the row.
        conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_recebimento SET id_operadora_cartao = :1, rede_cartao = :2,"
                                      " nome_adm_cartao = :3 WHERE id_cupom_recebimento = 6101"),
                       {c.operadora, c.rede ? QVariant(QString::fromLatin1(c.rede)) : QVariant(),
                        c.administradora ? QVariant(QString::fromLatin1(c.administradora)) : QVariant()});
        const QStringList l = tx2(6001);
        const qsizetype cartao = l.indexOf(QStringLiteral("TPAG_YA02=03"));
        ASSERT_GE(cartao, 0) << c.nome;
        // Cuts the lines from the card's TPAG to the end of its payment group. A CNPJ written for
        // another payment then cannot pass for the card's, which matters most in the case that
        // expects none.
        const QStringList grupo = l.mid(cartao, l.indexOf(QStringLiteral("SALVARPARTE=YA"), cartao) - cartao);
        EXPECT_TX(valor(grupo, QStringLiteral("CNPJ_YA05")), QString::fromLatin1(c.cnpj)) << c.nome;
    }
    // An order category with an intermediary: the YB group with what the category has.
    conn().execute(QStringLiteral("UPDATE korva_pdv.categoria_pedido SET utiliza_intermediador = 1, cnpj_intermediador = NULL,"
                                  " identificacao_perfil = 'LOJA-CAMPO-GRANDE'"));
    const QStringList l = tx2(6001);
    ASSERT_TX(valor(l, QStringLiteral("INDINTERMED_B25C")), QStringLiteral("1"));
    const qsizetype yb = l.indexOf(QStringLiteral("INCLUIRPARTE=YB"));
    ASSERT_GE(yb, 0);
    // Reading the lines by position proves more than their presence: the identification comes
    // right after the opening and the closing right after it, so no empty CNPJ line was written
    // between them.
    EXPECT_TX(l.value(yb + 1), QStringLiteral("IDCADINTTRAN_YB03=LOJA-CAMPO-GRANDE"));
    EXPECT_TX(l.value(yb + 2), QStringLiteral("SALVARPARTE=YB"));
}

TEST_F(PontoDeVenda, CodigoDePagamento17AntesDaVigenciaParaComLinhaVermelha)
{
    // The note takes effect in 30 days, counted from the database's own clock, so it is still in
    // the future whenever the test runs.
    conn().execute(QStringLiteral("INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
                                  " VALUES ('2020.006', '1.00', '65', SYSDATE + 30, SYSDATE + 30)"));
    // Form 5 is the one whose payment code belongs to the 16 to 19 group, which depends on the
    // note.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_recebimento SET id_forma_pagamento = 5 WHERE id_cupom = 6002"));
    // Called directly, the generation throws after writing the red line. AbortoSilencioso means
    // the user has already been told, so callers do not show a second message.
    EXPECT_THROW(tx2(6002), edoc::AbortoSilencioso);
    EXPECT_TRUE(temLinha(QStringLiteral("Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia"), ResultColor::Red));
    // Sent: nothing reaches the manager and the coupon stays in typing.
    EXPECT_FALSE(pdv.EnviarNFCe(6002, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(manager.lotes().isEmpty());
    EXPECT_TX(situacao(6002), QStringLiteral("D"));
}

TEST_F(PontoDeVenda, Layout310TrocoDepoisDeSalvar)
{
    // The version is read when the operations are configured, so the update alone would leave them
    // writing 4.00; the next line configures them again.
    conn().execute(QStringLiteral("UPDATE korva_pdv.parametros SET versao_xml_nfce = '3.10', versao_xml = '3.10'"));
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
    const QStringList l = tx2(6001);
    ASSERT_GE(l.size(), 2);
    EXPECT_TX(l.at(l.size() - 2), QStringLiteral("SALVAR"));
    // In this layout the change is a line of its own after SALVAR, so SALVAR cannot be taken as
    // the end of the text.
    EXPECT_TX(l.last(), QStringLiteral("VALORTROCO=3.55"));
    // The EAN line is present and empty here; valor would give "<ausente>" if the line were
    // missing.
    EXPECT_TX(valor(l, QStringLiteral("CEAN_I03")), QString());
    EXPECT_TX(valor(l, QStringLiteral("VTROCO_YA09")), QStringLiteral("<ausente>"));
    EXPECT_TX(valor(l, QStringLiteral("INDPAG_B05")), QStringLiteral("1"));
    // The cash payment goes without the change in 3.10: 50.00 less 3.55 is 46.45, where layout
    // 4.00 writes 50.00.
    EXPECT_TRUE(l.contains(QStringLiteral("VPAG_YA03=46.45")));
}

TEST_F(PontoDeVenda, NumerosDeLoteSaoSorteados)
{
    // Consecutive calls must give different lot numbers for both kinds of document. Their size and
    // order are not checked, so code must not count on the numbers growing.
    const double a = pdv.GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE), b = pdv.GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE);
    const double c = pdv.GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE), e = pdv.GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE);
    EXPECT_NE(a, b);
    EXPECT_NE(c, e);
}

// ---- the send against the manager

struct CasoEnvio {
    const char* nome;
    VereditoManager veredito;
    TFormaEmissao forma;
    const char* situacaoFinal;
    // The colour that at least one bold line of the tape must have. The wording differs between
    // verdicts, so the table checks the colour alone.
    ResultColor cor;
    // What EnviarNFCe returns, whether the manager was told to discard the document, and whether
    // something went to the printer. The three are independent: a denied document returns true and
    // is not printed.
    bool retorno, descartada, impressa;
};

TEST_F(PontoDeVenda, VereditosDoEnvio)
{
    // Contingency needs its reason: with code 9 and no reason the send stops at a warning before
    // it posts anything.
    TFormaEmissao offline;
    offline.codigo = 9;
    offline.descricao = QStringLiteral("OFFLINE");
    offline.MotivoContingencia = QStringLiteral("Falha de comunicação com a SEFAZ");
    // The rows differ in what can still happen to the coupon. A rejection is discarded at the
    // manager and the coupon goes back to typing to be corrected; a lot in processing stays "P"
    // and is not discarded, since the answer may still come; an offline registration prints and
    // succeeds but leaves the coupon in "D".
    const CasoEnvio casos[] = {
        {"A", {}, {}, "A", ResultColor::Green, true, false, true},
        {"G", {QStringLiteral("DENEGADA"), QStringLiteral("301"), QStringLiteral("Uso Denegado")}, {}, "G", ResultColor::Red, true, false, false},
        {"REJEITADA", {QStringLiteral("REJEITADA"), QStringLiteral("225"), QStringLiteral("Rejeição: Falha no Schema XML")}, {}, "D",
         ResultColor::Red, false, true, false},
        {"LOTE", {QStringLiteral("RECEBIDA"), QStringLiteral("105"), QStringLiteral("lote em processamento")}, {}, "P", ResultColor::Red,
         false, false, false},
        {"OFFLINE", {QStringLiteral("REGISTRADA"), QStringLiteral("999"), QStringLiteral("Registrada em contingência")}, offline, "D",
         ResultColor::Green, true, false, true},
    };
    for (const CasoEnvio& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only a coupon in typing is accepted for sending, so the situation left by the previous
        // case has to be undone first.
        conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'D' WHERE id_cupom = 6001"));
        fita.clearLines();
        impressos.clear();
        manager.vereditos(chave(6001), {c.veredito});
        const qsizetype descartadas = manager.descartadas().size();
        EXPECT_TX(pdv.EnviarNFCe(6001, &fita, c.forma, TTipoEnvioNFCe::teNFCE), c.retorno);
        EXPECT_TX(situacao(6001), QString::fromLatin1(c.situacaoFinal));
        EXPECT_TX(manager.descartadas().size() > descartadas, c.descartada);
        EXPECT_TX(!impressos.isEmpty(), c.impressa);
        EXPECT_TRUE(temLinha(QStringLiteral("Término do Envio da NFCe a SEFAZ"), ResultColor::Black));
        bool corCerta = false;
        for (const auto& l : fita.lines())
            if (l.bold && l.color == c.cor)
                corCerta = true;
        EXPECT_TRUE(corCerta);
    }
    // The authorised send: key, protocol and the tape stored with the coupon.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'D', numero_protocolo = NULL WHERE id_cupom = 6001"));
    manager.vereditos(chave(6001), {});
    fita.clearLines();
    EXPECT_TRUE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(temLinha(QStringLiteral("Autorizado o uso da NFCe"), ResultColor::Green));
    EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT numero_protocolo FROM korva_pdv.cupom WHERE id_cupom = 6001")).isNull());
    // The tape is stored with the coupon after the verdict is written on it, so the saved text
    // must hold the authorisation line.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT log_operacao_venda FROM korva_pdv.cupom WHERE id_cupom = 6001")).toString().contains(
        QStringLiteral("Autorizado o uso da NFCe")));
    // The lot begins with a header of its own, the format and the lot number separated by CRLF,
    // before the TX2.
    EXPECT_TRUE(manager.lotes().last().startsWith(QStringLiteral("Formato=tx2\r\nNumLote=")));
}

TEST_F(PontoDeVenda, EnvioDeNFeLimpaOPainelEAcusaOErroDoMotivoComOEnvio)
{
    int limpezas = 0;
    QStringList painel;
    // Stands for the panel of a window: the clear hook empties it and counts the calls, and
    // exibirLog adds lines to it.
    pdv.limparLog = [&]() {
        ++limpezas;
        painel.clear();
    };
    pdv.exibirLog = [&](const QString& t, ResultColor) { painel << t; };
    painel << QStringLiteral("linha de antes");
    // An NF-e send must clear the panel once and before its own lines; the line put in above shows
    // whether the old content went.
    EXPECT_TRUE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::TeNFE));
    EXPECT_EQ(limpezas, 1);
    EXPECT_FALSE(painel.contains(QStringLiteral("linha de antes")));
    EXPECT_TRUE(temLinha(QStringLiteral("Autorizado o uso da NFe"), ResultColor::Green));
    EXPECT_TRUE(manager.requisicoes().last().caminho.contains(QStringLiteral("/nfe/")) || !manager.lotes().isEmpty());

    // The NFC-e send keeps what the panel shows.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'D' WHERE id_cupom = 6001"));
    EXPECT_TRUE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    // The count is still the one from the NF-e send.
    EXPECT_EQ(limpezas, 1);

    // A denied document after a send reply that is an error without fields: the NF-e's error is
    // the consulted reason followed by the send reply, the NFC-e's the send reply alone.
    const QString k = chave(6001);
    // A consult reply is fields separated by '|': here the key comes second, then the code, the
    // reason and the situation, which is the one that turns the coupon into "G".
    const QString consulta = QStringLiteral("123|%1|110|Uso Denegado|DENEGADA|0||||||||").arg(k);
    struct Caso {
        const char* nome;
        TTipoEnvioNFCe tipo;
        const char* caminho;
        // The whole text of the expected red line. The NF-e one joins the reason and the reply
        // with nothing between them.
        const char* erro;
    } casos[] = {{"NF-e", TTipoEnvioNFCe::TeNFE, "nfe", "Uso DenegadoEspdManNFeException sem lote"},
                 {"NFC-e", TTipoEnvioNFCe::teNFCE, "nfce", "EspdManNFeException sem lote"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString base = QStringLiteral("/ManagerAPIWeb/") + QLatin1String(c.caminho);
        // The send gets an answer that cannot be split into fields, so the operation has to
        // consult to learn what became of the document. Both canned replies are set per case
        // because each kind of document has its own path.
        manager.responde(base + QStringLiteral("/envia"), {QStringLiteral("EspdManNFeException sem lote")});
        manager.responde(base + QStringLiteral("/consulta"), {consulta});
        conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'D' WHERE id_cupom = 6001"));
        fita.clearLines();
        // False although the coupon ends in "G": the send itself failed and the denial was found
        // only by the consult. A denial read from the send's own reply returns true.
        EXPECT_FALSE(pdv.EnviarNFCe(6001, &fita, normal(), c.tipo));
        EXPECT_TX(situacao(6001), QStringLiteral("G"));
        QStringList vermelhas;
        for (const auto& l : fita.lines())
            if (l.color == ResultColor::Red)
                vermelhas << l.text.trimmed();
        EXPECT_TRUE(vermelhas.contains(QLatin1String(c.erro))) << vermelhas.join(u'\n').toStdString();
    }
}

// The NF-e's PDF goes to the printer with no window; the preview only downloads and opens it.
TEST_F(PontoDeVenda, ImpressaoDaNFeOcultaEPreviaSemImprimir)
{
    QStringList abertos;
    pdv.abrirArquivo = [&](const QString& a) {
        abertos << a;
        return true;
    };
    const QString k = chave(6003);
    // The manager answers a print request with the address of the PDF and not with its bytes, so
    // the operation must download it before it can print.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/imprime"), {manager.base() + QStringLiteral("/ManagerAPIWeb/pdf/") + k + QStringLiteral(".pdf")});
    pdv.ImprimirNFe_NFCeManagerEdoc({}, k, TTipoEnvioNFCe::TeNFE, QStringLiteral("I"));
    ASSERT_TX(impressos.size(), 1);
    EXPECT_TRUE(impressos.first().endsWith(k + QStringLiteral(".pdf")));
    // The file must still exist after the call returns, since a printer or viewer may read it
    // later.
    EXPECT_TRUE(QFile::exists(impressos.first()));
    EXPECT_TRUE(abertos.isEmpty());

    pdv.PreviewNFCe(k, &fita);
    // Still the one print from before: the preview added none.
    EXPECT_TX(impressos.size(), 1);
    ASSERT_TX(abertos.size(), 1);
    EXPECT_TRUE(abertos.first().endsWith(k + QStringLiteral(".pdf")));

    // Asked for on its own, a refused print is an error to the caller. As the last step of a send
    // it is only reported on the tape, since the authorisation already stands.
    pdv.imprimirArquivo = [](const QString&) { return false; };
    EXPECT_THROW(pdv.ImprimirNFe_NFCeManagerEdoc({}, k, TTipoEnvioNFCe::TeNFE, QStringLiteral("I")), platform::db::Error);
}

TEST_F(PontoDeVenda, ChaveEmContingenciaOfflineEnviadaNoModoNormalIgnoraOModo)
{
    QString k = chave(6001);
    // Position 35 of the 44-digit access key (index 34) is the emission type. Setting it to 9
    // makes the key say offline contingency while the send below runs in normal mode.
    k[34] = u'9';
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET chave_acesso = :1 WHERE id_cupom = 6001"), {k});
    EXPECT_TRUE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    // The extra line after SALVAR asks the manager to accept a key whose emission type differs
    // from its current mode.
    EXPECT_TRUE(manager.lotes().last().contains(QStringLiteral("SALVAR\r\nignorarmodo=true")));
}

TEST_F(PontoDeVenda, EntradaRecusadaNaoPostaNada)
{
    TFormaEmissao semMotivo;
    semMotivo.codigo = 9;
    semMotivo.descricao = QStringLiteral("OFFLINE");
    // The two refusals come from different checks: first the missing reason, on a coupon that
    // could be sent, then the situation of 6003, with a valid form. Both answer false and warn
    // through aviso, not erro.
    EXPECT_FALSE(pdv.EnviarNFCe(6001, &fita, semMotivo, TTipoEnvioNFCe::teNFCE));
    EXPECT_TX(avisos.value(0), QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
    EXPECT_FALSE(pdv.EnviarNFCe(6003, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(avisos.value(1).startsWith(QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!")));
    EXPECT_TRUE(temLinha(QStringLiteral("Somente é permitido enviar NFCe em Digitação"), ResultColor::Red));
    EXPECT_TRUE(manager.lotes().isEmpty());
}

TEST_F(PontoDeVenda, RespostaIlegivelDeixaOCupomComoEstava)
{
    // Text without fields, an exception reported by the manager, and an empty reply. None of them
    // says anything about the document, so none may move the coupon.
    const QStringList respostas[] = {{QStringLiteral("resposta sem delimitador")},
                                     {QStringLiteral("EXCEPTION|EspdManNFCeStandByException|Manager em stand-by")},
                                     {QString()}};
    for (const QStringList& r : respostas) {
        SCOPED_TRACE(r.value(0).toStdString());
        fita.clearLines();
        // The consult is the call that gets the unreadable reply. The loop can send the same
        // coupon three times because each failure must leave it in "D".
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/consulta"), r);
        EXPECT_FALSE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE));
        EXPECT_TX(situacao(6001), QStringLiteral("D"));
        bool vermelha = false;
        for (const auto& l : fita.lines())
            vermelha = vermelha || (l.color == ResultColor::Red && l.bold);
        EXPECT_TRUE(vermelha);
    }
    // The second reply was a stand-by exception; its flag must not be left raised for the
    // operations that follow.
    EXPECT_TRUE(pdv.exceptionStandBy == false);
}

TEST_F(PontoDeVenda, FalhaNaImpressaoDepoisDaAutorizacaoNaoEhFalhaDoEnvio)
{
    // The printer refuses: the send stands and the coupon's PDF is offered (opened, or its
    // place named when it cannot be opened either).
    for (const bool abre : {true, false}) {
        SCOPED_TRACE(abre);
        // A different coupon per case, as the first one ends authorised and could not be sent
        // again.
        const int id = abre ? 6001 : 6002;
        QStringList abertos;
        pdv.imprimirArquivo = [](const QString&) { return false; };
        pdv.abrirArquivo = [&](const QString& a) { abertos << a; return abre; };
        // The send answers true even though the print failed. If it answered false, the caller
        // could try to send again a coupon that is already authorised.
        EXPECT_TRUE(pdv.EnviarNFCe(id, &fita, normal(), TTipoEnvioNFCe::teNFCE));
        EXPECT_TX(situacao(id), QStringLiteral("A"));
        EXPECT_TRUE(temLinha(QStringLiteral("Autorizado o uso da NFCe"), ResultColor::Green));
        EXPECT_TRUE(temLinha(QStringLiteral("Falha na impressão da NFCe"), ResultColor::Red));
        // Opening is tried once in both cases. Its answer decides only the wording of the last
        // line: the PDF was opened, or here is its path.
        ASSERT_TX(abertos.size(), 1);
        EXPECT_TRUE(abertos.first().endsWith(chave(id) + QStringLiteral(".pdf"))) << abertos.first().toStdString();
        EXPECT_TRUE(QFile::exists(abertos.first()));
        EXPECT_TRUE(temLinha((abre ? QStringLiteral("O PDF da NFCe foi aberto para impressão: ") : QStringLiteral("O PDF da NFCe está em: "))
                                 + abertos.first(),
                             ResultColor::Red));
    }
}

TEST_F(PontoDeVenda, PdfSomenteDoServidorConfiguradoEQueSejaPdf)
{
    const QString k = chave(6003);
    // The address comes from a reply, so its host is compared with the configured manager; one on
    // another host ends in an error and nothing is printed.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/imprime"), {QStringLiteral("http://10.255.255.1:9/malicioso.pdf")});
    EXPECT_THROW(pdv.ImprimirNFe_NFCeManagerEdoc({}, k, TTipoEnvioNFCe::teNFCE, QStringLiteral("R")), platform::db::Error);
    // Here the host is right but the content is a status page. The download is checked to be a PDF
    // before it reaches the printer.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/imprime"), {manager.base() + QStringLiteral("/ManagerAPIWeb/nfce/status")});
    EXPECT_THROW(pdv.ImprimirNFe_NFCeManagerEdoc({}, k, TTipoEnvioNFCe::teNFCE, QStringLiteral("R")), platform::db::Error);
    EXPECT_TRUE(impressos.isEmpty());
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/imprime"), QStringList{});
    pdv.ImprimirNFe_NFCeManagerEdoc({}, k, TTipoEnvioNFCe::teNFCE, QStringLiteral("R"));
    ASSERT_TX(impressos.size(), 1);
    EXPECT_TRUE(impressos.first().endsWith(k + QStringLiteral(".pdf")));
}

// ---- resend, resolve, cancel

TEST_F(PontoDeVenda, ReenvioDeChaveDesconhecidaVoltaADigitacaoEEnvia)
{
    // The coupon is marked as sent although the manager has not received it, as after a failure
    // between the two steps. The resend consults, finds no such key, puts the coupon back in
    // typing and sends it, which makes one lot in total.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'P' WHERE id_cupom = 6001"));
    EXPECT_TRUE(pdv.ReenviarNFCe(6001, &fita, normal(), QStringLiteral("KORVA"), TTipoEnvioNFCe::teNFCE, 0));
    EXPECT_TX(situacao(6001), QStringLiteral("A"));
    EXPECT_TX(manager.lotes().size(), 1);
}

TEST_F(PontoDeVenda, ResolveQueFalhaConsultaAntesDeDescartar)
{
    // Received by the manager, then the resolve fails: the coupon keeps what the manager knows.
    manager.vereditos(chave(6001), {{QStringLiteral("RECEBIDA"), QStringLiteral("103"), QStringLiteral("Lote em processamento")}});
    pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE);
    ASSERT_TX(situacao(6001), QStringLiteral("P"));
    // A timeout at the resolve does not tell whether the document exists. The operation consults,
    // finds the manager still holding it as received, and so keeps "P" and discards nothing.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/resolve"), {QStringLiteral("EXCEPTION|EspdManNFCeTimeoutException|SEFAZ não respondeu")});
    pdv.ResolverNFCe(6001, chave(6001), &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_TX(situacao(6001), QStringLiteral("P"));
    EXPECT_TRUE(manager.descartadas().isEmpty());
    // A manager that no longer holds the key: back to typing, nothing discarded.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/resolve"),
                     {QStringLiteral("EXCEPTION|EspdManNFCeHandleNotFoundException|Documento não encontrado")});
    pdv.ResolverNFCe(6001, chave(6001), &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_TX(situacao(6001), QStringLiteral("D"));
    EXPECT_TRUE(manager.descartadas().isEmpty());
}

TEST_F(PontoDeVenda, CancelamentoComCaixaAbertoEDepoisDoFechamento)
{
    ASSERT_TRUE(pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE));
    // Closed register first: refused, still authorised.
    conn().execute(QStringLiteral("INSERT INTO korva_pdv.fechamento (id_fechamento, sequencial_pdv, data_fechamento) VALUES (1, 1, SYSDATE)"));
    // The refusal is both said and thrown: erro gets the message for the user and AbortoSilencioso
    // stops the caller. The stored situation must not have changed by then.
    EXPECT_THROW(pdv.CancelarNFCe(6001, chave(6001), QStringLiteral("Cliente desistiu da compra"), &fita, QStringLiteral("KORVA"),
                                  TTipoEnvioNFCe::teNFCE),
                 edoc::AbortoSilencioso);
    EXPECT_TX(erros.value(0), QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."));
    EXPECT_TX(situacao(6001), QStringLiteral("A"));
    // Removing the closing opens the register again, so the same call can now go through.
    conn().execute(QStringLiteral("DELETE FROM korva_pdv.fechamento"));
    fita.clearLines();
    pdv.CancelarNFCe(6001, chave(6001), QStringLiteral("Cliente desistiu da compra"), &fita, QStringLiteral("KORVA"), TTipoEnvioNFCe::teNFCE);
    EXPECT_TRUE(temLinha(QStringLiteral("Evento Registrado e Vinculado a NFCe!"), ResultColor::Green));
    EXPECT_TX(situacao(6001), QStringLiteral("C"));
    EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT cancelamento_protocolo FROM korva_pdv.cupom WHERE id_cupom = 6001")).isNull());
    // A coupon not authorised: the warning, nothing posted.
    pdv.CancelarNFCe(6002, chave(6002), QStringLiteral("Cliente desistiu da compra"), &fita, QStringLiteral("KORVA"), TTipoEnvioNFCe::teNFCE);
    EXPECT_TRUE(avisos.value(0).startsWith(QStringLiteral("Atenção! Somente é permitido cancelar")));
}

// ---- set-up, connection, void, modes, log

TEST_F(PontoDeVenda, ConfiguracaoDeEmpresaSemParametrosRecusaELimpa)
{
    // SetUp has configured company 1, so an empty address after the next line is the effect of the
    // failed set-up.
    ASSERT_FALSE(pdv.ServerURL().isEmpty());
    // Company 2 has no parameters. The failure must also drop the previous configuration, or later
    // operations would run with company 1's address and login.
    EXPECT_THROW(pdv.setarParametrosEDocNFCe(2, TTipoConexao::tcDBE, 0, TOrigemEnvio_Log::oePDV), platform::db::Error);
    EXPECT_TRUE(pdv.ServerURL().isEmpty());
    EXPECT_THROW(pdv.ConsultarNFCe(6003, chave(6003), &fita, TTipoEnvioNFCe::teNFCE), platform::db::Error);
    // A blank password is a missing one.
    qputenv("KORVA_EDOC_SENHA", "   ");
    // Caught by hand instead of with EXPECT_THROW because the message matters too; ADD_FAILURE is
    // reached only if nothing was thrown.
    try {
        pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 0, TOrigemEnvio_Log::oePDV);
        ADD_FAILURE();
    } catch (const platform::db::Error& e) {
        EXPECT_TX(e.message(), QStringLiteral("Atenção! Senha não configurada!"));
    }
}

TEST_F(PontoDeVenda, SemConexaoDoPontoDeVendaFalhaClaramente)
{
    pdv.conexaoPDV = QStringLiteral("PDV_INEXISTENTE");
    try {
        // A missing connection is thrown and not answered with false: with no database there is no
        // coupon whose situation or log could record the failure.
        pdv.EnviarNFCe(6001, &fita, normal(), TTipoEnvioNFCe::teNFCE);
        ADD_FAILURE();
    } catch (const platform::db::Error& e) {
        EXPECT_TX(e.message(), QStringLiteral("A conexão do ponto de venda não foi informada."));
    }
}

TEST_F(PontoDeVenda, InutilizacaoAprovadaVoltaComoResultado)
{
    // The void of numbers 150 to 152 is approved, and the approval code comes back in the result
    // for the caller to read. A refusal by the tax office is thrown, as the second call shows.
    const TRetornoManager r = pdv.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("152"),
                                                 QStringLiteral("Numeração pulada por falha"), true, TTipoEnvioNFCe::teNFCE);
    EXPECT_TX(r.codigoRetorno, QStringLiteral("102"));
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/inutiliza"), {QStringLiteral("0|241|Rejeição: Um número da faixa já foi utilizado")});
    EXPECT_THROW(pdv.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("152"), QStringLiteral("Numeração pulada"), true,
                                    TTipoEnvioNFCe::teNFCE),
                 platform::db::Error);
}

TEST_F(PontoDeVenda, TrocaDeModoLeAResposta)
{
    pdv.SetarModoManagerNFCe(QStringLiteral("9"));
    // The system's mode 9 reaches the manager as 10. The two number their modes differently, so a
    // code must be translated before it is posted.
    EXPECT_TX(manager.modo, QStringLiteral("10"));
    EXPECT_TRUE(erros.isEmpty());
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/modo"), {QStringLiteral("EXCEPTION|EspdManModoException|Modo inválido")});
    // The reply is an exception inside a normal answer, so the text has to be read before success
    // is announced: no information message, one error.
    pdv.AlterarModoNFeParametros(QStringLiteral("EPEC"));
    EXPECT_TRUE(informacoes.isEmpty());
    EXPECT_TRUE(erros.value(0).startsWith(QStringLiteral("Problemas ao alterar Modo!\r")));
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfce/modo"), {QStringLiteral("EXCEPTION|EspdManModoException|Modo inválido")});
    pdv.SetarModoManagerNFCe(QStringLiteral("5"));
    // Two errors by now, one for each kind of document whose change was refused.
    EXPECT_TX(erros.size(), 2);
    const TStatusNFCe s = pdv.ConsultarStatusNFCe(&fita);
    EXPECT_TX(s.Ambiente, QStringLiteral("Homologação"));
    EXPECT_TX(s.SitSefaz, QStringLiteral("Serviço em Operação"));
    // The same EPEC is mode 4 in the NF-e's status and -1, no known mode, in the NFC-e's. The two
    // parsers are not interchangeable.
    EXPECT_TX(edoc::OperacoesPDV::ValidarStatusNFeParametros(QStringLiteral("AMBIENTE=P;MODOATUAL=EPEC;SCAN=")).Modo, 4);
    EXPECT_TX(edoc::OperacoesPDV::ValidarStatusNFCe(QStringLiteral("AMBIENTE=P;MODOATUAL=EPEC;NORMAL=")).Modo, -1);
}

TEST_F(PontoDeVenda, LogDoTipoDeEmissaoTiraChavesDaSequencia)
{
    // A third active point of sale of the same company, so that a change made at one of them has
    // others to be logged for.
    conn().execute(QStringLiteral("INSERT INTO korva_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao) VALUES (3, 1, 1, 'ONLINE')"));
    pdv.AtualizarTipoEmissaoPDVs(QStringLiteral("9"), TTipoConexao::tcDBE, 1, QStringLiteral("Queda de energia"), QDateTime());
    pdv.InserirLogTipoEmissao(3, 9, 1, 1, QStringLiteral("Queda de energia"), QStringLiteral("KORVA"), QStringLiteral("OFFLINE"),
                              TTipoConexao::tcDBE);
    pdv.InserirLogTipoEmissao(3, 1, 1, 1, QStringLiteral("Energia restabelecida"), QStringLiteral("KORVA"), QString(), TTipoConexao::tcDBE);
    // Counts distinct ids, so two rows given the same key would bring the number below six. Keys
    // must come from the sequence even when one call writes rows for several points of sale.
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT COUNT(DISTINCT id_pdv_log_tipo_emissao) FROM korva_pdv.pdv_log_tipo_emissao")).toInt(), 6);
    // The row of point of sale 1 says that number 3 made the change, which keeps the origin
    // visible in the log of a register that did not ask for it.
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT motivo FROM korva_pdv.pdv_log_tipo_emissao WHERE sequencial_pdv = 1 AND tipo_emissao = 9")).toString(),
              QStringLiteral("Tipo Emissão Alterado pelo PDV:  3 Motivo: Queda de energia"));
}

TEST_F(PontoDeVenda, LogSemFitaGuardaSoALinhaDeEnvio)
{
    // With no tape there is no text to copy, so the message itself goes to the coupon's sending
    // log.
    pdv.RegistrarLogNFCe(QStringLiteral("Enviado pela tarefa"), nullptr, 6002);
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT log_operacao_envio FROM korva_pdv.cupom WHERE id_cupom = 6002")).toString(),
              QStringLiteral("Enviado pela tarefa"));
    // With the manager window as origin the line goes to the tape alone and the coupon's sale log
    // stays NULL, unlike a send from the point of sale, which stores its tape.
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oeGerenciadoreDOC);
    pdv.RegistrarLogNFCe(QStringLiteral("Só na fita"), &fita, 6002);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT log_operacao_venda FROM korva_pdv.cupom WHERE id_cupom = 6002")).isNull());
    EXPECT_TX(fita.lines().back().text, QStringLiteral("   Só na fita"));
}

// ---- CF-e SAT

TEST_F(PontoDeVenda, SatEnviaConsultaEImprime)
{
    // Configures again for point of sale 2, the one whose row holds the SAT's port.
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 2, TOrigemEnvio_Log::oePDV);
    TRetornoManager r;
    // The outcome comes back in r, including the access key that the cancellations below need.
    pdv.EnviarCFeSAT(&fita, normal(), r, TTipoEnvioNFCe::TeCFE, 6004);
    EXPECT_TX(r.situacao, QStringLiteral("A"));
    EXPECT_TRUE(temLinha(QStringLiteral("Autorizado o uso da CFe"), ResultColor::Green));
    EXPECT_TX(situacao(6004), QStringLiteral("A"));
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT TO_CHAR(data_autorizacao, 'DD/MM/YYYY') FROM korva_pdv.cupom WHERE id_cupom = 6004")).toString(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_TX(sat.textosSat().size(), 1);
    const QStringList l = sat.textosSat().first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The coupon's id travels as the integration id on the second line; the later SAT requests
    // find the document by it.
    EXPECT_TX(l.value(1), QStringLiteral("IdIntegracao=6004"));
    EXPECT_TRUE(l.contains(QStringLiteral("Impressora=CAIXA02")));
    EXPECT_TRUE(l.contains(QStringLiteral("CNPJ_B11=22222222222222")) || l.contains(QStringLiteral("CNPJ_B11=22222222222222"), Qt::CaseInsensitive));
    ASSERT_TX(sat.impressoes().size(), 1);
    EXPECT_TRUE(sat.impressoes().first().contains(QStringLiteral("Impressora=CAIXA02")));
    // Cancelled by the SAT: 07000; refused: 07001 leaves it authorised.
    sat.satStatusCancelamento = QStringLiteral("07001");
    pdv.CancelarCFe(r.chaveAcesso, QStringLiteral("Cliente desistiu"), TTipoEnvioNFCe::TeCFE, QStringLiteral("KORVA"), &fita, 6004);
    EXPECT_TRUE(temLinha(QStringLiteral("Problema ao Cancelar CFe pelo SAT."), ResultColor::Red));
    EXPECT_TRUE(temLinha(QStringLiteral("07001: Erro ao cancelar o cupom"), ResultColor::Red));
    EXPECT_TX(situacao(6004), QStringLiteral("A"));
    sat.satStatusCancelamento = QStringLiteral("07000");
    pdv.CancelarCFe(r.chaveAcesso, QStringLiteral("Cliente desistiu"), TTipoEnvioNFCe::TeCFE, QStringLiteral("KORVA"), &fita, 6004);
    EXPECT_TRUE(temLinha(QStringLiteral("Evento Registrado e Vinculado a CFe!"), ResultColor::Green));
    EXPECT_TX(situacao(6004), QStringLiteral("C"));
}

TEST_F(PontoDeVenda, SatTx2CsosnDeTresDigitosEAcentos)
{
    // A three-digit code is a CSOSN and is written in CSOSN_N10; the two-digit CST field must then
    // be left out, as the two exclude each other.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_item SET icms_cst = '102' WHERE id_cupom = 6004"));
    // A line break inside a description would cut the TX2 line in two, as the format has one field
    // per line. Accents are folded to plain letters, but the Ñ stays: "AÇÚCAR MASCAVO", break,
    // "ORGÂNICO Ñ" becomes "ACUCAR MASCAVO ORGANICO Ñ".
    conn().execute(QStringLiteral("UPDATE korva_pdv.produto SET descricao = 'AÇÚCAR MASCAVO ' || CHR(10) || 'ORGÂNICO Ñ' WHERE id_produto = 2"));
    TSAT s(TTipoConexao::tcDBE, 6004);
    TNFCe cfe;
    cfe.id_NFCe = 6004;
    // The printer name is passed but the first argument is false, and no Impressora line may
    // appear. The send checked in SatEnviaConsultaEImprime does write it.
    s.GerarTX2Sat(false, cfe, QStringLiteral("L"), QStringLiteral("CAIXA02"), nullptr);
    const QStringList& l = cfe.NFCe;
    EXPECT_TRUE(l.contains(QStringLiteral("CSOSN_N10=102")));
    EXPECT_TX(valor(l, QStringLiteral("CST_N07")), QStringLiteral("<ausente>"));
    EXPECT_TRUE(l.contains(QStringLiteral("XPROD_I04=ACUCAR MASCAVO ORGANICO Ñ")));
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("Impressora=")));
    EXPECT_TX(conta(l, QStringLiteral("#FIM")), 0);
    EXPECT_TX(l.last(), QStringLiteral("SALVAR"));
}

// The consumer's document and address in the CF-e header: eleven zeros is no consumer (an
// empty CNPJ line, no CPF, no address); a CPF goes as CPF, fourteen characters as CNPJ; a
// consumer abroad or without document gets the empty CNPJ line only, with the address.
TEST_F(PontoDeVenda, SatCabecalhoPeloDocumentoDoConsumidor)
{
    // A city in state EX marks the consumer as being abroad; the postal code below links the
    // client to it.
    conn().execute(QStringLiteral("INSERT INTO korva_pdv.cidade (codigo_ibge, nome, uf) VALUES (9999999, 'ASSUNCION', 'EX')"));
    conn().execute(QStringLiteral("INSERT INTO korva_pdv.cep (cep, codigo_ibge) VALUES ('99999-999', 9999999)"));
    struct Caso {
        const char* cpf;   // nullptr: none
        const char* cep;
        const char* cnpj;
        const char* cpfLinha;   // "<ausente>": no line
        bool endereco;
    };
    const Caso casos[] = {
        {"00000000000", "79010-100", "", "<ausente>", false},
        {"52998224725", "79010-100", "", "52998224725", true},
        {"12345678000195", "79010-100", "12345678000195", "<ausente>", true},
        {"52998224725", "99999-999", "", "<ausente>", true},
        {nullptr, "79010-100", "", "<ausente>", true},
    };
    for (const Caso& c : casos) {
        // A std::string must not be built from a null pointer, hence the replacement for the case
        // without a document.
        SCOPED_TRACE(std::string(c.cpf ? c.cpf : "null") + " " + c.cep);
        conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET cpf = :1, id_cliente = 1 WHERE id_cupom = 6004"),
                       {c.cpf ? QVariant(QString::fromLatin1(c.cpf)) : QVariant()});
        conn().execute(QStringLiteral("UPDATE korva_pdv.cliente SET cep = :1 WHERE id_cliente = 1"), {QString::fromLatin1(c.cep)});
        // Built after the updates and anew for each case, because the constructor already reads
        // and checks the consumer's data.
        TSAT s(TTipoConexao::tcDBE, 6004);
        TNFCe cfe;
        cfe.id_NFCe = 6004;
        s.GerarTX2Sat(false, cfe, QStringLiteral("L"), QString(), nullptr);
        const QStringList& l = cfe.NFCe;
        // An empty string here means that the line is present with no value; a missing line would
        // read "<ausente>" and fail. This CNPJ line is expected in all five cases.
        EXPECT_TX(valor(l, QStringLiteral("CNPJ_E02")), QString::fromLatin1(c.cnpj));
        EXPECT_TX(valor(l, QStringLiteral("CPF_E03")), QString::fromLatin1(c.cpfLinha));
        // The address lines go together: each once when the consumer has an address to show, none
        // for the eleven zeros.
        for (const char* campo : {"XLGR_G02", "NRO_G03", "XBAIRRO_G05", "XMUN_G06", "UF_G07"})
            EXPECT_TX(conta(l, QString::fromLatin1(campo) + u'='), c.endereco ? 1 : 0) << campo;
        // The test environment's fixed values, whatever the company's data.
        EXPECT_TX(valor(l, QStringLiteral("CNPJ_B11")), QStringLiteral("22222222222222"));
        EXPECT_TX(valor(l, QStringLiteral("CNPJ_C02")), QStringLiteral("11111111111111"));
        EXPECT_TX(valor(l, QStringLiteral("IE_C12")), QStringLiteral("111111111111"));
        EXPECT_TX(conta(l, QStringLiteral("XCPL_G04")), 0);
    }
}

// A cash payment carries the change; an item without discount or addition has neither line,
// and the empty ISSQN and EAN columns write nothing.
TEST_F(PontoDeVenda, SatPagamentoEmDinheiroComTrocoEItemSemDesconto)
{
    // The coupon's payment becomes cash, the form for which the change counts.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_recebimento SET id_forma_pagamento = 1 WHERE id_cupom_recebimento = 6105"));
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET valor_troco = 5.10 WHERE id_cupom = 6004"));
    TSAT s(TTipoConexao::tcDBE, 6004);
    TNFCe cfe;
    cfe.id_NFCe = 6004;
    s.GerarTX2Sat(false, cfe, QStringLiteral("L"), QString(), nullptr);
    const QStringList& l = cfe.NFCe;
    EXPECT_TX(valor(l, QStringLiteral("CMP_WA03")), QStringLiteral("01"));
    // The 60.00 includes the 5.10 of change, which leaves 54.90 for the sale.
    EXPECT_TX(valor(l, QStringLiteral("VMP_WA04")), QStringLiteral("60.00"));
    // No line at all is expected for these fields, not a line with zero or with nothing after the
    // '='.
    for (const char* campo : {"VDESC_I12", "VOUTRO_I13", "CEAN_I03", "VDEDUCISSQN_U02", "VALIQ_U04", "CMUNFG_U06", "CADMC_WA05"})
        EXPECT_TX(conta(l, QString::fromLatin1(campo) + u'='), 0) << campo;
}

// The consult's authorisation date and time become the coupon's authorisation, the time
// written with or without colons; a consult that reads the same situation again leaves the
// stored date alone.
TEST_F(PontoDeVenda, SatAutorizacaoComDataEHoraDaConsulta)
{
    struct Caso {
        const char* hora;
        const char* gravada;
    };
    const Caso casos[] = {{"08:10:07", "05/03/2024 08:10:07"}, {"081007", "05/03/2024 08:10:07"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.hora);
        // The date is cleared and the situation set back for each way of writing the time, so the
        // first consult of each case has an authorisation to store.
        conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'P', data_autorizacao = NULL WHERE id_cupom = 6004"));
        TSAT s(TTipoConexao::tcDBE, 6004);
        // The second date comes from a consult that finds the coupon already authorised. Both
        // rounds expect 05/03/2024, so a date of 09/04/2024 in the row would mean it was
        // overwritten.
        for (const char* data : {"2024-03-05", "2024-04-09"}) {
            // The reply's fifth field is the date and the sixth the time. Both are put in by one
            // arg call, so text of the first cannot be taken for a place of the second.
            sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"),
                         {QStringLiteral("3526|1|06000|x|%1|%2|1234|||Autorizado|").arg(QLatin1String(data), QLatin1String(c.hora))});
            EXPECT_TX(s.ConsultarCFeSAT().situacao, QStringLiteral("A"));
            EXPECT_TX(conn().scalar(QStringLiteral("SELECT TO_CHAR(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS') FROM korva_pdv.cupom"
                                                   " WHERE id_cupom = 6004")).toString(),
                      QString::fromLatin1(c.gravada));
        }
    }
}

TEST_F(PontoDeVenda, SatRespostas)
{
    TSAT s(TTipoConexao::tcDBE, 6004);
    // Consult dates, with and without hyphens.
    const QString semHifen = QStringLiteral("3526|1|06000|x|20240305|08:10:00|1234|||Autorizado|");
    // Both spellings of the date must read as 05/03/2024; the seventh field becomes the coupon's
    // number.
    for (const QString& r : {QStringLiteral("3526|1|06000|x|2024-03-05|08:10:00|1234|||Autorizado|"), semHifen}) {
        sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), {r});
        const TRetornoManager c = s.ConsultarCFeSAT();
        EXPECT_TX(s.dataEmissao(), QStringLiteral("05/03/2024"));
        EXPECT_TX(c.situacao, QStringLiteral("A"));
        EXPECT_TX(s.numeroCupom(), QStringLiteral("1234"));
    }
    // Missing delimiter, not found, empty.
    sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), {QStringLiteral("3526;1;06000")});
    EXPECT_THROW(s.ConsultarCFeSAT(), platform::db::Error);
    sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), {QStringLiteral("NENHUM REGISTRO FOI ENCONTRADO")});
    // Not found has a type of its own, so a resend can tell a coupon the SAT does not know, which
    // may be sent again, from a consult that failed.
    EXPECT_THROW(s.ConsultarCFeSAT(), TRegistroNaoEncontrado);
    sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), {QString()});
    try {
        s.ConsultarCFeSAT();
        ADD_FAILURE();
    } catch (const platform::db::Error& e) {
        EXPECT_TX(e.message(), QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    }
    // A send without the delimiter: the send's message, the coupon not authorised.
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 2, TOrigemEnvio_Log::oePDV);
    sat.responde(QStringLiteral("/ManagerAPIWeb/nfce/envia"), {QStringLiteral("sem delimitador")});
    TRetornoManager r;
    // The send does not throw on an unreadable reply. The caller gets the message in r and on the
    // tape, and the coupon stays in typing.
    pdv.EnviarCFeSAT(&fita, normal(), r, TTipoEnvioNFCe::TeCFE, 6004);
    EXPECT_TRUE(r.descricaoRetorno.startsWith(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT.")));
    EXPECT_TRUE(temLinha(QStringLiteral("O Delimitador de arquivo"), ResultColor::Red));
    EXPECT_TX(situacao(6004), QStringLiteral("D"));
}

TEST_F(PontoDeVenda, SatReenvioDeCupomDesconhecidoEnviaDeNovo)
{
    pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 2, TOrigemEnvio_Log::oePDV);
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET situacao = 'P' WHERE id_cupom = 6004"));
    // The SAT has no record of this coupon although it is marked as sent; the resend takes the
    // not-found answer as leave to send, and exactly one text arrives.
    EXPECT_TRUE(pdv.ReenviarCFe(&fita, normal(), TTipoEnvioNFCe::TeCFE, QStringLiteral("KORVA"), 6004));
    EXPECT_TX(sat.textosSat().size(), 1);
    EXPECT_TX(situacao(6004), QStringLiteral("A"));
}

TEST_F(PontoDeVenda, DoisSatVivosCadaUmComOQueUsa)
{
    // Two objects for the same coupon at once, with the first destroyed while the second is in
    // use. Each must own its queries and connections; anything shared would go away with the
    // first.
    auto a = std::make_unique<TSAT>(TTipoConexao::tcDBE, 6004);
    auto b = std::make_unique<TSAT>(TTipoConexao::tcDBE, 6004);
    a.reset();
    // The second still works after the first is gone.
    EXPECT_THROW(b->ConsultarCFeSAT(), TRegistroNaoEncontrado);
    TNFCe cfe;
    cfe.id_NFCe = 6004;
    b->GerarTX2Sat(false, cfe, QString(), QString(), nullptr);
    EXPECT_TX(cfe.NFCe.value(1), QStringLiteral("IdIntegracao=6004"));
}

TEST_F(PontoDeVenda, SatSemConfiguracaoNaoEnvia)
{
    struct Caso {
        // The statement that spoils one setting, the one that puts it back, and the message
        // expected in between. Without the repair the next case could stop at the earlier fault.
        const char *estraga, *conserta, *mensagem;
    };
    const Caso casos[] = {
        {"UPDATE korva_pdv.pdv SET sat_ip = NULL WHERE sequencial_pdv = 2", "UPDATE korva_pdv.pdv SET sat_ip = '127.0.0.1' WHERE sequencial_pdv = 2",
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"UPDATE korva_pdv.parametros SET sat_delimitador = NULL", "UPDATE korva_pdv.parametros SET sat_delimitador = '|'",
         "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na korva_pdv.parametros campo sat_delimitador."},
        {"UPDATE korva_pdv.cliente SET bairro = NULL WHERE id_cliente = 1", "UPDATE korva_pdv.cliente SET bairro = 'CENTRO' WHERE id_cliente = 1",
         "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
    };
    for (const Caso& c : casos) {
        conn().execute(QString::fromUtf8(c.estraga));
        try {
            // The constructor itself makes the checks, so an object that exists has its settings
            // complete and no request needs to verify them again.
            TSAT s(TTipoConexao::tcDBE, 6004);
            ADD_FAILURE() << c.mensagem;
        } catch (const platform::db::Error& e) {
            EXPECT_TX(e.message(), QString::fromUtf8(c.mensagem));
        }
        conn().execute(QString::fromUtf8(c.conserta));
    }
    // The consumer of eleven zeros is not checked for an address.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET cpf = '00000000000', id_cliente = 2 WHERE id_cupom = 6004"));
    EXPECT_NO_THROW(TSAT(TTipoConexao::tcDBE, 6004));
    // Neither the refused nor the accepted constructions may contact the SAT; the checks use the
    // database alone.
    EXPECT_TRUE(sat.requisicoes().isEmpty());
}

// ---- the point-of-sale stand-in (korva-host --cupom)

TEST_F(PontoDeVenda, JanelaDoCupomEnviaERecusaCancelarDepoisDoFechamento)
{
    TF_CupomPDV janela(6001);
    // The window has operations of its own, apart from the fixture's pdv, so the callbacks set in
    // SetUp do not reach it. Its printer and folder must be replaced before a button is run.
    janela.operacoes().imprimirArquivo = [](const QString&) { return true; };
    janela.operacoes().pastaTemporaria = pasta.path();
    auto* tape = janela.findChild<FitaCupom*>(QStringLiteral("mmFita"));
    ASSERT_NE(tape, nullptr);
    janela.executa(QStringLiteral("btnEnviarNFCe"));
    EXPECT_TX(situacao(6001), QStringLiteral("A"));
    bool autorizado = false;
    for (const auto& l : tape->lines())
        autorizado = autorizado || (l.text.contains(QStringLiteral("Autorizado o uso da NFCe")) && l.color == ResultColor::Green);
    EXPECT_TRUE(autorizado);
    EXPECT_TRUE(tape->lines().back().text.contains(chave(6001)));
    // The register closed after the sale: the cancellation is refused, the coupon authorised.
    janela.operacoes().erro = [this](const QString& t) { erros << t; };
    janela.executa(QStringLiteral("btnFecharcaixa"));
    // Called on the window's operations and not through its button, so that the exception reaches
    // the test.
    EXPECT_THROW(janela.operacoes().CancelarNFCe(6001, chave(6001), QStringLiteral("Cliente desistiu da compra"), tape,
                                                 QStringLiteral("KORVA"), TTipoEnvioNFCe::teNFCE),
                 edoc::AbortoSilencioso);
    EXPECT_TX(erros.value(0), QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."));
    EXPECT_TX(situacao(6001), QStringLiteral("A"));
}

// The window's buttons cancel what they sent: the reason typed, the user who cancelled and
// the cancellation written on the coupon (NFC-e through the manager, CF-e through the SAT).
TEST_F(PontoDeVenda, JanelaDoCupomCancelaPeloBotaoNFCeECFe)
{
    struct Caso {
        qint64 cupom;
        const char* enviar;
        const char* cancelar;
        const char* registrado;
    };
    const Caso casos[] = {
        {6001, "btnEnviarNFCe", "btnCancelar", "Evento Registrado e Vinculado a NFCe!"},
        {6004, "btnEnviarCFe", "btnCancelarCFe", "Evento Registrado e Vinculado a CFe!"},
    };
    sat.satStatusCancelamento = QStringLiteral("07000");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cupom);
        TF_CupomPDV janela(double(c.cupom));
        janela.operacoes().imprimirArquivo = [](const QString&) { return true; };
        janela.operacoes().pastaTemporaria = pasta.path();
        janela.operacoes().erro = [this](const QString& t) { erros << t; };
        auto* tape = janela.findChild<FitaCupom*>(QStringLiteral("mmFita"));
        ASSERT_NE(tape, nullptr);
        janela.executa(QString::fromUtf8(c.enviar));
        ASSERT_TX(situacao(c.cupom), QStringLiteral("A"));
        // The answer has to be waiting before the button runs, because the input dialog opens
        // inside executa, which does not return until it is closed.
        korva::test::ui::dialogs().expect(platform::ui::DialogKind::Input).answerText(QStringLiteral("Cliente desistiu da compra no caixa"));
        janela.executa(QString::fromUtf8(c.cancelar));
        EXPECT_TRUE(korva::test::ui::dialogs().allAnswered());
        EXPECT_TX(situacao(c.cupom), QStringLiteral("C"));
        // Reason and user are joined in SQL to be checked as one value. A NULL in either would
        // leave its side of the '|' empty and fail.
        EXPECT_TX(conn().scalar(QStringLiteral("SELECT cancelamento_motivo || '|' || cancelamento_user FROM korva_pdv.cupom WHERE id_cupom = :1"),
                                {c.cupom})
                      .toString(),
                  QStringLiteral("Cliente desistiu da compra no caixa|") + UsuarioAtual());
        bool registrado = false;
        for (const auto& l : tape->lines())
            registrado = registrado || l.text.contains(QString::fromUtf8(c.registrado));
        EXPECT_TRUE(registrado);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// The authorisation shows in the window's situation line as soon as it is stored, before
// the print that follows it: a print that fails (no printer: the shell's print answers no) or
// breaks leaves the coupon authorised with its protocol, stored and shown, and the failure said.
TEST_F(PontoDeVenda, JanelaDoCupomMostraAutorizadoQualquerQueSejaAImpressao)
{
    struct Caso {
        qint64 cupom;
        bool lanca;   // the print breaks instead of answering no
    };
    // One coupon per way of failing, as each ends authorised and cannot be sent again.
    for (const Caso& c : {Caso{6001, false}, Caso{6002, true}}) {
        SCOPED_TRACE(c.cupom);
        TF_CupomPDV janela(double(c.cupom));
        janela.operacoes().pastaTemporaria = pasta.path();
        auto* linha = janela.findChild<QLabel*>(QStringLiteral("lblSituacao"));
        ASSERT_NE(linha, nullptr);
        EXPECT_TRUE(linha->text().contains(QStringLiteral("D - Em Digitação"))) << linha->text().toStdString();
        QString naImpressao;
        // The callback runs in the middle of the send, so copying the label's text here catches
        // what the user sees at the moment of printing. Reading it after executa would not show
        // the order.
        janela.operacoes().imprimirArquivo = [&](const QString&) -> bool {
            naImpressao = linha->text();
            // A plain standard exception and not the database error class: the send has to contain
            // whatever a print throws.
            if (c.lanca)
                throw std::runtime_error("A impressora não respondeu ao comando de impressão (lp).");
            return false;
        };
        auto* tape = janela.findChild<FitaCupom*>(QStringLiteral("mmFita"));
        ASSERT_NE(tape, nullptr);
        janela.executa(QStringLiteral("btnEnviarNFCe"));
        const QString protocolo =
            conn().scalar(QStringLiteral("SELECT numero_protocolo FROM korva_pdv.cupom WHERE id_cupom = :1"), {c.cupom}).toString();
        EXPECT_TX(situacao(c.cupom), QStringLiteral("A"));
        ASSERT_FALSE(protocolo.isEmpty());
        // The same situation and protocol are looked for in three places: the label during the
        // print, the label after it, and the last line of the tape.
        for (const QString& mostrado : {naImpressao, linha->text(), tape->lines().back().text}) {
            EXPECT_TRUE(mostrado.contains(QStringLiteral("A - Autorizada"))) << mostrado.toStdString();
            EXPECT_TRUE(mostrado.contains(QStringLiteral("Protocolo: ") + protocolo)) << mostrado.toStdString();
        }
        bool falhaDita = false;
        for (const auto& l : tape->lines())
            falhaDita = falhaDita || (l.text.contains(QStringLiteral("Falha na impressão da NFCe")) && l.color == ResultColor::Red);
        EXPECT_TRUE(falhaDita);
    }
}

// The window's justification (cancellation, voiding): the tax office's minimum of 15
// characters, said as it is checked.
TEST_F(PontoDeVenda, JustificativaDaJanelaDoCupomDeNoMinimoQuinzeCaracteres)
{
    TF_CupomPDV janela(6001);
    janela.operacoes().imprimirArquivo = [](const QString&) { return true; };
    janela.operacoes().pastaTemporaria = pasta.path();
    janela.executa(QStringLiteral("btnEnviarNFCe"));
    ASSERT_TX(situacao(6001), QStringLiteral("A"));
    // Without the blanks around it this text has 14 characters, with them 18, so the length must
    // be measured after trimming. The warning expected next follows the input in the same run of
    // the button.
    korva::test::ui::dialogs().expect(platform::ui::DialogKind::Input).answerText(QStringLiteral("  quatorze letra  "));
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Warning, QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"));
    janela.executa(QStringLiteral("btnCancelar"));
    EXPECT_TRUE(korva::test::ui::dialogs().allAnswered());
    EXPECT_TX(situacao(6001), QStringLiteral("A"));
    // Exactly 15 characters, the smallest accepted length, so a comparison that demanded more than
    // 15 would fail here.
    korva::test::ui::dialogs().expect(platform::ui::DialogKind::Input).answerText(QStringLiteral("quinze letras!!"));
    janela.executa(QStringLiteral("btnCancelar"));
    EXPECT_TRUE(korva::test::ui::dialogs().allAnswered());
    EXPECT_TX(situacao(6001), QStringLiteral("C"));
}

} // namespace

// A coupon's DATE column on the file database is a date to the point-of-sale functions.
TEST_F(PontoDeVenda, DataDoCupomNasFuncoesDoPontoDeVenda)
{
    // The time of day is given as well, so a function that cut the value to the day would show
    // 00:00:00 below.
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom SET data_emissao = TO_DATE('17/12/2026 10:15:07', 'DD/MM/YYYY HH24:MI:SS')"
                                  " WHERE id_cupom = 6001"));
    // The document's format is ISO with a T and the offset from UTC; the stored value has no zone,
    // and the function adds the -03:00.
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT korva_pdv.format_date_nfce(data_emissao) FROM korva_pdv.cupom WHERE id_cupom = 6001"))
                  .toString(),
              QStringLiteral("2026-12-17T10:15:07-03:00"));
    // This function returns a date and not text, so TO_CHAR can format it; the hour, minute and
    // second must survive the conversion.
    EXPECT_TX(conn().scalar(QStringLiteral("SELECT TO_CHAR(korva_pdv.format_date_pdv(data_emissao), 'DD/MM/YYYY HH24:MI:SS')"
                                           " FROM korva_pdv.cupom WHERE id_cupom = 6001"))
                  .toString(),
              QStringLiteral("17/12/2026 10:15:07"));
}
