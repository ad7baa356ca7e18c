#pragma once
// The controls and furniture of the payable-title list, shared by the list's own source
// files (the window, its listing, its receipt button); no other unit includes it.
#include "payables/janelas/U_Titulo_Pagar.h"

#include "platform/db/UpdateSql.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"

#include <QIcon>
#include <QList>
#include <QPair>

namespace platform::ui {
class CheckBox;
class ComboBox;
class Edit;
class Grid;
class RadioButton;
class SpeedButton;
} // namespace platform::ui

struct TF_Titulo_Pagar::Private {
    // The title's datasets first: they go after the update object and the pipelines that use them.
    platform::db::Query Q_TituloPagar;
    platform::db::DataSource DS_TituloPagar{&Q_TituloPagar};
    platform::db::Query Q_BloqueiaAlteracaoTitulo;

    // ---- state read by the editor and the instalment generation
    bool titulo = false;               // the invoice editor is inserting a title
    bool v_CadastroContrato = false;
    bool vCapitalGiro = false;
    QString v_origem = QStringLiteral("O");   // "O": the origin rule of deletion is off
    int utiliza_devolucao = 0;
    // What a caller hands to the editor and the instalment generation for a return title or
    // a contract (nothing of the list sets them).
    double v_EmpresaDevolucao = 0;
    double v_ClienteDevolucao = 0;
    double v_ValorDevolucao = 0;
    double v_ValorContrato = 0;
    double v_valor_titulo = 0;         // not read by the list
    // The invoice editor's current invoice, when the list works for it.
    std::optional<NotaEntradaDoTitulo> NotaEntrada;
    // Not empty: the cheque request is written into this PDF file instead of the printer.
    QString SaidaSolicitacaoCheque;

    TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;
    TF_Titulo_Pagar_DataPagamento* F_Titulo_Pagar_DataPagamento = nullptr;   // the receipts

    QString sql_titulo_pagar;          // the designed SQL of Q_TituloPagar
    platform::db::UpdateSql UpdateSQL1;
    platform::db::Query Q_Empresa;

    // search bar
    platform::ui::ComboBox* Combo_Empresa = nullptr;
    platform::ui::ComboBox* ComboBox1 = nullptr;       // search field
    platform::ui::ComboBox* ComboBox2 = nullptr;       // operator
    platform::ui::Edit* Word_Search = nullptr;
    platform::ui::RadioButton* RadioMaiuscula = nullptr;
    platform::ui::RadioButton* RadioMinuscula = nullptr;
    platform::ui::RadioButton* RadioIdentico = nullptr;
    platform::ui::CheckBox* CheckBox1 = nullptr;       // Abertos
    platform::ui::CheckBox* CheckBox2 = nullptr;       // Liquidados
    platform::ui::CheckBox* CheckBox3 = nullptr;       // Vencidos
    platform::ui::CheckBox* CheckBox4 = nullptr;       // PagFor
    platform::ui::SpeedButton* B_Pesquisa = nullptr;
    // tool bar
    platform::ui::SpeedButton* B_Recibo = nullptr;
    platform::ui::SpeedButton* b_solicitacao = nullptr;
    platform::ui::Grid* DBGrid1 = nullptr;
    // The PagFor column's pictures: no electronic payment awaiting its return (Image1), one
    // awaiting it (Image2).
    QIcon Image1;
    QIcon Image2;

    // The listing: the list's rows (ppBDEPipeline1) under the chosen company (ppBDEPipeline2).
    platform::report::Report ppRelatorio;
    platform::report::DatasetPipeline ppBDEPipeline1{Q_TituloPagar};
    platform::report::DatasetPipeline ppBDEPipeline2{Q_Empresa};
    bool m_logoPosto = false;           // the listing's header took the logo (once)

    QList<QPair<double, QString>> m_empresas;
    QVariant m_favorecidoLido;          // CODIGO_FAVORECIDO when the change began
};
