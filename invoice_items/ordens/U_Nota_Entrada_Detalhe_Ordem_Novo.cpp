/*
 * Attaches one purchase order to an invoice and has the database create the invoice's items from
 * it. A typed number and a searched one both end in DBEdit1Exit, which checks the order and writes
 * its year and number into the row. Those two fields, with the invoice's key, are what the
 * generation procedure receives, so the lookup has to come before saving. Saving or starting a new
 * row then runs the procedure and has the tab refresh the invoice totals.
 */
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/ordens/NotaEntradaOrdens.h"
#include "invoice_items/ItensNotaEntrada.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>

using namespace platform;

namespace {


// The index factor of an order at the invoice's issue date (0 or none counts as 1).
const char* const fator = "NVL(NULLIF(KORVA_FIN.VALOR_INDICE(OC.CODIGO_INDICE, :emissao), 0), 1)";

} // namespace

// The tab is held by reference because it owns this dialog and outlives it; through it the dialog
// reaches the invoice header and the order list.
struct TF_Nota_Entrada_Detalhe_Ordem_Novo::Private {
    explicit Private(AbaOrdensNota& aba) : aba(aba) {}
    AbaOrdensNota& aba;
    ui::DBEdit* DBEdit1 = nullptr;   // the order's document number
    ui::SpeedButton* b_pesquisa = nullptr;
    ui::Label* Edit1 = nullptr;      // issue date
    ui::Label* Edit2 = nullptr;      // purchase process
    ui::Label* Edit4 = nullptr;      // value
    ui::MenuItem* Enter1 = nullptr;
};

TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* owner, AbaOrdensNota& aba)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo")), d(std::make_unique<Private>(aba))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Detalhes Ordem Compra"));
    resize(480, 170);
    auto* g = new QGridLayout;
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(g);
    g->addWidget(new Label(Cliente(), QString(), QStringLiteral("Ordem Compra")), 0, 0);
    d->DBEdit1 = new DBEdit(Cliente(), QStringLiteral("DBEdit1"));
    d->DBEdit1->setDataSource(&aba.DS_Ordem_Compra_Entregue);
    d->DBEdit1->setDataField(QStringLiteral("NUMERO_ORDEM"));
    d->b_pesquisa = new SpeedButton(Cliente(), QStringLiteral("b_pesquisa"), QStringLiteral("..."));
    d->DBEdit1->setSearchButton(d->b_pesquisa);   // F3
    g->addWidget(d->DBEdit1, 0, 1);
    g->addWidget(d->b_pesquisa, 0, 2);
    // Adds a caption in column 0 and an empty value label across columns 1 and 2, the width that
    // the number field and its search button take in row 0.
    const auto rotulo = [&](int linha, const char* titulo, const char* nome) {
        g->addWidget(new Label(Cliente(), QString(), QString::fromUtf8(titulo)), linha, 0);
        auto* l = new Label(Cliente(), QString::fromLatin1(nome), QString());
        g->addWidget(l, linha, 1, 1, 2);
        return l;
    };
    d->Edit1 = rotulo(1, "Data", "Edit1");
    d->Edit2 = rotulo(2, "Processo Compra", "Edit2");
    d->Edit4 = rotulo(3, "Valor", "Edit4");
    d->Enter1 = ItemMenu(this, PopupMenu1(), QStringLiteral("Enter1"), QStringLiteral("Enter"), QKeySequence(Qt::Key_Return));
    d->Enter1->setVisible(false);
    AoClicar(d->Enter1, this, [this] { Enter1Click(); });
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    const auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Ordem_Novo::*f)()) {
        // Any connection from this button to this window is dropped first, so that a click runs
        // only the handler given here and not an earlier one as well.
        disconnect(b, nullptr, this, nullptr);
        connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(d->b_pesquisa, &TF_Nota_Entrada_Detalhe_Ordem_Novo::b_pesquisaClick);
    clique(B_Novo(), &TF_Nota_Entrada_Detalhe_Ordem_Novo::B_NovoClick);
    clique(B_Grava(), &TF_Nota_Entrada_Detalhe_Ordem_Novo::B_GravaClick);
    OnShow = [this] { FormShow(); };
    setFirstTabField(d->DBEdit1);
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Ordem_Novo::~TF_Nota_Entrada_Detalhe_Ordem_Novo() { runDestroy(); }

// These labels are plain text, not bound to the row, so nothing empties them when the row changes;
// they have to be cleared by hand.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::limpaRotulos()
{
    d->Edit1->clear();
    d->Edit2->clear();
    d->Edit4->clear();
}

// The tab keeps the dialog and shows it again, so without the clearing the labels would still
// describe the order of the previous showing.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::FormShow()
{
    setFirstTabField(d->DBEdit1);
    TF_DetailGridComum::FormShow();
    limpaRotulos();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::b_pesquisaClick()
{
    if (ui::canFocus(d->DBEdit1))
        d->DBEdit1->setFocus();
    if (!F_PesquisaGlobal)
        return;
    db::Dataset& h = d->aba.Cabecalho();
    const QString f = QString::fromLatin1(fator);
    // The pending value adds up, per item, what is ordered but not received at the unit price,
    // then applies the index factor: 100 ordered, 40 received at 2.50 and a factor of 1.2 give 60
    // * 2.50 * 1.2 = 180. The delay is 3 for a delivery due three days ago and 0 for one still to
    // come. Because of the SUM, a plain column added here must also go into the GROUP BY.
    const QString sql =
        QStringLiteral("SELECT SUBSTR(OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA, 1, 12) \"Ordem Compra\","
                       " OC.NUMERO_ORDEM \"Documento\", OC.DATA_EMISSAO \"Data\", OC.ID_INTEGRACAO \"Cód. NIMBI\","
                       " CASE WHEN OC.NUMERO_PROCESSO IS NULL THEN NULL ELSE SUBSTR(OC.ANO_PROCESSO || '/' || OC.NUMERO_PROCESSO, 1, 12) END"
                       " \"Processo Compra\", OC.PREVISAO_ENTREGA \"Previsão Entrega\","
                       " CASE WHEN OC.PREVISAO_ENTREGA < TRUNC(SYSDATE) THEN TRUNC(SYSDATE) - TRUNC(OC.PREVISAO_ENTREGA) ELSE 0 END \"Atraso\","
                       " TO_CHAR(OC.VALOR_TOTAL * %1, '999G999G999G999D99') \"Valor\","
                       " TO_CHAR(SUM((NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0)) * NVL(I.VALOR_UNITARIO, 0)) * %1,"
                       " '999G999G999G999D99') \"Vr.Pendente\", X.DESCRICAO \"Índice\","
                       " TO_CHAR(OC.VALOR_TOTAL, '999G999G999G999D99') \"Valor Índice\", %2 \"Prazo Pagamento\"")
            .arg(f, AbaOrdensNota::SqlPrazoPagamento())
        + AbaOrdensNota::SqlOrdensEntregaveis(true)
        + QStringLiteral(" GROUP BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.NUMERO_ORDEM, OC.DATA_EMISSAO, OC.ID_INTEGRACAO,"
                         " OC.ANO_PROCESSO, OC.NUMERO_PROCESSO, OC.PREVISAO_ENTREGA, OC.VALOR_TOTAL, OC.CODIGO_INDICE, X.DESCRICAO,"
                         " OC.CODIGO_FORNECEDOR"
                         " ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA");
    db::Query& q = F_PesquisaGlobal->Query();
    q.close();
    q.sql().clear();
    q.sql().add(sql);
    q.paramByName(QStringLiteral("cgc")).setValue(d->aba.CgcReferencia());
    q.paramByName(QStringLiteral("emissao")).setValue(h.fieldByName(QStringLiteral("DATA_EMISSAO")).value());
    q.paramByName(QStringLiteral("empresa")).setValue(h.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    // The result is the second column, the document number, which goes into NUMERO_ORDEM below.
    // Changing the order of the selected columns means changing this number too.
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(false);
    F_PesquisaGlobal->resize(750, F_PesquisaGlobal->height());
    const QVariant documento = F_PesquisaGlobal->Open();
    // With no order chosen the row is left untouched.
    if (db::isNull(documento))
        return;
    if (!MainTable()->isEditing())
        MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("NUMERO_ORDEM")).setValue(documento);
    DBEdit1Exit();
}

// Copies the typed text into the row, finds the order and fills in its key and the labels. The
// lookup passes false to SqlOrdensEntregaveis, so it accepts more than the search lists: an order
// of another company, or one already on an open invoice, can be entered by typing its number. An
// empty field with no number in the row ends quietly.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::DBEdit1Exit()
{
    db::Query& q = *MainTable();
    const QString texto = d->DBEdit1->text().trimmed();
    if (!texto.isEmpty()) {
        if (!q.isEditing())
            q.edit();
        q.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(texto);
    }
    const QString numero = q.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed();
    if (numero.isEmpty())
        return;
    db::Dataset& h = d->aba.Cabecalho();
    // The shared fragment is joined straight after a column name and is followed by AND, so it
    // must begin with a space and end inside a WHERE clause. If several orders carry the same
    // document number, the one with the lowest NUMERO_ORDEM_COMPRA is taken, as only the first row
    // is read.
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT OC.DATA_EMISSAO, OC.ANO_PROCESSO, OC.NUMERO_PROCESSO, OC.VALOR_TOTAL * ")
                                + QString::fromLatin1(fator)
                                + QStringLiteral(", OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA")
                                + AbaOrdensNota::SqlOrdensEntregaveis(false)
                                + QStringLiteral(" AND TRIM(OC.NUMERO_ORDEM) = :numero ORDER BY OC.NUMERO_ORDEM_COMPRA"));
    st->bind(QStringLiteral("EMISSAO"), h.fieldByName(QStringLiteral("DATA_EMISSAO")).value());
    st->bind(QStringLiteral("CGC"), d->aba.CgcReferencia());
    st->bind(QStringLiteral("NUMERO"), numero);
    st->execute();
    if (!st->next()) {
        // The statement is released before the warning, so it is not held open while the user
        // reads the message.
        st.reset();
        ui::dialogs().warning(QStringLiteral("Ordem de Compra não cadastrada ou já baixada!"));
        q.fieldByName(QStringLiteral("NUMERO_ORDEM")).clear();
        return;
    }
    d->Edit1->setText(st->value(0).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    // The process reads as year/number, such as 2024/37, and stays blank when the order has no
    // process number.
    d->Edit2->setText(db::isNull(st->value(2)) ? QString() : st->asString(1) + u'/' + st->asString(2));
    d->Edit4->setText(text::FormatFloat(QStringLiteral(",0.00"), st->asDouble(3)));
    q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setValue(st->value(4));
    q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setValue(st->value(5));
}

// The block ends in its own COMMIT, which makes permanent whatever is pending on this connection,
// not only the generated items. A caller must not count on undoing earlier work after this
// returns.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::ExecutaGeracao(const QVariant& nota, const QVariant& ano, const QVariant& ordem)
{
    db::Connection& c = db::mainConnection();
    db::TransactionIfNone tx(c);
    c.execute(QStringLiteral("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA(:sequencial_nota, :ano, :ordem); COMMIT; END;"),
              {nota, ano, ordem});
    tx.commit();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::GeraItemEntrada()
{
    TF_Nota_Entrada_Detalhe_Novo& e = d->aba.Editor();
    if (e.GERAR_ITEM_ENTRADA() != 1 || !e.component<platform::ui::TabSheet>("TabSheetItens")->tabVisible())
        return;
    db::Query& q = *MainTable();
    // The procedure works on what is in the database, so a row still being edited is saved first
    // and then put back in edit.
    if (q.isEditing()) {
        Grava();
        q.edit();
    }
    ExecutaGeracao(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value(),
                   q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value(),
                   q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value());
    // The items were written by the database, so the items tab, when there is one, has to read
    // them again to show them.
    if (ItensNotaEntrada* itens = ItensNotaEntrada::De(e))
        itens->AbreItens();
    d->aba.atualizaDados();
}

// A blank number is refused and the window stays open for another try.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_GravaClick()
{
    limpaRotulos();
    if (MainTable()->fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("Ordem de Compra inválida!"));
        return;
    }
    GeraItemEntrada();
    close();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_NovoClick()
{
    limpaRotulos();
    db::Query& q = *MainTable();
    // The key is copied before the base handler runs, because afterwards the current row may be
    // the new, empty one.
    const QVariant nota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    const QVariant ano = q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value();
    const QVariant ordem = q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value();
    TF_DetailGridComum::B_NovoClick();
    // A row in edit without a number means the base moved on to a new one, so the order left
    // behind gets its items. For order 2024/15 the blank row is cancelled, the items of 2024/15
    // are generated, the list and totals are read again, and a blank row is appended last, since
    // reopening the list would lose it. If the previous row had no order, nothing is generated.
    if (q.isEditing() && q.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed().isEmpty() && !db::isNull(ordem)) {
        q.cancel();
        ExecutaGeracao(nota, ano, ordem);
        d->aba.AbreOrdens();
        d->aba.atualizaDados();
        q.append();
    }
}
