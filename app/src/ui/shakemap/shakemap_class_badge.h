#pragma once

#include <QColor>
#include <QWidget>

namespace varnek {

// The ink of a numeral on an MMI class colour: dark on I to VIII, white on IX and X.
QColor shakemapClassInk(int mmiClass);

// An MMI class's Roman numeral in heavy type on the class colour, in a rounded box.
class ShakemapClassBadge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QSize size;
        double radius = 0;
        int fontPx = 0;
        bool outlineWeakClasses = false;  // I and II, nearly white, get a thin outline
    };

    ShakemapClassBadge(int mmiClass, Look look, QWidget* parent = nullptr);

    int mmiClass() const { return m_class; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_class;
    Look m_look;
};

}  // namespace varnek
