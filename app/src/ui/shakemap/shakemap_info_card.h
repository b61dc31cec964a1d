#pragma once

#include <QWidget>

#include "products/shakemap.h"

namespace varnek {

class Clock;
struct SmStr;

// The event across the top of its map: back, the magnitude, the place over the local time,
// depth, ShakeMap version and map status, the PAGER alert dot and, while busy, a spinner.
class ShakemapInfoCard : public QWidget {
    Q_OBJECT
public:
    // product: the event's ShakeMap product, or null; placeName: the event's place or empty.
    ShakemapInfoCard(const ShakemapEvent& event, const QString& placeName,
                     const ShakemapProduct* product, bool busy, Clock& clock,
                     QWidget* parent = nullptr);

    // "2021-07-08 22:49 · Depth 8 km · Version 12 · Reviewed" (time in local time).
    static QString detailsLine(const SmStr& texts, const ShakemapEvent& event,
                               const ShakemapProduct* product);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
