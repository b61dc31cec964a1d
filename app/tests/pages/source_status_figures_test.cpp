/*
 * Checks the plain calculations behind the source status page, with no widgets. Report rows are
 * grouped into ordered sections and counted into an overall summary, while a source's per-minute
 * samples become a sixty-cell window and an ok percentage. Samples are written as minute, ok
 * reports, error reports, with minutes given relative to a current minute m.
 */
#include <gtest/gtest.h>

#include "ui/source_status/source_status_figures.h"

using namespace Qt::StringLiterals;

namespace varnek::source_status {
namespace {

SourceStatusEntry row(const QString& id, const QString& group,
                      SourceHealth health = SourceHealth::ok) {
    return SourceStatusEntry{.id = id, .title = id, .group = group, .health = health};
}

QStringList groupsOf(const QList<Section>& shown) {
    QStringList groups;
    for (const Section& section : shown) {
        groups.append(section.group);
    }
    return groups;
}

// The first two rows belong to groups without a fixed place, yet they end up last, in the order
// they were first met. Rows of one group are gathered even when apart in the input: knet and snet
// have two other rows between them.
TEST(SourceStatusSections, FixedGroupsComeFirstAndOthersFollowInOrderOfFirstAppearance) {
    const SourceStatusList rows{
        row(u"plugin:a"_s, u"插件"_s), row(u"custom"_s, u"自定义"_s),
        row(u"ntp"_s, u"其它"_s),      row(u"knet"_s, u"测站"_s),
        row(u"plugin:b"_s, u"插件"_s), row(u"cloud-api"_s, u"服务"_s),
        row(u"snet"_s, u"测站"_s),     row(u"nmefc"_s, u"海啸"_s),
    };
    const QList<Section> shown = sections(rows);
    EXPECT_EQ(groupsOf(shown),
              (QStringList{u"服务"_s, u"测站"_s, u"海啸"_s, u"其它"_s, u"插件"_s, u"自定义"_s}));
    ASSERT_EQ(shown[1].rows.size(), 2);
    EXPECT_EQ(shown[1].rows[0].id, u"knet"_s) << "store order inside a group";
    EXPECT_EQ(shown[1].rows[1].id, u"snet"_s);
    EXPECT_EQ(shown[4].rows.size(), 2);
}

// Fixed groups are not created in advance, so no rows means no headings.
TEST(SourceStatusSections, NoRowsNoSections) {
    EXPECT_TRUE(sections({}).isEmpty());
}

// One error outranks everything else. Without errors, allOk needs at least one ok row and no idle
// one. Disabled rows do not stand in the way, but they do not count as ok either, so a list of
// them alone is still waiting.
TEST(SourceStatusSummary, ErrorsThenAllOkThenWaiting) {
    using enum SourceHealth;
    struct Case {
        const char* what;
        QList<SourceHealth> healths;
        Summary summary;
    };
    const Case cases[] = {
        {"no rows", {}, Summary::waiting},
        {"ok and disabled", {ok, disabled, ok}, Summary::allOk},
        {"one idle among ok", {ok, idle, ok}, Summary::waiting},
        {"one error among any", {ok, idle, disabled, error}, Summary::errors},
        {"disabled only", {disabled, disabled}, Summary::waiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceStatusList rows;
        for (SourceHealth health : c.healths) {
            rows.append(row(QString::number(rows.size()), u"服务"_s, health));
        }
        EXPECT_EQ(counts(rows).summary(), c.summary);
    }
    // The disabled row counts toward the total but toward neither ok nor error, so 2 + 1 is less
    // than 4.
    const Counts counted = counts({row(u"a"_s, u"x"_s, ok), row(u"b"_s, u"x"_s, error),
                                   row(u"c"_s, u"x"_s, ok), row(u"d"_s, u"x"_s, disabled)});
    EXPECT_EQ(counted.total, 4);
    EXPECT_EQ(counted.ok, 2);
    EXPECT_EQ(counted.error, 1);
}

TEST(SourceStatusHourWindow, RatioOfOkAndErrorReportsOverTheLastHour) {
    constexpr qint64 m = 29'000'000;
    struct Case {
        const char* what;
        QList<SourceStatusSample> history;
        QString percent;
    };
    // The window covers m-59 to m. In the first case 20 + 9 ok out of 30 reports is 96.67, shown
    // as 96.7%. With no ok or error report there is no ratio, hence a dash rather than 0%. In the
    // replacement case 3 of 4 gives 75%, where adding both samples would give 3 of 8.
    const Case cases[] = {
        {"29 ok, 1 error", {{m - 3, 20, 0}, {m, 9, 1}}, u"96.7%"_s},
        {"30 ok", {{m, 30, 0}}, u"100%"_s},
        {"idle or disabled reports only", {{m - 1, 0, 0}, {m, 0, 0}}, u"—"_s},
        {"no history", {}, u"—"_s},
        {"an hour ago is outside", {{m - 60, 0, 5}, {m - 59, 1, 0}}, u"100%"_s},
        {"a later sample of a minute replaces the earlier", {{m, 0, 4}, {m, 3, 1}}, u"75%"_s},
        {"after the current minute is outside", {{m + 1, 0, 3}, {m, 1, 0}}, u"100%"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(percentText(hourWindow(c.history, m).okPercent), c.percent);
    }
}

// A minute's index is its distance from m-59: m-30 lands at 29, m-1 at 58 and m at 59. A minute
// with zero counts and a minute without a sample look the same.
TEST(SourceStatusHourWindow, CellsRunFromFiftyNineMinutesAgoToNow) {
    constexpr qint64 m = 29'000'000;
    const HourWindow window =
        hourWindow({{m - 60, 7, 7}, {m - 59, 1, 0}, {m - 30, 0, 2}, {m - 1, 0, 0}, {m, 3, 1}}, m);
    EXPECT_EQ(window.minutes.front(), MinuteHealth::okOnly) << "minute m-59 leftmost, m-60 gone";
    EXPECT_EQ(window.minutes[29], MinuteHealth::errorOnly);
    EXPECT_EQ(window.minutes[58], MinuteHealth::none) << "a minute of idle reports only";
    EXPECT_EQ(window.minutes.back(), MinuteHealth::mixed) << "minute m rightmost";
    EXPECT_EQ(window.minutes[1], MinuteHealth::none) << "a minute without a sample";
}

TEST(SourceStatusPercentText, WholeNumbersWithoutDecimalsOthersWithOne) {
    EXPECT_EQ(percentText(50.0), u"50%"_s);
    EXPECT_EQ(percentText(0.0), u"0%"_s);
    // 66.666… is rounded to one decimal, not cut off, so it ends in 7.
    EXPECT_EQ(percentText(2.0 * 100.0 / 3.0), u"66.7%"_s);
}

}  // namespace
}  // namespace varnek::source_status
