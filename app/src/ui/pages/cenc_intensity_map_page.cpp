/*
 * Sets up the page of one CENC event, keeping a copy of the event but using regions only while the
 * title is built.
 */
#include "ui/pages/cenc_intensity_map_page.h"

#include <utility>

namespace varnek {

CencIntensityMapPage::CencIntensityMapPage(CencEvent event, EpicenterRegions& regions,
                                           QWidget* parent)
    : PendingPage({}, parent), m_event(std::move(event)) {
    setObjectName(QStringLiteral("cencIntensityMapPage"));
    // Reads m_event because the event parameter has already been moved from.
    setTitle(m_event.placeName(regions) + QStringLiteral(" ") + m_event.magnitudeText());
}

std::unique_ptr<QWidget> makeCencIntensityMapPage(const CencEvent& event,
                                                  EpicenterRegions& regions) {
    return std::make_unique<CencIntensityMapPage>(event, regions);
}

}  // namespace varnek
