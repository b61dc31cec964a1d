#pragma once

#include <QWidget>

#include <optional>

#include "products/moment_tensor_solution.h"

namespace varnek {

class Beachball;

// A solution's focal-mechanism ball on a light disc a few pixels wider: the ball's outline and
// dark quadrants are drawn for a light page and would vanish into the dark theme's surfaces.
class BallBacking : public QWidget {
    Q_OBJECT
public:
    BallBacking(const MomentTensorSolution& solution, int ballSize, bool showAxes,
                QWidget* parent = nullptr);

    Beachball& ball() const { return *m_ball; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Beachball* m_ball;
};

}  // namespace varnek
