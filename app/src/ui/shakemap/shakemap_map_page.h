#pragma once

#include "products/shakemap.h"
#include "ui/pages/pending_page.h"

namespace varnek {

// The map page of one ShakeMap event, titled with the event's place and magnitude; its back
// arrow closes it.
class ShakemapMapPage : public PendingPage {
    Q_OBJECT
public:
    // place: the event's place name, empty when it has none.
    ShakemapMapPage(ShakemapEvent event, const QString& place, QWidget* parent = nullptr);

    const ShakemapEvent& shakemapEvent() const { return m_event; }

private:
    ShakemapEvent m_event;
};

}  // namespace varnek
