// PIX keys: stored form and checks of each key type.
#include "payables/regras/ChavePix.h"

#include <gtest/gtest.h>

using namespace Pix;

// One row for VerificaChave, which returns a message and may rewrite the text it is given. An
// empty mensagem means the key must be accepted, and only then is guardada compared; refused rows
// leave it as {}.
struct CasoChave {
    const char* nome;
    TipoChave tipo;
    QString digitada;
    QString mensagem;    // empty: accepted
    QString guardada;    // the stored form when accepted
};
// GoogleTest prints a parameter through this operator, so a failing row shows its nome instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CasoChave& c) { return os << c.nome; }

class VerificaChaveTest : public ::testing::TestWithParam<CasoChave> {};
TEST_P(VerificaChaveTest, MensagemEFormaGuardada)
{
    const CasoChave& c = GetParam();
    // A copy, because the parameter is const and the check edits its argument; c.digitada stays
    // intact for the refused branch.
    QString chave = c.digitada;
    EXPECT_EQ(VerificaChave(c.tipo, chave), c.mensagem);
    if (c.mensagem.isEmpty()) {
        EXPECT_EQ(chave, c.guardada);
    } else {
        EXPECT_EQ(chave, c.digitada);   // refused: the text stays as typed
    }
}
// Outer blanks go, and blanks alone are accepted as an empty key. "+5555679999912" has the 14
// characters of a valid mobile number, so length alone cannot refuse it. CPF 11111111111 satisfies
// the check-digit sums, so repeated digits need a rule of their own. CPF punctuation is dropped,
// and CNPJ letters are stored in upper case.
INSTANTIATE_TEST_SUITE_P(
    PorTipo, VerificaChaveTest,
    ::testing::Values(
        CasoChave{"emailMantemCaixa", TipoChave::Email, " Compras.Frigo@Exemplo.com.br ", {}, "Compras.Frigo@Exemplo.com.br"},
        CasoChave{"emailSemArroba", TipoChave::Email, "compras.exemplo.com", MsgEmailInvalido(), {}},
        CasoChave{"emailVazio", TipoChave::Email, "   ", {}, ""},
        CasoChave{"aleatoriaMantemCaixa", TipoChave::Aleatoria, "3f1c9a2e-7b4d-4e8a-9c21-5d6e7f8a9b0c", {},
                  "3f1c9a2e-7b4d-4e8a-9c21-5d6e7f8a9b0c"},
        CasoChave{"telefone", TipoChave::Telefone, "+5511987654321", {}, "+5511987654321"},
        CasoChave{"telefoneFixo", TipoChave::Telefone, " +556733451234 ", {}, "+556733451234"},
        CasoChave{"telefoneComLetra", TipoChave::Telefone, "+55679999a1234", MsgTelefoneInvalido(), {}},
        CasoChave{"telefoneSemPais", TipoChave::Telefone, "67999991234", MsgTelefoneInvalido(), {}},
        CasoChave{"telefoneCurto", TipoChave::Telefone, "+55679999", MsgTelefoneInvalido(), {}},
        CasoChave{"telefoneComPaisDobrado", TipoChave::Telefone, "+555567999991234", MsgTelefoneInvalido(), {}},
        CasoChave{"telefoneComPaisDobradoCortado", TipoChave::Telefone, "+5555679999912", MsgTelefoneInvalido(), {}},
        CasoChave{"cpfValido", TipoChave::CpfCnpj, "52998224725", {}, "52998224725"},
        CasoChave{"cpfFormatado", TipoChave::CpfCnpj, "529.982.247-25", {}, "52998224725"},
        CasoChave{"cpfDigitoErrado", TipoChave::CpfCnpj, "52998224726", MsgCpfCnpjDigito(), {}},
        CasoChave{"cpfRepetido", TipoChave::CpfCnpj, "11111111111", MsgCpfCnpjDigito(), {}},
        CasoChave{"cnpjValido", TipoChave::CpfCnpj, "11222333000181", {}, "11222333000181"},
        CasoChave{"cnpjDigitoErrado", TipoChave::CpfCnpj, "11222333000182", MsgCpfCnpjDigito(), {}},
        CasoChave{"cnpjAlfanumerico", TipoChave::CpfCnpj, "12abc34501de35", {}, "12ABC34501DE35"},
        CasoChave{"cnpjAlfanumericoErrado", TipoChave::CpfCnpj, "12ABC34501DE36", MsgCpfCnpjDigito(), {}},
        CasoChave{"dozeDigitos", TipoChave::CpfCnpj, "529982247251", MsgCpfCnpjTamanho(), {}},
        CasoChave{"soBrancos", TipoChave::CpfCnpj, "   ", {}, ""}));

TEST(ChavePix, TecladoDeTelefoneECpfCnpj)
{
    struct Caso {
        TipoChave tipo;
        QChar tecla, esperado;
    };
    // A null QChar means the key is swallowed. Code 8, the backspace, must pass even in the
    // digits-only telephone field, or typed text could not be deleted.
    for (const Caso& c : {Caso{TipoChave::Telefone, u'7', u'7'}, Caso{TipoChave::Telefone, u'a', QChar()},
                          Caso{TipoChave::Telefone, u'+', u'+'}, Caso{TipoChave::CpfCnpj, u'5', u'5'},
                          Caso{TipoChave::CpfCnpj, u'b', u'B'}, Caso{TipoChave::CpfCnpj, u'.', QChar()},
                          Caso{TipoChave::Email, u'a', u'a'}, Caso{TipoChave::Aleatoria, u'-', u'-'},
                          Caso{TipoChave::Telefone, QChar(8), QChar(8)}})
        EXPECT_EQ(FiltraTecla(c.tipo, c.tecla), c.esperado) << int(c.tipo) << " " << int(c.tecla.unicode());
    EXPECT_EQ(PrefixaTelefone(TipoChave::Telefone, "1"), "+551");
    EXPECT_EQ(PrefixaTelefone(TipoChave::Telefone, "+551"), "+551");
    // A lone "+" is left as it is, so a user who types the country code by hand does not get a
    // second one.
    EXPECT_EQ(PrefixaTelefone(TipoChave::Telefone, "+"), "+");
    EXPECT_EQ(PrefixaTelefone(TipoChave::Email, "1"), "1");
}

TEST(ChavePix, CodigosELimites)
{
    struct Caso {
        QString codigo;
        TipoChave tipo;
        int limite;
    };
    // The limits fit the longest stored form: 14 holds "+" with 13 digits, or a bare CNPJ, and 36
    // holds a random key with its hyphens. An unknown code such as "1" gives Nenhum.
    for (const Caso& c : {Caso{"01", TipoChave::Telefone, 14}, Caso{"02", TipoChave::Email, 77},
                          Caso{"03", TipoChave::CpfCnpj, 14}, Caso{"04", TipoChave::Aleatoria, 36},
                          Caso{"05", TipoChave::DadosBancarios, 36}, Caso{"", TipoChave::Nenhum, 36},
                          Caso{"1", TipoChave::Nenhum, 36}}) {
        EXPECT_EQ(TipoDoCodigo(c.codigo), c.tipo) << c.codigo.toStdString();
        EXPECT_EQ(LimiteChave(c.tipo), c.limite);
        // Both "" and "1" map to Nenhum, so that type has no single code to convert back to.
        if (c.tipo != TipoChave::Nenhum) {
            EXPECT_EQ(CodigoDoTipo(c.tipo), c.codigo);
        }
    }
}
