#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace varnek {

// A feed source id and the label the aggregation shows for it.
struct SourceLabel {
    QString id;
    QString label;
};

// The built-in sources, in display order: the 11 catalogue sources, the 7
// early-warning alert sources, and both together (catalogue first).
const QList<SourceLabel>& catalogSourceLabels();
const QList<SourceLabel>& alertSourceLabels();
const QList<SourceLabel>& builtInSourceLabels();

namespace catalog_sources {

std::optional<QString> labelIn(const QList<SourceLabel>& table, const QString& id);

}  // namespace catalog_sources
}  // namespace varnek
