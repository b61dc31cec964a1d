/*
 * Turns the content of device.json into a DeviceIdentity and back. Reading goes through a lookup
 * that treats a missing key and a JSON null alike, and answers none instead of throwing when the
 * content is unusable; writing adds the program version, which reading ignores.
 */
#include "config/device_record.h"

#include <QDateTime>
#include <QRegularExpression>

#include <string>

#include <nlohmann/json.hpp>

#include "config/app_version.h"

namespace varnek::device_record {

namespace {

// Throws type_error when the value is neither null nor a string; parse() catches it.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

bool isValidId(const std::optional<QString>& text) {
    // Anchored, so the whole text must match: VK-12AB-34CD-56EF passes, while lower-case digits or
    // a fourth group fail.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("VK-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}")));
    return text && pattern.match(*text).hasMatch();
}

std::optional<DeviceIdentity> parse(const QByteArray& content) {
    const nlohmann::json object = nlohmann::json::parse(content.cbegin(), content.cend(), nullptr,
                                                        /*allow_exceptions=*/false);
    // Malformed text arrives here as a discarded value, which is no object either, so one test
    // covers both.
    if (!object.is_object()) {
        return std::nullopt;
    }
    try {
        const std::optional<QString> deviceId = optionalText(object, "deviceId");
        if (!isValidId(deviceId)) {
            return std::nullopt;
        }
        DeviceIdentity stored{
            .deviceId = *deviceId,
            .source = optionalText(object, "source").value_or(QStringLiteral("generated")),
            .seed = optionalText(object, "seed"),
            .host = optionalText(object, "host"),
            .createdAt = std::nullopt};
        if (const auto createdAt = optionalText(object, "createdAt")) {
            // Written as local time; older files carry no offset and mean local time too.
            const QDateTime parsed = QDateTime::fromString(*createdAt, Qt::ISODateWithMs);
            if (parsed.isValid()) {
                stored.createdAt = parsed.toMSecsSinceEpoch();
            }
        }
        return stored;
    } catch (const nlohmann::json::type_error&) {
        // A member of the wrong type makes the whole file unusable.
        return std::nullopt;
    }
}

QByteArray encode(const DeviceIdentity& identity) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(identity.createdAt.value_or(0));
    nlohmann::ordered_json object;
    object["deviceId"] = identity.deviceId.toStdString();
    object["source"] = identity.source.toStdString();
    // The explicit ordered_json gives both branches one type; nullptr becomes a JSON null, which
    // optionalText() reads back as none.
    object["seed"] = identity.seed ? nlohmann::ordered_json(identity.seed->toStdString()) : nullptr;
    object["host"] = identity.host.value_or(QString()).toStdString();
    object["appVersion"] = AppVersion::label().toStdString();
    // A fixed offset makes toString() append it: at UTC+9, 0 ms becomes
    // 1970-01-01T09:00:00.000+09:00.
    object["createdAt"] =
        local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
    return QByteArray::fromStdString(object.dump());
}

}  // namespace varnek::device_record
