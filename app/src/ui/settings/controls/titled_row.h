#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;

namespace varnek {

// A settings row of a title and its control: side by side, the title taking the free width
// and 12 pixels before the control, once the row is at least 360 wide; else the title above
// the control. The control is named by the title for assistive tools.
class TitledRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 360;
    static constexpr int kGap = 12;
    static constexpr int kTitlePx = 14;

    TitledRow(const QString& title, QWidget* control, QWidget* parent = nullptr);

    bool sideBySide() const { return m_sideBySide; }
    QWidget* control() const { return m_control; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QLabel* m_title;
    QWidget* m_control;
    QGridLayout* m_grid;
    bool m_sideBySide = false;
};

}  // namespace varnek
