/*
 * Checks the ShakeMap wording by table: each row pairs a language code with a function that draws
 * one text from an SmStr, and with the exact result. The runner builds a new SmStr for every row,
 * so the same function can be tried in several languages. Besides plain wording, the tables fix
 * rounding, clamping, the handling of missing values and the language used for unknown codes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "texts/sm_str.h"

namespace varnek {
namespace {

// std::function accepts both the closures made below and plain member pointers such as
// &SmStr::menu, which it calls on the SmStr it is given.
struct Case {
    const char* lang;
    std::function<QString(const SmStr&)> text;
    const char* expected;
};

void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // Rows share a single EXPECT_EQ, so the trace is what tells which language and text a
        // failure belongs to.
        SCOPED_TRACE(std::string(c.lang) + " / " + c.expected);
        EXPECT_EQ(c.text(SmStr{QString::fromUtf8(c.lang)}), QString::fromUtf8(c.expected));
    }
}

TEST(SmStr, CountsFeltReportsAndObservationsInEachLanguage) {
    // Each helper returns a second function that runs later, inside expectAll. The inner [=]
    // copies the number; a reference would dangle once the helper has returned.
    const auto count = [](qint64 n) { return [=](const SmStr& s) { return s.countText(n); }; };
    const auto felt = [](qint64 n) { return [=](const SmStr& s) { return s.feltLabel(n); }; };
    // `n` is the number of seismic stations and `r` the number of intensity reports; a zero is
    // printed, not left out.
    const auto stations = [](qint64 n, qint64 r) {
        return [=](const SmStr& s) { return s.stationsLine(n, r); };
    };
    expectAll({
        {"en", count(12), "12 events"},
        {"ja", count(12), "12 件"},
        {"ko", count(12), "12건"},
        {"zh", count(1234), "共 1234 条"},  // no digit grouping
        {"en", felt(407), "407 felt"},
        {"ja", felt(407), "体感 407 件"},
        {"ko", felt(407), "407명 체감"},
        {"zh", felt(407), "407 人有感"},
        {"en", stations(339, 0), "339 seismic stations · 0 intensity reports"},
        {"ja", stations(339, 5), "観測点 339 ・ 体感報告 5"},
        {"ko", stations(339, 5), "관측소 339 · 체감 보고 5"},
        {"zh", stations(339, 5), "339 个仪器站 · 5 条问卷烈度"},
        {"ko", [](const SmStr& s) { return s.peakLabel(QStringLiteral("123 %g")); }, "최대 123 %g"},
    });
}

TEST(SmStr, DepthFeltClassStatusAndMetricRoutines) {
    // An empty optional gives a text of its own in each language, which keeps an unknown depth
    // apart from 0 km.
    const auto depth = [](std::optional<double> km) {
        return [=](const SmStr& s) { return s.depthLabel(km); };
    };
    // Classes 2 and 3 share one word, so a class cannot be told from its text alone.
    const auto feel = [](int c) { return [=](const SmStr& s) { return s.mmiFeel(c); }; };
    // Status words match regardless of case: "AUTOMATIC" gives "Automatic", while "Released" and
    // "reviewed" both count as reviewed. An unknown word is shown in lower case, so "Other"
    // becomes "other". A missing word and an empty one both give a dash.
    const auto status = [](std::optional<QString> word) {
        return [=](const SmStr& s) { return s.mapStatus(word); };
    };
    expectAll({
        {"en", depth(10.5), "11 km deep"},  // halves away from zero
        {"en", depth(10.49), "10 km deep"},
        {"ja", depth(2.0), "深さ 2 km"},
        {"ko", depth(24), "깊이 24 km"},
        {"zh", depth(210.42), "深 210 km"},
        {"en", depth(std::nullopt), "depth n/a"},
        {"ja", depth(std::nullopt), "深さ不明"},
        {"ko", depth(std::nullopt), "깊이 미상"},
        {"zh", depth(std::nullopt), "深度未知"},
        {"en", feel(0), "Not felt"},  // clamped to I
        {"en", feel(12), "Extreme"},  // clamped to X
        {"en", feel(2), "Weak"},
        {"en", feel(3), "Weak"},
        {"ja", feel(4), "軽い"},
        {"ko", feel(9), "격렬"},
        {"zh", feel(7), "很强"},
        {"en", status(QStringLiteral("AUTOMATIC")), "Automatic"},
        {"zh", status(QStringLiteral("AUTOMATIC")), "自动"},
        {"en", status(QStringLiteral("Released")), "Reviewed"},
        {"ja", status(QStringLiteral("reviewed")), "人手確認済み"},
        {"en", status(QStringLiteral("Other")), "other"},
        {"ko", status(std::nullopt), "—"},
        {"en", status(QString()), "—"},
        {"en", [](const SmStr& s) { return s.metricName(ShakemapMetric::psa30); },
         "Spectral accel. 3.0 s"},
        {"ja", [](const SmStr& s) { return s.metricName(ShakemapMetric::pgv); }, "最大速度 PGV"},
    });
}

TEST(SmStr, OnlyEnJaAndKoHaveTheirOwnTextsAndJapaneseSharesTwoAlertNames) {
    // Codes without texts of their own fall back to Chinese. "fr" is one, and so is "EN", because
    // upper case does not match "en".
    expectAll({
        {"zh", &SmStr::menu, "USGS ShakeMap 震动图"},
        {"fr", &SmStr::menu, "USGS ShakeMap 震动图"},
        {"EN", &SmStr::retry, "重试"},  // codes compare exactly
        {"en", &SmStr::menu, "USGS ShakeMap"},
        {"ja", &SmStr::loadFailedDesc,
         "USGS シェイクマップのデータを取得できません。しばらくしてから再試行してください。"},
        {"ko", &SmStr::noResultDesc,
         "이 기간에 쉐이크맵이 생성된 지진이 없습니다. 최소 규모를 낮추거나 기간을 바꿔 보세요."},
        {"zh", &SmStr::truncated, "已达数量上限，缩小时间范围或提高最小震级可看到更多细节"},
        {"en", &SmStr::truncated,
         "Result limit reached — narrow the range or raise the minimum magnitude."},
        {"ja", &SmStr::dNoShakemap,
         "この地震にはまだシェイクマップがありません（通常は M4.5 以上または有感地震のみ作成され、"
         "処理中の場合もあります）。"},
        {"en", &SmStr::lStations, "Seismic stations (▲)"},
        {"en", &SmStr::tAttribution, "Data: USGS ShakeMap / PAGER (public domain)"},
    });
    // Compared with the Chinese names instead of with literals, so changing the wording in just
    // one of the two languages fails here.
    for (const ShakemapAlert alert : {ShakemapAlert::yellow, ShakemapAlert::orange}) {
        EXPECT_EQ(SmStr{QStringLiteral("ja")}.alertName(alert),
                  SmStr{QStringLiteral("zh")}.alertName(alert));
    }
    // The last row shows that the fallback to Chinese holds for alert names too.
    expectAll({
        {"en", [](const SmStr& s) { return s.alertName(ShakemapAlert::red); }, "Red"},
        {"ja", [](const SmStr& s) { return s.alertName(ShakemapAlert::green); }, "緑"},
        {"ko", [](const SmStr& s) { return s.alertName(ShakemapAlert::orange); }, "주황"},
        {"fr", [](const SmStr& s) { return s.alertName(ShakemapAlert::red); }, "红"},
    });
}

}  // namespace
}  // namespace varnek
