/*
 * Feeds the visible CENC report to the map through two views, one for the contours and one for the
 * markers. Each listens to its providers, asks for a rebuild on a change, and in buildLayers()
 * compares what it would draw with what it last published. Only a difference leads to publish(),
 * so frequent triggers such as camera moves stay cheap.
 */
#include "map/layers/intensity/cenc_latest_layers.h"

#include <QPointer>
#include <QWidget>

#include "geo_names/epicenter_regions.h"
#include "l10n/app_locale.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/intensity/cenc_intensity_markers.h"
#include "map/layers/intensity/cenc_latest_chip.h"
#include "map/layers/intensity/cenc_report_contours.h"
#include "map/map_pages.h"
#include "state/settings_provider.h"
#include "state/sources/cenc_providers.h"

namespace varnek {

namespace cenc_latest_layers {

bool badgesShown(const Settings& settings, double zoom) {
    return settings.showStationLayer && zoom >= kBadgeMinZoom;
}

}  // namespace cenc_latest_layers

CencLatestContours::CencLatestContours(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::CencContours) {
    context.scope.listen(visibleCencReportProvider, this, [this](const auto&) { rebuild(); });
    rebuild();
}

void CencLatestContours::buildLayers() {
    const std::shared_ptr<const std::optional<CencProduct>> product =
        context().scope.watch(visibleCencReportProvider);
    // Compares addresses, not contents: the same value object means there is nothing new to
    // publish.
    if (product == m_shown) {
        return;
    }
    m_shown = product;
    if (!product->has_value()) {
        // m_drawnReport and m_contours stay as they are, so the sequence report A, none, A
        // publishes three times but builds A's contours once.
        publish({});
        return;
    }
    // A feed that reconnects may take the product away and hand the same one over again: its
    // report is drawn by the layer it had, whose tiles the map still holds.
    const CencIntensityReport& report = (*product)->report;
    // An empty m_drawnReport differs from every report, so the first one is built. A null result
    // is remembered too and published as an empty list.
    if (report != m_drawnReport) {
        m_drawnReport = report;
        m_contours = cencReportContours(report, true);
    }
    publish(m_contours ? MapLayerList{m_contours} : MapLayerList{});
}

CencLatestMarkers::CencLatestMarkers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::CencMarkers) {
    ProviderScope& scope = context.scope;
    scope.listen(visibleCencReportProvider, this, [this](const auto&) { rebuild(); });
    // Selects just the two settings that buildLayers() uses, so changes to other settings cause no
    // rebuild.
    scope.listenSelect(
        settingsProvider, this,
        [](const Settings& settings) {
            return std::pair(settings.showStationLayer, settings.appLanguage);
        },
        [this](const auto&) { rebuild(); });
    connect(&context.controller, &MapController::cameraChanged, this, [this] { rebuild(); });
    rebuild();
}

// The flag must be set before the rebuild, which reads it into the new Look; that differs from the
// shown one, and the markers are published again with or without a tap handler.
void CencLatestMarkers::setPickMode(bool pickMode) {
    m_tappable = !pickMode;
    rebuild();
}

bool CencLatestMarkers::Look::operator==(const Look&) const = default;

void CencLatestMarkers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    Look look{scope.watch(visibleCencReportProvider),
              cenc_latest_layers::badgesShown(*settings, context().controller.camera().zoom()),
              textLanguageOf(appLocaleFromSetting(settings->appLanguage).languageCode), m_tappable};
    if (!look.product->has_value()) {
        // Without a report the other fields go back to their defaults, so zooming or changing the
        // language compares equal and publishes nothing.
        look = Look{look.product};
    }
    // Ends most camera moves here: zoom 8.1 to 8.4 gives an equal look, while 7.9 to 8.0 turns the
    // badges on if the station layer is shown.
    if (look == m_shown) {
        return;
    }
    m_shown = look;
    if (!look.product->has_value()) {
        publish({});
        return;
    }
    const CencProduct& product = **look.product;
    QList<MapMarker> markers;
    if (look.badges) {
        markers = cencIntensityMarkers(look.language, &product.report);
    }
    std::function<void()> onTap;
    // The view may be gone by the time of the tap; the QPointer is null then and the tap does
    // nothing.
    if (look.tappable) {
        // The product lives as long as the provider's value the look holds.
        onTap = [view = QPointer<CencLatestMarkers>(this), product = look.product] {
            if (view) {
                view->openPage(**product);
            }
        };
    }
    const QString place =
        product.event.placeName(context().scope.read(epicenterRegionsProvider).get());
    markers.append(cenc_latest_chip::epicentreMarker(
        product.event, place, product.report.maxDegree(), look.language, std::move(onTap)));
    publish({std::make_shared<MarkerLayer>(std::move(markers))});
}

// The event is copied into the page builder, which may run after the product is replaced; pages is
// held by reference and must outlive the request.
void CencLatestMarkers::openPage(const CencProduct& product) {
    Q_EMIT pageRequested({QStringLiteral("cencIntensity"), QStringLiteral("cencList"),
                          [&pages = context().scope.read(mapPagesProvider).get(),
                           event = product.event] { return pages.cencIntensityPage(event); }});
}

}  // namespace varnek
