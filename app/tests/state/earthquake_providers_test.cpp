/*
 * Tests for the state behind the earthquake views: event, tsunami and station lists, the map
 * viewport, shake triggers, the merged tsunami list, the observed intensity choice, bulletin lists
 * and the audio service. The tests that need a ProviderScope build their own, so no state carries
 * over between them. A state() result is a pointer to a snapshot, so comparing two of them tells
 * whether a new object was published, whatever its contents. countChanges counts the same thing
 * from the listener's side, starting at zero because listening by itself does not call the
 * listener.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/audio_service_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"
#include "state/sources/shake_trigger_provider.h"
#include "state/training_provider.h"
#include "state/sources/tsunami_alerts_provider.h"
#include "state/view_providers.h"

namespace varnek {
namespace {

// Counts the changes of one provider.
template <class N>
std::shared_ptr<const int> countChanges(ProviderScope& scope, const Provider<N>& provider,
                                        QObject* receiver) {
    // The listener and the caller share the counter, so it stays valid after this function
    // returns. The caller gets a pointer to const and can only read it.
    auto count = std::make_shared<int>(0);
    scope.listen(provider, receiver, [count](const auto&) { ++*count; });
    return count;
}

TsunamiAlert alert(const QString& id) {
    TsunamiAlert made;
    made.eventId = id;
    return made;
}

EarthquakeEvent activeWarning() {
    EarthquakeEvent event;
    event.id = QStringLiteral("eew");
    event.isEew = true;
    return event;
}

TEST(EarthquakeProvider, EveryOperationPublishesANewSnapshot) {
    ProviderScope scope;
    QObject receiver;
    const auto changes = countChanges(scope, earthquakeProvider, &receiver);
    auto& notifier = scope.read(earthquakeProvider);

    // A tsunami list alone does not mark the state as loaded; the first update does.
    notifier.setTsunami({alert(QStringLiteral("A"))});
    EXPECT_FALSE(notifier.state()->loaded);

    const QList<EarthquakeEvent> events{activeWarning()};
    notifier.update(events, events);
    notifier.update(events, events);  // the same lists again still publish
    // One change comes from setTsunami and two from update. The tsunami list set earlier survives
    // both updates.
    EXPECT_EQ(*changes, 3);
    EXPECT_TRUE(notifier.state()->loaded);
    EXPECT_EQ(notifier.state()->tsunami.size(), 1);

    Station quiet{.id = QStringLiteral("b")};
    Station strong{.id = QStringLiteral("a"), .shindo = 4.0};
    // The stations go in as a, b and come out with b first, so the one with shindo 4.0 is painted
    // after the one without a reading. Setting stations keeps the events and the loaded flag.
    notifier.setStations({strong, quiet});
    EXPECT_EQ(notifier.state()->stations[0].id, QStringLiteral("b"));  // painting order
    EXPECT_TRUE(notifier.state()->loaded);
    EXPECT_EQ(notifier.state()->events.size(), 1);
}

TEST(ViewportProvider, StartsOverChinaAndClampsTheZoom) {
    ProviderScope scope;
    auto& viewport = scope.read(viewportProvider);
    EXPECT_EQ(*viewport.state(), (Viewport{116.0, 32.0, 5.0}));
    EXPECT_EQ(viewport.setCenter(139.7, 35.7), (Viewport{139.7, 35.7, 5.0}));
    // The kept range is 1 to 18 with both ends allowed: 25 becomes 18, 0.2 becomes 1, and 7.5
    // stays because zooms need not be whole.
    const struct {
        double asked;
        double kept;
    } cases[] = {{25.0, 18.0}, {0.2, 1.0}, {7.5, 7.5}, {18.0, 18.0}};
    for (const auto& zoom : cases) {
        SCOPED_TRACE(zoom.asked);
        // setZoom answers the viewport it stored, and the centre set above must come through
        // unchanged.
        EXPECT_EQ(viewport.setZoom(zoom.asked), (Viewport{139.7, 35.7, zoom.kept}));
        EXPECT_EQ(*viewport.state(), (Viewport{139.7, 35.7, zoom.kept}));
    }
    EXPECT_EQ(*scope.watch(panelProvider), 0);
}

HypoTrigger pick(const QString& station, double onset) {
    return {.stationId = station, .onset = onset};
}

TEST(ShakeTriggerProvider, OnlyTheLengthAndTheLastTriggerDecide) {
    ProviderScope scope;
    auto& triggers = scope.read(shakeTriggerProvider);
    // These comparisons are by pointer. Setting or clearing an already empty list must keep the
    // same object, so that listeners are not woken.
    const auto empty = triggers.state();
    triggers.set({});
    triggers.clear();
    EXPECT_EQ(triggers.state(), empty);

    triggers.set({pick(QStringLiteral("A"), 1.0), pick(QStringLiteral("B"), 2.0)});
    const auto first = triggers.state();
    // Both lists have two entries and end with B at 2.0, so the new list is not taken although its
    // first entry differs.
    triggers.set({pick(QStringLiteral("X"), 9.0), pick(QStringLiteral("B"), 2.0)});
    EXPECT_EQ(triggers.state(), first);  // only an earlier trigger differs

    // The rows build on each other: each is compared with the list the row before it left behind,
    // so their order matters. "other station" keeps the onset of 2.5 and swaps B for C. The last
    // two rows are alike, yet the second still publishes, because NaN never equals NaN.
    const struct {
        const char* what;
        QList<HypoTrigger> next;
    } changes[] = {
        {"later onset", {pick("A", 1.0), pick("B", 2.5)}},
        {"other station", {pick("A", 1.0), pick("C", 2.5)}},
        {"longer", {pick("A", 1.0), pick("C", 2.5), pick("D", 3.0)}},
        {"no onset time", {pick("A", 1.0), pick("C", 2.5), pick("D", std::nan(""))}},
        {"the same missing time", {pick("A", 1.0), pick("C", 2.5), pick("D", std::nan(""))}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        const auto before = triggers.state();
        triggers.set(change.next);
        EXPECT_NE(triggers.state(), before);
    }
    triggers.clear();
    EXPECT_TRUE(triggers.state()->isEmpty());
}

TEST(TsunamiAlertsProvider, DrillAlertsGoFirstAndTheLiveListIsPassedThrough) {
    ProviderScope scope;
    QObject receiver;
    auto& earthquakes = scope.read(earthquakeProvider);
    const QList<TsunamiAlert> live{alert(QStringLiteral("A")), alert(QStringLiteral("B"))};
    earthquakes.setTsunami(live);
    const auto changes = countChanges(scope, tsunamiAlertsProvider, &receiver);
    // Without a drill the provider hands out the live list itself. Sharing the same data is what
    // lets the next update pass without a change.
    EXPECT_TRUE(scope.watch(tsunamiAlertsProvider)->isSharedWith(live));

    earthquakes.update({}, {});  // the tsunami list is the same object: no change
    EXPECT_EQ(*changes, 0);

    scope.read(trainingProvider).setTsunamiDrill(true, {QStringLiteral("浙江")});
    QStringList ids;
    for (const TsunamiAlert& shown : *scope.watch(tsunamiAlertsProvider)) {
        ids.append(shown.eventId);
    }
    EXPECT_EQ(ids, (QStringList{"TEST_TSUNAMI", "A", "B"}));
    scope.read(trainingProvider).nextReport();       // idle drill: state unchanged
    scope.read(trainingProvider).setLoopSeconds(0);  // new state, same drill list
    // The one change is the start of the drill. The two calls after it leave the drill list as it
    // was, so the merged list is not published again.
    EXPECT_EQ(*changes, 1);

    scope.read(trainingProvider).stop();
    // Stopping removes the drill alert, which is the second change, and the merged list is again
    // the live list itself.
    EXPECT_EQ(*changes, 2);
    EXPECT_TRUE(scope.watch(tsunamiAlertsProvider)->isSharedWith(live));
}

TEST(JmaObservedIntensity, UsedOnlyWithStationsAndWithoutAnActiveWarning) {
    const JmaObservedIntensity none;
    const JmaObservedIntensity one{{{35.0, 139.0, QStringLiteral("3")}}};
    using jma_observed_intensity::shouldUseJmaObservedIntensity;
    // The cases go from no record, to a record without stations, to one with a station. Only the
    // last is used, and an active warning overrules even that.
    EXPECT_FALSE(shouldUseJmaObservedIntensity({}, std::nullopt));
    EXPECT_FALSE(shouldUseJmaObservedIntensity({}, none));
    EXPECT_TRUE(shouldUseJmaObservedIntensity({}, one));
    EXPECT_FALSE(shouldUseJmaObservedIntensity({activeWarning()}, one));
}

TEST(BulletinProviders, SetAllKeepsItsOwnCopy) {
    ProviderScope scope;
    QList<JmaXmlReport> reports{JmaXmlReport{.title = QStringLiteral("震源・震度情報")}};
    const QList<JmaXmlReport> answered = scope.read(jmaXmlReportsProvider).setAll(reports);
    // Writing to the caller's list detaches it from the shared data, so both the answer and the
    // stored state keep the first title.
    reports[0].title = QStringLiteral("changed");
    EXPECT_EQ(answered[0].title, QStringLiteral("震源・震度情報"));
    EXPECT_EQ(scope.watch(jmaXmlReportsProvider)->at(0).title, QStringLiteral("震源・震度情報"));

    QList<NoaaTsunamiMessage> messages{NoaaTsunamiMessage{.eventId = QStringLiteral("e1")}};
    scope.read(noaaTsunamiProvider).setAll(messages);
    messages.clear();
    EXPECT_EQ(scope.watch(noaaTsunamiProvider)->size(), 1);
}

TEST(AudioServiceProvider, OneServiceForTheScope) {
    ProviderScope scope;
    // The addresses are compared: two reads must reach one and the same service object.
    EXPECT_EQ(&scope.read(audioServiceProvider).get(), &scope.read(audioServiceProvider).get());
}

}  // namespace
}  // namespace varnek
