#pragma once

#include <QWidget>

#include "texts/localized_text.h"

class QPushButton;

namespace varnek {

// The drill's three actions along the panel's foot: trigger, next report,
// lift. From kOneRowWidth wide they share one row, the trigger taking the
// spare width; narrower, the trigger fills a first row and the other two share
// a second. Texts stay on one line, cut with an ellipsis.
class DrillActionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOneRowWidth = 420;

    explicit DrillActionBar(TextLanguage language, QWidget* parent = nullptr);

    QPushButton& trigger() const { return *m_trigger; }
    QPushButton& next() const { return *m_next; }
    QPushButton& lift() const { return *m_lift; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    int buttonHeight() const;

    QPushButton* m_trigger;
    QPushButton* m_next;
    QPushButton* m_lift;
};

}  // namespace varnek
