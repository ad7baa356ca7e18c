/*
 * Converts PIX key types to and from their stored codes, filters typed characters and checks a
 * finished key. The functions keep nothing between calls: a key field can use LimiteChave,
 * FiltraTecla and PrefixaTelefone while the user types, and VerificaChave once the key is
 * complete. VerificaChave reports through its return value, where an empty string means success,
 * and rewrites the caller's key only then.
 */
#include "payables/regras/ChavePix.h"

#include "platform/text/TaxIds.h"

#include <QRegularExpression>

namespace Pix {

TipoChave TipoDoCodigo(const QString& codigo)
{
    // Only surrounding blanks are forgiven: " 01 " gives Telefone, while "1" gives Nenhum.
    const QString c = codigo.trimmed();
    if (c == QLatin1String("01")) return TipoChave::Telefone;
    if (c == QLatin1String("02")) return TipoChave::Email;
    if (c == QLatin1String("03")) return TipoChave::CpfCnpj;
    if (c == QLatin1String("04")) return TipoChave::Aleatoria;
    if (c == QLatin1String("05")) return TipoChave::DadosBancarios;
    return TipoChave::Nenhum;
}

QString CodigoDoTipo(TipoChave tipo)
{
    switch (tipo) {
    case TipoChave::Telefone: return QStringLiteral("01");
    case TipoChave::Email: return QStringLiteral("02");
    case TipoChave::CpfCnpj: return QStringLiteral("03");
    case TipoChave::Aleatoria: return QStringLiteral("04");
    case TipoChave::DadosBancarios: return QStringLiteral("05");
    case TipoChave::Nenhum: break;
    }
    return {};
}

int LimiteChave(TipoChave tipo)
{
    switch (tipo) {
    case TipoChave::Telefone: return 14;
    case TipoChave::Email: return 77;
    case TipoChave::CpfCnpj: return 14;
    default: return 36;
    }
}

QChar FiltraTecla(TipoChave tipo, QChar tecla)
{
    // Tested before the type, since the phone and CPF/CNPJ filters below would drop a backspace.
    if (tecla == QChar(8)) return tecla;
    const bool digito = tecla >= u'0' && tecla <= u'9';
    switch (tipo) {
    case TipoChave::Telefone: return digito || tecla == u'+' ? tecla : QChar();
    case TipoChave::CpfCnpj:
        if (digito) return tecla;
        // The range test after isLetter drops accented letters: "ç" becomes "Ç", which lies
        // outside A to Z.
        if (tecla.isLetter() && tecla.toUpper() >= u'A' && tecla.toUpper() <= u'Z') return tecla.toUpper();
        return QChar();
    default: return tecla;
    }
}

QString PrefixaTelefone(TipoChave tipo, const QString& chave)
{
    // The size test keeps the prefix from being added twice: "1" becomes "+551", and with four
    // characters the next call leaves it alone.
    if (tipo == TipoChave::Telefone && chave.size() == 1 && chave.at(0) >= u'0' && chave.at(0) <= u'9')
        return QStringLiteral("+55") + chave;
    return chave;
}

QString MsgTelefoneInvalido()
{
    return QStringLiteral("Tipo Chave Telefone precisa conter +55, o DDD e o número (10 ou 11 dígitos), só com dígitos!\r\n"
                          "Favor verificar.");
}
QString MsgEmailInvalido() { return QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."); }
QString MsgCpfCnpjTamanho() { return QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."); }
QString MsgCpfCnpjDigito()
{
    return QStringLiteral("Tipo Chave CPF/CNPJ inválida: o dígito verificador não confere!\r\nFavor verificar.");
}

QString VerificaChave(TipoChave tipo, QString& chave)
{
    const QString limpa = chave.trimmed();
    if (limpa.isEmpty()) {
        chave = limpa;
        return {};
    }
    switch (tipo) {
    case TipoChave::Email:
        if (!limpa.contains(u'@')) return MsgEmailInvalido();
        break;
    case TipoChave::Telefone: {
        // "+55", the area code (two digits, no zero) and the number: a mobile's nine digits
        // begin with 9, a landline's eight with 2 to 5. Nothing else (a letter, a second
        // "+", a missing or doubled country code) is quietly dropped or guessed.
        static const QRegularExpression telefone(QStringLiteral("^\\+55[1-9]{2}(9[0-9]{8}|[2-5][0-9]{7})$"));
        // "+5511987654321" passes, while "11987654321" fails for want of "+55". On failure chave
        // keeps the text as typed.
        if (!telefone.match(limpa).hasMatch()) return MsgTelefoneInvalido();
        break;
    }
    case TipoChave::CpfCnpj: {
        const QString id = platform::text::normalizeTaxId(limpa);
        if (id.size() != 11 && id.size() != 14) return MsgCpfCnpjTamanho();
        if (!platform::text::isValidCpfCnpj(id)) return MsgCpfCnpjDigito();
        // Stores the normalised form and returns here; falling through to the end would store the
        // merely trimmed text instead.
        chave = id;
        return {};
    }
    default: break;
    }
    chave = limpa;
    return {};
}

} // namespace Pix
