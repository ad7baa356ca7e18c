#pragma once
// Settings of the installation that must not live in the code (the database role's
// password, the cipher key). Read at every use, first from the environment variable
// KORVA_<NOME> (upper case), then from the installation file: the file named by
// KORVA_CONFIG, else korva/korva.ini in the user's configuration folder, group
// [instalacao], one "name=value" a line, the value taken exactly as written after the first
// "=" (commas, semicolons and "#" included; surrounding blanks and double quotes dropped).
// Their values are never logged or shown.
#include <QString>

QString ConfiguracaoInstalacao(const QString& Nome);   // empty when not set

// DATABASE_PASSWORD, the database server's password, as ConfiguracaoInstalacao gives it; an
// installation file that holds it and that the group or others may read or write is refused,
// as libpq refuses such a ~/.pgpass: throws std::runtime_error saying why and what to do.
QString SenhaServidorInstalacao();
