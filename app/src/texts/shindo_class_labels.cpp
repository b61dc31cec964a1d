/*
 * Rewrites split intensity classes by plain substring search, one search per table row. The
 * English labels still contain "5-" or "6-", so a text may pass through only once: a second pass
 * turns "5-lower" into "5-lowerlower".
 */
#include "texts/shindo_class_labels.h"

#include <array>

namespace varnek::shindo_class_labels {
namespace {

struct SplitClass {
    QStringView code;
    LocalizedText label;
};

constexpr std::array<SplitClass, 4> kSplitClasses{{
    {u"5-", {u"5弱", u"5-lower", u"5弱", u"5약"}},
    {u"5+", {u"5强", u"5-upper", u"5強", u"5강"}},
    {u"6-", {u"6弱", u"6-lower", u"6弱", u"6약"}},
    {u"6+", {u"6强", u"6-upper", u"6強", u"6강"}},
}};

}  // namespace

QString localized(QString text, TextLanguage language) {
    for (const SplitClass& split : kSplitClasses) {
        const qsizetype at = text.indexOf(split.code);
        if (at >= 0) {
            text.replace(at, split.code.size(), split.label.in(language).toString());
        }
    }
    return text;
}

}  // namespace varnek::shindo_class_labels
