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
