/*
 * Turns catalogue JSON into a list of cities and a second copy of it grouped by tier. parse does
 * all the validation, row by row in file order, and hands the surviving cities to the private
 * constructor, which derives the grouped list. Problems have two outcomes: a row that is merely
 * incomplete is dropped, while malformed text or a wrongly typed cell throws and yields no
 * catalogue.
 */
#include "map/layers/cities/city_catalog.h"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_text.h"
#include "io/json/utf8_json.h"

namespace varnek {
namespace {

// The fifth cell must exist and is type-checked, but its value is not stored.
constexpr size_t kCityRowCells = 5;
constexpr int kDefaultCityTier = 2;

// Cells 1 to 4 hold numbers; anything else there means the file is not a
// catalogue at all, so no row of it is trusted.
void requireNumericCells(const nlohmann::json& row, size_t rowIndex) {
    for (size_t cell = 1; cell < kCityRowCells; ++cell) {
        if (!row[cell].is_number() && !row[cell].is_null()) {
            throw FormatError("City row " + std::to_string(rowIndex) + " cell " +
                              std::to_string(cell) + " is not a number");
        }
    }
}

int cityTierOf(const nlohmann::json& cell) {
    if (cell.is_null()) {
        return kDefaultCityTier;
    }
    // Cut towards zero; a tier beyond int is still the least or most important.
    const double tier = std::trunc(cell.get<double>());
    if (tier >= std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (tier <= std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(tier);
}

}  // namespace

CityCatalog::CityCatalog(QList<CityEntry> cities)
    : m_cities(std::move(cities)), m_byTier(stableByTier(m_cities)) {}

CityCatalog CityCatalog::parse(QByteArrayView utf8Json) {
    utf8_json::requireUtf8(utf8Json, "City catalogue");
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(utf8Json.begin(), utf8Json.end());
    } catch (const nlohmann::json::parse_error& error) {
        // Rethrown as FormatError so that broken syntax reaches callers as the same type as a bad
        // cell.
        throw FormatError(error.what());
    }
    if (!document.is_object()) {
        return {};
    }
    const auto rows = document.find("cities");
    if (rows == document.end() || !rows->is_array()) {
        return {};
    }
    QList<CityEntry> cities;
    cities.reserve(static_cast<qsizetype>(rows->size()));
    for (size_t i = 0; i < rows->size(); ++i) {
        const nlohmann::json& row = (*rows)[i];
        if (!row.is_array() || row.size() < kCityRowCells) {
            continue;
        }
        // Runs before the skips below, so a text cell rejects the file even in a row whose empty
        // name would have dropped it. Rows that are too short were already passed over and are not
        // checked.
        requireNumericCells(row, i);
        const QString name = json_text::toText(row[0]).trimmed();
        if (name.isEmpty() || row[1].is_null() || row[2].is_null()) {
            continue;
        }
        cities.append({name, row[1].get<double>(), row[2].get<double>(), cityTierOf(row[3])});
    }
    return CityCatalog(std::move(cities));
}

// One pass per group keeps file order within each: tiers 2, 0, 1, 0 come out as 0, 0, 1, 2. Tiers
// below 0 share the first group and those above 2 the last.
QList<CityEntry> CityCatalog::stableByTier(const QList<CityEntry>& cities) {
    QList<CityEntry> ordered;
    ordered.reserve(cities.size());
    for (const CityEntry& city : cities) {
        if (city.tier <= 0) {
            ordered.append(city);
        }
    }
    for (const CityEntry& city : cities) {
        if (city.tier == 1) {
            ordered.append(city);
        }
    }
    for (const CityEntry& city : cities) {
        if (city.tier >= 2) {
            ordered.append(city);
        }
    }
    return ordered;
}

}  // namespace varnek
