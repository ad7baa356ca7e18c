/*
 * Keeps captions in a map keyed by section and key, both lower-cased when stored and when looked
 * up. loadIni parses the whole file into a separate map and then lays it over the captions in
 * force. Captions the file does not name therefore stay, and a key repeated in the file takes its
 * last value.
 */
#include "platform/ui/Localizer.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace platform::ui {

Localizer& localizer()
{
    static Localizer l;
    return l;
}

void Localizer::clear()
{
    m_captions.clear();
}

void Localizer::set(const QString& section, const QString& key, const QString& caption)
{
    m_captions[{section.trimmed().toLower(), key.trimmed().toLower()}] = caption;
}

QString Localizer::text(const QString& section, const QString& key, const QString& fallback) const
{
    auto it = m_captions.find({section.toLower(), key.toLower()});
    return it == m_captions.end() ? fallback : it->second;
}

bool Localizer::loadIni(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Stateless makes a sequence cut off at the end of the file an error too, which leads to the
    // Latin-1 reading.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8(bytes);
    if (utf8.hasError())
        content = QString::fromLatin1(bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    QString section;
    std::map<std::pair<QString, QString>, QString> read;
    for (QString line : content.split(QLatin1Char('\n'))) {
        // Trimming also takes the carriage return of Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // Only the first "=" splits: "A=b=c" gives key "a" with "b=c". A line without one, or with
        // nothing before it, is skipped.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        read[{section, line.left(eq).trimmed().toLower()}] = value;
    }
    for (auto& [k, v] : read)
        m_captions[k] = v;
    return true;
}

} // namespace platform::ui
