#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/device_record.h"

namespace varnek {

class Clock;

// A short, stable device identifier. Derived from the machine's own identifier
// when it can be read, so it does not depend on the data folder; otherwise a
// random one is generated once and kept in device.json, and reused only on the
// host that stored it.
class DeviceIdService {
public:
    using MachineIdReader = std::function<QCoro::Task<std::optional<QString>>()>;
    using HostNameReader = std::function<QString()>;

    // The writable data folder, the platform's machine id, the system's host name and clock.
    DeviceIdService();
    // dataDir: none for DataDir::writable().
    DeviceIdService(Clock& clock, std::optional<QString> dataDir, MachineIdReader readMachineId,
                    HostNameReader hostName);

    // Never fails; device.json is rewritten only when it holds another identity.
    QCoro::Task<DeviceIdentity> load() const;

    QString devicePath() const;

private:
    Clock* m_clock;
    std::optional<QString> m_dataDir;  // none: DataDir::writable()
    MachineIdReader m_readMachineId;
    HostNameReader m_hostName;
};

}  // namespace varnek
