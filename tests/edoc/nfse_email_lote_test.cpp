// The NFS-e e-mail over a selection: every invoice gets its own attempt (one without the
// recipient's billing address, or refused by the manager, does not stop the next) and the
// toolbar comes back at the end.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/nfse/PaginaNFSe.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::ResultColor;

namespace {

// Mails a selection of two authorised service invoices and counts the failures, one red progress
// line per invoice. SetUp adds note 9862 beside the demo's 9861 and puts both in status A. abre
// then writes the two ids to clausula_in under key 17, opens the page and runs the test's action
// while the form is modal. vermelhas reads the outcome from the progress panel. The form lives in
// the global F_eDoc: abre creates it and the test deletes it after each pass.
class EmailNFSeEmLote : public korva::test::GerenciadorTest {
protected:

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // A second authorised service invoice (862) beside the demo's 861, its recipient unknown.
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,"
                                      " situacao, codigo_cliente, data_emissao, valor_total, codigo_atividade_servico, id_nota_fiscal)"
                                      " VALUES (9862, 1, 862, 'A1', 'NFSE', 'F', 201, TRUNC(SYSDATE), 100, '0107', 9862)"));
        // The two new rows point at each other: nota_saida holds id_nota_fiscal 9862 and this row
        // holds sequencial_nota 9862. No id_entidade_dest is given, so the note has a recipient
        // name but no entity to look an address up for.
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao, forma_emissao,"
                                      " emitente, tipo_documento, data_emissao, serie, numero_documento, especie, nome_dest, valor_total, data_criacao)"
                                      " VALUES (9862, 1, 9862, 'A', 1, 0, 1, TRUNC(SYSDATE), 'A1', 862, 'NFSE', 'FRIOS E CONGELADOS PAULISTA LTDA', 100,"
                                      " SYSDATE + 1)"));
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 9861"));
    }
    void abre(const std::function<void(TF_eDoc&)>& acao)
    {
        // The test calls abre once per case on the same database, so the ids of the previous pass
        // are removed before they are inserted again.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 17"));
        for (int id : {9861, 9862})
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (17, :1)"), {id});
        F_eDoc = new TF_eDoc(nullptr);
        // The action runs inside the modal loop that gerenciarNFSe enters below, so what the
        // lambda captured by reference is still alive. Returning Cancel closes the page.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        edoc::nfse(*F_eDoc).gerenciarNFSe(17);
    }
    static QStringList vermelhas(TF_eDoc& j)
    {
        // Empty red lines are dropped, because the test takes the size of this list as the number
        // of failed invoices.
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == ResultColor::Red && !l.text.isEmpty())
                r << l.text;
        return r;
    }
};

TEST_F(EmailNFSeEmLote, CadaNotaTentaSeuEmailEOsBotoesVoltam)
{
    const QVariant destinatario = conn().scalar(QStringLiteral("SELECT id_entidade_dest FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = 9861"));
    struct Caso {
        const char* nome;
        bool enderecoDaPrimeira;
    };
    // In the first pass both notes fail for want of an address. In the second 861 has one and
    // fails at the manager, while 862 still has none, so two red lines are due either way.
    for (const Caso& c : {Caso{"nenhuma com endereço", false}, Caso{"a primeira recusada pelo manager", true}}) {
        SCOPED_TRACE(c.nome);
        // Removes the addresses the recipient already has, so that only the case's flag decides
        // whether 861 has one.
        conn().execute(QStringLiteral("DELETE FROM korva_ven.entidade_email WHERE id_entidade = :1"), {destinatario});
        if (c.enderecoDaPrimeira)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, email, tipo_mail) VALUES (98611, :1, 'fiscal@cliente.com.br', 'FA')"),
                           {destinatario});
        abre([&](TF_eDoc& j) {
            platform::db::Query& lista = j.retornaQueryAtiva();
            for (lista.first(); !lista.eof(); lista.next()) {
                lista.edit();
                lista.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
                lista.post();
            }
            platform::db::Query& selecao = j.selecionarNFSe();
            // A failed ASSERT leaves only this lambda: the form still closes and the deletion
            // after abre still runs.
            ASSERT_EQ(selecao.recordCount(), 2);
            edoc::nfse(j).gerenciaEnvioemailsNFSe(selecao);
            const QStringList r = vermelhas(j);
            EXPECT_EQ(r.size(), 2) << r.join(u'|').toStdString();
            EXPECT_EQ(r.filter(QStringLiteral("Não existe email cadastrado para destinatário: FRIOS E CONGELADOS PAULISTA LTDA, nota :862")).size(), 1)
                << "the second invoice is still tried: " << r.join(u'|').toStdString();
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnEnvia"))->isEnabled()) << "the toolbar comes back";
        });
        // abre stores a new form in the global on the next pass, so the old one has to be freed
        // here.
        delete F_eDoc;
        F_eDoc = nullptr;
    }
}

} // namespace
