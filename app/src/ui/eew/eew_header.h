#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include "ui/eew/eew_view_content.h"

namespace varnek {

// The header of the shown early warning: kind icon, title, and its badges at
// the right. When title and badges do not fit one row, the title wraps and the
// badges move to a row of their own, so nothing is cut off at any width.
class EewHeader : public QWidget {
    Q_OBJECT
public:
    explicit EewHeader(QWidget* parent = nullptr);

    void setContent(EewHeaderContent content);
    const EewHeaderContent& content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placement {
        QRectF icon;
        QRectF title;
        QList<QRectF> badges;
        double height = 0;
    };
    Placement place(double width) const;

    EewHeaderContent m_content;
};

}  // namespace varnek
