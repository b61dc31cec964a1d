/*
 * Makes the titled drop-down rows used to choose thresholds. Each function creates a drop-down,
 * registers a follower that shows the stored value, connects the user's pick to a write of the
 * same field, and adds the row to the page. The field is passed as a pointer to member, so one
 * function serves many settings.
 */
#include "ui/settings/sections/threshold_pickers.h"

#include <QLabel>

#include "hazard/shindo_choice.h"
#include "ui/settings/controls/integer_drop_down.h"
#include "ui/settings/controls/intensity_drop_down.h"
#include "ui/settings/controls/titled_row.h"
#include "ui/settings/sections/settings_page_builder.h"

namespace varnek::threshold_pickers {

void addIntensity(SettingsPageBuilder& page, const QString& key, const QString& title,
                  std::span<const ShindoChoice> choices, double Settings::*field,
                  const QString& help) {
    auto* choice = new IntensityDropDown(title, choices, IntensityDropDown::Badge::labelled);
    choice->setObjectName(key);
    page.follow([choice, field](const Settings& settings) { choice->showValue(settings.*field); });
    // The handler holds its own copy of the editor and so does not depend on the builder after the
    // page is put together.
    QObject::connect(choice, &IntensityDropDown::chosen, choice,
                     [editor = page.editor(), field](double value) { editor.write(field, value); });
    page.add(new TitledRow(title, choice, page.page()));
    // The help is a separate page item right after the row, named after it: soundShindo2 gives
    // soundShindo2Help.
    if (!help.isEmpty()) {
        page.note(help)->setObjectName(key + QStringLiteral("Help"));
    }
}

void addInteger(SettingsPageBuilder& page, const QString& key, const QString& title,
                const QList<qint64>& values, const QString& unit, qint64 Settings::*field) {
    auto* choice = new IntegerDropDown(
        title, values, [&unit](qint64 value) { return QString::number(value) + unit; });
    choice->setObjectName(key);
    page.follow([choice, field](const Settings& settings) { choice->showValue(settings.*field); });
    QObject::connect(choice, &IntegerDropDown::chosen, choice,
                     [editor = page.editor(), field](qint64 value) { editor.write(field, value); });
    page.add(new TitledRow(title, choice, page.page()));
}

}  // namespace varnek::threshold_pickers
