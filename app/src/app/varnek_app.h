#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/toolkit_translations.h"
#include "config/demo_account.h"
#include "config/settings_service.h"
#include "l10n/app_locale.h"
#include "theme/app_theme.h"

namespace varnek {

class Clock;
class ClockTimer;
class FrameStats;
class ProviderScope;
struct Settings;

// The application's root view. It turns the current settings into the frame around
// everything else (title, theme, interface language) and holds the home view: the gate
// chain HomeWidgetSync > TermsGate > CloudGate > HomeScreen, made once and kept across every
// rebuild, at the bottom of the page stack. It owns the provider scope that all of the module's
// state lives in. In a demo run the sign-in gate signs in with the demo account and the console
// follows what reaches the screen.
//
// The theme goes to the whole application (palette and font), so that dialogs in windows of
// their own share it; what it replaced comes back when the root view goes.
class VarnekApp : public QWidget {
    Q_OBJECT
public:
    // An accent change fades over this time of the scope's clock, one step a frame.
    static constexpr int kThemeChangeMs = 200;
    static constexpr int kThemeFrameMs = 16;

    VarnekApp(std::unique_ptr<ProviderScope> scope, SettingsService settingsService,
              FrameStats& frameStats, std::optional<DemoAccount> demo = {},
              QWidget* parent = nullptr);
    ~VarnekApp() override;

    ProviderScope& scope() { return *m_scope; }
    // The theme on screen: while an accent change fades, a blend of the old and the new one.
    const AppTheme& theme() const { return m_theme; }

Q_SIGNALS:
    void themeChanged();

private:
    void build(const Settings& settings);
    void changeTheme(qint64 seedIndex);
    void stepThemeFade();
    void applyTheme(AppTheme theme);

    std::unique_ptr<ProviderScope> m_scope;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_themeFrame;
    qint64 m_themeFadeStartMs = 0;
    ToolkitTranslations m_toolkitTranslations;
    AppTheme m_theme;
    AppTheme m_themeFrom;
    AppTheme m_themeTo;
    std::optional<std::size_t> m_themeSeed;
    QWidget* m_home = nullptr;
    QPalette m_savedPalette;
    QFont m_savedFont;
};

}  // namespace varnek
