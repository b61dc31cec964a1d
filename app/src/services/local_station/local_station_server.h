#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

// What the LAN server knows of the phone that acts as a station.
struct LocalStationSnapshot {
    static constexpr qint64 kLiveMs = 5'000;

    QString stationId{};
    QString name{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    std::optional<double> intensity{};     // instrumental intensity
    std::optional<double> pga{};           // gal, the latest reading
    std::optional<double> maxPga{};        // gal, the highest since the station's last reset
    std::optional<qint64> lastPacketAt{};  // ms since the epoch
    qint64 sampleCount = 0;

    // A packet arrived less than 5 s before nowMs.
    bool isLive(qint64 nowMs) const {
        return lastPacketAt.has_value() && nowMs - *lastPacketAt < kLiveMs;
    }
};

// The LAN server that lets a phone on the same network act as an extra station. There is one
// per process: it outlives the screens that start it. Views follow changed() and read snapshot()
// anew each time; the server tells at most once per 50 ms while samples arrive.
class LocalStationServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process's server.
    static LocalStationServer& instance();

    // Starts it once; concurrent calls share one start. A failure becomes error().
    virtual QCoro::Task<void> start() = 0;
    // Closes every socket and the server; clears the address and the error.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    virtual std::optional<QString> error() const = 0;
    // Connected phones.
    virtual int clients() const = 0;
    virtual LocalStationSnapshot snapshot() const = 0;
    // The one-time address a phone opens; empty while the server is not running.
    virtual QString url() const = 0;

Q_SIGNALS:
    void changed();
};

}  // namespace varnek
