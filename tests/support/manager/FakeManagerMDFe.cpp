/*
 * Answers the MDF-e requests of the loopback manager from manifests held in memory. A test seeds
 * it through manifesto() and vereditos(); responde() then picks the branch for the operation,
 * finds the manifest by access key with achado(), and changes it through aplica() or an event.
 * Replies are plain text, with fields joined by the owner's delimiter. One mutex guards the lists,
 * the mode and the protocol counter: the public methods take it, while achado(), aplica() and
 * linha() expect it already held. estado() and restaura() carry the manifests, mode and counter
 * across a restart, but not the verdicts, batches or discarded keys.
 */
#include "tests/support/manager/FakeManagerMDFe.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMutexLocker>

#include <algorithm>

namespace korva::test {

namespace {

// Local time to the second, so events within one second carry the same stamp.
QString agoraMDFe()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// Stores the manifest as given: no verdict is drawn, and no protocol or XML is made for it. One
// with the same key is dropped first, which keeps keys unique in the list, and the new one goes to
// the end.
void FakeMDFe::manifesto(const ManifestoManager& m)
{
    QMutexLocker trava(&m_mutex);
    m_manifestos.removeIf([&](const ManifestoManager& x) { return x.chave == m.chave; });
    m_manifestos.append(m);
}

// Replaces whatever was still queued for the key rather than adding to it. An empty list puts the
// key back on the default verdict.
void FakeMDFe::vereditos(const QString& chave, const QList<VereditoMDFe>& v)
{
    QMutexLocker trava(&m_mutex);
    m_vereditos[chave] = v;
}

QList<ManifestoManager> FakeMDFe::manifestos() const
{
    QMutexLocker trava(&m_mutex);
    return m_manifestos;
}

QStringList FakeMDFe::lotes() const
{
    QMutexLocker trava(&m_mutex);
    return m_lotes;
}

QStringList FakeMDFe::descartadas() const
{
    QMutexLocker trava(&m_mutex);
    return m_descartadas;
}

// Keeps the text as it comes, unlike the "modo" request, which reduces it to one of two words.
// Anything but "Normal", in whatever letter case, counts as contingency when a verdict is drawn.
void FakeMDFe::modo(const QString& m)
{
    QMutexLocker trava(&m_mutex);
    m_modo = m;
}

QString FakeMDFe::modo() const
{
    QMutexLocker trava(&m_mutex);
    return m_modo;
}

// The caller must hold m_mutex. The pointer goes into m_manifestos, so it is good only until the
// list next changes and must not outlive the lock.
ManifestoManager* FakeMDFe::achado(const QString& chave)
{
    for (ManifestoManager& m : m_manifestos)
        if (m.chave == chave)
            return &m;
    // A key not held is asked of desconhecido, if set, and its answer is kept, so the next lookup
    // finds it in the list. The callback runs with m_mutex held and must not call the public
    // methods here, since the mutex is not recursive and would deadlock.
    if (desconhecido)
        if (std::optional<ManifestoManager> novo = desconhecido(chave)) {
            m_manifestos.append(*novo);
            return &m_manifestos.last();
        }
    return nullptr;
}

// The caller must hold m_mutex, as the protocol counter moves here.
void FakeMDFe::aplica(ManifestoManager& m, const VereditoMDFe& v)
{
    m.situacao = v.situacao;
    m.cstat = v.cstat;
    m.motivo = v.motivo;
    // Only an authorisation gets a protocol, a date and an XML; with another verdict those fields
    // keep what they had. The counter is raised before use: from 958260000100000 the first
    // protocol is 958260000100001.
    if (v.situacao == QLatin1String("AUTORIZADA")) {
        m.protocolo = QString::number(++m_protocolo);
        m.dataAutorizacao = agoraMDFe();
        // The four values go into a single arg() call, which fills both %1 places with the key and
        // does not look for place marks inside the inserted values.
        m.xml = QStringLiteral("<mdfeProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><MDFe><infMDFe Id=\"MDFe%1\">"
                               "<ide><nMDF>%2</nMDF><serie>%3</serie></ide></infMDFe></MDFe><protMDFe><infProt><chMDFe>%1</chMDFe>"
                               "<nProt>%4</nProt><cStat>100</cStat></infProt></protMDFe></mdfeProc>")
                    .arg(m.chave, m.numero, m.serie, m.protocolo);
    }
}

// Builds one reply row with the fields in the order asked. Names are matched without regard to
// case or surrounding spaces, and an unknown one gives an empty field so that the later ones keep
// their positions: with "|" as delimiter, "chave,foo,nmdf" gives "key||12" for manifest 12.
QString FakeMDFe::linha(const ManifestoManager& m, const QString& campos) const
{
    const QString d = m_dono.delimitador;
    QStringList l;
    for (const QString& campo : campos.split(u',')) {
        const QString c = campo.trimmed().toLower();
        l << (c == QLatin1String("nprotenvio")       ? m.protocolo
              : c == QLatin1String("chave")          ? m.chave
              : c == QLatin1String("cstat")          ? m.cstat
              : c == QLatin1String("motivo")         ? m.motivo
              : c == QLatin1String("situacao")       ? m.situacao
              : c == QLatin1String("envemail")       ? QStringLiteral("N")
              : c == QLatin1String("dtcancelamento") ? m.dataCancelamento
              : c == QLatin1String("dtautorizacao")  ? m.dataAutorizacao
              : c == QLatin1String("nmdf")           ? m.numero
              : c == QLatin1String("serie")          ? m.serie
              : c == QLatin1String("nprotcanc")      ? m.protocoloCancelamento
              : c == QLatin1String("dtencerramento") ? m.dataEncerramento
              : c == QLatin1String("nprotenc")       ? m.protocoloEncerramento
              : c == QLatin1String("nlote")          ? QString::number(m.lote)
                                                     : QString());
    }
    return l.join(d);
}

// Copies the fields out under the lock, so the result stays good after the manifest changes or
// goes. It cannot be const, because achado() may add a manifest it got from desconhecido.
std::optional<DocumentoManager> FakeMDFe::comoDocumento(const QString& chave)
{
    QMutexLocker trava(&m_mutex);
    const ManifestoManager* m = achado(chave);
    if (!m)
        return std::nullopt;
    DocumentoManager d;
    d.chave = m->chave;
    d.numero = m->numero;
    d.serie = m->serie;
    d.situacao = m->situacao;
    d.protocolo = m->protocolo;
    d.dataAutorizacao = m->dataAutorizacao;
    d.xml = m->xml;
    return d;
}

QJsonObject FakeMDFe::estado() const
{
    QMutexLocker trava(&m_mutex);
    QJsonArray manifestos;
    for (const ManifestoManager& m : m_manifestos)
        manifestos.append(QJsonObject{{"chave", m.chave}, {"situacao", m.situacao}, {"cstat", m.cstat}, {"motivo", m.motivo},
                                      {"numero", m.numero}, {"serie", m.serie}, {"protocolo", m.protocolo},
                                      {"dataAutorizacao", m.dataAutorizacao}, {"protocoloCancelamento", m.protocoloCancelamento},
                                      {"dataCancelamento", m.dataCancelamento}, {"protocoloEncerramento", m.protocoloEncerramento},
                                      {"dataEncerramento", m.dataEncerramento}, {"xml", m.xml},
                                      {"lote", QString::number(m.lote)}, {"condutores", m.condutores}});
    // The counter, like each "lote" above, is written as a string because restaura() reads it with
    // toString(), which gives an empty text for a JSON number and so would turn it into 0.
    return {{"manifestos", manifestos}, {"modo", m_modo}, {"protocolo", QString::number(m_protocolo)}};
}

// Replaces the manifests outright: without a "manifestos" array the list ends up empty. A field
// absent from an entry becomes empty or 0, not the struct's default, so an entry without
// "situacao" is not taken as authorised.
void FakeMDFe::restaura(const QJsonObject& o)
{
    QMutexLocker trava(&m_mutex);
    m_manifestos.clear();
    for (const QJsonValue& v : o.value("manifestos").toArray()) {
        const QJsonObject x = v.toObject();
        ManifestoManager m;
        m.chave = x.value("chave").toString();
        m.situacao = x.value("situacao").toString();
        m.cstat = x.value("cstat").toString();
        m.motivo = x.value("motivo").toString();
        m.numero = x.value("numero").toString();
        m.serie = x.value("serie").toString();
        m.protocolo = x.value("protocolo").toString();
        m.dataAutorizacao = x.value("dataAutorizacao").toString();
        m.protocoloCancelamento = x.value("protocoloCancelamento").toString();
        m.dataCancelamento = x.value("dataCancelamento").toString();
        m.protocoloEncerramento = x.value("protocoloEncerramento").toString();
        m.dataEncerramento = x.value("dataEncerramento").toString();
        m.xml = x.value("xml").toString();
        m.lote = x.value("lote").toString().toLongLong();
        m.condutores = x.value("condutores").toInt();
        m_manifestos << m;
    }
    // State without a mode leaves the present one alone.
    if (o.contains("modo"))
        m_modo = o.value("modo").toString();
    // The counter never goes back, so protocols already handed out are not repeated: holding
    // ...100005 and reading ...100002 keeps ...100005, and a missing value reads as 0 and changes
    // nothing.
    m_protocolo = std::max(m_protocolo, o.value("protocolo").toString().toLongLong());
}

RespostaManager FakeMDFe::responde(const RequisicaoManager& r, const QString& operacao, bool& tratada)
{
    // Held for the whole request, so a change and its reply see the same state. Code below must
    // use m_modo and the lists directly, because modo() or manifestos() would lock again and hang.
    QMutexLocker trava(&m_mutex);
    const QString d = m_dono.delimitador;
    auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
    auto naoEncontrado = [&](const QString& chave) {
        return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManMDFeHandleNotFoundException") + d
                     + QStringLiteral("MDFe não foi encontrado: ") + chave);
    };
    // Draws the key's next verdict. The last one stays in the queue and repeats: with DENEGADA
    // then AUTORIZADA queued, the first draw gives DENEGADA and each later one AUTORIZADA. The
    // mode counts only when nothing is queued, so a scripted verdict wins even in contingency.
    auto proximo = [&](const QString& chave) {
        auto v = m_vereditos.find(chave);
        if (v != m_vereditos.end() && !v->second.isEmpty()) {
            // A copy, since removeFirst() below would leave a reference dangling.
            const VereditoMDFe r = v->second.first();
            if (v->second.size() > 1)
                v->second.removeFirst();
            return r;
        }
        if (m_modo.compare(QLatin1String("Normal"), Qt::CaseInsensitive) != 0)
            return VereditoMDFe{QStringLiteral("REGISTRADA"), QStringLiteral("999"), QStringLiteral("MDF-e registrado em contingência")};
        return VereditoMDFe{};
    };
    // Assumed handled; only the fall-through at the end takes it back.
    tratada = true;
    // The key field is accepted in two spellings, the capitalised one first.
    const QString chaveNota = r.campos.value(QStringLiteral("ChaveNota"), r.campos.value(QStringLiteral("chaveNota")));
    if (operacao == QLatin1String("envia")) {
        const QString arquivo = r.campos.value(QStringLiteral("arquivo"));
        // Recorded before parsing, so a batch with no complete manifest still shows in lotes().
        m_lotes << arquivo;
        // Lives outside the loop, so a manifest without its own IDLOTE takes the one last read in
        // the batch.
        qint64 lote = 0;
        ManifestoManager atual;
        bool dentro = false;
        QStringList resposta;
        for (const QString& l : arquivo.split(u'\n')) {
            const QString nome = l.section(u'=', 0, 0).trimmed().toUpper();
            // Section 1 onward keeps any further "=" inside the value, and trimming removes the
            // "\r" of a CRLF batch.
            const QString valor = l.section(u'=', 1).trimmed();
            if (l.trimmed() == QLatin1String("incluirenviMDFe")) {
                atual = ManifestoManager{};
                dentro = true;
            } else if (dentro && nome == QLatin1String("IDLOTE"))
                lote = valor.toLongLong();
            else if (dentro && nome == QLatin1String("ID_3"))
                atual.chave = valor.mid(4);
            else if (dentro && nome == QLatin1String("NMDF_10"))
                atual.numero = valor;
            else if (dentro && nome == QLatin1String("SERIE_9"))
                atual.serie = valor;
            else if (dentro && l.trimmed() == QLatin1String("salvarenviMDFe")) {
                // The manifest is complete only here; one never closed by this line is neither
                // stored nor answered. A key sent again draws a new verdict and replaces the
                // earlier manifest whole, events included.
                dentro = false;
                atual.lote = lote;
                aplica(atual, proximo(atual.chave));
                m_manifestos.removeIf([&](const ManifestoManager& x) { return x.chave == atual.chave; });
                m_manifestos.append(atual);
                // The reply follows the cstat, not the mode, so a scripted 999 also answers as
                // contingency. Other verdicts, a denial included, still answer "OK" as received;
                // the outcome is seen through consulta.
                resposta << (atual.cstat == QLatin1String("999")
                                 ? atual.chave + d + QStringLiteral("999") + d + QStringLiteral("MDF-e em Contingência")
                                 : QStringLiteral("OK") + d + atual.chave + d + QStringLiteral("MDF-e recebido"));
            }
        }
        return texto(resposta.join(QStringLiteral("\r\n")));
    }
    if (operacao == QLatin1String("consulta")) {
        const QString filtro = r.campos.value(QStringLiteral("Filtro"));
        // Only a filter beginning "chave=" names a key (mid(6) skips that prefix); another filter
        // is looked up as an empty key.
        const QString chave = filtro.startsWith(QLatin1String("chave=")) ? filtro.mid(6) : QString();
        ManifestoManager* m = achado(chave);
        if (!m)
            return naoEncontrado(chave);
        const QString campos = r.campos.value(QStringLiteral("Campos"));
        // Must be the only field asked and in this exact case. Within a list, linha() does not
        // know "xml" and leaves it blank.
        if (campos == QLatin1String("xml"))
            return texto(m->xml);
        if (campos == QLatin1String("xmlcancdestinatario"))
            return texto(m->protocoloCancelamento.isEmpty()
                             ? QString()
                             : QStringLiteral("<![CDATA[<procCancMDFe versao=\"3.00\"><retEventoMDFe><nProt>%1</nProt></retEventoMDFe></procCancMDFe>]]>")
                                   .arg(m->protocoloCancelamento));
        return texto(linha(*m, campos));
    }
    if (operacao == QLatin1String("resolve") || operacao == QLatin1String("descarta")) {
        ManifestoManager* m = achado(chaveNota);
        if (!m)
            return naoEncontrado(chaveNota);
        if (operacao == QLatin1String("descarta")) {
            // After removeIf() the pointer m no longer holds good, so the reply uses only
            // chaveNota. A key that desconhecido still answers for comes back at its next lookup.
            m_descartadas << chaveNota;
            m_manifestos.removeIf([&](const ManifestoManager& x) { return x.chave == chaveNota; });
            return texto(QStringLiteral("OK") + d + QStringLiteral("MDFe descartado"));
        }
        // proximo() touches only the verdict queues, so m stays good while the verdict is applied.
        aplica(*m, proximo(chaveNota));
        return texto(QStringLiteral("OK") + d + QStringLiteral("MDFe resolvido"));
    }
    if (operacao == QLatin1String("cancela") || operacao == QLatin1String("encerra") || operacao == QLatin1String("inccond")) {
        ManifestoManager* m = achado(chaveNota);
        if (!m)
            return naoEncontrado(chaveNota);
        // Drawn before the check, so a refused event uses up a number too. Authorisations and all
        // three events share the counter.
        const QString protocolo = QString::number(++m_protocolo);
        if (m->situacao != QLatin1String("AUTORIZADA"))
            return texto(protocolo + d + QStringLiteral("220") + d + QStringLiteral("Rejeição: MDF-e não está autorizado"));
        // Cancelling or closing moves the manifest out of AUTORIZADA, so a further event on it
        // gets 220.
        if (operacao == QLatin1String("cancela")) {
            m->situacao = QStringLiteral("CANCELADA");
            m->cstat = QStringLiteral("135");
            m->motivo = QStringLiteral("Evento registrado e vinculado a MDF-e");
            m->protocoloCancelamento = protocolo;
            m->dataCancelamento = agoraMDFe();
            return texto(protocolo + d + QStringLiteral("135") + d + m->motivo);
        }
        if (operacao == QLatin1String("encerra")) {
            m->situacao = QStringLiteral("ENCERRADA");
            m->cstat = QStringLiteral("135");
            m->motivo = QStringLiteral("Encerramento de MDF-e homologado");
            m->protocoloEncerramento = protocolo;
            m->dataEncerramento = agoraMDFe();
            return texto(protocolo + d + QStringLiteral("135") + d + m->motivo);
        }
        // Including a driver leaves the manifest authorised, so it can be repeated; only the count
        // changes.
        ++m->condutores;
        return texto(protocolo + d + QStringLiteral("135") + d + QStringLiteral("Inclusão de condutor homologada"));
    }
    if (operacao == QLatin1String("email"))
        return texto(QStringLiteral("E-mail enviado"));
    if (operacao == QLatin1String("xml")) {
        const ManifestoManager* m = achado(chaveNota);
        return m ? texto(m->xml) : naoEncontrado(chaveNota);
    }
    if (operacao == QLatin1String("imprime")) {
        const ManifestoManager* m = achado(chaveNota);
        return m ? texto(m_dono.base() + QStringLiteral("/ManagerAPIWeb/pdf/") + m->chave + QStringLiteral(".pdf")) : naoEncontrado(chaveNota);
    }
    // The multi-string arg() fills %1 and %2, and the number then goes to %3, the lowest place
    // left.
    if (operacao == QLatin1String("status"))
        return texto(QStringLiteral("AMBIENTE=%1;MODOATUAL=%2;NORMAL=107|Serviço em Operação;[Estatística]Lotes=%3")
                         .arg(m_dono.ambiente, m_modo)
                         .arg(m_lotes.size()));
    // The fields are tried in order: a request with "Modo" changes the mode whatever else it
    // carries, and one with no known field just reads it.
    if (operacao == QLatin1String("modo")) {
        if (r.campos.contains(QStringLiteral("Modo"))) {
            const QString novo = r.campos.value(QStringLiteral("Modo"));
            // Any word but NORMAL switches to contingency; "normal" is stored as "Normal".
            m_modo = novo.compare(QLatin1String("NORMAL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Normal") : QStringLiteral("Contingência");
            return texto(QStringLiteral("OK") + d + QStringLiteral("Modo alterado para ") + m_modo);
        }
        // Goes through the names one by one so that GetConfig matches in any letter case.
        for (auto c = r.campos.cbegin(); c != r.campos.cend(); ++c)
            if (c.key().compare(QLatin1String("GetConfig"), Qt::CaseInsensitive) == 0)
                return texto(QStringLiteral("NumeroAutomatico=%1\r\nAMBIENTE=2").arg(m_dono.numeroAutomatico));
        // With no expiry set on the owner, the certificate runs out one year from the moment of
        // asking.
        if (r.campos.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
            return texto(m_dono.vencimentoCertificado.isEmpty()
                             ? QDateTime::currentDateTime().addYears(1).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                             : m_dono.vencimentoCertificado);
        return texto(QStringLiteral("MODOATUAL=") + m_modo);
    }
    // Tells the caller that the operation was not answered here and the empty reply means nothing.
    tratada = false;
    return {};
}

} // namespace korva::test
