/*
 * Checks two base64 forms side by side: the catalogue's, which uses the URL-safe alphabet without
 * padding and can demand a decoded length, and the standard one, which requires padding. Both
 * decoders accept just the text that encoding the bytes would give, so a byte string has a single
 * accepted spelling, and other input raises FormatError. Round trips over growing inputs cover all
 * the remainders of a three-byte group.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "io/format_error.h"
#include "services/feed/catalog_encoding.h"

namespace varnek {
namespace {

// One decoding attempt. An unset length places no demand on the decoded size, and unset bytes mean
// that a FormatError is expected; error is its text and is read by the first test alone.
struct DecodeCase {
    const char* text;
    std::optional<qsizetype> length;
    std::optional<QByteArray> bytes;  // nothing: refused
    const char* error = "Catalog encoding";
};

TEST(CatalogEncoding, DecodesOnlyStrictCanonicalText) {
    const QByteArray key32(32, '\x7f');
    // Kept in a named string because the cases below hold pointers into it.
    const std::string key32Text = catalogBase64(key32).toStdString();
    // "AB" carries 12 bits, of which one byte uses 8; the 4 left over are 0001 and must be zero,
    // so it is refused. The length is checked after a valid text too: 33 fails for a 32-byte key,
    // and 0 is a real demand, not a way to say any length.
    const DecodeCase cases[] = {
        {"AA", std::nullopt, QByteArray(1, '\0')},
        {"AB", std::nullopt, std::nullopt},  // re-encodes as "AA"
        {"AAB", std::nullopt, std::nullopt},
        {"AAA", std::nullopt, QByteArray(2, '\0')},
        {"", std::nullopt, std::nullopt},
        {"AA==", std::nullopt, std::nullopt},
        {"AAA=", std::nullopt, std::nullopt},
        {"AA AA", std::nullopt, std::nullopt},
        {"+/8", std::nullopt, std::nullopt},
        {"-_8", std::nullopt, QByteArray("\xfb\xff")},
        {"A", std::nullopt, std::nullopt, "Invalid base64 length: a last group of one character"},
        {"AAAAA", std::nullopt, std::nullopt,
         "Invalid base64 length: a last group of one character"},
        {key32Text.c_str(), 32, key32},
        {key32Text.c_str(), 33, std::nullopt},
        {"AA", 0, std::nullopt},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.bytes) {
            EXPECT_EQ(catalogBytes(c.text, c.length), *c.bytes);
            continue;
        }
        try {
            catalogBytes(c.text, c.length);
            ADD_FAILURE() << "decoded";
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // 256 bits at 6 per character need 43 characters.
    EXPECT_EQ(key32Text.size(), 43u);
}

TEST(CatalogEncoding, EncodesWithoutPaddingAndRoundTripsEveryLength) {
    EXPECT_EQ(catalogBase64(QByteArray("\xfb\xff\xfe")), QStringLiteral("-__-"));
    QByteArray bytes;
    for (int size = 0; size < 70; ++size) {
        const QString text = catalogBase64(bytes);
        EXPECT_FALSE(text.contains(QLatin1Char('=')));
        // Empty bytes encode to empty text, which catalogBytes refuses, so size 0 is not decoded.
        if (size > 0) {
            EXPECT_EQ(catalogBytes(text.toLatin1(), size), bytes) << size;
        }
        // Grows the input by one varied byte per pass, so that it holds exactly size bytes at the
        // top of the loop.
        bytes.append(char(size * 37 + 11));
    }
    EXPECT_EQ(catalogBase64(QByteArray(64, 'x')).size(), 86);
    EXPECT_EQ(catalogBase64(QByteArray(16, 'x')).size(), 22);
}

TEST(CatalogEncoding, StandardBase64IsPaddedAndCanonical) {
    // Unlike the catalogue form, empty text is valid here.
    const DecodeCase cases[] = {
        {"", std::nullopt, QByteArray()},
        {"AA==", std::nullopt, QByteArray(1, '\0')},
        {"AAA=", std::nullopt, QByteArray(2, '\0')},
        {"+/8=", std::nullopt, QByteArray("\xfb\xff")},
        {"AB==", std::nullopt, std::nullopt},  // re-encodes as "AA=="
        {"AAB=", std::nullopt, std::nullopt},
        {"AA", std::nullopt, std::nullopt},
        {"AA=", std::nullopt, std::nullopt},
        {"A===", std::nullopt, std::nullopt},
        {"AA=A", std::nullopt, std::nullopt},
        {"-_8=", std::nullopt, std::nullopt},
        {"AA\n==", std::nullopt, std::nullopt},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.bytes) {
            EXPECT_EQ(standardBase64Bytes(c.text), *c.bytes);
            continue;
        }
        // The inner handler checks the message and rethrows, because EXPECT_THROW looks at the
        // type alone.
        EXPECT_THROW(
            {
                try {
                    standardBase64Bytes(c.text);
                } catch (const FormatError& error) {
                    EXPECT_STREQ(error.what(), "Base64 encoding");
                    throw;
                }
            },
            FormatError);
    }
    QByteArray bytes;
    for (int size = 0; size < 40; ++size) {
        // QByteArray::toBase64 pads and uses the standard alphabet by default, so Qt serves as the
        // independent encoder.
        EXPECT_EQ(standardBase64Bytes(bytes.toBase64()), bytes) << size;
        bytes.append(char(size * 37 + 11));
    }
}

}  // namespace
}  // namespace varnek
