#pragma once

#include <QList>
#include <QWidget>

#include "ui/shakemap/shakemap_map_state.h"

namespace varnek {

class SwitchRow;

// The layer switches of the ShakeMap map and its grid resolution. It holds nothing of its own:
// a switch reports the values it asks for, and shows them once the page sets them.
class ShakemapLayerSheet : public QWidget {
    Q_OBJECT
public:
    explicit ShakemapLayerSheet(const ShakemapMapState& state, QWidget* parent = nullptr);

    void setValues(const ShakemapMapState& state);
    // The rows in their order: field, contours, stations, felt reports, rupture, resolution.
    const QList<SwitchRow*>& rows() const { return m_rows; }

Q_SIGNALS:
    void changed(const varnek::ShakemapLayerSwitches& layers, bool highResolution);

private:
    ShakemapLayerSwitches m_layers;
    bool m_highResolution = false;
    QList<SwitchRow*> m_rows;
};

}  // namespace varnek
