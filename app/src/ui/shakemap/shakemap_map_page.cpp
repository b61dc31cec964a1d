#include "ui/shakemap/shakemap_map_page.h"

#include <utility>

#include "texts/formatting.h"
#include "texts/sm_str.h"

namespace varnek {

ShakemapMapPage::ShakemapMapPage(ShakemapEvent event, const QString& place, QWidget* parent)
    : PendingPage({}, parent), m_event(std::move(event)) {
    setObjectName(QStringLiteral("shakemapMapPage"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    setTitle((place.isEmpty() ? texts.unknownPlace() : place) + QStringLiteral(" M") +
             formatting::fixedDecimals(m_event.magnitude, 1));
}

}  // namespace varnek
