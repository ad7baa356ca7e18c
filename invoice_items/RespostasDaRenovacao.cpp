/*
 * Remembers the first row of reference queries while a refresh of items runs, so that equal reads
 * reach the database once. A RenovacaoDeItens object opens the store and its destruction discards
 * it; in between, linhaDeReferencia answers from the store and adds what it lacks, and
 * antecipaLinhasDeReferencia can fill it beforehand in batches. Without such an object reads go
 * straight to the database and nothing is kept.
 */
#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include <cstring>

namespace {

using Linha = std::optional<std::vector<QVariant>>;

// The answers of the refresh running now (it runs to its end on the window's thread), null
// outside one. The key is the statement followed by each value's type, whether it is null
// and its bits (a number) or its text.
QHash<QByteArray, Linha>* respostasDaRenovacao = nullptr;

// Copies the value's bytes at p and returns the position after them, so calls can be chained; the
// caller guarantees the room.
template <typename T>
char* poeNaChave(char* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}

// The statement and each text are preceded by their length, so neighbouring pieces cannot run
// together into another key. The type is part of the key: integer 5 and double 5 are separate
// entries.
QByteArray chaveDaLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    // Each value's fixed part (type, null flag, number) goes in with one append: the refresh
    // builds a key for every reference read of every item.
    QByteArray k;
    k.reserve(sql.size() * 2 + qsizetype(valores.size()) * 16 + qsizetype(sizeof(qsizetype)));
    // Sized for the largest fixed part, a type, a null flag and one number or length; text goes
    // straight to the key and never passes through here.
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

// Reads only the first row. No row gives nullopt, which differs from a row whose columns are all
// null.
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

// Loads the rows of many value sets of one statement with few round trips. The statement's
// parameters must be numbered from :1, in the order of each set's values.
void antecipaLinhasDeReferencia(const QString& sql, const std::vector<std::vector<QVariant>>& valores)
{
    if (!respostasDaRenovacao || valores.empty())
        return;
    // Holds pointers into valores, which must stay unchanged during the call. Sets already stored
    // or repeated in the list are left out.
    std::vector<const std::vector<QVariant>*> faltam;
    QSet<QByteArray> vistas;
    for (const std::vector<QVariant>& v : valores) {
        const QByteArray k = chaveDaLinha(sql, v);
        if (!respostasDaRenovacao->contains(k) && !vistas.contains(k)) {
            vistas.insert(k);
            faltam.push_back(&v);
        }
    }
    static const QRegularExpression parametro(QStringLiteral(":(\\d+)"));
    const size_t porComando = 40;
    for (size_t inicio = 0; inicio < faltam.size(); inicio += porComando) {
        const size_t fim = std::min(faltam.size(), inicio + porComando);
        // Each set's rows tagged with its place: SELECT 0, X.* FROM (sql) X UNION ALL SELECT 1, ...
        QStringList partes;
        std::vector<QVariant> todos;
        for (size_t i = inicio; i < fim; ++i) {
            const int desloca = int(todos.size());
            QString texto = sql;
            QString renumerado;
            qsizetype de = 0;
            for (auto m = parametro.globalMatch(texto); m.hasNext();) {
                const auto p = m.next();
                renumerado += texto.mid(de, p.capturedStart() - de) + u':' + QString::number(p.captured(1).toInt() + desloca);
                de = p.capturedEnd();
            }
            renumerado += texto.mid(de);
            partes << QStringLiteral("SELECT %1 LUGAR_ANTECIPADO, X.* FROM (%2) X").arg(i - inicio).arg(renumerado);
            todos.insert(todos.end(), faltam[i]->begin(), faltam[i]->end());
        }
        std::vector<Linha> lidas(fim - inicio);
        std::vector<bool> variasLinhas(fim - inicio, false);   // left to be read when asked
        try {
            auto st = platform::db::mainConnection().prepare(partes.join(QStringLiteral(" UNION ALL ")));
            for (size_t i = 0; i < todos.size(); ++i)
                st->bind(int(i), todos[i]);
            st->execute();
            while (st->next()) {
                const qint64 lugar = st->asInt64(0);
                if (lugar < 0 || size_t(lugar) >= lidas.size())
                    continue;
                // A second row for the same set leaves it out of the store, because the union need
                // not keep the order that decides which row a single read returns first.
                if (lidas[size_t(lugar)]) {
                    variasLinhas[size_t(lugar)] = true;
                    continue;
                }
                std::vector<QVariant> linha;
                for (int c = 1; c < st->columnCount(); ++c)
                    linha.push_back(st->isNull(c) ? QVariant() : st->value(c));
                lidas[size_t(lugar)] = std::move(linha);
            }
        } catch (const platform::db::ConnectionLost&) {
            throw;
        } catch (const platform::db::Error&) {
            continue;
        }
        // A set that returned nothing is stored as nullopt, so the absence is remembered too and
        // not queried again.
        for (size_t i = inicio; i < fim; ++i)
            if (!variasLinhas[i - inicio])
                respostasDaRenovacao->insert(chaveDaLinha(sql, *faltam[i]), std::move(lidas[i - inicio]));
    }
}

// Only the object that finds no store creates and owns it; a nested one shares the outer store and
// leaves it in place when destroyed.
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
    // The read finishes before the insert, so if it throws, nothing is stored and a later call
    // tries again.
    if (it == respostasDaRenovacao->constEnd())
        it = respostasDaRenovacao->insert(k, leLinha(sql, valores));
    return it.value();
}
