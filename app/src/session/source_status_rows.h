#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "config/settings.h"
#include "services/aggregation/source_probe.h"
#include "services/stations/station_feed.h"
#include "state/source_status_provider.h"
#include "texts/localized_text.h"

namespace varnek {

struct PluginState;

// The status rows of the home screen's sources, built from plain values so that every rule of
// health, detail, error and time can be read off one function each.
namespace source_status_rows {

// One polled product: its last success (ms since the epoch), last error and item count.
struct PollStatus {
    std::optional<qint64> okAt{};
    std::optional<QString> error{};
    int count = 0;
};

struct StationSourceStatus {
    std::optional<StationSourceFrame> frame{};
    std::optional<QString> error{};
};

struct DmdataRowInputs {
    bool connected = false;
    QString message{};
    std::optional<QString> lastError{};
    int validContracts = 0;
    qint64 telegramCount = 0;
    std::optional<QDateTime> lastTelegramAt{};
};

struct LocalStationStatus {
    bool running = false;
    std::optional<QString> error{};
    int clients = 0;
    qint64 samples = 0;
    bool live = false;
    std::optional<qint64> lastPacketAt{};
};

struct TimeSyncStatus {
    bool synced = false;
    qint64 offsetMs = 0;
    std::optional<qint64> lastSuccessMs{};
    std::optional<QString> host{};
    std::optional<QString> error{};
};

// Everything the built-in rows read at one report.
struct BuiltInInputs {
    TextLanguage language = TextLanguage::zh;
    QString noaaTitle{};    // the NOAA source label in the interface language
    QString serviceHost{};  // host of the makers' service in force
    // The last client-configuration fetch: none until one has completed, then whether it
    // succeeded.
    std::optional<bool> cloudFetchSucceeded{};
    // Present only while DMDATA is enabled and an account is bound.
    std::optional<DmdataRowInputs> dmdata{};
    QList<SourceProbe> probes{};
    Settings settings{};  // as the user stored them, not the policy-gated ones
    StationSourceStatus knet{};
    StationSourceStatus snet{};
    StationSourceStatus seisjs{};
    StationSourceStatus palert{};
    StationSourceStatus kma{};
    int seisjsShown = 0;
    LocalStationStatus localStation{};
    PollStatus nmefc{};
    PollStatus jmaTsunami{};
    PollStatus noaa{};
    PollStatus jmaXml{};
    TimeSyncStatus timeSync{};
    int trackedStations = 0;
};

inline constexpr QStringView kDmdataTitle = u"DMDATA.JP";

// The rows in their order: the service, DMDATA when given, one per probe, then the thirteen
// rows of stations, tsunami sources, JMA XML, time sync and hypocentre; every history empty.
SourceStatusList builtIn(const BuiltInInputs& inputs);

// The row of one installed plugin from its state.
SourceStatusEntry pluginRow(const QString& id, const QString& name, const PluginState& state,
                            TextLanguage language);

// "{n} 条", "{n} items", "{n} 件", "{n}건".
QString countText(qint64 count, TextLanguage language);

}  // namespace source_status_rows
}  // namespace varnek
