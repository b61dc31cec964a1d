#pragma once

#include <memory>

#include "services/cenc_service.h"

namespace varnek {

// What the program runs with while a product service has no client of its
// own yet: every product service built on the feed stays quiet.
// Readers see an empty source, never an error or a crash.

// A latest-product stream that never delivers.
class UnavailableCencService final : public CencService {
public:
    std::unique_ptr<CencLatestStream> watchLatest() override;
    void dispose() override {}
};

}  // namespace varnek
