// The voiding of a range of NF-e numbers against the loopback manager: the range's checks,
// the request with a two-digit year, and a record stored only for a "|102|" reply.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"

#include <QDate>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Drives the voiding window as an operator would: cases type a range, queue the dialogs they
// expect, then call inutiliza() directly or go through B_GravaClick(), which asks for confirmation
// first. Expectations are queued before the call that raises them. The outcome is read from two
// sides, the requests the fake manager received and the rows in the voiding table, so a refusal
// has to leave both untouched and an accepted range adds to both.
class InutilizacaoNFe : public korva::test::GerenciadorTest {
protected:
    // Overwrites all four fields, so nothing from an earlier range survives when one window is
    // used for several. The series and numbers pass through Latin-1, which is enough for digits;
    // the reason is a QString and may hold accents.
    static void preenche(TF_Inutilizacao_eDoc& j, const char* serie, const char* ini, const char* fim, const QString& motivo)
    {
        j.component<platform::ui::Edit>(QStringLiteral("edtSerie"))->setText(QString::fromLatin1(serie));
        j.component<platform::ui::Edit>(QStringLiteral("edtNumeroInicial"))->setText(QString::fromLatin1(ini));
        j.component<platform::ui::Edit>(QStringLiteral("edtNumeroFinal"))->setText(QString::fromLatin1(fim));
        j.component<platform::ui::Edit>(QStringLiteral("edtMotivo"))->setText(motivo);
    }
    // Counts the whole table without a filter, so the exact totals below rely on it being empty
    // when a test starts.
    qint64 guardadas() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.inutilizacao_nfe")).toLongLong(); }
    int pedidos() const
    {
        int n = 0;
        // The comparison adds 1 for a request to the voiding path and 0 for one to another path.
        for (const auto& r : manager.requisicoes())
            n += r.caminho == QLatin1String("/ManagerAPIWeb/nfe/inutiliza");
        return n;
    }
};

TEST_F(InutilizacaoNFe, ChecagensDaFaixaNadaEnviam)
{
    struct Caso {
        const char *serie, *ini, *fim;
        // A length, not a text: the loop expands it into that many 'm' characters.
        int motivo;
        MsgKind tipo;
        const char* mensagem;
    };
    // Each row has one fault and is otherwise valid, so the message shows which check refused it.
    // The fourth row's start is the digit 1 and the letter O; the last has a reason of 14
    // characters, one short of the 15 stored further down. Only the reversed range, 12 to 10,
    // gives a warning rather than an error.
    const QList<Caso> casos{
        {"1", "", "10", 20, MsgKind::Error, "faixa inicial deve ser preenchido"},
        {"1", "10", "", 20, MsgKind::Error, "faixa final deve ser preenchido"},
        {"", "10", "12", 20, MsgKind::Error, "Série deve ser preenchido"},
        {"1", "1O", "12", 20, MsgKind::Error, "números inteiros positivos"},
        {"1", "12", "10", 20, MsgKind::Warning, "não pode ser maior que o campo faixa final"},
        {"1", "10", "12", 14, MsgKind::Error, "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"},
    };
    TF_Inutilizacao_eDoc j;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        preenche(j, c.serie, c.ini, c.fim, QString(c.motivo, u'm'));
        tui::dialogs().expect(c.tipo, c.mensagem);
        EXPECT_THROW(j.inutiliza(), platform::db::Abort);
    }
    // Checked once after the loop: a single row slipping through any of the six cases would show
    // here.
    EXPECT_EQ(pedidos(), 0);
    EXPECT_EQ(guardadas(), 0);
}

// A range holding a number the company's own NF-e took (the demo's 4136 of series 1 is
// authorised) is refused here, before the manager is asked; the same range in another series,
// or next to it, is not.
TEST_F(InutilizacaoNFe, FaixaComNumeroJaAutorizadoRecusadaAntesDoManager)
{
    TF_Inutilizacao_eDoc j;
    preenche(j, "1", "4130", "4140", QString(20, u'm'));
    // B_GravaClick() asks before it checks the range, so the confirmation is queued first and
    // answered Yes; the refusal is the second dialog.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Inutilizar").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Error, "A faixa não pode ser inutilizada: a série 1 já tem NF-e emitida com o(s) número(s) 4136 (autorizada).");
    EXPECT_THROW(j.B_GravaClick(), platform::db::Abort);
    // Both queued dialogs must have come up, which proves the refusal followed the confirmation.
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_EQ(pedidos(), 0);
    EXPECT_EQ(guardadas(), 0);
    for (const char* serie : {"2", "1"}) {
        // Series 2 takes 4136 to 4139, which includes the taken number but in another series;
        // series 1 takes 4137 to 4139, starting just past it. The std::string makes the comparison
        // one of text instead of pointers.
        preenche(j, serie, serie == std::string("1") ? "4137" : "4136", "4139", QString(20, u'm'));
        tui::dialogs().expect(MsgKind::Information, "102 Inutilização de número homologado");
        j.inutiliza();
    }
    EXPECT_EQ(pedidos(), 2);
    EXPECT_EQ(guardadas(), 2);
}

TEST_F(InutilizacaoNFe, FaixaDeUmNumeroComMotivoDe15GuardaComProtocoloEAnoDeDoisDigitos)
{
    TF_Inutilizacao_eDoc j;
    j.FormShow();
    // The two limits at once: the same number as start and end, and the shortest reason accepted.
    preenche(j, "1", "4200", "4200", QString(15, u'm'));
    // The operation changes only with the mouse: keys typed in its combo are ignored.
    auto* operacao = j.component<platform::ui::ComboBox>(QStringLiteral("cmbOperacao"));
    // Up and Home would normally move a combo to an earlier entry, so an index still at 1 shows
    // that the keys were swallowed.
    for (Qt::Key tecla : {Qt::Key_Up, Qt::Key_Home, Qt::Key_0, Qt::Key_PageUp})
        QTest::keyClick(operacao, tecla);
    EXPECT_EQ(operacao->currentIndex(), 1);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Inutilizar").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, "102 Inutilização de número homologado");
    j.B_GravaClick();
    ASSERT_EQ(pedidos(), 1);
    // The assertion above stops the test when no request came, so last() is not called on an empty
    // list.
    const auto r = manager.requisicoes().last();
    // The year of the tax authority's voiding: its two digits, a leading zero kept (2005 is "05").
    EXPECT_EQ(r.campos.value(QStringLiteral("Ano")), QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(r.campos.value(QStringLiteral("NFIni")), "4200");
    EXPECT_EQ(r.campos.value(QStringLiteral("NFFin")), "4200");
    EXPECT_EQ(r.campos.value(QStringLiteral("CNPJ")), "12345678000195");
    EXPECT_EQ(guardadas(), 1);
    // The same value as the combo index the ignored keys left in place.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT indicador_operacao FROM korva_mat.inutilizacao_nfe")).toInt(), 1);
    EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT numero_protocolo FROM korva_mat.inutilizacao_nfe")).toString().isEmpty());
    EXPECT_EQ(j.component<QTableWidget>(QStringLiteral("DBGrid1"))->rowCount(), 1) << "listed with its protocol";
    EXPECT_TRUE(j.component<platform::ui::Edit>(QStringLiteral("edtSerie"))->text().isEmpty()) << "ready for the next range";
}

TEST_F(InutilizacaoNFe, RespostaSem102OuComRejeicaoNaoGuarda)
{
    // The first reply does carry "|102|", but its text is a rejection, so the code alone must not
    // count as success. The commas in the first and third replies belong to the message.
    const QStringList respostas{QStringLiteral("123|102|Rejeição: Faixa já inutilizada, anterior, Duplicidade de inutilização"),
                                QStringLiteral("123|241|Um numero da faixa ja foi utilizado"),
                                QStringLiteral("EXCEPTION|EspdManNFeException|Falha, de comunicação, SEFAZ fora do ar")};
    TF_Inutilizacao_eDoc j;
    for (const QString& resposta : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"), QStringList{resposta});
        preenche(j, "1", "4300", "4305", QString(20, u'm'));
        tui::dialogs().expect(MsgKind::Error, "Problemas ao inutilizar faixa de numeração!");
        // Returns normally here, unlike the failed checks, which throw Abort: the problem is
        // reported only by the dialog.
        j.inutiliza();
        EXPECT_EQ(guardadas(), 0);
        EXPECT_EQ(j.component<platform::ui::Edit>(QStringLiteral("edtNumeroInicial"))->text(), "4300") << "the range stays as typed";
    }
    // The rejection is also recognised in capitals and without accents; the same code with the
    // approval text passes.
    EXPECT_THROW(TF_Inutilizacao_eDoc::validaException(QStringLiteral("1|102|REJEICAO: duplicidade")), platform::db::Error);
    EXPECT_NO_THROW(TF_Inutilizacao_eDoc::validaException(QStringLiteral("1|102|Inutilização de número homologado")));
}

} // namespace
