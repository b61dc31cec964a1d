// Feeds the local hypocentre service a recorded or synthetic station sequence, one list a
// second on a virtual clock, and prints what it would publish: one JSON line per value (null
// for a clear), then for a scenario a summary against the scenario's first quake.
//
//   varnek_hypo_replay FILE [--map-scenario OUT]
//
// FILE is a scenario (.json, see scenarios/) or a recording (JSON lines of wallMs and
// station rows). OUT receives the last estimate and shaking box as a varnek_map_snapshot
// scenario.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

#include "config/asset_paths.h"
#include "hypo_replay.h"
#include "services/hypo/hypo_service.h"

namespace {

using namespace varnek;

bool loadTravelTable() {
    QFile file(asset_paths::assetPath(QStringLiteral("data/tjma2001.txt")));
    return file.open(QIODevice::ReadOnly) &&
           travel_time::loadJma2001TravelTable(QString::fromUtf8(file.readAll()));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Replays station readings through the local hypocentre service."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A scenario (.json) or a recording (.jsonl)."));
    const QCommandLineOption mapOut(QStringLiteral("map-scenario"),
                                    QStringLiteral("Write a map snapshot scenario to OUT."),
                                    QStringLiteral("OUT"));
    parser.addOption(mapOut);
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        parser.showHelp(2);
    }
    if (!loadTravelTable()) {
        std::fputs("the JMA2001 travel-time table is missing from the assets\n", stderr);
        return 1;
    }
    try {
        const QString path = parser.positionalArguments().front();
        const QByteArray text = readAll(path);
        std::optional<hypo_replay::StationScenario> scenario;
        std::vector<hypo_replay::StationFrame> frames;
        if (path.endsWith(QStringLiteral(".json"))) {
            scenario = hypo_replay::StationScenario::fromJson(text);
            frames = scenario->frames();
        } else {
            frames = hypo_replay::recordedFrames(text);
        }
        hypo_replay::ReplayClock clock(frames.empty() ? 0 : frames.front().wallMs);
        HypoService service(clock);
        const hypo_replay::ReplayRun run = hypo_replay::replay(service, clock, frames);
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            return 1;
        }
        for (const hypo_replay::ReplayValue& value : run.values) {
            out.write(hypo_replay::valueLine(value));
        }
        if (scenario) {
            out.write(hypo_replay::summaryLine(hypo_replay::summarize(run, *scenario)));
        }
        if (parser.isSet(mapOut)) {
            QFile map(parser.value(mapOut));
            if (!map.open(QIODevice::WriteOnly) || map.write(hypo_replay::mapScenario(run)) < 0) {
                throw std::runtime_error("cannot write " + parser.value(mapOut).toStdString());
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnek_hypo_replay: %s\n", error.what());
        return 1;
    }
    return 0;
}
