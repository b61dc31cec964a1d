// The JMA XML readers: any bytes give a report, a tsunami alert, nothing, or a
// format error; never a crash, a hang or a position off the globe.

#include <cmath>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/bulletins/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma_xml_tsunami_parser.h"
#include "support/virtual_clock.h"

namespace {

void checkReport(const varnek::JmaXmlReport& report) {
    using varnek::fuzz::promise;
    promise(report.latitude.has_value() == report.longitude.has_value(),
            "a position has both coordinates");
    if (report.latitude) {
        promise(std::abs(*report.latitude) <= 90 && std::abs(*report.longitude) <= 180,
                "a position lies on the globe");
    }
    if (report.depthKm) {
        promise(!std::isnan(*report.depthKm), "a depth is a number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    static const testing::VirtualClock clock;
    const QByteArrayView telegram(data, qsizetype(size));
    try {
        if (const std::optional<JmaXmlReport> report =
                JmaXmlGeophysicalParser().parseReport(telegram)) {
            checkReport(*report);
        }
    } catch (const FormatError&) {
    }
    try {
        JmaXmlTsunamiParser(clock).parse(telegram);
    } catch (const FormatError&) {
    }
    return 0;
}
