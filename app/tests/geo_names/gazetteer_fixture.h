#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <nlohmann/json.hpp>

namespace varnek::testing {

// A gzip stream of bytes, as the shipped gazetteer is stored.
QByteArray gzip(const QByteArray& bytes);

// Writes bytes to path, replacing the file.
void writeFile(const QString& path, const QByteArray& bytes);

// A rectangle polygon (one outer ring) as the data files write it.
nlohmann::json box(double minLon, double minLat, double maxLon, double maxLat);

// A small made-up gazetteer around Chile, Western Australia, Taiwan, Sichuan,
// Samoa and the Solomon Sea; the tests state what each part of it is for.
nlohmann::json smallGazetteer();

// Runs the event loop until the future has finished; false after two minutes
// (a loaded machine running sanitised tests in parallel can be very slow).
bool waitFor(const QFuture<void>& future);

}  // namespace varnek::testing
