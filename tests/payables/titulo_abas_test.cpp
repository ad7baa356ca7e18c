// The title editor's tabs and sub-dialogs on the demo database: occurrences with their
// line editor, attachments, the invoices of a title, an advance's compensation, the
// conversion and cancellation lists, the favoured party, the payment-history printout,
// the minimum term checked on closing and the exits that keep charges consistent.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/janelas/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/report/Document.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Drives the title editor without showing it. The list window owns the editor and the query both
// work on; `abre` loads a title into them, and the tests then call the click, exit and show
// handlers directly. Dialogs and modal windows are answered by scripts set up before the call that
// opens them.
class AbasTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
        // Keeps the program's own way of opening a file before the next line replaces it. TearDown
        // puts it back, and the PDF test at the end uses it on purpose.
        if (!abrePadrao) abrePadrao = payables::AbreArquivoNoSistema;
        // A global hook: in place of starting an outside program, the path is written down in
        // `abertos` and success is reported. The lambda holds `this`, so it must not outlive the
        // test, which is why TearDown replaces it.
        payables::AbreArquivoNoSistema = [this](const QString& caminho) {
            abertos << caminho;
            return true;
        };
    }
    void TearDown() override
    {
        // The windows go first, while the hook that belongs to this test is still in place.
        lista.reset();
        payables::AbreArquivoNoSistema = abrePadrao;
    }
    // The list's query is also the editor's main table (see `abre`), so an edit started here is
    // the one the editor's handlers work on.
    db::Query& q() { return lista->Q_TituloPagar(); }
    db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    // Finds the key of the first title that meets an SQL condition. The condition is joined to the
    // statement as text, so it has to be complete. MIN over no rows gives null, which becomes 0
    // here; a test that may find nothing should check for that.
    double chaveDe(const QString& onde)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE ") + onde).toDouble();
    }
    // The title opened in the editor, its lists and tabs read as the show reads them.
    double abre(const QString& onde)
    {
        // The steps follow one another: the list is placed on the title, the editor is given that
        // query, and then each detail list is read by the same key. Calling it again reads
        // everything anew, which the tests do after changing the database behind the window.
        const double k = chaveDe(onde);
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        e().Modalidades().abre(k);
        // Closed before its parameter changes and opened again after, so that the rows belong to
        // this title and not to the one shown before.
        e().Q_HistoricoOcorrencia().close();
        e().Q_HistoricoOcorrencia().paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(k);
        e().Q_HistoricoOcorrencia().open();
        e().AbreAnexos();
        e().AbreAbasDoTitulo();
        return k;
    }
    // For COUNT queries: runs the statement and returns its single value as an integer.
    int conta(const QString& sql, const std::vector<QVariant>& p = {}) { return conn().scalar(sql, p).toInt(); }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    // The paths handed to the opening hook, in the order they were opened.
    QStringList abertos;
    static inline std::function<bool(const QString&)> abrePadrao;   // the program's own road
};

// The condition for the title of invoice 3, used by many tests because the demo gives it a
// cancelled payment, a conversion, a payment by advance and occurrences.
const QString kNota3 = QStringLiteral("sequencial_nota_entrada = 3");

// Each title is opened in the same window after another one, so a tab shown for the first has to
// be hidden again for the next. The first case has every optional tab and the second has the
// conversion alone.
TEST_F(AbasTitulo, AbasComLinhasSoQuandoOTituloTem)
{
    // `notas` is the caption expected on TabSheet6, which serves both an ordinary title's invoices
    // and an advance's compensation.
    struct Caso { QString onde; bool pagfor, conversao, adiantamentos; QString notas; int linhasNotas; };
    const Caso casos[] = {
        // Invoice 3's title: a cancelled payment, converted, partly paid with the advance.
        {kNota3, true, true, true, "Nota Entrada", 1},
        // A destination of that conversion: the conversion tab, nothing else.
        {"numero_titulo = 'CONV-1-1'", false, true, false, "Nota Entrada", 0},
        // The advance: its compensation instead of invoices.
        {"numero_titulo = 'ADT-0007'", false, false, false, "Compensação", 0},
        {"sequencial_nota_entrada = 1", false, false, false, "Nota Entrada", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.onde.toStdString());
        abre(c.onde);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("TabSheet7")->tabVisible(), c.pagfor);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("tbs_Conversao")->tabVisible(), c.conversao);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("tabTitulosAdiantamento")->tabVisible(), c.adiantamentos);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("TabSheet6")->caption(), c.notas);
        EXPECT_EQ(e().Q_NotaEntrada().recordCount(), c.linhasNotas);
        // The button that opens the invoice's attachments follows the rows of the list, so it is
        // locked for the advance and for the conversion destination.
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("B_AnexosNotaEntrada")->isEnabled(), c.linhasNotas > 0);
    }
    // The conversion lists the origin with the item's value and both destinations.
    abre("numero_titulo = 'CONV-1-2'");
    // The origins have two rows as well, though the title opened is one of the destinations.
    EXPECT_EQ(e().Q_ConversaoOrigem().recordCount(), 2);
    EXPECT_EQ(e().Q_ConversaoDestino().recordCount(), 2);
    EXPECT_TRUE(e().component<platform::ui::Label>("lblConversao")->text().contains(QStringLiteral("1.000,00")));
    // The advance: 300 of its 5000 went to invoice 3's title.
    abre("numero_titulo = 'ADT-0007'");
    ASSERT_EQ(e().Q_Total().recordCount(), 1);
    EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("T_COMPENSADO")).asFloat(), 300);
    // 5000 less the 300 used leaves 4700.
    EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("SALDO")).asFloat(), 4700);
    EXPECT_EQ(e().Q_TipoBaixa().recordCount(), 1);
    // Asks whether the panel would show if the tab did. The editor is not shown here, so plain
    // visibility would say nothing about the panel.
    EXPECT_TRUE(e().component<platform::ui::Panel>("p_Total")->isVisibleTo(e().component<platform::ui::TabSheet>("TabSheet6")));
    // Invoice 3's title: the cancelled settlement and the retorno in words.
    abre(kNota3);
    EXPECT_EQ(e().Q_HistoricoCancelamento().recordCount(), 1);
    EXPECT_EQ(e().Q_HistoricoCancelamentoPagFor().fieldByName(QStringLiteral("RETORNO")).asString(), QStringLiteral("Rejeitado"));
    EXPECT_DOUBLE_EQ(e().Q_TitulosAdiantamento().fieldByName(QStringLiteral("VALOR_PAGO")).asFloat(), 300);
    // The total's label sits in the footer of the name column and the sum in the footer of the
    // value column, so both columns have to stay in the grid.
    auto* adiantamentos = e().component<platform::ui::Grid>("DBGridTitulosAdiantamento");
    EXPECT_EQ(adiantamentos->footerText(adiantamentos->column(QStringLiteral("RAZAO_SOCIAL"))), QStringLiteral("Total Pago"));
    EXPECT_EQ(adiantamentos->footerText(adiantamentos->column(QStringLiteral("VALOR_PAGO"))), QStringLiteral("300,00"));
}

// The compensation of supplier 161's advances: ADT-0043 (2,000.00; receivable RES-0043 of
// 800.00 received) and ADT-0044 (1,500.00; advance-compensation occurrence). Each case
// changes the demo inside a transaction that is rolled back afterwards.
TEST_F(AbasTitulo, CompensacaoDoAdiantamentoPorContribuicao)
{
    // The key goes through an integer because Qt writes a large double in exponent form: 1234567
    // would become 1.23457e+06 and would no longer match inside the SQL text.
    const QString adt43 = QString::number(qint64(chaveDe("numero_titulo = 'ADT-0043'")));
    const QString adt44 = QString::number(qint64(chaveDe("numero_titulo = 'ADT-0044'")));
    // An advance tied to one invoice counts as used up to that invoice's total, and not beyond its
    // own 2,000.00.
    const double ligada = std::min(conn().scalar("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9").toDouble(), 2000.0);
    // Builds two statements joined by a semicolon: a receivable and its link to advance 43. A
    // receivable counts as received when it has a settlement date, so `recebido` chooses between
    // today and NULL.
    auto receber = [](int id, double valor, bool recebido) {
        return QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                              " numero_titulo, data_emissao, data_vencimento, valor, data_baixa) VALUES (%1, 1, 211, 'RES-%1',"
                              " TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) + 5, %2, %3)").arg(id).arg(valor).arg(recebido ? "TRUNC(SYSDATE)" : "NULL")
               + QStringLiteral(";INSERT INTO korva_fin.adiantamento_resarcimento (id_adiantamento_resarcimento, id_adiantamento_fornecedor,"
                                " sequencial_titulo_receber) VALUES (%1, 43, %1)").arg(id);
    };
    // A template: %1 is the advance's key and %2 the amount paid with it. The cases fill both in.
    const QString vencimento = QStringLiteral("INSERT INTO korva_mat.vencimentos_nota (id_vencimentos_nota, sequencial_nota_entrada,"
                                              " sequencial_titulo_pagar, codigo_fornecedor, valor_pago) VALUES (9001, 3, %1, 161, %2)");
    // Pays another title, TRX-0041, with 250 of the advance. The advance's key is filled in here
    // already, so the cases use the text as it is.
    const QString liquidacao = QStringLiteral("INSERT INTO korva_fin.pagamento_tit_com_adiantamento (id_pagamento_tit_com_adiantamento,"
                                              " sequencial_titulo_pagar, sequencial_titulo_adiantamento, data_baixa, valor_pago)"
                                              " SELECT 9001, sequencial_titulo_pagar, %1, TRUNC(SYSDATE), 250 FROM korva_fin.titulo_pagar"
                                              " WHERE numero_titulo = 'TRX-0041'").arg(adt43);
    // `linha` says whether the totals have a row at all; when it is false the three amounts are
    // not compared.
    struct Caso {
        const char* oque;
        QString titulo;
        QString sql;   // statements separated by ';'
        bool linha;
        double compensado, ressarcido, saldo;
    };
    // The balance is the advance less what was compensated and what was refunded: 2000 - 600 - 800
    // = 600 with a due-date row, 2000 - 250 - 800 = 950 with a settlement. For ADT-0044 the
    // occurrence already uses the whole 1500, so a due-date row of 400 adds nothing. On a refused
    // advance the 800 received no longer counts: 2000 - 250 = 1750.
    const Caso casos[] = {
        {"reimbursed by a received receivable", adt43, {}, true, 0, 800, 1200},
        {"an open receivable reimburses nothing yet", adt43, receber(9101, 300, false), true, 0, 800, 1200},
        {"a second received receivable", adt43, receber(9101, 300, true), true, 0, 1100, 900},
        {"invoice due-date row paid with it", adt43, vencimento.arg(adt43).arg(600), true, 600, 800, 600},
        {"tied to one invoice without due-date rows", adt43,
         QStringLiteral("UPDATE korva_fin.titulo_pagar SET sequencial_nota_entrada = 9 WHERE sequencial_titulo_pagar = ") + adt43, true,
         ligada, 800, 2000 - ligada - 800},
        {"settlement of another title", adt43, liquidacao, true, 250, 800, 950},
        {"compensated by occurrence", adt44, {}, true, 1500, 0, 0},
        {"occurrence after a due-date row", adt44, vencimento.arg(adt44).arg(400), true, 1500, 0, 0},
        {"nothing used: the whole balance", adt44,
         QStringLiteral("DELETE FROM korva_fin.historico_ocorrencia WHERE sequencial_titulo_pagar = ") + adt44, true, 0, 0, 1500},
        {"occurrence of another kind", adt44,
         QStringLiteral("UPDATE korva_fin.parametros SET ocorrencia_adiantamento = 3 WHERE codigo_empresa = 1"), true, 0, 0, 1500},
        // refusals: only settlements count
        {"refused advance", adt43, QStringLiteral("UPDATE korva_fin.titulo_pagar SET situacao_aprovacao = 'R' WHERE sequencial_titulo_pagar = ") + adt43,
         false, 0, 0, 0},
        {"refused advance with a settlement", adt43,
         liquidacao + QStringLiteral(";UPDATE korva_fin.titulo_pagar SET situacao_aprovacao = 'R' WHERE sequencial_titulo_pagar = ") + adt43,
         true, 250, 0, 1750},
        {"no cost lines", adt43, QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = ") + adt43,
         false, 0, 0, 0},
        {"cost line on a commitment that does not exist", adt43,
         QStringLiteral("UPDATE korva_fin.custo_titulo_pagar SET codigo_empenho = '9999' WHERE sequencial_titulo_pagar = ") + adt43,
         false, 0, 0, 0},
        {"trip advance", adt44,
         QStringLiteral("INSERT INTO korva_ven.adiantamento_viagem (id_adiantamento_viagem, sequencial_titulo_pagar, valor)"
                        " VALUES (1, %1, 1500)").arg(adt44), false, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        // The rollback at the end of each turn is what lets several cases insert the same ids,
        // 9001 and 9101.
        conn().startTransaction();
        // The script is split because each statement is executed by itself. Skipping empty parts
        // makes an empty script run nothing, and it is also why no value in these statements may
        // contain a semicolon.
        for (const QString& sql : c.sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) conn().execute(sql);
        abre(QStringLiteral("sequencial_titulo_pagar = ") + c.titulo);
        // Checked before the amounts, since without a row there are no totals to read.
        ASSERT_EQ(e().Q_Total().recordCount(), c.linha ? 1 : 0);
        if (c.linha) {
            EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat(), c.titulo == adt43 ? 2000 : 1500);
            EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("T_COMPENSADO")).asFloat(), c.compensado);
            EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("T_RESARCIDO")).asFloat(), c.ressarcido);
            EXPECT_DOUBLE_EQ(e().Q_Total().fieldByName(QStringLiteral("SALDO")).asFloat(), c.saldo);
        }
        conn().rollback();
    }
    // The advance's refunded part, as the invoice's advance offer reads it.
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT korva_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(43) FROM dual").toDouble(), 800);
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT korva_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(44) FROM dual").toDouble(), 0);
}

// An invoice's titles come from two places: those tied to it directly and those named in its
// due-date rows. Once there is a due-date row, the direct ones are left out altogether and the two
// lists are not joined.
TEST_F(AbasTitulo, VencimentosDaNotaSoOsTitulosDasLinhasDeVencimentoQuandoHa)
{
    TF_Titulo_Pagar_Vencimentos_Notas_Entrada v;
    // Loads the window for an invoice and collects the titles it lists, in the order shown.
    // Calling it again reads the database anew, which is how the row inserted below is noticed.
    auto chaves = [&](int nota) {
        v.setPb_Sequencial_Nota_Entrada(nota);
        v.FormShowVencimentos();
        QStringList r;
        for (v.Q_VencimentosNotaEntrada().first(); !v.Q_VencimentosNotaEntrada().eof(); v.Q_VencimentosNotaEntrada().next())
            r << v.Q_VencimentosNotaEntrada().fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asString();
        return r;
    };
    // Invoice 1: both instalments tied to it, in due-date order, with their open values.
    const QStringList diretos = chaves(1);
    ASSERT_EQ(diretos.size(), 2);
    EXPECT_EQ(v.Q_VencimentosNotaEntrada().fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("Notas de Entradas"));
    // A due-date row naming the advance replaces the titles tied directly.
    const QString adiantamento = QString::number(qint64(chaveDe("numero_titulo = 'ADT-0007'")));
    conn().execute("INSERT INTO korva_mat.vencimentos_nota (id_vencimentos_nota, sequencial_nota_entrada, sequencial_titulo_pagar, valor_pago)"
                   " VALUES (korva_mat.sq_vencimentos_nota.NEXTVAL, 1, :1, 100)", {adiantamento.toDouble()});
    // Compares the whole list: the advance is there and both instalments are gone.
    EXPECT_EQ(chaves(1), QStringList{adiantamento});
}

// Leaving the kind's field is what sets up the complement: the handler fills the description,
// locks or frees the edit and puts a fixed or derived text into the row.
TEST_F(AbasTitulo, OcorrenciaDigitadaSegueOTipo)
{
    abre(kNota3);
    q().edit();
    // The line editor belongs to the title editor, and both use the same occurrence query. What
    // the handler writes can therefore be read from `h`.
    TF_Titulo_Pagar_Detalhe_Ocorrencia& o = *e().component<TF_Titulo_Pagar_Detalhe_Ocorrencia>("F_Titulo_Pagar_Detalhe_Ocorrencia");
    ui::MaskEdit* complemento = o.component<ui::MaskEdit>("AdrockMaskEdit1");
    db::Query& h = e().Q_HistoricoOcorrencia();
    h.insert();
    struct Caso { QVariant tipo; bool habilitado; QString complemento; QString descricao; };
    // The last kind does not exist. It gives an empty description and leaves the edit enabled,
    // with no message.
    const Caso casos[] = {
        {4, false, ".", "CONTATO COM O FORNECEDOR"},                // no complement
        {3, true, f("NUMERO_TITULO").asString(), "PROTESTO"},      // taken from the title's number
        {5, true, "", "CANCELAMENTO DE BOLETO"},                   // typed, the edit cleared before
        {99, true, "", ""},                                        // no such kind: the edit as it was
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo.toString().toStdString());
        // Put back before each case, because kind 4 locks the edit and leaves "." in the
        // complement. Without this, the next case would start from that state.
        complemento->setEnabled(true);
        complemento->clear();
        h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(c.tipo);
        // Setting the field in code does not leave the control, so the exit handler has to be
        // called by hand.
        o.DBEdit1Exit();
        EXPECT_EQ(complemento->isEnabled(), c.habilitado);
        EXPECT_EQ(h.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), c.complemento);
        EXPECT_EQ(h.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString(), c.descricao);
    }
    // A date complement is kept without the mask's literals, as the mask says (";0;");
    // typing copies into the row.
    h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(1);
    o.DBEdit1Exit();
    // The eight digits are typed without slashes; the mask of kind 1 adds them on screen, and the
    // row receives the digits alone.
    complemento->setText(QStringLiteral("10032026"));
    EXPECT_EQ(complemento->editText(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(h.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("10032026"));
    // A kind the user may not use is refused with its message.
    conn().execute("INSERT INTO korva_fin.ocorrencia_pagar_restrita (id_ocorrencia_pagar, usuario) VALUES (4, 'KORVA')");
    // Kind 4 was accepted at the start of this same test, so the restriction has to be looked up
    // at each exit and not once when the window is built.
    h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(4);
    tui::dialogs().expect(MsgKind::Error, "não tem permissão na oocorrencia a pagar: \"CONTATO COM O FORNECEDOR\"");
    EXPECT_THROW(o.DBEdit1Exit(), db::Abort);
    // Drops the occurrence being typed; nothing of this test is stored in the history.
    h.cancel();
}

TEST_F(AbasTitulo, OcorrenciaGravadaPeloEditorDeLinhaOuRecusadaSemComplemento)
{
    const double k = abre(kNota3);
    q().edit();
    // Counts in the database and not in the window's query, so a row held in memory alone would
    // not be counted.
    auto linhas = [&] { return conta("SELECT COUNT(*) FROM korva_fin.historico_ocorrencia WHERE sequencial_titulo_pagar = :1", {k}); };
    const int antes = linhas();
    TF_Titulo_Pagar_Detalhe_Ocorrencia& o = *e().component<TF_Titulo_Pagar_Detalhe_Ocorrencia>("F_Titulo_Pagar_Detalhe_Ocorrencia");
    ui::MaskEdit* complemento = o.component<ui::MaskEdit>("AdrockMaskEdit1");
    // Without a complement the row is refused and stays in the editor.
    tui::modal().when("F_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::Form&) {
        db::Query& h = e().Q_HistoricoOcorrencia();
        // The user's name is already in the new row when the window opens.
        EXPECT_EQ(h.fieldByName(QStringLiteral("USUARIO")).asString(), QStringLiteral("KORVA"));
        h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(5);
        o.DBEdit1Exit();
        // A dialog is announced before the action that raises it, here and in the other tests.
        tui::dialogs().expect(MsgKind::Warning, "Por Favor informe o Complemento!");
        EXPECT_ANY_THROW(o.B_GravaClick());
        // After the refusal the row is still being typed, so the complement can be added and the
        // same row saved, without starting again.
        EXPECT_TRUE(h.isEditing());
        complemento->setText(QStringLiteral("BOLETO 771 SUBSTITUIDO"));
        o.B_GravaClick();
        return ModalResult::Ok;
    });
    e().b_add_ocorrenciaClick();
    EXPECT_EQ(linhas(), antes + 1);
    EXPECT_EQ(conn().scalar("SELECT complemento FROM korva_fin.historico_ocorrencia WHERE sequencial_titulo_pagar = :1"
                            " AND id_ocorrencia_pagar = 5", {k}).toString(), QStringLiteral("BOLETO 771 SUBSTITUIDO"));
    // Saving an occurrence must not post the title, which the user is still changing.
    EXPECT_TRUE(q().isEditing());
    // The observation viewer shows the long observation of the fifth column only.
    e().Q_HistoricoOcorrencia().first();
    // Counts the openings of the viewer. Columns are counted from 0, so the click on 3 is the
    // fourth column and must open nothing, and the click on 4 is the fifth.
    int mostrado = 0;
    tui::modal().when("F_Titulo_Pagar_Ocorrencia", [&](ui::Form& w) {
        EXPECT_EQ(w.component<ui::Memo>("mObservacao")->toPlainText(), QStringLiteral("PRORROGADO 3 DIAS A PEDIDO DO FORNECEDOR"));
        ++mostrado;
        return ModalResult::Ok;
    });
    e().DBGrid4CellClick(3);
    e().DBGrid4CellClick(4);
    EXPECT_EQ(mostrado, 1);
}

// Opening a stored occurrence for change empties the complement edit and removes its mask;
// the stored complement stays in the row until something is typed.
TEST_F(AbasTitulo, OcorrenciaAbertaParaAlterarComComplementoVazio)
{
    const double k = abre(kNota3);
    // Inserted after a first opening that gave the key; the second opening below brings the row
    // into the list.
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,"
                   " usuario, complemento, data_criacao) VALUES (9003, 2, :1, TRUNC(SYSDATE), 'KORVA', '15', SYSDATE)", {k});
    abre(kNota3);
    q().edit();
    db::Query& h = e().Q_HistoricoOcorrencia();
    ASSERT_TRUE(h.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), 9003));
    h.edit();
    TF_Titulo_Pagar_Detalhe_Ocorrencia& o = *e().component<TF_Titulo_Pagar_Detalhe_Ocorrencia>("F_Titulo_Pagar_Detalhe_Ocorrencia");
    ui::MaskEdit* complemento = o.component<ui::MaskEdit>("AdrockMaskEdit1");
    {
        // The mask the last occurrence shown left behind.
        const QSignalBlocker calado(complemento);
        // Typing in this edit copies into the row, so the signals are blocked while the old mask
        // is set. Otherwise preparing the test could overwrite the stored "15" that is checked at
        // the end.
        complemento->setEditMask(QStringLiteral("!99/99/0000;0;"));
    }
    // Called directly, since the window is not shown. It has to empty the edit without passing the
    // empty text on to the row.
    o.FormShowOcorrencia();
    EXPECT_TRUE(complemento->text().isEmpty());
    EXPECT_TRUE(complemento->inputMask().isEmpty());
    EXPECT_EQ(h.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("15"));
    h.cancel();
}

// The refusals come at different moments. The missing right and the logistics link stop the
// deletion before the question is asked; the rule on the newest occurrence answers after the user
// has said Yes. The scripted dialogs follow that order.
TEST_F(AbasTitulo, ExclusaoDeOcorrenciaPelasSuasRegras)
{
    const double k = abre(kNota3);
    db::Query& h = e().Q_HistoricoOcorrencia();
    // A second title-changing occurrence, newer than the demo's postponement.
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,"
                   " usuario, complemento, data_criacao) VALUES (9001, 2, :1, TRUNC(SYSDATE), 'KORVA', '10', SYSDATE)", {k});
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,"
                   " usuario, complemento, data_criacao) VALUES (9002, 4, :1, TRUNC(SYSDATE), 'KORVA', '.', SYSDATE)", {k});
    // Ties occurrence 9002 to a logistics occurrence; the refusal names its number, 77.
    conn().execute("INSERT INTO korva_fin.ocorrencia_logistica (id_ocorrencia_logistica, id_historico_ocorrencia) VALUES (77, 9002)");
    abre(kNota3);
    auto existe = [&](int id) { return conta("SELECT COUNT(*) FROM korva_fin.historico_ocorrencia WHERE id_historico_ocorrencia = :1", {id}) == 1; };
    // The ASSERT leaves this lambda and not the test, so a row that is not found marks a failure
    // and the lines after the call still run.
    auto vaiPara = [&](int id) { ASSERT_TRUE(h.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), id)); };
    // The demo's own postponement: the lowest key of the title, below the 9001 and 9002 inserted
    // above.
    const int antiga = conn().scalar("SELECT MIN(id_historico_ocorrencia) FROM korva_fin.historico_ocorrencia WHERE sequencial_titulo_pagar = :1",
                                     {k}).toInt();
    // The older postponement while a newer title-changing occurrence exists.
    vaiPara(antiga);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Error, "a última criada deverá ser a primeira a ser excluída");
    EXPECT_ANY_THROW(e().b_del_ocorrenciaClick());
    EXPECT_TRUE(existe(antiga));
    // One written by a logistics occurrence goes through the logistics window.
    abre(kNota3);
    vaiPara(9002);
    tui::dialogs().expect(MsgKind::Information, "Ocorrência de Logística (77)");
    EXPECT_THROW(e().b_del_ocorrenciaClick(), db::Abort);
    EXPECT_TRUE(existe(9002));
    // The newest title-changing one may go.
    abre(kNota3);
    vaiPara(9001);
    // 9001 is the newest of those that change the title. 9002 was inserted later, but its kind
    // changes nothing and so does not stand in the way.
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir").answer(ModalResult::Yes);
    e().b_del_ocorrenciaClick();
    EXPECT_FALSE(existe(9001));
    // A user without the right (no employee row counts as without it) deletes nothing.
    conn().execute("UPDATE korva_rh.funcionario SET permite_excluir_ocorrencia = 0 WHERE username = 'KORVA'");
    abre(kNota3);
    vaiPara(antiga);
    tui::dialogs().expect(MsgKind::Information, "Usuário não possui permissão para excluir a Ocorrência !");
    EXPECT_THROW(e().b_del_ocorrenciaClick(), db::Abort);
    EXPECT_TRUE(existe(antiga));
}

// Two of these refusals come before the question and one after it. In every case the row must
// still be in the database.
TEST_F(AbasTitulo, ExclusaoDeOcorrenciaRecusadaSemDireitoOuGeradaPelaRegraDeVencimento)
{
    const double k = chaveDe(kNota3);
    // An occurrence the invoice's fixed-day due-date rule wrote, of a kind that changes nothing.
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,"
                   " usuario, complemento, observacao, data_criacao, origem, sequencial_nota_entrada)"
                   " VALUES (9003, 4, :1, TRUNC(SYSDATE), 'KORVA', '.', '(CVF) Vencimento em dia fixo', SYSDATE, 'A', 3)", {k});
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,"
                   " usuario, complemento, data_criacao) VALUES (9004, 4, :1, TRUNC(SYSDATE), 'KORVA', '.', SYSDATE)", {k});
    // `preparo` is a statement to run before the case, or null for none; `pergunta` says whether
    // the confirmation comes before the refusal.
    struct Caso { const char* nome; int id; const char* preparo; bool pergunta; MsgKind tipo; const char* mensagem; };
    // Nothing in the loop undoes a preparation, so the order of the cases counts. The first needs
    // kind 4 still unrestricted. The last one meets the restriction as well and expects the
    // employee's message, so that right is looked at before the kind.
    const Caso casos[] = {
        {"gerada pela regra de vencimento", 9003, nullptr, true, MsgKind::Error, "conforme Regra de Vencimento em dias Fixo"},
        {"tipo restrito ao usuario", 9004, "INSERT INTO korva_fin.ocorrencia_pagar_restrita (id_ocorrencia_pagar, usuario) VALUES (4, 'KORVA')",
         false, MsgKind::Error, "não tem permissão na Ocorrência à pagar.  Por favor, verifique!"},
        {"usuario sem funcionario", 9004, "UPDATE korva_rh.funcionario SET username = 'OUTRO' WHERE username = 'KORVA'", false,
         MsgKind::Information, "Usuário não possui permissão para excluir a Ocorrência !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.preparo) conn().execute(QString::fromUtf8(c.preparo));
        abre(kNota3);
        ASSERT_TRUE(e().Q_HistoricoOcorrencia().locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), c.id));
        if (c.pergunta) tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir").answer(ModalResult::Yes);
        tui::dialogs().expect(c.tipo, c.mensagem);
        EXPECT_ANY_THROW(e().b_del_ocorrenciaClick());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM korva_fin.historico_ocorrencia WHERE id_historico_ocorrencia = :1", {c.id}), 1);
    }
}

// Follows one attachment all the way: chosen from a file, stored as bytes, and written out again
// when the link is clicked. The original is deleted halfway, so what opens at the end can come
// from the database alone.
TEST_F(AbasTitulo, AnexoGuardaOsBytesDoArquivoEscolhidoEAbreNaPastaTemporaria)
{
    const double k = abre("sequencial_nota_entrada = 1");
    q().edit();
    // The process number in the name keeps two runs at the same time from writing the same file.
    const QString origem = QDir::temp().filePath(QStringLiteral("anexo-origem-%1.txt").arg(QCoreApplication::applicationPid()));
    {
        QFile a(origem);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("NOTA DE DEBITO 55");
    }
    TF_Titulo_Pagar_Detalhe_Anexos& editor = *e().component<TF_Titulo_Pagar_Detalhe_Anexos>("F_Titulo_Pagar_Detalhe_Anexos");
    tui::modal().when("F_Titulo_Pagar_Detalhe_Anexos", [&](ui::Form&) {
        // Without a file, then without a description: refused.
        tui::dialogs().expect(MsgKind::Error, "É Obrigatório anexar um arquivo");
        EXPECT_ANY_THROW(editor.B_GravaClick());
        // Answers the file dialog with the path of the original, as if the user had picked it.
        tui::dialogs().expect(platform::ui::DialogKind::OpenFile).answerText(origem);
        editor.B_AnexoClick();
        // The file is there now, so the refusal moves on to the missing description: the file is
        // checked first.
        tui::dialogs().expect(MsgKind::Error, "É Obrigatório informar a Descrição do Arquivo");
        EXPECT_ANY_THROW(editor.B_GravaClick());
        e().Q_TituloPagarAnexos().fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("NOTA DE DEBITO"));
        editor.B_GravaClick();
        return ModalResult::Ok;
    });
    e().B_AdicionaAnexosClick();
    QFile::remove(origem);
    // A query of the test's own, so what is compared is the stored row and not what the window
    // still holds.
    db::Query a;
    a.setSql(QStringLiteral("SELECT nome_arquivo, arquivo FROM korva_fin.titulo_pagar_anexos WHERE sequencial_titulo_pagar = :K"));
    a.paramByName(QStringLiteral("K")).setAsFloat(k);
    a.open();
    ASSERT_EQ(a.recordCount(), 1);
    // The name is stored without the folder it was chosen from.
    EXPECT_EQ(a.field(0).asString(), QFileInfo(origem).fileName());
    EXPECT_EQ(a.field(1).asBytes(), QByteArray("NOTA DE DEBITO 55"));
    // Saving forgets the chosen file, so the next attachment does not start with this one.
    EXPECT_TRUE(editor.arquivoAnexado().isEmpty());
    EXPECT_TRUE(e().component<platform::ui::SpeedButton>("B_ModificaAnexos")->isEnabled());
    // The link writes the bytes into the temporary folder and opens that copy.
    e().cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();
    ASSERT_EQ(abertos.size(), 1);
    QFile copia(abertos.first());
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), QByteArray("NOTA DE DEBITO 55"));
    EXPECT_EQ(QFileInfo(abertos.first()).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    copia.remove();
}

// The stored name may bring a path from another system. Just its last part is used, so the copy
// lands in the temporary folder.
TEST_F(AbasTitulo, NomeDoAnexoNuncaSaiDaPastaTemporaria)
{
    struct Caso { const char* guardado; const char* arquivo; };
    // Both slashes separate, whatever the platform: the third and the second names come from
    // different systems. When nothing usable is left, as with "..", "pasta/" or "C:", the name
    // becomes "anexo".
    const Caso casos[] = {
        {"nf-1.pdf", "nf-1.pdf"},          {"C:\\Docs\\Notas\\nf-2.pdf", "nf-2.pdf"}, {"/home/u/nf 3.xml", "nf 3.xml"},
        {"../../etc/passwd", "passwd"},    {"..\\..\\boot.ini", "boot.ini"},           {"..", "anexo"},
        {"pasta/", "anexo"},               {"C:", "anexo"},                            {"", "anexo"},
    };
    for (const Caso& c : casos) EXPECT_EQ(payables::NomeDoArquivoAnexo(QString::fromLatin1(c.guardado)), QString::fromLatin1(c.arquivo));
    // Two attachments of one name: the second copy replaces the first.
    const QString a = payables::AbreAnexo(QStringLiteral("x/mesmo-nome-%1.txt").arg(QCoreApplication::applicationPid()), "PRIMEIRO");
    // The folders x and y are dropped from the names, so both copies get the same path. The
    // earlier content is replaced and not added to: the file read below holds "SEGUNDO" and
    // nothing else.
    const QString b = payables::AbreAnexo(QStringLiteral("y\\mesmo-nome-%1.txt").arg(QCoreApplication::applicationPid()), "SEGUNDO");
    EXPECT_EQ(a, b);
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SEGUNDO"));
    f.remove();
}

TEST_F(AbasTitulo, AnexosDaNotaDoTitulo)
{
    abre("sequencial_nota_entrada = 1");
    bool mostrou = false;
    // The cast inside holds because the handler is registered under the name of that very window.
    // The flag proves that the window opened; without it, the checks in here could be passed over
    // unnoticed.
    tui::modal().when("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada", [&](ui::Form& w) {
        auto& v = static_cast<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(w);
        mostrou = true;
        EXPECT_EQ(v.Q_NotaEntradaAnexos().recordCount(), 1);
        EXPECT_EQ(v.Q_NotaEntradaAnexos().fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("Nota Entrada"));
        // The link works as in the title's own attachments: a copy is written to the temporary
        // folder and its path goes to the hook.
        v.cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();
        return ModalResult::Ok;
    });
    e().B_AnexosNotaEntradaClick();
    EXPECT_TRUE(mostrou);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(abertos.first().endsWith(QStringLiteral("pedido-1.txt")));
    QFile::remove(abertos.first());
    // An invoice without attachments: the warning, no window.
    abre(kNota3);
    tui::dialogs().expect(MsgKind::Warning, "A Nota Fiscal selecionada não possue anexos.");
    // No handler answers a window here: the warning must come in its place.
    e().B_AnexosNotaEntradaClick();
}

// The favoured party is looked up among the accounts registered under the title's supplier, so the
// supplier decides who may be chosen: party 102 has an account under supplier 101, and party 103
// has none.
TEST_F(AbasTitulo, FavorecidoPelaContaRegistradaSobOFornecedorDoTitulo)
{
    abre("numero_titulo = 'ADT-0007'");   // supplier 101
    q().edit();
    f("CODIGO_FAVORECIDO").setAsFloat(102);
    // Fills the name, bank, branch and account from the code just typed. The handler is called by
    // hand, as setting the field does not leave the control.
    e().edtFavorecidoExit();
    EXPECT_EQ(f("RAZAO_FAVORECIDO").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    EXPECT_TRUE(f("BANCO_FAV").asString().startsWith(QStringLiteral("237-")));
    EXPECT_EQ(f("CODIGO_AGENCIA_FAV").asString(), QStringLiteral("0456-1"));
    EXPECT_EQ(f("CONTA_CORRENTE_FAV").asString(), QStringLiteral("0078901-2"));
    EXPECT_EQ(e().component<platform::ui::Label>("lblCNPJ")->text(), QStringLiteral("CNPJ"));
    // A party without an account under supplier 101: refused and its bank data cleared.
    f("CODIGO_FAVORECIDO").setAsFloat(103);
    tui::dialogs().expect(MsgKind::Warning, "Favorecido inválido, ou não ativo no Sistema!");
    // The refusal interrupts with an Abort, but the data of party 102 is cleared before that, so
    // no account of another party stays beside the refused code.
    EXPECT_THROW(e().edtFavorecidoExit(), db::Abort);
    EXPECT_TRUE(f("BANCO_FAV").isNull());
    EXPECT_TRUE(f("RAZAO_FAVORECIDO").isNull());
    // Without a supplier there is nothing to search.
    f("CODIGO_FORNECEDOR").clear();
    tui::dialogs().expect(MsgKind::Error, "Informe o Fornecedor!");
    // The search button makes its own check on the supplier before opening anything.
    EXPECT_THROW(e().btnFavorecidoClick(), db::Abort);
    q().cancel();
}

TEST_F(AbasTitulo, HistoricoDePagamentoImpressoOuRecusadoSemLinhas)
{
    abre(kNota3);
    ASSERT_EQ(e().Q_Baixa().recordCount(), 1);
    EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_imprimir")->isEnabled());
    EXPECT_DOUBLE_EQ(e().Q_Resumo().fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat(), 300);
    QStringList textos;
    // The report is run inside the preview's handler, and its texts are gathered page by page to
    // be checked after the click.
    tui::modal().when("F_Preview", [&](ui::Form&) {
        const platform::report::Document doc = e().RB_Relatorio().run();
        for (const auto& p : doc.pages) textos << p.texts();
        return ModalResult::Ok;
    });
    e().b_imprimirClick();
    EXPECT_TRUE(textos.contains(QStringLiteral("Histórico Pagamento")));
    EXPECT_TRUE(textos.contains(f("NUMERO_TITULO").asString()));
    EXPECT_TRUE(textos.contains(QStringLiteral("300,00")));
    EXPECT_TRUE(textos.contains(QStringLiteral("PIX")));
    // A title without payments: the message, no preview.
    abre("sequencial_nota_entrada = 1");
    EXPECT_FALSE(e().component<platform::ui::SpeedButton>("b_imprimir")->isEnabled());
    tui::dialogs().expect(MsgKind::Information, "Não há Dados para Imprimir! ");
    // The button is locked at this point, yet its handler is called directly: it has a check of
    // its own and does not count on the button being disabled.
    e().b_imprimirClick();
}

// Title HIST-0031 has a row of every kind: direct payment by a reconciled transfer,
// statement payments (one given by a return invoice), one waiting for approval (a refused
// one is left out), a reversed payment and its reversal in red.
TEST_F(AbasTitulo, HistoricoMostraCadaTipoDeLinhaComSituacaoDocumentoESinal)
{
    abre("numero_titulo = 'HIST-0031'");
    // `dias` is the distance from today, as the demo's dates move with the calendar. `estorno`
    // marks the reversal; its amount stays positive, so the mark alone tells it from a payment.
    struct Linha { int dias; double bruto; int estorno; const char* situacao; const char* documento; const char* conc;
                   int banco; const char* agencia; const char* conta; };
    // Written in the order of the history, the oldest first. Rows without a bank account expect 0
    // for bank, branch and account, and not an empty text.
    const Linha esperadas[] = {
        {-9, 200, 0, "Aprovado", "(2) TED 90412", "*", 237, "0456", "12345-6"},
        {-7, 150, 0, "Aprovado", "(DUP) HIST-0031", "", 0, "0", "0"},
        {-6, 80, 0, "Aprovado", "(DEV-NF: 4471)", "", 0, "0", "0"},
        {-5, 250, 0, "Aprovado", "(2) TED 90533", "", 237, "0456", "12345-6"},
        {-4, 250, 1, "Aprovado", "(1) EST 90533", "", 237, "0456", "12345-6"},
        {-2, 100, 0, "Aguardando Aprovação", "(DUP) HIST-0031", "", 0, "0", "0"},
    };
    db::Query& b = e().Q_Baixa();
    // The count comes first, because the loop below steps through the rows and the table together.
    ASSERT_EQ(b.recordCount(), int(std::size(esperadas)));
    const QDate hoje = QDate::currentDate();
    b.first();
    for (const Linha& l : esperadas) {
        SCOPED_TRACE(l.documento);
        auto campo = [&b](const char* n) -> db::Field& { return b.fieldByName(QString::fromLatin1(n)); };
        EXPECT_EQ(campo("DATA").asDateTime().date(), hoje.addDays(l.dias));
        EXPECT_DOUBLE_EQ(campo("VALOR_BRUTO").asFloat(), l.bruto);
        // In this title nothing is taken off a payment, so gross and net are expected to be equal.
        EXPECT_DOUBLE_EQ(campo("VALOR_LIQUIDO").asFloat(), l.bruto);
        EXPECT_EQ(campo("ESTORNO").asInteger(), l.estorno);
        EXPECT_EQ(campo("SITUACAO").asString(), QString::fromUtf8(l.situacao));
        EXPECT_EQ(campo("DOCUMENTO").asString(), QString::fromUtf8(l.documento));
        EXPECT_EQ(campo("CONCILIADO").asString(), QString::fromLatin1(l.conc));
        EXPECT_EQ(campo("CODIGO_BANCO").asInteger(), l.banco);
        EXPECT_EQ(campo("CODIGO_AGENCIA").asString(), QString::fromLatin1(l.agencia));
        EXPECT_EQ(campo("NUMERO_CONTA").asString(), QString::fromLatin1(l.conta));
        EXPECT_EQ(campo("CIFRA").asString(), QStringLiteral("R$"));
        b.next();
    }
    // The reversal is drawn red, every other row black (the current row is drawn as selected).
    b.first();
    // Starts at 1 because `first` above has made row 0 the current one, which takes the
    // selection's colour.
    for (int linha = 1; linha < int(std::size(esperadas)); ++linha) {
        const QColor cor = e().component<platform::ui::Grid>("DBGrid1")->model()->index(linha, 1).data(Qt::ForegroundRole).value<QColor>();
        EXPECT_EQ(cor, esperadas[linha].estorno ? QColor(Qt::red) : QColor(Qt::black)) << linha;
    }
    // Paid: the direct and the approved statement payments; the reversed payment and its
    // reversal cancel, the payment waiting for approval is not paid yet.
    EXPECT_DOUBLE_EQ(b.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).asFloat(), 430);
    EXPECT_DOUBLE_EQ(b.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 1070);
    EXPECT_DOUBLE_EQ(e().Q_Resumo().fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat(), 430);
    EXPECT_EQ(e().component<platform::ui::Label>("DBText11")->text(), QStringLiteral("1.070,00"));
    // Approving the waiting payment turns it into a statement payment of the history.
    conn().execute("UPDATE korva_ger.pagamento_fatura_wf SET situacao = 'A' WHERE id_pagamento_fatura_wf = 1001");
    conn().execute("INSERT INTO korva_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, valor,"
                   " codigo_tipo_baixa, usuario, data_criacao) SELECT 2001, sequencial_titulo_pagar, data_pagamento, valor, 1, 'KORVA',"
                   " SYSDATE FROM korva_ger.pagamento_fatura_wf WHERE id_pagamento_fatura_wf = 1001");
    // Reads the tabs again in place. `b` refers to the same query, so it shows the new rows.
    e().AbreAbasDoTitulo();
    ASSERT_EQ(b.recordCount(), int(std::size(esperadas)));
    b.last();
    EXPECT_EQ(b.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("Aprovado"));
    // The 100 just approved moves from open to paid: 430 + 100 = 530 and 1070 - 100 = 970.
    EXPECT_DOUBLE_EQ(b.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).asFloat(), 530);
    EXPECT_DOUBLE_EQ(b.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 970);
}

// The foreign "Liquidado" rows of the history: shown by the currencies the installation
// counts (MOEDA_ESTRANGEIRA1/2, conta_moeda_internacional) and those the title was paid in.
TEST_F(AbasTitulo, LiquidadoPorMoedaEstrangeiraPrimeiraESegunda)
{
    struct Pagamento { int moeda; double valor; };
    // A null label means that the line must be hidden, and its value is then not compared. `me1`
    // and `me2` are the installation's foreign currencies, null when it has none.
    struct Caso {
        const char* nome; const char* titulo; QVariant me1, me2; int conta; std::vector<Pagamento> pagamentos;
        const char* moedaTitulo;        // lbMoedaEstrangeira
        const char* rotulo1; double valor1; const char* rotulo2; double valor2; double nacional;
    };
    // The euro 1000 is already paid in the demo; `pagamentos` adds to it. Currency 1 goes to the
    // national total and 2 to the dollar line. When the installation's own currency is the dollar
    // but the title was paid in euro alone, the euro line is shown. The last two cases differ in
    // `conta`: counting by the currencies paid hides the dollar line that would show a zero.
    const Caso casos[] = {
        {"importacao paga em euro", "IMP-0032", {}, {}, 0, {}, "EUR (EUR) ", "Liquidado (EUR) ", 1000, nullptr, 0, 0},
        {"euro e reais", "IMP-0032", {}, {}, 0, {{1, 500}}, "EUR (EUR) ", "Liquidado (EUR) ", 1000, nullptr, 0, 500},
        {"euro e dolar", "IMP-0032", {}, {}, 0, {{2, 200}}, "EUR (EUR) ", "Liquidado (EUR) ", 1000, "Liquidado (US$) ", 200, 0},
        {"instalacao com as duas moedas", "IMP-0032", 3, 2, 0, {{2, 200}}, "EUR (EUR) ", "Liquidado (EUR) ", 1000, "Liquidado (US$) ", 200, 0},
        {"estrangeira da instalacao sem pagamento: a do titulo", "IMP-0032", 2, {}, 0, {}, "EUR (EUR) ", "Liquidado (EUR) ", 1000, nullptr, 0, 0},
        {"titulo nacional, sem estrangeira", "HIST-0031", {}, {}, 0, {}, "R$", nullptr, 0, nullptr, 0, 430},
        {"titulo nacional, estrangeira da instalacao", "HIST-0031", 2, {}, 0, {}, "R$", "Liquidado (US$) ", 0, nullptr, 0, 430},
        {"titulo nacional, contando pelas moedas pagas", "HIST-0031", 2, {}, 1, {}, "R$", nullptr, 0, nullptr, 0, 430},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both settings are written for each case, nulls included, so nothing is left from the
        // case before.
        conn().execute("UPDATE korva.config_korva SET moeda_estrangeira1 = :1, moeda_estrangeira2 = :2, conta_moeda_internacional = :3",
                       {c.me1, c.me2, c.conta});
        // Payments added by these cases have ids from 9000 on; deleting that range leaves the
        // demo's own payments.
        conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE id_pagamento_titulo >= 9000");
        const double k = chaveDe(QStringLiteral("numero_titulo = '%1'").arg(QString::fromLatin1(c.titulo)));
        int id = 9000;
        for (const Pagamento& p : c.pagamentos)
            conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
                           " codigo_indice, codigo_tipo_baixa) VALUES (:1, :2, TRUNC(SYSDATE), :3, :4, 1)",
                           {id++, k, p.valor, p.moeda});
        // Opened after the settings and the payments are in place, since the labels are set while
        // the title is read.
        abre(QStringLiteral("numero_titulo = '%1'").arg(QString::fromLatin1(c.titulo)));
        EXPECT_EQ(e().component<platform::ui::Label>("lbMoedaEstrangeira")->text(), QString::fromLatin1(c.moedaTitulo));
        EXPECT_EQ(e().component<platform::ui::Label>("lbMoedaNacional")->text(), QStringLiteral("Moeda Nacional (R$) "));
        EXPECT_DOUBLE_EQ(e().Q_Resumo().fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat(), c.nacional);
        // Asks whether the label was hidden explicitly. In a window that is not shown, `isVisible`
        // would be false for every label.
        EXPECT_EQ(!e().component<platform::ui::Label>("LbEstrangeira1")->isHidden(), c.rotulo1 != nullptr);
        EXPECT_EQ(!e().component<platform::ui::DBText>("DBTextEstrangeira1")->isHidden(), c.rotulo1 != nullptr);
        if (c.rotulo1) {
            EXPECT_EQ(e().component<platform::ui::Label>("LbEstrangeira1")->text(), QString::fromLatin1(c.rotulo1));
            EXPECT_DOUBLE_EQ(e().Q_Resumo().fieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).asFloat(), c.valor1);
        }
        EXPECT_EQ(!e().component<platform::ui::Label>("LbEstrangeira2")->isHidden(), c.rotulo2 != nullptr);
        if (c.rotulo2) {
            EXPECT_EQ(e().component<platform::ui::Label>("LbEstrangeira2")->text(), QString::fromLatin1(c.rotulo2));
            EXPECT_DOUBLE_EQ(e().Q_Resumo().fieldByName(QStringLiteral("VALOR_LIQUIDADO2_E")).asFloat(), c.valor2);
        }
    }
    // The printout follows the screen: the foreign line with its currency, "Em Aberto" below it.
    conn().execute("UPDATE korva.config_korva SET moeda_estrangeira1 = NULL, moeda_estrangeira2 = NULL, conta_moeda_internacional = 0");
    // Back to the first case, with the euro payment alone, before the printout is compared with
    // the screen.
    conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE id_pagamento_titulo >= 9000");
    abre("numero_titulo = 'IMP-0032'");
    QStringList textos;
    tui::modal().when("F_Preview", [&](ui::Form&) {
        for (const auto& p : e().RB_Relatorio().run().pages) textos << p.texts();
        return ModalResult::Ok;
    });
    e().b_imprimirClick();
    EXPECT_TRUE(textos.contains(QStringLiteral("Liquidado (EUR) ")));
    EXPECT_TRUE(textos.contains(QStringLiteral("1.000,00")));
}

// The limit counts the days from the issue date to the due date. Its source changes along the
// test: first the collecting place, then a commitment, and at last the check made while the window
// closes.
TEST_F(AbasTitulo, PrazoMinimoDeVencimentoNoFechamento)
{
    abre("numero_titulo = 'INV-2026-118'");   // no cost lines, no distribution asked
    // The list's own rules on posting are not what is checked here.
    const auto regrasDaLista = q().beforePost;
    // The list's own rules would run on each post below. They are kept aside, put back at the end,
    // and cleared again after every reopening.
    q().beforePost = nullptr;
    struct Caso { QVariant limite; int prazo; bool fecha; };
    // With a limit of 10, day 9 is refused and day 10 passes, though the message says greater than
    // 10. A limit of 0 and a company without a parameter row both switch the check off.
    const Caso casos[] = {{10, 9, false}, {10, 10, true}, {10, 11, true}, {0, 1, true}, {QVariant(), 1, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prazo);
        conn().execute("DELETE FROM korva_fin.parametros WHERE codigo_empresa = 2");
        if (c.limite.isValid())
            conn().execute("INSERT INTO korva_fin.parametros (codigo_empresa, dias_minimo_vencimento) VALUES (2, :1)", {c.limite});
        q().edit();
        // Company 2 is used so that its parameter row can be deleted and written anew for each
        // case, leaving the title's own company alone.
        f("CODIGO_EMPRESA_LOCAL").setAsFloat(2);   // the collecting place whose parameter is read
        f("DATA_VENCIMENTO").setValue(f("DATA_EMISSAO").asDateTime().addDays(c.prazo));
        q().post();   // changes held in the cache, the record no longer being typed in
        if (!c.fecha) tui::dialogs().expect(MsgKind::Information, "O prazo de vencimento deve ser maior que 10 dias!");
        EXPECT_EQ(e().VerificaPrazoMinimo(), c.fecha);
        // Drops the cached changes, so the next case starts from the stored title.
        q().cancelUpdates();
    }
    // A commitment's limit replaces the collecting place's; a conversion destination passes.
    abre("sequencial_nota_entrada = 1 AND numero_titulo LIKE '%-1'");   // lines on commitment 3101 (5 days)
    q().beforePost = nullptr;
    // A decoy: 30 days for the collecting place. The message below must speak of 5, the
    // commitment's limit.
    conn().execute("UPDATE korva_fin.parametros SET dias_minimo_vencimento = 30 WHERE codigo_empresa = 1");
    q().edit();
    f("DATA_VENCIMENTO").setValue(f("DATA_EMISSAO").asDateTime().addDays(4));
    q().post();
    tui::dialogs().expect(MsgKind::Information, "O prazo de vencimento deve ser maior que 5 dias!");
    EXPECT_FALSE(e().VerificaPrazoMinimo());
    q().edit();
    // 6 days pass the commitment's 5 but not the 30, so accepting the title proves that the larger
    // limit was not applied.
    f("DATA_VENCIMENTO").setValue(f("DATA_EMISSAO").asDateTime().addDays(6));
    q().post();
    EXPECT_TRUE(e().VerificaPrazoMinimo());
    q().cancelUpdates();
    // On closing: a return title answered Yes keeps its cache, so the check holds the window.
    abre("numero_titulo = 'INV-2026-118'");
    q().beforePost = nullptr;
    conn().execute("UPDATE korva_fin.parametros SET dias_minimo_vencimento = 10 WHERE codigo_empresa = 1");
    // For a return title the Yes on closing does not empty the cache, so there are still changes
    // to check when the minimum term is looked at.
    lista->setUtiliza_devolucao(1);
    q().edit();
    f("DATA_VENCIMENTO").setValue(f("DATA_EMISSAO").asDateTime().addDays(3));
    tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, "O prazo de vencimento deve ser maior que 10 dias!");
    // Starts as Hide so that the change to None, which keeps the window open, can only come from
    // the handler.
    ui::CloseAction acao = ui::CloseAction::Hide;
    e().FormCloseTitulo(acao);
    EXPECT_EQ(acao, ui::CloseAction::None);
    // The window goes back to the first tab after holding the close.
    EXPECT_EQ(e().component<platform::ui::PageControl>("PageControl1")->activePage(), e().component<platform::ui::TabSheet>("TabSheet1"));
    // The window's mode and the rules set aside earlier are put back together at the end.
    lista->setUtiliza_devolucao(0);
    q().beforePost = regrasDaLista;
}

// Opening a title for change gives back what a locked title took from the reused window: the
// occurrence buttons and the attachment grid; a read-only opening leaves them as they were.
TEST_F(AbasTitulo, AbrirParaAlterarDevolveOsBotoesDeOcorrenciaEOsAnexos)
{
    abre("sequencial_nota_entrada = 1");
    const std::vector<QWidget*> controles = {e().component<ui::SpeedButton>("b_add_ocorrencia"), e().component<ui::SpeedButton>("b_del_ocorrencia"),
                                             e().component<ui::Grid>("DBGridAnexos")};
    // The same controls are locked before each turn. With true they must come back enabled; with
    // false they must stay locked, since a read-only opening hands nothing back.
    for (bool ativa : {true, false}) {
        SCOPED_TRACE(ativa);
        for (QWidget* w : controles) w->setEnabled(false);
        // The mode is set first and then applied: the second call reads what the first one stored.
        e().setAtivaOuDesativa(ativa);
        e().AtivaDesativaControle();
        for (QWidget* w : controles) EXPECT_EQ(!w->testAttribute(Qt::WA_Disabled), ativa) << w->objectName().toStdString();
    }
}

// The header's invoices mark Label32 goes with the invoices tab: shown for the origins that bring
// invoices (M, T, A), hidden for the others and after the title is read again.
TEST_F(AbasTitulo, MarcaDeNotasDoCabecalhoSegueAOrigem)
{
    abre("sequencial_nota_entrada = 1");
    auto* marca = e().component<ui::Label>("Label32");
    q().edit();
    for (const char* origem : {"M", "T", "A", "D", "P", "C", "L"}) {
        f("ORIGEM").setAsString(QString::fromLatin1(origem));
        // Changing the field in code does not raise the control's change event, so the handler is
        // called by hand.
        e().RG_OrigemChange();
        const bool comNotas = QByteArray("MTA").contains(origem);
        EXPECT_EQ(!marca->isHidden(), comNotas) << origem;
        EXPECT_EQ(e().component<ui::TabSheet>("TabSheet6")->tabVisible(), comNotas) << origem;
    }
    // The loop ends on L, with the mark already hidden. Going back to M shows it again, so that
    // the check after the reload proves that the reload hid it.
    f("ORIGEM").setAsString(QStringLiteral("M"));
    e().RG_OrigemChange();
    q().cancel();
    e().recarregaTitulo();
    EXPECT_TRUE(marca->isHidden());
}

// Deleting an instruction reads its totals again, from the database for a title of the usual
// road (the row deleted there) and for a return title, whose row leaves the cache only. The
// instruction's payee columns it leaves empty read as the supplier's register (its PIX key).
TEST_F(AbasTitulo, ExcluirInstrucaoReabreSeusTotais)
{
    // Looks for an unpaid title with at least one instruction that has no key type of its own,
    // from a supplier that has one in its register.
    const QString comInstrucoes = QStringLiteral(
        "data_baixa IS NULL AND (SELECT COUNT(*) FROM korva_fin.titulo_pagar_modalidade m"
        " WHERE m.sequencial_titulo_pagar = korva_fin.titulo_pagar.sequencial_titulo_pagar AND m.tipo_chave IS NULL) >= 1"
        " AND codigo_fornecedor IN (SELECT f.codigo_fornecedor FROM korva_mat.fornecedor f WHERE f.tipo_chave IS NOT NULL)");
    const double k = chaveDe(comInstrucoes);
    // No match would give 0, and the rest of the test would then run on a title that does not
    // exist.
    ASSERT_GT(k, 0);
    // The total as stored. NVL turns the sum over no rows into 0, which is what remains when the
    // last instruction is deleted.
    const auto guardado = [&] {
        return conn().scalar("SELECT NVL(SUM(valor), 0) FROM korva_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = :1", {k}).toDouble();
    };
    // The return title goes first: its deletion stays in the cache, so the instruction is still
    // stored when the second turn deletes it for good.
    for (int devolucao : {1, 0}) {
        SCOPED_TRACE(devolucao);
        lista->setUtiliza_devolucao(devolucao);
        abre(QStringLiteral("sequencial_titulo_pagar = %1").arg(qint64(k)));
        // Enabled by hand, so the test does not depend on whether this title leaves the button
        // locked.
        e().component<ui::SpeedButton>("SpeedButton3")->setEnabled(true);
        const int linhas = e().Modalidades().Q_Titulo_Modalidade.recordCount();
        ASSERT_GE(linhas, 1);
        // Closed on purpose: finding the query open after the click shows that the deletion opened
        // it again.
        e().Q_Total_Modalidade().close();
        // The question is expected on the usual road alone; a return title deletes without asking.
        if (devolucao == 0) tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        e().SpeedButton3Click();
        EXPECT_EQ(e().Modalidades().Q_Titulo_Modalidade.recordCount(), linhas - 1);
        ASSERT_TRUE(e().Q_Total_Modalidade().active());
        EXPECT_NEAR(e().Q_Total_Modalidade().fieldByName("VALOR_TOTAL").asFloat(), guardado(), 0.005);
        // Brings back the row taken out of the cache, so the pending deletion does not reach the
        // second turn.
        if (devolucao) e().Modalidades().Q_Titulo_Modalidade.cancelUpdates();
    }
    lista->setUtiliza_devolucao(0);
}

// The fields exclude one another in pairs, and the one left last wins: its exit handler clears the
// other. The values therefore have to be set before each exit and in this order.
TEST_F(AbasTitulo, EncargosEDescontosExclusivosAoSairDosCampos)
{
    abre("sequencial_nota_entrada = 1");
    q().edit();
    auto v = [&](const char* c) { return f(c).asFloat(); };
    // The base of the percents: 2% of 1000 gives a fine of 20, and 0.1% gives a daily interest of
    // 1.
    f("VALOR").setAsFloat(1000);
    // Fine and interest percents of the value.
    f("JUROS_MULTA").setAsFloat(2);
    e().dbMultaPercExit();
    EXPECT_DOUBLE_EQ(v("MULTA"), 20);
    // A fixed interest is put in first, so that the daily one computed below has something to
    // clear.
    f("VALOR_JUROS").setAsFloat(15);
    f("JUROS_MORA").setAsFloat(0.1);
    e().dbMoraPercExit();
    EXPECT_DOUBLE_EQ(v("MORA_DIARIA"), 1);
    EXPECT_DOUBLE_EQ(v("VALOR_JUROS"), 0);
    // A fixed interest clears the daily one and its percent.
    f("VALOR_JUROS").setAsFloat(15);
    e().DBEdit12Exit();
    EXPECT_DOUBLE_EQ(v("MORA_DIARIA"), 0);
    EXPECT_DOUBLE_EQ(v("JUROS_MORA"), 0);
    // A discount clears the daily discount; a daily discount clears the discount and its date.
    f("DESCONTO_DIARIO").setAsFloat(2);
    f("DESCONTO").setAsFloat(5);
    e().AdrockDBCalcEdit4Exit();
    EXPECT_DOUBLE_EQ(v("DESCONTO_DIARIO"), 0);
    EXPECT_TRUE(e().component<platform::ui::DBDateEdit>("DBDateEdit4")->isEnabled());
    // Filled in so that the daily discount has both a discount and a date to clear.
    f("DATA_DESCONTO").setValue(f("DATA_VENCIMENTO").value());
    f("DESCONTO_DIARIO").setAsFloat(2);
    e().DBEdit16Exit();
    EXPECT_DOUBLE_EQ(v("DESCONTO"), 0);
    EXPECT_TRUE(f("DATA_DESCONTO").isNull());
    // No discount: the limit date is emptied and locked.
    f("DATA_DESCONTO").setValue(f("DATA_VENCIMENTO").value());
    // The discount is 0 since the step before, so leaving its field now empties the date and locks
    // its edit.
    e().AdrockDBCalcEdit4Exit();
    EXPECT_TRUE(f("DATA_DESCONTO").isNull());
    EXPECT_FALSE(e().component<platform::ui::DBDateEdit>("DBDateEdit4")->isEnabled());
    // A limit date after the due date is refused.
    f("DATA_DESCONTO").setValue(f("DATA_VENCIMENTO").asDateTime().addDays(1));
    tui::dialogs().expect(MsgKind::Information, "A Data Limite para o Desconto não pode ser maior que a Data de Vencimento");
    // The refused date is emptied and not put back to its former value; no exception leaves the
    // handler.
    e().DBDateEdit4Exit();
    EXPECT_TRUE(f("DATA_DESCONTO").isNull());
    // Leaving the fine makes the same check.
    f("DATA_DESCONTO").setValue(f("DATA_VENCIMENTO").asDateTime().addDays(1));
    tui::dialogs().expect(MsgKind::Information, "A Data Limite para o Desconto não pode ser maior que a Data de Vencimento");
    // Goes through the control's own event and not through a named handler, so it also proves that
    // the fine's edit is connected to this check.
    e().component<platform::ui::DBEdit>("DBEdit8")->OnExit();
    EXPECT_TRUE(f("DATA_DESCONTO").isNull());
    q().cancel();
}

} // namespace

namespace {

// A title paying a cattle settlement of invoice 1 (settlement 70, order 5501 of 14/01/2026)
// with an attachment of its own.
void liquidaComAcerto(platform::db::Connection& c, double titulo)
{
    c.execute("INSERT INTO korva_pec.acerto (id_acerto, data_acerto, id_ordem_compra_gado, valor_adiantamento)"
                     " VALUES (70, DATE '2026-01-14', 5501, 250)");
    // Ties the settlement to invoice 1 on one side and, in the next statement, to the title on the
    // other. With both links the title leads to the invoice through the settlement.
    c.execute("INSERT INTO korva_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada) VALUES (70, 1)");
    c.execute("INSERT INTO korva_pec.acerto_forma_pagamento (id_acerto, sequencial_titulo_pagar) VALUES (70, :1)", {titulo});
    c.execute("INSERT INTO korva_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao, nome_arquivo)"
                     " VALUES (9070, :1, 'ACERTO GADO', 'acerto-70.pdf')", {titulo});
}

} // namespace

// A title that pays a cattle settlement: the invoices tab lists the settlement's invoice
// with the cattle order and the settlement date, not the invoice the title names; the
// invoice's attachments add the settlement title's attachment and leave out that title as
// one tied directly; the purchase orders of an invoice's own title are joined.
TEST_F(AbasTitulo, TituloDeAcertoDeGadoNaNotaENosAnexos)
{
    // The higher order number is inserted first. The list is expected as "4410, 4412", so the
    // order comes from the numbers and not from the insertion.
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra)"
                   " VALUES (901, 1, 4412)");
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra)"
                   " VALUES (902, 1, 4410)");
    abre("sequencial_nota_entrada = 1");
    ASSERT_GT(e().Q_NotaEntrada().recordCount(), 0);
    EXPECT_EQ(e().Q_NotaEntrada().fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("4410, 4412"));

    // The first instalment of invoice 1 also pays the settlement: it is a settlement title now.
    const double parcela = chaveDe("sequencial_nota_entrada = 1");
    liquidaComAcerto(conn(), parcela);
    abre("sequencial_nota_entrada = 1");
    // One row, even though the title reaches invoice 1 both directly and through the settlement.
    ASSERT_EQ(e().Q_NotaEntrada().recordCount(), 1);
    EXPECT_EQ(e().Q_NotaEntrada().fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("5501 - 14/01/2026"));
    // The advance shown is the settlement's own, written by `liquidaComAcerto`.
    EXPECT_DOUBLE_EQ(e().Q_NotaEntrada().fieldByName(QStringLiteral("ADIANTAMENTO")).asFloat(), 250.0);

    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada v(nullptr);
    v.Q_NotaEntradaAnexos().paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsInteger(1);
    v.Q_NotaEntradaAnexos().open();
    QStringList origens;
    for (; !v.Q_NotaEntradaAnexos().eof(); v.Q_NotaEntradaAnexos().next())
        origens << v.Q_NotaEntradaAnexos().fieldByName(QStringLiteral("DESCRICAO")).asString();
    // The title is tied to the invoice in two ways, so its attachment could be listed twice; it
    // must come up once.
    EXPECT_EQ(origens.count(QStringLiteral("ACERTO GADO")), 1) << origens.join(u'|').toStdString();
}

// The due-date list's paid value is every payment of the title.
TEST_F(AbasTitulo, VencimentosDaNotaComOValorPagoDoTitulo)
{
    const double titulo = chaveDe("sequencial_nota_entrada = 1");
    // Dated 30 days ahead, so a sum stopping at today would give 0 instead of 120.
    conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor, codigo_tipo_baixa)"
                   " VALUES (9100, :1, TRUNC(SYSDATE) + 30, 120, 1)", {titulo});
    TF_Titulo_Pagar_Vencimentos_Notas_Entrada v;
    v.setPb_Sequencial_Nota_Entrada(1);
    v.FormShowVencimentos();
    bool achou = false;
    for (v.Q_VencimentosNotaEntrada().first(); !v.Q_VencimentosNotaEntrada().eof(); v.Q_VencimentosNotaEntrada().next())
        if (v.Q_VencimentosNotaEntrada().fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() == titulo) {
            achou = true;
            // a payment dated ahead counts too: the paid value is not limited to today
            EXPECT_DOUBLE_EQ(v.Q_VencimentosNotaEntrada().fieldByName(QStringLiteral("VALOR_LIQUIDADO")).asFloat(), 120.0);
        }
    // The comparison above sits inside the search; without this flag the test would pass with the
    // title missing from the list.
    EXPECT_TRUE(achou);
    // The mask keeps the horizontal part asked for, so a vertical alignment set along with it does
    // not matter.
    EXPECT_EQ(v.component<ui::Grid>("DBGrid1")->column(QStringLiteral("VALOR"))->alignment & Qt::AlignRight, Qt::AlignRight);
}

// A PDF attachment opens in the program's own viewer, not in an outside program.
TEST_F(AbasTitulo, AnexoPdfAbreNoVisualizadorDoPrograma)
{
    korva::test::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("nota.pdf"));
    {
        // The painter and the writer live in this block so that the PDF is finished and closed
        // before it is read below. The painter, declared last, is destroyed first, while its
        // writer still exists.
        QPdfWriter w(pdf);
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("NOTA"));
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Puts the program's own opener back in place of the recording one, which would just note the
    // path and show nothing.
    payables::AbreArquivoNoSistema = abrePadrao;
    const QString caminho = payables::AbreAnexo(QStringLiteral("C:\\docs\\nota.pdf"), f.readAll());
    QWidget* visualizador = nullptr;
    // The viewer is not handed back by the call, so it is looked for among the open windows by its
    // name. Being visible is required as well, so that a hidden one does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_PreviewPdf") && w->isVisible()) visualizador = w;
    ASSERT_NE(visualizador, nullptr);
    // `AbreAnexo` returned with the viewer still open, so the test destroys it itself, before
    // deleting the file it shows.
    delete visualizador;
    QFile::remove(caminho);
}
