#pragma once
// Command line of korva-host.
#include <QString>
#include <optional>

struct HostOptions {
    QString database;        // embedded database file; empty: the default in the user's data folder
    int language = 1;        // 1 Portuguese, 2 Spanish, 3 English (nothing else is accepted)
    int company = 1;         // company of the session (the host refuses one the user may not use)
    bool modeless = false;   // open the invoice window without waiting for it
    QString screenshot;      // render the opened window into this PNG and exit
    double invoice = -1;     // >= 0: open this invoice in the editor (0: a new invoice) instead of the list
    double item = -1;        // >= 0: then open this item of the invoice in the item editor (0: a new item)
    QString edoc;            // "nfe:ID": open the document manager on that NF-e instead of the list
    QString importXml;       // import this processed NF-e/CT-e file (or stored access key) unseen and exit
    double printInvoice = 0; // > 0: print the invoice of this SEQUENCIAL_NOTA_ENTRADA and exit
    QString printLayout;     // the print export; empty: the setting imprime_nota_entrada
    QString printOutput;     // the job into this file (.txt the pages' text, .prn the ESC/P job)
    QString printQueue;      // the job to this CUPS queue
    QString documentWindow;  // open this printing window instead of the list (documentos, documentos-cte, certificado, layouts-nota-fiscal)
    QString documentArgument;   // its argument: CT-e ids, or the outgoing invoice's key
    bool help = false;
};

// Parses argv (without the program name). Returns an error text on bad input.
std::optional<QString> parseHostOptions(const QStringList& args, HostOptions& out);
QString hostUsage();

// True when a window can be shown: a display or a platform plug-in was named.
bool displayAvailable();
