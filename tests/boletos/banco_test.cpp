// The bank register on the demo database: a new bank's defaults, the first remittance
// number, the lock of a homologated bank and the financial products written at once.
#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/boletos/CadastroBancos.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;
using korva::test::CadastroBancos;

namespace {

// Each round adds one bank through the real "new" button. The scripted handler plays the user
// inside the detail form, and the checks after the click read the saved row back from the
// database.
TEST_F(CadastroBancos, NovoBancoComSeusPadroesEORemessaInicialNuncaAbaixoDeUm)
{
    struct Caso { int codigo; QVariant numero; int gravado; };
    // A missing number, 0 and -3 are all stored as 1, while 7 is already at least 1 and is stored
    // unchanged.
    const Caso casos[] = {{901, QVariant(), 1}, {902, 0, 1}, {903, -3, 1}, {904, 7, 7}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // The handler is set before B_NovoClick because the form opens inside that click. The
        // defaults are read first, before anything is typed over them.
        tui::modal().when("F_Banco_Detalhe", [&](ui::Form&) {
            EXPECT_EQ(q().fieldByName(QStringLiteral("LEIAUTE_PAGFOR")).asString(), QStringLiteral("CNAB 240"));
            EXPECT_EQ(q().fieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR")).asInteger(), 1);
            EXPECT_EQ(q().fieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).asInteger(), 4);
            EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO_VENCIMENTO")).asString(), QStringLiteral("BOM PARA "));
            // The null test stands beside the comparison so that an empty field cannot pass for a
            // default of 0. This c is a column name and hides the case's c inside the loop.
            for (const char* c : {"LINHA_VALOR", "COLUNA_EXTENSO2", "LINHA_VENCIMENTO", "COLUNA_ANO_CHEQUE3", "QUANTIDADE_CHEQUES"})
                EXPECT_TRUE(!q().fieldByName(QString::fromLatin1(c)).isNull() && q().fieldByName(QString::fromLatin1(c)).asFloat() == 0) << c;
            d().FormShowBanco();   // as showing runs it
            EXPECT_FALSE(ui::isReadOnly(d().component<ui::DBEdit>(QStringLiteral("DBEdit1"))));   // a new bank is never locked
            // The order matters: leaving the code field rewrites NOME, so the name has to be typed
            // after DBEdit1Exit or it would be lost.
            q().fieldByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(c.codigo);
            d().DBEdit1Exit();                 // a code the register lacks: no name yet
            ui::focusControl(d().component<ui::DBEdit>(QStringLiteral("DBEdit2")));     // the user goes on to the name
            q().fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("BANCO DE TESTE"));
            q().fieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR")).setValue(c.numero);
            // Typed with a capital V, the version is expected in the table as "v8a", so the
            // lower-casing happens on the way to the database.
            q().fieldByName(QStringLiteral("VERSAO_LEIAUTE_ARQUIVO_PAGFOR")).setAsString(QStringLiteral("V8A"));
            d().B_GravaClick();
            return ModalResult::Ok;
        });
        banco->B_NovoClick();
        EXPECT_EQ(gravado("nome", c.codigo).toString(), QStringLiteral("BANCO DE TESTE"));
        EXPECT_EQ(gravado("numero_inicial_remessa_pagfor", c.codigo).toInt(), c.gravado);
        EXPECT_EQ(gravado("leiaute_pagfor", c.codigo).toString(), QStringLiteral("CNAB 240"));
        EXPECT_EQ(gravado("versao_leiaute_arquivo_pagfor", c.codigo).toString(), QStringLiteral("v8a"));
        // Nobody typed this column in the dialog, so its 0 shows that the defaults reach the saved
        // row as well as the screen.
        EXPECT_EQ(gravado("coluna_nominal_cheque2", c.codigo).toInt(), 0);
        EXPECT_EQ(gravado("ano_quantidade_casas", c.codigo).toInt(), 4);
    }
}

// The rule is tested first by direct calls for a bank's own account and for a correspondent one,
// then through the form, where it decides whether three controls can be changed.
TEST_F(CadastroBancos, BancoHomologadoMantemCodigoNomeECorrespondente)
{
    // Bradesco has a homologated account at its agency; Banco do Brasil none.
    EXPECT_TRUE(d().BancoPossuiHomologacao(237));
    EXPECT_FALSE(d().BancoPossuiHomologacao(1));
    // An account whose correspondent account is at Banco do Brasil's agency locks it too.
    conn().execute("INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia) VALUES (2, 1, '3456')");
    conn().execute("INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, numero_conta) VALUES (2, 2, '999-1')");
    conn().execute("INSERT INTO korva_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, numero_conta, seq_conta_correspondente)"
                   " VALUES (3, 1, '777-0', 2)");
    // The homologation belongs to account 3 at agency 1. Bank 1 is reached through account 3's
    // correspondent, account 2, which is at agency 2 of bank 1.
    conn().execute("INSERT INTO korva_fin.homologacao_boleto (id_especie_cobranca, sequencial_conta_corrente, homologado) VALUES (2, 3, 1)");
    EXPECT_TRUE(d().BancoPossuiHomologacao(1));
    struct Caso { int codigo; bool travado; };
    for (const Caso& c : {Caso{237, true}, Caso{341, false}}) {
        // The edit button works on the current row, so a failed search must end the test here,
        // before another bank is checked in its place.
        ASSERT_TRUE(q().locate(QStringLiteral("CODIGO_BANCO"), c.codigo));
        // Without this flag the test would also pass if the form never opened, as the checks on
        // the controls sit inside the handler.
        bool mostrou = false;
        tui::modal().when("F_Banco_Detalhe", [&](ui::Form&) {
            mostrou = true;
            d().FormShowBanco();   // as showing runs it
            EXPECT_EQ(ui::isReadOnly(d().component<ui::DBEdit>(QStringLiteral("DBEdit1"))), c.travado) << c.codigo;
            EXPECT_EQ(ui::isReadOnly(d().component<ui::DBEdit>(QStringLiteral("DBEdit2"))), c.travado) << c.codigo;
            // The check box is locked by being disabled, not by being read-only, hence the
            // opposite sign.
            EXPECT_EQ(d().component<ui::DBCheckBox>(QStringLiteral("DBCheckBox1"))->isEnabled(), !c.travado) << c.codigo;
            return ModalResult::Cancel;
        });
        banco->B_AlteraClick();
        EXPECT_TRUE(mostrou);
    }
}

// The count of product rows is followed through one add and one delete, both made while the detail
// form is still open.
TEST_F(CadastroBancos, ProdutosFinanceirosOferecidosUmaVezEGravadosNaHora)
{
    ASSERT_TRUE(q().locate(QStringLiteral("CODIGO_BANCO"), 237));
    // The count is read from the table at each call, so it shows what was written and not what the
    // form's dataset holds.
    auto produtos = [&] { return conn().scalar("SELECT COUNT(*) FROM korva_fin.banco_produto_financeiro WHERE codigo_banco = 237").toInt(); };
    const int antes = produtos();
    tui::modal().when("F_Banco_Detalhe", [&](ui::Form&) {
        // The search offers only what the bank does not have yet; the choice is written at once.
        QStringList oferecidos;
        // This handler is nested because the search window opens from a button of the form that is
        // already showing.
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal5&>(p);
            for (s.Query().first(); !s.Query().eof(); s.Query().next()) oferecidos << s.Query().field(0).asString();
            // The loop leaves the cursor past the end. Going back to the first row gives the
            // search a current row to return as the choice.
            s.Query().first();
            return ModalResult::Ok;
        });
        d().btnAdicionaProdutoClick();
        EXPECT_EQ(oferecidos, (QStringList{"1", "3"}));
        EXPECT_EQ(produtos(), antes + 1);
        EXPECT_EQ(d().Q_ProdutoFinanceiro().recordCount(), antes + 1);
        // "Exclui" asks and removes the row from the database.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir o registro ?").answer(ModalResult::Yes);
        d().btnExcluiProdutoClick();
        EXPECT_EQ(produtos(), antes);
        // The form is cancelled, yet both changes have already been seen in the table, so neither
        // waits for the form to be saved.
        return ModalResult::Cancel;
    });
    banco->B_AlteraClick();
}

TEST_F(CadastroBancos, CodigoDigitadoTrazNomeOuLimpa)
{
    // The record exists just in the dataset's insert state, and the cancel at the end drops it
    // without writing a bank.
    q().insert();
    q().fieldByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(341);
    d().DBEdit1Exit();
    EXPECT_FALSE(q().fieldByName(QStringLiteral("NOME")).asString().isEmpty());
    // The name found for 341 is still in the field at this point, so the null below proves that an
    // unknown code clears it.
    q().fieldByName(QStringLiteral("CODIGO_BANCO")).setAsInteger(998);
    d().DBEdit1Exit();
    EXPECT_TRUE(q().fieldByName(QStringLiteral("NOME")).isNull());
    q().cancel();
}

} // namespace
