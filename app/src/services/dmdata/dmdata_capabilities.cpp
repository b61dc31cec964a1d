/*
 * Turns the account's contracts into three flags, and the flags into the telegram types and
 * classifications to subscribe to. fromContracts gathers the classifications of valid contracts in
 * a set, so duplicates and order make no difference. One classification sets both earthquake and
 * tsunami, and classifications() folds the two back into one entry.
 */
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
        // Only a JSON true counts; a missing key, 1 or "true" skips the contract.
        if (valid == contract.end() || !valid->is_boolean() || !valid->get<bool>()) {
            continue;
        }
        const auto classification = contract.find("classification");
        if (classification == contract.end() || classification->is_null()) {
            continue;
        }
        // Other JSON types are dumped to text, since get<std::string>() would throw on them; a 5
        // becomes "5" and matches nothing below.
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

QStringList DmdataCapabilities::types() const {
    QStringList list;
    if (eew) {
        list << QStringLiteral("VXSE45");
    }
    if (earthquake) {
        list << QStringLiteral("VXSE51") << QStringLiteral("VXSE52") << QStringLiteral("VXSE53")
             << QStringLiteral("VXSE61") << QStringLiteral("VXSE62");
    }
    if (tsunami) {
        list << QStringLiteral("VTSE41") << QStringLiteral("VTSE51") << QStringLiteral("VTSE52");
    }
    return list;
}

QStringList DmdataCapabilities::classifications() const {
    QStringList list;
    if (eew) {
        list << QStringLiteral("eew.forecast");
    }
    // Either flag asks for the shared classification, and both together still list it once.
    if (earthquake || tsunami) {
        list << QStringLiteral("telegram.earthquake");
    }
    return list;
}

nlohmann::ordered_json DmdataCapabilities::toJson() const {
    return {{"eew", eew}, {"earthquake", earthquake}, {"tsunami", tsunami}};
}

QString DmdataCapabilities::toString() const {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    return QStringLiteral("DmdataCapabilities(eew=%1, earthquake=%2, tsunami=%3)")
        .arg(QLatin1String(flag(eew)), QLatin1String(flag(earthquake)),
             QLatin1String(flag(tsunami)));
}

}  // namespace varnek
