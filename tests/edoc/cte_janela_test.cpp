// The CT-e road of the document manager on the demo database against the loopback manager
// and the loopback insurer: the send with its verdicts and the endorsement that follows,
// the checks that keep a CT-e in typing, resolve and discard, the cancellation replies, the
// modes and the status (a mode the database refuses to record), the endorsement replies on
// their own, and the mark the transport pages' lists carry.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/soap/FakeAverbacao.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/mdfe/PaginaMDFe.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::DocumentoManager;
using korva::test::FakeAverbacao;
using korva::test::FakeManager;
using korva::test::RespostaManager;
using korva::test::VereditoManager;
using platform::ui::ModalResult;
using platform::ui::ResultColor;

namespace {

// Fixture shared by the tests below. A test arranges rows through conn(), scripts replies on the
// loopback manager or on `seguradora`, and calls abre, which fills the id list, builds the window
// and runs the test's action while it is shown. Inside the action marca sets the ticks and linhas
// and log read the progress log; after abre returns, coluna and seguro read what reached the
// database. Scripts and expected dialogs have to be in place before the click that uses them,
// because the click runs the whole operation before it returns.
class GerenciadorCTe : public korva::test::GerenciadorTest {
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so the insurer starts a test with no
    // calls recorded. Within one test the calls pile up over the rounds of a loop, so a loop has
    // to compare against the count it started from.
    FakeAverbacao seguradora;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // The value is compared later with the password the insurer received, so a change here
        // must be made in EnviaOCTeEmDigitacaoQueVoltaAutorizadoEAverbado too.
        qputenv("KORVA_AVERBACAO_SENHA", "senha-atm");
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process: left set, the password would still be
        // there for the tests that run after this one.
        qunsetenv("KORVA_AVERBACAO_SENHA");
        GerenciadorTest::TearDown();
    }
    QVariant coluna(qint64 id, const char* c)
    {
        // The column name is spliced into the text because a bind parameter can stand for a value
        // but not for an identifier; the id is bound. Pass column names as literals from the test
        // itself.
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fis.cte WHERE id_cte = :1").arg(QLatin1String(c)), {id});
    }
    QVariant seguro(qint64 id, const char* c)
    {
        // Same reading as coluna, on the insurance row. It selects by id_cte and takes one value,
        // so it suits CT-e that have a single row in cte_seguro.
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fis.cte_seguro WHERE id_cte = :1").arg(QLatin1String(c)), {id});
    }
    // The access key is what ties a row of the database to a document on the loopback manager, so
    // verdicts and documents are scripted under the key read here and not under a literal.
    QString chave(qint64 id) { return coluna(id, "chave_acesso").toString(); }
    // The manager opened on CT-e 7701 to 7703; `acao` runs while it is shown.
    void abre(const std::function<void(TF_eDoc&)>& acao, const QList<int>& ids = {7701, 7702, 7703})
    {
        // Key 15 is emptied first because several tests call abre in a loop; without this the ids
        // of the round before would join the list of the next one.
        LimpaClausulaIn(15);
        for (int id : ids)
            InsereClausulaIn(15, id);
        // The window goes into the global F_eDoc and is left alive on return, so a test can still
        // read its log after it has closed. A test that calls abre again, or goes on to something
        // else, deletes it itself once it has finished reading.
        F_eDoc = new TF_eDoc(nullptr);
        // The handler is registered before the window is opened, since the call below shows it
        // modally and comes back after it has closed. Capturing `acao` by reference is fine for
        // that reason: it runs while abre is still on the stack. Cancel is the result that ends
        // the modal window.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarCTe();
    }
    // Ticks exactly the given CT-e in the visible list.
    static void marca(TF_eDoc& j, const QList<int>& ids)
    {
        // Writes SEL on each row and not just on the given ids, so ticks from an earlier call, or
        // those the list opened with, are cleared: an empty list unticks everything. An id that is
        // not in the list is passed over without a complaint. The toolbar follows these posts,
        // which MarcarUmCTManualSoDeixaImprimir relies on.
        platform::db::Query& q = j.retornaQueryAtiva();
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(ids.contains(int(q.fieldByName(QStringLiteral("ID_CTE")).asInteger())) ? 1 : 0);
            q.post();
        }
    }
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        // Blank lines are left out. Mind how the result is queried: contains(text) on a string
        // list needs a whole line to be equal, while filter(text) keeps the lines that have the
        // text somewhere in them. Tests use filter where the line ends in something they do not
        // fix, such as a protocol number.
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor && !l.text.isEmpty())
                r << l.text;
        return r;
    }
    // Streamed into the assertions, so that a failing one prints the whole log and not just the
    // missing line.
    static std::string log(TF_eDoc& j) { return j.RichProgresso()->toPlainText().toStdString(); }
    int envios() const
    {
        // Each comparison adds 0 or 1, so the result is the number of requests whose path is
        // exactly the send's; status, print and other requests do not count. It looks at the
        // fixture's manager, not at one a test creates for itself.
        int n = 0;
        for (const auto& r : manager.requisicoes())
            n += r.caminho == QLatin1String("/ManagerAPIWeb/cte/envia");
        return n;
    }
    void naoAutorizado(qint64 id, const char* situacao)
    {
        manager.documento(DocumentoManager{chave(id), QString::fromLatin1(situacao), QStringLiteral("105"), QStringLiteral("Lote em processamento"),
                                           coluna(id, "numero_documento").toString(), QStringLiteral("1")});
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'P' WHERE id_cte = :1"), {id});
    }
};

TEST_F(GerenciadorCTe, EnviaOCTeEmDigitacaoQueVoltaAutorizadoEAverbado)
{
    abre([&](TF_eDoc& j) {
        EXPECT_TRUE(edoc::cte(j).ativa());
        EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("LblDanfeDacte"))->text(), "DACTE");
        // No marca call comes before this click: the send works on the ticks the list opens with,
        // which is why the test can check further down that the paper CT-e 7703 was left alone.
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("CTe: 7701 : Resultado: 100  Autorizado o uso do CT-e"))) << log(j);
        // The line goes on with the protocol number, so it is searched by its beginning, and the
        // size of 1 also catches an endorsement that is reported twice.
        EXPECT_TRUE(linhas(j, ResultColor::Green).filter(QStringLiteral("Averbação Seguro. CTe 7701 Averbado com Sucesso! Protocolo Averbação: ")).size() == 1)
            << log(j);
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << log(j);
    });
    // From here on the values are read back from the database with the window closed, so they show
    // what was stored and not what the list displayed.
    EXPECT_EQ(coluna(7701, "situacao").toString(), "A");
    EXPECT_FALSE(coluna(7701, "numero_protocolo").toString().isEmpty());
    EXPECT_TRUE(coluna(7701, "arquivo_cte").toString().startsWith(QLatin1String("<cteProc"))) << "the XML of the consult is kept";
    EXPECT_EQ(coluna(7703, "situacao").toString(), "D") << "the paper CT is never ticked";
    // ASSERT and not EXPECT: the next line takes first() of this list, which must not be called on
    // an empty one. The same goes for the insurer's calls below.
    ASSERT_EQ(manager.lotes().size(), 1);
    EXPECT_FALSE(manager.lotes().first().contains(QLatin1String("incluirenviCTe"))) << "layout 4.00: no batch header";
    EXPECT_EQ(seguro(7701, "situacao_averbacao").toString(), "A");
    EXPECT_FALSE(seguro(7701, "numero_averbacao").toString().isEmpty());
    ASSERT_EQ(seguradora.chamadas().size(), 1);
    EXPECT_EQ(seguradora.chamadas().first().senha, "senha-atm") << "the insurer's password comes from the installation setting";
    EXPECT_EQ(seguradora.chamadas().first().codatm, "77001");
}

// A denial the database refuses fails with the database's own message.
TEST_F(GerenciadorCTe, DenegacaoRecusadaPeloBancoTrazAMensagemDoBanco)
{
    // A try block takes the place of EXPECT_THROW because the text of the error is checked as
    // well. ADD_FAILURE is reached if the call returns normally.
    abre([&](TF_eDoc& j) {
        try {
            edoc::cte(j).setarSituacaoCTeDenegado(7799);
            ADD_FAILURE() << "a CT-e that does not exist cannot be denied";
        } catch (const platform::db::Error& e) {
            // ORA-20121 lies in the range from 20000 to 20999 that Oracle leaves to errors raised
            // by application code, so the prefix shows that the text comes from a rule in the
            // database and was not replaced on the way up.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-20121"))) << e.message().toStdString();
        }
    });
}

TEST_F(GerenciadorCTe, VereditosDoEnvio)
{
    // One scripted verdict and what it must leave behind: the letter stored in situacao, and the
    // colour and beginning of the log line.
    struct Caso {
        VereditoManager veredito;
        int modo;                // combo index
        const char* situacao;    // what the CT-e becomes
        ResultColor cor;
        const char* linha;
    };
    // A denial moves the CT-e to G. A rejection leaves it at P, not back in typing. The FS-DA
    // registration is also left at P but is logged in green. Keep the FS-DA case last: the two
    // checks after the loop read the emission mode and the reason left by the final round, and
    // each round starts by setting the mode back to 1.
    const Caso casos[] = {
        {{QStringLiteral("DENEGADA"), QStringLiteral("301"), QStringLiteral("Uso Denegado")}, 0, "G", ResultColor::Red,
         "CTe: 7701 : Resultado: 301  Uso Denegado"},
        {{QStringLiteral("REJEITADA"), QStringLiteral("225"), QStringLiteral("Rejeição: Falha no Schema XML")}, 0, "P", ResultColor::Red,
         "CTe: 7701 : Resultado: 225  Rejeição: Falha no Schema XML"},
        {{QStringLiteral("REGISTRADA"), QStringLiteral("999"), QStringLiteral("CT-e registrado em FS-DA")}, 1, "P", ResultColor::Green,
         "CTe: 7701 : Resultado: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        // The round before left the CT-e at G or P, and a CT-e that is not in typing is refused by
        // the send, so each round puts it back to D with the normal mode.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'D', forma_emissao = 1 WHERE id_cte = 7701"));
        manager.vereditos(chave(7701), {c.veredito});
        abre([&](TF_eDoc& j) {
            if (c.modo == 1) {
                // Index 1 is the mode that needs a reason; without one the send stops with a
                // warning, as RecusasDaSelecao shows.
                j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"))->setCurrentIndex(1);
                auto* motivo = j.component<platform::ui::ComboBox>(QStringLiteral("ComboBoxMotivoContingencia"));
                motivo->addItem(QStringLiteral("Falha de conexão com a SEFAZ"));
                // The added reason is the last entry, whatever the combo held before, hence
                // count() - 1.
                motivo->setCurrentIndex(motivo->count() - 1);
            }
            j.btnEnviaClick();
            EXPECT_FALSE(linhas(j, c.cor).filter(QString::fromUtf8(c.linha)).isEmpty()) << log(j);
        });
        EXPECT_EQ(coluna(7701, "situacao").toString(), c.situacao);
        // Deleted after the checks of the round, because abre will put a new window into the
        // global on the next one.
        delete F_eDoc;
    }
    // Holds for the last case: the round began with forma_emissao at 1, so the 5 was written by
    // the send itself.
    EXPECT_EQ(coluna(7701, "forma_emissao").toInt(), 5) << "the FS-DA send records its mode";
    EXPECT_FALSE(coluna(7701, "contingencia_justificativa").toString().isEmpty());
}

TEST_F(GerenciadorCTe, CTeQueFalhaNasVerificacoesFicaEmDigitacaoENadaEEnviado)
{
    // Seven digits, one more than the six the check allows, so 1234567 is the shortest kind of
    // value that fails.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_veiculo SET capacidade_kg = '1234567' WHERE id_cte = 7701"));
    abre([&](TF_eDoc& j) {
        j.btnEnviaClick();
        // The whole line is compared, number and plate included, so a maintainer who rewords the
        // message or changes the vehicle of the demo has to come here as well.
        EXPECT_TRUE(linhas(j, ResultColor::Red).contains(
            QStringLiteral("ERRO TAG CTe 7701.O campo Capacidade (KG) do Veículo HSK1A23 ultrapassou 6 caracteres.")))
            << log(j);
        EXPECT_EQ(linhas(j, ResultColor::Red).filter(QStringLiteral("Nenhum CTe adicionado ao lote")).size(), 1) << log(j);
    });
    // The log alone would not prove it: this counts the requests that reached the loopback
    // manager.
    EXPECT_EQ(envios(), 0) << "no batch is posted when every CT-e failed its checks";
    EXPECT_EQ(coluna(7701, "situacao").toString(), "D");
}

TEST_F(GerenciadorCTe, RecusasDaSelecao)
{
    using platform::ui::MsgKind;
    abre([&](TF_eDoc& j) {
        // The authorised CT-e 7702 is the wrong one for a send, and 7701, in typing, the wrong one
        // for a resolve. Each refusal is announced just before its click, because the warning is
        // raised while the click is running.
        marca(j, {7702});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                                "Utilize o botão resolver caso tenha CTe em Processamento.");
        j.btnEnviaClick();
        marca(j, {7701});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                                "Utilize o botão enviar caso tenha CTe em Digitação.");
        j.btnResolveClick();
        // With nothing ticked the message is about the selection, before the situation of a CT-e
        // can matter.
        marca(j, {});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Selecione um CTe para prosseguir! ");
        j.btnEnviaClick();
        // Ticking 7701 again gives a selection the send would accept, so the refusal that follows
        // can come from the missing contingency reason alone.
        marca(j, {7701});
        j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"))->setCurrentIndex(1);
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Informe o motivo da Contingência para prosseguir! ");
        j.btnEnviaClick();
        // The combo is still on index 1. CT-e 7701 is in typing, which in normal mode brought the
        // other resolve warning above, so this message also fixes the order: the mode is checked
        // before the situation.
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        j.btnResolveClick();
    });
    EXPECT_EQ(envios(), 0);
}

TEST_F(GerenciadorCTe, CTeEmitidoForaDoSistemaPelaCategoria)
{
    // A category of its own with the flag set, so the answer for 7702 depends on the flag and not
    // on a category number the code might know.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.categoria_cte (id_categoria_cte, descricao, documento_emitido_fora_sistema)"
                                  " VALUES (7790, 'CT-e de outro emissor', 1)"));
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_categoria_cte = 7790 WHERE id_cte = 7702"));
    // The third situation: a CT-e with no category must give 0, the same as a category without the
    // flag, and not fail on the missing row.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_categoria_cte = NULL WHERE id_cte = 7703"));
    // The window is built but not shown, and no id list is filled: the question is answered from
    // the CT-e's id without the list on screen.
    TF_eDoc j;
    EXPECT_EQ(edoc::cte(j).retornaDocumentoEmitidoForaSistema(7702), 1);
    EXPECT_EQ(edoc::cte(j).retornaDocumentoEmitidoForaSistema(7701), 0);
    EXPECT_EQ(edoc::cte(j).retornaDocumentoEmitidoForaSistema(7703), 0) << "without category";
}

TEST_F(GerenciadorCTe, MarcarUmCTManualSoDeixaImprimir)
{
    abre([&](TF_eDoc& j) {
        // Ticking the paper CT-e alone turns off the send and the cancellation and leaves print
        // and preview on. Ticking 7701 afterwards must bring the send back, so the state is worked
        // out anew from the ticks.
        marca(j, {7703});
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled());
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnCancela"))->isEnabled());
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnImprime"))->isEnabled());
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnPreview"))->isEnabled());
        marca(j, {7701});
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled());
        // Nothing ticked: no document to act on, the toolbar is off.
        marca(j, {});
        for (const char* botao : {"btnEnvia", "btnCancela", "btnImprime", "btnPreview"})
            EXPECT_FALSE(j.component<QWidget>(QString::fromLatin1(botao))->isEnabled()) << botao;
    });
}

// Letter 7702 of the authorised CT-e 7702: a print that failed is not recorded; the first
// print is; a letter printed before is reprinted as a "Sem Valor" copy (no question for a
// user without the second-copy right; "Modo Rascunho." ticked for one with it) or, the box
// cleared, as a counted copy with one more record; No prints nothing.
TEST_F(GerenciadorCTe, CartaFreteImprimeUmaVezEDepoisReimprimeSemValorOuContada)
{
    using platform::ui::MsgKind;
    // A print record names its letter and date under both the names it is kept and read by.
    auto impressoes = [&] {
        // The count asks for both columns that name the letter and for a filled date and user. A
        // record that lacks one of them is not counted, so the test fails on an incomplete record
        // just as on a missing one.
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte_carta_frete_emissao WHERE sequencial_carta_frete = 7702"
                                            " AND id_cte_carta_frete = 7702 AND data IS NOT NULL AND usuario IS NOT NULL")).toInt();
    };
    abre([&](TF_eDoc& j) {
        int paginas = 0;
        // One hook plays both printers: it throws while `falha` is true, and prints once the test
        // clears it.
        bool falha = true;
        QStringList textos;
        edoc::cte(j).imprimeCartaFreteNaImpressora = [&](platform::report::Report& r) {
            if (falha)
                throw platform::db::Error(QStringLiteral("Impressora indisponível"));
            // run() lays the report out in memory, so pages and texts can be checked without a
            // printer. The texts are those of the first page, where all three copies of the letter
            // are.
            const platform::report::Document doc = r.run();
            paginas += doc.pageCount();
            textos = doc.pages.at(0).texts();
        };
        // 7701 is still in typing and is named in the warning, yet the run goes on to 7702, whose
        // printing then throws. The record has to come after the print: written before it, the
        // letter would count as printed and the next attempt would be taken for a reprint.
        marca(j, {7701, 7702});
        tui::dialogs().expect(MsgKind::Warning, "O CT-e 7701 Não esta com situação Autorizada! Por favor Verifique.");
        EXPECT_THROW(edoc::cte(j).imprimeCartaFrete(true), platform::db::Error);
        EXPECT_EQ(impressoes(), 0) << "a letter that did not print is not recorded as printed";
        falha = false;
        // Same letter, now with a working printer. As the failure left no record, this is a first
        // print: one page, no "Sem Valor" and one record, the state the cases below start from.
        marca(j, {7702});
        edoc::cte(j).imprimeCartaFrete(true);
        EXPECT_EQ(paginas, 1);
        EXPECT_TRUE(textos.contains("Pedágio") && textos.contains("100,00")) << "the toll the letter carries";
        EXPECT_FALSE(textos.contains("Sem Valor"));
        EXPECT_EQ(impressoes(), 1);

        // `registros` is the total in the table after the case, not what the case adds, so the
        // cases depend on their order.
        struct Caso {
            const char* nome;
            bool direito;
            ModalResult resposta;   // of the question, for a user with the right
            bool rascunho;
            bool imprime, semValor;
            int registros;
        };
        // Traced from the one record of the first print: the draft copy without the right leaves
        // 1, the answer No leaves 1 and prints nothing, the draft copy with the right leaves 1,
        // and the counted copy makes it 2. A case inserted after the last one has to start from 2.
        const Caso casos[] = {
            {"sem direito: cópia sem valor, sem pergunta", false, ModalResult::None, true, true, true, 1},
            {"com direito, Não", true, ModalResult::No, true, false, false, 1},
            {"com direito, rascunho", true, ModalResult::Yes, true, true, true, 1},
            {"com direito, rascunho desmarcado", true, ModalResult::Yes, false, true, false, 2},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The right is the presence of a row for the user, so it is removed for each case and
            // put back for those that have it.
            conn().execute(QStringLiteral("DELETE FROM korva_fis.parametros_usuario_2via"));
            if (c.direito)
                conn().execute(QStringLiteral("INSERT INTO korva_fis.parametros_usuario_2via (usuario) VALUES ('KORVA')"));
            QString pergunta, titulo;
            // The answer is registered just for users with the right, since the others are not
            // asked. The question and the title are copied out here and compared after the print,
            // when the dialog is gone.
            if (c.direito)
                tui::modal().when(QStringLiteral("F_ReimpressaoCartaFrete"), [&](platform::ui::Form& f) {
                    titulo = f.windowTitle();
                    pergunta = f.component<QLabel>(QStringLiteral("LabelMensagem"))->text();
                    auto* rascunho = f.component<platform::ui::CheckBox>(QStringLiteral("CheckModoRascunho"));
                    EXPECT_TRUE(rascunho->isChecked()) << "ticked by default";
                    EXPECT_EQ(rascunho->text(), "Modo Rascunho.");
                    // The box decides the kind of copy: ticked gives the marked draft with no
                    // record, cleared gives a clean copy that is recorded.
                    rascunho->setChecked(c.rascunho);
                    return c.resposta;
                });
            // `paginas` goes on counting over the cases, so a case is judged by the difference.
            // The texts are emptied too, or a case that prints nothing would still show those of
            // the one before.
            const int antes = paginas;
            textos.clear();
            marca(j, {7702});
            edoc::cte(j).imprimeCartaFrete(true);
            if (c.direito) {
                EXPECT_EQ(titulo, "Reimpressão de Carta frete");
                EXPECT_EQ(pergunta, "Carta Frete  Nº [17702] já impressa.\rDeseja reimprimir?");
            }
            EXPECT_EQ(paginas - antes, c.imprime ? 1 : 0);
            // The letter is one page with three copies, so a draft has the mark three times and a
            // counted copy none.
            if (c.imprime)
                EXPECT_EQ(textos.count(QStringLiteral("Sem Valor")), c.semValor ? 3 : 0) << "one mark per copy";
            EXPECT_EQ(impressoes(), c.registros);
        }
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled()) << "the buttons come back";
    });
}

// A letter of a trip subcontracted to the group's own fleet (the subcontractor's tax number is
// one of the companies') is not printed; the same letter of an outside carrier is.
TEST_F(GerenciadorCTe, CartaFreteDaFrotaPropriaNaoSai)
{
    // MIN just settles on one company when there are several. The number is read from the table so
    // that it surely belongs to one of them.
    const QString cgc = conn().scalar(QStringLiteral("SELECT MIN(cgc) FROM korva_fis.empresa")).toString();
    ASSERT_FALSE(cgc.isEmpty());
    // Three rows make the situation: an entity with the company's tax number, a subcontracted trip
    // that names it as the subcontractor, and an order that links CT-e 7702 to that trip.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (77990, 'FROTA DO GRUPO', :1)"), {cgc});
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem (id_cte_viagem, subcontratacao, subcontratado_id_entidade)"
                                  " VALUES (77990, 1, 77990)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (77990, 77990, 7702)"));
    abre([&](TF_eDoc& j) {
        int impressas = 0;
        edoc::cte(j).imprimeCartaFreteNaImpressora = [&](platform::report::Report& r) { impressas += r.run().pageCount(); };
        marca(j, {7702});
        edoc::cte(j).imprimeCartaFrete(true);
        // The run ends without an error and the hook is not reached.
        EXPECT_EQ(impressas, 0);
        // Nothing but the tax number changes; the trip is still subcontracted to the same entity.
        // The letter now printing shows that the match with a company is what holds it back, not
        // the subcontracting.
        conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET cpf_cnpj = '11222333000181' WHERE id_entidade = 77990"));
        marca(j, {7702});
        edoc::cte(j).imprimeCartaFrete(true);
        EXPECT_EQ(impressas, 1);
    });
}

// The notices of the three copies follow the letter's CIOT (a blank one counts as none); a
// transport firm that drops the header keeps the issuer's blocks only on letters with a CIOT,
// and never shows the letter's title.
TEST_F(GerenciadorCTe, AvisosDaCartaFretePeloCiotECabecalhoDaTransportadora)
{
    // The issuer of CT-e 7702 and the transport firm of company 1 are made the same entity, 7701,
    // so that the header setting tried in the cases applies to this letter.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_entidade_emitente = 7701 WHERE id_cte = 7702"));
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET sequencial_transportadora = 7701 WHERE codigo_empresa = 1"));
    // `presentes` and `ausentes` are compared with whole text elements of the page. A notice with
    // line breaks has to match in full, and "CARTA FRETE" is not found just because a longer text
    // has those words in it.
    struct Caso {
        const char* nome;
        QVariant ciot;
        int retira;
        QStringList presentes, ausentes;
    };
    const QString semCiot = QStringLiteral("A T E N Ç Ã O\nVALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS\nEM ATÉ 10 DIAS DA EMISSÃO");
    const QString motorista = QStringLiteral("A T E N Ç Ã O\nNO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,\nPLACA E DADOS DO MOTORISTA");
    const QString frete = QStringLiteral("A T E N Ç Ã O\nNÃO VALE PARA RECEBIMENTO DE FRETE");
    const QString comCiot = QStringLiteral("A T E N Ç Ã O\nNÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS\nREGISTRO NO CIOT: 123456789012");
    // The first three cases keep the header and vary the CIOT: null and three blanks both give the
    // notice about exchange at fuel stations, and a number gives the notice that quotes it. The
    // last two set the option that drops the header: with a CIOT the issuer's tax number and
    // address labels remain, without one they go, and the title is gone in both.
    const QList<Caso> casos{
        {"sem CIOT", QVariant(), 0, {semCiot, motorista, frete, "CARTA FRETE", "CNPJ", "ADIANTAMENTO DE FRETE"}, {comCiot, "CONTRATO DE TRANSPORTES"}},
        {"CIOT em branco", QStringLiteral("   "), 0, {semCiot, "CARTA FRETE"}, {comCiot}},
        {"com CIOT", QStringLiteral("123456789012"), 0, {comCiot, "CONTRATO DE TRANSPORTES", "RODOVIÁRIO DE BENS", "CNPJ"}, {semCiot, "CARTA FRETE"}},
        {"sem cabeçalho, com CIOT", QStringLiteral("123456789012"), 1, {comCiot, "CNPJ", "Inscr. Estadual", "Endereço", "CEP", "MOTORISTA"},
         {"CONTRATO DE TRANSPORTES"}},
        {"sem cabeçalho, sem CIOT", QVariant(), 1, {semCiot, frete}, {"CNPJ", "Inscr. Estadual", "ADIANTAMENTO DE FRETE", "CARTA FRETE"}},
    };
    abre([&](TF_eDoc& j) {
        QStringList textos;
        edoc::cte(j).imprimeCartaFreteNaImpressora = [&](platform::report::Report& r) { textos = r.run().pages.at(0).texts(); };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Without this the letter would already be printed from the second round on, and a
            // reprint would bring the question or the "Sem Valor" copy into a check that is about
            // notices and header.
            conn().execute(QStringLiteral("DELETE FROM korva_fis.cte_carta_frete_emissao"));
            conn().execute(QStringLiteral("UPDATE korva_fis.cte SET registro_ciot = :1 WHERE id_cte = 7702"), {c.ciot});
            conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET retirar_cabecalho_carta_frete = :1 WHERE codigo_empresa = 1"),
                           {c.retira});
            // Should a round print nothing, the expected texts are then missing and the round
            // fails, where the texts of the round before could have let it pass.
            textos.clear();
            marca(j, {7702});
            edoc::cte(j).imprimeCartaFrete(true);
            for (const QString& t : c.presentes)
                EXPECT_TRUE(textos.contains(t)) << t.toStdString();
            for (const QString& t : c.ausentes)
                EXPECT_FALSE(textos.contains(t)) << t.toStdString();
        }
    });
}

// The demo's CT-e 5851 of the transport firm 7601: a letter with a CIOT, printed with the
// firm's header and without the title, its advance and the balance to receive.
TEST_F(GerenciadorCTe, CartaFreteDaDemonstracaoComCiot)
{
    abre(
        [&](TF_eDoc& j) {
            QStringList textos;
            edoc::cte(j).imprimeCartaFreteNaImpressora = [&](platform::report::Report& r) { textos = r.run().pages.at(0).texts(); };
            marca(j, {5851});
            edoc::cte(j).imprimeCartaFrete(true);
            // The CIOT stands inside a notice of several lines, so the texts are joined and
            // searched for a part. The amounts and labels below are elements of their own and are
            // compared whole.
            EXPECT_TRUE(textos.join(u'|').contains(QStringLiteral("REGISTRO NO CIOT: 580000000051")));
            for (const char* t : {"CNPJ", "ADIANTAMENTO DE FRETE", "800,00", "1.480,00", "RTM5F81"})
                EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
            // Joined as well, so the title would be noticed even as part of a longer text.
            EXPECT_FALSE(textos.join(u' ').contains(QStringLiteral("CONTRATO DE TRANSPORTES"))) << "the firm drops the title";
        },
        {5851});
}

// The letters of a documents run get their incoming invoices: one first printed always; one
// printed before only while it has none (the routine is not called again for it).
TEST_F(GerenciadorCTe, NotasDeEntradaDasCartasFreteDaImpressao)
{
    // Counts the incoming invoices that point to letter 7702. Up to the point where the test
    // registers its own routine, such a row comes from the database's routine.
    auto notas = [&] { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE sequencial_carta_frete = 7702")).toInt(); };
    // Without the second-copy right a reprint asks no question, so the second and third runs need
    // no scripted answer.
    conn().execute(QStringLiteral("DELETE FROM korva_fis.parametros_usuario_2via"));
    // The hook is a static member and outlives the window and the test, so the original is kept
    // and put back at the end. The checks made inside the action do not get in the way: a failing
    // ASSERT there leaves the lambda, not the test, and the restoring line still runs.
    const auto documentos = TF_eDoc::abreDocumentosTransporte;
    // Stands in for the documents window: the button's run comes down to printing the letters of
    // the ticked CT-e, and what the button does around that with the invoices is left as it is.
    TF_eDoc::abreDocumentosTransporte = [] { edoc::cte(*F_eDoc).imprimeCartaFrete(true); };
    abre([&](TF_eDoc& j) {
        // A printer that does nothing and does not throw counts as a successful print, so the
        // letter is recorded and the later runs are reprints.
        edoc::cte(j).imprimeCartaFreteNaImpressora = [](platform::report::Report&) {};
        marca(j, {7702});
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnDocumentos"))->click();
        EXPECT_EQ(notas(), 1) << "the first print's letter has its incoming invoice";

        QList<QVariant> chamadas;
        // From here on the routine is replaced by one that notes its argument and creates nothing.
        // That makes it possible to tell "not called" from "called without effect", which a count
        // of invoices could not.
        conn().registerRoutine(platform::db::RoutineInfo{QStringLiteral("korva_fis.pkg_cte.gerar_nota_entrada_carta_frete"),
                                                         {platform::db::ParamDirection::In}, false, false},
                               [&](platform::db::RoutineCall& call) {
                                   chamadas << call.args.at(0);
                                   return QVariant();
                               });
        marca(j, {7702});
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnDocumentos"))->click();
        EXPECT_TRUE(chamadas.isEmpty()) << "a reprinted letter that has its invoice";
        // The letter has been printed before but has lost its invoice, the one situation in which
        // a reprint must ask for it again.
        conn().execute(QStringLiteral("DELETE FROM korva_mat.nota_entrada WHERE sequencial_carta_frete = 7702"));
        marca(j, {7702});
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnDocumentos"))->click();
        // One call, and its argument is the letter's number. The ASSERT protects front() on the
        // next line.
        ASSERT_EQ(chamadas.size(), 1);
        EXPECT_EQ(chamadas.front().toInt(), 7702);
    });
    TF_eDoc::abreDocumentosTransporte = documentos;
}

// Trip 7601 of the demo carries CT-e 7601 and 7602 and two fuelling orders of station 7601:
// 7601 of 300 litres and 7602 that fills the tank.
TEST_F(GerenciadorCTe, OrdensDeAbastecimentoDaViagemUmaPaginaPorOrdem)
{
    using platform::ui::MsgKind;
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET fechado = 1 WHERE id_cte IN (7601, 7602)"));
    // A second driver row after the first: the first one still drives.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem_motorista (id_cte_viagem_motorista, id_cte_viagem, codigo_funcionario)"
                                  " VALUES (5812, 7601, 90)"));
    abre(
        [&](TF_eDoc& j) {
            // One entry for each report sent to the printer, so its size tells runs apart from
            // pages: the trip's orders are expected as one report of two pages.
            std::vector<platform::report::Document> impressos;
            edoc::cte(j).imprimeAbastecimentoNaImpressora = [&](platform::report::Report& r) { impressos.push_back(r.run()); };
            // CT-e 7601 alone is ticked, yet both orders are expected: they are reached through
            // the trip and not through the CT-e.
            marca(j, {7601});
            edoc::cte(j).previewAbastecimentoViagem(true);
            ASSERT_EQ(impressos.size(), 1u);
            const platform::report::Document& doc = impressos.front();
            ASSERT_EQ(doc.pageCount(), 2);
            EXPECT_DOUBLE_EQ(doc.pages[0].height, 148.5);
            const QStringList primeira = doc.pages[0].texts(), segunda = doc.pages[1].texts();
            for (const char* t : {"ORDEM DE ABASTECIMENTO", "07601", "AUTO POSTO SERRA AZUL LTDA", "DOURADOS - MS", "RTM5F81",
                                  "JOSE CARLOS PEREIRA", "390.533.447-05", "300 LITROS", "OLEO DIESEL S10",
                                  "FRIGORIFICO VALE VERDE LTDA - FILIAL DOURADOS", "Motorista: JOSE CARLOS PEREIRA",
                                  "CPF: 390.533.447-05", "MARCOS ANTONIO RIBEIRO",
                                  "CNPJ: 12.345.678/0002-76 Insc. Estadual: 28.345.678-9",
                                  "RODOVIA BR 163, KM 256, ZONA RURAL, DOURADOS - MS."})
                EXPECT_TRUE(primeira.contains(QString::fromUtf8(t))) << t << "\n" << primeira.join('|').toStdString();
            EXPECT_TRUE(segunda.contains(QStringLiteral("07602")) && segunda.contains(QStringLiteral("COMPLETAR O TANQUE")))
                << segunda.join('|').toStdString();
            // Counts the elements named Divisoria on a page. The dividing line belongs between two
            // orders, so the first page has one and the last page none.
            auto divisoria = [](const platform::report::Page& p) {
                return std::count_if(p.items.begin(), p.items.end(), [](const auto& i) { return i.element == QLatin1String("Divisoria"); });
            };
            EXPECT_EQ(divisoria(doc.pages[0]), 1) << "the first order shows the cut";
            EXPECT_EQ(divisoria(doc.pages[1]), 0) << "the second does not";

            // The preview gets the same orders; a failing preview gives the toolbar back.
            int previstos = 0;
            // The hook counts the pages before it throws, so one call checks two things: that the
            // preview received the same two orders, and that the error leaves the toolbar enabled.
            edoc::cte(j).previewAbastecimento = [&](platform::report::Report& r) {
                previstos = r.run().pageCount();
                throw platform::db::Error(QStringLiteral("Visualização indisponível"));
            };
            marca(j, {7601});
            EXPECT_THROW(edoc::cte(j).previewAbastecimentoViagem(false), platform::db::Error);
            EXPECT_EQ(previstos, 2);
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnImprime"))->isEnabled());

            // Orders that do not print, each on its own: then the last one leaves nothing.
            struct Caso {
                // `faz` puts the demo into the situation and `desfaz` takes it back, so each case
                // starts again with both orders printable. `restam` holds the numbers still
                // expected, as they are printed.
                const char* oque;
                const char* faz;
                const char* desfaz;
                QStringList restam;
            };
            // Either mark of a cancellation, the date or the user, is enough to leave an order
            // out, and so is a link to an incoming invoice: in each of these the other order still
            // prints. The manual category on the ticked CT-e leaves none, which is the case that
            // brings the warning.
            const Caso casos[] = {
                {"cancelada pela data", "UPDATE korva_fis.cte_viagem_abastecimento SET data_cancelamento = SYSDATE WHERE codigo_ordem_abastecimento = 7601",
                 "UPDATE korva_fis.cte_viagem_abastecimento SET data_cancelamento = NULL", {QStringLiteral("07602")}},
                {"cancelada pelo usuário", "UPDATE korva_fis.cte_viagem_abastecimento SET usuario_cancelamento = 'KORVA' WHERE codigo_ordem_abastecimento = 7602",
                 "UPDATE korva_fis.cte_viagem_abastecimento SET usuario_cancelamento = NULL", {QStringLiteral("07601")}},
                {"já na nota de entrada", "UPDATE korva_fis.cte_viagem_abastecimento SET sequencial_nota_entrada = 1 WHERE codigo_ordem_abastecimento = 7601",
                 "UPDATE korva_fis.cte_viagem_abastecimento SET sequencial_nota_entrada = NULL WHERE codigo_ordem_abastecimento = 7601",
                 {QStringLiteral("07602")}},
                {"CT-e de documento manual", "UPDATE korva_fis.cte SET id_categoria_cte = 2 WHERE id_cte = 7601",
                 "UPDATE korva_fis.cte SET id_categoria_cte = 1 WHERE id_cte = 7601", {}},
            };
            for (const Caso& c : casos) {
                conn().execute(QString::fromUtf8(c.faz));
                impressos.clear();
                marca(j, {7601});
                // The warning is announced only for a case that leaves nothing, since it belongs
                // to an empty selection.
                if (c.restam.isEmpty())
                    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
                edoc::cte(j).previewAbastecimentoViagem(true);
                QStringList numeros;
                // The order numbers are collected over all reports and pages in the order they
                // print. With nothing printed the list stays empty, which is what the last case
                // compares with.
                for (const auto& d : impressos)
                    for (const auto& p : d.pages)
                        numeros << p.find(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO"))->text;
                EXPECT_EQ(numeros, c.restam) << c.oque;
                conn().execute(QString::fromUtf8(c.desfaz));
            }

            // The driver row of the lowest id drives, whatever its employee's number.
            conn().execute(QStringLiteral("UPDATE korva_fis.cte_viagem_motorista SET id_cte_viagem_motorista = 5800 WHERE id_cte_viagem_motorista = 5812"));
            // The second driver row, that of employee 90, went from id 5812 to 5800 and is now the
            // lowest, so the name changes from JOSE to JOAO. The orders and the ticked CT-e are
            // the same as before.
            impressos.clear();
            marca(j, {7601});
            edoc::cte(j).previewAbastecimentoViagem(true);
            ASSERT_EQ(impressos.size(), 1u);
            EXPECT_TRUE(impressos.front().pages[0].texts().contains(QStringLiteral("JOAO CARLOS PEREIRA")));

            // A selection that fails stops with its error: no "no data" warning in its place,
            // nothing printed.
            impressos.clear();
            marca(j, {7601});
            // Removing a table the selection reads makes the statement itself fail, which is
            // different from finding no rows. It is the last step because nothing in this test
            // puts the table back.
            conn().execute(QStringLiteral("DROP TABLE korva_fis.cte_carta_frete_emissao"));
            EXPECT_THROW(edoc::cte(j).previewAbastecimentoViagem(true), platform::db::Error);
            EXPECT_TRUE(impressos.empty());
        },
        {7601, 7602});
}

TEST_F(GerenciadorCTe, DacteImpressoPeloServidorSoDosAutorizadosOuEmContingencia)
{
    using platform::ui::MsgKind;
    // Both CT-e are known to the manager, so whether 7701 is printed depends on what the database
    // says about it and not on a document missing from the server.
    manager.documento(DocumentoManager{chave(7702), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), QStringLiteral("Autorizado o uso do CT-e"),
                                       QStringLiteral("7702"), QStringLiteral("1")});
    manager.documento(DocumentoManager{chave(7701), QStringLiteral("REGISTRADA"), QStringLiteral("100"), QStringLiteral("FS-DA"),
                                       QStringLiteral("7701"), QStringLiteral("1")});
    const QString fora = QStringLiteral("Os Documentos 7701 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    // `impressas` holds the keys the server must be asked to print, in order; `formaEmissao7701`
    // is the mode 7701 has in the case.
    struct Caso {
        QList<int> marcados;
        int formaEmissao7701;
        MsgKind tipo;
        QString mensagem;
        QStringList impressas;
    };
    // 7701 is in typing. With mode 1 it is refused, and the message gains its second sentence if
    // another document did print. With mode 5, the contingency, the same CT-e prints although its
    // situation has not changed.
    const Caso casos[] = {
        {{7701, 7702}, 1, MsgKind::Warning, fora + "\rOS outros Documentos Selecionados foram impressos!", {chave(7702)}},
        {{7701}, 1, MsgKind::Warning, fora, {}},
        {{7702}, 1, MsgKind::Information, QStringLiteral("Documentos impressos na impressora padrão!"), {chave(7702)}},
        {{7701}, 5, MsgKind::Information, QStringLiteral("Documentos impressos na impressora padrão!"), {chave(7701)}},
    };
    abre([&](TF_eDoc& j) {
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnImprime"))->isVisibleTo(&j));
        int antes = 0;
        for (const Caso& c : casos) {
            conn().execute(QStringLiteral("UPDATE korva_fis.cte SET forma_emissao = :1 WHERE id_cte = 7701"), {c.formaEmissao7701});
            marca(j, c.marcados);
            tui::dialogs().expect(c.tipo, c.mensagem.toStdString().c_str());
            j.btnImprimeClick();
            QStringList impressas;
            // The manager keeps the print requests of all cases; mid(antes) takes those of this
            // one. "Impressora=&" asks for the parameter to be there with an empty value.
            for (const QString& q : manager.impressoes().mid(antes)) {
                for (const char* campo : {"Url=2", "Impressora=&", "ModoImpressao=impressora", "quantidade=1"})
                    EXPECT_TRUE(q.contains(QLatin1String(campo))) << q.toStdString();
                // Takes what lies between "ChaveNota=" and the next "&", or the end of the request
                // if there is none.
                impressas << q.section(QStringLiteral("ChaveNota="), 1).section(u'&', 0, 0);
            }
            antes = int(manager.impressoes().size());
            EXPECT_EQ(impressas, c.impressas) << c.mensagem.toStdString();
        }
        marca(j, {});
        tui::dialogs().expect(MsgKind::Warning, "Nenhum Documento Selecionado para ser Impresso!");
        // Called directly and not through the button, so that the Abort which ends the operation
        // after the warning can be seen by the test.
        EXPECT_THROW(edoc::cte(j).imprimirCTe(), platform::db::Abort);
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled()) << "the buttons come back";
    });
}

TEST_F(GerenciadorCTe, PreviewJuntaOsDactesDoServidorEMostraOsOutrosNaConferencia)
{
    // Gives 7701 a second vehicle, a tractor beside its trailer. The plate appears on no other
    // CT-e here, so finding it on the page of 7703 would show that vehicles get mixed up between
    // documents.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_veiculo (id_cte_veiculo, id_cte, placa, tipo_rodado, uf, proprietario_rntrc)"
                                  " VALUES (77011, 7701, 'RTA3C45', '03', 'MS', '12345678')"));
    // Of the three, 7702 is the one registered with the manager; the other two have to be drawn by
    // the program itself.
    manager.documento(DocumentoManager{chave(7702), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), QStringLiteral("Autorizado o uso do CT-e"),
                                       QStringLiteral("7702"), QStringLiteral("1")});
    abre([&](TF_eDoc& j) {
        QStringList abertos;
        QMap<QString, QStringList> relatorios;   // report name: the texts of its pages
        QMap<QString, int> paginas;
        // Takes the place of opening the merged file in a viewer; the path is kept so the file can
        // be examined below.
        edoc::cte(j).abreArquivoDactes = [&](const QString& arquivo) { abertos << arquivo; };
        // Receives the reports drawn locally. Texts and page counts are stored under the report's
        // name, so the checks below do not depend on which is produced first.
        j.saidaRelatorio = [&](platform::report::Report& r, bool visualiza) {
            EXPECT_TRUE(visualiza);
            const platform::report::Document doc = r.run();
            paginas[r.name] = doc.pageCount();
            for (const auto& pg : doc.pages)
                relatorios[r.name] << pg.texts();
        };
        marca(j, {7701, 7702, 7703});
        j.btnPreviewClick();
        ASSERT_EQ(abertos.size(), 1);
        EXPECT_TRUE(QFileInfo(abertos.first()).fileName().startsWith(QLatin1String("Dactes")));
        QFile f(abertos.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A PDF starts with these bytes. Their presence shows that a real file was written and not
        // an error text saved under the name.
        EXPECT_TRUE(f.readAll().startsWith("%PDF-")) << "the server's DACTE, merged";
        ASSERT_EQ(manager.impressoes().size(), 1);
        EXPECT_TRUE(manager.impressoes().first().contains(chave(7702) + QStringLiteral("&url=1")));
        // keys() of a QMap comes back sorted, so the comparison is stable whatever the order of
        // the reports. It also proves that there is no third report.
        EXPECT_EQ(relatorios.keys(), (QStringList{"DacteConferencia", "ppRCT"})) << "the CT-e in typing and the paper CT";
        const QStringList& conf = relatorios.value(QStringLiteral("DacteConferencia"));
        EXPECT_EQ(paginas.value(QStringLiteral("DacteConferencia")), 1);
        EXPECT_TRUE(conf.contains(QStringLiteral("1/1"))) << conf.join(u'|').toStdString();
        EXPECT_TRUE(conf.contains(QStringLiteral("CHAVE: 50261212345678000276550010000912341000091234 NF 000091234")));
        EXPECT_TRUE(conf.contains(QStringLiteral("1/4512"))) << "the paper invoice by series and number";
        EXPECT_TRUE(conf.contains(QStringLiteral("12345678000276"))) << "with the pick-up CNPJ (the sender's)";
        EXPECT_TRUE(conf.contains(QStringLiteral("TARIFA")));
        EXPECT_TRUE(conf.contains(QStringLiteral("1.850,00")));
        EXPECT_TRUE(relatorios.value(QStringLiteral("ppRCT")).contains(QStringLiteral("1/2"))) << "the header counter runs on";
        // Each CT-e's own vehicles: the trailer and the tractor of 7701, only the trailer of 7703.
        for (const char* t : {"VEÍCULOS", "Reboque", "Não Aplicável", "HSK1A23", "Tração", "Cavalo Mecânico", "RTA3C45", "12345678"})
            EXPECT_TRUE(conf.contains(QString::fromUtf8(t))) << t;
        // The same plates seen from the other side: the trailer HSK1A23 belongs to both CT-e, the
        // tractor to 7701 alone.
        const QStringList& rct = relatorios.value(QStringLiteral("ppRCT"));
        EXPECT_TRUE(rct.contains(QStringLiteral("HSK1A23")));
        EXPECT_FALSE(rct.contains(QStringLiteral("RTA3C45"))) << "another CT-e's vehicle";
        // After the preview each of these two keys holds a single id, not the three that were
        // ticked.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 5")).toInt(), 1);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 25")).toInt(), 1);
    });
}

TEST_F(GerenciadorCTe, PreferenciaDeImpressoraLidaAoAbrirEGravadaAoFechar)
{
    // The user name is trimmed before it is bound, since padding around it would make the
    // comparison with the stored name fail.
    auto preferencia = [&](const char* c) {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva.usuario_preferencias WHERE usuario = :1").arg(QLatin1String(c)),
                             {UsuarioAtual().trimmed()});
    };
    // The list is untidy on purpose: spaces around the names and an entry with nothing but a
    // blank. Three names must come out of it, trimmed. With the entry the combo has at the top
    // that makes the count of 4 checked below, with HP LaserJet at 1, Zebra ZT230 at 2 and Epson
    // L3150 at 3.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET impressoras_edoc = ' HP LaserJet ; ;Zebra ZT230;  Epson L3150 '"
                                  " WHERE codigo_empresa = 1"));
    abre([&](TF_eDoc& j) {
        EXPECT_FALSE(j.component<platform::ui::CheckBox>(QStringLiteral("CheckUtilizaImpressaoEdoc"))->isChecked());
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("ComboBoxImpressoras"))->isHidden());
        // The preference is written when the form closes, so the test closes it through closeForm
        // before the action returns.
        j.closeForm();
    });
    delete F_eDoc;
    EXPECT_EQ(preferencia("utiliza_impressao_edoc"), QVariant(0)) << "a user without a row gets one when the window closes";
    // Prepares the second opening: the stored printer has to be found by its name in the list and
    // selected.
    conn().execute(QStringLiteral("UPDATE korva.usuario_preferencias SET utiliza_impressao_edoc = 1, impressora = 'Zebra ZT230'"));
    abre([&](TF_eDoc& j) {
        auto* combo = j.component<platform::ui::ComboBox>(QStringLiteral("ComboBoxImpressoras"));
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentText(), "Zebra ZT230");
        EXPECT_EQ(combo->itemText(3), "Epson L3150");
        combo->setCurrentIndex(1);
        // Choosing an index from code is not the same as a user closing the list, so the handler
        // is called by hand after it.
        j.ComboBoxImpressorasCloseUp();
        j.closeForm();
    });
    delete F_eDoc;
    EXPECT_EQ(preferencia("impressora").toString(), "HP LaserJet");
    EXPECT_EQ(preferencia("utiliza_impressao_edoc").toInt(), 1);
}

TEST_F(GerenciadorCTe, ResolveEDescarte)
{
    // Empty lists mean that nothing is scripted and the loopback manager answers in its own way.
    // `descartadas` is the number of documents the manager really discarded.
    struct Caso {
        const char* nome;
        QList<RespostaManager> resolve, descarta;
        QList<VereditoManager> veredito;
        const char* situacao;
        int descartadas;
    };
    // The manager's exceptions arrive as ordinary replies with status 200, and the failure is told
    // by the EXCEPTION text in the body.
    auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
    // The kind of failure decides the outcome. A document the server does not know goes back to
    // typing, D, while another failure of the resolve leaves it at P to be tried again. A rejected
    // one is discarded and returns to D, and it does so too when the discard answers that the CT-e
    // was not found, in which case nothing is counted as discarded.
    const Caso casos[] = {
        {"autoriza", {}, {}, {}, "A", 0},
        {"servidor não conhece", {texto(QStringLiteral("EXCEPTION|EspdManCTeHandleNotFoundException|Documento não encontrado"))}, {}, {}, "D", 0},
        {"falha do resolve", {texto(QStringLiteral("EXCEPTION|EspdManCTeException|Tempo esgotado na SEFAZ"))}, {}, {}, "P", 0},
        {"rejeitado é descartado", {}, {}, {{QStringLiteral("REJEITADA"), QStringLiteral("225"), QStringLiteral("Rejeição: Falha no Schema XML")}},
         "D", 1},
        {"descarte de CT-e que o servidor não tem", {},
         {texto(QStringLiteral("EXCEPTION|EspdManCTeException|CTe não foi encontrado na base"))},
         {{QStringLiteral("REJEITADA"), QStringLiteral("539"), QStringLiteral("Rejeição: Falha")}}, "D", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A manager for each round, so that replies left over from one case and its count of
        // discards cannot reach the next. The program has to be pointed to it, since the fixture
        // set it up for its own.
        FakeManager m;
        apontaPara(m);
        m.documento(DocumentoManager{chave(7701), QStringLiteral("ENVIADA"), QStringLiteral("105"), QStringLiteral("Lote em processamento"),
                                     QStringLiteral("7701"), QStringLiteral("1")});
        // Resolve accepts CT-e in processing, and the round before may have left this one at A or
        // D.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'P' WHERE id_cte = 7701"));
        if (!c.resolve.isEmpty())
            m.responde(QStringLiteral("/ManagerAPIWeb/cte/resolve"), c.resolve);
        if (!c.descarta.isEmpty())
            m.responde(QStringLiteral("/ManagerAPIWeb/cte/descarta"), c.descarta);
        if (!c.veredito.isEmpty())
            m.vereditos(chave(7701), c.veredito);
        abre([&](TF_eDoc& j) {
            marca(j, {7701});
            j.btnResolveClick();
        });
        // The log is read from the window after it has closed, so the delete has to stay below
        // this line.
        EXPECT_EQ(coluna(7701, "situacao").toString(), c.situacao) << F_eDoc->RichProgresso()->toPlainText().toStdString();
        EXPECT_EQ(m.descartadas().size(), c.descartadas);
        delete F_eDoc;
    }
}

TEST_F(GerenciadorCTe, RespostasDoCancelamento)
{
    // The reply has three parts separated by "|": protocol, code and text. The checks below cut it
    // up again, so the strings are the single source of what is expected.
    struct Caso {
        const char* resposta;
        const char* situacao;
        ResultColor cor;
    };
    // "9001|101|Cancelamento de CT-e homologado" must leave 9001 as the stored cancellation
    // protocol and the third part in the log. Code 135 counts as a cancellation just as 101 does.
    const Caso casos[] = {{"9001|101|Cancelamento de CT-e homologado", "C", ResultColor::Green},
                          {"9002|135|Evento registrado e vinculado a CT-e", "C", ResultColor::Green},
                          // A refusal rolls the cancellation back: the CT-e stays authorised.
                          {"9003|220|Rejeição: prazo de cancelamento superior", "A", ResultColor::Red}};
    // The demo's authorised manifest 5802 carries CT-e 7702, which keeps it from being
    // cancelled; these cases are about the manager's replies.
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // Puts back the authorised situation and empties the protocol, so a number found after the
        // round was written in that round.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'A', numero_protocolo_cancelamento = NULL WHERE id_cte = 7702"));
        manager.documento(DocumentoManager{chave(7702), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), QStringLiteral("Autorizado"),
                                           QStringLiteral("7702"), QStringLiteral("1")});
        manager.responde(QStringLiteral("/ManagerAPIWeb/cte/cancela"), QStringList{QString::fromUtf8(c.resposta)});
        abre([&](TF_eDoc& j) {
            // Stands in for the dialog that asks for the reason and answers it as confirmed. The
            // separate question about cancelling is scripted below.
            j.dialogoCancelamento = [](const QString&) {
                DadosCancelamento dados;
                dados.confirmado = true;
                dados.justificativa = QStringLiteral("Frete contratado em duplicidade pelo cliente");
                return dados;
            };
            marca(j, {7702});
            tui::dialogs().expect(platform::ui::MsgKind::Confirmation, "Deseja realmente Cancelar esta(s) CTe(s)?").answer(ModalResult::Yes);
            j.btnCancelaClick();
            EXPECT_FALSE(linhas(j, c.cor).filter(QString::fromUtf8(c.resposta).section(u'|', 2)).isEmpty()) << log(j);
        });
        EXPECT_EQ(coluna(7702, "situacao").toString(), c.situacao);
        // Protocol and reason are checked for the accepted replies alone; the refused case is
        // judged by its situation and its red line.
        if (QLatin1String(c.situacao) == QLatin1String("C")) {
            EXPECT_EQ(coluna(7702, "numero_protocolo_cancelamento").toString(), QString::fromUtf8(c.resposta).section(u'|', 0, 0));
            EXPECT_EQ(coluna(7702, "justificativa_cancelamento").toString(), "Frete contratado em duplicidade pelo cliente");
        }
        delete F_eDoc;
    }
}

TEST_F(GerenciadorCTe, ModoEStatus)
{
    // Set before the window opens, because the status is read when it is shown and that reading
    // selects the combo's entry.
    manager.modoCTe = QStringLiteral("SVCSP");
    abre([&](TF_eDoc& j) {
        auto* combo = j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"));
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentIndex(), 3) << "the status read at show selects SVC-SP";
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("GroupBoxMotivoContingencia"))->isHidden());
        // In the CT-e layout emission type 8 is the SVC-SP contingency, the mode the combo has
        // just been put on.
        EXPECT_EQ(edoc::cte(j).formaEmissaoSelecionadaCTe().codigo, 8);
        // The combo is moved and the mode then changed by name, as two steps. The next check looks
        // at the manager's own mode, so the success message is not taken at its word.
        combo->setCurrentIndex(0);
        tui::dialogs().expect(platform::ui::MsgKind::Information, "Modo de Emissão alterado com sucesso para Normal");
        edoc::cte(j).alterarModoCTe(QStringLiteral("Normal"));
        EXPECT_EQ(manager.modoCTe, "Normal");
        // An expired certificate: the status button comes back after the cool-down.
        manager.responde(QStringLiteral("/ManagerAPIWeb/cte/status"), QStringList{QStringLiteral("EXCEPTION|X|CERTIFICADO VENCIDO EM 01/01/2026")});
        // The handler is called first so that the query starts with the status button enabled and
        // not in a wait left from the opening.
        j.TimerAtualizaStatusTimer();
        edoc::cte(j).consultarStatusServicoCTe();
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnAtualizaStatus"))->isEnabled());
        EXPECT_TRUE(j.findChild<QTimer*>(QStringLiteral("TimerAtualizaStatus"))->isActive());
        // Calling the handler stands for the end of the wait, so the test does not have to sit
        // through the timer's interval.
        j.TimerAtualizaStatusTimer();
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnAtualizaStatus"))->isEnabled());
    });
}

TEST_F(GerenciadorCTe, RespostasDaAverbacao)
{
    // `codigo` is the error number the insurer sends, empty for the replies that have none;
    // `linha` is a part of the log line, not all of it.
    struct Caso {
        FakeAverbacao::Resposta resposta;
        const char* codigo;
        const char* estado;     // cte_seguro after the run
        ResultColor cor;
        const char* linha;
    };
    // The error number decides: 002 leaves the row at P with the insurer's text in red, while 001
    // ends as endorsed and in green like a plain success. The test environment gets a letter of
    // its own, T. The two replies that cannot be read leave X, the value each round starts from.
    const Caso casos[] = {
        {FakeAverbacao::Averbado, "", "A", ResultColor::Green, "Averbação Seguro. CTe 7704 Averbado com Sucesso!"},
        {FakeAverbacao::Teste, "", "T", ResultColor::Green, "(ambiente de teste da seguradora)"},
        {FakeAverbacao::Erro, "002", "P", ResultColor::Red, "Averbação Seguro. CTe 7704. Erro: 002 | Valor acima do limite da apólice"},
        {FakeAverbacao::Erro, "001", "A", ResultColor::Green, "Averbação Seguro. CTe 7704 Averbado com Sucesso!"},
        {FakeAverbacao::NaoXml, "", "X", ResultColor::Red, "Averbação Seguro. CTe 7704. Erro: Retorno da averbação inválido"},
        {FakeAverbacao::SemProtocolo, "", "X", ResultColor::Red, "sem o elemento PROTOCOLO"},
    };
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET arquivo_cte = '<cteProc><nCT>7704</nCT></cteProc>' WHERE id_cte = 7704"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        // Starting from X makes the states A, T and P recognisable as written by the round,
        // whatever the previous one left.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET situacao_averbacao = 'X' WHERE id_cte = 7704"));
        // The reply is chosen before the window opens, for the insurer answers during the click on
        // the endorsement button.
        seguradora.resposta = c.resposta;
        seguradora.codigoErro = QString::fromLatin1(c.codigo);
        abre([&](TF_eDoc& j) {
            marca(j, {7704});
            edoc::cte(j).btnAverbarSeguroClick();
            EXPECT_FALSE(linhas(j, c.cor).filter(QString::fromUtf8(c.linha)).isEmpty()) << log(j);
        }, {7704});
        EXPECT_EQ(seguro(7704, "situacao_averbacao").toString(), c.estado);
        delete F_eDoc;
    }
}

// The endorsement of a cancelled CT-e is cancelled with the insurer: the log names the CT-e by
// its own number (the cancellation's XML carries none), and the endorsement keeps its number,
// the cancellation's reply kept beside it.
TEST_F(GerenciadorCTe, CancelamentoDaAverbacaoMantemONumeroDaAverbacao)
{
    // The cancellation XML has the key but no nCT element, so a number taken from it would come
    // out empty or as zero. That is what the search for "CTe 0" in the log is there to catch.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'C', xml_cancelamento = '<procEventoCTe><chCTe>1</chCTe></procEventoCTe>'"
                                  " WHERE id_cte = 7704"));
    // The row must already be endorsed and have a number: that number is what could be overwritten
    // by the protocol of the cancellation.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET situacao_averbacao = 'A', numero_averbacao = 'AVB-7704' WHERE id_cte = 7704"));
    seguradora.resposta = FakeAverbacao::Averbado;
    abre([&](TF_eDoc& j) {
        marca(j, {7704});
        edoc::cte(j).btnAverbarSeguroClick();
        EXPECT_FALSE(linhas(j, ResultColor::Green).filter(QStringLiteral("Averbação Seguro. CTe 7704 Cancelamento Averbação com Sucesso!")).isEmpty())
            << log(j);
        EXPECT_TRUE(linhas(j, ResultColor::Green).filter(QStringLiteral("CTe 0")).isEmpty()) << log(j);
    }, {7704});
    EXPECT_EQ(seguro(7704, "situacao_averbacao").toString(), "C");
    EXPECT_EQ(seguro(7704, "numero_averbacao").toString(), "AVB-7704");
    // The insurer's answer has its own protocol, and it is kept in this column and not in
    // numero_averbacao.
    EXPECT_TRUE(seguro(7704, "xml_retorno_cancelamento").toString().contains(QStringLiteral("ProtocoloNumero")));
    delete F_eDoc;
}

// Only a normal CT-e (type 0) is endorsed, and an endorsement already cancelled is not sent
// to the insurer again.
TEST_F(GerenciadorCTe, AverbacaoSoDoCTeNormalComAverbacaoNaoCancelada)
{
    // `averbacao` and `depois` are the state of the insurance row before and after, and `chamadas`
    // is how many requests the round may make.
    const struct {
        const char* nome;
        int tipoCte;
        const char* situacaoCte;
        const char* averbacao;   // cte_seguro before the run
        int chamadas;            // requests to the insurer
        const char* depois;
    } casos[] = {
        {"normal", 0, "A", "P", 1, "A"},
        {"complemento", 1, "A", "P", 0, "P"},
        {"anulação", 2, "A", "P", 0, "P"},
        {"cancelamento a averbar", 0, "C", "A", 1, "C"},
        {"cancelamento já averbado", 0, "C", "C", 0, "C"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both XML files are present in each case, so a request that is not made is due to the
        // type of the CT-e or to the state of its endorsement, not to a file that is missing.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET tipo_cte = %1, situacao = '%2',"
                                      " arquivo_cte = '<cteProc><nCT>7704</nCT></cteProc>',"
                                      " xml_cancelamento = '<procEventoCTe><chCTe>1</chCTe></procEventoCTe>' WHERE id_cte = 7704")
                           .arg(c.tipoCte)
                           .arg(QString::fromLatin1(c.situacaoCte)));
        conn().execute(QStringLiteral("UPDATE korva_fis.cte_seguro SET situacao_averbacao = '%1' WHERE id_cte = 7704")
                           .arg(QString::fromLatin1(c.averbacao)));
        // The insurer goes on collecting calls over the rounds, so the expected number is compared
        // with the growth. In "complemento" it is 0 and the row stays at P.
        const qsizetype antes = seguradora.chamadas().size();
        seguradora.resposta = FakeAverbacao::Averbado;
        abre([&](TF_eDoc& j) {
            marca(j, {7704});
            edoc::cte(j).btnAverbarSeguroClick();
        }, {7704});
        EXPECT_EQ(seguradora.chamadas().size() - antes, c.chamadas);
        EXPECT_EQ(seguro(7704, "situacao_averbacao").toString(), QString::fromLatin1(c.depois));
        delete F_eDoc;
    }
}

// The trip page lists the closed CT-e of the trip, reached through its orders or naming the
// trip themselves, of a company with the CNPJ of the trip's issuer, each once.
TEST_F(GerenciadorCTe, ListaDaViagemPelosPedidosOuPelaCTeDoEmitenteDaViagem)
{
    using platform::ui::MsgKind;
    // Each field is one condition of the selection. The rows differ from the first in as little as
    // the situation needs, so a failing case points to the condition that broke.
    struct Caso {
        const char* descricao;
        int empresa7704;        // CT-e 7704 is on trip 7711 through its order
        qint64 viagemNa7704;    // the trip CT-e 7704 names itself (0 none)
        qint64 viagemNa7706;    // the trip CT-e 7706 names (the demo: 7711)
        int fechada7706;
        int empresa7707;        // CT-e 7707 names trip 7711 (the demo: company 2)
        qint64 emitenteViagem;  // the trip's issuer entity (7602 has company 1's CNPJ)
        QList<qint64> listados; // empty: the warning and no window
    };
    // First case traced: 7704 enters through its order, 7706 by naming trip 7711, and 7707 names
    // it as well but falls out because its company 2 has another CNPJ than the issuer. Moving 7707
    // to company 1 brings it in. In the last case the issuer is changed instead, all three drop
    // out and the window does not open.
    const Caso casos[] = {
        {"the demo: by its order and named on the CT-e; company 2's left out", 1, 0, 7711, 1, 2, 7602, {7704, 7706}},
        {"named on the CT-e and by its order: listed once", 1, 7711, 7711, 1, 2, 7602, {7704, 7706}},
        {"a CT-e naming the trip of a company with the issuer's CNPJ", 1, 0, 7711, 1, 1, 7602, {7704, 7706, 7707}},
        {"by its order but of another issuer", 2, 0, 7711, 1, 2, 7602, {7706}},
        {"a CT-e naming another trip", 1, 0, 7799, 1, 2, 7602, {7704}},
        {"a CT-e naming the trip still open for typing", 1, 0, 7711, 0, 2, 7602, {7704}},
        {"a trip issued by an entity of another CNPJ", 1, 0, 7711, 1, 1, 7601, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Zero stands for "no trip" in the table of cases and has to reach the database as NULL,
        // which an invalid QVariant gives.
        auto viagem = [](qint64 v) { return v ? QVariant(v) : QVariant(); };
        // All the varied columns are written again in each round, so no case inherits a value from
        // the one before.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET codigo_empresa = :1, id_cte_viagem = :2 WHERE id_cte = 7704"),
                       {c.empresa7704, viagem(c.viagemNa7704)});
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_cte_viagem = :1, fechado = :2 WHERE id_cte = 7706"),
                       {viagem(c.viagemNa7706), c.fechada7706});
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET codigo_empresa = :1 WHERE id_cte = 7707"), {c.empresa7707});
        conn().execute(QStringLiteral("UPDATE korva_fis.cte_viagem SET id_emitente = :1 WHERE id_cte_viagem = 7711"), {c.emitenteViagem});
        LimpaClausulaIn(14);
        InsereClausulaIn(14, 7711);
        F_eDoc = new TF_eDoc(nullptr);
        bool mostrada = false;
        // Two outcomes exclude each other: with no CT-e to list there is a warning and no window,
        // otherwise the window is shown and the list is read while it is open.
        if (c.listados.isEmpty())
            tui::dialogs().expect(MsgKind::Warning, "Nenhum documento eletrônico a ser gerenciado");
        else
            tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
                auto& j = static_cast<TF_eDoc&>(f);
                mostrada = true;
                platform::db::Query& q = j.retornaQueryAtiva();
                QList<qint64> listados;
                for (q.first(); !q.eof(); q.next()) {
                    listados << q.fieldByName(QStringLiteral("ID_CTE")).asInteger();
                    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 7711);
                }
                // Compares the order and the number of rows as well as the ids, so a CT-e that
                // matches in both ways and came out twice would fail here.
                EXPECT_EQ(listados, c.listados);
                return ModalResult::Cancel;
            });
        edoc::cte(*F_eDoc).gerenciarViagem();
        // The checks above live in the window's handler and would be skipped silently if it did
        // not open; this makes sure it ran exactly when there was something to list.
        EXPECT_EQ(mostrada, !c.listados.isEmpty());
        delete F_eDoc;
    }
}

// The trip page shows the trip's manifests closed for typing on the MDF-e page beside it;
// the load manifests of the demo never join them, and the trip page stays the one in front.
// Moving to the row of another trip (CT-e 7706 on trip 7712) shows that trip's manifests;
// walking the rows to collect the ticked ones, or a move while the load page is shown, does not.
TEST_F(GerenciadorCTe, PaginaMDFeAoLadoDaViagemComManifestos)
{
    using platform::ui::MsgKind;
    using platform::ui::PageControl;
    using platform::ui::TabSheet;
    // What is done to the trip list before the MDF-e page is examined: nothing, a move to the
    // other trip's row, a walk over the ticked rows, or the move with the load page visible.
    enum Movimento { Parada, ParaOutraViagem, PercorreMarcados, ParaOutraViagemComRomaneio };
    struct Caso {
        const char* descricao;
        qint64 viagem;          // the trip under key 14 (with trip 7712)
        const char* fechamento; // of manifest 5711
        qint64 viagemManifesto; // the trip manifest 5711 belongs to
        Movimento movimento;    // on the trip list, from its first row (CT-e 7704)
        QList<qint64> listados; // the MDF-e page's rows; empty: the page stays hidden
    };
    // Manifest 5711 is the single thing looked for. In the last three cases it belongs to trip
    // 7712, so it must appear when the current row moves to that trip, and must not when the rows
    // are merely walked or the load page is shown.
    const Caso casos[] = {
        {"the demo trip and its manifest closed for typing", 7711, "F", 7711, Parada, {5711}},
        {"a manifest still open for typing", 7711, "A", 7711, Parada, {}},
        {"a manifest of another trip", 7711, "F", 7799, Parada, {}},
        {"a trip without manifests", 7711, "F", 0, Parada, {}},
        {"moving to the row of the trip with the manifest", 7711, "F", 7712, ParaOutraViagem, {5711}},
        {"walking the rows to collect the ticked ones", 7711, "F", 7712, PercorreMarcados, {}},
        {"moving while the load page is shown", 7711, "F", 7712, ParaOutraViagemComRomaneio, {}},
    };
    // A second trip, to which CT-e 7706 is moved, gives the list two rows on different trips: 7704
    // on 7711 and 7706 on 7712. Without it no move could change the trip.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_viagem (id_cte_viagem, data_emissao, subcontratacao, id_emitente)"
                                  " VALUES (7712, TRUNC(SYSDATE), 0, 7602)"));
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_cte_viagem = 7712 WHERE id_cte = 7706"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_fechamento = :1, id_cte_viagem = :2 WHERE id_mdfe = 5711"),
                       {QString::fromLatin1(c.fechamento), c.viagemManifesto ? QVariant(c.viagemManifesto) : QVariant()});
        LimpaClausulaIn(14);
        InsereClausulaIn(14, double(c.viagem));
        InsereClausulaIn(14, 7712);
        F_eDoc = new TF_eDoc(nullptr);
        bool mostrada = false;
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            mostrada = true;
            EXPECT_TRUE(edoc::cte(j).ativa()) << "the trip page stays in front";
            platform::db::Query& viagens = j.retornaQueryAtiva();
            EXPECT_EQ(viagens.fieldByName(QStringLiteral("ID_CTE")).asInteger(), 7704);
            // Made visible before the move, because the state of that page at the moment the row
            // changes is what the case is about.
            if (c.movimento == ParaOutraViagemComRomaneio)
                j.component<TabSheet>(QStringLiteral("TabSheetRomaneio"))->setTabVisible(true);
            if (c.movimento == PercorreMarcados) {
                // Collecting the ticked rows visits both and then returns to the first. The move
                // through row 7706 is internal and must not bring up the manifests of its trip.
                EXPECT_EQ(edoc::cte(j).selecionarCTe().recordCount(), 2);
                EXPECT_EQ(viagens.fieldByName(QStringLiteral("ID_CTE")).asInteger(), 7704) << "the list keeps its row";
            } else if (c.movimento != Parada) {
                viagens.next();
                EXPECT_EQ(viagens.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 7712);
            }
            auto* mdfe = j.component<TabSheet>(QStringLiteral("TabSheetMDFe"));
            EXPECT_EQ(mdfe->tabVisible(), !c.listados.isEmpty());
            // The active query follows the active page, so the MDF-e page has to be in front
            // before its list can be read, even in the cases that expect it hidden.
            j.component<PageControl>(QStringLiteral("PageControl1"))->setActivePage(mdfe);
            platform::db::Query& q = j.retornaQueryAtiva();
            QList<qint64> listados;
            // The list of a page that was not filled may not be open at all; it then counts as
            // empty and matches the cases without manifests.
            if (q.active())
                for (q.first(); !q.eof(); q.next())
                    listados << q.fieldByName(QStringLiteral("ID_MDFE")).asInteger();
            EXPECT_EQ(listados, c.listados);
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarViagem();
        EXPECT_TRUE(mostrada);
        delete F_eDoc;
    }
    // A trip without closed CT-e: the warning, and the window is not shown.
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 7799);
    F_eDoc = new TF_eDoc(nullptr);
    tui::dialogs().expect(MsgKind::Warning, "Nenhum documento eletrônico a ser gerenciado");
    edoc::cte(*F_eDoc).gerenciarViagem();
}

} // namespace

// The lists of the CT-e, the trip and the MDF-e pages (alone, beside the trip, beside the load)
// read with statements that carry the mark the database's administrators trace the manager
// by.
TEST_F(GerenciadorCTe, ListasDasPaginasDeTransporteLevamAMarcaDoGerenciador)
{
    using platform::ui::PageControl;
    using platform::ui::TabSheet;
    // The demo's manifest is closed and tied to trip 7711, or the case of the MDF-e page beside
    // the trip would have no row to show.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_fechamento = 'F', id_cte_viagem = 7711 WHERE id_mdfe = 5711"));
    // `abertura` is a plain function pointer, so the lambdas in the cases must not capture
    // anything; they get the window as an argument.
    struct Caso {
        const char* pagina;
        int chave;                  // of korva.clausula_in the opening reads
        QList<int> ids;
        void (*abertura)(TF_eDoc&);
        const char* paginaMDFe;     // the MDF-e page beside, made the active one (nullptr: none)
        const char* coluna;         // a column of the list
    };
    // Each road fills its own key: 15 for CT-e, 14 for trips and loads, 16 for manifests. The
    // MDF-e list is taken three times because it can be opened alone, beside the trip or beside
    // the load, and the mark is required in all of them.
    const Caso casos[] = {
        {"CTe", 15, {7701, 7702, 7703}, [](TF_eDoc& j) { edoc::cte(j).gerenciarCTe(); }, nullptr, "ID_CTE"},
        {"Viagem", 14, {7711}, [](TF_eDoc& j) { edoc::cte(j).gerenciarViagem(); }, nullptr, "ID_CTE_VIAGEM"},
        {"MDFe ao lado da viagem", 14, {7711}, [](TF_eDoc& j) { edoc::cte(j).gerenciarViagem(); }, "TabSheetMDFe", "ID_MDFE"},
        {"MDFe", 16, {5801, 5802}, [](TF_eDoc& j) { edoc::mdfe(j).gerenciarMDFe(); }, nullptr, "ID_MDFE"},
        {"MDFe ao lado do romaneio", 14, {5001}, [](TF_eDoc& j) { j.gerenciarRomaneio(); }, "TabSheetMDFe", "ID_MDFE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        LimpaClausulaIn(c.chave);
        for (int id : c.ids)
            InsereClausulaIn(c.chave, id);
        F_eDoc = new TF_eDoc(nullptr);
        bool mostrada = false;
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) -> ModalResult {
            auto& j = static_cast<TF_eDoc&>(f);
            mostrada = true;
            if (c.paginaMDFe)
                j.component<PageControl>(QStringLiteral("PageControl1"))->setActivePage(j.component<TabSheet>(QString::fromLatin1(c.paginaMDFe)));
            platform::db::Query& lista = j.retornaQueryAtiva();
            EXPECT_TRUE(lista.active());
            EXPECT_FALSE(lista.isEmpty());
            // Makes sure that the statement examined next is the list of the page meant, and not
            // that of another page left active.
            EXPECT_NE(lista.findField(QString::fromLatin1(c.coluna)), nullptr) << "the page's own list";
            // The mark is an SQL comment: it does not change the result, so dropping it from a
            // statement would go unnoticed without this check.
            EXPECT_TRUE(lista.sql().text().contains(QLatin1String("/*9038*/"))) << lista.sql().text().toStdString();
            return ModalResult::Cancel;
        });
        c.abertura(*F_eDoc);
        EXPECT_TRUE(mostrada);
        delete F_eDoc;
    }
}

// A CT-e whose emission mode the database refuses to record is not sent: the log says so in
// red with the database's reason, and the CT-e stays in typing.
TEST_F(GerenciadorCTe, ModoDoCTeRecusadoPeloBancoNaoEnviaEDizPorque)
{
    // The refusal comes from a trigger with the same message on either database: through a trigger
    // function on the server, written in PL/pgSQL, and directly in SQLite. It is tied to updates
    // that set forma_emissao, so other changes to the CT-e still go through.
    if (korva::test::BizDb::onServer())
        platform::db::runServerScript(conn(), QStringLiteral(
            "CREATE FUNCTION recusa_modo_cte() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " RAISE EXCEPTION 'forma de emissão bloqueada por outra estação'; END $$;"
            " CREATE TRIGGER recusa_modo_cte BEFORE UPDATE OF forma_emissao ON korva_fis.cte FOR EACH ROW"
            " EXECUTE FUNCTION recusa_modo_cte();"));
    else {
        char* erro = nullptr;
        // In the SQLite copy the dotted name is a single quoted table name. RAISE(ABORT) undoes
        // the statement that fired it and hands the text back as the error, which the log line
        // below has to carry.
        ASSERT_EQ(sqlite3_exec(conn().handle(),
                               "CREATE TRIGGER recusa_modo_cte BEFORE UPDATE OF forma_emissao ON \"korva_fis.cte\""
                               " BEGIN SELECT RAISE(ABORT, 'forma de emissão bloqueada por outra estação'); END",
                               nullptr, nullptr, &erro),
                  SQLITE_OK)
            << (erro ? erro : "");
    }
    abre([&](TF_eDoc& j) {
        marca(j, {7701});
        j.btnEnviaClick();
        // The program's own sentence is followed by the database's reason. The whole line is
        // compared, so nothing may be added around the reason on either database.
        EXPECT_TRUE(linhas(j, ResultColor::Red)
                        .contains(QStringLiteral("Problemas ao setar a forma de Emissão do CTe! forma de emissão bloqueada por outra estação")))
            << log(j);
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled()) << "the selection comes back";
    });
    // The mode has to be recorded before the batch is posted. Were it the other way round, the
    // manager could have a CT-e whose mode the database does not know.
    EXPECT_EQ(envios(), 0);
    EXPECT_EQ(coluna(7701, "situacao").toString(), "D");
}
