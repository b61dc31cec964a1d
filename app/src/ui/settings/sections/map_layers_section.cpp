/*
 * Builds the map-layers page of the settings panel: a header, two runs of plain switches with a
 * locked row between them, and a last switch with a note below it. The plain switches come from
 * constant tables that pair a key and a title with a pointer to the bool member of Settings the
 * row edits, so one loop serves both. The rows are requested in display order, so moving a call or
 * a table entry moves the row. Texts are resolved through the page while the rows are built, and
 * the locked row is assembled by hand because it is bound to no setting.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kMapLayersTitle{u"地图图层", u"Map layers", u"地図レイヤー",
                                        u"지도 레이어"};

// One switch as constant data. The tables below are constexpr, so whatever is put in here has to
// stay usable in a constant expression; an owning QString, for instance, would not do.
struct LayerSwitch {
    // A view that owns nothing: it points at a string literal, which lives as long as the program.
    // addLayerSwitches turns it into a QString before handing it on.
    QStringView key;
    // Names which bool of Settings is meant, not its value, so the table works with whichever
    // Settings object is edited. The compiler does not check that it matches the key beside it;
    // change the two together.
    bool Settings::*field;
    LocalizedText title;
};

// Rows 1 to 5, before the locked FDSN row.
constexpr LayerSwitch kStationSwitches[]{
    {u"showKnet",
     &Settings::showKnet,
     {u"显示 K-NET 实时震度", u"Show K-NET live intensity", u"K-NET リアルタイム震度を表示",
      u"K-NET 실시간 진도 표시"}},
    {u"showSnet",
     &Settings::showSnet,
     {u"显示 S-net 海底测站", u"Show S-net seabed stations", u"S-net 海底観測点を表示",
      u"S-net 해저 관측소 표시"}},
    {u"showSeisjs",
     &Settings::showSeisjs,
     {u"显示 SeisJS 测站（Wolfx 实时推送）", u"Show SeisJS stations (Wolfx push)",
      u"SeisJS 観測点を表示（Wolfx 配信）", u"SeisJS 관측소 표시(Wolfx 푸시)"}},
    {u"showPalert",
     &Settings::showPalert,
     {u"显示 P-Alert 测站（台湾中研院）", u"Show P-Alert stations (Taiwan Academia Sinica)",
      u"P-Alert 観測点を表示（台湾・中研院）", u"P-Alert 관측소 표시(대만 중연원)"}},
    {u"showKma",
     &Settings::showKma,
     {u"显示 KMA 测站（韩国气象厅 PEWS）",
      u"Show KMA stations (Korea Meteorological Administration PEWS)",
      u"KMA 観測点を表示（韓国気象庁 PEWS）", u"KMA 관측소 표시(대한민국 기상청 PEWS)"}},
};

// Rows 7 to 20, after the locked row.
constexpr LayerSwitch kMapSwitches[]{
    {u"showFault",
     &Settings::showFault,
     {u"显示断层", u"Show faults", u"断層を表示", u"단층 표시"}},
    {u"showBoundary",
     &Settings::showBoundary,
     {u"显示板块边界", u"Show plate boundaries", u"プレート境界を表示", u"판 경계 표시"}},
    {u"showTsunamiArea",
     &Settings::showTsunamiArea,
     {u"显示海啸风险区", u"Show tsunami risk areas", u"津波危険区域を表示",
      u"쓰나미 위험 구역 표시"}},
    {u"showStationLayer",
     &Settings::showStationLayer,
     {u"显示测站图层", u"Show station layer", u"観測点レイヤーを表示", u"관측소 레이어 표시"}},
    {u"showCityLabels",
     &Settings::showCityLabels,
     {u"显示城市名", u"Show city names", u"都市名を表示", u"도시 이름 표시"}},
    {u"showShindoRanking",
     &Settings::showShindoRanking,
     {u"显示测站震度排行（前 15）", u"Show station intensity ranking (top 15)",
      u"観測点震度ランキングを表示（上位 15）", u"관측소 진도 순위 표시(상위 15)"}},
    {u"showShindoLegend",
     &Settings::showShindoLegend,
     {u"显示震度图例", u"Show intensity legend", u"震度凡例を表示", u"진도 범례 표시"}},
    {u"showLocalStationCard",
     &Settings::showLocalStationCard,
     {u"显示本地测站卡片", u"Show local station card", u"ローカル観測点カードを表示",
      u"로컬 관측소 카드 표시"}},
    {u"showStationLabels",
     &Settings::showStationLabels,
     {u"放大后显示测站信息（站名 / 加速度 / 震度）",
      u"Show station info when zoomed in (name / acceleration / intensity)",
      u"拡大時に観測点情報を表示（名称 / 加速度 / 震度）",
      u"확대 시 관측소 정보 표시(이름 / 가속도 / 진도)"}},
    {u"showWaveCountdown",
     &Settings::showWaveCountdown,
     {u"显示地震波抵达倒计时（P / S 波）", u"Show seismic-wave arrival countdown (P / S)",
      u"地震波到達カウントダウンを表示（P / S）", u"지진파 도달 카운트다운 표시(P / S)"}},
    {u"showPWave",
     &Settings::showPWave,
     {u"显示 P 波", u"Show P wave", u"P 波を表示", u"P 파 표시"}},
    {u"showSWave",
     &Settings::showSWave,
     {u"显示 S 波", u"Show S wave", u"S 波を表示", u"S 파 표시"}},
    {u"hideStationOnEew",
     &Settings::hideStationOnEew,
     {u"预警时隐藏测站", u"Hide stations during early warning", u"緊急地震速報時に観測点を隠す",
      u"조기 경보 시 관측소 숨기기"}},
    {u"autoPopupAlerts",
     &Settings::autoPopupAlerts,
     {u"预警时自动置顶", u"Raise window on early warning", u"緊急地震速報時にウィンドウを前面に",
      u"조기 경보 시 창을 앞으로"}},
};

constexpr LocalizedText kFdsnTitle{u"FDSN / SeedLink 测站", u"FDSN / SeedLink stations",
                                   u"FDSN / SeedLink 観測点", u"FDSN / SeedLink 관측소"};
constexpr LocalizedText kFdsnSubtitle{u"所有版本均已强制关闭，不可启用",
                                      u"All versions are force-disabled and cannot be enabled",
                                      u"すべてのバージョンが強制無効化されており有効にできません",
                                      u"모든 버전이 강제 비활성화되어 켤 수 없습니다"};
// Title of the one switch that carries a separate note, which is why it stands outside the tables.
constexpr LocalizedText kDeterminationsTitle{
    u"在生效视图显示地震测定", u"Show quake determinations in active view",
    u"有効ビューに地震情報を表示", u"활성 보기에 지진 측정 표시"};
// Commas, not line breaks, separate the languages: adjacent literals join into one string. The
// order is Chinese, English, Japanese, Korean, as in the other texts, and a misplaced comma would
// shift the later texts to another language.
constexpr LocalizedText kDeterminationsExplained{
    u"默认开启。地震测定单独标注为「地震测定」，不会当成紧急地震速报；关闭后生效面板只显示真正的"
    u"地震预警，地震列表、通知中心与地图观测震度不受影响。",
    u"On by default. Determinations are labelled separately and never presented as early "
    u"warnings. Turn off to show only real warnings in the active panel; the quake list, "
    u"notification centre and observed-intensity map are unaffected.",
    u"既定で有効。地震情報は緊急地震速報とは別に明示されます。オフにすると有効パネルには本物の速報"
    u"のみ表示され、地震リスト・通知センター・観測震度マップには影響しません。",
    u"기본 켜짐. 지진 측정은 지진속보와 구분해 표시됩니다. 끄면 활성 패널에는 실제 속보만 "
    u"표시되며 지진 목록·알림 센터·관측 진도 지도에는 영향이 없습니다."};

// The FDSN / SeedLink row: it tells, and takes no input. No control writes showFdsn.
QWidget* lockedFdsnRow(SettingsPageBuilder& page) {
    // Taken from the page, as the row does not exist yet. The glyphs and labels below receive
    // these colours as arguments.
    const ColorScheme& colors = viewTheme(*page.page())->colors;
    // The glyphs and labels below are created with this row as their parent, so Qt deletes them
    // together with it.
    auto* row = new QWidget(page.page());
    row->setObjectName(QStringLiteral("fdsnLocked"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(new GlyphView(QStringLiteral("public_off"), colors.onSurfaceVariant, 20, row));
    // Made without a parent; addLayout below hands it to the row's layout, which then owns it.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = settingsText(page.text(kFdsnTitle), 14, colors.onSurface, row);
    QLabel* subtitle = settingsText(page.text(kFdsnSubtitle), 12, colors.onSurfaceVariant, row);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch of 1 gives the text column the spare width, which pushes the lock to the far
    // edge.
    line->addLayout(texts, 1);
    line->addWidget(new GlyphView(QStringLiteral("lock"), colors.onSurfaceVariant, 18, row));
    // A plain QWidget has no text of its own for assistive tools to read. Both strings are read
    // back from the labels, so what is spoken cannot differ from what is shown here.
    row->setAccessibleName(title->text());
    row->setAccessibleDescription(subtitle->text());
    return row;
}

// Adds one switch per entry, in table order. The span lets arrays of different lengths share this
// function, and an empty one adds nothing. The row returned by switchRow is dropped, because
// nothing more is set on these switches.
void addLayerSwitches(SettingsPageBuilder& page, std::span<const LayerSwitch> rows) {
    for (const LayerSwitch& row : rows) {
        page.switchRow(row.key.toString(), page.text(row.title), row.field);
    }
}

}  // namespace

// Call it once per page: a second call would append the whole section again, with the same keys
// and object names.
void addMapLayers(SettingsPageBuilder& page) {
    page.header(page.text(kMapLayersTitle));
    addLayerSwitches(page, kStationSwitches);
    // The locked row has to be added between the two tables, since the row positions given there
    // count it as the sixth.
    page.add(lockedFdsnRow(page));
    addLayerSwitches(page, kMapSwitches);
    // The returned row is kept, unlike those from the tables, because it still needs its
    // accessible description once the note exists.
    SwitchRow* determinations =
        page.switchRow(QStringLiteral("showQuakeInfoInEewView"), page.text(kDeterminationsTitle),
                       &Settings::showQuakeInfoInEewView);
    // The note is a widget of its own under the page, not a child of the switch. Its text is
    // therefore also copied to the switch as a description, so that a screen reader meets it on
    // the control it explains.
    QLabel* explained = settingsText(page.text(kDeterminationsExplained), 11,
                                     viewTheme(*page.page())->colors.onSurfaceVariant, page.page());
    explained->setObjectName(QStringLiteral("showQuakeInfoInEewViewNote"));
    determinations->setAccessibleDescription(explained->text());
    page.add(explained);
}

}  // namespace varnek::settings_sections
