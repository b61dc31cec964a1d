/*
 * Builds the settings page piece by piece: each call makes a widget, appends it to the item list
 * in call order, and for controls ties it to the settings both ways. Settings reach a control
 * through follow, and a user's change goes back through SettingsEditor as an edited copy. Colours
 * and fonts are set once, when a label is made.
 */
#include "ui/settings/sections/settings_page_builder.h"

#include <QLabel>
#include <QSignalBlocker>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

void SettingsEditor::edit(const std::function<void(Settings&)>& change) const {
    // The edit works on a copy, so the current settings stay as they are; without a change action
    // the edited copy is simply dropped.
    Settings next = m_current();
    change(next);
    if (m_changed) {
        m_changed(next);
    }
}

SettingsPageBuilder::SettingsPageBuilder(
    QWidget& page, TextLanguage language, SettingsEditor editor,
    std::function<void(std::function<void(const Settings&)>)> keep)
    : m_page(page), m_language(language), m_editor(std::move(editor)), m_keep(std::move(keep)) {}

QString SettingsPageBuilder::text(const LocalizedText& localized) const {
    return localized.in(m_language).toString();
}

void SettingsPageBuilder::add(QWidget* item) {
    m_items.push_back({item, {}});
}

QLabel* SettingsPageBuilder::header(const QString& title) {
    auto* label = new QLabel(title, &m_page);
    label->setObjectName(QStringLiteral("sectionHeader"));
    QFont font = withAppFont(label->font());
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, viewTheme(m_page)->colors.primary);
    label->setPalette(palette);
    label->setContentsMargins(0, 14, 0, 2);
    // Pushed directly, not through add, which leaves sectionTitle empty and would make the header
    // look like an ordinary row.
    m_items.push_back({label, title});
    return label;
}

SwitchRow* SettingsPageBuilder::switchRow(const QString& key, const QString& title,
                                          bool Settings::*field) {
    auto* row = new SwitchRow(title, &m_page);
    row->setObjectName(key);
    follow([row, field](const Settings& settings) {
        // setChecked emits toggled when the state changes. Without the blocker, showing newer
        // settings would count as a user's change and be written back.
        const QSignalBlocker quiet(row);
        row->setChecked(settings.*field);
    });
    QObject::connect(row, &QAbstractButton::toggled, row,
                     [editor = m_editor, field](bool on) { editor.write(field, on); });
    add(row);
    return row;
}

QLabel* SettingsPageBuilder::note(const QString& text) {
    auto* label = new QLabel(text, &m_page);
    QFont font = withAppFont(label->font());
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, viewTheme(m_page)->colors.onSurfaceVariant);
    label->setPalette(palette);
    label->setWordWrap(true);
    add(label);
    return label;
}

void SettingsPageBuilder::follow(std::function<void(const Settings&)> follower) const {
    // The call has to come before the move, which leaves follower unspecified. Followers capture
    // raw widget pointers, so keep must drop them before those widgets die.
    follower(m_editor.current());
    m_keep(std::move(follower));
}

}  // namespace varnek
