/*
 * Turns a plugin's declared settings into controls and gathers the edits in one JSON map. That map
 * starts as the resolved configuration, each control writes its own key into it when the user
 * changes something, and the save button gives a copy of the whole map to the callback. A later
 * setPlugin() drops the edits only if the stored configuration differs from the one last seen.
 */
#include "ui/plugins/plugin_config_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "io/number_text.h"
#include "ui/plugins/plugin_page_texts.h"
#include "ui/plugins/plugin_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace plugin_config_form {

// The kinds are tested in turn and dump() takes what is left, so a boolean shows as true or false
// and a list as its JSON. An integer goes through double as well: 5 shows as 5.0.
QString fieldText(const nlohmann::ordered_json& value) {
    if (value.is_null()) {
        return {};
    }
    // Taken out directly, because dump() would put the text in quotes.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number()) {
        return numberText(value.get<double>());
    }
    return QString::fromStdString(value.dump());
}

}  // namespace plugin_config_form

namespace {

constexpr int kSettingGap = 6;

// The handlers capture this copy of the key rather than the setting, whose storage in m_plugin is
// replaced by setPlugin().
std::string keyOf(const PluginSettingDef& setting) {
    return setting.key.toStdString();
}

}  // namespace

PluginConfigForm::PluginConfigForm(const InstalledPlugin& plugin, SaveCallback onSave, bool enabled,
                                   TextLanguage language, QWidget* parent)
    : QWidget(parent),
      m_plugin(plugin),
      m_onSave(std::move(onSave)),
      m_enabled(enabled),
      m_values(plugin.resolvedConfig()) {
    setObjectName(QStringLiteral("configForm"));
    // Has to come after m_values is filled, since the controls read their starting values from it.
    build(language);
}

void PluginConfigForm::build(TextLanguage language) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    // Becomes this widget's layout(), which is where the add methods append their rows.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainText(plugin_page_texts::kConfigTitle.in(language).toString(), 13,
                                colors.onSurface, this, QFont::DemiBold));
    column->addSpacing(kSettingGap);
    for (const PluginSettingDef& setting : m_plugin.manifest.settings) {
        switch (setting.type) {
            case PluginSettingType::toggle:
                addToggle(setting);
                break;
            case PluginSettingType::select:
                addSelect(setting);
                break;
            case PluginSettingType::text:
            case PluginSettingType::number:
                addField(setting);
                break;
        }
        column->addSpacing(kSettingGap);
    }
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    // "&" would mark a shortcut letter in a button's text.
    QPushButton* save = makeWizardButton(
        WizardButtonKind::outlined,
        plugin_page_texts::kConfigSave.in(language).toString().replace(u'&', QStringLiteral("&&")),
        this);
    save->setObjectName(QStringLiteral("saveConfig"));
    save->setEnabled(m_enabled);
    // The map itself goes: from here on it is the runtime's.
    connect(save, &QPushButton::clicked, this, [this] { m_onSave(m_values); });
    saveRow->addWidget(save);
    column->addLayout(saveRow);
}

// A missing key gives null, which ends as a switch that is off or an empty field. Looking it up
// with operator[] would add the key to the map instead.
nlohmann::ordered_json PluginConfigForm::valueOf(const QString& key) const {
    const auto found = m_values.find(key.toStdString());
    return found == m_values.end() ? nlohmann::ordered_json() : *found;
}

void PluginConfigForm::addToggle(const PluginSettingDef& setting) {
    auto* row = new SwitchRow(setting.label, this);
    row->setObjectName(QStringLiteral("setting_") + setting.key);
    row->setSubtitle(setting.description);
    const nlohmann::ordered_json value = valueOf(setting.key);
    // get<bool>() throws on another type, hence the test first: the string "true" leaves the
    // switch off.
    row->setChecked(value.is_boolean() && value.get<bool>());
    row->setEnabled(m_enabled);
    // Connected after setChecked(), so showing the first state writes nothing into m_values.
    connect(row, &QAbstractButton::toggled, this,
            [this, key = keyOf(setting)](bool on) { m_values[key] = on; });
    layout()->addWidget(row);
}

void PluginConfigForm::addSelect(const PluginSettingDef& setting) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* label = plainText(setting.label, 13, colors.onSurface, row);
    label->setFixedWidth(kSelectLabelWidth);
    line->addWidget(label);
    auto* choice = new QComboBox(row);
    choice->setObjectName(QStringLiteral("setting_") + setting.key);
    choice->setAccessibleName(setting.label);
    choice->addItems(setting.options);
    // A value that is not an option shows the first one and stays as it is until chosen.
    const qsizetype shown =
        setting.options.indexOf(plugin_config_form::fieldText(valueOf(setting.key)));
    // With options a, b and c, the value c gives 2, an unknown value gives -1 and is raised to 0,
    // and an empty list keeps -1, which selects nothing.
    choice->setCurrentIndex(setting.options.isEmpty() ? -1 : int(std::max<qsizetype>(shown, 0)));
    choice->setEnabled(m_enabled);
    // activated comes from the user's choice and not from setCurrentIndex(). It also comes when
    // the entry already shown is picked again, which is how the first option can replace an
    // unknown value.
    connect(choice, &QComboBox::activated, this,
            [this, key = keyOf(setting), options = setting.options](int index) {
                m_values[key] = options.at(index).toStdString();
            });
    line->addWidget(choice, 1);
    layout()->addWidget(row);
}

void PluginConfigForm::addField(const PluginSettingDef& setting) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    layout()->addWidget(plainText(setting.label, 12, colors.onSurfaceVariant, this));
    auto* field = new QLineEdit(plugin_config_form::fieldText(valueOf(setting.key)), this);
    field->setObjectName(QStringLiteral("setting_") + setting.key);
    field->setAccessibleName(setting.label);
    field->setEnabled(m_enabled);
    const bool number = setting.type == PluginSettingType::number;
    if (number) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    // Written at once, without redrawing: a number only when the whole text reads as one.
    connect(field, &QLineEdit::textEdited, this,
            [this, key = keyOf(setting), number](const QString& text) {
                bool isNumber = false;
                // isNumber stays false for a text setting, so typing 12 stores the number 12 in a
                // number field and the string "12" in a text field. A number field holding just
                // "-" is kept as a string too.
                const double parsed = number ? text.toDouble(&isNumber) : 0.0;
                m_values[key] = isNumber ? nlohmann::ordered_json(parsed)
                                         : nlohmann::ordered_json(text.toStdString());
            });
    m_fields.insert(setting.key, field);
    layout()->addWidget(field);
    if (!setting.description.isEmpty()) {
        layout()->addWidget(plainText(setting.description, 11, colors.onSurfaceVariant, this));
    }
}

void PluginConfigForm::setPlugin(const InstalledPlugin& plugin) {
    // Compared before m_plugin is overwritten, and with the last stored configuration rather than
    // m_values. Otherwise unsaved edits would count as a change and be lost on an update that
    // concerns something else.
    const bool changed = plugin.config != m_plugin.config;
    m_plugin = plugin;
    if (!changed) {
        return;
    }
    m_values = plugin.resolvedConfig();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // setText() does not emit textEdited, so the handler stays quiet and the stored values
        // keep their types. m_values must already be the new map, because valueOf() reads it.
        it.value()->setText(plugin_config_form::fieldText(valueOf(it.key())));
    }
}

}  // namespace varnek
