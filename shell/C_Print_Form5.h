#pragma once
// TF_Print_Form5: the variant-5 print base, with the same guarded buttons as TF_Print_Form
// (TPrintFormComum) and no pop-up menu or print permission,
// the shared preview and the exports of a query or a report to a spreadsheet or a PDF
// file (TF_RelatorioExportar asks the format and the path).
#include "shell/C_Print_Form.h"

#include <memory>

namespace platform::db {
class Query;
}
namespace platform::report {
class Report;
}

class TF_Print_Form5 : public TPrintFormComum {
public:
    explicit TF_Print_Form5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form5"));
    ~TF_Print_Form5() override;

    void Preview(QObject* Sender, platform::report::Report& Report);
    void exportar_relatorio(platform::db::Query* Q_Registro, platform::report::Report* ppRelatorio,
                            int NumeroTotalColunas);
    // Writes the query to an .xlsx file: a sheet "Relatório", the display names in the
    // first row, numbers as numbers, dates as date-times, other fields as their text.
    void exportar_excel2(platform::db::Query& Q_Registro, const QString& caminho);
    // The same file with the columns widened to their texts; 0 columns: all the fields.
    void exportar_excel(platform::db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void exportar_pdf(platform::report::Report& ppRelatorio, const QString& caminho);
    void AbrePlanilha(const QString& arquivo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Print_Form5* F_Print_Form5;
