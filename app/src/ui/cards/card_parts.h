#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

// Small painted pieces that the map cards are built from.
namespace varnek::card_parts {

// A Material icon glyph of a fixed size.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(QString iconName, double size, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    const QString& iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    double m_size;
    QColor m_color;
};

// A label on a rounded fill with an optional border.
class Pill : public QLabel {
    Q_OBJECT
public:
    explicit Pill(QWidget* parent = nullptr);

    void setColors(const QColor& fill, const QColor& ink, const QColor& border = {});
    QColor fill() const { return m_fill; }
    QColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_ink;
    QColor m_border;
};

// A filled rectangle with rounded corners, for colour bars, rules and dots.
class Swatch : public QWidget {
    Q_OBJECT
public:
    Swatch(QSize size, double radius, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QColor m_color;
};

// A track 3 high filled from the left by a fraction.
class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 3;

    explicit ProgressTrack(QWidget* parent = nullptr);

    void setValue(double fraction, const QColor& fill, const QColor& track);
    double value() const { return m_fraction; }
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0.0;
    QColor m_fill;
    QColor m_track;
};

// The rounded surface of a card with a coloured border.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);

    void setColors(const QColor& surface, const QColor& border);
    QColor borderColor() const { return m_border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_surface;
    QColor m_border;
};

// A label in a colour at a pixel size; bold when asked.
void styleLabel(QLabel& label, const QColor& color, double pixelSize, bool bold = false);

}  // namespace varnek::card_parts
