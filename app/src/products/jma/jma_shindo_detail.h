#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "products/jma/jma_shindo_event.h"

namespace varnek {

// One observation point of an event's station map. (The intensity code is
// `shindoChar`: `char` is taken by the language.)
struct JmaShindoStation {
    QString code{};  // station code; its first two digits name the prefecture
    QString name{};
    double latitude = 0.0;
    double longitude = 0.0;
    QString shindoChar{};  // database intensity code
    QString label{};       // intensity text
    QString mark{};        // "KOBE": a point that is not an instrumental station
    qint64 zIndex = 0;     // drawing order

    friend bool operator==(const JmaShindoStation&, const JmaShindoStation&) = default;
};

// The stations of one prefecture with one intensity code.
struct JmaShindoPrefGroup {
    QString prefCode{};  // two digits, or "" for a station code too short to hold one
    QString shindoChar{};
    QList<JmaShindoStation> stations{};

    // "兵庫県" for "53"; the code itself when it names no prefecture.
    QString prefName() const;

    friend bool operator==(const JmaShindoPrefGroup&, const JmaShindoPrefGroup&) = default;
};

// Degrees.
struct JmaShindoBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;

    friend bool operator==(const JmaShindoBounds&, const JmaShindoBounds&) = default;
};

// Code and number of stations, in the order of kJmaShindoCodes and then of
// first appearance for other codes.
using JmaShindoCharCounts = QList<QPair<QString, qint64>>;

// One event's hypocentres and station map.
struct JmaShindoDetail {
    QList<JmaShindoEvent> hypocenters{};
    QList<JmaShindoStation> stations{};

    // The first hypocentre.
    std::optional<JmaShindoEvent> main() const;
    bool isEmpty() const { return stations.isEmpty(); }
    // Intensity 7 known only from a field survey: the event has "7" and no station does.
    bool sevenFromSurveyOnly() const;
    // Some station has an undivided old-scale code.
    bool hasOldScale() const;
    // Every database code (0 when unseen), then each other code met.
    JmaShindoCharCounts countByChar() const;
    // The strongest database code of any station; other codes are ignored.
    std::optional<QString> maxChar() const;
    // Groups by prefecture code in text order, stronger codes first within one.
    QList<JmaShindoPrefGroup> groupByPref() const;
    // The box of the located hypocentres and of the stations not marked
    // "KOBE"; a NaN coordinate makes its bounds NaN. Nothing without a point.
    std::optional<JmaShindoBounds> bounds() const;

    friend bool operator==(const JmaShindoDetail&, const JmaShindoDetail&) = default;
};

}  // namespace varnek
