#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QHash>

namespace {

using Linha = std::optional<std::vector<QVariant>>;

// The answers of the refresh running now (it runs to its end on the window's thread), null
// outside one.
QHash<QString, Linha>* respostasDaRenovacao = nullptr;

QString chaveDaLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    QString k = sql;
    for (const QVariant& v : valores) {
        k += QChar(0x1f);
        k += QString::number(v.typeId());
        k += QChar(0x1e);
        k += v.toString();
    }
    return k;
}

Linha leLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = platform::db::mainConnection().prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    if (!st->next())
        return std::nullopt;
    std::vector<QVariant> linha;
    linha.reserve(size_t(st->columnCount()));
    for (int c = 0; c < st->columnCount(); ++c)
        linha.push_back(st->isNull(c) ? QVariant() : st->value(c));
    return linha;
}

} // namespace

RenovacaoDeItens::RenovacaoDeItens()
{
    if (!respostasDaRenovacao) {
        respostasDaRenovacao = new QHash<QString, Linha>;
        m_dona = true;
    }
}

RenovacaoDeItens::~RenovacaoDeItens()
{
    if (m_dona) {
        delete respostasDaRenovacao;
        respostasDaRenovacao = nullptr;
    }
}

std::optional<std::vector<QVariant>> linhaDeReferencia(const QString& sql, const std::vector<QVariant>& valores)
{
    if (!respostasDaRenovacao)
        return leLinha(sql, valores);
    const QString k = chaveDaLinha(sql, valores);
    auto it = respostasDaRenovacao->constFind(k);
    if (it == respostasDaRenovacao->constEnd())
        it = respostasDaRenovacao->insert(k, leLinha(sql, valores));
    return it.value();
}
