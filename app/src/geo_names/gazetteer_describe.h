#pragma once

#include <QString>

#include <optional>

#include "geo_names/gazetteer_data.h"

namespace varnek::gazetteer {

// Where the point lies (in or near a land area, or in a sea) with remarks,
// fitted to the language's length limit. Longitudes of any turn are accepted.
std::optional<QString> describe(const Data& data, Lang lang, const QString& fallback, double lat,
                                double lon);

}  // namespace varnek::gazetteer
