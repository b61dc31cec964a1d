#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QWidget>

#include <memory>
#include <optional>

#include "map/kit/projection/lat_lng_bounds.h"
#include "models/lat_lng.h"
#include "ui/detail/request_counter.h"

class QRect;

namespace varnek {

class Clock;
class MapController;
class MapScene;
class MapWidget;
class ProviderScope;
class RoundButton;
class StatusBanner;
class UpstreamBasemap;

// Where an event's map opens, how far it zooms and how it frames the event.
struct EventMapFrame {
    LatLng centre;
    double startZoom = 0;
    double minZoom = 0;
    double maxZoom = 0;
    QColor background;
    // The view kept free for the card above and the bottom below when the camera fits.
    QMarginsF fitInsets;
    // None: a fit may zoom as far as the map does.
    std::optional<double> fitMaxZoom;
    // How far the lowest round button sits above the page's foot.
    int buttonsBottom = 0;
};

// A page showing one event on a full-screen map over the upstream basemap: the event's card
// across the top, a legend or a banner across the bottom and a column of round buttons on the
// right. The page fills these from the replies of its event reads; a reply whose read is no
// longer current (the page closed, or a newer read started) never paints. The map reports once
// that it knows its size, so a fit held back until then can land.
class EventMapPage : public QWidget {
    Q_OBJECT
public:
    ~EventMapPage() override;

    MapController& controller() const { return *m_controller; }
    MapScene& scene() const { return *m_scene; }
    MapWidget& mapWidget() const { return *m_map; }
    bool isMapReady() const;

protected:
    EventMapPage(ProviderScope& scope, const EventMapFrame& frame, QWidget* parent);

    ProviderScope& scope() const { return m_scope; }
    Clock& clock() const { return m_clock; }

    // Once, when the map knows its size.
    virtual void onMapReady() {}
    // What lies between the card and the bottom, laid out by the page in the band left free.
    virtual void layOutBetween(const QRect& band) { Q_UNUSED(band) }

    RequestTicket startEventRead() { return m_eventReads.start(); }
    // The camera on the box, inside the fit insets.
    void fitCamera(const LatLngBounds& box);

    // A round button below the ones added before.
    RoundButton* addRoundButton(const QString& icon, const QString& label, const QString& name);
    // The card and the bottom (none: nothing there) in place of the ones shown. The old ones
    // leave the page at once and are deleted later: either may be the one whose click led here.
    void setOverlays(QWidget* card, QWidget* bottom);
    StatusBanner* failureBanner(const QString& icon, const QString& message, const QString& retry);
    StatusBanner* noticeBanner(const QString& message);
    // The card's back: the page leaves the page stack.
    void leave();

    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    ProviderScope& m_scope;
    Clock& m_clock;
    QMarginsF m_fitInsets;
    std::optional<double> m_fitMaxZoom;
    int m_buttonsBottom;
    RequestCounter m_eventReads{this};

    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapController> m_controller;
    MapWidget* m_map = nullptr;
    std::unique_ptr<UpstreamBasemap> m_basemap;
    QWidget* m_card = nullptr;
    QWidget* m_bottom = nullptr;
    QList<RoundButton*> m_buttons;  // top to bottom
};

}  // namespace varnek
