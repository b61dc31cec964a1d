#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include "models/earthquake_event.h"
#include "services/cloud/cloud_policy.h"
#include "state/sources/dmdata_controller.h"

namespace varnek {

class AggregationService;
class AlertSounds;
class AlertSpeech;
class BulletinPolls;
class SessionContext;
struct DmdataFeed;

// The earthquake feeds of the running session: the aggregation of the free sources and DMDATA,
// and the plugins' events, merged into the earthquake state. Every emission sets off the sounds
// without waiting, after the recorder has heard whether a warning is active.
class QuakeFeeds : public QObject {
    Q_OBJECT
public:
    // Makes the first aggregation and takes DMDATA's feed from now on.
    QuakeFeeds(SessionContext& session, AlertSounds& sounds, AlertSpeech& speech,
               BulletinPolls& polls, QObject* parent = nullptr);
    ~QuakeFeeds() override;

    // Null once disposed.
    AggregationService* aggregation() const { return m_agg.get(); }

    // Hands the aggregation to drills, and starts it while the policy allows earthquakes.
    void start();
    // A new aggregation under the policy given, the earthquake state emptied meanwhile.
    void restart(const CloudPolicy& policy);
    // The aggregation drops what DMDATA took over.
    void syncDmdataArbiter();
    // The plugins' events in the earthquake state again, their warnings sounded.
    void refreshPluginEvents();
    // The active events as the settings show them.
    void republishActive();
    void dispose();

private:
    std::unique_ptr<AggregationService> newAggregation(const CloudPolicy& policy);
    void onAggregationUpdate(const QList<EarthquakeEvent>& events,
                             const QList<EarthquakeEvent>& active);
    void onDmdataFeed(const DmdataFeed& feed);
    QList<EarthquakeEvent> visibleActiveEvents() const;
    QList<EarthquakeEvent> pluginEvents(bool activeWarningsOnly) const;

    SessionContext& m_session;
    AlertSounds& m_sounds;
    AlertSpeech& m_speech;
    BulletinPolls& m_polls;
    std::unique_ptr<AggregationService> m_agg;
    QList<EarthquakeEvent> m_active;
    DmdataFeedListener m_dmdataFeedListener;
};

}  // namespace varnek
