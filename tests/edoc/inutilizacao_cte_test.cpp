// The voiding of a range of CT-e numbers against the loopback manager: the issuer the dialog
// proposes, the range's checks, the request in the issuer's name, and a record stored only for
// a "|102|" reply, with its company.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/U_Inutilizacao_CTe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"

#include <QDate>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using platform::ui::MsgKind;

namespace {

class InutilizacaoCTe : public korva::test::GerenciadorTest {
protected:
    static platform::ui::Edit* edit(TF_Inutilizacao_CTe& j, const char* nome)
    {
        return j.component<platform::ui::Edit>(QString::fromLatin1(nome));
    }
    static void preenche(TF_Inutilizacao_CTe& j, const char* serie, const char* ini, const char* fim, const QString& motivo)
    {
        edit(j, "edtSerie")->setText(QString::fromLatin1(serie));
        edit(j, "edtNumeroInicial")->setText(QString::fromLatin1(ini));
        edit(j, "edtNumeroFinal")->setText(QString::fromLatin1(fim));
        edit(j, "edtMotivo")->setText(motivo);
    }
    qint64 guardadas() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte_inutilizacao")).toLongLong(); }
    QList<korva::test::RequisicaoManager> pedidos() const
    {
        QList<korva::test::RequisicaoManager> r;
        for (const auto& x : manager.requisicoes())
            if (x.caminho == QLatin1String("/ManagerAPIWeb/cte/inutiliza"))
                r << x;
        return r;
    }
};

// The company's own carrier entity is proposed; an entity that is no CT-e issuer leaves the
// issuer empty and the range is refused for it.
TEST_F(InutilizacaoCTe, EmitenteProposto)
{
    TF_Inutilizacao_CTe j;
    j.FormShow();
    EXPECT_EQ(edit(j, "edtEmitente")->text(), "7602");
    EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblEmitente"))->text(), "FRIGORIFICO VALE VERDE LTDA");
    edit(j, "edtEmitente")->setText(QStringLiteral("7603"));
    j.edtEmitenteExit();
    EXPECT_TRUE(j.component<platform::ui::Label>(QStringLiteral("lblEmitente"))->text().isEmpty());
    preenche(j, "1", "10", "12", QString(20, u'm'));
    tui::dialogs().expect(MsgKind::Error, "O Emitente deve ser preenchido!");
    EXPECT_THROW(j.inutiliza(), platform::db::Abort);
    EXPECT_TRUE(pedidos().isEmpty());
}

TEST_F(InutilizacaoCTe, ChecagensDaFaixaNadaEnviam)
{
    struct Caso {
        const char *serie, *ini, *fim;
        int motivo;
        MsgKind tipo;
        const char* mensagem;
    };
    const QList<Caso> casos{
        {"1", "", "10", 20, MsgKind::Error, "faixa inicial deve ser preenchido"},
        {"1", "10", "", 20, MsgKind::Error, "faixa final deve ser preenchido"},
        {"", "10", "12", 20, MsgKind::Error, "Série deve ser preenchido"},
        {"1", "1O", "12", 20, MsgKind::Error, "números inteiros positivos"},
        {"1", "12", "10", 20, MsgKind::Warning, "não pode ser maior que o campo faixa final"},
        {"1", "10", "12", 14, MsgKind::Error, "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"},
    };
    TF_Inutilizacao_CTe j;
    j.FormShow();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        preenche(j, c.serie, c.ini, c.fim, QString(c.motivo, u'm'));
        tui::dialogs().expect(c.tipo, c.mensagem);
        EXPECT_THROW(j.inutiliza(), platform::db::Abort);
    }
    EXPECT_TRUE(pedidos().isEmpty());
    EXPECT_EQ(guardadas(), 0);
}

// A range of one number with a reason of exactly 15 characters: the request in the issuer's
// name (form fields and the same lines as "arquivo", two-digit year), the record with the
// protocol and the chosen company, listed in the grid.
TEST_F(InutilizacaoCTe, FaixaInutilizadaGuardadaComAEmpresa)
{
    TF_Inutilizacao_CTe j;
    j.FormShow();
    preenche(j, "1", "77", "77", QStringLiteral("Salto numeracao"));
    tui::dialogs().expect(MsgKind::Information, "Inutilização de número homologado");
    j.inutiliza();
    const auto r = pedidos();
    ASSERT_EQ(r.size(), 1);
    const QString ano = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(r[0].campos.value(QStringLiteral("Ano")), ano);
    EXPECT_EQ(r[0].campos.value(QStringLiteral("cnpj")), "12345678000195");
    EXPECT_EQ(r[0].campos.value(QStringLiteral("CTIni")), "77");
    EXPECT_EQ(r[0].campos.value(QStringLiteral("CTFin")), "77");
    EXPECT_EQ(r[0].campos.value(QStringLiteral("arquivo")),
              QStringLiteral("Ano=%1\r\ncnpj=12345678000195\r\nSerie=1\r\nCTIni=77\r\nCTFin=77\r\nJustificativa=Salto numeracao\r\n").arg(ano));
    EXPECT_TRUE(r[0].autenticada);
    EXPECT_EQ(guardadas(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT codigo_empresa FROM korva_fis.cte_inutilizacao")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT id_entidade_emit FROM korva_fis.cte_inutilizacao")).toInt(), 7602);
    EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT numero_protocolo FROM korva_fis.cte_inutilizacao")).toString().isEmpty());
    EXPECT_EQ(j.component<QTableWidget>(QStringLiteral("DBGrid1"))->rowCount(), 1);
}

// A company without a carrier entity of its own: the issuer stays empty until one is chosen
// (F3 in its edit), and the range stored for the chosen issuer keeps the company.
TEST_F(InutilizacaoCTe, EmitenteEscolhidoGuardaAEmpresa)
{
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET gerar_conhecimento_transporte = 0 WHERE sequencial_transportadora = 7602"));
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET gerar_conhecimento_transporte = 1 WHERE sequencial_transportadora = 7601"));
    // The manager knows the carrier by its own CNPJ.
    manager.aceita({QStringLiteral("27865757000102"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
                    QStringLiteral("senha-de-teste")});
    TF_Inutilizacao_CTe j;
    j.pesquisaEmitente = [] { return QVariant(7601); };
    tui::showActive(&j);
    EXPECT_TRUE(edit(j, "edtEmitente")->text().isEmpty());
    // F3 in the issuer edit opens its search.
    edit(j, "edtEmitente")->setFocus();
    QTest::keyClick(edit(j, "edtEmitente"), Qt::Key_F3);
    EXPECT_EQ(edit(j, "edtEmitente")->text(), "7601");
    EXPECT_EQ(j.component<platform::ui::Label>(QStringLiteral("lblEmitente"))->text(), "TRANSPORTES SERRA AZUL LTDA");
    preenche(j, "2", "5", "9", QStringLiteral("Numeracao saltada no sistema"));
    tui::dialogs().expect(MsgKind::Information, "Inutilização de número homologado");
    j.inutiliza();
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(pedidos()[0].campos.value(QStringLiteral("cnpj")), "27865757000102");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT codigo_empresa FROM korva_fis.cte_inutilizacao")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT id_entidade_emit FROM korva_fis.cte_inutilizacao")).toInt(), 7601);
    // Released while the issuer edit still has the focus: its exit does not run on a half-deleted window.
    edit(j, "edtEmitente")->setFocus();
}

// Replies that are no voiding store nothing and keep the range as typed.
TEST_F(InutilizacaoCTe, RespostaSemVoidingNadaGuarda)
{
    const QStringList respostas{QStringLiteral("150260000400001|102|REJEIÇÃO: faixa já inutilizada"),
                                QStringLiteral("150260000400002|241|Rejeicao: numero ja utilizado"),
                                QStringLiteral("EXCEPTION|EspdManCTeException|Serviço indisponível")};
    manager.responde(QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), respostas);
    TF_Inutilizacao_CTe j;
    j.FormShow();
    for (const QString& resposta : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        preenche(j, "1", "80", "81", QString(20, u'm'));
        tui::dialogs().expect(MsgKind::Error, "Problemas ao inutilizar faixa de numeração!");
        j.inutiliza();
        EXPECT_EQ(edit(j, "edtNumeroInicial")->text(), "80");
    }
    EXPECT_EQ(guardadas(), 0);
}

} // namespace
