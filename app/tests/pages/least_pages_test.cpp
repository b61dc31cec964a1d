/*
 * Drives a shindo map page through a real page stack: the page is pushed over a plain widget,
 * closed with its own back button, and the stack is then torn down. The catalog feeds it was given
 * log to a shared object declared outside that block, so the log outlives stack and page.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "reactive/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/held_catalog_feed.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

TEST(LeastPagesTest, PagesOpenedOverTheMenuCloseTheirRoute) {
    testing::InterfaceLanguage en(u"en"_s);
    testing::VirtualClock clock{1'704'100'000'000};
    ProviderScope scope;
    testing::useClock(scope, clock);
    scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    const auto log = std::make_shared<testing::HeldFeedLog>();
    {
        PageStack stack(std::make_unique<QWidget>());
        auto shindo = std::make_unique<JmaShindoMapPage>(scope, JmaShindoEvent{}, [log] {
            return std::make_unique<testing::HeldCatalogFeed>(log);
        });
        // Taken before the move, because the stack owns the page from push() on.
        JmaShindoMapPage* page = shindo.get();
        stack.push(std::move(shindo));
        EXPECT_FALSE(page->findChild<ClampedText*>(u"place"_s)->text().isEmpty());
        QTest::mouseClick(page->findChild<IconButton*>(u"back"_s), Qt::LeftButton);
        EXPECT_EQ(stack.pushedCount(), 0);
    }
    // Released after the block has destroyed the stack, so feed work finishes with no stack left,
    // and the event loop must still run dry.
    log->releaseAll();
    EXPECT_TRUE(testing::runUntilIdle());
}

}  // namespace
}  // namespace varnek
