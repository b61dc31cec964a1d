#pragma once

#include <QFrame>

namespace varnek {

// The raised card with rounded corners, in the theme's surface colour at 96 % opacity, that
// holds the typhoon page's point panel and playback panel over the map.
class TyphoonPanelFrame : public QFrame {
    Q_OBJECT
public:
    explicit TyphoonPanelFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
