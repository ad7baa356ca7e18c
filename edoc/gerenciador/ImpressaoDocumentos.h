#pragma once
// The pieces the manager's print roads share (the NF-e's of edoc/nfe/, the window's NFS-e):
// how a company prints, which documents the manager renders, the PDF fetched from the
// manager, the conference copies' item and instalment levels, and the closing message of a
// print run.
#include <QString>
#include <QStringList>

#include <initializer_list>

class TF_eDoc;
namespace platform::db { class Query; }
namespace platform::report { class Report; }

namespace edoc::impressao {

// The items of the document :nota of the conference copies.
extern const QString kSqlConferenciaItens;

// How the company prints: PDFs merged here (pdf) or the manager's printer; a cancelled NF-e
// printed as a conference copy with the cancelled stamp (tarjaCancelada) or not at all.
struct ModoImpressao {
    bool pdf = false, tarjaCancelada = false;
};
ModoImpressao modoImpressao(double empresa);

// The manager renders an authorised document, or one issued in a contingency mode.
bool impressaoPeloManager(platform::db::Query& notas);

// The window's buttons off while a print or preview runs, back on however it ends.
struct BotoesDesabilitados {
    TF_eDoc& janela;
    explicit BotoesDesabilitados(TF_eDoc& j);
    ~BotoesDesabilitados();
};

// The PDF the manager names in its reply to `caminho`, fetched only from the manager's own
// host and port and only when it is a PDF, saved in the temporary folder as `arquivo`.
QString baixarPdfManager(TF_eDoc& janela, const QString& caminho, const QString& arquivo);

// The PDFs merged into one "Danfe<time>.pdf" and sent to the default printer (the window's
// imprimeArquivoPdf when set): true when printed; a failure is a red line of the log.
bool imprimePdfsMesclados(TF_eDoc& janela, const QStringList& pdfs);
// The same, opened in the viewer (the window's abreArquivoPdf when set).
void abrePdfsMesclados(TF_eDoc& janela, const QStringList& pdfs);

// The closing message of a print run: nothing printed, the documents ignored (not
// authorised, cancelled or denied), those that failed, or all printed.
void avisaResultadoImpressao(bool impresso, const QStringList& ignorados, const QStringList& falhas);

// The conference copies' item and instalment levels, one column a field.
struct ColunaConferencia {
    const char *titulo, *campo;
    double x, w;
    const char* formato;
};
void adicionaItensConferencia(platform::report::Report& r, const QString& pipeline, std::initializer_list<ColunaConferencia> colunas);
// The instalments under "Fatura/Duplicatas": number, due date and value, each element named
// as the copy names it and reading the column its statement gives.
struct CampoFatura {
    const char *elemento, *coluna;
};
void adicionaFaturasConferencia(platform::report::Report& r, CampoFatura numero, CampoFatura vencimento, CampoFatura valor);

} // namespace edoc::impressao
