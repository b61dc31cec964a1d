/*
 * Checks the WAV reader in wav_pcm from two sides, using files put together from bytes. The first
 * test writes them to disk and compares the length in seconds, and the second hands the bytes
 * straight to decode and layout and compares the samples. Both rely on the same helpers, in which
 * the declared sizes can differ from the real ones. Input that cannot be used must come back as an
 * empty optional.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/audio/wav_pcm.h"

namespace varnek {
namespace {

// Shifts by 0, 8, 16 and 24 bits, so the low byte is written first: 44'100 is 0xAC44 and becomes
// 44 AC 00 00.
QByteArray le32(quint32 value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

// Size and body are independent, which lets a case declare 10'000'000 bytes and deliver 22'050.
// Padding after an odd body is left to the caller, as in the LIST case with its extra zero byte.
QByteArray chunk(const char* id, quint32 declaredSize, QByteArray body) {
    return QByteArray(id, 4) + le32(declaredSize) + body;
}

QByteArray fmtBody(quint32 byteRate) {
    // PCM, mono, 44.1 kHz, the given byte rate, block align 2, 16 bits.
    return QByteArray::fromHex("01000100") + le32(44'100) + le32(byteRate) +
           QByteArray::fromHex("02001000");
}

// The outer size is computed from the real bytes, so a wrong size in a case sits in an inner chunk
// only.
QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(WavPcm, ReadsTheLengthFromTheHeaderAndRefusesWhatLeadsNowhere) {
    const QByteArray second(88'200, '\0');
    // The expected length is the number of data bytes present divided by the byte rate of the last
    // fmt chunk before them. With two fmt chunks of 88'200 and 44'100, 88'200 bytes last 2.0 s.
    // The 43-byte case cuts one byte off the smallest complete header, which is 12 + 24 + 8 = 44
    // bytes.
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
        // Truncate matters because the cases share one path: a short file must not keep the tail
        // of a longer one before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(wav_pcm::seconds(path), c.seconds);
    }
    EXPECT_EQ(wav_pcm::seconds(dir.filePath(QStringLiteral("missing.wav"))), std::nullopt);
}

// The length and the samples come from the same reading of the header: a sound whose length
// holds the play guard is the sound that plays.
TEST(WavPcm, DecodesWhatItMeasures) {
    // Four mono frames of 16 bits with the values 1, 2, 3 and 4, so a shifted or shortened result
    // shows up in the comparison.
    const QByteArray samples = QByteArray::fromHex("0100020003000400");
    const struct {
        const char* name;
        QByteArray file;
        // An empty array means that the file must be refused, by decode and by layout alike.
        QByteArray samples;
    } cases[] = {
        {"plain", riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 8, samples)), samples},
        // Written while it was streamed: the size was never filled in.
        {"data size 0 means what follows",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 0, samples)), samples},
        {"data larger than the file",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 1'000, samples)), samples},
        {"half a frame at the end is dropped",
         riff(chunk("fmt ", 16, fmtBody(88'200)) + chunk("data", 0, samples + '\x05')), samples},
        {"data before fmt",
         riff(chunk("data", 8, samples) + chunk("fmt ", 16, fmtBody(88'200))),
         {}},
        {"24-bit samples",
         riff(chunk("fmt ", 16,
                    QByteArray::fromHex("01000100") + le32(44'100) + le32(132'300) +
                        QByteArray::fromHex("03001800")) +
              chunk("data", 6, samples.left(6))),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions get the same bytes, so that a disagreement between them about a file
        // fails the case.
        const std::optional<wav_pcm::PcmSound> sound = wav_pcm::decode(c.file);
        const std::optional<wav_pcm::WavLayout> layout = wav_pcm::layout(c.file);
        if (c.samples.isEmpty()) {
            EXPECT_FALSE(sound.has_value());
            EXPECT_FALSE(layout.has_value());
            // The checks below dereference both optionals, which a refused file leaves empty.
            continue;
        }
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->samples, c.samples);
        EXPECT_EQ(sound->format.sampleRate(), 44'100);
        EXPECT_EQ(sound->format.sampleFormat(), QAudioFormat::Int16);
        ASSERT_TRUE(layout.has_value());
        // The layout must report the usable bytes and not the declared ones: 8 where the chunk
        // claims 1'000, and also 8 where nine bytes follow and the last is half a frame.
        EXPECT_EQ(layout->dataBytes, c.samples.size());
    }
}

}  // namespace
}  // namespace varnek
