/*
 * Builds the texts for an earthquake report and paints its map marker. labelText and tooltipText
 * only read the report and leave out what it lacks, while paint takes a finished label string and
 * knows nothing of reports. All sizes are in the painter's own units, and the painter's state is
 * put back afterwards.
 */
#include "map/layers/bulletins/quake_info_marker.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "theme/app_font.h"

namespace varnek::quake_info_marker {

namespace {

constexpr double kRingSize = 18.0;
constexpr double kRingBorderWidth = 1.5;
constexpr double kDotSize = 6.0;
constexpr double kGap = 2.0;
constexpr double kLabelPadX = 6.0;
constexpr double kLabelPadY = 2.0;
constexpr double kLabelRadius = 6.0;
constexpr qsizetype kTooltipAreas = 8;
// The colours are written as 0xAARRGGBB, so the leading D9 is an alpha of 217 of 255, about 85 %
// opaque, and the map shows through slightly.
const QColor kRingFill = QColor::fromRgba(0xD90C1725);
const QColor kInk = QColor::fromRgba(0xFFB8C7DC);
const QColor kLabelFill = QColor::fromRgba(0xE60B1422);
const QColor kLabelBorder = QColor::fromRgba(0x66B8C7DC);

QFont quakeInfoLabelFont() {
    QFont font = withAppFont(QGuiApplication::font());
    font.setPixelSize(9);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

QString labelText(const JmaXmlReport& report) {
    QStringList parts;
    // Tests whether a magnitude is present, not its value: a reported 0 still gives "M0.0", and 6
    // gives "M6.0".
    if (report.magnitude) {
        parts.append(u'M' + QString::number(*report.magnitude, 'f', 1));
    }
    if (!report.maxIntensity.isEmpty()) {
        parts.append(QStringLiteral("最大") + report.maxIntensity);
    }
    return parts.isEmpty() ? QStringLiteral("地震情報") : parts.join(QStringLiteral(" · "));
}

QString tooltipText(const JmaXmlReport& report) {
    QStringList lines{report.title};
    if (!report.headline.isEmpty()) {
        lines.append(report.headline);
    }
    if (!report.areas.isEmpty()) {
        lines.append(report.areas.mid(0, kTooltipAreas).join(QStringLiteral("、")));
    }
    return lines.join(u'\n');
}

void paint(QPainter& painter, const QRectF& box, const QString& label) {
    const QFont font = quakeInfoLabelFont();
    const QFontMetricsF metrics(font);
    const double labelHeight = metrics.height() + 2 * kLabelPadY;
    const double textRoom = box.width() - 2 * kLabelPadX;
    // Shortened before the label is measured, so the label box hugs the text really shown. In a
    // box 132 wide, 120 remain for text.
    const QString shown = metrics.elidedText(label, Qt::ElideRight, textRoom);
    const double labelWidth = metrics.horizontalAdvance(shown) + 2 * kLabelPadX;
    // Ring, gap and label are centred as one column: with a font height of 11 the label is 15
    // high, the column 18 + 2 + 15 = 35, and in a box 58 high it starts 11.5 below the top.
    const double top = box.center().y() - (kRingSize + kGap + labelHeight) / 2;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(box.center().x() - kRingSize / 2, top, kRingSize, kRingSize);
    painter.setPen(QPen(kInk, kRingBorderWidth));
    painter.setBrush(kRingFill);
    // A pen straddles its path, so moving the path in by half the 1.5 border keeps the ring's
    // outer edge at 18.
    const double inset = kRingBorderWidth / 2;
    painter.drawEllipse(ring.adjusted(inset, inset, -inset, -inset));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(ring.center(), kDotSize / 2, kDotSize / 2);

    const QRectF labelBox(box.center().x() - labelWidth / 2, ring.bottom() + kGap, labelWidth,
                          labelHeight);
    painter.setPen(QPen(kLabelBorder, 1.0));
    painter.setBrush(kLabelFill);
    painter.drawRoundedRect(labelBox.adjusted(0.5, 0.5, -0.5, -0.5), kLabelRadius, kLabelRadius);
    // This must be the font the metrics were taken from, or the text would no longer fit the label
    // box.
    painter.setFont(font);
    painter.setPen(kInk);
    painter.drawText(labelBox, Qt::AlignCenter, shown);
    painter.restore();
}

}  // namespace varnek::quake_info_marker
