#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QHash>

#include <cstring>

namespace {

using Linha = std::optional<std::vector<QVariant>>;

// The answers of the refresh running now (it runs to its end on the window's thread), null
// outside one. The key is the statement followed by each value's type, whether it is null
// and its bits (a number) or its text.
QHash<QByteArray, Linha>* respostasDaRenovacao = nullptr;

template <typename T>
char* poeNaChave(char* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}

QByteArray chaveDaLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    // Each value's fixed part (type, null flag, number) goes in with one append: the refresh
    // builds a key for every reference read of every item.
    QByteArray k;
    k.reserve(sql.size() * 2 + qsizetype(valores.size()) * 16 + qsizetype(sizeof(qsizetype)));
    char parte[sizeof(int) + sizeof(bool) + sizeof(qsizetype) + sizeof(double)];
    k.append(parte, poeNaChave(parte, sql.size()) - parte);
    k.append(reinterpret_cast<const char*>(sql.constData()), sql.size() * qsizetype(sizeof(QChar)));
    for (const QVariant& v : valores) {
        const int tipo = v.typeId();
        const bool nulo = v.isNull();
        char* p = poeNaChave(poeNaChave(parte, tipo), nulo);
        QString texto;
        if (!nulo) {
            switch (tipo) {
            case QMetaType::Double: p = poeNaChave(p, v.toDouble()); break;
            case QMetaType::Int: p = poeNaChave(p, v.toInt()); break;
            case QMetaType::LongLong: p = poeNaChave(p, v.toLongLong()); break;
            case QMetaType::Bool: p = poeNaChave(p, v.toBool()); break;
            default:
                texto = v.toString();
                p = poeNaChave(p, texto.size());
            }
        }
        k.append(parte, p - parte);
        if (!texto.isEmpty())
            k.append(reinterpret_cast<const char*>(texto.constData()), texto.size() * qsizetype(sizeof(QChar)));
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
