/*
 * Reads the feed's list into alerts in one pass and hands out a small budget of rows that show
 * their regions as it goes. An error from a member reader leaves the function at once, so the
 * caller gets the whole list or nothing.
 */
#include "services/bulletins/nmefc_alert_wire.h"

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"
#include "io/format_error.h"
#include "io/json/json_members.h"

namespace varnek::nmefc_alert_wire {

namespace jm = json_members;

QList<TsunamiAlert> nmefcAlertsFromFeed(const std::optional<nlohmann::json>& data,
                                        bool coastalRows) {
    if (!data || !data->is_array()) {
        throw TypeError("data is not a list");
    }
    QList<TsunamiAlert> alerts;
    alerts.reserve(qsizetype(data->size()));
    int coastalRowsLeft = kCoastalRowLimit;
    for (const nlohmann::json& element : *data) {
        const nlohmann::json& object = jm::requireObject(element, "element");
        TsunamiAlert alert;
        alert.eventId = jm::requireText(object, "eventId");
        alert.headline = jm::requireText(object, "headline");
        // Decided before "cancelled" is checked: only the JSON true spares a row.
        const nlohmann::json* cancelledValue = jm::memberOf(object, "cancelled");
        const bool sparesRow = cancelledValue != nullptr && cancelledValue->is_boolean() &&
                               cancelledValue->get<bool>();
        // Rows spend the budget in list order: of eight uncancelled warnings the first six get
        // regions, and a cancelled one between them costs nothing. A row whose "cancelled" is
        // missing or not a boolean counts as uncancelled here, then fails below.
        if (coastalRows && !sparesRow && coastalRowsLeft > 0) {
            alert.regions = jm::requireTextList(object, "regions");
            --coastalRowsLeft;
        }
        alert.issueTime =
            iso_time::format(jm::requireUtcTime(object, "issuedAt").toMSecsSinceEpoch());
        alert.cancelled = jm::requireBoolean(object, "cancelled");
        alert.level = jm::requireText(object, "level");
        alert.source = QStringLiteral("NMEFC");
        alerts.append(std::move(alert));
    }
    return alerts;
}

}  // namespace varnek::nmefc_alert_wire
