// A stand-in native core: it answers fixed values and counts the texts it hands
// out and takes back. varnek_travel_time is deliberately missing. Tests may make
// varnek_core_new give no handle and change the table info answer.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::atomic<int> g_handed{0};
std::atomic<int> g_freed{0};
std::atomic<int> g_cores{0};
std::atomic<int> g_coresFreed{0};
std::atomic<bool> g_noHandle{false};
std::string g_lastRequest;
std::string g_forecastAnswer;  // empty: the request is echoed
std::string g_tableInfo = R"({"loaded":true,"max_distance_km":2000.0})";

char* hand_out(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ++g_handed;
    return copy;
}
}  // namespace

FAKE_EXPORT void* varnek_core_new() {
    if (g_noHandle) {
        return nullptr;
    }
    ++g_cores;
    static int handle = 0;
    return &handle;
}

FAKE_EXPORT void varnek_core_free(void* core) {
    if (core != nullptr) {
        ++g_coresFreed;
    }
}

FAKE_EXPORT void varnek_free_string(char* text) {
    if (text != nullptr) {
        ++g_freed;
        delete[] text;
    }
}

FAKE_EXPORT char* varnek_core_table_info(void*) {
    return hand_out(g_tableInfo);
}

// Fronts move at 7 km/s whatever the depth or phase, a speed no app formula uses.
FAKE_EXPORT double varnek_wave_radius(void*, std::int64_t originMs, std::int64_t nowMs, double,
                                      std::int32_t) {
    return double(nowMs - originMs) * 7.0;
}

// A negative magnitude answers the null text.
FAKE_EXPORT char* varnek_max_shindo_jma(double magnitude, double, double amplification) {
    if (magnitude < 0) {
        return nullptr;
    }
    return hand_out(amplification == 1.0 ? "5+" : "wrong amplification");
}

// Answers the request itself, so the test can see what crossed the boundary,
// unless a test set a canned answer.
FAKE_EXPORT char* varnek_forecast_jma(const char* bytes, std::size_t length) {
    g_lastRequest.assign(bytes == nullptr ? "" : bytes, length);
    return hand_out(g_forecastAnswer.empty() ? g_lastRequest : g_forecastAnswer);
}

FAKE_EXPORT int varnek_fake_handed() {
    return g_handed;
}
FAKE_EXPORT int varnek_fake_freed() {
    return g_freed;
}
FAKE_EXPORT int varnek_fake_cores() {
    return g_cores;
}
FAKE_EXPORT int varnek_fake_cores_freed() {
    return g_coresFreed;
}
FAKE_EXPORT void varnek_fake_set_no_handle(bool noHandle) {
    g_noHandle = noHandle;
}
FAKE_EXPORT void varnek_fake_set_forecast_answer(const char* answer) {
    g_forecastAnswer = answer;
}
FAKE_EXPORT const char* varnek_fake_last_request() {
    return g_lastRequest.c_str();
}
FAKE_EXPORT void varnek_fake_set_table_info(const char* answer) {
    g_tableInfo = answer;
}
