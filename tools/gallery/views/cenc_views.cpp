// The CENC catalogue of China and its vicinity, and the intensity map of the 2025-01-07 M6.8
// Dingri (Xizang) earthquake with isoseismal rings and station intensities.

#include <QSize>
#include <QVBoxLayout>

#include <cmath>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/cenc/cenc_intensity_page.h"

namespace varnek::gallery {
namespace {

CencEvent cencSample(qint64 id, const char* place, double lat, double lon, double magnitude,
                     qint64 beijingMs, std::optional<double> depth) {
    CencEvent event;
    event.id = id;
    event.location = QString::fromUtf8(place);
    event.latitude = lat;
    event.longitude = lon;
    event.magnitude = magnitude;
    event.depthKm = depth;
    event.originAt = QDateTime::fromMSecsSinceEpoch(beijingMs, Qt::UTC);
    return event;
}

QList<CencEvent> cencSamples() {
    return {cencSample(1001, "西藏日喀则市定日县", 28.50, 87.45, 6.8, 1'736'247'008'000, 10),
            cencSample(1004, "台湾花莲县海域", 23.81, 121.74, 7.3, 1'712'131'220'000, 12),
            cencSample(1006, "新疆阿克苏地区乌什县", 41.26, 78.63, 7.1, 1'705'971'600'000, 22),
            cencSample(1007, "甘肃临夏州积石山县", 35.70, 102.79, 6.2, 1'702'935'300'000, 10),
            cencSample(1005, "", 41.26, 78.63, 5.0, 1'765'800'000'000, std::nullopt)};
}

// An ellipse of the given half axes (degrees) around the point.
QList<CencGeoPoint> ringAround(double lat, double lon, double halfLat, double halfLon) {
    QList<CencGeoPoint> ring;
    for (int step = 0; step <= 36; ++step) {
        const double angle = step * M_PI / 18;
        ring.append({lon + halfLon * std::cos(angle), lat + halfLat * std::sin(angle)});
    }
    return ring;
}

CencIntensityReport dingriReport() {
    CencIntensityReport report;
    report.eventId = 1001;
    report.description = QStringLiteral(
        "2025年1月7日9时5分，西藏日喀则市定日县发生6.8级地震。此次地震最大烈度为9度，"
        "等震线长轴总体呈近南北走向，6度区及以上面积约23800平方千米。");
    const double lat = 28.5;
    const double lon = 87.45;
    for (int degree = 6; degree <= 9; ++degree) {
        const double scale = 0.75 - 0.17 * (degree - 6);
        report.polygons.append({degree, ringAround(lat, lon, scale, scale * 0.7)});
    }
    const QStringList names{QStringLiteral("定日"), QStringLiteral("措果"),
                            QStringLiteral("长所"), QStringLiteral("拉孜"),
                            QStringLiteral("萨迦"), QStringLiteral("聂拉木")};
    for (int i = 0; i < names.size(); ++i) {
        const double angle = i * 1.1;
        report.stations.append({names[i], lon + 0.4 * std::cos(angle) * (1 + i * 0.2),
                                lat + 0.3 * std::sin(angle) * (1 + i * 0.2), 8.4 - i * 0.7});
    }
    return report;
}

// Answers at once from the samples.
class SampleCencService final : public CencService {
public:
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool, bool) override { co_return cencSamples(); }
    QCoro::Task<CencIntensityReport> fetchReport(qint64, bool) override {
        co_return dingriReport();
    }
    std::unique_ptr<CencLatestStream> watchLatest() override {
        return std::make_unique<CencLatestStream>();
    }
    void dispose() override {}
};

// A CENC page with the scope it reads, which lives as long as the page and goes after it.
class CencHost : public QWidget {
public:
    explicit CencHost(Clock& clock) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock](ProviderScope& scope) {
            return std::make_unique<CloudAccount>(scope.read(cloudApiProvider), clock,
                                                  std::make_shared<MemorySecureStore>());
        });
        m_scope.overrideWith(cencServiceProvider, [](ProviderScope& scope) {
            return std::make_unique<CencServiceNotifier>(
                scope, [](std::unique_ptr<CatalogFeed>) -> std::unique_ptr<CencService> {
                    return std::make_unique<SampleCencService>();
                });
        });
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    ~CencHost() override {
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
        host->add(new CencIntensityMapPage(host->scope(), cencSamples().front()));
        return host;
    }};

}  // namespace
}  // namespace varnek::gallery
