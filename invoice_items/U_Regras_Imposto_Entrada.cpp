/*
 * Finds the entry-tax rule that best fits an invoice item, and answers whether automatic entry
 * taxation applies and how the invoice's party is classified. Each tax describes its optional keys
 * and priority levels as data; montaSql turns them into one statement, built on first use and then
 * kept, and busca binds the values and reads at most one row. The row comes back as a plain list
 * whose positions are the enums of the header, so the column lists here and those enums have to
 * change together. Callers test the answer with RegraEncontrada before reading further positions.
 */
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <initializer_list>

using namespace Qt::StringLiterals;
using platform::db::Query;

namespace {

// How one priority level compares an optional key of the rule with its parameter.
enum class Chave {
    Igual,       // the column equals the parameter (a null column never matches)
    Aberta,      // the rule leaves the key open: the column is null or 0
    Qualquer,    // the level puts no condition on the key
    IgualNvl,    // nvl(column, 0) = nvl(parameter, 0)
    EntidadeNvl, // nvl(column, 0) = parameter
};

// An optional key: the rule table's column and the bind name, given without the colon.
struct Coluna {
    const char* nome;
    const char* parametro;
};

// Returns the SQL test for one key, or an empty text when the level does not look at it. For
// id_entidade, Igual gives "id_entidade = :id_entidade" and Aberta gives "(id_entidade IS NULL OR
// id_entidade = 0)". The parentheses matter because the text is joined to others with AND.
QString condicao(const Coluna& c, Chave k)
{
    const QString col = QString::fromLatin1(c.nome);
    const QString par = u':' + QString::fromLatin1(c.parametro);
    switch (k) {
    case Chave::Igual:       return col + u" = "_s + par;
    // Written without NVL so that the key index also serves the open rules.
    case Chave::Aberta:      return u"("_s + col + u" IS NULL OR "_s + col + u" = 0)"_s;
    case Chave::Qualquer:    return {};
    // Null and 0 count as the same on both sides, so a rule with a null column matches a parameter
    // of 0.
    case Chave::IgualNvl:    return u"NVL("_s + col + u", 0) = NVL("_s + par + u", 0)"_s;
    // The parameter is compared as it is: 0 finds the rules without an entity, and a null
    // parameter finds nothing.
    case Chave::EntidadeNvl: return u"NVL("_s + col + u", 0) = "_s + par;
    }
    // Not reached for the listed values; it gives the function a result on the path after the
    // switch.
    return {};
}

// A null bound is open; otherwise the entry day must lie within the bounds' days. An
// empty entry date compares as unknown, so only rules without bounds match it.
const QString kVigencia =
    u"(data_inicial IS NULL OR TRUNC(data_inicial) <= TRUNC(:Data_entrada))"
    " AND (data_final IS NULL OR TRUNC(data_final) >= TRUNC(:Data_entrada))"_s;

// The list only refers to its elements and does not own them, so a Nivel may be used during the
// montaSql call it is written in but not stored.
struct Nivel {
    std::initializer_list<Chave> chaves;   // one per optional key, in the order of the keys
    const char* comentario;
};

// The union of one select per level, each with the constant column prioridade; the first
// row by level and then by id is the rule.
QString montaSql(const char* tabela, const char* id, const QString& chavesFixas,
                 std::initializer_list<Coluna> opcionais, std::initializer_list<Nivel> niveis,
                 const char* colunas)
{
    // The outer select names its columns, which fixes the order of the answer and keeps prioridade
    // out of it.
    QString sql = u"SELECT "_s + QString::fromLatin1(colunas) + u"\n  FROM ("_s;
    // Levels are numbered from 1 in the order they are written, so moving a level changes which
    // rule wins.
    int prioridade = 0;
    for (const Nivel& n : niveis) {
        ++prioridade;
        if (prioridade > 1) sql += u"\n UNION\n"_s;
        // The note is an SQL line comment: it has to stay on one line, and the line break that
        // starts the SELECT below is what ends it.
        if (n.comentario) sql += u"\n  -- "_s + QString::fromUtf8(n.comentario);
        sql += u"\n  SELECT p.*, %1 prioridade FROM %2 p WHERE "_s.arg(prioridade).arg(QString::fromLatin1(tabela));
        sql += chavesFixas;
        // Walks the columns in step with the level's keys. A level may not list more keys than
        // there are columns, or the iterator runs past the end; the order of both lists has to
        // agree.
        auto coluna = opcionais.begin();
        for (Chave k : n.chaves) {
            const QString c = condicao(*coluna++, k);
            if (!c.isEmpty()) sql += u" AND "_s + c;
        }
        // Validity is tested inside each level, so an expired specific rule drops out and a valid
        // general one can still win.
        sql += u" AND "_s + kVigencia;
    }
    // Oracle numbers rows before it sorts them, so the ROWNUM test has to stay outside the ordered
    // subquery. A rule that satisfies two levels appears twice, and its lower number counts. Rule
    // 90 on level 1 beats rule 12 on level 2; on the same level, 12 beats 90.
    sql += u"\n ORDER BY prioridade, "_s + QString::fromLatin1(id) + u")\n WHERE ROWNUM <= 1"_s;
    return sql;
}

// The eight levels are the combinations of three keys being equal or open, from none open to all
// open. For nature 1, classification 2 and fiscal classification 50, a rule that fills only the
// nature matches level 5 and one that fills only the fiscal classification matches level 6, so the
// nature rule wins whatever the ids. The column list follows enum RegraICMS.
const QString& sqlIcms()
{
    using K = Chave;
    static const QString sql = montaSql(
        "korva_fis.parametro_imp_ent_icms", "id_parametro_imp_ent_icms",
        u"sequencial_categoria_entrada = :sequencial_categoria_entrada AND uf_origem = :uf_origem"
        " AND uf_destino = :uf_destino"_s,
        {{"natureza_estabelecimento", "natureza_estabelecimento"},
         {"enquadramento_estabelecimento", "enquadramento_estabelecimento"},
         {"id_classificacao_fiscal", "id_classificacao_fiscal"}},
        {{{K::Igual, K::Igual, K::Igual}, "preferência para todos os campos encontrados"},
         {{K::Igual, K::Igual, K::Aberta}, "id_classificacao_fiscal não informado"},
         {{K::Igual, K::Aberta, K::Igual}, "enquadramento_estabelecimento não informado"},
         {{K::Aberta, K::Igual, K::Igual}, "natureza_estabelecimento não informada"},
         {{K::Igual, K::Aberta, K::Aberta}, "id_classificacao_fiscal e enquadramento_estabelecimento não informados"},
         {{K::Aberta, K::Aberta, K::Igual}, "natureza_estabelecimento e enquadramento_estabelecimento não informados"},
         {{K::Aberta, K::Igual, K::Aberta}, "natureza_estabelecimento e id_classificacao_fiscal não informados"},
         {{K::Aberta, K::Aberta, K::Aberta},
          "id_classificacao_fiscal, natureza_estabelecimento e enquadramento_estabelecimento não informados"}},
        "id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino,"
        " natureza_estabelecimento, enquadramento_estabelecimento, data_inicial, data_final,"
        " codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao,"
        " perc_st_interno, perc_st_mva, perc_st_reducao, aliquota_diferimento, usuario_criacao,"
        " data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal,"
        " aliquota_diferencial, credita_icms, credita_icms_st, credita_diferencial_aliquota,"
        " formato_icms_st_retido, aliquota_origem, aliquota_icms_interno");
    return sql;
}

// A rule that matches both the fiscal classification and the entity satisfies levels 1 and 2 and
// is ranked by the first. Rules with an open fiscal classification come last. The column list
// follows enum RegraIPI.
const QString& sqlIpi()
{
    using K = Chave;
    static const QString sql = montaSql(
        "korva_fis.parametro_imp_ent_ipi", "id_parametro_imp_ent_ipi",
        u"sequencial_categoria_entrada = :sequencial_categoria_entrada"_s,
        {{"id_classificacao_fiscal", "id_classificacao_fiscal"}, {"id_entidade", "id_entidade"}},
        {{{K::Igual, K::Igual}, nullptr},
         {{K::Igual, K::Qualquer}, nullptr},
         {{K::Aberta, K::Qualquer}, nullptr}},
        "id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade, data_inicial,"
        " data_final, codigo_situacao_tributaria, aliquota, usuario_criacao, data_criacao,"
        " usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_ipi, debita_ipi");
    return sql;
}

// Enquadramento outranks the entity. With enquadramento 2 and entity 70 on the same fiscal
// classification, a rule for 2 without an entity is found on level 2, while a rule for entity 70
// without enquadramento is found on level 3 and loses. The column list follows enum
// RegraPISCOFINS.
const QString& sqlPisCofins()
{
    using K = Chave;
    static const QString sql = montaSql(
        "korva_fis.parametro_imp_ent_piscofins", "id_parametro_imp_ent_piscofins",
        u"sequencial_categoria_entrada = :sequencial_categoria_entrada"_s,
        {{"id_classificacao_fiscal", "id_classificacao_fiscal"},
         {"enquadramento_estabelecimento", "enquadramento_estabelecimento"},
         {"id_entidade", "id_entidade"}},
        {{{K::Igual, K::IgualNvl, K::EntidadeNvl}, nullptr},
         {{K::Igual, K::IgualNvl, K::Aberta}, nullptr},
         {{K::Igual, K::Aberta, K::Igual}, nullptr},
         {{K::Igual, K::Qualquer, K::Qualquer}, nullptr},
         {{K::Aberta, K::Qualquer, K::Qualquer}, nullptr}},
        "id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, enquadramento_estabelecimento,"
        " id_entidade, data_inicial, data_final, codigo_base_credito, codigo_tipo_credito,"
        " codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, credito_presumido,"
        " usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal,"
        " credita_pis, credita_cofins");
    return sql;
}

// A bind value; nome has to equal a placeholder of the statement, without the colon.
struct Parametro {
    const char* nome;
    QVariant valor;
};

// Runs one lookup and copies its row into the answer. The statement has to contain :Data_entrada,
// which is bound here and not by the callers.
TRetornaRegra busca(const QString& sql, std::initializer_list<Parametro> parametros, const QDateTime& dataEntrada)
{
    // A statement of the connection rather than a dataset: the item editor runs the three
    // lookups on every material it takes, and the answer is one row read once.
    platform::db::Database* db = platform::db::Database::byAlias(u"Data_Base"_s);
    if (!db)
        throw platform::db::Error(u"Banco de dados \"Data_Base\" não encontrado"_s, sql);
    auto st = db->connection().prepare(sql);
    // One bind per name, although the same placeholder recurs in several branches of the union.
    for (const Parametro& p : parametros)
        st->bind(QString::fromLatin1(p.nome), p.valor);
    // The entry date travels as a date without time; an empty one as NULL.
    st->bind(u"Data_entrada"_s, dataEntrada.isValid() ? QVariant(QDateTime(dataEntrada.date(), QTime(0, 0))) : QVariant(),
             platform::db::FieldKind::DateTime);
    st->execute();
    // A single 0 instead of an empty list keeps position 0 readable, and RegraEncontrada reads it
    // as no rule. Other positions do not exist in this answer.
    if (!st->next())
        return {0};
    TRetornaRegra regra;
    const int colunas = st->columnCount();
    regra.reserve(colunas);
    // An invalid QVariant stands for null, so an unset rate can be told apart from a rate of 0.
    for (int i = 0; i < colunas; ++i)
        regra.append(st->isNull(i) ? QVariant() : st->value(i));
    return regra;
}

} // namespace

// The CASE turns the start date into 1 or 0, so a start date still in the future already counts as
// active; ImpostoEntradaAutomaticoAplicavel is the one that compares days.
bool ImpostoEntradaAutomaticoAtivo()
{
    Query q(u"SELECT CASE WHEN inicio_imposto_entrada_auto IS NOT NULL THEN 1 ELSE 0 END imposto_entrada_automatico"
            " FROM KORVA.CONFIG_KORVA"_s);
    q.open();
    return !q.isEmpty() && q.fieldByName(u"imposto_entrada_automatico"_s).asInteger() == 1;
}

QVariant InicioImpostoEntradaAutomatico()
{
    Query q(u"SELECT inicio_imposto_entrada_auto FROM KORVA.CONFIG_KORVA"_s);
    q.open();
    // Without a settings row there is no field value to read, so the result is the same null as
    // for an unset date.
    if (q.isEmpty())
        return {};
    const platform::db::Field& inicio = q.fieldByName(u"inicio_imposto_entrada_auto"_s);
    return inicio.isNull() ? QVariant() : QVariant(inicio.asDateTime());
}

// Reads the settings twice, once for the switch and once for the date, and skips the second read
// when the first test fails.
bool ImpostoEntradaAutomaticoAplicavel(const QDateTime& DataDocumento)
{
    if (!ImpostoEntradaAutomaticoAtivo() || !DataDocumento.isValid())
        return false;
    const QVariant inicio = InicioImpostoEntradaAutomatico();
    // The date is tested again because it comes from a separate read. With a start of the 10th at
    // 15:00, a document of the 10th at 08:00 applies, since the times are dropped.
    return inicio.isValid() && DataDocumento.date() >= inicio.toDateTime().date();
}

ClassificacaoParte ClassificacaoParteNota(double Categoria, double CodigoFornecedor, double CodigoCliente)
{
    // Scalar subqueries over DUAL return one row even when the category, supplier or customer is
    // not found; the column is then null, because the inner NVL only covers a row that exists. A
    // code that matched two rows would make the query fail.
    Query q(u"SELECT (SELECT NVL(T.DEVOLUCAO, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA T"
            "          WHERE T.SEQUENCIAL_CATEGORIA_ENTRADA = :categoria) DEVOLUCAO,"
            "        (SELECT NVL(F.NATUREZA_ESTABELECIMENTO, 0) FROM KORVA_MAT.FORNECEDOR F"
            "          WHERE F.CODIGO_FORNECEDOR = :fornecedor) NATUREZA,"
            "        (SELECT NVL(E.OPTANTE_SIMPLES, 0) FROM KORVA_MAT.FORNECEDOR F"
            "           JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
            "          WHERE F.CODIGO_FORNECEDOR = :fornecedor) SIMPLES_FORNECEDOR,"
            "        (SELECT NVL(E.OPTANTE_SIMPLES, 0) FROM KORVA_FIN.CLIENTE C"
            "           JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
            "          WHERE C.CODIGO_CLIENTE = :cliente) SIMPLES_CLIENTE,"
            "        (SELECT NVL(C.CONSUMIDOR_FINAL, 0) FROM KORVA_FIN.CLIENTE C"
            "          WHERE C.CODIGO_CLIENTE = :cliente) CONSUMIDOR_FINAL"
            "   FROM DUAL"_s);
    q.paramByName(u"categoria"_s).setAsFloat(Categoria);
    q.paramByName(u"fornecedor"_s).setAsFloat(CodigoFornecedor);
    q.paramByName(u"cliente"_s).setAsFloat(CodigoCliente);
    q.open();
    const auto valor = [&](const char* nome) { return int(q.fieldByName(QString::fromLatin1(nome)).asInteger()); };
    ClassificacaoParte c;
    // Taken from the supplier for return categories too; only enquadramento switches to the
    // customer.
    c.natureza = valor("NATUREZA");
    // Simples Nacional is tested before final consumer, so a customer flagged as both gives 2, not
    // 1. The final consumer flag has no effect outside return categories.
    if (valor("DEVOLUCAO") != 0)
        c.enquadramento = valor("SIMPLES_CLIENTE") == 1 ? 2 : valor("CONSUMIDOR_FINAL") == 1 ? 1 : 0;
    else
        c.enquadramento = valor("SIMPLES_FORNECEDOR") == 1 ? 2 : 0;
    return c;
}

// The emptiness test has to come first, because first() may not be called on an empty list. The
// [0] answer and a null id both give false.
bool RegraEncontrada(const TRetornaRegra& Regra)
{
    return !Regra.isEmpty() && Regra.first().isValid() && Regra.first().toDouble() > 0;
}

// The values are bound by name, so their order in the list is free. The names have to cover the
// fixed keys as well as the optional ones of sqlIcms.
TRetornaRegra BuscaRegraICMS(int Categoria, const QString& UfOrigem, const QString& UfDestino,
                             int NaturezaEstabelecimento, int EnquadramentoEstabelecimento,
                             int IdClassificacaoFiscal, const QDateTime& DataEntrada)
{
    return busca(sqlIcms(),
                 {{"sequencial_categoria_entrada", Categoria},
                  {"uf_origem", UfOrigem},
                  {"uf_destino", UfDestino},
                  {"natureza_estabelecimento", NaturezaEstabelecimento},
                  {"enquadramento_estabelecimento", EnquadramentoEstabelecimento},
                  {"id_classificacao_fiscal", IdClassificacaoFiscal}},
                 DataEntrada);
}

// Fiscal classification comes before entity; both are int, so swapped arguments would compile and
// look up the wrong rule.
TRetornaRegra BuscaRegraIPI(int Categoria, int IdClassificacaoFiscal, int IdEntidade, const QDateTime& DataEntrada)
{
    return busca(sqlIpi(),
                 {{"sequencial_categoria_entrada", Categoria},
                  {"id_classificacao_fiscal", IdClassificacaoFiscal},
                  {"id_entidade", IdEntidade}},
                 DataEntrada);
}

// Here enquadramento sits between the fiscal classification and the entity, while BuscaRegraICMS
// takes the fiscal classification after enquadramento. The compiler cannot catch a mix-up, since
// these are plain ints.
TRetornaRegra BuscaRegraPISCOFINS(int Categoria, int IdClassificacaoFiscal, int EnquadramentoEstabelecimento,
                                  int IdEntidade, const QDateTime& DataEntrada)
{
    return busca(sqlPisCofins(),
                 {{"sequencial_categoria_entrada", Categoria},
                  {"id_classificacao_fiscal", IdClassificacaoFiscal},
                  {"enquadramento_estabelecimento", EnquadramentoEstabelecimento},
                  {"id_entidade", IdEntidade}},
                 DataEntrada);
}
