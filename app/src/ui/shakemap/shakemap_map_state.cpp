/*
 * The shown pack, product and peak are worked out from the metric, the resolution and the held
 * detail at each call, so they need no updating when one of those changes.
 */
#include "ui/shakemap/shakemap_map_state.h"

#include "io/enum_names.h"

namespace varnek {

QString ShakemapMapState::packKey(ShakemapMetric metric, bool highResolution) {
    return enumName(metric).toString() +
           (highResolution ? QStringLiteral("-h") : QStringLiteral("-m"));
}

const ShakemapEvent& ShakemapMapState::event() const {
    return detail ? detail->event : opened;
}

const ShakemapProduct* ShakemapMapState::product() const {
    return detail && detail->shakemap ? &*detail->shakemap : nullptr;
}

// The pointer leads into packs, so don't keep it across an insert into or a clear of that hash.
const ShakemapGridPack* ShakemapMapState::pack() const {
    const auto found = packs.constFind(packKey(metric, highResolution));
    return found == packs.constEnd() ? nullptr : &*found;
}

std::optional<double> ShakemapMapState::peak() const {
    if (const auto found = info.peaks.constFind(metric); found != info.peaks.constEnd()) {
        return *found;
    }
    if (const ShakemapGridPack* shown = pack()) {
        if (const std::optional<ShakemapGridExtent> extent = shown->grid.extent()) {
            return extent->max;
        }
    }
    return std::nullopt;
}

// The detail, the chosen metric, the resolution and the layer switches stay, since they are not
// data of one product version.
void ShakemapMapState::resetProductData() {
    packs.clear();
    mmiGrid.reset();
    contours.clear();
    stations.clear();
    rupture = {};
    info = {};
    pager.reset();
    fitted = false;
    gridLoading = false;
}

}  // namespace varnek
