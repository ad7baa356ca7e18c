// The list of the NF-e in EPEC contingency not yet authorised, over the manager opened on the
// demo database against the loopback manager: which documents are listed, the marks, the
// transmission through the resolve with its counters, the documents handled kept in the
// list, and the regeneration before the transmission.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/nfe/U_eDocContingenciaEPEC.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ResultPanel.h"

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::DocumentoManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Tests the list of pending EPEC documents on three NF-e that it creates both in the database and
// in the fake manager, where they are already authorised. The manager form is opened on the first
// one and the list is built over it inside the modal handler, so a test can set marks, click and
// read the counters. A transmission then has to carry the authorised state from the fake manager
// into the database. The old text stored in arquivo_tx2 serves as a tracer: where it is gone, the
// NF-e was regenerated, and where it remains, it was left alone.
class ContingenciaEPEC : public korva::test::GerenciadorTest {
protected:
    QList<qint64> ids;   // three EPEC NF-e in processing, in number order

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // Documents already in EPEC elsewhere in the demo stay out of the counts.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_emissao = 1 WHERE forma_emissao = 4"));
        for (int i = 0; i < 3; ++i) {
            const qint64 id = 910501 + i;
            // The prefix has 25 digits and the id is padded with zeros to 19, which gives the 44
            // digits of an NF-e access key. For 910501 the tail is 0000000000000910501, so the
            // three keys differ only in their last digit.
            const QString chave = QStringLiteral("4126121234567800019555001%1").arg(id, 19, 10, QLatin1Char('0'));
            // Situation 'P' with forma_emissao 4 is what brings a row into the list. The id is
            // also used as the invoice number sequencial_nota, which the test by origin relies on
            // when it attaches items to 910501.
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, origem,"
                                          " chave_acesso, situacao, forma_emissao, tipo_documento, serie, numero_documento, nome_dest,"
                                          " valor_total, arquivo_tx2, usuario_criacao, data_criacao)"
                                          " VALUES (:1, 1, :2, 'F', :3, 'P', 4, 1, '1', :4, 'Frigorífico Teste', 100, 'TX2 antigo',"
                                          " 'DEMO', SYSDATE)"),
                           {id, id, chave, 9105010 + i});
            // The fake manager knows the document by the same access key as the row above and
            // answers that it is authorised, so a query about it is enough to move the NF-e to
            // 'A'.
            DocumentoManager doc{chave, QStringLiteral("AUTORIZADA"), QStringLiteral("100"), QStringLiteral("Autorizado o uso da NF-e"),
                                 QString::number(9105010 + i), QStringLiteral("1"), QStringLiteral("<nfeProc>%1</nfeProc>").arg(id)};
            doc.protocolo = QStringLiteral("14126000091050%1").arg(i);
            doc.dataAutorizacao = QStringLiteral("17/12/2026 10:00:00");
            manager.documento(doc);
            ids << id;
        }
    }
    QVariant coluna(qint64 id, const char* c)
    {
        // A column name cannot be a bind parameter, so it is put into the text, while the id stays
        // bound. arg replaces %1 and leaves :1 for the database.
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    // The manager opened on the first EPEC document, the list created over it.
    void abre(const std::function<void(TF_eDoc&, TF_eDocContingenciaEPEC&)>& acao)
    {
        // The form stays allocated after the helper returns; tests that open it more than once
        // delete it between runs.
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& gerenciador = static_cast<TF_eDoc&>(f);
            // The list is a local of the handler, so it is destroyed before the manager's modal
            // ends. It is not shown modally here, which is why FormShow is called by hand to load
            // it.
            TF_eDocContingenciaEPEC lista(&gerenciador);
            lista.FormShow();
            acao(gerenciador, lista);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(ids.first()));
    }
    // Sets the mark on each listed row, to 1 or 0. Since documents in processing come marked when
    // the list opens, a test that wants a subset has to clear the others too.
    static void marca(TF_eDocContingenciaEPEC& l, const QList<qint64>& marcadas)
    {
        platform::db::Query& q = l.Q_Nota();
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(marcadas.contains(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
            q.post();
        }
    }
    // The ids come back in the order of the list, so comparing them with the fixture's ids also
    // checks that the list is sorted by number.
    static QList<qint64> marcadas(TF_eDocContingenciaEPEC& l)
    {
        QList<qint64> r;
        platform::db::Query& q = l.Q_Nota();
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("SEL")).asInteger() == 1)
                r << q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
        return r;
    }
    // Counts the requests of both kinds that can settle a document, a resolve or a query. The fake
    // manager's record covers the whole test, so the count does not restart between cases.
    int resolvidas() const
    {
        int n = 0;
        for (const auto& r : manager.requisicoes())
            n += r.caminho == QLatin1String("/ManagerAPIWeb/nfe/resolve") || r.caminho == QLatin1String("/ManagerAPIWeb/nfe/consulta");
        return n;
    }
};

TEST_F(ContingenciaEPEC, ListaCorrentesEMarcasVoltamAoPadraoAntesDeInverter)
{
    abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
        EXPECT_EQ(l.Q_Nota().recordCount(), 3);
        EXPECT_EQ(l.textoEnviados(), "0 / 3");
        EXPECT_EQ(l.textoErros(), "3") << "in processing counts as an error still";
        EXPECT_EQ(l.textoAutorizados(), "0");
        EXPECT_EQ(marcadas(l), ids) << "every document in processing comes marked";
        // Shows which marks the invert works from. Inverting the single mark on the second
        // document would leave the first and third marked; the list goes back to all three marked
        // and inverts that, which leaves none.
        marca(l, {ids[1]});
        l.b_InverterSelecaoClick();
        EXPECT_TRUE(marcadas(l).isEmpty()) << "the invert starts again from the query's marks";
        l.b_SelecionarTodosClick();
        EXPECT_EQ(marcadas(l), ids);
        l.b_DesmarcarTodosClick();
        EXPECT_TRUE(marcadas(l).isEmpty());
    });
}

TEST_F(ContingenciaEPEC, BotaoDoGerenciadorAbreAListaDosPendentes)
{
    edoc::RegistraNFe();
    int listas = 0;
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        static_cast<TF_eDoc&>(f).btnContingenciaClick();
        return ModalResult::Cancel;
    });
    // The list opens as a second modal from within the manager's handler, so both handlers are
    // registered before the manager is opened.
    tui::modal().when(QStringLiteral("F_eDocContingenciaEPEC"), [&](platform::ui::Form& f) {
        auto& lista = static_cast<TF_eDocContingenciaEPEC&>(f);
        lista.FormShow();
        // The count is checked after the manager closes. Without it, a button that opened nothing
        // would skip the checks in this handler and the test would still pass.
        ++listas;
        EXPECT_EQ(lista.Q_Nota().recordCount(), 3);
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarNFe(int(ids.first()));
    EXPECT_EQ(listas, 1) << "the pending EPEC button opens the list once";
}

TEST_F(ContingenciaEPEC, TransmissaoResolveOsListadosEMantemOsMarcados)
{
    // The case without marks must come first: the requests are counted from the start of the test,
    // and the expectation of none would fail after a run that transmitted.
    const struct {
        const char* nome;
        QList<int> marcadas;   // indexes into ids
        bool resolve;
    } casos[] = {
        {"nenhuma marcada: o aviso do gerenciador, nada resolvido", {}, false},
        {"uma marcada: todas resolvidas, a marcada segue listada", {1}, true},
    };
    for (const auto& c : casos) {
        // Puts the three documents back in processing, so a case does not depend on what the one
        // before it resolved.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal BETWEEN 910501 AND 910503"));
        QList<qint64> escolha;
        for (int i : c.marcadas)
            escolha << ids[i];
        abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
            marca(l, escolha);
            if (!c.resolve)
                tui::dialogs().expect(MsgKind::Warning, "Atenção! Selecione uma nota para prosseguir! ");
            l.B_GravaClick();
            const auto& linhas = l.RichProgresso()->lines();
            ASSERT_FALSE(linhas.empty()) << c.nome;
            // The closing line is expected in both cases, also when the warning stopped the
            // transmission.
            EXPECT_EQ(linhas.back().text, "Processo Concluído") << c.nome << l.RichProgresso()->toPlainText().toStdString();
            // Leaves only the lambda. The checks on the database after the opening still run for
            // this case.
            if (!c.resolve)
                return;
            EXPECT_EQ(l.textoEnviados(), "3 / 3") << l.RichProgresso()->toPlainText().toStdString() << c.nome << ": the counter is capped at the list's size";
            // Searches again after the transmission. The three documents are authorised by now and
            // would drop out of a list of pending ones; the marked one is retained, which gives
            // one row, one authorised and no errors.
            l.b_localizaClick();
            ASSERT_EQ(l.Q_Nota().recordCount(), 1) << l.RichProgresso()->toPlainText().toStdString() << c.nome << ": only the marked one is kept in the list";
            EXPECT_EQ(l.Q_Nota().fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger(), escolha.first()) << c.nome;
            EXPECT_EQ(l.textoAutorizados(), "1") << c.nome;
            EXPECT_EQ(l.textoErros(), "0") << c.nome;
        });
        delete F_eDoc;
        F_eDoc = nullptr;
        // Without a mark nothing changes, but with a single one the three documents become 'A':
        // the mark lets the transmission start and decides what stays listed, not what is
        // resolved.
        for (qint64 id : ids)
            EXPECT_EQ(coluna(id, "situacao").toString(), c.resolve ? "A" : "P") << c.nome << " " << id;
        EXPECT_EQ(resolvidas() > 0, c.resolve) << c.nome;
    }
}

TEST_F(ContingenciaEPEC, ResolverRegeraSoAsMarcadas)
{
    abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
        marca(l, {ids[0]});
        l.b_ResolverClick();
    });
    // Regeneration follows the mark, unlike the transmission. The marked NF-e loses its old text
    // and is authorised in the same click, while its unmarked neighbour keeps the text it had.
    EXPECT_TRUE(coluna(ids[0], "arquivo_tx2").isNull()) << "regenerated: its text is built again";
    EXPECT_EQ(coluna(ids[1], "arquivo_tx2").toString(), "TX2 antigo");
    EXPECT_EQ(coluna(ids[0], "situacao").toString(), "A");
}

TEST_F(ContingenciaEPEC, RegeracaoRecusadaInterrompeAntesDeQualquerPedido)
{
    abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
        marca(l, {ids[0], ids[2]});
        // Authorised by another station after the list was opened: it may not be regenerated.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = :1"), {ids[2]});
        // The error has to leave the click, not be swallowed by it. The two checks after it prove
        // that the buttons are enabled again on this path too, so the user can go on working with
        // the list.
        EXPECT_THROW(l.b_ResolverClick(), platform::db::Error);
        EXPECT_TRUE(l.component<platform::ui::SpeedButton>(QStringLiteral("b_Resolver"))->isEnabled()) << "the buttons come back";
        EXPECT_TRUE(l.component<platform::ui::SpeedButton>(QStringLiteral("B_Grava"))->isEnabled());
    });
    // Not even the first document, which could be regenerated, led to a request: one refusal among
    // the marked ones stops the transmission as a whole.
    EXPECT_EQ(resolvidas(), 0);
    EXPECT_EQ(coluna(ids[2], "arquivo_tx2").toString(), "TX2 antigo");
    EXPECT_EQ(coluna(ids[1], "situacao").toString(), "P");
}

// "Resolver" rebuilds a marked NF-e item by item from the table of its origin: a cattle purchase
// by species and by description (FE both), a customer return (DS) and a livestock return on an
// exit invoice (DE); the list shows the category, gross weight and entity name of its documents.
TEST_F(ContingenciaEPEC, RegeracaoPorOrigemRefazOsItensDaSuaTabela)
{
    struct Caso {
        const char* origem;
        QStringList itens;   // "origin:item" regenerated
    };
    // The origin selects the table that is searched. With FE the invoice 910501 yields species
    // item 81 and description item 91, while FEA and FEM yield one of them each. Item 82 belongs
    // to invoice 910502 and must not appear in any case. Origin F regenerates no items here, yet
    // its text is still expected to be cleared.
    const Caso casos[] = {
        {"FEA", {QStringLiteral("FEA:81")}},
        {"FEM", {QStringLiteral("FEM:91")}},
        {"FE", {QStringLiteral("FE:81"), QStringLiteral("FE:91")}},
        {"DS", {QStringLiteral("DS:71"), QStringLiteral("DS:72")}},
        {"DE", {QStringLiteral("DE:61")}},
        {"F", {}},
    };
    // The origins' items of document number 910501 (its entry or exit invoice 910501).
    for (const char* sql : {"INSERT INTO korva_pec.item_especie_nota (id_item_especie_nota, sequencial_nota_entrada) VALUES (81, 910501)",
                            "INSERT INTO korva_pec.item_especie_nota (id_item_especie_nota, sequencial_nota_entrada) VALUES (82, 910502)",
                            "INSERT INTO korva_pec.item_descricao_nota (id_item_descricao_nota, sequencial_nota_entrada) VALUES (91, 910501)",
                            "INSERT INTO korva_ven.devolucao_cliente (id_devolucao_cliente, sequencial_nota_entrada) VALUES (7001, 910501)",
                            "INSERT INTO korva_ven.devolucao_cliente_item (id_devolucao_cliente_item, id_devolucao_cliente) VALUES (71, 7001)",
                            "INSERT INTO korva_ven.devolucao_cliente_item (id_devolucao_cliente_item, id_devolucao_cliente) VALUES (72, 7001)",
                            "INSERT INTO korva_pec.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (6001, 910501)",
                            "INSERT INTO korva_pec.item_nota_devolucao (id_item_nota_devolucao, id_nota_devolucao) VALUES (61, 6001)"})
        conn().execute(QString::fromLatin1(sql));
    // The database session keeps the regenerated items under this key, in the way an Oracle
    // package variable lives as long as its session.
    const QString chave = QStringLiteral("korva_nfe.pkg_item_nota.itens_gerados");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET origem = :1, situacao = 'P', arquivo_tx2 = 'TX2 antigo'"
                                      " WHERE id_nota_fiscal = :2"),
                       {QString::fromLatin1(c.origem), ids[0]});
        // The connection is shared by the six cases, so the items of the previous origin would
        // otherwise still be there and be counted for this one.
        conn().session().packageState.remove(chave);
        abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
            marca(l, {ids[0]});
            l.b_ResolverClick();
        });
        delete F_eDoc;
        F_eDoc = nullptr;
        QStringList gerados = conn().session().packageState.value(chave).toStringList();
        // Sorted because the test is about which items were regenerated and not in which order,
        // for instance DS:71 and DS:72.
        gerados.sort();
        EXPECT_EQ(gerados, c.itens);
        EXPECT_TRUE(coluna(ids[0], "arquivo_tx2").isNull());
    }

    // The runs above resolved the whole list: back in processing, so it is listed again.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal IN (:1, :2, :3)"), {ids[0], ids[1], ids[2]});
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET id_entidade_dest = (SELECT MIN(id_entidade) FROM korva_ven.entidade)"
                                  " WHERE id_nota_fiscal = :1"),
                   {ids[1]});
    // The list takes the gross weight and the category from the exit invoice, which the fixture's
    // documents do not have, so one is created and tied to the second NF-e by its id. The weight
    // 1250.5 has an exact binary form.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, peso_bruto,"
                                  " sequencial_categoria_pedido) VALUES (910511, 1, :1, 1250.5,"
                                  " (SELECT MIN(sequencial_categoria_pedido) FROM korva_ven.categoria_pedido))"),
                   {ids[1]});
    abre([&](TF_eDoc&, TF_eDocContingenciaEPEC& l) {
        platform::db::Query& q = l.Q_Nota();
        // Moves the query to the prepared document and stops the test if it is not listed; the
        // fields would otherwise be read from another row.
        ASSERT_TRUE(q.locate(QStringLiteral("ID_NOTA_FISCAL"), ids[1]));
        // The expected text is read with the same MIN subquery that filled the row, so the test
        // does not depend on the names in the demo data.
        EXPECT_EQ(q.fieldByName(QStringLiteral("CATEGORIA")).asString(),
                  conn().scalar(QStringLiteral("SELECT descricao FROM korva_ven.categoria_pedido WHERE sequencial_categoria_pedido ="
                                               " (SELECT MIN(sequencial_categoria_pedido) FROM korva_ven.categoria_pedido)")).toString());
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat(), 1250.5);
        EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_ENTIDADE")).asString(),
                  conn().scalar(QStringLiteral("SELECT nome FROM korva_ven.entidade WHERE id_entidade = (SELECT MIN(id_entidade) FROM korva_ven.entidade)"))
                      .toString());
        // The comparison is exact, so the space at the end of the caption counts.
        EXPECT_EQ(l.component<platform::ui::Grid>(QStringLiteral("cxGridNFeTB"))->column(QStringLiteral("CATEGORIA"))->caption, "Categoria ");
    });
}

} // namespace
