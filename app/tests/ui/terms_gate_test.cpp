/*
 * Checks that the gate loads the settings before it shows its child. Each test writes a settings
 * file, builds a gate around a plain widget and advances the virtual clock by 50, the figure also
 * given to the fake store, after which the load is over. Until then the provider holds the
 * defaults with the language zh, which is how the tests tell a published file from one that never
 * arrived.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "monitoring/monitoring.h"
#include "legal/terms_gate.h"
#include "state/settings_provider.h"
#include "support/fake_secure_store.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

class TermsGateTest : public ::testing::Test {
protected:
    TermsGateTest() : store(std::make_shared<testing::FakeSecureStore>(clock, 50)) {}

    void writeSettingsFile(const QByteArray& json) {
        QFile file(dataDir.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    std::unique_ptr<TermsGate> makeGate() {
        auto view = std::make_unique<QWidget>();
        // The gate takes ownership of the widget, so this pointer may be used only while the gate
        // lives.
        child = view.get();
        return std::make_unique<TermsGate>(scope, SettingsService(dataDir.path(), store),
                                           std::move(view));
    }

    // Must be declared before the store, which is constructed with it.
    testing::VirtualClock clock;
    std::shared_ptr<testing::FakeSecureStore> store;
    QTemporaryDir dataDir;
    ProviderScope scope;
    QWidget* child = nullptr;
};

TEST_F(TermsGateTest, ShowsItsChildOnlyAfterPublishingTheFile) {
    writeSettingsFile(R"({"appLanguage":"en","themeSeed":2,"setupDone":true})");
    int published = 0;
    QObject receiver;
    scope.listen(settingsProvider, &receiver, [&](const auto&) { ++published; });
    const auto gate = makeGate();
    gate->resize(300, 200);
    gate->show();
    // Loading waits for the clock, so the language is still the default zh although the file says
    // en.
    EXPECT_FALSE(gate->isOpen());
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, QStringLiteral("zh"));

    clock.advance(50);
    EXPECT_TRUE(gate->isOpen());
    EXPECT_TRUE(child->isVisible());
    // A single commit carries all three values, so a listener does not meet half-loaded settings.
    EXPECT_EQ(published, 1);
    const auto settings = scope.watch(settingsProvider);
    EXPECT_EQ(settings->appLanguage, QStringLiteral("en"));
    EXPECT_EQ(settings->themeSeed, 2);
    EXPECT_TRUE(settings->setupDone);
}

TEST_F(TermsGateTest, UnreadableFilePublishesTheDefaults) {
    writeSettingsFile(R"({"appLanguage":"ja","soundPga1":100.0})");
    const auto gate = makeGate();
    // The language is zh before and after, so it cannot show that anything was published;
    // comparing with this earlier value can.
    const auto before = scope.watch(settingsProvider);
    clock.advance(50);
    EXPECT_TRUE(gate->isOpen());
    EXPECT_NE(scope.watch(settingsProvider), before);  // published all the same
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, QStringLiteral("zh"));
}

TEST_F(TermsGateTest, CrashReportingConsentIsTakenOnlyFromAStoredAcceptanceOfTheCurrentTerms) {
    // An acceptance of version 5 lets the stored yes count, one of version 4 does not. The last
    // case starts from true and must end at false, so a stored no replaces an earlier yes.
    const struct {
        const char* file;
        bool optInBefore;
        bool optIn;
    } cases[] = {
        {R"({"termsAcceptedVersion":5,"crashReporting":true})", false, true},
        {R"({"termsAcceptedVersion":4,"crashReporting":true})", false, false},
        {R"({"termsAcceptedVersion":6,"crashReporting":false})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The instance is shared by the whole process, so each case sets its own starting value
        // and the test ends by setting false.
        Monitoring::instance().setMonitoringOptIn(c.optInBefore);
        writeSettingsFile(c.file);
        const auto gate = makeGate();
        clock.advance(50);
        ASSERT_TRUE(gate->isOpen());
        EXPECT_EQ(Monitoring::instance().monitoringOptIn(), c.optIn);
        // No endpoint is configured here, so nothing was started.
        EXPECT_FALSE(Monitoring::instance().monitoringStarted());
    }
    Monitoring::instance().setMonitoringOptIn(false);
}

TEST_F(TermsGateTest, GateClosedWhileLoadingPublishesNothing) {
    writeSettingsFile(R"({"appLanguage":"ko"})");
    auto gate = makeGate();
    // Destroys the gate before the load is due; advancing the clock then completes the wait with
    // nobody left to publish ko.
    gate.reset();
    clock.advance(50);
    EXPECT_EQ(scope.watch(settingsProvider)->appLanguage, QStringLiteral("zh"));
}

}  // namespace
}  // namespace varnek
