/*
 * Supplies the texts of the JMA intensity database pages in Chinese, English, Japanese and Korean.
 * A JsStr carries one language code, which of() takes from a widget. Fixed texts go from a named
 * method through t(), which searches a single key table and picks the language from the row it
 * finds. Texts with a value inside skip the table: they give their wording on the spot, and
 * ValueForms sets the value between two fragments. The two routes choose the language separately,
 * so a new language has to be added to both.
 */
#include "texts/js_str.h"

#include "texts/localized_text.h"
#include "texts/view_language_code.h"

namespace varnek {

namespace {

// Every key with its texts in Chinese, English, Japanese and Korean.
constexpr LocalizedName kTexts[] = {
    // Page frame and common actions.
    {u"menu", {u"震度数据库", u"Shindo database", u"震度データベース", u"진도 데이터베이스"}},
    {u"title", {u"震度数据库", u"Shindo Database", u"震度データベース", u"진도 데이터베이스"}},
    {u"refresh", {u"刷新", u"Refresh", u"更新", u"새로고침"}},
    {u"filter", {u"筛选", u"Filters", u"絞り込み", u"필터"}},
    {u"retry", {u"重试", u"Retry", u"再試行", u"다시 시도"}},
    {u"back", {u"返回", u"Back", u"戻る", u"뒤로"}},
    {u"search", {u"检索", u"Search", u"検索", u"검색"}},
    {u"reset", {u"重置", u"Reset", u"リセット", u"초기화"}},
    {u"cancel", {u"取消", u"Cancel", u"キャンセル", u"취소"}},
    {u"ok", {u"确定", u"OK", u"OK", u"확인"}},
    {u"clear", {u"清除", u"Clear", u"クリア", u"지우기"}},
    {u"listMode", {u"地震列表", u"Event list", u"地震の一覧", u"지진 목록"}},
    {u"countMode", {u"震度次数统计", u"Counts by Shindo", u"震度別の回数", u"진도별 횟수"}},

    // States of the database page.
    {u"loadFailed", {u"获取失败", u"Failed to load", u"取得に失敗しました", u"불러오기 실패"}},
    {u"loadFailedDesc",
     {u"暂时无法加载气象厅震度数据，请稍后重试",
      u"JMA intensity data is temporarily unavailable. Try again shortly.",
      u"気象庁の震度データを取得できません。しばらくしてから再試行してください。",
      u"기상청 진도 데이터를 불러올 수 없습니다. 잠시 후 다시 시도하세요."}},
    {u"noResult",
     {u"没有符合条件的地震", u"No matching earthquakes", u"該当する地震はありません",
      u"조건에 맞는 지진이 없습니다"}},
    {u"noResultDesc",
     {u"放宽震度 / 震级 / 区域条件，或扩大日期范围",
      u"Relax the intensity, magnitude or area filters, or widen the date range.",
      u"震度・規模・地域の条件や期間を広げてみてください",
      u"진도·규모·지역 조건이나 기간을 넓혀 보세요"}},
    {u"truncated",
     {u"结果超过 1000 件上限，仅显示排序后的前 1000 件",
      u"More than 1000 matches; showing the first 1000 in the chosen order.",
      u"検索結果が上限（1000件）を超えました。並び順の先頭1000件を表示しています",
      u"결과가 1000건을 초과하여 정렬 순서대로 상위 1000건만 표시합니다"}},
    {u"masterFailed",
     {u"筛选码表加载失败，仍可使用预设和日期检索",
      u"Filter lists failed to load; presets and date search still work.",
      u"検索条件の一覧を取得できませんでした。プリセットと日付検索は利用できます",
      u"필터 목록을 불러오지 못했습니다. 프리셋과 날짜 검색은 사용할 수 있습니다"}},

    // Event list entries.
    {u"unknownPlace", {u"震中不明", u"Unknown epicenter", u"震央地名不明", u"진앙 불명"}},
    {u"dPref", {u"都道府县", u"Prefecture", u"都道府県", u"도도부현"}},

    // Presets.
    {u"pWeek", {u"最近 7 天", u"Last 7 days", u"過去7日間", u"최근 7일"}},
    {u"pMonth3",
     {u"最近 30 天 · 震度 3 以上", u"Last 30 days · Shindo 3+", u"過去30日間・震度3以上",
      u"최근 30일 · 진도 3 이상"}},
    {u"pYear5",
     {u"最近一年 · 震度 5弱 以上", u"Last year · Shindo 5- +", u"過去1年間・震度5弱以上",
      u"최근 1년 · 진도 5약 이상"}},
    {u"pRankInt",
     {u"最大震度排行（1919 起）", u"Top by Shindo (1919–)", u"最大震度の大きい順（1919年〜）",
      u"최대 진도 순위 (1919~)"}},
    {u"pRankMag",
     {u"震级排行（1919 起）", u"Top by magnitude (1919–)", u"規模の大きい順（1919年〜）",
      u"규모 순위 (1919~)"}},
    {u"p7", {u"全部震度 7", u"All Shindo 7", u"震度7のすべての地震", u"진도 7 전체"}},
    {u"p6w",
     {u"震度 6弱 以上（1919 起）", u"Shindo 6- + (1919–)", u"震度6弱以上（1919年〜）",
      u"진도 6약 이상 (1919~)"}},
    {u"pM7",
     {u"M7.0 以上（1919 起）", u"M7.0+ (1919–)", u"M7.0以上（1919年〜）", u"M7.0 이상 (1919~)"}},
    {u"pYearly",
     {u"按年代统计次数（1919 起）", u"Counts by decade (1919–)", u"年代別の回数（1919年〜）",
      u"연대별 횟수 (1919~)"}},

    // Filter sheet and pick dialog.
    {u"fDate", {u"日期范围", u"Date range", u"期間", u"기간"}},
    {u"fFrom", {u"开始", u"From", u"開始", u"시작"}},
    {u"fTo", {u"结束", u"To", u"終了", u"종료"}},
    {u"fAllPeriod",
     {u"全部期间（1919-01-01 起）", u"Whole period (since 1919-01-01)", u"全期間（1919-01-01〜）",
      u"전체 기간 (1919-01-01~)"}},
    {u"fMag", {u"震级", u"Magnitude", u"マグニチュード", u"규모"}},
    {u"fDepth", {u"深度（km）", u"Depth (km)", u"深さ（km）", u"깊이 (km)"}},
    {u"fMaxInt", {u"最大震度 ≥", u"Max Shindo ≥", u"最大震度 ≥", u"최대 진도 ≥"}},
    {u"fSort", {u"排序", u"Sort", u"並び順", u"정렬"}},
    {u"fComp", {u"统计单位", u"Aggregate by", u"集計単位", u"집계 단위"}},
    {u"fEpi", {u"震中地名", u"Epicenter region", u"震央地名", u"진앙 지역"}},
    {u"fPref", {u"都道府县", u"Prefecture", u"都道府県", u"도도부현"}},
    {u"fCity", {u"市町村", u"City / town", u"市区町村", u"시정촌"}},
    {u"fStation", {u"观测点", u"Station", u"観測点", u"관측점"}},
    {u"fObsInt",
     {u"区域内观测震度 ≥", u"Observed Shindo in area ≥", u"地域内の観測震度 ≥",
      u"지역 내 관측 진도 ≥"}},
    {u"fObsIntHint",
     {u"选择都道府县、市町村或观测点后生效",
      u"Applies once a prefecture, city or station is chosen",
      u"都道府県・市区町村・観測点を選ぶと有効になります",
      u"도도부현·시정촌·관측점을 선택하면 적용됩니다"}},
    {u"fNone", {u"不限", u"Any", u"指定なし", u"제한 없음"}},
    {u"fSearchHint", {u"输入关键字筛选", u"Type to filter", u"入力して絞り込み", u"입력하여 필터"}},
    {u"fPickCount", {u"已选", u"Selected", u"選択中", u"선택됨"}},
    {u"fAndAbove", {u"以上", u"and above", u"以上", u"이상"}},

    // Sort and bucket choices of the filter sheet.
    {u"sNew", {u"时间：新 → 旧", u"Newest first", u"発生日時の新しい順", u"최신순"}},
    {u"sOld", {u"时间：旧 → 新", u"Oldest first", u"発生日時の古い順", u"오래된순"}},
    {u"sInt",
     {u"最大震度从大到小", u"Max Shindo, high → low", u"最大震度の大きい順", u"최대 진도 큰 순"}},
    {u"sMag", {u"震级从大到小", u"Magnitude, high → low", u"地震の規模の大きい順", u"규모 큰 순"}},
    {u"cAuto", {u"自动", u"Auto", u"自動判別", u"자동"}},
    {u"cDay", {u"按日", u"Daily", u"日別回数", u"일별"}},
    {u"cMonth", {u"按月", u"Monthly", u"月別回数", u"월별"}},
    {u"cYear", {u"按年", u"Yearly", u"年別回数", u"연별"}},

    // Counts table.
    {u"cTotal", {u"合计", u"Total", u"合計", u"합계"}},
    {u"cRow", {u"期间", u"Period", u"期間", u"기간"}},
    {u"cOldNote",
     {u"注：1996 年 10 月以前的旧震度 5、6 分别计入「5弱」「6弱」",
      u"Note: old-scale 5 and 6 (before Oct 1996) are counted under 5- and 6-.",
      u"注：1996年10月以前の旧震度5・6は、それぞれ「5弱」「6弱」に集計されます",
      u"참고: 1996년 10월 이전 구 진도 5·6은 각각 5약·6약으로 집계됩니다"}},

    // Event map page.
    {u"dMinLevel", {u"地图显示 ≥", u"Show on map ≥", u"地図に表示 ≥", u"지도 표시 ≥"}},
    {u"dFailed",
     {u"震度分布获取失败", u"Failed to load the Shindo distribution",
      u"震度分布を取得できませんでした", u"진도 분포를 불러오지 못했습니다"}},
    {u"dEmpty",
     {u"这次地震没有观测点数据", u"No station data for this event",
      u"この地震の観測点データはありません", u"이 지진의 관측점 데이터가 없습니다"}},
    {u"dSubHypo",
     {u"本次地震的其他震源", u"Other hypocenters in this event", u"この地震のほかの震源",
      u"이 지진의 다른 진원"}},
    {u"dSurvey",
     {u"现地调查推定震度7（不绘在地图上）", u"Shindo 7 from field survey (not plotted)",
      u"現地調査による震度7（地図には表示しません）", u"현지 조사 진도 7 (지도에 표시 안 함)"}},
    {u"dBackToView",
     {u"回到震度分布", u"Back to distribution", u"震度分布に戻る", u"진도 분포로 돌아가기"}},
    {u"dStationList", {u"观测点列表", u"Station list", u"観測点の一覧", u"관측점 목록"}},
    {u"dOldScale",
     {u"1996 年 10 月以前使用旧震度阶级：震度 5、6 不分弱 / 強（颜色借用 5弱、6弱，仅作区分）",
      u"Before Oct 1996 the old JMA scale had no weak/strong split for 5 and 6 (colours reuse "
      u"5-/6- for contrast only).",
      u"1996年10月以前の旧震度階級：震度5・6は弱／強に分かれていません（色は5弱・6弱を流用）",
      u"1996년 10월 이전 구 진도 계급: 진도 5·6은 약/강으로 나뉘지 않습니다 (색은 5약·6약을 "
      u"차용)"}},
    {u"dSurveySeven",
     {u"最大震度 7 来自现地调查，没有对应的观测点，地图上画不出",
      u"Shindo 7 comes from a field survey; there is no station for it, so it is not plotted.",
      u"震度7は現地調査によるもので、対応する観測点がないため地図には表示されません",
      u"진도 7은 현지 조사 결과로, 해당 관측점이 없어 지도에 표시되지 않습니다"}},
    {u"dManyMarkers",
     {u"标记较多，缩放 / 拖动可能变慢", u"Many markers; panning may be slower",
      u"マーカーが多いため操作が重くなる場合があります", u"마커가 많아 조작이 느려질 수 있습니다"}},
};

// The text around a value in one language.
struct AroundValue {
    // Spaces belong to the fragments, because with() joins the parts without adding any.
    QStringView before;
    QStringView after;
};

// The routines with a value inside know Chinese, Japanese and Korean exactly; every other
// language reads English.
struct ValueForms {
    // The order here is Chinese, Japanese, Korean, English, unlike the table rows, where English
    // comes second. The initialisers below are positional, so wording copied over from a row has
    // to be reordered.
    AroundValue zh;
    AroundValue ja;
    AroundValue ko;
    AroundValue en;

    // The code is compared whole: "ja" gets the Japanese form, while a longer code such as "ja-JP"
    // gets the English one. The value is inserted unchanged, and an empty value leaves just the
    // two fragments.
    QString with(QStringView lang, const QString& value) const {
        const AroundValue& form = lang == u"zh" ? zh : lang == u"ja" ? ja : lang == u"ko" ? ko : en;
        return form.before.toString() + value + form.after.toString();
    }
};

}  // namespace

// The language is looked up once, here. The methods read the stored code, so a text built after a
// language change needs a new JsStr.
JsStr JsStr::of(const QWidget* context) {
    return JsStr{viewLanguageCode(context)};
}

// Scans the table from the top and takes the first row whose key matches exactly, including case.
// A second row with the same key would never be reached. Rows such as sNew or cDay are not wrapped
// by a named method below, so they are fetched by passing their key here.
QString JsStr::t(QStringView key) const {
    for (const LocalizedName& row : kTexts) {
        if (row.key == key) {
            return row.text.in(lang).toString();
        }
    }
    // An unknown key comes back as its own text, so a mistyped one shows up on the page instead of
    // leaving a blank.
    return key.toString();
}

// The named methods from here on pass t() a key spelled like the method. The compiler checks the
// method name but not the key, so renaming a row means changing the string here as well.
QString JsStr::menu() const {
    return t(u"menu");
}
// Has its own row although only the capital letter in English sets it apart from menu; rewording
// one leaves the other as it was.
QString JsStr::title() const {
    return t(u"title");
}
QString JsStr::refresh() const {
    return t(u"refresh");
}
QString JsStr::filter() const {
    return t(u"filter");
}
QString JsStr::retry() const {
    return t(u"retry");
}
QString JsStr::back() const {
    return t(u"back");
}
QString JsStr::search() const {
    return t(u"search");
}
QString JsStr::reset() const {
    return t(u"reset");
}
QString JsStr::cancel() const {
    return t(u"cancel");
}
QString JsStr::ok() const {
    return t(u"ok");
}
QString JsStr::clear() const {
    return t(u"clear");
}
// listMode and countMode name the two ways of showing results, as a list of events or as counts by
// intensity.
QString JsStr::listMode() const {
    return t(u"listMode");
}
QString JsStr::countMode() const {
    return t(u"countMode");
}

// The short heading of a failure; loadFailedDesc carries the longer explanation with the advice to
// try again. noResult and noResultDesc are paired in the same way.
QString JsStr::loadFailed() const {
    return t(u"loadFailed");
}
QString JsStr::loadFailedDesc() const {
    return t(u"loadFailedDesc");
}
QString JsStr::noResult() const {
    return t(u"noResult");
}
QString JsStr::noResultDesc() const {
    return t(u"noResultDesc");
}
// The limit of 1000 is written into all four texts, so a different limit means editing each of
// them.
QString JsStr::truncated() const {
    return t(u"truncated");
}
// Tells the user that presets and date search still work without the filter lists, so the wording
// holds only while those two do not depend on the lists.
QString JsStr::masterFailed() const {
    return t(u"masterFailed");
}

// Shown in place of an epicentre name when there is none to give.
QString JsStr::unknownPlace() const {
    return t(u"unknownPlace");
}
// Gives the same four texts as fPref through a separate row, so a rewording has to be made in both
// to keep them alike.
QString JsStr::dPref() const {
    return t(u"dPref");
}

// The preset methods return labels only. The period, threshold and order a label promises are not
// set here, so a preset whose search changes needs its row changed too.
QString JsStr::pWeek() const {
    return t(u"pWeek");
}
QString JsStr::pMonth3() const {
    return t(u"pMonth3");
}
// The English text writes the class as "5-" followed by a separate plus for "or more", whereas
// intensityClassLabel would write "5-lower".
QString JsStr::pYear5() const {
    return t(u"pYear5");
}
QString JsStr::pRankInt() const {
    return t(u"pRankInt");
}
QString JsStr::pRankMag() const {
    return t(u"pRankMag");
}
// Means intensity 7 exactly, while p6w below includes its class and everything above it.
QString JsStr::p7() const {
    return t(u"p7");
}
QString JsStr::p6w() const {
    return t(u"p6w");
}
QString JsStr::pM7() const {
    return t(u"pM7");
}
QString JsStr::pYearly() const {
    return t(u"pYearly");
}

QString JsStr::fDate() const {
    return t(u"fDate");
}
QString JsStr::fFrom() const {
    return t(u"fFrom");
}
QString JsStr::fTo() const {
    return t(u"fTo");
}
// The start of the whole period is part of the text, as it is in subtitleRange; the two have to
// agree.
QString JsStr::fAllPeriod() const {
    return t(u"fAllPeriod");
}
QString JsStr::fMag() const {
    return t(u"fMag");
}
// The unit is in the label, so the values entered beside it are plain kilometres.
QString JsStr::fDepth() const {
    return t(u"fDepth");
}
// Ends in the sign for "at least", so the label reads correctly only with the chosen class after
// it. fObsInt and dMinLevel are built the same way.
QString JsStr::fMaxInt() const {
    return t(u"fMaxInt");
}
QString JsStr::fSort() const {
    return t(u"fSort");
}
QString JsStr::fComp() const {
    return t(u"fComp");
}
QString JsStr::fEpi() const {
    return t(u"fEpi");
}
QString JsStr::fPref() const {
    return t(u"fPref");
}
QString JsStr::fCity() const {
    return t(u"fCity");
}
QString JsStr::fStation() const {
    return t(u"fStation");
}
// Concerns the intensity observed inside the chosen area, unlike fMaxInt, which concerns the
// maximum of the whole earthquake.
QString JsStr::fObsInt() const {
    return t(u"fObsInt");
}
// Explains why the fObsInt condition has no effect by itself: it needs a prefecture, city or
// station to apply to.
QString JsStr::fObsIntHint() const {
    return t(u"fObsIntHint");
}
// Stands for a filter without a restriction, not for an empty result.
QString JsStr::fNone() const {
    return t(u"fNone");
}
QString JsStr::fSearchHint() const {
    return t(u"fSearchHint");
}
// Just the word, without the number; stationCount, by contrast, builds its count into the text.
QString JsStr::fPickCount() const {
    return t(u"fPickCount");
}
// Written to follow a class name, as in "4 and above".
QString JsStr::fAndAbove() const {
    return t(u"fAndAbove");
}

QString JsStr::cTotal() const {
    return t(u"cTotal");
}
QString JsStr::cRow() const {
    return t(u"cRow");
}
// Explains the counts table, where old-scale 5 and 6 are added to the lower classes. dOldScale
// covers the same change of scale for the map, where only the colours are borrowed.
QString JsStr::cOldNote() const {
    return t(u"cOldNote");
}

QString JsStr::dMinLevel() const {
    return t(u"dMinLevel");
}
QString JsStr::dFailed() const {
    return t(u"dFailed");
}
QString JsStr::dEmpty() const {
    return t(u"dEmpty");
}
QString JsStr::dSubHypo() const {
    return t(u"dSubHypo");
}
// Labels an intensity 7 established by field survey. dSurveySeven gives the full reason why it is
// missing from the map: no station belongs to it.
QString JsStr::dSurvey() const {
    return t(u"dSurvey");
}
QString JsStr::dBackToView() const {
    return t(u"dBackToView");
}
QString JsStr::dStationList() const {
    return t(u"dStationList");
}
QString JsStr::dOldScale() const {
    return t(u"dOldScale");
}
QString JsStr::dSurveySeven() const {
    return t(u"dSurveySeven");
}
// Warns of slow panning only; the number of markers that calls for it is not decided here.
QString JsStr::dManyMarkers() const {
    return t(u"dManyMarkers");
}

// The number is written without digit grouping, and its side depends on the language: 1200 reads
// "1200 stations" in English but "観測点 1200" in Japanese.
QString JsStr::stationCount(qsizetype count) const {
    return ValueForms{
        {u"", u" 个观测点"}, {u"観測点 ", u""}, {u"관측점 ", u""}, {u"", u" stations"}}
        .with(lang, QString::number(count));
}

// Takes the depth as finished text and adds no unit, so "10 km" gives "Depth 10 km" and a bare
// "10" gives "Depth 10".
QString JsStr::depthLabel(const QString& depth) const {
    return ValueForms{{u"深度 ", u""}, {u"深さ ", u""}, {u"깊이 ", u""}, {u"Depth ", u""}}.with(
        lang, depth);
}

// The label is not translated here, so the caller passes it in the same language: "5-lower" gives
// "Max Shindo 5-lower".
QString JsStr::maxShindoChip(const QString& label) const {
    return ValueForms{
        {u"最大震度 ", u""}, {u"最大震度 ", u""}, {u"최대진도 ", u""}, {u"Max Shindo ", u""}}
        .with(lang, label);
}

// Japanese and Korean put their word for "until" after the date, which is why these two forms have
// a closing fragment while Chinese and English end with the date. The date is shown as passed in,
// without reformatting.
QString JsStr::subtitleRange(const QString& lastDate) const {
    return ValueForms{{u"気象庁 · 1919-01-01 起 · 数据至 ", u""},
                      {u"気象庁 · 1919-01-01〜 · ", u" まで"},
                      {u"기상청 · 1919-01-01~ · ", u" 까지"},
                      {u"JMA · since 1919-01-01 · up to ", u""}}
        .with(lang, lastDate);
}

}  // namespace varnek
