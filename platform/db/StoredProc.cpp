/*
 * Turns a routine name and a parameter list into one SQL text, runs it and copies the outputs back
 * into the parameters. Both execProc and doOpen go through run, which takes the text from
 * callText, binds by placeholder name and executes; they differ in what becomes of the rows. After
 * a successful run the object is attached to its database, and it detaches on destruction or when
 * the alias is set again.
 */
#include "platform/db/StoredProc.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace platform::db {

namespace {

// An In or InOut parameter that happens to be named RESULT stays an ordinary argument.
bool isResult(const Param& p)
{
    return p.direction() == ParamDirection::Out
           && p.name().compare(QLatin1String("RESULT"), Qt::CaseInsensitive) == 0;
}

bool isRoutineName(const QString& name)
{
    // schema.package.routine: letters, digits, '_', '$', '#' and the dots between.
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')
              || c == QLatin1Char('$') || c == QLatin1Char('#')))
            return false;
    return !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char('.'));
}

} // namespace

StoredProc::~StoredProc()
{
    // The database may have gone or been replaced since the attach, so the pointer is used only if
    // its alias still resolves to that same object.
    if (m_attached && Database::byAlias(m_attachedAlias) == m_attached)
        m_attached->detach(this);
}

void StoredProc::setStoredProcName(const QString& name)
{
    close();
    m_name = name.trimmed();
}

void StoredProc::setDatabaseName(const QString& alias)
{
    close();
    if (m_attached && Database::byAlias(m_attachedAlias) == m_attached)
        m_attached->detach(this);
    m_attached = nullptr;
    m_databaseName = alias;
}

Database& StoredProc::resolveDatabase() const
{
    Database* db = Database::byAlias(m_databaseName);
    if (!db)
        throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(m_databaseName));
    return *db;
}

Database* StoredProc::database() const
{
    return Database::byAlias(m_databaseName);
}

void StoredProc::attachToDatabase()
{
    Database& db = resolveDatabase();
    if (m_attached == &db)
        return;
    db.attach(this);
    m_attached = &db;
    m_attachedAlias = db.alias();
}

QString StoredProc::callText() const
{
    // The name goes into the text, so it must be a plain qualified name and nothing more.
    if (!isRoutineName(m_name))
        throw Error(QStringLiteral("Nome de rotina inválido: '%1'").arg(m_name));
    QStringList args;
    bool function = false;
    for (const Param& p : m_params) {
        // RESULT gets no placeholder, so run finds nothing to bind for it: S.F with P_A and RESULT
        // gives SELECT S.F(:P_A) RESULT FROM DUAL. With no parameters the text is BEGIN S.F();
        // END;.
        if (isResult(p))
            function = true;
        else
            args << QLatin1Char(':') + p.name();
    }
    const QString call = m_name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (function)
        return QStringLiteral("SELECT ") + call + QStringLiteral(" RESULT FROM DUAL");
    return QStringLiteral("BEGIN ") + call + QStringLiteral("; END;");
}

std::unique_ptr<Statement> StoredProc::run()
{
    Database& db = resolveDatabase();
    const QString text = callText();
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    for (int i = 0; i < st->parameterCount(); ++i) {
        const Param* p = m_params.findParam(st->parameterName(i));
        if (!p)
            throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(st->parameterName(i)), text);
        // In and InOut parameters must have a value before the call; an Out one may go in without.
        if (p->direction() != ParamDirection::Out && !p->bound())
            throw Error(QStringLiteral("Parâmetro '%1' sem valor").arg(p->name()), text);
        st->bind(i, p->value(), p->kind(), p->direction());
    }
    st->execute();
    // Reached only when execute did not throw, so a failed call attaches nothing.
    attachToDatabase();
    return st;
}

void StoredProc::execProc()
{
    std::unique_ptr<Statement> st = run();
    for (Param& p : m_params) {
        if (isResult(p)) {
            // The declared kind is read before setValue and put back after it, unless it was
            // Unknown. The value is the first column of the first row, or null when there is no
            // row.
            const FieldKind kind = p.kind();
            p.setValue(st->next() && st->columnCount() > 0 ? st->value(0) : QVariant());
            if (kind != FieldKind::Unknown)
                p.setKind(kind);
            continue;
        }
        if (p.direction() == ParamDirection::In)
            continue;
        const int index = st->parameterIndex(p.name());
        const FieldKind kind = p.kind();
        p.setValue(index < 0 ? QVariant() : st->outValue(index));
        if (kind != FieldKind::Unknown)
            p.setKind(kind);
    }
    st->reset();
}

void StoredProc::doOpen()
{
    std::unique_ptr<Statement> st = run();
    fetchAll(*st);
    for (Param& p : m_params) {
        // RESULT is passed over here: the function's row already went to the dataset through
        // fetchAll.
        if (p.direction() == ParamDirection::In || isResult(p))
            continue;
        const int index = st->parameterIndex(p.name());
        const FieldKind kind = p.kind();
        p.setValue(index < 0 ? QVariant() : st->outValue(index));
        if (kind != FieldKind::Unknown)
            p.setKind(kind);
    }
}

} // namespace platform::db
