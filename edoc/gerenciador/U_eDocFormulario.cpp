// The print panel of a company that emits no NF-e: its invoices printed on the pre-printed
// form of their order category's layout, marked printed, and the cancellation of printed
// invoices in full ("Integral") or of the form ("Formulário").
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/U_eDocCancelamento.h"
#include "edoc/gerenciador/U_eDocValidaNumeroNota.h"

#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
using platform::ui::ResultColor;
namespace rp = platform::report;

namespace {

// Stored layouts find their data under these two pipeline names, so renaming one here also means
// changing the templates kept in the LAYOUT column.
const QString kFormularioPipelineNota = QStringLiteral("RBpp_NotaFiscal");
const QString kFormularioPipelineItens = QStringLiteral("RBpp_ItemNota");
const QString kFormularioMarcaImpressa = QStringLiteral("Problemas ao setar a situação da Nota para Impressa! ");

const QString kFormularioSqlLayout = QStringLiteral(
    "SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT FROM KORVA_FIS.LAYOUT_NOTA_FISCAL"
    " WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL");

// NVL turns a null SITUACAO into a blank, which then fails the 'A' test in cancelarNotaImpressa. A
// cancellation date already recorded wins over the database clock.
const QString kFormularioSqlCancelamento = QStringLiteral(
    "SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, NVL(SITUACAO, ' ') SITUACAO, JUSTIFICATIVA, DATA_EMISSAO,"
    "       NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE"
    "  FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota_fiscal");

// The panel's buttons come back however the cancellation ends.
struct ControlesImpressaoReabilitados {
    TF_eDoc& janela;
    ~ControlesImpressaoReabilitados() { janela.habilitaControlesImpressao(true, false); }
};

} // namespace

void TF_eDoc::btnImprimeNotaClick()
{
    // selecionarNFe runs before the checks do; validarSelecaoImpressao then looks at
    // d->Q_NFeSelecionada and at key 1 of CLAUSULA_IN, not at the query passed along here.
    imprimirFormularioNota(selecionarNFe());
}

// Shows its own warning for each refusal, so a caller that gets false can stop without another
// message. An empty selection only clears ok, and the later checks still run.
bool TF_eDoc::validarSelecaoImpressao()
{
    db::Query& sel = d->Q_NFeSelecionada;
    bool ok = true;
    if (!sel.active() || sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        ok = false;
    }
    // Fifty notes pass and fifty-one are refused.
    if (sel.active() && sel.recordCount() > 50) {
        ui::dialogs().warning(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"));
        return false;
    }
    // Counts the selected notes that are not in 'D'. Without the NVL a null SITUACAO would compare
    // as unknown in SQL and slip through uncounted.
    const int fora = db::mainConnection()
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN"
                                                " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND NVL(SITUACAO, ' ') <> 'D'"))
                         .toInt();
    if (fora > 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
        return false;
    }
    if (sel.active())
        sel.first();
    return ok;
}

// Does nothing when no hook is installed in formularioNotaFiscal.
void TF_eDoc::AtribuiPropriedadesImpressora()
{
    if (formularioNotaFiscal.atribuiPropriedadesImpressora)
        formularioNotaFiscal.atribuiPropriedadesImpressora();
}

// Moves one invoice to 'A' in a transaction of its own, or inside one already open. Failures other
// than an abort come out as db::Error with the kFormularioMarcaImpressa text in front.
void TF_eDoc::setarSituacaoNotaImpressa(double id_nota_fiscal)
{
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        db::TransactionIfNone tx(banco);
        db::Query marca(QStringLiteral("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :id_nota"));
        marca.paramByName(QStringLiteral("id_nota")).setAsFloat(id_nota_fiscal);
        marca.execSQL();
        // An id that matches no row updates nothing and raises no database error, so the row count
        // is what reveals it. The throw leaves before the commit. The cast to qlonglong keeps a
        // large id in plain digits, where a double would be written with an exponent.
        if (marca.rowsAffected() != 1)
            throw db::Error(QStringLiteral("A nota %1 não foi encontrada.").arg(qlonglong(id_nota_fiscal)));
        tx.commit();
    } catch (const db::Abort&) {
        // Caught ahead of the general handler so that an abort stays an abort and is not wrapped
        // into an error text.
        throw;
    } catch (const std::exception& e) {
        throw db::Error(kFormularioMarcaImpressa + kCr + QString::fromUtf8(e.what()));
    }
}

// Takes the invoices one at a time: read its data, find its layout, print, then mark it. The first
// failure ends the run, and invoices handled before it stay printed and marked. Each way out goes
// through remarcarSelecao.
void TF_eDoc::imprimirFormularioNota(db::Query& notas)
{
    Private& p = *d;
    try {
        // The warning has already been shown, so the abort only has to reach the quiet handler
        // below.
        if (!validarSelecaoImpressao())
            db::abort();
        // Both SQL providers are needed for each invoice, so they are checked before the first
        // sheet of paper is used.
        if (!formularioNotaFiscal.sqlNotaFiscal || !formularioNotaFiscal.sqlItemNota) {
            ui::dialogs().error(QStringLiteral("A impressão de formulários de nota não está disponível nesta instalação."));
            db::abort();
        }
        AtribuiPropriedadesImpressora();
        notas.first();
        TF_eDocValidaNumeroNota confirmacao(this);
        // The dialog starts from the number of the first invoice. Any answer but Ok prints nothing
        // and falls through to the final remarcarSelecao.
        confirmacao.setV_numero_nota(notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat());
        if (confirmacao.showModal() == ui::ModalResult::Ok) {
            // The user's own printer, when the preferences name one.
            p.Q_UsuarioPreferencias.close();
            p.Q_UsuarioPreferencias.open();
            // Stays empty when the user has no preferences row, and is handed on empty to the hook
            // or to PrintOptions.
            const QString impressora = p.Q_UsuarioPreferencias.isEmpty()
                                           ? QString()
                                           : p.Q_UsuarioPreferencias.fieldByName(QStringLiteral("IMPRESSORA")).asString().trimmed();
            for (; !notas.eof(); notas.next()) {
                const double id = notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
                db::Query nota(formularioNotaFiscal.sqlNotaFiscal());
                nota.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id);
                nota.open();
                db::Query layout(kFormularioSqlLayout);
                // An invoice query without rows gives layout 0, which the test below refuses even
                // before looking at the layout query.
                const double idLayout = nota.isEmpty() ? 0 : nota.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat();
                layout.paramByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).setAsFloat(idLayout);
                layout.open();
                // Written as a negation so that zero, negative values and NaN all count as no
                // layout. The abort also gives up the invoices still waiting in the loop.
                if (!(idLayout > 0) || layout.isEmpty()) {
                    ui::dialogs().error(QStringLiteral("Layout não cadastrado na Categoria ")
                                        + (nota.isEmpty() ? QString() : nota.fieldByName(QStringLiteral("DESC_CATEGORIA")).asString())
                                        + QStringLiteral("! Por favor, verifique!"));
                    db::abort();
                }
                db::Query itens(formularioNotaFiscal.sqlItemNota());
                itens.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id);
                itens.open();
                // Loaded again for each invoice, because two invoices of one selection may belong
                // to categories with different layouts.
                rp::Report formulario = rp::loadTemplate(layout.fieldByName(QStringLiteral("LAYOUT")).asBytes());
                formulario.name = layout.fieldByName(QStringLiteral("DESCRICAO")).asString();
                // The report receives plain pointers to these locals, so it has to be run before
                // this pass of the loop ends.
                rp::DatasetPipeline pipelineNota(nota), pipelineItens(itens);
                formulario.setPipeline(kFormularioPipelineNota, &pipelineNota);
                formulario.setPipeline(kFormularioPipelineItens, &pipelineItens);
                if (imprimeFormularioNotaFiscal) {
                    imprimeFormularioNotaFiscal(formulario, impressora);
                } else {
                    rp::PrintOptions opcoes;
                    opcoes.printerName = impressora;
                    opcoes.jobName = formulario.name;
                    rp::print(formulario.run(), opcoes);
                }
                // Marked after the print call returns: an invoice whose printing throws keeps its
                // situation and can be selected again.
                setarSituacaoNotaImpressa(id);
            }
        }
    } catch (const db::Abort&) {
        // Whoever aborted has already told the user why, so nothing more is shown.
        remarcarSelecao(notas);
        return;
    } catch (const std::exception& e) {
        // The paper of this invoice may be printed already: the user is told why the run
        // stopped here, so the form is not printed a second time unnoticed.
        remarcarSelecao(notas);
        ui::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    remarcarSelecao(notas);
}

void TF_eDoc::BtnCancelaIntegralClick()
{
    // Zero is also the resting value of vImprimeCancelamento, to which cancelarImpressao returns
    // it.
    cancelarImpressao(0);
}

void TF_eDoc::BtnCancelaFormularioClick()
{
    cancelarImpressao(1);
}

// With habilitar false and habilitarCasoException true the two cancel buttons go off while the two
// Py buttons end up on, since the second step overrides the first.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException)
{
    Private& p = *d;
    p.BtnCancelaIntegral->setEnabled(habilitar);
    p.btnComprovantePy->setEnabled(habilitar);
    p.btnDocumentosPy->setEnabled(habilitar);
    // Needs the TabSheetRomaneio page in front as well; on another page the button stays off even
    // when habilitar is true.
    p.BtnCancelaFormulario->setEnabled(habilitar && p.PageControl1->activePage() == p.TabSheetRomaneio);
    if (habilitarCasoException) {
        p.btnComprovantePy->setEnabled(true);
        p.btnDocumentosPy->setEnabled(true);
    }
}

void TF_eDoc::cancelarImpressao(int pImprime)
{
    Private& p = *d;
    // Declared outside the try, so the buttons come back after the handlers below have run, and
    // also when the user answers No.
    ControlesImpressaoReabilitados reabilita{*this};
    try {
        verificaSelecaoCancelamento(selecionarNFe());
        if (ui::dialogs().confirm(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), ui::Buttons::YesNo)
            != ui::ModalResult::Yes)
            return;
        d->vImprimeCancelamento = pImprime;
        // Lives inside the try, so the flag is back to 0 before a handler runs and cannot leak
        // into a later cancellation.
        struct Limpa {
            TF_eDoc& j;
            ~Limpa() { j.d->vImprimeCancelamento = 0; }
        } limpa{*this};
        dadosCancelamento({});
        // Switched off only once dadosCancelamento has returned; from here to the end of the
        // method reabilita is what turns them on again.
        habilitaControlesImpressao(false, false);
        gerenciaCancelamento(selecionarNFe());
        // A cancelled paper invoice shows who cancelled it where its protocol line was.
        if (vDadosCancelamento.confirmado && p.TabSheetNFe->tabVisible() && p.Q_NFe.active() && !p.Q_NFe.isEmpty()
            && p.Q_NFe.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C")) {
            // Reached only for a confirmed cancellation with the NF-e tab visible and the current
            // row of Q_NFe at 'C'; otherwise the panels stay as they were.
            p.GroupCancelamento->setFixedHeight(50);
            p.GroupCancelamento->setVisible(true);
            p.PnlProtocolo->setVisible(false);
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecao(selecionarNFe());
        exibirLog(QString());
        exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Cancels one invoice in situation 'A'. It relies on vDadosCancelamento being filled beforehand
// and returns without changes when that is not confirmed.
void TF_eDoc::cancelarNotaImpressa(double id_nota_fiscal)
{
    db::Query cancelamento(kFormularioSqlCancelamento);
    cancelamento.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id_nota_fiscal);
    cancelamento.open();
    if (cancelamento.isEmpty() || cancelamento.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"));
        return;
    }
    // Cleared before the confirmation test, so an unconfirmed cancellation does not leave the
    // message of an earlier one behind.
    d->mensagemCancelamento.clear();
    if (!vDadosCancelamento.confirmado)
        return;
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        // Joins a transaction the caller opened, never committing it.
        db::TransactionIfNone tx(banco);
        // Shares the transaction with the UPDATE below, so that a failure in either step keeps
        // this method from committing the other.
        executarCancelamentoNFe(id_nota_fiscal, cancelamento.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime());
        // No manager confirms a paper invoice's cancellation: it is recorded with the database side.
        db::Query grava(QStringLiteral("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C', USUARIO_CANCELAMENTO = :usuario,"
                                       " DATA_CANCELAMENTO = NVL(DATA_CANCELAMENTO, SYSDATE) WHERE ID_NOTA_FISCAL = :id"));
        // The UPDATE keeps a DATA_CANCELAMENTO already on the row and fills in SYSDATE only where
        // it is null.
        grava.paramByName(QStringLiteral("usuario")).setAsString(UsuarioAtual().trimmed());
        grava.paramByName(QStringLiteral("id")).setAsFloat(id_nota_fiscal);
        grava.execSQL();
        tx.commit();
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        // The country code decides only whether the dialog appears; the error is thrown on to the
        // caller in both cases.
        if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() != 5860)
            ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.") + kCr
                                + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !") + kCr
                                + mensagem);
        throw db::Error(mensagem);
    }
}
