#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// The signed-in session as the secure store keeps it between runs.
struct CloudSessionRecord {
    QString token;
    qint64 expiresAtMs = 0;

    // None when the text is not such a record: no JSON object of UTF-8, or "token" or
    // "expiresAt" missing or of another type.
    static std::optional<CloudSessionRecord> parse(const QString& record);
    QString toText() const;

    friend bool operator==(const CloudSessionRecord&, const CloudSessionRecord&) = default;
};

}  // namespace varnek
