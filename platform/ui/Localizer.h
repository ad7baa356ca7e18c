#pragma once
// Captions of the grids and editors (the localizer), loadable from an INI file.
//
// File format ("traducaodevexpress.ini", UTF-8, or Latin-1 when not valid UTF-8):
//     ; comment
//     [Grid]
//     NoData=<Nenhum registro>
//     FilterAll=(Todos)
// One "[section]" line opens a section; "key=value" lines give a caption; keys and section
// names are compared without case; the value runs to the end of the line, trimmed, with
// "\n" standing for a line break. Unknown sections and keys are kept and readable.
// The keys the platform reads are listed in docs/ui.md.
#include <QString>
#include <map>

namespace platform::ui {

class Localizer {
public:
    // Loads a file over the captions in force; false (captions unchanged) when it cannot be read.
    bool loadIni(const QString& path, QString* error = nullptr);
    void clear();
    void set(const QString& section, const QString& key, const QString& caption);
    // The caption, or fallback when the file gave none.
    QString text(const QString& section, const QString& key, const QString& fallback) const;
    int size() const { return int(m_captions.size()); }

private:
    std::map<std::pair<QString, QString>, QString> m_captions;   // lower-case keys
};

Localizer& localizer();   // the library's captions

} // namespace platform::ui
