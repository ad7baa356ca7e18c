// The NF-e text export's windows: the result window "Atenção" with its hint, gerarNFe with
// its success box and result window, and the check print of the NF-e under key 2.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/nfe/U_NFe.h"
#include "edoc/nfe/U_NFe_Msg.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Each test gets a fresh fixture object and with it a new empty folder, removed when the object is
// destroyed, so the file counts below see only what that one test wrote.
class NFeJanelaTest : public korva::test::BizDbTest {
protected:
    QTemporaryDir pasta;
    void SetUp() override
    {
        // The tests work as company 2: the session is set to it here, and the settings and note
        // lookups filter on the same code. Changing the company means changing it in all these
        // places.
        conn().execute(QStringLiteral("BEGIN korva.pkg_korva.set_empresa(2); END;"));
        // Points the export's destination at the temporary folder. This has to be in place before
        // gerarNFe runs, as the success message and the file counts are checked against this path.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET pasta_destino_nfe = :1 WHERE codigo_empresa = 2"), {pasta.path()});
    }
    // Turns the note number, such as 8801, into the sequential key that gerarNFe takes in its list
    // for incoming notes. The number is looked up within company 2 only.
    qint64 entrada(int numero)
    {
        return conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = :1"),
                             {numero}).toLongLong();
    }
};

TEST_F(NFeJanelaTest, ResultWindowShowsItsRowsAndTogglesTheHint)
{
    TF_NFe_Msg f;
    // The braces zero the whole array, so entries past the first hold empty values; the row count
    // goes to preencher_grid separately.
    TMnota linhas{};
    // The first field, "57", does not appear in the grid: column 0 shows the second field and
    // column 2 the fourth.
    linhas[0] = {QStringLiteral("57"), QStringLiteral("Nota: 000008802"), QStringLiteral("Série: 001"), QStringLiteral("Destinatário: 9602 - X")};
    f.preencher_grid(linhas, 1);
    auto* grid = f.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Nota: 000008802"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Destinatário: 9602 - X"));
    EXPECT_EQ(grid->columnWidth(2), 326);
    f.runShowSteps();
    auto* dica = f.component<platform::ui::Button>(QStringLiteral("BitBtn_Dica"));
    auto* painel = f.component<QWidget>(QStringLiteral("Panel_Dica"));
    // isHidden is asked instead of isVisible because a child of a window that is not on screen is
    // never visible, whatever its own state. isHidden reports the panel's own flag.
    EXPECT_TRUE(painel->isHidden());
    EXPECT_EQ(f.height(), 233);
    dica->click();
    EXPECT_FALSE(painel->isHidden());
    // Opening the hint adds 137 to the height (233 to 370), and the second click must take off
    // exactly as much.
    EXPECT_EQ(f.height(), 370);
    EXPECT_EQ(dica->text(), QStringLiteral("Dica <<"));
    dica->click();
    EXPECT_TRUE(painel->isHidden());
    EXPECT_EQ(f.height(), 233);
    EXPECT_EQ(dica->text(), QStringLiteral("Dica >>"));
}

TEST_F(NFeJanelaTest, GerarNFeTellsTheFileAndListsWhatWasNotGenerated)
{
    TNronf notas{};
    notas[0] = int(entrada(8801));
    notas[1] = int(entrada(8802));
    // The expected dialogs and windows are registered before gerarNFe is called, because it opens
    // them while it runs and needs their answers to go on.
    tui::dialogs().expect(MsgKind::Information, "gerado com sucesso!\nSalvo em: " + pasta.path()).answer(ModalResult::Ok);
    // Starts at -1 so that a result window that never opened can be told from one that opened with
    // no rows.
    int linhas = -1;
    tui::modal().when(QStringLiteral("F_NFe_Msg"), [&](platform::ui::Form& f) {
        linhas = f.findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->rowCount();
        return ModalResult::Ok;
    });
    // The form is held in the global F_NFe, and deleting it must leave that global null, which is
    // checked after the delete. The labels and the gauge are therefore read before it.
    F_NFe = new TF_NFe(nullptr);
    F_NFe->gerarNFe(notas, 2, QStringLiteral("ES"), -1, 1);
    EXPECT_EQ(F_NFe->component<platform::ui::Label>(QStringLiteral("lblBuscandoNFs"))->text(), QStringLiteral("Buscando dados das Notas Fiscais"));
    EXPECT_EQ(F_NFe->component<platform::ui::ProgressBar>(QStringLiteral("GaugeProgressao"))->value(), 1);
    EXPECT_FALSE(F_NFe->isVisible());
    delete F_NFe;
    EXPECT_EQ(F_NFe, nullptr);
    // Of the two notes passed in, one ends as the single file in the folder and the other as the
    // single row of the result window.
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 2")).toInt(), 0) << "key 2 cleared at the end";
}

TEST_F(NFeJanelaTest, WebEmitterMarksShowsTheCheckPrintAndAsksToTransmit)
{
    const qint64 id = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal")).toLongLong();
    // Ties outgoing note 9601 to an existing NF-e, so the mark expected under key 2 is that NF-e's
    // id and not the note's own number.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET id_nota_fiscal = :1 WHERE sequencial_nota_saida = 9601"), {id});
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET tipo_emissor = 1, imprime_danfe_conferencia = 1, ip_nfe = '127.0.0.1',"
                                  " porta_nfe = 1 WHERE codigo_empresa = 2"));
    TNronf notas{};
    notas[0] = 9601;
    int marcadas = -1;
    tui::modal().when(QStringLiteral("F_Preview"), [&](platform::ui::Form&) {
        // The marks are counted while the preview is open, since they are gone by the time
        // gerarNFe returns, as the count of 0 at the end confirms.
        marcadas = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 2 AND numero = :1"), {id}).toInt();
        return ModalResult::Ok;
    });
    tui::dialogs().expect(MsgKind::Confirmation, "NF-e(s) gerada(s) com sucesso!\nDeseja transmití-la(s)?").answer(ModalResult::No);
    F_NFe = new TF_NFe(nullptr);
    // With "F" the list carries the outgoing note's sequential directly, while the "ES" calls pass
    // keys of incoming notes. A count of 1 also gives the label its singular wording.
    F_NFe->gerarNFe(notas, 1, QStringLiteral("F"), -1, 1);
    EXPECT_EQ(F_NFe->component<platform::ui::Label>(QStringLiteral("lblBuscandoNFs"))->text(), QStringLiteral("Buscando dados da Nota Fiscal"));
    delete F_NFe;
    EXPECT_EQ(marcadas, 1) << "the check print reads the NF-e marked under key 2";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 2")).toInt(), 0);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty()) << "the web emitter gets no file";
}

TEST_F(NFeJanelaTest, CheckPrintHasAPagePerMarkedNFeAndNoneWithoutThem)
{
    TF_NFe f;
    // Starts from an empty key 2, so the first run proves that no marks give no pages and the
    // second counts just the two marks added below.
    LimpaClausulaIn(2);
    EXPECT_EQ(f.Relatorio().run().pageCount(), 0);
    EXPECT_EQ(f.linhasRelatorio(), 0);
    // Takes the two lowest ids. The size test comes after next(), so a third row may be fetched
    // but is not added.
    const QList<qint64> ids = [&] {
        QList<qint64> l;
        auto st = conn().prepare(QStringLiteral("SELECT id_nota_fiscal FROM korva_nfe.nota_fiscal ORDER BY id_nota_fiscal"));
        st->execute();
        while (st->next() && l.size() < 2)
            l << st->asInt64(0);
        return l;
    }();
    ASSERT_EQ(ids.size(), 2);
    for (qint64 id : ids)
        InsereClausulaIn(2, id);
    const platform::report::Document doc = f.Relatorio().run();
    // The page count is only a lower bound, as one NF-e may fill more than one page;
    // linhasRelatorio gives the exact number of NF-e printed.
    EXPECT_GE(doc.pageCount(), 2);
    EXPECT_EQ(f.linhasRelatorio(), 2);
    EXPECT_TRUE(doc.pages[0].texts().contains(QStringLiteral("Destinatário/Remetente")));
    EXPECT_TRUE(doc.pages[1].texts().contains(QStringLiteral("Dados Adicionais")) || doc.pages.back().texts().contains(QStringLiteral("Dados Adicionais")));
}

TEST_F(NFeJanelaTest, CheckPrintCarriesTheRecipientTheCarrierAndTheVolumes)
{
    const qint64 id = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal")).toLongLong();
    // Street and number are stored apart but expected as one printed text, "RUA DAS PALMEIRAS,77".
    // The distinctive values show that the print took them from this row.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.entidade (id_entidade, nome, endereco, numero, bairro, cep, fone)"
                                  " VALUES (96991, 'DESTINO CONFERENCIA', 'RUA DAS PALMEIRAS', '77', 'JARDIM AMERICA', '79000-100', '6733334444')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual, endereco, cidade, uf)"
                                  " VALUES (96991, 'TRANSPORTES CONFERENCIA LTDA', '11222333000181', '283456789', 'AVENIDA BRASIL 900', 'DOURADOS', 'MS')"));
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET id_entidade_dest = 96991, sequencial_transportadora = 96991 WHERE id_nota_fiscal = :1"), {id});
    TF_NFe f;
    LimpaClausulaIn(2);
    InsereClausulaIn(2, id);
    const platform::report::Document doc = f.Relatorio().run();
    ASSERT_GE(doc.pageCount(), 1);
    // contains on this list matches a whole text, not a part of one. That is why "Aliq." and
    // "ICMS" must be separate entries, and why the joined "Aliq. ICMS" can be checked as absent.
    const QStringList textos = doc.pages[0].texts();
    // The captions of every box of the recipient, the carrier and the instalments, and the
    // values the view brings for them.
    const char* const esperados[] = {
        "ENDEREÇO", "BAIRRO/ DISTRITO", "CEP", "FONE/FAX", "INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO", "RAZÂO SOCIAL", "CODIGO ANTT",
        "PLACA DO VEICULO", "CNPJ / CPF", "INSCRIÇÂO ESTADUAL", "QUANTIDADE", "ESPECIE", "MARCA", "NUMERAÇÂO", "PESO BRUTO",
        "PESO LIQUIDO", "Serviço", "Aliq.", "ICMS", "IPI",
        "RUA DAS PALMEIRAS,77", "JARDIM AMERICA", "79000-100", "6733334444", "TRANSPORTES CONFERENCIA LTDA", "AVENIDA BRASIL 900",
        "DOURADOS", "283456789"};
    for (const char* e : esperados)
        EXPECT_TRUE(textos.contains(QString::fromUtf8(e))) << e;
    EXPECT_FALSE(textos.contains(QStringLiteral("Aliq. ICMS"))) << "the rate captions stand on two lines";
    EXPECT_TRUE(textos.contains(QStringLiteral("PAGAMENTO A VISTA")) || textos.contains(QStringLiteral("PAGAMENTO A PRAZO"))
                || textos.contains(QStringLiteral("OUTROS")));
    // Here a part of a text is enough: the stored 11222333000181 must show up with its first eight
    // digits punctuated as 11.222.333.
    EXPECT_TRUE(std::any_of(textos.begin(), textos.end(), [](const QString& t) { return t.contains(QStringLiteral("11.222.333")); }))
        << "the carrier's CNPJ formatted";
    for (const char* nome : {"FANTASIA_EMIT", "ENDERECO_REMETENTE", "MUNICIPIO_EMIT", "FONE_EMITENTE"})
        EXPECT_EQ(f.Relatorio().pageHeader.find(QString::fromLatin1(nome))->align, platform::report::Align::Center) << nome << " centred";
}

TEST_F(NFeJanelaTest, NothingFoundGoesStraightToTheListWithoutTheWritingStep)
{
    TNronf notas{};
    notas[0] = int(entrada(8802));   // its supplier has no city: the header statement returns nothing
    int linhas = -1;
    tui::modal().when(QStringLiteral("F_NFe_Msg"), [&](platform::ui::Form& f) {
        linhas = f.findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->rowCount();
        return ModalResult::Ok;
    });
    F_NFe = new TF_NFe(nullptr);
    F_NFe->gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
    // The labels serve as a trace of the steps reached: the search label was shown, while those
    // for building and writing are still hidden.
    EXPECT_FALSE(F_NFe->component<platform::ui::Label>(QStringLiteral("lblBuscandoNFs"))->isHidden());
    EXPECT_TRUE(F_NFe->component<platform::ui::Label>(QStringLiteral("lblMontandoNFe"))->isHidden());
    EXPECT_TRUE(F_NFe->component<platform::ui::Label>(QStringLiteral("lblGravandoNFe"))->isHidden());
    delete F_NFe;
    // The note is still reported, as one row in the result window, although no file was written
    // and no success box is expected.
    EXPECT_EQ(linhas, 1);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
