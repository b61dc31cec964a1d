#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "services/local_station/local_station_snapshot.h"

namespace varnek {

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
    // Closes every socket and the server; clears the address and the error. The station's data
    // stay.
    virtual void stop() = 0;
    // Stops without waiting and tells no one any more.
    virtual void dispose() = 0;
    virtual bool isRunning() const = 0;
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
