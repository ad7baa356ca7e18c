// The database side of the NF-e and CT-e cancellations (executarCancelamentoNFe,
// executarCancelamentoCTe): the justification completed from the document, the user
// registered before the package call, the reception and destination order handed over, and
// the error each raises.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace {

class CancelamentoNoBanco : public korva::test::BizDbTest {
protected:
    void SetUp() override { F_eDoc = new TF_eDoc(nullptr); }
    void TearDown() override { delete F_eDoc; }

    qint64 nfe(const char* situacao)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = :1"
                                            " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"),
                             {QString::fromLatin1(situacao)})
            .toLongLong();
    }
    QVariant coluna(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1").arg(QLatin1String(c)), {id});
    }
    static DadosCancelamento dados(const char* justificativa)
    {
        DadosCancelamento d;
        d.confirmado = true;
        d.justificativa = QString::fromUtf8(justificativa);
        d.motivo = QStringLiteral("D");
        return d;
    }
};

// A blank justification takes the NF-e's own, else the standard one; the package keeps it
// with the date and the registered user.
TEST_F(CancelamentoNoBanco, NFeJustificativaCompletadaEUsuarioRegistrado)
{
    struct Caso {
        const char* guardada;
        const char* propria;   // nullptr: none
        const char* gravada;
    };
    const QList<Caso> casos{
        {"Valor digitado errado na nota", "Justificativa anterior da nota", "Valor digitado errado na nota"},
        {"  ", "Justificativa anterior da nota", "Justificativa anterior da nota"},
        {"", nullptr, "Erro na Digitação da Nota Fiscal"},
    };
    const qint64 id = nfe("A");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gravada);
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', justificativa = :1, usuario_cancelamento = NULL"
                                      " WHERE id_nota_fiscal = :2"),
                       {c.propria ? QVariant(QString::fromUtf8(c.propria)) : QVariant(), id});
        F_eDoc->dadosCancelamento(dados(c.guardada));
        const QDateTime data(QDate(2026, 12, 17), QTime(14, 30));
        F_eDoc->executarCancelamentoNFe(double(id), data);
        EXPECT_EQ(coluna(id, "justificativa").toString(), QString::fromUtf8(c.gravada));
        EXPECT_EQ(F_eDoc->cancelamento().justificativa, QString::fromUtf8(c.gravada)) << "the kept justification is the one handed over";
        EXPECT_EQ(coluna(id, "data_cancelamento").toDateTime(), data);
        EXPECT_EQ(coluna(id, "usuario_cancelamento").toString(), "KORVA");
    }
}

// The package's refusal reaches the caller in the user's wording, without the error code.
TEST_F(CancelamentoNoBanco, NFeRecusadaComAMensagemTraduzida)
{
    const qint64 id = nfe("D");
    F_eDoc->dadosCancelamento(dados("Valor digitado errado na nota"));
    try {
        F_eDoc->executarCancelamentoNFe(double(id), QDateTime::currentDateTime());
        FAIL() << "an NF-e in typing was cancelled";
    } catch (const platform::db::Error& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.contains(QStringLiteral("Somente uma NF-e autorizada pode ser cancelada"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("ORA-20111"))) << m.toStdString();
    }
    EXPECT_EQ(coluna(id, "situacao").toString(), "D");
}

// The reception and destination order the package gets: none when neither the kept value nor
// the document's own is set; the document's own when several documents carry reader-shipped
// boxes; the kept one otherwise.
TEST_F(CancelamentoNoBanco, NFeRecepcaoEPedidoDestinoEntregues)
{
    QVariantList recebidos;
    conn().registerRoutine(platform::db::RoutineInfo{QStringLiteral("korva_nfe.pkg_nota_fiscal.cancelar_nfe"),
                                                     std::vector<platform::db::ParamDirection>(7, platform::db::ParamDirection::In),
                                                     false, false},
                           [&](platform::db::RoutineCall& call) {
                               recebidos = {call.args.at(5), call.args.at(6)};
                               return QVariant();
                           });
    struct Caso {
        const char* descricao;
        int recepcao, destino;                   // kept
        bool varios;                              // several documents with reader-shipped boxes
        int recepcaoDocumento, destinoDocumento;  // this document's own
        QVariant recepcaoEsperada, destinoEsperado;
    };
    const QList<Caso> casos{
        {"nenhum", 0, 0, false, 0, 0, QVariant(), QVariant()},
        {"guardados", 71, 5621, false, 0, 0, 71, 5621},
        {"do documento", 0, 0, true, 72, 5622, 72, 5622},
        {"do documento com guardados", 71, 5621, true, 73, 5623, 73, 5623},
    };
    const qint64 id = nfe("A");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        DadosCancelamento d = dados("Valor digitado errado na nota");
        d.id_recepcao_produto = c.recepcao;
        d.sequencial_pedido_destino = c.destino;
        if (c.varios) {
            d.documentos[id] = {c.recepcaoDocumento, c.destinoDocumento};
            d.documentos[id + 1000000] = {99, 99};
        }
        F_eDoc->dadosCancelamento(d);
        recebidos.clear();
        F_eDoc->executarCancelamentoNFe(double(id), QDateTime::currentDateTime());
        ASSERT_EQ(recebidos.size(), 2);
        EXPECT_EQ(recebidos[0].isNull(), c.recepcaoEsperada.isNull());
        EXPECT_EQ(recebidos[1].isNull(), c.destinoEsperado.isNull());
        if (!c.recepcaoEsperada.isNull())
            EXPECT_EQ(recebidos[0].toInt(), c.recepcaoEsperada.toInt());
        if (!c.destinoEsperado.isNull())
            EXPECT_EQ(recebidos[1].toInt(), c.destinoEsperado.toInt());
    }
}

// The CT-e's: cancelled with the date given as text and the registered user; the kept
// justification is completed from the CT-e's own; an unknown CT-e raises the package's own text.
TEST_F(CancelamentoNoBanco, CTeComADataEmTextoEOUsuario)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'A', data_cancelamento = NULL, usuario_cancelamento = NULL,"
                                  " justificativa_cancelamento = 'Frete lançado em duplicidade' WHERE id_cte = 7702"));
    F_eDoc->dadosCancelamento(dados(""));
    edoc::cte(*F_eDoc).executarCancelamentoCTe(7702, QStringLiteral("17/12/2026 14:30:00"));
    EXPECT_EQ(F_eDoc->cancelamento().justificativa, "Frete lançado em duplicidade");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_fis.cte WHERE id_cte = 7702")).toString(), "C");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT data_cancelamento FROM korva_fis.cte WHERE id_cte = 7702")).toDateTime(),
              QDateTime(QDate(2026, 12, 17), QTime(14, 30)));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT usuario_cancelamento FROM korva_fis.cte WHERE id_cte = 7702")).toString(), "KORVA");
    try {
        edoc::cte(*F_eDoc).executarCancelamentoCTe(987654, QStringLiteral("17/12/2026 14:30:00"));
        FAIL() << "an unknown CT-e was cancelled";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ORA-20121"))) << e.what();
    }
}

} // namespace
