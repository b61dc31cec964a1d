/*
 * Decides whether this process may show a station's waveform and, if so, builds the window. A
 * launch passes the station, token and access checks in that order, and the first that fails
 * answers a null window with an exit code. The same access check then serves the running window:
 * AccessWatch repeats it on a timer beside a deadline for the session's expiry. The watch owns the
 * API client that the feed refers to, so it is made before the feed and becomes a child of the
 * window.
 */
#include "app/station_waveform_mode.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <cstdio>
#include <exception>
#include <limits>

#include "app/station_waveform_app.h"
#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "clock/deadline_timer.h"
#include "config/data_dir.h"
#include "config/device_id_service.h"
#include "io/format_error.h"
#include "net/network_http_client.h"
#include "platform/first_input_line.h"
#include "platform/secrets/secure_store.h"
#include "services/account/cloud_account.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "services/cloud/cloud_policy.h"
#include "services/feed/catalog_feed.h"
#include "services/station_waveform/station_waveform_launch_request.h"

namespace varnek::station_waveform_app {

namespace {

Q_LOGGING_CATEGORY(lcWaveformMode, "varnek.station_waveform.mode")

constexpr qsizetype kTokenLength = 43;
// The range of dates: an expiry beyond it names no instant.
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000;

// 43 characters of base64url, nothing around them.
bool isWellFormedToken(const QString& line) {
    if (line.size() != kTokenLength) {
        return false;
    }
    for (const QChar c : line) {
        // Explicit ASCII ranges, since QChar's own letter and digit tests also accept other
        // scripts.
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                             (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The session's expiry in epoch ms while the service admits this build, the account and the
// waveform window; none when it does not. Fails as the requests fail, or with a format error
// for an answer without an integer expiry, or with ObjectGone when the client went before its
// first answer was taken up: the watch that owns it may go while that answer is on its way.
QCoro::Task<std::optional<qint64>> checkAccess(CloudApi& api, QString token,
                                               ServiceEndpoints endpoints, QObject* context) {
    // Watches the client rather than the context, which is null during the check at start-up.
    const AliveGuard alive(&api);
    CloudCall config;
    config.query = {{QStringLiteral("platform"), QString::fromLatin1(CloudApi::kPlatform)}};
    const nlohmann::json answer =
        co_await api.request(QStringLiteral("/v1/client-config"), std::move(config), context);
    // The second request uses the client again, so its life is checked here. After that request
    // only locals of this coroutine are read, and no further check is needed.
    if (!alive) {
        throw ObjectGone();
    }
    const CloudPolicy policy = CloudPolicy::fromJson(answer, endpoints);
    // A required build equal to this one is still admitted; only a higher one refuses.
    if (policy.minimumBuild > CloudApi::kBuildNumber) {
        qCInfo(lcWaveformMode) << "the service requires build" << policy.minimumBuild;
        co_return std::nullopt;
    }
    for (const QString& feature : {QStringLiteral("account"), QStringLiteral("waveform")}) {
        if (!policy.allows(feature)) {
            qCInfo(lcWaveformMode) << "the service has paused" << feature;
            co_return std::nullopt;
        }
    }
    CloudCall session;
    session.token = std::move(token);
    const nlohmann::json state =
        co_await api.request(QStringLiteral("/v1/accounts/session"), std::move(session), context);
    const auto expiresAt = state.find("expiresAt");
    if (expiresAt == state.end() || !expiresAt->is_number_integer()) {
        throw TypeError("the session answer has no integer expiresAt");
    }
    // An unsigned value must be tested before it is read as signed: 18446744073709551615 would
    // turn into -1 and pass the range test below.
    if (expiresAt->is_number_unsigned() &&
        expiresAt->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxDateMs)) {
        throw RangeError("the session expiry lies beyond the range of dates");
    }
    // Safe to narrow by now: an unsigned value is at most kMaxDateMs, and the other integers are
    // already held as signed. Whether the instant has passed is not tested here, so an old expiry
    // is returned like any other.
    const auto value = expiresAt->get<std::int64_t>();
    if (value > kMaxDateMs || value < -kMaxDateMs) {
        throw RangeError("the session expiry lies beyond the range of dates");
    }
    co_return value;
}

// While the window runs: ends the process at the session's expiry, and checks access again
// every 120 s. Owns the API client that the window's feed uses.
class AccessWatch : public QObject {
public:
    // The exit function and endpoints are copied and the clock is bound directly, so the watch
    // does not depend on the WaveformProcess, which goes when the start-up coroutine ends. The
    // expiry timer is started among the initializers and uses m_clock and m_exit, so those two
    // must stay declared before it.
    AccessWatch(std::unique_ptr<CloudApi> api, QString token, qint64 expiresAtMs,
                WaveformProcess& process)
        : m_api(std::move(api)),
          m_token(std::move(token)),
          m_clock(process.clock),
          m_endpoints(process.endpoints),
          m_exit(process.exit),
          m_expiry(startDeadlineTimer(m_clock, expiresAtMs,
                                      [this] {
                                          qCInfo(lcWaveformMode) << "the session has expired";
                                          m_exit(0);
                                      })),
          m_recheck(m_clock.createTimer()) {
        // Repeats until the watch goes. The first tick comes after a full interval, as the check
        // at start-up has only just passed.
        m_recheck->setSingleShot(false);
        connect(m_recheck.get(), &ClockTimer::timeout, this, [this] {
            startUnawaited(QStringLiteral("station waveform app: recheck"), recheck());
        });
        m_recheck->start(kRecheckMs);
    }

    CloudApi& api() { return *m_api; }

private:
    QCoro::Task<void> recheck() {
        const AliveGuard alive(this);
        try {
            // Token and endpoints are passed by value, so the suspended check keeps its own copies
            // should the watch be destroyed meanwhile.
            const std::optional<qint64> admitted =
                co_await checkAccess(*m_api, m_token, m_endpoints, this);
            // m_exit is a member, so it may be touched after the wait only while the watch lives.
            // The expiry in the answer is tested for presence alone; the deadline set at the start
            // stays.
            if (alive && !admitted) {
                qCInfo(lcWaveformMode) << "access withdrawn";
                m_exit(0);
            }
        } catch (const CloudError& error) {
            qCInfo(lcWaveformMode).noquote() << "access check refused:" << error.error;
            // The network may come back; any other refusal ends the window.
            if (alive && error.error != QLatin1String("network")) {
                m_exit(0);
            }
        } catch (const std::exception& error) {
            qCInfo(lcWaveformMode) << "access check failed:" << error.what();
        }
    }

    std::unique_ptr<CloudApi> m_api;
    QString m_token;
    Clock& m_clock;
    ServiceEndpoints m_endpoints;
    std::function<void(int)> m_exit;
    std::unique_ptr<ClockTimer> m_expiry;
    std::unique_ptr<ClockTimer> m_recheck;
};

// Logs the reason, which the exit code alone does not tell, and answers without a window.
WaveformStart refused(int exitCode, const char* why) {
    qCInfo(lcWaveformMode) << "waveform window not started:" << why;
    return WaveformStart{nullptr, exitCode};
}

}  // namespace

// Wires waveform mode to the real process. QCoreApplication::exit only asks the event loop to
// finish, so code following a call of exit still runs.
WaveformProcess WaveformProcess::current() {
    return WaveformProcess{
        .clock = Clock::system(),
        .endpoints = ServiceEndpoints::current(),
        .store = SecureStore::platform(),
        .identities = std::make_shared<DeviceIdService>(),
        .readTokenLine =
            [](qint64 limitMs) { return readFirstInputLine(stdin, Clock::system(), limitMs); },
        .initializeDataDir = &DataDir::initialize,
        .exit = [](int exitCode) { QCoreApplication::exit(exitCode); },
    };
}

QCoro::Task<WaveformStart> runStationWaveformApp(QStringList arguments) {
    return runStationWaveformApp(std::move(arguments), WaveformProcess::current());
}

// Takes the process by value, so that its functions and endpoints live in the coroutine frame
// across every wait. The checks that need no network come first.
QCoro::Task<WaveformStart> runStationWaveformApp(QStringList arguments, WaveformProcess process) {
    const StationWaveformLaunchRequest request = StationWaveformLaunchRequest::parse(arguments);
    if (!request.station.supportsWaveform()) {
        co_return refused(kExitUnusableRequest, "no K-NET station");
    }
    const std::optional<QString> line = co_await process.readTokenLine(kTokenWaitMs);
    if (!line) {
        co_return refused(kExitUnusableRequest, "no token line");
    }
    if (!isWellFormedToken(*line)) {
        co_return refused(kExitUnusableRequest, "malformed token");
    }
    const QString token = *line;
    // Reached only with a usable station and token, so a launch refused earlier leaves the data
    // directory uninitialized.
    co_await process.initializeDataDir();

    auto api = std::make_unique<CloudApi>(
        process.clock, process.endpoints.serviceBase,
        std::make_unique<NetworkHttpClient>(process.endpoints.tlsConfiguration()),
        process.identities);
    // Stays empty when the service does not admit the user and when the check throws; both end
    // with kExitAccessRefused.
    std::optional<qint64> expiresAtMs;
    try {
        // No context object exists yet; the client belongs to this frame, which waits for the
        // answer.
        expiresAtMs = co_await checkAccess(*api, token, process.endpoints, nullptr);
    } catch (const CloudError& error) {
        qCInfo(lcWaveformMode).noquote() << "access check refused:" << error.error;
    } catch (const std::exception& error) {
        qCInfo(lcWaveformMode) << "access check failed:" << error.what();
    }
    if (!expiresAtMs) {
        co_return refused(kExitAccessRefused, "access refused");
    }

    // Moving the unique_ptr leaves the client at the same address, and the feed below reaches it
    // through the watch. The expiry and recheck timers run from here on.
    auto* watch = new AccessWatch(std::move(api), token, *expiresAtMs, process);
    std::unique_ptr<CatalogFeed> feed = CloudAccount::waveformProcessFeed(
        watch->api(), process.clock, process.endpoints, token, process.store);
    // The closure copies the exit function, because process is gone by the time the user closes
    // the window.
    auto window = std::make_unique<StationWaveformApp>(
        request.station, std::move(feed), [exit = process.exit] { exit(0); }, process.clock);
    // Goes with the window, after its view and so after the feed that uses its client.
    watch->setParent(window.get());
    co_return WaveformStart{std::move(window), 0};
}

}  // namespace varnek::station_waveform_app
