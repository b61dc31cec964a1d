#include "config/device_id_service.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <nlohmann/json.hpp>

#include "core/app_version.h"
#include "io/atomic_file.h"
#include "core/clock.h"
#include "config/data_dir.h"
#include "platform/machine_id.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "varnek.core.device")

const QString kMachineGuid = QStringLiteral("machine-guid");
const QString kGenerated = QStringLiteral("generated");

// FNV-1a, 64 bits, over the UTF-8 bytes; 16 lower-case hex digits.
QString digest(const QString& text) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

// "VK-XXXX-XXXX-XXXX" from the first twelve hex digits.
QString formatId(const QString& hex) {
    const QString digits = hex.left(12).toUpper();
    return QStringLiteral("VK-%1-%2-%3").arg(digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4));
}

// Six bytes of the system's secure random source as twelve hex digits.
QString randomDigest() {
    const quint64 bits = QRandomGenerator::system()->generate64() & 0xffff'ffff'ffffULL;
    return QStringLiteral("%1").arg(bits, 12, 16, QLatin1Char('0'));
}

std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// The stored identity, or nothing when the file is missing or unusable.
std::optional<DeviceIdentity> readStore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    const nlohmann::json object = nlohmann::json::parse(content.cbegin(), content.cend(), nullptr,
                                                        /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    try {
        const std::optional<QString> deviceId = optionalText(object, "deviceId");
        if (!DeviceIdService::isValidId(deviceId)) {
            return std::nullopt;
        }
        DeviceIdentity stored{.deviceId = *deviceId,
                              .source = optionalText(object, "source").value_or(kGenerated),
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

// Replaces device.json at once, so that a failed write never leaves it half written.
void writeStore(const QString& path, const QString& deviceId, const std::optional<QString>& seed,
                const QString& source, const QString& host, qint64 nowMs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(nowMs);
    nlohmann::ordered_json object;
    object["deviceId"] = deviceId.toStdString();
    object["source"] = source.toStdString();
    object["seed"] = seed ? nlohmann::ordered_json(seed->toStdString()) : nullptr;
    object["host"] = host.toStdString();
    object["appVersion"] = AppVersion::label().toStdString();
    object["createdAt"] =
        local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
    if (const auto error = atomic_file::write(path, QByteArray::fromStdString(object.dump()))) {
        qCWarning(lcDevice).noquote() << QStringLiteral("device id save failed: %1").arg(*error);
    }
}

struct LoadContext {
    Clock* clock;
    QString path;
    DeviceIdService::MachineIdReader readMachineId;
    DeviceIdService::HostNameReader hostName;
};

QCoro::Task<DeviceIdentity> loadIdentity(LoadContext context) {
    const std::optional<DeviceIdentity> stored = readStore(context.path);
    const std::optional<QString> guid = co_await context.readMachineId();
    const QString host = context.hostName();
    const qint64 now = context.clock->nowMs();

    if (guid && !guid->isEmpty()) {
        const QString seed = digest(*guid);
        const QString id = formatId(digest(QStringLiteral("VK|") + *guid));
        if (!stored || stored->deviceId != id || stored->seed != seed) {
            writeStore(context.path, id, seed, kMachineGuid, host, now);
        }
        co_return DeviceIdentity{
            .deviceId = id,
            .source = kMachineGuid,
            .seed = seed,
            .host = host,
            .createdAt = stored && stored->createdAt ? stored->createdAt : now};
    }
    if (stored && stored->isGenerated() && stored->host == host &&
        DeviceIdService::isValidId(stored->deviceId)) {
        co_return *stored;
    }
    const QString id = formatId(randomDigest());
    writeStore(context.path, id, std::nullopt, kGenerated, host, now);
    co_return DeviceIdentity{
        .deviceId = id, .source = kGenerated, .seed = std::nullopt, .host = host, .createdAt = now};
}

}  // namespace

DeviceIdService::DeviceIdService()
    : DeviceIdService(Clock::system(), std::nullopt, machine_id::read, &QSysInfo::machineHostName) {
}

DeviceIdService::DeviceIdService(Clock& clock, std::optional<QString> dataDir,
                                 MachineIdReader readMachineId, HostNameReader hostName)
    : m_clock(&clock),
      m_dataDir(std::move(dataDir)),
      m_readMachineId(std::move(readMachineId)),
      m_hostName(std::move(hostName)) {}

QCoro::Task<DeviceIdentity> DeviceIdService::load() const {
    LoadContext context{m_clock, devicePath(), m_readMachineId, m_hostName};
    return loadIdentity(std::move(context));
}

bool DeviceIdService::isValidId(const std::optional<QString>& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("VK-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}")));
    return text && pattern.match(*text).hasMatch();
}

QString DeviceIdService::devicePath() const {
    return DataDir::join(m_dataDir ? *m_dataDir : DataDir::writable(),
                         QStringLiteral("device.json"));
}

}  // namespace varnek
