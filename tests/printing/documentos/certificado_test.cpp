// Transit guides and sanitary certificates: the routine a setting names from the fixed
// table, the page geometry per selector, the totals blocks on their forms.
#include "platform/db/Query.h"
#include "platform/textprint/TextPrinter.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

using Dialogo = TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// The fixture stands for a user at the print dialog of note 7650. configura writes the routine
// names to the database, visualiza picks the kind of document and clicks the preview button, and
// the preview handler puts page 1 into paginas, which comparaComOuro checks against a golden file.
// The settings must be written before the click, and paginas keeps its old content when a click
// ends without a preview.
class Certificado : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        BizDbTest::SetUp();
        // The golden files are compared character by character, so the issue date is fixed here
        // and the printing date below. The row is changed before the dialog exists, so nothing the
        // dialog loads can hold the old date.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET data_emissao = DATE '2026-03-02'"
                                      " WHERE sequencial_nota_saida = 7650"));
        f = std::make_unique<Dialogo>();
        // The last argument is the company whose parameters the dialog uses. It has to be known
        // before FormShowCertificado, which loads that company's values.
        f->DefineNota(7650, 1650, 1);
        f->FormShowCertificado();
        f->setDataImpressao(QDate(2026, 3, 9));
        // The handler takes the place of the preview window and keeps page 1. It runs inside
        // B_VisualizaClick, so paginas is ready when the click returns.
        f->RDprint1().previewHandler = [this](platform::textprint::TextPrinter& rd) { paginas = rd.pageLines(1); };
        f->findChild<QLineEdit*>(QStringLiteral("edMeioTransporte"))->setText(QStringLiteral("CARRETA FRIGORIFICA"));
        f->findChild<QLineEdit*>(QStringLiteral("edNumeroLacre"))->setText(QStringLiteral("LC-8812"));
    }
    // The three settings are written together, and without METODO_C the billing setting goes back
    // to NULL. A case therefore doesn't inherit the method of the one before it.
    void configura(const QString& guia, const QString& certificado, bool metodoC = false)
    {
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET imprime_guia_transito = :1,"
                                      " imprime_certificado_inspecao = :2, calculo_faturamento = :3"),
                       {guia, certificado, metodoC ? QVariant(QStringLiteral("METODO_C")) : QVariant()});
    }
    // Index 0 is the transit guide and 1 the sanitary certificate, in the order of the radio
    // group.
    void visualiza(int tipo)
    {
        f->findChild<platform::ui::RadioGroup*>(QStringLiteral("rgTipoDocumento"))->setItemIndex(tipo);
        f->B_VisualizaClick(f->B_Visualiza());
    }
    // The printed page against its golden file (KORVA_ATUALIZA_GOLDEN=1 writes it anew).
    void comparaComOuro(const QString& nome)
    {
        // Blank lines at the foot are dropped and a single line break ends the text, so the lines
        // "A", "", "" become "A" and one break. Blank lines higher up stay, because they hold the
        // rows of the form in place.
        QStringList linhas = paginas;
        while (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        const QString texto = linhas.join(u'\n') + u'\n';
        const QString arquivo = QStringLiteral(KORVA_SOURCE_DIR "/tests/printing/documentos/golden/") + nome + QStringLiteral(".txt");
        // Being set is enough, whatever the value. The inner block closes the file before it is
        // opened again for reading, so the comparison below sees the new text. A failed ASSERT
        // here leaves this helper but not the test that called it.
        if (qEnvironmentVariableIsSet("KORVA_ATUALIZA_GOLDEN")) {
            QFile o(arquivo);
            ASSERT_TRUE(o.open(QIODevice::WriteOnly));
            o.write(texto.toUtf8());
        }
        QFile g(arquivo);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        EXPECT_EQ(texto, QString::fromUtf8(g.readAll())) << nome.toStdString();
    }
    std::unique_ptr<Dialogo> f;
    QStringList paginas;
};

// One run of a routine: nome is both the trace label and the golden file's name, and tipo is the
// index given to visualiza.
struct CasoBloco {
    const char* nome;
    const char* guia;
    const char* certificado;
    int tipo;
    bool metodoC;
};

} // namespace

TEST_F(Certificado, BlocosDasRotinasRegistradasConferemComSuasPaginas)
{
    // The Quintaro guide and the Trevisco Cassilandia guide have a second golden file for
    // METODO_C. A name listed twice must give the same page under both methods. When the files are
    // written anew, the later case of a shared name is the one left on disk.
    const CasoBloco casos[] = {
        {"guia_quintaro", "ex_impressao_guia_transito_quintaro", "", 0, false},
        {"certificado_quintaro", "", "ex_impressao_certificado_sanitario_quintaro", 1, false},
        {"guia_pelordi", "ex_impressao_guia_transito_pelordi", "", 0, false},
        {"guia_trevisco_cassilandia", "ex_impressao_guia_transito_trevisco_cassilandia", "", 0, false},
        {"guia_trevisco_cassilandia_metodo_c", "ex_impressao_guia_transito_trevisco_cassilandia", "", 0, true},
        {"guia_quintaro_metodo_c", "ex_impressao_guia_transito_quintaro", "", 0, true},
        // The Quintaro certificate and the Pelordi guide keep their columns under METODO_C.
        {"certificado_quintaro", "", "ex_impressao_certificado_sanitario_quintaro", 1, true},
        {"guia_pelordi", "ex_impressao_guia_transito_pelordi", "", 0, true},
    };
    for (const CasoBloco& c : casos) {
        SCOPED_TRACE(c.nome);
        configura(QString::fromLatin1(c.guia), QString::fromLatin1(c.certificado), c.metodoC);
        // Without this, a case whose preview never ran would be compared with the page of the case
        // before it.
        paginas.clear();
        visualiza(c.tipo);
        ASSERT_FALSE(paginas.isEmpty());
        comparaComOuro(QString::fromLatin1(c.nome));
    }
}

TEST_F(Certificado, DiversosOcupaConsignatarioEDestino)
{
    configura(QStringLiteral("ex_impressao_guia_transito_pelordi"), QString(), true);
    // The blocks are called directly below, not through the preview button, so the test itself
    // opens the report query on the note they print.
    f->Q_Relatorio().paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(7650);
    f->Q_Relatorio().open();
    using Bloco = void (Dialogo::*)();
    // The blocks share one signature, so a table of member pointers can run them in turn, the name
    // choosing the golden file.
    const std::pair<const char*, Bloco> blocos[] = {
        {"diversos_guia_quintaro", &Dialogo::ImprimeTotaisGuiaTransitoQuintaro},
        {"diversos_guia_pelordi", &Dialogo::ImprimeTotaisGuiaTransitoPelordi},
        {"diversos_guia_trevisco_cassilandia", &Dialogo::ImprimeTotaisGuiaTransitoTreviscoCassilandia},
        {"diversos_certificado_trevisco", &Dialogo::ImprimeTotaisCertificadoSanitario},
    };
    for (const auto& [nome, bloco] : blocos) {
        SCOPED_TRACE(nome);
        // The flag, the totals and the consignee are set again on each pass, so a block starts
        // from the same values whatever the previous one left.
        f->setImprimeDiversos(true);
        f->setTotal_Peso(1234.5);
        f->setTotal_Quantidade(64);
        f->setConsignatario_Ini(QStringLiteral("NUNCA IMPRESSO"));
        platform::textprint::TextPrinter& rd = f->RDprint1();
        // The page size has to be set before Abrir. 64 by 160 is the largest page among the
        // geometries tested below, so one size serves the four forms.
        rd.TamanhoQteLinhas = 64;
        rd.TamanhoQteColunas = 160;
        rd.Abrir();
        (f.get()->*bloco)();
        paginas = rd.pageLines(1);
        EXPECT_FALSE(paginas.join(u'\n').contains(QStringLiteral("NUNCA IMPRESSO")));
        if (bloco != &Dialogo::ImprimeTotaisGuiaTransitoQuintaro) {   // the Quintaro form has no weight box
            // 1234.5 prints with a point for thousands, a comma and three decimals. The nine
            // characters of 1.234,500 follow six blanks, which fill a box 15 wide.
            EXPECT_TRUE(paginas.join(u'\n').contains(QStringLiteral("      1.234,500")));
        }
        comparaComOuro(QString::fromLatin1(nome));
    }
}

TEST_F(Certificado, GeometriaPeloSeletorAparado)
{
    struct Caso {
        const char* seletor;
        bool guia;
        bool comestivel;
        int linhas, colunas;
        bool oito, s20;
    };
    // Blanks around some selectors show that the name is trimmed before it is looked up. Kastrino
    // appears twice because comestivel alone takes its guide from 44 by 136 to 63 by 140. An
    // unknown guide falls back to 44 by 136 and a certificate without a name to 44 by 142.
    const Caso casos[] = {
        {"  ex_impressao_guia_transito_quintaro ", true, false, 64, 160, true, false},
        {"ex_impressao_guia_transito_velmora_iguatemi", true, false, 57, 155, true, true},
        {"ex_impressao_guia_transito_sinop", true, false, 44, 136, false, true},
        {"ex_impressao_guia_transito_tarunel_para", true, false, 51, 136, false, false},
        {"ex_impressao_guia_transito_trevisco_cassilandia ", true, false, 48, 136, false, false},
        {"ex_impressao_guia_transito_kastrino", true, true, 63, 140, true, false},
        {"ex_impressao_guia_transito_kastrino", true, false, 44, 136, false, false},
        {"qualquer", true, false, 44, 136, false, false},
        {" ex_impressao_certificado_sanitario_obrelda", false, false, 48, 136, false, false},
        {"ex_impressao_certificado_sanitario_matupa", false, false, 57, 155, true, true},
        {"ex_impressao_certificado_sanitario_selvarim", false, false, 51, 142, false, false},
        {"", false, false, 44, 142, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.seletor);
        // The certificate's geometry depends on the selector alone, so comestivel counts just for
        // guides.
        const GeometriaCertificado g = c.guia ? GeometriaGuia(QString::fromLatin1(c.seletor), c.comestivel)
                                              : GeometriaCertificadoSanitario(QString::fromLatin1(c.seletor));
        EXPECT_EQ(g.Linhas, c.linhas);
        EXPECT_EQ(g.Colunas, c.colunas);
        EXPECT_EQ(g.OitoLinhas, c.oito);
        EXPECT_EQ(g.Comprimido20, c.s20);
    }
    // Through the dialog: blanks around the setting choose the same geometry and routine.
    configura(QStringLiteral("  ex_impressao_guia_transito_quintaro  "), QString());
    visualiza(0);
    EXPECT_EQ(f->RDprint1().TamanhoQteLinhas, 64);
    EXPECT_EQ(f->RDprint1().TamanhoQteColunas, 160);
    EXPECT_FALSE(paginas.isEmpty());
}

TEST_F(Certificado, RotinaVaziaOuDesconhecidaEhRecusadaAntesDeAbrirAImpressora)
{
    // The last two names show that a name has to match whole: one is the beginning of a longer
    // selector, the other a known routine with more text after it.
    for (const char* nome : {"", "ex_impressao_guia_transito_velmora", "ex_impressao_guia_transito_quintaro;rm"}) {
        SCOPED_TRACE(nome);
        configura(QString::fromLatin1(nome), QString::fromLatin1(nome));
        // The expectation comes before the click because the message box opens inside it.
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!"));
        visualiza(0);
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"));
        visualiza(1);
        EXPECT_FALSE(f->RDprint1().isOpen());
        EXPECT_EQ(f->RDprint1().pageCount(), 0);
    }
}

TEST_F(Certificado, RotinaQueFalhaDescartaAImpressoraAberta)
{
    configura(QStringLiteral("ex_impressao_guia_transito_quintaro"), QString());
    // The block reads the billing setting inside the routine: without the table it fails.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET calculo_faturamento = 'METODO_C'"));
    f->findChild<platform::ui::RadioGroup*>(QStringLiteral("rgTipoDocumento"))->setItemIndex(0);
    // Both queries are closed around the drop, so the click can't go on with rows already fetched.
    f->Q_Relatorio().close();
    conn().execute(QStringLiteral("DROP TABLE korva_ven.parametros"));
    f->Q_Verifica_Imprime_Dados().close();
    // The exception leaves the click handler and the firewall turns it into false plus one
    // recorded error. By then the open printer must have been discarded, pages included.
    EXPECT_FALSE(platform::ui::firewall([&] { f->B_VisualizaClick(f->B_Visualiza()); }));
    EXPECT_EQ(tui::takeErrors().size(), 1);
    EXPECT_FALSE(f->RDprint1().isOpen());
    EXPECT_EQ(f->RDprint1().pageCount(), 0);
}

TEST_F(Certificado, SemTipoOuSemProdutoNadaImprime)
{
    configura(QStringLiteral("ex_impressao_guia_transito_quintaro"), QString());
    // With no kind chosen the click ends after the message and throws nothing. The missing
    // products further down end it by an exception, hence the firewall there.
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Informe o tipo de Documento para imprimir!"));
    f->B_VisualizaClick(f->B_Visualiza());
    f->DefineNota(424242, 999, 1);
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não há produtos para imprimir!"));
    f->findChild<platform::ui::RadioGroup*>(QStringLiteral("rgTipoDocumento"))->setItemIndex(0);
    EXPECT_FALSE(platform::ui::firewall([&] { f->B_VisualizaClick(f->B_Visualiza()); }));
    EXPECT_TRUE(paginas.isEmpty());
}

TEST_F(Certificado, ParametrosESifSaoDaEmpresaDaNota)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET sif = '7777' WHERE codigo_empresa = 2"));
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET informar_numero_sif = 1, serie_certificado = '9',"
                                  " vias_certificado = 5 WHERE codigo_empresa = 2"));
    // A second dialog on the same note but for company 2 must read that company's row, while f,
    // loaded for company 1, keeps 1234.
    Dialogo outra;
    outra.DefineNota(7650, 1650, 2);
    outra.FormShowCertificado();
    EXPECT_EQ(outra.Sif(), QStringLiteral("7777"));
    EXPECT_EQ(outra.Serie(), QStringLiteral("9"));
    EXPECT_EQ(outra.Vias(), 5);
    EXPECT_EQ(f->Sif(), QStringLiteral("1234"));
}

TEST(RemoveCharDoCertificado, QuebrasViramBrancos)
{
    // The pair becomes two blanks, not one, so the six characters stay six and later columns don't
    // move. The second case shows that blanks at the edges and a line feed on its own are left
    // alone.
    EXPECT_EQ(Dialogo::RemoveChar(QStringLiteral("AB\r\nCD")), QStringLiteral("AB  CD"));
    EXPECT_EQ(Dialogo::RemoveChar(QStringLiteral("  X\n ")), QStringLiteral("  X\n "));
}

// A company that prints its own data (IMPRIME_DADOS_CERTIFICADO = 1): each block prints the
// plant's fixed inspection text, "S.I.F. " and its number, where its form has the box.
TEST_F(Certificado, DadosDaEmpresaTrazemOTextoFixoDaInspecao)
{
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_dados_certificado = 1 WHERE codigo_empresa = 1"));
    // SetUp has already loaded the parameters, so the form is shown again to pick up the changed
    // flag.
    f->FormShowCertificado();
    f->Q_Relatorio().paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(7650);
    f->Q_Relatorio().open();
    using Bloco = void (Dialogo::*)();
    struct Caso {
        const char* nome;
        Bloco bloco;
        int linha;
        int coluna;
        const char* texto;
    };
    // Rows and columns count from 1, as on the printed form. The number belongs to the block's
    // fixed text and isn't the 1234 that Sif() returns for this company.
    const Caso casos[] = {
        {"certificado trevisco", &Dialogo::ImprimeTotaisCertificadoSanitario, 28, 47, "S.I.F. 2486"},
        {"guia trevisco", &Dialogo::ImprimeTotaisGuiaTransitoTrevisco, 28, 47, "S.I.F. 2486"},
        {"guia quintaro", &Dialogo::ImprimeTotaisGuiaTransitoQuintaro, 43, 41, "S.I.F. 1731 "},
        {"guia pelordi", &Dialogo::ImprimeTotaisGuiaTransitoPelordi, 29, 47, "S.I.F. 3094"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        platform::textprint::TextPrinter& rd = f->RDprint1();
        rd.TamanhoQteLinhas = 64;
        rd.TamanhoQteColunas = 160;
        rd.Abrir();
        (f.get()->*c.bloco)();
        // The Quintaro guide's row 43 and column 41 become index 42 and offset 40, and 12
        // characters are taken, the closing blank included. value() gives an empty line when the
        // page is shorter, so the check fails with a message and doesn't stop the program.
        const QString linha = rd.pageLines(1).value(c.linha - 1);
        EXPECT_EQ(linha.mid(c.coluna - 1, int(strlen(c.texto))).toStdString(), c.texto) << linha.toStdString();
    }
}
