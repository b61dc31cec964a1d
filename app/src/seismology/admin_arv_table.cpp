#include "seismology/admin_arv_table.h"

#include <QDebug>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "config/asset_paths.h"
#include "io/worker_pool.h"

namespace varnek {

QFuture<AdminArvTable::Map> AdminArvTable::load() {
    static const QFuture<Map> shared = QtConcurrent::run(
        &worker::pool(),
        [path = asset_paths::assetPath(QStringLiteral("Resource/admin_vs30_arv.json"))] {
            return readFile(path);
        });
    return shared;
}

AdminArvTable::Map AdminArvTable::readFile(const QString& path) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        return parse(file.readAll());
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("行政区 Arv 表加载失败，暂时按 1.0 计算: ") +
                                  QString::fromUtf8(error.what());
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
        map.insert(name, std::clamp(value, 0.5, 2.5));
    }
    return map;
}

}  // namespace varnek
