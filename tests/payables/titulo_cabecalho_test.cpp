// The title editor's header on the demo database: the origin group (tabs, company, the
// contract field, unlinking the invoices), the contract check, the searches of the header
// fields, the collecting place by user and the show-time locks of forecast, "METODO_C"
// and working-capital titles.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

class CabecalhoTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
    }
    void TearDown() override
    {
        lista.reset();
        if (F_PesquisaGlobal5 == p5.get()) F_PesquisaGlobal5 = nullptr;
        if (F_PesquisaGlobal == p.get()) F_PesquisaGlobal = nullptr;
    }
    void comPesquisas()
    {
        p5 = std::make_unique<TF_PesquisaGlobal5>(nullptr);
        p = std::make_unique<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal5 = p5.get();
        F_PesquisaGlobal = p.get();
    }
    db::Query& q() { return lista->Q_TituloPagar(); }
    db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    double chaveDe(const QString& onde)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE ") + onde).toDouble();
    }
    // The title in change, the editor set up for it as its show does.
    double abre(const QString& onde)
    {
        const double k = chaveDe(onde);
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        q().edit();
        e().FormShowTitulo();
        return k;
    }
    // A click of the user on a position of the origin group, entering it first.
    void clicaOrigem(int posicao)
    {
        e().RG_OrigemEnter();
        ASSERT_TRUE(e().component<platform::ui::DBRadioGroup>("RG_Origem")->itemEnabled(posicao)) << posicao;
        e().component<platform::ui::DBRadioGroup>("RG_Origem")->button(posicao)->click();
    }
    // The search dialog's answer: the row whose column `coluna` (0-based) holds `valor`.
    void escolhe(const char* janela, int coluna, const QVariant& valor, QStringList* oferecidos = nullptr)
    {
        tui::modal().when(janela, [=](ui::Form& w) {
            db::Query* d = std::string(janela) == "F_PesquisaGlobal5" ? &static_cast<TF_PesquisaGlobal5&>(w).Query()
                                                                        : &static_cast<TF_PesquisaGlobal&>(w).Query();
            if (oferecidos) {
                oferecidos->clear();
                for (d->first(); !d->eof(); d->next()) *oferecidos << d->field(coluna).asString();
            }
            return d->locate(d->field(coluna).fieldName(), valor) ? ModalResult::Ok : ModalResult::Cancel;
        });
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    std::unique_ptr<TF_PesquisaGlobal5> p5;
    std::unique_ptr<TF_PesquisaGlobal> p;
};

TEST_F(CabecalhoTitulo, PosicaoDaOrigemMostraNotasTravaEmpresaEMostraContrato)
{
    abre("numero_titulo = '2026/03'");   // a contract title, no invoices
    EXPECT_EQ(f("ORIGEM").asString(), "T");
    EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit18")->isVisibleTo(&e()));
    EXPECT_TRUE(e().component<platform::ui::Label>("Label40")->isVisibleTo(&e()));
    // In edit the company follows the replication setting whatever the position.
    struct Caso { int posicao; const char* origem; bool notas, contrato; };
    const Caso casos[] = {{3, "D", false, false}, {0, "M", true, false}, {4, "P", false, false}, {1, "T", true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.posicao);
        clicaOrigem(c.posicao);
        EXPECT_EQ(f("ORIGEM").asString(), c.origem);
        EXPECT_EQ(e().component<platform::ui::TabSheet>("TabSheet6")->tabVisible(), c.notas);
        EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit20")->isEnabled());
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit18")->isVisibleTo(&e()), c.contrato);
    }
    conn().execute("UPDATE korva.config_korva SET utiliza_replicacao_dados = 1");
    clicaOrigem(3);
    EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit20")->isEnabled());
    EXPECT_TRUE(ui::isReadOnly(e().component<platform::ui::DBEdit>("DBEdit20")));
    clicaOrigem(1);
    // Leaving the group on a contract title sends the focus to the contract.
    tui::showActive(&e());
    e().component<platform::ui::DBEdit>("DBEdit1")->setFocus();
    e().RG_OrigemExit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit18")->hasFocus());
    e().hide();
    q().cancel();
}

// The favoured-party search lists the parties with an account under the title's supplier, the
// supplier bound as a value (the statement names no number); a choice fills the party's data.
TEST_F(CabecalhoTitulo, PesquisaDoFavorecidoComOFornecedorLigado)
{
    comPesquisas();
    abre("numero_titulo = 'ADT-0007'");   // supplier 101
    QString texto;
    QStringList oferecidos;
    tui::modal().when("F_PesquisaGlobal5", [&](ui::Form& w) {
        db::Query& d = static_cast<TF_PesquisaGlobal5&>(w).Query();
        texto = d.sql().text();
        for (d.first(); !d.eof(); d.next()) oferecidos << d.field(0).asString();
        return d.locate(d.field(0).fieldName(), 102) ? ModalResult::Ok : ModalResult::Cancel;
    });
    e().btnFavorecidoClick();
    EXPECT_TRUE(texto.contains(QStringLiteral(":FORNECEDOR"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("= 101"))) << texto.toStdString();
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("102"))) << oferecidos.join(u',').toStdString();
    EXPECT_DOUBLE_EQ(f("CODIGO_FAVORECIDO").asFloat(), 102);
    EXPECT_EQ(f("RAZAO_FAVORECIDO").asString(), QStringLiteral("EMBALAGENS PANTANAL LTDA"));
    q().cancel();
}

TEST_F(CabecalhoTitulo, OrigemDeUmTituloNovoTravaAEmpresaDasNotas)
{
    lista->AbrePorChave(1);
    e().setMainTable(&q());
    q().insert();
    e().FormShowTitulo();
    struct Caso { int posicao; bool empresa; };
    for (const Caso& c : {Caso{0, false}, Caso{3, true}, Caso{1, false}, Caso{4, true}}) {
        SCOPED_TRACE(c.posicao);
        clicaOrigem(c.posicao);
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit20")->isEnabled(), c.empresa);
    }
    q().cancel();
}

TEST_F(CabecalhoTitulo, SairDaOrigemDaNotaPerguntaEDesvinculaNaHora)
{
    const double k = abre("sequencial_nota_entrada = 1 AND data_baixa IS NULL");
    conn().execute("INSERT INTO korva_mat.vencimentos_nota (id_vencimentos_nota, sequencial_nota_entrada, sequencial_titulo_pagar, valor_pago)"
                   " VALUES (korva_mat.sq_vencimentos_nota.NEXTVAL, 2, :1, 10)", {k});
    e().Q_NotaEntrada().close();
    e().Q_NotaEntrada().open();
    ASSERT_EQ(e().Q_NotaEntrada().recordCount(), 2);
    ASSERT_EQ(f("ORIGEM").asString(), "M");
    // No: the origin goes back to the invoices and nothing is unlinked.
    tui::dialogs().expect(MsgKind::Warning, "As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?").answer(ModalResult::No);
    clicaOrigem(3);
    EXPECT_EQ(f("ORIGEM").asString(), "M");
    EXPECT_EQ(e().component<platform::ui::DBRadioGroup>("RG_Origem")->itemIndex(), 0);
    EXPECT_EQ(e().Q_NotaEntrada().recordCount(), 2);
    // Yes: the link and the due-date rows go at once, and stay gone when the title is discarded.
    tui::dialogs().expect(MsgKind::Warning, "Confirma a exclusão?").answer(ModalResult::Yes);
    clicaOrigem(3);
    EXPECT_EQ(f("ORIGEM").asString(), "D");
    EXPECT_EQ(e().Q_NotaEntrada().recordCount(), 0);
    q().cancel();
    conn().rollback();
    EXPECT_TRUE(conn().scalar("SELECT sequencial_nota_entrada FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k}).isNull());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.vencimentos_nota WHERE sequencial_titulo_pagar = :1", {k}).toInt(), 0);
    // A title without invoices changes origin without the question.
    abre("numero_titulo = '2026/03'");
    clicaOrigem(3);
    EXPECT_EQ(f("ORIGEM").asString(), "D");
    q().cancel();
}

TEST_F(CabecalhoTitulo, ContratoDoFornecedorNaSaidaENaGravacao)
{
    abre("numero_titulo = '2026/03'");   // supplier 101
    struct Caso { QVariant contrato; bool aceito; };
    const Caso casos[] = {{1, true}, {3, true}, {2, false}, {4, false}, {99, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contrato.toInt());
        f("ID_CONTRATO").setValue(c.contrato);
        if (c.aceito) {
            EXPECT_NO_THROW(e().DBEdit18Exit());
        } else {
            tui::dialogs().expect(MsgKind::Warning, "Este contrato não pertence a este fornecedor !");
            EXPECT_THROW(e().DBEdit18Exit(), db::Abort);
        }
    }
    // Posting: no contract, then another supplier's, are refused; the supplier's own passes.
    f("ID_CONTRATO").clear();
    tui::dialogs().expect(MsgKind::Warning, "É necessário informar o contrato !");
    EXPECT_THROW(q().post(), db::Abort);
    f("ID_CONTRATO").setValue(2);
    tui::dialogs().expect(MsgKind::Warning, "Este contrato não pertence a este fornecedor !");
    EXPECT_THROW(q().post(), db::Abort);
    f("ID_CONTRATO").setValue(3);
    EXPECT_NO_THROW(q().post());
    // The search lists the supplier's contracts and those of no supplier, of the allowed types.
    comPesquisas();
    q().edit();
    QStringList oferecidos;
    escolhe("F_PesquisaGlobal5", 1, 1, &oferecidos);
    e().B_ContratoClick();
    EXPECT_EQ(oferecidos, (QStringList{"1", "3"}));
    EXPECT_EQ(f("ID_CONTRATO").asInteger(), 1);
    q().cancel();
}

TEST_F(CabecalhoTitulo, PesquisasDoCabecalhoGravamOCampoERodamASaida)
{
    comPesquisas();
    abre("numero_titulo = 'INV-2026-118'");
    // The company and the collecting place: the name of the chosen company follows.
    escolhe("F_PesquisaGlobal5", 0, 2);
    e().b_EmpresaClick();
    EXPECT_EQ(f("CODIGO_EMPRESA").asInteger(), 2);
    EXPECT_EQ(f("RAZAO_SOCIAL_EMPRESA").asString(),
              conn().scalar("SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 2").toString());
    escolhe("F_PesquisaGlobal5", 0, 2);
    e().B_LocalClick();
    EXPECT_EQ(f("CODIGO_EMPRESA_LOCAL").asInteger(), 2);
    EXPECT_FALSE(f("RAZAO_SOCIAL_LOCAL").asString().isEmpty());
    // The supplier: only active ones are offered; the chosen one brings its name and CNPJ.
    QStringList oferecidos;
    escolhe("F_PesquisaGlobal5", 1, 102, &oferecidos);
    e().b_FornecedorClick();
    EXPECT_FALSE(oferecidos.contains(QStringLiteral("108")));   // inactive supplier
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asInteger(), 102);
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), "EMBALAGENS PANTANAL LTDA");
    // The species: only those of the user; the description follows.
    escolhe("F_PesquisaGlobal", 1, QStringLiteral("DUP"), &oferecidos);
    e().B_EspecieClick();
    EXPECT_EQ(f("CODIGO_ESPECIE").asString(), "DUP");
    EXPECT_FALSE(f("DESCRICAO_ESPECIE_TITULO").asString().isEmpty());
    // The bank by F3 in its field, and the currency by its button.
    escolhe("F_PesquisaGlobal", 1, 237);
    QTest::keyClick(e().component<platform::ui::DBEdit>("DBEdit10"), Qt::Key_F3);
    EXPECT_EQ(f("CODIGO_BANCO").asInteger(), 237);
    EXPECT_FALSE(f("NOME_BANCO").asString().isEmpty());
    escolhe("F_PesquisaGlobal", 1, 1);
    e().b_indiceClick();
    EXPECT_EQ(f("CODIGO_INDICE").asInteger(), 1);
    // A cancelled search changes nothing; a disabled button ignores F3.
    tui::modal().when("F_PesquisaGlobal5", ModalResult::Cancel);
    e().b_FornecedorClick();
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asInteger(), 102);
    e().component<platform::ui::SpeedButton>("b_Banco")->setEnabled(false);
    f("CODIGO_BANCO").setAsInteger(341);
    QTest::keyClick(e().component<platform::ui::DBEdit>("DBEdit10"), Qt::Key_F3);
    EXPECT_EQ(f("CODIGO_BANCO").asInteger(), 341);
    q().cancel();
}

TEST_F(CabecalhoTitulo, LocalDeCobrancaDoUsuarioNosTitulosDaNota)
{
    struct Caso { bool comParametro; const char* origem; bool travado; };
    const Caso casos[] = {{true, "M", true}, {true, "D", false}, {false, "M", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.comParametro << c.origem);
        conn().execute("DELETE FROM korva_fin.parametro_local_cobranca");
        if (c.comParametro)
            conn().execute("INSERT INTO korva_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local) VALUES ('korva', 1, 2)");
        lista->AbrePorChave(1);
        e().setMainTable(&q());
        q().insert();
        f("ORIGEM").setAsString(QString::fromLatin1(c.origem));
        e().component<platform::ui::DBEdit>("DBEdit13")->setEnabled(true);
        e().component<platform::ui::SpeedButton>("B_Local")->setEnabled(true);
        e().ajustaLocalCobranca();
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit13")->isEnabled(), !c.travado);
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("B_Local")->isEnabled(), !c.travado);
        EXPECT_EQ(f("CODIGO_EMPRESA_LOCAL").asInteger(), c.travado ? 2 : 1);
        q().cancel();
    }
}

// Leaving the company field of an invoice title applies the user's collecting place of the
// company typed: a company with one locks the field on it, one without opens it again.
TEST_F(CabecalhoTitulo, EmpresaDigitadaTrazOLocalDeCobrancaDoUsuario)
{
    conn().execute("DELETE FROM korva_fin.parametro_local_cobranca");
    conn().execute("INSERT INTO korva_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local) VALUES ('korva', 2, 1)");
    lista->AbrePorChave(1);
    e().setMainTable(&q());
    q().insert();
    f("ORIGEM").setAsString(QStringLiteral("M"));
    f("CODIGO_EMPRESA_LOCAL").setAsInteger(2);
    auto* local = e().component<platform::ui::DBEdit>("DBEdit13");
    struct Caso { int empresa; bool travado; int localEsperado; };
    const Caso casos[] = {{2, true, 1}, {1, false, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        f("CODIGO_EMPRESA").setAsInteger(c.empresa);
        e().DBEdit20Exit();
        EXPECT_EQ(local->isEnabled(), !c.travado);
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("B_Local")->isEnabled(), !c.travado);
        EXPECT_EQ(f("CODIGO_EMPRESA_LOCAL").asInteger(), c.localEsperado);
    }
    q().cancel();
}

// Leaving the due date empty is refused whatever the record's state, also on a title
// opened only to be seen.
TEST_F(CabecalhoTitulo, VencimentoVazioRecusadoTambemSemEdicao)
{
    const double k = chaveDe("data_baixa IS NULL");
    conn().execute("UPDATE korva_fin.titulo_pagar SET data_vencimento = NULL WHERE sequencial_titulo_pagar = :1", {k});
    lista->AbrePorChave(k);
    e().setMainTable(&q());
    ASSERT_EQ(q().state(), db::DatasetState::Browse);
    tui::dialogs().expect(MsgKind::Information, "Atenção! Informe a data de vencimento! ");
    EXPECT_THROW(e().DBDateEdit3Exit(), db::Abort);
}

TEST_F(CabecalhoTitulo, MetodoCAbreOLocalDeCobrancaPeloVencimentoOuIntegracao)
{
    conn().execute("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'");
    const double k = chaveDe("numero_titulo = 'INV-2026-118'");
    struct Caso { int diasAteVencer; QVariant recno; const char* situacao; bool aberto; };
    const Caso casos[] = {{10, QVariant(), "A", true}, {1, QVariant(), "A", false}, {0, QVariant(), "A", false},
                          {1, 55, "A", true}, {1, QVariant(), "N", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.diasAteVencer << " " << c.situacao);
        conn().execute("UPDATE korva_fin.titulo_pagar SET data_vencimento_original = TRUNC(SYSDATE) + :1, numero_recno_dataflex = :2,"
                       " situacao_aprovacao = :3 WHERE sequencial_titulo_pagar = :4",
                       {c.diasAteVencer, c.recno, QString::fromLatin1(c.situacao), k});
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        q().edit();
        e().component<platform::ui::DBEdit>("DBEdit13")->setEnabled(!c.aberto);
        e().aplicaMetodoC();
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit13")->isEnabled(), c.aberto);
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("B_Local")->isEnabled(), c.aberto);
        q().cancel();
    }
}

TEST_F(CabecalhoTitulo, PrevisaoPendenteEHCapitalDeGiro)
{
    // A forecast still pending opens its dates, value, number and species, and the group
    // offers only "Outras Despesas" (and the contract origins with contract registration).
    abre("origem = 'P'");
    ASSERT_EQ(f("SITUACAO_APROVACAO").asString(), "N");
    for (QWidget* w : std::initializer_list<QWidget*>{e().component<platform::ui::DBDateEdit>("DBDateEdit2"), e().component<platform::ui::DBDateEdit>("DBDateEdit3"), e().component<platform::ui::DBEdit>("DBEdit7"), e().component<platform::ui::DBEdit>("DBEdit1"), e().component<platform::ui::DBEdit>("DBEdit15")})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (int i = 0; i < e().component<platform::ui::DBRadioGroup>("RG_Origem")->count(); ++i)
        EXPECT_EQ(e().component<platform::ui::DBRadioGroup>("RG_Origem")->itemEnabled(i), i == 3) << i;
    q().cancel();
    lista->setV_CadastroContrato(true);
    abre("origem = 'P'");
    EXPECT_TRUE(e().component<platform::ui::DBRadioGroup>("RG_Origem")->itemEnabled(0));
    EXPECT_TRUE(e().component<platform::ui::DBRadioGroup>("RG_Origem")->itemEnabled(1));
    EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit18")->isVisibleTo(&e()));   // the contract of a forecast with contract registration
    q().cancel();
    lista->setV_CadastroContrato(false);
    // A working-capital title: only the due date stays editable.
    lista->setVCapitalGiro(true);
    abre("numero_titulo = 'INV-2026-118'");
    EXPECT_FALSE(ui::isReadOnly(e().component<platform::ui::DBDateEdit>("DBDateEdit3")));
    EXPECT_TRUE(ui::isReadOnly(e().component<platform::ui::DBDateEdit>("DBDateEdit2")));
    EXPECT_TRUE(ui::isReadOnly(e().component<platform::ui::DBEdit>("DBEdit7")));
    EXPECT_TRUE(ui::isReadOnly(e().component<platform::ui::DBEdit>("DBEdit1")));
    q().cancel();
}

TEST_F(CabecalhoTitulo, MatriculaDoTituloAcademicoDaEmpresaDoTitulo)
{
    comPesquisas();
    abre("numero_titulo = 'INV-2026-118'");   // company 1
    f("ORIGEM").setAsString(QStringLiteral("C"));
    e().RG_OrigemChange();
    EXPECT_TRUE(e().component<platform::ui::DBEdit>("dbdtDocumento")->isVisibleTo(&e()));
    EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit18")->isVisibleTo(&e()));
    // The search lists the enrolments of the company's courses; the id goes in as text.
    QStringList oferecidos;
    escolhe("F_PesquisaGlobal5", 0, 1, &oferecidos);
    e().b_MatriculaClick();
    EXPECT_EQ(oferecidos, QStringList{QStringLiteral("1")});
    EXPECT_EQ(f("DOCUMENTO").asString(), "1");
    struct Caso { const char* documento; bool aceito; };
    for (const Caso& c : {Caso{"2", false}, Caso{"ABC", false}, Caso{"", false}, Caso{"1", true}}) {
        SCOPED_TRACE(c.documento);
        f("DOCUMENTO").setAsString(QString::fromLatin1(c.documento));
        if (c.aceito) {
            EXPECT_NO_THROW(q().post());
        } else {
            tui::dialogs().expect(MsgKind::Error, "A matrícula informada não pertence a mesma empresa do título!");
            EXPECT_THROW(q().post(), db::Abort);
        }
    }
    // Another origin hides the enrolment.
    q().edit();
    f("ORIGEM").setAsString(QStringLiteral("D"));
    e().RG_OrigemChange();
    EXPECT_FALSE(e().component<platform::ui::DBEdit>("dbdtDocumento")->isVisibleTo(&e()));
    q().cancel();
}

TEST_F(CabecalhoTitulo, TituloDaFolhaDePagamentoFicaTravado)
{
    conn().execute("UPDATE korva_fin.titulo_pagar SET origem = 'L' WHERE numero_titulo = 'INV-2026-118'");
    abre("numero_titulo = 'INV-2026-118'");
    for (QWidget* w : std::initializer_list<QWidget*>{e().component<platform::ui::DBEdit>("DBEdit1"), e().component<platform::ui::DBEdit>("DBEdit2"), e().component<platform::ui::DBEdit>("DBEdit7"), e().component<platform::ui::DBEdit>("DBEdit4"), e().component<platform::ui::DBDateEdit>("DBDateEdit3"), e().component<platform::ui::SpeedButton>("b_Banco"),
                                                      e().component<platform::ui::SpeedButton>("b_Fornecedor"), e().component<platform::ui::DBRadioGroup>("RG_Origem"), e().component<platform::ui::DBMemo>("edmObservacao")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The text sent with the electronic payment stays writable, on its own tab of the remarks.
    EXPECT_TRUE(e().component<platform::ui::DBMemo>("edmObservacaoPagEletronico")->isEnabled());
    EXPECT_FALSE(ui::isReadOnly(e().component<platform::ui::DBMemo>("edmObservacaoPagEletronico")));
    EXPECT_EQ(e().component<platform::ui::DBMemo>("edmObservacaoPagEletronico")->dataField(), QStringLiteral("OBSERVACAO_PAGFOR"));
    EXPECT_EQ(e().component<platform::ui::DBMemo>("edmObservacaoPagEletronico")->maxLength(), 40);
    EXPECT_EQ(e().component<platform::ui::PageControl>("pgObservacao")->activePageIndex(), 0);
    EXPECT_EQ(e().component<platform::ui::PageControl>("pgObservacao")->page(1)->caption(), QStringLiteral("Observação Pagamento Eletrônico"));
    q().cancel();
}

} // namespace
