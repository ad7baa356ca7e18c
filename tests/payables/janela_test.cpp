// The payment-modality editor on the demo database: the instruction of the open title of
// supplier 101 (Bradesco account "0123"/"0045678"), driven through its handlers and its
// search buttons.
#include "boletos/U_Banco.h"
#include "payables/ConsultaTituloModalidade.h"
#include "payables/GradeBoleto.h"
#include "payables/regras/DespachoModalidade.h"
#include "payables/regras/LeitorCodBar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Leitor.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "shell/C_PesquisaGlobal.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QPalette>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace platform;
using platform::ui::MsgKind;
using platform::ui::ModalResult;
namespace tui = korva::test::ui;

namespace {

const QString kCodigoBB = QStringLiteral("00193373700000001000500940144816060680935031");
const QString kArrec10 = QStringLiteral("82640000000567800012026031512345678901234567");

class EditorModalidade : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        RegistraCadastroBancos();   // as the module's start-up does
        sequencial = conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = '2026/03'").toDouble();
        titulo.addFieldDef("CODIGO_FORNECEDOR", db::FieldKind::Float);
        titulo.addFieldDef("SEQUENCIAL_TITULO_PAGAR", db::FieldKind::Float);
        titulo.addFieldDef("DATA_EMISSAO", db::FieldKind::DateTime);
        titulo.addFieldDef("CODIGO_FAVORECIDO", db::FieldKind::Float);
        titulo.addFieldDef("RAZAO_SOCIAL_FORNECEDOR", db::FieldKind::Text, 100);
        titulo.addFieldDef("TIPO_PESSOA_FORNECEDOR", db::FieldKind::Text, 1);
        titulo.addFieldDef("CGC_FORNECEDOR", db::FieldKind::Text, 18);
        titulo.addFieldDef("CODIGO_EMPRESA_LOCAL", db::FieldKind::Float);
        titulo.addFieldDef("OBSERVACAO_PAGFOR", db::FieldKind::Text, 40);
        // the registered payee of a title (CODIGO_FAVORECIDO other than 0)
        titulo.addFieldDef("CGC_FAVORECIDO", db::FieldKind::Text, 18);
        titulo.addFieldDef("RAZAO_FAVORECIDO", db::FieldKind::Text, 100);
        titulo.addFieldDef("CODIGO_BANCO_FAVORECIDO_CCE", db::FieldKind::Float);
        titulo.addFieldDef("AGENCIA_FAVORECIDO_CCE", db::FieldKind::Text, 10);
        titulo.addFieldDef("DIGITO_AGENCIA_CCE", db::FieldKind::Text, 2);
        titulo.addFieldDef("CONTA_FAVORECIDO_CCE", db::FieldKind::Text, 20);
        titulo.addFieldDef("DIGITO_CONTA_FAVORECIDO_CCE", db::FieldKind::Text, 2);
        titulo.open();
        titulo.append();
        titulo["CODIGO_FORNECEDOR"].setAsFloat(101);
        titulo["SEQUENCIAL_TITULO_PAGAR"].setAsFloat(sequencial);
        titulo["DATA_EMISSAO"].setAsDateTime(QDateTime(QDate(2026, 1, 10), QTime()));
        titulo["CODIGO_FAVORECIDO"].setAsFloat(0);
        titulo["RAZAO_SOCIAL_FORNECEDOR"].setAsString("AGROPECUARIA BOA ESPERANCA LTDA");
        titulo["TIPO_PESSOA_FORNECEDOR"].setAsString("J");
        titulo["CGC_FORNECEDOR"].setAsString("11222333000181");
        titulo["CODIGO_EMPRESA_LOCAL"].setAsFloat(1);
        titulo.post();
        modalidades.abre(sequencial);
        janela = std::make_unique<TF_Titulo_Pagar_Detalhe_Modalidade>(nullptr, modalidades.DS_Titulo_Modalidade, &DS_Titulo);
    }
    void TearDown() override
    {
        janela.reset();
        if (pesquisa && F_PesquisaGlobal == pesquisa.get())
            F_PesquisaGlobal = nullptr;
    }
    // The shared search dialog, made for the test when the program has none.
    void comPesquisa()
    {
        if (!F_PesquisaGlobal)
            pesquisa = std::make_unique<TF_PesquisaGlobal>(nullptr), F_PesquisaGlobal = pesquisa.get();
    }

    db::Query& q() { return modalidades.Q_Titulo_Modalidade; }
    db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    // A new instruction on a paying bank and launch form, shown.
    void nova(int banco, const QString& codigo)
    {
        q().insert();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(banco);
        f("MODALIDADE_PAGAMENTO").setAsString(codigo);
        janela->setMainTable(&q());
        janela->setLeiaute_pagfor("CNAB 240");
        janela->FormShow();
    }
    // The stored instruction of the demo, in edit and shown.
    void existente()
    {
        q().first();
        q().edit();
        janela->setMainTable(&q());
        janela->FormShow();
    }
    template <class T = QWidget> T* w(const char* nome) { return janela->component<T>(QString::fromLatin1(nome)); }

    double sequencial = 0;
    db::MemTable titulo;
    db::DataSource DS_Titulo{&titulo};
    ConsultaTituloModalidade modalidades;
    std::unique_ptr<TF_Titulo_Pagar_Detalhe_Modalidade> janela;
    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
};

} // namespace

TEST_F(EditorModalidade, NovaInstrucaoTrazContaDoFornecedorComZerosEGravaComoTexto)
{
    nova(756, "41");
    EXPECT_EQ(f("CODIGO_AGENCIA_FORNECEDOR").asString(), "0123");
    EXPECT_EQ(f("CONTA_CORRENTE_FORNECEDOR").asString(), "0045678");
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 237);
    EXPECT_EQ(f("RAZAO_SOCIAL_FAVORECIDO").asString(), "AGROPECUARIA BOA ESPERANCA LTDA");
    f("VALOR").setAsFloat(10);
    janela->Grava();
    const double id = f("ID_TITULO_PAGAR_MODALIDADE").asFloat();
    EXPECT_EQ(conn().scalar("SELECT codigo_agencia_fornecedor || '/' || conta_corrente_fornecedor FROM"
                            " korva_fin.titulo_pagar_modalidade WHERE id_titulo_pagar_modalidade = :1", {id}).toString(),
              "0123/0045678");
}

// "Atualizar Fornecedor" writes the supplier register at once, on its own: the account with its
// zeros, or for a PIX launch form of 341, 237, 41 and 637 the key alone; cancelling the
// instruction afterwards leaves the supplier written. A refused key writes nothing.
TEST_F(EditorModalidade, AtualizarFornecedorGravaNaHoraContaOuChavePix)
{
    const auto fornecedor = [&] {
        return conn().scalar("SELECT codigo_banco || ' ' || codigo_agencia || '/' || conta_corrente_fornecedor || ' '"
                             " || NVL(tipo_chave, '-') || ' ' || NVL(chave_pix, '-') FROM korva_mat.fornecedor"
                             " WHERE codigo_fornecedor = 101").toString();
    };
    struct Caso {
        const char* nome;
        int banco;
        const char* codigo;
        const char* tipoChave;
        const char* chave;
        ModalResult resposta;
        const char* aviso;      // the warning after the update (nullptr: none)
        const char* recusa;     // the message of the refused PIX key (nullptr: none)
        const char* depois;     // the supplier afterwards (nullptr: as before)
    };
    const Caso casos[] = {
        {"naoConfirmado", 1, "01", "", "", ModalResult::No, nullptr, nullptr, nullptr},
        {"conta", 1, "01", "", "", ModalResult::Yes, "Dados atualizados!", nullptr, "341 0042/0009999 - -"},
        {"contaNoItauForaDoPix", 341, "01", "", "", ModalResult::Yes, "Dados atualizados!", nullptr, "341 0042/0009999 - -"},
        {"chavePixDoItau", 341, "45", "02", "Pagamentos@BoaEsperanca.com.br", ModalResult::Yes, nullptr, nullptr,
         "237 0123/0045678 02 Pagamentos@BoaEsperanca.com.br"},
        {"chaveRecusada", 341, "45", "03", "52998224726", ModalResult::Yes, "Não foi possível atualizar", "dígito verificador", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("UPDATE korva_mat.fornecedor SET codigo_banco = 237, codigo_agencia = '0123', conta_corrente_fornecedor = '0045678',"
                       " tipo_chave = NULL, chave_pix = NULL WHERE codigo_fornecedor = 101");
        const QString inicial = fornecedor();
        nova(c.banco, c.codigo);
        f("CODIGO_BANCO_FORNECEDOR").setAsFloat(341);
        f("CODIGO_AGENCIA_FORNECEDOR").setAsString("0042");
        f("CONTA_CORRENTE_FORNECEDOR").setAsString("0009999");
        f("TIPO_CHAVE").setAsString(c.tipoChave);
        f("CHAVE_PIX").setAsString(c.chave);
        tui::dialogs().expect(MsgKind::Confirmation, "Confirma a atualização").answer(c.resposta);
        if (c.recusa) tui::dialogs().expect(MsgKind::Error, c.recusa).answer(ModalResult::Ok);
        if (c.aviso) tui::dialogs().expect(MsgKind::Warning, c.aviso).answer(ModalResult::Ok);
        w<ui::SpeedButton>("B_AtualizaCadForn")->click();
        q().cancel();   // the instruction is given up: the supplier stays as the button left it
        EXPECT_EQ(fornecedor(), c.depois ? QString::fromUtf8(c.depois) : inicial);
    }
}

// A title with no supplier register row to write (a client's title, or a supplier since
// removed): the update reaches no row and says so instead of "Dados atualizados!".
TEST_F(EditorModalidade, AtualizarFornecedorSemLinhaNoCadastroNaoGravaEDizQueNao)
{
    for (const QVariant& fornecedor : {QVariant(), QVariant(987654.0)}) {
        SCOPED_TRACE(fornecedor.toString().toStdString());
        titulo.edit();
        titulo["CODIGO_FORNECEDOR"].setValue(fornecedor);
        titulo.post();
        for (const auto& [banco, codigo] : QList<QPair<int, QString>>{{1, "01"}, {341, "45"}}) {
            nova(banco, codigo);
            f("CODIGO_BANCO_FORNECEDOR").setAsFloat(341);
            f("TIPO_CHAVE").setAsString("02");
            f("CHAVE_PIX").setAsString("Pagamentos@BoaEsperanca.com.br");
            tui::dialogs().expect(MsgKind::Confirmation, "Confirma a atualização").answer(ModalResult::Yes);
            tui::dialogs().expect(MsgKind::Warning, "Não foi possível atualizar os dados no cad. do forncedor!").answer(ModalResult::Ok);
            EXPECT_THROW(janela->B_AtualizaCadFornClick(), db::Abort) << banco;
            q().cancel();
        }
    }
}

TEST_F(EditorModalidade, SairDoBancoPagadorNaoTrocaOBancoDoFavorecido)
{
    existente();
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(341);
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(1);
    janela->DBEdit2Exit();
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 341);
    EXPECT_EQ(f("BANCO_MODALIDADE").asString(), "BANCO DO BRASIL S.A.");
    EXPECT_FALSE(w<ui::PageControl>("PageControl1")->page("TabSantander")->tabVisible());
    EXPECT_TRUE(w<ui::PageControl>("PageControl1")->page("TabBrasil")->tabVisible());
}

// Leaving the paying bank fills an empty payee bank from the supplier, only while the payee
// bank may be written: a read-only one stays as it is and the exit goes on.
TEST_F(EditorModalidade, SairDoBancoPagadorRespeitaBancoDoFavorecidoSomenteLeitura)
{
    for (const bool somenteLeitura : {false, true}) {
        SCOPED_TRACE(somenteLeitura);
        nova(1, "01");
        f("CODIGO_BANCO_FORNECEDOR").clear();
        f("CODIGO_BANCO_FORNECEDOR").readOnly = somenteLeitura;
        janela->DBEdit2Exit();
        EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").isNull(), somenteLeitura);
        EXPECT_EQ(f("BANCO_MODALIDADE").asString(), "BANCO DO BRASIL S.A.");
        f("CODIGO_BANCO_FORNECEDOR").readOnly = false;
        q().cancel();
    }
}

TEST_F(EditorModalidade, BancoPagadorDesconhecidoEscondeTodasAsAbas)
{
    existente();
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(637);
    janela->DBEdit2Exit();
    ASSERT_TRUE(w<ui::PageControl>("PageControl1")->page("tabSofisa")->tabVisible());
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(104);   // a bank without payment files
    tui::dialogs().expect(MsgKind::Error, "Banco não Localizado!").answer(ModalResult::Ok);
    EXPECT_THROW(janela->DBEdit2Exit(), db::Abort);
    for (int i = 0; i < w<ui::PageControl>("PageControl1")->pageCount(); ++i)
        EXPECT_FALSE(w<ui::PageControl>("PageControl1")->page(i)->tabVisible()) << w<ui::PageControl>("PageControl1")->page(i)->objectName().toStdString();
}

TEST_F(EditorModalidade, BanrisulPixNaGravacao)
{
    struct Caso {
        const char* nome;
        int camara;           // item of the clearing-house group
        const char* codigo;
        const char* tipo;
        const char* chave;
        const char* mensagem;   // nullptr: saved
    };
    const Caso casos[] = {
        {"pixComCodigo41", 2, "41", "", "", "Somente é permitido PIX"},
        {"pixComCodigo4", 2, "4", "", "", "Somente é permitido PIX"},
        {"semTipo", 2, "45", "", "", "\"Tipo PIX\""},
        {"aleatoriaSemChave", 2, "45", "04", "  ", "\"CHAVE PIX\""},
        {"dadosBancariosSemChave", 2, "45", "05", "", nullptr},
        {"emailComChave", 2, "45", "02", "Financeiro@BoaEsperanca.com.br", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nova(41, c.codigo);
        f("VALOR").setAsFloat(1);
        f("TIPO_CHAVE").setAsString(c.tipo);
        f("CHAVE_PIX").setAsString(c.chave);
        w<ui::RadioGroup>("rgpBanrisulCamaraCompensacao")->setItemIndex(c.camara);
        // Saved from the key memo: its pending exit (the key check) runs with the save.
        w("edt_Banrisul_chave_pix")->setFocus();
        if (c.mensagem) {
            tui::dialogs().expect(MsgKind::Information, c.mensagem).answer(ModalResult::Ok);
            EXPECT_THROW(janela->Grava(), db::Abort);
            EXPECT_TRUE(q().isEditing());
            q().cancel();
        } else {
            janela->Grava();
            EXPECT_FALSE(q().isEditing());
        }
    }
    // The e-mail key keeps its case.
    EXPECT_EQ(conn().scalar("SELECT chave_pix FROM korva_fin.titulo_pagar_modalidade WHERE tipo_chave = '02'").toString(),
              "Financeiro@BoaEsperanca.com.br");
}

TEST_F(EditorModalidade, ChavePixCpfComDigitoErradoNaoGrava)
{
    nova(341, "45");
    f("TIPO_CHAVE").setAsString("03");
    f("CHAVE_PIX").setAsString("52998224726");
    tui::dialogs().expect(MsgKind::Error, "dígito verificador").answer(ModalResult::Ok);
    EXPECT_THROW(janela->B_GravaClick(), db::Abort);
    EXPECT_TRUE(q().isEditing());
}

TEST_F(EditorModalidade, CodigoDeArrecadacaoDoSicoob)
{
    nova(756, "11");
    f("CODIGO_BARRA_BOLETO").setAsString(kArrec10);
    janela->CodBarraTributoExit();
    EXPECT_EQ(f("LINHA_DIGITAVEL_BOLETO").asString(), "826400000004567800012021603151234565789012345672");
    EXPECT_EQ(f("LINHA_DIGITAVEL_BLOCO3").asString(), "603151234565");
    EXPECT_DOUBLE_EQ(f("VALOR").asFloat(), 56.78);
    EXPECT_EQ(f("DATA_VENCIMENTO_BOLETO").asDateTime().date(), QDate(2026, 3, 15));
    EXPECT_TRUE(ui::isReadOnly(w("EdtDataVencimentoSicoobCtaTriComCodigoBarra")));
}

// The tax-with-barcode page of each bank takes the code whole ("B") or by its four blocks
// ("L"); the due date is locked only when the code carries a usable one, the value always.
TEST_F(EditorModalidade, TributoComCodigoDeBarrasPorCodigoOuPorBlocos)
{
    struct Caso {
        int banco;
        const char* codigo;
        const char* blocos[4];
        const char* vencimento;
        const char* valor;
    };
    const Caso casos[] = {
        {33, "edtCodBarraSantanderCtaTriComCodigoBarra",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
          "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
         "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtValorSantanderCtaTriComCodigoBarra"},
        {41, "EdtCodBarraBanrisulCtaTriComCodigoBarra",
         {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
          "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
         "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtValorBanrisulCtaTriComCodigoBarra"},
        {237, "edtCodBarraBradescoCtaTriComCodigoBarra",
         {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
          "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
         "edtDataVencimentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra"},
        {637, "EdtCodBarraSofisaCtaTriComCodigoBarra",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
          "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
         "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "edtValorSofisaCtaTriComCodigoBarra"},
        {756, "EdtCodBarraSicoobCtaTriComCodigoBarra",
         {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
          "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
         "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        nova(c.banco, "11");
        f("CODIGO_BARRA_BOLETO").clear();
        janela->AjustaLayoutTributoCodBarra("B");
        EXPECT_FALSE(ui::isReadOnly(w(c.codigo)));
        for (const char* b : c.blocos)
            EXPECT_TRUE(ui::isReadOnly(w(b))) << b;
        EXPECT_FALSE(ui::isReadOnly(w(c.vencimento)));   // no code, no due date in it
        EXPECT_TRUE(ui::isReadOnly(w(c.valor)));
        f("CODIGO_BARRA_BOLETO").setAsString(kArrec10);   // due 15/03/2026, after the issue
        janela->AjustaLayoutTributoCodBarra("L");
        EXPECT_TRUE(ui::isReadOnly(w(c.codigo)));
        for (const char* b : c.blocos)
            EXPECT_FALSE(ui::isReadOnly(w(b))) << b;
        EXPECT_TRUE(ui::isReadOnly(w(c.vencimento)));
        EXPECT_TRUE(ui::isReadOnly(w(c.valor)));
        q().cancel();
    }
}

TEST_F(EditorModalidade, CodigoDeArrecadacaoRecusadoNaoFicaNaInstrucao)
{
    struct Caso {
        QString codigo;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{kArrec10.left(43), "Quantidade de dígitos"}, Caso{QString(kArrec10).replace(3, 1, "9"), "Dígito Verificador"},
                          Caso{kCodigoBB, "Dígito Verificador"}, Caso{QString(kArrec10).replace(20, 1, "X"), "somente dígitos"}}) {
        nova(756, "11");
        f("VALOR").setAsFloat(7);
        f("CODIGO_BARRA_BOLETO").setAsString(c.codigo);
        tui::dialogs().expect(MsgKind::Error, c.mensagem).answer(ModalResult::Ok);
        EXPECT_THROW(janela->CodBarraTributoExit(), db::Abort);
        EXPECT_TRUE(f("CODIGO_BARRA_BOLETO").isNull()) << c.codigo.toStdString();
        EXPECT_TRUE(f("LINHA_DIGITAVEL_BOLETO").isNull());
        EXPECT_DOUBLE_EQ(f("VALOR").asFloat(), 7);
        q().cancel();
    }
}

TEST_F(EditorModalidade, BoletoDoBancoDoBrasilConfereESepara)
{
    nova(1, "31");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
    f("ID_TIPO_CODBAR").setAsFloat(1);
    auto* edit = w<QLineEdit>("edtCodBarBB");
    edit->setText(QString(kCodigoBB).replace(4, 1, "9"));
    tui::dialogs().expect(MsgKind::Error, "Dígito verificador do Código de Barras não confere").answer(ModalResult::Ok);
    EXPECT_THROW(janela->CodBarraBoletoExit(), db::Abort);
    EXPECT_TRUE(f("VALOR_DOCUMENTO").isNull());

    edit->setText(kCodigoBB);
    janela->CodBarraBoletoExit();          // checked; split only on Enter in the barcode layout
    EXPECT_TRUE(f("VALOR_DOCUMENTO").isNull());
    janela->CodBarraBoletoEnter();
    EXPECT_EQ(f("CODIGO_BANCO").asString(), "001");
    EXPECT_EQ(f("FATOR_VENCIMENTO").asString(), "3737");
    EXPECT_DOUBLE_EQ(f("VALOR_DOCUMENTO").asFloat(), 1.00);
    EXPECT_EQ(f("NOSSO_NUMERO").asString(), "0500940144816060680935031");

    // The grid shows the split; an empty column shows empty and goes back empty.
    db::Dataset& grade = janela->Q_Grid();
    ASSERT_TRUE(grade.active());
    EXPECT_EQ(grade.recordCount(), 6);
    f("MOEDA").clear();
    janela->MontaGradeBoleto();
    ASSERT_TRUE(grade.locate("NOME_CAMPO", "MOEDA"));
    EXPECT_EQ(grade.fieldByName("VALOR_CAMPO").asString(), "");
    janela->SetaValorCampoBoleto(true);
    EXPECT_TRUE(f("MOEDA").isNull());
}

// The boleto grid's row template takes its three values bound, whatever they hold: a quote or
// a text that reads as SQL comes back as given, in the template and in the grid built from it.
TEST_F(EditorModalidade, GradeDoBoletoPeloModeloDeLinhaComValoresLigados)
{
    db::Query modelo;
    modelo.setSql(janela->SQL_Boleto());
    modelo.paramByName("DESCRICAO_CAMPO").setAsString("Nosso Número D'Água");
    modelo.paramByName("VALOR_CAMPO").setAsString("1' OR '1'='1");
    modelo.paramByName("NOME_CAMPO").setAsString("NOSSO_NUMERO");
    modelo.open();
    ASSERT_EQ(modelo.recordCount(), 1);
    EXPECT_EQ(modelo.fieldByName("DESCRICAO_CAMPO").asString(), "Nosso Número D'Água");
    EXPECT_EQ(modelo.fieldByName("VALOR_CAMPO").asString(), "1' OR '1'='1");
    EXPECT_EQ(modelo.fieldByName("NOME_CAMPO").asString(), "NOSSO_NUMERO");

    conn().execute("UPDATE korva_fin.config_boleto SET descricao = 'Nosso Número D''Água' WHERE id_tipo_codbar = 1 AND tipo = 0"
                   " AND nome_campo = 'NOSSO_NUMERO'");
    nova(1, "31");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
    f("ID_TIPO_CODBAR").setAsFloat(1);
    f("NOSSO_NUMERO").setAsString("1' OR '1'='1");
    janela->MontaGradeBoleto();
    db::Dataset& grade = janela->Q_Grid();
    ASSERT_TRUE(grade.locate("NOME_CAMPO", "NOSSO_NUMERO"));
    EXPECT_EQ(grade.fieldByName("DESCRICAO_CAMPO").asString(), "Nosso Número D'Água");
    EXPECT_EQ(grade.fieldByName("VALOR_CAMPO").asString(), "1' OR '1'='1");
    EXPECT_EQ(grade.recordCount(), 6);
}

// A boleto field configured for a column the instruction lacks is a fault of the configuration:
// building the grid says so with the column's name, and the grid stays closed instead of
// showing an empty value that could never be written back.
TEST_F(EditorModalidade, CampoDoBoletoSemColunaNoRegistroParaAGrade)
{
    conn().execute("INSERT INTO korva_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, tipo, nome_campo, descricao, posicao, tamanho, ordem)"
                   " VALUES (901, 1, 0, 'CAMPO_QUE_NAO_EXISTE', 'Campo Errado', 20, 5, 99)");
    nova(1, "31");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
    f("ID_TIPO_CODBAR").setAsFloat(1);
    QString mensagem;
    try {
        janela->MontaGradeBoleto();
    } catch (const db::Error& e) {
        mensagem = e.message();
    }
    EXPECT_EQ(mensagem, "Campo 'CAMPO_QUE_NAO_EXISTE' não encontrado");
    EXPECT_FALSE(janela->Q_Grid().active());
    // Another layout of the same type, whose fields the record has, builds as before.
    w<ui::RadioGroup>("rgTipoLayoutBB")->setItemIndex(1);
    janela->MontaGradeBoleto();
    ASSERT_TRUE(janela->Q_Grid().active());
    EXPECT_EQ(janela->Q_Grid().recordCount(), 6);
}

TEST_F(EditorModalidade, BoletoComLinhaCurtaOuLetraNaoMudaNada)
{
    nova(1, "30");
    f("ID_TIPO_CODBAR").setAsFloat(1);
    w<ui::RadioGroup>("rgTipoLayoutBB")->setItemIndex(1);
    auto* edit = w<QLineEdit>("edtCodBarBB");
    for (const auto& [texto, mensagem] : QList<QPair<QString, QString>>{{"0019050095401448160690680935031433737000000010", "Quantidade de dígitos da Linha"},
                                                                      {"0019050095401448160690680935031433737000000A100", "somente dígitos"}}) {
        edit->setText(texto);
        tui::dialogs().expect(MsgKind::Error, mensagem).answer(ModalResult::Ok);
        EXPECT_THROW(janela->CodBarraBoletoExit(), db::Abort);
        EXPECT_TRUE(f("CODIGO_BANCO").isNull());
        EXPECT_TRUE(f("VALOR_DOCUMENTO").isNull());
    }
}

// The split by the barcode type's fields: pieces of one column join in order (a number after
// its earlier value), the document's value comes in cents, and a text too short or a piece of
// a numeric column that is no number is refused whole.
TEST(SeparacaoDoBoleto, PedacosJuntadosValorEmCentavosERecusas)
{
    using GradeBoleto::CampoConfig;
    const QSet<QString> numericos = {"VALOR_DOCUMENTO", "VALOR_OUTRAS_ENTIDADES"};
    const auto ehNumerico = [&numericos](const QString& c) { return numericos.contains(c); };
    struct Caso {
        const char* nome;
        QString texto;
        QList<CampoConfig> campos;
        QString erro;                               // empty: accepted
        QList<QPair<QString, QVariant>> valores;
    };
    const Caso casos[] = {
        {"texto juntado", "12345", {{"NOSSO_NUMERO", 1, 3, 1}, {"NOSSO_NUMERO", 4, 2, 2}}, {}, {{"NOSSO_NUMERO", "12345"}}},
        {"numero juntado", "125", {{"VALOR_OUTRAS_ENTIDADES", 1, 2, 1}, {"VALOR_OUTRAS_ENTIDADES", 3, 1, 2}}, {},
         {{"VALOR_OUTRAS_ENTIDADES", 125.0}}},
        {"valor em centavos", "0000150000", {{"VALOR_DOCUMENTO", 1, 10, 1}}, {}, {{"VALOR_DOCUMENTO", 1500.0}}},
        {"curto", QString(40, u'1'), {{"CODIGO_BANCO", 1, 3, 1}, {"NOSSO_NUMERO", 20, 25, 2}},
         GradeBoleto::MsgQuantidadeInsuficiente(44, 40), {}},
        {"valor que nao e numero", "237AB", {{"CODIGO_BANCO", 1, 3, 1}, {"VALOR_DOCUMENTO", 4, 2, 2}}, GradeBoleto::MsgValorNaoNumerico(), {}},
        {"outro numero que nao e", "237AB", {{"CODIGO_BANCO", 1, 3, 1}, {"VALOR_OUTRAS_ENTIDADES", 4, 2, 2}},
         GradeBoleto::MsgCampoNaoNumerico("VALOR_OUTRAS_ENTIDADES"), {}},
    };
    EXPECT_TRUE(GradeBoleto::MsgQuantidadeInsuficiente(44, 40).contains("até a posição 44 e o código de barras informado possui apenas 40 posições."));
    for (const Caso& c : casos) {
        const GradeBoleto::Separacao s = GradeBoleto::SeparaCampos(c.texto, c.campos, ehNumerico);
        EXPECT_EQ(s.erro, c.erro) << c.nome;
        EXPECT_EQ(s.valores, c.valores) << c.nome;
    }
}

// A barcode type whose fields feed a numeric column: a piece that is no number refuses the
// code before any column changes, and the grid is built again.
TEST_F(EditorModalidade, BoletoComCampoNumericoQueNaoENumeroNaoMudaNada)
{
    conn().execute("INSERT INTO korva_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, tipo, nome_campo, descricao, posicao, tamanho, ordem)"
                   " VALUES (900, 1, 0, 'VALOR_OUTRAS_ENTIDADES', 'Outras Entidades', 20, 5, 99)");
    nova(1, "01");   // not checked on leaving: any text reaches the split
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
    f("ID_TIPO_CODBAR").setAsFloat(1);
    const QVariant outrasAntes = f("VALOR_OUTRAS_ENTIDADES").value();
    w<QLineEdit>("edtCodBarBB")->setText(QString(kCodigoBB).replace(19, 5, "ABCDE"));
    tui::dialogs().expect(MsgKind::Error, "O campo VALOR_OUTRAS_ENTIDADES no Código de Barra não é numérico").answer(ModalResult::Ok);
    EXPECT_THROW(janela->CodBarraBoletoEnter(), db::Abort);
    for (const char* c : {"CODIGO_BANCO", "MOEDA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "NOSSO_NUMERO"}) EXPECT_TRUE(f(c).isNull()) << c;
    EXPECT_EQ(f("VALOR_OUTRAS_ENTIDADES").value(), outrasAntes);
    ASSERT_TRUE(janela->Q_Grid().active());
    EXPECT_EQ(janela->Q_Grid().recordCount(), 7);

    w<QLineEdit>("edtCodBarBB")->setText(QString(kCodigoBB).replace(19, 5, "00012"));
    janela->CodBarraBoletoEnter();
    EXPECT_EQ(f("CODIGO_BANCO").asString(), "001");
    EXPECT_DOUBLE_EQ(f("VALOR_OUTRAS_ENTIDADES").asFloat(), 12);
}

TEST_F(EditorModalidade, TrocarDeBancoLimpaOCodigoDeBarrasDoAnterior)
{
    nova(1, "31");
    w<QLineEdit>("edtCodBarBB")->setText(kCodigoBB);
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(341);
    f("MODALIDADE_PAGAMENTO").setAsString("31");
    janela->MostraTabBanco();
    EXPECT_TRUE(w<QLineEdit>("edtCodBarBB")->text().isEmpty());
}

TEST_F(EditorModalidade, LeituraVaiParaOEditDoBancoEDaModalidade)
{
    struct Caso {
        int banco;
        const char* leiaute;
        const char* codigo;
        const char* edit;
    };
    const Caso casos[] = {{1, "CNAB 240", "11", "edtCodBarBB"}, {33, "CNAB 240", "30", "edtCodBarSantander"},
                          {33, "CNAB 240", "11", "edtCodBarraSantanderCtaTriComCodigoBarra"},
                          {237, "PAGFOR", "11", "ed_Codigo_Barra"}, {237, "CNAB 240", "31", "edtCodBarBradesco"},
                          {756, "CNAB 240", "11", "EdtCodBarraSicoobCtaTriComCodigoBarra"}, {637, "CNAB 240", "30", "edtSofisaCodBarraTT"}};
    for (const Caso& c : casos) {
        nova(c.banco, c.codigo);
        janela->setLeiaute_pagfor(c.leiaute);
        ASSERT_NE(janela->EditLeitor(), nullptr);
        EXPECT_EQ(janela->EditLeitor()->objectName(), c.edit) << c.banco << "/" << c.codigo;
        janela->ComDataPacketLeitorPacket(" " + kArrec10 + "\r\n");
        if (QString(c.edit).contains("CtaTri"))
            EXPECT_EQ(f("CODIGO_BARRA_BOLETO").asString(), kArrec10);
        else
            EXPECT_EQ(janela->component<QLineEdit>(c.edit)->text(), kArrec10);
        q().cancel();
    }
    nova(0, "01");
    f("CODIGO_BANCO_MODALIDADE").clear();
    tui::dialogs().expect(MsgKind::Error, "Informe o Banco da Modalidade").answer(ModalResult::Ok);
    janela->ComDataPacketLeitorPacket(kArrec10);
}

namespace {
bool esperaAte(const std::function<bool()>& pronto, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pronto();
}
} // namespace

TEST_F(EditorModalidade, LeitorDaEstacaoAbreNaExibicaoEFechaComAJanela)
{
    int mestre = -1, escravo = -1;
    char nome[128] = {};
    termios t{};
    cfmakeraw(&t);
    ASSERT_EQ(openpty(&mestre, &escravo, nome, &t, nullptr), 0);
    qputenv("ClientName", "FINANCEIRO01");
    conn().execute("UPDATE korva_pcp.parametro_balanca SET porta_leitor = :1, bits_segundos_leitor = 115200", {QString::fromLocal8Bit(nome)});

    nova(33, "30");
    ASSERT_TRUE(janela->ComPortLeitor().conectado());
    EXPECT_EQ(w<QLabel>("lblLeitor2")->text(), "Leitor CodBar ativado") << "the Santander boleto page's light";
    EXPECT_EQ(janela->ComPortLeitor().configuracao().velocidade, 9600);   // 115200 is no rate of the reader
    const QByteArray codigo = kCodigoBB.toLatin1() + "\r";                // CR alone
    ASSERT_EQ(::write(mestre, codigo.constData(), size_t(codigo.size())), codigo.size());
    auto* edit = w<QLineEdit>("edtCodBarSantander");
    EXPECT_TRUE(esperaAte([&] { return edit->text() == kCodigoBB; })) << edit->text().toStdString();

    tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::No);
    janela->closeForm();
    EXPECT_FALSE(janela->ComPortLeitor().conectado());
    EXPECT_EQ(w<QLabel>("lblLeitor2")->text(), "Leitor CodBar desativado");
    qunsetenv("ClientName");
    ::close(mestre);
    ::close(escravo);
}

TEST_F(EditorModalidade, TipoDeCodigoDeBarrasSegueOBancoDoBoleto)
{
    nova(1, "31");
    ASSERT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 237);   // the supplier's bank
    struct Caso {
        const char* nome;
        int banco;
        QVariant tipoAntes;
        int tipoDepois;
        const char* descricao;
    };
    const Caso casos[] = {
        {"mesmoBancoMantemEscolha", 237, 5, 5, "BOLETO BRADESCO CARTEIRA 09"},
        {"outroBancoTrazPadrao", 1, 5, 1, "BOLETO PADRAO FEBRABAN - BANCO DO BRASIL"},
        {"bancoSemPadraoMantemTipo", 104, 1, 1, ""},
    };
    for (const Caso& c : casos) {
        f("CODIGO_BANCO_FORNECEDOR").setAsFloat(c.banco);
        f("ID_TIPO_CODBAR").setValue(c.tipoAntes);
        janela->BancoBoletoExit();
        EXPECT_EQ(f("ID_TIPO_CODBAR").asInteger(), c.tipoDepois) << c.nome;
        EXPECT_EQ(w<QLabel>("lblTipoCodBarBB")->text(), QString::fromUtf8(c.descricao)) << c.nome;
    }
    f("CODIGO_BANCO_FORNECEDOR").clear();
    tui::dialogs().expect(MsgKind::Warning, "Informe o banco do fornecedor").answer(ModalResult::Ok);
    EXPECT_THROW(janela->TipoCodBarExit(), db::Abort);
}

TEST_F(EditorModalidade, CodigoDePagamentoDosTributos)
{
    struct Caso {
        const char* nome;
        bool hsbc;
        QVariant codigo;
        const char* mensagem;   // nullptr: none
        QVariant id;
        QString descricao;
    };
    const Caso casos[] = {
        {"encontrado", false, 2100, nullptr, 1, "Empresas em Geral CNPJ"},
        {"naoEncontrado", false, 9999, "Código de Pagamento não localizado!", QVariant(), ""},
        {"hsbcNaoEncontradoMantemChave", true, 9999, nullptr, 7, ""},
        {"zeroNaoProcura", false, 0, nullptr, 7, "antiga"},
    };
    for (const Caso& c : casos) {
        nova(756, "16");
        f("ID_PARAMETRO_PAGAMENTO_INSS").setAsFloat(7);
        f("DESCRICAO_PARAMETRO_PAG_INSS").setAsString("antiga");
        f("CODIGO_PARAMETRO_PAG_INSS").setValue(c.codigo);
        if (c.mensagem) tui::dialogs().expect(MsgKind::Error, c.mensagem).answer(ModalResult::Ok);
        janela->CodigoPagamentoExit(c.hsbc);
        EXPECT_EQ(f("ID_PARAMETRO_PAGAMENTO_INSS").value().toInt(), c.id.toInt()) << c.nome;
        EXPECT_EQ(f("ID_PARAMETRO_PAGAMENTO_INSS").isNull(), c.id.isNull()) << c.nome;
        EXPECT_EQ(f("DESCRICAO_PARAMETRO_PAG_INSS").asString(), c.descricao) << c.nome;
        q().cancel();
    }
}

TEST_F(EditorModalidade, BanrisulDadosBancariosSoComTipoDeChaveDadosBancarios)
{
    nova(41, "45");
    auto* tipo = w<ui::RadioGroup>("ckb_Banrisul_tipo_chave_pix");
    for (const auto& [indice, travado] : QList<QPair<int, bool>>{{4, false}, {2, true}, {-1, false}, {1, true}}) {
        tipo->setItemIndex(indice);
        EXPECT_EQ(ui::isReadOnly(w("edtBanrisulContaCorrenteFornecedor")), travado) << indice;
        EXPECT_EQ(w("btnBanrisulBancoFornecedor")->isEnabled(), !travado) << indice;
    }
}

TEST_F(EditorModalidade, LeituraComOEditorFechadoEDescartada)
{
    nova(33, "30");
    tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados").answer(ModalResult::No);
    janela->closeForm();
    QWidget* alvo = janela->EditLeitor();   // the edit of the row current after the close
    ASSERT_NE(alvo, nullptr);
    janela->ComDataPacketLeitorPacket(kCodigoBB);
    EXPECT_TRUE(w<QLineEdit>("edtCodBarSantander")->text().isEmpty());
    EXPECT_TRUE(static_cast<QLineEdit*>(alvo)->text().isEmpty()) << alvo->objectName().toStdString();
}

TEST_F(EditorModalidade, BancoDoFavorecidoDoSicoobPrecisaEstarCadastrado)
{
    nova(756, "41");
    auto* edit = w<ui::DBEdit>("DBEdit156");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(237);
    edit->refresh();
    janela->BancoCreditoExit(edit);
    EXPECT_EQ(f("BANCO_CREDITO").asString(), "BANCO BRADESCO S.A.");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(999);
    edit->refresh();
    tui::dialogs().expect(MsgKind::Error, "Banco do Fornecedor não Localizado!").answer(ModalResult::Ok);
    EXPECT_THROW(janela->BancoCreditoExit(edit), db::Abort);
    EXPECT_TRUE(f("BANCO_CREDITO").isNull());
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(104);
    edit->refresh();
    janela->BancoCreditoExit(edit);
    EXPECT_EQ(f("BANCO_CREDITO").asString(), "CAIXA ECONOMICA FEDERAL");
}

// The bank search of a bank edit, by its button and by F3: the dialog lists the banks by
// name, the chosen code goes into the edit's field and the edit's exit runs; the paying
// bank's search offers only banks that take electronic payment files.
TEST_F(EditorModalidade, PesquisaDeBancoPeloBotaoEPorF3RodaASaidaDoEdit)
{
    comPesquisa();
    QStringList oferecidos;
    auto escolhe = [&](double codigo) {
        tui::modal().when("F_PesquisaGlobal", [&oferecidos, codigo](ui::Form& p) {
            auto& d = static_cast<TF_PesquisaGlobal&>(p);
            oferecidos.clear();
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                oferecidos << d.Query().field(1).asString();
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                if (d.Query().field(1).asFloat() == codigo)
                    return ModalResult::Ok;
            return ModalResult::Cancel;
        });
    };

    nova(1, "03");
    escolhe(104);
    w<ui::SpeedButton>("psqBancoBB1")->click();
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 104);
    EXPECT_EQ(f("BANCO_CREDITO").asString(), "CAIXA ECONOMICA FEDERAL") << "the credit edit's exit ran";
    EXPECT_TRUE(oferecidos.contains("104"));

    escolhe(341);
    QTest::keyClick(w<ui::DBEdit>("dbeCodBancoFornItau"), Qt::Key_F3);
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 341);
    EXPECT_EQ(f("BANCO_CREDITO").asString(), "ITAU UNIBANCO S.A.");

    // a cancelled search changes nothing
    tui::modal().when("F_PesquisaGlobal", ModalResult::Cancel);
    w<ui::SpeedButton>("psqBancoBB")->click();
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 341);

    // the paying bank: only banks of electronic payment files, and its exit shows the tab
    escolhe(237);
    w<ui::SpeedButton>("SpeedButton6")->click();
    EXPECT_FALSE(oferecidos.contains("104")) << "Caixa takes no payment files";
    EXPECT_EQ(f("CODIGO_BANCO_MODALIDADE").asInteger(), 237);
    EXPECT_EQ(f("BANCO_MODALIDADE").asString(), "BANCO BRADESCO S.A.");
    EXPECT_TRUE(w<ui::TabSheet>("TabBradescoCNAB240")->tabVisible());

    // each "Cadastrar Bancos" button shows the bank register, known as F_Banco while it shows
    for (const char* n : {"SpeedButton7", "cadBanco", "SpeedButton5", "SpeedButton31"}) {
        EXPECT_TRUE(w(n)->isEnabled()) << n;
        EXPECT_EQ(w(n)->toolTip(), "Cadastrar Bancos") << n;
        bool mostrado = false;
        tui::modal().when("F_Banco", [&](ui::Form& janela) {
            mostrado = true;
            EXPECT_EQ(static_cast<ui::Form*>(F_Banco), &janela) << n;
            return ui::ModalResult::Ok;
        });
        w<ui::SpeedButton>(n)->click();
        EXPECT_TRUE(mostrado) << n;
        EXPECT_EQ(F_Banco, nullptr) << n;
    }
}

// What leaving each kind of payee-bank edit writes into BANCO_CREDITO.
TEST_F(EditorModalidade, SaidasDoBancoDoFavorecidoPorTipoDeEdit)
{
    nova(1, "03");
    struct Caso {
        const char* edit;
        QVariant codigo;
        const char* antes;      // BANCO_CREDITO before
        const char* depois;     // BANCO_CREDITO after
        bool mensagem;          // "Banco não encontrado. Verifique!"
    };
    const Caso casos[] = {
        {"dbeCodBancoForn", 237, "", "BANCO BRADESCO S.A.", false},
        {"dbeCodBancoForn", QVariant(), "NOME ANTERIOR", "NOME ANTERIOR", false},   // BB keeps the name
        {"dbeCodBancoFornItau", QVariant(), "NOME ANTERIOR", "", false},
        {"dbeCodBancoFornItau", 999, "NOME ANTERIOR", "", false},
        {"DBEdit6", 0, "NOME ANTERIOR", "NOME ANTERIOR", false},                   // HSBC: no code, no lookup
        {"DBEdit6", 399, "", "HSBC BANK BRASIL S.A.", false},
        {"DBEdit19", 999, "NOME ANTERIOR", "", false},
        {"dbeCodBancoFornBradesco", 999, "", "", true},
        {"dbeCodBancoFornBradesco", 237, "", "BANCO BRADESCO S.A.", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.codigo.toString().toStdString());
        f("CODIGO_BANCO_FORNECEDOR").setValue(c.codigo);
        f("BANCO_CREDITO").setAsString(QString::fromUtf8(c.antes));
        if (c.mensagem)
            tui::dialogs().expect(MsgKind::Error, "Banco não encontrado. Verifique!").answer(ModalResult::Ok);
        janela->BancoFavorecidoExit(w<ui::DBEdit>(c.edit));
        EXPECT_EQ(f("BANCO_CREDITO").asString(), QString::fromUtf8(c.depois));
    }
    // Banco do Brasil as the payee's bank needs no clearing code
    f("CODIGO_COMPENSACAO").setAsString("018");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
    janela->BancoFavorecidoExit(w<ui::DBEdit>("dbeCodBancoForn"));
    EXPECT_TRUE(f("CODIGO_COMPENSACAO").isNull());
    // Bradesco's tracked titles show the other bank's data only for another bank
    for (const auto& [banco, painel] : {std::pair{1, true}, std::pair{237, false}}) {
        f("CODIGO_BANCO_FORNECEDOR").setAsFloat(banco);
        janela->BancoFavorecidoExit(w<ui::DBEdit>("DBEdit115"));
        EXPECT_EQ(!w("Panel14")->isHidden(), painel) << banco;
    }
}

// The Citibank branch: the search writes the branch code, the exit shows its name; a code
// that is no branch shows nothing.
TEST_F(EditorModalidade, FilialDoCitibankPesquisadaEMostrada)
{
    comPesquisa();
    nova(745, "073");
    EXPECT_FALSE(w("pnlFilialCCCtb")->isHidden()) << "a cheque order shows the branch";
    tui::modal().when("F_PesquisaGlobal", [](ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().field(0).asString() == "021")
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
    janela->psqFilialCitiBankClick();
    EXPECT_EQ(f("CODIGO_FILIAL").asString(), "021");
    janela->dbeFilialCitiBankExit();
    EXPECT_EQ(w<QLabel>("lblFilialCitiBank")->text(), "CAMPO GRANDE");
    f("CODIGO_FILIAL").setAsString("999");
    janela->dbeFilialCitiBankExit();
    EXPECT_EQ(w<QLabel>("lblFilialCitiBank")->text(), "");
}

// The payment-code search of a tax page writes the code and runs the code's exit; the clear
// buttons of a tax-with-barcode page empty its barcode or its typed line.
TEST_F(EditorModalidade, CodigoDePagamentoPesquisadoEBotoesDeLimpar)
{
    comPesquisa();
    nova(341, "17");
    tui::modal().when("F_PesquisaGlobal", [](ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().field(0).asInteger() == 2631)
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
    w<ui::SpeedButton>("psqCodigoPagamentoItau")->click();
    EXPECT_EQ(f("CODIGO_PARAMETRO_PAG_INSS").asInteger(), 2631);
    EXPECT_EQ(f("ID_PARAMETRO_PAGAMENTO_INSS").asInteger(), 2) << "the code's exit ran";
    q().cancel();

    nova(237, "11");
    f("CODIGO_BARRA_BOLETO").setAsString(kArrec10);
    f("LINHA_DIGITAVEL_BOLETO").setAsString("826400000005");
    f("LINHA_DIGITAVEL_BLOCO1").setAsString("826400000005");
    w<ui::SpeedButton>("SpeedButton27")->click();
    EXPECT_TRUE(f("CODIGO_BARRA_BOLETO").isNull());
    EXPECT_FALSE(f("LINHA_DIGITAVEL_BOLETO").isNull()) << "the typed line has its own button";
    w<ui::SpeedButton>("SpeedButton13")->click();
    EXPECT_TRUE(f("LINHA_DIGITAVEL_BOLETO").isNull());
    EXPECT_TRUE(f("LINHA_DIGITAVEL_BLOCO1").isNull());
    EXPECT_TRUE(w<QLineEdit>("edtLinDig1BradescoCtaTriComCodigoBarra")->text().isEmpty());
}

// The payee and payer defaults of a new instruction, by what the paying bank's layout shows.
TEST_F(EditorModalidade, PadroesDoFavorecidoEDoPagadorSeguemOLeiaute)
{
    const QString fornecedor = "AGROPECUARIA BOA ESPERANCA LTDA";
    struct Caso {
        const char* caso;
        int banco;
        const char* codigo;
        bool nome, documento;
    };
    const Caso casos[] = {
        {"BB credit shows name and document", 1, "01", true, true},
        {"BB bills with barcode show the name only", 1, "11", true, false},
        {"BB taxes show neither", 1, "16", false, false},
        {"Itau credit", 341, "01", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        nova(c.banco, c.codigo);
        EXPECT_EQ(f("RAZAO_SOCIAL_FAVORECIDO").asString(), c.nome ? fornecedor : QString());
        EXPECT_EQ(f("CNPJ_CPF_FAVORECIDO").asString(), c.documento ? "11222333000181" : "");
        EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO").asString(), c.documento ? "J" : "");
        q().cancel();
    }
    // Itau: the drawer is the payee and the payer the title's company
    nova(341, "01");
    EXPECT_EQ(f("RAZAO_SOCIAL_SACADOR").asString(), fornecedor);
    EXPECT_EQ(f("CNPJ_CPF_SACADOR").asString(), "11222333000181");
    EXPECT_EQ(f("RAZAO_SOCIAL_PAGADOR").asString(),
              conn().scalar("SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 1").toString());
    EXPECT_EQ(f("TIPO_PESSOA_PAGADOR").asString(), "J");
    q().cancel();
    // a company registered as a natural person (a rural producer) pays as one
    conn().execute("UPDATE korva_fis.empresa SET tipo_pessoa = 'F' WHERE codigo_empresa = 1");
    nova(341, "01");
    EXPECT_EQ(f("TIPO_PESSOA_PAGADOR").asString(), "F");
    q().cancel();

    // a registered payee brings its own document and account, zeros kept
    titulo.edit();
    titulo["CODIGO_FAVORECIDO"].setAsFloat(7);
    titulo["CGC_FAVORECIDO"].setAsString("60701190000104");
    titulo["RAZAO_FAVORECIDO"].setAsString("SAL MINERAL CERRADO S/A");
    titulo["CODIGO_BANCO_FAVORECIDO_CCE"].setAsFloat(341);
    titulo["AGENCIA_FAVORECIDO_CCE"].setAsString("0099");
    titulo["CONTA_FAVORECIDO_CCE"].setAsString("0001234");
    titulo["DIGITO_CONTA_FAVORECIDO_CCE"].setAsString("5");
    titulo.post();
    nova(1, "03");
    EXPECT_EQ(f("RAZAO_SOCIAL_FAVORECIDO").asString(), "SAL MINERAL CERRADO S/A");
    EXPECT_EQ(f("CNPJ_CPF_FAVORECIDO").asString(), "60701190000104");
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 341);
    EXPECT_EQ(f("CODIGO_AGENCIA_FORNECEDOR").asString(), "0099");
    EXPECT_EQ(f("CONTA_CORRENTE_FORNECEDOR").asString(), "0001234");
    EXPECT_EQ(f("DIGITO_CONTA_FORNECEDOR").asString(), "5");
    EXPECT_FALSE(w("psqBancoBB1")->isEnabled()) << "a registered payee's bank is not searched";
    // Name, document, person type and account are the registered payee's: not typed, and grey.
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (const char* n : {"edtRazaoTabBrasil", "edtCnpjTabBrasil", "dbCcFornBB", "dbAgFornBB"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(w<ui::DBEdit>(n)->isReadOnly());
        EXPECT_EQ(w(n)->palette().color(QPalette::Base), face);
    }
    EXPECT_TRUE(w<ui::DBRadioGroup>("rgTipoPessoaBB")->isReadOnly());
    EXPECT_EQ(w<ui::DBRadioGroup>("rgTipoPessoaBB")->values(), (QStringList{"F", "J"}));
    EXPECT_FALSE(w<ui::DBEdit>("dbeCodReceitaBB")->isReadOnly()) << "the tax fields stay open";
}

// The launch forms of Bradesco Pagfor and of HSBC are picked with the mouse: no key moves
// their combos nor changes the instruction's form.
TEST_F(EditorModalidade, FormasDoPagforEDoHsbcSoPeloMouse)
{
    struct Caso {
        int banco;
        const char* leiaute;
        const char* combo;
    };
    const Caso casos[] = {{237, "PAGFOR", "DBComboBox1"}, {399, "CNAB 240", "DBComboBox2"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.combo);
        q().insert();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(c.banco);
        f("MODALIDADE_PAGAMENTO").setAsString("03");
        janela->setMainTable(&q());
        janela->setLeiaute_pagfor(c.leiaute);
        janela->FormShow();
        auto* combo = w<QComboBox>(c.combo);
        combo->setCurrentIndex(2);
        const QString descricao = f("DESCRICAO_MODALIDADE").asString();
        for (int k : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_End), int(Qt::Key_Home), int(Qt::Key_C), int(Qt::Key_Space)})
            QTest::keyClick(combo, Qt::Key(k));
        EXPECT_EQ(combo->currentIndex(), 2);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "03");
        EXPECT_EQ(f("DESCRICAO_MODALIDADE").asString(), descricao);
        q().cancel();
    }
}

// A launch form picked in the Pagfor or HSBC combo sets its page only: the payee's name and
// document the user emptied are not brought back from the supplier.
TEST_F(EditorModalidade, FormaDoPagforEDoHsbcNaoRepoeOFavorecido)
{
    struct Caso {
        int banco;
        const char* leiaute;
        int item;
        const char* codigo;
    };
    const Caso casos[] = {{237, "PAGFOR", 2, "03"}, {399, "CNAB 240", 2, "03"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        q().insert();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(c.banco);
        f("MODALIDADE_PAGAMENTO").setAsString("01");
        janela->setMainTable(&q());
        janela->setLeiaute_pagfor(c.leiaute);
        janela->FormShow();
        ASSERT_EQ(f("RAZAO_SOCIAL_FAVORECIDO").asString(), "AGROPECUARIA BOA ESPERANCA LTDA");
        ASSERT_EQ(f("CNPJ_CPF_FAVORECIDO").asString(), "11222333000181");
        f("RAZAO_SOCIAL_FAVORECIDO").clear();
        f("CNPJ_CPF_FAVORECIDO").clear();
        janela->EscolheFormaLancamento(c.item);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), c.codigo);
        EXPECT_TRUE(f("RAZAO_SOCIAL_FAVORECIDO").isNull());
        EXPECT_TRUE(f("CNPJ_CPF_FAVORECIDO").isNull());
        q().cancel();
    }
}

// HSBC: the launch form chooses the page of the HSBC tab and what may be typed there, at show
// and on a combo change, with the writes of each change.
TEST_F(EditorModalidade, FormasDoHSBCEscolhemAPaginaEOQueSeDigita)
{
    nova(399, "01");
    auto* conta = w<ui::TabSheet>("TabSheet1");
    auto* cobranca = w<ui::TabSheet>("TabSheet2");
    auto leitura = [&](const char* campo) { return w<ui::DBEdit>((std::string(campo) + "_TabHSBC").c_str())->isReadOnly(); };
    EXPECT_TRUE(conta->tabVisible());
    EXPECT_FALSE(cobranca->tabVisible());
    EXPECT_FALSE(leitura("CODIGO_AGENCIA_FORNECEDOR"));
    EXPECT_FALSE(leitura("CONTA_CORRENTE_FORNECEDOR"));
    EXPECT_TRUE(w("DBEdit11")->isHidden()) << "no INSS code for a credit";

    struct Caso {
        int item;
        const char* codigo;
        bool pagina2;
        const char* legenda;
        bool agenciaLeitura, contaLeitura, inss;
        const char* tipoConta;       // "" unchanged
        const char* finalidade;      // "" unchanged
    };
    const Caso casos[] = {
        {5, "34", false, "Arrecadação de Tributos Federeais", true, true, true, "", "95"},
        {3, "05", false, "Crédito em Conta Poupança", true, false, false, "2", ""},
        {1, "02", false, "Crédito Administrativo", false, true, false, "", ""},
        {6, "30", true, "Liquidação de Títulos em Carteira de Cobrança no HSBC", false, false, false, "1", "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        janela->EscolheFormaLancamento(c.item);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), c.codigo);
        ui::TabSheet* ativa = c.pagina2 ? cobranca : conta;
        EXPECT_TRUE(ativa->tabVisible());
        EXPECT_FALSE((c.pagina2 ? conta : cobranca)->tabVisible());
        EXPECT_EQ(ativa->caption(), QString::fromUtf8(c.legenda));
        if (!c.pagina2) {
            EXPECT_EQ(leitura("CODIGO_AGENCIA_FORNECEDOR"), c.agenciaLeitura);
            EXPECT_EQ(leitura("CONTA_CORRENTE_FORNECEDOR"), c.contaLeitura);
            EXPECT_EQ(!w("DBEdit11")->isHidden(), c.inss);
        }
        if (*c.tipoConta) { EXPECT_EQ(f("TIPO_CONTA").asString(), c.tipoConta); }
        if (*c.finalidade) { EXPECT_EQ(f("FINALIDADE_DOC").asString(), c.finalidade); }
    }
    // a payee bank left empty becomes HSBC for its own collections; other banks' collections drop it
    f("CODIGO_BANCO_FORNECEDOR").clear();
    janela->EscolheFormaLancamento(6);
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 399);
    janela->EscolheFormaLancamento(7);
    EXPECT_TRUE(f("CODIGO_BANCO_FORNECEDOR").isNull());
    EXPECT_EQ(cobranca->caption(), "Liquidação de Títulos em Carteira de Cobrança em outros Bancos");
    // and an empty payee bank of a credit becomes HSBC, with its name
    janela->EscolheFormaLancamento(4);
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 399);
    EXPECT_EQ(f("BANCO_CREDITO").asString(), "HSBC BANK BRASIL S.A.");
}

// The barcode-type search of a boleto page lists the types of the payee's bank and runs the
// type's exit; Banco do Brasil asks for the bank first; the clear button empties the barcode.
TEST_F(EditorModalidade, TipoDeCodigoDeBarrasPesquisadoPeloBancoDoBoletoEBotaoDeLimpar)
{
    comPesquisa();
    nova(237, "31");
    QStringList oferecidos;
    tui::modal().when("F_PesquisaGlobal", [&](ui::Form& p) {
        auto& d = static_cast<TF_PesquisaGlobal&>(p);
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            oferecidos << d.Query().field(1).asString();
        for (d.Query().first(); !d.Query().eof(); d.Query().next())
            if (d.Query().field(1).asInteger() == 5)
                return ModalResult::Ok;
        return ModalResult::Cancel;
    });
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(237);
    w<ui::SpeedButton>("psqTipoCodBarbradesco")->click();
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"2", "5"})) << "the types of Bradesco only";
    EXPECT_EQ(f("ID_TIPO_CODBAR").asInteger(), 5);
    EXPECT_EQ(w<QLabel>("lblTipoCodBarBradesco")->text(), "BOLETO BRADESCO CARTEIRA 09");

    w<QLineEdit>("edtCodBarBradesco")->setText(kCodigoBB);
    w<ui::SpeedButton>("SpeedButton26")->click();
    EXPECT_TRUE(w<QLineEdit>("edtCodBarBradesco")->text().isEmpty());
    q().cancel();

    // Banco do Brasil without the payee's bank: no search opens
    nova(1, "31");
    f("CODIGO_BANCO_FORNECEDOR").clear();
    w<ui::SpeedButton>("psqTipoCodBarBB")->click();   // an unscripted dialog would fail the test
    EXPECT_TRUE(f("ID_TIPO_CODBAR").isNull() || f("ID_TIPO_CODBAR").asInteger() != 5);
}

// "&Leitor" closes the port, shows its set-up dialog on the current settings and opens the
// port again with what was chosen; a cancelled dialog reopens it as it was.
TEST_F(EditorModalidade, BotaoLeitorConfiguraAPortaPeloDialogo)
{
    int mestre = -1, escravo = -1;
    char nome[128] = {};
    termios t{};
    cfmakeraw(&t);
    ASSERT_EQ(openpty(&mestre, &escravo, nome, &t, nullptr), 0);
    nova(33, "30");
    const QString porta = QString::fromLocal8Bit(nome);
    const auto portasAntes = Leitor::portasDaMaquina();
    Leitor::portasDaMaquina() = [&] { return QList<Leitor::PortaSerial>{{"ttyS0", "/dev/ttyS0"}, {"pts", porta}}; };
    Leitor::ConfiguracaoPorta vista;
    tui::modal().when("F_ConfiguraPortaLeitor", [&](ui::Form& f) {
        auto& d = static_cast<TF_ConfiguraPortaLeitor&>(f);
        ui::ComboBox* cbPorta = d.component<ui::ComboBox>("cbPorta");
        ui::ComboBox* cbVelocidade = d.component<ui::ComboBox>("cbVelocidade");
        ui::ComboBox* cbParidade = d.component<ui::ComboBox>("cbParidade");
        vista = d.configuracao();
        cbPorta->setCurrentIndex(cbPorta->findText("pts"));
        cbVelocidade->setCurrentIndex(cbVelocidade->findText("19200"));
        cbParidade->setCurrentIndex(cbParidade->findText("Par"));
        return ModalResult::Ok;
    });
    const Leitor::ConfiguracaoPorta antes = janela->ComPortLeitor().configuracao();
    w<ui::SpeedButton>("B_Leitor")->click();
    // The dialog starts from the reader's settings; its port "COM2" is not one of this
    // machine's, so the first port is proposed.
    EXPECT_EQ(vista.porta, QStringLiteral("/dev/ttyS0"));
    vista.porta = antes.porta;
    EXPECT_EQ(vista, antes) << "the dialog starts from the reader's settings";
    EXPECT_EQ(janela->ComPortLeitor().configuracao().porta, porta);
    EXPECT_EQ(janela->ComPortLeitor().configuracao().velocidade, 19200);
    EXPECT_EQ(janela->ComPortLeitor().configuracao().paridade, QSerialPort::EvenParity);
    EXPECT_TRUE(janela->ComPortLeitor().conectado());

    tui::modal().when("F_ConfiguraPortaLeitor", ModalResult::Cancel);
    w<ui::SpeedButton>("B_Leitor")->click();
    EXPECT_EQ(janela->ComPortLeitor().configuracao().velocidade, 19200) << "cancel keeps the settings";
    EXPECT_TRUE(janela->ComPortLeitor().conectado()) << "and the port opens again";
    EXPECT_EQ(w<QLabel>("lblLeitor1")->text(), "Leitor CodBar ativado");
    janela->ComPortLeitor().fecha();
    Leitor::portasDaMaquina() = portasAntes;
    ::close(mestre);
    ::close(escravo);
}

// The dialog offers the machine's ports, not Windows names; a stored port stays chosen
// while the machine has it ("COM2" is /dev/ttyS1).
TEST_F(EditorModalidade, LeitorOfereceAsPortasDaMaquina)
{
    const auto portasAntes = Leitor::portasDaMaquina();
    Leitor::portasDaMaquina() = [] {
        return QList<Leitor::PortaSerial>{{"ttyS0", "/dev/ttyS0"}, {"ttyS1", "/dev/ttyS1"}, {"ttyUSB0", "/dev/ttyUSB0"}};
    };
    struct Caso { const char* guardada; const char* escolhida; };
    const Caso casos[] = {{"COM2", "ttyS1"}, {"/dev/ttyUSB0", "ttyUSB0"}, {"COM9", "ttyS0"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardada);
        Leitor::ConfiguracaoPorta atual;
        atual.porta = QString::fromLatin1(c.guardada);
        TF_ConfiguraPortaLeitor dialogo(nullptr, atual);
        ui::ComboBox* cbPorta = dialogo.component<ui::ComboBox>("cbPorta");
        QStringList itens;
        for (int i = 0; i < cbPorta->count(); ++i) itens << cbPorta->itemText(i);
        EXPECT_EQ(itens, (QStringList{"ttyS0", "ttyS1", "ttyUSB0"}));
        EXPECT_EQ(cbPorta->currentText(), QString::fromLatin1(c.escolhida));
        EXPECT_EQ(dialogo.configuracao().porta, QStringLiteral("/dev/") + QString::fromLatin1(c.escolhida));
    }
    Leitor::portasDaMaquina() = portasAntes;
}

namespace {

// The Unibanco GPS tribute: the 76 codes by document type, described only where the
// description is known, and the two searches writing the code or the document digit.
TEST_F(EditorModalidade, CodigosGpsDoUnibancoPesquisadosPorCodigoOuTipo)
{
    db::Query lista;
    lista.setSql(TF_Titulo_Pagar_Detalhe_Modalidade::SqlCodigosGps());
    lista.open();
    EXPECT_EQ(lista.recordCount(), 76);
    int descritos = 0;
    QString tipoAnterior;
    for (lista.first(); !lista.eof(); lista.next()) {
        if (!lista.field(1).isNull()) ++descritos;
        EXPECT_LE(tipoAnterior, lista.field(2).asString()) << "ordered by document type";
        tipoAnterior = lista.field(2).asString();
    }
    EXPECT_EQ(descritos, 4);
    ASSERT_TRUE(lista.locate(QStringLiteral("Código"), QStringLiteral("2100")));
    EXPECT_EQ(lista.field(1).asString(), QStringLiteral("Empresas em Geral CNPJ"));
    EXPECT_EQ(lista.field(2).asString(), QStringLiteral("3"));

    comPesquisa();
    nova(409, "07");
    auto escolheCodigo = [](const char* codigo) {
        return [codigo](ui::Form& p) {
            auto& d = static_cast<TF_PesquisaGlobal&>(p);
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                if (d.Query().field(0).asString() == QLatin1String(codigo)) return ModalResult::Ok;
            return ModalResult::Cancel;
        };
    };
    tui::modal().when("F_PesquisaGlobal", escolheCodigo("1007"));
    w<ui::SpeedButton>("psqCodPagGPSUnb")->click();
    EXPECT_EQ(f("CODIGO_RECEITA_TRIBUTO").asString(), QStringLiteral("1007"));
    tui::modal().when("F_PesquisaGlobal", escolheCodigo("4200"));
    w<ui::SpeedButton>("psqTipoDocUnb")->click();
    EXPECT_EQ(f("TIPO_DOCUMENTO").asString(), QStringLiteral("9"));
    // cancelling changes nothing
    tui::modal().when("F_PesquisaGlobal", ModalResult::Cancel);
    w<ui::SpeedButton>("psqCodPagGPSUnb")->click();
    EXPECT_EQ(f("CODIGO_RECEITA_TRIBUTO").asString(), QStringLiteral("1007"));
    q().cancel();
}

} // namespace

namespace {

// The Bradesco Pagfor boleto page: the layout choice names itself in its label; with a payee
// bank typed, the bank's exit runs (its name shown) before the grid is rebuilt.
TEST_F(EditorModalidade, LeiauteDoBoletoPagforRotuladoERodaASaidaDoBanco)
{
    q().insert();
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(237);
    f("MODALIDADE_PAGAMENTO").setAsString("31");
    janela->setMainTable(&q());
    janela->setLeiaute_pagfor("CNAB 500");
    janela->FormShow();
    auto* grupo = w<ui::RadioGroup>("rg_Linha_Barra");
    auto* rotulo = w<ui::Label>("lb_Linha_Barra");
    struct Caso { int item; QVariant banco; const char* texto; const char* nomeBanco; };
    const Caso casos[] = {{1, QVariant(), "Linha Digitável", ""}, {0, 341, "Código de Barra", "BANCO ITAU S.A."}};
    for (const Caso& c : casos) {
        f("CODIGO_BANCO_FORNECEDOR").setValue(c.banco);
        w<QLabel>("lbbanco")->clear();
        grupo->setItemIndex(c.item);
        janela->rg_Linha_BarraClick(grupo, rotulo);
        EXPECT_EQ(rotulo->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(w<QLabel>("lbbanco")->text().isEmpty(), !*c.nomeBanco) << c.item;
    }
    q().cancel();
}

// The Pagfor third party's boleto, shown or chosen with a payee bank, runs the bank's exit:
// the bank's name and its barcode type; without a payee bank nothing is looked up.
TEST_F(EditorModalidade, BoletoDeTerceiroDoPagforRodaASaidaDoBanco)
{
    struct Caso {
        const char* caso;
        QVariant banco;
        bool escolhido;   // chosen in the combo, else shown stored
        bool nome;
    };
    const Caso casos[] = {{"shown with bank", 341, false, true},
                          {"chosen with bank", 341, true, true},
                          {"chosen without bank", QVariant(), true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        q().insert();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(237);
        f("MODALIDADE_PAGAMENTO").setAsString(c.escolhido ? "01" : "31");
        f("CODIGO_BANCO_FORNECEDOR").setValue(c.banco);
        janela->setMainTable(&q());
        janela->setLeiaute_pagfor("PAGFOR");
        janela->FormShow();
        f("CODIGO_BANCO_FORNECEDOR").setValue(c.banco);
        w<QLabel>("lbbanco")->clear();
        if (c.escolhido) janela->EscolheFormaLancamento(6);
        else janela->MostraFormaLancamento();
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "31");
        EXPECT_EQ(w<QLabel>("lbbanco")->text(),
                  c.nome ? conn().scalar("SELECT nome FROM korva_fin.banco WHERE codigo_banco = 341").toString() : QString());
        q().cancel();
    }
}

} // namespace

// Choosing a launch form writes its effects into the instruction: Real's taxes empty the
// payee, Banco do Brasil's taxes and a new instruction's purpose; a payee typed by name on the
// Pagfor, Sofisa, Banrisul and HSBC tabs is a person.
TEST_F(EditorModalidade, FormaEscolhidaGravaSeusEfeitosENomeDoFavorecidoEhPessoa)
{
    nova(356, "01");
    f("RAZAO_SOCIAL_FAVORECIDO").setAsString("AGROPECUARIA BOA ESPERANCA LTDA");
    f("TIPO_CONTRIBUINTE").setAsInteger(1);
    janela->EscolheFormaLancamento(0);   // "Crédito em Conta Corrente"
    EXPECT_TRUE(f("TIPO_CONTRIBUINTE").isNull());
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "20");
    EXPECT_EQ(f("RAZAO_SOCIAL_FAVORECIDO").asString(), "AGROPECUARIA BOA ESPERANCA LTDA");
    janela->EscolheFormaLancamento(5);   // "Tributo - DARF Normal"
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "16");
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "22");
    EXPECT_EQ(f("TIPO_CONTRIBUINTE").asInteger(), 2);
    EXPECT_TRUE(f("RAZAO_SOCIAL_FAVORECIDO").asString().isEmpty());
    EXPECT_TRUE(f("TIPO_PESSOA_FAVORECIDO").asString().isEmpty());
    q().cancel();

    nova(1, "01");
    janela->EscolheFormaLancamento(11);  // "Tributo - DARF Simples"
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "98");
    EXPECT_EQ(f("CODIGO_RECEITA_TRIBUTO").asString(), "6106");
    q().cancel();

    struct Caso { int banco; QString leiaute; const char* edit; };
    const Caso casos[] = {{237, QStringLiteral("PAGFOR"), "DBEdit32"}, {637, {}, "edtSofisaFavorecido"},
                          {41, {}, "edtBanrisulFavorecido"}, {399, {}, "DBEdit4"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.edit);
        nova(c.banco, "01");
        janela->setLeiaute_pagfor(c.leiaute);
        auto* e = w<ui::DBEdit>(c.edit);
        EXPECT_EQ(e->dataField(), "RAZAO_SOCIAL_FAVORECIDO");
        f("TIPO_PESSOA_FAVORECIDO").setAsString("J");
        f("RAZAO_SOCIAL_FAVORECIDO").clear();
        e->OnExit();
        EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO").asString(), "J");   // no name, nothing changes
        f("RAZAO_SOCIAL_FAVORECIDO").setAsString("JOAO DA SILVA");
        e->OnExit();
        EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO").asString(), "F");
        q().cancel();
    }
}

// HSBC: leaving the payee's CPF/CNPJ gives an instruction without purpose the purpose 20 and
// keeps one already chosen; the Pagfor DOC's account-type group holds the layout's six types.
TEST_F(EditorModalidade, CpfCnpjDoFavorecidoHsbcEContaDoPagfor)
{
    nova(399, "01");
    auto* e = w<ui::DBEdit>("DBEdit5");
    EXPECT_EQ(e->dataField(), "CNPJ_CPF_FAVORECIDO");
    struct Caso { const char* antes; const char* depois; };
    for (const Caso& c : {Caso{"", "20"}, Caso{"  ", "20"}, Caso{"22", "22"}}) {
        SCOPED_TRACE(c.antes);
        f("FINALIDADE_DOC").setAsString(c.antes);
        e->OnExit();
        EXPECT_EQ(f("FINALIDADE_DOC").asString(), c.depois);
    }
    q().cancel();
    EXPECT_EQ(w<ui::DBRadioGroup>("AdrockDBRadioGroup1")->values(), (QStringList{"01", "02", "03", "11", "12", "13"}));
    EXPECT_EQ(w<ui::DBRadioGroup>("AdrockDBRadioGroup1")->dataField(), "TIPO_CONTA");
}

// Bradesco Pagfor: each launch form shows its own controls; the DOC/TED titularity picks the
// purpose group, and leaving the groups and the balance time fills their defaults.
TEST_F(EditorModalidade, FormasDoPagforMostramSeusControles)
{
    nova(237, "01");
    janela->setLeiaute_pagfor("PAGFOR");
    janela->MostraFormaLancamento();
    auto visivel = [&](const char* nome) { return !w(nome)->isHidden(); };
    auto soLeitura = [&] { return ui::isReadOnly(w("DBEditValorPagfor")); };
    struct Caso {
        int item;
        const char* codigo;
        bool tipoDocumento, horaCC, horaDoc, valorSoLeitura;
    };
    const Caso casos[] = {
        {0, "01", true, false, false, false}, {3, "05", false, true, false, false}, {2, "03", false, true, false, false},
        {4, "07", false, true, true, true},   {5, "08", false, true, true, false},  {1, "02", false, true, true, true},
    };
    f("INSTRUCAO").setAsString("PAGAR NO CAIXA");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        janela->EscolheFormaLancamento(c.item);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), c.codigo);
        if (QString::fromLatin1(c.codigo) == "01" || QString::fromLatin1(c.codigo) == "05") {
            EXPECT_EQ(visivel("rgTipoDocumentoPagfor"), c.tipoDocumento);
            EXPECT_EQ(visivel("edtHoraSaldoCC"), c.horaCC);
        }
        if (Despacho::EmLista(QString::fromLatin1(c.codigo), "03, 07, 08")) {
            EXPECT_EQ(visivel("AdrockDBDateTimeEdit4"), c.horaDoc);
            EXPECT_TRUE(w("AdrockRadioGroup2")->isEnabled());
        }
        EXPECT_EQ(soLeitura(), c.valorSoLeitura);
    }
    EXPECT_TRUE(f("INSTRUCAO").isNull()) << "the account credit takes no instruction text";
    // TED CIP of a new instruction is of another holder; "D" switches the purpose group.
    janela->EscolheFormaLancamento(4);
    EXPECT_EQ(f("CAMPO_LIVRE").asString(), "C");
    EXPECT_TRUE(visivel("AdrockRadioGroup3"));
    EXPECT_FALSE(visivel("AdrockRadioGroup4"));
    f("CAMPO_LIVRE").setAsString("D");
    janela->AdrockRadioGroup2Click();
    EXPECT_FALSE(visivel("AdrockRadioGroup3"));
    EXPECT_TRUE(visivel("AdrockRadioGroup4"));
    // Leaving: the purpose, the account type and the titularity get their defaults.
    f("FINALIDADE_DOC").clear();
    janela->AdrockRadioGroup2Exit();
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "1");
    struct Conta { const char* antes; const char* depois; };
    for (const Conta& t : {Conta{"", "01"}, Conta{"2", "01"}, Conta{"11", "11"}}) {
        f("TIPO_CONTA").setAsString(t.antes);
        janela->AdrockRadioGroup3Exit();
        EXPECT_EQ(f("TIPO_CONTA").asString(), t.depois);
    }
    struct Titularidade { const char* antes; const char* depois; };
    for (const Titularidade& t : {Titularidade{"D", "D"}, Titularidade{"", "C"}, Titularidade{"X", "C"}}) {
        f("CAMPO_LIVRE").setAsString(t.antes);
        janela->AdrockDBDateTimeEdit4Exit();
        EXPECT_EQ(f("CAMPO_LIVRE").asString(), t.depois);
    }
    q().cancel();
}

// Santander: the account credit forces Santander as the payee's bank; any other form gives
// the supplier's own bank back (the stored instruction's, the supplier's, its first account's).
TEST_F(EditorModalidade, SantanderDevolveOBancoDoFornecedorForaDoCreditoEmConta)
{
    nova(33, "01");
    tui::dialogs().expect(MsgKind::Information, "possua uma conta no Banco Santander");
    janela->EscolheFormaLancamento(0);
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 33);
    janela->EscolheFormaLancamento(2);   // "Crédito em Conta Poupança"
    EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 237);
    EXPECT_EQ(f("BANCO_CREDITO").asString(),
              conn().scalar("SELECT nome FROM korva_fin.banco WHERE codigo_banco = 237").toString());
    // Without a bank in the supplier's register: its first active account.
    conn().execute("UPDATE korva_mat.fornecedor SET codigo_banco = NULL WHERE codigo_fornecedor = 101");
    tui::dialogs().expect(MsgKind::Information, "possua uma conta no Banco Santander");
    janela->EscolheFormaLancamento(0);
    janela->EscolheFormaLancamento(1);
    const QVariant daConta = conn().scalar(
        "SELECT codigo_banco FROM korva_fin.conta_corrente_entidade WHERE id_conta_corrente_entidade = (SELECT MIN(c.id_conta_corrente_entidade)"
        " FROM korva_fin.conta_corrente_entidade c JOIN korva_mat.fornecedor f ON f.id_entidade = c.id_entidade"
        " WHERE f.codigo_fornecedor = 101 AND c.ativa = 1)");
    if (daConta.isNull()) EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 33);
    else EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), daConta.toInt());
    q().cancel();
}

TEST_F(EditorModalidade, ControlesDasPaginasMostramLegendasEItensENaoSeusNomes)
{
    nova(341, "16");
    for (QWidget* x : janela->findChildren<QWidget*>()) {
        if (x->objectName().isEmpty()) continue;
        SCOPED_TRACE(x->objectName().toStdString());
        if (auto* l = qobject_cast<QLabel*>(x); l && !dynamic_cast<ui::DBText*>(x)) EXPECT_NE(l->text(), l->objectName());
        if (auto* g = dynamic_cast<ui::RadioGroup*>(x)) {
            EXPECT_NE(g->title(), g->objectName());
            EXPECT_FALSE(g->items().contains(QStringLiteral("1")));
        }
    }
    // The account of the credit pages: every edit with its label, bound to its column.
    struct Conta { const char* edit; const char* campo; const char* rotulo; };
    const Conta contas[] = {{"dbAgFornItau", "CODIGO_AGENCIA_FORNECEDOR", "lblAgFornItau"},
                            {"dbDigCcFornBradesco", "DIGITO_CONTA_FORNECEDOR", "lblDigContaFornBradesco"},
                            {"dbCcFornBB", "CONTA_CORRENTE_FORNECEDOR", nullptr}};
    for (const Conta& c : contas) {
        EXPECT_EQ(w<ui::DBEdit>(c.edit)->dataField(), QString::fromLatin1(c.campo));
        if (c.rotulo) EXPECT_FALSE(w<QLabel>(c.rotulo)->text().isEmpty());
    }
    EXPECT_EQ(w<ui::DBEdit>("dbAgFornItau")->text(), QStringLiteral("0123"));
    // Itaú's service types follow their codes: "20" Fornecedores is the third.
    auto* servico = w<ui::DBRadioGroup>("rgTipoServicoItau");
    EXPECT_EQ(servico->items().value(2), QStringLiteral("Fornecedores"));
    EXPECT_EQ(servico->values().value(2), QStringLiteral("20"));
    EXPECT_EQ(w<QLabel>("lblExercicioItau")->text(), QStringLiteral("Exercício (DDMMAAAA)"));
    EXPECT_EQ(w<ui::DBEdit>("dbeExercicioItau")->dataField(), QStringLiteral("EXERCICIO"));
}

// Every tax page shows its contributor (kind, revenue code, identification, name) and every
// vehicle-tax page its vehicle and instalment; CNPJ and CPF swap codes from bank to bank.
TEST_F(EditorModalidade, PaginasDeTributoMostramOContribuinteEAsDeIpvaOVeiculo)
{
    nova(341, "16");
    auto* tipo = w<ui::DBRadioGroup>("rgTipoContribuinteItau");
    EXPECT_EQ(tipo->title(), QStringLiteral("Tipo Contribuinte"));
    EXPECT_EQ(tipo->items(), (QStringList{"CNPJ", "CPF", "NIT / PIS / PASEP", "CEI", "NB", "Nº do Título", "DEBCAD", "REFERÊNCIA"}));
    EXPECT_EQ(tipo->values(), (QStringList{"2", "1", "3", "4", "6", "7", "8", "9"}));
    tipo->button(1)->click();
    EXPECT_EQ(f("TIPO_CONTRIBUINTE").asInteger(), 1);
    // The edits show and write their columns.
    f("ID_CONTRIBUINTE").setAsString(QStringLiteral("12345678000195"));
    EXPECT_EQ(w<ui::DBEdit>("dbeIdContribuinteItau")->text(), QStringLiteral("12345678000195"));
    EXPECT_EQ(w<ui::DBEdit>("dbeCodReceitaItau")->dataField(), QStringLiteral("CODIGO_RECEITA_TRIBUTO"));
    EXPECT_EQ(w<ui::DBEdit>("dbeNomeContribuinteItau")->dataField(), QStringLiteral("NOME_CONTRIBUINTE"));
    q().cancel();

    // Banco do Brasil counts CNPJ as 1; Unibanco's revenue code is its GPS code alone.
    EXPECT_EQ(w<ui::DBRadioGroup>("rgTipoContribuinteBB")->values().mid(0, 2), (QStringList{"1", "2"}));
    EXPECT_EQ(janela->findChildren<QWidget*>(QStringLiteral("dbeCodReceitaUnb")).size(), 1);
    EXPECT_EQ(w<ui::DBRadioGroup>("rgTipoContribuinteSicoob")->values().mid(0, 2), (QStringList{"2", "1"}));

    // The vehicle tax of Itaú: vehicle, place and the instalment with the DPVAT first.
    nova(341, "25");
    auto* parcela = w<ui::DBRadioGroup>("rgParcelaIpvaItau");
    EXPECT_EQ(parcela->items().value(0), QStringLiteral("Pagamento de DPVAT"));
    EXPECT_EQ(parcela->values().value(0), QStringLiteral("0"));
    EXPECT_EQ(parcela->count(), 9);
    struct Campo { const char* edit; const char* campo; };
    for (const Campo& c : {Campo{"dbeIpvaRenavamItau", "RENAVAM"}, Campo{"dbeIpvaPlacaItau", "PLACA"},
                           Campo{"dbeIpvaUFItau", "UNIDADE_FEDERATIVA"}, Campo{"dbeIpvaMunicipioItau", "CODIGO_MUNICIPIO"},
                           Campo{"dbeIpvaExercicioItau", "EXERCICIO"}, Campo{"dbeIpvaNovoRenavamSantander", "NOVO_RENAVAM"}})
        EXPECT_EQ(w<ui::DBEdit>(c.edit)->dataField(), QString::fromLatin1(c.campo)) << c.edit;
    EXPECT_EQ(w<ui::DBRadioGroup>("rgParcelaIpvaReal")->count(), 8);
    EXPECT_EQ(janela->findComponent<QWidget>(QStringLiteral("rgParcelaIpvaSantander")), nullptr);
    EXPECT_EQ(w<ui::DBRadioGroup>("rgTipoContribuinteIpvaItau")->values().mid(0, 2), (QStringList{"1", "2"}));
    q().cancel();
}

// Sicoob, Sofisa and Banrisul have their "Pagamento de FGTS" box on the taxes-with-barcode page:
// ticking it on a new instruction makes the contributor a CPF/CNPJ one. A boleto page's layout
// choice names itself in the label before the barcode edit.
TEST_F(EditorModalidade, FgtsDosBancosDeListaEORotuloDoTipoDeLayout)
{
    struct Caixa { const char* nome; const char* pagina; };
    for (const Caixa& c : {Caixa{"CkBPgtoFGTSSicoob", "TbSContasTributosComCodigoBarrasSicoob"},
                           Caixa{"cxDBCheckBox1", "tabSofisaContasTributosComCodigoBarras"},
                           Caixa{"cxDBCheckBox2", "tabBanrisulContasTributosComCodigoBarras"}}) {
        auto* ck = w<ui::DBCheckBox>(c.nome);
        EXPECT_EQ(ck->text(), QStringLiteral("Pagamento de FGTS")) << c.nome;
        EXPECT_EQ(ck->dataField(), QStringLiteral("PAGAMENTO_FGTS")) << c.nome;
        EXPECT_TRUE(w(c.pagina)->isAncestorOf(ck)) << c.nome;
    }
    nova(41, "11");
    f("TIPO_CONTRIBUINTE").clear();
    w<ui::DBCheckBox>("cxDBCheckBox2")->click();
    EXPECT_EQ(f("PAGAMENTO_FGTS").asString(), QStringLiteral("1"));
    EXPECT_EQ(f("TIPO_CONTRIBUINTE").asInteger(), 2);
    q().cancel();

    nova(41, "30");
    auto* layout = w<ui::RadioGroup>("rgpBanrisulTipoLayout");
    auto* rotulo = w<QLabel>("lblBanrisulCodBarras");
    EXPECT_EQ(rotulo->text(), QStringLiteral("Código de Barra"));
    layout->button(1)->click();
    EXPECT_EQ(rotulo->text(), QStringLiteral("Linha Digitável"));
    layout->button(0)->click();
    EXPECT_EQ(rotulo->text(), QStringLiteral("Código de Barra"));
    EXPECT_NE(janela->findComponent<QLabel>(QStringLiteral("Label296")), nullptr);
    EXPECT_NE(janela->findComponent<QLabel>(QStringLiteral("lblSofisaCodBarras")), nullptr);
    q().cancel();
}

TEST_F(EditorModalidade, GruposDeTipoDeContaEDeTipoDePagamentoDasPaginasPix)
{
    struct Caso { int banco; const char* conta; const char* pagamento; int itens; const char* primeiro; const char* codigo; };
    const Caso casos[] = {
        {341, "rgTipoConta", "cxDBRG_itau_pix", 11, "Dividendos", "20"},
        {237, "cxDBRG_tipo_conta", "cxDBRG_tipo_do_pagamento", 17, " Crédito em Conta", "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        nova(c.banco, "45");
        auto* conta = w<ui::DBRadioGroup>(c.conta);
        EXPECT_EQ(conta->items(), (QStringList{"Conta Corrente", "Conta Pagamento", "Conta Poupança"}));
        EXPECT_EQ(conta->values(), (QStringList{"01", "02", "03"}));
        auto* pagamento = w<ui::DBRadioGroup>(c.pagamento);
        EXPECT_EQ(pagamento->count(), c.itens);
        EXPECT_EQ(pagamento->items().value(0), QString::fromUtf8(c.primeiro));
        // The launch form chose its purpose; the group shows it.
        EXPECT_EQ(f("FINALIDADE_DOC").asString(), QString::fromLatin1(c.codigo));
        EXPECT_EQ(pagamento->values().value(pagamento->itemIndex()), QString::fromLatin1(c.codigo));
        // A click on an account type writes it.
        conta->button(2)->click();
        EXPECT_EQ(f("TIPO_CONTA").asString(), QStringLiteral("03"));
        q().cancel();
    }
    EXPECT_EQ(w<ui::DBRadioGroup>("ckb_sofisa_tipo_do_pagamento")->count(), 17);
    EXPECT_EQ(w<ui::DBRadioGroup>("ckb_Banrisul_tipo_conta_pix")->values(), (QStringList{"01", "02", "03"}));
    // Banrisul's purposes are the bank's DOC purposes.
    nova(41, "45");
    auto* banrisul = w<QComboBox>("ckb_Banrisul_tipo_do_pagamento");
    EXPECT_GT(banrisul->count(), 0);
}

// Every control the dispatch names for a bank and launch form is a control of the editor:
// a name the window lacks would leave its page, panel or option as it was without a word.
TEST_F(EditorModalidade, TodoControleQueODespachoNomeiaExisteNaJanela)
{
    QStringList codigos = {QString()};
    for (int c = 1; c <= 99; ++c) codigos << QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
    for (int c = 71; c <= 83; ++c) codigos << QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
    struct Banco { int banco; const char* leiaute; };
    const Banco bancos[] = {{1, ""}, {33, ""}, {41, ""}, {237, "PAGFOR"}, {237, "CNAB 240"}, {341, ""}, {356, ""},
                            {399, ""}, {409, ""}, {637, ""}, {745, ""}, {756, ""}};
    QSet<QString> faltam;
    auto confere = [&](const QString& nome) {
        if (!nome.isEmpty() && !janela->findComponent<QWidget>(nome)) faltam.insert(nome);
    };
    for (const Banco& b : bancos)
        for (const QString& codigo : codigos)
            for (bool novo : {true, false}) {
                Despacho::Instrucao in;
                in.banco = b.banco;
                in.leiaute = QString::fromLatin1(b.leiaute);
                in.codigo = codigo;
                in.novo = novo;
                in.editando = true;
                for (int fgts : {0, 1}) {
                    in.pagamentoFgts = fgts;
                    for (const Despacho::Layout& l : {Despacho::MostraFormaLancamento(in), Despacho::ListaBanco(in, QString())}) {
                        confere(l.paginas);
                        confere(l.paginaAtiva);
                        for (const QHash<QString, bool>* h : {&l.abaVisivel, &l.visivel, &l.habilitado})
                            for (auto it = h->cbegin(); it != h->cend(); ++it) confere(it.key());
                        for (auto it = l.legenda.cbegin(); it != l.legenda.cend(); ++it) confere(it.key());
                        for (auto it = l.tamanhoMaximo.cbegin(); it != l.tamanhoMaximo.cend(); ++it) confere(it.key());
                        for (const Despacho::Opcao& o : l.opcoes) {
                            auto* g = janela->findComponent<ui::RadioGroup>(o.grupo);
                            if (!g) faltam.insert(o.grupo);
                            else if (o.indice >= g->count()) faltam.insert(QStringLiteral("%1[%2]").arg(o.grupo).arg(o.indice));
                        }
                    }
                }
            }
    // The controls the payee defaults, the show, the reader and the bank lookups name.
    const char* outros[] = {
        "pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander", "pnlFavorecidoUnb",
        "pnlFavorecidoCtb", "PnlFavorecidoSicoob", "pnlFavorecidoItau", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal",
        "pnlDadosFavorecidoUnb", "pnlDadosFavorecidoCtb", "pnlDadosFavorecidoBradesco", "pnlDadosFavorecidoSantander",
        "PnlBanrisulFavorecido", "pnlSofisaFavorecido", "PnlFavorecidoCPF_CNPJSicoob", "pnlDadosFavorecidoItau",
        "pnlPagadorItau", "pnlObservacao", "SpeedButton29", "SpeedButton2", "SpeedButton8", "psqBancoBB1", "psqBancoReal1",
        "psqBancoUnb1", "psqBancoCtb1", "psqBancoItau1", "psqBancoSantander1", "psqBancoBradesco", "DBEdit19", "DBEdit26",
        "SpeedButton3", "edBanco", "B_Banco_Pagfor", "SpeedButton5", "DBEdit115", "SpeedButton4", "Panel14", "DBEdit6",
        "DBEdit13", "SpeedButton10", "SpeedButton11", "dbeCodBancoForn", "dbtCodBancoFornBB", "psqBancoBB", "cadBanco",
        "dbeCodBancoFornReal", "dbtCodBancoFornReal", "psqBancoReal", "SpeedButton15", "dbeCodBancoFornUnb",
        "dbtCodBancoFornUnb", "psqBancoUnb", "SpeedButton17", "dbeCodBancoFornCtb", "dbtCodBancoFornCtb", "psqBancoCtb",
        "SpeedButton19", "dbeCodBancoFornItau", "dbtCodBancoFornItau", "psqBancoItau", "SpeedButton21",
        "dbeCodBancoFornSantander", "dbtCodBancoFornSantander", "psqBancoSantander", "SpeedButton14",
        "dbeCodBancoFornBradesco", "dbtCodBancoFornBradesco", "psqBancoBradesco1", "SpeedButton25", "DBEdit156",
        "DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob", "SpeedButton31", "edtSofisaBancoFornecedor",
        "btnSofisaBancoFornecedor", "edtSofisaBancoFornecedorTT", "btnSofisaBancoTT", "SpeedButton36",
        "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", "edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT",
        "SpeedButton35", "dbeFilialCitiBank", "psqFilialCitiBank", "lblFilialCitiBank", "pnlFilialCCCtb",
        "psqTipoCodBarBB", "btnApagaCodBarBB", "psqTipoCodBarSantander", "SpeedButton23", "btnBanrisulTipoCodigoBarra",
        "btnBanrisulCodBarraLimpa", "psqTipoCodBar", "SpeedButton1", "psqTipoCodBarbradesco", "SpeedButton26",
        "psqTipoCodBarItau", "SpeedButton22", "psqTipoCodBarReal", "SpeedButton16", "psqTipoCodBarHSBC", "SpeedButton12",
        "psqTipoCodBarUnb", "SpeedButton18", "btnSofisaTipoCodigoBarra", "btnSofisaCodBarraLimpa", "psqTipoCodBarCtb",
        "SpeedButton20", "SpBTipoCodigoBarraSicoob", "SpBCodigoBarraSicoob", "dbeCampoBoletoBB", "dbeCampoBoletoSantander",
        "edtBanrisulCampoCodBarraTT", "dbeCampoBoletoBrd", "DBEdit157", "dbeCampoBoletoItau", "dbeCampoBoletoReal",
        "dbeCampoBoletoHSBC", "dbeCampoBoletoUnb", "edtSofisaCampoCodBarraTT", "dbeCampoBoletouCtb", "DBEdit184",
        "lb_Linha_Barra", "EdtCodBarraSicoob", "edtSofisaCodBarraTT", "edtBanrisulCodBarraTT",
        "EdtCodBarraBanrisulCtaTriComCodigoBarra", "EdtCodBarraSofisaCtaTriComCodigoBarra",
        "EdtCodBarraSicoobCtaTriComCodigoBarra", "edtCodBarraSantanderCtaTriComCodigoBarra",
        "edtCodBarraBradescoCtaTriComCodigoBarra", "DBEdit32", "edtSofisaFavorecido", "edtBanrisulFavorecido", "DBEdit4",
        "DBComboBox1", "DBComboBox2", "dbFormaLancamento", "cmbBanrisulModalidade", "cmbSofisaModalidade",
        "DBLkC_ModalidadeSicoob", "rgpBanrisulCamaraCompensacao", "rgpSofisaCamaraCompensacao", "cxDBRadioGroup28",
        "rgTipoPessoaBB", "rgTipoPessoaReal", "rgCamaraCompensacaoReal", "rgTipoServicoReal"};
    for (const char* n : outros) confere(QString::fromLatin1(n));
    QStringList lista(faltam.cbegin(), faltam.cend());
    lista.sort();
    EXPECT_TRUE(lista.isEmpty()) << lista.join(QLatin1Char(' ')).toStdString();
}

// Banrisul, Sofisa and Sicoob take their purposes from the bank's lists: the account page shows
// the DOC purpose, the service-type complement and the TED purpose a new instruction got.
TEST_F(EditorModalidade, ListasDoBancoNasPaginasDoBanrisulSofisaESicoob)
{
    struct Caso { int banco; const char* prefixo; const char* boleto; };
    for (const Caso& c : {Caso{41, "cmbBanrisul", "cmbBanrisulTTFinalidadeDoc"}, Caso{637, "cmbSofisa", "cmbSofisaTTFinalidadeDoc"},
                          Caso{756, "DBLkCSicoob", "DBLkCSicoobTTFinalidadeDoc"}}) {
        SCOPED_TRACE(c.banco);
        nova(c.banco, "01");
        auto lista = [&](const char* sufixo) { return w<QComboBox>((QString::fromLatin1(c.prefixo) + sufixo).toLatin1().constData()); };
        EXPECT_EQ(f("COMP_TIPO_SERVICO").asString(), "01");
        EXPECT_EQ(lista("CompTipoServico")->currentText(), "Crédito em Conta");
        EXPECT_EQ(f("FINALIDADE_DOC").asString(), "20");
        EXPECT_EQ(lista("FinalidadeDoc")->currentText(), "Pagamento a Fornecedores");
        if (c.banco != 756) EXPECT_EQ(lista("FinalidadeTed")->currentText(), "Pagamento a Fornecedores");
        EXPECT_NE(janela->findComponent<QComboBox>(QString::fromLatin1(c.boleto)), nullptr);
        q().cancel();
    }
}

// Banrisul's clearing house: picking PIX for a form that is not the PIX transfer is refused
// with the bank's box and takes the key away; TED closes the PIX panel again.
TEST_F(EditorModalidade, CamaraDeCompensacaoDoBanrisulSoPixNaTransferenciaPix)
{
    nova(41, "01");
    auto* camara = w<ui::RadioGroup>("rgpBanrisulCamaraCompensacao");
    ASSERT_TRUE(camara->isEnabled());
    f("TIPO_CHAVE").setAsString("02");
    f("CHAVE_PIX").setAsString("Financeiro@BoaEsperanca.com.br");
    tui::dialogs().expect(MsgKind::Information, "Somente é permitido PIX").answer(ModalResult::Ok);
    camara->button(2)->click();
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_TRUE(f("CHAVE_PIX").isNull());
    EXPECT_TRUE(f("TIPO_CHAVE").isNull());
    EXPECT_TRUE(w("pnlBanrisulPix")->isEnabled());
    camara->button(1)->click();
    EXPECT_FALSE(w("pnlBanrisulPix")->isEnabled());
    EXPECT_TRUE(ui::isReadOnly(w("edt_Banrisul_chave_pix")));
    EXPECT_EQ(f("CODIGO_COMPENSACAO").asString(), "018");
}

// Every boleto page: a barcode with a wrong check digit typed and left is
// refused with the focus back in that page's own edit and nothing split; the typed-line layout
// splits a good line on leaving it, without Enter, and keeps the barcode and the typed line.
TEST_F(EditorModalidade, BoletoDigitadoEmCadaPaginaConfereEVoltaAoSeuEdit)
{
    const QString linhaBB = QStringLiteral("00190500954014481606906809350314337370000000100");
    struct Pagina { int banco; const char* leiaute; const char* codigo; const char* edit; const char* layout; };
    const Pagina paginas[] = {
        {1, "", "31", "edtCodBarBB", "rgTipoLayoutBB"},
        {33, "", "30", "edtCodBarSantander", "rgTipoLayoutSantander"},
        {41, "", "31", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout"},
        {237, "PAGFOR", "31", "ed_Codigo_Barra", "rg_Linha_Barra"},
        {237, "CNAB 240", "19", "edtCodBarBradesco", "rgTipoLayoutBradesco"},
        {341, "", "13", "edtCodBarItau", "rgTipoLayoutItau"},
        {356, "", "30", "edtCodBarReal", "rgTipoLayoutReal"},
        {399, "", "31", "edtCodBarHSBC", "rgTipoLayoutHSBC"},
        {409, "", "31", "edtCodBarUnb", "rgTipoLayoutUnb"},
        {637, "", "30", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout"},
        {745, "", "081", "edtCodBarCtb", "rgTipoLayoutCtb"},
        {756, "", "31", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob"},
    };
    // Types into the edit key by key, then leaves it (its exit, a refusal kept as the silent abort).
    const auto digita = [this](QWidget* edit, const QString& texto) {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(edit, texto);
        try {
            janela->CodBarraBoletoExit();
        } catch (const db::Abort&) {
        }
    };
    bool mostrada = false;
    for (const Pagina& p : paginas) {
        SCOPED_TRACE(p.edit);
        // Bradesco's layout is the bank register's: leaving the paying bank reads it again.
        if (p.banco == 237) conn().execute("UPDATE korva_fin.banco SET leiaute_pagfor = :1 WHERE codigo_banco = 237", {QString::fromLatin1(p.leiaute)});
        q().insert();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(p.banco);
        f("MODALIDADE_PAGAMENTO").setAsString(p.codigo);
        f("CODIGO_BANCO_FORNECEDOR").setAsFloat(1);
        f("ID_TIPO_CODBAR").setAsFloat(1);
        janela->setMainTable(&q());
        janela->setLeiaute_pagfor(QString::fromLatin1(p.leiaute));
        if (!mostrada) tui::showActive(janela.get()), mostrada = true;
        else janela->FormShow();
        auto* edit = w<QLineEdit>(p.edit);
        ASSERT_TRUE(edit->isVisible()) << "the dispatch shows the page";
        tui::dialogs().expect(MsgKind::Error, "Dígito verificador do Código de Barras não confere").answer(ModalResult::Ok);
        digita(edit, QString(kCodigoBB).replace(4, 1, "9"));
        EXPECT_TRUE(tui::dialogs().allAnswered()) << tui::dialogs().messages().join("|").toStdString();
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_TRUE(f("VALOR_DOCUMENTO").isNull());

        w<ui::RadioGroup>(p.layout)->button(1)->click();
        edit->clear();
        digita(edit, linhaBB);
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ(f("CODIGO_BANCO").asString(), "001");
        EXPECT_DOUBLE_EQ(f("VALOR_DOCUMENTO").asFloat(), 1.00);
        EXPECT_EQ(f("NOSSO_NUMERO").asString(), "0500940144816060680935031");
        EXPECT_EQ(f("CODIGO_BARRA_BOLETO").asString(), kCodigoBB) << "the barcode decoded is kept";
        EXPECT_EQ(f("LINHA_DIGITAVEL_BOLETO").asString(), linhaBB) << "and its typed line";
        EXPECT_TRUE(janela->Q_Grid().active());
        q().cancel();
    }
}

// An instruction of a closed invoice opens with every page locked and nothing to save.
// Showing a PIX instruction: by key ("45", new or stored) it loses the payee account and the
// QR code; by QR code ("47") a stored one loses the account and the key, a new one keeps them.
TEST_F(EditorModalidade, ExibicaoDoPixLimpaContaEOQueAFormaNaoUsa)
{
    struct Caso {
        const char* caso;
        const char* codigo;
        bool novo;
        bool semConta, semChave, semQrCode;
    };
    const Caso casos[] = {
        {"stored 45", "45", false, true, false, true},
        {"new 45", "45", true, true, false, true},
        {"stored 47", "47", false, true, true, false},
        {"new 47", "47", true, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.novo) q().insert();
        else q().first(), q().edit();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(1);
        f("MODALIDADE_PAGAMENTO").setAsString(c.codigo);
        f("CODIGO_BANCO_FORNECEDOR").setAsFloat(341);
        f("CODIGO_AGENCIA_FORNECEDOR").setAsString("0099");
        f("DIGITO_AGENCIA_FORNECEDOR").setAsString("1");
        f("CONTA_CORRENTE_FORNECEDOR").setAsString("0001234");
        f("DIGITO_CONTA_FORNECEDOR").setAsString("5");
        f("TIPO_CHAVE").setAsString("02");
        f("CHAVE_PIX").setAsString("financeiro@boaesperanca.com.br");
        f("PIX_QRCODE").setAsString("00020126360014BR.GOV.BCB.PIX");
        janela->setMainTable(&q());
        janela->FormShow();
        for (const char* n : {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            EXPECT_EQ(f(n).isNull(), c.semConta) << n;
        EXPECT_EQ(f("TIPO_CHAVE").isNull(), c.semChave);
        EXPECT_EQ(f("CHAVE_PIX").isNull(), c.semChave);
        EXPECT_EQ(f("PIX_QRCODE").isNull(), c.semQrCode);
        q().cancel();
    }
}

// The boleto field grid takes no new rows; a new instruction keeps the layout of the last one
// shown, a stored one takes its own bank's at each show.
TEST_F(EditorModalidade, GradeDoBoletoSemLinhasNovasELeiauteDaInstrucao)
{
    janela->Q_Grid().open();
    EXPECT_THROW(janela->Q_Grid().append(), db::Abort);
    EXPECT_FALSE(janela->Q_Grid().isEditing());

    conn().execute("UPDATE korva_fin.banco SET leiaute_pagfor = 'PAGFOR' WHERE codigo_banco = 237");
    conn().execute("UPDATE korva_fin.titulo_pagar_modalidade SET codigo_banco_modalidade = 237");
    modalidades.abre(sequencial);
    janela->setLeiaute_pagfor("CNAB 240");
    existente();
    EXPECT_EQ(janela->leiaute_pagfor(), "PAGFOR");
    EXPECT_TRUE(w<ui::PageControl>("PageControl1")->page("TabBradesco")->tabVisible());
    q().cancel();
    janela->setLeiaute_pagfor("CNAB 240");
    q().insert();
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(237);
    janela->setMainTable(&q());
    janela->FormShow();
    EXPECT_EQ(janela->leiaute_pagfor(), "CNAB 240");
    EXPECT_TRUE(w<ui::PageControl>("PageControl1")->page("TabBradescoCNAB240")->tabVisible());
    q().cancel();
}

// Banks with their own lists: the boleto page runs its payee bank's exit; a new instruction
// moving from a boleto to an account credit loses the barcode type and its labels (not from
// one credit to another); Banrisul's PIX transfer shown with a key type locks the account.
TEST_F(EditorModalidade, BancosDeListaSaidaDoBoletoRotulosETipoDeChave)
{
    nova(756, "30");
    auto* banco = w<QLabel>("LblBancoFornSicoob");
    auto* tipo = w<QLabel>("LblTipoCodigoBarraSicoob");
    f("CODIGO_BANCO_FORNECEDOR").setAsFloat(341);
    banco->clear();
    janela->MostraFormaLancamento();
    EXPECT_EQ(banco->text(), conn().scalar("SELECT nome FROM korva_fin.banco WHERE codigo_banco = 341").toString());
    struct Passo {
        const char* codigo;
        bool limpa;
    };
    for (const Passo& p : {Passo{"01", true}, Passo{"03", false}}) {
        SCOPED_TRACE(p.codigo);
        f("ID_TIPO_CODBAR").setAsFloat(1);
        banco->setText("X");
        tipo->setText("X");
        f("MODALIDADE_PAGAMENTO").setAsString(p.codigo);
        janela->MostraFormaLancamento();
        EXPECT_EQ(f("ID_TIPO_CODBAR").isNull(), p.limpa);
        EXPECT_EQ(banco->text().isEmpty(), p.limpa);
        EXPECT_EQ(tipo->text().isEmpty(), p.limpa);
    }
    q().cancel();

    struct Caso {
        const char* tipoChave;
        bool travada;
    };
    for (const Caso& c : {Caso{"02", true}, Caso{"05", false}}) {
        SCOPED_TRACE(c.tipoChave);
        q().first();
        q().edit();
        f("CODIGO_BANCO_MODALIDADE").setAsFloat(41);
        f("MODALIDADE_PAGAMENTO").setAsString("45");
        f("TIPO_CHAVE").setAsString(c.tipoChave);
        janela->setMainTable(&q());
        janela->FormShow();
        for (const char* n : {"edtBanrisulAgenciaFornecedor", "edtBanrisulContaCorrenteFornecedor"})
            EXPECT_EQ(ui::isReadOnly(w(n)), c.travada) << n;
        EXPECT_EQ(w("btnBanrisulBancoFornecedor")->isEnabled(), !c.travada);
        q().cancel();
    }
}

TEST_F(EditorModalidade, NotaFechadaAbreTudoTravado)
{
    janela->v_nota_entrada_fechado = [] { return true; };
    nova(1, "01");
    for (const char* n : {"DBEdit2", "SpeedButton6", "SpeedButton7", "B_AtualizaCadForn", "B_Leitor"}) EXPECT_FALSE(w(n)->isEnabled()) << n;
    // The pages' controls are locked: edits read-only, the others disabled.
    for (const char* n : {"dbCcFornBB", "dbFormaLancamento", "rgTipoServicoBB", "psqBancoBB1", "rgTipoPessoaBB"})
        EXPECT_TRUE(!w(n)->isEnabled() || ui::isReadOnly(w(n))) << n;
    EXPECT_FALSE(janela->B_Grava()->isEnabled());
    EXPECT_FALSE(janela->B_Novo()->isEnabled());
    q().cancel();
}

namespace {
// The user's pick in a launch-form combo: the item shown and its activation.
void escolheNoCombo(QComboBox* combo, int item)
{
    combo->setCurrentIndex(item);
    Q_EMIT combo->activated(item);
}
} // namespace

// Launch forms picked in their bank's combo: the payee's bank of Real's credit and receipt,
// Real's bills purpose by the FGTS box, Banco do Brasil's combo inert for another bank.
TEST_F(EditorModalidade, FormasEscolhidasNoComboDoBanco)
{
    struct Caso {
        const char* caso;
        int banco;
        const char* combo;
        int item;
        bool fgts;
        const char* codigo;       // MODALIDADE_PAGAMENTO afterwards
        QVariant bancoFavorecido;  // CODIGO_BANCO_FORNECEDOR afterwards
        const char* conta;        // CONTA_CORRENTE_FORNECEDOR afterwards
        const char* finalidade;
    };
    const Caso casos[] = {
        {"Real credit in Real even for a Bradesco account", 356, "dbFormaLancamentoReal", 0, false, "01", 356, "0045678", "20"},
        {"Real receipt: Real and no account", 356, "dbFormaLancamentoReal", 3, false, "10", 356, "", "20"},
        {"Real bills with FGTS", 356, "dbFormaLancamentoReal", 4, true, "11", 237, "0045678", "22"},
        {"Real bills without FGTS", 356, "dbFormaLancamentoReal", 4, false, "11", 237, "0045678", "98"},
        {"BB combo on a Real instruction does nothing", 356, "dbFormaLancamento", 5, false, "03", 237, "0045678", ""},
        {"BB payment order: no bank, no account", 1, "dbFormaLancamento", 5, false, "10", QVariant(), "", "20"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        nova(c.banco, "03");
        EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), 237);   // the supplier's account
        f("PAGAMENTO_FGTS").setAsInteger(c.fgts ? 1 : 0);
        escolheNoCombo(w<QComboBox>(c.combo), c.item);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), c.codigo);
        if (c.bancoFavorecido.isValid()) EXPECT_EQ(f("CODIGO_BANCO_FORNECEDOR").asInteger(), c.bancoFavorecido.toInt());
        else EXPECT_TRUE(f("CODIGO_BANCO_FORNECEDOR").isNull());
        EXPECT_EQ(f("CONTA_CORRENTE_FORNECEDOR").asString(), c.conta);
        EXPECT_EQ(f("FINALIDADE_DOC").asString(), c.finalidade);
        q().cancel();
    }
}

// Itaú: the PIX forms take the account-credit page away and open "Pix" with the supplier's
// key (a key already typed stays); the INSS code stays only with DARF NORMAL.
TEST_F(EditorModalidade, ItauPixEParametroInss)
{
    nova(341, "01");
    auto* combo = w<QComboBox>("dbFormaLancamentoItau");
    auto* paginas = w<ui::PageControl>("pgFormaLancItau");
    escolheNoCombo(combo, 21);   // "PIX TRANSFERÊNCIA"
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "45");
    EXPECT_FALSE(paginas->page("TabCreditoCCItau")->tabVisible());
    EXPECT_EQ(paginas->activePage(), paginas->page("tbPIX"));
    EXPECT_EQ(f("CHAVE_PIX").asString(), "Financeiro@BoaEsperanca.com.br");
    EXPECT_EQ(f("TIPO_CHAVE").asString(), "02");
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "20");
    EXPECT_TRUE(f("CODIGO_BANCO_FORNECEDOR").isNull());
    escolheNoCombo(combo, 0);    // back to the account credit
    EXPECT_TRUE(paginas->page("TabCreditoCCItau")->tabVisible());
    f("CHAVE_PIX").setAsString("outra@chave.com.br");
    escolheNoCombo(combo, 21);
    EXPECT_EQ(f("CHAVE_PIX").asString(), "outra@chave.com.br");
    escolheNoCombo(combo, 22);   // "PIX QR-CODE": no key
    EXPECT_EQ(paginas->activePage(), paginas->page("tbPIX"));
    EXPECT_TRUE(f("CHAVE_PIX").isNull());
    EXPECT_TRUE(f("TIPO_CHAVE").isNull());
    q().cancel();

    // A supplier without a key leaves both empty.
    titulo.edit();
    titulo["CODIGO_FORNECEDOR"].setAsFloat(103);
    titulo.post();
    nova(341, "01");
    escolheNoCombo(combo, 21);
    EXPECT_TRUE(f("CHAVE_PIX").asString().isEmpty());
    EXPECT_TRUE(f("TIPO_CHAVE").asString().isEmpty());
    q().cancel();

    nova(341, "01");
    escolheNoCombo(combo, 8);    // "DARF NORMAL"
    f("CODIGO_PARAMETRO_PAG_INSS").setAsFloat(2100);
    f("ID_PARAMETRO_PAGAMENTO_INSS").setAsFloat(1);
    escolheNoCombo(combo, 8);
    EXPECT_EQ(f("CODIGO_PARAMETRO_PAG_INSS").asInteger(), 2100);
    escolheNoCombo(combo, 9);    // "GPS - GUIA DA PREVIDÊNCIA SOCIAL"
    EXPECT_TRUE(f("CODIGO_PARAMETRO_PAG_INSS").isNull());
    EXPECT_TRUE(f("ID_PARAMETRO_PAGAMENTO_INSS").isNull());
    q().cancel();
}

// Santander: a form that cannot carry the title's electronic-payment remark warns and stays.
TEST_F(EditorModalidade, SantanderAvisaDaObservacaoPagamentoEletronico)
{
    titulo.edit();
    titulo["OBSERVACAO_PAGFOR"].setAsString("PAGAR ATE AS 10H");
    titulo.post();
    nova(33, "03");
    auto* combo = w<QComboBox>("dbFormaLancamentoSantander");
    tui::dialogs().expect(MsgKind::Warning, "não permite o envio").answer(ModalResult::Ok);
    escolheNoCombo(combo, 5);    // "Tributo - DARF Normal"
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "16");
    escolheNoCombo(combo, 8);    // Caixa "Autenticação": no message
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "20");
    EXPECT_TRUE(tui::takeErrors().isEmpty());
    q().cancel();
}

// The show applies Banco do Brasil's launch form of the combo; without a form of the list only
// the bank's own defaults (purpose 20, no INSS code). A payee document already there keeps its
// person type; a new instruction without one is a person.
TEST_F(EditorModalidade, ExibicaoAplicaAFormaDoBancoDoBrasil)
{
    // The stored instruction, turned into a Banco do Brasil payment order and shown again.
    q().first();
    q().edit();
    f("CODIGO_BANCO_MODALIDADE").setAsFloat(1);
    f("MODALIDADE_PAGAMENTO").setAsString("10");
    f("DESCRICAO_MODALIDADE").setAsString("OP à disposição");
    f("CODIGO_PARAMETRO_PAG_INSS").setAsFloat(2100);
    janela->setMainTable(&q());
    janela->FormShow();
    EXPECT_EQ(w<QComboBox>("dbFormaLancamento")->currentIndex(), 5);
    EXPECT_TRUE(f("CODIGO_BANCO_FORNECEDOR").isNull()) << "the payment order has no payee account";
    EXPECT_TRUE(f("CONTA_CORRENTE_FORNECEDOR").isNull());
    EXPECT_TRUE(f("CODIGO_PARAMETRO_PAG_INSS").isNull());
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "20") << "the stored purpose stays";
    q().cancel();

    nova(1, "01");   // "Crédito Conta Corrente" of a new row: no item of the bank's list
    EXPECT_EQ(w<QComboBox>("dbFormaLancamento")->currentIndex(), -1);
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "01");
    EXPECT_EQ(f("FINALIDADE_DOC").asString(), "20");
    EXPECT_EQ(f("CNPJ_CPF_FAVORECIDO").asString(), "11222333000181");
    EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO").asString(), "J");
    escolheNoCombo(w<QComboBox>("dbFormaLancamento"), 2);   // "DOC/TED - Documento de Crédito"
    EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), "03");
    EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO").asString(), "J") << "a company's CNPJ is no person";
    q().cancel();
}

// Bradesco CNAB 240's items end with a tab: a stored text shows its item only when it
// matches exactly.
TEST_F(EditorModalidade, BradescoMostraAFormaGuardadaSoComOTextoExato)
{
    struct Caso { const char* texto; int item; };
    for (const Caso& c : {Caso{"DOC/TED\t", 8}, Caso{"DOC/TED", -1}}) {
        SCOPED_TRACE(c.item);
        nova(237, "03");
        f("DESCRICAO_MODALIDADE").setAsString(QString::fromUtf8(c.texto));
        EXPECT_EQ(w<QComboBox>("DBCBFormaLancamentoBradesco")->currentIndex(), c.item);
        q().cancel();
    }
    nova(237, "01");
    auto* combo = w<QComboBox>("DBCBFormaLancamentoBradesco");
    struct Forma { int item; const char* codigo; };
    for (const Forma& g : {Forma{31, "25"}, Forma{12, "30"}}) {
        escolheNoCombo(combo, g.item);
        EXPECT_EQ(f("MODALIDADE_PAGAMENTO").asString(), g.codigo);
    }
    q().cancel();
}

// HSBC's account type and Pagfor's tracked titles: the groups with their items, and the
// defaults that leaving them sets.
TEST_F(EditorModalidade, TipoDeContaDoHsbcEDosTitulosRastreados)
{
    nova(399, "01");
    auto* hsbc = w<ui::DBRadioGroup>("AdrockDBRadioGroup6");
    EXPECT_EQ(hsbc->dataField(), "TIPO_CONTA");
    EXPECT_EQ(hsbc->values(), (QStringList{"1", "2"}));
    struct Caso { const char* antes; const char* depois; };
    for (const Caso& c : {Caso{"", "20"}, Caso{"22", "22"}}) {
        f("FINALIDADE_DOC").setAsString(c.antes);
        janela->AdrockDBRadioGroup6Exit();
        EXPECT_EQ(f("FINALIDADE_DOC").asString(), c.depois);
    }
    q().cancel();

    // Bradesco paid through its Pagfor layout.
    conn().execute("UPDATE korva_fin.banco SET leiaute_pagfor = 'PAGFOR' WHERE codigo_banco = 237");
    nova(237, "30");
    janela->setLeiaute_pagfor("PAGFOR");
    janela->MostraTabBanco();
    auto* conta = w<ui::DBRadioGroup>("cxDBRadioGroup10");
    auto* documento = w<ui::DBRadioGroup>("cxDBRadioGroup18");
    EXPECT_EQ(conta->dataField(), "TIPO_CONTA");
    EXPECT_EQ(documento->dataField(), "TIPO_DOCUMENTO");
    EXPECT_EQ(documento->values(), (QStringList{"01", "02", "03", "04", "05"}));
    tui::showActive(janela.get());
    f("TIPO_DOCUMENTO").clear();
    // The user leaves the account type for the grid: the document type gets "01" and the focus.
    ui::focusControl(conta->findChildren<QRadioButton*>().value(0));
    QApplication::processEvents();
    ui::focusControl(w("DBEdit115"));
    QApplication::processEvents();
    EXPECT_EQ(f("TIPO_DOCUMENTO").asString(), "01");
    EXPECT_TRUE(documento->isAncestorOf(QApplication::focusWidget()));
    f("TIPO_DOCUMENTO").setAsString("04");
    janela->cxDBRadioGroup10Exit();
    EXPECT_EQ(f("TIPO_DOCUMENTO").asString(), "04");
    documento->setHidden(true);
    f("TIPO_DOCUMENTO").clear();
    janela->cxDBRadioGroup10Exit();
    EXPECT_TRUE(f("TIPO_DOCUMENTO").asString().isEmpty()) << "a hidden document type is left alone";
    q().cancel();
}

// Typed-line blocks refused: Banrisul and Sofisa send an incomplete block 1 back to the
// barcode edit and a wrong digit back to block 1; the other pages keep the block left.
TEST_F(EditorModalidade, BlocoRecusadoDevolveOFocoConformeAPagina)
{
    const QString blocos[4] = {"826400000004", "567800012021", "603151234565", "789012345672"};
    struct Caso {
        int banco;
        const char* codigo;
        const char* layout;
        const char* bloco1;
        const char* bloco3;
        const char* edit;   // the barcode edit
    };
    const Caso casos[] = {
        {41, "11", "RdGTipoLayoutTributosBanrisul", "EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig3BanrisulCtaTriComCodigoBarra", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
        {637, "11", "RdGTipoLayoutTributosSofisa", "EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
        {237, "11", "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig3BradescoCtaTriComCodigoBarra", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {756, "11", "RdGTipoLayoutTributosSicoob", "EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
    };
    tui::showActive(janela.get());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        nova(c.banco, c.codigo);
        w<ui::RadioGroup>(c.layout)->setItemIndex(1);
        const bool listaPropria = c.banco == 41 || c.banco == 637;
        // block 1 incomplete, block 3 left
        f("LINHA_DIGITAVEL_BLOCO1").setAsString(blocos[0].left(11));
        f("LINHA_DIGITAVEL_BLOCO3").setAsString(blocos[2]);
        tui::dialogs().expect(MsgKind::Warning, "Bloco 1 deve ser preenchido").answer(ModalResult::Ok);
        EXPECT_THROW(janela->BlocoTributoExit(3), db::Abort);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w(listaPropria ? c.edit : c.bloco3));
        // block 3 with a wrong digit
        f("LINHA_DIGITAVEL_BLOCO1").setAsString(blocos[0]);
        f("LINHA_DIGITAVEL_BLOCO3").setAsString(blocos[2].left(11) + QLatin1Char(blocos[2].at(11) == u'9' ? '0' : '9'));
        tui::dialogs().expect(MsgKind::Error, "Dígito Verificardo não confere").answer(ModalResult::Ok);
        EXPECT_THROW(janela->BlocoTributoExit(3), db::Abort);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w(listaPropria ? c.bloco1 : c.bloco3));
        q().cancel();
    }
}

// F3 in a payment-code edit searches: on HSBC always, on a tax page only while the page's
// search button is enabled and shown.
TEST_F(EditorModalidade, F3DoCodigoDePagamentoPorPagina)
{
    comPesquisa();
    int aberturas = 0;
    struct Caso {
        int banco;
        const char* codigo;
        const char* edit;
        const char* botao;
        bool botaoEscondido;
        int buscas;
    };
    const Caso casos[] = {
        {341, "17", "dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", false, 1},
        {341, "17", "dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", true, 0},
        {399, "34", "DBEdit11", "SpeedButton9", false, 1},
        {399, "34", "DBEdit11", "SpeedButton9", true, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.edit) + (c.botaoEscondido ? " hidden button" : ""));
        nova(c.banco, c.codigo);
        w(c.botao)->setHidden(c.botaoEscondido);
        aberturas = 0;
        if (c.buscas)
            tui::modal().when("F_PesquisaGlobal", [&aberturas](ui::Form&) {
                ++aberturas;
                return ModalResult::Cancel;
            });
        QTest::keyClick(w<ui::DBEdit>(c.edit), Qt::Key_F3);
        EXPECT_EQ(aberturas, c.buscas);
        q().cancel();
    }
}

// Each tax page carries the columns of its kind: the tribute pages of the fixed-list banks,
// those of Sicoob, Sofisa and Banrisul, and the vehicle-tax pages.
TEST_F(EditorModalidade, PaginasDeImpostoTemSuasColunas)
{
    const QStringList tributo = {"TIPO_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE",
                                 "NUMERO_REFERENCIA_TRIBUTO", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL",
                                 "EXERCICIO", "NUMERO_PARCELA_NOTIFICACAO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_OUTRAS_ENTIDADES",
                                 "INSCRICAO_ESTADUAL", "CODIGO_DIVIDA_ATIVA", "FINALIDADE_DOC"};
    const QStringList codigoPagamento = {"CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS"};
    const QStringList tributoLista = {"CODIGO_PARAMETRO_PAG_INSS", "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO",
                                      "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "ID_FGTS",
                                      "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "EXERCICIO",
                                      "VALOR_OUTRAS_ENTIDADES", "FINALIDADE_DOC"};
    // The taxes with barcode of Sicoob, Sofisa and Banrisul, with their FGTS switch and fields.
    const QStringList codigoBarras = {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                      "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "VALOR",
                                      "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
    const QStringList ipva = {"TIPO_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE",
                              "EXERCICIO", "RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA"};
    struct Caso {
        const char* pagina;
        QStringList colunas;
    };
    const Caso casos[] = {
        {"TabTributoBB", tributo},
        {"TabTributoReal", tributo},
        {"TabTributoUnb", tributo + QStringList{"TIPO_DOCUMENTO"}},
        {"TabTributoItau", tributo + codigoPagamento + QStringList{"VALOR_HONORARIO"}},
        {"TabTributoSantander", tributo},
        {"TabTributoBradesco", tributo + codigoPagamento + QStringList{"VALOR_HONORARIO"}},
        {"TbSTributoSicoob", tributoLista},
        {"tabSofisaTributo", tributoLista},
        {"tabBanrisulTributo", tributoLista},
        {"TabIpvaReal", ipva + QStringList{"NUMERO_PARCELA_NOTIFICACAO"}},
        {"TabIpvaItau", ipva + QStringList{"NUMERO_PARCELA_NOTIFICACAO"}},
        {"TabIpvaSantander", ipva + QStringList{"NOVO_RENAVAM"}},
        {"TabIpvaBradeco", ipva + QStringList{"NUMERO_PARCELA_NOTIFICACAO"}},
        {"TbSContasTributosComCodigoBarrasSicoob", codigoBarras},
        {"tabSofisaContasTributosComCodigoBarras", codigoBarras},
        {"tabBanrisulContasTributosComCodigoBarras", codigoBarras},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        QSet<QString> ligadas;
        for (QWidget* filho : w(c.pagina)->findChildren<QWidget*>())
            if (auto* controle = dynamic_cast<ui::DataControl*>(filho)) ligadas.insert(controle->dataField().toUpper());
            else if (auto* texto = dynamic_cast<ui::DBText*>(filho)) ligadas.insert(texto->dataField().toUpper());
        for (const QString& coluna : c.colunas) EXPECT_TRUE(ligadas.contains(coluna)) << coluna.toStdString();
    }
}

// A PIX phone key typed with its "+55" keeps it; typed without, it gets it; a key left with
// a letter or without the country code is refused with the check's message, nothing guessed.
// Changing the key type sets the key's length limit of that type; Itaú's change also empties
// the key, the other banks keep it.
TEST_F(EditorModalidade, TrocaDoTipoDeChaveLimitaEItauEsvazia)
{
    struct Caso { int banco; const char* forma; const char* grupo; const char* memo; bool esvazia; };
    const Caso casos[] = {{341, nullptr, "cxTipoChave", "memoChave", true}, {237, "45", "cxDBRG_tipo_chave_pix", "DBM_chave_pix", false}};
    const int limites[] = {14, 77, 14, 36};   // Telefone, E-mail, CPF/CNPJ, Chave Aleatória
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        if (c.forma) {
            nova(c.banco, c.forma);
        } else {
            nova(c.banco, "01");
            escolheNoCombo(w<QComboBox>("dbFormaLancamentoItau"), 21);   // "PIX TRANSFERÊNCIA"
        }
        auto* tipo = w<ui::RadioGroup>(c.grupo);
        auto* chave = w<ui::DBMemo>(c.memo);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            f("CHAVE_PIX").setAsString(QStringLiteral("CHAVE-DIGITADA"));
            tipo->button(i)->click();
            ASSERT_EQ(tipo->itemIndex(), i);
            EXPECT_EQ(chave->maxLength(), limites[i]);
            EXPECT_EQ(f("CHAVE_PIX").isNull(), c.esvazia);
        }
        q().cancel();
    }
}

TEST_F(EditorModalidade, ChavePixTelefoneDigitadaComOuSemMais55)
{
    nova(237, "45");
    auto* tipo = w<ui::RadioGroup>("cxDBRG_tipo_chave_pix");
    tipo->setItemIndex(0);   // "Telefone"
    ASSERT_EQ(f("TIPO_CHAVE").asString(), "01");
    auto* chave = w<ui::DBMemo>("DBM_chave_pix");
    for (const char* digitada : {"+5567999991234", "67999991234"}) {
        SCOPED_TRACE(digitada);
        f("CHAVE_PIX").clear();
        chave->setFocus();
        tui::typeText(chave, QString::fromLatin1(digitada));
        janela->DBM_chave_pixExit();
        EXPECT_EQ(chave->toPlainText(), "+5567999991234");
    }
    for (const char* colada : {"+55679999a1234", "5567999991234"}) {
        SCOPED_TRACE(colada);
        f("CHAVE_PIX").setAsString(QString::fromLatin1(colada));
        tui::dialogs().expect(MsgKind::Error, "Tipo Chave Telefone precisa conter +55").answer(ModalResult::Ok);
        EXPECT_THROW(janela->DBM_chave_pixExit(), db::Abort);
        EXPECT_EQ(f("CHAVE_PIX").asString(), QString::fromLatin1(colada));
    }
}
