#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "services/feed/feed_resource.h"
#include "services/products/cenc/cenc_service.h"

// The CENC resources of the feed as records. Every reader is strict: one malformed member
// fails the whole resource with a format error.
namespace varnek::cenc_records {

// The events of a catalogue resource in feed order; TypeError unless the data is a list of
// catalogue objects.
QList<CencEvent> catalogFrom(const std::optional<nlohmann::json>& data);

// The intensity map of a report resource, which must belong to the event asked for: FormatError
// "CENC report binding" when it names another.
CencIntensityReport reportFrom(const std::optional<nlohmann::json>& data, qint64 eventId);

// One record of the latest-product stream from a resource that is not switched off: an object
// whose "event" is absent or null for no product, else "event" and "report" of one event.
CencLatest latestFrom(const FeedResource& resource);

}  // namespace varnek::cenc_records
