// The bulletin readers from decoded JSON to records, at the sizes of a busy day: 20 JMA
// tsunami bulletins of 250 stations, 100 JMA XML reports (20 of them with 500 station lines),
// 50 NOAA messages of 40 sites and 30 NMEFC warnings; and one minute of the home screen's polls
// (one bulletin poll, two tsunami polls of the three tsunami sources). The records are built
// from the stand-in's product files; the JMA tsunami bulletin, which the demo's product no longer
// holds, from the stand-in test's fixture.
//
// The program keeps freed memory (heap_retention): without it, most of the minute's figure was
// glibc handing the freed records' pages back to the system after each read and the next read
// faulting them in again, not the readers' work. The benchmark runs with the program's setting.
#include <benchmark/benchmark.h>

#include <QFile>

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/heap_retention.h"
#include "services/bulletins/feed_records.h"
#include "services/bulletins/jma/jma_xml_report_wire.h"
#include "services/bulletins/nmefc_alert_wire.h"
#include "services/bulletins/noaa_tsunami_wire.h"
#include "services/bulletins/tsunami_alert_wire.h"

namespace {

[[maybe_unused]] const bool kHeapRetained = (varnek::heap_retention::retainFreedHeap(), true);

using nlohmann::json;
using namespace varnek;

json productData(const QString& folder, const char* scope) {
    QFile file(folder + QString::fromUtf8(scope) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(std::string("no product file for ") + scope);
    }
    return json::parse(file.readAll().toStdString()).at("data");
}

json productData(const char* scope) {
    return productData(QStringLiteral(VARNEK_TEST_DATA_ROOT "/../../tools/standin/products/"),
                       scope);
}

// `count` copies of the list's items, cycling through them.
json grown(const json& items, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(items[std::size_t(i) % items.size()]);
    }
    return list;
}

std::optional<json> jmaTsunami() {
    json bulletin =
        productData(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/standin_products/"),
                    "tsunami.jma")
            .at(0);
    bulletin["stations"] = grown(bulletin["stations"], 250);
    return grown(json::array({bulletin}), 20);
}

std::optional<json> jmaReports() {
    const json report = productData("bulletins.jma").at(0);
    json small = report;
    small["stations"] = grown(report["stations"], 30);
    json large = report;
    large["stations"] = grown(report["stations"], 500);
    json list = json::array();
    for (int i = 0; i < 100; ++i) {
        list.push_back(i % 5 == 0 ? large : small);
    }
    return list;
}

std::optional<json> noaaMessages() {
    json data = productData("tsunami.noaa");
    json message = data["messages"][0];
    message["forecastSites"] = grown(message["forecastSites"], 30);
    message["observations"] = grown(message["observations"], 10);
    data["messages"] = grown(json::array({message}), 50);
    return data;
}

std::optional<json> nmefcWarnings() {
    return grown(productData("tsunami.nmefc"), 30);
}

void BM_JmaTsunamiBulletins(benchmark::State& state) {
    const std::optional<json> data = jmaTsunami();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            feed_records::listFromFeed(data, &tsunami_alert_wire::tsunamiAlertFromFeed));
    }
}
BENCHMARK(BM_JmaTsunamiBulletins)->Unit(benchmark::kMillisecond);

void BM_JmaXmlReports(benchmark::State& state) {
    const std::optional<json> data = jmaReports();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            feed_records::listFromFeed(data, &jma_xml_report_wire::jmaXmlReportFromFeed));
    }
}
BENCHMARK(BM_JmaXmlReports)->Unit(benchmark::kMillisecond);

void BM_NoaaMessages(benchmark::State& state) {
    const std::optional<json> data = noaaMessages();
    for (auto _ : state) {
        benchmark::DoNotOptimize(noaa_tsunami_wire::noaaFetchFromFeed(data, true));
    }
}
BENCHMARK(BM_NoaaMessages)->Unit(benchmark::kMillisecond);

void BM_NmefcWarnings(benchmark::State& state) {
    const std::optional<json> data = nmefcWarnings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nmefc_alert_wire::nmefcAlertsFromFeed(data, true));
    }
}
BENCHMARK(BM_NmefcWarnings)->Unit(benchmark::kMillisecond);

// One bulletin poll and two tsunami polls, each of these reading JMA, NOAA and NMEFC.
void BM_MinuteOfPolls(benchmark::State& state) {
    const std::optional<json> tsunami = jmaTsunami();
    const std::optional<json> reports = jmaReports();
    const std::optional<json> noaa = noaaMessages();
    const std::optional<json> nmefc = nmefcWarnings();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            feed_records::listFromFeed(reports, &jma_xml_report_wire::jmaXmlReportFromFeed));
        for (int poll = 0; poll < 2; ++poll) {
            benchmark::DoNotOptimize(
                feed_records::listFromFeed(tsunami, &tsunami_alert_wire::tsunamiAlertFromFeed));
            benchmark::DoNotOptimize(noaa_tsunami_wire::noaaFetchFromFeed(noaa, false));
            benchmark::DoNotOptimize(nmefc_alert_wire::nmefcAlertsFromFeed(nmefc, true));
        }
    }
}
BENCHMARK(BM_MinuteOfPolls)->Unit(benchmark::kMillisecond);

}  // namespace
