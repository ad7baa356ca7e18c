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
#include <string_view>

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
            e().component<platform::ui::DBEdit>("DBEdit1")->refresh();
            e().DBEdit1Exit();
            cab("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("01"));
            e().DBEdtModeloDocumentoExit();
            e().component<platform::ui::DBEdit>("DBEdtModeloDocumento")->setFocus();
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
    EXPECT_EQ(cstGuardada, QStringLiteral("090"));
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
        const bool abas = j.component<platform::ui::PageControl>("PageControl1")->isVisibleTo(&j);
        EXPECT_EQ(j.height(), std::min(abas ? 742 : 515, tela.height() - 30));
        // dragged off the screen, it comes back on the next move
        for (const QPoint fora : {QPoint(-200, -120), QPoint(tela.width() - 100, tela.height() - 50)}) {
            j.move(fora);
            QCoreApplication::processEvents();
            EXPECT_GE(j.x(), 0);
            EXPECT_GE(j.y(), 0);
            EXPECT_LE(j.x() + j.width(), std::max(tela.width(), j.width()));
            EXPECT_LE(j.y() + j.height(), std::max(tela.height(), j.height()));
        }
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
        {"localizações", j.Patrimonio().controle<platform::ui::Grid>("cxGrid1")},
        {"CIAP", j.Patrimonio().controle<platform::ui::Grid>("cxgCiap")},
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

// A return of goods kept in storage: the item names the storage remittance it returns. The
// search offers only the supplier's issued remittances of the material; a number that is
// none of them is refused and cleared; with the remittance the item is saved.
TEST_F(EstradaDoItem, RetornoDeArmazenagemNomeiaARemessaEGrava)
{
    double sequencial = 0;
    QStringList oferecidas;
    naNotaNova(62, 102, [&] {
        EXPECT_EQ(e().vRealizaApontamentoRetornoNotaRemessa(), 1);
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
            auto& j = static_cast<Janela&>(janela);
            tui::showActive(&j);
            EXPECT_TRUE(j.component<platform::ui::Panel>("pnlNotaSaida")->isVisibleTo(&j));
            entraMaterial(j, 1002);
            // a sale to the same customer is no remittance
            f("NOTA_REMESSA").setAsFloat(881);
            tui::dialogs().expect(MsgKind::Information, "Nota Remessa não localizada").answer(ModalResult::Ok);
            EXPECT_THROW(j.edtNotaRemessaExit(), platform::db::Abort);
            EXPECT_TRUE(f("SEQUENCIAL_NOTA_SAIDA").isNull());
            // the search
            tui::modal().when(QStringLiteral("F_PesquisaGlobal2"), [&](Form& p) {
                auto& d = static_cast<TF_PesquisaGlobal2&>(p);
                for (d.Query().first(); !d.Query().eof(); d.Query().next())
                    oferecidas << d.Query().field(0).asString();
                d.Query().first();
                return ModalResult::Ok;
            });
            j.component<platform::ui::SpeedButton>("btnNotaRemessa")->click();
            EXPECT_EQ(f("NOTA_REMESSA").asInteger(), 880);
            EXPECT_EQ(f("SEQUENCIAL_NOTA_SAIDA").asInteger(), 9501);
            j.DBEdit13Enter();
            f("QUANTIDADE_CONVERSAO").setAsFloat(4);
            j.DBEdit13Exit();
            j.DBEdit3Enter();
            f("VALOR_UNITARIO_ITEM").setAsFloat(62.5);
            j.DBEdit3Exit();
            sequencial = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
            j.B_GravaClick();
            j.hide();
            return ModalResult::Cancel;
        });
        itens().b_add_itemClick();
    });
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("880")});
    EXPECT_EQ(armazenado(sequencial, "sequencial_nota_saida").toInt(), 9501);
    EXPECT_EQ(armazenado(sequencial, "nota_remessa").toInt(), 880);
}

// A distribution row is added only while the item's warehouse is the one of the product
// reception of the invoice's items.
TEST_F(EstradaDoItem, AlmoxarifadoDiferenteDaRecepcaoImpedeADistribuicao)
{
    abreNota(numeroNota(4148));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto,"
                                  " id_recepcao_produto, sequencial_produto, codigo_almoxarifado, quantidade)"
                                  " VALUES (7001, 7000, 5001, 1, 10)"));
    naJanela(false, [&](Janela& j) {
        semMudancas(j);
        // the items of 4148 are in warehouse 1, as the reception: it passes
        EXPECT_NO_THROW(j.ValidaNotaAlmoxarifado());
        item().edit();
        f("CODIGO_ALMOXARIFADO").setAsFloat(3);
        f("NOME_ALMOXARIFADO").setAsString(QStringLiteral("ALMOXARIFADO DE EMBALAGENS"));
        tui::dialogs().expect(MsgKind::Error, "está Divergente do Almoxarifado 1 - ALMOXARIFADO CENTRAL").answer(ModalResult::Ok);
        EXPECT_THROW(j.ValidaNotaAlmoxarifado(), platform::db::Abort);
        semMudancas(j);
    }, std::nullopt);
}

// The items grid's menu does what its buttons do, with the keys of the original.
TEST_F(EstradaDoItem, MenuDaGradeDeItensComInsertEnterECtrlDel)
{
    abreNota(numeroNota(4103));
    ItensNotaEntrada& t = itens();
    ASSERT_NE(t.Adiciona1, nullptr);
    EXPECT_EQ(t.Adiciona1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(t.Modifica1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(t.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_TRUE(t.view_ItensEntrada->actions().contains(t.Modifica1));
    bool abriu = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
        abriu = true;
        EXPECT_EQ(item().state(), platform::db::DatasetState::Edit);
        semMudancas(static_cast<Janela&>(janela));
        return ModalResult::Cancel;
    });
    t.Modifica1->trigger();
    EXPECT_TRUE(abriu);
    tui::dialogs().expect(MsgKind::Information, "Não há ítens selecionados!").answer(ModalResult::Ok);
    t.Exclui1->trigger();
}

// The item query names an item of a material on the invoice's return bulletin by the
// product: its export description when the bulletin's order loaded it in a container, else
// its billing description; and it reads the average cost, the bulletin and the invoice's
// first cost account.
TEST_F(EstradaDoItem, ConsultaDeItensNomeiaPeloBoletimELeCustoEConta)
{
    const double nota = numeroNota(4103);
    for (const char* sql : {
             // a whole return is the bulletin's operation 'I'
             "INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido, operacao)"
             " VALUES (801, 5501, 'I')",
             "INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev,"
             " sequencial_produto) VALUES (8011, 801, 5010)",
             "UPDATE korva_ven.produto SET descricao_exportacao = 'CARDBOARD BOX 20 KG' WHERE sequencial_produto = 5010",
             "INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_conta_contabil,"
             " valor) VALUES (8801, :1, '3101', 10)"})
        if (QByteArray(sql).contains(":1"))
            conn().execute(QString::fromLatin1(sql), {nota});
        else
            conn().execute(QString::fromLatin1(sql));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_boletim_ocorrencia_dev = 801"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    const auto nomeDasCaixas = [&] {
        abreNota(nota);
        EXPECT_TRUE(item().locate(QStringLiteral("CODIGO_MATERIAL"), 1002));
        return f("NOME_MATERIAL").asString();
    };
    EXPECT_EQ(nomeDasCaixas(), QStringLiteral("CAIXA DE PAPELAO ONDULADO 20 KG"));
    EXPECT_EQ(f("DESC_BOLETIM").asString(), QStringLiteral("Pedido: 5501 - Integral"));
    conn().execute(QStringLiteral("UPDATE korva_ven.boletim_ocorrencia_dev SET operacao = 'P', integral = 1"
                                  " WHERE id_boletim_ocorrencia_dev = 801"));
    nomeDasCaixas();
    EXPECT_EQ(f("DESC_BOLETIM").asString(), QStringLiteral("Pedido: 5501 - Parcial"));
    EXPECT_FALSE(f("CUSTO_MEDIO").isNull());
    const bool contaExiste = conn()
                                 .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.conta_contabil"
                                                        " WHERE conta = '3101' AND codigo_empresa = 1"))
                                 .toInt()
                             > 0;
    if (contaExiste) {
        EXPECT_EQ(f("CODIGO_CONTA_CONTABIL").asString(), QStringLiteral("3101"));
    }
    conn().execute(QStringLiteral("INSERT INTO korva_ven.container_produto (id_container_produto, numero_pedido,"
                                  " sequencial_produto) VALUES (1, 5501, 5010)"));
    EXPECT_EQ(nomeDasCaixas(), QStringLiteral("CARDBOARD BOX 20 KG"));
}

// Typing the material of a new item on an invoice with a return bulletin names the item by
// the bulletin's product: its export description when the bulletin's order loaded it in a
// container, else its billing description; without a bulletin, the material's own name.
TEST_F(EstradaDoItem, EntradaDoMaterialNomeiaPeloProdutoDoBoletim)
{
    const double nota = numeroNota(4103);
    const QString nomeMaterial =
        conn().scalar(QStringLiteral("SELECT nome FROM korva_mat.material WHERE codigo_material = 1002")).toString();
    const auto nomeAoEntrar = [&] {
        abreNota(nota);
        QString nome;
        naJanela(true, [&](Janela& j) {
            entraMaterial(j, 1002);
            nome = f("NOME_MATERIAL").asString();
            semMudancas(j);
        }, std::nullopt);
        return nome;
    };
    EXPECT_EQ(nomeAoEntrar(), nomeMaterial);
    conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido,"
                                  " integral) VALUES (801, 5501, 1)"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item,"
                                  " id_boletim_ocorrencia_dev, sequencial_produto) VALUES (8011, 801, 5010)"));
    conn().execute(QStringLiteral("UPDATE korva_ven.produto SET descricao_exportacao = 'CARDBOARD BOX 20 KG'"
                                  " WHERE sequencial_produto = 5010"));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_boletim_ocorrencia_dev = 801"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    EXPECT_EQ(nomeAoEntrar(), QStringLiteral("CAIXA DE PAPELAO ONDULADO 20 KG"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.container_produto (id_container_produto, numero_pedido,"
                                  " sequencial_produto) VALUES (1, 5501, 5010)"));
    EXPECT_EQ(nomeAoEntrar(), QStringLiteral("CARDBOARD BOX 20 KG"));
    EXPECT_NE(nomeMaterial, QStringLiteral("CAIXA DE PAPELAO ONDULADO 20 KG"));
}

// A category that asks for an occurrence bulletin: on an invoice with its bulletin, entering
// the purchase quantity, the unit price or the goods value warns and locks the three; without
// the bulletin they stay open; a category that asks for none never locks them.
TEST_F(EstradaDoItem, BoletimDaNotaTravaQuantidadePrecoEValor)
{
    const double nota = numeroNota(4103);
    const QVariant categoria = conn().scalar(
        QStringLiteral("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
        {nota});
    conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido,"
                                  " integral) VALUES (801, 5501, 1)"));
    struct Caso {
        int pedeBoletim;
        bool comBoletim, trava;
    };
    for (const Caso c : {Caso{0, true, false}, Caso{1, false, false}, Caso{1, true, true}}) {
        SCOPED_TRACE(testing::Message() << "asks " << c.pedeBoletim << ", bulletin " << c.comBoletim);
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = :1"
                                      " WHERE sequencial_categoria_entrada = :2"),
                       {c.pedeBoletim, categoria});
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET id_boletim_ocorrencia_dev = :1"
                                      " WHERE sequencial_nota_entrada = :2"),
                       {c.comBoletim ? QVariant(801) : QVariant(), nota});
        abreNota(nota);
        EXPECT_EQ(e().FsolicitarBoletimOcorrencia(), c.pedeBoletim);
        naJanela(false, [&](Janela& j) {
            for (const auto entra : {&Janela::DBEdit13Enter, &Janela::DBEdit3Enter, &Janela::DBEdit14Enter}) {
                if (c.trava)
                    tui::dialogs()
                        .expect(MsgKind::Warning, "pois existe Boletim de Ocorrencia vinculado na Nota de Entrada")
                        .answer(ModalResult::Ok);
                (j.*entra)();
                for (QWidget* e : {static_cast<QWidget*>(j.component<platform::ui::DBEdit>("DBEdit13")), static_cast<QWidget*>(j.component<platform::ui::DBEdit>("DBEdit3")),
                                   static_cast<QWidget*>(j.component<platform::ui::DBEdit>("DBEdit14"))})
                    EXPECT_EQ(e->isEnabled(), !c.trava) << e->objectName().toStdString();
            }
            semMudancas(j);
        }, std::nullopt);
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}

// The material search: a blocked material's row is painted red while the search is open and
// the painter goes with it; a category that asks for an occurrence bulletin offers only the
// materials of bulletin items.
TEST_F(EstradaDoItem, PesquisaDeMaterialPintaBloqueadosEFiltraPeloBoletim)
{
    const double nota = numeroNota(4103);
    const QVariant categoria = conn().scalar(
        QStringLiteral("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
        {nota});
    const QString deBoletins = conn()
                                   .scalar(QStringLiteral("SELECT LISTAGG(m, ',') WITHIN GROUP (ORDER BY m) FROM"
                                                          " (SELECT DISTINCT p.codigo_material m"
                                                          " FROM korva_ven.boletim_ocorrencia_dev_item bi"
                                                          " JOIN korva_ven.produto p ON p.sequencial_produto = bi.sequencial_produto)"))
                                   .toString();
    ASSERT_FALSE(deBoletins.isEmpty());
    for (int pedeBoletim : {0, 1}) {
        SCOPED_TRACE(pedeBoletim);
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = :1"
                                      " WHERE sequencial_categoria_entrada = :2"),
                       {pedeBoletim, categoria});
        abreNota(nota);
        QStringList oferecidos;
        QColor corBloqueado;
        naJanela(true, [&](Janela& j) {
            tui::modal().when(QStringLiteral("F_PesquisaGlobal2"), [&](Form& p) {
                auto& d = static_cast<TF_PesquisaGlobal2&>(p);
                EXPECT_TRUE(bool(d.DBGrid1()->onCustomDrawCell));
                platform::db::Query& q = d.Query();
                int linha = 0;
                for (q.first(); !q.eof(); q.next(), ++linha) {
                    oferecidos << q.fieldByName(QStringLiteral("Código")).asString();
                    if (q.fieldByName(QStringLiteral("Código")).asInteger() == 1004) {
                        platform::ui::CellStyle estilo;
                        d.DBGrid1()->onCustomDrawCell(platform::ui::GridRow(q, linha), *d.DBGrid1()->column(0), estilo);
                        corBloqueado = estilo.text;
                    }
                }
                return ModalResult::Cancel;
            });
            EXPECT_TRUE(j.component<platform::ui::SpeedButton>("b_fornecedor")->isEnabled());
            j.component<platform::ui::SpeedButton>("b_fornecedor")->click();
            const QStringList erros = tui::takeErrors();
            EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
            EXPECT_FALSE(bool(F_PesquisaGlobal2->DBGrid1()->onCustomDrawCell)) << "the painter goes with the search";
            semMudancas(j);
        }, std::nullopt);
        if (pedeBoletim == 0) {
            EXPECT_TRUE(oferecidos.contains(QStringLiteral("1004")));
            EXPECT_EQ(corBloqueado, QColor(Qt::red)) << "the blocked detergent";
        } else {
            ASSERT_FALSE(oferecidos.isEmpty());
            for (const QString& m : oferecidos)
                EXPECT_TRUE(deBoletins.split(u',').contains(m)) << m.toStdString();
        }
    }
    platform::ui::CellStyle comum;
    comum.selected = false;
    EXPECT_FALSE(comum.text.isValid());
}

// verifica_situacao takes the three codes and then its flags in this order: pergunta,
// atualiza_base, atualiza_valor_imposto, atualiza_base_ipi, atualiza_valor_ipi,
// atualiza_base_pis_cofins, atualiza_base_iss, atualiza_valor_pis, atualiza_valor_cofins,
// atualiza_valor_iss, atualiza_valor_desoneracao: each position, set alone, overwrites only
// its own column.
TEST_F(EstradaDoItem, VerificaSituacaoRecebeAsFlagsNaOrdem)
{
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL"));
    abreNota(numeroNota(4103));
    struct Posicao {
        const char* coluna;   // nullptr: nothing of the computed columns changes
        double esperado;
    };
    // goods 1000.00 without shares or freight; ICMS 00 at 17 %, IPI 00 at 5 %, PIS/COFINS 50
    const Posicao posicoes[] = {{nullptr, 0},          {"BASE_CALCULO_ICMS", 1000}, {"VALOR_ICMS_NFE", 56.67},
                                {"BASE_CALCULO_IPI", 1000}, {"VALOR_IPI_NFE", 16.67}, {"BASE_CALCULO_PIS", 1000},
                                {"BASE_CALCULO_ISS", 1000}, {"VALOR_PIS_NFE", 5.5},    {"VALOR_COFINS_NFE", 25.33},
                                {"VALOR_ISS", 16.67},       {nullptr, 0}};
    const char* colunas[] = {"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_IPI", "VALOR_IPI_NFE",
                             "BASE_CALCULO_PIS",  "BASE_CALCULO_ISS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "VALOR_ISS"};
    naJanela(false, [&](Janela& j) {
        for (int p = 0; p < 11; ++p) {
            for (const char* c : colunas)
                f(c).setAsFloat(std::string_view(c).starts_with("BASE") ? 333.33 : 1);
            f("ALIQUOTA_ISS").setAsFloat(5);
            bool b[11] = {};
            b[p] = true;
            j.verifica_situacao(f("CODIGO_SITUACAO_TRIBUTARIA").asString(), f("SITUACAO_TRIBUTARIA_IPI").asString(),
                                f("SITUACAO_TRIBUTARIA_PIS").asString(), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                                b[8], b[9], b[10]);
            for (const char* c : colunas) {
                const bool dela = posicoes[p].coluna && std::string_view(c) == posicoes[p].coluna;
                const double antes = std::string_view(c).starts_with("BASE") ? 333.33 : 1;
                EXPECT_NEAR(f(c).asFloat(), dela ? posicoes[p].esperado : antes, 0.005) << "position " << p << ": " << c;
            }
        }
        semMudancas(j);
    }, std::nullopt);
}

// The document's ICMS and IPI rates of a stored item follow the item's rates.
TEST_F(EstradaDoItem, AliquotasDoDocumentoGravadasDasAliquotasDoItem)
{
    abreNota(numeroNota(4103));
    ASSERT_TRUE(item().locate(QStringLiteral("CODIGO_MATERIAL"), 1002));
    const double sequencial = f("SEQUENCIAL_ITEM_ENTRADA").asFloat();
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](Form& janela) {
        auto& j = static_cast<Janela&>(janela);
        tui::showActive(&j);
        f("ICMS").setAsFloat(12);
        f("IPI").setAsFloat(5);
        j.B_GravaClick();
        j.hide();
        return ModalResult::Cancel;
    });
    itens().b_modifica_itemClick();
    EXPECT_DOUBLE_EQ(armazenado(sequencial, "aliquota_icms_nfe").toDouble(), 12);
    EXPECT_DOUBLE_EQ(armazenado(sequencial, "aliquota_ipi_nfe").toDouble(), 5);
}

} // namespace
