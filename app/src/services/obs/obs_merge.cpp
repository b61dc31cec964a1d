/*
 * Joins a replay file and the recording that follows it into one new file by running ffmpeg's
 * concat demuxer. ffmpegConcat leads: it checks the paths, waits until both files have stopped
 * growing, finds a working ffmpeg, writes a list file and runs the program. Each of these steps
 * can end the merge with a failure text instead of an exception. Probing and merging share
 * runProcess, which bounds each run by the given clock, and the inputs are only read.
 */
#include "services/obs/obs_merge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "async/deferred.h"
#include "clock/clock.h"

namespace varnek::obs_merge {

namespace {

// In UTF-16 units, as QString counts them.
constexpr qsizetype kErrorTailLength = 200;

// exitCode, crashed and errorOutput are filled in only for a finished run, failure only for one
// that did not start.
struct ProcessRun {
    enum class Outcome { finished, failedToStart, timedOut };
    Outcome outcome = Outcome::failedToStart;
    int exitCode = -1;
    bool crashed = false;
    QByteArray errorOutput;
    QString failure;  // the start failure's text
};

// Runs a program with arguments (never through a shell) and waits at most timeoutMs
// of the clock's time. A program still running then is killed and waited for, so no
// process outlives the call.
QCoro::Task<ProcessRun> runProcess(Clock& clock, QString program, QStringList arguments,
                                   qint64 timeoutMs) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With no input to read, the program cannot sit waiting for an answer. Only its error output
    // is kept, for the failure text.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());

    ProcessRun run;
    const auto ended = Deferred<void>::create();
    QObject::connect(&process, &QProcess::finished, &process, [ended] { ended->resolve(); });
    QObject::connect(&process, &QProcess::errorOccurred, &process,
                     [ended, &process, &run](QProcess::ProcessError error) {
                         // A program that fails to start never emits finished, so the wait has to
                         // be ended here. Other errors, such as a crash, are followed by finished
                         // and need nothing.
                         if (error == QProcess::FailedToStart) {
                             run.failure = process.errorString();
                             ended->resolve();
                         }
                     });
    bool timedOut = false;
    const std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    // The time-out does not end the wait itself: the kill makes the process finish, and that does.
    // The flag then tells a killed run from one that ended by itself.
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [&process, &timedOut] {
        timedOut = true;
        process.kill();
    });
    process.start();
    timer->start(timeoutMs);
    co_await ended->wait();
    timer->stop();

    if (!run.failure.isEmpty()) {
        run.outcome = ProcessRun::Outcome::failedToStart;
    } else if (timedOut) {
        run.outcome = ProcessRun::Outcome::timedOut;
    } else {
        run.outcome = ProcessRun::Outcome::finished;
        run.exitCode = process.exitCode();
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.errorOutput = process.readAllStandardError();
    }
    co_return run;
}

qint64 sizeOrMissing(const QString& path) {
    // Minus one keeps a missing file apart from an empty one.
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// True once two readings pollMs apart give the same size above zero.
QCoro::Task<bool> waitUntilStable(Clock& clock, QString path, MergeLimits limits) {
    const qint64 deadline = clock.monotonicMs() + limits.stableDeadlineMs;
    qint64 previous = -1;
    while (true) {
        // Readings of -1, 500, 900 and 900 succeed at the fourth. A file that stays missing also
        // reads the same twice, hence the test for a size above zero.
        const qint64 size = sizeOrMissing(path);
        if (size > 0 && size == previous) {
            co_return true;
        }
        // Checked after the reading, so a file that settles in the last interval still counts.
        if (clock.monotonicMs() >= deadline) {
            co_return false;
        }
        co_await clock.sleep(limits.stablePollMs);
        previous = size;
    }
}

// A line break or NUL in a path would end the list line and start a directive of its own.
bool breaksListLine(const QString& path) {
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) ||
           path.contains(QChar(u'\0'));
}

}  // namespace

// The extension comes with its dot. A dot inside a folder name does not count: "a.b/c" has its dot
// at 1 and its separator at 3, so the result is empty. With neither present both are -1, which
// gives an empty result too.
QString extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > separator ? path.mid(dot) : QString();
}

QString stemOf(const QString& path) {
    return path.left(path.size() - extensionOf(path).size());
}

// Keeps the end of the text, where a program's last error stands. Of 450 units the last 200
// remain, or 199 when the cut falls inside a surrogate pair.
QString tailOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= kErrorTailLength) {
        return trimmed;
    }
    QString tail = trimmed.right(kErrorTailLength);
    if (tail.front().isLowSurrogate()) {
        tail.remove(0, 1);  // never start with half a character
    }
    return tail;
}

// The caller adds the outer quotes. A name such as it's becomes it'\''s between them.
QString quoteForList(const QString& path) {
    QString quoted = path;
#ifdef Q_OS_WIN
    quoted.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    // Inside single quotes everything is literal; a quote closes, is escaped, and reopens.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return quoted;
}

QStringList ffmpegCandidates(const QString& configuredFfmpeg) {
    QStringList candidates;
    const QString configured = configuredFfmpeg.trimmed();
    if (!configured.isEmpty()) {
        candidates << configured;
    }
#ifdef Q_OS_WIN
    const QString besideName = QStringLiteral("ffmpeg.exe");
#else
    const QString besideName = QStringLiteral("ffmpeg");
#endif
    candidates << QDir(QCoreApplication::applicationDirPath()).filePath(besideName);
    // The bare name comes last and leaves the search to the system's PATH, so a configured program
    // or one beside the application wins.
    candidates << QStringLiteral("ffmpeg");
    return candidates;
}

QCoro::Task<std::optional<QString>> findFfmpeg(Clock& clock, QString configuredFfmpeg,
                                               qint64 probeTimeoutMs) {
    const QStringList candidates = ffmpegCandidates(configuredFfmpeg);
    const QStringList probeArguments{QStringLiteral("-version")};
    for (const QString& candidate : candidates) {
        // A candidate counts only if it really runs. One that is missing, crashes, hangs or exits
        // with an error just gives way to the next, so the search can last one probe time-out per
        // candidate.
        const ProcessRun probe =
            co_await runProcess(clock, candidate, probeArguments, probeTimeoutMs);
        if (probe.outcome == ProcessRun::Outcome::finished && !probe.crashed &&
            probe.exitCode == 0) {
            co_return candidate;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<ObsMergeResult> ffmpegConcat(Clock& clock, QString configuredFfmpeg, QString replayPath,
                                         QString recordingPath, MergeLimits limits) {
    // Named, not braced in place: GCC 12 cannot keep a braced list in a coroutine frame.
    const QStringList inputs{replayPath, recordingPath};
    for (const QString& input : inputs) {
        if (breaksListLine(input)) {
            co_return ObsMergeResult::failed(QStringLiteral("invalid-path: ") + input);
        }
    }
    const QString replayExtension = extensionOf(replayPath);
    const QString recordingExtension = extensionOf(recordingPath);
    // The streams are copied and not converted, so both files must be of one kind; ".MKV" and
    // ".mkv" pass as the same. This and the path check come before any waiting, as they need no
    // file access.
    if (replayExtension.compare(recordingExtension, Qt::CaseInsensitive) != 0) {
        co_return ObsMergeResult::failed(QStringLiteral("format-mismatch: ") + replayExtension +
                                         QStringLiteral(" / ") + recordingExtension);
    }
    for (const QString& input : inputs) {
        if (!co_await waitUntilStable(clock, input, limits)) {
            co_return ObsMergeResult::failed(QStringLiteral("file-missing: ") + input);
        }
    }
    const std::optional<QString> ffmpeg =
        co_await findFfmpeg(clock, configuredFfmpeg, limits.probeTimeoutMs);
    if (!ffmpeg) {
        co_return ObsMergeResult::failed(QStringLiteral("no-ffmpeg"));
    }
    // For "/rec/a.mkv" this gives "/rec/a_with-preroll.mkv", beside the recording and with its
    // extension.
    const QString outputPath =
        stemOf(recordingPath) + QStringLiteral("_with-preroll") + recordingExtension;
    // ffmpeg overwrites with -y; a file that is already there is never ours to replace.
    if (QFileInfo::exists(outputPath)) {
        co_return ObsMergeResult::failed(QStringLiteral("output-exists: ") + outputPath);
    }

    // Removed with its list file when this coroutine ends, on whichever path, so it lasts as long
    // as ffmpeg needs it.
    QTemporaryDir workDir(QDir(QDir::tempPath()).filePath(QStringLiteral("vk_obs_XXXXXX")));
    if (!workDir.isValid()) {
        co_return ObsMergeResult::failed(workDir.errorString());
    }
    const QString listPath = workDir.filePath(QStringLiteral("list.txt"));
    QFile list(listPath);
    QByteArray listText;
    for (const QString& input : inputs) {
        listText += "file '" + quoteForList(input).toUtf8() + "'\n";
    }
    // The flush brings a write error, such as a full disk, to light here and not as a cut list
    // that ffmpeg would read.
    if (!list.open(QIODevice::WriteOnly) || list.write(listText) != listText.size() ||
        !list.flush()) {
        co_return ObsMergeResult::failed(list.errorString());
    }
    list.close();

    // "-safe 0" lets the list name absolute paths, which the demuxer refuses by default. "-c copy"
    // takes the streams over without encoding them again.
    const QStringList arguments = {QStringLiteral("-y"),
                                   QStringLiteral("-hide_banner"),
                                   QStringLiteral("-loglevel"),
                                   QStringLiteral("error"),
                                   QStringLiteral("-f"),
                                   QStringLiteral("concat"),
                                   QStringLiteral("-safe"),
                                   QStringLiteral("0"),
                                   QStringLiteral("-i"),
                                   listPath,
                                   QStringLiteral("-c"),
                                   QStringLiteral("copy"),
                                   outputPath};
    const ProcessRun run = co_await runProcess(clock, *ffmpeg, arguments, limits.ffmpegTimeoutMs);
    if (run.outcome == ProcessRun::Outcome::failedToStart) {
        co_return ObsMergeResult::failed(run.failure);
    }
    // An exit code of 0 is not enough: the output must also exist and hold something.
    if (run.outcome == ProcessRun::Outcome::finished && !run.crashed && run.exitCode == 0 &&
        sizeOrMissing(outputPath) > 0) {
        co_return ObsMergeResult::merged(outputPath);
    }
    // Only a file of this run is left behind here: an older one was refused above.
    QFile::remove(outputPath);
    if (run.outcome == ProcessRun::Outcome::timedOut) {
        co_return ObsMergeResult::failed(QStringLiteral("ffmpeg timeout"));
    }
    co_return ObsMergeResult::failed(QStringLiteral("ffmpeg exit ") +
                                     QString::number(run.exitCode) + QStringLiteral(": ") +
                                     tailOf(QString::fromUtf8(run.errorOutput)));
}

}  // namespace varnek::obs_merge
