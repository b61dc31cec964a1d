/*
 * Lays out one catalogue event as a pressable card. The constructor does nearly all the work: it
 * sorts the magnitude into a band, picks the badge colours from that band and turns the event into
 * finished texts. The tile itself keeps neither the event nor the region lookup, just the band.
 * paintEvent draws the card's background beneath the child widgets and takes its colour from the
 * theme at each paint.
 */
#include "ui/cenc/cenc_event_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/cenc/cenc_texts.h"
#include "ui/detail/detail_text.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kMagnitudeBadgeWidth = 52;
constexpr int kMagnitudeBadgeHeight = 46;
constexpr double kCencTileRadius = 12;

// The magnitude on a rounded badge in the band's colour pair.
class MagnitudeBadge : public QWidget {
public:
    MagnitudeBadge(QColor fill, QWidget* parent) : QWidget(parent), m_fill(std::move(fill)) {
        setFixedSize(kMagnitudeBadgeWidth, kMagnitudeBadgeHeight);
    }

protected:
    // Draws the background alone; the magnitude is a child label, which Qt paints on top.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_fill;
};

}  // namespace

// Bounds are tested from the top down and belong to the higher band: 7.0 is alarm, 6.9 and 6.0 are
// strong, 5.9 is moderate.
CencEventTile::Band CencEventTile::bandOf(std::optional<double> magnitude) {
    if (!magnitude) {
        return Band::unknown;
    }
    if (*magnitude >= 7.0) {
        return Band::alarm;
    }
    return *magnitude >= 6.0 ? Band::strong : Band::moderate;
}

CencEventTile::CencEventTile(const CencEvent& event, EpicenterRegions& regions, QWidget* parent)
    : Pressable(parent), m_band(bandOf(event.magnitude)) {
    setObjectName(QStringLiteral("cencEventTile"));
    const ColorScheme& colors = viewTheme(*this)->colors;
    const TextLanguage language = viewLanguage(*this);
    QString place = event.placeName(regions);
    // The fallback is filled in before the label and the title are made, so both name the same
    // place even when the event has none.
    if (place.isEmpty()) {
        place = cenc_texts::kNoPlace.in(language).toString();
    }
    setLabel(event.magnitudeText() + u' ' + place);
    // The tile takes the width it is given but keeps the height its layout asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Starts with the colours of moderate, which is why that case below just breaks. Fill and ink
    // change as a pair, since the ink is the theme's colour for text on that fill.
    QColor fill = colors.secondaryContainer;
    QColor ink = colors.onSecondaryContainer;
    switch (m_band) {
        case Band::alarm:
            fill = colors.errorContainer;
            ink = colors.onErrorContainer;
            break;
        case Band::strong:
            fill = colors.primaryContainer;
            ink = colors.onPrimaryContainer;
            break;
        case Band::unknown:
            fill = colors.surfaceContainerHighest;
            ink = colors.onSurfaceVariant;
            break;
        case Band::moderate:
            break;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(12);
    auto* badge = new MagnitudeBadge(fill, this);
    auto* badgeText = detailText(event.magnitudeText(), ink, 15, badge, true);
    badgeText->setObjectName(QStringLiteral("magnitude"));
    badgeText->setAlignment(Qt::AlignCenter);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(2, 0, 2, 0);
    badgeLayout->addWidget(badgeText);
    row->addWidget(badge);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new ClampedText(place, TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("place"));
    title->setBold(true);
    column->addWidget(title);
    auto* when = new ClampedText(
        event.timeText() + cenc_texts::kDepthJoiner.in(language).toString() + event.depthText(),
        TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    when->setObjectName(QStringLiteral("timeAndDepth"));
    column->addWidget(when);
    // The text column alone stretches, which pushes the pill and the chevron to the right edge.
    row->addLayout(column, 1);
    row->addWidget(new Pill(cenc_texts::kMapPill.in(language).toString(), colors.primary, this));
    row->addWidget(
        new GlyphView(QStringLiteral("chevron_right"), colors.onSurfaceVariant, 20, this));
}

void CencEventTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCard(painter, viewTheme(*this)->colors.surfaceContainerLow, kCencTileRadius);
}

}  // namespace varnek
