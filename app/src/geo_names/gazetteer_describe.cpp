/*
 * Composes a readable place name for a point from the parsed gazetteer. The free describe wraps
 * the longitude and passes the request to a Describer, which tries the administrative area around
 * the point, then the nearest coast, then the sea and last the caller's fallback. Points on land
 * or near a coast go through landName, which takes its base from landBase and adds remarks on
 * faults, features and plates; the open sea gets a sea name with plate and distance remarks.
 * compose joins base and remarks into the final text.
 */
#include "geo_names/gazetteer_describe.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>

#include "geo_names/gazetteer_search.h"
#include "geo_names/gazetteer_text.h"
#include "geo_names/geo_measure.h"

namespace varnek::gazetteer {

namespace {

// A point outside every area still gets a plain land name up to 3 km from a coast, and an offshore
// land name up to 50 km. At 2 km it counts as land, at 20 km as sea near the area, and at 60 km
// the sea itself is named.
constexpr double kLandCoastKm = 3.0;
constexpr double kNearCoastKm = 50.0;
constexpr double kPlaceLimitKm = 300.0;
constexpr double kOffshorePlaceLimitKm = 400.0;
// Thresholds handed to sectorOf; landName picks the smaller one for seismic places.
constexpr double kSeismicSectorKm = 120.0;
constexpr double kQuietSectorKm = 300.0;

bool isOneOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* candidate : codes) {
        if (code == QLatin1String(candidate)) {
            return true;
        }
    }
    return false;
}

// Countries where earthquakes are common enough to deserve the finer sectors
// and the feature and fault remarks even far from a plate boundary.
bool isSeismicCountry(const QString& code) {
    return isOneOf(
        code, {"CN", "TW", "NP", "PK", "AF", "IR", "TR", "ID", "PH", "PG", "NZ", "CL", "PE", "EC",
               "CO", "MX", "GT", "SV", "CR", "NI", "PA", "US", "GR", "IT", "IN", "MM", "BT", "TJ",
               "KG", "KZ", "AZ", "GE", "AM", "VU", "SB", "FJ", "TO", "RU", "BD", "HT", "DO", "CU"});
}

bool isChineseArea(const QString& code) {
    return isOneOf(code, {"CN", "TW", "HK", "MO"});
}

// How Chinese, Japanese and Korean land names join their town and end; English
// words its own.
struct LandEndings {
    const char* separator;
    const char* nearPlace;
    const char* offshore;
};
// Indexed by Lang, so the rows must stay in the order zh, en, ja, ko. The English row is blank
// because landBase words English by itself.
constexpr LandEndings kLandEndings[] = {
    {"·", "附近", "附近海域"},
    {"", "", ""},
    {"・", "付近", "沖"},
    {" ", " 부근", " 인근 해역"},
};

// One description request: the data, the language and the normalised point.
class Describer {
public:
    Describer(const Data& data, Lang lang, double lat, double lon)
        : m_data(data), m_lang(lang), m_lat(lat), m_lon(lon) {}

    std::optional<QString> describe(const QString& fallback) const;

private:
    // An unknown country code gives an empty name, not an error.
    QString countryName(const QString& code) const {
        const auto found = m_data.countries.constFind(code);
        return found == m_data.countries.cend() ? QString() : (*found)[m_lang];
    }

    QString landName(const Admin1& area, const std::optional<Boundary>& boundary,
                     bool offshore) const;
    QString landBase(const Admin1& area, bool offshore, double thresholdKm) const;
    QString chineseAreaBase(const Admin1& area, bool offshore, double thresholdKm) const;
    std::optional<QString> offshoreDistance() const;

    // Held by reference, so the data has to outlive the Describer, which lives for a single call.
    const Data& m_data;
    Lang m_lang;
    double m_lat;
    double m_lon;
};

std::optional<QString> Describer::describe(const QString& fallback) const {
    const std::optional<Boundary> boundary = nearestBoundary(m_data, m_lat, m_lon);
    // Lying inside an area settles the matter before any coast or sea is searched.
    if (const Admin1* area = findAdmin1(m_data, m_lat, m_lon)) {
        return landName(*area, boundary, false);
    }
    const std::optional<Coast> coast = nearestCoast(m_data, m_lat, m_lon);
    // Reached only by points outside all areas; both limits are inclusive, and the smaller must be
    // tested first or it would never apply.
    if (coast && coast->distanceKm <= kLandCoastKm) {
        return landName(*coast->area, boundary, false);
    }
    if (coast && coast->distanceKm <= kNearCoastKm) {
        return landName(*coast->area, boundary, true);
    }
    const Sea* sea = findSea(m_data, m_lat, m_lon);
    const std::optional<QString> plate = plateText(m_data, boundary, m_lang);
    // East of Taiwan the sea polygons are too coarse; the bearing from the
    // island names it better.
    if (coast && coast->area->country == QLatin1String("TW") &&
        (sea == nullptr || !sea->isTaiwanStrait())) {
        if (const auto taiwan = taiwanSea(m_lang, m_lat, m_lon)) {
            return withExtras(m_lang, *taiwan, plate ? QStringList{*plate} : QStringList{});
        }
    }
    // A sea polygon outranks the fallback. With neither there is no name to attach remarks to, so
    // the plate text is dropped as well.
    QString name;
    if (sea != nullptr) {
        name = sea->names[m_lang];
    } else if (!fallback.isEmpty()) {
        name = fallback;
    } else {
        return std::nullopt;
    }
    std::vector<Extra> extras;
    // A coast still in play here is more than 50 km away. Coasts of CN, TW, HK and MO get no
    // distance remark.
    if (coast && !isChineseArea(coast->area->country)) {
        if (auto distance = offshoreDistance()) {
            extras.push_back({3, *distance});
        }
    }
    if (plate) {
        extras.push_back({2, *plate});
    }
    return compose(m_lang, shortSea(name, m_lang), std::move(extras));
}

QString Describer::landName(const Admin1& area, const std::optional<Boundary>& boundary,
                            bool offshore) const {
    // A nearby plate boundary is enough by itself, even in a country that is not listed. It
    // decides both the sector threshold and whether fault and feature remarks are considered.
    const bool seismic = boundary.has_value() || isSeismicCountry(area.country);
    const QString base = landBase(area, offshore, seismic ? kSeismicSectorKm : kQuietSectorKm);
    std::vector<Extra> extras;
    if (seismic) {
        // Faults carry a single name instead of one per language, so they are mentioned in Chinese
        // text alone.
        if (m_lang == kZh && area.country == QLatin1String("CN")) {
            const Fault* fault = nearestFault(m_data, m_lat, m_lon);
            if (fault != nullptr && !base.contains(fault->name)) {
                extras.push_back({3, fault->name});
            }
        }
        if (!offshore) {
            if (const Feature* feature = featureAt(m_data, m_lat, m_lon)) {
                const QString& name = feature->names[m_lang];
                // Avoids repeating a name already in the base or in the country. An empty name is
                // also skipped, since every string contains the empty one.
                if (!base.contains(name) && !countryName(area.country).contains(name)) {
                    extras.push_back({1, name});
                }
            }
        }
    }
    if (auto plate = plateText(m_data, boundary, m_lang)) {
        extras.push_back({2, *plate});
    }
    return compose(m_lang, base, std::move(extras));
}

// Tries the most specific name first: area with county, then area with sector and nearest place.
// HK and MO stop at the area, and TW puts the island's name before it.
QString Describer::chineseAreaBase(const Admin1& area, bool offshore, double thresholdKm) const {
    const QString sea = offshore ? QStringLiteral("附近海域") : QString();
    if (area.country == QLatin1String("HK") || area.country == QLatin1String("MO")) {
        return area.localName + sea;
    }
    if (area.country == QLatin1String("TW")) {
        return QStringLiteral("台湾") + area.localName + sea;
    }
    // Offshore points normally lie in no county polygon, so the nearest county stands in for the
    // containing one.
    const Cn* county =
        offshore ? nearestCounty(m_data, m_lat, m_lon) : findCounty(m_data, m_lat, m_lon);
    // A county named like its area would only say the same name twice.
    if (county != nullptr && county->name != area.localName) {
        return area.localName + county->name + sea;
    }
    const Place* place = nearestPlace(m_data, m_lat, m_lon, kPlaceLimitKm);
    QString placeName = place != nullptr ? place->names[kZh] : QString();
    // Drops a town whose name is already part of the area's; an empty name passes through
    // unchanged.
    if (area.localName.contains(placeName)) {
        placeName.clear();
    }
    const std::optional<Sector> sector = sectorOf(area, m_lat, m_lon, thresholdKm);
    const QString sectorName = sector ? sectorText(*sector, kZh) : QString();
    if (sectorName.isEmpty()) {
        return area.localName + placeName + sea;
    }
    // The dot separates the town from the sector. For area A and town B the result is AB without a
    // sector, and A, sector, dot, B with one.
    const QString placePart = placeName.isEmpty() ? QString() : QStringLiteral("·") + placeName;
    return area.localName + sectorName + placePart + sea;
}

QString Describer::landBase(const Admin1& area, bool offshore, double thresholdKm) const {
    if (m_lang == kZh && isChineseArea(area.country)) {
        return chineseAreaBase(area, offshore, thresholdKm);
    }
    const QString country = countryName(area.country);
    const QString shortName = shortCountry(area.country, country, m_lang);

    const Place* place = nearestPlace(m_data, m_lat, m_lon, kPlaceLimitKm);
    std::optional<QString> placeName;
    // A town is left out when it has no name in this language or would repeat the area's name.
    if (place != nullptr && !place->names[m_lang].isEmpty() &&
        !redundant(area.names[m_lang], place->names[m_lang])) {
        placeName = place->names[m_lang];
    }
    const std::optional<Sector> sector = sectorOf(area, m_lat, m_lon, thresholdKm);
    QString admin = shortAdmin(area.names, m_lang);
    // Here area and country would read the same, so the short country name replaces the area and
    // is not put in front again. GS and VG are always handled this way.
    const bool same = admin == country || admin == shortName ||
                      area.country == QLatin1String("GS") || area.country == QLatin1String("VG");
    if (same) {
        admin = shortName;
    }
    // Added after that replacement, so the sector attaches to whichever name is shown.
    if (sector) {
        admin = withSector(admin, sectorText(*sector, m_lang), m_lang);
    }
    const QString head = same ? admin : joinHead(m_lang, shortName, admin);

    if (m_lang != kEn) {
        const LandEndings& endings = kLandEndings[m_lang];
        const QString sea = QString::fromUtf8(endings.offshore);
        // The ending depends on the point: in Japanese, town P ends in 付近 on land and in 沖
        // offshore. On land without a town the head stands alone.
        if (placeName) {
            return head + QString::fromUtf8(endings.separator) + *placeName +
                   (offshore ? sea : QString::fromUtf8(endings.nearPlace));
        }
        return offshore ? head + sea : head;
    }
    // English runs from small to large: town P in area A of country C gives "Near P, A, C", and
    // offshore without a town "Sea near A, C". Empty parts are skipped so that no stray comma
    // remains.
    QStringList parts;
    for (const QString& part : {admin, same ? QString() : shortName}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    const QString where = parts.join(QStringLiteral(", "));
    if (placeName) {
        return (offshore ? QStringLiteral("Sea near ") : QStringLiteral("Near ")) + *placeName +
               QStringLiteral(", ") + where;
    }
    return offshore ? QStringLiteral("Sea near ") + where : where;
}

// Gives no remark when no place lies within the 400 km limit, which is wider than the one for land
// names.
std::optional<QString> Describer::offshoreDistance() const {
    const Place* place = nearestPlace(m_data, m_lat, m_lon, kOffshorePlaceLimitKm);
    if (place == nullptr) {
        return std::nullopt;
    }
    const double km = geo_measure::haversineKm(m_lat, m_lon, place->lat, place->lon);
    // Round to 10 km from 100 km on, to 5 km below.
    const double step = km >= 100.0 ? 10.0 : 5.0;
    // 83 km becomes 85 and 237 km becomes 240; the integer cast prints them without decimals.
    const QString distance = QString::number(static_cast<qint64>(std::round(km / step) * step));
    // The bearing runs from the town to the point, because the text says where the point lies as
    // seen from the town. Swapping the pairs would turn the direction round.
    const QString towards =
        direction(m_lang, geo_measure::bearing(place->lat, place->lon, m_lat, m_lon));
    const QString& name = place->names[m_lang];
    const QString placeCountryName = countryName(place->country);
    // The country is added only if neither name contains the other, which keeps a city state from
    // being named twice.
    const QString country = !placeCountryName.isEmpty() && !name.contains(placeCountryName) &&
                                    !placeCountryName.contains(name)
                                ? shortCountry(place->country, placeCountryName, m_lang)
                                : QString();
    switch (m_lang) {
        case kZh:
            return QStringLiteral("距") + country + name + towards + QStringLiteral("约") +
                   distance + QStringLiteral("公里");
        case kJa:
            return (country.isEmpty() ? QString() : country + QStringLiteral("・")) + name +
                   QStringLiteral("の") + towards + QStringLiteral("約") + distance +
                   QStringLiteral("km");
        case kKo:
            return (country.isEmpty() ? QString() : country + QLatin1Char(' ')) + name +
                   QLatin1Char(' ') + towards + QStringLiteral(" 약 ") + distance +
                   QStringLiteral("km");
        // English leaves the switch and is composed by the final return, which also gives the
        // function a result after the switch.
        case kEn:
            break;
    }
    return distance + QStringLiteral(" km ") + towards + QStringLiteral(" of ") + name +
           (country.isEmpty() ? QString() : QStringLiteral(", ") + country);
}

}  // namespace

std::optional<QString> describe(const Data& data, Lang lang, const QString& fallback, double lat,
                                double lon) {
    // -180 <= lon < 180 whatever turn the caller's longitude is on.
    double normalised = std::fmod(lon + 540.0, 360.0);
    // fmod keeps the sign of its dividend, so large negative longitudes need one more turn: -600
    // gives -60, then 300, and finally 120.
    if (normalised < 0.0) {
        normalised += 360.0;
    }
    // Taking off 180 completes the shift by 540: 190 comes out as -170, and 180 as -180.
    return Describer(data, lang, lat, normalised - 180.0).describe(fallback);
}

}  // namespace varnek::gazetteer
