/*
 * Checks how startup marks are recorded and printed, how the process start time is read from a
 * Linux process status line, and when a window's next frame counts as drawn. Times come from
 * lambdas handed to StartupTrace, so the expected lines are exact.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <vector>

#include "monitoring/startup_frame_mark.h"
#include "monitoring/startup_trace.h"
#include "support/eventually.h"

namespace varnek {
namespace {

TEST(StartupTrace, PrintsEachMarkOnceFromTheProcessStartWhenAsked) {
    qint64 nowNs = 5'000'000'000;
    StartupTrace trace(4'900'000'000, [&nowNs] { return nowNs; });
    std::vector<QByteArray> lines;

    trace.mark(StartupMark::main);  // before anyone asked: kept, not printed
    nowNs += 250'500'000;
    trace.mark(StartupMark::firstFrame);
    EXPECT_TRUE(trace.isRecorded(StartupMark::firstFrame));
    EXPECT_FALSE(trace.isRecorded(StartupMark::mapReady));

    // Asking for output first prints the process start and the marks kept so far, in order; later
    // marks are printed as they come.
    trace.print([&lines](const QByteArray& line) { lines.push_back(line); });
    nowNs += 1'000'000;
    trace.mark(StartupMark::mapReady);
    nowNs += 1'000'000;
    trace.mark(StartupMark::firstFrame);  // a later frame is not the first

    // 5.0 s minus the 4.9 s start gives 100 ms for main, and 250.5 ms more gives 350.5 for the
    // first frame. The second firstFrame adds no line.
    const std::vector<QByteArray> expected = {
        "VKSTARTUP mark=process_start since_start_ms=0.000 boottime_ns=4900000000",
        "VKSTARTUP mark=main since_start_ms=100.000 boottime_ns=5000000000",
        "VKSTARTUP mark=first_frame since_start_ms=350.500 boottime_ns=5250500000",
        "VKSTARTUP mark=map_ready since_start_ms=351.500 boottime_ns=5251500000",
    };
    EXPECT_EQ(lines, expected);
}

TEST(StartupTrace, ReadsTheStartTimeAfterTheCommandName) {
    // The start time is field 22, and counting has to begin after the last closing parenthesis: in
    // the second line the name is "a) b (c". Too few fields or a negative value give no answer.
    const struct {
        const char* line;
        std::optional<qint64> ticks;
    } cases[] = {
        {"4242 (varnek) S 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 9 0 987654 1 2 3", 987654},
        // The command name is the program's to choose: spaces and parentheses included.
        {"7 (a) b (c) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 31337 4096 12", 31337},
        {"7 (short) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0", std::nullopt},
        {"7 (bad) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 -5 4096", std::nullopt},
        {"no name at all", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(processStartTicks(QByteArrayView(c.line)), c.ticks) << c.line;
    }
}

TEST(StartupFrameMark, MarksOnceTheWindowHasDrawnItsNextFrame) {
    StartupTrace trace(0, [] { return qint64(1'000'000); });
    QWidget window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Works off paints still pending from showing the window, so that the one requested below is
    // the next frame.
    QCoreApplication::processEvents();

    markAfterNextFrame(window, StartupMark::homeReady, trace);
    EXPECT_FALSE(trace.isRecorded(StartupMark::homeReady));
    window.update();
    EXPECT_TRUE(testing::eventually([&] { return trace.isRecorded(StartupMark::homeReady); }));
}

}  // namespace
}  // namespace varnek
