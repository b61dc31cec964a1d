#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "net/network_http_client.h"
#include "services/dmdata/auth/dmdata_auth.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_rest_client.h"
#include "support/fakes/fake_secure_store.h"
#include "support/servers/dmdata_standin.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// The outcome of a task of any type, void included, as a value.
template <typename T>
struct Completion {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template <typename T>
QCoro::Task<Completion<T>> complete(QCoro::Task<T> task) {
    Completion<T> done;
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        done.value = true;
    } else {
        done.value.emplace(co_await std::move(task));
    }
    co_return done;
}

// A DMDATA client (credentials holder and REST client sharing one HTTP
// client) against the stand-in, on a virtual clock and an in-memory store.
class DmdataFixture : public ::testing::Test {
protected:
    DmdataFixture();

    // The task run to its end; its failure rethrown.
    template <typename T>
    T await(QCoro::Task<T> task) {
        QCoro::Task<Completion<T>> done = complete(std::move(task));
        EXPECT_TRUE(waitUntilReady(done));
        if constexpr (!std::is_void_v<T>) {
            return std::move(*resultOf(done).value);
        } else {
            resultOf(done);
        }
    }
    // The DmdataException a task ends with; a test failure when it ends otherwise.
    template <typename T>
    std::optional<DmdataException> refusalOf(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const DmdataException& refusal) {
            return refusal;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "not a DmdataException: " << other.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "the task succeeded";
        return std::nullopt;
    }

    // Binds by OAuth through the stand-in's authorisation page, as a browser would.
    void bindByOAuth(const QString& clientId = QStringLiteral("CId.test"));
    // GETs an address as a browser (redirects not followed): status, Location and body.
    struct BrowserAnswer {
        int status = 0;
        QUrl location;
        QByteArray body;
    };
    BrowserAnswer browse(const QUrl& url);

    QTemporaryDir dataDir;
    VirtualClock clock;
    DmdataStandin standin;
    std::shared_ptr<FakeSecureStore> secrets = std::make_shared<FakeSecureStore>();
    std::shared_ptr<NetworkHttpClient> http;
    DmdataAuth auth;
    DmdataRestClient api;
};

}  // namespace varnek::testing
