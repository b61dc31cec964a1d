#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "products/shakemap.h"
#include "ui/widgets/pressable.h"

namespace varnek {

struct ColorScheme;
struct SmStr;

// How the MMI class badge of an event looks.
struct ShakemapBadgeLook {
    QString text;
    QColor fill;
    QColor ink;
    std::optional<QColor> outline;  // the palest classes stand out from the card
};

ShakemapBadgeLook shakemapBadgeLook(const ShakemapEvent& event, const ColorScheme& colors);

// One event of the list: its MMI class badge, place, local origin time, magnitude and depth,
// felt reports and tsunami flag, PAGER alert dot and a chevron. Tapping it anywhere clicks it.
class ShakemapEventTile : public Pressable {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;

    // place: the event's place name, empty when it has none.
    ShakemapEventTile(const ShakemapEvent& event, const QString& place, const SmStr& texts,
                      QWidget* parent = nullptr);

    const ShakemapBadgeLook& badge() const { return m_badge; }
    const QString& title() const { return m_title; }
    const QString& details() const { return m_details; }
    // Felt reports and tsunami; empty when there is neither.
    const QString& notes() const { return m_notes; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShakemapBadgeLook m_badge;
    QString m_title;
    QString m_details;
    QString m_notes;
    QWidget* m_alertDot = nullptr;
};

}  // namespace varnek
