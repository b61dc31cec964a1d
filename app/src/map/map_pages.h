#pragma once

#include <memory>

#include "reactive/instance.h"
#include "reactive/provider_scope.h"

class QDialog;
class QWidget;

namespace varnek {

struct CencEvent;
struct MapPageRequest;
struct Station;

// What the map opens above itself. The map draws and hit-tests; the pages, feature gates and
// windows it opens are the screens' own, so the screens make them.
class MapPages {
public:
    virtual ~MapPages() = default;

    // Opens the request's page over the page stack `from` is shown in, inside the feature gate
    // of its feature (and source); nothing when `from` is in no page stack.
    virtual void openGated(const QWidget& from, const MapPageRequest& request) = 0;
    // The page of one CENC intensity report.
    virtual std::unique_ptr<QWidget> cencIntensityPage(const CencEvent& event) = 0;
    // A modal dialog over `parent`, open already and deleted when closed, with the station's
    // waveform window inside the waveform feature's gate.
    virtual QDialog* openWaveformDialog(QWidget& parent, const Station& station) = 0;
};

// The screens' pages. Declared here for the map to read and defined with the screens
// (ui/pages/screen_map_pages.cpp): the one place a lower tier names what a higher one makes.
extern const Provider<Instance<MapPages>> mapPagesProvider;

}  // namespace varnek
