/*
 * Checks how a JSON answer becomes a policy, without a server or a clock. Most tables start from a
 * valid answer or update and change one thing per case. Two outcomes are kept apart: a missing or
 * mistyped member throws and voids the whole answer, while an update whose values break a rule is
 * dropped and the rest of the policy stands.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "endpoints/service_endpoints.h"
#include "io/format_error.h"
#include "services/cloud/cloud_policy.h"

namespace varnek {
namespace {

using nlohmann::json;

// The two flags have opposite values, so reading one for the other would show. In nlohmann's
// braces a list becomes an object only if all its elements are pairs that begin with text; the two
// feature names therefore stay a list.
json validAnswer() {
    return {{"announcement", "维护"},
            {"registrationEnabled", false},
            {"accountMaintenance", true},
            {"minimumBuild", 86},
            {"disabledFeatures", {"audio", "waveform"}},
            {"disabledSources", {"knet"}}};
}

json offeredUpdate(const std::string& url) {
    return {{"version", "2.6.0"},
            {"build", 90},
            {"url", url},
            {"sha256", std::string(64, 'a')},
            {"summary", "Fixes"}};
}

CloudPolicy policyOf(const json& answer) {
    return CloudPolicy::fromJson(answer, ServiceEndpoints::builtIn());
}

TEST(CloudPolicyTest, ReadsAValidAnswerAndAnswersFeatureAndSourceQuestions) {
    const CloudPolicy policy = policyOf(validAnswer());
    EXPECT_EQ(policy.announcement, QStringLiteral("维护"));
    EXPECT_FALSE(policy.registrationEnabled);
    EXPECT_TRUE(policy.accountMaintenance);
    EXPECT_EQ(policy.minimumBuild, 86);
    EXPECT_FALSE(policy.allows(QStringLiteral("audio")));
    EXPECT_TRUE(policy.allows(QStringLiteral("Audio"))) << "keys are case-sensitive";
    // The answer lists what is switched off, so a key it does not name is allowed; the same goes
    // for sources.
    EXPECT_TRUE(policy.allows(QStringLiteral("unknownFeature")));
    EXPECT_FALSE(policy.source(QStringLiteral("knet")));
    EXPECT_TRUE(policy.source(QStringLiteral("snet")));
    EXPECT_FALSE(policy.update.has_value());
}

TEST(CloudPolicyTest, MinimumBuildIsClampedAndMustBeAnInteger) {
    // Out-of-range integers are clamped, not refused. 2^40 is above the upper limit and becomes
    // that limit. 2^64 - 1 fits only an unsigned number: read as signed it would be -1 and end at
    // 0, so the reader has to tell the two kinds apart before it clamps.
    const struct {
        json value;
        qint64 expected;
    } cases[] = {
        {-3, 0},
        {std::int64_t(1) << 40, CloudPolicy::kMaxMinimumBuild},
        {std::uint64_t(18'446'744'073'709'551'615ULL), CloudPolicy::kMaxMinimumBuild},
        {87, 87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        json answer = validAnswer();
        answer["minimumBuild"] = c.value;
        EXPECT_EQ(policyOf(answer).minimumBuild, c.expected);
    }
}

TEST(CloudPolicyTest, AMissingOrMistypedMemberMakesTheWholeAnswerInvalid) {
    // The type decides, not the value: 3.0 is a whole number but stored as floating point, so it
    // is refused. A wrongly typed url or summary inside the update voids the whole answer too,
    // even when the other members of the update are absent.
    const struct {
        const char* what;
        std::function<void(json&)> spoil;
    } cases[] = {
        {"a number among the paused features", [](json& a) { a["disabledFeatures"].push_back(3); }},
        {"a paused source list that is text", [](json& a) { a["disabledSources"] = "knet"; }},
        {"a fractional minimum build", [](json& a) { a["minimumBuild"] = 3.0; }},
        {"a minimum build as text", [](json& a) { a["minimumBuild"] = "86"; }},
        {"no announcement", [](json& a) { a.erase("announcement"); }},
        {"a null flag", [](json& a) { a["accountMaintenance"] = nullptr; }},
        {"an update whose summary is a number",
         [](json& a) {
             a["update"] = offeredUpdate("https://api.varnek.app/downloads/v.exe");
             a["update"]["summary"] = 5;
         }},
        {"an update whose url is a number",
         [](json& a) {
             a["update"] = {{"url", 443}};
         }},
        {"not an object", [](json& a) { a = json::array(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json answer = validAnswer();
        c.spoil(answer);
        EXPECT_THROW(policyOf(answer), TypeError);
    }
}

TEST(CloudPolicyTest, AnUpdateIsOfferedOnlyOverHttpsFromTheMakersOrTheReleasePage) {
    // The refused addresses mostly differ from an accepted one in a single part: port, query,
    // fragment, scheme, user, owner or path. Port 443 is the default of https and changes nothing,
    // while 8443 does. In "a%2F..%2Fb" the escapes stand for slashes, so it decodes to "a/../b",
    // which is not a plain file name.
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://api.varnek.app/downloads/Varnek-2.6.0.exe", true},
        {"https://api.varnek.app:443/downloads/v2.zip", true},
        {"https://github.com/tervalin/open-varnek2/releases/download/v2.6.0/Varnek.exe", true},
        {"https://api.varnek.app/downloads/-Varnek.exe", false},
        {"https://api.varnek.app/downloads/a%2F..%2Fb", false},
        {"https://api.varnek.app:8443/downloads/v2.zip", false},
        {"https://api.varnek.app/downloads/v2.zip?x=1", false},
        {"https://api.varnek.app/downloads/v2.zip#top", false},
        {"http://api.varnek.app/downloads/v2.zip", false},
        {"https://user@api.varnek.app/downloads/v2.zip", false},
        {"https://github.com/someone/open-varnek2/releases/download/v2.6.0/Varnek.exe", false},
        {"https://github.com/tervalin/open-varnek2/releases/v2.6.0/Varnek.exe", false},
        {"https://downloads.example/downloads/v2.zip", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        json answer = validAnswer();
        answer["update"] = offeredUpdate(c.url);
        const CloudPolicy policy = policyOf(answer);
        EXPECT_EQ(policy.update.has_value(), c.accepted);
        EXPECT_EQ(policy.minimumBuild, 86) << "a refused update leaves the rest of the policy";
    }
}

TEST(CloudPolicyTest, AnUpdateNeedsABuildAVersionAndALowerCaseDigest) {
    // Only the summary may be missing. The build must be an integer above 0, so 90.0 fails by its
    // type; the version needs three numbers, and seven digits in one are too many; the digest is
    // 64 characters in lower case, so 63 or capitals are refused.
    const struct {
        const char* what;
        std::function<void(json&)> change;
        bool accepted;
    } cases[] = {
        {"as offered", [](json&) {}, true},
        {"no summary", [](json& u) { u.erase("summary"); }, true},
        {"build 0", [](json& u) { u["build"] = 0; }, false},
        // The reader keeps every number without a sign as unsigned, zero included.
        {"build 0 read from text", [](json& u) { u["build"] = json::parse("0"); }, false},
        {"build 90.0", [](json& u) { u["build"] = 90.0; }, false},
        {"version of two numbers", [](json& u) { u["version"] = "2.6"; }, false},
        {"version with seven digits", [](json& u) { u["version"] = "2.6.1000000"; }, false},
        {"upper-case digest", [](json& u) { u["sha256"] = std::string(64, 'A'); }, false},
        {"short digest", [](json& u) { u["sha256"] = std::string(63, 'a'); }, false},
        {"an update that is a list", [](json& u) { u = json::array(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json update = offeredUpdate("https://api.varnek.app/downloads/v2.zip");
        c.change(update);
        // Calls the update's own parser, where a refusal is an empty optional and not an
        // exception, even if the update is a list.
        const std::optional<CloudUpdate> parsed =
            CloudUpdate::parse(update, ServiceEndpoints::builtIn());
        ASSERT_EQ(parsed.has_value(), c.accepted);
        if (parsed) {
            EXPECT_EQ(parsed->build, 90);
            EXPECT_EQ(parsed->url, QUrl(QStringLiteral("https://api.varnek.app/downloads/v2.zip")));
            // A missing summary is read as empty text, so callers need no separate case for it.
            EXPECT_EQ(parsed->summary,
                      update.contains("summary") ? QStringLiteral("Fixes") : QString());
        }
    }
}

}  // namespace
}  // namespace varnek
