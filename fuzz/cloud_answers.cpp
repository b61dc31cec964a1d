// What the makers' JSON service answers, and the readers of its decoded objects. The first
// byte picks the reader (modulo their count, in the order of kReaders). The answer reader
// takes the status from the next two bytes and a Retry-After header from the text up to the
// first newline (none without one); the rest is the body. The object readers take JSON.
// A reader gives what keeps its promises or refuses with its documented error, nothing else.

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

#include "config/settings_json.h"
#include "endpoints/service_endpoints.h"
#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/account/cloud_preferences.h"
#include "services/account/cloud_profile.h"
#include "services/cloud/cloud_answer.h"
#include "services/cloud/cloud_error.h"
#include "services/cloud/cloud_policy.h"
#include "services/community/cloud_achievement_progress.h"

namespace {

using namespace varnek;
using fuzz::promise;
using std::chrono::milliseconds;

// The instant the Retry-After dates are measured from: 2024-04-17T14:15:00Z.
constexpr qint64 kNowMs = 1'713'363'300'000;

// Makes a deep copy, so the caller may cut the header off without touching the input.
QByteArray bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), qsizetype(size)};
}

// No wait at all also passes; both ends of the range are allowed.
void promiseRetryAfter(const std::optional<milliseconds>& wait) {
    promise(!wait || (*wait >= milliseconds(0) && *wait <= cloud_answer::kMaxRetryAfter),
            "a retry wait is within a day");
}

void readAnswer(const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    // Two bytes, high one first, map to 100 to 599. Bytes 1 and 73 make 329, which gives status
    // 429.
    const int status = 100 + ((data[0] << 8) | data[1]) % 500;
    QByteArray rest = bytesOf(data + 2, size - 2);
    std::optional<QString> header;
    // For "60\n{}" the newline is at 2: the header becomes "60", three bytes are removed and the
    // body is "{}". A leading newline gives a header that is present but empty, unlike no newline.
    if (const qsizetype newline = rest.indexOf('\n'); newline >= 0) {
        header = QString::fromUtf8(rest.first(newline));
        rest.remove(0, newline + 1);
    }
    // Read on its own first, so the header is tested whatever the status and body lead to.
    promiseRetryAfter(cloud_answer::retryAfter(header, kNowMs));
    try {
        const nlohmann::json answer = cloud_answer::decode(status, rest, header, kNowMs);
        promise(status >= 200 && status <= 299, "only a 2xx answer is accepted");
        promise(answer.is_object(), "an answer is an object");
        const QByteArray again = QByteArray::fromStdString(answer.dump());
        // Compares parsed values rather than text, so spacing in the original body does not
        // matter. A refusal of the re-encoded body would land in the handler below and break its
        // 2xx promise unless it was a plain network error.
        promise(cloud_answer::decode(status, again, header, kNowMs) == answer,
                "an accepted answer re-encodes to an equal one");
    } catch (const CloudError& refusal) {
        // Holds in one direction only: a 429 must be named rate_limited, but other statuses are
        // not barred from that name.
        promise(status != 429 || refusal.error == QLatin1String("rate_limited"),
                "429 is a rate limit");
        // Even when a Retry-After header was supplied, a refused 2xx answer must carry no wait.
        promise(!(status >= 200 && status <= 299) ||
                    (refusal.error == QLatin1String("network") && !refusal.retryAfter),
                "a 2xx answer that does not read is a network failure");
        promiseRetryAfter(refusal.retryAfter);
    }
}

// The readers of objects refuse with a type error, and only then.
template <typename Read>
void refusingWithTypeError(const nlohmann::json& value, Read read) {
    try {
        read(value);
    } catch (const TypeError&) {
        // The documented refusal; any other error escapes and stops the run.
    }
}

void readPolicy(const nlohmann::json& value) {
    // Built on the first call and kept, since the endpoints do not depend on the input.
    static const ServiceEndpoints endpoints = ServiceEndpoints::builtIn();
    refusingWithTypeError(value, [](const nlohmann::json& map) {
        const CloudPolicy policy = CloudPolicy::fromJson(map, endpoints);
        promise(policy.minimumBuild >= 0 && policy.minimumBuild <= CloudPolicy::kMaxMinimumBuild,
                "the minimum build is within range");
        // An absent update is fine. port(443) yields 443 when the URL names no port, so an
        // explicit 443 passes and 8443 fails. The hash is checked for length only.
        if (const std::optional<CloudUpdate>& update = policy.update) {
            promise(update->build > 0 && update->sha256.size() == 64 &&
                        update->url.scheme() == QLatin1String("https") &&
                        update->url.port(443) == 443 &&
                        (update->url.host() == endpoints.serviceBase.host() ||
                         update->url.host().compare(endpoints.codeHostingHost,
                                                    Qt::CaseInsensitive) == 0),
                    "an update is a download over https from the makers or their releases");
        }
    });
}

void readProfile(const nlohmann::json& value) {
    refusingWithTypeError(value, [](const nlohmann::json& answer) {
        const CloudProfile profile = CloudProfile::fromJson(answer);
        // Tests for null, not empty, so an empty but present name passes.
        promise(!profile.username.isNull(), "a profile names its user");
    });
}

void readPreferences(const nlohmann::json& value) {
    refusingWithTypeError(value, [](const nlohmann::json& cloud) {
        // Starts from default settings, so the outcome depends on the input alone.
        const Settings merged = CloudPreferences::merge(Settings{}, cloud);
        const QByteArray written = settings_json::serialize(merged);
        // Settings are compared through their serialized text, which makes any difference that
        // would reach the file count.
        promise(settings_json::serialize(CloudPreferences::merge(merged, cloud)) == written,
                "merging the same settings twice changes nothing more");
        // FormatError is caught here because the surrounding wrapper handles only TypeError. The
        // handler prints the file text before failing, so the offending settings can be seen.
        try {
            promise(settings_json::serialize(settings_json::parse(written)) == written,
                    "imported settings read back from their file as they were");
        } catch (const FormatError& error) {
            std::fprintf(stderr, "%s\n%s\n", written.constData(), error.what());
            promise(false, "imported settings make a file that reads");
        }
    });
}

// The inverse of CloudAchievementProgress::fromJson for the round trip below; a field added to the
// progress must be written here too. The lists start as explicit arrays so that no medals gives []
// and not null, and a missing award time is written as null.
nlohmann::json written(const CloudAchievementProgress& progress) {
    nlohmann::json answer = {{"streak", progress.streak},
                             {"bestStreak", progress.bestStreak},
                             {"medals", nlohmann::json::array()},
                             {"manualMedals", nlohmann::json::array()}};
    for (const StreakMedal& medal : progress.medals) {
        answer["medals"].push_back({{"id", medal.id.toStdString()}, {"days", medal.days}});
    }
    for (const ManualMedal& medal : progress.manualMedals) {
        answer["manualMedals"].push_back(
            {{"id", medal.id.toStdString()},
             {"awardedAt", medal.awardedAt ? nlohmann::json(*medal.awardedAt) : nullptr}});
    }
    return answer;
}

void readAchievements(const nlohmann::json& value) {
    // Stays empty when the reader refuses the input, and the promise below then holds without
    // reading anything back.
    std::optional<CloudAchievementProgress> progress;
    refusingWithTypeError(value, [&progress](const nlohmann::json& answer) {
        progress = CloudAchievementProgress::fromJson(answer);
    });
    // Outside the refusal: a progress written back must read without any error.
    promise(!progress || CloudAchievementProgress::fromJson(written(*progress)) == *progress,
            "an activity answer written back reads the same");
}

using ObjectReader = void (*)(const nlohmann::json&);
// The position decides which first byte reaches a reader, so reordering changes what existing
// inputs exercise.
constexpr std::array<ObjectReader, 4> kObjectReaders = {&readPolicy, &readProfile,
                                                        &readPreferences, &readAchievements};
// The extra one is the answer reader, which takes raw bytes and so is not in the array.
constexpr size_t kReaders = 1 + kObjectReaders.size();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // With five readers, byte 7 gives 2, which is entry 1 of the array, readProfile.
    const size_t reader = data[0] % kReaders;
    if (reader == 0) {
        readAnswer(data + 1, size - 1);
        return 0;
    }
    // The last argument turns parse exceptions off, so malformed or empty text comes back as a
    // discarded value and is skipped.
    const nlohmann::json value = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (!value.is_discarded()) {
        // Number 0 was handled above, so the subtraction cannot wrap and the index stays within 0
        // to 3.
        kObjectReaders[reader - 1](value);
    }
    return 0;
}
