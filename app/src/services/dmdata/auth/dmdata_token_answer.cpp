#include "services/dmdata/auth/dmdata_token_answer.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "io/json/json_depth.h"
#include "services/dmdata/dmdata_exception.h"

namespace varnek::dmdata_token {

nlohmann::json decode(const DmdataAnswer& answer) {
    if (answer.status != 200) {
        throw dmdataError(answer.status, answer.body);
    }
    const std::string_view text(answer.body.constData(), std::size_t(answer.body.size()));
    // The tokens are read as text, which writes a nested member out one call deeper per level.
    if (json_depth::within(text)) {
        nlohmann::json body = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (body.is_object()) {
            return body;
        }
    }
    throw DmdataException(QStringLiteral("token 响应格式异常"));
}

}  // namespace varnek::dmdata_token
