/*
 * Turns names and measurements into the wording of a description in four languages. The short*
 * functions trim names, first through fixed tables and then by rule; joinHead() and withSector()
 * combine the pieces in each language's word order; compose() adds the remarks and drops the less
 * important ones until the text fits lengthLimit(). Every table and array of texts is indexed
 * directly by Lang in the order Chinese, English, Japanese, Korean, so the enum and these arrays
 * must change together.
 */
#include "geo_names/gazetteer_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

#include "geo_names/geo_measure.h"

namespace varnek::gazetteer {

namespace {

struct Row {
    const char* key;
    std::array<const char*, 4> texts;
};

// Country names too long for a headline.
constexpr Row kShortCountries[] = {
    {"BA", {"波黑", "Bosnia-Herzegovina", "", ""}},
    {"GS", {"南乔治亚岛", "South Georgia", "サウスジョージア島", "사우스조지아"}},
    {"HM", {"赫德岛", "Heard Island", "ハード島", "허드 제도"}},
    {"TF", {"法属南部领地", "French Southern Lands", "フランス領南方", "프랑스령 남방"}},
    {"UM", {"美属小岛", "U.S. Outlying Islands", "", ""}},
    {"VC", {"圣文森特", "St. Vincent", "セントビンセント", "세인트빈센트"}},
    {"KN", {"圣基茨", "St. Kitts and Nevis", "セントクリストファー", "세인트키츠"}},
    {"ST", {"圣多美", "São Tomé", "サントメ", ""}},
    {"PM", {"圣皮埃尔", "St. Pierre and Miquelon", "", ""}},
    {"SJ", {"斯瓦尔巴", "Svalbard", "スバールバル", ""}},
    {"CF", {"中非", "Central African Rep.", "中央アフリカ", "중앙아프리카"}},
    {"CG", {"", "Rep. of the Congo", "", ""}},
    {"DO", {"多米尼加", "Dominican Rep.", "", ""}},
    {"AE", {"阿联酋", "UAE", "", ""}},
};

// Admin-1 names, keyed by their English name, that read badly when shortened
// by rule.
constexpr Row kShortAdmins[] = {
    {"Magellan and the Chilean Antarctic",
     {"麦哲伦大区", "Magallanes", "マガジャネス州", "마가야네스"}},
    {"Aysén", {"艾森大区", "", "アイセン州", "아이센"}},
    {"O'Higgins", {"奥希金斯大区", "", "オイギンス州", "오이긴스"}},
    {"Santo Domingo de los Tsáchilas", {"圣多明各省", "", "サント・ドミンゴ県", "산토도밍고"}},
    {"Archipelago of Saint Andréws",
     {"圣安德烈斯省", "San Andrés", "サン・アンドレス県", "산안드레스"}},
    {"Dadra and Nagar Haveli and Daman and Diu",
     {"达德拉和达曼", "Dadra and Daman", "ダードラー・ダマン", "다드라 다만"}},
    {"Racha-Lechkhumi and Kvemo Svaneti", {"", "Racha-Lechkhumi", "ラチャ州", "라차"}},
    {"Samegrelo-Zemo Svaneti", {"", "", "サメグレロ州", "사메그렐로"}},
    {"Federally Administered Tribal Areas", {"", "Tribal Areas", "", ""}},
    {"districts of Republican Subordination", {"", "Republican districts", "", ""}},
};

// Keys must match exactly. An empty text counts as no entry for that language, so the callers fall
// back to the full name or to the shortening rules.
std::optional<QString> lookup(const auto& table, const QString& key, Lang lang) {
    for (const Row& row : table) {
        if (key == QString::fromUtf8(row.key)) {
            const QString text = QString::fromUtf8(row.texts[lang]);
            if (!text.isEmpty()) {
                return text;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString pick(Lang lang, const char* zh, const char* en, const char* ja, const char* ko) {
    const std::array<const char*, 4> texts{zh, en, ja, ko};
    return QString::fromUtf8(texts[lang]);
}

// Matches one bracketed remark at the very end, in ASCII or full-width brackets, with the blanks
// around it: "Foo (Bar)" becomes "Foo". The Unicode option lets \s match blanks such as the
// ideographic space.
const QRegularExpression& trailingRemark() {
    static const QRegularExpression pattern(QStringLiteral("\\s*[（(][^）)]*[）)]\\s*$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& chineseAreaSuffix() {
    // The search takes the leftmost match that reaches the end of the text, so a long suffix such
    // as 自治共和国 wins over the 共和国 inside it.
    static const QRegularExpression pattern(
        QStringLiteral("(自治省|自治共和国|共和国|大区|省|州|地区|专区|县|区)$"));
    return pattern;
}

const QRegularExpression& englishAreaSuffix() {
    // The pattern includes the leading space, so removing the match leaves no blank at the end.
    static const QRegularExpression pattern(
        QStringLiteral(" (Community Development Council|Regional Corporation)$"));
    return pattern;
}

QString removeFirstMatch(QString text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        text.remove(match.capturedStart(), match.capturedLength());
    }
    return text;
}

// Long Chinese names of merged areas ("甲-乙省") keep their first part and kind.
QString shortChineseCompound(const QString& text) {
    // Names of up to 11 code points stay whole. A longer one such as "甲甲甲甲-乙乙乙乙乙乙省", with 12,
    // becomes "甲甲甲甲省".
    if (codePointCount(text) <= 11) {
        return text;
    }
    qsizetype dash = -1;
    // The earliest dash of any of the three kinds ends the first part.
    for (const QChar mark : {QChar(u'-'), QChar(u'－'), QChar(u'–')}) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0 && (dash < 0 || at < dash)) {
            dash = at;
        }
    }
    if (dash < 0) {
        return text;
    }
    // Without a known suffix captured(0) is empty, and only the first part remains.
    return text.left(dash) + chineseAreaSuffix().match(text).captured(0);
}

// Used for English plate names, where " plate boundary" follows: "Philippine Sea" is cut to
// "Philippine".
QString withoutTrailingSea(const QString& name) {
    static const QString kSea = QStringLiteral(" Sea");
    return name.endsWith(kSea) ? name.chopped(kSea.size()) : name;
}

}  // namespace

int lengthLimit(Lang lang) {
    constexpr std::array<int, 4> kLimits{38, 80, 46, 46};
    return kLimits[lang];
}

int codePointCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bounds check comes before the look at the next unit. A surrogate without its partner
        // counts as one, so the loop advances on broken text too.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

// The table is keyed by country code: "AE" gives "UAE" in English, while a code without a short
// form returns the name unchanged.
QString shortCountry(const QString& code, const QString& name, Lang lang) {
    return lookup(kShortCountries, code, lang).value_or(name);
}

QString shortAdmin(const Names& names, Lang lang) {
    // The key is the English name whatever the output language, so a changed English spelling in
    // the data would silently bypass the table.
    if (auto fixed = lookup(kShortAdmins, names[kEn], lang)) {
        return *fixed;
    }
    // The remark has to go first, because the suffix patterns below are anchored to the end of the
    // text and the Chinese length check should not count it.
    QString text = removeFirstMatch(names[lang], trailingRemark());
    if (lang == kZh) {
        return shortChineseCompound(text);
    }
    if (lang == kEn) {
        return removeFirstMatch(text, englishAreaSuffix());
    }
    return text;
}

QString shortSea(const QString& name, Lang lang) {
    static const QString kOcean = QStringLiteral(" Ocean");
    // Only names with a North or South prefix lose the last word: "North Pacific Ocean" becomes
    // "North Pacific", but "Indian Ocean" stays whole.
    if (lang == kEn &&
        (name.startsWith(QLatin1String("North ")) || name.startsWith(QLatin1String("South "))) &&
        name.endsWith(kOcean)) {
        return name.chopped(kOcean.size());
    }
    return name;
}

bool redundant(const QString& a, const QString& b) {
    // The empty checks matter because every QString contains the empty string; without them an
    // empty name would be redundant with anything.
    return !a.isEmpty() && !b.isEmpty() && (a.contains(b) || b.contains(a));
}

QString joinHead(Lang lang, const QString& shortName, const QString& admin) {
    // Only an exact match is dropped here; partial overlap is what redundant() detects.
    if (admin.isEmpty() || admin == shortName) {
        return shortName;
    }
    switch (lang) {
        case kZh:
            return shortName + admin;
        case kJa:
            return shortName + QStringLiteral("・") + admin;
        case kEn:
        case kKo:
            break;
    }
    return shortName + QLatin1Char(' ') + admin;
}

QString withSector(const QString& admin, const QString& sector, Lang lang) {
    // Without an area name the sector has nothing to qualify, so the result stays empty instead of
    // being a lone "Northern".
    if (admin.isEmpty()) {
        return admin;
    }
    switch (lang) {
        case kZh:
        case kJa:
            return admin + sector;
        case kKo:
            return admin + QLatin1Char(' ') + sector;
        case kEn:
            break;
    }
    return sector + QLatin1Char(' ') + admin;
}

QString sectorText(Sector sector, Lang lang) {
    // Multiplying by 3 gives each pair of parts from -1 to 1 its own number: north with west is 3
    // - 1 = 2, south with east is -3 + 1 = -2. The default covers 0, the middle both ways.
    switch (sector.northSouth * 3 + sector.eastWest) {
        case 3:
            return pick(lang, "北部", "Northern", "北部", "북부");
        case -3:
            return pick(lang, "南部", "Southern", "南部", "남부");
        case 1:
            return pick(lang, "东部", "Eastern", "東部", "동부");
        case -1:
            return pick(lang, "西部", "Western", "西部", "서부");
        case 4:
            return pick(lang, "东北部", "NE", "北東部", "북동부");
        case 2:
            return pick(lang, "西北部", "NW", "北西部", "북서부");
        case -2:
            return pick(lang, "东南部", "SE", "南東部", "남동부");
        case -4:
            return pick(lang, "西南部", "SW", "南西部", "남서부");
        default:
            return pick(lang, "中部", "Central", "中部", "중부");
    }
}

QString direction(Lang lang, double bearingDegrees) {
    static constexpr std::array<std::array<const char*, 4>, 8> kDirections{{
        {"北", "N", "北", "북쪽"},
        {"东北", "NE", "北東", "북동쪽"},
        {"东", "E", "東", "동쪽"},
        {"东南", "SE", "南東", "남동쪽"},
        {"南", "S", "南", "남쪽"},
        {"西南", "SW", "南西", "남서쪽"},
        {"西", "W", "西", "서쪽"},
        {"西北", "NW", "北西", "북서쪽"},
    }};
    // Adding half a slot centres each direction on its bearing. 100 gives 122.5 / 45, slot 2,
    // east; 350 gives 372.5 / 45, slot 8, which the remainder wraps to 0, north.
    const double slot = std::trunc((bearingDegrees + 22.5) / 45.0);
    // Converting NaN or infinity to int is undefined, so such a bearing falls back to north.
    const int index = std::isfinite(slot) ? static_cast<int>(std::fmod(slot, 8.0)) : 0;
    return QString::fromUtf8(kDirections[static_cast<std::size_t>((index + 8) % 8)][lang]);
}

std::optional<QString> taiwanSea(Lang lang, double lat, double lon) {
    const double b = geo_measure::bearing(23.7, 121.0, lat, lon);
    // This range wraps through 0, hence the "or"; the later tests rely on it having removed
    // everything below 67.5. Only the direction is judged, not the distance.
    if (b >= 337.5 || b < 67.5) {
        return pick(lang, "台湾东北海域", "Sea northeast of Taiwan", "台湾北東海域",
                    "대만 북동쪽 해역");
    }
    if (b < 112.5) {
        return pick(lang, "台湾东部海域", "Sea east of Taiwan", "台湾東方海域", "대만 동쪽 해역");
    }
    if (b < 202.5) {
        return pick(lang, "台湾东南海域", "Sea southeast of Taiwan", "台湾南東海域",
                    "대만 남동쪽 해역");
    }
    // Bearings from 202.5 up to 337.5, the western side, have no text.
    return std::nullopt;
}

std::optional<QString> plateText(const Data& data, const std::optional<Boundary>& boundary,
                                 Lang lang) {
    // This is stricter than the 150 km limit of nearestBoundary(): a boundary 120 km away is found
    // there but not mentioned here.
    constexpr double kPlateTextKm = 100.0;
    if (!boundary || boundary->distanceKm > kPlateTextKm) {
        return std::nullopt;
    }
    const auto namesA = data.plateNames.constFind(boundary->plateA);
    const auto namesB = data.plateNames.constFind(boundary->plateB);
    // Both plates need a name, since the text joins the two.
    if (namesA == data.plateNames.cend() || namesB == data.plateNames.cend()) {
        return std::nullopt;
    }
    QString a = (*namesA)[lang];
    QString b = (*namesB)[lang];
    switch (lang) {
        case kZh:
            return a + QStringLiteral("与") + b + QStringLiteral("板块交界");
        case kJa:
            return a + QStringLiteral("と") + b + QStringLiteral("プレートの境界");
        case kKo:
            return a + QStringLiteral("·") + b + QStringLiteral("판 경계");
        case kEn:
            break;
    }
    return withoutTrailingSea(a) + QStringLiteral("–") + withoutTrailingSea(b) +
           QStringLiteral(" plate boundary");
}

QString withExtras(Lang lang, const QString& text, const QStringList& extras) {
    // Returning early avoids an empty pair of brackets.
    if (extras.isEmpty()) {
        return text;
    }
    switch (lang) {
        case kZh:
            return text + QStringLiteral("（") + extras.join(QStringLiteral("，")) +
                   QStringLiteral("）");
        case kJa:
            return text + QStringLiteral("（") + extras.join(QStringLiteral("、")) +
                   QStringLiteral("）");
        case kEn:
        case kKo:
            break;
    }
    return text + QStringLiteral(" (") + extras.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Takes the extras by value because it erases from them. In English, with a limit of 80, a base of
// 60 with a priority 1 remark of 20 and a priority 3 remark of 10 makes 95 code points; dropping
// the first remark leaves 73.
QString compose(Lang lang, const QString& base, std::vector<Extra> extras) {
    // Captures extras by reference, so each call sees the list as it stands after the last erase.
    const auto build = [&] {
        QStringList texts;
        for (const Extra& extra : extras) {
            texts.append(extra.text);
        }
        return withExtras(lang, base, texts);
    };
    QString text = build();
    constexpr int kLastDroppablePriority = 2;
    while (!extras.empty() && codePointCount(text) > lengthLimit(lang)) {
        // Among equal priorities min_element() returns the first, so the earlier remark goes
        // first.
        const auto lowest = std::min_element(
            extras.begin(), extras.end(),
            [](const Extra& a, const Extra& b) { return a.priority < b.priority; });
        // Only remarks that must stay are left, so the text may exceed the limit. The base itself
        // is never shortened.
        if (lowest->priority > kLastDroppablePriority) {
            break;
        }
        extras.erase(lowest);
        text = build();
    }
    return text;
}

}  // namespace varnek::gazetteer
