/*
 * Turns the JSON account answer into a profile. The user name must be there; the other members go
 * through a helper that calls its reader only for a key that is present, so the struct's own
 * initialisers serve as the defaults.
 */
#include "services/account/cloud_profile.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"

namespace varnek {

namespace {

// Absent keeps the default; JSON null is a value of another type.
template <typename Read>
void readPresent(const nlohmann::json& answer, const char* key, Read read) {
    if (const auto found = answer.find(key); found != answer.end()) {
        read(*found);
    }
}

}  // namespace

CloudProfile CloudProfile::fromJson(const nlohmann::json& answer) {
    json_members::requireObject(answer, "account answer");
    CloudProfile profile;
    const auto username = answer.find("username");
    // Checked before the iterator is read, because find gives end() for a missing key.
    if (username == answer.end()) {
        throw TypeError("username is missing");
    }
    profile.username = json_members::textValue(*username, "username");
    // An answer with only "username" and "bio" leaves the accent at "#78dfca" and the nickname and
    // avatar empty.
    for (const auto& member :
         {std::pair{"nickname", &CloudProfile::nickname}, std::pair{"bio", &CloudProfile::bio},
          std::pair{"accent", &CloudProfile::accent}, std::pair{"avatar", &CloudProfile::avatar}}) {
        // Named, not bound: clang before 16 cannot capture a structured binding.
        const char* const key = member.first;
        QString CloudProfile::*const field = member.second;
        readPresent(answer, key, [&](const nlohmann::json& value) {
            profile.*field = json_members::textValue(value, key);
        });
    }
    readPresent(answer, "twoStep", [&](const nlohmann::json& value) {
        profile.twoStep = json_members::booleanValue(value, "twoStep");
    });
    return profile;
}

}  // namespace varnek
