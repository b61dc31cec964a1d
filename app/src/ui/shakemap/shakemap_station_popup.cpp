/*
 * Builds the popup for one station or felt report, once, in the constructor: a header with an
 * optional intensity badge, then a grid of label and value rows, then a warning line for a flagged
 * station. Values the station lacks get no row. The rows are also kept as text in m_rows, in the
 * order shown.
 */
#include "ui/shakemap/shakemap_station_popup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "hazard/shakemap_palette.h"
#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/shakemap/shakemap_class_badge.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

ShakemapStationPopup::ShakemapStationPopup(const ShakemapStation& station, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shakemapStationPopup"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // Without an intensity there is no badge and the names take the whole header. The tests here
    // and below ask whether a value is present, so a measured 0 is still shown.
    if (station.mmi) {
        header->addWidget(new ShakemapClassBadge(shakemap::mmiClass(*station.mmi),
                                                 {QSize(44, 38), 10, 18, false}, this));
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* title = detailText(station.title(), colors.onSurface, 16, this, true, true);
    title->setObjectName(QStringLiteral("title"));
    names->addWidget(title);
    names->addWidget(
        detailText(station.kind == ShakemapStationKind::seismic ? texts.sSeismic() : texts.sDyfi(),
                   colors.onSurfaceVariant, 12, this));
    header->addLayout(names, 1);
    column->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kLabelColumn);
    // Each call adds its pair at rowCount(), below the rows so far, so skipped values leave no
    // gaps. The label's fixed width keeps the values aligned in one column.
    const auto addRow = [&](const QString& label, const QString& value) {
        const int row = grid->rowCount();
        QLabel* key = detailText(label, colors.onSurfaceVariant, 13, this);
        key->setFixedWidth(kLabelColumn);
        grid->addWidget(key, row, 0);
        grid->addWidget(detailText(value, colors.onSurface, 13, this, false, true), row, 1);
        m_rows.append(label + QStringLiteral(": ") + value);
    };
    if (station.mmi) {
        addRow(texts.sMmi(), formatting::fixedDecimals(*station.mmi, 1));
    }
    if (station.pga) {
        // Here %g is a unit, percent of gravity, appended as plain text and not a format
        // directive.
        addRow(QStringLiteral("PGA"), shakemap_map_page::fmt(*station.pga) + QStringLiteral(" %g"));
    }
    if (station.pgv) {
        addRow(QStringLiteral("PGV"),
               shakemap_map_page::fmt(*station.pgv) + QStringLiteral(" cm/s"));
    }
    if (station.distance) {
        // Rounded to whole kilometres with halves going up: 12.4 gives "12 km" and 12.5 gives "13
        // km".
        addRow(texts.sDistance(),
               QString::number(std::round(*station.distance), 'f', 0) + QStringLiteral(" km"));
    }
    if (station.network) {
        addRow(texts.sNetwork(), *station.network);
    }
    if (station.responses) {
        addRow(texts.sResponses(), QString::number(*station.responses));
    }
    column->addLayout(grid);
    // The warning stands under the grid and is not part of m_rows.
    if (station.flagged) {
        QLabel* flagged = detailText(texts.sFlagged(), colors.error, 13, this);
        flagged->setObjectName(QStringLiteral("flagged"));
        column->addWidget(flagged);
    }
}

}  // namespace varnek
