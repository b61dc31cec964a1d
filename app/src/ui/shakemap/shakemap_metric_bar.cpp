/*
 * Lays out one chip per value of the metric enum in a scroll area without visible scroll bars and
 * turns each chip's click into the chosen signal. The selection is set from the constructor's
 * argument; the bar's click handler only reports and does not move it.
 */
#include "ui/shakemap/shakemap_metric_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include "io/enum_names.h"
#include "texts/sm_str.h"
#include "ui/detail/choice_chip.h"

namespace varnek {

ShakemapMetricBar::ShakemapMetricBar(ShakemapMetric selected, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("metricBar"));
    setFixedHeight(kHeight);
    const SmStr texts = SmStr::of(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const ShakemapMetric metric : enumValues<ShakemapMetric>()) {
        auto* chip = new ChoiceChip(label(metric).toString(), strip);
        chip->setObjectName(QStringLiteral("metric:") + enumName(metric).toString());
        chip->setToolTip(texts.metricName(metric));
        chip->setSelected(metric == selected);
        connect(chip, &QAbstractButton::clicked, this, [this, metric] { Q_EMIT chosen(metric); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    // The strip is resized to at least the viewport's width, and this stretch takes up what is
    // left over, so the chips stay together at the start.
    row->addStretch(1);
    scroll->setWidget(strip);
    outer->addWidget(scroll);
}

// Chips are found by position, so the metric's enumerators must count up from 0 in the order
// enumValues() lists them. An index outside the list gives null.
ChoiceChip* ShakemapMetricBar::chip(ShakemapMetric metric) const {
    return m_chips.value(qsizetype(metric));
}

}  // namespace varnek
