#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnek {

// One icon of the shipped icon font in one colour, centred in a square of its size.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    GlyphView(QString glyph, QColor color, int size, QWidget* parent = nullptr);

    const QString& glyph() const { return m_glyph; }
    const QColor& color() const { return m_color; }
    void setGlyph(const QString& glyph, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    QColor m_color;
    int m_size;
};

}  // namespace varnek
