#pragma once

#include <QStringList>

#include "services/cloud/cloud_policy.h"

namespace varnek::testing {

// A policy that pauses the given features and sources.
inline CloudPolicy policyWithout(const QStringList& features, const QStringList& sources = {}) {
    CloudPolicy policy;
    policy.disabledFeatures = QSet<QString>(features.begin(), features.end());
    policy.disabledSources = QSet<QString>(sources.begin(), sources.end());
    return policy;
}

// A policy that pauses every feature the menu asks about.
inline CloudPolicy everythingDisabled() {
    return policyWithout(
        {QStringLiteral("notifications"), QStringLiteral("map"), QStringLiteral("sourceStatus"),
         QStringLiteral("plugins"), QStringLiteral("dmdata"), QStringLiteral("training"),
         QStringLiteral("cencIntensity"), QStringLiteral("jmaIntensity"),
         QStringLiteral("shakeMap"), QStringLiteral("typhoon"), QStringLiteral("localStation"),
         QStringLiteral("stations"), QStringLiteral("live"), QStringLiteral("momentTensor"),
         QStringLiteral("account")});
}

}  // namespace varnek::testing
