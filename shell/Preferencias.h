#pragma once
// Preferences of the user on this computer that a window remembers between sessions (the
// last folders of a dialog), in place of the Windows registry: a settings file in the
// user's configuration folder, korva/preferencias.ini (the variable KORVA_PREFERENCIAS
// names another), one group per key ("NotaEntradaImportacaoXML"), one value per field.
//
//     GravaPreferenciaUsuario("NotaEntradaImportacaoXML", "caminho", pasta);
//     const QString pasta = PreferenciaUsuario("NotaEntradaImportacaoXML", "caminho");
#include <QString>

// The value; empty when the key or the field is missing or the file cannot be read.
QString PreferenciaUsuario(const QString& chave, const QString& campo);
// Writes the value, creating the file and its folder when missing; false when it cannot.
bool GravaPreferenciaUsuario(const QString& chave, const QString& campo, const QString& valor);
