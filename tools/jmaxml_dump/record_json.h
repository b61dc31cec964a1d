#pragma once

#include <nlohmann/json.hpp>

#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"

namespace varnek::jmaxml_dump {

// Every field under its own name, in declaration order. Absent values are
// null; non-finite numbers are written as the texts "NaN", "Infinity" and
// "-Infinity", which JSON numbers cannot hold.
nlohmann::ordered_json reportJson(const JmaXmlReport& report);
nlohmann::ordered_json alertJson(const TsunamiAlert& alert);

}  // namespace varnek::jmaxml_dump
