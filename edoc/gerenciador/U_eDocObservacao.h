#pragma once
// TF_eDocObservacao ("Observações"): the free observation text of the documents selected in
// the document manager: the additional observations of an incoming invoice, the body
// observations of an outgoing one, the general observations of a CT-e or the additional
// information of a manifest (MDF-e). "&Grava" writes the
// text to every selected document of that kind in one transaction (asking first when there
// are several) and closes; a cancelled NF-e shows it read-only.
//
//     TF_eDocObservacao dialogo(F_eDoc);
//     dialogo.abreNFe(idNotaFiscal);   // or abreCTe(idCte)
//     dialogo.showModal();
#include "shell/C_Form5.h"

#include <functional>
#include <memory>

class TF_eDoc;
namespace platform::db { class Query; }

// What the dialog asks of the manager window that opens it: the window, and its ticked NF-e,
// CT-e and manifests.
struct SelecoesObservacao {
    QWidget* janela = nullptr;
    std::function<platform::db::Query&()> nfe, cte, mdfe;
};

class TF_eDocObservacao : public TF_Single_Form5 {
public:
    explicit TF_eDocObservacao(SelecoesObservacao gerenciador);
    // Over the manager window (defined with the window, U_eDocSelecao.cpp).
    explicit TF_eDocObservacao(TF_eDoc* gerenciador);
    ~TF_eDocObservacao() override;

    // The observation of the NF-e (its incoming or outgoing invoice) or of the CT-e.
    void abreNFe(double id_nota_fiscal);
    void abreCTe(double id_cte);
    // The additional information of a manifest in typing (korva_fis.mdfe).
    void abreMDFe(double id_mdfe);
    // "ne", "ns", "ct" or "mdf"; empty when the document has no invoice behind it.
    QString tipo() const;

    void FormShow();
    void B_GravaClick();
    // Writes the text to the selection of its kind. True when the dialog may close (written,
    // or the question about several documents answered No); false after an error shown as
    // "Problemas ao gravar Observações!" or for a document without an invoice behind it.
    bool gravaObservacoes();
    bool gravarObservacaoEntrada(platform::db::Query& notas);
    bool gravarObservacaoSaida(platform::db::Query& notas);
    bool gravarObservacaoCTe(platform::db::Query& ctes);
    bool gravarObservacaoMDFe(platform::db::Query& manifestos);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_eDocObservacao* F_eDocObservacao;
