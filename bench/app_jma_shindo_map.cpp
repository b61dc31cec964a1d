// The JMA intensity database's station work: the automatic level and the stations to draw for
// an event of 2,000 stations (1,800 drawn), and one keystroke in the station picker over the
// 4,372 stations of JMA's station list (at most 300 rows listed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"

namespace {

using namespace varnek;

constexpr int kEventStations = 2'000;
constexpr int kListedStations = 4'372;
constexpr QStringView kStationCodes[] = {u"1", u"2", u"3", u"4", u"A", u"B", u"C", u"D", u"7"};

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_jma_shindo_map";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Weak stations far outnumber strong ones, as in a large earthquake.
JmaShindoDetail largeEvent() {
    JmaShindoDetail detail;
    for (int i = 0; i < kEventStations; ++i) {
        const int strength = (i * i) % 97 < 60 ? 0 : (i * 7) % 9;
        detail.stations.append({QString::number(5'300'000 + i),
                                QStringLiteral("観測点"),
                                34.0 + (i % 50) * 0.05,
                                134.0 + (i / 50) * 0.05,
                                kStationCodes[strength].toString(),
                                {},
                                {},
                                i % 13});
    }
    return detail;
}

void BM_AutoLevelAndVisibleStations(benchmark::State& state) {
    const JmaShindoDetail detail = largeEvent();
    for (auto _ : state) {
        const int level = jma_shindo_map::autoLevel(detail);
        benchmark::DoNotOptimize(jma_shindo_map::visibleStations(detail, 0));
        benchmark::DoNotOptimize(jma_shindo_map::visibleStations(detail, level));
    }
}
BENCHMARK(BM_AutoLevelAndVisibleStations)->Unit(benchmark::kMillisecond);

void BM_StationPickerKeystroke(benchmark::State& state) {
    application();
    QList<JmaShindoPickItem> items;
    for (int i = 0; i < kListedStations; ++i) {
        items.append({QString::number(1'000'000 + i * 7), QStringLiteral("観測点%1町").arg(i)});
    }
    JmaShindoMultiPickDialog dialog(QStringLiteral("Station"), items, {});
    // Texts that match one station or none scan the whole list; the first 300 matches of a
    // common text end the search early.
    const QString texts[] = {QStringLiteral("観測点4371町"), QStringLiteral("札幌"),
                             QStringLiteral("町")};
    int next = 0;
    for (auto _ : state) {
        dialog.searchField()->setText(texts[next++ % 3]);
        benchmark::DoNotOptimize(dialog.listedItems().size());
    }
}
BENCHMARK(BM_StationPickerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
