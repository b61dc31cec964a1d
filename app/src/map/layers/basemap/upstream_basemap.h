#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace varnek {

class MapController;
class MapScene;
class ProviderScope;
class StreetBasemap;

// The street basemap of a detail page while the client policy allows the
// feature "map" and the source "tile-ditu-dark" and a street host is set;
// otherwise nothing, and no tile is asked for: the page's own background shows.
class UpstreamBasemap : public QObject {
    Q_OBJECT
public:
    static constexpr auto kFeature = "map";
    static constexpr auto kSource = "tile-ditu-dark";

    UpstreamBasemap(ProviderScope& scope, MapScene& scene, MapController& controller, QWidget& map,
                    double maxZoom, double minZoom, QObject* parent = nullptr);
    ~UpstreamBasemap() override;

    // The basemap in force, or null.
    StreetBasemap* basemap() const { return m_basemap.get(); }

private:
    void rebuild();

    ProviderScope& m_scope;
    MapScene& m_scene;
    MapController& m_controller;
    QPointer<QWidget> m_map;
    double m_maxZoom;
    double m_minZoom;
    std::unique_ptr<StreetBasemap> m_basemap;
};

}  // namespace varnek
