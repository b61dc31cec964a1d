#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json.hpp>

#include "services/stations/station_feed.h"

namespace varnek::station_frames {

// One network's part of a live frame.
struct NetworkUpdate {
    QString sourceKey;
    std::optional<StationSourceFrame> frame;  // none: the network was switched off
    qint64 until = 0;                         // ms since the epoch
};

// A live resource turned into per-network updates, in processing order and up to where the
// frame broke: the networks before a broken member keep their new frames.
struct DecodedResource {
    QList<NetworkUpdate> updates;
    bool broken = false;
};

// Unpacks and reads one live resource that arrived at arrivalMs. It touches nothing but its
// arguments, so it runs on a worker. Members already stale at arrival are left out.
DecodedResource decodeResource(const nlohmann::json& data, qint64 expiresAt, qint64 arrivalMs);

}  // namespace varnek::station_frames
