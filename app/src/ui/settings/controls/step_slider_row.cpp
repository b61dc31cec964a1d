/*
 * Builds a slider row that turns a continuous range into ten equal steps. The slider itself holds
 * only whole divisions; valueAt maps a division to a value for onMove, and showValue maps a stored
 * value back to the nearest division. The range must have min below max, since showValue divides
 * by the difference, and onMove must be callable.
 */
#include "ui/settings/controls/step_slider_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "theme/app_font.h"
#include "theme/tabular_figures.h"

namespace varnek {

StepSliderRow::StepSliderRow(const QString& title, double min, double max,
                             std::function<void(double)> onMove, QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_min(min),
      m_max(max),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_value(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = new QLabel(title, this);
    QFont font = withAppFont(name->font());
    font.setPixelSize(14);
    name->setFont(font);
    name->setFixedWidth(kTitleWidth);
    row->addWidget(name);
    m_slider->setRange(0, kDivisions);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_slider, 1);
    m_value->setFont(withTabularFigures(font));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for "0.00" is reserved so that a value with one digit before the point does not change
    // the slider's length.
    m_value->setMinimumWidth(
        QFontMetrics(m_value->font()).horizontalAdvance(QStringLiteral("0.00")) + 4);
    row->addWidget(m_value);
    connect(m_slider, &QSlider::valueChanged, this,
            [this, onMove = std::move(onMove)](int division) { onMove(valueAt(division)); });
}

double StepSliderRow::valueAt(int division) const {
    // For a range of 0.5 to 2.0, division 3 gives 0.5 + 1.5 * 3 / 10 = 0.95.
    const double value = m_min + (m_max - m_min) * division / kDivisions;
    return std::round(value * 100.0) / 100.0;
}

void StepSliderRow::showValue(double stored) {
    // A stored 3.0 in a range of 0 to 1 puts the thumb at division 10 while the number reads 3.00.
    // NaN and infinity go to the minimum, as they have no division to round to.
    const double clamped = std::isfinite(stored) ? std::clamp(stored, m_min, m_max) : m_min;
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround((clamped - m_min) / (m_max - m_min) * kDivisions)));
    m_value->setText(QString::number(stored, 'f', 2));
    m_slider->setAccessibleName(m_title + u' ' + m_value->text());
}

}  // namespace varnek
