#pragma once
// The search bar of the incoming-invoice list, as plain functions: the column each field
// searches on each tab, the condition that replaces the marker "/*FILTRO*/" (the typed
// value always travels bound as :PESQUISA), the status parameters of the invoice list and
// the invoice list's own SQL text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace nota_entrada {

enum class Aba { NotasEntrada, ImportacaoXML, MultiCte };

inline const QString MarcadorFiltro = QStringLiteral("/*FILTRO*/");
inline const QString ParametroPesquisa = QStringLiteral("PESQUISA");

QStringList CamposPesquisa();      // "Documento", "Chave de Acesso", "Código Emitente", ...
QStringList OperadoresPesquisa();  // "Contendo", "Iniciado", "Finalizado", "=", "<", ...

// The column (or expression) a field searches on a tab; empty for an unknown field.
QString ColunaPesquisa(Aba aba, const QString& campo);

struct CondicaoPesquisa {
    bool valida = true;        // false: the text does not fit the field (see mensagem)
    QString mensagem;          // the information shown when it is not valid
    QString sql;               // " AND <column> <operator> :PESQUISA", empty for no text
    QVariant valor;            // the bound value (pattern for LIKE, number or text)
    bool pesquisaChave = false;   // a non-empty access-key search: no status or date filter
};

// The condition for a field, an operator and the typed text. Documento and Código Emitente
// must be numbers; the access key and the CPF/CNPJ keep their digits only.
CondicaoPesquisa MontaCondicaoPesquisa(Aba aba, const QString& campo, const QString& operador, const QString& texto);

// Which statuses the list shows (the check boxes of "Situação").
struct SituacoesMarcadas {
    bool abertas = true, advertencia = true, divergentes = true, canceladas = false;
    bool denegadas = false, fechadas = false, agAnalise = true, analisado = true;
};

// The list parameters ABERTA ... ANALISADO as "S" or "N"; every one "S" when `todas`.
std::vector<std::pair<QString, QString>> ParametrosSituacao(const SituacoesMarcadas& s, bool todas);

// The invoice list (screen tag 1753): the marker "/*FILTRO*/" and the optional blocks
// CHAVE and DATA.
QString SQLNotaEntrada();

} // namespace nota_entrada
