#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"

namespace varnek {

class CatalogFeed;
class Clock;
class ResourceSubscription;
struct FeedResource;

// The latest frame of a station as the view shows it.
struct StationWaveformFrame {
    QString observedAt;         // "HH:mm:ss", the observed second on the JST clock
    std::optional<double> pga;  // gal
    bool hasPga = false;

    friend bool operator==(const StationWaveformFrame&, const StationWaveformFrame&) = default;
};

// One second of the synthetic trace: 17 samples in gal at 0, 1/16 ... 16/16 of the second.
// The last sample falls on the same instant as the first of the next second.
struct SynthSecond {
    static constexpr int kSamples = 17;

    QDateTime time;  // UTC
    std::array<double, kSamples> samples{};
};

// Turns the live frames of one K-NET station ("waveform.knet.<code>") into the latest frame
// and a synthetic oscillation: each frame carries log10 of the PGA and of the velocity
// response in six bands; each new second becomes a sum of six sines in the ratios of the
// bands, scaled so that its envelope runs from the previous second's PGA to this one's.
// The stream stays open while fetches keep it, and a closed one is opened again by a later
// fetch, at most every 3 s. Failures end up as a code in lastError, never thrown; a stream
// that simply ends after refusing its last resource (a switched-off station's) keeps the code
// of that refusal.
class StationWaveformService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSeconds = 240;
    static constexpr qint64 kFrameWaitMs = 8'000;
    static constexpr qint64 kRetryMs = 3'000;

    // Nothing connects before the first fetch. The service disposes the feed.
    StationWaveformService(std::unique_ptr<CatalogFeed> feed, QString stationCode, Clock& clock,
                           QObject* parent = nullptr);
    ~StationWaveformService() override;

    // Connects when needed and, while no valid frame is held, waits up to 8 s for the stream's
    // next event. Answers the latest frame while it is valid, else none; none at once after
    // dispose. With keepConnected false the stream is closed again before the answer.
    QCoro::Task<std::optional<StationWaveformFrame>> fetch(bool keepConnected);
    // Closes the stream and drops the held frame; the trace stays, and the next fetch
    // connects at once.
    void pause();
    // The newest 240 seconds at most, oldest first.
    QList<SynthSecond> history() const { return m_secondsHistory; }
    // Final: pauses and disposes the feed.
    void dispose();

    // The clock time of the last accepted frame with " JST"; kept once set.
    const std::optional<QString>& lastObserved() const { return m_lastObserved; }
    // The code of the last failure (a feed error's code, "feed_denied", "feed_invalid_frame"
    // or "feed_connection_failed"); cleared by each accepted frame.
    const std::optional<QString>& lastError() const { return m_lastError; }
    // Whether a stream is open.
    bool connected() const { return m_subscription != nullptr; }

private:
    void connectStream();
    void onClosed(qint64 generation, std::exception_ptr failure);
    void onResource(qint64 generation, const FeedResource& resource);
    void readFrame(const FeedResource& resource);
    void synthesize(qint64 atMs, std::optional<double> pgaLog,
                    const std::array<std::optional<double>, 6>& bands);
    void signal();

    std::shared_ptr<CatalogFeed> m_feed;
    QString m_stationCode;
    Clock& m_clock;
    QList<SynthSecond> m_secondsHistory;
    std::array<std::optional<double>, 6> m_lastBandValues{};
    std::array<double, 6> m_bandPhases{};
    std::optional<double> m_lastPgaLog;
    std::unique_ptr<ResourceSubscription> m_subscription;
    std::shared_ptr<Deferred<void>> m_waiter;
    std::optional<StationWaveformFrame> m_latestFrame;
    qint64 m_retryNotBeforeMs = 0;
    qint64 m_validUntil = 0;
    qint64 m_lastFrameAt = 0;
    qint64 m_generation = 0;
    // The open stream's last resource was refused: its plain end keeps that refusal's code.
    bool m_lastResourceRefused = false;
    bool m_disposed = false;
    std::optional<QString> m_lastObserved;
    std::optional<QString> m_lastError;
};

}  // namespace varnek
