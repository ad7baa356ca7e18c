#pragma once
// The CobreBemX road: accounts whose boleto settings have UTILIZA_COBREBEMX = 1 print each
// boleto through the "CobreBemX.ContaCorrente" component, at once, without preview or PDF.
// The component is reached through this interface; the installation's implementation comes
// from a factory, and the local one (the default) draws the boleto with the system's own
// layout of the bank and sends it to the printer.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace boleto {

// One collection document of the component: its properties by name ("NumeroDocumento",
// "PadroesBoleto.InstrucoesCaixa", "ControleProcessamentoDocumento.Imprime", ...) and the
// payer's e-mail addresses (name, address).
struct DocumentoCobrancaCbx {
    QVariantMap propriedades;
    std::vector<std::pair<QString, QString>> emailsSacado;
    void define(const QString& nome, const QVariant& valor) { propriedades.insert(nome, valor); }
    QVariant valor(const QString& nome) const { return propriedades.value(nome); }
};

class ContaCorrenteCobreBemX {
public:
    virtual ~ContaCorrenteCobreBemX() = default;
    // Account-level properties by their path ("CodigoAgencia", "PadroesBoleto.PadroesBoletoEmail.SMTP.Porta", ...).
    virtual void define(const QString& propriedade, const QVariant& valor) = 0;
    virtual QVariant valor(const QString& propriedade) const = 0;
    virtual void limpaDocumentos() = 0;                  // DocumentosCobranca.Clear
    virtual DocumentoCobrancaCbx& adicionaDocumento() = 0;   // DocumentosCobranca.Add
    virtual int MascaraNossoNumero() const = 0;          // length of the own-number mask
    virtual void ImprimeBoletosSemPreview() = 0;
};

// Makes the component for a bank (its number: "001", "237", ...).
using FabricaCobreBemX = std::function<std::unique_ptr<ContaCorrenteCobreBemX>(const QString& banco)>;
void defineFabricaCobreBemX(FabricaCobreBemX fabrica);   // empty: back to the local one
std::unique_ptr<ContaCorrenteCobreBemX> criaCobreBemX(const QString& banco);

// The local component: keeps what it is given; ImprimeBoletosSemPreview draws each document
// with the bank's layout and prints it (through acoesArquivo().imprime). Its own-number mask
// has the length of the bank's own number.
class CobreBemXLocal : public ContaCorrenteCobreBemX {
public:
    explicit CobreBemXLocal(QString banco) : m_banco(std::move(banco)) {}
    void define(const QString& propriedade, const QVariant& valor) override { m_propriedades.insert(propriedade, valor); }
    QVariant valor(const QString& propriedade) const override { return m_propriedades.value(propriedade); }
    void limpaDocumentos() override { m_documentos.clear(); }
    DocumentoCobrancaCbx& adicionaDocumento() override;
    int MascaraNossoNumero() const override;
    void ImprimeBoletosSemPreview() override;

    const std::vector<std::unique_ptr<DocumentoCobrancaCbx>>& documentos() const { return m_documentos; }
    const QStringList& impressos() const { return m_impressos; }

private:
    QString m_banco;
    QVariantMap m_propriedades;
    std::vector<std::unique_ptr<DocumentoCobrancaCbx>> m_documentos;
    QStringList m_impressos;
};

} // namespace boleto
