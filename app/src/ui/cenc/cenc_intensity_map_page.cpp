/*
 * Loads the intensity report of one event and shows it on a map. load is where the report and the
 * loading and failed flags change; showLayers and showOverlays then rebuild the map content, the
 * card and the banner or legend from those fields. The epicentre is drawn from the event itself,
 * so the map has something to show before the report arrives. The camera is fitted from both load
 * and onMapReady, and fitToReport does nothing until the map is ready.
 */
#include "ui/cenc/cenc_intensity_map_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/epicentre_icon.h"
#include "map/layers/intensity/cenc_intensity_markers.h"
#include "map/layers/intensity/cenc_report_contours.h"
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
#include "ui/widgets/view_theme.h"

namespace varnek {

using namespace cenc_map_overlays;

namespace {

constexpr int kResetButtonBottom = 96;
constexpr double kEpicenterMarkerSize = 40;
constexpr double kConclusionShare = 0.7;

// The conclusion: the sheet's title and the description scrolling under it, never taller
// than its share of the window.
class ConclusionSheet : public QWidget {
public:
    // The window is held by reference and read again in sizeHint, so it must outlive the sheet.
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
        // Escaping comes first, so markup inside the description shows as plain text while the
        // breaks added afterwards still work as tags. In the other order the break tags themselves
        // would appear as text.
        text->setText(QStringLiteral("<div style=\"line-height:160%\">%1</div>")
                          .arg(description.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(text);
        column->addWidget(scroll, 1);
        // The 40 is the left and right margins of 20 each, so the height is measured at the width
        // left for the text.
        m_natural = 60 + text->heightForWidth(qMin(window.width(), ModalSheet::kMaxWidth) - 40);
    }

    // A window 800 high caps the sheet at 560: a natural height of 400 is kept, one of 900 becomes
    // 560 and the text scrolls. The cap follows the window's current height, while the natural
    // height stays as measured in the constructor.
    QSize sizeHint() const override {
        const int cap = int(m_window.height() * kConclusionShare);
        return {QWidget::sizeHint().width(), qMin(m_natural, cap)};
    }

private:
    const QWidget& m_window;
    int m_natural = 0;
};

}  // namespace

// The base class reads the coordinates from event before m_event takes it over by move. Bases are
// initialised before members, so the values are still there.
CencIntensityMapPage::CencIntensityMapPage(ProviderScope& scope, CencEvent event, QWidget* parent)
    : EventMapPage(scope,
                   {.centre = {event.latitude, event.longitude},
                    .startZoom = kStartZoom,
                    .minZoom = kMinZoom,
                    .maxZoom = kMaxZoom,
                    .background = Qt::black,
                    .fitInsets = cenc_map_fit::kInsets,
                    .fitMaxZoom = std::nullopt,
                    .buttonsBottom = kResetButtonBottom},
                   parent),
      m_event(std::move(event)),
      m_regions(scope.read(epicenterRegionsProvider).get()) {
    setObjectName(QStringLiteral("cencIntensityMapPage"));
    connect(addRoundButton(QStringLiteral("center_focus_strong"),
                           cenc_texts::kReset.in(viewLanguage(*this)).toString(),
                           QStringLiteral("reset")),
            &QAbstractButton::clicked, this, &CencIntensityMapPage::resetCamera);
    showLayers();
    showOverlays();
    startLoad(false);
}

CencIntensityMapPage::~CencIntensityMapPage() = default;

void CencIntensityMapPage::startLoad(bool force) {
    startUnawaited(QStringLiteral("CENC intensity report"), load(force));
}

// A new load clears the failure at once, so the banner with its Retry button goes away while the
// request runs. An earlier report stays until the reply replaces it or a failure drops it.
QCoro::Task<void> CencIntensityMapPage::load(bool force) {
    const RequestTicket ticket = startEventRead();
    m_loading = true;
    m_failed = false;
    showOverlays();
    // The local shared pointer keeps the service alive while the coroutine is suspended.
    const std::shared_ptr<CencService> service = scope().read(cencServiceProvider).service();
    try {
        CencIntensityReport report = co_await service->fetchReport(m_event.id, force);
        // A ticket that is no longer current ends the load before any field is written, so an
        // outdated reply changes nothing. The failure path makes the same check.
        if (!ticket.current()) {
            co_return;
        }
        m_report = std::move(report);
        m_loading = false;
    } catch (const std::exception&) {
        if (!ticket.current()) {
            co_return;
        }
        // With the report gone, showLayers below takes the contours off the map and leaves the
        // epicentre.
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

// Covers a report that came in before the map was ready, when the fit attempted by load returned
// early.
void CencIntensityMapPage::onMapReady() {
    if (m_report) {
        fitToReport(*m_report);
    }
}

void CencIntensityMapPage::fitToReport(const CencIntensityReport& report) {
    if (!isMapReady()) {
        return;
    }
    const std::optional<CencGeoBounds> bounds = report.bounds();
    if (!bounds) {
        controller().move({m_event.latitude, m_event.longitude}, cenc_map_fit::kEpicenterZoom);
        return;
    }
    fitCamera(cenc_map_fit::paddedBox(*bounds));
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
    // Set with an empty list too, so contours of an earlier report don't stay behind.
    scene().setLayers(MapSlot::CencContours, contours);
    // The epicentre heads the list with or without a report; the markers made from the report join
    // it in the same layer.
    QList<MapMarker> markers{
        MapMarker{.point = {m_event.latitude, m_event.longitude},
                  .size = {kEpicenterMarkerSize, kEpicenterMarkerSize},
                  .paint = paintEpicentreIcon,
                  .label = cenc_texts::kEpicenterKey.in(viewLanguage(*this)).toString()}};
    markers += cencIntensityMarkers(viewLanguage(*this), m_report ? &*m_report : nullptr);
    scene().setLayers(MapSlot::CencMarkers, {std::make_shared<MarkerLayer>(markers)});
}

void CencIntensityMapPage::showOverlays() {
    const TextLanguage language = viewLanguage(*this);
    auto* card =
        new InfoCard(m_event, m_report ? &*m_report : nullptr, m_loading, m_regions, clock(), this);
    connect(card, &InfoCard::backRequested, this, &CencIntensityMapPage::leave);
    connect(card, &InfoCard::conclusionRequested, this, &CencIntensityMapPage::showDescription);
    QWidget* bottom = nullptr;
    // One widget at most goes to the bottom, chosen in this order: failure, empty report, legend.
    // It stays null while the first load runs, and for a report that has content but no polygons.
    if (m_failed) {
        StatusBanner* banner = failureBanner(QStringLiteral("cloud_off"),
                                             cenc_texts::kMapFailure.in(language).toString(),
                                             cenc_texts::kRetry.in(language).toString());
        connect(banner, &StatusBanner::acted, this, [this] { startLoad(true); });
        bottom = banner;
    } else if (m_report && m_report->isEmpty()) {
        bottom = noticeBanner(cenc_texts::kMapEmpty.in(language).toString());
    } else if (m_report && !m_report->polygons.isEmpty()) {
        bottom = new Legend(*m_report, this);
    }
    setOverlays(card, bottom);
}

void CencIntensityMapPage::showDescription() {
    if (!m_report || m_report->description.isEmpty()) {
        return;
    }
    // The sheet builds its own text from the description, so a later change to m_report doesn't
    // reach a sheet that is already open.
    ModalSheet::open(new ConclusionSheet(m_report->description, *window()), *this,
                     SheetHeight::content());
}

// The page keeps its own copy of the event, so the one passed in need not outlive the call. The
// caller owns the returned page.
std::unique_ptr<QWidget> makeCencIntensityMapPage(ProviderScope& scope, const CencEvent& event) {
    return std::make_unique<CencIntensityMapPage>(scope, event);
}

}  // namespace varnek
