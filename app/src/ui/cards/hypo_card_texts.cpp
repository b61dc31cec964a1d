/*
 * Holds the card's wording in four languages, listed as Chinese, English, Japanese and Korean, and
 * picks one on request. The card joins the texts directly, so the spaces inside them are part of
 * the layout.
 */
#include "ui/cards/hypo_card_texts.h"

namespace varnek {
namespace {

QString pick(TextLanguage language, const LocalizedText& text) {
    return text.in(language).toString();
}

}  // namespace

// Designated initialisers must keep the order of the fields in the header. The gap before the
// outliers is empty in Chinese, whose outliers text already starts with its own spaces.
HypoCardTexts HypoCardTexts::of(TextLanguage language) {
    return HypoCardTexts{
        .title = pick(language, {u"揺れ検知 HYP", u"Shake detection HYP", u"揺れ検知 HYP",
                                 u"흔들림 검지 HYP"}),
        .quality = pick(language, {u"质量", u"Quality ", u"品質 ", u"품질 "}),
        .depthLabel = pick(language, {u"深 ", u"Depth ", u"深さ ", u"깊이 "}),
        .inliers = pick(language, {u"内点 ", u"Inliers ", u"内点 ", u"내점 "}),
        .outliers = pick(language, {u"     外点 ", u"Outliers ", u"外点 ", u"외점 "}),
        .oneSided = pick(language, {u"     · 单侧覆盖", u" · One-sided coverage",
                                    u" · 片側カバレッジ", u" · 일측 커버리지"}),
        .depthUncertain = pick(language, {u"     · 深度不定", u" · Depth uncertain", u" · 深さ不定",
                                          u" · 깊이 불확정"}),
        .quiet = pick(language,
                      {u"     · 着未着", u" · Quiet stations", u" · 着未着", u" · 미검지 관측소"}),
        .outliersGap = pick(language, {u"", u" ", u" ", u" "}),
    };
}

// The number replaces %1: report 3 ends the title with "Report 3" in English.
QString HypoCardTexts::reportSuffix(TextLanguage language, qint64 reportNum) {
    return pick(language, {u"    · 第 %1 报", u" · Report %1", u" · 第 %1 報", u" · 제 %1보"})
        .arg(reportNum);
}

QString HypoCardTexts::stations(TextLanguage language, qint64 count) {
    return pick(language,
                {u"%1 站检知", u"%1 stations detected", u"%1 観測点で検知", u"%1개 관측소 검지"})
        .arg(count);
}

}  // namespace varnek
