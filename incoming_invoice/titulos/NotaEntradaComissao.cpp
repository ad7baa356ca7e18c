/*
 * Ties an invoice to the closing it charges for and refuses a closing that does not fit. The sales
 * and purchase sides follow one path: the button opens a search limited to the supplier's
 * closings, writes the chosen id into the header row and calls the exit handler that also runs
 * when an id is typed. That handler is where an id gets checked, first with the SQL conditions it
 * shares with the search, then against the supplier's entity. A failed check goes through recusa,
 * which empties the column and throws. The editor's header dataset is the shared state, and
 * nothing is posted here.
 */
#include "incoming_invoice/titulos/NotaEntradaComissao.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"

#include "shell/C_PesquisaGlobal5.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;

namespace {


// Goes through qint64 because QString::number on a double keeps six significant digits: 1234567
// would become 1.23457e+06 and no longer name its row in the SQL text.
QString inteiro(double v) { return QString::number(qint64(v)); }

// Sales closings with a commission calculation, tied to no invoice other than :nota, created
// on or after the start of the closing process (`dia`: the start day without its time).
QString sqlFechamentoVenda(bool dia)
{
    // Fills %1 only. %2 stays for the caller, whose arg() takes the lowest number left and puts in
    // a number or the :nota placeholder. MAX gives null when no start is configured, and then no
    // closing passes. With a start at 14:00, dia admits closings from 00:00 of that day, otherwise
    // from 14:00. The <> %2 test keeps the invoice's own link from ruling out its closing when the
    // invoice is edited again.
    return QStringLiteral(
               "FROM KORVA_FIN.CONTA_CORRENTE_AGENTE A JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = A.CODIGO_REPRESENTANTE"
               " WHERE A.ID_HISTORICO_CALCULO_COMISSAO IS NOT NULL"
               "   AND A.DATA_CRIACAO >= (SELECT MAX(%1) FROM KORVA.CONFIG_KORVA)"
               "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_AGENTE = A.ID_CONTA_CORRENTE_AGENTE"
               "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> %2)")
        .arg(dia ? QStringLiteral("TRUNC(INICIO_FECHAMENTO_COMISSAO)") : QStringLiteral("INICIO_FECHAMENTO_COMISSAO"));
}

// Purchase closings of a type, of a species that does not make its own title, without a
// payable title, calculated or typed by hand ('E'), tied to no other invoice.
QString sqlFechamentoCompra(bool dia)
{
    // Leaves %2 (invoice) and %3 (type) open. The callers fill both with one arg(a, b), where a
    // goes to the lower number although %3 stands first in the text. LEFT JOIN with NVL lets a
    // closing without a species pass as one that makes no title.
    return QStringLiteral(
               "FROM KORVA_VEN.CONTA_CORRENTE_ENTIDADE C JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
               " LEFT JOIN KORVA_FIN.ESPECIE_COMISSAO S ON S.SEQUENCIAL_ESPECIE_COMISSAO = C.SEQUENCIAL_ESPECIE_COMISSAO"
               " WHERE C.TIPO = %3 AND NVL(S.GERAR_TITULO, 0) = 0 AND C.SEQUENCIAL_TITULO_PAGAR IS NULL"
               "   AND (C.ID_HISTORICO_COMISSAO_ENTIDADE IS NOT NULL OR C.ORIGEM = 'E')"
               "   AND C.DATA_CRIACAO >= (SELECT MAX(%1) FROM KORVA.CONFIG_KORVA)"
               "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_ENTIDADE = C.ID_CONTA_CORRENTE_ENTIDADE"
               "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> %2)")
        .arg(dia ? QStringLiteral("TRUNC(INI_FECHAMENTO_COMISSAO_COMPRA)") : QStringLiteral("INI_FECHAMENTO_COMISSAO_COMPRA"));
}

} // namespace

void AbaComissaoNota::Registra() { RegistraAbaUmaVez<AbaComissaoNota>(); }

AbaComissaoNota* AbaComissaoNota::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaComissaoNota>::Do(e); }

AbaComissaoNota::AbaComissaoNota(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    // From here on DoEditor finds this tab by its editor; the destructor takes the entry out
    // again.
    AbasPorEditor<AbaComissaoNota>::Entra(e, this);
    // Builds one row of label, edit and button in a panel and hands both controls back through the
    // reference parameters, so the handlers below may be attached only after it has run.
    const auto linha = [&](ui::Panel* painel, QWidget* rotulo, const char* nomeEdit, const char* campo, const char* nomeBotao,
                           ui::DBEdit*& edit, ui::SpeedButton*& botao) {
        // A panel that already has a horizontal layout keeps it and the row is appended; otherwise
        // the new layout installs itself on the panel given as its parent.
        auto* l = qobject_cast<QHBoxLayout*>(painel->layout());
        if (!l) {
            l = new QHBoxLayout(painel);
            l->setContentsMargins(0, 0, 0, 0);
        }
        l->addWidget(rotulo);
        edit = new ui::DBEdit(painel, QString::fromLatin1(nomeEdit));
        edit->setDataSource(e.DS_Nota_Entrada());
        edit->setDataField(QString::fromLatin1(campo));
        edit->setFixedWidth(90);
        botao = new ui::SpeedButton(painel, QString::fromLatin1(nomeBotao), QStringLiteral("..."));
        edit->setSearchButton(botao);   // F3
        l->addWidget(edit);
        l->addWidget(botao);
        l->addStretch(1);
    };
    linha(e.component<platform::ui::Panel>("PnlContaCorrente"), new ui::Label(e.component<platform::ui::Panel>("PnlContaCorrente"), QStringLiteral("LbContaCorrente"),
                                            QStringLiteral("Fechamento Comissão Venda")),
          "DBContaCorrente", "ID_CONTA_CORRENTE_AGENTE", "SbtContaCorrente", DBContaCorrente, SbtContaCorrente);
    linha(e.component<platform::ui::Panel>("Pnl_FechamentoComissaEntidade"), e.component<platform::ui::Label>("Lb_ComissaoEntidade"), "DBE_ComissaoEntidade", "ID_CONTA_CORRENTE_ENTIDADE",
          "b_comissaoentidade", DBE_ComissaoEntidade, b_comissaoentidade);
    DBContaCorrente->OnExit = [this] { DBContaCorrenteExit(); };
    DBE_ComissaoEntidade->OnExit = [this] { DBE_ComissaoEntidadeExit(); };
    // recusa throws db::Abort, and Qt does not support exceptions leaving a slot, so both click
    // handlers run inside the firewall.
    QObject::connect(SbtContaCorrente, &QAbstractButton::clicked, SbtContaCorrente,
                     [this] { ui::firewall([&] { SbtContaCorrenteClick(); }); });
    QObject::connect(b_comissaoentidade, &QAbstractButton::clicked, b_comissaoentidade,
                     [this] { ui::firewall([&] { b_comissaoentidadeClick(); }); });
}

AbaComissaoNota::~AbaComissaoNota() { AbasPorEditor<AbaComissaoNota>::Sai(m_e); }

QString AbaComissaoNota::TipoCompra() const
{
    // The commission flag wins when both purchase flags are set. With neither set the answer is
    // still FG, so the callers test the flags before they use it.
    return m_e.valida_comissao_compra() ? QStringLiteral("CG") : QStringLiteral("FG");
}

bool AbaComissaoNota::semFornecedor() const
{
    // A missing header counts as a missing supplier. A false result therefore also tells the click
    // handlers that Cabecalho() is not null, which they rely on when they dereference it.
    db::Dataset* h = m_e.Cabecalho();
    if (h && !h->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).isNull())
        return false;
    ui::dialogs().warning(QStringLiteral("Informe o Fornecedor!"));
    if (m_e.component<platform::ui::DBEdit>("DBEdit1")->isEnabled() && ui::canFocus(m_e.component<platform::ui::DBEdit>("DBEdit1")))
        m_e.component<platform::ui::DBEdit>("DBEdit1")->setFocus();
    return true;
}

// Does not return. The callers have no return of their own after it and would otherwise go on with
// an entity they did not find.
void AbaComissaoNota::recusa(ui::DBEdit* edit, const char* coluna, const QString& aviso)
{
    ui::dialogs().warning(aviso);
    db::Dataset& h = *m_e.Cabecalho();
    // A field can change only while the row is in edit state; clearing it keeps the refused id
    // from being saved later with the row.
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QString::fromLatin1(coluna)).clear();
    if (ui::canFocus(edit))
        edit->setFocus();
    throw db::Abort();
}

void AbaComissaoNota::SbtContaCorrenteClick()
{
    // The supplier test stands first, so its warning appears even when the category takes no sales
    // commission.
    if (semFornecedor() || !m_e.valida_comissao() || !F_PesquisaGlobal5)
        return;
    db::Dataset& h = *m_e.Cabecalho();
    // The search gets finished SQL text, so both numbers go in as digits. Each arg() works on its
    // own piece before the pieces are joined: the first fills the fragment's %2, the last fills
    // the supplier's %1. Joining first would swap the two values, since arg() starts at the lowest
    // number.
    const QString sql = QStringLiteral("SELECT R.CODIGO_REPRESENTANTE \"Código Representante\", R.NOME_FANTASIA \"Nome Fantasia\","
                                       " A.VALOR \"Valor\", A.ID_CONTA_CORRENTE_AGENTE \"Código Fechamento Comissão\" ")
                        + sqlFechamentoVenda(true).arg(inteiro(h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat()))
                        + QStringLiteral(" AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F"
                                         " WHERE F.CODIGO_FORNECEDOR = %1)")
                              .arg(inteiro(h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat()));
    const QVariant id = F_PesquisaGlobal5->Open(sql, 4, 1, 1, pgStyle::pgWordSearch);
    if (db::isNull(id))
        return;
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setValue(id);
    // Setting the field by code does not leave the edit, so the check is called here; it can still
    // refuse the row just picked.
    DBContaCorrenteExit();
}

void AbaComissaoNota::DBContaCorrenteExit()
{
    db::Dataset& h = *m_e.Cabecalho();
    const QVariant id = h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).value();
    // An empty id is accepted, so the user can remove the link without a warning.
    if (!m_e.valida_comissao() || db::isNull(id) || id.toString().trimmed().isEmpty())
        return;
    // Here %2 becomes a bind placeholder, and the start counts with its time of day. No row can
    // mean an unknown id, a closing created too early or one tied to another invoice; a single
    // message covers them.
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT R.ID_ENTIDADE ")
                                + sqlFechamentoVenda(false).arg(QStringLiteral(":nota"))
                                + QStringLiteral(" AND A.ID_CONTA_CORRENTE_AGENTE = :id"));
    st->bind(QStringLiteral("NOTA"), h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    st->bind(QStringLiteral("ID"), id);
    st->execute();
    const bool achou = st->next();
    const QVariant entidade = achou ? st->value(0) : QVariant();
    // The entity is copied out first, so the statement can be released before recusa opens a
    // dialog and throws.
    st.reset();
    if (!achou)
        recusa(DBContaCorrente, "ID_CONTA_CORRENTE_AGENTE",
               QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!"));
    const QVariant doFornecedor = db::mainConnection().scalar(
        QStringLiteral("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1"),
        {h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value()});
    // Nulls are refused explicitly because toLongLong() turns a null into 0, and two missing
    // entities would then compare as equal.
    if (db::isNull(entidade) || db::isNull(doFornecedor) || entidade.toLongLong() != doFornecedor.toLongLong())
        recusa(DBContaCorrente, "ID_CONTA_CORRENTE_AGENTE",
               QStringLiteral("Fornecedor informado na nota diferente do representante informado no fechamento da comissão!"));
}

void AbaComissaoNota::b_comissaoentidadeClick()
{
    // Either purchase flag opens the search; TipoCompra then narrows it to one type of closing.
    if (semFornecedor() || !(m_e.valida_comissao_compra() || m_e.valida_fechamento_frete_compra()) || !F_PesquisaGlobal5)
        return;
    db::Dataset& h = *m_e.Cabecalho();
    // The type enters the text as a quoted literal, which works because TipoCompra returns nothing
    // but CG or FG. The order of the two arguments matters: invoice for %2, then type for %3.
    const QString sql = QStringLiteral("SELECT C.ID_ENTIDADE \"Código Entidade\", E.NOME \"Nome Fantasia\", C.VALOR \"Valor\","
                                       " C.ID_CONTA_CORRENTE_ENTIDADE \"Código Fechamento Comissão\" ")
                        + sqlFechamentoCompra(true)
                              .arg(inteiro(h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat()),
                                   QStringLiteral("'%1'").arg(TipoCompra()))
                        + QStringLiteral(" AND C.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F"
                                         " WHERE F.CODIGO_FORNECEDOR = %1)")
                              .arg(inteiro(h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat()));
    const QVariant id = F_PesquisaGlobal5->Open(sql, 4, 1, 1, pgStyle::pgWordSearch);
    if (db::isNull(id))
        return;
    if (!h.isEditing())
        h.edit();
    h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setValue(id);
    DBE_ComissaoEntidadeExit();
}

void AbaComissaoNota::DBE_ComissaoEntidadeExit()
{
    db::Dataset& h = *m_e.Cabecalho();
    const QVariant id = h.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).value();
    if (!(m_e.valida_comissao_compra() || m_e.valida_fechamento_frete_compra()) || db::isNull(id)
        || id.toString().trimmed().isEmpty())
        return;
    // Read once, so that the query and the wording of a refusal speak of the same type.
    const QString tipo = TipoCompra();
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT C.ID_ENTIDADE ")
                                + sqlFechamentoCompra(false).arg(QStringLiteral(":nota"), QStringLiteral(":tipo"))
                                + QStringLiteral(" AND C.ID_CONTA_CORRENTE_ENTIDADE = :id"));
    st->bind(QStringLiteral("TIPO"), tipo);
    st->bind(QStringLiteral("NOTA"), h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    st->bind(QStringLiteral("ID"), id);
    st->execute();
    const bool achou = st->next();
    const QVariant entidade = achou ? st->value(0) : QVariant();
    st.reset();
    // The query cannot tell why it found nothing, so the message lists the causes that its
    // conditions stand for: not closed yet, tied to another invoice, the start date, or a species
    // that makes its own title.
    if (!achou) {
        const bool comissao = tipo == QLatin1String("CG");
        recusa(DBE_ComissaoEntidade, "ID_CONTA_CORRENTE_ENTIDADE",
               QStringLiteral("Código de Fechamento não Localizado!\nVerifique se ")
                   + (comissao ? QStringLiteral("a Comissão Compra foi fechada ou ") : QStringLiteral("o Frete Compra foi fechado ou "))
                   + QStringLiteral("\nSe este fechamento já foi relacionado a um outra Nota Entrada ou \nSe está setado a Data de"
                                    " Início do Processo de Fechamento de ")
                   + (comissao ? QStringLiteral("Comissão de Compra") : QStringLiteral("Frete Compra"))
                   + QStringLiteral(" no Config do Sistema ou \nSe a Espécie de Comissão de Fechamento está configurada para"
                                    " gerar título a pagar!"));
    }
    const QVariant doFornecedor = db::mainConnection().scalar(
        QStringLiteral("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1"),
        {h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value()});
    // Unlike in the sales check, entidade needs no null test: the query joins ENTIDADE on
    // C.ID_ENTIDADE, so a row that was found has one. A supplier without an entity is refused.
    if (db::isNull(doFornecedor) || entidade.toLongLong() != doFornecedor.toLongLong())
        recusa(DBE_ComissaoEntidade, "ID_CONTA_CORRENTE_ENTIDADE",
               QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!"));
}
