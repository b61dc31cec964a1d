/*
 * Supplies the typhoon page's wording in Chinese, English, Japanese or Korean, chosen by the lang
 * code that a TyStr carries. Fixed labels pick one of four literals, while the formatting methods
 * combine such pieces with numbers or feed words. Agency and direction words arrive in Chinese and
 * serve as keys into the tables below; a word without a row is shown as it came. The methods are
 * const and read no state besides lang and these constant tables, so calls can come in any order.
 */
#include "products/ty_str.h"

#include <QStringList>

#include <cmath>

#include "texts/formatting.h"
#include "texts/localized_text.h"
#include "texts/view_language_code.h"

namespace varnek {

namespace {

// A feed word and its forms in the languages other than Chinese.
struct DirectionRow {
    // The Chinese word doubles as the lookup key and as the Chinese text handed to inLanguage().
    QStringView word;
    QStringView en;
    QStringView ja;
    QStringView ko;
};

// Sixteen compass points, the eight principal ones first and then the eight between them. dir()
// compares whole words and takes the first match, so each key should appear once and in exactly
// the spelling used here.
constexpr DirectionRow kDirections[] = {
    {u"北", u"N", u"北", u"북"},
    {u"东北", u"NE", u"北東", u"북동"},
    {u"东", u"E", u"東", u"동"},
    {u"东南", u"SE", u"南東", u"남동"},
    {u"南", u"S", u"南", u"남"},
    {u"西南", u"SW", u"南西", u"남서"},
    {u"西", u"W", u"西", u"서"},
    {u"西北", u"NW", u"北西", u"북서"},
    {u"北北东", u"NNE", u"北北東", u"북북동"},
    {u"东北东", u"ENE", u"東北東", u"동북동"},
    {u"东南东", u"ESE", u"東南東", u"동남동"},
    {u"南南东", u"SSE", u"南南東", u"남남동"},
    {u"南南西", u"SSW", u"南南西", u"남남서"},
    {u"西南西", u"WSW", u"西南西", u"서남서"},
    {u"西北西", u"WNW", u"西北西", u"서북서"},
    {u"北北西", u"NNW", u"北北西", u"북북서"},
};

// Feeds write some two-character directions north or south first.
struct Spelling {
    // The form found in a feed, and the key in kDirections that it stands for.
    QStringView written;
    QStringView word;
};

// Only the four diagonal words need this, since the three-character words are listed in
// kDirections directly. Each right-hand word must exist as a key there; otherwise dir() finds no
// row and shows the Chinese word in the other languages.
constexpr Spelling kDirectionSpellings[] = {
    {u"北西", u"西北"},
    {u"北东", u"东北"},
    {u"南东", u"东南"},
    {u"南西", u"西南"},
};

// The first string is the key that agencyName() compares with the feed's name, followed by the
// texts in the order Chinese, English, Japanese, Korean. The Chinese text equals the key in each
// row, so Chinese readers see the feed's own name whether or not it is listed.
constexpr LocalizedName kAgencies[] = {
    {u"中国", {u"中国", u"China", u"中国", u"중국"}},
    {u"中国台湾", {u"中国台湾", u"Taiwan", u"台湾", u"대만"}},
    {u"中国香港", {u"中国香港", u"Hong Kong", u"香港", u"홍콩"}},
    {u"日本", {u"日本", u"Japan", u"日本", u"일본"}},
    {u"美国", {u"美国", u"USA", u"米国", u"미국"}},
};

}  // namespace

// Takes the language code once and stores it. A TyStr kept across a language change goes on
// answering in the old language, so make a new one after such a change.
TyStr TyStr::of(const QWidget* context) {
    return TyStr{viewLanguageCode(context)};
}

// The pattern of the fixed labels: four literals in the order Chinese, English, Japanese, Korean,
// of which in() selects one by lang and toString() makes a QString for the caller. The order is
// positional, so swapped literals compile and show up only as text in the wrong language.
QString TyStr::menu() const {
    return LocalizedText{u"台风路径", u"Typhoon Tracks", u"台風経路", u"태풍 경로"}
        .in(lang)
        .toString();
}

QString TyStr::subtitle() const {
    return LocalizedText{
        u"浙江省水利厅 · 实时路径与预报", u"Zhejiang Water Resources Dept. · live track & forecast",
        u"浙江省水利庁・リアルタイム経路と予報", u"저장성 수리청 · 실시간 경로·예보"}
        .in(lang)
        .toString();
}

QString TyStr::history() const {
    return LocalizedText{u"历史台风", u"Past typhoons", u"過去の台風", u"과거 태풍"}
        .in(lang)
        .toString();
}

QString TyStr::details() const {
    return LocalizedText{u"明细", u"Details", u"詳細", u"상세"}.in(lang).toString();
}

QString TyStr::fit() const {
    return LocalizedText{u"定位到台风", u"Fit to typhoon", u"台風に合わせる", u"태풍에 맞추기"}
        .in(lang)
        .toString();
}

QString TyStr::refresh() const {
    return LocalizedText{u"刷新", u"Refresh", u"更新", u"새로고침"}.in(lang).toString();
}

QString TyStr::layers() const {
    return LocalizedText{u"图层", u"Layers", u"レイヤー", u"레이어"}.in(lang).toString();
}

QString TyStr::noActive() const {
    return LocalizedText{u"当前没有活跃台风", u"No active typhoon right now",
                         u"現在、活動中の台風はありません", u"현재 활동 중인 태풍이 없습니다"}
        .in(lang)
        .toString();
}

// Quotes the label that history() returns in each of the four languages. When that label is
// reworded, change the quotation here too, or the hint names a button that the reader cannot find.
QString TyStr::noActiveNothing() const {
    return LocalizedText{
        u"最近也没有可显示的台风记录。点右上角「历史台风」可以查看往年。",
        u"No recent typhoon record to show. Use \"Past typhoons\" to browse earlier years.",
        u"表示できる最近の台風記録がありません。「過去の台風」から以前の年を確認できます。",
        u"표시할 최근 태풍 기록이 없습니다. \"과거 태풍\"에서 이전 연도를 확인하세요."}
        .in(lang)
        .toString();
}

QString TyStr::active() const {
    return LocalizedText{u"活跃", u"Active", u"活動中", u"활동 중"}.in(lang).toString();
}

QString TyStr::ended() const {
    return LocalizedText{u"已停编", u"Ended", u"消滅", u"소멸"}.in(lang).toString();
}

// Display text only. TyphoonBrief::isNamed() compares names with a different, shorter Chinese
// string, so rewording this does not affect which typhoons count as named.
QString TyStr::unnamed() const {
    return LocalizedText{u"未命名热带低压", u"Unnamed tropical depression", u"名前のない熱帯低気圧",
                         u"이름 없는 열대저압부"}
        .in(lang)
        .toString();
}

QString TyStr::latestPos() const {
    return LocalizedText{u"最新位置", u"Latest position", u"最新位置", u"최신 위치"}
        .in(lang)
        .toString();
}

QString TyStr::pastPos() const {
    return LocalizedText{u"历史位置", u"Past position", u"過去の位置", u"과거 위치"}
        .in(lang)
        .toString();
}

QString TyStr::prevPoint() const {
    return LocalizedText{u"上一个点", u"Previous point", u"前の地点", u"이전 지점"}
        .in(lang)
        .toString();
}

QString TyStr::nextPoint() const {
    return LocalizedText{u"下一个点", u"Next point", u"次の地点", u"다음 지점"}.in(lang).toString();
}

QString TyStr::fPosition() const {
    return LocalizedText{u"中心位置", u"Center", u"中心位置", u"중심 위치"}.in(lang).toString();
}

QString TyStr::fWind() const {
    return LocalizedText{u"最大风力", u"Max wind", u"最大風速", u"최대 풍속"}.in(lang).toString();
}

QString TyStr::fPressure() const {
    return LocalizedText{u"中心气压", u"Pressure", u"中心気圧", u"중심 기압"}.in(lang).toString();
}

QString TyStr::fMove() const {
    return LocalizedText{u"移动", u"Movement", u"進行", u"이동"}.in(lang).toString();
}

QString TyStr::fRadius7() const {
    return LocalizedText{u"七级风圈半径", u"Radius of force-7 wind", u"7級風域半径",
                         u"7급 풍속 반경"}
        .in(lang)
        .toString();
}

QString TyStr::fRadius10() const {
    return LocalizedText{u"十级风圈半径", u"Radius of force-10 wind", u"10級風域半径",
                         u"10급 풍속 반경"}
        .in(lang)
        .toString();
}

QString TyStr::fRadius12() const {
    return LocalizedText{u"十二级风圈半径", u"Radius of force-12 wind", u"12級風域半径",
                         u"12급 풍속 반경"}
        .in(lang)
        .toString();
}

// Names the same fixed zone, eight hours ahead of UTC, that typhoon::formatBeijing() converts to.
// The Chinese text leaves out the offset.
QString TyStr::timeZoneNote() const {
    return LocalizedText{u"北京时间", u"Beijing time (UTC+8)", u"北京時間（UTC+8）",
                         u"베이징 시간(UTC+8)"}
        .in(lang)
        .toString();
}

// Adjacent literals are joined at compile time with nothing between them. The space ending the
// first English and Korean piece therefore keeps the two sentences apart; the Japanese pieces need
// none after their full stop.
QString TyStr::disclaimer() const {
    return LocalizedText{
        u"路径与预报转自浙江省水利厅台风网，仅供参考；防台决策请以当地气象部门发布的预警为准。",
        u"Tracks and forecasts are relayed from the Zhejiang typhoon site for reference only. "
        u"For safety decisions follow warnings from your local meteorological agency.",
        u"経路・予報は浙江省水利庁の台風サイトからの転載で、参考情報です。"
        u"防災判断は各地の気象機関の警報に従ってください。",
        u"경로·예보는 저장성 수리청 태풍 사이트에서 가져온 참고용 정보입니다. "
        u"안전 판단은 현지 기상 기관의 경보를 따르세요."}
        .in(lang)
        .toString();
}

QString TyStr::loadFailedDesc() const {
    return LocalizedText{u"暂时无法加载台风路径。请稍后重试。",
                         u"Typhoon tracks are temporarily unavailable. Try again shortly.",
                         u"台風経路を取得できません。しばらくしてから再試行してください。",
                         u"태풍 경로를 불러올 수 없습니다. 잠시 후 다시 시도하세요."}
        .in(lang)
        .toString();
}

QString TyStr::loadFailed() const {
    return LocalizedText{u"加载失败", u"Failed to load", u"読み込みに失敗しました",
                         u"불러오기 실패"}
        .in(lang)
        .toString();
}

QString TyStr::retry() const {
    return LocalizedText{u"重试", u"Retry", u"再試行", u"재시도"}.in(lang).toString();
}

QString TyStr::landing() const {
    return LocalizedText{u"登陆", u"Landfall", u"上陸", u"상륙"}.in(lang).toString();
}

QString TyStr::close() const {
    return LocalizedText{u"关闭", u"Close", u"閉じる", u"닫기"}.in(lang).toString();
}

QString TyStr::lSatellite() const {
    return LocalizedText{u"卫星云图", u"Satellite", u"衛星画像", u"위성"}.in(lang).toString();
}

QString TyStr::lRadar() const {
    return LocalizedText{u"雷达", u"Radar", u"レーダー", u"레이더"}.in(lang).toString();
}

QString TyStr::play() const {
    return LocalizedText{u"播放", u"Play", u"再生", u"재생"}.in(lang).toString();
}

QString TyStr::pause() const {
    return LocalizedText{u"暂停", u"Pause", u"一時停止", u"일시정지"}.in(lang).toString();
}

QString TyStr::latestFrame() const {
    return LocalizedText{u"最新", u"Latest", u"最新", u"최신"}.in(lang).toString();
}

QString TyStr::tzLocal() const {
    return LocalizedText{u"本地", u"local", u"現地", u"현지"}.in(lang).toString();
}

QString TyStr::ovLoading() const {
    return LocalizedText{u"正在加载图层…", u"Loading layer…", u"レイヤーを読み込み中…",
                         u"레이어 불러오는 중…"}
        .in(lang)
        .toString();
}

QString TyStr::ovFailed() const {
    return LocalizedText{u"图层加载失败", u"Layer failed to load", u"レイヤーの読み込みに失敗",
                         u"레이어 불러오기 실패"}
        .in(lang)
        .toString();
}

QString TyStr::noteSingle() const {
    return LocalizedText{u"仅最新一帧（不可播放）", u"Latest frame only (no playback)",
                         u"最新の1枚のみ（再生不可）", u"최신 프레임만(재생 불가)"}
        .in(lang)
        .toString();
}

QString TyStr::noteJapanOnly() const {
    return LocalizedText{u"仅覆盖日本及周边海域", u"Covers Japan and nearby seas only",
                         u"日本とその周辺海域のみ", u"일본과 주변 해역만 표시"}
        .in(lang)
        .toString();
}

QString TyStr::lOverlay() const {
    return LocalizedText{u"叠加图层", u"Overlay", u"重ね合わせ", u"오버레이"}.in(lang).toString();
}

QString TyStr::lNone() const {
    return LocalizedText{u"无", u"None", u"なし", u"없음"}.in(lang).toString();
}

QString TyStr::lSource() const {
    return LocalizedText{u"来源", u"Source", u"提供元", u"출처"}.in(lang).toString();
}

// The Chinese text deliberately matches the Japanese one, keeping the satellite's name in its
// original script.
QString TyStr::srcHimawari() const {
    return LocalizedText{u"ひまわり（气象庁）", u"Himawari (JMA)", u"ひまわり（気象庁）",
                         u"히마와리(JMA)"}
        .in(lang)
        .toString();
}

QString TyStr::srcZjCloud() const {
    return LocalizedText{u"云图（浙江台风网）", u"Cloud image (Zhejiang)",
                         u"雲画像（浙江台風ネット）", u"구름 영상(저장성)"}
        .in(lang)
        .toString();
}

QString TyStr::lProduct() const {
    return LocalizedText{u"产品", u"Product", u"プロダクト", u"제품"}.in(lang).toString();
}

QString TyStr::pIr() const {
    return LocalizedText{u"红外", u"Infrared", u"赤外", u"적외"}.in(lang).toString();
}

QString TyStr::pEnhanced() const {
    return LocalizedText{u"增强红外", u"Enhanced IR", u"強調赤外", u"강조 적외"}
        .in(lang)
        .toString();
}

QString TyStr::pWv() const {
    return LocalizedText{u"水汽", u"Water vapor", u"水蒸気", u"수증기"}.in(lang).toString();
}

QString TyStr::pVis() const {
    return LocalizedText{u"可见光（夜间无图像）", u"Visible (no image at night)",
                         u"可視（夜間は画像なし）", u"가시광(야간 영상 없음)"}
        .in(lang)
        .toString();
}

QString TyStr::srcZjRadar() const {
    return LocalizedText{u"全国雷达拼图（浙江台风网）", u"China radar mosaic (Zhejiang)",
                         u"中国レーダー合成（浙江台風ネット）", u"중국 레이더 합성(저장성)"}
        .in(lang)
        .toString();
}

QString TyStr::srcJmaNowcast() const {
    return LocalizedText{u"降水ナウキャスト（气象庁）", u"Precip. nowcast (JMA)",
                         u"降水ナウキャスト（気象庁）", u"강수 나우캐스트(JMA)"}
        .in(lang)
        .toString();
}

// The service name is the same in all languages; only the note on its coverage is translated.
QString TyStr::srcRainViewer() const {
    return LocalizedText{u"RainViewer（全球）", u"RainViewer (global)", u"RainViewer（世界）",
                         u"RainViewer(전 세계)"}
        .in(lang)
        .toString();
}

QString TyStr::lOpacity() const {
    return LocalizedText{u"不透明度", u"Opacity", u"不透明度", u"불투명도"}.in(lang).toString();
}

QString TyStr::lShow() const {
    return LocalizedText{u"显示", u"Show", u"表示", u"표시"}.in(lang).toString();
}

QString TyStr::sForecast() const {
    return LocalizedText{u"预报路径", u"Forecast tracks", u"予報経路", u"예보 경로"}
        .in(lang)
        .toString();
}

QString TyStr::sWind() const {
    return LocalizedText{u"风圈", u"Wind radii", u"風域", u"풍속 반경"}.in(lang).toString();
}

QString TyStr::sPoints() const {
    return LocalizedText{u"路径点", u"Track points", u"経路点", u"경로 지점"}.in(lang).toString();
}

QString TyStr::sLanding() const {
    return LocalizedText{u"登陆点", u"Landfalls", u"上陸地点", u"상륙 지점"}.in(lang).toString();
}

QString TyStr::sAgencies() const {
    return LocalizedText{u"预报机构", u"Forecast agencies", u"予報機関", u"예보 기관"}
        .in(lang)
        .toString();
}

QString TyStr::forecastNote() const {
    return LocalizedText{u"虚线是各机构的预报，不是已经走过的路径。",
                         u"Dashed lines are agency forecasts, not the path already travelled.",
                         u"破線は各機関の予報で、これまでの経路ではありません。",
                         u"점선은 기관별 예보이며 이미 지나온 경로가 아닙니다."}
        .in(lang)
        .toString();
}

QString TyStr::lLegend() const {
    return LocalizedText{u"图例", u"Legend", u"凡例", u"범례"}.in(lang).toString();
}

QString TyStr::year() const {
    return LocalizedText{u"年份", u"Year", u"年", u"연도"}.in(lang).toString();
}

QString TyStr::noHistory() const {
    return LocalizedText{u"这一年没有台风记录", u"No typhoon records for this year",
                         u"この年の台風記録はありません", u"이 해의 태풍 기록이 없습니다"}
        .in(lang)
        .toString();
}

QString TyStr::tabTrack() const {
    return LocalizedText{u"路径", u"Track", u"経路", u"경로"}.in(lang).toString();
}

QString TyStr::tabForecast() const {
    return LocalizedText{u"预报", u"Forecast", u"予報", u"예보"}.in(lang).toString();
}

QString TyStr::forecastNone() const {
    return LocalizedText{u"这个时刻没有预报", u"No forecast for this time",
                         u"この時刻の予報はありません", u"이 시각의 예보가 없습니다"}
        .in(lang)
        .toString();
}

// Each grade fills text in its own case and there is no default branch, so compilers that check
// enum switches can warn when a grade is added without a name. The unknown grade has its own
// wording and is not treated as an error.
QString TyStr::gradeName(TyphoonGrade grade) const {
    LocalizedText text;
    switch (grade) {
        case TyphoonGrade::td:
            text = {u"热带低压", u"Tropical Depression", u"熱帯低気圧", u"열대저압부"};
            break;
        case TyphoonGrade::ts:
            text = {u"热带风暴", u"Tropical Storm", u"熱帯ストーム", u"열대폭풍"};
            break;
        case TyphoonGrade::sts:
            text = {u"强热带风暴", u"Severe Tropical Storm", u"強い熱帯ストーム", u"강한 열대폭풍"};
            break;
        case TyphoonGrade::ty:
            text = {u"台风", u"Typhoon", u"台風", u"태풍"};
            break;
        case TyphoonGrade::sty:
            text = {u"强台风", u"Severe Typhoon", u"強い台風", u"강한 태풍"};
            break;
        case TyphoonGrade::superTy:
            text = {u"超强台风", u"Super Typhoon", u"超強台風", u"초강력 태풍"};
            break;
        case TyphoonGrade::unknown:
            text = {u"未知", u"Unknown", u"不明", u"알 수 없음"};
            break;
    }
    return text.in(lang).toString();
}

// Collects the parts that are present and joins them, so the separator appears only between two of
// them. Force 8 with 20 m/s reads "Force 8 · 20 m/s" in English and "8 级 · 20 m/s" in Chinese;
// with the speed alone it is "20 m/s".
QString TyStr::windText(std::optional<int> power, std::optional<double> speed) const {
    QStringList parts;
    // Tests for presence, not for a nonzero value, so force 0 is still printed.
    if (power) {
        const QString number = QString::number(*power);
        // The languages differ in word order and spacing: English puts the word before the number,
        // the others put the unit after it, and only Chinese has a space between.
        switch (textLanguageOf(lang)) {
            case TextLanguage::en:
                parts << QStringLiteral("Force ") + number;
                break;
            case TextLanguage::ja:
                parts << number + QStringLiteral("級");
                break;
            case TextLanguage::ko:
                parts << number + QStringLiteral("급");
                break;
            case TextLanguage::zh:
                parts << number + QStringLiteral(" 级");
                break;
        }
    }
    if (speed) {
        parts << formatting::fixedDecimals(*speed, 0) + QStringLiteral(" m/s");
    }
    return parts.isEmpty() ? QStringLiteral("--") : parts.join(u" · ");
}

QString TyStr::radiusText(const std::optional<WindRadii>& radii) const {
    if (!radii) {
        return QStringLiteral("--");
    }
    const QString smallest = formatting::fixedDecimals(radii->min(), 0);
    const QString largest = formatting::fixedDecimals(radii->max(), 0);
    // Compares the formatted texts instead of the numbers, so radii that differ only by a fraction
    // lost in formatting collapse to one figure and never read like "180–180 km".
    const QString span = smallest == largest ? smallest : smallest + QStringLiteral("–") + largest;
    return span + QStringLiteral(" km");
}

QString TyStr::moveText(std::optional<double> speed,
                        const std::optional<QString>& direction) const {
    // The speed decides whether there is a text at all; a direction without a speed is dropped.
    if (!speed) {
        return QStringLiteral("--");
    }
    const QString kmh = formatting::fixedDecimals(*speed, 0) + QStringLiteral(" km/h");
    // A missing direction and an empty one are treated alike, which avoids a leading space before
    // the speed.
    if (!direction || direction->isEmpty()) {
        return kmh;
    }
    // For "西北" at 15 km/h this gives "NW 15 km/h" in English and "西北 15 km/h" in Chinese.
    return dir(*direction) + u' ' + kmh;
}

// The index counts from 0 and is shown from 1, while count is printed unchanged.
QString TyStr::frameLabel(int index, int count) const {
    return QString::number(index + 1) + u'/' + QString::number(count);
}

// Looks for an exact match among the keys, so a longer form of a listed name is not recognised and
// comes back as given.
QString TyStr::agencyName(const QString& agency) const {
    for (const LocalizedName& row : kAgencies) {
        if (row.key == agency) {
            return row.text.in(lang).toString();
        }
    }
    return agency;
}

// The wording around the number is split into a part before and a part after, because languages
// place it differently. Number 3 reads "第 3 号" in Chinese. The number is not padded with zeros.
QString TyStr::typhoonNo(int number) const {
    const QString n = QString::number(number);
    return LocalizedText{u"第 ", u"No. ", u"", u""}.in(lang).toString() + n +
           LocalizedText{u" 号", u"", u"号", u"호"}.in(lang).toString();
}

// The label follows directly, so each text must end in its own separator: the English and Korean
// ones carry a space after the colon, while the full-width colon in Chinese and Japanese already
// brings its own spacing.
QString TyStr::noActiveShowing(const QString& label) const {
    return LocalizedText{u"正在显示最近一个：", u"Showing the most recent one: ",
                         u"直近の台風を表示中：", u"가장 최근 태풍 표시 중: "}
               .in(lang)
               .toString() +
           label;
}

// The trailing space in each text separates it from the time, which is appended as given.
QString TyStr::issued(const QString& time) const {
    return LocalizedText{u"发布 ", u"Issued ", u"発表 ", u"발표 "}.in(lang).toString() + time;
}

// Translates in two steps: a variant spelling is first mapped to its standard word, then that word
// is looked up. "北西" becomes the key "西北", which gives "NW" in English and "북서" in Korean.
QString TyStr::dir(const QString& word) const {
    const TextLanguage language = textLanguageOf(lang);
    // Chinese returns before the spelling step, so a feed's "北西" is shown as written and not
    // turned into "西北".
    if (language == TextLanguage::zh) {
        return word;
    }
    // A view, not a copy; it points at word or at a constant in the table, and both outlive its
    // use here.
    QStringView key = word;
    for (const Spelling& spelling : kDirectionSpellings) {
        // Compares with word, not with key, so a replacement is never replaced again.
        if (spelling.written == word) {
            key = spelling.word;
        }
    }
    for (const DirectionRow& row : kDirections) {
        if (row.word == key) {
            return inLanguage(language, row.word, row.en, row.ja, row.ko).toString();
        }
    }
    // Reached for a word in neither table. Showing the feed's Chinese text keeps the information
    // that a blank would lose.
    return word;
}

}  // namespace varnek
