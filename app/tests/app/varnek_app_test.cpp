/*
 * Builds the real root view on a temporary data folder, a virtual clock and a signed-in fake
 * account, and checks the chain of gates, the language, the accent fade and the statistics
 * overlay. A settings file has to be written before the view is made, because the terms gate loads
 * it on the way to the home screen. After that, tests change settings through the scope's provider
 * and watch the view follow. Timed changes move only when the clock is advanced, while work that
 * depends on the event loop is polled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/home_widget_sync.h"
#include "app/page_frame.h"
#include "app/varnek_app.h"
#include "endpoints/service_endpoints.h"
#include "l10n/app_localizations_delegate.h"
#include "monitoring/frame_stats.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "session/home_screen_state.h"
#include "state/cloud_api_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/no_dmdata.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/gate/cloud_gate.h"
#include "ui/home/home_screen.h"
#include "ui/layout/page_stack.h"
#include "ui/layout/perf_overlay.h"
#include "ui/legal/terms_acceptance_view.h"
#include "ui/legal/terms_gate.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Building the whole home screen under the sanitizers on a loaded machine has taken over 5 s.
constexpr int kHomeScreenMs = 20'000;

class VarnekAppTest : public ::testing::Test {
protected:
    // The clock is declared before the statistics, so it is already constructed when it is passed
    // on here.
    VarnekAppTest() : stats(clock, [] { return std::optional<double>(60.0); }) {}

    // The file is flushed and closed when the local goes out of scope, so it is complete before a
    // view reads it. A failed assertion leaves only this helper; the calling test goes on.
    void writeSettingsFile(const QByteArray& json) {
        QFile file(dataDir.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Closing the root view needs no wait: a policy request it still has on the wire is
    // aborted with its controller.
    using OpenApp = std::unique_ptr<VarnekApp>;

    // The root view, once its terms gate has published the settings file and the sign-in
    // gate shows the home screen. Without a settings file the terms count as accepted.
    OpenApp openApp() {
        // A file the test wrote itself is kept. Otherwise version 5 is recorded, which the terms
        // gate takes as accepted, while the test with version 4 gets the terms screen.
        if (!QFile::exists(dataDir.filePath(QStringLiteral("settings.json")))) {
            writeSettingsFile(R"({"termsAcceptedVersion":5})");
        }
        OpenApp app = makeApp();
        auto* gate = app->findChild<TermsGate*>();
        EXPECT_NE(gate, nullptr);
        // The ASSERT macros need a function that returns nothing, so a missing gate is reported
        // above and then skipped here.
        if (gate != nullptr) {
            EXPECT_TRUE(testing::eventually([gate] { return gate->isOpen(); }));
        }
        // Ready: the home screen has read the settings file and published it.
        EXPECT_TRUE(testing::eventually(
            [&app] {
                // Looked up again on each poll, because the home screen does not exist until the
                // gates in front of it have opened.
                const auto* home = app->findChild<HomeScreen*>();
                return home != nullptr && home->state().ready();
            },
            kHomeScreenMs));
        return app;
    }

    // The root view as it starts, the terms gate still loading.
    OpenApp makeApp() {
        // All overrides have to be in place before the scope is moved into the view. Several of
        // them capture the fixture; the view is a local of the test, so it goes before the
        // fixture's clock and folder do.
        auto scope = std::make_unique<ProviderScope>();
        testing::useClock(*scope, clock);
        // Signed in, with the service out of reach: the sign-in gate shows the home screen once
        // its first policy request has failed.
        scope->overrideWith(cloudApiProvider, [this](ProviderScope&) {
            return std::make_unique<CloudApi>(
                clock, QUrl(QStringLiteral("https://127.0.0.1:9")),
                std::make_unique<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                std::make_shared<DeviceIdService>());
        });
        scope->overrideWith(cloudProvider, [this](ProviderScope& s) {
            // Built on the API from the override above and kept in the temporary folder, so no
            // state passes from one test to the next.
            return std::make_unique<CloudController>(s.read(cloudApiProvider), dataDir.path(),
                                                     ServiceEndpoints::builtIn());
        });
        scope->overrideWith(cloudAccountProvider, [](ProviderScope&) {
            auto account = std::make_unique<testing::FakeAccount>();
            // Signed in before the account is handed out, so the gate never sees it signed out at
            // the start.
            account->signIn(QStringLiteral("tester"));
            return account;
        });
        testing::useNoDmdata(*scope);
        OpenApp app(new VarnekApp(
            std::move(scope),
            SettingsService(dataDir.path(), std::make_shared<MemorySecureStore>()), stats));
        return app;
    }

    // Only the field that is set here changes; copyWith() takes the others from the current
    // settings.
    void publishLanguage(VarnekApp& app, const QString& appLanguage) {
        Settings::Changes changes;
        changes.appLanguage = appLanguage;
        publish(app, changes);
    }

    void publishThemeSeed(VarnekApp& app, qint64 themeSeed) {
        Settings::Changes changes;
        changes.themeSeed = themeSeed;
        publish(app, changes);
    }

    void publish(VarnekApp& app, const Settings::Changes& changes) {
        // The changes are captured by reference, which relies on update() calling the function
        // before it returns. The language test relies on the same thing when it checks the result
        // right after publishing.
        app.scope().read(settingsProvider).update([&changes](const Settings& current) {
            return current.copyWith(changes);
        });
    }

    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    testing::VirtualClock clock;
    FrameStats stats;
    QTemporaryDir dataDir;
};

TEST_F(VarnekAppTest, FrameHoldsTheGateChainInOrder) {
    const auto app = openApp();
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Dovran防灾"));
    auto* home = app->findChild<HomeScreen*>();
    ASSERT_NE(home, nullptr);
    auto* cloud = app->findChild<CloudGate*>();
    ASSERT_NE(cloud, nullptr);
    // The home screen may lie deeper inside the sign-in gate. The links further out are checked as
    // direct parents, so a widget slipped in between them fails the test.
    EXPECT_TRUE(cloud->isAncestorOf(home));
    auto* terms = qobject_cast<TermsGate*>(cloud->parentWidget());
    ASSERT_NE(terms, nullptr);
    auto* sync = qobject_cast<HomeWidgetSync*>(terms->parentWidget());
    ASSERT_NE(sync, nullptr);
    auto* pages = qobject_cast<PageStack*>(sync->parentWidget());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->parentWidget(), app.get());  // statistics off: no page wrapper
    EXPECT_EQ(app->findChild<PerfOverlay*>(), nullptr);
}

TEST_F(VarnekAppTest, NothingBehindTheTermsGateExistsUntilTheTermsAreAccepted) {
    writeSettingsFile(R"({"termsAcceptedVersion":4})");
    const OpenApp app = makeApp();
    auto* screen = app->findChild<TermsAcceptanceView*>();
    ASSERT_NE(screen, nullptr);
    // The window is never shown in this test. isVisibleTo() asks whether the screen would be
    // visible if the window were, where isVisible() would stay false.
    ASSERT_TRUE(testing::eventually([screen] { return screen->isVisibleTo(screen->window()); }));
    EXPECT_EQ(app->findChild<CloudGate*>(), nullptr);
    EXPECT_EQ(app->findChild<HomeScreen*>(), nullptr);

    app->findChild<QCheckBox*>(QStringLiteral("agree"))->click();
    app->findChild<QPushButton*>(QStringLiteral("accept"))->click();
    EXPECT_TRUE(testing::eventually([&app] { return app->findChild<HomeScreen*>() != nullptr; },
                                    kHomeScreenMs));
    // Accepting the terms must build the chain once, not a second time next to the first.
    EXPECT_EQ(app->findChildren<CloudGate*>().size(), 1);
}

TEST_F(VarnekAppTest, TermsGatePublishesTheFileAndTheFrameFollowsIt) {
    writeSettingsFile(R"({"termsAcceptedVersion":5,"appLanguage":"ko","themeSeed":3})");
    const auto app = openApp();
    EXPECT_EQ(app->scope().watch(settingsProvider)->appLanguage, QStringLiteral("ko"));
    EXPECT_EQ(gCurrentAppLocale.languageCode, QStringLiteral("ko"));
    // The language can be read from the global texts, from the texts found through a widget and
    // from the widget's locale. All three have to agree with the file.
    EXPECT_NE(dynamic_cast<AppLocalizationsKo*>(gS().get()), nullptr);
    auto* home = app->findChild<HomeScreen*>();
    EXPECT_EQ(AppLocalizations::of(home)->localeName(), QStringLiteral("ko"));
    EXPECT_EQ(home->locale().language(), QLocale::Korean);
    // Polled, since the palette need not have the accent yet when openApp() returns. The expected
    // colour comes from the theme builder, so a new palette needs no change here.
    EXPECT_TRUE(testing::eventually([&] {
        return QApplication::palette().color(QPalette::Highlight) ==
               buildDarkTheme(3).colors.primary;
    }));
}

TEST_F(VarnekAppTest, AnyOtherLanguageSettingGivesChinese) {
    const auto app = openApp();
    // The codes must match exactly, so a region suffix or capitals give zh. The valid ja comes
    // last and shows that the rejected values before it did not block later changes.
    for (const QString& language : {QStringLiteral("en-US"), QStringLiteral("KO"), QString(),
                                    QStringLiteral("zh_TW"), QStringLiteral("ja")}) {
        SCOPED_TRACE(language.toStdString());
        publishLanguage(*app, language);
        const QString expected = language == QLatin1String("ja") ? language : QStringLiteral("zh");
        EXPECT_EQ(gCurrentAppLocale.languageCode, expected);
        EXPECT_EQ(AppLocalizations::of(app.get())->localeName(), expected);
    }
}

TEST_F(VarnekAppTest, AccentChangeFadesWhileTheGateChainStays) {
    const auto app = openApp();
    auto* home = app->findChild<HomeScreen*>();
    const QColor blue = buildDarkTheme(0).colors.primary;
    const QColor green = buildDarkTheme(1).colors.primary;
    // The theme belongs to the whole application; widgets take it up as their events run.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), blue);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x15171A));
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("MiSans"));
    EXPECT_TRUE(
        testing::eventually([&] { return home->palette().color(QPalette::Highlight) == blue; }));

    // Collects the accent at each theme signal, so that the colours in between can be looked for
    // after the fade is over.
    std::vector<QColor> seen;
    QObject::connect(app.get(), &VarnekApp::themeChanged,
                     [&] { seen.push_back(app->theme().colors.primary); });
    publishThemeSeed(*app, 1);
    EXPECT_NE(QApplication::palette().color(QPalette::Highlight), green);  // not at once
    clock.advance(VarnekApp::kThemeChangeMs / 2);
    EXPECT_NE(app->theme().colors.primary, green);  // half way
    // The two halves make up the full fade. The extra frame leaves room for the tick that sets the
    // final colour, should it fall just after the end.
    clock.advance(VarnekApp::kThemeChangeMs / 2 + VarnekApp::kThemeFrameMs);
    EXPECT_EQ(app->theme().colors.primary, green);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), green);
    EXPECT_EQ(viewTheme(*home)->colors.primary, green);  // painted views read the same theme
    EXPECT_TRUE(
        testing::eventually([&] { return home->palette().color(QPalette::Highlight) == green; }));
    const bool blended = std::any_of(seen.begin(), seen.end(), [&](const QColor& color) {
        return color != blue && color != green;
    });
    EXPECT_TRUE(blended) << "no colour between the two accents was shown";
    // The same pointer as before the fade: the theme was changed in place and the home screen was
    // not built again.
    EXPECT_EQ(app->findChild<HomeScreen*>(), home);

    // Seeds past the last one clamp to it; a second record with that accent goes on fading.
    seen.clear();
    // Seed 9 clamps to 5, so the two records stand for the same accent. The second arrives while
    // the first is still fading and must neither stop the fade nor change its target.
    publishThemeSeed(*app, 9);
    publishThemeSeed(*app, 5);
    clock.advance(VarnekApp::kThemeChangeMs + VarnekApp::kThemeFrameMs);
    const QColor cyan = buildDarkTheme(5).colors.primary;
    EXPECT_EQ(app->theme().colors.primary, cyan);
    EXPECT_EQ(seen.back(), cyan);
}

TEST_F(VarnekAppTest, ApplicationLookComesBackWhenTheRootViewGoes) {
    // Read before a view exists, as these are the values that must be back afterwards.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    const QString family = QApplication::font().family();
    // The temporary view is complete at this point and is destroyed at once, which is what puts
    // the old look back.
    openApp().reset();
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), highlight);
    EXPECT_EQ(QApplication::font().family(), family);
}

TEST_F(VarnekAppTest, StatisticsOverlayLiesAboveThePageAndLetsClicksThrough) {
    // Has to come before the view is built, because the page is wrapped only if the statistics are
    // on at that time.
    stats.enable();
    const auto app = openApp();
    app->resize(900, 600);
    app->show();
    // Hit tests and geometry mean something only after the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    auto* overlay = app->findChild<PerfOverlay*>();
    ASSERT_NE(overlay, nullptr);
    auto* pages = app->findChild<PageStack*>();
    EXPECT_EQ(overlay->geometry(), pages->geometry());
    EXPECT_EQ(overlay->parentWidget(), pages->parentWidget());
    EXPECT_EQ(overlay->parentWidget()->layoutDirection(), Qt::LeftToRight);
    const QPoint centre = app->rect().center();
    // childAt() passes over widgets that are transparent for the mouse, so it finds the page
    // although the overlay lies on top.
    EXPECT_NE(app->childAt(centre), overlay);  // mouse input goes to the page
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A point 20 pixels in from the top right corner. It too must hit the home screen or something
    // inside it.
    QWidget* underCorner = app->childAt(QPoint(app->width() - 20, 20));
    auto* home = app->findChild<HomeScreen*>();
    EXPECT_TRUE(underCorner == home || home->isAncestorOf(underCorner));
}

TEST(PageFrame, WrapsOnlyWhileStatisticsAreOn) {
    testing::VirtualClock clock;
    FrameStats stats(clock, [] { return std::optional<double>(); });
    auto page = std::make_unique<QWidget>();
    QWidget* raw = page.get();
    // With the statistics off the very same widget comes back, without a wrapper around it.
    const auto same = wrapPage(std::move(page), stats);
    EXPECT_EQ(same.get(), raw);
    // No page is a valid input: the answer is a widget that can take up no space, not a null
    // pointer.
    const auto empty = wrapPage(nullptr, stats);
    EXPECT_EQ(empty->maximumSize(), QSize(0, 0));

    stats.enable();
    auto dialog = std::make_unique<QWidget>();
    raw = dialog.get();
    const auto wrapped = wrapPage(std::move(dialog), stats);
    // The wrapper is now the parent and so owns the page. The raw pointer stays valid only as long
    // as the wrapper lives.
    EXPECT_EQ(raw->parentWidget(), wrapped.get());
    EXPECT_NE(wrapped->findChild<PerfOverlay*>(), nullptr);
}

}  // namespace
}  // namespace varnek
