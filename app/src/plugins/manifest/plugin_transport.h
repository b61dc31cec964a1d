#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "io/enum_names.h"

namespace varnek {

// How a plugin's data arrives.
enum class PluginTransportType { file, http, websocket, process };

// The ids in plugin.json are the names.
template <>
struct EnumNames<PluginTransportType> {
    static constexpr QStringView kType = u"PluginTransportType";
    static constexpr std::array<QStringView, 4> kNames{u"file", u"http", u"websocket", u"process"};
};

inline QStringView id(PluginTransportType type) {
    return enumName(type);
}
// The type of exactly this id, or nothing.
inline std::optional<PluginTransportType> transportTypeFromId(QStringView id) {
    return enumFromName<PluginTransportType>(id);
}

// How the runtime obtains a plugin's data. The worker fills templates (a setting's value) into
// url, header values, body, command and args; file is used as written.
struct PluginTransport {
    PluginTransportType type = PluginTransportType::file;
    std::optional<QString> file{};           // inside the plugin folder, for the file transport
    std::optional<QString> url{};            // for http and websocket
    QString method = QStringLiteral("GET");  // upper case; a POST is sent only for "POST"
    QMap<QString, QString> headers{};
    std::optional<QString> body{};
    std::optional<QString> command{};  // in the plugin folder, or a bare program name
    QStringList args{};
    qint64 intervalSeconds = 60;  // poll period; the runtime polls no faster than every 5 s
    qint64 timeoutSeconds = 8;    // the runtime holds it to 1..60

    // Reads a transport object; anything else is the default (a file transport without a file).
    // Members of the wrong type read as missing, except "file", "url", "body" and "command":
    // present and not a text, they fail with TypeError.
    static PluginTransport fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PluginTransport&) const = default;
};

}  // namespace varnek
