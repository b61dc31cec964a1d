// The live video page: its bars over the black screen while the feed's stream is being opened
// (nhk_live_page), and its failure overlay when the policy pauses the source
// (nhk_live_page_paused) and when nobody is signed in (nhk_live_page_sign_in).

#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/live/nhk_live_page.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// Signed in, with feeds that carry no products: the live stream is still being opened.
class LiveViewerAccount final : public CloudAccount {
public:
    LiveViewerAccount(ProviderScope& scope, Clock& clock)
        : CloudAccount(scope.read(cloudApiProvider), clock, std::make_shared<MemorySecureStore>()),
          m_clock(clock) {
        setState(std::optional(CloudProfile{QStringLiteral("viewer")}));
    }

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        return std::make_unique<ProductFilesFeed>(m_clock.nowMs(),
                                                  QHash<QString, nlohmann::json>{});
    }

private:
    Clock& m_clock;
};

enum class LiveCase { opening, paused, signedOut };

// The page with the scope it reads, which goes after it.
class LivePageWithScope : public QWidget {
public:
    LivePageWithScope(Clock& clock, LiveCase shown) {
        m_scope.overrideWith(
            clockProvider, [&clock](ProviderScope&) { return Instance<Clock>::borrowing(clock); });
        if (shown != LiveCase::signedOut) {
            m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
                return std::make_unique<LiveViewerAccount>(scope, clock);
            });
        }
        CloudPolicy policy;
        if (shown == LiveCase::paused) {
            policy.disabledSources.insert(QString::fromLatin1(NhkLivePage::kSource));
        }
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new NhkLivePage(m_scope, makeScreenWakeLock(), this);
        column->addWidget(m_page);
    }
    ~LivePageWithScope() override { delete m_page; }

private:
    ProviderScope m_scope;
    NhkLivePage* m_page;
};

GalleryBuilder livePage(LiveCase shown) {
    return [shown](const GalleryContext& context) {
        return std::make_unique<LivePageWithScope>(context.clock, shown);
    };
}

const GalleryRegistration kOpening{QStringLiteral("nhk_live_page"), QSize(800, 450),
                                   livePage(LiveCase::opening)};
const GalleryRegistration kPaused{QStringLiteral("nhk_live_page_paused"), QSize(800, 450),
                                  livePage(LiveCase::paused)};
const GalleryRegistration kSignedOut{QStringLiteral("nhk_live_page_sign_in"), QSize(800, 450),
                                     livePage(LiveCase::signedOut)};

}  // namespace
}  // namespace varnek::gallery
