/*
 * Runs the card checkout operations of a sales order and records their results in the database.
 * Each public operation hands a row of constants to executa, which reads the order, applies the
 * checks, renews the token if it has run out, sends the request and passes the reply to the
 * matching recording function. Expected failures travel as Falha and come out as the returned
 * text, with "OK" meaning success. During an operation a global pointer directs the queries to the
 * session of its own checkout connection. A payment must have been looked up by link before it can
 * be captured or cancelled, because that lookup stores the order number used in those requests.
 */
#include "connectors/Cielo_API_Checkout.h"

#include "connectors/BrivantoCheckout_API_Conn.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QUrl>

#include <cmath>

#include <optional>

namespace Cielo_API_Checkout {

using namespace Qt::StringLiterals;
using BrivantoCheckout_API_Conn::Json;
using BrivantoCheckout_API_Conn::TAutenticacao;
using BrivantoCheckout_API_Conn::TBrivantoCheckoutConn;
using platform::db::Query;

namespace {

// A failure whose message becomes the operation's result.
struct Falha {
    QString mensagem;
};

// The connection of the running operation: its checkout connection's own session. Outside an
// operation (a caller's own question, AutorizacaoVigente) the shared connection.
platform::db::Database* g_bancoDaOperacao = nullptr;

// The functions below ask here instead of receiving a database, so the same code serves both a
// running operation and a question asked outside one.
platform::db::Database& banco()
{
    if (g_bancoDaOperacao) return *g_bancoDaOperacao;
    platform::db::Database* db = platform::db::Database::byAlias(u"Data_Base"_s);
    if (!db) throw Falha{u"Não foi possível conectar ao banco de dados."_s};
    return *db;
}

// Binds the operation's queries to the checkout connection it created, for its lifetime.
class BancoDaOperacao {
public:
    // Remembers the earlier pointer instead of clearing it at the end, so an operation started
    // inside another gives the outer one its database back.
    explicit BancoDaOperacao(platform::db::Database& db) : m_antes(g_bancoDaOperacao) { g_bancoDaOperacao = &db; }
    ~BancoDaOperacao() { g_bancoDaOperacao = m_antes; }
    BancoDaOperacao(const BancoDaOperacao&) = delete;
    BancoDaOperacao& operator=(const BancoDaOperacao&) = delete;

private:
    platform::db::Database* m_antes;
};

// Text that is not a number gives 0, and a fraction is cut: " 123 " gives 123, "12.7" gives 12,
// "abc" gives 0.
qint64 numeroDoPedido(const QString& id)
{
    bool ok = false;
    const double v = id.trimmed().toDouble(&ok);
    return ok ? qint64(v) : 0;
}

// ------------------------------------------------------------------ the order (TPedido)

// An amount (or a weight, with three decimals) as the checkout takes it: the digits of its
// Brazilian form, so 1234.5 is "123450".
QString digitos(const QString& expressao, bool peso = false)
{
    // Removing both separators makes the result independent of which of them the session uses. The
    // fixed decimals make the digits cents or thousandths: 0.5 becomes ",50" and then "50" as an
    // amount, or "500" as a weight. The mask has room for nine integer digits.
    return u"REPLACE(REPLACE(TO_CHAR(%1, '%2'), '.', ''), ',', '')"_s.arg(
        expressao, peso ? u"fm999G999G999D000"_s : u"fm999G999G999D00"_s);
}

// Average weight of one piece: the item's own average from stock, else the product's net weight,
// else 0.
const QString kMedia = u"NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))"_s;
const QString kUnidadePeso = u"NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA)"_s;
// A weighed quantity that is null or 0 counts as not weighed, and the ordered quantity takes its
// place.
const QString kPesoOuQuantidade = u"(CASE WHEN NVL(I.QUANTIDADE_PESO, 0) = 0 THEN I.QUANTIDADE ELSE I.QUANTIDADE_PESO END)"_s;

// The order's weight: shipped lines by what they weighed, pieces by their average weight.
QString pesoDoItem()
{
    // Ten pieces with an average of 2.5 weigh 25 before shipping; once shipped with a weighed
    // quantity of 26, they count as 26. A product not handled in pieces contributes its quantity
    // directly.
    return u"(CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN %1"
           " WHEN PR.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE * %2 ELSE NVL(I.QUANTIDADE, 0) END)"_s.arg(kPesoOuQuantidade, kMedia);
}

QString quilosDoItem()
{
    // Differs from pesoDoItem in the shipping mode: a shipped line uses its weighed quantity here
    // only under mode 'L'. For ten pieces averaging 2.5 and weighed at 26 in another mode, the
    // description says 25 while the order's weight counts 26.
    return u"(CASE WHEN NVL(I.EXPEDIDO, 0) = 1 AND I.MODO_EMBARQUE = 'L' THEN %1"
           " WHEN PR.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE * %2 ELSE I.QUANTIDADE END)"_s.arg(kPesoOuQuantidade, kMedia);
}

QString valorDoItem()
{
    // The unit of the price decides the multiplier. Pieces priced by the kilo are multiplied by
    // weight: 10 pieces averaging 2.5 at 4.00 give 100.00, or 104.00 once shipped and weighed at
    // 26. Pieces priced otherwise use the shipped count, falling back to the ordered one when it
    // is null or 0. Each line is rounded to cents.
    const QString vu = u"NVL(I.VALOR_UNITARIO, 0)"_s;
    return (u"ROUND(CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN"
            "   CASE WHEN PR.TIPO_UNIDADE = 'U' AND %2 = 'KG'"
            "        THEN (CASE WHEN NVL(I.QUANTIDADE_PESO, 0) = 0 THEN I.QUANTIDADE * %1 ELSE I.QUANTIDADE_PESO END) * %3"
            "        WHEN PR.TIPO_UNIDADE = 'U'"
            "        THEN (CASE WHEN NVL(I.QUANTIDADE_EXPEDIDO, 0) = 0 THEN I.QUANTIDADE ELSE I.QUANTIDADE_EXPEDIDO END) * %3"
            "        ELSE %4 * %3 END"
            " ELSE"
            "   CASE WHEN PR.TIPO_UNIDADE = 'U' AND %2 = 'KG' THEN I.QUANTIDADE * %1 * %3"
            "        ELSE I.QUANTIDADE * %3 END"
            " END, 2)"_s)
        .arg(kMedia, kUnidadePeso, vu, kPesoOuQuantidade);
}

// One line of the description: the product's name in 20 characters, the kilos and the
// amount. A quantity of 10,000 kg or an amount of a million or more no longer fits the
// masks "9G999D000" and "L999G999D00" and is written in full instead of as "#".
QString linhaDoItem()
{
    // Each line ends in '|', and sqlPedido relies on that mark when it joins the lines. The two
    // expressions are pasted in several times, so they must stay free of side effects.
    const QString kg = quilosDoItem();
    const QString valor = valorDoItem();
    return (u"RPAD(SUBSTR(PR.DESCRICAO, 1, 20), 20, ' ') || ' - '"
            " || CASE WHEN ABS(%1) < 10000 THEN TO_CHAR(%1, '9G999D000') ELSE ' ' || TO_CHAR(%1, 'FM999G999G999D000') END"
            " || '(KG) - '"
            " || CASE WHEN ABS(%2) < 1000000 THEN TO_CHAR(%2, 'L999G999D00') ELSE ' R$' || TO_CHAR(%2, 'FM999G999G999D00') END"
            " || '|'"_s)
        .arg(kg, valor);
}

QString sqlPedido()
{
    // Correlated with the outer order through P, so this fragment works only inside a query that
    // names the order table P.
    const QString itens = u" FROM KORVA_VEN.ITEM_PEDIDO I JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                          " WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"_s;
    // The value sent is the amount on the newest history row, the one with the highest id; without
    // a row, or with a null amount there, it is 0.
    const QString enviado =
        u"NVL((SELECT H.VALOR FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H"
        " WHERE H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)"
        " FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H2 WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)), 0)"_s;
    // Null when no receivable title is linked to the order. The select then takes the value sent
    // instead, which makes both totals equal, so an order without titles passes the comparison in
    // executa and is captured without an amount parameter.
    const QString titulos =
        u"(SELECT SUM(T.VALOR) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
        " JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
        " WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"_s;
    // The outer join keeps an order that has no collection kind in the result, so lePedido can
    // report the missing configuration rather than a missing order. Each description line ends in
    // '|' and LISTAGG adds a comma, so "A|,B|" becomes "A|B|"; the cut to 512 characters comes
    // before that replacement. The six fragments go in through one arg call, so text already
    // inserted is not searched for markers again.
    return u"SELECT P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.SITUACAO, P.CARTAO_SITUACAO,"
           " E.PREC_ACRESC_PRE_AUTORIZADO, E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API, E.ID_AUTO_TEXTO_INTEGRACAO,"
           " %1 VALOR_ENVIADO, %2 VALOR_TOTAL_NOTA, %3 VALOR_TOTAL,"
           " %4 PESO,"
           " (SELECT REPLACE(SUBSTR(LISTAGG(%5, ',') WITHIN GROUP (ORDER BY I.SEQUENCIAL_ITEM_PEDIDO), 1, 512), '|,', '|')"
           " %6) DESCRICAO_PRODUTOS,"
           " (SELECT COUNT(*) FROM KORVA_VEN.PARCELA_CONDICAO PC"
           "   JOIN KORVA_VEN.CONDICAO_PAGAMENTO CP ON CP.ID_CONDICAO_PAGAMENTO = PC.ID_CONDICAO_PAGAMENTO"
           "  WHERE PC.ID_CONDICAO_PAGAMENTO = P.ID_CONDICAO_PAGAMENTO"
           "    AND (NVL(CP.TIPO_PAGAMENTO, ' ') <> 'D'"
           "         OR TO_NUMBER(TO_CHAR(P.DATA_EMISSAO, 'DD')) BETWEEN PC.DIA_EMISSAO_INICIAL AND PC.DIA_EMISSAO_FINAL))"
           " PARCELAS"
           " FROM KORVA_VEN.PEDIDO P"
           " LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
           " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"_s
        .arg(digitos(enviado), digitos(u"NVL(%1, %2)"_s.arg(titulos, enviado)),
             digitos(u"NVL(KORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0)"_s),
             digitos(u"NVL((SELECT SUM(%1) %2), 0)"_s.arg(pesoDoItem(), itens), true), linhaDoItem(), itens);
}

// The order as it stood before the request. The recording functions use this copy and do not read
// the order again, so they work with the amounts that executa checked.
struct Pedido {
    qint64 sequencial = 0;
    QString numero;
    QString idLink;
    QString orderNumber;
    QString cartaoSituacao;
    int tipoIntegracao = 0;
    QString idApi;
    QString valorEnviado;      // cents, digits
    QString valorTotalNota;    // cents, digits
    QString valorTotal;        // cents, digits
    QString peso;              // thousandths, digits
    QString descricao;
};

// An empty text, or one that is not a number, counts as 0.
qint64 centavos(const QString& digitos) { return digitos.toLongLong(); }

Pedido lePedido(const QString& id)
{
    Query q(sqlPedido());
    // Naming the alias sends the query through the operation's own session.
    q.setDatabaseName(banco().alias());
    q.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(double(numeroDoPedido(id)));
    q.open();
    if (q.isEmpty()) throw Falha{u"Pedido não foi encontrado, Verifique."_s};
    auto f = [&](const char* nome) -> platform::db::Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    Pedido p;
    p.sequencial = f("SEQUENCIAL_PEDIDO").asInteger();
    p.numero = f("NUMERO_PEDIDO").asString();
    p.idLink = f("ID_LINK").asString().trimmed();
    p.orderNumber = f("ORDER_NUMBER_LINK").asString().trimmed();
    p.cartaoSituacao = f("CARTAO_SITUACAO").asString();
    // A null becomes 0, which the check at the end of this function refuses.
    p.tipoIntegracao = f("TIPO_INTEGRACAO_API").isNull() ? 0 : int(f("TIPO_INTEGRACAO_API").asInteger());
    p.idApi = f("ID_INTEGRACAO_API").isNull() ? QString() : QString::number(f("ID_INTEGRACAO_API").asInteger());
    p.valorEnviado = f("VALOR_ENVIADO").asString();
    p.valorTotalNota = f("VALOR_TOTAL_NOTA").asString();
    p.valorTotal = f("VALOR_TOTAL").asString();
    p.peso = f("PESO").asString();
    p.descricao = f("DESCRICAO_PRODUTOS").asString();
    // 1 is the one integration type accepted, so an order with another type, or with no collection
    // kind, stops here before a request is made.
    if (p.tipoIntegracao != 1) throw Falha{u"Espécie de Cobrança não configurada para Checkout Cielo, Verifique."_s};
    return p;
}

// ------------------------------------------------------------------ reading replies

Json leResposta(const QString& resposta)
{
    if (resposta.trimmed().isEmpty()) throw Falha{u"Retorno da API vazio. Por favor verifique."_s};
    try {
        Json j = Json::parse(resposta.toStdString());
        // This Falha passes the handler below untouched, since that one catches the JSON library's
        // exceptions alone.
        if (!j.is_object()) throw Falha{u"Retorno da API não é um objeto JSON."_s};
        return j;
    } catch (const Json::exception& e) {
        throw Falha{u"Retorno da API não é um JSON válido: "_s + QString::fromUtf8(e.what())};
    }
}

// For a field that must exist. A field present with a null value is accepted and returned as null.
// The reference points into the parsed reply, so the caller must keep that object alive.
const Json& membro(const Json& objeto, const char* nome)
{
    if (!objeto.is_object()) throw Falha{u"Retorno da API fora do formato esperado: \"%1\" não é um objeto."_s.arg(QString::fromLatin1(nome))};
    const auto it = objeto.find(nome);
    if (it == objeto.end()) throw Falha{u"Retorno da API sem o campo \"%1\"."_s.arg(QString::fromLatin1(nome))};
    return *it;
}

// For a field that may be missing: absent, null and a parent that is not an object give the same
// nullptr. As with membro, the pointer is valid while the reply lives.
const Json* membroOpcional(const Json& objeto, const char* nome)
{
    if (!objeto.is_object()) return nullptr;
    const auto it = objeto.find(nome);
    return it == objeto.end() || it->is_null() ? nullptr : &*it;
}

// A string comes without its quotes and null becomes empty; a number, boolean, object or array
// comes as its JSON text, so 12 gives "12".
QString textoDe(const Json& v)
{
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    return QString::fromStdString(v.dump());
}

// A whole number of the reply (a JSON number or a text of digits).
qint64 inteiroDe(const Json& v, const char* nome)
{
    // 1500, 1500.0 and "1500" all give 1500. A fraction such as 15.5, the text "15.5", a boolean
    // or a null is refused with the field's name, so an amount is not rounded silently.
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_number_float() && v.get<double>() == std::trunc(v.get<double>())) return qint64(v.get<double>());
    bool ok = false;
    const qint64 n = v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok) : 0;
    if (!ok) throw Falha{u"'%1' não é um valor inteiro válido (campo \"%2\")."_s.arg(textoDe(v), QString::fromLatin1(nome))};
    return n;
}

// A date of the reply (ISO 8601); its local time, or its UTC time when emUtc.
QDateTime dataDe(const Json& v, const char* nome, bool emUtc)
{
    const QString t = textoDe(v).trimmed();
    // The form with milliseconds is tried first, then the plain one.
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) throw Falha{u"'%1' não é uma data válida (campo \"%2\")."_s.arg(t, QString::fromLatin1(nome))};
    // Converts to the wanted zone and then rebuilds the value from its date and time alone,
    // dropping the zone so that nothing shifts it again. On a machine three hours behind UTC,
    // 12:00Z gives 09:00, or 12:00 when emUtc is set.
    const QDateTime c = emUtc ? d.toUTC() : d.toLocalTime();
    return QDateTime(c.date(), c.time());
}

QVariant nuloSeVazio(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// ------------------------------------------------------------------ recording

const QString kHistorico =
    u"INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO,"
    " DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO, LINK_PREAUTORIZACAO)"
    " VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :1, :2, SYSDATE, NVL(:3, SYSDATE), :4, :5, :6, :7, :8, :9)"_s;

// Fields left unset are null variants and are stored as null, except dataEvento, which the insert
// replaces with the database's current time.
struct LinhaHistorico {
    QString operacao;
    QVariant dataEvento;      // null: now
    QVariant vigencia;
    QVariant valor;
    int status = 0;
    QVariant bandeira, codigoAutorizacao, link;
};

void gravaHistorico(platform::db::Connection& c, qint64 pedido, const LinhaHistorico& h)
{
    // The values are bound by position, so this order must match :1 to :9 in kHistorico.
    c.execute(kHistorico, {pedido, h.operacao, h.dataEvento, h.vigencia, h.valor, h.status, h.bandeira,
                           h.codigoAutorizacao, h.link});
}

// Validity of a pre-authorisation without an expiration date of its own: 360 hours.
QVariant vigenciaPadrao(platform::db::Connection& c) { return c.scalar(u"SELECT SYSDATE + 15 FROM DUAL"_s); }

// Creating, changing and querying a link share this path, since their replies carry the same
// fields; a deletion reads nothing from its reply. Parsing comes before the transaction, so a
// malformed reply leaves the order unchanged.
void GravaLinkPagamento(const Pedido& p, const QString& resposta, const QString& letra)
{
    platform::db::Database& db = banco();
    platform::db::Connection& c = db.connection();
    const bool exclusao = letra == u"D"_s;
    QString idLink, url;
    LinhaHistorico h;
    if (!exclusao) {
        const Json j = leResposta(resposta);
        idLink = textoDe(membro(j, "id"));
        url = textoDe(membro(j, "shortUrl"));
        // The service gives cents: a price of 15000 is stored as 150.00.
        h.valor = double(inteiroDe(membro(j, "price"), "price")) / 100.0;
        const Json* expira = membroOpcional(j, "expirationDate");
        h.vigencia = expira ? QVariant(dataDe(*expira, "expirationDate", false)) : vigenciaPadrao(c);
        // Operation 'A' marks a live link. AutorizacaoVigente searches for these rows to decide
        // whether the authorisation is still in force.
        h.operacao = u"A"_s;
        h.status = 1;
        h.link = nuloSeVazio(url);
    } else {
        h.operacao = u"C"_s;
        h.status = 5;
    }
    platform::db::TransactionIfNone tx(db);
    // A deletion passes a null status, so NVL keeps the order's SITUACAO while the link fields are
    // emptied and CARTAO_SITUACAO becomes 'C'. With ID_LINK empty, later operations that need a
    // link stop in executa. The other letters set 'E' and 'P'.
    c.execute(u"UPDATE KORVA_VEN.PEDIDO SET ID_LINK = :1, URL_LINK = :2, SITUACAO = NVL(:3, SITUACAO), CARTAO_SITUACAO = :4"
              " WHERE SEQUENCIAL_PEDIDO = :5"_s,
              {nuloSeVazio(idLink), nuloSeVazio(url), exclusao ? QVariant() : QVariant(u"E"_s),
               exclusao ? u"C"_s : u"P"_s, p.sequencial});
    gravaHistorico(c, p.sequencial, h);
    if (!exclusao)
        c.execute(u"BEGIN KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:1); END;"_s, {p.sequencial});
    tx.commit();
}

// What a capture answered with each status that does not capture.
QString motivoSemCaptura(qint64 status)
{
    // An empty text means that the status is no reason to refuse. That covers 2 and 7, which are
    // then recorded, and values outside 1 to 8, which the caller filters separately.
    switch (status) {
    case 1: case 6: return u"Transação em processamento"_s;
    case 3: return u"Transação não autorizada"_s;
    case 4: return u"Transação expirada"_s;
    case 5: return u"Transação cancelada pelo logista"_s;
    case 8: return u"Transação cancelada pelo cliente"_s;
    default: return QString();
    }
}

void GravaTransacaoCartao(const Pedido& p, const QString& resposta, qint64 valorCentavos, bool captura)
{
    const Json j = leResposta(resposta);
    const qint64 status = inteiroDe(membro(j, "status"), "status");
    // Checked before the first write, so a refused capture leaves neither a history row nor a
    // changed order; its reason becomes the operation's result.
    if (captura) {
        const QString motivo = motivoSemCaptura(status);
        if (!motivo.isEmpty()) throw Falha{u"Erro ao capturar a transação: "_s + motivo};
    }
    // An answer with an unlisted status ends here without a write, and executa still returns "OK".
    if (status < 1 || status > 8) return;
    platform::db::Database& db = banco();
    platform::db::Connection& c = db.connection();
    platform::db::TransactionIfNone tx(db);
    c.execute(u"UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :1 WHERE SEQUENCIAL_PEDIDO = :2"_s,
              {captura ? u"A"_s : u"C"_s, p.sequencial});
    LinhaHistorico h;
    h.operacao = captura ? u"V"_s : u"C"_s;
    // The amount comes from the caller's invoice total, not from the reply: 12345 cents are stored
    // as 123.45.
    h.valor = double(valorCentavos) / 100.0;
    h.status = int(status);
    gravaHistorico(c, p.sequencial, h);
    tx.commit();
}

void GravaPagamentoPedido(const Pedido& p, const QString& resposta)
{
    const Json j = leResposta(resposta);
    const Json& itens = membro(membro(j, "cart"), "items");
    if (!itens.is_array() || itens.empty()) throw Falha{u"Retorno da API sem itens no carrinho."_s};
    // The amount is the unit price of the first cart item; a missing or null price counts as 0.
    const Json* unitario = membroOpcional(itens.at(0), "unitPrice");
    const qint64 preco = unitario ? inteiroDe(*unitario, "unitPrice") : 0;
    const Json& pagamento = membro(j, "payment");
    const QDateTime evento = dataDe(membro(pagamento, "createdDate"), "createdDate", true);
    const Json* fim = membroOpcional(pagamento, "finishedDate");
    const int codigo = CodigoStatusCielo(textoDe(membro(pagamento, "status")));
    const Json* autorizacao = membroOpcional(pagamento, "authorizationCode");
    const Json* bandeira = membroOpcional(pagamento, "brand");

    QString cartao, operacao;
    // CARTAO_SITUACAO becomes 'R' for a denied payment, 'C' for an expired, cancelled or
    // charged-back one and 'A' for a paid or authorised one. The remaining codes, pending, not
    // finished and unknown, return before anything is written.
    switch (codigo) {
    case 3: cartao = u"R"_s; operacao = u"C"_s; break;
    case 4: case 5: case 8: cartao = u"C"_s; operacao = u"C"_s; break;
    case 2: case 7: cartao = u"A"_s; operacao = u"F"_s; break;
    default: return;
    }
    platform::db::Database& db = banco();
    platform::db::Connection& c = db.connection();
    LinhaHistorico h;
    h.operacao = operacao;
    h.dataEvento = evento;
    // Validity runs 360 hours from the end of the payment: finished on 1 March at 10:00, it lasts
    // until 16 March at 10:00. Without an end date it stays null.
    if (fim) h.vigencia = dataDe(*fim, "finishedDate", false).addSecs(360 * 3600);
    h.valor = double(preco) / 100.0;
    h.status = codigo;
    if (bandeira) h.bandeira = textoDe(*bandeira);
    if (autorizacao) h.codigoAutorizacao = textoDe(*autorizacao);
    platform::db::TransactionIfNone tx(db);
    // An order that already has this status is not updated, while the history row below is added
    // all the same. NVL is needed because comparing a null status with <> would not be true, and
    // such an order would be skipped.
    c.execute(u"UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :1 WHERE SEQUENCIAL_PEDIDO = :2"
              " AND NVL(CARTAO_SITUACAO, ' ') <> :1"_s,
              {cartao, p.sequencial});
    gravaHistorico(c, p.sequencial, h);
    tx.commit();
}

// Replication mode is switched off again whatever happens to the block.
class ModoReplicacao {
public:
    // If switching on fails, the exception leaves the constructor and the destructor does not run,
    // so there is no switching off without a successful start.
    explicit ModoReplicacao(platform::db::Connection& c) : m_c(c)
    {
        m_c.execute(u"BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;"_s);
    }
    ~ModoReplicacao()
    {
        // An exception escaping a destructor would end the program, so an error while switching
        // off is dropped.
        try {
            m_c.execute(u"BEGIN KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;"_s);
        } catch (...) {
        }
    }

private:
    platform::db::Connection& m_c;
};

void GravaPagamentoLink(const Pedido& p, const QString& resposta)
{
    const Json j = leResposta(resposta);
    const Json& pedidos = membro(j, "orders");
    // A link that has no orders yet is a normal answer: nothing is recorded and the operation
    // succeeds.
    if (!pedidos.is_array() || pedidos.empty()) return;
    const Json& pedido = pedidos.at(0);
    const QString numero = membroOpcional(pedido, "orderNumber") ? textoDe(membro(pedido, "orderNumber")) : QString();
    const Json& pagamento = membro(pedido, "payment");
    const QDateTime evento = dataDe(membro(pagamento, "createdDate"), "createdDate", false);
    const int codigo = CodigoStatusCielo(textoDe(membro(pagamento, "status")));
    const qint64 preco = inteiroDe(membro(pagamento, "price"), "price");

    QString situacao, cartao, operacao;
    // Unlike the lookup by order number, this one also sets SITUACAO: 'A' for a paid or authorised
    // payment, 'C' for a denied, expired, cancelled or charged-back one. The substitute reply for
    // an expired link has status "EXPIRED", code 4, so it closes the order with 'C' in both
    // fields.
    switch (codigo) {
    case 3: situacao = u"C"_s; cartao = u"R"_s; operacao = u"C"_s; break;
    case 4: case 5: case 8: situacao = u"C"_s; cartao = u"C"_s; operacao = u"C"_s; break;
    case 2: case 7: situacao = u"A"_s; cartao = u"A"_s; operacao = u"P"_s; break;
    default: return;
    }
    platform::db::Database& db = banco();
    platform::db::Connection& c = db.connection();
    LinhaHistorico h;
    h.operacao = operacao;
    h.dataEvento = evento;
    h.vigencia = vigenciaPadrao(c);
    h.valor = double(preco) / 100.0;
    h.status = codigo;
    // Declared before the transaction so that it is destroyed after it: replication mode stays on
    // until the transaction has been committed or abandoned.
    ModoReplicacao replicacao(c);
    platform::db::TransactionIfNone tx(db);
    // Stores the order number that the lookup by order number, the capture and the cancellation
    // put in their paths. A reply without one keeps the number already there.
    c.execute(u"UPDATE KORVA_VEN.PEDIDO SET ORDER_NUMBER_LINK = NVL(:1, ORDER_NUMBER_LINK), SITUACAO = :2,"
              " CARTAO_SITUACAO = :3, DATA_ALTERACAO = SYSDATE WHERE SEQUENCIAL_PEDIDO = :4"_s,
              {nuloSeVazio(numero), situacao, cartao, p.sequencial});
    gravaHistorico(c, p.sequencial, h);
    tx.commit();
}

// ------------------------------------------------------------------ token

// A new token from the API's "Token" resource (basic authentication, not logged), stored
// with its validity; a call that fails leaves the stored token as it was.
void GeraToken(const QString& idApi, const QString& idPedido)
{
    // A separate connection object serves the token request; the new token is stored further down
    // through the running operation's database.
    TBrivantoCheckoutConn conn;
    QString resultado = u"OK"_s, resposta;
    int status = 0;
    // Without an enabled "Token" resource the result stays "OK" but the status stays 0, so the
    // range check below raises the error.
    if (conn.RecursoHabilitado(idApi, u"Token"_s)) {
        const QString servico = conn.RetornaNomeServico(idApi, u"Token"_s);
        resultado = conn.RequestJson(idApi, u"I"_s, servico, QString(), idPedido, Json::object(), QString(), status,
                                     resposta, u"I"_s, TAutenticacao::BASIC, false, true);
    }
    // A failed request is not reported here: the operation goes on with the stored token, and the
    // service decides whether to accept it.
    if (resultado != u"OK"_s) return;
    if (status < 200 || status > 299) throw Falha{u"Falha ao gerar o Token de Autenticação."_s};
    const Json j = leResposta(resposta);
    const QString token = textoDe(membro(j, "access_token"));
    const qint64 segundos = inteiroDe(membro(j, "expires_in"), "expires_in");
    // The service gives a duration, so the expiry is counted from this machine's clock: 1200
    // seconds at 10:00 gives 10:20. AtualizaToken compares it with the same clock.
    const QDateTime validade = QDateTime::currentDateTime().addSecs(segundos);
    banco().connection().execute(
        u"UPDATE KORVA_MAT.INTEGRACAO_API SET TOKEN = :1, VALIDADE_TOKEN = :2 WHERE ID_INTEGRACAO_API = :3"_s,
        {token, validade, idApi.toLongLong()});
}

void AtualizaToken(const QString& idApi, const QString& idPedido)
{
    const QVariant validade = banco().connection().scalar(
        u"SELECT VALIDADE_TOKEN FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :1"_s, {idApi.toLongLong()});
    // A validity that is missing or has been reached leads to a new token; otherwise the stored
    // one is used again without a request.
    if (validade.isNull() || !validade.isValid() || validade.toDateTime() <= QDateTime::currentDateTime())
        GeraToken(idApi, idPedido);
}

// ------------------------------------------------------------------ the operations

enum class Caminho { Nenhum, Link, PagamentosDoLink, PedidoCheckout, Captura, Cancelamento };
// Selects the function that stores the reply. PagamentoLink also switches on the expired-link
// handling in RequestJson.
enum class Gravacao { Link, PagamentoLink, PagamentoPedido, Captura, Cancelamento };

// One operation as data. letra chooses the HTTP method and also labels the log row; caminho says
// which stored id goes into the address; corpoProduto chooses between the product description and
// an empty object as the body.
struct Operacao {
    const char* recurso;
    const char* letra;
    Caminho caminho;
    bool corpoProduto;
    Gravacao gravacao;
};

// The checkout's ids travel as path segments: escaped, so that no stored id can turn the
// request into another path or query.
QString segmento(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

Json corpoProduto(const Pedido& p, bool mostraDescricao)
{
    Json j = Json::object();
    j["Type"] = "Asset";
    j["name"] = (u"Pedido ("_s + p.numero + u")"_s).toStdString();
    j["description"] = p.descricao.toStdString();
    // Sent on creation alone; a change of the link leaves this field out.
    if (mostraDescricao) j["showDescription"] = "true";
    // Price and weight are texts of digits, in cents and in thousandths: 1234.5 goes out as
    // "123450", and a weight of 12.5 as "12500".
    j["price"] = p.valorTotal.toStdString();
    j["weight"] = p.peso.toStdString();
    j["shipping"] = Json{{"type", "Free"}};
    j["SoftDescriptor"] = (u"Pedido"_s + p.numero).toStdString();
    return j;
}

void AtualizaPercentualPreAutorizacao(const QString& id)
{
    // A blank or "0" id is passed over quietly here; lePedido, which runs next, reports an order
    // it cannot find.
    if (id.trimmed().isEmpty() || id.trimmed() == u"0"_s) return;
    platform::db::Database& db = banco();
    platform::db::TransactionIfNone tx(db);
    db.connection().execute(u"BEGIN KORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(:1); END;"_s,
                            {numeroDoPedido(id)});
    tx.commit();
}

QString executa(const Operacao& op, const QString& id, QString& retorno)
{
    try {
        TBrivantoCheckoutConn conn;
        // Declared after conn, so it is destroyed first and the global pointer is reset before the
        // database it points to disappears.
        const BancoDaOperacao daOperacao(conn.FDDatabase());
        // Done before the order is read, so that lePedido sees whatever the procedure changed.
        if (op.gravacao == Gravacao::Link && QLatin1String(op.letra) == QLatin1String("I")) AtualizaPercentualPreAutorizacao(id);
        const Pedido p = lePedido(id);

        const bool porLink = op.caminho == Caminho::Link || op.caminho == Caminho::PagamentosDoLink;
        if (porLink && p.idLink.isEmpty()) return u"ID Link Checkout Cielo não localizado, Verifique."_s;
        const bool transacao = op.caminho == Caminho::Captura || op.caminho == Caminho::Cancelamento;
        if (op.caminho == Caminho::Cancelamento && p.cartaoSituacao == u"C"_s)
            return u"A Transação já está cancelado no sistema Cielo, Verifique."_s;
        const qint64 enviado = centavos(p.valorEnviado), nota = centavos(p.valorTotalNota);
        // Capturing or cancelling may not exceed what was sent. With 10000 cents sent, an invoice
        // total of 12000 is refused, 8000 goes on as a partial amount and 10000 as the full one.
        if (transacao && enviado < nota)
            return u"O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."_s;

        const QString recurso = QString::fromLatin1(op.recurso);
        const QString letra = QString::fromLatin1(op.letra);
        QString resultado = u"OK"_s;
        if (conn.RecursoHabilitado(p.idApi, recurso)) {
            // Must come before RequestJson, which reads the token from the database while it
            // builds the request.
            AtualizaToken(p.idApi, id);
            const QString servico = conn.RetornaNomeServico(p.idApi, recurso);
            QString parametro;
            switch (op.caminho) {
            case Caminho::Nenhum: break;
            case Caminho::Link: parametro = segmento(p.idLink); break;
            case Caminho::PagamentosDoLink: parametro = segmento(p.idLink) + u"/payments"_s; break;
            case Caminho::PedidoCheckout: parametro = segmento(p.orderNumber); break;
            case Caminho::Captura:
            case Caminho::Cancelamento:
                // With 10000 sent, an invoice of 8000 and order number X1, the capture's parameter
                // is "X1/capture?amount=8000". When both totals are equal, no amount is added.
                parametro = segmento(p.orderNumber) + (op.caminho == Caminho::Captura ? u"/capture"_s : u"/void"_s);
                if (nota != enviado) parametro += u"?amount="_s + QString::number(nota);
                break;
            }
            const Json corpo = op.corpoProduto ? corpoProduto(p, QLatin1String(op.letra) == QLatin1String("I")) : Json::object();
            const bool verifica = op.gravacao == Gravacao::PagamentoLink;
            // Asked before the request, because RequestJson needs the answer to tell an expired
            // link from an ordinary 404. The other operations pass true, so a 404 remains an error
            // for them.
            const bool vigente = verifica ? TCieloCheckout::AutorizacaoVigente(id) : true;
            int status = 0;
            resultado = conn.RequestJson(p.idApi, letra, servico, recurso, id, corpo, parametro, status, retorno, letra,
                                         TAutenticacao::OAUTH2, verifica, vigente);
        }
        // The text of the error object goes to the caller unchanged, and nothing is recorded on
        // the order.
        if (resultado != u"OK"_s) return resultado;

        // The service has already answered at this point. If recording fails, the caller gets that
        // message although the remote operation took place, so a result other than "OK" does not
        // prove that nothing happened there.
        switch (op.gravacao) {
        case Gravacao::Link: GravaLinkPagamento(p, retorno, letra); break;
        case Gravacao::PagamentoLink: GravaPagamentoLink(p, retorno); break;
        case Gravacao::PagamentoPedido: GravaPagamentoPedido(p, retorno); break;
        case Gravacao::Captura: GravaTransacaoCartao(p, retorno, nota, true); break;
        case Gravacao::Cancelamento: GravaTransacaoCartao(p, retorno, nota, false); break;
        }
        return u"OK"_s;
    } catch (const Falha& f) {
        // Falha is not a std::exception and would escape the last handler, hence a handler of its
        // own.
        return f.mensagem;
    } catch (const Webhooks_API_Conn::EIntegracao& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// ------------------------------------------------------------------ JSON search

QString procura(const Json& j, const std::string& nome)
{
    // Searches depth first, going into a nested value before moving to the next key, and returns
    // the first match that is not empty. In {"a":{"id":""},"id":7} the inner empty id is passed
    // over and the result is "7". Of an array, only the first element is searched.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const QString chave = QString::fromStdString(it.key()).trimmed();
            if (chave.compare(QString::fromStdString(nome), Qt::CaseInsensitive) == 0) {
                const QString v = textoDe(it.value());
                if (!v.isEmpty()) return v;
            }
            if (it.value().is_object()) {
                const QString v = procura(it.value(), nome);
                if (!v.isEmpty()) return v;
            } else if (it.value().is_array() && !it.value().empty()) {
                const Json& primeiro = it.value().at(0);
                // An array whose first element is a plain value ends the whole search:
                // getCamposJsonString turns this into an empty result, even if the name appears
                // further on.
                if (!primeiro.is_object()) throw Falha{QString()};
                const QString v = procura(primeiro, nome);
                if (!v.isEmpty()) return v;
            }
        }
    }
    return QString();
}

} // namespace

QString SqlPedido()
{
    return sqlPedido();
}

// "paid" and "PAGO" both give 2. An unknown text gives 0, which the payment recorders treat like a
// pending payment and do not record.
int CodigoStatusCielo(const QString& status)
{
    // Only ASCII letters change case: "NÃO FINALIZADO" matches itself and "Não finalizado"
    // does not.
    QString t = status;
    for (QChar& c : t)
        if (c.unicode() < 128) c = c.toUpper();
    struct Par { const char* texto; int codigo; };
    // The codes are the ones the recording functions switch on, and they go unchanged into the
    // history's STATUS. A new text needs a row here, and a new code also needs a case in those
    // functions.
    static const Par tabela[] = {
        {"PENDENTE", 1}, {"PENDING", 1}, {"PAGO", 2}, {"PAID", 2}, {"NEGADO", 3}, {"DENIED", 3},
        {"EXPIRADO", 4}, {"EXPIRED", 4}, {"CANCELADO", 5}, {"CANCELED", 5}, {"ANULADO", 5}, {"VOIDED", 5},
        {"NÃO FINALIZADO", 6}, {"NOT FINISHED", 6}, {"AUTORIZADO", 7}, {"AUTHORIZED", 7}, {"CHARGEBACK", 8},
    };
    for (const Par& p : tabela)
        if (t == QString::fromUtf8(p.texto)) return p.codigo;
    return 0;
}

bool TCieloCheckout::AutorizacaoVigente(const QString& AIdPedido)
{
    // With no GROUP BY the query returns one row even when the order has no history, and the count
    // then makes the answer 0. The latest validity among the 'A' rows decides, or the delivery
    // date when they have none; if both are null, the comparison is not true and the answer is
    // also 0.
    const QVariant v = banco().connection().scalar(
        u"SELECT CASE WHEN COUNT(*) > 0 AND NVL(MAX(H.VIGENCIA_AUTORIZACAO), MAX(P.DATA_ENTREGA)) >= SYSDATE THEN 1 ELSE 0 END"
        "  FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H"
        "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO"
        " WHERE H.SEQUENCIAL_PEDIDO = :1 AND H.OPERACAO = 'A'"_s,
        {numeroDoPedido(AIdPedido)});
    return v.toInt() == 1;
}

QString TCieloCheckout::getCamposJsonString(const QString& json, const QString& value)
{
    // Characters outside ASCII are replaced before parsing, so "São" is returned as "S?o", and a
    // searched name with an accent does not match its key.
    QString ascii = json;
    for (QChar& c : ascii)
        if (c.unicode() > 127) c = u'?';
    try {
        const Json j = Json::parse(ascii.toStdString());
        if (!j.is_object()) return QString();
        return procura(j, value.trimmed().toStdString());
    } catch (...) {
        return QString();
    }
}

namespace {
// These rows are the complete definition of the operations. This one posts the product to the
// resource's bare address, since no link id exists yet, and it is the combination of letter "I"
// and Gravacao::Link that triggers the percentage update in executa.
constexpr Operacao kCriar{"CriarLinkPagamento", "I", Caminho::Nenhum, true, Gravacao::Link};
constexpr Operacao kAtualizar{"AtualizarLinkPagamento", "U", Caminho::Link, true, Gravacao::Link};
constexpr Operacao kConsultar{"ConsultarLinkPagamento", "G", Caminho::Link, false, Gravacao::Link};
// The letter "D" also matters after the request: it makes GravaLinkPagamento clear the link
// instead of reading the reply.
constexpr Operacao kExcluir{"ExcluirLinkPagamento", "D", Caminho::Link, false, Gravacao::Link};
constexpr Operacao kPagamentoLink{"ConsultarPagamentoIDLink", "G", Caminho::PagamentosDoLink, false, Gravacao::PagamentoLink};
// The address is built from the stored order number, which the lookup by link saves.
constexpr Operacao kPagamentoPedido{"ConsultarPagamentoCheckoutOrderNumber", "G", Caminho::PedidoCheckout, false,
                                    Gravacao::PagamentoPedido};
// Capture and cancellation both go out as PUT with an empty object as the body; the path ending,
// "/capture" or "/void", tells them apart for the service.
constexpr Operacao kCaptura{"CapturarTransacao", "U", Caminho::Captura, false, Gravacao::Captura};
constexpr Operacao kCancelamento{"CancelarTransacao", "U", Caminho::Cancelamento, false, Gravacao::Cancelamento};
} // namespace

QString TCieloCheckout::CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kCriar, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kAtualizar, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kConsultar, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kExcluir, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kPagamentoLink, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(kPagamentoPedido, AIdPedido, AJsonRetorno);
}
QString TCieloCheckout::CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kCaptura, AIdPedido, AJsonRetorno); }
QString TCieloCheckout::CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno) { return executa(kCancelamento, AIdPedido, AJsonRetorno); }

} // namespace Cielo_API_Checkout
