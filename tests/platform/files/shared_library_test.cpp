// An outside library opened on first use: found, missing, or without a function the layer
// needs; the message a user sees names the library, what it serves and the package.
#include "platform/files/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::files::SharedLibrary;
using Length = size_t (*)(const char*);

TEST(SharedLibrary, OpensResolvesOrSaysWhatIsMissing)
{
    struct Case {
        const char* soname;
        const char* function;
        const char* error;   // a part of the message; null: none
    };
    const Case cases[] = {
        {"libc.so.6", "strlen", nullptr},
        {"libkorva-ausente.so.7", "strlen",
         "Não foi possível carregar libkorva-ausente.so.7 (a biblioteca de teste): libkorva-ausente.so.7: cannot open shared object file"},
        {"libc.so.6", "korva_funcao_ausente", "Não foi possível carregar libc.so.6 (a biblioteca de teste): a função korva_funcao_ausente não existe nesta versão. Instale o pacote libc6."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname + std::string(" ") + c.function);
        SharedLibrary lib(c.soname, QStringLiteral("a biblioteca de teste"), QStringLiteral("libc6"));
        Length length = reinterpret_cast<Length>(&std::strlen);
        lib.resolve(length, c.function);
        if (!c.error) {
            EXPECT_TRUE(lib.error().isEmpty()) << lib.error().toStdString();
            ASSERT_NE(length, nullptr);
            EXPECT_EQ(length("korva"), 5u);
        } else {
            EXPECT_EQ(length, nullptr) << "a function not found is never left pointing anywhere";
            EXPECT_TRUE(lib.error().contains(QString::fromUtf8(c.error))) << lib.error().toStdString();
            EXPECT_TRUE(lib.error().endsWith(QStringLiteral("Instale o pacote libc6."))) << lib.error().toStdString();
        }
    }
}

// The first missing function is the one named, and the functions found after it still resolve.
TEST(SharedLibrary, NamesTheFirstMissingFunction)
{
    SharedLibrary lib("libc.so.6", QStringLiteral("a biblioteca de teste"), QStringLiteral("libc6"));
    Length first = nullptr, second = nullptr, found = nullptr;
    lib.resolve(first, "korva_primeira");
    lib.resolve(second, "korva_segunda");
    lib.resolve(found, "strlen");
    EXPECT_TRUE(lib.error().contains(QStringLiteral("korva_primeira"))) << lib.error().toStdString();
    EXPECT_FALSE(lib.error().contains(QStringLiteral("korva_segunda"))) << lib.error().toStdString();
    EXPECT_NE(found, nullptr);
}

} // namespace
