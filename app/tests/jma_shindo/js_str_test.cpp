/*
 * Checks the text table behind the shindo screens in two ways: by running through the getters in
 * four languages, and by comparing chosen rows and composed texts with their exact wording. A
 * lookup that misses returns its key, so a forgotten row would appear on screen as a bare
 * identifier; the sweep looks for that shape, and the exact cases fix the fallbacks.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

#include "texts/js_str.h"

namespace varnek {

using namespace Qt::StringLiterals;

namespace {

using Getter = QString (JsStr::*)() const;

// The languages with texts of their own. Other codes fall back and have a separate test.
constexpr const char* kLanguages[] = {"zh", "en", "ja", "ko"};

// Language codes are plain strings, so a test can also pass one that has no texts.
JsStr in(const char* lang) {
    return JsStr{QString::fromUtf8(lang)};
}

TEST(JsStr, EveryGetterFindsItsRowInEveryLanguage) {
    // A table of member pointers lets one loop call them all. A new getter is covered only once it
    // is added here.
    const Getter getters[] = {
        &JsStr::menu,         &JsStr::title,        &JsStr::refresh,
        &JsStr::filter,       &JsStr::retry,        &JsStr::back,
        &JsStr::search,       &JsStr::reset,        &JsStr::cancel,
        &JsStr::ok,           &JsStr::clear,        &JsStr::listMode,
        &JsStr::countMode,    &JsStr::loadFailed,   &JsStr::loadFailedDesc,
        &JsStr::noResult,     &JsStr::noResultDesc, &JsStr::truncated,
        &JsStr::masterFailed, &JsStr::unknownPlace, &JsStr::dPref,
        &JsStr::pWeek,        &JsStr::pMonth3,      &JsStr::pYear5,
        &JsStr::pRankInt,     &JsStr::pRankMag,     &JsStr::p7,
        &JsStr::p6w,          &JsStr::pM7,          &JsStr::pYearly,
        &JsStr::fDate,        &JsStr::fFrom,        &JsStr::fTo,
        &JsStr::fAllPeriod,   &JsStr::fMag,         &JsStr::fDepth,
        &JsStr::fMaxInt,      &JsStr::fSort,        &JsStr::fComp,
        &JsStr::fEpi,         &JsStr::fPref,        &JsStr::fCity,
        &JsStr::fStation,     &JsStr::fObsInt,      &JsStr::fObsIntHint,
        &JsStr::fNone,        &JsStr::fSearchHint,  &JsStr::fPickCount,
        &JsStr::fAndAbove,    &JsStr::cTotal,       &JsStr::cRow,
        &JsStr::cOldNote,     &JsStr::dMinLevel,    &JsStr::dFailed,
        &JsStr::dEmpty,       &JsStr::dSubHypo,     &JsStr::dSurvey,
        &JsStr::dBackToView,  &JsStr::dStationList, &JsStr::dOldScale,
        &JsStr::dSurveySeven, &JsStr::dManyMarkers,
    };
    // A getter whose key misses the table hands back the bare key.
    const QRegularExpression keyShape(u"^[a-z][A-Za-z0-9]*$"_s);
    // Matches one word of ASCII letters and digits with a small first letter, such as "fSort".
    // Real texts escape it by a capital, a space or another script; an English text of one small
    // word would be reported as a miss.
    for (const char* lang : kLanguages) {
        for (Getter getter : getters) {
            // The getter is called through its pointer on a temporary, which lives until the end
            // of this statement.
            const QString text = (in(lang).*getter)();
            EXPECT_FALSE(keyShape.match(text).hasMatch()) << lang << ": " << text.toStdString();
        }
    }
}

TEST(JsStr, PrintedRowsAndChoicesReadThroughTheKey) {
    struct Case {
        const char* lang;
        const char* key;
        const char* expected;
    };
    // Several of these keys, such as "sInt", "sMag" and "cYear", are not in the getter list above,
    // so reading them by key is what covers their rows.
    const Case cases[] = {
        {"ja", "truncated",
         "検索結果が上限（1000件）を超えました。並び順の先頭1000件を表示しています"},
        {"zh", "cOldNote", "注：1996 年 10 月以前的旧震度 5、6 分别计入「5弱」「6弱」"},
        {"ko", "dOldScale",
         "1996년 10월 이전 구 진도 계급: 진도 5·6은 약/강으로 나뉘지 않습니다 (색은 5약·6약을 "
         "차용)"},
        {"en", "title", "Shindo Database"},
        {"ja", "sInt", "最大震度の大きい順"},
        {"ko", "cYear", "연별"},
        {"en", "sMag", "Magnitude, high → low"},
        {"en", "cTotal", "Total"},
        {"zh", "dSurvey", "现地调查推定震度7（不绘在地图上）"},
        // Keys are matched exactly; a miss shows the key.
        {"en", "Title", "Title"},
        {"zh", "sNewest", "sNewest"},
        {"ja", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " / " + c.key);
        // The key itself is part of the trace, since for a miss it is also the expected text.
        EXPECT_EQ(in(c.lang).t(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
}

// The detail view and the filter each have a getter for this label. A new translation has to keep
// the two equal.
TEST(JsStr, PrefectureLabelsAgreeInEveryLanguage) {
    for (const char* lang : kLanguages) {
        EXPECT_EQ(in(lang).dPref(), in(lang).fPref()) << lang;
    }
}

// An unknown language falls back in two directions: rows of the table come out in Chinese, while
// texts built around a value come out in English. A French screen therefore mixes both, and this
// test holds that behaviour in place.
TEST(JsStr, OtherLanguagesReadTheTableInChineseAndTheValueTextsInEnglish) {
    const JsStr fr = in("fr");
    EXPECT_EQ(fr.menu(), u"震度数据库");
    EXPECT_EQ(fr.t(u"sNew"), u"时间：新 → 旧");
    EXPECT_EQ(fr.stationCount(3), u"3 stations");
    EXPECT_EQ(fr.depthLabel(u"10 km"_s), u"Depth 10 km");
    // The intensity is inserted as given and not translated, so "5弱" keeps its Japanese form
    // inside an English text.
    EXPECT_EQ(fr.maxShindoChip(u"5弱"_s), u"Max Shindo 5弱");
    EXPECT_EQ(fr.subtitleRange(u"2024-12-31"_s), u"JMA · since 1919-01-01 · up to 2024-12-31");
}

TEST(JsStr, ValueTextsInEachLanguage) {
    // There is no singular form and no digit grouping: 1 gives "1 stations" and 12345 stays
    // without a separator.
    EXPECT_EQ(in("en").stationCount(1), u"1 stations");
    EXPECT_EQ(in("en").stationCount(12345), u"12345 stations");
    EXPECT_EQ(in("zh").stationCount(2400), u"2400 个观测点");
    EXPECT_EQ(in("ja").stationCount(7), u"観測点 7");
    EXPECT_EQ(in("ko").stationCount(0), u"관측점 0");
    EXPECT_EQ(in("ja").depthLabel(u"10 km"_s), u"深さ 10 km");
    EXPECT_EQ(in("zh").maxShindoChip(u"7"_s), u"最大震度 7");
    EXPECT_EQ(in("ja").maxShindoChip(u"6強"_s), u"最大震度 6強");
    EXPECT_EQ(in("ko").maxShindoChip(u"4"_s), u"최대진도 4");
    // The Chinese line keeps the agency's name in its Japanese writing, while the Korean one
    // translates it.
    EXPECT_EQ(in("zh").subtitleRange(u"2024-12-31"_s),
              u"気象庁 · 1919-01-01 起 · 数据至 2024-12-31");
    EXPECT_EQ(in("ja").subtitleRange(u"2024-12-31"_s), u"気象庁 · 1919-01-01〜 · 2024-12-31 まで");
    EXPECT_EQ(in("ko").subtitleRange(u"2024-12-31"_s), u"기상청 · 1919-01-01~ · 2024-12-31 까지");
}

}  // namespace
}  // namespace varnek
