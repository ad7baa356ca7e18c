/*
 * Checks whether the next own number of an account still fits the range agreed with the bank, and
 * warns in a modal window when the range is ending or used up. VerificaFaixaNossoNumero reads
 * counter and limit in one query, compares them and hands the text to MostraMensagemNossoNumero,
 * which blocks until the window closes. The answer is true only when the next number is beyond the
 * limit; the other warnings still return false.
 */
#include "boletos/FaixaNossoNumero.h"

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QVBoxLayout>

TF_MensagemNossoNumero* F_MensagemNossoNumero = nullptr;

struct TF_MensagemNossoNumero::Private {
    platform::ui::Label* lblMensagem = nullptr;
    platform::ui::Label* Label1 = nullptr;
    QVariant SeqNumeroConta;
};

TF_MensagemNossoNumero::TF_MensagemNossoNumero(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_MensagemNossoNumero")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Limite da Faixa de Nosso Número atingido ..."));
    B_Sair()->setText(QStringLiteral("&Ok"));
    d->lblMensagem = new platform::ui::Label(Cliente(), QStringLiteral("lblMensagem"));
    d->lblMensagem->setWordWrap(true);
    d->lblMensagem->setAlignment(Qt::AlignCenter);
    d->lblMensagem->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    d->Label1 = new platform::ui::Label(Cliente(), QStringLiteral("Label1"),
                                     QStringLiteral("Observação: Caso não deseje visualizar esta mensagem até que se atualize\n"
                                                    "a Faixa de números válidos, acesse o cadastro de Contas Correntes\n"
                                                    "e desmarque a opção de \"Exibir aviso de término da faixa\"."));
    Cliente()->layout()->addWidget(d->lblMensagem);
    Cliente()->layout()->addWidget(d->Label1);
    finishCreate();
}

// Defined here because unique_ptr needs the complete Private to delete it.
TF_MensagemNossoNumero::~TF_MensagemNossoNumero() = default;

// A function, not an operator: both results are built before the call, whichever is returned.
QVariant EscolheSeIgual(const QVariant& A, const QVariant& B, const QVariant& SeIgual, const QVariant& SeDiferente)
{
    return A == B ? SeIgual : SeDiferente;
}

void TF_MensagemNossoNumero::setMensagem(const QString& texto) { d->lblMensagem->setText(texto); }

void TF_MensagemNossoNumero::setSeqNumeroConta(const QVariant& conta) { d->SeqNumeroConta = conta; }

void MostraMensagemNossoNumero(const QString& Texto, const QVariant& SeqNumeroConta)
{
    F_MensagemNossoNumero = new TF_MensagemNossoNumero(nullptr);
    // Deletes the window and clears the global pointer on every way out, an exception from
    // showModal included, so the pointer is not left dangling.
    struct Libera {
        ~Libera() { delete F_MensagemNossoNumero; F_MensagemNossoNumero = nullptr; }
    } libera;
    F_MensagemNossoNumero->setMensagem(Texto);
    F_MensagemNossoNumero->setSeqNumeroConta(SeqNumeroConta);
    F_MensagemNossoNumero->showModal();
}

namespace {

// The step through qint64 drops any fraction and avoids exponent notation: 1234567 as a plain
// double would print as "1.23457e+06".
QString numero(double v) { return QString::number(qint64(v)); }

} // namespace

bool VerificaFaixaNossoNumero(const QVariant& CodigoBanco, const QVariant& SeqNumeroConta)
{
    bool excedida = false;
    try {
        platform::db::Query q;
        // Numbering type 'B', also assumed when the type is null, uses the bank's counter, and 'C'
        // the account's own; another type leaves the counter null. The joins require the account
        // to belong to the given bank.
        q.sql().add(QStringLiteral(
            "SELECT /*PRG# 4405*/ NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,"
            "       CASE NVL(B.TIPO_NUMERACAO_BOLETO, 'B') WHEN 'B' THEN NVL(B.NUMERO_BOLETO, 0)"
            "            WHEN 'C' THEN NVL(CC.NUMERO_BOLETO, 0) END NUMERO_BOLETO,"
            "       B.NOME NOME_BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO || '(' || CC.NOME || ')' NOME_CONTA,"
            "       CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, CC.QUANTIDADE_RESTA_MSG"
            "  FROM KORVA_FIN.BANCO B, KORVA_FIN.AGENCIA AG, KORVA_FIN.CONTA_CORRENTE CC"
            " WHERE AG.CODIGO_BANCO = B.CODIGO_BANCO AND CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA"
            "   AND B.CODIGO_BANCO = :CODIGO_BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA"));
        q.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(CodigoBanco);
        q.paramByName(QStringLiteral("SEQ_NUMERO_CONTA")).setValue(SeqNumeroConta);
        q.open();
        // An unknown account or one without an upper limit has nothing to check.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("NOSSO_NUMERO_FIM")).isNull())
            return false;
        const double ultimo = q.fieldByName(QStringLiteral("NUMERO_BOLETO")).asFloat();
        const double fim = q.fieldByName(QStringLiteral("NOSSO_NUMERO_FIM")).asFloat();
        const double proximo = ultimo + 1;
        const QVariant tipo = q.fieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO")).asString();
        const QString conta = q.fieldByName(QStringLiteral("NOME_CONTA")).asString();
        const QString banco = q.fieldByName(QStringLiteral("NOME_BANCO")).asString();
        const QString cr = QStringLiteral("\r");
        // The window shows the next number as the current one, not the last one used.
        auto mensagem = [&](const QString& inicio, const QString& x) {
            return inicio + x + cr + QStringLiteral("Nosso-Número: ") + cr + QStringLiteral(" Atual  -> ") + numero(proximo) + cr
                + QStringLiteral(" Limite -> ") + numero(fim) + cr + cr + QStringLiteral("Entre em contato com o Banco ") + banco
                + QStringLiteral(", para obter uma nova faixa.");
        };
        if (proximo >= fim) {
            // With a limit of 1000, a counter of 999 warns but returns false, as number 1000 is
            // still valid; a counter of 1000 makes the next 1001 and returns true. The result is
            // set before the window opens, so a failure while showing it does not lose it.
            excedida = proximo > fim;
            MostraMensagemNossoNumero(
                mensagem(QStringLiteral("A faixa de nosso-número "),
                         EscolheSeIgual(tipo, QStringLiteral("B"), QStringLiteral("acabou!"),
                                        QStringLiteral("da conta corrente ") + conta + QStringLiteral(" acabou!")).toString()),
                SeqNumeroConta);
        } else if (ultimo + q.fieldByName(QStringLiteral("QUANTIDADE_RESTA_MSG")).asFloat() >= fim
                   && q.fieldByName(QStringLiteral("FLAG_MENSAGEM")).asInteger() == 1) {
            // The early warning needs the account's flag, while the one above ignores it. With a
            // limit of 1000 and 50 numbers of notice, it appears for counters from 950 to 998.
            MostraMensagemNossoNumero(
                mensagem(QStringLiteral("A faixa de nosso-número atual "),
                         EscolheSeIgual(tipo, QStringLiteral("B"), QStringLiteral("está acabando!!"),
                                        QStringLiteral("da conta corrente ") + conta + QStringLiteral(" está acabando!!")).toString()),
                SeqNumeroConta);
        }
    } catch (const std::exception&) {
        // The check only warns: a failure of its own leaves the answer decided so far.
    }
    return excedida;
}
