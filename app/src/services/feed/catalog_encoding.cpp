#include "services/feed/catalog_encoding.h"

#include <array>

#include "io/format_error.h"

namespace varnek {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr quint8 kNotInAlphabet = 0xFF;

constexpr std::array<quint8, 256> makeDecodeTable() {
    std::array<quint8, 256> table{};
    table.fill(kNotInAlphabet);
    for (quint8 value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}

constexpr std::array<quint8, 256> kDecode = makeDecodeTable();

[[noreturn]] void failEncoding() {
    throw FormatError("Catalog encoding");
}

}  // namespace

QByteArray catalogBytes(QByteArrayView text, std::optional<qsizetype> length) {
    if (text.isEmpty()) {
        failEncoding();
    }
    for (const char c : text) {
        if (kDecode[static_cast<unsigned char>(c)] == kNotInAlphabet) {
            failEncoding();
        }
    }
    const qsizetype tail = text.size() % 4;
    if (tail == 1) {
        throw FormatError("Invalid base64 length: a last group of one character");
    }
    const qsizetype size = text.size() / 4 * 3 + (tail == 0 ? 0 : tail - 1);
    if (length && *length != size) {
        failEncoding();
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    const auto sextet = [&text](qsizetype index) -> quint32 {
        return kDecode[static_cast<unsigned char>(text[index])];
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
        const quint32 group = sextet(in) << 6 | sextet(in + 1);
        if ((group & 0x0F) != 0) {
            failEncoding();
        }
        *out++ = char(group >> 4);
    } else if (tail == 3) {
        const quint32 group = sextet(in) << 12 | sextet(in + 1) << 6 | sextet(in + 2);
        if ((group & 0x03) != 0) {
            failEncoding();
        }
        *out++ = char(group >> 10);
        *out++ = char(group >> 2);
    }
    return bytes;
}

QString catalogBase64(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding |
                                                            QByteArray::OmitTrailingEquals));
}

}  // namespace varnek
