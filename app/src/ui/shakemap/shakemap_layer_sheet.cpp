/*
 * Shows six switches that ask for a change without making it. A click puts the switch back to the
 * last value given by setValues and emits the full set of wanted values; the switch moves for good
 * only when the owner calls setValues with the new state. Five rows come from a table of labels
 * and member pointers, the resolution row is added after them, and setValues depends on that
 * order.
 */
#include "ui/shakemap/shakemap_layer_sheet.h"

#include <QVBoxLayout>

#include "texts/sm_str.h"
#include "ui/settings/controls/switch_row.h"

namespace varnek {

ShakemapLayerSheet::ShakemapLayerSheet(const ShakemapMapState& state, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shakemapLayerSheet"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    using Field = bool ShakemapLayerSwitches::*;
    // The order must match the values array in setValues, and the rupture must stay at index 4,
    // which is enabled separately there.
    const std::array<std::pair<QString, Field>, 5> switches{{
        {texts.lHeat(), &ShakemapLayerSwitches::shakingField},
        {texts.lContours(), &ShakemapLayerSwitches::contours},
        {texts.lStations(), &ShakemapLayerSwitches::stations},
        {texts.lDyfi(), &ShakemapLayerSwitches::feltReports},
        {texts.lFault(), &ShakemapLayerSwitches::rupture},
    }};
    for (const auto& entry : switches) {
        const Field field = entry.second;
        auto* row = new SwitchRow(entry.first, this);
        // clicked is not emitted by setChecked, so setting the switch back does not run this
        // handler again. field is captured by value because the table ends with the constructor.
        connect(row, &QAbstractButton::clicked, this, [this, row, field](bool checked) {
            // The switch shows the page's value until the page sets a new one.
            row->setChecked(m_layers.*field);
            // Changes a copy, so m_layers keeps what the page last set.
            ShakemapLayerSwitches asked = m_layers;
            asked.*field = checked;
            Q_EMIT changed(asked, m_highResolution);
        });
        column->addWidget(row);
        m_rows.append(row);
    }
    auto* resolution = new SwitchRow(texts.lHighRes(), this);
    resolution->setSubtitle(texts.lHighResHint());
    connect(resolution, &QAbstractButton::clicked, this, [this, resolution](bool checked) {
        resolution->setChecked(m_highResolution);
        Q_EMIT changed(m_layers, checked);
    });
    column->addWidget(resolution);
    m_rows.append(resolution);
    // Needs all six rows in place, as it also addresses row 4 directly.
    setValues(state);
}

void ShakemapLayerSheet::setValues(const ShakemapMapState& state) {
    m_layers = state.layers;
    m_highResolution = state.highResolution;
    const std::array<bool, 6> values{m_layers.shakingField, m_layers.contours, m_layers.stations,
                                     m_layers.feltReports,  m_layers.rupture,  m_highResolution};
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setChecked(values[size_t(i)]);
    }
    // A rupture without polygons has nothing to switch.
    m_rows[4]->setEnabled(state.rupture.hasPolygons());
}

}  // namespace varnek
