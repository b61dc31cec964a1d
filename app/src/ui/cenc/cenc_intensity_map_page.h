#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"
#include "ui/detail/event_map_page.h"

namespace varnek {

class EpicenterRegions;

// The CENC intensity report of one catalogue event on a map: the epicentre, the isoseismal
// areas and the station intensities, with the event's card on top, the legend or a banner
// below and the report's conclusion in a sheet. Replies are applied as they arrive (only one
// load runs at a time: Retry shows only when none does). The camera fits the report once both
// the report and the map's size are known, whichever comes second.
class CencIntensityMapPage : public EventMapPage {
    Q_OBJECT
public:
    static constexpr double kStartZoom = 8;
    static constexpr double kMinZoom = 3;
    static constexpr double kMaxZoom = 15;

    CencIntensityMapPage(ProviderScope& scope, CencEvent event, QWidget* parent = nullptr);
    ~CencIntensityMapPage() override;

    const CencEvent& cencEvent() const { return m_event; }
    const std::optional<CencIntensityReport>& report() const { return m_report; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }

    // The reset button: nothing without a report, the epicentre at zoom 9 without bounds,
    // else the report's box.
    void resetCamera();
    // Opens the conclusion sheet; nothing when the report has no description.
    void showDescription();

protected:
    void onMapReady() override;

private:
    QCoro::Task<void> load(bool force);
    void startLoad(bool force);
    void fitToReport(const CencIntensityReport& report);
    void showLayers();
    void showOverlays();

    CencEvent m_event;
    EpicenterRegions& m_regions;
    std::optional<CencIntensityReport> m_report;
    bool m_loading = true;
    bool m_failed = false;
};

// The one way every opener makes the page of an event.
std::unique_ptr<QWidget> makeCencIntensityMapPage(ProviderScope& scope, const CencEvent& event);

}  // namespace varnek
