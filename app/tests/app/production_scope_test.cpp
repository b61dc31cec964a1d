/*
 * Checks the provider scope that the program really runs on, as opposed to one with test
 * overrides. One test reads or listens to a list of providers and looks at the concrete services
 * behind two of them; the other switches the DMDATA controller on without credentials and looks at
 * the state it settles in. A pair of helpers turns the outcome of a task into an optional text, so
 * that "did not fail" can be compared like a value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "app/production_scope.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "services/products/jshis/feed_jshis_ground_service.h"
#include "state/audio_service_provider.h"
#include "state/clock_provider.h"
#include "state/notification_feed_provider.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"
#include "state/sources/local_ground_arv_provider.h"
#include "state/sources/shake_trigger_provider.h"
#include "state/sources/tsunami_alerts_provider.h"
#include "state/training_provider.h"
#include "state/view_providers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

// What the task failed with, once it has finished.
template <class T>
QCoro::Task<void> recordFailure(QCoro::Task<T> task, std::optional<std::string>* failure) {
    // Awaiting the task rethrows what it threw. Catching it here lets the watching task finish
    // normally, with the text stored through the pointer.
    try {
        co_await task;
    } catch (const std::exception& error) {
        *failure = error.what();
    }
}

// Gives nothing for a task that succeeded and the exception's text for one that failed. The
// watcher writes into a local of this function, so the wait has to come before the return.
template <class T>
std::optional<std::string> failureOf(QCoro::Task<T> task) {
    std::optional<std::string> failure;
    const QCoro::Task<void> watch = recordFailure(std::move(task), &failure);
    EXPECT_TRUE(testing::waitUntilReady(watch));
    return failure;
}

// The scope the start-up hands to the root view: no provider may fail on first read.
TEST(ProductionScope, EveryProviderCanBeRead) {
    const std::unique_ptr<ProviderScope> scope = makeProductionScope();
    ProviderScope& s = *scope;
    // Declared after the scope, so it is destroyed before the scope its listeners are registered
    // with.
    QObject receiver;
    s.read(viewportProvider);
    s.read(panelProvider);
    s.read(settingsProvider);
    s.read(notificationFeedProvider);
    s.read(audioServiceProvider);
    s.read(earthquakeProvider);
    s.read(shakeTriggerProvider);
    s.read(jmaObservedIntensityProvider);
    s.read(hypoProvider);
    s.read(dmdataControllerProvider);
    s.read(jshisProvider);
    s.read(localGroundArvProvider);
    s.read(cencServiceProvider);
    // The callbacks do nothing: what counts is that the providers can be set up and attached to.
    s.listen(latestCencReportProvider, &receiver, [](const auto&) {});
    s.listen(visibleCencReportProvider, &receiver, [](const auto&) {});
    s.read(jmaXmlReportsProvider);
    s.read(noaaTsunamiProvider);
    s.read(tsunamiAlertsProvider);
    s.read(cloudProvider);
    s.read(trainingProvider);
    s.read(clockProvider);
    s.read(sourceStatusProvider);

    EXPECT_FALSE(*s.watch(cloudAccountProvider));  // nobody can sign in
    EXPECT_FALSE(*s.watch(latestCencReportProvider));
    EXPECT_NE(dynamic_cast<const FeedCencService*>(s.read(cencServiceProvider).service().get()),
              nullptr);
    ASSERT_NE(dynamic_cast<const FeedJshisGroundService*>(s.read(jshisProvider).service().get()),
              nullptr);
    // Signed out, the feed refuses: a negative answer, never a failure.
    const GroundInfo ground = QCoro::waitFor(s.read(jshisProvider).service()->fetch(35.7, 139.7));
    EXPECT_TRUE(ground.negative);
    EXPECT_FALSE(ground.arv600);
}

// Switched on without credentials, the real client keeps the switches and asks no host.
TEST(ProductionScope, DmdataIsTheRealClientAndWaitsForCredentials) {
    const std::unique_ptr<ProviderScope> scope = makeProductionScope();
    DmdataController& dmdata = scope->read(dmdataControllerProvider);
    EXPECT_NE(dynamic_cast<const DmdataLiveGateway*>(&dmdata.gateway()), nullptr);
    int changes = 0;
    // Connected before the settings are applied, so the count covers the whole call: four switches
    // handed over together give one signal, not one each.
    QObject::connect(&dmdata, &NotifierBase::changed, [&changes] { ++changes; });

    EXPECT_EQ(failureOf(dmdata.applySettings(true, false, true, false)), std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(dmdata.arbiter().enabled);
    // The second argument was false, so this switch stays off although the client as a whole is
    // enabled.
    EXPECT_FALSE(dmdata.arbiter().takeoverEarthquake);
    EXPECT_FALSE(dmdata.arbiter().bound);
    EXPECT_FALSE(dmdata.arbiter().connected);
    // Compared with the gateway's own constant, so the wording can change there without touching
    // this test.
    EXPECT_EQ(dmdata.status().message, QString::fromUtf8(DmdataLiveGateway::kUnbound));
}

}  // namespace
}  // namespace varnek
