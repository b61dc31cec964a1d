#pragma once

#include <QMarginsF>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma/jma_shindo_detail.h"
#include "ui/detail/event_map_page.h"
#include "ui/jma_shindo/jma_shindo_feed_factory.h"

namespace varnek {

class EpicenterRegions;
class JmaShindoService;

// One earthquake of the JMA intensity database on a map: each station as a badge in its class's
// colour, the epicentres, the event's card on top and the legend (which also picks the lowest
// class drawn) or a banner below. Replies are applied as they arrive: only one load runs at a
// time, since Retry shows only after a load failed. Each load picks the class drawn so that no
// more than a few hundred badges show, and fits the camera once the map is ready.
class JmaShindoMapPage : public EventMapPage {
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
    // The lowest intensity code drawn, as its place in kJmaShindoCodes.
    int minLevel() const { return m_minLevel; }

    // The legend's chips: draws the stations from that code up; the camera stays.
    void setMinLevel(int level);
    // The reset button: the drawn stations with the epicentres, else the epicentre.
    void resetView();
    // Opens the station list; nothing without a detail.
    void showStationList();

protected:
    void onMapReady() override;

private:
    void startLoad(bool force);
    QCoro::Task<void> load(bool force);
    void fit(const JmaShindoDetail& detail);
    void moveToEpicenter();
    JmaShindoService& service();

    void rebuild();
    void showMarkers();
    void showOverlays();

    EpicenterRegions& m_regions;
    JmaShindoEvent m_event;
    JmaShindoFeedFactory m_makeFeed;
    std::unique_ptr<JmaShindoService> m_service;

    std::optional<JmaShindoDetail> m_detail;
    bool m_loading = true;
    bool m_failed = false;
    int m_minLevel = 0;
};

}  // namespace varnek
