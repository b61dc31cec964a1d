#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "ui/menu/menu_entries.h"

namespace varnek {

class ProviderScope;

// What the home screen does for the menu's entries that call back into it.
struct MenuActions {
    std::function<void()> settings;
    std::function<void()> notifications;
    std::function<void()> liveVideo;
    std::function<void()> momentTensor;
    std::function<void()> mapInfo;
    std::function<void()> cencIntensity;
    std::function<void()> localStations;
    std::function<void()> dmdata;
    std::function<void()> back;
    std::function<void()> drillStarted;
};

// The home screen's menu page: every feature without a place in the navigation rail, grouped,
// each entry shown while the client policy allows it. An entry calls back into the home screen
// or opens a page of its own over it, inside the feature gate of that page. The page follows
// the policy and the signed-in profile, so entries come and go while it is open.
class MenuPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileMinHeight = 52;
    static constexpr int kTileMaxLines = 3;
    static constexpr int kDrillMaxWidth = 760;

    // localStations: false hides the local-stations entry whatever the policy says.
    MenuPage(ProviderScope& scope, MenuActions actions, bool localStations,
             QWidget* parent = nullptr);
    ~MenuPage() override;

private:
    void build();
    QWidget* group(const QString& title, const QList<MenuEntry>& entries, QWidget* parent);
    QWidget* tile(MenuEntry entry, QWidget* parent);
    QWidget* accountRow(QWidget* parent);
    std::function<void()> actionOf(MenuEntry entry);

    void pushTyphoon();
    void pushShakemap();
    void pushJmaShindo();
    void pushDrill();
    void pushPlugins();
    void pushSourceStatus();
    void showTerms();
    void push(const QString& feature, const std::optional<QString>& source,
              std::function<std::unique_ptr<QWidget>()> page);

    ProviderScope& m_scope;
    MenuActions m_actions;
    bool m_localStations;
};

}  // namespace varnek
