// The items of an invoice in the invoice editor, on demo invoice 4149 (three packaging items
// of 100.00, a discount of 10.00, automatic tax rows and one typed by hand): the shares of the
// header discount with the rounding residue, the manual-taxation question, the invoice
// total and its failure, the tax grid with "Processar", the checks before an item is saved
// (a table of cases with their messages), the selection marks and the deletion of items, the
// search, and what follows an item's save.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/incoming_invoice/NotaNaLista.h"
#include "tests/support/ui/JanelasConstruidas.h"
#include "tests/support/ui/UiTestSupport.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "incoming_invoice/NotaEntradaValores.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <tuple>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Shared setup for the tests: a list window built new for each test, and short accessors to the
// editor that window builds and to the editor's item and tax tabs. Tests arrange stored rows with
// SQL through conn(), then call abre() so that the datasets read them, and afterwards compare the
// tables with the dataset. References taken from the accessors end with the list that owns the
// editor, so they must be taken again after criaLista().
class ItensNota : public korva::test::BizDbTest {
protected:
    // Runs before each test, and is also called by hand inside tests that rebuild the window
    // between cases. In that use the test resets the list first, so the registrations and the mode
    // reset run with no editor alive.
    void SetUp() override
    {
        // Both registrations come before the list is built: the editor takes its tabs when it is
        // constructed, and criaLista() asserts that De() finds the items tab and the tax tab on
        // it.
        RegistraItensNotaEntrada();
        RegistraImpostosNotaEntrada();
        // The modes live outside the window, in functions without an object. They are reset here
        // and in TearDown, so a mode that a test switched on and did not end, because an assertion
        // stopped it early, does not reach the next test.
        nota_entrada::ReiniciaModos();
        // Invoice number 4149 of company 1 is turned into its key once; the later SQL in the tests
        // goes by the key.
        nota = conn()
                   .scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                          " AND nota_entrada = 4149"))
                   .toDouble();
        // An ASSERT inside criaLista() only returns from criaLista() itself. This wrapper makes
        // SetUp stop as well, so no test body runs on a null editor pointer.
        ASSERT_NO_FATAL_FAILURE(criaLista());
    }
    // The list shown as a user opens it, with the invoice editor it builds.
    void criaLista()
    {
        // The old window is destroyed before the new one is constructed. A plain assignment of
        // make_unique would build the second list while the first, and the editor behind the
        // global pointer, still existed.
        lista.reset();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        // Events posted while showing are processed before the window is hidden, so that the work
        // of the show is finished when the test starts. Hiding keeps the objects alive; tests then
        // call the event methods, such as FormShow or DBEdit8Exit, directly.
        QCoreApplication::processEvents();
        lista->hide();
        // The accessors below dereference these pointers without a check, so the three are proved
        // here once for each window built.
        ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);
        ASSERT_NE(ItensNotaEntrada::De(e()), nullptr);
        ASSERT_NE(ImpostosNotaEntrada::De(e()), nullptr);
    }
    void TearDown() override
    {
        // The window and its editor go first and the modes are reset after them, so the
        // destruction still runs under the modes the test was using.
        lista.reset();
        nota_entrada::ReiniciaModos();
    }
    // Reads the global pointer at each call instead of keeping a reference, so after criaLista()
    // it gives the editor of the new list.
    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    ItensNotaEntrada& itens() { return *ItensNotaEntrada::De(e()); }
    ImpostosNotaEntrada& impostos() { return *ImpostosNotaEntrada::De(e()); }
    platform::db::Query& item() { return itens().Q_Item_Entrada(); }
    platform::db::Query& cabecalho() { return lista->Q_Nota_Entrada(); }
    // A field of the row the item query stands on now. The result changes meaning with the cursor,
    // so a test that means a certain item moves there first with first(), next() or last().
    platform::db::Field& f(const char* nome) { return item().fieldByName(QString::fromLatin1(nome)); }
    // The editor on invoice 4149 as the list's "Altera" hands it over, its items read.
    void abre()
    {
        platform::db::Query& q = cabecalho();
        // The header query must hold this one invoice; a missing row would make the later steps
        // work on nothing, so the count is asserted before the header goes into edit.
        ASSERT_EQ(korva::test::abreSoANota(q, nota), 1);
        korva::test::editaNotaDaLista(q);
        // The show step is called by hand because the window stays hidden. It reads the items, so
        // SQL that is to appear in the dataset has to run before abre(); SQL run afterwards
        // changes the table alone until the items are read again.
        itens().FormShow();
    }
    // The discount left, then the items' recalculation it left pending written as the
    // header's save writes it.
    void saiDoDescontoEGravaOsItens()
    {
        // The three calls keep this order: leaving the field works out what to recalculate, the
        // second writes the items, the third reports that they were written. When the exit leaves
        // nothing to recalculate, as after a No to the manual-taxation question, the other two
        // leave the rows as they are stored.
        e().DBEdit8Exit();
        nota_entrada::GravaRecalculoItens(e());
        nota_entrada::RecalculoItensGravado(e());
    }
    // The stored items' values of a column, by item key.
    QStringList coluna(const char* nome)
    {
        // The name is spliced into the SELECT, not bound, so a caller may also pass an SQL
        // expression. "NVL(quantidade_conferida, -1)" is used that way where a test has to tell a
        // stored null from a stored 0.
        auto st = conn().prepare(QStringLiteral("SELECT %1 FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                                " ORDER BY sequencial_item_entrada")
                                     .arg(QString::fromLatin1(nome)));
        // Bind positions count from 0 while the placeholders count from 1: position 0 fills :1.
        st->bind(0, nota);
        st->execute();
        QStringList r;
        // QString::number prints a double with up to six significant digits and drops trailing
        // zeros, so 2.50 reads "2.5", 100.00 reads "100" and 3.34 reads "3.34". Expected lists
        // have to be written in that form.
        while (st->next())
            r << QString::number(st->asDouble(0));
        return r;
    }
    // The invoice's stored tax rows as "origin:tax type", for example "A:1" for an automatic row
    // of type 1 and "M:1" for a typed one. A row gives one entry, so duplicates show, and the
    // ordering puts the A rows before the M rows. Amounts are not part of it: a row rebuilt with
    // another value looks the same here.
    QStringList origens()
    {
        auto st = conn().prepare(QStringLiteral("SELECT origem || ':' || codigo_tipo_imposto FROM korva_mat.tributacao_entrada"
                                                " WHERE sequencial_nota_entrada = :1 ORDER BY origem, codigo_tipo_imposto"));
        st->bind(0, nota);
        st->execute();
        QStringList r;
        while (st->next())
            r << st->asString(0);
        return r;
    }
    // The key is held as a double because it is bound and passed on as one; whole numbers are
    // exact in a double up to 2^53.
    double nota = 0;
    // Owns the list window, and through it the editor reached by e(); resetting it ends both.
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
};

} // namespace

// ---------------------------------------------------------------- shares and residue

// The editor an unseen import builds reads no item at its show steps; the first step that asks
// for the items gets the invoice's stored items, in the order and on the row an editor on
// screen has them (without the average cost and the book values only the items grid and the
// item editor's tax tabs show, with null descriptions of the item editor's tabs), and the
// identity lock reads them from the database meanwhile; shown, it reads them with the values
// an editor on screen has.
TEST_F(ItensNota, EditorSemTelaLeOsItensQuandoOsPedem)
{
    // Descriptions that stay null while the editor has no screen and are filled once it is shown.
    // They are kept apart from the next list because the two are expected to differ at the first
    // reading.
    const char* const descricoesDasAbas[] = {"DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_IPI",
                                             "DESCRICAO_SITUACAO_PIS_COFINS", "DESC_CATEGORIA", "DESC_LOCAL"};
    // Values that must already be right in the editor without a screen, so they are compared with
    // the on-screen editor's before anything is shown.
    const char* const lidosPelasAbas[] = {"CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM", "PERMITIR_ALIQUOTAS_DIVERSAS",
                                          "ALIQUOTAESTADOORIGEM", "DESCRICAO_NATUREZA_OPERACAO"};
    // Joins the values of one row into a single string. The bar after each value keeps neighbours
    // apart: "a" followed by an empty value gives "a||", an empty value followed by "a" gives
    // "|a|".
    const auto valores = [](platform::db::Dataset& d, const auto& nomes) {
        QString v;
        for (const char* n : nomes)
            v += d.fieldByName(QString::fromLatin1(n)).asString() + u'|';
        return v;
    };
    // the items name an asset's category, brand, model and place and a tax type
    for (const auto& [coluna, tabela, chave] : {std::tuple{"ID_CATEGORIA_BEM", "korva_fis.categoria", "id_categoria"},
                                                {"ID_MARCA_BEM", "korva_fis.marca_bem", "id_marca_bem"},
                                                {"ID_MODELO_BEM", "korva_fis.modelo_bem", "id_modelo_bem"},
                                                {"ID_LOCAL_BEM", "korva_fis.local", "id_local"},
                                                {"CODIGO_TIPO_IMPOSTO", "korva_fis.tipo_imposto", "codigo_tipo_imposto"}})
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET %1 = (SELECT MIN(%3) FROM %2)"
                                      " WHERE sequencial_nota_entrada = :1")
                           .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela), QString::fromLatin1(chave)),
                       {nota});
    platform::db::Query& q = cabecalho();
    ASSERT_EQ(korva::test::abreSoANota(q, nota), 1);
    // The on-screen editor is prepared step by step instead of through abre(), because the invoice
    // is only opened here and not put into edit. Its rows become the reference for both later
    // readings.
    e().setMainTable(&q);
    e().PreparaNota();
    item().first();
    // Guards the comparisons below: if the update above had not given the items these codes, both
    // editors would return empty texts and the lists would match without proving a thing.
    for (const char* lido : {"CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM", "PERMITIR_ALIQUOTAS_DIVERSAS", "DESC_CATEGORIA"})
        ASSERT_FALSE(f(lido).isNull()) << lido;
    QStringList naTela, livrosNaTela, descricoesNaTela, lidosNaTela;
    for (item().first(); !item().eof(); item().next()) {
        naTela << f("SEQUENCIAL_ITEM_ENTRADA").asString();
        livrosNaTela << f("VALOR_ICMS_OUTRAS").asString() + u'/' + f("BASE_PIS_MI").asString() + u'/'
                            + f("CUSTO_MEDIO").asString();
        descricoesNaTela << valores(item(), descricoesDasAbas);
        lidosNaTela << valores(item(), lidosPelasAbas);
    }
    ASSERT_EQ(naTela.size(), 3);

    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> semTela = korva::test::editorSemTelaNaNota(*lista, q);
    ItensNotaEntrada& aba = *ItensNotaEntrada::De(*semTela);
    // This and the next check have to come before Q_Item_Entrada() is called, because that
    // accessor is itself a step that asks for the items.
    EXPECT_FALSE(aba.FixaIdentidade());   // nothing read at the show
    // The answer is already true although the items tab has read no row, so it cannot come from
    // the tab's dataset.
    EXPECT_TRUE(semTela->NotaTemItensOuTitulos());
    // The accessor is what causes the reading: the query comes back active without an open call in
    // the test, and it stands on the first item, where the on-screen editor stands too.
    platform::db::Query& itensSemTela = aba.Q_Item_Entrada();
    ASSERT_TRUE(itensSemTela.active());
    EXPECT_EQ(itensSemTela.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asString(), naTela.first());
    QStringList lidos;
    for (itensSemTela.first(); !itensSemTela.eof(); itensSemTela.next())
        lidos << itensSemTela.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asString();
    EXPECT_EQ(lidos, naTela);
    // The same question as before the reading, now answered true because the dataset holds the
    // items.
    EXPECT_TRUE(aba.FixaIdentidade());
    // findField with a null result shows that the columns are absent from this query altogether,
    // which is more than being null. The shown editor below finds them through the same Query
    // object, so it must have been opened again with more columns.
    for (const char* soMostrado : {"VALOR_ICMS_OUTRAS", "BASE_PIS_MI", "CUSTO_MEDIO"})
        EXPECT_EQ(itensSemTela.findField(QString::fromLatin1(soMostrado)), nullptr) << soMostrado;
    QStringList lidosSemTela;
    for (itensSemTela.first(); !itensSemTela.eof(); itensSemTela.next()) {
        for (const char* descricao : descricoesDasAbas)
            EXPECT_TRUE(itensSemTela.fieldByName(QString::fromLatin1(descricao)).isNull()) << descricao;
        lidosSemTela << valores(itensSemTela, lidosPelasAbas);
    }
    EXPECT_EQ(lidosSemTela, lidosNaTela);

    // Showing the same editor has to upgrade the items it already holds. The reference
    // itensSemTela stays in use across that step, so the query object must survive the new
    // reading.
    semTela->setMainTable(&q);
    semTela->show();
    QCoreApplication::processEvents();
    QStringList livrosMostrados, descricoesMostradas;
    for (itensSemTela.first(); !itensSemTela.eof(); itensSemTela.next()) {
        // Built with the same fields, order and slashes as livrosNaTela, since the two lists are
        // compared as plain text.
        livrosMostrados << itensSemTela.fieldByName(QStringLiteral("VALOR_ICMS_OUTRAS")).asString() + u'/'
                               + itensSemTela.fieldByName(QStringLiteral("BASE_PIS_MI")).asString() + u'/'
                               + itensSemTela.fieldByName(QStringLiteral("CUSTO_MEDIO")).asString();
        descricoesMostradas << valores(itensSemTela, descricoesDasAbas);
    }
    semTela->hide();
    EXPECT_EQ(livrosMostrados, livrosNaTela);
    EXPECT_EQ(descricoesMostradas, descricoesNaTela);
}

// Each code of an item brings its description (or the value its table keeps) when it names a
// row, and null when it names none or is null: the first item names a row of every table,
// the second a code no table has, the third none. A state that is "EX", a PIS/COFINS
// situation of the outgoing side only and a tax type without the several-rates flag are
// cases of their own.
TEST_F(ItensNota, CodigosDoItemTrazemSuasDescricoesOuNulo)
{
    // a service classification an item's five-digit code can name, and an outgoing PIS/COFINS
    // situation
    conn().execute(QStringLiteral("INSERT INTO korva_fis.reinf_classificacao_servico (codigo, descricao)"
                                  " VALUES (12345, 'LIMPEZA DE INSTALACOES')"));
    // Z9 exists in the table, but for the outgoing side. The PIS case uses it as its code without
    // a description, which proves that the lookup filters by operation and does not merely find
    // the row.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.situacao_tributaria_pis_cofins"
                                  " (codigo_situacao_pis_cofins, descricao, operacao) VALUES ('Z9', 'SAIDA DE TESTE', 'S')"));
    // One lookup of the item query: the item column that holds a code, the table, key and value
    // column the expected text is read from, and the query column that has to show it.
    struct Caso {
        const char* colunaItem;
        const char* tabela;
        const char* chave;
        const char* valor;        // what the table keeps for the code
        // Text added to the WHERE of the lookup: either a further AND condition, to which the
        // default ordering by key is added, or an ORDER BY that takes the place of that default.
        const char* escolha;      // which of its codes the first item names
        // A QVariant because some codes are numbers and others text.
        QVariant naoExiste;
        const char* colunaLida;   // the item query's column
    };
    // Several cases share an item column, such as ID_MARCA_BEM for the brand's code and for its
    // description. Each writes the column again, so the last one's code is what stands. The
    // earlier expectation still holds as long as both cases pick the same key, that is, the lowest
    // key has both values filled.
    const Caso casos[] = {
        {"ID_CATEGORIA_BEM", "korva_fis.categoria", "id_categoria", "descricao", "", 999999, "DESC_CATEGORIA"},
        {"ID_MARCA_BEM", "korva_fis.marca_bem", "id_marca_bem", "codigo_marca_bem", "", 999999, "CODIGO_MARCA_BEM"},
        {"ID_MARCA_BEM", "korva_fis.marca_bem", "id_marca_bem", "descricao", "", 999999, "DESC_MARCA_BEM"},
        {"ID_MODELO_BEM", "korva_fis.modelo_bem", "id_modelo_bem", "codigo_modelo_bem", "", 999999, "CODIGO_MODELO_BEM"},
        {"ID_MODELO_BEM", "korva_fis.modelo_bem", "id_modelo_bem", "descricao", "", 999999, "DESC_MODELO_BEM"},
        {"CODIGO_OBJETO_CUSTO_BEM", "korva_ger.objeto_custo", "codigo_objeto_custo", "descricao", "", 999999,
         "DESC_OBJETO_CUSTO"},
        {"ID_LOCAL_BEM", "korva_fis.local", "id_local", "descricao", "", 999999, "DESC_LOCAL"},
        {"ID_AGREGADO", "korva_fis.bem", "id_bem", "descricao", "", 999999, "DESC_AGREGADO"},
        {"UF_DESEMBARACO", "korva_mat.estado", "uf", "nome", " AND uf <> 'EX'", QStringLiteral("ZZ"),
         "UF_DESEMBARACO_DESCRICAO"},
        {"CODIGO_FORNECEDOR_EXPORTADOR", "korva_mat.fornecedor", "codigo_fornecedor", "razao_social", "", 999999,
         "RAZAO_FORNECEDOR_EXPORTADOR"},
        {"IMPORT_ID_ENTIDADE_INTER", "korva_ven.entidade", "id_entidade", "nome", "", 999999, "NOME_INTERMEDIADOR"},
        {"CODIGO_SITUACAO_TRIBUTARIA", "korva_fis.situacao_tributaria", "codigo_situacao_tributaria", "descricao", "",
         QStringLiteral("ZZ"), "DESCRICAO_SITUACAO_TRIBUTARIA"},
        {"IMPRIME_OBS_CST_ICMS_NOTA", "korva_fis.situacao_tributaria", "codigo_situacao_tributaria", "descricao",
         " ORDER BY 1 DESC", QStringLiteral("ZZ"), "DESC_CST_OBS_ICMS"},
        {"SITUACAO_TRIBUTARIA_IPI", "korva_fis.situacao_tributaria_ipi", "codigo_situacao_ipi", "descricao", "",
         QStringLiteral("ZZ"), "DESCRICAO_SITUACAO_IPI"},
        {"SITUACAO_TRIBUTARIA_PIS", "korva_fis.situacao_tributaria_pis_cofins", "codigo_situacao_pis_cofins", "descricao",
         " AND operacao = 'E'", QStringLiteral("Z9"), "DESCRICAO_SITUACAO_PIS_COFINS"},
        {"CODIGO_BASE_CREDITO", "korva_fis.base_credito_pis_cofins", "codigo_credito", "descricao", "", 99999,
         "DESCRICAO_BASE_CREDITO"},
        {"CODIGO_TIPO_CREDITO", "korva_fis.tipo_credito_pis_cofins", "codigo_credito", "descricao", "", 99999,
         "DESCRICAO_TIPO_CREDITO"},
        {"CODIGO_TIPO_IMPOSTO", "korva_fis.tipo_imposto", "codigo_tipo_imposto", "descricao", "", 99999,
         "DESCRICAO_TIPO_IMPOSTO"},
        {"CODIGO_TIPO_IMPOSTO", "korva_fis.tipo_imposto", "codigo_tipo_imposto", "permitir_aliquotas_diversas", "", 99999,
         "PERMITIR_ALIQUOTAS_DIVERSAS"},
        {"CODIGO_TIPO_SERVICO", "korva_fis.reinf_classificacao_servico", "codigo", "descricao", " AND codigo < 100000", 99999,
         "DESCRICAO_TIPO_SERVICO"},
    };
    // The item keys in ascending order; positions 0, 1 and 2 stand for the item with a valid code,
    // the one with an unknown code and the one with none.
    QVariantList chaves;
    {
        auto st = conn().prepare(QStringLiteral("SELECT sequencial_item_entrada FROM korva_mat.item_entrada"
                                                " WHERE sequencial_nota_entrada = :1 ORDER BY sequencial_item_entrada"));
        st->bind(0, nota);
        st->execute();
        while (st->next())
            chaves << st->value(0);
    }
    ASSERT_EQ(chaves.size(), 3);
    // Writes straight to the stored item, so the dataset sees it at the next abre(). The column
    // name is spliced in, while the value and the key are bound.
    const auto grava = [&](const char* coluna, int item, const QVariant& v) {
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET %1 = :1 WHERE sequencial_item_entrada = :2")
                           .arg(QString::fromLatin1(coluna)),
                       {v, chaves[item]});
    };
    // Parallel to casos by index: the expected value of casos[i] is esperados[i], so the writing
    // loop must add exactly one entry per case.
    std::vector<QVariant> esperados;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colunaLida);
        const QString escolha = QString::fromLatin1(c.escolha);
        // Only rows whose value is filled can be chosen, because a null description could not be
        // told from a failed lookup. The key comes first in the SELECT, which is what makes ORDER
        // BY 1 order by key.
        auto st = conn().prepare(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL%4")
                .arg(QString::fromLatin1(c.chave), QString::fromLatin1(c.valor), QString::fromLatin1(c.tabela),
                     escolha.startsWith(u" ORDER") ? escolha : escolha + QStringLiteral(" ORDER BY 1")));
        st->execute();
        ASSERT_TRUE(st->next()) << c.tabela << " has no row to name";
        grava(c.colunaItem, 0, st->value(0));
        grava(c.colunaItem, 1, c.naoExiste);
        grava(c.colunaItem, 2, QVariant());
        esperados.push_back(st->value(1));
    }
    // A single opening after the cases have been written: the lookups are tested together, in one
    // reading of the query, so a join that loses or doubles a row would also break the count
    // below.
    abre();
    ASSERT_EQ(item().recordCount(), 3);
    // The cursor walks the three items in key order, the order in which the codes were written:
    // found, unknown, null.
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].colunaLida);
        item().first();
        EXPECT_EQ(f(casos[i].colunaLida).asString(), esperados[i].toString());
        item().next();
        EXPECT_TRUE(f(casos[i].colunaLida).isNull());
        item().next();
        EXPECT_TRUE(f(casos[i].colunaLida).isNull());
    }

    // "EX" names the foreign state, which has no description; a tax type without the flag
    // allows no several rates
    const QVariant tipo = conn().scalar(QStringLiteral("SELECT MIN(codigo_tipo_imposto) FROM korva_fis.tipo_imposto"));
    // With the flag set to null the type still exists, so its description has to appear while the
    // missing flag is read as 0.
    conn().execute(QStringLiteral("UPDATE korva_fis.tipo_imposto SET permitir_aliquotas_diversas = NULL"
                                  " WHERE codigo_tipo_imposto = :1"),
                   {tipo});
    // Inserted only when the state is not there yet, so the test works whether or not the demo
    // data holds EX.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.estado (uf, nome) SELECT 'EX', 'EXTERIOR' FROM DUAL"
                                  " WHERE NOT EXISTS (SELECT 1 FROM korva_mat.estado WHERE uf = 'EX')"));
    grava("UF_DESEMBARACO", 0, QStringLiteral("EX"));
    grava("CODIGO_TIPO_IMPOSTO", 0, tipo);
    abre();
    item().first();
    EXPECT_TRUE(f("UF_DESEMBARACO_DESCRICAO").isNull());
    // Null is ruled out separately, so that a null that happens to read as 0 cannot pass the check
    // on the next line.
    EXPECT_FALSE(f("PERMITIR_ALIQUOTAS_DIVERSAS").isNull());
    EXPECT_EQ(f("PERMITIR_ALIQUOTAS_DIVERSAS").asFloat(), 0);
    EXPECT_FALSE(f("DESCRICAO_TIPO_IMPOSTO").isNull());
    // an invoice without a return bulletin has no bulletin text
    ASSERT_TRUE(conn().scalar(QStringLiteral("SELECT id_boletim_ocorrencia_dev FROM korva_mat.nota_entrada"
                                             " WHERE sequencial_nota_entrada = :1"),
                              {nota})
                    .isNull());
    EXPECT_TRUE(f("DESC_BOLETIM").isNull());
}

// Every item shows the account of the invoice's first cost row when the invoice's company has
// it in its chart, else none (a later row's account does not stand in); another invoice's
// rows do not count.
TEST_F(ItensNota, ContaDoPrimeiroCustoDaNota)
{
    // Account 9101 belongs to company 1, the invoice's, and 9102 to company 2; the cases tell "in
    // the chart of the invoice's company" from "in some chart" by these two.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao)"
                                  " VALUES (1, '9101', 'CONTA DA EMPRESA')"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao)"
                                  " VALUES (2, '9102', 'CONTA DE OUTRA EMPRESA')"));
    // Any other invoice will do: it only has to own a cost row with a lower key than this
    // invoice's rows.
    const QVariant outra = conn().scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                                        " WHERE sequencial_nota_entrada <> :1"),
                                         {nota});
    struct Custo {
        int id;
        bool destaNota;
        const char* conta;
    };
    struct Caso {
        const char* nome;
        std::vector<Custo> custos;
        QVariant esperado;
    };
    // In the third case row 9901 comes first and carries 9102, which company 1 does not have; the
    // answer is null although row 9902 carries a valid 9101. In the last case row 9900 is lower
    // than 9901 but belongs to another invoice, so 9101 is expected.
    const Caso casos[] = {
        {"no cost row", {}, QVariant()},
        {"the first row's account", {{9901, true, "9101"}, {9902, true, "9102"}}, QStringLiteral("9101")},
        {"the first row's account is another company's", {{9901, true, "9102"}, {9902, true, "9101"}}, QVariant()},
        {"another invoice's earlier row", {{9900, false, "9102"}, {9901, true, "9101"}}, QStringLiteral("9101")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The key range is needed besides the invoice condition because a case may give row 9900
        // to the other invoice, where a delete by invoice alone would not reach it. The invoice
        // condition clears cost rows the invoice had before.
        conn().execute(QStringLiteral("DELETE FROM korva_mat.nota_entrada_custo WHERE id_nota_entrada_custo BETWEEN 9900 AND 9902"
                                      " OR sequencial_nota_entrada = :1"),
                       {nota});
        for (const Custo& k : c.custos)
            conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo,"
                                          " sequencial_nota_entrada, codigo_conta_contabil, valor) VALUES (:1, :2, :3, 10)"),
                           {k.id, k.destaNota ? QVariant(nota) : outra, QString::fromLatin1(k.conta)});
        abre();
        ASSERT_EQ(item().recordCount(), 3);
        // The account comes from the invoice, not from the item, so the same answer is required on
        // each row.
        for (item().first(); !item().eof(); item().next()) {
            if (c.esperado.isNull())
                EXPECT_TRUE(f("CODIGO_CONTA_CONTABIL").isNull());
            else
                EXPECT_EQ(f("CODIGO_CONTA_CONTABIL").asString(), c.esperado.toString());
        }
    }
}

// An item's share is the discount times its total over the invoice's goods value, rounded to
// cents. What rounding leaves over goes to the item with the largest total, the first one among
// equals: 10.00 over three items of 100 gives 3.33 each, 9.99 together, and the missing cent makes
// the first 3.34.
TEST_F(ItensNota, RateioDoDescontoComResiduoNoMaiorItem)
{
    struct Caso {
        const char* nome;
        // The number of values is also the number of items the case leaves on the invoice.
        std::vector<double> itens;   // goods value = total of each item, in key order
        double produtos, desconto;
        QStringList partes;
        double descontoItem = 0;     // an item discount on the first item
    };
    // With 100, 120 and 100 of 320 the raw shares are 3.125, 3.75 and 3.125. The small ones are
    // stored as 3.12, the sum is 9.99, and the cent makes the largest 3.76. When the items add up
    // to 300 but the header says 400, the shares are 2.50 each and the 2.50 not handed out is no
    // residue. An item discount of 1 on one item stops the sharing for the whole invoice.
    const Caso casos[] = {
        {"tres de 100", {100, 100, 100}, 300, 10, {"3.34", "3.33", "3.33"}},   // the first of equal totals
        {"residuo no de 33,34", {33.33, 33.33, 33.34}, 100, 10, {"3.33", "3.33", "3.34"}},
        {"maior recebe o centavo", {100, 120, 100}, 320, 10, {"3.12", "3.76", "3.12"}},
        {"itens nao somam a nota", {100, 100, 100}, 400, 10, {"2.5", "2.5", "2.5"}},
        {"desconto por item", {100, 100, 100}, 300, 10, {"0", "0", "0"}, 1},
        {"dois de 100", {100, 100}, 200, 10, {"5", "5"}},   // last: the third item goes
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the items beyond the count of the case, taking the keys to be consecutive: for
        // two items, keys above the lowest plus 1 go. The assertion on chaves below fails if the
        // keys have gaps. Deleted items are not put back, so a case may not have more items than
        // the one before it.
        conn().execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                      " AND sequencial_item_entrada > (SELECT MIN(sequencial_item_entrada) + :2"
                                      " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"),
                       {nota, int(c.itens.size()) - 1});
        const QStringList chaves = [&] {
            QStringList k;
            auto st = conn().prepare(QStringLiteral("SELECT sequencial_item_entrada FROM korva_mat.item_entrada"
                                                    " WHERE sequencial_nota_entrada = :1 ORDER BY 1"));
            st->bind(0, nota);
            st->execute();
            while (st->next())
                k << st->asString(0);
            return k;
        }();
        ASSERT_EQ(chaves.size(), qsizetype(c.itens.size()));
        // Goods value and total are set alike and old shares cleared, so the result depends on
        // nothing left by the case before. The item discount goes to the first item alone.
        for (size_t i = 0; i < c.itens.size(); ++i)
            conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_mercadoria = :1, valor_total = :1,"
                                          " desconto_nota = 0, valor_desconto_item = :2 WHERE sequencial_item_entrada = :3"),
                           {c.itens[i], i == 0 ? c.descontoItem : 0.0, chaves[qsizetype(i)]});
        // The header's goods value is written on its own, because one case needs it to disagree
        // with the sum of the items.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET total_produtos = :1, descontos = 0"
                                      " WHERE sequencial_nota_entrada = :2"),
                       {c.produtos, nota});
        abre();
        // the discount typed in the header
        cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(c.desconto);
        // The exit compares the typed discount with this earlier one. Set to 0, the typed 10
        // counts as a change; equal values would leave nothing to recalculate.
        e().setOld_descontos(0);
        saiDoDescontoEGravaOsItens();
        EXPECT_EQ(coluna("desconto_nota"), c.partes);
        // After the items are written the new discount becomes the one later exits compare with.
        EXPECT_EQ(e().old_descontos(), c.desconto);
        // The header was edited in the dataset; the edit is dropped so that the next case opens it
        // from the stored row.
        cabecalho().cancel();
    }
}

// A discount change recalculates the items completely, not just their shares. Items of taxation
// type 2 lose their ICMS rate, reduction and amount, and the automatic tax rows are generated anew
// from the recalculated items.
TEST_F(ItensNota, RecalculoZeraIcmsDeItemNaoTributadoEReconstroiImpostos)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_tipo_tributacao = 2, reducao_icms = 20"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // With the automatic rows deleted beforehand, finding them afterwards proves that they were
    // generated and not simply left alone.
    conn().execute(QStringLiteral("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1 AND origem = 'A'"),
                   {nota});
    abre();
    // From 10 to 30: 30 x 100 / 300 is exactly 10 for each item, so no residue disturbs the check.
    // The header total expected at the end is 300 - 30 = 270.
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(30);
    e().setOld_descontos(10);
    saiDoDescontoEGravaOsItens();
    EXPECT_EQ(coluna("desconto_nota"), (QStringList{"10", "10", "10"}));
    EXPECT_EQ(coluna("icms"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(coluna("reducao_icms"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(coluna("valor_icms_nfe"), (QStringList{"0", "0", "0"}));
    // the automatic rows come back, the typed one stays
    EXPECT_EQ(origens(), (QStringList{"A:1", "A:2", "A:3", "A:4", "M:1"}));
    // the invoice total follows the header
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 270);
}

// One item with its taxation changed by hand is enough to bring the question. No puts the header's
// discount back to the earlier value and leaves items and tax rows alone; Yes recalculates the
// items, the hand-changed one included, and clears its mark.
TEST_F(ItensNota, TributacaoManualPerguntaENaoRestauraOCabecalho)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET tributacao_alterada_manual = 1"
                                  " WHERE sequencial_item_entrada = (SELECT MIN(sequencial_item_entrada)"
                                  " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    // the tax rows as they are (here without the automatic ones): No rebuilds none
    conn().execute(QStringLiteral("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1 AND origem = 'A'"),
                   {nota});
    // Taken after the automatic rows were deleted, so any rebuilding during the No branch would
    // show as a difference.
    const QStringList impostos = origens();
    abre();
    e().setOld_descontos(10);
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(20);
    // The answer is registered before the step that asks, because the dialog opens and is answered
    // within that call.
    tui::dialogs().expect(MsgKind::Warning, "alteradas manualmente").answer(ModalResult::No);
    saiDoDescontoEGravaOsItens();
    // The typed 20 is replaced by the earlier 10 both in the field and in the editor's own copy of
    // the new discount, so a later exit does not meet the refused value again.
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 10);
    EXPECT_EQ(e().new_descontos(), 10);
    EXPECT_EQ(coluna("desconto_nota"), (QStringList{"3.34", "3.33", "3.33"}));   // items as they were
    EXPECT_EQ(coluna("tributacao_alterada_manual"), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(origens(), impostos);
    // Yes reprocesses them
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(20);
    tui::dialogs().expect(MsgKind::Warning, "alteradas manualmente").answer(ModalResult::Yes);
    saiDoDescontoEGravaOsItens();
    EXPECT_EQ(coluna("desconto_nota"), (QStringList{"6.66", "6.67", "6.67"}));   // 6.67 x 3 is 20.01
    // The mark of the first item is gone: after a Yes its values are calculated ones again, and
    // the next discount change would have no reason to ask.
    EXPECT_EQ(coluna("tributacao_alterada_manual"), (QStringList{"0", "0", "0"}));
}

// Only items that carry the manual-taxation flag (0 or 1) count: an invoice whose items
// were all stored without it is left as it is, its shares, release flags and tax rows; one
// item with the flag recalculates them all.
TEST_F(ItensNota, RecalculoSoComItensQueTemOIndicadorDeTributacaoManual)
{
    // The release flags are set to 1 as a trace. A recalculation sets them to 0, so finding them
    // still at 1 shows that the items were left alone, even where the shares might have come out
    // equal.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET tributacao_alterada_manual = NULL,"
                                  " liberado_valor_icms_nfe = 1 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    const QStringList antes = coluna("desconto_nota");
    const QStringList impostos = origens();
    abre();
    e().setOld_descontos(10);
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(20);
    saiDoDescontoEGravaOsItens();
    EXPECT_EQ(coluna("desconto_nota"), antes);
    EXPECT_EQ(coluna("liberado_valor_icms_nfe"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(origens(), impostos);
    // The earlier discount stays at 10 because the items were not recalculated to 20; it moves on
    // when they are, as the second half of the test shows.
    EXPECT_EQ(e().old_descontos(), 10);
    cabecalho().cancel();
    // one item with the flag
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET tributacao_alterada_manual = 0"
                                  " WHERE sequencial_item_entrada = (SELECT MAX(sequencial_item_entrada)"
                                  " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    abre();
    e().setOld_descontos(10);
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(20);
    saiDoDescontoEGravaOsItens();
    EXPECT_EQ(coluna("desconto_nota"), (QStringList{"6.66", "6.67", "6.67"}));
    // The flag was put on the last item alone, yet the release flags of all three are cleared: the
    // flag decides whether the invoice is recalculated, not which items.
    EXPECT_EQ(coluna("liberado_valor_icms_nfe"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(e().old_descontos(), 20);
}

// The unit costs follow the invoice's discount also when the items carry their own discounts
// (the header's DESCONTOS is then theirs, and no share is handed on).
TEST_F(ItensNota, CustoUnitarioRefeitoTambemComDescontoPorItem)
{
    // Read from the stored header, because it is handed below to the same database function the
    // expected costs are calculated with.
    const double produtos = conn()
                                .scalar(QStringLiteral("SELECT total_produtos FROM korva_mat.nota_entrada"
                                                       " WHERE sequencial_nota_entrada = :1"),
                                        {nota})
                                .toDouble();
    // The value 999 is a mark that must disappear. The item discounts of 5 on three items add up
    // to the 15 typed in the header, as an invoice with discounts per item has it.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = 999, valor_desconto_item = 5,"
                                  " desconto_nota = 0 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    abre();
    e().setOld_descontos(0);
    cabecalho().fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(15);
    saiDoDescontoEGravaOsItens();
    EXPECT_EQ(coluna("desconto_nota"), (QStringList{"0", "0", "0"}));   // no share handed on
    // The expected cost is calculated by the database's own function for a discount of 15 and
    // divided by the quantity in units; a null or zero quantity divides by 1. Position 0 binds the
    // goods value and position 1 the invoice.
    auto st = conn().prepare(QStringLiteral(
        "SELECT valor_unitario, korva_mat.calcula_valor_unitario(sequencial_nota_entrada, codigo_material, 15, :1)"
        "       / CASE WHEN NVL(quantidade_und, 0) = 0 THEN 1 ELSE quantidade_und END"
        "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :2 ORDER BY sequencial_item_entrada"));
    st->bind(0, produtos);
    st->bind(1, nota);
    st->execute();
    // Counts the rows compared, since the loop would pass without checking anything if the query
    // returned none.
    int n = 0;
    while (st->next()) {
        ++n;
        EXPECT_NE(st->asDouble(0), 999);
        EXPECT_NEAR(st->asDouble(0), st->asDouble(1), 1e-9);
    }
    EXPECT_EQ(n, 3);
}

// Expenses are refused on an invoice whose goods value is 0. The user sees the message first and
// the exit then stops with Abort, so the test has to expect both.
TEST_F(ItensNota, DespesasSemValorDeProdutosSaoRecusadas)
{
    abre();
    cabecalho().fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(0);
    cabecalho().fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).setAsFloat(5);
    // The editor keeps its own copy of the new goods value beside the header field; both are set
    // to 0 so that they agree.
    e().setNew_total_produtos(0);
    tui::dialogs().expect(MsgKind::Error, "Para informar despesas acessórias");
    EXPECT_THROW(e().DBEdit9Exit(), platform::db::Abort);
}

// ---------------------------------------------------------------- invoice total

TEST_F(ItensNota, ValorTotalDasPartesEDaNotaDeImportacaoDigitada)
{
    // The total is goods less discounts plus freight, expenses, IPI, ST and service. The second
    // case traces it: 300 - 10 + 15 + 5 + 20 + 7.5 + 100 = 437.5. The third has a service value
    // alone and shows that goods are not required.
    abre();
    struct Caso {
        double produtos, descontos, frete, despesas, ipi, st, servico, total;
    };
    const Caso casos[] = {
        {300, 10, 0, 0, 0, 0, 0, 290},
        {300, 10, 15, 5, 20, 7.5, 100, 437.5},
        {0, 0, 0, 0, 0, 0, 50, 50},
    };
    // The order matches the array of values built in the loop; a field added to one has to be
    // added at the same place in the other and in the loop's count of 7.
    const char* campos[] = {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_IPI", "SUBSTITUICAO_ICMS",
                            "VALOR_SERVICO"};
    for (const Caso& c : casos) {
        const double valores[] = {c.produtos, c.descontos, c.frete, c.despesas, c.ipi, c.st, c.servico};
        for (size_t i = 0; i < 7; ++i)
            cabecalho().fieldByName(QString::fromLatin1(campos[i])).setAsFloat(valores[i]);
        nota_entrada::Valor_Total(e());
        EXPECT_DOUBLE_EQ(cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), c.total);
    }
    // an import invoice under CAT 108 keeps the total typed
    e().setV_nf_importacao_cat108(true);
    // The parts still hold the last case, whose sum is 50, so a total that stays at 999 cannot be
    // the result of a new calculation.
    cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(999);
    nota_entrada::Valor_Total(e());
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 999);
    // Switched off again so that the mode does not outlive the part of the test that needs it.
    e().setV_nf_importacao_cat108(false);
}

// When the calculated total cannot be stored, the error has to reach the caller and the field has
// to keep its earlier value. A total of 0 or a swallowed error would let a wrong invoice total be
// saved unseen.
TEST_F(ItensNota, FalhaNoValorTotalEhLevantadaENaoZeraOTotal)
{
    abre();
    platform::db::Field& total = cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL"));
    total.setAsFloat(290);
    // a total the column refuses
    total.onValidate = [](platform::db::Field& f) {
        if (f.asFloat() > 1e9)
            throw platform::db::Error(QStringLiteral("valor maior que a precisão permitida para a coluna"));
    };
    // With goods of 5,000,000,000 the calculated total passes the limit of the handler above, so
    // the failure happens while the total is being assigned to the field.
    cabecalho().fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(5e9);
    EXPECT_THROW(nota_entrada::Valor_Total(e()), platform::db::Error);
    EXPECT_EQ(total.asFloat(), 290);
    // The handler belongs to this test's scenario and is taken off before the editor is destroyed.
    total.onValidate = nullptr;
}

// ---------------------------------------------------------------- tax rows

TEST_F(ItensNota, ProcessarReconstroiAutomaticasEMantemAsDigitadas)
{
    abre();
    // The operation is put into its combo first, because the tax grid's refresh leaves "Processar"
    // enabled only with an operation given; the end of the test shows it off with 0.
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("1102"));
    impostos().AtualizaGridTributacao();
    ASSERT_TRUE(e().component<platform::ui::Button>("b_gera_tributacao")->isEnabled());
    // Four automatic rows and the typed one, as the invoice is stored.
    EXPECT_EQ(impostos().Q_Grid_Tributacao.recordCount(), 5);
    // an item changes; "Processar" rebuilds from the stored items
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_icms_nfe = 20 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    e().component<platform::ui::Button>("b_gera_tributacao")->click();
    QStringList vistas;
    // The loop starts at the cursor without calling first(), so it relies on the rebuild having
    // left the grid's query on its first row. The row is put into one text, the origin last.
    for (auto& q = impostos().Q_Grid_Tributacao; !q.eof(); q.next())
        vistas << q.fieldByName(QStringLiteral("TIPO_IMPOSTO")).asString() + QLatin1Char(' ')
                      + q.fieldByName(QStringLiteral("TRIBUTACAO")).asString() + QLatin1Char(' ')
                      + QString::number(q.fieldByName(QStringLiteral("IMPOSTO_CREDITADO")).asFloat())
                      + QLatin1Char(' ') + q.fieldByName(QStringLiteral("ORIGEM")).asString();
    // The ICMS credit of 60 is three items of 20, the amount just written to the table, so the
    // rows come from the stored items and not from the dataset read earlier. The typed row, "ICMS
    // Outras 0 M", is still there.
    EXPECT_EQ(vistas, (QStringList{"COFINS Tributado 22.05 A", "ICMS Outras 0 M", "ICMS Tributado 60 A", "IPI Isentas 0 A",
                                   "PIS Tributado 4.79 A"}));
    // an automatic row cannot be deleted while the items tab shows
    impostos().Q_Grid_Tributacao.locate(QStringLiteral("ORIGEM"), QStringLiteral("A"));
    // The handler is called by hand after the cursor move, so the delete button is checked for the
    // row the cursor stands on.
    impostos().ds_grid_tributacaoDataChange();
    EXPECT_FALSE(impostos().b_exclui_tributacao->isEnabled());
    impostos().Q_Grid_Tributacao.locate(QStringLiteral("ORIGEM"), QStringLiteral("M"));
    impostos().ds_grid_tributacaoDataChange();
    EXPECT_TRUE(impostos().b_exclui_tributacao->isEnabled());
    // 0 typed as the operation keeps "Processar" off
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("0"));
    // Setting the combo's text moves no focus, so the exit that evaluates the operation is called
    // directly.
    e().Edit1Exit();
    EXPECT_FALSE(e().component<platform::ui::Button>("b_gera_tributacao")->isEnabled());
}

// The same stored tax rows are listed differently by the company's country and the invoice's
// category: under country 5860 the ICMS rows are shown as IVA, and a freight category takes the
// ISS row out.
TEST_F(ItensNota, GradeDeImpostosIvaEFrete)
{
    // Tax type 11 is the row the grid names ISS. It is added so that its disappearance can be
    // seen; the key 9001 keeps clear of the demo's own rows as long as those stay lower.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada,"
                                  " sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo,"
                                  " imposto_creditado, origem) VALUES (9001, :1, 11, 1, 100, 5, 'A')"),
                   {nota});
    abre();
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("1102"));
    // Reads the names from the cursor onwards and leaves the query at its end, so it can be called
    // once per refresh of the grid.
    const auto tipos = [&] {
        QStringList t;
        for (auto& q = impostos().Q_Grid_Tributacao; !q.eof(); q.next())
            t << q.fieldByName(QStringLiteral("TIPO_IMPOSTO")).asString();
        return t;
    };
    impostos().AtualizaGridTributacao();
    EXPECT_EQ(tipos(), (QStringList{"COFINS", "ICMS", "ICMS", "IPI", "ISS", "PIS"}));
    // Country and category are changed in the tables while the editor is open. The refresh below
    // has to read both again, since nothing reopens the editor in between.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860"));
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET eh_frete = 1 WHERE sequencial_categoria_entrada ="
                                  " (SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    impostos().AtualizaGridTributacao();
    EXPECT_EQ(tipos(), (QStringList{"COFINS", "IPI", "IVA", "IVA", "PIS"}));   // no ISS on a freight invoice
}

// An invoice without withheld taxes passes. With them, the check names the taxes whose title
// parameters are missing and returns false, so the caller can stop before payable titles are
// generated.
TEST_F(ItensNota, ImpostosRetidosSemParametrosDeTitulo)
{
    abre();
    EXPECT_TRUE(impostos().Valida_GeracaoTitPagar_ImpostosRetidos(nota));
    // The two rows are stored as not shown on the document and typed by hand. Their amounts are
    // equal, so only the tax type can make one pass and the other fail.
    for (const auto& [seq, tipo] : {std::pair{9001, 20}, std::pair{9002, 12}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada,"
                                      " sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, imposto_creditado,"
                                      " destacado, origem) VALUES (:1, :2, :3, 1, 4.5, 0, 'M')"),
                       {seq, nota, tipo});
    // INSS (12) has its title parameters at company 1, CSLL (20) has not
    tui::dialogs().expect(MsgKind::Warning, "Tipo Imposto: \r20-CSLL RETIDA");
    // The expected message names type 20 alone, which shows that type 12 passed and that the
    // failure of one is enough for a false result.
    EXPECT_FALSE(impostos().Valida_GeracaoTitPagar_ImpostosRetidos(nota));
}

// ---------------------------------------------------------------- checks before saving an item

TEST_F(ItensNota, ChecagensAntesDeGravarOItem)
{
    // The table runs against one opened editor: a case puts the first item into edit, breaks one
    // rule, tries to post, and then takes its changes back.
    abre();
    struct Caso {
        const char* nome;
        // Called after the item has gone into edit, so it can set fields of the item as well as
        // header fields, editor switches or table rows.
        std::function<void()> prepara;
        MsgKind tipo;
        const char* mensagem;
        const char* foco = nullptr;   // the field whose control takes the focus
    };
    // Makes the preparation for the cases that set a single field. The field name and the value
    // are copied into the inner function because they are parameters, gone by the time the case
    // runs.
    const auto valor = [&](const char* campo, const QVariant& v) { return [&, campo, v] { f(campo).setValue(v); }; };
    // A post stops at the first rule it finds broken, so a case must leave the rules tested before
    // its own satisfied. The limits are probed just outside the range: 100.01 and -0.01 for the
    // deferred percentage. The messages are parts of the text shown.
    const Caso casos[] = {
        {"quantidade de estoque", [&] { e().setEstoque(true); f("QUANTIDADE_UND").setAsFloat(0); }, MsgKind::Error,
         "Quantidade de estoque deve ser maior que ZERO!"},
        {"diferido acima de 100", valor("ICMS_DIFERIDO", 100.01), MsgKind::Error, "não pode ser maior 100%"},
        {"diferido negativo", valor("ICMS_DIFERIDO", -0.01), MsgKind::Error, "Menor que 0(zero)%"},
        {"desembaraco EX", valor("UF_DESEMBARACO", QStringLiteral("EX")), MsgKind::Warning,
         "UF do desembaraço deve ser diferente de EX!", "UF_DESEMBARACO"},
        {"observacao dos livros", valor("IMPRIME_OBS_LIVROS", 1), MsgKind::Error, "Imprime na OBS. dos Livros"},
        {"caixas", [&] { e().setUtilizaQuantidadeCaixa(1); f("QUANTIDADE_CAIXA").setAsFloat(0); }, MsgKind::Error,
         "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"},
        {"nota de remessa", [&] { e().setVRealizaApontamentoRetornoNotaRemessa(1); }, MsgKind::Error,
         "torna-se obrigatório o preenchimento da Nota Remessa!"},
        {"reducao da base", [&] {
             conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria SET codigo_tipo_reducao = 1"
                                           " WHERE codigo_situacao_tributaria = '000'"));
         }, MsgKind::Error, "é necessário informar a Aliquota de Redução."},
        {"situacao inexistente fora do Brasil", [&] {
             cabecalho().fieldByName(QStringLiteral("CODIGO_PAIS")).setAsFloat(5860);
             f("CODIGO_SITUACAO_TRIBUTARIA").setAsString(QStringLiteral("77"));
         }, MsgKind::Error, "Código Situação Tributária ICMS inválido!"},
        {"difal de base dupla", [&] {
             cabecalho().fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).setAsString(QStringLiteral("D"));
             f("DIFERENCIAL_ALIQUOTA").setAsFloat(5);
             f("ALIQUOTA_ICMS_INTERNO").setAsFloat(0);
         }, MsgKind::Error, "Para Forma de Base Calculo Dupla"},
        {"substituicao sem base", [&] {
             conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria SET substituicao_tributaria = 1"
                                           " WHERE codigo_situacao_tributaria = '000'"));
         }, MsgKind::Error, "Informe Base Calculo ICMS ST "},
        {"st sem formato", valor("VALOR_ICMS_ST", 5), MsgKind::Error, "é Obrigatório Informar o Formato!"},
        {"importacao sem DI", [&] {
             conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET importacao = 1"
                                           " WHERE sequencial_categoria_entrada = :1"),
                            {cabecalho().fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value()});
         }, MsgKind::Warning, "Para nota de importação é necessário informar o Tipo DI!", "TIPO_DI"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        item().first();
        item().edit();
        c.prepara();
        // Registered before the post, because the message appears while the post is still running.
        tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
        // Abort means that the user has already been told; the post is given up without a second
        // message.
        EXPECT_THROW(item().post(), platform::db::Abort);
        EXPECT_TRUE(item().isEditing()) << "the item stays in edit with the user's values";
        EXPECT_TRUE(tui::dialogs().allAnswered());
        if (c.foco) {
            // The focus goes to the item editor's control of the field in question.
            QWidget* w = itens().ItemEditor().focusWidget();
            // The focus may sit on an inner widget of a data control, such as the line edit within
            // it, so the search climbs the parents until it meets one that is bound to a field. It
            // ends with null when there is none.
            for (; w && !dynamic_cast<platform::ui::DataControl*>(w); w = w->parentWidget()) {}
            auto* controle = w ? dynamic_cast<platform::ui::DataControl*>(w) : nullptr;
            EXPECT_TRUE(controle && controle->dataField().compare(QLatin1String(c.foco), Qt::CaseInsensitive) == 0)
                << (controle ? controle->dataField().toStdString() : std::string("no control"));
        }
        // Cancelling gives back the item's fields alone. The header fields, the editor's switches
        // and the two tables were changed outside the item, so they are put back one by one; left
        // as they are, they would break the next case's item before its own rule.
        item().cancel();
        cabecalho().fieldByName(QStringLiteral("CODIGO_PAIS")).setAsFloat(1058);
        cabecalho().fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).setValue(QVariant());
        e().setEstoque(false);
        e().setUtilizaQuantidadeCaixa(0);
        e().setVRealizaApontamentoRetornoNotaRemessa(0);
        conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria SET codigo_tipo_reducao = 0,"
                                      " substituicao_tributaria = 0"));
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET importacao = 0"));
    }
    // nothing of the refused items reached the database
    EXPECT_EQ(coluna("icms_diferido"), (QStringList{"0", "0", "0"}));
}

// The unit-cost refresh of the close writes each item's cost with the item editor's checks
// and shows the rows once at the end: the editor's edit of the unit cost shows the current
// row, and a refused item leaves the items' controls live, the items before it written.
TEST_F(ItensNota, RenovacaoDoCustoUnitarioGravaOsItensEMostraAsLinhasNoFim)
{
    // The first round writes the three items; the second refuses the middle one, which shows both
    // what was written before the failure and what was not attempted after it.
    for (const bool recusaSegundo : {false, true}) {
        SCOPED_TRACE(recusaSegundo ? "second item refused" : "every item written");
        // A cost of 0 marks an item as not yet written; the checks below look for this value.
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = 0 WHERE sequencial_nota_entrada = :1"),
                       {nota});
        // The nested selects find the second lowest item key: the lowest key above the lowest one.
        // Its quantity of 0 breaks the stock rule.
        if (recusaSegundo)
            conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET quantidade_und = 0"
                                          " WHERE sequencial_item_entrada = (SELECT MIN(sequencial_item_entrada)"
                                          "   FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                          "    AND sequencial_item_entrada > (SELECT MIN(sequencial_item_entrada)"
                                          "      FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1))"),
                           {nota});
        abre();
        // The quantity rule applies only with the stock switch on, so the switch follows the
        // round. In the first round it is off and no item is refused.
        e().setEstoque(recusaSegundo);
        if (recusaSegundo) {
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("Quantidade de estoque deve ser maior que ZERO!"));
            EXPECT_THROW(itens().atualizaDadosCustoMedioUnitario(), platform::db::Abort);
            EXPECT_TRUE(tui::dialogs().allAnswered());
            // The refused item stays in edit after the Abort, as in the table of checks, and has
            // to be left before the dataset is used further.
            item().cancel();
        } else {
            itens().atualizaDadosCustoMedioUnitario();
        }
        // Required in both rounds: the refresh disables the controls while it runs, and an
        // exception must not leave the grid and the edits frozen.
        EXPECT_FALSE(item().controlsDisabled());
        const QStringList custos = coluna("valor_unitario");
        ASSERT_EQ(custos.size(), 3);
        EXPECT_NE(custos[0], u"0") << "the first item's cost is written";
        // In the refused round the costs read as a value, "0", "0"; in the other none is "0".
        // Comparing with the round's flag covers both outcomes in one line.
        EXPECT_EQ(custos[1] == u"0", recusaSegundo);
        EXPECT_EQ(custos[2] == u"0", recusaSegundo) << "no item after a refused one is written";
        // The editor's edit of the unit cost follows the items again.
        platform::ui::DBEdit* unitario = nullptr;
        // DBEdit has no meta-object of its own: each line edit is checked for one.
        for (auto* linha : itens().ItemEditor().findChildren<QLineEdit*>())
            if (auto* edit = dynamic_cast<platform::ui::DBEdit*>(linha); edit && edit->dataSource() == itens().DS_Item_Entrada()
                && edit->dataField().compare(u"VALOR_UNITARIO", Qt::CaseInsensitive) == 0)
                unitario = edit;
        // Guards the next lines: without the edit found, the comparison of its text would go
        // through a null pointer.
        ASSERT_NE(unitario, nullptr);
        item().first();
        EXPECT_EQ(unitario->text(), f("VALOR_UNITARIO").displayText());
        // The switch and the quantity are put back for what follows; only the item whose quantity
        // was set to 0 is touched.
        e().setEstoque(false);
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET quantidade_und = 1 WHERE sequencial_nota_entrada = :1"
                                      " AND quantidade_und = 0"),
                       {nota});
    }
}

// The item editor is built the first time it is used, once: the invoice editor opened and
// shown, and the unit-cost refresh with its item checks, build none; the editor built
// afterwards holds what the same refresh leaves in one built beforehand (the current item's
// supplier code, the material search's state, the rate and value edits the checks opened or
// closed, the cost it computed last, its main table, the series it lists), and the rows
// stored are the same.
TEST_F(ItensNota, EditorDoItemConstruidoSoNoPrimeiroUsoComOQueARenovacaoDeixou)
{
    // The items as the demo has them, put back before each run.
    std::vector<std::vector<QVariant>> linhas;
    // The column names give the order of the values in a saved row, and restaura() relies on the
    // same order for its placeholders.
    QStringList colunas;
    {
        // Every column is read, so that a run can be undone completely, whichever columns the
        // refresh and its checks write.
        platform::db::Query q(QStringLiteral("SELECT * FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :nota"));
        q.paramByName(QStringLiteral("nota")).setAsFloat(nota);
        q.open();
        colunas = q.fieldNames();
        for (q.first(); !q.eof(); q.next()) {
            linhas.emplace_back();
            for (const QString& c : colunas)
                linhas.back().push_back(q.fieldByName(c).value());
        }
    }
    ASSERT_EQ(linhas.size(), 3u);
    // Writes the saved rows back, one UPDATE per item. It sees linhas by reference: whatever that
    // list holds at the time of the call is restored, and the loop over the cases changes it on
    // purpose. The unit costs are then set to 0 so that the refresh has something to write.
    const auto restaura = [&] {
        QStringList sets;
        // Placeholders are numbered from 1 in column order, :1 for the first column, and the key
        // of the WHERE gets the number after the last column.
        for (int i = 0; i < colunas.size(); ++i)
            sets << QStringLiteral("%1 = :%2").arg(colunas[i]).arg(i + 1);
        const QString sql = QStringLiteral("UPDATE korva_mat.item_entrada SET %1 WHERE sequencial_item_entrada = :%2")
                                .arg(sets.join(u','))
                                .arg(colunas.size() + 1);
        for (const auto& l : linhas) {
            std::vector<QVariant> v = l;
            // The key is bound twice: once in its place among the columns and once more at the
            // end, for the WHERE.
            v.push_back(l[size_t(colunas.indexOf(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")))]);
            conn().execute(sql, v);
        }
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = 0 WHERE sequencial_nota_entrada = :1"),
                       {nota});
    };
    // What the item editor shows and holds after a refresh, with the stored columns, collected so
    // that a run with the editor built beforehand can be set against one where it is built
    // afterwards.
    struct Estado {
        QString codigoFornecedor;
        bool codigoSoLeitura = false, busca = false, tabelaItens = false, serieAberta = false;
        double custoAnterior = 0, custoAtual = 0;
        QVariant serie;
        QStringList edits, gravado;
        bool operator==(const Estado&) const = default;
    };
    // One complete run: the same stored rows, a new invoice editor, the refresh, then a snapshot.
    // The parameter decides whether the item editor exists while the refresh works or is built by
    // the snapshot itself.
    const auto renova = [&](bool construidaAntes) {
        Estado r;
        restaura();
        // A new list each time, because an item editor stays with the invoice editor once built,
        // and the second run has to begin without one.
        criaLista();
        abre();
        // Counts the item editors constructed from this point on; it has to stand before the first
        // call that could build one.
        tui::JanelasConstruidas editores(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
        EXPECT_EQ(itens().ItemEditorConstruido(), nullptr) << "the invoice editor opened and shown builds none";
        if (construidaAntes)
            itens().ItemEditor();
        itens().atualizaDadosCustoMedioUnitario();
        // True in the run that built it and false in the other, so the refresh neither builds an
        // editor nor loses one.
        EXPECT_EQ(itens().ItemEditorConstruido() != nullptr, construidaAntes) << "the refresh and its checks build none";
        // In the run without an early build, this is the first use: the editor is constructed here
        // and has to take over what the refresh left behind.
        TF_Nota_Entrada_Detalhe_Item_Novo& j = itens().ItemEditor();
        EXPECT_EQ(&itens().ItemEditor(), &j);
        EXPECT_EQ(itens().ItemEditorConstruido(), &j);
        EXPECT_EQ(F_Nota_Entrada_Detalhe_Item_Novo, &j);
        // Exactly one in both runs, although ItemEditor() has been called several times by now.
        EXPECT_EQ(editores.quantas(), 1) << "built once";
        r.codigoFornecedor = j.component<platform::ui::Edit>("Edit1")->text();
        r.codigoSoLeitura = j.component<platform::ui::Edit>("Edit1")->isReadOnly();
        r.busca = j.component<platform::ui::SpeedButton>("b_fornecedor")->isEnabled();
        r.tabelaItens = j.MainTable() == &item();
        r.custoAnterior = j.Custo_medio_unit_old();
        r.custoAtual = j.Custo_medio_unit_new();
        r.serieAberta = j.Q_SeriePlaca().active();
        r.serie = j.Q_SeriePlaca().params()[0].value();
        // An edit is described by name, enabled state and background colour, because the checks
        // change the look of an edit together with its use; a difference in either one makes the
        // texts differ.
        const auto descreve = [&](const QString& nome, const QWidget* e) {
            r.edits << QStringLiteral("%1 %2 %3").arg(nome, e->isEnabled() ? u"aberta"_qs : u"fechada"_qs,
                                                      e->palette().color(QPalette::Base).name());
        };
        for (const char* nome : {"DBEdit4", "DBEdit44", "DBEdit5", "DBEdit53", "DBEdit54"})
            descreve(QString::fromLatin1(nome), j.component<platform::ui::DBEdit>(nome));
        // These edits are found by the field they are bound to and the item data source, not by a
        // component name. The first match is enough, so the search for that field stops there.
        for (const QString& campo : {u"VALOR_IPI_NFE"_qs, u"VALOR_PIS_NFE"_qs, u"VALOR_COFINS_NFE"_qs})
            for (auto* linha : j.findChildren<QLineEdit*>())
                if (auto* e = dynamic_cast<platform::ui::DBEdit*>(linha);
                    e && e->dataSource() == itens().DS_Item_Entrada() && e->dataField().compare(campo, Qt::CaseInsensitive) == 0) {
                    descreve(campo, e);
                    break;
                }
        // The stored values of the three items, one text per column, so that the runs are compared
        // by what reached the table and not just by what the editor shows.
        for (const char* c : {"valor_unitario", "aliquota_percentual_pis", "valor_pis_nfe", "aliquota_percentual_cofins",
                              "valor_cofins_nfe", "situacao_tributaria_cofins"})
            r.gravado << coluna(c).join(u' ');
        return r;
    };
    // A null statement leaves the demo rows as they are. Each statement takes the invoice as :1.
    // The last one adds a supplier's code, a row of another table which restaura() does not
    // remove, so a case that needs it absent has to come earlier.
    const struct {
        const char* nome;
        const char* sql;
    } casos[] = {
        {"PIS/COFINS taxed: the checks open the rate edits", nullptr},
        {"the last item's PIS/COFINS not taxed: the checks close and zero them",
         "UPDATE korva_mat.item_entrada SET situacao_tributaria_pis = '70' WHERE sequencial_item_entrada ="
         " (SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"},
        {"the items' material has the supplier's code",
         "INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
         " SELECT 1002, codigo_fornecedor, 'SUP-7302' FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"},
    };
    // The rows as first read. linhas is replaced for each case, so this copy is the way back to
    // the start.
    const auto demo = linhas;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes the item changes of the case before. The case's own statement then runs, and the
        // rows are read again below: from there on restaura() brings back the case's start, not
        // the demo's.
        linhas = demo;
        restaura();
        if (c.sql)
            conn().execute(QString::fromLatin1(c.sql), {nota});
        // the rows as the case starts
        linhas.clear();
        platform::db::Query q(QStringLiteral("SELECT * FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :nota"));
        q.paramByName(QStringLiteral("nota")).setAsFloat(nota);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            linhas.emplace_back();
            for (const QString& col : colunas)
                linhas.back().push_back(q.fieldByName(col).value());
        }
        q.close();
        // The run with the editor built beforehand is the reference, the other the one under test.
        // Both begin with restaura(), so their order does not matter for the stored items.
        const Estado antes = renova(true);
        const Estado depois = renova(false);
        // The parts are compared one at a time, so a failure names the part that differs.
        EXPECT_EQ(depois.codigoFornecedor, antes.codigoFornecedor);
        EXPECT_EQ(depois.codigoSoLeitura, antes.codigoSoLeitura);
        EXPECT_EQ(depois.busca, antes.busca);
        // Checked on its own as well, because two runs that both lacked the main table would still
        // be equal.
        EXPECT_TRUE(depois.tabelaItens);
        EXPECT_EQ(depois.tabelaItens, antes.tabelaItens);
        EXPECT_EQ(depois.custoAnterior, antes.custoAnterior);
        EXPECT_EQ(depois.custoAtual, antes.custoAtual);
        EXPECT_EQ(depois.serieAberta, antes.serieAberta);
        EXPECT_EQ(depois.serie, antes.serie);
        EXPECT_EQ(depois.edits, antes.edits);
        EXPECT_EQ(depois.gravado, antes.gravado);
        // Two runs that wrote nothing would also be equal; this proves that the refresh did its
        // work.
        EXPECT_NE(antes.gravado.first(), u"0 0 0") << "the refresh wrote the unit costs";
    }
}

// The refresh keeps the items it finds read only while nothing they come from changed since:
// a write into a table of the item query on this session or another, the database's next
// day (the average cost is of the day) or a mark not written yet make it read them again.
TEST_F(ItensNota, RenovacaoLeOsItensDeNovoQuandoAlgoDeQueVemMudou)
{
    const QVariant material = conn().scalar(QStringLiteral(
        "SELECT codigo_material FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
        " ORDER BY sequencial_item_entrada"), {nota});
    // Takes the connection as a parameter so that the same change can come from this session or
    // from another.
    const auto renomeia = [&](platform::db::Connection& c, const char* nome) {
        c.execute(QStringLiteral("UPDATE korva_mat.material SET nome = :1 WHERE codigo_material = :2"),
                  {QString::fromLatin1(nome), material});
    };
    // Each case changes something after the items were read and then tells, from a field of the
    // first item, whether the refresh used the old rows or new ones.
    struct Caso {
        const char* nome;
        std::function<void()> depoisDeLer;
        std::function<void()> confere;
    };
    // The name tells the readings apart: ANTES is what the first reading found, NESTA and OUTRA
    // what a later one must find. The mark case works the other way round: a 1 set in the rows
    // read has to be gone, because the stored item is not marked.
    const Caso casos[] = {
        {"nothing changed", [] {},
         [&] { EXPECT_EQ(f("NOME_MATERIAL").asString(), u"ANTES"); }},
        {"the material renamed on this session", [&] { renomeia(conn(), "NESTA"); },
         [&] { EXPECT_EQ(f("NOME_MATERIAL").asString(), u"NESTA"); }},
        {"the material renamed by another session",
         [&] {
             auto outra = bizdb.openAnother();
             renomeia(*outra, "OUTRA");
         },
         [&] { EXPECT_EQ(f("NOME_MATERIAL").asString(), u"OUTRA"); }},
        // ten years back no item had been entered: the average cost of that day is 0
        {"another day", [&] { conn().setClockOffset(-3650); },
         [&] { EXPECT_EQ(f("CUSTO_MEDIO").asFloat(), 0); }},
        // a mark only in the rows read is not the item as stored
        {"the items marked", [&] { itens().MarcaTodosItens(1); },
         [&] { EXPECT_EQ(f("SELECIONADO").asFloat(), 0); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The clock is set back before the items are opened, since an earlier case may have moved
        // it and the average cost depends on the day.
        conn().setClockOffset(0);
        renomeia(conn(), "ANTES");
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_unitario = 0 WHERE sequencial_nota_entrada = :1"),
                       {nota});
        abre();
        // Proves that the first reading saw the old name; without it, a late first reading would
        // pass for a second one.
        ASSERT_EQ(f("NOME_MATERIAL").asString(), u"ANTES");
        c.depoisDeLer();
        // The change stands between the opening and this call, so the refresh has to notice it by
        // itself.
        itens().atualizaDadosCustoMedioUnitario();
        const QStringList custos = coluna("valor_unitario");
        ASSERT_EQ(custos.size(), 3);
        EXPECT_FALSE(custos.contains(QStringLiteral("0"))) << "every item's cost is written";
        item().first();
        c.confere();
    }
    // The offset belongs to the connection and not to the window, so it is cleared once the table
    // is through.
    conn().setClockOffset(0);
}

// The unit-cost refresh writes a column taken from another field (a release flag from its
// alias, the document's rate from the item's) only where the row does not hold it already:
// what it writes is what an item saved on its own writes.
TEST_F(ItensNota, RenovacaoEscreveDeOutroCampoSoOQueDifereDoGuardado)
{
    // The statement in "antes" is left open: the loop adds the zeroed unit cost and the WHERE for
    // the invoice. "coluna" may be an expression, as coluna() allows.
    struct Caso {
        const char* nome;
        const char* antes;     // run on the items before they are read
        const char* coluna;    // read back after the refresh, every item
        const char* esperado;
    };
    // The expressions make a null visible. NVL(flag, -1) gives 0 only when a 0 is really stored.
    // The rate cases subtract the item's rate, so 0 means equal: a document rate left at 99 would
    // give 99 less the ICMS rate.
    const Caso casos[] = {
        {"release flag stored null: its alias 0 written", "UPDATE korva_mat.item_entrada SET liberado_valor_ipi_nfe = NULL",
         "NVL(liberado_valor_ipi_nfe, -1)", "0"},
        {"release flag stored 1: kept", "UPDATE korva_mat.item_entrada SET liberado_valor_pis_nfe = 1", "liberado_valor_pis_nfe",
         "1"},
        {"document's ICMS rate other than the item's: the item's written",
         "UPDATE korva_mat.item_entrada SET aliquota_icms_nfe = 99", "aliquota_icms_nfe - NVL(icms, 0)", "0"},
        {"document's IPI rate stored null: the item's written", "UPDATE korva_mat.item_entrada SET aliquota_ipi_nfe = NULL",
         "NVL(aliquota_ipi_nfe, -1) - NVL(ipi, 0)", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Valid SQL results from the two halves: "UPDATE ... SET column = value" followed by ",
        // valor_unitario = 0 WHERE ...".
        conn().execute(QString::fromLatin1(c.antes) + QStringLiteral(", valor_unitario = 0 WHERE sequencial_nota_entrada = :1"),
                       {nota});
        abre();
        itens().atualizaDadosCustoMedioUnitario();
        // The column under test could keep its value simply because the refresh skipped the item;
        // written costs rule that out.
        EXPECT_FALSE(coluna("valor_unitario").contains(QStringLiteral("0"))) << "every item's cost is written";
        EXPECT_EQ(coluna(c.coluna), (QStringList{c.esperado, c.esperado, c.esperado}));
        // The window is destroyed and SetUp builds a new one, so the next case starts with an
        // editor that has read no rows.
        lista.reset();
        SetUp();
    }
}

// In a batch import nobody sits at the screen: the same broken stock rule that shows a message in
// the editor raises an error with the batch's own text instead, and no dialog opens.
TEST_F(ItensNota, ChecagemEmLoteMultiCteLevantaOErroDoLote)
{
    abre();
    nota_entrada::IniciaMultiCTeEmLote();
    e().setEstoque(true);
    item().edit();
    f("QUANTIDADE_UND").setAsFloat(0);
    // Caught by hand and not with a throw macro, because the text of the error is checked too.
    // Reaching the line after the post is reported as a failure.
    try {
        item().post();
        ADD_FAILURE() << "the save went on";
    } catch (const platform::db::Error& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Multi CTe importado com inconsistências."));
    }
    // An open dialog would stall an unattended batch, so the absence of messages is as much a part
    // of the rule as the error.
    EXPECT_TRUE(tui::dialogs().messages().isEmpty());
    item().cancel();
    nota_entrada::EncerraMultiCTeEmLote();
}

// ---------------------------------------------------------------- grid operations

TEST_F(ItensNota, MarcarNaoChecaNemGravaEExcluirSelecionados)
{
    // A deferred percentage of 150 is refused by the item checks, whose limit is 100. Marking must
    // get past it, and this is how the test sees that the checks did not run.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET icms_diferido = 150 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    abre();
    const QStringList automaticasAntes = origens();
    // ticking every item, all with invalid data: no message, no after-post work
    itens().MarcaTodosItens(1);
    EXPECT_EQ(itens().ContaItensSelecionados(), 3);
    // The selection switch is off again after the marking, so the next ordinary post is checked as
    // usual.
    EXPECT_FALSE(e().vSelecao());
    EXPECT_EQ(origens(), automaticasAntes);
    itens().MarcaTodosItens(0);
    EXPECT_EQ(itens().ContaItensSelecionados(), 0);
    tui::dialogs().expect(MsgKind::Information, "Não há ítens selecionados!");
    // With no item marked the button answers with the information alone; no question is asked and
    // no item goes.
    itens().b_exclui_itemClick();
    // one item ticked and deleted
    item().first();
    item().edit();
    f("SELECIONADO").setAsFloat(1);
    // The switch has to be on before the post: it declares the change a mere mark. Without it the
    // post would go through the checks and be refused for the 150 per cent.
    e().setVSelecao(true);
    item().post();
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir todos os registros selecionados?").answer(ModalResult::Yes);
    itens().b_exclui_itemClick();
    // The deletion is checked in the table and in the dataset, so a row that vanished from the
    // grid alone would be noticed.
    EXPECT_EQ(coluna("valor_total").size(), 2);
    EXPECT_EQ(item().recordCount(), 2);
}

// An invoice marked as imported can lose its items only together. One mark out of three brings the
// warning and deletes nothing; with the three marked the usual confirmation follows and the
// invoice is left without items.
TEST_F(ItensNota, NotaImportadaExigeTodosOsItensParaExcluir)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"), {nota});
    abre();
    item().first();
    item().edit();
    f("SELECIONADO").setAsFloat(1);
    e().setVSelecao(true);
    item().post();
    tui::dialogs().expect(MsgKind::Warning, "Selecione Todos os itens para realizar a exclusão.");
    itens().b_exclui_itemClick();
    // The three rows are still stored, so the warning came before any deletion and not in the
    // middle of one.
    EXPECT_EQ(coluna("valor_total").size(), 3);
    itens().MarcaTodosItens(1);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir todos os registros selecionados?").answer(ModalResult::Yes);
    itens().b_exclui_itemClick();
    EXPECT_TRUE(coluna("valor_total").isEmpty());
}

// The invoice's last item deleted with a DIFAL payable title of the invoice: whether the title
// goes with it.
class ItensNotaDifal : public ItensNota, public ::testing::WithParamInterface<int> {};

TEST_P(ItensNotaDifal, UltimoItemExcluidoLevaOsTitulosDifalQuandoAEmpresaOsGera)
{
    // 1 when the company generates DIFAL titles and 0 when it does not. The rest of the test is
    // the same for both, so the outcome depends on this setting alone.
    const int gera = GetParam();
    conn().execute(QStringLiteral("UPDATE korva_mat.parametro_materiais SET gerar_titulo_pagar_difal = :1"), {gera});
    // The tax row 9100 carries the rate difference, and the payable title 99100 points to it by
    // that key. The row has to be inserted first so that the title's reference exists.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada,"
                                  " sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, diferencial_aliquota,"
                                  " imposto_creditado, origem) VALUES (9100, :1, 1, 4, 5, 15, 'A')"),
                   {nota});
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa,"
                                  " sequencial_nota_entrada, sequencial_tributacao_entrada, valor)"
                                  " VALUES (99100, 1, :1, 9100, 15)"),
                   {nota});
    abre();
    // All items are marked, so the deletion includes the last one, the point at which the
    // invoice's DIFAL titles come into question.
    itens().MarcaTodosItens(1);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir todos os registros selecionados?").answer(ModalResult::Yes);
    itens().b_exclui_itemClick();
    // With 1 the title is gone, with 0 it is still counted once.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = 99100"))
                  .toInt(),
              gera == 1 ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(GeraTitulo, ItensNotaDifal, ::testing::Values(0, 1));

// Typing in the search box moves the item cursor at once. Index 0 of the combo searches by code
// and accepts digits; index 1 searches by description, with "caixa" typed in small letters.
TEST_F(ItensNota, PesquisaPorCodigoEDescricao)
{
    abre();
    // The cursor is put on the last item before each search, so that staying at 3 and moving to 1
    // are different results.
    item().last();
    itens().cbCampoPesq->setCurrentIndex(0);
    itens().edtPesq->setText(QStringLiteral("abc"));   // letters: cleared, no move
    EXPECT_TRUE(itens().edtPesq->text().isEmpty());
    EXPECT_EQ(item().recNo(), 3);
    itens().edtPesq->setText(QStringLiteral("1002"));
    EXPECT_EQ(item().recNo(), 1);
    item().last();
    itens().cbCampoPesq->setCurrentIndex(1);
    itens().edtPesq->setText(QStringLiteral("caixa"));
    EXPECT_EQ(item().recNo(), 1);
    // The selection mark is not ticked while the item itself is edited.
    platform::ui::GridColumn* marca = itens().view_ItensEntrada->column(QStringLiteral("SELECIONADO"));
    // Asserted before use, because the next lines read the column through this pointer.
    ASSERT_NE(marca, nullptr);
    EXPECT_FALSE(marca->readOnly);
    item().edit();
    EXPECT_TRUE(marca->readOnly);
    item().cancel();
    EXPECT_FALSE(marca->readOnly);
    // A letter typed on the field's combo changes no field; the arrows still do.
    itens().cbCampoPesq->setCurrentIndex(0);
    // A combo box normally jumps to an entry that starts with the typed letter. The index has to
    // stay at 0, while the arrow key below still moves it to 1.
    QTest::keyClicks(itens().cbCampoPesq, QStringLiteral("D"));
    EXPECT_EQ(itens().cbCampoPesq->currentIndex(), 0);
    QTest::keyClick(itens().cbCampoPesq, Qt::Key_Down);
    EXPECT_EQ(itens().cbCampoPesq->currentIndex(), 1);
}

// A new item of a company of country 5860 starts with the IPI situation '003'; elsewhere it
// starts without one. PIS and COFINS start at 70 everywhere.
TEST_F(ItensNota, ItemNovoTemSituacaoIpiSoNoPais5860)
{
    // An empty text stands for no IPI situation. The second pair runs after the first, so the new
    // country has to be picked up by the next abre() and not be remembered.
    for (const auto& [pais, ipi] : {std::pair<int, const char*>{1058, ""}, std::pair<int, const char*>{5860, "003"}}) {
        SCOPED_TRACE(pais);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = :1"), {pais});
        abre();
        item().append();
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_IPI").asString(), QString::fromLatin1(ipi));
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_PIS").asString(), QStringLiteral("70"));
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_COFINS").asString(), QStringLiteral("70"));
        // The new item is dropped without a post; left in insert, it would meet the second round's
        // opening.
        item().cancel();
    }
}

// ---------------------------------------------------------------- after an item's save

TEST_F(ItensNota, ItemNovoGravadoVaiAoBancoComImpostosETotais)
{
    abre();
    // Written to the table after the dataset was read. The header's sums expected below, 3 x 4 =
    // 12 for freight and 3 x 2.5 = 7.5 for ST, can therefore come only from the stored items.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_frete = 4, valor_icms_st = 2.5"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    item().append();
    EXPECT_EQ(f("CODIGO_NATUREZA_OPERACAO").asFloat(), 1102);   // the last item's CFOP
    // A complete item that passes the checks. Some columns are left out on purpose, such as the
    // quantity in the stock unit and the COFINS base, because the save has to fill them.
    const std::pair<const char*, QVariant> valores[] = {
        {"CODIGO_MATERIAL", 1002}, {"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_UNIDADE_MEDIDA", QStringLiteral("UN")},
        {"UNIDADE_ENTRADA", QStringLiteral("PCT")}, {"QUANTIDADE_CONVERSAO", 1}, {"QUANTIDADE_UND", 25},
        {"VALOR_UNITARIO_ITEM", 100}, {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100},
        {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("000")}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"ICMS", 17},
        {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 17}, {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003")},
        {"BASE_CALCULO_PIS", 100}, {"SITUACAO_TRIBUTARIA_PIS", QStringLiteral("70")}};
    for (const auto& [campo, v] : valores)
        f(campo).setValue(v);
    item().post();
    // The messages are printed on failure, so a refused item names the rule that refused it.
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(QLatin1Char('|')).toStdString();
    // the item is stored with what its checks completed
    EXPECT_EQ(coluna("valor_total"), (QStringList{"100", "100", "100", "100"}));
    EXPECT_EQ(coluna("quantidade").last(), QStringLiteral("625"));   // 25 counted in packages of 25
    // The base was typed for PIS alone; the save gives COFINS the same base.
    EXPECT_EQ(coluna("base_calculo_cofins").last(), QStringLiteral("100"));
    // the automatic tax rows include it
    auto icms = conn().prepare(QStringLiteral("SELECT base_calculo, imposto_creditado FROM korva_mat.tributacao_entrada"
                                              " WHERE sequencial_nota_entrada = :1 AND codigo_tipo_imposto = 1 AND origem = 'A'"));
    icms->bind(0, nota);
    icms->execute();
    ASSERT_TRUE(icms->next());
    // The base is the goods of four items, 400, less the discount of 10. Of the 66.29 credited, 17
    // come from the new item and 49.29 from the three stored before.
    EXPECT_DOUBLE_EQ(icms->asDouble(0), 390);
    EXPECT_DOUBLE_EQ(icms->asDouble(1), 66.29);
    // The statement is released once its row has been read.
    icms.reset();
    // the header's freight and ST are the items' sums, its total follows and it was saved
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("FRETE")).asFloat(), 12);
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("SUBSTITUICAO_ICMS")).asFloat(), 7.5);
    // The goods part stays at the header's 300 although the items now add up to 400: saving an
    // item brings freight and ST into the header, but does not touch the goods value.
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 300 - 10 + 12 + 7.5);
    // Read from the table, to show that the header was saved and not merely changed in the
    // dataset.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT frete FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                            {nota})
                  .toDouble(),
              12);
}

// The credit rates the cost takes off (ALIQUOTA_PIS, ALIQUOTA_COFINS) are stored with the item
// from its operation nature's rates and the presumed credit of its material's classification,
// for a tax the item credits; never the typed PIS/COFINS rates of the document.
TEST_F(ItensNota, AliquotasDeCreditoPisCofinsGravadasComOItem)
{
    // Tax types 3 and 4 get 1.65 and 7.6 for operation nature 1102, with no company named, so the
    // rates are not tied to one company.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao,"
                                  " codigo_tipo_imposto, codigo_empresa, aliquota) VALUES (9101, 1102, 3, NULL, 1.65)"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.observacao_imposto (id_observacao_imposto, sequencial_natureza_operacao,"
                                  " codigo_tipo_imposto, codigo_empresa, aliquota) VALUES (9102, 1102, 4, NULL, 7.6)"));
    struct Caso {
        const char* nome;
        int creditaPis, creditaCofins;
        QVariant presumido;   // the material's classification's presumed credit
        double pis, cofins;
    };
    // A presumed credit of 60 leaves 60 per cent of the rates: 1.65 x 0.6 = 0.99 and 7.6 x 0.6 =
    // 4.56. A tax the item does not credit gets 0, whatever its rate.
    const Caso casos[] = {
        {"credita os dois", 1, 1, QVariant(), 1.65, 7.6},
        {"so o pis", 1, 0, QVariant(), 1.65, 0},
        {"nenhum", 0, 0, QVariant(), 0, 0},
        {"credito presumido de 60", 1, 1, 60, 0.99, 4.56},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The classification is reached through the material and also through products made of it,
        // so both get the same presumed credit and the result does not depend on which one is
        // read.
        conn().execute(QStringLiteral("UPDATE korva_fis.classificacao_fiscal SET credito_presumido_pis_cofins = :1"
                                      " WHERE id_classificacao_fiscal IN (SELECT id_classificacao_fiscal FROM korva_mat.material"
                                      " WHERE codigo_material = :2 UNION SELECT id_classificacao_fiscal FROM korva_ven.produto"
                                      " WHERE codigo_material = :2)"),
                       {c.presumido, f("CODIGO_MATERIAL").value()});
        item().first();
        // The rates were inserted for this operation nature alone; with another one the expected
        // values would mean nothing.
        ASSERT_EQ(f("CODIGO_NATUREZA_OPERACAO").asFloat(), 1102);
        item().edit();
        f("CREDITA_PIS").setAsFloat(c.creditaPis);
        f("CREDITA_COFINS").setAsFloat(c.creditaCofins);
        // 3 and 9 are decoys: rates typed from the document that differ from the expected ones, so
        // that taking them by mistake would show.
        f("ALIQUOTA_PERCENTUAL_PIS").setAsFloat(3);
        f("ALIQUOTA_PERCENTUAL_COFINS").setAsFloat(9);
        item().post();
        EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(QLatin1Char('|')).toStdString();
        EXPECT_NEAR(coluna("aliquota_pis").first().toDouble(), c.pis, 1e-9);
        EXPECT_NEAR(coluna("aliquota_cofins").first().toDouble(), c.cofins, 1e-9);
    }
}

// An import invoice under CAT 108 keeps its typed total through an item save; the freight
// and ST of the header still follow the items.
TEST_F(ItensNota, NotaDeImportacaoCat108MantemOTotalDigitadoAoGravarItem)
{
    abre();
    e().setV_nf_importacao_cat108(true);
    // No sum of this invoice's parts gives 1234.56, so a recalculated total could not be mistaken
    // for the typed one.
    cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(1234.56);
    item().first();
    item().edit();
    f("VALOR_FRETE").setAsFloat(7);
    item().post();
    EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 1234.56);
    // Compared with the sum of the stored items, so the check holds whatever freight the other two
    // items have.
    EXPECT_DOUBLE_EQ(cabecalho().fieldByName(QStringLiteral("FRETE")).asFloat(),
                     conn().scalar(QStringLiteral("SELECT SUM(valor_frete) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                                   {nota}).toDouble());
    // The item's save stores the header too, and the typed total must survive that step as well as
    // the calculation.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                   {nota}).toDouble(),
                     1234.56);
    e().setV_nf_importacao_cat108(false);
}

// An item saved with a unit value of 0 is stored, but the work after the save stops there: the tax
// rows are not generated.
TEST_F(ItensNota, ItemSemValorNaoRefazImpostosNemTotais)
{
    abre();
    const QStringList antes = origens();
    // With the automatic rows deleted after the reading, any generation would bring them back and
    // show at once.
    conn().execute(QStringLiteral("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1 AND origem = 'A'"),
                   {nota});
    item().first();
    item().edit();
    f("VALOR_UNITARIO_ITEM").setAsFloat(0);
    item().post();
    EXPECT_EQ(origens(), QStringList{"M:1"});   // no tax row generated
    // Confirms that the invoice had other tax rows at the start, so the single M:1 above is a
    // result and not the initial state.
    EXPECT_NE(antes, origens());
}

// ---------------------------------------------------------------- invoices tab

TEST_F(ItensNota, InvoicesRecusamRepetidaSemApagarOVinculoGuardado)
{
    // The invoices tab is registered after SetUp has already built an editor without it. The list
    // is therefore built a second time, so that the new editor gets this tab too.
    RegistraInvoicesNotaEntrada();
    lista.reset();
    lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
    lista->showForm();
    QCoreApplication::processEvents();
    lista->hide();
    // Moves the invoice to the category with which the invoices tab is visible; the assertion on
    // TabInvoice below depends on it.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 11 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // Link 901 ties invoice entry 1 and link 902 entry 2; the cases try to repeat 1 and to add 3.
    for (const auto& [id, invoice, valor] : {std::tuple{901, 1, 100.0}, std::tuple{902, 2, 50.0}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_invoice (id_nota_entrada_invoice, sequencial_nota_entrada,"
                                      " id_invoice, valor) VALUES (:1, :2, :3, :4)"),
                       {id, nota, invoice, valor});
    abre();
    InvoicesNotaEntrada* aba = InvoicesNotaEntrada::De(e());
    ASSERT_NE(aba, nullptr);
    ASSERT_TRUE(e().component<platform::ui::TabSheet>("TabInvoice")->tabVisible());
    aba->AbreLinks();
    platform::db::Query& q = aba->Q_NotaEntradaInvoice;
    ASSERT_EQ(q.recordCount(), 2);
    // The stored links as "key=invoice", joined in key order, so one text shows a lost, changed or
    // added link.
    const auto guardados = [&] {
        auto st = conn().prepare(QStringLiteral("SELECT id_nota_entrada_invoice, id_invoice FROM korva_mat.nota_entrada_invoice"
                                                " WHERE sequencial_nota_entrada = :1 ORDER BY 1"));
        st->bind(0, nota);
        st->execute();
        QStringList r;
        while (st->next())
            r << st->asString(0) + QLatin1Char('=') + st->asString(1);
        return r.join(QLatin1Char(','));
    };
    struct Caso {
        const char* nome;
        bool novo;
        int invoice;
        bool recusa;
        // The table's whole content after the case, for refused cases too: a refusal that deleted
        // the stored link before stopping would be seen here.
        QString depois;
    };
    // The cases build on one another: the last one's key is 2 because the refused new row of the
    // first case has already taken key 1. A case put in between that appends a row would move it.
    const Caso casos[] = {
        {"nova repetida", true, 1, true, "901=1,902=2"},
        {"guardada mudada para uma repetida", false, 1, true, "901=1,902=2"},   // link 902 keeps invoice 2
        {"guardada mantem a sua", false, 2, false, "901=1,902=2"},
        {"nova sem repetir", true, 3, false, "2=3,901=1,902=2"},   // the refused row used key 1
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.novo) {
            q.append();
        } else {
            ASSERT_TRUE(q.locate(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"), 902));
            q.edit();
        }
        q.fieldByName(QStringLiteral("ID_INVOICE")).setAsFloat(c.invoice);
        if (c.recusa) {
            tui::dialogs().expect(MsgKind::Warning, "Selecione uma invoice que não esteja relacionada");
            EXPECT_THROW(q.post(), platform::db::Abort);
            // Unlike a refused item, which stays in edit, a refused link is given up, so the next
            // case can start without a cancel.
            EXPECT_FALSE(q.isEditing());
        } else {
            q.post();
        }
        EXPECT_EQ(guardados(), c.depois);
    }
    // the shares above the invoice total warn; at the total they do not
    const double total = cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    // Exactly the invoice total is allowed; one cent more brings the message.
    aba->TotalDasDespesas(total);
    EXPECT_EQ(aba->valor_total_invoice.toDouble(), total);
    tui::dialogs().expect(MsgKind::Error, "A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ");
    aba->TotalDasDespesas(total + 0.01);
    // No message is registered for a negative sum: only going above the total is refused.
    aba->TotalDasDespesas(-5);
}

// ---------------------------------------------------------------- other taxes

TEST_F(ItensNota, OutrosImpostosChecadosAntesDeGravar)
{
    // The rows are posted straight into the query of the other taxes, so the checks run as they do
    // for the form, without anyone filling it in.
    abre();
    e().component<platform::ui::ComboBox>("Edit1")->setCurrentText(QStringLiteral("1102"));
    ImpostosNotaEntrada& t = impostos();
    t.AtualizaGridTributacao();
    platform::db::Query& q = t.Q_Outra_Tributacao;
    const double total = cabecalho().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();   // 290
    struct Caso {
        const char* nome;
        int tipo;
        double base;
        QVariant retencao;
        // Whether the form's panel for the withholding code is shown during the post.
        bool painelRetencao;
        MsgKind kind;
        const char* mensagem;   // empty: stored
    };
    // The base is probed on both sides of the limit: 290.01 is refused and 290 stored for type 22,
    // while type 21, cumulative, may go to 580. For type 20 the withholding code has to be given
    // and has to belong to that tax: 1708 is refused and 5952 accepted. The message kind of the
    // stored cases is not used.
    const Caso casos[] = {
        {"ICMS nao e outro imposto", 1, 10, {}, false, MsgKind::Error, "Tipo imposto inválido !"},
        {"tipo inexistente", 77, 10, {}, false, MsgKind::Error, "Tipo imposto inválido !"},
        {"retencao exigida", 20, 10, {}, true, MsgKind::Warning, "É obrigatório informar o Código de Retenção"},
        {"retencao de outro imposto", 20, 10, 1708, true, MsgKind::Warning, "Este tipo de retenção não é permitido"},
        {"base acima do total", 22, total + 0.01, {}, false, MsgKind::Warning, "está maior que o total da nota"},
        {"base igual ao total", 22, total, {}, false, MsgKind::Information, ""},
        {"base cumulativa acima do total", 21, total * 2, {}, false, MsgKind::Information, ""},
        {"retido com codigo", 20, 100, 5952, true, MsgKind::Information, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(c.tipo);
        q.fieldByName(QStringLiteral("BASE_CALCULO")).setAsFloat(c.base);
        q.fieldByName(QStringLiteral("CODIGO_RETENCAO")).setValue(c.retencao);
        // The panel is switched by hand because the values go directly into the fields and not
        // through the form's controls.
        t.F_Outra_Tributacao->component<platform::ui::Panel>(QStringLiteral("PanelCodigoRetencao"))->setVisible(c.painelRetencao);
        if (*c.mensagem) {
            tui::dialogs().expect(c.kind, QString::fromUtf8(c.mensagem));
            EXPECT_THROW(q.post(), platform::db::Abort);
            // The refused row stays in the dataset's edit and is cancelled here, so that it is
            // neither written nor in the way of the next append.
            q.cancel();
        } else {
            // The post changes the dataset alone; applyUpdates writes the row to the table and
            // commitUpdates then settles it, so the next case's write does not include it again.
            q.post();
            q.applyUpdates();
            q.commitUpdates();
        }
    }
    // the withheld kinds are stored as not shown on the document, with their withholding type
    auto st = conn().prepare(QStringLiteral("SELECT codigo_tipo_imposto, destacado, NVL(id_tipo_retencao_irrf, 0)"
                                            " FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"
                                            " AND codigo_tipo_imposto > 4 ORDER BY sequencial_tributacao_entrada"));
    st->bind(0, nota);
    st->execute();
    QStringList guardados;
    while (st->next())
        guardados << QStringLiteral("%1/%2/%3").arg(st->asString(0), st->asString(1), st->asString(2));
    // The rows appear in the order they were stored. The refused cases left none behind, and
    // withholding code 5952 was stored as withholding type 1 while the others have none.
    EXPECT_EQ(guardados, (QStringList{"22/0/0", "21/0/0", "20/0/1"}));
}

// The standard remark is looked up by operation nature, tax, taxation type and company. A remark
// kept without a company serves any of them; one kept for company 1 is not given to company 2, and
// a combination without a remark gives an empty text.
TEST_F(ItensNota, ObservacaoPadraoPorNaturezaTipoEEmpresa)
{
    abre();
    struct Caso {
        double cfop, imposto, tributacao, empresa;
        const char* esperado;
    };
    const Caso casos[] = {
        {1102, 1, 2, 1, "ISENTO CONFORME O REGULAMENTO DO ICMS"},   // any company
        {1102, 1, 3, 1, "OUTRAS - MATERIAL DE CONSUMO"},
        {1102, 1, 3, 2, ""},                                        // kept for company 1
        {1102, 2, 2, 1, ""},
    };
    // The lookup is called with the numbers directly, so the open invoice has no influence on the
    // answers.
    for (const Caso& c : casos)
        EXPECT_EQ(impostos().Observacao_Imposto(c.cfop, c.imposto, c.tributacao, c.empresa).toString(),
                  QString::fromUtf8(c.esperado));
}

// ---------------------------------------------------------------- weights

TEST_F(ItensNota, PesoDaNotaPelosProdutosDosItens)
{
    // The packaging's own weight of 2 is part of the tare; the product inserted below refers to it
    // by key 9.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso) VALUES (9, 'PALETE', 2)"));
    abre();
    struct Caso {
        const char* nome;
        const char* unidade;
        QVariant caixas;
        double pesoProduto, apuracao, bruto, liquido;
    };
    // three items of 25 units (the stock quantity the item save computes); product of 1002:
    // 0.5 kg each, tare 1 x 0.1 + packaging 2 + 0.2
    const Caso casos[] = {
        {"pelo peso do produto", "UN", QVariant(), 0.5, 0, 3 * (12.5 + 2.3), 3 * 12.5},
        {"pelas caixas", "UN", 4, 0.5, 0, 3 * (2 + 2.3), 3 * 2},
        {"quantidade ja em peso", "UN", 4, 0.5, 1, 3 * (25 + 2.3), 3 * 25},
        {"item em KG", "KG", 4, 0.5, 0, 3 * (25 + 2.3), 3 * 25},
    };
    // Written after the opening: the weights are calculated from the stored items, so the dataset
    // need not be read again.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET quantidade = 25 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // the boxes' own product (the storage remittance's) makes way for the one of the cases
    conn().execute(QStringLiteral("DELETE FROM korva_ven.produto WHERE codigo_material = 1002"));
    // One product for the material of the three items, so each item finds the same tare of 0.1 + 2
    // + 0.2 = 2.3.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, quantidade_embalagem,"
                                  " embalagem_individual, embalagem_coletiva, id_embalagem) VALUES (9001, 1002, 1, 0.1, 0.2, 9)"));
    // The cases show which source wins. Units give 25 x 0.5 = 12.5 for an item. A number of boxes
    // takes their place: 4 x 0.5 = 2. When the quantity is already a weight, by the product's
    // setting or by the unit KG, it is 25 whatever the boxes say. Gross adds 2.3 per item, so the
    // first case is 3 x 14.8 = 44.4.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_ven.produto SET peso_liquido = :1, apuracao_quantidade_expedida = :2"
                                      " WHERE sequencial_produto = 9001"),
                       {c.pesoProduto, c.apuracao});
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_unidade_medida = :1, quantidade_caixa = :2"
                                      " WHERE sequencial_nota_entrada = :3"),
                       {QString::fromLatin1(c.unidade), c.caixas, nota});
        nota_entrada::PesoNota(e());
        EXPECT_NEAR(cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).asFloat(), c.bruto, 1e-9);
        EXPECT_NEAR(cabecalho().fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), c.liquido, 1e-9);
    }
    // an item in KG without QUANTIDADE has no net weight and counts in neither sum (its
    // QUANTIDADE_UND is no weight of its own)
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET quantidade = NULL WHERE sequencial_item_entrada ="
                                  " (SELECT MIN(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                  " WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    // The items are still in KG from the last case, which this step relies on. Two items count: 2
    // x 27.3 = 54.6 gross and 50 net.
    nota_entrada::PesoNota(e());
    EXPECT_NEAR(cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).asFloat(), 2 * (25 + 2.3), 1e-9);
    EXPECT_NEAR(cabecalho().fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), 2 * 25, 1e-9);
    // a product without a net weight gives its items none: with no item weighed the weights
    // stay, not a gross weight of tare alone over a net weight of 0
    conn().execute(QStringLiteral("UPDATE korva_ven.produto SET peso_liquido = NULL, apuracao_quantidade_expedida = 0"
                                  " WHERE sequencial_produto = 9001"));
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_unidade_medida = 'UN', quantidade_caixa = NULL,"
                                  " quantidade = 25 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // 7 and 6 are marks no calculation here would give; finding them afterwards shows that the
    // weights were not written at all.
    cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).setAsFloat(7);
    cabecalho().fieldByName(QStringLiteral("PESO_LIQUIDO")).setAsFloat(6);
    nota_entrada::PesoNota(e());
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).asFloat(), 7);
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), 6);
    // without a product the weights stay
    conn().execute(QStringLiteral("DELETE FROM korva_ven.produto WHERE codigo_material = 1002"));
    // Set again so that this step stands on its own, whatever the one before did to the field.
    cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).setAsFloat(7);
    nota_entrada::PesoNota(e());
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("PESO_BRUTO")).asFloat(), 7);
}

// ---------------------------------------------------------------- the item's write-back

// The item query writes back only the columns that may differ from the stored row: a value
// changed and changed back reaches the table both times, a release flag follows its alias
// whatever the flag was read as, a null column written as 0 for null and the document's ICMS
// rate (from ICMS) are written although no field of theirs changed. The item's own events
// are set aside: the write-back alone is under test.
TEST_F(ItensNota, GravacaoDoItemEscreveOQuePodeDiferirDoGuardado)
{
    // One edit followed by one write: the field to set, and the column or expression to read back
    // with the value expected from the first item.
    struct Passo {
        const char* campo;
        QVariant valor;
        const char* coluna;   // read back from the table
        double esperado;
    };
    // The steps of a case run on the same opened rows, so each starts from what the step before it
    // wrote.
    struct Caso {
        const char* nome;
        const char* antes;    // run on the table before the items are read
        std::vector<Passo> passos;
    };
    // The way back to 0 is the critical step: a comparison with the value first read would call
    // the row unchanged and leave 12.5 in the table. In the last two cases the freight is changed
    // merely to cause a write, and the column checked is another one.
    const Caso casos[] = {
        {"changed and changed back", nullptr,
         {{"VALOR_FRETE", 12.5, "valor_frete", 12.5}, {"VALOR_FRETE", 0.0, "valor_frete", 0}, {"VALOR_FRETE", 12.5, "valor_frete", 12.5}}},
        {"release flag read as 1, its alias to 0 and back to 1",
         "UPDATE korva_mat.item_entrada SET liberado_valor_icms_nfe = 1 WHERE sequencial_nota_entrada = :1",
         {{"LIBERADO_VALOR_ICMS_NFE1", 0, "liberado_valor_icms_nfe", 0}, {"LIBERADO_VALOR_ICMS_NFE1", 1, "liberado_valor_icms_nfe", 1}}},
        {"null column written as 0", "UPDATE korva_mat.item_entrada SET quantidade_conferida = NULL WHERE sequencial_nota_entrada = :1",
         {{"VALOR_FRETE", 3.0, "NVL(quantidade_conferida, -1)", 0}}},
        {"document's ICMS rate follows ICMS", "UPDATE korva_mat.item_entrada SET aliquota_icms_nfe = 99 WHERE sequencial_nota_entrada = :1",
         {{"VALOR_FRETE", 4.0, "aliquota_icms_nfe - NVL(icms, 0)", 0}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_frete = 0 WHERE sequencial_nota_entrada = :1"), {nota});
        if (caso.antes)
            conn().execute(QString::fromLatin1(caso.antes), {nota});
        abre();
        // Removing both events keeps the item checks and the tax and header work out of the posts,
        // so what changes in the table comes from the write-back.
        item().beforePost = nullptr;
        item().afterPost = nullptr;
        item().first();
        for (const Passo& p : caso.passos) {
            item().edit();
            f(p.campo).setValue(p.valor);
            item().post();
            // Each step is applied and committed by itself, so the next one is measured against
            // the row as last written and not as first read.
            item().applyUpdates();
            item().commitUpdates();
            EXPECT_DOUBLE_EQ(coluna(p.coluna).value(0).toDouble(), p.esperado) << p.campo << " = " << p.valor.toString().toStdString();
        }
        // The handlers were taken off this window's query. Building a new window brings them back
        // for the next case, which also gets rows read anew.
        lista.reset();
        SetUp();
    }
}

// Rows posted one after the other and written together (the unit-cost refresh's way) write
// each its own changed columns, whether a row changes the same columns as the row before it
// or others: a column the row did not change keeps what was stored after the items were read
// (here another session's freight), also once the items have been read again.
TEST_F(ItensNota, ItensGravadosJuntosEscrevemCadaUmSoASuasColunas)
{
    // Both columns start at a known 0 in the table and, after the opening, in the dataset.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_frete = 0, despesas_acessorias = 0"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    abre();
    item().beforePost = nullptr;
    item().afterPost = nullptr;
    ASSERT_EQ(item().recordCount(), 3);
    // The second and third items get a freight of 7 behind the dataset's back. The dataset still
    // holds 0 for them, so writing an unchanged column would show as 0 in the table.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_frete = 7 WHERE sequencial_nota_entrada = :1"
                                  " AND sequencial_item_entrada > (SELECT MIN(sequencial_item_entrada)"
                                  "   FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    // Takes one pair of field and value per row, in row order; a null field name skips the row
    // without an edit. The posts are collected and written in a single applyUpdates, which is the
    // situation under test.
    const auto grava = [&](std::initializer_list<std::pair<const char*, double>> linhas) {
        item().first();
        for (const auto& [campo, valor] : linhas) {
            if (campo) {
                item().edit();
                f(campo).setAsFloat(valor);
                item().post();
            }
            item().next();
        }
        item().applyUpdates();
        item().commitUpdates();
    };
    // Neighbouring rows change different columns first, freight then expenses, and then the same
    // one. The 7 in rows two and three survives because those rows write expenses alone.
    grava({{"VALOR_FRETE", 12.5}, {"DESPESAS_ACESSORIAS", 3}, {"DESPESAS_ACESSORIAS", 4}});
    EXPECT_EQ(coluna("valor_frete"), (QStringList{"12.5", "7", "7"}));
    EXPECT_EQ(coluna("despesas_acessorias"), (QStringList{"0", "3", "4"}));

    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET despesas_acessorias = 9 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // Reads the items again with expenses of 9, and the table is then moved on to 5. The dataset
    // holds an old value once more, this time after a second reading.
    itens().AbreItens();
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET despesas_acessorias = 5 WHERE sequencial_nota_entrada = :1"),
                   {nota});
    // The first row is left alone and the other two change the freight. Expenses of 5 in all three
    // show that the 9 held by the dataset was not written back.
    grava({{nullptr, 0}, {"VALOR_FRETE", 1}, {"VALOR_FRETE", 2}});
    EXPECT_EQ(coluna("valor_frete"), (QStringList{"12.5", "1", "2"}));
    EXPECT_EQ(coluna("despesas_acessorias"), (QStringList{"5", "5", "5"}));
}
