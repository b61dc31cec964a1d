/*
 * Feeds hand-made tsunami alerts through tsunamiSegmentStyles and checks the colour, priority and
 * issue time each coast segment ends up with. Other tests cover the steps on either side: the
 * priority read from warning words, and the polylines styledCoastLines makes from a finished style
 * map. The two alert builders differ in where the grade sits: a JMA region carries its own after a
 * middle dot, while an NMEFC alert has one level for all its regions. Styles come back in a hash,
 * so tests look them up with key() of the same fixture segments that stylesOf passes in.
 */
#include <gtest/gtest.h>

#include "config/settings.h"
#include "hazard/tsunami_palette.h"
#include "map/layers/tsunami/tsunami_layers.h"
#include "map/static_layers.h"

namespace varnek {
namespace {

using tsunami_layers::styledCoastLines;
using tsunami_layers::tsunamiSegmentStyles;
using tsunami_layers::tsunamiWarningPriority;

// The default geometry is one line of two points, enough for styledCoastLines to draw it, so only
// a test about line shapes has to pass its own.
TsunamiSegment segment(const char* code, const QString& name, const QString& enName = {},
                       QList<QList<LatLng>> lines = {{{38.0, 141.0}, {38.5, 141.5}}}) {
    return {QString::fromLatin1(code), name, enName, std::move(lines)};
}

// The third name begins with the first. A match by prefix or by containment would therefore colour
// two segments where an exact match colours one.
const QList<TsunamiSegment> kStyleJapan{segment("220", QStringLiteral("宮城県")),
                                        segment("210", QStringLiteral("岩手県")),
                                        segment("221", QStringLiteral("宮城県北部"))};
// The second segment has no English name. A QString contains the empty string, so a containment
// match has to skip empty names or that segment would match every region.
const QList<TsunamiSegment> kStyleChina{
    segment("CN1", QStringLiteral("厦门"), QStringLiteral("Xiamen")),
    segment("CN2", QStringLiteral("泉州")),
    segment("CN3", QStringLiteral("福州"), QStringLiteral("Fuzhou"))};

// Leaves the alert's level unset, because each entry in regions brings its own grade, as in
// "宮城県·Watch".
TsunamiAlert jma(QString eventId, QString issueTime, QStringList regions) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.eventId = std::move(eventId);
    alert.issueTime = std::move(issueTime);
    alert.regions = std::move(regions);
    return alert;
}

// Here the level grades the whole alert, and regions hold free text in which segment names are
// searched.
TsunamiAlert nmefc(QString eventId, QString level, QStringList regions, QString issueTime = {}) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("NMEFC");
    alert.eventId = std::move(eventId);
    alert.level = std::move(level);
    alert.regions = std::move(regions);
    alert.issueTime = std::move(issueTime);
    return alert;
}

// Both segment lists have the same type, so swapping them would still compile; the Chinese list
// goes first. The default settings leave both sources switched on.
QHash<QString, TsunamiSegmentStyle> stylesOf(const QList<TsunamiAlert>& alerts,
                                             const Settings& settings = {}) {
    return tsunamiSegmentStyles(alerts, settings, kStyleChina, kStyleJapan);
}

// Expected colours come from the palette itself, so the tests pin down which rank is chosen and
// not the shade behind it.
QColor styleAccent(int rank) {
    return tsunami_palette::tsunamiAccentForRank(rank);
}

// The order of the rules matters because weaker words sit inside stronger ones: "大津波警報" contains
// "津波警報", and "MajorWarning" contains "Warning". Testing for priority 3 before 4 would grade both
// one step too low.
TEST(TsunamiWarningPriority, FirstMatchingRuleWins) {
    // Japanese, English and Chinese colour words share one scale from 4 down to 0. Zero stands for
    // text without a grading keyword, the null string included.
    const std::vector<std::pair<QString, int>> cases{
        {QStringLiteral("大津波警報"), 4},
        {QStringLiteral("MajorWarning"), 4},
        {QStringLiteral("红色 警报"), 4},
        {QStringLiteral("津波警報"), 3},
        {QStringLiteral("Warning"), 3},
        {QStringLiteral("橙色"), 3},
        {QStringLiteral("津波注意報"), 2},
        {QStringLiteral("Watch"), 2},
        {QStringLiteral("黄色"), 2},
        {QStringLiteral("津波予報"), 1},
        {QStringLiteral("蓝色"), 1},
        {QStringLiteral("Forecast"), 1},
        {QStringLiteral("解除"), 0},
        {QString(), 0},
        // A level and a headline: the strongest keyword of either decides.
        {QStringLiteral("蓝色 海啸红色警报"), 4},
    };
    for (const auto& [text, priority] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(tsunamiWarningPriority(text), priority);
    }
}

TEST(TsunamiSegmentStyles, HigherGradeThenLaterIssueWins) {
    const QString miyagi = kStyleJapan[0].key();
    // Different event ids keep all three alerts current at once, since a later bulletin of the
    // same event can replace an earlier one. Grade is compared before time: B is the oldest, but
    // its Warning (3) beats both Watches (2).
    const auto styles = stylesOf({
        jma(QStringLiteral("A"), QStringLiteral("2024-01-01 07:00:00"),
            {QStringLiteral("宮城県·Watch")}),
        jma(QStringLiteral("B"), QStringLiteral("2024-01-01 06:00:00"),
            {QStringLiteral("宮城県·Warning")}),
        jma(QStringLiteral("C"), QStringLiteral("2024-01-01 08:00:00"),
            {QStringLiteral("宮城県·Watch")}),
    });
    // Exact area names only: "宮城県北部" is another segment.
    ASSERT_EQ(styles.size(), 1);
    // The issue time is that of the winning alert, 06:00, and not the latest one seen for the
    // segment.
    EXPECT_EQ(styles.value(miyagi),
              (TsunamiSegmentStyle{styleAccent(3), 3, QStringLiteral("2024-01-01 06:00:00")}));

    // With equal grades the time decides. The later alert comes second in the list, so keeping the
    // first match would fail here.
    const auto later = stylesOf({
        jma(QStringLiteral("A"), QStringLiteral("2024-01-01 07:00:00"),
            {QStringLiteral("宮城県·Watch")}),
        jma(QStringLiteral("B"), QStringLiteral("2024-01-01 08:00:00"),
            {QStringLiteral("宮城県·Watch")}),
    });
    EXPECT_EQ(later.value(miyagi).issueTime, QStringLiteral("2024-01-01 08:00:00"));
}

TEST(TsunamiSegmentStyles, EqualPriorityAndTimeKeepTheFirst) {
    // Both priority 3, told apart by colour: the level's own, or the default.
    const auto styles = stylesOf({
        nmefc(QStringLiteral("A"), QStringLiteral("橙色"), {QStringLiteral("厦门")},
              QStringLiteral("T1")),
        nmefc(QStringLiteral("B"), QStringLiteral("Warning"), {QStringLiteral("厦门")},
              QStringLiteral("T1")),
    });
    // A comes first, so its orange accent of rank 3 stays. Had B replaced it on equal terms, the
    // colour would be the rank 1 default.
    EXPECT_EQ(styles.value(kStyleChina[0].key()).color, styleAccent(3));
    const auto reversed = stylesOf({
        nmefc(QStringLiteral("B"), QStringLiteral("Warning"), {QStringLiteral("厦门")},
              QStringLiteral("T1")),
        nmefc(QStringLiteral("A"), QStringLiteral("橙色"), {QStringLiteral("厦门")},
              QStringLiteral("T1")),
    });
    // With B first, the default accent stands next to priority 3. Colour and priority are thus
    // derived separately: "Warning" raises the priority but has no colour of its own.
    EXPECT_EQ(reversed.value(kStyleChina[0].key()), (TsunamiSegmentStyle{styleAccent(1), 3, "T1"}));
}

TEST(TsunamiSegmentStyles, ChineseRegionsNameSegmentsByContainedNames) {
    // One region text may name several segments: the first contains both 厦门 and 泉州, and the second
    // finds 福州 through its English name. The spaces around the level must not keep it from being
    // recognised as orange.
    const auto styles =
        stylesOf({nmefc({}, QStringLiteral(" 橙色 "),
                        {QStringLiteral("福建厦门至泉州沿岸"), QStringLiteral("Fuzhou coast")})});
    const TsunamiSegmentStyle orange{styleAccent(3), 3, {}};
    EXPECT_EQ(styles.size(), 3);
    for (const TsunamiSegment& s : kStyleChina) {
        EXPECT_EQ(styles.value(s.key()), orange) << s.name.toStdString();
    }
    // An unknown level takes the default colour and its words' priority.
    const auto plain = stylesOf({nmefc({}, QStringLiteral("某级"), {QStringLiteral("厦门")})});
    // Priority 0 does not stop an NMEFC alert from colouring its segment, unlike a JMA region
    // whose grade is unknown.
    EXPECT_EQ(plain.value(kStyleChina[0].key()), (TsunamiSegmentStyle{styleAccent(1), 0, {}}));
}

TEST(TsunamiSegmentStyles, SwitchesAndGradesDecideWhatIsColoured) {
    Settings off;
    off.showJmaTsunami = false;
    off.showNmefcTsunami = false;
    TsunamiAlert japan = jma({}, {}, {QStringLiteral("岩手県·Warning")});
    TsunamiAlert china = nmefc({}, QStringLiteral("黄色"), {QStringLiteral("泉州")});
    EXPECT_TRUE(stylesOf({japan, china}, off).isEmpty());
    // Drills ignore the source switches: the same two alerts gave nothing before the flag was set
    // and now give one segment each.
    japan.drill = true;
    china.drill = true;
    EXPECT_EQ(stylesOf({japan, china}, off).size(), 2);

    // "P2PQuake" is read as a JMA source; other Japanese words colour nothing.
    TsunamiAlert peer = jma({}, {}, {QStringLiteral("岩手県·Forecast")});
    peer.source = QStringLiteral("P2PQuake");
    EXPECT_EQ(stylesOf({peer}).value(kStyleJapan[1].key()).priority, 1);
    // A JMA region needs a known grade after the dot. The first entry has none and "Slight" is not
    // one, so both are dropped.
    EXPECT_TRUE(stylesOf({jma({}, {}, {QStringLiteral("岩手県"), QStringLiteral("宮城県·Slight")})})
                    .isEmpty());
    // The same region and grade coloured a segment in the drill above, so the empty result here is
    // due to the cancelled flag.
    TsunamiAlert cancelled = jma({}, {}, {QStringLiteral("岩手県·Warning")});
    cancelled.cancelled = true;
    EXPECT_TRUE(stylesOf({cancelled}).isEmpty());
}

TEST(TsunamiSegmentStyles, ObservationReportFillsOnlyUnstyledSegments) {
    const QString event = QStringLiteral("E");
    const TsunamiAlert graded =
        jma(event, QStringLiteral("07:20"),
            {QStringLiteral("岩手県·Watch"), QStringLiteral("宮城県·Warning")});
    // The warning series moves on to a forecast, so the graded bulletin is no
    // longer current: only the observation report brings its grades back.
    const TsunamiAlert forecast =
        jma(event, QStringLiteral("07:25"), {QStringLiteral("岩手県·Forecast")});
    // The report has no regions of its own, so any grade it contributes must come from an earlier
    // bulletin of the same event.
    TsunamiAlert observation = jma(event, QStringLiteral("07:30"), {});
    observation.stations = {TsunamiStationInfo{.name = QStringLiteral("宮古")}};

    const auto styles = stylesOf({graded, forecast, observation});
    EXPECT_EQ(styles.value(kStyleJapan[0].key()),
              (TsunamiSegmentStyle{styleAccent(3), 3, QStringLiteral("07:20")}));
    // The graded bulletin had Watch (2) for this segment, yet the weaker forecast (1) stays,
    // because the report fills gaps and does not compete by priority.
    EXPECT_EQ(styles.value(kStyleJapan[1].key()),
              (TsunamiSegmentStyle{styleAccent(1), 1, QStringLiteral("07:25")}));
    EXPECT_EQ(stylesOf({graded, forecast}).size(), 1);

    Settings jmaOff;
    jmaOff.showJmaTsunami = false;
    EXPECT_TRUE(stylesOf({graded, forecast, observation}, jmaOff).isEmpty());
    // Only the report becomes a drill. That alone gets it past the switch, and it brings back two
    // segments although the bulletin holding the grades is no drill.
    observation.drill = true;
    EXPECT_EQ(stylesOf({graded, forecast, observation}, jmaOff).size(), 2);
}

TEST(TsunamiCoastLines, WidthsFollowPriorityAndShortLinesAreSkipped) {
    const QList<TsunamiSegment> japan{
        segment("1", QStringLiteral("甲"), {}, {{{35.0, 140.0}}, {{35.0, 140.0}, {35.1, 140.1}}}),
        segment("2", QStringLiteral("乙")), segment("3", QStringLiteral("丙")),
        segment("4", QStringLiteral("丁"))};
    const QHash<QString, TsunamiSegmentStyle> styles{
        {japan[0].key(), {styleAccent(4), 4, {}}},
        {japan[1].key(), {styleAccent(3), 3, {}}},
        {japan[2].key(), {styleAccent(2), 2, {}}},
        {kStyleChina[1].key(), {styleAccent(1), 1, {}}},
    };
    const QList<MapPolyline> lines = styledCoastLines(kStyleChina, japan, styles);
    // A wrong count ends the test here, which keeps the loop below inside the four expected
    // entries.
    ASSERT_EQ(lines.size(), 4);  // the one-point line and the unstyled segment give none
    // Chinese segments come first, then Japanese ones in list order, whatever order the hash has.
    // Priorities 4 and 3 give widths 13 and 9, while 2 and 1 share 5.
    const std::vector<std::pair<QString, double>> expected{{QStringLiteral("泉州"), 5.0},
                                                           {QStringLiteral("甲"), 13.0},
                                                           {QStringLiteral("乙"), 9.0},
                                                           {QStringLiteral("丙"), 5.0}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].hitValue.toString(), expected[size_t(i)].first);
        EXPECT_EQ(lines[i].strokeWidth, expected[size_t(i)].second);
        EXPECT_EQ(lines[i].cap, Qt::RoundCap);
        EXPECT_EQ(lines[i].join, Qt::RoundJoin);
    }
    // Two points show that the lone point of the first line was left out and not joined to the
    // second line.
    EXPECT_EQ(lines[1].points.size(), 2);
    EXPECT_EQ(lines[1].color, styleAccent(4));
}

}  // namespace
}  // namespace varnek
