#pragma once

#include <QMarginsF>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma/jma_shindo_detail.h"
#include "ui/jma_shindo/jma_shindo_feed_factory.h"

namespace varnek {

class Clock;
class EpicenterRegions;
class JmaShindoService;
class MapController;
class MapScene;
class MapWidget;
class ProviderScope;
class RoundButton;
class UpstreamBasemap;

// One earthquake of the JMA intensity database on a map: each station as a badge in its class's
// colour, the epicentres, the event's card on top and the legend (which also picks the lowest
// class drawn) or a banner below. Replies are applied as they arrive: only one load runs at a
// time, since Retry shows only after a load failed. Each load picks the class drawn so that no
// more than a few hundred badges show, and fits the camera once the map is ready.
class JmaShindoMapPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStartZoom = 6.5;
    static constexpr double kMinZoom = 3;
    static constexpr double kMaxZoom = 15;
    static constexpr double kFitMaxZoom = 11;
    static constexpr double kEpicenterZoom = 7;
    // The view kept free for the card above and the legend below.
    static const QMarginsF kFitPadding;

    // makeFeed: the feed of the page's own service; none reads the signed-in account's.
    JmaShindoMapPage(ProviderScope& scope, JmaShindoEvent event, JmaShindoFeedFactory makeFeed = {},
                     QWidget* parent = nullptr);
    ~JmaShindoMapPage() override;

    const JmaShindoEvent& shindoEvent() const { return m_event; }
    const std::optional<JmaShindoDetail>& detail() const { return m_detail; }
    // The loaded detail's first hypocentre, else the event the page was opened with.
    JmaShindoEvent mainHypocenter() const;
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isMapReady() const { return m_mapReady; }
    // The lowest intensity code drawn, as its place in kJmaShindoCodes.
    int minLevel() const { return m_minLevel; }
    MapController& controller() const { return *m_controller; }
    MapScene& scene() const { return *m_scene; }

    // The legend's chips: draws the stations from that code up; the camera stays.
    void setMinLevel(int level);
    // The reset button: the drawn stations with the epicentres, else the epicentre.
    void resetView();
    // Opens the station list; nothing without a detail.
    void showStationList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startLoad(bool force);
    QCoro::Task<void> load(bool force);
    void fit(const JmaShindoDetail& detail);
    void moveToEpicenter();
    JmaShindoService& service();

    void rebuild();
    void showMarkers();
    void showOverlays();
    void layOut();

    ProviderScope& m_scope;
    Clock& m_clock;
    EpicenterRegions& m_regions;
    JmaShindoEvent m_event;
    JmaShindoFeedFactory m_makeFeed;
    std::unique_ptr<JmaShindoService> m_service;

    std::optional<JmaShindoDetail> m_detail;
    bool m_loading = true;
    bool m_failed = false;
    bool m_mapReady = false;
    int m_minLevel = 0;

    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapController> m_controller;
    MapWidget* m_map = nullptr;
    std::unique_ptr<UpstreamBasemap> m_basemap;
    QWidget* m_infoCard = nullptr;
    QWidget* m_bottom = nullptr;  // the legend or a banner
    RoundButton* m_reset = nullptr;
};

}  // namespace varnek
