// varnek_ui_gallery --out DIR [--only NAME] [--lang zh|en|ja|ko] [--scale 1|2] [--format png|ppm]
// varnek_ui_gallery --list
//
// Renders the registered views of the interface with their built-in sample
// records to DIR/<name>_<lang>@<scale>x.<format>, to look at panels without a
// display. Without --lang every language is rendered, without --scale both
// scales; the format defaults to png. Views register themselves in
// tools/gallery/views/ (see gallery_registry.h).

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "../map_snapshot/snapshot_clock.h"
#include "gallery_registry.h"
#include "gallery_render.h"
#include "geo_names/epicenter_regions.h"

namespace varnek::gallery {
namespace {

// Turns the command line into Options, then either prints the names of the registered views or
// renders the chosen ones to image files. Control runs from main through parseOptions to run,
// which filters the views, creates the output directory, waits for the place names and then calls
// renderView once per view, language and scale. One clock is shared by all those renders. The
// process exits with 0 on success, 1 when the directory or an image could not be written, and 2
// for a bad command line or an unknown view name.
const QStringList kLanguages{QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"),
                             QStringLiteral("ko")};

// The defaults stand for everything: four languages times two scales give eight images per view.
// parseOptions replaces a whole list with a single entry when --lang or --scale is given.
struct Options {
    QString out;
    QString only;
    QStringList languages = kLanguages;
    QList<int> scales{1, 2};
    QString format = QStringLiteral("png");
    bool list = false;
};

// Returns the exit code 2 itself, so that a caller can report and leave in one return statement.
int usage(const QString& problem) {
    std::fprintf(stderr,
                 "%s\nusage: varnek_ui_gallery --out DIR [--only NAME] [--lang zh|en|ja|ko] "
                 "[--scale 1|2] [--format png|ppm]\n       varnek_ui_gallery --list\n",
                 qPrintable(problem));
    return 2;
}

// Gives nullopt and fills *problem on the first bad argument; on success *problem is left
// untouched. An option given twice keeps its last value.
std::optional<Options> parseOptions(const QStringList& args, QString* problem) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--list") {
            options.list = true;
            continue;
        }
        // This runs before the option's name is checked, so an unknown option at the very end is
        // reported as needing a value, not as a bad option.
        if (i + 1 >= args.size()) {
            *problem = arg.startsWith(u"--") ? arg + QStringLiteral(" needs a value")
                                             : QStringLiteral("unexpected argument ") + arg;
            return std::nullopt;
        }
        // Steps over the value here, so the loop's own increment lands on the next option.
        const QString value = args[++i];
        if (arg == u"--out") {
            options.out = value;
        } else if (arg == u"--only") {
            options.only = value;
        } else if (arg == u"--lang" && kLanguages.contains(value)) {
            options.languages = {value};
        } else if (arg == u"--scale" && (value == u"1" || value == u"2")) {
            options.scales = {value.toInt()};
        } else if (arg == u"--format" && (value == u"png" || value == u"ppm")) {
            options.format = value;
        } else {
            *problem = QStringLiteral("bad option %1 %2").arg(arg, value);
            return std::nullopt;
        }
    }
    // Checked after the loop because --list, which needs no directory, may come anywhere among the
    // arguments.
    if (!options.list && options.out.isEmpty()) {
        *problem = QStringLiteral("--out is required");
        return std::nullopt;
    }
    return options;
}

// Panels name places from the epicentre-region table, as the program does.
void waitForPlaceNames() {
    const QFuture<void> load = EpicenterRegions::instance().ensureLoaded();
    if (load.isFinished()) {
        return;
    }
    QFutureWatcher<void> watcher;
    // The connection is made before setFuture, so a load that finishes in the meantime still ends
    // the loop: the watcher delivers finished as an event, which exec then picks up.
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(load);
    loop.exec();
}

int run(const Options& options) {
    std::vector<const GalleryView*> views = registeredViews();
    if (options.list) {
        for (const GalleryView* view : views) {
            std::printf("%s\n", qPrintable(view->name));
        }
        return 0;
    }
    if (!options.only.isEmpty()) {
        // Names must match exactly, case included; a part of a name selects nothing and ends in
        // the usage message.
        std::erase_if(views,
                      [&options](const GalleryView* view) { return view->name != options.only; });
        if (views.empty()) {
            return usage(QStringLiteral("no view named ") + options.only);
        }
    }
    if (!QDir().mkpath(options.out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(options.out));
        return 1;
    }
    waitForPlaceNames();
    SnapshotClock clock(kGalleryInstantMs, false);
    int failures = 0;
    for (const GalleryView* view : views) {
        for (const QString& language : options.languages) {
            for (const int scale : options.scales) {
                const QString path =
                    QDir(options.out)
                        .filePath(
                            QStringLiteral("%1_%2@%3x.%4")
                                .arg(view->name, language, QString::number(scale), options.format));
                QImage image = renderView(*view, language, scale, clock);
                // PPM stores plain RGB without an alpha channel, so the image is brought to that
                // layout first; PNG is saved as renderView returned it.
                if (options.format == u"ppm") {
                    image = image.convertToFormat(QImage::Format_RGB888);
                }
                // A failed write is counted and the loop goes on, so one bad file doesn't cost the
                // others. Written paths go to stdout and errors to stderr, which keeps the list of
                // files usable by scripts.
                if (image.save(path, options.format == u"ppm" ? "PPM" : "PNG")) {
                    std::printf("%s\n", qPrintable(path));
                } else {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace varnek::gallery

int main(int argc, char** argv) {
    // An offscreen renderer: no display is needed unless the caller asks for one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to happen before QApplication is constructed, since Qt loads its platform plugin
        // there.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QString problem;
    // Read from QApplication and not from argv, after Qt has taken out the arguments it handles
    // itself, such as -platform.
    const auto options = varnek::gallery::parseOptions(QApplication::arguments(), &problem);
    if (!options) {
        return varnek::gallery::usage(problem);
    }
    return varnek::gallery::run(*options);
}
