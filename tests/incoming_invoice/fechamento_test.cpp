// Saving, closing and reopening an invoice in the editor on the demo database: the D/V/F
// classification from the divergence rows, the refusals of a close and of a reopen, the
// plain save that classifies, the settlement of warnings (directly and through the
// workflow), the reclassification webhook against a loopback server, and the close of a
// ten-item invoice with the n-th write of the database failing.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/support/sqlite/FailingVfs.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/fechamento/NotaEntradaDivergencias.h"
#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "incoming_invoice/fechamento/NotaEntradaRateio.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"
#include "shell/U_Login_Confirmacao.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QCoreApplication>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>
#include <memory>
#include <mutex>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- rules without a window

TEST(SituacaoSefaz, AutorizadaSoComoPalavraDaSituacao)
{
    // Each row pairs the text of a fiscal status with whether it counts as authorised. The text is
    // stored as a UTF-8 literal, because some rows carry accents, and is decoded at the call.
    struct Caso { const char* retorno; bool autorizada; };
    // The word has to stand by itself and without a negation before it. "100 - Autorizada" passes
    // in mixed case behind a code, while "DESAUTORIZADA" contains the same letters inside a longer
    // word and must fail. The negation is recognised with the accent, without it and in lower
    // case. An empty status is not authorised, so an absent answer can't let a close through.
    const Caso casos[] = {
        {"AUTORIZADA", true}, {"100 - Autorizada", true}, {"Autorizado o uso: AUTORIZADA", true},
        {"NÃO AUTORIZADA", false}, {"NAO AUTORIZADA", false}, {"não autorizada", false}, {"DESAUTORIZADA", false},
        {"CANCELADA", false}, {"NÃO LOCALIZADA", false}, {"", false},
    };
    // The raw text is streamed into the failure message, since the rows share one assertion and
    // would otherwise be indistinguishable.
    for (const Caso& c : casos)
        EXPECT_EQ(nota_entrada::SituacaoAutorizada(QString::fromUtf8(c.retorno)), c.autorizada) << c.retorno;
}

// Checks the pure decision behind the stored status, with no window or database: a count of
// mandatory divergences and a warning flag go in, and the status letter and its description come
// out.
TEST(ClassificacaoNota, ObrigatoriasAntesDasAdvertencias)
{
    struct Caso { int obrigatorias; bool advertencia; const char* situacao; const char* descricao; };
    // The mandatory count is looked at before the warning flag. With 3 mandatory rows and a
    // warning the result is D, not V; V needs a count of 0 with the flag set, and F needs 0 with
    // the flag off. One mandatory row is already enough for D.
    const Caso casos[] = {
        {0, false, "F", "FECHADA"}, {0, true, "V", "ADVERTÊNCIAS"}, {1, false, "D", "DIVERGÊNCIAS"}, {3, true, "D", "DIVERGÊNCIAS"},
    };
    // Letter and description are compared together because the editor shows both: the save test
    // further down expects DESCRICAO_SITUACAO to read "FECHADA" next to status F.
    for (const Caso& c : casos) {
        const auto r = nota_entrada::ClassificaNota(c.obrigatorias, c.advertencia);
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.situacao));
        EXPECT_EQ(r.descricao, QString::fromUtf8(c.descricao));
    }
}

// ---------------------------------------------------------------- the editor

class Fechamento : public korva::test::EditorDaLista {
protected:
    // The tests reach the closing through FechamentoNotaEntrada::DoEditor and the invoice shares
    // through InvoicesNotaEntrada::De. Both look up an object that belongs to an editor, so the
    // two modules are registered here for the whole fixture instead of in single tests.
    void antesDaLista() override
    {
        FechamentoNotaEntrada::Registra();
        RegistraInvoicesNotaEntrada();
    }
    // The base fixture goes first because it supplies what the helpers below rely on.
    // ASSERT_NO_FATAL_FAILURE leaves this method when the base set-up failed fatally, so the
    // search windows aren't built on top of a half-made fixture.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorDaLista::SetUp());
        // The comma operator puts both assignments under the one condition: the window is created
        // and published in the global only when the global is empty. If a window already exists,
        // the unique_ptr stays null and the fixture owns nothing. The next line follows the same
        // pattern for the other search window.
        if (!F_PesquisaGlobal5) pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr), F_PesquisaGlobal5 = pesquisa.get();
        if (!F_PesquisaGlobal) pesquisaGlobal = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisaGlobal.get();
    }
    void TearDown() override
    {
        // The global is cleared only when it points at this fixture's own window. If another owner
        // supplied the window, the unique_ptr here is null, the comparison fails and the global
        // keeps its value. The clearing has to come now, because the unique_ptrs destroy their
        // windows with the fixture object, after TearDown, and the global would then point at
        // freed memory.
        if (F_PesquisaGlobal5 == pesquisa.get()) F_PesquisaGlobal5 = nullptr;
        if (F_PesquisaGlobal == pesquisaGlobal.get()) F_PesquisaGlobal = nullptr;
        EditorDaLista::TearDown();
    }

    // These short accessors look their object up again at each call and dereference it without a
    // check, so they may be used only while the list and the editor exist. Calling them afresh
    // also means that no test holds a field reference across a reopening of the list.
    platform::db::Query& q() { return lista->Q_Nota_Entrada(); }
    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    FechamentoNotaEntrada& f() { return *FechamentoNotaEntrada::DoEditor(e()); }
    platform::db::Field& campo(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }

    // The open demo invoice 4124 of company 1 with `itens` items of 10,00 whose products total agrees.
    double notaAberta(int itens = 10)
    {
        // The filter describes the demo invoice in its untouched state: open, not imported, of
        // origin M and without a settlement date. A test that calls this twice must first undo
        // what it changed in those columns, or the search misses the invoice. MIN returns a row
        // even when nothing matches, and its NULL would then turn into key 0.
        const double nota = conn().scalar(u"SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                          " AND situacao = 'A' AND importada = 0 AND origem = 'M'"
                                          " AND data_baixa_divergencia IS NULL AND nota_entrada = 4124"_s)
                                .toDouble();
        // The demo's items are replaced, so that number, materials and values of the items depend
        // on the argument alone.
        conn().execute(u"DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"_s, {nota});
        // The item key leaves room for 20 items per invoice before it would run into the keys of
        // the next one. The materials cycle through 1001, 1002 and 1003: ten items give 1001 four
        // times and the other two three times each, while a single item is of 1001, which the
        // cost-distribution cases rely on.
        for (int i = 0; i < itens; ++i)
            conn().execute(u"INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                           " codigo_empresa, quantidade_und, quantidade_conversao, valor_unitario_item, valor_mercadoria, valor_total)"
                           " VALUES (:1, :2, :3, 1, 1, 1, 10, 10, 10)"_s,
                           {970000 + nota * 20 + i, nota, 1001 + i % 3});
        // The header total is brought into line with the items, 100 for ten items or 20 for two.
        // Without this the invoice would already carry a mandatory divergence, and no test could
        // start from one that closes as F.
        conn().execute(u"UPDATE korva_mat.nota_entrada SET total_produtos = :1 WHERE sequencial_nota_entrada = :2"_s,
                       {itens * 10.0, nota});
        return nota;
    }

    // The list on that invoice only and the editor's show steps on it, in browse state.
    void abre(double nota)
    {
        // Tests change the database first and call this afterwards, so that the list and the
        // editor read the changed rows. Exactly one row must remain in the list. A failed ASSERT
        // here ends only this helper, not the test that called it, though the test is still
        // reported as failed.
        ASSERT_EQ(korva::test::abreSoANota(q(), nota), 1);
        // The choice between supplier and customer comes from the row that has just been loaded,
        // and PreparaNota comes last, once the editor is tied to the list's query. The
        // unseen-editor test repeats these three calls by hand for editors that aren't the global
        // one.
        e().HabilitaFornecedorOuCliente(int(campo("DEVOLUCAO").asInteger()));
        e().setMainTable(&q());
        e().PreparaNota();
    }

    QString situacao(double nota)
    {
        // Reads the stored status, not the editor's copy. Tests that care about both compare this
        // with campo("SITUACAO"), which catches a close that updated one side and not the other.
        return conn().scalar(u"SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota}).toString();
    }
    void fecha(double nota)
    {
        // Only the status column is written. Nothing is classified, no divergence row appears and
        // no webhook is sent, so a reopening test starts from a closed invoice without depending
        // on the close itself.
        conn().execute(u"UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = :1"_s,
                       {nota});
    }
    // The answer has to be registered before the click that opens the list, because the modal form
    // runs inside that click and the test gets control back only afterwards.
    void mostraDivergencias() { tui::modal().when(u"F_Consulta_Divergencia_Detalhe_Novo"_s, ModalResult::Ok); }
    // The open invoice with `alteracao` (a SET clause of korva_mat.nota_entrada) closed in the
    // editor, the divergence list answered: entered 40 days after its emission date it stands V, with
    // a products total that disagrees D.
    double notaFechadaCom(const char* alteracao)
    {
        // The clause is pasted into the statement, since a SET clause can't be a bound parameter;
        // it is meant for literals written in the tests. "total_produtos = 1", for example, puts 1
        // against items worth 100. The returned key says nothing about the outcome, which is why
        // the callers check the status before they go on.
        const double nota = notaAberta();
        conn().execute(u"UPDATE korva_mat.nota_entrada SET "_s + QString::fromLatin1(alteracao)
                           + u" WHERE sequencial_nota_entrada = :1"_s,
                       {nota});
        abre(nota);
        mostraDivergencias();
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        return nota;
    }
    // "Baixar" and "Enviar para Análise" pressed once enabled (the console tab enables them).
    void baixa()
    {
        // Qt ignores click() on a disabled button, so without this line a test that never opens
        // the console tab would press nothing and its later checks would report a misleading
        // failure.
        e().component<platform::ui::SpeedButton>("b_baixar")->setEnabled(true);
        e().component<platform::ui::SpeedButton>("b_baixar")->click();
    }
    void enviaParaAnalise()
    {
        // The same button sends the divergences and takes the sending back; which of the two
        // happens depends on the status at the moment of the click. The analysis test therefore
        // calls this helper for both directions.
        e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->setEnabled(true);
        e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->click();
    }
    int divergenciasDa(double nota)
    {
        // Counts the rows of the invoice whatever their type or state, so 0 means that the
        // classification wrote nothing, not merely that nothing is pending.
        return conn().scalar(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"_s, {nota})
            .toInt();
    }
    bool semBaixa(double nota)
    {
        // A null settlement date is the mark of an invoice whose divergences haven't been settled.
        // The tests use it after a refused settlement and after a reopening that has to clear it.
        return conn().scalar(u"SELECT data_baixa_divergencia FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota})
            .isNull();
    }
    // The invoice's two items as the demo's carcass (1901) and hind quarter (1902).
    void itensDeCarcaca(double nota)
    {
        // The material follows from the parity of the item key. In notaAberta the key is 970000 +
        // nota * 20 + i, and the first two terms are even, so i = 0 becomes 1901 and i = 1 becomes
        // 1902. Two items thus always give one of each.
        conn().execute(u"UPDATE korva_mat.item_entrada SET codigo_material = 1901 + MOD(sequencial_item_entrada, 2)"
                       " WHERE sequencial_nota_entrada = :1"_s,
                       {nota});
    }
    // The gate reception of the invoice (its number, series and supplier): products of the
    // demo (9901 is material 1901, 9902 is 1902) with their weights.
    void recebe(double nota, std::initializer_list<std::pair<int, double>> produtos)
    {
        // The reception has no column with the invoice key. It is tied to the invoice by number,
        // series and the entity behind the supplier, which is why these are copied from the
        // invoice's own row. The key 98001 is fixed, so one test can record a single reception.
        conn().execute(u"INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,"
                       " id_entidade) SELECT 98001, 1, nota_entrada, serie, f.id_entidade FROM korva_mat.nota_entrada n"
                       " JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor WHERE sequencial_nota_entrada = :1"_s,
                       {nota});
        int id = 98001;
        for (const auto& [produto, peso] : produtos)
            conn().execute(u"INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto,"
                           " sequencial_produto, codigo_almoxarifado, quantidade, peso) VALUES (:1, 98001, :2, NULL, 1, :3)"_s,
                           {id++, produto, peso});
    }

    // These stay null when the windows already existed at SetUp. They own only what this fixture
    // created, and TearDown compares against them to decide whether a global is its own to clear.
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa;
    std::unique_ptr<TF_PesquisaGlobal> pesquisaGlobal;
};

// ---------------------------------------------------------------- classification

struct CasoClassificacao {
    // Becomes part of the test's name, so it has to be unique in the list and made of ASCII
    // letters, digits or underscores, as GoogleTest requires.
    const char* nome;
    const char* preparo;          // SQL run on the invoice (:1 is its key), or nullptr
    // The expected letter also drives two further checks: only F leaves the webhook request at
    // "S", and only the other letters leave the settlement button enabled.
    const char* situacao;
    bool lista;                   // the divergence list is shown after the close
};

class ClassificacaoPorDivergencias : public Fechamento, public ::testing::WithParamInterface<CasoClassificacao> {};

TEST_P(ClassificacaoPorDivergencias, FechaComASituacaoDasLinhas)
{
    // The case's SQL runs between notaAberta and abre, so it alters an invoice that would close as
    // F, and the editor reads the altered row. The list's answer is registered only where the case
    // expects rows to show.
    const CasoClassificacao& c = GetParam();
    const double nota = notaAberta();
    if (c.preparo) conn().execute(QString::fromUtf8(c.preparo), {nota});
    abre(nota);
    if (c.lista) mostraDivergencias();
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    // The first comparison reads the table and the second the editor's dataset. A close has to
    // leave them equal, otherwise the window would go on offering actions for a status that is no
    // longer stored.
    EXPECT_EQ(situacao(nota), QString::fromLatin1(c.situacao));
    EXPECT_EQ(campo("SITUACAO").asString(), QString::fromLatin1(c.situacao));
    // The operation is "I" after a close with any of the three letters, also for D and V. The
    // reopening test expects "D" in the same place.
    EXPECT_EQ(e().Tipo_Operacao(), u"I"_s);
    EXPECT_EQ(e().EnviaWebHooks(), QString::fromLatin1(c.situacao[0] == 'F' ? "S" : "N"));
    // Settlement makes sense only while something is left to settle, so the button follows the
    // status: enabled for D and V, disabled for F.
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_baixar")->isEnabled(), c.situacao[0] != 'F');
}

// The products total of 99 disagrees with items worth 100 and is mandatory. An entry 40 days after
// the emission is late and only a warning, but one day before it is mandatory. The fourth case
// inserts a mandatory row already marked 'R' and expects F, so resolved rows don't enter the count
// that decides the letter.
INSTANTIATE_TEST_SUITE_P(Linhas, ClassificacaoPorDivergencias, ::testing::Values(
    CasoClassificacao{"SemDivergencias", nullptr, "F", false},
    CasoClassificacao{"TotalDiferenteEhObrigatoria",
                      "UPDATE korva_mat.nota_entrada SET total_produtos = 99 WHERE sequencial_nota_entrada = :1", "D", true},
    CasoClassificacao{"EntradaTardiaEhAdvertencia",
                      "UPDATE korva_mat.nota_entrada SET data_entrada = data_emissao + 40 WHERE sequencial_nota_entrada = :1", "V", true},
    CasoClassificacao{"ObrigatoriaResolvidaNaoConta",
                      "INSERT INTO korva_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada, tipo,"
                      " situacao, descricao) VALUES (990001, :1, 'O', 'R', 'resolvida')", "F", false},
    CasoClassificacao{"EntradaAntesDaEmissaoEhObrigatoria",
                      "UPDATE korva_mat.nota_entrada SET data_entrada = data_emissao - 1 WHERE sequencial_nota_entrada = :1", "D", true}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- refusals

struct CasoRecusa {
    // Shown as the test's name, under the same restrictions as in the classification cases.
    const char* nome;
    bool reabrir;                 // the invoice is closed first
    // The statements run in the order given, and later ones may depend on earlier ones: parent
    // rows come before the rows that refer to them, and a date is truncated before it is copied.
    std::vector<const char*> preparo;   // SQL with :1 the invoice key
    // The kind of dialog is checked along with its text, because some refusals are errors and
    // others warnings.
    MsgKind tipo;
    const char* mensagem;
};

class RecusaDoFechamento : public Fechamento, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaDoFechamento, MostraAMensagemENadaMuda)
{
    const CasoRecusa& c = GetParam();
    const double nota = notaAberta();
    // The reopening cases start from a status written directly. The same button then means
    // "reopen", since the editor is opened on a closed invoice.
    if (c.reabrir) fecha(nota);
    for (const char* sql : c.preparo) {
        // The key is bound only to statements that mention :1. The configuration statements have
        // no parameter, and a value passed to them would have nowhere to go.
        const QString comando = QString::fromUtf8(sql);
        if (comando.contains(u":1"_s))
            conn().execute(comando, {nota});
        else
            conn().execute(comando);
    }
    // Taken after the preparation, so it is F for the reopening cases and A for the others, and a
    // single comparison at the end serves both.
    const QString antes = situacao(nota);
    // The whole table is counted, not just this invoice's rows, so a refusal that left a row
    // behind under any key would show.
    const qint64 divergencias = conn().scalar(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia"_s).toLongLong();
    abre(nota);
    // Registered before the click, as the dialog is answered from inside it.
    tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem)).answer(ModalResult::Ok);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), antes);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia"_s).toLongLong(), divergencias);
    // A refusal may come after the close has begun writing. This proves that the operation was
    // ended and no transaction stays open for the next action to join.
    EXPECT_FALSE(db().inTransaction());
    // This matters for the inventory case, which prepares a return lot. The close stamps the lot
    // before the inventory check refuses, and a stamp that survived would be counted here.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_ven.lote_devolucao WHERE data_fim_processo IS NOT NULL"_s).toInt(), 0);
}

// The SEFAZ cases need the company's validation switched on and the invoice marked as imported;
// the status is then looked up by access key, and a key without a row is reported as "NÃO
// LOCALIZADA". The inventory cases need the company to work with the base date and a finished
// inventory holding a product of material 1001, which is one of the invoice's materials. Origin
// 'A' and the accounting API mark are refused in both directions, with a different text for the
// reopening.
const CasoRecusa kRecusas[] = {
    CasoRecusa{"SefazNaoAutorizada", false,
               {"UPDATE korva.config_korva SET valida_situacao_ne_fechamento = 1",
                "UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1",
                "UPDATE korva_fis.mde_consultaretorno SET situacao_nfe = 'NÃO AUTORIZADA' WHERE chave ="
                " (SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1)"},
               MsgKind::Error, "não pode ser fechada, pois encontra-se com a situação na sefaz de: NÃO AUTORIZADA!"},
    CasoRecusa{"SefazSemODocumento", false,
               {"UPDATE korva.config_korva SET valida_situacao_ne_fechamento = 1",
                "UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1",
                "DELETE FROM korva_fis.mde_consultaretorno WHERE chave ="
                " (SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1)"},
               MsgKind::Error, "não pode ser fechada, pois encontra-se com a situação na sefaz de: NÃO LOCALIZADA!"},
    CasoRecusa{"ImportadaPelaApiContabil", false,
               {"UPDATE korva_mat.nota_entrada SET importacao_brivanto_api = 1 WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "importado pela API Contábil"},
    CasoRecusa{"ApiContabilTambemNaReabertura", true,
               {"UPDATE korva_mat.nota_entrada SET importacao_brivanto_api = 1 WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "não pode ser Reaberto"},
    CasoRecusa{"SemDataDeEmissao", false,
               {"UPDATE korva_mat.nota_entrada SET data_emissao = NULL WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "Data de Emissão deve ser preenchida! "},
    CasoRecusa{"GeradaAutomaticamente", false,
               {"UPDATE korva_mat.nota_entrada SET origem = 'A' WHERE sequencial_nota_entrada = :1"},
               MsgKind::Warning, "gerada automaticamente pelo sistema"},
    CasoRecusa{"InventarioFinalizadoDepoisDaEntrada", false,
               {"UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N' WHERE sequencial_categoria_entrada = 1",
                "INSERT INTO korva_pcp.parametros (codigo_empresa, utiliza_data_base_inventario) VALUES (1, 1)",
                "INSERT INTO korva_pcp.inventario (id_inventario, codigo_almoxarifado, situacao, data_base_estoque)"
                " SELECT 77, MIN(codigo_almoxarifado), 2, TRUNC(SYSDATE) FROM korva_mat.almoxarifado WHERE codigo_empresa = 1",
                "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material) VALUES (97001, 1001)",
                "INSERT INTO korva_pcp.inventario_produto (id_inventario, sequencial_produto) VALUES (77, 97001)",
                // return lots of the invoice: stamped by the close and given back by the refusal
                "INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido)"
                " VALUES (97001, 1, 97001, 97001)",
                "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, sequencial_pedido)"
                " VALUES (97001, :1, 97001)",
                "INSERT INTO korva_ven.lote_devolucao (id_lote_devolucao, id_boletim_ocorrencia_dev) VALUES (97001, 97001)",
                "UPDATE korva_mat.nota_entrada SET regra_financeira_devolucao = 'R' WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "Não é possível Fechar a Nota pois existe o Inventário 77 finalizado"},
    // a return with a bulletin whose stored rule is neither "Reembolso" (R) nor "Compensação" (C)
    CasoRecusa{"RegraFinanceiraDesconhecida", false,
               {"INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido)"
                " VALUES (97001, 1, 97001, 97001)",
                "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, sequencial_pedido)"
                " VALUES (97001, :1, 97001)",
                "UPDATE korva_mat.nota_entrada SET regra_financeira_devolucao = '1' WHERE sequencial_nota_entrada = :1"},
               MsgKind::Warning, "Atenção! Para continuar escolha a Regra Financeira na aba Dados!"},
    CasoRecusa{"GeradaAutomaticamenteTambemNaReabertura", true,
               {"UPDATE korva_mat.nota_entrada SET origem = 'A' WHERE sequencial_nota_entrada = :1"},
               MsgKind::Warning, "gerada automaticamente pelo sistema e não poderá ser reaberta"},
    // entry on the inventory's base date: the reopen is refused (the close is not, below)
    CasoRecusa{"InventarioNaDataDaEntradaNaReabertura", true,
               {"UPDATE korva_mat.nota_entrada SET data_entrada = TRUNC(data_entrada) WHERE sequencial_nota_entrada = :1",
                "UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N' WHERE sequencial_categoria_entrada = 1",
                "INSERT INTO korva_pcp.parametros (codigo_empresa, utiliza_data_base_inventario) VALUES (1, 1)",
                "INSERT INTO korva_pcp.inventario (id_inventario, codigo_almoxarifado, situacao, data_base_estoque)"
                " SELECT 77, MIN(codigo_almoxarifado), 2, (SELECT TRUNC(data_entrada) FROM korva_mat.nota_entrada"
                " WHERE sequencial_nota_entrada = :1) FROM korva_mat.almoxarifado WHERE codigo_empresa = 1",
                "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material) VALUES (97001, 1001)",
                "INSERT INTO korva_pcp.inventario_produto (id_inventario, sequencial_produto) VALUES (77, 97001)"},
               MsgKind::Error, "Não é possível Reabrir a Nota pois existe o Inventário 77 finalizado"},
    CasoRecusa{"DevolucaoComNFeValida", true,
               {"INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida) VALUES (97002, 1, 97002)",
                "INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao) VALUES (97002, 1, 97002, 'A')",
                "INSERT INTO korva_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (97002, 97002)",
                "INSERT INTO korva_mat.entrada_nota_devolucao (id_entrada_nota_devolucao, id_nota_devolucao, sequencial_nota_entrada)"
                " VALUES (97002, 97002, :1)"},
               MsgKind::Error, "vinculada a uma Nota de Devolução"},
    CasoRecusa{"ApuracaoIcmsFechada", true,
               {"INSERT INTO korva_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, data_inicial, data_final, data_fechamento)"
                " SELECT 1, 1, data_entrada - 10, data_entrada + 10, SYSDATE FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "a Apuração ICMS/IPI deste período já está fechada"},
    CasoRecusa{"ApuracoesIcmsEPisFechadas", true,
               {"INSERT INTO korva_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, data_inicial, data_final, data_fechamento)"
                " SELECT 1, 1, data_entrada - 10, data_entrada + 10, SYSDATE FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                "INSERT INTO korva_fis.apuracao_pis_cofins (id_apuracao_pis_cofins, codigo_empresa, data_inicial, data_final,"
                " data_fechamento) SELECT 1, 1, data_entrada - 10, data_entrada + 10, SYSDATE FROM korva_mat.nota_entrada"
                " WHERE sequencial_nota_entrada = :1"},
               MsgKind::Error, "as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas"},
    CasoRecusa{"TitulosJaAprovados", true,
               {"UPDATE korva.config_korva SET aprovacao_pagamento = 1",
                "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada, valor,"
                " situacao_aprovacao, origem) VALUES (97003, 1, :1, 100, 'A', 'M')"},
               MsgKind::Error, "já passaram por aprovação financeira"},
};

INSTANTIATE_TEST_SUITE_P(Casos, RecusaDoFechamento, ::testing::ValuesIn(kRecusas),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Fechamento, NotaImportadaAutorizadaRecebeAConfirmacaoAntesDeFechar)
{
    // With the validation on and the invoice marked as imported, the close reads the fiscal status
    // of the access key. The row inserted below makes that status AUTORIZADA, so the close gets
    // past the check and on to the confirmation event.
    const double nota = notaAberta();
    conn().execute(u"UPDATE korva.config_korva SET valida_situacao_ne_fechamento = 1"_s);
    conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"_s, {nota});
    const QString chave =
        conn().scalar(u"SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota}).toString();
    conn().execute(u"INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, situacao_nfe)"
                   " VALUES (99001, 1, :1, 'AUTORIZADA')"_s,
                   {chave});
    // The query runs afresh at each call, so the same lambda can be compared before and after the
    // second close. It counts only events of type '1' for this access key.
    auto confirmacoes = [&] {
        return conn().scalar(u"SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1 AND tipo_evento = '1'"_s,
                             {chave}).toInt();
    };
    // The three clicks press the same button, which closes an open invoice and reopens a closed
    // one. The confirmation has to stay at one row through close, reopen and close, so the second
    // close must find the event already recorded.
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    EXPECT_EQ(confirmacoes(), 1);
    // reopened and closed again: the confirmation is there, none is sent twice
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    // An ASSERT, because a reopening that failed would turn the next click into something other
    // than a second close, and the count below would then prove nothing.
    ASSERT_EQ(situacao(nota), u"A"_s);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    EXPECT_EQ(confirmacoes(), 1);
}

// An imported CT-e closes without the confirmation event: the recipient's manifestation is of
// NF-e only.
TEST_F(Fechamento, CTeImportadoFechaSemEventoDeConfirmacao)
{
    const double nota = notaAberta();
    conn().execute(u"UPDATE korva.config_korva SET valida_situacao_ne_fechamento = 1"_s);
    // The kind is stored in lower case on purpose: the invoice has to be taken for a CT-e in that
    // spelling too.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 1, especie = 'cte' WHERE sequencial_nota_entrada = :1"_s, {nota});
    const QString chave =
        conn().scalar(u"SELECT chave_acesso_nfe FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota}).toString();
    // Rows the demo may already hold for this key are removed first, so the status the close reads
    // can only be the authorised one inserted next.
    conn().execute(u"DELETE FROM korva_fis.mde_consultaretorno WHERE chave = :1"_s, {chave});
    conn().execute(u"INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, situacao_nfe)"
                   " VALUES (99001, 1, :1, 'AUTORIZADA')"_s,
                   {chave});
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    // There is no filter on the event type here, unlike in the previous test: the CT-e must not
    // have produced a manifestation event of any kind.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1"_s, {chave}).toInt(), 0);
}

TEST_F(Fechamento, NotaImportadaCujoCustoMedioFalhaFechaComAdvertencia)
{
    // The unit-cost refresh belongs to the close of imported invoices, so the mark is set before
    // the editor opens. The refresh is replaced by one that fails with an ordinary database error.
    const double nota = notaAberta();
    conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"_s, {nota});
    // A static hook, shared by all editors. The close has to absorb this error and turn it into a
    // warning; the connection loss in the next test, by contrast, undoes the operation.
    FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = [](TF_Nota_Entrada_Detalhe_Novo&) {
        throw platform::db::Error(u"custo médio indisponível"_s);
    };
    abre(nota);
    mostraDivergencias();
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    // The hook outlives the fixture, so it is taken off before the checks and can't reach a later
    // test.
    FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = nullptr;
    // V without a single divergence row: the warning comes from the failed step itself, not from a
    // row the classification found. This is why ClassificaNota takes the warning as a separate
    // flag next to the count.
    EXPECT_EQ(situacao(nota), u"V"_s);
    EXPECT_EQ(divergenciasDa(nota), 0);
}

// A step that commits on its own (the unit-cost refresh of an imported invoice rebuilds an
// item's tax rows in a block ending in COMMIT) does not end the transaction of the close, nor
// of the save button's classification of a stored invoice: a failure after it (here the
// connection lost) undoes the whole operation, that step's writes included.
TEST_F(Fechamento, PassoQueCommitaNaoEncerraATransacao)
{
    // The same failure is sent down two routes that surface it differently. The button's click
    // ends with the error collected by the test support, so it is read from takeErrors.
    // B_GravaClick is called directly and its exception comes straight out to the caller.
    struct Caminho { const char* nome; std::function<void()> roda; };
    const Caminho caminhos[] = {
        {"fechamento", [&] {
             e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
             EXPECT_FALSE(tui::takeErrors().isEmpty());
         }},
        {"gravação", [&] { EXPECT_THROW(f().B_GravaClick(), platform::db::ConnectionLost); }},
    };
    // Each pass repeats the whole preparation, because the two routes have to start from the same
    // open, imported invoice.
    for (const Caminho& caminho : caminhos) {
        SCOPED_TRACE(caminho.nome);
        const double nota = notaAberta();
        conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"_s, {nota});
        // Three steps in a fixed order: a write that can be recognised later, a block that ends in
        // COMMIT, and then the loss of the connection. If the COMMIT really ended the surrounding
        // transaction, the write would survive the rollback and be found below.
        FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = [nota](TF_Nota_Entrada_Detalhe_Novo&) {
            auto& c = platform::db::mainConnection();
            // 123.45 is only a marker. notaAberta doesn't fill valor_unitario, so a row with this
            // value can have come only from this step.
            c.execute(u"UPDATE korva_mat.item_entrada SET valor_unitario = 123.45 WHERE sequencial_nota_entrada = :1"_s, {nota});
            c.execute(u"BEGIN NULL; COMMIT; END;"_s);
            throw platform::db::ConnectionLost(u"conexão perdida no meio da operação"_s);
        };
        abre(nota);
        caminho.roda();
        // Taken off before the checks, and before the next pass prepares its own hook with the key
        // it captures.
        FechamentoNotaEntrada::AtualizaDadosCustoMedioUnitario = nullptr;
        // The transaction has to be closed as well as undone: the next pass opens the invoice on
        // the same database.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(situacao(nota), u"A"_s);
        EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                " AND valor_unitario = 123.45"_s, {nota}).toInt(), 0)
            << "the step's write was committed by its block";
        // notaAberta looks for the invoice with importada = 0. Without this reset the second pass
        // wouldn't find it.
        conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = :1"_s, {nota});
    }
}

// The entry on the base date of a finished inventory (both at midnight, the base date in
// use): not before it, so the close goes on (the reopen is refused, RecusaDoFechamento).
TEST_F(Fechamento, InventarioNaDataDaEntradaPermiteFechar)
{
    // The order of the statements carries the case. The entry date is cut to midnight first, and
    // the inventory then copies it, so the two dates are exactly equal. Copied before the cut, a
    // time of day could make the base date later than the entry, which is the situation that is
    // refused.
    const double nota = notaAberta();
    for (const char* sql : {
             "UPDATE korva_mat.nota_entrada SET data_entrada = TRUNC(data_entrada) WHERE sequencial_nota_entrada = :1",
             "UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N' WHERE sequencial_categoria_entrada = 1",
             "INSERT INTO korva_pcp.parametros (codigo_empresa, utiliza_data_base_inventario) VALUES (1, 1)",
             "INSERT INTO korva_pcp.inventario (id_inventario, codigo_almoxarifado, situacao, data_base_estoque)"
             " SELECT 77, MIN(codigo_almoxarifado), 2, (SELECT data_entrada FROM korva_mat.nota_entrada"
             " WHERE sequencial_nota_entrada = :1) FROM korva_mat.almoxarifado WHERE codigo_empresa = 1",
             "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material) VALUES (97001, 1001)",
             "INSERT INTO korva_pcp.inventario_produto (id_inventario, sequencial_produto) VALUES (77, 97001)"}) {
        const QString comando = QString::fromUtf8(sql);
        // As in RecusaDoFechamento, the key goes only to the statements that have a place for it.
        if (comando.contains(u":1"_s))
            conn().execute(comando, {nota});
        else
            conn().execute(comando);
    }
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    // Closing as F isn't enough: no message may have appeared either, since a question or warning
    // answered along the way would also end in F. The messages are printed when the check fails.
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(u'|').toStdString();
}

// A return whose NF-e was cancelled does not hold the reopen back: the invoice reopens and is
// no longer counted as imported.
TEST_F(Fechamento, ReaberturaDeDevolucaoComNFeCanceladaSegueENaoEhMaisImportada)
{
    // The chain of rows is the one of the refused case DevolucaoComNFeValida, with one difference:
    // the NF-e has status 'C' instead of 'A'. The return leads from the incoming invoice through
    // entrada_nota_devolucao and nota_devolucao to the outgoing invoice, and from there to its
    // NF-e.
    const double nota = notaAberta();
    fecha(nota);
    // The mark is set so that its disappearance can be seen. The reopening has to write 0 as well
    // as the open status.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"_s, {nota});
    conn().execute(u"INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida) VALUES (97002, 1, 97002)"_s);
    conn().execute(u"INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao)"
                   " VALUES (97002, 1, 97002, 'C')"_s);
    conn().execute(u"INSERT INTO korva_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (97002, 97002)"_s);
    conn().execute(u"INSERT INTO korva_mat.entrada_nota_devolucao (id_entrada_nota_devolucao, id_nota_devolucao,"
                   " sequencial_nota_entrada) VALUES (97002, 97002, :1)"_s, {nota});
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"A"_s);
    EXPECT_EQ(conn().scalar(u"SELECT importada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota}).toInt(), 0);
}

// With the company approving titles at the close (aprova_titulo_fechamento_nota 1), titles
// already approved never hold the reopen back.
TEST_F(Fechamento, TitulosAprovadosNoFechamentoNaoImpedemAReabertura)
{
    // Approval control is on and the title is already approved, exactly what TitulosJaAprovados
    // refuses. The only addition is the parameter that has titles approved at the close, so the
    // different outcome is due to it alone.
    const double nota = notaAberta();
    fecha(nota);
    conn().execute(u"UPDATE korva.config_korva SET aprovacao_pagamento = 1"_s);
    conn().execute(u"INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada, valor,"
                   " situacao_aprovacao, origem) VALUES (97003, 1, :1, 100, 'A', 'M')"_s, {nota});
    // The parameter is set by an UPDATE, which would silently change nothing if the company had no
    // row, so a row is created first when needed.
    if (conn().scalar(u"SELECT COUNT(*) FROM korva_fin.parametros WHERE codigo_empresa = 1"_s).toInt() == 0)
        conn().execute(u"INSERT INTO korva_fin.parametros (codigo_empresa) VALUES (1)"_s);
    conn().execute(u"UPDATE korva_fin.parametros SET aprova_titulo_fechamento_nota = 1 WHERE codigo_empresa = 1"_s);
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"A"_s);
    // A dialog would mean that the approval check still ran into the title and merely let it pass.
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(u'|').toStdString();
}

TEST_F(Fechamento, ReaberturaVoltaParaAbertaELimpaABaixa)
{
    const double nota = notaAberta();
    fecha(nota);
    // The invoice is given a complete settlement, with user, date and justification. A reopened
    // invoice must not keep it, or it would look settled the next time it is classified.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET usuario_baixa_divergencia = 'KORVA', data_baixa_divergencia = SYSDATE,"
                   " justificativa_baixa_divergen = 'ok' WHERE sequencial_nota_entrada = :1"_s,
                   {nota});
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"A"_s);
    EXPECT_TRUE(semBaixa(nota));
    // "D" is the counterpart of the "I" left by a close; the webhook tests show the same pair
    // outside, as an insert on closing and a delete on reopening.
    EXPECT_EQ(e().Tipo_Operacao(), u"D"_s);
    // The caption goes back to offering the close, so the button's text and its next action agree
    // again. The ampersand marks the shortcut letter.
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_conferir_nota")->text(), u"&Fechar Nota"_s);
}

// ---------------------------------------------------------------- the plain save

TEST_F(Fechamento, GravarNotaSemDivergenciasPassaPelasRecusasDoFechamento)
{
    // classified F, but generated by the system: the close refuses it, so the save keeps it open
    const double nota = notaAberta();
    // The origin alone makes the invoice refusable: totals and dates agree, so the classification
    // by itself would give F.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET origem = 'A' WHERE sequencial_nota_entrada = :1"_s, {nota});
    abre(nota);
    tui::dialogs().expect(MsgKind::Warning, u"gerada automaticamente"_s).answer(ModalResult::Ok);
    e().B_Grava()->click();
    EXPECT_EQ(situacao(nota), u"A"_s);
    // The refused save leaves no classification rows behind, just as a refused close doesn't.
    EXPECT_EQ(divergenciasDa(nota), 0);
}

TEST_F(Fechamento, GravarNotaSemDivergenciasAFecha)
{
    const double nota = notaAberta();
    abre(nota);
    // Only the save button is pressed. An invoice without divergences ends up closed without
    // anyone touching the close button.
    e().B_Grava()->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    // The description comes with the letter, from the same pairing that ClassificacaoNota checks
    // without a window.
    EXPECT_EQ(campo("DESCRICAO_SITUACAO").asString(), u"FECHADA"_s);
}

TEST_F(Fechamento, NumeroAlteradoGravaAAuditoriaSoDepoisDaGravacao)
{
    // The session's user appears in the audit text checked at the end. LogAuditoriaAtivo is a
    // global switch, so it is turned on only for this test and off again before the last checks.
    const double nota = notaAberta(2);
    conn().session().user = u"OPERADOR"_s;
    LogAuditoriaAtivo = true;
    // The order matters: the window takes note of the old number in PreparaNota, so this has to
    // run in edit state before the field changes. Changed earlier, old and new number would be the
    // same 4125 and there would be no change to record.
    auto alteraNumero = [&] {
        abre(nota);
        q().edit();
        e().PreparaNota();   // shown in edit state: the number the window remembers
        campo("NOTA_ENTRADA").setValue(4125);
        e().B_Grava()->click();
    };
    // an NF-e without its access key: the header's checks refuse the save, no audit row
    conn().execute(u"UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = NULL WHERE sequencial_nota_entrada = :1"_s, {nota});
    mostraDivergencias();   // the classification warns of the missing key
    // Both answers are prepared before the save, because the missing key shows up twice: once as a
    // warning of the classification, once as the refusal of the header's checks.
    tui::dialogs().expect(MsgKind::Warning, u"Obrigatório Informar a Chave de Acesso"_s).answer(ModalResult::Ok);
    alteraNumero();
    // The refused save may leave errors with the test support. They are expected here and are
    // discarded, so that they don't count against the rest of the test.
    tui::takeErrors();
    // No audit row yet, although the number had been changed in the window: the row is written
    // after the save has gone through, so a refused save can't leave a record of a change that
    // never happened.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva.log_korva"_s).toInt(), 0);
    // a paper invoice: saved under its new number, one audit row with both numbers
    conn().execute(u"UPDATE korva_mat.nota_entrada SET id_modelo_documento_efd = 3 WHERE sequencial_nota_entrada = :1"_s, {nota});
    // The stored number is still 4124, since the first attempt saved nothing. The second attempt
    // therefore starts from the same old number.
    alteraNumero();
    LogAuditoriaAtivo = false;
    EXPECT_EQ(conn().scalar(u"SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota}).toInt(),
              4125);
    // The date is taken from the database and in the format of the audit text, so that both sides
    // of the comparison are formatted alike.
    const QString hoje = conn().scalar(u"SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM dual"_s).toString();
    // Form, action and text are joined into one string, and the whole sentence is compared. It has
    // to name both numbers, 4124 and 4125, together with the user and the day.
    EXPECT_EQ(conn().scalar(u"SELECT form || '|' || action || '|' || observacao FROM korva.log_korva"_s).toString(),
              u"F_Nota_Entrada_Detalhe|update|(Alteração) Numero Antigo da Nota: 4124 - Numero Novo da Nota: 4125 - Usuário: OPERADOR"
              " - Data: "_s + hoje);
}

// ---------------------------------------------------------------- settlement

TEST_F(Fechamento, BaixaDiretaComJustificativaFechaANota)
{
    // The late entry leaves only a warning, which can be settled with a justification. The
    // mandatory case that follows can't.
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    // The handler receives the form as the general type, so it is cast to the settlement form
    // before the memo is filled. It must write the text before returning Ok, because an empty
    // justification is refused.
    tui::modal().when(u"F_Consulta_Divergencia_Baixar"_s, [](platform::ui::Form& d) {
        static_cast<TF_Consulta_Divergencia_Baixar&>(d).component<platform::ui::Memo>(u"Memo1"_s)->setPlainText(u"Chave conferida no DANFE"_s);
        return ModalResult::Ok;
    });
    baixa();
    EXPECT_EQ(situacao(nota), u"F"_s);
    EXPECT_EQ(conn().scalar(u"SELECT justificativa_baixa_divergen FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s,
                            {nota}).toString(), u"Chave conferida no DANFE"_s);
    // A settlement that ends in F counts as a close for the operation type.
    EXPECT_EQ(e().Tipo_Operacao(), u"I"_s);
}

TEST_F(Fechamento, BaixaComObrigatoriaPendenteEhRecusada)
{
    // A total of 1 against items worth 100 is a mandatory divergence. Settlement has to be refused
    // before the justification is asked for, so no answer is prepared for that form.
    const double nota = notaFechadaCom("total_produtos = 1");
    ASSERT_EQ(situacao(nota), u"D"_s);
    tui::dialogs().expect(MsgKind::Information, u"É necessário resolver todas as divergências"_s).answer(ModalResult::Ok);
    baixa();
    EXPECT_EQ(situacao(nota), u"D"_s);
}

TEST_F(Fechamento, BaixaPeloWorkflowGravaPendenteETravaAJanela)
{
    // Value 1 sends the settlement through the workflow instead of closing directly. It is set
    // before the editor opens on the invoice.
    conn().execute(u"UPDATE korva_mat.nota_entrada_parametros SET forma_baixar_divergencia = 1 WHERE codigo_empresa = 1"_s);
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    tui::modal().when(u"F_Consulta_Divergencia_Baixar"_s, [](platform::ui::Form& d) {
        static_cast<TF_Consulta_Divergencia_Baixar&>(d).component<platform::ui::Memo>(u"Memo1"_s)->setPlainText(u"Aguardando o comprador"_s);
        return ModalResult::Ok;
    });
    baixa();
    // The status stays V because the settlement is only requested. What is stored is a workflow
    // row in state P with the justification, and the invoice waits for it.
    EXPECT_EQ(situacao(nota), u"V"_s);
    EXPECT_EQ(conn().scalar(u"SELECT situacao || '|' || justificativa FROM korva_mat.aprovacao_divergencia_workflow"
                            " WHERE sequencial_nota_entrada = :1"_s,
                            {nota}).toString(),
              u"P|Aguardando o comprador"_s);
    // While the request is pending, the close is locked both in the menu and on its button.
    // Reopening the divergences and saving stay possible, so the user still has a way out of the
    // lock.
    EXPECT_FALSE(e().component<platform::ui::MenuItem>("FecharNota1")->isEnabled());
    EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_reabrir")->isEnabled());
    EXPECT_TRUE(e().B_Grava()->isEnabled());
    EXPECT_FALSE(e().component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled());
}

// The workflow's row is gone (the approver removed it): reopening the divergences unlocks the
// window the pending row locked, with the buttons and edits it had before.
TEST_F(Fechamento, SemLinhaDeWorkflowReabrirDivergenciasDestravaAJanela)
{
    conn().execute(u"UPDATE korva_mat.nota_entrada_parametros SET forma_baixar_divergencia = 1 WHERE codigo_empresa = 1"_s);
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    // Collects the names of the enabled buttons and edits. isEnabled() also reflects a disabled
    // parent, so locking a whole panel shows up here too. Sorting makes two snapshots comparable
    // as plain lists.
    const auto habilitados = [&] {
        QStringList r;
        for (const QWidget* w : e().findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && w->isEnabled()
                && (qobject_cast<const QAbstractButton*>(w) || dynamic_cast<const platform::ui::DBEdit*>(w)))
                r << w->objectName();
        r.sort();
        return r;
    };
    // Taken after the close and before the settlement, which is the state the unlocking has to
    // bring back. The assertion after it makes sure that the close button was enabled at that
    // point, or its return below would prove nothing.
    const QStringList antes = habilitados();
    ASSERT_TRUE(antes.contains(u"b_conferir_nota"_s));
    tui::modal().when(u"F_Consulta_Divergencia_Baixar"_s, [](platform::ui::Form& d) {
        static_cast<TF_Consulta_Divergencia_Baixar&>(d).component<platform::ui::Memo>(u"Memo1"_s)->setPlainText(u"Aguardando o comprador"_s);
        return ModalResult::Ok;
    });
    baixa();
    ASSERT_FALSE(e().component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled());
    // The row is deleted straight from the table, so the window doesn't know about it yet. The
    // click that follows has to find out by itself that no request is left.
    conn().execute(u"DELETE FROM korva_mat.aprovacao_divergencia_workflow WHERE sequencial_nota_entrada = :1"_s, {nota});
    e().component<platform::ui::SpeedButton>("b_reabrir")->click();
    EXPECT_TRUE(e().component<platform::ui::MenuItem>("FecharNota1")->isEnabled());
    EXPECT_TRUE(e().component<platform::ui::MenuItem>("BaixarDivergencias1")->isEnabled());
    EXPECT_FALSE(e().component<platform::ui::MenuItem>("ReabrirDivergencias1")->isEnabled());
    QStringList depois = habilitados();
    EXPECT_FALSE(depois.contains(u"b_reabrir"_s));
    EXPECT_TRUE(depois.contains(u"b_conferir_nota"_s));
    // b_baixar follows the status (V) where the setting-up of the test had it off
    depois.removeAll(u"b_baixar"_s);
    // The button is removed from both lists, so the rest has to match name by name: a control left
    // locked or newly enabled by the unlocking makes the lists differ.
    QStringList esperados = antes;
    esperados.removeAll(u"b_baixar"_s);
    EXPECT_EQ(depois, esperados);
}

TEST_F(Fechamento, BaixaDeRecepcaoFisicaComControleDeEstoque2EhRecusada)
{
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    // The invoice was closed with an ordinary warning, which could be settled. Only now are its
    // rows turned into reception rows and the stock-control version set to 2, so the refusal
    // follows from this combination.
    conn().execute(u"UPDATE korva_mat.nota_entrada_divergencia SET tipo_divergencia = 'RF' WHERE sequencial_nota_entrada = :1"_s, {nota});
    conn().execute(u"UPDATE korva.config_korva SET versao_controle_estoque = 2"_s);
    tui::dialogs().expect(MsgKind::Warning, u"Não é possível baixar divergências do tipo Recepção Física."_s).answer(ModalResult::Ok);
    baixa();
    EXPECT_EQ(situacao(nota), u"V"_s);
    // The status alone wouldn't show a settlement that was recorded and then not followed by a
    // close, so the date is checked as well.
    EXPECT_TRUE(semBaixa(nota));
}

TEST_F(Fechamento, EnvioParaAnaliseGuardaASituacaoEDesfazerPedeDivergenciasPendentes)
{
    // The test follows one invoice through the whole cycle: V, then O with V kept aside, an undo
    // refused while O stays, and finally V again with the kept value cleared.
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    // situacao_anterior is where the sending keeps the status that the undo gives back. Without it
    // the undo couldn't tell whether the invoice had stood as D or as V.
    auto anterior = [&] {
        return conn().scalar(u"SELECT situacao_anterior FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota})
            .toString();
    };
    // sent: O, the status kept; the close button closes again
    tui::dialogs().expect(MsgKind::Confirmation, u"Confirma o envio das divergências"_s).answer(ModalResult::Yes);
    enviaParaAnalise();
    EXPECT_EQ(situacao(nota), u"O"_s);
    EXPECT_EQ(anterior(), u"V"_s);
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->text(), u"Desfazer Envio"_s);
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_conferir_nota")->text(), u"&Fechar Nota"_s);
    // the console resolved a divergence: undoing is refused
    conn().execute(u"UPDATE korva_mat.nota_entrada_divergencia SET situacao = 'R' WHERE sequencial_nota_entrada = :1"_s, {nota});
    // Two dialogs in sequence: the user confirms the undo first, and only then does the check find
    // the resolved row and refuse. Both have to be prepared before the click.
    tui::dialogs().expect(MsgKind::Confirmation, u"desfazer"_s).answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Error, u"É necessário desfazer a Resolução no Console"_s).answer(ModalResult::Ok);
    enviaParaAnalise();
    EXPECT_EQ(situacao(nota), u"O"_s);
    // pending again: undone, the status given back
    conn().execute(u"UPDATE korva_mat.nota_entrada_divergencia SET situacao = 'P' WHERE sequencial_nota_entrada = :1"_s, {nota});
    tui::dialogs().expect(MsgKind::Confirmation, u"desfazer"_s).answer(ModalResult::Yes);
    enviaParaAnalise();
    EXPECT_EQ(situacao(nota), u"V"_s);
    // The kept status has to be emptied after use, or a later sending could leave a stale value to
    // be given back.
    EXPECT_TRUE(anterior().isEmpty());
    EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->text(), u"Enviar para Análise"_s);
}

// The reception comparison counts, of each material, the incoming invoices that re-invoice
// and complement the invoice, the outgoing invoices that return it and its stock adjustments:
// what the gate received (less entry and plus exit adjustments) against the invoice, its
// re-invoicing and complements less its returns. Material 1902: 1 kg invoiced, 0.5 received.
TEST_F(Fechamento, RecepcaoFisicaContaRefaturamentoComplementoDevolucaoEAjustes)
{
    const double nota = notaAberta(2);
    itensDeCarcaca(nota);   // one of 1901 and one of 1902
    recebe(nota, {{9901, 1}, {9902, 0.5}});
    // another incoming invoice of the supplier with 1902 (its key :2), of the number :3 and
    // category :4, complementing the number :5 and series :6
    const auto outraNota = [&](double chave, int numero, int categoria, const QVariant& complemento, const QVariant& serie,
                               double peso, const char* situacao) {
        // Series and supplier are copied from the invoice under test, because a complement is
        // recognised by number and series from the same supplier. Only the key, number, category,
        // status and complement columns vary between cases.
        conn().execute(u"INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie,"
                       " codigo_fornecedor, sequencial_categoria_entrada, situacao, nota_complemento, serie_complemento)"
                       " SELECT :1, 1, :2, serie, codigo_fornecedor, :3, :4, :5, :6 FROM korva_mat.nota_entrada"
                       " WHERE sequencial_nota_entrada = :7"_s,
                       {chave, numero, categoria, QString::fromLatin1(situacao), complemento, serie, nota});
        // The single item takes the invoice's key as its own, so :1 is bound once for two columns.
        // The weight goes into quantidade_und and 1 into quantidade_conversao, which is why such
        // an invoice moves the expected weight by its weight and the expected quantity by 1.
        conn().execute(u"INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                       " codigo_empresa, quantidade_und, quantidade_conversao) VALUES (:1, :1, 1902, 1, :2, 1)"_s,
                       {chave, peso});
    };
    // A complement is told from other invoices by this flag of its category. The case "nota de
    // outra categoria nao complementa" has the same number, series and weight in category 1, and
    // must count for nothing.
    conn().execute(u"INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, nome_categoria, nota_complemento)"
                   " VALUES (97100, 'COMPLEMENTO DE PRECO', 1)"_s);
    const QVariant numero = conn().scalar(u"SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s,
                                          {nota});
    const QVariant serie = conn().scalar(u"SELECT serie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"_s, {nota});
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        // The weight difference is (received - entry adjustments + exit adjustments) - (invoiced +
        // re-invoiced + complements - returns). Without documents it is 0.5 - 1 = -0.5.
        double refaturamento, complemento, devolucao, ajusteEntrada, ajusteSaida, diferencaPeso, diferencaQtde;
        // Stays 1 while a difference remains and becomes 0 in the last case, where the adjustment
        // has settled it.
        int ajusteManual;
    };
    // Worked through: 0.2 re-invoiced gives 0.5 - 1.2 = -0.7, a complement of 0.3 gives -0.8, and
    // a return of 0.4 gives 0.5 - 0.6 = -0.1. The two adjustments give 0.5 - 0.1 + 0.3 - 1 = -0.3,
    // and an exit adjustment of 0.5 closes the gap to 0. Quantities follow the same formula: with
    // adjustments, 1 - 1 + 2 - 1 = 1. A cancelled re-invoicing leaves the figures as in the first
    // case.
    const Caso casos[] = {
        {"so a recepcao", [] {}, 0, 0, 0, 0, 0, -0.5, 0, 1},
        {"refaturamento", [&] {
             outraNota(97101, 97101, 1, QVariant(), QVariant(), 0.2, "A");
             conn().execute(u"INSERT INTO korva_mat.nota_entrada_refaturamento (id_nota_entrada_refaturamento,"
                            " sequencial_nota_entrada, sequencial_nota_refaturamento) VALUES (1, :1, 97101)"_s, {nota});
         }, 0.2, 0, 0, 0, 0, -0.7, -1, 1},
        {"refaturamento cancelado", [&] {
             outraNota(97101, 97101, 1, QVariant(), QVariant(), 0.2, "C");
             conn().execute(u"INSERT INTO korva_mat.nota_entrada_refaturamento (id_nota_entrada_refaturamento,"
                            " sequencial_nota_entrada, sequencial_nota_refaturamento) VALUES (1, :1, 97101)"_s, {nota});
         }, 0, 0, 0, 0, 0, -0.5, 0, 1},
        {"complemento", [&] { outraNota(97102, 97102, 97100, numero, serie, 0.3, "A"); }, 0, 0.3, 0, 0, 0, -0.8, -1, 1},
        {"nota de outra categoria nao complementa", [&] { outraNota(97102, 97102, 1, numero, serie, 0.3, "A"); },
         0, 0, 0, 0, 0, -0.5, 0, 1},
        {"devolucao", [&] {
             conn().execute(u"INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida)"
                            " VALUES (97103, 1, 97103)"_s);
             conn().execute(u"INSERT INTO korva_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida,"
                            " sequencial_produto, quantidade, peso) VALUES (97103, 97103, 9902, 1, 0.4)"_s);
             conn().execute(u"INSERT INTO korva_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (97103, 97103)"_s);
             conn().execute(u"INSERT INTO korva_mat.entrada_nota_devolucao (id_entrada_nota_devolucao, id_nota_devolucao,"
                            " sequencial_nota_entrada) VALUES (97103, 97103, :1)"_s, {nota});
             // named twice (also as the outgoing invoice's reference): counted once
             conn().execute(u"INSERT INTO korva_mat.nota_saida_referencia (sequencial_nota_saida, tipo, sequencial_nota_entrada)"
                            " VALUES (97103, 'D', :1)"_s, {nota});
         }, 0, 0, 0.4, 0, 0, -0.1, 1, 1},
        {"ajustes", [&] {
             conn().execute(u"INSERT INTO korva_mat.conta_corrente_estoque_ajuste (id_conta_corrente_estoque_ajuste,"
                            " sequencial_nota_entrada, codigo_material, tipo_ajuste, peso, quantidade)"
                            " VALUES (97104, :1, 1902, 'E', 0.1, 1)"_s, {nota});
             conn().execute(u"INSERT INTO korva_mat.conta_corrente_estoque_ajuste (id_conta_corrente_estoque_ajuste,"
                            " sequencial_nota_entrada, codigo_material, tipo_ajuste, peso, quantidade)"
                            " VALUES (97105, :1, 1902, 'S', 0.3, 2)"_s, {nota});
         }, 0, 0, 0, 0.1, 0.3, -0.3, 1, 1},
        {"ajuste que acerta a diferenca", [&] {
             conn().execute(u"INSERT INTO korva_mat.conta_corrente_estoque_ajuste (id_conta_corrente_estoque_ajuste,"
                            " sequencial_nota_entrada, codigo_material, tipo_ajuste, peso, quantidade)"
                            " VALUES (97105, :1, 1902, 'S', 0.5, 0)"_s, {nota});
         }, 0, 0, 0, 0, 0.5, 0, 0, 0},
    };
    // The cases reuse the same keys, so each starts by removing what the previous one inserted.
    // The rows that refer to others go first: items before their invoice, links before the return,
    // the return before the outgoing invoice. The invoice under test and its reception are not
    // touched.
    const auto limpa = [&] {
        for (const char* sql : {"DELETE FROM korva_mat.nota_entrada_refaturamento", "DELETE FROM korva_mat.item_entrada"
                                " WHERE sequencial_nota_entrada IN (97101, 97102)", "DELETE FROM korva_mat.nota_entrada"
                                " WHERE sequencial_nota_entrada IN (97101, 97102)", "DELETE FROM korva_mat.entrada_nota_devolucao"
                                " WHERE id_entrada_nota_devolucao = 97103", "DELETE FROM korva_mat.nota_devolucao WHERE"
                                " id_nota_devolucao = 97103", "DELETE FROM korva_mat.nota_saida_referencia WHERE"
                                " sequencial_nota_saida = 97103", "DELETE FROM korva_ven.item_saida_produto WHERE"
                                " id_item_saida_produto = 97103", "DELETE FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 97103",
                                "DELETE FROM korva_mat.conta_corrente_estoque_ajuste WHERE id_conta_corrente_estoque_ajuste"
                                " IN (97104, 97105)"})
            conn().execute(QString::fromLatin1(sql));
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        c.prepara();
        // the material row and, under it, the row of its own product
        for (const char* rotina : {"ppl_divergencia_nota", "ppl_divergencia_nota_produto"}) {
            SCOPED_TRACE(rotina);
            // The function's name is put in with arg() because a name can't be bound as a
            // parameter; arg() replaces %1 and leaves :1 alone. The same columns are read from
            // both functions, so the material row and its product row have to agree in every case.
            auto st = conn().prepare(u"SELECT peso_refaturamento, peso_nf_complemento, peso_nf_devolucao, ajuste_entrada,"
                                     " ajuste_saida, diferenca_peso, diferenca_qtde, peso_nota, peso_recepcao"
                                     " FROM TABLE(korva_mat.pkg_nota_entrada.%1(:1)) WHERE codigo_material = 1902"_s
                                         .arg(QString::fromLatin1(rotina)));
            // Positions count from 0 here, so index 0 is the :1 of the statement.
            st->bind(0, nota);
            st->execute();
            ASSERT_TRUE(st->next());
            EXPECT_NEAR(st->asDouble(0), c.refaturamento, 1e-9);
            EXPECT_NEAR(st->asDouble(1), c.complemento, 1e-9);
            EXPECT_NEAR(st->asDouble(2), c.devolucao, 1e-9);
            EXPECT_NEAR(st->asDouble(3), c.ajusteEntrada, 1e-9);
            EXPECT_NEAR(st->asDouble(4), c.ajusteSaida, 1e-9);
            EXPECT_NEAR(st->asDouble(5), c.diferencaPeso, 1e-9);
            EXPECT_NEAR(st->asDouble(6), c.diferencaQtde, 1e-9);
            // The invoiced and received weights stay 1 and 0.5 in all cases. The other documents
            // have to appear in their own columns and in the difference, not by changing these
            // two.
            EXPECT_NEAR(st->asDouble(7), 1, 1e-9);
            EXPECT_NEAR(st->asDouble(8), 0.5, 1e-9);
            // Exactly one row per material: a join that multiplied rows, for instance through the
            // return that is named twice, would produce a second one.
            EXPECT_FALSE(st->next());
        }
        // This column is read from the material level alone.
        EXPECT_EQ(conn().scalar(u"SELECT diferenca_ajuste_manual FROM TABLE(korva_mat.pkg_nota_entrada.ppl_divergencia_nota(:1))"
                                " WHERE codigo_material = 1902"_s, {nota}).toInt(), c.ajusteManual);
        // the part 1902 of 1901's composition was not invoiced on its own: no document counts there
        EXPECT_NEAR(conn().scalar(u"SELECT peso_refaturamento + peso_nf_complemento + peso_nf_devolucao + ajuste_saida"
                                  " FROM TABLE(korva_mat.pkg_nota_entrada.ppl_divergencia_nota_produto(:1))"
                                  " WHERE codigo_material = 1901 AND codigo_material_produto = 1902"_s, {nota}).toDouble(),
                    0, 1e-9);
    }
}

TEST_F(Fechamento, RecepcaoFisicaMostraADiferencaPorProdutoEAdverteNoFechamento)
{
    // 1901 is received in full and 1902 only by half, so one row has no difference and the other
    // is short by 0.5. The first half of the test looks at how the tab shows this, the second at
    // what the close makes of it.
    const double nota = notaAberta(2);
    itensDeCarcaca(nota);   // one of 1901 and one of 1902
    recebe(nota, {{9901, 1}, {9902, 0.5}});
    abre(nota);
    AbaConferencia* aba = AbaConferencia::DoEditor(e());
    // The pointer is checked before use, since the aba object exists only for an editor that the
    // closing module has been attached to.
    ASSERT_NE(aba, nullptr);
    aba->Reabre();
    platform::db::Query& r = aba->Q_DivergenciaRecepcaoFisica();
    ASSERT_EQ(r.recordCount(), 2);
    r.first();
    // The column joins code and description, so only the code at its start is compared here. The
    // rows come in order of material, which lets the test step from 1901 to 1902.
    EXPECT_TRUE(r.fieldByName(u"PRODUTO"_s).asString().startsWith(u"1901 - "_s));
    // Weights are shown with four decimals and a decimal comma at this level. The displayed text
    // is compared, not the number, so the format is covered too.
    EXPECT_EQ(r.fieldByName(u"DIFERENCA_PESO"_s).displayText(), u"0,0000"_s);
    EXPECT_EQ(r.fieldByName(u"TOLERANCIA_DESC"_s).asString(), u"    0,00%"_s);
    r.next();
    EXPECT_EQ(r.fieldByName(u"DIFERENCA_PESO"_s).displayText(), u"-0,5000"_s);
    // the short material is a warning of the close
    mostraDivergencias();
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"V"_s);
    // Type and kind are joined: "A" for a warning and "RF" for physical reception make "ARF". As
    // scalar returns one value, the text also shows that the row concerns 1902, the material that
    // came short.
    EXPECT_EQ(conn().scalar(u"SELECT tipo || tipo_divergencia || '|' || descricao FROM korva_mat.nota_entrada_divergencia"
                            " WHERE sequencial_nota_entrada = :1"_s,
                            {nota}).toString(),
              u"ARF|Peso recebido do material 1902 difere da nota"_s);
}

TEST_F(Fechamento, BaixaComConfirmacaoDeLoginSoParaUsuarioPermitido)
{
    // With this permission switched on, a settlement first asks for a confirmed login. It is set
    // before the invoice is opened and closed.
    conn().execute(u"UPDATE korva_mat.parametro_materiais SET permite_baixar_divergencia_ne = 1 WHERE codigo_empresa = 1"_s);
    const double nota = notaFechadaCom("data_entrada = data_emissao + 40");
    ASSERT_EQ(situacao(nota), u"V"_s);
    // Stands in for the login window: it reports a successful connection under the given name. The
    // name is passed in lower case with a trailing space, the way it might be typed, so the lookup
    // has to normalise it.
    auto loginDe = [](const QString& usuario) {
        tui::modal().when(u"F_Login_Confirmacao"_s, [usuario](platform::ui::Form& d) {
            auto& l = static_cast<TF_Login_Confirmacao&>(d);
            l.setConectou(true);
            l.setCurrent_user(usuario);
            return ModalResult::Ok;
        });
    };
    // a confirmed user not listed in the materials parameters
    loginDe(u"operador "_s);
    tui::dialogs().expect(MsgKind::Warning, u"ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de"
                                            " Materiais, aba Compras, sub-aba Usuários!"_s).answer(ModalResult::Ok);
    // The login itself succeeded, so the refusal is due to the missing entry in the list of users.
    // No justification form is prepared, because the settlement must not get that far.
    baixa();
    EXPECT_EQ(situacao(nota), u"V"_s);
    // listed (the typed name trimmed and upper-cased): the justification settles it
    conn().execute(u"INSERT INTO korva_mat.parametro_materiais_usuario_cp (codigo_empresa, usuario) VALUES (1, 'OPERADOR')"_s);
    // The same typed name as before. The only change is the row 'OPERADOR' in the parameters, so
    // the different result comes from the permission.
    loginDe(u"operador "_s);
    tui::modal().when(u"F_Consulta_Divergencia_Baixar"_s, [](platform::ui::Form& d) {
        static_cast<TF_Consulta_Divergencia_Baixar&>(d).component<platform::ui::Memo>(u"Memo1"_s)->setPlainText(u"Liberado pelo comprador"_s);
        return ModalResult::Ok;
    });
    baixa();
    EXPECT_EQ(situacao(nota), u"F"_s);
}

TEST_F(Fechamento, FecharAJanelaComInvoicesQueNaoSomamOTotalPergunta)
{
    const double nota = notaAberta(2);
    abre(nota);
    InvoicesNotaEntrada* invoices = InvoicesNotaEntrada::De(e());
    ASSERT_NE(invoices, nullptr);
    e().component<platform::ui::TabSheet>("TabInvoice")->setTabVisible(true);
    // The sum is set one unit short of the invoice's total, which is enough for the question to
    // appear. The value is written into the object directly, without entering any invoice rows.
    invoices->valor_total_invoice = campo("VALOR_TOTAL").asFloat() - 1;
    tui::dialogs().expect(MsgKind::Confirmation, u"A soma das despesas por Invoices deverá ser igual ao Valor total da Nota!"
                                                 " Deseja continuar?"_s).answer(ModalResult::No);
    // The variable starts as Hide so that a change can be seen: the answer "No" has to turn it
    // into None, which keeps the window open.
    platform::ui::CloseAction acao = platform::ui::CloseAction::Hide;
    e().FormClose(acao);
    EXPECT_EQ(acao, platform::ui::CloseAction::None);
    // the shares add up: no question
    invoices->valor_total_invoice = campo("VALOR_TOTAL").asFloat();
    // Set back to Hide because the first call left None in it. Otherwise the check below would
    // fail even if the second call had not objected at all.
    acao = platform::ui::CloseAction::Hide;
    e().FormClose(acao);
    EXPECT_NE(acao, platform::ui::CloseAction::None);
}

TEST_F(Fechamento, JustificativaVaziaEhInvalida)
{
    // The form is built alone and never executed, so no invoice is needed. Its memo is empty from
    // the start, and pressing OK is all it takes to reach the check.
    TF_Consulta_Divergencia_Baixar d;
    tui::dialogs().expect(MsgKind::Error, u"Justificativa inválida !"_s).answer(ModalResult::Ok);
    d.findChild<platform::ui::SpeedButton*>(QStringLiteral("B_OK"))->click();
    // The result has to stay something other than Ok, because Ok is what tells the caller to go on
    // with the settlement.
    EXPECT_NE(d.modalResult(), ModalResult::Ok);
}

// ---------------------------------------------------------------- the "Conferência" tab

class Conferencia : public Fechamento {
protected:
    // Dereferences the lookup without a check, like f() in the base fixture, so the editor must
    // exist. Widgets of the tab may be used only for an editor that was built on screen.
    AbaConferencia& aba() { return *AbaConferencia::DoEditor(e()); }
    platform::ui::PageControl& paginas() { return *e().component<platform::ui::PageControl>("pgcConferencia"); }
    // The demo invoice 4136 of company 1: sent for analysis, with divergences on the console.
    double notaNoConsole()
    {
        // This invoice comes with its console rows, so the tests change the state of existing
        // occurrences instead of building them. It is looked up by number, as its key is not fixed
        // here.
        return conn().scalar(u"SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                             " AND nota_entrada = 4136"_s)
            .toDouble();
    }
    void usaConsole(int console)
    {
        // Has to run before abre, since the visibility of the console's pages is decided when the
        // invoice is shown.
        conn().execute(u"UPDATE korva_mat.nota_entrada_parametros SET utiliza_console_divergencia = :1 WHERE codigo_empresa = 1"_s,
                       {console});
    }
    // The inner tab as the user picks it: its show step, then the page control's change.
    void escolhe(int pagina)
    {
        // The two calls do different things. Making the page active runs its show step, which on
        // page 1 filters Q_Compra to pending rows; the change handler then removes that filter and
        // reads the console's rows again. Tests that need only one of the two call it by itself.
        paginas().setActivePageIndex(pagina);
        aba().pgcConferenciaChange();
    }
    static QStringList coluna(platform::db::Dataset& q, const char* campo)
    {
        QStringList v;
        // Reads by row index instead of moving through the dataset, so a test can take a column
        // without disturbing the row that the grid has focused.
        for (int r = 0; r < q.rowCount(); ++r) v << platform::db::valueToString(q.valueAt(r, q.fieldByName(QString::fromLatin1(campo)).index()));
        return v;
    }
};

TEST_F(Conferencia, AbasDoConsoleSoComOConsoleEmUso)
{
    // rows of 4136: one warning only on the invoice, one on a pending occurrence, one on a resolved one
    struct Caso { int console; bool abas; qsizetype linhasNota; };
    // Without the console all three rows stay in the invoice's own list. With it, the two rows
    // tied to occurrences are left to the console's pages and one remains. Page visibility and row
    // count therefore have to change together.
    const Caso casos[] = {{0, false, 3}, {1, true, 1}};
    const double nota = notaNoConsole();
    for (const Caso& c : casos) {
        usaConsole(c.console);
        abre(nota);
        EXPECT_EQ(paginas().page(1)->tabVisible(), c.abas) << c.console;
        EXPECT_EQ(paginas().page(2)->tabVisible(), c.abas) << c.console;
        EXPECT_EQ(aba().Q_Compra().recordCount(), c.linhasNota) << c.console;
    }
    // Checked after the loop, so it sees the state of the last case, with the console in use: the
    // row that remains is the warning that belongs to no occurrence.
    EXPECT_EQ(coluna(aba().Q_Compra(), "OCORRENCIA"), QStringList{u"Entrada mais de 30 dias depois da emissão"_s});
}

TEST_F(Conferencia, DivergenciasNoConsoleEResolvidas)
{
    const double nota = notaNoConsole();
    abre(nota);
    escolhe(1);
    // The reference stays valid while the query is read again, so the same variable shows the new
    // rows after each escolhe.
    platform::db::Query& compra = aba().Q_DivergenciaCompra();
    ASSERT_EQ(compra.recordCount(), 1);
    EXPECT_EQ(compra.fieldByName(u"TIPO_DIVERGENCIA"_s).asString(), u"Nota Entrada x Físico"_s);
    EXPECT_EQ(compra.fieldByName(u"SITUACAO_OCORRENCIA"_s).asString(), u"Pendente"_s);
    // SITUACAO is the row's state from the invoice's point of view, P or R, and it is derived from
    // the occurrence's item. An item approved with 'A' on the console therefore reads as R here.
    EXPECT_EQ(compra.fieldByName(u"SITUACAO"_s).asString(), u"P"_s);
    // approved on the console: resolved for the invoice
    conn().execute(u"UPDATE korva_mat.nota_entrada_ocorr_item SET situacao = 'A' WHERE id_nota_entrada_ocorr_item = 9301"_s);
    // Picking the page again is what makes the tab read the change; the update above went straight
    // to the table.
    escolhe(1);
    EXPECT_EQ(compra.fieldByName(u"SITUACAO"_s).asString(), u"R"_s);
    escolhe(2);
    platform::db::Query& resolvidas = aba().Q_ItensOcorencias();
    // Only 9302 is listed so far. The item of 9301 has been approved, but its occurrence is still
    // pending, and it is the occurrence's own state that moves it from one page to the other.
    ASSERT_EQ(resolvidas.recordCount(), 1);
    EXPECT_EQ(resolvidas.fieldByName(u"DESCRICAO_OCORRENCIA"_s).asString(), u"DIVERGENCIA DE PRECO COM A ORDEM DE COMPRA"_s);
    EXPECT_EQ(resolvidas.fieldByName(u"TIPO_DIVERGENCIA"_s).asString(), u"Nota Entrada x Ordem Compra"_s);
    EXPECT_EQ(resolvidas.fieldByName(u"SITUACAO"_s).asString(), u"Aprovada"_s);
    EXPECT_EQ(resolvidas.fieldByName(u"JUSTIFICATIVA_APROVACAO"_s).asString(), u"Reajuste previsto em contrato"_s);
    // the console resolves the weight occurrence too: it leaves "Divergências Compra" for "Resolvidas"
    conn().execute(u"UPDATE korva_mat.nota_entrada_ocorrencia SET situacao = 'R' WHERE id_nota_entrada_ocorrencia = 9301"_s);
    escolhe(2);
    EXPECT_EQ(coluna(resolvidas, "ID_NOTA_ENTRADA_OCORRENCIA"), (QStringList{u"9301"_s, u"9302"_s}));
    escolhe(1);
    EXPECT_EQ(compra.recordCount(), 0);
}

TEST_F(Conferencia, MostrarDivergenciasCompraFiltraAsPendentesEATrocaDeAbaTiraOFiltro)
{
    // a closed invoice: its rows are resolved ('R'), so the filter to pending rows leaves none
    const double nota = notaAberta(2);
    // 99 against two items worth 20 gives one mandatory divergence. The validation routine writes
    // the row, and only then is the status set to closed, so the invoice has a row to filter
    // without the close having run.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET total_produtos = 99 WHERE sequencial_nota_entrada = :1"_s, {nota});
    conn().execute(u"BEGIN korva_mat.pkg_nota_entrada.validar_nota(:1); END;"_s, {nota});
    fecha(nota);
    abre(nota);
    platform::db::Query& q = aba().Q_Compra();
    ASSERT_EQ(q.recordCount(), 1);
    // Disabled by hand so that the check after the page change shows the page's show step enabling
    // it, and not a state left from opening the invoice.
    e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->setEnabled(false);
    // Only the show step runs here. It filters the invoice's rows to the pending ones; the filter
    // belongs to Q_Compra itself, so it would stay in force on the first page if nothing took it
    // off.
    paginas().setActivePageIndex(1);
    EXPECT_TRUE(q.filtered());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->isEnabled());
    // The change handler takes the filter off and the row is back.
    aba().pgcConferenciaChange();
    EXPECT_FALSE(q.filtered());
    EXPECT_EQ(q.recordCount(), 1);
    // "Divergências Nota" shown again: no filter either
    paginas().setActivePageIndex(1);
    paginas().setActivePageIndex(0);
    EXPECT_FALSE(q.filtered());
}

TEST_F(Conferencia, EnvioParaAnaliseTemALegendaDaSituacaoLida)
{
    // The caption depends on the status alone, while the enabled state depends on whether rows are
    // left on the console.
    struct Caso { const char* situacao; bool itensNoConsole; const char* legenda; bool habilitado; };
    const Caso casos[] = {
        {"O", true, "Desfazer Envio", true},
        {"V", true, "Enviar para Análise", true},
        {"V", false, "Enviar para Análise", false},
    };
    const double nota = notaNoConsole();
    for (const Caso& c : casos) {
        conn().execute(u"UPDATE korva_mat.nota_entrada SET situacao = :1 WHERE sequencial_nota_entrada = :2"_s,
                       {QString::fromLatin1(c.situacao), nota});
        // The occurrences are resolved and not restored, so the case without console rows has to
        // stay last in the list.
        if (!c.itensNoConsole)
            conn().execute(u"UPDATE korva_mat.nota_entrada_ocorrencia SET situacao = 'R' WHERE sequencial_nota_entrada = :1"_s, {nota});
        abre(nota);
        paginas().setActivePageIndex(1);
        e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->setEnabled(false);   // the change alone: enabled only with rows on the console
        aba().pgcConferenciaChange();
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->text(), QString::fromUtf8(c.legenda)) << c.situacao;
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_EnviarAnalise")->isEnabled(), c.habilitado) << c.situacao << c.itensNoConsole;
    }
}

TEST_F(Conferencia, GradesDoConsolePintamALinhaFocadaEAsObrigatorias)
{
    // Focus wins over type: a focused mandatory row gets white text on the dark background, not
    // red. Without focus, the background is left as an invalid QColor, meaning the handler sets
    // none, and only the text tells a mandatory row (red) from a warning (black).
    struct Caso { bool focada; const char* tipo; QColor fundo; QColor texto; };
    const Caso casos[] = {
        {true, "O", QColor(10, 36, 106), Qt::white},
        {false, "O", QColor(), Qt::red},
        {false, "A", QColor(), Qt::black},
    };
    // The painting is tested without console data: a table in memory with the one field TIPO is
    // enough for the handler to choose its colours.
    platform::db::MemTable linhas;
    linhas.addFieldDef(u"TIPO"_s, platform::db::FieldKind::Text, 1);
    linhas.open();
    abre(notaNoConsole());
    for (platform::ui::Grid* g : {aba().grd_DivergenciaCompra, aba().grd_DivergenciaResolvida}) {
        // Checked first because the handler is called directly below, and a grid without one would
        // fail there instead of giving a clear message.
        ASSERT_TRUE(g->onCustomDrawCell) << g->objectName().toStdString();
        for (const Caso& c : casos) {
            linhas.append();
            linhas.fieldByName(u"TIPO"_s).setAsString(QString::fromLatin1(c.tipo));
            linhas.post();
            platform::ui::CellStyle s;
            // The style comes in carrying the focus and goes out carrying the colours. A fresh one
            // is made for each case, so no colour is left over from the case before.
            s.selected = c.focada;
            g->onCustomDrawCell(platform::ui::GridRow(linhas, linhas.currentRow()), *g->column(u"OCORRENCIA"_s), s);
            EXPECT_EQ(s.background, c.fundo) << g->objectName().toStdString() << c.tipo;
            EXPECT_EQ(s.text, c.texto) << g->objectName().toStdString() << c.tipo << c.focada;
        }
    }
}

TEST_F(Conferencia, ItensCompostosDecidemONivelDosProdutos)
{
    // an invoice of the fore quarter (product 9903, no composition in the demo)
    struct Caso { int romaneioComposicao; bool composicao; bool compostos; };
    // Either sign is enough: the product's own flag, or a row in its composition. With neither,
    // the invoice has no composite item and the tab needs no product level.
    const Caso casos[] = {{1, false, true}, {0, true, true}, {0, false, false}};
    const double nota = notaAberta(1);
    conn().execute(u"UPDATE korva_mat.item_entrada SET codigo_material = 1903 WHERE sequencial_nota_entrada = :1"_s, {nota});
    for (const Caso& c : casos) {
        conn().execute(u"UPDATE korva_ven.produto SET romaneio_composicao = :1 WHERE sequencial_produto = 9903"_s,
                       {c.romaneioComposicao});
        // Removes the row inserted by the previous case, so that the composition is present only
        // where the case says so.
        conn().execute(u"DELETE FROM korva_ven.composicao WHERE sequencial_produto = 9903"_s);
        if (c.composicao)
            conn().execute(u"INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao,"
                           " quantidade) VALUES (99031, 9903, 9902, 1)"_s);
        // Static, and given just the key: the answer comes from the stored items, so no editor is
        // opened in this test.
        EXPECT_EQ(AbaConferencia::existemItensCompostos(nota), c.compostos) << c.romaneioComposicao << c.composicao;
    }
}

TEST_F(Conferencia, RecepcaoPorProdutoAbertaSobCadaMaterial)
{
    const double nota = notaAberta(2);
    itensDeCarcaca(nota);   // one of 1901 (whose product 9901 holds 9902) and one of 1902
    recebe(nota, {{9901, 1}, {9902, 0.5}});
    abre(nota);
    // Making the tab active doesn't replace the handler: PageControl1Change is called by name
    // afterwards, as it is what loads the rows and opens the product level.
    e().component<platform::ui::PageControl>("PageControl1")->setActivePage(e().component<platform::ui::TabSheet>("TabSheetConferencia"));
    e().PageControl1Change();
    AbaConferencia& a = aba();
    ASSERT_TRUE(a.lvl_RecepcaoFisica2Visivel());
    platform::db::Query& det = a.Q_DivergenciaRecepcaoFisicaDet();
    // 1901: its own product and the part of its composition; 1902: its own product
    struct Linha { const char* material; const char* produto; const char* pesoNota; const char* pesoRecepcao; const char* qtdeNota;
                   const char* qtdeRefaturamento; const char* diferencaPeso; };
    // 1901 has two rows: its own product, invoiced and received with 1, and the part 1902, which
    // wasn't invoiced under it. The 0.5 received of 1902 therefore shows as a surplus of 0,500
    // there and as a shortage of -0,500 under material 1902, where 1 was invoiced.
    const Linha linhas[] = {
        {"1901", "1901 - CARCACA BOVINA", "1,000", "1,000", "1,00", "0", "0,000"},
        {"1901", "1902 - QUARTO TRASEIRO BOVINO", "0,000", "0,500", "0,00", "0", "0,500"},
        {"1902", "1902 - QUARTO TRASEIRO BOVINO", "1,000", "0,500", "1,00", "0", "-0,500"},
    };
    // Checked before the loop, because the loop steps through the dataset by the expected rows and
    // would otherwise read past the end or miss extra ones.
    ASSERT_EQ(det.recordCount(), int(std::size(linhas)));
    det.first();
    for (const Linha& l : linhas) {
        EXPECT_EQ(det.fieldByName(u"CODIGO_MATERIAL"_s).asString(), QString::fromLatin1(l.material));
        EXPECT_EQ(det.fieldByName(u"PRODUTO"_s).asString(), QString::fromLatin1(l.produto));
        EXPECT_EQ(det.fieldByName(u"PESO_NOTA"_s).displayText(), QString::fromLatin1(l.pesoNota)) << l.produto;
        EXPECT_EQ(det.fieldByName(u"PESO_RECEPCAO"_s).displayText(), QString::fromLatin1(l.pesoRecepcao)) << l.produto;
        EXPECT_EQ(det.fieldByName(u"QTDE_NOTA"_s).displayText(), QString::fromLatin1(l.qtdeNota)) << l.produto;
        EXPECT_EQ(det.fieldByName(u"QTDE_REFATURAMENTO"_s).displayText(), QString::fromLatin1(l.qtdeRefaturamento)) << l.produto;
        EXPECT_EQ(det.fieldByName(u"DIFERENCA_PESO"_s).displayText(), QString::fromLatin1(l.diferencaPeso)) << l.produto;
        det.next();
    }
    // every material open on its products, the first one focused
    platform::db::Query& mestre = a.Q_DivergenciaRecepcaoFisica();
    ASSERT_EQ(mestre.recordCount(), 2);
    // Opening the levels moves through the materials, so the test also checks that the focus ends
    // on the first row and not on the last one opened.
    EXPECT_TRUE(a.view_RecepcaoFisica->isExpanded(0));
    EXPECT_TRUE(a.view_RecepcaoFisica->isExpanded(1));
    EXPECT_EQ(mestre.currentRow(), 0);
    // without a composition the product level stays closed
    conn().execute(u"DELETE FROM korva_ven.composicao WHERE sequencial_produto = 9901"_s);
    // With the composition of 9901 gone, neither item is composite any more. The handler has to
    // close the rows it opened before, not just refrain from opening new ones.
    e().PageControl1Change();
    EXPECT_FALSE(a.lvl_RecepcaoFisica2Visivel());
    EXPECT_FALSE(a.view_RecepcaoFisica->isExpanded(0));
    EXPECT_FALSE(a.view_RecepcaoFisica->isExpanded(1));
}

// An editor nobody sees (the unseen import's) builds and reads nothing of the tab through its
// show steps and its close; shown afterwards, the tab holds what the tab of an editor built on
// screen holds after the same steps, and whoever asks for the rows before gets the same rows.
TEST_F(Conferencia, EditorSemTelaMostraAoAbrirOQueOEditorNaTelaMostra)
{
    const double nota = notaAberta(2);
    itensDeCarcaca(nota);
    recebe(nota, {{9901, 1}, {9902, 0.5}});
    // 99 against items worth 20 makes the close end in D in both passes. The mismatch also gives
    // the tab rows to show, besides those of the reception.
    conn().execute(u"UPDATE korva_mat.nota_entrada SET total_produtos = 99 WHERE sequencial_nota_entrada = :1"_s, {nota});
    notaEmPapel(qint64(nota));   // the editor on screen checks no access key
    ASSERT_EQ(korva::test::abreSoANota(q(), nota), 1);
    // What a user would see of the tab, reduced to values that can be compared after the editor
    // itself has been destroyed.
    struct Tela {
        QStringList linhas;
        qsizetype recepcao = 0;
        bool expandida = false;
        QString justificativa;
        bool panel36 = false, workflow = false, console = false;
        QString pagina;
    };
    const auto tela = [](TF_Nota_Entrada_Detalhe_Novo& ed) {
        AbaConferencia& a = *AbaConferencia::DoEditor(ed);
        Tela t;
        t.linhas = coluna(a.Q_Compra(), "OCORRENCIA");
        t.recepcao = a.Q_DivergenciaRecepcaoFisica().recordCount();
        t.expandida = a.view_RecepcaoFisica->isExpanded(0);
        t.justificativa = a.MemoJustificativa->toPlainText();
        // isHidden() tells whether the panel itself was hidden. isVisible() would also be false
        // because of a parent on another page, and would mix up the two situations.
        t.panel36 = !a.Panel36->isHidden();
        t.workflow = !a.pnlWorkflow->isHidden();
        t.console = ed.component<platform::ui::PageControl>("pgcConferencia")->page(1)->tabVisible();
        t.pagina = ed.component<platform::ui::PageControl>("PageControl1")->activePage()->objectName();
        return t;
    };
    // The unseen import's steps: the show steps and the close in automatic mode, then the show.
    const auto fechaEMostra = [&](TF_Nota_Entrada_Detalhe_Novo& ed, const std::function<void()>& antesDeMostrar) {
        // The steps are the same for both editors and in the same order; the automatic mode is set
        // before PreparaNota, and the close is called directly instead of through a button. The
        // first pass leaves the invoice as D, and the second has to arrive at D from there.
        ed.setMainTable(&q());
        ed.HabilitaFornecedorOuCliente(int(campo("DEVOLUCAO").asInteger()));
        nota_entrada::IniciaImportacaoAutomatica();
        ed.setSequenceNotaEntradaImportacao(nota);
        ed.PreparaNota();
        FechamentoNotaEntrada::DoEditor(ed)->b_conferir_notaClick();
        EXPECT_EQ(situacao(nota), u"D"_s);
        // The point between the close and the show, where the unseen editor can be examined before
        // anything has been built.
        antesDeMostrar();
        ed.show();
        // Work queued by the show is done before the snapshot, so that the screen is read in its
        // final state.
        QCoreApplication::processEvents();
        const Tela t = tela(ed);
        ed.hide();
        return t;
    };
    auto naTela = std::make_unique<TF_Nota_Entrada_Detalhe_Novo>(nullptr, &lista->DS_Nota_Entrada());
    const Tela esperada = fechaEMostra(*naTela, [] {});
    // The first editor is destroyed before the second is built, as both would work on the same
    // list. Only the snapshot is kept.
    naTela.reset();
    // Two empty snapshots would be equal as well. These checks make sure that there are divergence
    // rows and two reception rows to compare.
    ASSERT_FALSE(esperada.linhas.isEmpty());
    ASSERT_EQ(esperada.recepcao, 2);

    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> semTela = korva::test::constroiEditorSemTela(*lista);
    const Tela mostrada = fechaEMostra(*semTela, [&] {
        AbaConferencia& a = *AbaConferencia::DoEditor(*semTela);
        // Null widgets show that the close ran without building the tab. The rows are asked for
        // all the same, and the query has to supply them without a grid.
        EXPECT_EQ(a.grd_Conferencia, nullptr);
        EXPECT_EQ(a.view_RecepcaoFisica, nullptr);
        EXPECT_EQ(coluna(a.Q_Compra(), "OCORRENCIA"), esperada.linhas);
    });
    EXPECT_EQ(mostrada.linhas, esperada.linhas);
    EXPECT_EQ(mostrada.recepcao, esperada.recepcao);
    EXPECT_EQ(mostrada.expandida, esperada.expandida);
    EXPECT_EQ(mostrada.justificativa, esperada.justificativa);
    EXPECT_EQ(mostrada.panel36, esperada.panel36);
    EXPECT_EQ(mostrada.workflow, esperada.workflow);
    EXPECT_EQ(mostrada.console, esperada.console);
    EXPECT_EQ(mostrada.pagina, esperada.pagina);
}

TEST_F(Conferencia, BandasDaRecepcaoSeguemOBoletimDeOcorrencia)
{
    struct Caso { int boletim; bool conferencia; bool saida; };
    // The bands of the outgoing invoice need both conditions: the bulletin in use and the
    // conference tab active. Either one missing brings back the complement and return bands.
    const Caso casos[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    abre(notaAberta(1));
    platform::ui::Grid* g = aba().view_RecepcaoFisica;
    // Bands are found by their caption, so the test doesn't depend on their order. A caption that
    // isn't there throws and ends the test, since there is no band to return a reference to.
    auto banda = [&](const QString& titulo) -> platform::ui::GridBand& {
        for (int b = 0; b < g->bandCount(); ++b)
            if (g->band(b).caption == titulo) return g->band(b);
        throw std::runtime_error("banda");
    };
    for (const Caso& c : casos) {
        e().component<platform::ui::PageControl>("PageControl1")->setActivePage(c.conferencia ? e().component<platform::ui::TabSheet>("TabSheetConferencia") : e().component<platform::ui::TabSheet>("TabSheetItens"));
        e().setSolicita_boletim_ocorrencia(c.boletim);
        aba().PageControl1Change();
        EXPECT_EQ(banda(u"NF Saída"_s).visible, c.saida) << c.boletim << c.conferencia;
        EXPECT_EQ(g->column(u"PESO_SAIDA"_s)->visible, c.saida);
        EXPECT_EQ(banda(u"NF Compl."_s).visible, !c.saida);
        EXPECT_EQ(banda(u"NF Dev."_s).visible, !c.saida);
        EXPECT_EQ(g->column(u"PESO_NF_DEVOLUCAO"_s)->visible, !c.saida);
        EXPECT_EQ(g->column(u"TOLERANCIA_DESC"_s)->visible, !c.saida);
        // When the tolerance column is hidden, the product column takes over its width, so the
        // total width of the columns concerned stays the same: 193 normally, 193 plus the
        // tolerance's width with the outgoing bands.
        EXPECT_EQ(g->column(u"PRODUTO"_s)->width, 193 + (c.saida ? g->column(u"TOLERANCIA_DESC"_s)->width : 0));
    }
}

// ---------------------------------------------------------------- cost distribution of the items

struct CasoRateio {
    const char* nome;
    int categoriaRateia;       // objeto_custo_item_nota_entrada of the invoice's category
    // Makes the check apply to the item even when the category doesn't ask for a distribution.
    int aplicacaoDireta;
    // The value to be distributed is the total less the item's discount, plus freight and
    // expenses. The item's discount is taken off only when the invoice itself has one, which is
    // why the two discounts are separate fields.
    double valorTotal, descontoItem, descontosNota, frete, despesas;
    double objetos;            // sum of the item's cost-object rows (none when 0)
    bool divergente;
};

class RateioDosItens : public Fechamento, public ::testing::WithParamInterface<CasoRateio> {};

TEST_P(RateioDosItens, ComparaOValorDoItemComSeusObjetosDeCusto)
{
    const CasoRateio& c = GetParam();
    const double nota = notaAberta(1);
    // The cost-object row carries material and warehouse, so the item is given a warehouse of the
    // company and the row copies it from there.
    const QVariant almoxarifado = conn().scalar(u"SELECT MIN(codigo_almoxarifado) FROM korva_mat.almoxarifado WHERE codigo_empresa = 1"_s);
    conn().execute(u"UPDATE korva_mat.categoria_nota_entrada SET objeto_custo_item_nota_entrada = :1"
                   " WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                   "  WHERE sequencial_nota_entrada = :2)"_s,
                   {c.categoriaRateia, nota});
    conn().execute(u"UPDATE korva_mat.item_entrada SET aplicacao_direta = :1, valor_total = :2, desconto_nota = :3, valor_frete = :4,"
                   " despesas_acessorias = :5, codigo_almoxarifado = :6 WHERE sequencial_nota_entrada = :7"_s,
                   {c.aplicacaoDireta, c.valorTotal, c.descontoItem, c.frete, c.despesas, almoxarifado, nota});
    conn().execute(u"UPDATE korva_mat.nota_entrada SET descontos = :1 WHERE sequencial_nota_entrada = :2"_s, {c.descontosNota, nota});
    // With 0 no row is inserted at all, which stands for an item nobody has distributed yet, not
    // for a distribution worth zero.
    if (c.objetos > 0)
        conn().execute(u"INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada,"
                       " codigo_material, codigo_almoxarifado, valor) SELECT 99001, :1, codigo_material, codigo_almoxarifado, :2"
                       " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :3"_s,
                       {nota, c.objetos, nota});
    // The list names materials, not items. notaAberta(1) creates its single item with material
    // 1001, so that is the only possible entry.
    EXPECT_EQ(nota_entrada::ItensComDivergenciaRateio(nota), c.divergente ? QStringList{u"1001"_s} : QStringList{});
    if (c.divergente)
        tui::dialogs().expect(MsgKind::Information, u"Existem os itens (1001) com divergência de rateio de custo. Necessário ajustar"
                                                    " antes de adicionar os títulos a pagar!"_s).answer(ModalResult::Ok);
    // The same rule seen from the caller's side: true means that titles may be added, and a
    // divergent item gives false after the message has been shown.
    EXPECT_EQ(nota_entrada::verificaDivergenciaRateioItem(nota), !c.divergente);
}

// Worked through: 100 - 10 = 90 matches objects of 90, and 100 + 5 + 2.5 = 107.5 matches 107.5. An
// item discount of 10 without a discount on the invoice is ignored, so 100 is still expected. An
// item of value 0 without objects diverges although the sums would agree. In the last two cases 50
// against 100 diverges only where direct application makes the check apply.
const CasoRateio kRateios[] = {
    {"ObjetosSomamOValor", 1, 0, 100, 0, 0, 0, 0, 100, false},
    {"ObjetosAbaixoDoValor", 1, 0, 100, 0, 0, 0, 0, 90, true},
    {"SemObjetos", 1, 0, 100, 0, 0, 0, 0, 0, true},
    {"ItemDeValorZeroSempreDiverge", 1, 0, 0, 0, 0, 0, 0, 0, true},
    {"DescontoDaNotaSaiDoValor", 1, 0, 100, 10, 10, 0, 0, 90, false},
    {"DescontoDoItemSemDescontoNaNotaNaoConta", 1, 0, 100, 10, 0, 0, 0, 100, false},
    {"FreteEDespesasEntram", 1, 0, 100, 0, 0, 5, 2.5, 107.5, false},
    {"AplicacaoDiretaTambemConfere", 0, 1, 100, 0, 0, 0, 0, 50, true},
    {"CategoriaSemRateioNemAplicacaoDiretaNaoConfere", 0, 0, 100, 0, 0, 0, 0, 50, false},
};

INSTANTIATE_TEST_SUITE_P(Itens, RateioDosItens, ::testing::ValuesIn(kRateios),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- webhook

class FechamentoComWebhook : public Fechamento {
protected:
    korva::test::LoopbackServer servidor;
    std::mutex m;
    // The body of the latest post. It stays empty when nothing was sent, which is how the test
    // without composite items recognises that no call was made.
    std::string corpo;
    int status = 200;
    std::string resposta = R"({"status":"OK","message":"recebido"})";
    std::vector<std::string> corpos;        // every post, in order
    std::function<void()> aoReceber;        // run once, by the next post, before it answers

    void SetUp() override
    {
        Fechamento::SetUp();
        // The pattern accepts any path, so the handler answers whatever is appended to the base
        // address. It runs on the server's side while the closing waits for the answer, hence the
        // lock around what the test reads afterwards.
        servidor.server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m);
            corpo = req.body;
            corpos.push_back(req.body);
            // std::exchange empties the hook before running it, so a second post in the same
            // operation, such as the compensating reopening, doesn't run it again. It runs before
            // the answer is given, so its effect is in place when the closing goes on.
            if (aoReceber) std::exchange(aoReceber, nullptr)();
            res.status = status;
            res.set_content(resposta, "application/json");
        });
        servidor.start();
        bizdb.allowOwnSessions();
        // The address is read from the database, so pointing the row at the loopback server is
        // enough to keep the calls on this machine. The server is started first, because its base
        // address is needed here.
        conn().execute(u"UPDATE korva_mat.integracao_api SET url = :1 WHERE nome = 'BrivantoWebhooks'"_s,
                       {servidor.base() + u"/webhooks/"_s});
    }

    // A composite item (material 1901 holding 1902, the demo's composition) and the gate
    // reception of the invoice: the parent received as itself, which the webhook leaves out,
    // and the child.
    double notaComposta()
    {
        // The two items become 1901 and 1902, and the composite row is attached to the item of
        // 1901 with 1902 as its part. Both are received with weight 1, as invoiced, so that the
        // reception brings no divergence and the invoice closes as F, the status that sends the
        // webhook.
        const double nota = notaAberta(2);
        itensDeCarcaca(nota);
        conn().execute(u"INSERT INTO korva_mat.item_entrada_composto (id_item_entrada_composto, sequencial_item_entrada,"
                       " sequencial_nota_entrada, codigo_material, sequencial_material)"
                       " SELECT 98001, MIN(sequencial_item_entrada), :1, 1902, 9901 FROM korva_mat.item_entrada"
                       " WHERE sequencial_nota_entrada = :2 AND codigo_material = 1901"_s,
                       {nota, nota});
        recebe(nota, {{9902, 1}, {9901, 1}});
        return nota;
    }
    qint64 linhasDeLog(double nota)
    {
        // The log keeps the key as text. Format 'f' with no decimals writes the number in full
        // digits, where the default format could switch to an exponent for a large key.
        return conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE chave = :1"_s,
                             {QString::number(nota, 'f', 0)}).toLongLong();
    }
};

TEST_F(FechamentoComWebhook, FechamentoEnviaAReclassificacaoDentroDaGravacao)
{
    const double nota = notaComposta();
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    {
        // The block limits the lock. The next click makes the server's handler lock the same
        // mutex, and a lock still held here would leave the closing waiting for an answer that
        // never comes.
        std::lock_guard<std::mutex> l(m);
        EXPECT_NE(corpo.find(R"("operacao":"insert")"), std::string::npos) << corpo;
        EXPECT_NE(corpo.find(R"("codigo_produto_destino":"1902")"), std::string::npos) << corpo;
    }
    // Back to "N" once the call has been made, where the classification test, which has no
    // composite item to send, still finds "S" after a close as F.
    EXPECT_EQ(e().EnviaWebHooks(), u"N"_s);
    // the reopen posts the deletion
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"A"_s);
    std::lock_guard<std::mutex> l(m);
    EXPECT_NE(corpo.find(R"("operacao":"delete")"), std::string::npos) << corpo;
}

TEST_F(FechamentoComWebhook, RecusaDoWebhookDesfazOFechamentoEGuardaOLog)
{
    struct Caso { int status; const char* resposta; const char* mensagem; };
    // Three ways of failing: a refusal inside a well-formed answer with HTTP 200, an HTTP error
    // with plain text, and a 200 whose body isn't JSON. The HTTP code alone therefore doesn't
    // decide; the body has to say OK.
    const Caso casos[] = {
        {200, R"({"status":"ERRO","mensagem":"Produto 1002 bloqueado"})", "Erro ao comunicar com o WebHooks Produto 1002 bloqueado"},
        {500, "Falha interna", "Erro ao comunicar com o WebHooks Falha interna"},
        {200, "<html>ok</html>", "Erro ao comunicar com o WebHooks Atenção Json fora do padrão"},
    };
    const double nota = notaComposta();
    qint64 log = 0;
    // The same invoice serves all the cases, which works only because each refusal leaves it open
    // again.
    for (const Caso& c : casos) {
        status = c.status;
        resposta = c.resposta;
        abre(nota);
        const qint64 divergencias = conn().scalar(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia"_s).toLongLong();
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        const QStringList erros = tui::takeErrors();
        ASSERT_EQ(erros.size(), 1) << c.resposta;
        // Only the beginning is compared, as the message may continue after the part that the case
        // knows.
        EXPECT_TRUE(erros[0].startsWith(QString::fromUtf8(c.mensagem))) << erros[0].toStdString();
        EXPECT_EQ(situacao(nota), u"A"_s);
        // The dataset had already moved towards the closed status when the call failed, so it has
        // to be given back along with the table.
        EXPECT_EQ(campo("SITUACAO").asString(), u"A"_s);
        EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia"_s).toLongLong(), divergencias);
        EXPECT_GT(linhasDeLog(nota), log);   // the call's row stays after the rollback
        log = linhasDeLog(nota);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(FechamentoComWebhook, NotaSemItensCompostosNaoEnvia)
{
    // Without composite items there is nothing to reclassify. The close must go through as F
    // without calling the server.
    const double nota = notaAberta(2);
    abre(nota);
    e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
    EXPECT_EQ(situacao(nota), u"F"_s);
    std::lock_guard<std::mutex> l(m);
    EXPECT_TRUE(corpo.empty());
}

// ---------------------------------------------------------------- fault injection

// Every table of the business file and of the side file, row by row, as text; the side
// file's sequences, the connectors' call log and the resources' last call are left out:
// values taken from a sequence are never given back and a call's log outlives a rollback,
// by design.
QStringList conteudo(sqlite3* h)
{
    QStringList linhas;
    // Both attached databases are read, because one operation may write to either, and a rollback
    // has to cover the two.
    for (const char* banco : {"main", "aut"}) {
        sqlite3_stmt* t = nullptr;
        sqlite3_prepare_v2(h, (std::string("SELECT name FROM ") + banco + ".sqlite_master WHERE type = 'table' ORDER BY name").c_str(), -1,
                           &t, nullptr);
        QStringList tabelas;
        while (sqlite3_step(t) == SQLITE_ROW) tabelas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)));
        sqlite3_finalize(t);
        for (const QString& tabela : tabelas) {
            if (tabela == u"ora_sequence"_s || tabela == u"korva_mat.integracao_log"_s
                || tabela == u"korva_mat.integracao_recurso"_s)
                continue;
            sqlite3_stmt* s = nullptr;
            // Sorting by the first two columns gives the lines a stable order. A table with a
            // single column has no column 2, so preparing the statement fails and the fallback
            // below sorts by the first column alone.
            const QByteArray sql = "SELECT * FROM " + QByteArray(banco) + ".\"" + tabela.toUtf8() + "\" ORDER BY 1, 2";
            if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
                // After a failed prepare the handle is null, and sqlite3_finalize accepts null
                // without effect.
                sqlite3_finalize(s);
                sqlite3_prepare_v2(h, ("SELECT * FROM " + QByteArray(banco) + ".\"" + tabela.toUtf8() + "\" ORDER BY 1").constData(),
                                   -1, &s, nullptr);
            }
            while (sqlite3_step(s) == SQLITE_ROW) {
                QString linha = tabela;
                for (int i = 0; i < sqlite3_column_count(s); ++i) {
                    const unsigned char* v = sqlite3_column_text(s, i);
                    // SQL NULL comes back as a null pointer. It is written as "<null>" so that a
                    // column changed from NULL to an empty text, or the reverse, still counts as a
                    // difference.
                    linha += u'|' + (v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : u"<null>"_s);
                }
                linhas << linha;
            }
            sqlite3_finalize(s);
        }
    }
    return linhas;
}

// The rows only one of two contents holds, each marked with the side that holds it.
QString diferenca(const QStringList& antes, const QStringList& depois)
{
    // Rows are compared by whether the other side holds the same line, not by position, so an
    // inserted row doesn't make all the following ones differ. An empty result means that neither
    // side has a line the other lacks. A changed row appears twice, once with each sign.
    QStringList d;
    for (const QString& l : antes)
        if (!depois.contains(l)) d << u"- "_s + l;
    for (const QString& l : depois)
        if (!antes.contains(l)) d << u"+ "_s + l;
    return d.join(u'\n');
}

// The failing VFS is the default one before the fixture opens its connection.
struct ComFalhaDeEscrita {
    // Initialised with the object, before any SetUp runs. A connection opened earlier would go on
    // using the file system it was opened with, and its writes couldn't be made to fail.
    korva::test::FailingVfs& vfs = korva::test::FailingVfs::install();
};

// The order of the bases matters: C++ constructs them from left to right, so the failing file
// system is installed before anything of Fechamento is constructed.
class FechamentoComFalhaDeEscrita : public ComFalhaDeEscrita, public Fechamento {};

TEST_F(FechamentoComFalhaDeEscrita, CadaEscritaQueFalhaDeixaOBancoComoEstavaEONovoFechamentoGrava)
{
    // The loop fails write 1, then write 2 and so on, and ends at the first n that the close no
    // longer reaches. If a close took 7 writes, passes 1 to 7 would fail and pass 8 would go
    // through.
    const double nota = notaAberta(10);
    sqlite3* h = conn().handle();
    int n = 1;
    for (;; ++n) {
        abre(nota);
        // Taken again in each pass, because the successful close and the reopening at the end of
        // the previous pass may have left the content different from the first snapshot.
        const QStringList antes = conteudo(h);
        vfs.failNthWrite(n);
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        // Disarmed before anything else touches the database, so that the comparison and the
        // repeated close aren't hit. failed() still tells afterwards whether the n-th write was
        // reached.
        vfs.disarm();
        if (!vfs.failed()) break;                       // the close needs fewer writes: it went through
        const QStringList erros = tui::takeErrors();
        ASSERT_EQ(erros.size(), 1) << "escrita " << n;
        // The strongest check of the pass: not only the invoice but the content of all compared
        // tables has to be as before. The message gives the number of the write and the error it
        // caused.
        ASSERT_EQ(diferenca(antes, conteudo(h)), QString()) << "escrita " << n << ": " << erros[0].toStdString();
        ASSERT_FALSE(db().inTransaction()) << "escrita " << n;
        ASSERT_EQ(situacao(nota), u"A"_s) << "escrita " << n;
        // the same close again, without the failure, goes through; then the invoice is reopened
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        { const QStringList e2 = tui::takeErrors(); ASSERT_TRUE(e2.isEmpty()) << "escrita " << n << ": " << e2.join(" | ").toStdString(); }
        // The retry shows that the failure left nothing behind in the editor or the connection
        // either. The reopening that follows puts the invoice back to A, where the next pass
        // starts.
        ASSERT_EQ(situacao(nota), u"F"_s) << "escrita " << n;
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        ASSERT_EQ(situacao(nota), u"A"_s) << "escrita " << n;
    }
    // Guards against a loop that ended at once: n greater than 1 means that at least one write
    // really was made to fail. The final status is F because the last pass broke out right after
    // its close.
    EXPECT_GT(n, 1);
    EXPECT_EQ(situacao(nota), u"F"_s);
}

class FechamentoComWebhookEFalhaDeEscrita : public ComFalhaDeEscrita, public FechamentoComWebhook {};

// The n-th write after the webhook took the close fails: in the call's log (the close goes
// on, the server's answer stands) or in the save's commit (the close is undone and the
// reopen is posted, so that the outside system undoes it too).
TEST_F(FechamentoComWebhookEFalhaDeEscrita, CommitQueFalhaDepoisDoWebhookEnviaAReabertura)
{
    const double nota = notaComposta();
    sqlite3* h = conn().handle();
    // Set when a failure hits the commit, so that the loop can't pass on log failures alone.
    bool compensou = false;
    for (int n = 1;; ++n) {
        abre(nota);
        const QStringList antes = conteudo(h);
        {
            std::lock_guard<std::mutex> l(m);
            corpos.clear();
            // Armed from inside the server's handler, so writes made before the call aren't
            // counted: n = 1 is the first write after the outside system has received the close.
            aoReceber = [this, n] { vfs.failNthWrite(n); };
        }
        e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        // Any write after this, including the reopening further down, works normally again.
        vfs.disarm();
        const QStringList erros = tui::takeErrors();
        std::vector<std::string> enviados;
        {
            std::lock_guard<std::mutex> l(m);
            // Copied under the lock, so the checks below work on their own list and don't hold the
            // mutex while the next click posts.
            enviados = corpos;
        }
        ASSERT_FALSE(enviados.empty()) << "escrita " << n;
        // The first post is the close itself, whatever happens to the writes that come after it.
        EXPECT_NE(enviados[0].find(R"("operacao":"insert")"), std::string::npos) << "escrita " << n;
        if (situacao(nota) == u"F"_s) {
            // only the log failed, or no write was left to fail: closed, nothing to undo
            EXPECT_TRUE(erros.isEmpty()) << "escrita " << n;
            EXPECT_EQ(enviados.size(), 1u) << "escrita " << n;
            // Closed with no failure means that n went past the last write, and the loop is done.
            // Closed with a failure means that only the call's log was hit, so the invoice is
            // reopened for the next n.
            if (!vfs.failed()) break;
            // This reopening posts a deletion too. It doesn't disturb the next pass, which clears
            // the list of posts first, and the hook has already been used up, so it arms nothing.
            e().component<platform::ui::SpeedButton>("b_conferir_nota")->click();   // reopen for the next write
            ASSERT_EQ(situacao(nota), u"A"_s) << "escrita " << n;
            continue;
        }
        // An invoice that stayed open has to be explained by the injected failure; open without
        // one would be a refusal this test doesn't expect.
        ASSERT_TRUE(vfs.failed()) << "escrita " << n;
        ASSERT_EQ(erros.size(), 1) << "escrita " << n;
        ASSERT_EQ(diferenca(antes, conteudo(h)), QString()) << "escrita " << n << ": " << erros[0].toStdString();
        // Exactly two posts: the insert that the server accepted and the delete that takes it
        // back. Without the second, the outside system would keep a close that the database has
        // undone.
        ASSERT_EQ(enviados.size(), 2u) << "escrita " << n;
        EXPECT_NE(enviados[1].find(R"("operacao":"delete")"), std::string::npos) << "escrita " << n;
        // The compensating call has its own row in the log. It has to be there although the close
        // was rolled back, and conteudo leaves this table out of the comparison for the same
        // reason.
        EXPECT_GT(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE chave = :1 AND identificador LIKE '%EXCLUS%'"_s,
                                {QString::number(nota, 'f', 0)}).toInt(),
                  0)
            << "escrita " << n;
        compensou = true;
    }
    // At least one pass must have gone through the compensation. The last pass ended the loop with
    // the invoice closed, which gives the F below.
    EXPECT_TRUE(compensou);
    EXPECT_EQ(situacao(nota), u"F"_s);
}

} // namespace
