#pragma once
// What one mapping pass of the third mapping window reads again for every item that shares
// its keys (the entry-tax rules, the category, the category's mapping rows): kept from the
// pass's start to its end, during which nothing the pass reads is written.
//
//     PassagemDeMapeamento passagem;   // in buscaDeParaCategoria, for the whole pass
//     primeiraLinha(respostasDaPassagem(), sql, valores);   // once per distinct set of values
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QHashFunctions>

#include <unordered_map>
#include <optional>
#include <vector>

namespace xml_import {

// The keys hold a statement's whole text, then its values: hashed by their length and their
// last 64 characters (the values and the statement's end), the few hundred characters of the
// text before them are read only by the comparison of keys of equal hash. Hashing the whole
// key was most of the cost of a lookup.
struct HashDaChave {
    size_t operator()(const QString& k) const noexcept
    {
        return qHash(QStringView(k).right(64), size_t(k.size()));
    }
};

struct RespostasDaPassagem {
    std::unordered_map<QString, QVariantList, HashDaChave> regras;
    std::unordered_map<QString, std::optional<QVariantMap>, HashDaChave> linhas;
    std::unordered_map<QString, std::vector<QVariant>, HashDaChave> colunas;   // the first column of every row
};

// The answers of the pass running now (a pass runs to its end on the window's thread), null
// outside a pass.
RespostasDaPassagem* respostasDaPassagem();

// A pass's scope: its answers live as long as it does.
class PassagemDeMapeamento {
public:
    PassagemDeMapeamento();
    ~PassagemDeMapeamento();
    PassagemDeMapeamento(const PassagemDeMapeamento&) = delete;
    PassagemDeMapeamento& operator=(const PassagemDeMapeamento&) = delete;

private:
    RespostasDaPassagem m_respostas;
    RespostasDaPassagem* m_anterior;
};

// The key of a statement or a rule with its values (each with its type).
QString chaveDaResposta(const QString& texto, const std::vector<QVariant>& valores);

// The first row of a statement through the pass's answers: run once per distinct set of
// values while a pass runs (respostas not null), every time without one.
std::optional<QVariantMap> primeiraLinha(RespostasDaPassagem* respostas, const QString& sql,
                                         const std::vector<QVariant>& valores);

// The first column of every row of a statement, through the pass's answers as primeiraLinha.
std::vector<QVariant> primeiraColuna(RespostasDaPassagem* respostas, const QString& sql, const std::vector<QVariant>& valores);

} // namespace xml_import
