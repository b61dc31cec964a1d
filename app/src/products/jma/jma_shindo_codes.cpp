/*
 * Answers questions about a JMA database intensity code by looking it up in fixed tables: its
 * rank, its label, its palette tone. Unlisted codes are handled in each lookup, not rejected
 * beforehand.
 */
#include "products/jma/jma_shindo_codes.h"

#include <algorithm>
#include <utility>

#include "theme/jma_palette.h"

namespace varnek {
namespace {

// Database code and the palette class it is drawn with.
constexpr std::array<std::pair<QStringView, QStringView>, 11> kToneCodes{{
    {u"1", u"1"},
    {u"2", u"2"},
    {u"3", u"3"},
    {u"4", u"4"},
    {u"5", u"5-"},
    {u"A", u"5-"},
    {u"B", u"5+"},
    {u"6", u"6-"},
    {u"C", u"6-"},
    {u"D", u"6+"},
    {u"7", u"7"},
}};

}  // namespace

std::optional<qsizetype> jmaShindoRank(QStringView code) {
    const auto found = std::find(kJmaShindoCodes.begin(), kJmaShindoCodes.end(), code);
    if (found == kJmaShindoCodes.end()) {
        return std::nullopt;
    }
    // The rank is the index in the list, from 0 for "1" to 10 for "7"; "A" gives 5.
    return found - kJmaShindoCodes.begin();
}

QString jmaShindoCodeText(QStringView code) {
    return lookUpJmaTable(kJmaShindoCharLabels, code).value_or(code).toString();
}

const JmaColorTone* jmaShindoTone(std::optional<QStringView> code) {
    if (!code) {
        return nullptr;
    }
    const std::optional<QStringView> toneCode = lookUpJmaTable(kToneCodes, *code);
    return toneCode ? jma_palette::kJmaToneByCode.find(*toneCode) : nullptr;
}

bool jmaShindoIsOldScale(QStringView code) {
    return code == u"5" || code == u"6";
}

bool isBeforeJmaShindoNewScale(const QDateTime& timeJst) {
    const QDate since = kJmaShindoNewScaleSince.date();
    // Midnight of the starting day itself already counts as the new scale, while one minute
    // earlier does not.
    return timeJst.date() < since ||
           (timeJst.date() == since && timeJst.time() < kJmaShindoNewScaleSince.time());
}

}  // namespace varnek
