#pragma once

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "clock/clock.h"
#include "config/device_id_service.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/account/cloud_account.h"
#include "services/cloud/cloud_api.h"
#include "services/station_waveform/station_waveform_launcher.h"
#include "support/feed/fake_catalog_feed.h"

namespace varnek::testing {

// An API client whose requests go nowhere; built before the account that holds it.
struct UnreachableApi {
    CloudApi api{Clock::system(), QUrl(QStringLiteral("https://127.0.0.1:9")),
                 std::make_unique<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                 std::make_shared<DeviceIdService>()};
};

// A waveform launcher of the fake second program (waveform_child_fake); built before the
// account that holds it.
struct FakeChildLauncher {
    StationWaveformLauncher launcher{QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/varnek_waveform_child_fake")};
};

// An account session that signs in on demand and counts the feeds it hands out.
class FakeAccount final : private UnreachableApi, private FakeChildLauncher, public CloudAccount {
public:
    FakeAccount()
        : CloudAccount(UnreachableApi::api, Clock::system(), std::make_shared<MemorySecureStore>(),
                       &(FakeChildLauncher::launcher)) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        ++feedsMade;
        auto feed = std::make_unique<FakeCatalogFeed>(feedClock);
        feed->countDisposalsIn(feedsDisposed);
        if (scriptFeed) {
            scriptFeed(*feed);
        }
        return feed;
    }
    QCoro::Task<bool> launchWaveform(StationWaveformLaunchRequest request) override {
        waveformRequests.append(request);
        if (launchChild) {
            co_return co_await FakeChildLauncher::launcher.open(std::move(request),
                                                                QStringLiteral("fake-token"));
        }
        co_return launchAnswer;
    }
    void signIn(const QString& user) { setState(std::optional(CloudProfile{user})); }
    void signOut() { setState(std::optional<CloudProfile>()); }

    int feedsMade = 0;
    int feedsDisposed = 0;
    QList<StationWaveformLaunchRequest> waveformRequests;
    bool launchAnswer = true;
    // Starts the fake second program instead of answering launchAnswer.
    bool launchChild = false;
    // What the feeds' pauses wait on.
    Clock* feedClock = nullptr;
    // Fills each feed handed out.
    std::function<void(FakeCatalogFeed&)> scriptFeed;
};

}  // namespace varnek::testing
