#pragma once
// The point-of-sale documents of the fiscal-document manager: a consumer coupon
// (korva_pdv.cupom) issued as NFC-e, as the NF-e a point of sale issues for a coupon, or as
// CF-e SAT (edoc/pdv/U_SAT.h). A point-of-sale program calls these operations; the document
// manager offers them as edoc::pdv(manager), its point-of-sale page.
//
//     edoc::OperacoesPDV pdv;                      // the module's connection "Data_Base"
//     pdv.conexaoPDV = QStringLiteral("PDV");      // or the point of sale's own Database alias
//     pdv.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 1, TOrigemEnvio_Log::oePDV);
//     if (pdv.EnviarNFCe(6001, fita, forma, TTipoEnvioNFCe::teNFCE)) ...   // the sale may go on
//
// Every operation writes its progress on the coupon tape (a ResultPanel, or none) through
// RegistrarLogNFCe, which also keeps the coupon's log in the database. Requests go through
// edoc::ClienteManager (its encoded manager cookie).
#include "edoc/ManagerAPIWeb.h"
#include "edoc/RetornoManager.h"

#include "platform/ui/ResultPanel.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QComboBox;

// Which settings and connection the operations use: tcBDE the company's manager settings
// (korva_nfe.parametros) on the main connection, tcDBE the point of sale's settings
// (korva_pdv.parametros with the point of sale) on the point-of-sale connection.
enum class TTipoConexao { tcBDE, tcDBE };
// The document a coupon is issued as: NFC-e, NF-e, CF-e SAT.
enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };
// Who drives the operations: the point of sale, the document manager, a sending task.
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// One coupon in transit.
struct TNFCe {
    double id_NFCe = 0;             // korva_pdv.cupom.id_cupom
    QStringList NFCe;               // the TX2 lines
    QString chave_acesso, situacao, descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = TTipoEnvioNFCe::teNFCE;
};

// The coupon tape (mmFita); nullptr: no tape.
using FitaCupom = platform::ui::ResultPanel;

class TF_eDoc;

namespace edoc {

// Ends an operation after its tape line and boxes, with nothing more to report.
class AbortoSilencioso : public std::exception {
public:
    const char* what() const noexcept override { return "operação interrompida"; }
};

class OperacoesPDV {
public:
    OperacoesPDV();
    ~OperacoesPDV();
    OperacoesPDV(const OperacoesPDV&) = delete;
    OperacoesPDV& operator=(const OperacoesPDV&) = delete;

    // ---- the caller's pieces
    // Alias of the point-of-sale database (platform::db::Database); the operations fail with
    // "A conexão do ponto de venda não foi informada." when it is empty or unknown.
    QString conexaoPDV = QStringLiteral("Data_Base");
    // The environment text of the caller's label (first letter P or H); empty: asked of the
    // manager's status.
    QString ambienteRotulo;
    // Boxes (by default the platform's dialogs) and the window's progress panel (shown lines,
    // and its clearing at the start of an NF-e send).
    std::function<void(const QString&)> aviso, erro, informacao;
    std::function<bool(const QString&)> pergunta;
    std::function<void(const QString&, platform::ui::ResultColor)> exibirLog;
    std::function<void()> limparLog;
    // The operating system's print and open of a file (by default the shell's). The hidden
    // open of a PDF (the NF-e after its authorisation) is the print: lp, no window.
    std::function<bool(const QString& arquivo)> imprimirArquivo, abrirArquivo;
    // The folder of downloaded PDFs and recovered XML (by default the user's temporary one).
    QString pastaTemporaria;
    // Told each time a reply's situation was stored on a coupon (an authorisation before the
    // print that follows it), so that the caller shows it at once, whatever the print does.
    std::function<void(double idCupom)> situacaoGravada;

    // ---- set-up and log
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log);
    void RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom);
    QString ServerURL() const;
    QString delimitador() const;
    TTipoConexao tipoConexao() const;
    bool exceptionStandBy = false;
    // The point-of-sale settings row read by the set-up (empty before).
    QString parametro(const QString& coluna) const;

    // ---- the TX2
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    // Raises AbortoSilencioso after the red line of a payment code not yet in force.
    void gerarNFCe(TNFCe& rNFCe, FitaCupom* mmFita);
    void gravarTX2Cupom(const TNFCe& rNFCe);

    // ---- send, consult, resolve, discard, resend
    bool EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                      TTipoEnvioNFCe TipoEnvio, int docPendente);
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    TRetornoManager consultarDocumentoPorChave(const QString& chave, double idCupom, TTipoEnvioNFCe TipoEnvio);
    TRetornoManager interpretarRetornoNFCe(const QString& retorno, double idCupom);
    TRetornoManager interpretarRetornoContingenciaNFCe(const QString& chave, const QString& retorno, const QString& formaEmissao,
                                                       TTipoEnvioNFCe TipoEnvio, double idCupom);
    void aplicarRetornoNFCe(const TRetornoManager& retorno, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    void setarSituacaoNFCeProcessamento(double idCupom);
    void setarSituacaoNFCeDigitacao(double idCupom);
    static QString limparCDataXml(QString texto);

    // ---- cancel, void, print, preview, e-mail, XML
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                   bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    void ImprimirNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    bool caixaFechado(double idCupom);
    void setarSituacaoNFCeCancelada(const QString& data, const QString& motivo, const QString& usuario, double idCupom);
    QString fDataServidor();

    // ---- status and modes
    TStatusNFCe ConsultarStatusNFCe(FitaCupom* mmFita);
    TStatusNFCe ConsultarStatusNFe(FitaCupom* mmFita);
    QString ConsultarStatusNFeParametros();
    static TStatusNFCe ValidarStatusNFCe(const QString& retorno);
    static TStatusNFCe ValidarStatusNFeParametros(const QString& retorno);
    bool verificarManagerAtivoNFCe();
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    void SetarModoManagerNFCe(const QString& modo);
    void AlterarModoNFeParametros(const QString& modo);
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa, const QString& Motivo,
                               const QString& Usuario, const QString& ContingenciaForma, TTipoConexao TipoConexao);
    void CarregarMotivosContingenciaNFCe(QComboBox* Combo);
    // The expired-certificate notice of the last status reply ("Atenção! ..."), empty when none.
    QString avisoCertificado;

    // ---- CF-e SAT
    void EnviarCFeSAT(FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TRetornoManager& retorno,
                      TTipoEnvioNFCe TipoEnvio, double id_Cupom);
    bool ReenviarCFe(FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio, const QString& UserName,
                     double idCupom);
    void CancelarCFe(const QString& chave_Acesso, const QString& Justificativa, TTipoEnvioNFCe TipoEnvio, const QString& UserName,
                     FitaCupom* mmFita, double id_Cupom);
    void GravarXMLRetornoSefaz(const QString& xml, const QString& retorno, double idCupom);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// The brand code of a card's operator name (TBAND_YA06): its exact name first, then the
// first pattern it contains ("VISA" 01 ... "TICKET" 27); "99" when none.
QString bandeiraCartao(const QString& nome);

// The point-of-sale page of the manager window (registered at the module's start-up, or here
// on first use): its operations write to the window's progress log.
void RegistraPontoDeVenda();
OperacoesPDV& pdv(TF_eDoc& gerenciador);

} // namespace edoc
