// The MDF-e road of the document manager on the demo database against the loopback manager:
// the send with its verdicts (authorised, denied, contingency), the checks that post
// nothing, resolve met by a manager that does not hold the manifest, the cancellation
// answers, closing, the driver-inclusion events and their numbers, the status and modes,
// e-mail per address, the XML export, the DAMDFE preview and the manifests that block a
// document's cancellation.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/manager/FakeManagerMDFe.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/mdfe/PaginaMDFe.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using korva::test::ManifestoManager;
using korva::test::RespostaManager;
using korva::test::VereditoMDFe;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// The tests share one path: SQL puts the demo rows into a known state, the loopback manager is
// loaded with manifests or scripted answers, and abre opens the form and runs the test's action
// while it is shown. What the form wrote is then read back through coluna, and what it asked for
// through pedidos. The progress log belongs to the form and is read inside the action. The form
// lives in the global F_eDoc, which abre replaces and does not free, so tests that call abre in a
// loop delete it between rounds. Expected dialogs must be queued before the click that raises
// them.
class GerenciadorMDFe : public korva::test::GerenciadorTest {
protected:

    // The column text is spliced into the SELECT and only the id is bound, so an SQL expression
    // works as well as a plain name; CanceladoOuEncerradoSemDataMantemADataGuardada passes a
    // TO_CHAR. The raw QVariant is returned because several tests need to tell a null column from
    // an empty text.
    QVariant coluna(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fis.mdfe WHERE id_mdfe = :1").arg(QLatin1String(c)), {id});
    }
    QString chave(qint64 id) { return coluna(id, "chave_acesso").toString(); }
    // The authorised demo manifest 5802 as the server holds it.
    void autorizado5802()
    {
        // Key and protocol are copied from the row instead of being written here, so the server
        // and the database agree on 5802. The tests that compare a consult's protocol or a
        // request's key with the column depend on that.
        ManifestoManager m;
        m.chave = chave(5802);
        m.numero = QStringLiteral("5802");
        m.serie = QStringLiteral("1");
        m.protocolo = coluna(5802, "numero_protocolo").toString();
        m.dataAutorizacao = QStringLiteral("16/12/2026 08:30:00");
        // The export tests look for a file that begins with this root element, so changing it here
        // breaks their final check.
        m.xml = QStringLiteral("<mdfeProc versao=\"3.00\"><protMDFe><infProt><chMDFe>%1</chMDFe></infProt></protMDFe></mdfeProc>").arg(m.chave);
        manager.mdfe().manifesto(m);
    }
    // The manager opened on manifests 5801 and 5802; `acao` runs while it is shown.
    void abre(const std::function<void(TF_eDoc&)>& acao, const QList<int>& ids = {5801, 5802})
    {
        // The ids of an earlier opening would otherwise stay in selection 16 and the list would
        // show them too. A second abre in the same test therefore starts from its own ids alone.
        LimpaClausulaIn(16);
        for (int id : ids)
            InsereClausulaIn(16, id);
        F_eDoc = new TF_eDoc(nullptr);
        // The handler has to be registered before gerenciarMDFe, which shows the form and hands it
        // over by its name. It holds acao by reference, so it is good only while this call of abre
        // runs. Returning Cancel closes the form once the action is done.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        edoc::mdfe(*F_eDoc).gerenciarMDFe();
    }
    static void marca(TF_eDoc& j, const QList<int>& ids)
    {
        // Every row is written, not only the wanted ones, so the ticks afterwards are exactly the
        // ids given: with {5801} the row of 5802 goes back to 0, and an empty list unticks all.
        // The query belongs to the open form, so this is called from inside the action.
        platform::db::Query& q = j.retornaQueryAtiva();
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(ids.contains(int(q.fieldByName(QStringLiteral("ID_MDFE")).asInteger())) ? 1 : 0);
            q.post();
        }
    }
    // The colour is how the tests tell a success (green) from a refusal (red), so the same text in
    // the wrong colour is not found. Empty lines are dropped. The result covers what the log holds
    // at that moment, so a count taken after several clicks can include lines of the earlier ones.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor && !l.text.isEmpty())
                r << l.text;
        return r;
    }
    static std::string log(TF_eDoc& j) { return j.RichProgresso()->toPlainText().toStdString(); }
    // Compares the whole path, so a request on the NF-e road with the same operation name is not
    // counted. The recorded requests build up over the whole test, across several openings of the
    // form, which is why tests with more than one click compare totals.
    QList<korva::test::RequisicaoManager> pedidos(const char* operacao) const
    {
        QList<korva::test::RequisicaoManager> r;
        for (const auto& x : manager.requisicoes())
            if (x.caminho == QStringLiteral("/ManagerAPIWeb/mdfe/") + QLatin1String(operacao))
                r << x;
        return r;
    }
    static void confirmaCancelamento(TF_eDoc& j)
    {
        // Takes the place of the form's cancellation dialog, so the click on cancel goes on
        // without a window. It has to be set on each new form before btnCancelaClick.
        j.dialogoCancelamento = [](const QString& tipo) {
            EXPECT_EQ(tipo, "0") << "the reprint kind of manifests";
            DadosCancelamento dados;
            dados.confirmado = true;
            // The & and the = are there on purpose: if the text were joined into a form body
            // without being encoded, the value would be cut at the & and the rest read as another
            // field.
            dados.justificativa = QStringLiteral("Carga devolvida & viagem desfeita=sim");
            return dados;
        };
    }
};

TEST_F(GerenciadorMDFe, AbreNaPaginaComOsManifestosMarcados)
{
    abre([&](TF_eDoc& j) {
        EXPECT_TRUE(j.paginaMDFeAtiva());
        EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("LblDanfeDacte"))->text(), "DAMDFE");
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnEncerra"))->isHidden());
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnInutiliza"))->isHidden());
        platform::db::Query& q = j.retornaQueryAtiva();
        // Both rows arrive ticked without any call to marca, so a test that wants to act on one
        // manifest has to untick the other first.
        EXPECT_EQ(q.recordCount(), 2);
        for (q.first(); !q.eof(); q.next())
            EXPECT_EQ(q.fieldByName(QStringLiteral("SEL")).asInteger(), 1);
        q.first();
        // "Preview" before "Imprime"; the driver inclusion on the page; the ids in hidden columns.
        QLayout* barra = j.component<QWidget>(QStringLiteral("Panel1"))->layout();
        ASSERT_TRUE(barra);
        // The order is read from the positions in the bar's layout, so it holds whether or not the
        // buttons have been painted.
        EXPECT_LT(barra->indexOf(j.component<QWidget>(QStringLiteral("btnPreview"))),
                  barra->indexOf(j.component<QWidget>(QStringLiteral("btnImprime"))));
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnInserirCondutor"))->isHidden());
        auto* grade = j.component<platform::ui::Grid>(QStringLiteral("cxGridDBTVMDFe"));
        for (const char* oculta : {"ID_MDFE", "EMITENTE_ID_ENTIDADE"}) {
            ASSERT_TRUE(grade->column(QString::fromLatin1(oculta))) << oculta;
            EXPECT_FALSE(grade->column(QString::fromLatin1(oculta))->visible) << oculta;
        }
        EXPECT_EQ(grade->column(4)->caption, "Documento");
        EXPECT_EQ(grade->column(5)->fieldName, "ID_MDFE");
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), "Digitação");
        EXPECT_EQ(q.fieldByName(QStringLiteral("TOTAL_QUANTIDADE_DOC")).asInteger(), 2);
        EXPECT_EQ(q.fieldByName(QStringLiteral("VEICULO1_PLACA")).asString(), "HTK2B45");
        // Invert on a list where every row is ticked unticks them all.
        edoc::mdfe(j).inverterSelecaoMDFe();
        EXPECT_TRUE(j.selecionarMDFe().isEmpty());
        // The argument is the value written to the ticks: 1 brings both rows back after the
        // inversion left none selected.
        edoc::mdfe(j).marcarTodosMDFe(1);
        EXPECT_EQ(j.selecionarMDFe().recordCount(), 2);
    });
    // The test does not clear the ids chosen by abre; what empties the list is the null
    // situacao_fechamento on every manifest. The warning is queued before the call because
    // gerenciarMDFe raises it itself, and a new form is made so that nothing of the first opening
    // is carried over.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_fechamento = NULL"));
    tui::dialogs().expect(MsgKind::Warning, "Nenhum documento eletrônico (Próprio) a ser gerenciado");
    delete F_eDoc;
    F_eDoc = new TF_eDoc(nullptr);
    edoc::mdfe(*F_eDoc).gerenciarMDFe();   // a list without closed manifests does not open
}

TEST_F(GerenciadorMDFe, VereditosDoEnvio)
{
    struct Caso {
        const char* descricao;
        // Verdicts for the server to give in place of its own; an empty list leaves the server's
        // own answer, which is the authorisation the first case expects.
        QList<VereditoMDFe> vereditos;
        bool contingencia;
        const char* situacao;    // korva_fis.mdfe after the send
        ResultColor cor;
        const char* linha;
    };
    // Colour and stored situation are independent of each other. A denial (301) is final and
    // stores G, while a rejection (611) leaves the manifest in processing, P, both in red. The
    // contingency also stores P, but in green, since the manifest was issued although no
    // authorisation has come yet.
    const Caso casos[] = {
        {"autorizado", {}, false, "A", ResultColor::Green, "MDFe: 5801 : Resultado: 100  Autorizado o uso do MDF-e"},
        {"denegado", {{QStringLiteral("DENEGADA"), QStringLiteral("301"), QStringLiteral("Uso Denegado")}}, false, "G", ResultColor::Red,
         "MDFe: 5801 : Resultado: 301  Uso Denegado"},
        {"rejeitado", {{QStringLiteral("REJEITADA"), QStringLiteral("611"), QStringLiteral("Rejeição: chave duplicada")}}, false, "P",
         ResultColor::Red, "MDFe: 5801 : Resultado: 611  Rejeição: chave duplicada"},
        {"contingência", {}, true, "P", ResultColor::Green, "MDFe: 5801 : Resultado: MDFe emitido em Contingência"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Each round must begin in typing and in normal mode, as only a manifest in D may be sent
        // and the round before may have left A, G or P. The contingency justification is not reset
        // here, so the case that fills it has to stay last, or the null check of a later round
        // would fail.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'D', forma_emissao = 1 WHERE id_mdfe = 5801"));
        manager.mdfe().vereditos(chave(5801), c.vereditos);
        // The mode must be on the server before the form opens, because the status asked at show
        // is what selects it in the combo.
        manager.mdfe().modo(c.contingencia ? QStringLiteral("Contingência") : QStringLiteral("Normal"));
        abre([&](TF_eDoc& j) {
            EXPECT_EQ(edoc::mdfe(j).formaEmissaoMDFe().codigo, c.contingencia ? 2 : 1) << "the status read at show selects the server's mode";
            if (c.contingencia) {
                auto* motivo = j.component<platform::ui::ComboBox>(QStringLiteral("ComboBoxMotivoContingencia"));
                // A contingency send without a reason is refused with a warning, so one is added
                // and selected. Taking the last index picks the new item whatever the combo
                // already holds.
                motivo->addItem(QStringLiteral("Falha na SEFAZ"));
                motivo->setCurrentIndex(motivo->count() - 1);
            }
            marca(j, {5801});
            j.btnEnviaClick();
            EXPECT_TRUE(linhas(j, c.cor).contains(QString::fromUtf8(c.linha))) << log(j);
        });
        EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), c.situacao);
        EXPECT_EQ(coluna(5801, "forma_emissao").toInt(), c.contingencia ? 2 : 1);
        // The column is null exactly when the case is not a contingency: for the first three cases
        // both sides are true, for the last both are false.
        EXPECT_EQ(coluna(5801, "contingencia_justificativa").isNull(), !c.contingencia);
        // The text built for the manager is kept on the manifest whatever the verdict, so it is
        // checked in the denied, rejected and contingency rounds as well. Only its first line is
        // compared, because the rest varies with the data.
        EXPECT_EQ(coluna(5801, "arquivo_tx2").toString().section(u'\n', 0, 0), "incluirenviMDFe");
        if (QLatin1String(c.situacao) == QLatin1String("A")) {
            EXPECT_FALSE(coluna(5801, "numero_protocolo").toString().isEmpty());
            EXPECT_TRUE(coluna(5801, "arquivo_mdfe").toString().startsWith(QLatin1String("<mdfeProc")));
        }
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    // Four cases give four batches, so the contingency send reaches the manager too and is not
    // only recorded locally. The ASSERT also protects the call to first() below from an empty
    // list.
    ASSERT_EQ(manager.mdfe().lotes().size(), 4);
    EXPECT_TRUE(manager.mdfe().lotes().first().startsWith(QLatin1String("Formato=tx2\nincluirenviMDFe\nidLote=")));
}

TEST_F(GerenciadorMDFe, RecusasQueNaoEnviamNada)
{
    abre([&](TF_eDoc& j) {
        // 5802 is already authorised and 5801 is in typing, so each is ticked for the button that
        // must refuse it: send wants typing, resolve wants processing.
        marca(j, {5802});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido enviar MDFe em Digitação!\r"
                                                "Utilize o botão resolver caso tenha MDFe em Processamento.");
        j.btnEnviaClick();
        marca(j, {5801});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido resolver MDFe em Processamento!\r"
                                                "Utilize o botão enviar caso tenha MDFe em Digitação.");
        j.btnResolveClick();
        marca(j, {});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Selecione um MDFe para prosseguir! ");
        j.btnEnviaClick();
        marca(j, {5801});
        // Index 1 is the contingency mode, and index -1 on the reason leaves none chosen. The tick
        // on 5801 set just above lasts through the next three clicks, so the mode, the reason and
        // then the key are what decide each outcome.
        j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"))->setCurrentIndex(1);
        j.component<platform::ui::ComboBox>(QStringLiteral("ComboBoxMotivoContingencia"))->setCurrentIndex(-1);
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Informe o motivo da Contingência para prosseguir! ");
        j.btnEnviaClick();
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        j.btnResolveClick();
        // Back to the normal mode, so that the absent key is the one thing left to stop the next
        // send.
        j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"))->setCurrentIndex(0);
        // A manifest without key: the batch stops before anything is posted.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET chave_acesso = NULL WHERE id_mdfe = 5801"));
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).contains(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"))) << log(j);
    });
    // Counts over the whole test: none of the three sends refused by a dialog, nor the one stopped
    // by its key, may have posted anything.
    EXPECT_TRUE(pedidos("envia").isEmpty());
    EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), "D") << "nothing built, nothing in processing";
}

// The observations of a manifest in typing are its additional information, written to the
// ticked manifests (not to the empty NF-e selection of this page); a ticked manifest of any
// other situation refuses the dialog.
TEST_F(GerenciadorMDFe, ObservacoesDoManifestoEmDigitacao)
{
    const QVariant antes5802 = coluna(5802, "informacao_complementar");
    abre([&](TF_eDoc& j) {
        // 5801 alone would be accepted; the authorised 5802 beside it is enough to refuse both.
        // Each refusal shows its warning and then leaves by Abort, which is why the direct call is
        // expected to throw.
        marca(j, {5801, 5802});
        tui::dialogs().expect(MsgKind::Warning, "Somente é permitido alterar observações de MDFe em digitaçao!");
        EXPECT_THROW(edoc::mdfe(j).btnObservacaoMDFeClick(), platform::db::Abort);
        marca(j, {});
        tui::dialogs().expect(MsgKind::Warning, "Selecione um mdfe para prosseguir!");
        EXPECT_THROW(edoc::mdfe(j).btnObservacaoMDFeClick(), platform::db::Abort);
        marca(j, {5801});
        // The observation form is looked for only now, after both refusals, since neither of them
        // may get as far as opening it.
        tui::modal().when(QStringLiteral("F_eDocObservacao"), [](platform::ui::Form& f) {
            auto* memo = f.component<platform::ui::Memo>(QStringLiteral("DBMemo1"));
            EXPECT_FALSE(memo->isReadOnly());
            memo->setPlainText(QStringLiteral("Carga refrigerada\nManter a -18 graus"));
            f.component<platform::ui::SpeedButton>(QStringLiteral("B_Grava"))->click();
            return ModalResult::Ok;
        });
        edoc::mdfe(j).btnObservacaoMDFeClick();
    });
    // The memo's two lines are stored each closed by a carriage return and a line feed: "a\nb"
    // typed becomes "a\r\nb\r\n" in the column, including after the last line.
    EXPECT_EQ(coluna(5801, "informacao_complementar").toString(), "Carga refrigerada\r\nManter a -18 graus\r\n");
    EXPECT_EQ(coluna(5802, "informacao_complementar"), antes5802) << "an authorised manifest keeps its text";
}

TEST_F(GerenciadorMDFe, CargaComNFeNaoAutorizadaRecusaQualquerManifestoMarcado)
{
    // A second manifest of the same load ticked first: the check reads every ticked one.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, chave_acesso, situacao_mdfe,"
                                  " situacao_fechamento, data_emissao) VALUES (5803, 1, 5700, 1, :1, 'D', 'F', SYSDATE)"),
                   {QStringLiteral("50261212345678000195580010000057001000057003")});
    // The load is put on 5803 and taken from 5801 in the next statement, so the refusal can come
    // from 5803 alone. A check that looked only at 5801 would let the batch through.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET sequencial_romaneio = 5001 WHERE id_mdfe = 5803"));
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET sequencial_romaneio = NULL WHERE id_mdfe = 5801"));
    // One fiscal note of the load in 'P' is enough: the warning admits only authorised, cancelled
    // or contingency notes.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 58002"));
    abre([&](TF_eDoc& j) {
        marca(j, {5801, 5803});
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Não foi possível transmitir MDFe: Documento 5700\r"
                                                "Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
        j.btnEnviaClick();
    }, {5801, 5803});
    EXPECT_TRUE(pedidos("envia").isEmpty());
}

TEST_F(GerenciadorMDFe, ResolveDeManifestoQueOManagerNaoConheceVoltaParaDigitacaoSemDescarte)
{
    // Resolve accepts only manifests in processing, so the situation is forced to P before each
    // attempt. The test goes through three outcomes: the consult knows nothing, the resolve
    // request finds no manifest, and the resolve request fails for another reason.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'P' WHERE id_mdfe = 5801"));
    abre([&](TF_eDoc& j) {
        marca(j, {5801});
        j.btnResolveClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).filter(QStringLiteral("EspdManMDFeHandleNotFoundException")).size() >= 1) << log(j);
    });
    EXPECT_TRUE(pedidos("resolve").isEmpty()) << "the consult comes first and finds no manifest";
    EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), "P") << "an unknown consult answer writes nothing";

    // Held by the server, the resolve request itself fails with the manifest's own not-found.
    ManifestoManager m;
    m.chave = chave(5801);
    m.numero = QStringLiteral("5801");
    // With the manifest held as sent, the consult now succeeds without a final verdict and the
    // code goes on to the resolve request, the one scripted to fail below. Compare the first
    // attempt, which stopped at the consult and left P; here the same exception name on the
    // resolve request puts the manifest back to D.
    m.situacao = QStringLiteral("ENVIADA");
    manager.mdfe().manifesto(m);
    manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"),
                     QStringList{QStringLiteral("EXCEPTION|EspdManMDFeHandleNotFoundException|MDFe não foi encontrado")});
    abre([&](TF_eDoc& j) {
        marca(j, {5801});
        j.btnResolveClick();
    });
    EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), "D");
    EXPECT_TRUE(manager.mdfe().descartadas().isEmpty()) << "a manifest the server does not hold is not discarded";

    // Any other failure of the request: asked again, authorised meanwhile, recorded A.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'P' WHERE id_mdfe = 5801"));
    manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), QStringList{QStringLiteral("EXCEPTION|EspdManTimeout|SEFAZ sem resposta")});
    manager.mdfe().manifesto(m);
    // The first consult still sees it sent; after the failed request the server reports it authorised.
    manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/consulta"),
                     QStringList{QStringLiteral("|%1|103|Lote recebido|ENVIADA|N||||5801|1|||").arg(chave(5801)),
                                 QStringLiteral("958260000777777|%1|100|Autorizado o uso do MDF-e|AUTORIZADA|N|||16/12/2026 09:00:00|5801|1|||")
                                     .arg(chave(5801))});
    abre([&](TF_eDoc& j) {
        marca(j, {5801});
        j.btnResolveClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("MDFe: 5801 : Resultado: 100  Autorizado o uso do MDF-e"))) << log(j);
    });
    EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), "A");
    EXPECT_EQ(coluna(5801, "numero_protocolo").toString(), "958260000777777");
}

// A document consulted by its key on the manifests' page is asked of the manifest consult.
TEST_F(GerenciadorMDFe, ConsultaPelaChaveNaPaginaDosManifestos)
{
    autorizado5802();
    abre([&](TF_eDoc& j) {
        // Opening the form already sends requests of its own, so the count is taken here. Without
        // the comparison below, last() could be looking at a request made before the consult.
        const int antes = manager.requisicoes().size();
        const TRetornoManager r = j.consultarDocumento(chave(5802), 5802);
        EXPECT_EQ(r.protocolo, coluna(5802, "numero_protocolo").toString());
        ASSERT_GT(manager.requisicoes().size(), antes);
        EXPECT_EQ(manager.requisicoes().last().caminho, QStringLiteral("/ManagerAPIWeb/mdfe/consulta"));
    });
}

TEST_F(GerenciadorMDFe, RespostasDoCancelamento)
{
    struct Caso {
        const char* descricao;
        // An empty list is the signal for the loop to script nothing.
        QStringList resposta;     // scripted answer of /mdfe/cancela; empty: the server's own
        const char* situacao;
        ResultColor cor;
        const char* linha;
    };
    // Only code 135 turns the manifest into C. The refusal 573 also brings a protocol in its first
    // field, so a protocol alone must not be taken as success. An answer that does not split into
    // protocol, code and motive is shown whole in the red line, and an exception shows its
    // message.
    const Caso casos[] = {
        {"135", {}, "C", ResultColor::Green, "Evento registrado e vinculado a MDF-e"},
        {"recusado", {QStringLiteral("958260000123|573|Rejeição: Duplicidade de evento")}, "A", ResultColor::Red,
         "Rejeição: Duplicidade de evento"},
        {"sem os três campos", {QStringLiteral("resposta inesperada")}, "A", ResultColor::Red,
         "Resposta do cancelamento sem protocolo, código e motivo: resposta inesperada"},
        {"exceção", {QStringLiteral("EXCEPTION|EspdManMDFeEventoException|Serviço indisponível")}, "A", ResultColor::Red,
         "Serviço indisponível"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // The first case leaves the manifest cancelled, so both the row and, in the next line, the
        // server's copy are put back to authorised before each round.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'A', numero_protocolo_cancelamento = NULL WHERE id_mdfe = 5802"));
        autorizado5802();
        if (!c.resposta.isEmpty())
            manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), c.resposta);
        abre([&](TF_eDoc& j) {
            confirmaCancelamento(j);
            marca(j, {5802});
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar esta(s) MDFe(s)?").answer(ModalResult::Yes);
            j.btnCancelaClick();
            EXPECT_FALSE(linhas(j, c.cor).filter(QString::fromUtf8(c.linha)).isEmpty()) << log(j);
        });
        EXPECT_EQ(coluna(5802, "situacao_mdfe").toString(), c.situacao) << "authorised until the manager answers 135";
        if (QLatin1String(c.situacao) == QLatin1String("C")) {
            EXPECT_FALSE(coluna(5802, "numero_protocolo_cancelamento").toString().isEmpty());
            EXPECT_EQ(coluna(5802, "justificativa_cancelamento").toString(), "Carga devolvida & viagem desfeita=sim");
            EXPECT_TRUE(coluna(5802, "data_cancelamento").isNull()) << "the 135 answer records protocol, justification and user";
        }
        delete F_eDoc;
        F_eDoc = nullptr;
        // Empties the script of this operation, so an answer left over from this round cannot be
        // given to the next one.
        manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), QList<RespostaManager>{});
    }
    // The justification and the event time travel as form fields, each value whole.
    const auto cancelas = pedidos("cancela");
    ASSERT_FALSE(cancelas.isEmpty());
    EXPECT_EQ(cancelas.first().campos.value(QStringLiteral("Justificativa")), "Carga devolvida & viagem desfeita=sim");
    EXPECT_TRUE(cancelas.first().campos.value(QStringLiteral("DHEvento")).endsWith(QLatin1String("-04:00")));
    EXPECT_EQ(cancelas.first().campos.value(QStringLiteral("ChaveNota")), chave(5802));
}

TEST_F(GerenciadorMDFe, EncerramentoECondutoresNumerados)
{
    autorizado5802();
    abre([&](TF_eDoc& j) {
        // Two drivers, each event with its own number; an employee without a driver is a red line.
        QList<QVariant> codigos{17, 58, 2};
        edoc::mdfe(j).pesquisaCondutorMDFe = [&] { return codigos.takeFirst(); };
        // A single tick serves the three inclusions and the closing below, so these clicks must
        // leave the selection as it is.
        marca(j, {5802});
        edoc::mdfe(j).btnInserirCondutorClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).contains(QStringLiteral("Condutor 17não localizado..."))) << log(j);
        edoc::mdfe(j).btnInserirCondutorClick();
        edoc::mdfe(j).btnInserirCondutorClick();
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Encerrar esta(s) MDFe(s)?").answer(ModalResult::Yes);
        edoc::mdfe(j).btnEncerraClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).filter(QStringLiteral("MDFe: 5802 : Resultado: 135")).size() == 1) << log(j);
        // A closed manifest takes no further driver.
        marca(j, {5802});
        // 58 was accepted a few lines above, so the refusal can come only from the situation of
        // the manifest, closed by now.
        edoc::mdfe(j).pesquisaCondutorMDFe = [] { return QVariant(58); };
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!");
        edoc::mdfe(j).btnInserirCondutorClick();
    });
    const auto inclusoes = pedidos("inccond");
    // Four clicks but two requests: the code without a driver and the click on the closed manifest
    // post nothing. The unsuccessful 17 uses up no event number either, so the first driver posted
    // still gets 1 and the second gets 2.
    ASSERT_EQ(inclusoes.size(), 2);
    EXPECT_EQ(inclusoes.at(0).campos.value(QStringLiteral("SequenciaEvento")), "1");
    EXPECT_EQ(inclusoes.at(0).campos.value(QStringLiteral("NomeCondutor")), "JOSE CARLOS PEREIRA");
    EXPECT_EQ(inclusoes.at(0).campos.value(QStringLiteral("CPFCondutor")), "39053344705");
    EXPECT_EQ(inclusoes.at(1).campos.value(QStringLiteral("SequenciaEvento")), "2") << "the second driver is the manifest's next event";
    // Two of the three rows are the drivers just included; the other was on the manifest before
    // the test.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.mdfe_motorista WHERE id_mdfe = 5802")).toInt(), 3);
    const auto encerra = pedidos("encerra");
    ASSERT_EQ(encerra.size(), 1);
    // The state code is also the first two digits of the municipality code, 50 and 5002704, so the
    // two fields have to come from the same place. The protocol sent is the one of the
    // authorisation, while the protocol of the closing is stored in its own column.
    EXPECT_EQ(encerra.first().campos.value(QStringLiteral("CodUfEncerramento")), "50");
    EXPECT_EQ(encerra.first().campos.value(QStringLiteral("CodMunicipioEncerramento")), "5002704");
    EXPECT_EQ(encerra.first().campos.value(QStringLiteral("NumProtocolo")), coluna(5802, "numero_protocolo").toString());
    EXPECT_EQ(coluna(5802, "situacao_mdfe").toString(), "E");
    EXPECT_FALSE(coluna(5802, "numero_protocolo_encerramento").toString().isEmpty());
    EXPECT_FALSE(coluna(5802, "data_encerramento").isNull());
}

// The driver-inclusion event's answer shows as its motive and protocol, never as the raw
// "protocol|135|motive" line; a refusal (not 135) records no driver and says why.
TEST_F(GerenciadorMDFe, InclusaoDeCondutorMostraOMotivoERecusaNaoGrava)
{
    autorizado5802();
    // Counted beforehand because the manifest already has a driver; the final check compares the
    // growth and not a fixed total.
    const int antes = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.mdfe_motorista WHERE id_mdfe = 5802")).toInt();
    abre([&](TF_eDoc& j) {
        edoc::mdfe(j).pesquisaCondutorMDFe = [] { return QVariant(58); };
        marca(j, {5802});
        edoc::mdfe(j).btnInserirCondutorClick();
        const QStringList verdes = linhas(j, ResultColor::Green);
        // The expression is anchored at both ends, so a line with anything more than the motive
        // and the protocol number does not match.
        EXPECT_EQ(verdes.filter(QRegularExpression(QStringLiteral("^Inclusão de condutor homologada - Protocolo: \\d+$"))).size(), 1) << log(j);
        EXPECT_TRUE(verdes.filter(QStringLiteral("|")).isEmpty()) << log(j);
        // Scripted only after the first click, so that one gets the server's normal answer and
        // this one the refusal. Code 220 leaves the handler as an Error, and the protocol in front
        // of it must not lead to a driver row: two clicks, one row more.
        manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), QStringList{QStringLiteral("958260000100009|220|Rejeição: MDF-e não está autorizado")});
        marca(j, {5802});
        EXPECT_THROW(edoc::mdfe(j).btnInserirCondutorClick(), platform::db::Error);
    });
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.mdfe_motorista WHERE id_mdfe = 5802")).toInt(), antes + 1);
}

TEST_F(GerenciadorMDFe, StatusEModo)
{
    struct Caso {
        const char* modoAtual;
        int item;
    };
    // The manager's word in capitals is still the normal mode.
    for (const Caso& c : {Caso{"Normal", 0}, Caso{"NORMAL", 0}, Caso{"Contingência", 1}}) {
        SCOPED_TRACE(c.modoAtual);
        manager.mdfe().modo(QString::fromUtf8(c.modoAtual));
        abre([&](TF_eDoc& j) {
            EXPECT_EQ(j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"))->currentIndex(), c.item);
            EXPECT_EQ(j.component<QWidget>(QStringLiteral("GroupBoxMotivoContingencia"))->isHidden(), c.item == 0);
            EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblSefaz"))->text(), "Serviço em Operação");
            EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblAmbiente"))->text(), "Homologação");
        });
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    manager.mdfe().modo(QStringLiteral("Normal"));
    abre([&](TF_eDoc& j) {
        auto* combo = j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"));
        EXPECT_EQ(combo->count(), 2);
        // The combo supplies the mode wanted, and alterarModoMDFe is what asks the manager for it.
        // The name changes on the way: the screen and the server say "Contingência", while the
        // posted field is in capitals and without the accent.
        combo->setCurrentIndex(1);
        tui::dialogs().expect(MsgKind::Information, "Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.");
        edoc::mdfe(j).alterarModoMDFe(edoc::mdfe(j).formaEmissaoMDFe().descricao);
        EXPECT_EQ(manager.mdfe().modo(), "Contingência");
        EXPECT_EQ(pedidos("modo").last().campos.value(QStringLiteral("Modo")), "CONTINGENCIA");
        // An expired certificate: the status button comes back after the cool-down.
        manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/status"), QStringList{QStringLiteral("EXCEPTION|X|CERTIFICADO VENCIDO EM 01/01/2026")});
        // Fired by hand to end the cool-down that the status asked at show started, so the next
        // consult really goes out. The same call further down stands for the timer running out,
        // which spares the test the wait.
        j.TimerAtualizaStatusTimer();
        edoc::mdfe(j).consultarStatusMDFe();
        EXPECT_FALSE(j.component<QWidget>(QStringLiteral("btnAtualizaStatus"))->isEnabled());
        EXPECT_TRUE(j.findChild<QTimer*>(QStringLiteral("TimerAtualizaStatus"))->isActive());
        j.TimerAtualizaStatusTimer();
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnAtualizaStatus"))->isEnabled());
    });
}

TEST_F(GerenciadorMDFe, EmailCadaEnderecoPorSiEXmlExportado)
{
    autorizado5802();
    // Two billing addresses of the CT-e's recipient and the issuer's own.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES"
                                  " (58021, 7702, 'FA', 'compras@pantanal.com.br')"));
    // The first address fails and the others succeed, which gives one red line and two green ones:
    // a full mailbox must not stop the sending to the remaining addresses.
    manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/email"),
                     QStringList{QStringLiteral("EXCEPTION|EspdManEmailException|Caixa cheia"), QStringLiteral("E-mail enviado")});
    QTemporaryDir pasta;
    abre([&](TF_eDoc& j) {
        marca(j, {5802});
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da MDFe?").answer(ModalResult::Yes);
        j.btnReenviaClick();
        EXPECT_EQ(linhas(j, ResultColor::Red).filter(QStringLiteral("Caixa cheia")).size(), 1) << log(j);
        EXPECT_EQ(linhas(j, ResultColor::Green).filter(QStringLiteral("E-mail enviado! MDFe: 5802 ! Destinatário :")).size(), 2) << log(j);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        // The folder question comes after the confirmation, so the two expectations are queued in
        // the order in which they are asked.
        tui::dialogs().expect(platform::ui::DialogKind::Folder).answerText(pasta.path());
        j.btnExportaClick();
        // A manifest in typing refuses the whole export and names it, before the question.
        marca(j, {5801, 5802});
        tui::dialogs().expect(MsgKind::Warning, "O(s) MDFe(s) 5801 selecionado(s) não podem ser exportados!");
        platform::ui::firewall([&] { j.btnExportaClick(); });
    });
    EXPECT_EQ(pedidos("xml").size(), 1) << "the refused export asks for no XML";
    const auto emails = pedidos("email");
    ASSERT_EQ(emails.size(), 3);
    QStringList destinos;
    for (const auto& e : emails)
        destinos << e.campos.value(QStringLiteral("EmailDestinatario"));
    // Sorted because the order in which the addresses are visited is not part of what is being
    // checked.
    destinos.sort();
    EXPECT_EQ(destinos, (QStringList{"compras@pantanal.com.br", "faturamento.dourados@valeverde.com.br", "fiscal@pantanal.com.br"}));
    QFile xml(QDir(pasta.path()).filePath(chave(5802) + QStringLiteral(".xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<mdfeProc"));
}

// A closed manifest (E) is an authorised document: its e-mail goes and its XML is exported.
TEST_F(GerenciadorMDFe, EncerradoTambemVaiPorEmailEExportaOXml)
{
    autorizado5802();
    // Only the local row becomes E; the server still holds the manifest as autorizado5802 left it.
    // Both actions must therefore accept the E found in the database.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'E' WHERE id_mdfe = 5802"));
    manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/email"), QStringList{QStringLiteral("E-mail enviado")});
    QTemporaryDir pasta;
    abre([&](TF_eDoc& j) {
        marca(j, {5802});
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da MDFe?").answer(ModalResult::Yes);
        platform::ui::firewall([&] { j.btnReenviaClick(); });
        EXPECT_FALSE(linhas(j, ResultColor::Green).filter(QStringLiteral("E-mail enviado! MDFe: 5802")).isEmpty()) << log(j);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(platform::ui::DialogKind::Folder).answerText(pasta.path());
        platform::ui::firewall([&] { j.btnExportaClick(); });
        // Proves that both questions and the folder dialog really appeared; a click that did
        // nothing would otherwise leave them waiting unnoticed.
        EXPECT_TRUE(tui::dialogs().allAnswered());
    });
    EXPECT_FALSE(pedidos("email").isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(chave(5802) + QStringLiteral(".xml"))));
}

// The export loop on the manifest page exports the manifests' XML, asked of the manager's
// MDF-e road, not of its NF-e road.
TEST_F(GerenciadorMDFe, LacoDeExportacaoNaPaginaDosManifestosExportaOManifesto)
{
    autorizado5802();
    QTemporaryDir pasta;
    abre([&](TF_eDoc& j) {
        marca(j, {5802});
        // The loop is called directly with the ticked rows and a folder, without the button, so no
        // question comes first and no dialog is queued.
        platform::ui::firewall([&] { j.gerenciaExportacao(j.selecionarMDFe(), pasta.path()); });
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << log(j);
    });
    // pedidos looks only at the MDF-e path, so one request here means that the XML was asked for
    // on that road.
    EXPECT_EQ(pedidos("xml").size(), 1);
    QFile xml(QDir(pasta.path()).filePath(chave(5802) + QStringLiteral(".xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<mdfeProc"));
}

TEST_F(GerenciadorMDFe, PreviewBaixaSoDoManagerEMesclaOsAutorizados)
{
    autorizado5802();
    abre([&](TF_eDoc& j) {
        QStringList abertos;
        // Replaces the opening of the file by a record of its path, so no viewer starts and the
        // number of files opened can be counted.
        edoc::mdfe(j).abreArquivoMDFe = [&](const QString& arquivo) { abertos << arquivo; };
        marca(j, {5801, 5802});
        // 5801 is in typing, so it is named in the warning and left out, while 5802 goes on. One
        // file must be opened even though two manifests are ticked.
        tui::dialogs().expect(MsgKind::Warning, "Os Documentos 5801 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
                                                "OS outros Documentos Selecionados foram impressos!");
        j.btnPreviewClick();
        ASSERT_EQ(abertos.size(), 1) << log(j);
        QFile f(abertos.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
        // Two files come out of one preview: the one opened, whose name begins with MDFe, and the
        // DAMDFE of each manifest, named after its key in the temporary folder.
        EXPECT_TRUE(QFileInfo(abertos.first()).fileName().startsWith(QLatin1String("MDFe")));
        EXPECT_TRUE(QFile::exists(TF_eDoc::GetNomeDiretorioTemp() + chave(5802) + QStringLiteral(".pdf"))) << "the DAMDFE in the temporary folder";
        // An address of another host is never fetched; an exception reply is shown before anything is.
        abertos.clear();
        marca(j, {5802});
        bool baixou = false;
        // The substitute returns a valid PDF start, so a download let through by mistake would
        // carry on to the opening; the flag and the empty list below would both show it.
        edoc::mdfe(j).baixarArquivoMDFe = [&](const QString&) {
            baixou = true;
            return QByteArray("%PDF-1.4");
        };
        // One answer for each of the two clicks that follow. The first points to an address that
        // is not the manager's and is refused before the download, the second is an exception
        // whose text goes to the log.
        manager.responde(QStringLiteral("/ManagerAPIWeb/mdfe/imprime"), QStringList{QStringLiteral("http://10.0.0.9:8090/ManagerAPIWeb/pdf/x.pdf"),
                                                                                   QStringLiteral("EXCEPTION|EspdManPrintException|Sem DAMDFE")});
        j.btnPreviewClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).filter(QStringLiteral("não é dele")).size() == 1) << log(j);
        j.btnPreviewClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).filter(QStringLiteral("Sem DAMDFE")).size() == 1) << log(j);
        EXPECT_FALSE(baixou);
        EXPECT_TRUE(abertos.isEmpty());
    });
}

// A manifest in typing issued in contingency (form 5) is still fetched and opened; a reply
// whose file is not a PDF opens nothing.
TEST_F(GerenciadorMDFe, PreviewDeContingenciaEmDigitacaoEArquivoQueNaoEPdf)
{
    // The situation stays in typing, which the preview test above shows being skipped. The
    // emission form 5 is the one difference that lets 5801 through here.
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET forma_emissao = 5 WHERE id_mdfe = 5801"));
    ManifestoManager m;
    m.chave = chave(5801);
    m.numero = QStringLiteral("5801");
    m.serie = QStringLiteral("1");
    manager.mdfe().manifesto(m);
    abre([&](TF_eDoc& j) {
        QStringList abertos;
        edoc::mdfe(j).abreArquivoMDFe = [&](const QString& arquivo) { abertos << arquivo; };
        marca(j, {5801});
        j.btnPreviewClick();
        ASSERT_EQ(abertos.size(), 1) << log(j);
        abertos.clear();
        // The download itself succeeds but brings an error page. Judging by the content and not by
        // the reply is what keeps a file that is not a PDF from being handed to the viewer.
        edoc::mdfe(j).baixarArquivoMDFe = [](const QString&) { return QByteArray("<html>Erro interno</html>"); };
        marca(j, {5801});
        j.btnPreviewClick();
        EXPECT_EQ(linhas(j, ResultColor::Red).filter(QStringLiteral("não é um PDF")).size(), 1) << log(j);
        EXPECT_TRUE(abertos.isEmpty());
    });
}

TEST_F(GerenciadorMDFe, ManifestoVivoBloqueiaOCancelamentoDoDocumento)
{
    struct Caso {
        const char* descricao;
        const char* situacoes;   // of manifests 5801 and 5803 that list NF-e 58001 (5803 '-' when absent)
        bool bloqueia;
    };
    // Typing and cancelled manifests leave the document free, authorised and closed ones hold it.
    // The two pairs put the blocking manifest second: in "CA" a check that stopped at the first
    // row would see C and answer that the document is free.
    const Caso casos[] = {
        {"em digitação", "D-", false},
        {"autorizado", "A-", true},
        {"só cancelado", "C-", false},
        {"o primeiro cancelado, o segundo autorizado", "CA", true},
        {"o primeiro em digitação, o segundo encerrado", "DE", true},
    };
    // The question needs only the database, so the form is never shown and one instance serves
    // every case.
    TF_eDoc janela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // 5803 exists only in the cases with two letters, so it and its document row are removed
        // before each round; otherwise the pair cases would collide on the fixed ids and the
        // single ones would see a manifest too many.
        conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe WHERE id_mdfe = 5803"));
        conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_mdfe = 5803"));
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = :1 WHERE id_mdfe = 5801"), {QString(QLatin1Char(c.situacoes[0]))});
        if (c.situacoes[1] != '-') {
            conn().execute(QStringLiteral("INSERT INTO korva_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, situacao_mdfe) VALUES (5803, 1, 5803, :1)"),
                           {QString(QLatin1Char(c.situacoes[1]))});
            conn().execute(QStringLiteral("INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_nota_fiscal)"
                                          " VALUES (58031, 5803, 3, 58001)"));
        }
        QString descricao;
        // The first argument is the CT-e and the second the NF-e, with 0 for the one not being
        // asked about. The description is optional, as the calls below do without it, and it is
        // filled when a manifest blocks.
        EXPECT_EQ(janela.existeMDFeAtivo(0, 58001, &descricao), c.bloqueia);
        if (c.bloqueia)
            EXPECT_FALSE(descricao.isEmpty());
    }
    EXPECT_FALSE(janela.existeMDFeAtivo(0, 99999)) << "an NF-e no manifest lists";
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'A' WHERE id_mdfe = 5802"));
    EXPECT_TRUE(janela.existeMDFeAtivo(7702, 0)) << "a CT-e in an authorised manifest";
}

// The manager opened on load 5001 shows its manifest 5801 beside it; changing to the MDF-e
// page sets the manager up for the manifests, and back for the load's NF-e.
TEST_F(GerenciadorMDFe, PaginaDoManifestoAoMudarDeAbaNoRomaneio)
{
    // Selection 14 takes loads, where abre fills selection 16 with manifests. This test opens the
    // form by itself because it enters through gerenciarRomaneio and has to return from the
    // handler halfway.
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 5001);
    F_eDoc = new TF_eDoc(nullptr);
    // The checks live inside the handler, which would simply not run if the form never opened.
    // This flag turns that silent pass into a failure at the end.
    bool mostrada = false;
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        mostrada = true;
        auto* paginas = j.component<platform::ui::PageControl>(QStringLiteral("PageControl1"));
        auto* mdfe = j.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"));
        auto* romaneio = j.component<platform::ui::TabSheet>(QStringLiteral("TabSheetRomaneio"));
        auto* combo = j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"));
        auto* rotulo = j.component<platform::ui::Label>(QStringLiteral("LblDanfeDacte"));
        auto visivel = [&](const char* n) { return platform::ui::visibleFlag(j.component<QWidget>(QString::fromLatin1(n))); };
        // Searches only the requests recorded from the given position on, so a status asked at
        // show or on the earlier tab cannot satisfy the check. The position has to be taken right
        // before the tab is changed.
        auto pediu = [&](int desde, const QString& caminho) {
            for (int i = desde; i < manager.requisicoes().size(); ++i)
                if (manager.requisicoes().at(i).caminho == caminho)
                    return true;
            return false;
        };
        EXPECT_TRUE(mdfe->tabVisible());
        // The status asked at show has cooled down.
        j.TimerAtualizaStatusTimer();
        int antes = int(manager.requisicoes().size());
        // The change goes through the tab bar, as a user's click would, so the page's own change
        // handling runs.
        paginas->tabBar()->setCurrentIndex(mdfe->pageIndex());
        EXPECT_TRUE(j.paginaMDFeAtiva());
        // Going on would read a manifest field from the query of another page. The handler has to
        // return a result, so an ASSERT, which returns nothing, cannot be used here.
        if (!j.paginaMDFeAtiva())
            return ModalResult::Cancel;
        EXPECT_EQ(j.retornaQueryAtiva().fieldByName(QStringLiteral("ID_MDFE")).asInteger(), 5801);
        EXPECT_EQ(rotulo->text(), "DAMDFE");
        for (const char* n : {"btnEncerra", "btnExporta", "btnPreview", "btnImprime", "btnInserirCondutor"})
            EXPECT_TRUE(visivel(n)) << n;
        for (const char* n : {"btnComprovante", "btnDocumentos", "btnTermoCompromisso", "btnInutiliza", "BtnCertificados"})
            EXPECT_FALSE(visivel(n)) << n;
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), "Contingência");
        EXPECT_TRUE(pediu(antes, QStringLiteral("/ManagerAPIWeb/mdfe/status"))) << "the MDF-e service status";
        EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblSefaz"))->text(), "Serviço em Operação");

        // Back on the load list: the NF-e's modes and status.
        j.TimerAtualizaStatusTimer();
        antes = int(manager.requisicoes().size());
        paginas->tabBar()->setCurrentIndex(romaneio->pageIndex());
        EXPECT_EQ(rotulo->text(), "DANFE");
        EXPECT_FALSE(visivel("btnEncerra"));
        EXPECT_TRUE(visivel("btnComprovante"));
        EXPECT_TRUE(visivel("btnInutiliza"));
        // The combo keeps its place on screen but its items are rebuilt for each page: position 1
        // is "Contingência" for manifests and "FS-DA" for the load's NF-e.
        EXPECT_EQ(combo->itemText(1), "FS-DA");
        EXPECT_TRUE(pediu(antes, QStringLiteral("/ManagerAPIWeb/nfe/status")));
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarRomaneio();
    EXPECT_TRUE(mostrada);
}

// "Imprime" on the MDF-e page: the manager prints the closed, authorised or cancelled
// manifests (or those of a contingency) on the printer chosen for it; the others are named.
TEST_F(GerenciadorMDFe, ImprimePeloManagerNaImpressoraEscolhida)
{
    autorizado5802();
    // The printers are one text parted by semicolons, "Expedição 2;Fiscal" giving two entries. It
    // is written before the form opens so that the combo can be filled from it.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET impressoras_edoc = 'Expedição 2;Fiscal' WHERE codigo_empresa = 1"));
    abre([&](TF_eDoc& j) {
        auto* usa = j.component<QAbstractButton>(QStringLiteral("CheckUtilizaImpressaoEdoc"));
        // Clicked only when off, since a click on a box already ticked would turn the printer
        // choice off.
        if (!usa->isChecked())
            usa->click();
        auto* impressoras = j.component<platform::ui::ComboBox>(QStringLiteral("ComboBoxImpressoras"));
        // A printer that is not found gives -1 and fails the check, and so would position 0, which
        // is not expected to hold a printer of the list.
        ASSERT_GE(impressoras->findText(QStringLiteral("Expedição 2")), 1);
        impressoras->setCurrentIndex(impressoras->findText(QStringLiteral("Expedição 2")));
        struct Caso {
            QList<int> marcados;
            MsgKind tipo;
            const char* mensagem;
        };
        // The closing dialog depends on what was left out: some manifests skipped gives the long
        // warning, none skipped gives the information, and all skipped gives the warning without
        // the sentence about the others. Only the first two reach the manager, hence two print
        // requests below for three clicks.
        const Caso casos[] = {
            {{5801, 5802}, MsgKind::Warning, "Os Documentos 5801 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                             "Denegados!\rOS outros Documentos Selecionados foram impressos!"},
            {{5802}, MsgKind::Information, "Documentos impressos na impressora padrão!"},
            {{5801}, MsgKind::Warning, "Os Documentos 5801 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"},
        };
        for (const Caso& c : casos) {
            marca(j, c.marcados);
            tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
            j.btnImprimeClick();
        }
    });
    const auto impressos = pedidos("imprime");
    ASSERT_EQ(impressos.size(), 2) << "once per print holding the authorised manifest";
    for (const auto& r : impressos) {
        EXPECT_EQ(r.campos.value(QStringLiteral("ChaveNota")), chave(5802));
        EXPECT_EQ(r.campos.value(QStringLiteral("Impressora")), "Expedição 2");
        EXPECT_EQ(r.campos.value(QStringLiteral("ModoImpressao")), "Impressora");
        EXPECT_EQ(r.campos.value(QStringLiteral("quantidade")), "1");
        EXPECT_EQ(r.campos.value(QStringLiteral("Url")), "0");
    }
}

// The manager reports a manifest cancelled or closed without the event's date: the date
// kept on the manifest stays.
TEST_F(GerenciadorMDFe, CanceladoOuEncerradoSemDataMantemADataGuardada)
{
    struct Caso {
        const char* situacao;
        const char* letra;
        const char* coluna;
    };
    for (const Caso& c : {Caso{"CANCELADA", "C", "data_cancelamento"}, Caso{"ENCERRADA", "E", "data_encerramento"}}) {
        SCOPED_TRACE(c.situacao);
        // The date is planted beforehand while the manifest is still in processing. The server's
        // copy below gives no date for the event, so an update that wrote the empty value over the
        // column would lose it.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'P', %1 = DATE '2026-12-10' WHERE id_mdfe = 5801")
                           .arg(QLatin1String(c.coluna)));
        ManifestoManager m;
        m.chave = chave(5801);
        m.numero = QStringLiteral("5801");
        m.serie = QStringLiteral("1");
        m.situacao = QString::fromLatin1(c.situacao);
        manager.mdfe().manifesto(m);
        abre([&](TF_eDoc& j) {
            marca(j, {5801});
            j.btnResolveClick();
        });
        EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), c.letra);
        // The date is turned into text by the database, so the comparison does not depend on how
        // the driver or the locale presents a date.
        EXPECT_EQ(coluna(5801, QStringLiteral("TO_CHAR(%1, 'YYYY-MM-DD')").arg(QLatin1String(c.coluna)).toLatin1().constData()).toString(),
                  "2026-12-10");
        delete F_eDoc;
        F_eDoc = nullptr;
    }
}

// Every consult sets the client up for the company of the list, with its settings as they
// are at that moment.
TEST_F(GerenciadorMDFe, ConsultaConfiguraOClienteDaEmpresa)
{
    // The server is told to accept the group that the company will have only after the form is
    // open, so the consult has to arrive with the new setting.
    manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE2"), QStringLiteral("valeverde"),
                    QStringLiteral("senha-de-teste")});
    conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = 'P' WHERE id_mdfe = 5801"));
    ManifestoManager m;
    m.chave = chave(5801);
    m.numero = QStringLiteral("5801");
    m.serie = QStringLiteral("1");
    m.protocolo = QStringLiteral("958260000888888");
    m.dataAutorizacao = QStringLiteral("16/12/2026 10:00:00");
    manager.mdfe().manifesto(m);
    abre([&](TF_eDoc& j) {
        // Changed with the form already on screen: a client set up once at opening would still
        // send the old group. The cookie of the first consult must already name VALEVERDE2.
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_grupo = 'VALEVERDE2' WHERE codigo_empresa = 1"));
        marca(j, {5801});
        j.btnResolveClick();
    });
    const auto consultas = pedidos("consulta");
    ASSERT_FALSE(consultas.isEmpty());
    EXPECT_TRUE(consultas.first().cookie.contains("grupo=VALEVERDE2")) << consultas.first().cookie.toStdString();
    EXPECT_EQ(coluna(5801, "situacao_mdfe").toString(), "A");
    EXPECT_EQ(coluna(5801, "numero_protocolo").toString(), "958260000888888");
}

// The manager's PDFs go to the user's private folder (700), with its closing separator,
// whatever shared temporary folder the system names.
TEST(PastaTemporariaGerenciador, PastaPrivadaDoUsuarioComSeparador)
{
    QTemporaryDir pasta;
    // Kept so that the variable can be put back. A null value means it was not set at all, which
    // is restored by unsetting it and not by writing an empty text.
    const QByteArray antes = qgetenv("TMPDIR");
    // Points the system's temporary folder at a real directory for just one call, so a result that
    // followed TMPDIR would begin with this path and fail the check below. The old value is
    // restored before the checks, so a failure does not leave the change to other tests.
    qputenv("TMPDIR", pasta.path().toLocal8Bit());
    const QString nome = TF_eDoc::GetNomeDiretorioTemp();
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
    EXPECT_EQ(nome, PastaArquivosPrivados() + u'/');
    EXPECT_FALSE(nome.startsWith(QDir(pasta.path()).absolutePath())) << nome.toStdString();
    // Qt reports the current user's rights beside the owner's, so the user flags are masked out
    // first. What is left must be read, write and enter for the owner alone; one bit for group or
    // others breaks the equality.
    EXPECT_EQ(QFileInfo(PastaArquivosPrivados()).permissions()
                  & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
