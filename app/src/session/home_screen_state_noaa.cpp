// The NOAA part of the home screen's tsunami poll: the two US warning centres' messages, kept
// for the map layer and turned into tsunami-page rows on demand. Its own busy flag lets it run
// beside the rest of the tsunami poll.
#include <QPointer>
#include <QScopeGuard>

#include <exception>

#include "l10n/app_locale.h"
#include "products/noaa_tsunami_alerts.h"
#include "services/bulletins/bulletin_service.h"
#include "services/cloud/failure_text.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/sources/bulletin_providers.h"
#include "texts/noaa_str.h"

namespace varnek {

namespace {

const QString kNoaaTsunamiFeature = QStringLiteral("tsunami");
// A failing NOAA poll keeps the last list this long after that list's own feed time.
constexpr qint64 kNoaaKeepMs = 120'000;

// No NOAA zone geometry ships yet, so no zone code has a name: segment labels fall back to
// their breakpoints, the states of their zones, the location or the product.
QString unnamedNoaaZone(const QString&) {
    return QString();
}

}  // namespace

QCoro::Task<void> HomeScreenState::pollNoaa() {
    if (!mounted() || m_noaaBusy) {
        co_return;
    }
    const Settings settings = runtimeSettings();
    NoaaTsunamiNotifier& noaa = m_scope.read(noaaTsunamiProvider);
    if (!settings.showNoaaTsunami || !policy().allows(kNoaaTsunamiFeature)) {
        if (!noaa.state()->isEmpty()) {
            noaa.setAll({});
        }
        m_noaaCount = 0;
        co_return;
    }
    const QPointer<HomeScreenState> self(this);
    m_noaaBusy = true;
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_noaaBusy = false;
        }
    });
    try {
        const NoaaFetch fetched = co_await bulletins().fetchNoaa(settings.showCancelledTsunami);
        if (!self || !mounted() || !runtimeSettings().showNoaaTsunami) {
            co_return;
        }
        noaa.setAll(fetched.messages);
        m_noaaAt = fetched.at;
        m_noaaError.reset();
        m_noaaCount = static_cast<int>(fetched.messages.size());
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        m_noaaError = failureText(error);
        if (!mounted()) {
            co_return;
        }
        const qint64 nowMs = m_scope.read(clockProvider).get().nowMs();
        if (!m_noaaAt || nowMs - *m_noaaAt > kNoaaKeepMs) {
            noaa.setAll({});
            m_noaaCount = 0;
        }
    }
}

QList<TsunamiAlert> HomeScreenState::noaaPanelAlerts() const {
    const std::shared_ptr<const QList<NoaaTsunamiMessage>> messages =
        m_scope.watch(noaaTsunamiProvider);
    if (messages->isEmpty()) {
        return {};
    }
    const NoaaStr strings{canonicalLanguageCode(gCurrentAppLocale.languageCode)};
    return noaa_tsunami_alerts::noaaMessagesToAlerts(*messages, strings, &unnamedNoaaZone);
}

}  // namespace varnek
