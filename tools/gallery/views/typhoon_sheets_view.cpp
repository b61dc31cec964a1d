// The typhoon page's sheets on the stand-in's products built from the public best tracks: the
// layer sheet with the Himawari satellite and with the JMA nowcast radar chosen
// (typhoon_layer_sheet), 2018's storms from the JMA best track (typhoon_history_sheet), and
// 2018's JEBI at 2018-09-03 12:00 UTC on both tabs of the details sheet (typhoon_details_sheet).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTimeZone>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "services/products/typhoon/typhoon_service.h"
#include "services/products/typhoon/typhoon_wire.h"
#include "ui/typhoon/typhoon_details_sheet.h"
#include "ui/typhoon/typhoon_history_sheet.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

const QDateTime kJebiShownAt(QDate(2018, 9, 3), QTime(12, 0), QTimeZone::utc());

// JEBI's track, and the index of its point at kJebiShownAt.
std::pair<Typhoon, qsizetype> jebi() {
    Typhoon typhoon = typhoon_wire::trackFromFeed(
        standinProduct(QStringLiteral("typhoon.track.201821")), QStringLiteral("201821"));
    qsizetype shown = typhoon.points.size() - 1;
    for (qsizetype i = 0; i < typhoon.points.size(); ++i) {
        if (typhoon.points[i].time == kJebiShownAt) {
            shown = i;
        }
    }
    return {typhoon, shown};
}

// A row of sheets on the page's background, each as wide as a sheet on a narrow window.
class SheetsSideBySide : public QWidget {
public:
    explicit SheetsSideBySide(const QList<QWidget*>& sheets) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        for (QWidget* sheet : sheets) {
            sheet->setParent(this);
            row->addWidget(sheet, 1);
        }
    }
};

// The history sheet with its own service, shown once its year's list has come.
class HistoryWithService : public QWidget {
public:
    HistoryWithService(Clock& clock, int year)
        : m_service(
              std::make_unique<ProductFilesFeed>(clock.nowMs(), QHash<QString, nlohmann::json>{})) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_sheet = new TyphoonHistorySheet(m_service, clock, year, this);
        column->addWidget(m_sheet);
        m_sheet->pickYear(2018);
        QElapsedTimer waited;
        waited.start();
        while (m_sheet->form() == TyphoonHistorySheet::Form::loading && waited.elapsed() < 5'000) {
            QCoreApplication::processEvents();
        }
    }
    ~HistoryWithService() override { delete m_sheet; }

private:
    TyphoonService m_service;
    TyphoonHistorySheet* m_sheet;
};

const GalleryRegistration kLayerSheetRegistration{
    QStringLiteral("typhoon_layer_sheet"), QSize(760, 720), [](const GalleryContext&) {
        auto [typhoon, shown] = jebi();
        // The sheet reads the latest point's forecasts: the track as the page had it then.
        typhoon.points.resize(shown + 1);
        const TyphoonLayerValues satellite{.typhoon = typhoon,
                                           .kind = WxKind::satellite,
                                           .product = HimawariProduct::waterVapor,
                                           .hiddenAgencies = {QStringLiteral("美国")}};
        const TyphoonLayerValues radar{.typhoon = typhoon,
                                       .kind = WxKind::radar,
                                       .radarSource = WxRadarSource::jmaNowcast,
                                       .opacity = 0.5,
                                       .showPoints = false};
        return std::make_unique<SheetsSideBySide>(QList<QWidget*>{
            new TyphoonLayerSheet(satellite, {}), new TyphoonLayerSheet(radar, {})});
    }};

const GalleryRegistration kHistoryRegistration{
    QStringLiteral("typhoon_history_sheet"), QSize(420, 640), [](const GalleryContext& context) {
        return std::make_unique<HistoryWithService>(
            context.clock, QDateTime::fromMSecsSinceEpoch(context.clock.nowMs()).date().year());
    }};

const GalleryRegistration kDetailsRegistration{
    QStringLiteral("typhoon_details_sheet"), QSize(860, 640), [](const GalleryContext&) {
        const auto [typhoon, shown] = jebi();
        auto* track = new TyphoonDetailsSheet(typhoon, shown);
        auto* forecast = new TyphoonDetailsSheet(typhoon, shown);
        forecast->findChild<QTabBar*>()->setCurrentIndex(1);
        return std::make_unique<SheetsSideBySide>(QList<QWidget*>{track, forecast});
    }};

}  // namespace
}  // namespace varnek::gallery
