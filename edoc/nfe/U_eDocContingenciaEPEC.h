#pragma once
// TF_eDocContingenciaEPEC ("Documentos em Contingência EPEC não Autorizados"): the company's
// NF-e emitted in EPEC contingency that are still in processing or refused, transmitted again
// through the document manager's resolve. "&Transmitir" and "&Grava" resolve the marked rows;
// "&Resolver" first regenerates the marked NF-e from their origin. The documents handled stay
// listed (key 2 of KORVA.CLAUSULA_IN) after their situation changes, so the outcome shows.
//
//     TF_eDocContingenciaEPEC lista(F_eDoc);
//     lista.showModal();
//
// The manager opens it from its pending-EPEC button in the normal mode only.
#include "shell/C_DetailGrid5.h"

#include <functional>
#include <memory>

class TF_eDoc;

namespace platform::db { class Query; }
namespace platform::ui { class Grid; class Label; class ResultPanel; }

// What the list asks of the manager window that opens it.
struct GerenciadorContingenciaEPEC {
    QWidget* janela = nullptr;                                 // the list's owner
    std::function<int()> codigoEmpresa;                        // the company of the documents shown (0: none)
    std::function<platform::ui::ResultPanel*()> progresso;     // the manager's log, copied after a run
    std::function<platform::db::Query&()> selecao;             // the manager's selection of the marked NF-e
    std::function<void(platform::db::Query&)> resolver;        // the manager's NF-e resolve of the marked rows
};

class TF_eDocContingenciaEPEC : public TF_DetailGrid5 {
public:
    explicit TF_eDocContingenciaEPEC(GerenciadorContingenciaEPEC gerenciador);
    // Over the manager window (defined with the NF-e page, PaginaNFe.cpp).
    explicit TF_eDocContingenciaEPEC(TF_eDoc* gerenciador);
    ~TF_eDocContingenciaEPEC() override;


    // Handlers (also driven by tests).
    void FormShow();
    void b_localizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void B_GravaClick();      // transmit the marked rows
    void b_ResolverClick();   // regenerate the marked rows, then transmit
    void btnExportaRomaneioExcelClick();

    platform::db::Query& Q_Nota();
    platform::ui::ResultPanel* RichProgresso() const;
    QString textoEnviados() const;     // "n / total"
    QString textoAutorizados() const;
    QString textoErros() const;

    // The NF-e's data rebuilt from its origin (invoice and items) in one transaction, with
    // replication mode on; a database error is raised with its message.
    static void regerarNFe(int id_nota_fiscal);

private:
    void processar(bool regerar);
    struct Private;
    std::unique_ptr<Private> d;
};
