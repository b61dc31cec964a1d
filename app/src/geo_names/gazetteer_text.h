#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "geo_names/gazetteer_data.h"
#include "geo_names/gazetteer_search.h"

// The wording of gazetteer descriptions: name shortening, sectors, directions,
// plate boundaries and the length-limited composition, per language.
namespace varnek::gazetteer {

// Length limit of a description in code points.
int lengthLimit(Lang lang);

// Counts a UTF-16 surrogate pair as one.
int codePointCount(const QString& text);

QString shortCountry(const QString& code, const QString& name, Lang lang);
QString shortAdmin(const Names& names, Lang lang);
QString shortSea(const QString& name, Lang lang);

// Both non-empty and one contains the other.
bool redundant(const QString& a, const QString& b);

QString joinHead(Lang lang, const QString& shortName, const QString& admin);
QString withSector(const QString& admin, const QString& sectorText, Lang lang);
QString sectorText(Sector sector, Lang lang);

// One of eight compass directions for a bearing in degrees.
QString direction(Lang lang, double bearingDegrees);

// The sea east, northeast or southeast of Taiwan for a point seen from the
// island's centre; nothing in other directions.
std::optional<QString> taiwanSea(Lang lang, double lat, double lon);

std::optional<QString> plateText(const Data& data, const std::optional<Boundary>& boundary,
                                 Lang lang);

// An extra remark with its priority: 1 feature, 2 plate boundary, 3 fault or
// offshore distance (never dropped).
struct Extra {
    int priority;
    QString text;
};

QString withExtras(Lang lang, const QString& text, const QStringList& extras);

// The base with its extras, dropping priority 1 and then 2 extras while the
// text is longer than the language's limit.
QString compose(Lang lang, const QString& base, std::vector<Extra> extras);

}  // namespace varnek::gazetteer
