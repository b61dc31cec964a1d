#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/catalog_feed.h"
#include "services/station_waveform/station_waveform_launch_request.h"
#include "state/notifier.h"

namespace varnek {

// The signed-in user of the makers' service.
struct CloudProfile {
    QString username{};
};

// The account session: its value is the signed-in profile, none while signed out.
class CloudAccount : public Notifier<std::optional<CloudProfile>> {
public:
    CloudAccount() : Notifier(std::make_shared<const std::optional<CloudProfile>>()) {}

    // A new feed client for the current session; the caller owns it.
    virtual std::unique_ptr<CatalogFeed> catalogFeed() = 0;
    // Opens the station's waveform window as a second process handed this
    // session's token; false when there is no token or the start failed.
    virtual QCoro::Task<bool> launchWaveform(StationWaveformLaunchRequest request) = 0;
};

}  // namespace varnek
