// The title editor's currency side: the day's quotation of a foreign currency on the first
// tab, the exchange-closing panel, the currency panels of the payment history, the value
// exit of a new title with the rate of its currency, and the portfolio value ("Valor
// Carteira") kept while the payment instructions are listed.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/ApoioJanelas.h"
#include "payables/janelas/HistoricoPagamentoTitulo.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/titulos/ValorLiquido.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace platform;
namespace ui = platform::ui;
using platform::db::DatasetState;
using platform::db::Field;

namespace {

using payables::apoio::conexao;
using payables::apoio::vazio;

using payables::apoio::layoutDe;

// Builds a text control bound to one field of the given data source and returns it for the caller
// to place in a layout. Both names are read as Latin-1, so they must stay plain ASCII.
ui::DBText* textoDe(QWidget* pai, const char* nome, db::DataSource* ds, const char* campo)
{
    auto* t = new ui::DBText(pai, QString::fromLatin1(nome));
    t->setDataSource(ds);
    t->setDataField(QString::fromLatin1(campo));
    return t;
}

// Two currency codes are the same currency (an empty code is none).
bool mesmaMoeda(const QVariant& a, const QVariant& b)
{
    // Codes are compared as whole numbers, so the text "2" and the number 2.0 match. An empty code
    // on either side gives false, so a caller that negates the result must test its own code for
    // emptiness first, as ajustaCotacaoDia does.
    return !vazio(a) && !vazio(b) && qint64(a.toDouble()) == qint64(b.toDouble());
}

// Heights and widths of the history tab's panels; their left positions are the layout's.
constexpr int kAlturaPaineis = 176;
// These fit the fixed positions in ajustaPaineisMoeda: the legend ends at 180 and the national
// panel starts at 185; the quotation spans 602 to 678 and the foreign panel 680 to 930. Changing a
// width means checking the left positions there and in montaMoeda.
constexpr int kLarguraLegenda = 180;
constexpr int kLarguraCotacao = 76;
constexpr int kLarguraEstrangeira = 250;

} // namespace

// ------------------------------------------------------------------ layout

void TF_Titulo_Pagar_Detalhe::montaMoeda()
{
    db::DataSource* ds = &d->Lista.DS_TituloPagar();
    // Copies the text Q_Baixa holds at this moment, so the query must have its SQL before this
    // method runs.
    d->sql_baixa = d->Q_Baixa.sql().text();

    // First tab: the day's quotation and the exchange closing.
    auto* cotacao = new QHBoxLayout;
    d->Label45 = new ui::Label(d->TabSheet1, QStringLiteral("Label45"), QStringLiteral("Cotação Dia"));
    d->DBText28 = textoDe(d->TabSheet1, "DBText28", ds, "COTACAO_DIA");
    cotacao->addWidget(d->Label45);
    cotacao->addWidget(d->DBText28);
    cotacao->addStretch();
    layoutDe(d->TabSheet1)->addLayout(cotacao);
    d->pnlFechamentoCambio = new ui::GroupBox(d->TabSheet1, QStringLiteral("pnlFechamentoCambio"), QStringLiteral("Fechamento Câmbio"));
    auto* fechamento = new QFormLayout(d->pnlFechamentoCambio);
    d->cxDBDateEdit1 = new ui::DBDateEdit(d->pnlFechamentoCambio, QStringLiteral("cxDBDateEdit1"));
    d->cxDBDateEdit1->setDataSource(ds);
    d->cxDBDateEdit1->setDataField(QStringLiteral("DATA_FECHAMENTO_CAMBIO"));
    fechamento->addRow(QStringLiteral("Data"), d->cxDBDateEdit1);
    d->DBEdit3 = new ui::DBEdit(d->pnlFechamentoCambio, QStringLiteral("DBEdit3"));
    d->DBEdit3->setDataSource(ds);
    d->DBEdit3->setDataField(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"));
    fechamento->addRow(QStringLiteral("Valor"), d->DBEdit3);
    layoutDe(d->TabSheet1)->addWidget(d->pnlFechamentoCambio);
    // All three start hidden. ajustaCotacaoDia and ajustaFechamentoCambio show them once a title
    // is loaded, and the latter falls back on the panel's present state when the configuration has
    // no row.
    d->Label45->setVisible(false);
    d->DBText28->setVisible(false);
    d->pnlFechamentoCambio->setVisible(false);

    // Instructions tab: the part of the value no live instruction covers yet.
    auto* carteira = new QHBoxLayout;
    carteira->addWidget(new ui::Label(d->TabSheet4, QString(), QStringLiteral("Valor Carteira")));
    d->DBTextValorCarteira = textoDe(d->TabSheet4, "DBTextValorCarteira", ds, "VALOR_CARTEIRA");
    carteira->addWidget(d->DBTextValorCarteira);
    carteira->addStretch();
    layoutDe(d->TabSheet4)->addLayout(carteira);
    // Each opening of the instruction list recalculates the portfolio value and the state of the
    // controls that depend on it.
    d->Modalidades.Q_Titulo_Modalidade.afterOpen = [this](db::Dataset&) { Q_Titulo_ModalidadeAfterOpen(); };

    // History tab: legend, quotation and foreign currency beside the national panel.
    d->pLegenda = new ui::Panel(d->pPaineisMoeda, QStringLiteral("pLegenda"));
    d->pLegenda->setGeometry(0, 0, kLarguraLegenda, kAlturaPaineis);
    auto* legenda = new QVBoxLayout(d->pLegenda);
    legenda->addWidget(new ui::Label(d->pLegenda, QString(), QStringLiteral("Legenda")));
    legenda->addWidget(new ui::Label(d->pLegenda, QStringLiteral("lbLiquidacao"), QStringLiteral("Liquidação")));
    auto* estorno = new ui::Label(d->pLegenda, QStringLiteral("lbEstorno"), QStringLiteral("Estorno"));
    estorno->setStyleSheet(QStringLiteral("color: red"));
    legenda->addWidget(estorno);
    legenda->addStretch();

    d->pCotacao = new ui::Panel(d->pPaineisMoeda, QStringLiteral("pCotacao"));
    // The panels are placed by coordinates, not by a layout of their parent, so ajustaPaineisMoeda
    // can move and resize them when the currency changes.
    d->pCotacao->setGeometry(602, 0, kLarguraCotacao, kAlturaPaineis);
    auto* cot = new QVBoxLayout(d->pCotacao);
    cot->addWidget(new ui::Label(d->pCotacao, QString(), QStringLiteral("Cotação")));
    cot->addWidget(textoDe(d->pCotacao, "DBTextValorCambio", ds, "VALOR_CAMBIO"));
    cot->addWidget(textoDe(d->pCotacao, "DBTextCotacaoHoje", ds, "COTACAO_HOJE"));
    cot->addStretch();

    d->pMoedaEstrangeira = new ui::Panel(d->pPaineisMoeda, QStringLiteral("pMoedaEstrangeira"));
    d->pMoedaEstrangeira->setGeometry(680, 0, kLarguraEstrangeira, kAlturaPaineis);
    auto* est = new QFormLayout(d->pMoedaEstrangeira);
    est->addRow(QStringLiteral("Original"), textoDe(d->pMoedaEstrangeira, "DBTextTotalEstrangeira", ds, "VALOR_TOTAL"));
    est->addRow(QStringLiteral("Atualizado"), textoDe(d->pMoedaEstrangeira, "DBTextAtualizadoEstrangeira", ds, "VALOR_ATUALIZADO_DOLAR"));
    est->addRow(QStringLiteral("Liquidado"), textoDe(d->pMoedaEstrangeira, "DBTextLiquidadoEstrangeira", ds, "VALOR_LIQUIDO_DOLAR"));
    // A title counts as national until ajustaPaineisMoeda(true) is called, so the legend and the
    // national panel stand alone at first.
    d->pCotacao->setVisible(false);
    d->pMoedaEstrangeira->setVisible(false);

    // The exchange rate of the title's currency on its emission date (VALOR_CAMBIO: the
    // title's own rate for a contract title, origin T).
    d->Q_Cotacao.setSql(QStringLiteral(
        "SELECT CASE WHEN :ORIGEM = 'T' THEN :VALOR ELSE korva_fin.valor_indice(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,"
        " korva_fin.valor_indice(:CODIGO_INDICE, :HOJE) COTACAO_HOJE FROM DUAL"));
    // The parameters are filled from the current title on every opening. A caller that changed the
    // title's currency or date has to close and open the query again to get new rates.
    d->Q_Cotacao.beforeOpen = [this](db::Dataset&) { Q_CotacaoBeforeOpen(); };
    // The formats are set after opening, when the fields of the result can be looked up; a column
    // that is not found is passed over.
    d->Q_Cotacao.afterOpen = [this](db::Dataset&) {
        for (const char* c : {"VALOR_CAMBIO", "COTACAO_HOJE"})
            if (Field* f = d->Q_Cotacao.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral(",0.00");
    };
}

// ------------------------------------------------------------------ quotation and closing

void TF_Titulo_Pagar_Detalhe::Q_CotacaoBeforeOpen()
{
    // HOJE receives the title's DATA_EMISSAO, so both columns of the query are rates of the
    // emission date, except that origin T gets back the VALOR_CAMBIO already in the record. The
    // rate of the server's current day comes from retornaValorIndice instead.
    const db::Query& t = *MainTable();
    d->Q_Cotacao.paramByName(QStringLiteral("ORIGEM")).setAsString(t.fieldByName(QStringLiteral("ORIGEM")).asString());
    d->Q_Cotacao.paramByName(QStringLiteral("VALOR")).setAsFloat(t.fieldByName(QStringLiteral("VALOR_CAMBIO")).asFloat());
    d->Q_Cotacao.paramByName(QStringLiteral("HOJE")).setValue(t.fieldByName(QStringLiteral("DATA_EMISSAO")).value());
    d->Q_Cotacao.paramByName(QStringLiteral("CODIGO_INDICE")).setValue(t.fieldByName(QStringLiteral("CODIGO_INDICE")).value());
}

// Asks the database for the currency's rate on the server's date, at midnight. With no rate it
// answers 1.0, so a multiplication leaves the value as it was: 500 stays 500 instead of becoming
// 0.
double TF_Titulo_Pagar_Detalhe::retornaValorIndice(const QVariant& indice)
{
    const QVariant v = conexao().scalar(QStringLiteral("SELECT korva_fin.valor_indice(:1, :2) FROM DUAL"),
                                        {indice, DataHoraServidor().date().startOfDay()});
    return vazio(v) ? 1.0 : v.toDouble();
}

// The updated value today of a stored title in the national currency, as the title list
// reads it. A foreign-currency title keeps the list's national conversion (the routine counts
// in the title's own currency), and a title not yet stored keeps what the value exit put
// there (the routine knows nothing of it).
void TF_Titulo_Pagar_Detalhe::atualizaValorAtualizado()
{
    // Works only on a record already being edited and never starts an edit itself, so calling it
    // on a title opened for reading changes nothing.
    db::Query& t = *MainTable();
    if (!t.isEditing()) return;
    const QVariant chave = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
    if (vazio(chave)) return;
    if (!mesmaMoeda(t.fieldByName(QStringLiteral("CODIGO_INDICE")).value(), LeConfiguracao(QStringLiteral("MOEDA_NACIONAL"))))
        return;
    const QVariant v = conexao().scalar(
        QStringLiteral("SELECT korva_fin.pkg_titulo_pagar.valor_atualizado(:1, :2) FROM DUAL"),
        {chave, DataHoraServidor().date().startOfDay()});
    if (vazio(v)) return;
    Field& f = t.fieldByName(QStringLiteral("VALOR_ATUALIZADO"));
    // The field is assigned only when the figure differs, so a value that is already current is
    // not written over.
    if (f.asFloat() != v.toDouble()) f.setAsFloat(v.toDouble());
}

QString TF_Titulo_Pagar_Detalhe::retornaCifra(const QVariant& indice)
{
    // A null result becomes an empty string, so the caller can put it straight into a label.
    return conexao().scalar(QStringLiteral("SELECT CIFRA FROM korva_fin.indice WHERE CODIGO_INDICE = :1"), {indice}).toString();
}

void TF_Titulo_Pagar_Detalhe::ajustaCotacaoDia(bool recalcula)
{
    // Shows the day's quotation only for a currency that is neither the national one nor
    // MOEDA_ESTRANGEIRA1. If those were 1 and 2, a title in 3 would show it and one in 2 would
    // not. With recalcula false only the visibility changes; with true the text is also written,
    // provided the record is being edited.
    db::Query& t = *MainTable();
    const QVariant indice = t.fieldByName(QStringLiteral("CODIGO_INDICE")).value();
    const bool estrangeiraAvulsa = !vazio(indice) && !mesmaMoeda(indice, LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")))
                                && !mesmaMoeda(indice, LeConfiguracao(QStringLiteral("MOEDA_ESTRANGEIRA1")));
    if (estrangeiraAvulsa && recalcula && t.isEditing()) {
        const QDateTime hoje = DataHoraServidor().date().startOfDay();
        // COTACAO_DIA holds ready text, not a number: a rate of 5.4 on 10 March 2026 gives
        // "10/03/2026 - 5.400", always with three decimals and with the decimal sign of the
        // database session.
        t.fieldByName(QStringLiteral("COTACAO_DIA"))
            .setValue(conexao().scalar(QStringLiteral("SELECT TO_CHAR(:1, 'DD/MM/YYYY') || ' - '"
                                                      " || TO_CHAR(korva_fin.valor_indice(:2, :1), 'FM9990D000') FROM DUAL"),
                                       {hoje, indice}));
    }
    d->Label45->setVisible(estrangeiraAvulsa);
    d->DBText28->setVisible(estrangeiraAvulsa);
}

void TF_Titulo_Pagar_Detalhe::ajustaFechamentoCambio()
{
    // Leaves at once when there is no open title to look at. An empty table still passes while a
    // new record is being entered.
    if (!MainTable() || !MainTable()->active() || (MainTable()->isEmpty() && !MainTable()->isEditing())) return;
    db::Query& t = *MainTable();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever
    // the window or another tab keeps it off the screen. This state is kept if the configuration
    // returns no row.
    bool visivel = !d->pnlFechamentoCambio->isHidden();
    try {
        db::Query c;
        c.setSql(QStringLiteral("SELECT MOEDA_NACIONAL FROM korva.config_korva"));
        c.open();
        if (!c.isEmpty())
            visivel = t.fieldByName(QStringLiteral("CODIGO_INDICE")).asFloat() != c.fieldByName(QStringLiteral("MOEDA_NACIONAL")).asFloat();
    } catch (const db::Error&) {
        visivel = false;
    }
    d->pnlFechamentoCambio->setVisible(visivel);
    if (visivel) return;
    // A national title keeps no exchange closing. The record is touched only when there
    // is something to empty, so that a title opened to be read is not left changed.
    Field& data = t.fieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO"));
    Field& valor = t.fieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"));
    // The resting state of a national title is an empty date with a value of 0. A null value does
    // not count as that state and is turned into 0 below, so a second call finds nothing left to
    // do.
    if (data.isNull() && !valor.isNull() && valor.asFloat() == 0) return;
    if (!t.isEditing()) t.edit();
    if (!data.isNull()) data.clear();
    if (valor.isNull() || valor.asFloat() != 0) valor.setAsFloat(0);
}

void TF_Titulo_Pagar_Detalhe::ajustaMoedaNaAbertura()
{
    // Meant for the moment a title is loaded: the quotation is only shown or hidden, not
    // recalculated, so reading a title does not rewrite COTACAO_DIA.
    db::Query& t = *MainTable();
    if (!t.active() || (t.isEmpty() && !t.isEditing())) return;
    ajustaCotacaoDia(false);
    // A title with payments keeps its currency.
    if (d->DBEdit4->isEnabled()) {
        // Q_Baixa must be open by now, because a closed history counts as one without payments.
        // The surrounding test means the currency can only be locked here: an edit that is already
        // disabled stays so.
        const bool comPagamentos = d->Q_Baixa.active() && !d->Q_Baixa.isEmpty();
        d->DBEdit4->setEnabled(!comPagamentos);
        d->b_indice->setEnabled(!comPagamentos);
        ui::setBackground(d->DBEdit4, comPagamentos ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    }
    ajustaFechamentoCambio();
}

// ------------------------------------------------------------------ panels of the history

void TF_Titulo_Pagar_Detalhe::ajustaPaineisMoeda(bool Value)
{
    // Lays out the history tab for a national title (false) or a foreign one (true). The legend
    // and the national panel are shown in both cases.
    d->pLegenda->setVisible(true);
    d->pMoedaNacional->setVisible(true);
    d->pCotacao->setVisible(Value);
    d->pMoedaEstrangeira->setVisible(Value);
    // Asks isHidden and not isVisible, since the arrangement must also be right while the history
    // tab is not the one on screen.
    if (!d->pCotacao->isHidden()) {
        for (ui::Panel* p : {d->pCotacao, d->pMoedaEstrangeira, d->pMoedaNacional}) p->raise();
        d->pCotacao->move(602, 0);
        d->pMoedaEstrangeira->move(680, 0);
        d->pMoedaNacional->move(185, 0);
        d->pLegenda->move(0, 0);
        // From 185 a width of 409 ends at 594, just before the quotation at 602. Without the
        // foreign panels the width grows to 608 and takes over the place they leave.
        d->pMoedaNacional->resize(409, kAlturaPaineis);
    } else {
        d->pMoedaNacional->resize(608, kAlturaPaineis);
    }
}

void TF_Titulo_Pagar_Detalhe::ajustaPaineisDaMoedaDoTitulo()
{
    // Only the national currency is the dividing line here. A title in MOEDA_ESTRANGEIRA1
    // therefore gets the foreign panels, although ajustaCotacaoDia hides the day's quotation for
    // it.
    const QVariant indice = MainTable()->fieldByName(QStringLiteral("CODIGO_INDICE")).value();
    if (!vazio(indice) && !mesmaMoeda(indice, LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")))) {
        ajustaPaineisMoeda(true);
        d->lbMoedaEstrangeira->setText(retornaCifra(indice));
    } else {
        ajustaPaineisMoeda(false);
    }
}

// ------------------------------------------------------------------ currency and value exits

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit()
{
    // Leaving the currency edit checks the code, copies the currency's data into the title and
    // then brings every currency-dependent control up to date.
    db::Query& t = *MainTable();
    if (t.isEditing()) {
        Field& f = t.fieldByName(QStringLiteral("CODIGO_INDICE"));
        if (vazio(f.value())) {
            // An empty currency is reported and gets the focus back, but the method goes on, so
            // the panels below still follow the empty code.
            ui::dialogs().warning(QStringLiteral("Moeda Inválida"));
            ui::focusControl(d->DBEdit4);
        } else {
            db::Query s;
            s.setSql(QStringLiteral("SELECT DESCRICAO, CIFRA, MASCARA FROM korva_fin.indice WHERE CODIGO_INDICE = :CODIGO"));
            s.paramByName(QStringLiteral("CODIGO")).setValue(f.value());
            s.open();
            if (s.isEmpty()) {
                // An unknown code ends the method here: the description, symbol and mask of the
                // earlier currency stay in the record and the panels are not adjusted.
                ui::dialogs().error(QStringLiteral("Moeda inexistente!"));
                db::abort();
            }
            // The positions 0, 1 and 2 follow the column order of the SELECT above; both must
            // change together.
            t.fieldByName(QStringLiteral("DESCRICAO_INDICE")).setValue(s.field(0).value());
            t.fieldByName(QStringLiteral("CIFRA")).setValue(s.field(1).value());
            t.fieldByName(QStringLiteral("MASCARA")).setValue(s.field(2).value());
        }
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            t.fieldByName(QString::fromLatin1(c)).displayFormat = t.fieldByName(QStringLiteral("VALOR")).displayFormat;
    }
    // These run even when the record is not being edited; ajustaCotacaoDia itself then refrains
    // from writing the quotation.
    ajustaCotacaoDia(true);
    ajustaFechamentoCambio();
    ajustaPaineisDaMoedaDoTitulo();
}

void TF_Titulo_Pagar_Detalhe::DBEdit7Exit()
{
    // The cost and the fine and interest exits follow the value in any state. Only a title being
    // inserted goes on to the values by currency, so an existing title keeps those it was stored
    // with.
    GeraCustoTituloPagar();
    dbMultaPercExit();
    dbMoraPercExit();
    db::Query& t = *MainTable();
    if (t.state() != DatasetState::Insert) return;
    // A new title: its values in both currencies by today's rate of its currency.
    d->Q_Cotacao.close();
    // Reopening runs Q_CotacaoBeforeOpen, which picks up the currency and emission date as they
    // stand now.
    d->Q_Cotacao.open();
    const QVariant indice = t.fieldByName(QStringLiteral("CODIGO_INDICE")).value();
    const double taxa = retornaValorIndice(indice);
    const double valor = t.fieldByName(QStringLiteral("VALOR")).asFloat();
    const bool indiceUm = !vazio(indice) && qint64(indice.toDouble()) == 1;
    // With a value of 100 and a rate of 5, currency code 1 gives VALOR_TOTAL 500 and VALOR_TITULO
    // 100; any other code gives VALOR_TOTAL 100 and VALOR_TITULO 500. VALOR_ATUALIZADO is 500 and
    // VALOR_ABERTO 100 in both cases.
    t.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(indiceUm ? valor * taxa : valor);
    t.fieldByName(QStringLiteral("VALOR_TITULO")).setAsFloat(indiceUm ? valor : valor * taxa);
    t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).setAsFloat(valor * taxa);
    t.fieldByName(QStringLiteral("VALOR_ABERTO")).setAsFloat(valor);
    t.fieldByName(QStringLiteral("VALOR_CAMBIO")).setValue(d->Q_Cotacao.fieldByName(QStringLiteral("VALOR_CAMBIO")).value());
    t.fieldByName(QStringLiteral("COTACAO_HOJE")).setValue(d->Q_Cotacao.fieldByName(QStringLiteral("COTACAO_HOJE")).value());
}

// ------------------------------------------------------------------ portfolio value

void TF_Titulo_Pagar_Detalhe::reabreBaixa(const QString& filtro)
{
    payables::HistoricoPagamento(d->Q_Baixa, d->Q_Resumo).abreBaixas(chave(), DataHoraServidor().date().startOfDay(), filtro);
}

// Works over the same Q_Baixa and Q_Resumo that reabreBaixa loads; Q_Titulo_ModalidadeAfterOpen
// calls reabreBaixa right after it to load the history again.
double TF_Titulo_Pagar_Detalhe::calculaValorBaixado()
{
    // The history without the direct payments an instruction made.
    return payables::HistoricoPagamento(d->Q_Baixa, d->Q_Resumo).valorBaixado(chave(), DataHoraServidor().date().startOfDay());
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen()
{
    db::Query& m = d->Modalidades.Q_Titulo_Modalidade;
    for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO", "VALOR_OUTRAS_ENTIDADES"})
        if (Field* f = m.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral("##,###,##0.00");
    if (!MainTable() || !MainTable()->active() || (MainTable()->isEmpty() && !MainTable()->isEditing())) return;
    db::Query& t = *MainTable();

    // The three calls keep this order: net value, amount paid, then the history list opened again
    // after the sum was taken over its queries.
    const double liquido = apuraValorLiquido();
    const double baixado = calculaValorBaixado();
    reabreBaixa();

    const double aberto = liquido - baixado;
    // The totals are read from the current row of the instruction list, and rejected amounts count
    // as not launched. Net 1000, paid 200, launched 500 and rejected 100 give an open value of
    // 800, launched 400 and a balance of 400.
    const double lancado = m.isEmpty() ? 0
                                       : m.fieldByName(QStringLiteral("VALOR_TOTAL_LANCADO")).asFloat()
                                             - m.fieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO")).asFloat();
    const double saldo = aberto - lancado;
    // Without a balance the button is off. With one it is switched on only if
    // v_nota_entrada_fechado is not set; otherwise it keeps the state it had.
    if (saldo <= 0) d->SpeedButton1->setEnabled(false);
    else if (!d->v_nota_entrada_fechado) d->SpeedButton1->setEnabled(true);

    if (t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && (m.isEmpty() || aberto > 0)) {
        // Never negative: an open value of 800 with 900 launched gives a balance of -100 and a
        // portfolio value of 0.
        const double carteira = std::max(m.isEmpty() ? aberto : saldo, 0.0);
        Field& f = t.fieldByName(QStringLiteral("VALOR_CARTEIRA"));
        // Written only when it changed: an unchanged title is not saved again.
        if (f.isNull() || std::abs(f.asFloat() - carteira) >= 0.005) {
            if (!t.isEditing()) t.edit();
            f.setAsFloat(carteira);
            CalculaValorLiquido();
            // An existing title is saved at once and put back into editing, even if it was only
            // being read before. A title being inserted just carries the value until the user
            // saves it.
            if (t.state() == DatasetState::Edit) {
                Grava();
                if (!t.isEditing()) t.edit();
            }
        }
    }
    // The favoured party is chosen only while the title has no payment instruction.
    d->edtFavorecido->setEnabled(m.isEmpty());
    d->btnFavorecido->setEnabled(m.isEmpty());
}
