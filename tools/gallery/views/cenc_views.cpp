// The CENC catalogue pages and the intensity map of the 2021-07-14 M3.9 Nevada earthquake, from
// the stand-in's products (built from the Global CMT hypocentres and USGS ShakeMap files).

#include <QSize>
#include <QVBoxLayout>

#include <stdexcept>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/products/cenc/cenc_records.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/cenc/cenc_intensity_page.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

constexpr qint64 kNevadaEventId = 904;

// Loads and parses the product anew on each call; nothing is cached here.
QList<CencEvent> standinCatalogue(bool world) {
    return cenc_records::catalogFrom(standinProduct(world ? QStringLiteral("cenc.catalog.world")
                                                          : QStringLiteral("cenc.catalog.cn")));
}

// Searches the world catalogue only and returns the first event with the id.
CencEvent standinEvent(qint64 id) {
    for (const CencEvent& event : standinCatalogue(true)) {
        if (event.id == id) {
            return event;
        }
    }
    // Throws instead of returning an empty event, so that changed product files show up as an
    // error and not as a blank map.
    throw std::runtime_error("the stand-in's world catalogue lacks the event");
}

// Answers at once from the stand-in's product files.
class SampleCencService final : public CencService {
public:
    // The first flag is ignored, so both of its values give the same list.
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool, bool world) override {
        co_return standinCatalogue(world);
    }
    // The id becomes part of the product's name: 904 reads cenc.report.904.
    QCoro::Task<CencIntensityReport> fetchReport(qint64 id, bool) override {
        co_return cenc_records::reportFrom(
            standinProduct(QStringLiteral("cenc.report.") + QString::number(id)), id);
    }
    // A bare stream that nothing here feeds, so the page keeps what the catalogue gave it.
    std::unique_ptr<CencLatestStream> watchLatest() override {
        return std::make_unique<CencLatestStream>();
    }
    void dispose() override {}
};

// A CENC page with the scope it reads, which lives as long as the page and goes after it.
class CencHost : public QWidget {
public:
    explicit CencHost(Clock& clock) {
        // The shared_ptr aliases an empty owner: it points at the clock but never deletes it, as
        // the clock belongs to the caller.
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
            return std::make_unique<CloudAccount>(scope.read(cloudApiProvider), clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        // The catalogue feed handed to this factory is dropped unused, since the sample service
        // reads files.
        m_scope.overrideWith(cencServiceProvider, [](ProviderScope& scope) {
            return std::make_unique<CencServiceNotifier>(
                scope, [](std::unique_ptr<CatalogFeed>) -> std::unique_ptr<CencService> {
                    return std::make_unique<SampleCencService>();
                });
        });
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    // QWidget's own destructor deletes child widgets only after this class's members are gone.
    // Deleting them here lets the page go while m_scope still exists.
    ~CencHost() override {
        // findChildren returns a list of its own, so deleting a child doesn't disturb the loop.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

    ProviderScope& scope() { return m_scope; }
    void add(QWidget* view) { m_column->addWidget(view); }

private:
    ProviderScope m_scope;
    QVBoxLayout* m_column;
};

const GalleryRegistration kCencCatalogueView{
    QStringLiteral("cenc_intensity_page"), QSize(520, 720), [](const GalleryContext& context) {
        auto host = std::make_unique<CencHost>(context.clock);
        host->add(new CencIntensityPage(host->scope()));
        return host;
    }};

const GalleryRegistration kCencMapView{
    QStringLiteral("cenc_intensity_map_page"), QSize(900, 760), [](const GalleryContext& context) {
        auto host = std::make_unique<CencHost>(context.clock);
        // The event is looked up while the view is being built, so a missing id 904 throws from
        // this factory and not when the views are registered.
        host->add(new CencIntensityMapPage(host->scope(), standinEvent(kNevadaEventId)));
        return host;
    }};

}  // namespace
}  // namespace varnek::gallery
