#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

namespace varnek {

// The moments of a start that a user waits through, in the order they usually come.
enum class StartupMark {
    processStart,
    main,
    firstFrame,       // the window's first frame on screen
    homeReady,        // the first frame that shows the home screen
    mapReady,         // the map's first frame with every layer whole
    firstFeedRecord,  // the first update of the makers' feed, as it reaches the program
};
inline constexpr int kStartupMarkCount = 6;

// The name a mark is printed with ("first_frame").
const char* startupMarkName(StartupMark mark);

// When each moment of the start first happened, on the boot-time clock (monotonic, and the
// clock the kernel keeps the process's own start on). Nothing is printed unless asked: once
// print() is called, every mark so far and each later one goes to the sink as one line,
//   VKSTARTUP mark=<name> since_start_ms=<ms since the process began> boottime_ns=<clock>
// Later happenings of a recorded mark are not recorded.
class StartupTrace {
public:
    using NowNs = std::function<qint64()>;
    using LineSink = std::function<void(const QByteArray&)>;

    StartupTrace(qint64 processStartNs, NowNs nowNs);

    // The process's own trace: its start read from the kernel, the boot-time clock.
    static StartupTrace& process();

    void mark(StartupMark mark);
    bool isRecorded(StartupMark mark) const;
    void print(LineSink sink);

private:
    void printLine(StartupMark mark, qint64 atNs) const;

    mutable std::mutex m_mutex;
    NowNs m_nowNs;
    LineSink m_sink;
    std::array<std::optional<qint64>, kStartupMarkCount> m_marks{};
};

// Asked for by the switch or by the variable set to a true word.
inline constexpr char kStartupTraceSwitch[] = "--startup-trace";
inline constexpr char kStartupTraceEnv[] = "VARNEK_STARTUP_TRACE";

// The start time of a process in clock ticks after boot: the 22nd field of its
// /proc/<pid>/stat line, counted after the command name in parentheses (which may itself hold
// spaces and parentheses). None when the line does not have it.
std::optional<qint64> processStartTicks(QByteArrayView statLine);

}  // namespace varnek
