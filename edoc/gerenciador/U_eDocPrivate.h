#pragma once
// The controls, datasets and connection state of TF_eDoc, shared by its U_eDoc*.cpp files. The
// kinds reach the window through edoc/gerenciador/Moldura.h and TF_eDoc's public accessors;
// callers find controls by name.
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "edoc/ManagerAPIWeb.h"
#include "edoc/TX2NFe.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QImage>
#include <QMenu>
#include <QTimer>

#include <stdexcept>

namespace edoc::janela {

namespace db = platform::db;
namespace ui = platform::ui;

// The list `lista` (empty: the first) of the kind `tipo` in the window: its tab, dataset and
// grid; empty when the kind is not registered.
inline PaginaEDoc::Lista listaDoTipo(TF_eDoc& janela, const QString& tipo, const QString& lista = {})
{
    PaginaEDoc* k = janela.pagina(tipo);
    return k ? k->lista(lista) : PaginaEDoc::Lista{};
}

// The kind's tab is shown (the current page or not).
inline bool abaDoTipoExibida(TF_eDoc& janela, const QString& tipo, const QString& lista = {})
{
    const PaginaEDoc::Lista l = listaDoTipo(janela, tipo, lista);
    return l.aba && l.aba->tabVisible();
}

} // namespace edoc::janela

namespace platform::ui { class FormBuilder; }

struct TF_eDoc::Private {
    // ---- pages and their datasets
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::TabSheet *TabSheetNFe = nullptr, *TabSheetOrdemCompra = nullptr, *TabSheetRomaneio = nullptr;
    platform::db::Query Q_NFe, Q_OrdemCompra, Q_Romaneio;
    platform::db::DataSource DS_NFe{&Q_NFe}, DS_OrdemCompra{&Q_OrdemCompra}, DS_Romaneio{&Q_Romaneio};
    platform::ui::Grid *DBTVOrdemCompra = nullptr, *DBTVRomaneio = nullptr;
    int v_sequencial_romaneio_selecionado = 0, v_sequencial_romaneio_viagem = 0, v_id_viagem_romaneio = 0;   // the load list's trip
    QString impressoraPreferida;  // the user's manager printer, between load and save   // the lists are re-ticked by the program, not the user
    platform::ui::GroupBox* GroupCancelamento = nullptr;
    platform::ui::Panel* PnlProtocolo = nullptr;   // the authorisation protocol's line
    platform::ui::DBText* DBText4 = nullptr;
    QMenu* ppChaveAcesso = nullptr;   // the access key's copy menu

    // ---- operations panel
    platform::ui::Panel *Panel1 = nullptr, *Panel4 = nullptr, *Pnl_Impressao = nullptr, *pnlGerenciador = nullptr;
    platform::ui::Label* LblDanfeDacte = nullptr;
    platform::ui::SpeedButton *btnEnvia = nullptr, *btnResolve = nullptr, *btnCancela = nullptr, *btnImprime = nullptr,
                              *btnPreview = nullptr, *btnReenvia = nullptr, *btnExporta = nullptr, *btnInutiliza = nullptr,
                              *btnDocumentos = nullptr, *BtnCertificados = nullptr, *btnComprovante = nullptr,
                              *btnEncerra = nullptr, *BtnMonitoramento = nullptr, *btnTermoCompromisso = nullptr,
                              *btnObservacoesRomaneio = nullptr, *btnObservacoesCompraGado = nullptr;
    platform::ui::SpeedButton *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr,
                              *btnExportaRomaneioExcel = nullptr;
    platform::ui::SpeedButton *btnImprimeNota = nullptr, *BtnCancelaIntegral = nullptr, *BtnCancelaFormulario = nullptr,
                              *btnComprovantePy = nullptr, *btnDocumentosPy = nullptr;
    platform::ui::Panel* pnlStatusComunicacaoManager = nullptr;
    platform::ui::Memo* MemoMensagemFalhaComunicacao = nullptr;
    platform::ui::GroupBox *GroupBoxProgresso = nullptr, *GroupBoxEdoc = nullptr, *GroupBoxMotivoContingencia = nullptr;
    platform::ui::ResultPanel* RichProgresso = nullptr;
    platform::ui::Label *lblAmbiente = nullptr, *lblSefaz = nullptr, *lblScan = nullptr;
    platform::ui::ComboBox *comboModo = nullptr, *ComboBoxMotivoContingencia = nullptr, *ComboBoxImpressoras = nullptr;
    platform::ui::SpeedButton* btnAtualizaStatus = nullptr;
    platform::ui::CheckBox* CheckUtilizaImpressaoEdoc = nullptr;

    // ---- certificate line and EPEC indicator
    platform::ui::Panel *pnlVerificaCertificado = nullptr, *pnlAlerta = nullptr, *pnlDocumentoContingencia = nullptr;
    platform::ui::Label *lblInfoCertificado = nullptr, *lblInfoDataCertificado = nullptr, *lblTextoDocumentosPendentes = nullptr;
    platform::ui::SpeedButton* btnContingencia = nullptr;
    QTimer *TimerAtualizaStatus = nullptr, *TimerStandBy = nullptr;

    // ---- settings, selection and the manager client
    edoc::ParametrosManager Q_Parametros;
    bool parametrosAbertos = false;
    platform::db::Query Q_ParametrosVendas, Q_NFeSelecionada, Q_UsuarioPreferencias;
    edoc::ClienteManager IdHTTP1;
    QString delimitador = QStringLiteral("|");
    platform::db::Query Q_SemSelecao;   // the selection of a kind not registered: none
    // The company logo of the stub list (ppImage3) and of the return voucher (ppImage7) of
    // "Documentos": read the first time each prints in this window, kept for the next prints.
    struct LogoRelatorioDocumentos {
        bool carregado = false;
        QImage imagem;
    } logoCanhotosDocumentos, logoVoucherDocumentos;

    // ---- state of the window's roads
    QString mensagemCancelamento;
    // The reprint choice the print panel hands the reason dialog (0 "Integral", 1 "Formulário").
    int vImprimeCancelamento = 0;
    QString sql_impressao_duplicata;
    PassosDesfazerFaturamento passosDesfazerFaturamento;
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false, utilizaIntegracaoSafeTrace = false;
    bool V_ExistGuiaRecolhimento = false, V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool vPermiteContigenciaFSDA = true;
    int vParametroDataFaturamento = 0, vCodigoEmpresa = 0, V_QtdeReentradaSelecionado = 0;
    QString vDataFaturamento, vTipoDocumentoCancelamento = QStringLiteral("0");

    // The page alone: every other page of the page control hidden (a kind's page added later
    // too), this one shown and made the current one.
    void exibeSozinha(platform::ui::TabSheet* aba);
    bool paginasArranjadas = false;   // an entry has shown a page alone
    // Reads the settings of the company (0: of the current row of the active page).
    void abreParametros(double empresa);
    // The print buttons after LblDanfeDacte: "Imprime" then "Preview", or the MDF-e page's
    // own order, "Preview" first.
    void ordenaBotoesImpressao(bool previewPrimeiro);
    // The window's blocks, each written as a FormBuilder table in the window's order (U_eDoc.cpp).
    void criaAlertaContingencia(platform::ui::FormBuilder& raiz);
    void criaPaginas(platform::ui::FormBuilder& raiz);
    void criaPaginaNFe();
    void criaSelecao(platform::ui::FormBuilder& raiz);
    void criaOperacoes(platform::ui::FormBuilder& raiz);
    void criaGerenciador(platform::ui::FormBuilder& raiz);
    void criaImpressao(platform::ui::FormBuilder& raiz);
    void criaCertificado(platform::ui::FormBuilder& raiz);
};
