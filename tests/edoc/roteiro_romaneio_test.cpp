// The whole road of a load's send as korva-host opens it (`--edoc romaneio:5001`): invoice
// 8001's NF-e 58001, put back in typing with two open titles on Bradesco's account 12 (the
// local boleto road), and 8002's 58002 (a client in the traceability), ticked and sent to the
// loopback manager; then its boletos, the
// trip-monitoring line and the traceability left pending with its e-mail queued; and what
// "Desfazer Faturamento" says of the NF-e once it is authorised.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// Shared ground of the two sends: the base fixture supplies the database and the manager, while
// SetUp closes the roads that lead outside (trip monitoring, the traceability library, the
// printing of boletos) so that their results are predictable.
class RoteiroRomaneio : public korva::test::GerenciadorTest {
protected:
    // boleto::acoesArquivo() gives access to one shared set of actions, so the originals are
    // copied here before being replaced and put back in TearDown.
    boleto::AcoesArquivo acoesGuardadas;
    // Filled by both the print and the open action, so a test can tell that a PDF came out but not
    // by which of the two.
    QStringList pdfsImpressos;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        bizdb.allowOwnSessions();
        qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "chave-de-teste-da-instalacao-0123456789");
        // With no library set, the traceability cannot be delivered during the send; this is what
        // leaves its record at P and gives the "não localizada" line checked for load 5960.
        qunsetenv("KORVA_SAFETRACE_BIBLIOTECA");
        // The demo's monitoring address is outside; here nobody answers on the loopback.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET web_service_url = 'http://127.0.0.1:9/sivirafull/Service.asmx'"
                                      " WHERE codigo_empresa = 1"));
        acoesGuardadas = boleto::acoesArquivo();
        // Returning true tells the caller that the file was printed, so the send goes on as after
        // a success.
        boleto::acoesArquivo().imprime = [this](const QString& f) { pdfsImpressos << f; return true; };
        boleto::acoesArquivo().abre = [this](const QString& f) { pdfsImpressos << f; return true; };
    }
    void TearDown() override
    {
        // The replacements hold this fixture's `this`; left in place, they would point to a
        // destroyed object when the next test printed.
        boleto::acoesArquivo() = acoesGuardadas;
        qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
        GerenciadorTest::TearDown();
    }
    QVariant valor(const QString& sql) { return conn().scalar(sql); }
    // Gives the texts of one colour in log order, without the blank lines. The colour is what
    // tells success from failure in the progress panel, so the tests check it along with the
    // words.
    static QStringList linhasLog(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor && !l.text.isEmpty())
                r << l.text;
        return r;
    }
};

TEST_F(RoteiroRomaneio, EnvioDaNotaDoRomaneio5001)
{
    // Situation D with no protocol or date makes both invoices look unsent, so the send has
    // something to do with them.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL"
                                  " WHERE id_nota_fiscal IN (58001, 58002)"));
    // The numbers come from the title: 8011 gives "8001-1", instalment 001, due in 30 days; 8012
    // gives "8001-2", instalment 002, due in 60.
    for (const int titulo : {8011, 8012}) {
        conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                      " numero_titulo, parcela, data_emissao, data_vencimento, valor, desconto, multa, mora_diaria,"
                                      " percentual_mora_diaria, codigo_banco, sequencial_conta_corrente, id_especie_cobranca, codigo_indice)"
                                      " VALUES (:1, 1, 201, :2, :3, TRUNC(SYSDATE), TRUNC(SYSDATE) + :4, 142500.28, 0, 2, 0.5, 0.033, 237,"
                                      " 12, 5913, 1)"),
                       {titulo, QStringLiteral("8001-%1").arg(titulo - 8010), QStringLiteral("00%1").arg(titulo - 8010),
                        30 * (titulo - 8010)});
        // This link is what ties the titles to the invoice; both hang from nota_saida 8001.
        conn().execute(QStringLiteral("INSERT INTO korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)"
                                      " VALUES (:1, 8001)"),
                       {titulo});
    }
    const QString sqlEmailRastreio = QStringLiteral("SELECT COUNT(*) FROM korva.notificacao WHERE destinatario = 'qualidade@valeverde.com.br'");
    // Counted beforehand and compared at the end, because the database may already hold
    // notifications to this address.
    const int emailsAntes = valor(sqlEmailRastreio).toInt();
    // The demo's account 12 is under homologation: each boleto says so.
    for (int i = 0; i < 2; ++i)
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    // The key is emptied before the load goes in, so the page opens on 5001 alone.
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 5001);
    F_eDoc = new TF_eDoc(nullptr);
    // All the work on the page happens inside this handler, while gerenciarRomaneio is showing the
    // form; the database is looked at only after it has returned.
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        platform::db::Query& q = j.retornaQueryAtiva();
        // Ticks every row of the load, so 58001 and 58002 go out in the same send.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            q.post();
        }
        // The log is read right after the click, so the send has to be finished by the time
        // click() returns.
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
        const QStringList verdes = linhasLog(j, ResultColor::Green);
        const QString log = j.RichProgresso()->toPlainText();
        // filter() accepts any green line with 15001 somewhere in it, whereas contains() on a
        // list, in the next check, needs a line equal to the whole text.
        EXPECT_FALSE(verdes.filter(QStringLiteral("15001")).isEmpty()) << log.toStdString();
        EXPECT_TRUE(verdes.contains(QStringLiteral("Geração dos Boletos Concluída..."))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 5001"))) << log.toStdString();
        // The address set in SetUp refuses the connection, so a red line is expected. The
        // traceability line checked next shows that this failure does not stop the rest of the
        // send.
        EXPECT_FALSE(linhasLog(j, ResultColor::Red).isEmpty()) << "nobody answers for the trip: " << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 5001"))) << log.toStdString();

        // Authorised at the tax authority, its billing is no longer undone here.
        platform::db::Query& r = j.retornaQueryAtiva();
        // Leaves only 58001 ticked: the comparison gives 1 for its row and 0 for the others,
        // undoing the ticks made for the send.
        for (r.first(); !r.eof(); r.next()) {
            r.edit();
            r.fieldByName(QStringLiteral("SEL")).setAsInteger(r.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == 58001);
            r.post();
        }
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
        // The refusal is a warning followed by Abort, so nothing after the check in the handler
        // runs; the situation A read below belongs to an invoice that was not undone.
        EXPECT_THROW(j.btnDesfazerClick(), platform::db::Abort);
        return ModalResult::Cancel;
    });
    // Shows the page and so runs the handler registered above; the expectations inside it are not
    // reached without this call.
    F_eDoc->gerenciarRomaneio();
    delete F_eDoc;
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 58001")).toString(), "A");
    // One boleto row for each title, which agrees with the two account warnings expected before
    // the send.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (8011, 8012)"))
                  .toInt(),
              2);
    EXPECT_FALSE(pdfsImpressos.isEmpty()) << "the boletos' PDF";
    // P is the pending state: without the library the record is kept and not marked as sent.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_ven.safetrace WHERE sequencial_romaneio = 5001")).toString(), "P");
    EXPECT_GT(valor(sqlEmailRastreio).toInt(), emailsAntes) << "the traceability's e-mail queued";
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 8001")).toString(), "I");
}

// The demo's own send road, as a new user walks it on an untouched demo database: load 5960's
// NF-e 59060 (a Supplier Pay customer in the traceability, two titles on the SM account) is
// ticked and sent; then 59061, still in typing, has its billing undone.
TEST_F(RoteiroRomaneio, EnvioDoRomaneioDeDemonstracao5960)
{
    const QString sqlTitulos = QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber t JOIN korva_fin.relacionamento_titulo_receber r"
                                              " ON r.sequencial_titulo_receber = t.sequencial_titulo_receber WHERE r.sequencial_nota_saida = 8960");
    // An assertion, not an expectation: the two account warnings and the two boletos checked
    // further on rest on this count, so with other demo data the test stops here.
    ASSERT_EQ(valor(sqlTitulos).toInt(), 2);
    // The demo invoice has to be consistent before it is sent: its titles add up to its total, and
    // so do its items in the next check. EXPECT_DOUBLE_EQ allows for the rounding of the sums.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT SUM(t.valor) FROM korva_fin.titulo_receber t JOIN korva_fin.relacionamento_titulo_receber r"
                                          " ON r.sequencial_titulo_receber = t.sequencial_titulo_receber WHERE r.sequencial_nota_saida = 8960"))
                         .toDouble(),
                     valor(QStringLiteral("SELECT valor_total FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59060")).toDouble());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT SUM(valor_total) FROM korva_nfe.item_nota WHERE id_nota_fiscal = 59060")).toDouble(),
                     valor(QStringLiteral("SELECT valor_total FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59060")).toDouble());
    const QString sqlEmailRastreio = QStringLiteral("SELECT COUNT(*) FROM korva.notificacao WHERE destinatario = 'qualidade@valeverde.com.br'");
    const int emailsAntes = valor(sqlEmailRastreio).toInt();
    for (int i = 0; i < 2; ++i)
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 5960);
    F_eDoc = new TF_eDoc(nullptr);
    // Ticks one invoice and unticks all the others, so a second call replaces the first choice
    // instead of adding to it.
    const auto marca = [](TF_eDoc& j, int id) {
        platform::db::Query& q = j.retornaQueryAtiva();
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == id);
            q.post();
        }
    };
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        // The load holds two invoices, 59060 to be sent and 59061 to stay in typing for the
        // undoing.
        EXPECT_EQ(j.retornaQueryAtiva().recordCount(), 2);
        marca(j, 59060);
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnEnvia"))->click();
        const QStringList verdes = linhasLog(j, ResultColor::Green);
        const QString log = j.RichProgresso()->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("Supplier Pay - Validando Pré-Autorizações...NFE 15960"))) << log.toStdString();
        EXPECT_FALSE(verdes.filter(QStringLiteral("15960")).isEmpty()) << log.toStdString();
        // These steps must appear as whole green lines. The texts have accents, hence fromUtf8
        // here where the plain ones use a literal.
        for (const char* passo : {"Supplier Pay - Pré-Autorizações - Ok", "Supplier Pay - Faturamento OK", "Supplier Pay - Boletos Ok",
                                  "Geração dos Boletos Concluída..."})
            EXPECT_TRUE(verdes.contains(QString::fromUtf8(passo))) << passo << "\n" << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 5960"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 5960"))) << log.toStdString();
        // Follows from the variable unset in SetUp; the send reports the absence in the log and
        // goes on.
        EXPECT_TRUE(log.contains(QStringLiteral("DLLSafeTrace não localizada"))) << log.toStdString();

        // The ticks have to move before the undoing: 59060 is authorised by now, and the handler
        // refuses invoices that are no longer in typing, as the test above shows.
        marca(j, 59061);
        // The confirmation comes first and needs Yes for the undoing to go ahead; the notice of
        // conclusion follows it.
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"))
            .answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processamento Concluído!"));
        j.btnDesfazerClick();
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarRomaneio();
    delete F_eDoc;
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59060")).toString(), "A");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto b JOIN korva_fin.relacionamento_titulo_receber r"
                                   " ON r.sequencial_titulo_receber = b.sequencial_titulo_receber WHERE r.sequencial_nota_saida = 8960"))
                  .toInt(),
              2);
    EXPECT_FALSE(pdfsImpressos.isEmpty()) << "the boletos' PDF";
    // Three recorded stages, the same number as the Supplier Pay lines that end in Ok in the log.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_ven.supplier_pay_etapa WHERE id_nota_fiscal = 59060")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_ven.safetrace WHERE sequencial_romaneio = 5960")).toString(), "P");
    EXPECT_GT(valor(sqlEmailRastreio).toInt(), emailsAntes) << "the traceability's e-mail queued";
    // Undoing removes the billing altogether: both the nota_saida and the NF-e rows are gone, not
    // merely marked, while order 5961 remains with situation A.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 8961")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 59061")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_ven.pedido WHERE sequencial_pedido = 5961")).toString(), "A");
    // The invoice sent from the same load keeps its own row, so the undoing reached only the
    // ticked one.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 8960")).toString(), "I");
}

} // namespace
