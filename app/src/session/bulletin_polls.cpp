/*
 * Fetches tsunami bulletins and JMA XML reports on two timers, publishes them to the session's
 * providers and hands the tsunami list to a callback. Each poll is a coroutine nobody waits for,
 * and a busy flag turns away a second one of its kind. The object, the session or the policy may
 * go or change during a fetch, so the polls check them again before publishing. Observed
 * intensities also need the station catalogue, so reports that arrive before it is loaded are
 * published after the load.
 */
#include "session/bulletin_polls.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "services/bulletins/bulletin_service.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/nmefc_service.h"
#include "services/cloud/failure_text.h"
#include "session/session_context.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

namespace {

// Newest first by issue-time text; equal times keep their order.
QList<TsunamiAlert> publishedTsunami(QList<TsunamiAlert> alerts, bool showCancelled) {
    if (!showCancelled) {
        alerts.removeIf([](const TsunamiAlert& alert) { return alert.cancelled; });
    }
    // The caller appends NMEFC alerts before JMA ones, so at equal issue times the NMEFC alerts
    // come first.
    std::stable_sort(
        alerts.begin(), alerts.end(),
        [](const TsunamiAlert& a, const TsunamiAlert& b) { return a.issueTime > b.issueTime; });
    return alerts;
}

// Matches anywhere in the kind, so longer names that contain the phrase count as well.
bool isEewReport(const JmaXmlReport& report) {
    return report.infoKind.contains(QStringLiteral("緊急地震速報"));
}

// NOAA counts too: its poll is started by the tsunami poll and has no timer of its own.
bool anyTsunamiDisplay(const Settings& settings) {
    return settings.showNmefcTsunami || settings.showJmaTsunami || settings.showNoaaTsunami;
}

// Takes the pointer by value, so the coroutine keeps the catalogue alive until the load ends, even
// if the polls are destroyed first.
QCoro::Task<void> loadCatalog(std::shared_ptr<JmaStationCatalog> catalog) {
    co_await catalog->ensureLoaded();
}

}  // namespace

BulletinPolls::BulletinPolls(SessionContext& session,
                             std::shared_ptr<JmaStationCatalog> stationCatalog, Published onTsunami,
                             QObject* parent)
    : QObject(parent),
      m_session(session),
      m_stationCatalog(std::move(stationCatalog)),
      m_onTsunami(std::move(onTsunami)),
      m_jmaXmlTimer(session.clock().createTimer()),
      m_tsunamiTimer(session.clock().createTimer()) {
    connect(m_jmaXmlTimer.get(), &ClockTimer::timeout, this, [this] { pollJmaXml(); });
    connect(m_tsunamiTimer.get(), &ClockTimer::timeout, this, [this] { pollTsunami(); });
}

BulletinPolls::~BulletinPolls() = default;

void BulletinPolls::startJmaXmlPolls() {
    m_jmaXmlTimer->stop();
    // Only sets the interval: the first timeout comes 60 s from now, so an immediate poll has to
    // be asked for with pollJmaXml().
    m_jmaXmlTimer->start(kJmaXmlPollMs);
}

void BulletinPolls::followSettings(const Settings& effective) {
    // Each call begins a full 30 s anew; with all three displays off the timer stays stopped.
    m_tsunamiTimer->stop();
    if (anyTsunamiDisplay(effective)) {
        m_tsunamiTimer->start(kTsunamiPollMs);
    }
}

BulletinService& BulletinPolls::bulletins() {
    // Made on first use, with the feed as it is at that moment, and then kept for all later polls.
    if (!m_bulletins) {
        m_bulletins = m_session.services().makeBulletins(
            m_session.scope().read(cloudAccountProvider).catalogFeed());
    }
    return *m_bulletins;
}

NmefcService& BulletinPolls::nmefc() {
    if (!m_nmefcService) {
        m_nmefcService = m_session.services().makeNmefc(
            m_session.scope().read(cloudAccountProvider).catalogFeed());
    }
    return *m_nmefcService;
}

void BulletinPolls::pollTsunami() {
    // Fetch errors are caught inside the poll and go to their own source's row; whatever else
    // escapes is shown on the JMA tsunami row.
    startUnawaited(QStringLiteral("tsunami poll"), runTsunamiPoll(),
                   errorInto(&BulletinPolls::m_jmaTsunami));
}

void BulletinPolls::pollJmaXml() {
    startUnawaited(QStringLiteral("JMA XML poll"), runJmaXmlPoll(),
                   errorInto(&BulletinPolls::m_jmaXml));
}

TaskFailureReport BulletinPolls::errorInto(source_status_rows::PollStatus BulletinPolls::*row) {
    return [self = QPointer<BulletinPolls>(this), row](const QString& failure) {
        // Writes the error alone, so the row keeps the time and count of its last success.
        if (self) {
            (self->*row).error = failure;
        }
    };
}

QCoro::Task<void> BulletinPolls::runTsunamiPoll() {
    // Started ahead of the checks below, so a slow NMEFC or JMA fetch that still holds the busy
    // flag does not delay it.
    startUnawaited(QStringLiteral("NOAA poll"), pollNoaa(), errorInto(&BulletinPolls::m_noaa));
    // Closed by the policy: nothing held may come back when it opens again.
    const auto forgetHeld = [this] {
        m_nmefcHeld.clear();
        m_jmaTsunamiHeld.clear();
    };
    if (!m_session.mounted()) {
        co_return;
    }
    if (!m_session.policy().allows(policy_key::kTsunami)) {
        forgetHeld();
        co_return;
    }
    // Tested after the policy, so a closed policy drops the held alerts even while an earlier poll
    // is waiting for its fetch.
    if (m_tsunamiBusy) {
        co_return;
    }
    const QPointer<BulletinPolls> self(this);
    m_tsunamiBusy = true;
    // Runs on each way out, by co_return or exception; a flag left set would end tsunami polling
    // for good.
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_tsunamiBusy = false;
        }
    });
    // A copy from before the fetches, compared with the settings of the moment once they are done.
    const Settings settings = m_session.runtimeSettings();
    Clock& clock = m_session.clock();
    DmdataController& dmdata = m_session.dmdata();
    QList<TsunamiAlert> alerts;

    if (settings.showNmefcTsunami) {
        try {
            QList<TsunamiAlert> fetched =
                co_await nmefc().fetchAlerts(settings.fetchNmefcCoastalRows);
            // Must come before any member is touched, here and in the handler below, as the object
            // may have been destroyed during the fetch.
            if (!self) {
                co_return;
            }
            // The count is taken before the next line moves the list away.
            m_nmefc = {clock.nowMs(), std::nullopt, static_cast<int>(fetched.size())};
            m_nmefcHeld = std::move(fetched);
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            // Time, count and held alerts stay as they were. After a fetch of 3 alerts, a failed
            // one shows its error beside the count of 3, and the same 3 are published again.
            m_nmefc.error = failureText(error);
        }
        alerts += m_nmefcHeld;
    } else {
        m_nmefc.count = 0;
        m_nmefcHeld.clear();
    }

    // Tested before showJmaTsunami, so while DMDATA has taken over, its alerts are used whatever
    // that switch says and no JMA fetch is made.
    if (settings.dmdataEnabled && dmdata.arbiter().disableFreeTsunami()) {
        const QList<TsunamiAlert> taken = dmdata.gateway().tsunamiAlerts();
        alerts += taken;
        m_jmaTsunami.count = static_cast<int>(taken.size());
        m_jmaTsunami.error.reset();
        // Dropped so that alerts from before the take-over cannot return if the first JMA fetch
        // after it fails.
        m_jmaTsunamiHeld.clear();
    } else if (settings.showJmaTsunami) {
        try {
            QList<TsunamiAlert> fetched = co_await bulletins().fetchJmaTsunami();
            if (!self) {
                co_return;
            }
            m_jmaTsunami = {clock.nowMs(), std::nullopt, static_cast<int>(fetched.size())};
            m_jmaTsunamiHeld = std::move(fetched);
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            m_jmaTsunami.error = failureText(error);
        }
        alerts += m_jmaTsunamiHeld;
    } else {
        m_jmaTsunami.count = 0;
        m_jmaTsunamiHeld.clear();
    }

    // The policy may have closed during the fetches, which have since refilled the held lists.
    if (m_session.mounted() && !m_session.policy().allows(policy_key::kTsunami)) {
        forgetHeld();
    }
    const Settings now = m_session.runtimeSettings();
    if (!m_session.mounted() || !m_session.policy().allows(policy_key::kTsunami) ||
        now.showJmaTsunami != settings.showJmaTsunami ||
        now.showNmefcTsunami != settings.showNmefcTsunami ||
        now.dmdataEnabled != settings.dmdataEnabled) {
        // The change that made this result stale starts a poll of its own.
        co_return;
    }
    const QList<TsunamiAlert> published = publishedTsunami(alerts, settings.showCancelledTsunami);
    // Set before the callback, so a handler that reads the provider finds the list it was handed.
    m_session.scope().read(earthquakeProvider).setTsunami(published);
    m_onTsunami(published, settings);
}

QCoro::Task<void> BulletinPolls::runJmaXmlPoll() {
    // A lambda because it is asked twice, before and after the fetch, and reads the policy anew
    // each time.
    const auto allowed = [this] {
        const CloudPolicy current = m_session.policy();
        return current.allows(policy_key::kEarthquakes) && current.source(policy_key::kJmaXml);
    };
    if (!m_session.mounted() || !allowed()) {
        co_return;
    }
    DmdataController& dmdata = m_session.dmdata();
    if (dmdata.arbiter().disableFreeEarthquake()) {
        // The reports themselves arrive through the DMDATA feed.
        m_jmaXml.count = static_cast<int>(dmdata.gateway().reports().size());
        m_jmaXml.error.reset();
        co_return;
    }
    if (m_jmaXmlBusy) {
        co_return;
    }
    const QPointer<BulletinPolls> self(this);
    m_jmaXmlBusy = true;
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_jmaXmlBusy = false;
        }
    });
    try {
        const QList<JmaXmlReport> reports = co_await bulletins().fetchJmaReports();
        // self comes first because the other two tests read members. When one fails, the fetched
        // reports are discarded and the row stays unchanged.
        if (!self || !m_session.mounted() || !allowed()) {
            co_return;
        }
        // Done before the row is marked as a success, so an exception thrown while publishing ends
        // up as the row's error.
        publishObservedIntensity(m_session.scope().read(jmaXmlReportsProvider).setAll(reports));
        m_jmaXml = {m_session.clock().nowMs(), std::nullopt, static_cast<int>(reports.size())};
    } catch (const std::exception& error) {
        if (self) {
            m_jmaXml.error = failureText(error);
        }
    }
}

QCoro::Task<void> BulletinPolls::loadStationCatalog() {
    const QPointer<BulletinPolls> self(this);
    // Held by the load: it outlives a session removed meanwhile.
    const std::shared_ptr<JmaStationCatalog> catalog = m_stationCatalog;
    co_await catalog->ensureLoaded();
    // publishObservedIntensity turned away what came before the load was done, but the provider
    // still holds those reports.
    if (self && m_session.mounted()) {
        publishObservedIntensity(*m_session.scope().watch(jmaXmlReportsProvider));
    }
}

void BulletinPolls::publishObservedIntensity(const QList<JmaXmlReport>& reports) {
    if (!m_stationCatalog->loaded()) {
        // The start-up publishes again once its load completes; this shares that load.
        startUnawaited(QStringLiteral("station catalogue load"), loadCatalog(m_stationCatalog));
        return;
    }
    const JmaXmlReport* newest = nullptr;
    for (const JmaXmlReport& report : reports) {
        if (report.category != JmaXmlReportCategory::earthquake || report.stations.isEmpty() ||
            isEewReport(report)) {
            continue;
        }
        // A strict comparison: of two reports with the same time, the one earlier in the list is
        // kept.
        if (newest == nullptr || report.reportTime > newest->reportTime) {
            newest = &report;
        }
    }
    // With no usable report the provider keeps the observation it has, as it does below when
    // observedFrom yields nothing.
    if (newest == nullptr) {
        return;
    }
    if (std::optional<JmaObservedIntensity> observed = m_stationCatalog->observedFrom(*newest)) {
        m_session.scope().read(jmaObservedIntensityProvider).setState(std::move(observed));
    }
}

void BulletinPolls::dispose() {
    // The timers stop first, so no timeout can start a poll on a disposed service. A service never
    // used is not created just to be disposed.
    m_tsunamiTimer->stop();
    m_jmaXmlTimer->stop();
    if (m_nmefcService) {
        m_nmefcService->dispose();
    }
    if (m_bulletins) {
        m_bulletins->dispose();
    }
}

}  // namespace varnek
