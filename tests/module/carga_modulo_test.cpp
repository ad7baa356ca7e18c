// The module as korva-host loads it at every start: the libraries that only exporting,
// merging, reading document models, viewing PDFs or reading barcodes need stay out of the
// process until then, and what they bring (GnuTLS with qpdf, minizip with libxlsxwriter, Qt
// Network and OpenJPEG with Qt PDF), as do the program's own plugins.
#include "tests/module/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(CargaModulo, LoadingTheModuleLoadsNoneOfTheLibrariesOpenedOnFirstUse)
{
    const char* const late[] = {"libxlsxwriter.so.4", "libzip.so.4", "libqpdf.so.29", "libgnutls.so.30",
                                "libminizip.so.1", "libQt6Pdf.so.6", "libQt6PdfWidgets.so.6", "libQt6Network.so.6",
                                "libopenjp2.so.7", "libkorva_pdfpages.so", "libQt6SerialPort.so.6",
                                "libkorva_portaserial.so"};
    for (const char* name : late)
        ASSERT_FALSE(korva::test::loadedLibraries().contains(QLatin1String(name))) << name << " before the module";

    const QByteArray module = KORVA_BINARY_DIR "/module/libkorvanotaentrada.so";
    void* handle = dlopen(module.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    ASSERT_NE(dlsym(handle, "KorvaModuleInit"), nullptr) << "the module as the host loads it";

    const QStringList loaded = korva::test::loadedLibraries();
    EXPECT_TRUE(loaded.contains(QStringLiteral("libkorvanotaentrada.so")));
    for (const char* name : late)
        EXPECT_FALSE(loaded.contains(QLatin1String(name))) << name << " is loaded with the module";
}

} // namespace
