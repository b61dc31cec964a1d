/*
 * Settles the crash-reporting configuration from a value compiled into the build and an optional
 * JSON file. resolve() reads both and lets merge() combine them, with the build's record as the
 * left side. configPath() chooses which file is meant, and validDsn() checks the form of the
 * resulting endpoint. A file that is absent or malformed counts as a default record, so reading it
 * does not raise a parse error.
 */
#include "core/monitoring_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <nlohmann/json.hpp>

// A build may bring its own endpoint: -DVARNEK_CRASH_REPORTING_DSN="\"https://...\"".
#ifndef VARNEK_CRASH_REPORTING_DSN
#define VARNEK_CRASH_REPORTING_DSN ""
#endif

namespace varnek {

namespace {

constexpr auto kFileName = "sentry.json";

// Treats a JSON null like a missing key, so either leaves the default in place. The pointer refers
// into the object and is valid only while that object lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A member of another type than its key allows spoils the whole file.
std::optional<MonitoringConfig> parse(const nlohmann::json& object) {
    MonitoringConfig config;
    if (const nlohmann::json* dsn = member(object, "dsn")) {
        // Unlike the other members, a dsn of another type does not spoil the file: it is kept as
        // its JSON text, so 12 becomes "12", which validDsn() then refuses.
        const std::string text = dsn->is_string() ? dsn->get<std::string>() : dsn->dump();
        config.dsn = QString::fromStdString(text).trimmed();
    }
    if (const nlohmann::json* enabled = member(object, "enabled")) {
        if (!enabled->is_boolean()) {
            return std::nullopt;
        }
        config.enabled = enabled->get<bool>();
    }
    if (const nlohmann::json* rate = member(object, "tracesSampleRate")) {
        if (!rate->is_number()) {
            return std::nullopt;
        }
        // Whole numbers are accepted too, and out-of-range rates are pulled in: 1.5 becomes 1.0
        // and -1 becomes 0.0.
        config.tracesSampleRate = std::clamp(rate->get<double>(), 0.0, 1.0);
    }
    if (const nlohmann::json* include = member(object, "includeDeviceId")) {
        if (!include->is_boolean()) {
            return std::nullopt;
        }
        config.includeDeviceId = include->get<bool>();
    }
    if (const nlohmann::json* environment = member(object, "environment")) {
        if (!environment->is_string()) {
            return std::nullopt;
        }
        config.environment = QString::fromStdString(environment->get<std::string>());
    }
    return config;
}

}  // namespace

QString MonitoringConfig::configPath(const QString& bundledDir, const QString& writableDir) {
    if (!bundledDir.isEmpty()) {
        const QString bundled = QDir(bundledDir).filePath(QLatin1String(kFileName));
        // The bundled file wins only if it exists as a file. The writable path is answered without
        // such a check, so it may name a file that is not there.
        if (QFileInfo(bundled).isFile()) {
            return bundled;
        }
    }
    return QDir(writableDir).filePath(QLatin1String(kFileName));
}

MonitoringConfig MonitoringConfig::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // With exceptions off, broken JSON yields a discarded value, which is not an object and so
    // ends in the defaults below.
    const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString(), nullptr,
                                                      /*allow_exceptions=*/false);
    if (!json.is_object()) {
        return {};
    }
    return parse(json).value_or(MonitoringConfig{});
}

MonitoringConfig MonitoringConfig::fromEnvironment() {
    MonitoringConfig config;
    config.dsn = QString::fromUtf8(VARNEK_CRASH_REPORTING_DSN).trimmed();
    return config;
}

// Each member has its own precedence. This record's dsn wins unless empty, while the file's
// environment wins when present. Reporting stays enabled only if both sides agree, but either side
// can include the device id. A file rate of 0 leaves this record's rate in force.
MonitoringConfig MonitoringConfig::merge(const MonitoringConfig& file) const {
    return MonitoringConfig{
        .dsn = dsn.isEmpty() ? file.dsn : dsn,
        .enabled = enabled && file.enabled,
        .tracesSampleRate = file.tracesSampleRate > 0 ? file.tracesSampleRate : tracesSampleRate,
        .includeDeviceId = includeDeviceId || file.includeDeviceId,
        .environment = file.environment ? file.environment : environment,
    };
}

MonitoringConfig MonitoringConfig::resolve(const QString& path) {
    return fromEnvironment().merge(fromFile(path));
}

bool MonitoringConfig::validDsn() const {
    // Requires an alphanumeric key before the @, a host, and a path that is a single run of
    // digits. A key with a colon part or a deeper path does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^https?://[0-9a-zA-Z]+@[^\\s/]+/\\d+$"));
    return pattern.match(dsn.trimmed()).hasMatch();
}

}  // namespace varnek
