/*
 * Drives the tsunami panel as a real window and reads back what its cards, chips, banners and
 * detail sheet show. Widgets are found by type or object name beneath the panel, so those names
 * are part of what the tests rely on. Layout and focus changes need the event loop, which is why
 * events are processed after showing, clicking and typing. The last tests call the static and free
 * text helpers directly, without a panel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/interface_language.h"
#include "tsunami_fixtures.h"
#include "ui/text_layout/elided_label.h"
#include "ui/tsunami/previous_grade_banner.h"
#include "ui/tsunami/station_line.h"
#include "ui/tsunami/tsunami_card.h"
#include "ui/tsunami/tsunami_detail_sheet.h"
#include "ui/tsunami/tsunami_panel.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/pill.h"

namespace varnek {
namespace {

using namespace tsunami_fixtures;

// Collects chips from the whole subtree in child order, so callers pass a single card or banner to
// keep other cards' chips out.
QStringList chipTexts(const QWidget& parent) {
    QStringList texts;
    for (const Pill* chip : parent.findChildren<Pill*>()) {
        texts.append(chip->text());
    }
    return texts;
}

// Returns a marker when the label is missing, so a comparison fails with a readable text instead
// of dereferencing null.
QString labelText(const QWidget& parent, const QString& name) {
    const auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Takes the part of the accessible name before the first ", ", so a station name containing that
// separator would be cut short.
QStringList stationNames(const QWidget& parent) {
    QStringList names;
    for (const StationLine* line : parent.findChildren<StationLine*>()) {
        names.append(line->accessibleName().section(QStringLiteral(", "), 0, 0));
    }
    return names;
}

class TsunamiPanelTest : public ::testing::Test {
protected:
    // The panel as a window of its own, laid out at a page's size.
    TsunamiPanel& show(QList<TsunamiAlert> alerts) {
        // A second call in the same test replaces the panel and destroys the old one, so card,
        // banner and sheet pointers taken earlier must not be used afterwards.
        m_panel = std::make_unique<TsunamiPanel>(std::move(alerts));
        m_panel->resize(420, 900);
        m_panel->show();
        // Lets the pending layout and show events run, so that sizes and scroll ranges are real
        // when the test reads them.
        QCoreApplication::processEvents();
        return *m_panel;
    }

    // Looked up afresh on each call, because a changed alert list replaces the cards.
    QList<TsunamiCard*> cards() const { return m_panel->findChildren<TsunamiCard*>(); }

    // Null until a card has opened its details. The sheet is found beneath the panel and not
    // beneath the card that opened it.
    TsunamiDetailSheet* sheet() const { return m_panel->findChild<TsunamiDetailSheet*>(); }

    // Counts over all cards, so zero means that no card shows a banner.
    qsizetype banners() const { return m_panel->findChildren<PreviousGradeBanner*>().size(); }

    int panelHeight() const { return m_panel->height(); }

    // Keyboard focus needs the active window.
    void activate() {
        m_panel->activateWindow();
        QApplication::setActiveWindow(m_panel.get());
        QCoreApplication::processEvents();
    }

    // Fixes the interface language, since the expected texts are English. Declared before the
    // panel, it is set up first and outlives the panel.
    testing::InterfaceLanguage english{QStringLiteral("en")};

private:
    std::unique_ptr<TsunamiPanel> m_panel;
};

TEST_F(TsunamiPanelTest, NoAlertShowsZeroAndTheEmptyState) {
    TsunamiPanel& panel = show({});
    EXPECT_EQ(labelText(panel, QStringLiteral("tsunamiTitle")), QStringLiteral("Tsunami"));
    EXPECT_EQ(labelText(panel, QStringLiteral("countBadge")), QStringLiteral("0"));
    EXPECT_EQ(labelText(panel, QStringLiteral("emptyText")),
              QStringLiteral("No tsunami information"));
    EXPECT_TRUE(cards().isEmpty());

    // Going from empty to filled on a live panel must remove the empty text as well as add cards
    // and update the count.
    panel.setAlerts({jmaWarning(), jmaObservation(2)});
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText(panel, QStringLiteral("countBadge")), QStringLiteral("2"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("emptyText")), nullptr);
    EXPECT_EQ(cards().size(), 2);
}

TEST_F(TsunamiPanelTest, NewListKeepsTheReadersPlaceAndTheSameListChangesNothing) {
    TsunamiPanel& panel = show({jmaWarning(), jmaObservation(13)});
    auto* scroll = panel.findChild<QScrollArea*>(QStringLiteral("tsunamiCards"));
    ASSERT_NE(scroll, nullptr);
    // The range must go beyond 200, otherwise the scroll bar would clamp the value set next and
    // the later comparison would mean nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
    scroll->verticalScrollBar()->setValue(200);
    // Kept for comparing addresses only; after the list changes these pointers must not be
    // dereferenced.
    const QList<TsunamiCard*> before = cards();

    // The bulletins are built anew but equal in value, so the panel has to compare contents to see
    // that nothing changed. Keeping the same card objects is the proof.
    panel.setAlerts({jmaWarning(), jmaObservation(13)});
    EXPECT_EQ(cards(), before);

    // A new serial alone makes the list different, and the cards are rebuilt.
    TsunamiAlert update = jmaObservation(13);
    update.serial = 3;
    panel.setAlerts({jmaWarning(), update});
    QCoreApplication::processEvents();
    EXPECT_NE(cards(), before);
    // Found again because the update may have replaced the scroll area along with the cards.
    scroll = panel.findChild<QScrollArea*>(QStringLiteral("tsunamiCards"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 200);
}

TEST_F(TsunamiPanelTest, ObservationReportShowsTheGradesOfTheWarningBeforeIt) {
    show({jmaWarning(), jmaObservation(3)});
    ASSERT_EQ(cards().size(), 2);
    // The warning carries its own grades and needs no banner; the report has no graded regions and
    // borrows them from the warning.
    EXPECT_EQ(cards()[0]->findChild<PreviousGradeBanner*>(), nullptr);
    const auto* banner = cards()[1]->findChild<PreviousGradeBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(labelText(*banner, QStringLiteral("previousGradeCaption")),
              QStringLiteral("Coastal grade in previous report"));
    // The warning has two Warning regions and one Watch region, which reads as advisory. Its
    // Forecast region gets no chip.
    EXPECT_EQ(chipTexts(*banner), (QStringList{QStringLiteral("Tsunami warning 2"),
                                               QStringLiteral("Tsunami advisory 1")}));
}

TEST_F(TsunamiPanelTest, NoBannerAfterACancellationOrForForecastGradesOnly) {
    // The cancellation is issued at 09:00, after the 07:40 observation, and belongs to the same
    // event. Even so, the observation's card must not show the earlier grades any more.
    TsunamiAlert lifted = jmaWarning();
    lifted.cancelled = true;
    lifted.regions.clear();
    lifted.issueTime = QStringLiteral("2024-01-01T09:00:00.000Z");
    show({jmaWarning(), jmaObservation(3), lifted});
    EXPECT_EQ(banners(), 0);

    // Forecast is not a grade the banner shows, so a warning with nothing else leaves it without
    // content and it is not made.
    TsunamiAlert forecastOnly = jmaWarning();
    forecastOnly.regions = {QStringLiteral("岩手県·Forecast"), QStringLiteral("宮城県·Forecast")};
    show({forecastOnly, jmaObservation(3)});
    EXPECT_EQ(banners(), 0);
}

TEST_F(TsunamiPanelTest, CardListsTwelveHighestStationsAndTheSheetAllInBulletinOrder) {
    show({jmaObservation(13)});
    TsunamiCard* card = cards().value(0);
    ASSERT_NE(card, nullptr);
    // Thirteen stations are one more than a card lists, which is the smallest count that brings up
    // the line about further stations.
    const QStringList onCard = stationNames(*card);
    ASSERT_EQ(onCard.size(), 12);
    // Heights 1.3 m down to 0.2 m; the 0.1 m station is left for the sheet.
    EXPECT_EQ(onCard.first(), QStringLiteral("Station 6"));
    EXPECT_EQ(onCard.at(1), QStringLiteral("Station 11"));
    EXPECT_EQ(onCard.last(), QStringLiteral("Station 9"));
    EXPECT_FALSE(onCard.contains(QStringLiteral("Station 1")));
    EXPECT_EQ(labelText(*card, QStringLiteral("moreStations")),
              QStringLiteral("1 more observation stations · see details"));

    auto* button = card->findChild<QPushButton*>(QStringLiteral("fullBulletin"));
    ASSERT_NE(button, nullptr);
    // The button counts all 13 stations of the bulletin, not the 12 listed on the card.
    EXPECT_EQ(button->text(), QStringLiteral("View full bulletin · 13 observation stations"));
    button->click();
    QCoreApplication::processEvents();
    // A guarded pointer, because closing may delete the sheet. The final check therefore accepts
    // either a deleted or a hidden sheet.
    const QPointer<TsunamiDetailSheet> opened = sheet();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    // The sheet takes nine tenths of the panel's height, cut to whole pixels: 810 for a panel of
    // 900.
    EXPECT_EQ(opened->height(), static_cast<int>(panelHeight() * 0.9));
    // The sheet keeps the bulletin's order, so the names run from 1 to 13 although their heights
    // don't.
    QStringList expected;
    for (int i = 1; i <= 13; ++i) {
        expected.append(QStringLiteral("Station %1").arg(i));
    }
    EXPECT_EQ(stationNames(*opened), expected);
    EXPECT_EQ(labelText(*opened, QStringLiteral("sheetStationsTitle")),
              QStringLiteral("Tide observation stations"));
    EXPECT_EQ(labelText(*opened, QStringLiteral("sheetCommentsTitle")),
              QStringLiteral("Official explanation"));

    QTest::keyClick(opened, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isNull() || !opened->isVisible());
}

TEST_F(TsunamiPanelTest, TableWithRowsHidesLevelChipAndHeadlineText) {
    show({jmaWarning()});
    TsunamiCard* card = cards().value(0);
    ASSERT_NE(card, nullptr);
    // The table already shows the grades, so the level is left out of the chips and only source
    // and serial remain.
    EXPECT_EQ(chipTexts(*card),
              (QStringList{QStringLiteral("JMA XML"), QStringLiteral("Report 1")}));
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("cardHeadlineText")), nullptr);
    EXPECT_EQ(labelText(*card, QStringLiteral("issueTime")),
              QStringLiteral("2024-01-01T07:20:00.000Z"));
    // The headline text still leads to the full bulletin, without stations in its label.
    auto* button = card->findChild<QPushButton*>(QStringLiteral("fullBulletin"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("View full bulletin"));
}

TEST_F(TsunamiPanelTest, BulletinWithoutRowsShowsLevelChipHeadlineAndLifted) {
    // No areas, so there is no table to carry the grade; the level chip and the headline text take
    // its place. The serial isn't set and adds no chip.
    TsunamiAlert alert;
    alert.source = QStringLiteral("NMEFC");
    alert.level = QStringLiteral("津波注意報");
    alert.headlineText = QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行");
    alert.cancelled = true;
    show({alert});
    TsunamiCard* card = cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(chipTexts(*card), (QStringList{QStringLiteral("NMEFC"), QStringLiteral("津波注意報"),
                                             QStringLiteral("Lifted")}));
    // Index 1 is the level chip, between the source and the lifted mark; its colour follows the
    // advisory grade.
    EXPECT_EQ(card->findChildren<Pill*>().at(1)->color(), QColor(0xFF, 0xE0, 0x4D));
    const auto* headline = card->findChild<ElidedLabel*>(QStringLiteral("cardHeadlineText"));
    ASSERT_NE(headline, nullptr);
    // Four lines at most, the last cut with an ellipsis; the label keeps the whole text.
    EXPECT_EQ(headline->shownLines().size(), 4);
    EXPECT_TRUE(headline->shownLines().back().endsWith(QStringLiteral("…")));
    EXPECT_EQ(headline->text(), alert.headlineText);
}

TEST_F(TsunamiPanelTest, StationsWithoutCommentsOrHeadlineHaveNoButton) {
    // Stations alone don't earn a button: without comments and headline text, and with all three
    // stations fitting on the card, the sheet would add nothing.
    TsunamiAlert alert = jmaObservation(3);
    alert.comments.clear();
    alert.headlineText.clear();
    show({alert});
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->findChild<QPushButton*>(QStringLiteral("fullBulletin")), nullptr);
    EXPECT_EQ(stationNames(*cards()[0]).size(), 3);
    EXPECT_EQ(cards()[0]->findChild<QLabel*>(QStringLiteral("moreStations")), nullptr);
}

TEST_F(TsunamiPanelTest, DrillAndSerialChips) {
    struct Case {
        QString source;
        bool drill;
        qint64 serial;
        QStringList chips;
    };
    // A source that is itself the word for a drill isn't repeated after the drill mark, while an
    // empty source still leaves the separator. Without a drill, an empty source gives no chip.
    // Serials of zero and below give none either.
    const std::vector<Case> cases{
        {QStringLiteral("演练"), true, 0, {QStringLiteral("Drill")}},
        {QStringLiteral("NMEFC"), true, 0, {QStringLiteral("Drill · NMEFC")}},
        {QString(), true, 0, {QStringLiteral("Drill · ")}},
        {QString(), false, 3, {QStringLiteral("Report 3")}},
        {QStringLiteral("JMA"), false, -1, {QStringLiteral("JMA")}},
    };
    for (const Case& c : cases) {
        // Names the source in a failure message, since the cases share one assertion.
        SCOPED_TRACE(c.source.toStdString());
        TsunamiAlert alert;
        alert.source = c.source;
        alert.drill = c.drill;
        alert.serial = c.serial;
        show({alert});
        EXPECT_EQ(chipTexts(*cards().value(0)), c.chips);
    }
}

TEST_F(TsunamiPanelTest, SheetWritesUnknownHypocentreAndLeavesOutSerialZero) {
    // Covers two kinds of unknown at once: a hypocentre spelled as a number that isn't one, and an
    // empty magnitude. Both are written with the same word.
    TsunamiAlert alert = jmaObservation(1);
    alert.hypocenter = QStringLiteral("NaN");
    alert.magnitude.clear();
    alert.infoType = QStringLiteral("発表");
    alert.kind = QStringLiteral("津波観測");
    alert.editorialOffice = QStringLiteral("気象庁本庁");
    alert.serial = 0;
    show({alert});
    EXPECT_TRUE(chipTexts(*cards().value(0)) == QStringList{QStringLiteral("JMA XML")});
    cards()[0]->openDetails();
    QCoreApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(labelText(*sheet(), QStringLiteral("sheetHypocenter")),
              QStringLiteral("Hypocenter: 不明 · 不明"));
    EXPECT_EQ(labelText(*sheet(), QStringLiteral("sheetMeta")),
              QStringLiteral("発表 · 津波観測 · 2024-01-01T07:40:00.000Z · 気象庁本庁"));
    // Closes the sheet before the next call to show destroys the panel it belongs to.
    sheet()->close();

    // The panel on screen holds its own copy of the alert, so these edits take effect with the
    // next show. The spaces around the hypocentre must be trimmed, and the serial now appears
    // between issue time and office.
    alert.serial = 4;
    alert.hypocenter = QStringLiteral(" 三陸沖 ");
    alert.magnitude = QStringLiteral("8.0");
    show({alert});
    cards()[0]->openDetails();
    QCoreApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(labelText(*sheet(), QStringLiteral("sheetHypocenter")),
              QStringLiteral("Hypocenter: 三陸沖 · 8.0"));
    EXPECT_EQ(labelText(*sheet(), QStringLiteral("sheetMeta")),
              QStringLiteral("発表 · 津波観測 · 2024-01-01T07:40:00.000Z · Report 4 · 気象庁本庁"));
}

TEST_F(TsunamiPanelTest, TabReachesCardAndButtonAndEnterOpensTheSheet) {
    show({jmaObservation(2)});
    TsunamiCard* card = cards().value(0);
    ASSERT_NE(card, nullptr);
    auto* button = card->findChild<QPushButton*>(QStringLiteral("fullBulletin"));
    ASSERT_NE(button, nullptr);
    // Must come before the focus calls, since a widget in an inactive window doesn't report focus.
    activate();
    card->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(card->hasFocus());
    QTest::keyClick(card, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus());
    // Return is the main key and Enter the keypad's. The button is tried with one and the card
    // with the other, and both lead to the sheet.
    QTest::keyClick(button, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
    sheet()->close();
    QCoreApplication::processEvents();

    QTest::keyClick(card, Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_NE(sheet(), nullptr);
}

TEST(TsunamiCardStations, UnusableHeightsGoLastInBulletinOrder) {
    // NaN compares false with everything, so a plain comparison by height would give a sort no
    // valid order. Missing and NaN heights are set apart and keep their bulletin order at the end.
    // Zero is a real height and stays ahead of them, and the two 0.2 m stations keep their order
    // too.
    const QList<TsunamiStationInfo> stations{
        station(QStringLiteral("none"), std::nullopt), station(QStringLiteral("low"), 0.2),
        station(QStringLiteral("nan"), std::nan("")),  station(QStringLiteral("high"), 1.5),
        station(QStringLiteral("zero"), 0.0),          station(QStringLiteral("low2"), 0.2),
    };
    QStringList order;
    for (const TsunamiStationInfo& info : TsunamiCard::stationsByHeight(stations)) {
        order.append(info.name);
    }
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("high"), QStringLiteral("low"), QStringLiteral("low2"),
                           QStringLiteral("zero"), QStringLiteral("none"), QStringLiteral("nan")}));
}

TEST(TsunamiKnown, UnknownWordsAndBlanksReadAsUnknown) {
    // Text is trimmed before it is judged, so a blank string counts as empty, and a known place
    // name comes back without its spaces.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral(" 三陸沖 "), QStringLiteral("三陸沖")},
        {QString(), QStringLiteral("不明")},
        {QStringLiteral("  "), QStringLiteral("不明")},
        {QStringLiteral("NaN"), QStringLiteral("不明")},
        {QStringLiteral("M不明"), QStringLiteral("不明")},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(tsunami_panel::known(text), shown) << text.toStdString();
    }
}

TEST(TsunamiStationLine, SecondLineJoinsTheGivenPartsInOrder) {
    // Every optional part is filled in, so this one station fixes the order of the whole line. It
    // gives the height as text and no number.
    TsunamiStationInfo full;
    full.areaName = QStringLiteral("岩手県");
    full.sensor = QStringLiteral("巨大津波観測計");
    full.arrivalTime = QStringLiteral("16:30");
    full.firstWave = QStringLiteral("押し");
    full.arrivalCondition = QStringLiteral("第1波到達");
    full.maxHeightText = QStringLiteral("1.2m");
    full.maxHeightTime = QStringLiteral("16:45");
    full.maxHeightCondition = QStringLiteral("上昇中");
    full.currentHeightText = QStringLiteral("0.8m");
    full.currentCondition = QStringLiteral("観測中");
    full.revised = QStringLiteral("訂正");
    // These carry a name and a numeric height at most, so the line shrinks to the wave part. The
    // number is written with one decimal and the unit: 1.0 becomes 1.0m.
    TsunamiStationInfo metres = station(QStringLiteral("宮古"), 1.0);
    TsunamiStationInfo fraction = station(QStringLiteral("宮古"), 0.3);
    TsunamiStationInfo none = station(QStringLiteral("宮古"), std::nullopt);
    TsunamiStationInfo notANumber = station(QStringLiteral("宮古"), std::nan(""));
    struct Case {
        TsunamiStationInfo station;
        TextLanguage language;
        QString text;
    };
    // Only the captions are translated; the bulletin's own words stay as they came. A missing or
    // NaN height is still written as unknown, while other missing parts are dropped.
    const std::vector<Case> cases{
        {full, TextLanguage::en,
         QStringLiteral("岩手県 · 巨大津波観測計 · Arrival 16:30 · First wave 押し · 第1波到達 · "
                        "Max wave 1.2m · 16:45 · 上昇中 · Current 0.8m · 観測中 · 訂正")},
        {full, TextLanguage::zh,
         QStringLiteral("岩手県 · 巨大津波観測計 · 到达 16:30 · 初动 押し · 第1波到達 · "
                        "最大波 1.2m · 16:45 · 上昇中 · 当前 0.8m · 観測中 · 訂正")},
        {metres, TextLanguage::en, QStringLiteral("Max wave 1.0m")},
        {fraction, TextLanguage::ja, QStringLiteral("最大波 0.3m")},
        {none, TextLanguage::en, QStringLiteral("Max wave 不明")},
        {none, TextLanguage::ko, QStringLiteral("최대파 不明")},
        {notANumber, TextLanguage::en, QStringLiteral("Max wave 不明")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StationLine::detailText(c.station, TsunamiTexts(c.language)), c.text);
    }
    // The code is added in parentheses when there is one; without it the name stands alone.
    TsunamiStationInfo coded = station(QStringLiteral("宮古"), 1.0);
    EXPECT_EQ(StationLine::nameText(coded), QStringLiteral("宮古"));
    coded.code = QStringLiteral("21601");
    EXPECT_EQ(StationLine::nameText(coded), QStringLiteral("宮古 (21601)"));
}

}  // namespace
}  // namespace varnek
