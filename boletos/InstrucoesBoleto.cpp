/*
 * Prepares the instruction lines of a boleto. SubstituiVariaveis runs an observation text through
 * a chain of replacements, some fed by database lookups and the rest by values of the title, and
 * reports whether two of the markers were present. AdicionaInstrucoesFixas appends the fixed
 * sentences that depend on method, bank and batch type. LinhasGravadas then reduces either the
 * observation or the instruction list to eight lines of at most 70 characters. The functions keep
 * no state between calls.
 */
#include "boletos/InstrucoesBoleto.h"

#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "shell/U_KORVA.h"

#include <cmath>

namespace boleto {

namespace {

QString formata(const QString& mascara, double v) { return platform::text::FormatFloat(mascara, v); }

// A number as the system writes it by default: no decimals when whole.
QString numeroPadrao(double v)
{
    // The limit keeps the cast to qint64 in range and stays where a double still holds whole
    // numbers exactly. So 2.0 becomes "2", while 2.5 takes the mask below, which allows up to ten
    // decimals.
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return formata(QStringLiteral("0.##########"), v);
}

// One lookup by the title's key: the first column of the first row; a failure (or no row
// when vazioSemLinha is false) leaves the placeholder's text alone.
QString substituiBusca(const QString& texto, const QString& marca, const QString& sql, const QVariant& titulo)
{
    // Without the marker no query runs, so a text with none of them costs no database access.
    if (!texto.contains(marca))
        return texto;
    try {
        platform::db::Query q;
        q.sql().add(sql);
        // Bound by position, so each SQL passed in must have the title as its first parameter.
        q.params()[0].setValue(titulo);
        q.open();
        // No row and a null column both give empty text, which removes the marker. Only an
        // exception leaves the marker in place.
        const QString valor = q.isEmpty() || q.field(0).isNull() ? QString() : q.field(0).asString();
        // Works on a copy because replace changes the string itself; each occurrence of the marker
        // is filled.
        return QString(texto).replace(marca, valor);
    } catch (const std::exception&) {
        return texto;
    }
}

QString substitui(QString texto, const QString& marca, const QString& valor) { return texto.replace(marca, valor); }

} // namespace

// A title may be linked to several notes; ROWNUM = 1 takes one of them, and with no ORDER BY
// nothing fixes which. The inner join skips links that have no note.
QString SubstituiNumeroNota(const QString& texto, const QVariant& titulo)
{
    return substituiBusca(texto, QStringLiteral("<numero nota>"),
                          QStringLiteral("SELECT ns.nota_saida FROM korva_fin.relacionamento_titulo_receber r"
                                         "  JOIN korva_mat.nota_saida ns ON ns.sequencial_nota_saida = r.sequencial_nota_saida"
                                         " WHERE r.sequencial_titulo_receber = :1 AND ROWNUM = 1"),
                          titulo);
}

QString SubstituiNumeroPedido(const QString& texto, const QVariant& titulo)
{
    return substituiBusca(texto, QStringLiteral("<numero pedido>"),
                          QStringLiteral("SELECT p.numero_pedido FROM korva_fin.relacionamento_titulo_receber r"
                                         "  JOIN korva_ven.pedido p ON p.sequencial_pedido = r.sequencial_pedido"
                                         " WHERE r.sequencial_titulo_receber = :1 AND ROWNUM = 1"),
                          titulo);
}

// The result of the first lookup is the input of the second, so a failure in one still lets the
// other marker be filled.
QString SubstituiCodigoClienteAgente(const QString& texto, const QVariant& titulo)
{
    const QString t = substituiBusca(
        texto, QStringLiteral("<codigo cliente>"),
        QStringLiteral("SELECT codigo_cliente FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = :1"), titulo);
    return substituiBusca(
        t, QStringLiteral("<codigo agente>"),
        QStringLiteral("SELECT codigo_representante FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = :1"), titulo);
}

// Runs from the inside out: note, order, client, agent. That makes four queries at most for one
// text.
QString SubstituiBuscas(const QString& original, const QVariant& titulo)
{
    return SubstituiCodigoClienteAgente(SubstituiNumeroPedido(SubstituiNumeroNota(original, titulo), titulo), titulo);
}

// Fills the marker with the bare amount, or with a whole sentence when porExtenso is set. The
// sentence needs an amount above 0 and opcaoValor 0; otherwise the marker is simply removed, so an
// abatement of 0 leaves no phrase behind.
QString SubstituiValorAbatimento(const QString& texto, double abatimento, bool porExtenso, int opcaoValor)
{
    QString valor;
    if (!porExtenso)
        valor = formata(QStringLiteral(",0.00"), abatimento);
    else if (abatimento > 0 && opcaoValor == 0)
        valor = QStringLiteral(" Conceder Abatimento de R$") + formata(QStringLiteral(",0.00"), abatimento)
            + QStringLiteral(" sobre o Valor do Título");
    return substitui(texto, QStringLiteral("<valor abatimento>"), valor);
}

// This marker has an underscore; the one with a space belongs to SubstituiMulta. Both receive the
// same amount.
QString SubstituiValorMulta(const QString& texto, double valorMulta)
{
    return substitui(texto, QStringLiteral("<valor_multa>"), formata(QStringLiteral("####0.00"), valorMulta));
}

// With porExtenso, 5 days gives "Sujeito a Protesto após 5 dias do Vencimento" and 0 removes the
// marker. Without it, 0 is written as "0".
QString SubstituiDiasProtesto(const QString& texto, double dias, bool porExtenso)
{
    QString valor;
    if (!porExtenso)
        valor = numeroPadrao(dias);
    else if (dias > 0)
        valor = QStringLiteral("Sujeito a Protesto após ") + numeroPadrao(dias) + QStringLiteral(" dias do Vencimento");
    return substitui(texto, QStringLiteral("<dias protesto>"), valor);
}

// The markers are matched with their angle brackets, so "<multa>" does not hit the end of "<valor
// multa>" and the order of the steps is free.
QString SubstituiMulta(const QString& texto, double valorMulta, double multa)
{
    QString t = substitui(texto, QStringLiteral("<valor multa>"), formata(QStringLiteral("####0.00"), valorMulta));
    t = substitui(t, QStringLiteral("<multa>"), formata(QStringLiteral("####0.00"), multa));
    return substitui(t, QStringLiteral("<percentual multa>"), formata(QStringLiteral("####0.00"), multa));
}

QString SubstituiMoraDiaria(const QString& texto, double moraDiaria, double percentualMoraDiaria)
{
    const QString t = substitui(texto, QStringLiteral("<valor mora diaria>"), formata(QStringLiteral("####0.00"), moraDiaria));
    return substitui(t, QStringLiteral("<percentual mora diaria>"), formata(QStringLiteral("####0.00"), percentualMoraDiaria));
}

QString SubstituiDesconto(const QString& texto, double valorDesconto, double desconto)
{
    const QString t = substitui(texto, QStringLiteral("<valor desconto>"), formata(QStringLiteral("####0.00"), valorDesconto));
    return substitui(t, QStringLiteral("<percentual desconto>"), formata(QStringLiteral("####0.00"), desconto));
}

// An invalid date removes the marker instead of printing a placeholder date.
QString SubstituiDataDesconto(const QString& texto, const QDate& data)
{
    return substitui(texto, QStringLiteral("<data desconto>"), data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

QString SubstituiDataProtesto(const QString& texto, const QDate& data)
{
    return substitui(texto, QStringLiteral("<data protesto>"), data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// Applies the replacements one after another, each on the result of the one before. The two flags
// tell the caller that a marker was there, even if it was replaced by empty text.
Observacao SubstituiVariaveis(const QString& original, const ValoresTitulo& v, bool porExtenso, int opcaoValor)
{
    Observacao r;
    QString t = SubstituiBuscas(original, v.SequencialTitulo);
    // Must be tested before the next step, which removes the marker; the same holds for
    // tinhaDiasProtesto below.
    r.tinhaAbatimento = t.contains(QStringLiteral("<valor abatimento>"));
    t = SubstituiValorAbatimento(t, v.DescontoAbatimento, porExtenso, opcaoValor);
    t = SubstituiValorMulta(t, v.ValorMulta);
    r.tinhaDiasProtesto = t.contains(QStringLiteral("<dias protesto>"));
    t = SubstituiDiasProtesto(t, v.DiasProtesto, porExtenso);
    t = SubstituiMulta(t, v.ValorMulta, v.Multa);
    t = SubstituiMoraDiaria(t, v.MoraDiaria, v.PercentualMoraDiaria);
    t = SubstituiDesconto(t, v.ValorDesconto, v.Desconto);
    t = SubstituiDataDesconto(t, v.DataDesconto);
    t = SubstituiDataProtesto(t, v.DataProtesto);
    r.texto = t;
    return r;
}

// Appends to the caller's list and changes especie only in the branches that assign it, so the
// caller must set a starting value for it.
void AdicionaInstrucoesFixas(const ContextoInstrucoes& c, QStringList& ins, gb::TEspecieDocumento& especie)
{
    const QString branco = QStringLiteral("  ");
    const bool correspondente320 = c.bancoCorrespondente == QLatin1String("320");
    if (c.metodo == QLatin1String("METODO_B") && c.empresaLocal == 1) {
        ins << branco;
        // The limit is strict: 300.00 gets 20 days and 300.01 gets 5.
        if (!c.loteLaser)
            ins << (c.valor > 300 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                  : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"));
        ins << branco << QStringLiteral("C.N.P.J./CEDENTE - ") + c.cgcCedente << branco;
        // From an empty list and outside a laser batch, the client line comes eighth without an
        // observation and sixth with one.
        if (!c.observacaoAdicionada)
            ins << branco << branco;
        ins << QStringLiteral("(") + c.codigoClienteRepresentante + QStringLiteral(") (NF: ") + c.notaSaida + QStringLiteral(")");
    } else {
        if (c.metodo == QLatin1String("METODO_H") && c.banco == 107
            && (c.metodo != QLatin1String("METODO_E") || c.observacaoAdicionada)) {
            especie = gb::TEspecieDocumento::edFatura;
            // Option 2 leaves out the late charge here and in the branches below.
            if (c.opcaoValor != 2)
                ins << QStringLiteral("Após o vencimento cobrar R$") + formata(QStringLiteral(",0.00"), c.valor * c.multa)
                           + QStringLiteral(" diários, referentes a mora.");
            ins << QStringLiteral("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
        }
        if (c.metodo == QLatin1String("METODO_E") && !c.observacaoAdicionada) {
            const QString multa = numeroPadrao(c.multa);
            // The order of these tests decides the text: bank 453 wins over a laser batch, and a
            // laser batch over the test for correspondent 320.
            if (c.banco == 453) {
                especie = gb::TEspecieDocumento::edFatura;
                if (c.opcaoValor != 2)
                    ins << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                ins << QStringLiteral("Sujeito a protesto apos 05 dias do vencimento");
            } else if (c.loteLaser) {
                ins << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                // Skipped when the observation already covers the protest term, so the boleto does
                // not state two.
                if (!c.observacaoDiasProtesto)
                    ins << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
                ins << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
            } else if (!correspondente320) {
                especie = gb::TEspecieDocumento::edFatura;
                // Bank 1 gets the document type set above but no sentences.
                if (c.banco != 1) {
                    if (c.opcaoValor != 2)
                        ins << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                    ins << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
                    if (!c.observacaoDiasProtesto)
                        ins << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
                }
            }
        }
    }
    if (c.opcaoValor == 2 && !c.loteLaser) {
        ins << QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
        ins << QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    }
}

// Cuts the text into sentences at each period and returns exactly maximo items. "Pagar no banco.
// Nao dobrar." with 4 gives those two sentences and two empty lines.
QStringList FrasesObservacao(const QString& original, int maximo)
{
    QString texto = original;
    texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QStringList linhas;
    for (int i = 0; i < maximo; ++i) {
        const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
        // With no period left the text stops changing, so the remaining passes add empty lines up
        // to maximo.
        if (ponto < 0) {
            linhas << QString();
            continue;
        }
        // Trimmed before the cut, so leading spaces do not use up the 70 characters. The removal
        // below works on the uncut position, so the excess of a long sentence does not spill into
        // the next line.
        linhas << texto.left(ponto + 1).trimmed().left(70);
        texto.remove(0, ponto + 1);
    }
    return linhas;
}

// Gives eight lines in either case. An observation with visible text replaces the instructions
// entirely; a blank one lets them through. Three instructions become three lines and five empty
// ones, and of ten the last two are dropped.
QStringList LinhasGravadas(const QString& observacao, const QStringList& instrucoes)
{
    if (!observacao.trimmed().isEmpty())
        return FrasesObservacao(observacao, 8);
    QStringList linhas;
    for (int i = 0; i < 8; ++i)
        linhas << (i < instrucoes.size() ? instrucoes[i].left(70) : QString());
    return linhas;
}

} // namespace boleto
