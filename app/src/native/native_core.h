#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class QLibrary;
struct Core;

namespace varnek {

// Regions as the library keeps them for its forecast: flat arrays of numbers.
struct NativeForecastRegions {
    std::vector<double> points;           // (longitude, latitude), ring after ring
    std::vector<std::uint32_t> ringEnds;  // one past each ring's last point
    std::vector<double> regions;          // centre longitude, latitude, radius km, amplification
    std::vector<std::uint32_t> regionRingEnds;  // one past each region's last ring
};

struct NativeRegionClass {
    std::uint32_t region;  // index among the held regions
    QString intensity;     // class text "1" .. "7"
};

// Raised when a bound export cannot be found in the opened library. The
// travel-time calls never raise it: they answer as a core without a table would.
class NativeCoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app's only door into the native numerical core. The library is opened at
// run time (never linked); one core handle lives for the whole process. When the
// library cannot be opened, instance() is null and callers use the app's own formulas.
// Main thread only, or a thread painting the map's live layers while it waits for them.
class NativeCore {
public:
    // Opens the library once; true when an instance exists afterwards. A failed
    // attempt leaves no instance and the next call tries again.
    static bool tryInit();
    static NativeCore* instance();
    // Puts core (null for none) in place of the process-wide instance and hands
    // back the one it replaces.
    static std::unique_ptr<NativeCore> replaceInstance(std::unique_ptr<NativeCore> core);

    // Opens the library by bare name, then by the path beside the executable.
    // Null when neither opens, the library has no varnek_core_new, or that
    // export gives no handle.
    static std::unique_ptr<NativeCore> open(const QString& bareName,
                                            const QString& besideExecutable);

    ~NativeCore();
    NativeCore(const NativeCore&) = delete;
    NativeCore& operator=(const NativeCore&) = delete;

    bool loadTravelTable(const QString& table);
    // Whether the handle holds a travel-time table. Asks the library until it
    // answers yes; a loaded table is only ever replaced by another, so a yes is kept.
    // A missing export or an answer that is not the expected JSON counts as no.
    bool tableLoaded();
    // NaN when the library lacks the export; callers take only finite answers >= 0.
    double travelTime(double depthKm, double distanceKm, bool sWave);
    double waveRadius(std::int64_t originMs, std::int64_t nowMs, bool sWave, double depthKm);
    int maxIntensityWechat(double magnitude, double depthKm);
    // Reference ground: the amplification passed is always 1.0.
    QString maxShindoJma(double magnitude, double depthKm);
    // The UTF-8 request goes to the library as it is, and the library's answer is
    // read from its bytes as a JSON object; throws nlohmann::json::exception when
    // the answer is not a JSON object (for example an empty text).
    nlohmann::json forecastJma(std::string_view requestJson);
    // Whether the library keeps forecast regions and chooses among them itself; a library
    // without it takes forecast requests as JSON only.
    bool forecastsNear();
    // Hands the library the regions forecastJmaNear chooses from, in place of any it held;
    // the answer is the serial that forecastRegionsSerial() gives while they are held, unique
    // in the process. Throws NativeCoreError when the library lacks the export or refuses them.
    std::uint64_t setForecastRegions(const NativeForecastRegions& regions);
    // 0 while no regions are held.
    std::uint64_t forecastRegionsSerial() const { return m_forecastRegionsSerial; }
    // The held regions the event reaches, each with its class text, strongest first;
    // throws NativeCoreError when the library lacks the export or refuses the call.
    std::vector<NativeRegionClass> forecastJmaNear(double magnitude, double depthKm,
                                                   double epicenterLon, double epicenterLat);

private:
    struct Exports;
    NativeCore(std::unique_ptr<QLibrary> library, Core* core);

    template <class Fn>
    Fn bound(Fn& slot, const char* name);
    template <class Fn>
    Fn boundOrNull(Fn& slot, const char* name);
    QString readAndFree(char* text);
    // The bytes of a text the library returned, released at once; empty for null.
    std::string takeBytes(char* text);
    // The core keeps what a table text left out; the log says which line and why.
    void logSkippedTableLines();

    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<Exports> m_exports;
    Core* m_core;
    bool m_tableLoaded = false;
    std::uint64_t m_forecastRegionsSerial = 0;
    std::size_t m_forecastRegionCount = 0;
};

}  // namespace varnek
