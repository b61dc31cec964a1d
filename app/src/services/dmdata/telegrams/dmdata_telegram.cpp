/*
 * Turns a "data" message into a DmdataTelegram holding readable XML text. decodeTelegram() checks
 * the envelope and head, then passes the body to decodeTelegramBody(), which undoes the text
 * encoding, then the compression, and reads the bytes as UTF-8. Input that either step cannot use
 * gives an empty optional.
 */
#include "services/dmdata/telegrams/dmdata_telegram.h"

#include <QByteArray>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json/json_text.h"
#include "services/drills/zip_entries.h"

namespace varnek {

// This test and the two below share no code, so a telegram answers to at most one of them, and a
// type listed in none answers to none.
bool DmdataTelegram::isEew() const {
    return type == QLatin1String("VXSE45");
}

bool DmdataTelegram::isTsunami() const {
    return type == QLatin1String("VTSE41") || type == QLatin1String("VTSE51") ||
           type == QLatin1String("VTSE52");
}

bool DmdataTelegram::isEarthquakeInfo() const {
    return type == QLatin1String("VXSE51") || type == QLatin1String("VXSE52") ||
           type == QLatin1String("VXSE53") || type == QLatin1String("VXSE61") ||
           type == QLatin1String("VXSE62");
}

namespace dmdata_telegram {

std::optional<DmdataTelegram> decodeTelegram(const nlohmann::json& message) {
    if (!message.is_object() || json_text::memberText(message, "type") != QLatin1String("data")) {
        return std::nullopt;
    }
    const auto head = message.find("head");
    if (head == message.end() || !head->is_object()) {
        return std::nullopt;
    }
    const QString type = json_text::memberText(*head, "type");
    const auto body = message.find("body");
    // is_string() has to come before get_ref(), which throws on a value of another type.
    if (type.isEmpty() || body == message.end() || !body->is_string() ||
        body->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    const std::optional<QString> text = decodeTelegramBody(
        QString::fromStdString(body->get<std::string>()),
        json_text::memberText(message, "compression"), json_text::memberText(message, "encoding"),
        json_text::memberText(message, "format"));
    // XML cannot do without a '<', so a body lacking one is refused here before it reaches a
    // bulletin parser.
    if (!text || !text->contains(u'<')) {
        return std::nullopt;
    }
    // A missing or non-boolean flag counts as false.
    const auto test = head->find("test");
    return DmdataTelegram{
        .id = json_text::memberText(message, "id"),
        .type = type,
        .time = json_text::memberText(*head, "time"),
        .body = *text,
        .test = test != head->end() && test->is_boolean() && test->get<bool>(),
    };
}

std::optional<QString> decodeTelegramBody(const QString& body, const QString& compression,
                                          const QString& encoding, const QString& format) {
    // An empty format is accepted as xml.
    if (!format.isEmpty() && format != QLatin1String("xml")) {
        return std::nullopt;
    }
    // The order is fixed: a gzip body sent as base64 must first become bytes again before it can
    // be inflated.
    QByteArray bytes;
    if (encoding == QLatin1String("base64")) {
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Base64 is ASCII: any other character makes the text no base64 at all.
        bool ascii = true;
        for (const QChar c : body) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (!decoded || !ascii) {
            return std::nullopt;
        }
        bytes = *decoded;
    } else if (encoding.isEmpty() || encoding == QLatin1String("utf-8")) {
        bytes = body.toUtf8();
    } else {
        return std::nullopt;
    }
    try {
        if (compression == QLatin1String("gzip")) {
            bytes = gzip_stream::decompress(bytes);
        } else if (compression == QLatin1String("zip")) {
            // Only the first entry is the telegram; it gets the same cap as a gzip body.
            std::optional<QByteArray> first =
                zip_entries::readFirst(bytes, gzip_stream::kMaxInflatedBytes);
            if (!first) {
                return std::nullopt;
            }
            bytes = std::move(*first);
        } else if (!compression.isEmpty() && compression != QLatin1String("null")) {
            return std::nullopt;
        }
    } catch (const FormatError&) {
        // Damaged packed data ends like any other unusable body, so the caller has no FormatError
        // to catch.
        return std::nullopt;
    }
    // Invalid UTF-8 does not fail here: the decoder puts replacement characters in its place.
    return QStringDecoder(QStringDecoder::Utf8)(bytes);
}

}  // namespace dmdata_telegram
}  // namespace varnek
