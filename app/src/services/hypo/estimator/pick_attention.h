#pragma once

#include <QList>
#include <QString>

#include <span>
#include <utility>
#include <vector>

#include "services/hypo/hypo_trigger.h"
#include "services/hypo/tracker/station_track.h"

namespace varnek {

// How much each onset of one solve counts.
struct Attention {
    std::vector<double> weights{};  // one per onset, in onset order, each 0.02..3.0, mean about 1
    double effectiveCount = 0.0;    // (sum of weights)² / sum of squared weights
};

namespace pick_attention {

// Trust in a station network: "knet" 1.0, "palert" 0.9, "kma" 0.9, "seisjs" 0.85,
// "fdsn" 0.8; every other kind (phones, plugins, unknown texts) 0.7.
double networkTrust(const QString& network);

// Weights from each trigger's confidence, quality, network trust and onset (later
// onsets count a little less). After a first fit the caller passes each trigger's
// normalised residual and outlier probability, which lower its weight; either list may
// be shorter than the triggers or empty, its missing entries taking no part. An infinite
// or not-a-number residual counts as 8.
Attention computeAttention(const QList<HypoTrigger>& triggers, std::span<const double> zScores = {},
                           std::span<const double> outlierProb = {});

// How well a pick agrees with the trigger states of its neighbouring stations, within
// (0, 1); 0.5 without neighbours. Neighbours that triggered at a compatible time raise
// it; neighbours still quiet long after the wave should have reached them lower it.
// neighbours pairs each view with its distance in km; now is the tracker time, onset
// and onsetSigma the pick's onset and its uncertainty in seconds.
double coherenceOf(std::span<const std::pair<StationTrackView, double>> neighbours, double now,
                   double onset, double onsetSigma);

}  // namespace pick_attention
}  // namespace varnek
