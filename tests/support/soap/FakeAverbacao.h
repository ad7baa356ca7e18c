#pragma once
// A loopback cargo-insurance endorsement service (interface ATMWebSvrPortType, operation
// averbaCTe) for the tests of the CT-e endorsement. While the object lives, the
// installation setting AVERBACAO_ATM_HOST points to it, so an insurer without an address of
// its own reaches it.
//
//   korva::test::FakeAverbacao seguradora;
//   seguradora.resposta = korva::test::FakeAverbacao::Erro;   seguradora.codigoErro = "002";
//   ... the manager endorses ...
//   EXPECT_EQ(seguradora.chamadas().at(0).codatm, "77001");
//
// It answers, for the CT-e number found in the XML sent (<nCT>), AVERBADO or TESTE with a
// protocol, ERRO with the error code (for "001" also the protocol it was endorsed with), or
// a text that is not XML.
#include <QList>
#include <QString>

#include <memory>

namespace korva::test {

struct ChamadaAverbacao {
    QString usuario, senha, codatm, xml;
};

class FakeAverbacao {
public:
    enum Resposta { Averbado, Teste, Erro, NaoXml, SemProtocolo };
    FakeAverbacao();
    explicit FakeAverbacao(int porta);   // a fixed port (the demo server); 0 any free one
    ~FakeAverbacao();
    FakeAverbacao(const FakeAverbacao&) = delete;
    FakeAverbacao& operator=(const FakeAverbacao&) = delete;

    QString host() const;   // "http://127.0.0.1:<port>"
    Resposta resposta = Averbado;
    QString codigoErro = QStringLiteral("002");
    QList<ChamadaAverbacao> chamadas() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korva::test
