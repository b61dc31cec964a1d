#pragma once

#include <QColor>
#include <QWidget>

#include <array>

namespace varnek {

// The DC, CLVD and ISO shares of a tensor as one full bar with rounded ends: a segment per
// share whose weight is above 0, each as wide as its weight's part of their sum.
class DecompositionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 12;

    explicit DecompositionBar(std::array<int, 3> weights, QWidget* parent = nullptr);

    const std::array<int, 3>& weights() const { return m_weights; }
    // The segments' colours in the order DC, CLVD, ISO.
    std::array<QColor, 3> colors() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, 3> m_weights;
};

}  // namespace varnek
