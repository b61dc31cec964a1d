/*
 * Checks how a JSON object of synced values is laid over the local settings, and how an import
 * built on that reaches the running program. The first two tests call the merge directly and touch
 * no files. The third sends the same kind of object through an import, then looks at the
 * notifier's state, the saved settings and the import counter. Together they pin two answers to a
 * wrong type: some keys quietly keep the local value, others throw.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "account_harness.h"
#include "config/settings_notifier.h"
#include "config/settings_service.h"
#include "io/format_error.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/account/cloud_preferences.h"
#include "services/account/cloud_preferences_import.h"

namespace varnek::testing {
namespace {

using nlohmann::json;

TEST(CloudPreferencesTest, TakesSyncedValuesOfTheRightTypeAndKeepsEverythingElse) {
    Settings local;
    local.localName = QStringLiteral("Home");
    // Good and bad values share one object, which shows that a refused key does not keep the
    // others from being taken.
    const Settings merged = CloudPreferences::merge(local, json{
                                                               {"appLanguage", "ja"},
                                                               {"basemap", nullptr},
                                                               {"themeSeed", 7},
                                                               {"autoZoom", false},
                                                               {"soundEnabled", "false"},
                                                               {"soundShindo0", 2},
                                                               {"ttsRate", 1.25},
                                                               {"soundPga1", 150.9},
                                                               {"soundPga2", -20.5},
                                                               {"showSnet", true},
                                                               {"stationMinShindo", "high"},
                                                               {"localName", "Elsewhere"},
                                                               {"unknownKey", 1},
                                                           });
    EXPECT_EQ(merged.appLanguage, QStringLiteral("ja"));
    EXPECT_EQ(merged.basemap, local.basemap) << "null keeps the local value";
    EXPECT_EQ(merged.themeSeed, 7);
    EXPECT_FALSE(merged.autoZoom);
    EXPECT_EQ(merged.soundEnabled, local.soundEnabled) << "text is no boolean";
    // The JSON integer 2 is accepted for a setting that is compared as a floating value.
    EXPECT_EQ(merged.soundShindo0, 2.0);
    EXPECT_EQ(merged.ttsRate, 1.25);
    EXPECT_EQ(merged.soundPga1, 150) << "truncated toward zero";
    // The negative input tells truncation from flooring, which would turn -20.5 into -21; 150.9
    // above tells it from rounding, which would give 151.
    EXPECT_EQ(merged.soundPga2, -20);
    EXPECT_TRUE(merged.showSnet);
    EXPECT_EQ(merged.stationMinShindo, local.stationMinShindo);
    EXPECT_EQ(merged.localName, QStringLiteral("Home")) << "not a synced key";
}

TEST(CloudPreferencesTest, ALanguageBasemapOrThemeSeedOfAnotherTypeIsATypeError) {
    // 3.0 is a whole number but a JSON float, so the check goes by the JSON type and not by the
    // value. The last case is a document that is no object at all.
    for (const json& cloud : {json{{"appLanguage", 3}}, json{{"basemap", false}},
                              json{{"themeSeed", 3.0}}, json{{"themeSeed", "3"}}, json::array()}) {
        SCOPED_TRACE(cloud.dump());
        EXPECT_THROW(CloudPreferences::merge(Settings{}, cloud), TypeError);
    }
}

TEST(CloudPreferencesImportTest, AnImportIsPublishedSavedAndCounted) {
    QTemporaryDir folder;
    SettingsNotifier settings;
    auto files = std::make_shared<const SettingsService>(folder.path(),
                                                         std::make_shared<MemorySecureStore>());
    CloudPreferencesImport imports(settings, files);
    settle(imports.apply(json{{"showKnet", false}}));
    EXPECT_FALSE(settings.state()->showKnet);
    EXPECT_EQ(*imports.state(), 1);
    // Loading again through the service shows that the value reached storage, which the notifier's
    // state alone would not prove.
    EXPECT_FALSE(settle(files->load()).showKnet) << "saved before the count rises";

    // A throwing import surfaces when its result is settled, and it must leave the count at 1.
    EXPECT_THROW(settle(imports.apply(json{{"appLanguage", 1}})), TypeError);
    EXPECT_EQ(*imports.state(), 1);
}

}  // namespace
}  // namespace varnek::testing
