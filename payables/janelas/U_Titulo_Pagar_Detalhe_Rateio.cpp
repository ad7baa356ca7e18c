// TF_Titulo_Pagar_Detalhe: the cost lines' checks of the unified chart of accounts (the
// user's accounts and objects, the objects an account takes, the account's visibility),
// the object of the user for the account, the minimum due period of the line's account,
// and the distribution tables that fill a title's lines.
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/ApoioJanelas.h"

#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/ContaContabil.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;
using platform::db::DatasetState;
using platform::db::Field;
using platform::ui::ModalResult;

namespace {

using payables::apoio::conexao;

using payables::apoio::vazio;

// Warns and aborts the operation under way. It never returns, so the checks below need no return
// value: the line after a call runs only if the check passed.
[[noreturn]] void recusa(const QString& texto)
{
    ui::dialogs().warning(texto);
    db::abort();
}

// The same as recusa, with an error box instead of a warning.
[[noreturn]] void recusaComErro(const QString& texto)
{
    ui::dialogs().error(texto);
    db::abort();
}

// The user's active cost objects, with the ledger accounts they are linked to (E, CC) and
// the expense account of the same number (EM).
const char* const kObjetosContasDoUsuario =
    " FROM korva_ger.objeto_custo O"
    " JOIN korva_ger.objeto_custo_funcionario C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
    " JOIN korva_rh.funcionario F ON F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO AND F.USERNAME = USER"
    " %1 JOIN korva_fis.conta_contabil_objeto_custo E ON E.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
    " %1 JOIN korva_fis.conta_contabil CC ON CC.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND CC.CONTA = E.CONTA"
    " JOIN korva_ger.empenho EM ON EM.CODIGO_EMPENHO = CC.CONTA"
    " WHERE O.ATIVO = 1";

// Runs a counting query and returns the number; a null result reads as 0, which the callers treat
// as nothing found.
int conta(const QString& sql, const std::vector<QVariant>& valores) { return conexao().scalar(sql, valores).toInt(); }

} // namespace

// Checks the cost line in one of three steps: 1, the user's right to the account and, if filled,
// the object; 2, the link between object and account, whoever the user is; 3, the user's right to
// the object for this account. Each refusal also needs the account to have more than one object,
// so one with a single object or none passes every step.
void TF_Titulo_Pagar_Detalhe::verificaLinhaUnificada(int passo)
{
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    const QVariant empenho = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    const QVariant objeto = l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    // An account with more than one cost object of its own is checked object by object.
    const bool muitos = objetosDaConta(empenho) > 1;
    const QString usuario = QString::fromLatin1(kObjetosContasDoUsuario);
    if (passo == 1) {
        // An empty account matches any account through NVL, so the count then only asks whether
        // the user has an account at all.
        if (conta(QStringLiteral("SELECT COUNT(*)") + usuario.arg(QStringLiteral("LEFT"))
                      + QStringLiteral(" AND EM.CODIGO_EMPENHO = NVL(:1, EM.CODIGO_EMPENHO)"),
                  {empenho})
                == 0
            && muitos)
            recusa(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"));
        // An empty object is accepted in this step. The marker in the shared text is replaced by
        // nothing here, which makes both joins to the ledger tables plain ones, where the check
        // above uses LEFT.
        if (!vazio(objeto)
            && conta(QStringLiteral("SELECT COUNT(*)") + usuario.arg(QString())
                         + QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :1 AND EM.CODIGO_EMPENHO = NVL(:2, EM.CODIGO_EMPENHO)"),
                     {objeto, empenho})
                   == 0
            && muitos)
            recusa(QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no"
                                  " Plano de Contas Unificado, aba Objeto Custo!"));
    } else if (passo == 2) {
        // An empty object is looked up as 0 here, unlike in steps 1 and 3, which skip the object
        // check when none is filled.
        if (conta(QStringLiteral("SELECT COUNT(*) FROM korva_fis.conta_contabil_objeto_custo E WHERE E.CODIGO_OBJETO_CUSTO = NVL(:1, 0)"
                                 " AND E.CONTA = :2"),
                  {objeto, empenho})
                == 0
            && muitos)
            recusa(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"));
    } else if (passo == 3 && !vazio(objeto) && muitos
               && conta(QStringLiteral("SELECT COUNT(*)") + usuario.arg(QStringLiteral("LEFT"))
                            + QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :1 AND CC.CONTA = :2"),
                        {objeto, empenho})
                      == 0) {
        recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
    }
}

// Returns the number that decides whether verificaLinhaUnificada refuses: with 3 objects the line
// is checked, with 1 it is not. The company is that of the title, not of the line.
int TF_Titulo_Pagar_Detalhe::objetosDaConta(const QVariant& empenho) const
{
    // The objects of the ledger account the line's account reads as (the company's own, else
    // its head office's), not those of both added up.
    return contabil::LeContaContabil(empenho, MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()).possui_objeto_custo;
}

void TF_Titulo_Pagar_Detalhe::verificaObjetoDoUsuarioNaConta()
{
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    const QVariant objeto = l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    // A line without an object has nothing to check; whether one is required is not decided here.
    if (vazio(objeto)) return;
    if (d->plano_contas_unificado != 0) {
        verificaLinhaUnificada(3);
        return;
    }
    // One count covers both conditions without the unified chart: the object is assigned to the
    // user, and it is linked to the line's account in the title's company. If either is lacking
    // the count is 0, hence the message that names both.
    if (conta(QStringLiteral("SELECT COUNT(*) FROM korva_ger.objeto_custo_funcionario C"
                             " JOIN korva_rh.funcionario F ON F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO AND F.USERNAME = USER"
                             " WHERE C.CODIGO_OBJETO_CUSTO = :1 AND EXISTS (SELECT 1 FROM korva_ger.empenho_conta EC"
                             " WHERE EC.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPENHO = :2 AND EC.CODIGO_EMPRESA = :3)"),
              {objeto, l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value(), MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()})
        == 0)
        recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
}

void TF_Titulo_Pagar_Detalhe::verificaPrazoMinimoDaLinha()
{
    double prazo = 0;
    // PrazoMinimo returns the minimum and fills prazo with the title's own period. The text passed
    // is the condition on the account, and :2 is the second value of the list, so the order of the
    // two values matters.
    const int minimo = PrazoMinimo(QStringLiteral("= :2"),
                                   {MainTable()->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value(),
                                    d->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value()},
                                   prazo);
    // A minimum of 0 means no limit. With a minimum of 10, a period of 9 is refused and one of 10
    // is accepted.
    if (minimo > 0 && prazo < minimo) {
        ui::dialogs().information(QStringLiteral("O prazo de vencimento deve ser maior que %1 dias!").arg(minimo));
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::verificaContaDaLinha()
{
    // Does nothing until the cost line's window has been created and works with the unified chart.
    if (!d->F_Titulo_Pagar_Detalhe_Custo || d->F_Titulo_Pagar_Detalhe_Custo->plano_contas_unificado() != 1) return;
    db::Query& l = d->Q_Custo_Titulo_Pagar;
    const QVariant empenho = l.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    // This call comes before Q_ContaContabil() is read below, so that the data used belongs to the
    // account of the current line.
    d->F_Titulo_Pagar_Detalhe_Custo->verifica_conta_contabil(empenho);
    const contabil::ContaContabil& cc = d->F_Titulo_Pagar_Detalhe_Custo->Q_ContaContabil();
    // An account that has objects accepts only an active one linked to it. The company is the one
    // of the ledger account that was read, which need not be the title's own.
    if (cc.possui_objeto_custo >= 1
        && conta(QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) FROM korva_fis.conta_contabil_objeto_custo E"
                                " JOIN korva_ger.objeto_custo O ON O.CODIGO_OBJETO_CUSTO = E.CODIGO_OBJETO_CUSTO"
                                " WHERE E.CODIGO_EMPRESA = :1 AND E.CONTA = :2 AND E.CODIGO_OBJETO_CUSTO = :3 AND O.ATIVO = 1"),
                 {cc.codigo_empresa, empenho.toString().trimmed(), l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value()})
               == 0)
        recusaComErro(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    // An account that exists but has no cost centre keeps no object, so code and description are
    // emptied together and the line does not show the name of an object it no longer has.
    if (cc.existe && cc.possui_centro_custo == 0) {
        l.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
        l.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).clear();
    }
    // An empty account is let through; the visibility check below only makes sense for a filled
    // one.
    if (vazio(empenho)) return;
    // Visible to the financial module: an active financial expense account of an expense or
    // non-operating group, whose ledger account of the same number, of the title's company
    // or of the company it is a branch of, has no sub-accounts.
    const QVariant empresa = MainTable()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    // The title's company is passed twice because the query uses it under two markers: as the
    // ledger account's own company and as the branch whose parent company is looked up.
    if (conta(QStringLiteral("SELECT COUNT(*) FROM korva_ger.empenho EM JOIN korva_ger.grupo_empenho G ON G.CODIGO_GRUPO_EMPENHO = EM.CODIGO_GRUPO_EMPENHO"
                             " WHERE EM.CODIGO_EMPENHO = :1 AND EM.ATIVO = 1 AND EM.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I')"
                             " AND EXISTS (SELECT 1 FROM korva_fis.conta_contabil CC WHERE CC.CONTA = EM.CODIGO_EMPENHO"
                             " AND (CC.CODIGO_EMPRESA = :2 OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM korva_fis.filial FI"
                             " WHERE FI.CODIGO_EMPRESA_FILIAL = :3)) AND korva_fis.pkg_conta_contabil.possui_filhos(CC.CODIGO_EMPRESA, CC.CONTA) = 0)"),
              {empenho, empresa, empresa})
        == 0)
        recusaComErro(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de"
                                     " Plano de Contas! "));
}

// ------------------------------------------------------------------ distribution tables

void TF_Titulo_Pagar_Detalhe::montaTabelaRateio()
{
    // Builds the strip that applies a distribution table to the title: the table's number, its
    // search, its description and the button that applies it.
    d->Panel12 = new ui::Panel(d->TabSheet2, QStringLiteral("Panel12"));
    auto* h = new QHBoxLayout(d->Panel12);
    h->addWidget(new ui::Label(d->Panel12, QString(), QStringLiteral("Tabela")));
    d->Edit2 = new ui::Edit(d->Panel12, QStringLiteral("Edit2"));
    d->SpeedButton4 = new ui::SpeedButton(d->Panel12, QStringLiteral("SpeedButton4"), QStringLiteral("..."));
    d->Label44 = new ui::Label(d->Panel12, QStringLiteral("Label44"), QString());
    d->SpeedButton5 = new ui::SpeedButton(d->Panel12, QStringLiteral("SpeedButton5"), QStringLiteral("Aplicar"));
    h->addWidget(d->Edit2);
    h->addWidget(d->SpeedButton4);
    h->addWidget(d->Label44, 1);
    h->addWidget(d->SpeedButton5);
    // Position 0 puts the strip above what the tab already holds. On a tab without a vertical
    // layout it is still created, but not inserted in any.
    if (auto* v = qobject_cast<QVBoxLayout*>(d->TabSheet2->layout())) v->insertWidget(0, d->Panel12);
    // Stays hidden until ajustaPlanoUnificado finds the unified chart in use.
    d->Panel12->setVisible(false);
    AoClicar(d->SpeedButton4, this, [this] { SpeedButton4Click(); });
    AoClicar(d->SpeedButton5, this, [this] { SpeedButton5Click(); });
    ui::connectSearchKey(d->Edit2, d->SpeedButton4);
    // editingFinished fires on Enter as well as when the focus leaves, so the description follows
    // the number in both cases.
    connect(d->Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Exit(); });
}

void TF_Titulo_Pagar_Detalhe::ajustaPlanoUnificado()
{
    // Needs plano_contas_unificado to be set already, and must be called again if it changes,
    // since nothing here watches it.
    const bool unificado = d->plano_contas_unificado == 1;
    d->Panel12->setVisible(unificado);
    if (ui::GridColumn* c = d->DBGrid2->column(QStringLiteral("DESCRICAO_EMPENHO"))) {
        c->caption = unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
        // The caption is a plain member of the column, so the grid has to be told that it changed.
        d->DBGrid2->columnsChanged();
    }
}

void TF_Titulo_Pagar_Detalhe::SpeedButton4Click()
{
    ui::focusControl(d->Edit2);
    if (!F_PesquisaGlobal5) return;
    const QVariant r = F_PesquisaGlobal5->Open(QStringLiteral("SELECT /*PRG #4044*/ ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\""
                                                              " FROM korva_ger.tabela_rateio"),
                                               1, 2, 1, pgStyle::pgWordSearch);
    // A closed or empty search leaves the number and description as they were.
    if (!r.isValid() || db::isNull(r) || r.toString().isEmpty()) return;
    d->Edit2->setText(r.toString());
    // Text set by code does not fire editingFinished, so the description is looked up by hand.
    Edit2Exit();
}

void TF_Titulo_Pagar_Detalhe::Edit2Exit()
{
    // Only a whole number is looked up. Text such as "12a", or an empty edit, just blanks the
    // description without a message; the number is checked with one when the table is applied.
    bool numero = false;
    const qlonglong tabela = d->Edit2->text().trimmed().toLongLong(&numero);
    d->Label44->setText(numero ? BuscaValor(QStringLiteral("KORVA_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                         QStringLiteral("ID_TABELA_RATEIO"), QString(), tabela)
                                  .toString()
                            : QString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton5Click()
{
    db::Query& t = *MainTable();
    const Field& valor = t.fieldByName(QStringLiteral("VALOR"));
    // The stored value is compared with the one on screen to find out whether the title has to be
    // saved before the lines are made.
    const QVariant guardado = conexao().scalar(QStringLiteral("SELECT VALOR FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                                               {t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value()});
    // The lines go to the stored title: it is saved first.
    if (t.state() == DatasetState::Insert || valor.asFloat() != guardado.toDouble()
        || (t.state() == DatasetState::Edit && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull())) {
        // The list's utiliza_devolucao setting decides which of the two saving methods is used;
        // either way the record is put back into editing afterwards.
        if (d->Lista.utiliza_devolucao() != 0) Gravar(t);
        else Grava();
        if (!t.isEditing()) t.edit();
    }
    const QString texto = d->Edit2->text().trimmed();
    // With no table typed the method ends quietly, but the title has already been saved by then if
    // it needed to be.
    if (texto.isEmpty()) return;
    bool numero = false;
    const qlonglong tabela = texto.toLongLong(&numero);
    // Raised as a database error, so the user sees which text was refused and no distribution is
    // made.
    if (!numero) throw db::Error(QStringLiteral("'%1' não é um número válido").arg(texto));
    // The question shows the description in Label44, not the number, so it relies on Edit2Exit
    // having run for the number now in the edit.
    if (ui::dialogs().confirm(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela %1?").arg(d->Label44->text()))
        != ModalResult::Yes)
        return;
    // p_id_tabela_rateio, p_sequencial_titulo_pagar
    conexao().execute(QStringLiteral("BEGIN korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:1, :2); COMMIT; END;"),
                      {tabela, t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value()});
    // The routine writes the lines in the database, past the open query, so they appear only after
    // the list is read again. Its block commits by itself, so cancelling the title's edit later
    // does not take them back.
    AbreCustos();
}
