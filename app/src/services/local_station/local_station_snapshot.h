#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// Who and where the phone station is, as the phone tells it. A new record starts as the
// processor's own: no id, the default name, the browser as source and no position.
struct LocalStationMetadata {
    // The fields copyWith replaces where given.
    struct Changes {
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        std::optional<double> accuracyM{};
        std::optional<double> headingDeg{};
    };

    QString stationId{};
    QString name = QStringLiteral("本地测站");
    std::optional<double> latitude{};    // degrees
    std::optional<double> longitude{};   // degrees
    std::optional<double> accuracyM{};   // metres
    std::optional<double> headingDeg{};  // compass degrees
    QString source = QStringLiteral("浏览器");

    // Id, name and source always stay.
    LocalStationMetadata copyWith(const Changes& changes) const;

    friend bool operator==(const LocalStationMetadata&, const LocalStationMetadata&) = default;
};

// One reading of the phone: its own clock in ms, north, east and up in gal.
struct TimedSample {
    qint64 t = 0;
    double n = 0;
    double e = 0;
    double u = 0;
};

// What the phone station is at one moment; shares nothing with the processor it came from.
struct LocalStationSnapshot {
    static constexpr qint64 kLiveMs = 5'000;

    LocalStationMetadata metadata{};
    double shindo = -3;     // realtime intensity, -3..8
    double pgaGal = 0;      // largest raw acceleration since the last reset
    double currentGal = 0;  // filtered amplitude of the latest 10 ms step
    double rawRateHz = 0;   // the phone's smoothed packet rate
    qint64 samples = 0;     // 10 ms steps since the last reset
    std::optional<QDateTime> lastPacketAt{};
    // The last 6 s at 100 Hz, gal.
    QList<double> north{};
    QList<double> east{};
    QList<double> up{};
    // Bin frequencies (Hz) and the amplitude spectra (gal) of the last 2.56 s.
    QList<double> frequencies{};
    QList<double> spectrumNorth{};
    QList<double> spectrumEast{};
    QList<double> spectrumUp{};

    // A packet arrived less than 5 s before nowMs (wall clock, ms since the epoch).
    bool isLive(qint64 nowMs) const;
};

}  // namespace varnek
