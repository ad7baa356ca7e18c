// A module of the host's interface whose import says it imported an invoice that it never
// wrote (number and sequence of nothing in the database): the host must not take its word.
#define EXPORTA extern "C" __attribute__((visibility("default")))

struct KorvaConnection;
struct KorvaTextPrinter;

EXPORTA void KorvaModuleInit() {}
EXPORTA void DBSync(void*, KorvaConnection*, void*) {}
EXPORTA void Ex_F_Nota_Entrada_Novo(void*, bool) {}
EXPORTA void LibExit() {}
EXPORTA int KorvaScreenshot(const char*) { return 0; }
EXPORTA const char* KorvaLastError() { return ""; }
EXPORTA void KorvaOpenInvoiceEditor(double) {}
EXPORTA void KorvaOpenInvoiceItem(double, double) {}
EXPORTA const char* KorvaImportXml(const char*) { return "61999 987654"; }
EXPORTA void KorvaOpenDocumentWindow(const char*, const char*) {}
EXPORTA void KorvaOpenEDoc(const char*) {}
EXPORTA KorvaTextPrinter* KorvaTextPrinterCreate() { return nullptr; }
EXPORTA void KorvaTextPrinterDestroy(KorvaTextPrinter*) {}
EXPORTA int KorvaTextPrinterSetOutput(KorvaTextPrinter*, const char*, const char*) { return 0; }
