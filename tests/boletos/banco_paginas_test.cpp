// The bank register's pages on the demo database: barcode types (one standard per bank), their
// field layout (order, the column checked against the payment instructions), the delete with
// the layout rows and the copy to another bank; the cheque position dialogs; the statement
// texts with their credit and debit history codes.
#include "boletos/U_Banco_Detalhe_Extrato_Bancario.h"
#include "boletos/U_Config_Boleto.h"
#include "boletos/U_Copia_Config_Boleto.h"
#include "boletos/U_Detalhe_Banco_Cheque.h"
#include "boletos/U_TipoCodBar.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/boletos/CadastroBancos.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Base of the page tests: work happens inside the modal editor, so a test passes its steps to
// comBanco, which runs them while the scripted editor counts as open.
class PaginasBanco : public korva::test::CadastroBancos {
protected:
    // Opens the bank as "&Altera" does and runs the steps inside its editor.
    void comBanco(int codigo, const std::function<void()>& passos)
    {
        // A failed ASSERT leaves this helper, not the calling test: the steps are then skipped and
        // the test goes on to its checks after comBanco.
        ASSERT_TRUE(q().locate(QStringLiteral("CODIGO_BANCO"), codigo));
        // Proves that the editor was reached. Without the flag, a button that opened nothing would
        // skip the steps and their checks unnoticed.
        bool abriu = false;
        tui::modal().when("F_Banco_Detalhe", [&](ui::Form&) {
            abriu = true;
            d().FormShowBanco();   // as showing runs it
            passos();
            return ModalResult::Cancel;
        });
        // The handler has to be in place before this click, which opens the editor and returns
        // after the steps. The editor always closes with Cancel here, so whatever a test expects
        // in the database must have been saved by the steps themselves.
        banco->B_AlteraClick();
        EXPECT_TRUE(abriu);
    }
    // Reads any single number, not just counts: some tests use it for a flag or a code. A NULL
    // result also reads as 0, so a test that must tell NULL from 0 asks conn() directly.
    int contagem(const char* sql, const std::vector<QVariant>& v = {}) { return conn().scalar(QString::fromUtf8(sql), v).toInt(); }
    TF_TipoCodBar& tipo() { return d().TipoCodBar(); }
};

// The rule has two sides: a second standard type is refused, yet saving the type that already is
// the standard one must not count that type against itself.
TEST_F(PaginasBanco, SoUmTipoPadraoPorBancoEOProprioPadraoGravaDeNovo)
{
    // Bradesco: type 2 is the standard one, type 5 is not.
    comBanco(237, [&] {
        ASSERT_TRUE(d().Q_TipoCodBar().locate(QStringLiteral("ID_TIPO_CODBAR"), 5));
        tui::modal().when("F_TipoCodBar", [&](ui::Form&) {
            d().Q_TipoCodBar().fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).setAsFloat(1);
            // Expected dialogs are queued before the action that raises them, here and in the
            // other tests.
            tui::dialogs().expect(MsgKind::Information, "Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.");
            EXPECT_THROW(tipo().B_GravaClick(), db::Abort);
            return ModalResult::Cancel;
        });
        d().b_ModificaTpCodBarClick();
        // Read from the table and not from the query, whose current row held the refused 1: the
        // save was aborted before anything was written.
        EXPECT_EQ(contagem("SELECT codigo_barra_padrao FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = 5"), 0);

        // Type 2 already has the flag at 1 and just its description changes. A check that merely
        // counted the bank's standard types would find one and refuse this save.
        ASSERT_TRUE(d().Q_TipoCodBar().locate(QStringLiteral("ID_TIPO_CODBAR"), 2));
        tui::modal().when("F_TipoCodBar", [&](ui::Form&) {
            d().Q_TipoCodBar().fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("FEBRABAN BRADESCO"));
            tipo().B_GravaClick();
            return ModalResult::Ok;
        });
        d().b_ModificaTpCodBarClick();
        EXPECT_EQ(conn().scalar("SELECT descricao FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = 2").toString(), QStringLiteral("FEBRABAN BRADESCO"));
        EXPECT_EQ(contagem("SELECT codigo_barra_padrao FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = 2"), 1);
    });
}

// Three windows are nested here: bank editor, type dialog and field dialog. Each handler is
// registered inside the one before it, and the field dialog's save is the one under test.
TEST_F(PaginasBanco, NovoTipoDoBancoComUmCampoNaProximaOrdemDasLinhasDoCodigoDeBarras)
{
    // Banco do Brasil's type 1 has barcode rows of order 1..6; typed-line rows go further.
    conn().execute("INSERT INTO korva_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, tipo, nome_campo, descricao, posicao,"
                   " tamanho, ordem) VALUES (900, 1, 1, 'MOEDA', 'Moeda', 4, 1, 40)");
    comBanco(1, [&] {
        ASSERT_TRUE(d().Q_TipoCodBar().locate(QStringLiteral("ID_TIPO_CODBAR"), 1));
        tui::modal().when("F_TipoCodBar", [&](ui::Form&) {
            tipo().FormShowTipo();
            // The layout's rows under their two groups, both open.
            ui::Grid& grade = *tipo().component<ui::Grid>(QStringLiteral("cxGridConfig"));
            EXPECT_EQ(grade.groupValues(), (QStringList{QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")}));
            EXPECT_TRUE(grade.isGroupExpanded(QStringLiteral("Código Barra")));
            EXPECT_TRUE(grade.isGroupExpanded(QStringLiteral("Linha Digitável")));
            // With both groups open no row is hidden, so the rows shown must equal the rows of the
            // query, the inserted typed-line row included.
            EXPECT_EQ(grade.shownRowCount(), tipo().Q_ConfigBoleto().recordCount());
            tui::modal().when("F_Config_Boleto", [&](ui::Form&) {
                db::Query& c = tipo().Q_ConfigBoleto();
                EXPECT_EQ(c.fieldByName(QStringLiteral("TIPO")).asInteger(), 0);
                // The next order is counted within the row's own kind: the barcode rows end at 6,
                // giving 7. Had the inserted row of kind 1 and order 40 been counted too, this
                // would be 41.
                EXPECT_EQ(c.fieldByName(QStringLiteral("ORDEM")).asInteger(), 7);
                EXPECT_EQ(c.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 1);
                // A name that is no column of the payment instructions is refused, on leaving and on saving.
                c.fieldByName(QStringLiteral("NOME_CAMPO")).setAsString(QStringLiteral("NOSSO_NUMERO_X"));
                tui::dialogs().expect(MsgKind::Error, "Nome de Campo Inválido!");
                tipo().ConfigBoleto().DBEditCampoExit();
                // Refusing the name does not clear or restore it: the wrong text stays in the
                // field for the user to correct, which is why the save below has to check it
                // again.
                EXPECT_EQ(c.fieldByName(QStringLiteral("NOME_CAMPO")).asString(), QStringLiteral("NOSSO_NUMERO_X"));
                // Saving: the field still has the focus the show gave it, so its exit runs
                // again before the save's own check.
                tui::dialogs().expect(MsgKind::Error, "Nome de Campo Inválido!");
                tui::dialogs().expect(MsgKind::Error, "Nome de Campo Inválido!");
                // Two messages are queued for this one click, the first from the field's exit and
                // the second from the save, which then aborts. The dialog remains usable, and the
                // same row is corrected and saved next.
                EXPECT_THROW(tipo().ConfigBoleto().B_GravaClick(), db::Abort);
                // A column of the table: the description follows it on a new row.
                c.fieldByName(QStringLiteral("NOME_CAMPO")).setAsString(QStringLiteral("DATA_VENCIMENTO_BOLETO"));
                tipo().ConfigBoleto().DBEditCampoExit();
                EXPECT_EQ(c.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("DATA_VENCIMENTO_BOLETO"));
                c.fieldByName(QStringLiteral("POSICAO")).setAsFloat(6);
                c.fieldByName(QStringLiteral("TAMANHO")).setAsFloat(4);
                tipo().ConfigBoleto().B_GravaClick();
                return ModalResult::Ok;
            });
            // The add button is passed in as the one pressed, and the call returns after the field
            // dialog's handler has run.
            tipo().ChamaCadastroConfigBoleto(tipo().component<ui::SpeedButton>(QStringLiteral("b_Adiciona")));
            return ModalResult::Cancel;
        });
        d().b_ModificaTpCodBarClick();
    });
    // Both outer windows closed with Cancel, yet the row is in the table: the field dialog's own
    // save stored it.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.config_boleto WHERE id_tipo_codbar = 1 AND tipo = 0 AND ordem = 7"
                       " AND nome_campo = 'DATA_VENCIMENTO_BOLETO' AND posicao = 6 AND tamanho = 4"),
              1);
    EXPECT_TRUE(TF_Config_Boleto::CampoValido(QStringLiteral("VALOR_DOCUMENTO")));
    // The whole text has to be taken as one name. If its quotes ended the literal in a query, the
    // OR would make the condition true and this name would pass as a column.
    EXPECT_FALSE(TF_Config_Boleto::CampoValido(QStringLiteral("CODIGO_BANCO' OR 'X' = 'X")));
}

// Covers a type's life at bank 341: creation with its defaults, then deletion of an older type,
// where two separate questions guard the layout rows and the type.
TEST_F(PaginasBanco, NovoTipoGanhaSequenciaEBancoEExcluirLevaOsCamposDepoisDaPergunta)
{
    comBanco(341, [&] {
        tui::modal().when("F_TipoCodBar", [&](ui::Form&) {
            db::Query& t = d().Q_TipoCodBar();
            EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_BANCO")).asInteger(), 341);
            EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).asInteger(), 0);
            // The key is there before the save, so it is assigned when the row is created. A lower
            // bound is checked because the exact number depends on how far the sequence has run.
            EXPECT_GE(t.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 100);
            t.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("ITAU CARTEIRA 109"));
            tipo().B_GravaClick();
            return ModalResult::Ok;
        });
        d().b_AdicionaTpCodBarClick();
        // The type just saved plus type 3, which the bank already had.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE codigo_banco = 341"), 2);

        // Itaú's standard type 3 has layout rows: they go first, at once, after their question.
        ASSERT_TRUE(d().Q_TipoCodBar().locate(QStringLiteral("ID_TIPO_CODBAR"), 3));
        // No to the layout question ends the delete: the type's own question is not queued here,
        // and the layout rows must still be there afterwards.
        tui::dialogs().expect(MsgKind::Confirmation, "Existem registros de campos para esse tipo de CodBar.").answer(ModalResult::No);
        d().b_ExcluiTpCodBarClick();
        EXPECT_GT(contagem("SELECT COUNT(*) FROM korva_fin.config_boleto WHERE id_tipo_codbar = 3"), 0);
        tui::dialogs().expect(MsgKind::Confirmation, "Existem registros de campos para esse tipo de CodBar.").answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::No);
        d().b_ExcluiTpCodBarClick();
        // The rows were deleted before the type's own question: the type stays without them.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.config_boleto WHERE id_tipo_codbar = 3"), 0);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = 3"), 1);
        // The layout rows are gone by now, so this third attempt skips the first question and asks
        // just about the type.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        d().b_ExcluiTpCodBarClick();
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = 3"), 0);
    });
}

// The copy is judged by counts before and after and by comparing the two layouts. The cases share
// the database, so the copy made at bank 237 is still there when the later ones run.
TEST_F(PaginasBanco, CopiaDoTipoComSeuLeiauteParaOutroBanco)
{
    const int campos = contagem("SELECT COUNT(*) FROM korva_fin.config_boleto WHERE id_tipo_codbar = 5");
    // Guards the comparisons below: with an empty source layout, a copy that brought no rows would
    // pass them.
    ASSERT_GT(campos, 0);
    struct Caso { const char* destino; int tiposAntes; bool copia; };
    // To the same bank (a second type with the same description), to another bank, to no bank.
    const Caso casos[] = {{"237", 2, true}, {"756", 1, true}, {"998", 0, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        const int destino = QString::fromLatin1(c.destino).toInt();
        // Confirms the starting point of the case. Bank 237 is the source too, so its 2 includes
        // type 5; bank 998 has none because the copy to it must fail.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE codigo_banco = :1", {destino}), c.tiposAntes);
        comBanco(237, [&] {
            ASSERT_TRUE(d().Q_TipoCodBar().locate(QStringLiteral("ID_TIPO_CODBAR"), 5));
            tui::modal().when("F_Copia_Config_Boleto", [&](ui::Form& f) {
                auto& copia = static_cast<TF_Copia_Config_Boleto&>(f);
                EXPECT_EQ(copia.component<ui::Label>(QStringLiteral("L_BancoOrigem"))->text(), QStringLiteral("237 - BANCO BRADESCO S.A."));
                EXPECT_EQ(copia.component<ui::Label>(QStringLiteral("L_TipoCodBarOrigem"))->text(), QStringLiteral("5 - BOLETO BRADESCO CARTEIRA 09"));
                copia.component<ui::TNumEdit>(QStringLiteral("edtBancoDestino"))->setValue(destino);
                // Setting the value from code is followed by an explicit call of the exit handler,
                // which looks the bank up and fills the name label, as leaving the field would.
                copia.edtBancoDestinoExit();
                if (!c.copia) {
                    EXPECT_TRUE(copia.component<ui::Label>(QStringLiteral("L_NomeBancoDestino"))->text().isEmpty());
                    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Banco Destino informado (%1) não encontrado !").arg(c.destino));
                }
                // For an unknown bank this click raises the queued warning and copies nothing; the
                // counts after the editor closes confirm it.
                copia.B_OKClick();
                return ModalResult::Ok;
            });
            d().b_copiaTpCodBarClick();
            // Back on the type it copied.
            EXPECT_EQ(d().Q_TipoCodBar().fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 5);
        });
        // The source has this description as well, so the expected number is 1 + 1 = 2 for bank
        // 237, 1 + 0 = 1 for bank 756 and 0 for bank 998.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.tipo_codbar WHERE codigo_banco = :1 AND descricao = 'BOLETO BRADESCO CARTEIRA 09'",
                           {destino}),
                  (c.copia ? 1 : 0) + (destino == 237 ? 1 : 0));
        if (!c.copia) continue;
        // The highest key is taken as the new type, which relies on keys growing. The check
        // against 5 matters for bank 237, where the source would be found if no copy had been
        // made.
        const int novo = contagem("SELECT MAX(id_tipo_codbar) FROM korva_fin.tipo_codbar WHERE codigo_banco = :1", {destino});
        EXPECT_NE(novo, 5);
        // The whole layout, under the destination bank; nothing differs from the source but key, type and bank.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.config_boleto WHERE id_tipo_codbar = :1 AND codigo_banco = :2", {novo, destino}), campos);
        // MINUS works one way: an empty result says that each source row has an equal in the copy,
        // but not that the copy has no others. The row count above covers that side.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM (SELECT ordem, descricao, nome_campo, posicao, tamanho, tipo FROM korva_fin.config_boleto"
                           " WHERE id_tipo_codbar = 5 MINUS SELECT ordem, descricao, nome_campo, posicao, tamanho, tipo"
                           " FROM korva_fin.config_boleto WHERE id_tipo_codbar = :1) X",
                           {novo}),
                  0);
    }
}

// Bank 104 has no types. Both buttons must stop at their warning, with no question asked and no
// copy window scripted.
TEST_F(PaginasBanco, SemTipoNadaHaParaExcluirOuCopiar)
{
    comBanco(104, [&] {
        ASSERT_TRUE(d().Q_TipoCodBar().isEmpty());
        tui::dialogs().expect(MsgKind::Warning, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!");
        d().b_ExcluiTpCodBarClick();
        tui::dialogs().expect(MsgKind::Warning, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!");
        d().b_copiaTpCodBarClick();
    });
}

// A typed position must reach the bank's record even when the window is closed straight from the
// edit, before the focus has moved. The same steps run for seven windows, each tied to its own
// column field.
TEST_F(PaginasBanco, UmaPosicaoDoChequeDigitadaFicaAoSairEOAnoTemSuasDuasEscolhas)
{
    comBanco(1, [&] {
        struct Caso { ui::SpeedButton* botao; const char* janela; const char* linha; const char* coluna; };
        const Caso casos[] = {
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeValor")), "F_Detalhe_Banco_Cheque_Valores", "LINHA_VALOR", "COLUNA_VALOR"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeExtenso")), "F_Detalhe_Banco_Cheque_Extenso", "LINHA_EXTENSO1", "COLUNA_EXTENSO1"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeExtenso2")), "F_Detalhe_Banco_Cheque_Extenso2", "LINHA_EXTENSO2", "COLUNA_EXTENSO2"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeNominal")), "F_Detalhe_Banco_Cheque_Nominal", "LINHA_NOMINAL", "COLUNA_NOMINAL"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeData")), "F_Detalhe_Banco_Cheque_Data", "LINHA_DATA", "COLUNA_DATA"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeAno")), "F_Detalhe_Banco_Cheque_Ano", "LINHA_ANO", "COLUNA_ANO"},
            {d().component<ui::SpeedButton>(QStringLiteral("btnChequeVencimento")), "F_Detalhe_Banco_Cheque_Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO"},
        };
        // Raised before use, so the seven windows type 31 to 37. Distinct numbers expose a window
        // that writes to another one's column.
        int n = 30;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.janela);
            ++n;
            tui::modal().when(QString::fromLatin1(c.janela), [&](ui::Form& f) {
                auto& dlg = static_cast<TF_Detalhe_Banco_Cheque&>(f);
                auto* coluna = dlg.component<ui::DBEdit>(QStringLiteral("SpinColuna"));
                // Keyboard focus needs a window that is shown and active, and the pending events
                // must run before typing, or the edit might not yet have the focus.
                tui::showActive(&dlg);
                ui::focusControl(coluna);
                QCoreApplication::processEvents();
                // Selects the old position so that the typed digits replace it instead of being
                // added to it.
                coluna->selectAll();
                tui::typeText(coluna, QString::number(n));
                dlg.B_SairClick();   // right after typing, the focus still in the edit
                return ModalResult::Ok;
            });
            d().btnChequeClick(c.botao);
            // Read from the bank's query while the editor is still open: the value is in the
            // current record, and the database is checked after the editor's save below.
            EXPECT_EQ(q().fieldByName(QString::fromLatin1(c.coluna)).asInteger(), n);
        }
        tui::modal().when("F_Detalhe_Banco_Cheque_Ano", [&](ui::Form& f) {
            auto* anos = f.component<ui::DBLookupComboBox>(QStringLiteral("cbQtdCaracteres"));
            // Called by hand because the handler stands in for showing the window, and the list
            // and its current choice are checked as they are after showing.
            f.OnShow();
            QStringList itens;
            for (int i = 0; i < anos->count(); ++i) itens << anos->itemText(i);
            EXPECT_EQ(itens, (QStringList{"4 - AAAA", "2 - AA"}));
            EXPECT_EQ(anos->currentText(), QStringLiteral("4 - AAAA"));
            return ModalResult::Ok;
        });
        d().btnChequeClick(d().component<ui::SpeedButton>(QStringLiteral("btnChequeAno")));
        // Saves the bank with all seven positions; comBanco then closes the editor with Cancel, so
        // without this call the two stored values below would not be there.
        d().B_GravaClick();
    });
    // The first and the last window of the list: 30 + 1 and 30 + 7.
    EXPECT_EQ(gravado("coluna_valor", 1).toInt(), 31);
    EXPECT_EQ(gravado("coluna_vencimento", 1).toInt(), 37);
}

// Adds shortcuts to the statement-text dialog and its query, both owned by the bank editor, so
// they are used inside comBanco.
class ExtratoBancario : public PaginasBanco {
protected:
    TF_Banco_Detalhe_Extrato_Bancario& extrato() { return d().ExtratoBancario(); }
    db::Query& e() { return d().Q_Extrato(); }
};

// One row goes through all the cases in a single dialog, so each case starts from the codes left
// by the one before, and the save at the end stores the last accepted pair.
TEST_F(ExtratoBancario, CodigosDeCreditoEDebitoConferemSuaEspecie)
{
    comBanco(237, [&] {
        EXPECT_EQ(e().recordCount(), 3);
        ASSERT_TRUE(e().locate(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"), 1));
        EXPECT_EQ(e().fieldByName(QStringLiteral("DESC_HIST_CRE")).asString(), QStringLiteral("DEPÓSITO"));
        tui::modal().when("F_Banco_Detalhe_Extrato_Bancario", [&](ui::Form&) {
            struct Caso { bool credito; QVariant codigo; const char* recusa; const char* descricao; };
            // A null descricao means that the description must stay as it was, while an empty one
            // means that it must be cleared, as happens when the debit code is removed.
            const Caso casos[] = {
                {true, 201, "Histórico Bancário não é do tipo 'Crédito'.", nullptr},
                {false, 102, "Histórico Bancário não é do tipo 'Débito'.", nullptr},
                {true, 999, "Histórico Bancário Inexistente.", nullptr},
                {true, 103, nullptr, "LIQUIDAÇÃO DE BOLETO"},
                {false, 202, nullptr, "PAGAMENTO A FORNECEDOR"},
                {false, QVariant(), nullptr, ""},
            };
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.codigo.toString().toStdString() + (c.credito ? " C" : " D"));
                const QString campo = c.credito ? QStringLiteral("CODIGO_HISTORICO_BANCARIO") : QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB");
                const QString desc = c.credito ? QStringLiteral("DESC_HIST_CRE") : QStringLiteral("DESC_HIST_DEB");
                // Taken before the code changes, since a refused code must leave the old
                // description in place.
                const QString antes = e().fieldByName(desc).asString();
                e().fieldByName(campo).setValue(c.codigo);
                if (c.recusa) tui::dialogs().expect(MsgKind::Information, c.recusa);
                extrato().HistoricoExit(c.credito);
                EXPECT_EQ(e().fieldByName(desc).asString(), c.descricao ? QString::fromUtf8(c.descricao) : antes);
                // A refusal leaves the code in the field, so another one is put back. Otherwise
                // the last refused debit code, for example, would remain in the row until the next
                // debit case.
                if (c.recusa) e().fieldByName(campo).setValue(c.credito ? 101 : 203);
            }
            extrato().B_GravaClick();
            return ModalResult::Ok;
        });
        d().b_ModificaExtratoClick();
    });
    // The last debit case set no code, and that must be stored as NULL. It is tested with isNull
    // because contagem would show 0 for it; the credit side ends at 103, its last accepted code.
    EXPECT_TRUE(conn().scalar("SELECT codigo_historico_bancario_deb FROM korva_fin.historico_conciliacao_extrato WHERE id_histor_conciliacao_extrato = 1").isNull());
    EXPECT_EQ(contagem("SELECT codigo_historico_bancario FROM korva_fin.historico_conciliacao_extrato WHERE id_histor_conciliacao_extrato = 1"), 103);
}

// A new text starts with the bank and its defaults filled in, but cannot be saved without a
// description.
TEST_F(ExtratoBancario, TextoNovoComSeusPadroesEObrigatorio)
{
    comBanco(1, [&] {
        tui::modal().when("F_Banco_Detalhe_Extrato_Bancario", [&](ui::Form&) {
            EXPECT_EQ(e().fieldByName(QStringLiteral("CODIGO_BANCO")).asInteger(), 1);
            EXPECT_EQ(e().fieldByName(QStringLiteral("ATUALIZA_EXTRATO")).asInteger(), 1);
            EXPECT_EQ(e().fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).asInteger(), 0);
            tui::dialogs().expect(MsgKind::Information, "Campo descrição precisa ser preenchido.");
            // The aborted save keeps the new row in editing, so the same dialog goes on to fill in
            // the description and save it.
            EXPECT_THROW(extrato().B_GravaClick(), db::Abort);
            e().fieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE")).setAsString(QStringLiteral("PIX RECEBIDO"));
            e().fieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO")).setAsFloat(102);
            // Code 102, refused as a debit in the test above, is entered here as a credit; no
            // dialog is queued, so it has to be accepted.
            extrato().HistoricoExit(true);
            extrato().B_GravaClick();
            return ModalResult::Ok;
        });
        d().b_AdicionaExtratoClick();
        // Bank 1 had no statement texts before, so the new one is the single row and the current
        // one for the delete that follows.
        EXPECT_EQ(e().recordCount(), 1);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
        d().b_ExcluiExtratoClick();
    });
    // The delete took effect at once after the Yes, although the bank editor itself was closed
    // with Cancel.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM korva_fin.historico_conciliacao_extrato WHERE codigo_banco = 1"), 0);
}

} // namespace
