/*
 * Supplies the wording of the ShakeMap pages as newly built QStrings, chosen by the language code
 * that SmStr::of takes from a view. A method with a fixed text writes its four forms in place and
 * hands them to in(). Texts around a number or another value are first assembled in all four
 * languages, and smPick then returns one. Names of alerts, metrics and intensity classes come from
 * tables indexed by enum value or class, so their row order matters. The object holds nothing but
 * the code, so its methods can be called in any order.
 */
#include "texts/sm_str.h"

#include <algorithm>
#include <cmath>

#include "texts/formatting.h"
#include "texts/localized_text.h"
#include "texts/view_language_code.h"

using namespace Qt::StringLiterals;

namespace varnek {

namespace {

// In class order: I, II and III, IV ... X.
constexpr LocalizedText kSmMmiFeel[] = {
    {u"无感", u"Not felt", u"無感", u"무감"},
    {u"微弱", u"Weak", u"弱い", u"약함"},
    {u"轻微", u"Light", u"軽い", u"가벼움"},
    {u"中等", u"Moderate", u"中程度", u"보통"},
    {u"强烈", u"Strong", u"強い", u"강함"},
    {u"很强", u"Very strong", u"非常に強い", u"매우 강함"},
    {u"严重", u"Severe", u"激しい", u"심각"},
    {u"剧烈", u"Violent", u"猛烈", u"격렬"},
    {u"极端", u"Extreme", u"極端", u"극단"},
};

// In the order of ShakemapAlert.
constexpr LocalizedText kSmAlertNames[] = {
    {u"绿", u"Green", u"緑", u"녹색"},
    {u"黄", u"Yellow", u"黄", u"황색"},
    {u"橙", u"Orange", u"橙", u"주황"},
    {u"红", u"Red", u"赤", u"적색"},
};

// In the order of ShakemapMetric.
constexpr LocalizedText kSmMetricNames[] = {
    {u"烈度 MMI", u"Intensity MMI", u"震度 MMI", u"진도 MMI"},
    {u"峰值加速度 PGA", u"Peak accel. PGA", u"最大加速度 PGA", u"최대 가속도 PGA"},
    {u"峰值速度 PGV", u"Peak vel. PGV", u"最大速度 PGV", u"최대 속도 PGV"},
    {u"谱加速度 0.3 s", u"Spectral accel. 0.3 s", u"スペクトル加速度 0.3秒",
     u"스펙트럼 가속도 0.3초"},
    {u"谱加速度 0.6 s", u"Spectral accel. 0.6 s", u"スペクトル加速度 0.6秒",
     u"스펙트럼 가속도 0.6초"},
    {u"谱加速度 1.0 s", u"Spectral accel. 1.0 s", u"スペクトル加速度 1.0秒",
     u"스펙트럼 가속도 1.0초"},
    {u"谱加速度 3.0 s", u"Spectral accel. 3.0 s", u"スペクトル加速度 3.0秒",
     u"스펙트럼 가속도 3.0초"},
};

constexpr LocalizedText kSmAutomatic{u"自动", u"Automatic", u"自動", u"자동"};
constexpr LocalizedText kSmReviewed{u"已人工审核", u"Reviewed", u"人手確認済み", u"검토됨"};

// The four forms of a text built around arguments, in the order of every name list.
QString smPick(const QString& lang, const QString& zh, const QString& en, const QString& ja,
               const QString& ko) {
    // inLanguage returns a reference to one of the arguments, which are often temporaries of the
    // caller's expression. Returning a QString by value takes a copy while they still exist; a
    // reference return type here would leave the caller with a dangling one.
    return inLanguage(textLanguageOf(lang), zh, en, ja, ko);
}

}  // namespace

// The view's language is read once, here. An SmStr kept across a language change goes on answering
// in the old language.
SmStr SmStr::of(const QWidget* context) {
    return SmStr{viewLanguageCode(context)};
}

// Callers pass a braced list that becomes a temporary LocalizedText of views on literals, and
// toString() copies the chosen view into an independent string. The four forms have the same type,
// so only their order, zh, en, ja, ko, ties a text to its language; swapped entries still compile.
QString SmStr::in(const LocalizedText& text) const {
    return text.in(lang).toString();
}

QString SmStr::menu() const {
    return in(
        {u"USGS ShakeMap 震动图", u"USGS ShakeMap", u"USGS シェイクマップ", u"USGS 쉐이크맵"});
}

QString SmStr::subtitle() const {
    return in({u"美国地质调查局 · 全球震动分布", u"US Geological Survey · global shaking",
               u"米国地質調査所・世界の揺れ分布", u"미국지질조사국 · 전 세계 진동 분포"});
}

QString SmStr::filter() const {
    return in({u"筛选", u"Filters", u"絞り込み", u"필터"});
}

QString SmStr::refresh() const {
    return in({u"刷新", u"Refresh", u"更新", u"새로고침"});
}

QString SmStr::pDay() const {
    return in({u"24 小时", u"24 hours", u"24時間", u"24시간"});
}

QString SmStr::pWeek() const {
    return in({u"7 天", u"7 days", u"7日間", u"7일"});
}

QString SmStr::pMonth() const {
    // The wording promises 30 days, not a calendar month, so the range behind this preset has to
    // be counted in days.
    return in({u"30 天", u"30 days", u"30日間", u"30일"});
}

QString SmStr::pMajor() const {
    // The magnitude limit and the time span are written into the text itself. A change to either
    // in the preset needs a change in all four forms.
    return in({u"近一年 M7+", u"M7+ past year", u"過去1年 M7+", u"최근 1년 M7+"});
}

QString SmStr::pAlerts() const {
    return in({u"近一年警报", u"Alerts past year", u"過去1年のアラート", u"최근 1년 경보"});
}

QString SmStr::pagerAlert() const {
    return in({u"PAGER 警报", u"PAGER alert", u"PAGER アラート", u"PAGER 경보"});
}

QString SmStr::noResult() const {
    return in({u"没有符合条件的地震", u"No matching earthquakes", u"該当する地震はありません",
               u"조건에 맞는 지진이 없습니다"});
}

QString SmStr::noResultDesc() const {
    // Neighbouring literals join with nothing between them. The space that ends the first English
    // piece is needed, or "or" and "another" would run together; the Japanese pieces need none.
    return in({u"该时段内没有生成 ShakeMap 的地震。试试降低最小震级，或换一个时间范围。",
               u"No earthquake with a ShakeMap in this period. Try a lower minimum magnitude or "
               u"another range.",
               u"この期間にシェイクマップが作成された地震はありません。最小マグニチュードを下げる"
               u"か、期間を変えてください。",
               u"이 기간에 쉐이크맵이 생성된 지진이 없습니다. 최소 규모를 낮추거나 기간을 바꿔 "
               u"보세요."});
}

QString SmStr::loadFailed() const {
    return in({u"加载失败", u"Failed to load", u"読み込みに失敗しました", u"불러오기 실패"});
}

QString SmStr::loadFailedDesc() const {
    return in({u"暂时无法加载 USGS ShakeMap 数据。请稍后重试。",
               u"USGS ShakeMap data is temporarily unavailable. Try again shortly.",
               u"USGS シェイクマップのデータを取得できません。しばらくしてから再試行してください。",
               u"USGS 쉐이크맵 데이터를 불러올 수 없습니다. 잠시 후 다시 시도하세요."});
}

QString SmStr::retry() const {
    return in({u"重试", u"Retry", u"再試行", u"재시도"});
}

QString SmStr::truncated() const {
    // The advice runs opposite to noResultDesc: here the search found too much and should be
    // narrowed, there it found nothing and should be widened.
    return in({u"已达数量上限，缩小时间范围或提高最小震级可看到更多细节",
               u"Result limit reached — narrow the range or raise the minimum magnitude.",
               u"件数の上限に達しました。期間を狭めるか最小マグニチュードを上げてください。",
               u"표시 한도에 도달했습니다. 기간을 좁히거나 최소 규모를 높이세요."});
}

QString SmStr::unknownPlace() const {
    return in({u"未知地点", u"Unknown location", u"場所不明", u"위치 미상"});
}

QString SmStr::tsunamiFlag() const {
    return in({u"海啸", u"Tsunami", u"津波", u"쓰나미"});
}

QString SmStr::fMinMag() const {
    return in({u"最小震级", u"Minimum magnitude", u"最小マグニチュード", u"최소 규모"});
}

QString SmStr::fMinAlert() const {
    return in({u"PAGER 警报不低于", u"PAGER alert at least", u"PAGER アラート（以上）",
               u"PAGER 경보 이상"});
}

QString SmStr::fAny() const {
    return in({u"不限", u"Any", u"指定なし", u"전체"});
}

QString SmStr::fSort() const {
    return in({u"排序", u"Sort by", u"並び順", u"정렬"});
}

QString SmStr::fByTime() const {
    return in({u"时间", u"Time", u"時刻", u"시간"});
}

QString SmStr::fByMag() const {
    return in({u"震级", u"Magnitude", u"マグニチュード", u"규모"});
}

QString SmStr::reset() const {
    return in({u"重置", u"Reset", u"リセット", u"초기화"});
}

QString SmStr::apply() const {
    return in({u"应用", u"Apply", u"適用", u"적용"});
}

QString SmStr::dDetails() const {
    return in({u"统计与详情", u"Stats & details", u"統計と詳細", u"통계 및 상세"});
}

QString SmStr::tOriginTime() const {
    return in({u"发震时刻", u"Origin time", u"発生時刻", u"발생 시각"});
}

QString SmStr::tPagerFatal() const {
    return in({u"死亡人数警报", u"Fatality alert", u"死者数アラート", u"사망자 경보"});
}

QString SmStr::tPagerEcon() const {
    return in({u"经济损失警报", u"Economic alert", u"経済損失アラート", u"경제 손실 경보"});
}

QString SmStr::tTitle() const {
    return in({u"分级统计", u"Statistics by intensity", u"震度階級別の統計", u"진도별 통계"});
}

QString SmStr::tArea() const {
    return in({u"面积", u"Area", u"面積", u"면적"});
}

QString SmStr::tPop() const {
    return in({u"暴露人口", u"Exposed population", u"曝露人口", u"노출 인구"});
}

QString SmStr::tAreaNote() const {
    // Explains why the area figures for weak shaking can be smaller than the area that really felt
    // it: what lies outside the bounding box is not counted.
    return in({u"面积只统计 ShakeMap 范围框内的部分，框外更弱的震动不计入。",
               u"Area counts only the ShakeMap bounding box; weaker shaking outside it is not "
               u"included.",
               u"面積はシェイクマップの範囲内のみで、範囲外の弱い揺れは含みません。",
               u"면적은 쉐이크맵 범위 안만 계산하며, 범위 밖의 약한 진동은 포함하지 않습니다."});
}

QString SmStr::tPopNote() const {
    return in({u"人口来自 USGS PAGER 估算，仅供参考。",
               u"Population from the USGS PAGER estimate; indicative only.",
               u"人口は USGS PAGER の推定値で、目安です。",
               u"인구는 USGS PAGER 추정치이며 참고용입니다."});
}

QString SmStr::tNoPager() const {
    return in({u"该地震没有 PAGER 人口数据", u"No PAGER population data for this event",
               u"この地震には PAGER の人口データがありません",
               u"이 지진에는 PAGER 인구 데이터가 없습니다"});
}

QString SmStr::tPeaks() const {
    return in({u"栅格峰值", u"Grid peaks", u"グリッドの最大値", u"격자 최댓값"});
}

QString SmStr::tModel() const {
    return in({u"模型", u"Model", u"モデル", u"모델"});
}

QString SmStr::tTectonic() const {
    return in({u"构造环境", u"Tectonic regime", u"テクトニクス区分", u"지체구조 환경"});
}

QString SmStr::tMechanism() const {
    return in({u"震源机制", u"Mechanism", u"発震機構", u"진원 메커니즘"});
}

QString SmStr::tStations() const {
    return in({u"观测数据", u"Observations", u"観測データ", u"관측 자료"});
}

QString SmStr::tProcessed() const {
    return in({u"处理时间", u"Processed", u"処理時刻", u"처리 시각"});
}

QString SmStr::tHistory() const {
    return in({u"版本历史", u"Version history", u"版の履歴", u"버전 기록"});
}

QString SmStr::tAttribution() const {
    return in({u"数据：USGS ShakeMap / PAGER（公有领域）",
               u"Data: USGS ShakeMap / PAGER (public domain)",
               u"データ：USGS ShakeMap / PAGER（パブリックドメイン）",
               u"데이터: USGS ShakeMap / PAGER (퍼블릭 도메인)"});
}

QString SmStr::dFit() const {
    return in({u"缩放至全图", u"Fit to map", u"地図に合わせる", u"지도에 맞추기"});
}

QString SmStr::dLayers() const {
    return in({u"图层", u"Layers", u"レイヤー", u"레이어"});
}

QString SmStr::dGridFailed() const {
    return in({u"ShakeMap 栅格加载失败", u"Failed to load ShakeMap grid",
               u"シェイクマップのグリッドを読み込めません",
               u"쉐이크맵 격자를 불러오지 못했습니다"});
}

QString SmStr::dNoShakemap() const {
    // Says that no ShakeMap exists for the event, with the usual reasons. dGridFailed is the text
    // for a grid that could not be loaded, so the two are not interchangeable.
    return in({u"这个地震还没有 ShakeMap（通常只有 M4.5 以上或有感地震才会生成，或尚在处理中）。",
               u"No ShakeMap for this event yet (usually only M4.5+ or felt events get one, or it "
               u"is still processing).",
               u"この地震にはまだシェイクマップがありません（通常は M4.5 以上または有感地震のみ作"
               u"成され、処理中の場合もあります）。",
               u"이 지진에는 아직 쉐이크맵이 없습니다(보통 M4.5 이상이나 유감 지진에만 생성되며, "
               u"처리 중일 수 있습니다)."});
}

QString SmStr::dEpicenter() const {
    return in({u"震中", u"Epicenter", u"震央", u"진앙"});
}

QString SmStr::back() const {
    return in({u"返回", u"Back", u"戻る", u"뒤로"});
}

QString SmStr::tVersion() const {
    return in({u"版本", u"Version", u"版", u"버전"});
}

QString SmStr::legendTipLog() const {
    return in({u"对数色阶，可在不同地震间比较", u"Log colour scale, comparable between events",
               u"対数カラースケール（地震間で比較可能）", u"로그 색상 척도, 지진 간 비교 가능"});
}

QString SmStr::sSeismic() const {
    return in({u"地震台站", u"Seismic station", u"地震観測点", u"지진 관측소"});
}

QString SmStr::sDyfi() const {
    return in({u"有感上报（DYFI）", u"Did You Feel It?", u"揺れを感じましたか？（DYFI）",
               u"느끼셨나요? (DYFI)"});
}

QString SmStr::sMmi() const {
    return in({u"实测烈度 MMI", u"Observed MMI", u"観測 MMI", u"관측 MMI"});
}

QString SmStr::sDistance() const {
    return in({u"距离", u"Distance", u"距離", u"거리"});
}

QString SmStr::sNetwork() const {
    return in({u"台网", u"Network", u"観測網", u"관측망"});
}

QString SmStr::sResponses() const {
    return in({u"回报数", u"Responses", u"回答数", u"응답 수"});
}

QString SmStr::sFlagged() const {
    return in({u"异常值（已排除）", u"Outlier (excluded)", u"外れ値（除外）", u"이상치(제외됨)"});
}

QString SmStr::lHeat() const {
    return in({u"震动场", u"Shaking field", u"揺れの分布", u"진동 분포"});
}

QString SmStr::lContours() const {
    return in({u"等值线", u"Contours", u"等値線", u"등치선"});
}

QString SmStr::lStations() const {
    // The triangle is part of the text in every language, as the dot is in lDyfi, so both must
    // change if the map symbols do. sSeismic and sDyfi carry no symbol.
    return in({u"地震台站（▲）", u"Seismic stations (▲)", u"地震観測点（▲）", u"지진 관측소(▲)"});
}

QString SmStr::lDyfi() const {
    return in({u"有感上报（●）", u"Did You Feel It? (●)", u"体感報告（●）", u"체감 보고(●)"});
}

QString SmStr::lFault() const {
    return in({u"断层破裂", u"Fault rupture", u"断層破壊", u"단층 파열"});
}

QString SmStr::lHighRes() const {
    return in({u"高分辨率栅格", u"High-resolution grid", u"高解像度グリッド", u"고해상도 격자"});
}

QString SmStr::lHighResHint() const {
    return in({u"下载量更大，较慢", u"Larger download, slower", u"データ量が多く、遅くなります",
               u"다운로드가 크고 느립니다"});
}

QString SmStr::countText(qint64 n) const {
    // Plain decimal digits without group separators: 1234 gives "1234 events". The noun has one
    // form for every count, unlike in NoaaStr::zoneCount.
    const QString count = QString::number(n);
    return smPick(lang, u"共 "_s + count + u" 条"_s, count + u" events"_s, count + u" 件"_s,
                  count + u"건"_s);
}

QString SmStr::alertName(ShakemapAlert alert) const {
    // The enum value is the row index and is not checked, so ShakemapAlert and the four rows of
    // kSmAlertNames must keep the same order and length.
    return in(kSmAlertNames[int(alert)]);
}

QString SmStr::stationsLine(qint64 stations, qint64 reports) const {
    // Both counts have the same type, so swapped arguments would go unnoticed by the compiler.
    // With 12 and 340 the English text is "12 seismic stations · 340 intensity reports"; Japanese
    // and Korean put each label before its number.
    const QString s = QString::number(stations);
    const QString r = QString::number(reports);
    return smPick(lang, s + u" 个仪器站 · "_s + r + u" 条问卷烈度"_s,
                  s + u" seismic stations · "_s + r + u" intensity reports"_s,
                  u"観測点 "_s + s + u" ・ 体感報告 "_s + r,
                  u"관측소 "_s + s + u" · 체감 보고 "_s + r);
}

QString SmStr::mmiFeel(int mmiClass) const {
    // Classes II and III share one description.
    const int c = std::clamp(mmiClass, 1, 10);
    // Ten classes share nine rows, so the index drops by one more from class III on: 1 gives row
    // 0, 2 and 3 both give row 1, 4 gives row 2 and 10 gives row 8, the last. The clamp keeps the
    // index inside the table: 0 reads as class 1 and 12 as class 10.
    return in(kSmMmiFeel[c <= 2 ? c - 1 : c - 2]);
}

QString SmStr::mapStatus(const std::optional<QString>& status) const {
    // A missing status becomes an empty string, so both cases reach the dash at the end.
    // Lower-casing first lets "REVIEWED" match the comparisons below.
    const QString word = status.value_or(QString()).toLower();
    if (word == u"automatic") {
        return in(kSmAutomatic);
    }
    if (word == u"reviewed" || word == u"released") {
        return in(kSmReviewed);
    }
    // A status without a translation is shown as the lower-cased word in every language rather
    // than hidden.
    return word.isEmpty() ? QStringLiteral("—") : word;
}

QString SmStr::depthLabel(std::optional<double> depthKm) const {
    // Presence is tested before the value is read, since dereferencing an empty optional is
    // undefined. NaN and infinity also count as unknown, while a depth of 0 is a real value and
    // goes on to be formatted.
    if (!depthKm || !std::isfinite(*depthKm)) {
        return in({u"深度未知", u"depth n/a", u"深さ不明", u"깊이 미상"});
    }
    const QString d = formatting::fixedDecimals(*depthKm, 0);
    return smPick(lang, u"深 "_s + d + u" km"_s, d + u" km deep"_s, u"深さ "_s + d + u" km"_s,
                  u"깊이 "_s + d + u" km"_s);
}

QString SmStr::metricName(ShakemapMetric metric) const {
    // Indexed by enum value without a check, like alertName: a metric added to ShakemapMetric
    // needs its row at the same position among the seven here.
    return in(kSmMetricNames[int(metric)]);
}

QString SmStr::peakLabel(const QString& value) const {
    // Adds only the word in front, so a unit has to be in the value already: "0.25 g" gives "Peak
    // 0.25 g".
    return smPick(lang, u"峰值 "_s + value, u"Peak "_s + value, u"最大 "_s + value,
                  u"최대 "_s + value);
}

QString SmStr::feltLabel(qint64 n) const {
    const QString count = QString::number(n);
    // The counter words differ by language: the Chinese and Korean forms count people, the
    // Japanese one counts reports, and the English one names neither.
    return smPick(lang, count + u" 人有感"_s, count + u" felt"_s, u"体感 "_s + count + u" 件"_s,
                  count + u"명 체감"_s);
}

}  // namespace varnek
