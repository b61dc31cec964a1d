/*
 * Runs the aggregation service over a forecast whose regions are held back, and checks what the
 * emitted reports say before and after those regions arrive. Warnings go in through the feed and
 * come out in emissions, whose last entry the tests read. Releasing the held sources must bring
 * one more emission without a new push. One test follows the values in the reports, the other the
 * services that are gone by the time the forecast is ready.
 */
#include <QTest>

#include "aggregation/admin_forecast_support.h"
#include "aggregation/aggregation_fixture.h"
#include "native/native_core.h"
#include "support/eventually.h"

namespace varnek::aggregation_test {
namespace {

const QString kForecastAlertSource = QStringLiteral("cwaEew");

class AdminForecastIngestTest : public AggregationTest {
protected:
    void SetUp() override {
        AggregationTest::SetUp();
        // Taken out before any summary is asked for, so that the app's own formula answers and not
        // a core the process may have loaded.
        m_previousCore = NativeCore::replaceInstance(nullptr);
        adminForecast = HeldForecastSources::forecastOver(m_held);
    }
    void TearDown() override {
        // The service goes first, so that ending a load the test left open finds no live service
        // to call.
        service.reset();
        m_held->settle(*adminForecast);
        NativeCore::replaceInstance(std::move(m_previousCore));
    }

    // An M6 warning inside "甲" whose source says class 3.
    EarthquakeEvent warningInside(const QString& id) const {
        EarthquakeEvent event = eew(id, 1, clock.nowMs() - 5 * kSecond);
        event.latitude = 35.5;
        event.longitude = 139.5;
        event.maxShindo = QStringLiteral("3");
        return event;
    }
    void pushWarnings(QList<EarthquakeEvent> events) {
        feed().push(
            listUpdate(kForecastAlertSource, std::move(events), clock.nowMs() + 120 * kSecond));
    }
    void makeForecastReady() {
        m_held->release(smallRegionSet());
        QFuture<void> load = adminForecast->ensureReady();
        ASSERT_TRUE(testing::eventually([&load] { return load.isFinished(); }));
        ASSERT_TRUE(adminForecast->ready());
    }

    std::shared_ptr<HeldForecastSources> m_held = HeldForecastSources::make();

private:
    std::unique_ptr<NativeCore> m_previousCore;
};

TEST_F(AdminForecastIngestTest, HeldReportsTakeTheRegionalSummaryOnceTheForecastIsReady) {
    startService();
    EXPECT_EQ(m_held->loads, 1);  // started by start
    pushWarnings({warningInside(QStringLiteral("in1"))});
    ASSERT_EQ(last().active.size(), 1);
    EXPECT_EQ(last().active[0].maxShindo, QStringLiteral("3"));
    EXPECT_EQ(last().active[0].warnRegionCount, 0);

    // Counted after the push, so the one further emission can only come from the forecast turning
    // ready.
    const size_t before = emissions.size();
    makeForecastReady();
    ASSERT_EQ(emissions.size(), before + 1);
    const auto summary = adminForecast->summaryFor(warningInside(QStringLiteral("in1")));
    ASSERT_TRUE(summary && summary->hasValue());
    ASSERT_EQ(last().active.size(), 1);
    EXPECT_EQ(last().active[0].maxShindo, summary->maxShindo);
    EXPECT_EQ(last().active[0].warnRegionCount, summary->warnRegionCount);
    EXPECT_GE(summary->warnRegionCount, 1);

    // Later reports take it as they are filed; one without a regional value
    // keeps its source's class.
    EarthquakeEvent faraway = warningInside(QStringLiteral("far1"));
    faraway.latitude = 20.0;
    faraway.longitude = 130.0;
    pushWarnings({warningInside(QStringLiteral("in2")), faraway});
    // Matched by id, so the order of the active list does not matter here.
    for (const EarthquakeEvent& shown : last().active) {
        EXPECT_EQ(shown.maxShindo,
                  shown.id == QStringLiteral("far1") ? QStringLiteral("3") : summary->maxShindo)
            << shown.id.toStdString();
    }
}

TEST_F(AdminForecastIngestTest, ServicesGoneBeforeTheForecastIsReadyAreNotCalled) {
    const auto makeStarted = [this](std::vector<Emission>& into) {
        auto started = std::make_unique<AggregationService>(
            arbiter, std::make_unique<testing::ScriptedCatalogFeed>(), QSet<QString>{}, clock,
            regions, *adminForecast);
        started->start(
            [&into](const QList<EarthquakeEvent>& events, const QList<EarthquakeEvent>& active) {
                into.push_back({events, active});
            });
        return started;
    };
    // Each service's callback keeps a reference to its vector, so both are declared before the
    // service that stays until the end of the test.
    std::vector<Emission> ofDestroyed;
    std::vector<Emission> ofDisposed;
    // One service is destroyed outright, while the other is disposed but still exists when the
    // forecast becomes ready.
    makeStarted(ofDestroyed).reset();
    auto disposed = makeStarted(ofDisposed);
    disposed->dispose();
    startService();
    pushWarnings({warningInside(QStringLiteral("in1"))});
    const size_t before = emissions.size();

    makeForecastReady();  // a freed service would be reached here
    EXPECT_TRUE(ofDestroyed.empty());
    EXPECT_TRUE(ofDisposed.empty());
    // The live service shows that the callbacks did run, without which the two empty vectors would
    // prove nothing.
    EXPECT_EQ(emissions.size(), before + 1);
}

}  // namespace
}  // namespace varnek::aggregation_test
