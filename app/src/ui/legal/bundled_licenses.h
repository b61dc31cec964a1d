#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace varnek {

// The copyright and licence text of one Debian source package whose libraries the program
// links or compiles in, as shipped in assets/legal/ by tools/assets/build_licenses.py.
struct BundledLicense {
    QString name;
    QString version;
    QStringList packages;
    QStringList libraries;
    QString text;
};

namespace bundled_licenses {

// The shipped list beside the executable.
QString shippedPath();

// Reads a gzip-compressed list; on any failure it logs one line and gives an empty list.
std::vector<BundledLicense> read(const QString& path);

}  // namespace bundled_licenses

}  // namespace varnek
