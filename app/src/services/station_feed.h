#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include "models/station.h"

namespace varnek {

class CatalogFeed;

// The newest frame of one live station source.
struct StationSourceFrame {
    qint64 at = 0;  // ms since the epoch (UTC)
    int stationCount = 0;
    int onlineCount = 0;
    std::optional<double> lagSeconds{};  // as the feed sent it
    QList<Station> stations{};
};

// The live station readings of the feed ("knet", "snet", "seisjs", "palert", "kmaStations").
class StationFeed {
public:
    // Made on a feed of the signed-in account, which it owns; onChange runs whenever a frame
    // changes.
    using Factory = std::function<std::unique_ptr<StationFeed>(std::unique_ptr<CatalogFeed> feed,
                                                               std::function<void()> onChange)>;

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
