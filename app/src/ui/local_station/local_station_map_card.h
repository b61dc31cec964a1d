#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "ui/widgets/pressable.h"

class QLabel;

namespace varnek {

class Clock;
class CollapseButton;
class LocalStationServer;

class ElidedLabel;

namespace card_parts {
class Pill;
class Swatch;
}  // namespace card_parts

// The small floating card of the phone station on the map: liveness, the latest and the
// highest acceleration, the intensity and a tile in the intensity's class colour. It shows
// one snapshot of the server, taken anew at each change the server tells; a click anywhere
// outside its buttons opens the station page.
class LocalStationMapCard : public Pressable {
    Q_OBJECT
public:
    static constexpr int kWidth = 246;
    static constexpr int kCompactWidth = 214;

    // What the card shows of one snapshot.
    struct Content {
        bool live = false;
        QString name;  // the title when the station has no name
        QString pga;
        QString intensity;
        QString maxPga;
        QColor tileFill;
        QColor tileInk;

        friend bool operator==(const Content&, const Content&) = default;
    };

    // onClose: without it the card has no close button.
    LocalStationMapCard(LocalStationServer& server, Clock& clock, std::function<void()> onOpen,
                        bool compact, std::function<void()> onClose = {},
                        QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    CollapseButton* closeButton() const { return m_close; }
    Pressable* copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Tile;

    void rebuild();
    void applyTexts();

    LocalStationServer& m_server;
    Clock& m_clock;
    bool m_compact;
    Content m_content;

    card_parts::Swatch* m_dot;
    QLabel* m_title;
    Pressable* m_copy;
    card_parts::Pill* m_badge;
    CollapseButton* m_close = nullptr;
    ElidedLabel* m_name;
    QLabel* m_pgaLabel;
    QLabel* m_pga;
    QLabel* m_intensityLabel;
    QLabel* m_intensity;
    QLabel* m_maxPgaLabel;
    QLabel* m_maxPga;
    Tile* m_tile;
};

}  // namespace varnek
