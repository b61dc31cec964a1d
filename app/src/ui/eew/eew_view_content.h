#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "texts/localized_text.h"
#include "ui/widgets/intensity_look.h"

namespace varnek {

struct ColorScheme;
struct EarthquakeEvent;

// What the early-warning views derive from one event, one rule each.
struct EewFlags {
    bool drill = false;          // source "演练"
    bool determination = false;  // not an early warning: a measured report
    bool warning = false;        // neither of those, and a warning by kind or intensity
    bool plum = false;           // hypocentre assumed from the intensity spread
    bool final = false;
    bool cancelled = false;

    static EewFlags of(const EarthquakeEvent& event);
};

// A small rounded badge: its text in black on the colour.
struct EewBadge {
    QString text;
    QColor color;

    friend bool operator==(const EewBadge&, const EewBadge&) = default;
};

// The header row: icon, title, badges in order.
struct EewHeaderContent {
    QString iconName;  // a Material icon name
    QColor kindColor;  // of the icon and the kind badge
    QString title;
    QList<EewBadge> badges;
};

// The detail column, top to bottom.
struct EewDetailContent {
    QString sourceLine;
    QString placeLine;
    QString timeLine;
    QString reportLine;
    QString qualifier;  // above the block's label; empty for none
    QString maxIntensityLabel;
    IntensityLook intensity;
    QString magnitudeLabel;
    QString magnitudeText;
    QString depthLabel;
    QString depthText;
    QString adviceTitle;
    QString adviceBody;

    // Every text in the order it is shown (the qualifier only when present).
    QStringList texts() const;

    friend bool operator==(const EewDetailContent&, const EewDetailContent&) = default;
};

// One chip of the selector: badge and status word, then the place.
struct EewChipContent {
    IntensityLook badge;
    QString status;  // empty for none
    QString place;

    // "<place>, <class>, <status word>" (without the status part when there is none).
    QString accessibleName() const;
};

// The language code ("zh", "en", "ja", "ko") of a text language.
QString languageCodeOf(TextLanguage language);

EewHeaderContent eewHeaderContent(const EarthquakeEvent& event, qint64 activeCount,
                                  TextLanguage language, const ColorScheme& colors);

// The advice box follows the interface language of code without a view; the
// other lines follow the view's language (in the program the two are the same).
EewDetailContent eewDetailContent(const EarthquakeEvent& event, TextLanguage language,
                                  TextLanguage adviceLanguage);

EewChipContent eewChipContent(const EarthquakeEvent& event, TextLanguage language);

}  // namespace varnek
