#pragma once

#include <QString>

#include <chrono>

#include "texts/localized_text.h"
#include "ui/cards/wave_arrival.h"

namespace varnek {

struct EarthquakeEvent;

// The fixed texts of the arrival countdown in one interface language.
struct WaveCountdownTexts {
    QString title;
    QString subtitle;
    QString drillBadge;
    QString estimateLabel;
    QString pLabel;
    QString sLabel;
    QString arrived;
    QString secondsUnit;
    QString defaultPlace;
    QString depthLabel;
    QString noLocation;

    static WaveCountdownTexts of(TextLanguage language);

    // The one-line hint while P is on its way, once P is in and S on its way,
    // and once both are in; seconds as the big numbers show them.
    static QString pComing(TextLanguage language, qint64 seconds);
    static QString sComing(TextLanguage language, qint64 seconds);
    static QString bothArrived(TextLanguage language);
};

namespace wave_countdown {

// A wave is in once less than a microsecond remains.
bool hasArrived(std::chrono::microseconds remaining);
// Whole seconds still to wait: the whole milliseconds (toward zero) divided by
// 1000 and rounded up; 0 when none remain.
qint64 ceilSeconds(std::chrono::microseconds remaining);
// The instant in the computer's local time as "HH:mm:ss".
QString clockText(EpochMs instant);
// 6 as "6", 6.27 as "6.3".
QString oneDecimal(double value);
// The part of the travel already covered, 0..1; full when the travel time is 0
// or less.
double progress(std::chrono::microseconds remaining, double travelS);
// The JMA class expected at home, with the split classes in the language's
// words ("5弱", "5-lower" ...).
QString localShindoText(const EarthquakeEvent& event, LatLng home, double arv600,
                        TextLanguage language);

}  // namespace wave_countdown
}  // namespace varnek
