#pragma once

#include <span>
#include <variant>

#include "config/settings.h"

namespace varnek {

// One key of settings.json with the field it holds and how the file reads it.
// `change` is null for the fields copyWith keeps.
template <typename T>
struct SettingsField {
    const char* key;
    T Settings::*member;
    std::optional<T> Settings::Changes::*change;
};

// Read as text; other JSON values become their text form.
struct TextKey : SettingsField<QString> {
    bool secret = false;  // kept in the secure store; only read from older files
};
// Read as a JSON boolean.
struct BoolKey : SettingsField<bool> {};
// Read as any JSON number.
struct NumberKey : SettingsField<double> {
    const char* fallbackKey = nullptr;  // an older name read when this key is absent or null
};
// Read as a JSON integer, or as any number truncated toward zero.
struct IntegerKey : SettingsField<qint64> {
    bool truncatedNumber = false;
};
// A key written with a fixed value and never read.
struct FixedKey {
    const char* key;
    bool written;
};

using SettingsKey = std::variant<TextKey, BoolKey, NumberKey, IntegerKey, FixedKey>;

// Every key of settings.json in file order.
std::span<const SettingsKey> settingsKeys();

}  // namespace varnek
