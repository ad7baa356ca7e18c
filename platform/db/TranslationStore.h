#pragma once
// Translations kept across processes. A program that runs the same statements against the
// same schema at every start (korva-host's import) reads their translations from the user's
// cache folder instead of translating them again. Internal to the layer (SqliteBackend.cpp
// drives it); a program turns it on with keepTranslationsAcrossProcesses.
//
// A kept translation is found by its text inside the file of an identity: a digest of all
// else a translation depends on (the schema of every file of the connection with its
// version numbers, the registered schemas and routines, SQLite's and Qt's versions and the
// build of the translator). A file of another identity is another file; a damaged one reads as empty
// and is written anew.
#include "platform/db/Dialect.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace platform::db {

// Connections opened from now on keep their translations in the user's cache folder
// (korva-host/traducoes). Off unless a program turns it on.
void keepTranslationsAcrossProcesses(bool on);
bool translationsKeptAcrossProcesses();

// The build of the translator: the GNU build ID of the program or library it is linked
// into; empty when it has none (nothing is kept then).
QByteArray translatorBuild();

// A translation as bytes, and back (false for bytes that are not one).
QByteArray encodeTranslation(const dialect::Translation& t);
bool decodeTranslation(const QByteArray& bytes, dialect::Translation& t);

// A BLAKE2b digest of a run of values, each framed by its length (an identity).
class IdentityDigest {
public:
    IdentityDigest();
    ~IdentityDigest();
    IdentityDigest(const IdentityDigest&) = delete;
    IdentityDigest& operator=(const IdentityDigest&) = delete;
    void add(const char* bytes, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    QByteArray result();   // 32 bytes, once

private:
    void* m_context;
    bool m_ok;
};

class TranslationStore {
public:
    // The translations of `identity` (32 bytes), in its file in `folder`.
    TranslationStore(QString folder, QByteArray identity);

    // The user's cache folder for them; empty when the user has none.
    static QString defaultFolder();
    // Whether a translation may be kept: none that carries a secret (a role's password)
    // and none numbered by its process (the row sequences of NEXTVAL, the temp tables of
    // TABLE(...)), whose numbers another process hands out again.
    static bool keepable(const QString& sql, const dialect::Translation& t);

    const QByteArray& identity() const { return m_identity; }
    QString file() const;
    // The kept translation of the text; the file is read at the first question.
    std::optional<dialect::Translation> find(const QString& sql);
    // A translation this process made, written by save() when keepable.
    void add(const QString& sql, const dialect::Translation& t);
    bool hasNew() const { return !m_new.isEmpty(); }
    // Writes the file: what it holds now with the new translations, into a file of this
    // process renamed over it (a reader sees the old file or the new one). False when
    // nothing was written.
    bool save();

private:
    QHash<QString, QByteArray> read() const;

    QString m_folder;
    QByteArray m_identity;
    bool m_loaded = false;
    QHash<QString, QByteArray> m_kept;   // text -> encoded translation, from the file
    QHash<QString, QByteArray> m_new;    // made by this process
};

} // namespace platform::db
