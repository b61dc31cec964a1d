/*
 * Paints one earthquake of the list as a card. The constructor settles the texts once, and
 * paintEvent only places them. It works inwards from both edges: rank and intensity box from the
 * left, chevron and area pill from the right. Title and details share what is left in between and
 * are cut with an ellipsis when it is too narrow.
 */
#include "ui/jma_shindo/jma_shindo_event_tile.h"

#include <QFontMetricsF>
#include <QPainter>

#include "products/jma/jma_shindo_codes.h"
#include "texts/js_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/jma_palette.h"
#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kShindoTilePadding = 12;
constexpr qreal kShindoTileRadius = 12;
constexpr int kRankSlotWidth = 34;
constexpr int kPodiumRanks = 3;
constexpr QSizeF kMaxBoxSize{52, 46};
constexpr qreal kMaxBoxRadius = 12;
constexpr int kMaxBoxPixels = 17;
constexpr int kPillPixels = 11;
// More than half of the pill's height of 22, so the ends curve over the whole height.
constexpr qreal kPillRadius = 20;
constexpr int kShindoChevronSize = 20;
constexpr int kDetailPixels = 12;

QString tileDetails(const JmaShindoEvent& event, const JsStr& texts) {
    // An empty depth is replaced here, so the label is not built around a blank.
    const QString depth = event.depthRaw.isEmpty() ? QStringLiteral("不明") : event.depthRaw;
    return event.dateText() + QStringLiteral(" · ") + event.magnitudeText() +
           QStringLiteral(" · ") + texts.depthLabel(depth);
}

QString areaPillText(const JmaShindoEvent& event, const JsStr& texts) {
    // paintEvent relies on this test: a pill text exists only when the area has a maximum and that
    // maximum has a tone, so both can be dereferenced there without asking again.
    if (!event.areaMaxChar || jmaShindoTone(*event.areaMaxChar) == nullptr) {
        return {};
    }
    return texts.dPref() + QLatin1Char(' ') +
           lookUpJmaTable(kJmaShindoCharLabels, *event.areaMaxChar)
               .value_or(*event.areaMaxChar)
               .toString();
}

}  // namespace

JmaShindoEventTile::JmaShindoEventTile(const JmaShindoEvent& event, const QString& place,
                                       std::optional<int> rank, const JsStr& texts, QWidget* parent)
    : Pressable(parent),
      m_event(event),
      m_rank(rank),
      m_title(place.isEmpty() ? texts.unknownPlace() : place),
      m_details(tileDetails(event, texts)),
      m_areaPill(areaPillText(event, texts)) {
    setObjectName(QStringLiteral("eventTile"));
    // The texts are painted rather than held in labels, so assistive tools get them from these two
    // properties.
    setAccessibleName(m_title);
    setAccessibleDescription(m_details);
    setFixedHeight(kHeight);
}

void JmaShindoEventTile::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    const ColorScheme& colors = theme->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCard(painter, colors.surfaceContainer, kShindoTileRadius);

    qreal left = kShindoTilePadding;
    if (m_rank) {
        // Ranks 1 to 3 are drawn larger, bolder and in the primary colour.
        const bool podium = *m_rank <= kPodiumRanks;
        painter.setFont(appFont(podium ? 16 : 13, podium ? QFont::Bold : QFont::Medium));
        painter.setPen(podium ? colors.primary : colors.onSurfaceVariant);
        painter.drawText(QRectF(left, 0, kRankSlotWidth, height()), Qt::AlignCenter,
                         QString::number(*m_rank));
        // With a rank the box starts at 12 + 34 + 4 = 50, without one at 12; no slot is kept free
        // for a missing rank.
        left += kRankSlotWidth + 4;
    }

    const JmaColorTone* tone = m_event.maxTone();
    // Centred in height: with a tile of 70 and a box of 46, the top is at 12.
    const QRectF box(QPointF(left, (height() - kMaxBoxSize.height()) / 2), kMaxBoxSize);
    painter.setPen(Qt::NoPen);
    // An intensity without a tone still gets its box, in neutral colours.
    painter.setBrush(tone != nullptr ? tone->fill : colors.surfaceContainerHighest);
    painter.drawRoundedRect(box, kMaxBoxRadius, kMaxBoxRadius);
    painter.setFont(appFont(kMaxBoxPixels, QFont::Black));
    painter.setPen(tone != nullptr ? tone->ink : colors.onSurfaceVariant);
    painter.drawText(box, Qt::AlignCenter, m_event.maxShort());

    // From here on, right is the edge that is still free. In a tile 400 wide the chevron starts at
    // 368 and the next item ends at 362; a pill with a text 60 wide takes 76, from 286, and leaves
    // the title up to 278.
    qreal right = width() - kShindoTilePadding - kShindoChevronSize;
    const QRectF chevron(right, (height() - kShindoChevronSize) / 2.0, kShindoChevronSize,
                         kShindoChevronSize);
    material_icons::paint(painter, chevron, u"chevron_right", kShindoChevronSize,
                          colors.onSurfaceVariant);
    right -= 6;
    if (!m_areaPill.isEmpty()) {
        const JmaColorTone* areaTone = jmaShindoTone(*m_event.areaMaxChar);
        const QFont pillFont = appFont(kPillPixels, QFont::Bold);
        const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(m_areaPill) + 16;
        const QRectF pill(right - pillWidth, (height() - 22) / 2.0, pillWidth, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(areaTone->fill);
        painter.drawRoundedRect(pill, kPillRadius, kPillRadius);
        painter.setFont(pillFont);
        painter.setPen(areaTone->ink);
        painter.drawText(pill, Qt::AlignCenter, m_areaPill);
        right = pill.left() - 8;
    }

    const qreal textLeft = box.right() + kShindoTilePadding;
    // A very narrow tile could make the difference negative, so it stops at zero.
    const qreal textWidth = std::max(0.0, right - textLeft);
    QFont titleFont = theme->text[TextRole::titleMedium].font;
    titleFont.setWeight(QFont::DemiBold);
    const QFont detailFont = appFont(kDetailPixels, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    // Centres both lines as one block with a gap of 2. With line heights of 20 and 15 the block is
    // 37 high and starts at 16.5 in a tile of 70; the second line starts at 38.5.
    qreal y = (height() - titleMetrics.height() - 2 - detailMetrics.height()) / 2;
    painter.setFont(titleFont);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 2;
    painter.setFont(detailFont);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRectF(textLeft, y, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrics.elidedText(m_details, Qt::ElideRight, textWidth));
}

}  // namespace varnek
