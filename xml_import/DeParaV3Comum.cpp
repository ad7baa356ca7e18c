/*
 * Runs the mapping window's selects and turns document text into numbers and dates. While a
 * PassagemDeMapeamento lives, the lookups that are handed its answer store query the database once
 * per distinct SQL text and values, then answer from memory; handed a null store, they query each
 * time. The rest supports the same work: building conditions over typed orders, chaining field and
 * dataset events, and finding dataset columns by name without repeating the search. Failed
 * conversions surface as db::Error naming the document element.
 */
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/RespostasDaPassagem.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Types.h"
#include "platform/text/Format.h"

#include <QDate>

#include <cstring>

namespace xml_import {

using namespace platform;

db::Connection& conexao()
{
    db::Database* d = db::Database::byAlias(QStringLiteral("Data_Base"));
    if (!d)
        throw db::Error(QStringLiteral("Banco de dados Data_Base não está aberto."));
    return d->connection();
}

namespace {

// Keys are the column names in upper case, so callers must look them up that way. The map is
// sorted by key: first() gives the alphabetically first column, not the first selected, and is
// unambiguous only for a one-column select.
QVariantMap linhaAtual(db::Statement& st)
{
    QVariantMap m;
    for (int i = 0; i < st.columnCount(); ++i)
        m.insert(st.columnName(i).toUpper(), st.isNull(i) ? QVariant() : st.value(i));
    return m;
}

// Values are bound by position, valores[0] to the first parameter, so their order must match the
// SQL.
std::unique_ptr<db::Statement> executa(const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = conexao().prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    return st;
}

} // namespace

// An empty optional means no row; a row whose columns are null still comes back as a map.
std::optional<QVariantMap> primeiraLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = executa(sql, valores);
    if (!st->next())
        return std::nullopt;
    return linhaAtual(*st);
}

namespace {
RespostasDaPassagem* g_respostasDaPassagem = nullptr;
}

RespostasDaPassagem* respostasDaPassagem() { return g_respostasDaPassagem; }

// Remembers the store that was current, so a nested pass starts with its own answers and the outer
// one resumes afterwards. Passes must therefore end in reverse order of their start. The pointer
// is a plain global without locking.
PassagemDeMapeamento::PassagemDeMapeamento() : m_anterior(g_respostasDaPassagem) { g_respostasDaPassagem = &m_respostas; }

PassagemDeMapeamento::~PassagemDeMapeamento() { g_respostasDaPassagem = m_anterior; }

QString chaveDaResposta(const QString& texto, const std::vector<QVariant>& valores)
{
    // Each value after its type; a number or a date by its bits (four characters), not its
    // text: the pass builds a key for every lookup of every item. A value's characters go
    // in at once, not one by one.
    QString k;
    k.reserve(texto.size() + 24 * qsizetype(valores.size()));
    k += texto;
    for (const QVariant& v : valores) {
        const int tipo = v.typeId();
        // Seven units is the longest case: separator, two for the type, four for the bits. The int
        // 5 gives 0x1f, the type in two units, then 5, 0, 0, 0.
        char16_t partes[7];
        int n = 0;
        const auto poe16 = [&](quint64 bits, int quantas) {
            for (int i = 0; i < quantas; ++i)
                partes[n++] = char16_t((bits >> (16 * i)) & 0xffff);
        };
        partes[n++] = 0x1f;
        poe16(quint32(tipo), 2);
        bool porTexto = false;
        if (v.isNull() && tipo != QMetaType::QString) {
            partes[n++] = 0x1e;   // a null apart from any value of its type (a text's null is its empty text)
        } else if (tipo == QMetaType::Double) {
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            poe16(bits, 4);
        } else if (tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
            poe16(quint64(v.toLongLong()), 4);
        } else if (tipo == QMetaType::QDate) {
            poe16(quint64(v.toDate().toJulianDay()), 4);
        } else {
            porTexto = true;
        }
        k.append(reinterpret_cast<const QChar*>(partes), n);
        if (porTexto)
            k += v.toString();
    }
    return k;
}

// A select that finds nothing is remembered too, as an empty optional. One that throws stores
// nothing, so the next call tries again. Stored answers are not refreshed, so a select on data the
// pass itself changes would keep its first result.
std::optional<QVariantMap> primeiraLinha(RespostasDaPassagem* respostas, const QString& sql,
                                         const std::vector<QVariant>& valores)
{
    if (!respostas)
        return primeiraLinha(sql, valores);
    const QString k = chaveDaResposta(sql, valores);
    const auto achada = respostas->linhas.find(k);
    if (achada != respostas->linhas.end())
        return achada->second;
    return respostas->linhas.emplace(k, primeiraLinha(sql, valores)).first->second;
}

// Takes the first column in select order and keeps nulls as invalid variants, so the result has
// one entry per row.
std::vector<QVariant> primeiraColuna(RespostasDaPassagem* respostas, const QString& sql, const std::vector<QVariant>& valores)
{
    const auto le = [&] {
        auto st = executa(sql, valores);
        std::vector<QVariant> r;
        while (st->next())
            r.push_back(st->isNull(0) ? QVariant() : st->value(0));
        return r;
    };
    if (!respostas)
        return le();
    const QString k = chaveDaResposta(sql, valores);
    const auto achada = respostas->colunas.find(k);
    if (achada != respostas->colunas.end())
        return achada->second;
    return respostas->colunas.emplace(k, le()).first->second;
}

std::vector<QVariantMap> linhas(const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = executa(sql, valores);
    std::vector<QVariantMap> r;
    while (st->next())
        r.push_back(linhaAtual(*st));
    return r;
}

bool nulo(const QVariant& v) { return db::isNull(v); }

// Cuts by position without checking: "2024-03-15T10:00:00" gives "15/03/2024" and an empty text
// gives "//", which dataValida then refuses.
QString dataDoDocumento(const QString& iso)
{
    return iso.mid(8, 2) + u'/' + iso.mid(5, 2) + u'/' + iso.left(4);
}

double valorDoDocumento(const QString& valor, const char* membro)
{
    try {
        return text::XmlAmountToFloat(valor);
    } catch (const text::ConversionError&) {
        throw db::Error(QStringLiteral("O elemento %1 do documento não contém um número válido: \"%2\"")
                            .arg(QString::fromLatin1(membro), valor));
    }
}

QDate dataValida(const QString& ddmmyyyy, const char* membro)
{
    const QDate d = QDate::fromString(ddmmyyyy, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw db::Error(QStringLiteral("O elemento %1 do documento não contém uma data válida: \"%2\"")
                            .arg(QString::fromLatin1(membro), ddmmyyyy));
    return d;
}

// A blank element counts as zero here, while valorDocumentoObrigatorio refuses it.
double valorDocumento(const QString& texto, const QString& membro)
{
    if (texto.trimmed().isEmpty())
        return 0;
    return valorDocumentoObrigatorio(texto, membro);
}

double valorDocumentoObrigatorio(const QString& texto, const QString& membro)
{
    if (texto.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Documento inválido: o valor \"%1\" de %2 não é um número.").arg(texto, membro));
    try {
        // The document's decimal point becomes a comma before conversion: "1234.56" is read as
        // "1234,56". The replacement works on a copy, so the error message can quote the original
        // text.
        return text::StrToFloat(QString(texto).replace(QLatin1Char('.'), QLatin1Char(',')));
    } catch (const text::ConversionError&) {
        throw db::Error(QStringLiteral("Documento inválido: o valor \"%1\" de %2 não é um número.").arg(texto, membro));
    }
}

QStringList ordensDigitadas(const QString& memo)
{
    QStringList r;
    for (const QString& l : memo.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            r << l.trimmed();
    return r;
}

// With quantas 2 and inicio 3 the list is (:3, :4), and the caller must bind "year/number" texts
// at those positions. quantas must be at least 1, since an empty IN list is not valid SQL.
QString condicaoOrdens(int quantas, int inicio)
{
    QStringList m;
    for (int i = 0; i < quantas; ++i)
        m << QStringLiteral(":%1").arg(inicio + i);
    return QStringLiteral("(ic.ano_ordem_compra || '/' || ic.numero_ordem_compra) IN (%1)").arg(m.join(QStringLiteral(", ")));
}

void encadeia(std::function<void(db::Field&)>& slot, std::function<void(db::Field&)> meu)
{
    // Copied before the slot is overwritten; capturing the slot itself would make the new handler
    // call itself. The earlier handler runs first, and if it throws, the new one does not run.
    auto anterior = slot;
    slot = [anterior, meu](db::Field& f) {
        if (anterior)
            anterior(f);
        meu(f);
    };
}

void encadeia(db::Dataset::Event& slot, db::Dataset::Event meu)
{
    auto anterior = slot;
    slot = [anterior, meu](db::Dataset& d) {
        if (anterior)
            anterior(d);
        meu(d);
    };
}

namespace {
// Hashes the address, not the characters. mascara must be a power of two minus one for the mask to
// reach every slot.
size_t lugarDoNome(const char* nome, size_t mascara)
{
    return size_t((quint64(reinterpret_cast<quintptr>(nome)) * 0x9E3779B97F4A7C15ull) >> 32) & mascara;
}
} // namespace

db::Field& campoDoConjunto(db::Dataset& t, const char* nome)
{
    // The name on the stack (a lookup keeps no copy of it): the pass reads its memory tables'
    // columns by name for every item.
    char16_t buffer[64];
    qsizetype n = 0;
    for (; nome[n] && n < 64; ++n)
        buffer[n] = char16_t(static_cast<unsigned char>(nome[n]));
    if (nome[n])
        return t.fieldByName(QString::fromLatin1(nome));
    return t.fieldByName(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), n));
}

// Names are compared by pointer, so callers should pass string literals: a reused buffer holding
// another name would return the earlier field. A name not found is remembered as null, and the
// kept pointers require that the dataset's fields are not recreated meanwhile.
db::Field* CamposDoConjunto::achado(const char* nome)
{
    if (m_campos.empty())
        m_campos.resize(128);
    size_t mascara = m_campos.size() - 1;
    size_t i = lugarDoNome(nome, mascara);
    for (; m_campos[i].first; i = (i + 1) & mascara)
        if (m_campos[i].first == nome)
            return m_campos[i].second;
    db::Field* f = m_conjunto.findField(QString::fromLatin1(nome));
    // Keeps the table at most half full, so probing always meets an empty slot and ends. With 128
    // slots, the 65th name doubles it to 256.
    if (2 * (m_usados + 1) > m_campos.size()) {
        std::vector<std::pair<const char*, db::Field*>> antigos(2 * m_campos.size());
        antigos.swap(m_campos);
        mascara = m_campos.size() - 1;
        for (const auto& par : antigos)
            if (par.first) {
                size_t k = lugarDoNome(par.first, mascara);
                while (m_campos[k].first)
                    k = (k + 1) & mascara;
                m_campos[k] = par;
            }
        // The slot found earlier belonged to the smaller table, so the new name's place is
        // searched again.
        for (i = lugarDoNome(nome, mascara); m_campos[i].first; i = (i + 1) & mascara) {}
    }
    m_campos[i] = {nome, f};
    ++m_usados;
    return f;
}

db::Field& CamposDoConjunto::operator()(const char* nome)
{
    if (db::Field* f = achado(nome))
        return *f;
    return m_conjunto.fieldByName(QString::fromLatin1(nome));   // raises the layer's error
}

// Leaves an edit in progress untouched and never posts; storing the row stays with the caller.
void emEdicao(db::Dataset& t)
{
    if (!t.isEditing())
        t.edit();
}

} // namespace xml_import
