/*
 * Turns a JSON table of regional amplification factors into a map from region name to factor. One
 * shared read runs on the worker pool, checks that the file exists and hands its bytes to the
 * parser. A missing file, a failed open and a JSON syntax error each end as an empty map with a
 * log line, so the future carries a usable result in these cases.
 */
#include "seismology/admin_arv_table.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "async/worker_pool.h"
#include "config/asset_paths.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcArv, "varnek.core.amplification")

}  // namespace

QFuture<AdminArvTable::Map> AdminArvTable::load() {
    // The static starts the read on the first call, once even when threads race; later calls copy
    // the same future.
    static const QFuture<Map> shared = QtConcurrent::run(
        &worker::pool(),
        [path = asset_paths::assetPath(QStringLiteral("Resource/admin_vs30_arv.json"))] {
            return readFile(path);
        });
    return shared;
}

AdminArvTable::Map AdminArvTable::readFile(const QString& path) {
    // No public source gives the factors per region, so the table is not shipped: its absence
    // is the usual case, said once, and no failure.
    if (!QFileInfo::exists(path)) {
        qCInfo(lcArv).noquote()
            << QStringLiteral(
                   "regional amplification table %1 is not shipped; every region "
                   "counts as 1.0")
                   .arg(path);
        return {};
    }
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        // parse() throws on a JSON syntax error, which the catch below turns into an empty map.
        return parse(file.readAll());
    } catch (const std::exception& error) {
        qCWarning(lcArv).noquote()
            << QStringLiteral(
                   "regional amplification table %1 failed: %2; every region counts "
                   "as 1.0")
                   .arg(path, QString::fromUtf8(error.what()));
        return {};
    }
}

AdminArvTable::Map AdminArvTable::parse(const QByteArray& json) {
    // Document order matters: a later member with the same trimmed name wins.
    const auto document = nlohmann::ordered_json::parse(json.constBegin(), json.constEnd());
    Map map;
    if (!document.is_object()) {
        return map;
    }
    const auto regions = document.find("regions");
    if (regions == document.end() || !regions->is_object()) {
        return map;
    }
    for (const auto& [rawName, entry] : regions->items()) {
        const QString name = QString::fromStdString(rawName).trimmed();
        // An unusable entry is dropped alone; the regions around it are still read.
        if (name.isEmpty() || !entry.is_object()) {
            continue;
        }
        const auto arv = entry.find("arv");
        if (arv == entry.end() || !arv->is_number()) {
            continue;
        }
        const double value = arv->get<double>();
        if (!std::isfinite(value) || value <= 0) {
            continue;
        }
        // A factor of 3.2 is stored as 2.5 and 0.1 as 0.5.
        map.insert(name, std::clamp(value, 0.5, 2.5));
    }
    return map;
}

}  // namespace varnek
