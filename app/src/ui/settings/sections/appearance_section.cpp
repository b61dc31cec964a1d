/*
 * Adds the accent colour choice to a settings page: a pick writes the swatch's index to themeSeed,
 * and the follower rings the swatch of the settings it is given, without causing another write.
 */
#include "ui/settings/sections/accent_swatches.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kAppearanceTitle{u"外观", u"Appearance", u"外観", u"외관"};

}  // namespace

void addAppearance(SettingsPageBuilder& page) {
    page.header(page.text(kAppearanceTitle));
    auto* swatches = new AccentSwatches(
        page.language(),
        [editor = page.editor()](int index) { editor.write(&Settings::themeSeed, qint64(index)); },
        page.page());
    page.follow([swatches](const Settings& settings) { swatches->showIndex(settings.themeSeed); });
    page.add(swatches);
}

}  // namespace varnek::settings_sections
