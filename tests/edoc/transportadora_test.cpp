// The carrier e-mail of the loads on the demo database (load 5001 of carrier 1, text 58):
// e-mails of at most ten invoices per load with "CONTINUE..." when the load goes on, the
// placeholders in any case, each load's own NF-e named, and the logs of a carrier without
// text or addresses; and the MDF-e page shown beside a load that has manifests.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/mdfe/PaginaMDFe.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <gtest/gtest.h>

using platform::ui::ResultColor;

namespace {

// Drives the manager window's carrier e-mail and its MDF-e page on the demo database, checking
// what is queued and logged rather than anything sent. The tests add invoices to a load, hand the
// window an open selection of NF-e, then compare the rows of the notification table and the lines
// of the progress box. The selection only points at loads: the e-mails list the invoices of the
// whole load. The last two tests leave e-mail aside and look at the visibility of the MDF-e tab
// and the list behind it.
class EmailTransportadora : public korva::test::BizDbTest {
protected:
    // `quantas` NF-e more on load `romaneio` (authorised, numbers from 16001).
    void notasNoRomaneio(int romaneio, int quantas, int primeiro = 58101)
    {
        for (int i = 0; i < quantas; ++i) {
            // Ids run on from primeiro while document numbers restart at 16001: 21 notes from the
            // default give ids 58101 to 58121 and numbers 16001 to 16021. A second call in one
            // test needs another primeiro, or the ids repeat.
            const int id = primeiro + i;
            // The id padded to 19 digits follows a fixed prefix of 25, giving the 44 digits of an
            // access key, different for each id.
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, chave_acesso, situacao,"
                                          " data_emissao, numero_documento) VALUES (:1, 1, :2, 'A', DATE '2026-12-10', :3)"),
                           {id, QStringLiteral("5026121234567800019555001%1").arg(id, 19, 10, QLatin1Char('0')), 16000 + id - primeiro + 1});
            // This row ties the NF-e to the load. It reuses the same id for its own key and for
            // id_nota_fiscal, so parameter 1 appears twice.
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie,"
                                          " sequencial_pedido, sequencial_romaneio, situacao, peso_bruto, valor_total, id_nota_fiscal)"
                                          " VALUES (:1, 1, :2, '1', 7001, :3, 'I', 100.5, 1000, :1)"),
                           {id, 16000 + id - primeiro + 1, romaneio});
        }
    }
    // The selection the page hands over: the given NF-e, authorised.
    std::unique_ptr<platform::db::Query> selecao(const QList<int>& ids)
    {
        // Each id becomes a literal row from DUAL, so a test controls the state column without
        // touching the stored NF-e.
        QStringList partes;
        for (int id : ids)
            partes << QStringLiteral("SELECT 'A' SITUACAO, %1 ID_NOTA_FISCAL, 1 CODIGO_EMPRESA FROM DUAL").arg(id);
        // The query is returned already open and owned by the caller, who keeps it alive while the
        // window reads it.
        auto q = std::make_unique<platform::db::Query>(partes.join(QStringLiteral(" UNION ALL ")));
        q->open();
        return q;
    }
    struct Email {
        QString assunto, mensagem, destinatario, remetente, chave;
        int empresa = 0;
    };
    QList<Email> emails()
    {
        // Ordering by the notification id makes the list index follow the ids, which the tests
        // rely on when they compare e[0] with e[1].
        platform::db::Query q(QStringLiteral("SELECT ASSUNTO, MENSAGEM, DESTINATARIO, REMETENTE, CHAVE, CODIGO_EMPRESA, TABELA, TIPO, ENVIADO"
                                             " FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_NFE.NOTA_FISCAL' ORDER BY ID_NOTIFICACAO"));
        q.open();
        QList<Email> r;
        for (q.first(); !q.eof(); q.next()) {
            // Checked for every row here, so each test that reads the queue also verifies that its
            // entries are e-mails still waiting to be sent.
            EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO")).asString(), "E");
            EXPECT_EQ(q.fieldByName(QStringLiteral("ENVIADO")).asInteger(), 0);
            r << Email{q.fieldByName(QStringLiteral("ASSUNTO")).asString(), q.fieldByName(QStringLiteral("MENSAGEM")).asString(),
                       q.fieldByName(QStringLiteral("DESTINATARIO")).asString(), q.fieldByName(QStringLiteral("REMETENTE")).asString(),
                       q.fieldByName(QStringLiteral("CHAVE")).asString(), int(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger())};
        }
        return r;
    }
    static QStringList log(TF_eDoc& j)
    {
        QStringList r;
        // Blank lines are skipped, and a line in another colour fails the test even when its text
        // is the expected one.
        for (const auto& l : j.RichProgresso()->lines())
            if (!l.text.isEmpty()) {
                EXPECT_EQ(l.color, ResultColor::Black) << l.text.toStdString();
                r << l.text;
            }
        return r;
    }
};

TEST_F(EmailTransportadora, VinteETresNotasSaoTresEmailsDeDezDezETres)
{
    // The demo load already holds two invoices, so 21 more make 23, split as 10, 10 and 3.
    notasNoRomaneio(5001, 21);
    TF_eDoc janela;
    // One NF-e of the load is enough to bring in the other 22.
    auto s = selecao({58001});
    janela.EnviarEmailTransportadora(*s);
    const QList<Email> e = emails();
    ASSERT_EQ(e.size(), 3);
    const int esperadas[] = {10, 10, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].mensagem.count(QStringLiteral("     Nota: ")), esperadas[i]);
        // The mark stands in the first two e-mails, which have a successor, and is absent from the
        // last.
        EXPECT_EQ(e[i].mensagem.contains(QLatin1String("CONTINUE...")), i < 2);
        EXPECT_EQ(e[i].assunto, "Carregamento 5001 - FRIGORIFICO VALE VERDE LTDA") << "each e-mail rebuilds the subject";
        EXPECT_TRUE(e[i].mensagem.startsWith(QStringLiteral("Prezada TRANSPORTES RIO PARDO LTDA, seguem as notas do romaneio 5001 no veículo HTK2B45:")))
            << e[i].mensagem.left(120).toStdString();
        EXPECT_EQ(e[i].destinatario, "expedicao@riopardo.com.br");
        EXPECT_EQ(e[i].remetente, "faturamento@valeverde.com.br");
        EXPECT_EQ(e[i].empresa, 1);
    }
    // The demo invoice 15001 is in the first e-mail; its figures show the decimal comma, with a
    // thousands point in the value but none in the weight.
    EXPECT_TRUE(e[0].mensagem.contains(QStringLiteral("     Pedido: 7001\r\n     Nota: 15001\r\n")));
    EXPECT_TRUE(e[0].mensagem.contains(QStringLiteral("     Peso Bruto: 10250,46 Kg \r\n     Valor Total: R$ 285.000,55\r\n\r\n")));
    // The sent line is written once per e-mail, not once per load, hence three equal lines between
    // the opening and closing ones.
    EXPECT_EQ(log(janela), (QStringList{"Enviando e-mail para Transportadora ...", "E-mail do Romaneio (5001) enviado para Transportadora (1).",
                                        "E-mail do Romaneio (5001) enviado para Transportadora (1).",
                                        "E-mail do Romaneio (5001) enviado para Transportadora (1).",
                                        "Envio de email para Transportadora finalizado."}));
}

TEST_F(EmailTransportadora, DezNotasUmEmailSemContinuacaoEMarcasEmQualquerCaixa)
{
    // Eight more and the demo's two make exactly ten, the boundary: no second e-mail may start and
    // nothing may announce one.
    notasNoRomaneio(5001, 8);
    // One placeholder is in capitals and the other in mixed case; both must be replaced.
    conn().execute(QStringLiteral("UPDATE korva.auto_texto SET assunto = 'Placa <PLACA_VEICULO> / <Sequencial_Romaneio>' WHERE id_auto_texto = 58"));
    TF_eDoc janela;
    // Two selected NF-e of the same load must not queue that load twice.
    auto s = selecao({58001, 58002});
    janela.EnviarEmailTransportadora(*s);
    const QList<Email> e = emails();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].mensagem.count(QStringLiteral("     Nota: ")), 10);
    EXPECT_FALSE(e[0].mensagem.contains(QLatin1String("CONTINUE...")));
    EXPECT_EQ(e[0].assunto, "Placa HTK2B45 / 5001");
}

TEST_F(EmailTransportadora, CadaRomaneioNomeiaSuasProprasNotas)
{
    // A second load of the same carrier: two e-mails, each naming its own load's NF-e.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, placa_veiculo)"
                                  " VALUES (5002, 1, 1, 'ABC1D23')"));
    // Starting at 58201 keeps this id clear of the default range.
    notasNoRomaneio(5002, 1, 58201);
    TF_eDoc janela;
    auto s = selecao({58001, 58201});
    janela.EnviarEmailTransportadora(*s);
    const QList<Email> e = emails();
    ASSERT_EQ(e.size(), 2);
    // Load 5002 comes first although the selection names the NF-e of 5001 first.
    EXPECT_EQ(e[0].chave, "58201") << "the newest load first, with its own NF-e";
    EXPECT_TRUE(e[0].assunto.startsWith(QLatin1String("Carregamento 5002")));
    // Load 5001 has both NF-e, so either may stand as the key; what matters is that 58201 does
    // not.
    EXPECT_TRUE(e[1].chave == "58001" || e[1].chave == "58002") << e[1].chave.toStdString();
}

TEST_F(EmailTransportadora, TransportadoraSemTextoSemEnderecoOuSemAviso)
{
    struct Caso {
        const char* descricao;
        const char* ajuste;
        QStringList log;
    };
    // A carrier with the notice switched off leaves the log empty, while a missing text or address
    // is reported between the opening and closing lines. The case that deletes the addresses must
    // stay last, because the reset at the end of the loop does not bring them back.
    const Caso casos[] = {
        {"sem aviso", "UPDATE korva_ven.transportadora SET enviar_email_transportadora = 0 WHERE sequencial_transportadora = 1", {}},
        {"sem texto", "UPDATE korva_ven.transportadora SET id_auto_texto = 999 WHERE sequencial_transportadora = 1",
         {"Enviando e-mail para Transportadora ...", "Texto de E-mail da Transportadora (1) não configurado!",
          "Envio de email para Transportadora finalizado."}},
        {"sem endereço", "DELETE FROM korva_ven.entidade_email WHERE id_entidade = 4",
         {"Enviando e-mail para Transportadora ...", "Nenhum e-mail da Transportadora (1) configurado!",
          "Envio de email para Transportadora finalizado."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        conn().execute(QString::fromLatin1(c.ajuste));
        TF_eDoc janela;
        auto s = selecao({58001});
        janela.EnviarEmailTransportadora(*s);
        EXPECT_TRUE(emails().isEmpty());
        EXPECT_EQ(log(janela), c.log);
        // Restores the flag and the text number, so the next case fails for its own reason only.
        conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET enviar_email_transportadora = 1, id_auto_texto = 58 WHERE sequencial_transportadora = 1"));
    }
    // A selection without an authorised NF-e queues nothing and says nothing.
    TF_eDoc janela;
    // The NF-e exists and belongs to a load; only the state 'D' in the selection keeps it from
    // being queued.
    platform::db::Query s(QStringLiteral("SELECT 'D' SITUACAO, 58001 ID_NOTA_FISCAL, 1 CODIGO_EMPRESA FROM DUAL"));
    s.open();
    janela.EnviarEmailTransportadora(s);
    EXPECT_TRUE(emails().isEmpty());
    EXPECT_TRUE(log(janela).isEmpty());
}

TEST_F(EmailTransportadora, PaginaMDFeAoLadoDoRomaneioComManifestos)
{
    edoc::RegistraMDFe();   // the MDF-e page the load road shows, as the module's start-up registers it
    TF_eDoc janela;
    // Hidden beforehand, so a visible tab can only come from the call that follows.
    janela.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->setTabVisible(false);
    janela.verificaMDFeRomaneioViagem(5001, 0);
    EXPECT_TRUE(janela.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->tabVisible());
    // A second window starts without the page state left by load 5001.
    TF_eDoc outra;
    outra.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->setTabVisible(false);
    outra.verificaMDFeRomaneioViagem(5099, 0);
    EXPECT_FALSE(outra.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->tabVisible()) << "a load without manifests";
}

// The load's manifests decide whether the MDF-e page is shown: any manifest of the load (of
// its master load when it is a child) or of the trip reloads the page's list with those closed
// for typing, which shows the page only when there are some; a load without any manifest
// leaves the list as it was. The list gives the manifests' identification and state only.
TEST_F(EmailTransportadora, ManifestosDoRomaneioMestreRecarregamAPaginaMDFe)
{
    const int fechados = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.mdfe WHERE sequencial_romaneio = 5001"
                                                      " AND situacao_fechamento = 'F'")).toInt();
    // With no closed manifests the cases for closed and open ones would expect the same row count.
    ASSERT_GT(fechados, 0);
    edoc::RegistraMDFe();   // the MDF-e page the load road shows, as the module's start-up registers it
    // The child load has no manifests of its own, so rows listed for 5098 must come from its
    // master 5001.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_romaneio_mestre)"
                                  " VALUES (5098, 1, 5001)"));
    struct Caso {
        const char* nome;
        int romaneio;
        const char* ajuste;
        bool visivel, recarregada;
        int linhas;
    };
    // The third case reopens the manifests of 5001 for good, so the two that count closed ones
    // must run before it. It also separates the two flags: the list is reloaded, yet with 0 rows
    // the page stays hidden.
    const Caso casos[] = {
        {"fechados para digitação", 5001, nullptr, true, true, fechados},
        {"romaneio filho mostra os do mestre", 5098, nullptr, true, true, fechados},
        {"manifestos ainda abertos", 5001, "UPDATE korva_fis.mdfe SET situacao_fechamento = NULL WHERE sequencial_romaneio = 5001",
         false, true, 0},
        {"romaneio sem manifestos", 5099, nullptr, false, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ajuste)
            conn().execute(QString::fromLatin1(c.ajuste));
        TF_eDoc janela;
        janela.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->setTabVisible(false);
        janela.verificaMDFeRomaneioViagem(c.romaneio, 0);
        EXPECT_EQ(janela.component<platform::ui::TabSheet>(QStringLiteral("TabSheetMDFe"))->tabVisible(), c.visivel);
        auto* grade = janela.findChild<platform::ui::Grid*>(QStringLiteral("cxGridDBTVMDFe"));
        // A missing grid, data source or dataset all end as null, which counts as a list not
        // reloaded.
        platform::db::Dataset* lista = grade && grade->dataSource() ? grade->dataSource()->dataset() : nullptr;
        // An active list with no rows still counts as reloaded, which tells open manifests apart
        // from a load that has none.
        EXPECT_EQ(lista && lista->active(), c.recarregada);
        // Rows and columns can be checked only on an open list.
        if (!lista || !lista->active())
            continue;
        EXPECT_EQ(lista->recordCount(), c.linhas);
        for (const char* coluna : {"ID_MDFE", "NUMERO_MDFE", "DESCRICAO_SITUACAO", "MODO", "DESCRICAO_TIPO_EMITENTE", "EMITENTE_CNPJ"})
            EXPECT_NE(lista->findField(QString::fromLatin1(coluna)), nullptr) << coluna;
        // These columns must be absent, since the list is limited to identification and state.
        for (const char* coluna : {"EMITENTE_NOME", "VEICULO1_PLACA", "TOTAL_VALOR_MERCADORIA_TRANSP", "TOTAL_QUANTIDADE_DOC"})
            EXPECT_EQ(lista->findField(QString::fromLatin1(coluna)), nullptr) << coluna;
    }
}

} // namespace
