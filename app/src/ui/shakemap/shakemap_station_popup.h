#pragma once

#include <QStringList>
#include <QWidget>

#include "products/shakemap.h"

namespace varnek {

// One station's readings: its MMI badge (when it has an MMI), title and kind, a row per value it
// has, and the outlier note when ShakeMap excluded it.
class ShakemapStationPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelColumn = 96;

    explicit ShakemapStationPopup(const ShakemapStation& station, QWidget* parent = nullptr);

    // "label: value" of each row, in order.
    const QStringList& rows() const { return m_rows; }

private:
    QStringList m_rows;
};

}  // namespace varnek
