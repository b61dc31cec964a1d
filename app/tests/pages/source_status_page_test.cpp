/*
 * Checks the source status page and its rows as widgets, using prepared rows and a virtual clock
 * instead of live providers. The fixture builds a page, and tests read texts, accessible names,
 * geometry or pixels from children found by object name. Later rows go in through setRows(), which
 * has to keep collapsed sections and existing row widgets. Group keys are Chinese strings in every
 * interface language, and the headings alone are translated.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLayout>
#include <QTest>

#include "state/source_status_provider.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"
#include "theme/app_theme.h"
#include "ui/source_status/source_status_colors.h"
#include "ui/source_status/source_status_page.h"
#include "ui/source_status/status_row.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using source_status::StatusRow;

// The title differs from the id, so a row that showed its id by mistake would fail.
SourceStatusEntry row(const QString& id, const QString& group,
                      SourceHealth health = SourceHealth::ok,
                      QList<SourceStatusSample> history = {}) {
    return SourceStatusEntry{.id = id,
                             .title = id + u" title"_s,
                             .group = group,
                             .health = health,
                             .history = std::move(history)};
}

class SourceStatusPageTest : public ::testing::Test {
protected:
    // Replaces the previous page, so widget pointers from an earlier call are invalid afterwards.
    // Sections and summary must be looked up again after each call.
    SourceStatusPage& show(SourceStatusList rows, int width = 720) {
        page = std::make_unique<SourceStatusPage>(
            std::move(rows), [this] { ++backs; }, clock);
        page->resize(width, 900);
        page->show();
        return *page;
    }

    // Expects the label to exist, as there is no null check.
    QString text(const char* name) const {
        return page->findChild<ClampedText*>(QString::fromLatin1(name))->text();
    }

    // The groups of the sections, top to bottom.
    QStringList sectionOrder() const {
        // Children come back in creation order, which need not match the layout, so the groups are
        // sorted by vertical position. mid(8) removes the eight characters of "section:".
        QStringList groups;
        for (QWidget* section : page->findChildren<QWidget*>()) {
            if (section->objectName().startsWith(u"section:"_s)) {
                groups.append(section->objectName().mid(8));
            }
        }
        std::sort(groups.begin(), groups.end(), [this](const QString& a, const QString& b) {
            return sectionOf(a)->y() < sectionOf(b)->y();
        });
        return groups;
    }

    QWidget* sectionOf(const QString& group) const {
        return page->findChild<QWidget*>(u"section:"_s + group);
    }

    // Uses the clock the page was given, so samples written relative to this minute fall in the
    // page's own hour window.
    qint64 minute() const { return sourceStatusMinute(clock.nowMs()); }

    testing::InterfaceLanguage zh{u"zh"_s};
    testing::VirtualClock clock;
    std::unique_ptr<SourceStatusPage> page;
    // Counts runs of the back action passed to the page.
    int backs = 0;
};

// Error beats idle, and idle beats ok, for the icon, its color and the text alike. Idle and
// disabled rows appear in the line's total alone: the last case has three sources but reports one
// ok and one error.
TEST_F(SourceStatusPageTest, SummaryFollowsTheWorstRow) {
    const ColorScheme colors = buildDarkTheme().colors;
    struct Case {
        const char* what;
        SourceStatusList rows;
        QString glyph;
        QColor color;
        QString summary;
        QString line;
    };
    const Case cases[] = {
        {"no rows", {}, u"schedule"_s, colors.outline, u"正在等待监测数据"_s, u"还没有上报状态…"_s},
        {"ok and disabled",
         {row(u"a"_s, u"服务"_s), row(u"b"_s, u"测站"_s, SourceHealth::disabled)},
         u"check_circle"_s,
         QColor(0x56D890),
         u"所有监测服务运行正常"_s,
         u"共 2 个源 · 正常 1 · 异常 0"_s},
        {"one idle",
         {row(u"a"_s, u"服务"_s), row(u"b"_s, u"测站"_s, SourceHealth::idle)},
         u"schedule"_s,
         colors.outline,
         u"正在等待监测数据"_s,
         u"共 2 个源 · 正常 1 · 异常 0"_s},
        {"one error",
         {row(u"a"_s, u"服务"_s), row(u"b"_s, u"测站"_s, SourceHealth::error),
          row(u"c"_s, u"测站"_s, SourceHealth::idle)},
         u"warning"_s,
         QColor(0xF0B957),
         u"部分服务出现异常"_s,
         u"共 3 个源 · 正常 1 · 异常 1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.rows);
        auto* icon = page->findChild<GlyphView*>(u"summaryIcon"_s);
        EXPECT_EQ(icon->glyph(), c.glyph);
        EXPECT_EQ(icon->color(), c.color);
        EXPECT_EQ(text("summaryText"), c.summary);
        EXPECT_EQ(text("summaryLine"), c.line);
        // Sections are missing exactly when there are no rows.
        EXPECT_EQ(sectionOrder().isEmpty(), c.rows.isEmpty());
    }
}

TEST_F(SourceStatusPageTest, TitleCountsAndHeadingsInEveryLanguage) {
    struct Case {
        const char* language;
        QString title;
        QString back;
        QString counts;
        QString stations;
        QString plugins;
    };
    const Case cases[] = {
        {"zh", u"数据源状态"_s, u"返回设置"_s, u"共 3 个源 · 正常 1 · 异常 1"_s, u"测站"_s,
         u"插件"_s},
        {"en", u"Source status"_s, u"Back to settings"_s, u"3 sources · 1 ok · 1 error"_s,
         u"Station"_s, u"Plugins"_s},
        {"ja", u"データソース状態"_s, u"設定に戻る"_s, u"全 3 ソース · 正常 1 · 異常 1"_s,
         u"観測点"_s, u"プラグイン"_s},
        {"ko", u"데이터 소스 상태"_s, u"설정으로 돌아가기"_s, u"총 3개 소스 · 정상 1 · 오류 1"_s,
         u"관측소"_s, u"플러그인"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Has to exist before show(), so that the page is built in this language. It ends with the
        // loop pass, before the next language is set.
        testing::InterfaceLanguage language(QString::fromLatin1(c.language));
        show({row(u"knet"_s, u"测站"_s), row(u"p"_s, u"插件"_s, SourceHealth::error),
              row(u"x"_s, u"自定义"_s, SourceHealth::disabled)});
        EXPECT_EQ(text("title"), c.title);
        EXPECT_EQ(page->findChild<IconButton*>(u"back"_s)->accessibleName(), c.back);
        EXPECT_EQ(text("summaryLine"), c.counts);
        // The section is found by its Chinese key in all four languages, and the translated name
        // is on the heading.
        EXPECT_EQ(sectionOf(u"测站"_s)->findChild<QWidget*>(u"heading"_s)->accessibleName(),
                  c.stations);
        EXPECT_EQ(sectionOf(u"插件"_s)->findChild<QWidget*>(u"heading"_s)->accessibleName(),
                  c.plugins);
        EXPECT_EQ(sectionOf(u"自定义"_s)->findChild<QWidget*>(u"heading"_s)->accessibleName(),
                  u"自定义"_s)
            << "a key outside the table is shown as itself";
    }
}

// The plugin group has a translated heading but no fixed place: it follows the custom group here
// because that one was reported first.
TEST_F(SourceStatusPageTest, UnknownGroupsFollowTheFixedOnesEvenWhenReportedFirst) {
    show({row(u"x"_s, u"自定义"_s), row(u"plugin:a"_s, u"插件"_s), row(u"ntp"_s, u"其它"_s),
          row(u"cloud-api"_s, u"服务"_s)});
    EXPECT_EQ(sectionOrder(), (QStringList{u"服务"_s, u"其它"_s, u"自定义"_s, u"插件"_s}));
}

TEST_F(SourceStatusPageTest, RowShowsRatioTitleDetailAndAClampedError) {
    const qint64 m = minute();
    // 29 ok reports in one minute and 1 error in the next make 29 of 30, which is 96.7%.
    SourceStatusEntry knet =
        row(u"knet"_s, u"测站"_s, SourceHealth::error, {{m - 1, 29, 0}, {m, 0, 1}});
    knet.detail = u"1234 站"_s;
    // Repeated forty times so that it cannot fit, which forces the cut to two lines with an
    // ellipsis.
    knet.error = u"连接失败："_s + u"很长的错误说明"_s.repeated(40);
    SourceStatusEntry idle = row(u"fdsn"_s, u"测站"_s, SourceHealth::idle, {{m, 0, 0}});
    show({knet, idle});

    auto* first = page->findChild<StatusRow*>(u"row:knet"_s);
    EXPECT_EQ(first->findChild<QWidget*>(u"ratio"_s)->accessibleName(), u"96.7%"_s);
    EXPECT_EQ(first->findChild<ClampedText*>(u"title"_s)->text(), u"knet title"_s);
    EXPECT_TRUE(first->findChild<ClampedText*>(u"detail"_s)->isVisibleTo(first));
    auto* error = first->findChild<ClampedText*>(u"error"_s);
    ASSERT_TRUE(error->isVisibleTo(first));
    EXPECT_EQ(error->shownLines().size(), 2);
    EXPECT_TRUE(error->shownLines().back().endsWith(u"…"_s));

    auto* second = page->findChild<StatusRow*>(u"row:fdsn"_s);
    EXPECT_EQ(second->findChild<QWidget*>(u"ratio"_s)->accessibleName(), u"—"_s);
    // The detail and error labels exist in rows without such text but are hidden, so the test
    // checks visibility and not absence. isVisibleTo() asks about the label relative to its row,
    // whatever the state of the page around it.
    EXPECT_FALSE(second->findChild<ClampedText*>(u"detail"_s)->isVisibleTo(second));
    EXPECT_FALSE(second->findChild<ClampedText*>(u"error"_s)->isVisibleTo(second));
}

TEST_F(SourceStatusPageTest, StripStandsBesideTheTextFrom540Wide) {
    StatusRow shown(row(u"knet"_s, u"测站"_s), minute());
    shown.show();
    // The two widths lie on either side of the switch between layouts. The height is taken from
    // heightForWidth() for each, because the stacked form and the side-by-side form may need
    // different heights.
    for (const int width : {539, 540}) {
        SCOPED_TRACE(width);
        shown.resize(width, shown.heightForWidth(width));
        const QRect strip = shown.findChild<QWidget*>(u"strip"_s)->geometry();
        const QRect title = shown.findChild<QWidget*>(u"title"_s)->geometry();
        if (width == 539) {
            EXPECT_GT(strip.top(), title.bottom()) << "stacked";
            EXPECT_GT(strip.width(), 500);
        } else {
            EXPECT_EQ(strip.top(), title.top()) << "side by side";
            EXPECT_GT(strip.left(), title.right());
            // 540 - 24 - 12 leaves 504, and two thirds of that is 336. The tolerance of 2 allows
            // for rounding in the layout.
            EXPECT_NEAR(strip.width(), (540 - 24 - 12) * 2 / 3, 2) << "two shares of three";
        }
    }
}

TEST_F(SourceStatusPageTest, StripRunsFromFiftyNineMinutesAgoToTheCurrentMinute) {
    const qint64 m = minute();
    // Each sample tests one position: m-60 lies just outside the hour, m-30 in the middle and m at
    // the right edge.
    StatusRow shown(
        row(u"knet"_s, u"测站"_s, SourceHealth::ok, {{m - 60, 0, 9}, {m - 30, 0, 2}, {m, 5, 0}}),
        m);
    shown.resize(600, shown.heightForWidth(600));
    shown.show();
    QWidget* strip = shown.findChild<QWidget*>(u"strip"_s);
    const QImage image = strip->grab().toImage();
    // Sixty cells with 59 gaps of one pixel fill the strip, so a width of 359 would give cells of
    // 5.
    const qreal cell = (strip->width() - 59.0) / 60.0;
    auto cellColor = [&](int index) {
        // Samples the middle of a cell, away from the gaps. Cells start cell + 1 apart: with cells
        // of 5, index 29 starts at 174 and is read at 176.
        return QColor(image.pixel(int(index * (cell + 1) + cell / 2), 8));
    };
    const ColorScheme colors = buildDarkTheme().colors;
    EXPECT_EQ(cellColor(59), QColor(0x56D890)) << "minute m, ok only";
    EXPECT_EQ(cellColor(29), QColor(0xF17878)) << "minute m-30, errors only";
    // Cell 0 stands for m-59, which has no sample. If the window began one minute too early, the
    // nine errors of m-60 would color it as an error.
    EXPECT_EQ(cellColor(0), colors.outlineVariant) << "minute m-60 is not in the strip";

    // Screen readers meet the two end labels only, not the cells.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->childCount(), 2);
}

// The collapsed state belongs to the group and not to its rows: adding snet to a collapsed section
// must not open it, while the new service section starts expanded like any other.
TEST_F(SourceStatusPageTest, CollapsedSectionsStayCollapsedAcrossNewRows) {
    show({row(u"knet"_s, u"测站"_s), row(u"ntp"_s, u"其它"_s)});
    // Finds the section by group on each call, so it stays valid if setRows() replaces section
    // widgets.
    auto rowsShown = [this](const QString& group) {
        return sectionOf(group)->findChild<QWidget*>(u"rows"_s)->isVisibleTo(page.get());
    };
    EXPECT_TRUE(rowsShown(u"测站"_s)) << "sections start expanded";
    QTest::mouseClick(sectionOf(u"测站"_s)->findChild<QWidget*>(u"heading"_s), Qt::LeftButton);
    EXPECT_FALSE(rowsShown(u"测站"_s));
    EXPECT_FALSE(page->expanded(u"测站"_s));

    page->setRows({row(u"knet"_s, u"测站"_s), row(u"snet"_s, u"测站"_s), row(u"ntp"_s, u"其它"_s),
                   row(u"cloud-api"_s, u"服务"_s)});
    EXPECT_FALSE(rowsShown(u"测站"_s));
    EXPECT_TRUE(rowsShown(u"其它"_s));
    EXPECT_TRUE(rowsShown(u"服务"_s));
    // Looked up after setRows() for the same reason; the heading clicked earlier may be gone.
    QWidget* heading = sectionOf(u"测站"_s)->findChild<QWidget*>(u"heading"_s);
    heading->setFocus();
    QTest::keyClick(heading, Qt::Key_Space);
    EXPECT_TRUE(rowsShown(u"测站"_s)) << "the keyboard expands it again";
}

// When the set of sources is unchanged, the row widget must be updated rather than replaced. A
// replacement would lose the focus given to it here, and the pointer comparison guards against
// that.
TEST_F(SourceStatusPageTest, NewReportsOfTheSameSourcesChangeRowsInPlace) {
    const qint64 m = minute();
    show({row(u"knet"_s, u"测站"_s, SourceHealth::ok, {{m, 1, 0}})});
    auto* shown = page->findChild<StatusRow*>(u"row:knet"_s);
    shown->setFocus();
    page->setRows({row(u"knet"_s, u"测站"_s, SourceHealth::error, {{m, 1, 1}})});
    EXPECT_EQ(page->findChild<StatusRow*>(u"row:knet"_s), shown);
    // The new history has one ok and one error in the same minute, hence 50%.
    EXPECT_EQ(shown->findChild<QWidget*>(u"ratio"_s)->accessibleName(), u"50%"_s);
    EXPECT_EQ(text("summaryText"), u"部分服务出现异常"_s);
}

// One mouse click and one Return press must each run the action once, giving 2.
TEST_F(SourceStatusPageTest, BackButtonRunsTheBackAction) {
    show({});
    auto* back = page->findChild<IconButton*>(u"back"_s);
    QTest::mouseClick(back, Qt::LeftButton);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace varnek
