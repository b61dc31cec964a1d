// DMDATA telegrams: one early warning read from its XML, and how long the UI loop is held while
// the largest intensity report (397 KB, 2,400 stations) is read and handed over.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "clock/clock.h"
#include "services/dmdata/telegrams/dmdata_bulletin_parses.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"

namespace {

using namespace varnek;

void dmdataApplication() {
    static int argc = 1;
    static char name[] = "bench_app_dmdata";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

DmdataTelegram sampleTelegram(const char* prefix, const char* type) {
    const QDir folder(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/jma_xml"));
    const QStringList names =
        folder.entryList({QString::fromLatin1(prefix) + QStringLiteral("*.xml")}, QDir::Files);
    QFile file(names.size() == 1 ? folder.filePath(names.front()) : QString());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sample %s not found in %s\n", prefix, qPrintable(folder.path()));
        std::abort();
    }
    return DmdataTelegram{QString::fromLatin1(prefix), QString::fromLatin1(type),
                          QStringLiteral("2024-04-17T14:15:00Z"), QString::fromUtf8(file.readAll()),
                          false};
}

// CPU time of the calling thread in microseconds: what the UI thread itself spent, without the
// time a loaded machine kept it off a core.
qint64 threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

void BM_ParseEew(benchmark::State& state) {
    const DmdataTelegram telegram = sampleTelegram("77_01_01", "VXSE45");
    const DmdataTelegramParser parser(Clock::system());
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parseEew(telegram));
    }
}
BENCHMARK(BM_ParseEew)->Unit(benchmark::kMicrosecond);

void BM_LargestReportHandedOver(benchmark::State& state) {
    dmdataApplication();
    const DmdataTelegram telegram = sampleTelegram("32-39_11_05", "VXSE53");
    qint64 longestStallUs = 0;
    qint64 longestWorkUs = 0;
    for (auto _ : state) {
        // Kept, as the client's store keeps the report.
        std::optional<DmdataEarthquakeInfo> applied;
        DmdataBulletinParses parses(
            Clock::system(),
            [&applied](const DmdataParsedBulletin& parsed) { applied = parsed.earthquake; });
        // The UI loop ticks while the report is read; the widest gap between ticks, the adding
        // of the telegram included, is the stall.
        // The gap is taken in wall time and in the UI thread's own CPU time.
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 cpuAtTick = threadCpuUs();
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStallUs = std::max(longestStallUs, sinceTick.nsecsElapsed() / 1000);
            sinceTick.restart();
            const qint64 cpu = threadCpuUs();
            longestWorkUs = std::max(longestWorkUs, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        ticker.start();
        QTimer::singleShot(0, [&] { parses.add(telegram); });
        while (!applied) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        ticker.stop();
    }
    state.counters["longest_ui_stall_ms"] = double(longestStallUs) / 1000;
    state.counters["longest_ui_work_ms"] = double(longestWorkUs) / 1000;
}
BENCHMARK(BM_LargestReportHandedOver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
