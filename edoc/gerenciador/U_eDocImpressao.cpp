// Print and preview of NFS-e in the document manager, and what the print roads share
// (edoc/gerenciador/ImpressaoDocumentos.h): documents the manager can render go to its
// printer or come back as PDFs (fetched from the manager's host only, merged, then printed or
// opened); a cancelled note of a company that prints the cancelled stamp, and in the preview
// any note the manager cannot render, go to the conference copy drawn here. The NF-e's DANFE
// is the NF-e page's (edoc/nfe/PaginaNFeImpressao.cpp).
#include "edoc/gerenciador/ImpressaoDocumentos.h"
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDoc.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/net/HttpClient.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

using namespace edoc::janela;
using platform::ui::ResultColor;
namespace rp = platform::report;

namespace {

// Fills in the default port so that two addresses can be compared: an https URL that names no port
// gives 443 and equals one that spells out 443, while any other scheme gives 80.
int portaUrl(const QUrl& u)
{
    return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
}

// Asks the manager for the address of a PDF, checks that address, downloads the file and saves it
// in the temporary directory under the name arquivo. Returns the full path, or throws db::Error.
// It is a template so that it serves the window's own client and a Moldura's alike; Http must
// offer get and ServerURL.
template <class Http, class Delimitador>
QString baixarPdfManager(Http& http, const Delimitador& delimitador, const QString& caminho, const QString& arquivo)
{
    const QString endereco = http.get(caminho).trimmed();
    // The reply goes through the manager's own check before it is read as an address.
    edoc::validaException(endereco, delimitador);
    // Only the manager's own host and port: the reply must not send the workstation elsewhere.
    const QUrl url(endereco, QUrl::StrictMode);
    const QUrl servidor(http.ServerURL());
    // Hosts are compared without regard to case and ports after defaults are filled in. With a
    // server configured on port 8080, an http address on the same host that names no port counts
    // as 80 and is refused.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()
        || url.host().compare(servidor.host(), Qt::CaseInsensitive) != 0 || portaUrl(url) != portaUrl(servidor))
        throw db::Error(QStringLiteral("O endereço do PDF informado pelo Manager eDoc não pertence ao servidor configurado: ")
                        + endereco.left(200));
    platform::net::HttpRequest pedido;
    pedido.url = url.toString();
    const platform::net::HttpReply resposta = platform::net::send(pedido);
    // The status alone is not enough: an HTML error page delivered with status 200 fails on its
    // first bytes.
    if (resposta.status < 200 || resposta.status >= 300 || !resposta.body.startsWith("%PDF-"))
        throw db::Error(QStringLiteral("O arquivo informado pelo Manager eDoc não é um PDF."));
    // QSaveFile writes to a temporary file and renames it on commit, so a download that breaks off
    // leaves no half-written PDF under the final name.
    QSaveFile saida(TF_eDoc::GetNomeDiretorioTemp() + arquivo);
    // The steps run left to right and stop at the first failure. Permissions are narrowed to the
    // owner before the content is written, and a short write counts as a failure.
    if (!saida.open(QIODevice::WriteOnly) || !saida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || saida.write(resposta.body) != resposta.body.size() || !saida.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(saida.fileName()));
    return saida.fileName();
}

// The documents of key 5 with the words of their title: "Documento para Conferência", or
// "Documento Cancelado" for a cancelled one.
const QString kSqlConferenciaNFe = QStringLiteral(
    "SELECT V.*, N.CHAVE_ACESSO, N.SITUACAO, 'Documento' TITULO_1,"
    "       CASE WHEN N.SITUACAO = 'C' THEN ' ' ELSE 'para' END TITULO_2,"
    "       CASE WHEN N.SITUACAO = 'C' THEN 'Cancelado' ELSE 'Conferência' END TITULO_3"
    "  FROM KORVA_NFE.VW_NFE_CONFERENCIA V JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5)"
    " ORDER BY V.NUMERO_DOCUMENTO, V.ID_NOTA_FISCAL");
// The document's instalments with a value.
const QString kSqlConferenciaFaturaNFe = QStringLiteral(
    "SELECT D.NUMERO, D.DATA_VENCIMENTO, D.VALOR FROM KORVA_NFE.DUPLICATA D WHERE D.ID_NOTA_FISCAL = :nota AND D.VALOR > 0"
    " ORDER BY D.NUMERO");
// The NFS-e of key 1 with how their company prints them.
const QString kSqlNFSeSelecionada = QStringLiteral(
    "SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.SITUACAO, N.FORMA_EMISSAO, N.CHAVE_ACESSO, N.NUMERO_DOCUMENTO, N.SERIE,"
    "       NVL(P.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA, NVL(P.IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF"
    "  FROM KORVA_NFE.NOTA_FISCAL N LEFT JOIN KORVA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    " ORDER BY N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL");
// The NFS-e of key 5 with the words of their stamp: "Documento para Conferência", or
// "Documento Cancelado" for a cancelled one.
const QString kSqlConferenciaNFSe = QStringLiteral(
    "SELECT V.*, N.CHAVE_ACESSO, N.SITUACAO, 'Documento' TITULO_1,"
    "       CASE WHEN N.SITUACAO = 'C' THEN ' ' ELSE 'para' END TITULO_2,"
    "       CASE WHEN N.SITUACAO = 'C' THEN 'Cancelado' ELSE 'Conferência' END TITULO_3"
    "  FROM KORVA_NFE.VW_NFE_CONFERENCIA V JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5)"
    " ORDER BY V.NUMERO_DOCUMENTO, V.ID_NOTA_FISCAL");
// The aliases NDUP and VDUP are the column names that ConferenciaNFSe::monta passes to
// adicionaFaturasConferencia. Instalments with a null or zero value drop out of the comparison.
const QString kSqlConferenciaFaturaNFSe = QStringLiteral(
    "SELECT D.NUMERO NDUP, D.VALOR VDUP, D.DATA_VENCIMENTO FROM KORVA_NFE.DUPLICATA D WHERE D.ID_NOTA_FISCAL = :nota AND D.VALOR > 0"
    " ORDER BY D.NUMERO");


} // namespace

namespace edoc::impressao {

// Shared by both conference copies; :nota is bound again for each document while the report
// prints.
const QString kSqlConferenciaItens = QStringLiteral(
    "SELECT I.* FROM KORVA_NFE.VW_ITEM_NFE2 I WHERE I.ID_NOTA_FISCAL = :nota ORDER BY I.NUMERO_ITEM");

// Reads how a company prints. Without a PARAMETROS row the defaults of ModoImpressao are returned.
ModoImpressao modoImpressao(double empresa)
{
    db::Query q(QStringLiteral("SELECT NVL(IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF, NVL(NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA"
                               "  FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    ModoImpressao m;
    if (!q.isEmpty()) {
        // The two flags are read differently: a stored 2 turns pdf on, because anything but 0
        // counts, yet leaves tarjaCancelada off, because that one needs exactly 1.
        m.pdf = q.fieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF")).asInteger() != 0;
        m.tarjaCancelada = q.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() == 1;
    }
    return m;
}

// Judges the current row of notas, which must hold SITUACAO and FORMA_EMISSAO. A cancelled note
// ('C') with FORMA_EMISSAO 1 gives false, while the same note with FORMA_EMISSAO 3 still goes to
// the manager.
bool impressaoPeloManager(db::Query& notas)
{
    return notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A")
           || notas.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1;
}

// Turns the NF-e buttons off for as long as the object lives.
BotoesDesabilitados::BotoesDesabilitados(TF_eDoc& j) : janela(j)
{
    janela.habilitaBotoesNFe(false);
}

BotoesDesabilitados::~BotoesDesabilitados()
{
    // Enables without remembering the earlier state, so of two nested guards the inner one would
    // already bring the buttons back. It also runs when an exception leaves the scope.
    janela.habilitaBotoesNFe(true);
}

QString baixarPdfManager(TF_eDoc& janela, const QString& caminho, const QString& arquivo)
{
    edoc::Moldura& m = janela.moldura();
    // The leading :: is needed to reach the template in the unnamed namespace, whose name this
    // function hides.
    return ::baixarPdfManager(m.cliente(), m.delimitador(), caminho, arquivo);
}

// Joins the files into one PDF and prints that. True means the print function reported success; a
// failed merge or print becomes a red log line and false, which callers use for the closing
// message.
bool imprimePdfsMesclados(TF_eDoc& janela, const QStringList& pdfs)
{
    try {
        // The time down to the second goes into the name, so merges made in different seconds do
        // not share a file.
        const QString mesclado = MesclaPDF(pdfs, QStringLiteral("Danfe") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                                     + QStringLiteral(".pdf"));
        // A hook installed in the window takes the place of ImprimeArquivo; both take the path and
        // return whether it worked.
        if ((janela.imprimeArquivoPdf ? janela.imprimeArquivoPdf : ImprimeArquivo)(mesclado))
            return true;
        janela.exibirLog(QStringLiteral("O arquivo ") + mesclado + QStringLiteral(" não foi impresso."), ResultColor::Red);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.exibirLog(QStringLiteral("Os documentos não foram impressos: ") + QString::fromUtf8(e.what()).trimmed(), ResultColor::Red);
    }
    return false;
}

// Follows the same path as imprimePdfsMesclados but opens the merged file. It returns nothing,
// because failures are already in the log and the preview has no closing summary that depends on
// it.
void abrePdfsMesclados(TF_eDoc& janela, const QStringList& pdfs)
{
    try {
        const QString mesclado = MesclaPDF(pdfs, QStringLiteral("Danfe") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                                     + QStringLiteral(".pdf"));
        if (!(janela.abreArquivoPdf ? janela.abreArquivoPdf : AbreArquivo)(mesclado))
            janela.exibirLog(QStringLiteral("O arquivo ") + mesclado + QStringLiteral(" não pôde ser aberto."), ResultColor::Red);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.exibirLog(QStringLiteral("Os documentos não puderam ser abertos: ") + QString::fromUtf8(e.what()).trimmed(), ResultColor::Red);
    }
}

// Picks one closing message from the outcome of the whole run; the order of the tests sets which
// one wins. With note 10 printed, 11 skipped and 12 failed, the message names 11 as skipped, says
// the others were printed and, because falhas is not empty, points to the red lines in the log.
void avisaResultadoImpressao(bool impresso, const QStringList& ignorados, const QStringList& falhas)
{
    // A request that failed is a red line of its own: it is not counted as printed.
    const QString verifique = QStringLiteral(" Verifique a mensagem destacada em vermelho no campo \"Progresso\" !");
    // With nothing printed and nothing skipped, the log is the only place that explains why, so
    // the message sends the user there.
    if (!impresso && ignorados.isEmpty())
        ui::dialogs().warning(QStringLiteral("Nenhum documento foi impresso!") + verifique);
    else if (!impresso)
        ui::dialogs().warning(QStringLiteral("Os Documentos ") + ignorados.join(QStringLiteral(", "))
                              + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"));
    else if (!ignorados.isEmpty())
        ui::dialogs().warning(QStringLiteral("Os Documentos ") + ignorados.join(QStringLiteral(", "))
                              + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!") + kCr
                              + QStringLiteral("OS outros Documentos Selecionados foram impressos!") + (falhas.isEmpty() ? QString() : verifique));
    else if (!falhas.isEmpty())
        ui::dialogs().warning(QStringLiteral("Os Documentos ") + falhas.join(QStringLiteral(", ")) + QStringLiteral(" não foram impressos!") + kCr
                              + QStringLiteral("OS outros Documentos Selecionados foram impressos!") + verifique);
    else
        ui::dialogs().information(QStringLiteral("Documentos impressos na impressora padrão!"));
}

// Appends a sub-detail level with one heading and one data field per column, placed by the x and w
// of each ColunaConferencia in millimetres. Levels are added in the order of the calls, so calling
// this before adicionaFaturasConferencia places the items ahead of the instalments.
void adicionaItensConferencia(rp::Report& r, const QString& pipeline, std::initializer_list<ColunaConferencia> colunas)
{
    rp::DataLevel itens;
    itens.pipeline = pipeline;
    itens.header.height = 4;
    itens.detail.height = 4;
    for (const ColunaConferencia& c : colunas) {
        // Titles are read as UTF-8 because they carry accents, while field names and formats are
        // plain Latin-1. The L_ prefix keeps the heading's name apart from the data field named
        // after the column.
        itens.header.add(rp::Element::label(QStringLiteral("L_") + QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), {c.x, 0, c.w, 4})).font.pointSize = 6;
        itens.detail.add(rp::Element::dataText(QString::fromLatin1(c.campo), QString::fromLatin1(c.campo), {c.x, 0, c.w, 4},
                                               QString::fromLatin1(c.formato))).font.pointSize = 7;
    }
    r.data.subDetails.push_back(std::move(itens));
}

// Each CampoFatura pairs the name of the report element with the column it shows, which lets the
// two copies use different column aliases over the same layout.
void adicionaFaturasConferencia(rp::Report& r, CampoFatura numero, CampoFatura vencimento, CampoFatura valor)
{
    rp::DataLevel faturas;
    // The pipeline name is fixed here, so a report that uses this helper has to register its
    // instalment data under exactly this name.
    faturas.pipeline = QStringLiteral("Q_DanfeConferenciaFatura");
    // Two lines of 4 mm: the section title from 0 to 4 and the column headings from 4 to 8.
    faturas.header.height = 8;
    faturas.header.add(rp::Element::label(QStringLiteral("L_Fatura"), QStringLiteral("Fatura/Duplicatas"), {0, 0, 80, 4})).font.bold = true;
    faturas.header.add(rp::Element::label(QStringLiteral("L_FaturaNumero"), QStringLiteral("Número"), {0, 4, 20, 4})).font.pointSize = 6;
    faturas.header.add(rp::Element::label(QStringLiteral("L_FaturaVencimento"), QStringLiteral("Vencimento"), {20, 4, 30, 4})).font.pointSize = 6;
    faturas.header.add(rp::Element::label(QStringLiteral("L_FaturaValor"), QStringLiteral("Valor"), {50, 4, 30, 4})).font.pointSize = 6;
    faturas.detail.height = 4;
    faturas.detail.add(rp::Element::dataText(QString::fromLatin1(numero.elemento), QString::fromLatin1(numero.coluna), {0, 0, 20, 4})).font.pointSize = 7;
    faturas.detail.add(rp::Element::dataText(QString::fromLatin1(vencimento.elemento), QString::fromLatin1(vencimento.coluna), {20, 0, 30, 4},
                                             QStringLiteral("dd/mm/yyyy"))).font.pointSize = 7;
    faturas.detail.add(rp::Element::dataText(QString::fromLatin1(valor.elemento), QString::fromLatin1(valor.coluna), {50, 0, 30, 4},
                                             QStringLiteral("#,##0.00"))).font.pointSize = 7;
    r.data.subDetails.push_back(std::move(faturas));
}

} // namespace edoc::impressao

using namespace edoc::impressao;

// The NFS-e conference copy: its data sets and the report laid over them.
struct ConferenciaNFSe {
    // The order of the members matters: the pipelines are built over the queries and the report
    // points at the pipelines, so queries come first and the report is destroyed before the data
    // it refers to.
    db::Query Q_NFSeSelecionada{kSqlNFSeSelecionada};
    db::Query Q_DanfeConferenciaNFSe{kSqlConferenciaNFSe};
    db::Query Q_DanfeConferenciaFatura{kSqlConferenciaFaturaNFSe};
    db::Query Q_DanfeConferenciaItem{kSqlConferenciaItens};
    rp::DatasetPipeline ppConferenciaNFSe{Q_DanfeConferenciaNFSe};
    rp::DatasetPipeline ppConferenciaFatura{Q_DanfeConferenciaFatura};
    rp::DatasetPipeline ppConferenciaItem{Q_DanfeConferenciaItem};
    rp::Report RelatorioNFSe;
    // Set by monta and pointing at an element inside RelatorioNFSe, so it holds only while that
    // element keeps its address.
    rp::Element* ppImage5 = nullptr;   // the company logo, loaded once per window
    bool logoCarregado = false;

    // monta stores callbacks that capture this, so the object has to stay where it was built and
    // must not be copied or moved.
    ConferenciaNFSe() { monta(); }
    void monta();
    void RelatorioNFSeBeforePrint();
    // Opens a dependent query for the note on which Q_DanfeConferenciaNFSe currently stands. That
    // query must be open and positioned already, which the report sees to by moving through its
    // rows.
    void reabre(db::Query& q)
    {
        q.close();
        q.paramByName(QStringLiteral("nota")).setAsFloat(Q_DanfeConferenciaNFSe.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        q.open();
    }
};

// The conference copy: its data sets and the report laid over them.
struct ImpressaoNFeGerenciador {
    db::Query Q_DanfeConferencia{kSqlConferenciaNFe};
    db::Query Q_DanfeConferenciaItens{kSqlConferenciaItens};
    db::Query Q_DanfeConferenciaFatura{kSqlConferenciaFaturaNFe};
    rp::DatasetPipeline ppConferencia{Q_DanfeConferencia};
    rp::DatasetPipeline ppConferenciaItens{Q_DanfeConferenciaItens};
    rp::DatasetPipeline ppConferenciaFatura{Q_DanfeConferenciaFatura};
    rp::Report Relatorio;
    rp::Element* ppImage2 = nullptr;   // the company logo, loaded once per window
    bool logoCarregado = false;

    // Held inside this object so that creating the one also gives imprimeFacade and previewNFSe
    // their NFS-e queries.
    ConferenciaNFSe nfse;

    // As in ConferenciaNFSe, the report callbacks capture this, so the object must keep its
    // address.
    ImpressaoNFeGerenciador() { monta(); }
    void monta();
};

// Lays out the report once; the data is read later, while it prints. At the start the documents
// are reopened, each group header opens that document's instalments, and each detail band opens
// its items.
void ImpressaoNFeGerenciador::monta()
{
    rp::Report& r = Relatorio;
    r.name = QStringLiteral("Relatorio");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(6.35);
    // With no document under key 5 the report yields no pages at all instead of an empty form.
    r.onEmpty = rp::OnEmpty::NoPages;
    r.setPipeline(QStringLiteral("Q_DanfeConferencia"), &ppConferencia);
    r.setPipeline(QStringLiteral("Q_DanfeConferenciaItens"), &ppConferenciaItens);
    r.setPipeline(QStringLiteral("Q_DanfeConferenciaFatura"), &ppConferenciaFatura);
    r.data.pipeline = QStringLiteral("Q_DanfeConferencia");
    r.beforePrint = [this](rp::Report&) {
        // Reopened on each run, because the ids under key 5 of CLAUSULA_IN change between runs
        // while the report object stays.
        Q_DanfeConferencia.close();
        Q_DanfeConferencia.open();
        // The logo is read the first time the copy prints in this window; a logo that cannot
        // be read leaves the box empty.
        if (ppImage2 && ppImage2->visible && !logoCarregado) {
            // Set before the attempt, so a logo that fails to load is not tried again on each
            // later print.
            logoCarregado = true;
            try {
                ppImage2->image = LogotipoEmpresa();
            } catch (const std::exception&) {
                ppImage2->image = QImage();
            }
        }
    };
    // Draws a framed field with its title in 5 pt above the value in 7 pt, both inset 0.8 mm from
    // the sides. For the box {0, 20, 40, 7} the title starts at 20.3 mm and the value runs from 23
    // to 26.5 mm, inside the frame that ends at 27.
    auto caixa = [](rp::Band& b, const QString& nome, const QString& titulo, const QString& campo, QRectF mm, const QString& formato = {}) {
        b.add(rp::Element::rect(nome + QStringLiteral("_Caixa"), mm));
        b.add(rp::Element::label(nome + QStringLiteral("_Titulo"), titulo, {mm.x() + 0.8, mm.y() + 0.3, mm.width() - 1.6, 2.5})).font.pointSize = 5;
        b.add(rp::Element::dataText(nome, campo, {mm.x() + 0.8, mm.y() + 3, mm.width() - 1.6, 3.5}, formato)).font.pointSize = 7;
    };

    rp::Group g;
    // Grouping needs the rows of one document side by side, which the ORDER BY on number and id in
    // kSqlConferenciaNFe provides.
    g.field = QStringLiteral("ID_NOTA_FISCAL");
    g.startNewPage = true;
    rp::Band& cab = g.header;
    cab.height = 70;
    // The pointer is kept so that beforePrint can put the logo in at print time.
    ppImage2 = &cab.add(rp::Element::picture(QStringLiteral("ppImage2"), {0, 0, 24, 18}, rp::ImageFit::KeepAspect));
    cab.add(rp::Element::dataText(QStringLiteral("FANTASIA_EMIT"), QStringLiteral("FANTASIA_EMIT"), {26, 0, 96, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("ENDERECO_EMIT"), QStringLiteral("ENDERECO_EMIT"), {26, 7, 96, 5})).font.pointSize = 9;
    cab.add(rp::Element::dataText(QStringLiteral("MUNICIPIO_EMIT"), QStringLiteral("MUNICIPIO_EMIT"), {26, 12, 96, 5})).font.pointSize = 9;
    // The stamp: "Documento para Conferência" or "Documento Cancelado".
    cab.add(rp::Element::dataText(QStringLiteral("ppLabel75"), QStringLiteral("TITULO_1"), {125, 0, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    // For a cancelled document TITULO_2 is a single blank, so the middle line of the stamp stays
    // empty between the other two.
    cab.add(rp::Element::dataText(QStringLiteral("ppLabel76"), QStringLiteral("TITULO_2"), {125, 6, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("ppLabel77"), QStringLiteral("TITULO_3"), {125, 12, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    // Each full row of boxes adds up to 197 mm, here 40 + 20 + 137. An A4 sheet of 210 mm less two
    // margins of 6.35 leaves 197.3.
    caixa(cab, QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("NÚMERO"), QStringLiteral("NUMERO_DOCUMENTO"), {0, 20, 40, 7});
    caixa(cab, QStringLiteral("SERIE"), QStringLiteral("SÉRIE"), QStringLiteral("SERIE"), {40, 20, 20, 7});
    caixa(cab, QStringLiteral("CHAVE_ACESSO"), QStringLiteral("CHAVE DE ACESSO"), QStringLiteral("CHAVE_ACESSO"), {60, 20, 137, 7});
    caixa(cab, QStringLiteral("NATUREZA_OPERACAO"), QStringLiteral("NATUREZA DA OPERAÇÃO"), QStringLiteral("NATUREZA_OPERACAO"), {0, 27, 197, 7});
    caixa(cab, QStringLiteral("NOME_DEST"), QStringLiteral("DESTINATÁRIO"), QStringLiteral("NOME_DEST"), {0, 36, 120, 7});
    caixa(cab, QStringLiteral("CNPJ_DEST"), QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJ_DEST"), {120, 36, 45, 7});
    caixa(cab, QStringLiteral("DATA_EMISSAO_NOTA"), QStringLiteral("DATA DA EMISSÃO"), QStringLiteral("DATA_EMISSAO_NOTA"), {165, 36, 32, 7}, QStringLiteral("dd/mm/yyyy"));
    caixa(cab, QStringLiteral("MUNICIPIO_DEST"), QStringLiteral("MUNICÍPIO"), QStringLiteral("MUNICIPIO_DEST"), {0, 43, 120, 7});
    caixa(cab, QStringLiteral("UF_DEST"), QStringLiteral("UF"), QStringLiteral("UF_DEST"), {120, 43, 15, 7});
    caixa(cab, QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("VALOR DOS PRODUTOS"), QStringLiteral("TOTAL_PRODUTOS"), {0, 52, 49, 7}, QStringLiteral("#,##0.00"));
    caixa(cab, QStringLiteral("VALOR_ICMS"), QStringLiteral("VALOR DO ICMS"), QStringLiteral("VALOR_ICMS"), {49, 52, 49, 7}, QStringLiteral("#,##0.00"));
    caixa(cab, QStringLiteral("VALOR_FRETE"), QStringLiteral("VALOR DO FRETE"), QStringLiteral("VALOR_FRETE"), {98, 52, 49, 7}, QStringLiteral("#,##0.00"));
    caixa(cab, QStringLiteral("VALOR_TOTAL"), QStringLiteral("VALOR TOTAL DA NOTA"), QStringLiteral("VALOR_TOTAL"), {147, 52, 50, 7}, QStringLiteral("#,##0.00"));
    cab.add(rp::Element::label(QStringLiteral("L_Produtos"), QStringLiteral("Dados do Produto/Serviço"), {0, 62, 80, 4})).font.bold = true;
    // Each document's instalments, read as its header prints.
    cab.beforePrint = [this](rp::Band&) {
        // The query may still be open from the previous document, so it is closed before the new
        // id is bound. The id comes from the row the report is printing.
        Q_DanfeConferenciaFatura.close();
        Q_DanfeConferenciaFatura.paramByName(QStringLiteral("nota"))
            .setAsFloat(Q_DanfeConferencia.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        Q_DanfeConferenciaFatura.open();
    };
    // Has to follow the last use of cab, which is a reference into g; after the move g no longer
    // holds the header.
    r.data.groups.push_back(std::move(g));

    // The detail band prints nothing itself. It is kept at 0.1 mm so that its beforePrint runs
    // once per document and opens the items before the sub-detail level reads them.
    r.data.detail.height = 0.1;
    r.data.detail.beforePrint = [this](rp::Band&) {
        Q_DanfeConferenciaItens.close();
        Q_DanfeConferenciaItens.paramByName(QStringLiteral("nota"))
            .setAsFloat(Q_DanfeConferencia.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        Q_DanfeConferenciaItens.open();
    };
    // Each column starts where the one before it ends, and the last one, 158 + 39, closes at the
    // 197 mm of the header boxes. Widening one column means shifting those to its right.
    adicionaItensConferencia(r, QStringLiteral("Q_DanfeConferenciaItens"),
                             {{"Cod. Prod.", "CODIGO_PRODUTO", 0, 18, ""},       {"Descrição", "DESCRICAO", 18, 62, ""},
                              {"NCM/SH", "NCM", 80, 16, ""},                     {"CFOP", "CFOP", 96, 10, ""},
                              {"Unid.", "UNIDADE_MEDIDA", 106, 10, ""},          {"Qtd.", "QUANTIDADE", 116, 20, "#,##0.0000"},
                              {"Vlr. Unit.", "VALOR_UNITARIO_NUMERO", 136, 22, "#,##0.0000"}, {"Vlr. Total", "TOTAL_ITEM", 158, 39, "#,##0.00"}});
    // The FATURA_ prefix gives the elements names of their own, separate from the columns they
    // show.
    adicionaFaturasConferencia(r, {"FATURA_NUMERO", "NUMERO"}, {"FATURA_VENCIMENTO", "DATA_VENCIMENTO"}, {"FATURA_VALOR", "VALOR"});
}

// Opens the notes before anything else prints, because reabre takes the id for items and
// instalments from this query.
void ConferenciaNFSe::RelatorioNFSeBeforePrint()
{
    Q_DanfeConferenciaNFSe.close();
    Q_DanfeConferenciaNFSe.open();
    // The logo is read the first time the copy prints in this window; a logo that cannot be
    // read leaves the box empty.
    if (ppImage5 && ppImage5->visible && !logoCarregado) {
        // Raised ahead of the load, so one failure settles the matter and later prints go on
        // without a logo.
        logoCarregado = true;
        try {
            ppImage5->image = LogotipoEmpresa();
        } catch (const std::exception&) {
            ppImage5->image = QImage();
        }
    }
}

// Builds the NFS-e copy on the same plan as the NF-e one, with a shorter header that leaves out
// the goods fields, and with reabre fetching the dependent data for each note.
void ConferenciaNFSe::monta()
{
    rp::Report& r = RelatorioNFSe;
    r.name = QStringLiteral("RelatorioNFSe");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(6.35);
    r.onEmpty = rp::OnEmpty::NoPages;
    r.setPipeline(QStringLiteral("Q_DanfeConferenciaNFSe"), &ppConferenciaNFSe);
    r.setPipeline(QStringLiteral("Q_DanfeConferenciaFatura"), &ppConferenciaFatura);
    r.setPipeline(QStringLiteral("Q_DanfeConferenciaItem"), &ppConferenciaItem);
    r.data.pipeline = QStringLiteral("Q_DanfeConferenciaNFSe");
    r.beforePrint = [this](rp::Report&) { RelatorioNFSeBeforePrint(); };
    // Uses the same measures as the box in ImpressaoNFeGerenciador::monta, so a change of style
    // has to be made in both places.
    auto caixa = [](rp::Band& b, const QString& nome, const QString& titulo, const QString& campo, QRectF mm, const QString& formato = {}) {
        b.add(rp::Element::rect(nome + QStringLiteral("_Caixa"), mm));
        b.add(rp::Element::label(nome + QStringLiteral("_Titulo"), titulo, {mm.x() + 0.8, mm.y() + 0.3, mm.width() - 1.6, 2.5})).font.pointSize = 5;
        b.add(rp::Element::dataText(nome, campo, {mm.x() + 0.8, mm.y() + 3, mm.width() - 1.6, 3.5}, formato)).font.pointSize = 7;
    };

    rp::Group g;
    g.field = QStringLiteral("ID_NOTA_FISCAL");
    g.startNewPage = true;
    rp::Band& cab = g.header;
    // Named bands let code that holds the report find this header by name.
    cab.name = QStringLiteral("ppGroupHeaderBand9");
    cab.height = 62;
    ppImage5 = &cab.add(rp::Element::picture(QStringLiteral("ppImage5"), {0, 0, 24, 18}, rp::ImageFit::KeepAspect));
    cab.add(rp::Element::dataText(QStringLiteral("FANTASIA_EMIT"), QStringLiteral("FANTASIA_EMIT"), {26, 0, 96, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("ENDERECO_EMIT"), QStringLiteral("ENDERECO_EMIT"), {26, 7, 96, 5})).font.pointSize = 9;
    cab.add(rp::Element::dataText(QStringLiteral("MUNICIPIO_EMIT"), QStringLiteral("MUNICIPIO_EMIT"), {26, 12, 96, 5})).font.pointSize = 9;
    cab.add(rp::Element::label(QStringLiteral("L_NFSe"), QStringLiteral("NFS-e"), {125, 0, 72, 5})).font.bold = true;
    // The stamp: "Documento para Conferência" or "Documento Cancelado".
    cab.add(rp::Element::dataText(QStringLiteral("TITULO_1"), QStringLiteral("TITULO_1"), {125, 5, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("TITULO_2"), QStringLiteral("TITULO_2"), {125, 10, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    cab.add(rp::Element::dataText(QStringLiteral("TITULO_3"), QStringLiteral("TITULO_3"), {125, 15, 72, 6})).font = {QStringLiteral("Arial"), 12, true};
    caixa(cab, QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("NÚMERO DO RPS"), QStringLiteral("NUMERO_DOCUMENTO"), {0, 20, 40, 7});
    caixa(cab, QStringLiteral("SERIE"), QStringLiteral("SÉRIE"), QStringLiteral("SERIE"), {40, 20, 20, 7});
    caixa(cab, QStringLiteral("CHAVE_ACESSO"), QStringLiteral("CÓDIGO DE VERIFICAÇÃO"), QStringLiteral("CHAVE_ACESSO"), {60, 20, 137, 7});
    caixa(cab, QStringLiteral("NOME_DEST"), QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("NOME_DEST"), {0, 29, 120, 7});
    caixa(cab, QStringLiteral("CNPJ_DEST"), QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJ_DEST"), {120, 29, 45, 7});
    caixa(cab, QStringLiteral("DATA_EMISSAO_NOTA"), QStringLiteral("DATA DA EMISSÃO"), QStringLiteral("DATA_EMISSAO_NOTA"), {165, 29, 32, 7}, QStringLiteral("dd/mm/yyyy"));
    caixa(cab, QStringLiteral("MUNICIPIO_DEST"), QStringLiteral("MUNICÍPIO"), QStringLiteral("MUNICIPIO_DEST"), {0, 36, 120, 7});
    caixa(cab, QStringLiteral("UF_DEST"), QStringLiteral("UF"), QStringLiteral("UF_DEST"), {120, 36, 15, 7});
    // Takes up the rest of its row: 120 + 15 gives the start at 135, and 62 more reaches 197 mm.
    caixa(cab, QStringLiteral("VALOR_TOTAL"), QStringLiteral("VALOR TOTAL DA NOTA"), QStringLiteral("VALOR_TOTAL"), {135, 36, 62, 7}, QStringLiteral("#,##0.00"));
    cab.add(rp::Element::label(QStringLiteral("L_Servicos"), QStringLiteral("Discriminação dos Serviços"), {0, 45, 80, 4})).font.bold = true;
    // Each note's instalments, read as its header prints.
    cab.beforePrint = [this](rp::Band&) { reabre(Q_DanfeConferenciaFatura); };
    // Moved in only after the header and its callback are complete, since cab refers to the local
    // g until here.
    r.data.groups.push_back(std::move(g));

    // Each note's items, read as its detail prints.
    r.data.detail.name = QStringLiteral("ppDetailBand19");
    r.data.detail.height = 0.1;
    // Runs before the item level is read; without it the items of the previous note would still be
    // in the query.
    r.data.detail.beforePrint = [this](rp::Band&) { reabre(Q_DanfeConferenciaItem); };
    adicionaItensConferencia(r, QStringLiteral("Q_DanfeConferenciaItem"),
                             {{"Código", "CODIGO_PRODUTO", 0, 20, ""},          {"Descrição", "DESCRICAO", 20, 100, ""},
                              {"Qtd.", "QUANTIDADE", 120, 20, "#,##0.0000"},    {"Vlr. Unit.", "VALOR_UNITARIO_NUMERO", 140, 25, "#,##0.0000"},
                              {"Vlr. Total", "TOTAL_ITEM", 165, 32, "#,##0.00"}});
    // Here element and column share one name, taken from the aliases in kSqlConferenciaFaturaNFSe.
    adicionaFaturasConferencia(r, {"NDUP", "NDUP"}, {"DATA_VENCIMENTO", "DATA_VENCIMENTO"}, {"VDUP", "VDUP"});
}

rp::Report& TF_eDoc::relatorioConferenciaNFSe()
{
    // Called for its side effect of creating m_impressao, which the next line dereferences.
    relatorioConferencia();
    return m_impressao->nfse.RelatorioNFSe;
}

// Builds the queries and both report layouts on first use and keeps them with the window, so the
// logo loaded for one print serves the next.
rp::Report& TF_eDoc::relatorioConferencia()
{
    if (!m_impressao)
        m_impressao = std::make_shared<ImpressaoNFeGerenciador>();
    return m_impressao->Relatorio;
}

// Prints whatever ids key 5 of CLAUSULA_IN holds at this moment, so the caller must have filled
// that key beforehand.
void TF_eDoc::imprimeConferencia()
{
    // Every cancelled document of the selection, whichever row the loop ended on.
    rp::Report& r = relatorioConferencia();
    // The flag tells the hook what is wanted: false for printing, true for the preview in
    // previewNFSe.
    if (exibeConferencia)
        exibeConferencia(r, false);
    else
        rp::print(r.run(), rp::PrintOptions{});
}

// Makes sure the copy exists before handing out its query. Building it does not open the query, so
// a caller that wants rows must see to that.
db::Query& TF_eDoc::documentosConferencia()
{
    relatorioConferencia();
    return m_impressao->Q_DanfeConferencia;
}

void TF_eDoc::btnImprimeClick()
{
    imprimeFacade();
}

void TF_eDoc::btnPreviewClick()
{
    previewFacade();
}

// Fetches one NFS-e as a PDF through the manager and returns the path of the saved file.
QString TF_eDoc::baixarPdfNFSe(const QString& numero, const QString& serie, const QString& chave)
{
    Private& p = *d;
    const QString n = numero.trimmed();
    // The number goes into the request and also becomes the file name, so an empty one, or one
    // that SomenteNumeros would alter, is refused here.
    if (n.isEmpty() || SomenteNumeros(n) != n)
        throw db::Error(QStringLiteral("Número da NFS-e inválido: ") + n);
    auto valor = [](const QString& v) { return QString::fromLatin1(edoc::CodificaValor(v.trimmed())); };
    // With url=1 the reply is taken as the address of the file. The direct print in imprimeFacade
    // sends Url=0 and a printer name instead.
    return baixarPdfManager(p.IdHTTP1, p.delimitador,
                            QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + valor(p.Q_Parametros.cidade) + QStringLiteral("&NumRPS=")
                                + valor(n) + QStringLiteral("&SerieRPS=") + valor(serie) + QStringLiteral("&ChaveNota=") + valor(chave)
                                + QStringLiteral("&url=1"),
                            n + QStringLiteral(".pdf"));
}

// Offers the preview to the page of the bar first and turns to the NFS-e page only when that page
// did not take it. Errors end as a red log line, while an abort travels on to the caller.
void TF_eDoc::previewFacade()
{
    try {
        if (edoc::PaginaEDoc* k = paginaDaBarra(); k && k->imprime(true))
            return;
        if (paginaNFSeAtiva())
            previewNFSe();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Prints the selected NFS-e after giving the bar's page the first chance. Each note goes to one of
// three roads: the manager, the conference copy through key 5, or the skipped list. Failures of
// single notes are collected and reported together at the end; an error outside that inner handler
// goes to the caller.
void TF_eDoc::imprimeFacade()
{
    Private& p = *d;
    if (edoc::PaginaEDoc* k = paginaDaBarra(); k && k->imprime(false))
        return;
    // On the NFS-e page the ticked NFS-e, through the manager's NFS-e requests.
    if (!paginaNFSeAtiva())
        return;
    // Ids left under key 5 by an earlier run would otherwise be printed again with the conference
    // copy.
    LimpaClausulaIn(5);
    selecionarNFSe();
    // Creates m_impressao, which the next line needs.
    relatorioConferencia();
    db::Query& notas = m_impressao->nfse.Q_NFSeSelecionada;
    // The query object outlives the call and may still hold the previous selection, so it is
    // closed and read afresh after selecionarNFSe.
    notas.close();
    notas.open();
    if (!notas.active() || notas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        db::abort();
    }
    // Parameters and print mode are taken from the first note's company and apply to the whole
    // selection.
    p.abreParametros(notas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    setarImprimirUnidadeTributada();
    BotoesDesabilitados botoes(*this);
    const ModoImpressao modo = modoImpressao(notas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    const QString impressora = impressoraEDocSelecionada();
    auto valor = [](const QString& v) { return QString::fromLatin1(edoc::CodificaValor(v.trimmed())); };
    // A note whose PDF was downloaded counts as printed only after the merged file has gone to the
    // printer.
    QStringList ignorados, falhas, pdfs;
    bool impresso = false, conferencia = false;
    for (notas.first(); !notas.eof(); notas.next()) {
        const QString numero = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        const QString serie = notas.fieldByName(QStringLiteral("SERIE")).asString();
        const QString chave = notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        const bool cancelada = notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
        // A cancelled note with FORMA_EMISSAO 1 goes to the conference copy if the company prints
        // the stamp and is listed as skipped if not. A note still at 'D' with FORMA_EMISSAO 1 is
        // skipped too.
        if (!impressaoPeloManager(notas)) {
            if (cancelada && modo.tarjaCancelada) {
                InsereClausulaIn(5, notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
                conferencia = true;
            } else {
                ignorados << numero;
            }
            continue;
        }
        try {
            if (modo.pdf) {
                // In PDF mode the loop only collects files; printing them happens once, after the
                // loop.
                pdfs << baixarPdfNFSe(numero, serie, chave);
            } else {
                const QString pedido = QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + valor(p.Q_Parametros.cidade)
                                       + QStringLiteral("&NumRPS=") + valor(numero) + QStringLiteral("&SerieRPS=") + valor(serie)
                                       + QStringLiteral("&ChaveNota=") + valor(chave);
                const QString r = p.IdHTTP1.get(pedido + QStringLiteral("&Impressora=") + valor(impressora)
                                                + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
                // The reply is checked before the note counts as printed, so a refusal from the
                // manager ends in the handler below.
                edoc::validaException(r, p.delimitador);
                impresso = true;
            }
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // One failed note is recorded and the loop goes on to the next; only an abort ends it
            // early.
            falhas << numero;
            exibirLog(QStringLiteral("NFSe: ") + numero + QStringLiteral(" não foi impressa: ") + QString::fromUtf8(e.what()).trimmed(),
                      ResultColor::Red);
        }
    }
    // When the merge or the print fails, impresso keeps its value and the reason stands in the log
    // as a red line.
    if (!pdfs.isEmpty() && imprimePdfsMesclados(*this, pdfs))
        impresso = true;
    // One run covers all the notes put under key 5 during the loop.
    if (conferencia) {
        imprimeConferencia();
        impresso = true;
    }
    avisaResultadoImpressao(impresso, ignorados, falhas);
}

// Shows the selected NFS-e without printing. Notes the manager can render are opened as one merged
// PDF, the others appear in the conference copy, and cancelled notes without the stamp are held
// back for a warning at the end.
void TF_eDoc::previewNFSe()
{
    LimpaClausulaIn(5);
    selecionarNFSe();
    relatorioConferencia();
    ConferenciaNFSe& c = m_impressao->nfse;
    db::Query& notas = c.Q_NFSeSelecionada;
    notas.close();
    notas.open();
    if (notas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        db::abort();
    }
    d->abreParametros(notas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    QStringList pdfs, canceladasSemTarja;
    {
        // This guard ends with the inner block, before the second one starts further down, because
        // its destructor enables the buttons whatever other guard may exist.
        BotoesDesabilitados botoes(*this);
        for (notas.first(); !notas.eof(); notas.next()) {
            const QString numero = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            if (impressaoPeloManager(notas)) {
                try {
                    // A download that fails is logged and left out of the merged file; the
                    // remaining notes are still fetched.
                    pdfs << baixarPdfNFSe(numero, notas.fieldByName(QStringLiteral("SERIE")).asString(),
                                          notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
                } catch (const db::Abort&) {
                    throw;
                } catch (const std::exception& e) {
                    exibirLog(QStringLiteral("NFSe: ") + numero + QStringLiteral(" : ") + QString::fromUtf8(e.what()).trimmed(), ResultColor::Red);
                }
            } else if (notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C")
                       && notas.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() != 1) {
                // The stamp setting is read from each note's own row here, while imprimeFacade
                // uses the mode of the first note's company.
                canceladasSemTarja << numero;
            } else {
                // Also takes notes that are not cancelled: one at 'D' with FORMA_EMISSAO 1 can be
                // previewed as a conference copy, although imprimeFacade would skip it.
                InsereClausulaIn(5, notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            }
            // Lets the window repaint during a long run of downloads. User input is held back, so
            // a click cannot start a second run in the middle of this loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!pdfs.isEmpty())
            abrePdfsMesclados(*this, pdfs);
    }
    rp::Report& r = c.RelatorioNFSe;
    // Opened only after the loop has filled key 5, to learn whether there is anything to show. The
    // report's beforePrint opens it again when it runs.
    c.Q_DanfeConferenciaNFSe.close();
    c.Q_DanfeConferenciaNFSe.open();
    if (!c.Q_DanfeConferenciaNFSe.isEmpty()) {
        BotoesDesabilitados botoes(*this);
        if (exibeConferencia) {
            exibeConferencia(r, true);
        } else {
            TF_Preview preview(this);
            preview.Execute(r);
        }
    }
    // Left to the end so that the documents that can be shown have been shown already. The abort
    // then passes through previewFacade without a log line.
    if (!canceladasSemTarja.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        db::abort();
    }
}
