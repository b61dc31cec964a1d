/*
 * Pins down how settings records are copied and published. A Changes value names the fields to
 * replace, copyWith builds a new record from it, and SettingsNotifier swaps that record in and
 * signals its listeners. The records themselves are compared through their serialized form, while
 * published ones are compared by pointer.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_json.h"
#include "config/settings_keys.h"
#include "config/settings_notifier.h"

namespace varnek {
namespace {

TEST(Settings, CopyWithReplacesOnlyTheGivenFields) {
    Settings::Changes changes;
    changes.localName = QStringLiteral("东京");
    changes.soundQuakeInfoThreshold = 2.5;
    changes.soundPga1 = 250;
    changes.showKnet = false;
    changes.obsPassword = QStringLiteral("pw");
    const Settings original;

    const Settings copy = original.copyWith(changes);

    EXPECT_EQ(copy.localName, QStringLiteral("东京"));
    EXPECT_EQ(copy.soundQuakeInfoThreshold, 2.5);
    EXPECT_EQ(copy.soundPga1, 250);
    EXPECT_FALSE(copy.showKnet);
    EXPECT_EQ(copy.obsPassword, QStringLiteral("pw"));
    // The password is left out of this expected record, although copy holds "pw". The two
    // serialized forms can then match only if serialize leaves obsPassword out of the JSON.
    Settings expected = original;
    expected.localName = copy.localName;
    expected.soundQuakeInfoThreshold = copy.soundQuakeInfoThreshold;
    expected.soundPga1 = copy.soundPga1;
    expected.showKnet = copy.showKnet;
    EXPECT_EQ(settings_json::serialize(copy), settings_json::serialize(expected));
    EXPECT_EQ(settings_json::serialize(original.copyWith({})), settings_json::serialize(original));
}

TEST(Settings, NineFieldsCannotBeChangedThroughCopyWith) {
    std::set<std::string> kept;
    for (const SettingsKey& key : settingsKeys()) {
        std::visit(
            [&](const auto& entry) {
                // Within a generic lambda the body is dropped at compile time for FixedKey, so
                // that type needs no change member. The decay is needed because entry is a const
                // reference.
                if constexpr (!std::is_same_v<std::decay_t<decltype(entry)>, FixedKey>) {
                    // A null change marks a key that copyWith has no way to set.
                    if (entry.change == nullptr) {
                        kept.insert(entry.key);
                    }
                }
            },
            key);
    }
    const std::set<std::string> expected{
        "tileSource",          "tsunamiMagThreshold", "tsunamiIntThreshold",    "showDevWatermark",
        "eewFullScreenShindo", "eewFullScreenMag",    "tsunamiFullScreenLevel", "autoStartEnabled"};
    EXPECT_EQ(kept, expected);  // and jmaMode, which is a constant
    static_assert(Settings::jmaMode);
}

TEST(SettingsNotifier, EveryUpdatePublishesANewRecordOnce) {
    SettingsNotifier notifier;
    std::vector<std::shared_ptr<const Settings>> published;
    // The slot runs inside update(), so published is already filled when update() returns.
    QObject::connect(&notifier, &NotifierBase::changed,
                     [&] { published.push_back(notifier.state()); });
    const auto initial = notifier.state();
    EXPECT_EQ(initial->appLanguage, QStringLiteral("zh"));

    const auto updated = notifier.update([](const Settings& current) {
        Settings::Changes changes;
        changes.appLanguage = QStringLiteral("ja");
        return current.copyWith(changes);
    });
    EXPECT_EQ(updated->appLanguage, QStringLiteral("ja"));
    // Shared pointers compare by address, so update() must return the very object that state()
    // hands out.
    EXPECT_EQ(notifier.state(), updated);
    EXPECT_EQ(initial->appLanguage, QStringLiteral("zh"));  // the old record is untouched

    // An unchanged copy is still a new record, so listeners are told.
    const auto same = notifier.update([](const Settings& current) { return current.copyWith({}); });
    EXPECT_NE(same, updated);
    const std::vector<std::shared_ptr<const Settings>> expected{updated, same};
    EXPECT_EQ(published, expected);
}

}  // namespace
}  // namespace varnek
