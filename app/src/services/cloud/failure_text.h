#pragma once

#include <QString>

#include <exception>

#include "services/cloud/cloud_error.h"

namespace varnek {

// A failure as a status row shows it: the code of a CloudError ("feed_denied"), else the
// exception's own message.
inline QString failureText(const std::exception& error) {
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error)) {
        return cloud->error;
    }
    return QString::fromUtf8(error.what());
}

}  // namespace varnek
