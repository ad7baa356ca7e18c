// The related documents of an invoice on the demo database: the tab's type rule, the relate
// dialog's pages (incoming and outgoing invoices, whole romaneios, cattle receipts, producer
// notes typed by hand, CT-e) with the editor's save checks, and what a save leaves behind.
#include "incoming_invoice/AbasDocumentos.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "incoming_invoice/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal2.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

namespace {

const char* const NomeDialogo = "F_Nota_entrada_Detalhe_Documento_Referenciados_Novo";

class DocumentosRelacionados : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        nota_entrada::ReiniciaModos();
        RegistraAbasDocumentos();
        pesquisa2 = std::make_unique<TF_PesquisaGlobal2>(nullptr);
        F_PesquisaGlobal2 = pesquisa2.get();
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        lista->hide();
        ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);
    }
    void TearDown() override
    {
        lista.reset();
        F_PesquisaGlobal2 = nullptr;
        pesquisa2.reset();
        nota_entrada::ReiniciaModos();
    }
    // The editor on invoice k, shown as "&Altera" shows it.
    AbaDocumentosRelacionados& naNota(qint64 k)
    {
        conn().execute("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = NULL, id_modelo_documento_efd = 3"
                       " WHERE sequencial_nota_entrada = :1", {k});
        platform::db::Query& q = lista->Q_Nota_Entrada();
        q.close();
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
        for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, true)) q.paramByName(nome).setAsString(valor);
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(1);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(double(k));
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
        TF_Nota_Entrada_Detalhe_Novo& e = *F_Nota_Entrada_Detalhe_Novo;
        e.HabilitaFornecedorOuCliente(int(q.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger()));
        e.MainTable = &q;
        q.edit();
        e.PreparaNota();
        for (const auto& a : e.Abas()) a->FormShow();
        AbaDocumentosRelacionados* aba = AbaDocumentosRelacionados::DoEditor(e);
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
    static platform::db::Field& campo(Dialogo& d, const char* nome) { return d.MainTable->fieldByName(QString::fromLatin1(nome)); }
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
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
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
        EXPECT_EQ(d.pc_Notas->activePage(), d.ts_nota_saida);
        EXPECT_FALSE(d.ts_nota_entrada->tabVisible());
        digita(d.edt_romaneio_ns, QStringLiteral("70"));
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
        digita(d.edt_romaneio_ns, QStringLiteral("70"));
        tui::dialogs().expect(MsgKind::Information, "Não existem notas disponíveis para o romaneio informado!");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        EXPECT_TRUE(d.MainTable->isEditing());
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
            digita(d.edt_romaneio_ns, QString::fromLatin1(c.romaneio));
            if (c.mensagem) {
                // Typed, not found by the field's lookup: the save resolves it by its numbers.
                campo(d, "NUMERO_DOCUMENTO").setAsString(QString::fromLatin1(c.numero));
            } else {
                digita(d.edt_numero_nota_ns, QString::fromLatin1(c.numero));
                EXPECT_EQ(d.nota_saida_relacionada.toInt(), 8102);
                EXPECT_EQ(d.lbClienteNS->text(), QStringLiteral("FRIOS E CONGELADOS PAULISTA LTDA"));
                d.B_GravaClick();
                return;
            }
            tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
            EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
            EXPECT_TRUE(d.MainTable->isEditing());
            d.Cancela();
        });
    }
    EXPECT_EQ(relacoes(6), 2);
    EXPECT_EQ(relacoes(6, QStringLiteral("nota_saida_relacionada = 8102 AND tipo = 'S' AND nota_entrada_relacionada IS NULL")), 1);

    // A romaneio the invoice's supplier neither carried nor received anything on.
    noDialogo(a, [&](Dialogo& d) {
        tui::dialogs().expect(MsgKind::Error, "O Romaneio informado não foi transportado pela transportadora informada na nota");
        EXPECT_THROW(digita(d.edt_romaneio_ns, QStringLiteral("5001")), platform::db::Abort);
        EXPECT_TRUE(campo(d, "SEQUENCIAL_ROMANEIO").isNull());
        d.Cancela();
    });
}

TEST_F(DocumentosRelacionados, NotaSaidaRelacionadaNaoSeAlteraEExcluirLiberaOTipo)
{
    AbaDocumentosRelacionados& a = naNota(6);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_EQ(d.pc_Notas->activePage(), d.ts_nota_saida);
        EXPECT_FALSE(d.B_Grava->isEnabled());
        EXPECT_FALSE(d.B_Novo->isEnabled());
        EXPECT_FALSE(d.edt_romaneio_ns->isEnabled());
        EXPECT_FALSE(d.edt_numero_nota_ns->isEnabled());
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

TEST_F(DocumentosRelacionados, RateioManualPropoeOPendenteERecusaOExcesso)
{
    // Invoice 42 (31,929.25) apportions 20,000.00 to invoice 14 and carries an import row.
    AbaDocumentosRelacionados& a = naNota(42);
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 2);
    EXPECT_TRUE(a.colRateio->visible);
    EXPECT_DOUBLE_EQ(a.retornaValorPendenteRel(), 11929.25);
    noDialogo(a, [&](Dialogo& d) {
        EXPECT_TRUE(platform::ui::visibleFlag(d.DBEditValorRateio));
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_RATEIO").asFloat(), 11929.25);
        digita(d.edt_fornecedor_cliente_ne, QStringLiteral("33.444.555/0001-72"));
        EXPECT_EQ(d.lbRazaoSocialNE->text(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
        digita(d.edt_numero_nota_ne,
               conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 26").toString());
        EXPECT_EQ(d.nota_entrada_relacionada.toInt(), 26);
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
        EXPECT_EQ(d.pc_Notas->activePage(), d.ts_nota_entrada);
        EXPECT_FALSE(d.edt_numero_nota_ne->isEnabled());
        EXPECT_FALSE(d.edt_fornecedor_cliente_ne->isEnabled());
        EXPECT_FALSE(d.B_Novo->isEnabled());
        EXPECT_TRUE(d.B_Grava->isEnabled());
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
            EXPECT_EQ(d.pc_Notas->activePage(), d.TabCTe);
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
    ASSERT_EQ(a.q_DocumentosRelacionados.recordCount(), 1);
    EXPECT_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("CT-e"));
    EXPECT_DOUBLE_EQ(a.q_DocumentosRelacionados.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 350);
}

} // namespace
