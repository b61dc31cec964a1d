#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "services/eas/eas_signal.h"

namespace varnek {

enum class TsunamiEasLevel { advisory, warning, major };

// A built warning tone: the WAV bytes and a key naming its area and hour.
struct TsunamiEasAudio {
    QByteArray wav;
    QString key;  // area key (or "all") and yyyyMMddHH, e.g. "tokyo2024010116"
};

namespace tsunami_eas {

// The warning signal for a bulletin: area from the first name that names a
// known area, moment from the instant in Japan time, 10, 12 or 15 blocks by
// level, sent twice.
TsunamiEasAudio buildTsunamiEasAudio(qint64 instantMs, TsunamiEasLevel level,
                                     const QStringList& areaNames);

// The bits, 64 silent bits, and the bits again; nothing stays nothing.
eas_signal::EasBits repeatEasBits(const eas_signal::EasBits& bits);

}  // namespace tsunami_eas
}  // namespace varnek
