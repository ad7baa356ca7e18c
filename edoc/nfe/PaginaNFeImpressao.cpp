// The DANFE of the NF-e page: documents the manager can render go to its printer or come
// back as PDFs (fetched from the manager's host only, merged, then printed or opened); a
// cancelled NF-e of a company that prints the cancelled stamp, and in the preview any NF-e
// the manager cannot render, go to the window's conference copy.
#include "edoc/nfe/PaginaNFe.h"

#include "edoc/gerenciador/ImpressaoDocumentos.h"
#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

using namespace edoc::janela;
namespace ui = platform::ui;
using namespace edoc::impressao;
using platform::ui::ResultColor;
namespace rp = platform::report;

namespace edoc {

// Sorts each selected NF-e into one of three ways out: printer or PDF when impressaoPeloManager
// accepts it, key 5 for the conference copy, or the ignored list. One failed NF-e does not stop
// the others, and the collected PDFs and the conference copy are printed once, after the loop.
void PaginaNFe::imprimirNFe()
{
    Moldura& mo = moldura();
    // Key 5 is emptied before anything is listed, so ids left by an earlier print or preview
    // cannot slip into this conference copy.
    LimpaClausulaIn(5);
    db::Query& notas = g().selecionarNFe();
    if (!notas.active() || notas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        db::abort();
    }
    g().setarImprimirUnidadeTributada();
    BotoesDesabilitados botoes(g());
    // Read from the row that is current before the loop, so one company's mode serves the whole
    // selection.
    const ModoImpressao modo = modoImpressao(notas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    const QString impressora = g().impressoraEDocSelecionada();
    auto valor = [](const QString& v) { return QString::fromLatin1(edoc::CodificaValor(v.trimmed())); };
    QStringList ignorados, falhas, pdfs;
    bool impresso = false, conferencia = false;
    for (notas.first(); !notas.eof(); notas.next()) {
        const QString numero = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        const QString chave = notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        const bool cancelada = notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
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
                // Only collected here: printing waits until the loop ends, so that the PDFs leave
                // as one merged job.
                pdfs << baixarPdfNFe(chave);
            } else {
                const QString r = mo.cliente().get(QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + valor(chave)
                                                + QStringLiteral("&Impressora=") + valor(impressora)
                                                + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
                // The reply is checked before impresso is set, so an error raised here puts the
                // NF-e in falhas instead of counting it as printed.
                edoc::validaException(r, mo.delimitador());
                impresso = true;
            }
        } catch (const db::Abort&) {
            // An abort ends the whole run; left to the next handler, it would be logged as a
            // failed print of this one NF-e.
            throw;
        } catch (const std::exception& e) {
            falhas << numero;
            g().exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" não foi impressa: ") + QString::fromUtf8(e.what()).trimmed(),
                          ResultColor::Red);
        }
    }
    // A false result leaves impresso as the loop set it, so downloaded PDFs alone do not count as
    // printed.
    if (!pdfs.isEmpty() && imprimePdfsMesclados(g(), pdfs))
        impresso = true;
    if (conferencia) {
        g().imprimeConferencia();
        impresso = true;
    }
    avisaResultadoImpressao(impresso, ignorados, falhas);
}

QString PaginaNFe::baixarPdfNFe(const QString& chave)
{
    const QString k = chave.trimmed();
    // The key becomes part of both the request and the file name, so anything but digits is
    // refused. Outer spaces are trimmed first, but "35 24" with a space inside fails, as does an
    // empty key.
    if (k.isEmpty() || SomenteNumeros(k) != k)
        throw db::Error(QStringLiteral("Chave de acesso inválida: ") + k);
    return baixarPdfManager(g(),
                            QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + QString::fromLatin1(edoc::CodificaValor(k))
                                + QStringLiteral("&url=1&ModoImpressao=PDF"),
                            k + QStringLiteral(".pdf"));
}

void PaginaNFe::previewNFe()
{
    LimpaClausulaIn(5);
    db::Query& notas = g().selecionarNFe();
    if (!notas.active() || notas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        db::abort();
    }
    g().setarImprimirUnidadeTributada();
    const ModoImpressao modo = modoImpressao(notas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    QStringList pdfs, canceladasSemTarja;
    {
        // This block ends before the conference copy is shown, which takes a guard of its own.
        BotoesDesabilitados botoes(g());
        g().exibirLog(QStringLiteral("Buscando documentos eletrônicos..."));
        for (notas.first(); !notas.eof(); notas.next()) {
            const QString numero = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            if (impressaoPeloManager(notas)) {
                g().exibirLog(QStringLiteral("Realizando download da NF-e ") + numero + QStringLiteral(" ..."));
                try {
                    pdfs << baixarPdfNFe(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
                } catch (const db::Abort&) {
                    throw;
                } catch (const std::exception& e) {
                    g().exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" : ") + QString::fromUtf8(e.what()).trimmed(), ResultColor::Red);
                }
            } else if (notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C") && !modo.tarjaCancelada) {
                // Held back until the end, so that one cancelled NF-e does not keep the rest of
                // the selection from being shown.
                canceladasSemTarja << numero;
            } else {
                // Takes what imprimirNFe would ignore as well: an NF-e that is not cancelled and
                // that the manager cannot render still gets a conference copy here.
                InsereClausulaIn(5, notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            }
            // Lets the log repaint between downloads while clicks and keys wait, so the user
            // cannot move the selection in the middle of the loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!pdfs.isEmpty()) {
            g().exibirLog(QStringLiteral("Download realizado com sucesso, abrindo arquivo ..."));
            abrePdfsMesclados(g(), pdfs);
        }
    }
    rp::Report& r = g().relatorioConferencia();
    db::Query& conferencia = g().documentosConferencia();
    // Reopened so that it reads the ids the loop has just listed, not the rows of an earlier
    // preview.
    conferencia.close();
    conferencia.open();
    if (!conferencia.isEmpty()) {
        BotoesDesabilitados botoes(g());
        // A display function set on the window takes the place of the preview window.
        if (g().exibeConferencia) {
            g().exibeConferencia(r, true);
        } else {
            TF_Preview preview(&g());
            preview.Execute(r);
        }
    }
    // Comes last on purpose: by now the PDFs and the conference copy have been shown, and the
    // abort only ends the command.
    if (!canceladasSemTarja.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        db::abort();
    }
}

} // namespace edoc
