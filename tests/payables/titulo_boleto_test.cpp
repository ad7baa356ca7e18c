// A boleto typed as the office user types it, on the demo database: the title editor of
// HIST-0031, its "Modalidade Pagamento" tab, "Ad&iciona", the paying bank and a boleto launch
// form, the boleto's bank, the barcode typed key by key and Enter; the Campo/Valor grid shows
// the barcode's fields and "&Grava" stores them with the instruction. Also: the title editor
// and the payment-modality editor fit a 1366×768 screen.
#include "shell/CodigoBarras.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// A Bradesco boleto of `valor` due on `vencimento`, free field agency 0452, wallet 09.
QString boletoBradesco(double valor, const QDate& vencimento)
{
    // Both numbers are zero-padded to a fixed width, because the fields are told apart by position
    // alone. The factor takes four figures and the amount ten, in cents: 1234.56 becomes 123456
    // and then "0000123456". The added 0.5 rounds to the nearest cent before the cast cuts the
    // fraction, since a double such as 1234.56 may sit slightly below its decimal value.
    const QString fator = QStringLiteral("%1").arg(CodBar::FatorVencimento(vencimento), 4, 10, QLatin1Char('0'));
    const QString centavos = QStringLiteral("%1").arg(qint64(valor * 100 + 0.5), 10, 10, QLatin1Char('0'));
    const QString livre = QStringLiteral("0452090000000004200987650");
    const QString semDigito = QStringLiteral("2379") + fator + centavos + livre;
    // The check digit is computed over the 43 figures without it (4 + 4 + 10 + 25) and then
    // inserted at index 4, giving the 44 figures of the barcode. Everything after it moves one
    // place, so the factor starts at index 5, the amount at 9 and the free field at 19.
    return semDigito.left(4) + QString::number(CodBar::DigitoGeralBoleto(semDigito)) + semDigito.mid(4);
}

// Holds the title list opened on one title, with that title's key and value. The barcodes are
// built from the value read here, so boleto and title agree on the amount whatever the demo data
// holds. Each test opens the editors from this list.
class BoletoDigitado : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // The database comes first: the list form and the two lookups below work on its
        // connection.
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
        chave = conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = 'HIST-0031'").toDouble();
        valor = conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE numero_titulo = 'HIST-0031'").toDouble();
        lista->AbrePorChave(chave);
    }
    // The form is destroyed here, while the fixture and its database still stand.
    void TearDown() override { lista.reset(); }

    // Finds the tab by its caption without the "&" accelerator mark and clicks the middle of its
    // rectangle, so the page changes as it does for a user. A caption that is not found records a
    // failure but does not stop the test.
    static void clicaAba(ui::PageControl* pc, const QString& pagina)
    {
        QTabBar* barra = pc->tabBar();
        for (int i = 0; i < barra->count(); ++i)
            if (barra->tabText(i).remove(u'&') == pagina) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "sem aba " << pagina.toStdString();
    }
    // Types into an edit after clicking it, then leaves it with Tab.
    static void digita(QWidget* w, const QString& texto, bool sai = true)
    {
        // Focus is set directly, with the mouse as its reason. Existing text is not cleared here,
        // so callers that retype a filled edit select or delete its content first.
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(w, texto);
        // With `sai` false the focus stays in the edit, which lets the caller press Enter or Tab
        // itself and watch what that key does.
        if (sai) QTest::keyClick(w, Qt::Key_Tab);
        QApplication::processEvents();
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    double chave = 0, valor = 0;
};

} // namespace

TEST_F(BoletoDigitado, CodigoDeBarrasDigitadoPreencheAGradeEGravaComAInstrucao)
{
    const QString codigo = boletoBradesco(valor, QDate(2026, 3, 10));
    // Guards the helper above: an empty answer means the code is valid, so a later failure points
    // at the form and not at a badly built barcode.
    ASSERT_TRUE(CodBar::VerificaCodigoBarras(codigo).isEmpty());
    QStringList campos, valores;
    // The handler is registered before the click that opens the form, because a modal form holds
    // the caller until it closes. The handler for the inner form is registered inside this one for
    // the same reason. The captured locals outlive both, since everything runs within
    // B_AlteraClick.
    tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
        auto& e = static_cast<TF_Titulo_Pagar_Detalhe&>(f);
        tui::showActive(&e);
        clicaAba(e.component<platform::ui::PageControl>("PageControl1"), QStringLiteral("Modalidade Pagamento"));
        tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::Form& fm) {
            auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(fm);
            tui::showActive(&m);
            // Leaving the paying bank with 341 is what brings up the Itau tab, and the controls
            // used below belong to that bank's page.
            digita(m.component<QWidget>(QStringLiteral("DBEdit2")), QStringLiteral("341"));
            EXPECT_TRUE(m.component<ui::TabSheet>(QStringLiteral("TabItau"))->tabVisible());
            auto* forma = m.component<QComboBox>(QStringLiteral("dbFormaLancamentoItau"));
            const int item = forma->findText(QStringLiteral("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"));
            forma->setCurrentIndex(item);
            // QComboBox emits activated only for a choice made by the user, not for
            // setCurrentIndex, so the signal is sent by hand to run the form's reaction to the
            // choice.
            emit forma->activated(item);
            EXPECT_TRUE(m.component<ui::TabSheet>(QStringLiteral("TabDupBancariaItau"))->tabVisible());
            // The boleto's bank decides the barcode type. The label checked next must name the
            // Bradesco layout before the barcode is typed, as Enter splits the code by that type.
            digita(m.component<QWidget>(QStringLiteral("dbtCodBancoFornItau")), QStringLiteral("237"));
            EXPECT_EQ(m.component<QLabel>(QStringLiteral("lblTipoCodBarItau"))->text(), QStringLiteral("BOLETO PADRAO FEBRABAN - BRADESCO"));
            auto* barra = m.component<QLineEdit>(QStringLiteral("edtCodBarItau"));
            digita(barra, codigo, false);
            EXPECT_EQ(barra->text(), codigo);   // every key reached the edit
            QTest::keyClick(barra, Qt::Key_Return);
            db::Dataset& g = m.Q_Grid();
            // The rows are copied out while the form is open; the checks on them run after both
            // forms have closed.
            for (g.first(); !g.eof(); g.next()) {
                campos << g.fieldByName(QStringLiteral("DESCRICAO_CAMPO")).asString();
                valores << g.fieldByName(QStringLiteral("VALOR_CAMPO")).asString();
            }
            m.B_Grava()->click();
            return ModalResult::Ok;
        });
        e.component<QAbstractButton>(QStringLiteral("SpeedButton1"))->click();
        // The title editor itself is cancelled, yet the count at the end expects the instruction
        // to be stored: "&Grava" in the inner form is what saves it.
        return ModalResult::Cancel;
    });
    lista->B_AlteraClick();
    EXPECT_TRUE(tui::modal().allAnswered());
    ASSERT_EQ(campos.size(), valores.size());
    EXPECT_TRUE(campos.contains(QStringLiteral("Valor do Documento")));
    // A name missing from the grid gives index -1, for which value() returns an empty string, so
    // the comparison fails without reading out of range. The amount is expected in currency units
    // and without decimals: 1500.0 reads "1500", not the cents of the barcode.
    EXPECT_EQ(valores.value(campos.indexOf(QStringLiteral("Valor do Documento"))), QString::number(valor, 'f', 0));
    EXPECT_EQ(valores.value(campos.indexOf(QStringLiteral("Banco"))), QStringLiteral("237"));
    EXPECT_EQ(valores.value(campos.indexOf(QStringLiteral("Campo Livre"))), QStringLiteral("0452090000000004200987650"));
    // Exactly one row must match, so both a lost and a doubled instruction fail. The whole
    // 25-figure free field is expected in nosso_numero.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = :1"
                            " AND codigo_banco_modalidade = 341 AND modalidade_pagamento = '31' AND codigo_banco = '237'"
                            " AND nosso_numero = '0452090000000004200987650' AND valor_documento = :2",
                            {chave, valor}).toInt(),
              1);
}

// Enter in the barcode edit without the barcode's type says what is missing (the split had
// nothing to go by and did nothing, unsaid); with the type, the grid shows each field's name
// whole.
TEST_F(BoletoDigitado, CodigoDeBarrasSemTipoAvisaEGradeMostraOsNomesInteiros)
{
    const QString codigo = boletoBradesco(valor, QDate(2026, 3, 10));
    // Set on the last step of the inner handler. Without it the test would pass with none of its
    // checks run if the inner form never opened.
    bool visto = false;
    tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
        auto& e = static_cast<TF_Titulo_Pagar_Detalhe&>(f);
        tui::showActive(&e);
        clicaAba(e.component<platform::ui::PageControl>("PageControl1"), QStringLiteral("Modalidade Pagamento"));
        tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::Form& fm) {
            auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(fm);
            tui::showActive(&m);
            digita(m.component<QWidget>(QStringLiteral("DBEdit2")), QStringLiteral("341"));
            auto* forma = m.component<QComboBox>(QStringLiteral("dbFormaLancamentoItau"));
            const int item = forma->findText(QStringLiteral("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"));
            forma->setCurrentIndex(item);
            emit forma->activated(item);
            digita(m.component<QWidget>(QStringLiteral("dbtCodBancoFornItau")), QStringLiteral("237"));
            auto* tipo = m.component<QLineEdit>(QStringLiteral("dbtTipoCodBarItau"));
            // The type that the bank brought is remembered before it is deleted, so the second
            // half of the test can type the same one back.
            const QString tipoDoBanco = tipo->text();
            tipo->setFocus(Qt::MouseFocusReason);
            tipo->selectAll();
            QTest::keyClick(tipo, Qt::Key_Delete);
            QTest::keyClick(tipo, Qt::Key_Tab);
            QApplication::processEvents();
            auto* barra = m.component<QLineEdit>(QStringLiteral("edtCodBarItau"));
            digita(barra, codigo, false);
            // The message is modal too, so its answer is queued before the key that raises it.
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Informe o Tipo do código de barras")).answer(ModalResult::Ok);
            QTest::keyClick(barra, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(barra->hasFocus()) << "the focus stays in the barcode";

            // The type field was emptied above, so typing gives exactly the remembered text. The
            // barcode is still in its edit and needs only Enter again.
            digita(tipo, tipoDoBanco);
            barra->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(barra, Qt::Key_Return);
            QApplication::processEvents();
            auto* grade = m.component<ui::Grid>(QStringLiteral("dbeCampoBoletoItau"));
            grade->show();
            QApplication::processEvents();
            const QFontMetrics letra(grade->view()->font());
            EXPECT_GT(m.Q_Grid().recordCount(), 0);
            // The column is looked up by field name, so a change of column order does not break
            // the test. EXPECT_GE does not stop the handler, hence the std::max below, which keeps
            // the index valid when the column is missing.
            int coluna = -1;
            for (int c = 0; c < grade->columnCount(); ++c)
                if (grade->column(c)->fieldName == QLatin1String("DESCRICAO_CAMPO"))
                    coluna = c;
            EXPECT_GE(coluna, 0);
            db::Dataset& g = m.Q_Grid();
            QStringList nomes;
            for (g.first(); !g.eof(); g.next())
                nomes << g.fieldByName(QStringLiteral("DESCRICAO_CAMPO")).asString();
            // Also proves that the list is not empty; otherwise the width loop would pass without
            // checking a single name.
            EXPECT_TRUE(nomes.contains(QStringLiteral("Fator de Vencimento"))) << nomes.join(u',').toStdString();
            // Widths are measured in the font of the grid's view, with 6 pixels to spare: a name
            // 120 pixels wide needs a column of at least 126.
            for (const QString& nome : nomes)
                EXPECT_GE(grade->view()->columnWidth(std::max(coluna, 0)), letra.horizontalAdvance(nome) + 6) << nome.toStdString() << " is cut";
            visto = true;
            return ModalResult::Cancel;
        });
        e.component<QAbstractButton>(QStringLiteral("SpeedButton1"))->click();
        return ModalResult::Cancel;
    });
    lista->B_AlteraClick();
    EXPECT_TRUE(visto);
}

// Leaving the barcode edit: without the barcode's type it says what is missing and keeps the
// focus; a wrong code is said and keeps the focus. Each refusal is said once for the text
// typed: leaving again with the same text lets the focus go without the message (nothing of
// it is kept); a changed text is checked and said again.
TEST_F(BoletoDigitado, SaidaDoCodigoDeBarrasSemTipoOuErradoDizUmaVezPorTexto)
{
    const QString codigo = boletoBradesco(valor, QDate(2026, 3, 10));
    QString errado = codigo;
    // Index 30 is the twelfth figure of the free field, which starts at 19. It is '0' in this code
    // and becomes '1'; the swap between '1' and '2' ensures a change whatever stands there.
    errado[30] = errado[30] == u'1' ? u'2' : u'1';   // a figure of the free field: the general digit no longer matches
    ASSERT_FALSE(CodBar::VerificaCodigoBarras(errado).isEmpty());
    bool visto = false;
    tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
        auto& e = static_cast<TF_Titulo_Pagar_Detalhe&>(f);
        tui::showActive(&e);
        clicaAba(e.component<platform::ui::PageControl>("PageControl1"), QStringLiteral("Modalidade Pagamento"));
        tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::Form& fm) {
            auto& m = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(fm);
            tui::showActive(&m);
            digita(m.component<QWidget>(QStringLiteral("DBEdit2")), QStringLiteral("341"));
            auto* forma = m.component<QComboBox>(QStringLiteral("dbFormaLancamentoItau"));
            const int item = forma->findText(QStringLiteral("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"));
            forma->setCurrentIndex(item);
            emit forma->activated(item);
            digita(m.component<QWidget>(QStringLiteral("dbtCodBancoFornItau")), QStringLiteral("237"));
            auto* tipo = m.component<QLineEdit>(QStringLiteral("dbtTipoCodBarItau"));
            const QString tipoDoBanco = tipo->text();
            // The type must have a value to be typed back later; with an empty one the wrong-code
            // step would meet the missing-type message again.
            EXPECT_FALSE(tipoDoBanco.isEmpty());
            tipo->setFocus(Qt::MouseFocusReason);
            tipo->selectAll();
            QTest::keyClick(tipo, Qt::Key_Delete);
            QTest::keyClick(tipo, Qt::Key_Tab);
            QApplication::processEvents();
            auto* barra = m.component<QLineEdit>(QStringLiteral("edtCodBarItau"));
            const auto sai = [&] {
                QTest::keyClick(barra, Qt::Key_Tab);
                QApplication::processEvents();
            };
            // The instruction's record, reached through the data source of one of its edits. It
            // shows what was kept of the barcode, apart from what the edit displays.
            db::Dataset& instrucao = *m.component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource()->dataset();

            // Without the type: said, the focus stays; Tab again lets it go unsaid.
            digita(barra, codigo, false);
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Informe o Tipo do código de barras para separar os campos do boleto!"))
                .answer(ModalResult::Ok);
            sai();
            EXPECT_TRUE(tui::dialogs().allAnswered()) << "Tab without the type said nothing";
            EXPECT_TRUE(barra->hasFocus()) << "the focus stays in the barcode";
            // No message is queued this time: the refusal was already given for this text, so this
            // Tab must pass in silence.
            sai();
            EXPECT_FALSE(barra->hasFocus()) << "the same text again lets the focus go";
            EXPECT_TRUE(instrucao.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).isNull());

            // A wrong code with the type: said once, then the focus goes on a click elsewhere.
            digita(tipo, tipoDoBanco);
            barra->setFocus(Qt::MouseFocusReason);
            // Selecting everything makes the first key replace the old code; otherwise the new
            // figures would be added to the 44 already there.
            barra->selectAll();
            QTest::keyClicks(barra, errado);
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("Atenção!")).answer(ModalResult::Ok);
            sai();
            EXPECT_TRUE(tui::dialogs().allAnswered());
            EXPECT_TRUE(barra->hasFocus());
            QTest::mouseClick(tipo, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(barra->hasFocus()) << "the message said for this text is not said again";
            EXPECT_TRUE(instrucao.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).isNull()) << "a wrong code is not kept";

            // Changed to the right code: checked again, kept.
            barra->setFocus(Qt::MouseFocusReason);
            barra->selectAll();
            QTest::keyClicks(barra, codigo);
            // No message is expected here, and leaving the edit is enough to store the code in the
            // record, without Enter.
            sai();
            EXPECT_EQ(instrucao.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).asString(), codigo);
            // And wrong again: said again.
            barra->setFocus(Qt::MouseFocusReason);
            barra->selectAll();
            // This is the same wrong text refused earlier, and it must be refused again because
            // the right code came in between. Remembering every text ever refused would break this
            // step.
            QTest::keyClicks(barra, errado);
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("Atenção!")).answer(ModalResult::Ok);
            sai();
            EXPECT_TRUE(tui::dialogs().allAnswered());
            visto = true;
            return ModalResult::Cancel;
        });
        e.component<QAbstractButton>(QStringLiteral("SpeedButton1"))->click();
        return ModalResult::Cancel;
    });
    lista->B_AlteraClick();
    EXPECT_TRUE(visto);
}

TEST_F(BoletoDigitado, EditorDoTituloEDaModalidadeCabemNumaTelaPequena)
{
    // Leaves 1366×728 for a form.
    const QSize tela(1366, 768 - 40);   // the task bar's share
    // Checks the minimum size hint as well as the current size, since a layout whose minimum
    // exceeds the screen cannot be shrunk to fit. The ASSERT leaves only this lambda, so a missing
    // widget fails the test without being dereferenced.
    auto cabe = [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_LE(w->minimumSizeHint().width(), tela.width());
        EXPECT_LE(w->minimumSizeHint().height(), tela.height());
        EXPECT_LE(w->width(), tela.width());
        EXPECT_LE(w->height(), tela.height());
    };
    tui::modal().when(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
        cabe(&f);
        // The modality editor is found as a child of the title editor and measured without being
        // opened.
        cabe(f.findChild<QWidget*>(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade")));
        return ModalResult::Cancel;
    });
    lista->B_AlteraClick();
    // Confirms that the title editor did open, since the size checks run only inside its handler.
    EXPECT_TRUE(tui::modal().allAnswered());
}
