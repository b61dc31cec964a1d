// The NOAA part of the tsunami poll: the two US warning centres' messages, kept for the map layer
// and turned into tsunami-page rows on demand. Its own busy flag lets it run beside the rest of
// the tsunami poll.
#include <QPointer>
#include <QScopeGuard>

#include <exception>

#include "clock/clock.h"
#include "l10n/app_locale.h"
#include "products/noaa_tsunami_alerts.h"
#include "reactive/provider_scope.h"
#include "services/bulletins/bulletin_service.h"
#include "services/cloud/failure_text.h"
#include "session/bulletin_polls.h"
#include "session/session_context.h"
#include "state/sources/bulletin_providers.h"
#include "texts/noaa_str.h"

namespace varnek {

namespace {

// A failing NOAA poll keeps the last list this long after that list's own feed time.
constexpr qint64 kNoaaKeepMs = 120'000;

// No NOAA zone geometry ships yet, so no zone code has a name: segment labels fall back to
// their breakpoints, the states of their zones, the location or the product.
QString unnamedNoaaZone(const QString&) {
    return QString();
}

}  // namespace

QCoro::Task<void> BulletinPolls::pollNoaa() {
    if (!m_session.mounted() || m_noaaBusy) {
        co_return;
    }
    const Settings settings = m_session.runtimeSettings();
    NoaaTsunamiNotifier& noaa = m_session.scope().read(noaaTsunamiProvider);
    if (!settings.showNoaaTsunami || !m_session.policy().allows(policy_key::kTsunami)) {
        if (!noaa.state()->isEmpty()) {
            noaa.setAll({});
        }
        m_noaa.count = 0;
        co_return;
    }
    const QPointer<BulletinPolls> self(this);
    m_noaaBusy = true;
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_noaaBusy = false;
        }
    });
    try {
        const NoaaFetch fetched = co_await bulletins().fetchNoaa(settings.showCancelledTsunami);
        if (!self || !m_session.mounted() || !m_session.runtimeSettings().showNoaaTsunami) {
            co_return;
        }
        noaa.setAll(fetched.messages);
        m_noaa = {fetched.at, std::nullopt, static_cast<int>(fetched.messages.size())};
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        m_noaa.error = failureText(error);
        if (!m_session.mounted()) {
            co_return;
        }
        const qint64 nowMs = m_session.clock().nowMs();
        if (!m_noaa.okAt || nowMs - *m_noaa.okAt > kNoaaKeepMs) {
            noaa.setAll({});
            m_noaa.count = 0;
        }
    }
}

QList<TsunamiAlert> BulletinPolls::noaaPanelAlerts() const {
    const std::shared_ptr<const QList<NoaaTsunamiMessage>> messages =
        m_session.scope().watch(noaaTsunamiProvider);
    if (messages->isEmpty()) {
        return {};
    }
    const NoaaStr strings{canonicalLanguageCode(gCurrentAppLocale.languageCode)};
    return noaa_tsunami_alerts::noaaMessagesToAlerts(*messages, strings, &unnamedNoaaZone);
}

}  // namespace varnek
