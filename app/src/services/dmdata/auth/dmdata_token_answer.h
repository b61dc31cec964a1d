#pragma once

#include <nlohmann/json_fwd.hpp>

#include "services/dmdata/dmdata_http.h"

// How the OAuth token endpoint's answer reads.
namespace varnek::dmdata_token {

// The JSON object of a granted token. Fails with dmdataError for a status other
// than 200 and with "token 响应格式异常" for a body that is no JSON object or
// nests deeper than json_depth allows.
nlohmann::json decode(const DmdataAnswer& answer);

}  // namespace varnek::dmdata_token
