#pragma once
// TF_eDocSetaChaveNFSe ("Informe Chave NFSe"): the verification key of an NFS-e that the
// city hall did not return, typed by the user and applied to the RPS in the manager server's
// NFS-e table (TspdNFSe), so that the rejected NFS-e counts as sent. The protocol written is
// key + "_" + today (dd/mm/yyyy 00:00:00) + "_1_" + the IBGE code of the company's city.
//
//     TF_eDocSetaChaveNFSe dialogo(this, codigoEmpresa);
//     dialogo.setNumeroRps(numeroRps);
//     dialogo.showModal();
#include "shell/C_Filter.h"

#include <QDate>
#include <QString>

#include <memory>

// The manager server's own database, reached only through this interface.
class BancoNFSeManager {
public:
    virtual ~BancoNFSeManager() = default;
    // The RPS rejected (situacao 'REJEITADA') marked 'ENVIADA' with the protocol, the date
    // and its number; returns how many rows changed.
    virtual int aplicaChave(const QString& rps, const QString& protocolo, const QDate& hoje) = 0;
};
// The SQLite file of the manager's database.
std::unique_ptr<BancoNFSeManager> BancoNFSeArquivo(const QString& arquivo);
// The file named by the installation setting EDOC_NFSE_BANCO; raises naming the setting
// when it is not set.
std::unique_ptr<BancoNFSeManager> BancoNFSeDaInstalacao();

class TF_eDocSetaChaveNFSe : public TFilter {
public:
    // Without `banco`, the manager's database of the installation (opened on OK).
    TF_eDocSetaChaveNFSe(QWidget* owner, double codigoEmpresa, std::unique_ptr<BancoNFSeManager> banco = {});
    ~TF_eDocSetaChaveNFSe() override;

    // The RPS number the key is for (the dialog shows it, the user cannot change it).
    void setNumeroRps(const QString& rps);

    // A key under 8 characters or no RPS: "Informe a chave!"; no rejected RPS of that number:
    // a warning and nothing changed; else "Ok, chave aplicada!" and OK. The dialog stays open
    // after any refusal or error.
    void B_OKClick() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    double m_empresa = 0;
    std::unique_ptr<BancoNFSeManager> m_banco;
};
