/*
 * Turns the service's client-config answer into the published CloudState and keeps that state
 * usable between runs and offline. A refresh goes through one shared flight to fetch(), which
 * hands a parsed policy to accept() or any failure to refuse(); each of them publishes a new state
 * before touching the disk. Three small files carry the policy, the restriction and the reported
 * device id to the next start, and a failed write of one is only logged. Coroutines hold an
 * AliveGuard and test it after a wait, because the controller may be destroyed while a request is
 * pending.
 */
#include "services/account/cloud_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSysInfo>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "config/app_version.h"
#include "config/data_dir.h"
#include "io/atomic_file.h"
#include "io/json/utf8_json.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcPolicy, "varnek.cloud.policy")

bool isRefusal(const CloudError& error) {
    // Only these two codes restrict the device. Any other CloudError, such as a failed connection,
    // leaves an earlier restriction as it was.
    return error.error == QLatin1String("ip_blocked") ||
           error.error == QLatin1String("device_blocked");
}

// Parses the cache with the same CloudPolicy::fromJson and endpoints as a fresh answer, so a file
// edited or damaged on disk gets the same checks. A missing or malformed file gives none.
std::optional<CloudPolicy> readCachedPolicy(const QString& path,
                                            const ServiceEndpoints& endpoints) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        return CloudPolicy::fromJson(
            utf8_json::decodeObject(file.readAll(), CloudController::kPolicyFile), endpoints);
    } catch (const std::exception& error) {
        qCInfo(lcPolicy) << "cached policy ignored:" << error.what();
        return std::nullopt;
    }
}

}  // namespace

CloudController::CloudController(CloudApi& api, QString dataFolder, ServiceEndpoints endpoints,
                                 QObject* parent)
    : Notifier(std::make_shared<const CloudState>(), parent),
      m_api(api),
      m_dataFolder(std::move(dataFolder)),
      m_endpoints(std::move(endpoints)) {}

CloudController::~CloudController() {
    // Whoever still waits for the request in flight is let go. The request itself is made
    // with this controller as its context: it is aborted as this goes, and its coroutine
    // ends on the next turn of the loop without publishing anything.
    if (m_inFlight) {
        m_inFlight->resolve();
    }
}

QString CloudController::osVersionText() {
    return QSysInfo::prettyProductName().left(kMaxOsVersionLength);
}

// Names the processor the program was built for, not the machine's own: an x86_64 build running
// under emulation still reports "x64". Names outside the two mapped ones pass through in lower
// case.
QString CloudController::architectureText() {
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("x86_64")) {
        return QStringLiteral("x64");
    }
    if (cpu == QLatin1String("i386")) {
        return QStringLiteral("ia32");
    }
    return cpu.toLower();
}

QCoro::Task<void> CloudController::initialize() {
    // A failed request sets checked as well, so after one only refresh() asks the service again.
    if (state()->checked) {
        co_return;
    }
    const std::optional<CloudPolicy> cached = readCachedPolicy(file(kPolicyFile), m_endpoints);
    const bool marked = QFileInfo::exists(file(kRestrictionFile));
    setState(CloudState{.policy = cached.value_or(CloudPolicy{}),
                        .checked = false,
                        .online = false,
                        .restricted = marked});
    co_await refresh();
}

QCoro::Task<void> CloudController::refresh() {
    if (!m_inFlight) {
        m_inFlight = Deferred<void>::create();
        startUnawaited(QStringLiteral("cloud controller: run fetch"), runFetch(m_inFlight));
    }
    // The local copy keeps the Deferred alive through the wait, since runFetch() drops the member
    // before it resolves.
    const std::shared_ptr<Deferred<void>> flight = m_inFlight;
    co_await flight->wait();
}

QCoro::Task<void> CloudController::runFetch(std::shared_ptr<Deferred<void>> done) {
    const AliveGuard alive(this);
    co_await fetch();
    // The member is cleared before the waiters wake, so one that calls refresh() again starts a
    // new request instead of joining the finished one.
    if (alive && m_inFlight == done) {
        m_inFlight.reset();
    }
    done->resolve();
}

QCoro::Task<void> CloudController::fetch() {
    const AliveGuard alive(this);
    nlohmann::json answer;
    std::optional<CloudPolicy> policy;
    bool blocked = false;
    bool insecure = false;
    try {
        CloudCall call;
        call.query = {{QStringLiteral("platform"), QString::fromLatin1(CloudApi::kPlatform)}};
        const QString path = QStringLiteral("/v1/client-config");
        answer = co_await m_api.request(path, std::move(call), this);
        // Parsing reads m_endpoints, which is gone if the controller was destroyed during the
        // request.
        if (alive) {
            policy = CloudPolicy::fromJson(answer, m_endpoints);
        }
    } catch (const CloudError& error) {
        blocked = isRefusal(error);
        insecure = error.error == QLatin1String("insecure_connection");
    } catch (const std::exception& error) {
        // An invalid answer counts as a failed request.
        qCInfo(lcPolicy) << "client policy refused:" << error.what();
    }
    if (!alive) {
        co_return;
    }
    if (policy) {
        accept(answer, std::move(*policy));
    } else {
        refuse(blocked, insecure);
    }
}

// Lifts any restriction, in the state and on disk. The raw answer is cached rather than the parsed
// policy, so the next start can parse it again.
void CloudController::accept(const nlohmann::json& answer, CloudPolicy policy) {
    setState(CloudState{
        .policy = std::move(policy), .checked = true, .online = true, .restricted = false});
    startUnawaited(QStringLiteral("cloud controller: report device"), reportDevice());
    QFile::remove(file(kRestrictionFile));
    if (const auto error =
            atomic_file::write(file(kPolicyFile), QByteArray::fromStdString(answer.dump()))) {
        qCInfo(lcPolicy) << "policy not cached:" << *error;
    }
}

// Keeps the policy already in force. A restriction sticks until accept() lifts it: after a
// refusal, a plain timeout gives false || true, still restricted. The insecure flag describes the
// latest request alone.
void CloudController::refuse(bool blocked, bool insecure) {
    const CloudState& current = *state();
    setState(CloudState{.policy = current.policy,
                        .checked = true,
                        .online = false,
                        .restricted = blocked || current.restricted,
                        .insecure = insecure});
    // Only the marker's existence counts at the next start; its text is not read.
    if (blocked) {
        if (const auto error =
                atomic_file::write(file(kRestrictionFile), QByteArrayLiteral("restricted"))) {
            qCInfo(lcPolicy) << "restriction marker not written:" << *error;
        }
    }
}

QCoro::Task<void> CloudController::reportDevice() {
    if (m_reported || m_reporting) {
        co_return;
    }
    // Set before the first wait, so another good answer arriving meanwhile cannot start a second
    // report.
    m_reporting = true;
    const AliveGuard alive(this);
    try {
        const DeviceIdentity device = co_await m_api.identity();
        if (!alive) {
            co_return;
        }
        const QByteArray id = device.deviceId.toUtf8();
        QFile reported(file(kDeviceReportedFile));
        // The stored id must equal the current one, so a data folder that holds another device's
        // id does not suppress the report. This early return has to clear m_reporting itself.
        if (reported.open(QIODevice::ReadOnly) && reported.readAll() == id) {
            m_reported = true;
            m_reporting = false;
            co_return;
        }
        nlohmann::ordered_json body;
        body["id"] = id.toStdString();
        body["platform"] = CloudApi::kPlatform;
        body["osVersion"] = osVersionText().toStdString();
        body["architecture"] = architectureText().toStdString();
        body["appVersion"] = AppVersion::number().toStdString();
        body["build"] = CloudApi::kBuildNumber;
        CloudCall call;
        call.method = "POST";
        call.body = std::move(body);
        const QString path = QStringLiteral("/v1/devices/first-launch");
        co_await m_api.request(path, std::move(call), this);
        if (!alive) {
            co_return;
        }
        // Set before the write: if recording fails, this run still does not report twice, but the
        // next start will.
        m_reported = true;
        if (const auto error = atomic_file::write(file(kDeviceReportedFile), id)) {
            qCInfo(lcPolicy) << "reported device not recorded:" << *error;
        }
    } catch (const std::exception& error) {
        // Tried again after the next successful policy request.
        qCInfo(lcPolicy) << "first-launch report failed:" << error.what();
    }
    if (alive) {
        m_reporting = false;
    }
}

QString CloudController::file(const char* name) const {
    return DataDir::join(m_dataFolder, QString::fromLatin1(name));
}

}  // namespace varnek
