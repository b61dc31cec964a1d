/*
 * Turns a medal id into the colour, icon name and translated name to draw. The ids, icons and
 * names live in a constant table, which medalDesign searches from the top, with one general row
 * for ids the table lacks. There is no changing state, so a call depends only on its id and
 * language.
 */
#include "ui/account/medal_design.h"

#include <algorithm>
#include <iterator>

namespace varnek {

namespace {

// The string views point at literals, which live as long as the program, so the table can be
// constexpr and needs no setup at start.
struct MedalRow {
    QStringView id;
    // The names are written in the order Chinese, English, Japanese, Korean.
    LocalizedText name;
    QStringView icon;
    // Written as 0xAARRGGBB; the leading FF makes the colour opaque.
    QRgb color;
};

// The eleven streak medals, then the five administrator awards.
constexpr MedalRow kMedals[] = {
    {u"first_signal",
     {u"初见信号", u"First Signal", u"最初の信号", u"첫 신호"},
     u"bolt_rounded",
     0xFF63CBB6},
    {u"signal_tracker",
     {u"追踪信号", u"Signal Tracker", u"信号の追跡者", u"신호 추적자"},
     u"radar_rounded",
     0xFF72BFFF},
    {u"week_observer",
     {u"一周观测员", u"Week Observer", u"一週間の観測員", u"일주일 관측자"},
     u"explore_rounded",
     0xFF9C9BF0},
    {u"station_keeper",
     {u"测站守望者", u"Station Keeper", u"観測点の見守り役", u"관측소 지킴이"},
     u"sensors_rounded",
     0xFF92D189},
    {u"wave_sentinel",
     {u"波前哨兵", u"Wave Sentinel", u"波面の見張り役", u"파면 감시자"},
     u"waves_rounded",
     0xFF49CDE0},
    {u"deep_observer",
     {u"深地观察员", u"Deep Observer", u"地中の観測者", u"심부 관측자"},
     u"visibility_rounded",
     0xFFD8A0ED},
    {u"network_guardian",
     {u"台网守护者", u"Network Guardian", u"観測網の守り手", u"관측망 수호자"},
     u"hub_rounded",
     0xFF80D2AC},
    {u"coast_warden",
     {u"海岸守卫", u"Coast Warden", u"沿岸の番人", u"해안 지킴이"},
     u"anchor_rounded",
     0xFF74A5FF},
    {u"annual_sentinel",
     {u"年度观测使", u"Annual Sentinel", u"年間観測員", u"연간 관측자"},
     u"shield_rounded",
     0xFFF2BB6A},
    {u"plate_pioneer",
     {u"板块探索者", u"Plate Pioneer", u"プレート探検家", u"판 탐험가"},
     u"public_rounded",
     0xFFFB9B80},
    {u"seismic_legend",
     {u"地震观测传奇", u"Seismic Legend", u"地震観測の伝説", u"지진 관측의 전설"},
     u"workspace_premium_rounded",
     0xFFF4D574},
    {u"pioneer",
     {u"先行者", u"Early Pioneer", u"先行参加者", u"초기 참여자"},
     u"flag_rounded",
     0xFFF3BB71},
    {u"feedback_pioneer",
     {u"问题反馈先行者", u"Feedback Pioneer", u"フィードバックの先駆者", u"피드백 선구자"},
     u"feedback_rounded",
     0xFF86C4FF},
    {u"vulnerability_pioneer",
     {u"漏洞先行者", u"Security Pioneer", u"脆弱性報告の先駆者", u"취약점 제보 선구자"},
     u"verified_user_rounded",
     0xFFE6A0DA},
    {u"community_builder",
     {u"社区共建者", u"Community Builder", u"コミュニティの担い手", u"커뮤니티 기여자"},
     u"groups_rounded",
     0xFF8CCEB0},
    {u"preparedness_partner",
     {u"防灾同行者", u"Preparedness Partner", u"防災パートナー", u"방재 동반자"},
     u"volunteer_activism_rounded",
     0xFFF29B88},
};

// Kept outside kMedals so that it is picked only when the search fails. Its empty id is not
// compared with anything.
constexpr MedalRow kAnyOtherMedal{
    u"", {u"勋章", u"Medals", u"メダル", u"메달"}, u"military_tech_rounded", 0xFFA7B9C5};

}  // namespace

MedalDesign medalDesign(QStringView id, TextLanguage language) {
    // The match is exact and case-sensitive: "week_observer" in English gives 0xFF9C9BF0,
    // "explore_rounded" and "Week Observer", while "Week_Observer" falls through to the general
    // medal.
    const auto* row = std::find_if(std::begin(kMedals), std::end(kMedals),
                                   [id](const MedalRow& medal) { return medal.id == id; });
    // The end iterator must not be dereferenced, so the fallback is chosen before the row is read.
    const MedalRow& chosen = row == std::end(kMedals) ? kAnyOtherMedal : *row;
    return {chosen.color, chosen.icon.toString(), chosen.name.in(language).toString()};
}

}  // namespace varnek
