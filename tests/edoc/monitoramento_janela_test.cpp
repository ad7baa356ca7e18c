// The document manager's hand-over of the sent NF-e of load 5001 (invoices 8001 and 8002):
// the trip sent to and cancelled at a loopback trip-monitoring service by the skip rules,
// the traceability library answering or failing per load, and the load road's side steps
// (withheld ICMS-ST units given back inside the undo's transaction, the reclassification
// webhook, the closed SIGSIF apuration).
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/support/ui/UiTestSupport.h"

#include "connectors/BibliotecaSafeTrace.h"
#include "connectors/WSIntegracaoRavex.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// The trip-monitoring service on 127.0.0.1: answers ImportarViagem and CancelarViagem with
// the Id and text it is given and counts the calls of each.
class ServicoViagem {
public:
    // The handler is registered before the server starts, so the first request already finds it.
    // One POST route serves both operations, told apart by the request's text.
    ServicoViagem()
    {
        m_server.server().Post("/sivirafull/Service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            // httplib runs handlers on its own threads while the test thread sets replies and
            // reads counts. The lock is held until the reply is built, so Id and text come from
            // the same call of responde and the counts are not torn.
            std::lock_guard<std::mutex> l(m_mutex);
            // The operation is recognised by its name anywhere in the body. A body without
            // "CancelarViagem" counts as a send, whatever it holds.
            const bool cancela = req.body.find("CancelarViagem") != std::string::npos;
            (cancela ? m_cancelamentos : m_envios)++;
            const std::string op = cancela ? "CancelarViagem" : "ImportarViagem";
            // The reply's element names are built from the operation, for example
            // ImportarViagemResponse around ImportarViagemResult, in the connector's own namespace
            // constant. Changing that constant therefore keeps the double and the connector in
            // step.
            const std::string corpo = "<" + op + "Response xmlns=\"" + std::string(WSIntegracaoRavex::Namespace) + "\"><" + op + "Result><Id>" + std::to_string(m_id)
                                      + "</Id><Mensagem>" + m_mensagem + "</Mensagem></" + op + "Result></" + op + "Response>";
            res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\""
                            "http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo + "</soap:Body></soap:Envelope>",
                            "text/xml; charset=utf-8");
        });
        m_server.start();
    }
    QString url() const { return m_server.url(QStringLiteral("/sivirafull/Service.asmx")); }
    // Replaces the answer for both operations until the next call. An Id of 0 with a text stands
    // for a refusal in the tests below, while the default 4711 is an accepted trip.
    void responde(int id, const std::string& mensagem)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_id = id;
        m_mensagem = mensagem;
    }
    int envios() { std::lock_guard<std::mutex> l(m_mutex); return m_envios; }
    int cancelamentos() { std::lock_guard<std::mutex> l(m_mutex); return m_cancelamentos; }

private:
    korva::test::LoopbackServer m_server;
    std::mutex m_mutex;
    // These defaults show up in the expected progress lines as "4711 - Viagem importada". A
    // cancellation gets the same text, because the service does not vary its answer by operation.
    int m_id = 4711, m_envios = 0, m_cancelamentos = 0;
    std::string m_mensagem = "Viagem importada";
};

// The traceability library: fails the first call ("FALHA ..."), answers the others.
class BibliotecaQueFalhaAPrimeira : public connectors::BibliotecaSafeTrace {
public:
    QString envioXML(const QString&, const QString&, const QString&, const QString&) override
    {
        // The count is the left operand, so it goes up even when `falha` is false. With `falha`
        // true, call 1 answers "FALHA ..." and call 2 "Recebido com sucesso"; setting `chamadas`
        // back to 0 arms the failure again.
        return ++chamadas == 1 && falha ? QStringLiteral("FALHA na estrutura do pedido") : QStringLiteral("Recebido com sucesso");
    }
    int chamadas = 0;
    bool falha = true;
};

// Joins the fake manager of the base fixture with the two outside services. GoogleTest builds a
// new fixture object for each test, so both services start with zero counts; within one test the
// counts keep growing, and table-driven tests compare differences or reset them.
class MonitoramentoNFe : public korva::test::GerenciadorTest {
protected:
    ServicoViagem servico;
    BibliotecaQueFalhaAPrimeira biblioteca;

    void SetUp() override
    {
        // The base set-up comes first, since the statements below need its database. The service
        // is a member and already listening by now, so its URL can be stored in the company's
        // parameters for the window to read.
        GerenciadorTest::SetUp();
        bizdb.allowOwnSessions();
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET web_service_url = :1 WHERE codigo_empresa = 1"), {servico.url()});
        conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET utiliza_sistema_monitoramento = 1"
                                      " WHERE sequencial_transportadora = 1"));
        // The installed library is a plain pointer to a member of this fixture, so it must be
        // taken out again before the fixture object goes away.
        connectors::instalaBibliotecaSafeTrace(&biblioteca);
    }
    void TearDown() override
    {
        // Uninstalled before the base tears down: a pointer left behind would refer to a destroyed
        // fixture when the next test runs.
        connectors::instalaBibliotecaSafeTrace(nullptr);
        GerenciadorTest::TearDown();
    }
    // The window on load 5001 with the load's NF-e under key 1, `acao` run while it is shown.
    void abre(const std::function<void(TF_eDoc&)>& acao, const QList<int>& nfe = {58001, 58002})
    {
        // The clause lists live outside the window, so each is cleared before it is filled; an id
        // left by an earlier call would otherwise join the selection. Key 14 takes the load and is
        // set before the window opens on it.
        LimpaClausulaIn(14);
        InsereClausulaIn(14, 5001);
        F_eDoc = new TF_eDoc(nullptr);
        // This only registers what to do when the form named F_eDoc is shown. The body runs inside
        // gerenciarRomaneio below, which is why it may capture `acao` and `nfe` by reference.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            // Key 1 is filled once the window is up, so the ids are the test's and not what
            // opening the window put there. It also lets a test add NF-e of another load, as 58003
            // of load 5002.
            LimpaClausulaIn(1);
            for (int id : nfe)
                InsereClausulaIn(1, id);
            acao(static_cast<TF_eDoc&>(f));
            // A test's ASSERT inside `acao` returns from that lambda alone, so control still
            // reaches this point, the window closes and is deleted.
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
        // The window was built without a parent, so nothing else releases it.
        delete F_eDoc;
    }
    // Turns the progress box into plain strings, the colour's number, a space and the text, so
    // that one list comparison checks order, colour and wording together. Empty lines are dropped.
    static QStringList linhas(TF_eDoc& j)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (!l.text.isEmpty())
                r << QString::number(int(l.color)) + u' ' + l.text;
        return r;
    }
    // Builds an expected line in the format linhas produces; the two must change together.
    static QString linha(ResultColor cor, const QString& texto) { return QString::number(int(cor)) + u' ' + texto; }
    // The demo's load 5001 as it was: both invoices issued, not sent, carried by a monitored
    // carrier, not a transshipment; client 202 in the traceability.
    void restaura()
    {
        // Run before each case of a table, because a case's changes stay in the database for the
        // next one. Load 5009 exists only in the test that inserts it; elsewhere its update simply
        // matches fewer rows. A null monitoring status is the "not sent" state.
        const char* const linhas[] = {
            "UPDATE korva_ven.transportadora SET utiliza_sistema_monitoramento = 1 WHERE sequencial_transportadora = 1",
            "UPDATE korva_mat.nota_saida SET situacao = 'I' WHERE sequencial_nota_saida IN (8001, 8002)",
            "UPDATE korva_ven.romaneio SET status_monitoramento = NULL, protocolo_envio_moni = NULL, transbordo_carga = 0,"
            " sequencial_romaneio_mestre = NULL WHERE sequencial_romaneio IN (5001, 5009)",
            "UPDATE korva_fin.cliente SET ativo_safe_trace = 1 WHERE codigo_cliente = 202",
            "DELETE FROM korva_ven.safetrace_pedido",
            "DELETE FROM korva_ven.safetrace",
        };
        for (const char* l : linhas)
            conn().execute(QString::fromLatin1(l));
    }
    // Reads a null status as "P", so a load just restored and a load marked pending compare alike.
    QString status(int romaneio)
    {
        return conn().scalar(QStringLiteral("SELECT NVL(status_monitoramento, 'P') FROM korva_ven.romaneio WHERE sequencial_romaneio = :1"),
                             {romaneio}).toString();
    }
};

// Each row restores the demo, applies its one difference, sends, and then checks the progress
// lines, the service's count and the load's status. A `romaneio` of 0 means no trip is expected,
// which must also leave the progress box empty.
TEST_F(MonitoramentoNFe, EnvioDaViagemPelasRegrasDoRomaneio)
{
    // A transshipment's master load, carried by the same monitored carrier.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio,"
                                  " sequencial_transportadora, possui_romaneio_transbordo) VALUES (5009, 1, DATE '2024-03-04', 1, 1)"));
    struct Caso {
        const char* nome;
        const char* sql;   // what differs from the demo
        int envios;
        int romaneio;      // the load the trip goes under
    } casos[] = {
        {"todas emitidas, status P", nullptr, 1, 5001},
        {"transportadora sem monitoramento", "UPDATE korva_ven.transportadora SET utiliza_sistema_monitoramento = 0", 0, 0},
        {"nota pendente G", "UPDATE korva_mat.nota_saida SET situacao = 'G' WHERE sequencial_nota_saida = 8002", 0, 0},
        {"nota sem situacao", "UPDATE korva_mat.nota_saida SET situacao = NULL WHERE sequencial_nota_saida = 8002", 0, 0},
        {"ja enviada (A)", "UPDATE korva_ven.romaneio SET status_monitoramento = 'A' WHERE sequencial_romaneio = 5001", 0, 0},
        {"transbordo vai pelo mestre",
         "UPDATE korva_ven.romaneio SET transbordo_carga = 1, sequencial_romaneio_mestre = 5009 WHERE sequencial_romaneio = 5001", 1,
         5009},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        restaura();
        if (c.sql)
            conn().execute(QString::fromLatin1(c.sql));
        // The service lives for the whole test, so its count runs on through the table. In the
        // last case `antes` is 1 and the count afterwards 2, a difference of 1.
        const int antes = servico.envios();
        abre([&](TF_eDoc& j) {
            j.enviarXMLViagemMonitoramento();
            if (c.romaneio == 0) {
                EXPECT_TRUE(linhas(j).isEmpty()) << linhas(j).join(u'\n').toStdString();
                return;
            }
            // The number in the first line is the load the trip goes under: for the transshipment
            // it is the master 5009, although the window is open on 5001.
            EXPECT_EQ(linhas(j), (QStringList{linha(ResultColor::Black, QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: %1")
                                                                           .arg(c.romaneio)),
                                              linha(ResultColor::Green, QStringLiteral("Envio do XML Concluído!")),
                                              linha(ResultColor::Green, QStringLiteral("4711 - Viagem importada"))}));
        });
        EXPECT_EQ(servico.envios() - antes, c.envios);
        // For the transshipment this reads the status of 5009, since the master is the load that
        // was sent.
        if (c.romaneio)
            EXPECT_EQ(status(c.romaneio), "A");
    }
}

// The three openings build on one another without restoring the data. No comes first and must
// leave the trip unsent, so that Yes has one to send; the status Yes leaves behind is then what
// makes the third opening find nothing.
TEST_F(MonitoramentoNFe, BotaoMonitoramentoPedeConfirmacao)
{
    for (ModalResult resposta : {ModalResult::No, ModalResult::Yes}) {
        const int antes = servico.envios();
        abre([&](TF_eDoc& j) {
            auto* botao = j.component<QWidget>(QStringLiteral("BtnMonitoramento"));
            // isVisibleTo asks whether the button would show if the window did, so the answer does
            // not depend on the window being on screen in the test run.
            EXPECT_TRUE(botao->isVisibleTo(&j)) << "company 1 monitors its trips";
            // The answer is queued before the click, because the dialog opens and waits inside
            // BtnMonitoramentoClick.
            tui::dialogs().expect(MsgKind::Confirmation, "Confirma o envio do XML Viagem para Monitoramento?").answer(resposta);
            j.BtnMonitoramentoClick();
        });
        EXPECT_EQ(servico.envios() - antes, resposta == ModalResult::Yes ? 1 : 0);
    }
    // Its trip sent already (or an NF-e without a load): Yes says there is nothing to send.
    abre([&](TF_eDoc& j) {
        // Two dialogs are queued in the order they appear: the confirmation, then the notice that
        // there is nothing to send.
        tui::dialogs().expect(MsgKind::Confirmation, "Confirma o envio do XML Viagem para Monitoramento?").answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Information, "Nenhuma viagem a enviar para o Monitoramento");
        j.BtnMonitoramentoClick();
    });
    // Catches the case where the second dialog never came up; a queued answer left unused would
    // not fail the click itself.
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // Without the company's switch the button is hidden.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_monitoramento_viagem = 0 WHERE codigo_empresa = 1"));
    abre([&](TF_eDoc& j) { EXPECT_FALSE(j.component<QWidget>(QStringLiteral("BtnMonitoramento"))->isVisibleTo(&j)); });
}

// Takes the road through the send button, where the trip and the traceability follow from sending
// the invoices, while the other tests call those steps directly. It opens the window itself
// instead of using abre, because here the ticked rows and not key 1 make the selection.
TEST_F(MonitoramentoNFe, EnvioDoRomaneioLevaViagemERastreabilidade)
{
    // Both invoices' NF-e in typing, ticked on the load page and sent.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL"
                                  " WHERE id_nota_fiscal IN (58001, 58002)"));
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 5001);
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        platform::db::Query& q = j.retornaQueryAtiva();
        // Each row is put in edit and posted before the cursor moves on, so both invoices' ticks
        // are stored when the button is clicked.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            q.post();
        }
        j.btnEnviaClick();
        const QStringList l = linhas(j);
        // The send writes progress lines of its own as well, so these checks look for single lines
        // and not for the whole list.
        EXPECT_TRUE(l.contains(linha(ResultColor::Black, QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 5001"))))
            << l.join(u'\n').toStdString();
        EXPECT_TRUE(l.contains(linha(ResultColor::Green, QStringLiteral("4711 - Viagem importada"))));
        EXPECT_TRUE(l.contains(linha(ResultColor::Black, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 5001"))));
        // A filter matches part of a line, which is needed here because the error's detail follows
        // the load number.
        EXPECT_FALSE(l.filter(QStringLiteral("Falha ao enviar o XML da Safe Trace do Romaneio: 5001")).isEmpty());
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarRomaneio();
    delete F_eDoc;
    EXPECT_EQ(servico.envios(), 1);
    // The trip keeps its "A" although the traceability failed in the same send: one hand-over's
    // failure does not undo the other.
    EXPECT_EQ(status(5001), "A");
    // The traceability failure left the load pending with its e-mail queued.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_ven.safetrace WHERE sequencial_romaneio = 5001")).toString(), "P");
}

// The service answers normally at the HTTP level and refuses by an Id of 0. That has to end in a
// red line and leave the status as it was, since a status of "A" would make the next send skip the
// load.
TEST_F(MonitoramentoNFe, RecusaDoServicoELinhaVermelhaESegueOutroRomaneio)
{
    servico.responde(0, "Placa nao cadastrada");
    abre([&](TF_eDoc& j) {
        j.enviarXMLViagemMonitoramento();
        EXPECT_EQ(linhas(j).last(), linha(ResultColor::Red, QStringLiteral("Erro: 0 - Placa nao cadastrada")));
    });
    EXPECT_EQ(status(5001), "P") << "a refused trip is sent again by the next send";
}

// A trip is cancelled when its status is "A" or "M" and both invoices of the load are "C". The
// last three rows each break one condition: an invoice still issued, a trip not sent, an invoice
// without a situation.
TEST_F(MonitoramentoNFe, CancelamentoSoSemNotaEmitidaNoRomaneio)
{
    struct Caso {
        const char* nome;
        const char* status;
        const char* situacao8002;   // 8001 is cancelled in every case
        bool cancela;
    } casos[] = {
        {"enviada, todas canceladas", "A", "C", true},
        {"monitorada, todas canceladas", "M", "C", true},
        {"uma ainda emitida", "A", "I", false},
        {"nao enviada", "P", "C", false},
        {"pendente", "A", nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        restaura();
        // The protocol number is set in every case, the "P" one included, so that the status
        // decides the outcome and not a missing protocol.
        conn().execute(QStringLiteral("UPDATE korva_ven.romaneio SET status_monitoramento = :1, protocolo_envio_moni = 4711"
                                      " WHERE sequencial_romaneio = 5001"),
                       {QString::fromLatin1(c.status)});
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET situacao = 'C' WHERE sequencial_nota_saida = 8001"));
        // A null pointer in the table becomes an empty QVariant, which is bound as SQL NULL; an
        // empty string would be a different test value.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET situacao = :1 WHERE sequencial_nota_saida = 8002"),
                       {c.situacao8002 ? QVariant(QString::fromLatin1(c.situacao8002)) : QVariant()});
        const int antes = servico.cancelamentos();
        abre([&](TF_eDoc& j) {
            j.cancelarIntegracaoViagem();
            if (!c.cancela) {
                EXPECT_TRUE(linhas(j).isEmpty());
                return;
            }
            EXPECT_EQ(linhas(j),
                      (QStringList{linha(ResultColor::Black, QStringLiteral("Iniciando o cancelamento da Integração da Viagem...")),
                                   linha(ResultColor::Green, QStringLiteral("Integração Viagem Cancelada! 4711 - Viagem importada")),
                                   linha(ResultColor::Green, QStringLiteral("4711 - Viagem importada"))}));
        });
        EXPECT_EQ(servico.cancelamentos() - antes, c.cancela ? 1 : 0);
        // A skipped cancellation must leave the status untouched, so the expected value is the one
        // the case started with; a cancellation ends in "C".
        EXPECT_EQ(status(5001), c.cancela ? "C" : c.status);
    }
}

// The double keeps its default of failing on the first call, so load 5001 gets the failure. Load
// 5002 is still taken up afterwards and ends in a green line, although with no order of its own it
// makes no call to the library.
TEST_F(MonitoramentoNFe, RastreabilidadeComFalhaDeixaLinhaVermelhaESegueParaOProximoRomaneio)
{
    // A second load with an issued invoice to the traceability client 202 and no order of its own.
    const char* const linhasSql[] = {
        "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, sequencial_transportadora)"
        " VALUES (5002, 1, DATE '2024-03-05', 1)",
        "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, sequencial_romaneio,"
        " situacao, data_saida, valor_total, codigo_cliente) VALUES (8003, 1, 15003, '1', 'NFE', 5002, 'I', DATE '2024-03-05', 10, 202)",
        "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, tipo_documento)"
        " VALUES (58003, 1, 8003, 'A', 1)",
    };
    for (const char* l : linhasSql)
        conn().execute(QString::fromLatin1(l));
    abre(
        [&](TF_eDoc& j) {
            j.enviarRomaneiosSafeTrace();
            const QStringList l = linhas(j);
            // The indexed checks below need four lines, two per load. ASSERT stops this lambda
            // here if there are fewer, and the checks after abre still run.
            ASSERT_EQ(l.size(), 4) << l.join(u'\n').toStdString();
            EXPECT_EQ(l[0], linha(ResultColor::Black, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 5001")));
            // Compared by its beginning, because the text the library gave goes on after
            // "estrutura".
            EXPECT_TRUE(l[1].startsWith(linha(ResultColor::Red, QStringLiteral("Falha ao enviar o XML da Safe Trace do Romaneio: 5001. "
                                                                              "Erro: Falha no envio do XML. Erro: FALHA na estrutura"))))
                << l[1].toStdString();
            EXPECT_EQ(l[2], linha(ResultColor::Black, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 5002")));
            EXPECT_EQ(l[3], linha(ResultColor::Green, QStringLiteral("Envio do XML Concluído!")));
        },
        {58001, 58002, 58003});
    EXPECT_EQ(biblioteca.chamadas, 1) << "only order 7002 of load 5001 has a traceability client";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_ven.safetrace WHERE sequencial_romaneio = 5001")).toString(), "P");
}

// Both conditions must hold: an issued invoice and a client in the traceability. With `falha` off
// the library accepts from the first call, so a sent load gives two lines, start and end, and a
// skipped one gives none.
TEST_F(MonitoramentoNFe, RastreabilidadeSoDeNotasEmitidasDeClientesParticipantes)
{
    biblioteca.falha = false;
    struct Caso {
        const char* nome;
        const char* sql;
        int chamadas;
    } casos[] = {
        {"emitida para o cliente 202", nullptr, 1},
        {"nota cancelada", "UPDATE korva_mat.nota_saida SET situacao = 'C' WHERE sequencial_nota_saida = 8002", 0},
        {"cliente fora da rastreabilidade", "UPDATE korva_fin.cliente SET ativo_safe_trace = 0 WHERE codigo_cliente = 202", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        restaura();
        if (c.sql)
            conn().execute(QString::fromLatin1(c.sql));
        // Reset per case, so the count below is this case's own and needs no difference.
        biblioteca.chamadas = 0;
        abre([&](TF_eDoc& j) {
            j.enviarRomaneiosSafeTrace();
            EXPECT_EQ(linhas(j).size(), c.chamadas ? 2 : 0) << linhas(j).join(u'\n').toStdString();
        });
        EXPECT_EQ(biblioteca.chamadas, c.chamadas);
    }
}

// ---------------------------------------------------------------- the manager's mode settings

// Sets an environment variable for the life of the object.
struct VariavelAmbiente {
    // The name is kept as a pointer and used again by the destructor, so it must outlive the
    // object, as a string literal does. Inside the body `nome` is the parameter, not the member.
    VariavelAmbiente(const char* nome, const QString& valor) : nome(nome) { qputenv(nome, valor.toUtf8()); }
    ~VariavelAmbiente() { qunsetenv(nome); }
    const char* nome;
};

using ConfiguracoesManager = MonitoramentoNFe;

// ConfiguracoesManager is an alias, so these tests run on the same fixture under a suite name of
// their own. The flag sent is 1 when the item's taxable unit differs from its unit, as CX against
// KG, or when this installation is named in the setting; otherwise it is 0.
TEST_F(ConfiguracoesManager, UnidadeTributadaPelosItensOuPelaInstalacaoDoAjuste)
{
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto,"
                                  " descricao, unidade, unidade_tributavel) VALUES (958002, 58002, 1, '1101', 'CONTRA FILE', 'KG', 'KG')"));
    // The lower-cased name after "OUTRA; " in the third case covers three things at once: the list
    // is split at semicolons, blanks around a name do not count, and neither does letter case.
    const QString instalacao = NomeInstalacao();
    struct Caso {
        const char* nome;
        const char* tributavel;     // the item's taxable unit
        QString ajuste;             // INSTALACOES_IMPRIME_UNIDADE_TRIBUTAVEL
        const char* valor;
    } casos[] = {
        {"mesma unidade", "KG", QString(), "0"},
        {"unidade tributavel diferente", "CX", QString(), "1"},
        {"instalacao no ajuste", "KG", QStringLiteral("OUTRA; ") + instalacao.toLower(), "1"},
        {"outra instalacao no ajuste", "KG", QStringLiteral("KASTRINO"), "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_nfe.item_nota SET unidade_tributavel = :1 WHERE id_item_nota = 958002"),
                       {QString::fromLatin1(c.tributavel)});
        // Lives until the end of the iteration, so the setting is in place while the window works
        // and is gone before the next case sets its own.
        VariavelAmbiente v("KORVA_INSTALACOES_IMPRIME_UNIDADE_TRIBUTAVEL", c.ajuste);
        // The manager's request list grows through the whole test. The search starts at this mark
        // and keeps the requests carrying the flag, so whatever else opening the window asks for
        // is left out.
        const qsizetype antes = manager.requisicoes().size();
        abre([&](TF_eDoc& j) { j.setarImprimirUnidadeTributada(); });
        QStringList pedidos;
        const QList<korva::test::RequisicaoManager> r = manager.requisicoes();
        for (qsizetype i = antes; i < r.size(); ++i)
            if (r[i].consulta.contains(QStringLiteral("ImprimirUnidadeTributada")))
                pedidos << r[i].caminho + u'?' + r[i].consulta;
        EXPECT_EQ(pedidos, QStringList{QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=") + QString::fromLatin1(c.valor)});
    }
    // The manager's exception stops the print.
    abre([&](TF_eDoc& j) {
        // Set once the window is open, so that the opening is not answered with the exception and
        // the throw can come only from the call under test.
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/modo"), QStringList{QStringLiteral("EXCEPTION|EspdManException|Modo invalido")});
        EXPECT_ANY_THROW(j.setarImprimirUnidadeTributada());
    });
}

// Only the first letter is compared, H or P, so the test does not fix the wording after it. The
// accented names are UTF-8 literals and must be converted with fromUtf8 before the letter is
// taken.
TEST_F(ConfiguracoesManager, AmbienteDoStatusDaNFCe)
{
    for (const char* ambiente : {"Homologação", "Produção"}) {
        manager.ambiente = QString::fromUtf8(ambiente);
        abre([&](TF_eDoc& j) { EXPECT_EQ(j.ambienteStatusNFCeManager().left(1), QString::fromUtf8(ambiente).left(1)); });
    }
}

TEST_F(ConfiguracoesManager, NumeracaoAutomaticaSoDosTiposDoManager)
{
    manager.numeroAutomatico = QStringLiteral("1");
    abre([&](TF_eDoc& j) {
        EXPECT_EQ(j.retornaNumeroAutomatico(QStringLiteral("NFE")), "1");
        // Marked after the NFE question, so that a request made by that one is not held against
        // the kind the manager does not number.
        const qsizetype antes = manager.requisicoes().size();
        EXPECT_EQ(j.retornaNumeroAutomatico(QStringLiteral("BOLETO")), "");
        EXPECT_EQ(manager.requisicoes().size(), antes) << "another kind asks nothing";
    });
    manager.numeroAutomatico = QStringLiteral("0");
    // The lower-case kind still gets the manager's answer, here "0", which must stay distinct from
    // the empty text given for a kind that is not asked about.
    abre([&](TF_eDoc& j) { EXPECT_EQ(j.retornaNumeroAutomatico(QStringLiteral("nfe")), "0"); });
}

// ---------------------------------------------------------------- the load road's side steps

class ControlesRomaneio : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // Incoming invoice 4148's material 1001 with 100 units of withheld ICMS-ST (the item's
        // quantity; its 4 packing units do not count): invoice 8001 used 30 of them, invoice
        // 8002 50; 8002's row still says 20 were left to it.
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                      " codigo_material, quantidade, quantidade_und) VALUES (922701, 922700, 1001, 100, 4)"));
        // The available units are a running remainder: 100 less 30 leaves 70 here, and 70 less 50
        // leaves the 20 of the next row. Undoing invoice 8001 therefore has to raise the later row
        // by 30, to 50.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.controle_icmsst_retido (id_controle_icmsst_retido, sequencial_nota_entrada,"
                                      " sequencial_nota_saida, codigo_material, unidades_utilizadas, unidades_disponiveis)"
                                      " VALUES (1, 922700, 8001, 1001, 30, 70)"));
        conn().execute(QStringLiteral("INSERT INTO korva_ven.controle_icmsst_retido (id_controle_icmsst_retido, sequencial_nota_entrada,"
                                      " sequencial_nota_saida, codigo_material, unidades_utilizadas, unidades_disponiveis)"
                                      " VALUES (2, 922700, 8002, 1001, 50, 20)"));
        janela = std::make_unique<TF_eDoc>(nullptr);
    }
    void TearDown() override { janela.reset(); }
    // Gives the rows as "invoice:units left" joined by blanks, ordered by id so the text can be
    // compared directly. It reads through the test's own connection, so it also sees changes not
    // yet committed.
    QString controle()
    {
        QStringList r;
        auto st = conn().prepare(QStringLiteral("SELECT sequencial_nota_saida, unidades_disponiveis FROM korva_ven.controle_icmsst_retido"
                                                " WHERE sequencial_nota_entrada = 922700 ORDER BY id_controle_icmsst_retido"));
        st->execute();
        while (st->next())
            r << st->asString(0) + u':' + st->asString(1);
        return r.join(u' ');
    }
    std::unique_ptr<TF_eDoc> janela;
};

TEST_F(ControlesRomaneio, UnidadesDeICMSSTVoltamDentroDaTransacaoDoDesfazer)
{
    // A rolled-back undo: the units and the invoice's own rows are as before.
    conn().startTransaction();
    // The units are given back before the rows are deleted. An invoice without control rows
    // changes nothing, as the next test shows, so deleting first would leave 8002 at 20.
    janela->atualizarUnidadesICMSSTRetido(QStringLiteral("8001"));
    janela->excluirControleICMSSTRetido(8001);
    EXPECT_EQ(controle(), "8002:50") << "the other invoice has the 100 units less its own 50";
    // The rollback restores both steps, which proves that neither method commits by itself; the
    // caller's transaction decides.
    conn().rollback();
    EXPECT_EQ(controle(), "8001:70 8002:20");

    // A committed undo keeps them.
    conn().startTransaction();
    janela->atualizarUnidadesICMSSTRetido(QStringLiteral("8001"));
    janela->excluirControleICMSSTRetido(8001);
    conn().commit();
    EXPECT_EQ(controle(), "8002:50");
}

TEST_F(ControlesRomaneio, SemLinhasDeControleNadaMuda)
{
    // An invoice without rows, an empty text and a text that is no number all pass without an
    // error and without touching the balances.
    for (const char* saida : {"8099", "", "abc"}) {
        SCOPED_TRACE(saida);
        janela->atualizarUnidadesICMSSTRetido(QString::fromLatin1(saida));
        EXPECT_EQ(controle(), "8001:70 8002:20");
    }
    janela->excluirControleICMSSTRetido(8099);
    EXPECT_EQ(controle(), "8001:70 8002:20");
    // Every unit used by the others: nothing is left to give back.
    conn().execute(QStringLiteral("UPDATE korva_ven.controle_icmsst_retido SET unidades_utilizadas = 100 WHERE id_controle_icmsst_retido = 2"));
    // With 100 units used by invoice 8002, 100 less 100 leaves 0, and the stored 20 is kept and
    // not overwritten with zero.
    janela->atualizarUnidadesICMSSTRetido(QStringLiteral("8001"));
    EXPECT_EQ(controle(), "8001:70 8002:20");
}

TEST_F(ControlesRomaneio, ReclassificacaoSemORecursoNaoPostaNadaEODesfazerSegue)
{
    // Load 5001's order item 1 shipped from a stock account of product 9101 (its material
    // has an EFD item type) with a box of that product.
    const char* const linhas[] = {
        "UPDATE korva_mat.material SET codigo_tipo_item_efd = '04'"
        " WHERE codigo_material = (SELECT codigo_material FROM korva_ven.produto WHERE sequencial_produto = 9101)",
        "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, codigo_empresa) VALUES (1, 9101, 1)",
        "UPDATE korva_ven.item_pedido SET seq_conta_corrente_entrada = 1 WHERE sequencial_item_pedido = 1",
        "UPDATE korva_ven.item_pedido_lote SET sequencial_produto = 9101 WHERE id_item_pedido_lote = 1",
        "UPDATE korva_mat.integracao_api SET url = NULL WHERE UPPER(nome) LIKE '%BRIVANTOWEBHOOKS%'",
    };
    // The first four statements give the load an item that could be reclassified; the last clears
    // the webhook's URL. It is thus the missing URL, and not a lack of data, that the test relies
    // on.
    for (const char* l : linhas)
        conn().execute(QString::fromLatin1(l));
    korva::test::LoopbackServer servidor;
    int chamadas = 0;
    servidor.server().Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++chamadas;
        res.set_content(R"({"status":"OK"})", "application/json");
    });
    servidor.start();
    // Postings belong to the undo, which must go on without them, so neither a missing URL nor the
    // load text that is no number below may raise.
    EXPECT_NO_THROW(janela->postarReclassificacaoDesfazer(QStringLiteral("5001"), QStringLiteral("D")));
    EXPECT_NO_THROW(janela->postarReclassificacaoDesfazer(QStringLiteral("não é número"), QStringLiteral("D")));
    EXPECT_EQ(chamadas, 0);
}

TEST_F(ControlesRomaneio, ApuracaoSigSifFechadaDoDiaDoAbate)
{
    // Links purchase order 701 to its slaughter lot, and the lot to both the settlement and the
    // apuration. The slaughter is on 1 March and the settlement on 2 March, so the two dates can
    // be told apart in the last case.
    const char* const linhas[] = {
        "INSERT INTO korva_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data) VALUES (922701, 701, DATE '2024-03-01')",
        "INSERT INTO korva_pec.acerto (id_acerto, data_acerto, id_ordem_compra_gado) VALUES (922701, DATE '2024-03-02', 701)",
        "INSERT INTO korva_pec.acerto_lote_abate (id_acerto, id_lote_abate) VALUES (922701, 922701)",
        "INSERT INTO korva_pcp.sigsif_apuracao_abate (id_sigsif_apuracao_abate, codigo_empresa, data_abate) VALUES"
        " (922701, 1, DATE '2024-03-01')",
        "INSERT INTO korva_pcp.sigsif_apuracao_abate_lote (id_sigsif_apuracao_abate, id_lote_abate) VALUES (922701, 922701)",
    };
    for (const char* l : linhas)
        conn().execute(QString::fromLatin1(l));
    struct Caso {
        const char* nome;
        const char* sql;
        bool fechada;
    } casos[] = {
        {"aberta", nullptr, false},
        {"com data de fechamento, ainda A", "UPDATE korva_pcp.sigsif_apuracao_abate SET data_fechamento = DATE '2024-03-03'", false},
        {"fechada", "UPDATE korva_pcp.sigsif_apuracao_abate SET situacao = 'F'", true},
        {"de outro dia", "UPDATE korva_pcp.sigsif_apuracao_abate SET data_abate = DATE '2024-03-02'", false},
    };
    // The cases add up, as nothing is restored between them. The second shows that a closing date
    // alone does not close the apuration; the last still has situation "F" from the third, so its
    // false comes from the date, which now equals the settlement's day and not the slaughter's.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.sql)
            conn().execute(QString::fromLatin1(c.sql));
        EXPECT_EQ(janela->existeApuracaoSigSifFechada(701), c.fechada);
    }
    EXPECT_FALSE(janela->existeApuracaoSigSifFechada(702));
}

} // namespace
