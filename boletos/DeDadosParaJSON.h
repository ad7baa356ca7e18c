#pragma once
// The map from dataset columns to the JSON members of the boleto-registration platform: each
// entry names a column, the member that carries its value and the member's JSON type. Five
// lists, built once: CamposBoleto (the 58 members of one title), CamposImpressao (the print
// request), and CamposCedente, CamposConta, CamposConvenio (keys and types only).
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::db {
class Dataset;
}

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)), FTipoDoCampoJSON(ATipoDoCampoJSon)
    {
    }
    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    void SetNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

    // The member's value for the current row of the dataset, or nothing when the column's
    // kind gives no member.
    std::optional<nlohmann::ordered_json> ValorJson(const platform::db::Dataset& dados) const;

private:
    QString FNomeColunaDataSet, FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered list of (key, entry); lookup by key ignores case.
class ListaCampos {
public:
    void adiciona(const QString& chave, std::unique_ptr<TDeDadosParaJSON> entrada);
    const TDeDadosParaJSON* procura(const QString& chave) const;
    int count() const { return int(m_itens.size()); }
    const TDeDadosParaJSON& operator[](int i) const { return *m_itens[size_t(i)].second; }
    const QString& chave(int i) const { return m_itens[size_t(i)].first; }

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_itens;
};

const ListaCampos& CamposBoleto();
const ListaCampos& CamposImpressao();
const ListaCampos& CamposCedente();
const ListaCampos& CamposConta();
const ListaCampos& CamposConvenio();

// The members of a list for the current row, in list order, added to the object.
void AdicionaMembros(const ListaCampos& lista, const platform::db::Dataset& dados, nlohmann::ordered_json& objeto);
