/*
 * Keeps one cloud session: it signs in, restores a remembered session, ends it, and lends its
 * token and the installation key to catalogue feeds and the waveform window. Its coroutines
 * overlap, so a sign-in or clear() raises m_generation, and a sign-in answer or restore that
 * resumes under an older number is dropped; later calls compare the token instead. accept() and
 * clear() change memory before the store, so a storage error surfaces with the new state already
 * in place. After a wait, members are touched only once the account is known to be alive.
 */
#include "services/account/cloud_account.h"

#include <QLoggingCategory>
#include <QPointer>

#include <functional>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "clock/deadline_timer.h"
#include "crypto/ed25519_key_pair.h"
#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/account/cloud_session_record.h"
#include "services/account/secure_storage_chain.h"
#include "services/account/session_catalog_feed.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_feed_client.h"
#include "services/peers/shared_peer_cache.h"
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

// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null;
// anything that is not a CloudError counts as no match.
bool isCloudError(const std::exception_ptr& failure, const char* code) {
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        return error.error == QLatin1String(code);
    } catch (...) {
        return false;
    }
}

// The key pair of a seed as the store keeps it: strict base64url of 32 bytes.
std::shared_ptr<const Ed25519KeyPair> keyFromSeedText(const QString& text) {
    QByteArray bytes = catalogBytes(text.toLatin1(), Ed25519KeyPair::kSeedSize);
    SecretBytes seed(bytes);
    bytes.fill('\0');
    return std::make_shared<const Ed25519KeyPair>(std::move(seed));
}

// The key of the store, or a new one written there first. A key that cannot
// be kept is not handed out: the next run would make another one.
QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> loadOrCreateKey(
    std::shared_ptr<SecureStorageChain> storage) {
    const QString keyName = installationKeyName();
    std::function<QString()> make = [] {
        return catalogBase64(Ed25519KeyPair::generate().seed().view());
    };
    const SecureStore::Result stored = co_await storage->readOrCreate(keyName, std::move(make));
    if (stored.status != SecureStore::Status::Ok) {
        failStorage();
    }
    // Even a new key is built from the text the store handed back, so the pair in use is the one
    // that was kept.
    co_return keyFromSeedText(stored.value);
}

// Runs unawaited, so a failure can reach only those who wait on the Deferred. Both paths settle
// it; a waiter would otherwise never resume.
QCoro::Task<void> settleKey(std::shared_ptr<SecureStorageChain> storage,
                            std::shared_ptr<Deferred<std::shared_ptr<const Ed25519KeyPair>>> into) {
    try {
        std::shared_ptr<const Ed25519KeyPair> key = co_await loadOrCreateKey(std::move(storage));
        into->resolve(std::move(key));
    } catch (...) {
        into->fail(std::current_exception());
    }
}

// The key of the waveform process: read once, never made there.
QCoro::Task<void> readStoredKey(
    std::shared_ptr<SecureStore> store,
    std::shared_ptr<Deferred<std::shared_ptr<const Ed25519KeyPair>>> into) {
    try {
        const QString keyName = installationKeyName();
        const SecureStore::Result stored = co_await SecureStorageChain::of(store)->read(keyName);
        // A missing key has its own error code, apart from a store that could not be read.
        if (stored.status == SecureStore::Status::NotFound) {
            throw CloudError(QStringLiteral("feed_key_required"));
        }
        if (stored.status != SecureStore::Status::Ok) {
            failStorage();
        }
        into->resolve(keyFromSeedText(stored.value));
    } catch (...) {
        into->fail(std::current_exception());
    }
}

// The Deferred is taken by value: the coroutine frame then owns a share of it for as long as the
// wait lasts.
QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> waitForKey(
    std::shared_ptr<Deferred<std::shared_ptr<const Ed25519KeyPair>>> key) {
    co_return co_await key->wait();
}

CloudCall callOf(QByteArray method, std::optional<nlohmann::ordered_json> body,
                 std::optional<QString> token) {
    CloudCall call;
    call.method = std::move(method);
    call.body = std::move(body);
    call.token = std::move(token);
    return call;
}

}  // namespace

CloudAccount::CloudAccount(CloudApi& api, Clock& clock, std::shared_ptr<SecureStore> store,
                           StationWaveformLauncher* launcher, QObject* parent)
    : CloudAccount(api, clock, std::move(store), ServiceEndpoints::current(), launcher, parent) {}

CloudAccount::CloudAccount(CloudApi& api, Clock& clock, std::shared_ptr<SecureStore> store,
                           ServiceEndpoints endpoints, StationWaveformLauncher* launcher,
                           QObject* parent)
    : Notifier(std::make_shared<const std::optional<CloudProfile>>(), parent),
      m_api(api),
      m_clock(clock),
      m_endpoints(std::move(endpoints)),
      m_storage(SecureStorageChain::of(store)),
      m_launcher(launcher ? *launcher : StationWaveformLauncher::instance()) {
    // With this as the context object, Qt drops the connection when the account is destroyed,
    // whichever launcher is in use.
    connect(&m_launcher, &StationWaveformLauncher::childEndedEarly, this,
            [this](const StationWaveformLaunchRequest& request) {
                Q_EMIT waveformWindowFailed(request);
            });
}

CloudAccount::~CloudAccount() = default;

// Leaves the token and the stored record alone: ending the object is not signing out, and a
// remembered session can be restored later.
void CloudAccount::dispose() {
    m_disposed = true;
    m_expiry.reset();
}

QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> CloudAccount::installationKey() {
    // The Deferred is stored before the work starts, so callers that arrive during the wait share
    // one read of the store and one key.
    if (!m_installationKey) {
        m_installationKey = KeyResult::create();
        startUnawaited(QStringLiteral("cloud account: settle key"),
                       settleKey(m_storage, m_installationKey));
    }
    // A share held in the frame keeps the Deferred alive if the account is destroyed during the
    // wait.
    const std::shared_ptr<KeyResult> key = m_installationKey;
    co_return co_await key->wait();
}

QCoro::Task<nlohmann::json> CloudAccount::captcha() {
    const QString path = kAccountsPath + QStringLiteral("captcha");
    CloudCall call;
    co_return co_await m_api.request(path, std::move(call));
}

QCoro::Task<std::optional<QString>> CloudAccount::authenticate(QString username, QString password,
                                                               QString captchaId,
                                                               QString captchaCode,
                                                               int rememberDays,
                                                               bool registration) {
    const AliveGuard alive(this);
    // Taken before the first wait, so the newest attempt wins. If one login takes 5 and a second
    // takes 6, a late answer to the first finds 6 in accept() and is dropped.
    const qint64 generation = ++m_generation;
    const std::shared_ptr<const Ed25519KeyPair> key = co_await installationKey();
    if (!alive) {
        co_return std::nullopt;
    }
    nlohmann::ordered_json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    body["captchaId"] = captchaId.toStdString();
    body["captchaCode"] = captchaCode.toStdString();
    body["rememberDays"] = rememberDays;
    // The public half of the installation key goes along with the credentials; the service ties
    // the session to it, which is why restoreStored() insists on finding the key.
    body["feedKey"] = catalogBase64(key->publicKey()).toStdString();
    const QString path =
        kAccountsPath + (registration ? QStringLiteral("register") : QStringLiteral("login"));
    CloudCall call = callOf("POST", std::move(body), std::nullopt);
    const nlohmann::json answer = co_await m_api.request(path, std::move(call));
    // A challenge means nobody is signed in yet: the caller passes it to verifyLogin() with a
    // code. The empty result below covers an accepted answer, but also one dropped because the
    // account is gone or a newer attempt has begun.
    if (const auto challenge = answer.find("challenge");
        challenge != answer.end() && challenge->is_string()) {
        co_return QString::fromStdString(challenge->get<std::string>());
    }
    if (alive) {
        co_await accept(answer, rememberDays, generation);
    }
    co_return std::nullopt;
}

QCoro::Task<void> CloudAccount::verifyLogin(QString challenge, QString code, int rememberDays) {
    const AliveGuard alive(this);
    // The second step counts as an attempt of its own, so a login or clear() begun after it makes
    // its answer stale.
    const qint64 generation = ++m_generation;
    nlohmann::ordered_json body;
    body["challenge"] = challenge.toStdString();
    body["code"] = code.toStdString();
    const QString path = kAccountsPath + QStringLiteral("login/verify");
    CloudCall call = callOf("POST", std::move(body), std::nullopt);
    const nlohmann::json answer = co_await m_api.request(path, std::move(call));
    if (alive) {
        co_await accept(answer, rememberDays, generation);
    }
}

QCoro::Task<void> CloudAccount::accept(nlohmann::json answer, int rememberDays, qint64 generation) {
    if (!active() || m_generation != generation) {
        co_return;
    }
    // Everything is read before anything changes, so a bad answer signs nobody in.
    const QString token = json_members::requireText(answer, "token");
    const qint64 expiresAtMs = json_members::requireInteger(answer, "expiresAt");
    CloudProfile profile = CloudProfile::fromJson(answer);

    // Token, timer and flag are set before setState, so code that reacts to the new profile finds
    // the session complete. m_settled keeps a later restore() from reading the store over this
    // session.
    m_token = token;
    scheduleExpiry(expiresAtMs);
    m_settled = true;
    setState(std::optional(std::move(profile)));

    const AliveGuard alive(this);
    // The chain and the key name are held in the frame, as the account may be destroyed while the
    // store works.
    const std::shared_ptr<SecureStorageChain> storage = m_storage;
    const QString key = sessionKey();
    SecureStore::Result stored;
    // With 0 days the session lives in memory only. Any earlier record is removed as well, or the
    // next run would restore that older session.
    if (rememberDays != 0) {
        const QString record = CloudSessionRecord{token, expiresAtMs}.toText();
        stored = co_await storage->write(key, record);
    } else {
        stored = co_await storage->remove(key);
    }
    if (stored.status != SecureStore::Status::Ok) {
        failStorage();
    }
    // An answer without a nickname is not the whole profile, so it is fetched separately. The
    // token test skips this when another session, or none, took over during the store's work.
    if (!answer.contains("nickname") && alive && active() && m_token == token) {
        co_await refreshProfile();
    }
}

void CloudAccount::scheduleExpiry(qint64 expiresAtMs) {
    // The assignment replaces the timer of an earlier session, whose deadline must not end this
    // one.
    m_expiry = startDeadlineTimer(m_clock, expiresAtMs, [this] {
        startUnawaited(QStringLiteral("cloud account: clear ignoring storage error"),
                       clearIgnoringStorageError());
    });
}

// Everything up to the co_await runs at once, as QCoro tasks start eagerly: even a caller that
// does not wait finds the session gone. Raising the generation drops a sign-in or restore still
// under way, and m_settled keeps restore() from bringing the record back should its removal fail.
QCoro::Task<void> CloudAccount::clear() {
    ++m_generation;
    m_settled = true;
    m_expiry.reset();
    m_token.reset();
    setState(std::optional<CloudProfile>());
    const std::shared_ptr<SecureStorageChain> storage = m_storage;
    const QString key = sessionKey();
    const SecureStore::Result removed = co_await storage->remove(key);
    if (removed.status != SecureStore::Status::Ok) {
        failStorage();
    }
}

QCoro::Task<void> CloudAccount::clearIgnoringStorageError() {
    try {
        co_await clear();
    } catch (const CloudError& error) {
        qCInfo(lcAccount) << "remembered session not removed:" << error.error;
    }
}

QCoro::Task<void> CloudAccount::restore() {
    // Runs only while the outcome is open: not after a sign-in, a clear() or an empty store has
    // settled it, and not beside another restore.
    if (!active() || m_settled || m_restoring || m_token) {
        co_return;
    }
    const AliveGuard alive(this);
    m_restoring = true;
    // The generation is passed on without being raised; a sign-in or clear() begun during the
    // restore raises it and so makes the restore stale.
    co_await restoreStored(m_generation);
    if (alive) {
        m_restoring = false;
    }
}

QCoro::Task<void> CloudAccount::restoreStored(qint64 generation) {
    const AliveGuard alive(this);
    // Asked after each wait before anything is changed. alive comes first because the other two
    // tests read the object itself.
    const auto current = [&] { return alive && active() && m_generation == generation; };
    const std::shared_ptr<SecureStorageChain> storage = m_storage;

    const QString recordKey = sessionKey();
    const SecureStore::Result stored = co_await storage->read(recordKey);
    // A store that is unavailable says nothing about the session, so m_settled stays false and a
    // later restore() can try again. NotFound, just below, is a final answer and settles it.
    if (!current() || stored.status == SecureStore::Status::Unavailable) {
        co_return;
    }
    if (stored.status == SecureStore::Status::NotFound) {
        m_settled = true;
        co_return;
    }
    // A session is bound to the installation key it signed in with; when that
    // key is gone, the service would refuse every feed for it.
    const QString keyName = installationKeyName();
    const SecureStore::Result key = co_await storage->read(keyName);
    if (!current() || key.status == SecureStore::Status::Unavailable) {
        co_return;
    }
    if (key.status == SecureStore::Status::NotFound) {
        co_await clearIgnoringStorageError();
        co_return;
    }

    const std::optional<CloudSessionRecord> session = CloudSessionRecord::parse(stored.value);
    // A record that cannot be parsed is dropped like an expired one. The limit itself counts as
    // expired: with expiresAtMs 5000 and the clock at 5000 the session is cleared.
    if (!session || session->expiresAtMs <= m_clock.nowMs()) {
        co_await clearIgnoringStorageError();
        co_return;
    }
    const QString& token = session->token;
    const qint64 expiresAtMs = session->expiresAtMs;

    nlohmann::json answer;
    // The exception is carried out of the handler because C++ allows no co_await inside a catch
    // block, and clearing the session needs one.
    std::exception_ptr failure;
    try {
        const QString path = kAccountsPath + QStringLiteral("me");
        CloudCall call = callOf("GET", std::nullopt, token);
        answer = co_await m_api.request(path, std::move(call));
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
    // Only an explicit false means the session is not bound to a feed key; a missing or
    // non-boolean member lets the restore go on.
    if (const auto bound = answer.find("feedBound");
        bound != answer.end() && bound->is_boolean() && !bound->get<bool>()) {
        co_await clearIgnoringStorageError();
        co_return;
    }
    try {
        // The profile is read before any member changes, so a malformed answer leaves the account
        // signed out, the record stored and m_settled false.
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
    const AliveGuard alive(this);
    // A copy, since m_token may be reset or replaced while the request is out; the copy also tells
    // later which session was refused.
    const QString token = *m_token;
    std::exception_ptr failure;
    try {
        const QString fullPath = kAccountsPath + path;
        CloudCall request = callOf(call.method, std::move(call.body), token);
        co_return co_await m_api.request(fullPath, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Clears only if the refused token is still the current one: a late refusal of an old session
    // must not end the one signed in since. The caller gets the original error either way.
    if (isCloudError(failure, "session_expired") && alive && active() && m_token == token) {
        co_await clearIgnoringStorageError();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<nlohmann::json> CloudAccount::authorized(QString path) {
    // Not a coroutine: a default argument of a coroutine is destroyed twice by GCC 12.
    return authorized(std::move(path), AccountCall{});
}

QCoro::Task<void> CloudAccount::validateSession() {
    if (!m_token) {
        co_return;
    }
    try {
        const QString path = QStringLiteral("session");
        // The answer is not looked at. The call is made for its side effect: authorized() clears
        // the session when the service reports it expired.
        co_await authorized(path);
    } catch (const CloudError& error) {
        // An expired session has been cleared on the way.
        qCInfo(lcAccount) << "session check failed:" << error.error;
    }
}

QCoro::Task<void> CloudAccount::refreshProfile() {
    const AliveGuard alive(this);
    const std::optional<QString> token = m_token;
    const QString path = QStringLiteral("me");
    const nlohmann::json answer = co_await authorized(path);
    CloudProfile profile = CloudProfile::fromJson(answer);
    // The profile belongs to the token it was asked with, so it is dropped if the session changed
    // during the request.
    if (alive && active() && m_token == token) {
        setState(std::optional(std::move(profile)));
    }
}

QCoro::Task<void> CloudAccount::saveProfile(QString nickname, QString bio, QString accent,
                                            QString avatar) {
    const AliveGuard alive(this);
    const std::optional<QString> token = m_token;
    nlohmann::ordered_json body;
    body["nickname"] = nickname.toStdString();
    body["bio"] = bio.toStdString();
    body["accent"] = accent.toStdString();
    body["avatar"] = avatar.toStdString();
    const QString path = QStringLiteral("profile");
    AccountCall call{"PUT", std::move(body)};
    const nlohmann::json answer = co_await authorized(path, std::move(call));
    // The state is taken from the service's answer, not from the values sent, so it shows what the
    // service returned for them.
    CloudProfile profile = CloudProfile::fromJson(answer);
    if (alive && active() && m_token == token) {
        setState(std::optional(std::move(profile)));
    }
}

QCoro::Task<void> CloudAccount::deleteAccount(QString password, QString code) {
    const AliveGuard alive(this);
    const std::optional<QString> token = m_token;
    nlohmann::ordered_json body;
    body["password"] = password.toStdString();
    body["code"] = code.toStdString();
    const QString path = QStringLiteral("me");
    AccountCall call{"DELETE", std::move(body)};
    co_await authorized(path, std::move(call));
    // Reached only when the service accepted the deletion: a refusal leaves by exception, and the
    // local session then stays unless it was session_expired. The token test spares a session
    // begun in the meantime.
    if (alive && active() && m_token == token) {
        co_await clear();
    }
}

// Signs out locally first, then tells the service, and a failure of one does not stop the other.
// The token is copied beforehand because clear() resets it. For the same reason the request
// bypasses authorized(), which would throw for want of a token. If both fail, the storage error is
// the one reported.
QCoro::Task<void> CloudAccount::logout() {
    const AliveGuard alive(this);
    const std::optional<QString> token = m_token;
    std::exception_ptr clearing;
    try {
        co_await clear();
    } catch (...) {
        clearing = std::current_exception();
    }
    std::exception_ptr sending;
    if (token && alive) {
        try {
            const QString path = kAccountsPath + QStringLiteral("logout");
            CloudCall call = callOf("POST", std::nullopt, token);
            co_await m_api.request(path, std::move(call));
        } catch (...) {
            sending = std::current_exception();
        }
    }
    if (clearing) {
        std::rethrow_exception(clearing);
    }
    if (sending) {
        std::rethrow_exception(sending);
    }
}

std::unique_ptr<CatalogFeed> CloudAccount::catalogFeed() {
    const QPointer<CloudAccount> self(this);
    // The callbacks hold a QPointer, so a feed may outlive the account: asking for the key then
    // throws session_expired and the token is empty. The token is looked up at each call, not
    // copied, so a call after a new sign-in gets the new one.
    auto feed = std::make_unique<CatalogFeedClient>(
        m_api, m_clock, m_endpoints, [self] { return keyOf(self); },
        [self]() -> std::optional<QString> { return self ? self->m_token : std::nullopt; },
        &SharedPeerCache::process());
    return std::make_unique<SessionCatalogFeed>(
        std::move(feed), m_clock,
        SessionCatalogFeed::Account{
            .keyRefused =
                [self] {
                    if (self) {
                        self->feedKeyRefused();
                    }
                },
            .sessionRefused = [self] { return feedSessionRefused(self); },
        });
}

QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> CloudAccount::keyOf(
    QPointer<CloudAccount> self) {
    if (!self) {
        throw CloudError(QStringLiteral("session_expired"));
    }
    co_return co_await self->installationKey();
}

// True tells the feed that the session it was refused under still stands after a check with the
// service. A check that failed for another reason, such as no connection, leaves the token in
// place and so also gives true.
QCoro::Task<bool> CloudAccount::feedSessionRefused(QPointer<CloudAccount> self) {
    if (!self || !self->active() || !self->m_token) {
        co_return false;
    }
    // Remembered so that a different session signed in during the check gives false.
    const QString token = *self->m_token;
    // Every stream of the session meets the refusal at about the same time: one check for all.
    if (!self->m_sessionCheck) {
        qCInfo(lcAccount) << "the feed refused the session; checking it with the service";
        self->m_sessionCheck = Deferred<void>::create();
        // The lambda captures nothing and takes its state as parameters: those are copied into the
        // coroutine frame, while captures would die with the temporary lambda at the first
        // suspension.
        startUnawaited(QStringLiteral("session check"),
                       [](QPointer<CloudAccount> account,
                          std::shared_ptr<Deferred<void>> done) -> QCoro::Task<void> {
                           try {
                               co_await account->validateSession();
                           } catch (const std::exception& error) {
                               qCInfo(lcAccount) << "session check failed:" << error.what();
                           }
                           // Cleared before resolve() wakes the waiters, so a stream that is
                           // refused again starts a new check and does not join the finished one.
                           // The comparison leaves a newer check alone.
                           if (account && account->m_sessionCheck == done) {
                               account->m_sessionCheck.reset();
                           }
                           done->resolve();
                       }(self, self->m_sessionCheck));
    }
    // The check may finish before startUnawaited returns, in which case m_sessionCheck is already
    // null and there is nothing to wait for. Otherwise this share keeps the Deferred alive once
    // the member is reset.
    const std::shared_ptr<Deferred<void>> check = self->m_sessionCheck;
    if (check) {
        co_await check->wait();
    }
    co_return self && self->active() && self->m_token == token;
}

// Unlike a refused session, a refused key is not checked with the service first: the session is
// cleared at once, together with its stored record.
void CloudAccount::feedKeyRefused() {
    if (active() && m_token) {
        qCInfo(lcAccount) << "the feed refused the installation key; signing out";
        startUnawaited(QStringLiteral("cloud account: clear ignoring storage error"),
                       clearIgnoringStorageError());
    }
}

std::unique_ptr<CatalogFeed> CloudAccount::waveformProcessFeed(CloudApi& api, Clock& clock,
                                                               ServiceEndpoints endpoints,
                                                               QString token,
                                                               std::shared_ptr<SecureStore> store) {
    auto key = Deferred<std::shared_ptr<const Ed25519KeyPair>>::create();
    // Shared by all copies of readOnce, as is the Deferred, so the store is read once however
    // often the callable is copied or called. The first call finds false and starts the read;
    // later ones only wait for its result.
    auto started = std::make_shared<bool>(false);
    auto readOnce = [store = std::move(store), key, started] {
        if (!std::exchange(*started, true)) {
            startUnawaited(QStringLiteral("cloud account: read stored key"),
                           readStoredKey(store, key));
        }
        return waitForKey(key);
    };
    // The token is the one given at the start and does not change: this feed has no account behind
    // it to renew it.
    return std::make_unique<CatalogFeedClient>(
        api, clock, std::move(endpoints), std::move(readOnce),
        [token]() -> std::optional<QString> { return token; });
}

QCoro::Task<bool> CloudAccount::launchWaveform(StationWaveformLaunchRequest request) {
    if (!m_token) {
        co_return false;
    }
    // The window gets the token of this moment; a later sign-in does not reach it through this
    // call.
    co_return co_await m_launcher.open(std::move(request), *m_token);
}

void CloudAccount::closeWaveform() {
    m_launcher.kill();
}

}  // namespace varnek
