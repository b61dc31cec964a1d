#pragma once

#include <QString>

namespace varnek::asset_paths {

// The read-only assets folder laid beside the executable.
QString assetsDir();

// Absolute path of a shipped asset, given as "data/tjma2001.txt".
QString assetPath(const QString& relative);

}  // namespace varnek::asset_paths
