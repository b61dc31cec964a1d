/*
 * Reads a moment-tensor solution from feed JSON through tables that pair each key with the member
 * it fills, one table per value type. The other methods then derive the place name and the
 * beachball geometry from the stored optionals. A missing angle or component is never replaced by
 * a default: the code moves on to another source or returns nothing.
 */
#include "products/moment_tensor_solution.h"

#include <nlohmann/json.hpp>

#include "geo_names/epicenter_regions.h"
#include "io/json/json_members.h"

namespace varnek {
namespace {

using Solution = MomentTensorSolution;

// Ties a feed key to the optional member it fills. The pointer to member lets one loop per value
// type assign all the fields of a table, so reading another key of that type takes one new row and
// no new code in fromFeed.
template <typename Value>
struct Key {
    const char* name;
    std::optional<Value> Solution::*member;
};

constexpr Key<QString> kTextKeys[] = {
    {"eventUnid", &Solution::eventUnid},
    {"region", &Solution::region},
    {"mtRegion", &Solution::mtRegion},
    {"catalog", &Solution::catalog},
    {"eventMagnitudeType", &Solution::eventMagnitudeType},
};

constexpr Key<QDateTime> kTimeKeys[] = {
    {"eventTime", &Solution::eventTime},
    {"centroidTime", &Solution::centroidTime},
};

constexpr Key<qint64> kIntegerKeys[] = {
    {"m0Exponent", &Solution::m0Exponent},
    {"axisExponent", &Solution::axisExponent},
    {"fullCount", &Solution::fullCount},
};

constexpr Key<double> kNumberKeys[] = {
    {"eventLatitude", &Solution::eventLatitude},
    {"eventLongitude", &Solution::eventLongitude},
    {"eventDepth", &Solution::eventDepth},
    {"eventMagnitude", &Solution::eventMagnitude},
    {"mtLatitude", &Solution::mtLatitude},
    {"mtLongitude", &Solution::mtLongitude},
    {"mtDepth", &Solution::mtDepth},
    {"mw", &Solution::mw},
    {"m0", &Solution::m0},
    {"strike1", &Solution::strike1},
    {"dip1", &Solution::dip1},
    {"rake1", &Solution::rake1},
    {"strike2", &Solution::strike2},
    {"dip2", &Solution::dip2},
    {"rake2", &Solution::rake2},
    {"mrr", &Solution::mrr},
    {"mtt", &Solution::mtt},
    {"mpp", &Solution::mpp},
    {"mrt", &Solution::mrt},
    {"mrp", &Solution::mrp},
    {"mtp", &Solution::mtp},
    {"percentDc", &Solution::percentDc},
    {"percentClvd", &Solution::percentClvd},
    {"percentIso", &Solution::percentIso},
    {"pAzimuth", &Solution::pAzimuth},
    {"pPlunge", &Solution::pPlunge},
    {"tAzimuth", &Solution::tAzimuth},
    {"tPlunge", &Solution::tPlunge},
    {"nAzimuth", &Solution::nAzimuth},
    {"nPlunge", &Solution::nPlunge},
    {"tValue", &Solution::tValue},
    {"pValue", &Solution::pValue},
    {"nValue", &Solution::nValue},
};

// A plane with one angle missing counts as absent, which lets beachballTensor go on to the next
// plane.
std::optional<BeachballTensor> fromPlane(std::optional<double> strike, std::optional<double> dip,
                                         std::optional<double> rake) {
    if (!strike || !dip || !rake) {
        return std::nullopt;
    }
    return BeachballTensor::fromNodalPlane({.strike = *strike, .dip = *dip, .rake = *rake});
}

// Both angles are needed to place an axis, so one alone gives no point.
std::optional<QPointF> axisPoint(std::optional<double> azimuth, std::optional<double> plunge) {
    if (!azimuth || !plunge) {
        return std::nullopt;
    }
    return BeachballTensor::axisToPlane(*azimuth, *plunge);
}

}  // namespace

MomentTensorSolution MomentTensorSolution::fromFeed(const nlohmann::json& json) {
    using namespace json_members;
    requireObject(json, "moment tensor solution");
    MomentTensorSolution solution;
    // mtId has no unknown state: a missing id becomes 0 and cannot be told from an id of 0 in the
    // feed.
    solution.mtId = optionalInteger(json, "mtId").value_or(0);
    for (const Key<QString>& key : kTextKeys) {
        solution.*key.member = optionalText(json, key.name);
    }
    for (const Key<QDateTime>& key : kTimeKeys) {
        solution.*key.member = optionalUtcTime(json, key.name);
    }
    for (const Key<qint64>& key : kIntegerKeys) {
        solution.*key.member = optionalInteger(json, key.name);
    }
    for (const Key<double>& key : kNumberKeys) {
        solution.*key.member = optionalNumber(json, key.name);
    }
    // A missing, null or non-boolean value counts as false. The type test has to come before
    // get<bool>(), which throws on any other type.
    const auto preferred = json.find("preferred");
    solution.preferred =
        preferred != json.end() && preferred->is_boolean() && preferred->get<bool>();
    // Checked, not kept.
    optionalInteger(json, "eventId");
    optionalInteger(json, "tensorExponent");
    return solution;
}

QString MomentTensorSolution::displayRegion(EpicenterRegions& regions) const {
    // Each coordinate falls back from the event to the centroid on its own. The text passed last
    // is the feed's own name for the place, with region ahead of mtRegion.
    return regions.label(eventLatitude ? eventLatitude : mtLatitude,
                         eventLongitude ? eventLongitude : mtLongitude,
                         region.value_or(mtRegion.value_or(QStringLiteral("未知区域"))));
}

std::optional<BeachballTensor> MomentTensorSolution::beachballTensor() const {
    // A partial tensor is not padded with zeros: with five components known and mtp missing, the
    // nodal planes are used instead.
    if (mrr && mtt && mpp && mrt && mrp && mtp) {
        return BeachballTensor::fromCmt(
            {.mrr = *mrr, .mtt = *mtt, .mpp = *mpp, .mrt = *mrt, .mrp = *mrp, .mtp = *mtp});
    }
    // A nodal plane describes a pure double couple, so a ball made this way shows no isotropic or
    // CLVD part. With strike1 and dip1 known but no rake1, the second plane is tried.
    if (std::optional<BeachballTensor> tensor = fromPlane(strike1, dip1, rake1)) {
        return tensor;
    }
    return fromPlane(strike2, dip2, rake2);
}

std::optional<QPointF> MomentTensorSolution::beachballTAxis() const {
    return axisPoint(tAzimuth, tPlunge);
}

std::optional<QPointF> MomentTensorSolution::beachballPAxis() const {
    return axisPoint(pAzimuth, pPlunge);
}

}  // namespace varnek
