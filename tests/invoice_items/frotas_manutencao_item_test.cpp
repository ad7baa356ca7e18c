// The fleet and maintenance destinations of an item's distribution on the demo database:
// which groups the detail dialog shows for a material and a category, its searches of
// vehicles, industrial objects and maintenance orders, the checks when their fields are
// left, the fuel and maintenance-order checks before a row is stored, and a new row of an
// invoice bought for a maintenance order starting on that order.
#include "tests/invoice_items/EditorItemFixture.h"

#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <QDate>

namespace {

using Detalhe = TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

// Each test opens the item editor through noItem and works on a row either in the dialog opened by
// novaLinha or on the query directly. The modal dialogs are scripted first and then opened by a
// click, because the click does not return until its dialog is closed.
class FrotasDoItem : public EditorItem {
protected:
    void SetUp() override
    {
        EditorItem::SetUp();
        // The search form is reached through a global pointer, so one is made here if none exists
        // yet. The fixture owns it; the global merely borrows it.
        if (!F_PesquisaGlobal)
            pesquisa = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisa.get();
    }
    void TearDown() override
    {
        // The global is cleared when it points at the fixture's own form, which dies with the
        // fixture. A form that existed before SetUp leaves `pesquisa` null, so the comparison
        // fails and the global stays as it was.
        if (F_PesquisaGlobal == pesquisa.get())
            F_PesquisaGlobal = nullptr;
        EditorItem::TearDown();
    }
    // The item editor on the item of `material` of invoice `numero`, with the steps run inside it.
    void noItem(int numero, int material, const std::function<void(Janela&, DistribuicaoItem&)>& passos)
    {
        abreNota(numeroNota(numero));
        // A failed ASSERT leaves this helper and not the calling test: the steps are then not run,
        // while the test carries on with its next statement.
        ASSERT_TRUE(item().locate(QStringLiteral("CODIGO_MATERIAL"), material));
        naJanela(false, [&](Janela& j) { passos(j, j.Distribuicao()); semMudancas(j); }, std::nullopt);
    }
    // The detail dialog opened by "Adiciona" on a new row, the steps run inside it; the
    // dialog is then left (the row not stored unless the steps stored it).
    void novaLinha(DistribuicaoItem& dist, const std::function<void(Detalhe&, platform::db::Query&)>& passos)
    {
        // The handler has to be registered before the click at the end, since the dialog opens and
        // closes inside that click. The steps receive the distribution query as well as the
        // dialog, so they can set fields without going through the controls.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](Form& f) {
            auto& dlg = static_cast<Detalhe&>(f);
            tui::showActive(&dlg);
            passos(dlg, dist.Q_Objeto_Custo_Empenho());
            // Steps that stored the row have already ended its editing, and there is nothing to
            // cancel. A row still in edit is dropped here, so that it does not stay pending in the
            // editor.
            if (dist.Q_Objeto_Custo_Empenho().isEditing())
                dist.Q_Objeto_Custo_Empenho().cancel();
            return ModalResult::Cancel;
        });
        dist.b_add_obj_custo_empenhoClick();
    }
    // The rows of the search the next click opens, as "first column: second column", and
    // the row whose first column is `escolha` chosen (none: the search is cancelled).
    QStringList pesquisa_(const std::function<void()>& clique, const QVariant& escolha = {})
    {
        QStringList linhas;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal&>(p);
            // The query is reopened with the wildcard "%" as the search word, so the list shows
            // what the search's own conditions let through, not what some typed text narrows it
            // to.
            s.Query().close();
            s.Query().paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%"));
            s.Query().open();
            for (s.Query().first(); !s.Query().eof(); s.Query().next())
                linhas << s.Query().field(0).asString() + QStringLiteral(": ") + s.Query().field(1).asString();
            // A null choice still returns the list of rows, but closes the search as cancelled;
            // this is how a test checks that an abandoned search leaves the row alone.
            if (escolha.isNull())
                return ModalResult::Cancel;
            // The row is located by the name of whatever the first column is, so the same helper
            // serves vehicles chosen by description and orders chosen by number.
            EXPECT_TRUE(s.Query().locate(s.Query().field(0).fieldName(), escolha));
            return ModalResult::Ok;
        });
        clique();
        return linhas;
    }
    QString campo(platform::db::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); }
    // Opening dates are worked out from today, because the expected orders lie a fixed number of
    // days back: diasAtras(2) is the day before yesterday as day/month/year text.
    static QString diasAtras(int dias) { return QDate::currentDate().addDays(-dias).toString(QStringLiteral("dd/MM/yyyy")); }
    // Stays null when a search form already existed at SetUp.
    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
};

} // namespace

TEST_F(FrotasDoItem, GruposDoDetalheSeguemOMaterialEACategoria)
{
    // One invoice item with the visibility it should give: `bem` is the asset field DBEdit4, the
    // next three are the dialog's group boxes, and the last two are columns of the distribution
    // grid.
    struct Caso {
        const char* nome;
        int nota, material;
        const char* categoria;   // a change of the invoice's category before it is opened
        bool bem, frotas, industrial, ordemFrotas;
        bool colunasCombustivel, colunasOrdem;
    };
    // The last two cases repeat the first two with one category setting turned off. Without the
    // asset demand, diesel loses the asset field, the "Frotas" group and the fuel columns, but
    // keeps the fleet order group. Without the order demand, the bearings lose the industrial
    // group while the order columns stay.
    const Caso casos[] = {
        {"diesel da frota", 4161, 1021, "", true, true, false, true, true, true},
        {"rolamentos da manutencao", 4162, 1022, "", false, false, true, false, false, true},
        {"luvas sem frota nem ordens", 4148, 1008, "", false, false, false, false, false, false},
        {"diesel sem pedir o bem", 4161, 1021, "informar_equipamento_item = 0", false, false, false, true, false, true},
        {"categoria sem exigir ordens", 4162, 1022, "exige_os_mnt_aplicacao_direta = 0", false, false, false, false, false,
         true},
    };
    int alturaSemFrotas = 0, alturaComFrotas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Changes made by one case would carry over to the next, so both categories are first put
        // back to a known state: 60 asks for the asset, 61 does not, and both demand maintenance
        // orders. The case's own change is applied on top.
        conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET informar_equipamento_item ="
                                      " DECODE(sequencial_categoria_entrada, 60, 1, 0), exige_os_mnt_aplicacao_direta = 1"
                                      " WHERE sequencial_categoria_entrada IN (60, 61)"));
        if (*c.categoria)
            conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET %1 WHERE sequencial_categoria_entrada IN"
                                          " (60, 61)").arg(QString::fromLatin1(c.categoria)));
        noItem(c.nota, c.material, [&](Janela& j, DistribuicaoItem& dist) {
            // The fuel family follows the material alone: it stays true for 1021 in the fourth
            // case, although the category there hides the fuel columns.
            EXPECT_EQ(j.MaterialFamiliaCombustivel(), c.material == 1021);
            platform::ui::Grid& g = *dist.cxGridDistribuicaoDBTableView1;
            EXPECT_EQ(g.column(QStringLiteral("QUANTIDADE_COMBUSTIVEL"))->visible, c.colunasCombustivel);
            EXPECT_EQ(g.column(QStringLiteral("KM_ATUAL"))->visible, c.colunasCombustivel);
            // the invoice keeps the demand it was entered with
            EXPECT_EQ(g.column(QStringLiteral("NUM_OS_SERVICO"))->visible, c.colunasOrdem);
            EXPECT_EQ(g.column(QStringLiteral("QUANTIDADE_OS_MANUTENCAO"))->visible, c.colunasOrdem);
            novaLinha(dist, [&](Detalhe& dlg, platform::db::Query&) {
                EXPECT_EQ(dlg.component<platform::ui::DBEdit>("DBEdit4")->isVisible(), c.bem);
                EXPECT_EQ(dlg.component<platform::ui::GroupBox>("gpbFrotas")->isVisible(), c.frotas);
                EXPECT_EQ(dlg.MostraFrotas(), c.frotas);
                EXPECT_EQ(dlg.component<platform::ui::GroupBox>("grpManutencaoIndustrial")->isVisible(), c.industrial);
                EXPECT_EQ(dlg.MostraManutencaoIndustrial(), c.industrial);
                EXPECT_EQ(dlg.component<platform::ui::GroupBox>("gpOrdemServicoFrotas")->isVisible(), c.ordemFrotas);
                (c.frotas ? alturaComFrotas : alturaSemFrotas) = dlg.height();
                // The fuel quantity field is expected to be enabled in all cases, including those
                // in which the "Frotas" group is hidden.
                EXPECT_TRUE(dlg.component<platform::ui::DBEdit>("edtQuantidadeComb")->isEnabled());
            });
        });
    }
    // the group "Frotas" makes the dialog taller
    EXPECT_GT(alturaComFrotas, alturaSemFrotas);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, PesquisasDeBensEOrdensDeServico)
{
    noItem(4161, 1021, [&](Janela&, DistribuicaoItem& dist) {
        novaLinha(dist, [&](Detalhe& dlg, platform::db::Query& q) {
            // a fleet order needs the vehicle first
            tui::dialogs().expect(MsgKind::Warning, "É Necessário Infromar o Bem!");
            // The handler shows its warning and then aborts by exception, so the expected message
            // is queued first and the exception caught here. The row stays in edit for the steps
            // that follow.
            EXPECT_THROW(dlg.b_OrdemServicoFrotasClick(), platform::db::Abort);
            // active vehicles (with plate) and the plant's industrial objects; the inactive
            // truck CM-13 and assets of neither kind are left out
            dlg.component<platform::ui::DBEdit>("DBEdit1")->setReadOnly(true);
            // The choice is made by description, the first column of this search, while the row
            // receives the code from the second column as well: choosing truck 12 must give CM-12.
            EXPECT_EQ(pesquisa_([&] { dlg.b_equipamentoClick(); }, QStringLiteral("CAMINHAO TRUCK REFRIGERADO 12")),
                      (QStringList{"CAMINHAO TRUCK REFRIGERADO 12: CM-12", "COMPRESSOR DA CAMARA FRIA 03: CF-03"}));
            EXPECT_EQ(campo(q, "CODIGO_BEM"), QStringLiteral("CM-12"));
            EXPECT_EQ(campo(q, "DESCRICAO_BEM"), QStringLiteral("CAMINHAO TRUCK REFRIGERADO 12"));
            // the truck's open fleet orders only
            EXPECT_EQ(pesquisa_([&] { dlg.b_OrdemServicoFrotasClick(); }, 8801),
                      (QStringList{"8801: " + QDate::currentDate().addDays(-2).toString(QStringLiteral("dd/MM/yyyy"))}));
            EXPECT_EQ(campo(q, "NUM_OS_FROTAS"), QStringLiteral("8801"));
            // For a fleet order the description field holds the opening date, not a text.
            EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), diasAtras(2));
            // the open industrial orders, newest first
            QStringList industriais = pesquisa_([&] { dlg.b_pesquisaOrdemServicoFrotasClick(); }, 9901);
            EXPECT_EQ(industriais,
                      (QStringList{"9902: REVISAO DO TUNEL DE CONGELAMENTO", "9901: TROCA DE ROLAMENTOS DO COMPRESSOR 2"}));
            EXPECT_EQ(campo(q, "NUM_OS_MANUTENCAO_INDUSTRIAL"), QStringLiteral("9901"));
            // Both kinds of order share this description field, so the later choice replaces the
            // date of order 8801 with the industrial order's text. The two order numbers have
            // separate fields, and 8801 is still there in the last check.
            EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), QStringLiteral("TROCA DE ROLAMENTOS DO COMPRESSOR 2"));
            // a search left without a choice changes nothing
            pesquisa_([&] { dlg.b_OrdemServicoFrotasClick(); });
            EXPECT_EQ(campo(q, "NUM_OS_FROTAS"), QStringLiteral("8801"));
        });
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, SaidasDoBemEDasOrdensDeServico)
{
    // One asset code typed into the row, with the message, description and cost object its exit
    // should leave.
    struct Bem {
        const char* nome;
        // The effect stays for the cases after it, so the order of the table matters.
        const char* antes;       // SQL run first
        const char* codigo;
        bool objetoLivre;        // the cost-object field is editable
        const char* erro;        // empty: accepted
        const char* descricao;
        const char* objeto;      // the row's cost object afterwards
    };
    // Asset 522 shows the dependence between cases: it is moved to company 1 and accepted, moved
    // to company 7 and refused, then accepted again once company 1 is registered as a branch of 7.
    // In the last case the asset itself is found, so its description stays even though the missing
    // cost object makes the exit abort.
    const Bem bens[] = {
        {"caminhao ativo", "", "CM-12", false, "", "CAMINHAO TRUCK REFRIGERADO 12", ""},
        {"objeto da industria", "", "CF-03", false, "", "COMPRESSOR DA CAMARA FRIA 03", ""},
        {"caminhao inativo", "", "CM-13", false, "ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!", "", ""},
        {"bem de outro tipo", "", "TR-01", false, "ATENÇÃO: O Bem não foi localizado !", "", ""},
        {"bem que nao existe", "", "ZZ-99", false, "ATENÇÃO: O Bem não foi localizado !", "", ""},
        // the demo assets belong to company 2, a branch of company 1; those of the company
        // itself count, and so do those of a company that company 1 is a branch of
        {"bem da propria empresa", "UPDATE korva_fis.bem SET codigo_empresa = 1 WHERE id_bem = 522", "CF-03", false, "",
         "COMPRESSOR DA CAMARA FRIA 03", ""},
        {"bem de empresa sem laco", "UPDATE korva_fis.bem SET codigo_empresa = 7 WHERE id_bem = 522", "CF-03", false,
         "ATENÇÃO: O Bem não foi localizado !", "", ""},
        {"bem da matriz", "INSERT INTO korva_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (7, 1)", "CF-03", false,
         "", "COMPRESSOR DA CAMARA FRIA 03", ""},
        // the asset's cost object comes with it while the field is free; none is 0, refused
        {"objeto de custo do caminhao", "", "CM-12", true, "", "CAMINHAO TRUCK REFRIGERADO 12", "10"},
        {"caminhao sem objeto de custo", "UPDATE korva_fro.equipamento SET ativo_inativo = 'A' WHERE codigo_equipamento = 13",
         "CM-13", true, "Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!",
         "CAMINHAO TOCO 13", "0"},
    };
    // One pair of order numbers on the row, with the warning, the description and the numbers that
    // should remain after the exit.
    struct Ordem {
        const char* nome;
        const char* bem;
        QVariant frotas, industrial;
        const char* aviso;
        QString descricao;
        QVariant frotasDepois, industrialDepois;
    };
    // Refusals differ in what they leave behind. A fleet order that is not found (8803, 8802) is
    // cleared, but 8801 without a vehicle keeps its number. Zero without a vehicle counts as no
    // order and passes. On the industrial side the closed order 9903 is accepted, and the unknown
    // 4242 is cleared without a message.
    const Ordem ordens[] = {
        {"ordem aberta do caminhao", "CM-12", 8801, {}, "", diasAtras(2), 8801, {}},
        {"ordem de outro veiculo", "CM-12", 8803, {}, "ATENÇÃO! Ordem de Serviço não localizado.", "", {}, {}},
        {"ordem encerrada", "CM-12", 8802, {}, "ATENÇÃO! Ordem de Serviço não localizado.", "", {}, {}},
        {"ordem sem o bem", "", 8801, {}, "É Necessário Infromar o Bem!", "", 8801, {}},
        {"sem ordem e sem bem", "", 0, {}, "", "", 0, {}},
        {"ordem vazia", "", {}, {}, "", "", {}, {}},
        {"ordem industrial", "", {}, 9901, "", "TROCA DE ROLAMENTOS DO COMPRESSOR 2", {}, 9901},
        {"ordem industrial encerrada", "", {}, 9903, "", "LUBRIFICACAO DA NORIA", {}, 9903},
        {"ordem industrial que nao existe", "", {}, 4242, "", "", {}, {}},
    };
    // The exits run one by one on a new row, the dialog not shown (no focus moves between them).
    noItem(4161, 1021, [&](Janela&, DistribuicaoItem& dist) {
        Detalhe& dlg = dist.Detalhe();
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        // The button that normally opens the dialog is not used here, so the dialog is given the
        // distribution query by hand before its exits are called.
        dlg.setMainTable(&q);
        // One appended row serves both tables of cases; it is never posted.
        q.append();
        {
            // commitment 3101 takes cost objects 10 and 11 of company 1
            dlg.setPlano_contas_unificado(0);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
            for (const Bem& c : bens) {
                SCOPED_TRACE(c.nome);
                if (*c.antes)
                    conn().execute(QString::fromLatin1(c.antes));
                // The cost object and description left by the previous case are wiped, so that the
                // values checked below come from this exit.
                q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
                q.fieldByName(QStringLiteral("DESCRICAO_BEM")).clear();
                // The read-only state decides whether the asset brings its cost object: CM-12
                // leaves the field empty when it is read-only and fills in 10 when it is free.
                dlg.component<platform::ui::DBEdit>("DBEdit1")->setReadOnly(!c.objetoLivre);
                q.fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(QString::fromLatin1(c.codigo));
                if (*c.erro) {
                    // The cost object message is a warning and the asset messages are errors, so
                    // the kind is taken from how the text begins. These texts have accents and are
                    // read as UTF-8; the codes and descriptions are plain ASCII.
                    const bool aviso = QString::fromUtf8(c.erro).startsWith(QStringLiteral("Objeto"));
                    tui::dialogs().expect(aviso ? MsgKind::Warning : MsgKind::Error, QString::fromUtf8(c.erro));
                    EXPECT_THROW(dlg.DBEdit4Exit(), platform::db::Abort);
                } else {
                    EXPECT_NO_THROW(dlg.DBEdit4Exit());
                }
                EXPECT_EQ(campo(q, "DESCRICAO_BEM"), QString::fromLatin1(c.descricao));
                EXPECT_EQ(campo(q, "CODIGO_OBJETO_CUSTO"), QString::fromLatin1(c.objeto));
            }
            for (const Ordem& c : ordens) {
                SCOPED_TRACE(c.nome);
                q.fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(QString::fromLatin1(c.bem));
                q.fieldByName(QStringLiteral("DESC_ORDEM_SERVICO")).clear();
                // Both numbers are written in each case, a null one included, so nothing is left
                // over from the case before.
                q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).setValue(c.frotas);
                q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setValue(c.industrial);
                // The industrial exit runs when the case has an industrial number, otherwise the
                // fleet exit. The case with neither number therefore goes through the fleet exit.
                const auto saida = [&] {
                    if (!c.industrial.isNull())
                        dlg.DBEditNROSExit();
                    else
                        dlg.DBEdit6Exit();
                };
                if (*c.aviso) {
                    tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
                    EXPECT_THROW(saida(), platform::db::Abort);
                } else {
                    EXPECT_NO_THROW(saida());
                }
                EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), c.descricao);
                // Compared as text, a null value becomes an empty string and a zero becomes "0",
                // so the check tells a cleared order from one left at zero.
                EXPECT_EQ(q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).value().toString(), c.frotasDepois.toString());
                EXPECT_EQ(q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).value().toString(),
                          c.industrialDepois.toString());
            }
        }
        // The shared row is discarded before the steps end, so the editor is left without a
        // pending row.
        q.cancel();
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, CombustivelPedeQuantidadeEQuilometragem)
{
    struct Caso {
        QVariant quantidade, km;
        bool aceita;
    };
    // Both fields must be filled, and the odometer has to reach a whole kilometre: 120 with 0.5 is
    // refused and 120 with 1 passes. The accepted pair must stay last, because its values are the
    // ones stored after the loop.
    const Caso casos[] = {{QVariant(), QVariant(), false}, {0, 1500, false}, {120, 0, false}, {120, 0.5, false}, {120, 1, true}};
    noItem(4161, 1021, [&](Janela&, DistribuicaoItem& dist) {
        novaLinha(dist, [&](Detalhe& dlg, platform::db::Query& q) {
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(720);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
            // Assigning the field in code moves no focus, so the exit of the commitment field is
            // called explicitly.
            dlg.DBEdit2Exit();
            // Vehicle and fleet order are filled in beforehand, so that the fuel fields are what
            // is left for the check to refuse.
            q.fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(QStringLiteral("CM-12"));
            q.fieldByName(QStringLiteral("NUM_OS_FROTAS")).setAsFloat(8801);
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.quantidade.toString().toStdString() + "/" + c.km.toString().toStdString());
                q.fieldByName(QStringLiteral("QUANTIDADE_COMBUSTIVEL")).setValue(c.quantidade);
                q.fieldByName(QStringLiteral("KM_ATUAL")).setValue(c.km);
                if (!c.aceita) {
                    tui::dialogs().expect(MsgKind::Warning, "O Material pertence a um Grupo da Família combustível. \r\n"
                                                            "Os campos Quantidade e KM Atual são obrigatórios!");
                    // The refused post leaves the row in edit, which lets the next case overwrite
                    // the two fields on the same row.
                    EXPECT_THROW(q.post(), platform::db::Abort);
                }
            }
            // Stores the row with the last case's values, 120 and 1; the list is read back below
            // to confirm them.
            dlg.B_GravaClick();
        });
        // the stored row shows the fleet order's opening in the list
        dist.AbreLista();
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        ASSERT_EQ(q.recordCount(), 1);
        // The list has a single order column for both kinds. Here it carries the fleet number; for
        // a row with an industrial order it carries that one.
        EXPECT_EQ(campo(q, "NUM_OS_SERVICO"), QStringLiteral("8801"));
        EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), diasAtras(2));
        EXPECT_EQ(campo(q, "CODIGO_BEM"), QStringLiteral("CM-12"));
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_COMBUSTIVEL")).asFloat(), 120);
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, OrdemDeManutencaoDaCategoriaAntesDeGravar)
{
    const char* const semOrdem = "Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!";
    const char* const semQuantidade = "Atenção! A categoria exige que seja informada a quantidade executada";
    const char* const foraDasCompras = "que esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!";
    struct Caso {
        const char* nome;
        const char* antes;
        QVariant ordem, quantidade;
        const char* aviso;   // empty: accepted
    };
    // A zero order counts as missing, just like a null one. Order 9902 appears twice: it is
    // refused while the invoice's purchases are tied to another order, and accepted once that tie
    // is removed. The update is not undone, so this case has to come last.
    const Caso casos[] = {
        {"sem ordem", "", {}, 4, semOrdem},
        {"ordem zero", "", 0, 4, semOrdem},
        {"sem quantidade", "", 9901, 0, semQuantidade},
        {"ordem que nao esta nas compras da nota", "", 9902, 4, foraDasCompras},
        {"ordem das compras da nota", "", 9901, 4, ""},
        // an invoice without purchase orders tied to maintenance orders takes any order
        {"nota sem compras de ordens", "UPDATE korva_mat.solicitacao_compra SET sequencial_ordem_servico = NULL"
                                      " WHERE id_solicitacao_compra = 5061", 9902, 4, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.antes)
            conn().execute(QString::fromLatin1(c.antes));
        // The editor is opened anew for each case, after the SQL has run, so it works on the
        // changed purchases.
        noItem(4162, 1022, [&](Janela&, DistribuicaoItem& dist) {
            novaLinha(dist, [&](Detalhe& dlg, platform::db::Query& q) {
                q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
                dlg.DBEdit2Exit();
                // A new row of this invoice already starts with order 9901 and quantity 4, so the
                // case's values are written even when null; otherwise the missing order would
                // never be tested.
                q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setValue(c.ordem);
                q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).setValue(c.quantidade);
                if (*c.aviso) {
                    tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
                    EXPECT_THROW(q.post(), platform::db::Abort);
                } else {
                    EXPECT_NO_THROW(q.post());
                    // Takes back the accepted row, so that no distribution is left for the next
                    // case. The row is no longer in edit at this point, and novaLinha has nothing
                    // to cancel.
                    q.cancelUpdates();
                }
            });
        });
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, NovaLinhaComecaNaOrdemDasComprasDaNota)
{
    noItem(4162, 1022, [&](Janela& j, DistribuicaoItem& dist) {
        novaLinha(dist, [&](Detalhe& dlg, platform::db::Query& q) {
            EXPECT_EQ(campo(q, "NUM_OS_MANUTENCAO_INDUSTRIAL"), QStringLiteral("9901"));
            // The proposed quantity equals the item's 4 bearings, so a single row saved as
            // proposed already covers the whole item.
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).asFloat(), 4);
            EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), QStringLiteral("TROCA DE ROLAMENTOS DO COMPRESSOR 2"));
            EXPECT_EQ(j.Q_VerificaOrdemServicoIndustrial().recordCount(), 1);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsString(QStringLiteral("3101"));
            dlg.DBEdit2Exit();
            // The row is saved with the proposed order and quantity untouched, which shows that
            // the defaults alone pass the category's checks.
            dlg.B_GravaClick();
        });
        dist.AbreLista();
        platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(campo(q, "NUM_OS_SERVICO"), QStringLiteral("9901"));
        EXPECT_EQ(campo(q, "DESC_ORDEM_SERVICO"), QStringLiteral("TROCA DE ROLAMENTOS DO COMPRESSOR 2"));
    });
    // the stored row, opened again, keeps its own order
    conn().execute(QStringLiteral("UPDATE korva_mat.objeto_custo_item_entrada SET num_os_manutencao_industrial = 9902,"
                                  " quantidade_os_manutencao = 1 WHERE codigo_material = 1022"));
    // Order 9902 and quantity 1 were chosen to differ from the proposed 9901 and 4: if the
    // defaults were applied again on opening a stored row, both checks below would fail.
    noItem(4162, 1022, [&](Janela&, DistribuicaoItem& dist) {
        // novaLinha cannot be used because it clicks "Adiciona"; this dialog is opened by the
        // modify button, on the existing row.
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"), [&](Form& f) {
            tui::showActive(&f);
            platform::db::Query& q = dist.Q_Objeto_Custo_Empenho();
            EXPECT_EQ(campo(q, "NUM_OS_MANUTENCAO_INDUSTRIAL"), QStringLiteral("9902"));
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).asFloat(), 1);
            q.cancel();
            return ModalResult::Cancel;
        });
        dist.b_modify_obj_custo_empenhoClick();
    });
    // with no purchase order tied to a maintenance order a new row starts empty
    conn().execute(QStringLiteral("DELETE FROM korva_mat.ordem_compra_entregue WHERE numero_ordem_compra = 506"));
    // The row stored earlier in the test is removed too, so the new row is added to an empty
    // distribution.
    conn().execute(QStringLiteral("DELETE FROM korva_mat.objeto_custo_item_entrada WHERE codigo_material = 1022"));
    noItem(4162, 1022, [&](Janela&, DistribuicaoItem& dist) {
        novaLinha(dist, [&](Detalhe&, platform::db::Query& q) {
            // Without a proposal the fields are null, not zero.
            EXPECT_TRUE(q.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).isNull());
            EXPECT_TRUE(q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).isNull());
        });
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

TEST_F(FrotasDoItem, QuantidadeDasOrdensConfereComADoItem)
{
    // The invoice keeps its category's demand for orders: the rows' order quantities must add
    // up to the item's 4 bearings.
    struct Caso {
        const char* quantidades;   // the rows' QUANTIDADE_OS_MANUTENCAO, 300.00 each
        bool aceita;
    };
    // The sum is what counts, not the number of rows: 4 and 1 + 3 both match the item. The refused
    // cases cover both sides, 3 being too little and 2 + 3 = 5 too much.
    const Caso casos[] = {{"4", true}, {"1 3", true}, {"3", false}, {"2 3", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantidades);
        // Rows of the previous case would add to the sums, so each case starts from an empty
        // distribution.
        conn().execute(QStringLiteral("DELETE FROM korva_mat.objeto_custo_item_entrada WHERE codigo_material = 1022"));
        const QStringList quantidades = QString::fromLatin1(c.quantidades).split(u' ');
        // The value is 600 divided by the number of rows: one row carries 600, two carry 300 each.
        // The money thus totals 600 in each case, and what varies is the order quantity.
        for (const QString& q : quantidades)
            conn().execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                          " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empenho, valor,"
                                          " num_os_manutencao_industrial, quantidade_os_manutencao)"
                                          " VALUES (korva_mat.sq_objeto_custo_item_entrada.NEXTVAL, :1, 1022, 1, '3101', :2, 9901, :3)"),
                           {numeroNota(4162), 600.0 / quantidades.size(), q.toDouble()});
        // The rows are inserted before the editor opens, so it loads them as an already stored
        // distribution.
        noItem(4162, 1022, [&](Janela& j, DistribuicaoItem&) {
            if (!c.aceita)
                tui::dialogs().expect(MsgKind::Error, "da ordem de serviço na distribuição não confere com a \r\nquantidade do item ( 4 )");
            // This check reports a mismatch by returning false after its message, unlike the row
            // checks above, which abort by exception.
            EXPECT_EQ(j.Itens().Verifica_RateioItem(), c.aceita);
        });
    }
    EXPECT_TRUE(tui::dialogs().allAnswered());
}
