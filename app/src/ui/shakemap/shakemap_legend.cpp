/*
 * Draws the key to the map's colours: ten class cells for MMI, or a logarithmic colour bar with
 * ticks for the other metrics. ShakemapLegend chooses between the two scales at construction and
 * puts the metric name and, if known, the peak above them. Each scale then paints itself from its
 * stored class or metric. The shakemap_legend functions supply the units, the peak wording and the
 * tick positions, so the painting code holds none of those rules.
 */
#include "ui/shakemap/shakemap_legend.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "hazard/shakemap_palette.h"
#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/detail/raised_card.h"
#include "ui/shakemap/shakemap_class_badge.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kMmiCellGap = 1;
constexpr double kMmiCellRadius = 5;
constexpr int kLegendScaleFontPx = 11;  // 10.5 px
constexpr int kLegendPlasmaStops = 9;
constexpr std::array<double, 4> kLegendTickValues{0.1, 1, 10, 100};

QFont legendScaleFont(QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(kLegendScaleFontPx);
    font.setWeight(weight);
    return font;
}

// With no decimals 0.1 would read "0", so values below 1 use the general format; 10 gives "10".
QString legendTickText(double value) {
    return value < 1 ? QString::number(value) : QString::number(value, 'f', 0);
}

}  // namespace

// MMI is a class scale without a unit; every metric other than MMI and PGV falls to the percent of
// g.
QString shakemap_legend::unit(ShakemapMetric metric) {
    switch (metric) {
        case ShakemapMetric::mmi:
            return {};
        case ShakemapMetric::pgv:
            return QStringLiteral("cm/s");
        default:
            return QStringLiteral("%g");
    }
}

// For MMI the text joins the Roman class, the value with one decimal and the words for how that
// class feels; the other metrics show just the number and its unit.
QString shakemap_legend::peakText(const SmStr& texts, ShakemapMetric metric, double peak) {
    if (metric != ShakemapMetric::mmi) {
        return texts.peakLabel(shakemap_map_page::fmt(peak) + u' ' + unit(metric));
    }
    const int mmiClass = shakemap::mmiClass(peak);
    return texts.peakLabel(shakemap::mmiRoman(mmiClass).toString() + QStringLiteral(" · ") +
                           formatting::fixedDecimals(peak, 1)) +
           QStringLiteral(" · ") + texts.mmiFeel(mmiClass);
}

// Gives the left edge of a tick's box on an axis that starts at 0.1, where log10 + 1 is 0. PGV
// spans 3 decades, up to 100; the others span 3.3, up to about 200. For PGV a value of 10 in a row
// 300 wide gives t = 2 / 3, so the box is centred on x = 200.
double shakemap_legend::tickLeft(ShakemapMetric metric, double value, double rowWidth) {
    const double decades = metric == ShakemapMetric::pgv ? 3.0 : 3.3;
    const double t = std::clamp((std::log10(value) + 1) / decades, 0.0, 1.0);
    const double box = ShakemapLogScale::kTickBox;
    // Keeps the box inside the row. The inner max covers a row narrower than the box, since
    // std::clamp needs an upper bound not below the lower one.
    return std::clamp(t * rowWidth - box / 2, 0.0, std::max(0.0, rowWidth - box));
}

ShakemapMmiScale::ShakemapMmiScale(std::optional<int> mmiClass, QWidget* parent)
    : QWidget(parent), m_class(mmiClass) {
    setObjectName(QStringLiteral("mmiScale"));
    setFixedHeight(kHeight);
}

// Classes above the reached one are dimmed: with class 6, cells 7 to 10. Without a class all cells
// keep full opacity.
double ShakemapMmiScale::cellOpacity(int c) const {
    return m_class && c > *m_class ? kDimmedOpacity : 1.0;
}

void ShakemapMmiScale::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cell = width() / 10.0;
    for (int c = 1; c <= 10; ++c) {
        // An empty m_class equals no number, so no cell is marked then.
        const bool chosen = m_class == c;
        // At a width of 300 each cell is 30 wide, so class 6 starts at 5 * 30 + 1 = 151 and is 28
        // wide, leaving 2 px between neighbours.
        const QRectF box((c - 1) * cell + kMmiCellGap, 0.5, cell - 2 * kMmiCellGap, height() - 1.0);
        // Set before the fill, border and numeral, so all three fade together; each pass sets it
        // anew.
        painter.setOpacity(cellOpacity(c));
        painter.setBrush(shakemap_palette::mmiFill(c));
        painter.setPen(chosen ? QPen(colors.onSurface, 2.0)
                              : QPen(withOpacity(colors.outline, 0.6), 0.8));
        // The chosen cell's pen is 2 px wide, so insetting by 1 keeps the border within the cell's
        // box.
        painter.drawRoundedRect(chosen ? box.adjusted(1, 1, -1, -1) : box, kMmiCellRadius,
                                kMmiCellRadius);
        painter.setFont(legendScaleFont(chosen ? QFont::Black : QFont::DemiBold));
        painter.setPen(shakemapClassInk(c));
        painter.drawText(box, Qt::AlignCenter, shakemap::mmiRoman(c).toString());
    }
}

ShakemapLogScale::ShakemapLogScale(ShakemapMetric metric, QWidget* parent)
    : QWidget(parent), m_metric(metric) {
    setObjectName(QStringLiteral("logScale"));
    // Bar, a gap of 4 and the tick row; sizeHint and the tick position in paintEvent use the same
    // sum and must change with it.
    setFixedHeight(kBarHeight + 4 + kTickRowHeight);
}

QSize ShakemapLogScale::sizeHint() const {
    return {240, kBarHeight + 4 + kTickRowHeight};
}

void ShakemapLogScale::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), 0);
    for (int i = 0; i < kLegendPlasmaStops; ++i) {
        // Dividing by 8 puts stops at both ends, with i = 4 at 0.5; the gradient blends between
        // the nine sampled colours.
        const double t = double(i) / (kLegendPlasmaStops - 1);
        gradient.setColorAt(t, QColor::fromRgb(shakemap_palette::plasmaRgb(t)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, width(), kBarHeight), kBarHeight / 2.0, kBarHeight / 2.0);
    painter.setFont(legendScaleFont(QFont::Normal));
    painter.setPen(colors.onSurfaceVariant);
    const double top = kBarHeight + 4;
    for (const double value : kLegendTickValues) {
        const QRectF box(shakemap_legend::tickLeft(m_metric, value, width()), top, kTickBox,
                         kTickRowHeight);
        painter.drawText(box, Qt::AlignCenter, legendTickText(value));
    }
    // The unit shares the tick row, aligned to its right end.
    painter.drawText(QRectF(0, top, width(), kTickRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     shakemap_legend::unit(m_metric));
}

ShakemapLegend::ShakemapLegend(ShakemapMetric metric, std::optional<double> peak, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legend"));
    const SmStr texts = SmStr::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* name = new ClampedText(texts.metricName(metric), TextRole::titleSmall,
                                 ClampedText::Ink::normal, 1, this);
    name->setBold(true);
    head->addWidget(name);
    head->addStretch(1);
    // Without a peak the heading shows only the metric name, and the MMI scale below gets no class
    // to mark.
    if (peak) {
        m_peakText = shakemap_legend::peakText(texts, metric, *peak);
        auto* peakLine =
            new ClampedText(m_peakText, TextRole::labelSmall, ClampedText::Ink::muted, 1, this);
        peakLine->setObjectName(QStringLiteral("peak"));
        head->addWidget(peakLine);
    }
    column->addLayout(head);
    // The early return keeps the log scale and its hint out of the MMI legend.
    if (metric == ShakemapMetric::mmi) {
        column->addWidget(new ShakemapMmiScale(
            peak ? std::optional(shakemap::mmiClass(*peak)) : std::nullopt, this));
        return;
    }
    column->addWidget(new ShakemapLogScale(metric, this));
    column->addWidget(new ClampedText(texts.legendTipLog(), TextRole::labelSmall,
                                      ClampedText::Ink::muted, 2, this));
}

void ShakemapLegend::paintEvent(QPaintEvent*) {
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, 0.94), 14);
}

}  // namespace varnek
