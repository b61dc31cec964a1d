#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

#include "map/kit/tiles/tile_layer.h"
#include "map/kit/tiles/tile_range.h"
#include "map/layers/basemap/street_basemap_status.h"

namespace varnek {

class Clock;
class ClockTimer;
class MapController;
class MapScene;
class TileClient;

// The street basemap of a detail page's map: the street tiles in the scene's
// basemap slot, the service's attribution in the bottom-right corner of the
// map widget, and, once the whole view has stayed blank because its tiles
// failed for 2 s, a chip that retries them.
class StreetBasemap : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kChipDelayMs = 2'000;
    static constexpr int kHighestNativeZoom = 15;
    static constexpr int kLowestNativeZoom = 2;

    // map: the widget the attribution and the chip are laid over.
    StreetBasemap(MapScene& scene, MapController& controller, Clock& clock, TileClient& client,
                  double maxZoom, double minZoom, QWidget& map, QObject* parent = nullptr);
    ~StreetBasemap() override;

    const TileLayer& tileLayer() const { return *m_layer; }
    const StreetBasemapStatus& status() const { return m_status; }
    // The chip, shown or hidden; the attribution label.
    QPushButton& chip() const { return *m_chip; }
    QLabel& attribution() const { return *m_attribution; }
    bool chipShown() const;

    // The chip's text in the language of the widget's locale.
    static QString chipText(const QLocale& locale);

    // Forgets the failures, hides the chip and loads every tile again.
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    bool viewFailed(const TileRange& range);
    void clearStatus();
    void record(const std::shared_ptr<const TileLayerTile>& tile);
    void place();

    MapScene& m_scene;
    MapController& m_controller;
    double m_maxZoom;
    double m_minZoom;
    QPointer<QWidget> m_map;
    TileLayerReset m_reset;
    StreetBasemapStatus m_status;
    bool m_rebuildPending = false;
    bool m_chipDue = false;
    std::optional<TileRange> m_lastRange;
    std::unique_ptr<ClockTimer> m_chipTimer;
    std::unique_ptr<TileLayer> m_layer;
    QPointer<QLabel> m_attribution;
    QPointer<QPushButton> m_chip;
};

}  // namespace varnek
