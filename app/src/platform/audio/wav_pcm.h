#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek::wav_pcm {

// Where a PCM WAV file keeps its samples, read from its chunk headers.
struct WavLayout {
    QAudioFormat format;
    quint32 byteRate = 0;  // as the header declares it; what the playing time is measured by
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;  // whole frames only

    // Nothing when the header declares no byte rate.
    std::optional<double> seconds() const;
};

// The playable content of a PCM WAV file.
struct PcmSound {
    QAudioFormat format;
    QByteArray samples;
};

// The one reader of WAV files, for their length and their samples alike. Takes uncompressed PCM
// (8, 16 or 32-bit integer, or 32-bit float samples, also in the extensible form). Chunk sizes
// are walked with 64-bit offsets; a data chunk that claims more than the file holds is cut to
// what is there, and one that claims 0 bytes (a file written while it was streamed) holds the
// rest of the file. Nothing when the file is not RIFF/WAVE, has no usable fmt chunk before its
// data, or holds no whole frame; never throws.
std::optional<WavLayout> layout(const QByteArray& file);
// The same, read from a file's chunk headers without reading its samples.
std::optional<WavLayout> layoutOfFile(const QString& path);
// The playing time of a file; nothing also when its header declares no byte rate.
std::optional<double> seconds(const QString& path);

// The samples of a whole file held in memory.
std::optional<PcmSound> decode(const QByteArray& file);

}  // namespace varnek::wav_pcm
