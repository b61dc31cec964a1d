#pragma once

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/unawaited_task.h"
#include "config/settings.h"
#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"
#include "session/source_status_rows.h"

namespace varnek {

class BulletinService;
class ClockTimer;
class JmaStationCatalog;
class NmefcService;
class SessionContext;

// The polled bulletins of the running session: tsunami bulletins (NMEFC, JMA or the DMDATA
// take-over, and NOAA's) every 30 s and JMA XML reports every 60 s. Each poll records its last
// success, error and count for the status rows; a poll of a kind never runs twice at once.
class BulletinPolls : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTsunamiPollMs = 30'000;
    static constexpr qint64 kJmaXmlPollMs = 60'000;
    // Handed the tsunami bulletins each time they are published, with the effective settings.
    using Published =
        std::function<void(const QList<TsunamiAlert>& published, const Settings& effective)>;

    BulletinPolls(SessionContext& session, std::shared_ptr<JmaStationCatalog> stationCatalog,
                  Published onTsunami, QObject* parent = nullptr);
    ~BulletinPolls() override;

    // Start a poll without waiting for it. A poll that fails past its own error handling is
    // logged and shown on its status row; its timer polls again.
    void pollTsunami();
    void pollJmaXml();
    // JMA XML reports every 60 s from now on.
    void startJmaXmlPolls();
    // Tsunami bulletins every 30 s while any tsunami source is shown.
    void followSettings(const Settings& effective);
    // The newest earthquake report's observed intensities, once the station catalogue is loaded.
    void publishObservedIntensity(const QList<JmaXmlReport>& reports);
    // Loads the station catalogue and publishes the reports held meanwhile.
    QCoro::Task<void> loadStationCatalog();
    // The NOAA messages as tsunami-page rows, in the interface language.
    QList<TsunamiAlert> noaaPanelAlerts() const;

    const source_status_rows::PollStatus& nmefcStatus() const { return m_nmefc; }
    const source_status_rows::PollStatus& jmaTsunamiStatus() const { return m_jmaTsunami; }
    const source_status_rows::PollStatus& noaaStatus() const { return m_noaa; }
    const source_status_rows::PollStatus& jmaXmlStatus() const { return m_jmaXml; }

    void dispose();

private:
    QCoro::Task<void> runTsunamiPoll();
    QCoro::Task<void> runJmaXmlPoll();
    QCoro::Task<void> pollNoaa();
    // A report for startUnawaited that writes the failure into row while this lives.
    TaskFailureReport errorInto(source_status_rows::PollStatus BulletinPolls::*row);
    BulletinService& bulletins();
    NmefcService& nmefc();

    SessionContext& m_session;
    std::shared_ptr<JmaStationCatalog> m_stationCatalog;  // shared with its load
    Published m_onTsunami;
    std::unique_ptr<ClockTimer> m_jmaXmlTimer;
    std::unique_ptr<ClockTimer> m_tsunamiTimer;
    std::unique_ptr<BulletinService> m_bulletins;
    std::unique_ptr<NmefcService> m_nmefcService;

    // okAt of NOAA is the feed time of the list it keeps.
    source_status_rows::PollStatus m_nmefc;
    source_status_rows::PollStatus m_jmaTsunami;
    source_status_rows::PollStatus m_noaa;
    source_status_rows::PollStatus m_jmaXml;
    bool m_tsunamiBusy = false;
    bool m_noaaBusy = false;
    bool m_jmaXmlBusy = false;
    // The alerts of the last successful NMEFC or JMA fetch stand in for a failed one, so one
    // failure neither lifts a warning nor sounds it anew at the next success.
    QList<TsunamiAlert> m_nmefcHeld;
    QList<TsunamiAlert> m_jmaTsunamiHeld;
};

}  // namespace varnek
