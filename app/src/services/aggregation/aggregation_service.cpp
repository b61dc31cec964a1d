/*
 * Merges earthquake lists from several sources into one list, newest first, and hands it to a
 * single listener together with the active warnings. Updates enter through applyCatalog, which
 * sends alerts off to the warning path and holds every other list under its own key until it
 * expires or is dropped. A change to the held lists leads to emitListFromCache, which removes
 * duplicates, sorts and rebuilds the catalogue that active warnings are checked against. Region
 * names and the regional forecast load in the background and revise what is already held. The
 * service starts once, and dispose is final.
 */
#include "services/aggregation/aggregation_service.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "clock/iso_time.h"
#include "geo_names/epicenter_regions.h"
#include "services/aggregation/admin_intensity_forecast.h"
#include "services/aggregation/catalogue_subscription.h"
#include "services/aggregation/intensity_estimates.h"
#include "services/aggregation/joho_dedup.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/feed/catalog_feed.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcAggregation, "varnek.aggregation")

const QString kJmaListSource = QStringLiteral("jmaList");

}  // namespace

AggregationService::AggregationService(DmdataArbiter& arbiter, std::unique_ptr<CatalogFeed> feed,
                                       const QSet<QString>& disabledSources, Clock& clock,
                                       EpicenterRegions& regions, AdminIntensityForecast& forecast)
    : m_arbiter(arbiter),
      m_feed(std::move(feed)),
      m_disabledSources(disabledSources),
      m_clock(clock),
      m_regions(regions),
      m_forecast(forecast),
      m_store(clock) {}

AggregationService::~AggregationService() {
    dispose();
}

// A second call, or one after dispose, is ignored and its listener dropped.
void AggregationService::start(Listener listener) {
    if (m_running || m_disposed) {
        return;
    }
    // The listener, the running flag and the timer are in place before the subscription is made,
    // because updates may arrive while it is being constructed and applyCatalog ignores lists when
    // m_running is false.
    m_listener = std::move(listener);
    m_running = true;
    m_emitTimer = m_clock.createTimer();
    // Emitting at an interval lets warnings that have run out disappear even when no source sends
    // anything.
    QObject::connect(m_emitTimer.get(), &ClockTimer::timeout, [this] { emitNow(); });
    m_emitTimer->start(kEmitIntervalMs);
    m_subscription = std::make_unique<CatalogueSubscription>(
        m_feed, [this](const CatalogUpdate& update) { applyCatalog(update); });
    // dispose found no subscription to cancel at that moment, so it is cancelled here and the
    // background loads are not started.
    if (m_disposed) {  // by the listener, before the subscription was in place
        m_subscription->cancel();
        return;
    }
    startUnawaited(QStringLiteral("aggregation service: load regions"), loadRegions());
    loadAdminForecast();
}

void AggregationService::dispose() {
    if (m_disposed) {
        return;
    }
    // Set first, so that a nested call made during the steps below returns at once.
    m_disposed = true;
    m_running = false;
    m_listener = nullptr;
    // The timers are stopped but not destroyed, since the listener may call dispose from inside a
    // timer's own timeout signal.
    for (auto& [key, expiry] : m_expiryTimers) {
        expiry.timer->stop();
    }
    if (m_emitTimer) {
        m_emitTimer->stop();
    }
    // The stream ends at its next step once the feed is disposed.
    if (m_subscription) {
        m_subscription->cancel();
    }
    m_feed->dispose();
}

QList<SourceProbe> AggregationService::probes() const {
    return m_probes.values();
}

QList<EarthquakeEvent> AggregationService::activeEewNow() const {
    return m_store.activeEewNow(m_catalogue);
}

// A cancelled report beats one that is not, then the higher report number wins: number 5 beats
// number 3 whatever their times. With equal numbers the later time wins and a tie goes to `a`. A
// readable time beats an unreadable one, and if neither can be read the result is false.
bool AggregationService::preferReport(const EarthquakeEvent& a, const EarthquakeEvent& b) {
    if (a.cancelled != b.cancelled) {
        return a.cancelled;
    }
    if (a.reportNum != b.reportNum) {
        return a.reportNum > b.reportNum;
    }
    const std::optional<qint64> aTime = iso_time::parse(a.reportTime);
    const std::optional<qint64> bTime = iso_time::parse(b.reportTime);
    if (!aTime || !bTime) {
        return aTime.has_value();
    }
    return *aTime >= *bTime;
}

void AggregationService::applyCatalog(const CatalogUpdate& update) {
    // The update's own flag decides when it is set; otherwise a source listed among the alert
    // labels counts as an alert.
    const bool isAlert = update.isAlert.value_or(
        catalog_sources::labelIn(alertSourceLabels(), update.source).has_value());
    if (isAlert) {
        applyGatewayWarning(update);
        return;
    }
    const std::optional<QString> builtIn =
        catalog_sources::labelIn(catalogSourceLabels(), update.source);
    // A built-in label takes precedence over the one the update brings. A source with neither is
    // ignored.
    const std::optional<QString> label = builtIn ? builtIn : update.label;
    if (!m_running || !label || !allows(update.source)) {
        return;
    }
    // Built-in sources are held under their label and others under their source name. The same key
    // ties together the list, its completions and its expiry timer.
    const QString listKey = builtIn.value_or(update.source);
    if (update.source == kJmaListSource) {
        // Remembered before the arbiter is asked, so the latest list is kept even when it is not
        // shown now. An update without events clears it.
        m_rememberedJmaList = update.events ? std::optional<CatalogUpdate>(update) : std::nullopt;
        if (m_arbiter.disableFreeEarthquake()) {
            return;
        }
    }
    // An update without events only reports a status. "disabled" and "unavailable" remove the held
    // list at once, while any other status leaves it in place until its timer runs out, and the
    // probe goes on counting its events.
    if (!update.events) {
        if (update.status == QStringLiteral("disabled") ||
            update.status == QStringLiteral("unavailable")) {
            dropList(listKey);
        }
        const std::optional<HeldList> held = m_lists.valueAt(listKey);
        // The previous success time is read out of the old probe before writeProbe replaces it.
        writeProbe({.label = *label,
                    .kind = SourceProbe::kCatalogKind.toString(),
                    .ok = false,
                    .lastAt = lastAtOf(*label),
                    .status = update.status,
                    .count = held ? held->events.size() : 0});
    } else {
        const qint64 nowMs = m_clock.nowMs();
        // A snapshot that has already expired changes nothing: a list held earlier stays, with its
        // own timer still running. One that expires 30,000 ms from now is held for 30 seconds.
        const qint64 remainingMs = update.expiresAt - nowMs;
        if (remainingMs < 1) {
            return;
        }
        // There is one timer per key, created with the first snapshot and used again later.
        // Starting it anew replaces the previous deadline, so each fresh snapshot sets how long
        // the list lives.
        ExpiryTimer& expiry = m_expiryTimers[listKey];
        if (!expiry.timer) {
            expiry.timer = m_clock.createTimer();
            expiry.timer->setSingleShot(true);
            QObject::connect(expiry.timer.get(), &ClockTimer::timeout,
                             [this, listKey] { expireList(listKey); });
        }
        expiry.label = *label;
        expiry.timer->start(remainingMs);
        m_lists.insert(listKey, normalizeSnapshot(listKey, *update.events));
        // The count is what the source delivered, before duplicates across sources are removed.
        writeProbe({.label = *label,
                    .kind = SourceProbe::kCatalogKind.toString(),
                    .ok = true,
                    .lastAt = nowMs,
                    .status = std::nullopt,
                    .count = update.events->size()});
    }
    emitListFromCache();
}

// Runs from the list's own timer. The timer entry stays in the map, because its signal is still
// being delivered and the next snapshot uses it again.
void AggregationService::expireList(const QString& listKey) {
    const QString label = m_expiryTimers[listKey].label;
    m_lists.remove(listKey);
    m_completions.remove(listKey);
    writeProbe({.label = label,
                .kind = SourceProbe::kCatalogKind.toString(),
                .ok = false,
                .lastAt = std::nullopt,
                .status = QStringLiteral("unavailable"),
                .count = 0});
    emitListFromCache();
}

void AggregationService::dropList(const QString& listKey) {
    // A source may be dropped before it ever delivered a list, and then has no timer. Stopping an
    // existing one keeps expireList from later overwriting the probe of a list that is already
    // gone.
    const auto expiry = m_expiryTimers.find(listKey);
    if (expiry != m_expiryTimers.end()) {
        expiry->second.timer->stop();
    }
    m_lists.remove(listKey);
    m_completions.remove(listKey);
}

void AggregationService::writeProbe(SourceProbe probe) {
    // The label is copied first because the probe is moved away in the same call that needs it as
    // the key.
    const QString label = probe.label;
    m_probes.insert(label, std::move(probe));
}

std::optional<qint64> AggregationService::lastAtOf(const QString& label) const {
    const auto found = m_probes.constFind(label);
    return found == m_probes.constEnd() ? std::nullopt : found->lastAt;
}

QList<EarthquakeEvent> AggregationService::normalize(const QList<EarthquakeEvent>& events) const {
    QList<EarthquakeEvent> completed;
    completed.reserve(events.size());
    for (const EarthquakeEvent& event : events) {
        completed.append(intensity_estimates::withEstimates(withRegionName(event)));
    }
    return completed;
}

// Completes a new snapshot but reuses the work done on the previous one. An event that equals the
// one received earlier under the same id takes over its completed form and dedup key; a new or
// changed event is completed again.
AggregationService::HeldList AggregationService::normalizeSnapshot(
    const QString& listKey, const QList<EarthquakeEvent>& events) {
    // Taken out of the map before the new entry is created under the same key, so the old results
    // can still be read while the new ones are filled in.
    const Completion previous = m_completions.take(listKey);
    Completion& next = m_completions[listKey];
    // The events are kept as received, because the completed ones may have other names and
    // estimates and would not compare equal to the next snapshot.
    next.received = events;
    next.indexById.reserve(events.size());
    next.completed.events.reserve(events.size());
    next.completed.keys.reserve(events.size());
    for (const EarthquakeEvent& event : events) {
        const auto known = previous.indexById.constFind(event.id);
        if (known != previous.indexById.constEnd() && previous.received[*known] == event) {
            next.completed.events.append(previous.completed.events[*known]);
            next.completed.keys.append(previous.completed.keys[*known]);
        } else {
            next.completed.events.append(intensity_estimates::withEstimates(withRegionName(event)));
            next.completed.keys.append(joho_dedup::dedupKeyOf(next.completed.events.back()));
        }
        // Each event adds exactly one completed event and one key, so a single index serves all
        // three lists. When an id occurs twice, both events stay and the index points to the later
        // one.
        next.indexById.insert(event.id, next.completed.events.size() - 1);
    }
    return next.completed;
}

AggregationService::HeldList AggregationService::heldListOf(QList<EarthquakeEvent> completed) {
    HeldList held{.events = std::move(completed), .keys = {}};
    held.keys.reserve(held.events.size());
    // Keys must match the events position by position, since emitListFromCache pairs them by
    // index.
    for (const EarthquakeEvent& event : std::as_const(held.events)) {
        held.keys.append(joho_dedup::dedupKeyOf(event));
    }
    return held;
}

// Can be applied again to its own result. A place "A" in region "B" becomes hypoCenter "B" with
// sourceHypoCenter "A", and a second pass still keeps "A". Drills and positions outside every
// known region are returned unchanged.
EarthquakeEvent AggregationService::withRegionName(const EarthquakeEvent& event) const {
    if (event.source == kDrillSource) {
        return event;
    }
    const auto region = m_regions.find(event.latitude, event.longitude);
    if (!region) {
        return event;
    }
    // The first place text the source gave survives every renaming.
    return event.copyWith({.hypoCenter = region->ja,
                           .regionId = region->id,
                           .sourceHypoCenter = event.sourceHypoCenter.isEmpty()
                                                   ? event.hypoCenter
                                                   : event.sourceHypoCenter});
}

void AggregationService::emitListFromCache() {
    // The entries point into m_lists, which must not change until the kept events have been copied
    // into the merged list below.
    std::vector<joho_dedup::DedupEntry> all;
    std::size_t total = 0;
    for (const HeldList& list : std::as_const(m_lists.values)) {
        total += static_cast<std::size_t>(list.events.size());
    }
    all.reserve(total);
    // Walking the keys in their stored order gives the deduplication the same input order each
    // time.
    for (const QString& key : std::as_const(m_lists.order)) {
        const HeldList& list = *m_lists.values.constFind(key);
        for (qsizetype i = 0; i < list.events.size(); ++i) {
            all.push_back({&list.events[i], &list.keys[i]});
        }
    }
    std::vector<const EarthquakeEvent*> kept = joho_dedup::deduplicateJoho(all);
    // Sorted by address, copied once.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const EarthquakeEvent* a, const EarthquakeEvent* b) {
                         // Later origin times come first. The sort is stable, so events with equal
                         // times stay in the order the deduplication returned.
                         return a->originTime > b->originTime;
                     });
    QList<EarthquakeEvent> merged;
    merged.reserve(static_cast<qsizetype>(kept.size()));
    for (const EarthquakeEvent* event : kept) {
        merged.append(*event);
    }
    m_merged = std::move(merged);
    // Built from the new list and always replaced along with it, so emitNow checks warnings
    // against the same events it sends.
    m_catalogue = EewReportStore::Catalogue(m_merged);
    emitNow();
}

void AggregationService::emitNow() {
    if (!m_listener) {
        return;
    }
    // Pruning comes before the active warnings are read, so the listener is not given one that has
    // just been removed.
    m_store.pruneEew();
    dropStaleSourceKeys();
    // A copy: the listener may dispose the service, which drops m_listener.
    const Listener listener = m_listener;
    // The last step, as the listener may have disposed the service by the time it returns.
    listener(m_merged, m_store.activeEewNow(m_catalogue));
}

void AggregationService::loadGeoData() {
    // Needs both a loaded region table and something held to rename.
    if (!m_regions.isLoaded() || (m_lists.isEmpty() && m_store.isEmpty())) {
        return;
    }
    for (HeldList& list : m_lists.values) {
        list = heldListOf(normalize(list.events));
    }
    // Completions made without the table are stale now.
    m_completions.clear();
    m_store.reviseAll([this](const EarthquakeEvent& report) { return withRegionName(report); });
    emitNow();
}

QCoro::Task<void> AggregationService::loadRegions() {
    const AliveGuard alive(m_lifetime);
    try {
        co_await m_regions.ensureLoaded();
    } catch (const std::exception& error) {
        // The region table may still have loaded without the gazetteer.
        qCWarning(lcAggregation).noquote() << "region names load failed:" << error.what();
    }
    // `alive` is tested first, because m_disposed may be read only while the service exists. A
    // failed load also gets here, and loadGeoData checks for itself whether the table is there.
    if (alive && !m_disposed) {
        loadGeoData();
    }
}

void AggregationService::loadAdminForecast() {
    // The forecast outlives every service and never forgets a waiting callback:
    // only the service's life says whether it is still there to call.
    m_forecast.onReady([this, alive = AliveGuard(m_lifetime)] {
        if (alive && !m_disposed) {
            refreshEewWithAdminForecast();
        }
    });
    // The future is not awaited, as the callback above reports success. If the forecast never
    // becomes ready, the callback does not run and the reports keep their intensities.
    m_forecast.ensureReady();
}

void AggregationService::refreshEewWithAdminForecast() {
    // With no reports held there is nothing to revise and no reason to emit.
    if (m_store.isEmpty()) {
        return;
    }
    m_store.reviseAll([this](const EarthquakeEvent& report) { return withAdminShindo(report); });
    emitNow();
}

EarthquakeEvent AggregationService::withAdminShindo(const EarthquakeEvent& event) const {
    const AdminIntensityForecast::Summary summary = m_forecast.summaryFor(event);
    // Without a summary, or with one that has no class above 0, the report keeps the intensity it
    // came with. Otherwise both the highest class and the number of warned regions are replaced
    // together.
    if (!summary || !summary->hasValue()) {
        return event;
    }
    return event.copyWith(
        {.maxShindo = summary->maxShindo, .warnRegionCount = summary->warnRegionCount});
}

}  // namespace varnek
