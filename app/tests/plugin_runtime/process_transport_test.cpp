/*
 * Runs a real sample program and follows its output into the runtime's state and snapshots. Where
 * the runtime is tested, a plugin folder is written, discovered, given consent and enabled, and
 * the test then polls with eventually(), since lines arrive through the event loop; two tests
 * drive PluginProcessSource directly. Ticks and flood limits follow the fixture's virtual clock,
 * which a test has to move on, while the programs themselves run in real time. Failures are told
 * apart by their messages.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

#include "plugin_runtime/loop_heartbeat.h"
#include "plugin_runtime/runtime_fixture.h"
#include "plugins/package/plugin_package.h"
#include "plugins/runtime/plugin_process_source.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::eventually;
using testing::settle;

// The sample program is found in PATH, as a bare command name is.
QByteArray processManifest(const char* id, const char* mode) {
    // Both values go in with one arg() call, so a percent sign in the first cannot be taken for
    // the place of the second. The interval of 5 seconds is what a test has to advance the clock
    // by for one tick.
    return QStringLiteral(R"({"schema": 1, "id": "%1", "name": "Sample", "version": "1",)"
                          R"( "capabilities": ["events", "stations", "cards", "metrics"],)"
                          R"( "permissions": {"process": true},)"
                          R"( "transport": {"type": "process", "command": "varnek_plugin_sample",)"
                          R"( "args": ["%2"], "intervalSeconds": 5}})")
        .arg(QString::fromLatin1(id), QString::fromLatin1(mode))
        .toUtf8();
}

// Whether the process is gone: no such process, or a zombie nobody waits for.
bool processGone(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the process can be signalled. A zombie still
    // answers, hence the look at its state below.
    if (::kill(pid, 0) != 0) {
        return true;
    }
    // The state is the third word as long as the program's name holds no space. If the process
    // vanishes between the two checks, the state stays empty and the answer is false; a repeated
    // call then finds it gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    stat >> pidText >> name >> state;
    return state == "Z";
}

// Processes whose working folder lies in the folder: a plugin's program and whatever it started.
QList<pid_t> processesIn(const QString& folder) {
    QList<pid_t> found;
    // The cwd links in /proc give resolved paths, so the folder has to be resolved too. It must
    // exist: canonicalFilePath() is empty otherwise, and every absolute path would match.
    const QString real = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(entry)).symLinkTarget();
        // isPid comes first because a name that is no number converts to 0, and kill() with 0 asks
        // about the caller's own process group. The slash keeps a folder named plugins2 from
        // matching plugins.
        if (isPid && !processGone(pid) && cwd.startsWith(real + u'/')) {
            found.append(pid);
        }
    }
    return found;
}

// Moves the virtual clock on with what a plugin's program wrote: 2 ms a line (its deliveries and
// its numbered warnings), so that a program writing as fast as it can writes 500 lines a virtual
// second however fast or slowly the machine takes them.
class FloodPacer : public QObject {
public:
    // The clock is held by reference and has to outlive the pacer. The timer is a member, so the
    // pacing ends with the object.
    FloodPacer(testing::VirtualClock& clock, std::function<PluginState()> state) {
        connect(&m_turn, &QTimer::timeout, this, [this, &clock, state = std::move(state)] {
            const PluginState now = state();
            qint64 warnings = 0;
            if (!now.logs.isEmpty()) {
                // The warnings end in a number counted from 0, so the last one's number plus 1 is
                // how many there were. A last word that is no number reads as 0 and counts as one.
                warnings = now.logs.last().message.section(u' ', -1).toLongLong() + 1;
            }
            // With 300 deliveries and a last warning numbered 99, 2 * (300 + 100) = 800 ms are
            // due; if 700 were given before, the clock moves on by 100.
            const qint64 dueMs = 2 * (now.fetchCount + warnings);
            clock.advance(std::max<qint64>(0, dueMs - m_advancedMs));
            // The due time can fall, for instance when the newest log line carries a smaller
            // number. Keeping the maximum stops the same time from being given twice.
            m_advancedMs = std::max(m_advancedMs, dueMs);
        });
        // An interval of 0 fires on each turn of the event loop, so the clock follows the lines as
        // they are taken.
        m_turn.start(0);
    }

private:
    QTimer m_turn;
    qint64 m_advancedMs = 0;
};

class ProcessTransportTest : public testing::RuntimeFixture {
protected:
    // Installs the sample in that mode, with the user's consent, and switches it on.
    void runSample(const char* id, const char* mode) {
        // Consent comes before enabling, as a process plugin without it reports an error instead
        // of running.
        writePlugin(QString::fromLatin1(id), processManifest(id, mode));
        settle(runtime().discover());
        settle(runtime().grantConsent(QString::fromLatin1(id)));
        enable(QString::fromLatin1(id));
    }

    testing::SampleProgramOnPath m_onPath;
};

TEST_F(ProcessTransportTest, ThePrintedLinesAndTheAnswersToTicksReachTheSnapshot) {
    settle(runtime().start());
    runSample("sample", "print");
    EXPECT_EQ(state(QStringLiteral("sample")).health, PluginHealth::starting)
        << "until the first line";
    ASSERT_TRUE(
        eventually([&] { return state(QStringLiteral("sample")).health == PluginHealth::ok; }));
    EXPECT_EQ(runtime().snapshot().events.size(), 1);
    EXPECT_EQ(runtime().snapshot().stations[0].item.kind, QStringLiteral("插件:sample"));
    ASSERT_TRUE(eventually([&] { return state(QStringLiteral("sample")).fetchCount == 2; }))
        << "the comment line is a delivery too";
    // Standard error is a stream of its own, so its line may come before or after the deliveries
    // and has to be waited for separately.
    ASSERT_TRUE(eventually([&] {
        for (const PluginLogData& line : state(QStringLiteral("sample")).logs) {
            if (line.message == QStringLiteral("a warning on standard error")) {
                return line.level == PluginLogLevel::warning;
            }
        }
        return false;
    }));

    // One interval of the manifest in virtual time, so one tick is due. The answer adds a second
    // event and leaves the first in place.
    m_clock.advance(5000);
    ASSERT_TRUE(eventually([&] { return runtime().snapshot().events.size() == 2; }));
    EXPECT_EQ(runtime().snapshot().events[1].id, QStringLiteral("sample:tick"));
    EXPECT_EQ(runtime().snapshot().events[1].item.title, QStringLiteral("tick 1"));
}

TEST_F(ProcessTransportTest, AMisbehavingProgramCostsOnlyItsOwnPlugin) {
    // A plugin that reads a file, with no program behind it, stands for the rest of the runtime:
    // it has to go on working after each failure below.
    writePlugin(QStringLiteral("steady"),
                R"({"schema": 1, "id": "steady", "name": "Steady", "version": "1",
                    "capabilities": ["events"],
                    "transport": {"type": "file", "file": "data.json"}})",
                R"({"events": [{"id": "e"}]})");
    settle(runtime().start());
    enable(QStringLiteral("steady"));

    const struct {
        const char* mode;
        QString error;
    } cases[] = {
        {"crash", QStringLiteral("子进程异常结束：信号 %1").arg(SIGTERM)},
        {"exit", QStringLiteral("子进程退出，退出码 3")},
        {"long-line", QStringLiteral("子进程输出行超过 1 MB 上限")},
        {"bad-utf8", QStringLiteral("子进程输出不是有效的 UTF-8")},
        {"flood", QStringLiteral("插件输出过多，已停止")},
        // A line of errors counts as much as a line of output.
        {"flood-errors", QStringLiteral("插件输出过多，已停止")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString id = QStringLiteral("sample-") + QString::fromLatin1(c.mode);
        // Both watch from before the program is enabled, so its first lines count too. The pacer
        // reads id, which is declared earlier and so outlives it.
        const testing::LoopHeartbeat heartbeat(runtime());
        const FloodPacer pacer(m_clock, [&] { return state(id); });
        // The temporary array behind constData() lives until runSample() has returned.
        runSample(id.toLatin1().constData(), c.mode);
        // A flood takes thousands of lines, a few per turn: seconds, far more on a loaded machine.
        ASSERT_TRUE(eventually([&] { return state(id).errorCount > 0; }, testing::kSlowWorkMs));
        EXPECT_EQ(state(id).lastError, c.error);
        // Read right before the refresh, so exactly one more fetch shows that the refresh got
        // through.
        const qint64 fetched = state(QStringLiteral("steady")).fetchCount;
        settle(runtime().refresh(QStringLiteral("steady")));
        EXPECT_EQ(state(QStringLiteral("steady")).fetchCount, fetched + 1);
        EXPECT_EQ(state(QStringLiteral("steady")).health, PluginHealth::ok);
        // A warning waits behind one batch of the plugin's reports at most.
        EXPECT_LE(heartbeat.mostReportsInOneTurn(), PluginTurnBudget::kEntries + 2);
        std::cout << c.mode << ": the 16 ms heartbeat was at most " << heartbeat.latestBeatMs()
                  << " ms late; the UI thread worked at most " << heartbeat.mostWorkBetweenBeatsMs()
                  << " ms between two beats\n";
    }

    // The plugins stay enabled through the loop above. Switched off here, none may have a program
    // left under the root, whether it ended by itself or was stopped.
    for (const auto& c : cases) {
        settle(
            runtime().setEnabled(QStringLiteral("sample-") + QString::fromLatin1(c.mode), false));
    }
    EXPECT_TRUE(eventually([&] { return processesIn(root()).isEmpty(); }))
        << processesIn(root()).size() << " programs left running";
}

TEST_F(ProcessTransportTest, EveryAnnouncedSnapshotHoldsTheLastOfEachItemTakenSoFar) {
    // Patches to a few events, each updated again and again, with a line that is no message in
    // their midst. However many lines a turn takes together, each announcement shows the last
    // value of every event taken so far, in the order the events first came, and the broken line
    // costs only itself.
    constexpr int kLines = 400;
    // Line n gives event n % 7 the title "v" and n: after 8 deliveries e0 shows v7, and e1 to e6
    // show v1 to v6.
    constexpr int kEvents = 7;
    constexpr int kBrokenAfter = 150;
    QByteArray lines;
    for (int n = 0; n < kLines; ++n) {
        if (n == kBrokenAfter) {
            lines += "{not a message\n";
        }
        lines += QStringLiteral(R"({"type": "patch", "events": [{"id": "e%1", "title": "v%2"}]})")
                     .arg(n % kEvents)
                     .arg(n)
                     .toUtf8() +
                 '\n';
    }
    const QString id = QStringLiteral("lines");
    settle(runtime().start());
    writePlugin(id, R"({"schema": 1, "id": "lines", "name": "Lines", "version": "1",
                        "capabilities": ["events"], "permissions": {"process": true},
                        "transport": {"type": "process", "command": "varnek_plugin_sample",
                                      "args": ["print", "lines.ndjson"]}})");
    // The program gets a relative name and finds the file because it runs in its plugin's folder.
    writeFile(QStringLiteral("lines/lines.ndjson"), lines);

    const auto shown = [](const PluginSnapshot& snapshot) {
        QStringList events;
        for (const auto& event : snapshot.events) {
            events.append(event.id + u'=' + event.item.title);
        }
        return events;
    };
    // What the snapshot shows once this many lines were delivered; the program's comment line
    // after them is a delivery without events.
    const auto expected = [](qint64 delivered) {
        QStringList order;
        QHash<QString, QString> titles;
        // Cut at kLines, since the comment line brings the count to 401. The broken line is not
        // counted as a delivery, so the numbers after it need no correction.
        for (int n = 0; n < std::min<qint64>(delivered, kLines); ++n) {
            const QString event = QStringLiteral("lines:e%1").arg(n % kEvents);
            if (!titles.contains(event)) {
                order.append(event);
            }
            // insert() overwrites, so the last title wins, while order keeps the place of the
            // first appearance.
            titles.insert(event, QStringLiteral("v%1").arg(n));
        }
        QStringList events;
        for (const QString& event : order) {
            events.append(event + u'=' + titles.value(event));
        }
        return events;
    };
    int announcements = 0;
    QStringList mismatches;
    // Connected before the plugin is found, so no announcement is missed, and disconnected before
    // the locals it refers to are gone. Mismatches are collected and reported together.
    const QMetaObject::Connection watch =
        QObject::connect(&runtime(), &PluginRuntime::changes, [&](const PluginRuntimeEvent& e) {
            if (e.pluginId != id || (e.kind != PluginRuntimeEventKind::data &&
                                     e.kind != PluginRuntimeEventKind::error)) {
                return;
            }
            ++announcements;
            // A connection to a plain lambda calls it inside the emit, so the count and the
            // snapshot are both read at the moment of the announcement.
            const qint64 delivered = state(id).fetchCount;
            if (shown(runtime().snapshot()) != expected(delivered)) {
                mismatches.append(QStringLiteral("after %1 deliveries: ").arg(delivered) +
                                  shown(runtime().snapshot()).join(u' '));
            }
        });
    settle(runtime().discover());
    settle(runtime().grantConsent(id));
    enable(id);
    ASSERT_TRUE(eventually([&] { return state(id).fetchCount == kLines + 1; }));
    QObject::disconnect(watch);

    // With a single announcement at the end, the states in between would go unchecked.
    EXPECT_GT(announcements, 1);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u'\n').toStdString();
    // Since 399 = 57 * 7, the last line belongs to e0: it ends with v399, and e6 with v398.
    EXPECT_EQ(shown(runtime().snapshot()), expected(kLines));
    EXPECT_EQ(state(id).errorCount, 1);
    EXPECT_EQ(state(id).health, PluginHealth::ok) << "a later line clears the broken one's error";
}

TEST_F(ProcessTransportTest, StoppingThePluginLeavesNoChildOrGrandchild) {
    settle(runtime().start());
    runSample("family", "grandchild");
    // The program has to have written its child's process id by its first delivery. Read too
    // early, the file would give 0 and the test would end at the assertion below.
    ASSERT_TRUE(eventually([&] { return state(QStringLiteral("family")).fetchCount > 0; }));
    pid_t grandchild = 0;
    std::ifstream(inRoot(QStringLiteral("family/grandchild.pid")).toStdString()) >> grandchild;
    // A 0 must not reach processGone(), where kill() would ask about the test's own process group.
    // The check after it matters too: unless the process is alive now, finding it gone later
    // proves nothing.
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(processGone(grandchild));

    settle(runtime().setEnabled(QStringLiteral("family"), false));
    EXPECT_TRUE(eventually([&] { return processGone(grandchild); }));
}

TEST_F(ProcessTransportTest, AProgramWritingAsFastAsItCanLosesNoLineNorTakesTheLoopsTurns) {
    // More than its 1 MiB pipe holds, so that it waits on the pipe again and again.
    constexpr qint64 kLines = 300'000;
    // The numbers 0 to 299,999 with a line end each make 1,988,890 bytes, nearly twice what the
    // pipe holds.
    std::vector<qint64> numbers;
    numbers.reserve(kLines);
    // Waited for in a loop of its own, which sleeps until an event comes, as the
    // application's does.
    QEventLoop loop;
    QStringList reports;
    // Whatever comes first, a warning, a failure or the end, leaves the loop, so trouble shows up
    // in reports instead of as a timeout.
    const auto report = [&](const QString& text) {
        reports.append(text);
        loop.quit();
    };
    // The callbacks refer to numbers, reports and loop, which are declared earlier and so outlive
    // this object.
    PluginProcessSource program(
        {.line = [&](const QString& line) { numbers.push_back(line.toLongLong()); },
         .warning = report,
         .failure = report,
         .stopped = report});
    // A 10 ms timer of the UI loop beside it; how late it came is printed, never asserted.
    std::vector<qint64> latenessUs;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        // In microseconds: a beat 12.5 ms after the last one is 2,500 late, and an early one
        // counts as 0. Restarting measures each beat from the one before, so delays do not add up.
        latenessUs.push_back(std::max<qint64>(0, sinceBeat.nsecsElapsed() / 1000 - 10'000));
        sinceBeat.restart();
    });
    sinceBeat.start();
    beat.start(10);

    settle(program.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/varnek_plugin_sample"),
        {QStringLiteral("count"), QString::number(kLines)}, m_dir.path()));
    // With loop as the context object, a timer still pending when the test ends is dropped and
    // does not touch the locals.
    QTimer::singleShot(testing::kSlowWorkMs, &loop, [&] {
        ADD_FAILURE() << "no end after " << testing::kSlowWorkMs << " ms; " << numbers.size()
                      << " lines came";
        loop.quit();
    });
    loop.exec();
    beat.stop();

    // Exactly one entry: neither a warning nor a failure came before the exit.
    EXPECT_EQ(reports, QStringList{QStringLiteral("子进程退出，退出码 3")})
        << "the end comes after the last line";
    ASSERT_EQ(numbers.size(), size_t(kLines));
    // Finds the first neighbours that are not n and n + 1. Together with the count above and the
    // first number 0 below, this means each number came once and in order.
    const auto outOfOrder = std::adjacent_find(numbers.begin(), numbers.end(),
                                               [](qint64 a, qint64 b) { return b != a + 1; });
    // The streamed text is evaluated only when the check fails, so end() is not dereferenced.
    EXPECT_EQ(outOfOrder, numbers.end())
        << "line " << *outOfOrder << " is followed by " << *std::next(outOfOrder);
    EXPECT_EQ(numbers.front(), 0);

    std::sort(latenessUs.begin(), latenessUs.end());
    // Needs the sorted list. The index is rounded down: of 101 beats, 0.5 picks index 50. If the
    // timer never came, the result is 0.
    const auto at = [&](double share) {
        return latenessUs.empty() ? 0 : latenessUs[size_t(share * double(latenessUs.size() - 1))];
    };
    std::cout << kLines << " lines; the 10 ms timer came " << latenessUs.size()
              << " times, late by (us) median " << at(0.5) << ", 99th percentile " << at(0.99)
              << ", at most " << at(1.0) << '\n';
}

TEST_F(ProcessTransportTest, TicksAProgramDoesNotReadWaitNoFurtherThan64KiB) {
    PluginProcessSource program({.line = [](const QString&) {},
                                 .warning = [](const QString&) {},
                                 .failure = [](const QString&) {},
                                 .stopped = [](const QString&) {}});
    settle(program.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/varnek_plugin_sample"),
        {QStringLiteral("ignore-input")}, m_dir.path()));
    // Far more than the pipe and the limit hold together, the loop writing in between.
    for (int round = 0; round < 20; ++round) {
        // A thousand ticks go out without a turn of the event loop, then one turn lets pending
        // writes move on; the rounds make 20,000 ticks together.
        for (int tick = 0; tick < 1000; ++tick) {
            program.tick();
        }
        QCoreApplication::processEvents();
        // Checked after each round rather than once at the end, with up to 64 bytes allowed past
        // the limit.
        ASSERT_LE(program.queuedTickBytes(), PluginProcessSource::kMaxQueuedTickBytes + 64);
    }
    // An empty queue would mean that the bound above was never put to the test.
    EXPECT_GT(program.queuedTickBytes(), 0) << "the program took every tick after all";
    settle(program.stop());
}

TEST_F(ProcessTransportTest, AnInstallTheUserAllowedNeverWaitsForConsent) {
    const QString consentNeeded = QStringLiteral("需要在插件页允许后才能运行");
    settle(runtime().start());
    const struct {
        const char* id;
        // What the consent dialog showed; the package itself runs "print".
        const char* agreedMode;
        bool runs;
    } cases[] = {
        {"allowed", "print", true},
        {"changed", "ignore-input", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        writePlugin(id, processManifest(c.id, "print"));
        const QString package = m_dir.filePath(id + QStringLiteral(".vke"));
        {
            // The inner scope closes the file, and so writes it out, before the package is
            // installed.
            QFile out(package);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(PluginPackage::packDirectory(inRoot(id), m_clock));
        }
        // The folder served only to make the package; with it gone, the plugin has to come from
        // the installation.
        ASSERT_TRUE(QDir(inRoot(id)).removeRecursively());
        QStringList errorsSeen;
        // Reads the error at every announcement, because one that passes during the install is no
        // longer in the state afterwards.
        const QMetaObject::Connection watch =
            QObject::connect(&runtime(), &PluginRuntime::changes, [&] {
                if (const std::optional<QString> error = state(id).lastError) {
                    errorsSeen.append(*error);
                }
            });

        // The manifest the user said yes to. For "changed" it names ignore-input while the package
        // runs print, so the yes does not cover the package.
        const auto [agreed, validation] =
            PluginManifest::parse(processManifest(c.id, c.agreedMode));
        ASSERT_TRUE(validation.isValid());
        settle(runtime().installPackage(package, agreed));
        // errorsSeen belongs to this round of the loop, so the connection must not outlast it.
        QObject::disconnect(watch);
        if (c.runs) {
            EXPECT_FALSE(runtime().needsConsent(id));
            EXPECT_EQ(errorsSeen, QStringList()) << "never shown waiting for consent";
            EXPECT_EQ(state(id).errorCount, 0);
            EXPECT_TRUE(eventually([&] { return state(id).health == PluginHealth::ok; }))
                << state(id).lastError.value_or(QStringLiteral("no error")).toStdString();
        } else {
            EXPECT_TRUE(runtime().needsConsent(id)) << "the user agreed to another program";
            EXPECT_EQ(state(id).lastError, consentNeeded);
        }
    }
}

TEST_F(ProcessTransportTest, ANewCommandNeedsConsentAgainAndPathsStayInTheFolder) {
    settle(runtime().start());
    runSample("sample", "print");
    ASSERT_TRUE(
        eventually([&] { return state(QStringLiteral("sample")).health == PluginHealth::ok; }));

    // The command stays the same and only its argument differs: consent covers the arguments as
    // well.
    writePlugin(QStringLiteral("sample"), processManifest("sample", "ignore-input"));
    settle(runtime().reload());
    EXPECT_EQ(state(QStringLiteral("sample")).lastError,
              QStringLiteral("需要在插件页允许后才能运行"));

    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), inRoot(QStringLiteral("sample/shell"))));
    const struct {
        const char* command;
        QString error;
    } commands[] = {
        // A link in the folder to a program outside it.
        {"./shell", QStringLiteral("transport.command 路径不安全")},
        {"./missing", QStringLiteral("找不到程序：")},
        {"no-such-program-anywhere", QStringLiteral("找不到程序：")},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        writePlugin(QStringLiteral("sample"),
                    QStringLiteral(R"({"schema": 1, "id": "sample", "name": "S", "version": "1",)"
                                   R"( "permissions": {"process": true},)"
                                   R"( "transport": {"type": "process", "command": "%1"}})")
                        .arg(QString::fromLatin1(c.command))
                        .toUtf8());
        settle(runtime().reload());
        // The rewritten command needs consent anew, and the error asking for it would hide the one
        // expected here.
        settle(runtime().grantConsent(QStringLiteral("sample")));
        // Compared by its beginning, so what follows, such as the text after the colon, is left
        // open. No error at all gives an empty string, which fails.
        EXPECT_TRUE(
            state(QStringLiteral("sample")).lastError.value_or(QString()).startsWith(c.error))
            << state(QStringLiteral("sample")).lastError.value_or(QString()).toStdString();
    }
}

}  // namespace
}  // namespace varnek
