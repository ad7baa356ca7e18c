#pragma once
// The controls, datasets and connection state of TF_eDoc, shared by its U_eDoc*.cpp files and
// by the sources of the kinds it hosts (TF_eDoc::partes()); not for callers: they find
// controls by name.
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

inline const QString kColunasListaMDFe = QStringLiteral(
    " V.ID_MDFE, V.CODIGO_EMPRESA, V.MODELO_CODIGO_DOCUMENTO, 'MDF' ESPECIE, V.SERIE, V.NUMERO_MDFE, V.SITUACAO_MDFE,"
    " NVL(V.FORMA_EMISSAO, 1) FORMA_EMISSAO, V.CHAVE_ACESSO, V.SEQUENCIAL_ROMANEIO, V.EMITENTE_CNPJ,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(V.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(NVL(V.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(V.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,"
    " V.EMITENTE_ID_ENTIDADE, V.EMITENTE_NOME, V.VEICULO1_PLACA, V.DATA_EMISSAO, V.TOTAL_VALOR_MERCADORIA_TRANSP,"
    " V.USUARIO_CRIACAO, NVL(V.TOTAL_QUANTIDADE_CTE, 0) + NVL(V.TOTAL_QUANTIDADE_CT, 0) + NVL(V.TOTAL_QUANTIDADE_NFE, 0)"
    "   + NVL(V.TOTAL_QUANTIDADE_NF, 0) TOTAL_QUANTIDADE_DOC, V.USUARIO_CANCELAMENTO, V.DATA_CANCELAMENTO");

} // namespace edoc::janela

namespace platform::ui { class FormBuilder; }

struct TF_eDoc::Private {
    // ---- pages and their datasets
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::TabSheet *TabSheetNFe = nullptr, *TabSheetOrdemCompra = nullptr, *TabSheetRomaneio = nullptr,
                           *TabSheetCTe = nullptr, *TabSheetViagem = nullptr, *TabSheetNFSe = nullptr, *TabSheetMDFe = nullptr;
    platform::db::Query Q_NFe, Q_OrdemCompra, Q_Romaneio, Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe;
    platform::db::DataSource DS_NFe{&Q_NFe}, DS_OrdemCompra{&Q_OrdemCompra}, DS_Romaneio{&Q_Romaneio};
    platform::ui::Grid *DBTVOrdemCompra = nullptr, *DBTVRomaneio = nullptr;
    platform::db::DataSource DS_Cte{&Q_Cte}, DS_Viagem{&Q_Viagem};
    platform::ui::Grid *cxGridDBTCTeAvulso = nullptr, *cxGridDBTViagem = nullptr;
    int v_sequencial_romaneio_selecionado = 0, v_sequencial_romaneio_viagem = 0, v_id_viagem_romaneio = 0;   // the load list's trip
    int v_sequencial_viagem_selecionada = 0;  // the trip whose manifests the MDF-e page shows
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
    platform::db::Query Q_MDFeSelecionado;   // the MDF-e page's ticked manifests
    // The company logo of the stub list (ppImage3) and of the return voucher (ppImage7) of
    // "Documentos": read the first time each prints in this window, kept for the next prints.
    struct LogoRelatorioDocumentos {
        bool carregado = false;
        QImage imagem;
    } logoCanhotosDocumentos, logoVoucherDocumentos;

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
