#include "services/dmdata/dmdata_capabilities.h"

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

namespace varnek {

DmdataCapabilities DmdataCapabilities::fromContracts(const std::vector<nlohmann::json>& contracts) {
    QSet<QString> classifications;
    for (const nlohmann::json& contract : contracts) {
        if (!contract.is_object()) {
            continue;
        }
        const auto valid = contract.find("isValid");
        if (valid == contract.end() || !valid->is_boolean() || !valid->get<bool>()) {
            continue;
        }
        const auto classification = contract.find("classification");
        if (classification == contract.end() || classification->is_null()) {
            continue;
        }
        const QString text =
            QString::fromStdString(classification->is_string() ? classification->get<std::string>()
                                                               : classification->dump())
                .trimmed();
        if (!text.isEmpty()) {
            classifications.insert(text);
        }
    }
    const bool earthquake = classifications.contains(QStringLiteral("telegram.earthquake"));
    return {.eew = classifications.contains(QStringLiteral("eew.forecast")),
            .earthquake = earthquake,
            .tsunami = earthquake};
}

}  // namespace varnek
