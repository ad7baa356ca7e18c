#pragma once
// TF_Nota_Entrada_ExportarXml ("Exportar XML"): writes the supplier XML kept for incoming
// invoices (korva_fis.mde_xmlnfe) into files under the company's base folder of the fiscal
// parameters, one file per ticked invoice: <base>/<CNPJ digits>/<yyyy-MM of entry>/NF<key>.xml.
// A file that exists already is left as it is; each new file appears whole (written beside
// it and renamed into place). The folder is built from the CNPJ's digits and a key of 44
// digits with a valid check digit only, so no stored value can lead outside the base folder.
#include "shell/C_DetailGrid5.h"

#include <QByteArray>
#include <QDate>

#include <functional>
#include <memory>

namespace platform::db {
class Query;
}

namespace nota_entrada {

// The access key is 44 digits whose last one is the modulus-11 check digit of the others.
bool ChaveAcessoValida(const QString& Chave);

// The folder of one invoice's XML: Base/<digits of Cnpj>/<yyyy>-<MM> of the entry date.
QString PastaXmlExportado(const QString& Base, const QString& Cnpj, const QDate& Entrada);

// Writes Xml as Pasta/NF<Chave>.xml (folders created as needed) unless that file exists;
// true when it was written. A key that is not valid fails with the system's message naming
// it; a folder or file that cannot be written fails with the file's error.
bool GravaXmlExportado(const QString& Pasta, const QString& Chave, const QByteArray& Xml);

} // namespace nota_entrada

// The list window's "Exportar XML em pasta local" opens the dialog on the server's date and
// the list's company.
void RegistraExportacaoXml();

class TF_Nota_Entrada_ExportarXml : public TF_DetailGrid5 {
public:
    explicit TF_Nota_Entrada_ExportarXml(QWidget* owner);
    ~TF_Nota_Entrada_ExportarXml() override;

    // The company chosen in the list window; AtualizaDados puts the box back on it.
    double EmpresaLista() const;
    void setEmpresaLista(double empresa);

    void AtualizaDados();
    void B_GravaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void Combo_EmpresaCloseUp();
    void Q_EmpresaAfterScroll();

    platform::db::Query& Q_Nota_Entrada();
    // The period of entry dates AtualizaDados lists.
    void DefinePeriodo(const QDate& inicial, const QDate& final);
    // The legend in the colours of the list window's status boxes (the rows are drawn in them).
    void CoresDaLegenda(const QWidget& lista);

private:
    void abreNotas(double empresa);
    void marca(const std::function<int(int)>& novo);
    double empresaEscolhida() const;
    struct Private;
    std::unique_ptr<Private> d;
};
