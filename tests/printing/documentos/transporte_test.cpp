// The CT-e transport documents: the rows of the selected CT-e, one document per model and
// master row with key 17 holding only its CT-e, the document manager's prints behind their
// interface, and what counts as printed.
#include "Fixtures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/MesclaDocumento.h"
#include "printing/documentos/U_eDocImpressaoDocumentos.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace korva::test::documentos;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

class DocumentosTransporte : public korva::test::BizDbTest {
protected:
    void seleciona(std::initializer_list<int> ctes)
    {
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 16"));
        for (int c : ctes)
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (16, :1)"), {c});
    }
    static QString texto(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? documentos::ModeloTexto::textoDocumento(f.readAll()) : QString();
    }
    platform::ui::CheckBox* caixa(TF_eDocImpressaoDocumentos& w, const char* nome)
    {
        return w.findChild<platform::ui::CheckBox*>(QString::fromLatin1(nome));
    }
    void TearDown() override
    {
        RegistraDocumentosGerenciadorEDoc({});
        BizDbTest::TearDown();
    }
};

} // namespace

TEST_F(DocumentosTransporte, DoisCteComContratoEDeclaracaoDaoQuatroDocumentosCadaUmComSeuCte)
{
    seleciona({7601, 7602});
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    EXPECT_EQ(w.LinhasDocumentos(), (QStringList{QStringLiteral("AB 7601"), QStringLiteral("CA 7601"), QStringLiteral("CO 7601"),
                                                 QStringLiteral("DE 7601"), QStringLiteral("AB 7602"), QStringLiteral("CA 7602"),
                                                 QStringLiteral("CO 7602"), QStringLiteral("DE 7602")}));
    // Without the document manager's prints their boxes stay off.
    EXPECT_FALSE(caixa(w, "chkCartaFrete")->isEnabled());
    EXPECT_FALSE(caixa(w, "chkAbastecimento")->isEnabled());
    ASSERT_TRUE(caixa(w, "chkContrato")->isChecked() && caixa(w, "chkDeclaracao")->isChecked());
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_EQ(w.cont(), 4);
    ASSERT_EQ(g.p.abertos.size(), 4);
    QStringList textos;
    for (const QString& a : g.p.abertos)
        textos << QFileInfo(a).fileName() + u'|' + texto(a).section(u'\n', 1, 1).left(60);
    EXPECT_EQ(textos, (QStringList{
                          QStringLiteral("contrato_transporte-7601-1.odt|Contratada: TRANSPORTES SERRA AZUL LTDA, CNPJ/CPF 27.865.757"),
                          QStringLiteral("declaracao_transportadora-7601-1.odt|Declaramos a DISTRIBUIDORA DE CARNES PANTANEIRA LTDA que a c"),
                          QStringLiteral("contrato_transporte-7602-1.odt|Contratada: TRANSPORTES SERRA AZUL LTDA, CNPJ/CPF 27.865.757"),
                          QStringLiteral("declaracao_transportadora-7602-1.odt|Declaramos a DISTRIBUIDORA DE CARNES PANTANEIRA LTDA que a c"),
                      }));
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QStringLiteral("CT-e 5101,")));
    // The contract's price as the system shows money ("R$ 1.850,00."), on both engines.
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QRegularExpression(QStringLiteral("R\\$ \\d{1,3}(\\.\\d{3})*,\\d{2}\\."))))
        << texto(g.p.abertos[0]).toStdString();
    EXPECT_TRUE(texto(g.p.abertos[3]).contains(QStringLiteral("CT-e 5102 foi")));
}

TEST_F(DocumentosTransporte, SubcontratadaDoProprioGrupoNaoTemContratoNemCartaFrete)
{
    seleciona({7603});
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    EXPECT_EQ(w.LinhasDocumentos(), QStringList{QStringLiteral("DE 7603")});
    // A CT-e replaced by another has no declaration either.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_cte_substituido = 7603 WHERE id_cte = 7602"));
    w.FormShowDocumentos();
    EXPECT_TRUE(w.LinhasDocumentos().isEmpty());
}

TEST_F(DocumentosTransporte, SoCartaEAbastecimentoUsamOGerenciadorSemProcessadorDeTexto)
{
    seleciona({7601});
    QStringList chamadas;
    RegistraDocumentosGerenciadorEDoc({[&](bool p) { chamadas << QStringLiteral("carta %1").arg(p); },
                                       [&](bool p) { chamadas << QStringLiteral("abastecimento %1").arg(p); }});
    ComGravador g;
    g.p.abrir = g.p.converter = false;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    ASSERT_TRUE(caixa(w, "chkCartaFrete")->isEnabled() && caixa(w, "chkAbastecimento")->isChecked());
    caixa(w, "chkContrato")->setChecked(false);
    caixa(w, "chkDeclaracao")->setChecked(false);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Imprime());
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("carta 1"), QStringLiteral("abastecimento 1")}));
    EXPECT_TRUE(g.p.impressos.isEmpty());
}

TEST_F(DocumentosTransporte, NadaImpressoNaoDizProcessoConcluido)
{
    seleciona({7601});
    ComGravador g;
    g.p.abrir = false;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não existe nenhum Software"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não existe nenhum Software"));
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_EQ(w.cont(), 0);
    // Every document of the run failing to print: each named, no success either.
    g.p.abrir = true;
    g.p.falhaEm = QStringLiteral("-7601");
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("contrato_transporte-7601-1.odt"));
    w.B_VisualizaClick(w.B_Imprime());
    EXPECT_EQ(w.cont(), 2);
    EXPECT_TRUE(g.p.impressos.isEmpty());
}

TEST_F(DocumentosTransporte, NadaMarcadoOuCteNaoAutorizadoNaoImprime)
{
    seleciona({7601, 7602});
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    for (const char* c : {"chkContrato", "chkDeclaracao"})
        caixa(w, c)->setChecked(false);
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("É Necessário Informar um Tipo de Documento!"));
    EXPECT_FALSE(platform::ui::firewall([&] { w.B_VisualizaClick(w.B_Visualiza()); }));
    caixa(w, "chkContrato")->setChecked(true);
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'P' WHERE id_cte = 7602"));
    w.FormShowDocumentos();
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("O CT-e 5102 Não esta com situação Autorizada! Por favor Verifique."));
    EXPECT_FALSE(platform::ui::firewall([&] { w.B_VisualizaClick(w.B_Visualiza()); }));
    EXPECT_TRUE(g.p.abertos.isEmpty());
    // Issued in contingency, the same CT-e passes.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET forma_emissao = 5 WHERE id_cte = 7602"));
    w.FormShowDocumentos();
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_EQ(g.p.abertos.size(), 4);
}

// Key 17 is the run's own: another program's rows under it are neither read nor removed, and
// the run's rows never reach the other program.
TEST_F(DocumentosTransporte, ChaveDoCteEhDestaImpressaoSo)
{
    seleciona({7601});
    auto outra = bizdb.openAnother();
    outra->execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (17, 7602)"));
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    caixa(w, "chkDeclaracao")->setChecked(false);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    ASSERT_EQ(g.p.abertos.size(), 1);
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QStringLiteral("CT-e 5101,")));
    EXPECT_FALSE(texto(g.p.abertos[0]).contains(QStringLiteral("5102")));
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 17")).toInt(), 1);
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT MIN(numero) FROM korva.clausula_in WHERE chave = 17")).toInt(), 7602);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 17")).toInt(), 1);
}

// "Cancelar" on the documents' progress stops the whole run: the ones still waiting, and the
// freight letter and the fuelling sheet that come after them, are not printed.
TEST_F(DocumentosTransporte, CancelarOsDocumentosParaTambemACartaEOAbastecimento)
{
    struct Caso {
        bool imprime;
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, "Impressão cancelada: 2 de 4 documento(s) impresso(s)."},
        {false, "Visualização cancelada: 2 de 4 documento(s) aberto(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        seleciona({7601, 7602});
        QStringList chamadas;
        RegistraDocumentosGerenciadorEDoc({[&](bool p) { chamadas << QStringLiteral("carta %1").arg(p); },
                                           [&](bool p) { chamadas << QStringLiteral("abastecimento %1").arg(p); }});
        ComGravador g;
        g.p.antes = [&](const QString& arquivo) {
            if (!arquivo.contains(QStringLiteral("declaracao_transportadora-7601")))
                return;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == u"F_ProgressoDocumentos" && t->isVisible())
                    t->findChild<QPushButton*>(QStringLiteral("B_Cancelar"))->click();
        };
        TF_eDocImpressaoDocumentos w;
        w.FormShowDocumentos();
        ASSERT_TRUE(caixa(w, "chkCartaFrete")->isChecked() && caixa(w, "chkAbastecimento")->isChecked());
        tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
        w.B_VisualizaClick(c.imprime ? w.B_Imprime() : w.B_Visualiza());
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ((c.imprime ? g.p.impressos : g.p.abertos).size(), 2);
        EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(u',').toStdString();
    }
}
