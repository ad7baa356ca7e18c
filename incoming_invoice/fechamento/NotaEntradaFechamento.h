#pragma once
// The life cycle of an invoice in the editor: the save that classifies it, closing and
// reopening with their refusals, the divergences with their settlement (directly or through
// the approval workflow), sending them for analysis, and the reclassification webhook the
// save posts inside its transaction.
//
// Joins every editor as a feature of the window (AbaNotaEntrada): it takes over the save,
// new, close, settle, reopen-divergences and analysis buttons and installs the webhook as
// the save's commit step. Registered once at start-up:
//
//     FechamentoNotaEntrada::Registra();
//     ...
//     FechamentoNotaEntrada::DoEditor(editor)->b_conferir_notaClick();
//
// A close or reopen runs in one transaction from its first write (the validation's
// divergence rows, the titles' observation, the return lots, the reception stamps) to the
// commit of the save: a refusal or a failure on the way, the webhook's included, leaves the
// database as it was.
#include "incoming_invoice/AbaNotaEntrada.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TF_Consulta_Divergencia_Detalhe_Novo;
namespace platform::db { class Dataset; }

namespace nota_entrada {

// True when a SEFAZ answer gives the situation "AUTORIZADA": the word itself, not
// preceded by "NÃO" or "NAO" (an answer "NÃO AUTORIZADA" is not authorised).
bool SituacaoAutorizada(const QString& retorno);

// Status of an invoice from its divergence rows: D ("DIVERGÊNCIAS") with pending obligatory
// rows, V ("ADVERTÊNCIAS") with warnings (or a failed average-cost update), else F ("FECHADA").
struct Classificacao {
    QString situacao;
    QString descricao;
};
Classificacao ClassificaNota(int obrigatorias, bool advertencia);

} // namespace nota_entrada

class FechamentoNotaEntrada : public AbaNotaEntrada {
public:
    static void Registra();
    static FechamentoNotaEntrada* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    explicit FechamentoNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& e);
    ~FechamentoNotaEntrada() override;

    void FormShow() override;
    void PageControl1Change() override { verificaWorkflow(); }

    // Buttons of the editor.
    void B_GravaClick();
    void B_NovoClick();
    void b_conferir_notaClick();
    void b_baixarClick();
    void b_reabrirClick();
    void b_EnviarAnaliseClick();

    // Validates the invoice in the database and sets D, V or F on the header (F also asks
    // for the webhook). The divergence list is shown after the operation that called it.
    void Verifica_Divergencia();
    // The save's commit step: posts the reclassification when a close or reopen asked for it.
    void PostReclassificacaoWebhook(bool Deleting);
    static bool ExisteItemEntradaComposto(double nota);
    // The average-cost update of an imported invoice's items, run by the classification;
    // installed by the item feature that keeps the costs (none: nothing to update).
    static inline std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> AtualizaDadosCustoMedioUnitario;

    // The refusals of closing and reopening; each shows its message and answers true.
    bool VerificaInventarioFinalizado(const QString& operacao);
    bool VerificaApuracaoFechada(double nota);
    bool TitulosAprovados(double nota);

    // Settlement checks: false after showing why the settlement cannot go on.
    bool verificaAdvertenciaObrigatoria();
    bool verificaAdvertencia();
    void verificaWorkflow();
    void AtualizaNotaCorrente();

    // The audit row of a changed invoice number, written once the save has committed.
    void GravaLogNumeroAlterado();

    // Set by a classification that found divergences: the list to show once the operation ends.
    bool MostrarDivergencias = false;

private:
    // The close or reopen; false when a refusal stopped it (the database as it was).
    bool Conferir();
    // Its refusals before anything is written, its writes and its save, part by part.
    bool ConfereSituacaoSefaz(platform::db::Dataset& h, bool automatico);
    bool ConfereRecepcaoDevolucao(platform::db::Dataset& h, double chave, bool automatico);
    bool ConfereRegraFinanceira(platform::db::Dataset& h);
    bool ConfereNotaDevolucao(platform::db::Dataset& h, double chave);
    bool FechaOuReabre(platform::db::Dataset& h, double chave, bool fechar);
    void GravaConferencia(platform::db::Dataset& h);
    void AtualizaTelaConferida(platform::db::Dataset& h);
    // The save protocol; when the commit fails after the webhook accepted the document, the
    // opposite operation is posted so that the business system undoes it.
    void Grava();
    void MostraDivergenciasPendentes();
    double Chave() const;
    QString m_webhookEnviado;   // the operation the webhook accepted in the running save
    // The buttons the workflow's lock disabled (those that were enabled), given back when the
    // invoice has no workflow row any more; whether the window is under that lock.
    std::vector<QPointer<QWidget>> m_botoesTravados;
    bool m_travadaPeloWorkflow = false;
    // The divergence list read while the classification's rows were there: an operation that
    // gives those rows back before it ends still shows what the classification found.
    std::unique_ptr<TF_Consulta_Divergencia_Detalhe_Novo> m_divergencias;
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};
