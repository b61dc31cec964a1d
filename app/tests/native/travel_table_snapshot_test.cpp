/*
 * Checks that a snapshot of the travel-time tables goes on answering as the app did when it was
 * taken, whatever happens to the app's tables afterwards. The app's answers are recorded over a
 * fixed grid of queries in three states, with no table, with the JMA table and with the native
 * core added, and compared after the tables have been removed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "config/asset_paths.h"
#include "native/native_core.h"
#include "seismology/travel_table_snapshot.h"
#include "seismology/travel_time.h"
#include "support/samples/bare_travel_state.h"
#include "support/samples/shipped_travel_table.h"

namespace varnek::travel_table_snapshot_test {
namespace {

using travel_time::TravelTableSnapshot;

QString readAsset(const char* relative) {
    QFile file(asset_paths::assetPath(QString::fromLatin1(relative)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

struct Query {
    double lat, lon, depthKm, distanceKm;
    bool sWave;
};

// Epicentres in and out of Japan, depths and distances inside and beyond the grid.
std::vector<Query> queries() {
    // Answers are matched with queries by index, so this must give the same order on each call: 3
    // places, 6 depths, 6 distances and 2 waves make 216.
    std::vector<Query> all;
    for (const auto& [lat, lon] : {std::pair{35.7, 139.7}, {23.7, 120.9}, {0.0, 100.0}}) {
        for (const double depth : {0.0, 11.0, 37.3, 250.0, 700.0, 750.0}) {
            for (const double distance : {0.0, 1.0, 52.0, 333.3, 1999.0, 2500.0}) {
                for (const bool sWave : {false, true}) {
                    all.push_back({lat, lon, depth, distance, sWave});
                }
            }
        }
    }
    return all;
}

void expectSameAnswers(const TravelTableSnapshot& snapshot, const std::vector<double>& expected) {
    const std::vector<Query> all = queries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Query& q = all[i];
        SCOPED_TRACE(::testing::Message() << q.lat << "," << q.lon << " " << q.depthKm << " km "
                                          << q.distanceKm << " km S " << q.sWave);
        EXPECT_NEAR(snapshot.travelTimeFor(q.lat, q.lon)(q.depthKm, q.distanceKm, q.sWave),
                    expected[i], 1e-9);
    }
}

std::vector<double> appAnswers() {
    std::vector<double> answers;
    for (const Query& q : queries()) {
        answers.push_back(
            travel_time::travelTimeFor(q.lat, q.lon)(q.depthKm, q.distanceKm, q.sWave));
    }
    return answers;
}

TEST(TravelTableSnapshot, AnswersAsTheAppDidWhenTakenWhateverComesAfter) {
    // Order matters: record the answers, take the snapshot, then add the next table. A snapshot
    // taken later would already include it.
    const testing::BareTravelState bare;
    const std::vector<double> bareAnswers = appAnswers();
    const auto empty = TravelTableSnapshot::take();

    ASSERT_TRUE(testing::installShippedJmaTable());
    const std::vector<double> tableAnswers = appAnswers();
    const auto tableOnly = TravelTableSnapshot::take();

    ASSERT_TRUE(NativeCore::tryInit());
    ASSERT_TRUE(NativeCore::instance()->loadTravelTable(readAsset("js/traveltime.txt")));
    const std::vector<double> coreAnswers = appAnswers();
    const auto withCore = TravelTableSnapshot::take();
    // Without a difference, the last comparison below could pass on a snapshot that ignored the
    // core.
    EXPECT_NE(coreAnswers, tableAnswers);  // the core answers outside Japan

    // The app's tables go away; the snapshots keep theirs.
    NativeCore::replaceInstance(nullptr);
    travel_time::replaceJma2001Table(nullptr);
    expectSameAnswers(*empty, bareAnswers);
    expectSameAnswers(*tableOnly, tableAnswers);
    expectSameAnswers(*withCore, coreAnswers);
}

TEST(TravelTableSnapshot, ASourceKeepsItsSnapshotAndAnswersOnAnyThread) {
    const testing::BareTravelState bare;
    ASSERT_TRUE(testing::installShippedJmaTable());
    const double expected = travel_time::travelTimeFor(35.7, 139.7)(11, 52, false);
    // No variable here keeps the snapshot, so the source itself must keep it alive.
    travel_time::TravelTimeSource source =
        TravelTableSnapshot::sourceOf(TravelTableSnapshot::take());
    travel_time::replaceJma2001Table(nullptr);

    double answer = 0.0;
    // The answer is written through a reference from the other thread, so it may be read only
    // after join.
    std::thread worker([&] { answer = source(35.7, 139.7)(11, 52, false); });
    worker.join();
    EXPECT_EQ(answer, expected);
    // Shows that the app's answer has really changed, so the match above comes from the snapshot.
    EXPECT_NE(travel_time::travelTimeFor(35.7, 139.7)(11, 52, false), expected);
}

}  // namespace
}  // namespace varnek::travel_table_snapshot_test
