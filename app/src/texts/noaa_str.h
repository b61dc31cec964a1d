#pragma once

#include <QString>
#include <QStringList>

#include "models/noaa_tsunami_message.h"

namespace varnek {

// Texts around NOAA tsunami messages in one interface language.
struct NoaaStr {
    QString lang;  // language code: "en", "ja", "ko", anything else Chinese

    // The interface language of code without a view.
    static NoaaStr current();

    QString leftHeader() const;
    QString rightHeader() const;
    QString levelName(NoaaLevel level) const;
    QString centerName(NoaaCenter center) const;
    QString noThreat() const;
    QString settingLabel() const;
    QString sourceLabel() const;
    QString internationalNote() const;
    // "3 forecast zones".
    QString zoneCount(int count) const;
};

namespace noaa_str {

// The US states and territories of NOAA zone codes ("AKZ155" is Alaska), each
// once in order of first mention, in English; an unknown prefix stands as it is.
QStringList summarizeNoaaZones(const QStringList& zoneCodes);

}  // namespace noaa_str
}  // namespace varnek
