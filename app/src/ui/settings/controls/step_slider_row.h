#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace varnek {

// A settings row of a fixed-width title, a slider of ten divisions over [min, max] and the
// stored value with two decimals. The thumb stands at the stored value clamped into the range;
// the number is the stored value itself. A move (drag, arrow keys, Home, End) reports the
// division's value; showing a value reports nothing. Assistive tools read the title with the
// number as the slider's name.
class StepSliderRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDivisions = 10;
    static constexpr int kTitleWidth = 92;

    StepSliderRow(const QString& title, double min, double max, std::function<void(double)> onMove,
                  QWidget* parent = nullptr);

    void showValue(double stored);
    QSlider* slider() const { return m_slider; }
    QLabel* valueText() const { return m_value; }

    // The value of a division, rounded to hundredths so that steps read as typed.
    double valueAt(int division) const;

private:
    QString m_title;
    double m_min;
    double m_max;
    QSlider* m_slider;
    QLabel* m_value;
};

}  // namespace varnek
