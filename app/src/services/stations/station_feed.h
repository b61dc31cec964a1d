#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "models/station.h"

namespace varnek {

class CatalogFeed;
class Clock;

// The newest frame of one live station source.
struct StationSourceFrame {
    qint64 at = 0;  // ms since the epoch (UTC)
    int stationCount = 0;
    int onlineCount = 0;
    std::optional<double> lagSeconds{};  // as the feed sent it
    QList<Station> stations{};

    // One network's member of a live frame; stations get the network's station kind. Fails
    // with a format error for a missing or mistyped member or a row of fewer than six elements.
    static StationSourceFrame fromFeed(const QString& stationKind, const nlohmann::json& frame);
};

// The live station readings of the feed ("knet", "snet", "seisjs", "palert", "kmaStations").
class StationFeed {
public:
    // Made on a feed of the signed-in account, which it owns, and the screen's clock; onChange
    // runs whenever a frame or an error changes.
    using Factory = std::function<std::unique_ptr<StationFeed>(
        std::unique_ptr<CatalogFeed> feed, Clock& clock, std::function<void()> onChange)>;

    virtual ~StationFeed() = default;

    // Connects or disconnects the stream when the value changes; frames are cleared.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual std::optional<StationSourceFrame> frame(const QString& sourceKey) const = 0;
    // The last error while the source has no frame, else none.
    virtual std::optional<QString> error(const QString& sourceKey) const = 0;
    // Final: disables the stream and disposes the feed client.
    virtual void dispose() = 0;
};

}  // namespace varnek
