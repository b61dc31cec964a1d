#pragma once

#include <functional>
#include <memory>

#include "config/settings.h"
#include "reactive/notifier.h"

namespace varnek {

// Holds the current settings. The record is replaced whole, never changed in
// place, so a reader always sees one consistent record.
class SettingsNotifier : public Notifier<Settings> {
public:
    // Starts at the built-in defaults, not at the file: the terms gate loads the
    // file and publishes it.
    explicit SettingsNotifier(QObject* parent = nullptr);

    // Applies change to the current record, makes the result the state and
    // answers it. The result is always a new record, so listeners are told.
    std::shared_ptr<const Settings> update(const std::function<Settings(const Settings&)>& change);
};

}  // namespace varnek
