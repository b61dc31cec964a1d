/*
 * Ranks JMA intensity codes, turns them into class texts and tells the old scale from the new, by
 * code or by time.
 */
#include "models/jma_shindo_codes.h"

#include <algorithm>
#include <utility>

namespace varnek {
namespace {

constexpr std::array<std::pair<QStringView, QStringView>, 4> kDividedClassTexts{{
    {u"A", u"5弱"},
    {u"B", u"5強"},
    {u"C", u"6弱"},
    {u"D", u"6強"},
}};

}  // namespace

std::optional<qsizetype> jmaShindoRank(QStringView code) {
    const auto found = std::find(kJmaShindoCodes.begin(), kJmaShindoCodes.end(), code);
    if (found == kJmaShindoCodes.end()) {
        return std::nullopt;
    }
    // The position in the table is the rank, so reordering kJmaShindoCodes changes the results.
    return found - kJmaShindoCodes.begin();
}

QString jmaShindoCodeText(QStringView code) {
    for (const auto& [divided, text] : kDividedClassTexts) {
        if (divided == code) {
            return text.toString();
        }
    }
    // Codes outside the table come back unchanged: "A" gives "5弱", but "4" stays "4".
    return code.toString();
}

bool jmaShindoIsOldScale(QStringView code) {
    return code == u"5" || code == u"6";
}

bool isBeforeJmaShindoNewScale(const QDateTime& timeJst) {
    // Compares calendar fields without converting zones, so timeJst must already read as Japan
    // time. The starting moment itself belongs to the new scale.
    const QDate since = kJmaShindoNewScaleSince.date();
    return timeJst.date() < since ||
           (timeJst.date() == since && timeJst.time() < kJmaShindoNewScaleSince.time());
}

}  // namespace varnek
