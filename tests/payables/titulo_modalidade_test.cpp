// The title editor's checks of a payment instruction before it is stored, on the demo's
// open title HIST-0031 (1,500.00, 430.00 paid): PIX keys and required fields by paying
// bank, the favoured party's document, the ceiling of the net value, the boleto's value,
// Bradesco account digits, the paying bank, same-bank forms and bar-coded bills; and the
// defaults of a new instruction.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QDate>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Fixture for the cases below: the list window is opened on one title, its editor is shown with
// that title in change, and the cases then work on the instruction dataset returned by m(). Rows
// that must already exist go straight into the tables by SQL, while the instruction under test is
// typed into m() and posted, which is when its checks run.
class ModalidadeDoTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
        // The key is looked up by the title's number, so the cases don't depend on which sequence
        // value the demo data gave it.
        k = conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = 'HIST-0031'").toDouble();
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        q().edit();
        e().FormShowTitulo();
    }
    // The references returned by q(), e() and m() are reached through this window, so none of them
    // may be used once it is gone.
    void TearDown() override { lista.reset(); }
    db::Query& q() { return lista->Q_TituloPagar(); }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    db::Query& m() { return e().Modalidades().Q_Titulo_Modalidade; }
    db::Field& mf(const char* nome) { return m().fieldByName(QString::fromLatin1(nome)); }
    // A stored instruction of the title; `retorno` the electronic payment's return.
    void guarda(int id, double valor, const char* retorno = nullptr)
    {
        // Written past the editor and its checks. An instruction list that is already open has to
        // be opened again with abre(k) to show the row. Paying and receiving bank are both 237,
        // and the favoured party's own columns stay empty.
        conn().execute("INSERT INTO korva_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor,"
                       " modalidade_pagamento, codigo_banco_modalidade, codigo_banco_fornecedor) VALUES (:1, :2, :3, '01', 237, 237)",
                       {id, k, valor});
        // Without a return there is no electronic item at all, which is the state of a live
        // instruction. With one, the same id serves as the item's key and as its link to the
        // instruction.
        if (retorno)
            conn().execute("INSERT INTO korva_fin.item_pagamento_eletronico (id_item_pagamento_eletronico, id_titulo_pagar_modalidade, retorno)"
                           " VALUES (:1, :1, :2)", {id, QString::fromLatin1(retorno)});
    }
    // Posts the current instruction: true when it was stored in the cache, false when a
    // check refused it (its message is scripted by the case).
    bool aceita()
    {
        // Only the abort raised by a refusing check counts as a refusal; another exception leaves
        // this method and fails the case. A refused row can still be in insert or edit, so callers
        // look at isEditing() before they cancel.
        try {
            m().post();
            return true;
        } catch (const db::Abort&) {
            return false;
        }
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    double k = 0;
};

TEST_F(ModalidadeDoTitulo, NovaModalidadeComOQueFaltaAgendarEOTipoDeContaDoFornecedor)
{
    // Read once, before the loop. The payment added in the third case goes directly to the
    // database and this record is not read again, so the same base value serves each case.
    const double atualizado = q().fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asFloat();
    ASSERT_GT(atualizado, 0);
    struct Caso { const char* nome; std::vector<std::pair<double, const char*>> guardadas; bool paga; const char* tipoFornecedor;
                  double agendado; const char* tipoConta; };
    // The value proposed is the updated value less what is already scheduled. In the second case
    // 300 is live and 200 was rejected, so 300 is taken off; in the third the 300 was already
    // paid, so nothing is. A supplier's account type "2" is carried over, while an empty one or
    // "3" gives "1".
    const Caso casos[] = {
        {"sem modalidades", {}, false, nullptr, 0, "1"},
        {"uma viva e uma rejeitada", {{300, nullptr}, {200, "R"}}, false, "2", 300, "2"},
        {"uma ja paga nao conta", {{300, nullptr}}, true, "3", 0, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Electronic items and payments can name an instruction, so they are removed before the
        // instructions themselves.
        conn().execute("DELETE FROM korva_fin.item_pagamento_eletronico");
        // Ids from 9000 up belong to the cases; the title's own payment history lies below and
        // stays.
        conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE id_pagamento_titulo >= 9000");
        conn().execute("DELETE FROM korva_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = :1", {k});
        conn().execute("UPDATE korva_mat.fornecedor SET tipo_conta = :1 WHERE codigo_fornecedor = 102",
                       {c.tipoFornecedor ? QVariant(QString::fromLatin1(c.tipoFornecedor)) : QVariant()});
        // The counter is raised before use, so the first stored instruction is 9001, the id that
        // the payment below names. A paid case therefore needs at least one stored instruction.
        int id = 9000;
        for (const auto& [valor, retorno] : c.guardadas) guarda(++id, valor, retorno);
        if (c.paga)
            conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
                           " codigo_tipo_baixa, id_titulo_pagar_modalidade) VALUES (9000, :1, TRUNC(SYSDATE), 300, 1, 9001)", {k});
        // Opened after the SQL above, so that the insertion computes its defaults from this case's
        // rows.
        e().Modalidades().abre(k);
        m().insert();
        EXPECT_DOUBLE_EQ(mf("VALOR").asFloat(), atualizado - c.agendado);
        EXPECT_EQ(mf("TIPO_CONTA").asString(), QString::fromLatin1(c.tipoConta));
        EXPECT_EQ(mf("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("01"));
        EXPECT_EQ(mf("DESCRICAO_MODALIDADE").asString(), QStringLiteral("Crédito Conta Corrente"));
        m().cancel();
    }
}

TEST_F(ModalidadeDoTitulo, InstrucaoSemFavorecidoTomaOCadastroDoFornecedor)
{
    // The supplier is a person with an e-mail PIX key; an instruction that names none of its
    // own shows the supplier's, one that names its own keeps it.
    conn().execute("UPDATE korva_mat.fornecedor SET tipo_pessoa = 'F', tipo_chave = '02', chave_pix = 'pix@fornecedor.com.br'"
                   " WHERE codigo_fornecedor = 102");
    conn().execute("DELETE FROM korva_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = :1", {k});
    // Both rows start with no favoured party; the update that follows gives one to 9002 alone, so
    // the two differ just in that.
    guarda(9001, 100);
    guarda(9002, 100);
    conn().execute("UPDATE korva_fin.titulo_pagar_modalidade SET tipo_pessoa_favorecido = 'J', tipo_chave = '03',"
                   " chave_pix = '11222333000181' WHERE id_titulo_pagar_modalidade = 9002");
    e().Modalidades().abre(k);
    struct Caso { int id; const char* pessoa; const char* tipoChave; const char* chave; };
    const Caso casos[] = {
        {9001, "F", "02", "pix@fornecedor.com.br"},
        {9002, "J", "03", "11222333000181"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // The reads below take the current row, so a failed search has to stop here or they would
        // compare the wrong instruction.
        ASSERT_TRUE(m().locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), c.id));
        EXPECT_EQ(mf("TIPO_PESSOA_FAVORECIDO").asString(), QString::fromLatin1(c.pessoa));
        EXPECT_EQ(mf("TIPO_CHAVE").asString(), QString::fromLatin1(c.tipoChave));
        EXPECT_EQ(mf("CHAVE_PIX").asString(), QString::fromLatin1(c.chave));
    }
}

TEST_F(ModalidadeDoTitulo, RegrasDoBancoPagadorAntesDeGravar)
{
    struct Caso {
        const char* nome; QVariant banco; const char* forma;
        std::vector<std::pair<const char*, QVariant>> campos;
        std::optional<MsgKind> tipo; const char* mensagem;   // no kind: stored
    };
    using C = std::vector<std::pair<const char*, QVariant>>;
    // The key has no at sign, and the service type is filled in, so a refusal can come from the
    // key's format and not from a missing field.
    const C pixEmail = {{"TIPO_CHAVE", "02"}, {"CHAVE_PIX", "financeiro.exemplo.com"}, {"FINALIDADE_DOC", "01"}};
    const C pix = {{"TIPO_CHAVE", "04"}, {"CHAVE_PIX", "7f1c2a"}, {"FINALIDADE_DOC", "01"}};
    // Neighbouring rows mostly differ in one input, which isolates the rule. The key "
    // abcdefghijk " is stored because 11 characters remain after trimming; its letters show that
    // the length is what counts here. The Sicoob rows add one field at a time, barcode then due
    // date, and each stops at the next missing one, which fixes the order of those checks.
    const Caso casos[] = {
        {"e-mail sem arroba, Bradesco", 237, "45", pixEmail, MsgKind::Error, "O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."},
        {"e-mail sem arroba, Itau", 341, "45", pixEmail, MsgKind::Error, "O padrão do Tipo Chave E-mail está incorreto"},
        {"e-mail sem arroba, outro banco", 1, "45", pixEmail, {}, nullptr},
        {"e-mail sem arroba, outra forma", 237, "01", pixEmail, {}, nullptr},
        {"CPF de 11 depois de aparar", 237, "45", {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "  abcdefghijk "}, {"FINALIDADE_DOC", "01"}}, {}, nullptr},
        {"CNPJ de 14", 341, "45", {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "12345678000199"}, {"FINALIDADE_DOC", "01"}}, {}, nullptr},
        {"CPF de 12", 237, "45", {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "123456789012"}, {"FINALIDADE_DOC", "01"}},
         MsgKind::Error, "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!"},
        {"tipo sem chave", 237, "45", {{"TIPO_CHAVE", "01"}}, MsgKind::Warning, "O tipo de chave está marcado, necessário informar a chave pix."},
        {"PIX sem tipo de servico, Bradesco", 237, "45", {{"TIPO_CHAVE", "04"}, {"CHAVE_PIX", "7f1c2a"}}, MsgKind::Warning,
         "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!"},
        {"PIX sem tipo de servico, Itau", 341, "45", {{"TIPO_CHAVE", "04"}, {"CHAVE_PIX", "7f1c2a"}}, MsgKind::Warning,
         "Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45."},
        {"QR-code vazio, Bradesco", 237, "47", {{"FINALIDADE_DOC", "01"}}, MsgKind::Warning,
         "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47."},
        {"QR-code sem servico, Itau", 341, "47", {{"PIX_QRCODE", "000201"}}, MsgKind::Warning,
         "Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47."},
        {"PIX completo", 237, "45", pix, {}, nullptr},
        {"sem banco pagador", {}, "01", {}, MsgKind::Error, "É necessário informar o Banco! "},
        {"HSBC, credito em outro banco", 399, "01", {{"CODIGO_BANCO_FORNECEDOR", 237}}, MsgKind::Warning,
         "Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"},
        {"HSBC, credito no mesmo banco", 399, "01", {{"CODIGO_BANCO_FORNECEDOR", 399}}, {}, nullptr},
        {"HSBC, DOC no mesmo banco", 399, "03", {{"CODIGO_BANCO_FORNECEDOR", 399}}, MsgKind::Warning,
         "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"},
        {"Unibanco, fora do 409", 409, "02", {{"CODIGO_BANCO_FORNECEDOR", 237}}, MsgKind::Warning,
         "Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."},
        {"boleto de outro valor", 237, "01", {{"CODIGO_BANCO_FORNECEDOR", 237}, {"VALOR_DOCUMENTO", 999.99}}, MsgKind::Warning,
         "Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"},
        {"boleto do valor do titulo", 237, "01", {{"CODIGO_BANCO_FORNECEDOR", 237}, {"VALOR_DOCUMENTO", 1500}}, {}, nullptr},
        {"boleto de outro valor, favorecido Santander", 237, "01", {{"CODIGO_BANCO_FORNECEDOR", 33}, {"VALOR_DOCUMENTO", 999.99}}, {}, nullptr},
        {"conta Bradesco com hifen", 237, "31", {{"CODIGO_BANCO_FORNECEDOR", 237}, {"CONTA_CORRENTE_FORNECEDOR", "12345-6"}},
         MsgKind::Warning, "Atenção! A Conta Corrente informada(12345-6) possui caracteres especiais. Verifique o cadastro de Entidades!"},
        {"Sicoob, conta sem codigo de barras", 756, "11", {}, MsgKind::Error,
         "Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."},
        {"Sicoob, conta sem vencimento", 756, "11", {{"CODIGO_BARRA_BOLETO", "8461000000123"}}, MsgKind::Error,
         "Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."},
        {"Sicoob, conta sem pagamento", 756, "11",
         {{"CODIGO_BARRA_BOLETO", "8461000000123"}, {"DATA_VENCIMENTO_BOLETO", QDate::currentDate().startOfDay()}}, MsgKind::Error,
         "Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The insertion fills defaults such as the account type, so the complete PIX rows pass
        // without naming one.
        m().insert();
        mf("CODIGO_BANCO_MODALIDADE").setValue(c.banco);
        mf("MODALIDADE_PAGAMENTO").setAsString(QString::fromLatin1(c.forma));
        mf("VALOR").setAsFloat(100);
        for (const auto& [campo, valor] : c.campos) mf(campo).setValue(valor);
        // The message appears inside the post, so the answer has to be scripted before aceita() is
        // called.
        if (c.tipo) tui::dialogs().expect(*c.tipo, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(aceita(), !c.tipo.has_value());
        if (m().isEditing()) m().cancel();
        // Posted rows wait in the cache. Dropping them keeps an accepted case from adding its 100
        // to what the next one finds scheduled.
        m().cancelUpdates();
    }
}

TEST_F(ModalidadeDoTitulo, GravarAcertaOsCamposDoBanco)
{
    // Bradesco, a third party's boleto: both check digits of agency and account recomputed.
    m().insert();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", 237},
             {"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"CONTA_CORRENTE_FORNECEDOR", "12345"}, {"VALOR", 100}})
        mf(campo).setValue(valor);
    // The posts of this test stay in the cache together until the end; at 100 each, the four reach
    // 400, well under the title's 1,500.00.
    ASSERT_TRUE(aceita());
    // Both digits agree with modulo 11 using weights from 2 upwards, right to left. Agency 1234
    // sums to 30, remainder 8, and 11 - 8 = 3; account 12345 sums to 50, remainder 6, and 11 - 6 =
    // 5.
    EXPECT_EQ(mf("DIGITO_AGENCIA_FORNECEDOR").asString(), QStringLiteral("3"));
    EXPECT_EQ(mf("DIGITO_CONTA_FORNECEDOR").asString(), QStringLiteral("5"));
    // Santander keeps a barcode only for the forms that pay one; PIX widens the account type.
    m().insert();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BARRA_BOLETO", "23791000000"}, {"VALOR", 100}})
        mf(campo).setValue(valor);
    ASSERT_TRUE(aceita());
    // The post itself empties the field: form 01 was typed with a barcode, and the current row is
    // read back after being stored.
    EXPECT_TRUE(mf("CODIGO_BARRA_BOLETO").isNull());
    m().insert();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "04"}, {"CHAVE_PIX", "7f1c2a"},
             {"FINALIDADE_DOC", "01"}, {"TIPO_CONTA", "2"}, {"VALOR", 100}})
        mf(campo).setValue(valor);
    ASSERT_TRUE(aceita());
    EXPECT_EQ(mf("TIPO_CONTA").asString(), QStringLiteral("02"));
    // Sicoob: the paying bank becomes the boleto's bank; a form other than a tax clears the INSS code.
    m().insert();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "01"}, {"NUMERO_REFERENCIA_TRIBUTO", "77"}, {"VALOR", 100}})
        mf(campo).setValue(valor);
    ASSERT_TRUE(aceita());
    EXPECT_EQ(mf("CODIGO_BANCO").asInteger(), 756);
    EXPECT_TRUE(mf("NUMERO_REFERENCIA_TRIBUTO").isNull());
    m().cancelUpdates();
}

TEST_F(ModalidadeDoTitulo, DocumentoDoFavorecidoSoComAConfiguracao)
{
    struct Caso { int validar; const char* pessoa; const char* nome; const char* documento; const char* mensagem; };
    // The refused numbers fail on their check digits: 11.222.333/0001 calls for 81 and 123.456.789
    // for 09. A named company without a document is refused too, while the row with neither name
    // nor document is stored. The last row repeats the first with the setting off, and passes.
    const Caso casos[] = {
        {1, "J", "FRIGORIFICO EXEMPLO", "11.222.333/0001-00", "CNPJ do Favorecido inválido !"},
        {1, "J", "FRIGORIFICO EXEMPLO", "", "CNPJ do Favorecido inválido !"},
        {1, "J", "FRIGORIFICO EXEMPLO", "11.222.333/0001-81", nullptr},
        {1, "F", "JOAO DA SILVA", "123.456.789-00", "CPF do Favorecido inválido !"},
        {1, "F", "JOAO DA SILVA", "529.982.247-25", nullptr},
        {1, "F", "", "", nullptr},
        {0, "J", "FRIGORIFICO EXEMPLO", "11.222.333/0001-00", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.validar << c.documento);
        // The editor was already shown in SetUp, so the checks must follow a setting changed
        // afterwards, without the window being opened again.
        conn().execute("UPDATE korva.config_korva SET validar_cnpj_cpf = :1", {c.validar});
        m().insert();
        mf("CODIGO_BANCO_MODALIDADE").setAsInteger(237);
        mf("VALOR").setAsFloat(100);
        for (const auto& [campo, valor] : {std::pair{"TIPO_PESSOA_FAVORECIDO", c.pessoa}, std::pair{"RAZAO_SOCIAL_FAVORECIDO", c.nome},
                                           std::pair{"CNPJ_CPF_FAVORECIDO", c.documento}}) {
            // An empty text becomes null, replacing whatever the insertion may have put there. The
            // three texts must not be null pointers, since their first character is read; only the
            // message may be.
            if (*valor) mf(campo).setAsString(QString::fromUtf8(valor));
            else mf(campo).clear();
        }
        if (c.mensagem) tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(aceita(), c.mensagem == nullptr);
        if (m().isEditing()) m().cancel();
        m().cancelUpdates();
    }
}

TEST_F(ModalidadeDoTitulo, ValorAgendadoAteOValorLiquidoDoTitulo)
{
    // Net value of HIST-0031 today: 1,500.00. A rejected instruction does not count; an
    // edited one replaces its old value.
    guarda(9001, 400);
    guarda(9002, 300, "R");
    e().Modalidades().abre(k);
    // The limits in the table are worked out from this figure, so the cases make no sense if it
    // differs.
    ASSERT_DOUBLE_EQ(q().fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat(), 1500);
    struct Caso { const char* nome; bool nova; double valor; bool aceita; };
    // With 400 live and the 300 rejected left out, a new 1,100 reaches exactly 1,500 and passes,
    // while 1,100.01 gives 1,500.01 and is refused. Editing the 400 takes it out of the sum first,
    // so that row alone may go up to 1,500.
    const Caso casos[] = {
        {"nova ate o centavo", true, 1100, true},
        {"nova um centavo acima", true, 1100.01, false},
        {"alterada para o total", false, 1500, true},
        {"alterada um centavo acima", false, 1500.01, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.nova) {
            m().insert();
            mf("CODIGO_BANCO_MODALIDADE").setAsInteger(237);
        } else {
            m().first();
            // Makes sure the first row is the live 400 and not the rejected 300, and that the
            // previous case left no change on it.
            ASSERT_DOUBLE_EQ(mf("VALOR").asFloat(), 400);
            m().edit();
        }
        mf("VALOR").setAsFloat(c.valor);
        if (!c.aceita) tui::dialogs().expect(MsgKind::Warning, "O valor a pagar não pode ser maior que o valor do título!");
        EXPECT_EQ(aceita(), c.aceita);
        if (m().isEditing()) m().cancel();
        // Brings the stored 400 back after the accepted change to 1,500; the last case starts from
        // that value and would stop at its assertion otherwise.
        m().cancelUpdates();
    }
}

} // namespace
