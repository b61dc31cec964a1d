/*
 * Produces the per-second station lists for a replay, either computed from a JSON scenario or read
 * back from recorded JSON lines. For a scenario, fromJson checks the text and fills the settings.
 * frames then draws each site's fixed errors once and steps through the seconds, asking
 * quakeIntensity what each quake does at each site. Its random numbers come from one generator in
 * a fixed order, so adding, removing or moving a draw changes the values that follow.
 * recordedFrames shares none of this; it only ends in the same StationFrame type.
 */
#include "station_scenario.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "services/hypo/estimator/amplitude_model.h"
#include "services/hypo/flat_earth.h"

namespace varnek::hypo_replay {

namespace {

using Json = nlohmann::json;

// Spacing of the grid layout, and also the density from which a scattered network without a radius
// gets its disc.
constexpr double kGridKm = 15.0;
// The P phase shakes about this much less than the S phase, in intensity units.
constexpr double kPBelowS = 1.0;
// The strongest shaking lasts this long after the S arrival, then fades at kFadePerS.
constexpr double kStrongS = 15.0;
// Intensity units lost per second, so one whole unit takes 20 s to fade.
constexpr double kFadePerS = 0.05;

// A missing key gives the fallback, but a key that is present with another type, null included,
// throws with the key's name.
double number(const Json& object, const char* key, double fallback) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    if (!it->is_number()) {
        throw std::runtime_error(std::string(key) + " is not a number");
    }
    return it->get<double>();
}

// Moves a point by kilometres on a locally flat earth and returns latitude first. A degree of
// longitude shrinks with the cosine of the starting latitude: at 60 degrees it is 55.66 km, so
// 55.66 km east adds one degree.
std::pair<double, double> offset(double lat, double lon, double eastKm, double northKm) {
    return {lat + northKm / 110.574,
            lon + eastKm / (111.32 * std::cos(lat * std::numbers::pi / 180.0))};
}

// What is drawn once for a station and then stays the same through the seconds; only the reading
// noise is drawn anew.
struct SiteTrace {
    Station station;
    // The quiet level, from -1 to 0; it is also the floor below which shaking does not show.
    double base = 0.0;
    double site = 0.0;
    // Either 0 or, for an outlier, 10 to 30 s, applied to each quake alike.
    double lateS = 0.0;
    std::vector<double> onsetShiftS;  // per quake
};

// The intensity a quake makes at a site at seconds after the start of the scenario; NaN
// before its P arrival.
double quakeIntensity(const ScenarioQuake& quake, const SiteTrace& trace, std::size_t q,
                      const travel_time::TravelTimeSource& travelTimes, double t) {
    const double d =
        flat_earth::distanceKm(quake.lat, quake.lon, trace.station.lat, trace.station.lon);
    const travel_time::TravelTimeFunction travel = travelTimes(quake.lat, quake.lon);
    const double tP = travel(quake.depthKm, d, false);
    const double tS = travel(quake.depthKm, d, true);
    // Both shifts move the P onset, and the S onset moves with it because it is measured from P
    // below.
    const double tau = t - (quake.originS + tP + trace.onsetShiftS[q] + trace.lateS);
    // Written as a negated comparison so that a NaN travel time also counts as not arrived.
    if (!(tau >= 0.0)) {
        return std::nan("");
    }
    // The model gets the straight-line distance to the source: 30 km away and 40 km deep makes 50
    // km.
    const double peak =
        AmplitudeModel::intensity(quake.magnitude, std::hypot(d, quake.depthKm), quake.depthKm) +
        trace.site;
    // With an origin at 30 s, P after 10 s, S after 17 s and no shifts, second 45 has tau 5, still
    // before S at 7, and gives peak - 1. Second 70 has tau 30, which is 8 s past the strong part,
    // and gives peak - 0.4.
    const double sAfterP = tS - tP;
    if (tau < sAfterP) {
        return peak - kPBelowS;
    }
    return peak - kFadePerS * std::max(0.0, tau - sAfterP - kStrongS);
}

}  // namespace

StationScenario StationScenario::fromJson(const QByteArray& text) {
    // With exceptions off, malformed text parses to a discarded value, which is not an object
    // either, so one check covers both cases.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) {
        throw std::runtime_error("the scenario is not a JSON object");
    }
    StationScenario scenario;
    // The defaults from the struct serve as fallbacks, so a key left out keeps the value declared
    // in the header.
    scenario.durationS = number(json, "durationS", scenario.durationS);
    scenario.intensityNoise = number(json, "intensityNoise", scenario.intensityNoise);
    scenario.siteNoise = number(json, "siteNoise", scenario.siteNoise);
    scenario.onsetNoiseS = number(json, "onsetNoiseS", scenario.onsetNoiseS);
    scenario.outlierShare = number(json, "outlierShare", scenario.outlierShare);
    scenario.seed = std::uint32_t(number(json, "seed", scenario.seed));
    scenario.startMs = qint64(number(json, "startMs", double(scenario.startMs)));
    for (const Json& network : json.value("networks", Json::array())) {
        StationNetwork made;
        made.lat = number(network, "lat", 0.0);
        made.lon = number(network, "lon", 0.0);
        made.count = int(number(network, "stations", made.count));
        made.radiusKm = number(network, "radiusKm", 0.0);
        // Any layout text other than "grid" means scatter.
        made.grid = network.value("layout", std::string("scatter")) == "grid";
        // Checked after the conversion to int, so 2.9 counts as 2 stations and 0.5 is refused.
        if (made.count < 1 || made.count > 5000) {
            throw std::runtime_error("a network needs 1 to 5000 stations");
        }
        scenario.networks.push_back(made);
    }
    // Quakes may be left out: the frames then hold quiet levels, noise and the glitch, if there is
    // one.
    for (const Json& quake : json.value("quakes", Json::array())) {
        scenario.quakes.push_back(ScenarioQuake{.lat = number(quake, "lat", 0.0),
                                                .lon = number(quake, "lon", 0.0),
                                                .depthKm = number(quake, "depthKm", 10.0),
                                                .magnitude = number(quake, "magnitude", 5.0),
                                                .originS = number(quake, "originS", 30.0)});
    }
    // The key alone switches the glitch on; an empty object gives 30 stations jumping by 3 for 12
    // s from second 30.
    if (const auto glitch = json.find("glitch"); glitch != json.end()) {
        scenario.glitch = ScenarioGlitch{.atS = number(*glitch, "atS", 30.0),
                                         .count = int(number(*glitch, "stations", 30)),
                                         .jump = number(*glitch, "jump", 3.0),
                                         .lastsS = number(*glitch, "lastsS", 12.0)};
    }
    if (scenario.networks.empty()) {
        throw std::runtime_error("the scenario has no station network");
    }
    return scenario;
}

// Rounds to the nearest millisecond instead of cutting off: an origin at 12.3456 s lies 12346 ms
// after startMs.
qint64 StationScenario::originMs(const ScenarioQuake& quake) const {
    return startMs + std::llround(quake.originS * 1000.0);
}

std::vector<StationFrame> StationScenario::frames(
    const travel_time::TravelTimeSource& travelTimes) const {
    // Local to the call, so repeated calls on one scenario give the same frames. The standard
    // fixes the output of mt19937 but not that of the distributions, so another standard library
    // may give other values for the same seed.
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<SiteTrace> traces;
    for (std::size_t n = 0; n < networks.size(); ++n) {
        const StationNetwork& network = networks[n];
        // Solves pi * r^2 = count * 15^2 for r: 50 stations get about 59.8 km. The floor of 40 km
        // takes effect up to 22 stations. The grid layout does not use the radius.
        const double radius =
            network.radiusKm > 0.0
                ? network.radiusKm
                : std::max(40.0, kGridKm * std::sqrt(network.count / std::numbers::pi));
        // The smallest square that holds the stations: 50 need a side of 8, which leaves the last
        // row with 2.
        const int side = int(std::ceil(std::sqrt(network.count)));
        for (int k = 0; k < network.count; ++k) {
            double east = 0.0;
            double north = 0.0;
            if (network.grid) {
                // Subtracting (side - 1) / 2 centres the full square on the network: with a side
                // of 8 the columns run from -52.5 to 52.5 km. k / side is an integer division and
                // gives the row.
                east = (k % side - (side - 1) / 2.0) * kGridKm;
                north = (k / side - (side - 1) / 2.0) * kGridKm;
            } else {
                // The square root spreads stations evenly by area: a quarter of the draws fall
                // within half the radius, which is a quarter of the disc. Without it they would
                // crowd at the centre.
                const double r = radius * std::sqrt(unit(random));
                const double angle = 2.0 * std::numbers::pi * unit(random);
                east = r * std::cos(angle);
                north = r * std::sin(angle);
            }
            const auto [lat, lon] = offset(network.lat, network.lon, east, north);
            SiteTrace trace;
            // Station 7 of network 0 becomes N0S007; from 1000 on the number simply grows wider.
            trace.station.id = QStringLiteral("N%1S%2").arg(n).arg(k, 3, 10, QLatin1Char('0'));
            trace.station.name = trace.station.id;
            trace.station.lat = lat;
            trace.station.lon = lon;
            trace.station.kind = QStringLiteral("knet");
            trace.base = -1.0 + unit(random);
            trace.site = siteNoise * gauss(random);
            // The second draw happens only for an outlier, so changing outlierShare also alters
            // the random numbers of later stations.
            trace.lateS = unit(random) < outlierShare ? 10.0 + 20.0 * unit(random) : 0.0;
            for (std::size_t q = 0; q < quakes.size(); ++q) {
                trace.onsetShiftS.push_back(onsetNoiseS * gauss(random));
            }
            traces.push_back(std::move(trace));
        }
    }
    std::vector<StationFrame> result;
    // Both ends count: a duration of 150 s gives 151 frames, and a fraction of a second is
    // dropped.
    for (int second = 0; second <= int(durationS); ++second) {
        const double t = second;
        StationFrame frame;
        frame.wallMs = startMs + qint64(second) * 1000;
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(frame.wallMs, QTimeZone::utc());
        for (std::size_t i = 0; i < traces.size(); ++i) {
            const SiteTrace& trace = traces[i];
            double value = trace.base;
            // Overlapping quakes do not add up; the strongest one that has arrived sets the value,
            // and nothing falls below the quiet level.
            for (std::size_t q = 0; q < quakes.size(); ++q) {
                const double shaking = quakeIntensity(quakes[q], trace, q, travelTimes, t);
                if (!std::isnan(shaking)) {
                    value = std::max(value, shaking);
                }
            }
            // Counts stations across the networks in their order. The end is exclusive, so 30 s
            // and 12 s cover seconds 30 to 41. The jump replaces quake shaking instead of adding
            // to it.
            if (glitch && int(i) < glitch->count && t >= glitch->atS &&
                t < glitch->atS + glitch->lastsS) {
                value = trace.base + glitch->jump;
            }
            value += intensityNoise * gauss(random);
            Station station = trace.station;
            station.shindo = value;
            // Inverts intensity = 2 * log10(pga) + 0.94, so 4.94 gives 100. It uses the noisy
            // value, which keeps both readings of a station consistent.
            station.pga = std::pow(10.0, (value - 0.94) / 2.0);
            station.time = time;
            frame.stations.append(std::move(station));
        }
        result.push_back(std::move(frame));
    }
    return result;
}

std::vector<StationFrame> recordedFrames(const QByteArray& text) {
    std::vector<StationFrame> frames;
    int lineNumber = 0;
    // Blank lines are skipped but still counted, so a reported number matches the line in the
    // file.
    for (const QByteArray& line : text.split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const Json json = Json::parse(line.toStdString(), nullptr, false);
        const auto fail = [lineNumber](const char* what) {
            return std::runtime_error("line " + std::to_string(lineNumber) + ": " + what);
        };
        // The order matters: json is const, and its operator[] may only be used with a key that
        // exists, so contains comes first. A missing "stations" turns into null, which fails the
        // array test.
        if (!json.is_object() || !json.contains("wallMs") || !json["wallMs"].is_number() ||
            !json.value("stations", Json()).is_array()) {
            throw fail("not an object of wallMs and stations");
        }
        StationFrame frame;
        frame.wallMs = json["wallMs"].get<qint64>();
        for (const Json& row : json["stations"]) {
            if (!row.is_object() || !row.value("id", Json()).is_string()) {
                throw fail("a station row without an id");
            }
            Station station;
            station.id = QString::fromStdString(row["id"].get<std::string>());
            station.name = station.id;
            station.lat = number(row, "lat", 0.0);
            station.lon = number(row, "lon", 0.0);
            station.kind = QString::fromStdString(row.value("kind", std::string("knet")));
            // A missing, null or non-numeric reading leaves the default of Station in place,
            // whereas a lat or lon of the wrong type throws.
            if (row.contains("shindo") && row["shindo"].is_number()) {
                station.shindo = row["shindo"].get<double>();
            }
            if (row.contains("pga") && row["pga"].is_number()) {
                station.pga = row["pga"].get<double>();
            }
            if (row.contains("timeMs") && row["timeMs"].is_number()) {
                station.time =
                    QDateTime::fromMSecsSinceEpoch(row["timeMs"].get<qint64>(), QTimeZone::utc());
            }
            frame.stations.append(std::move(station));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace varnek::hypo_replay
