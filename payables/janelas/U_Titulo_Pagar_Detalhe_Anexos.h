#pragma once
// The attachment windows of the payable-title editor:
// - TF_Titulo_Pagar_Detalhe_Anexos ("Título Pagar Detalhe Anexos"): the record editor of one
//   attachment of the title (a row of the editor's Q_TituloPagarAnexos): the file chosen
//   and its description. The file's bytes are written by the title editor after the row is
//   posted, from arquivoAnexado.
// - TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada ("Titulo Pagar Detalhe Anexos Nota
//   Entrada"): the attachments of an invoice and of the titles that pay it; a click on a
//   file opens it.
// AbreAnexo writes an attachment into the user's temporary folder and opens it with the
// program the workstation uses for its kind.
#include "shell/C_DetailGrid5.h"
#include "shell/C_Form.h"

#include <functional>
#include <memory>

namespace platform::db {
class Query;
}

class TF_Titulo_Pagar_Detalhe;

namespace payables {

// Opens a file: a PDF in the program's own viewer, any other file with the workstation's
// program for its kind (AbreArquivo of the shell). Replaceable, so that a batch run or a
// test opens nothing.
extern std::function<bool(const QString& caminho)> AbreArquivoNoSistema;

// The file-name part of a stored attachment name, whatever separators it was stored with
// ("C:\docs\nf.pdf" and "/home/u/nf.pdf" give "nf.pdf"); never a folder or a path.
QString NomeDoArquivoAnexo(const QString& nomeArquivo);

// Writes the bytes into the user's temporary folder under NomeDoArquivoAnexo(nome),
// replacing a file of that name, opens it and returns its path. A file that cannot be
// written raises the error.
QString AbreAnexo(const QString& nome, const QByteArray& bytes);

// Opens attachment `id` of an invoice ("N") or of a title (any other kind).
void AbreAnexoPorTipo(const QString& tipo, const QVariant& id);

} // namespace payables

class TF_Titulo_Pagar_Detalhe_Anexos : public TF_DetailGrid5 {
public:
    TF_Titulo_Pagar_Detalhe_Anexos(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo);
    ~TF_Titulo_Pagar_Detalhe_Anexos() override;

    // The full path of the file chosen in this showing, empty otherwise; the title editor
    // clears it once the bytes are stored.
    QString& arquivoAnexado();

    void FormShowAnexos();
    void B_AnexoClick();
    void B_NovoClickAnexos();

private:
    TF_Titulo_Pagar_Detalhe& m_titulo;
    struct Private;
    std::unique_ptr<Private> d;
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public TF_Single_Form {
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() override;

    platform::db::Query& Q_NotaEntradaAnexos();   // parameter SEQUENCIAL_NOTA_ENTRADA

    // Opens the attachment of the current row.
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
