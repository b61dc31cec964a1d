#include "services/obs/obs_str.h"
#include "ui/obs/obs_settings_tile.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {

void addObs(SettingsPageBuilder& page, ObsRecorder& recorder) {
    page.header(ObsStr::of(*page.page()).title());
    auto* tile = new ObsSettingsTile(
        page.settings(), recorder,
        // The tile follows the panel's settings, so its copy is the panel's with its edit.
        [editor = page.editor()](const Settings& next) {
            editor.edit([&next](Settings& current) { current = next; });
        },
        page.page());
    tile->setObjectName(QStringLiteral("obsTile"));
    page.follow([tile](const Settings& settings) { tile->setSettings(settings); });
    page.add(tile);
}

}  // namespace varnek::settings_sections
