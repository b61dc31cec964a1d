/*
 * Opens the numerical library at run time and wraps its C exports in typed methods. One
 * process-wide slot holds the instance that tryInit() or install() puts there and instance() hands
 * out. Each method fetches its function through bound(), which looks it up once and throws if it
 * is absent. Texts returned by the library pass through readAndFree(), which copies them and gives
 * the memory back. Answers in JSON are decoded here before callers see them.
 */
#include "core/native_core.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <nlohmann/json.hpp>

namespace varnek {

namespace {

constexpr char kBareName[] = "varnek_core";

using CoreNewFn = void* (*)();
using FreeStringFn = void (*)(char*);
using LoadTableFn = std::int32_t (*)(void*, const char*, std::size_t);
using TableInfoFn = char* (*)(void*);
using TravelTimeFn = double (*)(void*, double, double, std::int32_t);
using WaveRadiusFn = double (*)(void*, std::int64_t, std::int64_t, double, std::int32_t);
using MaxIntensityWechatFn = std::int32_t (*)(double, double);
using MaxShindoJmaFn = char* (*)(double, double, double);
using ForecastJmaFn = char* (*)(const char*, std::size_t);

// A function-local static is built on first use, so the slot is ready even if it is reached during
// static initialisation.
std::unique_ptr<NativeCore>& slot() {
    static std::unique_ptr<NativeCore> instance;
    return instance;
}

std::int32_t phaseOf(bool sWave) {
    return sWave ? 1 : 0;
}

}  // namespace

// Each export is looked up on its first use and stays bound afterwards.
struct NativeCore::Exports {
    // Null means not looked up yet; bound() fills each pointer in place.
    FreeStringFn freeString = nullptr;
    LoadTableFn loadTable = nullptr;
    TableInfoFn tableInfo = nullptr;
    TravelTimeFn travelTime = nullptr;
    WaveRadiusFn waveRadius = nullptr;
    MaxIntensityWechatFn maxIntensityWechat = nullptr;
    MaxShindoJmaFn maxShindoJma = nullptr;
    ForecastJmaFn forecastJma = nullptr;
};

bool NativeCore::tryInit() {
    if (slot()) {
        return true;
    }
    // The bare name leaves the search to the system's library rules, the second path points at the
    // application folder. A failed open stores null, so the slot stays empty.
    slot() =
        open(QString::fromLatin1(kBareName),
             QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kBareName)));
    return slot() != nullptr;
}

NativeCore* NativeCore::instance() {
    return slot().get();
}

void NativeCore::install(std::unique_ptr<NativeCore> core) {
    // The previous instance is destroyed here, so pointers obtained earlier from instance() must
    // not be used afterwards.
    slot() = std::move(core);
}

std::unique_ptr<NativeCore> NativeCore::open(const QString& bareName,
                                             const QString& besideExecutable) {
    auto library = std::make_unique<QLibrary>(bareName);
    if (!library->load()) {
        library = std::make_unique<QLibrary>(besideExecutable);
        if (!library->load()) {
            return nullptr;
        }
    }
    // The constructor export is resolved before any NativeCore exists, so a library without it
    // counts as not opened. Other missing exports show up only when their method is called.
    const auto coreNew = reinterpret_cast<CoreNewFn>(library->resolve("varnek_core_new"));
    if (coreNew == nullptr) {
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    std::unique_ptr<NativeCore> core(new NativeCore(std::move(library)));
    core->m_core = coreNew();
    return core;
}

// The library stays loaded and its handle alive for the whole process: nothing
// else coordinates their lifetime, so the destructor releases neither.
NativeCore::~NativeCore() = default;

NativeCore::NativeCore(std::unique_ptr<QLibrary> library)
    : m_library(std::move(library)), m_exports(std::make_unique<Exports>()) {}

template <class Fn>
Fn NativeCore::bound(Fn& slotFn, const char* name) {
    // slotFn is a reference to a member of Exports, so the assignment below is what caches the
    // lookup. After a failure it is still null, and the next call looks again and throws again.
    if (slotFn == nullptr) {
        slotFn = reinterpret_cast<Fn>(m_library->resolve(name));
        if (slotFn == nullptr) {
            throw NativeCoreError(std::string("varnek_core has no export ") + name);
        }
    }
    return slotFn;
}

QString NativeCore::readAndFree(char* text) {
    if (text == nullptr) {
        return {};
    }
    // The copy must be made before the text is freed. The memory comes from the library's own
    // allocator, so it has to go back through varnek_free_string and not through free() or delete.
    const QString decoded = QString::fromUtf8(text);
    bound(m_exports->freeString, "varnek_free_string")(text);
    return decoded;
}

bool NativeCore::loadTravelTable(const QString& table) {
    const auto load = bound(m_exports->loadTable, "varnek_core_load_travel_table");
    // The named array keeps the UTF-8 bytes alive during the call. The length passed is in bytes,
    // not in characters.
    const QByteArray bytes = table.toUtf8();
    const bool loaded =
        load(m_core, bytes.constData(), static_cast<std::size_t>(bytes.size())) == 0;
    // A failed load does not clear an earlier success; the return value speaks only for this
    // attempt.
    m_tableLoaded = m_tableLoaded || loaded;
    return loaded;
}

bool NativeCore::tableLoaded() {
    if (m_tableLoaded) {
        return true;
    }
    const QString info = readAndFree(bound(m_exports->tableInfo, "varnek_core_table_info")(m_core));
    // A null answer has become an empty text by now, on which parse() throws.
    const nlohmann::json decoded = nlohmann::json::parse(info.toStdString());
    // Only a JSON true counts: a missing member reads as null, and a number 1 does not equal true
    // either.
    m_tableLoaded = decoded.is_object() && decoded.value("loaded", nlohmann::json()) == true;
    return m_tableLoaded;
}

double NativeCore::travelTime(double depthKm, double distanceKm, bool sWave) {
    return bound(m_exports->travelTime, "varnek_travel_time")(m_core, depthKm, distanceKm,
                                                              phaseOf(sWave));
}

double NativeCore::waveRadius(std::int64_t originMs, std::int64_t nowMs, bool sWave,
                              double depthKm) {
    // The library takes the depth before the phase, the reverse of this method's own parameter
    // order.
    return bound(m_exports->waveRadius, "varnek_wave_radius")(m_core, originMs, nowMs, depthKm,
                                                              phaseOf(sWave));
}

int NativeCore::maxIntensityWechat(double magnitude, double depthKm) {
    // No handle is passed: magnitude and depth are the whole input.
    return bound(m_exports->maxIntensityWechat, "varnek_max_intensity_wechat")(magnitude, depthKm);
}

QString NativeCore::maxShindoJma(double magnitude, double depthKm) {
    return readAndFree(
        bound(m_exports->maxShindoJma, "varnek_max_shindo_jma")(magnitude, depthKm, 1.0));
}

nlohmann::json NativeCore::forecastJma(const QString& requestJson) {
    const auto forecast = bound(m_exports->forecastJma, "varnek_forecast_jma");
    // The request bytes live until the library has answered and its text has been copied, and are
    // released before the decoding starts.
    const QString answer = [&] {
        const QByteArray bytes = requestJson.toUtf8();
        return readAndFree(forecast(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }();
    nlohmann::json decoded = nlohmann::json::parse(answer.toStdString());
    if (!decoded.is_object()) {
        // Uses the JSON library's own error type, so callers catch one exception family for
        // malformed text and for a valid answer of the wrong shape.
        throw nlohmann::json::type_error::create(302, "forecast answer is not a JSON object",
                                                 &decoded);
    }
    return decoded;
}

}  // namespace varnek
