#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <optional>

#include "products/beachball_tensor.h"
#include "ui/beachball/beachball_painter.h"

namespace varnek {

// A focal-mechanism ball of a fixed size. Its picture is kept in the process's pixmap cache,
// keyed by everything it shows and the screen's pixel ratio, so lists of solutions and
// repaints of the surroundings do not recompute the ball.
class Beachball final : public QWidget {
    Q_OBJECT
public:
    Beachball(std::optional<BeachballTensor> tensor, qreal size, bool showAxes = false,
              std::optional<QPointF> pAxis = std::nullopt,
              std::optional<QPointF> tAxis = std::nullopt, QWidget* parent = nullptr);

    // Shows another mechanism; repaints only when it draws differently.
    void setMechanism(std::optional<BeachballTensor> tensor, bool showAxes,
                      std::optional<QPointF> pAxis, std::optional<QPointF> tAxis);
    const BeachballPainter& ballPainter() const { return m_painter; }

    // The ball drawn size × size at the ratio, from the cache when it was drawn before.
    static QPixmap picture(const BeachballPainter& painter, qreal size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    BeachballPainter m_painter;
};

}  // namespace varnek
