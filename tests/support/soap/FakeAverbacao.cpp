/*
 * Plays the insurer's endorsement service: each POST is parsed, recorded as a ChamadaAverbacao and
 * answered with the kind of reply chosen in `resposta`. The reply is built as an XML document of
 * its own, then escaped and placed as text inside the SOAP envelope's return element. Recorded
 * calls and the protocol counter are shared between the server's threads and the test under one
 * mutex. As in the XML-storage fake, the address variable is redirected for the life of the object
 * and then put back.
 */
#include "tests/support/soap/FakeAverbacao.h"

#include "tests/support/soap/LoopbackServer.h"

#include <pugixml.hpp>

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstdlib>

namespace korva::test {

namespace {

constexpr const char* kVariavelAverbacao = "KORVA_AVERBACAO_ATM_HOST";

// The ampersand goes first: replaced last, it would turn the "&lt;" already written into
// "&amp;lt;". Quotes can stay, as the result is element text and not an attribute.
QString escapaXmlAverbacao(const QString& t)
{
    return QString(t).replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
}

} // namespace

struct FakeAverbacao::Private {
    explicit Private(int porta) : servidor(porta) {}
    LoopbackServer servidor;
    mutable QMutex mutex;
    QList<ChamadaAverbacao> chamadas;
    // Raised before use, so the first protocol given is 77000001.
    qint64 protocolo = 77000000;
    QByteArray anterior;
    bool tinhaAnterior = false;
};

FakeAverbacao::FakeAverbacao() : FakeAverbacao(0) {}

// A port that is taken throws from Private's construction, before the environment variable has
// been touched.
FakeAverbacao::FakeAverbacao(int porta) : d(std::make_unique<Private>(porta))
{
    // The pattern takes a POST on any path, so the client's service path does not matter.
    d->servidor.server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        pugi::xml_document doc;
        doc.load_buffer(req.body.data(), req.body.size());
        // Finds the first element of that local name anywhere in the envelope, whatever its prefix
        // or depth; an absent one gives an empty string.
        auto valor = [&](const char* nome) {
            const pugi::xml_node n = doc.select_node((std::string("//*[local-name()='") + nome + "']").c_str()).node();
            return QString::fromUtf8(n.text().get());
        };
        ChamadaAverbacao c{valor("usuario"), valor("senha"), valor("codatm"), valor("xmlCTe")};
        QString corpo;
        {
            QMutexLocker trava(&d->mutex);
            d->chamadas << c;
            // The CT-e travels as escaped text inside xmlCTe; reading that text has already
            // unescaped it, so its tags can be matched directly. Without an nCT made only of
            // digits the reply carries number 0.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<nCT>(\\d+)</nCT>")).match(c.xml);
            const QString numero = m.hasMatch() ? m.captured(1) : QStringLiteral("0");
            const QDateTime agora = QDateTime::currentDateTime();
            // Built for every call, so the counter advances even when the chosen reply leaves the
            // protocol out: an Erro "002" followed by an Averbado gives the second one 77000002.
            const QString protocolo = QStringLiteral("<Protocolo><Data>%1</Data><Hora>%2</Hora><ProtocoloNumero>%3</ProtocoloNumero></Protocolo>")
                                          .arg(agora.toString(QStringLiteral("dd/MM/yyyy")), agora.toString(QStringLiteral("HH:mm:ss")))
                                          .arg(++d->protocolo);
            const QString doc = QStringLiteral("<NumDoc>%1</NumDoc><SerieDoc>1</SerieDoc><FilialDoc>1</FilialDoc>"
                                               "<CNPJEmissor>12345678000195</CNPJEmissor>").arg(numero);
            switch (resposta) {
            case Averbado: corpo = QStringLiteral("<Retorno><Averbado>") + doc + protocolo + QStringLiteral("</Averbado></Retorno>"); break;
            case Teste: corpo = QStringLiteral("<Retorno><Teste>") + doc + protocolo + QStringLiteral("</Teste></Retorno>"); break;
            // Code "001" gets the already-endorsed text and a protocol; any other code gets the
            // over-the-limit text and none. The amounts are fixed and do not come from the CT-e
            // sent.
            case Erro:
                corpo = QStringLiteral("<Retorno><Erro>") + doc + QStringLiteral("<ErroDetalhe><Codigo>%1</Codigo>"
                        "<ValorEnviado>98500</ValorEnviado><ValorEsperado>0</ValorEsperado><Limite>90000</Limite>"
                        "<DescCompleta>%2</DescCompleta>").arg(codigoErro, codigoErro == QLatin1String("001")
                                                                               ? QStringLiteral("Documento já averbado")
                                                                               : QStringLiteral("Valor acima do limite da apólice"))
                        + (codigoErro == QLatin1String("001") ? protocolo : QString()) + QStringLiteral("</ErroDetalhe></Erro></Retorno>");
                break;
            // Only the content of the return element is not XML; the envelope around it stays well
            // formed, so the client fails at reading the reply and not at the SOAP layer.
            case NaoXml: corpo = QStringLiteral("Serviço de averbação indisponível"); break;
            case SemProtocolo: corpo = QStringLiteral("<Retorno><Averbado>") + doc + QStringLiteral("</Averbado></Retorno>"); break;
            }
        }
        const QString envelope = QStringLiteral("<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                "<S:Body><ns1:averbaCTeResponse xmlns:ns1=\"urn:ATMWebSvr\"><return>%1</return>"
                                                "</ns1:averbaCTeResponse></S:Body></S:Envelope>")
                                     .arg(escapaXmlAverbacao(corpo));
        res.set_content(envelope.toStdString(), "text/xml; charset=utf-8");
    });
    d->servidor.start();
    if (const char* v = std::getenv(kVariavelAverbacao)) {
        d->anterior = v;
        d->tinhaAnterior = true;
    }
    // The port was bound when Private was built, so base() already holds the final address.
    qputenv(kVariavelAverbacao, d->servidor.base().toUtf8());
}

FakeAverbacao::~FakeAverbacao()
{
    if (d->tinhaAnterior)
        qputenv(kVariavelAverbacao, d->anterior);
    else
        qunsetenv(kVariavelAverbacao);
}

QString FakeAverbacao::host() const { return d->servidor.base(); }

// Returns a copy taken under the lock, so the test can read it while further calls arrive.
QList<ChamadaAverbacao> FakeAverbacao::chamadas() const
{
    QMutexLocker trava(&d->mutex);
    return d->chamadas;
}

} // namespace korva::test
