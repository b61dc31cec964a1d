/*
 * Builds the root widget of the waveform window: a provider scope whose clock is the caller's,
 * then language, theme, palette and font, and last the waveform view that fills the layout. The
 * palette and font found at construction are kept and put back by the destructor, because both are
 * set on the whole application.
 */
#include "app/station_waveform_app.h"

#include <QApplication>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations_delegate.h"
#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "state/clock_provider.h"
#include "theme/app_theme.h"
#include "ui/station_waveform/station_waveform_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

StationWaveformApp::StationWaveformApp(Station station, std::unique_ptr<CatalogFeed> feed,
                                       std::function<void()> onClose, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_scope(std::make_unique<ProviderScope>()),
      m_savedPalette(QApplication::palette()),
      m_savedFont(QApplication::font()) {
    setObjectName(QStringLiteral("stationWaveformApp"));
    setWindowTitle(station.name.isEmpty() ? station.id : station.name);
    setAutoFillBackground(true);
    // The aliasing shared_ptr has no owner and merely points at the caller's clock, so the scope
    // never deletes it and the clock must outlive this widget.
    m_scope->overrideWith(clockProvider, [&clock](ProviderScope&) {
        return std::make_unique<Instance<Clock>>(
            std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
    });

    provideAppLocalizations(*this, gCurrentAppLocale);
    m_toolkitTranslations.use(gCurrentAppLocale.languageCode);
    const AppTheme theme = buildDarkTheme();
    provideAppTheme(*this, theme);
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.text[TextRole::bodyMedium].font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_view = new StationWaveformView(*m_scope, std::move(station), std::move(feed),
                                     std::move(onClose), this);
    layout->addWidget(m_view);
}

// The view goes before the scope it was made in.
StationWaveformApp::~StationWaveformApp() {
    // Left to ~QWidget, the child view would be deleted only after the members, m_scope among
    // them, were destroyed.
    delete m_view;
    QApplication::setPalette(m_savedPalette);
    QApplication::setFont(m_savedFont);
}

}  // namespace varnek
