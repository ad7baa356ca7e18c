#ifndef KORVA_MODULE_H
#define KORVA_MODULE_H
/*
 * The C interface of the incoming-invoice module (libkorvanotaentrada.so).
 *
 * A host loads the module (dlopen, QLibrary), resolves these functions by name and calls
 * them on its user-interface thread, inside its own Qt application: the module has no
 * event loop of its own and creates no QApplication. The host must have created its
 * QApplication before it calls any of them.
 *
 * Order of the calls:
 *
 *   1. KorvaModuleInit()            right after loading. Creates, in this order, the global
 *                                   search dialogs F_PesquisaGlobal, F_PesquisaGlobal2,
 *                                   F_PesquisaGlobal5 and F_PesquisaGlobal5Report (each
 *                                   built when first used), the error
 *                                   dialog F_Erro and the data module DataModule_Library, and
 *                                   sets the module's short date format to "dd/mm/yyyy".
 *                                   Runs once; later calls do nothing until LibExit. A host
 *                                   that does not call it gets it run by its first DBSync
 *                                   or Ex_F_Nota_Entrada_Novo.
 *   2. DBSync(0, connection, 0)     once, with the host's open connection. The module adopts
 *                                   it as its connection "Data_Base", reads the hand-over
 *                                   rows "*BDE*<PARAMETER>" of korva.korva_session in n_value
 *                                   order, deletes them, makes them its parameter list and
 *                                   sets its language from LANGUAGE (1 when missing or not
 *                                   a number). From then on the module's error dialog shows
 *                                   every unhandled exception of its windows.
 *   3. Ex_F_Nota_Entrada_Novo(0, modal)   any number of times: opens the incoming-invoice
 *                                   window. Modal: checks the database clock first (more
 *                                   than three hours from the local clock: a warning and no
 *                                   window), shows the window and returns when it closes.
 *                                   Not modal: shows it and returns at once.
 *   4. LibExit()                    once, before unloading: frees the search dialogs, the
 *                                   error dialog and the data module, then every window the
 *                                   module still holds (those opened without waiting), so
 *                                   that no object of the module outlives its code. A
 *                                   second call does nothing.
 *
 * The connection handle: a pointer to the host's platform::db::Connection (the embedded
 * business database opened by the host, with the stored routines registered). The module
 * borrows it: the host keeps ownership, keeps it open until LibExit has returned, and
 * closes it afterwards. The connection then still holds statements the module prepared,
 * so the module's code stays mapped after the host unloads it (the library is linked
 * with -z nodelete); unloading only ends the host's use of it. The host writes the hand-over rows through it before DBSync:
 * "*BDE*SERVER NAME", "*BDE*USER NAME", "*BDE*PASSWORD", "*BDE*DEFAULT COMPANY",
 * "*BDE*LANGUAGE" (columns name, c_value, n_value). DBSync deletes them; the password
 * then lives only in the module's parameter list in memory. A host may leave the value of
 * "*BDE*PASSWORD" empty and put the password into the connection's package state under
 * the name "*BDE*PASSWORD" instead (korva-host does: a row reaches the database's files at
 * once); DBSync then takes it from there into "PASSWORD" and removes it.
 *
 * Failures: DBSync and Ex_F_Nota_Entrada_Novo report a failure by returning to the host
 * without effect and with KorvaLastError() set (an exception never crosses this
 * interface); KorvaLastError() is an empty text after a call that succeeded.
 *
 * Extra exports of this build (not part of the historical interface):
 *   KorvaModuleInit    see above.
 *   KorvaScreenshot    renders the window the module opened last into a PNG file, off
 *                      screen; returns 1 when the file was written, 0 otherwise (no window
 *                      open, or the file could not be written).
 *   KorvaLastError     UTF-8 text of the last failure, owned by the module, valid until the
 *                      next call.
 *   KorvaOpenInvoiceEditor  opens the invoice whose SEQUENCIAL_NOTA_ENTRADA is the argument
 *                      in the invoice editor modally, as the list's "Altera" does (0: a new
 *                      invoice, as "Novo" does); the list window is created but not shown.
 *                      An invoice that does not exist or a missing right is a failure.
 *   KorvaOpenInvoiceItem  opens the invoice in the editor as KorvaOpenInvoiceEditor does and,
 *                      once it is shown, the item whose SEQUENCIAL_ITEM_ENTRADA is the second
 *                      argument in the item editor as the items tab's "Modifica" does (0: a
 *                      new item, as "Adiciona" does). An item that is not on the invoice is
 *                      a failure.
 *   KorvaOpenDocumentWindow  opens a printing window modally: "documentos" the
 *                      document-model printer, "documentos-cte" the CT-e document printer
 *                      on the CT-e ids of the argument (comma-separated), "certificado"
 *                      the transit-guide and certificate dialog on the outgoing invoice
 *                      whose SEQUENCIAL_NOTA_SAIDA is the argument (UTF-8 texts).
 *   KorvaOpenEDoc      opens the fiscal-document manager modally on one document,
 *                      "nfe:<ID_NOTA_FISCAL>" (UTF-8); a malformed argument is a failure.
 *   KorvaImportXml     imports one processed NF-e 4.00 or CT-e 3.00/4.00 (a file, or the
 *                      access key of a stored document; UTF-8 path) into a closed incoming
 *                      invoice of the session's company, showing no window. Returns
 *                      "<number> <sequence>" of the new invoice (owned by the module, valid
 *                      until the next call), or null with KorvaLastError() holding the lines
 *                      that say why, one per line.
 *
 * The print exports: eighteen functions, one per customer layout (ex_imprime_nota_entrada_velmora
 * and the others of printing/ImpressaoNotaEntrada.cpp, in the order of their ordinals 5 to 22),
 * each taking the host's owner (ignored by every layout built so far; null is fine), the
 * host's text printer and the invoice's SEQUENCIAL_NOTA_ENTRADA, and printing that invoice
 * on the layout's form. They need DBSync first. A failure (an invoice not found, an unknown
 * layout, a refusing queue, a print interrupted at the layout's item limit) returns with
 * KorvaLastError() set; the invoice is marked printed only when its job was accepted.
 *   KorvaTextPrinterCreate  a text printer the host keeps across prints (its set-up is
 *                      asked at the first print through it); KorvaTextPrinterDestroy frees it.
 *   KorvaTextPrinterSetOutput  sends the printer's jobs to a file (UTF-8 path; ".txt" writes
 *                      the pages' text, anything else the ESC/P job) or to a CUPS queue
 *                      (UTF-8 name); either skips the set-up dialog. Null for both: the
 *                      printer's own choice. Returns 1, or 0 for a null printer.
 */

#ifdef __cplusplus
#include <cstdint>
namespace platform::db { class Connection; }
namespace platform::textprint { class TextPrinter; }
typedef platform::db::Connection KorvaConnection;
typedef platform::textprint::TextPrinter KorvaTextPrinter;
extern "C" {
#else
#include <stdbool.h>
#include <stdint.h>
typedef struct KorvaConnection KorvaConnection;
typedef struct KorvaTextPrinter KorvaTextPrinter;
#endif
/* The host's owner component of the print exports: opaque, never read by the layouts built so far. */
typedef struct KorvaOwner KorvaOwner;

#if defined(KORVA_MODULE_BUILD)
#define KORVA_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_EXPORT
#endif

/* The three general exports; the first and third arguments of DBSync and the first of
   Ex_F_Nota_Entrada_Novo are ignored (the host passes its own objects or null). */
KORVA_EXPORT void DBSync(void* ignored, KorvaConnection* connection, void* ignored2);
KORVA_EXPORT void Ex_F_Nota_Entrada_Novo(void* ignored, bool modal);
KORVA_EXPORT void LibExit(void);

KORVA_EXPORT void KorvaModuleInit(void);
KORVA_EXPORT int KorvaScreenshot(const char* pngPathUtf8);
KORVA_EXPORT const char* KorvaLastError(void);
KORVA_EXPORT void KorvaOpenInvoiceEditor(double sequencialNotaEntrada);
KORVA_EXPORT void KorvaOpenInvoiceItem(double sequencialNotaEntrada, double sequencialItemEntrada);
KORVA_EXPORT const char* KorvaImportXml(const char* documentUtf8);
KORVA_EXPORT void KorvaOpenDocumentWindow(const char* windowUtf8, const char* argumentUtf8);
KORVA_EXPORT void KorvaOpenEDoc(const char* documentUtf8);

KORVA_EXPORT KorvaTextPrinter* KorvaTextPrinterCreate(void);
KORVA_EXPORT void KorvaTextPrinterDestroy(KorvaTextPrinter* printer);
KORVA_EXPORT int KorvaTextPrinterSetOutput(KorvaTextPrinter* printer, const char* fileUtf8, const char* queueUtf8);

#define KORVA_PRINT_EXPORT(name) KORVA_EXPORT void name(KorvaOwner* Owner, KorvaTextPrinter* RDprint, double SequencialNotaEntrada)
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_fennaldo);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_trevisco);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_castrevo);
KORVA_PRINT_EXPORT(ex_ImprimeNotaEntradaOlsperi);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_trelvinor);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_branquedo);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_tarunelCP);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora_jiparana);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora_itajai);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora_iguatemi);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora_ibiuna);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora_continuo);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_velmora);
KORVA_PRINT_EXPORT(ex_ImprimeNotaEntradaSorvelhaNovo);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_sorvelha);
KORVA_PRINT_EXPORT(ex_ImpressaoNotaEntradaHostavelTaviremo);
KORVA_PRINT_EXPORT(ex_imprime_nota_entrada_pelvatra);
KORVA_PRINT_EXPORT(ex_ImpressaoNotaEntradaDranquel);

/* Function types, for hosts that resolve the exports by name. */
typedef void (*KorvaPrintExportFn)(KorvaOwner*, KorvaTextPrinter*, double);
typedef KorvaTextPrinter* (*KorvaTextPrinterCreateFn)(void);
typedef void (*KorvaTextPrinterDestroyFn)(KorvaTextPrinter*);
typedef int (*KorvaTextPrinterSetOutputFn)(KorvaTextPrinter*, const char*, const char*);
typedef void (*DBSyncFn)(void*, KorvaConnection*, void*);
typedef void (*Ex_F_Nota_Entrada_NovoFn)(void*, bool);
typedef void (*LibExitFn)(void);
typedef void (*KorvaModuleInitFn)(void);
typedef int (*KorvaScreenshotFn)(const char*);
typedef const char* (*KorvaLastErrorFn)(void);
typedef void (*KorvaOpenInvoiceEditorFn)(double);
typedef void (*KorvaOpenInvoiceItemFn)(double, double);
typedef const char* (*KorvaImportXmlFn)(const char*);
typedef void (*KorvaOpenDocumentWindowFn)(const char*, const char*);
typedef void (*KorvaOpenEDocFn)(const char*);

#ifdef __cplusplus
}
#endif

#endif /* KORVA_MODULE_H */
