/*
 * Measures two steps of taking in earthquake data: turning decrypted record texts into catalog
 * updates, and listing the active warnings of a filled report store. For the first, records()
 * signs a numbered series of lists and readLists() feeds them one at a time through JSON decoding
 * and a CatalogWire given the same signer's public key. The two list benchmarks differ in the kind
 * of list and the number of events, 1 against 500. The store benchmark fills its store once and
 * times the query alone.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <memory>
#include <vector>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "io/json/utf8_json.h"
#include "services/aggregation/eew_report_store.h"
#include "support/feed/catalog_wire_test_access.h"
#include "support/feed/feed_sealer.h"

namespace {

using namespace varnek;
using Claims = nlohmann::ordered_json;

// One signer with a fixed seed for the whole program: records() signs with it and readLists()
// gives its public key to the wire, so both must use this one.
const testing::Ed25519Signer& signer() {
    static const testing::Ed25519Signer instance(QByteArray(32, '\x11'));
    return instance;
}

Claims event(int index) {
    const qint64 origin = Clock::system().nowMs() - 30'000 - index;
    return {{"id", "2024041723145" + std::to_string(index)},
            {"originAt", origin},
            {"reportedAt", origin + 4'000},
            {"epicenter",
             {{"name", "豊後水道"}, {"latitude", 33.2}, {"longitude", 132.4}, {"depthKm", 50}}},
            {"magnitude", 6.4},
            {"maxIntensity", "6-"},
            {"condition", nullptr},
            {"reportNum", 12},
            {"cancel", false},
            {"finalMessage", nullptr},
            {"kind", "警報"}};
}

// Decrypted record texts of one source, numbered so none is a replay of another.
std::vector<QByteArray> records(bool alerts, int events, int count) {
    std::vector<QByteArray> texts;
    const qint64 sourceAt = Clock::system().nowMs() - 1'000;
    Claims list = {{"schema", alerts ? "varnek.alerts.v1" : "varnek.catalog.v1"},
                   {"source", alerts ? "wolfxEew" : "usgs"},
                   {"sourceAt", sourceAt},
                   {"expiresAt", sourceAt + (alerts ? 120'000 : 180'000)},
                   {"sequence", 1},
                   {"epoch", "bench"},
                   {"events", Claims::array()}};
    for (int i = 0; i < events; ++i) {
        list["events"].push_back(event(i));
    }
    for (int sequence = 1; sequence <= count; ++sequence) {
        // Only the sequence changes from text to text, but the signature covers the whole list, so
        // each text needs its own token.
        list["sequence"] = sequence;
        const Claims record = {
            {"type", alerts ? "alerts" : "snapshot"},
            {"data",
             testing::signedToken(signer(), alerts ? "varnek-alerts+jwt" : "varnek-feed+jwt", list)
                 .toStdString()}};
        texts.push_back(QByteArray::fromStdString(record.dump()));
    }
    return texts;
}

// Record texts to CatalogUpdate: JSON, list signature, checks and events.
void readLists(benchmark::State& state, bool alerts, int events) {
    const std::vector<QByteArray> texts = records(alerts, events, 256);
    std::unique_ptr<CatalogWire> wire;
    size_t next = texts.size();
    for (auto _ : state) {
        // True on the first pass as well, since next starts at the end. After 256 texts the
        // numbering would begin again at 1, so a new wire that has seen none of them takes over,
        // built with the timer paused.
        if (next == texts.size()) {
            state.PauseTiming();
            wire = std::make_unique<CatalogWire>(signer().publicKey(), Clock::system());
            next = 0;
            state.ResumeTiming();
        }
        const nlohmann::json record = utf8_json::decodeObject(texts[next++], "Catalog record");
        const std::optional<CatalogUpdate> update =
            CatalogWireTestAccess::readRecord(*wire, record);
        benchmark::DoNotOptimize(update->events->size());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AlertsRecordToUpdate(benchmark::State& state) {
    readLists(state, true, 1);
}
BENCHMARK(BM_AlertsRecordToUpdate)->Unit(benchmark::kMicrosecond);

void BM_Snapshot500Events(benchmark::State& state) {
    readLists(state, false, 500);
}
BENCHMARK(BM_Snapshot500Events)->Unit(benchmark::kMicrosecond);

// The active list over 200 stored reports: 50 events of 4 reports each.
void BM_ActiveEewNow200Reports(benchmark::State& state) {
    EewReportStore store(Clock::system());
    const qint64 now = Clock::system().nowMs();
    // Four reports in a row share an event: i = 7 gives EV1 with report number 4, an origin 61
    // seconds ago and a report time 46 seconds ago.
    for (int i = 0; i < 200; ++i) {
        EarthquakeEvent report;
        report.id = QStringLiteral("EV%1").arg(i / 4);
        report.reportNum = i % 4 + 1;
        report.originTime = iso_time::format(now - 60'000 - (i / 4) * 1'000);
        report.reportTime = iso_time::format(now - 50'000 + report.reportNum * 1'000);
        report.magnitude = 5.0 + (i % 30) * 0.1;
        report.maxEstimatedIntensity = 3.5;
        report.source = QStringLiteral("CWA EEW");
        report.isEew = true;
        store.record(report);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.activeEewNow(EewReportStore::Catalogue()).size());
    }
}
BENCHMARK(BM_ActiveEewNow200Reports)->Unit(benchmark::kMicrosecond);

}  // namespace
