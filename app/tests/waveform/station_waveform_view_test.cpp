/*
 * Checks the station waveform in three layers: the trace painter, the header's PGA badge and the
 * whole view. The painter tests draw onto a recording device and inspect the lines, paths and
 * texts it kept, so no pixels are compared. The badge test calls a static formatter with plain
 * state. The view tests script a fake feed, hand it to a view and read the widgets back by object
 * name. Their time moves when a test advances the shared virtual clock, and results that travel
 * through the feed are awaited with eventually().
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "reactive/provider_scope.h"
#include "services/cloud/cloud_error.h"
#include "support/eventually.h"
#include "support/fakes/recording_paint_device.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/cards/card_parts.h"
#include "ui/station_waveform/station_waveform_chart.h"
#include "ui/station_waveform/station_waveform_header.h"
#include "ui/station_waveform/station_waveform_painter.h"
#include "ui/station_waveform/station_waveform_view.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/icon_button.h"

namespace varnek::testing {
namespace {

using nlohmann::json;

// 2024-01-01T07:10:30Z: 16:10:30 on the JST clock.
constexpr qint64 kNewestMs = 1'704'093'030'000;

// Seconds ending at kNewestMs whose samples all hold value.
QList<SynthSecond> history(int seconds, double value = 0.0) {
    // Built oldest first, so the last entry is the one at kNewestMs: history(3) holds the seconds
    // at -2, -1 and 0 s. With one value throughout, the last sample of a second equals the first
    // of the next, which pointsOfSeconds() relies on.
    QList<SynthSecond> list;
    for (int i = seconds - 1; i >= 0; --i) {
        SynthSecond second{QDateTime::fromMSecsSinceEpoch(kNewestMs - i * 1'000LL, Qt::UTC), {}};
        second.samples.fill(value);
        list.append(second);
    }
    return list;
}

// The list is taken by value and moved on, so a painter shares the data of the caller's list
// through Qt's implicit sharing instead of rebuilding it. The repaint test depends on that.
StationWaveformPainter painterOf(QList<SynthSecond> seconds) {
    return StationWaveformPainter(std::move(seconds), Qt::cyan, Qt::gray, Qt::white);
}

// What the painter draws on a canvas of that size.
std::unique_ptr<RecordingPaintDevice> record(const StationWaveformPainter& painter, QSize size) {
    // The QPainter ends on return, while the returned pointer still owns the device, so a test
    // reads a finished recording.
    auto device = std::make_unique<RecordingPaintDevice>(size);
    QPainter onDevice(device.get());
    painter.paint(onDevice, QSizeF(size));
    return device;
}

// Both ends have to lie on y, which rules out slanted lines. The tolerance absorbs rounding in the
// layout arithmetic only; guides a pixel apart stay distinct.
bool isHorizontalAt(const QLineF& line, double y) {
    return std::abs(line.y1() - y) < 1e-9 && std::abs(line.y2() - y) < 1e-9;
}

// The points a path of whole seconds has: 17 a second, less the first of each next second,
// which falls on the last of the one before (a path skips a line to where it is).
int pointsOfSeconds(int seconds) {
    // For 3 seconds this is 3 * 17 - 2 = 49, for 240 seconds 4080 - 239 = 3841. It holds only
    // without gaps and when neighbouring seconds agree at the shared point.
    return seconds * SynthSecond::kSamples - (seconds - 1);
}

// Sums over all paths and counts moves and lines alike, so the result does not depend on how many
// paths the trace is split into.
int elementsOf(const RecordingPaintDevice& device) {
    int count = 0;
    for (const QPainterPath& path : device.paths()) {
        count += path.elementCount();
    }
    return count;
}

TEST(StationWaveformPainterTest, BelowHeight44ThereAreNoMarginsAndNoLabels) {
    const StationWaveformPainter painter = painterOf(history(3));
    const auto low = record(painter, QSize(400, 40));
    EXPECT_TRUE(low->texts().empty());
    const std::vector<QLineF>& lines = low->lines();
    // The zero line, the guide lines a quarter of the full height from it, and the ticks.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QLineF& l) { return isHorizontalAt(l, 20); }));
    // Without margins the half height is 20, so the guides lie 10 above and 10 below the zero line
    // at 20.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QLineF& l) { return isHorizontalAt(l, 10); }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QLineF& l) { return isHorizontalAt(l, 30); }));
    // At 4 pixels a second, 400 pixels cover 100 s. The ticks span that whole width, not just the
    // 3 s that have data, which gives four at 30 s spacing.
    const auto ticks = std::count_if(lines.begin(), lines.end(), [](const QLineF& l) {
        return l.x1() == l.x2() && l.y1() == 0 && l.y2() == 40;
    });
    EXPECT_EQ(ticks, 4) << "at 0, 30, 60 and 90 s";
    EXPECT_EQ(elementsOf(*low), pointsOfSeconds(3));

    const auto high = record(painter, QSize(400, 100));
    const std::vector<QString> texts = high->textsOnly();
    // An all-zero trace is drawn at the smallest full scale.
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("3s / 240s")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("±0.500 gal")), texts.end());
    // The margins are 16 pixels high, so on a canvas of 100 a label belongs above 16 or below 84,
    // clear of the trace.
    for (const RecordingPaintDevice::Text& text : high->texts()) {
        SCOPED_TRACE(text.text.toStdString());
        const bool top = text.at.y() < 16;
        const bool bottom = text.at.y() > 84;
        EXPECT_TRUE(top || bottom) << "labels sit in the margins";
    }
    // Two margins of 16 leave a plot of 68 pixels; a quarter of that is 17, which puts the upper
    // guide at 33.
    EXPECT_TRUE(std::any_of(high->lines().begin(), high->lines().end(),
                            [](const QLineF& l) { return isHorizontalAt(l, 50 - 17); }));

    // Two empty inputs: a canvas without width gets no lines, and an empty history gets no labels
    // even at a height that allows them.
    EXPECT_TRUE(record(painter, QSize(0, 100))->lines().empty());
    EXPECT_TRUE(record(painterOf({}), QSize(400, 100))->texts().empty());
}

TEST(StationWaveformPainterTest, FourPixelsASecondWithTheNewestAtTheRightEdge) {
    const StationWaveformPainter full = painterOf(history(240, 1.0));
    const auto wide = record(full, QSize(960, 200));
    EXPECT_EQ(elementsOf(*wide), pointsOfSeconds(240)) << "the whole history";
    ASSERT_EQ(wide->paths().size(), 1u);
    const QRectF drawn = wide->paths().front().boundingRect();
    EXPECT_DOUBLE_EQ(drawn.left(), 0.0);
    EXPECT_DOUBLE_EQ(drawn.right(), 960.0);
    // A value of 1 gal at a full scale of 1 / 0.9 reaches 90 % of the half height.
    EXPECT_NEAR(drawn.top(), 100.0 - 0.9 * (200.0 - 32.0) / 2.0, 1e-9);

    // 320 pixels at 4 a second hold 80 s. The older 160 s are left out rather than squeezed in, so
    // the scale in time stays the same at every width tested.
    const auto narrow = record(full, QSize(320, 200));
    EXPECT_EQ(elementsOf(*narrow), pointsOfSeconds(80)) << "only the newest 80 s";
    EXPECT_DOUBLE_EQ(narrow->paths().front().boundingRect().left(), 0.0);

    // A value that is no number breaks the line.
    QList<SynthSecond> broken = history(2, 1.0);
    // Sample 8 sits in the middle of the first second with numbers on both sides, so the path
    // needs one move to begin and a second one after the gap.
    broken[0].samples[8] = std::numeric_limits<double>::quiet_NaN();
    const QPainterPath path = record(painterOf(broken), QSize(100, 100))->paths().front();
    int starts = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        starts += path.elementAt(i).isMoveTo() ? 1 : 0;
    }
    EXPECT_EQ(starts, 2);
}

TEST(StationWaveformPainterTest, TickLabelsAreOnTheUtcClockEvery30s) {
    const auto device = record(painterOf(history(240)), QSize(960, 200));
    const std::vector<QString> texts = device->textsOnly();
    // Four minutes back from 07:10:30 is 07:06:30, so the last label belongs to the tick at the
    // very left edge of the 960 pixels.
    for (const char* label : {"07:10:30", "07:10:00", "07:09:30", "07:06:30"}) {
        SCOPED_TRACE(label);
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromLatin1(label)), texts.end());
    }
    // The same instant on the JST clock must not appear here, although the view's status line does
    // use that clock.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), QStringLiteral("16:10:30")), texts.end());
    // The newest label ends 4 pixels from the right edge; no label leaves the canvas.
    for (const RecordingPaintDevice::Text& text : device->texts()) {
        EXPECT_GE(text.at.x(), 0.0);
        EXPECT_LE(text.at.x(), 960.0 - 4.0);
    }
}

TEST(StationWaveformPainterTest, TheFullScaleHasThreeSignificantDigits) {
    // The digits count after rounding: 99.96 becomes 100 and loses its decimals, while 999.6 would
    // round to 1000, four digits, and so switches to the exponent form.
    const std::pair<double, const char*> cases[] = {
        {0.5, "±0.500 gal"}, {12.345, "±12.3 gal"},   {99.96, "±100 gal"},
        {123.4, "±123 gal"}, {999.6, "±1.00e+3 gal"}, {2222.2, "±2.22e+3 gal"},
    };
    for (const auto& [scale, label] : cases) {
        EXPECT_EQ(StationWaveformPainter::fullScaleLabel(scale), QString::fromUtf8(label));
    }
    // The scale follows the magnitude of the peak, not its sign: samples of -9 give 9 / 0.9 = 10.
    const auto device = record(painterOf(history(5, -9.0)), QSize(300, 100));
    const std::vector<QString> texts = device->textsOnly();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("±10.0 gal")), texts.end());
}

TEST(StationWaveformPainterTest, RepaintsUnlessTheSameHistoryInTheSameColours) {
    const QList<SynthSecond> seconds = history(3);
    const StationWaveformPainter previous = painterOf(seconds);
    EXPECT_FALSE(painterOf(seconds).shouldRepaint(previous));
    // The values are equal but the list was built separately, and a repaint is still wanted. The
    // check therefore goes by shared data and does not compare samples one by one.
    EXPECT_TRUE(painterOf(history(3)).shouldRepaint(previous));
    EXPECT_TRUE(
        StationWaveformPainter(seconds, Qt::red, Qt::gray, Qt::white).shouldRepaint(previous));
}

TEST(StationWaveformHeaderTest, PgaBadgeHasOneDecimalBelow100Gal) {
    using State = StationWaveformHeader::State;
    // The number of decimals is chosen before rounding: 99.96 is below 100, keeps its decimal and
    // prints as 100.0, whereas 100.0 itself prints as 100.
    EXPECT_EQ(StationWaveformHeader::pgaBadgeText(State{.pga = 99.96, .hasPga = true}),
              QStringLiteral("100.0 gal"));
    EXPECT_EQ(StationWaveformHeader::pgaBadgeText(State{.pga = 100.0, .hasPga = true}),
              QStringLiteral("100 gal"));
    EXPECT_EQ(StationWaveformHeader::pgaBadgeText(State{.pga = 3.14, .hasPga = true}),
              QStringLiteral("3.1 gal"));
    // Without hasPga the number is ignored. The case after it has the flag but leaves pga at its
    // default, and that gives the dash too.
    EXPECT_EQ(StationWaveformHeader::pgaBadgeText(State{.pga = 3.14, .hasPga = false}),
              QStringLiteral("—"));
    EXPECT_EQ(StationWaveformHeader::pgaBadgeText(State{.hasPga = true}), QStringLiteral("—"));
}

// The fake is scripted under this scope, so it has to agree with the kind and id that station()
// uses.
const QString kViewScope = QStringLiteral("waveform.knet.3820320");

// The first value is the log10 of the PGA, so 2.0 shows as 100 gal; nullopt becomes a JSON null,
// which the view reports as a station without data. The other six values are the same in every
// frame.
FeedResource frameAt(qint64 at, std::optional<double> pgaLog) {
    json values =
        json::array({pgaLog ? json(*pgaLog) : json(nullptr), -0.5, -0.7, -1.0, -1.3, -1.6, -1.9});
    return FeedResource{json{{"at", at}, {"values", values}}, at + 60'000};
}

// The default name holds HTML tags, which lets the title test tell plain text from rich text.
Station station(QString name = QStringLiteral("<b>大分</b>"), double lat = 33.24) {
    return Station{.id = QStringLiteral("3820320"),
                   .name = std::move(name),
                   .lat = lat,
                   .lon = 131.61,
                   .kind = QStringLiteral("knet")};
}

// Members are destroyed in reverse order, so the view goes before the scope and the clock it runs
// on. The feed pointer is only borrowed: the view receives the ownership, and the pointer must not
// be used once that view is gone.
class StationWaveformViewTest : public ::testing::Test {
protected:
    StationWaveformViewTest() { useClock(scope, clock); }
    // The script is set and the raw pointer taken before the feed is moved into the view. A second
    // call replaces the view and points feed at the new fake.
    void open(std::vector<FakeCatalogFeed::Step> steps, Station shown = station()) {
        auto owned = std::make_unique<FakeCatalogFeed>(&clock);
        feed = owned.get();
        feed->script(kViewScope, std::move(steps));
        view = std::make_unique<StationWaveformView>(scope, std::move(shown), std::move(owned),
                                                     [this] { ++closes; });
        view->resize(960, 560);
        view->show();
    }
    template <class T>
    T* child(const char* name) const {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    // Streams still waiting in a pause finish, so that nothing is left suspended.
    void TearDown() override {
        // The view goes first, so the jump in time no longer drives its timers. The jump is as
        // long as the pause that ends the scripts.
        view.reset();
        clock.advance(600'000);
    }
    QString status() const { return child<ElidedLabel>("status")->text(); }
    QString badge() const { return child<card_parts::Pill>("pgaBadge")->text(); }

    InterfaceLanguage english{QStringLiteral("en")};
    // Half a second past the newest frame, so that ticks on whole seconds from here fall between
    // two frames and not on one.
    VirtualClock clock{kNewestMs + 500};
    ProviderScope scope;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<StationWaveformView> view;
    int closes = 0;
};

TEST_F(StationWaveformViewTest, ShowsTheStationAsPlainTextAndTheFirstFrame) {
    // Two frames, so the status counts 2s while the badge shows the newer one only: 99.96 gal,
    // printed as 100.0.
    open({frameAt(kNewestMs - 1'000, 2.0), frameAt(kNewestMs, std::log10(99.96)),
          FakeCatalogFeed::Pause{600'000}});
    EXPECT_EQ(child<ElidedLabel>("title")->text(), QStringLiteral("<b>大分</b>"));
    EXPECT_EQ(child<ElidedLabel>("title")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>("where")->text(),
              QStringLiteral("Station 3820320 · KNET · 33.24N 131.61E"));
    ASSERT_TRUE(eventually([this] { return view->statusText().has_value(); }));
    EXPECT_EQ(status(), QStringLiteral("Observed 16:10:30 JST · 2s"));
    EXPECT_EQ(badge(), QStringLiteral("100.0 gal"));
    EXPECT_TRUE(view->chart()->findChild<QLabel*>(QStringLiteral("collecting"))->isHidden());

    // Wide, the header floats over the chart's top edge; narrow, it stands above it.
    EXPECT_TRUE(view->chart()->geometry().contains(view->header()->geometry()));
    view->resize(400, 560);
    // QRect::bottom() is the last row inside the header, so a chart placed directly below starts
    // one past it.
    EXPECT_GE(view->chart()->y(), view->header()->geometry().bottom());

    child<IconButton>("close")->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(StationWaveformViewTest, NamesItselfByIdWithoutANameAndPlacesNoNaNCoordinates) {
    // Only the latitude is NaN, yet the whole coordinate part disappears from the line, the valid
    // longitude included.
    open({FakeCatalogFeed::Pause{600'000}},
         station(QString(), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(child<ElidedLabel>("title")->text(), QStringLiteral("3820320"));
    EXPECT_EQ(child<QLabel>("where")->text(), QStringLiteral("Station 3820320 · KNET"));
    EXPECT_EQ(status(), QStringLiteral("Initializing…"));
    EXPECT_EQ(badge(), QStringLiteral("—"));
    EXPECT_FALSE(view->chart()->findChild<QLabel*>(QStringLiteral("collecting"))->isHidden());
}

TEST_F(StationWaveformViewTest, StatusTellsNoDataTheErrorCodeOrAnUnreachableUpstream) {
    struct Case {
        const char* language;
        std::vector<FakeCatalogFeed::Step> steps;
        const char* status;
    };
    // In order: a frame with a PGA, a frame without one, a feed that fails, and a feed that stays
    // silent. The error code is shown as it is, even in Korean.
    const std::vector<Case> cases{
        {"zh",
         {frameAt(kNewestMs, 1.0), FakeCatalogFeed::Pause{600'000}},
         "观测 16:10:30 JST · 1s"},
        {"ja",
         {frameAt(kNewestMs, std::nullopt), FakeCatalogFeed::Pause{600'000}},
         "この観測点はデータなし · 16:10:30 JST"},
        {"ko", {CloudError(QStringLiteral("session_expired"))}, "session_expired"},
        {"en", {FakeCatalogFeed::Pause{600'000}}, "Upstream unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before open(), so that the view builds its texts in this language.
        InterfaceLanguage language{QString::fromLatin1(c.language)};
        open(c.steps);
        // Only the silent feed needs this wait to reach its status. The other cases have to keep
        // theirs after the wait has passed.
        clock.advance(StationWaveformService::kFrameWaitMs);
        EXPECT_TRUE(eventuallyEquals([this] { return status(); }, QString::fromUtf8(c.status)));
    }
}

TEST_F(StationWaveformViewTest, PausedARefreshReadsOneFrameAndClosesTheFeedAgain) {
    // scopes() grows by one with each stream opened, so the sizes 1, 2 and 3 below show exactly
    // when the view went back to the feed.
    open({frameAt(kNewestMs, 1.0), FakeCatalogFeed::Pause{600'000}});
    ASSERT_TRUE(eventually([this] { return view->statusText().has_value(); }));
    EXPECT_TRUE(view->service().connected());
    auto* toggle = child<IconButton>("autoRefresh");
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Pause auto refresh"));
    EXPECT_EQ(toggle->icon(), QStringLiteral("autorenew"));

    toggle->click();
    EXPECT_FALSE(view->autoRefresh());
    EXPECT_FALSE(view->service().connected());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Resume auto refresh"));
    EXPECT_EQ(toggle->icon(), QStringLiteral("pause"));
    clock.advance(5'000);
    EXPECT_EQ(feed->scopes().size(), 1) << "no ticks while paused";

    // A manual refresh opens a stream of its own at once and drops it after a frame, while auto
    // refresh stays off.
    child<IconButton>("refreshFrame")->click();
    EXPECT_EQ(feed->scopes().size(), 2);
    ASSERT_TRUE(eventually([this] { return !view->service().connected(); }));
    // The refresh delivers the frame of the same second again, which does not count as another
    // second of history.
    EXPECT_EQ(status(), QStringLiteral("Observed 16:10:30 JST · 1s"));

    toggle->click();
    EXPECT_TRUE(view->autoRefresh());
    // Resuming opens the stream in the click itself; the clock has not moved in between.
    EXPECT_EQ(feed->scopes().size(), 3);
    EXPECT_TRUE(view->service().connected());
}

TEST_F(StationWaveformViewTest, AutoRefreshReadsEverySecondAndDisposesTheFeedWithTheView) {
    // Frames half a second after the start and then every second; reads on each full second.
    std::vector<FakeCatalogFeed::Step> steps{frameAt(kNewestMs, 1.0)};
    // The frames arrive 500, 1500 and 2500 ms after the start and the reads come at 1000, 2000 and
    // 3000 ms, so each read finds exactly one new frame.
    for (int i = 1; i <= 3; ++i) {
        steps.emplace_back(FakeCatalogFeed::Pause{i == 1 ? 500 : 1'000});
        steps.emplace_back(frameAt(kNewestMs + i * 1'000, 1.0 + i));
    }
    steps.emplace_back(FakeCatalogFeed::Pause{600'000});
    open(std::move(steps));
    ASSERT_TRUE(eventually([this] { return view->statusText().has_value(); }));
    for (int i = 1; i <= 3; ++i) {
        clock.advance(1'000);
        // The exponents 2, 3 and 4 give 100, 1000 and 10000 gal, which are printed without
        // decimals from 100 on.
        EXPECT_TRUE(eventuallyEquals(
            [this] { return badge(); },
            QString::number(std::pow(10.0, 1.0 + i), 'f', 0) + QStringLiteral(" gal")));
    }
    EXPECT_EQ(view->service().history().size(), 4);
    EXPECT_EQ(feed->scopes().size(), 1) << "one stream for all of it";
    int disposals = 0;
    // The counter has to be registered while the view still holds the feed, since the reset below
    // disposes of it.
    feed->countDisposalsIn(disposals);
    view.reset();
    EXPECT_EQ(disposals, 1);
}

}  // namespace
}  // namespace varnek::testing
