#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

class Clock;

// The outcome of one merge: the merged file's path, or an error text.
struct ObsMergeResult {
    std::optional<QString> path;
    std::optional<QString> error;

    static ObsMergeResult merged(QString path) { return {std::move(path), std::nullopt}; }
    static ObsMergeResult failed(QString error) { return {std::nullopt, std::move(error)}; }
    bool ok() const { return path.has_value(); }
};

// Joins OBS's replay clip (the seconds before an alert) and the recording into one
// file beside the recording with ffmpeg's concat demuxer and stream copy. Inputs are
// never changed, and a file this run did not create is never removed.
namespace obs_merge {

// How long the merge waits for things; the defaults are the program's, tests shorten them.
struct MergeLimits {
    qint64 stableDeadlineMs = 20'000;  // for an input to stop growing
    qint64 stablePollMs = 500;         // between two size readings
    qint64 ffmpegTimeoutMs = 300'000;  // for ffmpeg to finish the merge
    qint64 probeTimeoutMs = 10'000;    // for one "-version" probe
};

// The merged file, or one of: "format-mismatch: <ext> / <ext>", "file-missing: <path>",
// "no-ffmpeg", "ffmpeg exit <code>: <error tail>", "ffmpeg timeout", "invalid-path: <path>",
// "output-exists: <path>", or the text of another failure. Never throws.
QCoro::Task<ObsMergeResult> ffmpegConcat(Clock& clock, QString configuredFfmpeg, QString replayPath,
                                         QString recordingPath, MergeLimits limits = {});

// The first candidate that answers "-version" with exit code 0, or none.
QCoro::Task<std::optional<QString>> findFfmpeg(
    Clock& clock, QString configuredFfmpeg, qint64 probeTimeoutMs = MergeLimits{}.probeTimeoutMs);

// The configured path (trimmed, when not blank), the copy beside the executable, then
// "ffmpeg" from the search path.
QStringList ffmpegCandidates(const QString& configuredFfmpeg);

// From the last "." to the end when that dot follows the last "/" or "\"; else empty.
QString extensionOf(const QString& path);
// The path without its extension.
QString stemOf(const QString& path);
// The text trimmed, and of a longer one its last 200 characters.
QString tailOf(const QString& text);
// A path as one quoted token of the concat list ("file '<this>'").
QString quoteForList(const QString& path);

}  // namespace obs_merge
}  // namespace varnek
