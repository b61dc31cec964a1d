/*
 * Builds small WAV files byte by byte and checks the length in seconds that
 * AudioService::wavSeconds gives for them. The helpers nest: fmtBody fills a chunk, chunk adds its
 * id and size, and riff wraps the chunks in the outer header. The test writes the results one
 * after another to the same temporary path. An unusable or missing file must give nullopt rather
 * than 0.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "services/sound/audio_service.h"

namespace varnek {
namespace {

// The lowest byte comes first, as RIFF stores its numbers: 88'200 is 0x00015888 and becomes 88 58
// 01 00.
QByteArray le32(quint32 value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

// The declared size is written as given and is not compared with the body, so a case can state a
// wrong one. An odd body gets no pad byte here, so the caller has to append it. The id must have
// at least four characters.
QByteArray chunk(const char* id, quint32 declaredSize, QByteArray body) {
    return QByteArray(id, 4) + le32(declaredSize) + body;
}

QByteArray fmtBody(quint32 byteRate) {
    // PCM, mono, 44.1 kHz, the given byte rate, block align 2, 16 bits.
    return QByteArray::fromHex("01000100") + le32(44'100) + le32(byteRate) +
           QByteArray::fromHex("02001000");
}

QByteArray riff(const QByteArray& chunks) {
    // The 4 counts the "WAVE" tag, which belongs to the RIFF size, while the eight bytes before it
    // do not.
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(WavSeconds, ReadsTheLengthFromTheHeaderAndRefusesWhatLeadsNowhere) {
    // At 88'200 bytes a second this is one second of silence, so a shorter piece gives its length
    // directly: 22'050 bytes are 0.25 s.
    const QByteArray second(88'200, '\0');
    const struct {
        const char* name;
        QByteArray file;
        std::optional<double> seconds;
    } cases[] = {
        {"plain", riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 88'200, second)), 1.0},
        {"43 bytes", riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 0, {})).left(43),
         std::nullopt},
        {"odd chunk with its pad byte",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("LIST", 3, "abc") + '\0' +
              chunk("data", 44'100, second.left(44'100))),
         0.5},
        {"data larger than the file",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 10'000'000, second.left(22'050))),
         0.25},
        {"data size 0 means what follows",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 0, second.left(8'820))), 0.1},
        {"byte rate 0", riff(chunk("fmt ", 16, fmtBody(0)) + chunk("data", 88'200, second)),
         std::nullopt},
        {"no fmt", riff(chunk("LIST", 32, QByteArray(32, 'x')) + chunk("data", 88'200, second)),
         std::nullopt},
        {"not RIFF",
         "RIFX" + riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 88'200, second)).mid(4),
         std::nullopt},
        {"no data chunk",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("LIST", 40, QByteArray(40, 'x'))),
         std::nullopt},
        // 0xFFFFFFF8 + 8 wraps a 32-bit offset back onto the same chunk.
        {"chunk size near 2^32",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("junk", 0xFFFFFFF8u, QByteArray(16, 'x')) +
              chunk("data", 88'200, second)),
         std::nullopt},
        {"later fmt replaces the byte rate",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("fmt ", 16, fmtBody(44'100)) +
              chunk("data", 88'200, second)),
         2.0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case.wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        // Closing flushes the bytes to disk before wavSeconds opens the same path.
        file.close();
        EXPECT_EQ(AudioService::wavSeconds(path), c.seconds);
    }
    EXPECT_EQ(AudioService::wavSeconds(dir.filePath(QStringLiteral("missing.wav"))), std::nullopt);
}

}  // namespace
}  // namespace varnek
