#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// The installation's identity as DeviceIdService::load() answers it.
struct DeviceIdentity {
    QString deviceId;                 // "VK-" + three groups of four upper-case hex digits
    QString source;                   // "machine-guid" or "generated"
    std::optional<QString> seed;      // digest of the machine id, for "machine-guid"
    std::optional<QString> host;      // host name when the identity was made or stored
    std::optional<qint64> createdAt;  // ms since the epoch

    bool isGenerated() const { return source == QLatin1String("generated"); }

    friend bool operator==(const DeviceIdentity&, const DeviceIdentity&) = default;
};

// device.json in the data folder, where the identity is kept between runs.
namespace device_record {

bool isValidId(const std::optional<QString>& text);

// The stored identity, or none when the content is no JSON object, holds no valid
// "deviceId" or has a member of another type. A missing "source" reads as "generated";
// a "createdAt" that is no ISO date-time is left out.
std::optional<DeviceIdentity> parse(const QByteArray& content);

// The file's content: the identity with this version of the program, and "createdAt" as
// local time with its offset. Meant for an identity whose host and creation time are set.
QByteArray encode(const DeviceIdentity& identity);

}  // namespace device_record
}  // namespace varnek
