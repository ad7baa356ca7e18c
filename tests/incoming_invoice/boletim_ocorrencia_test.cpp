// The occurrence bulletins of a return invoice on the demo database: the bulletin's value,
// linking and unlinking with the invoice's products total, and which bulletins are offered.
#include "incoming_invoice/documentos/AbasDocumentos.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/documentos/NotaEntradaBoletimOcorrencia.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "shell/C_PesquisaGlobal.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// A tab that only notes when the editor asks the items tab to read its items again, and
// whether vSelecao was set meanwhile.
struct SondaItensReabertos : AbaNotaEntrada {
    explicit SondaItensReabertos(TF_Nota_Entrada_Detalhe_Novo& e) : editor(e) {}
    void ItensAlterados() override
    {
        ++vezes;
        comSelecao = editor.vSelecao();
    }
    TF_Nota_Entrada_Detalhe_Novo& editor;
    static inline int vezes = 0;
    static inline bool comSelecao = false;
};

class BoletimOcorrencia : public korva::test::EditorDaLista {
protected:
    void antesDaLista() override
    {
        static const bool sonda = [] {
            TF_Nota_Entrada_Detalhe_Novo::RegistraAba(
                [](TF_Nota_Entrada_Detalhe_Novo& e) { return std::make_unique<SondaItensReabertos>(e); });
            return true;
        }();
        (void)sonda;
        SondaItensReabertos::vezes = 0;
        SondaItensReabertos::comSelecao = false;
        RegistraAbasDocumentos();
        pesquisa = std::make_unique<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal = pesquisa.get();
    }
    void TearDown() override
    {
        EditorDaLista::TearDown();
        F_PesquisaGlobal = nullptr;
        pesquisa.reset();
    }
    AbaBoletimOcorrencia& naNota(qint64 k)
    {
        notaEmPapel(k);
        AbaBoletimOcorrencia* aba = AbaBoletimOcorrencia::DoEditor(editorNaNota(k));
        EXPECT_NE(aba, nullptr);
        return *aba;
    }
    platform::db::Dataset& cabecalho() { return *F_Nota_Entrada_Detalhe_Novo->Cabecalho(); }
    double valor(const char* campo) { return cabecalho().fieldByName(QString::fromLatin1(campo)).asFloat(); }
    // The bulletin search: the numbers it offers, and the one chosen (0: none).
    QList<int> escolhe(AbaBoletimOcorrencia& a, int bo)
    {
        QList<int> oferecidos;
        tui::modal().when("F_PesquisaGlobal", [&](platform::ui::Form& w) {
            auto& p = static_cast<TF_PesquisaGlobal&>(w);
            for (p.Query().first(); !p.Query().eof(); p.Query().next()) oferecidos << int(p.Query().field(0).asInteger());
            if (bo == 0) return ModalResult::Cancel;
            p.Query().locate(QStringLiteral("Número"), bo);
            return ModalResult::Ok;
        });
        a.SpeedButton8Click();
        return oferecidos;
    }
    int vinculadoA(int bo)
    {
        return conn().scalar("SELECT NVL(sequencial_nota_entrada, 0) FROM korva_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = :1", {bo}).toInt();
    }

    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
};

class ValorBoletim : public korva::test::BizDbTest {};

TEST_F(ValorBoletim, PesoOuQuantidadePeloPrecoPorGrupoArredondado)
{
    db();
    struct Caso {
        int bo;
        double valor;
    };
    // 301: 85.5 kg x 21.40 = 1,829.70 and 5 boxes x 106.13 = 530.65; 302: no unit counts as KG.
    conn().execute("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, operacao)"
                         " VALUES (310, 1, 201, 'P')");
    // Two lines of one product and price are one group: 0.333 kg x 1.5 twice is 1.00, not 0.50 + 0.50.
    for (int i : {11, 12})
        conn().execute("INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev,"
                             " sequencial_produto, codigo_unidade_medida, peso, valor_unitario) VALUES (:1, 310, 5001, 'KG', 0.333, 1.5)",
                             {i});
    const Caso casos[] = {{301, 2360.35}, {302, 1250}, {303, 0}, {310, 1}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(nota_entrada::ValorBoletim(c.bo), c.valor) << c.bo;
}

TEST_F(BoletimOcorrencia, VincularSomaAoTotalEDesvincularSubtrai)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET data_emissao = NULL WHERE sequencial_nota_entrada = 11");
    AbaBoletimOcorrencia& a = naNota(11);
    ASSERT_TRUE(F_Nota_Entrada_Detalhe_Novo->component<platform::ui::SpeedButton>("SpeedButton8")->isEnabled());
    EXPECT_EQ(a.Q_BO.recordCount(), 0);

    // The first bulletin sets the products total and an empty issue date, and saves the invoice.
    EXPECT_EQ(escolhe(a, 301), (QList<int>{301, 302, 303}));
    EXPECT_EQ(vinculadoA(301), 11);
    EXPECT_EQ(conn().scalar("SELECT nota_entrada FROM korva_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 301").toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), 2360.35);
    EXPECT_DOUBLE_EQ(valor("VALOR_TOTAL"), 2360.35);
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("DATA_EMISSAO")).value().toDateTime().date(),
              conn().scalar("SELECT TRUNC(SYSDATE) FROM DUAL").toDateTime().date());
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger(), 201);
    EXPECT_DOUBLE_EQ(conn().scalar("SELECT total_produtos FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 11").toDouble(), 2360.35);
    ASSERT_EQ(a.Q_BO.recordCount(), 1);
    EXPECT_EQ(a.Q_BO.fieldByName(QStringLiteral("NF")).asInteger(), 15001);
    EXPECT_EQ(a.Q_BO.fieldByName(QStringLiteral("TIPO_DEVOLUCAO")).asString(), QStringLiteral("Parcial"));
    EXPECT_EQ(a.Q_BO.fieldByName(QStringLiteral("DESC_RECEPCAO_FISICA")).asString(), QStringLiteral("Sim"));

    // A second one adds its value; 301 is no longer offered.
    EXPECT_EQ(escolhe(a, 302), (QList<int>{302, 303}));
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), 3610.35);
    EXPECT_DOUBLE_EQ(valor("VALOR_TOTAL"), 3610.35);
    EXPECT_EQ(a.Q_BO.recordCount(), 2);

    // Unlinking: No keeps it; Yes takes its value off.
    ASSERT_TRUE(a.Q_BO.locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), 301));
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir o registro selecionado?").answer(ModalResult::No);
    a.SpeedButton9Click();
    EXPECT_EQ(a.Q_BO.recordCount(), 2);
    ASSERT_TRUE(a.Q_BO.locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), 301));
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir o registro selecionado?").answer(ModalResult::Yes);
    a.SpeedButton9Click();
    EXPECT_EQ(vinculadoA(301), 0);
    EXPECT_EQ(conn().scalar("SELECT nota_entrada FROM korva_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 301").toInt(), 0);
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), 1250);
    EXPECT_DOUBLE_EQ(valor("VALOR_TOTAL"), 1250);
    EXPECT_EQ(a.Q_BO.recordCount(), 1);
}

// Linking (or only searching) reads the invoice's items again, vSelecao set while they are read
// and cleared afterwards; unlinking does not.
TEST_F(BoletimOcorrencia, VincularReabreOsItensComASelecaoLigada)
{
    AbaBoletimOcorrencia& a = naNota(11);
    SondaItensReabertos::vezes = 0;
    escolhe(a, 301);
    EXPECT_EQ(SondaItensReabertos::vezes, 1);
    EXPECT_TRUE(SondaItensReabertos::comSelecao);
    EXPECT_FALSE(F_Nota_Entrada_Detalhe_Novo->vSelecao());
    escolhe(a, 0);
    EXPECT_EQ(SondaItensReabertos::vezes, 2) << "a cancelled search reads them too";
    ASSERT_TRUE(a.Q_BO.locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), 301));
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir o registro selecionado?").answer(ModalResult::Yes);
    a.SpeedButton9Click();
    EXPECT_EQ(SondaItensReabertos::vezes, 2);
}

// The bulletin check: a bulletin tied to a valid invoice is refused with that invoice's number;
// one tied to a cancelled invoice, or to none, passes.
TEST_F(BoletimOcorrencia, PesquisaBORecusaOBoletimDeOutraNotaValida)
{
    AbaBoletimOcorrencia& a = naNota(11);
    const QString numero44 = conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 44").toString();
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 44 WHERE id_boletim_ocorrencia_dev = 302");
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 47 WHERE id_boletim_ocorrencia_dev = 301");
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Este B.O. já está cadastrado para a Nota Fiscal de Nº ") + numero44
                                                + QStringLiteral(". Verifique esta Nota Fiscal ou selecione um novo B.O. !"));
    EXPECT_THROW(a.PesquisaBO(302), platform::db::Abort);
    EXPECT_NO_THROW(a.PesquisaBO(301)) << "invoice 47 is cancelled";
    EXPECT_NO_THROW(a.PesquisaBO(303));
}

// Showing a return whose bulletin comes from a card-paid order (302, order 7070) keeps its
// financial rule fixed; without such a bulletin the rule is open.
TEST_F(BoletimOcorrencia, MostrarDevolucaoDePedidoPagoComCartaoTravaARegra)
{
    struct Caso {
        int bo;
        bool aberta;
    };
    for (const Caso c : {Caso{301, true}, Caso{302, false}}) {
        SCOPED_TRACE(c.bo);
        conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = NULL WHERE sequencial_nota_entrada = 11");
        conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 11 WHERE id_boletim_ocorrencia_dev = :1", {c.bo});
        AbaBoletimOcorrencia& a = naNota(11);
        ASSERT_TRUE(platform::ui::visibleFlag(F_Nota_Entrada_Detalhe_Novo->component<platform::ui::GroupBox>("GRB_RegraFinanceira")));
        EXPECT_EQ(a.cxDB_RegraFinanceira->isEnabled(), c.aberta);
        cabecalho().cancel();
    }
}

TEST_F(BoletimOcorrencia, SemItensNaoSeVinculaENemOsDeOutraNotaValida)
{
    // 302 belongs to closed invoice 44 (without the flag an own-numbering invoice would set);
    // a bulletin of a cancelled invoice is free again.
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 44 WHERE id_boletim_ocorrencia_dev = 302");
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 47 WHERE id_boletim_ocorrencia_dev = 301");
    AbaBoletimOcorrencia& a = naNota(11);
    const double produtos = valor("TOTAL_PRODUTOS");
    tui::dialogs().expect(MsgKind::Warning, "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ");
    QList<int> oferecidos;
    tui::modal().when("F_PesquisaGlobal", [&](platform::ui::Form& w) {
        auto& p = static_cast<TF_PesquisaGlobal&>(w);
        for (p.Query().first(); !p.Query().eof(); p.Query().next()) oferecidos << int(p.Query().field(0).asInteger());
        p.Query().locate(QStringLiteral("Número"), 303);
        return ModalResult::Ok;
    });
    EXPECT_THROW(a.SpeedButton8Click(), platform::db::Abort);
    EXPECT_EQ(oferecidos, (QList<int>{301, 303}));
    EXPECT_EQ(vinculadoA(303), 0);
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), produtos);
    EXPECT_EQ(a.Q_BO.recordCount(), 0);

    // Cancelling the search changes nothing.
    EXPECT_EQ(escolhe(a, 0), (QList<int>{301, 303}));
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), produtos);
}

TEST_F(BoletimOcorrencia, DevolucaoDePedidoPagoComCartaoEhReembolso)
{
    // Order 7070 (bulletin 302) was paid by card (species 15, TIPO 'CT'); order 7001 was not.
    AbaBoletimOcorrencia& a = naNota(11);
    EXPECT_FALSE(nota_entrada::DevolucaoPedidoCartao(11));
    ASSERT_TRUE(platform::ui::visibleFlag(F_Nota_Entrada_Detalhe_Novo->component<platform::ui::GroupBox>("GRB_RegraFinanceira")));
    cabecalho().fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).setAsString(QStringLiteral("C"));
    escolhe(a, 301);
    EXPECT_TRUE(a.cxDB_RegraFinanceira->isEnabled());
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).asString(), QStringLiteral("C"));
    escolhe(a, 302);
    EXPECT_TRUE(nota_entrada::DevolucaoPedidoCartao(11));
    EXPECT_EQ(cabecalho().fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).asString(), QStringLiteral("R"));
    EXPECT_EQ(a.cxDB_RegraFinanceira->itemIndex(), 0);
    EXPECT_FALSE(a.cxDB_RegraFinanceira->isEnabled());
    // Unlinking the other one: the card-paid return still fixes the rule.
    ASSERT_TRUE(a.Q_BO.locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), 301));
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir o registro selecionado?").answer(ModalResult::Yes);
    a.SpeedButton9Click();
    EXPECT_TRUE(a.cxDB_RegraFinanceira->isEnabled());
    EXPECT_TRUE(platform::ui::isReadOnly(a.cxDB_RegraFinanceira));
    EXPECT_EQ(a.cxDB_RegraFinanceira->itemIndex(), 0);
}

TEST_F(BoletimOcorrencia, FalhaAoVincularDesfazOVinculoEOsTotais)
{
    AbaBoletimOcorrencia& a = naNota(11);
    const double produtos = valor("TOTAL_PRODUTOS"), total = valor("VALOR_TOTAL");
    // The bulletin's client turned inactive: the client lookup of the first bulletin refuses it.
    conn().execute("UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade = 7");
    tui::dialogs().expect(MsgKind::Error, "Atenção! Esse Cliente encontra-se inativado no Sistema.");
    tui::dialogs().expect(MsgKind::Error, "Problemas ao adicionar o B.O.! ");
    // The totals are computed again in any case: that saves the invoice, refused for the same client.
    tui::dialogs().expect(MsgKind::Error, "Atenção! Esse Cliente encontra-se inativado no Sistema.");
    EXPECT_THROW(escolhe(a, 302), platform::db::Abort);
    EXPECT_EQ(vinculadoA(302), 0);
    EXPECT_DOUBLE_EQ(valor("TOTAL_PRODUTOS"), produtos);
    EXPECT_DOUBLE_EQ(valor("VALOR_TOTAL"), total);
    EXPECT_EQ(a.Q_BO.recordCount(), 0);
}

} // namespace

// A day picked in the entry date's calendar shows or hides the financial rule at once, by
// that day against the start of the new return rule, before the focus leaves the date.
TEST_F(BoletimOcorrencia, DiaEscolhidoNoCalendarioDaEntradaMostraOuEscondeARegra)
{
    naNota(11);
    const QDate entrada = cabecalho().fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date();
    ASSERT_TRUE(entrada.isValid());
    const QDate inicio = entrada.addDays(10);
    conn().execute("UPDATE korva.config_korva SET inicio_nova_dev_financeira = :1", {QDateTime(inicio, QTime(0, 0))});
    auto* data = F_Nota_Entrada_Detalhe_Novo->component<platform::ui::DBDateEdit>("DBDateEdit1");
    auto* regra = F_Nota_Entrada_Detalhe_Novo->component<platform::ui::GroupBox>("GRB_RegraFinanceira");
    struct Caso {
        QDate dia;
        bool visivel;
    };
    for (const Caso c : {Caso{inicio, true}, Caso{inicio.addDays(-1), false}, Caso{inicio.addDays(30), true}}) {
        SCOPED_TRACE(c.dia.toString().toStdString());
        data->setEnabled(true);
        platform::ui::focusControl(data);
        data->setReadOnly(false);   // no bulletin lock on the date here
        data->showCalendar();
        QCalendarWidget* cal = data->calendar();
        ASSERT_NE(cal, nullptr);
        cal->setSelectedDate(c.dia);
        emit cal->activated(c.dia);
        EXPECT_EQ(platform::ui::visibleFlag(regra), c.visivel);
    }
    EXPECT_TRUE(tui::takeErrors().isEmpty());
    cabecalho().cancel();
}
