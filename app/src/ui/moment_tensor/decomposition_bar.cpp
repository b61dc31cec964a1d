/*
 * Paints three weights as one horizontal strip of coloured segments, left to right, clipped to a
 * rounded outline; the height is fixed and the width stretches with the layout.
 */
#include "ui/moment_tensor/decomposition_bar.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kBarRadius = 5;

}  // namespace

DecompositionBar::DecompositionBar(std::array<int, 3> weights, QWidget* parent)
    : QWidget(parent), m_weights(weights) {
    setObjectName(QStringLiteral("decompositionBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::array<QColor, 3> DecompositionBar::colors() const {
    const ColorScheme& colors = viewTheme(*this)->colors;
    // A scheme without a valid tertiary colour falls back on the secondary one for CLVD.
    const QColor clvd = colors.tertiary.isValid() ? colors.tertiary : colors.secondary;
    return {colors.primary, clvd, colors.outline};
}

void DecompositionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), kBarRadius, kBarRadius);
    painter.setClipPath(bar);
    double total = 0;
    for (int weight : m_weights) {
        total += weight;
    }
    const std::array<QColor, 3> segmentColors = colors();
    double left = 0;
    for (std::size_t i = 0; i < m_weights.size(); ++i) {
        if (m_weights[i] <= 0) {
            continue;
        }
        // At 300 pixels, weights 70, 20 and 10 give 210, 60 and 30. With all weights 0 each is
        // skipped above, so nothing is divided by 0.
        const double segment = width() * m_weights[i] / total;
        painter.fillRect(QRectF(left, 0, segment, height()), segmentColors[i]);
        left += segment;
    }
}

}  // namespace varnek
