/*
 * Draws three component lines on a shared grid with small corner labels. The base class owns the
 * snapshot and the whole paint routine; a subclass supplies only the label texts and the finished
 * polylines for a given size. A new snapshot only schedules a repaint, and the painting then asks
 * the subclass for traces and labels. Both of these call the subclass's scale(), so the figure
 * printed in the corner is the one the lines were divided by. Series, polylines and colours are
 * matched by index, in the order north, east, up.
 */
#include "ui/local_station/local_station_charts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "theme/app_font.h"

namespace varnek {

namespace {

const QColor kChartGround(0x0B, 0x0F, 0x14);
// The fourth number is the opacity out of 255: 18 is about 7 %, and the centre line's 48 about 19
// %.
const QColor kGridLine(255, 255, 255, 18);
const QColor kCentreLine(255, 255, 255, 48);
const QColor kLabelInk(0x8B, 0x94, 0x9E);
// Six divisions make a vertical line stand for 1 s on the 6 s waveform and for 5 Hz on the 30 Hz
// spectrum.
constexpr int kChartGridDivisions = 6;
constexpr double kTraceWidth = 1.2;
constexpr int kLabelPixels = 9;
constexpr double kLabelInset = 4;
// The waveform's largest value reaches this share of the height above or below the centre.
constexpr double kWaveReach = 0.42;
// The spectrum's largest bin reaches this share of the height.
constexpr double kSpectrumReach = 0.86;
// These floors keep the divisor above zero and stop faint noise from filling the chart. With a
// largest value of 0.2 gal the waveform is still divided by 1, so it reaches only 0.2 × 0.42,
// about 8 % of the height.
constexpr double kLeastWaveScale = 1;
constexpr double kLeastSpectrumScale = 0.01;

// The spectra with their frequency axis, in the order north, east, up.
std::array<const QList<double>*, 3> spectra(const LocalStationSnapshot& snapshot) {
    // The pointers lead into the caller's snapshot, so it must outlive them; do not pass a
    // temporary.
    return {&snapshot.spectrumNorth, &snapshot.spectrumEast, &snapshot.spectrumUp};
}

std::array<const QList<double>*, 3> waveforms(const LocalStationSnapshot& snapshot) {
    return {&snapshot.north, &snapshot.east, &snapshot.up};
}

// How many bins of a spectrum lie at or below the chart's top frequency.
qsizetype binsShown(const QList<double>& spectrum, const QList<double>& frequencies) {
    // The lists may differ in length; only bins that have both a value and a frequency count.
    const qsizetype bins = std::min(spectrum.size(), frequencies.size());
    qsizetype shown = 0;
    // Stops at the first frequency above the top, which relies on the axis being in ascending
    // order.
    while (shown < bins && frequencies[shown] <= LocalSpectrumChart::kTopHz) {
        ++shown;
    }
    return shown;
}

}  // namespace

const std::array<QColor, 3> LocalStationChart::kTraceColors{
    QColor(0x58, 0xA6, 0xFF), QColor(0x3F, 0xB9, 0x50), QColor(0xF2, 0xCC, 0x60)};

LocalStationChart::LocalStationChart(int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LocalStationChart::setSnapshot(LocalStationSnapshot snapshot) {
    // The snapshot is taken by value and moved in, so a caller that gives up its own copy pays for
    // no second one.
    m_snapshot = std::move(snapshot);
    update();
}

void LocalStationChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSizeF size = QSizeF(this->size());
    painter.fillRect(rect(), kChartGround);

    // Lines on pixel centres, so that they stay one pixel wide and sharp.
    painter.setPen(QPen(kGridLine, 1));
    for (int i = 0; i <= kChartGridDivisions; ++i) {
        // The last line would fall just outside the widget, so it is held back by a pixel: at
        // width 600 it lands on 599.5, not 600.5.
        const double x = std::min(size.width() * i / kChartGridDivisions, size.width() - 1) + 0.5;
        const double y = std::min(size.height() * i / kChartGridDivisions, size.height() - 1) + 0.5;
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    painter.setPen(QPen(kCentreLine, 1));
    // Height 230 gives 115.5 and height 210 gives 105.5, both the middle of a pixel row.
    const double centre = std::floor(size.height() / 2) + 0.5;
    painter.drawLine(QPointF(0, centre), QPointF(size.width(), centre));

    // Switched on only after the grid, whose straight lines would gain nothing from smoothing; the
    // slanted traces and the text need it.
    painter.setRenderHint(QPainter::Antialiasing);
    const std::array<QPolygonF, 3> lines = traces(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() < 2) {
            continue;
        }
        painter.setPen(
            QPen(kTraceColors[i], kTraceWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(lines[i]);
    }

    QFont font = withAppFont(QFont());
    font.setPixelSize(kLabelPixels);
    painter.setFont(font);
    painter.setPen(kLabelInk);
    const QRectF inside =
        QRectF(QPointF(), size)
            .adjusted(kLabelInset, kLabelInset - 1, -kLabelInset, -kLabelInset + 1);
    const Labels texts = labels();
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop, texts.topLeft);
    painter.drawText(inside, Qt::AlignRight | Qt::AlignTop, texts.topRight);
    painter.drawText(inside, Qt::AlignRight | Qt::AlignBottom, texts.bottomRight);
}

LocalWaveformChart::LocalWaveformChart(QWidget* parent) : LocalStationChart(kHeight, parent) {
    setObjectName(QStringLiteral("waveformChart"));
}

double LocalWaveformChart::scale() const {
    double largest = kLeastWaveScale;
    // One scale for all three components keeps their heights comparable with each other.
    for (const QList<double>* series : waveforms(snapshot())) {
        for (double value : *series) {
            largest = std::max(largest, std::abs(value));
        }
    }
    return largest;
}

LocalStationChart::Labels LocalWaveformChart::labels() const {
    // Designated initialisers must follow the order of the struct's members, hence bottomRight
    // before topRight. The time labels are fixed text and are not worked out from the number of
    // samples.
    return {.topLeft = QStringLiteral("0 s"),
            .bottomRight = QStringLiteral("6 s"),
            .topRight =
                QStringLiteral("±") + QString::number(scale(), 'f', 1) + QStringLiteral(" gal")};
}

std::array<QPolygonF, 3> LocalWaveformChart::traces(QSizeF size) const {
    const double amplitude = scale();
    std::array<QPolygonF, 3> lines;
    const auto series = waveforms(snapshot());
    for (std::size_t i = 0; i < series.size(); ++i) {
        const QList<double>& values = *series[i];
        // The last index is the divisor, so the final sample lands on the right edge. Holding it
        // at 1 or more avoids 0 / 0 for a single value.
        const double last = static_cast<double>(std::max<qsizetype>(values.size() - 1, 1));
        lines[i].reserve(values.size());
        for (qsizetype j = 0; j < values.size(); ++j) {
            // Screen y grows downwards, so the value is subtracted. At height 230 and scale 10, a
            // value of 10 lies at 115 - 96.6 = 18.4 and -10 at 211.6.
            lines[i].append(
                QPointF(static_cast<double>(j) * size.width() / last,
                        size.height() / 2 - values[j] / amplitude * kWaveReach * size.height()));
        }
    }
    return lines;
}

LocalSpectrumChart::LocalSpectrumChart(QWidget* parent) : LocalStationChart(kHeight, parent) {
    setObjectName(QStringLiteral("spectrumChart"));
}

double LocalSpectrumChart::scale() const {
    double largest = kLeastSpectrumScale;
    const QList<double>& frequencies = snapshot().frequencies;
    for (const QList<double>* spectrum : spectra(snapshot())) {
        // Only bins that will be drawn count, so a strong peak above 30 Hz cannot flatten the
        // visible part.
        const qsizetype shown = binsShown(*spectrum, frequencies);
        for (qsizetype j = 0; j < shown; ++j) {
            largest = std::max(largest, (*spectrum)[j]);
        }
    }
    return largest;
}

LocalStationChart::Labels LocalSpectrumChart::labels() const {
    return {.topLeft = QStringLiteral("0 Hz"),
            .bottomRight = QStringLiteral("30 Hz"),
            .topRight = QString::number(scale(), 'f', 2) + QStringLiteral(" gal")};
}

std::array<QPolygonF, 3> LocalSpectrumChart::traces(QSizeF size) const {
    const double amplitude = scale();
    const QList<double>& frequencies = snapshot().frequencies;
    std::array<QPolygonF, 3> lines;
    const auto series = spectra(snapshot());
    for (std::size_t i = 0; i < series.size(); ++i) {
        const QList<double>& spectrum = *series[i];
        const qsizetype shown = binsShown(spectrum, frequencies);
        lines[i].reserve(shown);
        for (qsizetype j = 0; j < shown; ++j) {
            // The upper bound holds already, as the scale is at least the largest of these same
            // bins; the lower one keeps a negative value on the baseline.
            const double share = std::clamp(spectrum[j] / amplitude, 0.0, 1.0);
            // The bin's own frequency sets x, so uneven spacing is drawn truly: 15 Hz at width 600
            // gives 300. At height 210 the largest bin lies at 210 - 180.6 = 29.4.
            lines[i].append(QPointF(frequencies[j] / kTopHz * size.width(),
                                    size.height() - kSpectrumReach * size.height() * share));
        }
    }
    return lines;
}

}  // namespace varnek
