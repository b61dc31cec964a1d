// The JMA seismic-intensity database pages on the stand-in's products, built from the JMA
// database's 2024 events and the intensity station list (出典：気象庁, 震度データベース):
// the page on its week preset (every listed event, as the stand-in answers any search), the
// counts by month of the counts preset, the filter sheet on a search of three Noto cities, and
// the station picker over the whole station list with three stations ticked; the station map of
// 2011-03-11 14:46 (its VXSE53 sample's stations placed by the station list) and its station
// list. No basemap: the policy leaves none.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "reactive/provider_scope.h"
#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "services/products/jma_shindo/jma_shindo_wire.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/js_str.h"
#include "ui/detail/choice_chip.h"
#include "ui/jma_shindo/jma_shindo_filter_sheet.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"
#include "ui/jma_shindo/jma_shindo_page.h"
#include "ui/jma_shindo/jma_shindo_station_list.h"
#include "ui/widgets/bottom_sheet.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// The stand-in's event with the most stations.
const QString kTohokuEvent = QStringLiteral("shindo.event.20110311144600");
// Reading the event takes a moment; a gallery run gives up after.
constexpr int kShindoLoadCeilingMs = 60'000;

JmaShindoMaster standinMaster() {
    return jma_shindo_wire::masterFromFeed(standinProduct(QStringLiteral("shindo.master")));
}

// The page with the scope it reads, which goes after it.
class ShindoPageWithScope : public QWidget {
public:
    ShindoPageWithScope(Clock& clock, std::optional<QString> preset) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new JmaShindoPage(
            m_scope,
            [&clock] {
                return std::make_unique<ProductFilesFeed>(clock.nowMs(),
                                                          QHash<QString, nlohmann::json>{});
            },
            this);
        column->addWidget(m_page);
        if (preset) {
            m_page->findChild<ChoiceChip*>(QStringLiteral("preset:") + *preset)->click();
        }
    }
    ~ShindoPageWithScope() override { delete m_page; }

private:
    ProviderScope m_scope;
    JmaShindoPage* m_page;
};

// The map page of an event with the scope it reads, which goes after it; built once the event's
// stations are on the map.
class ShindoMapPageWithScope : public QWidget {
public:
    explicit ShindoMapPageWithScope(Clock& clock) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        CloudPolicy policy;
        policy.disabledFeatures.insert(QStringLiteral("map"));
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        const JmaShindoDetail detail =
            jma_shindo_wire::detailFromFeed(standinProduct(kTohokuEvent));
        m_page = new JmaShindoMapPage(
            m_scope, detail.main().value_or(JmaShindoEvent{}),
            [&clock] {
                return std::make_unique<ProductFilesFeed>(clock.nowMs(),
                                                          QHash<QString, nlohmann::json>{});
            },
            this);
        column->addWidget(m_page);
        QElapsedTimer waited;
        waited.start();
        while (m_page->isLoading() && waited.elapsed() < kShindoLoadCeilingMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    ~ShindoMapPageWithScope() override { delete m_page; }

private:
    ProviderScope m_scope;
    JmaShindoMapPage* m_page;
};

// The sheet's content on the sheet's own surface.
class ShindoFilterSurface : public QWidget {
public:
    explicit ShindoFilterSurface(Clock& clock) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, bottom_sheet::kHandleZone, 0, 0);
        const JmaShindoMaster master = standinMaster();
        const JmaShindoQuery query =
            jmaShindoPresetQuery(JmaShindoPreset::week, master.lastDate(clock))
                .copyWith(
                    {.cities = QStringList{QStringLiteral("1720200"), QStringLiteral("1720400"),
                                           QStringLiteral("1720500")},
                     .maxDepth = 999,
                     .minDepth = 30,
                     .minMag = 4.5,
                     .obsInt = QStringLiteral("3"),
                     .prefectures = QStringList{QStringLiteral("39")},
                     .sort = JmaShindoSort::magnitude});
        column->addWidget(new JmaShindoFilterSheet(master, query, true, clock, this));
    }

protected:
    void paintEvent(QPaintEvent*) override { bottom_sheet::paint(*this); }
};

class ShindoStationListSurface : public QWidget {
public:
    ShindoStationListSurface() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, bottom_sheet::kHandleZone, 0, 0);
        column->addWidget(new JmaShindoStationList(
            jma_shindo_wire::detailFromFeed(standinProduct(kTohokuEvent)), this));
    }

protected:
    void paintEvent(QPaintEvent*) override { bottom_sheet::paint(*this); }
};

std::unique_ptr<QWidget> stationPicker(const QString& languageCode) {
    QList<JmaShindoPickItem> items;
    for (const JmaShindoArea& station : standinMaster().stations) {
        items.append({station.code, station.name});
    }
    // Ticked in this order: the heading counts them, OK would answer them so.
    const QStringList ticked{items.value(5).first, items.value(1).first, items.value(2).first};
    auto dialog =
        std::make_unique<JmaShindoMultiPickDialog>(JsStr{languageCode}.fStation(), items, ticked);
    dialog->setWindowFlags(Qt::Widget);
    return dialog;
}

const GalleryRegistration kShindoPage{
    QStringLiteral("jma_shindo_page"), QSize(560, 760), [](const GalleryContext& context) {
        return std::make_unique<ShindoPageWithScope>(context.clock, std::nullopt);
    }};

const GalleryRegistration kShindoCounts{
    QStringLiteral("jma_shindo_counts"), QSize(560, 760), [](const GalleryContext& context) {
        return std::make_unique<ShindoPageWithScope>(context.clock, QStringLiteral("yearlyCount"));
    }};

const GalleryRegistration kShindoFilterSheet{
    QStringLiteral("jma_shindo_filter_sheet"), QSize(480, 1280), [](const GalleryContext& context) {
        return std::make_unique<ShindoFilterSurface>(context.clock);
    }};

const GalleryRegistration kShindoMultiPick{
    QStringLiteral("jma_shindo_multi_pick"), QSize(0, 0),
    [](const GalleryContext& context) { return stationPicker(context.languageCode); }};

const GalleryRegistration kShindoMapPage{
    QStringLiteral("jma_shindo_map_page"), QSize(900, 760), [](const GalleryContext& context) {
        return std::make_unique<ShindoMapPageWithScope>(context.clock);
    }};

const GalleryRegistration kShindoStationList{
    QStringLiteral("jma_shindo_station_list"), QSize(520, 900),
    [](const GalleryContext&) { return std::make_unique<ShindoStationListSurface>(); }};

}  // namespace
}  // namespace varnek::gallery
