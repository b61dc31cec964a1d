/*
 * Converts the session between its struct and the JSON text that is stored. Both directions spell
 * the keys "token" and "expiresAt", so a rename on one side alone makes stored sessions
 * unreadable.
 */
#include "services/account/cloud_session_record.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "io/json/utf8_json.h"

namespace varnek {

std::optional<CloudSessionRecord> CloudSessionRecord::parse(const QString& record) {
    try {
        const nlohmann::json object = utf8_json::decodeObject(record.toUtf8(), "session record");
        return CloudSessionRecord{json_members::requireText(object, "token"),
                                  json_members::requireInteger(object, "expiresAt")};
    } catch (const FormatError&) {
        // Only a FormatError becomes none; an exception of an unrelated type goes on to the
        // caller.
        return std::nullopt;
    }
}

QString CloudSessionRecord::toText() const {
    nlohmann::ordered_json record;
    record["token"] = token.toStdString();
    record["expiresAt"] = expiresAtMs;
    return QString::fromStdString(record.dump());
}

}  // namespace varnek
