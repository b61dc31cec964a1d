#pragma once

#include <functional>

namespace varnek {

class AudioService;
class ObsRecorder;
class TtsService;
class SettingsPageBuilder;
class WizardField;

// The sections of the settings panel's main page, one file each, in the order the page shows
// them. Each adds its header and rows to the builder.
namespace settings_sections {

// The place-name, latitude and longitude fields: the panel keeps them across rebuilds so that
// what is typed and the caret stay; the location section only places them.
struct LocationFields {
    WizardField* name = nullptr;
    WizardField* lat = nullptr;
    WizardField* lon = nullptr;
};

void addLanguage(SettingsPageBuilder& page);
void addAppearance(SettingsPageBuilder& page);
void addWindow(SettingsPageBuilder& page);
void addObs(SettingsPageBuilder& page, ObsRecorder& recorder);
// pick: the map picking; empty leaves the button disabled.
void addLocation(SettingsPageBuilder& page, const LocationFields& fields,
                 std::function<void()> pick);
void addMapLayers(SettingsPageBuilder& page);
void addHypocentre(SettingsPageBuilder& page);
void addTsunami(SettingsPageBuilder& page);
void addPerformance(SettingsPageBuilder& page);
// Ends with the speech block. The audition buttons work only with audio, the speech notes and
// the test buttons only with tts.
void addSoundAndVoice(SettingsPageBuilder& page, AudioService* audio, TtsService* tts);
void addSpeech(SettingsPageBuilder& page, TtsService* tts);
void addRefresh(SettingsPageBuilder& page);
// openTerms: shows the terms document in the language of the settings at that moment.
void addLegal(SettingsPageBuilder& page, std::function<void()> openTerms);
void addDiagnostics(SettingsPageBuilder& page);

}  // namespace settings_sections
}  // namespace varnek
