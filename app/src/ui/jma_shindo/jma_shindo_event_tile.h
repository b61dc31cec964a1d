#pragma once

#include <QString>

#include <optional>

#include "products/jma/jma_shindo_event.h"
#include "ui/widgets/pressable.h"

namespace varnek {

struct JsStr;

// One earthquake of the database's list: its rank when the list is a ranking, its maximum
// intensity on that class's colour, epicentre, Japan time, magnitude and depth, the chosen
// area's own maximum when the search named an area, and a chevron. Tapping it anywhere clicks it.
class JmaShindoEventTile : public Pressable {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    // place: the epicentre's name in the interface language, empty when it has none.
    JmaShindoEventTile(const JmaShindoEvent& event, const QString& place, std::optional<int> rank,
                       const JsStr& texts, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& details() const { return m_details; }
    const std::optional<int>& rank() const { return m_rank; }
    // The chosen area's pill text; empty without one.
    const QString& areaPill() const { return m_areaPill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    JmaShindoEvent m_event;
    std::optional<int> m_rank;
    QString m_title;
    QString m_details;
    QString m_areaPill;
};

}  // namespace varnek
