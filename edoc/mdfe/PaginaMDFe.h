#pragma once
// The MDF-e page of the manager window: the manifests of a load, a trip or the caller's list,
// their status and modes, send, resolve, discard, cancellation, closing, drivers, observations,
// e-mails, XML and the DAMDFE. A kind of the manager (edoc/gerenciador/PaginaEDoc.h):
//
//     edoc::mdfe(*F_eDoc).gerenciarMDFe();   // modal
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include <QByteArray>
#include <QVariant>

#include <functional>
#include <memory>

namespace edoc {

class PaginaMDFe final : public PaginaEDoc {
public:
    explicit PaginaMDFe(TF_eDoc& gerenciador);
    ~PaginaMDFe() override;

    // The MDF-e page on the manifests the caller stored
    // under key 16 of KORVA.CLAUSULA_IN (closed for typing), its list, status and modes,
    // send, resolve, discard, the situations, and the events of an authorised manifest.
    void gerenciarMDFe();
    void marcarTodosMDFe(int valor);
    void inverterSelecaoMDFe();
    void reselecionarMDFe(platform::db::Dataset& conjunto);
    void carregarModosMDFe();
    TFormaEmissao formaEmissaoMDFe();
    void consultarStatusMDFe();
    void exibirStatusMDFe(const QString& retorno);
    void alterarModoMDFe(const QString& modo);
    bool validaSelecaoMDFe(const QString& operacao);
    void enviarMDFe(platform::db::Query& selecao);
    void enviarLoteMDFe(platform::db::Query& selecao, TRetornoManager& retorno);
    void setarFormaEmissaoMDFe(TMDFe& mdfe);
    void resolverMDFe(platform::db::Query& selecao);
    TRetornoManager resolveMDFe(int id_mdfe, const QString& chave, const QString& numero);
    TRetornoManager consultarMDFe(const QString& chave, double id_mdfe);
    void descartarMDFe(const QString& chave);
    void atualizarSituacaoMDFe(const TRetornoManager& retorno, bool resolve);
    void setarXmlMDFe(const TRetornoManager& retorno);
    void setarSituacaoMDFeProcessamento(double id_mdfe);
    void setarSituacaoMDFeAutorizado(const TRetornoManager& retorno);
    void setarSituacaoMDFeCancelado(double id_mdfe, const QString& chave);
    void setarSituacaoMDFeDenegado(double id_mdfe);
    void setarSituacaoMDFeDigitacao(double id_mdfe);
    void setarSituacaoMDFeEncerrado(const TRetornoManager& retorno);
    QString obterXmlCancelamentoMDFe(const QString& chave);
    void exibirRetornoMDFe(const TRetornoManager& retorno);
    // Cancellation: the manifest stays A until the manager answers 135.
    void verificaSelecaoCancelamentoMDFe(platform::db::Query& selecao);
    void gerenciaCancelamentoMDFe(platform::db::Query& selecao);
    void cancelarMDFe(double id_mdfe);
    QString validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe);
    void btnEncerraClick();
    void encerrarFacade();
    void gerenciaEncerramentoMDFe(platform::db::Query& selecao);
    void encerrarMDFe(double id_mdfe);
    void btnInserirCondutorClick();
    QVariant pesquisarCondutor();
    void inserirCondutorMDFe();
    void gravarCondutorMDFe(platform::db::Query& condutor, double id_mdfe, int sequencia);
    void btnObservacaoMDFeClick();
    void verificaSelecaoReenviarEmailMDFe(platform::db::Query& selecao);
    void gerenciaReenvioEmailsMDFe(platform::db::Query& selecao);
    void enviarEmailMDFe(const QString& chave, int id_mdfe, const QString& numero);
    void verificaSelecaoExportaXMLMDFe(platform::db::Query& selecao);
    void exportarXmlMDFe(const QString& chave, const QString& caminho);
    // The manager prints each ticked manifest closed, authorised or cancelled, or emitted in
    // contingency, on the printer chosen for the manager; the others are named.
    void imprimirMDFe();
    void previewMDFe();
    void cancelarMDFeFacade();
    void reenviarEmailMDFeFacade();
    void exportarXmlMDFeFacade();
    // The employee search of the driver inclusion (its code, or Null); empty: the global
    // search over the employees of the driver function.
    std::function<QVariant()> pesquisaCondutorMDFe;
    // The observation dialog of a manifest in typing; empty: TF_eDocObservacao on the first
    // ticked manifest.
    std::function<void(double id_mdfe)> observacaoMDFe;
    // The download of a DAMDFE from the manager's host, and the opening of the merged PDF
    // (empty: the HTTP layer and AbreArquivo).
    std::function<QByteArray(const QString& url)> baixarArquivoMDFe;
    std::function<void(const QString& arquivo)> abreArquivoMDFe;


    bool ativa() override;
    void montaPagina() override;
    platform::db::Query& selecionar() override;
    void enviar() override { enviarMDFe(selecionar()); }
    void resolver() override { resolverMDFe(selecionar()); }
    void atualizarStatus() override { consultarStatusMDFe(); }
    void carregarModos() override { carregarModosMDFe(); }
    bool alteraModo() override;
    void reenviarEmails() override { reenviarEmailMDFeFacade(); }
    void marcarTodos(int valor) override;
    bool cancelaSelecao() override;
    bool exportaSelecao() override;
    void cancelar(const QString&, double id_mdfe) override { cancelarMDFe(id_mdfe); }
    void exportarXml(const QString& chave, const QString& pasta, double) override { exportarXmlMDFe(chave, pasta); }
    bool imprime(bool visualiza) override;
    bool consulta(const QString& chave, double id, TRetornoManager& retorno) override;
    std::vector<Lista> listas() override;
    // The manifests of the load (its master) or trip closed for typing, the page beside its tab.
    bool carregaListaRomaneio(int sequencial_romaneio, int id_cte_viagem) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the MDF-e page (at the module's start-up; the entry below does it too).
void RegistraMDFe();
// The MDF-e page of the manager window.
PaginaMDFe& mdfe(TF_eDoc& gerenciador);

} // namespace edoc
