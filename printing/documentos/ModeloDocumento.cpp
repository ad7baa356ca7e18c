/*
 * Reads document models, their parameters and their queries from the database, and prepares the
 * query components of one print run. ConsultasModelo::cria builds a query and data source for each
 * stored command, atribui puts the controls' values into the parameters, and abre opens a query
 * with its name added to any failure. In the Transporte style, masters open their details through
 * mestreRolou as they scroll. Rows for list parameters go through gravaListas, with an
 * EscopoChaves meant to be alive around both the writing and the queries that read them.
 */
#include "printing/documentos/ModeloDocumento.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "shell/U_KORVA.h"

#include <QDateTime>

namespace documentos {

using platform::db::FieldKind;
using platform::db::Query;

// Upper-casing first makes the match independent of case, accented letter included. An unknown
// word gives Nenhum, not an error.
TipoControle tipoControle(const QString& tipo)
{
    const QString t = tipo.toUpper();
    if (t == u"CARACTER" || t == u"NUMÉRICO")
        return TipoControle::Texto;
    if (t == u"DATA")
        return TipoControle::Data;
    if (t == u"LISTA DE VALORES")
        return TipoControle::Lista;
    return TipoControle::Nenhum;
}

// "Lista de Valores" has no entry here: such a parameter gets a list control but remains Unknown,
// and cria then leaves its kind alone.
FieldKind tipoParametroConsulta(const QString& tipo)
{
    if (tipo == u"Caracter")
        return FieldKind::Text;
    if (tipo == u"Numérico")
        return FieldKind::Float;
    if (tipo == u"Data")
        return FieldKind::DateTime;
    return FieldKind::Unknown;
}

// The argument is pasted into the SQL, so it must be the alias the enclosing query gives to
// modelo_documento: with "M" the folder test ends in "= M.ID_GRUPO_DOCUMENTO_PASTA". EXISTS keeps
// a model to one row even when the user reaches its folder through several groups.
QString filtroGrupoUsuario(const QString& m)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM korva.grupo_documento_pasta GP"
                          " JOIN korva.grupo_documento_usuario GU ON GU.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO"
                          " WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = %1.ID_GRUPO_DOCUMENTO_PASTA"
                          " AND GU.USUARIO LIKE TRIM(USER))")
        .arg(m);
}

// With the user filter on, a model that does not exist and one the user may not use give the same
// empty result, so the caller cannot tell them apart.
std::optional<LinhaModelo> leModelo(double id, bool soDoUsuario)
{
    Query q(QStringLiteral("SELECT M.ID_MODELO_DOCUMENTO, M.DESCRICAO, M.TIPO, M.NOME_ARQUIVO, M.MODELO"
                           " FROM korva.modelo_documento M WHERE M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO")
            + (soDoUsuario ? QStringLiteral(" AND ") + filtroGrupoUsuario(QStringLiteral("M")) : QString()));
    q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsFloat(id);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    LinhaModelo l;
    l.id = q.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).asFloat();
    l.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    l.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    l.nomeArquivo = q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    l.modelo = q.fieldByName(QStringLiteral("MODELO")).asBytes();
    return l;
}

// The alias MODELO in the table text is the one that the column names and the group filter refer
// to; all of them have to change together.
QVariant descricaoModelo(const QString& id)
{
    return BuscaValor(QStringLiteral("korva.modelo_documento MODELO"), QStringLiteral("MODELO.DESCRICAO"),
                      QStringLiteral("MODELO.ID_MODELO_DOCUMENTO"), filtroGrupoUsuario(QStringLiteral("MODELO")),
                      id.trimmed());
}

std::vector<ParametroModelo> parametrosModelo(double id, bool incluiInternos)
{
    // NVL makes a parameter with a null PARAMETRO_INTERNO count as a shown one.
    Query q(QStringLiteral("SELECT P.* FROM korva.modelo_documento_parametro P"
                           " WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO")
            + (incluiInternos ? QString() : QStringLiteral(" AND NVL(P.PARAMETRO_INTERNO, 0) = 0"))
            + QStringLiteral(" ORDER BY P.ORDEM"));
    q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsFloat(id);
    q.open();
    std::vector<ParametroModelo> r;
    for (q.first(); !q.eof(); q.next()) {
        ParametroModelo p;
        p.idConsulta = int(q.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_QUERY")).asInteger());
        p.nome = q.fieldByName(QStringLiteral("NOME")).asString();
        p.label = q.fieldByName(QStringLiteral("LABEL")).asString();
        p.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
        const platform::db::Field& def = q.fieldByName(QStringLiteral("VALOR_DEFAULT"));
        // A null default stays an invalid QVariant, apart from any stored text. cria tests
        // isValid() to decide whether there is a default to apply.
        p.valorDefault = def.isNull() ? QVariant() : QVariant(def.asString());
        p.tamanho = int(q.fieldByName(QStringLiteral("TAMANHO")).asInteger());
        p.ordem = int(q.fieldByName(QStringLiteral("ORDEM")).asInteger());
        p.pesquisaDescricao = q.fieldByName(QStringLiteral("PESQUISA_DESCRICAO")).asInteger() == 1;
        p.interno = q.fieldByName(QStringLiteral("PARAMETRO_INTERNO")).asInteger() != 0;
        r.push_back(p);
    }
    return r;
}

// The inner join yields no row for a parameter without a search query, so that case and an unknown
// name both give an empty string.
QString comandoPesquisaParametro(double idModelo, const QString& nome)
{
    Query q(QStringLiteral("SELECT Q.COMANDO_SQL FROM korva.modelo_documento_query Q"
                           " JOIN korva.modelo_documento_parametro P"
                           "   ON P.ID_MODELO_DOCUMENTO_QUERY = Q.ID_MODELO_DOCUMENTO_QUERY"
                           " WHERE UPPER(P.NOME) = UPPER(:NOME) AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"));
    q.paramByName(QStringLiteral("NOME")).setAsString(nome);
    q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsFloat(idModelo);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("COMANDO_SQL")).asString();
}

void gravaListas(const std::vector<ListaControle>& listas)
{
    for (const ListaControle& l : listas) {
        // The clearing comes first and also runs for a list with no lines, so lines written
        // earlier under the same key do not stay behind.
        LimpaClausulaIn(l.ordem);
        for (const QString& linha : l.linhas)
            InsereClausulaIn(l.ordem, linha);
    }
}

EscopoChaves::EscopoChaves()
    : m_tx(std::make_unique<platform::db::TransactionIfNone>(
          *platform::db::Database::byAlias(QStringLiteral("Data_Base"))))
{
}

// Defined here, not in the header, because the header only forward-declares TransactionIfNone and
// unique_ptr needs the complete type to destroy it.
EscopoChaves::~EscopoChaves() = default;

ConsultaModelo::ConsultaModelo() = default;
ConsultaModelo::~ConsultaModelo()
{
    // The pipeline and the data source observe the query: they go first.
    pp.reset();
    ds.reset();
    qry.reset();
}
// A move passes on the pointers only; the query and data source stay at their addresses. What was
// built on c.qry in cria thus remains valid when the vector grows.
ConsultaModelo::ConsultaModelo(ConsultaModelo&&) noexcept = default;
ConsultaModelo& ConsultaModelo::operator=(ConsultaModelo&&) noexcept = default;

QString mensagemFalhaConsulta(const QString& mensagemBanco, const QString& nomeConsulta)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the database's
    // message is not taken for a placeholder.
    return QStringLiteral("%1 (consulta %2)").arg(mensagemBanco, nomeConsulta);
}

ConsultasModelo::ConsultasModelo(Estilo estilo) : m_estilo(estilo) {}

ConsultasModelo::~ConsultasModelo() { libera(); }

QString ConsultasModelo::prefixo() const
{
    return m_estilo == Estilo::Documento ? QStringLiteral("RBqry_") : QStringLiteral("RBspd_");
}

void ConsultasModelo::cria(double idModelo, bool pipelines)
{
    // Starts from nothing, so calling cria again replaces the components of the earlier model
    // instead of adding to them.
    libera();
    m_idModelo = idModelo;
    Query q(QStringLiteral("/*PRG #7730*/ SELECT Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL,"
                           " QM.NOME NOME_MASTER"
                           " FROM korva.modelo_documento_query Q"
                           " LEFT JOIN korva.modelo_documento_query QM"
                           "   ON QM.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER"
                           " WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO AND NVL(Q.PESQUISA, 0) = 0"
                           " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY"));
    q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsFloat(idModelo);
    q.open();
    std::vector<ParametroModelo> parametros;
    // In the Transporte style this list stays empty, and the parameter loop below does nothing.
    if (m_estilo == Estilo::Documento)
        parametros = parametrosModelo(idModelo, true);
    for (q.first(); !q.eof(); q.next()) {
        ConsultaModelo c;
        c.id = q.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_QUERY")).asFloat();
        c.nome = q.fieldByName(QStringLiteral("NOME")).asString();
        c.nomeMaster = q.fieldByName(QStringLiteral("NOME_MASTER")).asString();
        c.qry = std::make_unique<Query>();
        c.qry->setSql(q.fieldByName(QStringLiteral("COMANDO_SQL")).asString());
        for (const ParametroModelo& p : parametros) {
            platform::db::Param* par = c.qry->params().findParam(p.nome);
            // The parameters belong to the model as a whole, and a given query may use only some
            // of them.
            if (!par)
                continue;
            const FieldKind k = tipoParametroConsulta(p.tipo);
            if (p.interno) {
                // Typed, without a value from the window: the query reads NULL.
                par->setNull();
            } else if (p.valorDefault.isValid()) {
                if (k == FieldKind::DateTime) {
                    // A default of "31/12/2020" becomes midnight of that day. Text in another form
                    // gives an invalid date, and the parameter is left without a value.
                    const QDateTime d = QDateTime(QDate::fromString(p.valorDefault.toString(), QStringLiteral("dd/MM/yyyy")), {});
                    if (d.isValid())
                        par->setAsDateTime(d);
                } else {
                    par->setAsString(p.valorDefault.toString());
                }
            }
            // The kind is set after the value, so that the stored type is the one that stands;
            // atribui keeps the kind across setAsString in the same way.
            if (k != FieldKind::Unknown)
                par->setKind(k);
        }
        c.ds = std::make_unique<platform::db::DataSource>(c.qry.get());
        if (pipelines)
            c.pp = std::make_unique<platform::report::DatasetPipeline>(*c.qry);
        m_consultas.push_back(std::move(c));
    }
    // A second pass, because a detail can be read before its master. If 3 has master 5, 5 has
    // master 7 and 7 has none, the order is 7, 3, 5, and 5 does not exist yet when 3 is created.
    if (m_estilo == Estilo::Transporte) {
        for (ConsultaModelo& c : m_consultas) {
            if (c.nomeMaster.isEmpty()) {
                const QString nome = c.nome;
                // The name is captured by value, since c is a reference into the vector. The
                // handler also holds this, so the object must outlive its queries.
                c.qry->afterScroll = [this, nome](platform::db::Dataset&) { mestreRolou(nome); };
            } else if (ConsultaModelo* m = busca(c.nomeMaster)) {
                c.qry->setDataSource(m->ds.get());
            }
        }
    }
}

void ConsultasModelo::libera()
{
    // Details first: they listen to their masters' data sources.
    for (auto it = m_consultas.rbegin(); it != m_consultas.rend(); ++it)
        if (it->qry)
            it->qry->setDataSource(nullptr);
    // No query refers to another one's data source any more, so the order in which the elements
    // are destroyed does not matter.
    m_consultas.clear();
}

// The keys of controles must be upper-cased, as the lookup upper-cases only the parameter's name.
// Parameters without a control keep what cria gave them.
void ConsultasModelo::atribui(const std::map<QString, ValorControle>& controles)
{
    for (ConsultaModelo& c : m_consultas) {
        // Closed before its parameters change, so that the next abre runs the query with the new
        // values instead of finding it already active.
        c.qry->close();
        for (platform::db::Param& p : c.qry->params()) {
            auto it = controles.find(p.name().toUpper());
            if (it == controles.end())
                continue;
            const ValorControle& v = it->second;
            if (p.kind() == FieldKind::DateTime) {
                // A date-time parameter never takes text: a control that holds no date gives it a
                // null date-time.
                p.setAsDateTime(v.ehData ? QDateTime(v.data, {}) : QDateTime());
            } else {
                const FieldKind k = p.kind();
                p.setAsString(v.texto);
                if (k != FieldKind::Unknown)
                    p.setKind(k);
            }
        }
    }
}

// The pointer refers to an element of m_consultas and is good only until the next cria or libera.
// When names repeat, the first in load order is found.
ConsultaModelo* ConsultasModelo::busca(const QString& nome)
{
    for (ConsultaModelo& c : m_consultas)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::vector<ConsultaModelo*> ConsultasModelo::mestres()
{
    std::vector<ConsultaModelo*> r;
    for (ConsultaModelo& c : m_consultas)
        if (c.nomeMaster.isEmpty())
            r.push_back(&c);
    return r;
}

// A query that is already active is left as it is. On failure the error is thrown again with the
// query's name in the message and the same SQL text.
void ConsultasModelo::abre(ConsultaModelo& c)
{
    try {
        if (!c.qry->active())
            c.qry->open();
    } catch (const platform::db::Error& e) {
        throw platform::db::Error(mensagemFalhaConsulta(e.message(), c.nome), e.sql());
    }
}

// Called by a master's afterScroll. It opens only details that are still closed, so later scrolls
// do not open them a second time.
void ConsultasModelo::mestreRolou(const QString& nomeMaster)
{
    for (ConsultaModelo& c : m_consultas) {
        if (c.nomeMaster.compare(nomeMaster, Qt::CaseInsensitive) != 0)
            continue;
        try {
            if (!c.qry->active())
                c.qry->open();
        } catch (const platform::db::Error&) {
            // A detail that cannot open is left out of this row, as the other details go on.
        }
    }
}

} // namespace documentos
