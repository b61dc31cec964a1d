// The readers of the feed's bulletin resources (JMA tsunami and bulletin lists, NOAA
// messages, NMEFC warnings): any JSON gives records or a format error; never a crash, another
// exception, or a record that breaks the readers' promises.

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/bulletins/feed_records.h"
#include "services/bulletins/jma/jma_xml_report_wire.h"
#include "services/bulletins/nmefc_alert_wire.h"
#include "services/bulletins/noaa_tsunami_wire.h"
#include "services/bulletins/tsunami_alert_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using varnek::fuzz::promise;
    nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    const std::optional<nlohmann::json> resource(std::move(value));
    try {
        feed_records::listFromFeed(resource, &tsunami_alert_wire::tsunamiAlertFromFeed);
    } catch (const FormatError&) {
    }
    try {
        feed_records::listFromFeed(resource, &jma_xml_report_wire::jmaXmlReportFromFeed);
    } catch (const FormatError&) {
    }
    try {
        const NoaaFetch active = noaa_tsunami_wire::noaaFetchFromFeed(resource, false);
        for (const NoaaTsunamiMessage& message : active.messages) {
            promise(!message.cancelled, "cancelled messages are dropped unless asked");
        }
    } catch (const FormatError&) {
    }
    try {
        int withRegions = 0;
        for (const TsunamiAlert& alert : nmefc_alert_wire::nmefcAlertsFromFeed(resource, true)) {
            withRegions += alert.regions.isEmpty() ? 0 : 1;
            promise(!alert.cancelled || alert.regions.isEmpty(),
                    "cancelled warnings carry no regions");
        }
        promise(withRegions <= nmefc_alert_wire::kCoastalRowLimit,
                "at most six warnings carry regions");
    } catch (const FormatError&) {
    }
    return 0;
}
