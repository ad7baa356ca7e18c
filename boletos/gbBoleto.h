#pragma once
// The boleto layout component: one title's boleto with its beneficiary, account, payer and
// instructions; it builds the 44-digit barcode and the 47-digit typed line by the bank's
// rules and draws the bank's page (payer's receipt and compensation slip with the
// interleaved 2 of 5 barcode) on the report engine, to PDF, printer or preview.
//
// Free field (positions 20 to 44 of the barcode) by bank:
// - 001 with a 17-digit own number (7-digit agreement): "000000", own number, wallet (2);
//   with an 11-digit own number (6-digit agreement): own number, agency (4), account (8), wallet (2);
// - 237 (also the layout of 107 and 741): agency (4), wallet (2), own number (11), account (7), "0";
// - 341: wallet (3), own number (8), DAC of agency+account+wallet+own number, agency (4),
//   account (5), DAC of agency+account, "000" (DACs modulus 10);
// - any other bank: agency (4), account (8) and own number (13), zero-filled.
// Numbers shorter than their place are zero-filled on the left; a longer one is refused.
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace gb {

enum class TEspecieDocumento { edRecibo, edDuplicataMercantil, edDuplicataMercantialIndicacao, edFatura };
enum class TAceiteDocumento { adNao, adSim };
enum class TSimNao { aNao, aSim };
enum class TTipoInscricao { tiPessoaFisica, tiPessoaJuridica };

// A datum that the bank's rules need is missing or does not fit its place.
class ErroLayout : public std::runtime_error {
public:
    explicit ErroLayout(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

struct TEndereco {
    QString Rua, Complemento, Bairro, Cidade, Estado, CEP;
};

struct TBanco {
    QString Codigo;                 // "001", "237", ... (any number of leading zeros)
    QString Numero() const;         // three digits
    QString Nome() const;           // the name printed beside the bank number
    int Digito() const;             // check digit of the bank number (modulus 11)
};

struct TContaBancaria {
    TBanco Banco;
    QString CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    QString BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
    QString NumeroContaCorrespondente, DigitoContaCorrespondente;
    QString CIP, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    bool ImprimirDigitoBoleto = true;
    bool NossoNumeroRegraPadrao = true;
    QString BoletoResponsabilidade = QStringLiteral("B");
};

struct TCedente {
    QString Nome, RazaoSocial, NumeroCPFCGC, EnderecoCedente;
    TEndereco Endereco;
    QString CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente;
    bool LinhaDigitavelRecibPagador = false;
    bool Cedente7posicoes = false;
    TContaBancaria ContaBancaria;
};

struct TSacado {
    QString Nome;
    TTipoInscricao TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    QString NumeroCPFCGC;
    TEndereco Endereco;
};

class TgbTitulo {
public:
    // Back to the design-time defaults (every property of one title).
    void Limpa() { *this = TgbTitulo(); }

    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    QDate DataVencimento;
    QString DataJuliana, Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    QDate DataDocumento;
    QString NumeroDocumento;
    QDateTime DataProcessamento;
    QString NossoNumero, Carteira;
    double ValorDocumento = 0, ValorDesconto = 0, ValorAbatimento = 0, ValorMoraJuros = 0, DescontoAbatimento = 0;
    QDate DataDesconto, DataAbatimento;
    int GeraObsevacaoPadraoVariaveis = 0;
    QStringList Instrucoes;
    TEspecieDocumento EspecieDocumento = TEspecieDocumento::edRecibo;
    TAceiteDocumento AceiteDocumento = TAceiteDocumento::adNao;
    TSimNao ImprimeComprovanteEntrega = TSimNao::aNao;
    TCedente Cedente;
    TSacado Sacado;
    TSacado SacadoAvalista;

    // The bank's barcode (44 digits) and typed line (47 digits); ErroLayout names what is
    // missing or too long.
    QString CodigoBarras() const;
    QString LinhaDigitavel() const;
    // The free field of the bank (25 digits).
    QString CampoLivre() const;
    // The own number as printed (with its check digit where the bank prints one).
    QString NossoNumeroImpresso() const;

    // The boleto page (A4: payer's receipt, cut line, compensation slip with the barcode).
    platform::report::Document Documento() const;
    // Writes the PDF at path (a temporary file renamed into place when complete).
    void GravaPdf(const QString& caminho) const;

    static QString Especie(TEspecieDocumento e);
};

// The interleaved 2 of 5 pattern of an even number of digits: the widths, in narrow
// modules, of bars and spaces alternately from the first bar (start and stop included).
// Narrow is 1, wide is 3.
std::vector<int> PadraoI25(const QString& digitos);

} // namespace gb
