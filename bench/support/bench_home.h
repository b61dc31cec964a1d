#pragma once

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "config/settings.h"
#include "platform/method_channel.h"
#include "reactive/provider_scope.h"
#include "services/desktop/window_service.h"
#include "services/dmdata/dmdata_gateway.h"
#include "session/home_screen_state.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"

namespace varnek {

class Clock;
class CloudAccount;
class SoundOutput;

namespace bench {

// The home screen's controller as the benchmarks run it: the real aggregation, window service,
// speech service and sound player over the tests' recording fakes of the station services,
// with the shipped sounds in a temporary folder and a finished set-up saved there. The
// constructor returns once the controller is ready and aborts the benchmark when it never is.
class BenchHome {
public:
    using AccountFactory = std::function<std::unique_ptr<CloudAccount>()>;
    using OutputFactory = std::function<std::unique_ptr<SoundOutput>()>;
    // What a benchmark changes in the saved set-up before the controller starts.
    using SetUp = std::function<void(Settings&)>;

    // Every provider takes its time from clock, which outlives the home; the factories make the
    // signed-in account and the sound player's output. Without a DMDATA client factory the
    // home runs as for a user without a DMDATA account.
    BenchHome(Clock& clock, AccountFactory account, OutputFactory output,
              DmdataGateway::Factory dmdata = {}, const SetUp& setUp = {});
    ~BenchHome();
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    QTemporaryDir dir;
    MethodChannelRegistry channels;
    WindowService window;
    std::shared_ptr<testing::FakeSecureStore> store = std::make_shared<testing::FakeSecureStore>();
    testing::RecordingHome home{dir.path(), store, window};
    ProviderScope scope;
    std::unique_ptr<HomeScreenState> state;
};

}  // namespace bench
}  // namespace varnek
