/*
 * Drives NotificationCenterPage through a ProviderScope: tests put bulletins or notifications into
 * the providers, then read the resulting widgets by type and object name. Some fill the providers
 * before the page is shown, others afterwards, so both the first build and live updates are
 * covered. The interface language is chosen before the page is created, since the expected texts
 * depend on it. Clicks and key presses are followed by processEvents before their results are
 * checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include "reactive/provider_scope.h"
#include "state/notification_feed_provider.h"
#include "state/sources/bulletin_providers.h"
#include "support/interface_language.h"
#include "ui/notifications/jma_report_dialog.h"
#include "ui/notifications/jma_report_tile.h"
#include "ui/notifications/notification_center_page.h"
#include "ui/notifications/notification_texts.h"
#include "ui/notifications/notification_tile.h"

namespace varnek {
namespace {

// The number goes into the title, the minute and the serial, so a widget's text tells which report
// it shows: report(2) is timed 16:02 and has serial 2. Keep n within 0 to 59 for a real time.
JmaXmlReport report(int n) {
    JmaXmlReport r;
    r.title = QStringLiteral("震源・震度に関する情報 %1").arg(n);
    r.infoType = QStringLiteral("発表");
    r.reportTime = QStringLiteral("2024-01-01T16:%1:00+09:00").arg(n, 2, 10, QLatin1Char('0'));
    r.serial = n;
    return r;
}

// The marker keeps a missing label apart from one whose text is empty, and a mismatch then shows
// up in the failure output instead of crashing on null.
QString labelText(const QWidget& parent, const QString& name) {
    const auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

class NotificationCenterTest : public ::testing::Test {
protected:
    // Replaces any earlier page, so a reference from a previous call dangles after the next one.
    // The callback is optional, and without it the page has no back button.
    NotificationCenterPage& show(std::function<void()> onBack = {}) {
        m_page = std::make_unique<NotificationCenterPage>(scope, std::move(onBack));
        m_page->resize(480, 900);
        m_page->show();
        QCoreApplication::processEvents();
        return *m_page;
    }

    // Searches the page anew on each call, so the result reflects the latest update; tests rely on
    // the tiles coming in display order.
    QList<JmaReportTile*> tiles() const { return m_page->findChildren<JmaReportTile*>(); }

    // Null while the page has no such dialog among its descendants.
    JmaReportDialog* dialog() const { return m_page->findChild<JmaReportDialog*>(); }

    // Declared before m_page, so it is destroyed after it: the page is built on this scope and
    // must not outlive it.
    ProviderScope scope;

private:
    std::unique_ptr<NotificationCenterPage> m_page;
};

TEST_F(NotificationCenterTest, EmptyHistoryWithoutBulletins) {
    testing::InterfaceLanguage chinese(QStringLiteral("zh"));
    NotificationCenterPage& page = show();
    EXPECT_EQ(labelText(page, QStringLiteral("pageTitle")), QStringLiteral("通知推送"));
    EXPECT_EQ(labelText(page, QStringLiteral("historyHeading")), QStringLiteral("最近通知"));
    EXPECT_EQ(labelText(page, QStringLiteral("historyCount")), QStringLiteral("0 条"));
    EXPECT_EQ(labelText(page, QStringLiteral("emptyFirst")),
              QStringLiteral("还没有收到新的推送信息"));
    EXPECT_EQ(labelText(page, QStringLiteral("emptySecond")),
              QStringLiteral("新速报、地震与海啸信息会显示在这里"));
    // findChild also returns hidden widgets, so null here means that the heading and the two
    // buttons don't exist at all, not merely that they are out of sight.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("bulletinHeading")), nullptr);
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("clearButton")), nullptr);
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("backButton")), nullptr);
    EXPECT_TRUE(tiles().isEmpty());
}

TEST_F(NotificationCenterTest, ShowsTheFirstTwelveBulletinsAsTheyArrive) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    NotificationCenterPage& page = show();
    QList<JmaXmlReport> reports;
    for (int n = 1; n <= 20; ++n) {
        reports.append(report(n));
    }
    // The page is already showing and no events are processed before the checks, so the tiles must
    // be updated within this call.
    scope.read(jmaXmlReportsProvider).setAll(reports);
    EXPECT_EQ(labelText(page, QStringLiteral("bulletinHeading")),
              QStringLiteral("JMA earthquake & volcano information"));
    // Twenty reports go in and twelve tiles come out, taken from the front of the list and not by
    // latest time: the last tile is report 12 at 16:12, not report 20.
    ASSERT_EQ(tiles().size(), 12);
    EXPECT_EQ(labelText(*tiles().first(), QStringLiteral("reportSubtitle")),
              QStringLiteral("発表 · 2024-01-01T16:01:00+09:00 · Report 1"));
    EXPECT_EQ(labelText(*tiles().last(), QStringLiteral("reportSubtitle")),
              QStringLiteral("発表 · 2024-01-01T16:12:00+09:00 · Report 12"));
}

TEST_F(NotificationCenterTest, SubtitleLeavesOutWhatIsNotGiven) {
    JmaXmlReport bare = report(0);
    // report(0) has serial 0, which counts as not given. With the type cleared too, only the time
    // is left, and no separator may remain around it.
    bare.infoType.clear();
    JmaXmlReport third = report(3);
    struct Case {
        JmaXmlReport report;
        TextLanguage language;
        QString subtitle;
    };
    // The last three cases use the same report, so only the wording of the report number follows
    // the language; the type is shown as the report has it.
    const std::vector<Case> cases{
        {bare, TextLanguage::en, QStringLiteral("2024-01-01T16:00:00+09:00")},
        {third, TextLanguage::ja, QStringLiteral("発表 · 2024-01-01T16:03:00+09:00 · 第3報")},
        {third, TextLanguage::zh, QStringLiteral("発表 · 2024-01-01T16:03:00+09:00 · 第3报")},
        {third, TextLanguage::ko, QStringLiteral("発表 · 2024-01-01T16:03:00+09:00 · 제3보")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        EXPECT_EQ(JmaReportTile::subtitle(c.report, NotificationTexts(c.language)), c.subtitle);
    }
}

TEST_F(NotificationCenterTest, BulletinDialogListsTheReportAndClosesWithEscape) {
    testing::InterfaceLanguage chinese(QStringLiteral("zh"));
    JmaXmlReport withAreas = report(2);
    withAreas.headline = QStringLiteral("強い揺れを観測しました。");
    withAreas.facts = {QStringLiteral("M6.8"), QStringLiteral("深さ10km")};
    withAreas.areas = {QStringLiteral("石川県能登"), QStringLiteral("新潟県上越")};
    withAreas.comments = {QStringLiteral("津波の心配はありません。")};
    JmaXmlReport withoutAreas = report(3);
    withoutAreas.infoType.clear();
    scope.read(jmaXmlReportsProvider).setAll({withAreas, withoutAreas});
    show();
    ASSERT_EQ(tiles().size(), 2);

    // Opens the dialog directly through the tile; the keyboard route has its own test below.
    tiles()[0]->openReport();
    QCoreApplication::processEvents();
    ASSERT_NE(dialog(), nullptr);
    QStringList lines;
    // All content labels share one object name, so this collects the lines in the order the dialog
    // holds them.
    for (const QLabel* line : dialog()->findChildren<QLabel*>(QStringLiteral("dialogLine"))) {
        lines.append(line->text());
    }
    // Each fact gets its own bullet line, while the areas are joined into a single line. Only that
    // line's label is in the interface language; the report's own texts stay Japanese. The serial
    // doesn't appear here, unlike in the tile's subtitle.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("発表 · 2024-01-01T16:02:00+09:00"),
                                  QStringLiteral("強い揺れを観測しました。"),
                                  QStringLiteral("• M6.8"), QStringLiteral("• 深さ10km"),
                                  QStringLiteral("影响区域：石川県能登、新潟県上越"),
                                  QStringLiteral("津波の心配はありません。")}));
    EXPECT_EQ(labelText(*dialog(), QStringLiteral("dialogTitle")), withAreas.title);
    EXPECT_EQ(dialog()->findChild<QScrollArea*>()->width(), JmaReportDialog::kContentWidth);
    const auto buttons = dialog()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("关闭"));
    QTest::keyClick(dialog(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The dialog is looked up again because closing may either delete it or just hide it; both
    // count as closed.
    EXPECT_TRUE(dialog() == nullptr || !dialog()->isVisible());

    // The type and time stay together even when one is missing; no areas, no areas line.
    EXPECT_EQ(JmaReportDialog::contentLines(withoutAreas, NotificationTexts(TextLanguage::zh)),
              QStringList{QStringLiteral(" · 2024-01-01T16:03:00+09:00")});
}

TEST_F(NotificationCenterTest, TabAndEnterOpenABulletin) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    scope.read(jmaXmlReportsProvider).setAll({report(1), report(2)});
    NotificationCenterPage& page = show();
    // A widget has keyboard focus only inside the active window, so without these two lines
    // hasFocus below could stay false whatever Tab does.
    page.activateWindow();
    QApplication::setActiveWindow(&page);
    tiles()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles()[0], Qt::Key_Tab);
    ASSERT_TRUE(tiles()[1]->hasFocus());
    QTest::keyClick(tiles()[1], Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(dialog(), nullptr);
    // The second report's title proves that Return acted on the tile Tab moved to, not on the one
    // focused first.
    EXPECT_EQ(labelText(*dialog(), QStringLiteral("dialogTitle")), report(2).title);
}

TEST_F(NotificationCenterTest, HistoryEntriesAndClearing) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    int backs = 0;
    // Passing a callback is what makes the back button exist; the empty history test passes none
    // and expects no button.
    NotificationCenterPage& page = show([&backs] { ++backs; });
    auto* back = page.findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    back->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(backs, 1);

    auto& feed = scope.read(notificationFeedProvider);
    // This time is 07:10:30 UTC. The next entry is one minute later, 07:11:30 UTC, which is 15:11
    // in China, eight hours ahead.
    feed.add({QStringLiteral("quake:1"), QStringLiteral("M6.1 石川県能登地方"),
              QStringLiteral("最大震度 5+"),
              QDateTime::fromMSecsSinceEpoch(1'704'093'030'000, QTimeZone::utc()),
              AppNotificationKind::earthquake});
    // Added second and also later in time, so it is expected as the first entry.
    feed.add({QStringLiteral("tsunami:1"), QStringLiteral("津波注意報"), QStringLiteral("石川県"),
              QDateTime::fromMSecsSinceEpoch(1'704'093'090'000, QTimeZone::utc()),
              AppNotificationKind::tsunami});
    EXPECT_EQ(labelText(page, QStringLiteral("historyCount")), QStringLiteral("2 items"));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("emptyFirst")), nullptr);
    const auto entries = page.findChildren<NotificationTile*>();
    ASSERT_EQ(entries.size(), 2);
    // Newest first; times in China time.
    EXPECT_EQ(labelText(*entries[0], QStringLiteral("notificationTitle")),
              QStringLiteral("津波注意報"));
    EXPECT_EQ(labelText(*entries[0], QStringLiteral("notificationTime")),
              QStringLiteral("01/01 15:11"));
    EXPECT_EQ(labelText(*entries[1], QStringLiteral("notificationBody")),
              QStringLiteral("最大震度 5+"));

    auto* clear = page.findChild<QToolButton*>(QStringLiteral("clearButton"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear notification history"));
    clear->click();
    QCoreApplication::processEvents();
    // Clearing must empty the shared feed itself and not just the page; the count and the clear
    // button then follow from the empty feed.
    EXPECT_TRUE(scope.watch(notificationFeedProvider)->isEmpty());
    EXPECT_EQ(labelText(page, QStringLiteral("historyCount")), QStringLiteral("0 items"));
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("clearButton")), nullptr);
}

}  // namespace
}  // namespace varnek
