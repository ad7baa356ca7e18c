// The observations of the NF-e selected in the document manager and the number check of
// pre-numbered forms: which selections may be edited, what each kind of invoice gets, the
// question for several documents, and the number the check accepts.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/gerenciador/U_eDocObservacao.h"
#include "edoc/gerenciador/U_eDocValidaNumeroNota.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// The two lines are joined by a bare LF and the last has no line break. Where the text is saved,
// the tests expect "\r\n" after both lines, so this constant can't be compared directly with the
// stored column.
const QString kTexto = QStringLiteral("Entrega no portão 3\nConferir lacres");

// Drives the real page without a user. The helpers register a handler under a form's name, and the
// handler runs when that form is shown modally. Handlers and expected messages therefore have to
// be set up before the call that opens the form, or nothing would answer it.
class ObservacoesNFe : public korva::test::GerenciadorTest {
protected:

    // MIN makes the pick repeatable when several invoices share the situation, and NVL lets a null
    // emitente count as 0. With no match MIN yields NULL, which becomes id 0 rather than an error.
    qint64 idNFe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    QVariant observacaoEntrada(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT observacoes_adicionais FROM korva_mat.nota_entrada WHERE id_nota_fiscal = :1"), {id});
    }
    QVariant observacaoSaida(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT observacoes_corpo FROM korva_mat.nota_saida WHERE id_nota_fiscal = :1"), {id});
    }
    // Opens the page for one invoice and runs acao while the form is still up. Returning Cancel
    // closes the form, so gerenciarNFe comes back and the form can be deleted. Capturing acao by
    // reference is enough because the handler runs before this method returns.
    void abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
        delete F_eDoc;
    }
    // Outgoing invoices of load list 9561, one per situation, each behind a copy of the
    // NF-e in typing; the load list's tab, every row ticked.
    QList<qint64> romaneio(const QStringList& situacoes)
    {
        // Read once, before any insert, so the template is an existing invoice and not one of the
        // copies made below, which may also be in situation D.
        const qint64 base = idNFe("D");
        QList<qint64> ids;
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (9561, 1)"));
        for (int i = 0; i < situacoes.size(); ++i) {
            // Ids follow the position in the list: two situations give invoices 95610 and 95611,
            // with outgoing notes 956100 and 956101. The numbers are fixed, so a second call on
            // the same data would repeat them.
            const qint64 id = 95610 + i;
            // Situation, id and document number come from the parameters, and forma_emissao,
            // emitente and tipo_documento are set to fixed values. The remaining columns are taken
            // from the template row.
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao,"
                                          " forma_emissao, emitente, tipo_documento, data_emissao, serie, numero_documento, especie,"
                                          " nome_dest, valor_total, data_criacao)"
                                          " SELECT :1, codigo_empresa, sequencial_nota, :2, 1, 0, 1, data_emissao, serie, :3, especie,"
                                          " nome_dest, valor_total, SYSDATE FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :4"),
                           {id, situacoes[i], 95610 + i, base});
            // 'antes' is the marker that the tests look for afterwards to prove that nothing was
            // written.
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                          " sequencial_romaneio, observacoes_corpo) VALUES (:1, 1, :2, 9561, 'antes')"),
                           {956100 + i, id});
            ids << id;
        }
        return ids;
    }
    void abreRomaneio(const std::function<void(TF_eDoc&)>& acao)
    {
        // gerenciarRomaneio takes no argument; the load list's number reaches it through this row
        // under key 14, so the insert has to come first.
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9561)"));
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.Q_Romaneio();
            // Ticks are set row by row with edit and post, and acao runs only after the loop, so
            // it sees the complete selection.
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsString(QStringLiteral("1"));
                q.post();
            }
            acao(j);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
        delete F_eDoc;
    }
    // The observations dialog answered: the text typed and "&Grava".
    static void grava(const QString& texto, bool* somenteLeitura = nullptr)
    {
        // This only registers the answer; the dialog opens later, from the caller's action. The
        // text is captured by value because grava has returned by then, and the flag behind
        // somenteLeitura must still exist at that point.
        tui::modal().when(QStringLiteral("F_eDocObservacao"), [texto, somenteLeitura](platform::ui::Form& f) {
            auto* memo = f.component<platform::ui::Memo>(QStringLiteral("DBMemo1"));
            // Stored before the read-only exit, so the caller learns the state in both branches.
            // If the dialog never opens, the flag keeps the caller's initial value.
            if (somenteLeitura)
                *somenteLeitura = memo->isReadOnly();
            if (memo->isReadOnly())
                return ModalResult::Cancel;
            memo->setPlainText(texto);
            f.component<platform::ui::SpeedButton>(QStringLiteral("B_Grava"))->click();
            return ModalResult::Ok;
        });
    }
};

// One NF-e on its page: in typing it is edited (the incoming invoice's additional
// observations, lines ending in CR LF); cancelled it is shown read-only; authorised it is refused.
TEST_F(ObservacoesNFe, UmaNotaPorSituacao)
{
    struct Caso {
        const char* situacao;
        bool recusa, somenteLeitura;
    };
    // For the authorised invoice somenteLeitura is false because no dialog opens and the flag
    // stays at its initial value, not because the memo was editable.
    const QList<Caso> casos{{"D", false, false}, {"C", false, true}, {"A", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const qint64 id = idNFe(c.situacao);
        // Taken before the page opens, since the refused and read-only cases are checked against
        // whatever the row already held.
        const QVariant antes = observacaoEntrada(id);
        bool somenteLeitura = false;
        abre(id, [&](TF_eDoc& j) {
            if (c.recusa) {
                tui::dialogs().expect(MsgKind::Warning, "Somente é permitido alterar observações de notas fiscais em digitaçao!");
                EXPECT_THROW(j.observacoes(), platform::db::Abort);
                return;
            }
            grava(kTexto, &somenteLeitura);
            j.observacoes();
        });
        EXPECT_EQ(somenteLeitura, c.somenteLeitura);
        if (c.recusa || c.somenteLeitura)
            EXPECT_EQ(observacaoEntrada(id), antes);
        else
            EXPECT_EQ(observacaoEntrada(id).toString(), "Entrega no portão 3\r\nConferir lacres\r\n");
    }
}

// Several outgoing NF-e of a load list: the question first (No writes nothing), then each
// outgoing invoice's body observations; a cancelled one beside an authorised one no longer
// opens the authorised one for writing.
TEST_F(ObservacoesNFe, VariasNotasDoRomaneio)
{
    const QList<qint64> ids = romaneio({QStringLiteral("D"), QStringLiteral("D")});
    // No has to come first: both rounds use the same two invoices, and after Yes they would no
    // longer hold 'antes'.
    for (const ModalResult resposta : {ModalResult::No, ModalResult::Yes}) {
        SCOPED_TRACE(resposta == ModalResult::Yes ? "Sim" : "Não");
        abreRomaneio([&](TF_eDoc& j) {
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnObservacoesRomaneio"))->isVisibleTo(&j));
            // Registered for No as well, so a dialog opened in spite of that answer would save the
            // text and fail the 'antes' check below.
            grava(kTexto);
            tui::dialogs().expect(MsgKind::Warning, "Existe mais de uma NFe selecionada").answer(resposta);
            j.btnObservacoesRomaneioClick();
            // Guards the back() call on the next line. A failed ASSERT leaves only this lambda, so
            // the page is still closed and deleted.
            ASSERT_FALSE(tui::dialogs().calls().empty());
            EXPECT_EQ(tui::dialogs().calls().back().defaultButton, ModalResult::No);   // Enter answers No
        });
        for (qint64 id : ids)
            EXPECT_EQ(observacaoSaida(id).toString(),
                      resposta == ModalResult::Yes ? QStringLiteral("Entrega no portão 3\r\nConferir lacres\r\n") : QStringLiteral("antes"));
    }
}

TEST_F(ObservacoesNFe, CanceladaJuntoDeAutorizadaRecusada)
{
    // A cancelled invoice alone would open read-only, as UmaNotaPorSituacao shows. Here the
    // authorised one decides for the whole selection, even though it comes second.
    const QList<qint64> ids = romaneio({QStringLiteral("C"), QStringLiteral("A")});
    abreRomaneio([&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Warning, "Somente é permitido alterar observações de notas fiscais em digitaçao!");
        EXPECT_THROW(j.btnObservacoesRomaneioClick(), platform::db::Abort);
    });
    for (qint64 id : ids)
        EXPECT_EQ(observacaoSaida(id).toString(), "antes");
}

// "Observações" of the trip page (trip 7711: CT-e 7704 and 7706): nothing ticked and a CT-e
// that is not in typing are refused; CT-e in typing get the text, every ticked one.
TEST_F(ObservacoesNFe, CTeDaViagem)
{
    struct Caso {
        const char* descricao;
        QList<int> marcados;
        const char* situacao7704;
        const char* aviso;   // nullptr: written
    };
    // In the second case only 7704 is authorised while 7706 stays in typing, so one unsuitable
    // CT-e is enough to block both.
    const QList<Caso> casos{
        {"nada marcado", {}, "D", "Selecione um conhecimento para prosseguir!"},
        {"autorizado entre os marcados", {7704, 7706}, "A",
         "Somente é permitido alterar observações de conhecimento de transporte em digitação!"},
        {"em digitação", {7704, 7706}, "D", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Both CT-e go back to 'antes' in each round, so a result never depends on what an earlier
        // case left behind.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = :1, observacoes_gerais = 'antes' WHERE id_cte = 7704"),
                       {QString::fromLatin1(c.situacao7704)});
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'D', observacoes_gerais = 'antes' WHERE id_cte = 7706"));
        // Clears key 14 first, so each round opens the page with trip 7711 as the only entry.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 7711)"));
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.retornaQueryAtiva();
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                // The bool is stored as 1 or 0, so rows outside marcados are explicitly unticked
                // instead of keeping their loaded value.
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(c.marcados.contains(int(q.fieldByName(QStringLiteral("ID_CTE")).asInteger())));
                q.post();
            }
            auto* botao = j.component<platform::ui::SpeedButton>(QStringLiteral("btnObservacoesViagem"));
            EXPECT_EQ(botao->text(), "Observações");
            if (c.aviso) {
                tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
                // The handler is called directly so that Abort reaches EXPECT_THROW without
                // passing through the button's signal. The accepted case clicks the real button
                // and so covers its connection too.
                EXPECT_THROW(edoc::cte(j).btnObservacoesViagemClick(), platform::db::Abort);
            } else {
                grava(kTexto);
                tui::dialogs().expect(MsgKind::Warning, "Existe mais de uma CTe selecionada").answer(ModalResult::Yes);
                botao->click();
            }
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarViagem();
        delete F_eDoc;
        for (int id : {7704, 7706})
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT observacoes_gerais FROM korva_fis.cte WHERE id_cte = :1"), {id}).toString(),
                      c.aviso ? QStringLiteral("antes") : QStringLiteral("Entrega no portão 3\r\nConferir lacres\r\n"));
    }
}

TEST(ValidaNumeroNota, SoONumeroEsperadoFechaComOk)
{
    struct Caso {
        const char* digitado;
        const char* erro;   // nullptr: accepted
    };
    // The expected number is 1234. Surrounding spaces, the thousands dot and leading zeros don't
    // matter, so " 1.234 " and "001234" both pass, while "12a4" is refused as a mismatch and not
    // as a missing number.
    const QList<Caso> casos{
        {"", "É necessário informar o número da Nota!"},
        {"1233", "O Número de Documento informado (1233) não corresponde com a Sequencia correta de Numeração das Notas (1234)."},
        {"12a4", "não corresponde"},
        {"1234", nullptr},
        {" 1.234 ", nullptr},
        {"001234", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // A new dialog per case keeps an Ok from one accepted number from carrying over into the
        // next check.
        TF_eDocValidaNumeroNota dialogo;
        EXPECT_EQ(dialogo.caption(), "Formulário de Confirmação");
        dialogo.setV_numero_nota(1234);
        dialogo.component<platform::ui::Edit>(QStringLiteral("Edit1"))->setText(QString::fromUtf8(c.digitado));
        if (c.erro) {
            tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.erro));
            EXPECT_THROW(dialogo.SpeedButton2Click(), platform::db::Abort);
            // The refusal must also leave the result short of Ok, since a caller going by the
            // modal result would otherwise take the number as confirmed.
            EXPECT_NE(dialogo.modalResult(), ModalResult::Ok);
        } else {
            // The dialog is never shown; the click handler sets the modal result itself, which is
            // what gets checked.
            dialogo.SpeedButton2Click();
            EXPECT_EQ(dialogo.modalResult(), ModalResult::Ok);
        }
    }
}

} // namespace
