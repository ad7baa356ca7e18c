#pragma once
// The operations of the list's tabs "Importação XML" and "Multi CTe": ticks, recipient
// manifestation events, the download of a document's XML by the manifestation package, the
// manifestation history, the generation of incoming invoices from up to ten documents, the
// manual load of an XML file into the fiscal-document manager and the Multi-CTe import.
// Registered once at start-up (OperacoesImportacaoXML::Registra); every list window created
// afterwards gets its buttons and operations.
//
// Each document becomes an invoice in a mapping window (JanelaMapeamento): the list checks
// the document, fills the window and hands it over. The mapping windows register their
// factory with RegistraMapeamento.
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "edoc/ManagerAPIWeb.h"
#include "platform/ui/ResultPanel.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ProgressBar;
class Panel;
}
class TF_Notas_Destinadas_Mde;

// ---- the hand-over to the mapping windows

class JanelaMapeamento {
public:
    virtual ~JanelaMapeamento() = default;
    double CodigoEmpresa = 0;
    QString UfEmpresa, nChaveAcesso, nEspecie;
    double codigo_fornecedor = 0;
    double MultiCte_CONTA = 0, MultiCte_OBJETO_CUSTO = 0;
    QString MultiCte_DESCR_CONTA_CONTABIL_MC, MultiCte_DESCR_OBJETO_CUSTO_MC;

    virtual void CarregaXML(const QByteArray& utf8) = 0;        // XMLDocument1
    virtual void ExecutaWS(const QString& especie) = 0;          // reads the document; raises when it cannot
    virtual QString CNPJEmitente() const = 0;                    // after ExecutaWS
    virtual void HabilitaDesabilitaImpostoEntradaAutomatico() {}
    virtual void CarregaDadosNotaFiscal() {}
    virtual void FormShow() {}
    virtual void DefineDatas(const QDate& emissao) = 0;          // edt_DataEmi and edt_Data
    virtual void DefineCategoria(const QString& categoria) = 0;  // edt_CategoriaEntrada and its exit
    virtual void B_GravaClick() = 0;                             // saves the invoice, unseen
    virtual void MostraModal() = 0;                              // the user maps and saves
};
enum class GeracaoMapeamento {
    V1,   // TF_Nota_Entrada_DE_PARA_Produtos ("Importação de XML": NF-e 2.00 and CT-e 1.04)
    V2,   // TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo (CT-e 4.00 of the Multi-CTe tab)
    V3,   // TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo ("Importação de XML CTe 3.00 e NFe 4.00")
};
using FabricaMapeamento = std::function<std::unique_ptr<JanelaMapeamento>(GeracaoMapeamento, TF_Nota_Entrada_Novo& lista)>;
// The mapping windows' factory (an empty one: none).
void RegistraMapeamento(FabricaMapeamento fabrica);
// The list's "Importar XML" (tab "Importação XML"): the XML import dialog of the list window
// for its company, registered by the mapping windows' module (none: the button says so).
using DialogoImportacaoXml = std::function<void(TF_Nota_Entrada_Novo& lista, double empresa)>;
void RegistraDialogoImportacaoXml(DialogoImportacaoXml dialogo);

// ---- rules without windows

// Event code of an entry of the event box: "Conhecimento da Operação" '2', "Confirmação da
// Operação" '1', "Desconhecimento da Operação" '3', "Operação não realizada" '4', "Desacordo" '1'.
QString CodigoEventoManifestacao(const QString& evento);
// A justification goes with every CT-e event and with the NF-e events '3' and '4'.
bool EventoLevaJustificativa(const QString& especie, const QString& evento);

// The lines that the reply of one event writes, in order, and the success mark after it.
struct LinhaResultado {
    QString texto;
    platform::ui::ResultColor cor = platform::ui::ResultColor::Black;
    friend bool operator==(const LinhaResultado&, const LinhaResultado&) = default;
};
struct RetornoManifestacao {
    std::vector<LinhaResultado> linhas;
    bool sucesso = false;
};
// "AUTORIZADA" counts only as a whole reply field (at the start, or after the delimiter or a
// comma, followed by the delimiter or a comma): "NÃO AUTORIZADA" is no authorisation.
RetornoManifestacao ClassificaRetornoManifestacao(const QString& retorno, const QString& delimitador, bool sucessoAntes);

// The download state of a key after the request, as one result line.
struct EstadoDownload {
    QString xml_download, xml_exportado, arquivo_xml_invalido, retorno;
};
LinhaResultado LinhaEstadoDownload(const EstadoDownload& e);

// Drawing of a row of the document list.
struct EstiloLinhaImportacao {
    bool riscada = false;
    QColor cor = Qt::black;
};
EstiloLinhaImportacao EstiloImportacao(const QString& situacao, const QString& mde, const QString& xml,
                                       const QString& cadastrado, const QString& evento, const QString& ciencia);
QColor CorLegenda(const QString& legenda);   // "Pendente", "Manifestado", ...

// The refusal of a CT-e of a layout other than 3.00 and 4.00.
QString MensagemVersaoCTe();

// ---- the operations of the tabs

class OperacoesImportacaoXML : public ExtensaoListaNotas {
public:
    explicit OperacoesImportacaoXML(TF_Nota_Entrada_Novo& lista);
    ~OperacoesImportacaoXML() override;

    // Adds the operations to every list window created afterwards (once, whatever the calls).
    static void Registra();
    static OperacoesImportacaoXML* DaLista(const TF_Nota_Entrada_Novo& lista);

    // "Importação XML"
    void b_mdeClick();
    void b_downloadClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void view_ImportacaoXmlCheckPropertiesEditValueChanged();
    void b_importa_notaClick();
    void SpeedButton3Click();
    // The manifestation history of the current row of a tab (the first tab: with "&Sincronizar").
    void cxEditRepository1ButtonItem1PropertiesButtonClick(bool abaNotas);
    // Raises "Atenção! Host não configurado para CNPJ ..." after the red lines of the missing settings.
    // Prepares the manager's client; `anuncia` false leaves "Conectado no e-Doc" to the caller,
    // which writes it once the manager answered.
    void ConfiguraClienteManager(bool anuncia = true);
    void AnunciaConexao();
    // false: the generation stopped (the batch ends).
    bool GeraEntradaDocumento(double empresa, const QString& chave, const QString& especie, const QString& numero);
    bool ImportaCTeMapeamento(const QString& texto, const QString& especie);
    // "Importar XML": one document by access key, file or folder in the XML import dialog,
    // for the list's company (the session's when the list shows all).
    void b_ImportarXMLClick();

    // "Multi CTe"
    void btnImportarMultiCTEClick();
    void ImportaMultiCTe(double empresa, const QString& chave, const QString& numero);
    void GravaLogErroMultiCTE(double FProtocoloIntegracao, const QString& FMessage);
    void NotificarErroMultiCTE(std::exception_ptr E);
    void btnPosicinarInconcistenciaClick();

    // The manifestation dialog of b_mdeClick, before it is shown (tests fill it here).
    std::function<void(TF_Notas_Destinadas_Mde&)> AntesDoDialogo;

    platform::ui::SpeedButton* b_mde = nullptr;
    platform::ui::SpeedButton* b_download = nullptr;
    platform::ui::SpeedButton* b_SelecionarTodos = nullptr;
    platform::ui::SpeedButton* b_DesmarcarTodos = nullptr;
    platform::ui::SpeedButton* b_InverterSelecao = nullptr;
    platform::ui::SpeedButton* b_importa_nota = nullptr;
    platform::ui::SpeedButton* b_ImportarXML = nullptr;
    platform::ui::SpeedButton* SpeedButton3 = nullptr;
    platform::ui::ProgressBar* ProgressBar1 = nullptr;
    platform::ui::Button* btnImportarMultiCTE = nullptr;
    platform::ui::Button* btnPosicinarInconcistencia = nullptr;
    platform::ui::Panel* pnlGerandoNota = nullptr;

    edoc::ParametrosManager Q_ParametrosEDoc;
    edoc::ClienteManager IdHTTP1;

private:
    // Generating invoices stands for the list's "&Novo": without its insert right the user is
    // refused before anything is read or written.
    void exigeDireitoInclusao() const;
    struct Marcada {
        QString chave, especie, situacao, xml, evento, numero, arquivo_xml_invalido, ciencia;
    };
    std::vector<Marcada> marcadas() const;
    void escreve(const QString& texto, platform::ui::ResultColor cor);
    void EnviaManifestacao(const TF_Notas_Destinadas_Mde& dialogo, const std::vector<Marcada>& chaves);
    void executaMde(double empresa, const Marcada& m, const QString& evento, const QString& justificativa,
                    const QString& terceiro);
    EstadoDownload estadoDownload(const QString& chave);
    double empresa() const;
    void marcaTodas(int modo);
    void montaAbaImportacao();
    void montaAbaMultiCte();
    std::unique_ptr<JanelaMapeamento> criaMapeamento(GeracaoMapeamento g);

    void logMultiCte(const QString& texto);
    QString logAtualMultiCte();   // the current row's log as stored
    // The current row's whole error log, in an information box (the "Erro" cell's button).
    void mostraErroMultiCte();

    TF_Nota_Entrada_Novo& j;
    std::unique_ptr<JanelaMapeamento> F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    // The row being imported in the Multi-CTe tab (its log goes there whatever row is current).
    double m_protocoloMultiCte = 0;
    QString m_tipoMultiCte;
    bool m_importandoMultiCte = false;
    struct ParametrosMultiCte {
        double conta = 0, objetoCusto = 0;
        QString descricaoConta, descricaoObjeto;
        QDate emissao;
    } m_parametrosMultiCte;
};
