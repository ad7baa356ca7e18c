// The item editor's asset, CIAP and batch tabs on the demo database: the assets made when an
// item is saved (codes per company, an item stored early for a tab still getting its assets
// when saved for good), the CIAP check and the instalments, the batch total and the batch
// that would exceed the item's quantity, and the deletion of an item with what hangs on it.
#include "tests/invoice_items/EditorItemFixture.h"

#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/PatrimonioItem.h"
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Shared ground of the sub-tab tests. A test opens an invoice, places the item query on a row by
// locate() and passes its steps to naJanela(), which runs them while the window is open and then
// closes it. Inside the steps f() reads and writes the current item row, while conn() shows what
// has really been stored.
class SubabasItem : public EditorItem {
protected:
    void SetUp() override
    {
        // The asset invoice's party is out of the company's state: a new item there takes the
        // out-of-state CFOP of its latest item.
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_natureza_operacao = 2101"
                                      " WHERE codigo_material = 1006"));
        // The base set-up makes the list and the invoice editor, so it comes after the change and
        // they find the CFOP already in place.
        EditorItem::SetUp();
    }
    // Takes the highest item number of the material over all invoices. Once a test has stored a
    // new item of that material this returns the new one, so tests that need the demo's item read
    // it first.
    QVariant itemDoMaterial(int material)
    {
        return conn().scalar(QStringLiteral("SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                            " WHERE codigo_material = :1"), {material});
    }
    // The codes are text but are sorted as numbers, so 9 comes before 10; a code that is not a
    // number would make the query fail. An item without assets gives an empty string.
    QString codigosDosBens(const QVariant& item)
    {
        return conn()
            .scalar(QStringLiteral("SELECT LISTAGG(codigo_bem, ',') WITHIN GROUP (ORDER BY TO_NUMBER(codigo_bem))"
                                   " FROM korva_fis.bem WHERE sequencial_item_entrada = :1"), {item})
            .toString();
    }
    // Runs a counting query whose single parameter :1 is the item number.
    int conta(const QString& sql, const QVariant& chave) { return conn().scalar(sql, {chave}).toInt(); }
    // The invoice editor's item save, as far as the assets go: a new row makes its assets, a
    // stored one updates them.
    void salvaComoEditorDaNota()
    {
        // Sets the item query's beforePost handler. While it runs the dataset state still tells a
        // new row from a stored one, which decides between making assets and updating them. A post
        // that bypasses the events does not reach the counter.
        item().beforePost = [this](platform::db::Dataset& ds) {
            ++gravacoesCompletas;
            if (ds.state() == platform::db::DatasetState::Insert)
                w().GerarBem();
            else
                w().atualizaDadosBemPatrimonio();
        };
    }
    // A new scale on the asset invoice, ready to be saved.
    void preencheBalanca(Janela& j)
    {
        // The quantity of 2 is what makes the assets come in pairs: a first code of 5 gives 5 and
        // 6. The description is left empty, and without it, or CIAP data, no asset is made.
        f("CODIGO_MATERIAL").setAsFloat(1006);
        f("CODIGO_ALMOXARIFADO").setAsFloat(1);
        f("QUANTIDADE_CONVERSAO").setAsFloat(2);
        f("QUANTIDADE_UND").setAsFloat(2);
        f("VALOR_UNITARIO_ITEM").setAsFloat(9000);
        f("CODIGO_UNIDADE_MEDIDA").setAsString(QStringLiteral("UN"));
        (void)j;
    }
    // Tax codes that the invoice editor's checks accept (taxed ICMS at 17 %, IPI and PIS/COFINS
    // outside their taxation), for saves through those checks.
    void tributacaoAceita()
    {
        // The ICMS figures have to agree with each other: 17 % of a base of 100 is 17.
        f("CODIGO_SITUACAO_TRIBUTARIA").setAsString(QStringLiteral("000"));
        f("ICMS").setAsFloat(17);
        f("BASE_CALCULO_ICMS").setAsFloat(100);
        f("VALOR_ICMS_NFE").setAsFloat(17);
        f("SITUACAO_TRIBUTARIA_IPI").setAsString(QStringLiteral("003"));
        f("SITUACAO_TRIBUTARIA_PIS").setAsString(QStringLiteral("70"));
    }
    // Counts the posts that went through the handler of salvaComoEditorDaNota(); a test that looks
    // at one save resets it first.
    int gravacoesCompletas = 0;
};

} // namespace

// ---------------------------------------------------------------- assets

TEST_F(SubabasItem, GeracaoDeBensDeItemNovo)
{
    // The case also states the code the item ends up with, because GerarBem() may replace the
    // typed one.
    struct Caso {
        const char* nome;
        const char* descricao;
        const char* codigo;       // first code typed
        const char* esperados;    // codes of the new item's assets
        const char* codigoFinal;  // the item's CODIGO_BEM_INICIAL afterwards
    };
    // Company 1 already uses 1 and 2. Typing 5 gives 5 and 6; typing 1 hits a used code and moves
    // on to 3 and 4, with the item's first code rewritten to 3. Without a description nothing is
    // made and the typed 9 stays.
    const Caso casos[] = {
        {"código livre", "BALANCA NOVA", "5", "5,6", "5"},
        {"código de outro item: o próximo livre da empresa", "BALANCA NOVA", "1", "3,4", "3"},
        {"código só usado na outra empresa", "BALANCA NOVA", "7", "7,8", "7"},
        {"sem dados do bem nem CIAP: nenhum bem", "", "9", "", "9"},
    };
    // Code 7 is taken in company 2 alone, so the third case can still use it in company 1.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao)"
                                  " VALUES (korva_fis.sq_bem.NEXTVAL, '7', 2, 'TRATOR DA FILIAL')"));
    abreNota(numeroNota(4196));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        naJanela(true, [&](Janela& j) {
            EXPECT_TRUE(j.component<platform::ui::TabSheet>("TS_Patrimonio")->tabVisible());
            EXPECT_EQ(j.vOperacaoControlePatrimonial(), QStringLiteral("A"));
            preencheBalanca(j);
            f("DESCRICAO_BEM").setAsString(QString::fromLatin1(c.descricao));
            f("CODIGO_BEM_INICIAL").setAsString(QString::fromLatin1(c.codigo));
            j.setCodBemNew(QString::fromLatin1(c.codigo));
            // The assets are made while the item row is still in insert: they are written to the
            // database at once under the number the row already carries.
            EXPECT_TRUE(j.GerarBem());
            EXPECT_EQ(codigosDosBens(f("SEQUENCIAL_ITEM_ENTRADA").value()), QString::fromLatin1(c.esperados));
            EXPECT_EQ(f("CODIGO_BEM_INICIAL").asString(), QString::fromLatin1(c.codigoFinal));
            // Cancelling the item does not remove assets already written, so they are deleted here
            // and their codes do not count as used in the next case.
            conn().execute(QStringLiteral("DELETE FROM korva_fis.bem WHERE sequencial_item_entrada = :1"),
                           {f("SEQUENCIAL_ITEM_ENTRADA").value()});
        });
    }
    // The demo's scales keep their codes.
    EXPECT_EQ(codigosDosBens(itemDoMaterial(1006)), QStringLiteral("1,2"));
}

TEST_F(SubabasItem, ProximoCodigoPropostoEhDaEmpresaEUmCodigoUsadoERecusado)
{
    // Were codes counted over all companies, the 90 would make the proposal 91 instead of 3.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao)"
                                  " VALUES (korva_fis.sq_bem.NEXTVAL, '90', 2, 'TRATOR DA FILIAL')"));
    abreNota(numeroNota(4196));
    naJanela(true, [&](Janela& j) {
        preencheBalanca(j);
        // Entering the empty code field fills in the proposal; leaving it, further down, checks
        // what was typed.
        j.Patrimonio().DBEdit34Enter();
        EXPECT_EQ(f("CODIGO_BEM_INICIAL").asString(), QStringLiteral("3"));   // company 1 uses 1 and 2
        f("CODIGO_BEM_INICIAL").setAsString(QStringLiteral("2"));
        // An expected dialog has to be announced before the call that shows it, since it is
        // answered while the handler is still running.
        tui::dialogs().expect(MsgKind::Information, "O Código do Bem informado já existe!");
        EXPECT_THROW(j.Patrimonio().DBEdit34Exit(), platform::db::Abort);
        // Code 90 exists, but in company 2, so company 1 may use it and the exit passes.
        f("CODIGO_BEM_INICIAL").setAsString(QStringLiteral("90"));
        EXPECT_NO_THROW(j.Patrimonio().DBEdit34Exit());
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// An item saved early for a tab (before its asset data was typed) gets its assets when it
// is saved for good; a quiet save makes the close ask for that save.
TEST_F(SubabasItem, ItemGravadoCedoGeraBensQuandoGravadoDeVez)
{
    // Taxed by hand: the material's exit, run by the save, applies no entry-tax rules.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL"));
    // Read before the new scale is stored; afterwards itemDoMaterial() would return that one.
    const QVariant balancasDaDemo = itemDoMaterial(1006);
    abreNota(numeroNota(4196));
    salvaComoEditorDaNota();
    QVariant sequencial;
    naJanela(
        true,
        [&](Janela& j) {
            preencheBalanca(j);
            // The new row already has its number before it is saved, and the assets are looked up
            // by it later.
            sequencial = f("SEQUENCIAL_ITEM_ENTRADA").value();
            j.GravaParaSubaba();   // as entering the asset tab with an empty item does
            // The early save stores the row and leaves it in edit, so from here on the dataset
            // state no longer says that the item is new.
            EXPECT_EQ(item().state(), platform::db::DatasetState::Edit);
            EXPECT_EQ(codigosDosBens(sequencial), QString());
            f("DESCRICAO_BEM").setAsString(QStringLiteral("BALANCA DE FLUXO"));
            // The first code for the save below: two scales, so 20 and 21.
            j.setCodBemNew(QStringLiteral("20"));
            // The row is in edit by now, not in insert, and this save must still make the two
            // assets. Going by the dataset state alone would take the item for one that already
            // has them.
            j.Grava();
            EXPECT_EQ(codigosDosBens(sequencial), QStringLiteral("20,21"));
            // Back in edit so that closing has something to ask about. With no location rows the
            // sum is 0 against a quantity of 2, which brings up the question expected below before
            // the one about the changes.
            item().edit();
            // No location rows yet for the two scales.
            tui::dialogs().expect(MsgKind::Confirmation, "A soma das quantidades informada").answer(ModalResult::Yes);
        },
        ModalResult::No);
    // The stored item is updated, not made again.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.bem WHERE sequencial_item_entrada = :1"),
                            {sequencial}).toInt(),
              2);

    // A quiet save stores the row without the full save; closing asks to save it for good.
    abreNota(numeroNota(4196));
    // Opening the invoice again leaves the query on a row of its own choosing, so the demo's
    // scales are looked up by number.
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), balancasDaDemo));
    // The saves of the first half are dropped from the count, so the 1 expected at the end is the
    // save made by closing.
    gravacoesCompletas = 0;
    naJanela(
        false,
        [&](Janela& j) {
            // The quiet save posts without the beforePost handler: the counter stays at 0 and the
            // window remembers that a full save is still due.
            EXPECT_TRUE(j.gravarItemSemEventos());
            EXPECT_EQ(gravacoesCompletas, 0);
            EXPECT_TRUE(j.GravadoSemEventos());
            // The question is announced here with Yes, and naJanela() gets std::nullopt so that it
            // does not add an expectation of its own.
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::Yes);
        },
        std::nullopt);
    EXPECT_EQ(gravacoesCompletas, 1);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The invoice editor's own item save (its checks before the item is written) runs the asset
// steps: the CIAP instalments checked, the assets made for a new item, the aggregated asset,
// brand and model completed from their codes, the depreciation flag from the category.
TEST_F(SubabasItem, GravacaoPeloEditorDaNotaConfereCiapGeraBensECompletaOBem)
{
    // The entry-tax rules are switched off again, so the tax codes typed by tributacaoAceita()
    // stay as they are.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL"));
    // Category 1 stops depreciating, so the flag of 1 typed below has to come out as 0 in the
    // stored item.
    conn().execute(QStringLiteral("UPDATE korva_fis.categoria SET calcular_depreciacao = 0 WHERE id_categoria = 1"));
    // The asset with code 1 in company 1. Its id is what the typed aggregate code has to turn
    // into.
    const QVariant idBem1 = conn().scalar(QStringLiteral("SELECT id_bem FROM korva_fis.bem WHERE codigo_bem = '1' AND codigo_empresa = 1"));
    const QVariant balancas = itemDoMaterial(1006);   // the demo's scales, with 48 CIAP instalments
    abreNota(numeroNota(4196));
    QVariant sequencial;
    naJanela(
        true,
        [&](Janela& j) {
            preencheBalanca(j);
            sequencial = f("SEQUENCIAL_ITEM_ENTRADA").value();
            // The description makes this an item that gets assets; the codes that follow are
            // resolved to ids by the save itself.
            f("DESCRICAO_BEM").setAsString(QStringLiteral("BALANCA DE FLUXO"));
            f("ID_CATEGORIA_BEM").setAsFloat(1);
            f("CALCULAR_DEPRECIACAO").setAsFloat(1);
            // Codes typed without their exits reaching the row.
            f("CODIGO_MARCA_BEM").setAsString(QStringLiteral("TOL"));
            f("CODIGO_MODELO_BEM").setAsString(QStringLiteral("2090"));
            f("CODIGO_AGREGADO").setAsString(QStringLiteral("1"));
            f("CODIGO_BEM_INICIAL").setAsString(QStringLiteral("30"));
            j.setCodBemNew(QStringLiteral("30"));
            tributacaoAceita();
            // The window's own save button, which goes through the invoice editor's checks. A
            // failed check would leave a message, and the next line prints whatever was shown.
            j.B_GravaClick();
            EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(QLatin1Char('|')).toStdString();
        },
        std::nullopt);
    // The two assets start at the typed 30. The brand, model and aggregate ids stored with the
    // item show that the save completed the codes, though none of the field exits ran.
    EXPECT_EQ(codigosDosBens(sequencial), QStringLiteral("30,31"));
    EXPECT_EQ(armazenado(sequencial.toDouble(), "id_marca_bem").toInt(), 1);
    EXPECT_EQ(armazenado(sequencial.toDouble(), "id_modelo_bem").toInt(), 1);
    EXPECT_EQ(armazenado(sequencial.toDouble(), "id_agregado"), idBem1);
    EXPECT_EQ(armazenado(sequencial.toDouble(), "calcular_depreciacao").toInt(), 0);

    // A stored scale whose credit no longer matches its 48 instalments is not saved.
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), balancas));
    // The stored credit is kept to prove at the end that the refused save wrote nothing.
    const QVariant credito = armazenado(balancas.toDouble(), "valor_base_ciap_bem");
    naJanela(
        false,
        [&](Janela& j) {
            item().edit();
            tributacaoAceita();
            // The 48 instalments add up to 1200, so a credit of 1000 no longer matches them.
            f("VALOR_BASE_CIAP_BEM").setAsFloat(1000);
            tui::dialogs().expect(MsgKind::Information, "A Soma das parcelas do CIAP");
            // The refusal shows its message and ends in Abort. The row must stay in edit so that
            // the user can correct it, and the test then cancels it to close without a question.
            EXPECT_THROW(j.B_GravaClick(), platform::db::Abort);
            EXPECT_TRUE(item().isEditing());
            semMudancas(j);
        },
        std::nullopt);
    EXPECT_EQ(armazenado(balancas.toDouble(), "valor_base_ciap_bem"), credito);
}

// The lots of a stored item are compared with its stock quantity in the stock unit: 6 boxes of
// 10 KG and 40 KG are the item's 100 KG.
TEST_F(SubabasItem, LotesEmCaixasConferemComAQuantidadeAoGravarPeloEditorDaNota)
{
    // The batches hold 6 boxes and 40 KG. Adding the bare quantities would give 46 against the
    // item's 100 and the save would be refused, so passing here needs the conversion by box size.
    const QVariant temperos = itemDoMaterial(1005);
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    naJanela(
        false,
        [&](Janela& j) {
            item().edit();
            // A harmless change that gives the save something to write; finding it stored shows
            // that the post went through.
            f("DETALHES").setAsString(QStringLiteral("LOTES CONFERIDOS"));
            tributacaoAceita();
            j.B_GravaClick();
            EXPECT_TRUE(tui::dialogs().messages().isEmpty()) << tui::dialogs().messages().join(QLatin1Char('|')).toStdString();
        },
        std::nullopt);
    EXPECT_EQ(armazenado(temperos.toDouble(), "detalhes").toString(), QStringLiteral("LOTES CONFERIDOS"));
}

// The quiet save skips the invoice editor's events but still makes this check itself, so an
// invalid credit cannot get in by that way.
TEST_F(SubabasItem, GravacaoSemEventosRecusaCiapNaoMenorQueOValorUnitario)
{
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), itemDoMaterial(1006)));
    naJanela(false, [&](Janela& j) {
        f("VALOR_BASE_CIAP_BEM").setAsFloat(15000);   // equal to the unit value
        // The credit has to be below the unit value, so 15,000 against 15,000 is already refused.
        tui::dialogs().expect(MsgKind::Error, "ATENÇÃO! O valor ICMS unitário do CIAP 15.000,00 (Aba Patrimônio) deve ser"
                                              " menor que o valor unitário do item 15.000,00");
        // Here the refusal comes back as false and not as an exception, and the window does not
        // note a quiet save. The change is then cancelled so that closing asks nothing.
        EXPECT_FALSE(j.gravarItemSemEventos());
        EXPECT_FALSE(j.GravadoSemEventos());
        j.Cancela();
    }, std::nullopt);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT valor_base_ciap_bem FROM korva_mat.item_entrada"
                                                  " WHERE sequencial_item_entrada = :1"), {itemDoMaterial(1006)}).toDouble(),
                     1200);
}

// Leaving the category field copies the rate and works out the life as 100 divided by it: 20 %
// gives 5 years and 10 % gives 10.
TEST_F(SubabasItem, CategoriaDoBemDefineVidaUtil)
{
    struct Caso {
        int categoria;
        double taxa, vida;
        bool depreciacao, editavel;
    };
    // Category 4 depreciates but brings no rate, so the field stays open for typing. Category 3
    // does not depreciate: its page is hidden and the figures are not looked at.
    const Caso casos[] = {{2, 20, 5, true, false}, {1, 10, 10, true, false}, {4, 0, 0, true, true}, {3, 0, 0, false, true}};
    abreNota(numeroNota(4196));
    naJanela(true, [&](Janela& j) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.categoria);
            // Rate and life are cleared first, so that what is found afterwards was set by this
            // category and not by the one before.
            f("TAXA_DEPRECIACAO_BEM").setAsFloat(0);
            f("VIDA_UTIL_BEM").setAsFloat(0);
            f("ID_CATEGORIA_BEM").setAsFloat(c.categoria);
            j.Patrimonio().DBEdit22Exit();
            EXPECT_EQ(j.Patrimonio().controle<platform::ui::TabSheet>("TabSheet4")->tabVisible(), c.depreciacao);
            if (c.depreciacao) {
                EXPECT_DOUBLE_EQ(f("TAXA_DEPRECIACAO_BEM").asFloat(), c.taxa);
                EXPECT_DOUBLE_EQ(f("VIDA_UTIL_BEM").asFloat(), c.vida);
                EXPECT_EQ(j.Patrimonio().controle<platform::ui::DBEdit>("DBEdit27")->isEnabled(), c.editavel);
            }
        }
        // With a rate of 0 the life has to stay 0; the exit must not divide by it.
        f("TAXA_DEPRECIACAO_BEM").setAsFloat(0);
        j.Patrimonio().DBEdit31Exit();
        EXPECT_DOUBLE_EQ(f("VIDA_UTIL_BEM").asFloat(), 0);
    });
}

// The item has two assets and two location rows, and the assets, in order of their ids, take the
// cost objects in the order of the rows: 11 for the first and 10 for the second.
TEST_F(SubabasItem, LocalizacoesDistribuemObjetosDeCustoAosBens)
{
    const QVariant item1006 = itemDoMaterial(1006);
    conn().execute(QStringLiteral("DELETE FROM korva_fis.localizacao_bem WHERE sequencial_item_entrada = :1"), {item1006});
    conn().execute(QStringLiteral("INSERT INTO korva_fis.localizacao_bem VALUES (korva_fis.sq_localizacao_bem.NEXTVAL, :1, 11, 1)"),
                   {item1006});
    // The second row has quantity 0, so the sum is 1. It still gives its cost object to the second
    // asset.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.localizacao_bem VALUES (korva_fis.sq_localizacao_bem.NEXTVAL, :1, 10, 0)"),
                   {item1006});
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_DOUBLE_EQ(j.Patrimonio().qtde_objeto, 1);
            // 1 differs from the purchase quantity 2: asked, and Yes goes on.
            tui::dialogs().expect(MsgKind::Confirmation, "A soma das quantidades informada").answer(ModalResult::Yes);
            // The question about the changes comes after the one about the sum. No drops what was
            // changed in the item row, yet the cost objects are found on the assets afterwards.
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::No);
        },
        std::nullopt);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT LISTAGG(codigo_objeto_custo, ',') WITHIN GROUP (ORDER BY id_bem)"
                                           " FROM korva_fis.bem WHERE sequencial_item_entrada = :1"), {item1006}).toString(),
              QStringLiteral("11,10"));
}

// ---------------------------------------------------------------- CIAP

TEST_F(SubabasItem, VerificacaoDasParcelasDoCiap)
{
    // `prepara` disturbs the item or its instalments inside the open window. The message doubles
    // as the verdict: an empty one means that the check must pass.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* mensagem;   // empty: accepted
    };
    // The demo's item has 48 instalments that add up to 1200. One case each changes the credit,
    // the count and the instalments themselves, and the last one turns the CIAP off.
    const Caso casos[] = {
        {"48 parcelas que somam o crédito", [] {}, ""},
        {"soma diferente do crédito",
         [this] { f("VALOR_BASE_CIAP_BEM").setAsFloat(1000); },
         "A Soma das parcelas do CIAP (R$ 1.200,00) não confere com o valor do Crédito (R$ 1.000,00). \nPor favor, verifique"
         " os valores na aba CIAP dentro da aba Patrimônio!"},
        {"número diferente", [this] { f("NUMERO_PARCELA_CIAP_BEM").setAsFloat(12); },
         "A quantidade de parcelas do CIAP não confere com o número de parcelas informado."},
        {"sem parcelas",
         [this] {
             conn().execute(QStringLiteral("DELETE FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1"),
                            {f("SEQUENCIAL_ITEM_ENTRADA").value()});
         },
         "As parcelas do CIAP não foram geradas."},
        {"CIAP desmarcado",
         [this] {
             // With the CIAP off the instalments are not looked at, so a credit of 1 beside a sum
             // of 1200 is accepted.
             f("GERAR_CIAP_BEM").setAsFloat(0);
             f("VALOR_BASE_CIAP_BEM").setAsFloat(1);
         },
         ""},
    };
    abreNota(numeroNota(4196));
    const QVariant item1006 = itemDoMaterial(1006);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
        naJanela(
            false,
            [&](Janela& j) {
                c.prepara();
                if (*c.mensagem)
                    tui::dialogs().expect(MsgKind::Information, c.mensagem);
                // The check reports through its return value as well as by message, and the two
                // have to agree.
                EXPECT_EQ(j.validaSomaParcelaCIAPBem(), !*c.mensagem);
                j.Cancela();
                // Cancelling brings back the item's fields but not instalments deleted straight
                // from the database. They are generated again, 48 for a total of 1200, so that the
                // next case starts from the same state.
                conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada(:1, 48,"
                                              " 1200, 0); END;"), {item1006});
            },
            std::nullopt);
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}

TEST_F(SubabasItem, GerarParcelasEDesmarcarCiap)
{
    abreNota(numeroNota(4196));
    const QVariant item1006 = itemDoMaterial(1006);
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
    // Entry in November: the third instalment falls in January of the next year.
    e().Cabecalho()->fieldByName(QStringLiteral("DATA_ENTRADA")).setValue(QDateTime(QDate(2025, 11, 20), QTime()));
    // The count is read from the table, so it shows that generating and deleting take effect
    // without the item being saved.
    const QString parcelas = QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1");
    naJanela(
        false,
        [&](Janela& j) {
            PatrimonioItem& p = j.Patrimonio();
            f("VALOR_BASE_CIAP_BEM").setAsFloat(100);
            // Leaving the credit field is called by hand, as typing would do, before the
            // instalments are generated from the new value.
            p.DBValorCreditoExit();
            p.bGerarParcelasClick();
            EXPECT_EQ(conta(parcelas, item1006), 48);
            // At four decimals 100 / 48 is 2.0833, and 48 times that is 99.9984. The check still
            // has to accept the generated instalments for a credit of 100.
            EXPECT_TRUE(j.validaSomaParcelaCIAPBem());
            platform::db::Query& q = p.Q_CiapBem();
            // Two steps from the first row reach the third instalment: November, December,
            // January. Year and month are joined as text, so the month has to come with its
            // leading zero.
            q.first();
            q.next();
            q.next();
            EXPECT_EQ(q.fieldByName(QStringLiteral("ANO")).asString() + q.fieldByName(QStringLiteral("MES")).asString(),
                      QStringLiteral("202601"));
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 2.0833);
            // Unticking deletes the instalments at once.
            f("GERAR_CIAP_BEM").setAsFloat(0);
            // The tick box handler deletes the rows in the database right away and also clears the
            // credit on the row.
            p.cbGerarCIAPClick();
            EXPECT_EQ(conta(parcelas, item1006), 0);
            EXPECT_DOUBLE_EQ(f("VALOR_BASE_CIAP_BEM").asFloat(), 0);
        },
        ModalResult::No);
    // Closing with "No" gives up the item's changes but does not bring the instalments back.
    EXPECT_EQ(conta(parcelas, item1006), 0);
}

// A transfer ("T") with 12 instalments: the original CIAP value must be typed (one equal to
// the unit CIAP ICMS is cleared on leaving the drop-down) and the instalment value follows the
// count; with 48 the original follows the unit CIAP ICMS and cannot be typed.
TEST_F(SubabasItem, TransferenciaComDozeParcelasPedeOValorOriginal)
{
    const double nota = numeroNota(4196);
    // Category 32 gives the operation "T". It is stored before the invoice is opened, because the
    // window takes the operation from the invoice's category.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 32"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    abreNota(nota);
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), itemDoMaterial(1006)));
    naJanela(
        false,
        [&](Janela& j) {
            ASSERT_EQ(j.vOperacaoControlePatrimonial(), QStringLiteral("T"));
            PatrimonioItem& p = j.Patrimonio();
            f("GERAR_CIAP_BEM").setAsFloat(1);
            // On a transfer, ticking the box leaves the number of instalments null, so the user
            // has to choose it or let the credit's exit propose 48.
            p.cbGerarCIAPClick();
            EXPECT_TRUE(f("NUMERO_PARCELA_CIAP_BEM").isNull());
            p.DBValorCreditoEnter();
            f("VALOR_BASE_CIAP_BEM").setAsFloat(120);
            // Leaving the credit with no number chosen sets 48 instalments and copies the 120 into
            // the original value.
            p.DBValorCreditoExit();
            EXPECT_DOUBLE_EQ(f("NUMERO_PARCELA_CIAP_BEM").asFloat(), 48);
            EXPECT_DOUBLE_EQ(f("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 120);
            auto* parcelas = p.controle<platform::ui::ComboBox>("cbNumeroParcela");
            auto* original = p.controle<platform::ui::DBEdit>("dbeValorOriginalCiap");
            // The position in the list is the number of instalments itself, with position 0
            // standing for none.
            parcelas->setCurrentIndex(12);
            p.cbNumeroParcelaExit();
            EXPECT_DOUBLE_EQ(f("NUMERO_PARCELA_CIAP_BEM").asFloat(), 12);
            EXPECT_TRUE(p.controle<QLineEdit>("edtValorParcela")->text().startsWith(QStringLiteral("10")));   // 120 / 12
            // The original was 120, the same as the unit ICMS. With 12 instalments that is not
            // accepted as typed, so it goes to 0 and the field opens for the user.
            EXPECT_DOUBLE_EQ(f("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 0);
            EXPECT_TRUE(original->isEnabled());
            parcelas->setCurrentIndex(48);
            p.cbNumeroParcelaExit();
            // Going back to 48 restores the original from the unit ICMS and closes the field
            // again, so a value cleared by the shorter term does not stay at 0.
            EXPECT_DOUBLE_EQ(f("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 120);
            EXPECT_FALSE(original->isEnabled());
            f("GERAR_CIAP_BEM").setAsFloat(0);   // leave without instalments to check (nothing is stored)
        },
        ModalResult::No);
}

// A close the window refuses (here the save question answered Cancel) leaves it open as it
// was: unticking "Gerar CIAP" afterwards still clears the CIAP values and deletes the
// instalments.
TEST_F(SubabasItem, FechamentoRecusadoMantemALimpezaDoCiap)
{
    abreNota(numeroNota(4196));
    const QVariant item1006 = itemDoMaterial(1006);
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
    const QString parcelas = QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1");
    naJanela(
        false,
        [&](Janela& j) {
            PatrimonioItem& p = j.Patrimonio();
            f("VALOR_BASE_CIAP_BEM").setAsFloat(100);
            p.DBValorCreditoExit();
            p.bGerarParcelasClick();
            // Makes sure that there are instalments to delete; without them the zero at the end
            // would prove nothing.
            ASSERT_EQ(conta(parcelas, item1006), 48);
            // This answers the test's own attempt to close. naJanela() closes the window once more
            // after the steps, and that time its question is answered "No".
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::Cancel);
            j.B_SairClick();
            // The steps below mean something only if the window is really still open, so the test
            // stops here when it is not.
            ASSERT_TRUE(j.isVisible());
            f("GERAR_CIAP_BEM").setAsFloat(0);
            // The click has to act as if no close had been tried. Anything the window switches off
            // while closing must be on again after a refusal.
            p.cbGerarCIAPClick();
            EXPECT_EQ(conta(parcelas, item1006), 0);
            EXPECT_DOUBLE_EQ(f("VALOR_BASE_CIAP_BEM").asFloat(), 0);
            EXPECT_DOUBLE_EQ(f("NUMERO_PARCELA_CIAP_BEM").asFloat(), 0);
        },
        ModalResult::No);
}

TEST_F(SubabasItem, GerarParcelasRecusaSemNumeroOuSemCredito)
{
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), itemDoMaterial(1006)));
    naJanela(
        false,
        [&](Janela& j) {
            // The item still has its number of instalments, so the missing credit is what gets
            // reported.
            f("VALOR_BASE_CIAP_BEM").setAsFloat(0);
            tui::dialogs().expect(MsgKind::Error, "O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!");
            EXPECT_THROW(j.Patrimonio().bGerarParcelasClick(), platform::db::Abort);
            // The credit is still 0 at this point, yet the message is about the number: the number
            // of instalments is checked before the credit.
            f("NUMERO_PARCELA_CIAP_BEM").clear();
            // The number is emptied both in the row and in the drop-down, whose position 0 means
            // none.
            j.Patrimonio().controle<QComboBox>("cbNumeroParcela")->setCurrentIndex(0);
            tui::dialogs().expect(MsgKind::Error, "O número de parcelas do CIAP deve ser informado. Por favor verifique!");
            EXPECT_THROW(j.Patrimonio().bGerarParcelasClick(), platform::db::Abort);
            j.Cancela();
        },
        std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// ---------------------------------------------------------------- batches

TEST_F(SubabasItem, TotalDosLotesNaUnidadeDeEstoqueContaLoteTransferidoUmaVez)
{
    const QVariant temperos = itemDoMaterial(1005);
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_TRUE(j.component<platform::ui::TabSheet>("TS_LoteValidade")->tabVisible());
            EXPECT_DOUBLE_EQ(j.Lotes().Total(), 100);   // 6 boxes of 10 KG and 40 KG
            // The label carries three decimals and the item's unit, so it has to agree with
            // Total() and not with the sum of the bare quantities.
            EXPECT_EQ(j.Lotes().lblTotalLote->text(),
                      QStringLiteral("100,000 ") + item().fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString())
                << "the tab shows the total beside the item's unit";
            // The boxes' batch moved to the item itself: listed once and counted once.
            conn().execute(QStringLiteral("INSERT INTO korva_mat.lote_validade_transferencia SELECT 1, id_lote_validade,"
                                          " sequencial_item_entrada, quantidade FROM korva_mat.lote_validade"
                                          " WHERE sequencial_item_entrada = :1 AND sequencial_produto = 5002"),
                           {temperos});
            // Counting the batch both as the item's own and as transferred would give 160 instead
            // of 100.
            EXPECT_DOUBLE_EQ(j.Lotes().Total(), 100);
            // The list is opened again so that it takes in the transfer row; it must still show
            // two batches and not three.
            j.Lotes().AbreLotes();
            EXPECT_EQ(j.Lotes().Q_LoteValidade().recordCount(), 2);
            semMudancas(j);
        },
        std::nullopt);
}

// The products of the material sold in its own unit by the single piece (box quantity 1) are
// counted once each, whatever other products the material has: the batch search leaves them
// out only when there are several.
TEST_F(SubabasItem, ProdutosDeCaixaUnitariaNaUnidadeDoMaterial)
{
    const QVariant temperos = itemDoMaterial(1005);   // products: KG of box 1, CX of box 10
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    naJanela(
        false,
        [&](Janela& j) {
            struct Caso {
                const char* nome;
                const char* insere;   // another product of the material, or nullptr
                int esperado;
            };
            // The products add up from case to case, since none is removed: the count goes 1, 1,
            // 2, 2. The last one is a single piece but in CX while the material is in KG, so it
            // does not count.
            const Caso casos[] = {
                {"um de caixa unitaria e um de caixa de dez", nullptr, 1},
                {"mais um de caixa de dez", "(5003, 1005, 'CX', 10)", 1},
                {"mais um de caixa unitaria na unidade do material", "(5004, 1005, 'KG', 1)", 2},
                {"de caixa unitaria noutra unidade", "(5005, 1005, 'CX', 1)", 2},
            };
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                if (c.insere)
                    conn().execute(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_material,"
                                                  " codigo_unidade_medida, quantidade_caixa) VALUES ")
                                   + QString::fromLatin1(c.insere));
                EXPECT_EQ(j.Lotes().ContaProdutoCaixaUnitaria(1005), c.esperado);
            }
            semMudancas(j);
        },
        std::nullopt);
}

// The limit is checked when the batch is posted, in the stock unit and over the item's batches
// together, so nothing above it reaches the database.
TEST_F(SubabasItem, LoteAcimaDaQuantidadeDoItemRecusadoAntesDeGravar)
{
    const QVariant temperos = itemDoMaterial(1005);
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    const QString armazenadas = QStringLiteral("SELECT SUM(quantidade) FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1");
    naJanela(
        false,
        [&](Janela& j) {
            platform::db::Query& q = j.Lotes().Q_LoteValidade();
            // Product 5001 is the batch of 40 KG; the other one, 6 boxes of 10, accounts for the
            // remaining 60.
            ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 5001));
            j.Lotes().b_ModificaLoteClick();
            q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(41);   // 60 + 41 > 100
            tui::dialogs().expect(MsgKind::Error, "Quantidade do Lote não pode ser maior que a Quantidade da Nota !");
            EXPECT_THROW(q.post(), platform::db::Abort);
            // The stored column keeps each batch in its own unit: 6 boxes and 40 KG add up to 46.
            // The refused 41 has not been written.
            EXPECT_DOUBLE_EQ(conn().scalar(armazenadas, {temperos}).toDouble(), 46);
            // The refused post left the row in edit, so the quantity can be corrected without
            // starting the change again.
            q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(30);
            q.post();
            EXPECT_DOUBLE_EQ(conn().scalar(armazenadas, {temperos}).toDouble(), 36);
            // The total now differs from the item's 100: the window stays open.
            tui::dialogs().expect(MsgKind::Error, "Quantidade da Nota divergente da Quantidade do Lote!");
            // The close action goes in as Hide and has to come back as None, which is how the
            // handler refuses to close: 60 + 30 is 90, not 100.
            platform::ui::CloseAction acao = platform::ui::CloseAction::Hide;
            j.FormClose(acao);
            EXPECT_EQ(acao, platform::ui::CloseAction::None);
            // The batch goes back to 40 so that the total is 100 again; otherwise the close made
            // by naJanela() would be refused as well.
            q.edit();
            q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(40);
            q.post();
            semMudancas(j);
        },
        std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// "Adiciona" stores a batch of the chosen product at quantity 0 and puts the grid on "Qtde";
// with the item not in edit it does nothing; the batch still at 0 goes when the window closes.
TEST_F(SubabasItem, AdicionaLoteDoProdutoEscolhidoComQuantidadeZero)
{
    const QVariant temperos = itemDoMaterial(1005);
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    // Counts the item's batches stored at 0, once after the add and again after the window has
    // closed.
    const QString zerados = QStringLiteral("SELECT COUNT(*) FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1"
                                           " AND quantidade = 0");
    naJanela(
        false,
        [&](Janela& j) {
            auto* paginas = j.component<platform::ui::PageControl>("PageControl1");
            // The batches page is brought to the front first, because the focused column of its
            // grid is checked further down.
            paginas->setActivePage(j.component<platform::ui::TabSheet>("TS_LoteValidade"));
            platform::db::Query& q = j.Lotes().Q_LoteValidade();
            const int antes = q.recordCount();
            int pesquisas = 0;
            std::unique_ptr<TF_PesquisaGlobal> dialogo;
            // The search window is reached through a global pointer. One is made here only when
            // there is none yet.
            if (!F_PesquisaGlobal)
                dialogo = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = dialogo.get();
            // Takes the global pointer back when the steps end, also when an ASSERT leaves them
            // early. It is declared after `dialogo` and so destroyed before it: the pointer is
            // cleared before the window it points to is deleted. A search window that existed
            // before is left alone.
            struct Devolve {
                std::unique_ptr<TF_PesquisaGlobal>& d;
                ~Devolve()
                {
                    if (F_PesquisaGlobal == d.get())
                        F_PesquisaGlobal = nullptr;
                }
            } devolve{dialogo};
            // Stands in for the user in the product search: it looks for everything, takes the
            // first product found and confirms. The counter shows whether the search was opened at
            // all.
            tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& p) {
                ++pesquisas;
                auto& s = static_cast<TF_PesquisaGlobal&>(p);
                s.Query().close();
                s.Query().paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%"));
                s.Query().open();
                s.Query().first();
                return ModalResult::Ok;
            });
            if (!item().isEditing())
                item().edit();
            tributacaoAceita();   // the item is saved first, through the invoice editor's checks
            ASSERT_TRUE(j.Lotes().b_AdicionaLote->isEnabled());
            j.Lotes().b_AdicionaLoteClick();
            ASSERT_TRUE(tui::takeErrors().isEmpty());
            EXPECT_EQ(pesquisas, 1);
            // The new batch is in the list and also in the table, where it is the one stored at
            // quantity 0.
            EXPECT_EQ(q.recordCount(), antes + 1);
            EXPECT_EQ(conta(zerados, temperos), 1);
            ASSERT_NE(j.Lotes().DBGrid2->focusedColumn(), nullptr);
            EXPECT_EQ(j.Lotes().DBGrid2->focusedColumn()->fieldName, QStringLiteral("QUANTIDADE"));
            // the validity is typed through its date mask; the other cells are free text
            for (int c = 0; c < j.Lotes().DBGrid2->columnCount(); ++c) {
                const platform::ui::GridColumn* col = j.Lotes().DBGrid2->column(c);
                EXPECT_EQ(col->editMask, col->fieldName == u"DATA_VALIDADE" ? QStringLiteral("!99/99/0000;1;_") : QString())
                    << col->fieldName.toStdString();
            }
            // Cancelling takes the item out of edit, so the second click must neither open the
            // search nor add a row.
            item().cancel();
            j.Lotes().b_AdicionaLoteClick();   // the item is not in edit: nothing happens
            EXPECT_EQ(pesquisas, 1);
            EXPECT_EQ(q.recordCount(), antes + 1);
            // Back in edit before closing. The answer "No" leaves the item as it was stored by the
            // add, and the closing still has to remove the batch at 0.
            item().edit();
            // the item was stored by the add: closing asks whether to store it for good
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        },
        std::nullopt);
    EXPECT_EQ(conta(zerados, temperos), 0);
}

TEST_F(SubabasItem, LoteRecusadoComDadosFaltando)
{
    struct Caso {
        const char* nome;
        double quantidade;
        int diasValidade;   // from today; 0 leaves it empty
        const char* lote;
        const char* mensagem;
    };
    // Each row breaks one rule and keeps the other values valid. The -1 stands for today, which is
    // refused because the validity has to be later than the current date.
    const Caso casos[] = {
        {"quantidade zero", 0, 30, "A1", "Quantidade do Lote não pode ser zero! "},
        {"sem validade", 10, 0, "A1", "Data de Validade não pode ser nula! "},
        {"sem lote de fábrica", 10, 30, "", "Número do Lote não pode ser nulo! "},
        {"validade hoje", 10, -1, "A1", "Data de Validade tem que ser maior que a Data Atual !"},
    };
    const QVariant temperos = itemDoMaterial(1005);
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    naJanela(
        false,
        [&](Janela& j) {
            platform::db::Query& q = j.Lotes().Q_LoteValidade();
            ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 5001));
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                j.Lotes().b_ModificaLoteClick();
                q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(c.quantidade);
                // 0 empties the date, a negative number gives today and a positive one that many
                // days from today.
                if (c.diasValidade == 0)
                    q.fieldByName(QStringLiteral("DATA_VALIDADE")).clear();
                else
                    q.fieldByName(QStringLiteral("DATA_VALIDADE"))
                        .setValue(c.diasValidade < 0 ? QDateTime(QDate::currentDate(), QTime())
                                                     : QDateTime(QDate::currentDate().addDays(c.diasValidade), QTime()));
                q.fieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).setAsString(QString::fromLatin1(c.lote));
                tui::dialogs().expect(MsgKind::Error, c.mensagem);
                EXPECT_THROW(q.post(), platform::db::Abort);
                // Gives up the refused change, so the next case starts from the stored batch. The
                // query stays on product 5001, which is why it is located only once.
                q.cancel();
            }
            semMudancas(j);
        },
        std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// Leaving certain columns of the batch grid tries to post the row. The outcomes are stored,
// silently kept in edit because something is missing, or refused by a batch check that holds the
// cell.
TEST_F(SubabasItem, SairDeUmaColunaDaGradeDeLotesGravaOuRecusa)
{
    const QVariant temperos = itemDoMaterial(1005);
    const QString armazenada = QStringLiteral("SELECT quantidade FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1"
                                              " AND sequencial_produto = 5001");
    abreNota(numeroNota(4148));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), temperos));
    naJanela(
        false,
        [&](Janela& j) {
            platform::ui::Grid* g = j.Lotes().DBGrid2;
            platform::db::Query& q = j.Lotes().Q_LoteValidade();
            // The user moves the current cell from one column to another of the grid.
            const auto sai = [&](const char* de, const char* para) {
                // Starts on the column to be left. Changing the current index in the same row is
                // what makes the grid report the exit, and the column returned tells whether the
                // move was allowed.
                g->setFocusedColumn(g->column(QString::fromLatin1(de)));
                const int linha = g->view()->currentIndex().row();
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    if (g->model()->columnAt(c)->fieldName == QLatin1String(para))
                        g->view()->selectionModel()->setCurrentIndex(g->model()->index(linha, c), QItemSelectionModel::NoUpdate);
                return g->focusedColumn()->fieldName;
            };
            struct Caso {
                const char* nome;
                double quantidade;
                const char* lote;
                int diasValidade;
                const char* de;
                const char* mensagem;    // the batch check that refuses the post
                bool gravada;            // the row was posted and stored
            };
            // An empty factory batch or a quantity of 0 just leaves the row in edit and lets the
            // cell move. An expired validity makes the post fail with its message. Each quantity
            // is different, so the stored number tells which case was written last.
            const Caso casos[] = {
                {"Qtde com tudo preenchido", 35, "TT-2304", 120, "QUANTIDADE", nullptr, true},
                {"Qtde sem lote de fábrica", 34, "", 120, "QUANTIDADE", nullptr, false},
                {"Validade com quantidade zero", 0, "TT-2304", 120, "DATA_VALIDADE", nullptr, false},
                {"Lote Fábrica recusado pela validade", 33, "TT-2304", -1, "NUMERO_LOTE_FABRICA",
                 "Data de Validade tem que ser maior que a Data Atual !", false},
                {"Germinação", 32, "TT-2304", 90, "REFERENCIA2", nullptr, true},
            };
            ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 5001));
            // What the table should hold: it changes only when a case is stored, so after 35 the
            // next three cases must still find 35.
            double guardada = 40;
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                j.Lotes().b_ModificaLoteClick();
                q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(c.quantidade);
                q.fieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).setAsString(QString::fromLatin1(c.lote));
                q.fieldByName(QStringLiteral("DATA_VALIDADE"))
                    .setValue(QDateTime(QDate::currentDate().addDays(c.diasValidade < 0 ? 0 : c.diasValidade), QTime()));
                if (c.mensagem) tui::dialogs().expect(MsgKind::Error, c.mensagem);
                const QString onde = sai(c.de, "DOCUMENTO");
                EXPECT_EQ(onde, QString::fromLatin1(c.mensagem ? c.de : "DOCUMENTO"));   // a refused post keeps the cell
                EXPECT_EQ(q.isEditing(), !c.gravada);
                if (c.gravada) guardada = c.quantidade;
                EXPECT_DOUBLE_EQ(conn().scalar(armazenada, {temperos}).toDouble(), guardada);
                // Drops what was not posted, so that the next case starts from the stored row.
                if (q.isEditing()) q.cancel();
            }
            // A row appended in the grid without a product goes again when its germination is left.
            j.Lotes().PermiteInsercao();
            // Counted after insertion is allowed and before the append, so that the same number
            // afterwards means the empty row has gone.
            const int linhas = q.recordCount();
            q.append();
            // With the row removed the move does not go through and the focus stays on the
            // germination column.
            EXPECT_EQ(sai("REFERENCIA2", "QUANTIDADE"), QStringLiteral("REFERENCIA2"));
            EXPECT_EQ(q.recordCount(), linhas);
            EXPECT_FALSE(q.isEditing());
            ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 5001));
            // The last stored quantity was 32. It goes back to 40 so that the batches add up to
            // the item's 100 and the window may close.
            q.edit();
            q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(40);
            q.post();
            semMudancas(j);
        },
        std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// ---------------------------------------------------------------- deleting an item

TEST_F(SubabasItem, ItemExcluidoLevaSeusDependentesNaMesmaTransacao)
{
    const QVariant item1006 = itemDoMaterial(1006);
    // The scale has no import addition of its own, so one is inserted; that way all four kinds of
    // dependent row are there to be deleted.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada_adicao VALUES (korva_mat.sq_item_entrada_adicao.NEXTVAL,"
                                  " :1, '001', 21, 0)"), {item1006});
    // Puts the four counts into one text, in the order additions, assets of the item, locations
    // and CIAP instalments, so a single comparison covers them.
    const QString dependentes = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM korva_mat.item_entrada_adicao WHERE sequencial_item_entrada = :1)"
        " || '/' || (SELECT COUNT(*) FROM korva_mat.item_entrada_bem WHERE sequencial_item_entrada = :1)"
        " || '/' || (SELECT COUNT(*) FROM korva_fis.localizacao_bem WHERE sequencial_item_entrada = :1)"
        " || '/' || (SELECT COUNT(*) FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1) FROM dual");
    ASSERT_EQ(conn().scalar(dependentes, {item1006}).toString(), QStringLiteral("1/2/1/48"));
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
    platform::db::Database& db = *platform::db::Database::byAlias(QStringLiteral("Data_Base"));
    // Deletes the current item the way a cached update is saved: removal and applyUpdates() inside
    // one transaction. On failure the rollback restores the tables and cancelUpdates() the row in
    // memory, and the error goes on to the caller. commitUpdates() comes after the commit, so the
    // pending change is forgotten only once it is final.
    const auto exclui = [&] {
        db.startTransaction();
        try {
            item().remove();
            item().applyUpdates();
            db.commit();
        } catch (...) {
            db.rollback();
            item().cancelUpdates();
            throw;
        }
        item().commitUpdates();
    };
    // The item's own deletion fails: everything stays.
    platform::db::SqlLines& delecao = itens().Upd_Item_Entrada().deleteSQL();
    // The real statement is kept so that it can be put back for the second attempt.
    const QString original = delecao.text();
    delecao.clear();
    // The added condition is never true, so the statement runs but deletes no row, which
    // applyUpdates() has to report as an error.
    delecao.add(QStringLiteral("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"
                               " AND 1 = 0"));
    EXPECT_THROW(exclui(), platform::db::Error);
    // The dependents are back at their first counts: whatever was deleted with the item belonged
    // to the same transaction and was rolled back.
    EXPECT_EQ(conn().scalar(dependentes, {item1006}).toString(), QStringLiteral("1/2/1/48"));
    delecao.clear();
    delecao.add(original);
    // The cancelled removal put the row back in the query, so it can be found and deleted again.
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
    exclui();
    EXPECT_EQ(conn().scalar(dependentes, {item1006}).toString(), QStringLiteral("0/0/0/0"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_item_entrada = :1"),
                            {item1006}).toInt(),
              0);
}

// ---------------------------------------------------------------- import

TEST_F(SubabasItem, AbaDeImportacaoSoEmCategoriaDeImportacao)
{
    // An invoice whose category is not for import; the window opens on the row the query stands
    // on.
    abreNota(numeroNota(4103));
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_FALSE(j.component<platform::ui::TabSheet>("TS_Importacao")->tabVisible());
            semMudancas(j);
        },
        std::nullopt);
    abreNota(numeroNota(4220));
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_TRUE(j.component<platform::ui::TabSheet>("TS_Importacao")->tabVisible());
            // The additions and the looked-up names are filled by the opening itself, without any
            // field being entered or left.
            EXPECT_EQ(j.Importacao().Q_Adicao().recordCount(), 2);
            EXPECT_EQ(f("UF_DESEMBARACO_DESCRICAO").asString(), QStringLiteral("SAO PAULO"));
            EXPECT_EQ(f("RAZAO_FORNECEDOR_EXPORTADOR").asString(), QStringLiteral("MASCHINENBAU BAVARIA GMBH"));
            EXPECT_FALSE(j.Importacao().DBEValorAdicionalRenovacao->isHidden());   // maritime route
            EXPECT_TRUE(j.Importacao().DBIntermediador->isHidden());               // on its own account
            semMudancas(j);
        },
        std::nullopt);
}

TEST_F(SubabasItem, SaidasDaImportacao)
{
    // `saida` is the exit handler of the field under test, called directly after the value is set.
    // An empty `campoId` means that the case has no id field to compare.
    struct Caso {
        const char* nome;
        const char* campo;
        QVariant valor;
        void (ImportacaoItem::*saida)();
        const char* campoNome;
        QVariant nomeEsperado;
        const char* campoId;   // empty: none
        QVariant idEsperado;
    };
    // An inactive exporter is treated like one that does not exist: name and id both become null.
    // The unknown intermediary loses even the number that was typed, because its field is the id
    // itself.
    const Caso casos[] = {
        {"UF em minúsculas", "UF_DESEMBARACO", QStringLiteral("ms"), &ImportacaoItem::DBEdit66Exit,
         "UF_DESEMBARACO_DESCRICAO", QStringLiteral("MATO GROSSO DO SUL"), "", {}},
        {"UF EX não tem nome", "UF_DESEMBARACO", QStringLiteral("EX"), &ImportacaoItem::DBEdit66Exit,
         "UF_DESEMBARACO_DESCRICAO", QVariant(), "", {}},
        {"exportador ativo", "CODIGO_FORNECEDOR_EXPORTADOR", 105, &ImportacaoItem::DBEdtExportadorExit,
         "RAZAO_FORNECEDOR_EXPORTADOR", QStringLiteral("FRIGORIFICO DEL CHACO S.A."), "ID_ENTIDADE_EXPORTADOR", 8},
        {"exportador inativo", "CODIGO_FORNECEDOR_EXPORTADOR", 108, &ImportacaoItem::DBEdtExportadorExit,
         "RAZAO_FORNECEDOR_EXPORTADOR", QVariant(), "ID_ENTIDADE_EXPORTADOR", QVariant()},
        {"exportador inexistente", "CODIGO_FORNECEDOR_EXPORTADOR", 999, &ImportacaoItem::DBEdtExportadorExit,
         "RAZAO_FORNECEDOR_EXPORTADOR", QVariant(), "ID_ENTIDADE_EXPORTADOR", QVariant()},
        {"intermediador cadastrado", "IMPORT_ID_ENTIDADE_INTER", 5, &ImportacaoItem::DBIntermediadorExit,
         "NOME_INTERMEDIADOR", QStringLiteral("EMBALAGENS PANTANAL LTDA"), "IMPORT_ID_ENTIDADE_INTER", 5},
        {"intermediador inexistente", "IMPORT_ID_ENTIDADE_INTER", 777, &ImportacaoItem::DBIntermediadorExit,
         "NOME_INTERMEDIADOR", QVariant(), "IMPORT_ID_ENTIDADE_INTER", QVariant()},
    };
    abreNota(numeroNota(4220));
    naJanela(false, [&](Janela& j) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            f(c.campo).setValue(c.valor);
            (j.Importacao().*c.saida)();
            // Nullness is compared first, since a null name would also read as an empty text.
            EXPECT_EQ(f(c.campoNome).isNull(), c.nomeEsperado.isNull());
            if (!c.nomeEsperado.isNull()) {
                EXPECT_EQ(f(c.campoNome).asString(), c.nomeEsperado.toString());
            }
            if (*c.campoId) {
                EXPECT_EQ(f(c.campoId).isNull(), c.idEsperado.isNull());
                if (!c.idEsperado.isNull()) {
                    EXPECT_EQ(f(c.campoId).asInteger(), c.idEsperado.toInt());
                }
            }
        }
        // The state code "EX" has no name but stays on the row: the exit empties the description,
        // not the code.
        EXPECT_EQ(f("UF_DESEMBARACO").asString(), QStringLiteral("EX"));
    });
}

TEST_F(SubabasItem, IntermediadorEViaDeTransporte)
{
    abreNota(numeroNota(4220));
    naJanela(false, [&](Janela& j) {
        ImportacaoItem& imp = j.Importacao();
        // The stored type is the position plus one, so position 1 is stored as 2. The transport
        // route further down follows the same rule.
        j.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItemIndex(1);   // on account and order: the intermediary shows
        EXPECT_EQ(f("IMPORT_TIPO_INTERMEDIADOR").asInteger(), 2);
        EXPECT_FALSE(imp.DBIntermediador->isHidden());
        f("IMPORT_ID_ENTIDADE_INTER").setAsFloat(5);
        imp.DBIntermediadorExit();
        // Hiding the field is not enough: the number and name typed before have to be emptied, or
        // they would be stored with an import on its own account.
        j.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItemIndex(0);   // own account again: the intermediary goes
        EXPECT_TRUE(imp.DBIntermediador->isHidden());
        EXPECT_TRUE(f("IMPORT_ID_ENTIDADE_INTER").isNull());
        EXPECT_TRUE(f("NOME_INTERMEDIADOR").isNull());
        // Changing the intermediary type leaves the additional value alone; it depends on the
        // route, which is still maritime.
        EXPECT_DOUBLE_EQ(f("IMPORT_VALOR_ADICIONAL_RENOV").asFloat(), 1050);
        // the thirteen routes in two columns: "Rodoviária" (7th) ends the first, "Conduto" heads the second
        const auto* colunas = imp.rgViaTransporteIntermediador->findChild<QGridLayout*>();
        ASSERT_NE(colunas, nullptr);
        // Gives the row and column of a route's button in the layout, both counted from 0, so the
        // seventh route is expected at row 6 of column 0.
        const auto celula = [&](int i) {
            int linha = -1, coluna = -1, a, b;
            colunas->getItemPosition(colunas->indexOf(imp.rgViaTransporteIntermediador->button(i)), &linha, &coluna, &a, &b);
            return std::pair{linha, coluna};
        };
        EXPECT_EQ(celula(6), (std::pair{6, 0}));
        EXPECT_EQ(imp.rgViaTransporteIntermediador->button(7)->text(), QStringLiteral("Conduto / Rede Transmissão"));
        EXPECT_EQ(celula(7), (std::pair{0, 1}));
        // Leaving the maritime route both hides the additional value and sets it to 0.
        imp.rgViaTransporteIntermediador->setItemIndex(3);   // by air
        EXPECT_EQ(f("TPVIA_TRANSPORTE_INTERMEDIARIO").asInteger(), 4);
        EXPECT_DOUBLE_EQ(f("IMPORT_VALOR_ADICIONAL_RENOV").asFloat(), 0);
        EXPECT_TRUE(imp.DBEValorAdicionalRenovacao->isHidden());
    });
}

TEST_F(SubabasItem, AdicoesGravadasPeloDialogoComSuasVerificacoes)
{
    abreNota(numeroNota(4220));
    const QVariant motor = itemDoMaterial(1007);
    const QString adicoes = QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_adicao WHERE sequencial_item_entrada = :1");
    naJanela(
        false,
        [&](Janela& j) {
            ImportacaoItem& imp = j.Importacao();
            // Registered before the button is clicked, since the click opens the dialog modally
            // and these steps run inside that call.
            tui::modal().when(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"), [&](Form& janela) {
                auto& dlg = static_cast<TF_NotaEntradaDetalheItemAdicao_Novo&>(janela);
                platform::db::Query& q = imp.Q_Adicao();
                EXPECT_EQ(q.state(), platform::db::DatasetState::Insert);
                // The new addition already carries the item's number when the dialog opens, so the
                // dialog has to ask only for the rest.
                EXPECT_EQ(q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value().toDouble(), motor.toDouble());
                tui::dialogs().expect(MsgKind::Warning, "O campo número adição deve ser informado!");
                // A refused save keeps the dialog open with the row still in insert, which lets
                // the steps correct one field at a time.
                EXPECT_THROW(dlg.B_GravaClick(), platform::db::Abort);
                q.fieldByName(QStringLiteral("NUMERO_ADICAO")).setAsString(QStringLiteral("003"));
                q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("108"));   // inactive
                dlg.DBEdtCodFabricanteExit();
                // The inactive manufacturer is reported when saving and not on leaving the field.
                tui::dialogs().expect(MsgKind::Warning, "Código do Fabricante inválido ou não informado!");
                EXPECT_THROW(dlg.B_GravaClick(), platform::db::Abort);
                q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("107"));
                dlg.DBEdtCodFabricanteExit();
                // The typed supplier code 107 is resolved to the manufacturer's number 21, and it
                // is this field that makes the save acceptable.
                EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).asInteger(), 21);
                q.fieldByName(QStringLiteral("DESCONTO")).setAsFloat(75.5);
                dlg.B_GravaClick();
                return ModalResult::Ok;
            });
            imp.SpeedButton12Click();
            // Two additions of the demo and the new one. It is in the table although the item
            // itself has not been saved.
            EXPECT_EQ(conta(adicoes, motor), 3);
            semMudancas(j);
        },
        std::nullopt);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The addition is still there after the window has closed, with its decimal discount intact.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT desconto FROM korva_mat.item_entrada_adicao"
                                                  " WHERE sequencial_item_entrada = :1 AND numero_adicao = '003'"), {motor})
                         .toDouble(),
                     75.5);
}

// The locations grid's menu: "Adiciona" (Insert) and "Exclui" (Ctrl+Del) on the grid, open
// with its buttons on an open invoice and closed with them on a closed one.
TEST_F(SubabasItem, MenuDasLocalizacoesSegueOsBotoes)
{
    const QVariant item1006 = itemDoMaterial(1006);
    const double nota = numeroNota(4196);
    // The same item is opened under both situations. The situation is stored before abreNota(),
    // because the window reads it from the invoice when it opens.
    for (const char* situacao : {"A", "F"}) {
        SCOPED_TRACE(situacao);
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET situacao = :1 WHERE sequencial_nota_entrada = :2"),
                       {QString::fromLatin1(situacao), nota});
        abreNota(nota);
        ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item1006));
        const bool aberta = QByteArray(situacao) == "A";
        naJanela(
            false,
            [&](Janela& j) {
                PatrimonioItem& p = j.Patrimonio();
                ASSERT_NE(p.controle<platform::ui::MenuItem>("AdicionaLocalizacao1"), nullptr);
                EXPECT_EQ(p.controle<platform::ui::MenuItem>("AdicionaLocalizacao1")->shortcut(), QKeySequence(Qt::Key_Insert));
                EXPECT_EQ(p.controle<platform::ui::MenuItem>("ExcluiLocalizacao1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
                EXPECT_TRUE(p.controle<platform::ui::Grid>("cxGrid1")->actions().contains(p.controle<platform::ui::MenuItem>("ExcluiLocalizacao1")));
                // The menu entries are checked beside the button: their shortcuts work without the
                // button, so an entry left enabled would let a closed invoice be changed.
                EXPECT_EQ(p.controle<platform::ui::MenuItem>("AdicionaLocalizacao1")->isEnabled(), aberta);
                EXPECT_EQ(p.controle<platform::ui::MenuItem>("ExcluiLocalizacao1")->isEnabled(), aberta);
                EXPECT_EQ(p.controle<platform::ui::SpeedButton>("b_ExcluiHistorico")->isEnabled(), aberta);
                semMudancas(j);
            },
            std::nullopt);
    }
}

// Leaving the purchase quantity of an acquisition: the page "Agregado" shows exactly while the
// quantity is 1 (one asset bought can be aggregated to another).
TEST_F(SubabasItem, PaginaAgregadoSegueAQuantidadeCompra)
{
    abreNota(numeroNota(4196));
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), itemDoMaterial(1006)));
    naJanela(
        false,
        [&](Janela& j) {
            // The page object stays the same while the quantity changes; only its visibility is
            // followed.
            platform::ui::TabSheet* agregado = j.Patrimonio().controle<platform::ui::TabSheet>("TabSheet7");
            EXPECT_FALSE(agregado->tabVisible()) << "two scales";
            // From 2 the quantity goes to 1 and then to 3, so the page has to appear and also to
            // disappear again.
            for (const auto& [quantidade, visivel] : {std::pair{1.0, true}, std::pair{3.0, false}}) {
                // Enter and exit are called as a pair around the change, in the order in which
                // moving the focus would call them.
                j.DBEdit13Enter();
                f("QUANTIDADE_CONVERSAO").setAsFloat(quantidade);
                j.DBEdit13Exit();
                EXPECT_EQ(agregado->tabVisible(), visivel) << quantidade;
            }
            semMudancas(j);
        },
        std::nullopt);
}
