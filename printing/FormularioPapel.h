#pragma once
// The custom paper form invoice forms print on: set for the print job (SetCustomForm) or as
// the user's own default of a printer (SetFormToPrinter, in the user's CUPS options file
// ~/.cups/lpoptions), never as a default of the printer for all its users.
#include <QPageSize>
#include <QString>
#include <optional>

namespace impressao {

struct FormularioPapel {
    QString nome;
    double larguraMm = 0;
    double alturaMm = 0;
    // The page for a QPrinter or a report; the CUPS media option ("Custom.180x180mm").
    QPageSize tamanho() const;
    QString midiaCups() const;
};

// The form of `ax` by `ay` centimetres named `nome` becomes the form of the next print jobs
// of this program; nothing when the system has no printer (`impressoras` lists them;
// empty: the system's). Returns the form set, if any.
std::optional<FormularioPapel> DefineFormularioDoTrabalho(const QString& nome, int ax, int ay,
                                                           std::optional<QStringList> impressoras = std::nullopt);
// The form the print jobs use now (none until one was set).
std::optional<FormularioPapel> FormularioDoTrabalho();
void LimpaFormularioDoTrabalho();

// Makes the form `nome` the user's default media of `impressora` (empty: the system's default
// printer) in ~/.cups/lpoptions, keeping the file's other lines and options. Throws
// platform::db::Error "OpenPrinter() failed." without a printer, or when the file cannot be
// written.
void DefineFormularioPadraoDoUsuario(const QString& nome, const QString& impressora = {});

} // namespace impressao
