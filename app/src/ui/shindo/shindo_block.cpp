/*
 * Draws one text centred on a coloured tile, shrunk when it would not fit. Painting and measuring
 * are static, so the tile can be drawn without creating a widget; textScale() and paint() share
 * blockFont() and fitScale() and therefore agree on the size. The widget itself holds a Look,
 * hands it to paint(), and repaints when setLook() brings a different one.
 */
#include "ui/shindo/shindo_block.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "theme/tabular_figures.h"

namespace varnek {

namespace {

constexpr double kSideMarginFraction = 0.06;

QFont blockFont(const ShindoBlock::Look& look) {
    QFont font = withTabularFigures(QFont());
    // Whole pixel sizes; any fraction is applied as part of the painter's scale.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(look.textSize))));
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// The text's own size at the font's pixel size.
QSizeF naturalTextSize(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// The painter scale for the whole-pixel font to reach look.textSize times fit.
double fitScale(const ShindoBlock::Look& look, const QFont& font, const QSizeF& box) {
    const QSizeF text = naturalTextSize(font, look.text);
    // The text is measured at the whole-pixel font size and corrected to the requested one. For
    // textSize 22.5 the font has 23 pixels and the correction is about 0.978; a corrected width of
    // 55 in a box 50 wide has 44 to use, so fit becomes 0.8.
    const double sizeCorrection = look.textSize / font.pixelSize();
    const double width = text.width() * sizeCorrection;
    const double height = text.height() * sizeCorrection;
    const double innerWidth = box.width() * (1 - 2 * kSideMarginFraction);
    double fit = 1.0;
    if (width > 0 && innerWidth < width) {
        fit = std::max(0.0, innerWidth) / width;
    }
    // An infinite height counts as unbounded and leaves only the width to limit the text.
    if (height > 0 && std::isfinite(box.height()) && box.height() < height) {
        fit = std::min(fit, std::max(0.0, box.height()) / height);
    }
    return fit;
}

}  // namespace

ShindoBlock::ShindoBlock(Look look, double width, std::optional<double> height, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)) {
    setAccessibleName(m_look.text);
    const int logicalWidth = static_cast<int>(std::lround(width));
    if (height) {
        setFixedSize(logicalWidth, static_cast<int>(std::lround(*height)));
    } else {
        setFixedWidth(logicalWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void ShindoBlock::setLook(const Look& look) {
    if (look == m_look) {
        return;
    }
    m_look = look;
    setAccessibleName(m_look.text);
    update();
}

double ShindoBlock::textScale(const Look& look, const QSizeF& box) {
    return fitScale(look, blockFont(look), box);
}

void ShindoBlock::paint(QPainter& painter, const QRectF& box, const Look& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    if (look.cornerRadius > 0) {
        painter.drawRoundedRect(box, look.cornerRadius, look.cornerRadius);
    } else {
        painter.drawRect(box);
    }
    const QFont font = blockFont(look);
    // fitScale() is relative to the requested size, so the fraction lost to rounding in the font
    // is put back here.
    const double scale = fitScale(look, font, box.size()) * look.textSize / font.pixelSize();
    const QSizeF text = naturalTextSize(font, look.text);
    // Set before the transform, while box is still in the painter's current coordinates;
    // IntersectClip keeps a clip the caller already had.
    painter.setClipRect(box, Qt::IntersectClip);
    // With the origin at the centre, scaling shrinks the text towards the middle. A shift of
    // -0.055 at size 22 lifts it by 1.21.
    painter.translate(box.center().x(), box.center().y() + look.shift * look.textSize);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(look.ink);
    painter.drawText(QRectF(-text.width() / 2, -text.height() / 2, text.width(), text.height()),
                     Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, look.text);
    painter.restore();
}

void ShindoBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look);
}

}  // namespace varnek
