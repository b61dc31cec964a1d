/*
 * Checks that the two travel-time tables resolve through assetPath to regular files of more than
 * 100,000 bytes, so a missing or badly truncated copy fails here.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "config/asset_paths.h"

namespace varnek {
namespace {

TEST(AssetPaths, ShippedTravelTimeTablesLieBesideTheExecutable) {
    for (const char* relative : {"data/tjma2001.txt", "js/traveltime.txt"}) {
        SCOPED_TRACE(relative);
        const QFileInfo info(asset_paths::assetPath(QString::fromUtf8(relative)));
        EXPECT_TRUE(info.isFile()) << info.absoluteFilePath().toStdString();
        EXPECT_GT(info.size(), 100'000);
    }
}

}  // namespace
}  // namespace varnek
