#include "ui/cenc/cenc_intensity_map_page.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/basemap/upstream_basemap.h"
#include "map/layers/epicentre_icon.h"
#include "map/layers/intensity/cenc_intensity_markers.h"
#include "map/layers/intensity/cenc_report_contours.h"
#include "state/clock_provider.h"
#include "state/sources/cenc_providers.h"
#include "theme/app_theme.h"
#include "ui/cenc/cenc_map_fit.h"
#include "ui/cenc/cenc_map_overlays.h"
#include "ui/cenc/cenc_texts.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/language/view_language.h"
#include "ui/layout/page_stack.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

using namespace cenc_map_overlays;

namespace {

constexpr int kOverlaySide = 12;
constexpr int kOverlayBottom = 16;
constexpr int kResetButtonRight = 14;
constexpr int kResetButtonBottom = 96;
constexpr double kEpicenterMarkerSize = 40;
constexpr double kConclusionShare = 0.7;

// The conclusion: the sheet's title and the description scrolling under it, never taller
// than its share of the window.
class ConclusionSheet : public QWidget {
public:
    ConclusionSheet(const QString& description, const QWidget& window) : m_window(window) {
        setObjectName(QStringLiteral("conclusionSheet"));
        const ColorScheme& colors = viewTheme(window)->colors;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 4, 20, 20);
        column->setSpacing(12);
        column->addWidget(detailText(cenc_texts::kSheetTitle.in(viewLanguage(window)).toString(),
                                     colors.onSurface, 17, this, true));
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QLabel* text = detailText(QString(), colors.onSurface, 13, scroll, false, true);
        text->setObjectName(QStringLiteral("description"));
        // Line height 1.6: the text as plain paragraphs with that spacing.
        text->setTextFormat(Qt::RichText);
        text->setText(QStringLiteral("<div style=\"line-height:160%\">%1</div>")
                          .arg(description.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(text);
        column->addWidget(scroll, 1);
        m_natural = 60 + text->heightForWidth(qMin(window.width(), ModalSheet::kMaxWidth) - 40);
    }

    QSize sizeHint() const override {
        const int cap = int(m_window.height() * kConclusionShare);
        return {QWidget::sizeHint().width(), qMin(m_natural, cap)};
    }

private:
    const QWidget& m_window;
    int m_natural = 0;
};

}  // namespace

CencIntensityMapPage::CencIntensityMapPage(ProviderScope& scope, CencEvent event, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_event(std::move(event)),
      m_regions(scope.read(epicenterRegionsProvider).get()),
      m_clock(scope.read(clockProvider).get()),
      m_scene(std::make_unique<MapScene>()),
      m_controller(std::make_unique<MapController>(
          MapCamera({m_event.latitude, m_event.longitude}, kStartZoom, {}), kMinZoom, kMaxZoom)) {
    setObjectName(QStringLiteral("cencIntensityMapPage"));
    m_scene->setBackground(Qt::black);
    MapWidgetOptions options;
    options.gestures.doubleTapZoom = true;
    m_map = new MapWidget(*m_scene, *m_controller, m_clock, options, this);
    m_map->setObjectName(QStringLiteral("map"));
    m_basemap = std::make_unique<UpstreamBasemap>(scope, *m_scene, *m_controller, *m_map, kMaxZoom,
                                                  kMinZoom);
    // The map is ready for camera moves once it knows its size; a report loaded before that
    // is fitted then.
    connect(m_controller.get(), &MapController::cameraChanged, this,
            [this](const MapCamera& camera) {
                if (m_mapReady || camera.size().isEmpty()) {
                    return;
                }
                m_mapReady = true;
                if (m_report) {
                    fitToReport(*m_report);
                }
            });
    m_reset = new RoundButton(QStringLiteral("center_focus_strong"),
                              cenc_texts::kReset.in(viewLanguage(*this)).toString(), this);
    m_reset->setObjectName(QStringLiteral("reset"));
    connect(m_reset, &QAbstractButton::clicked, this, &CencIntensityMapPage::resetCamera);
    showLayers();
    showOverlays();
    startLoad(false);
}

CencIntensityMapPage::~CencIntensityMapPage() {
    // The basemap and the map widget use the scene and the controller: they go first.
    m_basemap.reset();
    delete m_map;
}

void CencIntensityMapPage::startLoad(bool force) {
    startUnawaited(QStringLiteral("CENC intensity report"), load(force));
}

QCoro::Task<void> CencIntensityMapPage::load(bool force) {
    const AliveGuard alive(this);
    m_loading = true;
    m_failed = false;
    showOverlays();
    const std::shared_ptr<CencService> service = m_scope.read(cencServiceProvider).service();
    try {
        CencIntensityReport report = co_await service->fetchReport(m_event.id, force);
        if (!alive) {
            co_return;
        }
        m_report = std::move(report);
        m_loading = false;
    } catch (const std::exception&) {
        if (!alive) {
            co_return;
        }
        m_report.reset();
        m_loading = false;
        m_failed = true;
    }
    showLayers();
    showOverlays();
    if (m_report) {
        fitToReport(*m_report);
    }
}

void CencIntensityMapPage::fitToReport(const CencIntensityReport& report) {
    if (!m_mapReady) {
        return;
    }
    const std::optional<CencGeoBounds> bounds = report.bounds();
    if (!bounds) {
        m_controller->move({m_event.latitude, m_event.longitude}, cenc_map_fit::kEpicenterZoom);
        return;
    }
    m_controller->fitBounds(cenc_map_fit::paddedBox(*bounds),
                            MapFitOptions{.padding = cenc_map_fit::kInsets});
}

void CencIntensityMapPage::resetCamera() {
    if (m_report) {
        fitToReport(*m_report);
    }
}

void CencIntensityMapPage::showLayers() {
    MapLayerList contours;
    if (m_report) {
        if (std::shared_ptr<PolygonLayer> areas = cencReportContours(*m_report, false)) {
            contours.append(areas);
        }
    }
    m_scene->setLayers(MapSlot::CencContours, contours);
    QList<MapMarker> markers{
        MapMarker{.point = {m_event.latitude, m_event.longitude},
                  .size = {kEpicenterMarkerSize, kEpicenterMarkerSize},
                  .paint = paintEpicentreIcon,
                  .label = cenc_texts::kEpicenterKey.in(viewLanguage(*this)).toString()}};
    markers += cencIntensityMarkers(viewLanguage(*this), m_report ? &*m_report : nullptr);
    m_scene->setLayers(MapSlot::CencMarkers, {std::make_shared<MarkerLayer>(markers)});
}

void CencIntensityMapPage::showOverlays() {
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    delete m_infoCard;
    auto* card =
        new InfoCard(m_event, m_report ? &*m_report : nullptr, m_loading, m_regions, m_clock, this);
    connect(card, &InfoCard::backRequested, this, [this] {
        if (PageStack* stack = PageStack::of(this)) {
            stack->pop();
        }
    });
    connect(card, &InfoCard::conclusionRequested, this, &CencIntensityMapPage::showDescription);
    m_infoCard = card;
    delete m_bottom;
    m_bottom = nullptr;
    if (m_failed) {
        auto* banner = new StatusBanner(colors.errorContainer, colors.onErrorContainer,
                                        QStringLiteral("cloud_off"),
                                        cenc_texts::kMapFailure.in(language).toString(),
                                        cenc_texts::kRetry.in(language).toString(), this);
        connect(banner, &StatusBanner::acted, this, [this] { startLoad(true); });
        m_bottom = banner;
    } else if (m_report && m_report->isEmpty()) {
        m_bottom = new StatusBanner(
            colors.surfaceContainerHigh, colors.onSurfaceVariant, QStringLiteral("info"),
            cenc_texts::kMapEmpty.in(language).toString(), std::nullopt, this);
    } else if (m_report && !m_report->polygons.isEmpty()) {
        m_bottom = new Legend(*m_report, this);
    }
    placeOverlays();
    m_infoCard->show();
    if (m_bottom != nullptr) {
        m_bottom->show();
    }
}

void CencIntensityMapPage::placeOverlays() {
    m_map->setGeometry(rect());
    const int width = qMax(0, this->width() - 2 * kOverlaySide);
    if (m_infoCard != nullptr) {
        m_infoCard->setGeometry(kOverlaySide, kOverlaySide, width,
                                m_infoCard->heightForWidth(width) > 0
                                    ? m_infoCard->heightForWidth(width)
                                    : m_infoCard->sizeHint().height());
        m_infoCard->raise();
    }
    if (m_bottom != nullptr) {
        const int height = m_bottom->heightForWidth(width) > 0 ? m_bottom->heightForWidth(width)
                                                               : m_bottom->sizeHint().height();
        m_bottom->setGeometry(kOverlaySide, this->height() - kOverlayBottom - height, width,
                              height);
        m_bottom->raise();
    }
    m_reset->move(this->width() - kResetButtonRight - RoundButton::kSize,
                  this->height() - kResetButtonBottom - RoundButton::kSize);
    m_reset->raise();
}

void CencIntensityMapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void CencIntensityMapPage::showDescription() {
    if (!m_report || m_report->description.isEmpty()) {
        return;
    }
    ModalSheet::open(new ConclusionSheet(m_report->description, *window()), *this,
                     SheetHeight::content());
}

std::unique_ptr<QWidget> makeCencIntensityMapPage(ProviderScope& scope, const CencEvent& event) {
    return std::make_unique<CencIntensityMapPage>(scope, event);
}

}  // namespace varnek
