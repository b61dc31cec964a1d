#pragma once

#include <QWidget>

#include <functional>

#include "services/cloud/cloud_policy.h"

namespace varnek {

// The sign-in gate's page while this build is below the service's minimum: what
// is required, the offered update if any, a button that opens its download (the
// makers' download page when none is offered) and one that asks the service
// again.
class RequiredUpdate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;
    static constexpr int kMargin = 24;

    RequiredUpdate(const CloudPolicy& policy, std::function<void()> checkForUpdates,
                   QWidget* parent = nullptr);

    // Where "Open download" leads for policy.
    static QUrl downloadAddress(const CloudPolicy& policy);
};

}  // namespace varnek
