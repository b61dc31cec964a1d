/*
 * Turns the shipped gzip-compressed JSON list into BundledLicense records. read opens,
 * decompresses and parses the file, then checks each entry as it copies it, with textMember and
 * textList throwing on a member of the wrong shape. Those errors end in read's one catch, so a
 * caller gets the full list or an empty one, never a part of it.
 */
#include "ui/legal/bundled_licenses.h"

#include <QFile>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include "config/asset_paths.h"
#include "io/format_error.h"
#include "io/gzip_stream.h"

namespace varnek::bundled_licenses {

namespace {

Q_LOGGING_CATEGORY(lcBundledLicenses, "varnek.legal.licenses")

QString textMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        throw FormatError(std::string("licence entry without text member ") + key);
    }
    return QString::fromStdString(found->get<std::string>());
}

// An empty array is accepted, but one wrong item rejects the list: ["a", 3] throws at the 3.
QStringList textList(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        throw FormatError(std::string("licence entry without list ") + key);
    }
    QStringList values;
    for (const nlohmann::json& value : *found) {
        if (!value.is_string()) {
            throw FormatError(std::string("licence entry list with a non-text item: ") + key);
        }
        values.append(QString::fromStdString(value.get<std::string>()));
    }
    return values;
}

}  // namespace

QString shippedPath() {
    return asset_paths::assetPath(QStringLiteral("legal/licenses.json.gz"));
}

std::vector<BundledLicense> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBundledLicenses).noquote()
            << "bundled licences load failed:" << file.errorString();
        return {};
    }
    try {
        const QByteArray text = gzip_stream::decompress(file.readAll());
        const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end());
        // find gives end() for a JSON value that is not an object, so it may run before is_object
        // is tested.
        const auto entries = document.find("licenses");
        if (!document.is_object() || entries == document.end() || !entries->is_array()) {
            throw FormatError("licence list without its licenses array");
        }
        std::vector<BundledLicense> licenses;
        for (const nlohmann::json& entry : *entries) {
            if (!entry.is_object()) {
                throw FormatError("licence entry is not an object");
            }
            // The values follow the field order of BundledLicense. Name, version and text are all
            // QString, so swapping them would still compile.
            licenses.push_back({textMember(entry, "name"), textMember(entry, "version"),
                                textList(entry, "packages"), textList(entry, "libraries"),
                                textMember(entry, "text")});
        }
        return licenses;
    } catch (const std::exception& error) {
        qCWarning(lcBundledLicenses).noquote() << "bundled licences load failed:" << error.what();
        // The records gathered so far went with the try block, so one bad entry costs the whole
        // list.
        return {};
    }
}

}  // namespace varnek::bundled_licenses
