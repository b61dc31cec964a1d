#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include "products/jma/jma_shindo_query.h"

namespace varnek::jma_shindo_input {

// "2024-01-02T00:00": the date-time's own calendar fields, in no other zone. An invalid
// date-time fails with FormatError.
QString wallClockMinute(const QDateTime& time);

// The search input the feed keys its scope by. Its member order and number forms are part of
// the key: magnitudes always carry a fraction ([0.0,9.9]), depths never do.
nlohmann::ordered_json queryInput(const JmaShindoQuery& query);

}  // namespace varnek::jma_shindo_input
