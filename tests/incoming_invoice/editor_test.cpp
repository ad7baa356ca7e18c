// The invoice editor on the demo database: what a category shows, what a status locks, the
// own numbering, the supplier and client lookups by code and CNPJ, the CFOP state rules,
// the accounting account of the unified chart, and the editor driven unshown in automatic
// mode against the same editor shown.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <memory>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using namespace nota_entrada;

namespace {

// The map receives just the listed columns, each with the value 1. Columns not listed are missing,
// not 0, so categoria({}) hands GruposDaCategoria an empty map and the "sem flags" row checks what
// a missing flag means.
CategoriaEntrada categoria(std::initializer_list<const char*> ligadas)
{
    CategoriaEntrada c;
    for (const char* f : ligadas)
        c.colunas.insert(QString::fromLatin1(f), 1);
    return c;
}

// The list window with its editor, the list reopened on one invoice.
class Editor : public korva::test::EditorDaLista {
protected:
    // The base fixture comes first; ASSERT_NO_FATAL_FAILURE leaves SetUp if it failed fatally, so
    // no search window is built on a half-made list. Each search window is created only while its
    // global pointer is empty, which keeps an existing window in place.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorDaLista::SetUp());
        // The comma joins both assignments into the one statement under the if: the unique_ptr
        // takes ownership and the global pointer gets the raw address. Splitting them into two
        // statements without braces would overwrite the global even when a window already exists.
        if (!F_PesquisaGlobal5)
            pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr), F_PesquisaGlobal5 = pesquisa.get();
        if (!F_PesquisaGlobal)
            pesquisaGlobal = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisaGlobal.get();
    }
    // The unique_ptr members die with the fixture, after TearDown, so the global pointers are
    // emptied here before the windows they point to disappear. Comparing with get() leaves alone a
    // window that this fixture did not create: its unique_ptr is then null and does not match.
    void TearDown() override
    {
        if (F_PesquisaGlobal5 == pesquisa.get())
            F_PesquisaGlobal5 = nullptr;
        if (F_PesquisaGlobal == pesquisaGlobal.get())
            F_PesquisaGlobal = nullptr;
        EditorDaLista::TearDown();
    }
    // The tests and the editor work on this same query of the list, so a field written through f()
    // is what the editor's exit handlers read, and what they write can be checked through f()
    // again.
    platform::db::Query& q() { return lista->Q_Nota_Entrada(); }
    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    platform::db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    // The list on that invoice only, whatever its status and date.
    void naNota(double sequencial) { ASSERT_EQ(korva::test::abreSoANota(q(), sequencial), 1); }
    // The editor's show steps on the list's current row, in edit state, without showing it.
    void prepara(double sequencial)
    {
        // The row has to be selected before the edit starts, because editaNotaDaLista takes
        // whatever row the query stands on. The query stays in edit state afterwards, so a test
        // that prepares another invoice first ends this one with q().cancel().
        naNota(sequencial);
        korva::test::editaNotaDaLista(q());
    }
    // Takes the lowest sequence number of company 1 in that status, leaving out imported invoices
    // and those with a divergence write-off date, so that the status is what the test sees at
    // work. Without a match MIN still gives one row, holding NULL, which becomes 0; callers can
    // test for a result greater than 0.
    double notaNaSituacao(const char* situacao)
    {
        return conn()
            .scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                   " AND situacao = :1 AND importada = 0 AND data_baixa_divergencia IS NULL"),
                    {QString::fromLatin1(situacao)})
            .toDouble();
    }
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa;
    std::unique_ptr<TF_PesquisaGlobal> pesquisaGlobal;
};

// Scripts the next search dialog of that name: OK on the row whose first column with that
// value is `coluna` (1-based).
template <class Dialogo>
void escolhe(const char* nome, int coluna, double valor)
{
    // The handler runs later, when the dialog opens, so it captures the column and the value by
    // copy. The loop leaves the dialog's query on the matching row, which is the row that OK
    // picks. Column 2 is read as field(1). Without a match the answer is Cancel, nothing is chosen
    // and the caller's expectations on the fields fail.
    tui::modal().when(QString::fromLatin1(nome), [coluna, valor](platform::ui::Form& p) {
        // The cast is unchecked: the template argument must be the class of the form that carries
        // this name.
        auto& d = static_cast<Dialogo&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().field(coluna - 1).asFloat() == valor)
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
}

} // namespace

// GruposDaCategoria is checked as a plain function, without window or database: a category and a
// document model go in, and the visibility of tabs and groups comes out.
TEST(EditorCategoria, FlagsDaCategoriaDecidemAbasEGrupos)
{
    // The nine bools are answers the function gives for any category. The five optionals can also
    // stay empty, and a std::nullopt in the table expects exactly that: no decision on the group,
    // which is neither show nor hide.
    struct Caso {
        const char* nome;
        CategoriaEntrada categoria;
        QString modelo;
        bool impostos, icmsIpi, outros, transporte, historico, invoices, documentos, origem, cliente;
        std::optional<bool> boletim, ordens, abastecimento, contrato, animais;
    };
    // The values follow the order of the struct's members. The transport tab appears through three
    // different ways: model 57 with no flag at all, NFE_ESTORNO, or IMPORTACAO. ordens is true in
    // the plain rows and false once a return with occurrence report, a fuel order, an expense
    // contract or an animal purchase order takes over.
    const Caso casos[] = {
        {"sem flags", categoria({}), "55", false, false, false, false, false, false, false, false, false, false, true,
         false, false, false},
        {"livro fiscal", categoria({"LIVRO_FISCAL"}), "55", true, true, false, false, false, false, false, false, false,
         false, true, false, false, false},
        {"só conta débito", categoria({"CONTA_DEBITO"}), "55", true, false, true, false, false, false, false, false, false,
         false, true, false, false, false},
        {"escrituração PIS/COFINS sem livro", categoria({"CONTA_DEBITO", "INCLUIR_ESC_PIS_COFINS"}), "55", true, true, true,
         false, false, false, false, false, false, false, true, false, false, false},
        {"CT-e mostra transporte", categoria({}), "57", false, false, false, true, false, false, false, false, false, false,
         true, false, false, false},
        {"estorno mantém transporte", categoria({"NFE_ESTORNO"}), "55", false, false, false, true, false, false, false, false,
         false, false, true, false, false, false},
        {"importação mantém transporte", categoria({"IMPORTACAO"}), "01", false, false, false, true, false, false, false,
         false, false, false, true, false, false, false},
        {"equipamento e invoices", categoria({"INFORMAR_EQUIPAMENTO_ITEM", "UTILIZA_INVOICE"}), "55", false, false, false,
         false, true, true, false, false, false, false, true, false, false, false},
        {"documentos relacionados e complemento", categoria({"RELACIONAR_DOCUMENTOS", "NOTA_COMPLEMENTO"}), "55", false,
         false, false, false, false, false, true, true, false, false, true, false, false, false},
        {"devolução com boletim", categoria({"DEVOLUCAO", "SOLICITAR_BOLETIM_OCORRENCIA"}), "55", false, false, false, false,
         false, false, false, false, true, true, false, false, std::nullopt, false},
        {"ordem de abastecimento", categoria({"EXIGE_ORDEM_ABASTECIMENTO"}), "55", false, false, false, false, false, false,
         false, false, false, false, false, true, std::nullopt, false},
        {"contrato de despesa", categoria({"CONTRATO_DESPESA"}), "55", false, false, false, false, false, false, false,
         false, false, false, false, false, true, false},
        {"animais esconde boletim e ordens", categoria({"SOLICITAR_BOLETIM_OCORRENCIA", "EXIGE_ORDEM_COMPRA_ANIMAIS"}),
         "55", false, false, false, false, false, false, false, false, false, false, false, false, std::nullopt, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ContextoCategoria ctx;
        // The model is the one part of the context that the table varies; the other members keep
        // their defaults.
        ctx.modelo = c.modelo;
        const GruposCategoria g = GruposDaCategoria(c.categoria, ctx);
        EXPECT_EQ(g.abaImpostos, c.impostos);
        EXPECT_EQ(g.grIcmsIpi, c.icmsIpi);
        EXPECT_EQ(g.grOutrosImpostos, c.outros);
        EXPECT_EQ(g.abaTransporte, c.transporte);
        // The plate mask has no column of its own because it must follow the transport tab in each
        // row.
        EXPECT_EQ(g.mascaraPlaca, c.transporte);
        EXPECT_EQ(g.abaHistoricoBem, c.historico);
        EXPECT_EQ(g.abaInvoices, c.invoices);
        EXPECT_EQ(g.abaDocumentosRelacionados, c.documentos);
        EXPECT_EQ(g.origemVisivel, c.origem);
        EXPECT_EQ(g.cliente, c.cliente);
        EXPECT_EQ(g.GroupBox6, c.boletim);
        EXPECT_EQ(g.GroupBox1, c.ordens);
        EXPECT_EQ(g.gbOrdemAbastecimento, c.abastecimento);
        EXPECT_EQ(g.grbContratoDespesas, c.contrato);
        EXPECT_EQ(g.groupOrdemCompraAnimais, c.animais);
    }
}

// The expected locks of each status, taken from TravaDaSituacao, together with NotaFechada, which
// answers separately whether the status counts as closed. One table for both keeps the two
// functions in agreement.
TEST(EditorTrava, SituacaoDecideTravaELegendaDoBotaoFechar)
{
    struct Caso {
        const char* situacao;
        bool ativa, analise;
        const char* legenda;
        bool conferir, protocolo, baixar, fechada;
    };
    // A, D, V and L are the active statuses, and of these V alone enables baixar. F, C and R are
    // closed and show "&Reabrir Nota", but the button works for F only. O is neither active nor
    // closed: it sets analise and keeps the "&Fechar Nota" caption on a disabled button.
    const Caso casos[] = {
        {"A", true, false, "&Fechar Nota", true, false, false, false},
        {"D", true, false, "&Fechar Nota", true, false, false, false},
        {"V", true, false, "&Fechar Nota", true, false, true, false},
        {"L", true, false, "&Fechar Nota", true, false, false, false},
        {"F", false, false, "&Reabrir Nota", true, true, false, true},
        {"C", false, false, "&Reabrir Nota", false, false, false, true},
        {"R", false, false, "&Reabrir Nota", false, false, false, true},
        {"O", false, true, "&Fechar Nota", false, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const TravaSituacao t = TravaDaSituacao(QString::fromLatin1(c.situacao));
        EXPECT_EQ(t.ativa, c.ativa);
        EXPECT_EQ(t.analise, c.analise);
        EXPECT_EQ(t.legendaConferir, QString::fromLatin1(c.legenda));
        EXPECT_EQ(t.conferirHabilitado, c.conferir);
        EXPECT_EQ(t.protocoloHabilitado, c.protocolo);
        EXPECT_EQ(t.baixarHabilitado, c.baixar);
        EXPECT_EQ(NotaFechada(QString::fromLatin1(c.situacao)), c.fechada);
    }
}

TEST(EditorParte, MascarasPorPaisETipoDeEntidade)
{
    struct Caso { QVariant pais; const char* tipo; const char* placa; bool numero; };
    // The two masks depend on different inputs. The plate mask follows the country: 55 gives it,
    // 5860 or no country leaves it empty. The number mask follows the entity type: "N" keeps it
    // even without a country, "E" drops it even for country 55.
    const Caso casos[] = {
        {55, "N", "LLL 0A00", true},
        {55, "E", "LLL 0A00", false},
        {5860, "E", "", false},
        {QVariant(), "N", "", true},
    };
    for (const Caso& c : casos) {
        // A null country turns into empty text, so the trace of the last row reads just "N".
        SCOPED_TRACE(c.pais.toString().toStdString() + c.tipo);
        const MascarasEntidade m = MascarasDaEntidade(c.pais, QString::fromLatin1(c.tipo));
        EXPECT_EQ(m.placa, QString::fromLatin1(c.placa));
        EXPECT_EQ(m.mascaraNumero, c.numero);
    }
}

// VerificaCfop is called directly, but on the fixture's database, since a code must exist there
// before its state rule matters.
TEST_F(Editor, RegrasDeEstadoDaCfopESuasExcecoes)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* ufEmpresa;
        const char* ufParte;
        bool frete;
        int pais;
        const char* recusa;   // empty: accepted
        bool abaImpostos;
    };
    // The first digit of an incoming CFOP tells where the goods come from: 1 the same state, 2
    // another state, 3 abroad, with "EX" as the party's state. So 2102 with MS and MS is refused,
    // and the same code with MS and SP passes. Freight or company country 5860 skips the
    // comparison, and 2102 passes with MS and MS. Only 1102 from another state also asks for the
    // tax tab.
    const Caso casos[] = {
        {"dentro do estado", "1102", "MS", "MS", false, 1058, "", false},
        {"de fora num estado igual", "2102", "MS", "MS", false, 1058,
         "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", false},
        {"fora do estado", "2102", "MS", "SP", false, 1058, "", false},
        {"de dentro para outro estado", "1102", "MS", "SP", false, 1058,
         "Não pode utilizar esta CFOP, pois não é Fora do Estado!", true},
        {"exterior", "3102", "MS", "EX", false, 1058, "", false},
        {"de fora para o exterior", "2102", "MS", "EX", false, 1058,
         "Não pode utilizar esta CFOP, pois não é Exportação/Importação !", false},
        {"frete não confere o estado", "2102", "MS", "MS", true, 1058, "", false},
        {"empresa do país 5860 não confere o estado", "2102", "MS", "MS", false, 5860, "", false},
        {"inexistente", "9999", "MS", "MS", false, 1058, "CFOP inexistente !", false},
        {"texto que não é número", "1102' OR '1'='1", "MS", "MS", false, 1058, "CFOP inexistente !", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The arguments are the code, the company's state, the party's state, the freight flag and
        // the company's country. Swapping the two states would still pass where both are MS, but
        // not in the row with "EX".
        const RegraCfop r = VerificaCfop(QString::fromUtf8(c.codigo), QString::fromLatin1(c.ufEmpresa),
                                         QString::fromLatin1(c.ufParte), c.frete, c.pais);
        // The messages contain accented letters and need UTF-8, whereas Latin-1 is enough for the
        // plain state letters above. An empty expected text means that the code was accepted.
        EXPECT_EQ(r.recusa, QString::fromUtf8(c.recusa));
        EXPECT_EQ(r.ativaAbaImpostos, c.abaImpostos);
    }
}

// The same rule seen through the editor: what leaving the CFOP box does for 0, for a refused code
// and for an accepted one. The three steps run on one invoice, so each starts from the state the
// previous one left.
TEST_F(Editor, CfopRecusadaMarcaDivergenciaEZeroNaoProcessa)
{
    prepara(1);   // company MS, supplier 101 of MS
    // The value 0 counts as no CFOP. No message is scripted for this exit: the tax button is
    // disabled and no divergence is recorded.
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("0"));
    e().Edit1Exit();
    EXPECT_FALSE(e().component<platform::ui::Button>("b_gera_tributacao")->isEnabled());
    EXPECT_FALSE(e().encontrouDivergencia());
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("2102"));
    // The expected message is registered before Edit1Exit, because the message box opens inside
    // that call and needs its answer ready. Company and supplier are both of MS, so 2102 meets the
    // "Dentro do Estado" refusal of the rule table.
    tui::dialogs().expect(MsgKind::Error, "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!").answer(ModalResult::Ok);
    e().Edit1Exit();
    EXPECT_TRUE(e().encontrouDivergencia());
    // With 1102 the same two states agree. The code's description reaches the label and the tax
    // button, disabled by the 0 above, is enabled again.
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("1102"));
    e().Edit1Exit();
    EXPECT_EQ(e().component<platform::ui::Label>("Label32")->text(), QStringLiteral("COMPRA PARA COMERCIALIZACAO"));
    EXPECT_TRUE(e().component<platform::ui::Button>("b_gera_tributacao")->isEnabled());
}

// Applies four categories to stored invoice 9 and reads the result from the real controls, where
// the earlier category test looked at the rule's answer alone.
TEST_F(Editor, CategoriaAplicadaAoEditorMostraAbasEGruposETravaValores)
{
    struct Caso {
        const char* nome;
        double categoria;
        bool impostos, outros, historico, transporte, cliente, valoresEditaveis;
        const char* rotulo;
    };
    const Caso casos[] = {
        {"compra", 1, true, true, false, false, false, true, "Fornecedor"},
        {"frete (CT-e)", 3, true, true, false, true, false, true, "Fornecedor"},
        {"devolução", 4, true, true, false, false, true, true, "Cliente"},
        {"ativo permanente", 7, true, false, true, false, false, false, "Fornecedor"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts again from the stored invoice, and the cancel at the end of the loop
        // drops its changes, so no category inherits what the one before it wrote.
        prepara(9);
        f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(c.categoria);
        // A stored invoice keeps its own model when a category is applied, so category 3 alone
        // would not bring 57. The test writes the model itself because the transport tab depends
        // on it.
        if (c.categoria == 3) {
            f("CODIGO_MODELO_DOCUMENTO").setAsString("57");
        }
        e().DBEdit28Exit();
        EXPECT_EQ(e().component<platform::ui::TabSheet>("TabSheetImpostos")->tabVisible(), c.impostos);
        // The editor is not shown here, and Qt's isVisible() is false for children of a hidden
        // window. The test therefore reads the control's own flag, and for tabs their
        // tabVisible().
        EXPECT_EQ(platform::ui::visibleFlag(e().component<platform::ui::GroupBox>("GrOutrosImpostos")), c.outros);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("TabSheetEquipamento")->tabVisible(), c.historico);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("tbsTransporte")->tabVisible(), c.transporte);
        // One edit serves both parties: the category rebinds DBEdit1 to the client's or the
        // supplier's code and changes the label with it. Code that reads this edit must not assume
        // it holds a supplier.
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit1")->dataField(), c.cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
        EXPECT_EQ(e().component<platform::ui::Label>("Label1")->text(), QString::fromLatin1(c.rotulo));
        EXPECT_EQ(platform::ui::enabledFlag(e().component<platform::ui::DBEdit>("DBEdit7")), c.valoresEditaveis);
        // Where the category locks the value edits, as 7 does, the product total must also be 0;
        // otherwise an amount would remain that the user can no longer change.
        if (!c.valoresEditaveis) {
            EXPECT_EQ(f("TOTAL_PRODUTOS").asFloat(), 0);
        }
        q().cancel();
    }
}

// Covers three situations in turn: a return numbered by the company, a purchase whose number the
// user types, and a stored invoice whose category is applied again. Each ends with a cancel before
// the next begins.
TEST_F(Editor, NumeracaoPropriaPorModeloECategoria)
{
    // A new invoice of a return the company issues itself: the number generator numbers it
    // (kind DS) with the return series, and the number edits are locked.
    q().insert();
    // The row is inserted directly on the list's query, without prepara, so the editor is pointed
    // at that query before its exit handler runs.
    e().setMainTable(&q());
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(6);
    e().DBEdit28Exit();
    EXPECT_EQ(f("ORIGEM").asString(), QStringLiteral("D"));
    EXPECT_EQ(f("SERIE").asString(), QStringLiteral("3"));
    // The first number depends on the database, so the test checks only that it is positive and
    // then uses it as the base: the next DS number must be exactly primeiro + 1.
    const double primeiro = f("NOTA_ENTRADA").asFloat();
    EXPECT_GT(primeiro, 0);
    EXPECT_FALSE(platform::ui::enabledFlag(e().component<platform::ui::DBEdit>("DBEdit4")));
    EXPECT_FALSE(platform::ui::enabledFlag(e().component<platform::ui::DBEdit>("DBEdit3")));
    // the next kind DS gets the next number; another kind counts on its own
    EXPECT_EQ(NumeroNFe(1, QStringLiteral("DS")).toDouble(), primeiro + 1);
    // The first argument chooses between DS and NE. The second takes precedence over it: with both
    // true the kind is NEP, not DS.
    EXPECT_EQ(TipoNotaNumeracao(true, false), QStringLiteral("DS"));
    EXPECT_EQ(TipoNotaNumeracao(false, false), QStringLiteral("NE"));
    EXPECT_EQ(TipoNotaNumeracao(true, true), QStringLiteral("NEP"));
    q().cancel();

    // A purchase of the NF-e model takes the model's species "NFe" and its series.
    q().insert();
    // Category 2 leaves the numbering to the user: ORIGEM is M instead of the return's D, and the
    // number edit stays enabled.
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(2);
    e().DBEdit28Exit();
    EXPECT_EQ(f("CODIGO_MODELO_DOCUMENTO").asString(), QStringLiteral("55"));
    EXPECT_EQ(f("ESPECIE").asString(), QStringLiteral("NFe"));
    EXPECT_EQ(f("SERIE").asString(), QStringLiteral("1"));
    EXPECT_EQ(f("ORIGEM").asString(), QStringLiteral("M"));
    EXPECT_TRUE(platform::ui::enabledFlag(e().component<platform::ui::DBEdit>("DBEdit4")));
    // Another category on the new invoice brings its own model; the CT-e model formats its
    // default series.
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(3);
    // Applying category 3 to the row that already had model 55 and series 1 must replace both. On
    // a new invoice the latest category decides, even over values set by an earlier one.
    e().DBEdit28Exit();
    EXPECT_EQ(f("CODIGO_MODELO_DOCUMENTO").asString(), QStringLiteral("57"));
    EXPECT_EQ(f("SERIE").asString(), QStringLiteral("001"));
    q().cancel();
    // An invoice being edited keeps its model and series when the category is applied again.
    q().first();
    q().edit();
    // Model and series are remembered before the category changes. Category 3 would bring 57 and
    // 001 to a new row, as seen above, but here the dataset is in edit state and not in insert.
    const QString modelo = f("CODIGO_MODELO_DOCUMENTO").asString();
    const QString serie = f("SERIE").asString();
    f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(3);
    e().DBEdit28Exit();
    EXPECT_EQ(f("CODIGO_MODELO_DOCUMENTO").asString(), modelo);
    EXPECT_EQ(f("SERIE").asString(), serie);
    q().cancel();
}

TEST(EditorNumeracao, SerieFormatadaEProximoNumeroDaDevolucao)
{
    // Only the database is needed, not the list or the editor, since these functions work through
    // the connection alone.
    korva::test::BizDb banco;
    // The format's zeros set the width: "1" in "000" becomes "001". A null format returns the
    // series as typed. A letter does not fit a numeric format, and this comes back as text in erro
    // while the function returns normally.
    EXPECT_EQ(FormataSerie(QStringLiteral("1"), QStringLiteral("000")).serie, QStringLiteral("001"));
    EXPECT_EQ(FormataSerie(QStringLiteral("1"), QVariant()).serie, QStringLiteral("1"));
    EXPECT_FALSE(FormataSerie(QStringLiteral("A"), QStringLiteral("000")).erro.isEmpty());
    // The ASSERT stops the test before the next line dereferences an empty result. LeCategoria
    // answers an unknown category, such as 99, with an empty result.
    ASSERT_TRUE(LeCategoria(3));
    EXPECT_EQ(LeCategoria(3)->texto("SERIE_PADRAO"), QStringLiteral("001"));   // the CT-e model's format
    EXPECT_FALSE(LeCategoria(99));
    // no outgoing and no own incoming invoice of that species and series: 1
    EXPECT_EQ(ProximoNumeroDevolucao(1, QStringLiteral("NFE"), QStringLiteral("9")), 1);
    // Company 1 gets outgoing number 41 and company 2 gets 90, both in series 9 and species NFE.
    // The result for company 1 must be 41 + 1 = 42; 91 would mean that the count mixed the
    // companies.
    banco.connection().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie) VALUES (1, 1, 41, '9', 'NFE')"));
    banco.connection().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie) VALUES (2, 2, 90, '9', 'NFE')"));
    EXPECT_EQ(ProximoNumeroDevolucao(1, QStringLiteral("NFE"), QStringLiteral("9")), 42);
}

namespace {

// A header row with the columns the category's writes touch, for the rules without the window.
struct CabecalhoDeCategoria {
    platform::db::MemTable t;
    // Builds a table in memory with one appended row and does not post it, so the rules under test
    // can write its fields at once. Series "7" and species "NF" are starting values that none of
    // the rules produce, which shows whether a rule overwrote them. NOTA_ENTRADA stays null, the
    // state that lets a return be numbered.
    CabecalhoDeCategoria()
    {
        using platform::db::FieldKind;
        t.addFieldDef(QStringLiteral("CODIGO_EMPRESA"), FieldKind::Integer);
        t.addFieldDef(QStringLiteral("NOTA_ENTRADA"), FieldKind::Float);
        for (const char* c : {"SERIE", "ESPECIE", "CODIGO_MODELO_DOCUMENTO", "DESCRICAO_MODELO_DOCUMENTO"})
            t.addFieldDef(QString::fromLatin1(c), FieldKind::Text, 60);
        for (const char* c : {"ID_MODELO_DOCUMENTO_EFD", "EH_FRETE", "CREDITO_CIAP", "EXIGE_OS_MNT_APLICACAO_DIRETA", "IMPRIME_NOTA"})
            t.addFieldDef(QString::fromLatin1(c), FieldKind::Integer);
        t.open();
        t.append();
        t[QStringLiteral("CODIGO_EMPRESA")].setAsInteger(1);
        t[QStringLiteral("SERIE")].setAsString(QStringLiteral("7"));
        t[QStringLiteral("ESPECIE")].setAsString(QStringLiteral("NF"));
    }
    QString texto(const char* c) { return t[QString::fromLatin1(c)].asString(); }
};

// A category with fixed values in which only the rural producer flag varies.
// EXIGE_OS_MNT_APLICACAO_DIRETA is present with 0, unlike the columns that categoria() leaves out.
// The print flag and the model's code and description have other names here than in the header, so
// the rule has to map them.
CategoriaEntrada categoriaDeTeste(int produtorRural)
{
    CategoriaEntrada c;
    c.colunas = {{QStringLiteral("EH_FRETE"), 1}, {QStringLiteral("CREDITO_CIAP"), 1},
                 {QStringLiteral("EXIGE_OS_MNT_APLICACAO_DIRETA"), 0}, {QStringLiteral("IMPRIME_NOTA_DEVOLUCAO"), 1},
                 {QStringLiteral("CODIGO_MODELO_DOCUMENTO_EFD"), QStringLiteral("55")},
                 {QStringLiteral("DESC_MODELO_DOCUMENTO_EFD"), QStringLiteral("NOTA FISCAL ELETRONICA")},
                 {QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), 3}, {QStringLiteral("SERIE_PADRAO"), QStringLiteral("001")},
                 {QStringLiteral("NFE_PRODUTOR_RURAL"), produtorRural}};
    return c;
}

} // namespace

TEST(EditorNumeracao, CabecalhoTomaDaCategoriaSoONovoEOProdutorRuralAsEspecieESerieDaEmpresa)
{
    korva::test::BizDb banco;
    {
        // a stored invoice keeps its model, series and flags; whether it is printed follows the category
        CabecalhoDeCategoria h;
        // The last argument tells whether the invoice is new. With false, series "7" survives
        // although the category offers "001", and model and EH_FRETE stay null, but IMPRIME_NOTA
        // is still written.
        DefineCabecalhoDaCategoria(h.t, categoriaDeTeste(0), false);
        EXPECT_EQ(h.t[QStringLiteral("IMPRIME_NOTA")].asInteger(), 1);
        EXPECT_TRUE(h.t[QStringLiteral("CODIGO_MODELO_DOCUMENTO")].isNull());
        EXPECT_TRUE(h.t[QStringLiteral("EH_FRETE")].isNull());
        EXPECT_EQ(h.texto("SERIE"), QStringLiteral("7"));
        // With the producer flag at 0 this call must change nothing, so "NF" is still there.
        DefineEspecieProdutorRural(h.t, categoriaDeTeste(0));
        EXPECT_EQ(h.texto("ESPECIE"), QStringLiteral("NF"));
    }
    {
        CabecalhoDeCategoria h;
        // With true the row takes the category's model, flags and default series, and "7" becomes
        // "001".
        DefineCabecalhoDaCategoria(h.t, categoriaDeTeste(1), true);
        EXPECT_EQ(h.texto("CODIGO_MODELO_DOCUMENTO"), QStringLiteral("55"));
        EXPECT_EQ(h.texto("DESCRICAO_MODELO_DOCUMENTO"), QStringLiteral("NOTA FISCAL ELETRONICA"));
        EXPECT_EQ(h.t[QStringLiteral("ID_MODELO_DOCUMENTO_EFD")].asInteger(), 3);
        EXPECT_EQ(h.texto("SERIE"), QStringLiteral("001"));
        EXPECT_EQ(h.t[QStringLiteral("EH_FRETE")].asInteger(), 1);
        EXPECT_EQ(h.t[QStringLiteral("CREDITO_CIAP")].asInteger(), 1);
        // a rural producer's NF-e: the species and series of the company's sales parameters
        DefineEspecieProdutorRural(h.t, categoriaDeTeste(1));
        // The order of the two calls matters: the category has just written series "001", and the
        // producer rule then replaces it with "920". Called the other way round, the category
        // would overwrite the company's series.
        EXPECT_EQ(h.texto("ESPECIE"), QStringLiteral("NFP"));
        EXPECT_EQ(h.texto("SERIE"), QStringLiteral("920"));
    }
}

// The same row goes through NumeraDevolucaoDaEmpresa three times: with the control off, with it on
// and no number yet, and with a number already present.
TEST(EditorNumeracao, DevolucaoNumeradaPelaEmpresaSoComOControleDeNumeracao)
{
    korva::test::BizDb banco;
    CabecalhoDeCategoria h;
    // without the company's numbering control the row stays as typed
    NumeraDevolucaoDaEmpresa(h.t);
    EXPECT_EQ(h.texto("SERIE"), QStringLiteral("7"));
    EXPECT_TRUE(h.t[QStringLiteral("NOTA_ENTRADA")].isNull());

    banco.connection().execute(QStringLiteral("UPDATE korva_ven.parametros SET controla_numeracao_nota = 1 WHERE codigo_empresa = 1"));
    // An outgoing invoice 41 in series 2 gives the numbering something to continue from, so the
    // return must get 42. The row's own "7" and "NF" give way to series "2" and species "NFE".
    banco.connection().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie) VALUES (1, 1, 41, '2', 'NFE')"));
    NumeraDevolucaoDaEmpresa(h.t);
    EXPECT_EQ(h.texto("SERIE"), QStringLiteral("2"));
    EXPECT_EQ(h.texto("ESPECIE"), QStringLiteral("NFE"));
    EXPECT_EQ(h.t[QStringLiteral("NOTA_ENTRADA")].asFloat(), 42);
    // a number already there is kept
    h.t[QStringLiteral("NOTA_ENTRADA")].setAsFloat(7);
    // The control is still on and the next number would be 42 again, so keeping 7 shows that
    // numbering takes place only while the field is null. Repeating the call must not renumber an
    // invoice.
    NumeraDevolucaoDaEmpresa(h.t);
    EXPECT_EQ(h.t[QStringLiteral("NOTA_ENTRADA")].asFloat(), 7);
}

// Follows one invoice through a chain of lookups without cancelling between them. Each step
// depends on the party the last one left, so moving a step changes what the following expectations
// mean.
TEST_F(Editor, FornecedorPorCodigoEPorCnpj)
{
    prepara(9);
    // the user enters the edit, types and leaves it
    auto porCodigo = [&](const QVariant& codigo) {
        // The enter handler runs before the field changes, in the order a user causes. A null
        // QVariant stands for an emptied edit.
        e().DBEdit1Enter();
        f("CODIGO_FORNECEDOR").setValue(codigo);
        e().DBEdit1Exit();
    };
    // typed into an empty party, as on a new invoice
    auto porCnpj = [&](const QString& cnpj) {
        // The code is cleared first, so that a code found afterwards can only come from the CNPJ
        // lookup and not from the previous supplier.
        f("CODIGO_FORNECEDOR").clear();
        e().DBEdit1Enter();
        f("CGC_FORNECEDOR").setAsString(cnpj);
        e().DBEdtCNPJPessoaExit();
    };
    // by code: the name, state and CNPJ of the supplier
    porCodigo(102);
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    EXPECT_EQ(f("CGC_FORNECEDOR").asString(), QStringLiteral("33.444.555/0001-72"));
    EXPECT_EQ(f("UF_CLIENTE_FORNECEDOR").asString(), QStringLiteral("MS"));
    EXPECT_TRUE(f("ID_CONTRATO").isNull()) << "a new supplier empties the expense contract";
    // a code that does not exist is refused and the row stays as it was
    tui::dialogs().expect(MsgKind::Warning, "Fornecedor não cadastrado").answer(ModalResult::Ok);
    // The refusal shows its message and then throws Abort, which keeps the user in the edit. After
    // it the row must hold 102 again and not the typed 999, with the name still matching the code.
    EXPECT_THROW(porCodigo(999), platform::db::Abort);
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), 102);
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    // an emptied code empties the party without a message
    porCodigo(QVariant());
    EXPECT_TRUE(f("RAZAO_SOCIAL_FORNECEDOR").isNull());
    EXPECT_TRUE(f("CGC_FORNECEDOR").isNull());
    // a CNPJ of one supplier, typed without punctuation
    porCnpj(QStringLiteral("60701190000104"));
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), 103);
    // a CNPJ shared by two suppliers opens the picker on exactly those two
    QStringList oferecidos;
    // The handler walks the rows twice: once to collect the codes offered, which leaves the query
    // at its end, and once more to stop on 106. The second loop stops without a further next(), so
    // OK picks the row the query stands on.
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal5&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            oferecidos << d.Query().field(0).asString();
        // the search names no order: the server may give the rows in another one
        for (d.Query().first(); !d.Query().eof() && d.Query().field(0).asString() != QLatin1String("106");)
            d.Query().next();
        return ModalResult::Ok;
    });
    porCnpj(QStringLiteral("11.222.333/0001-81"));
    // Both sides are compared as sorted text, which makes the check independent of the order in
    // which the rows arrived.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"101", "106"}));
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), 106);
    // Suppliers 101 and 106 share the CNPJ but not the state: 101 is of MS. MT therefore proves
    // that the remaining columns came from the chosen row and not from the first match.
    EXPECT_EQ(f("UF_CLIENTE_FORNECEDOR").asString(), QStringLiteral("MT"));
    // cancelling the picker leaves the supplier empty
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), ModalResult::Cancel);
    porCnpj(QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(f("CODIGO_FORNECEDOR").isNull());
    // a CNPJ is a value, never SQL: it is refused as a CNPJ and finds nobody
    tui::dialogs().expect(MsgKind::Error, "CNPJ/CPF inválido!").answer(ModalResult::Ok);
    // The typed text goes through the CNPJ check and ends in the ordinary refusal, with Abort.
    // Both code and CNPJ are empty afterwards, so no supplier stays beside a number that was
    // turned down.
    EXPECT_THROW(porCnpj(QStringLiteral("x' OR 1=1 OR CGC = 'y")), platform::db::Abort);
    EXPECT_TRUE(f("CODIGO_FORNECEDOR").isNull());
    EXPECT_TRUE(f("CGC_FORNECEDOR").isNull());
    // an inactive entity is refused, the row keeps what the lookup emptied
    tui::dialogs()
        .expect(MsgKind::Error, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")
        .answer(ModalResult::Ok);
    // The entity behind code 108 exists, unlike 999, and is refused for being inactive. The code
    // was already empty after the CNPJ steps, so the expected result here is null and not an
    // earlier supplier.
    EXPECT_THROW(porCodigo(108), platform::db::Abort);
    EXPECT_TRUE(f("CODIGO_FORNECEDOR").isNull());
    q().cancel();
}

// Shows that the masks follow the party on every lookup, and that the same exit handler serves the
// client when the category is a return.
TEST_F(Editor, MascarasDoFornecedorEstrangeiroEClientePorCodigo)
{
    prepara(9);
    f("CODIGO_FORNECEDOR").setAsFloat(105);   // a Paraguayan entity of type 'E'
    e().DBEdit1Exit();
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("FRIGORIFICO DEL CHACO S.A."));
    EXPECT_TRUE(f("PLACA_VEICULO").editMask.isEmpty());
    // Going back to 101 checks the other direction: the plate mask that 105 removed must return. A
    // handler that only ever cleared the mask would pass the first half and fail here.
    f("CODIGO_FORNECEDOR").setAsFloat(101);
    e().DBEdit1Exit();
    EXPECT_EQ(f("PLACA_VEICULO").editMask, QStringLiteral("LLL 0A00"));
    q().cancel();

    // a return: the party is the client, looked up by its code
    const double devolucao =
        conn().scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                     " WHERE sequencial_categoria_entrada = 4 AND codigo_empresa = 1"))
            .toDouble();
    // Opening a stored return is enough to turn the party into the client; no category exit is
    // called. DBEdit1Exit must then look up CODIGO_CLIENTE and leave the supplier code null.
    prepara(devolucao);
    EXPECT_EQ(e().component<platform::ui::Label>("Label1")->text(), QStringLiteral("Cliente"));
    f("CODIGO_CLIENTE").setAsFloat(201);
    e().DBEdit1Exit();
    EXPECT_EQ(f("RAZAO_SOCIAL_CLIENTE").asString(), QStringLiteral("FRIOS E CONGELADOS PAULISTA LTDA"));
    EXPECT_TRUE(f("CODIGO_FORNECEDOR").isNull());
    q().cancel();
}

// Opens a real invoice in each of four statuses and checks that the editor applies the lock to its
// controls.
TEST_F(Editor, SituacaoTravaPaineisEBotoesDoEditor)
{
    // topo: the header's edits are writable
    struct Caso { const char* situacao; bool topo; const char* legenda; bool conferir; bool grava; };
    // grava and topo are separate rules: F and C lock the header but leave the save button
    // enabled, and only O disables saving as well.
    const Caso casos[] = {
        {"A", true, "&Fechar Nota", true, true},
        {"F", false, "&Reabrir Nota", true, true},
        {"C", false, "&Reabrir Nota", false, true},
        {"O", false, "&Fechar Nota", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        // The demo data must contain an invoice in this status. The result is 0 otherwise, and the
        // ASSERT on the next line stops the test before the editor is opened on it.
        const double nota = notaNaSituacao(c.situacao);
        ASSERT_GT(nota, 0);
        prepara(nota);
        EXPECT_EQ(!platform::ui::isReadOnly(e().component<platform::ui::DBEdit>("DBEdit2")), c.topo);
        EXPECT_EQ(!platform::ui::isReadOnly(e().component<platform::ui::DBEdit>("DBEdit7")), c.topo);
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_conferir_nota")->text(), QString::fromLatin1(c.legenda));
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled(), c.conferir);
        EXPECT_EQ(e().B_Grava()->isEnabled(), c.grava);
        // ConferirFecha tells whether the button would close the invoice or reopen it, not whether
        // it can be pressed. For O it is true, since the invoice is not closed, although the
        // button is disabled.
        EXPECT_EQ(e().ConferirFecha(), !NotaFechada(QString::fromLatin1(c.situacao)));
        q().cancel();
    }
}

TEST_F(Editor, EmpresaNaoPermitidaEhRecusada)
{
    prepara(9);
    // The user changes after the invoice has been opened, so the restriction affects only the
    // company check that follows.
    conn().session().user = QStringLiteral("OPERADOR");
    f("CODIGO_EMPRESA").setAsFloat(2);   // exists, but OPERADOR may use company 1 only
    tui::dialogs().expect(MsgKind::Error, "Empresa não permitida ou não cadastrada!").answer(ModalResult::Ok);
    // Company 2 exists, so the refusal comes from the user's rights. As with the other lookups,
    // Abort follows the message, and the company code is emptied, not put back.
    EXPECT_THROW(e().DBEdit5Exit(), platform::db::Abort);
    EXPECT_TRUE(f("CODIGO_EMPRESA").isNull());
    conn().session().user = QStringLiteral("KORVA");
    q().cancel();
}

TEST_F(Editor, ContaContabilDoPlanoUnificadoDefineObjetoDeCusto)
{
    // A null objeto expects the cost object field to stay empty. botao expects whether the user
    // may open the cost object search.
    struct Caso { const char* conta; QVariant objeto; bool botao; };
    const Caso casos[] = {
        {"3101", 10, false},          // one cost object: taken, the button locked
        {"3102", QVariant(), true},   // several: the user chooses
        {"4203", QVariant(), false},  // no cost centre: emptied
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conta);
        prepara(1);
        // The stored cost object is cleared before the call, so the 10 expected for account 3101
        // must come from verifica_conta_contabil.
        f("CODIGO_OBJETO_CUSTO").clear();
        e().verifica_conta_contabil(QString::fromLatin1(c.conta));
        // Null or not is compared first and the number only where one is expected, so an empty
        // field is never mistaken for a cost object 0.
        EXPECT_EQ(f("CODIGO_OBJETO_CUSTO").value().isNull(), c.objeto.isNull());
        if (!c.objeto.isNull()) {
            EXPECT_EQ(f("CODIGO_OBJETO_CUSTO").asFloat(), c.objeto.toDouble());
        }
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_objeto_custo")->isEnabled(), c.botao);
        q().cancel();
    }
}

// Takes a snapshot of the editor prepared without a window, another of the same invoice opened
// through the list, and compares them whole. A setup step that runs only when the window is shown
// would appear as a difference.
TEST_F(Editor, SemMostrarEmModoAutomaticoTemOEstadoDoEditorMostrado)
{
    // The defaulted comparison covers every member, so a property added here is compared without
    // further code, provided that le() fills it in.
    struct Estado {
        QStringList abas;
        QString legenda;
        bool topo = false, transporte = false, grupo1 = false, conferir = false;
        int auxT = -1;
        // Despite its name, modelo receives v_sequencial_categoria_entrada_old, the category value
        // the editor remembers, and not the document model.
        double modelo = 0;
        bool operator==(const Estado&) const = default;
    };
    // Reads the state from the controls at the moment of the call. Only the names of visible tabs
    // are collected, in page order, so two snapshots differ if a tab is hidden or has moved.
    auto le = [&] {
        Estado s;
        for (int i = 0; i < e().component<platform::ui::PageControl>("PageControl1")->pageCount(); ++i)
            if (e().component<platform::ui::PageControl>("PageControl1")->page(i)->tabVisible())
                s.abas << e().component<platform::ui::PageControl>("PageControl1")->page(i)->objectName();
        s.legenda = e().component<platform::ui::SpeedButton>("b_conferir_nota")->text();
        s.topo = platform::ui::enabledFlag(e().component<platform::ui::Panel>("pnTopoEsquerdo"));
        s.transporte = e().component<platform::ui::TabSheet>("tbsTransporte")->tabVisible();
        s.grupo1 = platform::ui::visibleFlag(e().component<platform::ui::GroupBox>("GroupBox1"));
        s.conferir = e().component<platform::ui::SpeedButton>("b_conferir_nota")->isEnabled();
        s.auxT = e().auxT();
        s.modelo = e().v_sequencial_categoria_entrada_old();
        return s;
    };
    // One open and one closed status are enough to run both sides of the lock: A leaves the header
    // editable, F locks it.
    for (const char* situacao : {"A", "F"}) {
        SCOPED_TRACE(situacao);
        const double nota = notaNaSituacao(situacao);
        // a mapping window hands the invoice over: the editor is never shown
        IniciaImportacaoAutomatica();
        // The editor is told which invoice the import is about before prepara runs its show steps,
        // with automatic mode already on.
        e().setSequenceNotaEntradaImportacao(nota);
        prepara(nota);
        const Estado automatico = le();
        // QByteArray compares the text; comparing the two char pointers directly would only
        // compare addresses. A open invoice gives true and F gives false.
        EXPECT_EQ(e().ConferirFecha(), QByteArray(situacao) == "A");
        // The snapshot is already taken, so the edit can be dropped. The list is then free to be
        // reopened on the same invoice, and the second pass does not start from an edit in
        // progress.
        q().cancel();
        // the user opens the same invoice through the list's alter button
        naNota(nota);
        Estado mostrado;
        // The parameter f hides the fixture's f() inside this handler. mostrado is captured by
        // reference and filled while B_AlteraClick is still running, which is why it can be
        // compared right after the click.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
            // The form is really shown, and pending events are processed before the snapshot, so
            // that work triggered by the show is done. The snapshot is taken before hide(), while
            // the window is still in the state the user would see.
            f.showForm();
            QCoreApplication::processEvents();
            mostrado = le();
            f.hide();
            return ModalResult::Cancel;
        });
        lista->B_AlteraClick();
        EXPECT_FALSE(ModoImportacaoAutomatica()) << "the alter button ends the automatic mode";
        EXPECT_EQ(automatico, mostrado);
        // The dialog was answered with Cancel, so the alter button must also have ended the edit
        // it started.
        EXPECT_FALSE(q().isEditing());
    }
}

// The editor window is one object reused for every invoice, so a flag set on it outlives the
// cancel. The test fixes how far it may reach: to the same invoice opened again, not to another.
TEST_F(Editor, DivergenciaEncontradaNaoPassaParaAProximaNota)
{
    prepara(9);
    e().setEncontrouDivergencia(true);
    q().cancel();
    prepara(9);
    EXPECT_TRUE(e().encontrouDivergencia()) << "the same invoice opens on the divergences";
    EXPECT_EQ(e().component<platform::ui::PageControl>("PageControl1")->activePage(), e().component<platform::ui::TabSheet>("TabSheetConferencia"));
    q().cancel();
    // Opening invoice 1 after invoice 9 must reset the flag and start on the items tab. Without
    // the reset the user would land on the divergence tab of an invoice that has none.
    prepara(1);
    EXPECT_FALSE(e().encontrouDivergencia());
    EXPECT_EQ(e().component<platform::ui::PageControl>("PageControl1")->activePage(), e().component<platform::ui::TabSheet>("TabSheetItens"));
    q().cancel();
}

TEST_F(Editor, NovoPelaListaGravaOCabecalho)
{
    // B_Novo opens the editor on a new row; the user picks category, supplier and model
    // and saves the header.
    const int antes = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt();
    // The handler plays the user while B_NovoClick waits for the dialog. The expectations inside
    // it run during that click, with the new row still in insert state.
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form&) {
        EXPECT_EQ(q().state(), platform::db::DatasetState::Insert);
        f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(2);
        e().DBEdit28Exit();
        f("CODIGO_FORNECEDOR").setAsFloat(102);
        // The code was written to the field and not typed, so the edit is refreshed to show it
        // before its exit handler runs.
        e().component<platform::ui::DBEdit>("DBEdit1")->refresh();
        e().DBEdit1Exit();
        // Category 2 brings model 55 to a new invoice; the user's 01 replaces it, and the model's
        // own exit handler then runs for the new value.
        f("CODIGO_MODELO_DOCUMENTO").setAsString("01");
        e().DBEdtModeloDocumentoExit();
        // The show put the focus on the category; the user has left it for the model.
        e().component<platform::ui::DBEdit>("DBEdtModeloDocumento")->setFocus();
        f("NOTA_ENTRADA").setAsFloat(777);
        f("SERIE").setAsString("1");
        f("DATA_EMISSAO").setAsDateTime(f("DATA_ENTRADA").asDateTime());
        e().Grava();
        return ModalResult::Ok;
    });
    lista->B_NovoClick();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), antes + 1);
    // Read back from the table, not from the query, so the supplier is known to have been stored.
    // Together with the count of antes + 1 this shows one new header, holding what was entered.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT codigo_fornecedor FROM korva_mat.nota_entrada WHERE nota_entrada = 777"))
                  .toInt(),
              102);
}

// Each search is scripted first and clicked afterwards, because the dialog opens inside the click.
// The name beside each code shows that the field's exit work ran for the chosen value.
TEST_F(Editor, PesquisasDoCabecalhoGravamOEscolhidoERodamASaida)
{
    prepara(9);
    // The city's code is in the first column of its dialog; the employee search below has the code
    // in the second column, hence the 2 passed there.
    escolhe<TF_PesquisaGlobal5>("F_PesquisaGlobal5", 1, 5103403);
    e().btnCidadeDestinoClick();
    EXPECT_EQ(f("DESTINO_FRETE").asFloat(), 5103403);
    EXPECT_EQ(f("CIDADE_DESTINO_FRETE").asString(), QStringLiteral("CUIABA"));
    escolhe<TF_PesquisaGlobal>("F_PesquisaGlobal", 2, 2);
    e().b_solicitanteClick();
    EXPECT_EQ(f("CODIGO_FUNCIONARIO").asFloat(), 2);
    EXPECT_EQ(f("NOME").asString(), QStringLiteral("MARIA APARECIDA DOS SANTOS"));
    // the category of a stored invoice is not searched again
    e().b_categoriaClick();
    EXPECT_EQ(f("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat(), 1);
    q().cancel();
    // on a new invoice the search offers only active categories open to the user
    q().insert();
    // A row inserted directly on the query has not gone through the opening steps, so they are run
    // here before the category search is used.
    e().PreparaNota();
    QStringList oferecidas;
    // Collects the second column of what the search offers and then cancels, so one pass checks
    // both the filter and that cancelling leaves the category null.
    tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            oferecidas << d.Query().field(1).asString();
        return ModalResult::Cancel;
    });
    e().b_categoriaClick();
    EXPECT_FALSE(oferecidas.contains(QStringLiteral("9")));
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("6")));
    EXPECT_TRUE(f("SEQUENCIAL_CATEGORIA_ENTRADA").isNull()) << "a cancelled search changes nothing";
    q().cancel();
}

// Product reception: the search offers the company's receptions of the supplier's entity
// whose invoice is still to be entered and that no invoice carries; the exit refuses any
// other and empties the field. Invoice 9 is Agropecuária Boa Esperança's 4124/1 at company 1.
TEST_F(Editor, RecepcaoDoProdutoPesquisadaEConferida)
{
    // Any other invoice of company 1 will do; it serves as the one that already carries reception
    // 501.
    const double outraNota = conn()
                                 .scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                                        " WHERE codigo_empresa = 1 AND sequencial_nota_entrada <> 9"))
                                 .toDouble();
    for (const char* sql : {
             // the invoice of this reception (4100/1, same supplier) has been entered
             "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,"
             " id_entidade, data_recepcao) VALUES (504, 1, 4100, '1', 3, TRUNC(SYSDATE))",
             // the reception of invoice 9 itself (its own number and series)
             "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,"
             " id_entidade, data_recepcao) VALUES (505, 1, 4124, '1', 3, TRUNC(SYSDATE))",
             // a reception of another supplier's entity
             "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,"
             " id_entidade, data_recepcao) VALUES (506, 1, 4900, '1', 5, TRUNC(SYSDATE))"})
        conn().execute(QString::fromLatin1(sql));
    // Reception 501 is tied to the other invoice before invoice 9 is opened, so the search must
    // leave it out. The same row is used again at the end, as the invoice that may keep it.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_recepcao_produto = 501"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {outraNota});

    prepara(9);
    QStringList oferecidas;
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal5&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            oferecidas << d.Query().field(0).asString() + QLatin1Char(' ') + d.Query().field(2).asString();
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().field(0).asFloat() == 502)
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
    e().SpeedButton7Click();
    // The texts join the first and third columns. The third is blank for 505, which explains the
    // trailing space. Unlike the supplier picker, the list is not sorted here, so 502 must also
    // come before 505.
    EXPECT_EQ(oferecidas, (QStringList{"502 R-2026-0502", "505 "}))
        << "501 is carried by another invoice, 503 is of company 2, 504's invoice was entered, 506 is another entity's";
    EXPECT_EQ(f("ID_RECEPCAO_PRODUTO").asFloat(), 502) << "the chosen reception passes its exit";

    struct Caso {
        const char* caso;
        double recepcao;
        bool aceita;
    };
    // The exit handler must accept and refuse the same receptions as the search, since a user can
    // type a number without searching. 504 and 505 show the finer point: both name an invoice that
    // exists, but 505 names the very invoice being edited.
    const Caso casos[] = {
        {"free reception of the supplier", 502, true},
        {"the invoice's own number and series", 505, true},
        {"carried by another invoice", 501, false},
        {"reception of company 2", 503, false},
        {"its invoice was entered", 504, false},
        {"another supplier's entity", 506, false},
        {"does not exist", 999, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        f("ID_RECEPCAO_PRODUTO").setAsFloat(c.recepcao);
        if (c.aceita) {
            EXPECT_NO_THROW(e().DBEdit16Exit());
            EXPECT_EQ(f("ID_RECEPCAO_PRODUTO").asFloat(), c.recepcao);
        } else {
            // The message is scripted only for refused cases, one at a time, just before the exit
            // that raises it.
            tui::dialogs().expect(MsgKind::Warning, "Recepção do Produto não informada no Sistema!").answer(ModalResult::Ok);
            EXPECT_THROW(e().DBEdit16Exit(), platform::db::Abort);
            EXPECT_TRUE(f("ID_RECEPCAO_PRODUTO").isNull()) << "a refused reception is cleared";
        }
    }
    // an empty reception is not checked
    f("ID_RECEPCAO_PRODUTO").clear();
    EXPECT_NO_THROW(e().DBEdit16Exit());
    q().cancel();

    // The invoice that stored reception 501 keeps it while it stays unchanged; a new
    // invoice may not take it.
    prepara(outraNota);
    // Confirms that the update made at the start reached this row; otherwise the exit below would
    // be accepting some other value.
    ASSERT_EQ(f("ID_RECEPCAO_PRODUTO").asFloat(), 501);
    EXPECT_NO_THROW(e().DBEdit16Exit());
    q().cancel();
    q().insert();
    // An inserted row has neither company nor supplier, and the check depends on both, so they are
    // filled in first.
    f("CODIGO_EMPRESA").setAsFloat(1);
    f("CODIGO_FORNECEDOR").setAsFloat(101);
    f("ID_RECEPCAO_PRODUTO").setAsFloat(501);
    tui::dialogs().expect(MsgKind::Warning, "Recepção do Produto não informada no Sistema!").answer(ModalResult::Ok);
    EXPECT_THROW(e().DBEdit16Exit(), platform::db::Abort);
    // Accepting 502 on the same row shows that 501 was refused for being carried elsewhere and not
    // because the new row was incomplete.
    f("ID_RECEPCAO_PRODUTO").setAsFloat(502);
    EXPECT_NO_THROW(e().DBEdit16Exit());
    q().cancel();
}

// The identity of an invoice (supplier, number, species, series, dates) is fixed once it has
// items or titles; the editor counts both itself.
TEST_F(Editor, ItensOuTitulosFixamAIdentidadeDaNota)
{
    // Looks for an open, not imported invoice without titles, so that neither its status nor a
    // title locks the edits. Items are not part of the condition because they are deleted next.
    const double livre =
        conn()
            .scalar(QStringLiteral(
                "SELECT MIN(n.sequencial_nota_entrada) FROM korva_mat.nota_entrada n WHERE n.codigo_empresa = 1"
                " AND n.situacao = 'A' AND n.importada = 0 AND n.sequencial_categoria_entrada IN (1, 2)"
                " AND NOT EXISTS (SELECT 1 FROM korva_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada)"))
            .toDouble();
    ASSERT_GT(livre, 0);
    // every demo invoice has items: this one is left without them
    conn().execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {livre});
    // Returns the names of the locked identity edits in the order of the list below. The casts
    // give the initializer list one element type, as it mixes plain edits with date edits.
    auto identidade = [&] {
        QStringList travados;
        for (QWidget* w : {static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit1")), static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")),
                           static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit2")), static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit3")),
                           static_cast<QWidget*>(e().component<platform::ui::DBDateEdit>("DBDateEdit1")), static_cast<QWidget*>(e().component<platform::ui::DBDateEdit>("dbDataEmissao"))})
            // locked: disabled, or (the dates, which the status lock enables again) read-only
            if (!platform::ui::enabledFlag(w) || platform::ui::isReadOnly(w))
                travados << w->objectName();
        return travados;
    };
    // Compared as an ordered list, so the names must stand in the same order as the controls in
    // the loop above.
    const QStringList todos{"DBEdit1", "DBEdtCNPJPessoa", "DBEdit2", "DBEdit3", "DBDateEdit1", "dbDataEmissao"};

    prepara(livre);
    EXPECT_EQ(identidade(), QStringList{"DBDateEdit1"})
        << "an invoice without items or titles may change its identity, but a stored one keeps its entry date";
    q().cancel();

    conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                  " codigo_material, codigo_empresa, quantidade_und, valor_unitario_item)"
                                  " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, 1002, 1, 1, 10)"),
                   {livre});
    // The counts are taken when the invoice is opened. The item was added between cancel and this
    // new opening, so the lock must now appear.
    prepara(livre);
    EXPECT_EQ(identidade(), todos) << "one item fixes the identity";
    EXPECT_FALSE(platform::ui::enabledFlag(e().component<platform::ui::DBEdit>("DBEdit4"))) << "and the number";
    q().cancel();

    // The item is removed before the title is added, so that the lock seen next can only come from
    // the title. With both present, either rule could be broken without the test noticing.
    conn().execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {livre});
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa,"
                                  " codigo_fornecedor, sequencial_nota_entrada, numero_titulo, data_emissao,"
                                  " data_vencimento, valor) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, 'T-1',"
                                  " TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 10)"),
                   {livre});
    prepara(livre);
    EXPECT_EQ(identidade(), todos) << "one title fixes the identity";
    q().cancel();
}
