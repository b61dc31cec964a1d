/*
 * Fetches tsunami alerts and JMA XML reports in coroutines, notes the time, count or error of each
 * source and publishes the results to the providers. A busy flag per poll makes a second call
 * return at once while the first still waits. The object can be destroyed during a wait, so a
 * QPointer is tested after each co_await before a member is touched. Reports go on from pollJmaXml
 * to publishObservedIntensity.
 */
#include "ui/home/home_screen_state.h"

#include <QPointer>

#include <exception>

#include "services/bulletin_service.h"
#include "services/cloud_error.h"
#include "services/jma_station_catalog.h"
#include "services/nmefc_service.h"
#include "state/clock_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

namespace {

// A CloudError carries its own text, which is preferred to the generic what().
QString errorText(const std::exception& error) {
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error)) {
        return cloud->error;
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

QCoro::Task<void> HomeScreenState::pollTsunami() {
    if (m_tsunamiBusy || !mounted()) {
        co_return;
    }
    QPointer<HomeScreenState> self(this);
    m_tsunamiBusy = true;
    // Copied before the first wait, so both fetches of one poll follow the same settings.
    const Settings settings = runtimeSettings();
    QList<TsunamiAlert> alerts;
    if (settings.showJmaTsunami) {
        try {
            const QList<TsunamiAlert> jma = co_await bulletins().fetchJmaTsunami();
            if (!self) {
                co_return;
            }
            alerts += jma;
            m_jmaTsunamiOkAt = m_scope.read(clockProvider).get().nowMs();
            m_jmaTsunamiError.reset();
            m_jmaTsunamiCount = static_cast<int>(jma.size());
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            // A failure sets only the error; the time and count of the last success stay.
            m_jmaTsunamiError = errorText(error);
        }
    }
    // Mounted is asked again because the screen may have been unmounted during the first wait
    // while the object lives on.
    if (settings.showNmefcTsunami && mounted()) {
        try {
            const QList<TsunamiAlert> nmefcAlerts =
                co_await nmefc().fetchAlerts(settings.fetchNmefcCoastalRows);
            if (!self) {
                co_return;
            }
            alerts += nmefcAlerts;
            m_nmefcOkAt = m_scope.read(clockProvider).get().nowMs();
            m_nmefcError.reset();
            m_nmefcCount = static_cast<int>(nmefcAlerts.size());
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            m_nmefcError = errorText(error);
        }
    }
    m_tsunamiBusy = false;
    if (mounted()) {
        // One failing source does not hold back the other: with two JMA alerts and an NMEFC error,
        // the two are published. With both switched off or failed, an empty list goes out.
        m_scope.read(earthquakeProvider).setTsunami(alerts);
    }
}

QCoro::Task<void> HomeScreenState::pollJmaXml() {
    const CloudPolicy current = policy();
    if (m_jmaXmlBusy || !mounted() || !current.source(QStringLiteral("jmaXml")) ||
        !current.allows(QStringLiteral("earthquakes"))) {
        co_return;
    }
    QPointer<HomeScreenState> self(this);
    m_jmaXmlBusy = true;
    try {
        const QList<JmaXmlReport> reports = co_await bulletins().fetchJmaReports();
        if (!self) {
            co_return;
        }
        m_jmaXmlOkAt = m_scope.read(clockProvider).get().nowMs();
        m_jmaXmlError.reset();
        m_jmaXmlCount = static_cast<int>(reports.size());
        if (mounted()) {
            publishObservedIntensity(m_scope.read(jmaXmlReportsProvider).setAll(reports));
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        m_jmaXmlError = errorText(error);
    }
    m_jmaXmlBusy = false;
}

void HomeScreenState::publishObservedIntensity(const QList<JmaXmlReport>& reports) {
    // Without the station catalogue the stations of a report cannot be resolved, so this round
    // publishes nothing.
    if (!m_stationCatalog->loaded()) {
        return;
    }
    for (const JmaXmlReport& report : reports) {
        if (report.category == JmaXmlReportCategory::earthquake && !report.stations.isEmpty()) {
            if (std::optional<JmaObservedIntensity> observed =
                    m_stationCatalog->observedFrom(report)) {
                m_scope.read(jmaObservedIntensityProvider).setState(std::move(observed));
            }
            // Only the first earthquake report with stations is tried, even when the catalogue
            // makes nothing of it. So the order of the list decides: of a tsunami report, an
            // earthquake without stations and two with them, the third is used.
            return;
        }
    }
}

}  // namespace varnek
