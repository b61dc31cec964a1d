#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace varnek::asset_text {

// The UTF-8 text of a shipped asset, given as "layers/jma_intensity_stations.json". A missing
// or unreadable asset fails with std::runtime_error naming it.
QCoro::Task<QString> read(QString relativePath);

}  // namespace varnek::asset_text
