#include <gtest/gtest.h>

#include <QTest>

#include "support/interface_language.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(LeastPagesTest, PagesOpenedOverTheMenuCloseTheirRoute) {
    testing::InterfaceLanguage en(u"en"_s);
    PageStack stack(std::make_unique<QWidget>());
    auto shindo = std::make_unique<JmaShindoMapPage>(JmaShindoEvent{}, QString());
    JmaShindoMapPage* page = shindo.get();
    stack.push(std::move(shindo));
    EXPECT_FALSE(page->findChild<ClampedText*>(u"title"_s)->text().isEmpty());
    QTest::mouseClick(page->findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(stack.pushedCount(), 0);
}

}  // namespace
}  // namespace varnek
