#pragma once

#include <QList>
#include <QWidget>

class QPainter;
class QSizeF;

namespace varnek {

// A metric's history as one thin line, the least value on the bottom edge and the greatest on
// the top edge.
class PluginSparkline : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStrokeWidth = 1.5;
    static constexpr QRgb kColor = 0xFF448AFF;

    explicit PluginSparkline(QList<double> history, QWidget* parent = nullptr);

    // Repaints only for a list other than the one shown.
    void setHistory(const QList<double>& history);

    // Paints nothing for fewer than two values; a range under 1e-9 counts as 1.
    static void paint(QPainter& painter, const QSizeF& size, const QList<double>& history);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_history;
};

}  // namespace varnek
