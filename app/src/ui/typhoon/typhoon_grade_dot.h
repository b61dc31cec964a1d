#pragma once

#include <QColor>
#include <QWidget>

namespace varnek {

// A filled circle in a colour the typhoon page stands for (a grade, an agency) with a thin
// dark outline, so pale colours still show on a light sheet.
class TyphoonGradeDot : public QWidget {
public:
    TyphoonGradeDot(QColor color, int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace varnek
