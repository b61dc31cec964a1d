/*
 * Keeps one account session: it signs in, remembers the session in secure storage, restores it
 * later, and ends it on expiry, refusal or logout. Sign-in answers go through accept, which puts
 * token, expiry timer and profile in place before it writes the stored record. Requests that need
 * the session go through authorized, which clears it when the service calls it expired. Other
 * methods can run while one waits, so sign-ins and clears raise m_generation and tokens are
 * compared after a wait, which lets late answers be dropped. Storage is not read on construction;
 * restore has to be called for that.
 */
#include "services/cloud_account.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/clock.h"
#include "io/format_error.h"
#include "io/json_members.h"
#include "io/utf8_json.h"
#include "net/deferred.h"
#include "services/account/installation_key.h"
#include "services/account/secure_storage_chain.h"
#include "services/cloud_api.h"
#include "services/cloud_error.h"
#include "services/feed/catalog_encoding.h"
#include "services/station_waveform/station_waveform_launcher.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcAccount, "varnek.cloud.account")

const QString kAccountsPath = QStringLiteral("/v1/accounts/");

QString sessionKey() {
    return QString::fromLatin1(CloudAccount::kSessionKey);
}

QString installationKeyName() {
    return QString::fromLatin1(CloudAccount::kInstallationKey);
}

[[noreturn]] void failStorage() {
    throw CloudError(QStringLiteral("session_storage_failed"));
}

// An exception_ptr can only be examined by throwing it again, so failure must not be null.
// Exceptions of other types count as no match.
bool isCloudError(const std::exception_ptr& failure, const char* code) {
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        return error.error == QLatin1String(code);
    } catch (...) {
        return false;
    }
}

// The key of the store, or a new one written there first. A key that cannot
// be kept is not handed out: the next run would make another one.
QCoro::Task<std::shared_ptr<const InstallationKey>> loadOrCreateKey(
    std::shared_ptr<SecureStorageChain> storage) {
    const SecureStore::Result stored = co_await storage->read(installationKeyName());
    // Unavailable is kept apart from NotFound: generating a key while the store merely cannot be
    // read could replace the key that a remembered session is bound to.
    if (stored.status == SecureStore::Status::Unavailable) {
        failStorage();
    }
    if (stored.status == SecureStore::Status::Ok) {
        QByteArray seed = catalogBytes(stored.value.toLatin1(), InstallationKey::kSeedSize);
        auto key = std::make_shared<const InstallationKey>(InstallationKey::fromSeed(seed));
        seed.fill('\0');
        co_return key;
    }
    auto key = std::make_shared<const InstallationKey>(InstallationKey::generate());
    const SecureStore::Result written =
        co_await storage->write(installationKeyName(), catalogBase64(key->seed().view()));
    if (written.status != SecureStore::Status::Ok) {
        failStorage();
    }
    co_return key;
}

// Runs as a task nobody awaits, so every outcome, exceptions included, has to end up in the
// Deferred. Otherwise callers waiting in installationKey would never resume.
QCoro::Task<void> settleKey(
    std::shared_ptr<SecureStorageChain> storage,
    std::shared_ptr<Deferred<std::shared_ptr<const InstallationKey>>> into) {
    try {
        into->resolve(co_await loadOrCreateKey(std::move(storage)));
    } catch (...) {
        into->fail(std::current_exception());
    }
}

struct StoredSession {
    QString token;
    qint64 expiresAtMs = 0;
};

// The remembered session, or none when the record is not one.
std::optional<StoredSession> storedSession(const QString& record) {
    try {
        const nlohmann::json object = utf8_json::decodeObject(record.toUtf8(), "session record");
        return StoredSession{json_members::requireText(object, "token"),
                             json_members::requireInteger(object, "expiresAt")};
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

CloudCall callOf(QByteArray method, std::optional<nlohmann::ordered_json> body,
                 std::optional<QString> token) {
    CloudCall call;
    call.method = std::move(method);
    call.body = std::move(body);
    call.token = std::move(token);
    return call;
}

// storedSession reads this record back, so member names and types must stay in step in both
// places. A record it cannot read makes restoreStored clear the session.
QString sessionRecord(const QString& token, qint64 expiresAtMs) {
    nlohmann::ordered_json record;
    record["token"] = token.toStdString();
    record["expiresAt"] = expiresAtMs;
    return QString::fromStdString(record.dump());
}

// A feed client that carries nothing, until the feed client is wired in.
class ClosedCatalogFeed final : public CatalogFeed {
public:
    // A co_return without any co_yield ends the sequence at its first step, so a reader's loop
    // finishes at once instead of waiting for updates.
    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    void dispose() override {}
};

}  // namespace

CloudAccount::CloudAccount(CloudApi& api, Clock& clock, std::shared_ptr<SecureStore> store,
                           StationWaveformLauncher* launcher, QObject* parent)
    : Notifier(std::make_shared<const std::optional<CloudProfile>>(), parent),
      m_api(api),
      m_clock(clock),
      m_storage(std::make_shared<SecureStorageChain>(std::move(store))),
      m_launcher(launcher ? *launcher : StationWaveformLauncher::instance()) {}

CloudAccount::~CloudAccount() = default;

void CloudAccount::dispose() {
    m_disposed = true;
    m_expiry.reset();
}

QCoro::Task<std::shared_ptr<const InstallationKey>> CloudAccount::installationKey() {
    // The first caller starts the load and later callers share its result. Two separate loads on
    // an empty store would each generate a key, and the later write would replace the one already
    // handed out.
    if (!m_installationKey) {
        m_installationKey = KeyResult::create();
        settleKey(m_storage, m_installationKey);
    }
    // The local pointer keeps the shared result alive during the wait, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<KeyResult> key = m_installationKey;
    co_return co_await key->wait();
}

QCoro::Task<nlohmann::json> CloudAccount::captcha() {
    co_return co_await m_api.request(kAccountsPath + QStringLiteral("captcha"));
}

// Gives the challenge text when the service asks for a second step, which verifyLogin then
// completes. None is returned after an accepted sign-in, but also when the answer was dropped for
// a newer attempt or because this object is gone, so none alone does not prove that a session
// exists.
QCoro::Task<std::optional<QString>> CloudAccount::authenticate(QString username, QString password,
                                                               QString captchaId,
                                                               QString captchaCode,
                                                               int rememberDays,
                                                               bool registration) {
    const QPointer<CloudAccount> self(this);
    // Taken before the first wait, so attempts are numbered in the order they start. With
    // m_generation at 4 this attempt holds 5; if clear runs before the answer arrives, the counter
    // becomes 6 and accept drops the answer. Raising it also makes a restore under way give up.
    const qint64 generation = ++m_generation;
    const std::shared_ptr<const InstallationKey> key = co_await installationKey();
    // The request below goes through a member, so this object must still exist after the wait for
    // the key.
    if (!self) {
        co_return std::nullopt;
    }
    nlohmann::ordered_json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    body["captchaId"] = captchaId.toStdString();
    body["captchaCode"] = captchaCode.toStdString();
    body["rememberDays"] = rememberDays;
    body["feedKey"] = catalogBase64(key->publicKey()).toStdString();
    const nlohmann::json answer = co_await m_api.request(
        kAccountsPath + (registration ? QStringLiteral("register") : QStringLiteral("login")),
        callOf("POST", std::move(body), std::nullopt));
    if (const auto challenge = answer.find("challenge");
        challenge != answer.end() && challenge->is_string()) {
        co_return QString::fromStdString(challenge->get<std::string>());
    }
    if (self) {
        co_await accept(answer, rememberDays, generation);
    }
    co_return std::nullopt;
}

// Second step of a sign-in that authenticate answered with a challenge. It counts as an attempt of
// its own and takes a new generation number. rememberDays is not sent here; it only tells accept
// whether to store the session.
QCoro::Task<void> CloudAccount::verifyLogin(QString challenge, QString code, int rememberDays) {
    const QPointer<CloudAccount> self(this);
    const qint64 generation = ++m_generation;
    nlohmann::ordered_json body;
    body["challenge"] = challenge.toStdString();
    body["code"] = code.toStdString();
    const nlohmann::json answer =
        co_await m_api.request(kAccountsPath + QStringLiteral("login/verify"),
                               callOf("POST", std::move(body), std::nullopt));
    if (self) {
        co_await accept(answer, rememberDays, generation);
    }
}

QCoro::Task<void> CloudAccount::accept(nlohmann::json answer, int rememberDays, qint64 generation) {
    if (!alive() || m_generation != generation) {
        co_return;
    }
    // Everything is read before anything changes, so a bad answer signs nobody in.
    const QString token = json_members::requireText(answer, "token");
    const qint64 expiresAtMs = json_members::requireInteger(answer, "expiresAt");
    CloudProfile profile = CloudProfile::fromJson(answer);

    // The session takes effect in memory before storage is touched. If the write below fails, the
    // caller gets "session_storage_failed" while the user stays signed in for this run.
    m_token = token;
    scheduleExpiry(expiresAtMs);
    m_settled = true;
    setState(std::optional(std::move(profile)));

    const QPointer<CloudAccount> self(this);
    const std::shared_ptr<SecureStorageChain> storage = m_storage;
    // With rememberDays 0 the stored record is removed, so a session remembered from an earlier
    // sign-in does not return at the next start. Any other value, such as 30, writes the new
    // record; when it ends is decided by expiresAt, not by this number.
    const SecureStore::Result stored =
        rememberDays != 0 ? co_await storage->write(sessionKey(), sessionRecord(token, expiresAtMs))
                          : co_await storage->remove(sessionKey());
    if (stored.status != SecureStore::Status::Ok) {
        failStorage();
    }
    // An answer without "nickname" is followed by a separate profile request. The token comparison
    // skips it when the session was replaced or cleared during the storage wait.
    if (!answer.contains("nickname") && self && alive() && m_token == token) {
        co_await refreshProfile();
    }
}

void CloudAccount::scheduleExpiry(qint64 expiresAtMs) {
    m_expiresAtMs = expiresAtMs;
    // Replacing the timer destroys the previous one, so the timeout of an older session cannot end
    // the new one.
    m_expiry = m_clock.createTimer();
    m_expiry->setSingleShot(true);
    connect(m_expiry.get(), &ClockTimer::timeout, this, [this] {
        // A timer cannot wait longer than its range: wait again for what is left.
        const qint64 left = m_expiresAtMs - m_clock.nowMs();
        if (left > 0) {
            m_expiry->start(left);
            return;
        }
        clearIgnoringStorageError();
    });
    // A moment already past gives 0 instead of a negative wait. With expiresAtMs at 10000 and the
    // clock at 4000 the timer gets 6000; should it fire at 9000, the handler starts it again for
    // the remaining 1000.
    m_expiry->start(std::max<qint64>(0, expiresAtMs - m_clock.nowMs()));
}

// Signs out in memory first and only then waits for storage, so the session is over even when the
// removal fails and throws. The raised generation makes a sign-in or restore under way discard its
// answer, and m_settled keeps a later restore from picking up a record that could not be removed.
QCoro::Task<void> CloudAccount::clear() {
    ++m_generation;
    m_settled = true;
    m_expiry.reset();
    m_token.reset();
    setState(std::optional<CloudProfile>());
    const std::shared_ptr<SecureStorageChain> storage = m_storage;
    const SecureStore::Result removed = co_await storage->remove(sessionKey());
    if (removed.status != SecureStore::Status::Ok) {
        failStorage();
    }
}

// For callers that cannot act on a storage failure, such as the expiry timer, which does not await
// the task. The session in memory is gone either way.
QCoro::Task<void> CloudAccount::clearIgnoringStorageError() {
    try {
        co_await clear();
    } catch (const CloudError& error) {
        qCInfo(lcAccount) << "remembered session not removed:" << error.error;
    }
}

QCoro::Task<void> CloudAccount::restore() {
    // m_settled means the question of a remembered session is answered, m_restoring that another
    // call is still working on it. An unavailable store or a failed request leaves m_settled
    // false, so a later call may try again.
    if (!alive() || m_settled || m_restoring || m_token) {
        co_return;
    }
    const QPointer<CloudAccount> self(this);
    m_restoring = true;
    // The generation is passed on without being raised, so a sign-in started during the restore
    // takes precedence over it.
    co_await restoreStored(m_generation);
    if (self) {
        m_restoring = false;
    }
}

QCoro::Task<void> CloudAccount::restoreStored(qint64 generation) {
    const QPointer<CloudAccount> self(this);
    // To be asked after each wait before members are used. self is tested first because the other
    // two conditions read this object.
    const auto current = [&] { return self && alive() && m_generation == generation; };
    const std::shared_ptr<SecureStorageChain> storage = m_storage;

    const SecureStore::Result stored = co_await storage->read(sessionKey());
    if (!current() || stored.status == SecureStore::Status::Unavailable) {
        co_return;
    }
    if (stored.status == SecureStore::Status::NotFound) {
        m_settled = true;
        co_return;
    }
    // A session is bound to the installation key it signed in with; when that
    // key is gone, the service would refuse every feed for it.
    const SecureStore::Result key = co_await storage->read(installationKeyName());
    if (!current() || key.status == SecureStore::Status::Unavailable) {
        co_return;
    }
    if (key.status == SecureStore::Status::NotFound) {
        co_await clearIgnoringStorageError();
        co_return;
    }

    const std::optional<StoredSession> session = storedSession(stored.value);
    // A session whose end equals the current time already counts as expired, and no request is
    // spent on it.
    if (!session || session->expiresAtMs <= m_clock.nowMs()) {
        co_await clearIgnoringStorageError();
        co_return;
    }
    const QString& token = session->token;
    const qint64 expiresAtMs = session->expiresAtMs;

    // co_await is not allowed inside a catch handler, so the failure is carried out of it and
    // handled below, where clearing can wait for storage.
    nlohmann::json answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_api.request(kAccountsPath + QStringLiteral("me"),
                                        callOf("GET", std::nullopt, token));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current()) {
        co_return;
    }
    if (failure) {
        if (isCloudError(failure, "session_expired")) {
            co_await clearIgnoringStorageError();
        }
        // Any other failure leaves the record: the next call tries again.
        co_return;
    }
    // Only an explicit false ends the session. An answer where "feedBound" is absent or not a
    // boolean is accepted.
    if (const auto bound = answer.find("feedBound");
        bound != answer.end() && bound->is_boolean() && !bound->get<bool>()) {
        co_await clearIgnoringStorageError();
        co_return;
    }
    try {
        // Reading the profile comes first: a malformed one leaves token, timer and m_settled
        // untouched and the record in storage.
        CloudProfile profile = CloudProfile::fromJson(answer);
        m_token = token;
        scheduleExpiry(expiresAtMs);
        m_settled = true;
        setState(std::optional(std::move(profile)));
    } catch (const FormatError& error) {
        qCInfo(lcAccount) << "remembered session not restored:" << error.what();
    }
}

QCoro::Task<nlohmann::json> CloudAccount::authorized(QString path, AccountCall call) {
    if (!m_token) {
        throw CloudError(QStringLiteral("session_expired"));
    }
    const QPointer<CloudAccount> self(this);
    // A copy, because m_token may be reset or replaced while the request is under way.
    const QString token = *m_token;
    std::exception_ptr failure;
    try {
        co_return co_await m_api.request(kAccountsPath + path,
                                         callOf(call.method, std::move(call.body), token));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the session that was refused is cleared. If the request went out with token A and a
    // sign-in has since put B in place, the refusal of A leaves B alone. The caller gets the
    // original failure in both cases.
    if (isCloudError(failure, "session_expired") && self && alive() && m_token == token) {
        co_await clearIgnoringStorageError();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> CloudAccount::validateSession() {
    if (!m_token) {
        co_return;
    }
    try {
        co_await authorized(QStringLiteral("session"));
    } catch (const CloudError& error) {
        // An expired session has been cleared on the way.
        qCInfo(lcAccount) << "session check failed:" << error.error;
    }
}

// The token is noted before the wait and compared afterwards, so a profile fetched for one session
// is not shown under another. Without a session, authorized throws "session_expired".
QCoro::Task<void> CloudAccount::refreshProfile() {
    const QPointer<CloudAccount> self(this);
    const std::optional<QString> token = m_token;
    const nlohmann::json answer = co_await authorized(QStringLiteral("me"));
    CloudProfile profile = CloudProfile::fromJson(answer);
    if (self && alive() && m_token == token) {
        setState(std::optional(std::move(profile)));
    }
}

QCoro::Task<void> CloudAccount::saveProfile(QString nickname, QString bio, QString accent,
                                            QString avatar) {
    const QPointer<CloudAccount> self(this);
    const std::optional<QString> token = m_token;
    nlohmann::ordered_json body;
    body["nickname"] = nickname.toStdString();
    body["bio"] = bio.toStdString();
    body["accent"] = accent.toStdString();
    body["avatar"] = avatar.toStdString();
    const nlohmann::json answer =
        co_await authorized(QStringLiteral("profile"), AccountCall{"PUT", std::move(body)});
    // The new state comes from the service's answer, not from the arguments, so a value the
    // service changed shows up as it was stored there.
    CloudProfile profile = CloudProfile::fromJson(answer);
    if (self && alive() && m_token == token) {
        setState(std::optional(std::move(profile)));
    }
}

QCoro::Task<void> CloudAccount::deleteAccount(QString password, QString code) {
    const QPointer<CloudAccount> self(this);
    const std::optional<QString> token = m_token;
    nlohmann::ordered_json body;
    body["password"] = password.toStdString();
    body["code"] = code.toStdString();
    // A refusal throws from here and keeps the session, except for "session_expired", which
    // authorized clears itself. Local data is removed only after the service has accepted the
    // deletion.
    co_await authorized(QStringLiteral("me"), AccountCall{"DELETE", std::move(body)});
    if (self && alive() && m_token == token) {
        co_await clear();
    }
}

QCoro::Task<void> CloudAccount::logout() {
    // clear resets m_token, so the token is copied first for the logout request. The local session
    // ends before the service is told, and a storage failure is held back so that the request is
    // still sent.
    const std::optional<QString> token = m_token;
    std::exception_ptr clearing;
    try {
        co_await clear();
    } catch (...) {
        clearing = std::current_exception();
    }
    std::exception_ptr sending;
    if (token) {
        try {
            co_await m_api.request(kAccountsPath + QStringLiteral("logout"),
                                   callOf("POST", std::nullopt, token));
        } catch (...) {
            sending = std::current_exception();
        }
    }
    // When both steps failed, the storage failure is the one the caller sees.
    if (clearing) {
        std::rethrow_exception(clearing);
    }
    if (sending) {
        std::rethrow_exception(sending);
    }
}

std::unique_ptr<CatalogFeed> CloudAccount::catalogFeed() {
    return std::make_unique<ClosedCatalogFeed>();
}

std::unique_ptr<CatalogFeed> CloudAccount::waveformProcessFeed(CloudApi&, QString,
                                                               std::shared_ptr<SecureStore>) {
    return std::make_unique<ClosedCatalogFeed>();
}

QCoro::Task<bool> CloudAccount::launchWaveform(StationWaveformLaunchRequest request) {
    // Without a session the launcher is not called and the answer is false.
    if (!m_token) {
        co_return false;
    }
    co_return co_await m_launcher.open(std::move(request), *m_token);
}

}  // namespace varnek
