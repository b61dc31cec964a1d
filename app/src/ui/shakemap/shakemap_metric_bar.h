#pragma once

#include <QList>
#include <QWidget>

#include "products/shakemap.h"

namespace varnek {

class ChoiceChip;

// One chip per ground-motion metric in a row that scrolls sideways; the chip of the metric
// shown is selected. Any chip reports its metric, the selected one too, so that choosing the
// shown metric again reloads it.
class ShakemapMetricBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    explicit ShakemapMetricBar(ShakemapMetric selected, QWidget* parent = nullptr);

    ChoiceChip* chip(ShakemapMetric metric) const;

Q_SIGNALS:
    void chosen(varnek::ShakemapMetric metric);

private:
    QList<ChoiceChip*> m_chips;
};

}  // namespace varnek
