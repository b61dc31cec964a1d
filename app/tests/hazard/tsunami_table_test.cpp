/*
 * Checks how one tsunami alert becomes a table of labelled, coloured groups of rows. The alert's
 * source picks the form: JMA areas, NMEFC region strings in six parts, NOAA areas with grade
 * tokens, or plain region lines for other agencies. Groups come out from the highest rank down,
 * while rows inside a group keep their input order. Most tests feed the areas in mixed order and
 * compare labels and whole rows, so that sorting, grouping and text splitting are checked
 * together.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "hazard/tsunami_table_builder.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

using namespace tsunami_table_builder;

// Keeps the table's own order, so comparing the result checks the sorting as well as the labels.
QStringList labelsOf(const TsunamiTable& table) {
    QStringList labels;
    for (const TsunamiGroup& group : table.groups) {
        labels.append(group.label);
    }
    return labels;
}

TEST(TsunamiLevel, JmaAndNmefcLevelTexts) {
    struct Case {
        const char* text;
        int rank;
        const char* label;
    };
    // The texts are matched by the words they contain, and the order of the checks matters.
    // "大津波警報" also contains "津波警報" yet must give 4, not 3. "予報警" contains both the forecast word
    // and the warning character and must give 3, not 1. Text without a known word, such as "解除",
    // has rank 0 and no label.
    const Case jma[] = {
        {"", 0, ""},
        {"  ", 0, ""},
        {" 大津波警報 ", 4, "大津波警報"},
        {"津波注意報", 2, "津波注意報"},
        {"津波予報（若干の海面変動）", 1, "津波予報"},
        {"津波警報", 3, "津波警報"},
        {"警戒", 3, "津波警報"},
        {"予報警", 3, "津波警報"},
        {"解除", 0, ""},
    };
    for (const Case& c : jma) {
        SCOPED_TRACE(c.text);
        const TsunamiLevelStyle style = tsunamiLevelOf(QString::fromUtf8(c.text));
        EXPECT_EQ(style.rank, c.rank);
        EXPECT_EQ(style.label, QString::fromUtf8(c.label));
    }
    // Blue has no rank or label here, so a blue region string falls to the group for levels
    // without a colour warning, as the six-part test shows.
    const Case nmefc[] = {
        {"红色", 4, "海啸红色警报"},
        {" 橙色 ", 3, "海啸橙色警报"},
        {"黄色", 2, "海啸黄色警报"},
        {"蓝色", 0, ""},
    };
    for (const Case& c : nmefc) {
        SCOPED_TRACE(c.text);
        const TsunamiLevelStyle style = nmefcLevelOf(QString::fromUtf8(c.text));
        EXPECT_EQ(style.rank, c.rank);
        EXPECT_EQ(style.label, QString::fromUtf8(c.label));
    }
    // Fill and accent are separate colours of one style; the fill reaches a group as its colorHex.
    EXPECT_EQ(kTsunamiWarning.fillHex, QStringLiteral("#F57C00"));
    EXPECT_EQ(kTsunamiWarning.accentHex, QStringLiteral("#FF9F0A"));
    EXPECT_EQ(kNmefcRed.fillHex, QStringLiteral("#C6006E"));
    EXPECT_EQ(kTsunamiNone.fillHex, QStringLiteral("#6E7681"));
}

TEST(JmaTsunamiTable, ClockPartsHeightsAndConditions) {
    TsunamiAlert alert{.source = QStringLiteral("JMA XML")};
    // Each area tries one way of giving time or height. A full timestamp yields day, half of the
    // day and clock, "16:22" alone yields no day, and text that is no time is shown as it stands.
    // A height comes from its text, else from the number with its unit, else from the condition,
    // else it reads "不明". Nine areas give eight rows, because the one with a blank name is
    // dropped.
    alert.areas = {
        {.name = QStringLiteral(" 岩手県 "),
         .grade = QStringLiteral("津波注意報"),
         .arrivalTime = QStringLiteral("2024-01-01T16:22:00+09:00"),
         .maxHeightText = QStringLiteral("3m")},
        {.name = QStringLiteral("宮城県"),
         .grade = QStringLiteral("津波注意報"),
         .arrivalTime = QStringLiteral("16:22"),
         .maxHeight = 1.5,
         .maxHeightUnit = QStringLiteral("m")},
        {.name = QStringLiteral("福島県"),
         .grade = QStringLiteral("津波注意報"),
         .arrivalTime = QStringLiteral("第1波到達"),
         .arrivalCondition = QStringLiteral(" 到達中と推測 "),
         .maxHeightText = QStringLiteral("3ｍ")},  // full-width m: not a unit
        {.name = QStringLiteral("茨城県"),
         .grade = QStringLiteral("津波注意報"),
         .arrivalTime = QStringLiteral("2024-01-01 09:05"),
         .maxHeightText = QStringLiteral("巨大")},
        {.name = QStringLiteral("千葉県九十九里・外房"),
         .grade = QStringLiteral("津波注意報"),
         .maxHeight = 3.0,
         .maxHeightUnit = QStringLiteral("m")},
        {.name = QStringLiteral("伊豆諸島"),
         .grade = QStringLiteral("津波注意報"),
         .maxHeightCondition = QStringLiteral(" 高い ")},
        {.name = QStringLiteral("小笠原諸島"), .grade = QStringLiteral("津波注意報")},
        {.name = QStringLiteral("  "), .grade = QStringLiteral("津波注意報")},
        {.name = QStringLiteral("相模湾・三浦半島"),
         .grade = QStringLiteral("津波注意報"),
         .maxHeightText = QStringLiteral("１〜３ m")},
    };
    const TsunamiTable table = tsunami_table_builder::buildTsunamiTable(alert);
    // An assertion that stops the test, because groups[0] below would be out of range in an empty
    // table.
    ASSERT_EQ(table.groups.size(), 1);
    EXPECT_EQ(table.groups[0].label, QStringLiteral("津波注意報"));
    EXPECT_EQ(table.groups[0].colorHex, QStringLiteral("#F5D000"));
    EXPECT_TRUE(table.groups[0].darkText());
    // Fills the fields by position and leaves the second one, the station, empty, since JMA areas
    // have none.
    const auto row = [](const char* area, const char* day, const char* period, const char* time,
                        const char* height, const char* unit, const char* condition) {
        return TsunamiTableRow{QString::fromUtf8(area), QString(),
                               QString::fromUtf8(day),  QString::fromUtf8(period),
                               QString::fromUtf8(time), QString::fromUtf8(height),
                               QString::fromUtf8(unit), QString::fromUtf8(condition)};
    };
    // The clock stays 16:22 as written in the +09:00 timestamp. A height of 3.0 prints as "3" and
    // 1.5 as "1.5". "１〜３ m" is split at its ASCII unit and loses the space before it, while "3ｍ"
    // stays whole and has no unit.
    const QList<TsunamiTableRow> expected{
        row("岩手県", "1日", "午後", "16:22", "3", "m", ""),
        row("宮城県", "", "午後", "16:22", "1.5", "m", ""),
        row("福島県", "", "", "第1波到達", "3ｍ", "", "到達中と推測"),
        row("茨城県", "1日", "午前", "09:05", "巨大", "", ""),
        row("千葉県九十九里・外房", "", "", "", "3", "m", ""),
        row("伊豆諸島", "", "", "", "高い", "", ""),
        row("小笠原諸島", "", "", "", "不明", "", ""),
        row("相模湾・三浦半島", "", "", "", "１〜３", "m", ""),
    };
    EXPECT_EQ(table.groups[0].rows, expected);
    EXPECT_EQ(table.left, QStringLiteral("▼第1波予想"));
    EXPECT_EQ(table.right, QStringLiteral("▼最大予想"));
    EXPECT_EQ(table.source, QStringLiteral("JMA"));
}

TEST(JmaTsunamiTable, GradesFromKindAndGroupOrder) {
    TsunamiAlert alert{.source = QStringLiteral("JMA XML")};
    // By rank the areas are A 1, B 4, D and E 2, C and F 0, which gives the groups B, then D and
    // E, then A, then C and F. The kind "津波注意報 1" still matches because the level word only has to
    // be contained in it.
    alert.areas = {
        {.name = QStringLiteral("A"), .grade = QStringLiteral("津波予報")},
        {.name = QStringLiteral("B"), .kind = QStringLiteral("大津波警報")},
        {.name = QStringLiteral("C"), .kind = QStringLiteral("津波なし")},
        {.name = QStringLiteral("D"), .grade = QStringLiteral("津波注意報")},
        {.name = QStringLiteral("E"), .kind = QStringLiteral("津波注意報 1")},
        // A grade that is present but empty is not replaced by the kind's.
        {.name = QStringLiteral("F"), .kind = QStringLiteral("津波警報"), .grade = QString()},
    };
    const TsunamiTable table = buildTsunamiTable(alert);
    EXPECT_EQ(labelsOf(table), (QStringList{"大津波警報", "津波注意報", "津波予報", "津波情報"}));
    // D has its level from the grade and E from the kind, yet they share one group, because groups
    // are formed by label.
    EXPECT_EQ(table.groups[1].rows.size(), 2);
    EXPECT_EQ(table.groups[1].rows[1].area, QStringLiteral("E"));
    // Without a grade the kind explains the row; with one the condition stays empty.
    EXPECT_EQ(table.groups[3].rows[0].condition, QStringLiteral("津波なし"));
    // F sits beside C in the grey group even though its kind names a warning; the kind is only
    // shown as text.
    EXPECT_EQ(table.groups[3].rows[1].condition, QStringLiteral("津波警報"));
    // B took its level from its kind, so the group label already says it and the row does not
    // repeat it.
    EXPECT_EQ(table.groups[0].rows[0].condition, QString());
    EXPECT_EQ(table.groups[3].colorHex, QStringLiteral("#6E7681"));
}

TEST(JmaTsunamiTable, AreasWithoutNamesLeaveAnEmptyTable) {
    TsunamiAlert alert{.source = QStringLiteral("JMA XML")};
    // A null name and one of only whitespace both count as no name, and a valid grade does not
    // save the row.
    alert.areas = {{.name = QString(), .grade = QStringLiteral("津波警報")},
                   {.name = QStringLiteral(" \t")}};
    const TsunamiTable table = buildTsunamiTable(alert);
    EXPECT_TRUE(table.groups.isEmpty());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.rows().isEmpty());
    // The texts around the table are set even without groups, so a view has something to show for
    // an empty one.
    EXPECT_EQ(table.emptyText, QStringLiteral("暂无岸段预报"));
    EXPECT_EQ(table.source, QStringLiteral("JMA"));
}

TEST(NmefcTsunamiTable, SixPartRegionsAndShortOnes) {
    // The lower-case source still selects the NMEFC form. The headline is trimmed before it serves
    // as a group label.
    TsunamiAlert alert{.headline = QStringLiteral(" 海啸消息 "), .source = QStringLiteral("nmefc")};
    // Of the six parts, the second is the area, and the first stands in when the second is empty.
    // The third is the station, left out when it equals the area. Time, height and colour follow.
    // "A·B·B·…" thus gives area B without a station, and "C··站·…" gives area C with station 站. " ·
    // 无名" is dropped because its first part is blank.
    alert.regions = {
        QStringLiteral("A·B·B·2024-01-01 12:05·30·黄色"),
        QStringLiteral(" 青岛 "),
        QStringLiteral(" · 无名"),
        QStringLiteral("C··站·08:30··红色"),
        QStringLiteral("D·D·D·预计不会到达·5·蓝色"),
        QStringLiteral("E··E·7:05·10·黄色"),
    };
    const TsunamiTable table = buildTsunamiTable(alert);
    EXPECT_EQ(labelsOf(table),
              (QStringList{"海啸红色警报", "海啸黄色警报", "海啸警报", "海啸消息"}));
    const TsunamiGroup& red = table.groups[0];
    // The fields are area, station, day, period, time, height, unit and condition. With no height
    // the text is "不明" and the unit stays empty; the colour word is kept as the condition.
    EXPECT_EQ(red.rows,
              (QList<TsunamiTableRow>{{"C", "站", "", "午前", "08:30", "不明", "", "红色"}}));
    EXPECT_EQ(red.colorHex, QStringLiteral("#C6006E"));
    const TsunamiGroup& yellow = table.groups[1];
    // "7:05" is padded to "07:05", and a height that is present gets the unit 厘米. Rows B and E
    // keep their input order although E has the earlier clock.
    EXPECT_EQ(yellow.rows,
              (QList<TsunamiTableRow>{{"B", "", "1日", "午後", "12:05", "30", "厘米", "黄色"},
                                      {"E", "", "", "午前", "07:05", "10", "厘米", "黄色"}}));
    // Short entries keep only their name, in a yellow group of their own.
    const TsunamiGroup& plain = table.groups[2];
    EXPECT_EQ(plain.rows, (QList<TsunamiTableRow>{{.area = "青岛"}}));
    EXPECT_EQ(plain.colorHex, kNmefcYellow.fillHex);
    // A level without a colour groups under the headline, at rank 0.
    const TsunamiGroup& headline = table.groups[3];
    // Text that is no clock time is kept in the time field, with no day or period guessed for it.
    EXPECT_EQ(headline.rows[0].time, QStringLiteral("预计不会到达"));
    EXPECT_EQ(headline.colorHex, QStringLiteral("#6E7681"));
    EXPECT_EQ(table.left, QStringLiteral("▼预计抵达"));
    EXPECT_EQ(table.right, QStringLiteral("▼最大波幅"));
    EXPECT_EQ(table.source, QStringLiteral("自然资源部"));
}

TEST(NmefcTsunamiTable, ColourlessLevelsWithoutHeadlineJoinTheShortEntries) {
    TsunamiAlert alert{.source = QStringLiteral("NMEFC")};
    // Empty parts count, so "A·A··10:00··" still has six. With neither colour nor headline its
    // label falls back to "海啸警报", the label short entries use, and so 青岛 lands in the same group.
    alert.regions = {QStringLiteral("A·A··10:00··"), QStringLiteral("青岛")};
    const TsunamiTable table = buildTsunamiTable(alert);
    // The six-part row created the group, so it keeps rank 0 and its grey.
    ASSERT_EQ(table.groups.size(), 1);
    EXPECT_EQ(table.groups[0].label, QStringLiteral("海啸警报"));
    EXPECT_EQ(table.groups[0].colorHex, QStringLiteral("#6E7681"));
    EXPECT_EQ(table.groups[0].rows.size(), 2);
}

TEST(NoaaTsunamiTable, GradeTokensInTheInterfaceLanguage) {
    TsunamiAlert alert{.source = QStringLiteral("NOAA PTWC")};
    // Name and condition keep their outer spaces here, unlike in the JMA form. "soon" is no
    // timestamp and is dropped, where the JMA form would show it.
    alert.areas = {
        {.name = QStringLiteral("Hilo"),
         .grade = QStringLiteral("NoaaWatch"),
         .arrivalTime = QStringLiteral("2024-01-05 03:12:00Z")},
        {.name = QStringLiteral(" Sitka "),
         .grade = QStringLiteral("NoaaWarning"),
         .arrivalTime = QStringLiteral("soon"),
         .arrivalCondition = QStringLiteral(" expected ")},
        {.name = QStringLiteral("Apia"), .grade = QStringLiteral("bogus")},
        {.name = QStringLiteral("Guam"), .grade = QStringLiteral("NoaaThreat")},
        {.name = QStringLiteral("Kodiak")},
        {.name = QStringLiteral("Nome"), .grade = QStringLiteral("NoaaCancelled")},
    };
    {
        // The block ends before the English guard is created, so this table is built in the
        // Chinese interface and its name can be used again below.
        const TsunamiTable table = buildTsunamiTable(alert);
        // Threat stands between Warning and Watch, and Cancelled comes last, after Information.
        EXPECT_EQ(labelsOf(table),
                  (QStringList{"海啸警报 Warning", "海啸威胁 Threat", "海啸监视 Watch",
                               "海啸情报 Information", "已取消 Cancelled"}));
        EXPECT_EQ(table.left, QStringLiteral("▼预计首波(UTC)"));
        EXPECT_EQ(table.source, QStringLiteral("NOAA"));
        EXPECT_EQ(table.emptyText, QStringLiteral("暂无岸段预报"));
        EXPECT_EQ(table.groups[0].rows,
                  (QList<TsunamiTableRow>{{.area = " Sitka ", .condition = " expected "}}));
        // The Z timestamp is shown in UTC: month and day go to the day field and "UTC" takes the
        // place of the period.
        EXPECT_EQ(table.groups[2].rows,
                  (QList<TsunamiTableRow>{{"Hilo", "", "01/05", "UTC", "03:12", "", "", ""}}));
        EXPECT_EQ(table.groups[3].rows.size(), 2);  // the unknown and the missing grade
        EXPECT_EQ(table.groups[1].colorHex, QStringLiteral("#F57C00"));
        EXPECT_EQ(table.groups[2].colorHex, QStringLiteral("#8EC5FF"));
    }
    // The guard has to stay alive while the table is built, because the labels are chosen then.
    const testing::InterfaceLanguage english(QStringLiteral("en"));
    const TsunamiTable table = buildTsunamiTable(alert);
    EXPECT_EQ(table.groups[0].label, QStringLiteral("Tsunami Warning"));
    EXPECT_EQ(table.left, QStringLiteral("▼ETA (UTC)"));
    EXPECT_EQ(table.right, QStringLiteral("▼Max height"));
}

TEST(RegionTsunamiTable, OneGroupOfRegionLines) {
    TsunamiAlert alert{.headline = QStringLiteral("headline"),
                       .source = QStringLiteral("CWA"),
                       .level = QStringLiteral("津波警報")};
    // The first part is the area and the rest is joined with " · ". The space in front of "1m" is
    // kept, hence two spaces after the dot in the expected condition, while the outer spaces go.
    // The blank line makes no row.
    alert.regions = {QStringLiteral(" 岩手県·第1波 到達· 1m "), QStringLiteral("  "),
                     QStringLiteral("宮城県")};
    const TsunamiTable table = buildTsunamiTable(alert);
    ASSERT_EQ(table.groups.size(), 1);
    EXPECT_EQ(table.groups[0].label, QStringLiteral("津波警報"));
    EXPECT_EQ(table.groups[0].accentHex, QStringLiteral("#FF9F0A"));
    EXPECT_EQ(table.groups[0].rows,
              (QList<TsunamiTableRow>{{.area = "岩手県", .condition = "第1波 到達 ·  1m"},
                                      {.area = "宮城県"}}));
    EXPECT_EQ(table.left, QStringLiteral("▼预计抵达"));
    EXPECT_EQ(table.right, QStringLiteral("▼最大波高"));
    EXPECT_EQ(table.source, QStringLiteral("CWA"));
    EXPECT_EQ(table.emptyText, QStringLiteral("暂无岸段信息"));
}

TEST(RegionTsunamiTable, QuietLevelsTakeTheirLabelFromTheBulletin) {
    struct Case {
        const char* level;
        const char* headline;
        bool cancelled;
        const char* label;
        const char* color;
    };
    // The label is the level text if there is any, else the headline, else "海啸信息". The colour is
    // light blue, or grey once the bulletin is cancelled.
    const Case cases[] = {
        {" 海啸信息 ", "headline", false, "海啸信息", "#8EC5FF"},
        {"", " 地震海啸 ", false, "地震海啸", "#8EC5FF"},
        {"", "", true, "海啸信息", "#6E7681"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Designated initialisers have to follow the order in which the struct declares its
        // fields.
        const TsunamiAlert alert{.headline = QString::fromUtf8(c.headline),
                                 .cancelled = c.cancelled,
                                 .source = QStringLiteral("CENC"),
                                 .level = QString::fromUtf8(c.level)};
        const TsunamiTable table = buildTsunamiTable(alert);
        ASSERT_EQ(table.groups.size(), 1);
        EXPECT_EQ(table.groups[0].label, QString::fromUtf8(c.label));
        EXPECT_EQ(table.groups[0].colorHex, QString::fromUtf8(c.color));
        // Without a ranked level the accent equals the fill; a ranked one has an accent of its
        // own.
        EXPECT_EQ(table.groups[0].accentHex, QString::fromUtf8(c.color));
        // The group exists but has no rows, so being empty depends on rows and not on groups.
        EXPECT_TRUE(table.isEmpty());
    }
}

TEST(TsunamiTable, JsonFormInFixedKeyOrder) {
    TsunamiAlert alert{.source = QStringLiteral("JMA XML")};
    // The lower level comes first, so the JSON also shows the sorting. "0.2m" splits into number
    // and unit, but "10m超" does not end in its unit and stays whole.
    alert.areas = {
        {.name = QStringLiteral("宮城県"),
         .grade = QStringLiteral("津波予報"),
         .maxHeightText = QStringLiteral("0.2m")},
        {.name = QStringLiteral("岩手県"),
         .grade = QStringLiteral("大津波警報"),
         .arrivalTime = QStringLiteral("2024-01-01T16:22:00+09:00"),
         .maxHeightText = QStringLiteral("10m超")},
    };
    const char* expected = R"({
      "left": "▼第1波予想", "right": "▼最大予想", "source": "JMA",
      "groups": [
        {"label": "大津波警報", "color": "#C6006E", "accent": "#FF5CA8", "dark": false,
         "rows": [{"area": "岩手県", "station": "", "day": "1日", "period": "午後",
                   "time": "16:22", "height": "10m超", "unit": "", "condition": ""}]},
        {"label": "津波予報", "color": "#8EC5FF", "accent": "#A8D4FF", "dark": true,
         "rows": [{"area": "宮城県", "station": "", "day": "", "period": "", "time": "",
                   "height": "0.2", "unit": "m", "condition": ""}]}
      ]})";
    // Comparing the dumped text makes the key order count. ordered_json keeps keys as they were
    // parsed, where plain json would sort them, and parsing removes the layout of the literal.
    EXPECT_EQ(buildTsunamiTable(alert).toJson().dump(),
              nlohmann::ordered_json::parse(expected).dump());
}

}  // namespace
}  // namespace varnek
