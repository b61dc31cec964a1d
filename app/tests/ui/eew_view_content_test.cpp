/*
 * Checks the step that turns an earthquake event into the texts, colours and badges of the header,
 * the detail and the chip, without creating a widget. Cases start from one forecast event and
 * change a few fields, so a differing result can be traced to those fields. The tables cover which
 * rule wins when several apply, how numbers and times are written, and the wording per language.
 * The detail takes two languages, one for its lines and one for the advice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/earthquake_event.h"
#include "support/qt_printers.h"
#include "support/samples/sample_eew.h"
#include "theme/app_theme.h"
#include "ui/eew/eew_style.h"
#include "ui/eew/eew_view_content.h"

namespace varnek {
namespace {

// The theme is built once, on first use, and lives until the program ends, so the returned
// reference stays valid for every caller.
const ColorScheme& colors() {
    static const AppTheme theme = buildDarkTheme();
    return theme.colors;
}

// A forecast early warning of class 3 that each case changes.
EarthquakeEvent forecast() {
    // Class 3 lies below the intensities that make a warning, and the event is neither final nor
    // cancelled. Each call returns a fresh value, so a case can change its fields without touching
    // another.
    return testing::SampleEew(QStringLiteral("ev1"), QStringLiteral("2024-01-01T07:10:09.000Z"),
                              QString())
        .at(QStringLiteral("Noto"), 0, 0, 10)
        .magnitude(5.5)
        .shindo(QStringLiteral("3"))
        .report(4)
        .forecast();
}

// Keeps the badges in display order, because the comparisons check the order as well as the texts.
QStringList badgeTexts(const EewHeaderContent& header) {
    QStringList texts;
    for (const EewBadge& badge : header.badges) {
        texts << badge.text;
    }
    return texts;
}

// One event with the expected results of both the header and the detail, so a rule that holds in
// one but not in the other shows up in the same case.
struct DetailCase {
    const char* name;
    EarthquakeEvent event;
    QString icon;
    QString title;
    QStringList badges;
    // Expected for the header and for its first badge alike. Colours given as a number become
    // opaque, because QColor ignores the alpha byte of a plain RGB value.
    QColor kindColor;
    QString sourceLine;
    QString reportLine;
    // Left empty when the intensity is neither observed nor estimated.
    QString qualifier;
    QString adviceTitle;
    QString adviceBody;
};

std::vector<DetailCase> detailCases() {
    std::vector<DetailCase> cases;
    {
        // Being no early warning outranks everything else: the final message and the cancellation
        // add no badge, and the report line gives no number although the event carries report 4.
        EarthquakeEvent event = forecast();
        event.isEew = false;
        event.finalMessage = QStringLiteral("final");
        event.cancelled = true;
        cases.push_back({"determination ignores final and cancel",
                         event,
                         QStringLiteral("location_on_outlined"),
                         QStringLiteral("Quake determination"),
                         {QStringLiteral("Determined")},
                         QColor(0x90A4AE),
                         QStringLiteral("Source: JMA"),
                         QStringLiteral("Quake determination"),
                         QStringLiteral("Observed"),
                         QStringLiteral("Earthquake determination issued"),
                         QStringLiteral("This is the measured epicentre and maximum intensity "
                                        "after the quake, not an early warning. There is no "
                                        "forecast intensity, report number or wave-arrival "
                                        "countdown.")});
    }
    {
        // The kind alone makes this a warning, since the intensity is still 3. Both extra badges
        // appear, Final before Lifted, but there is one advice text, and cancellation wins it over
        // the final report.
        EarthquakeEvent event = forecast();
        event.kind = QStringLiteral("警報");
        event.finalMessage = QStringLiteral("final");
        event.cancelled = true;
        cases.push_back(
            {"cancelled final warning",
             event,
             QStringLiteral("warning_rounded"),
             QStringLiteral("Emergency Earthquake Early Warning"),
             {QStringLiteral("Warning"), QStringLiteral("Final"), QStringLiteral("Lifted")},
             QColor(0xC2185B),
             QStringLiteral("Source: JMA"),
             QStringLiteral("Report 4"),
             QString(),
             QStringLiteral("Emergency earthquake warning cancelled"),
             QStringLiteral("The estimated hypocenter of this warning has been "
                            "cancelled. Refer to official bulletins.")});
    }
    {
        // The source marks the drill. It replaces the warning badge, takes the theme's primary
        // colour and swaps the source line for a notice, while the report number stays.
        EarthquakeEvent event = forecast();
        event.source = QStringLiteral("演练");
        event.maxShindo = QStringLiteral("6+");  // a warning by intensity, were it not a drill
        cases.push_back({"drill early warning",
                         event,
                         QStringLiteral("notifications_active_outlined"),
                         QStringLiteral("Emergency Earthquake Early Warning"),
                         {QStringLiteral("Drill")},
                         colors().primary,
                         QStringLiteral("Drill · Not a real earthquake"),
                         QStringLiteral("Report 4"),
                         QString(),
                         QStringLiteral("Emergency earthquake warning (drill) issued"),
                         QStringLiteral("This is a drill, not a real earthquake")});
    }
    {
        // Two rules meet here: the drill decides the badge and the source line, and the
        // determination decides the icon, title, colour, report line, qualifier and advice.
        EarthquakeEvent event = forecast();
        event.source = QStringLiteral("演练");
        event.isEew = false;
        cases.push_back({"drill determination",
                         event,
                         QStringLiteral("location_on_outlined"),
                         QStringLiteral("Quake determination"),
                         {QStringLiteral("Drill")},
                         QColor(0x90A4AE),
                         QStringLiteral("Drill · Not a real earthquake"),
                         QStringLiteral("Quake determination"),
                         QStringLiteral("Observed"),
                         QStringLiteral("Earthquake determination issued"),
                         QStringLiteral("This is the measured epicentre and maximum intensity "
                                        "after the quake, not an early warning. There is no "
                                        "forecast intensity, report number or wave-arrival "
                                        "countdown.")});
    }
    {
        // The kind still says forecast, yet an intensity of 5- lifts the event to a warning, with
        // the icon, colour and advice of one.
        EarthquakeEvent event = forecast();
        event.maxShindo = QStringLiteral("5-");
        cases.push_back({"warning by intensity alone",
                         event,
                         QStringLiteral("warning_rounded"),
                         QStringLiteral("Emergency Earthquake Early Warning"),
                         {QStringLiteral("Warning")},
                         QColor(0xC2185B),
                         QStringLiteral("Source: JMA"),
                         QStringLiteral("Report 4"),
                         QString(),
                         QStringLiteral("Emergency earthquake warning (alert) issued"),
                         QStringLiteral("Take action to protect yourself immediately")});
    }
    {
        // The condition adds the PLUM note to the report line and sets the qualifier. The final
        // message adds its badge and picks the advice, while the icon and colour stay those of a
        // forecast.
        EarthquakeEvent event = forecast();
        event.finalMessage = QStringLiteral("final");
        event.condition = QStringLiteral("仮定震源要素");
        cases.push_back({"final PLUM forecast",
                         event,
                         QStringLiteral("notifications_active_outlined"),
                         QStringLiteral("Emergency Earthquake Early Warning"),
                         {QStringLiteral("Forecast"), QStringLiteral("Final")},
                         QColor(0xE8A33D),
                         QStringLiteral("Source: JMA"),
                         QStringLiteral("Report 4 · Estimated hypocenter (PLUM)"),
                         QStringLiteral("Estimated"),
                         QStringLiteral("Emergency earthquake warning (final report) issued"),
                         QStringLiteral("This bulletin is complete. Watch for follow-up "
                                        "information.")});
    }
    {
        // The unchanged event, where no special rule applies, gives the plain forecast result that
        // the other early warning cases depart from.
        cases.push_back({"forecast",
                         forecast(),
                         QStringLiteral("notifications_active_outlined"),
                         QStringLiteral("Emergency Earthquake Early Warning"),
                         {QStringLiteral("Forecast")},
                         QColor(0xE8A33D),
                         QStringLiteral("Source: JMA"),
                         QStringLiteral("Report 4"),
                         QString(),
                         QStringLiteral("Emergency earthquake warning (forecast) issued"),
                         QStringLiteral("Watch for shaking and stay aware of your "
                                        "surroundings")});
    }
    return cases;
}

TEST(EewViewContent, HeaderAndDetailFollowTheFirstRuleThatHolds) {
    for (const DetailCase& c : detailCases()) {
        SCOPED_TRACE(c.name);
        // A count of 1 keeps the count badge away, so the first badge is the one that carries the
        // kind colour checked below.
        const EewHeaderContent header = eewHeaderContent(c.event, 1, TextLanguage::en, colors());
        EXPECT_EQ(header.iconName, c.icon);
        EXPECT_EQ(header.title, c.title);
        EXPECT_EQ(badgeTexts(header), c.badges);
        EXPECT_EQ(header.kindColor, c.kindColor);
        EXPECT_EQ(header.badges.front().color, c.kindColor);

        const EewDetailContent detail =
            eewDetailContent(c.event, TextLanguage::en, TextLanguage::en);
        EXPECT_EQ(detail.sourceLine, c.sourceLine);
        EXPECT_EQ(detail.reportLine, c.reportLine);
        EXPECT_EQ(detail.qualifier, c.qualifier);
        EXPECT_EQ(detail.adviceTitle, c.adviceTitle);
        EXPECT_EQ(detail.adviceBody, c.adviceBody);
    }
}

TEST(EewViewContent, BadgeColoursOfFinalAndLifted) {
    EarthquakeEvent event = forecast();
    event.finalMessage = QStringLiteral("final");
    event.cancelled = true;
    const EewHeaderContent header = eewHeaderContent(event, 1, TextLanguage::en, colors());
    // Ends the test here if a badge is missing, because the indexes below would otherwise read
    // past the end. Index 0 is the forecast badge, followed by Final and Lifted.
    ASSERT_EQ(header.badges.size(), 3);
    EXPECT_EQ(header.badges[1].color, QColor(0xFDD835));
    EXPECT_EQ(header.badges[2].color, colors().onSurfaceVariant);
}

TEST(EewViewContent, CountBadgeOnlyFromTwoActiveWarnings) {
    const EarthquakeEvent event = forecast();
    EXPECT_EQ(badgeTexts(eewHeaderContent(event, 1, TextLanguage::en, colors())),
              QStringList{QStringLiteral("Forecast")});
    // The count goes in front of the kind badge and takes a neutral surface colour, so with
    // several warnings the first badge no longer has the kind colour.
    const EewHeaderContent three = eewHeaderContent(event, 3, TextLanguage::en, colors());
    EXPECT_EQ(badgeTexts(three),
              (QStringList{QStringLiteral("3 active"), QStringLiteral("Forecast")}));
    EXPECT_EQ(three.badges.front().color, colors().surfaceContainerHighest);

    const std::vector<std::pair<TextLanguage, QString>> languages{
        {TextLanguage::zh, QStringLiteral("3 条生效")},
        {TextLanguage::ja, QStringLiteral("3 件有効")},
        {TextLanguage::ko, QStringLiteral("3건 유효")}};
    // The count wording belongs to the header's language, and the number stays 3 throughout.
    for (const auto& [language, text] : languages) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(eewHeaderContent(event, 3, language, colors()).badges.front().text, text);
    }
}

// The estimate steps in only where the reported class is "-". In the first row 5.6 therefore reads
// "6", while in the third row the reported 5+ stands although the same estimate is present. With
// neither value the dash itself is shown, white on the fallback fill.
TEST(EewViewContent, IntensityBlockFillAndInk) {
    struct Case {
        QString maxShindo;
        std::optional<double> estimate;
        QString text;
        QColor fill;
        QColor ink;
    };
    const std::vector<Case> cases{
        // No class colour for "6": the fallback fill, in the ink of level 6 (class 5+).
        {QStringLiteral("-"), 5.6, QStringLiteral("6"), QColor(0x444444), QColor(0x170002)},
        {QStringLiteral("-"), std::nullopt, QStringLiteral("-"), QColor(0x444444), Qt::white},
        {QStringLiteral("5+"), 5.6, QStringLiteral("5+"), QColor(0xFF3B4D), QColor(0x170002)},
        {QStringLiteral("3"), std::nullopt, QStringLiteral("3"), QColor(0xE5F400),
         QColor(0x111500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxShindo.toStdString() + " / " + c.text.toStdString());
        EarthquakeEvent event = forecast();
        event.maxShindo = c.maxShindo;
        event.maxEstimatedIntensity = c.estimate;
        const IntensityLook look =
            eewDetailContent(event, TextLanguage::en, TextLanguage::en).intensity;
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.ink, c.ink);
        // The chip's badge must equal the detail's intensity block in text, fill and ink, so the
        // two views cannot disagree about one event.
        EXPECT_EQ(eewChipContent(event, TextLanguage::en).badge, look);
    }
}

TEST(EewViewContent, NumbersTimesAndPlaces) {
    struct Case {
        const char* name;
        double magnitude;
        double depth;
        QString originTime;
        QString place;
        QString magnitudeText;
        QString depthText;
        QString timeLine;
        QString placeLine;
    };
    // NaN stands for an unknown magnitude or depth. It compares unequal to everything, itself
    // included, so the code that writes the numbers cannot find it with an equality check.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole numbers lose their decimals, while others keep one for the magnitude and two for the
    // depth. 5.25 is exact in binary and a true tie, so M5.3 fixes rounding up where
    // round-half-to-even would give 5.2. 20:00 UTC plus 9 hours is 05:00 on the next day, which
    // here also changes the year. A time that cannot be parsed is passed through as it came.
    const std::vector<Case> cases{
        {"whole values", 6.0, 10.0, QStringLiteral("2024-01-01T07:10:09.000Z"),
         QStringLiteral("Noto"), QStringLiteral("M6"), QStringLiteral("10km"),
         QStringLiteral("2024/01/01 16:10:09 occurred (JST)"),
         QStringLiteral("Earthquake at Noto")},
        {"decimals", 5.25, 10.5, QStringLiteral("2023-12-31T20:00:00Z"), QString(),
         QStringLiteral("M5.3"), QStringLiteral("10.50km"),
         QStringLiteral("2024/01/01 05:00:00 occurred (JST)"),
         QStringLiteral("Earthquake at Hypocenter unknown")},
        {"unknown values", nan, nan, QStringLiteral("yesterday noon"), QStringLiteral("Noto"),
         QStringLiteral("M不明"), QStringLiteral("不明km"),
         QStringLiteral("yesterday noon occurred (JST)"), QStringLiteral("Earthquake at Noto")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EarthquakeEvent event = forecast();
        event.magnitude = c.magnitude;
        event.depthKm = c.depth;
        event.originTime = c.originTime;
        event.hypoCenter = c.place;
        const EewDetailContent detail = eewDetailContent(event, TextLanguage::en, TextLanguage::en);
        EXPECT_EQ(detail.magnitudeText, c.magnitudeText);
        EXPECT_EQ(detail.depthText, c.depthText);
        EXPECT_EQ(detail.timeLine, c.timeLine);
        EXPECT_EQ(detail.placeLine, c.placeLine);
    }
}

// One event with an empty place and a PLUM condition, so each language must supply its own text
// for the unknown hypocenter and for the estimate note.
TEST(EewViewContent, LinesInEachLanguage) {
    EarthquakeEvent event = forecast();
    event.condition = QStringLiteral("仮定震源要素");
    event.hypoCenter = QString();
    struct Case {
        TextLanguage language;
        QString placeLine;
        QString reportLine;
        QString timeSuffix;
        QString source;
    };
    // The Chinese row expects the same time suffix as the Japanese one, so the suffix is not
    // translated for it. The source line has no colon here, unlike the English "Source: JMA".
    const std::vector<Case> cases{
        {TextLanguage::zh, QStringLiteral("震源不明发生地震"),
         QStringLiteral("第 4 报 · 推定震源（PLUM）"), QStringLiteral(" 発生 (JST)"),
         QStringLiteral("来源 JMA")},
        {TextLanguage::ja, QStringLiteral("震源不明で地震"),
         QStringLiteral("第 4 報 · 推定震源（PLUM）"), QStringLiteral(" 発生 (JST)"),
         QStringLiteral("発信元 JMA")},
        {TextLanguage::ko, QStringLiteral("진원 불명에서 지진"),
         QStringLiteral("제 4보 · 추정 진원 (PLUM)"), QStringLiteral(" 발생 (JST)"),
         QStringLiteral("출처 JMA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeLine.toStdString());
        const EewDetailContent detail = eewDetailContent(event, c.language, c.language);
        EXPECT_EQ(detail.placeLine, c.placeLine);
        EXPECT_EQ(detail.reportLine, c.reportLine);
        // Only the ending depends on the language; the date and time in front of it are covered by
        // the number cases.
        EXPECT_TRUE(detail.timeLine.endsWith(c.timeSuffix));
        EXPECT_EQ(detail.sourceLine, c.source);
    }
}

TEST(EewViewContent, AdviceFollowsItsOwnLanguage) {
    // The second language is that of the lines, the third that of the advice. Passing different
    // ones would expose a mix-up that equal arguments hide.
    const EewDetailContent detail =
        eewDetailContent(forecast(), TextLanguage::en, TextLanguage::zh);
    EXPECT_EQ(detail.placeLine, QStringLiteral("Earthquake at Noto"));
    EXPECT_EQ(detail.adviceTitle, QStringLiteral("紧急地震速报（预报）发布"));
    EXPECT_EQ(detail.adviceBody, QStringLiteral("请留意摇晃，注意周边安全"));
}

TEST(EewViewContent, ChipStatusAndAccessibleName) {
    // Both statuses apply to this event, and the chip reads "Lifted". That is the reverse of the
    // header, where a determination ignores the cancellation, so the two orders must not be
    // merged.
    EarthquakeEvent cancelled = forecast();
    cancelled.cancelled = true;
    cancelled.isEew = false;  // cancelled wins over determined
    EarthquakeEvent determined = forecast();
    determined.isEew = false;
    EarthquakeEvent unknown = forecast();
    unknown.hypoCenter = QString();
    const std::vector<std::pair<EarthquakeEvent, QString>> cases{
        {cancelled, QStringLiteral("Noto, 3, Lifted")},
        {determined, QStringLiteral("Noto, 3, Determined")},
        {unknown, QStringLiteral("Hypocenter unknown, 3")},
    };
    for (const auto& [event, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(eewChipContent(event, TextLanguage::en).accessibleName(), name);
    }
    // The status words are translated as well, checked on the two events that have one.
    EXPECT_EQ(eewChipContent(cancelled, TextLanguage::ko).status, QStringLiteral("해제"));
    EXPECT_EQ(eewChipContent(determined, TextLanguage::ja).status, QStringLiteral("測定"));
}

TEST(EewBadgeInk, BlackWhereItReadsWhiteOnDarkSurfaces) {
    // Covers the fills a badge can get in the cases above: Final, warning, determination,
    // forecast, Lifted and drill. All of them need black text, even the dark pink of a warning.
    for (const QColor fill : {QColor(0xFDD835), QColor(0xC2185B), QColor(0x90A4AE),
                              QColor(0xE8A33D), colors().onSurfaceVariant, colors().primary}) {
        SCOPED_TRACE(fill.name().toStdString());
        EXPECT_EQ(eew_style::badgeInk(fill), QColor(Qt::black));
    }
    // The fill of the count badge, the one dark surface among the badge colours, and so the one
    // that needs white text.
    EXPECT_EQ(eew_style::badgeInk(colors().surfaceContainerHighest), QColor(Qt::white));
}

}  // namespace
}  // namespace varnek
