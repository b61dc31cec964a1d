/*
 * Looks up the display name of an intensity class; codes outside the table pass through, apart
 * from one special case.
 */
#include "texts/intensity_class_labels.h"

#include <array>
#include <utility>

namespace varnek {

namespace {

constexpr std::array<std::pair<QStringView, LocalizedText>, 4> kDividedClassLabels{{
    {u"5-", {u"5弱", u"5-lower", u"5弱", u"5약"}},
    {u"5+", {u"5强", u"5-upper", u"5強", u"5강"}},
    {u"6-", {u"6弱", u"6-lower", u"6弱", u"6약"}},
    {u"6+", {u"6强", u"6-upper", u"6強", u"6강"}},
}};

}  // namespace

// The match is exact, so "5-" gives "5-lower" in English while a plain "5" stays "5".
QString intensityClassLabel(QStringView code, TextLanguage language) {
    for (const auto& [divided, label] : kDividedClassLabels) {
        if (divided == code) {
            return label.in(language).toString();
        }
    }
    if (code == u"1-") {
        return QStringLiteral("0");
    }
    return code.toString();
}

}  // namespace varnek
