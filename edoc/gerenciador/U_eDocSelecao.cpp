// The selection of the visible page (ids under key 1 of KORVA.CLAUSULA_IN, read back by
// Q_NFeSelecionada), the action buttons around long operations, the checks before a send,
// resolve or cancellation, the NF-e cancellation loop and the small lookups of the builders.
#include "edoc/gerenciador/U_eDocPrivate.h"
#include "edoc/gerenciador/PaginaEDoc.h"

#include "edoc/gerenciador/U_eDocObservacao.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;

namespace {

// The manifests that list the NF-e or the CT-e (the other id 0).
const QString kSqlMDFeDocumentos = QStringLiteral(
    "SELECT M.ID_MDFE, M.SITUACAO_MDFE, SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO"
    "  FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE IN (SELECT D.ID_MDFE FROM KORVA_FIS.MDFE_DOCUMENTO D"
    "       WHERE (:ID_CTE = 0 AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) OR (:ID_NOTA_FISCAL = 0 AND D.ID_CTE = :ID_CTE))"
    " ORDER BY M.ID_MDFE");


// The ticked rows of a list grid, in record order, under key 1.
void selecionaNotasDaLista(db::Query& q, int* reentregas)
{
    // A closed list adds no ids to key 1 and leaves the caller's counter as it was.
    if (!q.active())
        return;
    if (reentregas)
        *reentregas = 0;
    // The program's walk: the page does not follow the rows it passes.
    const db::Bookmark marca = q.bookmark();
    // ligaViagemRomaneio hooks the load list's afterScroll, which acts only while controls are
    // enabled. Without this call, each row passed here would look up that load's trip and
    // manifests.
    q.disableControls();
    // The guard enables the controls again on every way out, including an exception from a field
    // read or an insert. Its destructor runs after the bookmark is restored, so the jump back to
    // the user's row is silent too.
    struct Reabilita {
        db::Query& q;
        ~Reabilita() { q.enableControls(); }
    } reabilita{q};
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("SEL")).asString() != QLatin1String("1"))
            continue;
        InsereClausulaIn(1, q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        // The column is looked up with findField first because a list may lack it. Ticked rows
        // with "Sim", "Não" and "Sim" leave the counter at 2, while unticked rows were already
        // skipped above.
        if (reentregas && q.findField(QStringLiteral("REENTREGA"))
            && q.fieldByName(QStringLiteral("REENTREGA")).asString() == QStringLiteral("Sim"))
            ++*reentregas;
    }
    if (q.bookmarkValid(marca))
        q.gotoBookmark(marca);
}

} // namespace

// Rebuilds the selection from whichever page is in front: the ids go under key 1, then
// Q_NFeSelecionada is reopened and left on its first row. A page with no branch here, such as the
// trip page, leaves key 1 empty. The reference returned is to a shared member, so the next call
// replaces the rows that an earlier caller is still holding.
db::Query& TF_eDoc::selecionarNFe()
{
    Private& p = *d;
    LimpaClausulaIn(1);
    // Key 10 is emptied on every page, so a receivable title put there by an earlier NFS-e
    // selection cannot stay beside the ids of another page.
    LimpaClausulaIn(10);
    ui::TabSheet* a = p.PageControl1->activePage();
    // This page works on the current row and ignores ticks, so at most one id goes in.
    if (a == p.TabSheetNFe) {
        if (p.Q_NFe.active() && !p.Q_NFe.isEmpty())
            InsereClausulaIn(1, p.Q_NFe.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    } else if (const edoc::PaginaEDoc::Lista nfse = listaDoTipo(*this, QStringLiteral("nfse")); nfse.aba && a == nfse.aba) {
        // The current NFS-e, with its receivable title under key 10.
        db::Query& q = *nfse.dados;
        if (q.active() && !q.isEmpty()) {
            InsereClausulaIn(1, q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            const db::Field* titulo = q.findField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
            if (titulo && !titulo->isNull())
                InsereClausulaIn(10, titulo->asFloat());
        }
    } else if (a == p.TabSheetOrdemCompra) {
        // No counter is passed, so V_QtdeReentradaSelecionado keeps its value on the purchase
        // page.
        selecionaNotasDaLista(p.Q_OrdemCompra, nullptr);
    } else if (a == p.TabSheetRomaneio) {
        selecionaNotasDaLista(p.Q_Romaneio, &d->V_QtdeReentradaSelecionado);
    }
    // An open dataset would still show the previous selection, so it has to be closed and opened
    // after the keys are filled.
    p.Q_NFeSelecionada.close();
    p.Q_NFeSelecionada.open();
    p.Q_NFeSelecionada.first();
    return p.Q_NFeSelecionada;
}

// Changes only whether the buttons are enabled. Which of them are visible is decided per page, in
// configurarAbaAtiva for instance. The second flag wins over the first for five buttons: with
// (false, true) the observation, document, term and voucher buttons stay usable while the other
// ten are disabled.
void TF_eDoc::habilitaBotoesNFe(bool habilitar, bool reabilitarDocumentos)
{
    Private& p = *d;
    for (ui::SpeedButton* b : {p.btnEnvia, p.btnResolve, p.btnCancela, p.btnImprime, p.btnPreview, p.btnReenvia, p.btnExporta,
                               p.btnInutiliza, p.btnEncerra, p.btnAtualizaStatus, p.btnObservacoesRomaneio, p.btnDocumentos,
                               p.btnTermoCompromisso, p.btnObservacoesCompraGado, p.btnComprovante})
        b->setEnabled(habilitar);
    if (reabilitarDocumentos)
        for (ui::SpeedButton* b : {p.btnObservacoesRomaneio, p.btnDocumentos, p.btnTermoCompromisso, p.btnObservacoesCompraGado,
                                   p.btnComprovante})
            b->setEnabled(true);
}

// Checks the selection before a send ("E") or a resolve (any other value). It reads both
// Q_NFeSelecionada and key 1, so selecionarNFe has to run first and nothing may refill the key in
// between. Problems are shown as warnings and returned as false, not raised, so one call can show
// several warnings.
bool TF_eDoc::validarSelecaoEnvio(const QString& operacao)
{
    db::Query& sel = d->Q_NFeSelecionada;
    bool ok = true;
    if (!sel.active() || sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        ok = false;
    }
    // Fifty notes pass and fifty-one are refused at once, without the remaining checks. Resolving
    // has no such limit.
    if (sel.active() && sel.recordCount() > 50 && operacao == QLatin1String("E")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"));
        return false;
    }
    // Counts the selected notes whose stored status is not the one the operation needs: D to send,
    // P to resolve. NVL turns a null status into a blank, because a comparison with null would
    // leave the note uncounted. Sending notes with D, D and null gives N = 1 and is refused.
    db::Query fora(QStringLiteral("SELECT COUNT(*) N FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN"
                                  " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
                                  " AND NVL(SITUACAO, ' ') <> CASE :operacao WHEN 'E' THEN 'D' ELSE 'P' END"));
    fora.paramByName(QStringLiteral("operacao")).setAsString(operacao);
    fora.open();
    if (fora.fieldByName(QStringLiteral("N")).asInteger() > 0) {
        ui::dialogs().warning(operacao == QLatin1String("E")
                                  ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!") + kCr
                                        + QStringLiteral("Utilize o botão resolver caso tenha NFe em Processamento.")
                                  : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!") + kCr
                                        + QStringLiteral("Utilize o botão enviar caso tenha NFe em Digitação."));
        ok = false;
    }
    // Emission form 1 needs no reason. Any other form does, and a reason made only of spaces
    // counts as missing.
    if (operacao == QLatin1String("E") && formaEmissaoSelecionada().codigo != 1 && motivoContingenciaSelecionado().trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    // Leaves the dataset on its first row for the caller that walks it next.
    if (sel.active())
        sel.first();
    return ok;
}

// Refuses a cancellation by raising an abort, so returning normally means the selection passed.
// The loop starts at the dataset's current row, so the caller must hand it over on the first one,
// as selecionarNFe does. It ends past the last row, and whoever walks the notes afterwards has to
// rewind.
void TF_eDoc::verificaSelecaoCancelamento(db::Query& notas)
{
    // Starts again at "0" for each selection and turns to "1" as soon as one counted note has type
    // 1. gerenciaCancelamento hands the value to the reason dialog.
    d->vTipoDocumentoCancelamento = QStringLiteral("0");
    QStringList naoAutorizadas;
    int contadas = 0;
    for (; !notas.eof(); notas.next()) {
        const int id = int(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        const qint64 numero = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger();
        // A note stopped here is neither counted nor checked for status. If every selected note is
        // stopped, contadas stays 0 and the selection is refused as empty. The message pads the
        // number to eight digits, so 1234 appears as [00001234].
        if (VerificaBO(id)) {
            ui::dialogs().information(QStringLiteral("Nota fiscal [%1] ").arg(numero, 8, 10, QLatin1Char('0')) + kCr
                                      + QStringLiteral("contem Ocorrencia de Devolução não podendo ser cancelada!"));
            continue;
        }
        ++contadas;
        if (notas.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            naoAutorizadas << QString::number(numero);
        if (notas.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString() == QLatin1String("1"))
            d->vTipoDocumentoCancelamento = QStringLiteral("1");
        // A document sent in SCAN carries its form in its key and is cancelled in its own
        // environment: the current mode does not have to be SCAN (no NF-e mode is).
    }
    // The abort leaves the method, so only the first refusal that applies is shown and the order
    // of the tests below decides which.
    auto recusa = [](const QString& m) {
        ui::dialogs().warning(m);
        db::abort();
    };
    // All offending notes are named in one message: numbers 12 and 15 appear as "12,15".
    if (!naoAutorizadas.isEmpty())
        recusa(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") + naoAutorizadas.join(u',')
               + QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
    if (contadas == 0)
        recusa(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
    // This flag and the next one are only read here, so they must already describe the current
    // selection when the method is called.
    if (d->V_ValidaSigSifApuracaoFechamentoAbate)
        recusa(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. "
                              "Caso seja necessário reabra a apuração.!"));
    if (d->V_ExistGuiaRecolhimento)
        recusa(QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
                              "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de "
                              "prosseguir com o cancelamento."));
}

// Asks for the reason once and applies it to every note in the dataset. It does not check the
// notes itself; verificaSelecaoCancelamento holds those rules.
void TF_eDoc::gerenciaCancelamento(db::Query& notas)
{
    if (!dialogoCancelamento || !cancelarNFe)
        return;   // the cancellation road is not part of this build
    Private& p = *d;
    // The query may still be open for another company, since btnTermoCompromissoClick opens it
    // from the active row and then keeps it open. It is reopened here for the company in
    // Q_Parametros.
    p.Q_ParametrosVendas.close();
    p.Q_ParametrosVendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(p.Q_Parametros.empresa);
    p.Q_ParametrosVendas.open();
    dadosCancelamento({});   // a dialog closed without confirming cancels nothing
    dadosCancelamento(dialogoCancelamento(d->vTipoDocumentoCancelamento));
    if (!vDadosCancelamento.confirmado)
        return;
    // A company that emits no NF-e cancels its printed invoices without the manager.
    const bool utilizaNFe = p.Q_ParametrosVendas.isEmpty() || p.Q_ParametrosVendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1;
    // The service status is refreshed once, before the loop, and not at all when the NFS-e page is
    // in front or the company emits no NF-e.
    if (edoc::PaginaEDoc* nfe = pagina(QStringLiteral("nfe")); nfe && utilizaNFe && !paginaNFSeAtiva())
        nfe->atualizarStatus();
    // Rewinds first, because the walk in verificaSelecaoCancelamento leaves its dataset past the
    // last row.
    for (notas.first(); !notas.eof(); notas.next()) {
        // A company without a row of sales settings counts as an NF-e emitter and takes the first
        // branch.
        if (utilizaNFe)
            cancelarNFe(notas.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                        notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        else
            cancelarNotaImpressa(notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    }
    remarcarSelecao(notas);
}

// Falls back to "55" in two places: NVL covers a note without a model, which the left join keeps
// in the result, and the final test covers an id that finds no note.
QString TF_eDoc::modeloDocumentoNota(double id_nota)
{
    db::Query q(QStringLiteral("SELECT NVL(M.CODIGO_MODELO_DOCUMENTO, '55') C FROM KORVA_NFE.NOTA_FISCAL N"
                               "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
                               " WHERE N.ID_NOTA_FISCAL = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(id_nota);
    q.open();
    return q.isEmpty() ? QStringLiteral("55") : q.fieldByName(QStringLiteral("C")).asString();
}

// An unknown id gives 0, so a caller cannot tell a missing note from one of type 0.
double TF_eDoc::tipoDocumentoNota(double id_nota)
{
    db::Query q(QStringLiteral("SELECT TIPO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(id_nota);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asFloat();
}

// False also when the NFS-e kind is not registered in this window.
bool TF_eDoc::paginaNFSeAtiva()
{
    edoc::PaginaEDoc* nfse = pagina(QStringLiteral("nfse"));
    return nfse && nfse->ativa();
}

// Takes the ticked rows of the NFS-e list whichever page is in front, where selecionarNFe takes
// that page's current row. Both fill key 1 and return the same Q_NFeSelecionada, so each call
// replaces the other's selection.
db::Query& TF_eDoc::selecionarNFSe()
{
    Private& p = *d;
    LimpaClausulaIn(1);
    // The ticked notes of the NFS-e page's list.
    if (db::Query* lista = listaDoTipo(*this, QStringLiteral("nfse")).dados; lista && lista->active()) {
        db::Query& q = *lista;
        const db::Bookmark marca = q.bookmark();
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("SEL")).asString() == QLatin1String("1"))
                InsereClausulaIn(1, q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        // Puts the user back on the row that was current before the walk, if it can still be
        // reached.
        if (q.bookmarkValid(marca))
            q.gotoBookmark(marca);
    }
    p.Q_NFeSelecionada.close();
    p.Q_NFeSelecionada.open();
    p.Q_NFeSelecionada.first();
    return p.Q_NFeSelecionada;
}

bool TF_eDoc::paginaMDFeAtiva()
{
    edoc::PaginaEDoc* mdfe = pagina(QStringLiteral("mdfe"));
    return mdfe && mdfe->ativa();
}

// Also called directly by configurarAbaAtiva after it reopens the manifests. Columns are found by
// name and skipped when absent. With these formats a value of 1234.5 shows grouped thousands and
// two decimals, while a document count shows none.
void TF_eDoc::Q_MDFeAfterOpen(db::Dataset& q)
{
    if (db::Field* f = q.findField(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP")))
        f->displayFormat = QStringLiteral("#,0.00");
    if (db::Field* f = q.findField(QStringLiteral("TOTAL_QUANTIDADE_DOC")))
        f->displayFormat = QStringLiteral("#,0");
}

db::Query& TF_eDoc::selecionarMDFe()
{
    // The MDF-e page selects its own ticked manifests.
    if (edoc::PaginaEDoc* mdfe = pagina(QStringLiteral("mdfe")))
        return mdfe->selecionar();
    // Without the MDF-e kind the caller still gets an open dataset, just one with no rows.
    return semSelecao();
}

// Stands in for the selection of a kind that is not registered. Key 1 is cleared first, so the
// query opens with no rows and callers can test isEmpty as with any other selection.
db::Query& TF_eDoc::semSelecao()
{
    Private& p = *d;
    LimpaClausulaIn(1);
    // The text is set on the first use only; later calls just reopen the query.
    if (p.Q_SemSelecao.sql().isEmpty())
        p.Q_SemSelecao.setSql(QStringLiteral("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1"));
    p.Q_SemSelecao.close();
    p.Q_SemSelecao.open();
    return p.Q_SemSelecao;
}

// Exactly one of the two ids should be given and the other passed as 0. With both non-zero,
// neither side of the query's condition matches and the answer is false.
bool TF_eDoc::existeMDFeAtivo(double id_cte, double id_nota_fiscal, QString* descricao)
{
    db::Query q(kSqlMDFeDocumentos);
    q.paramByName(QStringLiteral("ID_CTE")).setAsFloat(id_cte);
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(id_nota_fiscal);
    q.open();
    // Any live manifest blocks, not only the first one found.
    for (q.first(); !q.eof(); q.next()) {
        const QString s = q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // Statuses D and C do not block; any other does. Manifests with D, C and A, in that order,
        // block at the third. The description is written only in that case, so the caller's text
        // is untouched when the result is false.
        if (s != QLatin1String("D") && s != QLatin1String("C")) {
            if (descricao)
                *descricao = q.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString();
            return true;
        }
    }
    return false;
}

// ---- observations: the manager's entry points and the dialog over this window

void TF_eDoc::btnObservacoesRomaneioClick()
{
    observacoes();
}

void TF_eDoc::btnObservacoesCompraGadoClick()
{
    observacoes();
}

// Accepts a selection made only of notes in typing or only of cancelled ones, and aborts
// otherwise. On success the dataset is back on its first row.
void TF_eDoc::verificaSelecaoObservacoes(db::Query& notas)
{
    int linhas = 0, naoDigitacao = 0, canceladas = 0;
    for (notas.first(); !notas.eof(); notas.next()) {
        ++linhas;
        const QString s = notas.fieldByName(QStringLiteral("SITUACAO")).asString();
        // A cancelled note raises both counters. D, D, C gives 1 and 1 over three rows and is
        // refused; C, C gives 2 and 2 over two rows and passes.
        naoDigitacao += s != QLatin1String("D");
        canceladas += s == QLatin1String("C");
    }
    notas.first();
    if (linhas == 0) {
        ui::dialogs().warning(QStringLiteral("Selecione uma nota para prosseguir!"));
        db::abort();
    }
    // Notes in typing are edited; cancelled notes alone are only shown. A cancelled note
    // beside others must not open the others for writing.
    if (naoDigitacao > 0 && canceladas != linhas) {
        ui::dialogs().warning(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
        db::abort();
    }
}

// Checks the whole selection but opens the dialog for its first note only. The check aborts on a
// refusal, so no dialog is created then.
void TF_eDoc::observacoes()
{
    db::Query& notas = selecionarNFe();
    verificaSelecaoObservacoes(notas);
    // Selecting again rebuilds key 1 and returns the dataset on its first row, which supplies the
    // id.
    const double id = selecionarNFe().fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
    TF_eDocObservacao dialogo(this);
    F_eDocObservacao = &dialogo;
    dialogo.abreNFe(id);
    dialogo.showModal();
}

namespace {

// The ticked CT-e of the CT-e or trip page, through the CT-e page (none without it).
db::Query& selecaoCTe(TF_eDoc& gerenciador)
{
    // Raises an error when the kind is missing, unlike selecionarMDFe, which returns an empty
    // selection.
    edoc::PaginaEDoc* cte = gerenciador.pagina(QStringLiteral("cte"));
    if (!cte)
        throw db::Error(QStringLiteral("Conhecimentos de transporte não disponíveis neste gerenciador."));
    return cte->selecionar();
}

} // namespace

// Delegates with one selection callback per document kind. Nothing is selected here: each callback
// runs when the dialog calls it and sees the ticks of that moment. They hold a plain pointer, so
// the window must outlive the dialog. Without a window the NF-e callback is an empty function,
// which can be tested before use; the CT-e and MDF-e ones need a window to be called.
TF_eDocObservacao::TF_eDocObservacao(TF_eDoc* gerenciador)
    : TF_eDocObservacao(SelecoesObservacao{gerenciador,
                                           gerenciador ? std::function<db::Query&()>([gerenciador]() -> db::Query& { return gerenciador->selecionarNFe(); })
                                                       : std::function<db::Query&()>(),
                                           [gerenciador]() -> db::Query& { return selecaoCTe(*gerenciador); },
                                           [gerenciador]() -> db::Query& { return gerenciador->selecionarMDFe(); }})
{
}
