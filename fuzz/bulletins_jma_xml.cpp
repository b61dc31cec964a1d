// The JMA XML readers: any bytes give a report, a tsunami alert, an early warning, nothing, or
// a format error; never a crash, a hang or a position off the globe.

#include <cmath>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"
#include "support/virtual_clock.h"

namespace {

void checkReport(const varnek::JmaXmlReport& report) {
    using varnek::fuzz::promise;
    // Checked before the range test, which looks only at latitude and then dereferences both.
    promise(report.latitude.has_value() == report.longitude.has_value(),
            "a position has both coordinates");
    // A NaN coordinate fails too, since its comparison with the limit is false.
    if (report.latitude) {
        promise(std::abs(*report.latitude) <= 90 && std::abs(*report.longitude) <= 180,
                "a position lies on the globe");
    }
    // Only NaN is ruled out here; the check does not bound the depth.
    if (report.depthKm) {
        promise(!std::isnan(*report.depthKm), "a depth is a number");
    }
    // NaN passes, as it stands for an unknown magnitude, while either infinity fails.
    if (report.magnitude) {
        promise(!std::isinf(*report.magnitude), "a magnitude is finite or unknown");
    }
}

void checkWarning(const varnek::EarthquakeEvent& warning) {
    using varnek::fuzz::promise;
    promise(!warning.id.isEmpty(), "a warning names its event");
    // These coordinates are not optional, so the range applies to every warning.
    promise(std::abs(warning.latitude) <= 90 && std::abs(warning.longitude) <= 180,
            "a warning's epicentre lies on the globe");
    promise(!warning.reportTime.isEmpty() && !warning.originTime.isEmpty(),
            "a warning has its times");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    // Built once and shared by all runs in the process.
    static const testing::VirtualClock clock;
    // A view without a copy; the input bytes outlive every use in this call.
    const QByteArrayView telegram(data, qsizetype(size));
    // Each reader has its own try block, so a format error in one still lets the next see the same
    // input.
    try {
        if (const std::optional<JmaXmlReport> report =
                JmaXmlGeophysicalParser().parseReport(telegram)) {
            checkReport(*report);
        }
    } catch (const FormatError&) {
    }
    try {
        // The result is not examined; this call only looks for crashes and exceptions other than
        // FormatError.
        JmaXmlTsunamiParser(clock).parse(telegram);
    } catch (const FormatError&) {
    }
    // The same bytes as the body of an early-warning telegram from DMDATA.
    const DmdataTelegram eew{.type = QStringLiteral("VXSE45"),
                             .time = QStringLiteral("2024-01-01T16:10:09+09:00"),
                             .body = QString::fromUtf8(telegram)};
    // Type and time are fixed, so only the body varies. It was decoded as UTF-8, with invalid
    // sequences replaced, so this reader gets text rather than the raw bytes.
    try {
        if (const std::optional<EarthquakeEvent> warning =
                DmdataTelegramParser(clock).parseEew(eew)) {
            checkWarning(*warning);
        }
    } catch (const FormatError&) {
    }
    return 0;
}
