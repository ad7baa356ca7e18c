#pragma once
// The TX2 text of the company's own electronic cargo manifest (MDF-e, layout 3.00) for the
// fiscal-document manager, with no window: the manifest's "incluirenviMDFe" ...
// "salvarenviMDFe" block, then one block per row of each group (loading places, states on
// the way, unloading cities with their CT-e, CT, NF-e and NF, seals, the road modal, CIOT,
// drivers, trailers, toll vouchers, contracting parties, insurance with its endorsements,
// freight payments with their components and instalments).
//
//     edoc::GeradorTX2MDFe gerador;
//     gerador.ambiente = "H";                                 // first letter of the environment label
//     const double lote = edoc::proximoLoteMDFe();
//     const edoc::TX2MDFe m = gerador.gerarMDFe(id, lote, hashCSRT);   // stored in arquivo_tx2
//     batch << m.linhas;
//
// The newer fields follow the technical notes in force for the manifest's company and model
// (korva_pdv.datavigencianotatecnica): 2021.001 (toll-voucher type, vehicle category, PIX,
// high performance), 2021.002 (advance) and 2022.001 (contract and advance anticipation).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace edoc {

// The next batch number of the manifests (korva_fis.sq_mdfe_numero_lote).
double proximoLoteMDFe();

struct TX2MDFe {
    QStringList linhas;
    QString chaveAcesso;   // the 44 characters of ID_3 after "MDFe"
};

class GeradorTX2MDFe {
public:
    GeradorTX2MDFe();
    ~GeradorTX2MDFe();
    GeradorTX2MDFe(const GeradorTX2MDFe&) = delete;
    GeradorTX2MDFe& operator=(const GeradorTX2MDFe&) = delete;

    // The environment letter of the notes' dates ("P" production, any other homologation);
    // empty reads as "P".
    QString ambiente;

    // The TX2 of the manifest `id` in batch `lote` (hashCSRT empty: no technical-responsible
    // hash lines), stored in korva_fis.mdfe.arquivo_tx2 (a failed store is not an error).
    // Raises "Atenção! A Chave de acesso não foi gerada corretamente!" for a manifest without
    // key, before any line is written; a database error propagates.
    TX2MDFe gerarMDFe(double id, double lote, const QString& hashCSRT);

    // The date from which the note (code, version) is in force for the manifest's company
    // and model ("58" when empty); 01/01/2021 when the manifest does not exist or the note is
    // not registered.
    QDateTime retornaVigenciaNotaTecnicaMDFe(const QString& codigo, const QString& versao, double id);
    // In force: its date lies after 01/01/2021 and not after the server's date and time.
    bool notaTecnicaVigenteMDFe(const QString& codigo, const QString& versao, double id);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Stores the TX2 lines, joined by line breaks, in arquivo_tx2 of the manifest; errors are swallowed.
void setarTX2MDFe(double id, const QStringList& linhas);

} // namespace edoc
