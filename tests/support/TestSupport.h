#pragma once
// What every test executable shares: the headless application, a temporary folder per
// test, and a registry of set-up hooks through which the fixture libraries plug in
// (the embedded database, the scripted dialog double) without the main knowing them.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace korva::test {

// A folder that exists for the life of the object and is removed with it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    QString path() const;
    QString file(const QString& name) const;   // absolute path of a file inside it

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Sets an environment variable (a null value: unsets it) for the life of the object and puts
// back what was there.
class Variavel {
public:
    Variavel(const char* nome, const QString& valor);
    ~Variavel();
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    const char* m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

// Hooks run before and after every test case, in registration order (after: reverse).
// Register from a static initialiser of a fixture's source file.
struct Hook {
    std::function<void()> before;
    std::function<void()> after;
};
int registerHook(Hook hook);

QString sourceDir();   // the repository checkout, for fixtures kept under tests/
QString binaryDir();   // the build folder, for built tools the tests run

} // namespace korva::test
