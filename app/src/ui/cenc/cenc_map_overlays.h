#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"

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
class InfoCard : public QWidget {
    Q_OBJECT
public:
    InfoCard(const CencEvent& event, const CencIntensityReport* report, bool loading,
             EpicenterRegions& regions, Clock& clock, QWidget* parent = nullptr);

Q_SIGNALS:
    void backRequested();
    void conclusionRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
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
