#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <random>

namespace varnek::testing {

// A real broadcast-like transport stream (H.264 and AAC in MPEG-TS, 640x360) from
// support/data/media/: one second by default, or the six seconds of "bbb_6s.ts".
inline QByteArray mediaClip(const QString& name = QStringLiteral("bbb_1s.ts")) {
    QFile file(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/media/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes no media framework can make sense of, the same every run.
inline QByteArray undecodableMedia(qsizetype size) {
    std::mt19937 random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = char(random());
    }
    return bytes;
}

inline constexpr int kMediaClipWidth = 640;
inline constexpr int kMediaClipHeight = 360;

}  // namespace varnek::testing
