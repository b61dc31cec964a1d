#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

class QLibrary;

namespace varnek {

// Raised when a bound export cannot be found in the opened library.
class NativeCoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app's only door into the native numerical core. The library is opened at
// run time (never linked); one core handle lives for the whole process. When the
// library cannot be opened, instance() is null and callers use the app's own formulas.
// Main thread only.
class NativeCore {
public:
    // Opens the library once; true when an instance exists afterwards. A failed
    // attempt leaves no instance and the next call tries again.
    static bool tryInit();
    static NativeCore* instance();
    // Makes `core` the process's instance in place of the one tryInit opens;
    // null removes it, so callers fall back to the app's own formulas.
    static void install(std::unique_ptr<NativeCore> core);

    // Opens the library by bare name, then by the path beside the executable.
    // Null when neither opens or the library has no varnek_core_new.
    static std::unique_ptr<NativeCore> open(const QString& bareName,
                                            const QString& besideExecutable);

    ~NativeCore();
    NativeCore(const NativeCore&) = delete;
    NativeCore& operator=(const NativeCore&) = delete;

    bool loadTravelTable(const QString& table);
    // Whether the handle holds a travel-time table. Asks the library until it
    // answers yes; a loaded table is only ever replaced by another, so a yes is kept.
    bool tableLoaded();
    double travelTime(double depthKm, double distanceKm, bool sWave);
    double waveRadius(std::int64_t originMs, std::int64_t nowMs, bool sWave, double depthKm);
    int maxIntensityWechat(double magnitude, double depthKm);
    // Reference ground: the amplification passed is always 1.0.
    QString maxShindoJma(double magnitude, double depthKm);
    // The library's answer decoded as a JSON object; throws nlohmann::json::exception
    // when the answer is not a JSON object (for example an empty text).
    nlohmann::json forecastJma(const QString& requestJson);

private:
    struct Exports;
    explicit NativeCore(std::unique_ptr<QLibrary> library);

    template <class Fn>
    Fn bound(Fn& slot, const char* name);
    QString readAndFree(char* text);

    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<Exports> m_exports;
    void* m_core = nullptr;
    bool m_tableLoaded = false;
};

}  // namespace varnek
