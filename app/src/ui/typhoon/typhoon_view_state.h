#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>

#include "products/typhoon.h"
#include "products/wx_frames.h"

namespace varnek {

// What the typhoon page shows, read by its map layers, top bar and point panel, which hold no
// state of their own and are rebuilt from it.
struct TyphoonViewState {
    QList<TyphoonBrief> briefs{};  // the active typhoons, one chip each
    bool noActive = false;         // none is active: the page shows the most recent one
    bool loadingList = true;
    bool listFailed = false;
    std::optional<TyphoonBrief> selected{};
    std::optional<Typhoon> typhoon{};  // the loaded track of selected, never empty
    bool loadingTrack = false;
    bool trackFailed = false;
    qsizetype pointIndex = 0;

    // The weather overlay chosen under the track; off when the page opens.
    WxKind overlayKind = WxKind::none;
    WxSatSource satSource = WxSatSource::himawari;
    HimawariProduct himawariProduct = HimawariProduct::infrared;
    WxRadarSource radarSource = WxRadarSource::zjComposite;
    double overlayOpacity = 0.75;
    std::optional<QList<WxFrame>> frames{};  // oldest first
    std::optional<QString> framesSource{};   // the policy source id the frames were loaded for
    QString attribution{};
    bool overlayLoading = false;
    bool overlayFailed = false;
    qsizetype frameIndex = 0;
    bool playing = false;

    bool showForecasts = true;
    bool showWindRadii = true;
    bool showPoints = true;
    bool showLandfalls = true;
    QSet<QString> hiddenAgencies{};

    bool busy() const { return loadingList || loadingTrack; }
    // The point at pointIndex, or null when there is no track or the index lies beyond it.
    const TyphoonPoint* currentPoint() const {
        if (!typhoon || pointIndex < 0 || pointIndex >= typhoon->points.size()) {
            return nullptr;
        }
        return &typhoon->points[pointIndex];
    }
    bool isLatestPoint() const { return typhoon && pointIndex == typhoon->points.size() - 1; }
    qsizetype frameCount() const { return frames ? frames->size() : 0; }
    // frameIndex within the frames held; 0 when none are.
    qsizetype shownFrameIndex() const {
        return frameCount() == 0 ? 0 : std::clamp<qsizetype>(frameIndex, 0, frameCount() - 1);
    }
};

}  // namespace varnek
