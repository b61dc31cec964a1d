#pragma once

#include "products/jma/jma_shindo_event.h"
#include "ui/pages/pending_page.h"

namespace varnek {

// The station-intensity map page of one database earthquake, titled with its epicentre and
// time; its back arrow closes it.
class JmaShindoMapPage : public PendingPage {
    Q_OBJECT
public:
    // place: the epicentre's name in the interface language, empty when it has none.
    JmaShindoMapPage(JmaShindoEvent event, const QString& place, QWidget* parent = nullptr);

    const JmaShindoEvent& shindoEvent() const { return m_event; }

private:
    JmaShindoEvent m_event;
};

}  // namespace varnek
