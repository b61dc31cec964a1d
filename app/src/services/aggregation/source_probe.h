#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "services/feed/catalog_sources.h"

namespace varnek {

// One status row of an aggregation source, as the source-status page shows it.
struct SourceProbe {
    static constexpr QStringView kCatalogKind = u"地震列表";
    static constexpr QStringView kAlertKind = u"预警";

    QString label{};                  // also its key among the probes
    QString kind{};                   // kCatalogKind or kAlertKind
    bool ok = false;                  // the last update carried events
    std::optional<qint64> lastAt{};   // local time of the last update with events
    std::optional<QString> status{};  // state or error code of a status update, or a take-over note
    qint64 count = 0;

    friend bool operator==(const SourceProbe&, const SourceProbe&) = default;
};

// Probe labels of the early-warning sources whose plain label is shared or too
// short to tell them apart on the status page.
const QList<SourceLabel>& alertSourceLongLabels();

}  // namespace varnek
