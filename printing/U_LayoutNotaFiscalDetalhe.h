#pragma once
// TF_LayoutNotaFiscalDetalhe ("Detalhes Layout Nota Fiscal"): one invoice-form layout: its
// description and its report template (our JSON format, docs/report.md), edited as text in
// "Gerador de Relatórios" with a preview against the invoice and item queries the print
// panel uses (ConsultasFormularioNota.h). There is no visual designer.
//
// Descriptions are unique: a save of a description another layout has is refused. The
// template is saved in a transaction of its own (or inside the caller's, left to it),
// written and committed only when the user saves it.
#include "shell/C_DetailGrid5.h"

#include <QByteArray>
#include <memory>

namespace platform::db {
class DataSource;
}
namespace platform::report {
class Report;
}
class TF_LayoutNotaFiscalDetalhe : public TF_DetailGrid5 {
public:
    explicit TF_LayoutNotaFiscalDetalhe(QWidget* owner = nullptr);
    ~TF_LayoutNotaFiscalDetalhe() override;

    // The list's data source (the row being edited).
    void LigaLista(platform::db::DataSource* DS_MainTable);

    // Saves a pending row, checks the description and opens the template editor.
    void B_AbrirArquivoClick();
    // The row saved through the record-editor protocol, after the uniqueness check.
    void GravaLayout();

    // The template of the row (found by its description); empty when it has none.
    QByteArray LoadReport();
    // Writes the template into the row's LAYOUT after checking it; Error naming the place
    // for a template the report layer cannot read.
    void SalvaModelo(const QByteArray& json);
    // The template laid out on the invoice `idNotaFiscal` and the VAT-withholding receipt
    // `idComprovante` (0: no data: that pipeline is empty, the layout shows its fixed parts).
    std::unique_ptr<platform::report::Report> PreparaVisualizacao(const QByteArray& json, double idNotaFiscal,
                                                                  double idComprovante = 0);
    // The editor's close: asks "Deseja salvar as alterações?" when the text changed. Yes
    // saves, No discards, Cancel keeps the editor open (false).
    bool DesignerClose(const QByteArray& texto, bool modificado);

    // The editor window; tests replace it. Default: the text editor with "Visualizar",
    // "Salvar" and "Fechar".
    std::function<void(TF_LayoutNotaFiscalDetalhe&, const QByteArray& modelo)> abreGerador;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
