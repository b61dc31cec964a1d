#pragma once

#include <QString>
#include <QStringView>

#include "texts/tts_language.h"

namespace varnek {

// Texts of the first-run setup wizard, one constant instance per language.
// They follow the language being picked in the wizard, not the catalogue.
struct WizardStrings {
    TtsLanguage lang;
    QStringView title;
    QStringView intro;
    QStringView back;
    QStringView next;
    QStringView finish;
    QStringView skip;
    QStringView locationTitle;
    QStringView locationHelp;
    QStringView locationMapHint;
    QStringView placeNameLabel;
    QStringView latitudeLabel;
    QStringView longitudeLabel;
    QStringView locationMissing;
    QStringView voiceTitle;
    QStringView voiceHelp;
    QStringView languageLabel;
    QStringView voiceEnable;
    QStringView voiceLabel;
    QStringView voiceAuto;
    QStringView missingVoiceTemplate;  // "{lang}" stands for the language name
    QStringView voiceTest;
    QStringView voiceTestSentence;
    QStringView translationNote;
    QStringView alertsTitle;
    QStringView alertsHelp;
    QStringView alertsEnable;
    QStringView quakeUpdateThreshold;
    QStringView liveTier1;
    QStringView liveTier2;
    QStringView liveTier3;
    QStringView raiseOnAlert;
    QStringView sourcesTitle;
    QStringView sourcesHelp;
    QStringView sourcesLabel;
    QStringView layersLabel;
    QStringView knetLabel;
    QStringView snetLabel;
    QStringView seisjsLabel;
    QStringView palertLabel;
    QStringView kmaLabel;
    QStringView stationDetailsLabel;
    QStringView rankingLabel;
    QStringView countdownLabel;

    // "en", "ja" and "ko" have their own instance; every other code gets Chinese.
    static const WizardStrings& forLanguage(QStringView languageCode);

    static constexpr int kStepCount = 4;
    // Progress through the wizard: "Step 2 of 4".
    QString step(int number) const;
    QString missingVoice(const QString& languageName) const;
};

}  // namespace varnek
