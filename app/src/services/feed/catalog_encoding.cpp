/*
 * Decodes two base64 alphabets strictly and encodes the URL one. Both decoders check the
 * characters, work out the size and then share decodeBase64Groups, which returns none for a bad
 * last group so that each caller can throw its own error. The character check has to come first,
 * because the group decoder looks characters up without testing for kNotInAlphabet.
 */
#include "services/feed/catalog_encoding.h"

#include <array>

#include "io/format_error.h"

namespace varnek {
namespace {

constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr quint8 kNotInAlphabet = 0xFF;

using Base64DecodeTable = std::array<quint8, 256>;

// Inverts an alphabet at compile time: in the URL table 'A' gives 0 and '-' gives 62. The array
// length of 65 includes the terminating zero, which the loop leaves out.
constexpr Base64DecodeTable makeDecodeTable(const char (&alphabet)[65]) {
    Base64DecodeTable table{};
    table.fill(kNotInAlphabet);
    for (quint8 value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(alphabet[value])] = value;
    }
    return table;
}

constexpr Base64DecodeTable kUrlDecode = makeDecodeTable(kUrlAlphabet);
constexpr Base64DecodeTable kStandardDecode = makeDecodeTable(kStandardAlphabet);

[[noreturn]] void failEncoding() {
    throw FormatError("Catalog encoding");
}

[[noreturn]] void failStandardEncoding() {
    throw FormatError("Base64 encoding");
}

// Expects text without padding. 43 characters are ten full groups and a tail of three, so 10 × 3 +
// 2 = 32 bytes. A tail of one holds six bits, too few for a byte.
qsizetype base64DecodedSize(QByteArrayView text) {
    const qsizetype tail = text.size() % 4;
    if (tail == 1) {
        throw FormatError("Invalid base64 length: a last group of one character");
    }
    return text.size() / 4 * 3 + (tail == 0 ? 0 : tail - 1);
}

bool inBase64Alphabet(QByteArrayView text, const Base64DecodeTable& decode) {
    for (const char c : text) {
        if (decode[static_cast<unsigned char>(c)] == kNotInAlphabet) {
            return false;
        }
    }
    return true;
}

// Text without padding, every character in the table's alphabet; the size
// comes from base64DecodedSize. Returns none for a non-canonical last group.
std::optional<QByteArray> decodeBase64Groups(QByteArrayView text, qsizetype size,
                                             const Base64DecodeTable& decode) {
    const qsizetype tail = text.size() % 4;
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    const auto sextet = [&text, &decode](qsizetype index) -> quint32 {
        return decode[static_cast<unsigned char>(text[index])];
    };
    qsizetype in = 0;
    for (; in + 4 <= text.size(); in += 4) {
        const quint32 group =
            sextet(in) << 18 | sextet(in + 1) << 12 | sextet(in + 2) << 6 | sextet(in + 3);
        *out++ = char(group >> 16);
        *out++ = char(group >> 8);
        *out++ = char(group);
    }
    // The last group of two or three characters carries 12 or 18 bits for one or
    // two bytes; the bits beyond them must be zero, or re-encoding the bytes
    // would not give the text back.
    if (tail == 2) {
        // "QQ" gives 16 << 6 | 16 = 1040, whose low four bits are zero, and 1040 >> 4 is 65, the
        // letter A. "QR" gives 1041 and is refused.
        const quint32 group = sextet(in) << 6 | sextet(in + 1);
        if ((group & 0x0F) != 0) {
            return std::nullopt;
        }
        *out++ = char(group >> 4);
    } else if (tail == 3) {
        const quint32 group = sextet(in) << 12 | sextet(in + 1) << 6 | sextet(in + 2);
        if ((group & 0x03) != 0) {
            return std::nullopt;
        }
        *out++ = char(group >> 10);
        *out++ = char(group >> 2);
    }
    return bytes;
}

}  // namespace

QByteArray catalogBytes(QByteArrayView text, std::optional<qsizetype> length) {
    if (text.isEmpty() || !inBase64Alphabet(text, kUrlDecode)) {
        failEncoding();
    }
    // The size follows from the text length alone, so a wrong length is refused before anything is
    // decoded.
    const qsizetype size = base64DecodedSize(text);
    if (length && *length != size) {
        failEncoding();
    }
    std::optional<QByteArray> bytes = decodeBase64Groups(text, size, kUrlDecode);
    if (!bytes) {
        failEncoding();
    }
    return *std::move(bytes);
}

QByteArray standardBase64Bytes(QByteArrayView text) {
    if (text.size() % 4 != 0) {
        failStandardEncoding();
    }
    // At most two signs are taken off; a third stays in the groups and fails the alphabet check.
    // With a length divisible by four, the remaining tail is 0, 3 or 2, so base64DecodedSize does
    // not throw here. Empty text gives empty bytes.
    qsizetype padding = 0;
    while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const QByteArrayView groups = text.first(text.size() - padding);
    if (!inBase64Alphabet(groups, kStandardDecode)) {
        failStandardEncoding();
    }
    std::optional<QByteArray> bytes =
        decodeBase64Groups(groups, base64DecodedSize(groups), kStandardDecode);
    if (!bytes) {
        failStandardEncoding();
    }
    return *std::move(bytes);
}

QString catalogBase64(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding |
                                                            QByteArray::OmitTrailingEquals));
}

}  // namespace varnek
