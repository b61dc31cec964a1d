#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "texts/localized_text.h"

namespace varnek {

// A one-tap drill: a chip's label and the hypocentre it fills in and triggers.
struct DrillPreset {
    QString label;
    QString place;
    double latitude = 0.0;
    double longitude = 0.0;
    double magnitude = 0.0;
    double depthKm = 0.0;
};

// The four presets, written out once in the language current at their first
// use and kept so for good: chips do not change under the user's hand.
class DrillPresets {
public:
    // The one list of the program's drill panels.
    static DrillPresets& shared();

    const QList<DrillPreset>& list(TextLanguage current);

private:
    std::optional<QList<DrillPreset>> m_list;
};

}  // namespace varnek
