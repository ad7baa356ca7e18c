// The document manager window on the demo database against the loopback manager: the NF-e
// road (send, verdicts, EPEC resend, contingency registrations, resolve), the load-list
// selection, the modes, the status and certificate lines and the refusals of the checks.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "bizdb/demo/Demo.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::DocumentoManager;
using korva::test::FakeManager;
using korva::test::VereditoManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// Helpers the tests share. Each test picks or builds rows in the demo database, scripts the
// loopback manager, opens the form through abre or abreRomaneio, and then reads the columns back.
// Both openers put the form in the global F_eDoc and leave it there, so a test that opens a second
// one deletes the first.
class GerenciadorNFe : public korva::test::GerenciadorTest {
protected:


    // Takes the lowest id of company 1 in the given situation, counting a null emitente as own
    // issue. MIN over no rows is NULL, which becomes 0 here, so a missing demo row shows up later
    // as a failure on document 0.
    qint64 idNFe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    // The column name is spliced into the SQL because an identifier cannot be a bind variable;
    // only the id is bound. Pass literal column names from the tests, nothing else. Each call
    // queries again, so it sees what the form has just written.
    QVariant coluna(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    QString chave(qint64 id) { return coluna(id, "chave_acesso").toString(); }

    // The manager opened on the NF-e; `acao` runs while it is shown, as the user would.
    TNFe abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        // The handler has to be registered before gerenciarNFe runs, since that call shows the
        // form and the handler stands in for the user. It captures acao by reference, which holds
        // because the call ends before this method returns.
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        // The result is what the manager hands back to its caller after the modal closes, so
        // assertions on it belong after acao has finished.
        return F_eDoc->gerenciarNFe(int(id));
    }
    template <class T>
    T* controle(TF_eDoc& j, const char* nome)
    {
        return j.component<T>(QString::fromLatin1(nome));
    }
    // Filters the progress box by colour, which is how the form tells outcomes apart: green for
    // success, red for failure, black for a plain answer. The order of the lines is kept.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }

    // `n` copies of the NF-e in typing on load list 9001, new numbers and keys.
    QList<qint64> loteDoRomaneio(int n)
    {
        // The demo note in typing is the template; the copies take its customer, values and dates.
        // Its own situation is untouched, so idNFe("D") still finds a note afterwards.
        const qint64 base = idNFe("D");
        const QString k = chave(base);
        QList<qint64> ids;
        // The load list row goes in first, because the nota_saida rows below refer to 9001.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (9001, 1)"));
        for (int i = 0; i < n; ++i) {
            const qint64 id = 70000 + i;
            // An access key has 44 digits: the first 25 end with the series, the next 9 are the
            // document number, then come the emission form, an 8-digit code and the check digit.
            // For i = 0 the number part is 000060000, giving 25 + 9 + 9 = 43 digits, and
            // completaChaveAcesso supplies the last one. Changing the number without recomputing
            // that digit would leave an invalid key.
            const QString nova = bizdb::demo::completaChaveAcesso(k.left(25) + QStringLiteral("%1").arg(60000 + i, 9, 10, QLatin1Char('0'))
                                                                  + k.mid(34, 9));
            // Inserted from a SELECT so that the columns not under test stay consistent with the
            // template. Only the id, key and number vary; situation 'D' and emission form 1 are
            // forced, so the copies start as normal documents in typing.
            conn().execute(QStringLiteral(
                               "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, chave_acesso,"
                               " situacao, forma_emissao, emitente, tipo_documento, data_emissao, serie, numero_documento, especie,"
                               " origem, nome_dest, cnpj_dest, uf_dest, natureza_operacao, valor_produtos, valor_total,"
                               " modalidade_frete, data_criacao)"
                               " SELECT :1, codigo_empresa, sequencial_nota, :2, 'D', 1, 0, tipo_documento, data_emissao, serie, :3,"
                               " especie, origem, nome_dest, cnpj_dest, uf_dest, natureza_operacao, valor_produtos, valor_total,"
                               " modalidade_frete, SYSDATE FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :4"),
                           {id, nova, 60000 + i, base});
            // The manager reaches the notes of a load list through nota_saida; without this link
            // the copies would exist but not be listed under 9001.
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                          " sequencial_romaneio) VALUES (:1, 1, :2, 9001)"),
                           {880000 + i, id});
            ids << id;
        }
        // Names the load list for gerenciarRomaneio, which takes no argument: key 14 in
        // clausula_in carries the number. The row is gone after one opening, so a test that opens
        // the list again must insert it again.
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9001)"));
        return ids;
    }
    // Same pattern as abre but for a whole load list. Call loteDoRomaneio first, or put the
    // clausula_in row back, because the selection comes from there. Nothing is returned; results
    // are read from the database and the fake manager.
    void abreRomaneio(const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
    }
};

TEST_F(GerenciadorNFe, EnviaANotaEmDigitacaoQueVoltaAutorizadaComProtocoloEXml)
{
    // The number is read before the send because the expected progress line is built from it
    // inside the handler.
    const qint64 id = idNFe("D");
    const QString numero = coluna(id, "numero_documento").toString();
    const TNFe r = abre(id, [&](TF_eDoc& j) {
        EXPECT_EQ(j.caption(), "Gerenciador e-Doc");
        EXPECT_EQ(controle<platform::ui::Label>(j, "lblAmbiente")->text(), "Homologação") << "the status read at show";
        // The click runs the whole road before it returns: the batch goes out, the verdict is
        // consulted and the XML is stored. That is why the progress lines can be checked on the
        // next statement.
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("NFe: ") + numero + QStringLiteral(" : Autorizado o uso da NF-e")))
            << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(controle<QWidget>(j, "btnEnvia")->isEnabled()) << "the buttons come back after the send";
    });
    EXPECT_EQ(coluna(id, "situacao").toString(), "A");
    EXPECT_FALSE(coluna(id, "numero_protocolo").toString().isEmpty());
    EXPECT_TRUE(coluna(id, "arquivo_nfe").toString().contains(QStringLiteral("<nfeProc")));
    EXPECT_FALSE(coluna(id, "data_autorizacao").isNull());
    // The returned record describes the situation after the send, not the one at opening: the note
    // went in as 'D' and comes back as 'A'. The key field is expected to stay empty, so callers
    // must read the key from the table.
    EXPECT_EQ(r.id_nota, id);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.descricao_situacao, "Autorizada");
    EXPECT_TRUE(r.chave_acesso.isEmpty());
    // ASSERT rather than EXPECT, since first() on an empty list below would crash the run instead
    // of failing the test.
    ASSERT_EQ(manager.lotes().size(), 1);
    // The batch text is order sensitive: two header lines, then INCLUIR opens the document and
    // SALVAR closes it. The count of 3 is the number of items of the demo note, so changing that
    // note's items changes this expectation.
    const QStringList lote = manager.lotes().first().split(u'\n');
    EXPECT_TRUE(lote.at(0).startsWith(QStringLiteral("NumLote=")));
    EXPECT_EQ(lote.at(1), "Formato=tx2");
    EXPECT_EQ(lote.at(2), "INCLUIR");
    EXPECT_EQ(lote.last(), "SALVAR");
    EXPECT_EQ(lote.count(QStringLiteral("INCLUIRITEM")), 3);
}

// One verdict script with the outcome it must lead to. The verdicts are given out in order, one
// per send of the document; an empty list or an empty entry leaves the fake manager to its default
// answer, which authorizes.
struct CasoLote {
    const char* nome;
    QList<VereditoManager> vereditos;
    const char* situacao;
    // descartada means the key must be among the discards the manager received; reenviada means
    // the document adds one more batch of its own.
    bool descartada, reenviada;
};

TEST_F(GerenciadorNFe, LoteDeCinquentaAplicaCadaVereditoEReenviaOEpecUmaVez)
{
    // The word and the code both count. REJEITADA with 225 returns the note to typing and discards
    // it on the server, but REJEITADA with 539 keeps it in processing with no discard, because a
    // duplicate means SEFAZ already has that number. AUTORIZADA with 105 also stays in processing:
    // the batch has not been judged yet.
    const QList<CasoLote> casos = {
        {"autorizada", {}, "A", false, false},
        {"denegada", {{QStringLiteral("DENEGADA"), QStringLiteral("302"), QStringLiteral("Uso Denegado: Irregularidade fiscal")}}, "G", false, false},
        {"rejeitada", {{QStringLiteral("REJEITADA"), QStringLiteral("225"), QStringLiteral("Falha no Schema XML")}}, "D", true, false},
        {"duplicidade", {{QStringLiteral("REJEITADA"), QStringLiteral("539"), QStringLiteral("Rejeicao: Duplicidade de NF-e")}}, "P", false, false},
        {"lote em processamento", {{QStringLiteral("AUTORIZADA"), QStringLiteral("105"), QStringLiteral("Lote em processamento")}}, "P", false, false},
        {"epec 468, reenviada e autorizada",
         {{QStringLiteral("REJEITADA"), QStringLiteral("468"), QStringLiteral("Rejeicao: EPEC nao compartilhado")}, {}}, "A", true, true},
        {"epec 468 duas vezes: um reenvio so",
         {{QStringLiteral("REJEITADA"), QStringLiteral("468"), QStringLiteral("Rejeicao: EPEC nao compartilhado")}}, "P", true, true},
    };
    // Fifty is the most one send accepts. With seven cases taken by i % 7, the first case gets 8
    // documents and the others 7 each, so each verdict lands on several rows, mixed with the rest.
    const QList<qint64> ids = loteDoRomaneio(50);
    // Verdicts are registered by access key, so this has to follow the creation of the copies.
    // Documents with no verdicts are skipped and take the default authorization.
    for (int i = 0; i < ids.size(); ++i)
        if (!casos[i % casos.size()].vereditos.isEmpty())
            manager.vereditos(chave(ids[i]), casos[i % casos.size()].vereditos);
    abreRomaneio([&](TF_eDoc& j) {
        j.b_SelecionarTodosClick();
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).filter(QStringLiteral("Código")).size() >= 2) << j.RichProgresso()->toPlainText().section(QStringLiteral("NFe 60049"), 1).left(1500).toStdString();
    });
    int reenvios = 0;
    // The same i % size rule as above pairs each document with its case again. If one of the two
    // loops changes, the other has to follow.
    for (int i = 0; i < ids.size(); ++i) {
        const CasoLote& c = casos[i % casos.size()];
        EXPECT_EQ(coluna(ids[i], "situacao").toString(), QLatin1String(c.situacao)) << c.nome;
        EXPECT_EQ(manager.descartadas().contains(chave(ids[i])), c.descartada) << c.nome;
        // Cases 5 and 6 are resent, 7 documents each, so the sum ends at 14 and the manager must
        // have received 1 + 14 = 15 batches. A second 468 must not start another resend, or the
        // count would go past 15.
        reenvios += c.reenviada ? 1 : 0;
    }
    const QStringList lotes = manager.lotes();
    ASSERT_EQ(lotes.size(), 1 + reenvios) << "one batch, then one resend per EPEC document";
    // The line breaks around the word matter: a plain count of INCLUIR would also match the
    // INCLUIRITEM lines.
    EXPECT_EQ(lotes.first().count(QStringLiteral("\nINCLUIR\n")), 50);
    for (int i = 1; i < lotes.size(); ++i) {
        // A resend carries a single document and the extra ignorarmodo=true after SALVAR; the
        // first batch goes without being checked for it.
        EXPECT_TRUE(lotes[i].endsWith(QStringLiteral("\nSALVAR\nignorarmodo=true")));
        EXPECT_EQ(lotes[i].count(QStringLiteral("\nINCLUIR\n")), 1);
    }
}

// The batch consult answers for a document the user did not tick: that line is passed over
// and the document keeps its situation; the ticked one takes its verdict.
TEST_F(GerenciadorNFe, LinhaDoLoteDeDocumentoNaoMarcadoEIgnorada)
{
    const QList<qint64> ids = loteDoRomaneio(2);
    // Builds one line of the batch consult answer, fields separated by bars. The placeholders are
    // out of order in the text: %2 is the number near the end and %3 the situation, so the
    // arguments must stay in the order key, number, situation.
    auto linha = [&](qint64 id, const char* situacao) {
        return QStringLiteral("150260000499999|%1|100|Autorizado o uso da NF-e|%3|N|||17/12/2026 10:00:00|%2|1||")
            .arg(chave(id), coluna(id, "numero_documento").toString(), QLatin1String(situacao));
    };
    // The other document's line comes last and would deny whatever row it were applied to.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                     QStringList{linha(ids[0], "AUTORIZADA") + QStringLiteral("\r\n") + linha(ids[1], "DENEGADA")});
    abreRomaneio([&](TF_eDoc& j) {
        // No selection button is pressed here: rows of the list arrive ticked, and clearing SEL on
        // ids[1] leaves ids[0] as the one document sent. The locate also leaves the cursor on the
        // unticked row, which a careless match by current row would then change.
        platform::db::Query& q = j.retornaQueryAtiva();
        ASSERT_TRUE(q.locate(QStringLiteral("ID_NOTA_FISCAL"), ids[1]));
        q.edit();
        q.fieldByName(QStringLiteral("SEL")).setAsInteger(0);
        q.post();
        j.btnEnviaClick();
    });
    EXPECT_EQ(coluna(ids[0], "situacao").toString(), "A");
    EXPECT_EQ(coluna(ids[1], "situacao").toString(), "D") << "not ticked, not sent: its line changes nothing";
    ASSERT_EQ(manager.lotes().size(), 1);
    EXPECT_EQ(manager.lotes().first().count(QStringLiteral("\nINCLUIR\n")), 1);
}

TEST_F(GerenciadorNFe, FsdaRegistradaCom999EContingenciaVerdeSem999FicaComoVeio)
{
    // Must be set before the form opens, because the mode is taken from the status read when it is
    // shown.
    manager.modo = QStringLiteral("FSDA");
    const QList<qint64> ids = loteDoRomaneio(2);
    // The send records FS-DA in the keys (35th digit) before the batch goes.
    auto chaveFsda = [&](qint64 id) {
        // Predicts the key the send will write. Index 34 is the 35th digit, the emission form; 34
        // digits + '5' + 8 digits make 43, and the check digit is computed again.
        const QString k = chave(id);
        return bizdb::demo::completaChaveAcesso(k.left(34) + u'5' + k.mid(35, 8));
    };
    // Scripted under the future key, since that is the one the manager will be asked about; a
    // verdict under the present key would not be matched. Only code 999 earns the green
    // contingency line. The same word REGISTRADA with 100 is shown as it came, in black.
    manager.vereditos(chaveFsda(ids[0]), {{QStringLiteral("REGISTRADA"), QStringLiteral("999"), QStringLiteral("FS-DA registrada")}});
    manager.vereditos(chaveFsda(ids[1]), {{QStringLiteral("REGISTRADA"), QStringLiteral("100"), QStringLiteral("Documento registrado")}});
    abreRomaneio([&](TF_eDoc& j) {
        EXPECT_EQ(controle<QComboBox>(j, "comboModo")->currentText(), "FS-DA");
        EXPECT_TRUE(platform::ui::visibleFlag(controle<QWidget>(j, "GroupBoxMotivoContingencia")));
        // In a contingency mode the send is refused until a reason is chosen. Item 0 is the text
        // later found in justificativa_contingencia.
        controle<QComboBox>(j, "ComboBoxMotivoContingencia")->setCurrentIndex(0);
        j.b_SelecionarTodosClick();
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("NFe: 60000 : NFe emitida em Contingência FS-DA")))
            << j.RichProgresso()->toPlainText().toStdString();
        EXPECT_TRUE(linhas(j, ResultColor::Black).contains(QStringLiteral("NFe: 60001 : Código 100  Documento registrado")));
    });
    // Both documents end alike in the table, whatever the colour of their line: still in
    // processing, because a contingency registration is not an authorization.
    for (qint64 id : ids) {
        EXPECT_EQ(coluna(id, "situacao").toString(), "P");
        EXPECT_EQ(coluna(id, "forma_emissao").toInt(), 5);
        EXPECT_EQ(coluna(id, "justificativa_contingencia").toString(), "Falha de comunicação");
        EXPECT_EQ(chave(id).mid(34, 1), "5") << "the key carries the emission form";
    }
}

TEST_F(GerenciadorNFe, CinquentaEUmaLinhas)
{
    // One more than the limit, the smallest list that brings up the question about the first 50.
    loteDoRomaneio(51);
    abreRomaneio([&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja selecionar apenas as 50 primeiras NFe´s ?").answer(ModalResult::Yes);
        j.b_SelecionarTodosClick();
        platform::db::Query& q = j.Q_Romaneio();
        int marcadas = 0;
        for (q.first(); !q.eof(); q.next())
            marcadas += int(q.fieldByName(QStringLiteral("SEL")).asInteger());
        EXPECT_EQ(marcadas, 50);
        // Stands on the 51st row to prove that Yes cuts at the end of the list and does not drop
        // some row in the middle.
        q.last();
        EXPECT_EQ(q.fieldByName(QStringLiteral("SEL")).asInteger(), 0) << "the 51st row stays unmarked";

        // Answering No marks all 51 rows. The limit is then enforced by the send itself, which
        // warns and sends nothing, so the question is a convenience and the send check is the real
        // guard.
        tui::dialogs().expect(MsgKind::Confirmation, "50 primeiras").answer(ModalResult::No);
        j.b_SelecionarTodosClick();
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Envio não permitido, selecione no máximo 50 NFe´s");
        j.btnEnviaClick();
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido resolver NFe em Processamento!");
        j.btnResolveClick();
        // The first click takes the 51 marks to 0 and the second back to 51. A click that only
        // cleared, or only set, would fail one way or the other.
        j.b_InverterSelecaoClick();
        j.b_InverterSelecaoClick();
        marcadas = 0;
        for (q.first(); !q.eof(); q.next())
            marcadas += int(q.fieldByName(QStringLiteral("SEL")).asInteger());
        EXPECT_EQ(marcadas, 51) << "inverting twice restores the marks";
    });
    EXPECT_TRUE(manager.lotes().isEmpty());
    // Opening the list consumed its clausula_in row; one left behind would be picked up by the
    // next selection using key 14.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 14")).toInt(), 0);
}

TEST_F(GerenciadorNFe, ResolveSoMudaASituacaoQuandoEla_E_Conhecida)
{
    const qint64 id = idNFe("P");
    const QString k = chave(id);
    // Here %2 is the situation and %3 the number. The lines are built while the table of cases is
    // filled, before any case changes the row.
    auto linha = [&](const char* situacao) {
        return QStringLiteral("150260000499999|%1|100|Autorizado o uso da NF-e|%2|N|||17/12/2026 10:00:00|%3|1|")
            .arg(k, QLatin1String(situacao), coluna(id, "numero_documento").toString());
    };
    // Each case gives the consult answers in order, the reply to the resolve, and the final
    // situation. Only a manager that does not know the document sends it back to typing. An
    // expired certificate says nothing about the document, so it stays in processing. In the third
    // case the resolve fails, but the second consult finds it authorized and that answer wins.
    const struct {
        const char* nome;
        QStringList consultas;
        QString resolve;
        const char* situacao;
    } casos[] = {
        {"servidor sem o documento", {linha("RECEBIDA")},
         QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|Documento nao encontrado"), "D"},
        {"certificado vencido", {linha("RECEBIDA")},
         QStringLiteral("EXCEPTION|EspdManNFeException|Certificado vencido em 01/12/2026"), "P"},
        {"autorizada enquanto isso", {linha("RECEBIDA"), linha("AUTORIZADA")},
         QStringLiteral("EXCEPTION|EspdManNFeResolveException|Falha de comunicacao com a SEFAZ"), "A"},
    };
    // Gives the manager the XML it will serve in the third case; storing the authorization needs
    // it, and the last assertion of the test compares it.
    manager.documento(DocumentoManager{k, QStringLiteral("AUTORIZADA"), QStringLiteral("100"), {}, {}, {},
                                       QStringLiteral("<nfeProc>xml</nfeProc>")});
    for (const auto& c : casos) {
        // Earlier cases leave the note in 'D' or 'A', and resolve accepts only 'P', so the
        // starting state is put back before each round.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P', numero_protocolo = NULL WHERE id_nota_fiscal = :1"),
                       {id});
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/consulta"), c.consultas);
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/resolve"), QStringList{c.resolve});
        abre(id, [&](TF_eDoc& j) { j.btnResolveClick(); });
        delete F_eDoc;
        EXPECT_EQ(coluna(id, "situacao").toString(), QLatin1String(c.situacao)) << c.nome;
        // A discard followed by a new send could duplicate a document SEFAZ had already accepted,
        // so none of the three outcomes may ask for one.
        EXPECT_TRUE(manager.descartadas().isEmpty()) << c.nome << ": no discard while SEFAZ may hold the document";
    }
    EXPECT_EQ(coluna(id, "arquivo_nfe").toString(), "<nfeProc>xml</nfeProc>");
}

TEST_F(GerenciadorNFe, ResolveDeUmDocumentoRecebidoOAutoriza)
{
    const qint64 id = idNFe("P");
    // The manager knows the document but only as received, code 103, so the consult alone cannot
    // close it; the resolve request is what brings the authorization.
    manager.documento(DocumentoManager{chave(id), QStringLiteral("RECEBIDA"), QStringLiteral("103"), QStringLiteral("Lote recebido"),
                                       coluna(id, "numero_documento").toString(), QStringLiteral("1"), {}});
    abre(id, [&](TF_eDoc& j) {
        j.btnResolveClick();
        EXPECT_TRUE(linhas(j, ResultColor::Green).filter(QStringLiteral("Autorizado o uso da NF-e")).size() == 1)
            << j.RichProgresso()->toPlainText().toStdString();
    });
    EXPECT_EQ(coluna(id, "situacao").toString(), "A");
    const auto pedidos = manager.requisicoes();
    // Checks that the resolve really went out, and with the full 44-digit key, rather than the
    // form reaching 'A' by the consult alone.
    const bool resolveu = std::any_of(pedidos.begin(), pedidos.end(), [](const auto& r) {
        return r.caminho == QLatin1String("/ManagerAPIWeb/nfe/resolve") && r.campos.value(QStringLiteral("chaveNota")).size() == 44;
    });
    EXPECT_TRUE(resolveu);
}

TEST_F(GerenciadorNFe, XmlComExcecaoNaoGravaNadaENotaFicaEmProcessamento)
{
    const qint64 id = idNFe("D");
    // The batch consult answers without the XML, and the XML request with an exception.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/xml"), QStringList{QStringLiteral("EXCEPTION|EspdManNFeXmlException|Indisponivel")});
    // The consult says authorized, yet the note may not be recorded as such until its XML has been
    // obtained.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                     QStringList{QStringLiteral("150260000400001|%1|100|Autorizado o uso da NF-e|AUTORIZADA|N|||17/12/2026 10:11:12|1|1|")
                                     .arg(chave(id))});
    abre(id, [&](TF_eDoc& j) {
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).filter(QStringLiteral("Falha ao obter o XML da NFe!")).size() == 1)
            << j.RichProgresso()->toPlainText().toStdString();
    });
    // Protocol and XML are stored together or not at all. The note stays 'P', which is the
    // situation resolve accepts, so the user can fetch the result later.
    EXPECT_EQ(coluna(id, "situacao").toString(), "P");
    EXPECT_TRUE(coluna(id, "numero_protocolo").isNull());
    EXPECT_TRUE(coluna(id, "arquivo_nfe").isNull());
}

TEST_F(GerenciadorNFe, FalhaAoMontarOLoteDeixaTudoEmDigitacaoSemEnvio)
{
    const QList<qint64> ids = loteDoRomaneio(3);
    // Two documents are complete and one has no key, so the failure happens while the batch is
    // being put together.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = NULL WHERE id_nota_fiscal = :1"), {ids[2]});
    abreRomaneio([&](TF_eDoc& j) {
        j.b_SelecionarTodosClick();
        j.btnEnviaClick();
        EXPECT_TRUE(linhas(j, ResultColor::Red).contains(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!")));
    });
    // All three stay in typing, the two good ones included: the change to processing belongs to a
    // batch that has been built whole, and none left.
    for (qint64 id : ids)
        EXPECT_EQ(coluna(id, "situacao").toString(), "D");
    EXPECT_TRUE(manager.lotes().isEmpty());
}

TEST_F(GerenciadorNFe, RespostasRuinsTerminamEmVermelhoSemMudarONaoLido)
{
    const QList<qint64> ids = loteDoRomaneio(2);
    // Each entry is an HTTP status, a body and a flag that cuts the reply short. The last two
    // cases show where the red text comes from: the status for an error page, and the class and
    // message fields for an EXCEPTION reply sent with status 200.
    const struct {
        const char* nome;
        QList<korva::test::RespostaManager> envia;
        const char* vermelho;
    } casos[] = {
        {"vazia", {{200, "", false}}, "não enviou resposta"},
        {"cortada", {{200, QByteArray(400, 'x'), true}}, ""},
        {"página de erro", {{500, "<html><body>Internal Server Error</body></html>", false}}, "HTTP 500"},
        {"exceção", {{200, "EXCEPTION|EspdManNFeEnviaException|Lote recusado", false}}, "EspdManNFeEnviaException Lote recusado"},
    };
    for (const auto& c : casos) {
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/envia"), c.envia);
        abreRomaneio([&](TF_eDoc& j) {
            j.b_SelecionarTodosClick();
            j.btnEnviaClick();
            EXPECT_FALSE(linhas(j, ResultColor::Red).filter(QString::fromUtf8(c.vermelho)).isEmpty())
                << c.nome << ": " << j.RichProgresso()->toPlainText().toStdString();
        });
        delete F_eDoc;
        for (qint64 id : ids) {
            // Once the batch was handed over, a bad reply does not prove the server ignored it.
            // Going back to 'D' would invite a second send, so the notes wait in 'P' for the
            // resolve.
            EXPECT_EQ(coluna(id, "situacao").toString(), "P") << c.nome << ": handed to the server, kept for the resolve";
            EXPECT_TRUE(coluna(id, "numero_protocolo").isNull());
        }
        // Prepares the next round: the copies have ids from 70000 up and must be in typing to be
        // sent, and the opening has used up the clausula_in row.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal >= 70000"));
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 9001)"));
    }
    // A consult line the program cannot read is a red line; the others go on.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/envia"), QStringList{QStringLiteral("OK|Lote recebido")});
    // The first line has 3 fields, too few to read; the second is complete. A parser that stopped
    // at the first bad line would leave ids[1] in processing.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                     QStringList{QStringLiteral("1|%1|100\r\n150260000400002|%2|100|Autorizado o uso da NF-e|AUTORIZADA|N|||17/12/2026 10:11:12|60001|1|")
                                     .arg(chave(ids[0]), chave(ids[1]))});
    // ids[1] needs an XML to be served, or it would stop at 'P' for that reason and hide what is
    // being tested.
    manager.documento(DocumentoManager{chave(ids[1]), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), {}, {}, {},
                                       QStringLiteral("<nfeProc/>")});
    abreRomaneio([&](TF_eDoc& j) {
        j.b_SelecionarTodosClick();
        j.btnEnviaClick();
        EXPECT_EQ(linhas(j, ResultColor::Red).filter(QStringLiteral("campo(s)")).size(), 1) << j.RichProgresso()->toPlainText().toStdString();
    });
    EXPECT_EQ(coluna(ids[0], "situacao").toString(), "P");
    EXPECT_EQ(coluna(ids[1], "situacao").toString(), "A");
}

TEST_F(GerenciadorNFe, RecusasDoEnvioEDoResolve)
{
    // An authorized note is refused by both buttons, each with its own message; the send points
    // the user to the resolve.
    abre(idNFe("A"), [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver");
        j.btnEnviaClick();
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é permitido resolver NFe em Processamento!");
        j.btnResolveClick();
    });
    delete F_eDoc;
    manager.modo = QStringLiteral("EPEC");
    abre(idNFe("D"), [&](TF_eDoc& j) {
        EXPECT_EQ(controle<QComboBox>(j, "comboModo")->currentText(), "EPEC");
        // No reason has been picked yet, so the send stops before building anything.
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Informe o motivo da Contingência para prosseguir! ");
        j.btnEnviaClick();
        // The note is in 'D', which resolve would also refuse, but the message expected is the one
        // about the mode: the mode is checked before the situation.
        tui::dialogs().expect(MsgKind::Warning, "Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        j.btnResolveClick();
    });
    EXPECT_TRUE(manager.lotes().isEmpty());
}

TEST_F(GerenciadorNFe, ManagerForaDoArNaAberturaImpedeEnvioResolveECancelamento)
{
    // Points the program at a port where the loopback manager does not listen, so the connection
    // itself fails, unlike the bad replies tested above.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_porta = '1' WHERE codigo_empresa = 1"));
    const qint64 id = idNFe("D");
    // Expected before abre because the error appears during the opening, ahead of the handler.
    tui::dialogs().expect(MsgKind::Error, "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r");
    abre(id, [&](TF_eDoc& j) {
        // The failed opening leaves the form without control, and that flag is what blocks the
        // three buttons below.
        EXPECT_TRUE(j.FSemControle());
        EXPECT_TRUE(platform::ui::visibleFlag(controle<QWidget>(j, "pnlStatusComunicacaoManager")));
        EXPECT_TRUE(controle<QPlainTextEdit>(j, "MemoMensagemFalhaComunicacao")
                        ->toPlainText()
                        .endsWith(QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.")));
        tui::dialogs().expect(MsgKind::Warning, "Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.");
        // Each button warns and then throws Abort, which ends the click without a further message.
        // It has to be caught here, inside the handler, or it would unwind through the modal call.
        EXPECT_THROW(j.btnEnviaClick(), platform::db::Abort);
        tui::dialogs().expect(MsgKind::Warning, "Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.");
        EXPECT_THROW(j.btnResolveClick(), platform::db::Abort);
        tui::dialogs().expect(MsgKind::Warning, "Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
        EXPECT_THROW(j.btnCancelaClick(), platform::db::Abort);
    });
    EXPECT_EQ(coluna(id, "situacao").toString(), "D");
}

TEST_F(GerenciadorNFe, ConfiguracaoAusenteMostraSuaMensagemUmaVezENaoEnvia)
{
    // A null group fails while the parameters are loaded, before any address is contacted.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_grupo = NULL WHERE codigo_empresa = 1"));
    tui::dialogs().expect(MsgKind::Error, "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r"
                                          "Atenção! Grupo não configurado!");
    tui::dialogs().setAutoAnswerOk(true);
    abre(idNFe("D"), [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Warning, "Processo sem Controle.");
        EXPECT_THROW(j.btnEnviaClick(), platform::db::Abort);
    });
    // Not even the status or certificate request went out, so the configuration check comes ahead
    // of all the traffic of the opening.
    EXPECT_TRUE(manager.requisicoes().isEmpty());
}

// The status reply read into the status group: the mode word picks the combo's item (an
// unknown word keeps the item and the reason group follows it), the contingency and normal
// services lose their code and separator; the reason list keeps its non-blank items unselected.
TEST_F(GerenciadorNFe, StatusNoGrupoEMotivosDaContingencia)
{
    // The order of the entries is part of the test, since they all run on one open form. OUTRO is
    // unknown and keeps the item before it: after FS it stays at 1 with the reason group shown,
    // and after Normal it stays at 0 with the group hidden. FS and FSDA share item 1, SVCAN and
    // SVCRS item 2.
    const struct {
        const char* modo;
        int indice;
        bool motivo;
    } casos[] = {
        {"Normal", 0, false}, {"FS", 1, true}, {"OUTRO", 1, true}, {"SVCAN", 2, true}, {"FSDA", 1, true},
        {"SVCRS", 2, true},   {"EPEC", 3, true}, {"Normal", 0, false}, {"OUTRO", 0, false},
    };
    abre(idNFe("D"), [&](TF_eDoc& j) {
        auto* combo = controle<QComboBox>(j, "comboModo");
        for (const auto& c : casos) {
            SCOPED_TRACE(c.modo);
            // A reply in name=value lines, followed by a statistics section that must not disturb
            // the status. From "107|Serviço em Operação" the label keeps only what follows the
            // bar.
            const QString modo = j.validarStatus(QStringLiteral("AMBIENTE=Homologação\r\nMODOATUAL=%1\r\nSCAN=107|Serviço SCAN em Operação\r\n"
                                                                "NORMAL=107|Serviço em Operação\r\n[Estatística]\r\nEnviados=3")
                                                     .arg(QLatin1String(c.modo)));
            EXPECT_EQ(modo, QLatin1String(c.modo));
            EXPECT_EQ(combo->currentIndex(), c.indice);
            EXPECT_EQ(platform::ui::visibleFlag(controle<QWidget>(j, "GroupBoxMotivoContingencia")), c.motivo);
            EXPECT_EQ(controle<platform::ui::Label>(j, "lblAmbiente")->text(), "Homologação");
            EXPECT_EQ(controle<platform::ui::Label>(j, "lblScan")->text(), "Serviço SCAN em Operação");
            EXPECT_EQ(controle<platform::ui::Label>(j, "lblSefaz")->text(), "Serviço em Operação");
        }
        // Splitting at the semicolons gives four pieces, of which the blank one in the middle and
        // the empty one at the end are dropped, leaving 2.
        j.carregarMotivosContingencia(QStringLiteral("Falha na SEFAZ; ;Sem internet;"));
        auto* motivos = controle<QComboBox>(j, "ComboBoxMotivoContingencia");
        ASSERT_EQ(motivos->count(), 2);
        EXPECT_EQ(motivos->itemText(0), "Falha na SEFAZ");
        EXPECT_EQ(motivos->itemText(1), "Sem internet");
        // Nothing is preselected, so the user has to choose; the send relies on this to tell that
        // no reason was given.
        EXPECT_EQ(motivos->currentIndex(), -1);
    });
}

TEST_F(GerenciadorNFe, ModosPalavrasDoServidorNaoVoltaAtrasEFsdaDesabilitado)
{
    abre(idNFe("D"), [&](TF_eDoc& j) {
        auto* combo = controle<QComboBox>(j, "comboModo");
        // The contingency service offered in item 2 depends on the state of the company, so this
        // text follows the demo data.
        EXPECT_EQ(combo->itemText(2), "SVC-RS") << "company 1 is in Mato Grosso do Sul";
        combo->setCurrentIndex(2);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente mudar o Modo de Transmissão?").answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Information, "Modo de Emissão alterado com sucesso para Contingência SVC-RS\rInforme o Motivo da Contingência.");
        // The handlers are called by hand, in the order change then close-up. One confirmation is
        // expected for the pair, so only one of them may ask.
        j.comboModoChange();
        j.comboModoCloseUp();
        EXPECT_EQ(manager.modo, "SVCRS");
        EXPECT_TRUE(platform::ui::visibleFlag(controle<QWidget>(j, "GroupBoxMotivoContingencia")));

        // No keeps the mode the server has: the combo goes back, the next send records it.
        combo->setCurrentIndex(3);
        // The combo already shows item 3 when the question appears, so a No has to undo the
        // visible choice as well as skip the request.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente mudar o Modo de Transmissão?").answer(ModalResult::No);
        j.comboModoChange();
        j.comboModoCloseUp();
        EXPECT_EQ(combo->currentText(), "SVC-RS");
        // Emission form 7 is SVC-RS. The send writes this form into the key, so a combo left on
        // the refused mode would record a contingency the server is not in.
        EXPECT_EQ(j.formaEmissaoSelecionada().codigo, 7);
        EXPECT_EQ(manager.modo, "SVCRS");

        combo->setCurrentIndex(0);
        tui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Information, "Modo de Emissão alterado com sucesso para Normal");
        j.comboModoCloseUp();
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>(j, "GroupBoxMotivoContingencia")));
        EXPECT_EQ(manager.modo, "Normal");

        // The captions are filled by carregarModosNFe, so the flag must be set before it runs for
        // the item to show as disabled.
        j.setVPermiteContigenciaFSDA(false);
        edoc::nfe(j).carregarModosNFe();
        EXPECT_EQ(combo->itemText(1), "FS-DA (Desabilitado)");
        // The item can still be picked; the refusal comes at close-up, which warns, puts Normal
        // back and asks for no confirmation.
        combo->setCurrentIndex(1);
        tui::dialogs().expect(MsgKind::Warning, "O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
        j.comboModoCloseUp();
        EXPECT_EQ(combo->currentIndex(), 0);
    });
}

TEST_F(GerenciadorNFe, StatusComCertificadoVencidoDevolveOBotaoDepoisDoIntervalo)
{
    // The status request itself answers with the certificate exception, so the failure is met
    // while the form is opening.
    manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/status"),
                     QStringList{QStringLiteral("EXCEPTION|EspdManException|CERTIFICADO VENCIDO EM 01/12/2026 23:59:59 - renove")});
    abre(idNFe("D"), [&](TF_eDoc& j) {
        auto* botao = controle<QWidget>(j, "btnAtualizaStatus");
        EXPECT_TRUE(controle<QPlainTextEdit>(j, "MemoMensagemFalhaComunicacao")->toPlainText().contains(
            QStringLiteral("Atenção! CERTIFICADO VENCIDO EM 01/12/2026 23:59:59 ")));
        EXPECT_FALSE(botao->isEnabled());
        auto* timer = j.findChild<QTimer*>(QStringLiteral("TimerAtualizaStatus"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        // In milliseconds: 180000 is 3 minutes, during which the refresh button stays disabled.
        EXPECT_EQ(timer->interval(), 180000);
        // Called directly instead of waiting the 3 minutes. It must also stop the timer, or it
        // would go on firing after the button is back.
        j.TimerAtualizaStatusTimer();
        EXPECT_TRUE(botao->isEnabled());
        EXPECT_FALSE(timer->isActive());
    });
}

TEST_F(GerenciadorNFe, CertificadoAvisaPelosDiasQueFaltam)
{
    const struct {
        int dias;
        const char* aviso;
    } casos[] = {{49, "Faltam 49 Dia(s) para vencer o Certificado Digital!"}, {50, ""},
                 {0, "O Certificado Digital Vence Hoje!"},                   {-3, "O Certificado Digital expirou!"}};
    // Expiry dates are counted from today, so the cases do not go stale, and noon shows that whole
    // days are compared rather than hours. At 0 days and at -3 the countdown gives way to its own
    // wording.
    for (const auto& c : casos) {
        manager.vencimentoCertificado = QDateTime(QDate::currentDate().addDays(c.dias), QTime(12, 0)).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        abre(idNFe("D"), [&](TF_eDoc& j) {
            EXPECT_EQ(controle<QLabel>(j, "lblInfoCertificado")->text(), QString::fromUtf8(c.aviso)) << c.dias;
            EXPECT_EQ(controle<QLabel>(j, "lblInfoDataCertificado")->text(), manager.vencimentoCertificado);
        });
        delete F_eDoc;
    }
    // Group, CNPJ and city travel encoded.
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_grupo = 'VALE&CNPJ=1' WHERE codigo_empresa = 1"));
    // The manager has to be told the new group as well, as it would otherwise not recognise the
    // requests.
    manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALE&CNPJ=1"), QStringLiteral("valeverde"),
                    QStringLiteral("senha-de-teste")});
    abre(idNFe("D"), [](TF_eDoc&) {});
    const auto pedidos = manager.requisicoes();
    // The requests of the four earlier openings are still in the list; looking for '&' in the
    // group picks one made after the change.
    const auto certificado = std::find_if(pedidos.begin(), pedidos.end(), [](const auto& r) {
        return r.campos.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO")) && r.campos.value(QStringLiteral("Grupo")).contains(u'&');
    });
    ASSERT_NE(certificado, pedidos.end());
    EXPECT_EQ(certificado->campos.value(QStringLiteral("Grupo")), "VALE&CNPJ=1");
    EXPECT_EQ(certificado->campos.value(QStringLiteral("CNPJ")), "12345678000195");
}

TEST_F(GerenciadorNFe, CancelamentoRecusaNaoAutorizadasEAceitaAEmitidaEmScan)
{
    const qint64 autorizada = idNFe("A");
    abre(idNFe("D"), [&](TF_eDoc& j) {
        // The check reads the selected rows from this query, the same ones the cancellation would
        // act on.
        platform::db::Query& sel = j.selecionarNFe();
        tui::dialogs().expect(MsgKind::Warning, "Não é permitido o cancelamento da(s) nota(s) ");
        EXPECT_THROW(j.verificaSelecaoCancelamento(sel), platform::db::Abort);
    });
    delete F_eDoc;
    // Emission form 3 is SCAN. The note stays authorized, so only its form of emission is put to
    // the test.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_emissao = 3 WHERE id_nota_fiscal = :1"), {autorizada});
    abre(autorizada, [&](TF_eDoc& j) {
        EXPECT_NO_THROW(j.verificaSelecaoCancelamento(j.selecionarNFe())) << "a SCAN document is cancelled in its own form";
        EXPECT_EQ(j.vTipoDocumentoCancelamento(), "0");
        // The same document passed a moment ago, so the flag alone causes the refusal: linked ICMS
        // payment slips block the cancellation.
        j.setV_ExistGuiaRecolhimento(true);
        tui::dialogs().expect(MsgKind::Warning, "Guia(s) de Recolhimento de ICMS vinculada(s)");
        EXPECT_THROW(j.verificaSelecaoCancelamento(j.selecionarNFe()), platform::db::Abort);
    });
}

TEST_F(GerenciadorNFe, BotoesEConteudoDaPaginaNFe)
{
    const qint64 cancelada = idNFe("C");
    abre(cancelada, [&](TF_eDoc& j) {
        EXPECT_TRUE(platform::ui::visibleFlag(controle<QWidget>(j, "GroupCancelamento")));
        EXPECT_FALSE(controle<QLabel>(j, "DBText13")->text().isEmpty()) << "the cancellation protocol";
        // The two arguments act on different groups of buttons: the first turns the send off while
        // the second keeps the receipt and the documents available.
        j.habilitaBotoesNFe(false, true);
        EXPECT_FALSE(controle<QWidget>(j, "btnEnvia")->isEnabled());
        EXPECT_TRUE(controle<QWidget>(j, "btnComprovante")->isEnabled());
        EXPECT_TRUE(controle<QWidget>(j, "btnDocumentos")->isEnabled());
    });
    delete F_eDoc;
    // A document another company issued is not shown by the manager.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET emitente = 1 WHERE id_nota_fiscal = :1"), {cancelada});
    // Opened without abre: the warning ends the call before the form is shown, so a modal handler
    // would have nothing to serve.
    F_eDoc = new TF_eDoc(nullptr);
    tui::dialogs().expect(MsgKind::Warning, "Nenhum documento eletrônico (Próprio) a ser gerenciado");
    const TNFe r = F_eDoc->gerenciarNFe(int(cancelada));
    // With nothing to manage the caller receives an empty record, and id 0 is how it can tell.
    EXPECT_EQ(r.id_nota, 0);
    // A company that does not issue NF-e gets the print panel and no request.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 1"));
    delete F_eDoc;
    // Counted before the opening, because the earlier ones in this test already made requests;
    // only the difference matters.
    const int antes = int(manager.requisicoes().size());
    abre(idNFe("D"), [&](TF_eDoc& j) {
        // The print panel takes the place of the main one, and the opening must skip the status
        // and certificate requests too, which the unchanged count proves.
        EXPECT_TRUE(platform::ui::visibleFlag(controle<QWidget>(j, "Pnl_Impressao")));
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>(j, "Panel1")));
        EXPECT_FALSE(controle<QWidget>(j, "BtnCancelaFormulario")->isEnabled());
    });
    EXPECT_EQ(manager.requisicoes().size(), antes);
}

} // namespace
