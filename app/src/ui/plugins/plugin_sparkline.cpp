/*
 * Scales a list of numbers into a single line that fills a given area. The widget keeps the list
 * and passes it to the static paint on each paint event, so the same line can also be drawn on
 * another painter without a widget.
 */
#include "ui/plugins/plugin_sparkline.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace varnek {

namespace {

constexpr double kFlatRange = 1e-9;

}  // namespace

PluginSparkline::PluginSparkline(QList<double> history, QWidget* parent)
    : QWidget(parent), m_history(std::move(history)) {
    setObjectName(QStringLiteral("sparkline"));
}

void PluginSparkline::setHistory(const QList<double>& history) {
    // Compares the storage, not the numbers: a separate list with equal values still replaces this
    // one and repaints.
    if (history.isSharedWith(m_history)) {
        return;
    }
    m_history = history;
    update();
}

void PluginSparkline::paint(QPainter& painter, const QSizeF& size, const QList<double>& history) {
    const qsizetype count = history.size();
    if (count < 2) {
        return;
    }
    double min = history.first();
    double max = history.first();
    for (const double value : history) {
        // Comparisons with not-a-number are false, so it never moves either bound.
        if (value < min) {
            min = value;
        }
        if (value > max) {
            max = value;
        }
    }
    double range = max - min;
    if (std::abs(range) < kFlatRange) {
        // Avoids dividing by zero: values equal to min then land on the bottom edge.
        range = 1.0;
    }
    const double width = size.width();
    const double height = size.height();
    QPainterPath path;
    for (qsizetype i = 0; i < count; ++i) {
        // In an area of 100 by 20, the values 2, 4, 6 become (0, 20), (50, 10) and (100, 0); y
        // grows downwards, hence the subtraction.
        const QPointF point(double(i) * width / double(count - 1),
                            height - (history.at(i) - min) / range * height);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(kColor), kStrokeWidth));
    painter.drawPath(path);
    painter.restore();
}

void PluginSparkline::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paint(painter, QSizeF(size()), m_history);
}

}  // namespace varnek
