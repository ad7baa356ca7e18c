#pragma once
// User-interface language: one dispatcher (1 Portuguese, 2 Spanish, 3 English) and a text
// table per window, keyed by component name and property, plus numbered strings (IDS_n).
// A table applies its texts when created and again at every change of the dispatcher's
// language; a text missing in the active language falls back to Portuguese.
//
//     auto* siLang = new LanguageTable(this, "siLang_F_DetailGrid5");
//     siLang->setText("B_Grava", "Caption", "&Grava", "&Graba", "&Save");
//     siLang->setString(1, "Dados alterados. Deseja gravar o registro?",
//                       "Desea gravar el registro?", "Do you save record?");
//     dialogs().confirm(siLang->string(1), Buttons::YesNoCancel);
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <map>

namespace platform::ui {

enum class Language : int { Portuguese = 1, Spanish = 2, English = 3 };

class LanguageDispatcher {
public:
    LanguageDispatcher() = default;
    LanguageDispatcher(const LanguageDispatcher&) = delete;
    LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

    Language language() const { return m_language; }
    // Values outside 1..3 (the session parameter may hold anything) choose Portuguese.
    void setLanguage(int language);
    void setLanguage(Language language) { setLanguage(int(language)); }

    int subscribe(std::function<void(Language)> listener);
    void unsubscribe(int id);

private:
    Language m_language = Language::Portuguese;
    std::map<int, std::function<void(Language)>> m_listeners;
    int m_next = 1;
};

// The library's dispatcher.
LanguageDispatcher& languageDispatcher();

class LanguageTable : public QObject {
public:
    LanguageTable(QObject* window, const QString& name = {},
                  LanguageDispatcher& dispatcher = languageDispatcher());
    ~LanguageTable() override;

    // Texts of a component's property ("Caption", "Hint", "Text", or any Qt property).
    // An empty text in a language means "not translated".
    void setText(const QString& component, const QString& property, const QString& portuguese,
                 const QString& spanish = {}, const QString& english = {});
    void setString(int id, const QString& portuguese, const QString& spanish = {},
                   const QString& english = {});

    QString text(const QString& component, const QString& property) const;
    QString string(int id) const;   // IDS_n in the active language

    // Writes a property that is not a Qt property (a grid column's caption...).
    void setApplier(const QString& component, const QString& property,
                    std::function<void(const QString&)> apply);

    Language language() const { return m_dispatcher.language(); }
    void apply();   // writes every text of the active language into the window

private:
    using Texts = std::array<QString, 3>;
    static QString pick(const Texts& t, Language l);
    void applyOne(const QString& component, const QString& property, const QString& value);

    QObject* m_window;
    LanguageDispatcher& m_dispatcher;
    int m_subscription = 0;
    std::map<std::pair<QString, QString>, Texts> m_texts;
    std::map<int, Texts> m_strings;
    std::map<std::pair<QString, QString>, std::function<void(const QString&)>> m_appliers;
};

// Qt's own texts (standard buttons, file dialogs, the context menu of text boxes) in the
// language, from Qt's installed translations: Brazilian Portuguese, Spanish, or Qt's own
// English. Replaces the translation loaded before; false when the file for the language is
// not installed (Qt's English stays). unloadQtTranslations() removes it.
bool loadQtTranslations(Language language);
void unloadQtTranslations();

// Writes a caption into any of our controls: window title, label, button, group box,
// tab sheet, menu entry; false when the object has no caption.
bool setCaptionOf(QObject* object, const QString& caption);

} // namespace platform::ui
