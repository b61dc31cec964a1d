#pragma once

#include <memory>

#include "products/cenc_event.h"
#include "ui/pages/pending_page.h"

namespace varnek {

class EpicenterRegions;

// The intensity map of one CENC event, titled with the event's place (named by regions); its
// back arrow closes it.
class CencIntensityMapPage : public PendingPage {
    Q_OBJECT
public:
    CencIntensityMapPage(CencEvent event, EpicenterRegions& regions, QWidget* parent = nullptr);

    const CencEvent& cencEvent() const { return m_event; }

private:
    CencEvent m_event;
};

// The one way every opener makes the page of an event.
std::unique_ptr<QWidget> makeCencIntensityMapPage(const CencEvent& event,
                                                  EpicenterRegions& regions);

}  // namespace varnek
