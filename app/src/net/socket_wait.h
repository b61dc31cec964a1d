#pragma once

#include <QAbstractSocket>

#include <qcoro/qcorotask.h>

namespace varnek {

class Clock;

namespace socket_wait {

enum class Event { Connected, ReadyRead, BytesWritten, Disconnected };
enum class Outcome { Happened, Closed, TimedOut };

// Waits for one event of the socket, at most limitMs on the clock. An error
// or the socket's end (or destruction) while waiting for anything else gives
// Closed. Whatever happens, the wait ends, so no coroutine is left hanging.
QCoro::Task<Outcome> next(Clock& clock, QAbstractSocket* socket, Event event, qint64 limitMs);

}  // namespace socket_wait
}  // namespace varnek
