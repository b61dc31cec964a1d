// The home screen's two per-second costs on the alert road: from the aggregation's emission of a
// new early warning to the sound output's "started" (the controller's state update, the sound
// decision and the player), and one station commit of the merged station list (filtering is done
// when frames arrive; the commit merges, publishes, sounds and feeds the estimator).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

#include "clock/iso_time.h"
#include "services/aggregation/aggregation_service.h"
#include "services/stations/station_feed.h"
#include "session/home_screen_state.h"
#include "state/sources/dmdata_controller.h"
#include "support/bench_home.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/recording_sound_output.h"
#include "support/samples/sample_eew.h"
#include "support/virtual_clock.h"

namespace {

using namespace varnek;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_home_alerts";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A running controller on a virtual clock with a recording sound output, signed in to an
// account whose feeds say nothing.
struct RunningHome {
    RunningHome() {
        DmdataArbiter& arbiter = bench.scope.read(dmdataControllerProvider).arbiter();
        arbiter.enabled = true;
        arbiter.bound = true;
    }

    EarthquakeEvent warning(int number) const {
        return testing::SampleEew(QStringLiteral("bench-%1").arg(number),
                                  iso_time::format(clock.nowMs() - 5'000),
                                  iso_time::format(clock.nowMs()))
            .magnitude(6.9)
            .shindo(QStringLiteral("6-"), 5.6);
    }
    HomeScreenState& state() const { return *bench.state; }

    testing::VirtualClock clock;
    testing::RecordingSoundOutput* output = nullptr;
    bench::BenchHome bench{clock, [] { return std::make_unique<testing::FakeAccount>(); },
                           [this] {
                               auto recording = std::make_unique<testing::RecordingSoundOutput>();
                               output = recording.get();
                               return recording;
                           }};
};

// From the aggregation's emission of a new warning to the output's "started". warm: the player
// has sounded before (its file work done); cold: the first sound of a freshly started program.
void BM_EmissionToSoundStarted(benchmark::State& state) {
    application();
    const bool warm = state.range(0) == 1;
    auto home = std::make_unique<RunningHome>();
    int number = 0;
    if (warm) {
        home->state().aggregation()->ingestDmdataEew(home->warning(++number));
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (warm) {
            home->output->finish();
            home->clock.advance(5'000);  // the guard of the last sound has passed
        } else {
            home.reset();
            home = std::make_unique<RunningHome>();
        }
        const std::size_t before = home->output->starts.size();
        const EarthquakeEvent next = home->warning(++number);
        state.ResumeTiming();
        home->state().aggregation()->ingestDmdataEew(next);
        if (home->output->starts.size() != before + 1) {
            state.SkipWithError("the sound did not start");
            return;
        }
    }
}
BENCHMARK(BM_EmissionToSoundStarted)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

// One 1-s station commit with n stations in the "knet" frame (K-NET's size is about 1,000).
void BM_StationCommit(benchmark::State& state) {
    application();
    RunningHome home;
    StationSourceFrame frame;
    for (int i = 0; i < state.range(0); ++i) {
        Station station;
        station.id = QStringLiteral("ST%1").arg(i, 5, 10, QLatin1Char('0'));
        station.name = station.id;
        station.lat = 30.0 + (i % 100) * 0.1;
        station.lon = 130.0 + (i / 100) * 0.1;
        station.kind = QStringLiteral("knet");
        station.shindo = -1.0 + (i % 30) * 0.1;  // below every sound threshold
        station.pga = 0.5;
        frame.stations.append(station);
    }
    home.bench.home.stationFeed->frames.insert(QStringLiteral("knet"), frame);
    home.state().applySavedSettings();
    for (auto _ : state) {
        // The station timer's turn; every other second the 2-s status refresh runs as well.
        home.clock.advance(HomeScreenState::kStationCommitMs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StationCommit)
    ->ArgName("stations")
    ->Arg(0)
    ->Arg(500)
    ->Arg(2'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
