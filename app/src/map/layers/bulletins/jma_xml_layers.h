#pragma once

#include <QList>

#include <optional>

#include "products/jma/jma_xml_report.h"

namespace varnek::jma_xml_layers {

// An earthquake bulletin whose info kind or title names the early warning.
bool isEarlyWarning(const JmaXmlReport& report);

// The newest earthquake bulletin with a position that is no early warning (report
// times compared as text; the first of equal times); none when there is none.
std::optional<JmaXmlReport> latestNonWarningEarthquakeInfo(const QList<JmaXmlReport>& reports);

}  // namespace varnek::jma_xml_layers
