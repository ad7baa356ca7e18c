#pragma once
// The module's start-up, hand-over and shut-down, as the exports of korva_module.h run
// them (Exports.cpp only turns these into C calls). Tests drive them in-process.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace platform::db { class Connection; class Database; }
namespace platform::ui { class Form; }

namespace korva::modulo {

// The module's main block: creates the global dialogs, the error dialog and the data
// module, in that order, owned by the module's application object. Runs once until
// LibExit; a later call does nothing.
void Inicializa();
bool Inicializado();

// DBSync: the error dialog becomes the exception handler, Database1 closes its datasets
// and itself, adopts the host's connection, reads and deletes the hand-over rows and takes
// them as its whole parameter list, and the language becomes LANGUAGE (1 when missing or
// not a number). Database errors propagate; the steps done before stay done.
void DBSync(platform::db::Connection* conexao);

// The parameter lines of the hand-over rows, as DBSync builds them (rows in n_value
// order, "*BDE*" removed from every name). Reads only.
QStringList LeLinhasTransferencia(platform::db::Database& db);

// Ex_F_Nota_Entrada_Novo. Modal: the clock check, then the window shown modally and freed.
// Not modal: the window shown, and kept by the module until it unloads.
void Ex_F_Nota_Entrada_Novo(bool modal);

// True when the database clock and the local clock are at most 0.125 day apart.
bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local);
inline const QString mensagemRelogio = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// LibExit: frees the search dialogs, the error dialog and the data module, each global
// cleared before its instance goes, then the windows the module's application object
// still holds; a second call finds them empty and does nothing.
void LibExit();

// After the picture of the open window: the window is about to be closed by the caller,
// so its close asks nothing (the invoice editor drops a pending change).
void FechaSemPerguntas(QWidget* janela);

// The invoice editor on one invoice (0: a new one), modal, with the list window created
// but not shown; as the list's alter (new) button opens it. An invoice that is not found
// and a missing right are raised as errors with the system's message.
void AbreEditorNota(double sequencial);

// The invoice editor on one invoice as AbreEditorNota opens it and, once shown, the item
// editor on one of its items (0: a new item). An item that is not on the invoice is raised
// with the system's message after the editor closed.
void AbreItemNota(double sequencial, double item);
// The item editor of the invoice editor `editor` on that item, modal (NotaEntradaJanela.cpp);
// the item editor is handed to `aberto` while it is open.
void AbreItemNoEditor(QWidget* editor, double item, const std::function<void(QWidget*)>& aberto);

// The unseen import of one processed document (a file or a stored access key) into a closed
// invoice of the session's company, with no list window (the list's query and editor alone,
// the editor built for the close): "<number> <sequence>" of the new invoice; the reasons, one
// per line, raised as an error otherwise.
QString ImportaXml(const QString& documento);

// A printing window that no window reaches yet, modal (DocumentosJanelas.cpp): "documentos",
// "documentos-cte" on CT-e ids separated by commas, "certificado" on an outgoing invoice key.
void AbreJanelaDocumentos(const QString& janela, const QString& argumento);

// The document manager on one document, alone, modal: `documento` is "nfe:<ID_NOTA_FISCAL>"
// (the kinds of the other documents join as their roads do). A malformed argument is raised
// with its reason; an NF-e the manager does not show gives the manager's own warning.
void AbreGerenciadorEDoc(const QString& documento);

// The window Ex_F_Nota_Entrada_Novo or AbreEditorNota opened last while it is alive (the
// editor while it is open), else nullptr.
QWidget* JanelaAberta();

// Gives a window to the module's application object, which frees it at the latest when
// the module is unloaded.
void RegistraNaAplicacao(QWidget* janela);

// Frees every window the module's application object still holds (the windows opened
// without waiting, the report search dialog). Runs at LibExit, and when the module is
// unloaded without it.
void LiberaJanelasDaAplicacao();

// Creates the incoming-invoice list window, owned by the module's application object.
// (NotaEntradaJanela.cpp; the list window replaces the stand-in it creates today.)
platform::ui::Form* CriaF_Nota_Entrada_Novo();
// Opens the editor of the list window `lista` (made by CriaF_Nota_Entrada_Novo) on one
// invoice; returns the editor while it is open through `aberto`.
void AbreNotaNoEditor(platform::ui::Form* lista, double sequencial, const std::function<void(QWidget*)>& aberto);

} // namespace korva::modulo
