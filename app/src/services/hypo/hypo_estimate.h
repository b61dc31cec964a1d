#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "services/hypo/hypo_trigger.h"

namespace varnek {

// One local earthquake solved from the program's own station onsets, with the
// estimates of the other events active at the same moment.
struct HypoEstimate {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 0.0;
    QDateTime originTime{};
    double rmsS = 0.0;
    qint64 pickCount = 0;
    QDateTime estimatedAt{};
    bool quietUsed = false;
    QList<HypoTrigger> triggers{};  // in order of onset
    qint64 quietCount = 0;
    double gapDeg = 0.0;
    qint64 sLikeCount = 0;
    qint64 reportNum = 0;
    QString id{};  // "hyp:live:<earliest onset ms>:<sequence>"
    QDateTime updatedAt{};
    std::optional<double> magnitude{};
    qint64 inliers = 0;
    qint64 outliers = 0;
    double depthSpreadKm = 0.0;
    bool oneSided = false;
    double score = 0.0;
    double detection = 0.0;
    double horizErrKm = 0.0;
    double neff = 0.0;
    QDateTime firstDetectedAt{};
    QList<HypoEstimate> siblings{};

    // A copy with these siblings and every other field unchanged.
    HypoEstimate withSiblings(QList<HypoEstimate> others) const;
    // This estimate followed by its siblings, in their order.
    QList<HypoEstimate> allEvents() const;
    // allEvents by first detection, earliest first, then by id: an order that
    // stays put while the estimates of the same events are renewed.
    QList<HypoEstimate> stableEvents() const;
    // Seconds from the origin to the solve; 0 when that is not positive.
    double elapsedS() const;
    // elapsedS plus the wall-clock seconds since the solve at instantMs, so a
    // front keeps growing between solves; 0 when not positive.
    double elapsedAtS(qint64 instantMs) const;
    // The P (sWave false) or S front radius in metres at instantMs: the JMA
    // table inside Japan, else 6.7 / 3.9 km/s; within 0..3000 km.
    double waveRadiusMetersAt(qint64 instantMs, bool sWave) const;
    // How far the P and S fronts had come at the solve: elapsedS at 6.7 and
    // 3.9 km/s, within 0..3000 km.
    double pWaveKm() const;
    double sWaveKm() const;
};

}  // namespace varnek
