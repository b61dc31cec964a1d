#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <nlohmann/json.hpp>

#include "plugins/state/installed_plugin.h"
#include "plugins/state/plugin_state.h"
#include "texts/localized_text.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnek {

class ClampedText;
class IconButton;
class PluginConfigForm;
class SwitchRow;

// What a tile's controls do, each bound to its plugin by the page.
struct PluginTileActions {
    std::function<void(bool on)> onToggle;
    std::function<void()> onRefresh;
    std::function<void(nlohmann::ordered_json values)> onSaveConfig;
    std::function<void()> onExport;
    std::function<void()> onUninstall;
};

namespace plugin_tile {

inline constexpr qsizetype kShownLogLines = 8;

// "<id> · v<version> · <transport> · <message>", and the last error on a line of its own.
QString subtitleOf(const InstalledPlugin& plugin, const PluginState& state);
// The hosts the plugin may reach and its process, alerts and overlay permissions.
QString permissionsLine(const PluginPermissions& permissions, TextLanguage language);
// The newest lines first, no more than eight, each "<level> · <message>".
QStringList shownLogLines(const QList<PluginLogData>& logs);

}  // namespace plugin_tile

// One installed plugin: its health, name, state line and switch, and when expanded its
// description, capabilities, permissions, configuration, actions and recent log lines.
class PluginTile : public QWidget {
    Q_OBJECT
public:
    PluginTile(const InstalledPlugin& plugin, const PluginState& state, PluginTileActions actions,
               TextLanguage language, QWidget* parent = nullptr);

    // The runtime's newer record of the same plugin; the expansion and unsaved edits stay.
    void setRecord(const InstalledPlugin& plugin, const PluginState& state);
    void setExpanded(bool expanded);
    bool isExpanded() const;

private:
    void buildBody(const InstalledPlugin& plugin);
    void showState(const InstalledPlugin& plugin, const PluginState& state);

    PluginTileActions m_actions;
    TextLanguage m_language;
    QLabel* m_icon = nullptr;
    ClampedText* m_subtitle = nullptr;
    SwitchRow* m_switch = nullptr;
    IconButton* m_expand = nullptr;
    QWidget* m_body = nullptr;
    PluginConfigForm* m_form = nullptr;
    QPushButton* m_refresh = nullptr;
    QWidget* m_logs = nullptr;
};

}  // namespace varnek
