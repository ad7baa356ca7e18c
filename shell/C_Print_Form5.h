#pragma once
// TF_Print_Form5: the variant-5 print base, with the same button guard as TF_Print_Form,
// the shared preview and the exports of a query or a report to a spreadsheet or a PDF
// file (TF_RelatorioExportar asks the format and the path).
#include "shell/C_Print_Form.h"

namespace platform::db {
class Query;
}
namespace platform::report {
class Report;
}

class TF_Print_Form5 : public platform::ui::Form {
public:
    explicit TF_Print_Form5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form5"));
    ~TF_Print_Form5() override;

    void FormCreate();
    void B_SairClick();
    virtual void B_VisualizaClick(QObject*) {}
    virtual void B_ImprimeClick(QObject*) {}
    void B_ConfiguraClick();
    void ExecutaVisualiza();
    void ExecutaImprime();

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
    QWidget* Cliente() const { return m_cliente; }

    std::function<void(QObject* Sender)> EventoVisualizaFilho;
    std::function<void(QObject* Sender)> EventoImprimeFilho;

    platform::db::Query* MainTable = nullptr;
    platform::report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    platform::ui::SpeedButton* B_Visualiza = nullptr;
    platform::ui::SpeedButton* B_Imprime = nullptr;
    platform::ui::SpeedButton* B_Exportar = nullptr;
    platform::ui::SpeedButton* B_Envia = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;

private:
    QWidget* m_cliente = nullptr;
    GuardaBotao m_guarda;
};

extern TF_Print_Form5* F_Print_Form5;
