/*
 * Works out a device identity and keeps it in device.json. load() hands loadIdentity() the path,
 * the clock and the two readers; it reads the stored record, then asks for the machine id and
 * derives the identity from that when there is one. Otherwise a stored random identity is reused
 * if its host still matches, or a new one is drawn and stored. A failed save is only logged, and
 * the identity is returned all the same.
 */
#include "config/device_id_service.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSysInfo>

#include "clock/clock.h"
#include "config/data_dir.h"
#include "io/atomic_file.h"
#include "platform/machine_id.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "varnek.core.device")

const QString kMachineGuid = QStringLiteral("machine-guid");
const QString kGenerated = QStringLiteral("generated");

// FNV-1a, 64 bits, over the UTF-8 bytes; 16 lower-case hex digits.
QString digest(const QString& text) {
    // This start value and the multiplier below are the standard FNV-1a constants. Changing
    // either, or the order of XOR and multiply, would change every id derived from a machine id.
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        // The cast stops sign extension where char is signed: byte 0xe3 would otherwise flip the
        // upper 56 bits of the hash too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

// "VK-XXXX-XXXX-XXXX" from the first twelve hex digits.
QString formatId(const QString& hex) {
    // A digest of 0123456789abcdef gives VK-0123-4567-89AB; the last four digits are dropped.
    const QString digits = hex.left(12).toUpper();
    return QStringLiteral("VK-%1-%2-%3").arg(digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4));
}

// Six bytes of the system's secure random source as twelve hex digits.
QString randomDigest() {
    const quint64 bits = QRandomGenerator::system()->generate64() & 0xffff'ffff'ffffULL;
    // Padding with zeros keeps the length at twelve, so a small random value still fills all three
    // groups of the id.
    return QStringLiteral("%1").arg(bits, 12, 16, QLatin1Char('0'));
}

// The stored identity, or nothing when the file is missing or unusable.
std::optional<DeviceIdentity> readStore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return device_record::parse(file.readAll());
}

// Replaces device.json at once, so that a failed write never leaves it half written.
void writeStore(const QString& path, const DeviceIdentity& identity) {
    if (const auto error = atomic_file::write(path, device_record::encode(identity))) {
        qCWarning(lcDevice).noquote() << QStringLiteral("device id save failed: %1").arg(*error);
    }
}

// Copies of what the load needs, so the coroutine does not refer back to the service after it
// suspends. The clock is held by pointer and must outlive the load.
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
        // The prefix gives the id a different digest from the seed, although both come from the
        // same guid.
        const QString id = formatId(digest(QStringLiteral("VK|") + *guid));
        // An unchanged id and seed leave the file alone; a new host name by itself does not cause
        // a write.
        if (!stored || stored->deviceId != id || stored->seed != seed) {
            writeStore(context.path, {id, kMachineGuid, seed, host, now});
        }
        co_return DeviceIdentity{
            .deviceId = id,
            .source = kMachineGuid,
            .seed = seed,
            .host = host,
            .createdAt = stored && stored->createdAt ? stored->createdAt : now};
    }
    // Reached when the machine id is absent or empty. A record derived from a machine id is not
    // reused here, and a random one is tied to its host name, so a data folder copied to a
    // computer with another name gets a new id.
    if (stored && stored->isGenerated() && stored->host == host &&
        device_record::isValidId(stored->deviceId)) {
        co_return *stored;
    }
    const QString id = formatId(randomDigest());
    writeStore(context.path, {id, kGenerated, std::nullopt, host, now});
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

QString DeviceIdService::devicePath() const {
    return DataDir::join(m_dataDir ? *m_dataDir : DataDir::writable(),
                         QStringLiteral("device.json"));
}

}  // namespace varnek
