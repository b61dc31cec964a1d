/*
 * Takes one open window per language through sixteen states, two widths by two warning states by
 * four pages, and checks the title, the alert chip and the sidebar in each. The window is not
 * reopened between states, so something left over from the state before shows up as a failure in
 * the next. The same walk can save a picture of each state, which makes the checks and the
 * pictures describe the same screens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "desktop_fixture.h"
#include "support/eventually.h"
#include "theme/app_theme.h"
#include "ui/home/home_screen.h"
#include "ui/layout/desktop_pages.h"
#include "ui/layout/desktop_sidebar.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/top_bar/desktop_top_bar.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// The window at both sides of the sidebar's breakpoint, on the map, earthquake, tsunami and
// menu pages, with and without an active warning. With VARNEK_SCREENSHOT_DIR set each state is
// also written there as "home_<language>_<width>_<page>_<quiet|warning>.png".
class DesktopScreensTest : public testing::DesktopFixture {
protected:
    // The language given here just selects the expected titles and the file names; the interface
    // must already be running in it when the walk starts.
    void walkPages(const QString& language) {
        const QString folder = qEnvironmentVariable("VARNEK_SCREENSHOT_DIR");
        const TextLanguage text = textLanguageOf(language);
        // The program's look, as its root view gives it.
        const AppTheme theme = buildDarkTheme();
        // The palette belongs to the whole application and not to this window, so the old one is
        // kept and put back after the walk for the tests that follow.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(theme.palette());
        open(1240, 780);
        // Comes after open(), because the stack that receives the theme is used from then on.
        provideAppTheme(*stack, theme);
        for (const int width : {1239, 1240}) {
            stack->resize(width, 780);
            for (const bool warned : {false, true}) {
                showActive(warned ? QList{warning(QStringLiteral("w"), 37.5, 137.2)}
                                  : QList<EarthquakeEvent>{});
                for (const int page : {desktop_pages::kMap, desktop_pages::kEarthquakes,
                                       desktop_pages::kTsunami, desktop_pages::kMenu}) {
                    const QString name = QStringLiteral("home_%1_%2_%3_%4")
                                             .arg(language)
                                             .arg(width)
                                             .arg(page)
                                             .arg(warned ? u"warning" : u"quiet");
                    SCOPED_TRACE(name.toStdString());
                    home->selectPanel(page);
                    auto* title = home->topBar().findChild<ClampedText*>(QStringLiteral("title"));
                    ASSERT_NE(title, nullptr);
                    EXPECT_EQ(title->text(), desktop_pages::title(page, text));
                    // A chip that goes is deleted from the event loop.
                    const bool chip = warned && page != desktop_pages::kMap;
                    // Presence and absence are both awaited: with a warning the menu page must
                    // gain a chip and the map must lose it, and without a warning none may remain.
                    EXPECT_TRUE(testing::eventually([&] {
                        return (home->topBar().findChild<QWidget*>(QStringLiteral("alertChip")) !=
                                nullptr) == chip;
                    }));
                    EXPECT_EQ(home->sidebar().isVisible(), page == desktop_pages::kMap);
                    if (page == desktop_pages::kMap) {
                        // The widths are written out instead of taken from the constants, so a
                        // changed constant fails here: 1239 gives 320 and 1240 gives 360.
                        EXPECT_EQ(home->sidebar().width(), width < 1240 ? 320 : 360);
                        EXPECT_EQ(home->sidebar().content(),
                                  warned ? DesktopSidebar::Content::earlyWarning
                                         : DesktopSidebar::Content::earthquakes);
                    }
                    // Without the variable the folder is empty and nothing is drawn or written.
                    if (!folder.isEmpty()) {
                        // save() returns false when the picture cannot be written, for instance
                        // because the folder does not exist, and that fails the test.
                        EXPECT_TRUE(stack->grab().save(
                            QDir(folder).filePath(name + QStringLiteral(".png"))));
                    }
                }
            }
        }
        QApplication::setPalette(before);
    }
};

TEST_F(DesktopScreensTest, ChineseWindow) {
    walkPages(QStringLiteral("zh"));
}

TEST_F(DesktopScreensTest, EnglishWindow) {
    // Held in a named variable so that it lasts until the walk is over; a temporary would be gone
    // before the window opens.
    testing::InterfaceLanguage english{QStringLiteral("en")};
    walkPages(QStringLiteral("en"));
}

}  // namespace
}  // namespace varnek
