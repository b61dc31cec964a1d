#pragma once

#include <QString>

#include <functional>

#include "services/cloud/cloud_policy.h"
#include "state/source_status_provider.h"
#include "texts/localized_text.h"

namespace varnek {

class SettingsEntryRow;
class SettingsPageBuilder;

// The entries at the top of the settings panel's list: about, account, source status, plugins,
// DMDATA and the setup wizard; in the folded form the last three are quick chips instead.
namespace settings_entries {

enum class Form { entries, quick };

// The source-status subtitle: the glance text without rows, else the counts of all rows, of
// the healthy ones and of those in error.
QString statusSubtitle(const SourceStatusList& rows, TextLanguage language, Form form);

struct Actions {
    std::function<void()> about;
    std::function<void()> account;
    std::function<void()> sourceStatus;
    std::function<void()> plugins;
    std::function<void()> dmdata;
    std::function<void()> wizard;  // empty: no entry (never among the chips)
};

// What the panel refreshes as new rows come in.
struct Shown {
    SettingsEntryRow* sourceStatus = nullptr;
};

// Adds the entries of the form; the gated ones are disabled while the policy closes them.
Shown add(SettingsPageBuilder& page, Form form, const CloudPolicy& policy,
          const SourceStatusList& rows, const Actions& actions);

// Shows newer rows in the source-status entry of that form.
void showRows(SettingsEntryRow& entry, const SourceStatusList& rows, TextLanguage language,
              Form form);

}  // namespace settings_entries
}  // namespace varnek
