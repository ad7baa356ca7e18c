#pragma once
// TSAT: the client of the CF-e SAT of a point of sale. The point of sale's manager service
// (its own address and port, korva_pdv.pdv.sat_ip and sat_porta) drives the SAT device; one
// TSAT serves one coupon and one operation and owns its own HTTP client and queries, so any
// number of them may live at once.
//
//     TSAT sat(TTipoConexao::tcDBE, idCupom);                  // raises the settings' messages
//     TNFCe cfe; cfe.id_NFCe = idCupom;
//     const TRetornoManager r = sat.enviarCFESat(false, cfe, "E", "CAIXA02", fita);
//     if (!sat.falhaImpressao().isEmpty()) ...                 // authorised, not printed
#include "edoc/pdv/PontoDeVenda.h"

#include <memory>
#include <stdexcept>

namespace platform::db { class Dataset; }

// Raised by the consult when the SAT knows no coupon under the integration id.
class TRegistroNaoEncontrado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace edoc {

// Accented letters folded to their plain forms, the length kept: á à â ã → a, ç → c,
// º and ª → "."; every other character stays.
QString ReplaceCaracteres(const QString& valor);

} // namespace edoc

class TSAT {
public:
    // The coupon's SAT settings, checked in order (address and port, delimiter, software
    // house, SAT version, document model, signature, and the customer's state, city,
    // district and address when a customer is named). conexao: the alias of the
    // point-of-sale database (tcDBE); tcBDE reads through "Data_Base".
    TSAT(TTipoConexao tipoConexao, double id_cupom, const QString& conexao = QStringLiteral("Data_Base"));
    // Only the point of sale's address, port, series, printer and print form (ImprimirCFE).
    explicit TSAT(double sequencialPDV, const QString& conexao = QStringLiteral("Data_Base"));
    ~TSAT();
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    // Builds, sends, consults, stores and prints the coupon. formaImpressao and impressora
    // are the caller's NFC-e settings of the point of sale. A print that fails after the
    // authorisation is kept in falhaImpressao(); the result stays the consult's.
    TRetornoManager enviarCFESat(bool vExisteCST900, TNFCe& rCFe, const QString& formaImpressao, const QString& impressora,
                                 FitaCupom* mmFita);
    // Raises TRegistroNaoEncontrado when the SAT does not know the coupon.
    TRetornoManager ConsultarCFeSAT();
    TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    QString ImprimirCFE(const QString& chaveAcesso);
    void GerarTX2Sat(bool vExisteCST900, TNFCe& rCFe, const QString& formaImpressao, const QString& impressora, FitaCupom* mmFita);
    // Appends the field lines of the current row up to the column FIM (folded, joined, trimmed).
    static void GerarTags(QStringList& arquivo, const platform::db::Dataset& Q_Tags);

    QString chave() const;
    QString descricao() const;
    QString numeroCupom() const;
    QString protocolo() const;
    QString delimitador() const;
    QString Stat() const;
    QString NomeImpressora() const;
    QString Serie() const;
    QString dataEmissao() const;   // dd/mm/yyyy of the last consult
    QString falhaImpressao() const;

    // The operating system's print of a downloaded PDF (by default the shell's) and the
    // folder it goes to (by default the temporary one).
    std::function<bool(const QString& arquivo)> imprimirArquivo;
    QString pastaTemporaria;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
