/*
 * Pins down the text and digest that stand for a user's synchronised settings. Fixture entries are
 * merged into default settings, and the resulting text and SHA-256 are compared with the stored
 * ones. A second test sends settings through encode, JSON text and merge, and expects the same
 * digest back.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <nlohmann/json.hpp>

#include "io/number_text.h"
#include "services/account/cloud_preferences.h"

namespace varnek {
namespace {

using nlohmann::json;

// A missing file is recorded as a failure and answered with an empty array. ASSERT_TRUE cannot be
// used here, because it returns without a value.
json digestFixture() {
    QFile file(QStringLiteral(VARNEK_TEST_DATA_ROOT "/community/data/cloud_settings_digests.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << file.fileName().toStdString();
        return json::array();
    }
    return json::parse(file.readAll().toStdString());
}

// Stored digests are compared with digests computed by later versions: the text they are
// taken of, written out by hand in the fixture, must never change.
TEST(CloudSettingsDigest, TheDigestsOfTheFixtureNeverDrift) {
    const json cases = digestFixture();
    // Without this an empty fixture would pass, as the loop would have nothing to check.
    ASSERT_EQ(cases.size(), 4u);
    for (const json& entry : cases) {
        SCOPED_TRACE(entry.at("name").get<std::string>());
        // An entry lists only its changes; the other settings keep their defaults, so a changed
        // default can alter the digest text too.
        const Settings settings = CloudPreferences::merge(Settings{}, entry.at("changes"));
        const QByteArray text = QByteArray::fromStdString(entry.at("text").get<std::string>());
        EXPECT_EQ(CloudPreferences::digestText(settings), text);
        EXPECT_EQ(CloudPreferences::digest(settings).toStdString(),
                  entry.at("sha256").get<std::string>());
        EXPECT_EQ(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toStdString(),
                  entry.at("sha256").get<std::string>())
            << "the fixture's digest is of its text";
    }
}

TEST(CloudSettingsDigest, EncodeHoldsTheThirtyNineKeysInTheirOrderAndReadsBackAsTheSame) {
    Settings settings;
    // The sum is 0.30000000000000004, not 0.3: it needs all 17 digits to survive the trip through
    // text.
    settings.ttsPitch = 0.1 + 0.2;
    settings.localName = QStringLiteral("not synchronised");
    const nlohmann::ordered_json encoded = CloudPreferences::encode(settings);
    ASSERT_EQ(encoded.size(), std::size_t(CloudPreferences::kKeyCount));
    EXPECT_EQ(encoded.begin().key(), "appLanguage");
    EXPECT_EQ((--encoded.end()).key(), "stationMinShindo");
    EXPECT_FALSE(encoded.contains("localName"));
    // A number's JSON type is part of the contract: 1 and 1.0 are different text.
    EXPECT_TRUE(encoded.at("soundShindo0").is_number_float());
    EXPECT_TRUE(encoded.at("soundPga1").is_number_integer());
    EXPECT_TRUE(encoded.at("themeSeed").is_number_integer());
    // What is uploaded merges back into the same synchronised settings.
    const Settings back = CloudPreferences::merge(Settings{}, json::parse(encoded.dump()));
    EXPECT_EQ(CloudPreferences::digest(back), CloudPreferences::digest(settings));
    // Shows that the changed pitch counts in the digest; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(CloudPreferences::digest(back), CloudPreferences::digest(Settings{}));
    EXPECT_EQ(numberText(settings.ttsPitch), QStringLiteral("0.30000000000000004"));
}

}  // namespace
}  // namespace varnek
