#pragma once
// The rules both mapping passes share for the supplier's codes of an item: the company's
// code for each by the entry category's tables (CFOP, ICMS, IPI, PIS/COFINS), with no window
// inside. The statements run on "Data_Base", once per distinct code while a mapping pass runs
// (RespostasDaPassagem.h), every time outside one. None: the category maps no such code.
//
//     const MapeamentoCategoria m(categoria, {.cfopSoNumeros = true});   // the third window's
//     c("IcmsPara").setAsString(m.icms(cst).value_or(QString()));
//
// A supplier's CFOP goes to the statement as the text it is.
#include <QString>
#include <QVariant>

#include <optional>

namespace xml_import {

// The supplier's code as the grid shows it: every "-1" removed.
QString codigoSemMenosUm(QString codigo);
// An IPI code as the mapping table keys it: no ".", zeros in front up to three characters.
QString codigoIpiDaTabela(QString codigo);

class MapeamentoCategoria {
public:
    // Where the windows differ.
    struct Variante {
        // A CFOP that is no number (digits only, a final newline allowed) has no row and is not
        // looked up (the table keys the CFOP as a number): the third and second windows.
        bool cfopSoNumeros = false;
    };

    MapeamentoCategoria(QVariant categoria, Variante variante);

    // The company's CFOP as the table gives it (a number).
    std::optional<QVariant> cfop(const QString& cfop) const;
    std::optional<QString> icms(const QString& cst) const;
    // The supplier's IPI code as the document gives it (codigoIpiDaTabela is applied here).
    std::optional<QString> ipi(const QString& cst) const;
    std::optional<QString> pisCofins(const QString& cst) const;

    // The company's PIS/COFINS code with the code's default rates for the company's incidence
    // (non-cumulative when INCIDENCIA_TRIB_PIS_COFINS is 1 or unset, else cumulative); a rate
    // the situation does not give is 0.
    struct PisCofinsComAliquotas {
        QString codigo;
        double aliquotaPis = 0, aliquotaCofins = 0;
    };
    std::optional<PisCofinsComAliquotas> pisCofinsComAliquotas(const QString& cst, double empresa) const;

private:
    std::optional<QVariant> mapeado(const char* tabela, const char* de, const char* para, const QString& codigo) const;
    const QVariant m_categoria;
    const Variante m_variante;
};

} // namespace xml_import
