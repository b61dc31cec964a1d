#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include "config/settings.h"
#include "models/earthquake_event.h"
#include "platform/method_channel.h"
#include "reactive/provider_scope.h"
#include "services/cloud/cloud_policy.h"
#include "services/desktop/window_service.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"

namespace varnek {

class HomeScreen;
class PageStack;

namespace testing {

class FakeAccount;

// A signed-in home screen in a page stack of its own, on a virtual clock, with fakes for every
// service it starts; setup is done unless a test writes other settings before open().
class DesktopFixture : public ::testing::Test {
protected:
    DesktopFixture();
    ~DesktopFixture() override;

    // Opens the window at the size and waits until the controller has started.
    HomeScreen& open(int width = 1240, int height = 800, Settings settings = doneSettings());
    static Settings doneSettings();

    void publishPolicy(const CloudPolicy& policy);
    static CloudPolicy policyWithout(std::initializer_list<const char*> features);
    void showActive(const QList<EarthquakeEvent>& active);
    void selectStored(int page);
    QJsonObject settingsFile() const;
    // The top bar's action button of that name; null when the bar offers none.
    QWidget* barAction(const char* name) const;

    static EarthquakeEvent warning(const QString& id, double latitude, double longitude);

    InterfaceLanguage chinese{QStringLiteral("zh")};
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStore> store = std::make_shared<FakeSecureStore>();
    VirtualClock clock;
    MethodChannelRegistry channels;
    WindowService window{clock, channels};
    RecordingHome fakes{dir.path(), store, window};
    RecordingWindowHost host{fakes.log, channels};
    ProviderScope scope;
    FakeAccount* account = nullptr;
    std::unique_ptr<PageStack> stack;
    HomeScreen* home = nullptr;
};

}  // namespace testing
}  // namespace varnek
