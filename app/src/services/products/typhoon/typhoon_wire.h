#pragma once

#include <QList>

#include <optional>

#include <nlohmann/json.hpp>

#include "products/typhoon.h"

// The typhoon lists and tracks as the feed relays them. Every reader is strict: a missing
// required member, a value of the wrong type, an unknown grade name or a short wind-radius list
// fails the whole resource with a format error.
namespace varnek::typhoon_wire {

TyphoonBrief briefFromFeed(const nlohmann::json& object);
// A list of briefs.
QList<TyphoonBrief> briefsFromFeed(const std::optional<nlohmann::json>& data);

// null gives no radii; a list of at least four numbers the radii NE, SE, NW, SW.
std::optional<WindRadii> windRadiiFromFeed(const nlohmann::json& object, const char* key);
TyphoonForecastPoint forecastPointFromFeed(const nlohmann::json& object);
TyphoonPoint pointFromFeed(const nlohmann::json& object);
TyphoonLanding landingFromFeed(const nlohmann::json& object);

// The track of the typhoon asked for; a resource of another typhoon or without points fails
// as well.
Typhoon trackFromFeed(const std::optional<nlohmann::json>& data, const QString& typhoonId);

}  // namespace varnek::typhoon_wire
