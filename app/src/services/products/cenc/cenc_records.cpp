/*
 * Turns feed data into CENC records and checks that an intensity report belongs to its event. For
 * single records missing data is read as JSON null, so it meets the same strict checks as a
 * malformed value.
 */
#include "services/products/cenc/cenc_records.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/bulletins/feed_records.h"

namespace varnek::cenc_records {
namespace {

const nlohmann::json& cencDataOrNull(const std::optional<nlohmann::json>& data) {
    // Static, because the returned reference must outlive the call.
    static const nlohmann::json kAbsent;
    return data ? *data : kAbsent;
}

void requireCencBinding(qint64 eventId, const CencIntensityReport& report) {
    if (report.eventId != eventId) {
        throw FormatError("CENC report binding");
    }
}

}  // namespace

QList<CencEvent> catalogFrom(const std::optional<nlohmann::json>& data) {
    return feed_records::listFromFeed(data, &CencEvent::fromFeed);
}

CencIntensityReport reportFrom(const std::optional<nlohmann::json>& data, qint64 eventId) {
    CencIntensityReport report = CencIntensityReport::fromFeed(cencDataOrNull(data));
    requireCencBinding(eventId, report);
    return report;
}

CencLatest latestFrom(const FeedResource& resource) {
    const nlohmann::json& object =
        json_members::requireObject(cencDataOrNull(resource.data), "latest CENC product");
    const nlohmann::json* event = json_members::memberOf(object, "event");
    if (event == nullptr) {
        return CencLatest{resource.expiresAt, std::nullopt};
    }
    // An event without its report is an error, whereas a missing event above is an ordinary empty
    // record.
    const nlohmann::json* report = json_members::memberOf(object, "report");
    if (report == nullptr) {
        throw TypeError("report is missing");
    }
    CencProduct product{CencEvent::fromFeed(*event), CencIntensityReport::fromFeed(*report)};
    // A report for event 8 beside event 7 fails the whole record here, after both were decoded.
    requireCencBinding(product.event.id, product.report);
    return CencLatest{resource.expiresAt, std::move(product)};
}

}  // namespace varnek::cenc_records
