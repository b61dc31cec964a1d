#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/settings.h"

namespace varnek {

// Holds the current settings. The record is replaced whole, never changed in
// place, so a reader always sees one consistent record.
class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    // Starts at the built-in defaults, not at the file: the terms gate loads the
    // file and publishes it.
    explicit SettingsNotifier(QObject* parent = nullptr);

    std::shared_ptr<const Settings> state() const { return m_state; }

    // Applies change to the current record, makes the result the state and
    // answers it. The result is always a new record, so listeners are told.
    std::shared_ptr<const Settings> update(const std::function<Settings(const Settings&)>& change);

Q_SIGNALS:
    void changed(const std::shared_ptr<const Settings>& settings);

private:
    std::shared_ptr<const Settings> m_state;
};

}  // namespace varnek
