#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnek {

// Where crash reports go and what they carry: the build's own settings merged
// with the optional file "sentry.json" of the data folder.
struct MonitoringConfig {
    QString dsn;
    bool enabled = true;
    // Share of performance traces sent, 0..1.
    double tracesSampleRate = 0.0;
    bool includeDeviceId = false;
    std::optional<QString> environment;

    bool operator==(const MonitoringConfig&) const = default;

    // "sentry.json" beside the executable when it exists there, else in the writable folder.
    static QString configPath(const QString& bundledDir, const QString& writableDir);
    // The file's configuration; defaults when the file is missing or any key is malformed.
    static MonitoringConfig fromFile(const QString& path);
    // The configuration of the file's bytes; defaults when they are no JSON object, nest
    // deeper than json_depth allows or any key is malformed.
    static MonitoringConfig fromText(const QByteArray& content);
    // What this build was configured with.
    static MonitoringConfig fromEnvironment();
    // The build's configuration (this) overlaid with the file's.
    MonitoringConfig merge(const MonitoringConfig& file) const;
    static MonitoringConfig resolve(const QString& path);

    bool active() const { return enabled && !dsn.isEmpty(); }
    bool validDsn() const;
};

}  // namespace varnek
