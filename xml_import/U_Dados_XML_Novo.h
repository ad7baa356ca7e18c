#pragma once
// TF_Dados_XML_Novo ("Dados XML"): the XML import dialog. It takes one supplier document,
// an NF-e by its access key from the fiscal-document manager server (or, in developer mode,
// Ctrl+Shift+M, from a local file), or a CT-e from one file or found by its key in a
// folder, reads the layout version of its root, checks it (XML, version, an invoice of the
// same key, the recipient in production, the supplier) and hands it to the mapping window
// of that version, shown modally: NF-e 2.00 and CT-e 1.04 the first, NF-e 3.10 and CT-e 2.00
// (any other CT-e) the second, NF-e 4.00 and CT-e 3.00/4.00 the third. After the second
// window's save the file of a folder import is moved, unchanged, to the backup folder.
//
//     TF_Dados_XML_Novo dialogo(lista);      // one per list window (the list's "Importar XML")
//     dialogo.ImportaXML(nullptr, 1);        // raises "Atenção! Host não configurado!" ...
//
// The last folders are the user's preferences ("caminho", "caminhoBackup" of the key
// "NotaEntradaImportacaoXML", shell/Preferencias.h).
#include "xml_import/RegrasImportacaoXml.h"

#include "shell/C_Form5.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class NucleoDePara;
namespace platform::ui {
class Edit;
class RadioGroup;
class SpeedButton;
} // namespace platform::ui

class TF_Dados_XML_Novo : public TF_Single_Form5 {
public:
    explicit TF_Dados_XML_Novo(QWidget* owner);
    ~TF_Dados_XML_Novo() override;

    // Prepares the dialog for the company (its manager settings, the manager client) and
    // shows it modally; raises the first missing setting ("Atenção! Host não configurado!" ...).
    void ImportaXML(QObject* Sender, const QVariant& CodigoEmpresa);
    // The preparation alone (the dialog is not shown).
    void Prepara(const QVariant& CodigoEmpresa);
    // When set before ImportaXML the dialog opens fixed on the CT-e road.
    void setFNotaEntradaNovo(bool fixoNoCte);

    // "&Importa": the document of the chosen road to its mapping window.
    void B_ImportaClick();
    // After the second window's save: the file of the last folder import goes, unchanged, to
    // the backup folder (replacing one of that name); any other road does nothing.
    void moverXML();

    // The layout version of a document: the versao of its root (nfeProc or cteProc); empty
    // when the text has no such root.
    static QString retornaVersao(const QString& texto, const QString& especie);
    // The manager's reply checked: a not-found reply raises the not-found text (after a
    // warning when the dialog is seen), another exception reply its message.
    void validaException(const QString& texto);

    // A text with its accented letters made plain and a fixed set of signs replaced or
    // removed ("Ação #1" -> "Acao e1"), trimmed.
    static QString retiraCaracteres(const QString& retorno);

    bool ModoDesenvolvedor() const;
    void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers);   // Ctrl+Shift+M

    // Called with the mapping window once it is prepared and checked, before it is shown.
    std::function<void(NucleoDePara&)> AoPrepararJanela;

    // The mapping window of a layout version: the first, second or third.
    using Geracao = xml_import::GeracaoJanela;

private:
    // The import's steps: the document of the folder road and of the NF-e road, its
    // mapping window, the checks of a new invoice.
    QString leDocumentoDaPasta(const QString& entrada, QString& chave);
    QString leDocumentoDoServidor(const QString& entrada);
    std::unique_ptr<NucleoDePara> inicializaDePara(Geracao geracao, bool cte, bool pasta, const QString& chave,
                                                       const QString& especie, const QString& texto);
    void confereDocumentoNovo(NucleoDePara& janela, bool cte);
    // A refusal of the import's rules: its message, the focus in its field; the import stops.
    [[noreturn]] void recusa(const xml_import::RecusaImportacao& r);
    void escolheRoad();   // the controls of the road the two radio groups choose
    void limitaEntrada();
    struct Private;
    std::unique_ptr<Private> d;
};

// The dialog of the list window that is open (the last one made); nullptr without one.
extern TF_Dados_XML_Novo* F_Dados_XML_Novo;

namespace xml_import {
// The list's "Importar XML" opens its window's dialog (made on first use, owned by the list).
void RegistraDialogoImportacao();
} // namespace xml_import
