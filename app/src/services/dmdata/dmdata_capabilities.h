#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The kinds of DMDATA data that the account's contracts cover.
struct DmdataCapabilities {
    bool eew = false;
    bool earthquake = false;
    bool tsunami = false;

    // Only valid contracts count: "eew.forecast" gives eew, "telegram.earthquake"
    // gives earthquake and tsunami.
    static DmdataCapabilities fromContracts(const std::vector<nlohmann::json>& contracts);

    // The JMA telegram types covered, in subscription order.
    QStringList types() const;
    // The DMDATA classifications to subscribe to.
    QStringList classifications() const;
    // {"eew", "earthquake", "tsunami"}
    nlohmann::ordered_json toJson() const;
    // "DmdataCapabilities(eew=true, earthquake=false, tsunami=false)"
    QString toString() const;

    friend bool operator==(const DmdataCapabilities&, const DmdataCapabilities&) = default;
};

}  // namespace varnek
