#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "products/jma/jma_shindo_event.h"

namespace varnek {

class Clock;

// A selectable area of the database: a city or a station.
struct JmaShindoArea {
    QString code{};
    QString name{};

    friend bool operator==(const JmaShindoArea&, const JmaShindoArea&) = default;
};

// The database's master data: its period and the areas a search can select.
struct JmaShindoMaster {
    QString periodStart{};  // date texts
    QString periodEnd{};
    QStringList epicenters{};
    QList<JmaShindoArea> cities{};
    QList<JmaShindoArea> stations{};

    // periodStart as a date-time; 1919-01-01 local time when it does not read.
    QDateTime firstDate() const;
    // periodEnd as a date-time; the clock's current time when it does not read.
    QDateTime lastDate(const Clock& clock) const;

    friend bool operator==(const JmaShindoMaster&, const JmaShindoMaster&) = default;
};

// One row of a count table: counts by column label.
struct JmaShindoCountRow {
    QString label{};
    QList<QPair<QString, qint64>> counts{};  // in the database's order
    qint64 total = 0;

    friend bool operator==(const JmaShindoCountRow&, const JmaShindoCountRow&) = default;
};

struct JmaShindoSearchResult {
    QList<JmaShindoEvent> events{};
    QList<JmaShindoCountRow> counts{};
    QStringList summary{};
    std::optional<QString> error{};
    bool truncated = false;  // the event list was cut short

    friend bool operator==(const JmaShindoSearchResult&, const JmaShindoSearchResult&) = default;
};

}  // namespace varnek
