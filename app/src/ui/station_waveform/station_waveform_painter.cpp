/*
 * Turns a list of seconds of samples into a trace on a QPainter canvas. paint draws the zero line
 * and guides, then the ticks, then the wave, so that the wave lies on top; paintWave answers the
 * full scale it chose, which the corner label drawn last needs. The history is kept as a QList
 * that shares its buffer with other copies, and shouldRepaint relies on that to notice a changed
 * list without comparing samples.
 */
#include "ui/station_waveform/station_waveform_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "theme/app_font.h"
#include "theme/app_theme.h"

namespace varnek {

namespace {

constexpr double kLabelFontPx = 10.0;
constexpr double kTickLabelWidth = 52.0;
// A tick label keeps this much room from its left edge, so it never touches the canvas edge.
constexpr double kTickLabelRoom = 56.0;

// A number to three significant digits as a JavaScript engine writes it: fixed decimals, or an
// exponent from 1000 on ("1.23e+3").
QString threeSignificantDigits(double value) {
    // The exponent of the value as rounded, so that 999.6 counts as 1.00e+3.
    const QString scientific = QString::number(value, 'e', 2);
    // 999.6 gives "1.00e+03": the part after the e reads as 3, so the answer is "1.00e+3", without
    // the padding zero Qt writes.
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    if (exponent >= 3 || exponent < -6) {
        return scientific.left(e) + QStringLiteral("e") +
               (exponent < 0 ? QString() : QStringLiteral("+")) + QString::number(exponent);
    }
    // The exponent is at most 2 here, so the number of decimals is never negative: 0.5 has
    // exponent -1 and gets three, "0.500"; 123.4 gets none, "123".
    return QString::number(value, 'f', 2 - exponent);
}

}  // namespace

StationWaveformPainter::StationWaveformPainter(QList<SynthSecond> history, QColor waveColor,
                                               QColor gridColor, QColor textColor)
    : m_history(std::move(history)),
      m_waveColor(waveColor),
      m_gridColor(gridColor),
      m_textColor(textColor) {}

QString StationWaveformPainter::fullScaleLabel(double fullScale) {
    return QStringLiteral("±") + threeSignificantDigits(fullScale) + QStringLiteral(" gal");
}

// Compares the identity of the buffer, not its samples. Both painters hold a copy, so a buffer at
// an equal address can't have been freed and reused, and writing to a shared list elsewhere moves
// that list to a new buffer. Equal samples in two separate buffers count as a change.
bool StationWaveformPainter::shouldRepaint(const StationWaveformPainter& previous) const {
    // Copies of one list share their data until one of them changes.
    const bool sameHistory = previous.m_history.constData() == m_history.constData() &&
                             previous.m_history.size() == m_history.size();
    return !(sameHistory && previous.m_waveColor == m_waveColor &&
             previous.m_gridColor == m_gridColor && previous.m_textColor == m_textColor);
}

void StationWaveformPainter::paint(QPainter& painter, QSizeF size) const {
    const double width = size.width();
    const double height = size.height();
    // Written as !(width > 0.0) so that NaN is refused too: a comparison with NaN is false.
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        return;
    }
    const double margin = height >= kMarginFromHeight ? kMargin : 0.0;
    const QRectF plot(0.0, margin, width, height - 2.0 * margin);
    const double centre = height / 2.0;

    painter.save();
    painter.setClipRect(QRectF(0.0, 0.0, width, height));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_gridColor, 1.0));
    painter.drawLine(QPointF(0.0, centre), QPointF(width, centre));
    // The full scale spans half the plot on each side of zero, so a quarter of its height marks
    // half the full scale.
    const double guide = plot.height() / 4.0;
    painter.setPen(QPen(withOpacity(m_gridColor, 0.5), 0.5));
    painter.drawLine(QPointF(0.0, centre - guide), QPointF(width, centre - guide));
    painter.drawLine(QPointF(0.0, centre + guide), QPointF(width, centre + guide));

    if (!m_history.isEmpty()) {
        const bool labels = margin > 0.0;
        paintTimeTicks(painter, width, plot, labels);
        const double fullScale = paintWave(painter, width, plot);
        if (labels) {
            // Each corner label gets half the width less 4 px, so the two can't overlap. At a
            // width of 8 px or less nothing remains and drawText returns at once.
            const double labelWidth = std::max(0.0, width / 2.0 - 4.0);
            drawText(painter,
                     QStringLiteral("%1s / %2s")
                         .arg(m_history.size())
                         .arg(StationWaveformService::kMaxSeconds),
                     QPointF(4.0, 3.0), labelWidth, false);
            drawText(painter, fullScaleLabel(fullScale), QPointF(width - 4.0 - labelWidth, 3.0),
                     labelWidth, true);
        }
    }
    painter.restore();
}

double StationWaveformPainter::paintWave(QPainter& painter, double width,
                                         const QRectF& plot) const {
    const qsizetype count = m_history.size();
    // Rounded up so that a second cut by the left edge still counts: a width of 10 px gives 3
    // seconds, the oldest starting at x = -2.
    const qsizetype shown =
        std::min<qsizetype>(count, static_cast<qsizetype>(std::ceil(width / kSecondWidth)));
    QList<QPointF> points;  // x and the value in gal
    points.reserve(shown * SynthSecond::kSamples);
    double largest = 0.0;
    for (qsizetype i = shown; i >= 1; --i) {
        const SynthSecond& second = m_history[count - i];
        for (int j = 0; j < SynthSecond::kSamples; ++j) {
            const double x = width - kSecondWidth * double(i) + j / kSecondWidth;
            // Samples off the canvas are dropped before the maximum is taken, so a peak that has
            // moved out on the left no longer shrinks the trace.
            if (x < 0.0 || x > width) {
                continue;
            }
            const double value = second.samples[j];
            points.append(QPointF(x, value));
            // A NaN or infinite sample stays in the list to mark a gap but must not set the scale,
            // where infinity would flatten the rest.
            if (std::isfinite(value)) {
                largest = std::max(largest, std::abs(value));
            }
        }
    }
    // The largest value reaches 90% of the half height: a peak of 9 gal gives a full scale of 10.
    // A peak of 0.3 would give 0.33 and is raised to 0.5, which also keeps an all-zero trace from
    // dividing by zero.
    const double fullScale = std::max(kMinFullScale, largest / 0.9);

    const double centre = plot.center().y();
    const double half = plot.height() / 2.0;
    QPainterPath path;
    bool broken = true;
    for (const QPointF& point : points) {
        // The line breaks at a gap instead of bridging it. A lone finite sample between two gaps
        // is only a moveTo and leaves no mark.
        if (!std::isfinite(point.y())) {
            broken = true;
            continue;
        }
        // y grows downwards, hence the minus: 4.5 gal at a full scale of 10 and a half height of
        // 50 px lies 22.5 px above the centre.
        const QPointF at(point.x(), centre - point.y() / fullScale * half);
        if (broken) {
            path.moveTo(at);
            broken = false;
        } else {
            path.lineTo(at);
        }
    }
    QPen pen(m_waveColor, 1.2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return fullScale;
}

// Needs a non-empty history, which paint checks. The lines stand still, 120 px apart from the
// right edge, while their times advance with the newest second: at a width of 240 and 12:00:00, x
// = 120 is 11:59:30.
void StationWaveformPainter::paintTimeTicks(QPainter& painter, double width, const QRectF& plot,
                                            bool labels) const {
    const QDateTime newest = m_history.last().time.toUTC();
    for (qint64 offset = 0; double(offset) <= width / kSecondWidth; offset += kTickEverySeconds) {
        const double x = width - kSecondWidth * double(offset);
        // Set anew for each tick because drawText leaves the text colour in the painter's pen.
        painter.setPen(QPen(withOpacity(m_gridColor, 0.4), 0.5));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (!labels) {
            continue;
        }
        const bool newestTick = offset == 0;
        const double left = newestTick ? width - kTickLabelRoom : x + 3.0;
        // A label that doesn't fit is left out while its line stays; below a width of 56 px this
        // drops the newest label too.
        if (left < 0.0 || left + kTickLabelRoom > width) {
            continue;
        }
        drawText(painter, newest.addSecs(-offset).toString(QStringLiteral("HH:mm:ss")),
                 QPointF(left, plot.bottom() + 2.0), kTickLabelWidth, newestTick);
    }
}

void StationWaveformPainter::drawText(QPainter& painter, const QString& text, const QPointF& at,
                                      double width, bool alignRight) const {
    if (width <= 0.0) {
        return;
    }
    QFont font = withAppFont(QFont());
    font.setPixelSize(static_cast<int>(kLabelFontPx));
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    painter.setFont(font);
    painter.setPen(m_textColor);
    painter.drawText(QRectF(at.x(), at.y(), width, metrics.height()),
                     (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, shown);
}

}  // namespace varnek
