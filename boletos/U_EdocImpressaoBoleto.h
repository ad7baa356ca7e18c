#pragma once
// TF_eDocImpressaoBoleto: generates, stores, prints and mails the boletos of the receivable
// titles of outgoing invoices. A service object, never shown: the document manager creates it
// for one action, sets Empresa and EnviaBoletoApenasSeNaoExistir, calls
// GerenciarGeracaoBoleto and releases it. The invoices come under key 9 of korva.clausula_in,
// single titles under key 10. Its checks end with the message and a silent abort.
#include "boletos/CobreBemX.h"
#include "boletos/gbBoleto.h"
#include "shell/C_Filter.h"

#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

namespace boleto {

// What the boleto window needs of the document manager window: whether it exists and shows,
// which of its tabs are visible, and its log panel. The manager registers itself; without one
// the boleto window behaves as when the manager is closed.
class GerenciadorDocumentos {
public:
    virtual ~GerenciadorDocumentos() = default;
    virtual bool Showing() const = 0;
    virtual bool TabSheetNFeVisible() const = 0;
    virtual bool TabSheetNFSeVisible() const = 0;
    virtual void exibirLog(const QString& texto, const QColor& cor) = 0;
};
GerenciadorDocumentos* gerenciador();
void defineGerenciador(GerenciadorDocumentos* g);

// How a finished PDF reaches the user: opened with the desktop's viewer or sent to the
// printer. Replaceable (tests, batch runs); by default AbreArquivo / ImprimeArquivo.
struct AcoesArquivo {
    std::function<bool(const QString&)> abre;
    std::function<bool(const QString&)> imprime;
};
AcoesArquivo& acoesArquivo();

// The title query of the boleto road; avulso selects the text of the manager's NF-e tab.
QString SqlTitulosBoleto(bool avulso);

// The boleto data of the registration platform's road: one row per open receivable title, the
// columns the platform client maps (boletos/DeDadosParaJSON.h) and the remittance lookup reads.
// Parameters :OPCAO_VALOR (0 face, 1 open, else updated value) and :DATA_BASE; the blocks
// CRITERIO-00 (titles under key 10) and CRITERIO-01 (outgoing invoices under key 9); the outer
// alias T, so the caller may append " ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ".
QString SqlParametrosPlugBoleto();

} // namespace boleto

// The guarantor's CNPJ or CPF as the layout takes it: the digits of the text read as a number
// and written with at least 14 digits, zero-filled; 15 zeros when the text holds no digit.
QString FormataCpfCnpjAvalista(const QString& documento);

class TF_eDocImpressaoBoleto : public TFilter {
public:
    explicit TF_eDocImpressaoBoleto(QWidget* owner = nullptr);
    ~TF_eDocImpressaoBoleto() override;

    // 0: every title's boleto is collected for printing; 1: a title that already has a
    // stored boleto is not collected and stops the final print.
    int EnviaBoletoApenasSeNaoExistir() const { return FEnviaBoletoApenasSeNaoExistir; }
    void SetEnviaBoletoApenasSeNaoExistir(int v) { FEnviaBoletoApenasSeNaoExistir = v; }

    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
    QString carregarBoleto(double SequencialTitulo);
    bool BoletoExiste(double SequencialTitulo);
    QString GeraNossoNumero();
    bool GravaBoletoGerado(const QString& Caminho, const QString& Origem, const QString& Mensagem, const QString& LocalPagamento,
                           const QStringList& Linhas, const QString& LinhaDigitavel, const QString& Justificativa, double Valor,
                           double SequencialTitulo);
    bool ImprimeBoletosGerados(const QStringList& Boletos);
    // The boletos' PDF of the last print that failed (merged, or the failure's own text when
    // not even the PDF could be made); empty after a print that went out. The boletos were
    // stored and their mails queued before the print; a refused print opens the PDF in the
    // viewer (acoesArquivo().abre), where it is printed elsewhere or saved.
    QString PdfNaoImpresso() const;
    QString FalhaImpressao() const;
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
    void B_ImpressaoLaserClick();
    // Mails the boleto at Caminho (or the title's stored one) through the notification queue.
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) { return GerarNotificacaoEnvioBoleto(SequencialTitulo, {}, Enviar); }

    // The layout fill of the current title row (its own number in NumeroBoletoTitulo).
    void PreencheBoleto(int OpcaoValor, bool loteLaser);
    // The observation and fixed instructions of the current title.
    void AdicionaInstrucoes(int OpcaoValor, bool loteLaser);

    QString NomeArquivoBoleto(double SequencialTitulo) const;

    // The CobreBemX road of the current title: the component is made, given the account and
    // the document, and prints; the caller then ends the run.
    void ImprimeBoletoCobreBemX();
    void ConfiguraContaCobreBemX();
    void PreencheDocumentoCobreBemX();

    // The company of the invoices, set by the caller before the run.
    double Empresa() const;
    void setEmpresa(double empresa);
    // 1: the boletos go to the printer; 0: they open in the viewer (a showing run).
    int Imprimir() const;
    // Not 0: the boletos collected by a run are not printed at its end.
    void setFaturamento(int faturamento);
    // True when the homologation check of the last title found divergences.
    bool VDivergenciaHomologacao() const;
    // The layout fill of the current title.
    const gb::TgbTitulo& gbBoleto() const;

    // The duplicatas of the invoices under key 8, two copies of each title on a page band;
    // the document manager shows it in the preview when the query has rows.
    platform::db::Query& Q_Duplicata();
    platform::report::Report& ppRpDuplicata();
    // Opens Q_Duplicata and previews the report when it has rows; false when it has none.
    bool VisualizaDuplicatas();

private:
    void FormCreate();
    void montaDuplicata();
    void abreParametros(double empresa, double empresaLocal);
    void abreAgencia();
    // The steps of PreencheBoleto: the title's dates, place of payment and bank; the
    // beneficiary and its account; the agency; the document's number, wallet, value,
    // discount and interest; the payer and the guarantor.
    void preencheVencimentoEBanco();
    void preencheCedente(bool loteLaser);
    void preencheAgencia();
    void preencheDocumento(int OpcaoValor);
    void preencheSacado();
    void verificaPrimeiraLinha(bool isentaAutorizacao);
    QString sqlDoGerenciador(bool nfse) const;

    QString Calculo_Mora, Calculo_Multa, NumeroBoletoTitulo, Metodo_Faturamento, RamoAtividade;
    double Seq_Titulo = 0, Codigo_Banco = 0;
    int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
    int FEnviaBoletoApenasSeNaoExistir = 0;
    // The missing-address report is given once in a window's life.
    bool AvisoEmailExibido = false;
    struct Private;
    std::unique_ptr<Private> d;
};
