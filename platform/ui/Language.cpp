/*
 * Switches a window's texts between three languages. A language set on the dispatcher runs its
 * listeners; each LanguageTable is one and rewrites its window from its own map. Writing goes
 * through applyOne, which prefers a registered applier and otherwise finds the component by name.
 * Numbered strings are only looked up when asked for. Qt's own translation sits apart in one
 * static translator and is changed by its own calls.
 */
#include "platform/ui/Language.h"

#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <memory>

namespace platform::ui {

void LanguageDispatcher::setLanguage(int language)
{
    const Language l = language == 2 ? Language::Spanish
                     : language == 3 ? Language::English
                                     : Language::Portuguese;
    if (l == m_language)
        return;
    // Stored before the calls, since LanguageTable::apply reads the language back from the
    // dispatcher and ignores the argument.
    m_language = l;
    auto listeners = m_listeners;   // a listener may unsubscribe while we call
    // The live map decides: a listener removed by an earlier one in this round is skipped, and one
    // added meanwhile waits for the next change.
    for (auto& [id, f] : listeners)
        if (m_listeners.count(id))
            f(l);
}

int LanguageDispatcher::subscribe(std::function<void(Language)> listener)
{
    // Ids only count up, so a removed listener's id is not handed to a later one.
    const int id = m_next++;
    m_listeners[id] = std::move(listener);
    return id;
}

void LanguageDispatcher::unsubscribe(int id)
{
    m_listeners.erase(id);
}

LanguageDispatcher& languageDispatcher()
{
    static LanguageDispatcher d;
    return d;
}

bool setCaptionOf(QObject* o, const QString& caption)
{
    // Tested first because a tab sheet is also a QWidget; TabSheet has no Q_OBJECT, hence
    // dynamic_cast.
    if (auto* tab = dynamic_cast<TabSheet*>(o)) {
        tab->setCaption(caption);
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) {
        w->setWindowTitle(caption);
        return true;
    }
    if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(caption);
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(caption);
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(caption);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(caption);
        return true;
    }
    return false;
}

LanguageTable::LanguageTable(QObject* window, const QString& name, LanguageDispatcher& dispatcher)
    : QObject(window), m_window(window), m_dispatcher(dispatcher)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TsiLang");
    m_subscription = m_dispatcher.subscribe([this](Language) { apply(); });
}

LanguageTable::~LanguageTable()
{
    // The listener captures this, so it must leave the dispatcher before the table is gone; the
    // dispatcher has to outlive the table.
    m_dispatcher.unsubscribe(m_subscription);
}

void LanguageTable::setText(const QString& component, const QString& property, const QString& portuguese,
                            const QString& spanish, const QString& english)
{
    m_texts[{component, property}] = {portuguese, spanish, english};
    applyOne(component, property, text(component, property));
}

void LanguageTable::setString(int id, const QString& portuguese, const QString& spanish, const QString& english)
{
    m_strings[id] = {portuguese, spanish, english};
}

QString LanguageTable::pick(const Texts& t, Language l)
{
    // Language starts at 1 and the array at 0: English (3) reads t[2] and, if that is empty, gives
    // t[0].
    const QString& s = t[size_t(int(l) - 1)];
    return s.isEmpty() ? t[0] : s;
}

QString LanguageTable::text(const QString& component, const QString& property) const
{
    auto it = m_texts.find({component, property});
    return it == m_texts.end() ? QString() : pick(it->second, language());
}

QString LanguageTable::string(int id) const
{
    auto it = m_strings.find(id);
    return it == m_strings.end() ? QString() : pick(it->second, language());
}

void LanguageTable::setApplier(const QString& component, const QString& property,
                               std::function<void(const QString&)> apply)
{
    m_appliers[{component, property}] = std::move(apply);
    // Makes the order of setText and setApplier irrelevant: a text already stored is written now,
    // a later one reaches the applier through applyOne.
    const QString t = text(component, property);
    if (!t.isNull() && m_appliers[{component, property}])
        m_appliers[{component, property}](t);
}

void LanguageTable::applyOne(const QString& component, const QString& property, const QString& value)
{
    if (auto it = m_appliers.find({component, property}); it != m_appliers.end() && it->second) {
        it->second(value);
        return;
    }
    QObject* target = component == m_window->objectName() ? m_window : findComponent(m_window, component);
    // A component not found is passed over; its text stays in m_texts and is tried again by the
    // next apply().
    if (!target)
        return;
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        setCaptionOf(target, value);
    } else if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        if (auto* w = qobject_cast<QWidget*>(target))
            w->setToolTip(value);
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setToolTip(value);
    } else if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0
               && target->metaObject()->indexOfProperty("text") >= 0) {
        target->setProperty("text", value);
    } else {
        // Any other name goes to Qt as written, so here upper and lower case count.
        target->setProperty(property.toUtf8().constData(), value);
    }
}

void LanguageTable::apply()
{
    for (const auto& [key, texts] : m_texts)
        applyOne(key.first, key.second, pick(texts, language()));
}

namespace {
std::unique_ptr<QTranslator>& qtTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}
} // namespace

void unloadQtTranslations()
{
    if (qtTranslator()) {
        QCoreApplication::removeTranslator(qtTranslator().get());
        qtTranslator().reset();
    }
}

bool loadQtTranslations(Language language)
{
    // Done first, so that English or a file that fails to load leaves Qt's built-in texts in
    // force.
    unloadQtTranslations();
    const char* file = language == Language::Portuguese ? "qtbase_pt_BR" : language == Language::Spanish ? "qtbase_es" : nullptr;
    if (!file)
        return true;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(QString::fromLatin1(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application does not take ownership; the static pointer keeps the translator alive while
    // it is installed.
    QCoreApplication::installTranslator(t.get());
    qtTranslator() = std::move(t);
    return true;
}

} // namespace platform::ui
