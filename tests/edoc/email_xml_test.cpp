// Mail and XML export of NF-e in the document manager against the loopback manager: one
// mail per billing address with a refused address not stopping the others, the selection
// checks, and the XML file that only a successful export writes or replaces.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/EmailDocumento.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// Tests of mailing and exporting an NF-e run the real document window modally, with scripted
// dialog answers and a manager that records each request. The usual path is to pick a note by its
// status, open the window with abre, script the dialogs and click inside the callback, then check
// the coloured progress lines, the recorded requests or the file on disk. The window lives in the
// global F_eDoc, which abre overwrites, so a test that opens another window deletes the previous
// one first. Request records build up during a test, so later checks compare with a count taken
// earlier.
class EmailXmlNFe : public korva::test::GerenciadorTest {
protected:

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // The NF-e's own mail: the boleto question that follows it is tested with the boletos
        // (documentos_test.cpp).
        conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 1"));
    }

    // The demo's authorised NF-e, also held by the manager.
    qint64 autorizada()
    {
        // Key, number and series are read from the database row rather than written here, so the
        // manager holds the same document the window will ask it for.
        const qint64 id = idNFe("A");
        korva::test::DocumentoManager doc;
        doc.chave = coluna(id, "chave_acesso").toString();
        doc.numero = coluna(id, "numero_documento").toString();
        doc.serie = coluna(id, "serie").toString();
        // The accented name lets the export test notice a wrong text encoding, and its check that
        // the file was replaced relies on the text starting with <nfeProc>.
        doc.xml = QStringLiteral("<nfeProc><chNFe>%1</chNFe><xNome>AÇOUGUE SÃO JOÃO</xNome></nfeProc>").arg(doc.chave);
        manager.documento(doc);
        return id;
    }
    // MIN makes the pick repeatable when several notes share the status, and NVL counts a null
    // emitente as 0. With no matching note MIN yields NULL, which becomes id 0.
    qint64 idNFe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    // The column name is spliced into the SQL because a bind variable cannot stand for an
    // identifier, so pass only fixed names; the id itself is bound.
    QVariant coluna(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    // Opens the window for one note and runs acao while it is showing. The handler has to be
    // registered before gerenciarNFe, which shows the window; returning Cancel then ends the modal
    // run. The window is left alive in F_eDoc, so the caller can still delete it afterwards.
    void abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        // The id is narrowed to int here, so test notes need ids within the int range.
        F_eDoc->gerenciarNFe(int(id));
    }
    // Colour is how the tests tell outcomes apart: green lines report success and red ones
    // failure. The texts keep the order in which they appear in the progress box.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
    // Filters by exact path and keeps the order in which the requests were recorded. Nothing is
    // cleared, so a caller that repeats an action must skip the entries it has already seen.
    QList<korva::test::RequisicaoManager> pedidos(const char* caminho) const
    {
        QList<korva::test::RequisicaoManager> r;
        for (const auto& q : manager.requisicoes())
            if (q.caminho == QLatin1String(caminho))
                r << q;
        return r;
    }
};

// The recipient's billing addresses: each gets its own request with only its address; one
// the manager refuses is a red line that names it, and the next one is still mailed.
TEST_F(EmailXmlNFe, UmPedidoPorEnderecoDeCobrancaERecusadoNaoParaOsOutros)
{
    // The recipient has two billing addresses, so verdes plus the number of refused ones must be
    // 2: 2 + 0 in the first case, 1 + 1 in the second.
    struct Caso {
        const char* nome;
        QStringList recusados;
        int verdes;
    };
    // The refused address is the first one on purpose: the single green line can then only come
    // from the second, which shows that sending went on after the failure.
    const QList<Caso> casos{
        {"todos aceitos", {}, 2},
        {"primeiro recusado", {QStringLiteral("faturamento@boaesperanca.com.br")}, 1},
    };
    const qint64 id = autorizada();
    const QString chave = coluna(id, "chave_acesso").toString();
    const QString numero = coluna(id, "numero_documento").toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Assigning the whole list also drops whatever an earlier case refused.
        manager.emailsRecusados = c.recusados;
        const qsizetype antes = pedidos("/ManagerAPIWeb/nfe/email").size();
        abre(id, [&](TF_eDoc& j) {
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnReenvia"))->isVisibleTo(&j));
            // The expected question is queued before the click, because the click itself asks it
            // and needs the answer ready.
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da nota Fiscal eletrônica?").answer(ModalResult::Yes);
            j.btnReenviaClick();
            const QStringList verdes = linhas(j, ResultColor::Green);
            EXPECT_EQ(verdes.size(), c.verdes) << j.RichProgresso()->toPlainText().toStdString();
            for (const QString& v : verdes)
                EXPECT_TRUE(v.startsWith(QStringLiteral("E-mail enviado com sucesso! Nota: ") + numero + QStringLiteral(" ! Destinatário :")))
                    << v.toStdString();
            const QStringList vermelhas = linhas(j, ResultColor::Red);
            // Inside a lambda, ASSERT leaves only the lambda, so on failure the window is still
            // deleted and the checks on the requests still run.
            ASSERT_EQ(vermelhas.size(), c.recusados.size()) << j.RichProgresso()->toPlainText().toStdString();
            for (const QString& recusado : c.recusados)
                EXPECT_TRUE(vermelhas.join(u' ').contains(recusado));
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnReenvia"))->isEnabled()) << "the buttons come back";
        });
        delete F_eDoc;
        // Keeps only this case's requests: the second case starts with antes at 2, so mid(2) skips
        // the two that the first one recorded.
        const auto feitos = pedidos("/ManagerAPIWeb/nfe/email").mid(antes);
        // A refused mail is recorded as a request too, so the count is 2 in both cases.
        ASSERT_EQ(feitos.size(), 2) << "both addresses were tried";
        QStringList enderecos;
        for (const auto& r : feitos) {
            enderecos << r.campos.value(QStringLiteral("EmailDestinatario"));
            EXPECT_EQ(r.campos.value(QStringLiteral("ChaveNota")), chave);
            EXPECT_EQ(r.campos.value(QStringLiteral("Assunto")), QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero);
            EXPECT_EQ(r.campos.value(QStringLiteral("Texto")), "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
            EXPECT_EQ(r.campos.value(QStringLiteral("AnexaPDF")), "1");
            // With no copy fields, EmailDestinatario is the only place where a request names an
            // address.
            EXPECT_FALSE(r.campos.contains(QStringLiteral("EmailCC")));
            EXPECT_FALSE(r.campos.contains(QStringLiteral("EmailCCo")));
        }
        // The lists are compared in order, so the refused address must still come first and be
        // tried just once.
        EXPECT_EQ(enderecos, (QStringList{QStringLiteral("faturamento@boaesperanca.com.br"), QStringLiteral("fiscal@boaesperanca.com.br")}));
    }
}

TEST_F(EmailXmlNFe, DestinatarioSemEnderecoDeCobrancaNadaEnvia)
{
    const qint64 id = autorizada();
    // The addresses stay in the table and only their type changes, so this checks the selection by
    // type and not merely an empty address list.
    conn().execute(QStringLiteral("UPDATE korva_ven.entidade_email SET tipo_mail = 'FI' WHERE id_entidade = :1"),
                   {coluna(id, "id_entidade_dest")});
    abre(id, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email").answer(ModalResult::Yes);
        j.btnReenviaClick();
        // Comparing the whole list also demands exactly one red line. The double space after the
        // first word belongs to the expected message.
        EXPECT_EQ(linhas(j, ResultColor::Red),
                  QStringList{QStringLiteral("Não  existe email cadastrado para destinatário: ") + coluna(id, "nome_dest").toString()
                              + QStringLiteral(", nota :") + coluna(id, "numero_documento").toString()});
    });
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/nfe/email").isEmpty());
}

// A document neither authorised nor cancelled is refused by both, naming its number; a
// cancelled one passes.
TEST_F(EmailXmlNFe, SelecaoSoDeAutorizadasOuCanceladas)
{
    struct Caso {
        const char* situacao;
        bool recusa;
    };
    // The first two statuses must be stopped by both buttons; the third must get as far as the
    // confirmation questions.
    const QList<Caso> casos{{"D", true}, {"P", true}, {"C", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const qint64 id = idNFe(c.situacao);
        // idNFe gives 0 when no note has the status; stopping here keeps a missing demo row from
        // looking like a failure of the window.
        ASSERT_GT(id, 0);
        const QString numero = coluna(id, "numero_documento").toString();
        abre(id, [&](TF_eDoc& j) {
            if (c.recusa) {
                tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Para a(s) nota(s) ") + numero + QStringLiteral(" selecionada(s) não é permitido envio de email!"));
                EXPECT_THROW(j.btnReenviaClick(), platform::db::Abort);
                tui::dialogs().expect(MsgKind::Warning, QStringLiteral("A(s) nota(s) ") + numero + QStringLiteral(" selecionada(s) não podem ser exportadas!"));
                EXPECT_THROW(j.btnExportaClick(), platform::db::Abort);
                // The refusal leaves the handler by an exception, and the button must be usable
                // again even so.
                EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnExporta"))->isEnabled());
            } else {
                // Reaching the question already proves that the selection was accepted. Answering
                // No stops there, so the checks after the loop can demand that no case sent a
                // request.
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email").answer(ModalResult::No);
                j.btnReenviaClick();
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::No);
                j.btnExportaClick();
            }
        });
        delete F_eDoc;
    }
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/nfe/email").isEmpty());
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/nfe/xml").isEmpty());
}

// The XML lands as <key>.xml in the chosen folder, a second export replaces it, and an
// exception reply writes nothing and leaves the earlier file as it was.
TEST_F(EmailXmlNFe, ExportaXmlSubstituiSoQuandoOManagerDevolve)
{
    QTemporaryDir pasta;
    const qint64 id = autorizada();
    const QString chave = coluna(id, "chave_acesso").toString();
    const QString arquivo = QDir(pasta.path()).filePath(chave + QStringLiteral(".xml"));
    // Queues the dialogs in the order the export raises them: confirmation, folder, then the error
    // message only when the manager's reply is to be an exception.
    auto exporta = [&](TF_eDoc& j, bool recusado = false) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).answerText(pasta.path());
        if (recusado)
            tui::dialogs().expect(MsgKind::Error, "Problemas ao exportar XML!");
        j.btnExportaClick();
    };
    // A file that cannot be opened reads as an empty string, so a missing file fails the content
    // checks below instead of passing unnoticed.
    auto conteudo = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    abre(id, [&](TF_eDoc& j) {
        exporta(j);
        EXPECT_TRUE(conteudo().contains(QStringLiteral("AÇOUGUE SÃO JOÃO"))) << conteudo().toStdString();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()));

        // Both exports write the same XML, so the file is first overwritten with a marker;
        // otherwise a second export that wrote nothing would look like a replacement.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("antigo");
        // Closing flushes the marker to disk before the export and conteudo open the same path,
        // and lets f be opened again further down.
        f.close();
        exporta(j);
        EXPECT_TRUE(conteudo().startsWith(QStringLiteral("<nfeProc>"))) << "the second export replaced the first";

        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("antigo");
        f.close();
        // The scripted reply is set only now, since the two exports before it need the document
        // registered by autorizada.
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/xml"),
                         QStringList{QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|Documento não encontrado")});
        exporta(j, true);
        // The marker must survive whole: a file truncated before the reply was examined would read
        // as empty here.
        EXPECT_EQ(conteudo(), "antigo");
        EXPECT_TRUE(linhas(j, ResultColor::Red).join(u' ').contains(QStringLiteral("Documento não encontrado")))
            << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnExporta"))->isEnabled());
    });
    // A folder dialog closed without a choice exports nothing.
    const qsizetype antes = pedidos("/ManagerAPIWeb/nfe/xml").size();
    delete F_eDoc;
    abre(id, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).answerText(QString());
        j.btnExportaClick();
    });
    // The window opened earlier already made requests to this path, so the count is compared with
    // antes and not with zero.
    EXPECT_EQ(pedidos("/ManagerAPIWeb/nfe/xml").size(), antes);
}

// The e-mail lines of the TX2 document by the addresses the recipient and the carrier have.
TEST_F(EmailXmlNFe, LinhasDeEmailDoTX2PorEnderecosDoDestinatarioEDaTransportadora)
{
    const qint64 id = idNFe("D");
    const QVariant entidade = coluna(id, "id_entidade_dest");
    const QString numero = coluna(id, "numero_documento").toString();
    // Removes the demo's own addresses, so the expected lists depend only on the rows inserted
    // below.
    conn().execute(QStringLiteral("DELETE FROM korva_ven.entidade_email WHERE id_entidade = :1"), {entidade});
    conn().execute(QStringLiteral("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade)"
                                  " VALUES (95601, 'TRANSPORTES PANTANEIRA LTDA', 95601)"));
    // The carrier's addresses are reached through the note: this column names the carrier, whose
    // id_entidade 95601 is the owner of the address row added later.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET sequencial_transportadora = 95601 WHERE id_nota_fiscal = :1"), {id});
    auto email = [&](int n, const QVariant& ent, const QString& endereco) {
        conn().execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)"
                                      " VALUES (:1, :2, 'FA', :3)"),
                       {n, ent, endereco});
    };
    const QString assunto = QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + numero;
    // The trailing space is part of the expected line; the Texto field of a direct mail request,
    // checked in the first test, has none.
    const QString texto = QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ");

    // The carrier is already linked but has no address yet, and then even the subject and text
    // lines are left out.
    EXPECT_TRUE(edoc::camposEmailNFe(double(id)).isEmpty()) << "no address, no line";

    // With only the carrier's address present, the carrier becomes the main recipient instead of a
    // blind copy.
    email(95611, 95601, QStringLiteral("frete@pantaneira.com.br"));
    EXPECT_EQ(edoc::camposEmailNFe(double(id)),
              (QStringList{QStringLiteral("EmailDestinatario=frete@pantaneira.com.br"), assunto, texto, QStringLiteral("AnexaPDF=1")}));

    // Once the recipient has addresses of its own, they take EmailDestinatario and the carrier's
    // moves to EmailCCo.
    email(95612, entidade, QStringLiteral("compras@cliente.com.br"));
    email(95613, entidade, QStringLiteral("fiscal@cliente.com.br\r\nSALVAR"));
    EXPECT_EQ(edoc::camposEmailNFe(double(id)),
              (QStringList{QStringLiteral("EmailDestinatario=compras@cliente.com.br,fiscal@cliente.com.brSALVAR"),
                           QStringLiteral("EmailCCo=frete@pantaneira.com.br"), assunto, texto, QStringLiteral("AnexaPDF=1")}))
        << "a line break inside an address never starts a TX2 line";
    // For the same note the service variant joins addresses with a semicolon instead of a comma,
    // has its own subject and text, and adds no AnexaPDF line.
    EXPECT_EQ(edoc::camposEmailNFSe(double(id)),
              (QStringList{QStringLiteral("EmailDestinatario=compras@cliente.com.br;fiscal@cliente.com.brSALVAR"),
                           QStringLiteral("EmailCCo=frete@pantaneira.com.br"),
                           QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + numero,
                           QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ")}));

    // The send carries them just before the document's closing SALVAR.
    abre(id, [&](TF_eDoc& j) { j.btnEnviaClick(); });
    // last() must not be called on an empty list, so the test stops here if the send produced no
    // batch.
    ASSERT_FALSE(manager.lotes().isEmpty());
    const QStringList lote = manager.lotes().last().split(QRegularExpression(QStringLiteral("\r?\n")));
    // The search matches whole lines, so the address line that merely ends in SALVAR is not taken
    // for the closing one.
    const qsizetype salvar = lote.lastIndexOf(QStringLiteral("SALVAR"));
    ASSERT_GE(salvar, 4);
    EXPECT_EQ(lote.mid(salvar - 5, 5),
              (QStringList{QStringLiteral("EmailDestinatario=compras@cliente.com.br,fiscal@cliente.com.brSALVAR"),
                           QStringLiteral("EmailCCo=frete@pantaneira.com.br"), assunto, texto, QStringLiteral("AnexaPDF=1")}))
        << manager.lotes().last().toStdString();
}

} // namespace
