/*
 * Pins down how firstResource reduces a feed stream to one result: the first resource completes
 * it, while a stream that ends or fails beforehand turns into a failure. The fake feed plays
 * scripted events per scope and records scopes, inputs and cancellations, which lets the tests
 * tell a stream that was cut from one that finished by itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/feed/first_resource.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;

TEST(FirstResource, TakesTheFirstAndDropsTheStream) {
    testing::VirtualClock clock;
    FakeCatalogFeed feed(&clock);
    // The second resource keeps the stream unfinished when the first arrives at 500 ms, so
    // dropping it counts as a cancellation.
    feed.script(QStringLiteral("a"), {FakeCatalogFeed::Pause{500}, FakeCatalogFeed::resource(1),
                                      FakeCatalogFeed::resource(2)});
    auto first = firstResource(feed.resources(QStringLiteral("a")));
    clock.advance(499);
    EXPECT_FALSE(first.isReady()) << "it waits for the stream as long as the stream takes";
    clock.advance(1);
    ASSERT_TRUE(first.isReady());
    EXPECT_EQ(resultOf(first).data, json(1));
    EXPECT_EQ(feed.cancellations(), 1);
    EXPECT_EQ(feed.scopes(), QStringList{QStringLiteral("a")});
}

TEST(FirstResource, EmptyStreamsAndTheStreamsFailures) {
    FakeCatalogFeed feed;
    // The resource after End must not be delivered.
    feed.script(QStringLiteral("ended"), {FakeCatalogFeed::End{}, FakeCatalogFeed::resource(1)});
    feed.script(QStringLiteral("cloud"), {CloudError(QStringLiteral("feed_protocol"))});
    feed.script(QStringLiteral("format"), {FormatError("Invalid signed feed resource")});
    // A scope with no script behaves like one that ended at once.
    for (const auto& [scope, failure] :
         std::vector<std::pair<QString, QString>>{{"ended", "No element"},
                                                  {"unscripted", "No element"},
                                                  {"cloud", "feed_protocol"},
                                                  {"format", "Invalid signed feed resource"}}) {
        SCOPED_TRACE(scope.toStdString());
        auto first = firstResource(feed.resources(scope));
        EXPECT_EQ(failureOf(first), failure);
    }
    EXPECT_EQ(feed.cancellations(), 0) << "streams that ended or failed were not cut";

    // failureOf compares only text; this checks that the exception type survives too.
    auto typed = firstResource(feed.resources(QStringLiteral("format")));
    EXPECT_THROW(resultOf(typed), FormatError);
}

TEST(FirstResource, InputStreamsAreRecordedWithTheirInput) {
    FakeCatalogFeed feed;
    // The script is filed under the ".refresh" name because the call below passes true as its last
    // argument.
    feed.script(QStringLiteral("shake.search.refresh"), {FakeCatalogFeed::resource(json::array())});
    // ordered_json keeps minMag ahead of from; plain json would sort the keys and change the
    // recorded text.
    nlohmann::ordered_json input = {{"minMag", 5}, {"from", 0}};
    auto first =
        firstResource(feed.resourcesWithInput(QStringLiteral("shake.search"), input, true));
    EXPECT_EQ(resultOf(first).data, json::array());
    EXPECT_EQ(feed.inputs(), QStringList{QStringLiteral(R"({"minMag":5,"from":0})")});
}

}  // namespace
}  // namespace varnek
