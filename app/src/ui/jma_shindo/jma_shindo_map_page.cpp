#include "ui/jma_shindo/jma_shindo_map_page.h"

#include "texts/js_str.h"

namespace varnek {

JmaShindoMapPage::JmaShindoMapPage(JmaShindoEvent event, const QString& place, QWidget* parent)
    : PendingPage({}, parent), m_event(std::move(event)) {
    setObjectName(QStringLiteral("jmaShindoMapPage"));
    setTitle((place.isEmpty() ? JsStr::of(this).unknownPlace() : place) + QStringLiteral(" · ") +
             m_event.dateText());
}

}  // namespace varnek
