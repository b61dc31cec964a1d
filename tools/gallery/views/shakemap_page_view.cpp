// The ShakeMap search page as it opens, on the week preset, with USGS events (U.S. Geological
// Survey, public domain: the stand-in's search answer, tools/standin/products/shake.search.json),
// the page whose first search failed, and the filter sheet opened on the alerts preset.

#include <QFile>
#include <QTimeZone>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "reactive/provider_scope.h"
#include "services/products/shakemap/shakemap_records.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "support/fakes/scripted_shakemap_service.h"
#include "theme/app_theme.h"
#include "ui/shakemap/shakemap_filter_sheet.h"
#include "ui/shakemap/shakemap_page.h"
#include "ui/widgets/bottom_sheet.h"

namespace varnek::gallery {
namespace {

// The stand-in's answer to every search, of magnitude 4.5 and above as the week preset asks.
QList<ShakemapEvent> usgsEvents() {
    QFile file(QStringLiteral(VARNEK_STANDIN_PRODUCTS "/shake.search.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto product = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!product.is_object() || !product.contains("data")) {
        return {};
    }
    QList<ShakemapEvent> events = shakemap_records::events(product.at("data"));
    events.removeIf([](const ShakemapEvent& event) { return !(event.magnitude >= 4.5); });
    return events;
}

// The page with the scope it reads, which lives as long as the page and goes after it.
class ShakemapPageWithScope : public QWidget {
public:
    ShakemapPageWithScope(Clock& clock, testing::ShakemapReply reply) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
        auto script = std::make_shared<testing::ShakemapScript>();
        script->standingReply = std::move(reply);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new ShakemapPage(
            m_scope,
            [script] { return std::make_unique<testing::ScriptedShakemapService>(script); }, this);
        column->addWidget(m_page);
    }
    ~ShakemapPageWithScope() override { delete m_page; }

private:
    ProviderScope m_scope;
    ShakemapPage* m_page;
};

// The sheet's content on the sheet's own surface.
class FilterSheetSurface : public QWidget {
public:
    explicit FilterSheetSurface(const QDateTime& now) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, bottom_sheet::kHandleZone, 0, 0);
        column->addWidget(
            new ShakemapFilterSheet(shakemapPresetQuery(ShakemapPreset::alerts, now), this));
    }

protected:
    void paintEvent(QPaintEvent*) override { bottom_sheet::paint(*this); }
};

const GalleryRegistration kShakemapPage{
    QStringLiteral("shakemap_page"), QSize(560, 760), [](const GalleryContext& context) {
        return std::make_unique<ShakemapPageWithScope>(context.clock, usgsEvents());
    }};

const GalleryRegistration kShakemapPageFailed{
    QStringLiteral("shakemap_page_failed"), QSize(560, 520), [](const GalleryContext& context) {
        return std::make_unique<ShakemapPageWithScope>(context.clock, std::nullopt);
    }};

const GalleryRegistration kShakemapFilterSheet{
    QStringLiteral("shakemap_filter_sheet"), QSize(480, 0), [](const GalleryContext& context) {
        return std::make_unique<FilterSheetSurface>(
            QDateTime::fromMSecsSinceEpoch(context.clock.nowMs(), QTimeZone::utc()));
    }};

}  // namespace
}  // namespace varnek::gallery
