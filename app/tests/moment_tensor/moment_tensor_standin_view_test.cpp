#include <gtest/gtest.h>

#include <QAbstractButton>

#include "clock/clock.h"
#include "moment_tensor/moment_tensor_test_support.h"
#include "services/feed/catalog_feed.h"
#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/moment_tensor_list_body.h"
#include "ui/moment_tensor/moment_tensor_pages.h"
#include "ui/moment_tensor/official_image_dialog.h"
#include "ui/moment_tensor/solution_tile.h"

namespace varnek {
namespace {

using testing::eventually;

// Reads through the real feed client over TLS; seconds under the sanitizers on a busy machine.
constexpr int kStandinViewMs = 60'000;

// The panel over the real feed client and the stand-in: the list, one solution's detail and the
// catalogue's own ball for it.
TEST(MomentTensorStandinViews, ListDetailAndOfficialImage) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    FeedMomentTensorService service(session.catalogFeed(), Clock::system());
    testing::NoRegions noRegions;
    MomentTensorPanel panel({service, noRegions.regions, Clock::system()}, 360);

    const auto list = [&panel] { return qobject_cast<MomentTensorListBody*>(panel.shownView()); };
    ASSERT_TRUE(eventually([&] { return list()->items().size() == 200; }, kStandinViewMs));
    EXPECT_EQ(list()->items().front().fullCount, 860);
    panel.findChild<SolutionTile*>()->click();
    auto* detail = qobject_cast<MomentTensorDetail*>(panel.shownView());
    ASSERT_NE(detail, nullptr);
    // The newest solution of the GCMT file: 2019-09-22, Tonga Islands.
    EXPECT_EQ(detail->solution().eventUnid, QStringLiteral("C201909220732A"));
    EXPECT_EQ(testing::valueIn(*detail, QStringLiteral("plane:Nodal plane NP1")),
              QStringLiteral("Strike 154° / Dip 34° / Rake 62°"));

    detail->findChild<QAbstractButton*>(QStringLiteral("officialImage"))->click();
    auto* dialog = detail->findChild<OfficialImageDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(eventually([&] { return dialog->state() != OfficialImageDialog::State::loading; },
                           kStandinViewMs));
    EXPECT_EQ(dialog->state(), OfficialImageDialog::State::shown);
    EXPECT_EQ(dialog->image().size(), QSize(200, 200));
    dialog->reject();
}

}  // namespace
}  // namespace varnek
