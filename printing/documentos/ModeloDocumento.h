#pragma once
// Document models kept in the database (korva.modelo_documento with its queries and typed
// parameters): who may use a model, its row, its parameters, and the per-query components
// of one print run ("RBqry_" + NOME queries with their data sources and report pipelines).
// No widgets here: the windows gather the controls' values and hand them over.
#include "platform/db/Types.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {
class Database;
class DataSource;
class Query;
class TransactionIfNone;
} // namespace platform::db
namespace platform::report {
class DatasetPipeline;
}

namespace documentos {

// The control a parameter gets, by its upper-cased TIPO.
enum class TipoControle { Texto, Data, Lista, Nenhum };
TipoControle tipoControle(const QString& tipo);
// The type of the query parameter, by the exact stored word ("Caracter", "Numérico",
// "Data"); other words leave it untyped.
platform::db::FieldKind tipoParametroConsulta(const QString& tipo);

struct ParametroModelo {
    int idConsulta = 0;          // the parameter's search query, 0 when none
    QString nome;
    QString label;
    QString tipo;                // as stored
    QVariant valorDefault;
    int tamanho = 0;
    int ordem = 0;
    bool pesquisaDescricao = false;
    bool interno = false;
};

// The condition "the user may use model M.": the model's folder belongs to a document group
// that lists the session's login.
QString filtroGrupoUsuario(const QString& aliasModelo);

struct LinhaModelo {
    double id = 0;
    QString descricao;
    QString tipo;                // 'R' report template; anything else a word-processor file
    QString nomeArquivo;
    QByteArray modelo;
};
// The model row for the session's user (group filter) or any user; nothing when no row.
std::optional<LinhaModelo> leModelo(double id, bool soDoUsuario = true);
// DESCRICAO of a model the user may use; null when none.
QVariant descricaoModelo(const QString& id);
// The shown parameters of a model (not internal), in ORDEM; or all of them.
std::vector<ParametroModelo> parametrosModelo(double id, bool incluiInternos = false);
// COMANDO_SQL of the search query of the model's parameter of that name (any case); empty
// when none.
QString comandoPesquisaParametro(double idModelo, const QString& nome);

// The value of a parameter control as the data queries take it: a date field gives a date,
// the others their text (a list its whole text).
struct ValorControle {
    QString texto;
    QDate data;
    bool ehData = false;
};
// The lines of a list control, written to the key table under the list's ORDEM.
struct ListaControle {
    int ordem = 0;
    QStringList linhas;
};

// Clears each list's key and writes its lines as text, one row a line.
void gravaListas(const std::vector<ListaControle>& listas);

// Rows written to the key table for one run are seen by this connection only: they are
// written inside a transaction this guard starts (unless one is open) and rolls back when
// it ends, so two users printing the same model never read each other's lines.
class EscopoChaves {
public:
    EscopoChaves();
    ~EscopoChaves();
    EscopoChaves(const EscopoChaves&) = delete;
    EscopoChaves& operator=(const EscopoChaves&) = delete;
private:
    std::unique_ptr<platform::db::TransactionIfNone> m_tx;
};

// One data query of a model with its components.
struct ConsultaModelo {
    double id = 0;
    QString nome;
    QString nomeMaster;                 // empty for a master query
    std::unique_ptr<platform::db::Query> qry;
    std::unique_ptr<platform::db::DataSource> ds;
    std::unique_ptr<platform::report::DatasetPipeline> pp;
    ConsultaModelo();
    ~ConsultaModelo();
    ConsultaModelo(ConsultaModelo&&) noexcept;
    ConsultaModelo& operator=(ConsultaModelo&&) noexcept;
};

// The per-query components of one run. The model printer's style types and defaults the
// query parameters from the model's parameter rows; the transport style ("RBspd_") uses no
// parameter rows and links each detail query to its master's data source instead.
class ConsultasModelo {
public:
    enum class Estilo { Documento, Transporte };
    explicit ConsultasModelo(Estilo estilo = Estilo::Documento);
    ~ConsultasModelo();

    // Reads the model's data queries (PESQUISA 0 or null) in NVL(ID_QUERY_MASTER, 0) order
    // and creates their components, with report pipelines when asked.
    void cria(double idModelo, bool pipelines);
    // Discards every component, so that the next run creates them again.
    void libera();
    bool vazio() const { return m_consultas.empty(); }
    QString prefixo() const;             // "RBqry_" or "RBspd_"

    // Gives each query parameter the value of the control of the same name, when there
    // is one: a date-time parameter the control's date, any other the text.
    void atribui(const std::map<QString, ValorControle>& controles);

    std::vector<ConsultaModelo>& consultas() { return m_consultas; }
    ConsultaModelo* busca(const QString& nome);   // by NOME, any case
    // The master queries (no master of their own), in order.
    std::vector<ConsultaModelo*> mestres();

    // Opens a query, naming it in the failure: "<database message> (consulta NOME)".
    static void abre(ConsultaModelo& c);

private:
    void mestreRolou(const QString& nomeMaster);
    Estilo m_estilo;
    double m_idModelo = 0;
    std::vector<ConsultaModelo> m_consultas;
};

// The failure of a model query: the database's message with the query's NOME.
QString mensagemFalhaConsulta(const QString& mensagemBanco, const QString& nomeConsulta);

} // namespace documentos
