// Reading and writing a row's columns by name: no dataset, no column, null and blank values
// read as 0 or "", numbers and texts as they stand, and a write to a missing column writes
// nothing.
#include "shell/CamposRegistro.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

using platform::db::FieldKind;
using platform::db::MemTable;

namespace {

class CamposRegistro : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.addFieldDef(QStringLiteral("TEXTO"), FieldKind::Text, 30);
        t.addFieldDef(QStringLiteral("VALOR"), FieldKind::Float);
        t.open();
        // append() leaves a new row open for writing, so poe() can set its fields at once and the
        // tests need no post.
        t.append();
    }
    void poe(const QVariant& texto, const QVariant& valor)
    {
        // Written straight through the fields and not with registro::define(), so the reading
        // tests do not depend on the function that writes.
        t.fieldByName(QStringLiteral("TEXTO")).setValue(texto);
        t.fieldByName(QStringLiteral("VALOR")).setValue(valor);
    }
    MemTable t;
};

} // namespace

TEST_F(CamposRegistro, LeituraDeNumeroETextoPorValor)
{
    struct Caso { const char* nome; QVariant texto; QVariant valor; double numeroTexto; QString textoLido; double numeroValor; };
    // Text is trimmed when read, both as text and as number: " 12.5 " gives 12.5 either way. A
    // text that is no number reads as 0, and 000123 reads as 123 while its text keeps the zeros.
    const Caso casos[] = {
        {"nulos", QVariant(), QVariant(), 0, QString(), 0},
        {"texto em branco", QStringLiteral("   "), 0.0, 0, QString(), 0},
        {"texto numerico com espacos", QStringLiteral(" 12.5 "), 7.25, 12.5, QStringLiteral("12.5"), 7.25},
        {"texto que nao e numero", QStringLiteral("ABC"), -3.0, 0, QStringLiteral("ABC"), -3},
        {"inteiro", QStringLiteral("000123"), 123.0, 123, QStringLiteral("000123"), 123},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        poe(c.texto, c.valor);
        EXPECT_DOUBLE_EQ(registro::numero(t, "TEXTO"), c.numeroTexto);
        // The same reading is offered by reference, by pointer and, below, by value; all must
        // agree.
        EXPECT_DOUBLE_EQ(registro::numero(&t, "TEXTO"), c.numeroTexto);
        EXPECT_EQ(registro::texto(t, "TEXTO"), c.textoLido);
        EXPECT_DOUBLE_EQ(registro::numero(t, "VALOR"), c.numeroValor);
        EXPECT_DOUBLE_EQ(registro::numero(registro::valor(t, "VALOR")), c.numeroValor);
    }
}

// Each kind a value may hold: a number as it stands (a long long beyond 2^53 rounded to the
// nearest double), a null of a numeric type 0, a text by what it reads, a flag as 1 or 0.
TEST(CamposRegistroValores, NumeroDeCadaTipoDeValor)
{
    // 2^53 is 9007199254740992. The next odd integer lies halfway between two doubles and goes to
    // the even one, 9007199254740992. The 0.1 + 0.2 case, 0.30000000000000004, would change if the
    // value passed through a short decimal text.
    const struct {
        const char* nome;
        QVariant valor;
        double esperado;
    } casos[] = {
        {"double", QVariant(-2.75), -2.75},
        {"double sem decimal curto", QVariant(0.1 + 0.2), 0.1 + 0.2},
        {"long long alem de 2^53", QVariant(qlonglong(9007199254740993LL)), 9007199254740992.0},
        {"int", QVariant(42), 42},
        {"double nulo", QVariant(QMetaType::fromType<double>()), 0},
        {"invalido", QVariant(), 0},
        {"texto com espacos", QVariant(QStringLiteral(" 3.5 ")), 3.5},
        {"texto em branco", QVariant(QStringLiteral("  ")), 0},
        {"verdadeiro", QVariant(true), 1},
        {"falso", QVariant(false), 0},
    };
    // EXPECT_EQ compares exactly; EXPECT_DOUBLE_EQ would accept a result a few units off in the
    // last place and hide the loss these cases look for.
    for (const auto& c : casos)
        EXPECT_EQ(registro::numero(c.valor), c.esperado) << c.nome;
}

TEST_F(CamposRegistro, SemDatasetOuSemColunaNadaELidoNemEscrito)
{
    // Known values go in first, so that a stray write or a read of the wrong column shows up
    // below.
    poe(QStringLiteral("fica"), 5.0);
    const platform::db::Dataset* nenhum = nullptr;
    EXPECT_EQ(registro::campo(nenhum, "TEXTO"), nullptr);
    EXPECT_EQ(registro::campo(t, "NAO_EXISTE"), nullptr);
    EXPECT_FALSE(registro::valor(nenhum, "TEXTO").isValid());
    EXPECT_FALSE(registro::valor(t, "NAO_EXISTE").isValid());
    EXPECT_DOUBLE_EQ(registro::numero(nenhum, "VALOR"), 0);
    EXPECT_DOUBLE_EQ(registro::numero(t, "NAO_EXISTE"), 0);
    EXPECT_EQ(registro::texto(nenhum, "TEXTO"), QString());
    EXPECT_EQ(registro::texto(t, "NAO_EXISTE"), QString());

    EXPECT_NO_THROW(registro::define(t, "NAO_EXISTE", 1));
    EXPECT_NO_THROW(registro::define(static_cast<platform::db::Dataset*>(nullptr), "VALOR", 1));
    EXPECT_EQ(registro::texto(t, "TEXTO"), QStringLiteral("fica"));
    EXPECT_DOUBLE_EQ(registro::numero(t, "VALOR"), 5);

    registro::define(t, "VALOR", 8.5);
    registro::define(&t, "TEXTO", QStringLiteral(" novo "));
    EXPECT_DOUBLE_EQ(registro::numero(t, "VALOR"), 8.5);
    // Read through the field because registro::texto() trims: it would give "novo" and not show
    // that define() stores the blanks as given.
    EXPECT_EQ(t.fieldByName(QStringLiteral("TEXTO")).asString(), QStringLiteral(" novo "));
}
