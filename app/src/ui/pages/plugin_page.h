#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "texts/localized_text.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnek {

class IconButton;
class Pill;
class PluginRuntime;
class PluginTile;
class ProgressRing;
class ProviderScope;

// The user's plugin manager: every installed plugin with its run state, installing a .vke,
// rescanning and reloading, switching, polling, configuring, exporting and removing plugins, and
// what the enabled plugins publish. It owns no plugin data: it shows the plugin providers'
// values and changes everything through the runtime. One action runs at a time; its outcome is
// the status line. Its back arrow runs onBack; with onSaveAndClose a save-and-close bar stands at
// the bottom.
class PluginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListEndRoom = 12;
    static constexpr int kListEndRoomOverBar = 76;

    PluginPage(ProviderScope& scope, std::function<void()> onBack,
               std::function<void()> onSaveAndClose = {}, QWidget* parent = nullptr);
    ~PluginPage() override;

    bool isBusy() const { return m_busy; }
    const std::optional<QString>& status() const { return m_status; }

private:
    // An action's success text; empty for the default one.
    using Action = std::function<QCoro::Task<QString>()>;

    void buildHeader(QVBoxLayout* column, const std::function<void()>& onBack);
    void buildActions(QVBoxLayout* column);
    void addSaveBar(QVBoxLayout* page, std::function<void()> onSaveAndClose);
    void startRuntime();

    // Shows busy and the status, and the catalogue's tiles while no action runs.
    void showCatalog();
    void showSnapshot();
    void syncTiles();
    PluginTile* makeTile(const QString& id);

    void start(Action action);
    QCoro::Task<void> perform(Action action);
    QCoro::Task<void> install();
    QCoro::Task<void> toggle(QString id, bool on);
    QCoro::Task<void> uninstall(QString id);

    QString text(const LocalizedText& localized) const;

    ProviderScope& m_scope;
    PluginRuntime& m_runtime;
    TextLanguage m_language;
    bool m_busy = false;
    std::optional<QString> m_status;

    IconButton* m_reload = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_scan = nullptr;
    Pill* m_enabledChip = nullptr;
    Pill* m_errorChip = nullptr;
    Pill* m_itemsChip = nullptr;
    QLabel* m_statusLine = nullptr;
    ProgressRing* m_progress = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_tileColumn = nullptr;
    QMap<QString, PluginTile*> m_tiles;
    QWidget* m_data = nullptr;
    QWidget* m_preview = nullptr;
};

}  // namespace varnek
