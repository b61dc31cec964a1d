/*
 * Reads the two travel-time text assets one after the other on the worker pool and puts each in
 * place after its co_await: the native core is handed raw text, while the JMA2001 text is parsed
 * on the worker, so only the finished table comes back.
 */
#include "seismology/shipped_travel_tables.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <optional>

#include "async/worker_pool.h"
#include "config/asset_paths.h"
#include "native/native_core.h"
#include "seismology/jma_travel_table.h"
#include "seismology/travel_time.h"

namespace varnek::travel_time {

namespace {

std::optional<QString> readAsset(const QString& relative) {
    QFile file(asset_paths::assetPath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QCoro::Task<void> loadShippedTravelTables() {
    const std::optional<QString> nativeText = co_await QtConcurrent::run(
        &worker::pool(), [] { return readAsset(QStringLiteral("js/traveltime.txt")); });
    if (nativeText && NativeCore::instance() != nullptr) {
        NativeCore::instance()->loadTravelTable(*nativeText);
    }
    // An unreadable file and a text that parse() refuses both come back as nullopt, and the table
    // kept so far then stays.
    const std::optional<JmaTravelTable> jma = co_await QtConcurrent::run(&worker::pool(), [] {
        const std::optional<QString> text = readAsset(QStringLiteral("data/tjma2001.txt"));
        return text ? JmaTravelTable::parse(*text) : std::nullopt;
    });
    if (jma) {
        replaceJma2001Table(std::make_shared<const JmaTravelTable>(*jma));
    }
}

}  // namespace varnek::travel_time
