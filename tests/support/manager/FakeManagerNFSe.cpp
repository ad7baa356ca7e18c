/*
 * Answers the NFS-e requests of the loopback manager from a list of RPS held in memory. A batch
 * sent with "envia" only stores its RPS and hands out handles; a later "resolve" draws the verdict
 * queued for the RPS's idintegracao and settles its state, which consulta and cancela then work
 * from. Tests seed RPS and verdicts beforehand and read back the batches and discarded handles.
 * The methods take m_mutex on entry, and responde() keeps it for the whole request. List order
 * matters, because some lookups take the latest match and others the first.
 */
#include "tests/support/manager/FakeManagerNFSe.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace korva::test {

// The handle is the identity here: the same handle overwrites the entry in its place, so its rank
// among the others, which porNumero() and consulta go by, does not change. Two RPS seeded without
// a handle would count as one.
void FakeNFSe::rps(const RpsManager& r)
{
    QMutexLocker trava(&m_mutex);
    for (RpsManager& x : m_rps)
        if (x.handle == r.handle) {
            x = r;
            return;
        }
    m_rps << r;
}

// Queued by idintegracao, not by handle, so a test can script the outcome before the RPS is sent
// and has a handle. A second call replaces the queue.
void FakeNFSe::vereditos(const QString& idintegracao, const QList<VereditoNFSe>& v)
{
    QMutexLocker trava(&m_mutex);
    m_vereditos[idintegracao] = v;
}

// Searches from the end, so of several RPS with the same number, in different series say, the one
// added last is returned, as a copy.
std::optional<RpsManager> FakeNFSe::porNumero(const QString& nrps) const
{
    QMutexLocker trava(&m_mutex);
    for (qsizetype i = m_rps.size() - 1; i >= 0; --i)
        if (m_rps[i].nrps == nrps)
            return m_rps[i];
    return std::nullopt;
}

QJsonObject FakeNFSe::estado() const
{
    QMutexLocker trava(&m_mutex);
    QJsonArray rps;
    for (const RpsManager& x : m_rps)
        rps.append(QJsonObject{{"handle", x.handle}, {"cnpj", x.cnpj}, {"nrps", x.nrps}, {"serie", x.serie},
                               {"idintegracao", x.idintegracao}, {"situacao", x.situacao}, {"motivo", x.motivo},
                               {"protocolo", x.protocolo}, {"dtAutorizacao", x.dtAutorizacao},
                               {"dtCancelamento", x.dtCancelamento}, {"nprotcanc", x.nprotcanc}});
    // restaura() expects these types: the handle as a number, the protocol as a string. Written as
    // a JSON number, the protocol would read back as 0.
    return {{"rps", rps}, {"handle", m_handle}, {"protocolo", QString::number(m_protocolo)}};
}

// Replaces the RPS list, which is emptied when "rps" is absent. Verdicts, batches and discarded
// handles are not part of the state and stay as they are.
void FakeNFSe::restaura(const QJsonObject& o)
{
    QMutexLocker trava(&m_mutex);
    m_rps.clear();
    for (const QJsonValue& v : o.value("rps").toArray()) {
        const QJsonObject x = v.toObject();
        RpsManager r;
        r.handle = x.value("handle").toString();
        r.cnpj = x.value("cnpj").toString();
        r.nrps = x.value("nrps").toString();
        r.serie = x.value("serie").toString();
        r.idintegracao = x.value("idintegracao").toString();
        r.situacao = x.value("situacao").toString();
        r.motivo = x.value("motivo").toString();
        r.protocolo = x.value("protocolo").toString();
        r.dtAutorizacao = x.value("dtAutorizacao").toString();
        r.dtCancelamento = x.value("dtCancelamento").toString();
        r.nprotcanc = x.value("nprotcanc").toString();
        m_rps << r;
    }
    // Both counters only move up, so a handle or protocol already given out is not given again:
    // holding handle 9 and reading 4 keeps 9, and an absent value counts as 0.
    m_handle = std::max(m_handle, o.value("handle").toInt());
    m_protocolo = std::max(m_protocolo, o.value("protocolo").toString().toLongLong());
}

QList<RpsManager> FakeNFSe::rpss() const
{
    QMutexLocker trava(&m_mutex);
    return m_rps;
}

QStringList FakeNFSe::lotes() const
{
    QMutexLocker trava(&m_mutex);
    return m_lotes;
}

QStringList FakeNFSe::descartados() const
{
    QMutexLocker trava(&m_mutex);
    return m_descartados;
}

RespostaManager FakeNFSe::responde(const RequisicaoManager& r, const QString& operacao, bool& tratada)
{
    QMutexLocker trava(&m_mutex);
    const QString d = m_dono.delimitador;
    auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
    // Spaces around the requested handle are ignored. The pointer goes into m_rps and is good only
    // until an RPS is added or removed.
    auto porHandle = [&](const QString& h) -> RpsManager* {
        for (RpsManager& x : m_rps)
            if (x.handle == h.trimmed())
                return &x;
        return nullptr;
    };
    tratada = true;
    // The certificate's expiry is the one "modo" question answered here; any other falls through
    // to the end and is reported as not handled.
    if (operacao == QLatin1String("modo") && r.campos.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
        return texto(m_dono.vencimentoCertificado.isEmpty()
                         ? QDateTime::currentDateTime().addYears(1).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                         : m_dono.vencimentoCertificado);
    if (operacao == QLatin1String("envia")) {
        const QString arquivo = r.campos.value(QStringLiteral("arquivo"));
        // Recorded ahead of the canned reply, so lotes() shows the batch even when respostaEnvio
        // cuts the work short. In that case no RPS is stored.
        m_lotes << arquivo;
        if (respostaEnvio)
            return texto(*respostaEnvio);
        QStringList resposta;
        RpsManager atual;
        bool dentro = false;
        // A copy of each line, as it is trimmed in place; this also removes the "\r" of CRLF
        // batches.
        for (QString l : arquivo.split(u'\n')) {
            l = l.trimmed();
            if (l == QLatin1String("INCLUIRRPS")) {
                // Starts from a blank RPS, so nothing carries over from the one before.
                atual = RpsManager{};
                dentro = true;
            } else if (l == QLatin1String("SALVARRPS") && dentro) {
                dentro = false;
                // Number and series together must be unique. RPS saved earlier in this batch are
                // already in m_rps and count too: with 7/1 sent twice, the first gets a handle and
                // the second the exception.
                bool existe = false;
                for (const RpsManager& x : m_rps)
                    existe = existe || (x.nrps == atual.nrps && x.serie == atual.serie);
                if (existe) {
                    resposta << QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeJaExiste") + d
                                    + QStringLiteral("O RPS rps(%1) série(%2) já existe no Manager").arg(atual.nrps, atual.serie);
                    // A duplicate uses up no handle, and the rest of the batch goes on.
                    continue;
                }
                // The handle is given only when the RPS is saved. No verdict is drawn at this
                // point; the state changes at "resolve".
                atual.handle = QString::number(++m_handle);
                m_rps << atual;
                resposta << atual.handle + d + atual.nrps + d + atual.serie;
            } else if (dentro) {
                // Spaces next to the "=" are not removed, so "NUMERORPS= 7" keeps the space in the
                // number, and "NUMERORPS =7" is not recognised.
                const QString nome = l.section(u'=', 0, 0).toUpper(), valor = l.section(u'=', 1);
                // Two sets of names fill the same fields, those ending in RPS and those in RT.
                if (nome == QLatin1String("NUMERORPS") || nome == QLatin1String("NUMERORT"))
                    atual.nrps = valor;
                else if (nome == QLatin1String("SERIERPS") || nome == QLatin1String("CODIGOSERIERT"))
                    atual.serie = valor;
                else if (nome == QLatin1String("IDINTEGRACAO"))
                    atual.idintegracao = valor;
            }
        }
        return texto(resposta.join(QStringLiteral("\r\n")));
    }
    if (operacao == QLatin1String("resolve")) {
        RpsManager* x = porHandle(r.campos.value(QStringLiteral("Handle")));
        if (!x)
            return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeHandleNotFound") + d + QStringLiteral("Handle não encontrado"));
        // With nothing queued for the idintegracao, the default verdict applies. Otherwise the
        // first is taken and removed unless it is the last, which repeats for each later resolve.
        // RPS sharing an idintegracao draw from the same queue.
        VereditoNFSe v;
        auto it = m_vereditos.find(x->idintegracao);
        if (it != m_vereditos.end() && !it->second.isEmpty()) {
            v = it->second.first();
            if (it->second.size() > 1)
                it->second.removeFirst();
        }
        x->situacao = v.situacao;
        x->motivo = v.motivo;
        // Protocol and date come only with an authorisation. The reply below is "OK" for every
        // verdict, so the outcome has to be read with consulta.
        if (v.situacao == QLatin1String("AUTORIZADA")) {
            x->protocolo = QString::number(++m_protocolo);
            x->dtAutorizacao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        return texto(QStringLiteral("OK"));
    }
    if (operacao == QLatin1String("consulta")) {
        const QString filtro = r.campos.value(QStringLiteral("Filtro"));
        // Splits the filter into name and value pairs: "handle=12 and serie=1" becomes handle 12
        // and serie 1. The "and" must be lower case with space on both sides; the names may be in
        // any case.
        QMap<QString, QString> condicoes;
        for (const QString& parte : filtro.split(QRegularExpression(QStringLiteral("\\s+and\\s+"))))
            condicoes[parte.section(u'=', 0, 0).trimmed().toLower()] = parte.section(u'=', 1).trimmed();
        const RpsManager* achado = nullptr;
        for (const RpsManager& x : m_rps) {
            bool ok = true;
            for (auto c = condicoes.cbegin(); c != condicoes.cend(); ++c) {
                const QString& k = c.key();
                // An RPS with no cnpj of its own matches any cnpj asked. This is needed because
                // "envia" does not read one from the batch. An unknown name compares as empty, so
                // it rules out every RPS once it has a value.
                const QString valor = k == QLatin1String("handle") ? x.handle : k == QLatin1String("idintegracao") ? x.idintegracao
                                      : k == QLatin1String("nrps") ? x.nrps : k == QLatin1String("serie") ? x.serie
                                      : k == QLatin1String("cnpj") ? (x.cnpj.isEmpty() ? c.value() : x.cnpj) : QString();
                ok = ok && valor == c.value();
            }
            // No break here, so the last match wins, the most recently added RPS. An empty filter
            // matches them all and so gives the last one.
            if (ok)
                achado = &x;
        }
        // Finding nothing is an ordinary reply here, not an EXCEPTION line.
        if (!achado)
            return texto(QStringLiteral("Nenhum registro encontrado"));
        QStringList campos;
        for (const QString& c : r.campos.value(QStringLiteral("Campos")).split(u',')) {
            const QString n = c.trimmed().toLower();
            // Fields come in the order asked, and an unknown name gives an empty one so the rest
            // keep their positions.
            campos << (n == QLatin1String("handle") ? achado->handle : n == QLatin1String("nprotocolo") ? achado->protocolo
                       : n == QLatin1String("idintegracao") ? achado->idintegracao : n == QLatin1String("motivo") ? achado->motivo
                       : n == QLatin1String("situacao") ? achado->situacao : n == QLatin1String("dtautorizacao") ? achado->dtAutorizacao
                       : n == QLatin1String("dtcancelamento") ? achado->dtCancelamento : n == QLatin1String("nrps") ? achado->nrps
                       : n == QLatin1String("serie") ? achado->serie : n == QLatin1String("nprotcanc") ? achado->nprotcanc : QString());
        }
        return texto(campos.join(d));
    }
    if (operacao == QLatin1String("descarta")) {
        const QString h = r.campos.value(QStringLiteral("handle")).trimmed();
        for (int i = 0; i < m_rps.size(); ++i)
            if (m_rps.at(i).handle == h) {
                // Removing inside the loop does no harm because the method returns at once. The
                // number and series become free, so the same RPS can be sent again, under a new
                // handle.
                m_rps.removeAt(i);
                m_descartados << h;
                return texto(QStringLiteral("OK"));
            }
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeHandleNotFound") + d + QStringLiteral("Handle não encontrado"));
    }
    if (operacao == QLatin1String("inutiliza")) {
        // A range of NFS-e numbers voided: the protocol, "|102|" and the words.
        return texto(QString::number(++m_protocolo) + d + QStringLiteral("102") + d + QStringLiteral("Inutilização de número homologado"));
    }
    if (operacao == QLatin1String("cancela")) {
        // Looks for an authorised RPS, passing over others with the same idintegracao. The first
        // one found is cancelled, and a repeated request then gets the exception unless another
        // authorised one is left.
        for (RpsManager& x : m_rps)
            if (x.idintegracao == r.campos.value(QStringLiteral("IDIntegracao")) && x.situacao == QLatin1String("AUTORIZADA")) {
                x.situacao = QStringLiteral("CANCELADA");
                x.dtCancelamento = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
                return texto(QStringLiteral("OK") + d + QStringLiteral("Cancelamento efetuado"));
            }
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeCancelamento") + d + QStringLiteral("NFS-e não autorizada"));
    }
    if (operacao == QLatin1String("imprime")) {
        // The address of the PDF of an RPS it holds ("url=1", by NumRPS and SerieRPS).
        for (const RpsManager& x : m_rps)
            if (x.nrps == r.campos.value(QStringLiteral("NumRPS")) && x.serie == r.campos.value(QStringLiteral("SerieRPS")))
                return texto(r.campos.value(QStringLiteral("url")) == QLatin1String("1")
                                 ? m_dono.base() + QStringLiteral("/ManagerAPIWeb/pdf/nfse-") + x.nrps + QStringLiteral(".pdf")
                                 : QStringLiteral("OK") + d + QStringLiteral("Documento impresso"));
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeNaoEncontrada") + d + QStringLiteral("RPS não encontrado"));
    }
    if (operacao == QLatin1String("exportaxml")) {
        // The address of the XML of the RPS the range names (NInicial to NFinal).
        for (const RpsManager& x : m_rps)
            if (x.nrps == r.campos.value(QStringLiteral("NInicial")) && x.nrps == r.campos.value(QStringLiteral("NFinal")))
                return texto(m_dono.base() + QStringLiteral("/ManagerAPIWeb/pdf/nfse-") + x.nrps + QStringLiteral(".xml"));
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeNaoEncontrada") + d + QStringLiteral("RPS não encontrado"));
    }
    if (operacao == QLatin1String("email")) {
        if (!porHandle(r.campos.value(QStringLiteral("Handle"))))
            return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFSeHandleNotFound") + d + QStringLiteral("Handle não encontrado"));
        // The comma is part of the fixed text, not the owner's delimiter.
        return texto(QStringLiteral("OK,Email enviado com sucesso"));
    }
    // Nothing above matched: the caller is told so and must not use the empty reply.
    tratada = false;
    return {};
}

} // namespace korva::test
