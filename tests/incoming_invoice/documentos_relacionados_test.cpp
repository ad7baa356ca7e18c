// The related documents of an invoice on the demo database: the tab's type rule, the relate
// dialog's pages (incoming and outgoing invoices, whole romaneios, cattle receipts, producer
// notes typed by hand, CT-e) with the editor's save checks, and what a save leaves behind.
#include "incoming_invoice/documentos/AbasDocumentos.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/documentos/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "incoming_invoice/documentos/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/Rotinas.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

namespace {

const char* const NomeDialogo = "F_Nota_entrada_Detalhe_Documento_Referenciados_Novo";

class DocumentosRelacionados : public korva::test::EditorDaLista {
protected:
    void antesDaLista() override
    {
        RegistraAbasDocumentos();
        pesquisa2 = std::make_unique<TF_PesquisaGlobal2>(nullptr);
        F_PesquisaGlobal2 = pesquisa2.get();
    }
    void TearDown() override
    {
        EditorDaLista::TearDown();
        F_PesquisaGlobal2 = nullptr;
        pesquisa2.reset();
    }
    // The editor on invoice k, shown as "&Altera" shows it.
    AbaDocumentosRelacionados& naNota(qint64 k)
    {
        notaEmPapel(k);
        AbaDocumentosRelacionados* aba = AbaDocumentosRelacionados::DoEditor(editorNaNota(k));
        EXPECT_NE(aba, nullptr);
        aba->ativaDesativaTela(true);
        return *aba;
    }
    int relacoes(qint64 nota, const QString& condicao = QStringLiteral("1 = 1"))
    {
        return conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = :1 AND ")
                        + condicao,
                    {nota})
            .toInt();
    }
    // Runs the relate dialog for a new row (or the current one): its show step, then f.
    void noDialogo(AbaDocumentosRelacionados& a, const std::function<void(Dialogo&)>& f, bool novo = true)
    {
        tui::modal().when(NomeDialogo, [&](platform::ui::Form& w) {
            auto& d = static_cast<Dialogo&>(w);
            d.FormShow();
            f(d);
            return ModalResult::Ok;
        });
        novo ? a.b_addDocumentosRelacionadosClick() : a.B_modificaRefClick();
        EXPECT_TRUE(tui::modal().allAnswered());
    }
    static platform::db::Field& campo(Dialogo& d, const char* nome) { return d.MainTable()->fieldByName(QString::fromLatin1(nome)); }
    // The user enters the edit, types the value and leaves: its enter and exit handlers run,
    // and the edit stays the window's active control (a save runs its pending exit).
    static void digita(platform::ui::DBEdit* e, const QString& valor)
    {
        if (e->OnEnter) e->OnEnter();
        e->field()->setAsString(valor);
        e->setFocus();
        if (e->OnExit) e->OnExit();
    }

    std::unique_ptr<TF_PesquisaGlobal2> pesquisa2;
};

TEST_F(DocumentosRelacionados, RomaneioInteiroUmaLinhaPorNotaSemApagarRelacoesDaImportacao)
{
    // Invoice 6 relates outgoing invoice 8105 and a document its XML named that was not found.
    conn().execute("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, tipo, modelo,"
                   " numero_documento) VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, 6, 'I', '55', 555)");
    AbaDocumentosRelacionados& a = naNota(6);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 2);
    EXPECT_FALSE(a.dbcomboTipo->isEnabled());
    EXPECT_FALSE(a.checkRateioManual->isEnabled());

    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("ts_nota_saida")));
        EXPECT_FALSE(d.component<platform::ui::TabSheet>(QStringLiteral("ts_nota_entrada"))->tabVisible());
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_romaneio_ns")), QStringLiteral("70"));
        d.B_GravaClick();
    });
    // One row per open invoice of the romaneio (8104 is cancelled), no row of the dialog's own.
    EXPECT_EQ(relacoes(6, QStringLiteral("tipo = 'S' AND sequencial_romaneio = 70 AND nota_saida_relacionada IN (8101, 8102, 8103)")), 3);
    EXPECT_EQ(relacoes(6, QStringLiteral("NVL(nota_saida_relacionada, 0) = 0 AND NVL(tipo, ' ') <> 'I'")), 0);
    EXPECT_EQ(relacoes(6, QStringLiteral("tipo = 'I' AND numero_documento = 555")), 1);
    EXPECT_EQ(relacoes(6), 5);
    EXPECT_EQ(a.q_DocumentosRelacionados.recordCount(), 5);

    // The romaneio again: nothing left to relate; the row stays in the dialog.
    noDialogo(a, [&](Dialogo& d) {
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_romaneio_ns")), QStringLiteral("70"));
        tui::dialogs().expect(MsgKind::Information, "Não existem notas disponíveis para o romaneio informado!");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        EXPECT_TRUE(d.MainTable()->isEditing());
        d.Cancela();
    });
    EXPECT_EQ(relacoes(6), 5);
}

TEST_F(DocumentosRelacionados, NotaSaidaPorNumeroERecusas)
{
    AbaDocumentosRelacionados& a = naNota(6);
    struct Caso {
        const char* romaneio;
        const char* numero;
        const char* mensagem;   // nullptr: related
    };
    conn().execute("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, codigo_cliente,"
                   " sequencial_romaneio, situacao) VALUES (8106, 1, 902, '2', 'NFE', 201, 71, 'A')");
    const Caso casos[] = {
        {"", "", "Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"},
        {"", "4242", "A nota de saída informada não foi localizada. Por favor, verifique os dados!"},
        {"", "902", "Existe mais de uma nota de saída cadastrada com os parametros informados. \rPor favor, localize a nota desejada"},
        {"", "903", "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {"", "910", "Documento já relacionado!"},
        {"70", "901", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        noDialogo(a, [&](Dialogo& d) {
            digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_romaneio_ns")), QString::fromLatin1(c.romaneio));
            if (c.mensagem) {
                // Typed, not found by the field's lookup: the save resolves it by its numbers.
                campo(d, "NUMERO_DOCUMENTO").setAsString(QString::fromLatin1(c.numero));
            } else {
                digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_numero_nota_ns")), QString::fromLatin1(c.numero));
                EXPECT_EQ(d.nota_saida_relacionada().toInt(), 8102);
                EXPECT_EQ(d.component<platform::ui::Label>(QStringLiteral("lbClienteNS"))->text(), QStringLiteral("FRIOS E CONGELADOS PAULISTA LTDA"));
                d.B_GravaClick();
                return;
            }
            tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
            EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
            EXPECT_TRUE(d.MainTable()->isEditing());
            d.Cancela();
        });
    }
    EXPECT_EQ(relacoes(6), 2);
    EXPECT_EQ(relacoes(6, QStringLiteral("nota_saida_relacionada = 8102 AND tipo = 'S' AND nota_entrada_relacionada IS NULL")), 1);

    // A romaneio the invoice's supplier neither carried nor received anything on.
    noDialogo(a, [&](Dialogo& d) {
        tui::dialogs().expect(MsgKind::Error, "O Romaneio informado não foi transportado pela transportadora informada na nota");
        EXPECT_THROW(digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_romaneio_ns")), QStringLiteral("5001")), platform::db::Abort);
        EXPECT_TRUE(campo(d, "SEQUENCIAL_ROMANEIO").isNull());
        d.Cancela();
    });
}

TEST_F(DocumentosRelacionados, NotaSaidaRelacionadaNaoSeAlteraEExcluirLiberaOTipo)
{
    AbaDocumentosRelacionados& a = naNota(6);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("ts_nota_saida")));
        EXPECT_FALSE(d.B_Grava()->isEnabled());
        EXPECT_FALSE(d.B_Novo()->isEnabled());
        EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("edt_romaneio_ns"))->isEnabled());
        EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("edt_numero_nota_ns"))->isEnabled());
        d.Cancela();
    }, false);
    EXPECT_FALSE(a.dbcomboTipo->isEnabled());

    tui::dialogs().expect(MsgKind::Confirmation, "Confirma exclusão do registro?").answer(ModalResult::No);
    a.b_delDocumentosRelacionadosClick();
    EXPECT_EQ(relacoes(6), 1);
    tui::dialogs().expect(MsgKind::Confirmation, "Confirma exclusão do registro?").answer(ModalResult::Yes);
    a.b_delDocumentosRelacionadosClick();
    EXPECT_EQ(relacoes(6), 0);
    EXPECT_TRUE(a.dbcomboTipo->isEnabled());
    // The kind decides the apportionment box.
    EXPECT_FALSE(platform::ui::visibleFlag(a.checkRateioManual));
}

// The tab's second menu, which no control opens, clicks the add and delete buttons only
// while they are enabled; a romaneio or outgoing invoice is never refused by its check.
TEST_F(DocumentosRelacionados, SegundoMenuClicaOsBotoesHabilitados)
{
    AbaDocumentosRelacionados& a = naNota(6);
    ASSERT_NE(a.pmDocumentosRelacionados, nullptr);
    const QList<QAction*> itens = a.pmDocumentosRelacionados->actions();
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0]->text(), QStringLiteral("Adiciona"));
    EXPECT_EQ(itens[1]->text(), QStringLiteral("Exclui"));
    for (QAction* i : itens)
        EXPECT_TRUE(i->shortcut().isEmpty()) << i->text().toStdString();

    a.ativaDesativaTela(false);
    ASSERT_FALSE(a.b_delDocumentosRelacionados->isEnabled());
    itens[0]->trigger();
    itens[1]->trigger();   // no question, no dialog
    EXPECT_TRUE(tui::modal().allAnswered());
    EXPECT_EQ(relacoes(6), 1);

    a.ativaDesativaTela(true);
    bool aberto = false;
    tui::modal().when(NomeDialogo, [&](platform::ui::Form& w) {
        aberto = true;
        static_cast<Dialogo&>(w).Cancela();
        return ModalResult::Cancel;
    });
    itens[0]->trigger();
    EXPECT_TRUE(aberto);
    tui::dialogs().expect(MsgKind::Confirmation, "Confirma exclusão do registro?").answer(ModalResult::Yes);
    itens[1]->trigger();
    EXPECT_EQ(relacoes(6), 0);

    conn().execute("UPDATE korva_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 70");
    EXPECT_TRUE(a.verificaRomaneioRelacionado(8101, 70));
    EXPECT_TRUE(a.verificaRomaneioRelacionado(QVariant(), QVariant()));
}

TEST_F(DocumentosRelacionados, RateioManualPropoeOPendenteERecusaOExcesso)
{
    // Invoice 42 (31,929.25) apportions 20,000.00 to invoice 14 and carries an import row.
    AbaDocumentosRelacionados& a = naNota(42);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 2);
    EXPECT_TRUE(a.colRateio->visible);
    EXPECT_DOUBLE_EQ(a.retornaValorPendenteRel(), 11929.25);
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_TRUE(platform::ui::visibleFlag(d.component<platform::ui::DBEdit>(QStringLiteral("DBEditValorRateio"))));
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_RATEIO").asFloat(), 11929.25);
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_fornecedor_cliente_ne")), QStringLiteral("33.444.555/0001-72"));
        EXPECT_EQ(d.component<platform::ui::Label>(QStringLiteral("lbRazaoSocialNE"))->text(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edt_numero_nota_ne")),
               conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 26").toString());
        EXPECT_EQ(d.nota_entrada_relacionada().toInt(), 26);
        campo(d, "VALOR_RATEIO").setAsFloat(11929.26);
        tui::dialogs().expect(MsgKind::Error, "Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 31929,26 ultrapassou o valor da nota Fiscal R$ 31929,25! Por Favor Verifique!");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "VALOR_RATEIO").setAsFloat(0);
        tui::dialogs().expect(MsgKind::Error, "é obrigatório preencher o Valor de Rateio!");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "VALOR_RATEIO").setAsFloat(11929.25);
        d.B_GravaClick();
    });
    EXPECT_EQ(relacoes(42, QStringLiteral("nota_entrada_relacionada = 26 AND tipo = 'E' AND valor_rateio = 11929.25")), 1);
    EXPECT_DOUBLE_EQ(a.retornaValorPendenteRel(), 0);
    EXPECT_DOUBLE_EQ(a.view_DocRelacionados->footerValue(a.colRateio).toDouble(), 31929.25);
}

TEST_F(DocumentosRelacionados, NotaEntradaPorNumeroRecusasELinhaDaImportacao)
{
    AbaDocumentosRelacionados& a = naNota(42);
    const QString numero42 = conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 42").toString();
    const QString numero14 = conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 14").toString();
    const QString numero47 = conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 47").toString();
    struct Caso {
        QString cgc, numero;
        const char* mensagem;
    };
    const Caso casos[] = {
        {QString(), QString(), "Operação não permitida! Uma nota de entrada deve ser informada!"},
        {QStringLiteral("33.444.555/0001-72"), numero42, "A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"},
        {QStringLiteral("33.444.555/0001-72"), numero14, "Documento já relacionado!"},
        {QStringLiteral("60.701.190/0001-04"), numero47, "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {QStringLiteral("60.701.190/0001-04"), QStringLiteral("1"), "A nota de entrada informada não foi localizada."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        noDialogo(a, [&](Dialogo& d) {
            campo(d, "CODIGO_FORNECEDOR").setAsString(c.cgc);
            campo(d, "NUMERO_DOCUMENTO").setAsString(c.numero);
            campo(d, "SERIE").setAsString(QStringLiteral("1"));
            campo(d, "ESPECIE").setAsString(QStringLiteral("NFE"));
            tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
            if (c.numero.isEmpty()) {
                EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
            } else {
                const double k = a.sequencial_nota(TTipo_Nota::tn_Entrada);
                if (QByteArray(c.mensagem).contains("relacionado")) {
                    // The invoice resolves; relating it again is refused.
                    EXPECT_EQ(k, 14);
                    EXPECT_FALSE(a.verificaNotaRelacionada(k, true));
                } else {
                    EXPECT_EQ(k, -1);
                }
            }
            d.Cancela();
        });
    }
    EXPECT_EQ(relacoes(42), 2);

    // The relation to invoice 14: only the apportionment value can be changed.
    a.q_DocumentosRelacionados.locate(QStringLiteral("NOTA_ENTRADA_RELACIONADA"), 14);
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("ts_nota_entrada")));
        EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("edt_numero_nota_ne"))->isEnabled());
        EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("edt_fornecedor_cliente_ne"))->isEnabled());
        EXPECT_FALSE(d.B_Novo()->isEnabled());
        EXPECT_TRUE(d.B_Grava()->isEnabled());
        campo(d, "VALOR_RATEIO").setAsFloat(15000);
        d.B_GravaClick();
    }, false);
    EXPECT_EQ(relacoes(42, QStringLiteral("nota_entrada_relacionada = 14 AND valor_rateio = 15000")), 1);

    // The import's row: not changed while the invoice is edited, but deleted.
    ASSERT_TRUE(a.q_DocumentosRelacionados.locate(QStringLiteral("TIPO"), QStringLiteral("Inconsistência")));
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).asString(), QStringLiteral("nfe não encontrada"));
    tui::dialogs().expect(MsgKind::Warning, "Não é possível alterar este registro pois não foi encontrado no sistema após a importação!");
    a.B_modificaRefClick();
    tui::dialogs().expect(MsgKind::Confirmation, "Confirma exclusão do registro?").answer(ModalResult::Yes);
    a.b_delDocumentosRelacionadosClick();
    EXPECT_EQ(relacoes(42, QStringLiteral("tipo = 'I'")), 0);
    EXPECT_EQ(relacoes(42), 1);

    // A second incoming invoice of that number, series and species, and no CNPJ typed: neither is taken.
    conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, especie,"
                   " codigo_fornecedor, situacao) SELECT 99014, codigo_empresa, nota_entrada, serie, especie, codigo_fornecedor, 'A'"
                   " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 14");
    noDialogo(a, [&](Dialogo& d) {
        campo(d, "NUMERO_DOCUMENTO").setAsString(numero14);
        campo(d, "SERIE").setAsString(QStringLiteral("1"));
        campo(d, "ESPECIE").setAsString(QStringLiteral("NFE"));
        tui::dialogs().expect(MsgKind::Information, "Existe mais de uma nota de entrada cadastrada com os parametros informados. "
                                                    "\rPor favor, localize a nota desejada pelo botão de pesquisa!");
        EXPECT_EQ(a.sequencial_nota(TTipo_Nota::tn_Entrada), -1);
        d.Cancela();
    });
    EXPECT_EQ(relacoes(42), 1);
}

TEST_F(DocumentosRelacionados, CTeDaParteLivreSeRelacionaOutroNao)
{
    AbaDocumentosRelacionados& a = naNota(18);
    // CT-e 3 of supplier 102's entity is related to another invoice already; CT-e 2 is cancelled.
    conn().execute("INSERT INTO korva_fis.cte (id_cte, codigo_empresa, serie, numero_documento, situacao, id_entidade_emitente)"
                   " VALUES (3, 1, 1, 3303, 'A', 5)");
    conn().execute("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, tipo, id_cte)"
                   " VALUES (korva_mat.sq_nota_entrada_documentos.NEXTVAL, 26, 'C', 3)");
    for (const char* id : {"3", "2"}) {
        SCOPED_TRACE(id);
        noDialogo(a, [&](Dialogo& d) {
            EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("TabCTe")));
            campo(d, "ID_CTE").setAsString(QString::fromLatin1(id));
            d.edtNumeroCTeExit();
            EXPECT_TRUE(campo(d, "NUMERO_DOCUMENTO").isNull());
            EXPECT_TRUE(campo(d, "CHAVE_ACESSO").isNull());
            d.Cancela();
        });
    }
    noDialogo(a, [&](Dialogo& d) {
        campo(d, "ID_CTE").setAsString(QStringLiteral("1"));
        d.edtNumeroCTeExit();
        EXPECT_EQ(campo(d, "NUMERO_DOCUMENTO").asInteger(), 3301);
        EXPECT_EQ(campo(d, "CHAVE_ACESSO").asString(), QStringLiteral("50261233444555000172570010000033011000033019"));
        EXPECT_EQ(campo(d, "CLIENTE_FORNECEDOR").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
        d.B_GravaClick();
    });
    EXPECT_EQ(relacoes(18, QStringLiteral("tipo = 'C' AND id_cte = 1")), 1);
    // The tab shows a CT-e's issue date, not an entry date.
    F_Nota_Entrada_Detalhe_Novo->component<platform::ui::PageControl>("PageControl1")->setActivePage(F_Nota_Entrada_Detalhe_Novo->component<platform::ui::TabSheet>("tsDocumentosRelacionados"));
    a.PageControl1Change();
    EXPECT_TRUE(a.colDataEmissao->visible);
    EXPECT_FALSE(a.colDataEntrada->visible);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("CT-e"));
    EXPECT_DOUBLE_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 350);
}

TEST_F(DocumentosRelacionados, TipoDecideRateioEFreteEMenuModificaAbreNovo)
{
    struct Caso {
        const char* tipo;
        int fechamentoFrete;
        bool rateioVisivel, freteVisivel;
    };
    const Caso casos[] = {
        {"NE", 1, true, false},
        {"NS", 0, false, false},
        {"NS", 1, false, true},
        {"CT", 1, false, false},
    };
    conn().execute("DELETE FROM korva_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = 6");
    conn().execute("UPDATE korva_mat.nota_entrada SET rateio_manual = 1 WHERE sequencial_nota_entrada = 6");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + std::to_string(c.fechamentoFrete));
        conn().execute("UPDATE korva_ven.parametros SET fechamento_frete_faturamento = :1", {c.fechamentoFrete});
        AbaDocumentosRelacionados& a = naNota(6);
        platform::db::Dataset& h = *F_Nota_Entrada_Detalhe_Novo->Cabecalho();
        h.fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).setAsString(QString::fromLatin1(c.tipo));
        h.fieldByName(QStringLiteral("RATEIO_MANUAL")).setAsInteger(1);
        a.dbcomboTipoCloseUp();
        EXPECT_TRUE(a.dbcomboTipo->isEnabled());
        EXPECT_EQ(platform::ui::visibleFlag(a.checkRateioManual), c.rateioVisivel);
        EXPECT_EQ(h.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger(), c.rateioVisivel ? 1 : 0);
        EXPECT_EQ(a.colValorFrete->visible, c.freteVisivel);
    }
    // The menu's "Modifica" adds, as "Adiciona" does.
    AbaDocumentosRelacionados& a = naNota(6);
    auto* modifica = F_Nota_Entrada_Detalhe_Novo->findChild<platform::ui::MenuItem*>(QStringLiteral("ModificaDoc1"));
    ASSERT_NE(modifica, nullptr);
    bool novo = false;
    tui::modal().when(NomeDialogo, [&](platform::ui::Form& w) {
        novo = static_cast<Dialogo&>(w).MainTable()->state() == platform::db::DatasetState::Insert;
        static_cast<Dialogo&>(w).Cancela();
        return ModalResult::Cancel;
    });
    modifica->trigger();
    EXPECT_TRUE(novo);
    EXPECT_EQ(a.q_DocumentosRelacionados.recordCount(), 0);
}

// The editor an unseen import builds reads no related document at its show, but the type's
// rule still reaches the header it saves: a manual apportionment only for invoices ("NE").
TEST_F(DocumentosRelacionados, EditorSemTelaGuardaARegraDoTipoNoCabecalho)
{
    struct Caso {
        const char* tipo;
        int rateio;
    };
    const Caso casos[] = {{"NE", 1}, {"NS", 0}, {"CT", 0}};
    notaEmPapel(6);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        conn().execute("UPDATE korva_mat.nota_entrada SET tipo_documentos_relacionados = :1, rateio_manual = 1"
                       " WHERE sequencial_nota_entrada = 6",
                       {QString::fromLatin1(c.tipo)});
        platform::db::Query& q = lista->Q_Nota_Entrada();
        ASSERT_EQ(korva::test::abreSoANota(q, 6), 1);
        std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> e = korva::test::editorSemTelaNaNota(*lista, q);
        EXPECT_EQ(q.fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger(), c.rateio);
        EXPECT_FALSE(AbaDocumentosRelacionados::DoEditor(*e)->q_DocumentosRelacionados.active());
        if (q.isEditing()) q.cancel();
    }
}

TEST_F(DocumentosRelacionados, RecebimentoDeGadoDeTodosOsFornecedores)
{
    AbaDocumentosRelacionados& a = naNota(9);
    // A producer note of another farmer's order, with its own receipt.
    conn().execute("INSERT INTO korva_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural, id_entidade_proprietario)"
                   " VALUES (703, 10, 6)");
    conn().execute("INSERT INTO korva_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, valor_frete) VALUES (721, 703, 90)");
    conn().execute("INSERT INTO korva_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recebimento_gado, numero_nota_fiscal_produtor,"
                   " data_emissao, serie, valor_total) VALUES (2, 721, '77', TRUNC(SYSDATE) - 1, '2', 900)");
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("TabNFP")));
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edtforn")), QString());
        EXPECT_EQ(campo(d, "CODIGO_FORNECEDOR").asString(), QStringLiteral("0"));
        EXPECT_EQ(campo(d, "DESCRICAO_FORNECEDOR").asString(), QStringLiteral("<Todos>"));
        tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal2&>(p);
            EXPECT_EQ(s.Query().recordCount(), 2);
            s.Query().locate(QStringLiteral("Código"), 1);
            return ModalResult::Ok;
        });
        d.BT_NFPClick();
        EXPECT_EQ(campo(d, "ID_NOTA_FISCAL_PRODUTOR").asInteger(), 1);
        EXPECT_EQ(campo(d, "ID_RECEBIMENTO_GADO").asInteger(), 711);
        EXPECT_TRUE(campo(d, "DESCRICAO_NOTA").asString().startsWith(QStringLiteral("4521 - ")));
        EXPECT_EQ(campo(d, "SERIE").asString(), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_TOTAL").asFloat(), 48250);
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_FRETE").asFloat(), 1200);
        EXPECT_FALSE(d.component<platform::ui::SpeedButton>(QStringLiteral("b_recebimento"))->isEnabled());
        EXPECT_TRUE(platform::ui::isReadOnly(d.component<platform::ui::DBEdit>(QStringLiteral("edtValorNFP"))));
        // The order's second receipt gives its own freight.
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edtRecebimento")), QStringLiteral("712"));
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_FRETE").asFloat(), 800);
        d.B_GravaClick();
    });
    EXPECT_EQ(relacoes(9, QStringLiteral("tipo = 'R' AND id_nota_fiscal_produtor = 1 AND id_recebimento_gado = 712"
                                         " AND nota_entrada_relacionada IS NULL AND nota_saida_relacionada IS NULL")), 1);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("Recebimento"));
    EXPECT_DOUBLE_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("VALOR_FRETE")).asFloat(), 800);
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).asString(),
              QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));

    // A supplier given: only the notes of its entity.
    noDialogo(a, [&](Dialogo& d) {
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("edtforn")), QStringLiteral("103"));
        EXPECT_EQ(campo(d, "DESCRICAO_FORNECEDOR").asString(), QStringLiteral("SAL MINERAL CERRADO S/A"));
        tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal2&>(p);
            EXPECT_EQ(s.Query().recordCount(), 1);
            EXPECT_EQ(s.Query().fieldByName(QStringLiteral("Número")).asString(), QStringLiteral("77"));
            return ModalResult::Cancel;
        });
        d.BT_NFPClick();
        EXPECT_TRUE(campo(d, "ID_NOTA_FISCAL_PRODUTOR").isNull());
        d.Cancela();
    });
}

// An NF-e key of the farm's state (MT, 51) for the farmer's CNPJ, or another.
QString chaveNFe(const QString& cnpj, const QDate& emissao)
{
    const QString base = QStringLiteral("51") + emissao.toString(QStringLiteral("yyMM")) + cnpj + QStringLiteral("55")
                         + QStringLiteral("001") + QStringLiteral("000000123") + QStringLiteral("1") + QStringLiteral("00000123");
    return base + DigitoModulo11(base, 9);
}

TEST_F(DocumentosRelacionados, NotaFiscalProdutorDigitadaComChaveDoPecuarista)
{
    AbaDocumentosRelacionados& a = naNota(17);
    const QDate hoje = conn().scalar("SELECT TRUNC(SYSDATE) FROM DUAL").toDateTime().date();
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("TabNP")));
        EXPECT_EQ(campo(d, "NP_MODELO_DOCUMENTO_FISCAL").asInteger(), 4);
        EXPECT_EQ(campo(d, "ESPECIE").asString(), QStringLiteral("NFP"));
        EXPECT_EQ(campo(d, "TIPO").asString(), QStringLiteral("P"));
        EXPECT_EQ(campo(d, "DATA_EMISSAO").value().toDateTime().date(), hoje);
        EXPECT_TRUE(platform::ui::isReadOnly(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit10ChaveAcesso"))));
        campo(d, "NP_MODELO_DOCUMENTO_FISCAL").setAsInteger(5);
        d.DBLookupComboBox1CloseUp();
        EXPECT_EQ(campo(d, "ESPECIE").asString(), QStringLiteral("NFe"));
        EXPECT_FALSE(platform::ui::isReadOnly(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit10ChaveAcesso"))));

        // Entity 2 is no cattle farmer; entity 3 is, with its farm.
        tui::dialogs().expect(MsgKind::Information, "O Código selecionado não é um pecuarista válido! ");
        EXPECT_THROW(digita(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit2")), QStringLiteral("2")), platform::db::Abort);
        digita(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit2")), QStringLiteral("3"));
        EXPECT_EQ(campo(d, "CLIENTE_FORNECEDOR").asString(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
        EXPECT_EQ(campo(d, "NP_ID_PROPRIEDADE_RURAL").asInteger(), 10);
        EXPECT_EQ(campo(d, "DESC_PROPRIEDADE_RURAL").asString(), QStringLiteral("FAZENDA SANTA RITA"));

        campo(d, "NUMERO_DOCUMENTO").setAsString(QStringLiteral("123"));
        campo(d, "SERIE").setAsString(QStringLiteral("1"));
        campo(d, "CHAVE_ACESSO").setAsString(chaveNFe(QStringLiteral("33444555000172"), hoje));
        tui::dialogs().expect(MsgKind::Error, "O CNPJ 33444555000172 informado na chave de acesso diverge do CNPJ cadastrado na"
                                              " Propriedade rural ou Entidade 11222333000181 !");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "CHAVE_ACESSO").setAsString(chaveNFe(QStringLiteral("11222333000181"), hoje.addMonths(-1)));
        tui::dialogs().expect(MsgKind::Error, "Mês Inválido");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "CHAVE_ACESSO").setAsString(chaveNFe(QStringLiteral("11222333000181"), hoje));
        d.B_GravaClick();
    });
    EXPECT_EQ(relacoes(17, QStringLiteral("tipo = 'P' AND np_numero_nota_fiscal_produtor = 123 AND np_serie = '1' AND np_especie = 'NFe'"
                                          " AND np_modelo_documento_fiscal = 5 AND np_id_propriedade_rural = 10 AND np_id_entidade = 3"
                                          " AND np_chave_acesso IS NOT NULL AND np_data_emissao = TRUNC(SYSDATE)")), 1);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("Nota Fiscal Produtor"));
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).asString(), QStringLiteral("FAZENDA SANTA RITA"));

    // A property that is not the farmer's; changing the row keeps it a producer note.
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.component<platform::ui::PageControl>(QStringLiteral("pc_Notas"))->activePage(), d.component<platform::ui::TabSheet>(QStringLiteral("TabNP")));
        EXPECT_FALSE(platform::ui::isReadOnly(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit10ChaveAcesso"))));
        campo(d, "NP_ID_PROPRIEDADE_RURAL").setAsInteger(99);
        tui::dialogs().expect(MsgKind::Information, "Propriedade Rural inválida para o Pecuarista informado ! ");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "NP_ID_PROPRIEDADE_RURAL").setAsInteger(10);
        campo(d, "SERIE").setAsString(QString());
        tui::dialogs().expect(MsgKind::Information, "A Série deve ser informada ! ");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        campo(d, "SERIE").setAsString(QStringLiteral("1"));
        d.B_GravaClick();
    }, false);
    EXPECT_EQ(relacoes(17, QStringLiteral("tipo = 'P' AND np_especie = 'NFe' AND np_id_propriedade_rural = 10")), 1);
}

} // namespace

// Each page of the relate dialog as the user sees it: captions whole, apart from their
// values, none showing a shortcut's "&".
TEST_F(DocumentosRelacionados, PaginasDoDialogoComRotulosInteirosESeparados)
{
    // freight invoice 6 relates outgoing invoices, 42 incoming ones, 18 CT-e, 9 receipts, 17 producer notes
    for (qint64 k : {6, 42, 18, 9, 17}) {
        SCOPED_TRACE(k);
        AbaDocumentosRelacionados& a = naNota(k);
        noDialogo(a, [&](Dialogo& d) {
            d.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(tui::captionFaults(d), QStringList());
            d.hide();
            d.MainTable()->cancel();
        });
        F_Nota_Entrada_Detalhe_Novo->Cabecalho()->cancel();
    }
}
