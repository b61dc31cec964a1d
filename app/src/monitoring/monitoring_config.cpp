/*
 * Builds the crash reporting configuration from two sources, the endpoint compiled into the build
 * and an optional JSON file. The file passes through a depth check, a parse that does not throw
 * and a type check of its members, and a failure at any of these yields a default configuration
 * instead of an error. resolve then lays the file over the build's settings. The result may still
 * hold an unusable endpoint, which is why validDsn is a separate question.
 */
#include "monitoring/monitoring_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "io/json/json_depth.h"

// A build may bring its own endpoint: -DVARNEK_CRASH_REPORTING_DSN="\"https://...\"".
#ifndef VARNEK_CRASH_REPORTING_DSN
#define VARNEK_CRASH_REPORTING_DSN ""
#endif

namespace varnek {

namespace {

constexpr auto kFileName = "sentry.json";

using Json = nlohmann::json;

// Reads a member of the expected kind; absent or null gives none. False for
// a member of another kind, which spoils the whole file.
template <typename T>
bool readMember(const Json& object, const char* key, bool (Json::*isExpectedKind)() const noexcept,
                std::optional<T>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    if (!((*it).*isExpectedKind)()) {
        return false;
    }
    // Reached only after the kind was checked, so get does not throw a type error.
    out = it->get<T>();
    return true;
}

std::optional<MonitoringConfig> parse(const Json& object) {
    std::optional<bool> enabled;
    std::optional<double> rate;
    std::optional<bool> includeDeviceId;
    std::optional<std::string> environment;
    // The chain stops at the first member of the wrong kind, and parse then gives up the whole
    // object: a file with "enabled": "yes" loses its dsn as well.
    const bool wellTyped =
        readMember(object, "enabled", &Json::is_boolean, enabled) &&
        readMember(object, "tracesSampleRate", &Json::is_number, rate) &&
        readMember(object, "includeDeviceId", &Json::is_boolean, includeDeviceId) &&
        readMember(object, "environment", &Json::is_string, environment);
    if (!wellTyped) {
        return std::nullopt;
    }
    MonitoringConfig config;
    config.enabled = enabled.value_or(true);
    // Out-of-range rates are pulled to the nearest bound, so 1.5 becomes 1.0 and -0.2 becomes 0.0.
    config.tracesSampleRate = std::clamp(rate.value_or(0.0), 0.0, 1.0);
    config.includeDeviceId = includeDeviceId.value_or(false);
    if (environment) {
        config.environment = QString::fromStdString(*environment);
    }
    // Any other kind of value stands for its JSON text.
    const auto dsn = object.find("dsn");
    if (dsn != object.end() && !dsn->is_null()) {
        const std::string text = dsn->is_string() ? dsn->get<std::string>() : dsn->dump();
        config.dsn = QString::fromStdString(text).trimmed();
    }
    return config;
}

}  // namespace

QString MonitoringConfig::configPath(const QString& bundledDir, const QString& writableDir) {
    // An empty folder must be skipped, since QDir takes an empty path as the current directory and
    // a file there would be picked up.
    if (!bundledDir.isEmpty()) {
        const QString bundled = QDir(bundledDir).filePath(QLatin1String(kFileName));
        if (QFileInfo(bundled).isFile()) {
            return bundled;
        }
    }
    // Returned without checking that the file exists; fromFile turns a missing one into defaults.
    return QDir(writableDir).filePath(QLatin1String(kFileName));
}

MonitoringConfig MonitoringConfig::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return fromText(file.readAll());
}

MonitoringConfig MonitoringConfig::fromText(const QByteArray& content) {
    const std::string_view text(content.constData(), std::size_t(content.size()));
    // A nested endpoint is written out as text, one call deeper per level.
    if (!json_depth::within(text)) {
        return {};
    }
    // With exceptions off, bad JSON comes back as a discarded value, which is not an object and so
    // falls to the defaults below.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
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

MonitoringConfig MonitoringConfig::merge(const MonitoringConfig& file) const {
    // The sides do not weigh alike: the build's dsn beats the file's, either side can disable
    // reporting, and either can ask for the device identifier. A file rate of 0 counts as not
    // given and keeps the build's rate.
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
    // The key before the @ takes only letters and digits, and the path must be one run of digits,
    // so a key with a dash or a second path segment is refused.
    static const QRegularExpression pattern(
        QStringLiteral("^https?://[0-9a-zA-Z]+@[^\\s/]+/\\d+$"));
    return pattern.match(dsn.trimmed()).hasMatch();
}

}  // namespace varnek
