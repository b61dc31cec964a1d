/*
 * Turns settings and credentials into a running realtime subscription, and what that delivers into
 * feed callbacks. Configuring or binding leads to a contract check, whose result sets the accepted
 * kinds and opens or closes the socket; a failed check arms a timer that runs the same check
 * again. Incoming telegrams take two paths: EEW telegrams are parsed at once and filtered by the
 * sequencer, while bulletins go through the parse queue into the document stores. The arbiter
 * holds the flags these steps share, and the generation counter raised by abandonWork() tells a
 * resumed check that its settings are outdated.
 */
#include "services/dmdata/dmdata_live_gateway.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "models/tsunami_series.h"
#include "net/network_http_client.h"
#include "services/dmdata/dmdata_socket.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcDmdataGateway, "varnek.dmdata")

QString documentKey(const DmdataTelegram& telegram) {
    return QStringLiteral("dmdata:") + telegram.id;
}

DmdataCapabilities capabilitiesOf(const QList<DmdataContract>& contracts) {
    std::vector<nlohmann::json> kinds;
    kinds.reserve(static_cast<std::size_t>(contracts.size()));
    for (const DmdataContract& contract : contracts) {
        kinds.push_back(contract.toCapabilitiesJson());
    }
    return DmdataCapabilities::fromContracts(kinds);
}

}  // namespace

// The initialisers depend on the member order in the header: m_auth takes m_http, and m_api keeps
// a reference to m_auth, so both must be declared before their users.
DmdataLiveGateway::DmdataLiveGateway(Clock& clock, DmdataHosts hosts, DmdataCredentialStore store,
                                     FeedCallback onFeed, StatusCallback onStatus)
    : m_clock(clock),
      m_onFeed(std::move(onFeed)),
      m_onStatus(std::move(onStatus)),
      m_socketTls(hosts.tls),
      m_http(std::make_shared<NetworkHttpClient>(hosts.tls)),
      m_auth(clock, m_http, hosts.authBase, std::move(store)),
      m_api(clock, m_auth, m_http, hosts.apiBase),
      m_parser(clock),
      m_parses(clock, [this](const DmdataParsedBulletin& parsed) { applyBulletin(parsed); }),
      m_retryTimer(clock.createTimer()) {
    // One failed check arms one retry; the next wait is set only when that retry has failed too,
    // so its length can grow.
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, [this] {
        startUnawaited(QStringLiteral("dmdata live gateway: ensure contracts and connect"),
                       ensureContractsAndConnect());
    });
}

DmdataLiveGateway::~DmdataLiveGateway() {
    // The timer and the queued parses are dropped before the socket is disposed of.
    abandonWork();
    stopSocket();
}

QCoro::Task<void> DmdataLiveGateway::initialize() {
    const AliveGuard alive(this);
    co_await m_auth.load();
    // The gateway may be destroyed while load() is suspended, so no member may be touched before
    // this test.
    if (!alive) {
        co_return;
    }
    m_arbiter.bound = m_auth.isBound();
    emitStatus();
}

QCoro::Task<void> DmdataLiveGateway::configure(bool enabled, bool takeoverEarthquake,
                                               bool takeoverEew, bool takeoverTsunami) {
    // Runs before the new flags are stored, so a check started under the old ones can no longer
    // act on them. An open socket stays up during a new check and is replaced or stopped by its
    // result.
    abandonWork();
    m_arbiter.enabled = enabled;
    m_arbiter.takeoverEarthquake = takeoverEarthquake;
    m_arbiter.takeoverEew = takeoverEew;
    m_arbiter.takeoverTsunami = takeoverTsunami;
    m_arbiter.bound = m_auth.isBound();
    if (enabled && m_arbiter.bound) {
        co_await ensureContractsAndConnect();
        co_return;
    }
    // Switched off or unbound: contracts are cleared along with the connection, so status() does
    // not show kinds from an earlier check.
    m_arbiter.connected = false;
    m_arbiter.clearContracts();
    stopSocket();
    m_message = QString::fromUtf8(m_arbiter.bound ? kDisabled : kUnbound);
    emitStatus();
}

QCoro::Task<void> DmdataLiveGateway::bindApiKey(const QString& apiKey) {
    const AliveGuard alive(this);
    co_await m_auth.bindApiKey(apiKey);
    if (!alive) {
        co_return;
    }
    co_await connectAfterBinding();
}

QCoro::Task<void> DmdataLiveGateway::completeOAuth(const DmdataOAuthSession& session,
                                                   const QString& code) {
    const AliveGuard alive(this);
    co_await m_auth.exchangeAuthorizationCode(session, code);
    if (!alive) {
        co_return;
    }
    co_await connectAfterBinding();
}

QCoro::Task<void> DmdataLiveGateway::connectAfterBinding() {
    abandonWork();
    m_arbiter.bound = true;
    // A fresh binding starts the waits again at 3 s instead of going on from the length the
    // earlier failures had reached.
    m_retryCount = 0;
    if (!m_arbiter.enabled) {
        // Bound while switched off: the status no longer says unbound.
        m_message = QString::fromUtf8(kDisabled);
        emitStatus();
        co_return;
    }
    co_await ensureContractsAndConnect();
}

QCoro::Task<void> DmdataLiveGateway::unbind() {
    // The socket goes before the credentials: nothing may run on a token being revoked.
    abandonWork();
    m_arbiter.bound = false;
    m_arbiter.connected = false;
    m_arbiter.clearContracts();
    stopSocket();
    const AliveGuard alive(this);
    co_await m_auth.unbind();
    if (!alive) {
        co_return;
    }
    m_message = QString::fromUtf8(kUnbound);
    m_lastError.reset();
    emitStatus();
}

DmdataStatus DmdataLiveGateway::status() const {
    DmdataStatus snapshot(m_arbiter);
    snapshot.message = m_message;
    snapshot.lastTelegramAt = m_lastTelegramAt;
    snapshot.lastError = m_lastError;
    snapshot.telegramCount = m_telegramCount;
    snapshot.contracts = m_contracts;
    return snapshot;
}

QList<TsunamiAlert> DmdataLiveGateway::tsunamiAlerts() const {
    QList<TsunamiAlert> alerts = tsunami_series::latestTsunamiReports(m_tsunamiDocuments.values());
    // Alerts with a warning come first, and within each group the newest issue time leads. Equal
    // entries keep the order they were handed over in.
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const TsunamiAlert& a, const TsunamiAlert& b) {
                         if (a.hasWarning() != b.hasWarning()) {
                             return a.hasWarning();
                         }
                         return a.issueTime > b.issueTime;
                     });
    return alerts;
}

QList<JmaXmlReport> DmdataLiveGateway::reports() const {
    QList<JmaXmlReport> newestFirst = m_reportDocuments.values();
    std::stable_sort(
        newestFirst.begin(), newestFirst.end(),
        [](const JmaXmlReport& a, const JmaXmlReport& b) { return a.reportTime > b.reportTime; });
    return newestFirst;
}

qint64 DmdataLiveGateway::contractRetryDelayMs(int retry) {
    // Retry 0 gives 3000 << 0 = 3000 ms and retry 4 gives 3000 << 4 = 48000 ms. Capping the shift
    // at 4 keeps later retries at 48000 and stops the shift from overflowing as the count grows,
    // so the 60000 bound is not reached.
    return std::clamp<qint64>(3'000 << std::min(retry, 4), 3'000, 60'000);
}

QCoro::Task<void> DmdataLiveGateway::ensureContractsAndConnect() {
    if (!m_arbiter.enabled || !m_arbiter.bound) {
        co_return;
    }
    m_retryTimer->stop();
    const AliveGuard alive(this);
    // Remembered before the first suspension; a different value afterwards means the settings or
    // the binding changed meanwhile.
    const quint64 generation = m_generation;
    m_message = QString::fromUtf8(kChecking);
    emitStatus();

    std::optional<QList<DmdataContract>> contracts;
    QString failure;
    // The error is only noted here, so that success and failure both pass the staleness test below
    // before any state changes.
    try {
        contracts = co_await m_api.fetchContracts();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The order matters: m_generation is a member and may be read only once the object is known to
    // be alive.
    if (!alive || generation != m_generation) {
        co_return;
    }
    if (!contracts) {
        m_lastError = failure;
        m_message = QString::fromUtf8(kRetrying);
        emitStatus();
        scheduleContractRetry();
        co_return;
    }
    m_contracts = *contracts;
    const DmdataCapabilities capabilities = capabilitiesOf(m_contracts);
    // Set before the socket starts, because handleTelegram() filters by these kinds.
    m_arbiter.contracted = capabilities;
    m_retryCount = 0;
    m_lastError.reset();
    const bool anyKind = capabilities.eew || capabilities.earthquake || capabilities.tsunami;
    m_message = QString::fromUtf8(anyKind ? kConnecting : kNothingContracted);
    emitStatus();
    if (anyKind) {
        startSocket(capabilities);
    } else {
        // A socket of an earlier check would go on receiving kinds no longer contracted.
        stopSocket();
    }
}

void DmdataLiveGateway::scheduleContractRetry() {
    // An already running timer is left alone, so one wait is not restarted or counted twice.
    if (!m_arbiter.enabled || !m_arbiter.bound || m_retryTimer->isActive()) {
        return;
    }
    // The count is raised after use: the first failure waits with 0, the second with 1, until a
    // successful check or a new binding resets it.
    m_retryTimer->start(contractRetryDelayMs(m_retryCount++));
}

void DmdataLiveGateway::startSocket(const DmdataCapabilities& capabilities) {
    // At most one socket is held, so the old one goes before its successor is created.
    stopSocket();
    m_socket = std::make_unique<DmdataSocket>(
        m_clock, m_api, capabilities,
        [this](const DmdataTelegram& telegram) { handleTelegram(telegram); },
        [this](const QString& text) {
            m_message = text;
            // The connected flag is read from the status text: it holds only while the text begins
            // with this prefix. Rewording that text in the socket without changing it here would
            // leave the flag false.
            m_arbiter.connected = text.startsWith(QStringView(u"已连接"));
            emitStatus();
        },
        m_socketTls);
    m_socket->start();
}

void DmdataLiveGateway::stopSocket() {
    if (m_socket) {
        m_socket->dispose();
        m_socket.reset();
    }
    m_arbiter.connected = false;
}

void DmdataLiveGateway::abandonWork() {
    // Raising the generation outdates suspended checks; the timer and the parse queue are stopped
    // directly.
    ++m_generation;
    m_retryTimer->stop();
    m_parses.clear();
}

void DmdataLiveGateway::handleTelegram(const DmdataTelegram& telegram) {
    if (!m_arbiter.enabled || !m_arbiter.bound) {
        return;
    }
    // Time and count are taken before the filters, so test telegrams and kinds without a contract
    // show in the status although they reach no feed.
    m_lastTelegramAt = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    ++m_telegramCount;
    if (telegram.test) {
        return;
    }
    const DmdataCapabilities& contracted = m_arbiter.contracted;
    // EEW telegrams skip the parse queue and are handled within this call. A kind without a
    // contract falls through both branches and is dropped.
    if (telegram.isEew() && contracted.eew) {
        handleEew(telegram);
    } else if ((telegram.isTsunami() && contracted.tsunami) ||
               (telegram.isEarthquakeInfo() && contracted.earthquake)) {
        m_parses.add(telegram);
    }
}

void DmdataLiveGateway::handleEew(const DmdataTelegram& telegram) {
    std::optional<EarthquakeEvent> event;
    try {
        event = m_parser.parseEew(telegram);
    } catch (const std::exception& error) {
        qCWarning(lcDmdataGateway)
            << "DMDATA telegram" << telegram.id << "did not parse:" << error.what();
        return;
    }
    // A telegram that parses to no event, or whose event the sequencer turns down, ends here
    // without a feed.
    if (event && m_sequencer.shouldAccept(*event)) {
        m_onFeed(DmdataFeed{.eew = std::move(event)});
    }
}

void DmdataLiveGateway::applyBulletin(const DmdataParsedBulletin& parsed) {
    if (parsed.failure) {
        qCWarning(lcDmdataGateway)
            << "DMDATA telegram" << parsed.telegram.id << "did not parse:" << *parsed.failure;
        return;
    }
    if (parsed.tsunami) {
        // Stored before the feed is built, so the list from tsunamiAlerts() already takes this
        // bulletin into account.
        m_tsunamiDocuments.put(documentKey(parsed.telegram), *parsed.tsunami);
        m_onFeed(DmdataFeed{.tsunamiAlerts = tsunamiAlerts()});
    } else if (parsed.earthquake) {
        m_reportDocuments.put(documentKey(parsed.telegram), parsed.earthquake->report);
        m_onFeed(DmdataFeed{.event = parsed.earthquake->event,
                            .tsunamiAlerts = tsunamiAlerts(),
                            .reports = reports()});
    }
}

void DmdataLiveGateway::emitStatus() {
    m_onStatus(status());
}

}  // namespace varnek
