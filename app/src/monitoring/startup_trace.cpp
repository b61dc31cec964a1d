/*
 * Keeps the first time of each start-up moment and prints the times as lines once a sink is set.
 * The process start is filled in by the constructor, and every other mark is measured from it.
 * Marks taken before print() are kept and written out by it, while later ones are written as they
 * are recorded. One mutex covers the marks and the sink.
 */
#include "monitoring/startup_trace.h"

#include <QFile>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace varnek {

namespace {

// Fields after the command name: state is field 3, the start time field 22.
constexpr int kStartTimeFieldAfterName = 22 - 3;

qint64 bootTimeNs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Without /proc the start is taken as the first moment this module runs, which leaves out
// only the loader's work.
qint64 ownProcessStartNs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const std::optional<qint64> ticks = processStartTicks(stat.readAll());
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (ticks && ticksPerSecond > 0) {
            // With 100 ticks per second a tick is 10,000,000 ns, so 12,345 ticks become 123.45 s
            // after boot, on the same scale as bootTimeNs.
            return *ticks * (1'000'000'000 / ticksPerSecond);
        }
    }
    return bootTimeNs();
}

void writeToStandardOutput(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so that a reader at the other end of a pipe sees each mark as it happens.
    std::fflush(stdout);
}

}  // namespace

const char* startupMarkName(StartupMark mark) {
    switch (mark) {
        case StartupMark::processStart:
            return "process_start";
        case StartupMark::main:
            return "main";
        case StartupMark::firstFrame:
            return "first_frame";
        case StartupMark::homeReady:
            return "home_ready";
        case StartupMark::mapReady:
            return "map_ready";
        case StartupMark::firstFeedRecord:
            return "first_feed_record";
    }
    return "unknown";
}

// Filling this entry here is what lets printLine dereference the process start without a check.
StartupTrace::StartupTrace(qint64 processStartNs, NowNs nowNs) : m_nowNs(std::move(nowNs)) {
    m_marks[int(StartupMark::processStart)] = processStartNs;
}

StartupTrace& StartupTrace::process() {
    static StartupTrace trace(ownProcessStartNs(), &bootTimeNs);
    return trace;
}

void StartupTrace::mark(StartupMark mark) {
    const std::lock_guard lock(m_mutex);
    std::optional<qint64>& at = m_marks[int(mark)];
    if (at) {
        return;
    }
    at = m_nowNs();
    // The sink runs with the mutex held, so it must not call back into this trace.
    if (m_sink) {
        printLine(mark, *at);
    }
}

bool StartupTrace::isRecorded(StartupMark mark) const {
    const std::lock_guard lock(m_mutex);
    return m_marks[int(mark)].has_value();
}

void StartupTrace::print(LineSink sink) {
    const std::lock_guard lock(m_mutex);
    // An empty sink selects standard output; either way m_sink is now set, which turns on printing
    // in mark().
    m_sink = sink ? std::move(sink) : LineSink(&writeToStandardOutput);
    // Earlier marks come out in the order of the enum, which need not be the order they happened
    // in.
    for (int index = 0; index < kStartupMarkCount; ++index) {
        if (m_marks[index]) {
            printLine(StartupMark(index), *m_marks[index]);
        }
    }
}

void StartupTrace::printLine(StartupMark mark, qint64 atNs) const {
    const qint64 startNs = *m_marks[int(StartupMark::processStart)];
    // The difference is in nanoseconds, so 1,234,567,890 prints as 1234.568.
    m_sink(QByteArrayLiteral("VKSTARTUP mark=") + startupMarkName(mark) +
           QByteArrayLiteral(" since_start_ms=") +
           QByteArray::number(double(atNs - startNs) / 1e6, 'f', 3) +
           QByteArrayLiteral(" boottime_ns=") + QByteArray::number(atNs));
}

std::optional<qint64> processStartTicks(QByteArrayView statLine) {
    const qsizetype nameEnd = statLine.lastIndexOf(')');
    if (nameEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields =
        statLine.sliced(nameEnd + 1).toByteArray().simplified().split(' ');
    // The state is at index 0 and the start time at index 19, so at least 20 fields are needed.
    if (fields.size() <= kStartTimeFieldAfterName) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 ticks = fields[kStartTimeFieldAfterName].toLongLong(&ok);
    return ok && ticks >= 0 ? std::optional(ticks) : std::nullopt;
}

}  // namespace varnek
