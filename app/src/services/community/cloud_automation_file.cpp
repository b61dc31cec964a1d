/*
 * Keeps one user's automation record in a small JSON file. A caller gets the path from pathFor,
 * which refuses unsuitable names, and hands it to read or write; read passes the file's bytes to
 * decode, and write passes the bytes from encode to the atomic writer. Malformed content raises no
 * error: decode returns what it has taken so far, with both switches off.
 */
#include "services/community/cloud_automation_file.h"

#include <QFile>
#include <QLoggingCategory>

#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/data_dir.h"
#include "io/atomic_file.h"
#include "io/json/json_depth.h"

namespace varnek::cloud_automation_file {

namespace {

Q_LOGGING_CATEGORY(lcAutomationFile, "varnek.community.automation")

using nlohmann::json;

bool fileNameSafe(const QString& user) {
    if (user.isEmpty()) {
        return false;
    }
    // Compares plain ASCII ranges, so accented letters, dots and slashes are all refused.
    for (const QChar c : user) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// A text or null member: true when it was one of them (absent counts as null).
bool readText(const json& object, const char* key, std::optional<QString>& into) {
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) {
        return true;
    }
    if (!member->is_string()) {
        return false;
    }
    into = QString::fromStdString(member->get<std::string>());
    return true;
}

}  // namespace

std::optional<QString> pathFor(const QString& folder, const QString& user) {
    if (!fileNameSafe(user)) {
        return std::nullopt;
    }
    // Lower-casing makes "User_1" and "user_1" share one file.
    return DataDir::join(folder, QStringLiteral("cloud-automation-%1.json").arg(user.toLower()));
}

QByteArray encode(const CloudAutomationRecord& record) {
    const auto text = [](const std::optional<QString>& value) {
        return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
    };
    // The ordered type keeps the keys as listed here; plain json would sort them by name.
    const nlohmann::ordered_json object = {
        {"sync", record.sync},
        {"backup", record.backup},
        {"deferredKey", text(record.deferredKey)},
        {"backupDigest", text(record.backupDigest)},
        {"backupAt", record.backupAt},
    };
    return QByteArray::fromStdString(object.dump());
}

CloudAutomationRecord decode(const QByteArray& content) {
    CloudAutomationRecord record;
    const std::string_view text(content.constData(), std::size_t(content.size()));
    // The depth check must come before the parse, so that too deeply nested text never reaches the
    // parser.
    if (!json_depth::within(text)) {
        return record;
    }
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // turns away.
    const json object = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return record;
    }
    if (!readText(object, "deferredKey", record.deferredKey) ||
        !readText(object, "backupDigest", record.backupDigest)) {
        return record;
    }
    if (const auto at = object.find("backupAt"); at != object.end() && !at->is_null()) {
        // Integers above the qint64 maximum are parsed as unsigned, and 9223372036854775808 would
        // turn negative in the conversion below. A fraction such as 12.0 is refused too.
        if (!at->is_number_integer() ||
            (at->is_number_unsigned() &&
             at->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))) {
            return record;
        }
        record.backupAt = at->get<qint64>();
    }
    const auto exactlyTrue = [&object](const char* key) {
        const auto member = object.find(key);
        return member != object.end() && member->is_boolean() && member->get<bool>();
    };
    // The switches are read last, so every early return above leaves them false.
    record.sync = exactlyTrue("sync");
    record.backup = exactlyTrue("backup");
    return record;
}

CloudAutomationRecord read(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAutomationFile).noquote()
            << QStringLiteral("automation state read failed: %1").arg(file.errorString());
        return {};
    }
    return decode(file.readAll());
}

std::optional<QString> write(const QString& path, const CloudAutomationRecord& record) {
    return atomic_file::write(path, encode(record));
}

}  // namespace varnek::cloud_automation_file
