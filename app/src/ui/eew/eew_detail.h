#pragma once

#include <QScrollArea>

#include <memory>
#include <optional>

#include "ui/eew/eew_view_content.h"

namespace varnek {

struct AppTheme;

class EewDetailBody;

// The detail view of the shown early warning: source, place, origin time,
// report, the maximum-intensity block, magnitude and depth rows and the advice
// box, in a column that scrolls vertically when the panel is short. Long texts
// wrap; none is cut off.
class EewDetail : public QScrollArea {
    Q_OBJECT
public:
    explicit EewDetail(QWidget* parent = nullptr);

    void setContent(EewDetailContent content);
    const EewDetailContent& content() const;

private:
    EewDetailBody* m_body;
};

// The painted column inside the scroll area; its height follows its width.
class EewDetailBody : public QWidget {
    Q_OBJECT
public:
    explicit EewDetailBody(QWidget* parent = nullptr);

    void setContent(EewDetailContent content);
    const EewDetailContent& content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the column out at the width; paints it as well when a painter is given.
    double layOut(double width, QPainter* painter) const;
    double bigBlock(double top, double width, QPainter* painter) const;
    double valueRow(double top, double width, const QString& label, const QString& value,
                    const QColor& marker, QPainter* painter) const;
    double footer(double top, double width, QPainter* painter) const;

    // The height of the content at a width under a theme, as last laid out.
    struct Measured {
        int width = 0;
        std::shared_ptr<const AppTheme> theme;
        int height = 0;
    };

    EewDetailContent m_content;
    mutable std::optional<Measured> m_measured;
};

}  // namespace varnek
