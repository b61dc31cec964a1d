#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "config/settings.h"
#include "models/station.h"

namespace varnek {

class ClockTimer;
class HypoService;
class SessionContext;
class StationFeed;

// The stations of the running session: the remote networks' frames filtered by the minimum
// intensity, the phone station and the plugins' stations merged once a second into the list the
// map paints. Sounds, the hypocentre estimate and shake detection see only the stations that may
// alert.
class StationMerge : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCommitMs = 1'000;
    // Handed the stations that may alert at every commit, with the effective settings.
    using Alerting = std::function<void(const QList<Station>& stations, const Settings& effective)>;

    StationMerge(SessionContext& session, std::unique_ptr<HypoService> hypo, Alerting onAlerting,
                 QObject* parent = nullptr);
    ~StationMerge() override;

    HypoService& hypo() const { return *m_hypo; }
    // Null until the first remote stations are asked for.
    const StationFeed* feed() const { return m_feed.get(); }
    qsizetype seisjsShown() const { return m_seisjsStations.size(); }

    // Commits once a second from now on.
    void startCommits();
    // The hypocentre service's estimates reach hypoProvider, its shake box shakeTriggerProvider.
    void subscribeHypo();
    // Takes the networks' frames as the settings filter them, and commits.
    void applyRemoteStations();
    // Applies the effective settings: the estimate is reset when it is switched off.
    void followSettings(const Settings& effective);
    void commit();
    // Stops the commits and the hypocentre service; the station feed stays until dispose().
    void stop();
    // Releases the station feed.
    void dispose();

private:
    StationFeed& stationFeed();
    QList<Station> allStations() const;
    QList<Station> localStationRows() const;
    QList<Station> pluginStations(bool alertingOnly) const;

    SessionContext& m_session;
    std::unique_ptr<HypoService> m_hypo;
    Alerting m_onAlerting;
    std::unique_ptr<ClockTimer> m_commitTimer;
    std::unique_ptr<StationFeed> m_feed;
    QMetaObject::Connection m_hypoSubscription;
    QMetaObject::Connection m_shakeBoxSubscription;
    QList<Station> m_knetStations;
    QList<Station> m_snetStations;
    QList<Station> m_palertStations;
    QList<Station> m_kmaStations;
    QList<Station> m_seisjsStations;
};

}  // namespace varnek
