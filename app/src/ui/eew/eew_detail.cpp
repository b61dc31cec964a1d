/*
 * Shows the details of one earthquake warning as painted text and boxes inside a vertical scroll
 * area. The scroll area passes its content to the body, which measures itself and sets the result
 * as its minimum height, and this gives the scroll range. Measuring and painting share layOut and
 * its helpers: a null painter only adds up heights, a real one draws as well. Both passes must
 * therefore advance by the same amounts, or text is cut off or leaves a gap at the end. The
 * measured height is kept until content, width or theme changes.
 */
#include "ui/eew/eew_detail.h"

#include <QFontMetricsF>
#include <QPainter>

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "theme/app_theme.h"
#include "theme/banded_fill.h"
#include "ui/eew/eew_style.h"
#include "ui/text_layout/wrapped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Written without an alpha byte: QColor built from a QRgb ignores alpha, so both markers come out
// opaque.
constexpr QRgb kMagnitudeMarker = 0x7E57C2;
constexpr QRgb kDepthMarker = 0xFDD835;
constexpr double kMarkerWidth = 12;
constexpr double kMarkerHeight = 26;
constexpr double kLineGap = 4;
constexpr double kSectionGap = 12;
constexpr double kBlockPad = 14;
constexpr double kBlockMinHeight = 76;
constexpr double kRowMinHeight = 40;
constexpr double kFooterOpacity = 0.7;

// Draws the text wrapped at the width from the top; returns its height.
double drawWrapped(QPainter* painter, const QString& text, const QFont& font, const QColor& color,
                   const QRectF& box, Qt::Alignment alignment = Qt::AlignLeft) {
    // Callers pass a box of height 0: its left, top and width place the text, and the height is
    // the answer. Colour and alignment play no part when only measuring.
    const WrappedText wrapped{text, font};
    if (painter != nullptr) {
        return wrapped.draw(*painter, box, color, alignment);
    }
    return wrapped.height(box.width());
}

}  // namespace

EewDetail::EewDetail(QWidget* parent) : QScrollArea(parent), m_body(new EewDetailBody) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the body follow the width of the viewport, so text wraps instead of needing the
    // horizontal bar that is switched off above. The body is still never made lower than its
    // minimum height.
    setWidgetResizable(true);
    setWidget(m_body);
    viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);
}

void EewDetail::setContent(EewDetailContent content) {
    m_body->setContent(std::move(content));
}

const EewDetailContent& EewDetail::content() const {
    return m_body->content();
}

EewDetailBody::EewDetailBody(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the height here depends on how
    // the texts wrap at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EewDetailBody::setContent(EewDetailContent content) {
    // The panel hands its inputs over after every change of the earthquake state, mostly
    // with the same warning: nothing to lay out or paint again then.
    if (content == m_content) {
        return;
    }
    m_content = std::move(content);
    // Has to come before heightForWidth is called below; at an unchanged width and theme it would
    // otherwise return the height of the previous content.
    m_measured.reset();
    // All text is painted and not held in child labels, so this joined name is what a screen
    // reader can get from the body.
    setAccessibleName(m_content.texts().join(QStringLiteral(", ")));
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    // Asked for explicitly because new content may have the same height as the old, in which case
    // no resize would bring a repaint.
    update();
}

int EewDetailBody::heightForWidth(int width) const {
    // Layouts ask this several times for one content; each answer shapes every text.
    std::shared_ptr<const AppTheme> theme = viewTheme(*this);
    // Themes are compared by pointer, not by value. The entry holds the theme it was measured
    // with, so that address cannot be reused by a new theme while the entry exists.
    if (!m_measured || m_measured->width != width || m_measured->theme != theme) {
        // Rounds up so that the last line is not cut: a layout of 301.2 gives a height of 302.
        m_measured = Measured{width, std::move(theme), qCeil(layOut(width, nullptr))};
    }
    return m_measured->height;
}

QSize EewDetailBody::sizeHint() const {
    // Keeps the width at 1 or more, since a widget not yet laid out can be 0 wide.
    const int width = qMax(1, this->width());
    return {width, heightForWidth(width)};
}

void EewDetailBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A scroll area asks only the minimum height; it follows the width here.
    if (event->size().width() != event->oldSize().width()) {
        setMinimumHeight(heightForWidth(event->size().width()));
    }
}

void EewDetailBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layOut(width(), &painter);
}

double EewDetailBody::layOut(double width, QPainter* painter) const {
    const auto theme = viewTheme(*this);
    const QColor muted = theme->colors.onSurfaceVariant;
    const QFont lineFont = eew_style::font(*theme, 13, QFont::Normal);
    // From here y is the top of the next item: each step adds the height the text took and then a
    // gap. An empty line of text still gets its gap.
    double y = 0;
    y += drawWrapped(painter, m_content.sourceLine, eew_style::font(*theme, 12, QFont::Normal),
                     muted, QRectF(0, y, width, 0));
    y += kLineGap;
    y += drawWrapped(painter, m_content.placeLine, eew_style::font(*theme, 22, QFont::ExtraBold),
                     Qt::white, QRectF(0, y, width, 0));
    y += kLineGap;
    y += drawWrapped(painter, m_content.timeLine, lineFont, muted, QRectF(0, y, width, 0));
    y += kLineGap / 2;
    y += drawWrapped(painter, m_content.reportLine, lineFont, muted, QRectF(0, y, width, 0));
    y += kSectionGap;
    // The three helpers return their bottom edge, not their height, so y is assigned here and not
    // added to.
    y = bigBlock(y, width, painter) + kSectionGap;
    y = valueRow(y, width, m_content.magnitudeLabel, m_content.magnitudeText,
                 QColor(kMagnitudeMarker), painter);
    y = valueRow(y + kLineGap, width, m_content.depthLabel, m_content.depthText,
                 QColor(kDepthMarker), painter);
    return footer(y + kSectionGap, width, painter);
}

// The box of the maximum intensity: qualifier and label at the left, the class
// at the right, all in the ink of the class fill.
double EewDetailBody::bigBlock(double top, double width, QPainter* painter) const {
    const auto theme = viewTheme(*this);
    const QFont classFont = eew_style::font(*theme, 44, QFont::Black);
    const QFont qualifierFont = eew_style::font(*theme, 13, QFont::ExtraBold);
    const QFont labelFont = eew_style::font(*theme, 15, QFont::DemiBold);
    const QFontMetricsF classMetrics(classFont);
    const double classWidth = classMetrics.horizontalAdvance(m_content.intensity.text);
    // Three pads are the left edge, the space between the texts and the right edge. At a width of
    // 360 with a class 40 wide, 278 remain: the left text spans 14 to 292 and the class 306 to
    // 346. The floor of 1 keeps the wrap width positive in a very narrow view.
    const double leftWidth = qMax(1.0, width - 3 * kBlockPad - classWidth);

    const bool hasQualifier = !m_content.qualifier.isEmpty();
    const double qualifierHeight =
        hasQualifier ? WrappedText{m_content.qualifier, qualifierFont}.height(leftWidth) : 0;
    const double labelHeight =
        WrappedText{m_content.maxIntensityLabel, labelFont}.height(leftWidth);
    const double leftHeight = qualifierHeight + (hasQualifier ? 2 : 0) + labelHeight;
    // The tallest demand wins. A left text of 40 asks for 68 with its pads and a class line of 53
    // asks for 67, so the minimum of 76 applies and the text starts (76 - 40) / 2 = 18 below the
    // top.
    const double height =
        std::max({kBlockMinHeight, leftHeight + 2 * kBlockPad, classMetrics.height() + kBlockPad});

    if (painter != nullptr) {
        const IntensityLook& look = m_content.intensity;
        fillRoundedBox(*painter, QRectF(0, top, width, height), eew_style::kBoxRadius, look.fill);
        double y = top + (height - leftHeight) / 2;
        // The 2 added after the qualifier is the same 2 counted in leftHeight; if they differ, the
        // pair is no longer centred.
        if (hasQualifier) {
            y += drawWrapped(painter, m_content.qualifier, qualifierFont, look.ink,
                             QRectF(kBlockPad, y, leftWidth, 0)) +
                 2;
        }
        drawWrapped(painter, m_content.maxIntensityLabel, labelFont, look.ink,
                    QRectF(kBlockPad, y, leftWidth, 0));
        // Font and pen are set on the shared painter, so they are restored before the next part
        // draws.
        painter->save();
        painter->setFont(classFont);
        painter->setPen(look.ink);
        painter->drawText(QRectF(width - kBlockPad - classWidth, top, classWidth, height),
                          Qt::AlignCenter, look.text);
        painter->restore();
    }
    return top + height;
}

// A label at the left, then the value and its marker bar at the right.
double EewDetailBody::valueRow(double top, double width, const QString& label, const QString& value,
                               const QColor& marker, QPainter* painter) const {
    const auto theme = viewTheme(*this);
    const QFont labelFont = eew_style::font(*theme, 15, QFont::DemiBold);
    const QFont valueFont = eew_style::font(*theme, 22, QFont::ExtraBold);
    const QFontMetricsF valueMetrics(valueFont);
    const double valueWidth = valueMetrics.horizontalAdvance(value);
    // Space for value, gap and marker together. At a width of 360 with a value 70 wide this is 90:
    // the value spans 270 to 340 and the marker 348 to 360, while the label may use 258, which
    // leaves 12 before the value.
    const double right = valueWidth + 8 + kMarkerWidth;
    const double labelWidth = qMax(1.0, width - right - 12);
    const double labelHeight = WrappedText{label, labelFont}.height(labelWidth);
    const double height = std::max({kRowMinHeight, labelHeight, valueMetrics.height()});
    if (painter != nullptr) {
        drawWrapped(painter, label, labelFont, Qt::white,
                    QRectF(0, top + (height - labelHeight) / 2, labelWidth, 0));
        painter->save();
        painter->setFont(valueFont);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(width - right, top, valueWidth, height), Qt::AlignCenter, value);
        painter->setPen(Qt::NoPen);
        painter->setBrush(marker);
        // The row is at least 40 high and the marker 26, so it always fits, with 7 above and below
        // at the minimum.
        painter->drawRoundedRect(QRectF(width - kMarkerWidth, top + (height - kMarkerHeight) / 2,
                                        kMarkerWidth, kMarkerHeight),
                                 3, 3);
        painter->restore();
    }
    return top + height;
}

// The advice box: a bold title and a muted body on a translucent surface.
double EewDetailBody::footer(double top, double width, QPainter* painter) const {
    const auto theme = viewTheme(*this);
    const QFont titleFont = eew_style::font(*theme, 15, QFont::Bold);
    const QFont bodyFont = eew_style::font(*theme, 13, QFont::Normal);
    const double inner = qMax(1.0, width - 2 * kBlockPad);
    const double titleHeight = WrappedText{m_content.adviceTitle, titleFont}.height(inner);
    const double bodyHeight = WrappedText{m_content.adviceBody, bodyFont}.height(inner);
    // The body is drawn below at the offset that these same terms add up to. A title of 20 and a
    // body of 48 give a height of 100: the body starts at 38 and ends at 86, leaving the lower pad
    // of 14.
    const double height = 2 * kBlockPad + titleHeight + kLineGap + bodyHeight;
    if (painter != nullptr) {
        QColor fill = theme->colors.surfaceContainerHigh;
        // Changes the alpha of a local copy; the colour in the shared theme stays as it is.
        fill.setAlphaF(kFooterOpacity);
        fillRoundedBox(*painter, QRectF(0, top, width, height), eew_style::kBoxRadius, fill);
        drawWrapped(painter, m_content.adviceTitle, titleFont, Qt::white,
                    QRectF(kBlockPad, top + kBlockPad, inner, 0));
        drawWrapped(painter, m_content.adviceBody, bodyFont, theme->colors.onSurfaceVariant,
                    QRectF(kBlockPad, top + kBlockPad + titleHeight + kLineGap, inner, 0));
    }
    return top + height;
}

}  // namespace varnek
