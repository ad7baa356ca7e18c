#pragma once
// The tax treatment of an item at the save of the mapping windows, with no window inside:
// which of its taxes the company's situations credit (KORVA_FIS.SITUACAO_TRIBUTARIA_IPI,
// SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS_COFINS on "Data_Base", each code read once per
// save), with the rates, bases and values that go with them, from the item's row of the
// mapping (RxMemoryDataAux's columns: ProdutoValor, DescontoItem, IpiPara, AliquotaIPI, ...).
//
//     TributacaoItemEntrada tributacao({.cte = false, .totalDocumento = 0});
//     const TributosGravados t = tributacao.tributos(RxMemoryDataAux);   // the current row
//     if (tributacao.geraCustoMedio()) ...                                // some tax credits
//
// A base the row lacks (0) is the item's value less its discount plus its expenses and
// freight, each rounded to the cent first, and is written back into the row (posted) where
// the window's variant says so. An unknown situation code credits its tax.
#include <QString>

#include <map>
#include <memory>

namespace platform::db {
class Dataset;
class Query;
} // namespace platform::db

namespace xml_import {

class CamposDoConjunto;

// What the item's taxes write: the credits of the situations and their rates, bases and values.
struct TributosGravados {
    double valorIpi = 0;            // the row's IPI value as the pass left it
    double aliquotaIpiNfe = 0, baseIpi = 0, valorIpiNfe = 0;
    int creditaIpi = 0;
    double icms = 0, valorIcmsNfe = 0, baseIcms = 0, baseIcmsSt = 0;
    int creditaIcms = 0, creditaIcmsSt = 0;
    QString pis, cofins;            // the situations written (PIS takes COFINS's when it has none)
    bool creditaPis = false, creditaCofins = false;
    double aliquotaPis = 0, aliquotaCofins = 0, basePis = 0, baseCofins = 0, valorPisNfe = 0, valorCofinsNfe = 0;
};

class TributacaoItemEntrada {
public:
    // The document and the window's variant.
    struct Regras {
        bool cte = false;
        double totalDocumento = 0;           // vTPrest of a CT-e, vNF of an NF-e
        bool baseCteDoDocumento = true;      // a CT-e item's ICMS and IPI bases are the document's total
        bool valoresNfeCalculados = true;    // IPI, PIS and COFINS values are rate x base / 100 when the rate is above 0
        bool basesPisCofinsPeloPis = false;  // a PIS base of 0 gives both taxes the computed base, a CT-e's too
                                             // (off: each its own, an NF-e's only)
        bool basesVaziasPeloValor = false;   // a base still 0 at the end is the value less the discount
    };

    explicit TributacaoItemEntrada(Regras regras);
    ~TributacaoItemEntrada();
    TributacaoItemEntrada(const TributacaoItemEntrada&) = delete;
    TributacaoItemEntrada& operator=(const TributacaoItemEntrada&) = delete;

    // The current row's treatment; the bases computed for it are written into the row.
    TributosGravados tributos(platform::db::Dataset& linha);
    // Whether a tax of any row so far credits (the invoice's average cost is then refreshed).
    bool geraCustoMedio() const { return m_geraCustoMedio; }

private:
    struct Situacao {
        bool existe = false;
        qint64 tipo = 0, outro = 0;   // kind of taxation; ICMS: substitution, PIS/COFINS: taxed at rate zero
    };
    Situacao situacao(std::map<QString, Situacao>& lidas, const QString& sql, const QString& codigo);
    void ipi(platform::db::Dataset& linha, TributosGravados& t);
    void icms(platform::db::Dataset& linha, TributosGravados& t);
    void pisCofins(platform::db::Dataset& linha, TributosGravados& t);
    void escreve(platform::db::Dataset& linha, const char* coluna, double v);
    CamposDoConjunto& campos(platform::db::Dataset& linha);   // the row's columns, each found once

    const Regras m_regras;
    double m_baseCalculada = 0;
    bool m_geraCustoMedio = false;
    std::map<QString, Situacao> m_situacoesIpi, m_situacoesIcms, m_situacoesPisCofins;
    std::map<QString, std::unique_ptr<platform::db::Query>> m_consultas;
    std::unique_ptr<CamposDoConjunto> m_campos;
};

} // namespace xml_import
