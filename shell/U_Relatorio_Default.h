#pragma once
// The report templates of the listings and single reports: A4 portrait, margins of 10 mm,
// a page header with the company logo (QRImage1), the title (QRLabel1) and a line, and a
// page footer with "KORVA - Sistemas Corporativos", "Emissão:" and the print date and time,
// "Página:" and the page number. TF_Relatorio_Default prints nothing for an empty dataset;
// TF_Relatorio_Default5 prints its header and footer even then. The logo is the session
// company's, read once per run.
#include "platform/report/Report.h"

// Report units of the templates: screen pixels at 96 dpi, as the grids measure columns.
inline double UnidadesParaMm(double unidades) { return unidades * 25.4 / 96.0; }

class TF_Relatorio_Default {
public:
    explicit TF_Relatorio_Default(bool variante5 = false);
    virtual ~TF_Relatorio_Default();
    TF_Relatorio_Default(const TF_Relatorio_Default&) = delete;
    TF_Relatorio_Default& operator=(const TF_Relatorio_Default&) = delete;

    platform::report::Report& Relatorio() { return m_relatorio; }
    platform::report::Element& QRLabel1() { return *m_titulo; }
    bool LogotipoCarregado() const { return m_logoCarregado; }
    void CarregaLogotipo();

protected:
    platform::report::Report m_relatorio;
    platform::report::Element* m_titulo = nullptr;
    platform::report::Element* m_logo = nullptr;
    bool m_logoCarregado = false;
};
