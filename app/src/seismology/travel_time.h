#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "seismology/jma_travel_table.h"

// P and S travel times and wave-front radii for the rest of the app: the JMA2001
// table inside Japan, the native core's table elsewhere, and a two-layer crust
// model when neither answers. Main thread only.
namespace varnek::travel_time {

// Seconds from an epicentre by focal depth, epicentral distance and wave: any function of the
// three, or a JMA2001 table with a function for what the table does not answer (a time that is
// not finite or negative, or a place off the grid). A table also answers many distances at one
// depth quickly: a solve asks it a few hundred thousand times.
class TravelTimeFunction {
public:
    using Seconds = std::function<double(double depthKm, double distanceKm, bool sWave)>;

    template <typename F>
    requires(!std::same_as<std::remove_cvref_t<F>, TravelTimeFunction> &&
             std::is_invocable_r_v<double, const F&, double, double, bool>)
        TravelTimeFunction(F seconds)
        : m_seconds(std::move(seconds)) {}
    TravelTimeFunction(std::shared_ptr<const JmaTravelTable> table, Seconds beyondTable);

    double operator()(double depthKm, double distanceKm, bool sWave) const;

    // Both waves at any distance from one focal depth: the seconds of operator(), the P wave's
    // asked first, with the depth placed in the table once. Valid while the function lives.
    class AtDepth {
    public:
        WaveSeconds operator()(double distanceKm) const;

    private:
        friend class TravelTimeFunction;
        AtDepth(const TravelTimeFunction& function, double depthKm);

        const TravelTimeFunction& m_function;
        double m_depthKm;
        std::optional<JmaTravelTable::DepthRows> m_rows;  // none: the table answers nothing
    };
    AtDepth atDepth(double depthKm) const { return AtDepth(*this, depthKm); }

private:
    std::shared_ptr<const JmaTravelTable> m_table;
    Seconds m_seconds;  // the whole function, or what the table leaves
};

// Where a computation takes its travel times from: the function for an epicentre.
// travelTimeFor is one; a TravelTableSnapshot gives one that any thread may use.
using TravelTimeSource =
    std::function<TravelTimeFunction(double epicenterLat, double epicenterLon)>;

// Parses and keeps the JMA2001 table; false (and the old table kept) when the text is unusable.
bool loadJma2001TravelTable(const QString& text);
// Puts table (null for none) in place of the kept one and hands back the one it replaces.
std::shared_ptr<const JmaTravelTable> replaceJma2001Table(
    std::shared_ptr<const JmaTravelTable> table);

// The kept table; null when none is loaded.
std::shared_ptr<const JmaTravelTable> jma2001Table();

bool isJapanRegion(double lat, double lon);

// Whether a table's answer is a time: finite and not negative. Tables answer otherwise where
// they have no path, and the next source answers instead.
bool isTravelTime(double seconds);

// Inside the Japan polygon the JMA2001 table kept at the call, then globalTravelTime where it
// has no answer; globalTravelTime outside.
TravelTimeFunction travelTimeFor(double epicenterLat, double epicenterLon);

double jmaTravelTime(double depthKm, double distanceKm, bool sWave = false);
double globalTravelTime(double depthKm, double distanceKm, bool sWave = false);

// The two-layer approximation on its own (upper layer 35 km).
double twoLayerTravelTime(double depthKm, double distanceKm, bool sWave);

// Metres reached by the front, from the JMA2001 table for epicentres in Japan;
// nothing elsewhere, without a table, or once the front has left the table.
std::optional<double> jmaWaveRadiusMeters(bool sWave, double epicenterLat, double epicenterLon,
                                          double depthKm, double elapsedSeconds);

}  // namespace varnek::travel_time
