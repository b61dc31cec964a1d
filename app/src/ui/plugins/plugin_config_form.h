#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

#include <nlohmann/json.hpp>

#include "plugins/state/installed_plugin.h"
#include "texts/localized_text.h"

class QLineEdit;
class QPushButton;

namespace varnek {

// The settings a plugin's manifest declares, edited here and handed over whole on save: one
// switch, drop-down or text field per setting, in the manifest's order. Edits stay until the
// plugin's stored configuration changes, which shows that configuration anew.
class PluginConfigForm : public QWidget {
    Q_OBJECT
public:
    using SaveCallback = std::function<void(nlohmann::ordered_json values)>;

    static constexpr int kSelectLabelWidth = 110;

    PluginConfigForm(const InstalledPlugin& plugin, SaveCallback onSave, bool enabled,
                     TextLanguage language, QWidget* parent = nullptr);

    // The plugin as the runtime holds it now: a stored configuration other than the one shown
    // replaces every edit.
    void setPlugin(const InstalledPlugin& plugin);
    // The edited values: key -> text, number or boolean.
    const nlohmann::ordered_json& values() const { return m_values; }

private:
    void build(TextLanguage language);
    void addToggle(const PluginSettingDef& setting);
    void addSelect(const PluginSettingDef& setting);
    void addField(const PluginSettingDef& setting);
    nlohmann::ordered_json valueOf(const QString& key) const;

    InstalledPlugin m_plugin;
    SaveCallback m_onSave;
    bool m_enabled;
    nlohmann::ordered_json m_values;
    // The text and number fields, by setting key.
    QMap<QString, QLineEdit*> m_fields;
};

namespace plugin_config_form {

// What a text or number field shows for a value: nothing for none, a text as it is, a number
// in its shortest form with ".0" when whole, anything else as JSON.
QString fieldText(const nlohmann::ordered_json& value);

}  // namespace plugin_config_form

}  // namespace varnek
