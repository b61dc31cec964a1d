#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QTime>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "support/feed/standin_feed_session.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

constexpr int kShindoStandinMs = 15'000;

// The real feed client keys the search by the digest of its input; the stand-in refuses a key
// that does not match the input text it received. A station code with JSON's own characters
// reaches it as typed.
TEST(JmaShindoStandin, SearchIsAcceptedByTheDigestOfItsInput) {
    testing::LocalTimeZone tokyo("Asia/Tokyo");
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    JmaShindoService database(session.catalogFeed());

    const JmaShindoQuery query =
        jmaShindoPresetQuery(JmaShindoPreset::week, QDateTime(QDate(2024, 1, 3), QTime(8, 0)))
            .copyWith({.stations = QStringList{QStringLiteral("39\"]x")}});
    auto search = database.search(query, false);
    ASSERT_TRUE(waitUntilReady(search, kShindoStandinMs));
    const std::optional<JmaShindoSearchResult> result = resultOf(search);
    ASSERT_TRUE(result);
    // Any search is answered with every listed event, Noto's 震度７ among them.
    ASSERT_EQ(result->events.size(), 437);
    EXPECT_TRUE(
        std::any_of(result->events.begin(), result->events.end(), [](const JmaShindoEvent& event) {
            return event.name == QStringLiteral("石川県能登地方") &&
                   event.maxChar == QStringLiteral("7");
        }));
    EXPECT_EQ(result->summary, QStringList{QStringLiteral("437 件")});

    const std::string input =
        R"({"from":"2023-12-28T00:00","to":"2024-01-03T23:59","magnitude":[0.0,9.9],)"
        R"("depth":[0,999],"epicenters":[],"prefectures":[],"cities":[],"stations":["39\"]x"],)"
        R"("polygon":[],"sort":"newest","comp":"auto","obsInt":"1","maxInt":"1"})";
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const nlohmann::json challenges = standin.state().at("challenges");
    ASSERT_EQ(challenges.size(), 1);
    EXPECT_EQ(challenges[0].at("input").get<std::string>(), input);
    EXPECT_EQ(challenges[0].at("scope").get<std::string>(),
              "shindo.search." + digest.toStdString());
}

}  // namespace
}  // namespace varnek
