/*
 * Turns the gzipped JSON gazetteer into one Data object. parse unpacks and hands over to
 * parseJson, and build then reads list after list, mostly rows whose fields are known by position.
 * The small readers check type and length before use and throw on a mismatch, so one bad row
 * rejects the whole document and no half-filled Data gets out. Countries, admin1, cn, seas and
 * places must be present; plates, features and faults may be absent.
 */
#include "geo_names/gazetteer_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "io/gzip_stream.h"
#include "io/json/json_text.h"
#include "texts/localized_text.h"

namespace varnek::gazetteer {

namespace {

using nlohmann::json;

// Being noreturn, it lets the callers go on after a failed check without an else branch.
[[noreturn]] void structureError(const std::string& what) {
    throw std::invalid_argument("gazetteer: " + what);
}

const json& arrayMember(const json& document, const char* key, bool required) {
    // Static because the function returns a reference: a local empty array would be gone by the
    // time the caller loops over it.
    static const json kEmpty = json::array();
    const auto found = document.find(key);
    if (found == document.end()) {
        if (required) {
            structureError(std::string("missing ") + key);
        }
        return kEmpty;
    }
    if (!found->is_array()) {
        structureError(std::string(key) + " is not an array");
    }
    return *found;
}

// The length check comes first because indexing a const JSON array past its end is undefined. The
// result refers into row, so the document has to outlive it.
const json& position(const json& row, std::size_t index, const char* list) {
    if (!row.is_array()) {
        structureError(std::string(list) + " entry is not an array");
    }
    if (index >= row.size()) {
        structureError(std::string(list) + " entry too short");
    }
    return row[index];
}

QString textAt(const json& row, std::size_t index, const char* list) {
    return json_text::toText(position(row, index, list));
}

// Reads four neighbouring fields in Lang order, so first = 1 takes fields 1 to 4, and a row that
// ends sooner is an error.
Names namesFrom(const json& row, std::size_t first, const char* list) {
    Names names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = textAt(row, first + i, list);
    }
    return names;
}

// A name list: up to four texts; missing languages stay empty.
Names namesFrom(const json& list, const char* what) {
    if (!list.is_array()) {
        structureError(std::string(what) + " names are not an array");
    }
    Names names;
    // Entries after the fourth are ignored; a list of two fills kZh and kEn.
    for (std::size_t i = 0; i < names.size() && i < list.size(); ++i) {
        names[i] = json_text::toText(list[i]);
    }
    return names;
}

double number(const json& value, const char* list) {
    if (!value.is_number()) {
        structureError(std::string(list) + " coordinate is not a number");
    }
    return value.get<double>();
}

// A malformed polygon is left to GeoPolygon::fromJson to report.
std::vector<GeoPolygon> polygonsFrom(const json& polygons, const char* list) {
    if (!polygons.is_array()) {
        structureError(std::string(list) + " polygons are not an array");
    }
    std::vector<GeoPolygon> built;
    built.reserve(polygons.size());
    for (const json& polygon : polygons) {
        built.push_back(GeoPolygon::fromJson(polygon));
    }
    return built;
}

Line lineFrom(QString plateA, QString plateB, const json& coordinates, const char* list) {
    if (!coordinates.is_array()) {
        structureError(std::string(list) + " line is not an array");
    }
    // The box starts inside out, so the first vertex sets all four sides. A line without
    // coordinates keeps that inverted box, which contains no point.
    Line line{std::move(plateA),
              std::move(plateB),
              {},
              std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(),
              std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()};
    line.coordinates.reserve(coordinates.size());
    for (const json& value : coordinates) {
        line.coordinates.push_back(number(value, list));
    }
    // Coordinates are one flat run of longitude and latitude pairs, so an odd count would leave a
    // vertex without its latitude.
    if (line.coordinates.size() % 2 != 0) {
        structureError(std::string(list) + " line with an odd number of coordinates");
    }
    // For 140, 35, 142, 38 the box becomes 140 to 142 in longitude and 35 to 38 in latitude.
    for (std::size_t i = 0; i + 1 < line.coordinates.size(); i += 2) {
        line.minLon = std::min(line.minLon, line.coordinates[i]);
        line.maxLon = std::max(line.maxLon, line.coordinates[i]);
        line.minLat = std::min(line.minLat, line.coordinates[i + 1]);
        line.maxLat = std::max(line.maxLat, line.coordinates[i + 1]);
    }
    return line;
}

void readCountries(const json& document, Data& data) {
    const auto found = document.find("countries");
    if (found == document.end() || !found->is_object()) {
        structureError("countries is not an object");
    }
    for (const auto& [code, names] : found->items()) {
        data.countries.insert(QString::fromStdString(code), namesFrom(names, "countries"));
    }
}

// Without this member the plate names and lines simply stay empty, but a member of the wrong type
// is still an error.
void readPlates(const json& document, Data& data) {
    const auto plates = document.find("plates");
    if (plates == document.end()) {
        return;
    }
    if (!plates->is_object()) {
        structureError("plates is not an object");
    }
    if (const auto names = plates->find("names"); names != plates->end()) {
        if (!names->is_object()) {
            structureError("plate names are not an object");
        }
        for (const auto& [code, list] : names->items()) {
            data.plateNames.insert(QString::fromStdString(code), namesFrom(list, "plates"));
        }
    }
    // A row holds the two plate codes and then the coordinates.
    for (const json& row : arrayMember(*plates, "lines", false)) {
        data.plateLines.push_back(lineFrom(textAt(row, 0, "plates"), textAt(row, 1, "plates"),
                                           position(row, 2, "plates"), "plates"));
    }
}

std::shared_ptr<const Data> build(const json& document) {
    if (!document.is_object()) {
        structureError("top level is not an object");
    }
    auto data = std::make_shared<Data>();
    readCountries(document, *data);
    // Row fields: country code, four names, the local Chinese name, polygons.
    for (const json& row : arrayMember(document, "admin1", true)) {
        data->admin1.push_back({textAt(row, 0, "admin1"), namesFrom(row, 1, "admin1"),
                                textAt(row, 5, "admin1"),
                                polygonsFrom(position(row, 6, "admin1"), "admin1")});
    }
    for (const json& row : arrayMember(document, "cn", true)) {
        data->cn.push_back({textAt(row, 0, "cn"), polygonsFrom(position(row, 1, "cn"), "cn")});
    }
    // The names fill fields 0 to 3, which puts the polygons at 4; the features below have the same
    // layout.
    for (const json& row : arrayMember(document, "seas", true)) {
        data->seas.push_back(
            {namesFrom(row, 0, "seas"), polygonsFrom(position(row, 4, "seas"), "seas")});
    }
    // Places give latitude before longitude, the opposite of the line coordinates.
    for (const json& row : arrayMember(document, "places", true)) {
        data->places.push_back({number(position(row, 0, "places"), "places"),
                                number(position(row, 1, "places"), "places"),
                                textAt(row, 2, "places"), namesFrom(row, 3, "places")});
    }
    readPlates(document, *data);
    for (const json& row : arrayMember(document, "features", false)) {
        data->features.push_back({namesFrom(row, 0, "features"),
                                  polygonsFrom(position(row, 4, "features"), "features")});
    }
    // One fault can have several separate lines, held as an array of coordinate arrays under its
    // name.
    for (const json& row : arrayMember(document, "faults", false)) {
        Fault fault{textAt(row, 0, "faults"), {}};
        const json& lines = position(row, 1, "faults");
        if (!lines.is_array()) {
            structureError("fault lines are not an array");
        }
        for (const json& line : lines) {
            fault.lines.push_back(lineFrom({}, {}, line, "faults"));
        }
        data->faults.push_back(std::move(fault));
    }
    // The conversion to a pointer to const is what makes the data read-only for everyone who
    // shares it.
    return data;
}

}  // namespace

// The cast relies on both enums using the same numbers, and the assertion stops the build if one
// of them is reordered.
Lang languageOf(const QString& code) {
    static_assert(
        kZh == static_cast<int>(TextLanguage::zh) && kEn == static_cast<int>(TextLanguage::en) &&
        kJa == static_cast<int>(TextLanguage::ja) && kKo == static_cast<int>(TextLanguage::ko));
    return static_cast<Lang>(textLanguageOf(code));
}

// Malformed JSON throws nlohmann's parse error, which derives from std::exception like the
// structure errors.
std::shared_ptr<const Data> parseJson(const QByteArray& text) {
    return build(json::parse(text.begin(), text.end()));
}

std::shared_ptr<const Data> parse(const QByteArray& gzipped) {
    return parseJson(gzip_stream::decompress(gzipped));
}

}  // namespace varnek::gazetteer
