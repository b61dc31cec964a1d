#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

#include "config/settings.h"
#include "platform/method_channel.h"
#include "reactive/provider_scope.h"
#include "services/cloud/cloud_policy.h"
#include "services/desktop/window_service.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"
#include "support/virtual_clock.h"

namespace varnek {

class HomeScreenState;
class MapPage;
struct Station;

namespace testing {

// A running home controller on recording fakes with a map page of a chosen size in a window
// of its own; settings.json lives in a temporary folder.
class MapPageTest : public ::testing::Test {
protected:
    MapPageTest();
    ~MapPageTest() override;

    // The page, laid out at the size and shown.
    MapPage& openPage(QSize size = {900, 700});

    void updateSettings(const std::function<void(Settings&)>& change);
    void publishPolicy(const CloudPolicy& policy);
    void setStations(const QList<Station>& stations);
    const Settings& settings();
    // settings.json once it holds key with value; an empty object when it never does.
    QJsonObject settingsFileOnce(const QString& key, const QJsonValue& value);

    QTemporaryDir dir;
    VirtualClock clock;
    MethodChannelRegistry channels;
    WindowService window{clock, channels};
    RecordingHome fakes{dir.path(), std::make_shared<FakeSecureStore>(), window};
    ProviderScope scope;
    std::unique_ptr<HomeScreenState> state;
    std::unique_ptr<QWidget> host;
    MapPage* page = nullptr;
    int localPageOpens = 0;
};

Station rankedStation(const QString& id, double shindo);

}  // namespace testing
}  // namespace varnek
