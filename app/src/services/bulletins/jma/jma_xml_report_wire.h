#pragma once

#include <nlohmann/json_fwd.hpp>

#include "products/jma/jma_xml_report.h"

// The JMA XML bulletins of the feed in their JSON form.
namespace varnek::jma_xml_report_wire {

// One bulletin object. A missing, null or mistyped required member, a category other than
// "earthquake", "volcano" or "weather", a track point without both coordinates or a malformed
// station fails with a format error naming the key.
JmaXmlReport jmaXmlReportFromFeed(const nlohmann::json& object);

}  // namespace varnek::jma_xml_report_wire
