#pragma once

#include <functional>

namespace varnek {

class ObsRecorder;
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
void addRefresh(SettingsPageBuilder& page);
// openTerms: shows the terms document in the language of the settings at that moment.
void addLegal(SettingsPageBuilder& page, std::function<void()> openTerms);
void addDiagnostics(SettingsPageBuilder& page);

}  // namespace settings_sections
}  // namespace varnek
