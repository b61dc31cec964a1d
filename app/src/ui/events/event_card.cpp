/*
 * Shows one earthquake as a card in the list and reports when the user picks it. A new event and a
 * language change both go through refreshContent, which rebuilds the texts with contentOf and asks
 * for a repaint only if they differ. Painting then works from the stored content and formats
 * nothing, but reads the theme each time. Mouse and keyboard input both end in pick, which hands
 * the stored event to the action given at construction.
 */
#include "ui/events/event_card.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "geo_names/event_place_name.h"
#include "texts/formatting.h"
#include "texts/intensity_class_labels.h"
#include "theme/app_font.h"
#include "ui/events/event_card_shape.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/widgets/intensity_look.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kNoPlace{u"暂无数据", u"No data yet", u"データなし", u"데이터 없음"};

constexpr QRgb kMagnitudeColor = 0xFFD54F;
constexpr QRgb kTagText = 0x9AA0A6;
constexpr double kTagFillOpacity = 0.06;

// The dimensions that differ between the two card sizes; insets and gaps are shared.
struct Metrics {
    int height;
    double blockWidth;
    double blockTextSize;
};

constexpr Metrics kLarge{88, 88, 40};
constexpr Metrics kCompact{52, 44, 22};
constexpr double kTextInset = 12;
constexpr double kTagGap = 8;

const Metrics& metricsOf(EventCard::Size size) {
    return size == EventCard::Size::large ? kLarge : kCompact;
}

QString languageCode(TextLanguage language) {
    return inLanguage(language, QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"),
                      QStringLiteral("ko"));
}

QFont cardFont(int pixelSize, QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Draws text from the left of box, elided to its width; returns the width used.
double drawElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                  const QColor& color, Qt::Alignment vertical = Qt::AlignVCenter) {
    const QFontMetricsF metrics(font);
    // A crowded card can leave a box of negative width, which is treated as 0 here.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | vertical | Qt::TextSingleLine, shown);
    // Measures the shortened text, not the full one, so a caller can place the next piece right
    // after what is really visible.
    return metrics.horizontalAdvance(shown);
}

// The agency tag ending at right, centred on centreY; returns its left edge.
double paintAgencyTag(QPainter& painter, double right, double centreY, double maxWidth,
                      const QString& agency) {
    // With no tag the right edge comes back unchanged, so callers can go on measuring from the
    // result.
    if (agency.isEmpty() || maxWidth <= 0) {
        return right;
    }
    const QFont font = cardFont(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double kPadX = 6;
    constexpr double kPadY = 2;
    // The padding is taken off first so that the whole tag, not just its text, stays within
    // maxWidth. A text 30 wide makes a tag 42 wide, and with right at 500 the returned left edge
    // is 458.
    const QString shown = metrics.elidedText(agency, Qt::ElideRight, maxWidth - 2 * kPadX);
    const double width = metrics.horizontalAdvance(shown) + 2 * kPadX;
    const double height = metrics.height() + 2 * kPadY;
    const QRectF tag(right - width, centreY - height / 2, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::white, kTagFillOpacity));
    painter.drawRoundedRect(tag, 4, 4);
    painter.setFont(font);
    painter.setPen(QColor(kTagText));
    painter.drawText(tag, Qt::AlignCenter | Qt::TextSingleLine, shown);
    return tag.left();
}

}  // namespace

EventCard::EventCard(Size size, PickAction pick, QWidget* parent)
    : QWidget(parent), m_size(size), m_pick(std::move(pick)) {
    setObjectName(size == Size::large ? QStringLiteral("mainEventCard")
                                      : QStringLiteral("subEventCard"));
    setFixedHeight(metricsOf(size).height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets the card take focus by Tab as well as by click, which Enter and Space need in order to
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Fills the content from the default event, so the card has texts and an accessible name
    // before the first setEvent.
    refreshContent();
}

// Depends on its arguments and not on a widget, so the texts can be worked out without creating a
// card.
EventCardContent EventCard::contentOf(const EarthquakeEvent& event, Size size,
                                      TextLanguage language) {
    const IntensityLook look = intensityLook(event);
    EventCardContent content;
    content.block = ShindoBlock::Look{.text = look.text,
                                      .fill = look.fill,
                                      .ink = look.ink,
                                      .textSize = metricsOf(size).blockTextSize,
                                      .cornerRadius = 0,
                                      .shift = -0.055};
    content.place = placeName(event, languageCode(language));
    if (content.place.isEmpty()) {
        content.place = kNoPlace.in(language).toString();
    }
    content.time = formatting::formatEventTime(event.originTime);
    content.magnitude = QStringLiteral("M") + formatting::formatNumber(event.magnitude);
    // For a compact card depth stays empty, so a change of depth alone does not make its content
    // differ and causes no repaint.
    if (size == Size::large) {
        content.depth = formatting::formatNumber(event.depthKm, 2) + QStringLiteral("km");
    }
    content.agency = event.source;
    return content;
}

void EventCard::setEvent(const EarthquakeEvent& event) {
    if (event == m_event) {
        return;
    }
    m_event = event;
    refreshContent();
}

void EventCard::refreshContent() {
    const TextLanguage language = viewLanguage(*this);
    EventCardContent content = contentOf(m_event, m_size, language);
    const QString name = content.place + QStringLiteral(", ") + content.magnitude +
                         QStringLiteral(", ") + intensityClassLabel(content.block.text, language);
    // Set before the comparison below, because the intensity label in the name depends on the
    // language and can change while everything painted stays the same.
    setAccessibleName(name);
    if (content == m_content) {
        return;
    }
    m_content = std::move(content);
    update();
}

void EventCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = *viewTheme(*this);
    const CardShape shape = event_panel::sharpCardShape(theme.colors);
    const Metrics& metrics = metricsOf(m_size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect());
    // The order matters: background, block, texts, and last the border, which would otherwise be
    // covered by the block along the left side.
    painter.fillRect(box, theme.card.color);
    ShindoBlock::paint(painter, QRectF(0, 0, metrics.blockWidth, box.height()), m_content.block);
    // Leaves the inset on both sides of the text. A large card 400 wide gets a text box starting
    // at 100 and 288 wide.
    const QRectF textBox(metrics.blockWidth + kTextInset, 0,
                         box.width() - metrics.blockWidth - 2 * kTextInset, box.height());
    if (m_size == Size::large) {
        paintLarge(painter, textBox);
    } else {
        paintCompact(painter, textBox);
    }
    // A pen is centred on its path, so moving in by half its width keeps the whole stroke inside
    // the widget: 0.5 for a border of 1.
    const double inset = shape.borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hasFocus() ? theme.colors.primary : shape.border, shape.borderWidth));
    painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
}

void EventCard::paintLarge(QPainter& painter, const QRectF& textBox) const {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const QFont small = cardFont(12, QFont::Normal);
    drawElided(painter, QRectF(textBox.left(), 10, textBox.width(), 22), m_content.place,
               cardFont(16, QFont::DemiBold), Qt::white);
    drawElided(painter, QRectF(textBox.left(), 34, textBox.width(), 16), m_content.time, small,
               colors.onSurfaceVariant);
    // Third of three fixed rows in the 88 high card: the place takes 10 to 32, the time 34 to 50
    // and this one 56 to 78.
    const QRectF row(textBox.left(), 56, textBox.width(), 22);
    // Drawn before the magnitude and depth because its left edge limits them. It may take up to
    // half the row.
    const double tagLeft =
        paintAgencyTag(painter, row.right(), row.center().y(), row.width() / 2, m_content.agency);
    const double rowRight = tagLeft - kTagGap;
    double x = row.left();
    // Each piece starts where the previous one ended, so a longer magnitude pushes the depth right
    // and leaves it less room before it is elided.
    x += drawElided(painter, QRectF(x, row.top(), std::max(0.0, rowRight - x), row.height()),
                    m_content.magnitude, cardFont(15, QFont::Bold), QColor(kMagnitudeColor));
    x += 10;
    drawElided(painter, QRectF(x, row.top(), std::max(0.0, rowRight - x), row.height()),
               m_content.depth, small, colors.onSurfaceVariant);
}

// Lays the card out from the right: tag, magnitude, then whatever is left for place and time. On a
// card 300 wide the text box runs from 56 to 288; with a tag 60 wide and a magnitude 40 wide, the
// magnitude starts at 180 and place and time get 116.
void EventCard::paintCompact(QPainter& painter, const QRectF& textBox) const {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const double centreY = textBox.center().y();
    const double tagLeft =
        paintAgencyTag(painter, textBox.right(), centreY, textBox.width() / 3, m_content.agency);
    const QFont magnitudeFont = cardFont(14, QFont::Bold);
    const double magnitudeWidth =
        QFontMetricsF(magnitudeFont).horizontalAdvance(m_content.magnitude);
    // Without a tag the magnitude moves to the edge instead of leaving an empty gap.
    const double magnitudeRight = m_content.agency.isEmpty() ? textBox.right() : tagLeft - kTagGap;
    const double magnitudeLeft = magnitudeRight - magnitudeWidth;
    // The extra 1 keeps rounding from eliding a text that was measured to fit exactly.
    drawElided(painter, QRectF(magnitudeLeft, 0, magnitudeWidth + 1, textBox.height()),
               m_content.magnitude, magnitudeFont, QColor(kMagnitudeColor));
    const double textWidth = std::max(0.0, magnitudeLeft - kTagGap - textBox.left());
    drawElided(painter, QRectF(textBox.left(), 7, textWidth, 20), m_content.place,
               cardFont(14, QFont::DemiBold), Qt::white);
    drawElided(painter, QRectF(textBox.left(), 28, textWidth, 16), m_content.time,
               cardFont(12, QFont::Normal), colors.onSurfaceVariant);
}

void EventCard::pick() {
    if (m_pick) {
        // The action receives a reference to the card's own event, which the next setEvent
        // overwrites; whoever needs it for longer must copy it.
        m_pick(m_event);
    }
}

void EventCard::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes Qt deliver the matching release to this card. Other buttons
    // are ignored and pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void EventCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        pick();
    }
}

void EventCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            pick();
            return;
        default:
            // The base class ignores keys it does not use, which lets the parent handle them.
            QWidget::keyPressEvent(event);
    }
}

bool EventCard::event(QEvent* event) {
    if (mayChangeViewLanguage(*event)) {
        refreshContent();
    }
    return QWidget::event(event);
}

}  // namespace varnek
