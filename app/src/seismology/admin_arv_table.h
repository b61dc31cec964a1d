#pragma once

#include <QFuture>
#include <QHash>
#include <QString>

namespace varnek {

// Ground amplification (ARV relative to Vs 600 m/s) per administrative region,
// read from the shipped table. Regions the table does not list count as 1.0 downstream.
class AdminArvTable {
public:
    using Map = QHash<QString, double>;

    // Reads the shipped asset once per process; every call shares that one read,
    // also when it failed (an empty map then).
    static QFuture<Map> load();

    // Region name (trimmed) to factor clamped to 0.5..2.5, from {"regions": {name: {"arv": n}}}.
    static Map parse(const QByteArray& json);

    // The read behind load(), for a given file.
    static Map readFile(const QString& path);
};

}  // namespace varnek
