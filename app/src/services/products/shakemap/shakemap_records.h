#pragma once

#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "models/lat_lng.h"
#include "products/shakemap.h"

// Readers of the ShakeMap feed's JSON. They are lenient where the feed may leave values out
// (an unreadable item is skipped, a missing number reads as none) and strict where a present
// key has a type no reader expects: the optional texts fail the read with TypeError.
namespace varnek::shakemap_records {

using Json = nlohmann::json;

// [longitude, latitude], exactly two numbers.
std::optional<LatLng> point(const Json& value);
// Polylines of points; non-lists read as empty, bad points are dropped.
QList<QList<LatLng>> lines(const Json& value);
// An event object; nothing without a valid point, a text id and a usable numeric time.
std::optional<ShakemapEvent> event(const Json& value);
// The events of a search answer, order kept, unreadable ones dropped.
QList<ShakemapEvent> events(const Json& data);
// A product object of an event; nothing unless "version" is an integer of epoch milliseconds.
std::optional<ShakemapProduct> product(const Json& value, const QString& eventId);

QList<ShakemapContour> contours(const Json& data);
// Nothing unless "stations" is a list.
std::optional<QList<ShakemapStation>> stations(const Json& data);
// Nothing unless "pager" is an object with a "population" list.
std::optional<ShakemapPager> pager(const Json& data);
// The empty block unless "info" is an object.
ShakemapInfo info(const Json& data);
// The empty rupture unless "rupture" is an object.
ShakemapRupture rupture(const Json& data);

}  // namespace varnek::shakemap_records
