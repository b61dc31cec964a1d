/*
 * Assembles the application's root widget and keeps its language and theme in step with the
 * settings. The constructor nests the gates through factories, so each inner view is made only
 * when the gate around it asks, then builds once from the current settings and listens for
 * changes. Each change passes through build; a new accent starts a timed fade whose steps go
 * through applyTheme, the one place where the theme is put on screen.
 */
#include "app/varnek_app.h"

#include <QApplication>

#include <algorithm>

#include "app/demo_observer.h"
#include "app/home_widget_sync.h"
#include "app/page_frame.h"
#include "l10n/app_localizations_delegate.h"
#include "monitoring/frame_stats.h"
#include "services/desktop/home_widget_service.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "ui/gate/cloud_gate.h"
#include "ui/home/home_screen.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/terms_gate.h"
#include "ui/widgets/sole_child.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

// m_clock refers to the clock read from the scope, and m_themeFrame is made from that clock, so
// the members must stay declared in this order.
VarnekApp::VarnekApp(std::unique_ptr<ProviderScope> scope, SettingsService settingsService,
                     FrameStats& frameStats, std::optional<DemoAccount> demo, QWidget* parent)
    : QWidget(parent),
      m_scope(std::move(scope)),
      m_clock(m_scope->read(clockProvider).get()),
      m_themeFrame(m_clock.createTimer()),
      m_savedPalette(QApplication::palette()),
      m_savedFont(QApplication::font()) {
    setWindowTitle(QStringLiteral("Dovran防灾"));
    setAutoFillBackground(true);

    connect(m_themeFrame.get(), &ClockTimer::timeout, this, &VarnekApp::stepThemeFade);

    ProviderScope& providers = *m_scope;
    // The home screen reads and writes the settings file that the terms gate read.
    auto makeHome = [&providers, settingsFile = settingsService] {
        HomeServices services = HomeServices::production();
        services.settingsStore = settingsFile;
        return std::make_unique<HomeScreen>(providers, std::move(services));
    };
    // Neither the sign-in gate nor the home screen exists before the terms are accepted.
    auto makeCloudGate = [&providers, makeHome = std::move(makeHome), demo]() mutable {
        return std::make_unique<CloudGate>(providers, std::move(makeHome), demo);
    };
    auto home = std::make_unique<HomeWidgetSync>(
        providers,
        std::make_unique<TermsGate>(providers, std::move(settingsService),
                                    std::move(makeCloudGate)),
        HomeWidgetService::instance());
    std::unique_ptr<QWidget> page =
        wrapPage(std::make_unique<PageStack>(std::move(home)), frameStats);
    if (demo) {
        new DemoObserver(providers, {}, this);
    }
    // Taken before ownership passes on, so that the destructor can delete the page ahead of the
    // scope.
    m_home = page.get();
    setSoleChild(*this, std::move(page));

    build(*m_scope->watch(settingsProvider));
    m_scope->listen(settingsProvider, this,
                    [this](const std::shared_ptr<const Settings>& settings) { build(*settings); });
}

// The views go before the scope whose notifiers they listen to.
VarnekApp::~VarnekApp() {
    delete m_home;
    QApplication::setPalette(m_savedPalette);
    QApplication::setFont(m_savedFont);
}

void VarnekApp::build(const Settings& settings) {
    const AppLocale locale = appLocaleFromSetting(settings.appLanguage);
    gCurrentAppLocale = locale;
    provideAppLocalizations(*this, locale);
    m_toolkitTranslations.use(locale.languageCode);
    changeTheme(settings.themeSeed);
}

void VarnekApp::changeTheme(qint64 seedIndex) {
    // Compares the index derived from the setting, so a settings change that leaves the accent
    // alone neither restarts a fade nor reapplies the theme.
    const std::size_t seed = themeSeedIndex(seedIndex);
    if (m_themeSeed == seed) {
        return;
    }
    const bool first = !m_themeSeed.has_value();
    m_themeSeed = seed;
    m_themeTo = buildDarkTheme(static_cast<qint64>(seed));
    // At the first build there is no theme on screen to fade from.
    if (first) {
        applyTheme(m_themeTo);
        return;
    }
    // A change in the middle of a fade starts from the colours on screen.
    m_themeFrom = m_theme;
    // A change during a fade gets the full duration again, counted from now.
    m_themeFadeStartMs = m_clock.monotonicMs();
    m_themeFrame->start(kThemeFrameMs);
}

// Progress follows the clock, not the number of ticks: 50 ms after the start t is 50 / 200 = 0.25,
// and a tick at 216 ms is capped at 1.0, stops the timer and applies the final theme. Late ticks
// make the fade coarser, not longer.
void VarnekApp::stepThemeFade() {
    const double t =
        std::min(1.0, double(m_clock.monotonicMs() - m_themeFadeStartMs) / double(kThemeChangeMs));
    if (t >= 1.0) {
        m_themeFrame->stop();
    }
    applyTheme(lerpTheme(m_themeFrom, m_themeTo, t));
}

void VarnekApp::applyTheme(AppTheme theme) {
    // Stored first, so that slots of themeChanged that call theme() get the new one.
    m_theme = std::move(theme);
    // Views read the provided theme when the palette change reaches them.
    provideAppTheme(*this, m_theme);
    QApplication::setPalette(m_theme.palette());
    QApplication::setFont(m_theme.text[TextRole::bodyMedium].font);
    Q_EMIT themeChanged();
}

}  // namespace varnek
