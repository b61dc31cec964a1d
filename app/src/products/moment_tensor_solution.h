#pragma once

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "products/beachball_tensor.h"

namespace varnek {

class EpicenterRegions;

// One moment-tensor solution with its event and catalogue. Angles in degrees;
// every value but mtId and preferred may be unknown.
struct MomentTensorSolution {
    qint64 mtId = 0;
    std::optional<QString> eventUnid{};
    std::optional<QDateTime> eventTime{};     // UTC
    std::optional<QDateTime> centroidTime{};  // UTC
    std::optional<QString> region{};
    std::optional<QString> mtRegion{};
    std::optional<QString> catalog{};
    bool preferred = false;
    std::optional<double> eventLatitude{};
    std::optional<double> eventLongitude{};
    std::optional<double> eventDepth{};
    std::optional<double> eventMagnitude{};
    std::optional<QString> eventMagnitudeType{};
    // Centroid.
    std::optional<double> mtLatitude{};
    std::optional<double> mtLongitude{};
    std::optional<double> mtDepth{};
    std::optional<double> mw{};
    std::optional<double> m0{};
    std::optional<qint64> m0Exponent{};
    std::optional<qint64> axisExponent{};
    // Nodal planes.
    std::optional<double> strike1{};
    std::optional<double> dip1{};
    std::optional<double> rake1{};
    std::optional<double> strike2{};
    std::optional<double> dip2{};
    std::optional<double> rake2{};
    // Tensor components, spherical r, t, p.
    std::optional<double> mrr{};
    std::optional<double> mtt{};
    std::optional<double> mpp{};
    std::optional<double> mrt{};
    std::optional<double> mrp{};
    std::optional<double> mtp{};
    std::optional<double> percentDc{};
    std::optional<double> percentClvd{};
    std::optional<double> percentIso{};
    // Principal axes and their eigenvalues.
    std::optional<double> pAzimuth{};
    std::optional<double> pPlunge{};
    std::optional<double> tAzimuth{};
    std::optional<double> tPlunge{};
    std::optional<double> nAzimuth{};
    std::optional<double> nPlunge{};
    std::optional<double> tValue{};
    std::optional<double> pValue{};
    std::optional<double> nValue{};
    std::optional<qint64> fullCount{};

    // Reads the feed's object of the same keys, times in epoch milliseconds;
    // every key may be missing or null. Throws FormatError.
    static MomentTensorSolution fromFeed(const nlohmann::json& json);

    // The epicentre region (of the event, else of the centroid) in the interface
    // language, else region, else mtRegion, else "未知区域".
    QString displayRegion(EpicenterRegions& regions) const;
    // From the tensor components when all six are known, else from the first
    // complete nodal plane; nothing otherwise.
    std::optional<BeachballTensor> beachballTensor() const;
    // The T and P axes in the ball's drawing plane.
    std::optional<QPointF> beachballTAxis() const;
    std::optional<QPointF> beachballPAxis() const;

    friend bool operator==(const MomentTensorSolution&, const MomentTensorSolution&) = default;
};

}  // namespace varnek
