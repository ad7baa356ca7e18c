// The NFS-e road of the document manager on the demo service invoice 861 (NF-e row 9861)
// against the loopback manager: the RPS of both patterns (golden texts), the send's reply
// lines each handled by itself, the verdicts, resolve, discard, the status panel and the
// e-mail refusal.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/manager/FakeManagerNFSe.h"
#include "tests/support/ui/UiTestSupport.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "edoc/nfse/PaginaNFSe.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using korva::test::RpsManager;
using korva::test::VereditoNFSe;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::ResultColor;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// Drives the service-invoice page of the document manager through its buttons and methods, then
// checks the database, the requests the fake manager received and the coloured progress lines. A
// test seeds rows, scripts the fixture's manager or one of its own passed to apontaPara, and gives
// abre an action that runs while the form is modal. The form stays in the global F_eDoc, so a test
// that opens the page again deletes it first. Hooks set by abre replace the key dialog and the
// boleto window and record their calls in chavesPedidas and boletosGerados, which tests compare
// afterwards.
class GerenciadorNFSe : public korva::test::GerenciadorTest {
protected:
    QStringList chavesPedidas;   // the RPS numbers the key dialog was shown with
    QList<int> boletosGerados;   // each run of the boleto window, by its operation
    bool janelaDeBoletos = false;   // the boleto window runs itself instead of being counted

    // Reads the stored status from the table, not from the page's rows, so it can be called while
    // the page is open as well as after the form has been deleted.
    QString situacao(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString();
    }
    // A second service invoice (862, NF-e 9862) like the demo's.
    void segundaNota()
    {
        // The ids are fixed, so this runs once on a given set of rows: the send test calls it in
        // its first case only, and the preview test deletes both rows before each call.
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                      " situacao, codigo_cliente, data_emissao, valor_total, codigo_atividade_servico, id_nota_fiscal)"
                                      " VALUES (9862, 1, 862, 'A1', 'NFSE', 'F', 201, TRUNC(SYSDATE), 100, '0107', 9862)"));
        // The note starts in D, the status the send tests start from. A test that needs another
        // one updates it after the insert.
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao,"
                                      " emitente, tipo_documento, data_emissao, serie, numero_documento, especie, nome_dest, valor_total, data_criacao)"
                                      " VALUES (9862, 1, 9862, 'D', 1, 0, 1, TRUNC(SYSDATE), 'A1', 862, 'NFSE', 'FRIOS E CONGELADOS PAULISTA LTDA', 100,"
                                      " SYSDATE + 1)"));
    }
    // Opens the page on exactly the given notes and runs acao while it is shown. When this returns
    // the action is over, but the form still exists in F_eDoc and belongs to the test.
    void abre(const QList<qint64>& ids, const std::function<void(TF_eDoc&)>& acao)
    {
        // Key 17 names the set of ids that gerenciarNFSe(17) is asked to open. It is emptied first
        // so that notes from an earlier call in the same test do not come back.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 17"));
        for (qint64 id : ids)
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (17, :1)"), {id});
        F_eDoc = new TF_eDoc(nullptr);
        // False stands for a key dialog closed without a key. The hook is set before the form is
        // shown, so an action can still replace it with its own answer.
        edoc::nfse(*F_eDoc).informaChaveNFSe = [this](const QString& rps) {
            chavesPedidas << rps;
            return false;
        };
        // Without this hook the page runs the real boleto window. The flag is read here, at
        // opening, so a test has to set it before calling abre.
        if (!janelaDeBoletos)
            F_eDoc->gerarBoletosJanela = [this](auto&, auto operacao) {
                boletosGerados << int(operacao);
                return true;
            };
        // The handler is registered before the page is shown and runs inside gerenciarNFSe below.
        // Cancel then ends the modal loop.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        edoc::nfse(*F_eDoc).gerenciarNFSe(17);
    }
    // Keeps empty lines too, so a check that there are no red lines also fails on a red line
    // without text.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
    // The RPS of a note with the day's dates as placeholders.
    QString rps(TF_eDoc& j, qint64 id)
    {
        // Only the id is filled in: gerarNFSe loads the rest and leaves the RPS lines in n.NFe. It
        // also stores the text in arquivo_tx2, which the pattern test reads back.
        TNFe n;
        n.id_nota = int(id);
        edoc::nfse(j).gerarNFSe(n);
        const QDate hoje = QDate::currentDate();
        // The seeded dates are relative to the day of the run, so they are replaced to keep the
        // golden texts constant. On 15/01/2026, for instance, 14/02/2026 becomes <HOJE+30> and
        // 16/03/2026 becomes <HOJE+60>.
        return n.NFe.join(u'\n')
            .replace(hoje.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("<HOJE>"))
            .replace(hoje.addDays(30).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("<HOJE+30>"))
            .replace(hoje.addDays(60).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("<HOJE+60>"));
    }
    // Compares a text with its golden file. With KORVA_GRAVA_GOLDEN set it first writes the file
    // and then compares against what it has just written, so a pass in that mode shows only that
    // the file was stored. Run again without the variable to test the text.
    void confere(const QString& texto, const char* golden)
    {
        const QString arquivo = QStringLiteral(KORVA_EDOC_FIXTURES "/nfse/") + QString::fromLatin1(golden);
        if (qEnvironmentVariableIsSet("KORVA_GRAVA_GOLDEN")) {
            QDir().mkpath(QFileInfo(arquivo).absolutePath());
            // This file object is local to the block so that it is flushed and closed before the
            // same path is opened for reading below.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texto.toUtf8() + '\n');
        }
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden;
        // The writer ends the file with a newline that the RPS text does not have, so one is added
        // here as well.
        EXPECT_EQ(texto + u'\n', QString::fromUtf8(f.readAll())) << golden;
    }
};

// The manager's standard pattern (Campo Grande), and the Birigui pattern with its service and
// title groups; in homologation the provider's municipal registration is 555555.
TEST_F(GerenciadorNFSe, RpsDosDoisPadroes)
{
    abre({9861}, [&](TF_eDoc& j) {
        const QString padrao = rps(j, 9861);
        confere(padrao, "rps_padrao.txt");
        EXPECT_TRUE(padrao.contains(QLatin1String("\nINSCRICAOMUNICIPALPRESTADOR=555555\n")));
        // The stored copy uses CRLF and real dates, so the placeholders are turned back before
        // comparing. Only today and +30 are restored: the standard text is generated before the
        // title due in 60 days is added below, so no <HOJE+60> is expected in it.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT arquivo_tx2 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9861")).toString(),
                  QString(padrao).replace(u'\n', QStringLiteral("\r\n")).replace(QStringLiteral("<HOJE>"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))
                      .replace(QStringLiteral("<HOJE+30>"), QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy"))));
    });
    delete F_eDoc;
    F_eDoc = nullptr;
    // Birigui: one title writes no title group; two write one each.
    conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET cidade = 'BIRIGUI' WHERE codigo_empresa = 1"));
    abre({9861}, [&](TF_eDoc& j) { EXPECT_FALSE(rps(j, 9861).contains(QLatin1String("INCLUIRFATURA"))); });
    delete F_eDoc;
    F_eDoc = nullptr;
    // The second title is due in 60 days, which gives the golden text its <HOJE+60>. It counts as
    // a title of the note only through the relation row inserted next.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,"
                                  " data_emissao, data_vencimento, valor) VALUES (9863, 1, 201, '861/2', TRUNC(SYSDATE), TRUNC(SYSDATE) + 60, 500)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                  " VALUES (9863, 9861)"));
    // Environment 1 is production, shown as Produção by the status test below. There the RPS
    // carries the company's own registration, 112233, in place of the homologation value 555555.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 1"));
    conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET inscricao_municipal = '112233' WHERE codigo_empresa = 1"));
    abre({9861}, [&](TF_eDoc& j) {
        const QString birigui = rps(j, 9861);
        confere(birigui, "rps_birigui.txt");
        // The Birigui pattern names this field EMISSOR where the standard one says PRESTADOR. The
        // newlines at both ends make the check match a whole line, not the tail of another field.
        EXPECT_TRUE(birigui.contains(QLatin1String("\nINSCRICAOMUNICIPALEMISSOR=112233\n")));
    });
}

// The recipient's country comes from its entity, in both patterns; Brazil when it names none.
TEST_F(GerenciadorNFSe, PaisDoTomadorPelaEntidade)
{
    struct Caso {
        const char* cidade;
        QVariant pais;
        const char* linha;
    };
    // Code 5860 has to come out as PARAGUAI in both patterns. The invalid QVariant in the second
    // row stands for an entity without a country and has to give BRASIL.
    const Caso casos[] = {
        {"CAMPO GRANDE", 5860, "\nPAISTOMADOR=PARAGUAI\n"},
        {"CAMPO GRANDE", QVariant(), "\nPAISTOMADOR=BRASIL\n"},
        {"BIRIGUI", 5860, "\nPAISTOMADOR=PARAGUAI\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cidade) + " " + c.pais.toString().toStdString());
        conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET cidade = :1 WHERE codigo_empresa = 1"), {QString::fromLatin1(c.cidade)});
        // The country is set on the entity the note points at through id_entidade_dest, not on the
        // note. For the case without one a null of type Int is bound, so the parameter keeps its
        // numeric type.
        conn().execute(QStringLiteral("UPDATE korva_ven.entidade SET codigo_pais = :1 WHERE id_entidade ="
                                      " (SELECT id_entidade_dest FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9861)"),
                       {c.pais.isValid() ? c.pais : QVariant(QMetaType(QMetaType::Int))});
        abre({9861}, [&](TF_eDoc& j) { EXPECT_TRUE(rps(j, 9861).contains(QLatin1String(c.linha))) << c.linha; });
        delete F_eDoc;
        F_eDoc = nullptr;
    }
}

// Each reply line of a send by itself: the line's RPS in the key dialog, the resolve with the
// company's city, the verdicts (REGISTRADA stays in processing, undiscarded), an RPS the
// manager holds already consulted by its number, and a bad line that leaves the next one.
TEST_F(GerenciadorNFSe, RespostaDoEnvioLinhaALinha)
{
    struct Caso {
        const char* nome;
        const char* veredito;           // of note 9861 at the resolve
        bool jaExiste;                  // the manager holds RPS 861/A1 authorised
        const char* resposta;           // scripted send reply (nullptr: the fake's own)
        // Status expected in the table after the send, as is the next field for note 9862.
        const char* situacao9861;
        const char* situacao9862;
        // RPS numbers expected in the key dialog, in order. An empty list means the dialog must
        // not appear.
        QStringList chaves;
        int descartados;
        const char* vermelha;           // a red line containing this
    };
    // In the last two cases the first reply line gives no handle for 861, so note 9861 stays in P.
    // The second line, 7002|862|A1, is still handled and takes note 9862 to A. In the rejected
    // case the default hook gives no key, so the RPS is discarded once and the note returns to D.
    const Caso casos[] = {
        {"autorizada", "AUTORIZADA", false, nullptr, "A", "A", {}, 0, nullptr},
        {"registrada fica em processamento", "REGISTRADA", false, nullptr, "P", "A", {}, 0, nullptr},
        {"pendente fica em processamento", "PENDENTE", false, nullptr, "P", "A", {}, 0, nullptr},
        {"rejeitada sem chave pede a chave e é descartada", "REJEITADA", false, nullptr, "D", "A", {"861"}, 1, nullptr},
        {"já existe no manager", "AUTORIZADA", true, nullptr, "A", "A", {}, 0, nullptr},
        {"linha sem handle não encerra", "AUTORIZADA", false, "|sem handle\r\n7002|862|A1", "P", "A", {}, 0, "sem handle"},
        {"exceção de uma linha", "AUTORIZADA", false, "EXCEPTION|EspdManNFSeErro|Falha na prefeitura\r\n7002|862|A1", "P", "A", {}, 0,
         "Falha na prefeitura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // This is a member of the fixture, so without clearing it the 861 recorded by the rejected
        // case would show up in the cases after it.
        chavesPedidas.clear();
        // A new manager per case keeps its lots, discards and requests apart, and the counts below
        // refer to this case alone.
        FakeManager m;
        // Each case on the test's own database, reset.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal IN (9861, 9862)"));
        // Note 9862 is created in the first pass only and its rows stay for the others, where the
        // UPDATE above puts it back to D. The comparison is between pointers, which works because
        // c refers to an element of casos itself.
        if (c.nome == casos[0].nome)
            segundaNota();
        apontaPara(m);
        // The verdict is scripted for integration id 9861 only. Note 9862 gets the fake's own
        // outcome, which the table above expects to be A in each case.
        m.nfse().vereditos(QStringLiteral("9861"), {{QString::fromLatin1(c.veredito), QStringLiteral("Retorno da prefeitura")}});
        if (c.jaExiste) {
            RpsManager r;
            r.handle = QStringLiteral("6999");
            r.nrps = QStringLiteral("861");
            r.serie = QStringLiteral("A1");
            r.idintegracao = QStringLiteral("9861");
            r.situacao = QStringLiteral("AUTORIZADA");
            r.protocolo = QStringLiteral("2026000099");
            r.dtAutorizacao = QStringLiteral("01/12/2026 10:00:00");
            m.nfse().rps(r);
        }
        // A scripted reply names handle 7002 by itself, so the fake has to hold an RPS under that
        // handle for the resolve of 862 to find. Its status is left at the default of RpsManager.
        if (c.resposta) {
            RpsManager r;
            r.handle = QStringLiteral("7002");
            r.nrps = QStringLiteral("862");
            r.serie = QStringLiteral("A1");
            r.idintegracao = QStringLiteral("9862");
            m.nfse().rps(r);
            m.nfse().respostaEnvio = QString::fromLatin1(c.resposta);
        }
        abre({9861, 9862}, [&](TF_eDoc& j) {
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
            // A red text is matched by containment, since the page may put more around it.
            if (c.vermelha) {
                bool achou = false;
                for (const QString& l : linhas(j, ResultColor::Red))
                    achou = achou || l.contains(QString::fromUtf8(c.vermelha));
                EXPECT_TRUE(achou) << linhas(j, ResultColor::Red).join(u'\n').toStdString();
            } else {
                // A note that ends in A must leave no red line at all. For the P and D outcomes
                // without a scripted text, red lines are allowed.
                EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty() || QByteArray(c.situacao9861) != "A")
                    << linhas(j, ResultColor::Red).join(u'\n').toStdString();
            }
        });
        EXPECT_EQ(situacao(9861), c.situacao9861);
        EXPECT_EQ(situacao(9862), c.situacao9862);
        EXPECT_EQ(chavesPedidas, c.chaves);
        EXPECT_EQ(m.nfse().descartados().size(), c.descartados);
        // Both notes travel in a single lot, so exactly one is expected. The ASSERT also protects
        // lotes[0] below.
        const QStringList lotes = m.nfse().lotes();
        ASSERT_EQ(lotes.size(), 1);
        EXPECT_TRUE(lotes[0].startsWith(QLatin1String("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CAMPO GRANDE\r\nINCLUIRRPS")));
        // Both follow-up requests are tied to the company's city, so the field is checked on each
        // resolve and discard this case produced.
        for (const auto& r : m.requisicoes())
            if (r.caminho.endsWith(QLatin1String("/nfse/resolve")) || r.caminho.endsWith(QLatin1String("/nfse/descarta")))
                EXPECT_EQ(r.campos.value(QStringLiteral("NomeCidade")), "CAMPO GRANDE") << r.caminho.toStdString();
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_TRUE(tui::takeErrors().isEmpty());
    }
}

// The key given for an RPS the city hall rejected without one is resolved again: the note
// takes the verdict that follows, nothing is discarded.
TEST_F(GerenciadorNFSe, ChaveInformadaDaRejeitadaSemChaveResolveDeNovo)
{
    FakeManager m;
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = 9861"));
    apontaPara(m);
    // The verdicts are taken in order: the first resolve gets REJEITADA, and the one that follows
    // the key gets AUTORIZADA.
    m.nfse().vereditos(QStringLiteral("9861"), {{QStringLiteral("REJEITADA"), QStringLiteral("Chave não retornada")},
                                                {QStringLiteral("AUTORIZADA"), QStringLiteral("Autorizada")}});
    abre({9861}, [&](TF_eDoc& j) {
        // Replaces the hook that abre installed, which would answer false. True tells the page
        // that a key was given, so it resolves again where it would otherwise discard.
        edoc::nfse(j).informaChaveNFSe = [this](const QString& rps) {
            chavesPedidas << rps;
            return true;
        };
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
    });
    EXPECT_EQ(chavesPedidas, QStringList{"861"});
    EXPECT_EQ(situacao(9861), "A");
    EXPECT_EQ(m.nfse().descartados().size(), 0);
    delete F_eDoc;
    F_eDoc = nullptr;
}

// After the send the authorised notes' titles get their boletos, on the road of the account of
// the page's own note: another open title of the database does not choose it.
TEST_F(GerenciadorNFSe, EnvioGeraOsBoletosDosTitulosDaNota)
{
    // An open title of an earlier invoice on the platform's account (remittance PA).
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                  " situacao, codigo_cliente, data_emissao, valor_total) VALUES (9863, 1, 1, '1', 'NFE', 'I', 5902,"
                                  " TRUNC(SYSDATE), 90)"));
    // This title is the decoy: it is open, on account 13 and, through the relation row below, on
    // invoice 9863. Choosing the account from any open title could pick it and give remittance PA.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                  " numero_titulo, parcela, data_emissao, data_vencimento, valor, codigo_banco, sequencial_conta_corrente,"
                                  " id_especie_cobranca) VALUES (9863, 1, 5902, '1-1', '001', TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, 90, 237,"
                                  " 13, 5914)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                  " VALUES (9863, 9863)"));
    abre({9861}, [&](TF_eDoc& j) {
        // SM is the remittance of the account behind note 9861. Getting PA here would mean that
        // the decoy title had chosen the road.
        EXPECT_EQ(j.retornaTipoRemessa(), "SM");
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Geração dos Boletos Concluída...")))
            << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << linhas(j, ResultColor::Red).join(u'\n').toStdString();
    });
    EXPECT_EQ(situacao(9861), "A");
    // One run of the boleto window with the send operation, recorded by the hook. A second entry
    // would mean that the boletos were generated twice.
    EXPECT_EQ(boletosGerados, QList<int>{int(TOperacaoBoleto::opEnviar)});
    // These keys of clausula_in must be empty once the send is over. Key 17 is left out because
    // abre itself fills it.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave IN (7, 9, 10, 12, 13)")).toInt(), 0);

    // A note the send leaves in processing gets no boleto.
    boletosGerados.clear();
    // The first send left the note in A, so it goes back to D before it is sent again.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = 9861"));
    FakeManager m;
    apontaPara(m);
    // With REGISTRADA the city hall has not decided yet, so the note ends in P and the hook must
    // not be called.
    m.nfse().vereditos(QStringLiteral("9861"), {{QStringLiteral("REGISTRADA"), QStringLiteral("Aguardando a prefeitura")}});
    delete F_eDoc;
    F_eDoc = nullptr;
    abre({9861}, [&](TF_eDoc& j) { j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click(); });
    EXPECT_EQ(situacao(9861), "P");
    EXPECT_TRUE(boletosGerados.isEmpty());
}

// The demo's road: the note's boleto made, stored and printed by the boleto window itself.
TEST_F(GerenciadorNFSe, BoletoDaNotaPelaJanelaDeBoletos)
{
    // The boleto window runs for real in this test and needs this variable in the environment. It
    // belongs to the whole process, so it is removed again after the page closes.
    qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "chave-de-teste-da-instalacao-0123456789");
    // acoesArquivo gives access to actions shared by the whole process, so a copy is kept to put
    // back later.
    const boleto::AcoesArquivo guardadas = boleto::acoesArquivo();
    QStringList pdfs;
    // Printing and opening both just note the path and report success, so no printer or viewer is
    // involved. Either one counts as the boleto's PDF at the end.
    boleto::acoesArquivo().imprime = [&](const QString& f) { pdfs << f; return true; };
    boleto::acoesArquivo().abre = [&](const QString& f) { pdfs << f; return true; };
    // Has to come before abre, which decides at opening whether to install the counting hook.
    janelaDeBoletos = true;
    // Account 12 is under homologation: the boleto says so.
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    abre({9861}, [&](TF_eDoc& j) {
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Geração dos Boletos Concluída...")))
            << j.RichProgresso()->toPlainText().toStdString();
    });
    // The replaced actions hold a reference to the local pdfs list, so they must not stay
    // installed after this test.
    boleto::acoesArquivo() = guardadas;
    qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
    EXPECT_EQ(situacao(9861), "A");
    // One stored row for title 9861: the boleto was saved, and saved once.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 9861"))
                  .toInt(),
              1);
    EXPECT_FALSE(pdfs.isEmpty()) << "the boleto's PDF";
}

// Resolve: found by the integration id it takes the manager's verdict; known neither by it nor
// by its RPS it goes back to typing. A discard the manager cannot find names both messages.
TEST_F(GerenciadorNFSe, ResolveEDescarte)
{
    // At this point the fixture's manager holds no RPS for the note, so neither the integration id
    // nor the number can be found and the note has to leave P for D.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 9861"));
    abre({9861}, [&](TF_eDoc& j) {
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnResolve"))->click();
        EXPECT_EQ(situacao(9861), "D");
        EXPECT_TRUE(j.RichProgresso()->lines().size() > 0);
        bool novamente = false;
        // The message is searched in the lines of every colour, since the test does not fix which
        // one it is shown in. The colours appear only in the failure text.
        for (const auto& l : j.RichProgresso()->lines())
            novamente = novamente || l.text.contains(QStringLiteral("NFSe não localizada, envie-a novamente..."));
        EXPECT_TRUE(novamente) << linhas(j, ResultColor::Red).join(u'\n').toStdString() << "/" << linhas(j, ResultColor::Black).join(u'\n').toStdString();

        // ADD_FAILURE is reached only when the discard returns normally, so a discard that does
        // not throw fails the test too.
        try {
            edoc::nfse(j).descartarNFSe(9861);
            ADD_FAILURE() << "descarte sem erro";
        } catch (const platform::db::Error& e) {
            // The whole text is pinned: the page's message, the manager's answer with the CNPJ,
            // and the integration id, joined exactly as shown.
            EXPECT_EQ(e.message(), "Problemas ao descartar NFse do Manager e-Doc!NFSe não encontrada no Manager e-Doc! CNPJ 12345678000195"
                                   "Código Integração: 9861");
        }
    });
    RpsManager r;
    r.handle = QStringLiteral("6999");
    r.nrps = QStringLiteral("861");
    r.serie = QStringLiteral("A1");
    r.idintegracao = QStringLiteral("9861");
    r.situacao = QStringLiteral("AUTORIZADA");
    r.protocolo = QStringLiteral("2026000099");
    r.dtAutorizacao = QStringLiteral("01/12/2026 10:00:00");
    // The same manager now holds the RPS as authorised. Opening the page again on the note in P
    // takes the other branch, and the protocol 2026000099 has to reach the note's row.
    manager.nfse().rps(r);
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 9861"));
    delete F_eDoc;
    F_eDoc = nullptr;
    abre({9861}, [&](TF_eDoc& j) { j.component<platform::ui::SpeedButton>(QStringLiteral("btnResolve"))->click(); });
    EXPECT_EQ(situacao(9861), "A");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT numero_protocolo FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9861")).toString(),
              "2026000099");
}

// The status panel shows the company's environment without asking the manager, and the
// e-mail resend refuses a note that is neither authorised nor cancelled.
TEST_F(GerenciadorNFSe, StatusPeloAmbienteEEmailRecusado)
{
    // Homologation is 2 and production is 1. Running both shows that the label follows the
    // parameter and is not a fixed text.
    for (int ambiente : {2, 1}) {
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET identificacao_ambiente_nfe = :1 WHERE codigo_empresa = 1"), {ambiente});
        abre({9861}, [&](TF_eDoc& j) {
            // Counted after the page has opened, so requests made while opening it do not matter.
            // The click must leave this number unchanged.
            const int pedidos = manager.requisicoes().size();
            // Enabled by hand so that the click goes through whatever state the page left the
            // button in.
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnAtualizaStatus"))->setEnabled(true);
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnAtualizaStatus"))->click();
            EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblAmbiente"))->text(),
                      ambiente == 1 ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
            EXPECT_EQ(manager.requisicoes().size(), pedidos);
        });
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 9861"));
    abre({9861}, [&](TF_eDoc& j) {
        // The selection buttons leave the page's rows as they were ticked.
        j.b_DesmarcarTodosClick();
        // The note in P is already selected when the page opens. The count stays 1 after
        // unticking, inverting and ticking again, so these buttons do not change this page's
        // selection.
        EXPECT_EQ(j.selecionarNFSe().recordCount(), 1);
        j.b_InverterSelecaoClick();
        EXPECT_EQ(j.selecionarNFSe().recordCount(), 1);
        j.b_SelecionarTodosClick();
        EXPECT_EQ(j.selecionarNFSe().recordCount(), 1);
        // The warning is queued before the call because the refusal shows it first and then throws
        // Abort, which stops the resend.
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Para a(s) NFSe(s) 861 selecionada(s) não é permitido envio de email!"));
        EXPECT_THROW(edoc::nfse(j).gerenciaReenvioemailsNFSe(j.selecionarNFSe()), platform::db::Abort);
    });
}

// Cancelling an authorised NFS-e: the request names the RPS and the integration id with the
// company's city; accepted, the note is C; refused, it stays A with the error named.
TEST_F(GerenciadorNFSe, CancelamentoDaNFSe)
{
    struct Caso {
        const char* nome;
        bool manager;            // the manager holds the note authorised
        const char* situacao;
        // Used only when mensagem is set. With nullptr no closing dialog is queued, so the
        // Information in those rows has no effect.
        MsgKind tipo;
        const char* mensagem;
        bool semCancelar = false;   // the reply says OK but the manager keeps the note authorised
        bool mdfe = false;          // an authorised MDF-e carries the note
    };
    // The cases differ in who stops the cancelling. In the second the manager holds no such RPS
    // and refuses. In the third it answers OK but still reports AUTORIZADA, so the note must stay
    // in A. In the fourth the page itself refuses because of the MDF-e.
    const Caso casos[] = {
        {"aceito", true, "C", MsgKind::Information, nullptr},
        {"recusado", false, "A", MsgKind::Error, "Ocorreu um erro durante o cancelamento da NFe."},
        {"aceito sem cancelar", true, "A", MsgKind::Information, nullptr, true},
        {"levada por MDF-e", true, "A", MsgKind::Warning,
         "Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"Autorizada\"!", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FakeManager m;
        apontaPara(m);
        // The accepted case leaves the note cancelled, so the status and the cancellation date are
        // reset before each case.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', data_cancelamento = NULL WHERE id_nota_fiscal = 9861"));
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'A' WHERE id_mdfe = 5801"));
        // The MDF-e is authorised in each case; what varies is whether its document points at note
        // 9861. Null removes the link left by another case.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe_documento SET id_nota_fiscal = :1 WHERE id_mdfe_documento = 5801"),
                       {c.mdfe ? QVariant(9861) : QVariant()});
        if (c.manager) {
            RpsManager r;
            r.handle = QStringLiteral("6999");
            r.nrps = QStringLiteral("861");
            r.serie = QStringLiteral("A1");
            r.idintegracao = QStringLiteral("9861");
            r.situacao = QStringLiteral("AUTORIZADA");
            m.nfse().rps(r);
        }
        // The fixed reply says OK without changing the RPS the fake holds. The page's later
        // consultation therefore still finds AUTORIZADA, which is what this case needs.
        if (c.semCancelar)
            m.responde(QStringLiteral("/ManagerAPIWeb/nfse/cancela"), QStringList{QStringLiteral("OK|Cancelamento efetuado")});
        QStringList vermelhas, verdes;
        abre({9861}, [&](TF_eDoc& j) {
            // An authorised note is not ticked by the list: tick it.
            platform::db::Query& lista = j.retornaQueryAtiva();
            lista.first();
            lista.edit();
            lista.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            lista.post();
            // The answers are prepared before the click because the whole exchange happens inside
            // it: the confirmation, the window for the reason, then any closing message.
            tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja realmente Cancelar")).answer(ModalResult::Yes);
            // Types the reason and leaves by the window's own button, as a user would. Ok is the
            // result the caller receives.
            tui::modal().when(QStringLiteral("F_eDocCancelamento"), [](platform::ui::Form& f) {
                f.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(QStringLiteral("Serviço faturado em duplicidade"));
                f.component<platform::ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
                return ModalResult::Ok;
            });
            if (c.mensagem)
                tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnCancela"))->click();
            // Only red lines are set apart, so verdes collects the lines of every other colour and
            // not just the green ones.
            for (const auto& l : j.RichProgresso()->lines())
                (l.color == ResultColor::Red ? vermelhas : verdes) << l.text;
        });
        EXPECT_EQ(situacao(9861), c.situacao);
        // Checks both directions: the success line must be there when the note ends in C and must
        // be absent when it stays in A.
        EXPECT_EQ(verdes.contains(QStringLiteral("Cancelamento de NFSe feito com sucesso!")), QLatin1String(c.situacao) == u"C");
        // The single red line has to name the note and quote the status the manager still reports,
        // so the user knows why an accepted request changed nothing.
        if (c.semCancelar) {
            ASSERT_EQ(vermelhas.size(), 1) << vermelhas.join(u'\n').toStdString();
            EXPECT_TRUE(vermelhas.first().contains(QStringLiteral("861 não foi cancelada; o Manager a consulta como \"AUTORIZADA\"")))
                << vermelhas.first().toStdString();
        }
        bool pedido = false;
        // The refused case is also expected to send its request, since there the refusal comes
        // from the manager. Only the case with the MDF-e must send none.
        for (const auto& r : m.requisicoes())
            if (r.caminho == QLatin1String("/ManagerAPIWeb/nfse/cancela")) {
                pedido = true;
                EXPECT_EQ(r.campos.value(QStringLiteral("NomeCidade")), "CAMPO GRANDE");
                EXPECT_EQ(r.campos.value(QStringLiteral("NumRPS")), "861");
                EXPECT_EQ(r.campos.value(QStringLiteral("SerieRPS")), "A1");
                EXPECT_EQ(r.campos.value(QStringLiteral("IDIntegracao")), "9861");
            }
        EXPECT_EQ(pedido, !c.mdfe) << "a note an MDF-e carries is refused before anything is sent";
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_TRUE(tui::takeErrors().isEmpty());
    }
}

// The voiding dialog opened from the NFS-e page voids service numbers at the NFS-e path and
// lists only the voidings of the company's NFS-e series.
TEST_F(GerenciadorNFSe, InutilizacaoDeNumerosDeServico)
{
    // A voiding in series 1, which belongs to the NF-e side. It is there to prove that the list
    // below filters by series and is not merely empty for lack of rows.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial, numero_final,"
                                  " motivo, numero_protocolo, data_criacao) VALUES (9801, 1, '1', 10, 11, 'Faixa de NF-e pulada', '1', SYSDATE)"));
    TF_Inutilizacao_eDoc j;
    // The type is set before FormShow, so the first listing is already the one for service
    // numbers.
    j.setarTipoInutilizacao(1);
    j.FormShow();
    EXPECT_EQ(j.component<QTableWidget>(QStringLiteral("DBGrid1"))->rowCount(), 0) << "the NF-e series is not listed";
    // One range, 870 to 872, covers three numbers but must give a single request and a single row
    // in the list.
    j.component<platform::ui::Edit>(QStringLiteral("edtSerie"))->setText(QStringLiteral("A1"));
    j.component<platform::ui::Edit>(QStringLiteral("edtNumeroInicial"))->setText(QStringLiteral("870"));
    j.component<platform::ui::Edit>(QStringLiteral("edtNumeroFinal"))->setText(QStringLiteral("872"));
    j.component<platform::ui::Edit>(QStringLiteral("edtMotivo"))->setText(QStringLiteral("RPS pulados na numeração"));
    // Both dialogs are queued before saving: the question answered with Yes, then the notice that
    // the manager accepted the range.
    tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja realmente Inutilizar")).answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Inutilização de número homologado"));
    j.B_GravaClick();
    int nfse = 0, nfe = 0;
    for (const auto& r : manager.requisicoes()) {
        // Each comparison adds 0 or 1, so the loop counts both paths at once. Checking that the
        // NF-e count is 0 catches a request sent to the wrong path.
        nfse += r.caminho == QLatin1String("/ManagerAPIWeb/nfse/inutiliza");
        nfe += r.caminho == QLatin1String("/ManagerAPIWeb/nfe/inutiliza");
    }
    EXPECT_EQ(nfse, 1);
    EXPECT_EQ(nfe, 0);
    // The list goes from 0 rows to 1 after saving, so it was refreshed and includes the new A1
    // range but still not the range of series 1.
    EXPECT_EQ(j.component<QTableWidget>(QStringLiteral("DBGrid1"))->rowCount(), 1);
}

// The preview of NFS-e the manager does not render: one conference page per note, each with
// its own items and instalments (an instalment without value left out); a cancelled note
// carries the cancelled stamp when its company prints it, and is refused when it does not.
TEST_F(GerenciadorNFSe, PreviewDaConferenciaComItensEParcelasDeCadaNota)
{
    struct Caso {
        const char* nome;
        const char* situacao862;
        int tarja;
        const char* titulo862;   // nullptr: the note is refused or rendered by the manager, no page
        bool pdf862 = false;     // the manager renders it: its PDF is merged and opened
    };
    // In the last row both the page title and the PDF are absent, which means that note 862 must
    // be refused. In the second row the PDF takes the place of the page.
    const Caso casos[] = {
        {"em digitação", "D", 0, "Conferência"},
        {"autorizada pelo manager", "A", 0, nullptr, true},
        {"cancelada com tarja", "C", 1, "Cancelado"},
        {"cancelada sem tarja", "C", 0, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // segundaNota uses fixed ids, so the rows of the previous case are removed before it
        // inserts them again.
        conn().execute(QStringLiteral("DELETE FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 9862"));
        conn().execute(QStringLiteral("DELETE FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9862"));
        segundaNota();
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = :1 WHERE id_nota_fiscal = 9862"),
                       {QString::fromLatin1(c.situacao862)});
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET nfe_tarja_cancelada = :1 WHERE codigo_empresa = 1"), {c.tarja});
        // Items and instalments of both notes are cleared, so that the pages can contain only what
        // is seeded below.
        conn().execute(QStringLiteral("DELETE FROM korva_nfe.item_nota WHERE id_nota_fiscal IN (9861, 9862)"));
        conn().execute(QStringLiteral("DELETE FROM korva_nfe.duplicata WHERE id_nota_fiscal IN (9861, 9862)"));
        // The descriptions differ between the notes, so an item printed on the wrong page is
        // noticed. The amounts agree with the instalments: 120 x 20 + 10 x 10 = 2500 for note
        // 9861, which is two of 1250, and 1 x 100 for note 9862.
        const struct {
            int id, nota, numero;
            const char *codigo, *descricao;
            double quantidade, unitario;
        } itens[] = {{98611, 9861, 1, "SRV-DESOSSA", "SERVICO DE DESOSSA DE CARCACAS", 120, 20},
                     {98612, 9861, 2, "SRV-VACUO", "EMBALAGEM A VACUO", 10, 10},
                     {98621, 9862, 1, "SRV-TUNEL", "CONGELAMENTO EM TUNEL", 1, 100}};
        for (const auto& i : itens)
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao,"
                                          " unidade, quantidade, valor_unitario, valor_total) VALUES (:1, :2, :3, :4, :5, 'UN', :6, :7, :8)"),
                           {i.id, i.nota, i.numero, QString::fromLatin1(i.codigo), QString::fromLatin1(i.descricao), i.quantidade, i.unitario,
                            i.quantidade * i.unitario});
        // The third instalment of note 9861 has value 0, so its date, 15/04/2027, must not be
        // printed. The others are expected in Brazilian format: 2027-01-15 as 15/01/2027 and 1250
        // as 1.250,00.
        const struct {
            int id, nota, numero;
            const char* vencimento;
            double valor;
        } parcelas[] = {{98611, 9861, 1, "2027-01-15", 1250}, {98612, 9861, 2, "2027-02-15", 1250},
                        {98613, 9861, 3, "2027-04-15", 0},    {98621, 9862, 1, "2027-03-20", 100}};
        for (const auto& d : parcelas)
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.duplicata (id_duplicata, id_nota_fiscal, numero, data_vencimento, valor)"
                                          " VALUES (:1, :2, :3, TO_DATE(:4, 'YYYY-MM-DD'), :5)"),
                           {d.id, d.nota, d.numero, QString::fromLatin1(d.vencimento), d.valor});

        FakeManager m;
        apontaPara(m);
        // The manager holds 862 in each case, yet only the note in status A may be asked of it.
        // RPS 861 is not registered, so a request for it would find nothing.
        RpsManager rps862;
        rps862.handle = QStringLiteral("6998");
        rps862.nrps = QStringLiteral("862");
        rps862.serie = QStringLiteral("A1");
        rps862.situacao = QStringLiteral("AUTORIZADA");
        m.nfse().rps(rps862);
        QList<QStringList> paginas;
        QStringList abertos;
        bool visualizada = false;
        abre({9861, 9862}, [&](TF_eDoc& j) {
            // Takes the report in place of the preview window, runs it and keeps the texts of each
            // page. Pages accumulate over calls, so the order of paginas is the order in which
            // they were shown.
            j.exibeConferencia = [&](platform::report::Report& r, bool visualizar) {
                visualizada = visualizar;
                for (const auto& pagina : r.run().pages)
                    paginas << pagina.texts();
            };
            j.abreArquivoPdf = [&](const QString& a) {
                abertos << a;
                return true;
            };
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnPreview"))->isVisibleTo(&j));
            edoc::nfse(j).marcarTodosNFSe(1);   // a cancelled note is ticked by hand
            // A case with neither a title nor a PDF is the refused one: the warning appears and
            // Abort leaves the click handler.
            if (c.titulo862 || c.pdf862) {
                j.btnPreviewClick();
            } else {
                tui::dialogs().expect(MsgKind::Warning, "ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");
                EXPECT_THROW(j.btnPreviewClick(), platform::db::Abort);
            }
            // Checked after both branches, so the button has to be enabled again even when the
            // preview ended with Abort.
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnPreview"))->isEnabled());
        });
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_TRUE(visualizada);
        // Note 861 always gives its conference page, even when 862 is then refused, so one page is
        // the minimum. The second exists only when 862 has a title of its own. The ASSERT protects
        // the indexes used below.
        ASSERT_EQ(paginas.size(), c.titulo862 ? 2 : 1);
        ASSERT_EQ(abertos.size(), c.pdf862 ? 1 : 0);
        if (c.pdf862) {
            EXPECT_TRUE(QFileInfo(abertos[0]).fileName().startsWith(QLatin1String("Danfe"))) << abertos[0].toStdString();
            QFile f(abertos[0]);
            // A PDF file starts with these five bytes, so this shows that real content was written
            // and not only a file name.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-");
            QStringList pedidos;
            for (const auto& q : m.requisicoes())
                if (q.caminho == QLatin1String("/ManagerAPIWeb/nfse/imprime"))
                    pedidos << q.consulta;
            // Exactly one print request, for 862: note 861 is drawn locally and must not be asked
            // of the manager.
            ASSERT_EQ(pedidos.size(), 1);
            for (const char* campo : {"NumRPS=862", "SerieRPS=A1", "url=1", "NomeCidade="})
                EXPECT_TRUE(pedidos[0].contains(QLatin1String(campo))) << pedidos[0].toStdString();
        }
        const QStringList& p861 = paginas[0];
        const QString t861 = p861.join(u'|');
        // contains on a string list compares whole entries, so each text has to be printed as an
        // item of its own. The part of a longer text does not count.
        for (const char* texto : {"SERVICO DE DESOSSA DE CARCACAS", "EMBALAGEM A VACUO", "15/01/2027", "15/02/2027", "1.250,00", "Conferência"})
            EXPECT_TRUE(p861.contains(QString::fromUtf8(texto))) << texto << " in " << t861.toStdString();
        // These are the data of the other note, the instalment without value and the cancelled
        // stamp, none of which belongs on this page.
        for (const char* texto : {"CONGELAMENTO EM TUNEL", "20/03/2027", "15/04/2027", "Cancelado"})
            EXPECT_FALSE(p861.contains(QString::fromUtf8(texto))) << texto << " in " << t861.toStdString();
        if (c.titulo862) {
            const QStringList& p862 = paginas[1];
            const QString t862 = p862.join(u'|');
            for (const char* texto : {"CONGELAMENTO EM TUNEL", "20/03/2027", "100,00", c.titulo862})
                EXPECT_TRUE(p862.contains(QString::fromUtf8(texto))) << texto << " in " << t862.toStdString();
            for (const char* texto : {"SERVICO DE DESOSSA DE CARCACAS", "EMBALAGEM A VACUO", "15/01/2027"})
                EXPECT_FALSE(p862.contains(QString::fromUtf8(texto))) << texto << " in " << t862.toStdString();
        }
    }
}

// "Imprime" on the NFS-e page: the manager's NFS-e printer request, or its PDF merged and sent
// to the default printer; an RPS the manager does not hold is a red line and is not counted.
TEST_F(GerenciadorNFSe, ImpressaoPelaImpressoraOuPdfDoManager)
{
    struct Caso {
        const char* nome;
        int pdf;
        bool conhecida;   // the manager holds the RPS
        MsgKind tipo;
        const char* mensagem;
    };
    // The second value is written to imprime_documento_pdf: with 0 the manager prints by itself,
    // with 1 it hands over a PDF that the page prints. The last case uses the manager's printer
    // with an RPS that was never registered.
    const Caso casos[] = {
        {"impressora do manager", 0, true, MsgKind::Information, "Documentos impressos na impressora padrão!"},
        {"pdf mesclado", 1, true, MsgKind::Information, "Documentos impressos na impressora padrão!"},
        {"rps desconhecido", 0, false, MsgKind::Warning, "Nenhum documento foi impresso!"},
    };
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 9861"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_documento_pdf = :1 WHERE codigo_empresa = 1"), {c.pdf});
        FakeManager m;
        apontaPara(m);
        if (c.conhecida) {
            RpsManager r;
            r.handle = QStringLiteral("6997");
            r.nrps = QStringLiteral("861");
            r.serie = QStringLiteral("A1");
            r.situacao = QStringLiteral("AUTORIZADA");
            m.nfse().rps(r);
        }
        QStringList impressos, vermelhas;
        // Queued before the page opens, because the closing message appears inside the click on
        // the print button.
        tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
        abre({9861}, [&](TF_eDoc& j) {
            // Stands in for the default printer and notes the file. It must be called once on the
            // PDF road and not at all when the manager prints.
            j.imprimeArquivoPdf = [&](const QString& a) {
                impressos << a;
                return true;
            };
            edoc::nfse(j).marcarTodosNFSe(1);
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnImprime"))->click();
            vermelhas = linhas(j, ResultColor::Red);
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnImprime"))->isEnabled());
        });
        delete F_eDoc;
        F_eDoc = nullptr;
        QStringList pedidos;
        for (const auto& q : m.requisicoes())
            if (q.caminho == QLatin1String("/ManagerAPIWeb/nfse/imprime"))
                pedidos << q.consulta;
        // The unknown RPS is asked for as well, since only the manager's answer tells the page
        // that it does not exist.
        ASSERT_EQ(pedidos.size(), 1);
        // The entries ending in an equals sign check only that the parameter is sent, not its
        // value.
        for (const char* campo : {"NumRPS=861", "SerieRPS=A1", "NomeCidade=", "ChaveNota="})
            EXPECT_TRUE(pedidos[0].contains(QLatin1String(campo))) << pedidos[0].toStdString();
        // The two parameters exclude each other: ModoImpressao=Impressora goes with the manager's
        // printer and url=1 with the PDF.
        EXPECT_EQ(pedidos[0].contains(QLatin1String("ModoImpressao=Impressora")), c.pdf == 0) << pedidos[0].toStdString();
        EXPECT_EQ(pedidos[0].contains(QLatin1String("url=1")), c.pdf == 1) << pedidos[0].toStdString();
        EXPECT_EQ(impressos.size(), c.pdf == 1 ? 1 : 0);
        // A red line must appear exactly when the manager does not hold the RPS, and that case
        // also gets the warning that nothing was printed.
        EXPECT_EQ(vermelhas.isEmpty(), c.conhecida) << vermelhas.join(u'|').toStdString();
    }
}

// "Exporta XML" on the NFS-e page: the manager's export of the note's own number and issue
// date in the company's city, the XML fetched from the address it replies into <folder>/<number>.xml
// (a second export replaces it); an RPS the manager does not hold writes nothing.
TEST_F(GerenciadorNFSe, ExportacaoDoXmlDaNFSe)
{
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 9861"));
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("861.xml"));
    // Does one complete export and returns its red lines. It queues the confirmation, the folder
    // and, for a refused one, the error, in the order in which they appear. It also frees the
    // form, so it can be called several times in a row.
    auto exporta = [&](bool recusada) {
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja realmente Exportar o XML?")).answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).answerText(pasta.path());
        if (recusada)
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("Problemas ao exportar XML!"));
        QStringList vermelhas;
        abre({9861}, [&](TF_eDoc& j) {
            edoc::nfse(j).marcarTodosNFSe(1);
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnExporta"))->click();
            vermelhas = linhas(j, ResultColor::Red);
        });
        delete F_eDoc;
        F_eDoc = nullptr;
        return vermelhas;
    };
    // Runs before the RPS is registered below, since afterwards the manager would find it. No file
    // may be left behind by the failed export.
    EXPECT_FALSE(exporta(true).isEmpty()) << "the manager does not hold the RPS";
    EXPECT_FALSE(QFile::exists(arquivo));

    RpsManager r;
    r.handle = QStringLiteral("6997");
    r.nrps = QStringLiteral("861");
    r.serie = QStringLiteral("A1");
    r.situacao = QStringLiteral("AUTORIZADA");
    manager.nfse().rps(r);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        // The second round plants a file with other content under the same name. Finding the XML
        // afterwards proves that it was replaced, not kept or appended to. The block closes the
        // file before the export writes to it.
        if (vez == 1) {
            QFile velho(arquivo);
            ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
            velho.write("antigo");
        }
        EXPECT_TRUE(exporta(false).isEmpty());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(xml.contains(QStringLiteral("<Numero>861</Numero>"))) << xml.toStdString();
        // The accented word shows that the XML reached the disk as UTF-8: a wrong conversion on
        // the way would spoil the á.
        EXPECT_TRUE(xml.contains(QStringLiteral("vácuo"))) << xml.toStdString();
    }
    QList<korva::test::RequisicaoManager> pedidos;
    for (const auto& q : manager.requisicoes())
        if (q.caminho == QLatin1String("/ManagerAPIWeb/nfse/exportaxml"))
            pedidos << q;
    // One request from the refused export and two from the successful rounds.
    ASSERT_EQ(pedidos.size(), 3);
    // The date is read from the note's own row and formatted as the manager receives it, so the
    // check does not assume that it is today's.
    const QString hoje = conn().scalar(QStringLiteral("SELECT TO_CHAR(data_emissao, 'DD/MM/YYYY') FROM korva_nfe.nota_fiscal"
                                                      " WHERE id_nota_fiscal = 9861")).toString();
    const auto& campos = pedidos.last().campos;
    // The export takes ranges, so both ends carry the same value, for the date as for the number,
    // and the result is this single note.
    EXPECT_EQ(campos.value(QStringLiteral("DtInicial")), hoje);
    EXPECT_EQ(campos.value(QStringLiteral("DtFinal")), hoje);
    EXPECT_EQ(campos.value(QStringLiteral("NInicial")), "861");
    EXPECT_EQ(campos.value(QStringLiteral("NFinal")), "861");
    EXPECT_EQ(campos.value(QStringLiteral("Tipo")), "EMISSAO");
    EXPECT_EQ(campos.value(QStringLiteral("URL")), "1");
    EXPECT_EQ(campos.value(QStringLiteral("CNPJ")), "12345678000195");
    // An empty city would also satisfy the comparison below, so it is ruled out first.
    EXPECT_FALSE(campos.value(QStringLiteral("NomeCidade")).isEmpty());
    EXPECT_NE(campos.value(QStringLiteral("NomeCidade")), "BIRIGUI") << "the company's city";
}

} // namespace
