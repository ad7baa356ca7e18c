// The item editor on the demo database, opened from the invoice editor's items tab as the
// user opens it: the opening of a new item, a stored item and an item of a closed invoice;
// the exits of the quantities and prices (recomputation, releases withdrawn only on a
// change, the refusals of bad values); the material entry with every rule found, with rules
// missing and with a blocked material; the invoice discount shared with the items; the
// rule windows.
#include "tests/invoice_items/EditorItemFixture.h"
#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/TributacaoItem.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

// ---------------------------------------------------------------- opening

TEST_F(EditorItem, NovoItemAbreComPadroesDaCategoriaEMaterialEditavel)
{
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        EXPECT_EQ(item().state(), platform::db::DatasetState::Insert);
        EXPECT_EQ(f("CREDITA_ICMS").asInteger(), 1);   // packaging category credits ICMS and IPI
        EXPECT_EQ(f("CREDITA_IPI").asInteger(), 1);
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_PIS").asString(), QStringLiteral("70"));
        EXPECT_EQ(f("UTILIZACAO").asString(), QStringLiteral("C"));
        // the CFOP and ICMS situation of the invoice's latest item
        EXPECT_EQ(f("CODIGO_NATUREZA_OPERACAO").asInteger(), 1101);
        EXPECT_EQ(f("DESCRICAO_NATUREZA_OPERACAO").asString(), QStringLiteral("COMPRA PARA INDUSTRIALIZACAO"));
        EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit1")->isEnabled());
        EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit11")->isEnabled());
        EXPECT_TRUE(j.B_Grava()->isEnabled());
        EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit13")->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), j.component<platform::ui::DBEdit>("DBEdit1"));
        EXPECT_TRUE(j.component<platform::ui::Button>("btnVisualizaRegrasImpostos")->isVisible());   // automatic taxation since 2024
        EXPECT_FALSE(j.component<platform::ui::TabSheet>("TabIVA")->tabVisible());
    });
}

// The opening runs the exits of the three situations once: the book-observation box of a
// taxed ICMS situation opens (a new item takes the last item's situation), an item without one
// keeps it closed; a stored item keeps its stated ICMS as saved.
TEST_F(EditorItem, AberturaPassaPelasSituacoesEAbreAObservacaoDosLivros)
{
    abreNota(numeroNota(4103));
    const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET valor_icms_destacado_nfe = 1"
                                  " WHERE sequencial_item_entrada = :1"), {seq});
    itens().AbreItens();
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), seq));
    const QString cst = f("CODIGO_SITUACAO_TRIBUTARIA").asString();
    ASSERT_EQ(conn().scalar(QStringLiteral("SELECT codigo_tipo_tributacao FROM korva_fis.situacao_tributaria"
                                           " WHERE codigo_situacao_tributaria = :1"), {cst}).toInt(), 1)
        << "the demo item's ICMS situation is taxed";
    struct Caso {
        const char* nome;
        bool novo;
        bool semSituacao;   // the invoice's last item has no ICMS situation to hand on
        bool caixaAberta;
    };
    const Caso casos[] = {
        {"item guardado", false, false, true},
        {"item novo com a situacao do ultimo", true, false, true},
        {"item novo sem situacao", true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.semSituacao) {
            conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_situacao_tributaria = NULL"
                                          " WHERE sequencial_nota_entrada = :1"), {numeroNota(4103)});
            itens().AbreItens();
        }
        naJanela(
            c.novo,
            [&](Janela& j) {
                EXPECT_EQ(j.Tributacao().controle<platform::ui::DBCheckBox>("dbCheckImprimeObsLivros")->isEnabled(),
                          c.caixaAberta);
                if (!c.novo)
                    EXPECT_DOUBLE_EQ(f("VALOR_ICMS_DESTACADO_NFE").asFloat(), 1);
                semMudancas(j);
            },
            std::nullopt);
    }
}

// A stored item opens in edit without a change; closing it asks whether to save, as for any
// row in edit.
TEST_F(EditorItem, ItemGuardadoAbreSemMudarNadaEAoFecharPerguntaSeGrava)
{
    abreNota(numeroNota(4103));
    const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_EQ(item().state(), platform::db::DatasetState::Edit);
            EXPECT_FALSE(item().recordDiffersFromStored());
            EXPECT_DOUBLE_EQ(j.quantidade_Old(), 4);
            EXPECT_DOUBLE_EQ(j.valor_unitario_Old(), 250);
            EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit11")->isEnabled());   // the warehouse of a stored item stays
            EXPECT_TRUE(f("CODIGO_MATERIAL").readOnly);
            EXPECT_FALSE(j.component<platform::ui::SpeedButton>("b_fornecedor")->isEnabled());
            // A value typed asks; Cancel keeps the window open on the row
            f("QUANTIDADE_CONVERSAO").setAsFloat(5);
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
                .answer(ModalResult::Cancel);
            j.B_SairClick();
            EXPECT_TRUE(j.isVisible());
            EXPECT_EQ(item().state(), platform::db::DatasetState::Edit);
        },
        ModalResult::No);
    EXPECT_DOUBLE_EQ(armazenado(seq, "quantidade_conversao").toDouble(), 4);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // Opened for edit and left as it was, the row is in edit all the same: "Sair" asks, and
    // "No" closes it with nothing written.
    bool fechou = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
        auto& j = static_cast<Janela&>(janela);
        tui::showActive(&j);
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        j.B_SairClick();
        fechou = !j.isVisible();
        j.hide();
        return ModalResult::Cancel;
    });
    itens().b_modifica_itemClick();
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_DOUBLE_EQ(armazenado(seq, "quantidade_conversao").toDouble(), 4);
}

// A category that moves no stock locks quantities and prices; a new item starts with them
// at 0, a stored item keeps what it holds (the opening never zeroes a stored item).
TEST_F(EditorItem, ItemSoValorZeraApenasItemNovo)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET estoque = 0 WHERE sequencial_categoria_entrada = 2"));
    abreNota(numeroNota(4103));
    ASSERT_FALSE(e().Estoque());
    const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_DOUBLE_EQ(f("QUANTIDADE_CONVERSAO").asFloat(), 4);
            EXPECT_DOUBLE_EQ(f("VALOR_UNITARIO_ITEM").asFloat(), 250);
            EXPECT_DOUBLE_EQ(f("QUANTIDADE_UND").asFloat(), 100);
            EXPECT_FALSE(item().recordDiffersFromStored());
            EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit13")->isEnabled());
            EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit3")->isEnabled());
        },
        ModalResult::No);
    EXPECT_DOUBLE_EQ(armazenado(seq, "valor_unitario_item").toDouble(), 250);
    naJanela(true, [&](Janela& j) {
        EXPECT_DOUBLE_EQ(f("QUANTIDADE_CONVERSAO").asFloat(), 0);
        EXPECT_DOUBLE_EQ(f("VALOR_UNITARIO_ITEM").asFloat(), 0);
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit13")->isEnabled());
    });
}

TEST_F(EditorItem, NotaFechadaAbreTravadaESairDescartaAlteracoes)
{
    const double fechada = conn()
                               .scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada"
                                                      " WHERE codigo_empresa = 1 AND situacao = 'F'"))
                               .toDouble();
    const int antes = conn()
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"),
                                  {fechada})
                          .toInt();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                                  " codigo_material, codigo_almoxarifado, codigo_empresa, codigo_unidade_medida,"
                                  " quantidade_conversao, quantidade_und, valor_unitario_item, valor_mercadoria,"
                                  " prev_possui_contribuicao) VALUES (90001, :1, 1002, 1, 1, 'UN', 10, 10, 5, 50, 1)"),
                   {fechada});
    abreNota(fechada);
    ASSERT_EQ(item().recordCount(), antes + 1);
    ASSERT_TRUE(item().locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), 90001));
    naJanela(
        false,
        [&](Janela& j) {
            EXPECT_FALSE(j.B_Grava()->isEnabled());
            EXPECT_FALSE(j.B_Novo()->isEnabled());
            EXPECT_FALSE(j.findChild<platform::ui::MenuItem*>(QStringLiteral("Grava1"))->isEnabled());
            EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit3")->isReadOnly());
            EXPECT_TRUE(j.component<platform::ui::DBEdit>("DBEdit13")->isReadOnly());
            // no process rows and no trip expenses for a closed invoice, even with the contribution box ticked
            EXPECT_TRUE(j.Tributacao().controle<platform::ui::DBCheckBox>("chkPossuiContribuicao")->isChecked());
            EXPECT_FALSE(j.Tributacao().controle<platform::ui::Label>("lblPrevProcessoPrincipal")->isEnabled());
            EXPECT_FALSE(j.Tributacao().controle<platform::ui::Label>("lblPrevProcessoAdicional")->isEnabled());
            EXPECT_FALSE(j.Distribuicao().btnDespesa->isEnabled());
            f("VALOR_UNITARIO_ITEM").setAsFloat(99);   // a change that "Sair" must drop
        },
        std::nullopt);
    EXPECT_FALSE(item().updatesPending());
    EXPECT_DOUBLE_EQ(armazenado(90001, "valor_unitario_item").toDouble(), 5);
    EXPECT_DOUBLE_EQ(f("VALOR_UNITARIO_ITEM").asFloat(), 5);
}

// ---------------------------------------------------------------- quantities and prices

namespace {
struct Saida {
    const char* nome;
    const char* campo;
    double valor;                               // the new value (the stored one when unchanged)
    void (Janela::*entra)();
    void (Janela::*sai)();
    bool retira;                                // the ticked releases are withdrawn
    double mercadoria, total, quantidadeEstoque;   // the item afterwards
};
// The stored item: 4 packs (PCT, 25 units each) at 250.00, IPI 50.00.
const Saida saidas[] = {
    {"quantidade mudada", "QUANTIDADE_CONVERSAO", 6, &Janela::DBEdit13Enter, &Janela::DBEdit13Exit, true, 1500, 1550, 150},
    {"quantidade igual", "QUANTIDADE_CONVERSAO", 4, &Janela::DBEdit13Enter, &Janela::DBEdit13Exit, false, 1000, 1050, 100},
    {"preço mudado", "VALOR_UNITARIO_ITEM", 300, &Janela::DBEdit3Enter, &Janela::DBEdit3Exit, true, 1200, 1250, 100},
    {"preço igual", "VALOR_UNITARIO_ITEM", 250, &Janela::DBEdit3Enter, &Janela::DBEdit3Exit, false, 1000, 1050, 100},
    {"percentual de desconto", "PERCENTUAL_DESCONTO_ITEM", 10, &Janela::DBEdit12Enter, &Janela::DBEdit12Exit, true, 900, 950,
     100},
    {"valor de desconto", "VALOR_DESCONTO_ITEM", 100, &Janela::DBEdit17Enter, &Janela::DBEdit17Exit, true, 900, 950, 100},
    {"frete mudado", "VALOR_FRETE", 30, &Janela::DBEdit46Enter, &Janela::DBEdit46Exit, true, 1000, 1050, 100},
    {"IPI mudado", "VALOR_IPI", 80, &Janela::DBEdit15Enter, &Janela::DBEdit15Exit, true, 1000, 1080, 100},
};
void PrintTo(const Saida& s, std::ostream* os) { *os << s.nome; }
} // namespace

class SaidaValores : public EditorItem, public ::testing::WithParamInterface<Saida> {};

TEST_P(SaidaValores, RecalculaERetiraLiberacoesSoQuandoMuda)
{
    const Saida& s = GetParam();
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        // an ISS base and rate, so that the ISS value can be released
        f("BASE_CALCULO_ISS").setAsFloat(1000);
        f("ALIQUOTA_ISS").setAsFloat(2);
        for (platform::ui::DBCheckBox* b : {j.component<platform::ui::DBCheckBox>("chkLiberadaBaseICMS"), j.component<platform::ui::DBCheckBox>("chkLiberadoICMS"), j.component<platform::ui::DBCheckBox>("chkLiberadoIPI"), j.component<platform::ui::DBCheckBox>("chkLiberadoPIS"),
                                            j.component<platform::ui::DBCheckBox>("chkLiberadoCOFINS"), j.component<platform::ui::DBCheckBox>("chkLiberadoISS")})
            b->click();
        (j.*s.entra)();
        f(s.campo).setAsFloat(s.valor);
        (j.*s.sai)();
        EXPECT_DOUBLE_EQ(f("VALOR_MERCADORIA").asFloat(), s.mercadoria);
        EXPECT_DOUBLE_EQ(f("VALOR_TOTAL").asFloat(), s.total);
        EXPECT_DOUBLE_EQ(f("QUANTIDADE_UND").asFloat(), s.quantidadeEstoque);
        EXPECT_EQ(!j.component<platform::ui::DBCheckBox>("chkLiberadoICMS")->isChecked(), s.retira);
        EXPECT_EQ(!j.component<platform::ui::DBCheckBox>("chkLiberadoIPI")->isChecked(), s.retira);
        EXPECT_EQ(!f("LIBERADO_VALOR_ICMS_NFE1").asInteger(), s.retira);
        // only the IPI value keeps the PIS, COFINS and ISS releases
        const bool ipi = qstrcmp(s.campo, "VALOR_IPI") == 0;
        EXPECT_EQ(!j.component<platform::ui::DBCheckBox>("chkLiberadoPIS")->isChecked(), s.retira && !ipi);
        EXPECT_EQ(!j.component<platform::ui::DBCheckBox>("chkLiberadoISS")->isChecked(), s.retira && !ipi);
        if (s.retira) {
            EXPECT_GT(f("VALOR_UNITARIO").asFloat(), 0);   // the unit cost recomputed
        }
    });
    if (qstrcmp(s.campo, "VALOR_DESCONTO_ITEM") == 0) {
        // the discount is the items' now: the header carries their sum and its edit is closed
        EXPECT_DOUBLE_EQ(lista->Q_Nota_Entrada().fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 100);
        EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit8")->isEnabled());
    }
}

// Withdrawing the releases resets every box, ticked or not: an unticked box's edit left
// writable takes the locked state again; a value that did not change resets nothing.
TEST_P(SaidaValores, RetiradaTravaTambemAsCaixasDesmarcadas)
{
    const Saida& s = GetParam();
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        f("BASE_CALCULO_ISS").setAsFloat(1000);
        f("ALIQUOTA_ISS").setAsFloat(2);
        const bool ipi = qstrcmp(s.campo, "VALOR_IPI") == 0;
        struct Caixa {
            const char* caixa;
            const char* edit;
            bool naRetiradaDoIpi;
        };
        const Caixa caixas[] = {{"chkLiberadaBaseICMS", "DBEdit43", true}, {"chkLiberadoICMS", "DBEdit44", true},
                                {"chkLiberadoIPI", "DBEdit48", true},      {"chkLiberadoPIS", "DBEdit56", false},
                                {"chkLiberadoCOFINS", "DBEdit57", false},  {"chkLiberadoISS", "DBEdit60", false}};
        for (const Caixa& c : caixas) {
            ASSERT_FALSE(j.component<platform::ui::DBCheckBox>(c.caixa)->isChecked()) << c.caixa;
            j.component<platform::ui::DBEdit>(c.edit)->setReadOnly(false);
        }
        (j.*s.entra)();
        f(s.campo).setAsFloat(s.valor);
        (j.*s.sai)();
        for (const Caixa& c : caixas)
            EXPECT_EQ(j.component<platform::ui::DBEdit>(c.edit)->isReadOnly(), s.retira && (!ipi || c.naRetiradaDoIpi))
                << c.caixa;
    });
}

INSTANTIATE_TEST_SUITE_P(Saidas, SaidaValores, ::testing::ValuesIn(saidas),
                         [](const auto& i) {
                             QString n = QString::fromUtf8(i.param.nome);
                             for (QChar& c : n)
                                 if (!c.isLetterOrNumber() || c.unicode() > 127)
                                     c = u'_';
                             return n.toStdString();
                         });

TEST_F(EditorItem, MudarUnidadeRecalculaEstoquePeloFatorDaNovaUnidade)
{
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        j.DBEdit13Enter();
        f("CODIGO_UNIDADE_MEDIDA").setAsString(QStringLiteral("UN"));
        j.DBEdit13Exit();
        EXPECT_DOUBLE_EQ(f("QUANTIDADE_UND").asFloat(), 4);   // 4 units of factor 1
        j.setVCalculaQtdeEstoque(false);
        f("QUANTIDADE_UND").setAsFloat(7);
        f("CODIGO_UNIDADE_MEDIDA").setAsString(QStringLiteral("PCT"));
        j.DBEdit13Exit();
        EXPECT_DOUBLE_EQ(f("QUANTIDADE_UND").asFloat(), 7);   // typed by hand, left as typed
    });
}

namespace {
struct Recusa {
    const char* nome;
    const char* campo;
    QVariant valor;
    void (Janela::*entra)();
    void (Janela::*sai)();
    const char* mensagem;
};
const Recusa recusas[] = {
    {"quantidade negativa", "QUANTIDADE_CONVERSAO", -2, &Janela::DBEdit13Enter, &Janela::DBEdit13Exit,
     "A quantidade de compra deve ser maior que zero!"},
    {"quantidade zero", "QUANTIDADE_CONVERSAO", 0, &Janela::DBEdit13Enter, &Janela::DBEdit13Exit,
     "A quantidade de compra deve ser maior que zero!"},
    {"preço zero", "VALOR_UNITARIO_ITEM", 0, &Janela::DBEdit3Enter, &Janela::DBEdit3Exit,
     "O valor unitário deve ser maior que zero!"},
    {"unidade que o material não tem", "CODIGO_UNIDADE_MEDIDA", QStringLiteral("KG"), &Janela::DBEdit13Enter,
     &Janela::DBEdit13Exit, "Unidade KG não é uma unidade de compra do material 1002!"},
    {"CFOP de saída", "CODIGO_NATUREZA_OPERACAO", 5101, &Janela::DBEdit18Enter, &Janela::DBEdit18Exit,
     "O CFOP informado não é de Entrada!"},
    {"CFOP inexistente", "CODIGO_NATUREZA_OPERACAO", 1999, &Janela::DBEdit18Enter, &Janela::DBEdit18Exit,
     "É necessário informar um CFOP válido!"},
};
void PrintTo(const Recusa& r, std::ostream* os) { *os << r.nome; }
} // namespace

class ValorRecusado : public EditorItem, public ::testing::WithParamInterface<Recusa> {};

TEST_P(ValorRecusado, MensagemFocoDeVoltaELinhaComoEstava)
{
    const Recusa& r = GetParam();
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        platform::db::Field& campo = f(r.campo);
        campo.readOnly = false;
        const QVariant antes = campo.value();
        if (r.entra)
            (j.*r.entra)();
        campo.setValue(r.valor);
        tui::dialogs().expect(MsgKind::Error, r.mensagem);
        EXPECT_THROW((j.*r.sai)(), platform::db::Abort);
        EXPECT_EQ(campo.asString(), antes.toString());
        QCoreApplication::processEvents();
    }, ModalResult::No);   // the row is as it was, still in edit: closing asks, No keeps it
}

INSTANTIATE_TEST_SUITE_P(Entradas, ValorRecusado, ::testing::ValuesIn(recusas), [](const auto& i) {
    QString n = QString::fromUtf8(i.param.nome);
    for (QChar& c : n)
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            c = u'_';
    return n.toStdString();
});

// Text that is no number never reaches the item: the edit refuses to leave with the
// conversion message and the field keeps its value.
TEST_F(EditorItem, TextoQueNaoENumeroFicaNoCampo)
{
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        j.component<platform::ui::DBEdit>("DBEdit3")->setFocus();
        QCoreApplication::processEvents();
        j.component<platform::ui::DBEdit>("DBEdit3")->selectAll();
        tui::typeText(j.component<platform::ui::DBEdit>("DBEdit3"), QStringLiteral("abc"));
        j.component<platform::ui::DBEdit>("DBEdit14")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("'abc' não é um valor numérico válido")});
        EXPECT_EQ(QApplication::focusWidget(), j.component<platform::ui::DBEdit>("DBEdit3"));
        EXPECT_DOUBLE_EQ(f("VALOR_UNITARIO_ITEM").asFloat(), 250);
        j.component<platform::ui::DBEdit>("DBEdit3")->setText(QStringLiteral("250"));
    }, ModalResult::No);
}

// ---------------------------------------------------------------- material entry

TEST_F(EditorItem, MaterialComTodasAsRegrasPreencheETravaATributacao)
{
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1002);
        j.DBEdit1Exit();
        EXPECT_EQ(f("NOME_MATERIAL").asString(), QStringLiteral("CAIXA DE PAPELAO 20 KG"));
        EXPECT_EQ(f("UNIDADE_ENTRADA").asString(), QStringLiteral("UN"));
        EXPECT_EQ(f("CODIGO_UNIDADE_MEDIDA").asString(), QStringLiteral("PCT"));   // the purchase unit
        EXPECT_EQ(f("CODIGO_ALMOXARIFADO").asInteger(), 3);
        EXPECT_EQ(f("NOME_ALMOXARIFADO").asString(), QStringLiteral("ALMOXARIFADO DE EMBALAGENS"));
        EXPECT_EQ(f("CODIGO_NCM").asString(), QStringLiteral("48191000"));
        // the supplier is in the Simples Nacional: the packaging rule of ICMS 90
        EXPECT_GT(f("ID_PARAMETRO_IMP_ENT_ICMS").asInteger(), 0);
        EXPECT_EQ(f("CODIGO_SITUACAO_TRIBUTARIA").asString(), QStringLiteral("090"));
        EXPECT_EQ(f("CODIGO_NATUREZA_OPERACAO").asInteger(), 1101);
        EXPECT_GT(f("ID_PARAMETRO_IMP_ENT_IPI").asInteger(), 0);
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_IPI").asString(), QStringLiteral("000"));
        EXPECT_DOUBLE_EQ(f("IPI").asFloat(), 5);
        EXPECT_EQ(f("CREDITA_IPI").asInteger(), 1);
        EXPECT_GT(f("ID_PARAMETRO_IMP_ENT_PISCOFINS").asInteger(), 0);
        EXPECT_EQ(f("SITUACAO_TRIBUTARIA_PIS").asString(), QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(f("ALIQUOTA_PERCENTUAL_COFINS").asFloat(), 7.6);
        EXPECT_EQ(f("CODIGO_TIPO_CREDITO").asInteger(), 101);
        // what a rule fills is locked; a credit flag of 1 locks its box
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit18")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit20")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit5")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit51")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::DBCheckBox>("cbIpi")->isEnabled());
    });
}

// The company's automatic cost discount goes to a new item of a material sold as a product in
// the material's own unit: 0 when the product has PIS/COFINS substitution, else the company's
// percentage; a material with no such product, or a company without the discount, gets none.
TEST_F(EditorItem, DescontoAutomaticoDoCustoSoParaMaterialComProdutoNaSuaUnidade)
{
    struct Caso {
        const char* nome;
        int automatico;
        const char* unidadeProduto;   // nullptr: no product of the material
        int substituicao;
        QVariant esperado;            // null: the item keeps no discount
    };
    const Caso casos[] = {
        {"produto na unidade do material", 1, "UN", 0, 2.5},
        {"produto com substituicao de PIS/COFINS", 1, "UN", 1, 0},
        {"material sem produto", 1, nullptr, 0, QVariant()},
        {"produto em outra unidade", 1, "CX", 0, QVariant()},
        {"empresa sem desconto automatico", 0, "UN", 0, QVariant()},
    };
    abreNota(numeroNota(4103));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_mat.parametro_materiais SET desconto_automatico_custo = :1,"
                                      " percentual_desconto_custo = 2.5 WHERE codigo_empresa = 1"),
                       {c.automatico});
        conn().execute(QStringLiteral("DELETE FROM korva_ven.produto WHERE codigo_material = 1002"));
        if (c.unidadeProduto)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_material,"
                                          " codigo_unidade_medida, substituicao_pis_cofins) VALUES (99002, 1002, :1, :2)"),
                           {QString::fromLatin1(c.unidadeProduto), c.substituicao});
        naJanela(true, [&](Janela& j) {
            f("PERCENTUAL_DESCONTO").setValue(QVariant());
            f("CODIGO_MATERIAL").setAsFloat(1002);
            j.DBEdit1Exit();
            if (c.esperado.isNull())
                EXPECT_TRUE(f("PERCENTUAL_DESCONTO").isNull()) << f("PERCENTUAL_DESCONTO").asFloat();
            else
                EXPECT_DOUBLE_EQ(f("PERCENTUAL_DESCONTO").asFloat(), c.esperado.toDouble());
        });
    }
}

// A material marked for direct application marks the item and locks the box, unless the
// material itself is on an approved item of an order the invoice delivers: another material's
// order, or the material's order not approved, leave the rule in force.
TEST_F(EditorItem, AplicacaoDiretaDoMaterialSalvoQuandoOPedidoEntregueOTraz)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET tipo_material = 'M', aplicacao_direta = 1"
                                  " WHERE codigo_material = 1002"));
    const double nota = numeroNota(4103);
    conn().execute(QStringLiteral("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue,"
                                  " sequencial_nota_entrada, numero_ordem_compra, ano_ordem_compra) VALUES (99001, :1, 99001, 2025)"),
                   {nota});
    struct Caso {
        const char* nome;
        int materialDoPedido;
        int aprovado;
        bool regraDoMaterial;   // the item is marked and the box locked
    };
    const Caso casos[] = {
        {"pedido de outro material", 1003, 1, true},
        {"pedido do material nao aprovado", 1002, 0, true},
        {"pedido aprovado do material", 1002, 1, false},
    };
    abreNota(nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("DELETE FROM korva_mat.item_compra WHERE id_item_compra = 99001"));
        conn().execute(QStringLiteral("INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material, aprovado) VALUES (99001, 2025, 99001, :1, :2)"),
                       {c.materialDoPedido, c.aprovado});
        naJanela(true, [&](Janela& j) {
            auto* caixa = j.component<platform::ui::DBCheckBox>("cbTipoAplicacao");
            caixa->setEnabled(true);
            f("APLICACAO_DIRETA").setAsFloat(0);
            f("CODIGO_MATERIAL").setAsFloat(1002);
            j.VerificaAplicacaoDireta();
            EXPECT_EQ(f("APLICACAO_DIRETA").asInteger(), c.regraDoMaterial ? 1 : 0);
            EXPECT_EQ(caixa->isEnabled(), !c.regraDoMaterial);
        });
    }
}

// The warehouse search offers the warehouses of the invoice's company that stock the material
// actively: not one of another company, nor one of no company, nor an inactive stock.
TEST_F(EditorItem, PesquisaDeAlmoxarifadoSoDaEmpresaDaNotaComEstoqueAtivo)
{
    conn().execute(QStringLiteral("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
                                  " VALUES (91, 'SEM EMPRESA', NULL)"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
                                  " VALUES (92, 'OUTRA EMPRESA', 2)"));
    conn().execute(QStringLiteral("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
                                  " VALUES (93, 'ESTOQUE INATIVO', 1)"));
    for (const char* e : {"(1002, 91, '1')", "(1002, 92, '1')", "(1002, 93, '0')"})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, ativo) VALUES ")
                       + QString::fromLatin1(e));
    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
    if (!F_PesquisaGlobal)
        pesquisa = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisa.get();
    struct Volta {
        TF_PesquisaGlobal* p;
        ~Volta() { if (F_PesquisaGlobal == p) F_PesquisaGlobal = nullptr; }
    } volta{pesquisa.get()};
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1002);
        QStringList codigos;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal&>(p);
            if (!s.Query().active())
                s.Query().open();
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                codigos << s.Query().fieldByName(QStringLiteral("Código")).asString();
            return ModalResult::Cancel;
        });
        j.b_almoxarifadoClick();
        codigos.sort();
        EXPECT_EQ(codigos, (QStringList{"1", "3"}));   // warehouse 2 is of company 2
    });
}

// A handler refusing a value of a rule fails the rule's application: the handler's message, then
// the rule's, the taxation cleared, the focus back on the material and the entry stopped.
TEST_F(EditorItem, RegraRecusadaPeloCampoLimpaATributacaoEVoltaAoMaterial)
{
    // credit base 1 is allowed only for CFOP 1403, the packaging rule gives 1101
    conn().execute(QStringLiteral("UPDATE korva_fis.parametro_imp_ent_piscofins SET codigo_base_credito = 1"));
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1002);
        tui::dialogs().expect(MsgKind::Error, "Base de Crédito não permitido para o CFOP 1101");
        tui::dialogs().expect(MsgKind::Error, "Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada"
                                              " desse produto: \rOperation aborted");
        EXPECT_THROW(j.DBEdit1Exit(), platform::db::Abort);
        EXPECT_TRUE(f("ID_PARAMETRO_IMP_ENT_ICMS").isNull());
        EXPECT_TRUE(f("CODIGO_NATUREZA_OPERACAO").isNull());
        EXPECT_TRUE(f("ID_PARAMETRO_IMP_ENT_PISCOFINS").isNull());
        EXPECT_EQ(f("NOME_MATERIAL").asString(), QStringLiteral("CAIXA DE PAPELAO 20 KG"));
        EXPECT_EQ(QApplication::focusWidget(), j.component<platform::ui::DBEdit>("DBEdit1"));
    });
}

// Clearing the item's taxation empties the codes and rates with their descriptions, so that
// no description is left beside an emptied code.
TEST_F(EditorItem, LimpezaDaTributacaoLevaAsDescricoes)
{
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        const char* descricoes[] = {"DESCRICAO_NATUREZA_OPERACAO", "DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_IPI",
                                    "DESCRICAO_BASE_CREDITO", "DESCRICAO_TIPO_CREDITO", "DESCRICAO_SITUACAO_PIS_COFINS"};
        for (const char* d : descricoes)
            f(d).setAsString(QStringLiteral("DESCRICAO"));
        j.LimpaTributacaoItem();
        for (const char* c : {"CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI",
                              "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "SITUACAO_TRIBUTARIA_PIS"})
            EXPECT_TRUE(f(c).isNull()) << c;
        for (const char* d : descricoes)
            EXPECT_TRUE(f(d).isNull()) << d;
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit20")->isEnabled());
    });
}

// Moved off the screen, the window comes back inside it on the move (no 30-pixel margin).
TEST_F(EditorItem, JanelaMovidaParaForaDaTelaVoltaParaDentro)
{
    abreNota(numeroNota(4103));
    naJanela(
        false,
        [&](Janela& j) {
            const QRect tela = QApplication::primaryScreen()->availableGeometry();
            struct Caso {
                const char* nome;
                QPoint para, esperado;
            };
            const Caso casos[] = {
                {"acima e a esquerda", {-50, -40}, {0, 0}},
                {"a direita", {tela.width() + 100, 0}, {std::max(0, tela.width() - j.width()), 0}},
                {"abaixo", {0, tela.height() + 100}, {0, std::max(0, tela.height() - j.height())}},
            };
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                j.move(c.para);
                QCoreApplication::processEvents();
                EXPECT_EQ(j.pos(), c.esperado);
            }
        },
        ModalResult::No);
}

// On a 1366×768 screen (a panel takes 40 pixels) the window on each of its tax pages, for a
// stored and a new item and with a lower tab shown, fits the screen's width: nothing scrolls
// sideways.
TEST_F(EditorItem, CabeNumaTelaDe1366SemRolarDeLado)
{
    const QRect tela(0, 0, 1366, 728);
    platform::ui::Form::setScreenAreaOverride(tela);
    struct Volta { ~Volta() { platform::ui::Form::setScreenAreaOverride(QRect()); } } volta;
    struct Caso {
        const char* nome;
        int nota;
        int material;   // the stored item of that material, 0: a new item
        bool abaInferior;
    };
    const Caso casos[] = {
        {"item guardado", 4103, -1, false},
        {"item novo", 4103, 0, false},
        {"item com lotes", 4148, 1005, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abreNota(numeroNota(c.nota));
        if (c.material > 0)
            ASSERT_TRUE(item().locate(QStringLiteral("CODIGO_MATERIAL"), c.material));
        naJanela(
            c.material == 0,
            [&](Janela& j) {
                if (c.abaInferior)
                    ASSERT_TRUE(j.component<platform::ui::TabSheet>("TS_LoteValidade")->tabVisible());
                auto* rolagem = j.findChild<QScrollArea*>(QStringLiteral("rolagemItem"));
                ASSERT_NE(rolagem, nullptr);
                auto* impostos = j.component<platform::ui::PageControl>("PageControl4");
                for (int i = 0; i < impostos->pageCount(); ++i) {
                    if (!impostos->page(i)->tabVisible())
                        continue;
                    SCOPED_TRACE(impostos->page(i)->caption().toStdString());
                    QTest::mouseClick(impostos->tabBar(), Qt::LeftButton, {}, impostos->tabBar()->tabRect(i).center());
                    QCoreApplication::processEvents();
                    EXPECT_LE(j.frameGeometry().width(), tela.width());
                    EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
                    const QRect r(impostos->mapTo(rolagem->viewport(), QPoint(0, 0)), impostos->size());
                    EXPECT_LE(r.right(), rolagem->viewport()->width()) << impostos->minimumSizeHint().width();
                }
                auto* abas = j.component<platform::ui::PageControl>("PageControl1");
                for (int i = 0; c.abaInferior && i < abas->pageCount(); ++i) {
                    if (!abas->page(i)->tabVisible())
                        continue;
                    SCOPED_TRACE(abas->page(i)->caption().toStdString());
                    QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
                    QCoreApplication::processEvents();
                    EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
                }
            },
            ModalResult::No);
    }
}

// A return category never uses the automatic entry-tax rules, whatever their start date.
TEST_F(EditorItem, CategoriaDeDevolucaoNuncaUsaRegrasAutomaticas)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = DATE '2000-01-01'"));
    abreNota(numeroNota(4103));
    const QVariant categoria = lista->Q_Nota_Entrada().fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value();
    naJanela(
        false,
        [&](Janela& j) {
            for (int devolucao : {0, 1, 0}) {
                SCOPED_TRACE(devolucao);
                conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET devolucao = :1"
                                              " WHERE sequencial_categoria_entrada = :2"),
                               {devolucao, categoria});
                j.ConfiguraImpostoEntradaAutomatico();
                EXPECT_EQ(j.vImpostoEntradaAutomatico(), devolucao == 0);
                QWidget* botao = j.findChild<QWidget*>(QStringLiteral("btnVisualizaRegrasImpostos"));
                ASSERT_NE(botao, nullptr);
                EXPECT_EQ(platform::ui::visibleFlag(botao), devolucao == 0);
            }
        },
        ModalResult::No);
}

TEST_F(EditorItem, RegrasQueFaltamSaoListadasETributacaoLimpa)
{
    abreNota(numeroNota(4100));   // cattle category: no ICMS nor PIS/COFINS rule for salt
    naJanela(true, [&](Janela& j) {
        bool icms = false, ipi = true, pis = false;
        tui::modal().when(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](Form& janela) {
            auto& m = static_cast<TF_MsgRegraNaoLocalizada&>(janela);
            icms = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxICMS"));
            ipi = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxIPI"));
            pis = platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxPISCOFINS"));
            EXPECT_EQ(F_MsgRegraNaoLocalizada, &m);
            return ModalResult::Ok;
        });
        f("CODIGO_MATERIAL").setAsFloat(1003);
        EXPECT_THROW(j.DBEdit1Exit(), platform::db::Abort);
        EXPECT_TRUE(icms);
        EXPECT_FALSE(ipi);
        EXPECT_TRUE(pis);
        EXPECT_EQ(F_MsgRegraNaoLocalizada, nullptr);
        EXPECT_EQ(f("NOME_MATERIAL").asString(), QStringLiteral("SAL MINERAL PARA BOVINOS"));
        EXPECT_TRUE(f("CODIGO_NATUREZA_OPERACAO").isNull());
        EXPECT_TRUE(f("SITUACAO_TRIBUTARIA_IPI").isNull());   // the IPI rule found is cleared too
        EXPECT_TRUE(f("ID_PARAMETRO_IMP_ENT_IPI").isNull());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit18")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::DBEdit>("DBEdit38")->isEnabled());
    });
}

TEST_F(EditorItem, MaterialBloqueadoAvisaESegueAEntrada)
{
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela&) {
        tui::dialogs().expect(MsgKind::Information, "material Bloqueado");
        f("CODIGO_MATERIAL").setAsFloat(1004);
        w().DBEdit1Exit();
        EXPECT_EQ(f("NOME_MATERIAL").asString(), QStringLiteral("DETERGENTE ALCALINO CLORADO 5 L"));
        EXPECT_EQ(f("CODIGO_ALMOXARIFADO").asInteger(), 1);
        EXPECT_GT(f("ID_PARAMETRO_IMP_ENT_ICMS").asInteger(), 0);
    });
}

TEST_F(EditorItem, AlmoxarifadoFechadoParaOMaterialERecusado)
{
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1003);
        f("CODIGO_ALMOXARIFADO").setAsFloat(3);
        tui::dialogs().expect(MsgKind::Error, "Almoxarifado 3 desativado para o Material 1003");
        EXPECT_THROW(j.DBEdit11Exit(), platform::db::Abort);
        f("CODIGO_ALMOXARIFADO").setAsFloat(2);   // another company's warehouse
        tui::dialogs().expect(MsgKind::Error, "não pertence a empresa 1");
        EXPECT_THROW(j.DBEdit11Exit(), platform::db::Abort);
    });
}

// A new item takes the material's own warehouse when it belongs to the invoice's company;
// one of no company gives way to the material's first active stock row.
TEST_F(EditorItem, AlmoxarifadoDoItemNovoDaEmpresaDaNota)
{
    abreNota(numeroNota(4103));
    const auto almoxarifado = [&] {
        double codigo = -1;
        naJanela(true, [&](Janela& j) {
            f("CODIGO_MATERIAL").setAsFloat(1002);
            j.DBEdit1Exit();
            codigo = f("CODIGO_ALMOXARIFADO").asFloat();
        });
        return codigo;
    };
    EXPECT_EQ(almoxarifado(), 3);
    conn().execute(QStringLiteral("UPDATE korva_mat.almoxarifado SET codigo_empresa = NULL WHERE codigo_almoxarifado = 3"));
    EXPECT_EQ(almoxarifado(), 1);
}

// A code that is no material stays in the edit with the message, the focus on the edit and
// nothing else written; the user corrects it there.
TEST_F(EditorItem, MaterialInexistenteFicaNoCampoComAMensagem)
{
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(9999);
        tui::dialogs().expect(MsgKind::Error, "Código Informado não é um material cadastrado!");
        EXPECT_THROW(j.DBEdit1Exit(), platform::db::Abort);
        EXPECT_EQ(f("CODIGO_MATERIAL").asInteger(), 9999);
        EXPECT_TRUE(f("NOME_MATERIAL").isNull());
        EXPECT_TRUE(f("ID_PARAMETRO_IMP_ENT_ICMS").isNull());
        EXPECT_EQ(QApplication::focusWidget(), j.component<platform::ui::DBEdit>("DBEdit1"));
    });
}

// Passing through the material of a stored item re-applies no rule: the item keeps the
// taxation it was saved with, even after the rules changed.
TEST_F(EditorItem, ItemGuardadoMantemTributacaoAoSairDoMaterial)
{
    abreNota(numeroNota(4103));
    naJanela(
        false,
        [&](Janela& j) {
            j.DBEdit1Exit();
            EXPECT_EQ(f("CODIGO_SITUACAO_TRIBUTARIA").asString(), QStringLiteral("000"));
            EXPECT_DOUBLE_EQ(f("ICMS").asFloat(), 17);
            EXPECT_TRUE(f("ID_PARAMETRO_IMP_ENT_ICMS").isNull());
            EXPECT_FALSE(item().recordDiffersFromStored());
        },
        ModalResult::No);
}

// The closing step of the material entry, also without automatic taxation: the rate
// difference from the item's internal and origin rates with "DIF (+)" ticked by the
// company's automatic marking; a category that distributes every item shows its
// distribution page and closes the series and plates.
TEST_F(EditorItem, SaidaDoMaterialAtualizaDiferencialEMostraADistribuicao)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL"));
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET objeto_custo_item_nota_entrada = 1"
                                  " WHERE sequencial_categoria_entrada = 2"));
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1002);
        f("ALIQUOTA_ICMS_INTERNO").setAsFloat(17);
        f("ALIQUOTA_ESTADO_ORIGEM").setAsFloat(12);
        j.Q_SeriePlaca().params()[0].setValue(f("SEQUENCIAL_ITEM_ENTRADA").value());
        j.Q_SeriePlaca().open();
        j.DBEdit1Exit();
        EXPECT_DOUBLE_EQ(f("DIFERENCIAL_ALIQUOTA").asFloat(), 5);
        EXPECT_TRUE(j.component<platform::ui::DBCheckBox>("cbxDifAliquota")->isChecked());
        EXPECT_EQ(f("CREDITA_DIFERENCIAL_ALIQUOTA").asInteger(), 1);
        EXPECT_EQ(j.component<platform::ui::PageControl>("PageControl1")->activePage(),
                  j.component<platform::ui::TabSheet>("TS_DistribuicaoFinanceira"));
        EXPECT_FALSE(j.Q_SeriePlaca().active());
        semMudancas(j);
    }, std::nullopt);
}

// A company of country 5860: a material with its five IVA parameters fills CFOP, rubro,
// inciso and casilla, runs the rubro's exit (its description) and locks the IVA tab; a
// material without them is announced and the entry goes on.
TEST_F(EditorItem, MaterialComParametrosIvaPreencheETravaAAbaIva)
{
    // the rules are switched off: only the material's own IVA parameters fill the item
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860, inicio_imposto_entrada_auto = NULL"));
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET iva_codigo_cfop = 1101, iva_rubro = '000',"
                                  " iva_inciso = 'A', iva_caixa = '12', iva_aliquota = 10 WHERE codigo_material = 1002"));
    // a new item of this country starts with the demo's IPI situation 003 (not taxed)
    abreNota(numeroNota(4103));
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1002);
        j.DBEdit1Exit();
        EXPECT_EQ(f("CODIGO_NATUREZA_OPERACAO").asInteger(), 1101);
        EXPECT_EQ(f("CODIGO_SITUACAO_TRIBUTARIA").asString(), QStringLiteral("000"));
        EXPECT_FALSE(f("DESCRICAO_SITUACAO_TRIBUTARIA").asString().isEmpty());
        EXPECT_EQ(f("IVA_INCISO").asString(), QStringLiteral("A"));
        EXPECT_EQ(f("IVA_CAIXA").asString(), QStringLiteral("12"));
        for (const char* nome : {"DBEdit18", "DBEditRubro", "DBEditInciso", "DBEditCasilla", "DBEditBaseIVA",
                                 "DBEditAliquotaIVA", "DBEditImpostoIVA"})
            EXPECT_FALSE(j.component<platform::ui::DBEdit>(nome)->isEnabled()) << nome;
        EXPECT_FALSE(j.component<platform::ui::SpeedButton>("b_cfop")->isEnabled());
        EXPECT_FALSE(j.component<platform::ui::SpeedButton>("B_Rubro")->isEnabled());
    });
    naJanela(true, [&](Janela& j) {
        f("CODIGO_MATERIAL").setAsFloat(1003);
        tui::dialogs().expect(MsgKind::Error, "não possui Parametros IVA cadastrado");
        j.DBEdit1Exit();
        EXPECT_EQ(f("NOME_MATERIAL").asString(), QStringLiteral("SAL MINERAL PARA BOVINOS"));
        EXPECT_FALSE(f("CODIGO_ALMOXARIFADO").isNull());   // the entry went on
    });
}

// ---------------------------------------------------------------- closing, rounding, windows

TEST_F(EditorItem, LotesDiferentesDaQuantidadeImpedemFecharELotesVaziosSaoApagados)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET utiliza_lote_validade = 'S' WHERE codigo_material = 1002"));
    abreNota(numeroNota(4103));
    const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade)"
                                  " VALUES (1, :1, 60)"),
                   {seq});
    conn().execute(QStringLiteral("INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade)"
                                  " VALUES (2, :1, 0)"),
                   {seq});
    naJanela(
        false,
        [&](Janela& j) {
            tui::dialogs().expect(MsgKind::Error, "Quantidade da Nota divergente da Quantidade do Lote!");
            EXPECT_FALSE(j.closeForm());
            EXPECT_TRUE(j.isVisible());
            conn().execute(QStringLiteral("UPDATE korva_mat.lote_validade SET quantidade = 100 WHERE id_lote_validade = 1"));
        },
        ModalResult::No);   // the refused close put the row back in edit
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1"),
                            {seq})
                  .toInt(),
              1);
}

// In a Multi-CTe batch the items are posted by the import: a lot total that differs from the
// item's quantity does not stop the item, the batch's log of its CT-e (the list writes it by
// the row's integration protocol) records the inconsistency instead. Outside a batch the post
// is refused with the message and nothing is logged.
TEST_F(EditorItem, LotesDiferentesNoLoteMultiCTeSoFicamNoLogDoCTe)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.material SET utiliza_lote_validade = 'S' WHERE codigo_material = 1002"));
    const QString chave = QStringLiteral("41260100000000000000570010000010031000010034");
    // The CT-e's key on a header whose save checks no key (no electronic model).
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = :1, id_modelo_documento_efd ="
                                  " (SELECT MIN(id_modelo_documento_efd) FROM korva_fis.modelo_documento_efd WHERE NVL(eletronico, 0) = 0)"
                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4103"),
                   {chave});
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_multicte (id_item_multicte, codigo_empresa, cte_chave_acesso,"
                                  " protocolo_integracao) VALUES (9103, 1, :1, 9103)"),
                   {chave});
    abreNota(numeroNota(4103));
    const double seq = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    conn().execute(QStringLiteral("INSERT INTO korva_mat.lote_validade (id_lote_validade, sequencial_item_entrada, quantidade)"
                                  " VALUES (1, :1, 60)"),
                   {seq});
    const QString log = QStringLiteral("SELECT cte_log_erros FROM korva_ven.item_multicte WHERE id_item_multicte = 9103");
    // The list's log of the batch's row, by its integration protocol.
    const auto gravaLog = [this](const QString& m) {
        conn().execute(QStringLiteral("UPDATE korva_ven.item_multicte SET cte_log_erros = :1 WHERE protocolo_integracao = 9103"), {m});
    };
    struct Caso { const char* nome; bool lote; };
    for (const Caso caso : {Caso{"fora do lote", false}, Caso{"no lote", true}}) {
        SCOPED_TRACE(caso.nome);
        if (caso.lote)
            nota_entrada::IniciaMultiCTeEmLote(gravaLog);
        item().edit();
        f("OBSERVACAO_LOCAL_BEM").setAsString(QString::fromLatin1(caso.nome));
        if (caso.lote) {
            EXPECT_NO_THROW(item().post());
            EXPECT_FALSE(item().isEditing()) << "the item is posted";
        } else {
            tui::dialogs().expect(MsgKind::Error, "Quantidade da Nota divergente da Quantidade do Lote!");
            EXPECT_THROW(item().post(), platform::db::Abort);
            EXPECT_TRUE(item().isEditing()) << "the item stays in edit with the user's values";
        }
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ(conn().scalar(log).toString(),
                  caso.lote ? QStringLiteral("Multi CTe importado com inconsistências.") : QString());
        if (item().isEditing())
            item().cancel();
        nota_entrada::EncerraMultiCTeEmLote();
    }
}

TEST(EditorItemArredondamento, RedondaValoresVaiAoParEmemoriaERedondaAoBanco)
{
    EXPECT_DOUBLE_EQ(TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(0.135, 2), 0.14);
}

TEST_F(EditorItem, RedondaUsaOArredondamentoDoBanco)
{
    EXPECT_DOUBLE_EQ(w().Redonda(0.125, 2), 0.13);
}

TEST_F(EditorItem, JanelaDeRegraNaoLocalizadaDescreveNaturezaEEnquadramento)
{
    struct Caso {
        int natureza, enquadramento;
        const char* textoNatureza;
        const char* enquadramentoICMS;
        const char* enquadramentoPIS;
    };
    const Caso casos[] = {{3, 1, "Operador Logístico", "Consumidor", ""},
                          {1, 2, "Distribuidor", "", "Simples Nacional"},
                          {0, 0, "", "", ""}};
    for (const Caso& c : casos) {
        platform::db::Query nota;
        nota.sql().add(QStringLiteral("SELECT :1 NATUREZA_ESTABELECIMENTO, :2 ENQUADRAMENTO, 'MS' UF_EMPRESA FROM DUAL"));
        nota.params()[0].setAsFloat(c.natureza);
        nota.params()[1].setAsFloat(c.enquadramento);
        nota.open();
        platform::db::DataSource ds(&nota);
        TF_MsgRegraNaoLocalizada m(nullptr, &ds, itens().DS_Item_Entrada());
        tui::modal().when(QStringLiteral("F_MsgRegraNaoLocalizada"), ModalResult::Ok);
        m.ChamaTela(false, true, false);
        EXPECT_FALSE(platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxICMS")));
        EXPECT_TRUE(platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxIPI")));
        EXPECT_FALSE(platform::ui::visibleFlag(m.component<platform::ui::GroupBox>("GroupBoxPISCOFINS")));
        EXPECT_EQ(m.component<platform::ui::Label>("lbNaturezaICMS")->text(), QString::fromUtf8(c.textoNatureza));
        EXPECT_EQ(m.component<platform::ui::Label>("lbEnquadramentoICMS")->text(), QString::fromUtf8(c.enquadramentoICMS));
        EXPECT_EQ(m.component<platform::ui::Label>("lbEnquadramentoPISCOFINS")->text(), QString::fromUtf8(c.enquadramentoPIS));
    }
}

// 618 x 498 with the warning image, centred on the desktop.
TEST_F(EditorItem, JanelaDeRegraNaoLocalizadaCentradaComAImagem)
{
    Form::setScreenAreaOverride(QRect(0, 0, 1280, 1000));
    TF_MsgRegraNaoLocalizada m(nullptr, e().DS_Nota_Entrada(), itens().DS_Item_Entrada());
    QPoint posicao;
    tui::modal().when(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](Form& janela) {
        posicao = janela.pos();
        return ModalResult::Ok;
    });
    m.ChamaTela(true, true, true);
    Form::setScreenAreaOverride({});
    EXPECT_EQ(m.size(), QSize(618, 498));
    EXPECT_EQ(posicao, QPoint(640 - 309, 500 - 249));
    auto* imagem = m.findChild<QLabel*>(QStringLiteral("imgAviso"));
    ASSERT_NE(imagem, nullptr);
    EXPECT_FALSE(imagem->pixmap().isNull());
}

TEST_F(EditorItem, VisualizadorMostraAsRegrasDoItemEDivideALargura)
{
    const double icms = conn().scalar(QStringLiteral("SELECT MIN(id_parametro_imp_ent_icms) FROM korva_fis.parametro_imp_ent_icms")).toDouble();
    w();   // the rules viewer comes with the item editor
    ASSERT_NE(F_Nota_Entrada_Detalhe_Item_RegrasImposto, nullptr);
    auto& v = *F_Nota_Entrada_Detalhe_Item_RegrasImposto;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](Form&) {
        v.FormShow();
        EXPECT_EQ(v.Q_ICMS().recordCount(), 1);
        EXPECT_EQ(v.Q_IPI().recordCount(), 0);   // id 0: the grid stays empty
        EXPECT_EQ(v.Q_ICMS().fieldByName(QStringLiteral("ALIQUOTA")).displayText(), QStringLiteral("0,00"));
        return ModalResult::Cancel;
    });
    v.ChamaTela(icms, 0, 0);
    v.resize(1000, 600);
    v.FormResize();
    EXPECT_EQ(v.component<platform::ui::GroupBox>("GroupBoxICMS")->maximumWidth(), 300);
    EXPECT_EQ(v.component<platform::ui::GroupBox>("GroupBoxPISCOFINS")->maximumWidth(), 300);
}
