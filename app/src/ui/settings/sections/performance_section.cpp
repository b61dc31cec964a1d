/*
 * Builds the performance page: a header, then a picker for the lowest station intensity and one
 * for the number of wave segments. Both pickers receive the page, a key and a pointer to the
 * Settings member they edit, so this code holds no state and reads no current value itself.
 */
#include "hazard/shindo_choice.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/settings/sections/threshold_pickers.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kPerformanceTitle{u"性能", u"Performance", u"パフォーマンス", u"성능"};
constexpr LocalizedText kStationMinimum{u"测站最低震度", u"Minimum station intensity",
                                        u"観測点の最小震度", u"관측소 최소 진도"};
// The Japanese text keeps its one Chinese word as it stands.
constexpr LocalizedText kStationMinimumHelp{
    u"低于该震度的测站不画。默认是「全部显示」，因为静止测站本身也要上色（否则看着像没数据）。",
    u"Stations below this intensity are not drawn. Default is \"show all\",because quiet "
    u"stations still need colour (otherwise it looks like no data).",
    u"この震度未満の観測点は描画しません。既定は「すべて表示」、静止観測点も色を付ける必要があるた"
    u"め"
    u"です（否则データなしに見えます）。",
    u"이 진도 미만 관측소는 그리지 않습니다. 기본은 \"모두 표시\",정지 관측소도 색을 칠해야 하기 "
    u"때문입니다 (그렇지 않으면 데이터가 없는 것처럼 보임)."};
constexpr LocalizedText kWaveSmoothing{u"波面圆滑度", u"Wave smoothing", u"波形の滑らかさ",
                                       u"파형 부드러움"};
// The leading space belongs to the text, so a number placed directly before it reads properly: 48
// gives "48 segments".
constexpr LocalizedText kSegmentsUnit{u" 段", u" segments", u" セグメント", u" 구간"};

}  // namespace

void addPerformance(SettingsPageBuilder& page) {
    page.header(page.text(kPerformanceTitle));
    // The offered choices come from the shared table kShindoFilterChoices, so editing that table
    // changes this picker too. Only this picker is given a help text.
    threshold_pickers::addIntensity(page, QStringLiteral("stationMinShindo"),
                                    page.text(kStationMinimum), kShindoFilterChoices,
                                    &Settings::stationMinShindo, page.text(kStationMinimumHelp));
    // The braces list the values on offer, in ascending order from 16 to 96. A new step needs only
    // another number here.
    threshold_pickers::addInteger(page, QStringLiteral("waveSegments"), page.text(kWaveSmoothing),
                                  {16, 24, 32, 48, 64, 96}, page.text(kSegmentsUnit),
                                  &Settings::waveSegments);
}

}  // namespace varnek::settings_sections
