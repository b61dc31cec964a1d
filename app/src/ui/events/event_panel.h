#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <limits>
#include <vector>

#include "models/earthquake_event.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace varnek {

class CountBadge;
class EventCard;

// The earthquake list: the first event as a large card, the next 50 as compact
// cards, under a title with the number of all events. It keeps no state of its
// own; the layout hands it the events whenever they change.
class EventPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCompactCards = 50;
    static constexpr double kDefaultWidth = 360;

    using PickAction = std::function<void(const EarthquakeEvent&)>;
    using CollapseAction = std::function<void()>;

    // Without a collapse action the header has no collapse button (the page form).
    // An infinite width lets the panel take whatever width it is given.
    explicit EventPanel(PickAction pick, CollapseAction collapse = {}, double width = kDefaultWidth,
                        QWidget* parent = nullptr);

    // Nothing is rebuilt or repainted when the list equals the one shown.
    void setEvents(const QList<EarthquakeEvent>& events);
    const QList<EarthquakeEvent>& events() const { return m_events; }

    // The cards in display order: the large one first.
    const std::vector<EventCard*>& cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyTexts();
    void syncCards();

    PickAction m_pick;
    QList<EarthquakeEvent> m_events;
    std::vector<EventCard*> m_cards;
    QLabel* m_title;
    CountBadge* m_badge;
    QToolButton* m_collapse = nullptr;
    QStackedWidget* m_body;
    QLabel* m_emptyText;
    QScrollArea* m_scroll;
    QVBoxLayout* m_cardsLayout;
};

}  // namespace varnek
