// varnek_map_snapshot <scenario> <out.png> [--size WxH] [--dpr R] [--window]
// varnek_map_snapshot --list
//
// Builds the real map view in a provider scope filled from the scenario, waits
// until its layers have what they need, and saves what it shows. With --window
// it shows the map in a real window on the default platform, replays a wheel
// zoom at the centre, a 300 px drag and two arrow keys as input events, and
// saves a grab after each step (out-1.png, ...) and at the end (out.png).

#include "app/production_scope.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "map_scenario.h"
#include "plugin_scenario.h"
#include "reactive/provider_scope.h"
#include "snapshot_clock.h"
#include "state/clock_provider.h"
#include "state/view_providers.h"
#include "tile_scenarios.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <optional>

namespace varnek {
namespace {

constexpr int kSettleTimeoutMs = 60'000;

struct Options {
    QString scenario;
    QString out;
    QSize size{1920, 1080};
    double dpr = 1.0;
    bool window = false;
    bool list = false;
};

int usage(const char* problem) {
    std::fprintf(stderr,
                 "%s\nusage: varnek_map_snapshot <scenario> <out.png> [--size WxH] [--dpr R] "
                 "[--window]\n       varnek_map_snapshot --list\n",
                 problem);
    return 2;
}

std::optional<Options> parseOptions(int argc, char** argv, const char** problem) {
    Options options;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--list")) {
            options.list = true;
        } else if (arg == QLatin1String("--window")) {
            options.window = true;
        } else if (arg == QLatin1String("--size") && hasValue) {
            const auto match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"))
                                   .match(QString::fromLocal8Bit(argv[++i]));
            if (!match.hasMatch() || match.captured(1).toInt() < 1 ||
                match.captured(2).toInt() < 1) {
                *problem = "--size takes WIDTHxHEIGHT in pixels";
                return std::nullopt;
            }
            options.size = {match.captured(1).toInt(), match.captured(2).toInt()};
        } else if (arg == QLatin1String("--dpr") && hasValue) {
            bool ok = false;
            options.dpr = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            if (!ok || !(options.dpr >= 0.5 && options.dpr <= 4.0)) {
                *problem = "--dpr takes a ratio from 0.5 to 4";
                return std::nullopt;
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            *problem = "unknown or incomplete switch";
            return std::nullopt;
        } else {
            positional.append(arg);
        }
    }
    if (options.list) {
        return options;
    }
    if (positional.size() != 2) {
        *problem = "a scenario name and an output file are needed";
        return std::nullopt;
    }
    options.scenario = positional[0];
    options.out = positional[1];
    return options;
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void settleFor(int ms) {
    waitFor([] { return false; }, ms);
}

bool save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

QString stepPath(const QString& out, int step) {
    const QFileInfo info(out);
    return info.dir().filePath(
        QStringLiteral("%1-%2.%3")
            .arg(info.completeBaseName())
            .arg(step)
            .arg(info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix()));
}

// Grabs the view after every rasterisation its camera needs is done, and
// after its zoom has settled: a frame drawn just after the zoom changed is a
// moving zoom's, whose dots are sized to the nearest quarter pixel.
QImage grabSettled(MapView& view) {
    MapWidget& map = view.mapWidget();
    waitFor([&map] { return map.isZoomSettled(); }, kSettleTimeoutMs);
    const auto& camera = view.controller().camera();
    // The tiles of this camera, made here rather than left to the workers.
    renderToImage(view.scene(), camera, map.devicePixelRatioF());
    return view.grab().toImage();
}

void replayInput(MapView& view, const QString& out, int& step, bool& ok) {
    MapWidget& map = view.mapWidget();
    const QPointF centre(map.width() / 2.0, map.height() / 2.0);
    auto afterStep = [&] {
        settleFor(600);
        ok = save(grabSettled(view), stepPath(out, ++step)) && ok;
    };
    QWheelEvent wheel(centre, map.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &wheel);
    afterStep();

    auto mouse = [&map](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, map.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &event);
    };
    const QPointF from = centre + QPointF(150, 0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 30; ++i) {
        settleFor(10);
        mouse(QEvent::MouseMove, from - QPointF(10.0 * i, 0), Qt::LeftButton);
    }
    // Held still before the release, so no fling follows.
    settleFor(120);
    mouse(QEvent::MouseButtonRelease, from - QPointF(300, 0), Qt::NoButton);
    afterStep();

    map.setFocus();
    for (int key : {Qt::Key_Right, Qt::Key_Down}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &release);
        afterStep();
    }
}

int run(const Options& options) {
    MapScenario scenario;
    try {
        scenario = MapScenario::read(
            QDir(map_scenario::scenariosDir()).filePath(options.scenario + ".json"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scenario: %s\n", error.what());
        return 1;
    }
    SnapshotClock clock(scenario.instantMs, options.window);
    if (tile_scenarios::handles(options.scenario)) {
        const std::optional<QImage> image =
            tile_scenarios::render(options.scenario, scenario, clock, options.size);
        return image && save(*image, options.out) ? 0 : 1;
    }
    std::unique_ptr<ProviderScope> scope = makeProductionScope();
    scope->overrideWith(clockProvider, [&clock](ProviderScope&) {
        return std::make_unique<Instance<Clock>>(
            std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
    });
    scenario.publish(*scope);
    std::optional<ScenarioPlugins> plugins;
    if (!scenario.plugins.empty()) {
        plugins.emplace(scenario.plugins, *scope, clock);
    }

    MapView view(*scope);
    view.resize(options.size);
    if (!options.window) {
        view.setAttribute(Qt::WA_DontShowOnScreen);
    }
    view.show();
    if (!waitFor([&view] { return view.isSettled(); }, kSettleTimeoutMs)) {
        std::fprintf(stderr, "the map's layers did not get ready in %d s\n",
                     kSettleTimeoutMs / 1000);
        return 1;
    }
    if (plugins && !plugins->run(kSettleTimeoutMs)) {
        return 1;
    }
    if (scenario.camera) {
        scope->read(viewportProvider).setState(*scenario.camera);
        // Land and labels for that camera are built on a worker.
        waitFor([&view] { return view.isSettled(); }, kSettleTimeoutMs);
    }
    QCoreApplication::processEvents();
    bool ok = true;
    if (options.window) {
        waitFor([&view] { return view.windowHandle() && view.windowHandle()->isExposed(); },
                10'000);
        settleFor(300);
        int step = 0;
        replayInput(view, options.out, step, ok);
    }
    ok = save(grabSettled(view), options.out) && ok;
    view.hide();
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace varnek

int main(int argc, char** argv) {
    const char* problem = "";
    const std::optional<varnek::Options> options = varnek::parseOptions(argc, argv, &problem);
    if (!options) {
        return varnek::usage(problem);
    }
    if (options->list) {
        for (const QString& name : varnek::map_scenario::names()) {
            std::printf("%s\n", qPrintable(name));
        }
        return 0;
    }
    if (!options->window) {
        // Offscreen, at the asked ratio, whatever display there is.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_SCALE_FACTOR", QByteArray::number(options->dpr));
    }
    QApplication app(argc, argv);
    return varnek::run(*options);
}
