#pragma once
// The MDF-e road of the loopback manager (FakeManager::mdfe()): "/ManagerAPIWeb/mdfe/..."
// answered from its own manifests by access key.
// - envia: the TX2 batch ("incluirenviMDFe" ... per manifest); each manifest gets the next
//   verdict of its key (default: authorised "Autorizado o uso do MDF-e", or, with the server
//   in contingency, "REGISTRADA" 999); the reply has one line per manifest, "OK|key|..." or,
//   in contingency, "key|999|...".
// - consulta by key (fields in the order asked, "nmdf" the number; "xml" and
//   "xmlcancdestinatario" alone), resolve (the next verdict), descarta, cancela (an
//   authorised key: "protocol|135|..."; any other: 220), encerra and inccond (authorised
//   keys only), email, xml, imprime (the address of its DAMDFE, a real PDF), status, modo.
// - an unknown key: "EXCEPTION|EspdManMDFeHandleNotFoundException|...".
//
//     manager.mdfe().vereditos(chave, {{"DENEGADA", "301", "Uso denegado"}});
//     manager.mdfe().manifesto({chave, "AUTORIZADA", ...});    // one the server already holds
#include "tests/support/manager/FakeManager.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace korva::test {

struct ManifestoManager {
    QString chave, situacao = QStringLiteral("AUTORIZADA"), cstat = QStringLiteral("100"),
        motivo = QStringLiteral("Autorizado o uso do MDF-e"), numero, serie, protocolo, dataAutorizacao;
    QString protocoloCancelamento, dataCancelamento, protocoloEncerramento, dataEncerramento, xml;
    qint64 lote = 0;
    int condutores = 0;   // driver-inclusion events accepted
};

struct VereditoMDFe {
    QString situacao = QStringLiteral("AUTORIZADA"), cstat = QStringLiteral("100"), motivo = QStringLiteral("Autorizado o uso do MDF-e");
};

class FakeMDFe {
public:
    explicit FakeMDFe(FakeManager& dono) : m_dono(dono) {}

    void manifesto(const ManifestoManager& m);
    void vereditos(const QString& chave, const QList<VereditoMDFe>& v);
    QList<ManifestoManager> manifestos() const;
    QStringList lotes() const;          // the TX2 batches received, decoded
    QStringList descartadas() const;

    // The manager's MDF-e mode ("Normal" or "Contingência"), the MODOATUAL of the status.
    void modo(const QString& m);
    QString modo() const;

    // Consulted for a key the server does not hold (the demo server reads its database).
    std::function<std::optional<ManifestoManager>(const QString& chave)> desconhecido;

    // Answers an "/mdfe/" request (called by the server under its lock).
    RespostaManager responde(const RequisicaoManager& r, const QString& operacao, bool& tratada);
    // The DAMDFE of a held manifest, for the server's "/pdf/<key>.pdf".
    std::optional<DocumentoManager> comoDocumento(const QString& chave);

    // The manifests, mode and protocol counter as kept in the server's state file.
    QJsonObject estado() const;
    void restaura(const QJsonObject& o);

private:
    ManifestoManager* achado(const QString& chave);
    void aplica(ManifestoManager& m, const VereditoMDFe& v);
    QString linha(const ManifestoManager& m, const QString& campos) const;

    FakeManager& m_dono;
    mutable QMutex m_mutex;
    QList<ManifestoManager> m_manifestos;
    std::map<QString, QList<VereditoMDFe>> m_vereditos;
    QStringList m_lotes, m_descartadas;
    QString m_modo = QStringLiteral("Normal");
    qint64 m_protocolo = 958260000100000;
};

} // namespace korva::test
