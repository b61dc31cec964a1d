#pragma once

// The phone station as the gallery shows it: a server that holds one state and never starts,
// and a snapshot of a phone on a desk that has been sending for a while.

#include <QString>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "clock/clock.h"
#include "services/local_station/local_station_processor.h"
#include "services/local_station/local_station_server.h"

namespace varnek::gallery {

class SampleStationServer final : public LocalStationServer {
public:
    struct State {
        bool running = false;
        int clients = 0;
        QString url{};
        std::optional<QString> error{};
    };

    SampleStationServer(LocalStationSnapshot snapshot, State state)
        : m_snapshot(std::move(snapshot)), m_state(std::move(state)) {}
    QCoro::Task<void> start() override { co_return; }
    void stop() override {}
    void dispose() override {}
    bool isRunning() const override { return m_state.running; }
    std::optional<QString> error() const override { return m_state.error; }
    int clients() const override { return m_state.clients; }
    LocalStationSnapshot snapshot() const override { return m_snapshot; }
    QString url() const override { return m_state.url; }

private:
    LocalStationSnapshot m_snapshot;
    State m_state;
};

// A wall clock that the sample feeder moves along with the phone's own.
class FeedClock final : public Clock {
public:
    qint64 nowMs() const override { return wallMs; }
    qint64 monotonicMs() const override { return wallMs; }
    std::unique_ptr<ClockTimer> createTimer() override { return Clock::system().createTimer(); }

    qint64 wallMs = 0;
};

// Eight seconds of a phone sending 50 times a second that ended lastMs: a sway of the desk
// in the horizontal components and a faster buzz in all three.
inline LocalStationSnapshot swayingPhone(qint64 lastMs) {
    constexpr qint64 kSendEveryMs = 20;
    constexpr qint64 kSpanMs = 8'000;
    FeedClock clock;
    LocalStationProcessor processor(clock);
    LocalStationMetadata metadata;
    metadata.stationId = QStringLiteral("browser-k3d9e1a0");
    metadata.name = QStringLiteral("书房 iPhone");
    metadata.latitude = 39.90421;
    metadata.longitude = 116.40739;
    metadata.accuracyM = 12.4;
    metadata.headingDeg = 3.6;
    metadata.source = QStringLiteral("浏览器传感器");
    processor.setMetadata(metadata);
    for (qint64 t = lastMs - kSpanMs; t <= lastMs; t += kSendEveryMs) {
        clock.wallMs = t;
        const double s = static_cast<double>(t % 100'000) / 1000;
        const auto wave = [s](double hz, double gal, double phase = 0) {
            return gal * std::sin(2 * std::numbers::pi * hz * s + phase);
        };
        processor.ingest(t, wave(1.2, 14) + wave(6.5, 3), wave(0.9, 9, 1) + wave(4.2, 4),
                         wave(8.0, 2.5) + wave(2.4, 1.5, 2));
    }
    return processor.snapshot();
}

}  // namespace varnek::gallery
