/*
 * Opens ModalSheet over a page in a window 800 pixels high and checks its height, its drag limits
 * and its lifetime. Each sheet gets a Block as content, which only asks for a height, and a
 * SheetHeight that says whether the content or a share of the window decides. Mouse events are
 * sent straight to the sheet.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "ui/detail/modal_sheet.h"
#include "ui/widgets/bottom_sheet.h"

namespace varnek {
namespace {

// Content that asks for a given height.
class Block : public QWidget {
public:
    explicit Block(int height) : m_height(height) {}
    QSize sizeHint() const override { return {300, m_height}; }

private:
    int m_height;
};

class ModalSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page is a plain child without a layout, so it does not grow with the window. The
        // expected heights follow the window's 800 pixels, not the page.
        page = new QWidget(&window);
        window.resize(1000, 800);
        window.show();
    }

    QWidget window;
    QWidget* page = nullptr;
};

TEST_F(ModalSheetTest, StandsAsTallAsItsContentOrAFixedShare) {
    struct Case {
        SheetHeight height;
        int content;
        int expected;
    };
    // A share ignores the content: 0.6 of 800 is 480, and a draggable sheet starts at 0.5 of 800,
    // which is 400.
    const Case cases[] = {
        {SheetHeight::content(), 200, 200 + bottom_sheet::kHandleZone},
        {SheetHeight::content(), 5000, 800},  // never taller than the window
        {SheetHeight::share(0.6), 100, 480},
        {SheetHeight::draggable(0.5, 0.25, 0.9), 100, 400},
    };
    for (const Case& c : cases) {
        ModalSheet* sheet = ModalSheet::open(new Block(c.content), *page, c.height);
        EXPECT_EQ(sheet->height(), c.expected) << "content " << c.content;
        EXPECT_LE(sheet->width(), ModalSheet::kMaxWidth);
        // Removes the sheet so that the next case opens over a window without one.
        delete sheet;
    }
}

TEST_F(ModalSheetTest, DraggingTheHandleStaysBetweenTheLimits) {
    ModalSheet* sheet =
        ModalSheet::open(new Block(100), *page, SheetHeight::draggable(0.5, 0.25, 0.9));
    const QPoint handle(sheet->width() / 2, 10);

    QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
    // Far more than the window's height, so only the upper limit can stop the sheet: 0.9 of 800 is
    // 720.
    QTest::mouseMove(sheet, handle - QPoint(0, 2000));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle - QPoint(0, 2000));
    EXPECT_EQ(sheet->height(), 720) << "dragged far up, the sheet stops at its maximum";

    QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
    // The lower limit is 0.25 of 800, which is 200.
    QTest::mouseMove(sheet, handle + QPoint(0, 2000));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle + QPoint(0, 2000));
    EXPECT_EQ(sheet->height(), 200) << "dragged far down, it stops at its minimum";

    // A point 40 pixels below the handle zone. If the body dragged too, moving up by 300 would
    // make the sheet taller than 200.
    const QPoint body(sheet->width() / 2, bottom_sheet::kHandleZone + 40);
    QTest::mousePress(sheet, Qt::LeftButton, {}, body);
    QTest::mouseMove(sheet, body - QPoint(0, 300));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, body - QPoint(0, 300));
    EXPECT_EQ(sheet->height(), 200) << "only the handle drags";
    delete sheet;
}

TEST_F(ModalSheetTest, ClosesWithThePageThatOpenedIt) {
    // QPointer turns null when its object is destroyed, so it can be tested after the sheet is
    // gone. No event loop runs in between, so the sheet must go together with the page.
    QPointer<ModalSheet> sheet = ModalSheet::open(new Block(100), *page, SheetHeight::share(0.5));
    ASSERT_TRUE(sheet->isVisible());
    delete page;  // a gate replacing the page
    EXPECT_TRUE(sheet.isNull());
}

}  // namespace
}  // namespace varnek
