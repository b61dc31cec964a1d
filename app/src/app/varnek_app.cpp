#include "app/varnek_app.h"

#include <QApplication>
#include <QVariantAnimation>

#include "app/page_frame.h"
#include "monitoring/frame_stats.h"
#include "l10n/app_localizations_delegate.h"
#include "legal/terms_gate.h"
#include "services/home_widget_sync.h"
#include "state/settings_provider.h"
#include "ui/cloud_gate.h"
#include "ui/home_screen.h"
#include "ui/sole_child.h"

namespace varnek {

VarnekApp::VarnekApp(std::unique_ptr<ProviderScope> scope, SettingsService settingsService,
                     FrameStats& frameStats, QWidget* parent)
    : QWidget(parent),
      m_scope(std::move(scope)),
      m_themeAnimation(new QVariantAnimation(this)),
      m_savedPalette(QApplication::palette()),
      m_savedFont(QApplication::font()) {
    setWindowTitle(QStringLiteral("Dovran防灾"));
    setAutoFillBackground(true);

    m_themeAnimation->setDuration(kThemeChangeMs);
    m_themeAnimation->setStartValue(0.0);
    m_themeAnimation->setEndValue(1.0);
    connect(m_themeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        applyTheme(lerpTheme(m_themeFrom, m_themeTo, t.toDouble()));
    });

    auto home = std::make_unique<HomeWidgetSync>(
        std::make_unique<TermsGate>(*m_scope, std::move(settingsService),
                                    std::make_unique<CloudGate>(std::make_unique<HomeScreen>())));
    std::unique_ptr<QWidget> page = wrapPage(std::move(home), frameStats);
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
    const std::size_t seed = themeSeedIndex(seedIndex);
    if (m_themeSeed == seed) {
        return;
    }
    const bool first = !m_themeSeed.has_value();
    m_themeSeed = seed;
    m_themeTo = buildDarkTheme(static_cast<qint64>(seed));
    if (first) {
        applyTheme(m_themeTo);
        return;
    }
    // A change in the middle of a fade starts from the colours on screen.
    m_themeAnimation->stop();
    m_themeFrom = m_theme;
    m_themeAnimation->start();
}

void VarnekApp::applyTheme(AppTheme theme) {
    m_theme = std::move(theme);
    QApplication::setPalette(m_theme.palette());
    QApplication::setFont(m_theme.text[TextRole::bodyMedium].font);
    Q_EMIT themeChanged();
}

}  // namespace varnek
