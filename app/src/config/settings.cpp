/*
 * Builds a changed copy of a settings record by walking the key table, so a field is replaced only
 * when its table entry points to its optional in Changes.
 */
#include "config/settings.h"

#include "config/settings_keys.h"

namespace varnek {

namespace {

template <typename T>
void applyChange(Settings& settings, const Settings::Changes& changes,
                 const SettingsField<T>& field) {
    if (field.change != nullptr && (changes.*field.change).has_value()) {
        settings.*field.member = *(changes.*field.change);
    }
}

}  // namespace

Settings Settings::copyWith(const Changes& changes) const {
    Settings copy = *this;
    for (const SettingsKey& key : settingsKeys()) {
        std::visit(
            [&](const auto& entry) {
                // A FixedKey has no member to assign, so applyChange() must not be instantiated
                // for it.
                if constexpr (!std::is_same_v<std::decay_t<decltype(entry)>, FixedKey>) {
                    applyChange(copy, changes, entry);
                }
            },
            key);
    }
    return copy;
}

}  // namespace varnek
