/*
 * Checks the typhoon page's wording in several languages, both fixed phrases and texts put
 * together from values. Each test hands a table of cases to one helper, which builds the text
 * object for the case's language code, calls the given function on it and compares the result. The
 * French cases show that a language without its own wording gets the Chinese text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "products/ty_str.h"

namespace varnek {
namespace {

TyStr in(const char* lang) {
    return TyStr{QString::fromUtf8(lang)};
}

// The function slot takes a pointer to a member for plain phrases and a lambda where arguments are
// needed; both are called with the text object.
struct Case {
    const char* lang;
    std::function<QString(const TyStr&)> text;
    const char* expected;
};

void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // Names the language and the expected text on failure, since all cases report from the
        // same line.
        SCOPED_TRACE(std::string(c.lang) + " / " + c.expected);
        EXPECT_EQ(c.text(in(c.lang)), QString::fromUtf8(c.expected));
    }
}

TEST(TyStr, PrintedRowsKeepTheirQuotesBracketsAndParentheses) {
    // Quotes and parentheses differ by language, for example full-width ones in Japanese and plain
    // ones in Korean, so they are compared as part of the text.
    expectAll({
        {"en", &TyStr::noActiveNothing,
         "No recent typhoon record to show. Use \"Past typhoons\" to browse earlier years."},
        {"ko", &TyStr::noActiveNothing,
         "표시할 최근 태풍 기록이 없습니다. \"과거 태풍\"에서 이전 연도를 확인하세요."},
        {"ja", &TyStr::noActiveNothing,
         "表示できる最近の台風記録がありません。「過去の台風」から以前の年を確認できます。"},
        {"zh", &TyStr::noActiveNothing,
         "最近也没有可显示的台风记录。点右上角「历史台风」可以查看往年。"},
        {"zh", &TyStr::timeZoneNote, "北京时间"},
        {"ja", &TyStr::timeZoneNote, "北京時間（UTC+8）"},
        {"ko", &TyStr::timeZoneNote, "베이징 시간(UTC+8)"},
        {"zh", &TyStr::srcHimawari, "ひまわり（气象庁）"},
        {"ja", &TyStr::srcZjRadar, "中国レーダー合成（浙江台風ネット）"},
        {"ko", &TyStr::srcJmaNowcast, "강수 나우캐스트(JMA)"},
        {"en", &TyStr::srcRainViewer, "RainViewer (global)"},
        {"en", &TyStr::subtitle, "Zhejiang Water Resources Dept. · live track & forecast"},
        {"fr", &TyStr::menu, "台风路径"},
        {"fr", &TyStr::retry, "重试"},
        {"en", &TyStr::fRadius10, "Radius of force-10 wind"},
    });
}

TEST(TyStr, GradesWindAndRadii) {
    const auto wind = [](std::optional<int> power, std::optional<double> speed) {
        // Captures by copy, because the returned function runs after this call has ended and its
        // parameters are gone.
        return [=](const TyStr& s) { return s.windText(power, speed); };
    };
    const auto radius = [](std::optional<WindRadii> radii) {
        return [=](const TyStr& s) { return s.radiusText(radii); };
    };
    // Wind leaves out whichever half is missing and becomes dashes when both are. Radii show the
    // smallest and largest value after rounding: 180, 250.4, 200 and 190 give 180–250, while 100.4
    // and 99.6 both round to 100 and collapse to a single number.
    expectAll({
        {"ja", [](const TyStr& s) { return s.gradeName(TyphoonGrade::superTy); }, "超強台風"},
        {"fr", [](const TyStr& s) { return s.gradeName(TyphoonGrade::unknown); }, "未知"},
        {"en", wind(12, 33.4), "Force 12 · 33 m/s"},
        {"en", wind(12, std::nullopt), "Force 12"},
        {"zh", wind(12, std::nullopt), "12 级"},
        {"ko", wind(std::nullopt, 32.5), "33 m/s"},  // halves away from zero
        {"ja", wind(std::nullopt, std::nullopt), "--"},
        {"en", radius(WindRadii{180, 250.4, 200, 190}), "180–250 km"},
        {"zh", radius(WindRadii{100.4, 99.6, 100, 100}), "100 km"},
        {"en", radius(std::nullopt), "--"},
    });
}

TEST(TyStr, MovementDirectionsAndAgencies) {
    const auto move = [](std::optional<double> speed, std::optional<QString> direction) {
        return [=](const TyStr& s) { return s.moveText(speed, direction); };
    };
    const auto agency = [](const char* name) {
        // Copies the pointer and not the characters, so the name must outlive the case; string
        // literals do.
        return [=](const TyStr& s) { return s.agencyName(QString::fromUtf8(name)); };
    };
    // Chinese and Japanese spellings of a direction are both understood: 西北 and 北西 each give NW. A
    // direction or agency that isn't known is passed through unchanged. An empty direction leaves
    // just the speed, but without a speed the direction is dropped too and dashes remain. Frame
    // indexes start at zero, so frame 0 of 24 is shown as 1/24.
    expectAll({
        {"en", move(15, QStringLiteral("西北")), "NW 15 km/h"},
        {"en", move(15, QStringLiteral("北西")), "NW 15 km/h"},
        {"zh", move(15, QStringLiteral("北西")), "北西 15 km/h"},
        {"ja", move(20, QStringLiteral("南东")), "南東 20 km/h"},
        {"ko", move(20, QStringLiteral("北北东")), "북북동 20 km/h"},
        {"en", move(20, QStringLiteral("偏西")), "偏西 20 km/h"},
        {"en", move(20, QString()), "20 km/h"},
        {"en", move(std::nullopt, QStringLiteral("西")), "--"},
        {"en", agency("美国"), "USA"},
        {"ja", agency("中国香港"), "香港"},
        {"en", agency("韩国"), "韩国"},
        {"en", [](const TyStr& s) { return s.typhoonNo(5); }, "No. 5"},
        {"zh", [](const TyStr& s) { return s.typhoonNo(5); }, "第 5 号"},
        {"ko", [](const TyStr& s) { return s.typhoonNo(21); }, "21호"},
        {"ja", [](const TyStr& s) { return s.noActiveShowing(QStringLiteral("X")); },
         "直近の台風を表示中：X"},
        {"ko", [](const TyStr& s) { return s.noActiveShowing(QStringLiteral("X")); },
         "가장 최근 태풍 표시 중: X"},
        {"zh", [](const TyStr& s) { return s.issued(QStringLiteral("08-01 14:00")); },
         "发布 08-01 14:00"},
        {"en", [](const TyStr& s) { return s.frameLabel(0, 24); }, "1/24"},
    });
}

}  // namespace
}  // namespace varnek
