#pragma once

#include <QString>
#include <QWidget>

#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"
#include "ui/detail/event_info_card.h"

namespace varnek {

class Clock;
class EpicenterRegions;

// The parts laid over the CENC intensity map.
namespace cenc_map_overlays {

// "Maximum degree Ⅶ" in the degree's tone.
class MaxDegreeChip : public QWidget {
    Q_OBJECT
public:
    explicit MaxDegreeChip(int degree, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_degree;
    QString m_text;
};

// The event across the top: back, place with the spinner or the maximum-degree chip, time,
// magnitude and depth, and the link to the report's conclusion when it has one.
class InfoCard : public EventInfoCard {
    Q_OBJECT
public:
    // page: where the card shows, whose language it speaks.
    InfoCard(const CencEvent& event, const CencIntensityReport* report, bool loading,
             EpicenterRegions& regions, Clock& clock, QWidget* page);

Q_SIGNALS:
    void conclusionRequested();
};

// The degrees present, strongest first, and the epicentre key with the source note.
class Legend : public QWidget {
    Q_OBJECT
public:
    explicit Legend(const CencIntensityReport& report, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cenc_map_overlays
}  // namespace varnek
