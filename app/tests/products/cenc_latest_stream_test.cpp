/*
 * Drives the stream from FeedCencService::watchLatest with a scripted feed and a virtual clock, so
 * that every wait can be measured to the millisecond. A test scripts the "cenc.latest" scope,
 * calls watch(), then advances the clock; nothing is opened before that. The stream turns feed
 * products into CencLatest records and reopens after an end or a passing failure, with delays that
 * grow until a product arrives. A refusal that will not pass ends it with one empty record, and
 * dropping the stream or disposing the service stops it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "cenc_fixtures.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::cencEventItem;
using testing::cencReportItem;
using testing::FakeCatalogFeed;
using Step = FakeCatalogFeed::Step;

const QString kCencLatest = QStringLiteral("cenc.latest");
// The expiry of FakeCatalogFeed::resource.
constexpr qint64 kCencExpiresAt = 1'700'000'000'000 + 3'600'000;

// The event and its report must carry the same id: a product that pairs two different events is
// rejected and retried.
FeedResource latestCencProduct(qint64 id) {
    return FakeCatalogFeed::resource(
        {{"event", cencEventItem(id)}, {"report", cencReportItem(id)}});
}

// A valid product that says there is no current event. It reaches the listener as a record without
// an item and, like any good product, resets the delays.
FeedResource noCencProduct() {
    return FakeCatalogFeed::resource({{"event", nullptr}});
}

// The code decides what the stream does next: "network" and "rate_limited" are retried, while
// codes such as "feed_denied" end it.
CloudError cencRefusal(const char* code) {
    return CloudError(QString::fromLatin1(code));
}

class CencLatestTest : public ::testing::Test {
protected:
    CencLatestTest() {
        // The service takes ownership of the feed, so the raw pointer for scripting and counting
        // is taken before the move. It is valid only as long as the service lives.
        auto made = std::make_unique<FakeCatalogFeed>(&clock);
        feed = made.get();
        service = std::make_unique<FeedCencService>(std::move(made), clock);
    }

    // Listens to a new stream; it opens once the clock turns.
    void watch() {
        // Connecting after the call loses nothing, as the stream reads only once the clock turns.
        // Assigning here destroys the stream of an earlier watch(); a test that needs both must
        // move the old one out first.
        stream = service->watchLatest();
        QObject::connect(stream.get(), &CencLatestStream::received,
                         [this](const CencLatest& latest) { received.push_back(latest); });
    }

    // Counts every subscription made so far, not those open now, so tests that loop compare it
    // with an earlier value.
    qsizetype opened() const { return feed->scopes().size(); }

    // Declared first so that it is destroyed last: the feed, the service and its streams all use
    // this clock.
    testing::VirtualClock clock;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<FeedCencService> service;
    std::unique_ptr<CencLatestStream> stream;
    std::vector<CencLatest> received;
};

TEST_F(CencLatestTest, EmitsEachProductAndOneWithoutAnEvent) {
    feed->script(kCencLatest, {latestCencProduct(8), noCencProduct()});
    watch();
    EXPECT_EQ(opened(), 0) << "nothing is read before the event loop turns";
    clock.advance(0);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].expiresAt, kCencExpiresAt);
    ASSERT_TRUE(received[0].item);
    EXPECT_EQ(received[0].item->event, CencEvent::fromFeed(cencEventItem(8)));
    EXPECT_EQ(received[0].item->report, CencIntensityReport::fromFeed(cencReportItem(8)));
    // A product without an event still has the feed's expiry, which tells it apart from the
    // closing record, whose expiresAt is 0.
    EXPECT_EQ(received[1].expiresAt, kCencExpiresAt);
    EXPECT_FALSE(received[1].item);
    EXPECT_EQ(feed->scopes(), QStringList({kCencLatest}));
    EXPECT_EQ(clock.msToArmedTimers(), std::vector<qint64>({2'000}))
        << "a stream that ends is opened again after the first delay";
}

TEST_F(CencLatestTest, FailuresWaitLongerEachTimeUpToThirtySeconds) {
    feed->script(kCencLatest, {cencRefusal("network")});
    watch();
    clock.advance(0);
    // The wait doubles from 2 s and is capped: after 16 s would come 32 s, which becomes 30 s and
    // stays there. Each round checks that nothing opens 1 ms early and that exactly one
    // subscription opens on time.
    for (const qint64 waitMs : {2'000, 4'000, 8'000, 16'000, 30'000, 30'000}) {
        SCOPED_TRACE(waitMs);
        const qsizetype before = opened();
        ASSERT_EQ(clock.msToArmedTimers(), std::vector<qint64>({waitMs}));
        clock.advance(waitMs - 1);
        EXPECT_EQ(opened(), before);
        clock.advance(1);
        EXPECT_EQ(opened(), before + 1);
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(CencLatestTest, AProductStartsTheDelaysAgain) {
    feed->script(kCencLatest, {cencRefusal("network")});
    watch();
    clock.advance(0);
    clock.advance(2'000);
    ASSERT_EQ(clock.msToNextTimer(), 4'000);

    // The new script is used from the next opening on. The product comes before the failure, so
    // the next wait is 2 s again instead of 8 s.
    feed->script(kCencLatest, {noCencProduct(), cencRefusal("network")});
    clock.advance(4'000);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].item);
    EXPECT_EQ(clock.msToNextTimer(), 2'000);

    feed->script(kCencLatest, {latestCencProduct(1), cencRefusal("network")});
    clock.advance(2'000);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(clock.msToNextTimer(), 2'000);
}

TEST_F(CencLatestTest, MalformedProductsAndPassingFailuresAreRetried) {
    // Event 5 paired with the report of event 6.
    json otherReport = latestCencProduct(5).data.value();
    otherReport["report"] = cencReportItem(6);
    json withoutReport = latestCencProduct(5).data.value();
    withoutReport.erase("report");
    const std::vector<std::pair<const char*, std::vector<Step>>> cases{
        {"another event's report", {FakeCatalogFeed::resource(otherReport)}},
        {"no report", {FakeCatalogFeed::resource(withoutReport)}},
        {"event not an object", {FakeCatalogFeed::resource({{"event", 5}})}},
        {"list", {FakeCatalogFeed::resource(json::array())}},
        {"null product", {FeedResource{std::nullopt, kCencExpiresAt}}},
        {"bad frame", {FormatError("Invalid feed resource frame")}},
        {"rate limited", {cencRefusal("rate_limited")}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        feed->script(kCencLatest, steps);
        received.clear();
        watch();
        const qsizetype before = opened();
        // The first advance opens the stream and the second passes the 2 s wait, so two openings
        // prove that the bad product was counted as a failure and retried.
        clock.advance(0);
        clock.advance(2'000);
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(opened(), before + 2);
        // Drops the pending retry too, which would otherwise fire during the next case and spoil
        // its count.
        stream.reset();
    }
}

TEST_F(CencLatestTest, SwitchedOffOrRefusedForGoodEndsWithOneEmptyRecord) {
    const std::vector<std::pair<const char*, Step>> cases{
        {"switched off", FakeCatalogFeed::switchedOff()},
        {"feed_signer_unconfigured", cencRefusal("feed_signer_unconfigured")},
        {"session_expired", cencRefusal("session_expired")},
        {"feed_key_required", cencRefusal("feed_key_required")},
        {"feed_denied", cencRefusal("feed_denied")},
    };
    for (const auto& [name, step] : cases) {
        SCOPED_TRACE(name);
        // The product after the refusal must never arrive; it would show up in received if the
        // stream read on or reopened.
        feed->script(kCencLatest, {step, latestCencProduct(1)});
        received.clear();
        watch();
        const qsizetype before = opened();
        clock.advance(0);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].expiresAt, 0);
        EXPECT_FALSE(received[0].item);
        EXPECT_EQ(clock.msToNextTimer(), std::nullopt);
        // Four times the longest delay, so any retry still planned would have run by now.
        clock.advance(120'000);
        EXPECT_EQ(opened(), before + 1);
        EXPECT_EQ(received.size(), 1u);
    }
}

TEST_F(CencLatestTest, ADroppedStreamStopsAtOnce) {
    feed->script(kCencLatest, {cencRefusal("network")});
    watch();
    clock.advance(0);
    stream.reset();
    EXPECT_EQ(clock.msToNextTimer(), std::nullopt) << "its wait went with it";

    // The pause keeps the subscription open, so this time the stream is dropped in the middle of a
    // read rather than during a wait. The first subscription had already ended by itself, hence a
    // single cancellation.
    feed->script(kCencLatest, {FakeCatalogFeed::Pause{1'000}, latestCencProduct(1)});
    watch();
    clock.advance(0);
    stream.reset();
    clock.advance(120'000);
    EXPECT_EQ(feed->scopes(), QStringList({kCencLatest, kCencLatest}));
    EXPECT_EQ(feed->cancellations(), 1) << "the open subscription was let go";
}

TEST_F(CencLatestTest, DisposeEndsWaitingAndOpenStreamsAndOpensNoNewOne) {
    feed->script(kCencLatest, {cencRefusal("network")});
    watch();
    clock.advance(0);
    // Keeps the first stream alive, since the next watch() would destroy it.
    std::unique_ptr<CencLatestStream> waiting = std::move(stream);
    feed->script(kCencLatest, {FakeCatalogFeed::Pause{1'000}, latestCencProduct(1)});
    watch();
    clock.advance(0);
    // 1,000 is the open stream's scripted pause, 2,000 the other stream's retry.
    ASSERT_EQ(clock.msToArmedTimers(), std::vector<qint64>({1'000, 2'000}));

    service->dispose();
    EXPECT_EQ(feed->disposals(), 1);
    clock.advance(1'000);
    EXPECT_EQ(clock.msToNextTimer(), std::nullopt);
    // Asking after dispose still returns a stream, but it never opens: the count stays at the two
    // openings from before.
    std::unique_ptr<CencLatestStream> late = service->watchLatest();
    clock.advance(120'000);
    EXPECT_EQ(opened(), 2);
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace varnek
