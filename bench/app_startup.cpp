// The program's start as a user waits through it: the real executable launched offscreen, one
// fresh process per iteration, against the demo's stand-ins (the makers' service and feed over
// Node, the tile server in this process), as `make run` starts it on a data folder whose terms
// are accepted and whose setup is done. Each launch prints its start-up trace; the counters are
// the medians and 95th percentiles over the launches, in ms since the process began.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/servers/standin_server.h"
#include "tile_standin.h"

namespace {

using varnek::testing::StandinServer;
using varnek::tile_standin::TileStandin;
using varnek::tile_standin::TileStandinIdentity;

// Far above a start on a loaded machine; a launch that takes longer is reported as failed.
constexpr int kLaunchCeilingMs = 120'000;
constexpr int kStopCeilingMs = 10'000;

// The marks a launch waits for before it ends the program.
const std::vector<std::string> kAwaitedMarks = {"first_frame", "home_ready", "map_ready",
                                                "first_feed_record"};

// The demo's stand-ins, shared by every launch as a user's restarts share the service.
struct DemoServices {
    QTemporaryDir folder;
    StandinServer service{{
        .scriptPath = QStringLiteral(VARNEK_STANDIN_SCENARIOS "/demo.json"),
        .clientConfigPath = QStringLiteral(VARNEK_STANDIN_SCENARIOS "/demo-client-config.json"),
    }};
    TileStandin tiles{TileStandinIdentity::throwaway()};
    QString extraCaPath = folder.filePath(QStringLiteral("extra-ca.pem"));

    DemoServices() {
        QFile serviceCa(service.caPemPath());
        QFile extraCa(extraCaPath);
        if (!serviceCa.open(QIODevice::ReadOnly) || !extraCa.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the stand-ins' authorities");
        }
        extraCa.write(serviceCa.readAll() + tiles.certificate().toPem());
    }
};

struct Launch {
    std::map<std::string, double> sinceStartMs;
    QByteArray output;
};

QProcessEnvironment launchEnvironment(const DemoServices& services, const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString base = services.service.baseUrl().toString();
    const QString tileHost = services.tiles.authority();
    const std::pair<const char*, QString> values[] = {
        {"VARNEK_STARTUP_TRACE", QStringLiteral("1")},
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"VARNEK_DATA_DIR", folder + QStringLiteral("/data")},
        {"VARNEK_SERVICE_BASE", base},
        {"VARNEK_FEED_KEY", services.service.serverKey()},
        {"VARNEK_EXTRA_CA", services.extraCaPath},
        {"VARNEK_DMDATA_AUTH_BASE", base},
        {"VARNEK_DMDATA_API_BASE", base},
        {"VARNEK_DEMO_ACCOUNT", QString::fromStdString(services.service.demoAccount().dump())},
        {"VARNEK_TILE_STREET_HOST", tileHost},
        {"VARNEK_TILE_JMA_HOST", tileHost},
        {"VARNEK_TILE_RADAR_HOST", tileHost},
        {"XDG_CONFIG_HOME", folder + QStringLiteral("/xdg/config")},
        {"XDG_CACHE_HOME", folder + QStringLiteral("/xdg/cache")},
        {"XDG_DATA_HOME", folder + QStringLiteral("/xdg/data")},
        {"XDG_STATE_HOME", folder + QStringLiteral("/xdg/state")},
        {"XDG_RUNTIME_DIR", folder + QStringLiteral("/xdg/runtime")},
    };
    for (const auto& [name, value] : values) {
        environment.insert(QString::fromLatin1(name), value);
    }
    return environment;
}

// A data folder as the demo leaves it after its first run: terms accepted, setup done, a home.
void prepareFolder(const QString& folder) {
    for (const char* sub : {"data/data", "xdg/config", "xdg/cache", "xdg/data", "xdg/state"}) {
        QDir(folder).mkpath(QString::fromLatin1(sub));
    }
    QDir(folder).mkpath(QStringLiteral("xdg/runtime"));
    QFile::setPermissions(folder + QStringLiteral("/xdg/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(folder + QStringLiteral("/data/data/settings.json"));
    if (!settings.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the launch's settings");
    }
    settings.write(QStringLiteral(R"({"termsAcceptedVersion":5,"termsAcceptedAt":"%1",)"
                                  R"("setupDone":true,"ttsEnabled":true,"localLat":"33.5597",)"
                                  R"("localLon":"133.5311","localName":"高知市"})")
                       .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                       .toUtf8());
}

// Reads the trace lines the program has printed so far into the launch.
void readTrace(QProcess& program, Launch& launch) {
    static const QRegularExpression line(
        QStringLiteral(R"(^VKSTARTUP mark=(\w+) since_start_ms=([0-9.]+))"));
    while (program.canReadLine()) {
        const QByteArray text = program.readLine();
        launch.output += text;
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch()) {
            launch.sinceStartMs[match.captured(1).toStdString()] = match.captured(2).toDouble();
        }
    }
}

// This build's program, or another build's to compare with (its assets beside it).
QString programPath() {
    const QString other = qEnvironmentVariable("VARNEK_STARTUP_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(VARNEK_PROGRAM) : other;
}

bool hasAwaitedMarks(const Launch& launch) {
    return std::all_of(
        kAwaitedMarks.begin(), kAwaitedMarks.end(),
        [&launch](const std::string& mark) { return launch.sinceStartMs.contains(mark); });
}

Launch launchOnce(const DemoServices& services) {
    QTemporaryDir folder;
    prepareFolder(folder.path());
    QProcess program;
    program.setProcessEnvironment(launchEnvironment(services, folder.path()));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programPath(), {});
    Launch launch;
    // The marks the launch printed tell whether it got there.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            readTrace(program, launch);
            return hasAwaitedMarks(launch) || program.state() == QProcess::NotRunning;
        },
        kLaunchCeilingMs));
    program.terminate();
    if (!program.waitForFinished(kStopCeilingMs)) {
        program.kill();
        program.waitForFinished(kStopCeilingMs);
    }
    launch.output += program.readAll();
    return launch;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void BM_StartupToMapReady(benchmark::State& state) {
    DemoServices services;
    std::map<std::string, std::vector<double>> samples;
    Launch last;
    for (auto _ : state) {
        last = launchOnce(services);
        if (!hasAwaitedMarks(last)) {
            std::fputs(last.output.constData(), stderr);
            state.SkipWithError("a launch ended or stalled before its trace was whole");
            return;
        }
        for (const auto& [mark, ms] : last.sinceStartMs) {
            samples[mark].push_back(ms);
        }
    }
    for (const char* mark :
         {"main", "first_frame", "home_ready", "map_ready", "first_feed_record"}) {
        const std::vector<double>& values = samples[mark];
        state.counters[std::string(mark) + "_p50_ms"] = percentile(values, 0.5);
        state.counters[std::string(mark) + "_p95_ms"] = percentile(values, 0.95);
    }
    // One launch's trace, to read the figures with.
    for (const QByteArray& text : last.output.split('\n')) {
        if (text.startsWith("VKSTARTUP")) {
            std::fprintf(stderr, "%s\n", text.constData());
        }
    }
}
BENCHMARK(BM_StartupToMapReady)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
