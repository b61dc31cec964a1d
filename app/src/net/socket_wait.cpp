/*
 * Turns one socket signal into a coroutine result. A state that already settles the question is
 * answered at once. Otherwise the wanted signal, the failure signals and a timer are all tied to
 * one deferred, and the coroutine suspends until one of them resolves it.
 */
#include "net/socket_wait.h"

#include <QPointer>

#include <memory>

#include "async/deferred.h"
#include "clock/clock.h"

namespace varnek {

QCoro::Task<socket_wait::Outcome> socket_wait::next(Clock& clock, QAbstractSocket* socket,
                                                    Event event, qint64 limitMs) {
    const QPointer<QAbstractSocket> watched(socket);
    if (!watched) {
        co_return Outcome::Closed;
    }
    // Signals that fired before the call will not come again, so the current state is checked
    // first. BytesWritten has no such shortcut and waits for the next signal.
    const bool alreadyThere =
        (event == Event::Connected && socket->state() == QAbstractSocket::ConnectedState) ||
        (event == Event::ReadyRead && socket->bytesAvailable() > 0) ||
        (event == Event::Disconnected && socket->state() == QAbstractSocket::UnconnectedState);
    if (alreadyThere) {
        co_return Outcome::Happened;
    }
    // Runs after the check above, so a closed socket with 10 unread bytes still gives Happened for
    // ReadyRead. Connected is let through because an unconnected socket may yet connect.
    if (event != Event::Disconnected && socket->state() == QAbstractSocket::UnconnectedState &&
        event != Event::Connected) {
        co_return Outcome::Closed;
    }
    const auto outcome = Deferred<Outcome>::create();
    // Receives every connection, so they all go when the wait ends.
    QObject scope;
    const auto happened = [outcome] { outcome->resolve(Outcome::Happened); };
    const auto closed = [outcome] { outcome->resolve(Outcome::Closed); };
    switch (event) {
        case Event::Connected:
            QObject::connect(socket, &QAbstractSocket::connected, &scope, happened);
            break;
        case Event::ReadyRead:
            QObject::connect(socket, &QIODevice::readyRead, &scope, happened);
            break;
        case Event::BytesWritten:
            QObject::connect(socket, &QIODevice::bytesWritten, &scope, happened);
            break;
        case Event::Disconnected:
            // Qt runs slots in connection order, so on this signal happened comes before the
            // closed attached below.
            QObject::connect(socket, &QAbstractSocket::disconnected, &scope, happened);
            break;
    }
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &scope, closed);
    QObject::connect(socket, &QAbstractSocket::disconnected, &scope, closed);
    QObject::connect(socket, &QObject::destroyed, &scope, closed);
    const std::unique_ptr<ClockTimer> limit = clock.createTimer();
    limit->setSingleShot(true);
    QObject::connect(limit.get(), &ClockTimer::timeout, &scope,
                     [outcome] { outcome->resolve(Outcome::TimedOut); });
    limit->start(limitMs);
    co_return co_await outcome->wait();
}

}  // namespace varnek
