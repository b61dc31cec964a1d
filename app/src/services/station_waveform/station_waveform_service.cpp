/*
 * Keeps one stream of station frames open on demand and turns its resources into a latest frame
 * and a synthetic trace. A fetch connects if needed and waits on a shared waiter; the stream's
 * handlers check and store what arrives, then settle that waiter. The validity time decides
 * whether the held frame may be answered, and the generation number cuts off handlers of a stream
 * that was closed or replaced. The trace depends on the order of frames, since phases, band values
 * and PGA carry over from one second to the next.
 */
#include "services/station_waveform/station_waveform_service.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "async/alive_guard.h"
#include "async/timed_wait.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"
#include "services/stations/resource_subscription.h"

namespace varnek {

namespace {

constexpr int kBandCount = 6;
constexpr std::array<double, kBandCount> kBandHz{0.125, 0.25, 0.5, 1.0, 2.0, 4.0};
// Frames carry "at" as a date: beyond this many ms from the epoch there is none.
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000;
constexpr qint64 kJstOffsetSeconds = 9 * 3600;
// A band below this adds nothing to the trace.
constexpr double kAudibleBand = -1.9;
// Below this a slow band counts as quiet, below the second a fast band moves its phase on.
constexpr double kQuietSlowBand = -1.1;
constexpr double kQuietFastBand = -1.0;

// Rises with the frequency up to 1 Hz and falls slowly above it: 0.125 Hz weighs 0.125, 1 Hz 1, 2
// Hz 0.75 and 4 Hz 0.625.
double bandWeight(double hz) {
    return std::min(hz, 0.5 / hz + 0.5);
}

// A missing value is not quiet, so a gap in the data does not reset a band's phase.
bool isQuiet(const std::optional<double>& value) {
    return value.has_value() && *value < kQuietSlowBand;
}

// Refusals that make the held frame unusable at once.
bool dropsFrame(const QString& code) {
    return code == QLatin1String("feed_denied") || code == QLatin1String("session_expired") ||
           code == QLatin1String("feed_key_required") ||
           code == QLatin1String("device_proof_denied");
}

// Carries no code of its own; onResource reports it as "feed_invalid_frame".
class InvalidFrame : public std::exception {};

QString jstClock(qint64 atMs) {
    return QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC)
        .addSecs(kJstOffsetSeconds)
        .toString(QStringLiteral("HH:mm:ss"));
}

// "at" of a frame: a whole number of ms above 0 that names a date.
qint64 frameTime(const nlohmann::json& frame) {
    const auto at = frame.find("at");
    if (at == frame.end() || !at->is_number_integer()) {
        throw InvalidFrame();
    }
    // Unsigned numbers are compared as unsigned, so one too large for a signed 64-bit integer is
    // refused instead of turning negative.
    if (at->is_number_unsigned()) {
        const auto value = at->get<std::uint64_t>();
        if (value == 0 || value > static_cast<std::uint64_t>(kMaxDateMs)) {
            throw InvalidFrame();
        }
        return static_cast<qint64>(value);
    }
    const auto value = at->get<std::int64_t>();
    if (value <= 0 || value > kMaxDateMs) {
        throw InvalidFrame();
    }
    return value;
}

// The seven entries of "values": null or a finite number each.
std::array<std::optional<double>, 7> frameValues(const nlohmann::json& frame) {
    const auto values = frame.find("values");
    if (values == frame.end() || !values->is_array() || values->size() != 7) {
        throw InvalidFrame();
    }
    std::array<std::optional<double>, 7> read;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const nlohmann::json& entry = (*values)[i];
        // The slot stays empty, which keeps a missing reading apart from 0, a valid logarithm.
        if (entry.is_null()) {
            continue;
        }
        if (!entry.is_number() || !std::isfinite(entry.get<double>())) {
            throw InvalidFrame();
        }
        read[i] = entry.get<double>();
    }
    return read;
}

// Waits for waiter to settle, then settles done.
QCoro::Task<void> relaySettled(std::shared_ptr<Deferred<void>> waiter,
                               std::shared_ptr<Deferred<void>> done) {
    co_await waiter->wait();
    done->resolve();
}

// Waits for the waiter, for at most ms of the clock's time; running out is no failure.
QCoro::Task<void> waitForSignal(Clock& clock, std::shared_ptr<Deferred<void>> waiter, qint64 ms) {
    // The time limit settles this separate object, not the waiter itself. The waiter stays pending
    // for the stream's next event, and other fetches may be waiting on it too.
    auto done = Deferred<void>::create();
    startUnawaited(QStringLiteral("station waveform service: relay settled"),
                   relaySettled(std::move(waiter), done));
    co_await waitAtMost(clock, done, ms, [done] { done->resolve(); });
}

}  // namespace

StationWaveformService::StationWaveformService(std::unique_ptr<CatalogFeed> feed,
                                               QString stationCode, Clock& clock, QObject* parent)
    : QObject(parent),
      m_feed(std::move(feed)),
      m_stationCode(std::move(stationCode)),
      m_clock(clock) {}

StationWaveformService::~StationWaveformService() {
    dispose();
}

QCoro::Task<std::optional<StationWaveformFrame>> StationWaveformService::fetch(bool keepConnected) {
    if (m_disposed) {
        co_return std::nullopt;
    }
    const AliveGuard alive(this);
    try {
        connectStream();
        // The stream may have delivered a frame while connecting, in which case there is nothing
        // to wait for.
        if (m_clock.nowMs() >= m_validUntil) {
            // An earlier event may have used up the waiter, so an open stream gets a new one.
            // Without a stream, as during the retry pause, nothing would settle it and the fetch
            // goes on without waiting.
            if (m_subscription && !m_waiter) {
                m_waiter = Deferred<void>::create();
            }
            if (m_waiter) {
                co_await waitForSignal(m_clock, m_waiter, kFrameWaitMs);
                if (!alive) {
                    co_return std::nullopt;
                }
            }
        }
        std::optional<StationWaveformFrame> answer;
        // Checked again because the wait also ends on a refusal, a closed stream or the time
        // limit. The answer must be taken before pause, which ends the frame's validity.
        if (m_clock.nowMs() < m_validUntil) {
            answer = m_latestFrame;
        }
        if (!keepConnected) {
            pause();
        }
        co_return answer;
    } catch (...) {
        if (!keepConnected && alive) {
            pause();
        }
        throw;
    }
}

void StationWaveformService::pause() {
    // Raised before the subscription goes, so a late callback of the old stream is ignored. The
    // signal at the end releases fetches that are still waiting.
    ++m_generation;
    m_subscription.reset();
    m_validUntil = 0;
    m_retryNotBeforeMs = 0;
    signal();
}

void StationWaveformService::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    pause();
    m_feed->dispose();
}

void StationWaveformService::connectStream() {
    if (m_subscription || m_clock.nowMs() < m_retryNotBeforeMs) {
        return;
    }
    const qint64 generation = ++m_generation;
    // Made before the subscription, so an event that arrives during its construction already finds
    // a waiter to settle.
    m_waiter = Deferred<void>::create();
    m_lastResourceRefused = false;
    // The stream may yield or end before the subscription is made; its handlers see to that.
    auto subscription = std::make_unique<ResourceSubscription>(
        m_feed, QStringLiteral("waveform.knet.") + m_stationCode,
        [this, generation](const FeedResource& resource) { onResource(generation, resource); },
        [this, generation](std::exception_ptr failure) { onClosed(generation, failure); });
    // A stream that ended during construction has already been through onClosed; storing it would
    // block later reconnects. The generation differs if a pause came in between.
    if (!subscription->ended() && generation == m_generation) {
        m_subscription = std::move(subscription);
    }
}

void StationWaveformService::onClosed(qint64 generation, std::exception_ptr failure) {
    if (generation != m_generation) {
        return;
    }
    m_subscription.reset();
    QString code = QStringLiteral("feed_connection_failed");
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& error) {
            code = error.error;
        } catch (...) {
            // Any other failure of the stream is a failed connection.
        }
    } else if (m_lastResourceRefused && m_lastError) {
        code = *m_lastError;
    }
    // With other codes the held frame stays valid until its own expiry, so a brief loss of
    // connection does not blank the view.
    if (dropsFrame(code)) {
        m_validUntil = 0;
    }
    m_lastError = code;
    // A stream closed at 10,000 ms is not reopened by a fetch at 12,999 ms, but is by one at
    // 13,000 ms.
    m_retryNotBeforeMs = m_clock.nowMs() + kRetryMs;
    signal();
}

void StationWaveformService::onResource(qint64 generation, const FeedResource& resource) {
    if (generation != m_generation) {
        return;
    }
    try {
        readFrame(resource);
        return;
    } catch (const CloudError& error) {
        m_lastError = error.error;
    } catch (...) {
        m_lastError = QStringLiteral("feed_invalid_frame");
    }
    // The stream stays open after a refusal, but the held frame is invalid at once; a later
    // accepted frame undoes both marks.
    m_lastResourceRefused = true;
    m_validUntil = 0;
    signal();
}

void StationWaveformService::readFrame(const FeedResource& resource) {
    if (m_clock.nowMs() >= resource.expiresAt) {
        throw CloudError(QStringLiteral("feed_denied"));
    }
    if (!resource.data || !resource.data->is_object()) {
        throw InvalidFrame();
    }
    // Both parts are read before any state changes, so a malformed frame leaves the trace and the
    // phases untouched.
    const qint64 at = frameTime(*resource.data);
    const std::array<std::optional<double>, 7> values = frameValues(*resource.data);
    // An older frame is dropped without a signal, so a waiting fetch keeps waiting.
    if (at < m_lastFrameAt) {
        return;
    }
    // A repeat of the same second renews the frame and its expiry below but adds no second to the
    // trace, which would move the phases twice.
    if (at > m_lastFrameAt) {
        std::array<std::optional<double>, kBandCount> bands;
        std::copy(values.begin() + 1, values.end(), bands.begin());
        synthesize(at, values[0], bands);
        m_lastFrameAt = at;
    }
    const QString observedAt = jstClock(at);
    m_lastObserved = observedAt + QStringLiteral(" JST");
    m_lastError.reset();
    m_lastResourceRefused = false;
    m_validUntil = resource.expiresAt;
    std::optional<double> pga;
    if (values[0]) {
        // The feed sends log10 of the value: 2 becomes 100 gal.
        pga = std::pow(10.0, *values[0]);
    }
    m_latestFrame = StationWaveformFrame{observedAt, pga, values[0].has_value()};
    signal();
}

// Adds up the audible bands for one second, then scales the sum by its own peak and by a gain that
// steps from the previous PGA to this one. Phases are in seconds, not radians.
void StationWaveformService::synthesize(qint64 atMs, std::optional<double> pgaLog,
                                        const std::array<std::optional<double>, 6>& bands) {
    std::array<double, SynthSecond::kSamples> samples{};
    for (int k = 0; k < kBandCount; ++k) {
        const std::optional<double>& value = bands[k];
        // Needs the previous second's value, so it must run before that value is replaced at the
        // end of the loop.
        const bool bothQuiet = isQuiet(value) && isQuiet(m_lastBandValues[k]);
        double phase = m_bandPhases[k];
        // The slow bands run on across seconds; the fast ones complete whole cycles in each
        // second and move on by an eighth of a second while they are weak.
        switch (k) {
            // One period of 0.125 Hz lasts 8 s, so the phase steps 6, 7, 0 and the sine continues
            // across the second. Two quiet seconds in a row restart it at 0.
            case 0:
                phase += 1.0;
                if (phase > 7.0) {
                    phase -= 8.0;
                }
                if (bothQuiet) {
                    phase = 0.0;
                }
                break;
            // The same with a period of 4 s: 2, 3, 0.
            case 1:
                phase += 1.0;
                if (phase > 3.0) {
                    phase -= 4.0;
                }
                if (bothQuiet) {
                    phase = 0.0;
                }
                break;
            case 2:
                phase += 1.0;
                if (phase >= 2.0) {
                    phase = 0.0;
                }
                if (bothQuiet) {
                    // The next second that is not quiet adds 1 and so begins at 0.5, a crest of
                    // the 0.5 Hz sine.
                    phase = -0.5;
                }
                break;
            default:
                // At 1, 2 and 4 Hz a second holds whole cycles, so an unchanged phase joins up
                // without a jump. A missing value leaves the phase alone.
                if (value && *value < kQuietFastBand) {
                    phase += 0.125;
                }
                if (phase >= 8.0) {
                    phase -= 8.0;
                }
                break;
        }
        m_bandPhases[k] = phase;
        if (value && *value > kAudibleBand) {
            const double hz = kBandHz[k];
            const double amplitude = bandWeight(hz) * std::pow(10.0, *value);
            for (int j = 0; j < SynthSecond::kSamples; ++j) {
                samples[j] +=
                    amplitude * std::sin(2.0 * std::numbers::pi * hz * (j / 16.0 + phase));
            }
        }
        m_lastBandValues[k] = value;
    }

    double peak = 0.0;
    for (double sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    // If one of the two PGA values is missing, the other serves for both ends and the envelope is
    // level. With neither, or with no audible band, the gains stay 0 and the second is flat.
    const std::optional<double> from = m_lastPgaLog ? m_lastPgaLog : pgaLog;
    const std::optional<double> to = pgaLog ? pgaLog : m_lastPgaLog;
    std::array<double, 4> gains{};
    if (peak > 0.0 && from && to) {
        for (int q = 0; q < 4; ++q) {
            // Interpolates the logarithms: from 0 to 2 the quarters get 0.5, 1, 1.5 and 2, which
            // is about 3.2, 10, 31.6 and 100 gal before dividing by the peak.
            const double quarterLog = ((3 - q) * *from + (q + 1) * *to) / 4.0;
            gains[q] = std::pow(10.0, quarterLog) / peak;
        }
    }
    // Samples 0..4 take the first quarter's gain, then four samples each quarter.
    for (int j = 0; j < SynthSecond::kSamples; ++j) {
        // Sample 5 gives (5 - 1) / 4 = 1 and sample 16 gives 3, the last quarter.
        samples[j] *= gains[j <= 4 ? 0 : (j - 1) / 4];
    }
    // A missing PGA is stored as well, so the second after a gap starts from its own value, not
    // from one before the gap.
    m_lastPgaLog = pgaLog;

    m_secondsHistory.append(SynthSecond{QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC), samples});
    if (m_secondsHistory.size() > kMaxSeconds) {
        m_secondsHistory.removeFirst();
    }
}

void StationWaveformService::signal() {
    // Detached before it is settled, because a resumed fetch may set a new waiter that must not be
    // lost.
    if (const std::shared_ptr<Deferred<void>> waiter = std::exchange(m_waiter, nullptr)) {
        waiter->resolve();
    }
}

}  // namespace varnek
