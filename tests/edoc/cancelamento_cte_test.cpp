// The cancellation of one authorised CT-e from the CT-e page: what refuses it before anything
// changes, the request the manager gets, a CT-e another system issued (cancelled in the
// database alone), and a manager error that leaves the CT-e authorised.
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

namespace tui = korva::test::ui;
using korva::test::DocumentoManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

const QString kJustificativaCTe = QStringLiteral("Frete contratado em duplicidade pelo cliente");

class CancelamentoCTe : public korva::test::GerenciadorTest {
protected:

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        manager.documento(DocumentoManager{coluna("chave_acesso").toString(), QStringLiteral("AUTORIZADA"), QStringLiteral("100"),
                                           QStringLiteral("Autorizado"), QStringLiteral("7702"), QStringLiteral("1")});
    }
    QVariant coluna(const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fis.cte WHERE id_cte = 7702").arg(QLatin1String(c)));
    }
    int cancelamentosPostados()
    {
        int n = 0;
        for (const auto& r : manager.requisicoes())
            n += r.caminho.endsWith(QLatin1String("/cte/cancela")) ? 1 : 0;
        return n;
    }
    // The question before the cancellation, answered Yes (scripted before what follows it).
    static void confirmaPergunta()
    {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar esta(s) CTe(s)?").answer(ModalResult::Yes);
    }
    // CT-e 7702 on the CT-e page, ticked, cancelled with the justification; `depois` runs
    // while the window is still shown.
    void cancela(const std::function<void(TF_eDoc&)>& depois = {})
    {
        LimpaClausulaIn(15);
        InsereClausulaIn(15, 7702);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            j.dialogoCancelamento = [](const QString&) {
                DadosCancelamento dados;
                dados.confirmado = true;
                dados.justificativa = kJustificativaCTe;
                return dados;
            };
            platform::db::Query& q = j.retornaQueryAtiva();
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
                q.post();
            }
            try {
                j.btnCancelaClick();
            } catch (const std::exception&) {
                // a refusal's silent abort, or the error the cancellation raises again
            }
            if (depois)
                depois(j);
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarCTe();
        delete F_eDoc;
    }
};

// Refused before anything changes: a live manifest carries it, or one of its receivable
// titles was settled. Nothing is posted and the CT-e stays authorised.
TEST_F(CancelamentoCTe, RecusadoAntesDeQualquerMudanca)
{
    struct Caso {
        const char* descricao;
        const char* preparo;
        const char* aviso;
    };
    const QList<Caso> casos{
        {"manifesto autorizado", nullptr,
         "Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"Autorizada\"!"},
        {"título baixado",
         "INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, valor, data_baixa)"
         " VALUES (77020, 1, 201, 1500, SYSDATE)",
         "Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        if (c.preparo) {
            conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
            conn().execute(QString::fromUtf8(c.preparo));
            conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_titulo_receber (id_cte, sequencial_titulo_receber) VALUES (7702, 77020)"));
        }
        confirmaPergunta();
        tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
        cancela();
        EXPECT_EQ(coluna("situacao").toString(), "A");
        EXPECT_EQ(cancelamentosPostados(), 0);
    }
}

// A receivable title still open (nothing received) does not keep the CT-e from being cancelled.
TEST_F(CancelamentoCTe, TituloEmAbertoNaoImpede)
{
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, valor)"
                                  " VALUES (77021, 1, 201, 1500)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.cte_titulo_receber (id_cte, sequencial_titulo_receber) VALUES (7702, 77021)"));
    confirmaPergunta();
    cancela();
    EXPECT_EQ(cancelamentosPostados(), 1);
    EXPECT_EQ(coluna("situacao").toString(), "C");
}

// The request carries the key, the justification, the issuer's time zone, CNPJ and group; the
// manager's protocol is recorded with C.
TEST_F(CancelamentoCTe, PedidoAoManager)
{
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    confirmaPergunta();
    cancela();
    ASSERT_EQ(cancelamentosPostados(), 1);
    for (const auto& r : manager.requisicoes()) {
        if (!r.caminho.endsWith(QLatin1String("/cte/cancela")))
            continue;
        EXPECT_EQ(r.campos.value(QStringLiteral("ChaveNota")), coluna("chave_acesso").toString());
        EXPECT_EQ(r.campos.value(QStringLiteral("Justificativa")), kJustificativaCTe);
        EXPECT_EQ(r.campos.value(QStringLiteral("CNPJ")), "12345678000195");
        EXPECT_EQ(r.campos.value(QStringLiteral("Grupo")), "VALEVERDE");
        EXPECT_TRUE(r.campos.value(QStringLiteral("fuso")).startsWith(u'-')) << r.campos.value(QStringLiteral("fuso")).toStdString();
    }
    EXPECT_EQ(coluna("situacao").toString(), "C");
    EXPECT_FALSE(coluna("numero_protocolo_cancelamento").toString().isEmpty());
    EXPECT_EQ(coluna("justificativa_cancelamento").toString(), kJustificativaCTe);
}

// A CT-e another system issued is not at the manager: cancelled in the database, committed,
// nothing posted.
TEST_F(CancelamentoCTe, EmitidoForaDoSistema)
{
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    conn().execute(QStringLiteral("INSERT INTO korva_fis.categoria_cte (id_categoria_cte, descricao, documento_manual,"
                                  " documento_emitido_fora_sistema) VALUES (7790, 'CT-e de terceiros', 0, 1)"));
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_categoria_cte = 7790 WHERE id_cte = 7702"));
    confirmaPergunta();
    cancela([&](TF_eDoc&) { EXPECT_FALSE(conn().inTransaction()) << "the cancellation left its transaction open"; });
    EXPECT_EQ(cancelamentosPostados(), 0);
    EXPECT_EQ(coluna("situacao").toString(), "C");
    EXPECT_EQ(coluna("justificativa_cancelamento").toString(), kJustificativaCTe);
}

// A code other than 101 or 135: the manager's words in red, rolled back, the CT-e authorised.
TEST_F(CancelamentoCTe, CodigoRecusadoDeixaAutorizado)
{
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    manager.responde(QStringLiteral("/ManagerAPIWeb/cte/cancela"),
                     QStringList{QStringLiteral("135202600000001|573|Rejeição: Duplicidade de evento")});
    confirmaPergunta();
    QStringList vermelhas;
    cancela([&](TF_eDoc& j) {
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == platform::ui::ResultColor::Red)
                vermelhas << l.text;
        EXPECT_FALSE(conn().inTransaction());
    });
    ASSERT_FALSE(vermelhas.isEmpty());
    EXPECT_EQ(vermelhas.first(), QStringLiteral("Rejeição: Duplicidade de evento")) << "the manager's words as they came";
    EXPECT_EQ(coluna("situacao").toString(), "A");
    EXPECT_TRUE(coluna("numero_protocolo_cancelamento").isNull());
}

// An exception reply: the error box, the red line, and the CT-e authorised (not in processing).
TEST_F(CancelamentoCTe, ErroDoManagerDeixaAutorizado)
{
    conn().execute(QStringLiteral("DELETE FROM korva_fis.mdfe_documento WHERE id_cte = 7702"));
    manager.responde(QStringLiteral("/ManagerAPIWeb/cte/cancela"),
                     QStringList{QStringLiteral("EXCEPTION|EspdManCTeException|Serviço indisponível")});
    confirmaPergunta();
    tui::dialogs().expect(MsgKind::Error, "Ocorreu um erro durante o cancelamento da CTe.");
    bool vermelha = false;
    cancela([&](TF_eDoc& j) {
        for (const auto& l : j.RichProgresso()->lines())
            vermelha = vermelha || (l.color == platform::ui::ResultColor::Red && l.text.contains(QLatin1String("7702")));
    });
    EXPECT_TRUE(vermelha);
    EXPECT_EQ(coluna("situacao").toString(), "A");
    EXPECT_TRUE(coluna("numero_protocolo_cancelamento").isNull());
}

} // namespace
