/*
 * Holds fixed tables that pair source ids with display labels, and a lookup over them. One table
 * covers catalogue sources, one covers alert sources, and a third joins both. Callers pick the
 * table, and so which ids are recognised, then pass it to the lookup.
 */
#include "services/feed/catalog_sources.h"

namespace varnek {

const QList<SourceLabel>& catalogSourceLabels() {
    static const QList<SourceLabel> table{
        {QStringLiteral("usgs"), QStringLiteral("USGS")},
        {QStringLiteral("jmaList"), QStringLiteral("JMA")},
        {QStringLiteral("geonet"), QStringLiteral("GeoNet")},
        {QStringLiteral("emsc"), QStringLiteral("EMSC")},
        {QStringLiteral("tmd"), QStringLiteral("TMD")},
        {QStringLiteral("gxdzj"), QStringLiteral("GXDZJ")},
        {QStringLiteral("cencList"), QStringLiteral("CENC")},
        {QStringLiteral("bjdzj"), QStringLiteral("BJDZJ")},
        {QStringLiteral("cwaList"), QStringLiteral("CWA")},
        {QStringLiteral("kmaList"), QStringLiteral("KMA")},
        {QStringLiteral("fssn"), QStringLiteral("FSSN")},
    };
    return table;
}

const QList<SourceLabel>& alertSourceLabels() {
    // Labels are not unique: wolfxEew and kmoniEew both show JMA, so a label cannot be turned back
    // into an id.
    static const QList<SourceLabel> table{
        {QStringLiteral("cwaEew"), QStringLiteral("CWA EEW")},
        {QStringLiteral("cwaWebSocket"), QStringLiteral("CWA EEW")},
        {QStringLiteral("chinaEew"), QStringLiteral("成都高新减灾研究所")},
        {QStringLiteral("wolfxEew"), QStringLiteral("JMA")},
        {QStringLiteral("kmoniEew"), QStringLiteral("JMA")},
        {QStringLiteral("kmaEew"), QStringLiteral("韩国气象厅")},
        {QStringLiteral("cencWechat"), QStringLiteral("中国地震台网")},
    };
    return table;
}

const QList<SourceLabel>& builtInSourceLabels() {
    // Built on the first call from the other two tables, catalogue entries first: 11 + 7 = 18.
    static const QList<SourceLabel> table = catalogSourceLabels() + alertSourceLabels();
    return table;
}

namespace catalog_sources {

// Scans in order and compares ids exactly, including case. With "kmaEew", the catalogue table
// gives nullopt while the joined table gives its label.
std::optional<QString> labelIn(const QList<SourceLabel>& table, const QString& id) {
    for (const SourceLabel& entry : table) {
        if (entry.id == id) {
            return entry.label;
        }
    }
    return std::nullopt;
}

}  // namespace catalog_sources
}  // namespace varnek
