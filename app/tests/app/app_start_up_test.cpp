/*
 * Runs the program's start-up on fake services that append a word to a shared list for each step,
 * so the order and number of steps can be compared as one vector. A test picks the arguments and,
 * where it matters, the settings or the waveform answer, starts, and then looks at the list, the
 * statistics object and the returned view. Two of the fakes read live state when they are called,
 * which makes an ordering rule visible as text. The list grows across starts, so a test that
 * compares it after several starts clears it in between.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

#include "app/varnek_app.h"
#include "l10n/app_locale.h"
#include "main/app_start_up.h"
#include "monitoring/frame_stats.h"
#include "platform/secrets/memory_secure_store.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// The bare co_return makes this a coroutine, so the caller gets a task that has finished without
// waiting for anything.
QCoro::Task<void> noStep() {
    co_return;
}

// Taken by value: a coroutine keeps its own copy of such a parameter, so the text lives as long as
// the task does.
QCoro::Task<Settings> settingsWithLanguage(QString appLanguage) {
    Settings settings;
    settings.appLanguage = std::move(appLanguage);
    co_return settings;
}

// The co_return is not reached, but it turns the function into a coroutine. The exception is
// therefore kept in the task and comes out where the task is awaited, not from the call itself.
QCoro::Task<Settings> brokenSettings() {
    throw std::runtime_error("unreadable");
    co_return Settings();
}

// A start that works carries a window and code 0; a refused one carries no window and the code
// that says why.
QCoro::Task<station_waveform_app::WaveformStart> waveformAnswer(bool started) {
    if (started) {
        co_return station_waveform_app::WaveformStart{std::make_unique<QWidget>(), 0};
    }
    co_return station_waveform_app::WaveformStart{nullptr,
                                                  station_waveform_app::kExitAccessRefused};
}

// Runs the start-up on services that write down each step they are asked for.
class StartUpTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the clock already exists when the
    // statistics are built on it.
    StartUpTest() { resetStats(); }

    // The lambdas look at the fixture's fields when they are called, so a test may change
    // loadSettings or waveformStarts between starts. The statistics object is picked here instead,
    // which is why resetStats() has to come before the start it is meant for.
    StartUpServices services() {
        return StartUpServices{
            .frameStats = *stats,
            .initializeDataDir =
                [this] {
                    // Written at the moment of the call, so the text tells whether the statistics
                    // were switched on before this step or only later.
                    steps.push_back(stats->enabled() ? "data folder (stats on)" : "data folder");
                    return noStep();
                },
            .loadSettings =
                [this] {
                    steps.push_back("settings");
                    return loadSettings();
                },
            .settingsService =
                [this] {
                    return SettingsService(dataDir.path(), std::make_shared<MemorySecureStore>());
                },
            .runStationWaveformApp =
                [this](QStringList) {
                    steps.push_back("waveform");
                    return waveformAnswer(waveformStarts);
                },
            .installTrust = [this] { steps.push_back("trust"); },
            .initNativeCore =
                [this] {
                    // The language is read while the step runs. The root view changes the global
                    // later on, and only this entry still shows what the native core was started
                    // with.
                    steps.push_back("native core (" + gCurrentAppLocale.languageCode.toStdString() +
                                    ")");
                },
            .startGeodataLoad = [this] { steps.push_back("geodata"); },
            .environment = QProcessEnvironment(),
        };
    }

    std::unique_ptr<QWidget> start(const QStringList& arguments) {
        return startWithOutcome(arguments).rootView;
    }
    // Blocks in an event loop until the start-up coroutine has finished, then hands over its
    // result.
    ModuleOutcome startWithOutcome(const QStringList& arguments) {
        auto task = runStartUp(arguments, services());
        return QCoro::waitFor(task);
    }

    // A fresh, switched-off statistics object: they cannot be switched off again.
    void resetStats() {
        stats = std::make_unique<FrameStats>(clock, [] { return std::optional<double>(60.0); });
    }

    // The start-up cases that load no usable language expect to end up with this one.
    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    // Declared before the statistics that are built on it, and so destroyed after them.
    testing::VirtualClock clock;
    std::unique_ptr<FrameStats> stats;
    QTemporaryDir dataDir;
    // By default the settings load but hold a null language text.
    std::function<QCoro::Task<Settings>()> loadSettings = [] { return settingsWithLanguage({}); };
    bool waveformStarts = false;
    std::vector<std::string> steps;
};

// The settings ask for ja while zh is in force, so the entry "native core (ja)" proves that the
// loaded language was applied before that step. The view's own change back to zh is checked last.
TEST_F(StartUpTest, PlainStartRunsEveryStepInOrderAndAnswersTheRootView) {
    loadSettings = [] { return settingsWithLanguage(QStringLiteral("ja")); };
    const std::unique_ptr<QWidget> root = start({});
    const std::vector<std::string> expected{"data folder", "settings", "trust", "native core (ja)",
                                            "geodata"};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(stats->enabled());
    ASSERT_NE(dynamic_cast<VarnekApp*>(root.get()), nullptr);
    // The root view follows the settings provider, which starts at the defaults.
    EXPECT_EQ(gCurrentAppLocale.languageCode, QStringLiteral("zh"));
}

// "--stats-log" switches the statistics on by itself and adds the console log. The near misses
// share one row, so a loose match on a single one of them is enough to fail it.
TEST_F(StartUpTest, StatisticsSwitchesMatchWholeArgumentsCaseSensitively) {
    struct Case {
        QStringList arguments;
        bool enabled;
        bool logToConsole;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("--stats")}, true, false},
        {{QStringLiteral("--stats-log")}, true, true},
        {{QStringLiteral("--stats-log"), QStringLiteral("--stats")}, true, true},
        {{QStringLiteral("--statsx"), QStringLiteral("--STATS"), QStringLiteral("--stats=1"),
          QStringLiteral("--Stats-Log"), QStringLiteral(" --stats")},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        resetStats();
        const std::unique_ptr<QWidget> root = start(c.arguments);
        EXPECT_EQ(stats->enabled(), c.enabled);
        EXPECT_EQ(stats->logToConsole(), c.logToConsole);
        // The label is filled in only along with the statistics. With an empty environment and no
        // renderer switch it is OpenGL.
        EXPECT_EQ(stats->rendererLabel(), c.enabled ? QStringLiteral("OpenGL") : QString());
    }
}

TEST_F(StartUpTest, StatisticsAreOnBeforeTheDataFolder) {
    const std::unique_ptr<QWidget> root = start({QStringLiteral("--stats")});
    // front() on an empty vector is undefined, so the test has to stop here if no step ran.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "data folder (stats on)");
}

// Only the four exact codes count. Another case, a region suffix, a leading space, an unknown code
// or no text at all gives zh.
TEST_F(StartUpTest, LanguageComesFromTheExactSettingValue) {
    const std::vector<std::pair<QString, std::string>> cases{
        {QStringLiteral("en"), "native core (en)"},
        {QStringLiteral("ja"), "native core (ja)"},
        {QStringLiteral("ko"), "native core (ko)"},
        {QStringLiteral("zh"), "native core (zh)"},
        {QStringLiteral("EN"), "native core (zh)"},
        {QStringLiteral("ja-JP"), "native core (zh)"},
        {QStringLiteral(" ko"), "native core (zh)"},
        {QStringLiteral("fr"), "native core (zh)"},
        {QString(), "native core (zh)"},
    };
    for (const auto& [language, step] : cases) {
        SCOPED_TRACE(language.toStdString());
        steps.clear();
        // The loader stays stored in the fixture after this pass of the loop, so it holds its own
        // copy of the text.
        loadSettings = [language = language] { return settingsWithLanguage(language); };
        const std::unique_ptr<QWidget> root = start({});
        ASSERT_EQ(steps.size(), 5U);  // data folder, settings, trust, native core, geodata
        EXPECT_EQ(steps[3], step);
    }
}

// The failed load ends neither the start nor the later steps: the same five entries appear, with
// the language that was in force before.
TEST_F(StartUpTest, SettingsThatCannotBeLoadedLeaveTheLanguageAndGoOn) {
    loadSettings = &brokenSettings;
    const std::unique_ptr<QWidget> root = start({});
    const std::vector<std::string> expected{"data folder", "settings", "trust", "native core (zh)",
                                            "geodata"};
    EXPECT_EQ(steps, expected);
    EXPECT_NE(dynamic_cast<VarnekApp*>(root.get()), nullptr);
}

TEST_F(StartUpTest, WaveformModeAlwaysEndsTheStart) {
    // An argument that merely begins like the mode switch does not select the mode, so this is an
    // ordinary start.
    const std::unique_ptr<QWidget> normal = start({QStringLiteral("--waveform-code=N.TKYH")});
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "waveform"), 0);
    EXPECT_NE(dynamic_cast<VarnekApp*>(normal.get()), nullptr);

    // A waveform process that cannot become its window ends with the code of why, rather
    // than going on as a second full program.
    for (const bool starts : {false, true}) {
        SCOPED_TRACE(starts);
        steps.clear();
        waveformStarts = starts;
        const ModuleOutcome waveform = startWithOutcome({QStringLiteral("--waveform")});
        // The waveform window's clients trust the same authorities as the program's.
        const std::vector<std::string> expected{"data folder", "settings", "trust", "waveform"};
        EXPECT_EQ(steps, expected);
        // A cast of a null pointer is null too, so this holds in both passes; the next check tells
        // a window from none.
        EXPECT_EQ(dynamic_cast<VarnekApp*>(waveform.rootView.get()), nullptr);
        EXPECT_EQ(waveform.rootView != nullptr, starts);
        EXPECT_EQ(waveform.exitCode, starts ? 0 : station_waveform_app::kExitAccessRefused);
    }
}

// The environment value matches in any letter case but not with a space in front. " skia" alone
// gives OpenGL, while " skia" together with "--renderer=skia" gives Skia, so an unknown value
// leaves the decision to the arguments. Those must match exactly: "skia2" and "--No-opengl" have
// no effect.
TEST(RendererLabel, SkiaByEnvironmentInAnyCaseOrBySwitch) {
    struct Case {
        const char* environment;  // null: not set
        QStringList arguments;
        const char* label;
    };
    const std::vector<Case> cases{
        {nullptr, {}, "OpenGL"},
        {"skia", {}, "Skia"},
        {"SKIA", {}, "Skia"},
        {" skia", {}, "OpenGL"},
        {" skia", {QStringLiteral("--renderer=skia")}, "Skia"},
        {"", {QStringLiteral("--no-opengl")}, "Skia"},
        {"opengl", {QStringLiteral("--renderer=Skia")}, "OpenGL"},
        {nullptr, {QStringLiteral("--renderer=skia2"), QStringLiteral("--No-opengl")}, "OpenGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QProcessEnvironment environment;
        // A null entry leaves the variable unset, which is a different case from setting it to an
        // empty text.
        if (c.environment != nullptr) {
            environment.insert(QStringLiteral("VARNEK_RENDERER"),
                               QString::fromLatin1(c.environment));
        }
        EXPECT_EQ(rendererLabel(c.arguments, environment), QLatin1String(c.label));
    }
}

}  // namespace
}  // namespace varnek
