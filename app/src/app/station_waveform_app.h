#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/toolkit_translations.h"
#include "models/station.h"

namespace varnek {

class CatalogFeed;
class Clock;
class ProviderScope;
class StationWaveformView;

// The root view of the waveform window's process: the application frame in the dark theme of
// the default accent (not the one of the settings) and the interface language chosen at
// start-up, holding nothing but the station's waveform view in a scope of its own. The theme
// goes to the whole application; what it replaced comes back when this goes.
class StationWaveformApp : public QWidget {
    Q_OBJECT
public:
    // onClose: what the view's close button does.
    StationWaveformApp(Station station, std::unique_ptr<CatalogFeed> feed,
                       std::function<void()> onClose, Clock& clock, QWidget* parent = nullptr);
    ~StationWaveformApp() override;

    StationWaveformView* view() const { return m_view; }

private:
    std::unique_ptr<ProviderScope> m_scope;
    ToolkitTranslations m_toolkitTranslations;
    QPalette m_savedPalette;
    QFont m_savedFont;
    StationWaveformView* m_view = nullptr;
};

}  // namespace varnek
