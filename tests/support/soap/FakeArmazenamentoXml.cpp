/*
 * Answers the ISDM SOAP calls of WS_MDE over loopback HTTP from a list of invoices held in memory.
 * A POST goes from its handler to Private::responde, which records the query, picks the matching
 * notes and has the platform's SOAP writer encode them; a GET on the WSDL path returns a
 * description carrying the server's own address. The test's thread and the server's threads share
 * the notes, the queries and the fault text, all guarded by one mutex. The constructor points the
 * address variable here and the destructor puts it back.
 */
#include "tests/support/soap/FakeArmazenamentoXml.h"

#include "tests/support/soap/LoopbackServer.h"

#include "connectors/WS_MDE.h"
#include "platform/soap/Envelope.h"

#include <pugixml.hpp>

#include <QMutex>

#include <cstring>

namespace korva::test {

namespace {

constexpr const char* kVariavel = "KORVA_ARMAZENAMENTO_XML_HOST";

// Drops the namespace prefix, which each client chooses for itself: "soap:Body" gives "Body", and
// a name without a colon comes back whole. The view points into the parsed document and must not
// outlive it.
std::string_view local(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// An absent child gives an empty node, on which further pugixml calls return empty values, so
// lookups can be chained without checks.
pugi::xml_node filho(pugi::xml_node n, std::string_view nome)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && local(c.name()) == nome)
            return c;
    return {};
}

pugi::xml_node primeiro(pugi::xml_node n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

QString texto(pugi::xml_node op, const char* nome)
{
    return QString::fromUtf8(filho(op, nome).text().get());
}

} // namespace

struct FakeArmazenamentoXml::Private {
    LoopbackServer servidor;
    mutable QMutex mutex;
    QList<NotaArmazenada> notas;
    QList<ConsultaNotasRecebida> consultas;
    QString falha;
    // The variable's earlier value, with a flag beside it because an empty variable and an unset
    // one are put back differently.
    QByteArray anterior;
    bool tinhaAnterior = false;

    std::string wsdl() const
    {
        return "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" name=\"ISDMservice\">"
               "<service name=\"ISDMservice\"><port name=\"ISDMPort\" binding=\"ISDMbinding\">"
               "<soap:address location=\""
               + servidor.url(QString::fromUtf8(WS_MDE::CaminhoSoap)).toStdString()
               + "\"/></port></service></definitions>";
    }

    std::string responde(const std::string& corpo, const QByteArray& acao, int& status)
    {
        // Held for the whole answer, so a note or fault set by the test takes effect between two
        // calls, not in the middle of one.
        QMutexLocker lock(&mutex);
        // The fault comes before the parsing and the recording, so a call answered this way does
        // not appear in consultas().
        if (!falha.isEmpty()) {
            status = 500;
            return platform::soap::writeFault(QStringLiteral("SOAP-ENV:Server"), falha).toStdString();
        }
        pugi::xml_document doc;
        doc.load_buffer(corpo.data(), corpo.size());
        const pugi::xml_node op = primeiro(filho(doc.document_element(), "Body"));
        // A body with no operation in it gives an empty name here, so it gets the client fault too
        // and is not recorded.
        if (local(op.name()) != "ConsultaNotasDestinadas") {
            status = 500;
            return platform::soap::writeFault(QStringLiteral("SOAP-ENV:Client"),
                                              QStringLiteral("Operação não atendida por este serviço de teste."))
                .toStdString();
        }
        ConsultaNotasRecebida c;
        c.grupo = texto(op, "grupo");
        c.cnpj = texto(op, "cnpj");
        c.datainicial = texto(op, "datainicial");
        c.datafinal = texto(op, "datafinal");
        c.customwhere = texto(op, "customwhere");
        c.limit = filho(op, "limit").text().as_int();
        c.soapAction = acao;
        consultas.append(c);

        // This needs a pass of its own, because one key named in customwhere turns the filter on
        // for every note. With two notes stored, a clause naming the second answers that one
        // alone; a clause naming neither answers both.
        bool citaAlguma = false;
        for (const NotaArmazenada& n : notas)
            citaAlguma = citaAlguma || c.customwhere.contains(n.chave);
        WS_MDE::NFeStructArray resultado;
        for (const NotaArmazenada& n : notas) {
            // Notes go out in the order they were added. With limit 2 and three matches the third
            // is skipped; a missing limit reads as 0 and answers none.
            if (int(resultado.size()) >= c.limit || (citaAlguma && !c.customwhere.contains(n.chave)))
                continue;
            auto s = std::make_unique<WS_MDE::NFeStruct>();
            s->chave = n.chave;
            s->situacao = n.situacao;
            // A note stored without a CNPJ answers with the one asked for.
            s->cnpj = n.cnpj.isEmpty() ? c.cnpj : n.cnpj;
            s->dtemissao = n.dtemissao;
            s->nnf = n.nnf;
            resultado.push_back(std::move(s));
        }
        const platform::soap::OperationDecl& decl = *WS_MDE::ISDM_Info().operation("ConsultaNotasDestinadas");
        // The writer takes the inputs as untyped pointers, so the compiler cannot check their
        // order or types; the limit comes before the where clause here, unlike in
        // ConsultaNotasRecebida.
        QString sGrupo = c.grupo, sCnpj = c.cnpj, sIni = c.datainicial, sFim = c.datafinal, sWhere = c.customwhere;
        int limite = c.limit;
        void* args[] = {&sGrupo, &sCnpj, &sIni, &sFim, &limite, &sWhere};
        status = 200;
        return platform::soap::writeResponse(WS_MDE::ISDM_Info(), decl, args, &resultado).toStdString();
    }
};

FakeArmazenamentoXml::FakeArmazenamentoXml()
    : d(std::make_unique<Private>())
{
    WS_MDE::Initialization();
    d->servidor.server().Post(WS_MDE::CaminhoSoap, [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        const std::string corpo = d->responde(req.body, QByteArray::fromStdString(req.get_header_value("SOAPAction")), status);
        res.status = status;
        res.set_content(corpo, "text/xml; charset=utf-8");
    });
    d->servidor.server().Get(WS_MDE::CaminhoWsdl, [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(d->wsdl(), "text/xml; charset=utf-8");
    });
    // The routes are in place before the server's thread starts, and the variable changes only
    // afterwards, so it never names a server without handlers.
    d->servidor.start();
    d->tinhaAnterior = qEnvironmentVariableIsSet(kVariavel);
    d->anterior = qgetenv(kVariavel);
    qputenv(kVariavel, host().toUtf8());
}

FakeArmazenamentoXml::~FakeArmazenamentoXml()
{
    if (d->tinhaAnterior)
        qputenv(kVariavel, d->anterior);
    else
        qunsetenv(kVariavel);
}

QString FakeArmazenamentoXml::host() const
{
    return d->servidor.base();
}

void FakeArmazenamentoXml::adicionaNota(const QString& chave, const QString& situacao, int nnf)
{
    adicionaNota(NotaArmazenada{chave, situacao, {}, {}, nnf});
}

// A key added twice is kept as two notes, and both are answered.
void FakeArmazenamentoXml::adicionaNota(const NotaArmazenada& nota)
{
    QMutexLocker lock(&d->mutex);
    d->notas.append(nota);
}

void FakeArmazenamentoXml::respondeComFalha(const QString& texto)
{
    QMutexLocker lock(&d->mutex);
    d->falha = texto;
}

QList<ConsultaNotasRecebida> FakeArmazenamentoXml::consultas() const
{
    QMutexLocker lock(&d->mutex);
    return d->consultas;
}

} // namespace korva::test
