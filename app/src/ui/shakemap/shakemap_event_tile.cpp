/*
 * Paints one event as a card with a badge, a title, one or two detail lines and a chevron. The
 * constructor turns the event into finished strings and a badge look, so the event itself is not
 * kept and paintEvent only measures and draws. The alert dot is a child widget that resizeEvent
 * places, while paintEvent shortens the text to leave room for it, so both must count the same
 * offsets from the right edge. Badge colours are fixed at construction; the other colours and the
 * fonts are read from the theme at each paint.
 */
#include "ui/shakemap/shakemap_event_tile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include "hazard/shakemap_palette.h"
#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/shakemap/shakemap_class_badge.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kEventTilePadding = 12;
constexpr int kEventBadgeSize = 52;
constexpr qreal kEventBadgeRadius = 10;
constexpr qreal kShakemapTileRadius = 12;
constexpr int kEventChevronSize = 20;
constexpr int kTileLineGap = 2;
// Classes up to VIII have light fills; IX and X are dark reds.
constexpr int kLastOutlinedClass = 2;

QString tileDetails(const ShakemapEvent& event, const SmStr& texts) {
    return event.time.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")) +
           QStringLiteral(" · M") + formatting::fixedDecimals(event.magnitude, 1) +
           QStringLiteral(" · ") + texts.depthLabel(event.depth);
}

QString tileNotes(const ShakemapEvent& event, const SmStr& texts) {
    QStringList parts;
    // A missing count and a count of zero both leave the felt part out.
    if (event.felt && *event.felt > 0) {
        parts << texts.feltLabel(*event.felt);
    }
    if (event.tsunami) {
        parts << texts.tsunamiFlag();
    }
    // Joining no parts gives an empty string, which paintEvent takes as the sign to lay out one
    // small line instead of two.
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

ShakemapBadgeLook shakemapBadgeLook(const ShakemapEvent& event, const ColorScheme& colors) {
    const std::optional<int> mmiClass = event.maxMmiClass();
    if (!mmiClass) {
        return {QStringLiteral("—"), colors.surfaceContainerHighest, colors.onSurfaceVariant,
                std::nullopt};
    }
    ShakemapBadgeLook look{shakemap::mmiRoman(*mmiClass).toString(),
                           shakemap_palette::mmiFill(*mmiClass), shakemapClassInk(*mmiClass),
                           std::nullopt};
    if (*mmiClass <= kLastOutlinedClass) {
        look.outline = colors.outline;
    }
    return look;
}

// An empty place becomes the unknown-place text here, so the title and the accessible name are
// filled the same way. The theme is taken from the parent when there is one.
ShakemapEventTile::ShakemapEventTile(const ShakemapEvent& event, const QString& place,
                                     const SmStr& texts, QWidget* parent)
    : Pressable(parent),
      m_badge(shakemapBadgeLook(event, viewTheme(parent != nullptr ? *parent : *this)->colors)),
      m_title(place.isEmpty() ? texts.unknownPlace() : place),
      m_details(tileDetails(event, texts)),
      m_notes(tileNotes(event, texts)) {
    setObjectName(QStringLiteral("eventTile"));
    setAccessibleName(m_title);
    setAccessibleDescription(m_details);
    setFixedHeight(kHeight);
    // Without an alert m_alertDot stays null, which resizeEvent and paintEvent both test.
    if (event.alert) {
        m_alertDot = new ShakemapAlertDot(
            *event.alert, texts.pagerAlert() + QStringLiteral(": ") + texts.alertName(*event.alert),
            this);
    }
}

void ShakemapEventTile::resizeEvent(QResizeEvent* event) {
    Pressable::resizeEvent(event);
    if (m_alertDot != nullptr) {
        // Counted from the right: 12 padding, 20 chevron and a gap of 6, so in a tile 400 wide the
        // dot ends at x = 362. paintEvent repeats this sum for the text.
        m_alertDot->move(
            width() - kEventTilePadding - kEventChevronSize - 6 - ShakemapAlertDot::kSize,
            (height() - ShakemapAlertDot::kSize) / 2);
    }
}

void ShakemapEventTile::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    const ColorScheme& colors = theme->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCard(painter, colors.surfaceContainer, kShakemapTileRadius);

    // Centred vertically: in the fixed height of 80 the badge starts at (80 - 52) / 2 = 14.
    const QRectF badge(kEventTilePadding, (height() - kEventBadgeSize) / 2.0, kEventBadgeSize,
                       kEventBadgeSize);
    painter.setPen(m_badge.outline ? QPen(*m_badge.outline, 1) : Qt::NoPen);
    painter.setBrush(m_badge.fill);
    // Insetting by half the pen width keeps the 1 px outline inside the badge box and on whole
    // pixels.
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), kEventBadgeRadius,
                            kEventBadgeRadius);
    QFont numeral = theme->text[TextRole::titleLarge].font;
    numeral.setWeight(QFont::Black);
    painter.setFont(numeral);
    painter.setPen(m_badge.ink);
    painter.drawText(badge, Qt::AlignCenter, m_badge.text);

    const qreal textLeft = badge.right() + kEventTilePadding;
    // Text stops 6 px before the chevron, or 6 px before the dot when there is one.
    qreal textRight = width() - kEventTilePadding - kEventChevronSize - 6;
    if (m_alertDot != nullptr) {
        textRight -= ShakemapAlertDot::kSize + 6;
    }
    // A very narrow tile would give a negative width, so it stops at zero.
    const qreal textWidth = std::max(0.0, textRight - textLeft);
    QFont titleFont = theme->text[TextRole::titleMedium].font;
    titleFont.setWeight(QFont::DemiBold);
    const QFont smallFont = theme->text[TextRole::bodySmall].font;
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF smallMetrics(smallFont);
    const int lines = m_notes.isEmpty() ? 1 : 2;
    // Height of the title plus a gap and a small line for each shown line; centring this block
    // keeps a tile without notes balanced.
    const qreal block = titleMetrics.height() + lines * (kTileLineGap + smallMetrics.height());
    qreal y = (height() - block) / 2;

    painter.setFont(titleFont);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + kTileLineGap;
    painter.setFont(smallFont);
    painter.setPen(colors.onSurfaceVariant);
    for (const QString& line : {m_details, m_notes}) {
        // Skips empty notes, matching the line count used for the block height.
        if (line.isEmpty()) {
            continue;
        }
        painter.drawText(QRectF(textLeft, y, textWidth, smallMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(line, Qt::ElideRight, textWidth));
        y += smallMetrics.height() + kTileLineGap;
    }

    const QRectF chevron(width() - kEventTilePadding - kEventChevronSize,
                         (height() - kEventChevronSize) / 2.0, kEventChevronSize,
                         kEventChevronSize);
    material_icons::paint(painter, chevron, u"chevron_right", kEventChevronSize,
                          colors.onSurfaceVariant);
}

}  // namespace varnek
