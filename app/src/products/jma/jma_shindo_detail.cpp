#include "products/jma/jma_shindo_detail.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "products/jma/jma_shindo_codes.h"

namespace varnek {
namespace {

constexpr qsizetype kPrefCodeLength = 2;
// Shorter station codes carry no prefecture.
constexpr qsizetype kMinStationCodeLength = 4;
constexpr QStringView kNotInstrumentalMark = u"KOBE";

constexpr std::array<std::pair<QStringView, QStringView>, 47> kPrefectureNames{{
    {u"10", u"北海道"}, {u"20", u"青森県"},   {u"21", u"岩手県"}, {u"22", u"宮城県"},
    {u"23", u"秋田県"}, {u"24", u"山形県"},   {u"25", u"福島県"}, {u"30", u"茨城県"},
    {u"31", u"栃木県"}, {u"32", u"群馬県"},   {u"33", u"埼玉県"}, {u"34", u"千葉県"},
    {u"35", u"東京都"}, {u"36", u"神奈川県"}, {u"37", u"新潟県"}, {u"38", u"富山県"},
    {u"39", u"石川県"}, {u"40", u"福井県"},   {u"41", u"山梨県"}, {u"42", u"長野県"},
    {u"43", u"岐阜県"}, {u"44", u"静岡県"},   {u"45", u"愛知県"}, {u"46", u"三重県"},
    {u"50", u"滋賀県"}, {u"51", u"京都府"},   {u"52", u"大阪府"}, {u"53", u"兵庫県"},
    {u"54", u"奈良県"}, {u"55", u"和歌山県"}, {u"56", u"鳥取県"}, {u"57", u"島根県"},
    {u"58", u"岡山県"}, {u"59", u"広島県"},   {u"60", u"徳島県"}, {u"61", u"香川県"},
    {u"62", u"愛媛県"}, {u"63", u"高知県"},   {u"70", u"山口県"}, {u"71", u"福岡県"},
    {u"72", u"佐賀県"}, {u"73", u"長崎県"},   {u"74", u"熊本県"}, {u"75", u"大分県"},
    {u"76", u"宮崎県"}, {u"77", u"鹿児島県"}, {u"80", u"沖縄県"},
}};

// A code outside the database's list is weaker than every listed one.
qsizetype strength(const QString& code) {
    return jmaShindoRank(code).value_or(-1);
}

// Minimum and maximum that let a NaN through, so a bad coordinate shows.
double minOrNan(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : std::min(a, b);
}

double maxOrNan(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : std::max(a, b);
}

}  // namespace

QString JmaShindoPrefGroup::prefName() const {
    for (const auto& [code, name] : kPrefectureNames) {
        if (code == prefCode) {
            return name.toString();
        }
    }
    return prefCode;
}

std::optional<JmaShindoEvent> JmaShindoDetail::main() const {
    if (hypocenters.isEmpty()) {
        return std::nullopt;
    }
    return hypocenters.first();
}

bool JmaShindoDetail::sevenFromSurveyOnly() const {
    if (hypocenters.isEmpty() || hypocenters.first().maxChar.value_or(QString()) != u"7") {
        return false;
    }
    return std::none_of(stations.begin(), stations.end(),
                        [](const JmaShindoStation& s) { return s.shindoChar == u"7"; });
}

bool JmaShindoDetail::hasOldScale() const {
    return std::any_of(stations.begin(), stations.end(),
                       [](const JmaShindoStation& s) { return jmaShindoIsOldScale(s.shindoChar); });
}

JmaShindoCharCounts JmaShindoDetail::countByChar() const {
    JmaShindoCharCounts counts;
    for (QStringView code : kJmaShindoCodes) {
        counts.append({code.toString(), 0});
    }
    for (const JmaShindoStation& station : stations) {
        const auto entry = std::find_if(counts.begin(), counts.end(), [&station](const auto& e) {
            return e.first == station.shindoChar;
        });
        if (entry == counts.end()) {
            counts.append({station.shindoChar, 1});
        } else {
            ++entry->second;
        }
    }
    return counts;
}

std::optional<QString> JmaShindoDetail::maxChar() const {
    std::optional<QString> strongest;
    qsizetype strongestRank = -1;
    for (const JmaShindoStation& station : stations) {
        const std::optional<qsizetype> rank = jmaShindoRank(station.shindoChar);
        if (rank && *rank > strongestRank) {
            strongestRank = *rank;
            strongest = station.shindoChar;
        }
    }
    return strongest;
}

QList<JmaShindoPrefGroup> JmaShindoDetail::groupByPref() const {
    QList<JmaShindoPrefGroup> groups;
    QHash<QString, qsizetype> groupByKey;
    for (const JmaShindoStation& station : stations) {
        const QString prefCode = station.code.size() >= kMinStationCodeLength
                                     ? station.code.left(kPrefCodeLength)
                                     : QString();
        const QString key = prefCode + u'|' + station.shindoChar;
        const auto known = groupByKey.constFind(key);
        if (known != groupByKey.constEnd()) {
            groups[*known].stations.append(station);
            continue;
        }
        groupByKey.insert(key, groups.size());
        groups.append({prefCode, station.shindoChar, {station}});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const JmaShindoPrefGroup& a, const JmaShindoPrefGroup& b) {
                         if (a.prefCode != b.prefCode) {
                             return a.prefCode < b.prefCode;
                         }
                         return strength(a.shindoChar) > strength(b.shindoChar);
                     });
    return groups;
}

std::optional<JmaShindoBounds> JmaShindoDetail::bounds() const {
    JmaShindoBounds box{90.0, 180.0, -90.0, -180.0};
    bool anyPoint = false;
    const auto widen = [&box, &anyPoint](double latitude, double longitude) {
        box.south = minOrNan(box.south, latitude);
        box.north = maxOrNan(box.north, latitude);
        box.west = minOrNan(box.west, longitude);
        box.east = maxOrNan(box.east, longitude);
        anyPoint = true;
    };
    for (const JmaShindoEvent& hypocenter : hypocenters) {
        if (hypocenter.latitude && hypocenter.longitude) {
            widen(*hypocenter.latitude, *hypocenter.longitude);
        }
    }
    for (const JmaShindoStation& station : stations) {
        if (station.mark != kNotInstrumentalMark) {
            widen(station.latitude, station.longitude);
        }
    }
    if (!anyPoint) {
        return std::nullopt;
    }
    return box;
}

}  // namespace varnek
