/*
 * Answers the manager's HTTP requests from a loopback server, using in-memory tables of documents,
 * SAT coupons and queued verdicts. A request is turned into a RequisicaoManager, checked against
 * the accepted credentials and logged; then a scripted reply for its path wins, and otherwise the
 * path's type and operation choose a handler. Handlers report through a flag whether they took the
 * request, so an untreated one moves on to the next handler and finally to a 404. One mutex covers
 * the tables, and the public methods that read or set them take it too. With a state file set, the
 * tables are written after a handled request and read back by persiste.
 */
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/FakeManagerMDFe.h"
#include "tests/support/manager/FakeManagerNFSe.h"

#include "platform/report/Document.h"
#include "platform/report/Render.h"
#include "platform/text/Format.h"

#include "tests/support/soap/LoopbackServer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <deque>
#include <map>

namespace korva::test {

// Decodes one form name or value into text. It is applied after the pairs have been split, so an
// escaped "&" or "=" inside a value cannot be mistaken for a separator.
QString DecodificaFormulario(const QByteArray& valor)
{
    QByteArray v = valor;
    // The plus signs must go before the percent-decoding, or an escaped plus would turn into a
    // space too: "a+b%2Bc" gives "a b+c".
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

namespace {

// A whole one-page PDF (it merges and opens), with the request's name as a comment.
QByteArray pdfDeTeste(const QByteArray& nome)
{
    // The name goes into a PDF comment line, so it must hold no line break. Its length shifts the
    // objects that follow, which is why the offsets are measured and not fixed.
    QByteArray pdf = "%PDF-1.4\n% " + nome + "\n";
    QList<qsizetype> posicoes;
    const QByteArray objetos[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
    for (int i = 0; i < 3; ++i) {
        // The offset is taken before the object is appended, since the cross-reference table has
        // to point at the first byte of "1 0 obj". With the name "cupom 1.pdf" the first object
        // starts at 9 + 2 + 11 + 1 = 23.
        posicoes << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // A cross-reference entry is exactly 20 bytes: ten digits, then " 00000 n " and the line end.
    // The count 4 covers the free entry 0 and the three objects, and must agree with /Size in the
    // trailer.
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (qsizetype p : posicoes)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Splits a query or form body into decoded fields. Fields handed in through campos are kept, but a
// pair with the same name replaces them, and within one text the last pair wins. Names stay
// case-sensitive, so "Url" and "url" are two fields.
QMap<QString, QString> LeCampos(const QByteArray& texto, QMap<QString, QString> campos = {})
{
    for (const QByteArray& par : texto.split('&')) {
        if (par.isEmpty())
            continue;
        // Only the first "=" separates name from value: "Filtro=lote=12" gives the field Filtro
        // with the value "lote=12". A pair without "=" is kept with an empty value, so that a bare
        // "GetConfig" can still be found with contains.
        const qsizetype igual = par.indexOf('=');
        const QByteArray nome = igual < 0 ? par : par.left(igual);
        campos.insert(DecodificaFormulario(nome), igual < 0 ? QString() : DecodificaFormulario(par.mid(igual + 1)));
    }
    return campos;
}

// The text of the first `filho` inside the first `pai` of an XML (local names), or empty.
QString ValorXml(const QString& xml, const char* pai, const char* filho)
{
    QXmlStreamReader r(xml);
    // Depth below the parent: 0 outside, 1 in the parent itself, one more for each open child. In
    // <ICMSTot><vBC/><vNF> it runs 1, 2, 1, 2, and vNF is found at 2. The child may sit at any
    // depth.
    int dentro = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (dentro)
                ++dentro;
            else if (r.name() == QLatin1String(pai))
                dentro = 1;
            if (dentro && r.name() == QLatin1String(filho))
                return r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (r.isEndElement() && dentro) {
            // The search ends when the first parent closes, so a later element of the same name is
            // not looked at. Malformed XML ends the loop as well and also gives empty text.
            if (--dentro == 0)
                return {};
        }
    }
    return {};
}

// An XML amount ("1850.5") as the system shows money ("1.850,50").
QString ValorMonetarioXml(const QString& v)
{
    // An absent amount stays empty, so its box is left blank instead of showing a zero that the
    // XML does not have.
    return v.isEmpty() ? QString() : platform::text::FormatFloat(QStringLiteral("#,##0.00"), platform::text::XmlAmountToFloatDef(v, 0));
}

// An XML date or date-time ("2026-03-02T10:15:00-03:00") as "dd/mm/yyyy".
QString DataXml(const QString& v)
{
    // Ten characters cover the date part of both a plain date and a date-time. A value that is not
    // a valid date is returned unchanged, which also keeps an empty one empty.
    const QDate data = QDate::fromString(v.left(10), Qt::ISODate);
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : v;
}

// One A4 page: the kind's acronym and name on top, the number line, then a box per field.
platform::report::Document PaginaAuxiliar(const QString& sigla, const QString& nome, const QString& numero,
                                          const QList<std::pair<QString, QString>>& campos)
{
    namespace rp = platform::report;
    rp::Document documento;
    // The caller pads the number line with several spaces between number and series; simplified()
    // reduces them to one for the title.
    documento.title = sigla + u' ' + numero.simplified();
    rp::Page pagina;
    pagina.number = 1;
    // Adds one framed text box to the page. It captures pagina by reference, so the page may be
    // copied into the document only after the last call.
    auto texto = [&](const QString& t, QRectF mm, double pontos, bool negrito) {
        rp::PageItem i;
        i.kind = rp::PageItem::Kind::Text;
        i.rect = mm;
        i.text = t;
        i.font.pointSize = pontos;
        i.font.bold = negrito;
        i.frame = true;
        pagina.items.push_back(i);
    };
    texto(sigla, {10, 10, 60, 12}, 16, true);
    texto(nome, {72, 10, 128, 12}, 9, false);
    texto(numero, {10, 24, 190, 8}, 10, true);
    // Boxes are 8 high and 10 apart, starting at 34. The longest list built here, a cancelled
    // CT-e's ten fields, puts its last box at 124 to 132, well within the page.
    double y = 34;
    for (const auto& [rotulo, valor] : campos) {
        texto(rotulo + QStringLiteral(": ") + valor, {10, y, 190, 8}, 9, false);
        y += 10;
    }
    documento.pages.push_back(pagina);
    return documento;
}

// A missing header and an empty one both give an empty array; autentica relies on this when it
// chooses between the cookie and the Authorization header.
QByteArray Cabecalho(const httplib::Request& req, const char* nome)
{
    return req.has_header(nome) ? QByteArray::fromStdString(req.get_header_value(nome)) : QByteArray();
}

} // namespace

// A coupon of the SAT service, kept in the sat map under its integration id. stat holds the status
// code last set: the consult finds a coupon only with "06000" or "07000", the second being the
// cancelled one.
struct SatCupom {
    QString chave, numero, stat;
};

// The server and the tables behind FakeManager. Its methods take no lock themselves, apart from
// atende: whoever calls them must hold the mutex already. The mutex is not recursive, so code
// reached from here, such as the documentoDesconhecido callback, must not call a FakeManager
// method that locks it.
struct FakeManager::Private {
    explicit Private(int porta) : servidor(porta) {}
    LoopbackServer servidor;
    // Verdicts waiting per key. They are used up from the front, but the last one stays; see
    // proximoVeredito.
    std::map<QString, std::deque<VereditoManager>> vereditos;
    // lotes holds the batch texts as received, from the NF-e and CT-e roads alike, and its size is
    // the count that the status replies give. descartadas holds discarded keys in the order of the
    // requests.
    QStringList lotes, descartadas;
    // The last protocol given out. It is incremented before use, so the first reply carries
    // 150260000400001, and the same counter serves authorisations, cancellations, voided ranges
    // and SAT replies.
    qint64 protocolo = 150260000400000;
    mutable QMutex mutex;
    QList<CredencialManager> credenciais;
    // The documents the manager holds. A batch or FakeManager::documento removes an entry with the
    // same key before appending, so a resent document replaces the old one.
    QList<DocumentoManager> documentos;
    // Scripted replies by request path, without the query. A path with a non-empty queue is
    // answered from it before credentials or tables are looked at.
    std::map<QString, std::deque<RespostaManager>> roteiro;
    // The requests received, in order of arrival, including refused ones and those answered from
    // the script.
    QList<RequisicaoManager> requisicoes;
    // The owner, whose public settings (delimiter, modes, refused addresses and so on) are read
    // while answering. It is set right after construction and must be there before the server
    // starts.
    FakeManager* dono = nullptr;
    std::unique_ptr<FakeMDFe> mdfe;
    std::unique_ptr<FakeNFSe> nfse;
    // Empty means that nothing is persisted; salva then returns at once.
    QString arquivoEstado;

    // The field names must stay in step with deJson. The batch number travels as text, because
    // deJson reads it with toString and would see a JSON number as empty, giving batch 0.
    static QJsonObject comoJson(const DocumentoManager& x)
    {
        return {{"chave", x.chave}, {"situacao", x.situacao}, {"cstat", x.cstat}, {"motivo", x.motivo},
                {"numero", x.numero}, {"serie", x.serie}, {"xml", x.xml}, {"protocolo", x.protocolo},
                {"dataAutorizacao", x.dataAutorizacao}, {"protocoloCancelamento", x.protocoloCancelamento},
                {"dataCancelamento", x.dataCancelamento}, {"lote", QString::number(x.lote)},
                {"xmlCancelamento", x.xmlCancelamento}};
    }

    // A name missing from the object gives an empty string, or batch 0, and not the default that
    // DocumentoManager starts with.
    static DocumentoManager deJson(const QJsonObject& o)
    {
        DocumentoManager x;
        x.chave = o.value("chave").toString();
        x.situacao = o.value("situacao").toString();
        x.cstat = o.value("cstat").toString();
        x.motivo = o.value("motivo").toString();
        x.numero = o.value("numero").toString();
        x.serie = o.value("serie").toString();
        x.xml = o.value("xml").toString();
        x.protocolo = o.value("protocolo").toString();
        x.dataAutorizacao = o.value("dataAutorizacao").toString();
        x.protocoloCancelamento = o.value("protocoloCancelamento").toString();
        x.dataCancelamento = o.value("dataCancelamento").toString();
        x.lote = o.value("lote").toString().toLongLong();
        x.xmlCancelamento = o.value("xmlCancelamento").toString();
        return x;
    }

    // Written whole to a new file that replaces the old one, so that a server stopped
    // halfway leaves the last complete state.
    void salva() const
    {
        // Called with the mutex held, so the tables cannot change while they are being written.
        // Verdicts, scripts, credentials and logs are not part of the state.
        if (arquivoEstado.isEmpty())
            return;
        QJsonArray docs, cupons;
        for (const DocumentoManager& x : documentos)
            docs.append(comoJson(x));
        for (const auto& [id, c] : sat)
            cupons.append(QJsonObject{{"id", id}, {"chave", c.chave}, {"numero", c.numero}, {"stat", c.stat}});
        // Both counters are written as text, since carrega reads them back through toString and
        // toLongLong.
        const QJsonObject o{{"protocolo", QString::number(protocolo)}, {"numeroSat", QString::number(numeroSat)},
                            {"modo", dono->modo}, {"modoCTe", dono->modoCTe}, {"documentos", docs}, {"sat", cupons},
                            {"nfse", nfse->estado()}, {"mdfe", mdfe->estado()}};
        QSaveFile f(arquivoEstado);
        // When the file cannot be opened the write is skipped and the tables in memory stay as
        // they are. The old file is replaced only by commit.
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
            f.commit();
        }
    }

    // Reads the state back. A file that cannot be opened, such as on a first start, leaves the
    // tables untouched.
    void carrega()
    {
        QFile f(arquivoEstado);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        // The counter only moves forward, so a protocol in the file is not given out again: with
        // 150260000400007 stored, the next one is 150260000400008. A missing field reads as 0 and
        // loses against the current value.
        protocolo = std::max(protocolo, o.value("protocolo").toString().toLongLong());
        numeroSat = std::max(numeroSat, o.value("numeroSat").toString().toLongLong());
        // Without this test a file that lacks the field would set the mode to empty text.
        if (o.contains("modo"))
            dono->modo = o.value("modo").toString();
        if (o.contains("modoCTe"))
            dono->modoCTe = o.value("modoCTe").toString();
        // The stored documents replace those held. The SAT coupons below are merged instead: an id
        // in the file overwrites its entry and other ids stay.
        documentos.clear();
        for (const QJsonValue& v : o.value("documentos").toArray())
            documentos.append(deJson(v.toObject()));
        for (const QJsonValue& v : o.value("sat").toArray()) {
            const QJsonObject c = v.toObject();
            sat[c.value("id").toString()] = {c.value("chave").toString(), c.value("numero").toString(), c.value("stat").toString()};
        }
        nfse->restaura(o.value("nfse").toObject());
        mdfe->restaura(o.value("mdfe").toObject());
    }

    // Reads the credential from the cookie or, when there is none, from a Basic header, and
    // accepts it only if CNPJ, group, user and password all equal one registered entry. A cookie
    // that is present but malformed is refused without trying the Authorization header. With no
    // credential registered, nothing is accepted.
    bool autentica(RequisicaoManager& r) const
    {
        CredencialManager c;
        if (!r.cookie.isEmpty()) {
            // The HTTP layer hands header values over percent-decoded: the fields are found
            // by their names in their order, the password running to the closing ";".
            const QString valor = QString::fromUtf8(r.cookie);
            const QStringList marcas{QStringLiteral("ManagerAPIWeb=cnpj="), QStringLiteral("&grupo="),
                                     QStringLiteral("&usuario="), QStringLiteral("&senha=")};
            QList<qsizetype> pos;
            qsizetype de = 0;
            // Each marker is searched from the end of the one before, which enforces their order
            // and leaves de at the first character of the password.
            for (const QString& m : marcas) {
                const qsizetype p = valor.indexOf(m, de);
                if (p < 0)
                    return false;
                pos << p;
                de = p + m.size();
            }
            // The last ";" closes the password, so the password may contain ";" itself:
            // "&senha=p;q;" gives "p;q". The comparison also covers a missing ";", where fim is
            // -1, while an empty password (fim equal to de) passes.
            const qsizetype fim = valor.lastIndexOf(u';');
            if (fim < de)
                return false;
            // Cuts field i from the end of its marker up to ate. The first marker has 19
            // characters, so with "&grupo=" found at 22 the CNPJ is the 3 characters from position
            // 19.
            auto campo = [&](int i, qsizetype ate) { return valor.mid(pos[i] + marcas[i].size(), ate - pos[i] - marcas[i].size()); };
            c = {campo(0, pos[1]), campo(1, pos[2]), campo(2, pos[3]), campo(3, fim)};
        } else if (r.authorization.startsWith("Basic ")) {
            // The text after "Basic ", which has 6 characters, decodes to "user:password". The
            // split is at the first colon, so a password may hold further ones: "ana:a:b" is user
            // "ana" with "a:b". CNPJ and group come from headers of their own.
            const QString par = QString::fromUtf8(QByteArray::fromBase64(r.authorization.mid(6)));
            const qsizetype dois = par.indexOf(u':');
            if (dois < 0)
                return false;
            c = {QString::fromUtf8(r.cnpj), QString::fromUtf8(r.grupo), par.left(dois), par.mid(dois + 1)};
        } else {
            return false;
        }
        for (const CredencialManager& a : credenciais)
            if (a.cnpj == c.cnpj && a.grupo == c.grupo && a.usuario == c.usuario && a.senha == c.senha)
                return true;
        return false;
    }

    // Finds a held document or asks the documentoDesconhecido callback for it. The pointer refers
    // into documentos and is good only until that list next changes, so callers must not append or
    // remove and then go on using it. Null means that the key is unknown to both.
    DocumentoManager* doc(const QString& chave)
    {
        for (DocumentoManager& d : documentos)
            if (d.chave == chave)
                return &d;
        if (dono->documentoDesconhecido) {
            if (std::optional<DocumentoManager> novo = dono->documentoDesconhecido(chave)) {
                // The callback's answer joins the table, so later changes such as a cancellation
                // stick, and the next request for that key finds it without asking again.
                documentos.append(*novo);
                return &documentos.last();
            }
        }
        return nullptr;
    }

    // Takes the next verdict for a key. The last one is never removed: with a list of received and
    // authorised, the calls give received, authorised, authorised and so on. A key without
    // verdicts gets a default-built VereditoManager.
    VereditoManager proximoVeredito(const QString& chave)
    {
        auto v = vereditos.find(chave);
        if (v == vereditos.end() || v->second.empty())
            return {};
        VereditoManager r = v->second.front();
        if (v->second.size() > 1)
            v->second.pop_front();
        return r;
    }

    // The verdict applied to the document: an authorisation gets its protocol, date and
    // processed XML.
    void aplica(DocumentoManager& doc, const VereditoManager& v)
    {
        // Only an authorisation goes past these three fields. With another verdict, a protocol,
        // date or XML the document already had is left in place.
        doc.situacao = v.situacao;
        doc.cstat = v.cstat;
        doc.motivo = v.motivo;
        if (v.situacao == QLatin1String("AUTORIZADA")) {
            doc.protocolo = QString::number(++protocolo);
            doc.dataAutorizacao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // The four values go in through one arg call, so text such as "%2" inside a value is
            // not replaced again. %1 appears twice: the key goes into both the Id and chNFe.
            doc.xml = QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe%1\">"
                                     "<ide><nNF>%2</nNF><serie>%3</serie></ide></infNFe></NFe><protNFe><infProt><chNFe>%1</chNFe>"
                                     "<nProt>%4</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>")
                          .arg(doc.chave, doc.numero, doc.serie, doc.protocolo);
        }
    }

    // One consult line with the requested fields, in their order.
    QString linha(const DocumentoManager& doc, const QString& campos, const QString& d) const
    {
        // An unknown name, or a value the document lacks, still adds an empty entry, because the
        // caller reads the reply by position. With "|" as delimiter, "situacao,abc,serie" gives
        // "AUTORIZADA||1" for an authorised document of series 1. Names are matched without regard
        // to case or surrounding spaces, and the XMLs travel inside CDATA.
        QStringList l;
        for (const QString& campo : campos.split(u',')) {
            const QString c = campo.trimmed().toLower();
            l << (c == QLatin1String("chave")                                   ? doc.chave
                  : c == QLatin1String("cstat")                                 ? doc.cstat
                  : c == QLatin1String("situacao")                              ? doc.situacao
                  : c == QLatin1String("xmotivo") || c == QLatin1String("motivo") ? doc.motivo
                  : c == QLatin1String("nnf") || c == QLatin1String("numero")   ? doc.numero
                  : c == QLatin1String("serie")                                 ? doc.serie
                  : c == QLatin1String("nprotenvio")                            ? doc.protocolo
                  : c == QLatin1String("dtautorizacao")                         ? doc.dataAutorizacao
                  : c == QLatin1String("dtcancelamento")                        ? doc.dataCancelamento
                  : c == QLatin1String("nprotcanc")                             ? doc.protocoloCancelamento
                  : c == QLatin1String("envemail")                              ? QStringLiteral("N")
                  : c == QLatin1String("xmldestinatario") && !doc.xml.isEmpty() ? QStringLiteral("<![CDATA[") + doc.xml + QStringLiteral("]]>")
                  : c == QLatin1String("xmlcancdestinatario") && !doc.protocoloCancelamento.isEmpty()
                      ? QStringLiteral("<![CDATA[") + xmlCancelamento(doc) + QStringLiteral("]]>")
                                                                                : QString());
        }
        return l.join(d);
    }

    // The auxiliary document of a held document: one A4 page whose title names its kind
    // (from the key's model) and whose boxes show its main fields.
    static platform::report::Document auxiliar(const DocumentoManager& doc)
    {
        // In a 44-digit access key the model is the pair of digits at index 20, after the state
        // (2), the year and month (4) and the CNPJ (14). A key of another length gives no model
        // and ends up with the DANFE layout.
        const QString modelo = doc.chave.size() == 44 ? doc.chave.mid(20, 2) : QString();
        const QString xml = doc.xml;
        QString sigla = QStringLiteral("DANFE"), nome = QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica");
        QList<std::pair<QString, QString>> campos;
        if (modelo == QLatin1String("57")) {
            sigla = QStringLiteral("DACTE");
            nome = QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico");
            campos = {{QStringLiteral("Emitente"), ValorXml(xml, "emit", "xNome")},
                      {QStringLiteral("Remetente"), ValorXml(xml, "rem", "xNome")},
                      {QStringLiteral("Destinatário"), ValorXml(xml, "dest", "xNome")},
                      {QStringLiteral("Emissão"), DataXml(ValorXml(xml, "ide", "dhEmi"))},
                      {QStringLiteral("Valor da prestação"), ValorMonetarioXml(ValorXml(xml, "vPrest", "vTPrest"))}};
        } else if (modelo == QLatin1String("58")) {
            sigla = QStringLiteral("DAMDFE");
            nome = QStringLiteral("Documento Auxiliar do Manifesto Eletrônico de Documentos Fiscais");
            campos = {{QStringLiteral("Emitente"), ValorXml(xml, "emit", "xNome")},
                      {QStringLiteral("Emissão"), DataXml(ValorXml(xml, "ide", "dhEmi"))},
                      {QStringLiteral("UF de início"), ValorXml(xml, "ide", "UFIni")},
                      {QStringLiteral("UF de fim"), ValorXml(xml, "ide", "UFFim")},
                      {QStringLiteral("Valor da carga"), ValorMonetarioXml(ValorXml(xml, "tot", "vCarga"))}};
        } else {
            if (modelo == QLatin1String("65")) {
                sigla = QStringLiteral("DANFE NFC-e");
                nome = QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica");
            }
            campos = {{QStringLiteral("Emitente"), ValorXml(xml, "emit", "xNome")},
                      {QStringLiteral("Destinatário"), ValorXml(xml, "dest", "xNome")},
                      {QStringLiteral("Emissão"), DataXml(ValorXml(xml, "ide", ValorXml(xml, "ide", "dhEmi").isEmpty() ? "dEmi" : "dhEmi"))},
                      {QStringLiteral("Valor total"), ValorMonetarioXml(ValorXml(xml, "ICMSTot", "vNF"))}};
        }
        // The common fields are added after the kind has set its own list, because those branches
        // assign the whole list and would drop anything put in earlier. The situation goes to the
        // top, the rest below.
        campos.prepend({QStringLiteral("Situação"), doc.situacao});
        campos.append({QStringLiteral("Chave de acesso"), doc.chave});
        campos.append({QStringLiteral("Protocolo"), doc.protocolo});
        campos.append({QStringLiteral("Autorização"), doc.dataAutorizacao});
        // The box appears only for a document with a cancellation protocol, so the others show no
        // empty one.
        if (!doc.protocoloCancelamento.isEmpty())
            campos.append({QStringLiteral("Protocolo de cancelamento"), doc.protocoloCancelamento});
        return PaginaAuxiliar(sigla, nome, QStringLiteral("Nº ") + doc.numero + QStringLiteral("   Série ") + doc.serie, campos);
    }

    // Renders through a file, as writePdf takes a path, and reads the bytes back before the
    // temporary folder is removed at the end of the scope. If the file cannot be opened the result
    // is empty.
    static QByteArray pdf(const platform::report::Document& documento)
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("documento.pdf"));
        platform::report::writePdf(documento, arquivo);
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Resolves a PDF name to a drawable document. The prefix "nfse-" selects a service note by
    // number ("nfse-15" looks up "15"); any other name is taken as a key, first in the document
    // table and then among the manifests. The table lookup goes through doc, so a key not held yet
    // can become held here.
    std::optional<platform::report::Document> documentoAuxiliar(const QString& nome)
    {
        if (nome.startsWith(QLatin1String("nfse-"))) {
            // An unknown RPS number ends the search here; the name is not tried as an access key.
            const std::optional<RpsManager> rps = nfse->porNumero(nome.mid(5));
            if (!rps)
                return std::nullopt;
            return PaginaAuxiliar(QStringLiteral("NFS-e"), QStringLiteral("Nota Fiscal de Serviço Eletrônica"),
                                  QStringLiteral("RPS Nº ") + rps->nrps + QStringLiteral("   Série ") + rps->serie,
                                  {{QStringLiteral("Situação"), rps->situacao},
                                   {QStringLiteral("Prestador (CNPJ)"), rps->cnpj},
                                   {QStringLiteral("Protocolo"), rps->protocolo},
                                   {QStringLiteral("Autorização"), rps->dtAutorizacao},
                                   {QStringLiteral("Cancelamento"), rps->dtCancelamento},
                                   {QStringLiteral("Integração"), rps->idintegracao}});
        }
        if (const DocumentoManager* held = doc(nome))
            return auxiliar(*held);
        if (const std::optional<DocumentoManager> manifesto = mdfe->comoDocumento(nome))
            return auxiliar(*manifesto);
        return std::nullopt;
    }

    // The cancellation XML given with the document, if there is one; otherwise a small one built
    // from its key and cancellation protocol. linha asks for it only when that protocol is set.
    static QString xmlCancelamento(const DocumentoManager& doc)
    {
        if (!doc.xmlCancelamento.isEmpty())
            return doc.xmlCancelamento;
        return QStringLiteral("<procCancNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><retCancNFe><infCanc>"
                              "<chNFe>%1</chNFe><cStat>135</cStat><nProt>%2</nProt></infCanc></retCancNFe></procCancNFe>")
            .arg(doc.chave, doc.protocoloCancelamento);
    }

    // A TX2 batch: each document's key, number and series, verdict applied; returns the
    // batch number.
    qint64 recebeLote(const QString& texto)
    {
        // The raw text is logged before it is parsed, so a batch without a complete document still
        // appears in lotes and in the status count.
        lotes << texto;
        qint64 lote = 0;
        DocumentoManager atual;
        bool dentro = false;
        for (const QString& l : texto.split(u'\n')) {
            const QString nome = l.section(u'=', 0, 0).trimmed().toUpper();
            // section from 1 on keeps later "=" characters in the value, and trimmed removes the
            // "\r" of a text with "\r\n" line ends.
            const QString valor = l.section(u'=', 1).trimmed();
            if (nome == QLatin1String("NUMLOTE"))
                lote = valor.toLongLong();
            else if (l.trimmed() == QLatin1String("INCLUIR")) {
                // A fresh document for each INCLUIR, so that a field missing from one document is
                // not inherited from the one before.
                atual = DocumentoManager{};
                dentro = true;
            } else if (dentro && nome == QLatin1String("ID_A03"))
                atual.chave = valor.mid(valor.startsWith(QLatin1String("NFCE")) ? 4 : 3);
            else if (dentro && nome == QLatin1String("NNF_B08"))
                atual.numero = valor;
            else if (dentro && nome == QLatin1String("SERIE_B07"))
                atual.serie = valor;
            else if (dentro && l.trimmed() == QLatin1String("SALVAR")) {
                dentro = false;
                // The document takes the batch number read so far, so NUMLOTE has to come before
                // SALVAR; until it is read the number is 0.
                atual.lote = lote;
                const VereditoManager v = proximoVeredito(atual.chave);
                // The earlier copy goes first, so sending a document again replaces it and leaves
                // one entry for the key. Each sending also draws the next verdict from the key's
                // queue.
                documentos.removeIf([&](const DocumentoManager& x) { return x.chave == atual.chave; });
                aplica(atual, v);
                documentos.append(atual);
            }
        }
        return lote;
    }

    // The NF-e operations, also used for the NFC-e requests that pontoDeVenda did not take.
    // tratada is set at the start and cleared only at the very end, so a branch that returns
    // counts as handled, even when its reply is an exception text.
    RespostaManager nfe(const RequisicaoManager& r, const QString& operacao, bool& tratada)
    {
        const QString d = dono->delimitador;
        auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
        auto naoEncontrado = [&](const QString& chave) {
            return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFeHandleNotFoundException") + d
                         + QStringLiteral("Documento não encontrado: ") + chave);
        };
        tratada = true;
        // Only a TX2 batch is taken here. Another envia falls through the tests below, leaves
        // tratada false and is left to responde.
        if (operacao == QLatin1String("envia") && r.campos.value(QStringLiteral("arquivo")).contains(QLatin1String("Formato=tx2"))) {
            const qint64 lote = recebeLote(r.campos.value(QStringLiteral("arquivo")));
            return texto(QStringLiteral("OK") + d + QStringLiteral("Lote %1 recebido").arg(lote));
        }
        const QString filtro = r.campos.value(QStringLiteral("Filtro"));
        if (operacao == QLatin1String("consulta") && filtro.startsWith(QLatin1String("lote="))) {
            const qint64 lote = filtro.mid(5).toLongLong();
            QStringList linhas;
            // One line per document of the batch, in the order held. A batch with no documents
            // gives an empty reply and not an exception.
            for (const DocumentoManager& doc : documentos)
                if (doc.lote == lote)
                    linhas << linha(doc, r.campos.value(QStringLiteral("Campos")), d);
            return texto(linhas.join(QStringLiteral("\r\n")));
        }
        if (operacao == QLatin1String("consulta") && filtro.startsWith(QLatin1String("chave="))) {
            // The key ends at the first space, so a filter that goes on with further conditions
            // still finds it.
            const QString chave = filtro.mid(6).section(u' ', 0, 0);
            const DocumentoManager* doc = this->doc(chave);
            return doc ? texto(linha(*doc, r.campos.value(QStringLiteral("Campos")), d)) : naoEncontrado(chave);
        }
        if (operacao == QLatin1String("resolve") || operacao == QLatin1String("descarta")) {
            const QString chave = r.campos.value(QStringLiteral("chaveNota"));
            DocumentoManager* doc = this->doc(chave);
            if (!doc)
                return naoEncontrado(chave);
            if (operacao == QLatin1String("descarta")) {
                descartadas << chave;
                // The removal makes the pointer doc invalid, so nothing after it may use doc;
                // chave is a separate string and stays good. If documentoDesconhecido is set, a
                // later request for the key asks it again.
                documentos.removeIf([&](const DocumentoManager& x) { return x.chave == chave; });
                return texto(QStringLiteral("OK") + d + QStringLiteral("Documento descartado"));
            }
            // Each resolve draws the next verdict, which is how a document received in one step
            // can be authorised by a later one.
            aplica(*doc, proximoVeredito(chave));
            return texto(QStringLiteral("OK") + d + QStringLiteral("Documento resolvido"));
        }
        if (operacao == QLatin1String("imprime")) {
            // On the manager's printer ("Url=0"), or the address of its PDF ("url=1").
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"));
            // The print request is logged before the key is looked up, so a request for an unknown
            // key is in impressoes as well.
            impressoes << r.consulta;
            if (!this->doc(chave))
                return naoEncontrado(chave);
            // Field names are case-sensitive, so both spellings are read, "url" first. The address
            // returned is served by the pdf branch of pontoDeVenda, which needs no credentials.
            if (r.campos.value(QStringLiteral("url"), r.campos.value(QStringLiteral("Url"))) == QLatin1String("1"))
                return texto(dono->base() + QStringLiteral("/ManagerAPIWeb/pdf/") + chave + QStringLiteral(".pdf"));
            return texto(QStringLiteral("OK") + d + QStringLiteral("Documento impresso"));
        }
        if (operacao == QLatin1String("email")) {
            const QString para = r.campos.value(QStringLiteral("EmailDestinatario")).trimmed();
            // The address is judged before the key: a missing "@" or an entry in emailsRecusados,
            // compared without case, gives the e-mail exception even when the document is unknown
            // too.
            if (!para.contains(u'@') || dono->emailsRecusados.contains(para, Qt::CaseInsensitive))
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFeEmailException") + d
                             + QStringLiteral("Endereço de e-mail inválido: ") + para);
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"));
            return this->doc(chave) ? texto(QStringLiteral("E-mail enviado com sucesso")) : naoEncontrado(chave);
        }
        if (operacao == QLatin1String("inutiliza")) {
            // A range is voided: the protocol, "|102|" and the authority's words.
            ++protocolo;
            return texto(QString::number(protocolo) + d + QStringLiteral("102") + d
                         + QStringLiteral("Inutilização de número homologado"));
        }
        if (operacao == QLatin1String("cancela")) {
            // An authorised NF-e is cancelled: status 135 with the cancellation protocol; the
            // consult by key then reports it CANCELADA.
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"));
            DocumentoManager* doc = this->doc(chave);
            if (!doc)
                return naoEncontrado(chave);
            // Only an authorised document can be cancelled. A second cancellation is therefore
            // refused with its current situation in the text, and the first protocol and date
            // stay.
            if (doc->situacao != QLatin1String("AUTORIZADA"))
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFeCancelaException") + d
                             + QStringLiteral("Rejeição: NF-e não está autorizada: ") + doc->situacao);
            doc->situacao = QStringLiteral("CANCELADA");
            doc->cstat = QStringLiteral("135");
            doc->motivo = QStringLiteral("Evento registrado e vinculado a NF-e");
            // The same number is stored in the document and sent in the reply, so a later consult
            // of nprotcanc agrees with what the caller was told.
            doc->protocoloCancelamento = QString::number(++protocolo);
            doc->dataCancelamento = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            return texto(QStringLiteral("135") + d + doc->protocoloCancelamento + d + QStringLiteral("Cancelamento de NF-e homologado"));
        }
        if (operacao == QLatin1String("status"))
            return texto(QStringLiteral("AMBIENTE=%1;MODOATUAL=%2;SCAN=107|Serviço SCAN em Operação;NORMAL=107|Serviço em Operação;"
                                        "[Estatística]Lotes=%3")
                             .arg(dono->ambiente, dono->modo)
                             .arg(lotes.size()));
        // The fields are tested in order: "Modo" changes the mode, "GetConfig" returns the
        // configuration, "GETVENCIMENTOCERTIFICADO" the certificate's expiry, and a request with
        // none of them the current mode.
        if (operacao == QLatin1String("modo")) {
            if (r.campos.contains(QStringLiteral("Modo"))) {
                dono->modo = r.campos.value(QStringLiteral("Modo"));
                return texto(QStringLiteral("OK") + d + QStringLiteral("Modo alterado para ") + dono->modo);
            }
            if (r.campos.contains(QStringLiteral("GetConfig")))
                return texto(QStringLiteral("NumeroAutomatico=%1\r\nVersao=4.00").arg(dono->numeroAutomatico));
            if (r.campos.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
                return texto(dono->vencimentoCertificado.isEmpty()
                                 ? QDateTime::currentDateTime().addYears(1).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                 : dono->vencimentoCertificado);
            return texto(QStringLiteral("MODOATUAL=") + dono->modo);
        }
        // Nothing matched: the flag tells responde to go on, and the empty reply is ignored.
        tratada = false;
        return {};
    }

    // ---- the point of sale: the NFC-e services beyond the NF-e road's (print, PDF, e-mail,
    // print service, mode, status) and the SAT's local service (a CF-e per request).
    std::map<QString, SatCupom> sat;
    // The last coupon number given; it is incremented before use, so the first coupon is 1001.
    // carrega raises it to the stored value when that is higher.
    qint64 numeroSat = 1000;

    // Handles the types nfce, printmanager and pdf before the NF-e road gets a look. The two
    // overlap in operations such as imprime, email and status, so for nfce the replies here hide
    // those of nfe, and what stays untreated goes on to nfe.
    RespostaManager pontoDeVenda(const RequisicaoManager& r, const QString& tipo, const QString& operacao, bool& tratada)
    {
        const QString d = dono->delimitador;
        auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
        tratada = true;
        // The whole body decoded as a single text. The SAT requests are recognised by how this
        // text starts, and are not read through the parsed fields.
        const QString corpo = DecodificaFormulario(r.corpo);
        // This test must stay above the general pdf branch, which answers every remaining request
        // of that type.
        if (tipo == QLatin1String("pdf") && operacao.startsWith(QLatin1String("nfse-")) && operacao.endsWith(QLatin1String(".xml"))) {
            // The XML of an NFS-e the export named.
            const QString numero = operacao.mid(5).section(u'.', 0, 0);
            return texto(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Numero>") + numero
                         + QStringLiteral("</Numero><Servico>Desossa e embalagem a vácuo</Servico></CompNfse>"));
        }
        if (tipo == QLatin1String("pdf")) {
            // A document the server holds: its auxiliary document, drawn as a PDF page.
            if (const std::optional<platform::report::Document> auxiliar = documentoAuxiliar(operacao.section(u'.', 0, 0)))
                return RespostaManager{200, pdf(*auxiliar), false};
            // A name that matches nothing held still gets a valid one-page PDF, so a pdf request
            // is not refused.
            return RespostaManager{200, pdfDeTeste("cupom " + operacao.toUtf8()), false};
        }
        if (tipo == QLatin1String("printmanager"))
            return texto(QStringLiteral("OK") + d + QStringLiteral("Documento enviado ao serviço de impressão"));
        // A body that starts with the TX2 format and names an integration id is a SAT coupon. An
        // NFC-e batch, whose text nfe reads from the field arquivo, does not start this way and
        // passes on.
        if (operacao == QLatin1String("envia") && corpo.startsWith(QLatin1String("Formato=tx2")) && corpo.contains(QLatin1String("IdIntegracao="))) {
            satTextos << corpo;
            // The id runs to the end of its line, whether that line closes with "\r\n" or "\n".
            const QString id = corpo.section(QStringLiteral("IdIntegracao="), 1).section(u'\r', 0, 0).section(u'\n', 0, 0).trimmed();
            // The entry is created when the id is new. Sending the same id again overwrites its
            // coupon with a new number, key and status.
            SatCupom& c = sat[id];
            c.numero = QString::number(++numeroSat);
            // A fixed prefix of 31 digits and the number padded to 13 make the 44 digits of a key:
            // number 1001 ends it with "0000000001001". The running number keeps the keys apart.
            c.chave = QStringLiteral("3526121234567800019559900004019%1").arg(numeroSat, 13, 10, QLatin1Char('0'));
            c.stat = dono->satStatusEnvio;
            return texto(QString::number(++protocolo) + d + c.chave + d + c.stat + d + QStringLiteral("Emitido com sucesso") + d);
        }
        if (operacao == QLatin1String("consultaoffline")) {
            const QString id = r.campos.value(QStringLiteral("filtro")).section(u'=', 1);
            auto c = sat.find(id);
            // A coupon in any other state is reported as not found, just like an unknown id; only
            // issued ("06000") and cancelled ("07000") ones are listed.
            if (c == sat.end() || c->second.stat != QLatin1String("06000") && c->second.stat != QLatin1String("07000"))
                return texto(QStringLiteral("Nenhum registro foi encontrado"));
            // The reply is read by position, so the two empty columns after the number have to
            // stay: counting from 0, the key is column 0, the status 2, the number 6 and the
            // message 9.
            return texto(c->second.chave + d + QStringLiteral("1") + d + c->second.stat + d + QStringLiteral("x") + d
                         + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + d + QStringLiteral("10:15:00") + d
                         + c->second.numero + d + d + d
                         + (c->second.stat == QLatin1String("07000") ? QStringLiteral("Cupom cancelado") : QStringLiteral("Autorizado"))
                         + d);
        }
        if (operacao == QLatin1String("cancela") && corpo.startsWith(QLatin1String("chavenota="))) {
            // The prefix "chavenota=" has 10 characters; what follows, trimmed, is the key.
            const QString chave = corpo.mid(10).trimmed();
            for (auto& [id, c] : sat)
                if (c.chave == chave) {
                    // The coupon changes only when the configured status is the success code. With
                    // any other, the reply carries the error and the coupon keeps its state, so
                    // consultaoffline still shows it as before.
                    if (dono->satStatusCancelamento == QLatin1String("07000"))
                        c.stat = QStringLiteral("07000");
                    return texto(QString::number(++protocolo) + d + dono->satStatusCancelamento + d
                                 + (dono->satStatusCancelamento == QLatin1String("07000") ? QStringLiteral("Cupom cancelado com sucesso")
                                                                                          : QStringLiteral("Erro ao cancelar o cupom"))
                                 + d);
                }
            // An unknown key is answered with a code and a message in the usual columns, and uses
            // up a protocol number like a successful reply.
            return texto(QString::number(++protocolo) + d + QStringLiteral("07001") + d + QStringLiteral("Cupom não encontrado") + d);
        }
        if (operacao == QLatin1String("imprime")) {
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"), r.campos.value(QStringLiteral("chavenota")));
            const QString url = r.campos.value(QStringLiteral("Url"), r.campos.value(QStringLiteral("url")));
            // Unlike the NF-e and CT-e print operations, this one does not check that the key is
            // held: the request is logged and answered for any key.
            impressoes << r.consulta;
            if (url == QLatin1String("1"))
                return texto(dono->base() + QStringLiteral("/ManagerAPIWeb/pdf/") + chave + QStringLiteral(".pdf"));
            return texto(QStringLiteral("OK") + d + QStringLiteral("Documento impresso"));
        }
        if (operacao == QLatin1String("email"))
            return texto(QStringLiteral("OK") + d + QStringLiteral("E-mail enviado"));
        // Only the lower-case "modo" field changes the mode here. Other mode requests pass to nfe,
        // which reads "Modo", the configuration and the certificate. Both write the same setting.
        if (operacao == QLatin1String("modo") && r.campos.contains(QStringLiteral("modo"))) {
            dono->modo = r.campos.value(QStringLiteral("modo"));
            return texto(QStringLiteral("OK") + d + QStringLiteral("Modo alterado para ") + dono->modo);
        }
        if (operacao == QLatin1String("status"))
            return texto(QStringLiteral("AMBIENTE=%1|MODOATUAL=%2|NORMAL=|SCAN=107|Serviço SCAN em Operação|NORMAL=107|Serviço em Operação|"
                                        "[Estatística]|Lotes=%3")
                             .arg(dono->ambiente, dono->modo)
                             .arg(lotes.size()));
        tratada = false;
        return {};
    }
    // satTextos keeps the decoded SAT sale texts. impressoes keeps the query text of print
    // requests from the nfce, nfe and cte roads, in one common order.
    QStringList satTextos, impressoes;

    // A CT-e verdict applied: an authorisation gets its protocol, date and processed XML.
    void aplicaCTe(DocumentoManager& doc, const std::optional<VereditoManager>& v)
    {
        // With no verdict queued for the key, the CT-e is authorised with status 100 and the CT-e
        // wording.
        const VereditoManager ve = v ? *v : VereditoManager{QStringLiteral("AUTORIZADA"), QStringLiteral("100"),
                                                            QStringLiteral("Autorizado o uso do CT-e")};
        doc.situacao = ve.situacao;
        doc.cstat = ve.cstat;
        doc.motivo = ve.motivo;
        if (ve.situacao == QLatin1String("AUTORIZADA")) {
            doc.protocolo = QString::number(++protocolo);
            doc.dataAutorizacao = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            doc.xml = QStringLiteral("<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte Id=\"CTe%1\">"
                                     "<ide><nCT>%2</nCT><serie>%3</serie></ide></infCte></CTe><protCTe><infProt><chCTe>%1</chCTe>"
                                     "<nProt>%4</nProt><cStat>100</cStat></infProt></protCTe></cteProc>")
                          .arg(doc.chave, doc.numero, doc.serie, doc.protocolo);
        }
    }

    // Tells "no verdict queued" (nullopt) apart from a queued one, so that aplicaCTe can supply
    // its own default. The taking itself goes through proximoVeredito, so here too the last
    // verdict stays in the queue.
    std::optional<VereditoManager> vereditoCTe(const QString& chave)
    {
        auto v = vereditos.find(chave);
        if (v == vereditos.end() || v->second.empty())
            return std::nullopt;
        return proximoVeredito(chave);
    }

    QString linhaCTe(const DocumentoManager& doc, const QString& campos, const QString& d) const
    {
        // The CT-e names are resolved here and the rest handed to linha one name at a time, which
        // returns a single value without a delimiter. xmldestinatario has its own empty entry
        // because linha would otherwise fill it with the authorised XML.
        QStringList l;
        for (const QString& campo : campos.split(u',')) {
            const QString c = campo.trimmed().toLower();
            l << (c == QLatin1String("nct")                        ? doc.numero
                  : c == QLatin1String("emailtomador")             ? QString()
                  : c == QLatin1String("xmlcteautorizado") && !doc.xml.isEmpty()
                      ? QStringLiteral("<![CDATA[") + doc.xml + QStringLiteral("]]>")
                  : c == QLatin1String("xmlctecancelamento") && !doc.protocoloCancelamento.isEmpty()
                      ? QStringLiteral("<![CDATA[<procEventoCTe versao=\"4.00\"><retEventoCTe><nProt>%1</nProt></retEventoCTe></procEventoCTe>]]>")
                            .arg(doc.protocoloCancelamento)
                  : c == QLatin1String("xmldestinatario") ? QString()
                                                          : linha(doc, c, d));
        }
        return l.join(d);
    }

    // The CT-e road: batches of "incluirCTe" ... "salvarCTe" documents (the batch number is
    // "idLote=", or, for layouts without a header, the number the next consult asks for),
    // consults with Visao=TspdCTe, resolve, discard, cancel (protocol|code|message), XML,
    // status, mode, configuration and the voiding of a range ("|102|").
    RespostaManager cte(const RequisicaoManager& r, const QString& operacao, bool& tratada)
    {
        const QString d = dono->delimitador;
        auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
        auto naoEncontrado = [&](const QString& chave) {
            return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManCTeHandleNotFoundException") + d
                         + QStringLiteral("CTe não foi encontrado: ") + chave);
        };
        tratada = true;
        if (operacao == QLatin1String("inutiliza")) {
            // A CT-e range voided: the protocol, "|102|" and the authority's words.
            ++protocolo;
            return texto(QString::number(protocolo) + d + QStringLiteral("102") + d
                         + QStringLiteral("Inutilização de número homologado"));
        }
        if (operacao == QLatin1String("envia")) {
            const QString arquivo = r.campos.value(QStringLiteral("arquivo"));
            lotes << arquivo;
            // -1 marks a batch whose text has no IDLOTE line. It must differ from any real batch
            // number, since the next batch consult gives its own number to the documents marked
            // so.
            qint64 lote = -1;
            DocumentoManager atual;
            bool dentro = false;
            for (const QString& l : arquivo.split(u'\n')) {
                // Field names are compared in upper case, whereas the markers "incluirCTe" and
                // "salvarCTe" must match exactly.
                const QString nome = l.section(u'=', 0, 0).trimmed().toUpper();
                const QString valor = l.section(u'=', 1).trimmed();
                if (nome == QLatin1String("IDLOTE"))
                    lote = valor.toLongLong();
                else if (l.trimmed() == QLatin1String("incluirCTe")) {
                    atual = DocumentoManager{};
                    dentro = true;
                } else if (dentro && nome == QLatin1String("ID_3"))
                    atual.chave = valor.mid(3);
                else if (dentro && nome == QLatin1String("NCT_12"))
                    atual.numero = valor;
                else if (dentro && nome == QLatin1String("SERIE_11"))
                    atual.serie = valor;
                else if (dentro && l.trimmed() == QLatin1String("salvarCTe")) {
                    dentro = false;
                    // The number read so far is taken, so an IDLOTE line counts only for the
                    // documents saved after it.
                    atual.lote = lote;
                    // As with NF-e batches, a key sent again replaces its earlier document instead
                    // of adding a second one.
                    documentos.removeIf([&](const DocumentoManager& x) { return x.chave == atual.chave; });
                    aplicaCTe(atual, vereditoCTe(atual.chave));
                    documentos.append(atual);
                }
            }
            return texto(QStringLiteral("OK") + d + QStringLiteral("Lote recebido"));
        }
        const QString filtro = r.campos.value(QStringLiteral("Filtro"));
        if (operacao == QLatin1String("consulta") && filtro.startsWith(QLatin1String("lote="))) {
            const qint64 lote = filtro.mid(5).toLongLong();
            QStringList linhas;
            // The loop variable is a reference that can be written to, because the adopted number
            // has to remain in the table. After a consult with "lote=12", documents marked -1
            // belong to batch 12, and a consult with "lote=13" no longer lists them.
            for (DocumentoManager& doc : documentos) {
                if (doc.lote == -1)
                    doc.lote = lote;   // a batch without header takes the number asked for
                if (doc.lote == lote)
                    linhas << linhaCTe(doc, r.campos.value(QStringLiteral("Campos")), d);
            }
            return texto(linhas.join(QStringLiteral("\r\n")));
        }
        if (operacao == QLatin1String("consulta") && filtro.startsWith(QLatin1String("chave="))) {
            const DocumentoManager* doc = this->doc(filtro.mid(6));
            return doc ? texto(linhaCTe(*doc, r.campos.value(QStringLiteral("Campos")), d)) : naoEncontrado(filtro.mid(6));
        }
        if (operacao == QLatin1String("resolve") || operacao == QLatin1String("descarta")) {
            const QString chave = r.campos.value(QStringLiteral("chaveNota"));
            DocumentoManager* doc = this->doc(chave);
            if (!doc)
                return naoEncontrado(chave);
            if (operacao == QLatin1String("descarta")) {
                descartadas << chave;
                // doc points into the list being changed, so it must not be used after this line;
                // the lookup key is its own string.
                documentos.removeIf([&](const DocumentoManager& x) { return x.chave == chave; });
                return texto(QStringLiteral("OK") + d + QStringLiteral("CTe descartado"));
            }
            aplicaCTe(*doc, vereditoCTe(chave));
            return texto(QStringLiteral("OK") + d + QStringLiteral("CTe resolvido"));
        }
        if (operacao == QLatin1String("cancela")) {
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"));
            DocumentoManager* doc = this->doc(chave);
            if (!doc)
                return naoEncontrado(chave);
            // The refusal has the same three columns as a success, with the code 220, and also
            // takes a protocol number. The document itself is not touched.
            if (doc->situacao != QLatin1String("AUTORIZADA"))
                return texto(QString::number(++protocolo) + d + QStringLiteral("220") + d
                             + QStringLiteral("Rejeição: CT-e não está autorizado"));
            doc->situacao = QStringLiteral("CANCELADA");
            doc->cstat = QStringLiteral("135");
            doc->motivo = QStringLiteral("Evento registrado e vinculado a CT-e");
            doc->protocoloCancelamento = QString::number(++protocolo);
            doc->dataCancelamento = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // The order here is protocol, code, message, whereas the NF-e cancellation in nfe puts
            // the code first. Callers read by position, so the two must not be made alike.
            return texto(doc->protocoloCancelamento + d + QStringLiteral("135") + d + QStringLiteral("Evento registrado e vinculado a CT-e"));
        }
        if (operacao == QLatin1String("xml")) {
            // The document manager asks "chavenota" (with its group and CNPJ), other callers "ChaveNota".
            const QString chave = r.campos.value(QStringLiteral("chavenota"), r.campos.value(QStringLiteral("ChaveNota")));
            const DocumentoManager* doc = this->doc(chave);
            return doc ? texto(doc->xml) : naoEncontrado(chave);
        }
        if (operacao == QLatin1String("email")) {
            // One EmailDestinatario and a key it holds: sent; an address in emailsRecusados (or
            // without "@") is refused with an exception reply.
            const QString para = r.campos.value(QStringLiteral("EmailDestinatario")).trimmed();
            if (!para.contains(u'@') || dono->emailsRecusados.contains(para, Qt::CaseInsensitive))
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManCTeEmailException") + d
                             + QStringLiteral("Endereço de e-mail inválido: ") + para);
            const QString chave = r.campos.value(QStringLiteral("ChaveNota"));
            return this->doc(chave) ? texto(QStringLiteral("E-mail enviado com sucesso")) : naoEncontrado(chave);
        }
        if (operacao == QLatin1String("imprime")) {
            // The DACTE: printed (Url=2), or the address of its PDF (url=1).
            const DocumentoManager* doc = this->doc(r.campos.value(QStringLiteral("ChaveNota")));
            if (!doc)
                return naoEncontrado(r.campos.value(QStringLiteral("ChaveNota")));
            // Logged after the lookup, so impressoes holds a CT-e print only for a key that is
            // held.
            impressoes << r.consulta;
            if (r.campos.value(QStringLiteral("url")) == QLatin1String("1"))
                return texto(dono->base() + QStringLiteral("/ManagerAPIWeb/pdf/") + doc->chave + QStringLiteral(".pdf"));
            return texto(QStringLiteral("OK") + d + QStringLiteral("DACTE impresso"));
        }
        if (operacao == QLatin1String("status"))
            return texto(QStringLiteral("AMBIENTE=%1;MODOATUAL=%2;SCAN=107|Serviço SVC em Operação;NORMAL=107|Serviço em Operação;"
                                        "[Estatística]Lotes=%3")
                             .arg(dono->ambiente, dono->modoCTe)
                             .arg(lotes.size()));
        if (operacao == QLatin1String("modo")) {
            if (r.campos.contains(QStringLiteral("Modo"))) {
                dono->modoCTe = r.campos.value(QStringLiteral("Modo"));
                return texto(QStringLiteral("OK") + d + QStringLiteral("Modo alterado para ") + dono->modoCTe);
            }
            // The field name is compared without regard to case, which a direct lookup in the map
            // cannot do, so the fields are walked one by one.
            for (auto c = r.campos.cbegin(); c != r.campos.cend(); ++c)
                if (c.key().compare(QLatin1String("GetConfig"), Qt::CaseInsensitive) == 0)
                    return texto(QStringLiteral("NumeroAutomatico=%1\r\nMODOOPERACAO=%2\r\nAMBIENTE=2")
                                     .arg(dono->numeroAutomatico, dono->modoCTe.toUpper()));
            if (r.campos.contains(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
                return texto(dono->vencimentoCertificado.isEmpty()
                                 ? QDateTime::currentDateTime().addYears(1).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                 : dono->vencimentoCertificado);
            return texto(QStringLiteral("MODOATUAL=") + dono->modoCTe);
        }
        tratada = false;
        return {};
    }

    // The manager's own answer from the document table.
    RespostaManager responde(const RequisicaoManager& r)
    {
        // Routes a request by its path and is called with the mutex held. A handler that leaves
        // its flag false lets the request reach the shared operations below: importa, the dfe
        // query, and a plain consulta or xml on the document table. These work for whatever type
        // stands in the path.
        const QString d = dono->delimitador;
        auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
        // The path starts with "/", so section 0 is empty: in "/ManagerAPIWeb/nfe/envia", section
        // 2 is "nfe" and section 3 is "envia".
        const QString tipo = r.caminho.section(u'/', 2, 2);     // nfe, cte, ...
        const QString operacao = r.caminho.section(u'/', 3, 3);
        // This has to run before the nfe block, which would otherwise answer the print, e-mail and
        // status requests of nfce in the NF-e form.
        if (tipo == QLatin1String("nfce") || tipo == QLatin1String("printmanager") || tipo == QLatin1String("pdf")) {
            bool tratada = false;
            RespostaManager n = pontoDeVenda(r, tipo, operacao, tratada);
            if (tratada)
                return n;
        }
        if (tipo == QLatin1String("nfe") || tipo == QLatin1String("nfce")) {
            bool tratada = false;
            RespostaManager n = nfe(r, operacao, tratada);
            if (tratada)
                return n;
        }
        if (tipo == QLatin1String("nfse")) {
            bool tratada = false;
            RespostaManager n = nfse->responde(r, operacao, tratada);
            if (tratada)
                return n;
        }
        if (tipo == QLatin1String("mdfe")) {
            bool tratada = false;
            RespostaManager n = mdfe->responde(r, operacao, tratada);
            if (tratada)
                return n;
        }
        if (tipo == QLatin1String("cte")) {
            bool tratada = false;
            RespostaManager n = cte(r, operacao, tratada);
            if (tratada)
                return n;
        }
        if (operacao == QLatin1String("importa")) {
            const QString xml = r.campos.value(QStringLiteral("arquivo"));
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(xml);
            // Both the nfeProc element and a chNFe of exactly 44 digits are needed, as the key is
            // the only field read out of the XML.
            if (!xml.contains(QLatin1String("<nfeProc")) || !m.hasMatch())
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFeImportaException") + d
                             + QStringLiteral("Arquivo XML inválido"));
            // The values are matched to the members by position, with message, number and series
            // left empty. A key already held keeps its document, and the reply is OK in both
            // cases.
            if (!doc(m.captured(1)))
                documentos.append(DocumentoManager{m.captured(1), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), {}, {}, {}, xml});
            return texto(QStringLiteral("OK"));
        }
        if (operacao == QLatin1String("envia") && r.campos.value(QStringLiteral("arquivo")) == QLatin1String("Documento=dfe"))
            return texto(QStringLiteral("137") + d + QStringLiteral("Nenhum documento localizado para o destinatário"));
        // The key comes from "ChaveNota" or else from the part of "Filtro" after its first "=":
        // "chave=K" gives "K".
        const QString chave = r.campos.value(QStringLiteral("ChaveNota"),
                                             r.campos.value(QStringLiteral("Filtro")).section(u'=', 1));
        if (operacao == QLatin1String("consulta") || operacao == QLatin1String("xml")) {
            const DocumentoManager* achado = doc(chave);
            // The path's type goes into the exception name in upper case, so an unknown key asked
            // under "cte" names EspdManCTEHandleNotFoundException.
            if (!achado)
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdMan%1HandleNotFoundException").arg(tipo.toUpper())
                             + d + QStringLiteral("Documento não encontrado: ") + chave);
            if (operacao == QLatin1String("xml"))
                return texto(achado->xml);
            QStringList linha;
            for (const QString& campo : r.campos.value(QStringLiteral("Campos")).split(u',')) {
                const QString c = campo.trimmed().toLower();
                // A shorter set of names than in linha; any other name gives an empty column and
                // so keeps the positions.
                linha << (c == QLatin1String("chave")       ? achado->chave
                          : c == QLatin1String("cstat")     ? achado->cstat
                          : c == QLatin1String("situacao")  ? achado->situacao
                          : c == QLatin1String("xmotivo") || c == QLatin1String("motivo") ? achado->motivo
                          : c == QLatin1String("nnf") || c == QLatin1String("numero") ? achado->numero
                          : c == QLatin1String("serie")     ? achado->serie
                                                            : QString());
            }
            return texto(linha.join(d));
        }
        // Reached by an operation that no handler took; it is the one reply built in this code
        // with a status other than 200.
        return RespostaManager{404, "<html><head><title>404</title></head><body><h1>Not Found</h1></body></html>", false};
    }

    // The handler behind every GET and POST. The HTTP layer may run it on several threads at once,
    // so everything that touches the tables happens under the lock, and the response is filled in
    // after it is released.
    void atende(const httplib::Request& req, httplib::Response& res)
    {
        RequisicaoManager r;
        r.metodo = QString::fromStdString(req.method);
        r.caminho = QString::fromStdString(req.path);
        r.corpo = QByteArray::fromStdString(req.body);
        r.cookie = Cabecalho(req, "Cookie");
        r.authorization = Cabecalho(req, "Authorization");
        r.cnpj = Cabecalho(req, "cnpj");
        r.grupo = Cabecalho(req, "grupo");
        r.encode = Cabecalho(req, "encode");
        r.contentType = Cabecalho(req, "Content-Type");
        r.contentLanguage = Cabecalho(req, "Content-Language");
        // The query as sent: a value may hold "=" ("Filtro=lote=12"), which the HTTP
        // layer's own parse cuts.
        const QByteArray alvo = QByteArray::fromStdString(req.target);
        // Without a "?" the fields stay empty; for a POST they can still come from the body.
        const qsizetype interrogacao = alvo.indexOf('?');
        if (interrogacao >= 0)
            r.campos = LeCampos(alvo.mid(interrogacao + 1));
        // The query is rebuilt from the map, so its names are sorted and its values decoded:
        // "?Url=1&ChaveNota=K" is kept as "ChaveNota=K&Url=1". This runs before the body is
        // merged, so consulta holds query fields only.
        QStringList consulta;
        for (auto c = r.campos.cbegin(); c != r.campos.cend(); ++c)
            consulta << c.key() + u'=' + c.value();
        r.consulta = consulta.join(u'&');
        // A body field with the same name replaces the one from the query.
        if (r.metodo == QLatin1String("POST"))
            r.campos = LeCampos(r.corpo, r.campos);

        RespostaManager resposta;
        {
            QMutexLocker trava(&mutex);
            // The result is stored before the request is logged, so requisicoes shows for each
            // request whether its credentials were accepted.
            r.autenticada = autentica(r);
            requisicoes.append(r);
            const QString d = dono->delimitador;
            auto roteirizada = roteiro.find(r.caminho);
            // The script is consulted ahead of the credentials, so a scripted path answers
            // unauthenticated requests as well. As with verdicts, the last reply stays: replies A
            // and B come out as A, B, B.
            if (roteirizada != roteiro.end() && !roteirizada->second.empty()) {
                resposta = roteirizada->second.front();
                if (roteirizada->second.size() > 1)
                    roteirizada->second.pop_front();
            } else if (!r.autenticada && !r.caminho.startsWith(QLatin1String("/ManagerAPIWeb/pdf/"))) {
                // A refused login is an ordinary 200 with an exception text, so callers have to
                // read the body to notice it. PDF addresses are exempt and open without
                // credentials.
                resposta = {200,
                            (QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdAPIWebAuthenticationException") + d
                             + QStringLiteral("Usuário ou senha inválidos"))
                                .toUtf8(),
                            false};
            } else {
                resposta = responde(r);
                // The state is saved before the reply goes out, so a caller that has its answer
                // can count on the attempt to store it having been made. Scripted and refused
                // requests change no table and skip this.
                salva();
            }
        }
        res.status = resposta.status;
        if (resposta.cortada) {
            const std::string parte = resposta.corpo.left(resposta.corpo.size() / 2).toStdString();
            // A reply cut short: the announced length is 100 more than the whole body, but only
            // half of it is sent before the provider returns false and breaks off. A body of 200
            // bytes announces 300 and delivers 100.
            res.set_content_provider(size_t(resposta.corpo.size()) + 100, "text/html",
                                     [parte](size_t, size_t, httplib::DataSink& sink) {
                                         // parte is captured by value because the provider runs
                                         // after atende has returned, when resposta no longer
                                         // exists.
                                         sink.write(parte.data(), parte.size());
                                         return false;
                                     });
            return;
        }
        res.set_content(resposta.corpo.toStdString(), "text/html; charset=utf-8");
    }
};

FakeManager::FakeManager() : FakeManager(0) {}

// Starts the server on the given port. The owner and both sub-services are set before start, since
// a request may arrive as soon as the server listens and the handlers use all three without a null
// check.
FakeManager::FakeManager(int porta) : d(std::make_unique<Private>(porta))
{
    d->dono = this;
    d->mdfe = std::make_unique<FakeMDFe>(*this);
    d->nfse = std::make_unique<FakeNFSe>(*this);
    auto atende = [this](const httplib::Request& req, httplib::Response& res) { d->atende(req, res); };
    d->servidor.server().Get(R"(/.*)", atende);
    // Posts are read whole by the fake itself: the HTTP layer refuses form bodies above
    // 8 KB, and a batch of fifty TX2 documents is one form field.
    d->servidor.server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& leitor) {
        // The request is const and its body is not filled in when a content reader is used, so a
        // copy gets the body and goes to the same atende as a GET.
        httplib::Request copia = req;
        copia.body.clear();
        leitor([&](const char* dados, size_t n) {
            copia.body.append(dados, n);
            // Returning true asks for the next piece; false would stop the reading and leave the
            // body incomplete.
            return true;
        });
        d->atende(copia, res);
    });
    d->servidor.start();
}

// Defined here because the unique_ptr can destroy Private only where that type is complete.
FakeManager::~FakeManager() = default;

// The reference belongs to this manager and must not outlive it. The mutex is not held while the
// caller uses it.
FakeMDFe& FakeManager::mdfe() { return *d->mdfe; }
FakeNFSe& FakeManager::nfse() { return *d->nfse; }

// Sets the state file and loads it under one lock, so no request can save the current tables over
// the file before it has been read. If there is no file yet, the next request answered from the
// tables creates it.
void FakeManager::persiste(const QString& arquivo)
{
    QMutexLocker trava(&d->mutex);
    d->arquivoEstado = arquivo;
    d->carrega();
}

// Takes the lock that the Private method of the same name expects its caller to hold, and returns
// the document by value, so it can be drawn after the lock is gone.
std::optional<platform::report::Document> FakeManager::documentoAuxiliar(const QString& nome)
{
    QMutexLocker trava(&d->mutex);
    return d->documentoAuxiliar(nome);
}

QString FakeManager::host() const { return QStringLiteral("127.0.0.1"); }
// The port comes from the running server and not from the constructor's argument.
QString FakeManager::porta() const { return QString::number(d->servidor.port()); }
QString FakeManager::base() const { return d->servidor.base(); }

// Credentials add up: each call allows one more, and none is withdrawn.
void FakeManager::aceita(const CredencialManager& c)
{
    QMutexLocker trava(&d->mutex);
    d->credenciais.append(c);
}

void FakeManager::documento(const DocumentoManager& doc)
{
    QMutexLocker trava(&d->mutex);
    // A document with the same key is replaced. Those with an empty key are left alone, so several
    // of them can be held side by side.
    d->documentos.removeIf([&](const DocumentoManager& x) { return !doc.chave.isEmpty() && x.chave == doc.chave; });
    d->documentos.append(doc);
}

// Wraps each text as a complete reply with status 200. It takes no lock, because the overload it
// calls does, and locking twice on the same thread would hang.
void FakeManager::responde(const QString& caminho, const QStringList& textos)
{
    QList<RespostaManager> r;
    for (const QString& t : textos)
        r.append({200, t.toUtf8(), false});
    responde(caminho, r);
}

void FakeManager::responde(const QString& caminho, const QList<RespostaManager>& respostas)
{
    QMutexLocker trava(&d->mutex);
    // Replaces the whole script of the path, including replies not used yet. An empty list ends
    // the script, and the path is answered from the tables again.
    d->roteiro[caminho] = std::deque<RespostaManager>(respostas.begin(), respostas.end());
}

void FakeManager::vereditos(const QString& chave, const QList<VereditoManager>& v)
{
    QMutexLocker trava(&d->mutex);
    // The new list replaces what was left of the old one. With an empty list the key goes back to
    // the default verdict.
    d->vereditos[chave] = std::deque<VereditoManager>(v.begin(), v.end());
}

QStringList FakeManager::lotes() const
{
    QMutexLocker trava(&d->mutex);
    // A copy taken under the lock, so the caller can go through it while further requests arrive.
    // The getters below work the same way.
    return d->lotes;
}

QStringList FakeManager::descartadas() const
{
    QMutexLocker trava(&d->mutex);
    return d->descartadas;
}

QStringList FakeManager::textosSat() const
{
    QMutexLocker trava(&d->mutex);
    return d->satTextos;
}

QStringList FakeManager::impressoes() const
{
    QMutexLocker trava(&d->mutex);
    return d->impressoes;
}

QList<RequisicaoManager> FakeManager::requisicoes() const
{
    QMutexLocker trava(&d->mutex);
    return d->requisicoes;
}

QList<DocumentoManager> FakeManager::documentos() const
{
    QMutexLocker trava(&d->mutex);
    // This includes documents that came in through batches, imports and the documentoDesconhecido
    // callback, in their present state.
    return d->documentos;
}

} // namespace korva::test
