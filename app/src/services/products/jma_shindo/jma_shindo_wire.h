#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "products/jma/jma_shindo_detail.h"
#include "products/jma/jma_shindo_event.h"
#include "products/jma/jma_shindo_master.h"

// The intensity database's resources as the feed relays them. Every reader is strict: a missing
// required member or a value of the wrong type fails the whole resource with a format error.
namespace varnek::jma_shindo_wire {

// The JST wall-clock time of a database time text: a text without a zone is read as the JST
// fields it shows, one with a zone or "Z" is moved to JST. Nothing when it does not read.
std::optional<QDateTime> jstWallTime(QString text);

JmaShindoEvent eventFromFeed(const nlohmann::json& object);
JmaShindoStation stationFromFeed(const nlohmann::json& object);

JmaShindoDetail detailFromFeed(const std::optional<nlohmann::json>& data);
JmaShindoSearchResult searchResultFromFeed(const std::optional<nlohmann::json>& data);
JmaShindoMaster masterFromFeed(const std::optional<nlohmann::json>& data);

}  // namespace varnek::jma_shindo_wire
