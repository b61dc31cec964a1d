#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace varnek {

// A slider with two thumbs that choose a range on a scale of equal steps. Dragging or the arrow
// keys move a thumb by whole steps (Tab passes from the lower thumb to the upper); a thumb never
// passes the other. The thumb nearer a press takes it (the upper one when both stand on it and
// the press is at or right of them). While a thumb is dragged its value stands over it, written
// by the labeler.
class RangeSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThumbRadius = 9;

    RangeSlider(double minimum, double maximum, int steps, QWidget* parent = nullptr);

    // Snapped to the nearest steps inside the scale, the lower never above the upper; emits
    // nothing.
    void setValues(double lower, double upper);
    double lower() const { return valueAt(m_lowerStep); }
    double upper() const { return valueAt(m_upperStep); }
    int lowerStep() const { return m_lowerStep; }
    int upperStep() const { return m_upperStep; }
    void setLabeler(std::function<QString(double)> labeler) { m_labeler = std::move(labeler); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user moved a thumb.
    void changed(double lower, double upper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Thumb { lower, upper };

    double valueAt(int step) const;
    int stepAt(double x) const;
    double xOf(int step) const;
    void moveThumb(Thumb thumb, int step);

    double m_minimum;
    double m_maximum;
    int m_steps;
    int m_lowerStep = 0;
    int m_upperStep;
    Thumb m_focused = Thumb::lower;
    std::optional<Thumb> m_dragged;
    std::function<QString(double)> m_labeler;
};

}  // namespace varnek
