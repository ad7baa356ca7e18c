// The SEFAZ check of a typed access key in the invoice editor, against the loopback
// XML-storage service and the loopback manager server: the state machine of the check and
// the synchronisation with the replies 137, 138 and 656, exception replies, and keys that
// are not well-formed.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/soap/FakeArmazenamentoXml.h"
#include "tests/support/ui/UiTestSupport.h"

#include "xml_import/mde/ConsultaSefazChave.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace tui = korva::test::ui;
using platform::ui::MsgKind;

namespace {

// A well-formed key of the demo's supplier 101.
const QString Chave = QStringLiteral("50260311222333000181550010000073991310000991");

// Appends the check digit to the 43 digits of a key, so the tests take only Chave.left(43) and
// compute the last digit themselves.
QString comDigito(const QString& k43)
{
    int soma = 0;
    // The weights run from the rightmost digit: 2, 3, up to 9, then 2 again. For Chave.left(43)
    // the sum is 509.
    for (int k = int(k43.size()) - 1, peso = 2; k >= 0; --k, peso = peso == 9 ? 2 : peso + 1)
        soma += k43.at(k).digitValue() * peso;
    // 509 % 11 leaves 3, so the digit is 11 - 3 = 8. A remainder of 0 or 1 would give 11 or 10,
    // which is not a single digit, and becomes 0.
    const int resto = soma % 11;
    return k43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

// Opens the invoice list so that its editor exists, points the parameters at the fake manager and
// leaves the list's first row in edit with a key that may be checked. Each test then puts notes in
// a storage server, runs the check through c and reads the outcome from the editor, the servers'
// records and the dialogs.
class ConsultaSefaz : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // The same password as in the account given to manager.aceita below; the two must change
        // together, since the tests expect the manager to authenticate the request.
        qputenv("KORVA_EDOC_SENHA", "senha-do-manager");
        nota_entrada::ReiniciaModos();
        ConsultaSefazChave::Registra();
        manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
                        QStringLiteral("senha-do-manager")});
        // The host and port come from the running fake, so they are written to the parameters on
        // every run, before any check reads them.
        conn().execute("UPDATE korva_nfe.parametros SET xml_host = :1, xml_porta = :2", {manager.host(), manager.porta()});
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        lista->hide();
        // The list only has to be shown once for the editor to exist; without it there is no form
        // for DoEditor to look up.
        ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);
        c = ConsultaSefazChave::DoEditor(*F_Nota_Entrada_Detalhe_Novo);
        ASSERT_NE(c, nullptr);
        c->pausaMs = 0;
        chave = comDigito(Chave.left(43));
        platform::db::Query& q = lista->Q_Nota_Entrada();
        q.first();
        // The fields can only be set with the row in edit. SetUp does not post, so the check has
        // to read the values from the row being edited.
        q.edit();
        q.fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(chave);
        // An imported invoice is not checked, so 0 is needed for the services to be consulted at
        // all.
        q.fieldByName(QStringLiteral("IMPORTADA")).setAsInteger(0);
        // The two dates bound the search in the storage: from the issue on 02/03/2026 to the entry
        // on 05/03/2026.
        q.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDateTime(QDateTime(QDate(2026, 3, 2), QTime()));
        q.fieldByName(QStringLiteral("DATA_ENTRADA")).setAsDateTime(QDateTime(QDate(2026, 3, 5), QTime()));
    }
    void TearDown() override
    {
        // The form is destroyed here, while the two servers, being members of the fixture, still
        // exist. After this c must not be used.
        lista.reset();
        qunsetenv("KORVA_EDOC_SENHA");
    }
    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    QString linha() { return e().component<platform::ui::Label>("LblResultadoSefaz")->text(); }
    // Counts the requests to the NF-e sending path since the test began. The count is never reset,
    // so a test with several rounds has to compare it with an earlier value.
    int sincronizacoes()
    {
        int n = 0;
        for (const auto& r : manager.requisicoes())
            n += r.caminho == edoc::CaminhoNFeEnvia;
        return n;
    }

    korva::test::FakeManager manager;
    // A second storage server built inside a test receives the queries while it lives, as the
    // counts on `vazio` in RespostasDoSincronismo show; this one then sees none of them.
    korva::test::FakeArmazenamentoXml armazenamento;
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    ConsultaSefazChave* c = nullptr;
    QString chave;
};

} // namespace

TEST(ChaveAcessoSefaz, SoChaveBemFormadaEntraNaCondicao)
{
    const QString boa = comDigito(Chave.left(43));
    EXPECT_TRUE(ChaveAcessoBemFormada(boa));
    // The digit moved on by one, 8 to 9 here; % 10 keeps it a single character when it is 9.
    const QString digitoErrado = boa.left(43) + QString::number((boa.right(1).toInt() + 1) % 10);
    // The fourth value has 40 digits and four other characters, 44 in all, so the length alone
    // does not refuse it. The others fail by digit, by length (43 and 45), by content or by being
    // null.
    for (const QString& ruim : {digitoErrado, boa.left(43), boa + u'1', boa.left(40) + QStringLiteral("' OR"),
                                QStringLiteral("5026' OR '1'='1"), QString()})
        EXPECT_FALSE(ChaveAcessoBemFormada(ruim)) << ruim.toStdString();
    EXPECT_EQ(CondicaoChave(boa), QStringLiteral("chave = '") + boa + u'\'');
    // The quote is doubled even in a key that is not well-formed: the condition does its own
    // escaping and does not count on the caller having checked the key.
    EXPECT_EQ(CondicaoChave(QStringLiteral("a'b")), QStringLiteral("chave = 'a''b'"));
}

TEST_F(ConsultaSefaz, AutorizadaNoArmazenamentoNaoSincroniza)
{
    armazenamento.adicionaNota(chave, QStringLiteral("AUTORIZADA"));
    // Starts from a refusal, so the "N" expected below proves that the check cleared it and not
    // that it was never set.
    e().setErroChaveAcessoSefaz(QStringLiteral("CANCELADA"));
    c->ConsultaChaveAcessoSefaz();
    EXPECT_EQ(e().ErroChaveAcessoSefaz(), QStringLiteral("N"));
    EXPECT_TRUE(platform::ui::visibleFlag(c->SBResultadoSefazOk));
    EXPECT_EQ(sincronizacoes(), 0);
    ASSERT_EQ(armazenamento.consultas().size(), 1);
    const auto q = armazenamento.consultas().at(0);
    EXPECT_EQ(q.customwhere, QStringLiteral("chave = '") + chave + u'\'');
    EXPECT_EQ(q.datainicial, QStringLiteral("02/03/2026"));
    EXPECT_EQ(q.datafinal, QStringLiteral("05/03/2026"));
    EXPECT_EQ(q.limit, 50);
    EXPECT_EQ(q.grupo, QStringLiteral("VALEVERDE"));
    EXPECT_TRUE(c->TimerSefaz->isActive());
}

// The service's situation written in lower case or with blanks around it is the same
// authorisation: the invoice is not refused as "autorizada na SEFAZ".
TEST_F(ConsultaSefaz, AutorizadaEmQualquerCaixaEComBrancosNaoImpedeGravar)
{
    for (const char* situacao : {"autorizada", " Autorizada "}) {
        SCOPED_TRACE(situacao);
        // A new server for each spelling, so that the key has a single note with a single
        // situation.
        korva::test::FakeArmazenamentoXml outro;
        outro.adicionaNota(chave, QString::fromLatin1(situacao));
        e().setErroChaveAcessoSefaz(QStringLiteral("CANCELADA"));
        c->ConsultaChaveAcessoSefaz();
        EXPECT_EQ(e().ErroChaveAcessoSefaz(), QStringLiteral("N"));
        EXPECT_TRUE(tui::dialogs().calls().empty());
    }
}

// The line on the form says "Cancelada" for both situations; only the dialog and
// ErroChaveAcessoSefaz tell a denied invoice from a cancelled one.
TEST_F(ConsultaSefaz, SituacaoQueImpedeGravarMostraLinhaEDialogo)
{
    for (const char* situacao : {"DENEGADA", "CANCELADA"}) {
        korva::test::FakeArmazenamentoXml outro;
        outro.adicionaNota(chave, QString::fromLatin1(situacao));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ")
                                                  + QString::fromLatin1(situacao) + QStringLiteral(" na SEFAZ!"));
        c->ConsultaChaveAcessoSefaz();
        EXPECT_EQ(e().ErroChaveAcessoSefaz(), QString::fromLatin1(situacao));
        EXPECT_EQ(linha(), QStringLiteral("Nota Cancelada na SEFAZ!"));
        EXPECT_TRUE(platform::ui::visibleFlag(c->SBResultadoSefazErro));
    }
}

// The state machine: check, not found, synchronise, check again, not found, message.
TEST_F(ConsultaSefaz, RespostasDoSincronismo)
{
    // Each row is one manager reply and what must follow from it. After 137 or 138 the storage is
    // queried a second time, and the second miss brings the dialog. Any other reply ends the check
    // after one query, with its own text on the line. An exception shows what follows its class
    // name, whether the separator is a bar or a comma, so the 137 inside "Senha expirada|137|" is
    // text and not a reply code.
    const struct {
        QStringList respostas;
        int consultas;
        const char* linha;
        bool dialogo;
        const char* erro;
        int sincroniza;   // SincronizaTecnoSpeed afterwards
    } casos[] = {
        {{"137|Nenhum documento novo"}, 2, "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true, "NÃO LOCALIZADA", 0},
        {{"138|Existem mais documentos"}, 2, "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true, "NÃO LOCALIZADA", 0},
        {{"656|Consumo indevido"}, 1, "Consumo indevido, tente mais tarde.", false, "NÃO LOCALIZADA", 1},
        {{"999|Erro|desconhecido"}, 1, "999\nErro\ndesconhecido", false, "NÃO LOCALIZADA", 1},
        {{"EXCEPTION|EspdAPIWebAuthenticationException|Usuário inválido"}, 1, "Usuário inválido", false, "N", 1},
        {{"EXCEPTION,EspdAPIWebAuthenticationException,Senha expirada|137|"}, 1, "Senha expirada|137|", false, "N", 1},
        {{""}, 1, "O Manager eDoc não enviou resposta.", false, "N", 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.linha);
        // An empty storage, so every row starts with a key not found and goes on to the
        // synchronisation.
        korva::test::FakeArmazenamentoXml vazio;
        manager.responde(edoc::CaminhoNFeEnvia, k.respostas);
        const int antes = sincronizacoes();
        // Both values are put back for each row. The "N" expected after an exception or an empty
        // reply is this one left as it was: a failed synchronisation does not mark the key as not
        // found.
        e().setErroChaveAcessoSefaz(QStringLiteral("N"));
        e().setSincronizaTecnoSpeed(0);
        if (k.dialogo)
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam Documentos"));
        c->ConsultaChaveAcessoSefaz();
        // Also holds for the rows with two queries: the second miss must not synchronise again.
        EXPECT_EQ(sincronizacoes() - antes, 1) << "exactly one synchronisation";
        EXPECT_EQ(vazio.consultas().size(), k.consultas);
        EXPECT_EQ(linha(), QString::fromUtf8(k.linha));
        EXPECT_EQ(e().ErroChaveAcessoSefaz(), QString::fromUtf8(k.erro));
        EXPECT_EQ(e().SincronizaTecnoSpeed(), k.sincroniza);
        EXPECT_TRUE(c->TimerSefaz->isActive());
    }
    const auto r = manager.requisicoes().at(0);
    EXPECT_EQ(r.corpo, QByteArray("arquivo=Documento%3Ddfe"));
    // The manager accepted the login although the Authorization header is empty, so the
    // credentials have to travel elsewhere in the request.
    EXPECT_TRUE(r.autenticada);
    EXPECT_TRUE(r.authorization.isEmpty());
}

// Leaving the model edit with the check in force checks the typed key again, as leaving the
// key edit does: a key found cancelled is refused for the save.
TEST_F(ConsultaSefaz, SairDoModeloConsultaAChaveDeNovo)
{
    conn().execute("UPDATE korva_mat.nota_entrada_parametros SET consulta_chave_acesso_sefaz = 1");
    platform::db::Query& q = lista->Q_Nota_Entrada();
    q.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setAsString(QStringLiteral("55"));
    q.fieldByName(QStringLiteral("IMPRIME_NOTA")).setAsInteger(0);
    // The key was set in the dataset; the refresh brings it to the edit before the exit handler
    // runs.
    e().component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->refresh();
    armazenamento.adicionaNota(chave, QStringLiteral("CANCELADA"));
    // The remembered key equals the current one, so a check made only when the key changes would
    // send no query and fail the count below.
    e().setV_ChaveAcessoNfe(chave);   // checked when it was typed
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra CANCELADA"));
    e().DBEdtModeloDocumentoExit();
    ASSERT_TRUE(platform::ui::visibleFlag(e().component<platform::ui::Panel>("PnConsultaChaveAcesso")));
    EXPECT_EQ(armazenamento.consultas().size(), 1);
    EXPECT_EQ(e().ErroChaveAcessoSefaz(), QStringLiteral("CANCELADA"));
}

// With no issue date the search starts 15 days before the entry: 05/03/2026 gives 18/02/2026, as
// February 2026 has 28 days.
TEST_F(ConsultaSefaz, SemDataDeEmissaoProcuraQuinzeDiasAntesDaEntrada)
{
    armazenamento.adicionaNota(chave, QStringLiteral("AUTORIZADA"));
    lista->Q_Nota_Entrada().fieldByName(QStringLiteral("DATA_EMISSAO")).clear();
    c->ConsultaChaveAcessoSefaz();
    ASSERT_EQ(armazenamento.consultas().size(), 1);
    EXPECT_EQ(armazenamento.consultas().at(0).datainicial, QStringLiteral("18/02/2026"));
}

// A malformed key ends as "NÃO LOCALIZADA" without a request to either server, unlike an empty
// key, which ends as "N".
TEST_F(ConsultaSefaz, ChaveMalFormadaNaoChegaAosServicos)
{
    lista->Q_Nota_Entrada().fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(QStringLiteral("5026' OR chave LIKE '%"));
    c->ConsultaChaveAcessoSefaz();
    EXPECT_TRUE(armazenamento.consultas().isEmpty());
    EXPECT_EQ(sincronizacoes(), 0);
    EXPECT_EQ(e().ErroChaveAcessoSefaz(), QStringLiteral("NÃO LOCALIZADA"));
}

TEST_F(ConsultaSefaz, NotaImportadaOuChaveVaziaNaoConsulta)
{
    // Each pair has one reason to skip the check: an imported invoice with a good key, then an
    // invoice not imported with no key.
    for (const auto& [importada, k] : {std::pair{1, chave}, std::pair{0, QString()}}) {
        lista->Q_Nota_Entrada().fieldByName(QStringLiteral("IMPORTADA")).setAsInteger(importada);
        lista->Q_Nota_Entrada().fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(k);
        e().setErroChaveAcessoSefaz(QStringLiteral("CANCELADA"));
        c->DBEdit_ChaveAcessoNFeExit();
        EXPECT_EQ(e().ErroChaveAcessoSefaz(), QStringLiteral("N"));
    }
    EXPECT_TRUE(armazenamento.consultas().isEmpty());
    EXPECT_EQ(sincronizacoes(), 0);
}

TEST_F(ConsultaSefaz, TimerEscondeALinhaEMantemOsIcones)
{
    armazenamento.adicionaNota(chave, QStringLiteral("CANCELADA"));
    tui::dialogs().expect(MsgKind::Error);
    c->ConsultaChaveAcessoSefaz();
    EXPECT_EQ(c->TimerSefaz->interval(), 6000);
    // The handler is called directly, so the test does not wait the six seconds. It clears and
    // hides the line, while the error icon has to stay.
    c->TimerSefazTimer();
    EXPECT_TRUE(linha().isEmpty());
    EXPECT_FALSE(platform::ui::visibleFlag(e().component<platform::ui::Label>("LblResultadoSefaz")));
    EXPECT_TRUE(platform::ui::visibleFlag(c->SBResultadoSefazErro));
}
