/*
 * Cuts a bar code text into column values by a configured list of positions and lengths, and
 * formats such values for display. SeparaCampos works all or nothing: it returns either the values
 * in order of first appearance or an error text with no values. Numbers pass through a
 * decimal-comma text form both when pieces are joined and when they are shown.
 */
#include "payables/GradeBoleto.h"

#include <QHash>
#include <cmath>

namespace GradeBoleto {

QString MsgQuantidadeInsuficiente(int ultimaPosicao, int tamanhoTexto)
{
    return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\r"
                          "Existem campos parametrizados que vão até a posição %1 e o código de barras informado possui apenas %2 posições.")
        .arg(ultimaPosicao)
        .arg(tamanhoTexto);
}

QString MsgValorNaoNumerico() { return QStringLiteral("Atenção! O valor do documento no Código de Barra não é numérico!"); }
QString MsgCampoNaoNumerico(const QString& nomeCampo)
{
    return QStringLiteral("Atenção! O campo %1 no Código de Barra não é numérico!").arg(nomeCampo);
}

namespace {
QString comDuasCasas(double v)
{
    // "0.##" with the decimal comma.
    QString s = QString::number(std::round(v * 100) / 100, 'f', 2);
    while (s.endsWith(u'0')) s.chop(1);
    // Stripping zeros stops at the point, so 100.00 becomes 100 and 12.50 becomes 12,5.
    if (s.endsWith(u'.')) s.chop(1);
    return s.replace(u'.', u',');
}
double numeroBrasileiro(const QString& s, bool* ok)
{
    QString t = s;
    t.replace(u',', u'.');
    return t.toDouble(ok);
}
} // namespace

Separacao SeparaCampos(const QString& texto, const QList<CampoConfig>& campos,
                       const std::function<bool(const QString&)>& ehNumerico)
{
    Separacao r;
    // Positions count from 1, so a field at 10 with length 5 ends at 14.
    for (const CampoConfig& c : campos) r.ultimaPosicao = std::max(r.ultimaPosicao, c.posicao + c.tamanho - 1);
    if (campos.isEmpty()) return r;
    if (texto.size() < r.ultimaPosicao) {
        r.erro = MsgQuantidadeInsuficiente(r.ultimaPosicao, int(texto.size()));
        return r;
    }
    // Maps a column to its index in r.valores, so a column configured several times is joined in
    // list order.
    QHash<QString, int> indice;
    for (const CampoConfig& c : campos) {
        const QString pedaco = texto.mid(c.posicao - 1, c.tamanho);
        const auto achou = indice.constFind(c.nomeCampo);
        if (achou == indice.cend()) {
            QVariant valor = pedaco;
            if (c.nomeCampo == QLatin1String("VALOR_DOCUMENTO")) {
                bool ok = false;
                const qlonglong centavos = pedaco.toLongLong(&ok);
                if (!ok || pedaco.isEmpty()) {
                    r.erro = MsgValorNaoNumerico();
                    r.valores.clear();
                    return r;
                }
                // The amount is read as whole cents: 0000012345 gives 123.45.
                valor = centavos / 100.0;
            } else if (ehNumerico(c.nomeCampo)) {
                // A numeric column takes a number or nothing: a piece that is none refuses the
                // whole text here, before any column is written.
                bool ok = false;
                const double v = pedaco.toDouble(&ok);
                if (pedaco.isEmpty())
                    valor = QVariant();
                else if (!ok || !std::isfinite(v)) {
                    r.erro = MsgCampoNaoNumerico(c.nomeCampo);
                    r.valores.clear();
                    return r;
                } else
                    valor = v;
            }
            indice.insert(c.nomeCampo, int(r.valores.size()));
            r.valores.append({c.nomeCampo, valor});
            continue;
        }
        QVariant& atual = r.valores[*achou].second;
        if (ehNumerico(c.nomeCampo)) {
            bool ok = false;
            // Joins digits, not sums: 12 followed by 034 gives 12034. A null first piece counts as
            // 0, so 34 after it gives 34.
            const double v = numeroBrasileiro(comDuasCasas(atual.toDouble()) + pedaco, &ok);
            if (!ok || !std::isfinite(v)) {
                r.erro = c.nomeCampo == QLatin1String("VALOR_DOCUMENTO") ? MsgValorNaoNumerico() : MsgCampoNaoNumerico(c.nomeCampo);
                r.valores.clear();
                return r;
            }
            atual = v;
        } else {
            atual = atual.toString() + pedaco;
        }
    }
    return r;
}

// An invalid or null value gives an empty text, so it stays distinct from a numeric zero, shown as
// 0.
QString TextoDoValor(const QVariant& valor, bool numerico)
{
    if (!valor.isValid() || valor.isNull()) return {};
    if (numerico) return comDuasCasas(valor.toDouble());
    return valor.toString();
}

} // namespace GradeBoleto
