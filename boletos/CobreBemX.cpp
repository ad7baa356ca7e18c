/*
 * Turns billing properties held in memory into printed bank slips, one PDF per document. A caller
 * gets an account object from criaCobreBemX, which prefers an installed factory over the local
 * class, then adds documents and fills their properties by name. Printing copies the account's
 * properties and each document's into a fresh gb::TgbTitulo, which writes the PDF. Properties must
 * therefore be set before ImprimeBoletosSemPreview runs.
 */
#include "boletos/CobreBemX.h"
#include "shell/U_KORVA.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/gbBoleto.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QDir>

namespace boleto {

namespace {

FabricaCobreBemX& fabrica()
{
    // Built on first use, so a factory can be installed even during another file's static
    // initialisation. It starts empty, which criaCobreBemX takes as the sign to use the local
    // class.
    static FabricaCobreBemX f;
    return f;
}

std::pair<QString, QString> numeroEDigito(const QString& texto)
{
    // Splits at the last hyphen, so "12-345-6" gives "12-345" and "6"; without a hyphen the whole
    // text is the number and the digit stays empty.
    const qsizetype traco = texto.lastIndexOf(QLatin1Char('-'));
    if (traco < 0)
        return {texto.trimmed(), QString()};
    return {texto.left(traco).trimmed(), texto.mid(traco + 1).trimmed()};
}

} // namespace

void defineFabricaCobreBemX(FabricaCobreBemX f) { fabrica() = std::move(f); }

std::unique_ptr<ContaCorrenteCobreBemX> criaCobreBemX(const QString& banco)
{
    if (fabrica())
        return fabrica()(banco);
    return std::make_unique<CobreBemXLocal>(banco);
}

DocumentoCobrancaCbx& CobreBemXLocal::adicionaDocumento()
{
    // Each document has its own heap allocation, so the returned reference stays valid when later
    // additions make the vector grow.
    m_documentos.push_back(std::make_unique<DocumentoCobrancaCbx>());
    return *m_documentos.back();
}

int CobreBemXLocal::MascaraNossoNumero() const
{
    // The bank's own-number length is kept by the database, where the numbering pads to it.
    gb::TBanco b;
    // TBanco serves here only to turn the bank code text into the number the query binds.
    b.Codigo = m_banco;
    return platform::db::Database::byAlias(QStringLiteral("Data_Base"))
        ->connection()
        .scalar(QStringLiteral("SELECT korva_fin.pkg_titulo_receber.tamanho_nosso_numero(:1) FROM DUAL"), {b.Numero().toInt()})
        .toInt();
}

void CobreBemXLocal::ImprimeBoletosSemPreview()
{
    for (const auto& d : m_documentos) {
        gb::TgbTitulo t;
        t.Cedente.ContaBancaria.Banco.Codigo = m_banco;
        const auto agencia = numeroEDigito(valor(QStringLiteral("CodigoAgencia")).toString());
        const auto conta = numeroEDigito(valor(QStringLiteral("NumeroContaCorrente")).toString());
        t.Cedente.ContaBancaria.CodigoAgencia = agencia.first;
        t.Cedente.ContaBancaria.DigitoAgencia = agencia.second;
        t.Cedente.ContaBancaria.NumeroConta = conta.first;
        t.Cedente.ContaBancaria.DigitoConta = conta.second;
        t.Cedente.CodigoCedente = valor(QStringLiteral("CodigoCedente")).toString();
        t.Cedente.Nome = valor(QStringLiteral("PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Nome")).toString();
        t.Carteira = valor(QStringLiteral("Carteira")).toString();
        t.NumeroDocumento = d->valor(QStringLiteral("NumeroDocumento")).toString();
        t.Sacado.Nome = d->valor(QStringLiteral("NomeSacado")).toString();
        // The presence of the CPFSacado property decides, not its content: a document with an
        // empty CPFSacado still counts as a natural person, and its CNPJSacado is ignored.
        const bool fisica = d->propriedades.contains(QStringLiteral("CPFSacado"));
        t.Sacado.TipoInscricao = fisica ? gb::TTipoInscricao::tiPessoaFisica : gb::TTipoInscricao::tiPessoaJuridica;
        t.Sacado.NumeroCPFCGC = d->valor(fisica ? QStringLiteral("CPFSacado") : QStringLiteral("CNPJSacado")).toString();
        t.Sacado.Endereco.Rua = d->valor(QStringLiteral("EnderecoSacado")).toString();
        t.Sacado.Endereco.Bairro = d->valor(QStringLiteral("BairroSacado")).toString();
        t.Sacado.Endereco.Cidade = d->valor(QStringLiteral("CidadeSacado")).toString();
        t.Sacado.Endereco.Estado = d->valor(QStringLiteral("EstadoSacado")).toString();
        t.Sacado.Endereco.CEP = d->valor(QStringLiteral("CepSacado")).toString();
        // Text that does not match dd/MM/yyyy yields a null date rather than an error.
        t.DataDocumento = QDate::fromString(d->valor(QStringLiteral("DataDocumento")).toString(), QStringLiteral("dd/MM/yyyy"));
        t.DataVencimento = QDate::fromString(d->valor(QStringLiteral("DataVencimento")).toString(), QStringLiteral("dd/MM/yyyy"));
        t.DataProcessamento = QDateTime(QDate::fromString(d->valor(QStringLiteral("DataProcessamento")).toString(), QStringLiteral("dd/MM/yyyy")),
                                        QTime(0, 0));
        t.ValorDocumento = d->valor(QStringLiteral("ValorDocumento")).toDouble();
        t.ValorDesconto = d->valor(QStringLiteral("ValorDesconto")).toDouble();
        t.NossoNumero = d->valor(QStringLiteral("NossoNumero")).toString();
        const QString instrucoes = d->valor(QStringLiteral("PadroesBoleto.InstrucoesCaixa")).toString();
        // Splitting an empty string would still add one blank instruction.
        if (!instrucoes.isEmpty())
            t.Instrucoes << instrucoes.split(QLatin1Char('\n'));
        // A slash would be read as a directory separator, so "12/345" becomes CobreBemX_12345.pdf;
        // the removal works on a copy and leaves t.NossoNumero intact.
        const QString caminho = ArquivoPrivado(QStringLiteral("CobreBemX_%1.pdf")
                                                   .arg(QString(t.NossoNumero).remove(QLatin1Char('/'))));
        t.GravaPdf(caminho);
        ProtegeArquivoPrivado(caminho);
        acoesArquivo().imprime(caminho);
        // Recorded only once imprime returns, so an exception leaves this path out and ends the
        // loop, while earlier paths stay listed.
        m_impressos << caminho;
    }
}

} // namespace boleto
