#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QHash>

namespace {

using Linha = std::optional<std::vector<QVariant>>;

// The answers of the refresh running now (it runs to its end on the window's thread), null
// outside one. The key is the statement followed by each value's type, whether it is null
// and its bits (a number) or its text.
QHash<QByteArray, Linha>* respostasDaRenovacao = nullptr;

template <typename T>
void acrescenta(QByteArray& k, const T& v)
{
    k.append(reinterpret_cast<const char*>(&v), sizeof v);
}

QByteArray chaveDaLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    QByteArray k;
    k.reserve(sql.size() * 2 + qsizetype(valores.size()) * 16);
    acrescenta(k, sql.size());
    k.append(reinterpret_cast<const char*>(sql.constData()), sql.size() * qsizetype(sizeof(QChar)));
    for (const QVariant& v : valores) {
        const int tipo = v.typeId();
        const bool nulo = v.isNull();
        acrescenta(k, tipo);
        acrescenta(k, nulo);
        if (nulo)
            continue;
        switch (tipo) {
        case QMetaType::Double: acrescenta(k, v.toDouble()); break;
        case QMetaType::Int: acrescenta(k, v.toInt()); break;
        case QMetaType::LongLong: acrescenta(k, v.toLongLong()); break;
        case QMetaType::Bool: acrescenta(k, v.toBool()); break;
        default: {
            const QString texto = v.toString();
            acrescenta(k, texto.size());
            k.append(reinterpret_cast<const char*>(texto.constData()), texto.size() * qsizetype(sizeof(QChar)));
        }
        }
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
        respostasDaRenovacao = new QHash<QByteArray, Linha>;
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
    const QByteArray k = chaveDaLinha(sql, valores);
    auto it = respostasDaRenovacao->constFind(k);
    if (it == respostasDaRenovacao->constEnd())
        it = respostasDaRenovacao->insert(k, leLinha(sql, valores));
    return it.value();
}
