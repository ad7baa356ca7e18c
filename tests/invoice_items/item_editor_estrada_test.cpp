// The item editor walked as a new office user walks it: a new invoice typed in from the list,
// its first item added, the IPI of an item saved, the window's size on the screen.
#include "tests/invoice_items/EditorItemFixture.h"

#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/PatrimonioItem.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QScreen>

namespace {

class EstradaDoItem : public EditorItem {
protected:
    platform::db::Field& cab(const char* nome) { return e().Cabecalho()->fieldByName(QString::fromLatin1(nome)); }
    // "Novo" on the list, the header typed in (category, supplier, model, number), then the
    // steps run in the invoice editor while it is open.
    void naNotaNova(double categoria, double fornecedor, const std::function<void()>& passos)
    {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](Form&) {
            cab("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
            e().DBEdit28Exit();
            cab("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
            e().DBEdit1->refresh();
            e().DBEdit1Exit();
            cab("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("01"));
            e().DBEdtModeloDocumentoExit();
            e().DBEdtModeloDocumento->setFocus();
            cab("NOTA_ENTRADA").setAsFloat(778);
            cab("SERIE").setAsString(QStringLiteral("1"));
            cab("DATA_EMISSAO").setAsDateTime(cab("DATA_ENTRADA").asDateTime());
            passos();
            return ModalResult::Cancel;
        });
        lista->B_NovoClick();
    }
    // "Adiciona registro " with the steps run in the item editor; "Sair" without saving.
    void adicionaItem(const std::function<void(Janela&)>& passos)
    {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
            auto& j = static_cast<Janela&>(janela);
            tui::showActive(&j);
            passos(j);
            if (item().isEditing() || item().updatesPending())
                tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::No);
            j.B_SairClick();
            j.hide();
            return ModalResult::Cancel;
        });
        itens().b_add_itemClick();
    }
    void entraMaterial(Janela& j, double material)
    {
        j.DBEdit1->OnEnter();
        f("CODIGO_MATERIAL").setAsFloat(material);
        j.DBEdit1Exit();
    }
};

// A header that is not stored yet has none of the list's derived columns: the rule of a
// Simples Nacional supplier must still be the one the stored invoice gets (ICMS 90, no
// rate), not the general rule of 17 %.
TEST_F(EstradaDoItem, NotaNovaTomaARegraDoEnquadramentoDoFornecedorComoANotaGuardada)
{
    QString cstNova, cstGuardada;
    double aliquotaNova = -1, aliquotaGuardada = -1, creditoNova = -1;
    naNotaNova(2, 102, [&] {
        EXPECT_TRUE(platform::db::isNull(cab("ENQUADRAMENTO").value())) << "the new header has no derived enquadramento";
        adicionaItem([&](Janela& j) {
            entraMaterial(j, 1002);
            cstNova = f("CODIGO_SITUACAO_TRIBUTARIA").asString();
            aliquotaNova = f("ICMS").asFloat();
            creditoNova = f("CREDITA_ICMS").asFloat();
        });
    });
    abreNota(numeroNota(4103));   // the same supplier and category, stored and read by the list
    naJanela(true, [&](Janela& j) {
        entraMaterial(j, 1002);
        cstGuardada = f("CODIGO_SITUACAO_TRIBUTARIA").asString();
        aliquotaGuardada = f("ICMS").asFloat();
    });
    EXPECT_EQ(cstGuardada, QStringLiteral("90"));
    EXPECT_EQ(cstNova, cstGuardada);
    EXPECT_DOUBLE_EQ(aliquotaNova, aliquotaGuardada);
    EXPECT_DOUBLE_EQ(aliquotaNova, 0);
    EXPECT_DOUBLE_EQ(creditoNova, 0);
}

// The IPI of an item is the one of its IPI tab: an item of 250,00 whose rule gives IPI 00 at
// 5 % computes 12,50 there and is saved without typing the amount again in "Valor IPI".
TEST_F(EstradaDoItem, ItemComIpiCalculadoNaAbaGravaSemDigitarOValorDeNovo)
{
    abreNota(numeroNota(4103));
    double sequencial = 0;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
        auto& j = static_cast<Janela&>(janela);
        tui::showActive(&j);
        entraMaterial(j, 1002);
        j.DBEdit13Enter();
        f("QUANTIDADE_CONVERSAO").setAsFloat(10);
        j.DBEdit13Exit();
        j.DBEdit3Enter();
        f("VALOR_UNITARIO_ITEM").setAsFloat(25);
        j.DBEdit3Exit();
        EXPECT_DOUBLE_EQ(f("VALOR_MERCADORIA").asFloat(), 250);
        EXPECT_DOUBLE_EQ(f("VALOR_IPI_NFE").asFloat(), 12.5);
        EXPECT_DOUBLE_EQ(f("VALOR_IPI").asFloat(), 0) << "the top panel's amount is not typed";
        sequencial = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
        j.B_GravaClick();
        EXPECT_TRUE(tui::takeErrors().isEmpty());
        j.hide();
        return ModalResult::Cancel;
    });
    itens().b_add_itemClick();
    EXPECT_DOUBLE_EQ(armazenado(sequencial, "valor_ipi_nfe").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(armazenado(sequencial, "valor_mercadoria").toDouble(), 250);
}

// The window keeps its designed size with a fixed border whatever its contents need, and
// stays on the screen; what does not fit scrolls.
TEST_F(EstradaDoItem, JanelaTemOTamanhoDoProjetoEFicaNaTela)
{
    abreNota(numeroNota(4103));
    naJanela(false, [&](Janela& j) {
        const QRect tela = QApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(j.width(), std::min(1018, tela.width()));
        EXPECT_EQ(j.minimumSize(), j.maximumSize()) << "a fixed border";
        EXPECT_LE(j.height(), tela.height());
        EXPECT_GE(j.x(), 0);
        EXPECT_GE(j.y(), 0);
        EXPECT_LE(j.x() + j.width(), tela.width());
        EXPECT_LE(j.y() + j.height(), tela.height());
        const bool abas = j.PageControl1->isVisibleTo(&j);
        EXPECT_EQ(j.height(), std::min(abas ? 742 : 515, tela.height() - 30));
        semMudancas(j);
    }, std::nullopt);
}

// The item grids show titles, never field names, and their figures right-aligned.
TEST_F(EstradaDoItem, GradesDoItemTemTitulosEValoresADireita)
{
    abreNota(numeroNota(4148));
    Janela& j = w();
    const std::pair<const char*, platform::ui::Grid*> grades[] = {
        {"itens", itens().view_ItensEntrada},
        {"distribuição", j.Distribuicao().cxGridDistribuicaoDBTableView1},
        {"lotes", j.Lotes().DBGrid2},
        {"localizações", j.Patrimonio().cxGrid1},
        {"CIAP", j.Patrimonio().cxgCiap},
        {"adições", j.Importacao().cxGrid2},
    };
    const QStringList figuras = {"VALOR_MERCADORIA", "VALOR_IPI",  "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND",
                                 "VALOR_UNITARIO",   "VALOR",      "QUANTIDADE",           "DESCONTO",
                                 "VALOR_UNITARIO_ITEM", "VALOR_DESCONTO_ITEM"};
    for (const auto& [nome, g] : grades) {
        ASSERT_NE(g, nullptr) << nome;
        for (int i = 0; i < g->columnCount(); ++i) {
            const platform::ui::GridColumn* c = g->column(i);
            EXPECT_NE(c->caption, c->fieldName) << nome << ": " << c->fieldName.toStdString();
            if (figuras.contains(c->fieldName))
                EXPECT_TRUE(c->alignment & Qt::AlignRight) << nome << ": " << c->fieldName.toStdString();
        }
    }
    EXPECT_TRUE(itens().view_ItensEntrada->column(0)->caption.isEmpty()) << "the selection mark has no title";
}

} // namespace
