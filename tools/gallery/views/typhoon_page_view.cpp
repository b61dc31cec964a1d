// The typhoon page on the stand-in's products built from the public best tracks: 2018's JEBI
// (typhoon_page) at a point with wind radii, its forecast and landfall flags, and the page when
// no typhoon is active or recent (typhoon_page_empty). No basemap: the policy leaves none.

#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "map/kit/widget/map_widget.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/feed/catalog_feed.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/typhoon/typhoon_page.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// JEBI at 2018-09-03 12:00 UTC: a typhoon with force-7 and force-10 radii and a day's forecast.
constexpr LatLng kJebiShown{28.6, 132.6};

class ProductFilesAccount final : public CloudAccount {
public:
    ProductFilesAccount(ProviderScope& scope, Clock& clock, QHash<QString, nlohmann::json> answers)
        : CloudAccount(scope.read(cloudApiProvider), clock, std::make_shared<MemorySecureStore>()),
          m_clock(clock),
          m_answers(std::move(answers)) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        return std::make_unique<ProductFilesFeed>(m_clock.nowMs(), m_answers);
    }

private:
    Clock& m_clock;
    QHash<QString, nlohmann::json> m_answers;
};

// The page with the scope it reads, which goes after it.
class TyphoonPageWithScope : public QWidget {
public:
    TyphoonPageWithScope(Clock& clock, QHash<QString, nlohmann::json> answers,
                         std::optional<LatLng> shown)
        : m_shown(shown) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock, answers](ProviderScope& scope) {
            return std::make_unique<ProductFilesAccount>(scope, clock, answers);
        });
        CloudPolicy policy;
        policy.disabledFeatures.insert(QStringLiteral("map"));
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new TyphoonPage(m_scope, this);
        column->addWidget(m_page);
    }
    ~TyphoonPageWithScope() override { delete m_page; }

protected:
    // The camera fits the track once the map is shown; then the point is chosen as a tap would.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_shown) {
            Q_EMIT m_page->mapWidget().tapped({}, *m_shown);
        }
    }

private:
    ProviderScope m_scope;
    TyphoonPage* m_page;
    std::optional<LatLng> m_shown;
};

nlohmann::json jebiBrief() {
    return nlohmann::json::array({{{"id", "201821"},
                                   {"name", "JEBI"},
                                   {"enName", nullptr},
                                   {"start", 1535306400000},
                                   {"end", 1536303600000},
                                   {"isActive", false}}});
}

const GalleryRegistration kRegistration{
    QStringLiteral("typhoon_page"), QSize(1000, 760), [](const GalleryContext& context) {
        return std::make_unique<TyphoonPageWithScope>(
            context.clock,
            QHash<QString, nlohmann::json>{{QStringLiteral("typhoon.active"), jebiBrief()}},
            kJebiShown);
    }};

const GalleryRegistration kEmptyRegistration{
    QStringLiteral("typhoon_page_empty"), QSize(1000, 760), [](const GalleryContext& context) {
        const nlohmann::json none = nlohmann::json::array();
        return std::make_unique<TyphoonPageWithScope>(
            context.clock,
            QHash<QString, nlohmann::json>{{QStringLiteral("typhoon.active"), none},
                                           {QStringLiteral("typhoon.year.2024"), none},
                                           {QStringLiteral("typhoon.year.2023"), none}},
            std::nullopt);
    }};

}  // namespace
}  // namespace varnek::gallery
