/*
 * Keeps one process-wide table from names to functions that open register windows; start-up code
 * fills it, and callers open through it.
 */
#include "shell/JanelasCadastro.h"

#include <QHash>

#include <stdexcept>

namespace {

QHash<QString, AbreCadastro>& janelasCadastro()
{
    // Built on first use, so registrations made during static initialisation also find it ready.
    static QHash<QString, AbreCadastro> janelas;
    return janelas;
}

} // namespace

void RegistraJanelaCadastro(const QString& nome, AbreCadastro abre)
{
    janelasCadastro().insert(nome, std::move(abre));
}

bool JanelaCadastroRegistrada(const QString& nome)
{
    return janelasCadastro().contains(nome);
}

void AbreJanelaCadastro(const QString& nome, QWidget* dono)
{
    const auto it = janelasCadastro().constFind(nome);
    if (it == janelasCadastro().cend() || !*it)
        throw std::logic_error("Janela de cadastro não registrada: " + nome.toStdString());
    // A copy: the register may register windows of its own while it shows.
    const AbreCadastro abre = *it;
    abre(dono);
}
