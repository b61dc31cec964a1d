#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/toolkit_translations.h"
#include "theme/app_theme.h"
#include "config/settings_service.h"
#include "l10n/app_locale.h"

class QVariantAnimation;

namespace varnek {

class FrameStats;
class ProviderScope;
struct Settings;

// The application's root view. It turns the current settings into the frame around
// everything else (title, theme, interface language) and holds the home view: the gate
// chain HomeWidgetSync > TermsGate > CloudGate > HomeScreen, made once and kept across every
// rebuild. It owns the provider scope that all of the module's state lives in.
//
// The theme goes to the whole application (palette and font), so that dialogs in windows of
// their own share it; what it replaced comes back when the root view goes.
class VarnekApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThemeChangeMs = 200;

    VarnekApp(std::unique_ptr<ProviderScope> scope, SettingsService settingsService,
              FrameStats& frameStats, QWidget* parent = nullptr);
    ~VarnekApp() override;

    ProviderScope& scope() { return *m_scope; }
    // The theme on screen: while an accent change fades, a blend of the old and the new one.
    const AppTheme& theme() const { return m_theme; }

Q_SIGNALS:
    void themeChanged();

private:
    void build(const Settings& settings);
    void changeTheme(qint64 seedIndex);
    void applyTheme(AppTheme theme);

    std::unique_ptr<ProviderScope> m_scope;
    ToolkitTranslations m_toolkitTranslations;
    AppTheme m_theme;
    AppTheme m_themeFrom;
    AppTheme m_themeTo;
    std::optional<std::size_t> m_themeSeed;
    QVariantAnimation* m_themeAnimation;
    QWidget* m_home = nullptr;
    QPalette m_savedPalette;
    QFont m_savedFont;
};

}  // namespace varnek
