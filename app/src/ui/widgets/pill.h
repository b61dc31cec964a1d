#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnek {

// How strongly a pill's colour shows in its border and its fill.
struct PillTint {
    double border;
    double fill;
};

// Detail pages: a border in the full colour.
inline constexpr PillTint kPillSolidBorder{1.0, 0.15};
// Tsunami cards, where several pills stand side by side: a softer border.
inline constexpr PillTint kPillSoftBorder{0.55, 0.16};

// A short bold label in a colour, on a faint fill of that colour inside a border of it.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr,
         PillTint tint = kPillSolidBorder);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    PillTint m_tint;
};

}  // namespace varnek
