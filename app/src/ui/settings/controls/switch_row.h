#pragma once

#include <QCheckBox>

namespace varnek {

// A dense settings row: the title on the left taking the free width, a switch on the right,
// no inner space. A check box underneath, so Space toggles it and assistive tools read it as
// a named on/off control.
class SwitchRow : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int kTitlePx = 14;
    static constexpr int kTrackWidth = 36;
    static constexpr int kTrackHeight = 20;
    static constexpr int kTitleGap = 12;

    explicit SwitchRow(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace varnek
