/*
 * Builds the typhoon details sheet and reads back what it shows, and calls the history sheet's
 * subtitle function without building that sheet. The details tests all start from one small track
 * of three points. They find a tab by its object name and turn its rows into plain strings, so
 * order, wording and selection are checked in a single comparison. The fixture holds the interface
 * in English, which the expected texts depend on.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimeZone>

#include "support/interface_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_details_sheet.h"
#include "ui/typhoon/typhoon_history_sheet.h"
#include "ui/typhoon/typhoon_sheet_row.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// Midnight UTC, which the expected rows give as 08:00. Times in these sheets are expected eight
// hours ahead of UTC, so the points at 0, 6 and 12 hours read 08:00, 14:00 and 20:00.
const QDateTime kStart(QDate(2018, 9, 3), QTime(0, 0), QTimeZone::utc());

// Three points six hours apart; the forecasts, by one agency, from the last one only.
Typhoon threePoints() {
    Typhoon typhoon;
    for (int i = 0; i < 3; ++i) {
        TyphoonPoint point;
        point.time = kStart.addSecs(i * 6 * 3600);
        point.position = {20.0 + i, 130.0};
        point.grade = TyphoonGrade::ty;
        typhoon.points.append(point);
    }
    typhoon.points.last().forecasts.append(
        {u"日本"_s, {{kStart.addDays(1), {24, 129}, TyphoonGrade::sts, 10, 25.0, 980.0}}, kStart});
    return typhoon;
}

// Gives the titles in child order, with a star after a selected row's title, so one list
// comparison covers order and selection together.
QStringList rowTitles(const QWidget& tab) {
    QStringList titles;
    for (const TyphoonSheetRow* row : tab.findChildren<TyphoonSheetRow*>()) {
        titles.append(row->title() + (row->isSelected() ? u"*"_s : QString()));
    }
    return titles;
}

class TyphoonSheetsTest : public ::testing::Test {
protected:
    testing::InterfaceLanguage english{u"en"_s};
    const TyStr en{u"en"_s};
};

TEST_F(TyphoonSheetsTest, PointSubtitlesReadWindPressureAndPosition) {
    struct Case {
        std::optional<int> power;
        std::optional<double> speed;
        std::optional<double> pressure;
        QString expected;
    };
    // Pressure is rounded to a whole number: 965.4 gives 965 and 1002.5 gives 1003. A missing
    // pressure drops its part with the separator, while missing power and speed together leave a
    // single "--".
    const Case cases[] = {
        {12, 33.0, 965.4, u"Force 12 · 33 m/s · 965 hPa · 21.3°N 128.4°E"_s},
        {12, 33.0, std::nullopt, u"Force 12 · 33 m/s · 21.3°N 128.4°E"_s},
        {std::nullopt, std::nullopt, 1002.5, u"-- · 1003 hPa · 21.3°N 128.4°E"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            TyphoonDetailsSheet::pointSubtitle(en, c.power, c.speed, c.pressure, {21.3, 128.4}),
            c.expected);
    }
}

TEST_F(TyphoonSheetsTest, TrackRowsRunNewestFirstAndTheNewestReturnsTheLastIndex) {
    // Index 1 is the middle point, so the star belongs on the 14:00 row. It is also the middle
    // row, whichever way the list runs; the times are what prove the order.
    TyphoonDetailsSheet sheet(threePoints(), 1);
    const QWidget& track = *sheet.findChild<QWidget*>(u"typhoonDetailsTrack"_s);
    EXPECT_EQ(rowTitles(track),
              (QStringList{u"09-03 20:00 · Typhoon"_s, u"09-03 14:00 · Typhoon*"_s,
                           u"09-03 08:00 · Typhoon"_s}));
    QSignalSpy picked(&sheet, &TyphoonDetailsSheet::pointPicked);
    // The top row is the newest point, yet the signal must carry its index in the track, 2, and
    // not its row number, 0.
    track.findChildren<TyphoonSheetRow*>().first()->click();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toInt(), 2);
}

TEST_F(TyphoonSheetsTest, AnIndexBeyondTheTrackSelectsNoRowAndForecastsFromTheNearestPoint) {
    // Index 7 lies past the last valid index, 2. No row may be starred, but the forecast tab falls
    // back to the last point, whose forecast for the next midnight UTC reads 09-04 08:00.
    const TyphoonDetailsSheet beyond(threePoints(), 7);
    EXPECT_FALSE(rowTitles(*beyond.findChild<QWidget*>(u"typhoonDetailsTrack"_s))
                     .join(u"")
                     .contains(u"*"_s));
    const QWidget& forecast = *beyond.findChild<QWidget*>(u"typhoonDetailsForecast"_s);
    EXPECT_EQ(rowTitles(forecast), QStringList{u"09-04 08:00 · Severe Tropical Storm"_s});
    // The first point has no forecasts of its own, so the tab shows a text in place of rows and
    // doesn't borrow those of the last point.
    const TyphoonDetailsSheet first(threePoints(), 0);
    const auto* none =
        first.findChild<QWidget*>(u"typhoonDetailsForecast"_s)->findChild<ClampedText*>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), en.forecastNone());
}

TEST_F(TyphoonSheetsTest, HistorySubtitlesTakeTheNumberOrIdTheEnglishNameAndTheSpan) {
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2018, 8, day), QTime(hour, 0), QTimeZone::utc());
    };
    struct Case {
        TyphoonBrief brief;
        QString expected;
    };
    // "201821" gives its last two digits as the number, while an id like "TD18A" is shown whole. A
    // missing English name is left out, not replaced by the Chinese one. A missing end leaves the
    // arrow open, and without a start there is no span at all.
    const Case cases[] = {
        {{u"201821"_s, u"飞燕"_s, u"JEBI"_s, at(28, 0), at(31, 6)},
         u"No. 21 · JEBI · 08-28 08:00 → 08-31 14:00"_s},
        {{u"201821"_s, u"飞燕"_s, std::nullopt, at(28, 0), std::nullopt},
         u"No. 21 · 08-28 08:00 → "_s},
        {{u"TD18A"_s, u"热带低压"_s, std::nullopt, std::nullopt, std::nullopt}, u"TD18A"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TyphoonHistorySheet::subtitle(en, c.brief), c.expected);
    }
}

}  // namespace
}  // namespace varnek
