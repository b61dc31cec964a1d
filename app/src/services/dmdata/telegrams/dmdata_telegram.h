#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// One JMA telegram as DMDATA delivered it, its XML document decoded.
struct DmdataTelegram {
    QString id{};
    QString type{};  // the JMA telegram type code, such as "VXSE45"
    QString time{};  // the head's time as sent
    QString body{};  // the XML document
    bool test = false;

    bool isEew() const;
    bool isTsunami() const;
    bool isEarthquakeInfo() const;
};

namespace dmdata_telegram {

// The telegram of a "data" message, or none when the message is no usable
// XML telegram: another type, no head type, an empty or undecodable body.
std::optional<DmdataTelegram> decodeTelegram(const nlohmann::json& message);

// The text of a message body: base64 or UTF-8 text, compressed with gzip, as
// the first entry of a ZIP archive, or not at all ("" or "null"); malformed
// UTF-8 is replaced. None for any other format, encoding or compression, for
// bytes that do not decode, and for a body that inflates past the gzip cap
// (gzip_stream::kMaxInflatedBytes); of an archive only the first entry is inflated.
std::optional<QString> decodeTelegramBody(const QString& body, const QString& compression,
                                          const QString& encoding, const QString& format);

}  // namespace dmdata_telegram
}  // namespace varnek
