#pragma once

#include <QString>
#include <QWidget>

namespace varnek {

// A short bold text on a small rounded tinted background: the mechanism, catalogue and
// preferred marks of a moment-tensor solution.
class MiniChip : public QWidget {
    Q_OBJECT
public:
    enum class Style { secondary, neutral, accent };

    MiniChip(QString text, Style style, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    Style style() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Style m_style;
};

}  // namespace varnek
