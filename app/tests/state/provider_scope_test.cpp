/*
 * Tests the rules the other providers rely on: a scope makes a notifier on first read and keeps
 * it, listeners hear changes in the order they were added, and a listener ends with its receiver.
 * Plain listeners go by object identity, so an equal copy still counts as a change, while
 * selections go by value. Counter, ShoutNotifier and ListenedCounter are small notifiers and
 * states made for these tests. The last test covers a notifier that works only while someone
 * listens, where stopping waits for the event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <stdexcept>
#include <vector>

#include "reactive/listened_notifier.h"
#include "reactive/provider_scope.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

struct Counter {
    int count = 0;
    QString label;
};

using CounterNotifier = Notifier<Counter>;

// A constant shared by the tests. It holds no state itself; the notifier it makes belongs to the
// scope that reads it.
const Provider<CounterNotifier> counterProvider{[](ProviderScope&) {
    return std::make_unique<CounterNotifier>(std::make_shared<const Counter>());
}};

// A derived notifier: the label in upper case, replaced only when it changes.
class ShoutNotifier : public Notifier<QString> {
public:
    explicit ShoutNotifier(ProviderScope& scope)
        : Notifier<QString>(std::make_shared<const QString>()) {
        // The notifier is its own receiver, so the link to the counter ends when it is destroyed.
        // Listening reports later changes only, so the text stays empty until the counter first
        // changes.
        scope.listen(counterProvider, this, [this](const auto& counter) {
            const QString next = counter->label.toUpper();
            // Without this check a change of the count alone would publish an equal label as a new
            // object, and listeners would hear it.
            if (next != *state()) {
                setState(next);
            }
        });
    }
};

const Provider<ShoutNotifier> shoutProvider{
    [](ProviderScope& scope) { return std::make_unique<ShoutNotifier>(scope); }};

TEST(ProviderScope, NotifiersAreMadeOnceOnFirstRead) {
    ProviderScope scope;
    CounterNotifier& first = scope.read(counterProvider);
    // Addresses are compared: one scope gives the same notifier again, and another scope makes its
    // own.
    EXPECT_EQ(&scope.read(counterProvider), &first);
    ProviderScope other;
    EXPECT_NE(&other.read(counterProvider), &first);
}

// A panel whose rebuild throws must not take the other views, or the program, with it.
TEST(ProviderScope, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    ProviderScope scope;
    QObject failing;
    // The object name is how the log tells which listener failed.
    failing.setObjectName(QStringLiteral("rings"));
    QObject before;
    QObject after;
    std::vector<int> seen;
    scope.listen(counterProvider, &before,
                 [&](const auto& value) { seen.push_back(value->count); });
    scope.listen(counterProvider, &failing,
                 [](const auto&) -> void { throw std::runtime_error("no geometry"); });
    // Added after the failing listener, so its entries prove that the exception did not end the
    // round. It records count * 10 to stand apart from the first listener.
    scope.listenSelect(
        counterProvider, &after, [](const Counter& counter) { return counter.count; },
        [&](int count) { seen.push_back(count * 10); });
    const testing::LogCapture log;

    scope.read(counterProvider).setState(Counter{1, {}});
    scope.read(counterProvider).setState(Counter{2, {}});

    EXPECT_EQ(seen, (std::vector<int>{1, 10, 2, 20}));
    // One warning per throw: the listener is not dropped after its first failure and fails again
    // on the second change.
    ASSERT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(log.warnings().front().contains(QStringLiteral("rings")) &&
                log.warnings().front().contains(QStringLiteral("no geometry")))
        << log.warnings().front().toStdString();
}

TEST(ProviderScope, EveryNewObjectIsOneChange) {
    ProviderScope scope;
    QObject receiver;
    std::vector<int> seen;
    scope.listen(counterProvider, &receiver,
                 [&](const auto& value) { seen.push_back(value->count); });
    auto& notifier = scope.read(counterProvider);
    notifier.setState(Counter{1, {}});
    notifier.setState(Counter{1, {}});    // equal contents, different object: still a change
    notifier.setState(notifier.state());  // same object: no change
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

TEST(ProviderScope, SelectionsAndDerivedNotifiersEmitOnlyWhenTheirValueChanges) {
    ProviderScope scope;
    QObject receiver;
    std::vector<QString> labels;
    std::vector<QString> shouts;
    scope.listenSelect(
        counterProvider, &receiver, [](const Counter& c) { return c.label; },
        [&](const QString& label) { labels.push_back(label); });
    // Listening makes the ShoutNotifier, which attaches itself to the counter. This has to come
    // before the first setState, or the label "a" would be missed.
    scope.listen(shoutProvider, &receiver, [&](const auto& value) { shouts.push_back(*value); });
    auto& counter = scope.read(counterProvider);
    counter.setState(Counter{1, QStringLiteral("a")});
    // Only the count moves here, so neither the selection nor the derived notifier emits.
    counter.setState(Counter{2, QStringLiteral("a")});
    counter.setState(Counter{3, QStringLiteral("b")});
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(shouts, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(ProviderScope, ListenersStopWithTheirReceiver) {
    ProviderScope scope;
    int calls = 0;
    {
        QObject receiver;
        scope.listen(counterProvider, &receiver, [&](const auto&) { ++calls; });
        scope.read(counterProvider).setState(Counter{1, {}});
    }
    // The receiver was destroyed with the block above, so this second change must not reach the
    // lambda.
    scope.read(counterProvider).setState(Counter{2, {}});
    EXPECT_EQ(calls, 1);
}

TEST(ProviderScope, AnOverrideMakesTheProviderInsteadOfItsOwnCreate) {
    ProviderScope scope;
    // Has to come before the first read, since a notifier is made once and then kept. It applies
    // to this scope alone, as the plain scope below shows.
    scope.overrideWith(counterProvider, [](ProviderScope&) {
        return std::make_unique<CounterNotifier>(std::make_shared<const Counter>(Counter{7, {}}));
    });
    EXPECT_EQ(scope.watch(counterProvider)->count, 7);
    ProviderScope plain;
    EXPECT_EQ(plain.watch(counterProvider)->count, 0);
}

// Counts how often it starts and stops working.
class ListenedCounter : public ListenedNotifier<int> {
public:
    ListenedCounter() : ListenedNotifier<int>(std::make_shared<const int>(0)) {}
    int starts = 0;
    int stops = 0;

protected:
    void startListening() override {
        ++starts;
        // Replaces the value without telling listeners. The listener that caused the start reads
        // 42 from the state and its heard count stays 0.
        replaceUntold(std::make_shared<const int>(42));
    }
    void stopListening() override { ++stops; }
};

const Provider<ListenedCounter> listenedProvider{
    [](ProviderScope&) { return std::make_unique<ListenedCounter>(); }};

TEST(ProviderScope, AListenedNotifierWorksFromTheFirstToTheLastListener) {
    ProviderScope scope;
    auto& notifier = scope.read(listenedProvider);
    int heard = 0;
    auto first = std::make_unique<QObject>();
    scope.listen(listenedProvider, first.get(), [&](const auto&) { ++heard; });
    EXPECT_EQ(*notifier.state(), 42);
    EXPECT_EQ(heard, 0);  // the first listener finds the value, it is not told
    QObject second;
    const auto connection = scope.listen(listenedProvider, &second, [](const auto&) {});
    // The second listener joins a notifier that is already working, so it is not started again.
    EXPECT_EQ(notifier.starts, 1);

    QObject::disconnect(connection);
    QCoreApplication::processEvents();
    // One of two listeners is gone, and the other keeps the notifier working even after the event
    // loop has run.
    EXPECT_EQ(notifier.stops, 0);
    first.reset();                 // a destroyed receiver stops listening too
    EXPECT_EQ(notifier.stops, 0);  // not before the next turn of the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.stops, 1);
    EXPECT_FALSE(notifier.isListened());
    // ListenedCounter does not reset the value when it stops, so the return to the initial 0 comes
    // from its base class.
    EXPECT_EQ(*notifier.state(), 0);
}

}  // namespace
}  // namespace varnek
