#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

#include "config/asset_paths.h"
#include "seismology/jma_travel_table.h"
#include "seismology/travel_time.h"

namespace varnek::testing {

// Puts the shipped JMA2001 table in place for the app's travel times. The file
// is parsed once per test program (under the sanitizers that takes about a
// second, which dozens of map cases paid each), and every call installs that
// same parsed table again, so whatever a case did to the table ends with it.
// False when the shipped table cannot be read.
inline bool installShippedJmaTable() {
    static const std::shared_ptr<const JmaTravelTable> shipped =
        []() -> std::shared_ptr<const JmaTravelTable> {
        QFile file(asset_paths::assetPath(QStringLiteral("data/tjma2001.txt")));
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        std::optional<JmaTravelTable> table =
            JmaTravelTable::parse(QString::fromUtf8(file.readAll()));
        if (!table) {
            return nullptr;
        }
        return std::make_shared<const JmaTravelTable>(std::move(*table));
    }();
    travel_time::replaceJma2001Table(shipped);
    return shipped != nullptr;
}

}  // namespace varnek::testing
