// The JMA XML parsers on the largest official reports. The program keeps freed memory
// (heap_retention), and so does the benchmark: with glibc's defaults, whether a parse's few
// megabytes went back to the system after each run and faulted in again on the next depended
// on the order the benchmarks ran in, and the faults were most of the megabyte report's figure.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <optional>

#include "clock/clock.h"
#include "platform/heap_retention.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"

namespace {

[[maybe_unused]] const bool kHeapRetained = (varnek::heap_retention::retainFreedHeap(), true);

using varnek::JmaXmlGeophysicalParser;
using varnek::JmaXmlTsunamiParser;

QByteArray sample(const char* prefix) {
    const QDir folder(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/jma_xml"));
    const QStringList names =
        folder.entryList({QString::fromLatin1(prefix) + QStringLiteral("*.xml")}, QDir::Files);
    QFile file(names.size() == 1 ? folder.filePath(names.front()) : QString());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sample %s not found in %s\n", prefix, qPrintable(folder.path()));
        std::abort();
    }
    return file.readAll();
}

// The largest intensity report (2,400 stations, 397 KB).
const QByteArray& largestReport() {
    static const QByteArray text = sample("32-39_11_05");
    return text;
}

// The largest report grown to 1 MB: its station lines repeated inside its first city.
const QByteArray& megabyteReport() {
    static const QByteArray text = [] {
        QByteArray grown = largestReport();
        const QString all = QString::fromUtf8(grown);
        QByteArray stations;
        const QRegularExpression station(QStringLiteral("<IntensityStation>.*?</IntensityStation>"),
                                         QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch& match : station.globalMatch(all)) {
            stations += match.captured().toUtf8() + '\n';
        }
        const QByteArray firstEnd = "</IntensityStation>";
        const qsizetype insertAt = grown.indexOf(firstEnd) + firstEnd.size();
        QByteArray repeated;
        while (grown.size() + repeated.size() < 1024 * 1024) {
            repeated += stations;
        }
        return grown.insert(insertAt, repeated);
    }();
    return text;
}

void parseReport(benchmark::State& state, const QByteArray& text) {
    const JmaXmlGeophysicalParser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parseReport(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseLargestIntensityReport(benchmark::State& state) {
    parseReport(state, largestReport());
}
BENCHMARK(BM_ParseLargestIntensityReport)->Unit(benchmark::kMillisecond);

void BM_ParseMegabyteIntensityReport(benchmark::State& state) {
    parseReport(state, megabyteReport());
}
BENCHMARK(BM_ParseMegabyteIntensityReport)->Unit(benchmark::kMillisecond);

// The largest tsunami information (observations of March 2011, 112 KB).
void BM_ParseLargestTsunamiInformation(benchmark::State& state) {
    const QByteArray text = sample("32-39_12_12");
    const JmaXmlTsunamiParser parser(varnek::Clock::system());
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parse(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseLargestTsunamiInformation)->Unit(benchmark::kMillisecond);

}  // namespace
