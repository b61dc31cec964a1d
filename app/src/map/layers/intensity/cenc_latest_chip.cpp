/*
 * Builds the map marker for a report's epicentre. epicentreMarker() settles the chip's text and
 * accent through chipText() and accentFor(), then stores both in the marker's paint function, so
 * later paints need neither the event nor the language. paintCencEpicentre() draws from that
 * stored look and the box it is handed.
 */
#include "map/layers/intensity/cenc_latest_chip.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

#include <algorithm>

#include "hazard/cenc_palette.h"
#include "products/cenc_event.h"
#include "theme/app_font.h"
#include "theme/material_icons.h"

namespace varnek::cenc_latest_chip {

namespace {

constexpr double kCencChipPaddingX = 6.0;
constexpr double kCencChipPaddingY = 3.0;
constexpr double kCencChipRadius = 6.0;
constexpr double kCencChipBorderOpacity = 0.5;
const QColor kCencChipSurface(0x12, 0x14, 0x16, 0xD0);

struct CencChipLook {
    QString text;
    QColor accent;
};

// In a box 72 high the centred 18 px icon covers y 27 to 45, so kChipTop = 47 leaves 2 px between
// icon and chip. A new marker height or icon size moves the icon but not the chip.
void paintCencEpicentre(QPainter& painter, const QRectF& box, const CencChipLook& look) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF iconBox(box.center() - QPointF(kIconSize / 2.0, kIconSize / 2.0),
                         QSizeF(kIconSize, kIconSize));
    material_icons::paint(painter, iconBox, u"adjust", kIconSize, look.accent);

    QFont font = withAppFont(QGuiApplication::font());
    font.setBold(true);
    font.setPixelSize(int(kChipFontSize));
    const QFontMetricsF metrics(font);
    const double maxTextWidth = box.width() - 2.0 * kCencChipPaddingX;
    const QString shown = metrics.elidedText(look.text, Qt::ElideRight, maxTextWidth);
    // In a 180 wide box the text gets at most 168, and the padding brings the chip back to 180;
    // the min caps it at the box.
    const double width =
        std::min(box.width(), metrics.horizontalAdvance(shown) + 2.0 * kCencChipPaddingX);
    const double height = metrics.height() + 2.0 * kCencChipPaddingY;
    const QRectF chip(box.center().x() - width / 2.0, box.top() + kChipTop, width, height);
    QColor border = look.accent;
    border.setAlphaF(kCencChipBorderOpacity);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(kCencChipSurface);
    // Inset by half the 1 px pen, so the stroke stays inside the chip's rectangle.
    painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), kCencChipRadius, kCencChipRadius);
    painter.setFont(font);
    painter.setPen(look.accent);
    painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace

QColor accentFor(qint64 maxDegree) {
    if (maxDegree < 1) {
        return QColor::fromRgba(kPaleAccent);
    }
    // The min comes before the cast: degree 15 becomes 12, and a huge value cannot wrap around in
    // the int.
    return cenc_palette::cencAccentForDegree(static_cast<int>(std::min<qint64>(maxDegree, 12)));
}

// With neither a magnitude nor a degree above 0 the text is just "CENC", without a separator.
QString chipText(const CencEvent& event, qint64 maxDegree, TextLanguage language) {
    QStringList parts{QStringLiteral("CENC")};
    if (event.magnitude) {
        parts.append(event.magnitudeText());
    }
    if (maxDegree > 0) {
        const QString label =
            cenc_palette::cencDegreeLabel(static_cast<int>(std::min<qint64>(maxDegree, 12)));
        parts.append(inLanguage(language, QStringLiteral("最高 %1 度"),
                                QStringLiteral("Maximum degree %1"), QStringLiteral("最大 %1 度"),
                                QStringLiteral("최고 %1 도"))
                         .arg(label));
    }
    return parts.join(QStringLiteral(" · "));
}

// An empty place still takes its line, since join() keeps empty parts.
QString chipTooltip(const CencEvent& event, const QString& place, TextLanguage language) {
    static constexpr LocalizedText kTitle{u"烈度速报", u"CENC intensity report", u"烈度速報",
                                          u"CENC 진도 속보"};
    return QStringList{kTitle.in(language).toString(), place, event.fullTimeText()}.join(
        QLatin1Char('\n'));
}

MapMarker epicentreMarker(const CencEvent& event, const QString& place, qint64 maxDegree,
                          TextLanguage language, std::function<void()> onTap) {
    const CencChipLook look{chipText(event, maxDegree, language), accentFor(maxDegree)};
    // Filled by position, so the values must follow the order of MapMarker's fields. The paint
    // function copies look because it runs after this function has returned.
    return {
        LatLng{event.latitude, event.longitude},
        QSizeF(kMarkerWidth, kMarkerHeight),
        [look](QPainter& painter, const QRectF& box) { paintCencEpicentre(painter, box, look); },
        chipTooltip(event, place, language),
        look.text,
        std::move(onTap)};
}

}  // namespace varnek::cenc_latest_chip
