#pragma once

#include <functional>

#include "config/settings.h"
#include "ui/pages/pending_page.h"

class QCheckBox;

namespace varnek {

// The DMDATA binding page: switches the DMDATA source and its take-overs on the settings it
// was given (each edit goes to the change action at once) and saves through the save action.
class DmdataSettingsPage : public PendingPage {
    Q_OBJECT
public:
    DmdataSettingsPage(Settings settings, std::function<void(const Settings&)> onChange,
                       std::function<void()> onBack, std::function<void()> onSave,
                       QWidget* parent = nullptr);

    const Settings& settings() const { return m_settings; }

private:
    QCheckBox* addSwitch(const QString& name, const QString& label, bool on,
                         std::function<void(Settings::Changes&, bool)> apply);

    Settings m_settings;
    std::function<void(const Settings&)> m_onChange;
};

}  // namespace varnek
