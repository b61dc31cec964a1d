#pragma once

#include <QSet>
#include <QString>

namespace varnek {

// The server-sent client policy: which features and sources are paused.
struct CloudPolicy {
    QSet<QString> disabledFeatures{};
    QSet<QString> disabledSources{};

    bool allows(const QString& feature) const { return !disabledFeatures.contains(feature); }
    bool source(const QString& id) const { return !disabledSources.contains(id); }
};

// What the sign-in gate knows of the makers' service.
struct CloudState {
    CloudPolicy policy{};
    bool checked = false;     // a policy request has completed since start
    bool online = false;      // the last policy request succeeded
    bool restricted = false;  // the service refused this device or its address
};

}  // namespace varnek
