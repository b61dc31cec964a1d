#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "community_fixture.h"
#include "io/format_error.h"
#include "services/community/cloud_achievement_progress.h"
#include "support/qt_printers.h"

namespace varnek::testing {
namespace {

using nlohmann::json;

// A well-formed answer with the given refreshAfterMs, as JSON text.
QByteArray answerText(const char* refreshAfterMs) {
    // The argument is pasted in without quotes, so it decides the JSON type as well: "-5" becomes
    // a number, while "\"5\"" with its own quotes becomes a text.
    return QByteArray(R"({"refreshAfterMs":)") + refreshAfterMs +
           R"(,"streak":1,"bestStreak":4,"medals":[{"id":"first_signal","days":1}],"manualMedals":[]})";
}

class CloudAchievementsTest : public CommunityFixture {
protected:
    CloudAchievements& achievements() { return scope.read(cloudAchievementsProvider); }
    // Returns a copy. Tests that must prove nothing was published compare the pointers from
    // state() instead.
    CloudAchievementsState value() { return *achievements().state(); }
    static qsizetype reports() { return requests(QStringLiteral("/activity")).size(); }

    // The achievements are read first, so they exist before the connection and the sign-in change
    // anything.
    void start(const QString& user) {
        achievements();
        goOnline();
        addUser(user);
        signIn(user);
    }
};

TEST_F(CloudAchievementsTest, TheServicesIntervalIsClampedToZeroAndFourMinutes) {
    start(QStringLiteral("ann"));
    standin().answerNextActivity(answerText("-5"));
    settle(achievements().refresh());
    ASSERT_TRUE(value().data.has_value());
    EXPECT_EQ(value().data->bestStreak, 4);
    // The clock has not moved and the refresh is not forced, so a second report can go out only if
    // -5 was raised to 0.
    settle(achievements().refresh());
    EXPECT_EQ(reports(), 2) << "a negative interval lets the next report go at once";

    standin().answerNextActivity(answerText("999999"));
    // Forced, so that the long interval is fetched whatever interval the previous answer set.
    settle(achievements().refresh(/*force=*/true));
    EXPECT_EQ(reports(), 3);
    // 999999 ms would be over 16 minutes. One millisecond before the limit the refresh is still
    // held back, and exactly at the limit it goes out.
    clock.advance(CloudAchievements::kMaxRefreshAfterMs - 1);
    settle(achievements().refresh());
    EXPECT_EQ(reports(), 3);
    clock.advance(1);
    settle(achievements().refresh());
    EXPECT_EQ(reports(), 4) << "at most four minutes";
}

TEST_F(CloudAchievementsTest, AMalformedAnswerBeforeDataIsTheErrorAndAfterDataChangesNothing) {
    start(QStringLiteral("ben"));
    standin().answerNextActivity(R"({"streak":1,"bestStreak":1,"medals":[],"manualMedals":[]})");
    settle(achievements().refresh());
    EXPECT_FALSE(value().data.has_value());
    EXPECT_TRUE(value().error.has_value());
    // The malformed answer served one request only, and this unforced refresh goes out at once: a
    // failure starts no waiting time.
    settle(achievements().refresh());
    ASSERT_TRUE(value().data.has_value()) << "a later success replaces the error";
    // Keeps the pointer, so that even a newly published state with equal content would fail the
    // comparison below.
    const std::shared_ptr<const CloudAchievementsState> kept = achievements().state();

    // The interval must be a JSON integer: 1.0e3 is refused although it equals 1000. The later
    // cases lack the streak, a medal's days and a manual medal's id.
    const QByteArray malformed[] = {
        R"({"streak":1,"bestStreak":1,"medals":[],"manualMedals":[]})",
        answerText(R"("5")"),
        answerText("1.5"),
        answerText("1.0e3"),
        R"({"refreshAfterMs":5,"bestStreak":1,"medals":[],"manualMedals":[]})",
        R"({"refreshAfterMs":5,"streak":1,"bestStreak":1,"medals":[{"id":"a"}],"manualMedals":[]})",
        R"({"refreshAfterMs":5,"streak":1,"bestStreak":1,"medals":[],"manualMedals":[{"awardedAt":1}]})",
        "not json",
    };
    for (const QByteArray& text : malformed) {
        SCOPED_TRACE(text.toStdString());
        standin().answerNextActivity(text);
        // Without force, the interval of the success above could hold the report back, and the
        // case would pass without its answer being read.
        settle(achievements().refresh(/*force=*/true));
        EXPECT_EQ(achievements().state(), kept);
    }
}

TEST_F(CloudAchievementsTest, AForcedRefreshWhileOneRunsReturnsAtOnce) {
    start(QStringLiteral("cleo"));
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/activity"}, {"hold", true}});
    QCoro::Task<void> first = achievements().refresh();
    ASSERT_TRUE(eventually([] { return heldRequests() == 1; }));
    QCoro::Task<void> second = achievements().refresh(/*force=*/true);
    // Force skips the waiting time but neither joins nor queues behind the running report, so only
    // one request is counted in the end.
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(first.isReady());
    standin().release();
    settle(std::move(first));
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(value().data.has_value());
}

TEST_F(CloudAchievementsTest, AnAnswerForTheUserBeforeASwitchIsNeverShown) {
    // Only dana's medal has an award time, which tells her answer from eli's although both contain
    // the same medal id.
    standin().addAccount({{"username", "dana"},
                          {"password", kPassword},
                          {"awards", {{"pioneer", 1'700'000'000'000}}}});
    achievements();
    goOnline();
    signIn(QStringLiteral("dana"));
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/activity"}, {"hold", true}});
    QCoro::Task<void> old = achievements().refresh();
    ASSERT_TRUE(eventually([] { return heldRequests() == 1; }));

    signOut();
    addUser(QStringLiteral("eli"));
    signIn(QStringLiteral("eli"));
    EXPECT_EQ(value(), CloudAchievementsState{}) << "loading for the new user";
    standin().release();
    settle(std::move(old));
    EXPECT_EQ(value(), CloudAchievementsState{}) << "the old answer is void";

    // Not forced: the void answer must not leave dana's interval behind for eli.
    settle(achievements().refresh());
    ASSERT_TRUE(value().data.has_value());
    ASSERT_FALSE(value().data->manualMedals.isEmpty());
    EXPECT_EQ(value().data->manualMedals.first().id, QStringLiteral("pioneer"));
    EXPECT_EQ(value().data->manualMedals.first().awardedAt, std::nullopt) << "eli's, not dana's";
}

TEST_F(CloudAchievementsTest, OfflineWithoutDataIsANetworkErrorAndAPausedFeatureCallsNothing) {
    start(QStringLiteral("finn"));
    standin().setDown(true);
    goOnline();
    standin().setDown(false);
    ASSERT_FALSE(scope.watch(cloudProvider)->online);
    settle(achievements().refresh(/*force=*/true));
    EXPECT_EQ(value().error, QStringLiteral("network"));

    writeClientConfig({{"disabledFeatures", {"achievements"}}});
    goOnline();
    ASSERT_TRUE(scope.watch(cloudProvider)->online);
    // The paused feature must leave even the earlier network error in place, so the pointer is
    // compared.
    const std::shared_ptr<const CloudAchievementsState> before = achievements().state();
    settle(achievements().refresh(/*force=*/true));
    EXPECT_EQ(achievements().state(), before);
    EXPECT_EQ(reports(), 0);
}

TEST(CloudAchievementProgress, LevelAndNextMedalFollowTheBestStreak) {
    // The current streak is fixed at 1, so the results below can come only from the best streak.
    const auto progress = [](qint64 best, QList<StreakMedal> medals) {
        return CloudAchievementProgress{1, best, std::move(medals), {}};
    };
    const QList<StreakMedal> medals = {{QStringLiteral("first_signal"), 1},
                                       {QStringLiteral("signal_tracker"), 3},
                                       {QStringLiteral("week_observer"), 7}};
    // The level is the number of medals whose days the best streak reaches: 3 reaches the medals
    // of 1 and 3 days, which gives level 2 and leaves the one of 7 days as the next.
    EXPECT_EQ(progress(3, medals).level(), 2);
    EXPECT_EQ(progress(3, medals).nextMedal(), medals[2]);
    EXPECT_EQ(progress(3, medals).currentMedal(), medals[1]);
    EXPECT_EQ(progress(7, medals).level(), 3);
    EXPECT_EQ(progress(7, medals).nextMedal(), std::nullopt);
    EXPECT_EQ(progress(0, medals).level(), 0);
    EXPECT_EQ(progress(0, medals).currentMedal(), std::nullopt);
    EXPECT_EQ(progress(5, {}).level(), 0);
    EXPECT_EQ(progress(5, {}).nextMedal(), std::nullopt);
}

TEST(CloudAchievementProgress, AnswersAreReadStrictlyKeepingTheServicesOrder) {
    // The medals come with 3 days before 1, so sorting them would show. A null award time and a
    // missing one both read as unset.
    const CloudAchievementProgress read = CloudAchievementProgress::fromJson(json::parse(
        R"({"streak":2,"bestStreak":5,"medals":[{"id":"b","days":3},{"id":"a","days":1}],
            "manualMedals":[{"id":"x","awardedAt":null},{"id":"y"},{"id":"z","awardedAt":7}]})"));
    EXPECT_EQ(read.medals,
              (QList<StreakMedal>{{QStringLiteral("b"), 3}, {QStringLiteral("a"), 1}}));
    EXPECT_EQ(read.manualMedals, (QList<ManualMedal>{{QStringLiteral("x"), std::nullopt},
                                                     {QStringLiteral("y"), std::nullopt},
                                                     {QStringLiteral("z"), 7}}));
    // A mistyped award time fails the whole answer instead of reading as unset.
    EXPECT_THROW(
        CloudAchievementProgress::fromJson(json::parse(
            R"({"streak":2,"bestStreak":5,"medals":[],"manualMedals":[{"id":"z","awardedAt":"7"}]})")),
        FormatError);
}

}  // namespace
}  // namespace varnek::testing
