// The DACTE of the ticked CT-e: printed by the manager server, or shown as the PDFs it
// renders; the CT-e it cannot render (not authorised in normal emission) are shown by the
// window's own conference reports, the DACTE for conference and, for a paper CT, its own.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/net/HttpClient.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QFile>
#include <QUrl>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;
namespace rp = platform::report;

namespace edoc {

namespace {

// The CT-e of key 5 (conference DACTE) or 25 (paper CT) with their header data.
const QString kSqlDacteConferencia = QStringLiteral(
    "SELECT C.ID_CTE, C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.CHAVE_ACESSO, C.SITUACAO, C.CFOP,"
    "       C.NATUREZA_OPERACAO, C.CIDADE_INICIO || ' - ' || C.UF_INICIO INICIO_PRESTACAO,"
    "       C.CIDADE_FIM || ' - ' || C.UF_FIM FIM_PRESTACAO, C.PRODUTO_PREDOMINANTE,"
    "       E.RAZAO_SOCIAL EMITENTE_NOME, KORVA.SO_NUMERO(E.CGC) EMITENTE_CNPJ, E.INSCRICAO_ESTADUAL EMITENTE_IE,"
    "       E.CIDADE || ' - ' || E.UF EMITENTE_CIDADE,"
    "       RE.NOME REMETENTE_NOME, RE.CPF_CNPJ REMETENTE_CNPJ, DE.NOME DESTINATARIO_NOME, DE.CPF_CNPJ DESTINATARIO_CNPJ,"
    "       TM.NOME TOMADOR_NOME, TM.CPF_CNPJ TOMADOR_CNPJ, C.ICMS_CST, C.ICMS_BASE_CALCULO, C.ICMS_ALIQUOTA,"
    "       C.ICMS_ALIQUOTA_REDUCAO, C.ICMS_VALOR, C.VALOR_TOTAL_CARGA, C.CTESUB_VALOR_DOCUMENTO,"
    "       NVL(C.VALOR_PRESTACAO_SERV_RECEBER, C.VALOR_PRESTACAO_SERVICO_TOTAL) VALOR_PRESTACAO_SERV_RECEBER,"
    "       C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL, C.OBSERVACOES_GERAIS"
    "  FROM KORVA_FIS.CTE C LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE RE ON RE.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE DE ON DE.ID_ENTIDADE = C.ID_ENTIDADE_DESTINATARIO"
    "  LEFT JOIN KORVA_VEN.ENTIDADE TM ON TM.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.ID_ENTIDADE_REMETENTE"
    "       WHEN 1 THEN C.ID_ENTIDADE_EXPEDIDOR WHEN 2 THEN C.ID_ENTIDADE_RECEBEDOR WHEN 3 THEN C.ID_ENTIDADE_DESTINATARIO"
    "       ELSE C.ID_ENTIDADE_TOMADOR END"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = CASE WHEN :manual = 1 THEN 25 ELSE 5 END)"
    " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO");

// The documents a CT-e carries: an NF-e by its key (and the number inside it), any other by
// series and number with the CNPJ of the place the load is picked up at.
const QString kSqlDocDacte = QStringLiteral(
    "SELECT CASE WHEN D.NFE_CHAVE_ACESSO IS NOT NULL THEN 'CHAVE: ' || D.NFE_CHAVE_ACESSO || ' NF ' || SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9)"
    "       END DESC_DOC_NFE, CASE WHEN D.NFE_CHAVE_ACESSO IS NOT NULL THEN 'NFe' ELSE 'NF' END TP_DOC,"
    "       KORVA.SO_NUMERO(NVL(RT.CPF_CNPJ, RE.CPF_CNPJ)) RETIRADA_CNPJ, D.SERIE || '/' || D.NUMERO DESC_NF, D.NFE_CHAVE_ACESSO"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D JOIN KORVA_FIS.CTE C ON C.ID_CTE = D.ID_CTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE RE ON RE.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE RT ON RT.ID_ENTIDADE = C.ID_ENTIDADE_RETIRADA AND NVL(C.RETIRADA_DIFERENTE, 0) = 1"
    " WHERE D.ID_CTE = :id_cte ORDER BY D.ID_CTE_DOCUMENTO");

// The service components, then the fare (the whole service value).
const QString kSqlServicoDacte = QStringLiteral(
    "SELECT M.DESCRICAO COMPONENTE, S.VALOR, S.ID_CTE_SERVICO_COMPONENTE ORDEM"
    "  FROM KORVA_FIS.CTE_SERVICO_COMPONENTE S"
    "  JOIN KORVA_FIS.CTE_COMPONENTE_TRANSPORTE T ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_CTE_COMPONENTE_TRANSPORTE"
    "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL WHERE S.ID_CTE = :id_cte"
    " UNION ALL SELECT 'TARIFA', C.VALOR_PRESTACAO_SERVICO_TOTAL, 9999999999 FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte"
    " ORDER BY 3");

// The CT-e's vehicles: a trailer (rolling type 00) or a tractor, with the rolling type's words.
const QString kSqlDacteTransportador = QStringLiteral(
    "SELECT V.ID_CTE, CASE WHEN V.TIPO_RODADO = '00' THEN 'Reboque' ELSE 'Tração' END TIPO_VEICULO,"
    "       CASE V.TIPO_RODADO WHEN '00' THEN 'Não Aplicável' WHEN '01' THEN 'Truck' WHEN '02' THEN 'Toco'"
    "            WHEN '03' THEN 'Cavalo Mecânico' WHEN '04' THEN 'VAN' WHEN '05' THEN 'Utilitário' WHEN '06' THEN 'Outros' END TIPO_RODADO,"
    "       V.PLACA PLACA_VEICULO, V.UF, V.PROPRIETARIO_RNTRC RNTRC_PROPRIETARIO"
    "  FROM KORVA_FIS.CTE_VEICULO V WHERE V.ID_CTE = :id_cte ORDER BY V.ID_CTE_VEICULO");

// Trims the key before encoding it, so blanks around the stored value never reach the server. The
// result is pasted straight into the query string by both the print and the preview requests.
QString chaveDacte(const QString& chave)
{
    return QString::fromLatin1(edoc::CodificaValor(chave.trimmed()));
}

// A CT-e the server renders: authorised or cancelled, or emitted in a contingency mode.
bool dacteImprimivel(db::Query& sel)
{
    // The status is tested first and the emission mode only afterwards. A row with FORMA_EMISSAO 1
    // needs SITUACAO A or C to pass; a row with FORMA_EMISSAO 5 passes whatever its status is. The
    // selection therefore has to supply both columns.
    const QString s = sel.fieldByName(QStringLiteral("SITUACAO")).asString();
    return s == QLatin1String("A") || s == QLatin1String("C") || sel.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1;
}

// The PDF the manager server names: only from the configured server, only a PDF, into the
// temporary folder as the key + ".pdf".
QString baixaPdfDacte(const QString& endereco, const QString& servidor, const QString& chave)
{
    // The address is text answered by the server, so it is parsed and checked before anything is
    // requested from it. A file: address, or a host other than the one in `servidor`, ends in an
    // error; host names are compared without regard to case. The message quotes at most 200
    // characters of the address.
    const QUrl url(endereco.trimmed());
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.host().compare(QUrl(servidor).host(), Qt::CaseInsensitive) != 0)
        throw db::Error(QStringLiteral("O endereço do PDF informado pelo Manager eDoc não pertence ao servidor configurado: %1")
                            .arg(endereco.trimmed().left(200)));
    // The key becomes part of a file name below, so an empty one, or one that SomenteNumeros would
    // change, is refused before the download starts.
    if (chave.isEmpty() || SomenteNumeros(chave) != chave)
        throw db::Error(QStringLiteral("Chave de acesso inválida: %1").arg(chave));
    platform::net::HttpRequest r;
    r.url = url.toString();
    const platform::net::HttpReply resposta = platform::net::send(r);
    // A 2xx status alone is not enough: an error page answered with status 200 does not begin with
    // "%PDF-" and is rejected here, before it can reach the merge.
    if (resposta.status < 200 || resposta.status >= 300 || !resposta.body.startsWith("%PDF-"))
        throw db::Error(QStringLiteral("O arquivo informado pelo Manager eDoc não é um PDF."));
    // The folder name is joined to the key with no separator between them, so it has to end in one
    // already. The same CT-e previewed again gets the same name.
    const QString arquivo = TF_eDoc::GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
    QFile f(arquivo);
    // Truncate replaces a file left by an earlier preview of the same key. A write that takes
    // fewer bytes than the body counts as a failure, just like an open that fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(resposta.body) != resposta.body.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    // Closing flushes the buffered bytes, so the file is complete on disk before its protection is
    // changed and its path is handed to the caller.
    f.close();
    ProtegeArquivoPrivado(arquivo);
    return arquivo;
}

// Scope guard that enables the window's buttons again in its destructor, so a return, a db::Abort
// or any other exception all restore them. It does not disable them itself: the caller does that
// right after creating it. The window is only pointed to and must outlive the guard.
struct ReabilitaBotoesDacte {
    TF_eDoc* j;
    ~ReabilitaBotoesDacte() { j->habilitaBotoesNFe(true); }
};

} // namespace

// ---------------------------------------------------------------- print and preview

void PaginaCTe::imprimirCTe()
{
    // Sends one print request per CT-e and lets the server do the printing; no file comes back
    // here. Rows that dacteImprimivel refuses are only collected in `fora` for the closing
    // message, unlike in previewCTe, which shows them as conference reports.
    Moldura& mo = moldura();
    ReabilitaBotoesDacte reabilita{&g()};
    g().habilitaBotoesNFe(false);
    // The rows must carry SITUACAO, FORMA_EMISSAO, NUMERO_DOCUMENTO and CHAVE_ACESSO, which this
    // loop and dacteImprimivel read by name.
    db::Query& sel = selecionarCTe();
    if (sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        // Abort leaves after the warning has been shown; the guard above enables the buttons on
        // the way out.
        throw db::Abort();
    }
    QStringList fora;
    bool imprimiu = false;
    for (sel.first(); !sel.eof(); sel.next()) {
        if (!dacteImprimivel(sel)) {
            fora << sel.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            continue;
        }
        // ModoImpressao=impressora with an empty Impressora names no printer, and quantidade=1
        // asks for a single copy. The preview calls the same address with url=1 instead, to get
        // the address of a PDF.
        const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=")
                                        + chaveDacte(sel.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString())
                                        + QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"));
        // An exception here is not caught in this method: the CT-e after this one are not sent,
        // those before it have already been requested, and no closing message appears.
        edoc::validaException(r, mo.delimitador());
        imprimiu = true;
    }
    // With 101 and 102 left out, the text starts "Os Documentos 101, 102 não serão impressos". It
    // is built even when `fora` is empty, but is not shown in that case.
    const QString naoImpressos = QStringLiteral("Os Documentos ") + fora.join(QStringLiteral(", "))
                                 + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    // Three outcomes: none sent, some sent, all sent. Since the selection is not empty and each
    // row is either sent or added to `fora`, the first case always has numbers to list.
    if (!imprimiu)
        ui::dialogs().warning(naoImpressos);
    else if (!fora.isEmpty())
        ui::dialogs().warning(naoImpressos + kCr + QStringLiteral("OS outros Documentos Selecionados foram impressos!"));
    else
        ui::dialogs().information(QStringLiteral("Documentos impressos na impressora padrão!"));
}

// Works in two passes. The first walks the selection, downloads the PDFs the server renders,
// merges and opens them, and writes the ids of the other CT-e to KORVA.CLAUSULA_IN. The second
// reads those ids back through kSqlDacteConferencia and shows up to two reports, first key 5 and
// then key 25.
void PaginaCTe::previewCTe()
{
    Moldura& mo = moldura();
    {
        // The braces limit this guard to the first pass, so the buttons are enabled again before
        // the second pass, which disables them anew for each report it shows.
        ReabilitaBotoesDacte reabilita{&g()};
        // Both id lists are emptied before the loop fills them; otherwise CT-e left from an
        // earlier preview would turn up in the conference reports.
        LimpaClausulaIn(5);
        LimpaClausulaIn(25);
        g().habilitaBotoesNFe(false);
        m->contadorDacte = 0;
        db::Query& sel = selecionarCTe();
        if (sel.isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
            throw db::Abort();
        }
        QStringList arquivos;
        // Errors are handled at two levels. One failing download is logged inside the loop and the
        // next CT-e follows; a failure elsewhere, such as in the merge, is logged by the outer
        // handler. Either way the conference reports still come afterwards. Only db::Abort passes
        // through both handlers and ends the preview.
        try {
            for (sel.first(); !sel.eof(); sel.next()) {
                if (!dacteImprimivel(sel)) {
                    // The keys must agree with the CASE in kSqlDacteConferencia: DOCUMENTO_MANUAL
                    // 0 goes under 5, read with :manual = 0, and any other value under 25, read
                    // with :manual = 1.
                    InsereClausulaIn(sel.fieldByName(QStringLiteral("DOCUMENTO_MANUAL")).asInteger() == 0 ? 5 : 25,
                                     sel.fieldByName(QStringLiteral("ID_CTE")).asFloat());
                    continue;
                }
                // Trimmed here because baixaPdfDacte compares the key with its digits and also
                // uses it as the file name.
                const QString chave = sel.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
                try {
                    // With url=1 the answer is the address of the PDF. It is checked for an error
                    // answer first and only then treated as an address.
                    const QString endereco = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + chaveDacte(chave)
                                                           + QStringLiteral("&url=1"));
                    edoc::validaException(endereco, mo.delimitador());
                    // The path is added only when the download and the write both succeeded, so
                    // the merge gets no missing or half-written file.
                    arquivos << baixaPdfDacte(endereco, mo.cliente().ServerURL(), chave);
                } catch (const db::Abort&) {
                    // Abort has its own handler ahead of the general one, so that it is passed on
                    // instead of being logged as a failed DACTE.
                    throw;
                } catch (const std::exception& e) {
                    // The DACTE is missing from the merged file; the log says which and why.
                    g().exibirLog(QStringLiteral("DACTE ") + sel.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + QStringLiteral(": ")
                                  + QString::fromUtf8(e.what()),
                              ResultColor::Red);
                }
            }
            // The list is empty when the CT-e all went to the conference lists or failed to
            // download; there is then nothing to merge or open.
            if (!arquivos.isEmpty()) {
                // The time stamp goes down to the second: 5 March 2024 at 14:07:09 gives
                // Dactes05032024140709.pdf.
                const QString unido = MesclaPDF(arquivos, QStringLiteral("Dactes")
                                                              + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                                              + QStringLiteral(".pdf"));
                // When abreArquivoDactes is set it receives the merged file in place of
                // AbreArquivo.
                if (abreArquivoDactes)
                    abreArquivoDactes(unido);
                else
                    AbreArquivo(unido);
            }
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            g().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
        m->contadorDacte = 0;
    }
    // false reads the ids under key 5 and true those under key 25. A list without rows shows no
    // report.
    for (bool manual : {false, true}) {
        db::Query conferencia(kSqlDacteConferencia);
        conferencia.paramByName(QStringLiteral("manual")).setAsInteger(manual ? 1 : 0);
        conferencia.open();
        // Called by hand after open(), because the number formats are set on the fields and have
        // to be there before the report reads them.
        Q_DacteConferenciaAfterOpen(conferencia);
        if (conferencia.isEmpty())
            continue;
        ReabilitaBotoesDacte reabilita{&g()};
        g().habilitaBotoesNFe(false);
        rp::Report r;
        // Both detail queries are still closed here. The header band opens them for each CT-e, and
        // the report keeps references to them, so they must stay alive until exibeRelatorio is
        // done.
        db::Query documentos(kSqlDocDacte), servicos(kSqlServicoDacte);
        rp::DatasetPipeline pCte(conferencia), pDocs(documentos), pServicos(servicos);
        montaDacteConferencia(r, manual, conferencia, documentos, servicos, pCte, pDocs, pServicos);
        g().exibeRelatorio(r, true);
    }
    // The counter is not reset between the two reports, so the page labels run on: two CT-e in the
    // first and one in the second are labelled 1/1, 1/2 and 1/3.
    m->contadorDacte = 0;
}

// ---------------------------------------------------------------- conference reports

void PaginaCTe::Q_DacteConferenciaAfterOpen(db::Dataset& q)
{
    // These are the amounts and rates the header shows without a format of their own, so this is
    // where they get two decimals and thousands separators. A column missing from the dataset is
    // skipped.
    for (const char* c : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "VALOR_TOTAL_CARGA",
                          "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"})
        if (db::Field* f = q.findField(QString::fromLatin1(c)))
            f->displayFormat = QStringLiteral("#,0.00");
}

// One page per CT-e: the header (issuer, parties, values; the logo once per run), its
// documents and its service components. `manual` names the paper CT's report (ppRCT).
void PaginaCTe::montaDacteConferencia(rp::Report& r, bool manual, db::Query& conferencia, db::Query& documentos, db::Query& servicos,
                                    rp::Pipeline& pCte, rp::Pipeline& pDocs, rp::Pipeline& pServicos)
{
    // Only names and the title depend on `manual`; the layout, fields and sub-details are the same
    // for both reports.
    r.name = manual ? QStringLiteral("ppRCT") : QStringLiteral("DacteConferencia");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(8);
    r.onEmpty = rp::OnEmpty::NoPages;
    // The data levels refer to their pipelines by these names, so a name changed here must be
    // changed in the level that uses it. The pipelines belong to the caller and must outlive the
    // report.
    r.setPipeline(QStringLiteral("Q_DacteConferencia"), &pCte);
    r.setPipeline(QStringLiteral("Q_DocDacte"), &pDocs);
    r.setPipeline(QStringLiteral("Q_ServicoDacte"), &pServicos);
    r.data.pipeline = QStringLiteral("Q_DacteConferencia");
    // The query returns one row per CT-e, so a group on ID_CTE that starts a new page puts each
    // one on its own page.
    rp::Group porCTe;
    porCTe.field = QStringLiteral("ID_CTE");
    porCTe.startNewPage = true;
    r.data.groups.push_back(std::move(porCTe));

    // What acts as the page header is the detail band of the main level. It is printed once per
    // CT-e row, ahead of the sub-details, which is what lets its beforePrint open their queries in
    // time.
    rp::Band& h = r.data.detail;
    h.name = manual ? QStringLiteral("ppHeaderBand7") : QStringLiteral("ppHeaderBand1");
    // The lowest fields start at y 80 and take 4 for the caption and 5 for the value, ending at
    // 89, within the 92 of the band. A further row of fields needs a taller band.
    h.height = 92;
    rp::Element& logo = h.add(rp::Element::picture(QStringLiteral("ppImageDacte"), {0, 0, 35, 18}, rp::ImageFit::KeepAspect));
    // Clearing the flag when a run starts makes the first header load the logo again.
    r.beforePrint = [this](rp::Report&) { m->logoDacteCarregado = false; };
    h.add(rp::Element::label(QStringLiteral("L_Titulo"),
                             manual ? QStringLiteral("CONHECIMENTO DE TRANSPORTE") : QStringLiteral("DACTE - DOCUMENTO PARA CONFERÊNCIA"),
                             {40, 0, 110, 7}))
        .font = {QStringLiteral("Arial"), 12, true};
    // Created without text; the band's beforePrint finds it by this name and fills it in for each
    // CT-e.
    h.add(rp::Element::label(QStringLiteral("ppLabelPagina"), QString(), {170, 0, 25, 5})).align = rp::Align::Right;
    h.add(rp::Element::label(QStringLiteral("L_SemValor"), QStringLiteral("SEM VALOR FISCAL"), {40, 8, 110, 5}));
    struct CampoDacte {
        const char* legenda;
        const char* campo;
        double x, y, w;
    };
    // Position and width of each caption with its column. `campo` must be a column of
    // kSqlDacteConferencia, as it serves both as the field to read and as the element's name.
    static const CampoDacte campos[] = {
        {"Emitente", "EMITENTE_NOME", 0, 20, 120},       {"CNPJ", "EMITENTE_CNPJ", 125, 20, 35},
        {"IE", "EMITENTE_IE", 165, 20, 30},              {"Série", "SERIE", 0, 30, 15},
        {"Número", "NUMERO_DOCUMENTO", 20, 30, 25},      {"Emissão", "DATA_EMISSAO", 50, 30, 25},
        {"CFOP", "CFOP", 80, 30, 15},                    {"Natureza da Operação", "NATUREZA_OPERACAO", 100, 30, 95},
        {"Chave de Acesso", "CHAVE_ACESSO", 0, 40, 120}, {"Início da Prestação", "INICIO_PRESTACAO", 125, 40, 70},
        {"Fim da Prestação", "FIM_PRESTACAO", 125, 50, 70}, {"Remetente", "REMETENTE_NOME", 0, 50, 120},
        {"Destinatário", "DESTINATARIO_NOME", 0, 60, 120}, {"Tomador", "TOMADOR_NOME", 125, 60, 70},
        {"Produto Predominante", "PRODUTO_PREDOMINANTE", 0, 70, 80}, {"Valor da Carga", "VALOR_TOTAL_CARGA", 85, 70, 30},
        {"Base ICMS", "ICMS_BASE_CALCULO", 120, 70, 25}, {"Alíquota", "ICMS_ALIQUOTA", 150, 70, 20},
        {"Valor ICMS", "ICMS_VALOR", 175, 70, 20},       {"Valor Total", "VALOR_PREST_SERVICO_TOTAL", 0, 80, 40},
        {"Valor a Receber", "VALOR_PRESTACAO_SERV_RECEBER", 45, 80, 40}, {"Red. BC", "ICMS_ALIQUOTA_REDUCAO", 90, 80, 20},
        {"Valor Doc. Substituído", "CTESUB_VALOR_DOCUMENTO", 115, 80, 40},
    };
    for (const CampoDacte& c : campos) {
        // The caption takes the upper 4 units and the value the 5 below: Emitente at y 20 has its
        // value from 24 to 29, just clear of the next row at 30. Captions hold accented letters
        // and are read as UTF-8; column names are plain ASCII.
        h.add(rp::Element::label(QStringLiteral("L_") + QLatin1String(c.campo), QString::fromUtf8(c.legenda), {c.x, c.y, c.w, 4}))
            .font.pointSize = 6;
        h.add(rp::Element::dataText(QLatin1String(c.campo), QLatin1String(c.campo), {c.x, c.y + 4, c.w, 5}));
    }
    // The vehicles of the CT-e: the report owns their query and pipeline.
    struct VeiculosDacte {
        // Declared before the pipeline because members are initialised in this order and the
        // pipeline is built on the query.
        db::Query Q_DacteTransportador{kSqlDacteTransportador};
        rp::DatasetPipeline pipeline{Q_DacteTransportador};
    };
    // Shared with the beforePrint closure below, which the report stores. That keeps the query and
    // pipeline alive after this method returns, while setPipeline is given just a plain pointer.
    auto veiculos = std::make_shared<VeiculosDacte>();
    r.setPipeline(QStringLiteral("Q_DacteTransportador"), &veiculos->pipeline);
    // Runs before the header of each CT-e: it loads the logo if needed, points the three detail
    // queries at the current row and numbers the page. The caller's queries are captured by
    // reference, so the report must not be printed after they are gone.
    h.beforePrint = [this, &logo, &conferencia, &documentos, &servicos, veiculos](rp::Band& b) {
        // The logo is loaded once per run; a company without one leaves it empty.
        if (logo.visible && !m->logoDacteCarregado) {
            // Set before the attempt, so a logo that fails to load is not tried again for every
            // CT-e of the run; the error is dropped and the report goes out without the picture.
            m->logoDacteCarregado = true;
            try {
                logo.image = LogotipoEmpresa();
            } catch (const std::exception&) {
            }
        }
        const double id = conferencia.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        // Each query is closed first so that it runs again with the id of the current CT-e.
        // Without this the sub-details would repeat the rows of the previous one.
        for (db::Query* q : {&documentos, &servicos, &veiculos->Q_DacteTransportador}) {
            q->close();
            q->paramByName(QStringLiteral("id_cte")).setAsFloat(id);
            q->open();
        }
        // Counts printed headers, not the pages of one CT-e: the third header shows "1/3".
        ++m->contadorDacte;
        if (rp::Element* pagina = b.find(QStringLiteral("ppLabelPagina")))
            pagina->text = QStringLiteral("1/") + QString::number(m->contadorDacte);
    };

    rp::DataLevel docs;
    docs.pipeline = QStringLiteral("Q_DocDacte");
    docs.header = rp::Band(QStringLiteral("CabDocumentos"), 6);
    docs.header.add(rp::Element::label(QStringLiteral("L_Documentos"), QStringLiteral("DOCUMENTOS ORIGINÁRIOS"), {0, 1, 100, 5})).font.bold = true;
    rp::Band& linha = docs.detail;
    linha.name = manual ? QStringLiteral("ppDetailBand16") : QStringLiteral("ppDetailBand6");
    linha.height = 5;
    linha.add(rp::Element::dataText(QStringLiteral("ppDBTipoDoc"), QStringLiteral("TP_DOC"), {0, 0, 12, 5}));
    // Starts at x 14, the same place as the key text below, so the two must never be visible
    // together.
    rp::Element& descricao = linha.add(rp::Element::dataText(QStringLiteral("ppDBDocumentoDescricao"), QStringLiteral("DESC_NF"), {14, 0, 40, 5}));
    rp::Element& emitente = linha.add(rp::Element::dataText(QStringLiteral("ppDBcpfEmitente"), QStringLiteral("RETIRADA_CNPJ"), {56, 0, 40, 5}));
    // Wide enough for the whole NF-e text, which holds the key and, after "NF", its characters 26
    // to 34.
    rp::Element& chave = linha.add(rp::Element::dataText(QStringLiteral("ppDBChave"), QStringLiteral("DESC_DOC_NFE"), {14, 0, 180, 5}));
    // Chooses per row. Without a key, series/number (such as 1/123) and the CNPJ are shown; with
    // one, only the key text is, since it covers the space of both.
    linha.beforePrint = [&descricao, &emitente, &chave, &documentos](rp::Band&) {
        const bool semChave = documentos.fieldByName(QStringLiteral("NFE_CHAVE_ACESSO")).isNull();
        descricao.visible = semChave;
        emitente.visible = semChave;
        chave.visible = !semChave;
    };
    r.data.subDetails.push_back(std::move(docs));

    // The rows come ordered by component id, with the TARIFA row given 9999999999 so that it sorts
    // after them and closes the list with the whole service value.
    rp::DataLevel comp;
    comp.pipeline = QStringLiteral("Q_ServicoDacte");
    comp.header = rp::Band(QStringLiteral("CabServicos"), 6);
    comp.header.add(rp::Element::label(QStringLiteral("L_Servicos"), QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO"), {0, 1, 100, 5}))
        .font.bold = true;
    comp.detail = rp::Band(QStringLiteral("ppDetailServico"), 5);
    comp.detail.add(rp::Element::dataText(QStringLiteral("ppDBComponente"), QStringLiteral("COMPONENTE"), {0, 0, 60, 5}));
    // The format is given here because Q_DacteConferenciaAfterOpen is applied only to the header
    // query.
    comp.detail.add(rp::Element::dataText(QStringLiteral("ppDBValorComponente"), QStringLiteral("VALOR"), {62, 0, 30, 5}, QStringLiteral("#,0.00")))
        .align = rp::Align::Right;
    r.data.subDetails.push_back(std::move(comp));

    // The vehicle type is worked out in the SQL: rolling type 00 gives Reboque and anything else,
    // null included, gives Tração. A null or unlisted code leaves the rolling type column blank.
    rp::DataLevel veic;
    veic.pipeline = QStringLiteral("Q_DacteTransportador");
    veic.header = rp::Band(QStringLiteral("CabVeiculos"), 6);
    veic.header.add(rp::Element::label(QStringLiteral("L_Veiculos"), QStringLiteral("VEÍCULOS"), {0, 1, 100, 5})).font.bold = true;
    veic.detail = rp::Band(manual ? QStringLiteral("ppDetailBand15") : QStringLiteral("ppDetailBand4"), 5);
    struct ColunaVeiculo {
        const char* campo;
        double x, w;
    };
    // Columns are spaced 2 units apart: the first ends at 25 and the next starts at 27, the plate
    // at 69 follows one ending at 67. Widening one means moving those to its right.
    static const ColunaVeiculo colunas[] = {
        {"TIPO_VEICULO", 0, 25}, {"TIPO_RODADO", 27, 40}, {"PLACA_VEICULO", 69, 25}, {"UF", 96, 10}, {"RNTRC_PROPRIETARIO", 108, 30},
    };
    for (const ColunaVeiculo& c : colunas)
        veic.detail.add(rp::Element::dataText(QStringLiteral("ppDB") + QLatin1String(c.campo), QLatin1String(c.campo), {c.x, 0, c.w, 5}));
    // Added last, so the vehicles come after the documents and the value components.
    r.data.subDetails.push_back(std::move(veic));
}

} // namespace edoc
