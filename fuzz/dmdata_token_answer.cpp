// What DMDATA's OAuth token endpoint answers: the first two bytes pick the status, the rest is
// the body. Only a 200 answer of a JSON object is read; any other fails with a DMDATA exception
// alone. The credentials a read answer gives are kept in the store and read back the same.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "services/dmdata/auth/dmdata_credentials.h"
#include "services/dmdata/auth/dmdata_token_answer.h"
#include "services/dmdata/dmdata_exception.h"

namespace {

using namespace varnek;
using fuzz::promise;

void bindGranted(const nlohmann::json& answer) {
    constexpr qint64 kNowMs = 1'713'363'300'000;
    DmdataCredentials held;
    held.clientId = QStringLiteral("CId.fuzz");
    held.refreshToken = QStringLiteral("held");
    const DmdataCredentials next = held.withTokenAnswer(answer, QString(), kNowMs);
    promise(next.mode == DmdataAuthMode::oauth2 && next.expiresAtMs >= kNowMs &&
                next.expiresAtMs - kNowMs <= qint64(3.2e12) && !next.refreshToken.isEmpty(),
            "a token answer binds for a lifetime of at most a century and keeps a refresh token");
    const auto access = answer.find("access_token");
    promise(access == answer.end() || !access->is_string() ||
                next.accessToken.toStdString() == access->get<std::string>(),
            "the access token is the one granted");
    promise(DmdataCredentials::fromJson(nlohmann::json::parse(next.toJson().dump())) == next,
            "the credentials go to the store and read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const DmdataAnswer answer{
        100 + ((data[0] << 8) | data[1]) % 500,
        QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2))};
    nlohmann::json granted;
    try {
        granted = dmdata_token::decode(answer);
    } catch (const DmdataException& refusal) {
        promise(!refusal.message().isEmpty(), "a refusal says why");
        promise(answer.status == 200 ? !refusal.code() : refusal.code() == answer.status,
                "an HTTP refusal carries its status, a malformed grant none");
        promise(!refusal.body() || refusal.body()->size() <= 500,
                "a refusal keeps only an excerpt of the body");
        return 0;
    }
    promise(answer.status == 200 && granted.is_object(), "only a 200 answer of an object reads");
    bindGranted(granted);
    return 0;
}
