#pragma once

#include "map/kit/layers/map_slot.h"
#include "map/kit/render/map_scene.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace varnek {

class Clock;
class MapAutoView;
class MapController;
class ProviderScope;
class StaticLayers;

// What the map view hands every view of its layer stack.
struct MapLayerContext {
    ProviderScope& scope;
    MapScene& scene;
    MapController& controller;
    MapAutoView& autoView;
    Clock& clock;
    // The shipped geodata; the map view starts its main load.
    StaticLayers& geodata;
};

// A page a layer opens over the map's page stack, inside the feature gate of
// its feature (and source, when it has one).
struct MapPageRequest {
    QString feature;
    std::optional<QString> source;
    std::function<std::unique_ptr<QWidget>()> page;
};

// One entry of the map view's layer stack: it watches what it draws (providers,
// settings, the camera) and publishes the toolkit layers of its slot. The map
// view owns it and drops it before the scene and the controller.
class MapLayerView : public QObject {
    Q_OBJECT
public:
    MapLayerView(const MapLayerContext& context, MapSlot slot);
    ~MapLayerView() override;

    MapSlot slot() const { return m_slot; }
    // False while assets the first drawing needs are still loading; the
    // snapshot command waits for every view to be ready.
    virtual bool isReady() const { return true; }
    // Pick mode makes markers that open pages stop being tappable.
    virtual void setPickMode(bool /*pickMode*/) {}
    // Whether the map is on screen. While it is not, the view keeps what it drew and builds
    // nothing; what changed meanwhile is built as soon as the map shows again.
    void setShown(bool shown);

Q_SIGNALS:
    void readyChanged();
    void pageRequested(const varnek::MapPageRequest& request);

protected:
    const MapLayerContext& context() const { return m_context; }
    // Replaces what this view's slot draws.
    void publish(MapLayerList layers);
    // Builds the view's layers anew from what it watches: now, or while the map is hidden
    // once it shows again. A view that has drawn nothing yet builds even while hidden, so a
    // map made behind something else has its layers the moment it shows.
    void rebuild();

private:
    // What rebuild() runs.
    virtual void buildLayers() {}

    MapLayerContext m_context;
    MapSlot m_slot;
    bool m_shown = true;
    bool m_published = false;
    bool m_rebuildWhenShown = false;
};

}  // namespace varnek
