#pragma once
// The items of the save of the mapping windows, with no window inside: each grouped row of
// the mapping (RxMemoryDataAux) becomes an item of the invoice (KORVA_MAT.ITEM_ENTRADA) with
// its tax treatment (TributacaoItemEntrada.h), written through one statement prepared for the
// whole save and queued on a server to travel with the save's next statement. The items'
// numbers come from KORVA_MAT.SQ_ITEM_ENTRADA, all taken at the first row; the materials'
// stock warehouses, IPI-in-ICMS-base flags and purchase factors are read for all the rows
// before the first. The window answers what only it can say (JanelaDaGravacaoItens).
//
//     GravacaoItensEntrada(RxMemoryDataAux, parametros, *this).grava();
//
// A warehouse the window refuses ends the save silently (db::Abort, its message shown); any
// other failure raises, with what was written left to the caller's transaction.
#include "xml_import/TributacaoItemEntrada.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace platform::db {
class Dataset;
class Query;
} // namespace platform::db

namespace xml_import {

class CamposDoConjunto;
class InsercaoItemEntrada;

// The rates an item was written with (ALIQUOTA_ICMS_NFE, ALIQUOTA_IPI_NFE, ALIQUOTA_PIS,
// ALIQUOTA_COFINS), which a CT-e's import parameter learns.
struct AliquotasDoItem {
    double icms = 0, ipi = 0, pis = 0, cofins = 0;
};

// What the save asks the window, row by row.
class JanelaDaGravacaoItens {
public:
    virtual ~JanelaDaGravacaoItens() = default;
    // A warehouse the material's stock rows do not hold: false (its message shown) refuses it.
    virtual bool almoxarifadoDoMaterial(double almoxarifado, double material) = 0;
    // A unit first met in the save; raises when it does not exist.
    virtual void validaUnidade(const QString& unidade) = 0;
    // The item's quantity in its purchase unit, when no factor was read up front.
    virtual double quantidadeNaUnidade(double material, double quantidade, double convertida, const QString& unidade) = 0;
    // A tax of the row credits: the invoice's average cost is refreshed after the save.
    virtual void creditaImposto() = 0;
    // A CT-e's row was written: its import parameters are learnt with the rates written.
    virtual void aprendeParametrosCte(const AliquotasDoItem& aliquotas) = 0;
};

struct ParametrosGravacaoItens {
    double nota = 0;                     // SEQUENCIAL_NOTA_ENTRADA of the invoice
    double empresa = 0;
    TributacaoItemEntrada::Regras tributacao;   // the document (CT-e or not, its total) and the tax variant
    bool quantidadePorConversao = false; // the category records the rows' converted quantities (no purchase factor)
    bool impostoEntradaAutomatico = false; // the entry-tax rules gave the codes: the rules' ids, nothing released
    bool apontaRetornoRemessa = false;   // the category records returns: the remittance invoice of the row
    // The window's variant of the item's columns.
    bool destacaIpiDoMaterial = true;    // DESTACA_IPI_BASE_CALCULO_ICMS is the material's flag (off: 0)
    bool quantidadeNoItem = false;       // QUANTIDADE is the converted quantity (off: empty)
    bool valorTotalComIpi = true;        // VALOR_TOTAL adds the item's IPI
    bool unidadeEntradaEstoque = true;   // UNIDADE_ENTRADA is the material's stock unit (off: the row's unit)
    bool situacaoIcmsNoItem = false;     // SITUACAO_TRIBUTARIA_ICMS is the company's ICMS code (off: empty)
};

class GravacaoItensEntrada {
public:
    GravacaoItensEntrada(platform::db::Dataset& linhas, const ParametrosGravacaoItens& parametros, JanelaDaGravacaoItens& janela);
    ~GravacaoItensEntrada();
    GravacaoItensEntrada(const GravacaoItensEntrada&) = delete;
    GravacaoItensEntrada& operator=(const GravacaoItensEntrada&) = delete;

    // Every row of `linhas`, in its order.
    void grava();

private:
    void leMateriais();
    void leFatoresCompra();
    double quantidadeNaUnidade(double convertida);
    void gravaLinha();
    double numeroDoItem();
    std::pair<QVariant, QVariant> creditosCfop(const QString& cfop);
    QVariant destacaIpi(const QString& material);
    void insere(double item, const TributosGravados& t);
    platform::db::Query& consulta(const QString& sql);

    const ParametrosGravacaoItens p;
    JanelaDaGravacaoItens& w;
    platform::db::Dataset& g;
    std::unique_ptr<CamposDoConjunto> m_campos;
    CamposDoConjunto& c;
    TributacaoItemEntrada m_tributacao;
    std::map<QString, std::unique_ptr<platform::db::Query>> m_consultas;
    std::map<QString, std::pair<QVariant, QVariant>> m_creditosCfop;
    std::unique_ptr<InsercaoItemEntrada> m_insercao;
    int m_linhas = 0;
    std::map<std::pair<double, QString>, double> m_fatores;   // (material, unit) -> purchase factor
    std::vector<qint64> m_numeros;
    size_t m_proximo = 0;
    std::set<qlonglong> m_materiaisLidos;
    std::map<qlonglong, std::vector<QVariant>> m_destaca;
    std::set<std::pair<double, double>> m_estoques;   // (material, warehouse)
    std::set<QString> m_unidadesValidas;
};

} // namespace xml_import
