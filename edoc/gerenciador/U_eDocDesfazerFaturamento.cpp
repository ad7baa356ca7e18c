// "Desfazer Faturamento" of the load-list page and "Desfazer Manifestação" of the trip page:
// the billing of the ticked orders (or CT-e) undone in the database, each in a transaction of
// its own, with the check of which documents may be undone and the load list's formats; and
// the trip page's "Observações" button.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QVBoxLayout>

using namespace edoc::janela;

namespace {

// A ticked row of the load list, taken before anything is undone (the list is not reopened
// while the rows are walked).
struct LinhaDesfazerFaturamento {
    QVariant romaneio, pedido;
    double notaSaida = 0;
    bool reentrega = false;
};

// The field of the row, or null when the selection has no such column.
QVariant valorOuNuloFaturamento(db::Dataset& q, const QString& campo)
{
    db::Field* f = q.findField(campo);
    return f ? f->value() : QVariant();
}

// The outgoing invoice has rows of withheld ICMS-ST units.
bool possuiControleICMSSTFaturamento(double sequencial_nota_saida)
{
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :nota"));
    q.paramByName(QStringLiteral("nota")).setAsFloat(sequencial_nota_saida);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}

} // namespace

void TF_eDoc::criaDesfazerFaturamento()
{
    Private& p = *d;
    auto* romaneio = qobject_cast<QVBoxLayout*>(p.TabSheetRomaneio->layout());
    auto* desfazer = new ui::SpeedButton(p.TabSheetRomaneio, QStringLiteral("btnDesfazer"), QStringLiteral("Desfazer Faturamento"));
    if (romaneio)
        romaneio->insertWidget(0, desfazer);
    connect(desfazer, &QAbstractButton::clicked, this, [this] { ui::firewall([&] { btnDesfazerClick(); }); });
    p.Q_Romaneio.afterOpen = [this](db::Dataset& q) { Q_RomaneioAfterOpen(q); };
}

void TF_eDoc::Q_RomaneioAfterOpen(db::Dataset& q)
{
    if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
        f->displayFormat = QStringLiteral("#,0.00");
    if (db::Field* f = q.findField(QStringLiteral("PESO_BRUTO")))
        f->displayFormat = QStringLiteral("#,0.000");
    d->v_sequencial_romaneio_selecionado
        = q.isEmpty() ? 0 : int(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
}

void TF_eDoc::verificaSelecaoFaturamento(db::Query& selecao)
{
    int linhas = 0;
    QString situacaoRecusada;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        bool pedidoFaturado = false;
        try {
            const QVariant id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
            pedidoFaturado = BuscaValor(QStringLiteral("KORVA_MAT.NOTA_SAIDA"), QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                        QStringLiteral("ID_NOTA_FISCAL"), QString(), id)
                                 .toDouble()
                             > 0;
        } catch (const db::Error&) {
            pedidoFaturado = false;   // a selection of CT-e has no NF-e
        }
        const bool importado = valorOuNuloFaturamento(selecao, QStringLiteral("CTE_IMPORTADO_TERCEIRO")).toInt() == 1;
        const bool reentrega = valorOuNuloFaturamento(selecao, QStringLiteral("REENTREGA")).toString() == QStringLiteral("Sim");
        const QString situacao = valorOuNuloFaturamento(selecao, QStringLiteral("SITUACAO")).toString();
        if (pedidoFaturado || importado || reentrega || situacao == QLatin1String("D"))
            continue;
        situacaoRecusada = situacao.isEmpty() ? QStringLiteral(" ") : situacao;
    }
    const bool mdfe = paginaCorrenteDoTipo(QStringLiteral("mdfe")), cte = paginaCorrenteDoTipo(QStringLiteral("cte"), QStringLiteral("cte")) || paginaCorrenteDoTipo(QStringLiteral("cte"), QStringLiteral("viagem"));
    if (linhas == 0) {
        ui::dialogs().warning(mdfe  ? QStringLiteral("Selecione um MDFe para processeguir!")
                              : cte ? QStringLiteral("Selecione um CTe para prosseguir!")
                                    : QStringLiteral("Selecione uma nota para prosseguir!"));
        db::abort();
    }
    if (!situacaoRecusada.isEmpty()) {
        ui::dialogs().warning(mdfe  ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
                              : cte ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                                    : QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
        db::abort();
    }
}

void TF_eDoc::btnDesfazerClick()
{
    Private& p = *d;
    verificaSelecaoFaturamento(selecionarNFe());
    if (ui::dialogs().confirm(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    db::Query& lista = p.Q_Romaneio;
    if (lista.active() && !lista.isEmpty()) {
        const qint64 reentregas = lista.findField(QStringLiteral("QTDE_REENTREGA"))
                                      ? lista.fieldByName(QStringLiteral("QTDE_REENTREGA")).asInteger()
                                      : 0;
        if (reentregas > 0 && reentregas != d->V_QtdeReentradaSelecionado
            && ui::dialogs().confirm(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. "
                                                    "Deseja continuar?"),
                                     ui::Buttons::YesNo)
                   != ui::ModalResult::Yes)
            return;
    }
    habilitaBotoesNFe(false, false);

    std::vector<LinhaDesfazerFaturamento> linhas;
    for (lista.first(); !lista.eof(); lista.next()) {
        if (lista.fieldByName(QStringLiteral("SEL")).asInteger() != 1)
            continue;
        linhas.push_back({lista.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).value(),
                          lista.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value(),
                          lista.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat(),
                          lista.fieldByName(QStringLiteral("REENTREGA")).asString() == QStringLiteral("Sim")});
    }
    lista.first();

    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    for (const LinhaDesfazerFaturamento& l : linhas) {
        try {
            db::TransactionIfNone tx(banco);
            db::mainConnection().execute(QStringLiteral("BEGIN  KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio,"
                                                        " :sequencial_pedido); END;"),
                                         {l.romaneio, l.pedido});
            // The withheld ICMS-ST units the invoice used go back to their incoming items; the
            // row's own invoice is asked (not the first row's).
            const PassosDesfazerFaturamento& passos = d->passosDesfazerFaturamento;
            if (!l.reentrega
                && (passos.possuiControleICMSST ? passos.possuiControleICMSST(l.notaSaida) : possuiControleICMSSTFaturamento(l.notaSaida))) {
                if (passos.devolveControleICMSST) {
                    passos.devolveControleICMSST(l.notaSaida);
                } else {
                    atualizarUnidadesICMSSTRetido(QString::number(l.notaSaida, 'f', 0));
                    excluirControleICMSSTRetido(l.notaSaida);
                }
            }
            // The stock reclassification goes out once the database side is done, so a refusal
            // there posts nothing; a failed post rolls the undo back.
            if (passos.reclassificacao)
                passos.reclassificacao(l.romaneio.toString(), QStringLiteral("D"));
            else
                postarReclassificacaoDesfazer(l.romaneio.toString(), QStringLiteral("D"));
            tx.commit();
        } catch (...) {
            habilitaBotoesNFe(true, true);
            remarcarSelecao(selecionarNFe());
            throw;
        }
    }
    ui::dialogs().information(QStringLiteral("Processamento Concluído!"));
    remarcarSelecao(selecionarNFe());
    habilitaBotoesNFe(true, false);
}

