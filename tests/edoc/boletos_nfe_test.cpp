// The boletos after an NF-e send and the Supplier Pay steps, on load 5901's demo NF-e: 59001
// (customer 211, two titles on Bradesco's account 12) and 59002 (customer 5902 financed
// by Supplier Pay, one title on Bradesco's account 13). The road follows the remittance type
// of the titles' account: the local boleto window, the registration platform (a loopback
// server), or nothing; the scheme's steps follow the customer's credit-analysis form, the
// NF-e's situation and emission form and the analysis type's FS-DA flag.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/support/ui/UiTestSupport.h"

#include "boletos/PlugBoleto.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// The registration platform is a loopback server that keeps what it is sent, printing and viewing
// files only add to a list, and some tests replace the boleto window through the
// gerarBoletosJanela hook. A test sets up rows, opens the manager window through abre(), acts
// inside it and then checks the log lines, the posted bodies and the tables.
class BoletosNFe : public korva::test::GerenciadorTest {
protected:
    korva::test::LoopbackServer plataforma;
    // The server answers on threads of its own, so the handler takes this lock before it touches
    // registrados.
    std::mutex m;
    std::vector<std::string> registrados;   // bodies posted to the platform's batch
    // acoesArquivo() hands out a shared object by reference. The actions found there are kept so
    // that TearDown can put them back; the replacements capture this and must not stay behind once
    // the fixture is gone.
    boleto::AcoesArquivo guardadas;
    // Files given to the printer or to the viewer, in one list; a test that needs to tell them
    // apart replaces one of the two actions.
    QStringList impressos;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // An environment variable belongs to the whole process, so TearDown removes it again.
        qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "chave-de-teste-da-instalacao-0123456789");
        guardadas = boleto::acoesArquivo();
        boleto::acoesArquivo().imprime = [this](const QString& f) { impressos << f; return true; };
        boleto::acoesArquivo().abre = [this](const QString& f) { impressos << f; return true; };
        // Accepts whatever is posted and numbers the replies by the bodies received so far: the
        // first gets pb-1, the second pb-2. A test that clears registrados starts the numbering
        // over.
        plataforma.server().Post("/api/v1/boletos/lote", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard<std::mutex> l(m);
            registrados.push_back(q.body);
            r.set_content(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"pb-)" + std::to_string(registrados.size())
                              + R"("}],"_falha":[]}})",
                          "application/json");
        });
        // Takes the id under either spelling of the parameter and reports that same id as issued,
        // so a boleto is ready at the first query.
        plataforma.server().Get("/api/v1/boletos", [](const httplib::Request& q, httplib::Response& r) {
            const std::string id = q.has_param("IdIntegracao") ? q.get_param_value("IdIntegracao") : q.get_param_value("idIntegracao");
            r.set_content(R"({"_dados":[{"situacao":"EMITIDO","idintegracao":")" + id + R"("}]})", "application/json");
        });
        // Printing takes two calls: this one returns the protocol P59, and the next handler serves
        // the PDF under that protocol.
        plataforma.server().Post("/api/v1/boletos/impressao/lote", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"_dados":{"protocolo":"P59"}})", "application/json");
        });
        plataforma.server().Get(R"(/api/v1/boletos/impressao/lote/P59)", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("%PDF-1.4 boleto", "application/pdf");
        });
        plataforma.start();
        plugboleto::Configuracao c;
        c.UrlConsultaBoletos = plataforma.url(QStringLiteral("/api/v1/boletos"));
        c.UrlLoteBoletos = plataforma.url(QStringLiteral("/api/v1/boletos/lote"));
        c.UrlSolicitaImpressao = plataforma.url(QStringLiteral("/api/v1/boletos/impressao/lote"));
        // Ends in a slash because the protocol follows it; with P59 it becomes the path of the
        // handler above.
        c.UrlBaixaImpressao = plataforma.url(QStringLiteral("/api/v1/boletos/impressao/lote/"));
        c.CnpjSoftwareHouse = QStringLiteral("11222333000181");
        c.TokenSoftwareHouse = QStringLiteral("0123456789abcdef0123456789abcdef");
        c.CnpjCedente = QStringLiteral("12345678000195");
        // No pause between queries, so the tests do not wait for a server that answers at once.
        c.esperaConsultaMs = 0;
        c.esperaLoteMs = 0;
        plugboleto::defineConfiguracao(c);
    }
    // Undoes what SetUp changed outside the fixture before the base class takes down its own part.
    void TearDown() override
    {
        boleto::acoesArquivo() = guardadas;
        qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
        GerenciadorTest::TearDown();
    }
    QVariant valor(const QString& sql, const std::vector<QVariant>& p = {}) { return conn().scalar(sql, p); }
    // Writes the situation straight into the row, without a send, so the boleto and Supplier Pay
    // steps can be tested apart from it. Form 1 is the normal emission form; other values come
    // from the caller.
    void autoriza(int id, int forma = 1)
    {
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', forma_emissao = :1 WHERE id_nota_fiscal = :2"),
                       {forma, id});
    }
    // The manager window on one NF-e (its page, the NF-e ticked under key 1), `acao` run inside.
    void abre(int id, const std::function<void(TF_eDoc&)>& acao)
    {
        // The window must exist before gerenciarNFe is called on it, and the handler registered
        // next is what runs when it is shown.
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            // Ticks the NF-e before acao runs, because the steps under test work on the ticked
            // documents.
            j.selecionarNFe();
            acao(j);
            return ModalResult::Cancel;
        });
        // Returns once the handler has closed the window with Cancel, so acao may capture the
        // caller's locals by reference. The window is deleted right after; a test that needs its
        // log lines later has to copy them inside acao.
        F_eDoc->gerenciarNFe(id);
        delete F_eDoc;
    }
    // Keeps the order of the log and compares the colour exactly, so an expected list checks the
    // sequence too.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
    static QString log(TF_eDoc& j) { return j.RichProgresso()->toPlainText(); }
};

// ---------------------------------------------------------------- the road by remittance type

TEST_F(BoletosNFe, ORemessaDaContaEscolheORoteiro)
{
    // Account 12's remittance type and the means of payment are the two inputs; roteiro is the
    // road they must lead to.
    struct Caso {
        const char* nome;
        const char* remessa;    // account 12's type (nullptr: none)
        bool cartao;            // the order is paid by card
        const char* roteiro;    // "local", "plataforma" or "nenhum"
    };
    // A missing type behaves as SM. An order paid by card closes the local road but not the
    // platform's: SM with a card does nothing, PA with a card still registers both titles.
    const Caso casos[] = {
        {"SM", "SM", false, "local"},
        {"sem tipo conta como SM", nullptr, false, "local"},
        {"PM", "PM", false, "plataforma"},
        {"PA", "PA", false, "plataforma"},
        {"PA só com cartão ainda registra", "PA", true, "plataforma"},
        {"SM só com cartão não abre a janela", "SM", true, "nenhum"},
        {"outro tipo não faz nada", "CB", false, "nenhum"},
    };
    autoriza(59001);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An invalid QVariant is bound as NULL, which is how the case without a type gets its
        // empty column.
        conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET tipo_remessa = :1 WHERE sequencial_conta_corrente = 12"),
                       {c.remessa ? QVariant(QString::fromLatin1(c.remessa)) : QVariant()});
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET id_especie_cobranca = :1 WHERE sequencial_pedido = 5901"),
                       {c.cartao ? QVariant(5915) : QVariant()});
        // Forgets the numbers and ids of the previous case. Otherwise the count of two at the end
        // of a platform case could be met by what an earlier one had stored.
        conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = NULL, id_integracao_plugboleto = NULL"
                                      " WHERE sequencial_titulo_receber IN (5901, 5902)"));
        registrados.clear();
        QList<TOperacaoBoleto> janela;
        abre(59001, [&](TF_eDoc& j) {
            // Stands in for the local window and records the operation asked for. Returning true
            // reports success, which brings the green closing line.
            j.gerarBoletosJanela = [&](TF_eDocImpressaoBoleto& b, TOperacaoBoleto op) {
                EXPECT_EQ(b.Empresa(), 1);
                EXPECT_EQ(b.EnviaBoletoApenasSeNaoExistir(), 1);
                janela << op;
                return true;
            };
            j.gerarBoletosNFe(j.Q_NFeSelecionada());
            const QString texto = log(j);
            const QString roteiro = QString::fromLatin1(c.roteiro);
            EXPECT_EQ(janela.size(), roteiro == QLatin1String("local") ? 1 : 0) << texto.toStdString();
            // An equality between two conditions checks both directions: the line must be there on
            // the local road and absent on the others.
            EXPECT_EQ(linhas(j, ResultColor::Green).contains(QStringLiteral("Geração dos Boletos Concluída...")),
                      roteiro == QLatin1String("local"));
            EXPECT_EQ(texto.contains(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")),
                      roteiro == QLatin1String("plataforma"));
            // Titles 5901 and 5902 are posted one by one, so two bodies arrive rather than one
            // batch of two.
            EXPECT_EQ(registrados.size(), roteiro == QLatin1String("plataforma") ? 2u : 0u);
            // The road that does nothing is no failure, so it must leave no red line.
            if (roteiro == QLatin1String("nenhum"))
                EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << texto.toStdString();
        });
        if (QString::fromLatin1(c.roteiro) == QLatin1String("plataforma")) {
            // Own numbers made before the send, the platform's ids stored, the PDF printed.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber IN (5901, 5902)"
                                           " AND numero_titulo_banco IS NOT NULL AND id_integracao_plugboleto IS NOT NULL")).toInt(),
                      2);
        }
        // korva.clausula_in holds number lists under a key for the statements to select by. Rows
        // left under these keys would join the next case's selection.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave IN (7, 9, 10, 12, 13)")).toInt(), 0);
    }
}

// The boleto data's daily interest: the customer's own percentage when it charges its own,
// else its collection kind's, as a fraction.
TEST_F(BoletosNFe, JurosDoBoletoPeloClienteOuPelaEspecie)
{
    // Customer and collection kind are read from title 5903 itself, so the updates below reach the
    // rows its boleto data is built from.
    const qint64 cliente = valor(QStringLiteral("SELECT codigo_cliente FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 5903")).toLongLong();
    const qint64 especie = valor(QStringLiteral("SELECT id_especie_cobranca FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 5903")).toLongLong();
    // A missing title would give 0 here, and the updates would then change nothing; the test stops
    // instead.
    ASSERT_GT(cliente, 0);
    ASSERT_GT(especie, 0);
    // A third percentage that must not be used: if the title's own value were taken, MORA would be
    // 0.09, which no case expects.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET percentual_mora_diaria = 9 WHERE sequencial_titulo_receber = 5903"));
    struct Caso {
        const char* nome;
        int usaPropria;
        QVariant percentualCliente, percentualEspecie;
        double mora;
    };
    // Percentages come back divided by 100. With the customer's flag at 1 its 6 gives 0.06; with
    // the flag at 0 the same 6 is passed over and the kind's 3 gives 0.03. Two nulls give 0 rather
    // than null.
    const Caso casos[] = {
        {"cliente com a sua", 1, 6.0, 3.0, 0.06},
        {"cliente sem a sua", 0, 6.0, 3.0, 0.03},
        {"especie sem juros", 0, QVariant(), QVariant(), 0.0},
    };
    // Gives a missing percentage the type of a number, so it is bound as a null number and not as
    // a value without a type.
    auto nulo = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::Double)); };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_fin.cliente SET utiliza_mora_diaria = :1, percentual_mora_diaria = :2 WHERE codigo_cliente = :3"),
                       {c.usaPropria, nulo(c.percentualCliente), cliente});
        conn().execute(QStringLiteral("UPDATE korva_fin.especie_cobranca SET percentual_mora_diaria = :1 WHERE id_especie_cobranca = :2"),
                       {nulo(c.percentualEspecie), especie});
        platform::db::Query q(boleto::SqlParametrosPlugBoleto());
        // Both optional parts of the statement are switched with false first and then CRITERIO-00
        // alone with true, so the outcome does not hang on how the text comes.
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
        AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-00")}, true);
        // Emptied before the insert, so that key 10 names title 5903 and no other.
        LimpaClausulaIn(10);
        InsereClausulaIn(10, 5903);
        q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
        // Today at midnight, so the time of day plays no part in the interest.
        q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        q.open();
        ASSERT_FALSE(q.isEmpty());
        EXPECT_NEAR(q.fieldByName(QStringLiteral("MORA")).asFloat(), c.mora, 1e-9);
    }
}

// The same NF-e goes through twice, with and without a digitable line in the selection, and the
// operation given to the window has to change with it.
TEST_F(BoletosNFe, ALinhaDigitavelDaPrimeiraNotaEscolheReenvio)
{
    autoriza(59001);
    for (const bool digitada : {false, true}) {
        SCOPED_TRACE(digitada);
        QList<TOperacaoBoleto> ops;
        abre(59001, [&](TF_eDoc& j) {
            // Reports failure on purpose: the operation is recorded and the red line for a failed
            // send is checked in the same run.
            j.gerarBoletosJanela = [&](TF_eDocImpressaoBoleto&, TOperacaoBoleto op) {
                ops << op;
                return false;
            };
            // The line is a literal in the selection, not a stored boleto, so the choice can be
            // seen to come from the LINHA_DIGITAVEL column of the query handed over.
            platform::db::Query selecao(QStringLiteral("SELECT ID_NOTA_FISCAL, SITUACAO, %1 LINHA_DIGITAVEL FROM KORVA_NFE.NOTA_FISCAL"
                                                       " WHERE ID_NOTA_FISCAL = 59001")
                                            .arg(digitada ? QStringLiteral("'00190000090123456700000000001178000000150000'")
                                                          : QStringLiteral("NULL")));
            j.gerarBoletosNFe(selecao);
            EXPECT_TRUE(linhas(j, ResultColor::Red).contains(QStringLiteral("Falha no Envio dos Boletos!")));
        });
        // Comparing whole lists also proves that the window was asked exactly once.
        EXPECT_EQ(ops, QList<TOperacaoBoleto>{digitada ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar});
    }
}

// After a send the log parts the documents' results from the boletos with a blank line of its
// own, before the boleto road (which opens with its blank line).
TEST_F(BoletosNFe, EnvioSeparaOsResultadosDosBoletosComUmaLinhaEmBranco)
{
    // No trip upload after the send: its lines would follow the boletos.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_monitoramento_viagem = 0 WHERE codigo_empresa = 1"));
    // Filled inside the window and checked after it has closed, since the log goes away with the
    // window.
    QStringList textos;
    abre(59001, [&](TF_eDoc& j) {
        j.gerarBoletosJanela = [&](TF_eDocImpressaoBoleto&, TOperacaoBoleto) { return true; };
        // Goes through the send button, so the boletos start as part of the send and not by a
        // direct call as in the other tests.
        j.btnEnviaClick();
        for (const auto& l : j.RichProgresso()->lines())
            textos << l.text;
    });
    // With a regular expression indexOf needs the whole line to match, so the result line must end
    // in this text.
    const qsizetype resultado = textos.indexOf(QRegularExpression(QStringLiteral("NFe: .* : Autorizado o uso da NF-e")));
    const qsizetype boletos = textos.indexOf(QStringLiteral("Iniciando geração e envio dos Boletos..."));
    ASSERT_GE(resultado, 0) << textos.join(u'\n').toStdString();
    // The result stands at n, the blank lines at n + 1 and n + 2, and the boletos open at n + 3.
    // One blank closes the send and the other belongs to the boletos.
    ASSERT_EQ(boletos, resultado + 3) << textos.join(u'\n').toStdString();
    EXPECT_EQ(textos.mid(resultado + 1, 2), (QStringList{QString(), QString()})) << textos.join(u'\n').toStdString();
    EXPECT_EQ(textos.last(), "Geração dos Boletos Concluída...") << textos.join(u'\n').toStdString();
}

TEST_F(BoletosNFe, ORoteiroLocalGeraGuardaEImprimeOsBoletos)
{
    autoriza(59001);
    // The demo's account is still under homologation: each boleto says so.
    for (int i = 0; i < 2; ++i)
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    // No hook is set here, so the local window itself makes, stores and prints the two boletos.
    abre(59001, [&](TF_eDoc& j) {
        j.gerarBoletosNFe(j.Q_NFeSelecionada());
        const QStringList verdes = linhas(j, ResultColor::Green);
        EXPECT_TRUE(log(j).contains(QStringLiteral("Iniciando geração e envio dos Boletos...")));
        EXPECT_TRUE(verdes.contains(QStringLiteral("Geração dos Boletos Concluída..."))) << log(j).toStdString();
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (5901, 5902)"))
                  .toInt(),
              2);
    EXPECT_FALSE(impressos.isEmpty());
    // The selections used on the way are emptied again at the end of the run.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave IN (7, 9)")).toInt(), 0);
}

// The printer refuses the merged boletos: they are stored and sent all the same, so the log
// says the print failed (and where the PDF is), never that the send failed.
TEST_F(BoletosNFe, ImpressaoRecusadaNaoEhFalhaDoEnvio)
{
    autoriza(59001);
    for (int i = 0; i < 2; ++i)
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    QStringList recusados;
    // Replaces the print action alone. The viewer action from SetUp stays, which is why the
    // refused file can still turn up in impressos.
    boleto::acoesArquivo().imprime = [&](const QString& f) { recusados << f; return false; };
    abre(59001, [&](TF_eDoc& j) {
        j.gerarBoletosNFe(j.Q_NFeSelecionada());
        const QStringList vermelhas = linhas(j, ResultColor::Red);
        EXPECT_FALSE(vermelhas.contains(QStringLiteral("Falha no Envio dos Boletos!"))) << log(j).toStdString();
        // Leaves the lambda when the count is wrong, before first() is called on an empty list.
        // The checks after the window still run, and they use value(0), which tolerates an empty
        // list.
        ASSERT_EQ(recusados.size(), 1);
        EXPECT_TRUE(vermelhas.contains(QStringLiteral("Boletos gerados, mas a impressão falhou. O PDF dos boletos está em: ") + recusados.first()))
            << log(j).toStdString();
    });
    // The message sends the user to this path, so the PDF must not be removed when printing fails.
    EXPECT_TRUE(QFile::exists(recusados.value(0)));
    EXPECT_TRUE(impressos.contains(recusados.value(0))) << "the refused PDF is opened in the viewer, to be saved or printed elsewhere";
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (5901, 5902)"))
                  .toInt(),
              2);
}

TEST_F(BoletosNFe, ContasDosTitulosPrecisamDeHomologacao)
{
    struct Caso {
        const char* nome;
        const char* preparo;   // one statement
        bool passa;
        bool aviso;            // the homologation warning is shown
    };
    // A row for account 12 and its collection kind is enough to pass, even with homologado at 0;
    // without the row the check refuses and warns. An NF-e without titles is refused too, but
    // without a warning.
    const Caso casos[] = {
        {"conta e espécie homologadas", "UPDATE korva_fin.homologacao_boleto SET homologado = 0 WHERE id_homologacao_boleto = 5901", true, false},
        {"sem homologação", "DELETE FROM korva_fin.homologacao_boleto WHERE id_homologacao_boleto = 5901", false, true},
        {"título de cartão passa sem homologação",
         "UPDATE korva_fin.titulo_receber SET codigo_autorizacao_cartao = '004217' WHERE sequencial_titulo_receber IN (5901, 5902)", true,
         false},
        {"sem títulos", "DELETE FROM korva_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 8901", false, false},
    };
    autoriza(59001);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Back to the demo's rows: homologation under way, no card titles, both titles related.
        conn().execute(QStringLiteral("DELETE FROM korva_fin.homologacao_boleto WHERE id_homologacao_boleto = 5901"));
        // Puts back what an earlier case deleted, so the cases do not depend on their order.
        // preparo runs after this and makes the single change that sets a case apart.
        conn().execute(QStringLiteral("INSERT INTO korva_fin.homologacao_boleto (id_homologacao_boleto, id_especie_cobranca,"
                                      " sequencial_conta_corrente, homologado) VALUES (5901, 5913, 12, 0)"));
        conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET codigo_autorizacao_cartao = NULL"
                                      " WHERE sequencial_titulo_receber IN (5901, 5902)"));
        conn().execute(QStringLiteral("DELETE FROM korva_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 8901"));
        conn().execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                      " SELECT sequencial_titulo_receber, 8901 FROM korva_fin.titulo_receber"
                                      " WHERE sequencial_titulo_receber IN (5901, 5902)"));
        conn().execute(QString::fromUtf8(c.preparo));
        // Registered before the window opens, because the warning is raised while the check runs
        // inside it.
        if (c.aviso)
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não está homologada a impressão de boleto para a conta 0098765-1"));
        abre(59001, [&](TF_eDoc& j) {
            // The check is called by itself here, so the test fills key 7 with the one NF-e whose
            // titles are to be looked at.
            conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 7"));
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (7, 59001)"));
            EXPECT_EQ(j.verificaContasBoleto(), c.passa);
        });
    }
}

TEST_F(BoletosNFe, NossoNumeroSoParaQuemNaoTemEFalhaPulaOTitulo)
{
    // PA leads to the platform, the road on which the numbers are made before the titles are sent.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET tipo_remessa = 'PA' WHERE sequencial_conta_corrente = 12"));
    autoriza(59001);
    // The first row carries the "no number yet" mark, the second its own number.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = '.' WHERE sequencial_titulo_receber = 5901"));
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = '00000000042'"
                                  " WHERE sequencial_titulo_receber = 5902"));
    abre(59001, [&](TF_eDoc& j) { j.gerarBoletosNFe(j.Q_NFeSelecionada()); });
    // A number already there is kept as it is. The dot on title 5901 counts as none and gives way
    // to a new number of 11 digits' width.
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 5902")).toString(),
              QStringLiteral("00000000042"));
    const QString novo = valor(QStringLiteral("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 5901")).toString();
    EXPECT_NE(novo, QStringLiteral("."));
    EXPECT_EQ(novo.size(), 11);
    EXPECT_EQ(registrados.size(), 2u);

    // A numbering the range refuses: that title is named and not sent, the other goes on.
    registrados.clear();
    // Title 5901 alone loses its number again; 5902 still has one and so does not depend on the
    // range.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = NULL, id_integracao_plugboleto = NULL"
                                  " WHERE sequencial_titulo_receber = 5901"));
    // An end of 0 leaves the account no number to give, so the numbering of 5901 fails.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET nosso_numero_fim = 0 WHERE sequencial_conta_corrente = 12"));
    abre(59001, [&](TF_eDoc& j) {
        j.gerarBoletosNFe(j.Q_NFeSelecionada());
        const QString vermelhas = linhas(j, ResultColor::Red).join(u'\n');
        EXPECT_TRUE(vermelhas.contains(QStringLiteral("Não foi possível gerar o nosso número do título 5901"))) << log(j).toStdString();
        EXPECT_TRUE(vermelhas.contains(QStringLiteral("A faixa de nosso-número acabou"))) << vermelhas.toStdString();
    });
    // One body, and it carries the number of 5902, so the failure of the first title neither
    // stopped the second nor was sent along with it.
    ASSERT_EQ(registrados.size(), 1u);
    EXPECT_NE(registrados[0].find("00000000042"), std::string::npos);
    // A failed numbering leaves the column null, so the title still counts as one without a
    // number.
    EXPECT_TRUE(valor(QStringLiteral("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 5901")).isNull());
}

// ---------------------------------------------------------------- Supplier Pay

TEST_F(BoletosNFe, SupplierPayFaturaPelaFormaDeAnaliseEPeloFsda)
{
    struct Caso {
        const char* nome;
        int forma;              // the analysis type's credit-analysis form
        int fsda;               // SUPPLIER_ENVIO_NFE_FSDA
        const char* situacao;
        int emissao;            // the NF-e's emission form
        bool faturada;
    };
    // Billing needs analysis form 2 together with an authorised NF-e, or one in processing if its
    // emission form is 5 and the flag is 1. The flag does not matter once the NF-e is authorised,
    // and it does not help a normal emission in processing or a document still being typed.
    const Caso casos[] = {
        {"autorizada normal", 2, 0, "A", 1, true},
        {"outra forma de análise", 1, 0, "A", 1, false},
        {"FS-DA autorizada sem permissão", 2, 0, "A", 5, true},
        {"FS-DA em processamento sem permissão", 2, 0, "P", 5, false},
        {"FS-DA em processamento com permissão", 2, 1, "P", 5, true},
        {"normal em processamento", 2, 1, "P", 1, false},
        {"em digitação", 2, 1, "D", 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The steps of the previous case would otherwise be counted at the end of this one.
        conn().execute(QStringLiteral("DELETE FROM korva_ven.supplier_pay_etapa"));
        conn().execute(QStringLiteral("UPDATE korva_fin.tipo_analise_credito SET forma_analise_credito = :1, supplier_envio_nfe_fsda = :2"
                                      " WHERE id_tipo_analise_credito = 5901"),
                       {c.forma, c.fsda});
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = :1, forma_emissao = :2 WHERE id_nota_fiscal = 59002"),
                       {QString::fromLatin1(c.situacao), c.emissao});
        abre(59002, [&](TF_eDoc& j) {
            edoc::nfe(j).enviarFaturamentoSupplierPay();
            edoc::nfe(j).solicitarBoletosSupplierPay();
            const QStringList verdes = linhas(j, ResultColor::Green);
            const QStringList esperadas{QStringLiteral("Supplier Pay - Faturamento OK"), QStringLiteral("Supplier Pay - Boletos Ok")};
            // Both calls are made in each case, so this shows that the two steps follow the same
            // condition and log in the order billing, boletos.
            EXPECT_EQ(verdes, c.faturada ? esperadas : QStringList());
            // An NF-e outside the scheme's conditions is passed over in silence, without even the
            // line that announces the sending.
            if (!c.faturada)
                EXPECT_TRUE(j.RichProgresso()->lines().empty()) << log(j).toStdString();
            else
                EXPECT_TRUE(log(j).contains(QStringLiteral("Supplier Pay - Enviando Faturamento ...NFE 59002")));
        });
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_ven.supplier_pay_etapa WHERE id_nota_fiscal = 59002")).toInt(),
                  c.faturada ? 2 : 0);
    }
}

TEST_F(BoletosNFe, SupplierPayRecusaMantemASituacaoEFicaPendente)
{
    autoriza(59002);
    // A row here makes the named step refuse this NF-e with the given message; the other steps
    // still answer.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.supplier_pay_recusa (id_nota_fiscal, etapa, mensagem)"
                                  " VALUES (59002, 'enviarfaturamento', 'Limite de crédito do cliente excedido')"));
    // A refused billing is written to the log in red and does not throw, unlike a refused
    // pre-authorisation or cancellation.
    abre(59002, [&](TF_eDoc& j) {
        edoc::nfe(j).enviarFaturamentoSupplierPay();
        EXPECT_TRUE(linhas(j, ResultColor::Red).join(u' ').contains(QStringLiteral("Limite de crédito do cliente excedido")))
            << log(j).toStdString();
        // The boletos step is asked all the same and answers on its own.
        edoc::nfe(j).solicitarBoletosSupplierPay();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Supplier Pay - Boletos Ok")));
    });
    // A/F reads as still authorised, with F marking the billing that is owed. The mark is what the
    // second half of the test looks for.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || '/' || supplier_pay_pendente FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59002"))
                  .toString(),
              QStringLiteral("A/F"));

    // The next resolve, on a page that lists it, bills it and clears the mark.
    conn().execute(QStringLiteral("DELETE FROM korva_ven.supplier_pay_recusa"));
    abre(59002, [&](TF_eDoc& j) {
        // Unticks the NF-e that abre() has ticked, so the pending one has to be found through the
        // page and not through the selection.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 1"));
        const QList<double> pendentes = edoc::nfe(j).pendentesSupplierPay(QStringLiteral("F"));
        EXPECT_EQ(pendentes, QList<double>{59002});
        // The pending ids are passed in, since nothing is ticked any more; success then clears the
        // mark and leaves the situation at A.
        edoc::nfe(j).enviarFaturamentoSupplierPay(pendentes);
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Supplier Pay - Faturamento OK")));
    });
    EXPECT_TRUE(valor(QStringLiteral("SELECT supplier_pay_pendente FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59002")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59002")).toString(), QStringLiteral("A"));
}

TEST_F(BoletosNFe, SupplierPayPreAutorizacaoRecusadaParaOEnvio)
{
    abre(59002, [&](TF_eDoc& j) {
        // Run once without a refusal, so that the exception further down can be put down to the
        // row inserted in between.
        edoc::nfe(j).validarPreAutorizacoesSupplierPay();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok")));
        conn().execute(QStringLiteral("INSERT INTO korva_ven.supplier_pay_recusa (id_nota_fiscal, etapa, mensagem)"
                                      " VALUES (59002, 'revalidarpreautorizacao', 'Pré-autorização vencida')"));
        try {
            edoc::nfe(j).validarPreAutorizacoesSupplierPay();
            ADD_FAILURE() << "a refused pre-authorisation stops the send";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Pré-autorização vencida"))) << e.message().toStdString();
        }
    });
    // The NF-e stays in typing, which shows that the refusal came before the document changed.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59002")).toString(), QStringLiteral("D"));
}

TEST_F(BoletosNFe, SupplierPayCancelamento)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        bool chama;       // the package is called
        bool recusa;
    };
    // The first case leaves the situation at C and clears the date alone, so it is the
    // cancellation date that decides. The fourth uses a statement that changes nothing, because
    // the rows set before it already describe a cancelled NF-e that has yet to be un-billed.
    const Caso casos[] = {
        {"não cancelada", "UPDATE korva_nfe.nota_fiscal SET data_cancelamento = NULL WHERE id_nota_fiscal = 59002", false, false},
        {"já descancelada no Supplier Pay", "UPDATE korva_nfe.nota_fiscal SET supplier_pay_data_cancelada = SYSDATE WHERE id_nota_fiscal = 59002",
         false, false},
        {"pedido sem transação", "UPDATE korva_ven.pedido SET supplier_codigo_transacao = NULL WHERE sequencial_pedido = 5902", false, false},
        {"cancelada", "SELECT 1 FROM dual", true, false},
        {"recusada", "INSERT INTO korva_ven.supplier_pay_recusa (id_nota_fiscal, etapa, mensagem) VALUES (59002, 'cancelarfaturamento',"
                     " 'Faturamento já liquidado')",
         true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("DELETE FROM korva_ven.supplier_pay_recusa"));
        conn().execute(QStringLiteral("DELETE FROM korva_ven.supplier_pay_etapa"));
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET supplier_codigo_transacao = 'SP-5902' WHERE sequencial_pedido = 5902"));
        // Starts each case from a cancelled NF-e with no Supplier Pay cancellation and no pending
        // mark, whatever the case before has left.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'C', data_cancelamento = SYSDATE,"
                                      " supplier_pay_data_cancelada = NULL, supplier_pay_pendente = NULL WHERE id_nota_fiscal = 59002"));
        conn().execute(QString::fromUtf8(c.preparo));
        abre(59002, [&](TF_eDoc& j) {
            // A refusal comes out as an exception here, so it is checked apart from the runs that
            // end normally.
            if (c.recusa) {
                EXPECT_THROW(edoc::nfe(j).cancelarFaturamentoSupplierPay(59002), platform::db::Error);
            } else {
                edoc::nfe(j).cancelarFaturamentoSupplierPay(59002);
                EXPECT_EQ(linhas(j, ResultColor::Green).contains(QStringLiteral("Supplier Pay - Cancelamento Ok")), c.chama);
            }
            if (!c.chama)
                EXPECT_TRUE(j.RichProgresso()->lines().empty());
        });
        // A refused call leaves no step behind, so the row count follows the success and not the
        // attempt.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_ven.supplier_pay_etapa WHERE etapa = 'cancelarfaturamento'")).toInt(),
                  c.chama && !c.recusa ? 1 : 0);
        // A refusal keeps the NF-e cancelled and leaves the un-billing for the next resolve.
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao || '/' || NVL(supplier_pay_pendente, '-') FROM korva_nfe.nota_fiscal"
                                       " WHERE id_nota_fiscal = 59002")).toString(),
                  c.recusa ? QStringLiteral("C/C") : QStringLiteral("C/-"));
    }
}

} // namespace

// A send whose reply was lost leaves the NF-e in processing; the resolve that finds it
// authorised runs the send's later steps for it: the boletos of its titles (asked to make
// only those not made yet), and nothing when the document is still not authorised.
TEST_F(BoletosNFe, ResolveQueAutorizaGeraOsBoletosDaNota)
{
    // Read from the row so that the document placed in the manager carries the same access key as
    // the NF-e.
    const QString chave = valor(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59001")).toString();
    const struct {
        const char* nome;
        const char* servidor;   // the situation the manager holds
        const char* resolve;    // the resolve's reply (empty: the manager's own)
        const char* situacao;
        int boletos;            // boleto runs
    } casos[] = {
        {"autorizada na SEFAZ", "AUTORIZADA", "", "A", 1},
        {"ainda sem veredito", "RECEBIDA", "EXCEPTION|EspdManNFeException|Certificado vencido em 01/12/2026", "P", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Back to processing without a protocol for each case, since the first one ends with the
        // NF-e authorised.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P', numero_protocolo = NULL WHERE id_nota_fiscal = 59001"));
        korva::test::DocumentoManager doc;
        doc.chave = chave;
        doc.situacao = QString::fromLatin1(c.servidor);
        doc.numero = QStringLiteral("59001");
        doc.serie = QStringLiteral("1");
        doc.xml = QStringLiteral("<nfeProc>xml</nfeProc>");
        doc.protocolo = QStringLiteral("150260000499999");
        doc.dataAutorizacao = QStringLiteral("17/12/2026 10:00:00");
        // The manager now holds the verdict that the database lacks; the resolve has to bring the
        // two together.
        manager.documento(doc);
        // Scripts a failing reply for the second case. In the first the manager answers from the
        // document above.
        if (*c.resolve)
            manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/resolve"), QStringList{QString::fromLatin1(c.resolve)});
        QList<TOperacaoBoleto> janela;
        abre(59001, [&](TF_eDoc& j) {
            // Counts the boleto runs, so the case without a verdict can show that the window was
            // not asked for.
            j.gerarBoletosJanela = [&](TF_eDocImpressaoBoleto& b, TOperacaoBoleto op) {
                EXPECT_EQ(b.EnviaBoletoApenasSeNaoExistir(), 1) << "titles with a boleto keep it";
                janela << op;
                return true;
            };
            j.btnResolveClick();
            if (c.boletos)
                EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Geração dos Boletos Concluída..."))) << log(j).toStdString();
        });
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59001")).toString(),
                  QLatin1String(c.situacao));
        EXPECT_EQ(janela.size(), c.boletos);
        if (c.boletos)
            EXPECT_EQ(janela.first(), TOperacaoBoleto::opEnviar);
    }
}
