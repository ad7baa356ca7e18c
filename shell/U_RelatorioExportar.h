#pragma once
// TF_RelatorioExportar: the export dialog ("Exportar") of a query or a report: the format
// ("Excel" or "PDF") and the path (the file button's choice without an extension gets
// ".xlsx"); "&Salvar" writes the file through TF_Print_Form5's exports (the PDF path gets
// ".pdf" appended).
#include "shell/C_Consult_Form5.h"

#include <memory>

class QComboBox;
class QLineEdit;
class TF_Print_Form5;
namespace platform::ui {
class Button;
}
namespace platform::db {
class Query;
}
namespace platform::report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    explicit TF_RelatorioExportar(QWidget* owner = nullptr);
    ~TF_RelatorioExportar() override;

    void FormShow5();
    void b_arquivoClick();
    void B_SalvarClick();

    void setQ_Registro(platform::db::Query* registro);
    void setPpRelatorio(platform::report::Report* relatorio);
    void setNumeroTotalColunas(int colunas);

private:
    std::unique_ptr<TF_Print_Form5> m_print;
    struct Private;
    std::unique_ptr<Private> d;
};
