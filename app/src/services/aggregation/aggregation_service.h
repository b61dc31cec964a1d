#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "async/alive_guard.h"
#include "io/insertion_ordered_map.h"
#include "models/earthquake_event.h"
#include "services/aggregation/eew_drill_target.h"
#include "services/aggregation/eew_report_store.h"
#include "services/aggregation/joho_dedup.h"
#include "services/aggregation/source_probe.h"
#include "services/feed/catalog_update.h"

namespace varnek {

class CatalogFeed;
class CatalogueSubscription;
class AdminIntensityForecast;
class Clock;
class ClockTimer;
class EpicenterRegions;
struct DmdataArbiter;

// Turns the catalogue and early-warning lists of every feed source, DMDATA and
// drills into the one merged earthquake list and the active early warnings,
// and hands both to its listener on every change and every 3 s. Lives on the
// UI event loop; everything it starts ends with dispose or its destruction.
class AggregationService final : public EewDrillTarget {
public:
    // (merged earthquake list, active early warnings)
    using Listener = std::function<void(const QList<EarthquakeEvent>& events,
                                        const QList<EarthquakeEvent>& activeEew)>;

    static constexpr qint64 kEmitIntervalMs = 3'000;
    static constexpr qsizetype kDmdataListLimit = 40;
    static constexpr QStringView kDmdataListKey = u"DMDATA";
    static constexpr QStringView kDrillSource = u"演练";
    // Shown in the probe of a free early-warning source while DMDATA stands in for it.
    static constexpr QStringView kTakeoverNote = u"已由 DMDATA 接管";

    // The arbiter is the DMDATA client's own and outlives the service; the
    // service owns the feed. Source ids in disabledSources never produce a list
    // or a probe.
    AggregationService(DmdataArbiter& arbiter, std::unique_ptr<CatalogFeed> feed,
                       const QSet<QString>& disabledSources, Clock& clock,
                       EpicenterRegions& regions, AdminIntensityForecast& forecast);
    ~AggregationService() override;
    AggregationService(const AggregationService&) = delete;
    AggregationService& operator=(const AggregationService&) = delete;

    // Subscribes to the feed, emits every 3 s and completes the held reports
    // once the region table and the regional forecast load; returns at once. A
    // service starts once.
    void start(Listener listener);
    // Stops for good: the feed is disposed, every timer stopped, the listener
    // dropped; later DMDATA and drill calls change nothing.
    void dispose();

    // The status rows, by label in plain text order.
    QList<SourceProbe> probes() const;
    // The warnings to show now, newest origin first.
    QList<EarthquakeEvent> activeEewNow() const;

    // Whether report a replaces report b of the same event: a cancellation
    // beats any other report, then the higher report number, then the later
    // (or the only parsable) report time; on a tie a wins.
    static bool preferReport(const EarthquakeEvent& a, const EarthquakeEvent& b);

    // Re-applies the DMDATA take-over switches after the settings changed.
    void syncDmdataArbiter();
    // One earthquake-information event of DMDATA; kept only while DMDATA takes
    // over the JMA earthquake list (the last 40 events).
    void ingestDmdataListEvent(const EarthquakeEvent& event);
    // One early-warning report of DMDATA; kept while DMDATA is enabled and bound.
    void ingestDmdataEew(const EarthquakeEvent& event);

    QString injectTestEew(const QString& place, qint64 reportNum, double depthKm, double latitude,
                          double longitude, double magnitude,
                          const TestEewOptions& options) override;
    void cancelTestEew() override;
    void clearTestEew() override;

private:
    struct ExpiryTimer {
        std::unique_ptr<ClockTimer> timer;
        QString label;  // the probe the expiry writes
    };
    // A source's completed list with the de-duplication key of each event.
    struct HeldList {
        QList<EarthquakeEvent> events;
        QList<joho_dedup::DedupKey> keys;
    };
    struct IngestOptions {
        bool ensureActive = false;    // a drill: always shown
        bool preferRevision = false;  // the feed's own revisions decide
    };

    // Names the events once the region table is in.
    QCoro::Task<void> loadRegions();
    void loadGeoData();
    bool allows(const QString& sourceId) const { return !m_disabledSources.contains(sourceId); }

    // Catalogue side.
    void applyCatalog(const CatalogUpdate& update);
    void expireList(const QString& listKey);
    void dropList(const QString& listKey);
    void writeProbe(SourceProbe probe);
    std::optional<qint64> lastAtOf(const QString& label) const;
    QList<EarthquakeEvent> normalize(const QList<EarthquakeEvent>& events) const;
    // normalize for a source's snapshot, reusing the completion of every event
    // that comes again unchanged (lists are resent whole, again and again).
    HeldList normalizeSnapshot(const QString& listKey, const QList<EarthquakeEvent>& events);
    static HeldList heldListOf(QList<EarthquakeEvent> completed);
    EarthquakeEvent withRegionName(const EarthquakeEvent& event) const;
    void emitListFromCache();
    void emitNow();

    // Early-warning side.
    void applyGatewayWarning(const CatalogUpdate& update);
    void forgetAlertSource(const QString& sourceId);
    void ingestEew(const EarthquakeEvent& event, const IngestOptions& options);
    // The regional forecast's highest class and warned-region count, in place
    // of the source's, once the forecast has a value for the report.
    EarthquakeEvent withAdminShindo(const EarthquakeEvent& event) const;
    void loadAdminForecast();
    void refreshEewWithAdminForecast();
    void removeDrillReports(const QString& eventId);
    qint64 drillNextReportNum(const QString& eventId) const;
    void dropStaleSourceKeys();

    DmdataArbiter& m_arbiter;
    std::shared_ptr<CatalogFeed> m_feed;  // shared with the stream until it ends
    const QSet<QString> m_disabledSources;
    Clock& m_clock;
    EpicenterRegions& m_regions;
    AdminIntensityForecast& m_forecast;

    std::unique_ptr<CatalogueSubscription> m_subscription;  // declared after the feed it reads

    bool m_running = false;
    bool m_disposed = false;
    Listener m_listener;
    InsertionOrderedMap<HeldList> m_lists;
    // A source's last snapshot as received beside its completed form; both lists
    // share their storage with the update and m_lists, so the memo copies nothing.
    struct Completion {
        QList<EarthquakeEvent> received;
        HeldList completed;
        QHash<QString, qsizetype> indexById;
    };
    QHash<QString, Completion> m_completions;  // per list key
    // One per list key, stopped rather than destroyed when its list goes:
    // dropping a list may run inside that list's own timeout.
    std::map<QString, ExpiryTimer> m_expiryTimers;
    std::unique_ptr<ClockTimer> m_emitTimer;
    QMap<QString, SourceProbe> m_probes;
    QList<EarthquakeEvent> m_merged;
    EewReportStore::Catalogue m_catalogue;  // of m_merged
    std::optional<CatalogUpdate> m_rememberedJmaList;

    EewReportStore m_store;
    QHash<QString, CatalogUpdate> m_lastAlertUpdates;
    QHash<QString, QSet<QString>> m_sourceKeys;
    std::optional<QString> m_drillId;
    Lifetime m_lifetime;
};

}  // namespace varnek
