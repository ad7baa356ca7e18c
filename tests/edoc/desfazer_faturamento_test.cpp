// Undoing the billing of a load's orders and of a trip's CT-e from the document manager: which
// selections may be undone, the redelivery question, each order undone in its own transaction
// (a refusal or a failed step leaves that order as it was), the load road's steps per row.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

class DesfazerFaturamento : public korva::test::GerenciadorTest {
protected:

    qint64 conta(const QString& sql, const std::vector<QVariant>& v = {}) { return conn().scalar(sql, v).toLongLong(); }
    qint64 notasSaida(int nota)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_saida WHERE sequencial_nota_saida = :1"), {nota});
    }
    qint64 reentregas()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM korva_ven.romaneio_reentrega WHERE sequencial_romaneio = 5621"));
    }
    // Load 5621 on its page with exactly the NF-e numbered `numeros` ticked; `acao` runs while
    // the window is shown.
    void abreRomaneio(const QList<qint64>& numeros, const std::function<void(TF_eDoc&)>& acao)
    {
        LimpaClausulaIn(14);
        InsereClausulaIn(14, 5621);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.Q_Romaneio();
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(numeros.contains(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger()) ? 1 : 0);
                q.post();
            }
            acao(j);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
        delete F_eDoc;
    }
};

// The load list: the load's own NF-e and the order redelivered on it, counted on every row,
// with the load's formats.
TEST_F(DesfazerFaturamento, ListaDoRomaneioComReentrega)
{
    abreRomaneio({}, [&](TF_eDoc& j) {
        platform::db::Query& q = j.Q_Romaneio();
        QStringList linhas;
        for (q.first(); !q.eof(); q.next()) {
            linhas << q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + QLatin1Char(' ')
                          + q.fieldByName(QStringLiteral("REENTREGA")).asString() + QLatin1Char(' ')
                          + q.fieldByName(QStringLiteral("QTDE_REENTREGA")).asString();
        }
        EXPECT_EQ(linhas, QStringList({"56210 Não 1", "56220 Não 1", "56230 Sim 1"}));
        q.first();
        EXPECT_EQ(q.fieldByName(QStringLiteral("PESO_BRUTO")).displayText(), "412,300");
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_TOTAL")).displayText(), "1.840,50");
    });
}

// Which selections may be undone: the refusals name nothing and change nothing; an
// authorised NF-e of a billed order, or a redelivery, passes to the question.
TEST_F(DesfazerFaturamento, SelecaoQuePodeSerDesfeita)
{
    struct Caso {
        const char* descricao;
        QList<qint64> marcadas;
        const char* preparo;   // SQL run before the window opens
        const char* aviso;     // nullptr: the question comes
    };
    const QList<Caso> casos{
        {"nada marcado", {}, nullptr, "Selecione uma nota para prosseguir!"},
        {"autorizada de pedido faturado", {56220}, nullptr, nullptr},
        {"reentrega", {56230}, "UPDATE korva_mat.nota_saida SET sequencial_pedido_faturado = NULL WHERE sequencial_nota_saida = 56230",
         nullptr},
        {"autorizada sem pedido faturado", {56220},
         "UPDATE korva_mat.nota_saida SET sequencial_pedido_faturado = NULL WHERE sequencial_nota_saida = 56220",
         "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"},
        {"digitação sem pedido faturado", {56210},
         "UPDATE korva_mat.nota_saida SET sequencial_pedido_faturado = NULL WHERE sequencial_nota_saida = 56210", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        conn().startTransaction();
        if (c.preparo)
            conn().execute(QString::fromUtf8(c.preparo));
        abreRomaneio(c.marcadas, [&](TF_eDoc& j) {
            if (c.aviso) {
                tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
                EXPECT_THROW(j.btnDesfazerClick(), platform::db::Abort);
            } else {
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?")
                    .answer(ModalResult::No);
                j.btnDesfazerClick();
            }
        });
        EXPECT_EQ(notasSaida(56210) + notasSaida(56220) + notasSaida(56230), 3);
        EXPECT_EQ(reentregas(), 1);
        conn().rollback();
    }
}

// The undo of ticked orders, row by row: the order in typing loses its invoice, NF-e and title
// and is open again; an authorised NF-e is refused by the database and stays, with the rows
// before it undone; the redelivery only leaves the load; the redelivery question's No stops.
struct CasoDesfazer {
    const char* descricao;
    QList<qint64> marcadas;
    ModalResult reentrega;   // answer to the redelivery question; Ignore: not asked
    const char* erro;        // the error raised, nullptr: "Processamento Concluído!"
    qint64 restam56210, restam56220, restamReentregas;
};

void PrintTo(const CasoDesfazer& c, std::ostream* os) { *os << c.descricao; }

class DesfazPorPedido : public DesfazerFaturamento, public ::testing::WithParamInterface<CasoDesfazer> {};

TEST_P(DesfazPorPedido, RestaOQueNaoFoiDesfeito)
{
    const CasoDesfazer& c = GetParam();
    const QVariant idNFe = conn().scalar(QStringLiteral("SELECT id_nota_fiscal FROM korva_mat.nota_saida WHERE sequencial_nota_saida = 56210"));
    abreRomaneio(c.marcadas, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja desfazer o faturamento").answer(ModalResult::Yes);
        if (c.reentrega != ModalResult::Ignore)
            tui::dialogs().expect(MsgKind::Confirmation, "possui pedidos de Reentrega que não foram selecionados").answer(c.reentrega);
        if (c.reentrega == ModalResult::No) {
            j.btnDesfazerClick();
            return;
        }
        if (c.erro) {
            try {
                j.btnDesfazerClick();
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.erro))) << e.what();
            }
        } else {
            tui::dialogs().expect(MsgKind::Information, "Processamento Concluído!");
            j.btnDesfazerClick();
        }
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled());
    });
    EXPECT_EQ(notasSaida(56210), c.restam56210);
    EXPECT_EQ(notasSaida(56220), c.restam56220);
    EXPECT_EQ(notasSaida(56230), 1);
    EXPECT_EQ(reentregas(), c.restamReentregas);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {idNFe}), c.restam56210);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 56210")),
              c.restam56210);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_ven.pedido WHERE sequencial_pedido = 5621")).toString(),
              c.restam56210 ? "F" : "A");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT n.situacao FROM korva_nfe.nota_fiscal n JOIN korva_mat.nota_saida s"
                                           " ON s.id_nota_fiscal = n.id_nota_fiscal WHERE s.sequencial_nota_saida = 56220"))
                  .toString(),
              "A");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DesfazPorPedido,
    ::testing::Values(CasoDesfazer{"digitacao", {56210}, ModalResult::Yes, nullptr, 0, 1, 1},
                      CasoDesfazer{"reentrega_nao", {56210}, ModalResult::No, nullptr, 1, 1, 1},
                      CasoDesfazer{"digitacao_e_autorizada", {56210, 56220}, ModalResult::Yes,
                                   "cancele-a antes de desfazer o faturamento", 0, 1, 1},
                      CasoDesfazer{"reentrega_marcada", {56230}, ModalResult::Ignore, nullptr, 1, 1, 0}),
    [](const ::testing::TestParamInfo<CasoDesfazer>& i) { return std::string(i.param.descricao); });

// The load road's steps inside each order's undo: the withheld ICMS-ST of the row's own
// invoice (never of a redelivery), and the reclassification after the database side; a
// reclassification that fails rolls the order back.
class PassosDoRomaneio : public DesfazerFaturamento, public ::testing::WithParamInterface<bool> {};

TEST_P(PassosDoRomaneio, NaTransacaoDoPedido)
{
    const bool falhaReclassificacao = GetParam();
    {
        QList<double> perguntadas, devolvidas;
        QStringList reclassificados;
        abreRomaneio({56210, 56230}, [&](TF_eDoc& j) {
            j.passosDesfazerFaturamento().possuiControleICMSST = [&](double nota) {
                perguntadas << nota;
                return true;
            };
            j.passosDesfazerFaturamento().devolveControleICMSST = [&](double nota) { devolvidas << nota; };
            j.passosDesfazerFaturamento().reclassificacao = [&](const QString& romaneio, const QString& operacao) {
                // The database side of the order is already undone when the post goes out.
                EXPECT_EQ(notasSaida(56210), 0);
                reclassificados << romaneio + QLatin1Char('/') + operacao;
                if (falhaReclassificacao)
                    throw platform::db::Error(QStringLiteral("Erro ao comunicar com o WebHooks \rrecusado"));
            };
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja desfazer o faturamento").answer(ModalResult::Yes);
            if (falhaReclassificacao) {
                EXPECT_THROW(j.btnDesfazerClick(), platform::db::Error);
            } else {
                tui::dialogs().expect(MsgKind::Information, "Processamento Concluído!");
                j.btnDesfazerClick();
            }
        });
        EXPECT_EQ(perguntadas, QList<double>({56210}));
        EXPECT_EQ(devolvidas, QList<double>({56210}));
        EXPECT_EQ(reclassificados, falhaReclassificacao ? QStringList({"5621/D"}) : QStringList({"5621/D", "5621/D"}));
        EXPECT_EQ(notasSaida(56210), falhaReclassificacao ? 1 : 0);
        EXPECT_EQ(reentregas(), falhaReclassificacao ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Reclassificacao, PassosDoRomaneio, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "recusada" : "aceita"; });

// The load road's own steps: two undoable rows, only the second one's invoice used withheld
// ICMS-ST units; its control rows go (the first row's answer does not decide for it), the other
// invoices' rows stay.
TEST_F(DesfazerFaturamento, ControleICMSSTDaPropriaNota)
{
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'C' WHERE numero_documento = 56220"));
    const QVariant entrada = conn().scalar(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_ven.controle_icmsst_retido"));
    ASSERT_FALSE(entrada.isNull()) << "the demo's withheld ICMS-ST rows";
    const QVariant material = conn().scalar(QStringLiteral("SELECT MIN(codigo_material) FROM korva_ven.controle_icmsst_retido"
                                                           " WHERE sequencial_nota_entrada = :1"),
                                            {entrada});
    const qint64 outras = conta(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_icmsst_retido"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.controle_icmsst_retido (id_controle_icmsst_retido, sequencial_nota_entrada,"
                                  " sequencial_nota_saida, codigo_material, unidades_utilizadas, unidades_disponiveis)"
                                  " VALUES (56220, :1, 56220, :2, 5, 0)"),
                   {entrada, material});
    abreRomaneio({56210, 56220}, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja desfazer o faturamento").answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Confirmation, "possui pedidos de Reentrega").answer(ModalResult::Yes);
        tui::dialogs().expect(MsgKind::Information, "Processamento Concluído!");
        j.btnDesfazerClick();
    });
    EXPECT_EQ(notasSaida(56210) + notasSaida(56220), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_icmsst_retido WHERE sequencial_nota_saida = 56220")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_icmsst_retido")), outras);
    // The cancelled NF-e stays as the fiscal record of its number.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_nfe.nota_fiscal WHERE numero_documento = 56220")), 1);
}

// The trip page's CT-e: one in typing leaves the trip, open for typing again; an authorised one
// is refused before anything is asked.
TEST_F(DesfazerFaturamento, CTeDaViagem)
{
    struct Caso {
        const char* descricao;
        int marcado;
        const char* situacao7704;
        const char* aviso;
    };
    // The refusals change nothing, so the undo that succeeds comes last.
    const QList<Caso> casos{
        {"autorizado", 7704, "A", "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"},
        {"nada marcado", 0, "D", "Selecione um CTe para prosseguir!"},
        {"digitação", 7704, "D", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = :1 WHERE id_cte = 7704"), {QString::fromLatin1(c.situacao7704)});
        LimpaClausulaIn(14);
        InsereClausulaIn(14, 7711);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.retornaQueryAtiva();
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(q.fieldByName(QStringLiteral("ID_CTE")).asInteger() == c.marcado ? 1 : 0);
                q.post();
            }
            if (c.aviso) {
                tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
                EXPECT_THROW(edoc::cte(j).btnDesfazerFaturamentoCTeClick(), platform::db::Abort);
            } else {
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?")
                    .answer(ModalResult::Yes);
                tui::dialogs().expect(MsgKind::Information, "Processamento Concluído!");
                edoc::cte(j).btnDesfazerFaturamentoCTeClick();
            }
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarViagem();
        delete F_eDoc;
        const bool desfeito = !c.aviso;
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte_viagem_pedido WHERE id_cte = 7704")), desfeito ? 0 : 1);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NVL(fechado, 0) FROM korva_fis.cte WHERE id_cte = 7704")).toInt(), desfeito ? 0 : 1);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT id_cte_viagem FROM korva_fis.cte WHERE id_cte = 7706")).toInt(), 7711);
    }
}

// The database routines on their own: a CT-e that is not in typing, an order not billed on
// the load and a settled title are refused with nothing changed.
TEST_F(DesfazerFaturamento, RotinasRecusam)
{
    struct Caso {
        const char* descricao;
        const char* preparo;
        const char* chamada;
        const char* erro;
    };
    const QList<Caso> casos{
        {"pedido de outro romaneio", nullptr, "BEGIN korva_ven.pkg_nota_saida.desfazer_faturamento(5620, 5621); END;",
         "não está faturado no romaneio 5620"},
        {"título baixado", "UPDATE korva_fin.titulo_receber SET data_baixa = SYSDATE WHERE sequencial_titulo_receber = 56210",
         "BEGIN korva_ven.pkg_nota_saida.desfazer_faturamento(5621, 5621); END;", "título a receber baixado"},
        {"em processamento", "UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE numero_documento = 56210",
         "BEGIN korva_ven.pkg_nota_saida.desfazer_faturamento(5621, 5621); END;", "em processamento na SEFAZ"},
        {"CT-e autorizado", nullptr, "BEGIN korva_fis.pkg_cte.desfaturar_cte(0, 7702); END;", "não está em digitação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        conn().startTransaction();
        if (c.preparo)
            conn().execute(QString::fromUtf8(c.preparo));
        try {
            conn().execute(QString::fromUtf8(c.chamada));
            ADD_FAILURE() << "no error";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.erro))) << e.what();
        }
        EXPECT_EQ(notasSaida(56210), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 56210")), 1);
        conn().rollback();
    }
}

} // namespace
