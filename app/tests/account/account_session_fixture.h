#pragma once

#include "account_harness.h"
#include "crypto/ed25519_key_pair.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::testing {

// Accounts on the stand-in over one in-memory secure store.
class AccountSessionTest : public StandinTest {
protected:
    std::unique_ptr<CloudAccount> makeAccount(CloudApi& onApi) {
        return std::make_unique<CloudAccount>(onApi, clock, store, endpoints());
    }

    QString demoUser() const { return text(standin().demoAccount().at("user")); }
    QString demoPassword() const { return text(standin().demoAccount().at("password")); }
    QString captchaCode() const { return text(standin().demoAccount().at("captcha")); }

    // A sign-in through a fresh captcha: the challenge, when the user has a second step.
    std::optional<QString> signIn(CloudAccount& account, int rememberDays,
                                  std::optional<QString> user = std::nullopt,
                                  QString password = {}) {
        const nlohmann::json captcha = settle(account.captcha());
        // The password counts only together with a user: without one the demo pair is sent and a
        // password passed alone is ignored.
        return settle(account.authenticate(user.value_or(demoUser()),
                                           user ? password : demoPassword(), text(captcha.at("id")),
                                           captchaCode(), rememberDays, false));
    }

    // Any status but Ok gives nullopt, so a record counts as proven gone only while the store is
    // available.
    std::optional<QString> stored(const char* key) {
        const SecureStore::Result result = settle(store->read(QString::fromLatin1(key)));
        return result.status == SecureStore::Status::Ok ? std::optional(result.value)
                                                        : std::nullopt;
    }
    void put(const char* key, const QString& value) {
        settle(store->write(QString::fromLatin1(key), value));
    }
    void putSession(const QString& token, qint64 expiresAt) {
        put(CloudAccount::kSessionKey,
            QString::fromStdString(
                nlohmann::json{{"token", token.toStdString()}, {"expiresAt", expiresAt}}.dump()));
    }
    // An installation key in the store, as an earlier run leaves it; its public half.
    QString putInstallationKey() {
        // Only the seed goes into the store; storedPublicKey derives the public half from it
        // again.
        const Ed25519KeyPair key = Ed25519KeyPair::generate();
        put(CloudAccount::kInstallationKey, catalogBase64(key.seed().view()));
        return catalogBase64(key.publicKey());
    }
    // The public half of the key the store holds.
    std::optional<QString> storedPublicKey() {
        const std::optional<QString> seed = stored(CloudAccount::kInstallationKey);
        if (!seed) {
            return std::nullopt;
        }
        const SecretBytes bytes(catalogBytes(seed->toLatin1(), Ed25519KeyPair::kSeedSize));
        return catalogBase64(Ed25519KeyPair(SecretBytes(bytes.view())).publicKey());
    }
    static nlohmann::json sessions() { return standin().state().at("sessions"); }

    static QString text(const nlohmann::json& value) {
        return QString::fromStdString(value.get<std::string>());
    }

    std::shared_ptr<FakeSecureStore> store = std::make_shared<FakeSecureStore>();
    std::unique_ptr<CloudApi> api = makeApi();
};

}  // namespace varnek::testing
