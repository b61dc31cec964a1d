/*
 * Tests two parts of the demo mode: reading the demo account from JSON, and the observer that
 * turns changes of state into "demo:" lines. Each observer test builds a DemoObserver on a fresh
 * scope, collects its lines in a list, changes a provider or the plugin runtime, and compares the
 * whole list. Order and number of lines therefore count, and inputs given twice are there to show
 * that they add nothing. The observer has to exist before the first change, and the plugin test
 * replaces the runtime provider before building it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "app/demo_observer.h"
#include "config/demo_account.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "state/plugin_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

TEST(DemoAccountTest, ReadsOnlyACompleteAccount) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // Each refused row breaks one rule: a key is missing, the captcha is a number and not a
    // string, the user is empty, the top level is an array, or the text ends inside the object. An
    // unknown extra key is ignored.
    const Case cases[] = {
        {R"({"user":"demo","password":"varnek-demo-pass","captcha":"24680"})", true},
        {R"({"user":"demo","password":"varnek-demo-pass","captcha":"24680","extra":1})", true},
        {R"({"user":"demo","password":"varnek-demo-pass"})", false},
        {R"({"user":"demo","password":"varnek-demo-pass","captcha":24680})", false},
        {R"({"user":"","password":"varnek-demo-pass","captcha":"24680"})", false},
        {R"(["demo","varnek-demo-pass","24680"])", false},
        {R"({"user":"demo",)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<DemoAccount> account = DemoAccount::parse(c.json);
        ASSERT_EQ(account.has_value(), c.accepted);
        if (account) {
            EXPECT_EQ(account->user, QStringLiteral("demo"));
            EXPECT_EQ(account->password, QStringLiteral("varnek-demo-pass"));
            EXPECT_EQ(account->captcha, QStringLiteral("24680"));
        }
    }
}

TEST(DemoAccountTest, IsOffWithoutTheVariable) {
    // Starts empty and is passed in explicitly, so a variable set in the shell that runs the tests
    // cannot change the result.
    QProcessEnvironment environment;
    EXPECT_FALSE(DemoAccount::fromEnvironment(environment).has_value());
    environment.insert(QStringLiteral("VARNEK_DEMO_ACCOUNT"),
                       QStringLiteral(R"({"user":"u","password":"p","captcha":"1"})"));
    EXPECT_TRUE(DemoAccount::fromEnvironment(environment).has_value());
}

// Sets the fields these tests tell apart and leaves the others at their defaults. The fixed
// maxShindo is the "3" that ends the warning lines.
EarthquakeEvent event(const char* id, qint64 reportNum, double magnitude, const QString& place) {
    EarthquakeEvent e;
    e.id = QString::fromLatin1(id);
    e.reportNum = reportNum;
    e.magnitude = magnitude;
    e.hypoCenter = place;
    e.maxShindo = QStringLiteral("3");
    return e;
}

TEST(DemoObserverTest, WritesOneLinePerNewWarningReportAndPerListThatTakesInNewEvents) {
    ProviderScope scope;
    QStringList lines;
    // The callback holds a reference to the list, so the list is declared first and outlives the
    // observer.
    DemoObserver observer(scope, [&lines](const QString& line) { lines.append(line); });
    EarthquakeNotifier& earthquakes = scope.read(earthquakeProvider);
    const QString place = QStringLiteral("豊後水道");

    // The second argument carries the warnings, the first the earthquake list. The same id with
    // the same report number is written once; report 2 of that id gives a new line, with 6.14
    // shortened to M6.1.
    earthquakes.update({}, {event("20240417231454", 1, 4.2, place)});
    earthquakes.update({}, {event("20240417231454", 1, 4.2, place)});
    earthquakes.update({}, {event("20240417231454", 2, 6.14, place)});
    const EarthquakeEvent week1 = event("jma-1", 0, 3.9, QStringLiteral("長野県南部"));
    const EarthquakeEvent week2 = event("jma-2", 0, 3.0, QStringLiteral("x"));
    const EarthquakeEvent report = event("jma-3", 0, 6.6, place);
    // Two events are new at once, so the line names the first and counts the rest: "jma-1 … and 1
    // more". Passing the same list again writes nothing.
    earthquakes.update({week1, week2}, {});
    earthquakes.update({week1, week2}, {});
    // The list now holds 3 events, but jma-3 alone is new, so it is named without a count of
    // others.
    earthquakes.update({report, week1, week2}, {});
    // An event that leaves the list is not reported; without a new one there is no line.
    earthquakes.update({report, week1}, {});

    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("demo: EEW 20240417231454 #1 M4.2 豊後水道 3"),
            QStringLiteral("demo: EEW 20240417231454 #2 M6.1 豊後水道 3"),
            QStringLiteral(
                "demo: earthquake list holds 2 events; new: jma-1 M3.9 長野県南部 and 1 more"),
            QStringLiteral("demo: earthquake list holds 3 events; new: jma-3 M6.6 豊後水道"),
        }));
}

TEST(DemoObserverTest, WritesOneLinePerNewReportOfTheOwnEstimate) {
    ProviderScope scope;
    QStringList lines;
    DemoObserver observer(scope, [&lines](const QString& line) { lines.append(line); });
    HypoNotifier& hypo = scope.read(hypoProvider);
    // The figures are chosen to show the rounding: 33.2049 becomes 33.205, 132.3951 becomes
    // 132.395, 44.6 becomes 45km and 5.52 becomes M5.5.
    HypoEstimate estimate{.lat = 33.2049,
                          .lon = 132.3951,
                          .depthKm = 44.6,
                          .reportNum = 1,
                          .id = QStringLiteral("hyp:live:1765800027500:0"),
                          .magnitude = 5.52};

    hypo.setState(estimate);
    estimate.lat = 33.21;  // solved again, same report
    // Id and report number are unchanged, so nothing is written. The moved latitude first shows in
    // report 2, as 33.210.
    hypo.setState(estimate);
    estimate.reportNum = 2;
    // An estimate without a magnitude is still reported, with "M-" in its place.
    estimate.magnitude.reset();
    hypo.setState(estimate);
    // Clearing the estimate ends it without a line of its own.
    hypo.setState(std::nullopt);

    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("demo: hypo hyp:live:1765800027500:0 #1 M5.5 33.205,132.395 45km"),
                  QStringLiteral("demo: hypo hyp:live:1765800027500:0 #2 M- 33.210,132.395 45km"),
              }));
}

TEST(DemoObserverTest, WritesPluginSwitchesAndRemovalsAndEachNewFigureOfTheirData) {
    QTemporaryDir dir;
    const QString plugin = dir.filePath(QStringLiteral("plugins/quakes"));
    ASSERT_TRUE(QDir().mkpath(plugin));
    // The file is closed when the lambda returns, so its bytes are complete before the runtime
    // starts reading.
    const auto write = [&plugin](const char* name, const QByteArray& bytes) {
        QFile file(QDir(plugin).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The plugin gets its data from a file beside its manifest, so the test needs neither a
    // process nor a network.
    write("plugin.json", R"({"schema": 1, "id": "quakes", "name": "Quakes", "version": "1",)"
                         R"( "capabilities": ["events", "metrics"],)"
                         R"( "transport": {"type": "file", "file": "data.json"}})");
    write("data.json",
          R"({"events": [{"id": "e1", "title": "M5", "lat": 37.5, "lon": 137.3}],)"
          R"( "metrics": [{"id": "pga", "label": "PGA", "value": 12.5, "unit": "gal"}]})");
    testing::VirtualClock clock;
    ProviderScope scope;
    testing::useClock(scope, clock);
    // Shared between the test, which drives it directly, and the provider, through which the
    // observer sees the same object.
    auto runtime = std::make_shared<LocalPluginRuntime>(
        [&dir] { return dir.filePath(QStringLiteral("plugins")); }, clock,
        QSslConfiguration::defaultConfiguration());
    // Has to precede the observer, which would otherwise watch the default runtime.
    scope.overrideWith(pluginRuntimeProvider, [runtime](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(runtime);
    });
    QStringList lines;
    DemoObserver observer(scope, [&lines](const QString& line) { lines.append(line); });

    // Each step is waited for before the next: the plugin must have been found by the start before
    // it can be switched on.
    testing::settle(runtime->start());
    testing::settle(runtime->setEnabled(QStringLiteral("quakes"), true));
    const QString data = QStringLiteral(
        "demo: plugin data 1 events, 0 stations, 0 overlays, 0 cards, metrics: PGA=12.5gal");
    // The data arrives some time after the switch. Uninstalling before it was seen could lose the
    // line altogether.
    ASSERT_TRUE(testing::eventually([&] { return lines.contains(data); }))
        << lines.join(u'\n').toStdString();
    testing::settle(runtime->uninstall(QStringLiteral("quakes")));
    testing::settle(runtime->dispose());
    // Whether an event falls in the short start before the first delivery is the runtime's
    // timing.
    lines.removeAll(QStringLiteral("demo: plugin quakes on starting"));

    // A plugin just found begins switched off. Removing it takes its figures away too, so a last
    // data line with zeros and no metrics follows the removal.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("demo: plugin quakes off disabled"),
                         QStringLiteral("demo: plugin quakes on ok"),
                         data,
                         QStringLiteral("demo: plugin quakes removed"),
                         QStringLiteral("demo: plugin data 0 events, 0 stations, 0 overlays, "
                                        "0 cards, metrics: none"),
                     }));
}

}  // namespace
}  // namespace varnek
