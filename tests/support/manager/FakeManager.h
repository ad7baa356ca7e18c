#pragma once
// A loopback fiscal-document manager server ("/ManagerAPIWeb/...") for the tests of its
// clients, on 127.0.0.1 for the life of the object. It speaks the manager's protocol from
// its own tables:
// - credentials (cnpj, grupo, usuario, senha) it accepts, given as the manager cookie or as
//   basic authentication with the cnpj and grupo headers; anything else is answered with
//   "EXCEPTION<d>EspdAPIWebAuthenticationException<d>..." (d: the delimiter, "|");
// - documents by access key (situation, number, series, XML), which answer the NF-e and
//   CT-e consults by key and the XML requests, and which an imported NF-e joins;
// - scripted replies per path, taken in order (the last one repeats), which go before the
//   documents: a text, or a raw answer with its HTTP status, or a reply cut short.
//
//     korva::test::FakeManager manager;
//     manager.aceita({"12345678000195", "GRUPO1", "korva", "s3nh@;x"});
//     manager.responde("/ManagerAPIWeb/nfe/envia", {"138|Existem mais documentos", "137|Fim"});
//     ... the client posts ...
//     EXPECT_EQ(manager.requisicoes().at(0).campos.value("arquivo"), "Documento=dfe");
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform::report {
struct Document;
}

namespace korva::test {

class FakeMDFe;
class FakeNFSe;

struct CredencialManager {
    QString cnpj, grupo, usuario, senha;
};

struct DocumentoManager {
    QString chave, situacao = QStringLiteral("AUTORIZADA"), cstat = QStringLiteral("100"), motivo, numero, serie, xml;
    QString protocolo, dataAutorizacao, protocoloCancelamento, dataCancelamento;
    qint64 lote = 0;
    // The recipient's cancellation XML a consult returns once the document is cancelled;
    // empty: a procCancNFe built from the key and the cancellation protocol.
    QString xmlCancelamento;
};

// The verdict the server gives an NF-e it receives (or resolves): the situation word, the
// status code and motive. A document received in a contingency mode answers as the tax
// authority would register it (EPEC: "124 ... EPEC recebido"; FS-DA: "REGISTRADA ... 999").
struct VereditoManager {
    QString situacao = QStringLiteral("AUTORIZADA"), cstat = QStringLiteral("100"),
            motivo = QStringLiteral("Autorizado o uso da NF-e");
};

// One request as the server received it; fields of a form are percent-decoded.
struct RequisicaoManager {
    QString metodo, caminho, consulta;     // path and query text
    QByteArray corpo;
    QMap<QString, QString> campos;         // the form's fields (decoded), and the query's
    QByteArray cookie, authorization, cnpj, grupo, encode, contentType, contentLanguage;
    bool autenticada = false;
};

struct RespostaManager {
    int status = 200;
    QByteArray corpo;
    bool cortada = false;    // announces a longer body and closes the connection early
};

class FakeManager {
public:
    FakeManager();
    explicit FakeManager(int porta);   // a fixed port (the demo server); 0 any free one
    ~FakeManager();
    FakeManager(const FakeManager&) = delete;
    FakeManager& operator=(const FakeManager&) = delete;

    QString host() const;    // "127.0.0.1"
    QString porta() const;
    QString base() const;    // "http://127.0.0.1:<port>"

    void aceita(const CredencialManager& c);
    void documento(const DocumentoManager& d);   // replaces the one of the same key
    void responde(const QString& caminho, const QStringList& textos);
    void responde(const QString& caminho, const QList<RespostaManager>& respostas);
    QString delimitador = QStringLiteral("|");

    // ---- the NF-e road: batches ("/nfe/envia", one TX2 document per INCLUIR ... SALVAR),
    // consults by batch and by key, XML, resolve, discard, cancel (an authorised key: 135
    // with its protocol, consulted CANCELADA afterwards), status, mode and configuration.
    // The verdicts of a key are taken in order for each send or resolve, the last one
    // repeating; without any, a document is authorised.
    void vereditos(const QString& chave, const QList<VereditoManager>& v);
    QString modo = QStringLiteral("Normal");                       // MODOATUAL of the status
    // "/nfe/email" of one EmailDestinatario and a key it holds: "E-mail enviado com sucesso";
    // an address listed here (or without "@") is refused with an exception reply.
    QStringList emailsRecusados;
    // ---- the CT-e road ("/cte/..."): the same documents and verdicts (default: authorised
    // "Autorizado o uso do CT-e"); a cancel answers "protocol|135|..." for an authorised key;
    // "/cte/email" answers as "/nfe/email" (with emailsRecusados), "/cte/xml" a held key's XML.
    QString modoCTe = QStringLiteral("Normal");                    // the CT-e MODOATUAL and MODOOPERACAO
    QString ambiente = QStringLiteral("Homologação");
    QString vencimentoCertificado;                                 // "dd/mm/yyyy hh:mm:ss"; empty: a year from now
    QString numeroAutomatico = QStringLiteral("0");                // GetConfig's NumeroAutomatico
    // Consulted for a key the server does not hold (the demo server reads its database).
    std::function<std::optional<DocumentoManager>(const QString& chave)> documentoDesconhecido;
    // The TX2 batches received, in order, and the keys discarded.
    QStringList lotes() const;
    QStringList descartadas() const;

    // ---- the point of sale: the NFC-e road ("/nfce/...": the NF-e road's send, consults,
    // resolve, discard, cancel and void, with print, PDF, e-mail, print service, mode and
    // status) and, on a server of its own, the SAT's service (a TX2 with "IdIntegracao="
    // per send, answered with satStatusEnvio; consultaoffline by integration id; cancela of
    // its key, answered with satStatusCancelamento).
    QString satStatusEnvio = QStringLiteral("06000");
    QString satStatusCancelamento = QStringLiteral("07000");
    QStringList textosSat() const;     // the SAT's TX2 texts received, decoded
    QStringList impressoes() const;    // the print requests' queries

    // ---- the MDF-e road ("/mdfe/..."): tests/support/manager/FakeManagerMDFe.h
    FakeMDFe& mdfe();
    // ---- the NFS-e road ("/nfse/..."): tests/support/manager/FakeManagerNFSe.h
    FakeNFSe& nfse();

    QList<RequisicaoManager> requisicoes() const;
    QList<DocumentoManager> documentos() const;

    // Keeps the server's state (documents, RPS, manifests, modes, the protocol and handle
    // counters) in a JSON file: read now if it exists, written after every request, so that
    // a server started again on the same file goes on where the last one stopped.
    void persiste(const QString& arquivo);

    // The auxiliary document the server renders for "/ManagerAPIWeb/pdf/<nome>.pdf": the
    // DANFE, DACTE, DAMDFE or DANFE NFC-e of a held key (the kind from the key's model), or
    // the NFS-e of "nfse-<rps>", with its kind in the title and the main fields of the
    // document (number, series, situation, key, protocol, dates, parties, total from its XML).
    // nullopt for a name the server does not hold.
    std::optional<platform::report::Document> documentoAuxiliar(const QString& nome);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Decodes a form value (percent escapes and "+" as a blank).
QString DecodificaFormulario(const QByteArray& valor);

} // namespace korva::test
