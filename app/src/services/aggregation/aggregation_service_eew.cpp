// The early-warning roads of the aggregation: the feed's alert lists, DMDATA
// and drills, all filed by ingestEew.
#include "services/aggregation/aggregation_service.h"

#include <algorithm>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "services/aggregation/intensity_estimates.h"
#include "services/dmdata/dmdata_arbiter.h"

namespace varnek {
namespace {

// Matched against an alert source's label in applyGatewayWarning and against a stored report's
// source in syncDmdataArbiter.
const QString kJmaLabel = QStringLiteral("JMA");
const QString kJmaListLabel = QStringLiteral("JMA");
// The free early-warning sources that DMDATA takes over, in the order they are restored.
const QStringList kJmaAlertSources{QStringLiteral("wolfxEew"), QStringLiteral("kmoniEew")};

// Where a drill cancellation stands when the drill left no report to copy.
constexpr double kDefaultDrillLatitude = 35.6;
constexpr double kDefaultDrillLongitude = 140.0;
constexpr double kDefaultDrillDepthKm = 30.0;
constexpr double kDefaultDrillMagnitude = 5.0;

}  // namespace

// Takes one alert update through four outcomes. Without events it only records the failure, an
// expired list is ignored, a JMA-labelled list is remembered but not filed while DMDATA stands in,
// and the rest goes through ingestEew report by report. syncDmdataArbiter calls this again with
// remembered updates, so it must give a sound result when the same update comes twice.
void AggregationService::applyGatewayWarning(const CatalogUpdate& update) {
    if (!m_running || !allows(update.source)) {
        return;
    }
    const std::optional<QString> jmaStyleLabel =
        catalog_sources::labelIn(alertSourceLabels(), update.source);
    // The long label names the probe row, with the short label and then the update's own as
    // fallbacks. The short label is still kept apart because the take-over test below compares it.
    std::optional<QString> label = catalog_sources::labelIn(alertSourceLongLabels(), update.source);
    if (!label) {
        label = jmaStyleLabel ? jmaStyleLabel : update.label;
    }
    if (!label) {
        return;
    }
    const qint64 nowMs = m_clock.nowMs();
    if (!update.events) {
        // A failed update carries over the row's earlier lastAt, so the probe still tells when the
        // source last delivered.
        writeProbe({.label = *label,
                    .kind = SourceProbe::kAlertKind.toString(),
                    .ok = false,
                    .lastAt = lastAtOf(*label),
                    .status = update.status,
                    .count = 0});
        // Only this status withdraws the source's reports; after any other failure they stay until
        // their lifetime runs out.
        if (update.status == QStringLiteral("disabled")) {
            forgetAlertSource(update.source);
        }
        emitNow();
        return;
    }
    if (nowMs >= update.expiresAt) {
        return;
    }
    // Remembered before the take-over test, so that syncDmdataArbiter can file the list once
    // DMDATA no longer stands in. An expired list returned above and is never remembered here.
    m_lastAlertUpdates.insert(update.source, update);
    if (jmaStyleLabel == kJmaLabel && m_arbiter.disableFreeEew()) {
        writeProbe({.label = *label,
                    .kind = SourceProbe::kAlertKind.toString(),
                    .ok = true,
                    .lastAt = nowMs,
                    .status = kTakeoverNote.toString(),
                    .count = 0});
        return;
    }
    // This reference into the hash stays valid through the loop because ingestEew leaves
    // m_sourceKeys alone; adding another source there could move the entry.
    QSet<QString>& keys = m_sourceKeys[update.source];
    for (const EarthquakeEvent& event : std::as_const(*update.events)) {
        ingestEew(event, {.preferRevision = true});
        // Noted even when the stored report won, so that forgetAlertSource sees every feed source
        // that delivered this key.
        keys.insert(EewReportStore::keyOf(event));
    }
    writeProbe({.label = *label,
                .kind = SourceProbe::kAlertKind.toString(),
                .ok = true,
                .lastAt = nowMs,
                .status = std::nullopt,
                .count = update.events->size()});
    emitNow();
}

// A disabled source takes its reports along, except those another source delivered too.
void AggregationService::forgetAlertSource(const QString& sourceId) {
    m_lastAlertUpdates.remove(sourceId);
    // Taken out before the search below; otherwise each key would be found in this source's own
    // set and count as shared.
    const QSet<QString> keys = m_sourceKeys.take(sourceId);
    for (const QString& key : keys) {
        const bool shared =
            std::any_of(m_sourceKeys.cbegin(), m_sourceKeys.cend(),
                        [&key](const QSet<QString>& other) { return other.contains(key); });
        if (!shared) {
            m_store.remove(key);
        }
    }
}

// Completes a report and files it under its event id and report number. Only a report with the
// same key competes with it here; different numbers of one event are stored side by side, and the
// store picks among them when asked for the active warnings.
void AggregationService::ingestEew(const EarthquakeEvent& event, const IngestOptions& options) {
    const EarthquakeEvent report = withAdminShindo(withRegionName(
        intensity_estimates::withEstimates(event, options.ensureActive).copyWith({.isEew = true})));
    const qint64 nowMs = m_clock.nowMs();
    const std::optional<EarthquakeEvent> stored = m_store.reportAt(EewReportStore::keyOf(report));
    bool replaces = !stored;
    if (stored) {
        // Outside the feed's road a report with the same key must have a strictly later origin to
        // replace the stored one. The origin times are compared as text, so their order holds only
        // for equally formatted ISO strings.
        replaces = options.preferRevision ? preferReport(report, *stored)
                                          : report.originTime > stored->originTime;
    }
    std::optional<qint64> cancelAt;
    if (report.cancelled) {
        // A revision's own report time says when the feed cancelled it.
        const std::optional<qint64> reportedAt =
            options.preferRevision ? iso_time::parse(report.reportTime) : std::nullopt;
        // A report time ahead of the local clock is held to now. A cancellation reported at
        // 12:00:05 and received at 12:00:20 counts from 12:00:05, so its 10 s on screen are
        // already over.
        cancelAt = reportedAt ? std::min(*reportedAt, nowMs) : nowMs;
    }
    // Filed even when it does not replace the stored report, because the store also notes cancel
    // and final times from it.
    m_store.record(report, {.store = replaces, .cancelAt = cancelAt});
}

// Forgets keys whose reports have left the store, so the per-source sets do not grow with every
// report ever delivered.
void AggregationService::dropStaleSourceKeys() {
    for (QSet<QString>& keys : m_sourceKeys) {
        keys.removeIf([this](const QString& key) { return !m_store.contains(key); });
    }
}

// Brings stored warnings and lists in line with the current switches, in either direction, by
// removing what the other side now supplies and replaying what was remembered.
void AggregationService::syncDmdataArbiter() {
    if (!m_running) {
        return;
    }
    if (m_arbiter.disableFreeEew()) {
        const QStringList keys = m_store.keys();
        for (const QString& key : keys) {
            if (m_store.reportAt(key)->source == kJmaLabel) {
                // The first-seen time stays behind, so a report that is filed again after the
                // switch goes back does not look new.
                m_store.removeKeepingTimes(key);
            }
        }
    }
    for (const QString& source : kJmaAlertSources) {
        const auto remembered = m_lastAlertUpdates.constFind(source);
        if (remembered != m_lastAlertUpdates.constEnd()) {
            // Passes a copy because applyGatewayWarning writes the same hash entry that this
            // iterator points into. With the take-over on, the replay only writes the note to the
            // probe; with it off, it files the reports again.
            applyGatewayWarning(CatalogUpdate(*remembered));
        }
    }
    if (m_arbiter.disableFreeEarthquake()) {
        dropList(kJmaListLabel);
    } else {
        m_lists.remove(kDmdataListKey.toString());
        if (m_rememberedJmaList) {
            applyCatalog(CatalogUpdate(*m_rememberedJmaList));
        }
    }
    emitListFromCache();
}

void AggregationService::ingestDmdataListEvent(const EarthquakeEvent& event) {
    if (m_disposed || !m_arbiter.disableFreeEarthquake()) {
        return;
    }
    const QString key = kDmdataListKey.toString();
    QList<EarthquakeEvent> list = m_lists.valueAt(key).value_or(HeldList{}).events;
    // A resent event loses its old place and is appended as the newest, so an id occurs once.
    list.removeIf([&event](const EarthquakeEvent& held) { return held.id == event.id; });
    list.append(event);
    // The held list has at most 40 events and one was appended, so removing a single one restores
    // the limit.
    if (list.size() > kDmdataListLimit) {
        list.removeFirst();
    }
    m_lists.insert(key, heldListOf(normalize(list)));
    emitListFromCache();
}

void AggregationService::ingestDmdataEew(const EarthquakeEvent& event) {
    if (m_disposed || !m_arbiter.enabled || !m_arbiter.bound) {
        return;
    }
    ingestEew(event, {});
    emitNow();
}

// Replaces the drill's earlier reports by one new report. The id is the given one, else the
// running drill's, else "TEST_" followed by the current epoch milliseconds. After dispose an id is
// still answered, but nothing is stored.
QString AggregationService::injectTestEew(const QString& place, qint64 reportNum, double depthKm,
                                          double latitude, double longitude, double magnitude,
                                          const TestEewOptions& options) {
    const qint64 nowMs = m_clock.nowMs();
    const QString id = options.eventId.value_or(
        m_drillId.value_or(QStringLiteral("TEST_") + QString::number(nowMs)));
    if (m_disposed) {
        return id;
    }
    m_drillId = id;
    // Needed before filing: a second injection with the same number and origin time would not be
    // later than the stored report and would be turned away by ingestEew.
    removeDrillReports(id);
    const auto isoOr = [nowMs](const std::optional<QDateTime>& time) {
        return iso_time::format(time ? time->toMSecsSinceEpoch() : nowMs);
    };
    EarthquakeEvent report;
    report.id = id;
    report.originTime = isoOr(options.originTime);
    report.reportTime = isoOr(options.reportTime);
    report.hypoCenter = place;
    report.latitude = latitude;
    report.longitude = longitude;
    report.depthKm = depthKm;
    report.magnitude = magnitude;
    report.maxShindo = QStringLiteral("-");
    report.source = kDrillSource.toString();
    report.reportNum = reportNum;
    report.condition = options.isPlum ? QStringLiteral("仮定") : QStringLiteral("M");
    ingestEew(report, {.ensureActive = true});
    emitNow();
    return id;
}

void AggregationService::cancelTestEew() {
    if (m_disposed || !m_drillId) {
        return;
    }
    const QString id = *m_drillId;
    // The number and the report to copy are read before removeDrillReports empties the store of
    // them; afterwards the number would be 1 and the place the default. A drill last at report 3
    // is cancelled by report 4.
    const qint64 number = drillNextReportNum(id);
    std::optional<EarthquakeEvent> drill;
    for (const QString& key : m_store.keys()) {
        const std::optional<EarthquakeEvent> stored = m_store.reportAt(key);
        if (stored->id == id) {
            drill = stored;
            break;
        }
    }
    removeDrillReports(id);
    const QString now = iso_time::format(m_clock.nowMs());
    EarthquakeEvent report;
    report.id = id;
    report.originTime = now;
    report.reportTime = now;
    report.hypoCenter = drill ? drill->hypoCenter : QStringLiteral("演练震源");
    report.latitude = drill ? drill->latitude : kDefaultDrillLatitude;
    report.longitude = drill ? drill->longitude : kDefaultDrillLongitude;
    report.depthKm = drill ? drill->depthKm : kDefaultDrillDepthKm;
    report.magnitude = drill ? drill->magnitude : kDefaultDrillMagnitude;
    report.maxShindo = QStringLiteral("-");
    report.source = kDrillSource.toString();
    report.reportNum = number;
    report.cancelled = true;
    report.finalMessage = QStringLiteral("演练：解除");
    ingestEew(report, {.ensureActive = true});
    emitNow();
}

// Unlike cancelTestEew this leaves no cancellation on screen, and the next injection without an id
// starts a new drill.
void AggregationService::clearTestEew() {
    if (m_disposed) {
        return;
    }
    if (m_drillId) {
        removeDrillReports(*m_drillId);
    }
    m_drillId.reset();
    emitNow();
}

void AggregationService::removeDrillReports(const QString& eventId) {
    // The underscore closes the id: "TEST_1_" matches the key "TEST_1_3" but not "TEST_12_3".
    const QString prefix = eventId + QLatin1Char('_');
    const QStringList keys = m_store.keys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix)) {
            m_store.remove(key);
        }
    }
}

// One above the highest stored number of the event, or 1 when none is stored.
qint64 AggregationService::drillNextReportNum(const QString& eventId) const {
    qint64 highest = 0;
    for (const QString& key : m_store.keys()) {
        const std::optional<EarthquakeEvent> stored = m_store.reportAt(key);
        if (stored->id == eventId) {
            highest = std::max(highest, stored->reportNum);
        }
    }
    return highest + 1;
}

}  // namespace varnek
