// Reading plugin payloads on the UI thread: a worker hands each delivery, as the UTF-8 bytes it
// received, to PluginMessage::parseText as it arrives, so a delivery's time is the UI thread's
// stall.
// Deliveries are capped at 1 MiB; targets: 15 ms for one object of 5,000 events, 25 ms for
// 10,000 NDJSON lines with comments, 30 ms for whole text that fails late and is read again
// line by line.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "plugins/protocol/plugin_message.h"

namespace {

using varnek::PluginMessage;

constexpr qsizetype kMiB = 1024 * 1024;

QString eventJson(int i, qsizetype descriptionLength) {
    return QStringLiteral(
               R"({"id":"ev-%1","title":"能登半島沖","time":%2,"lat":37.%3,"lon":137.%4,)"
               R"("depth":10.5,"magnitude":5.%5,"shindo":"5+","reportNum":%6,"isEew":true,)"
               R"("description":"%7"})")
        .arg(i)
        .arg(1'700'000'000'000 + qint64(i) * 1000)
        .arg(i % 1000, 3, 10, QLatin1Char('0'))
        .arg(i % 997, 3, 10, QLatin1Char('0'))
        .arg(i % 10)
        .arg(i % 40)
        .arg(QString(descriptionLength, QLatin1Char('x')));
}

// One snapshot of the events, their descriptions as long as make the size.
QString eventObject(int events, qsizetype size) {
    const auto snapshot = [events](qsizetype descriptionLength) {
        QStringList items;
        for (int i = 0; i < events; ++i) {
            items.append(eventJson(i, descriptionLength));
        }
        return QStringLiteral(R"({"type":"snapshot","events":[)") + items.join(u',') +
               QStringLiteral("]}");
    };
    const qsizetype bare = snapshot(0).toUtf8().size();
    return snapshot(std::max<qsizetype>(0, (size - bare) / events));
}

QString ndjsonLine(int i) {
    switch (i % 4) {
        case 0:
            return QStringLiteral("# metrics of minute %1").arg(i);
        case 1:
            return QStringLiteral(
                       R"({"type":"patch","metrics":[{"id":"pga-%1","label":"PGA","value":%2,)"
                       R"("unit":"gal","history":[1,2,3]}]})")
                .arg(i)
                .arg(i * 0.25);
        case 2:
            return QStringLiteral(
                       R"({"type":"patch","stations":[{"code":"S%1","lat":35.%1,"lon":139.5,)"
                       R"("pga":"12.5","intensity":3.1,"time":"2024-05-01T12:00:00Z"}]})")
                .arg(i);
        default:
            return QStringLiteral("// keep-alive %1").arg(i);
    }
}

// 10,000 lines, comments among them, padded to about 1 MiB with the messages' own length.
QString ndjsonLines() {
    QStringList lines;
    for (int i = 0; i < 10'000; ++i) {
        lines.append(ndjsonLine(i));
    }
    QString text = lines.join(u'\n');
    const qsizetype padding = (kMiB - text.toUtf8().size()) / 5'000;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u'#')) {
            lines[i] += QString(2 * padding, QLatin1Char('.'));
        }
    }
    return lines.join(u'\n');
}

// An array of messages, one a line, that lacks its closing bracket: the whole text fails only
// at its end, and each line (a message and a comma) fails again.
QString brokenArray() {
    QString text = QStringLiteral("[\n");
    for (int i = 0; text.toUtf8().size() < kMiB - 512; ++i) {
        text += QStringLiteral(R"({"events":[)") + eventJson(i, 16) + QStringLiteral("]},\n");
    }
    return text;
}

// The machine is shared: the fastest of the repetitions is the one least disturbed.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

void parse(benchmark::State& state, const QString& text) {
    const QByteArray payload = text.toUtf8();
    const qsizetype bytes = payload.size();
    qsizetype messages = 0;
    qsizetype warnings = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        QStringList warned;
        const QList<PluginMessage> read = PluginMessage::parseText(payload, warned);
        messages = read.size();
        events = 0;
        for (const PluginMessage& message : read) {
            events += message.events.size();
        }
        warnings = warned.size();
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes"] = double(bytes);
    state.counters["messages"] = double(messages);
    state.counters["events"] = double(events);
    state.counters["warnings"] = double(warnings);
}

void BM_OneObjectOfEvents_1MiB(benchmark::State& state) {
    static const QString payload = eventObject(5'000, kMiB);
    parse(state, payload);
}
BENCHMARK(BM_OneObjectOfEvents_1MiB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

void BM_NdjsonLinesWithComments_1MiB(benchmark::State& state) {
    static const QString payload = ndjsonLines();
    parse(state, payload);
}
BENCHMARK(BM_NdjsonLinesWithComments_1MiB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

void BM_BrokenWholeTextReadByLines_1MiB(benchmark::State& state) {
    static const QString payload = brokenArray();
    parse(state, payload);
}
BENCHMARK(BM_BrokenWholeTextReadByLines_1MiB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

// The size above which the workers would hand payloads to the worker pool if it took 4 ms.
void BM_OneObjectOfEvents_64KiB(benchmark::State& state) {
    static const QString payload = eventObject(64 * 1024 / 210, 64 * 1024);
    parse(state, payload);
}
BENCHMARK(BM_OneObjectOfEvents_64KiB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

}  // namespace
