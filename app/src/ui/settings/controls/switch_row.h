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

    static constexpr int kSubtitlePx = 12;

    explicit SwitchRow(const QString& title, QWidget* parent = nullptr);

    // A muted line under the title, which makes the row one of normal height; assistive tools
    // read it as the row's description. Empty: the dense row.
    void setSubtitle(const QString& subtitle);
    const QString& subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont subtitleFont() const;

    QString m_subtitle;
};

}  // namespace varnek
