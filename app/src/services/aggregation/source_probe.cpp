/*
 * Holds a fixed table of source names and their display labels, built on the first call and shared
 * by later ones, so callers get a reference, not a copy.
 */
#include "services/aggregation/source_probe.h"

namespace varnek {

const QList<SourceLabel>& alertSourceLongLabels() {
    static const QList<SourceLabel> table{
        {QStringLiteral("cwaEew"), QStringLiteral("CWA EEW (HTTP)")},
        {QStringLiteral("cwaWebSocket"), QStringLiteral("CWA EEW (WebSocket)")},
        {QStringLiteral("wolfxEew"), QStringLiteral("Wolfx JMA EEW")},
        {QStringLiteral("kmoniEew"), QStringLiteral("kmoni JMA EEW")},
        {QStringLiteral("kmaEew"), QStringLiteral("韩国气象厅 EEW")},
    };
    return table;
}

}  // namespace varnek
