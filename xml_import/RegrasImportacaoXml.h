#pragma once
// The rules of the XML import dialog's "Importa", with no window inside: the mapping window
// a document's layout version goes to, the document of a key in a folder, and the checks a
// document meets before it may become a new invoice (its key, its recipient in production,
// its supplier). A refusal comes back with the user's message, its kind, its caption and the
// dialog's field that takes the focus; the dialog shows it and stops the import.
//
//     GeracaoJanela g;
//     if (auto r = xml_import::geracaoDoDocumento(cte, versao, g)) return para(*r);
#include "platform/ui/Dialogs.h"

#include <QString>

#include <optional>

namespace xml_import {

// The mapping window of a layout version: the first, second or third.
enum class GeracaoJanela { V1, V2, V3 };

// The dialog's field a refusal puts the focus in: the key, file or folder typed; the key
// looked for in the folder; the backup folder.
enum class FocoImportacao { Nenhum, Entrada, ChaveDaPasta, Backup };

struct RecusaImportacao {
    platform::ui::MsgKind tipo = platform::ui::MsgKind::Warning;
    QString mensagem;
    QString titulo;   // empty: the kind's own caption
    FocoImportacao foco = FocoImportacao::Nenhum;
};

// NF-e 2.00 the first window, 3.10 the second, 4.00 the third (any other refused); CT-e 1.04
// the first, 3.00 and 4.00 the third, any other the second; a CT-e text without the root of
// a processed CT-e (no version) is refused.
std::optional<RecusaImportacao> geracaoDoDocumento(bool cte, const QString& versao, GeracaoJanela& geracao);

// The folder road: the backup folder and the key are given, the key has its 44 digits, and
// the folder holds exactly one .xml file (hidden ones too) whose name contains the key or,
// when no name does, whose document is the key's own (the Id of its infCte or infNFe).
// `arquivo` is then that file's name within the folder.
std::optional<RecusaImportacao> arquivoDaPasta(const QString& pasta, const QString& backup, const QString& chave,
                                               QString& arquivo);

// A document about to become an invoice of the company.
struct DocumentoNovo {
    double empresa = 0;
    QString chave;              // the document's access key, digits only (empty: not checked)
    bool cte = false;
    bool producao = false;      // the company's manager environment is production
    QString cnpjDestinatario;   // as the document gives them
    QString cnpjEmitente;
};

// No invoice of the company has the key; an NF-e in production is addressed to the company
// (both CNPJs by their digits) and its issuer is a registered supplier, whose first code goes
// into `fornecedor` (a CT-e leaves it as it is).
std::optional<RecusaImportacao> confereDocumentoNovo(const DocumentoNovo& documento, double& fornecedor);

} // namespace xml_import
