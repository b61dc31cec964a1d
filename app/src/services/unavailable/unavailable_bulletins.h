#pragma once

#include "services/moment_tensor_service.h"

namespace varnek {

// The product services of a program whose readers have not been built yet. Each still owns
// and disposes the feed client it was given.

class UnavailableMomentTensorService final : public MomentTensorService {
public:
    explicit UnavailableMomentTensorService(std::unique_ptr<CatalogFeed> feed);
    ~UnavailableMomentTensorService() override;

    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
