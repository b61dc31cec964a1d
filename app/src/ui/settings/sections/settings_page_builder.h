#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "config/settings.h"
#include "texts/localized_text.h"

class QLabel;
class QWidget;

namespace varnek {

class SwitchRow;

// The change pattern, copyable into the controls' handlers: a copy of the settings the panel
// was last given, with one edit applied, handed to the change action.
class SettingsEditor {
public:
    SettingsEditor(std::function<const Settings&()> current,
                   std::function<void(const Settings&)> changed)
        : m_current(std::move(current)), m_changed(std::move(changed)) {}

    const Settings& current() const { return m_current(); }
    void edit(const std::function<void(Settings&)>& change) const;
    template <class T>
    void write(T Settings::*field, T value) const {
        edit([field, &value](Settings& next) { next.*field = std::move(value); });
    }

private:
    std::function<const Settings&()> m_current;
    std::function<void(const Settings&)> m_changed;
};

// How the settings panel's main page is put together. The sections add their rows here in
// order; every control shows the panel's settings through a follower, called at once and again
// whenever the panel is given newer settings, and hands an edited copy of them to the change
// action (nothing is checked or written there).
class SettingsPageBuilder {
public:
    struct Item {
        QWidget* widget = nullptr;
        QString sectionTitle;  // set for a section header: it opens a group in the folded form
    };
    // keep: holds a follower for as long as the page is shown.
    SettingsPageBuilder(QWidget& page, TextLanguage language, SettingsEditor editor,
                        std::function<void(std::function<void(const Settings&)>)> keep);

    QWidget* page() const { return &m_page; }
    TextLanguage language() const { return m_language; }
    QString text(const LocalizedText& localized) const;
    const Settings& settings() const { return m_editor.current(); }
    const SettingsEditor& editor() const { return m_editor; }

    void add(QWidget* item);
    // The section title in the primary colour, semibold, with space above it.
    QLabel* header(const QString& title);
    // A dense switch row named `key` that shows and writes one field.
    SwitchRow* switchRow(const QString& key, const QString& title, bool Settings::*field);
    // Small muted text that wraps.
    QLabel* note(const QString& text);

    // Calls follower with the settings now and with every newer settings the panel is given.
    void follow(std::function<void(const Settings&)> follower) const;

    std::vector<Item> takeItems() { return std::move(m_items); }

private:
    QWidget& m_page;
    TextLanguage m_language;
    SettingsEditor m_editor;
    std::function<void(std::function<void(const Settings&)>)> m_keep;
    std::vector<Item> m_items;
};

}  // namespace varnek
