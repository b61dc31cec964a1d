#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "models/earthquake_event.h"

namespace varnek {

// One delivery of the catalogue stream: a source's complete current list, or
// a status of the source (its state, or the error that ended a connection).
struct CatalogUpdate {
    QString source{};
    std::optional<QList<EarthquakeEvent>> events{};  // none for a status update
    qint64 expiresAt = 0;             // when the list stops being valid; 0 for a status
    std::optional<QString> status{};  // "disabled", "unavailable" or a connection's error code
    std::optional<QString> label{};   // display label, when known
    std::optional<bool> isAlert{};    // an early-warning source; none when unknown

    friend bool operator==(const CatalogUpdate&, const CatalogUpdate&) = default;
};

}  // namespace varnek
