#include <gtest/gtest.h>

#include <QTest>

#include "support/interface_language.h"
#include "ui/layout/page_stack.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(LeastPagesTest, PagesOpenedOverTheMenuCloseTheirRoute) {
    testing::InterfaceLanguage en(u"en"_s);
    PageStack stack(std::make_unique<QWidget>());
    ShakemapEvent event;
    event.magnitude = 7.8;
    auto shakemap = std::make_unique<ShakemapMapPage>(event, u"Southwest of Sumatra"_s);
    ShakemapMapPage* page = shakemap.get();
    stack.push(std::move(shakemap));
    EXPECT_EQ(page->findChild<ClampedText*>(u"title"_s)->text(), u"Southwest of Sumatra M7.8"_s);
    QTest::mouseClick(page->findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(stack.pushedCount(), 0);
}

}  // namespace
}  // namespace varnek
