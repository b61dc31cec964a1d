#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/station.h"

class QLabel;

namespace varnek {

class ElidedLabel;
class IconButton;

namespace card_parts {
class Pill;
}

// The top of the station waveform view: the station's name (its id when it has none), its id,
// network and position, the PGA badge with the status line, and the buttons for auto refresh,
// one frame and close. Names and ids show as plain text.
class StationWaveformHeader : public QWidget {
    Q_OBJECT
public:
    struct State {
        std::optional<double> pga;
        bool hasPga = false;
        std::optional<QString> statusText;
        bool autoRefresh = true;
    };

    // onToggle takes the new auto-refresh value.
    StationWaveformHeader(Station station, std::function<void()> onClose,
                          std::function<void(bool)> onToggle, std::function<void()> onRefresh,
                          QWidget* parent = nullptr);

    // Shows the state in the view's language and theme.
    void refresh(const State& state);

    // "12.3 gal" below 100 gal, "123 gal" from there on; "—" without a PGA.
    static QString pgaBadgeText(const State& state);

private:
    Station m_station;
    bool m_autoRefresh = true;
    ElidedLabel* m_title;
    QLabel* m_where;
    card_parts::Pill* m_badge;
    ElidedLabel* m_status;
    IconButton* m_toggle;
    IconButton* m_refreshFrame;
    IconButton* m_close;
};

}  // namespace varnek
