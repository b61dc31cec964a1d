#pragma once

#include <QString>
#include <QWidget>

#include "models/tsunami_alert.h"

namespace varnek {

class TsunamiTexts;

// One tide station in two lines: its name (and code), then what it observed. The compact
// form of the tsunami card cuts the second line after two lines; the full form of the
// detail sheet shows all of it.
class StationLine : public QWidget {
    Q_OBJECT
public:
    StationLine(const TsunamiStationInfo& station, bool full, QWidget* parent = nullptr);

    // "宮古 (21601)": the name, and the code in brackets when there is one.
    static QString nameText(const TsunamiStationInfo& station);
    // The observation parts that are given, joined by " · "; the maximum wave is always
    // there, "不明" when the bulletin gives no usable height.
    static QString detailText(const TsunamiStationInfo& station, const TsunamiTexts& texts);
};

}  // namespace varnek
