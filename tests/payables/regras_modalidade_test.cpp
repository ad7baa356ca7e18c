// The rules of a title's payment instruction on plain rows, with no window: the paying
// bank's PIX checks in each bank's order, the favoured party's document asked only where a
// bank needs it, the net-value ceiling and the boleto's value with the control to focus,
// same-bank forms and the completions the rules leave in the row.
#include "payables/janelas/RegrasModalidadeTitulo.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

using platform::db::FieldKind;
using platform::db::MemTable;

namespace {

using Valores = std::map<std::string, QVariant>;

// Builds the one-row table the rules work on: declares the columns, opens the table, appends a row
// and fills the columns named in `valores`. The order matters, since a value needs an appended row
// to go into. The row is not posted here, so the rules receive it while it is still being
// inserted. A column declared but missing from `valores` stays unset, which is how a test says
// that something was not informed.
std::unique_ptr<MemTable> linha(std::initializer_list<std::pair<const char*, FieldKind>> campos, const Valores& valores)
{
    auto t = std::make_unique<MemTable>();
    // Text columns get room for 60 characters and the numeric ones a size of 0. A longer text in a
    // new test needs this width looked at first.
    for (const auto& [nome, tipo] : campos) t->addFieldDef(QString::fromLatin1(nome), tipo, tipo == FieldKind::Text ? 60 : 0);
    t->open();
    t->append();
    for (const auto& [nome, v] : valores) t->fieldByName(QString::fromStdString(nome)).setValue(v);
    return t;
}

// The row of a payment instruction with the columns these tests touch, so a test names just the
// values that matter to it. CODIGO_BANCO is a column apart from CODIGO_BANCO_MODALIDADE: no test
// fills it, yet some expect to find it filled after the rules have run.
std::unique_ptr<MemTable> modalidade(const Valores& valores)
{
    return linha({{"CODIGO_BANCO_MODALIDADE", FieldKind::Float}, {"CODIGO_BANCO_FORNECEDOR", FieldKind::Float},
                  {"CODIGO_BANCO", FieldKind::Float}, {"MODALIDADE_PAGAMENTO", FieldKind::Text}, {"TIPO_CHAVE", FieldKind::Text},
                  {"CHAVE_PIX", FieldKind::Text}, {"TIPO_CONTA", FieldKind::Text}, {"FINALIDADE_DOC", FieldKind::Text},
                  {"PIX_QRCODE", FieldKind::Text}, {"RAZAO_SOCIAL_FAVORECIDO", FieldKind::Text},
                  {"CNPJ_CPF_FAVORECIDO", FieldKind::Text}, {"TIPO_PESSOA_FAVORECIDO", FieldKind::Text},
                  {"VALOR", FieldKind::Float}, {"VALOR_DOCUMENTO", FieldKind::Float}, {"CONTA_CORRENTE_FORNECEDOR", FieldKind::Text},
                  {"CODIGO_AGENCIA_FORNECEDOR", FieldKind::Text}, {"DIGITO_AGENCIA_FORNECEDOR", FieldKind::Text},
                  {"DIGITO_CONTA_FORNECEDOR", FieldKind::Text}, {"CODIGO_BARRA_BOLETO", FieldKind::Text},
                  {"DATA_VENCIMENTO_BOLETO", FieldKind::Float}, {"DATA_PAGAMENTO_BOLETO", FieldKind::Float},
                  {"NUMERO_REFERENCIA_TRIBUTO", FieldKind::Text}, {"CODIGO_PARAMETRO_PAG_INSS", FieldKind::Text},
                  {"DESCRICAO_PARAMETRO_PAG_INSS", FieldKind::Text}, {"ID_PARAMETRO_PAGAMENTO_INSS", FieldKind::Float}},
                 valores);
}

// The title's row. `liquido` goes into VALOR_LIQUIDO alone and `valor` into the other three
// columns, so a caller can set the net value apart from the rest. The test below passes 1500 for
// both, so its results do not tell which of the columns a rule compared.
std::unique_ptr<MemTable> titulo(double liquido, double valor)
{
    return linha({{"VALOR_LIQUIDO", FieldKind::Float}, {"VALOR", FieldKind::Float}, {"VALOR_ABERTO", FieldKind::Float},
                  {"VALOR_ATUALIZADO", FieldKind::Float}},
                 {{"VALOR_LIQUIDO", liquido}, {"VALOR", valor}, {"VALOR_ABERTO", valor}, {"VALOR_ATUALIZADO", valor}});
}

// Reads a column as text, whatever its kind. An unset column reads as an empty text, which the
// expected "" values below rely on, and a number comes with a decimal comma: 500.01 reads as
// "500,01".
QString texto(const MemTable& t, const char* campo) { return t.fieldByName(QString::fromLatin1(campo)).asString(); }

// One row given to the paying bank's check and what must come out of it. `erro` has three states:
// no value when the row is accepted, otherwise the flag the refusal must carry. `validaDocumento`
// is the answer the test gives when the rules ask whether the company checks the document.
struct CasoBanco {
    const char* nome;
    Valores valores;
    bool validaDocumento;
    std::optional<bool> erro;   // none: accepted
    const char* inicioMensagem;
    const char* tipoConta;      // TIPO_CONTA left in the row
    int perguntasDocumento;     // how often the company's document check was asked
};

} // namespace

// The order of the checks shows in what a refusal leaves behind. The same e-mail key without an at
// sign leaves TIPO_CONTA as "1" with no question asked for bank 237, but "01" and one question for
// bank 341, because there the widening and the question come before the key's check.
TEST(RegrasModalidadeTitulo, BancoPagadorVerificaPixNaOrdemDeCadaBancoEPerguntaODocumentoSoOndeOBancoPede)
{
    // The accepted PIX row the other PIX cases start from. TIPO_CONTA has one digit on purpose, so
    // that its widening to "01" can be seen. CHAVE_PIX has no at sign, so changing TIPO_CHAVE to
    // "02" is enough to make the key wrong.
    const Valores pix237 = {{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "01"},
                            {"CHAVE_PIX", "chave"}, {"TIPO_CONTA", "1"}, {"FINALIDADE_DOC", "01"}};
    // Gives a changed copy of a row. The map comes in by value, so `pix237` itself stays as it is
    // for the next case; a key already there is overwritten and a new one is added.
    auto com = [](Valores v, std::initializer_list<std::pair<const std::string, QVariant>> mudancas) {
        for (const auto& [k, x] : mudancas) v[k] = x;
        return v;
    };
    // The documents fail by their check digits: for 111.111.111 the digits come out as 11, not 12,
    // and for 11.222.333/0001 as 81, not 00. The invalid CPF appears twice, with the company's
    // answer true and then false: it is asked once both times, and the answer decides whether the
    // row is refused. With form 47 the row is refused after TIPO_CONTA was widened but before the
    // question.
    const CasoBanco casos[] = {
        {"bradesco pix completo alarga o tipo de conta", pix237, false, std::nullopt, "", "01", 1},
        {"bradesco e-mail sem arroba recusa antes de alargar", com(pix237, {{"TIPO_CHAVE", "02"}}), false, true,
         "O padrão do Tipo Chave E-mail está incorreto", "1", 0},
        {"itau e-mail sem arroba recusa depois de alargar",
         com(pix237, {{"CODIGO_BANCO_MODALIDADE", 341}, {"TIPO_CHAVE", "02"}, {"MODALIDADE_PAGAMENTO", "45"}}), false, true,
         "O padrão do Tipo Chave E-mail está incorreto", "01", 1},
        {"tipo de chave sem chave", com(pix237, {{"CHAVE_PIX", QVariant()}}), false, false,
         "O tipo de chave está marcado, necessário informar a chave pix.", "1", 0},
        {"cpf de tamanho errado", com(pix237, {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "1234"}}), false, true,
         "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!", "1", 0},
        {"bradesco qr-code sem qr-code", com(pix237, {{"MODALIDADE_PAGAMENTO", "47"}}), false, false,
         "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.", "01", 0},
        {"banco do brasil forma de tributo nao pergunta o documento",
         {{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "11"}, {"CNPJ_CPF_FAVORECIDO", "111"}}, true, std::nullopt, "",
         "", 0},
        {"banco do brasil cpf invalido",
         {{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "01"}, {"CNPJ_CPF_FAVORECIDO", "111.111.111-12"}}, true, true,
         "CPF do Favorecido inválido !", "", 1},
        {"empresa que nao confere documento",
         {{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "01"}, {"CNPJ_CPF_FAVORECIDO", "111.111.111-12"}}, false,
         std::nullopt, "", "", 1},
        {"cnpj invalido de pessoa juridica",
         {{"CODIGO_BANCO_MODALIDADE", 409}, {"MODALIDADE_PAGAMENTO", "01"}, {"TIPO_PESSOA_FAVORECIDO", "J"},
          {"CNPJ_CPF_FAVORECIDO", "11.222.333/0001-00"}}, true, true, "CNPJ do Favorecido inválido !", "", 1},
        {"banco sem regras proprias", {{"CODIGO_BANCO_MODALIDADE", 104}, {"MODALIDADE_PAGAMENTO", "01"}}, true, std::nullopt, "",
         "", 0},
    };
    for (const CasoBanco& c : casos) {
        SCOPED_TRACE(c.nome);
        auto m = modalidade(c.valores);
        int perguntas = 0;
        // The question is handed over as a callback, so the rules decide whether to ask at all.
        // Counting the calls shows that a bank which does not need the document does not ask for
        // it.
        const auto r = payables::verificaBancoPagador(*m, [&] { ++perguntas; return c.validaDocumento; });
        // Has to stop the test on a mismatch: the lines below read `*c.erro` whenever `r` holds a
        // refusal, and this equality is what guarantees that the expected flag exists.
        ASSERT_EQ(r.has_value(), c.erro.has_value());
        if (r) {
            EXPECT_EQ(r->erro, *c.erro);
            // Compares the start of the message, so the table may leave out the rest of a long
            // one.
            EXPECT_TRUE(r->mensagem.startsWith(QString::fromUtf8(c.inicioMensagem))) << r->mensagem.toStdString();
            // A refusal of this check names no control to focus, unlike some of those in the next
            // test.
            EXPECT_TRUE(r->foco.isEmpty());
        }
        // Read after a refusal too, because the rules write into the row while checking and a
        // refused row keeps what was written up to that point.
        EXPECT_EQ(texto(*m, "TIPO_CONTA"), QString::fromLatin1(c.tipoConta));
        EXPECT_EQ(perguntas, c.perguntasDocumento);
    }
}

// The ceiling adds what is already scheduled to the row's value: 1000 + 500 equals the net 1500
// and is accepted, 1000 + 500.01 passes it and is refused. The boleto's value is compared with the
// title and not with the amount paid: 1500 is accepted on a payment of 100, while 99.99 is
// refused.
TEST(RegrasModalidadeTitulo, ValoresEFormasRecusamComOControleAFocarEDeixamAsCompletacoesNaLinha)
{
    // `agendado` and `leiaute` are handed to the rules through the situation and not through the
    // row; `foco` is the name of the control the refusal asks to focus, empty when it names none.
    struct Caso {
        const char* nome;
        Valores valores;
        double agendado;
        const char* leiaute;
        std::optional<bool> erro;
        const char* inicioMensagem;
        const char* foco;
        std::pair<const char*, const char*> campoFinal;   // a column and the text the rules leave in it
    };
    // The account digit 3 agrees with a modulo 11 over 1234 with weights 2 to 5 from the right: 8
    // + 9 + 8 + 5 = 30, remainder 8, and 11 - 8 = 3. An empty digit is filled with it, an equal
    // one is accepted and a typed 7 is refused and kept. Two refusals expect CODIGO_BANCO filled
    // although their rows leave it unset, so that completion comes before the refusal.
    const Caso casos[] = {
        {"cabe no liquido", {{"CODIGO_BANCO_MODALIDADE", 104}, {"VALOR", 500}}, 1000, "", std::nullopt, "", "",
         {"CODIGO_BANCO_MODALIDADE", "104"}},
        {"passa do liquido", {{"CODIGO_BANCO_MODALIDADE", 104}, {"VALOR", 500.01}}, 1000, "", false,
         "O valor a pagar não pode ser maior que o valor do título!", "DBEdit1", {"VALOR", "500,01"}},
        {"boleto de outro valor", {{"CODIGO_BANCO_MODALIDADE", 104}, {"VALOR", 100}, {"VALOR_DOCUMENTO", 99.99}}, 0, "", false,
         "Atenção! O valor aberto do título é diferente", "DBComboBox1", {"VALOR_DOCUMENTO", "99,99"}},
        {"boleto do valor do titulo", {{"CODIGO_BANCO_MODALIDADE", 104}, {"VALOR", 100}, {"VALOR_DOCUMENTO", 1500}}, 0, "",
         std::nullopt, "", "", {"VALOR", "100"}},
        {"sem banco pagador", {{"VALOR", 100}}, 0, "", true, "É necessário informar o Banco!", "", {"VALOR", "100"}},
        {"bradesco terceiro com digitos calculados",
         {{"CODIGO_BANCO_MODALIDADE", 104}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"MODALIDADE_PAGAMENTO", "31"},
          {"CONTA_CORRENTE_FORNECEDOR", "1234"}, {"CODIGO_AGENCIA_FORNECEDOR", "0001"}}, 0, "", std::nullopt, "", "",
         {"DIGITO_CONTA_FORNECEDOR", "3"}},
        {"bradesco terceiro com o digito certo digitado",
         {{"CODIGO_BANCO_MODALIDADE", 104}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"MODALIDADE_PAGAMENTO", "31"},
          {"CONTA_CORRENTE_FORNECEDOR", "1234"}, {"DIGITO_CONTA_FORNECEDOR", "3"}, {"CODIGO_AGENCIA_FORNECEDOR", "0001"}},
         0, "", std::nullopt, "", "", {"DIGITO_CONTA_FORNECEDOR", "3"}},
        {"bradesco terceiro com outro digito digitado recusa e nada muda",
         {{"CODIGO_BANCO_MODALIDADE", 104}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"MODALIDADE_PAGAMENTO", "31"},
          {"CONTA_CORRENTE_FORNECEDOR", "1234"}, {"DIGITO_CONTA_FORNECEDOR", "7"}, {"CODIGO_AGENCIA_FORNECEDOR", "0001"}},
         0, "", false, "Atenção! O dígito da Conta Corrente informado (7) não confere com o calculado (3)", "",
         {"DIGITO_CONTA_FORNECEDOR", "7"}},
        {"bradesco terceiro conta com pontuacao",
         {{"CODIGO_BANCO_MODALIDADE", 104}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"MODALIDADE_PAGAMENTO", "31"},
          {"CONTA_CORRENTE_FORNECEDOR", "12.34-5"}}, 0, "", false, "Atenção! A Conta Corrente informada(12.34-5)", "",
         {"DIGITO_CONTA_FORNECEDOR", ""}},
        {"hsbc credito so no mesmo banco",
         {{"CODIGO_BANCO_MODALIDADE", 399}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"MODALIDADE_PAGAMENTO", "01"}}, 0, "", false,
         "Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco", "", {"MODALIDADE_PAGAMENTO", "01"}},
        {"hsbc doc so entre bancos",
         {{"CODIGO_BANCO_MODALIDADE", 399}, {"CODIGO_BANCO_FORNECEDOR", 399}, {"MODALIDADE_PAGAMENTO", "03"}}, 0, "", false,
         "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes", "", {"MODALIDADE_PAGAMENTO", "03"}},
        {"santander limpa o codigo de barras",
         {{"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BARRA_BOLETO", "123"}}, 0, "", std::nullopt, "",
         "", {"CODIGO_BARRA_BOLETO", ""}},
        {"bradesco cnab 240 conta sem codigo de barras",
         {{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "11"}}, 0, "CNAB 240", true,
         "Atenção! É obrigatório o preenchimento do código de barras.", "", {"CODIGO_BANCO", "237"}},
        {"sicoob conta sem vencimento",
         {{"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "11"}, {"CODIGO_BARRA_BOLETO", "123"}}, 0, "", true,
         "Atenção! É obrigatório o preenchimento da data vencimento", "", {"CODIGO_BANCO", "756"}},
        {"sicoob fora de tributo limpa a referencia",
         {{"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "01"}, {"NUMERO_REFERENCIA_TRIBUTO", "77"}}, 0, "",
         std::nullopt, "", "", {"NUMERO_REFERENCIA_TRIBUTO", ""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto m = modalidade(c.valores);
        auto t = titulo(1500, 1500);
        payables::SituacaoModalidades s;
        // The banks are taken from the row before the rules run, so a test that changes a bank
        // code afterwards has to compute them again.
        s.bancos = payables::bancosModalidade(*m);
        s.agendado = c.agendado;
        s.leiautePagfor = QString::fromLatin1(c.leiaute);
        // The callback answers that the company does not check the document, which keeps document
        // refusals out of these cases.
        const auto r = payables::verificaValoresEFormas(*m, *t, s, [] { return false; });
        // Prints the message of an unexpected refusal, as the two flags alone would not say which
        // rule refused.
        ASSERT_EQ(r.has_value(), c.erro.has_value()) << (r ? r->mensagem.toStdString() : std::string());
        if (r) {
            EXPECT_EQ(r->erro, *c.erro);
            EXPECT_TRUE(r->mensagem.startsWith(QString::fromUtf8(c.inicioMensagem))) << r->mensagem.toStdString();
            EXPECT_EQ(r->foco, QString::fromLatin1(c.foco));
        }
        EXPECT_EQ(texto(*m, c.campoFinal.first), QString::fromUtf8(c.campoFinal.second));
    }
}
