// The header lookups of the invoice editor driven as the user drives them, the editor shown on
// the demo database: the product reception picked by either of its search buttons or by F3,
// the value edits that enter the total when they are left, and the operation code of the
// taxes tab checked when it is left (F3 searches it) with the invoice's tax rows read again.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "shell/C_PesquisaGlobal5.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <tuple>
#include <memory>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

class ConsultasDoCabecalho : public korva::test::EditorDaLista {
protected:
    void antesDaLista() override
    {
        RegistraImpostosNotaEntrada();
        pesquisa = std::make_unique<TF_PesquisaGlobal5>(nullptr);
        F_PesquisaGlobal5 = pesquisa.get();
    }
    void TearDown() override
    {
        EditorDaLista::TearDown();
        F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
    }
    // The editor on invoice k in edit, shown and active as the user has it.
    TF_Nota_Entrada_Detalhe_Novo& mostrado(qint64 k)
    {
        notaEmPapel(k);
        // typed by hand: an imported invoice keeps its values and accounting panel locked
        conn().execute("UPDATE korva_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = :1", {k});
        TF_Nota_Entrada_Detalhe_Novo& e = editorNaNota(k);
        tui::showActive(&e);
        QCoreApplication::processEvents();
        return e;
    }
    platform::db::Field& f(const char* nome) { return lista->Q_Nota_Entrada().fieldByName(QString::fromLatin1(nome)); }
    // The search window answers with the row whose column `coluna` holds `valor`.
    void escolhe(int coluna, double valor, QStringList* oferecidas = nullptr)
    {
        tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [=](platform::ui::Form& p) {
            auto& d = static_cast<TF_PesquisaGlobal5&>(p);
            if (oferecidas)
                for (d.Query().first(); !d.Query().eof(); d.Query().next())
                    *oferecidas << d.Query().field(coluna).asString();
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                if (d.Query().field(coluna).asFloat() == valor)
                    return ModalResult::Ok;
            return ModalResult::Cancel;
        });
    }

    std::unique_ptr<TF_PesquisaGlobal5> pesquisa;
};

// Invoice 9 (Agropecuária Boa Esperança, company 1) in the category that asks for the product
// reception: each of the panel's two search buttons, and F3 in the reception's edit, offer the
// free receptions and write the chosen one, which passes the reception's exit.
TEST_F(ConsultasDoCabecalho, RecepcaoPelasDuasPesquisasEPeloF3)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 10, id_recepcao_produto = NULL"
                   " WHERE sequencial_nota_entrada = 9");
    struct Caso {
        const char* caso;
        std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> pesquisa;
    };
    const Caso casos[] = {
        {"the search beside the edit", [](TF_Nota_Entrada_Detalhe_Novo& e) {
             QTest::mouseClick(e.component<platform::ui::SpeedButton>("SpeedButton7"), Qt::LeftButton);
         }},
        {"the panel's second search", [](TF_Nota_Entrada_Detalhe_Novo& e) {
             QTest::mouseClick(e.component<platform::ui::SpeedButton>("SpeedButton5"), Qt::LeftButton);
         }},
        {"F3 in the edit", [](TF_Nota_Entrada_Detalhe_Novo& e) {
             auto* edit = e.component<platform::ui::DBEdit>("DBEdit16");
             edit->setFocus();
             QTest::keyClick(edit, Qt::Key_F3);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TF_Nota_Entrada_Detalhe_Novo& e = mostrado(9);
        ASSERT_TRUE(e.component<platform::ui::Panel>("PnRecepcao")->isVisible()) << "the category asks for the reception";
        ASSERT_TRUE(f("ID_RECEPCAO_PRODUTO").isNull());
        QStringList oferecidas;
        escolhe(0, 502, &oferecidas);
        c.pesquisa(e);
        EXPECT_TRUE(tui::modal().allAnswered()) << "the search window opened";
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{"501", "502"})) << "the free receptions of the supplier at company 1; 503 is of company 2";
        EXPECT_EQ(f("ID_RECEPCAO_PRODUTO").asFloat(), 502);
        lista->Q_Nota_Entrada().cancel();
        e.hide();
    }
}

// Leaving the ICMS substitution or the services value after typing it enters it into the total.
TEST_F(ConsultasDoCabecalho, SubstituicaoEServicosEntramNoTotalAoSair)
{
    // Each is left for the other (the total's own edit recomputes when it is entered).
    const std::tuple<const char*, const char*, const char*> edits[] = {{"DBEdit26", "SUBSTITUICAO_ICMS", "DBEdit29"},
                                                                     {"DBEdit29", "VALOR_SERVICO", "DBEdit26"}};
    TF_Nota_Entrada_Detalhe_Novo& e = mostrado(1);
    for (const auto& [nome, coluna, seguinte] : edits) {
        SCOPED_TRACE(nome);
        lista->Q_Nota_Entrada().edit();
        const double total = f("VALOR_TOTAL").asFloat(), antes = f(coluna).asFloat();
        auto* edit = e.component<platform::ui::DBEdit>(nome);
        ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("25"));
        e.component<platform::ui::DBEdit>(seguinte)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(f(coluna).asFloat(), 25);
        EXPECT_NEAR(f("VALOR_TOTAL").asFloat(), total - antes + 25, 0.001);
        lista->Q_Nota_Entrada().cancel();
    }
}

// The operation code typed on the taxes tab is checked when the user leaves the box: a code of
// another state type is refused and the box keeps the focus; a fitting one names itself,
// enables "Processar" and reads the invoice's tax rows again. F3 in the box searches the codes
// of the invoice's state type. Invoice 1: company and supplier 101 both of MS.
TEST_F(ConsultasDoCabecalho, NaturezaOperacaoConferidaAoSairEPeloF3)
{
    TF_Nota_Entrada_Detalhe_Novo& e = mostrado(1);
    auto* paginas = e.component<platform::ui::PageControl>("PageControl1");
    paginas->setActivePage(e.component<platform::ui::TabSheet>("TabSheetImpostos"));
    auto* box = e.component<platform::ui::ComboBox>("Edit1");
    auto* processar = e.component<platform::ui::Button>("b_gera_tributacao");
    ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e);
    ASSERT_NE(impostos, nullptr);
    const auto digita = [&](const QString& codigo) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, codigo);
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };

    impostos->Q_Grid_Tributacao.close();
    e.setEncontrouDivergencia(false);
    tui::dialogs().expect(MsgKind::Error, "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!").answer(ModalResult::Ok);
    digita(QStringLiteral("2102"));
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_TRUE(e.encontrouDivergencia());
    EXPECT_EQ(QApplication::focusWidget(), box) << "the refused code stays for correction";
    EXPECT_FALSE(impostos->Q_Grid_Tributacao.active()) << "a refusal stops before the tax rows";

    digita(QStringLiteral("1102"));
    EXPECT_EQ(e.component<platform::ui::Label>("Label32")->text(), QStringLiteral("COMPRA PARA COMERCIALIZACAO"));
    EXPECT_TRUE(processar->isEnabled());
    EXPECT_TRUE(impostos->Q_Grid_Tributacao.active()) << "the tax rows are read again";

    digita(QStringLiteral("0"));
    EXPECT_FALSE(processar->isEnabled()) << "\"0\" is no code";

    QStringList oferecidas;
    escolhe(1, 1102, &oferecidas);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_TRUE(tui::modal().allAnswered()) << "F3 opens the search";
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("1102")));
    EXPECT_FALSE(oferecidas.contains(QStringLiteral("2102"))) << "only codes of the invoice's state type";
    EXPECT_EQ(box->currentText(), QStringLiteral("1102"));
    EXPECT_TRUE(processar->isEnabled());
    lista->Q_Nota_Entrada().cancel();
}

// The accounting tab: leaving the account names it and refuses one that is switched off or
// not open to the financial side (the demo rows 9901 and 9902); a code of no account passes with an empty name. Leaving the
// cost object names it and refuses one that is not active or does not exist.
TEST_F(ConsultasDoCabecalho, ContaEObjetoDeCustoConferidosAoSair)
{
    conn().execute("UPDATE korva.config_korva SET utiliza_objeto_custo_entrada = 1");
    struct Caso {
        const char* edit;
        const char* coluna;
        const char* valor;
        const char* aviso;       // the refusal, or none
        const char* descricao;   // the column named on leaving, and what it reads when accepted
        const char* esperada;
    };
    // The demo company keeps the unified chart of accounts: the refusals name the account. The
    // cost objects come first, while the invoice's account leaves the cost object to the user.
    const Caso casos[] = {
        {"DBEdit24", "CODIGO_OBJETO_CUSTO", "11", nullptr, "DESCRICAO_OBJETO_CUSTO", "MANUTENCAO INDUSTRIAL"},
        {"DBEdit24", "CODIGO_OBJETO_CUSTO", "12", "Objeto de Custo não esta Ativo!!", nullptr, nullptr},
        {"DBEdit24", "CODIGO_OBJETO_CUSTO", "999", "Objeto de Custo não esta Ativo!!", nullptr, nullptr},
        {"DBEdit23", "CODIGO_EMPENHO", "4203", nullptr, "DESCRICAO_EMPENHO", "DESPESAS ADMINISTRATIVAS"},
        {"DBEdit23", "CODIGO_EMPENHO", "9901", "Conta Contábil Desativada!!", nullptr, nullptr},
        {"DBEdit23", "CODIGO_EMPENHO", "9902", "Conta Contábil não ativada para Financeiro!!", nullptr, nullptr},
        {"DBEdit23", "CODIGO_EMPENHO", "7777", nullptr, "DESCRICAO_EMPENHO", ""},
    };
    TF_Nota_Entrada_Detalhe_Novo& e = mostrado(1);
    e.component<platform::ui::PageControl>("PageControl2")->setActivePage(e.component<platform::ui::TabSheet>("tbsContabil"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.valor);
        lista->Q_Nota_Entrada().edit();
        auto* edit = e.component<platform::ui::DBEdit>(c.edit);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled() && !edit->isReadOnly());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.valor));
        if (c.aviso) tui::dialogs().expect(MsgKind::Warning, c.aviso).answer(ModalResult::Ok);
        e.component<platform::ui::DBEdit>(c.edit == std::string("DBEdit23") ? "DBEdit24" : "DBEdit23")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ(f(c.coluna).asString(), QString::fromLatin1(c.valor)) << "the value stays for correction";
        if (c.aviso)
            EXPECT_EQ(QApplication::focusWidget(), edit) << "the refused value keeps the focus";
        else
            EXPECT_EQ(f(c.descricao).asString(), QString::fromUtf8(c.esperada));
        lista->Q_Nota_Entrada().cancel();
    }
}

// The origin invoice of a price complement (invoice 4139 of company 1, complementing 4103):
// "NF Origem"'s search lists the company's invoices of the invoice's own supplier; the chosen
// one gives its number and series, and its party stays the invoice's.
TEST_F(ConsultasDoCabecalho, NotaDeOrigemPelaPesquisaDaParte)
{
    const auto chave = [&](int numero) {
        return conn()
            .scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND nota_entrada = :1",
                    {numero})
            .toDouble();
    };
    const double complemento = chave(4139), origem = chave(4103);
    conn().execute("UPDATE korva_mat.nota_entrada SET nota_complemento = NULL, serie_complemento = NULL,"
                   " sequencial_categoria_entrada = 5 WHERE sequencial_nota_entrada = :1",
                   {complemento});
    TF_Nota_Entrada_Detalhe_Novo& e = mostrado(qint64(complemento));
    auto* botao = e.component<platform::ui::SpeedButton>("b_NF_Origem");
    ASSERT_TRUE(e.component<platform::ui::DBEdit>("dbNFOrigem")->isVisible()) << "the category is a complement";
    const double fornecedor = f("CODIGO_FORNECEDOR").asFloat();
    QStringList partes;
    tui::modal().when(QStringLiteral("F_PesquisaGlobal5"), [&](platform::ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal5&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            partes << d.Query().fieldByName(QStringLiteral("Fornecedor")).asString();
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().fieldByName(QStringLiteral("Chave NF")).asFloat() == origem)
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_TRUE(tui::modal().allAnswered());
    partes.removeDuplicates();
    EXPECT_EQ(partes, QStringList{QString::number(fornecedor, 'f', 0)}) << "only the invoices of the invoice's supplier";
    EXPECT_EQ(f("NOTA_COMPLEMENTO").asInteger(), 4103);
    EXPECT_EQ(f("SERIE_COMPLEMENTO").asString(), QStringLiteral("1"));
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), fornecedor);
    lista->Q_Nota_Entrada().cancel();
}

} // namespace
