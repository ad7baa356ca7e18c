// The list window on the demo database: refusal by the setting, showing with its state,
// the searches of the first tab through the widgets, drawing and the tab switching.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QCoreApplication>
#include <memory>

namespace tui = korva::test::ui;
using platform::ui::MsgKind;

namespace {

class ListaNotas : public korva::test::BizDbTest {
protected:
    std::unique_ptr<TF_Nota_Entrada_Novo> abre()
    {
        auto janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        QCoreApplication::processEvents();
        return janela;
    }
    int contaNaLista(const QString& condicao)
    {
        return conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada N WHERE N.codigo_empresa = 1 AND ") + condicao)
            .toInt();
    }
    QStringList situacoesListadas(TF_Nota_Entrada_Novo& j)
    {
        QStringList s;
        platform::db::Query& q = j.Q_Nota_Entrada();
        for (q.first(); !q.eof(); q.next())
            if (!s.contains(q.fieldByName(QStringLiteral("SITUACAO")).asString()))
                s << q.fieldByName(QStringLiteral("SITUACAO")).asString();
        s.sort();
        return s;
    }
};

} // namespace

TEST_F(ListaNotas, AbreNaEmpresaDaSessaoComOsUltimos60DiasEAsSituacoesPadrao)
{
    auto j = abre();
    ASSERT_TRUE(j->vAtivaCadNotaEntrada);
    EXPECT_EQ(j->Combo_Empresa->currentText(), QStringLiteral("( 01) FRIGORIFICO VALE VERDE LTDA"));
    const QDate hoje = conn().now().date();
    EXPECT_EQ(j->DataInicialEd->date(), hoje.addDays(-60));
    EXPECT_EQ(j->DataFinalEd->date(), hoje);
    EXPECT_EQ(j->cxDataInicial->date(), hoje);
    EXPECT_EQ(j->ComboCampo->currentText(), QStringLiteral("Documento"));
    EXPECT_EQ(j->ComboOperador->currentText(), QStringLiteral("="));
    EXPECT_EQ(situacoesListadas(*j), (QStringList{"A", "D", "L", "O", "V"}));
    EXPECT_EQ(j->Q_Nota_Entrada().recordCount(), contaNaLista(QStringLiteral("N.situacao IN ('A','D','L','O','V')")));
    // window state the editor and the mapping windows read
    EXPECT_EQ(j->vFluxoEntrada, QStringLiteral("EN"));
    EXPECT_EQ(j->vCalculoFaturamento, QStringLiteral("N"));
    EXPECT_EQ(j->utiliza_nfe, 1);
    EXPECT_EQ(j->tipo_ambiente, 2);
    EXPECT_FALSE(j->v_AprovacaoTituloPagar);
    EXPECT_TRUE(j->tsMultiCte->tabVisible());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT korva_mat.pkg_nota_entrada.get_nota_suprimento FROM dual")).toInt(), 1);
    // captions and colours from the database
    EXPECT_EQ(j->CkbAbertas->text(), QStringLiteral("* Abertas"));
    EXPECT_EQ(j->ChkAnalisado->text(), QStringLiteral("* Analisado"));
    EXPECT_EQ(j->CkbDivergentes->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(platform::ui::visibleFlag(j->ChkAgAnalise));   // company 1 uses the divergence console
    EXPECT_EQ(j->CkbFechadas->x(), 1079);
    j.reset();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT korva_mat.pkg_nota_entrada.get_nota_suprimento FROM dual")).toInt(), 0);
}

TEST_F(ListaNotas, ConfiguracaoZeroRecusaATelaEOutrosValoresAbrem)
{
    struct Caso { const char* valor; bool abre; };
    for (const Caso c : {Caso{"0", false}, Caso{"NULL", true}, Caso{"2", true}}) {
        SCOPED_TRACE(c.valor);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET ativa_nota_entrada_unificada = %1")
                           .arg(QString::fromLatin1(c.valor)));
        if (!c.abre)
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário configurar o sistema para ativar a utilização "
                                                                 "da tela! Ative o parâmetro \"Ativa Nota de Entrada "
                                                                 "Unificada\" nas Configurações do Sistema! "));
        auto j = abre();
        EXPECT_EQ(j->vAtivaCadNotaEntrada, c.abre);
        EXPECT_EQ(j->Q_Nota_Entrada().active(), c.abre);
        QCoreApplication::processEvents();
        EXPECT_EQ(j->isVisible(), c.abre);
    }
    conn().execute(QStringLiteral("DELETE FROM korva.config_korva"));
    auto semLinha = abre();
    EXPECT_TRUE(semLinha->vAtivaCadNotaEntrada);
}
