/*
 * Drives the sample browser as a user would, with clicks and keys, and checks which samples it
 * shows and which one it returns. One test builds the sheet directly to try its filters. The other
 * opens it through choose, whose task finishes when the sheet is closed or a sample is picked.
 * Both use the same four-sample library, whose order the expected results depend on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"
#include "ui/drills/jmaxml_sample_browser.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

// The last sample has the kind of an earthquake bulletin but the category other, so a search by
// kind and a filter by category give different results.
QList<JmaXmlSample> library() {
    return {{"32-35_VXSE53.xml", "遠地地震に関する情報", "地震情報", "発表",
             JmaXmlSampleCategory::earthquake},
            {"38-39_VTSE41.xml", "津波警報", "津波警報・注意報・予報", "発表",
             JmaXmlSampleCategory::tsunami},
            {"36_VXSE44.xml", "緊急地震速報（予報）", "緊急地震速報", "取消",
             JmaXmlSampleCategory::earthquake},
            {"80_VYSE60.xml", "後発地震注意情報", "地震情報", "発表", JmaXmlSampleCategory::other}};
}

QStringList titles(const QList<JmaXmlSample>& samples) {
    QStringList list;
    for (const JmaXmlSample& sample : samples) {
        list.append(sample.title);
    }
    return list;
}

// The header and chip texts are compared in Chinese, so the language is set before a sheet is
// built.
class SampleBrowserTest : public ::testing::Test {
protected:
    SampleBrowserTest() {
        window.resize(600, 800);
        window.show();
    }
    JmaXmlSampleBrowser& sheet() {
        auto* found = window.findChild<JmaXmlSampleBrowser*>();
        if (found == nullptr) {
            // Throwing makes the test fail with a message, where a null reference would crash the
            // run.
            throw std::runtime_error("no sheet");
        }
        return *found;
    }

    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    QWidget window;
};

TEST_F(SampleBrowserTest, FiltersByChipAndQueryWhileTheCountStaysTheTotal) {
    // The sheet is on the stack with the window as its parent. It is destroyed first and leaves
    // the window's children, so it is not deleted twice.
    JmaXmlSampleBrowser browser(library(), &window);
    browser.show();
    auto header = [&] {
        return browser.findChild<ClampedText*>(QStringLiteral("browserHeader"))->text();
    };
    EXPECT_EQ(header(), QStringLiteral("JMA XML 离线实例（4 个）"));
    EXPECT_EQ(browser.shownSamples().size(), 4);
    browser.findChild<QPushButton*>(QStringLiteral("chip_earthquake"))->click();
    EXPECT_EQ(titles(browser.shownSamples()),
              (QStringList{"遠地地震に関する情報", "緊急地震速報（予報）"}));
    // Tapping the selected chip keeps it.
    browser.findChild<QPushButton*>(QStringLiteral("chip_earthquake"))->click();
    EXPECT_EQ(browser.shownSamples().size(), 2);
    // The chip still applies while typing: the query narrows the two earthquake samples to one.
    QTest::keyClicks(&browser.search(), QStringLiteral("vxse44"));
    EXPECT_EQ(titles(browser.shownSamples()), QStringList{"緊急地震速報（予報）"});
    EXPECT_EQ(header(), QStringLiteral("JMA XML 离线实例（4 个）"));
    browser.findChild<QPushButton*>(QStringLiteral("chip_all"))->click();
    // setText replaces the earlier query. With the filter back on all, the kind matches the first
    // and the last sample.
    browser.search().setText(QStringLiteral("地震情報"));
    EXPECT_EQ(titles(browser.shownSamples()),
              (QStringList{"遠地地震に関する情報", "後発地震注意情報"}));
    EXPECT_EQ(browser.findChild<QPushButton*>(QStringLiteral("chip_tsunami"))->accessibleName(),
              QStringLiteral("海啸"));
}

TEST_F(SampleBrowserTest, OpensOnTheSearchEscClosesEmptyArrowsAndEnterPick) {
    auto dismissed = JmaXmlSampleBrowser::choose(library(), window);
    ASSERT_TRUE(testing::eventually([&] { return sheet().isVisible(); }));
    EXPECT_EQ(sheet().focusWidget(), &sheet().search());
    // The search is empty here, so Escape closes the sheet and the task ends without a sample.
    QTest::keyClick(&sheet().search(), Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntilReady(dismissed));
    EXPECT_EQ(testing::resultOf(dismissed), std::nullopt);

    auto picked = JmaXmlSampleBrowser::choose(library(), window);
    // Keys go astray if typed too early, so this waits until the new sheet is visible and its
    // search has the focus. It looks the sheet up itself because sheet() would throw while there
    // is none.
    ASSERT_TRUE(testing::eventually([&] {
        auto* open = window.findChild<JmaXmlSampleBrowser*>();
        return open != nullptr && open->isVisible() &&
               QApplication::focusWidget() == &open->search();
    }));
    QLineEdit& search = sheet().search();
    // The query leaves the four rows in place with row 0 current. Down, Down and Up then move to
    // 1, 2 and 1, so Return picks the second sample.
    QTest::keyClicks(&search, QStringLiteral("XML"));  // every path
    QTest::keyClick(&search, Qt::Key_Down);
    QTest::keyClick(&search, Qt::Key_Down);
    QTest::keyClick(&search, Qt::Key_Up);
    QTest::keyClick(&search, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntilReady(picked));
    const std::optional<JmaXmlSample> chosen = testing::resultOf(picked);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, QStringLiteral("38-39_VTSE41.xml"));
}

}  // namespace
}  // namespace varnek
