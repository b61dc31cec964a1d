#pragma once

#include <QRadioButton>
#include <QWidget>

#include <functional>

#include "texts/localized_text.h"

namespace varnek {

// One accent colour as a round button of a radio group: the chosen one carries a white ring.
class AccentSwatch final : public QRadioButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 30;
    static constexpr int kRingGap = 3;

    AccentSwatch(const QColor& color, const QString& name, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor m_color;
};

// The six accent swatches in one row, one radio group: the arrow keys move the choice, and
// each choice (click, Space or arrow) reports the swatch's index.
class AccentSwatches final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCount = 6;

    AccentSwatches(TextLanguage language, std::function<void(int)> onPick,
                   QWidget* parent = nullptr);

    // Rings the swatch of index; none for an index outside 0..5. Reports nothing.
    void showIndex(qint64 index);
    AccentSwatch* swatch(int index) const { return m_swatches[index]; }

private:
    AccentSwatch* m_swatches[kCount];
};

}  // namespace varnek
