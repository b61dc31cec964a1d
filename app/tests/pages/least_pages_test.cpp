#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "support/interface_language.h"
#include "ui/layout/page_stack.h"
#include "ui/pages/jma_shindo_page.h"
#include "ui/pages/plugin_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(LeastPagesTest, PagesOpenedOverTheMenuCloseTheirRoute) {
    testing::InterfaceLanguage en(u"en"_s);
    PageStack stack(std::make_unique<QWidget>());
    auto shindo = std::make_unique<JmaShindoPage>();
    JmaShindoPage* page = shindo.get();
    stack.push(std::move(shindo));
    EXPECT_FALSE(page->findChild<ClampedText*>(u"title"_s)->text().isEmpty());
    QTest::mouseClick(page->findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(stack.pushedCount(), 0);
}

TEST(LeastPagesTest, PluginPageOffersSaveAndCloseOnlyWhenGiven) {
    int backs = 0;
    int saves = 0;
    PluginPage withoutSave([&backs] { ++backs; });
    EXPECT_EQ(withoutSave.findChild<QPushButton*>(u"saveAndClose"_s), nullptr);
    QTest::mouseClick(withoutSave.findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(backs, 1);

    PluginPage withSave([] {}, [&saves] { ++saves; });
    QTest::mouseClick(withSave.findChild<QPushButton*>(u"saveAndClose"_s), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace varnek
