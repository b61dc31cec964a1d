/*
 * Checks how DMDATA data messages are unpacked into telegrams and sorted by type code. A body goes
 * through its transfer encoding, then its compression, and is then read as UTF-8 text. Whatever is
 * unsupported, damaged or too large gives an empty result, although the zip reader underneath
 * reports such trouble by throwing FormatError. Archives built in memory, some of them spoilt on
 * purpose, show how much of a zip is inflated and where the size limit lies.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "services/dmdata/telegrams/dmdata_telegram.h"
#include "services/drills/zip_entries.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"
#include "support/servers/dmdata_standin.h"

namespace varnek {
namespace {

using testing::DmdataEnvelope;

// An end-of-central-directory record and nothing else: a valid archive without entries.
const QByteArray kEmptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

TEST(DmdataTelegram, BodiesDecodeByFormatEncodingAndCompression) {
    const QByteArray xml = testing::jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45"));
    ASSERT_FALSE(xml.isEmpty());
    const QString text = QString::fromUtf8(xml);
    const QString gzipped = QString::fromLatin1(testing::gzipBytes(xml).toBase64());
    // Two entries with different content show which one the decoder takes.
    const QString zipped = QString::fromLatin1(
        testing::zipBytes({{QStringLiteral("a.xml"), xml}, {QStringLiteral("b.xml"), "<b/>"}})
            .toBase64());
    struct Case {
        const char* name;
        QString body, compression, encoding, format;
        std::optional<QString> decoded;
    };
    // The word "null" counts as no compression, and empty names for encoding, compression and
    // format are accepted as plain text. Names that are not known are refused instead of being
    // treated as plain. A malformed UTF-8 byte costs only itself: 0xff turns into U+FFFD and the
    // rest of the text survives.
    const Case cases[] = {
        {"base64 gzip xml", gzipped, "gzip", "base64", "xml", text},
        {"zip takes the first entry", zipped, "zip", "base64", "", text},
        {"plain, compression null", text, "null", "utf-8", "xml", text},
        {"plain, nothing named", QStringLiteral("<a>é</a>"), "", "", "",
         QStringLiteral("<a>é</a>")},
        {"json format", gzipped, "gzip", "base64", "json", std::nullopt},
        {"unknown encoding", text, "", "utf-16", "xml", std::nullopt},
        {"unknown compression", text, "bzip2", "utf-8", "xml", std::nullopt},
        {"empty zip", QString::fromLatin1(kEmptyZip.toBase64()), "zip", "base64", "xml",
         std::nullopt},
        {"bad base64", QStringLiteral("***"), "", "base64", "", std::nullopt},
        {"corrupt gzip", QString::fromLatin1(QByteArray("not gzip").toBase64()), "gzip", "base64",
         "", std::nullopt},
        {"malformed UTF-8 replaced", QString::fromLatin1(QByteArray("<a>\xff</a>").toBase64()), "",
         "base64", "", QStringLiteral("<a>\uFFFD</a>")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dmdata_telegram::decodeTelegramBody(c.body, c.compression, c.encoding, c.format),
                  c.decoded)
            << c.name;
    }
}

TEST(DmdataTelegram, DataMessagesBecomeTelegrams) {
    const QByteArray xml = testing::jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45"));
    nlohmann::json message = DmdataEnvelope::data(QStringLiteral("t1"), QStringLiteral("VXSE45"),
                                                  xml, DmdataEnvelope::Packing::Base64Zip, true);
    std::optional<DmdataTelegram> telegram = dmdata_telegram::decodeTelegram(message);
    ASSERT_TRUE(telegram);
    EXPECT_EQ(telegram->id, QStringLiteral("t1"));
    // The time comes from the message's envelope, not from the XML, whose report is dated April.
    EXPECT_EQ(telegram->time, QStringLiteral("2024-06-13T01:00:00.000Z"));
    EXPECT_EQ(telegram->body, QString::fromUtf8(xml));
    EXPECT_TRUE(telegram->test);
    EXPECT_TRUE(telegram->isEew());
    EXPECT_FALSE(telegram->isTsunami() || telegram->isEarthquakeInfo());

    // Only a JSON boolean marks a test telegram; the string "true" does not.
    message["head"]["test"] = "true";
    EXPECT_FALSE(dmdata_telegram::decodeTelegram(message)->test);

    // Each change is made to a fresh copy, so every refusal below has a single cause and the cases
    // cannot affect one another.
    const auto without = [&](auto change) {
        nlohmann::json changed = message;
        change(changed);
        return dmdata_telegram::decodeTelegram(changed).has_value();
    };
    EXPECT_FALSE(without([](nlohmann::json& m) { m["type"] = "ping"; }));
    EXPECT_FALSE(without([](nlohmann::json& m) { m["head"]["type"] = ""; }));
    EXPECT_FALSE(without([](nlohmann::json& m) { m["head"] = "VXSE45"; }));
    EXPECT_FALSE(without([](nlohmann::json& m) { m["body"] = ""; }));
    // Decoded text without any markup is no XML telegram.
    EXPECT_FALSE(without([](nlohmann::json& m) {
        // Compression and encoding are set so that the body decodes without trouble, which leaves
        // the missing markup as the only reason to refuse it.
        m["compression"] = nullptr;
        m["encoding"] = "utf-8";
        m["body"] = "plain words";
    }));
}

// The archive with the data of its second entry spoilt: only a reader that inflates that
// entry finds out.
QByteArray withSecondEntrySpoilt(QByteArray archive) {
    // The search starts at offset 4 to step over the signature of the first entry, which stands at
    // 0.
    const qsizetype second = archive.indexOf(QByteArrayView("PK\x03\x04", 4), 4);
    // Zip headers store their numbers with the low byte first.
    const auto u16At = [&archive](qsizetype at) {
        return qsizetype(quint8(archive[at])) | qsizetype(quint8(archive[at + 1])) << 8;
    };
    // A local header has 30 fixed bytes, with the name's length at offset 26 and the extra field's
    // at 28, and the data follows both. For "1.xml" without an extra field the data starts 35
    // bytes after the signature.
    const qsizetype data = second + 30 + u16At(second + 26) + u16At(second + 28);
    // XOR with a nonzero value alters each of these bytes, while headers, sizes and offsets stay
    // intact, so the archive can still be listed.
    for (qsizetype i = data; i < data + 16; ++i) {
        archive[i] = char(archive[i] ^ 0x5a);
    }
    return archive;
}

TEST(DmdataTelegram, OnlyTheFirstZipEntryIsInflatedAndOnlyWithinTheGzipCap) {
    const QByteArray xml = testing::jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45"));
    // One byte more than the cap is the smallest content that has to be refused.
    const QByteArray overCap(gzip_stream::kMaxInflatedBytes + 1, '\0');
    const auto decoded = [](const QByteArray& archive) {
        return dmdata_telegram::decodeTelegramBody(QString::fromLatin1(archive.toBase64()),
                                                   QStringLiteral("zip"), QStringLiteral("base64"),
                                                   QString());
    };
    // A few hundred kilobytes that would inflate to half a gigabyte.
    const QByteArray bombs = testing::zipBytes({{QStringLiteral("VXSE45.xml"), xml},
                                                {QStringLiteral("1.xml"), overCap},
                                                {QStringLiteral("2.xml"), overCap},
                                                {QStringLiteral("3.xml"), overCap},
                                                {QStringLiteral("4.xml"), overCap}});
    // The packed size stays small, so nothing about the archive's length hints at what it would
    // inflate to.
    ASSERT_LT(bombs.size(), 2'000'000);
    // The control: reading all entries does stumble over the spoilt one, so the success below
    // shows that decoding stops after the first.
    EXPECT_THROW(zip_entries::readAll(withSecondEntrySpoilt(bombs)), FormatError);
    EXPECT_EQ(decoded(withSecondEntrySpoilt(bombs)), QString::fromUtf8(xml))
        << "the entries after the first are never inflated";

    // Being first does not exempt an entry from the cap, and the same limit holds for gzip bodies.
    EXPECT_EQ(decoded(testing::zipBytes({{QStringLiteral("bomb.xml"), overCap}})), std::nullopt);
    EXPECT_EQ(dmdata_telegram::decodeTelegramBody(
                  QString::fromLatin1(testing::gzipBytes(overCap).toBase64()),
                  QStringLiteral("gzip"), QStringLiteral("base64"), QString()),
              std::nullopt);

    // The cap is exact.
    const QByteArray kilobyte =
        testing::zipBytes({{QStringLiteral("a.xml"), QByteArray(1'000, 'a')}});
    // Content of exactly the limit passes and one byte less room throws. An archive without
    // entries is not an error for readFirst but an empty result.
    EXPECT_EQ(zip_entries::readFirst(kilobyte, 1'000), QByteArray(1'000, 'a'));
    EXPECT_THROW(zip_entries::readFirst(kilobyte, 999), FormatError);
    EXPECT_EQ(zip_entries::readFirst(kEmptyZip, 1'000), std::nullopt);
}

TEST(DmdataTelegram, KindsFollowTheTypeCode) {
    const auto kinds = [](const char* type) {
        // Only the type is filled in, so the three answers cannot depend on the body or the id.
        const DmdataTelegram telegram{.type = QString::fromLatin1(type)};
        return std::tuple(telegram.isEew(), telegram.isTsunami(), telegram.isEarthquakeInfo());
    };
    EXPECT_EQ(kinds("VTSE52"), std::tuple(false, true, false));
    EXPECT_EQ(kinds("VXSE62"), std::tuple(false, false, true));
    // The prefix VXSE does not settle the kind: VXSE62 is earthquake information, while VXSE44
    // belongs to none of the three.
    EXPECT_EQ(kinds("VXSE44"), std::tuple(false, false, false));
}

}  // namespace
}  // namespace varnek
