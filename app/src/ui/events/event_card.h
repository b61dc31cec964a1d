#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "models/earthquake_event.h"
#include "texts/localized_text.h"
#include "ui/shindo/shindo_block.h"

namespace varnek {

// What an earthquake list card shows of its event.
struct EventCardContent {
    ShindoBlock::Look block;
    QString place;      // the region name, else "No data yet" in the language
    QString time;       // origin time in UTC+8, MM/dd HH:mm
    QString magnitude;  // "M6", "M6.1", "M不明"
    QString depth;      // "10.50km"; the compact card does not show it
    QString agency;     // the source exactly as received; empty: no tag

    friend bool operator==(const EventCardContent&, const EventCardContent&) = default;
};

// A card of the earthquake list: the event's intensity block and its texts.
// A click, Enter or Space picks the event. The large card heads the list; the
// compact cards follow it.
class EventCard : public QWidget {
    Q_OBJECT
public:
    enum class Size { large, compact };

    using PickAction = std::function<void(const EarthquakeEvent&)>;

    EventCard(Size size, PickAction pick, QWidget* parent = nullptr);

    static EventCardContent contentOf(const EarthquakeEvent& event, Size size,
                                      TextLanguage language);

    Size size() const { return m_size; }
    const EarthquakeEvent& event() const { return m_event; }
    const EventCardContent& content() const { return m_content; }

    // Repaints only when what the card shows changes.
    void setEvent(const EarthquakeEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshContent();
    void paintLarge(QPainter& painter, const QRectF& textBox) const;
    void paintCompact(QPainter& painter, const QRectF& textBox) const;
    void pick();

    Size m_size;
    PickAction m_pick;
    EarthquakeEvent m_event;
    EventCardContent m_content;
};

}  // namespace varnek
