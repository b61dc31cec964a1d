#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace varnek {

// One contract of the DMDATA account.
struct DmdataContract {
    QString classification{};
    QString planName{};
    bool isValid = false;

    // {"classification", "isValid"}: what DmdataCapabilities::fromContracts reads.
    nlohmann::json toCapabilitiesJson() const {
        return {{"classification", classification.toStdString()}, {"isValid", isValid}};
    }

    friend bool operator==(const DmdataContract&, const DmdataContract&) = default;
};

}  // namespace varnek
