// What the item editor's opening decides from the item, invoice and category rows, with no
// window, on the demo database (category 2: packaging).
#include "invoice_items/AberturaItemEntrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"

#include <memory>

using korva::test::BizDbTest;
using platform::db::FieldKind;

namespace {

// Builds the three datasets an AberturaItemEntrada is made from: item() fills an in-memory row,
// nota() selects one row of bound values from DUAL, and categoria() reads the stored category.
// Only the category comes from a table, so the tests change it by UPDATE and read it again, while
// item and invoice vary through arguments. The tests then ask the opening for its decisions and
// compare them, with no window involved.
class AberturaDoItem : public BizDbTest {
protected:
    // An item row, new (in insert) or stored (in edit), with a quantity, price and discounts of
    // 5, 7 boxes and the use given.
    std::unique_ptr<platform::db::MemTable> item(bool guardado, const QVariant& utilizacao = QVariant(),
                                                 const char* lotes = "S")
    {
        // The fields have to be declared before createDataset(), and append() then leaves the row
        // in insert. That is the state the opening takes for a new item.
        auto t = std::make_unique<platform::db::MemTable>();
        for (const char* f : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                              "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "APLICACAO_DIRETA"})
            t->addFieldDef(QString::fromLatin1(f), FieldKind::Float);
        t->addFieldDef(QStringLiteral("UTILIZACAO"), FieldKind::Text, 1);
        t->addFieldDef(QStringLiteral("UTILIZA_LOTE_VALIDADE"), FieldKind::Text, 1);
        t->createDataset();
        t->append();
        for (const char* f : {"QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM",
                              "VALOR_DESCONTO_ITEM"})
            t->fieldByName(QString::fromLatin1(f)).setAsFloat(5);
        // Boxes get 7 while the other quantities get 5, so a check can tell clearing the boxes
        // from zeroing the rest.
        t->fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).setAsFloat(7);
        t->fieldByName(QStringLiteral("APLICACAO_DIRETA")).setAsFloat(0);
        t->fieldByName(QStringLiteral("UTILIZACAO")).setValue(utilizacao);
        t->fieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE")).setAsString(QString::fromLatin1(lotes));
        // Posting and editing again turns the inserted row into an existing one. Without the post
        // it would stay in insert and Guardado() would be false.
        if (guardado) {
            t->post();
            t->edit();
        }
        return t;
    }
    // Gives one invoice row without touching the invoice table. The placeholders count from 1 and
    // params() from 0, so params()[0] feeds :1.
    std::unique_ptr<platform::db::Query> nota(const QString& situacao = QStringLiteral("A"), int transferencia = 0,
                                              const QString& origem = QString())
    {
        auto q = std::make_unique<platform::db::Query>();
        q->sql().add(QStringLiteral("SELECT :1 SITUACAO, :2 TRANSFERENCIA, :3 ORIGEM FROM DUAL"));
        q->params()[0].setAsString(situacao);
        q->params()[1].setAsFloat(transferencia);
        // An empty origin is bound as null, which makes the "sem origem" case an invoice with no
        // origin at all.
        q->params()[2].setValue(origem.isEmpty() ? QVariant() : QVariant(origem));
        q->open();
        return q;
    }
    // A number that matches no category gives an open query without rows; the tests use 999999 for
    // that.
    std::unique_ptr<platform::db::Query> categoria(int sequencial = 2)
    {
        auto q = std::make_unique<platform::db::Query>();
        q->sql().add(QStringLiteral("SELECT * FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :1"));
        q->params()[0].setAsFloat(sequencial);
        q->open();
        return q;
    }
    // Returns the raw variant, so that a null field stays distinguishable from 0 or an empty text.
    static QVariant valor(platform::db::Dataset& d, const char* campo)
    {
        return d.fieldByName(QString::fromLatin1(campo)).value();
    }
};

} // namespace

// A new item is given what it lacks: zeroes when it is of value only, the use "C" when it has
// none, no boxes when the stock quantity is typed. A stored item is never changed by its
// opening, whatever its row holds.
TEST_F(AberturaDoItem, ItemNovoRecebeOsPadroesEOGuardadoFicaComoEsta)
{
    struct Caso {
        const char* nome;
        bool guardado, soValor;
        QVariant utilizacao;
        double quantidade;   // every quantity, price and discount after the opening
        QVariant caixas, utilizacaoDepois;
    };
    // The first and fourth rows ask for the same thing, an item of value only. The new one goes
    // from 5 to 0 and gets "C", while the stored one keeps 5, 7 boxes and its null use.
    const Caso casos[] = {
        {"novo so valor", false, true, QVariant(), 0, QVariant(), QStringLiteral("C")},
        {"novo com estoque", false, false, QVariant(), 5, QVariant(), QStringLiteral("C")},
        {"novo com uso", false, false, QStringLiteral("I"), 5, QVariant(), QStringLiteral("I")},
        {"guardado so valor", true, true, QVariant(), 5, 7.0, QVariant()},
        {"guardado com uso em branco", true, false, QStringLiteral(" "), 5, 7.0, QStringLiteral(" ")},
    };
    const auto n = nota();
    const auto c = categoria();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const auto i = item(k.guardado, k.utilizacao);
        AberturaItemEntrada abertura(*i, *n, *c);
        EXPECT_EQ(abertura.Guardado(), k.guardado);
        EXPECT_EQ(abertura.Novo(), !k.guardado);
        // The three steps run in each case, stored items included, so leaving a stored row alone
        // has to come from the steps themselves and not from the caller.
        abertura.ZeraItemSoValor(k.soValor);
        abertura.UtilizacaoPadrao();
        abertura.LimpaCaixas();
        for (const char* f : {"QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM",
                              "VALOR_DESCONTO_ITEM"})
            EXPECT_DOUBLE_EQ(valor(*i, f).toDouble(), k.quantidade) << f;
        // The boxes of a new item must become null, not 0, hence the null check before the value
        // is compared.
        EXPECT_EQ(valor(*i, "QUANTIDADE_CAIXA").isNull(), k.caixas.isNull());
        if (!k.caixas.isNull())
            EXPECT_DOUBLE_EQ(valor(*i, "QUANTIDADE_CAIXA").toDouble(), k.caixas.toDouble());
        // A null use and an empty one give the same toString(), so nullness is compared separately
        // from the text.
        EXPECT_EQ(valor(*i, "UTILIZACAO").isNull(), k.utilizacaoDepois.isNull());
        EXPECT_EQ(valor(*i, "UTILIZACAO").toString(), k.utilizacaoDepois.toString());
    }
    // The item is of value only when the three arguments are false; one of them set to true is
    // enough to end that.
    EXPECT_TRUE(AberturaItemEntrada::SoValor(false, false, false));
    EXPECT_FALSE(AberturaItemEntrada::SoValor(true, false, false));
    EXPECT_FALSE(AberturaItemEntrada::SoValor(false, true, false));
    EXPECT_FALSE(AberturaItemEntrada::SoValor(false, false, true));
}

// What the invoice's situation allows: closed tax areas (C, F, O, R), nothing saved (F, O), the
// batches tab (not on a transfer, nor cancelled, denied or awaiting analysis).
TEST_F(AberturaDoItem, SituacaoDaNotaFechaTravaEEscondeOsLotes)
{
    struct Caso {
        const char* situacao;
        int transferencia;
        const char* lotesDoMaterial;
        bool fechada, travada, lotes;
    };
    // Closed and locked are separate answers: C and R close the tax areas but still save, F and O
    // do both. F keeps its batches tab while O loses it. The lower-case "f" shows that case is
    // ignored, and an empty situation behaves as "A".
    const Caso casos[] = {
        {"A", 0, "S", false, false, true},  {"D", 0, "S", false, false, true}, {"F", 0, "S", true, true, true},
        {"f", 0, "S", true, true, true},    {"O", 0, "S", true, true, false},  {"C", 0, "S", true, false, false},
        {"R", 0, "S", true, false, false},  {"", 0, "S", false, false, true},  {"A", 1, "S", false, false, false},
        {"A", 0, "N", false, false, false},
    };
    const auto c = categoria();
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.situacao) + "/" + std::to_string(k.transferencia) + "/" + k.lotesDoMaterial);
        const auto n = nota(QString::fromLatin1(k.situacao), k.transferencia);
        const auto i = item(true, QVariant(), k.lotesDoMaterial);
        const AberturaItemEntrada abertura(*i, *n, *c);
        EXPECT_EQ(abertura.Fechada(), k.fechada);
        EXPECT_EQ(abertura.Travada(), k.travada);
        EXPECT_EQ(abertura.AbaLotes(), k.lotes);
    }
}

// The category's tabs: distribution, boxes, assets with the first letter of the operation,
// import; without a category none of them. The distribution also comes with an item of direct
// application.
TEST_F(AberturaDoItem, AbasSeguemACategoriaEOItem)
{
    const auto n = nota();
    const auto i = item(false);
    {
        // As stored, category 2 turns on none of these tabs, so what shows below comes from the
        // item or from the later UPDATE.
        const auto c = categoria();
        const AberturaItemEntrada abertura(*i, *n, *c);
        EXPECT_FALSE(abertura.AbaDistribuicao());
        EXPECT_FALSE(abertura.UsaCaixas());
        EXPECT_FALSE(abertura.AbaImportacao());
        EXPECT_EQ(abertura.ControlePatrimonial(), 0);
        EXPECT_EQ(abertura.OperacaoPatrimonial(), QString());
        // The row changes after the object was made and the answer changes with it:
        // AbaDistribuicao() reads the item when it is called, not when it is constructed.
        i->fieldByName(QStringLiteral("APLICACAO_DIRETA")).setAsFloat(1);
        EXPECT_TRUE(abertura.AbaDistribuicao());
        // Back to 0, so that the distribution tab in the next block can come from the category
        // alone.
        i->fieldByName(QStringLiteral("APLICACAO_DIRETA")).setAsFloat(0);
    }
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET objeto_custo_item_nota_entrada = 1,"
                                  " utiliza_quantidade_caixa = 1, importacao = 1, controle_patrimonial = 1,"
                                  " operacao_controle_patrimonial = 'T' WHERE sequencial_categoria_entrada = 2"));
    {
        // The category is queried again after the UPDATE; the earlier query still holds the old
        // flags.
        const auto c = categoria();
        const AberturaItemEntrada abertura(*i, *n, *c);
        EXPECT_TRUE(abertura.AbaDistribuicao());
        EXPECT_TRUE(abertura.UsaCaixas());
        EXPECT_TRUE(abertura.AbaImportacao());
        EXPECT_EQ(abertura.ControlePatrimonial(), 1);
        EXPECT_EQ(abertura.OperacaoPatrimonial(), QStringLiteral("T"));
    }
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET controle_patrimonial = 0"
                                  " WHERE sequencial_categoria_entrada = 2"));
    {
        const auto c = categoria();
        EXPECT_EQ(AberturaItemEntrada(*i, *n, *c).OperacaoPatrimonial(), QString());   // the operation needs the control
        // Two ways of having no category: this query is open but has no row, and the one named
        // fechada below was never opened. Both must answer no instead of failing.
        const auto nenhuma = categoria(999999);
        const AberturaItemEntrada sem(*i, *n, *nenhuma);
        EXPECT_FALSE(sem.AbaDistribuicao());
        EXPECT_FALSE(sem.UsaCaixas());
        EXPECT_EQ(sem.ControlePatrimonial(), 0);
        platform::db::Query fechada;
        const AberturaItemEntrada semLinha(*i, *n, fechada);
        EXPECT_FALSE(semLinha.AbaImportacao());
    }
}

// A stored item of a returned invoice opens on its batches, unless the category counts boxes,
// the company buys by grid or the batches are not shown.
TEST_F(AberturaDoItem, ItemGuardadoDeNotaDevolvidaComecaNosLotes)
{
    struct Caso {
        const char* nome;
        bool guardado;
        const char* origem;
        int caixas, compraGrade;
        bool lotesVisiveis, comeca;
    };
    // The first row is the one that starts on the batches. Each other row changes a single
    // condition of it, so a failure names the condition that is no longer looked at.
    const Caso casos[] = {
        {"devolvida", true, "R", 0, 0, true, true},       {"item novo", false, "R", 0, 0, true, false},
        {"outra origem", true, "N", 0, 0, true, false},   {"sem origem", true, "", 0, 0, true, false},
        {"com caixas", true, "R", 1, 0, true, false},     {"compra em grade", true, "R", 0, 1, true, false},
        {"lotes escondidos", true, "R", 0, 0, false, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Both settings are written in each case, which also puts back to 0 what the case before
        // had set to 1.
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET utiliza_quantidade_caixa = :1"
                                      " WHERE sequencial_categoria_entrada = 2"),
                       {k.caixas});
        // The grid purchase flag is in none of the three datasets handed over, so the opening has
        // to read it from the configuration; it must be stored before the question is asked.
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET compra_grade = :1"), {k.compraGrade});
        const auto n = nota(QStringLiteral("A"), 0, QString::fromLatin1(k.origem));
        const auto i = item(k.guardado);
        const auto c = categoria();
        EXPECT_EQ(AberturaItemEntrada(*i, *n, *c).ComecaNosLotes(k.lotesVisiveis), k.comeca);
    }
}
