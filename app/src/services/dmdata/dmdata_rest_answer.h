#pragma once

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include "services/dmdata/dmdata_api.h"
#include "services/dmdata/dmdata_http.h"

// How the answers of the DMDATA REST API read.
namespace varnek::dmdata_rest {

// The JSON object of a successful answer. Fails with dmdataError for a status
// outside 200..299, FormatError for a body that is no JSON or nests deeper than
// json_depth allows, "响应不是 JSON 对象" for a body of another kind, and the
// API's own message and code for {"status": "error"}.
nlohmann::json decode(const DmdataAnswer& answer);
// The contracts an account answer lists under "items", in order; items that
// are not objects are passed over, and no list gives none.
QList<DmdataContract> contractsFrom(const nlohmann::json& object);
// Where a socket start answer opens the realtime channel: "websocket" with
// its "id" (a number, truncated) and "url"; what is missing stays empty.
DmdataSocketTicket socketTicketFrom(const nlohmann::json& object);

}  // namespace varnek::dmdata_rest
