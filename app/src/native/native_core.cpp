/*
 * Loads the varnek_core library at run time and wraps its C functions in C++ calls. open() finds
 * the library and creates the core handle, which the destructor gives back, while tryInit() keeps
 * one process-wide instance in slot(). Exports are looked up when first needed: boundOrNull serves
 * calls that can do without one, and bound throws NativeCoreError for calls that cannot. Text
 * returned by the library goes through takeBytes, which copies it and hands the original back to
 * be freed. A travel table or a set of forecast regions is held by the core, so it must be loaded
 * before the calls that rely on it.
 */
#include "native/native_core.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <cmath>

#include <nlohmann/json.hpp>

#include "varnek_core.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcNativeCore, "varnek.core.native")

constexpr char kBareName[] = "varnek_core";

// Taken from the C interface itself, so that a changed export fails to compile here.
using CoreNewFn = decltype(&varnek_core_new);
using CoreFreeFn = decltype(&varnek_core_free);
using FreeStringFn = decltype(&varnek_free_string);
using LoadTableFn = decltype(&varnek_core_load_travel_table);
using TableInfoFn = decltype(&varnek_core_table_info);
using TableLoadReportFn = decltype(&varnek_core_table_load_report);
using TravelTimeFn = decltype(&varnek_travel_time);
using WaveRadiusFn = decltype(&varnek_wave_radius);
using MaxIntensityWechatFn = decltype(&varnek_max_intensity_wechat);
using MaxShindoJmaFn = decltype(&varnek_max_shindo_jma);
using ForecastJmaFn = decltype(&varnek_forecast_jma);
using SetForecastRegionsFn = decltype(&varnek_core_set_forecast_regions);
using ForecastJmaNearFn = decltype(&varnek_forecast_jma_near);

// Never destroyed: at exit the library may already be unloaded by Qt's own
// clean-up, so the process-wide core must not call into it then.
std::unique_ptr<NativeCore>& slot() {
    static auto* const instance = new std::unique_ptr<NativeCore>();
    return *instance;
}

std::int32_t phaseOf(bool sWave) {
    return sWave ? 1 : 0;
}

}  // namespace

// Each export is looked up on its first use and stays bound afterwards.
struct NativeCore::Exports {
    CoreFreeFn coreFree = nullptr;
    FreeStringFn freeString = nullptr;
    LoadTableFn loadTable = nullptr;
    TableInfoFn tableInfo = nullptr;
    TableLoadReportFn tableLoadReport = nullptr;
    TravelTimeFn travelTime = nullptr;
    WaveRadiusFn waveRadius = nullptr;
    MaxIntensityWechatFn maxIntensityWechat = nullptr;
    MaxShindoJmaFn maxShindoJma = nullptr;
    ForecastJmaFn forecastJma = nullptr;
    SetForecastRegionsFn setForecastRegions = nullptr;
    ForecastJmaNearFn forecastJmaNear = nullptr;
};

bool NativeCore::tryInit() {
    // Once a core is in place this does nothing more; after a failure the slot is still empty, so
    // the next call tries to load again.
    if (slot()) {
        return true;
    }
    replaceInstance(open(
        QString::fromLatin1(kBareName),
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kBareName))));
    return slot() != nullptr;
}

NativeCore* NativeCore::instance() {
    return slot().get();
}

// The swap leaves the former core in the parameter, and returning it lets the caller decide how
// long it lives; dropping the result destroys it.
std::unique_ptr<NativeCore> NativeCore::replaceInstance(std::unique_ptr<NativeCore> core) {
    std::swap(slot(), core);
    return core;
}

std::unique_ptr<NativeCore> NativeCore::open(const QString& bareName,
                                             const QString& besideExecutable) {
    // The bare name goes through the system's library search first, and the path beside the
    // executable is tried only when that fails. QLibrary adds the platform's prefix and suffix to
    // either.
    auto library = std::make_unique<QLibrary>(bareName);
    if (!library->load()) {
        library = std::make_unique<QLibrary>(besideExecutable);
        if (!library->load()) {
            return nullptr;
        }
    }
    // This is the one export that must exist for the core to open. The others may be missing and
    // are noticed only when a method asks for them.
    const auto coreNew = reinterpret_cast<CoreNewFn>(library->resolve("varnek_core_new"));
    if (coreNew == nullptr) {
        qCWarning(lcNativeCore) << "native core failed:" << library->fileName()
                                << "has no varnek_core_new";
        return nullptr;
    }
    Core* handle = coreNew();
    if (handle == nullptr) {
        qCWarning(lcNativeCore) << "native core failed: varnek_core_new gave no handle";
        return nullptr;
    }
    return std::unique_ptr<NativeCore>(new NativeCore(std::move(library), handle));
}

// The library itself stays loaded: QLibrary never unloads it, so code that
// still points into it stays valid until the process ends.
NativeCore::~NativeCore() {
    // A destructor must not throw, so a missing free function is passed over here instead of going
    // through bound().
    if (const auto coreFree = boundOrNull(m_exports->coreFree, "varnek_core_free")) {
        coreFree(m_core);
    }
}

NativeCore::NativeCore(std::unique_ptr<QLibrary> library, Core* core)
    : m_library(std::move(library)), m_exports(std::make_unique<Exports>()), m_core(core) {}

// slotFn is a reference into m_exports, so a found address is stored for the next call. A missing
// export leaves it null and is looked up again each time.
template <class Fn>
Fn NativeCore::boundOrNull(Fn& slotFn, const char* name) {
    if (slotFn == nullptr) {
        slotFn = reinterpret_cast<Fn>(m_library->resolve(name));
    }
    return slotFn;
}

// For calls with no sensible answer when the export is missing; the error names the export, which
// helps to spot a library that does not match this program.
template <class Fn>
Fn NativeCore::bound(Fn& slotFn, const char* name) {
    if (boundOrNull(slotFn, name) == nullptr) {
        throw NativeCoreError(std::string("varnek_core has no export ") + name);
    }
    return slotFn;
}

QString NativeCore::readAndFree(char* text) {
    return QString::fromStdString(takeBytes(text));
}

// The text belongs to the library and has to go back through its own free function, as the two
// sides may use different allocators. The copy is made first, since the pointer is invalid
// afterwards. A null pointer gives an empty string.
std::string NativeCore::takeBytes(char* text) {
    if (text == nullptr) {
        return {};
    }
    std::string bytes(text);
    bound(m_exports->freeString, "varnek_free_string")(text);
    return bytes;
}

bool NativeCore::loadTravelTable(const QString& table) {
    const auto load = bound(m_exports->loadTable, "varnek_core_load_travel_table");
    // Held in a local so that the bytes stay alive during the call; the length passed is in UTF-8
    // bytes, not in characters.
    const QByteArray bytes = table.toUtf8();
    const bool loaded =
        load(m_core, bytes.constData(), static_cast<std::size_t>(bytes.size())) == 0;
    // A refused table does not clear the flag, so once a load has succeeded tableLoaded() keeps
    // answering true.
    m_tableLoaded = m_tableLoaded || loaded;
    // Done after a refused load too, when the report may tell why lines were dropped.
    logSkippedTableLines();
    return loaded;
}

void NativeCore::logSkippedTableLines() {
    const auto report = boundOrNull(m_exports->tableLoadReport, "varnek_core_table_load_report");
    if (report == nullptr) {
        return;
    }
    const QString text = readAndFree(report(m_core));
    const nlohmann::json decoded = nlohmann::json::parse(text.toStdString(), nullptr,
                                                         /*allow_exceptions=*/false);
    // A missing member, or an answer that is no object at all, gives a null value, which then
    // fails the kind checks below; at() is thus never called for an absent name.
    const auto member = [&](const char* name) {
        return decoded.is_object() && decoded.contains(name) ? decoded.at(name) : nlohmann::json();
    };
    const nlohmann::json lines = member("lines");
    const nlohmann::json skipped = member("skipped");
    if (!lines.is_array() || !skipped.is_number_unsigned()) {
        // Cut to 200 characters so that an unexpected answer cannot flood the log.
        qCWarning(lcNativeCore) << "native core table load report failed: unexpected answer"
                                << text.left(200);
        return;
    }
    for (const nlohmann::json& line : lines) {
        const bool wellFormed = line.is_object() && line.contains("line") &&
                                line.at("line").is_number_unsigned() && line.contains("why") &&
                                line.at("why").is_string();
        // A malformed entry is left out on its own, and the rest of the list is still logged.
        if (wellFormed) {
            qCWarning(lcNativeCore).noquote()
                << "travel table line" << line.at("line").get<std::size_t>()
                << "skipped:" << QString::fromStdString(line.at("why").get<std::string>());
        }
    }
    // The count can be larger than the list: 25 skipped with 20 listed logs 5 more. The comparison
    // also keeps the unsigned subtraction from wrapping around.
    if (skipped.get<std::size_t>() > lines.size()) {
        qCWarning(lcNativeCore) << "travel table:" << skipped.get<std::size_t>() - lines.size()
                                << "more lines skipped";
    }
}

// Only a positive answer is remembered. While it is false the library is asked on every call, so a
// table that the core holds without loadTravelTable is noticed too.
bool NativeCore::tableLoaded() {
    if (m_tableLoaded) {
        return true;
    }
    const auto tableInfo = boundOrNull(m_exports->tableInfo, "varnek_core_table_info");
    if (tableInfo == nullptr) {
        return false;
    }
    const QString info = readAndFree(tableInfo(m_core));
    const nlohmann::json decoded = nlohmann::json::parse(info.toStdString(), nullptr,
                                                         /*allow_exceptions=*/false);
    if (!decoded.is_object()) {
        qCWarning(lcNativeCore) << "native core table info failed: not a JSON object:" << info;
        return false;
    }
    // Comparing JSON values instead of converting them means that a missing "loaded", or one that
    // is not a boolean, counts as false and does not throw.
    m_tableLoaded = decoded.value("loaded", nlohmann::json()) == true;
    return m_tableLoaded;
}

double NativeCore::travelTime(double depthKm, double distanceKm, bool sWave) {
    const auto travel = boundOrNull(m_exports->travelTime, "varnek_travel_time");
    // NaN stands for a missing export. It compares false with every number, so callers have to
    // test for it with isnan.
    return travel == nullptr ? std::nan("") : travel(m_core, depthKm, distanceKm, phaseOf(sWave));
}

double NativeCore::waveRadius(std::int64_t originMs, std::int64_t nowMs, bool sWave,
                              double depthKm) {
    const auto radius = boundOrNull(m_exports->waveRadius, "varnek_wave_radius");
    // The argument order differs from this method's: the C function takes the depth before the
    // phase, and the phase comes last.
    return radius == nullptr ? std::nan("")
                             : radius(m_core, originMs, nowMs, depthKm, phaseOf(sWave));
}

int NativeCore::maxIntensityWechat(double magnitude, double depthKm) {
    // Throws when the export is missing, unlike the travel time calls, as an int has no NaN to
    // give back.
    return bound(m_exports->maxIntensityWechat, "varnek_max_intensity_wechat")(magnitude, depthKm);
}

QString NativeCore::maxShindoJma(double magnitude, double depthKm) {
    return readAndFree(
        bound(m_exports->maxShindoJma, "varnek_max_shindo_jma")(magnitude, depthKm, 1.0));
}

nlohmann::json NativeCore::forecastJma(std::string_view requestJson) {
    const auto forecast = bound(m_exports->forecastJma, "varnek_forecast_jma");
    // The length is passed along, so the request needs no terminating NUL.
    const std::string answer = takeBytes(forecast(requestJson.data(), requestJson.size()));
    // Parsed with exceptions on, unlike the reports above: bad JSON throws a parse_error and a
    // non-object the type_error below, so a caller can catch both as nlohmann::json::exception.
    nlohmann::json decoded = nlohmann::json::parse(answer);
    if (!decoded.is_object()) {
        throw nlohmann::json::type_error::create(302, "forecast answer is not a JSON object",
                                                 &decoded);
    }
    return decoded;
}

// Both exports are needed, since the near forecast works on regions set beforehand. Asking here
// first avoids the NativeCoreError that the two methods below throw without them.
bool NativeCore::forecastsNear() {
    return boundOrNull(m_exports->setForecastRegions, "varnek_core_set_forecast_regions") !=
               nullptr &&
           boundOrNull(m_exports->forecastJmaNear, "varnek_forecast_jma_near") != nullptr;
}

std::uint64_t NativeCore::setForecastRegions(const NativeForecastRegions& regions) {
    const auto set = bound(m_exports->setForecastRegions, "varnek_core_set_forecast_regions");
    // The points are counted in pairs of numbers, so 10 values are passed as 5 points. On refusal
    // the throw comes before the serial and the count are changed.
    if (set(m_core, regions.points.data(), regions.points.size() / 2, regions.ringEnds.data(),
            regions.ringEnds.size(), regions.regions.data(), regions.regionRingEnds.data(),
            regions.regionRingEnds.size()) != 0) {
        throw NativeCoreError("varnek_core_set_forecast_regions refused the regions");
    }
    // One counter serves all cores, so a serial is not repeated when a core is replaced. It is
    // raised before use, so the first serial is 1.
    static std::uint64_t lastSerial = 0;
    m_forecastRegionsSerial = ++lastSerial;
    m_forecastRegionCount = regions.regionRingEnds.size();
    return m_forecastRegionsSerial;
}

std::vector<NativeRegionClass> NativeCore::forecastJmaNear(double magnitude, double depthKm,
                                                           double epicenterLon,
                                                           double epicenterLat) {
    const auto forecast = bound(m_exports->forecastJmaNear, "varnek_forecast_jma_near");
    // Every held region may be reached; a class text is at most two bytes and a NUL.
    std::vector<std::uint32_t> indices(m_forecastRegionCount);
    // Three bytes per region, so the text of entry i starts at 3 * i: entry 2 takes bytes 6 to 8.
    std::vector<char> texts(3 * m_forecastRegionCount);
    const std::int64_t count = forecast(m_core, magnitude, depthKm, epicenterLon, epicenterLat,
                                        indices.data(), texts.data(), indices.size());
    // The sign is tested before the cast, which would turn -1 into a huge number. A count above
    // the buffer size is refused too, since the loop below would read past the end; with no
    // regions set, only 0 passes.
    if (count < 0 || std::size_t(count) > indices.size()) {
        throw NativeCoreError("varnek_forecast_jma_near refused the event");
    }
    std::vector<NativeRegionClass> reached;
    reached.reserve(std::size_t(count));
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
        const char* text = texts.data() + 3 * i;
        // qstrnlen stops after three bytes, so a text without its NUL does not run into the next
        // entry.
        reached.push_back({indices[i], QString::fromLatin1(text, qsizetype(qstrnlen(text, 3)))});
    }
    return reached;
}

}  // namespace varnek
