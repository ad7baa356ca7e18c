/*
 * Decides whether a payment instruction may be saved, by the paying bank, the form of payment and
 * the title's values; an empty result accepts it and a filled one carries the refusal to show. One
 * entry point applies the PIX and payee document checks by paying bank, the other compares
 * amounts, account digits, bank pairs and bill data. Both also write to the instruction's row as
 * they go, widening codes, filling blanks or clearing fields, so a refused row may already be
 * changed. The checks run in a fixed order and the first refusal ends them.
 */
#include "payables/janelas/RegrasModalidadeTitulo.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/TaxIds.h"
#include "shell/Rotinas.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using platform::db::Dataset;
using platform::db::DatasetState;
using platform::db::Field;

namespace payables {
namespace {

// To the cent, halves to the even cent.
double centavosModalidade(double v) { return std::nearbyint(v * 100.0) / 100.0; }

// Trimmed, so a field holding nothing but blanks counts as empty in the checks built on this.
QString textoModalidade(const Dataset& m, const char* campo)
{
    return m.fieldByName(QString::fromLatin1(campo)).asString().trimmed();
}

// The flag tells an error (true) from a warning (false). The last member names the control to
// focus, which an error leaves empty.
RecusaModalidade erroModalidade(const QString& mensagem) { return {true, mensagem, {}}; }
RecusaModalidade avisoModalidade(const QString& mensagem, const QString& foco = {}) { return {false, mensagem, foco}; }

// The PIX key of payment form 45: a type needs its key, an e-mail an at sign, a CPF/CNPJ
// 11 or 14 characters.
std::optional<RecusaModalidade> verificaChaveTipo(const Dataset& m)
{
    // An empty type passes here even when a key is typed; the list of required fields catches it
    // later in verificaPix45.
    if (!textoModalidade(m, "TIPO_CHAVE").isEmpty() && textoModalidade(m, "CHAVE_PIX").isEmpty())
        return avisoModalidade(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
    return std::nullopt;
}
// Types other than "02" and "03" pass unchecked. The length counts characters and not digits, so a
// CNPJ typed with its punctuation has 18 and is refused, while its 14 bare digits pass.
std::optional<RecusaModalidade> verificaChaveFormato(const Dataset& m)
{
    const QString tipo = textoModalidade(m, "TIPO_CHAVE");
    const QString chave = textoModalidade(m, "CHAVE_PIX");
    if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        return erroModalidade(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    if (tipo == QLatin1String("03") && chave.size() != 14 && chave.size() != 11)
        return erroModalidade(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
    return std::nullopt;
}

// The account type of a new instruction is "1" or "2"; a PIX row keeps it as "01"/"02".
void alargaTipoConta(Dataset& m)
{
    // "1" becomes "01", while "01", an empty field or another value stays as it is, so a second
    // run over the same row changes nothing.
    Field& f = m.fieldByName(QStringLiteral("TIPO_CONTA"));
    const QString t = f.asString().trimmed();
    if (t == QLatin1String("1") || t == QLatin1String("2")) f.setAsString(QLatin1Char('0') + t);
}

bool preenchidos(const Dataset& m, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (textoModalidade(m, c).isEmpty()) return false;
    return true;
}

// The PIX checks of form 45 in the bank's order, then its required fields.
std::optional<RecusaModalidade> verificaPix45(Dataset& m, bool alargaAntesDoFormato,
                                              std::initializer_list<const char*> obrigatorios, const QString& mensagem)
{
    // `alargaAntesDoFormato` shows when the key's format is refused: if true, TIPO_CONTA has
    // already been widened in the row, if false it still holds "1" or "2". Either way it is
    // widened before the required fields are checked, so a refusal for a missing field leaves the
    // wide code behind.
    if (auto r = verificaChaveTipo(m)) return r;
    if (alargaAntesDoFormato) alargaTipoConta(m);
    if (auto r = verificaChaveFormato(m)) return r;
    if (!alargaAntesDoFormato) alargaTipoConta(m);
    if (!preenchidos(m, obrigatorios)) return avisoModalidade(mensagem);
    return std::nullopt;
}

std::optional<RecusaModalidade> verificaPix47(Dataset& m, std::initializer_list<const char*> obrigatorios, const QString& mensagem)
{
    alargaTipoConta(m);
    if (!preenchidos(m, obrigatorios)) return avisoModalidade(mensagem);
    return std::nullopt;
}

} // namespace

BancosModalidade bancosModalidade(const Dataset& m)
{
    // The values go in by position and must follow the order of the struct's members. The form
    // stays text here: verificaValoresEFormas compares it as "01" or "31", whereas
    // verificaBancoPagador turns it into a number, so a form typed as "5" would match there and
    // not in the text lists.
    return {qint64(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asFloat()),
            qint64(m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat()), textoModalidade(m, "MODALIDADE_PAGAMENTO")};
}

std::optional<RecusaModalidade> verificaDocumentoFavorecido(const Dataset& m, const ValidaDocumentoFavorecido& validaDocumento)
{
    // Without a callback, or when it answers false, the document is not looked at.
    if (!validaDocumento || !validaDocumento()) return std::nullopt;
    const QString nome = textoModalidade(m, "RAZAO_SOCIAL_FAVORECIDO");
    QString documento = textoModalidade(m, "CNPJ_CPF_FAVORECIDO");
    // A row with neither name nor document names no separate payee, so there is nothing to check.
    // A name alone goes on and has its empty document tested.
    if (nome.isEmpty() && documento.isEmpty()) return std::nullopt;
    // Works on a copy, so 12.345.678/0001-95 is tested as 12345678000195 while the row keeps its
    // punctuation.
    documento.remove(QRegularExpression(QStringLiteral("[./\\-\\s]")));
    // Any person type other than "J", an empty one included, is tested as a CPF.
    if (textoModalidade(m, "TIPO_PESSOA_FAVORECIDO") == QLatin1String("J")) {
        if (documento.isEmpty() || !platform::text::isValidCnpj(documento))
            return erroModalidade(QStringLiteral("CNPJ do Favorecido inválido !"));
    } else if (!platform::text::isValidCpf(documento)) {
        return erroModalidade(QStringLiteral("CPF do Favorecido inválido !"));
    }
    return std::nullopt;
}

// Takes the dataset as writable because the PIX checks widen TIPO_CONTA. The result depends on the
// paying bank alone for the choice of rules; the supplier's bank plays no part here, unlike in
// verificaValoresEFormas.
std::optional<RecusaModalidade> verificaBancoPagador(Dataset& m, const ValidaDocumentoFavorecido& validaDocumento)
{
    const BancosModalidade bancos = bancosModalidade(m);
    const qint64 pagador = bancos.pagador;
    // Text that is not a number becomes 0, which is in none of the lists below; such a form
    // therefore gets the document check at banks that exempt by list.
    const int forma = bancos.forma.toInt();
    const auto uma = [forma](std::initializer_list<int> formas) {
        return std::find(formas.begin(), formas.end(), forma) != formas.end();
    };
    const auto documento = [&] { return verificaDocumentoFavorecido(m, validaDocumento); };

    switch (pagador) {
    case 237:
        // This bank checks PIX first and the document last, for every form, so a PIX refusal hides
        // a wrong document until it is put right.
        if (forma == 45) {
            if (auto r = verificaPix45(m, false, {"TIPO_CHAVE", "CHAVE_PIX", "TIPO_CONTA", "FINALIDADE_DOC"},
                                       QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são "
                                                      "obrigatórios para a modalidade 45.\r\nFavor Verificar!")))
                return r;
        } else if (forma == 47) {
            if (auto r = verificaPix47(m, {"PIX_QRCODE", "TIPO_CONTA", "FINALIDADE_DOC"},
                                       QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios "
                                                      "para a modalidade 47.\r\nFavor Verificar!")))
                return r;
        }
        return documento();
    case 399:
        // The exemption goes by the purpose code and not by the form of payment, as it does for
        // the next three banks.
        if (textoModalidade(m, "FINALIDADE_DOC").toInt() != 22) return documento();
        return std::nullopt;
    case 1:
        if (!uma({11, 16, 17, 18, 21, 22, 23, 24})) return documento();
        return std::nullopt;
    case 275:
        if (!uma({16, 17, 18, 22, 23, 24, 25, 26, 27})) return documento();
        return std::nullopt;
    case 409:
        if (!uma({5, 6, 7})) return documento();
        return std::nullopt;
    case 341:
        // Here the document comes before the PIX checks, the reverse of bank 237. Forms 45 and 47
        // are not in the exempt list, so a PIX payment passes through both.
        if (!uma({16, 17, 18, 19, 22, 25, 27, 28}))
            if (auto r = documento()) return r;
        if (forma == 45)
            return verificaPix45(m, true, {"TIPO_CHAVE", "CHAVE_PIX", "FINALIDADE_DOC"},
                                 QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a "
                                                "modalidade 45.\r\nFavor Verificar!"));
        if (forma == 47)
            return verificaPix47(m, {"PIX_QRCODE", "FINALIDADE_DOC"},
                                 QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\n"
                                                "Favor Verificar!"));
        return std::nullopt;
    // Other paying banks have no rules at this point. Bank 756 gets its document check in
    // verificaValoresEFormas, so dropping that call there would leave its payees untested.
    default:
        return std::nullopt;
    }
}

// Expects `situacao` to describe this same row, as the bank codes and the form are read from it
// and not again from `m`. The money checks come first, so a row with a wrong value is refused
// before any of its fields are changed.
std::optional<RecusaModalidade> verificaValoresEFormas(Dataset& m, const Dataset& t, const SituacaoModalidades& situacao,
                                                       const ValidaDocumentoFavorecido& validaDocumento)
{
    const qint64 pagador = situacao.bancos.pagador;
    const qint64 favorecido = situacao.bancos.favorecido;
    const QString& forma = situacao.bancos.forma;

    // The instructions may not schedule more than the title's net value.
    const Field& valor = m.fieldByName(QStringLiteral("VALOR"));
    double total = situacao.agendado + valor.asFloat();
    // In an edit the scheduled sum already holds this row's stored value, which has to come out
    // before the new one counts. With a net value of 1000, 900 scheduled and this row going from
    // 300 to 400, the total is 900 + 400 - 300 = 1000 and passes; 401 would be refused.
    if (m.state() == DatasetState::Edit) total -= valor.oldValue().toDouble();
    // Both sides are rounded to the cent, so that binary remainders from the additions cannot
    // refuse an exact match.
    if (centavosModalidade(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat()) < centavosModalidade(total))
        return avisoModalidade(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), QStringLiteral("DBEdit1"));

    // A boleto's value must be one of the title's.
    const double documento = centavosModalidade(m.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat());
    // A missing or zero document value is not compared, nor is one whose payee bank is 33. The
    // exact == works because both sides went through the same rounding. With VALOR 1000 and
    // VALOR_ATUALIZADO 1020.50, a boleto of 1020.50 passes and one of 1010 does not.
    if (favorecido != 33 && documento > 0) {
        bool igual = false;
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"})
            igual = igual || documento == centavosModalidade(t.fieldByName(QString::fromLatin1(c)).asFloat());
        if (!igual)
            return avisoModalidade(
                QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"),
                QStringLiteral("DBComboBox1"));
    }

    // Bradesco: a third party's boleto paid to an account of digits only, whose digits are ours.
    if (favorecido == 237 && forma == QLatin1String("31")) {
        const QString conta = textoModalidade(m, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            return avisoModalidade(QStringLiteral("Atenção! A Conta Corrente informada(%1) possui caracteres especiais. Verifique o "
                                                  "cadastro de Entidades!").arg(conta));
        // An empty digit takes the computed one; a typed digit that differs is refused, not
        // overwritten in silence (the supplier's account would go to the bank changed).
        const struct {
            const char* numero;
            const char* digito;
            const char* nome;
        } partes[] = {{"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "da Agência"},
                      {"CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "da Conta Corrente"}};
        // Both digits are compared before either is written, hence the two loops: a refused
        // account digit must not leave a freshly filled agency digit in the row. Case is ignored,
        // since a check digit can be a letter.
        for (const auto& p : partes) {
            const QString calculado = DigitoAgenciaConta(textoModalidade(m, p.numero));
            const QString informado = textoModalidade(m, p.digito);
            if (!informado.isEmpty() && informado.compare(calculado, Qt::CaseInsensitive) != 0)
                return avisoModalidade(QStringLiteral("Atenção! O dígito %1 informado (%2) não confere com o calculado (%3) para %4. "
                                                      "Verifique o cadastro de Entidades!")
                                           .arg(QString::fromUtf8(p.nome), informado, calculado, textoModalidade(m, p.numero)));
        }
        for (const auto& p : partes)
            if (textoModalidade(m, p.digito).isEmpty())
                m.fieldByName(QString::fromLatin1(p.digito)).setAsString(DigitoAgenciaConta(textoModalidade(m, p.numero)));
    }

    // Comes before the rules for pairs of banks, which mean nothing without a paying bank.
    if (m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).isNull())
        return erroModalidade(QStringLiteral("É necessário informar o Banco! "));

    // Forms allowed only between accounts of one bank, or of different banks.
    if (pagador == 399) {
        // With 399 paying, form "01" to bank 237 is refused, and so is form "03" to bank 399. A
        // form in neither list may go to any bank.
        if (QStringList{"01", "02", "05", "07", "34", "30"}.contains(forma) && favorecido != pagador)
            return avisoModalidade(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
        if ((forma == QLatin1String("03") || forma == QLatin1String("31")) && favorecido == pagador)
            return avisoModalidade(
                QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    }
    if (pagador == 409 && QStringList{"02", "03", "04"}.contains(forma) && favorecido != 409)
        return avisoModalidade(
            QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));

    // Santander keeps a barcode only for the forms that pay one.
    if (pagador == 33 && !QStringList{"11", "30", "31"}.contains(forma)) m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).clear();

    // Bar-coded bills: the barcode and both dates are required.
    const auto verificaConta = [&m]() -> std::optional<RecusaModalidade> {
        if (textoModalidade(m, "CODIGO_BARRA_BOLETO").isEmpty())
            return erroModalidade(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
        const auto semData = [&m](const char* c) {
            const Field& f = m.fieldByName(QString::fromLatin1(c));
            // A date stored as zero counts as missing, the same as null.
            return f.isNull() || f.asFloat() == 0;
        };
        if (semData("DATA_VENCIMENTO_BOLETO"))
            return erroModalidade(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
        if (semData("DATA_PAGAMENTO_BOLETO"))
            return erroModalidade(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
        return std::nullopt;
    };
    const auto bancoDoBoleto = [&m] {
        Field& b = m.fieldByName(QStringLiteral("CODIGO_BANCO"));
        // Falls back on the paying bank; a bank already entered is kept.
        if (b.isNull() || b.asString().trimmed().isEmpty()) b.setValue(m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).value());
    };
    // The bank is filled in before the bill check, so it stays in the row even when the barcode or
    // a date is refused. With another layout, bank 237 leaves this step untouched.
    if (pagador == 237 && situacao.leiautePagfor == QLatin1String("CNAB 240")) {
        bancoDoBoleto();
        if (forma == QLatin1String("11")) return verificaConta();
    } else if (pagador == 756) {
        // The document is tested ahead of the writes, so this refusal leaves CODIGO_BANCO as it
        // was.
        if (auto r = verificaDocumentoFavorecido(m, validaDocumento)) return r;
        bancoDoBoleto();
        if (forma == QLatin1String("11"))
            if (auto r = verificaConta()) return r;
        // Form "16" alone keeps the tax reference and INSS parameters; for the others they are
        // emptied, so values left from an earlier choice of form do not stay with the payment.
        // This follows the bill check, so a refused form "11" still has them.
        if (forma != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                m.fieldByName(QString::fromLatin1(c)).clear();
    }
    return std::nullopt;
}

} // namespace payables
