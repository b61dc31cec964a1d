#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "models/earthquake_event.h"
#include "models/tsunami_alert.h"
#include "texts/tts_language.h"

namespace varnek {

// Every text the program speaks, in the four spoken languages. Pure functions: no state, no
// settings, callable from any thread. Times are spoken in the computer's local time zone.
class TtsMessages {
public:
    // Region name and intensity class text of an early warning's forecast, in its own order.
    using RegionForecast = QList<std::pair<QString, QString>>;

    // An early warning. As a warning it names the regions of strong shaking (each once) and not
    // the place; otherwise the place and the estimated intensity.
    static QString eew(TtsLanguage language, const EarthquakeEvent& event, bool warning,
                       const QStringList& regions);
    // The regions forecast at class 5- or stronger, trimmed.
    static QStringList warningRegionsFrom(const RegionForecast& forecast);
    // An earthquake report: source, time, place, intensity and depth.
    static QString quakeInfo(TtsLanguage language, const EarthquakeEvent& event);
    // The tsunami grades in force with their areas; empty when no advisory or warning is in force.
    static QString tsunamiBulletin(TtsLanguage language, const QList<TsunamiAlert>& alerts);
    // The tide-station observations of one bulletin; empty when no station has a name.
    static QString tsunamiObservation(TtsLanguage language, const TsunamiAlert& alert);
};

namespace tts_messages {

// Texts of more than 4,000 UTF-16 units are cut after the last pause mark (punctuation or a
// space) at index 2,000 to 3,999, or at 2,000 units without one, and end in "……".
QString clampSpeech(const QString& text);

// "&", "<", ">" and the double quote as XML entities; apostrophes stay.
QString escapeXmlText(const QString& text);

// The text as SAPI speech markup: the escaped text inside volume (unless 100), rate and pitch
// (unless 0) elements, and outermost a voice requirement by name, else by language id.
QString buildSapiXml(const QString& text, const std::optional<QString>& voiceName,
                     const std::optional<QString>& languageId, int volume, int rate, int pitch);

}  // namespace tts_messages
}  // namespace varnek
