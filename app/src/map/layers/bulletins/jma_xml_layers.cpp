/*
 * Sorts JMA earthquake reports into early warnings and other information by a Japanese phrase in
 * their info kind or title.
 */
#include "map/layers/bulletins/jma_xml_layers.h"

namespace varnek::jma_xml_layers {

namespace {

// Means "earthquake early warning". It is searched for as a part of the text, so a longer title
// that includes it matches too.
const QString kEarlyWarningWord = QStringLiteral("緊急地震速報");

}  // namespace

bool isEarlyWarning(const JmaXmlReport& report) {
    return report.category == JmaXmlReportCategory::earthquake &&
           (report.infoKind.contains(kEarlyWarningWord) ||
            report.title.contains(kEarlyWarningWord));
}

std::optional<JmaXmlReport> latestNonWarningEarthquakeInfo(const QList<JmaXmlReport>& reports) {
    const JmaXmlReport* latest = nullptr;
    for (const JmaXmlReport& report : reports) {
        if (report.category != JmaXmlReportCategory::earthquake || !report.latitude ||
            !report.longitude || report.infoKind.contains(kEarlyWarningWord) ||
            report.title.contains(kEarlyWarningWord)) {
            continue;
        }
        // The strict comparison keeps the first of equal times. The pointer refers into the
        // caller's list, and only the winner is copied on return.
        if (latest == nullptr || report.reportTime > latest->reportTime) {
            latest = &report;
        }
    }
    return latest == nullptr ? std::nullopt : std::optional<JmaXmlReport>(*latest);
}

}  // namespace varnek::jma_xml_layers
