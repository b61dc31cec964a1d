// varnek_eas_tone --level advisory|warning|major --jst "YYYY-MM-DD HH:MM"
//                 [--area NAME]... --out FILE
// Builds the warning tone the player would play for such a bulletin, writes it
// and prints its key (area and hour), so the tone can be heard and checked.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

#include "io/atomic_file.h"
#include "services/eas/tsunami_eas.h"

namespace {

// Japan keeps UTC+9 all year, so one constant serves every date: 9 * 3600 * 1000 = 32,400,000 ms.
constexpr qint64 kJstOffsetMs = 9LL * 3600 * 1000;

// Hands back the exit status for main to return, so a refused argument and a failed write both end
// with 2.
int fail(const QString& message) {
    QTextStream(stderr) << "varnek_eas_tone: " << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes an emergency warning signal tone."));
    parser.addHelpOption();
    const QCommandLineOption level(QStringLiteral("level"),
                                   QStringLiteral("advisory, warning or major"),
                                   QStringLiteral("level"));
    const QCommandLineOption jst(QStringLiteral("jst"),
                                 QStringLiteral("date and time in Japan, \"YYYY-MM-DD HH:MM\""),
                                 QStringLiteral("time"));
    const QCommandLineOption area(QStringLiteral("area"),
                                  QStringLiteral("an area name of the bulletin (repeatable)"),
                                  QStringLiteral("name"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("the WAV file to write"),
                                 QStringLiteral("file"));
    parser.addOptions({level, jst, area, out});
    // Ends the program itself after --help or an unknown option, so the checks below only see
    // options that parsed.
    parser.process(app);

    const QString levelText = parser.value(level);
    // Left unset here: each branch below either assigns it or returns. A missing --level reads as
    // empty text and ends in the last branch.
    varnek::TsunamiEasLevel easLevel;
    if (levelText == QLatin1String("advisory")) {
        easLevel = varnek::TsunamiEasLevel::advisory;
    } else if (levelText == QLatin1String("warning")) {
        easLevel = varnek::TsunamiEasLevel::warning;
    } else if (levelText == QLatin1String("major")) {
        easLevel = varnek::TsunamiEasLevel::major;
    } else {
        return fail(QStringLiteral("--level must be advisory, warning or major"));
    }
    QDateTime time = QDateTime::fromString(parser.value(jst), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!time.isValid()) {
        return fail(QStringLiteral("--jst must be a time such as \"2024-01-01 16:10\""));
    }
    // Relabels the typed date and time as UTC without converting them; the offset is taken off
    // when the tone is built. For 2024-01-01 16:10 this gives 16:10 UTC, and minus nine hours
    // 07:10 UTC, the instant meant by 16:10 in Japan.
    time.setTimeSpec(Qt::UTC);
    if (parser.value(out).isEmpty()) {
        return fail(QStringLiteral("--out names the file to write"));
    }

    // values() gives the names from every --area in the order typed, and an empty list when there
    // were none.
    const varnek::TsunamiEasAudio tone = varnek::tsunami_eas::buildTsunamiEasAudio(
        time.toMSecsSinceEpoch() - kJstOffsetMs, easLevel, parser.values(area));
    // A returned value is the error text, and none means success, so the key is printed only once
    // the file is written.
    if (const auto error = varnek::atomic_file::write(parser.value(out), tone.wav)) {
        return fail(QStringLiteral("cannot write %1: %2").arg(parser.value(out), *error));
    }
    QTextStream(stdout) << tone.key << '\n';
    return 0;
}
