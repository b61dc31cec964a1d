// The alert sound's two costs: building a warning tone, and the time from an
// early warning reaching the player to its first samples being taken by the
// audio server. The second needs an output device; run it against a PulseAudio
// null sink (PULSE_SERVER) on a machine without speakers.
#include <benchmark/benchmark.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cmath>

#include "clock/clock.h"
#include "config/asset_paths.h"
#include "io/atomic_file.h"
#include "platform/audio/qt_sound_output.h"
#include "services/eas/eas_signal.h"
#include "services/eas/tsunami_eas.h"
#include "services/sound/audio_service.h"

namespace {

using varnek::AudioService;
using varnek::TsunamiEasLevel;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_alert_sound";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_ToneBuild(benchmark::State& state) {
    const auto level = static_cast<TsunamiEasLevel>(state.range(0));
    const qint64 instant = 1'704'093'000'000;  // 2024-01-01 16:10 in Japan
    const QStringList areas{QStringLiteral("伊勢・三河湾"), QStringLiteral("東京湾内湾")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnek::tsunami_eas::buildTsunamiEasAudio(instant, level, areas));
    }
}
BENCHMARK(BM_ToneBuild)
    ->ArgName("level")
    ->Arg(static_cast<int>(TsunamiEasLevel::advisory))
    ->Arg(static_cast<int>(TsunamiEasLevel::warning))
    ->Arg(static_cast<int>(TsunamiEasLevel::major))
    ->Unit(benchmark::kMillisecond);

varnek::EarthquakeEvent warning(int number) {
    varnek::EarthquakeEvent event;
    event.id = QStringLiteral("bench-%1").arg(number);
    event.isEew = true;
    event.reportNum = 1;
    event.kind = QStringLiteral("警報");
    return event;
}

// Runs onEew and waits for the output's started signal; false on a time-out.
bool soundOnce(AudioService& player, int number) {
    QEventLoop loop;
    bool started = false;
    const auto connection =
        QObject::connect(&player.output(), &varnek::SoundOutput::started, &loop, [&] {
            started = true;
            loop.quit();
        });
    QCoro::Task<std::optional<varnek::SoundId>> decision = player.onEew(warning(number));
    if (!started) {
        QTimer::singleShot(5'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    return started;
}

// The alert replaced by a 0.2 s sound, so each one ends by itself between runs.
std::unique_ptr<AudioService> makePlayer(const QString& cache) {
    const QString replacements = cache + QStringLiteral("/replacements");
    if (!QFile::exists(replacements + QStringLiteral("/eew_alert.wav"))) {
        std::vector<double> samples(8'820);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.3 * std::sin(static_cast<double>(i) * 0.0627);
        }
        varnek::atomic_file::write(replacements + QStringLiteral("/eew_alert.wav"),
                                   varnek::eas_signal::encodeWav16(samples));
    }
    return std::make_unique<AudioService>(
        varnek::Clock::system(), std::make_unique<varnek::QtSoundOutput>(),
        varnek::SoundFolders{varnek::asset_paths::assetPath(QStringLiteral("sound")), replacements,
                             cache});
}

// Lets the sound that plays end by itself.
void waitForSilence(AudioService& player) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!player.output().isPlaying()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(5'000, &loop, &QEventLoop::quit);
    loop.exec();
}

// warm: the player has sounded before and that sound has ended, so its sink is
// made and kept. cold: the first sound of a freshly made player (its shipped
// sounds already copied and decoded, as at start-up).
void BM_EewToSoundStarted(benchmark::State& state) {
    application();
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("no audio output device");
        return;
    }
    const bool warm = state.range(0) == 1;
    QTemporaryDir cache;
    std::unique_ptr<AudioService> player = makePlayer(cache.path());
    int number = 0;
    if (warm && !soundOnce(*player, ++number)) {
        state.SkipWithError("the sound never started");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (warm) {
            player->dispose();
            waitForSilence(*player);
        } else {
            player = makePlayer(cache.path());
        }
        state.ResumeTiming();
        if (!soundOnce(*player, ++number)) {
            state.SkipWithError("the sound never started");
            return;
        }
    }
    player->output().stop();
}
BENCHMARK(BM_EewToSoundStarted)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
