#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "endpoints/service_endpoints.h"
#include "reactive/notifier.h"
#include "services/account/cloud_profile.h"
#include "services/feed/catalog_feed.h"
#include "services/station_waveform/station_waveform_launch_request.h"

namespace varnek {

class Clock;
class ClockTimer;
class CloudApi;
class Ed25519KeyPair;
class SecureStorageChain;
class SecureStore;
class StationWaveformLauncher;
template <typename T>
class Deferred;

// A call of an account path with the session's token.
struct AccountCall {
    QByteArray method = "GET";
    std::optional<nlohmann::ordered_json> body;
};

// The user's session with the makers' service: sign-in and registration, the
// session token and its expiry, the remembered session in the secure store,
// the profile, and the installation key whose public half is bound to the
// account at sign-in and whose private half signs every feed handshake.
// Its value is the signed-in profile, none while signed out.
//
// Neither the token nor the key is ever logged or written anywhere but the
// secure store.
class CloudAccount : public Notifier<std::optional<CloudProfile>> {
    Q_OBJECT
public:
    static constexpr auto kSessionKey = "varnek.cloud.session.v1";
    static constexpr auto kInstallationKey = "varnek.catalog.key.v1";

    // endpoints: the feed's signing key and trust, those of the process when
    // not given. launcher: the waveform launcher of the process when none is given.
    CloudAccount(CloudApi& api, Clock& clock, std::shared_ptr<SecureStore> store,
                 StationWaveformLauncher* launcher = nullptr, QObject* parent = nullptr);
    CloudAccount(CloudApi& api, Clock& clock, std::shared_ptr<SecureStore> store,
                 ServiceEndpoints endpoints, StationWaveformLauncher* launcher = nullptr,
                 QObject* parent = nullptr);
    ~CloudAccount() override;

    // A new image captcha: the answer object ("id", "image", "digits").
    QCoro::Task<nlohmann::json> captcha();
    // Signs in, or registers when `registration` is set. Answers the
    // second-step challenge when the service asks for one (finish with
    // verifyLogin), none when the session was accepted. rememberDays 0 keeps
    // the session for this run only.
    QCoro::Task<std::optional<QString>> authenticate(QString username, QString password,
                                                     QString captchaId, QString captchaCode,
                                                     int rememberDays, bool registration);
    QCoro::Task<void> verifyLogin(QString challenge, QString code, int rememberDays);
    // Signs in with the remembered session while it is still valid. Never
    // fails; when the service cannot be reached it stays unsettled, so the
    // next call tries again.
    QCoro::Task<void> restore();
    // Asks the service whether the session still holds; an expired one is
    // cleared. Service failures are swallowed.
    QCoro::Task<void> validateSession();
    QCoro::Task<void> refreshProfile();
    QCoro::Task<void> saveProfile(QString nickname, QString bio, QString accent, QString avatar);
    // Signs out here at once, then tells the service; its failure reaches the
    // caller although the local session is already gone.
    QCoro::Task<void> logout();
    // Deletes the account and signs out.
    QCoro::Task<void> deleteAccount(QString password, QString code);
    // Any account path ("/v1/accounts/" + path, percent-encoded) with the session's token: the
    // answer object. Fails with CloudError "session_expired" without a request
    // while signed out.
    QCoro::Task<nlohmann::json> authorized(QString path, AccountCall call);
    QCoro::Task<nlohmann::json> authorized(QString path);

    // A new feed client for the current session; the caller owns it and
    // disposes it. It signs with the installation key and always uses the
    // token held at the time of each request, none once signed out.
    virtual std::unique_ptr<CatalogFeed> catalogFeed();
    // The feed client of the waveform window's process: the given token, and
    // the installation key read once from the store ("feed_key_required"
    // when there is none).
    static std::unique_ptr<CatalogFeed> waveformProcessFeed(CloudApi& api, Clock& clock,
                                                            ServiceEndpoints endpoints,
                                                            QString token,
                                                            std::shared_ptr<SecureStore> store);
    // Opens the station's waveform window with the session's token; false at
    // once while signed out.
    virtual QCoro::Task<bool> launchWaveform(StationWaveformLaunchRequest request);
    // Closes the waveform window launchWaveform opened, if it runs.
    void closeWaveform();

    bool signedIn() const { return m_token.has_value(); }
    // Cancels the expiry timer; later answers change nothing.
    void dispose();

Q_SIGNALS:
    // A waveform window that launchWaveform started ended at once with a failure: the
    // station should be shown another way.
    void waveformWindowFailed(const StationWaveformLaunchRequest& request);

private:
    using KeyResult = Deferred<std::shared_ptr<const Ed25519KeyPair>>;

    // The installation key, loaded or created on first use and kept for the
    // life of this object, failure included.
    QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> installationKey();
    // The key of the account behind a feed; fails once the account is gone.
    static QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> keyOf(QPointer<CloudAccount> self);
    // A feed of this session met a refusal of the installation key.
    void feedKeyRefused();
    // A feed of the account's session met a refusal of the session: the service is asked at
    // once (the session is cleared when it agrees). True when the session still holds.
    static QCoro::Task<bool> feedSessionRefused(QPointer<CloudAccount> self);
    QCoro::Task<void> accept(nlohmann::json answer, int rememberDays, qint64 generation);
    QCoro::Task<void> restoreStored(qint64 generation);
    void scheduleExpiry(qint64 expiresAtMs);
    // Signs out here and queues the removal of the remembered session; the
    // removal's failure is the caller's.
    QCoro::Task<void> clear();
    QCoro::Task<void> clearIgnoringStorageError();
    bool active() const { return !m_disposed; }

    CloudApi& m_api;
    Clock& m_clock;
    ServiceEndpoints m_endpoints;
    std::shared_ptr<SecureStorageChain> m_storage;
    StationWaveformLauncher& m_launcher;
    std::optional<QString> m_token;
    std::unique_ptr<ClockTimer> m_expiry;
    qint64 m_generation = 0;
    bool m_restoring = false;
    bool m_settled = false;
    bool m_disposed = false;
    std::shared_ptr<KeyResult> m_installationKey;
    // The check of the session a feed found refused, while one runs.
    std::shared_ptr<Deferred<void>> m_sessionCheck;
};

}  // namespace varnek
