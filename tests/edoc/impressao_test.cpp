// Print and preview of NF-e in the document manager against the loopback manager: the
// manager's printer or its PDFs merged here, the conference copy of what the manager cannot
// render, and every PDF reply that is not a PDF of the manager's host named and not opened.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using korva::test::RespostaManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// Fixture that drives the real form against a fake manager and records what the form would have
// printed, opened or shown. nfe picks a row and registers it with the manager, modo sets the
// company's parameters, and abre runs the form modally with its output hooks replaced. The tests
// then check the recorded lists and the requests the manager logged.
class ImpressaoNFe : public korva::test::GerenciadorTest {
protected:
    // abre only appends to these lists, so a test that calls it more than once clears the ones it
    // is about to check.
    QStringList impressos, abertos;   // merged PDFs handed to the printer / the viewer
    QStringList conferencia;          // texts of the conference copy's pages
    // Written only when a conference copy is produced, so it means something only when conferencia
    // is not empty.
    bool conferenciaVisualizada = false;


    // MIN makes the choice repeatable. With no matching row it yields NULL and the id becomes 0,
    // so the test data must hold a row of company 1 for each situacao used: A, C and D.
    qint64 nfe(const char* situacao)
    {
        const qint64 id = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                                       " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                                        {QString::fromLatin1(situacao)})
                               .toLongLong();
        korva::test::DocumentoManager doc;
        doc.chave = coluna(id, "chave_acesso").toString();
        doc.numero = coluna(id, "numero_documento").toString();
        doc.serie = coluna(id, "serie").toString();
        // Only "C" is registered as cancelled; a "D" row is AUTORIZADA to the fake manager while
        // the database still says otherwise.
        doc.situacao = QString::fromLatin1(situacao) == QLatin1String("C") ? QStringLiteral("CANCELADA") : QStringLiteral("AUTORIZADA");
        manager.documento(doc);
        return id;
    }
    // An identifier cannot be a bind variable, so the column name is spliced into the text and
    // only the id is bound. Callers pass literals.
    QVariant coluna(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    // Changes company 1, the same company nfe selects from. Tests call it before abre so the
    // values are stored before the form exists.
    void modo(int pdf, int tarja)
    {
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_documento_pdf = :1, nfe_tarja_cancelada = :2"
                                      " WHERE codigo_empresa = 1"),
                       {pdf, tarja});
    }
    // The form lives only during this call, so anything read from its controls must be checked
    // inside acao; the recorded lists remain available afterwards.
    void abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        // The hooks must be set before gerenciarNFe runs. Returning true reports success to the
        // form although nothing is printed or opened.
        F_eDoc->imprimeArquivoPdf = [this](const QString& a) { impressos << a; return true; };
        F_eDoc->abreArquivoPdf = [this](const QString& a) { abertos << a; return true; };
        F_eDoc->exibeConferencia = [this](platform::report::Report& r, bool visualizar) {
            conferenciaVisualizada = visualizar;
            // Running the report here gives its page texts as separate list entries, so a later
            // conferencia.contains matches a whole entry, not part of one.
            for (const auto& pagina : r.run().pages)
                conferencia << pagina.texts();
        };
        // Registered before gerenciarNFe because the form is answered while that call is still
        // running. Returning Cancel ends the modal form once acao has finished.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
        delete F_eDoc;
    }
    // Returns the progress lines of one colour in display order; the tests read an empty red list
    // as no error reported.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
    // Checks the five-byte PDF signature on disk. The tests call it after abre, so the file must
    // outlive the form; one that cannot be opened counts as no PDF.
    static bool ehPdf(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    }
    // Returns the query strings logged by the fixture's own manager since it started, not those of
    // another FakeManager, so a loop has to subtract earlier requests.
    QStringList imprimePedidos() const
    {
        QStringList r;
        for (const auto& q : manager.requisicoes())
            if (q.caminho == QLatin1String("/ManagerAPIWeb/nfe/imprime"))
                r << q.consulta;
        return r;
    }
};

TEST_F(ImpressaoNFe, PreviewAbreODanfeMescladoDoManager)
{
    const qint64 id = nfe("A");
    abre(id, [&](TF_eDoc& j) {
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnPreview"))->isVisibleTo(&j));
        j.btnPreviewClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(j.RichProgresso()->toPlainText().contains(QStringLiteral("Download realizado com sucesso, abrindo arquivo ...")))
            << j.RichProgresso()->toPlainText().toStdString();
        // The button must be usable again once the preview is done.
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnPreview"))->isEnabled());
    });
    // Fatal on purpose: the next lines index abertos[0].
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(QFileInfo(abertos[0]).fileName().startsWith(QStringLiteral("Danfe"))) << abertos[0].toStdString();
    EXPECT_TRUE(ehPdf(abertos[0]));
    EXPECT_TRUE(conferencia.isEmpty());
    ASSERT_EQ(imprimePedidos().size(), 1);
    EXPECT_TRUE(imprimePedidos()[0].contains(QStringLiteral("ModoImpressao=PDF")));
}

// A PDF reply that is an exception, no address, an address of another host, or an address
// whose content is no PDF: a red line naming the NF-e, nothing opened.
TEST_F(ImpressaoNFe, RespostaQueNaoEPdfDoManagerNadaAbre)
{
    struct Caso {
        const char* nome;
        QString resposta;        // of /nfe/imprime; empty: the manager's own address
        bool conteudoHtml;       // the address serves a page instead of the PDF
        const char* motivo;
    };
    // The first four cases replace the print reply; the last keeps the manager's own address and
    // changes only what it serves. "outro servidor" has a path like the manager's, and "outra
    // porta" is on the loopback host, so neither path nor host alone may be enough to accept an
    // address.
    const QList<Caso> casos{
        {"excecao", QStringLiteral("EXCEPTION|EspdManNFePrintException|Impressora indisponível"), false, "Impressora indisponível"},
        {"nao e endereco", QStringLiteral("Documento em processamento"), false, "não pertence ao servidor configurado"},
        {"outro servidor", QStringLiteral("http://192.0.2.10:8080/ManagerAPIWeb/pdf/x.pdf"), false, "não pertence ao servidor configurado"},
        {"outra porta", QStringLiteral("http://127.0.0.1:1/x.pdf"), false, "não pertence ao servidor configurado"},
        {"nao e pdf", {}, true, "não é um PDF"},
    };
    const qint64 id = nfe("A");
    const QString chave = coluna(id, "chave_acesso").toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new manager for each case keeps one case's canned replies out of the next. It starts
        // without documents, so the key is registered again.
        FakeManager outro;
        apontaPara(outro);
        korva::test::DocumentoManager doc;
        doc.chave = chave;
        outro.documento(doc);
        if (!c.resposta.isEmpty())
            outro.responde(QStringLiteral("/ManagerAPIWeb/nfe/imprime"), QStringList{c.resposta});
        // Status 200 makes the download itself succeed, leaving the content as the only reason to
        // refuse it.
        if (c.conteudoHtml)
            outro.responde(QStringLiteral("/ManagerAPIWeb/pdf/") + chave + QStringLiteral(".pdf"),
                           QList<RespostaManager>{{200, "<html><body>Sessão expirada</body></html>", false}});
        abertos.clear();
        abre(id, [&](TF_eDoc& j) {
            j.btnPreviewClick();
            // Joined because the reason and the document number may stand on different red lines.
            const QString vermelho = linhas(j, ResultColor::Red).join(u' ');
            EXPECT_TRUE(vermelho.contains(QString::fromUtf8(c.motivo))) << j.RichProgresso()->toPlainText().toStdString();
            EXPECT_TRUE(vermelho.contains(coluna(id, "numero_documento").toString()));
        });
        EXPECT_TRUE(abertos.isEmpty());
    }
}

// The routes of "Imprime" for one NF-e: the manager's printer, the merged PDFs, the
// conference copy of a cancelled NF-e with the stamp, or the document skipped.
TEST_F(ImpressaoNFe, RotasDaImpressao)
{
    struct Caso {
        const char* nome;
        const char* situacao;
        int pdf, tarja;
        MsgKind aviso;
        const char* mensagem;
        int pedidosManager, arquivosImpressos;
        bool copiaCancelada;
    };
    // With pdf 0 the manager prints by itself: one request, no local file. With pdf 1 the same
    // NF-e gives one request and one merged file. For "C" the stamp decides before the pdf setting
    // does, so both stamped cases make no request; for "D" the stamp changes nothing.
    const QList<Caso> casos{
        {"impressora do manager", "A", 0, 0, MsgKind::Information, "Documentos impressos na impressora padrão!", 1, 0, false},
        {"pdf mesclado", "A", 1, 0, MsgKind::Information, "Documentos impressos na impressora padrão!", 1, 1, false},
        {"cancelada com tarja", "C", 0, 1, MsgKind::Information, "Documentos impressos na impressora padrão!", 0, 0, true},
        {"cancelada com tarja, rota pdf", "C", 1, 1, MsgKind::Information, "Documentos impressos na impressora padrão!", 0, 0, true},
        {"cancelada sem tarja", "C", 0, 0, MsgKind::Warning, "não serão impressos pois não se encontram Autorizados", 0, 0, false},
        {"digitacao, rota pdf", "D", 1, 1, MsgKind::Warning, "não serão impressos pois não se encontram Autorizados", 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 id = nfe(c.situacao);
        modo(c.pdf, c.tarja);
        impressos.clear();
        conferencia.clear();
        // The log grows across cases: the second starts with antes = 1, ends with two requests,
        // and mid(1) leaves just its own.
        const qsizetype antes = imprimePedidos().size();
        abre(id, [&](TF_eDoc& j) {
            // The expectation must be in place before the click, since the message appears during
            // it.
            tui::dialogs().expect(c.aviso, QString::fromUtf8(c.mensagem));
            j.btnImprimeClick();
            // Holds for skipped documents too: they are reported by the warning dialog, not by a
            // red line.
            EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << j.RichProgresso()->toPlainText().toStdString();
        });
        const QStringList pedidos = imprimePedidos().mid(antes);
        ASSERT_EQ(pedidos.size(), c.pedidosManager);
        if (!pedidos.isEmpty())
            EXPECT_TRUE(pedidos[0].contains(c.pdf ? QStringLiteral("ModoImpressao=PDF") : QStringLiteral("ModoImpressao=Impressora")))
                << pedidos[0].toStdString();
        ASSERT_EQ(impressos.size(), c.arquivosImpressos);
        for (const QString& a : impressos)
            EXPECT_TRUE(ehPdf(a));
        EXPECT_EQ(!conferencia.isEmpty(), c.copiaCancelada);
        if (c.copiaCancelada) {
            EXPECT_FALSE(conferenciaVisualizada) << "printed, not shown";
            EXPECT_TRUE(conferencia.contains(QStringLiteral("Cancelado"))) << conferencia.join(u'|').toStdString();
            EXPECT_TRUE(conferencia.contains(coluna(id, "chave_acesso").toString()));
        }
    }
}

// The preview of what the manager cannot render: the conference copy "para Conferência";
// a cancelled NF-e of a company without the stamp is refused.
TEST_F(ImpressaoNFe, PreviewDeConferenciaOuCanceladaRecusada)
{
    // With the stamp off, the cancelled NF-e further down has no conference copy to fall back on.
    modo(0, 0);
    const qint64 digitacao = nfe("D");
    abre(digitacao, [&](TF_eDoc& j) { j.btnPreviewClick(); });
    EXPECT_TRUE(conferenciaVisualizada);
    // "para" and "Conferência" are checked apart because they are separate texts on the page.
    EXPECT_TRUE(conferencia.contains(QStringLiteral("Conferência"))) << conferencia.join(u'|').toStdString();
    EXPECT_TRUE(conferencia.contains(QStringLiteral("para")));
    EXPECT_TRUE(abertos.isEmpty());

    conferencia.clear();
    const qint64 cancelada = nfe("C");
    abre(cancelada, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Warning, "ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");
        // The refusal leaves the click as an Abort exception; catching it here keeps it from
        // passing through the modal call.
        EXPECT_THROW(j.btnPreviewClick(), platform::db::Abort);
    });
    EXPECT_TRUE(conferencia.isEmpty());
}

// The conference copy lists each document's instalments that carry a value, read for that
// document (not the previous one's).
TEST_F(ImpressaoNFe, ConferenciaComAsDuplicatasDoDocumento)
{
    modo(0, 0);
    const qint64 digitacao = nfe("D");
    // Removes the document's existing instalments so that only the two inserted below can appear.
    conn().execute(QStringLiteral("DELETE FROM korva_nfe.duplicata WHERE id_nota_fiscal = :1"), {digitacao});
    // The first instalment must print as 15/01/2027 and 1.234,56; the second differs in having
    // value 0, which must keep its date off the copy.
    const struct {
        int id, numero;
        const char* vencimento;
        double valor;
    } parcelas[] = {{99101, 1, "2027-01-15", 1234.56}, {99102, 2, "2027-02-15", 0}};
    // The explicit date mask makes the insert independent of the session's date format.
    for (const auto& d : parcelas)
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.duplicata (id_duplicata, id_nota_fiscal, numero, data_vencimento, valor)"
                                      " VALUES (:1, :2, :3, TO_DATE(:4, 'YYYY-MM-DD'), :5)"),
                       {d.id, digitacao, d.numero, QString::fromLatin1(d.vencimento), d.valor});
    abre(digitacao, [&](TF_eDoc& j) { j.btnPreviewClick(); });
    const QString textos = conferencia.join(u'|');
    EXPECT_TRUE(conferencia.contains(QStringLiteral("Fatura/Duplicatas"))) << textos.toStdString();
    EXPECT_TRUE(conferencia.contains(QStringLiteral("15/01/2027"))) << textos.toStdString();
    EXPECT_TRUE(conferencia.contains(QStringLiteral("1.234,56"))) << textos.toStdString();
    EXPECT_FALSE(conferencia.contains(QStringLiteral("15/02/2027"))) << "an instalment without value is left out";
}

} // namespace
