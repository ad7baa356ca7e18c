#pragma once
// The NFS-e road of the loopback manager (FakeManager::nfse()): "/ManagerAPIWeb/nfse/..."
// answered from its own RPS table.
// - envia: the batch ("formato=tx2", "padrao=...", "nomecidade=...", then one INCLUIRRPS ...
//   SALVARRPS per RPS, the standard pattern's NUMERORPS/SERIERPS or Birigui's NUMERORT/
//   CODIGOSERIERT, and IDINTEGRACAO); one reply line per RPS in order: "handle|nrps|serie" for
//   a new RPS, REGISTRADA; "EXCEPTION|EspdManNFSeJaExiste|... rps(N) série(S) ..." for one it
//   holds already; `respostaEnvio` replaces the whole reply when set.
// - resolve (Handle, NomeCidade): the RPS takes its integration id's next verdict (default
//   AUTORIZADA with a protocol and the date).
// - consulta (Filtro handle=, idintegracao=, "cnpj= and nrps= and serie=", "cnpj= and
//   idintegracao=" with Campos=handle): the fields asked in their order, "|"-joined, or
//   "Nenhum registro encontrado".
// - descarta (handle, NomeCidade): drops the RPS; an unknown handle is an exception reply.
// - cancela (IDIntegracao): an authorised RPS becomes CANCELADA ("OK|..."), any other is an
//   exception reply.
// - imprime (NumRPS, SerieRPS): for an RPS it holds, with "url=1" the address of its PDF on
//   the fake, else "OK"; an exception reply for any other.
// - exportaxml (NInicial, NFinal): for an RPS it holds, the address of its XML on the fake
//   (served UTF-8 under /ManagerAPIWeb/pdf/nfse-N.xml); an exception reply for any other.
// - inutiliza: "protocol|102|Inutilização de número homologado".
// - email: "OK,Email enviado com sucesso" for a held handle; modo?GETVENCIMENTOCERTIFICADO: the
//   certificate's expiry as on the NF-e road.
#include "tests/support/manager/FakeManager.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace korva::test {

struct RpsManager {
    QString handle, cnpj, nrps, serie, idintegracao;
    QString situacao = QStringLiteral("REGISTRADA"), motivo, protocolo, dtAutorizacao, dtCancelamento, nprotcanc;
};

struct VereditoNFSe {
    QString situacao = QStringLiteral("AUTORIZADA"), motivo = QStringLiteral("NFS-e autorizada");
};

class FakeNFSe {
public:
    explicit FakeNFSe(FakeManager& dono) : m_dono(dono) {}

    void rps(const RpsManager& r);   // one the server already holds
    void vereditos(const QString& idintegracao, const QList<VereditoNFSe>& v);
    QList<RpsManager> rpss() const;
    QStringList lotes() const;        // the batches received, decoded
    QStringList descartados() const;  // the handles discarded
    std::optional<QString> respostaEnvio;
    std::optional<RpsManager> porNumero(const QString& nrps) const;   // the last one of that RPS number

    // The RPS, handle and protocol counters as kept in the server's state file.
    QJsonObject estado() const;
    void restaura(const QJsonObject& o);

    RespostaManager responde(const RequisicaoManager& r, const QString& operacao, bool& tratada);

private:
    FakeManager& m_dono;
    mutable QMutex m_mutex;
    QList<RpsManager> m_rps;
    std::map<QString, QList<VereditoNFSe>> m_vereditos;
    QStringList m_lotes, m_descartados;
    int m_handle = 7000;
    qint64 m_protocolo = 2026000100;
};

} // namespace korva::test
