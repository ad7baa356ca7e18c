// The payment instructions of the title in the title editor: the defaults of a new
// instruction (what is still to schedule, the supplier's account type) and, before one is
// stored, the rules of RegrasModalidadeTitulo with what the editor knows (the stored
// instructions' total, the Pagfor layout, the company's document check).
#include "payables/janelas/RegrasModalidadeTitulo.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"


using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

// Shows a refusal of the instruction's rules and stops its post.
[[noreturn]] void recusaModalidadeTitulo(const payables::RecusaModalidade& r, TF_Titulo_Pagar_Detalhe_Modalidade* editor)
{
    // The rule decides how serious the refusal looks, but both kinds end in the abort below, so a
    // warning blocks the post just as an error does.
    if (r.erro) ui::dialogs().error(r.mensagem);
    else ui::dialogs().warning(r.mensagem);
    // Focus is optional: with no editor open, no control named, or a control that cannot take
    // focus, the message has been shown and the post still stops.
    if (editor && !r.foco.isEmpty())
        if (auto* w = editor->findComponent<QWidget>(r.foco); w && ui::canFocus(w)) ui::focusControl(w);
    db::abort();
}

} // namespace

// Prepares the totals query and hooks the instruction query's events. It must run before an
// instruction is inserted or posted for the defaults and rules below to apply.
void TF_Titulo_Pagar_Detalhe::montaModalidadeTitulo()
{
    // Two sums over the title's stored instructions: those without an electronic payment item
    // whose RETORNO is 'R', and those that already have a payment. Each becomes 0 when there are
    // no rows, so callers can subtract without testing for null.
    d->Q_Total_Modalidade.setSql(QStringLiteral(
        "SELECT NVL((SELECT SUM(M.VALOR) FROM korva_fin.titulo_pagar_modalidade M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        "  AND NOT EXISTS (SELECT 1 FROM korva_fin.item_pagamento_eletronico I"
        "   WHERE I.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0) + 0.0 VALOR_TOTAL,"
        " NVL((SELECT SUM(M.VALOR) FROM korva_fin.titulo_pagar_modalidade M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        "  AND EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P"
        "   WHERE P.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE)), 0) + 0.0 VALOR_MODALIDADE_BAIXADA FROM DUAL"));
    db::Query& m = d->Modalidades.Q_Titulo_Modalidade;
    // Copied before the event is reassigned and captured by value, so the earlier defaults still
    // run, and run first. Inside the lambda, d is the dataset parameter and hides the member d.
    auto padroes = m.afterInsert;   // the key, the title and the account-credit defaults
    m.afterInsert = [this, padroes](Dataset& d) {
        if (padroes) padroes(d);
        Q_Titulo_ModalidadeAfterInsert();
    };
    m.beforePost = [this](Dataset&) { Q_Titulo_ModalidadeBeforePost(); };
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert()
{
    if (!MainTable() || !MainTable()->active()) return;
    Dataset& m = d->Modalidades.Q_Titulo_Modalidade;
    d->Q_Total_Modalidade.close();
    d->Q_Total_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Modalidade.open();
    // Scheduled but not yet paid. With a total of 600, of which 200 is paid, 400 is scheduled; an
    // updated title value of 1000 then proposes 600 for the new instruction.
    const double agendado = d->Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()
                          - d->Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).asFloat();
    m.fieldByName(QStringLiteral("VALOR")).setAsFloat(MainTable()->fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asFloat() - agendado);
    const QString tipo = db::Database::byAlias(QStringLiteral("Data_Base"))
                             ->connection()
                             .scalar(QStringLiteral("SELECT TIPO_CONTA FROM korva_mat.fornecedor WHERE CODIGO_FORNECEDOR = :1"),
                                     {MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value()})
                             .toString()
                             .trimmed();
    // Just an exact "2" is carried over; an empty or different supplier type becomes "1".
    m.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(tipo == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

// Runs the rules in two stages around the copy of the editor's bank fields, so the second stage
// sees the row with those fields filled in. A refusal at either stage aborts the post.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost()
{
    Dataset& m = d->Modalidades.Q_Titulo_Modalidade;
    if (!MainTable() || !MainTable()->active()) return;
    // Passed as a function, so the setting is read when a rule calls for it.
    const payables::ValidaDocumentoFavorecido validaDocumento = [] {
        return LeConfiguracao(QStringLiteral("validar_cnpj_cpf")).toInt() == 1;
    };
    payables::SituacaoModalidades situacao;
    situacao.bancos = payables::bancosModalidade(m);
    if (auto r = payables::verificaBancoPagador(m, validaDocumento)) recusaModalidadeTitulo(*r, d->F_Titulo_Pagar_Detalhe_Modalidade);

    // The bank-field grid of the modality editor into the row.
    if (d->F_Titulo_Pagar_Detalhe_Modalidade) d->F_Titulo_Pagar_Detalhe_Modalidade->SetaValorCampoBoleto(true);

    // Read again because the total from the insert may be out of date. The sum comes from stored
    // rows, so the values being posted are not in it yet.
    d->Q_Total_Modalidade.close();
    d->Q_Total_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    d->Q_Total_Modalidade.open();
    situacao.agendado = d->Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()
                      - d->Q_Total_Modalidade.fieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).asFloat();
    // Without an open editor the layout is an empty string, and the rules still run.
    situacao.leiautePagfor = d->F_Titulo_Pagar_Detalhe_Modalidade ? d->F_Titulo_Pagar_Detalhe_Modalidade->leiaute_pagfor() : QString();
    if (auto r = payables::verificaValoresEFormas(m, *MainTable(), situacao, validaDocumento))
        recusaModalidadeTitulo(*r, d->F_Titulo_Pagar_Detalhe_Modalidade);
}
