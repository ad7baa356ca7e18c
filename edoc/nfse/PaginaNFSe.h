#pragma once
// The NFS-e page of the manager window: the service invoices the caller listed, the RPS in the
// manager's TX2 format (its standard pattern and the pattern of the city of Birigui), the batch
// send with its replies, resolve, discard, the status panel, the e-mails, the XML export and
// the cancellation of authorised NFS-e. A kind of the manager (edoc/gerenciador/PaginaEDoc.h):
//
//     edoc::nfse(*F_eDoc).gerenciarNFSe(idNotaFiscal);   // modal
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include <QVariant>

#include <functional>
#include <memory>

namespace platform::db { class Dataset; }

namespace edoc {

class PaginaNFSe final : public PaginaEDoc {
public:
    explicit PaginaNFSe(TF_eDoc& gerenciador);
    ~PaginaNFSe() override;

    // The page "NFSe" on the fiscal notes the caller listed
    // under the key `id_nota_fiscal` of KORVA.CLAUSULA_IN; the RPS of the manager's standard
    // pattern or, for a company of the city BIRIGUI, of its own pattern; each line of the
    // send's reply handled by itself.
    void gerenciarNFSe(int id_nota_fiscal);
    void remarcarSelecaoNFSe(platform::db::Dataset& conjunto);
    // The page's selection buttons: 1 ticks every row, 0 none, -1 inverts.
    void marcarTodosNFSe(int valor);
    void carregarModosNFSe();
    // The environment shown is the company's setting; the manager is not asked.
    void atualizarStatusNFSe();
    void enviarNFSe(platform::db::Query& selecao);
    void enviarLoteNFSe(platform::db::Query& selecao);
    void gerarNFSe(TNFe& rNFe);
    // The print-data text of the note's receivable titles; null without titles.
    QVariant dadosImpressaoNFSe(double id_nota);
    void adicionarImpressoraTX2(TNFe& rNFe);
    void resolverNFSe(platform::db::Query& selecao);
    void descartarNFSe(double id);
    QString obterHandleNFSe(double id);
    QString consultarNFSePorHandle(const QString& handle);
    QString consultarNFSePorIntegracao(double id);
    QString consultarNFSePorRps(const QString& cnpj, const QString& nrps, const QString& serie);
    QString consultarNFSeExistente(const QString& linha);
    bool nfseLocalizada(const QString& retorno);
    TRetornoManager interpretarRetornoNFSe(const QString& retorno);
    void aplicarRetornoNFSe(const TRetornoManager& r);
    void verificaSelecaoReenviarEmailNFSe(platform::db::Query& selecao);
    void gerenciaReenvioemailsNFSe(platform::db::Query& selecao);
    void enviarEmailNFSe(double id, const QString& nome, const QString& numero, double idEntidade);
    // The NFS-e e-mail of each invoice of `selecao` (ID_NOTA_FISCAL, NOME_DEST, NUMERO_DOCUMENTO,
    // ID_ENTIDADE_DEST), the toolbar off while it runs and on again also after a failure
    // (U_eDocEnvioEmailNFSe.cpp).
    void gerenciaEnvioemailsNFSe(platform::db::Query& selecao);
    // One authorised NFS-e (the cancellation loop on the NFS-e page): the database side, the
    // request to the manager and the situation C in one transaction; refused, it stays A.
    void cancelarNFSeAutorizada(double id);
    // The key dialog of a send's RPS that the city hall rejected without a key, with its RPS
    // number; true when a key was applied (empty: TF_eDocSetaChaveNFSe, modal).
    std::function<bool(const QString& rps)> informaChaveNFSe;

    // The manager's XML of the NFS-e (its number and issue date, the
    // company's city and CNPJ), fetched from the address the manager replies (only on its own
    // host) into pasta/<number>.xml; raises with the reason.
    void exportarXmlNFSe(const QString& pasta, double id_nota);

    bool ativa() override;
    // The page's grid, made before its first list.
    void montaPagina() override;
    std::vector<Lista> listas() override;
    platform::db::Query& selecionar() override;
    void enviar() override { enviarNFSe(selecionar()); }
    void resolver() override { resolverNFSe(selecionar()); }
    void atualizarStatus() override { atualizarStatusNFSe(); }
    void carregarModos() override { carregarModosNFSe(); }
    void reenviarEmails() override { gerenciaReenvioemailsNFSe(selecionar()); }
    // The service invoices are ticked one by one.
    void marcarTodos(int) override {}
    void exportarXml(const QString&, const QString& pasta, double id_nota) override { exportarXmlNFSe(pasta, id_nota); }
    void cancelar(const QString&, double id_nota) override { cancelarNFSeAutorizada(id_nota); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the NFS-e page (at the module's start-up; the entry below does it too).
void RegistraNFSe();
// The NFS-e page of the manager window.
PaginaNFSe& nfse(TF_eDoc& gerenciador);

} // namespace edoc
