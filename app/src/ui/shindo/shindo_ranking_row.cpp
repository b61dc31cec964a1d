/*
 * Draws one line of the ranking and reports what the user does with it. setStation() turns a
 * station into a RankingRowContent, a set of ready texts and colours that paintEvent() draws
 * without looking at the station again. Comparing the old and new content decides whether a
 * repaint is needed. Mouse and keyboard events leave the row as signals carrying its fixed
 * position, and the hover highlight comes back from outside through setHovered().
 */
#include "ui/shindo/shindo_ranking_row.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "texts/formatting.h"
#include "texts/intensity_class_labels.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"
#include "theme/tabular_figures.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kRankColumn = 17;
constexpr double kGap = 6;
constexpr double kAccelGap = 4;
constexpr double kSidePadding = 4;
constexpr QSizeF kBadgeSize{24, 15};
// Has no alpha byte; the QColor constructor that takes a QRgb ignores alpha, so the colour comes
// out opaque.
constexpr QRgb kFirstRankColor = 0xFFD54F;

// Below -0.5 a reading has no class at all; the rest follows the palette's ladder.
const JmaColorTone* classTone(double intensity) {
    // The bound itself still has a tone: -0.5 goes on to the palette, -0.6 returns null.
    if (intensity < -0.5) {
        return nullptr;
    }
    return &jma_palette::jmaToneForValue(intensity);
}

QFont rowFont(int pixelSize, QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

RankingRowContent RankingRowContent::of(const Station& station, int position) {
    RankingRowContent content;
    content.rank = QString::number(position + 1);
    const double intensity = station.shindo.value_or(std::nan(""));
    if (const JmaColorTone* tone = classTone(intensity)) {
        content.classCode = tone->code.toString();
        content.badgeLabel = tone->label.toString();
        content.badgeFill = tone->fill;
        content.badgeBorder = tone->ink;
        content.badgeBorderWidth = tone->borderWidth;
        content.badgeText = tone->ink;
    } else {
        content.badgeLabel = QStringLiteral("-");
        content.badgeFill = QColor(0x666666);
        content.badgeBorder = QColor(0x999999);
        content.badgeBorderWidth = 1;
        content.badgeText = Qt::white;
    }
    content.name = station.name.isEmpty() ? station.id : station.name;
    // The check has to precede the dereference, since a station may have no acceleration. A value
    // of 12.34 is shown as "12.3".
    content.acceleration = formatting::isKnownNumber(station.pga)
                               ? QString::number(*station.pga, 'f', 1)
                               : QStringLiteral("—");
    return content;
}

// The strong focus policy lets both Tab and a click focus the row, which the key handling below
// depends on.
ShindoRankingRow::ShindoRankingRow(int position, QWidget* parent)
    : QWidget(parent), m_position(position) {
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ShindoRankingRow::setStation(const Station& station) {
    // Stored before the comparison, because the station can change while its content does not. An
    // acceleration going from 12.31 to 12.34 still reads "12.3" and needs no repaint, yet
    // station() must return the new data, including the coordinates used to centre the map.
    m_station = station;
    RankingRowContent content = RankingRowContent::of(station, m_position);
    if (content == m_content) {
        return;
    }
    m_content = std::move(content);
    updateAccessibleName();
    update();
}

void ShindoRankingRow::setHovered(bool hovered) {
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    update();
}

// Builds the text for screen readers from rank, name and class, such as "3, name, -" for a station
// without a class. The class wording depends on the language, so this runs after a content change
// and also from event().
void ShindoRankingRow::updateAccessibleName() {
    const QString classText = m_content.classCode.isEmpty()
                                  ? m_content.badgeLabel
                                  : intensityClassLabel(m_content.classCode, viewLanguage(*this));
    setAccessibleName(m_content.rank + QStringLiteral(", ") + m_content.name +
                      QStringLiteral(", ") + classText);
}

// Works inwards from both edges. On the left, 4 + 17 + 6 puts the badge at 27, and 24 + 6 more put
// the name at 57. The acceleration is measured and set against the right edge, and the name gets
// what is left. In a row 228 wide with an acceleration 30 wide, that one starts at 194 and the
// name has 194 - 4 - 57 = 133.
void ShindoRankingRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(rect());
    if (m_hovered) {
        painter.fillRect(box, withOpacity(colors.onSurface, 0.07));
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the focus
        // ring sharp and inside the row.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

    double x = kSidePadding;
    QFont rankFont = withTabularFigures(rowFont(11, m_position < 3 ? QFont::Bold : QFont::Normal));
    QColor rankColor = withOpacity(colors.onSurfaceVariant, 0.75);
    // The first place has its own colour, the second and third use the full text colour, and the
    // rest keep the muted one. All three leading ranks are bold.
    if (m_position == 0) {
        rankColor = QColor(kFirstRankColor);
    } else if (m_position < 3) {
        rankColor = colors.onSurface;
    }
    painter.setFont(rankFont);
    painter.setPen(rankColor);
    painter.drawText(QRectF(x, 0, kRankColumn, box.height()), Qt::AlignRight | Qt::AlignVCenter,
                     m_content.rank);
    x += kRankColumn + kGap;

    const QRectF badge(QPointF(x, (box.height() - kBadgeSize.height()) / 2), kBadgeSize);
    painter.setBrush(m_content.badgeFill);
    painter.setPen(QPen(withOpacity(m_content.badgeBorder, 0.9), m_content.badgeBorderWidth));
    // Half the border width, so that the stroke stays within the 24 by 15 badge however thick the
    // tone's border is.
    const double inset = m_content.badgeBorderWidth / 2;
    painter.drawRoundedRect(badge.adjusted(inset, inset, -inset, -inset), 3, 3);
    QFont badgeFont = rowFont(10, QFont::Bold);
    const double labelWidth = QFontMetricsF(badgeFont).horizontalAdvance(m_content.badgeLabel);
    // A label wider than 21 pixels would touch the border, so it is drawn one pixel size smaller.
    if (labelWidth > badge.width() - 3) {
        badgeFont.setPixelSize(9);
    }
    painter.setFont(badgeFont);
    painter.setPen(m_content.badgeText);
    painter.drawText(badge, Qt::AlignCenter, m_content.badgeLabel);
    x = badge.right() + kGap;

    const QFont accelFont = withTabularFigures(rowFont(11, QFont::Normal));
    const double accelWidth = QFontMetricsF(accelFont).horizontalAdvance(m_content.acceleration);
    const double accelLeft = box.width() - kSidePadding - accelWidth;
    painter.setFont(accelFont);
    painter.setPen(colors.onSurfaceVariant);
    // The rectangle is exactly as wide as the measured text, so clipping is turned off to keep
    // rounding from shaving a digit.
    painter.drawText(QRectF(accelLeft, 0, accelWidth, box.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, m_content.acceleration);

    const QFont nameFont = rowFont(12, m_hovered ? QFont::DemiBold : QFont::Normal);
    // A very wide acceleration could make the remainder negative; the name then gets no width.
    const double nameWidth = std::max(0.0, accelLeft - kAccelGap - x);
    painter.setFont(nameFont);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(x, 0, nameWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(m_content.name, Qt::ElideRight, nameWidth));
}

void ShindoRankingRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Q_EMIT entered(m_position);
}

void ShindoRankingRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    Q_EMIT left(m_position);
}

void ShindoRankingRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes Qt send the matching release to this row. Other buttons are
    // ignored and pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ShindoRankingRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does not count, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT activated(m_position);
    }
}

void ShindoRankingRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT activated(m_position);
            return;
        default:
            // Other keys go to the base class, which leaves them to the parent, so keyboard
            // handling further up keeps working.
            QWidget::keyPressEvent(event);
    }
}

bool ShindoRankingRow::event(QEvent* event) {
    if (mayChangeViewLanguage(*event)) {
        // Only the accessible name needs renewing, as the drawn content is built without a
        // language.
        updateAccessibleName();
    }
    return QWidget::event(event);
}

}  // namespace varnek
