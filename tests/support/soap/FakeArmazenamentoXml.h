#pragma once
// A loopback XML-storage service (interface ISDM) for the tests of the screens that ask
// it whether an NF-e is authorised. While the object lives, the installation setting
// ARMAZENAMENTO_XML_HOST points to it, so WS_MDE::GetISDM() with no address reaches it.
//
//   korva::test::FakeArmazenamentoXml servico;
//   servico.adicionaNota("3519...0001", "CANCELADA");
//   ... the editor checks the invoice ...
//   EXPECT_EQ(servico.consultas().at(0).customwhere, "chave like '3519...0001'");
//
// ConsultaNotasDestinadas answers the stored notes whose key appears in customwhere (all
// of them when customwhere names none), at most `limit`.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace korva::test {

struct ConsultaNotasRecebida {
    QString grupo, cnpj, datainicial, datafinal, customwhere;
    int limit = 0;
    QByteArray soapAction;
};

struct NotaArmazenada {
    QString chave, situacao, cnpj, dtemissao;
    int nnf = 0;
};

class FakeArmazenamentoXml {
public:
    FakeArmazenamentoXml();
    ~FakeArmazenamentoXml();

    QString host() const;   // "http://127.0.0.1:<port>"
    void adicionaNota(const QString& chave, const QString& situacao, int nnf = 0);
    void adicionaNota(const NotaArmazenada& nota);
    // From now on every call answers a SOAP fault with this text (empty: answers again).
    void respondeComFalha(const QString& texto);
    QList<ConsultaNotasRecebida> consultas() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korva::test
