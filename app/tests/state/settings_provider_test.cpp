/*
 * Tests that settings begin with their defaults and that an update publishes a new record instead
 * of editing the old one. Edits go through Settings::Changes and copyWith, so fields left unset
 * keep their current value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "state/settings_provider.h"

namespace varnek {
namespace {

TEST(SettingsProvider, StartsAtTheDefaultsAndPublishesEveryUpdate) {
    ProviderScope scope;
    QObject receiver;
    const auto initial = scope.watch(settingsProvider);
    EXPECT_EQ(initial->appLanguage, QStringLiteral("zh"));
    EXPECT_EQ(initial->themeSeed, 0);

    std::vector<QString> languages;
    std::vector<qint64> seeds;
    scope.listen(settingsProvider, &receiver,
                 [&](const auto& settings) { languages.push_back(settings->appLanguage); });
    scope.listenSelect(
        settingsProvider, &receiver, [](const Settings& settings) { return settings.themeSeed; },
        [&](qint64 seed) { seeds.push_back(seed); });

    auto& notifier = scope.read(settingsProvider);
    // Wraps one edit into a full update: start from empty changes, let the caller fill some, and
    // copy the current record with them.
    auto change = [&notifier](auto edit) {
        notifier.update([&edit](const Settings& current) {
            Settings::Changes changes;
            edit(changes);
            return current.copyWith(changes);
        });
    };
    change([](Settings::Changes& c) { c.appLanguage = QStringLiteral("ja"); });
    change([](Settings::Changes& c) { c.themeSeed = 4; });
    change([](Settings::Changes&) {});

    const std::vector<QString> expectedLanguages{QStringLiteral("ja"), QStringLiteral("ja"),
                                                 QStringLiteral("ja")};
    // Three updates give three records, even the one that changed nothing. The seed selection
    // compares values and so reports 4 once.
    EXPECT_EQ(languages, expectedLanguages);
    EXPECT_EQ(seeds, std::vector<qint64>{4});
    EXPECT_EQ(initial->appLanguage, QStringLiteral("zh"));  // earlier records stay as they were
}

}  // namespace
}  // namespace varnek
