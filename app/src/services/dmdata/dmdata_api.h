#pragma once

#include <vector>

#include <qcoro/qcorotask.h>
#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The DMDATA REST client.
class DmdataApi {
public:
    virtual ~DmdataApi() = default;

    // The account's contracts as JSON objects; fails with the request's error.
    virtual QCoro::Task<std::vector<nlohmann::json>> fetchContracts() = 0;
};

}  // namespace varnek
