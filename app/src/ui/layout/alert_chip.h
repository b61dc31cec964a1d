#pragma once

#include <QColor>
#include <QString>

#include "models/earthquake_event.h"
#include "texts/localized_text.h"
#include "ui/widgets/pressable.h"

namespace varnek {

// The top bar's reminder, away from the map, that a warning is active: the first active
// event's kind and magnitude in a pill of its colour. A click leads back to the map.
class AlertChip : public Pressable {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit AlertChip(const EarthquakeEvent& first, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_text;
    QString m_icon;
};

namespace alert_chip {

inline constexpr QColor kCrimson{0xC2, 0x18, 0x5B};
inline constexpr QColor kAmber{0xE8, 0xA3, 0x3D};
inline constexpr QColor kGrey{0x90, 0xA4, 0xAE};

// Grey for a report among the active warnings, crimson for a real warning-level early warning,
// amber for a forecast-level one or any drill.
QColor colorOf(const EarthquakeEvent& event);
// "<label> · M<magnitude>".
QString textOf(const EarthquakeEvent& event, TextLanguage language);

}  // namespace alert_chip
}  // namespace varnek
