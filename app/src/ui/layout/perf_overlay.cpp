/*
 * Paints a small card with frame statistics in the top right corner, over whatever lies below.
 * Each change signalled by FrameStats schedules a repaint; paintEvent then has card() turn the
 * current numbers into two lines and a colour, and measures those lines to size the box.
 */
#include "ui/layout/perf_overlay.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "l10n/app_localizations_delegate.h"
#include "monitoring/frame_stats.h"
#include "theme/app_font.h"

namespace varnek {

namespace {

constexpr int kMargin = 8;
constexpr int kPadding = 8;
constexpr int kLineGap = 2;
constexpr double kRadius = 8;

// Monospaced first, so that the digits keep their width as they change.
QFont cardFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    QStringList families{QStringLiteral("DejaVu Sans Mono"),
                         QStringLiteral("Noto Sans Mono CJK SC")};
    // The application's own fonts come last, for characters the monospaced ones lack.
    families.append(appFontFamilies());
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

}  // namespace

PerfOverlay::PerfOverlay(FrameStats& stats, QWidget* parent) : QWidget(parent), m_stats(stats) {
    // The overlay must not take clicks meant for the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_stats, &FrameStats::changed, this, qOverload<>(&QWidget::update));
}

QString PerfOverlay::hzText(double hz) {
    // NaN, infinity, zero and negative rates all count as unknown.
    if (!std::isfinite(hz) || hz <= 0) {
        return QStringLiteral("-- Hz");
    }
    const double rounded = std::round(hz);
    // Rates close to a whole number drop the decimal: 59.97 is 0.03 away and reads "60 Hz", while
    // 59.94 is 0.06 away and reads "59.9 Hz".
    if (std::abs(hz - rounded) < 0.05) {
        return QString::number(rounded, 'f', 0) + QStringLiteral(" Hz");
    }
    return oneDecimal(hz) + QStringLiteral(" Hz");
}

PerfOverlay::Card PerfOverlay::card(const FrameStats& stats) {
    // The colour rates the frame rate against the display's own: at 60 Hz, 55 FPS gives 0.92 and
    // green, 45 gives 0.75 and amber, 30 gives 0.5 and red. An unknown refresh rate avoids the
    // division, yields 0 and so ends up red.
    const double ratio = stats.refreshHz() > 0 ? stats.fps() / stats.refreshHz() : 0;
    QColor color(0xFF6B6B);
    if (ratio >= 0.9) {
        color = QColor(0x7BE495);
    } else if (ratio >= 0.7) {
        color = QColor(0xFFC857);
    }
    QString headline;
    // Without a renderer label the separator is left out too.
    if (!stats.rendererLabel().isEmpty()) {
        headline = stats.rendererLabel() + QStringLiteral(" · ");
    }
    headline += oneDecimal(stats.fps()) + QStringLiteral(" FPS · ") + hzText(stats.refreshHz());
    const QString detail = oneDecimal(stats.avgTotalMs()) + QStringLiteral(" ms  UI ") +
                           oneDecimal(stats.avgBuildMs()) + QStringLiteral(" / GPU ") +
                           oneDecimal(stats.avgRasterMs()) + QStringLiteral(" · P95 ") +
                           oneDecimal(stats.p95TotalMs()) +
                           gS()->perfJankCount(QString::number(stats.jankCount()));
    return Card{headline, color, detail};
}

void PerfOverlay::paintEvent(QPaintEvent*) {
    const Card lines = card(m_stats);
    const QFont headlineFont = cardFont(12, QFont::Bold);
    const QFont detailFont = cardFont(10, QFont::Normal);
    const QFontMetrics headlineMetrics(headlineFont);
    const QFontMetrics detailMetrics(detailFont);
    // The longer line sets the width, so neither is cut off.
    const int textWidth = std::max(headlineMetrics.horizontalAdvance(lines.headline),
                                   detailMetrics.horizontalAdvance(lines.detail));
    const int textHeight = headlineMetrics.height() + kLineGap + detailMetrics.height();
    // Placed from the right edge: in a widget 400 wide with text 200 wide, the box starts at 176,
    // is 216 wide and ends 8 short of the edge.
    const QRect box(width() - kMargin - textWidth - 2 * kPadding, kMargin, textWidth + 2 * kPadding,
                    textHeight + 2 * kPadding);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(QColor(0, 0, 0, 166));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    // Takes the padding off again, leaving exactly the measured text area for both lines.
    const QRect text = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    painter.setFont(headlineFont);
    painter.setPen(lines.headlineColor);
    painter.drawText(QRect(text.left(), text.top(), text.width(), headlineMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, lines.headline);
    painter.setFont(detailFont);
    painter.setPen(QColor(0xC8, 0xCC, 0xD2));
    painter.drawText(QRect(text.left(), text.top() + headlineMetrics.height() + kLineGap,
                           text.width(), detailMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, lines.detail);
}

}  // namespace varnek
