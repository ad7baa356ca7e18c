// The cancellation of an authorised NF-e in the document manager against the loopback
// manager: the reason window's checks and ways out, and the cancellation that records C
// only when the manager consults the document CANCELADA, leaving it authorised otherwise.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/gerenciador/U_eDocCancelamento.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QLayout>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using korva::test::RespostaManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// The ampersand and the equals sign are there on purpose: both have a meaning in a form-encoded
// body, so the value only survives the trip if it is encoded before sending. At 34 characters it
// also lies inside the 15 to 255 that the reason window accepts, so tests not about the length can
// use it as it stands.
const QString kJustificativa = QStringLiteral("Erro de digitação & valor = errado");

// Shared steps for driving a cancellation from click to stored row. A test puts a stored NF-e into
// the fake manager, opens the document window through abre, and inside the callback scripts the
// dialogs and the reason window before it clicks, because the click runs them to the end before
// returning. It then compares three places: the coloured progress lines, the columns of
// nota_fiscal and the requests the manager received.
class CancelamentoNFe : public korva::test::GerenciadorTest {
protected:


    // The demo's authorised NF-e, also held by the manager.
    qint64 autorizada()
    {
        // The choice depends on the stored state, so a test that cancels in a loop has to set the
        // row back to A before the next round. Otherwise the next call would take another NF-e or
        // find none.
        const qint64 id = idNFe("A");
        entregaAoManager(id, QStringLiteral("02/12/2026 10:15:00"));
        return id;
    }
    // The manager holds the stored NF-e `id` as authorised at `dataAutorizacao`.
    void entregaAoManager(qint64 id, const QString& dataAutorizacao)
    {
        // The key, number, series and protocol are read from the stored row instead of being
        // written here, so the manager's copy agrees with the database for whichever NF-e was
        // chosen.
        korva::test::DocumentoManager doc;
        doc.chave = coluna(id, "chave_acesso").toString();
        doc.numero = coluna(id, "numero_documento").toString();
        doc.serie = coluna(id, "serie").toString();
        doc.protocolo = coluna(id, "numero_protocolo").toString();
        doc.dataAutorizacao = dataAutorizacao;
        manager.documento(doc);
    }
    // The lowest id makes the choice repeatable. MIN over no rows gives NULL, which toLongLong
    // turns into 0, so a result of 0 means that no NF-e of company 1 with emitente 0 or null is in
    // that state.
    qint64 idNFe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    // Reads one column of the NF-e straight from the table, so the checks see what was stored and
    // not what a window still holds.
    QVariant coluna(qint64 id, const char* c)
    {
        // A bind variable cannot stand for a column name, so the name is put into the text while
        // the id stays bound. The name must therefore be a column literal written in the test.
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    // Opens the manager window on one NF-e, runs the test's steps while it is open and returns the
    // record that gerenciarNFe hands back. The steps run inside the modal call, so whatever
    // follows abre sees the state after the window was left.
    TNFe abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        // A new window is created at each call and F_eDoc still points to it afterwards, so a test
        // may read it after abre. The loops that delete it do so before their next round.
        F_eDoc = new TF_eDoc(nullptr);
        // The handler has to be registered before gerenciarNFe, which opens the window. It holds
        // acao by reference, so it is usable only while this abre call is running. Cancel is
        // returned whatever the steps did; a cancellation made inside them is already stored by
        // then.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        return F_eDoc->gerenciarNFe(int(id));
    }
    // The reason window answered with a justification and OK (or Sair).
    void justifica(const QString& texto, bool ok = true)
    {
        // This only registers the answer, and the window opens later during the click, so texto
        // and ok are captured by value. Mind the names: clicking the component B_Sair confirms and
        // clicking SpeedButton3 leaves, while of the methods called directly elsewhere
        // SpeedButton3Click confirms and B_SairClick leaves.
        tui::modal().when(QStringLiteral("F_eDocCancelamento"), [texto, ok](platform::ui::Form& f) {
            f.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(texto);
            f.component<platform::ui::SpeedButton>(ok ? QStringLiteral("B_Sair") : QStringLiteral("SpeedButton3"))->click();
            return ModalResult::Ok;
        });
    }
    // Returns the progress lines of one colour in the order they were written. Tests read red as a
    // failure and green as the manager's success message, so an empty red list means that no
    // problem was reported.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
    // The replacement orders 9612 and 9613 approved on an unshipped load list of the NF-e's
    // company, as a destination must be.
    void destinosNoRomaneio()
    {
        // Load list 889100 is created with expedido 0. A test that later sets expedido to 1 on it
        // turns orders 9612 and 9613 into orders of a shipped list.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, expedido)"
                                      " VALUES (889100, 1, SYSDATE, 0)"));
        // The three columns are set together because a destination is refused without a load list
        // or when its state is not A. Order 9613 passes these conditions but is still refused as a
        // destination for its composed product.
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET codigo_empresa = 1, sequencial_romaneio = 889100, situacao = 'A'"
                                      " WHERE sequencial_pedido IN (9612, 9613)"));
    }
    // Counts the cancellation requests the manager has received so far. The log keeps growing
    // within a test, so a loop must compare the count before and after each round.
    int cancelamentosPedidos() const
    {
        int n = 0;
        for (const auto& r : manager.requisicoes())
            n += r.caminho == QLatin1String("/ManagerAPIWeb/nfe/cancela");
        return n;
    }
};

// Follows one accepted cancellation through: what the window shows, what the row keeps, what the
// caller gets back and what was sent over the wire.
TEST_F(CancelamentoNFe, CancelaAAutorizadaComProtocoloEJustificativaCodificada)
{
    const qint64 id = autorizada();
    // The record is kept because gerenciarNFe returns it only after the window closes. The checks
    // after abre can then compare it with the row as the cancellation left it.
    const TNFe r = abre(id, [&](TF_eDoc& j) {
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnCancela"))->isVisibleTo(&j));
        // The confirmation and the reason window are scripted first, since btnCancelaClick opens
        // both before it returns.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
        justifica(kJustificativa);
        j.btnCancelaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << j.RichProgresso()->toPlainText().toStdString();
        // On a list, contains looks for a whole element, so this passes only when one green line
        // is exactly this text. Text added before or after it would make the check fail.
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Cancelamento de NF-e homologado")))
            << "the manager's message as it came: " << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("GroupCancelamento"))->isVisibleTo(&j)) << "the protocol shows";
    });
    EXPECT_EQ(coluna(id, "situacao").toString(), "C");
    // The record handed back to the caller is the NF-e as the window last read it.
    EXPECT_EQ(r.id_nota, id);
    EXPECT_EQ(r.situacao, "C");
    // The expected description is asked of the database function, cut to 100 characters as in the
    // record, so the test does not depend on its wording. The next check keeps two empty texts
    // from passing as equal.
    EXPECT_EQ(r.descricao_situacao,
              conn().scalar(QStringLiteral("SELECT SUBSTR(korva_nfe.descricao_situacao('C'), 1, 100) FROM dual")).toString());
    EXPECT_FALSE(r.descricao_situacao.isEmpty());
    EXPECT_TRUE(r.chave_acesso.isEmpty()) << "the key is not handed back, though the document has one";
    EXPECT_FALSE(coluna(id, "protocolo_cancelamento").toString().isEmpty());
    EXPECT_EQ(coluna(id, "justificativa").toString(), kJustificativa);
    EXPECT_FALSE(coluna(id, "data_cancelamento").isNull());
    // Asserted before the loop below, whose checks sit inside a condition: with no matching
    // request the loop would check nothing and still pass.
    ASSERT_EQ(cancelamentosPedidos(), 1);
    for (const auto& r : manager.requisicoes())
        if (r.caminho == QLatin1String("/ManagerAPIWeb/nfe/cancela")) {
            // The raw body must carry the special characters encoded, & as %26 and = as %3D. Left
            // bare, the & would end the field early and the text would arrive cut after "Erro de
            // digitação ".
            EXPECT_TRUE(r.corpo.contains("%26")) << r.corpo.toStdString();
            EXPECT_TRUE(r.corpo.contains("%3D")) << r.corpo.toStdString();
            // The decoded field is compared with the original text, which shows that the value was
            // encoded once and not twice.
            EXPECT_EQ(r.campos.value(QStringLiteral("Justificativa")), kJustificativa);
            EXPECT_EQ(r.campos.value(QStringLiteral("CNPJ")), "12345678000195");
        }
}

// An MDF-e that carries the NF-e and is neither in typing nor cancelled refuses the
// cancellation before anything is sent; one in typing or cancelled does not.
TEST_F(CancelamentoNFe, MDFeQueLevaANotaImpedeOCancelamento)
{
    struct Caso {
        const char* situacaoMDFe;
        const char* recusa;   // nullptr: cancelled
    };
    // Two states that block and two that do not, so the rule is tested from both sides. The second
    // text is the description the warning must show for the state, A giving "Autorizada" and E
    // giving "Encerrada".
    const QList<Caso> casos{{"A", "Autorizada"}, {"E", "Encerrada"}, {"D", nullptr}, {"C", nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacaoMDFe);
        // Each round finds the NF-e in state A again because the last statement of the loop puts
        // it back after a cancellation.
        const qint64 id = autorizada();
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe SET situacao_mdfe = :1 WHERE id_mdfe = 5801"),
                       {QString::fromLatin1(c.situacaoMDFe)});
        // The link runs from the NF-e through a row of mdfe_documento to MDF-e 5801. Both rows
        // have to be set, the state on the MDF-e and the NF-e on its document row.
        conn().execute(QStringLiteral("UPDATE korva_fis.mdfe_documento SET id_nota_fiscal = :1 WHERE id_mdfe_documento = 5801"), {id});
        // The manager's log goes on over the rounds, so the count before the click is the base.
        // After D has been cancelled, for example, the round for C starts from 1 and must end at
        // 2.
        const int antes = cancelamentosPedidos();
        abre(id, [&](TF_eDoc& j) {
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
            justifica(kJustificativa);
            // The warning is expected only in the blocking states. In the others the click has to
            // go through without it and end in a cancelled NF-e.
            if (c.recusa)
                tui::dialogs().expect(MsgKind::Warning,
                                      QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                                          + QString::fromUtf8(c.recusa) + QStringLiteral("\"!"));
            j.btnCancelaClick();
        });
        // Frees this round's window, because the next abre overwrites F_eDoc with a new one.
        delete F_eDoc;
        EXPECT_EQ(coluna(id, "situacao").toString(), c.recusa ? "A" : "C");
        EXPECT_EQ(cancelamentosPedidos() - antes, c.recusa ? 0 : 1);
        // Undoes the cancellation for the next round. Without it autorizada would no longer find
        // this NF-e in state A.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', protocolo_cancelamento = NULL WHERE id_nota_fiscal = :1"),
                       {id});
    }
}

// The recipient's cancellation XML is stored with C; a reply without the end of procCancNFe
// stores none (no cut piece of it) and names the missing XML, the cancellation standing.
TEST_F(CancelamentoNFe, XmlDeCancelamentoDoDestinatarioGravadoSoInteiro)
{
    struct Caso {
        const char* nome;
        QString xmlManager;   // empty: the manager's own procCancNFe
        bool grava;
    };
    // The second text opens procCancNFe and never closes it, so it stands for a reply that was cut
    // off. Both cases end in state C; only the stored XML and the red message differ.
    const QList<Caso> casos{
        {"inteiro", {}, true},
        {"sem o fim", QStringLiteral("<procCancNFe versao=\"1.00\"><retCancNFe>"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 id = autorizada();
        korva::test::DocumentoManager doc;
        // Starts from the document already registered, found by its access key, and changes only
        // the XML. Building a new one would lose the protocol and the date that autorizada gave
        // it.
        for (const auto& d : manager.documentos())
            if (d.chave == coluna(id, "chave_acesso").toString())
                doc = d;
        doc.xmlCancelamento = c.xmlManager;
        manager.documento(doc);
        abre(id, [&](TF_eDoc& j) {
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
            justifica(kJustificativa);
            j.btnCancelaClick();
            // One comparison covers both cases: the red lines must name the missing XML exactly
            // when none is to be stored. With the whole XML the message must be absent, with the
            // cut one it must be there.
            EXPECT_EQ(linhas(j, ResultColor::Red).join(u' ').contains(QStringLiteral("sem o XML de cancelamento")), !c.grava)
                << j.RichProgresso()->toPlainText().toStdString();
            if (!c.grava)
                EXPECT_TRUE(linhas(j, ResultColor::Red).join(u' ').contains(QStringLiteral("O Manager não devolveu o XML de cancelamento da NF-e ")
                                                                            + doc.chave.trimmed() + u'.'))
                    << j.RichProgresso()->toPlainText().toStdString();
        });
        delete F_eDoc;
        EXPECT_EQ(coluna(id, "situacao").toString(), "C");
        const QString xml = coluna(id, "xml_cancelamento").toString();
        // Start and end are both checked, since a cut text could still begin correctly. The
        // protocol inside ties the XML to this cancellation and not to some other one.
        if (c.grava) {
            EXPECT_TRUE(xml.startsWith(QStringLiteral("<procCancNFe"))) << xml.toStdString();
            EXPECT_TRUE(xml.endsWith(QStringLiteral("</procCancNFe>"))) << xml.toStdString();
            EXPECT_TRUE(xml.contains(coluna(id, "protocolo_cancelamento").toString()));
        } else {
            EXPECT_TRUE(coluna(id, "xml_cancelamento").isNull()) << xml.toStdString();
        }
        // The XML is cleared along with the state and the protocol. If it stayed, the second round
        // would find the first round's XML and its check for NULL would fail.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', protocolo_cancelamento = NULL,"
                                      " xml_cancelamento = NULL WHERE id_nota_fiscal = :1"),
                       {id});
    }
}

// The manager refuses or does not confirm: the NF-e stays authorised, nothing of the
// database side of the cancellation is kept.
struct CasoRecusa {
    const char* nome;
    // Replies that the fake manager gives to the cancellation request in place of its normal one.
    QStringList respostas;
    bool erro;   // an exception reply: error box and a red line from the loop
};

// Covers two ways of not succeeding, a reply that is an exception and one that is accepted while
// the document is not cancelled. Both must leave the row in state A, without a protocol and with
// its earlier justification.
TEST_F(CancelamentoNFe, RecusaOuConsultaNaoCanceladaDeixaAutorizada)
{
    const QList<CasoRecusa> casos{
        {"rejeitado", {QStringLiteral("EXCEPTION|EspdManNFeCancelaException|Rejeição: Prazo de Cancelamento Superior ao Previsto")}, true},
        {"aceito sem cancelar", {QStringLiteral("135|999|Evento registrado")}, false},
    };
    for (const CasoRecusa& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 id = autorizada();
        // Read before the click and kept as a QVariant, so that NULL stays different from an empty
        // text when it is compared after the rollback.
        const QVariant justificativaAntes = coluna(id, "justificativa");
        // The scripted reply concerns the cancellation path only. In the second case the request
        // is accepted, yet the red line must say that the NF-e was not cancelled: an accepted
        // request alone does not record C.
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/cancela"), c.respostas);
        abre(id, [&](TF_eDoc& j) {
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
            // An exception reply opens an error box as well as writing a red line. The accepted
            // reply that does not cancel writes only the red line, so no box is scripted for it.
            if (c.erro)
                tui::dialogs().expect(MsgKind::Error, "Ocorreu um erro durante o cancelamento da NFe.");
            justifica(kJustificativa);
            j.btnCancelaClick();
            const QString vermelho = linhas(j, ResultColor::Red).join(u' ');
            EXPECT_TRUE(c.erro ? vermelho.contains(QStringLiteral("Prazo de Cancelamento")) : vermelho.contains(QStringLiteral("não foi cancelada")))
                << j.RichProgresso()->toPlainText().toStdString();
        });
        delete F_eDoc;
        EXPECT_EQ(coluna(id, "situacao").toString(), "A");
        EXPECT_TRUE(coluna(id, "protocolo_cancelamento").isNull());
        EXPECT_EQ(coluna(id, "justificativa"), justificativaAntes) << "the database side was rolled back";
    }
}

TEST_F(CancelamentoNFe, NaoAutorizadaOuSemConfirmacaoNadaEnvia)
{
    // The NF-e is not handed to the manager here, since nothing is meant to reach it. The request
    // count at the end confirms that.
    const qint64 id = idNFe("A");
    abre(id, [&](TF_eDoc& j) {
        // Sair in the reason window: nothing is cancelled.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
        // With false the handler clicks SpeedButton3, which leaves the window without confirming.
        justifica(kJustificativa, false);
        j.btnCancelaClick();
        // Leaving still hands the typed text back, so a justification being present does not mean
        // that the user agreed. Code using this record has to look at confirmado.
        EXPECT_FALSE(j.cancelamento().confirmado);
        EXPECT_EQ(j.cancelamento().justificativa, kJustificativa);
        // A document in processing by the time it is cancelled: the warning, nothing sent.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = :1"), {id});
        // Confirmed data is set by hand and the cancellation is called directly, without the
        // button or the reason window. The refusal below can then come only from the state P that
        // was just stored, not from a missing confirmation.
        DadosCancelamento confirmado;
        confirmado.confirmado = true;
        confirmado.justificativa = kJustificativa;
        j.dadosCancelamento(confirmado);
        tui::dialogs().expect(MsgKind::Warning, "na situação \"Autorizada\"");
        edoc::nfe(j).cancelarNFeAutorizada(coluna(id, "chave_acesso").toString(), double(id));
    });
    EXPECT_EQ(cancelamentosPedidos(), 0);
    EXPECT_EQ(coluna(id, "situacao").toString(), "P");
}

// The reason window: the justification's length, and what each way out hands back.
TEST_F(CancelamentoNFe, JanelaDoMotivoValidaAJustificativaEEntregaOsDados)
{
    struct Caso {
        int tamanho;
        const char* erro;   // nullptr: accepted
    };
    // The values sit on both sides of each limit: 14 is refused and 15 accepted, 255 is accepted
    // and 256 refused.
    const QList<Caso> casos{{14, "no mínimo 15 caracteres"}, {15, nullptr}, {255, nullptr}, {256, "no máximo 255 caracteres"}};
    abre(idNFe("A"), [&](TF_eDoc& j) {
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 1"));
        // Called again after each change to the company's parameters and before a reason window is
        // built, so that the window works with the new setting.
        j.selecionarNFe();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.tamanho);
            // Clears what the previous round handed over. Without this a refused length could
            // still find confirmado true from an earlier accepted one.
            j.dadosCancelamento({});
            TF_eDocCancelamento dialogo(&j);
            dialogo.setImprime(1);
            dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))
                ->setPlainText(QString(c.tamanho, u'x'));
            if (c.erro) {
                tui::dialogs().expect(MsgKind::Error, c.erro);
                // The method is called directly so that the Abort reaches the test. An Abort here
                // means that the user has already seen the message and the handler stopped before
                // handing anything over.
                EXPECT_THROW(dialogo.SpeedButton3Click(), platform::db::Abort);
                EXPECT_FALSE(j.cancelamento().confirmado) << "nothing handed back";
                continue;
            }
            dialogo.SpeedButton3Click();
            const DadosCancelamento& d = j.cancelamento();
            EXPECT_TRUE(d.confirmado);
            EXPECT_EQ(d.justificativa.size(), c.tamanho);
            EXPECT_EQ(d.motivo, "D");
            // Neither a reception nor a destination was asked, and 0 is how the record says there
            // is none.
            EXPECT_EQ(d.id_recepcao_produto, 0);
            EXPECT_EQ(d.sequencial_pedido_destino, 0);
            EXPECT_EQ(d.reimprime, 1) << "the caller's reprint choice, the company not issuing NF-e";
        }
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1"));
        j.selecionarNFe();
        // A second window with the same reprint choice of 1, now for a company with utiliza_nfe 1.
        // The result must be 0, so the company's setting overrules the caller.
        TF_eDocCancelamento dialogo(&j);
        dialogo.setImprime(1);
        dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
        dialogo.SpeedButton3Click();
        EXPECT_EQ(j.cancelamento().reimprime, 0) << "a company issuing NF-e reprints nothing";
        // Leaving after a confirmation withdraws it: confirmado goes back to false in the
        // manager's record. The last way out of the window is the one that counts.
        dialogo.B_SairClick();
        EXPECT_FALSE(j.cancelamento().confirmado);
        EXPECT_EQ(j.cancelamento().reimprime, 0);
    });
}

// The boxes' moves, recorded instead of made.
class TransferenciaFalsa : public TransferenciaExpedicao {
public:
    // Where the calls are written. It is not owned and must outlive the fake, and it has to be set
    // before the first move, since both methods write through it without a check. Tests that make
    // no move leave it null.
    QStringList* registro = nullptr;
    // The answers for the next calls. They can be changed between two steps, for example to let an
    // undo fail once and succeed on the next try.
    bool termina = true, desfazOk = true;
    // Writes the call and then returns the chosen answer, so a transfer that leaves boxes behind
    // is recorded too. Order numbers arrive as double and arg prints them with six significant
    // digits: 9611 gives "9611", while a number of seven digits would not appear in full.
    bool transfere(double origem, double destino) override
    {
        *registro << QStringLiteral("transfere %1 %2").arg(origem).arg(destino);
        return termina;
    }
    // Failed attempts are recorded like successful ones, so the list shows how often an undo was
    // tried and not how often it worked.
    bool desfaz(double origem, double destino) override
    {
        *registro << QStringLiteral("desfaz %1 %2").arg(origem).arg(destino);
        return desfazOk;
    }
};

// A billed NF-e of the load list whose order 9611 was shipped with the box reader: "Novo
// Faturamento" needs a valid destination order and a finished transfer; a transfer left
// unconfirmed is undone, and an undo that fails keeps the window and the reason.
TEST_F(CancelamentoNFe, NovoFaturamentoExigeDestinoValidoETransferenciaDesfeitaSeNaoConfirmada)
{
    const qint64 id = autorizada();
    // This row makes 9611 the origin order of the NF-e. It is the number that later appears first
    // in each recorded transfer.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                  " VALUES (889001, 1, :1, 9611)"),
                   {id});
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido = 9611"));
    destinosNoRomaneio();   // 9613 composed
    abre(id, [&](TF_eDoc& j) {
        j.selecionarNFe();
        QStringList registro;
        // The window takes ownership of the fake, so a plain pointer is taken first to change its
        // answers later. It is valid only as long as dialogo exists.
        auto falsa = std::make_unique<TransferenciaFalsa>();
        TransferenciaFalsa* t = falsa.get();
        t->registro = &registro;
        TF_eDocCancelamento dialogo(&j, std::move(falsa));
        auto* memo = dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"));
        auto* destino = dialogo.component<platform::ui::Edit>(QStringLiteral("edtPedidoDestino"));
        // The window is built but never shown here, so isVisible would be false for its panels.
        // isVisibleTo tells whether a panel would appear if the window were shown.
        auto visivel = [&](const char* nome) { return dialogo.component<QWidget>(QString::fromLatin1(nome))->isVisibleTo(&dialogo); };

        dialogo.configura(false);
        EXPECT_FALSE(visivel("pnlMotivoCancelamento")) << "outside the load list only the justification is asked";
        dialogo.configura(true);
        EXPECT_TRUE(visivel("pnlMotivoCancelamento"));
        // One document: the reception above the destination, both shown; each reason enables
        // its own edit, and the transfer is offered under "Novo Faturamento" only.
        auto* recepcao = dialogo.component<platform::ui::Edit>(QStringLiteral("edtRecepcaoFisica"));
        // Gives the panel's index in its parent's layout, so a lower number means nearer the top.
        // Comparing two of them makes sense only for panels in the same layout.
        const auto y = [&](const char* nome) {   // the panel's place from the top of the window's body
            QWidget* w = dialogo.component<QWidget>(QString::fromLatin1(nome));
            return w->parentWidget()->layout()->indexOf(w);
        };
        struct Estado {
            const char* motivo;
            bool destinoHabilitado, transferencia;
        };
        // Each reason is clicked in turn, which also shows that switching from one to the other
        // updates the edits and the transfer button.
        for (const Estado& e : {Estado{"rdbDesistenciaVenda", false, false}, Estado{"rdbNovoFaturamento", true, true}}) {
            SCOPED_TRACE(e.motivo);
            dialogo.component<platform::ui::RadioButton>(QString::fromLatin1(e.motivo))->click();
            EXPECT_TRUE(visivel("pnlRecepcaoFisica"));
            EXPECT_TRUE(visivel("pnlPedidoDestino"));
            EXPECT_LT(y("pnlRecepcaoFisica"), y("pnlPedidoDestino"));
            EXPECT_EQ(destino->isEnabled(), e.destinoHabilitado);
            EXPECT_FALSE(recepcao->isEnabled()) << "the company does not require the reception";
            EXPECT_EQ(visivel("btnTranferenciaExpedicao"), e.transferencia);
            EXPECT_EQ(visivel("pnlRealizouTransferencia"), e.transferencia);
        }
        memo->setPlainText(kJustificativa);

        // The justification is already valid at this point, so the missing destination is the only
        // thing left that can stop the confirmation.
        tui::dialogs().expect(MsgKind::Warning, "obrigatório informar uma Pedido de Destino");
        EXPECT_THROW(dialogo.SpeedButton3Click(), platform::db::Abort);
        struct Caso {
            const char* texto;
            const char* aviso;
        };
        // The billed origin and an order that does not exist are no approved orders on a load list.
        for (const Caso& c : {Caso{"9611", "não possui Romaneio ou não está na situação de Aprovado"}, Caso{"9613", "Composição ou Similares"},
                              Caso{"12a", "Informe o número do Pedido de Destino"},
                              Caso{"9611999", "não possui Romaneio ou não está na situação de Aprovado"}}) {
            // Four separate refusals: 9611 is the billed origin, 9613 has a composed product,
            // "12a" is not a number and 9611999 does not exist. The unknown order gives the same
            // warning as the one that is not approved.
            SCOPED_TRACE(c.texto);
            destino->setText(QString::fromLatin1(c.texto));
            tui::dialogs().expect(MsgKind::Warning, c.aviso);
            EXPECT_THROW(dialogo.edtPedidoDestinoExit(), platform::db::Abort);
        }
        EXPECT_TRUE(registro.isEmpty());

        // The destination's search fills the edit and checks it.
        destino->clear();
        // The search is a replaceable function, so the test returns 9612 without opening a search
        // window. The button then goes the same way as it would for a user's choice.
        dialogo.pesquisaPedidoDestino = [] { return QVariant(9612); };
        dialogo.component<platform::ui::SpeedButton>(QStringLiteral("spBtnPesquisaPedidoDestino"))->click();
        EXPECT_EQ(destino->text(), "9612");
        // Destination 9612 is valid but its boxes have not been moved. The confirmation then warns
        // and returns without an Abort, unlike the missing destination above, so only confirmado
        // shows that nothing was accepted.
        tui::dialogs().expect(MsgKind::Warning, "restaram itens da expedição");
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado) << "no transfer yet";

        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        dialogo.btnTranferenciaExpedicaoClick();
        // Also shows that the refused destinations and the refused confirmation moved nothing,
        // because this is the first entry in the list.
        EXPECT_EQ(registro, QStringList{QStringLiteral("transfere 9611 9612")});
        EXPECT_TRUE(dialogo.component<platform::ui::CheckBox>(QStringLiteral("ckbRealizaTransferencia"))->isChecked());

        // Leaving for "Desistência da Venda" undoes it; a failed undo keeps "Novo Faturamento".
        t->desfazOk = false;
        // Changing the reason needs the boxes back on 9611. As the undo fails, the change is
        // stopped and the selected reason goes on matching where the boxes are.
        EXPECT_THROW(dialogo.rdbDesistenciaVendaClick(), platform::db::Abort);
        EXPECT_TRUE(dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->isChecked());
        bool podeFechar = true;
        dialogo.FormCloseQuery(podeFechar);
        EXPECT_FALSE(podeFechar) << "the boxes could not come back: the window stays";
        t->desfazOk = true;

        // Emptied before the confirmation, so that the check after closing sees only what happened
        // since. An undo of the confirmed transfer would show up as an entry.
        registro.clear();
        dialogo.SpeedButton3Click();
        const DadosCancelamento& dados = j.cancelamento();
        EXPECT_TRUE(dados.confirmado);
        EXPECT_EQ(dados.motivo, "N");
        EXPECT_EQ(dados.sequencial_pedido_destino, 9612);
        // podeFechar still holds false from the refused close, so a true here was set by this
        // call.
        dialogo.FormCloseQuery(podeFechar);
        EXPECT_TRUE(podeFechar);
        EXPECT_TRUE(registro.isEmpty()) << "a confirmed transfer stays";

        // Another run left with Sair after its transfer: the boxes move back.
        TF_eDocCancelamento outro(&j, std::make_unique<TransferenciaFalsa>(*t));
        // The second window got a copy of the fake, which writes to the same list and has the undo
        // succeeding again. The list was emptied before, so the two entries expected at the end
        // both come from this window.
        outro.configura(true);
        outro.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        outro.component<platform::ui::Edit>(QStringLiteral("edtPedidoDestino"))->setText(QStringLiteral("9612"));
        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        outro.btnTranferenciaExpedicaoClick();
        outro.FormCloseQuery(podeFechar);
        EXPECT_TRUE(podeFechar);
        // The undo gets origin and destination in the same order as the transfer did. Moving the
        // boxes back from 9612 to 9611 is left to desfaz.
        EXPECT_EQ(registro, (QStringList{QStringLiteral("transfere 9611 9612"), QStringLiteral("desfaz 9611 9612")}));
    });
}

} // namespace

namespace {

// The demo's road of a cancellation for a new billing, on the rows as the demo leaves them:
// load 5970's authorised NF-e 15970, billed from two boxes read with the box reader, ticked on
// the load page, cancelled with "Novo Faturamento" to order 5971 through the transfer window:
// the boxes end on order 5971 and the NF-e is cancelled with the manager's protocol.
TEST_F(CancelamentoNFe, DemoDoRomaneio5970PorNovoFaturamento)
{
    // Found by its document number, because the id is not fixed. If the row is missing the id
    // becomes 0 and the next line ends the test at once.
    const qint64 id = conn().scalar(QStringLiteral("SELECT id_nota_fiscal FROM korva_nfe.nota_fiscal"
                                                   " WHERE codigo_empresa = 1 AND numero_documento = 15970")).toLongLong();
    ASSERT_GT(id, 0);
    entregaAoManager(id, QStringLiteral("16/12/2026 09:40:00"));
    // Counts the boxes of an order by joining them to its items. No fake is used in this test, so
    // the numbers show the real move of the rows.
    auto caixas = [&](int pedido) {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                            " ON I.sequencial_item_pedido = L.sequencial_item_pedido WHERE I.sequencial_pedido = :1"),
                             {pedido})
            .toInt();
    };
    // Checks the starting point: both boxes on 5970 and none on 5971. Without it, the final count
    // of 2 could have been there from the start.
    ASSERT_EQ(caixas(5970), 2);
    ASSERT_EQ(caixas(5971), 0);

    // List 14 is emptied before the load is added, so that entries left from other work cannot
    // bring in more loads. It has to be ready before gerenciarRomaneio is called.
    LimpaClausulaIn(14);
    InsereClausulaIn(14, 5970);
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        platform::db::Query& q = j.retornaQueryAtiva();
        EXPECT_EQ(q.recordCount(), 1);
        // Sets SEL on every row, 1 for the wanted NF-e and 0 for the rest, so the result does not
        // depend on what was ticked before. Each row needs its own edit and post.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == id);
            q.post();
        }
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar").answer(ModalResult::Yes);
        // Registered from inside the outer window's handler, since the reason window opens only
        // during the click below. The transfer window is scripted one level deeper in the same
        // way.
        tui::modal().when(QStringLiteral("F_eDocCancelamento"), [&](platform::ui::Form& c) {
            auto& dialogo = static_cast<TF_eDocCancelamento&>(c);
            EXPECT_TRUE(dialogo.component<QWidget>(QStringLiteral("pnlMotivoCancelamento"))->isVisibleTo(&dialogo))
                << "the order was shipped with the box reader: the reason is asked";
            dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
            dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
            dialogo.component<platform::ui::Edit>(QStringLiteral("edtPedidoDestino"))->setText(QStringLiteral("5971"));
            // Setting the text in code does not move the focus, so the check that normally runs on
            // leaving the edit is called by hand.
            dialogo.edtPedidoDestinoExit();
            // The boxes are already on 5971 when the transfer window opens. The handler therefore
            // only looks at the count and closes the window.
            tui::modal().when(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](platform::ui::Form& t) {
                EXPECT_EQ(caixas(5971), 2) << "the boxes move as the transfer window shows";
                t.closeForm();
                return ModalResult::Ok;
            });
            tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
            // First the transfer, then B_Sair to confirm. In the other order the confirmation
            // would be refused because boxes were still left on the origin.
            dialogo.component<platform::ui::SpeedButton>(QStringLiteral("btnTranferenciaExpedicao"))->click();
            dialogo.component<platform::ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
            return ModalResult::Ok;
        });
        j.btnCancelaClick();
        EXPECT_EQ(j.cancelamento().motivo, "N");
        EXPECT_EQ(j.cancelamento().sequencial_pedido_destino, 5971);
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(linhas(j, ResultColor::Green).join(u' ').contains(QStringLiteral("Cancelamento de NF-e homologado")))
            << j.RichProgresso()->toPlainText().toStdString();
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarRomaneio();
    EXPECT_EQ(coluna(id, "situacao").toString(), "C");
    EXPECT_FALSE(coluna(id, "protocolo_cancelamento").toString().isEmpty());
    // The move must still stand after both windows have closed: 5970 goes from 2 boxes to 0 and
    // 5971 from 0 to 2.
    EXPECT_EQ(caixas(5970), 0);
    EXPECT_EQ(caixas(5971), 2) << "the boxes stay on the new order";
}

// "Desistência da Venda" of a billed NF-e whose order was shipped with the box reader, for a
// company that requires the physical reception: the reception must be given and be a closed
// one of this invoice, and its number goes to the manager; without the setting it is not asked.
TEST_F(CancelamentoNFe, DesistenciaExigeRecepcaoFisicaEncerrada)
{
    // The NF-e bills order 9611 through outgoing invoice 889001, and that is the invoice the
    // receptions below point to. Nothing is sent to the manager here; the test looks only at the
    // data the reason window hands over.
    const qint64 id = autorizada();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                  " VALUES (889001, 1, :1, 9611)"),
                   {id});
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido = 9611"));
    // 88901 closed, of this invoice, with a product; 88902 still open; 88903 closed but empty.
    for (const char* sql : {"INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88901, 1, 'N', SYSDATE, SYSDATE, 889001)",
                            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " sequencial_nota_saida) VALUES (88902, 1, 'N', SYSDATE, 889001)",
                            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88903, 1, 'N', SYSDATE, SYSDATE, 889001)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889011, 88901, 1, 10)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889021, 88902, 1, 10)"})
        conn().execute(QString::fromLatin1(sql));
    // A company that also makes the reception automatically still asks it of one document.
    for (const auto& [exige, automatica] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
        // The trace names the setting of the round, as the same steps run for a company that does
        // not require the reception, one that does, and one that also makes it automatically.
        SCOPED_TRACE(exige ? (automatica ? "exige, recepção automática" : "exige a recepção") : "não exige");
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET exige_recepcao_cancelamento = :1, realiza_recepcao_auto = :2"
                                      " WHERE codigo_empresa = 1"),
                       {exige, automatica});
        abre(id, [&](TF_eDoc& j) {
            j.selecionarNFe();
            TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
            dialogo.configura(true);
            auto* recepcao = dialogo.component<platform::ui::Edit>(QStringLiteral("edtRecepcaoFisica"));
            EXPECT_TRUE(dialogo.component<QWidget>(QStringLiteral("pnlRecepcaoFisica"))->isVisibleTo(&dialogo));
            // The panel is shown in all three rounds, and only exige decides whether the edit can
            // be used. The automatic setting makes no difference for a single document.
            EXPECT_EQ(recepcao->isEnabled(), exige == 1);
            dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
            if (exige) {
                tui::dialogs().expect(MsgKind::Warning, "obrigatório informar uma Recepção Física encerrada");
                EXPECT_THROW(dialogo.SpeedButton3Click(), platform::db::Abort);
                struct Caso {
                    const char* texto;
                    const char* aviso;
                };
                // One message covers three reasons: 88902 is still open, 88903 is closed without a
                // product and 88999 does not exist. Only "8x", which is not a number, gets a text
                // of its own.
                for (const Caso& c : {Caso{"88902", "não foi Encerrado"}, Caso{"88903", "não foi Encerrado"},
                                      Caso{"88999", "não foi Encerrado"}, Caso{"8x", "Informe o número da Recepção Física"}}) {
                    SCOPED_TRACE(c.texto);
                    recepcao->setText(QString::fromLatin1(c.texto));
                    tui::dialogs().expect(MsgKind::Warning, c.aviso);
                    EXPECT_THROW(dialogo.SpeedButton3Click(), platform::db::Abort);
                    EXPECT_FALSE(j.cancelamento().confirmado);
                }
                // The search puts the one good reception into the edit, replacing the refused
                // "8x", so the confirmation below can succeed.
                dialogo.pesquisaRecepcaoFisica = [] { return QVariant(88901); };
                dialogo.spBtnPesquisaRecepFisicaClick();
                EXPECT_EQ(recepcao->text(), "88901");
            }
            dialogo.SpeedButton3Click();
            const DadosCancelamento& dados = j.cancelamento();
            EXPECT_TRUE(dados.confirmado);
            EXPECT_EQ(dados.motivo, "D");
            // When the reception is not required the record carries 0, the value for none, and the
            // confirmation goes through without asking.
            EXPECT_EQ(dados.id_recepcao_produto, exige ? 88901 : 0);
        });
    }
}

} // namespace

namespace {

// The destination of "Novo Faturamento" against its load list: each state of the list and of
// the order's own boxes gives its warning (a shipped one also empties the edit), similar
// products are refused, and a destination with boxes of its own is kept out without an abort
// while the accepted one stays in force; once the boxes went there, nothing is checked again.
TEST_F(CancelamentoNFe, DestinoDoNovoFaturamentoConfereSeuRomaneio)
{
    const qint64 id = autorizada();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                  " VALUES (889001, 1, :1, 9611)"),
                   {id});
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido = 9611"));
    // Puts 9612 on list 889100, the open list that the orders 889204 to 889206 below share.
    destinosNoRomaneio();
    // Lists 889110 and 889111 shipped; 889201 beside 889202's box on 889110, 889203 with its own
    // box on 889111, 889204 with its own box on the open list, 889205 selling a product of a
    // group of interchangeable ones, 889206 cancelled.
    for (const char* sql : {"INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, expedido) VALUES (889110, 1, SYSDATE, 1)",
                            "INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, expedido) VALUES (889111, 1, SYSDATE, 1)",
                            "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida) VALUES (889401, 88941, 'ACEM SIMILAR', 'KG')",
                            "INSERT INTO korva_ven.grupo_produto (id_grupo_produto, sequencial_produto) VALUES (889301, 889401)"})
        conn().execute(QString::fromLatin1(sql));
    // One candidate destination with its load list, state and product. With caixa set it also gets
    // a shipped box of its own.
    struct Pedido {
        int pedido, romaneio;
        const char* situacao;
        int produto;
        bool caixa;
    };
    // Each order is made to fail for its own reason. Product 9601 is the ordinary one, and only
    // 889205 sells 889401, the product placed in a group.
    for (const Pedido& p : {Pedido{889201, 889110, "A", 9601, false}, Pedido{889202, 889110, "A", 9601, true}, Pedido{889203, 889111, "A", 9601, true},
                            Pedido{889204, 889100, "A", 9601, true}, Pedido{889205, 889100, "A", 889401, false}, Pedido{889206, 889100, "C", 9601, false}}) {
        // The order's number serves as id and number here, and again as the id of its item and of
        // its box below. One value per row is therefore enough to connect the three tables.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao,"
                                      " sequencial_romaneio) VALUES (:1, :1, 1, 9601, :2, :3)"),
                       {p.pedido, QString::fromLatin1(p.situacao), p.romaneio});
        conn().execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES (:1, :1, :2)"),
                       {p.pedido, p.produto});
        if (p.caixa)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa)"
                                          " VALUES (:1, :1, 'CX' || :1)"),
                           {p.pedido});
    }
    abre(id, [&](TF_eDoc& j) {
        j.selecionarNFe();
        QStringList registro;
        auto falsa = std::make_unique<TransferenciaFalsa>();
        falsa->registro = &registro;
        TF_eDocCancelamento dialogo(&j, std::move(falsa));
        dialogo.configura(true);
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        auto* destino = dialogo.component<platform::ui::Edit>(QStringLiteral("edtPedidoDestino"));
        auto* transferir = dialogo.component<platform::ui::SpeedButton>(QStringLiteral("btnTranferenciaExpedicao"));

        struct Caso {
            const char* texto;
            const char* aviso;
            bool aborta;
            // The text left in the edit after the check, which tells a refusal that empties the
            // field from one that leaves the number for correction.
            const char* fica;   // the edit's text afterwards
        };
        // The first two lists are both shipped, but 889203 also has its own box and gets a
        // different text. 889204 has its own box on an open list: that warns without an Abort, and
        // the number stays in the edit although it is not accepted.
        const Caso casos[] = {
            {"889201", "possui Romaneio Expedido! Por favor, verifique!", true, ""},
            {"889203", "o Pedido informado possui expedição! Por favor, verifique!", true, ""},
            {"889206", "não possui Romaneio ou não está na situação de Aprovado", true, "889206"},
            {"889205", "transferência de produtos Expedidos manualmente! ", true, "889205"},
            {"889204", "o Pedido informado já esta expedido! Por favor, verifique!", false, "889204"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            destino->setText(QString::fromLatin1(c.texto));
            tui::dialogs().expect(MsgKind::Warning, c.aviso);
            if (c.aborta)
                EXPECT_THROW(dialogo.edtPedidoDestinoExit(), platform::db::Abort);
            else
                dialogo.edtPedidoDestinoExit();
            EXPECT_EQ(destino->text(), c.fica);
        }
        // The refused 889204 takes no box: the transfer finds the accepted destination (none).
        tui::dialogs().expect(MsgKind::Warning, "já esta expedido");
        // The click meets the rejected number again, so the warning comes a second time. No move
        // is recorded, which shows that the text in the edit is not taken as the destination.
        transferir->click();
        EXPECT_TRUE(registro.isEmpty());

        // Arguments for ValidaPedido called directly. The third number is the destination accepted
        // before, with 0 for none.
        struct CasoPedido {
            double origem, destino, anterior;
            const char* aviso;   // nullptr: accepted
        };
        // Order 889204 appears twice: with 0 as the earlier destination it is refused for its box,
        // and with 889204 itself as the earlier one it is accepted. An order already in force is
        // thus not refused for boxes it holds.
        for (const CasoPedido& c : {CasoPedido{9611, 9611, 0, "O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "},
                                    CasoPedido{9611, 889204, 0, "já esta expedido"}, CasoPedido{9611, 889204, 889204, nullptr},
                                    CasoPedido{9611, 9612, 0, nullptr}}) {
            SCOPED_TRACE(c.destino);
            if (c.aviso)
                tui::dialogs().expect(MsgKind::Warning, c.aviso);
            EXPECT_EQ(dialogo.ValidaPedido(c.origem, c.destino, c.anterior), c.aviso == nullptr);
        }

        // Once the boxes went to 9612 its list may ship: the done transfer is not checked again.
        destino->setText(QStringLiteral("9612"));
        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        transferir->click();
        EXPECT_EQ(registro, QStringList{QStringLiteral("transfere 9611 9612")});
        // Ships the whole list after the transfer. The same 9612 would now be refused as a new
        // destination, as 889201 was.
        conn().execute(QStringLiteral("UPDATE korva_ven.romaneio SET expedido = 1 WHERE sequencial_romaneio = 889100"));
        // No warning is scripted for this check or for the confirmation below, since the number in
        // the edit is the one the boxes already went to.
        dialogo.edtPedidoDestinoExit();
        dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
        dialogo.component<platform::ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
        EXPECT_TRUE(j.cancelamento().confirmado);
        EXPECT_EQ(j.cancelamento().sequencial_pedido_destino, 9612);
    });
}

} // namespace

namespace {

// Two selected NF-e of the load list billing orders shipped with the box reader (9611 and the
// composed 9613): the grid " Documentos com Leitor " asks each one's destination or reception,
// a refused value leaves its row empty, OK needs every row, and any way out of the window shows
// the manager's whole selection again.
class CancelamentoVariosDocumentos : public CancelamentoNFe {
protected:
    // The two NF-e and their document numbers. id1 bills order 9611 and id2 bills 9613, and the
    // tests count on them as rows 0 and 1 of the grid. The numbers are kept because the warnings
    // name a document by its number, not its id.
    qint64 id1 = 0, id2 = 0;
    QString numero1, numero2;

    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use the connection and
        // the manager.
        CancelamentoNFe::SetUp();
        id1 = autorizada();
        // Takes the lowest id of company 1 other than id1, whatever its state. These tests stop at
        // the data the window hands over, so the second NF-e need not be authorised or known to
        // the manager.
        id2 = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE codigo_empresa = 1 AND id_nota_fiscal <> :1"),
                            {id1})
                  .toLongLong();
        ASSERT_GT(id2, 0);
        numero1 = coluna(id1, "numero_documento").toString();
        numero2 = coluna(id2, "numero_documento").toString();
        // Both orders are marked as shipped with the reader, so both documents get a row in the
        // grid. Order 9613 is also set to state A.
        for (const char* sql : {"UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido IN (9611, 9613)",
                                "UPDATE korva_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 9613"})
            conn().execute(QString::fromLatin1(sql));
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                      " VALUES (889001, 1, :1, 9611)"),
                       {id1});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                      " VALUES (889002, 1, :1, 9613)"),
                       {id2});
    }
    // The manager's selection holding both documents.
    static void selecionaOsDois(TF_eDoc& j, qint64 outro)
    {
        // selecionarNFe fills the selection with the opened document only. The other one is then
        // added to list 1 and the query is reopened, as an open query would not show the new
        // entry. A failed ASSERT leaves just this helper, not the test that called it.
        j.selecionarNFe();
        InsereClausulaIn(1, double(outro));
        j.Q_NFeSelecionada().close();
        j.Q_NFeSelecionada().open();
        ASSERT_EQ(j.Q_NFeSelecionada().recordCount(), 2);
    }
};

TEST_F(CancelamentoVariosDocumentos, NovoFaturamentoPedeDestinoETransferenciaDeCadaDocumento)
{
    destinosNoRomaneio();
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        QStringList registro;
        auto falsa = std::make_unique<TransferenciaFalsa>();
        TransferenciaFalsa* t = falsa.get();
        t->registro = &registro;
        TF_eDocCancelamento dialogo(&j, std::move(falsa));
        auto visivel = [&](const char* nome) { return dialogo.component<QWidget>(QString::fromLatin1(nome))->isVisibleTo(&dialogo); };
        dialogo.configura(true);
        // Both rows are already counted while the grid is hidden. Whether it is shown depends on
        // the chosen reason and on the company's settings.
        EXPECT_EQ(dialogo.linhasDocumentos(), 2);
        EXPECT_FALSE(dialogo.variosDocumentosComLeitor()) << "the company does not require the reception";
        EXPECT_FALSE(visivel("pnlDocumentosItensLeitor")) << "a withdrawn sale asks nothing per document without the settings";
        EXPECT_FALSE(visivel("pnlRecepcaoFisica"));
        dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        EXPECT_TRUE(visivel("pnlDocumentosItensLeitor"));
        EXPECT_FALSE(visivel("pnlPedidoDestino")) << "several documents: the destination goes per row";

        // With several documents OK names the first one that still lacks a destination. It warns
        // and returns without an Abort, while the window for a single document throws in the same
        // situation.
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Pedido de Destino para Documento Nº ") + numero1 + QStringLiteral(","));
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado);

        struct Caso {
            int linha;
            const char* texto;
            const char* aviso;
        };
        // Each row has its own origin: 9611 is the origin of row 0 and 9613 that of row 1, so each
        // is refused on its own row. On row 0, 9613 is refused for another reason, its composed
        // product.
        for (const Caso& c : {Caso{0, "9611", "não pode ser o mesmo que o Pedido Origem"}, Caso{1, "9613", "não pode ser o mesmo"},
                              Caso{0, "9613", "Composição ou Similares"}, Caso{1, "12a", "Informe o número do Pedido de Destino"}}) {
            SCOPED_TRACE(c.texto);
            tui::dialogs().expect(MsgKind::Warning, c.aviso);
            EXPECT_THROW(dialogo.defineDestinoLinha(c.linha, QString::fromLatin1(c.texto)), platform::db::Abort);
        }
        // The refused second row stays empty and OK names it.
        dialogo.defineDestinoLinha(0, QStringLiteral("9612"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Documento Nº ") + numero2 + QStringLiteral(","));
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado);
        // Both documents may go to the same destination. Setting it moves no boxes, as the empty
        // list below shows.
        dialogo.defineDestinoLinha(1, QStringLiteral("9612"));
        EXPECT_TRUE(registro.isEmpty());

        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        dialogo.transfereLinha(0);
        // Row 0 is done and row 1 is not, so the confirmation is still refused. Every row needs
        // its finished transfer.
        tui::dialogs().expect(MsgKind::Warning, "restaram itens da expedição");
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado) << "the second row's boxes were not moved";
        // A transfer that leaves boxes behind gives no completion message, so none is scripted.
        // The row counts as not transferred, and the next OK is refused with the same warning as
        // before.
        t->termina = false;
        dialogo.transfereLinha(1);
        tui::dialogs().expect(MsgKind::Warning, "restaram itens da expedição");
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado) << "boxes left behind on the second row";
        t->termina = true;
        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        dialogo.transfereLinha(1);
        // Row 1 appears twice, once for the attempt that left boxes behind and once for the
        // finished one. The transfer can simply be repeated on the same row.
        EXPECT_EQ(registro, (QStringList{QStringLiteral("transfere 9611 9612"), QStringLiteral("transfere 9613 9612"),
                                         QStringLiteral("transfere 9613 9612")}));
        EXPECT_TRUE(j.Q_NFeSelecionada().filtered());

        dialogo.SpeedButton3Click();
        const DadosCancelamento& dados = j.cancelamento();
        ASSERT_TRUE(dados.confirmado);
        EXPECT_EQ(dados.motivo, "N");
        // The data is kept per document under the NF-e's id, so each cancellation can find its own
        // destination.
        ASSERT_EQ(dados.documentos.size(), 2u);
        EXPECT_EQ(dados.documentos.at(id1).sequencial_pedido_destino, 9612);
        EXPECT_EQ(dados.documentos.at(id2).sequencial_pedido_destino, 9612);
        // While the window works the query is filtered to its documents. Confirming lifts the
        // filter, so the manager sees both records again.
        EXPECT_FALSE(j.Q_NFeSelecionada().filtered());
        EXPECT_EQ(j.Q_NFeSelecionada().recordCount(), 2);
        registro.clear();
        bool podeFechar = false;
        dialogo.FormCloseQuery(podeFechar);
        EXPECT_TRUE(podeFechar);
        EXPECT_TRUE(registro.isEmpty()) << "confirmed transfers stay";
    });
}

// In the grid F3 opens the working column's search for the row and Enter moves to the next
// document in that column; the destination search lists the company's open orders with a load
// list and no shipped box.
TEST_F(CancelamentoVariosDocumentos, PesquisaDoDestinoEEnterNaGrade)
{
    destinosNoRomaneio();
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
        dialogo.configura(true);
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        auto* grade = dialogo.component<QTableWidget>(QStringLiteral("cxGrid2Level1NotasFat"));
        dialogo.pesquisaPedidoDestino = [] { return QVariant(9612); };
        // Column 2 holds the destination and is the working column under "Novo Faturamento". The
        // cell must be current first, since F3 and Enter act on the current one.
        grade->setCurrentCell(0, 2);
        QTest::keyClick(grade, Qt::Key_F3);
        EXPECT_EQ(grade->item(0, 2)->text(), "9612");
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(grade->currentRow(), 1);
        EXPECT_EQ(grade->currentColumn(), 2);
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(grade->currentRow(), 1) << "the last document stays";
        grade->setCurrentCell(0, 0);
        QTest::keyClick(grade, Qt::Key_F3);
        // A cell never written may have no item at all, so a missing item is read as empty text.
        // Row 1 is looked at because nothing has been entered there so far.
        EXPECT_EQ(grade->item(1, 2) ? grade->item(1, 2)->text() : QString(), "") << "F3 outside the working column does nothing";
    });
    // The search's statement over the demo's orders as they were (company 2, no load list).
    conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET codigo_empresa = 2, sequencial_romaneio = NULL WHERE sequencial_pedido IN (9612, 9613)"));
    // Runs the search's own statement and returns the first column of each row in the order given,
    // so both the content and the sorting can be checked.
    auto lista = [&] {
        QList<qint64> r;
        platform::db::Query q(TF_eDocCancelamento::sqlPesquisaPedidoDestino(2));
        q.open();
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asInteger();
        return r;
    };
    EXPECT_FALSE(lista().contains(9612)) << "no load list yet";
    // All three orders get a load list, so 9611 and 9613 can now be missing only for their other
    // reasons, the first being billed and the second having shipped boxes.
    conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET sequencial_romaneio = 5901 WHERE sequencial_pedido IN (9611, 9612, 9613)"));
    EXPECT_TRUE(lista().contains(9612));
    EXPECT_FALSE(lista().contains(9611)) << "billed";
    EXPECT_FALSE(lista().contains(9613)) << "it has shipped boxes";
    // Compares only the first and the last entry, and an empty list also passes. The check above
    // has already shown that 9612 is listed.
    EXPECT_TRUE(lista().isEmpty() || lista().first() >= lista().last()) << "highest first";
}

// Closed by its title bar after a transfer: the boxes come back and the manager's selection is
// whole again; when they cannot come back the window stays, still listing its documents.
TEST_F(CancelamentoVariosDocumentos, FecharSemConfirmarDesfazERestauraASelecao)
{
    destinosNoRomaneio();
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        QStringList registro;
        auto falsa = std::make_unique<TransferenciaFalsa>();
        TransferenciaFalsa* t = falsa.get();
        t->registro = &registro;
        TF_eDocCancelamento dialogo(&j, std::move(falsa));
        dialogo.configura(true);
        EXPECT_TRUE(j.Q_NFeSelecionada().filtered());
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        // Only the second row is given a destination and transferred. Closing must therefore undo
        // that one move, from 9613 to 9612, and nothing for row 0.
        dialogo.defineDestinoLinha(1, QStringLiteral("9612"));
        tui::dialogs().expect(MsgKind::Information, "Transferência Concluída");
        dialogo.transfereLinha(1);

        t->desfazOk = false;
        bool podeFechar = true;
        dialogo.FormCloseQuery(podeFechar);
        EXPECT_FALSE(podeFechar);
        EXPECT_TRUE(j.Q_NFeSelecionada().filtered()) << "the window stays open with its documents";
        // Order 9611 is not itself the point here: changing a row whose boxes have moved first
        // tries to bring them back, and as that still fails the change is stopped.
        EXPECT_THROW(dialogo.defineDestinoLinha(1, QStringLiteral("9611")), platform::db::Abort)
            << "another destination needs the boxes back first";

        t->desfazOk = true;
        dialogo.FormCloseQuery(podeFechar);
        EXPECT_TRUE(podeFechar);
        // One transfer and three undo calls: the refused close, the refused change of destination
        // and the close that worked. The failed tries left the transfer in force, so it was tried
        // again each time.
        EXPECT_EQ(registro, (QStringList{QStringLiteral("transfere 9613 9612"), QStringLiteral("desfaz 9613 9612"),
                                         QStringLiteral("desfaz 9613 9612"), QStringLiteral("desfaz 9613 9612")}));
        EXPECT_FALSE(j.Q_NFeSelecionada().filtered());
        EXPECT_EQ(j.Q_NFeSelecionada().recordCount(), 2) << "the whole selection again";
        EXPECT_FALSE(j.cancelamento().confirmado);
    });
}

// "Desistência da Venda" for a company requiring the reception: each row needs a closed reception
// of its own outgoing invoice.
TEST_F(CancelamentoVariosDocumentos, DesistenciaPedeRecepcaoEncerradaDeCadaDocumento)
{
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET exige_recepcao_cancelamento = 1 WHERE codigo_empresa = 1"));
    // Reception 88901 is closed and belongs to outgoing invoice 889001, the one of id1. 88904 and
    // 88905 belong to 889002, the one of id2, the first open and the second closed. Each has a
    // product, so being empty is not a reason for refusal here.
    for (const char* sql : {"INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88901, 1, 'N', SYSDATE, SYSDATE, 889001)",
                            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " sequencial_nota_saida) VALUES (88904, 1, 'N', SYSDATE, 889002)",
                            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88905, 1, 'N', SYSDATE, SYSDATE, 889002)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889011, 88901, 1, 10)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889041, 88904, 1, 10)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889051, 88905, 1, 10)"})
        conn().execute(QString::fromLatin1(sql));
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
        dialogo.configura(true);
        // True here and false in the test without the setting: the grid appears already under the
        // default reason because the company requires the reception.
        EXPECT_TRUE(dialogo.variosDocumentosComLeitor());
        EXPECT_TRUE(dialogo.component<QWidget>(QStringLiteral("pnlDocumentosItensLeitor"))->isVisibleTo(&dialogo));
        dialogo.component<platform::ui::Memo>(QStringLiteral("MemoJustificativaCancelamento"))->setPlainText(kJustificativa);
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Recepção Física encerrada para Documento Nº ") + numero1 + QStringLiteral(","));
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado);

        struct Caso {
            int linha;
            const char* texto;
        };
        // Another invoice's reception, a reception still open, one that does not exist.
        for (const Caso& c : {Caso{1, "88901"}, Caso{1, "88904"}, Caso{0, "88905"}, Caso{0, "88999"}}) {
            SCOPED_TRACE(c.texto);
            // The three reasons share one message that names the row's document, so the expected
            // number depends on the row.
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Documento Nº ") + (c.linha ? numero2 : numero1)
                                                        + QStringLiteral(", não será possível cancelar a Nota"));
            EXPECT_THROW(dialogo.defineRecepcaoLinha(c.linha, QString::fromLatin1(c.texto)), platform::db::Abort);
        }
        // Filling row 0 through the search has the same effect as typing into it: the next OK no
        // longer names numero1 but goes on to numero2.
        dialogo.pesquisaRecepcaoFisica = [] { return QVariant(88901); };
        dialogo.pesquisaRecepcaoLinha(0);
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("para Documento Nº ") + numero2 + QStringLiteral(","));
        dialogo.SpeedButton3Click();
        EXPECT_FALSE(j.cancelamento().confirmado) << "the refused row stays empty";
        // 88905 was refused on row 0 and is accepted here, as it belongs to the second document's
        // invoice. The check ties a reception to its row and not just to the selection.
        dialogo.defineRecepcaoLinha(1, QStringLiteral("88905"));
        dialogo.SpeedButton3Click();
        const DadosCancelamento& dados = j.cancelamento();
        ASSERT_TRUE(dados.confirmado);
        EXPECT_EQ(dados.motivo, "D");
        ASSERT_EQ(dados.documentos.size(), 2u);
        EXPECT_EQ(dados.documentos.at(id1).id_recepcao_produto, 88901);
        EXPECT_EQ(dados.documentos.at(id2).id_recepcao_produto, 88905);
        EXPECT_FALSE(j.Q_NFeSelecionada().filtered());
    });
}

} // namespace

namespace {

// Moving to another document of the grid under "Desistência da Venda" checks its reception
// again: one reopened since it was typed gives that document's warning; staying on the row or
// working under "Novo Faturamento" checks nothing.
TEST_F(CancelamentoVariosDocumentos, RecepcaoConferidaDeNovoAoMudarDeDocumento)
{
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET exige_recepcao_cancelamento = 1 WHERE codigo_empresa = 1"));
    for (const char* sql : {"INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88901, 1, 'N', SYSDATE, SYSDATE, 889001)",
                            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                            " data_encerramento, sequencial_nota_saida) VALUES (88905, 1, 'N', SYSDATE, SYSDATE, 889002)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889011, 88901, 1, 10)",
                            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                            " quantidade) VALUES (889051, 88905, 1, 10)"})
        conn().execute(QString::fromLatin1(sql));
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
        dialogo.configura(true);
        auto* grade = dialogo.component<QTableWidget>(QStringLiteral("cxGrid2Level1NotasFat"));
        // Column 1 holds the reception, the working column under "Desistência da Venda".
        grade->setCurrentCell(0, 1);
        grade->item(0, 1)->setText(QStringLiteral("88901"));
        grade->item(1, 1)->setText(QStringLiteral("88905"));
        // Moves on while both receptions are closed, so no warning is scripted. This brings the
        // focus to row 1 before the first reception is reopened.
        QTest::keyClick(grade, Qt::Key_Down);
        ASSERT_EQ(grade->currentRow(), 1);
        conn().execute(QStringLiteral("UPDATE korva_ven.recepcao_produto SET data_encerramento = NULL WHERE id_recepcao_produto = 88901"));
        QTest::keyClick(grade, Qt::Key_Left);   // the same document
        // Going up enters row 0, and the warning names that row's document, so the check concerns
        // the row being entered. Unlike a refused Enter in the destination column, it does not
        // hold the move back: row 0 becomes current.
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Documento Nº ") + numero1 + QStringLiteral(", não será possível cancelar a Nota"));
        QTest::keyClick(grade, Qt::Key_Up);
        EXPECT_EQ(grade->currentRow(), 0);
        QTest::keyClick(grade, Qt::Key_Down);   // 88905 is still closed

        // Reception 88901 is still open, yet the next move to row 0 has no warning scripted. The
        // reception does not matter once the reason is "Novo Faturamento".
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        QTest::keyClick(grade, Qt::Key_Up);
        EXPECT_EQ(grade->currentRow(), 0);
    });
}

} // namespace

namespace {

// Enter in the destination column checks the row's destination before moving on: one that is
// no longer valid keeps the focus on its row with the warning.
TEST_F(CancelamentoVariosDocumentos, EnterNaGradeConfereODestinoDaLinha)
{
    destinosNoRomaneio();
    abre(id1, [&](TF_eDoc& j) {
        selecionaOsDois(j, id2);
        TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
        dialogo.configura(true);
        dialogo.component<platform::ui::RadioButton>(QStringLiteral("rdbNovoFaturamento"))->click();
        auto* grade = dialogo.component<QTableWidget>(QStringLiteral("cxGrid2Level1NotasFat"));
        // Set while 9612 is still in state A, so it is accepted. The order changes only
        // afterwards, which leaves an accepted value in the grid that is no longer valid.
        dialogo.defineDestinoLinha(0, QStringLiteral("9612"));
        grade->setCurrentCell(0, 2);
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 9612"));   // billed meanwhile
        tui::dialogs().expect(MsgKind::Warning, "não possui Romaneio ou não está na situação de Aprovado");
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(grade->currentRow(), 0) << "the refused destination keeps its row";
        // With the order approved again the same key press goes on to row 1. The row kept its
        // destination after the refusal, so it need not be typed again.
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 9612"));
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(grade->currentRow(), 1);
    });
}

// F3 in the reception edit opens the reception search only while the edit is enabled (the
// company requires the reception).
TEST_F(CancelamentoNFe, F3NaRecepcaoFisicaAbreAPesquisa)
{
    const qint64 id = autorizada();
    // The invoice row and the reader mark on order 9611 make this a document that can be asked for
    // a reception. The edit then depends only on the company's setting.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, sequencial_pedido)"
                                  " VALUES (889001, 1, :1, 9611)"),
                   {id});
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido = 9611"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
                                  " data_encerramento, sequencial_nota_saida) VALUES (88901, 1, 'N', SYSDATE, SYSDATE, 889001)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
                                  " quantidade) VALUES (889011, 88901, 1, 10)"));
    // The same key press with the setting off and on. With 0 the edit is disabled and must stay
    // empty, with 1 the search must run once and fill it.
    for (const int exige : {0, 1}) {
        SCOPED_TRACE(exige);
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET exige_recepcao_cancelamento = :1 WHERE codigo_empresa = 1"), {exige});
        abre(id, [&](TF_eDoc& j) {
            j.selecionarNFe();
            TF_eDocCancelamento dialogo(&j, std::make_unique<TransferenciaFalsa>());
            dialogo.configura(true);
            int pesquisas = 0;
            dialogo.pesquisaRecepcaoFisica = [&] {
                ++pesquisas;
                return QVariant(88901);
            };
            auto* recepcao = dialogo.component<platform::ui::Edit>(QStringLiteral("edtRecepcaoFisica"));
            QTest::keyClick(recepcao, Qt::Key_F3);
            // exige doubles as the expected number of searches, 0 or 1, so a search opened twice
            // would fail as well.
            EXPECT_EQ(pesquisas, exige);
            EXPECT_EQ(recepcao->text(), exige ? "88901" : "");
        });
        delete F_eDoc;
        // The pointer is cleared after the delete so that it does not go on pointing to a
        // destroyed window after the last round.
        F_eDoc = nullptr;
    }
}

} // namespace
